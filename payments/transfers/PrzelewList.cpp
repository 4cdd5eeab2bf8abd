/*
 * Builds the transfer list's SQL from a chosen range or the filter dialog, and runs the statements
 * over single forms and over the whole list. PrzelewListConditions turns the choice into a
 * PrzelewListQuery of condition texts plus their bound values. listSql, keysSql and markedSql then
 * wrap the same conditions in different selects. MarkListed and MarkedPrzelewy reuse that query,
 * so each must bind the query's params through bindAll. Signing, sending, deletion and the print
 * data each work on one PrzelewNo.
 */
#include "payments/transfers/PrzelewList.h"
#include "payments/transfers/PrzelewSql.h"

#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "payments/transfers/PrzelewDoc.h"
#include "payments/transfers/TPrzelew.h"
#include "payments/transfers/TransferTexts.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

// The conditions are joined with " and". With no conditions the where clause is left out entirely,
// so every row is listed.
QString whereClause(const PrzelewListQuery& q)
{
    return q.conditions.isEmpty() ? QString()
                                  : QStringLiteral("\nwhere ") + q.conditions.join(QStringLiteral(" and\n"));
}

QString fromClause(const PrzelewListQuery& q)
{
    // In filter mode the inner join drops forms whose creditor has no Firmy row, as the f.Symbol
    // condition needs. In every other range the left join keeps them, with a null KontrahName.
    return q.filterMode ? QStringLiteral("from Przelew p join Firmy f on f.Kod_fi = p.WierzycielNo")
                        : QStringLiteral("from Przelew p left join Firmy f on f.Kod_fi = p.WierzycielNo");
}

const QString kOrder = QStringLiteral("\norder by p.DataWystawienia, p.PrzelewNo");

void bindAll(db::Query& q, const QVariantMap& params)
{
    // Binds every value in the map. Each :name used in the conditions must have its entry, or the
    // statement runs with an unbound parameter.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
}

} // namespace

bool PrzelewPeriod(PrzelewRange range, const QDate& today, int month, QDate& first, QDate& last)
{
    const int y = today.year();
    // The first month of today's quarter. Month 8 gives 7/3*3+1 = 7 (July), and month 3 gives 1.
    const int quarterStart = (today.month() - 1) / 3 * 3 + 1;
    switch (range) {
    // Month always uses today's year, with the month clamped to 1..12.
    case PrzelewRange::Month: first = QDate(y, std::clamp(month, 1, 12), 1); break;
    // addMonths crosses the year: in January this gives 1 December of the year before.
    case PrzelewRange::PreviousMonth: first = QDate(y, today.month(), 1).addMonths(-1); break;
    case PrzelewRange::CurrentMonth: first = QDate(y, today.month(), 1); break;
    // From February, quarterStart is 1, so this is 1 October of last year; with the line below,
    // last becomes 31 December.
    case PrzelewRange::PreviousQuarter: first = QDate(y, quarterStart, 1).addMonths(-3); break;
    case PrzelewRange::CurrentQuarter: first = QDate(y, quarterStart, 1); break;
    case PrzelewRange::CurrentYear:
        first = QDate(y, 1, 1);
        last = QDate(y, 12, 31);
        return true;
    default: return false;
    }
    const bool quarter = range == PrzelewRange::PreviousQuarter || range == PrzelewRange::CurrentQuarter;
    // The day before the next period begins. 1 February 2024 plus one month, less a day, is 29
    // February.
    last = first.addMonths(quarter ? 3 : 1).addDays(-1);
    return true;
}

