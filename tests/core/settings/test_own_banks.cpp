/*
 * Checks how OwnBanks edits the bank list kept as numbered B keys under [Banki] and each bank's
 * account numbers kept as numbered R keys in a section named after the bank, and how ConfigValues
 * converts the general remark. Each table case starts a settings file from literal text, applies
 * one edit through OwnBanks over an IniFile, and compares the whole file text afterwards. Other
 * tests cover the refusal messages, the default bank and account pair in [User], lookups by first
 * or last equal name, and remark line breaks.
 */
#include "core/settings/ConfigValues.h"
#include "core/settings/OwnBanks.h"
#include "platform/ini/IniFile.h"
#include "support/NamedCase.h"
#include "support/SetupScope.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- edits of the lists, against the file they leave ------------------------

struct EditCase
{
    const char* name;
    // INI text written to the settings file before the edit runs.
    const char* before;
    // Runs against the OwnBanks under test and may hold its own EXPECTs on return values.
    std::function<void(OwnBanks&)> edit;
    // Exact file text expected afterwards, so key order, blank lines and section spacing must all
    // match.
    const char* after;
};
NAMED_CASE_PRINTS_ITS_NAME(EditCase)

class OwnBankEdits : public ::testing::TestWithParam<EditCase>
{
};

// Each instance builds a fresh settings file from the case, so no case sees another's edits.
TEST_P(OwnBankEdits, LeaveTheFileAsExpected)
{
    const EditCase& c = GetParam();
    SetupScope setup(QString::fromUtf8(c.before));
    IniFile ini(setup.ini().path());
    OwnBanks banks(ini);
    c.edit(banks);
    // Compares the file as written, not what OwnBanks reports, so any stray write shows up as a
    // text difference.
    EXPECT_EQ(setup.ini().text().toStdString(), c.after);
}

// In the first case the new bank takes the next free key, B1, and its section is appended after
// one blank line with the account at R0.
const EditCase kEdits[] = {
    {"bank_and_account_with_spaces_and_polish_letters", "[Banki]\nB0=PKO\n",
     [](OwnBanks& b) {
         // A null refusal pointer asks for no message, only the true or false answer.
         EXPECT_TRUE(b.AddBank("Bank Śląski Łódź", nullptr));
         EXPECT_TRUE(b.AddAccount("Bank Śląski Łódź", "12 3456 7890", nullptr));
     },
     "[Banki]\nB0=PKO\nB1=Bank Śląski Łódź\n\n[Bank Śląski Łódź]\nR0=12 3456 7890\n"},
    // An emptied key does not end the list: the new entry goes after it.
    {"adding_after_an_emptied_key", "[Banki]\nB0=X\nB1=\nB2=Y\n",
     [](OwnBanks& b) { EXPECT_TRUE(b.AddBank("Z", nullptr)); }, "[Banki]\nB0=X\nB1=\nB2=Y\nB3=Z\n"},
    {"blank_and_refused_texts_write_nothing", "[Banki]\nB0=PKO\n[PKO]\nR0=1\n",
     [](OwnBanks& b) {
         // Each name is refused: blank after trimming, PKO again ignoring case or surrounding
         // spaces, a bracket in the text, the END mark, or the name of a program section.
         for (const char* name : {"  ", "pko", " PKO ", "Nowy [1]", "END", "Global"})
             EXPECT_FALSE(b.AddBank(QString::fromUtf8(name), nullptr)) << name;
         // Each number is refused: empty or blank, the END mark, a bracket, or a line break.
         for (const char* number : {"", "  ", "END", "1]2", "1\n2"})
             EXPECT_FALSE(b.AddAccount("PKO", QString::fromUtf8(number), nullptr)) << number;
     },
     "[Banki]\nB0=PKO\n[PKO]\nR0=1\n"},
    {"removing_a_polish_named_bank_takes_its_accounts_and_closes_the_gap",
     "[Banki]\nB0=Bank Śląski\nB1=\nB2=PKO\n[Bank Śląski]\nR0=1\n[PKO]\nR0=2\n",
     [](OwnBanks& b) { b.RemoveBank("Bank Śląski"); }, "[Banki]\nB0=PKO\n[PKO]\nR0=2\n"},
    {"removing_an_account_listed_twice_removes_the_first", "[PKO]\nR0=1\nR1=2\nR2=1\n",
     [](OwnBanks& b) { b.RemoveAccount("PKO", "1"); }, "[PKO]\nR0=2\nR1=1\n"},
    {"removing_an_account_not_listed_changes_nothing", "[PKO]\nR0=1\nR1=END\nR2=7\n",
     [](OwnBanks& b) { b.RemoveAccount("PKO", "7"); }, "[PKO]\nR0=1\nR1=END\nR2=7\n"},
    // Entries a hand-edited file keeps after END stay where they are.
    {"renumbering_stops_at_the_end_mark", "[Banki]\nB0=\nB1=A\nB2=\nB3=END\nB4=Z\n",
     [](OwnBanks& b) { b.RenumberBanks(); }, "[Banki]\nB0=A\nB3=END\nB4=Z\n"},
    {"a_bank_named_like_a_program_section_leaves_the_list_only",
     "[Banki]\nB0=Global\nB1=PKO\n[Global]\nDefaultVAT=23\n",
     [](OwnBanks& b) { b.RemoveBank("Global"); }, "[Banki]\nB0=PKO\n[Global]\nDefaultVAT=23\n"},
};

