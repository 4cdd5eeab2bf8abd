#pragma once
// The document list's query: the kind of the selected tab, the period, the
// filter dialog's values and the numbering series, built into one SQL text
// whose values are all bound. Also the list's grid model and the date edit
// that may stay empty, used by the list and its filter dialog.
#include "core/controls/TDateEdit.h"
#include "platform/db/GridModel.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

// The kind tabs of the list, in their order.
enum DocListTab { dtProForma = 0, dtFakturyVAT = 1, dtRachunki = 2, dtKorekty = 3, dtUser = 4 };

// The periods of "Pokaż", in their order.
enum DocListPeriod {
    dpFilter = 0,        // "Według filtru"
    dpRange = 1,         // "Zadany okres"
    dpMonth = 2,         // "Zadany miesiąc"
    dpPreviousMonth = 3,
    dpCurrentMonth = 4,
    dpPreviousQuarter = 5,
    dpCurrentQuarter = 6,
    dpCurrentYear = 7,
    dpAll = 8            // "Wszystkie"
};

QStringList DocListTabNames(const QString& userDocName);
QStringList DocListPeriodNames();
// "Styczeń" ... "Grudzień".
QStringList DocListMonthNames();

// The paid state of the filter: any, paid, not paid.
enum DocListPaidState { psAny = 0, psPaid = 1, psUnpaid = 2 };

// What the filter dialog holds. An invalid date is a bound that is not set.
struct DocListFilter {
    static constexpr int kKodMin = 1;
    static constexpr int kKodMax = 999999;
    int KodOd = kKodMin;
    int KodDo = kKodMax;
    QString Symbol = QStringLiteral("*");
    QDate WystOd, WystDo, SprzOd, SprzDo, PlatOd, PlatDo;
    int Paid = psAny;
};

// Everything the list's query depends on.
struct DocListRequest {
    int Tab = dtFakturyVAT;
    int Period = dpCurrentMonth;
    QDate DateOd, DateDo;      // "Zadany okres"; either may be unset
    int Month = 1;             // "Zadany miesiąc", 1 to 12, of the current year
    DocListFilter Filter;      // "Według filtru"
    bool AllSeries = true;     // "Wszystkie"
    int SeriesKey = 0;         // NumerStylNo when not AllSeries
    QDate Today;
    // The symbol picks few customers: the documents are looked up by payer
    // instead of reading the whole list in date order. An exact symbol
    // always goes this way.
    bool FewPayers = false;
};

// SQL as lines with the values of its :parameters.
struct DocListSql {
    QStringList Lines;
    QVariantMap Params;
    QString text() const { return Lines.join(QLatin1Char('\n')); }
};

// First and last day of the periods "Zadany miesiąc" to "Bieżący rok" for the
// given today; false for the other periods.
bool DocListPeriodBounds(int period, const QDate& today, int month, QDate& from, QDate& to);

// The period's conditions, each line ending in "and".
void AddPeriodConditions(const DocListRequest& request, DocListSql& sql);
// Drops a final "and" (any case) from the last line, and a "where" left alone.
void RemoveTrailingAnd(QStringList& lines);
// The condition line of a kind tab (logical fields compared with 0 and 1), ending in "and".
QString DocKindCondition(int tab);
// The symbol filter: the parameter text ("*" -> "%", "?" -> "_") and whether it
// needs LIKE.
QString DocListSymbolPattern(const QString& symbol, bool* wildcard);

// True when the symbol pattern matches at most one customer in twenty, so
// that finding their documents by payer beats reading every document.
bool DocListFewPayers(db::Database& database, const QString& symbol);

// The whole list query: the shown and read fields, Kontrah and Stan computed
// in SQL, the conditions and the order (issue date, number, key).
DocListSql BuildDocListSql(const DocListRequest& request);

// The grid model of the list: right-aligned number, centred dates and state.
class DocListModel : public db::GridModel
{
    Q_OBJECT
public:
    using db::GridModel::GridModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// The list's date fields, which may be empty.
class TNullDateEdit : public TDateEdit
{
public:
    explicit TNullDateEdit(QWidget* parent = nullptr) : TDateEdit(parent, Empty::Allowed) {}
};
