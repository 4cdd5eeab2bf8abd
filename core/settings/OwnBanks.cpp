/*
 * Implements the INI-backed bank and account lists on a few list helpers. ReadList and ListEnd
 * walk the keys prefix0, prefix1 and so on until a read returns the "END" default. ClearFirst
 * blanks one entry, Renumber packs the remaining values down from number 0, and Append writes at
 * ListEnd. The OwnBanks methods combine these helpers. Removals clear an entry and renumber within
 * one IniUpdateScope. Additions pass the Check functions first. KeepDefault clears the stored
 * default through SetDefaultAccount when Locate cannot find it.
 */
#include "core/settings/OwnBanks.h"

#include "core/startup/TSetup.h"
#include "platform/ini/IniFile.h"

namespace {

const QString kBanki = QStringLiteral("Banki");
const QString kUser = QStringLiteral("User");
const QString kEnd = QStringLiteral("END");
const QString kBankPrefix = QStringLiteral("B");
const QString kAccountPrefix = QStringLiteral("R");

// Builds a key name from a prefix and a number; for example, ("B", 2) gives "B2".
QString Key(const QString& prefix, int n)
{
    return prefix + QString::number(n);
}

QStringList ReadList(const IniFile& ini, const QString& section, const QString& prefix)
{
    QStringList out;
    for (int n = 0;; ++n) {
        // kEnd doubles as the default, so a missing key and a key holding END both stop the walk.
        // For example, B0=A, B1 empty, B2=C and B3 missing give {A, C}.
        const QString v = ini.ReadString(section, Key(prefix, n), kEnd);
        if (v == kEnd)
            break;
        // Blank entries are skipped, not ended on, so the values after a cleared entry are still
        // read.
        if (!v.isEmpty())
            out << v;
    }
    return out;
}

// The number the list ends at: its first key that is missing or holds "END".
int ListEnd(const IniFile& ini, const QString& section, const QString& prefix)
{
    int n = 0;
    // Counts blank entries too. For example, B0=A, B1 empty and B2 missing end at 2, so Append
    // writes B2 and does not fill the blank B1.
    while (ini.ReadString(section, Key(prefix, n), kEnd) != kEnd)
        ++n;
    return n;
}

// Writes the first key holding `value` empty; false when the list has none.
bool ClearFirst(IniFile& ini, const QString& section, const QString& prefix, const QString& value)
{
    for (int n = 0;; ++n) {
        const QString v = ini.ReadString(section, Key(prefix, n), kEnd);
        if (v == kEnd)
            return false;
        if (v == value) {
            // The key is blanked rather than deleted: a deleted key would end the list there and
            // hide the entries after it until Renumber packs them.
            ini.WriteString(section, Key(prefix, n), QString());
            return true;
        }
    }
}

// Only the keys the list reads are rewritten (in their own lines); anything a
// hand-edited file keeps after the end of the list stays as it was rather
// than being thrown away.
void Renumber(IniFile& ini, const QString& section, const QString& prefix)
{
    const int end = ListEnd(ini, section, prefix);
    QStringList values;
    for (int n = 0; n < end; ++n) {
        // Every number below end exists and does not hold END, so an empty default is enough here.
        const QString v = ini.ReadString(section, Key(prefix, n), QString());
        if (!v.isEmpty())
            values << v;
    }
    IniUpdateScope update(ini);
    // For example, with end 3 and values {A, C}, B0=A and B1=C are written and B2 is deleted, so
    // the list now ends at 2.
    for (int n = 0; n < end; ++n) {
        if (n < values.size())
            ini.WriteString(section, Key(prefix, n), values.at(n));
        else
            ini.DeleteKey(section, Key(prefix, n));
    }
}

// A text written under the first free key of a list, unless blank or refused.
bool Append(IniFile& ini, const QString& section, const QString& prefix, const QString& value,
            const QString& check, QString* refusal)
{
    // refusal is set before the blank test, so a blank value leaves it holding the check that was
    // passed in, which the callers leave empty for blanks.
    if (refusal)
        *refusal = check;
    // A blank value is refused even though it would not harm the list, because ReadList would skip
    // it anyway.
    if (value.trimmed().isEmpty() || !check.isEmpty())
        return false;
    ini.WriteString(section, Key(prefix, ListEnd(ini, section, prefix)), value);
    return true;
}

bool HasStructureChars(const QString& text)
{
    // A bracket would start a section, and a line break of any kind, including the Unicode line
    // and paragraph separators, would split a line of the file.
    return text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(']'))
           || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
           || text.contains(QChar(0x2028)) || text.contains(QChar(0x2029));
}

int Find(const QStringList& list, const QString& value, OwnBanks::Pick pick)
{
    // Both return -1 when the value is not listed; the comparison is exact and case-sensitive.
    return pick == OwnBanks::Pick::Last ? list.lastIndexOf(value) : list.indexOf(value);
}

} // namespace

