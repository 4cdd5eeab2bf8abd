/*
 * Tests the settings dialog TConfigForm. The dialog keeps a bank list in [Banki] under numbered B
 * keys and each bank's accounts in a section of the bank's name under R keys. The default bank and
 * account live in [User]. Most other settings are saved back to the INI file on OK after a
 * confirmation. The fixture seeds currencies and numbering series into a temporary data folder,
 * builds a TSetup on a temporary INI file and installs it as the global ::Setup, and restores the
 * previous global on tear-down. MessageRecorder answers message boxes from code, while child
 * dialogs are driven by a zero-delay timer scheduled just before the click that opens them.
 */
#include "core/settings/TConfigForm.h"
#include "core/startup/TSetup.h"
#include "core/settings/TfrmNewAccount.h"
#include "core/settings/TfrmNowyBank.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Help.h"
#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Button = ui::MessageBox::Button;

// Types text key by key; letters outside ASCII come as their own key events.
void Keys(QWidget* w, const QString& text)
{
    // Key_unknown carries the character as the event's text, so line edits still insert letters
    // such as Polish diacritics that keyClick cannot take as a char.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Runs `steps` on the next modal dialog, inside its event loop.
template <class D>
void OnNextDialog(std::function<void(D*)> steps)
{
    // The zero-delay timer fires only once an event loop runs, which here is the modal loop opened
    // by the click each caller makes right after; scheduling after that click would be too late,
    // since the click blocks until the dialog closes.
    QTimer::singleShot(0, [steps] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        // When another window or none is modal, the test fails and any open modal is rejected so
        // its loop returns instead of waiting forever.
        if (!d) {
            ADD_FAILURE() << "the expected dialog did not open";
            if (QWidget* w = QApplication::activeModalWidget())
                static_cast<QDialog*>(w)->reject();
            return;
        }
        steps(d);
    });
}

void AddBankVia(TConfigForm& form, const QString& typed, bool save = true)
{
    // With save false the cancel button is clicked, so the caller can check that the typed name is
    // not stored.
    OnNextDialog<TfrmNowyBank>([typed, save](TfrmNowyBank* d) {
        Keys(d->edtNazwa, typed);
        (save ? d->btnZapisz : d->btnAnuluj)->click();
    });
    form.btnAddBank->click();
}

void AddAccountVia(TConfigForm& form, const QString& typed, QString* caption = nullptr)
{
    OnNextDialog<TfrmNewAccount>([typed, caption](TfrmNewAccount* d) {
        // The title is read before typing, as the dialog shows it on opening.
        if (caption)
            *caption = d->windowTitle();
        Keys(d->edtNumer, typed);
        d->btnZapisz->click();
    });
    form.btnAddAccount->click();
}

QStringList Items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

void LeaveField(QWidget* edit)
{
    // The focus-out is delivered straight to the widget, so its leave-field handling runs whether
    // or not the window holds real keyboard focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// A data folder with currencies and numbering series, a settings object on a
// temporary INI file as the global Setup, and message boxes answered by code.
class ConfigFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The extra currencies and the eight numbering series give the combo boxes known rows; the
        // currency under key 4 has a five-letter symbol, used to test cutting to four characters.
        auto& db = db::Database::main();
        // The new data folder holds PLN under key 1.
        db.exec("INSERT INTO Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) VALUES "
                "(2, 'EUR', 1, 'euro'), (3, 'USD', 1, 'dolar'), (4, 'ABCDE', 1, 'próba')");
        db.exec("INSERT INTO NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) VALUES "
                "(1, 'PF roczny', 0, '', 0), (2, 'FV roczny', 0, '', 0), (3, 'R roczny', 0, '', 0), "
                "(4, 'KFV', 0, '', 0), (5, 'KR', 0, '', 0), (6, 'Nota', 0, '', 0), "
                "(7, 'KP', 0, '', 0), (8, 'KW', 0, '', 0)");
    }
    // previous_ was taken when the fixture was built, before UseIni replaced the global, so
    // restoring it here moves ::Setup off the TSetup that setup_ frees afterwards.
    void TearDown() override { ::Setup = previous_; }

    // Writes the INI file and makes a settings object on it.
    void UseIni(const QString& text)
    {
        // A second call replaces both the file and the settings object, as the tests that open
        // another form on a new file do.
        ini_ = std::make_unique<TempIni>(text);
        setup_ = std::make_unique<TSetup>(ini_->path());
        ::Setup = setup_.get();
    }
    QString IniText() const { return ini_->text(); }
    QString Read(const QString& section, const QString& key) const
    {
        // The sentinel default tells a key that is absent from one stored with an empty value.
        return IniFile(ini_->path()).ReadString(section, key, QStringLiteral("<missing>"));
    }

    TempDataFolder folder;
    MessageRecorder boxes;

private:
    std::unique_ptr<TempIni> ini_;
    std::unique_ptr<TSetup> setup_;
    TSetup* previous_ = ::Setup;
};

} // namespace

// ---- the default bank and account at opening --------------------------------