// CaseTestName turns each case's name field into the gtest instance name.
INSTANTIATE_TEST_SUITE_P(Lists, OwnBankEdits, ::testing::ValuesIn(kEdits), CaseTestName<EditCase>);

// ---- adding: what the caller is told -------------------------------------------

TEST(OwnBanks, AddingTellsABlankTextFromARefusedOne)
{
    SetupScope setup("[Banki]\nB0=Bank Śląski\n");
    IniFile ini(setup.ini().path());
    OwnBanks banks(ini);
    // Starts non-empty so the test can see a blank text reset it to a null QString instead of
    // leaving it untouched.
    QString refusal = "x";
    EXPECT_FALSE(banks.AddBank("   ", &refusal));
    EXPECT_EQ(refusal, QString());
    // Sections are found without regard to case, Polish letters included.
    EXPECT_FALSE(banks.AddBank("BANK ŚLĄSKI", &refusal));
    // The message quotes the name already listed, not the text that was typed.
    EXPECT_EQ(refusal, "Bank \"Bank Śląski\" jest już na liście banków.");
    EXPECT_FALSE(banks.AddAccount("Bank Śląski", "END", &refusal));
    EXPECT_EQ(refusal, "Tekst \"END\" nie może być numerem rachunku.");
    // Surrounding spaces are trimmed before storing, and success also clears the refusal.
    EXPECT_TRUE(banks.AddBank(" Pekao ", &refusal));
    EXPECT_EQ(refusal, QString());
    // ReadBanks reads the list in key order, with the trimmed name stored as B1.
    EXPECT_EQ(OwnBanks::ReadBanks(ini), QStringList({"Bank Śląski", "Pekao"}));
}

// ---- the default pair --------------------------------------------------------------

TEST(OwnBanks, TheDefaultFollowsTheListsAndIsClearedWhenItVanishes)
{
    SetupScope setup("[User]\nBank=Bank Śląski\nAccount=22 0000\n[Banki]\nB0=Mbank\nB1=Bank Śląski\n"
                     "[Mbank]\nR0=9\n[Bank Śląski]\nR0=11 0000\nR1=22 0000\n");
    IniFile ini(setup.ini().path());
    OwnBanks banks(ini);

    // Bank index 1 is the second B key, and account index 1 is R1 of that bank's section.
    OwnBanks::Selection s = banks.KeepDefault(setup->Bank, setup->Account);
    EXPECT_EQ(s.bank, 1);
    EXPECT_EQ(s.account, 1);

    // Other entries removed: the default moves up with its list.
    banks.RemoveBank("Mbank");
    banks.RemoveAccount("Bank Śląski", "11 0000");
    // Removing Mbank closes the gap in [Banki], so the same default is found one place higher, at
    // 0 and 0.
    s = banks.KeepDefault(setup->Bank, setup->Account);
    EXPECT_EQ(s.banks, QStringList({"Bank Śląski"}));
    EXPECT_EQ(s.accounts, QStringList({"22 0000"}));
    EXPECT_EQ(s.bank, 0);
    EXPECT_EQ(s.account, 0);
    // While the pair still matches, the stored default is left as it was.
    EXPECT_EQ(setup.read("User", "Bank"), "Bank Śląski");

    // The default account itself removed: the bank stays listed, the default goes.
    banks.RemoveAccount("Bank Śląski", "22 0000");
    // Once the account is gone the bank is still found (index 0), but the account is -1 and the
    // pair no longer matches.
    s = banks.KeepDefault(setup->Bank, setup->Account);
    EXPECT_FALSE(s.matched());
    EXPECT_EQ(s.bank, 0);
    EXPECT_EQ(s.account, -1);
    EXPECT_EQ(s.banks, QStringList({"Bank Śląski"}));
    EXPECT_TRUE(s.accounts.isEmpty());
    // A pair that no longer matches is cleared both in the INI [User] keys and in the settings
    // object passed in.
    EXPECT_EQ(setup.read("User", "Bank"), "");
    EXPECT_EQ(setup.read("User", "Account"), "");
    EXPECT_EQ(setup->Bank, "");
    EXPECT_EQ(setup->Account, "");
}