PrzelewListQuery PrzelewListConditions(PrzelewRange range, const QDate& periodFrom, const QDate& periodTo,
                                       int month, const QDate& today, const PrzelewFilter& f)
{
    PrzelewListQuery q;
    // Adds a condition, and binds a value only when a parameter name is given; fixed texts such as
    // "p.Podpisany = 'T'" bind nothing.
    auto condition = [&q](const QString& text, const QString& param = {}, const QVariant& value = {}) {
        q.conditions << text;
        if (!param.isEmpty())
            q.params[param] = value;
    };
    // An invalid date adds no condition, so an unset end of a range leaves that side open.
    auto dateFrom = [&](const char* field, const char* param, const QDate& d, const char* op) {
        if (d.isValid())
            condition(QStringLiteral("p.%1 %2 :%3").arg(QLatin1String(field), QLatin1String(op), QLatin1String(param)),
                      QString::fromLatin1(param), d);
    };
    QDate first, last;
    switch (range) {
    case PrzelewRange::Filter: {
        q.filterMode = true;
        // A limit still at its default adds no condition, so the defaults kKodMin..kKodMax filter
        // nothing.
        if (f.kodOd > PrzelewFilter::kKodMin)
            condition(QStringLiteral("p.WierzycielNo >= :KodOd"), QStringLiteral("KodOd"), f.kodOd);
        if (f.kodDo < PrzelewFilter::kKodMax)
            condition(QStringLiteral("p.WierzycielNo <= :KodDo"), QStringLiteral("KodDo"), f.kodDo);
        // An empty mask or "*" means every symbol. Otherwise '*' becomes the LIKE wildcard, so
        // "AB*" binds "AB%".
        if (!f.symbol.isEmpty() && f.symbol != QLatin1String("*")) {
            QString mask = f.symbol;
            condition(QStringLiteral("f.Symbol like :Symbol"), QStringLiteral("Symbol"),
                      mask.replace(QLatin1Char('*'), QLatin1Char('%')));
        }
        // With bezZnaczenia set, signing and sending are ignored. Otherwise each ticked box
        // requires its flag to be 'T', and none ticked adds nothing.
        if (!f.bezZnaczenia) {
            if (f.podpisane)
                condition(QStringLiteral("p.Podpisany = 'T'"));
            if (f.zrealizowane)
                condition(QStringLiteral("p.Puszczony = 'T'"));
        }
        dateFrom("DataWystawienia", "DataWystawieniaOd", f.wystawieniaOd, ">=");
        dateFrom("DataWystawienia", "DataWystawieniaDo", f.wystawieniaDo, "<=");
        dateFrom("DataPodpisania", "DataPodpisaniaOd", f.podpisaniaOd, ">=");
        dateFrom("DataPodpisania", "DataPodpisaniaDo", f.podpisaniaDo, "<=");
        dateFrom("DataPuszczenia", "DataPuszczeniaOd", f.puszczeniaOd, ">=");
        dateFrom("DataPuszczenia", "DataPuszczeniaDo", f.puszczeniaDo, "<=");
        break;
    }
    // Period and the fixed ranges bind the same WystData_od / WystData_do names.
    case PrzelewRange::Period:
        dateFrom("DataWystawienia", "WystData_od", periodFrom, ">=");
        dateFrom("DataWystawienia", "WystData_do", periodTo, "<=");
        break;
    case PrzelewRange::All: break;
    // Only Month..CurrentYear reach this branch. PrzelewPeriod returns false only for the ranges
    // handled above, so the guard never drops a condition here.
    default:
        if (PrzelewPeriod(range, today, month, first, last)) {
            dateFrom("DataWystawienia", "WystData_od", first, ">=");
            dateFrom("DataWystawienia", "WystData_do", last, "<=");
        }
        break;
    }
    return q;
}

QString PrzelewListQuery::listSql() const
{
    // Any Przelew value other than 'T' shows as "Wpłata", as LoadPrzelew reads it.
    return QStringLiteral("select p.*, f.Symbol as KontrahName,\n"
                          "  case when p.Wydrukowany = 'T' then 'Tak' else '-' end as Wydrukowano,\n"
                          "  case when p.Przelew = 'T' then 'Przelew' else 'Wpłata' end as Typ\n")
        + fromClause(*this) + whereClause(*this) + kOrder;
}

QString PrzelewListQuery::keysSql() const
{
    // No order by: the text is used only as the subquery of an IN list.
    return QStringLiteral("select p.PrzelewNo\n") + fromClause(*this) + whereClause(*this);
}

QString PrzelewListQuery::markedSql() const
{
    // A copy is extended, so this query's conditions stay as they are. With no conditions the
    // result filters on the mark alone.
    PrzelewListQuery marked = *this;
    marked.conditions << QStringLiteral("p.WydrukPaska = 'T'");
    return QStringLiteral("select p.PrzelewNo, p.Kwota\n") + fromClause(marked) + whereClause(marked) + kOrder;
}

