#pragma once
// Used only inside payments/cashdesk/.
// The cash desk's list without a window: its range and filter, its conditions
// and query, the operator's marks, and deleting a document.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace db { class Database; class Query; }

// The range box's items, in its order.
enum class KasaRange {
    Filter = 0, ChosenDay, PreviousDay, CurrentDay, CurrentMonth, CurrentYear, All, PreviousMonth
};

// The filter dialog's values.
struct KasaFilter
{
    QDate od, do_;                    // invalid: not set
    int strona = 0;                   // 0 "Bez znaczenia", 1 "Winien", 2 "Ma"
    QString symbol = QStringLiteral("*");
    double kwota = 0;
};

// The first and last day of the month before the one of `today`.
void PreviousMonth(const QDate& today, QDate& first, QDate& last);

// The list's conditions: the macros (code-written text with :parameters)
// and the values bound to them.
struct KasaConditions
{
    QVariantMap macros;
    QVariantMap params;
};
KasaConditions KasaListConditions(KasaRange range, const QDate& chosenDay, const QDate& today,
                                  const KasaFilter& filter);

// The list query's text: the cash documents with their customer's symbol,
// the calculated columns WN, MA, RaportKasowy, RaportPozycja, and a
// %-macro per condition; without its order, which is kKasaListOrder (and
// kKasaListReverse read from the end).
QStringList KasaListSql();
inline constexpr char kKasaListOrder[] = "K.Numer";
inline constexpr char kKasaListReverse[] = "K.Numer DESC";
// Puts the conditions on a query holding KasaListSql().
void ApplyKasaConditions(db::Query& query, const KasaConditions& conditions);

// Marks of one operator. Each is one statement.
void ToggleKasaMark(db::Database& database, int operatorNo, int numer);
void MarkAllListed(db::Database& database, int operatorNo, const KasaConditions& conditions);
void InvertListed(db::Database& database, int operatorNo, const KasaConditions& conditions);
void ClearKasaMarks(db::Database& database);
// The operator's marked documents in numeric order.
QList<int> MarkedKasaNumbers(db::Database& database, int operatorNo);

// The report a stored document is in, -1 when none (or when it is gone).
int KasaReportOf(db::Database& database, int numer);
// Deletes the document's lines, marks and row in one transaction, only while
// the stored row is in no report. Returns false (nothing deleted) when it is
// in one; raises DbError on failure.
bool DeleteKasaDocument(db::Database& database, int numer);