// The settings dialog keeps the last of equal names as the default; the
// editors that fill bank lists select the first.
TEST(OwnBanks, LocatingPicksTheFirstOrTheLastOfEqualNames)
{
    // Both PKO entries share the one [PKO] section, whose accounts list "2" twice.
    SetupScope setup("[Banki]\nB0=PKO\nB1=Mbank\nB2=PKO\n[PKO]\nR0=2\nR1=1\nR2=2\n[Mbank]\nR0=5\n");
    const IniFile ini(setup.ini().path());
    using Pick = OwnBanks::Pick;

    // First takes the first equal bank (B0) and the first equal account (R0); Last takes B2 and
    // R2.
    const OwnBanks::Selection first = OwnBanks::Locate(ini, "PKO", "2", Pick::First);
    EXPECT_EQ(first.bank, 0);
    EXPECT_EQ(first.account, 0);
    const OwnBanks::Selection last = OwnBanks::Locate(ini, "PKO", "2", Pick::Last);
    EXPECT_EQ(last.bank, 2);
    EXPECT_EQ(last.account, 2);

    // A name not listed: no position, and the accounts only of a listed bank
    // (names compared exactly).
    const OwnBanks::Selection noAccount = OwnBanks::Locate(ini, "Mbank", "2", Pick::First);
    EXPECT_FALSE(noAccount.matched());
    EXPECT_EQ(noAccount.bank, 1);
    EXPECT_EQ(noAccount.accounts, QStringList({"5"}));
    EXPECT_EQ(noAccount.account, -1);
    // Lowercase "mbank" does not equal "Mbank", so no bank is chosen and no accounts are read,
    // although the full bank list is.
    const OwnBanks::Selection noBank = OwnBanks::Locate(ini, "mbank", "5", Pick::Last);
    EXPECT_FALSE(noBank.matched());
    EXPECT_EQ(noBank.banks, QStringList({"PKO", "Mbank", "PKO"}));
    EXPECT_EQ(noBank.bank, -1);
    EXPECT_TRUE(noBank.accounts.isEmpty());
    EXPECT_EQ(noBank.account, -1);
}

// ---- the general remark, stored and shown -----------------------------------------

TEST(ConfigValues, RemarkLineBreaksAreStoredAsCrLfAndTheLimitCountsThemAsTwo)
{
    struct Case { const char* stored; const char* shown; const char* storedAgain; };
    // Each case is stored text, the text shown in the editor, and what showing it and storing it
    // back writes.
    const Case cases[] = {
        {"a\r\nb", "a\nb", "a\r\nb"},
        {"a\n\rb", "a\nb", "a\r\nb"},   // as an old file may hold it
        {"a\rb\nc", "a\nb\nc", "a\r\nb\r\nc"},
        {"a\r\n\r\nb", "a\n\nb", "a\r\n\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // SetupToMemo turns each CRLF, LFCR, lone CR or lone LF into one \n, and MemoToSetup
        // writes each \n back as CRLF.
        const QString shown = ConfigValues::SetupToMemo(QString::fromUtf8(c.stored));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(ConfigValues::MemoToSetup(shown), QString::fromUtf8(c.storedAgain));
    }

    // A text of exactly kCommentMax characters with no breaks fits unchanged.
    const QString full(ConfigValues::kCommentMax, QLatin1Char('a'));
    EXPECT_EQ(ConfigValues::FitMemo(full), full);
    // A break that would straddle the limit is not kept half.
    const QString nearly(ConfigValues::kCommentMax - 1, QLatin1Char('a'));
    // The stored break is two characters, so kCommentMax-1 letters plus one break would be
    // kCommentMax+1; the break and everything after it are dropped.
    EXPECT_EQ(ConfigValues::FitMemo(nearly + "\nb"), nearly);
    // A short remark with Polish letters and one break comes back unchanged.
    EXPECT_EQ(ConfigValues::FitMemo("ąę\nść"), "ąę\nść");
}

} // namespace
