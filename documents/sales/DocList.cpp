/*
 * Turns a DocListRequest into one parameterised SELECT over Faktura left-joined to Firmy.
 * BuildDocListSql writes the field list and a bare "where". AddPeriodConditions, DocKindCondition
 * and the series test then append lines that each end in "and", and RemoveTrailingAnd cuts the
 * final "and" or drops a lone "where". Every value goes into Params under the name used in the
 * text. DocListPeriodBounds turns the relative periods into dates from Today, and DocListFewPayers
 * measures a symbol pattern against the customer table so the caller can set FewPayers.
 */
#include "documents/sales/DocList.h"

#include "platform/db/Query.h"

// The order matches DocListTab, and the last caption is supplied by the caller.
QStringList DocListTabNames(const QString& userDocName)
{
    return {QStringLiteral("ProForma"), QStringLiteral("Faktury VAT"), QStringLiteral("Rachunki"),
            QStringLiteral("Korekty"), userDocName};
}

// The order matches DocListPeriod; for example, index 4 is dpCurrentMonth.
QStringList DocListPeriodNames()
{
    return {QStringLiteral("Według filtru"),    QStringLiteral("Zadany okres"),      QStringLiteral("Zadany miesiąc"),
            QStringLiteral("Poprzedni miesiąc"), QStringLiteral("Bieżący miesiąc"),   QStringLiteral("Poprzedni kwartał"),
            QStringLiteral("Bieżący kwartał"),   QStringLiteral("Bieżący rok"),       QStringLiteral("Wszystkie")};
}

// January comes first, so the index is the month number minus one.
QStringList DocListMonthNames()
{
    return {QStringLiteral("Styczeń"),  QStringLiteral("Luty"),     QStringLiteral("Marzec"),
            QStringLiteral("Kwiecień"), QStringLiteral("Maj"),      QStringLiteral("Czerwiec"),
            QStringLiteral("Lipiec"),   QStringLiteral("Sierpień"), QStringLiteral("Wrzesień"),
            QStringLiteral("Październik"), QStringLiteral("Listopad"), QStringLiteral("Grudzień")};
}

namespace {

QDate monthStart(int year, int month) { return QDate(year, month, 1); }
// Example: February 2024 has 29 days, so February 1 plus 28 days gives February 29.
QDate monthEnd(int year, int month)
{
    const QDate first(year, month, 1);
    return first.addDays(first.daysInMonth() - 1);
}

// Both bounds are inclusive and are bound as dates, never written into the text.
void addRange(DocListSql& sql, const QDate& from, const QDate& to)
{
    sql.Lines << QStringLiteral("FAKTURA.DataWyst >= :WystData_od and")
              << QStringLiteral("FAKTURA.DataWyst <= :WystData_do and");
    sql.Params.insert(QStringLiteral("WystData_od"), from);
    sql.Params.insert(QStringLiteral("WystData_do"), to);
}

// An invalid date means the bound is not set, so neither the line nor the parameter is added.
void addBound(DocListSql& sql, const QDate& date, const QString& line, const QString& param)
{
    if (!date.isValid())
        return;
    sql.Lines << line;
    sql.Params.insert(param, date);
}

} // namespace

// Every range is taken from today's year; the month argument is read only for dpMonth.
bool DocListPeriodBounds(int period, const QDate& today, int month, QDate& from, QDate& to)
{
    const int y = today.year();
    const int m = today.month();
    switch (period) {
    case dpMonth: {
        // The month is clamped, so 0 gives January and 13 gives December, both in today's year.
        const int mm = qBound(1, month, 12);
        from = monthStart(y, mm);
        to = monthEnd(y, mm);
        return true;
    }
    case dpPreviousMonth: {
        // Stepping back from the first of the month handles the change of year: January 2025 gives
        // December 2024.
        const QDate prev = monthStart(y, m).addMonths(-1);
        from = prev;
        to = monthEnd(prev.year(), prev.month());
        return true;
    }
    case dpCurrentMonth:
        from = monthStart(y, m);
        to = monthEnd(y, m);
        return true;
    case dpPreviousQuarter: {
        // Example: in May, (5-1)/3*3+1 is 4, and April 1 minus three months is January 1, so the
        // range ends March 31. In February the range runs from October 1 to December 31 of the
        // previous year.
        const QDate start = monthStart(y, (m - 1) / 3 * 3 + 1).addMonths(-3);
        from = start;
        to = monthEnd(start.year(), start.month() + 2);
        return true;
    }
    case dpCurrentQuarter: {
        // This is the first month of the quarter: 1, 4, 7 or 10.
        const int first = (m - 1) / 3 * 3 + 1;
        from = monthStart(y, first);
        to = monthEnd(y, first + 2);
        return true;
    }
    case dpCurrentYear:
        from = QDate(y, 1, 1);
        to = QDate(y, 12, 31);
        return true;
    // dpFilter, dpRange, dpAll and unknown values have no computed range.
    default:
        return false;
    }
}