TEST_F(ConfigFormTest, DefaultNamingNoListedBankAndAccountIsClearedAtOpeningEvenWhenCancelled)
{
    struct Case { const char* bank; const char* account; bool kept; };
    // Only an exact, case-sensitive match of a listed bank and one of that bank's accounts keeps
    // the stored default.
    const Case cases[] = {
        {"Ghost", "111", false},       // no such bank
        {"PKO", "999", false},         // no such account of the bank
        {"pko", "111", false},         // names are compared exactly
        {"PKO", "222", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank + std::string(" / ") + c.account);
        UseIni(QStringLiteral("[User]\nCompany=Firma\nBank=%1\nAccount=%2\n\n"
                              "[Banki]\nB0=PKO\nB1=Mbank\n\n[PKO]\nR0=111\nR1=222\n\n[Mbank]\nR0=333\n")
                   .arg(QString::fromUtf8(c.bank), QString::fromUtf8(c.account)));
        {
            // The form is destroyed before the file is read, so the checks see the state left
            // after closing with Cancel.
            TConfigForm form;
            EXPECT_EQ(Items(form.cboBank), QStringList({"PKO", "Mbank"}));
            if (c.kept) {
                EXPECT_EQ(form.cboBank->currentText(), "PKO");
                EXPECT_EQ(form.cboAccount->currentText(), "222");
                EXPECT_EQ(Items(form.cboAccount), QStringList({"111", "222"}));
            } else {
                EXPECT_EQ(form.cboBank->currentIndex(), -1);
                EXPECT_EQ(form.cboAccount->currentIndex(), -1);
            }
            form.btnCancel->click();
        }
        // An unmatched default is emptied in the file and in ::Setup although Cancel was pressed,
        // so the clearing happens at opening; Company shows that the section's other keys stay.
        EXPECT_EQ(Read("User", "Bank"), c.kept ? QString::fromUtf8(c.bank) : QString());
        EXPECT_EQ(Read("User", "Account"), c.kept ? QString::fromUtf8(c.account) : QString());
        EXPECT_EQ(::Setup->Bank, c.kept ? QString::fromUtf8(c.bank) : QString());
        EXPECT_EQ(::Setup->Account, c.kept ? QString::fromUtf8(c.account) : QString());
        EXPECT_EQ(Read("User", "Company"), "Firma");
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ConfigFormTest, TwoBanksOfOneNameSelectTheLastAndItsLastMatchingAccount)
{
    // The bank named twice shares the one section of that name. The match lands on the last list
    // entry, index 2, and among its accounts R0=222, R1=111, R2=222 on the last matching one, also
    // index 2.
    UseIni("[User]\nBank=PKO\nAccount=222\n[Banki]\nB0=PKO\nB1=Mbank\nB2=PKO\n[PKO]\nR0=222\nR1=111\nR2=222\n");
    TConfigForm form;
    EXPECT_EQ(Items(form.cboBank), QStringList({"PKO", "Mbank", "PKO"}));
    EXPECT_EQ(form.cboBank->currentIndex(), 2);
    EXPECT_EQ(form.cboAccount->currentIndex(), 2);
    EXPECT_EQ(::Setup->Bank, "PKO");
}

// ---- reading the lists --------------------------------------------------------

TEST_F(ConfigFormTest, ListsReadFromZeroUntilAMissingKeyOrEndSkippingEmptyValues)
{
    struct Case { const char* banki; QStringList shown; };
    // Keys B0, B1 and onward are read by number until one is missing or holds exactly END; empty
    // values are passed over without ending the list.
    const Case cases[] = {
        {"B0=A\nB1=END\nB2=C\n", {"A"}},               // a bank named END ends the list
        {"B0=X\nB1=\nB2=Y\n", {"X", "Y"}},             // empty values are skipped
        {"B0=A\nB2=C\n", {"A"}},                       // a missing key ends it
        {"B1=A\nB2=C\n", {}},
        {"B2=C\nB0=A\nB1=B\n", {"A", "B", "C"}},       // by number, not by file order
        {"B0=end\nB1=Z\n", {"end", "Z"}},              // only END in capitals ends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banki);
        UseIni(QStringLiteral("[Banki]\n") + QString::fromUtf8(c.banki));
        // The static reader and the form's combo box must agree on every case.
        EXPECT_EQ(TConfigForm::ReadBanks(*::Setup->IniFile), c.shown);
        TConfigForm form;
        EXPECT_EQ(Items(form.cboBank), c.shown);
    }
    // Accounts follow the same rule: R0 gives 1, the empty R1 is skipped and R2=END stops before
    // R3. The section is asked for in lower case while the file spells it in capitals, and it is
    // still found.
    UseIni("[PKO]\nR0=1\nR1=\nR2=END\nR3=4\n");
    EXPECT_EQ(TConfigForm::ReadAccounts(*::Setup->IniFile, "pko"), QStringList({"1"}));
}

// ---- choosing, adding and removing ------------------------------------------

TEST_F(ConfigFormTest, ChoosingAnotherBankListsItsAccountsWithTheFirstSelected)
{
    UseIni("[User]\nBank=PKO\nAccount=111\n[Banki]\nB0=PKO\nB1=Mbank\nB2=Pusty\n"
           "[PKO]\nR0=111\n[Mbank]\nR0=333\nR1=444\n");
    TConfigForm form;
    // Key_Down moves the combo box to the next bank as a user would, which refills the account
    // list.
    QTest::keyClick(form.cboBank, Qt::Key_Down);
    EXPECT_EQ(form.cboBank->currentText(), "Mbank");
    EXPECT_EQ(Items(form.cboAccount), QStringList({"333", "444"}));
    EXPECT_EQ(form.cboAccount->currentText(), "333");
    // The third bank has no account section, so its list is empty and no account is selected.
    QTest::keyClick(form.cboBank, Qt::Key_Down);
    EXPECT_EQ(form.cboAccount->count(), 0);
    EXPECT_EQ(form.cboAccount->currentIndex(), -1);
    // Choosing is not making it the default.
    EXPECT_EQ(Read("User", "Bank"), "PKO");
}

TEST_F(ConfigFormTest, SetAsDefaultNeedsABankAndAnAccount)
{
    UseIni("[Banki]\nB0=PKO\nB1=Mbank\n[Mbank]\nR0=333\nR1=444\n");
    TConfigForm form;
    // With nothing selected, only an information box appears and nothing is written.
    form.btnSetDefault->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Information);
    EXPECT_EQ(boxes.last().text, "Proszę określić bank oraz numer rachunku");
    EXPECT_EQ(Read("User", "Bank"), "");

    // Picking by index, without typing, is enough to make the second bank's second account the
    // default.
    form.cboBank->setCurrentIndex(1);
    form.cboAccount->setCurrentIndex(1);
    form.btnSetDefault->click();
    ASSERT_EQ(boxes.count(), 2);
    // The default is written at once, to the file and ::Setup together, which is why the Cancel
    // below does not undo it.
    EXPECT_EQ(boxes.last().text, "Domyślny rachunek bankowy:\n\rMbank\n\r444");
    EXPECT_EQ(Read("User", "Bank"), "Mbank");
    EXPECT_EQ(Read("User", "Account"), "444");
    EXPECT_EQ(::Setup->Bank, "Mbank");
    EXPECT_EQ(::Setup->Account, "444");
    // Cancel does not undo it.
    form.btnCancel->click();
    EXPECT_EQ(Read("User", "Account"), "444");
}

