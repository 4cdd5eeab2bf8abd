#pragma once
// Used only inside documents/customers/.
// The customer file's rules that need no window: the list filter, the roles
// of a new customer, NIP spellings and the duplicate check, what a search text
// asks for, deleting a customer, and the statement of the tools window.
#include <QString>
#include <QStringList>

namespace db { class Database; }

// The filter of the customer list: "Aktywny = 'T'" when inactive customers are
// hidden, then " and " and the role for "Odbiorcy" / "Dostawcy". Empty: all.
QString CustomerFilterText(bool hideInactive, int filterIndex);

// Odbiorca and Dostawca flags ("T"/"F") of a customer made under the filter.
struct CustomerRoles
{
    QString Odbiorca;
    QString Dostawca;
};
CustomerRoles NewCustomerRoles(int filterIndex);

// True when the text holds at least one digit; the duplicate check and the
// search leave texts without digits ("brak", "-") alone.
bool NipHasDigit(const QString& nip);

// The spellings a NIP is looked for in: as typed (trimmed), without dashes,
// and for ten or more digits 3-2-2-3, 3-2-3-2 and 3-3-2-2. Empty when the
// NIP holds no digit. No spelling repeats.
QStringList NipSpellings(const QString& nip);

// True when a customer other than kodFi holds the NIP in any of its spellings.
bool NipExists(const QString& nip, int kodFi);
bool NipExists(db::Database& database, const QString& nip, int kodFi);

// What Enter in the search box of the customer file looks for.
struct CustomerSearch
{
    enum Kind { Code, Nip, Symbol };
    Kind kind = Symbol;
    int code = 0;                 // Code
    QStringList nipSpellings;     // Nip: tried in this order
    QString symbol;               // Symbol: upper case
};

// The text loses its trailing blanks; up to 5 characters read as an integer
// (not -1) give a code; ten or thirteen digits once dashes are dropped give a
// NIP; anything else a symbol.
CustomerSearch ClassifyCustomerSearch(const QString& text);

// Why a customer cannot be deleted: the Polish warning, or empty when nothing
// names him (sales documents, cash documents, transfers).
QString CustomerDeleteRefusal(int kodFi);

// Deletes the customer's marks of every operator (inside the caller's transaction).
void DeleteCustomerMarks(int kodFi);

// The tools window: each group's choice is 0 "Nie zmieniaj", 1 "Nic" (null),
// 2 "Aktywny"/"Tak" ("T"), 3 "Nieaktywny"/"Nie" ("F").
struct CustomerToolsChoice
{
    int Aktywnosc = 0;
    int Dostawca = 0;
    int Odbiorca = 0;
    bool changesSomething() const { return Aktywnosc > 0 || Dostawca > 0 || Odbiorca > 0; }
};

// The statement as lines: "update FIRMY set", then one line per changed field,
// the last without its comma. Only the first line when nothing changes.
QStringList CustomerToolsStatement(const CustomerToolsChoice& choice);

// The question asked before the statement runs.
QString CustomerToolsConfirmation(const CustomerToolsChoice& choice);

// Runs the statement on every customer, in one transaction; returns the rows changed.
int ApplyCustomerTools(const CustomerToolsChoice& choice);