bool SetPrintMark(db::Database& database, int przelewNo, bool marked)
{
    db::Query q(database);
    q.add(QStringLiteral("update Przelew set WydrukPaska = :Mark where PrzelewNo = :PrzelewNo"));
    q.setParam(QStringLiteral("Mark"), flag(marked));
    q.setParam(QStringLiteral("PrzelewNo"), przelewNo);
    // True only when exactly one row changed.
    return q.exec() == 1;
}

void MarkListed(db::Database& database, const PrzelewListQuery& list, PrzelewMarks what)
{
    db::Query q(database);
    switch (what) {
    // The where clause added below limits each variant to the listed forms. Rows outside the list
    // keep their marks.
    case PrzelewMarks::All: q.add(QStringLiteral("update Przelew set WydrukPaska = 'T'")); break;
    case PrzelewMarks::Clear: q.add(QStringLiteral("update Przelew set WydrukPaska = 'F'")); break;
    case PrzelewMarks::Invert:
        // Any value other than 'T', a null one included, becomes 'T'.
        q.add(QStringLiteral("update Przelew set WydrukPaska = case when WydrukPaska = 'T' then 'F' else 'T' end"));
        break;
    }
    q.add(QStringLiteral("where PrzelewNo in ("));
    q.add(list.keysSql());
    q.add(QStringLiteral(")"));
    // The subquery's :parameters belong to the list, so the list's values are bound here.
    bindAll(q, list.params);
    q.exec();
}

QList<PrzelewMarked> MarkedPrzelewy(db::Database& database, const PrzelewListQuery& list)
{
    db::Query q(database);
    q.setSql(list.markedSql());
    bindAll(q, list.params);
    q.open();
    QList<PrzelewMarked> out;
    // Rows arrive in the list's order, by issue date then key.
    for (; !q.eof(); q.next())
        out.push_back({q.asInt(QStringLiteral("PrzelewNo")), q.asDouble(QStringLiteral("Kwota"))});
    return out;
}

bool LoadPrzelewState(db::Database& database, int przelewNo, PrzelewState& state)
{
    db::Query q(database);
    q.add(QStringLiteral("select Podpisany, Puszczony, DataPodpisania, DataPuszczenia, Tytulem"));
    q.add(QStringLiteral("from Przelew where PrzelewNo = :PrzelewNo"));
    q.setParam(QStringLiteral("PrzelewNo"), przelewNo);
    q.open();
    if (q.isEmpty())
        return false;
    // Only "T" counts as set; any other stored value reads as false.
    state.podpisany = q.asString(QStringLiteral("Podpisany")) == QLatin1String("T");
    state.puszczony = q.asString(QStringLiteral("Puszczony")) == QLatin1String("T");
    state.dataPodpisania = q.asDate(QStringLiteral("DataPodpisania"));
    state.dataPuszczenia = q.asDate(QStringLiteral("DataPuszczenia"));
    state.tytulem = PrzelewTitleLines(q.asString(QStringLiteral("Tytulem")));
    return true;
}

void SavePrzelewState(db::Database& database, int przelewNo, const PrzelewState& state)
{
    db::Query q(database);
    q.add(QStringLiteral("update Przelew set Podpisany = :Podpisany, DataPodpisania = :DataPodpisania,"));
    q.add(QStringLiteral("  Puszczony = :Puszczony, DataPuszczenia = :DataPuszczenia"));
    q.add(QStringLiteral("where PrzelewNo = :PrzelewNo"));
    q.setParam(QStringLiteral("Podpisany"), flag(state.podpisany));
    q.setParam(QStringLiteral("DataPodpisania"), dateParam(state.dataPodpisania));
    q.setParam(QStringLiteral("Puszczony"), flag(state.puszczony));
    q.setParam(QStringLiteral("DataPuszczenia"), dateParam(state.dataPuszczenia));
    q.setParam(QStringLiteral("PrzelewNo"), przelewNo);
    // Zero changed rows means the form is gone. The key selects at most that one row.
    if (q.exec() != 1)
        throw db::DbError(QStringLiteral("Nie ma przelewu o kluczu %1.").arg(przelewNo));
}