TEST_F(ConfigFormTest, AddingABankWritesTheFirstFreeKeyAndBlankOrCancelledNamesAreNotAdded)
{
    UseIni("[User]\nBank=Mbank\nAccount=333\n[Banki]\nB0=PKO\nB1=Mbank\n[Mbank]\nR0=333\n");
    TConfigForm form;
    // A name of only spaces and a cancelled dialog both leave B2 unwritten and raise no box.
    AddBankVia(form, "   ");
    AddBankVia(form, "Santander", false);
    EXPECT_EQ(Read("Banki", "B2"), "<missing>");
    EXPECT_TRUE(boxes.empty());

    AddBankVia(form, "Bank Śląski");
    // B0 and B1 are taken, so the first free key is B2.
    EXPECT_EQ(Read("Banki", "B2"), "Bank Śląski");
    EXPECT_EQ(Items(form.cboBank), QStringList({"PKO", "Mbank", "Bank Śląski"}));
    // The new bank is selected, with its (empty) account list; the stored
    // default stays as it was.
    EXPECT_EQ(form.cboBank->currentText(), "Bank Śląski");
    EXPECT_EQ(form.cboAccount->count(), 0);
    EXPECT_EQ(Read("User", "Bank"), "Mbank");
    EXPECT_EQ(Read("User", "Account"), "333");
    EXPECT_TRUE(boxes.empty());
}

// A first bank and account on a new INI file: each is selected as it is
// added, so "Ustaw jako domyślny" needs no picking from blank lists.
TEST_F(ConfigFormTest, WhatWasJustAddedIsSelectedAndCanBeMadeTheDefault)
{
    // A file without [Banki] or [User] opens with empty lists and nothing selected.
    UseIni("[Global]\nDefaultVAT=23\n");
    TConfigForm form;
    ASSERT_EQ(form.cboBank->currentIndex(), -1);
    // Surrounding spaces are trimmed before the name is stored and shown.
    AddBankVia(form, "  PKO BP  ");
    EXPECT_EQ(form.cboBank->currentText(), "PKO BP");
    AddAccountVia(form, "11 2222 3333");
    EXPECT_EQ(form.cboBank->currentText(), "PKO BP");
    EXPECT_EQ(form.cboAccount->currentText(), "11 2222 3333");
    AddAccountVia(form, "44 5555 6666");
    EXPECT_EQ(Items(form.cboAccount), QStringList({"11 2222 3333", "44 5555 6666"}));
    EXPECT_EQ(form.cboAccount->currentText(), "44 5555 6666");
    // Adding a bank or an account does not set the stored default; only the button below does
    // that.
    EXPECT_EQ(Read("User", "Bank"), "");

    form.btnSetDefault->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Domyślny rachunek bankowy:\n\rPKO BP\n\r44 5555 6666");
    EXPECT_EQ(Read("User", "Bank"), "PKO BP");
    EXPECT_EQ(Read("User", "Account"), "44 5555 6666");
}

TEST_F(ConfigFormTest, NamesThatWouldBecomeIniStructureAreRefused)
{
    // The empty B1 is skipped, so two banks are listed and the refused names are compared against
    // them.
    UseIni("[Banki]\nB0=PKO\nB1=\nB2=Mbank\n[Global]\nDefaultVAT=23\n");
    // Refused are brackets, the names of the program's own sections in any letter case, END, and
    // names already listed when compared ignoring case and surrounding spaces.
    const char* refused[] = {"Bank [1]", "A]B", "[X", "User", "global", "DATABASE", "Przelewy", "platnosc",
                             "Numeracja", "Banki", "VATst", "JM", "Distributor", "END", "pko", " Mbank "};
    {
        TConfigForm form;
        for (const char* name : refused) {
            SCOPED_TRACE(name);
            boxes.clear();
            AddBankVia(form, QString::fromUtf8(name));
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Warning);
            EXPECT_FALSE(boxes.last().text.isEmpty());
        }
        EXPECT_EQ(Items(form.cboBank), QStringList({"PKO", "Mbank"}));
    }
    // The refusals wrote nothing; the only addition is the emptied User default written at
    // opening, since the file named none.
    EXPECT_EQ(IniText().toStdString(),
              "[Banki]\nB0=PKO\nB1=\nB2=Mbank\n[Global]\nDefaultVAT=23\n\n[User]\nBank=\nAccount=\n");

    // A line break of either kind is refused, and a name merely starting with the letters END
    // passes. The duplicate message quotes the listed spelling, not the typed one.
    EXPECT_EQ(TConfigForm::CheckNewBankName("Bank\nNowy", {}).isEmpty(), false);
    EXPECT_EQ(TConfigForm::CheckNewBankName("Bank\rNowy", {}).isEmpty(), false);
    EXPECT_EQ(TConfigForm::CheckNewBankName("Pekao", {"PKO", "Mbank"}), QString());
    EXPECT_EQ(TConfigForm::CheckNewBankName("Ending", {}), QString());
    EXPECT_EQ(TConfigForm::CheckNewBankName("pko", {"PKO"}), "Bank \"PKO\" jest już na liście banków.");
    EXPECT_EQ(TConfigForm::CheckNewAccountNumber("12 1020 0000"), QString());
    // Account numbers are refused for brackets, END and line breaks alike.
    for (const char* n : {"12[3", "45]", "END", "1\n2"})
        EXPECT_FALSE(TConfigForm::CheckNewAccountNumber(QString::fromUtf8(n)).isEmpty()) << n;
}