QString DocListSymbolPattern(const QString& symbol, bool* wildcard)
{
    // The check runs before the replacements, because afterwards the text holds % and _ instead of
    // * and ?.
    if (wildcard)
        *wildcard = symbol.contains(QLatin1Char('*')) || symbol.contains(QLatin1Char('?'));
    // Example: "AB*" gives "AB%" with wildcard true, and "A?C" gives "A_C". A symbol without * or
    // ? is returned unchanged.
    QString p = symbol;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    p.replace(QLatin1Char('?'), QLatin1Char('_'));
    return p;
}

void AddPeriodConditions(const DocListRequest& r, DocListSql& sql)
{
    switch (r.Period) {
    // Either end may be left open.
    case dpRange:
        addBound(sql, r.DateOd, QStringLiteral("FAKTURA.DataWyst >= :WystData_od and"), QStringLiteral("WystData_od"));
        addBound(sql, r.DateDo, QStringLiteral("FAKTURA.DataWyst <= :WystData_do and"), QStringLiteral("WystData_do"));
        return;
    // Adds no date condition at all.
    case dpAll:
        return;
    case dpFilter: {
        const DocListFilter& f = r.Filter;
        // Payer-code bounds are written only when they differ from the filter's defaults, so the
        // default range adds no condition.
        if (f.KodOd != DocListFilter::kKodMin) {
            sql.Lines << QStringLiteral("Faktura.PlatnikNo >= :Platnik_od and");
            sql.Params.insert(QStringLiteral("Platnik_od"), f.KodOd);
        }
        if (f.KodDo != DocListFilter::kKodMax) {
            sql.Lines << QStringLiteral("Faktura.PlatnikNo <= :Platnik_do and");
            sql.Params.insert(QStringLiteral("Platnik_do"), f.KodDo);
        }
        // A lone "*" is the filter's default, and no symbol condition is written for it.
        if (f.Symbol != QLatin1String("*")) {
            bool wildcard = false;
            const QString pattern = DocListSymbolPattern(f.Symbol, &wildcard);
            // An exact symbol is compared with "=". A wildcard symbol uses LIKE: through a
            // subquery on payer codes when FewPayers is set, otherwise directly on the left-joined
            // Firmy row.
            if (!wildcard)
                sql.Lines << QStringLiteral("Faktura.PlatnikNo in (select Kod_fi from Firmy where Symbol = :Symbol) and");
            else if (r.FewPayers)
                sql.Lines << QStringLiteral("Faktura.PlatnikNo in (select Kod_fi from Firmy where Symbol like :Symbol) and");
            else
                sql.Lines << QStringLiteral("Firmy.Symbol like :Symbol and");
            // All three forms use the same :Symbol parameter.
            sql.Params.insert(QStringLiteral("Symbol"), pattern);
        }
        addBound(sql, f.WystOd, QStringLiteral("FAKTURA.DataWyst >= :WystData_od and"), QStringLiteral("WystData_od"));
        addBound(sql, f.WystDo, QStringLiteral("FAKTURA.DataWyst <= :WystData_do and"), QStringLiteral("WystData_do"));
        addBound(sql, f.SprzOd, QStringLiteral("FAKTURA.DataSprz >= :SprzData_od and"), QStringLiteral("SprzData_od"));
        addBound(sql, f.SprzDo, QStringLiteral("FAKTURA.DataSprz <= :SprzData_do and"), QStringLiteral("SprzData_do"));
        addBound(sql, f.PlatOd, QStringLiteral("FAKTURA.PlatnoscData >= :PlatData_od and"),
                 QStringLiteral("PlatData_od"));
        addBound(sql, f.PlatDo, QStringLiteral("FAKTURA.PlatnoscData <= :PlatData_do and"),
                 QStringLiteral("PlatData_do"));
        // psAny writes nothing; otherwise the parameter is true for psPaid and false for psUnpaid.
        if (f.Paid == psPaid || f.Paid == psUnpaid) {
            sql.Lines << QStringLiteral("FAKTURA.ZaplataCalosc = :Zaplacona and");
            sql.Params.insert(QStringLiteral("Zaplacona"), f.Paid == psPaid);
        }
        return;
    }
    default: {
        QDate from, to;
        // Unknown period values get no bounds and add no condition.
        if (DocListPeriodBounds(r.Period, r.Today, r.Month, from, to))
            addRange(sql, from, to);
        return;
    }
    }
}

bool DocListFewPayers(db::Database& database, const QString& symbol)
{
    bool wildcard = false;
    const QString pattern = DocListSymbolPattern(symbol, &wildcard);
    // An exact symbol counts as few without a database round trip.
    if (!wildcard)
        return true;
    db::Query total(database);
    total.add(QStringLiteral("select count(*) as Total from Firmy"));
    total.open();
    // The limit is one customer in twenty: 1000 customers give a limit of 50 and a cap of 51. With
    // fewer than 20 customers the limit is 0, so only a pattern that matches no one counts as few.
    const int limit = total.asInt(QStringLiteral("Total")) / 20;
    // Counting stops one past the limit: a broad pattern does not read the
    // whole customer file to learn that it matches many.
    db::Query q(database);
    q.add(QStringLiteral("select count(*) as Matching from (select 1 from Firmy where Symbol like :Symbol limit :Cap)"));
    q.setParam(QStringLiteral("Symbol"), pattern);
    q.setParam(QStringLiteral("Cap"), limit + 1);
    q.open();
    return q.asInt(QStringLiteral("Matching")) <= limit;
}