PrzelewDeletion DeletePrzelew(db::Database& database, int przelewNo)
{
    // The state is read and the row deleted in one transaction. The early returns leave without a
    // commit and change nothing.
    db::Transaction transaction(database);
    PrzelewState state;
    if (!LoadPrzelewState(database, przelewNo, state))
        return PrzelewDeletion::Missing;
    // A signed or sent form is reported as Locked and stays in place.
    if (state.locked())
        return PrzelewDeletion::Locked;
    db::Query q(database);
    q.add(QStringLiteral("delete from Przelew where PrzelewNo = :PrzelewNo"));
    q.setParam(QStringLiteral("PrzelewNo"), przelewNo);
    q.exec();
    transaction.commit();
    return PrzelewDeletion::Deleted;
}

namespace {

struct Party
{
    QString name, address, bank, account;
};

bool readCustomer(db::Database& database, int kodFi, Party& out)
{
    db::Query q(database);
    q.add(QStringLiteral("select Adr_nazwa, Adr_Prefix, Adr_Ulica, Adr_kod, Adr_poczta, Bank_konto"));
    q.add(QStringLiteral("from Firmy where Kod_fi = :KodFi"));
    q.setParam(QStringLiteral("KodFi"), kodFi);
    q.open();
    if (q.isEmpty())
        return false;
    out.name = q.asString(QStringLiteral("Adr_nazwa"));
    // The four address parts are joined with single spaces, empty parts included.
    out.address = QStringList{q.asString(QStringLiteral("Adr_Prefix")), q.asString(QStringLiteral("Adr_Ulica")),
                              q.asString(QStringLiteral("Adr_kod")), q.asString(QStringLiteral("Adr_poczta"))}
                      .join(QLatin1Char(' '));
    out.account = q.asString(QStringLiteral("Bank_konto"));
    return true;
}

} // namespace

bool FillPrzelewPrint(db::Database& database, int przelewNo, const PrzelewPrintChoice& choice, TPrzelew& p)
{
    PrzelewDoc doc;
    if (!LoadPrzelew(database, przelewNo, doc))
        return false;
    p.TypPrzelewu = choice.typPrzelewu;
    p.Zageszczanie = choice.zageszczanie;
    p.Pojedyncze = choice.pojedyncze;

    Party creditor;
    // The result is not checked. A creditor missing from Firmy leaves the name, address and
    // account empty on the form.
    readCustomer(database, doc.WierzycielNo, creditor);
    p.ClientName = creditor.name;
    p.ClientName_2 = creditor.address;
    TMainForm::SplitAccountNumber(creditor.account, p.Lk, p.ClientBankNumber, p.ClientAccountNumber);

    p.Przelew = doc.Przelew;
    p.Currency = QStringLiteral("PLN");
    p.Value = doc.Kwota;

    Party debtor;
    // DluznikNo 0 is the own firm, taken from Setup with the form's own DluzRachunek. A customer
    // debtor uses its Firmy Bank_konto instead.
    if (doc.DluznikNo != 0) {
        readCustomer(database, doc.DluznikNo, debtor);
    } else if (const TSetup* s = Setup) {
        debtor.name = s->Company;
        debtor.address = s->Street + QLatin1Char(' ') + s->Zip + QLatin1Char(' ') + s->PostOffice;
        debtor.account = doc.DluzRachunek;
    } else {
        debtor.account = doc.DluzRachunek;
    }
    p.SenderName = debtor.name;
    p.SenderName_2 = debtor.address;
    // Reduced to 26 plain digits when it splits into that many; otherwise it is kept as stored.
    p.SenderAccountNumber = PrzelewAccountForBoxes(debtor.account);

    p.Info = doc.Tytulem;
    // An invalid date prints no date on the form.
    p.Date = choice.drukujDate ? doc.DataWystawienia : QDate();
    p.Przelew_dX = Setup ? Setup->Przelew_dX : 0;
    p.Przelew_dY = Setup ? Setup->Przelew_dY : 0;
    return true;
}