TEST_F(ConfigFormTest, AddingAnAccountNeedsABankAndWritesTheFirstFreeKey)
{
    // The second bank's list is R0=333 then R1=END, so END ends it and R1 counts as the first free
    // key; the new number overwrites END there.
    UseIni("[User]\nBank=PKO\nAccount=111\n[Banki]\nB0=PKO\nB1=Mbank\n[PKO]\nR0=111\n[Mbank]\nR0=333\nR1=END\n");
    TConfigForm form;
    form.cboBank->setCurrentIndex(1);
    QString caption;
    AddAccountVia(form, "12 1020 3040", &caption);
    // The caption names the bank the account goes to.
    EXPECT_EQ(caption, "Nowy rachunek [Mbank]");
    EXPECT_EQ(Read("Mbank", "R1"), "12 1020 3040");
    // The new account is selected beside its bank; the default stays.
    EXPECT_EQ(form.cboBank->currentText(), "Mbank");
    EXPECT_EQ(Items(form.cboAccount), QStringList({"333", "12 1020 3040"}));
    EXPECT_EQ(form.cboAccount->currentText(), "12 1020 3040");
    EXPECT_EQ(Read("User", "Bank"), "PKO");
    EXPECT_EQ(Read("User", "Account"), "111");

    form.cboBank->setCurrentIndex(1);
    boxes.clear();
    // Brackets in a number give one box and leave R2 unwritten.
    AddAccountVia(form, "99[1]");
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(Read("Mbank", "R2"), "<missing>");

    form.cboBank->setCurrentIndex(1);
    // A number of only spaces is not stored either.
    AddAccountVia(form, "  ");
    EXPECT_EQ(Read("Mbank", "R2"), "<missing>");

    // No default means no selection, so the three buttons must do nothing; no OnNextDialog is
    // scheduled, so a dialog opening here would block the test.
    UseIni("[Banki]\nB0=PKO\n");
    TConfigForm none;
    ASSERT_EQ(none.cboBank->currentIndex(), -1);
    none.btnAddAccount->click();   // no dialog opens without a bank
    none.btnDelAccount->click();
    none.btnDelBank->click();
    EXPECT_TRUE(IniFile(::Setup->IniFile->FileName()).ReadSection("PKO").isEmpty());
}

TEST_F(ConfigFormTest, RemovingTheFirstBankRenumbersTheList)
{
    // The file carries a comment, an empty B1 and a section after the bank ones, to show that
    // removal rewrites only the list and the removed bank's section.
    UseIni("; own banks\n[User]\nBank=Y\nAccount=9\n[Banki]\nB0=X\nB1=\nB2=Y\n[X]\nR0=1\n[Y]\nR0=9\n[Global]\nHeaderShade=5\n");
    TConfigForm form;
    EXPECT_EQ(Items(form.cboBank), QStringList({"X", "Y"}));
    form.cboBank->setCurrentIndex(0);

    // Answering No to the confirmation leaves list and file as they were.
    boxes.answerNext(Button::No);
    form.btnDelBank->click();
    EXPECT_EQ(Items(form.cboBank), QStringList({"X", "Y"}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "X\n\rCzy usunąć ten bank wraz z jego wszystkimi rachunkami?");

    boxes.answerNext(Button::Yes);
    form.btnDelBank->click();
    EXPECT_EQ(Items(form.cboBank), QStringList({"Y"}));
    EXPECT_EQ(form.cboBank->currentText(), "Y");
    EXPECT_EQ(form.cboAccount->currentText(), "9");
    // After Yes, [X] is gone and Y is renumbered to B0, with the empty B1 and the old B2 dropped.
    // Every other line keeps its place and text.
    EXPECT_EQ(IniText().toStdString(), "; own banks\n[User]\nBank=Y\nAccount=9\n[Banki]\nB0=Y\n[Y]\nR0=9\n[Global]\nHeaderShade=5\n");
}

TEST_F(ConfigFormTest, RemovingAnAccountRenumbersAndADeletedDefaultIsCleared)
{
    // The default account is the middle of three.
    UseIni("[User]\nBank=PKO\nAccount=222\n[Banki]\nB0=PKO\n[PKO]\nR0=111\nR1=222\nR2=333\n");
    TConfigForm form;
    ASSERT_EQ(form.cboAccount->currentText(), "222");
    boxes.answer(Button::Yes);
    form.btnDelAccount->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "PKO\n\r222\n\rCzy usunąć ten rachunek ?");
    // Later accounts move down one key, so 333 goes from R2 to R1 and R2 disappears.
    EXPECT_EQ(Read("PKO", "R0"), "111");
    EXPECT_EQ(Read("PKO", "R1"), "333");
    EXPECT_EQ(Read("PKO", "R2"), "<missing>");
    // The default account is gone: nothing is selected and the default is cleared.
    EXPECT_EQ(form.cboBank->currentIndex(), -1);
    EXPECT_EQ(Read("User", "Account"), "");
    EXPECT_EQ(::Setup->Bank, "");
}

