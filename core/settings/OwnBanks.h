#pragma once
// The lists of the user's own banks and their accounts, kept in the settings
// INI file: section [Banki] holds the bank names under B0, B1, ...; a section
// named after each bank holds its account numbers under R0, R1, ...;
// [User] Bank/Account name the default pair.
// A list is read from number 0 until a key is missing or holds "END"; empty
// values are skipped. Every change is written at once.
#include <QString>
#include <QStringList>

class IniFile;

// Writes [User] Bank and Account to the settings INI file and sets
// Setup->Bank and Setup->Account.
void SetDefaultAccount(const QString& bankName, const QString& accountNumber);

class OwnBanks
{
public:
    explicit OwnBanks(IniFile& ini) : m_ini(ini) {}

    static QStringList ReadBanks(const IniFile& ini);
    static QStringList ReadAccounts(const IniFile& ini, const QString& bankName);

    // Why a typed name or number cannot be added (a Polish warning), or an
    // empty text when it can. Both become INI structure, so brackets, line
    // breaks, the list end mark "END" and the program's own section names are
    // refused, and a bank already listed (case does not matter in sections).
    static QString CheckNewBankName(const QString& name, const QStringList& banks);
    static QString CheckNewAccountNumber(const QString& number);
    // Sections the program keeps its own settings in.
    static bool IsProgramSection(const QString& name);

    // The bank and account lists with a bank and account found in them: their
    // positions, or -1 for one not listed. The accounts are those of the bank
    // when the bank is listed. Where a name is listed twice, `pick` says which
    // one counts.
    enum class Pick { First, Last };
    struct Selection
    {
        QStringList banks;
        QStringList accounts;
        int bank = -1;
        int account = -1;
        bool matched() const { return bank >= 0 && account >= 0; }
    };
    static Selection Locate(const IniFile& ini, const QString& bank, const QString& account, Pick pick);

    // The stored default pair located in the lists (the last of equal names);
    // a default that names no listed bank and account is cleared at once.
    Selection KeepDefault(const QString& bank, const QString& account);

    // A name or number typed by the user, written as typed under the first
    // free key. False when nothing was written: a blank text (refusal left
    // empty) or one refused (refusal says why).
    bool AddBank(const QString& name, QString* refusal);
    bool AddAccount(const QString& bank, const QString& number, QString* refusal);

    // Removes the first entry of that name and closes the gap. A bank's
    // accounts go with it, unless it is named like one of the program's own
    // sections (a hand-written file): those settings stay.
    void RemoveBank(const QString& bank);
    void RemoveAccount(const QString& bank, const QString& account);

    // Closes the gaps left by removed entries.
    void RenumberBanks();
    void RenumberAccounts(const QString& bankName);

private:
    IniFile& m_ini;
};