void SetDefaultAccount(const QString& bankName, const QString& accountNumber)
{
    // Without the settings object or its INI file nothing is written, and Setup keeps its old
    // pair.
    if (!Setup || !Setup->IniFile)
        return;
    // The file and Setup are both updated, so the new default is in force before the settings
    // dialog's OK.
    IniUpdateScope update(*Setup->IniFile);
    Setup->IniFile->WriteString(kUser, QStringLiteral("Bank"), bankName);
    Setup->IniFile->WriteString(kUser, QStringLiteral("Account"), accountNumber);
    Setup->Bank = bankName;
    Setup->Account = accountNumber;
}

QStringList OwnBanks::ReadBanks(const IniFile& ini)
{
    return ReadList(ini, kBanki, kBankPrefix);
}

QStringList OwnBanks::ReadAccounts(const IniFile& ini, const QString& bankName)
{
    return ReadList(ini, bankName, kAccountPrefix);
}

bool OwnBanks::IsProgramSection(const QString& name)
{
    static const char* const sections[] = {"User", "Global", "Database", "Przelewy", "Platnosc",
                                           "Numeracja", "Banki", "VATst", "jm", "Distributor"};
    // The name is trimmed and compared ignoring case, so " user " counts as the User section.
    const QString n = name.trimmed();
    for (const char* s : sections)
        if (n.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString OwnBanks::CheckNewBankName(const QString& name, const QStringList& banks)
{
    const QString n = name.trimmed();
    if (HasStructureChars(n))
        return QStringLiteral("Nazwa banku nie może zawierać nawiasów kwadratowych \"[\", \"]\" "
                              "ani podziału wiersza.");
    // A bank named END would read back as the end of [Banki]. A bank named like a program section
    // would share that section's keys, and RemoveBank keeps such sections.
    if (IsProgramSection(n) || n.compare(kEnd, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Nazwa \"") + n
               + QStringLiteral("\" jest zastrzeżona przez program.\rProszę podać inną nazwę banku.");
    // Listed names are trimmed as well; the message quotes the listed form, not the typed one.
    for (const QString& b : banks)
        if (b.trimmed().compare(n, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Bank \"") + b + QStringLiteral("\" jest już na liście banków.");
    return QString();
}

QString OwnBanks::CheckNewAccountNumber(const QString& number)
{
    const QString n = number.trimmed();
    if (HasStructureChars(n))
        return QStringLiteral("Numer rachunku nie może zawierać nawiasów kwadratowych \"[\", \"]\" "
                              "ani podziału wiersza.");
    if (n.compare(kEnd, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Tekst \"END\" nie może być numerem rachunku.");
    return QString();
}

OwnBanks::Selection OwnBanks::Locate(const IniFile& ini, const QString& bank, const QString& account, Pick pick)
{
    Selection s;
    s.banks = ReadBanks(ini);
    // When the bank is not found, accounts stays empty and account stays -1.
    s.bank = Find(s.banks, bank, pick);
    if (s.bank < 0)
        return s;
    // The listed name is used to open the bank's section; it equals the requested one exactly,
    // because Find matches exactly.
    s.accounts = ReadAccounts(ini, s.banks.at(s.bank));
    s.account = Find(s.accounts, account, pick);
    return s;
}

OwnBanks::Selection OwnBanks::KeepDefault(const QString& bank, const QString& account)
{
    const Selection s = Locate(m_ini, bank, account, Pick::Last);
    // A default whose bank is not listed, or whose account is missing from that bank, is cleared
    // in the file and in Setup before the lists are returned.
    if (!s.matched())
        SetDefaultAccount(QString(), QString());
    return s;
}

bool OwnBanks::AddBank(const QString& name, QString* refusal)
{
    // A blank name skips the checks, so Append refuses it with an empty refusal and the caller
    // shows no message.
    const QString check = name.trimmed().isEmpty() ? QString() : CheckNewBankName(name, ReadBanks(m_ini));
    return Append(m_ini, kBanki, kBankPrefix, name, check, refusal);
}

bool OwnBanks::AddAccount(const QString& bank, const QString& number, QString* refusal)
{
    // The bank itself is not checked here; the callers pass a bank chosen from the list.
    const QString check = number.trimmed().isEmpty() ? QString() : CheckNewAccountNumber(number);
    return Append(m_ini, bank, kAccountPrefix, number, check, refusal);
}

void OwnBanks::RemoveBank(const QString& bank)
{
    IniUpdateScope update(m_ini);
    // Only the first equal name is cleared; a second listed copy stays in [Banki] even though the
    // shared section is erased.
    ClearFirst(m_ini, kBanki, kBankPrefix, bank);
    if (!IsProgramSection(bank))
        m_ini.EraseSection(bank);
    RenumberBanks();
}

void OwnBanks::RemoveAccount(const QString& bank, const QString& account)
{
    IniUpdateScope update(m_ini);
    ClearFirst(m_ini, bank, kAccountPrefix, account);
    // Runs even when no entry matched; it then only packs blanks already in the list.
    RenumberAccounts(bank);
}

void OwnBanks::RenumberBanks()
{
    Renumber(m_ini, kBanki, kBankPrefix);
}

void OwnBanks::RenumberAccounts(const QString& bankName)
{
    Renumber(m_ini, bankName, kAccountPrefix);
}