TEST_F(ConfigFormTest, RemovingABankKeepsWhatAHandWrittenFileHoldsBeyondTheListAndTheProgramsSections)
{
    // B1 names the program's User section as a bank, and END at B2 hides B3. User also holds an
    // R0, so it reads as a bank with account 5 and is selected as the default.
    UseIni("[Banki]\nB0=X\nB1=User\nB2=END\nB3=Z\n[User]\nCompany=Firma\nBank=User\nAccount=5\nR0=5\n[X]\nR0=1\n");
    TConfigForm form;
    EXPECT_EQ(Items(form.cboBank), QStringList({"X", "User"}));
    ASSERT_EQ(form.cboBank->currentText(), "User");
    // answer sets the reply for every later box, so the second removal below is confirmed as well.
    boxes.answer(Button::Yes);
    form.btnDelBank->click();
    EXPECT_EQ(Items(form.cboBank), QStringList({"X"}));
    // The program's own section stays; the hidden entries after END too.
    EXPECT_EQ(Read("User", "Company"), "Firma");
    EXPECT_EQ(Read("Banki", "B0"), "X");
    // Only the removed entry's key goes; nothing past END is renumbered.
    EXPECT_EQ(Read("Banki", "B1"), "<missing>");
    EXPECT_EQ(Read("Banki", "B2"), "END");
    EXPECT_EQ(Read("Banki", "B3"), "Z");

    form.cboBank->setCurrentIndex(0);
    // Removing the last listed bank drops its section entirely and still leaves B3 alone.
    form.btnDelBank->click();
    EXPECT_EQ(form.cboBank->count(), 0);
    EXPECT_FALSE(IniFile(::Setup->IniFile->FileName()).SectionExists("X"));
    EXPECT_EQ(Read("Banki", "B3"), "Z");
}

// ---- settings ------------------------------------------------------------------

TEST_F(ConfigFormTest, SeriesMinusOneIsShownEmptyAndSavedAsMinusOne)
{
    // DefaultWaluta names no currency and DomCiagRachunki names no series, while KP and KW are set
    // although their combo boxes are hidden.
    UseIni("[Global]\nDefaultWaluta=99\nDefWalutaStr=XYZ\n[Numeracja]\nDomCiagProForma=-1\n"
           "DomCiagFakturyVat=2\nDomCiagRachunki=42\nDomCiagKP=7\nDomCiagKW=-1\n");
    TConfigForm form;
    // All eight seeded series are offered in each series box.
    EXPECT_EQ(Items(form.cboDomCiagProForma).size(), 8);
    EXPECT_EQ(form.cboDomCiagProForma->currentIndex(), -1);
    EXPECT_EQ(form.cboDomCiagProForma->currentText(), "");
    EXPECT_EQ(form.cboDomCiagFakturyVat->currentText(), "FV roczny");
    EXPECT_EQ(form.cboDomCiagRachunki->currentIndex(), -1);
    EXPECT_EQ(form.cboWaluta->currentIndex(), -1);
    EXPECT_TRUE(form.cboDomCiagKP->isHidden());
    EXPECT_TRUE(form.cboDomCiagKW->isHidden());

    // Saving writes -1 for unselected boxes, turns the unknown series 42 into -1, writes -1 for a
    // series key absent from the file, and keeps the hidden KP and KW values.
    boxes.answer(Button::Yes);
    form.btnOK->click();
    EXPECT_EQ(Read("Numeracja", "DomCiagProForma"), "-1");
    EXPECT_EQ(Read("Numeracja", "DomCiagFakturyVat"), "2");
    EXPECT_EQ(Read("Numeracja", "DomCiagRachunki"), "-1");   // a series that no longer exists
    EXPECT_EQ(Read("Numeracja", "DomCiagKorektyVat"), "-1");
    EXPECT_EQ(Read("Numeracja", "DomCiagKP"), "7");
    EXPECT_EQ(Read("Numeracja", "DomCiagKW"), "-1");
    // No currency chosen: an empty symbol.
    EXPECT_EQ(Read("Global", "DefWalutaStr"), "");
    EXPECT_EQ(::Setup->DomCiagProForma, -1);
}

TEST_F(ConfigFormTest, OkAsksFirstAndCancelSavesNothing)
{
    UseIni("[User]\nCompany=Stara\n");
    int afterSave = 0;
    // AfterSave is a static hook counting completed saves; it is reset at the end so later tests
    // do not call into this test's counter.
    TConfigForm::AfterSave = [&afterSave] { ++afterSave; };
    {
        TConfigForm form;
        // The form is shown so that isVisible can tell whether No kept the dialog open.
        form.show();
        form.edtCompany->setText("Nowa");
        boxes.answerNext(Button::No);
        form.btnOK->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Confirmation);
        EXPECT_EQ(boxes.last().text, "Czy zapisać dane do plików konfiguracyjnych ?");
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(Read("User", "Company"), "Stara");
        EXPECT_EQ(afterSave, 0);

        // Cancel rejects without writing the typed company to the file or to ::Setup.
        form.btnCancel->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(Read("User", "Company"), "Stara");
        EXPECT_EQ(::Setup->Company, "Stara");
        EXPECT_EQ(afterSave, 0);
    }
    {
        // Opening reads the file as it is now.
        IniFile(::Setup->IniFile->FileName()).WriteString("User", "Company", "Inna");
        TConfigForm form;
        EXPECT_EQ(form.edtCompany->text(), "Inna");
        form.edtCompany->setText("Nowa");
        boxes.answerNext(Button::Yes);
        form.btnOK->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(Read("User", "Company"), "Nowa");
        EXPECT_EQ(::Setup->Company, "Nowa");
        EXPECT_EQ(afterSave, 1);
    }
    TConfigForm::AfterSave = nullptr;
}