void RemoveTrailingAnd(QStringList& lines)
{
    // An empty list has nothing to trim.
    if (lines.isEmpty())
        return;
    QString last = lines.last();
    // Trailing blanks are dropped first, so "x and " still ends in "and".
    while (!last.isEmpty() && last.back().isSpace())
        last.chop(1);
    if (last.right(3).toLower() == QLatin1String("and"))
        last.chop(3);
    // When no condition followed "where" (for example dpAll, a tab with no kind and all series),
    // the bare "where" line is removed.
    if (last.trimmed().compare(QLatin1String("where"), Qt::CaseInsensitive) == 0) {
        lines.removeLast();
        return;
    }
    // The line is written back without its trailing blanks and its final "and".
    lines.last() = last;
}

QString DocKindCondition(int tab)
{
    switch (tab) {
    case dtProForma:
        return QStringLiteral(" Faktura.ProForma = 1 and Faktura.UserType = 0 and");
    case dtFakturyVAT:
        return QStringLiteral(" Faktura.ProForma = 0 and Faktura.VAT = 1 and Faktura.Korekta = 0 and"
                              " Faktura.UserType = 0 and");
    case dtRachunki:
        return QStringLiteral(" Faktura.ProForma = 0 and Faktura.VAT = 0 and Faktura.Korekta = 0 and"
                              " Faktura.UserType = 0 and");
    case dtKorekty:
        return QStringLiteral(" Faktura.Korekta = 1 and Faktura.UserType = 0 and");
    case dtUser:
        return QStringLiteral(" Faktura.ProForma = 0 and Faktura.UserType = 1 and");
    // An unknown tab gives an empty string, and BuildDocListSql then adds no kind line.
    default:
        return QString();
    }
}

DocListSql BuildDocListSql(const DocListRequest& request)
{
    DocListSql sql;
    // Stan is computed in SQL: 'tak' for a fully paid document and '-' otherwise.
    sql.Lines << QStringLiteral("select Faktura.DocumentNo, Faktura.NumerStr, Firmy.Symbol as Kontrah, Faktura.DataWyst,")
              << QStringLiteral("  Faktura.PlatnoscData, Faktura.TotalBrutto, Faktura.Waluta,")
              << QStringLiteral("  case when Faktura.ZaplataCalosc = 1 then 'tak' else '-' end as Stan,")
              << QStringLiteral("  Faktura.PlatnikNo, Faktura.OdbiorcaNo, Faktura.KorektaNo, Faktura.NumerStylNo,")
              << QStringLiteral("  Faktura.ZaplataCalosc, Faktura.TotalNetto, Faktura.TotalVAT, Faktura.Numer")
              << QStringLiteral("from Faktura left join Firmy on Firmy.Kod_fi = Faktura.PlatnikNo")
              << QStringLiteral("where");
    // Conditions come right after "where". Each one ends in "and", so they can be appended without
    // knowing what came before.
    AddPeriodConditions(request, sql);
    const QString kind = DocKindCondition(request.Tab);
    if (!kind.isEmpty())
        sql.Lines << kind;
    if (!request.AllSeries) {
        sql.Lines << QStringLiteral("Faktura.NumerStylNo = :NumerStylNo and");
        // The series key is bound only when a single series is chosen.
        sql.Params.insert(QStringLiteral("NumerStylNo"), request.SeriesKey);
    }
    // Must run after the last condition and before "order by"; otherwise the ORDER BY line would
    // be the one trimmed.
    RemoveTrailingAnd(sql.Lines);
    // The key last: pages read by position need an order without ties.
    sql.Lines << QStringLiteral(" order by Faktura.DataWyst, Faktura.Numer, Faktura.DocumentNo");
    return sql;
}

// ---------------------------------------------------------------------------

QVariant DocListModel::data(const QModelIndex& index, int role) const
{
    // Alignment is chosen by the column's field name, compared without regard to case; other roles
    // and fields go to the base model.
    if (role == Qt::TextAlignmentRole && index.isValid()) {
        const QString f = fieldOf(index.column());
        if (f.compare(QLatin1String("NumerStr"), Qt::CaseInsensitive) == 0)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (f.compare(QLatin1String("DataWyst"), Qt::CaseInsensitive) == 0
            || f.compare(QLatin1String("PlatnoscData"), Qt::CaseInsensitive) == 0
            || f.compare(QLatin1String("Stan"), Qt::CaseInsensitive) == 0)
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    return db::GridModel::data(index, role);
}

QVariant DocListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Every horizontal header is centred, whatever the alignment of its column.
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return db::GridModel::headerData(section, orientation, role);
}