TEST_F(ConfigFormTest, DependentControlsAndHelpContexts)
{
    // PrintDocAs=2 selects rbOryginalKopia, and the copies spin box is shown only while
    // rbOryginalKopie is checked.
    UseIni("[Global]\nPrintDocAs=2\nIleKopii=3\n[User]\nUserDocName=Nota\n");
    TConfigForm form;
    EXPECT_EQ(form.windowTitle(), "Konfiguracja parametrów użytkowych");
    EXPECT_TRUE(form.rbOryginalKopia->isChecked());
    EXPECT_TRUE(form.spnIleKopii->isHidden());
    form.rbOryginalKopie->click();
    EXPECT_FALSE(form.spnIleKopii->isHidden());
    EXPECT_EQ(form.spnIleKopii->value(), 3);
    form.rbKopia->click();
    EXPECT_TRUE(form.spnIleKopii->isHidden());

    EXPECT_EQ(form.lblDomCiagDokUzytk->text(), "Nota");
    form.edtUserDocName->clear();
    // Typing alone leaves the label as it was; Return copies the new name to it.
    Keys(form.edtUserDocName, "Zlecenie");
    EXPECT_EQ(form.lblDomCiagDokUzytk->text(), "Nota");
    QTest::keyClick(form.edtUserDocName, Qt::Key_Return);
    EXPECT_EQ(form.lblDomCiagDokUzytk->text(), "Zlecenie");

    // The remarks hold at most 255 characters, a line break counting as two.
    form.memGlobalComment->setPlainText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(form.memGlobalComment->toPlainText().size(), 255);
    form.memGlobalComment->setPlainText(QString(200, QLatin1Char('a')) + "\n" + QString(100, QLatin1Char('b')));
    EXPECT_EQ(form.memGlobalComment->toPlainText().size(), 254);

    QStringList opened;
    // The opener records each URL's file name and fragment in place of opening a browser.
    ui::Help::setOpener([&opened](const QUrl& url) {
        opened << url.fileName() + (url.hasFragment() ? "#" + url.fragment() : QString());
    });
    // Each of the five pages has its own context, and the third page's URL carries no fragment.
    const int contexts[] = {35, 36, 67, 93, 115};
    for (int page = 0; page < 5; ++page) {
        form.pcConfig->setCurrentIndex(page);
        EXPECT_EQ(form.HelpContext(), contexts[page]);
        form.btnHelp->click();
    }
    EXPECT_EQ(opened, QStringList({"parametry.html#uzytkownik", "parametry.html#podstawowe", "parametry.html",
                                   "parametry.html#dodatkowe", "parametry.html#ciagi"}));
    // Resetting the opener keeps later tests from writing into this test's list.
    ui::Help::setOpener(nullptr);
}

// Every control changed, OK: each key gets its new value in its own line and
// every other line of the file stays as it was.
TEST_F(ConfigFormTest, SettingsRoundTripRewritesOnlyTheValuesInPlace)
{
    // before is the value in the file at opening and after the value expected after OK. Entries of
    // one section stay together so render writes each header once.
    struct Entry { const char* section; const char* key; const char* before; const char* after; };
    const Entry entries[] = {
        {"User", "Company", "Stara Firma", "Nowa Firma Sp. z o.o."},
        {"User", "Street", "ul. Krótka 1", "ul. Długa 5"},
        {"User", "Zip", "00-001", "30-950"},
        {"User", "PostOffice", "Warszawa", "Kraków"},
        {"User", "Phone", "22 111", "12 222"},
        {"User", "Fax", "22 112", "12 223"},
        {"User", "Bank", "PKO", "PKO"},
        {"User", "Account", "111", "111"},
        {"User", "Regon", "123", "012345678"},
        {"User", "NIP", "111-11-11-111", "123-456-32-18"},
        {"User", "VAT", "1", "0"},
        {"User", "UserDocName", "User...", "Nota"},
        {"Global", "OperPrintOn", "1", "1"},
        {"Global", "DefaultPayment", "1", "2"},
        {"Global", "DefaultPayDays", "14", "30"},
        {"Global", "DefaultWaluta", "1", "2"},
        {"Global", "NumberingStyle", "1", "1"},
        {"Global", "VATUPRStyle", "2", "2"},
        {"Global", "DefWalutaStr", "PLN", "EUR"},
        {"Global", "DefaultVAT", "23", "8"},
        {"Global", "DefaultJM", "kg", "kg"},
        {"Global", "FirmaUser1", "Cecha_1", "Branża"},
        {"Global", "FirmaUser2", "Cecha_2", "Region"},
        {"Global", "DocUser1", "Pole_1", "Zlecenie"},
        {"Global", "DocUser2", "Pole_2", "Umowa"},
        {"Global", "DocUser3", "Pole_3", "Projekt"},
        {"Global", "DocUser4", "Pole_4", "Kierowca"},
        {"Global", "DocUser5", "Pole_5", "Pojazd"},
        {"Global", "PrintDocAs", "2", "3"},
        {"Global", "IleKopii", "1", "4"},
        {"Global", "ZapisujInfoORabacie", "1", "0"},
        {"Global", "DocNbrPicture", "xxxx", "xxxx"},
        {"Global", "HeaderCityText", "Warszawa", "Kraków"},
        {"Global", "HeaderShade", "5", "15"},
        {"Global", "MaxPrintPreview", "0", "1"},
        {"Global", "GlobalComment", "a~`b", "Dziękujemy~`Zapraszamy"},
        {"Global", "CheckMagazyn", "1", "0"},
        {"Global", "PrintMarginLeft", "10", "12"},
        {"Global", "PrintMarginRight", "10", "13"},
        {"Global", "PrintMarginTop", "10", "14"},
        {"Global", "PrintMarginBottom", "10", "-15"},
        {"Global", "PrintSpecMarginLeft", "10", "20"},
        {"Global", "HandNumber", "1", "1"},
        {"Global", "CenyNetto", "1", "0"},
        {"Global", "RabatOdCeny", "1", "0"},
        {"Global", "NoBackupRem", "0", "1"},
        {"Global", "NaklejkiTopMargin", "21,5", "21,5"},
        {"Global", "NaklejkiBottomMargin", "21", "21"},
        {"Global", "NaklejkiDlug", "70", "70"},
        {"Global", "NaklejkiWys", "51", "51"},
        {"Global", "SumVATPoz", "0", "1"},
        {"Global", "ZaokraglajNettoJednWal", "0", "1"},
        {"Global", "ZaokraglajNettoJednZBrutto", "1", "0"},
        {"Global", "FirmaAutoSave", "1", "0"},
        {"Przelewy", "TypPrzelewu", "0", "2"},
        {"Przelewy", "PrzZageszcz", "0", "1"},
        {"Przelewy", "PrzelewMarginLeft", "0", "1,5"},
        {"Przelewy", "PrzelewMarginRight", "0", "2,5"},
        {"Przelewy", "PrzelewMarginTop", "0", "3"},
        {"Przelewy", "PrzelewMarginBottom", "0", "-4,5"},
        {"Przelewy", "Przelew_dX", "0", "0,5"},
        {"Przelewy", "Przelew_dY", "0", "-1,5"},
        {"Przelewy", "PrzelewDrukujDate", "1", "0"},
        {"Numeracja", "DomCiagProForma", "-1", "1"},
        {"Numeracja", "DomCiagFakturyVat", "-1", "2"},
        {"Numeracja", "DomCiagRachunki", "-1", "3"},
        {"Numeracja", "DomCiagKorektyVat", "-1", "4"},
        {"Numeracja", "DomCiagKorektyRach", "-1", "5"},
        {"Numeracja", "DomCiagDokUzytk", "-1", "6"},
        {"Numeracja", "DomCiagKP", "7", "7"},
        {"Numeracja", "DomCiagKW", "8", "8"},
    };
    // The file: comments, blank lines and keys of other users around the settings.
    auto render = [&entries](bool after) {
        // The file uses CRLF and adds lines the form does not own: a comment, a blank line,
        // ShowHint and PrinterIdx in Global, Unknown in Przelewy, Name after Account and whole
        // sections at the end.
        QString text = "; QWIL settings\r\n\r\n";
        QString current;
        for (const Entry& e : entries) {
            if (current != e.section) {
                current = e.section;
                text += "[" + current + "]\r\n";
                if (current == "Global")
                    text += "; kept\r\nShowHint=1\r\nPrinterIdx=0\r\n";
                if (current == "Przelewy")
                    text += "Unknown=x\r\n";
            }
            text += QString::fromUtf8(e.key) + "=" + QString::fromUtf8(after ? e.after : e.before) + "\r\n";
            if (QString::fromUtf8(e.key) == "Account")
                text += "Name=Jan\r\n";
        }
        text += "\r\n[Database]\r\nData_path=/dane\r\n\r\n[Banki]\r\nB0=PKO\r\n[PKO]\r\nR0=111\r\n"
                "[Platnosc]\r\nH0=gotówka\r\nH1=przelew\r\nH2=karta\r\n"
                "[VATst]\r\nH0=23\r\nH1=8\r\nH2=5\r\nH3=zw\r\n[Distributor]\r\nDistName=Velmora\r\n";
        return text;
    };
    UseIni(render(false));

    TConfigForm form;
    ASSERT_EQ(form.edtCompany->text(), "Stara Firma");
    ASSERT_EQ(Items(form.cboPlatnosc), QStringList({"gotówka", "przelew", "karta"}));
    // DefaultPayment=1 selects H1 of [Platnosc], the second row, so the payment index counts from
    // H0.
    ASSERT_EQ(form.cboPlatnosc->currentText(), "przelew");
    ASSERT_EQ(form.cboVAT->currentText(), "23");
    ASSERT_EQ(form.cboWaluta->currentText(), "PLN");
    ASSERT_EQ(form.cboDomCiagKP->currentText(), "KP");
    ASSERT_EQ(form.cboVATUPRStyle->currentIndex(), 2);
    // GlobalComment stores line breaks as ~`. a~`b shows as two lines, and the new text goes back
    // with ~` in the file while ::Setup holds CRLF.
    ASSERT_EQ(form.memGlobalComment->toPlainText(), "a\nb");

    auto type = [](QLineEdit* e, const QString& text) {
        e->clear();
        Keys(e, text);
    };
    const std::pair<QLineEdit*, const char*> texts[] = {
        {form.edtCompany, "Nowa Firma Sp. z o.o."}, {form.edtStreet, "ul. Długa 5"},
        {form.edtZip, "30-950"},                    {form.edtPostOffice, "Kraków"},
        {form.edtPhone, "12 222"},                  {form.edtFax, "12 223"},
        {form.edtRegon, "012345678"},               {form.edtNIP, "123-456-32-18"},
        {form.edtHeaderCityText, "Kraków"},         {form.edtFirmaUser1, "Branża"},
        {form.edtFirmaUser2, "Region"},             {form.edtDocUser1, "Zlecenie"},
        {form.edtDocUser2, "Umowa"},                {form.edtDocUser3, "Projekt"},
        {form.edtDocUser4, "Kierowca"},             {form.edtDocUser5, "Pojazd"},
        {form.edtUserDocName, "Nota"},
    };
    for (const auto& [edit, text] : texts)
        type(edit, QString::fromUtf8(text));
    // Each click here and below flips its flag between 1 and 0 in the saved file.
    form.chkVAT->click();

    form.cboPlatnosc->setCurrentIndex(2);
    form.spnPayDays->setValue(30);
    form.cboWaluta->setCurrentIndex(form.cboWaluta->findText("EUR"));
    form.cboVAT->setCurrentIndex(1);
    form.rbOryginalKopie->click();
    form.spnIleKopii->setValue(4);
    form.memGlobalComment->setPlainText("Dziękujemy\nZapraszamy");

    form.cboTypPrzelewu->setCurrentIndex(2);
    form.chkPrzZageszcz->click();
    form.chkPrzelewDrukujDate->click();
    // Number fields take a comma or a dot and a bracketed negative: 2.5 is saved as 2,5, and (1,5)
    // as -1,5, which ::Setup holds as -1.5.
    const std::pair<TNumEditAlign*, const char*> numbers[] = {
        {form.nedPrzelewMarginLeft, "1,5"}, {form.nedPrzelewMarginRight, "2.5"},
        {form.nedPrzelewMarginTop, "3"},    {form.nedPrzelewMarginBottom, "-4,5"},
        {form.nedPrzelew_dX, "0,5"},        {form.nedPrzelew_dY, "(1,5)"},
    };
    for (const auto& [edit, text] : numbers) {
        type(edit, QString::fromUtf8(text));
        // Each field gets a focus-out so its typed text is taken in before OK.
        LeaveField(edit);
    }

    const std::pair<QSpinBox*, int> counts[] = {
        {form.spnHeaderShade, 15},      {form.spnPrintMarginLeft, 12},   {form.spnPrintMarginRight, 13},
        {form.spnPrintMarginTop, 14},   {form.spnPrintMarginBottom, -15}, {form.spnPrintSpecMarginLeft, 20},
    };
    for (const auto& [spin, value] : counts)
        spin->setValue(value);
    form.chkCheckMagazyn->click();
    form.rbCenyBrutto->click();
    form.rbRabatOdWartosci->click();
    for (QCheckBox* c : {form.chkZapisujInfoORabacie, form.chkNoBackupRem, form.chkMaxPrintPreview,
                         form.chkZaokraglajNettoJednWal, form.chkZaokraglajNettoJednZBrutto, form.chkSumVATPoz,
                         form.chkFirmaAutoSave})
        c->click();
    // Series box i gets row i, which with the rows seeded in SetUp saves series numbers 1 to 6 in
    // key order.
    TSQLComboBox* series[] = {form.cboDomCiagProForma, form.cboDomCiagFakturyVat, form.cboDomCiagRachunki,
                              form.cboDomCiagKorektyVat, form.cboDomCiagKorektyRach, form.cboDomCiagDokUzytk};
    for (int i = 0; i < 6; ++i)
        series[i]->setCurrentIndex(i);

    boxes.answer(Button::Yes);
    form.btnOK->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);

    // Comparing on CRLF splits checks the line count and order, and reports each differing line by
    // its number.
    const QStringList got = IniText().split("\r\n");
    const QStringList want = render(true).split("\r\n");
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(::Setup->GlobalComment, "Dziękujemy\r\nZapraszamy");
    EXPECT_DOUBLE_EQ(::Setup->Przelew_dY, -1.5);
}

TEST_F(ConfigFormTest, SavedTextsAreCutToTheWidthsOfTheSettings)
{
    // Saved texts are cut to the setting widths: the typed rate 12345 becomes 1234, the symbol
    // ABCDE becomes ABCD while its key 4 is kept, and a 50-letter city becomes 40.
    UseIni("[VATst]\nH0=23\n");
    TConfigForm form;
    form.cboVAT->setEditText("12345");
    form.cboWaluta->setCurrentIndex(form.cboWaluta->findText("ABCDE"));
    form.edtHeaderCityText->setText(QString(50, QLatin1Char('m')));
    boxes.answer(Button::Yes);
    form.btnOK->click();
    EXPECT_EQ(Read("Global", "DefaultVAT"), "1234");
    EXPECT_EQ(Read("Global", "DefWalutaStr"), "ABCD");
    EXPECT_EQ(Read("Global", "DefaultWaluta"), "4");
    EXPECT_EQ(Read("Global", "HeaderCityText").size(), 40);
    // These edits limit length while typing, at 20 characters.
    EXPECT_EQ(form.edtDocUser1->maxLength(), 20);
    EXPECT_EQ(form.edtUserDocName->maxLength(), 20);
}

TEST_F(ConfigFormTest, ARateMissingFromTheListIsKeptAndATypedNumberCountsOnOk)
{
    // Rate 7 is not among H0 and H1, so no row is selected, but 7 stays as the edit text and is
    // saved unchanged.
    UseIni("[Global]\nDefaultVAT=7\n[VATst]\nH0=23\nH1=8\n");
    TConfigForm form;
    EXPECT_EQ(form.cboVAT->currentIndex(), -1);
    EXPECT_EQ(form.cboVAT->currentText(), "7");

    // Real keyboard focus is needed here; the test is skipped where the platform cannot give it.
    form.show();
    QApplication::setActiveWindow(&form);
    form.pcConfig->setCurrentWidget(form.tsPrzelewy);
    form.nedPrzelew_dX->setFocus();
    if (!form.nedPrzelew_dX->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    // Selecting all first makes the typed text replace the old value.
    form.nedPrzelew_dX->selectAll();
    Keys(form.nedPrzelew_dX, "2,5");
    boxes.answer(Button::Yes);
    QTest::keyClick(form.nedPrzelew_dX, Qt::Key_Return);   // the default button, focus still in the edit
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // The typed 2,5 is saved although the field never lost focus, so OK takes in the value still
    // being edited.
    EXPECT_EQ(Read("Przelewy", "Przelew_dX"), "2,5");
    EXPECT_EQ(Read("Global", "DefaultVAT"), "7");
}
