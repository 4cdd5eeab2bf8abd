/*
 * Builds the VAT sales register of one month from three queries run under one read snapshot: the
 * documents with their payer and the stored totals of the document each corrects, the lines of the
 * month's documents, and the lines of the documents those corrections correct. addSummaries feeds
 * each document's lines through a TDocument to get net and VAT per rate text. Read merges the
 * rates of both line sets into the sorted Rates list, which fixes the column layout that
 * NetColumn, VatColumn, GrossColumn and TotalVatColumn compute. Each row then holds a document's
 * amounts less those of its corrected document. Rates must be filled before the column methods
 * give the final layout.
 */
#include "printing/reports/SalesVatRegister.h"

#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "printing/reports/ReportRead.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

struct RateAmounts
{
    // Taken from the last bucket seen for this rate text; Read sorts the rate columns by it.
    double Rate = 0;   // the number the summary reads
    double Net = 0;
    double Vat = 0;
};
// Rate text -> amounts of one document.
using Summary = std::map<QString, RateAmounts>;

// Case-insensitive, so "ZW" and "Zw" both match.
bool isZw(const QString& rate)
{
    return rate.compare(QLatin1String("zw"), Qt::CaseInsensitive) == 0;
}

// The month's documents: issue dates and series keys bound, one placeholder
// per key (the placeholder names are ours, never the user's text).
void applyFilter(db::Query& q, int year, int month, const QList<int>& seriesIds)
{
    // Placeholders :S0, :S1, … are made in step with the bound values; for ids {3,7} the macro
    // reads "and F.NumerStylNo in (:S0,:S1)" with S0=3 and S1=7. An empty list leaves the macro
    // empty, so every series is read.
    QStringList names;
    for (int i = 0; i < seriesIds.size(); ++i)
        names << QStringLiteral(":S%1").arg(i);
    q.setMacro(QStringLiteral("CiagiNumeracji"),
               names.isEmpty() ? QString()
                               : QStringLiteral("and F.NumerStylNo in (%1)").arg(names.join(QLatin1Char(','))));
    q.setParam(QStringLiteral("DataOd"), FirstDayOfMonth(year, month));
    q.setParam(QStringLiteral("DataDo"), LastDayOfMonth(year, month));
    for (int i = 0; i < seriesIds.size(); ++i)
        q.setParam(QStringLiteral("S%1").arg(i), seriesIds[i]);
}

// Shared by all the queries, so the documents and both line sets select the same month and series.
const char* const kMonthFilter = "F.DataWyst between :DataOd and :DataDo and F.ProForma = 0";

// The VAT summaries of the documents whose lines the query read (ordered by
// document), built by the document model itself from the stored lines.
void addSummaries(db::Query& q, bool vatFromNet, QHash<int, Summary>& out)
{
    // One document model is reused; Items is cleared for each document.
    TDocument doc;
    q.first();
    // Each pass takes one run of rows with the same DocumentNo, so the rows must be ordered by
    // document. A document split over two runs would have its amounts added into the same entry.
    while (!q.eof()) {
        const int documentNo = q.asInt("DocumentNo");
        const bool cenyNetto = q.asBool("DocCenyNetto");
        const bool rabatOdCeny = q.asBool("DocRabatOdCeny");
        doc.Loading = true;
        doc.Items.clear();
        doc.CenyNetto = cenyNetto;
        doc.VATFromNet = vatFromNet;
        for (; !q.eof() && q.asInt("DocumentNo") == documentNo; q.next())
            doc.AddItem(TDocument::LineFromRow(q, cenyNetto, rabatOdCeny, vatFromNet));
        doc.Loading = false;
        doc.RebuildVATSummary();
        Summary& s = out[documentNo];
        for (const TDocument::VATBucket& b : doc.VATSummary) {
            if (b.Key == QLatin1String("----"))
                continue;   // not subject to VAT: no rate column
            // Trimmed so "23" and "23 " share one entry; the amounts are summed with +=.
            RateAmounts& a = s[b.Key.trimmed()];
            a.Rate = b.Item.Rate;
            a.Net += b.Item.Net;
            a.Vat += b.Item.VAT;
        }
    }
}

} // namespace

// Keeps the first occurrence of each id in input order and skips anything that is not a whole
// number: " 3, 7,x,3,,12" gives [3,7,12].
QList<int> SalesVatRegister::ParseSeriesIds(const QString& text)
{
    QList<int> ids;
    QSet<int> seen;
    for (const QStringView part : QStringView(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

// The reverse of ParseSeriesIds, without spaces: [3,7,12] gives "3,7,12".
QString SalesVatRegister::JoinSeriesIds(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

bool SalesVatRegister::HasDocuments(db::Database& db, int year, int month, const QList<int>& seriesIds)
{
    db::Query q(db);
    q.add(QStringLiteral("select 1 from FAKTURA F where %1").arg(QLatin1String(kMonthFilter)));
    q.add(QStringLiteral("%CiagiNumeracji"));
    q.add(QStringLiteral("limit 1"));
    applyFilter(q, year, month, seriesIds);
    q.open();
    return !q.isEmpty();
}

bool SalesVatRegister::IsSingleColumnRate(const QString& rate)
{
    // An exact match only: "0" is one column, while text such as "0%" takes two.
    return rate == QLatin1String("0") || isZw(rate);
}

// For Rates 23, 8, 0, zw: 2+2+1+1 = 6 rate columns.
int SalesVatRegister::RateColumnCount() const
{
    int c = 0;
    for (const QString& r : Rates)
        c += IsSingleColumnRate(r) ? 1 : 2;
    return c;
}

// For Rates 23, 8, 0, zw: NetColumn(0)=1, (1)=3, (2)=5, (3)=6. A k past the end gives the column
// after the last rate column.
int SalesVatRegister::NetColumn(int k) const
{
    int column = 1;
    for (int i = 0; i < k && i < Rates.size(); ++i)
        column += IsSingleColumnRate(Rates[i]) ? 1 : 2;
    return column;
}

int SalesVatRegister::VatColumn(int k) const
{
    // With the same rates, VatColumn(0)=2 and VatColumn(1)=4, while "0", "zw" and an out-of-range
    // k give 0.
    if (k < 0 || k >= Rates.size() || IsSingleColumnRate(Rates[k]))
        return 0;
    return NetColumn(k) + 1;
}

void SalesVatRegister::Read(db::Database& db, int year, int month, const QList<int>& seriesIds)
{
    // Cleared first, so reading again replaces the previous month rather than appending to it.
    Rates.clear();
    Rows.clear();
    Currencies.clear();
    const bool vatFromNet = DocumentSettings().ZaokraglajNettoJednZBrutto;

    // Held to the end of Read, so the three queries below see the same data.
    ReadSnapshot snapshot(db);

    db::Query docs(db);
    docs.add("select F.DocumentNo, F.KorektaNo, F.NumerStr, F.DataWyst, F.DataSprz, F.PlatnoscData, F.Waluta,");
    docs.add("F.TotalBrutto, F.TotalVAT,");
    docs.add("K.Kod_fi as KodFi, K.Adr_Nazwa, K.Adr_Prefix, K.Adr_Ulica, K.Adr_Kod, K.Adr_Poczta, K.VAT_NIP,");
    docs.add("C.DocumentNo as KorFound, C.TotalBrutto as KorTotalBrutto, C.TotalVAT as KorTotalVAT");
    docs.add("from FAKTURA F");
    docs.add("left join FIRMY K on K.Kod_fi = F.PlatnikNo");
    // KorFound is null when the correction points to no existing document; only then are the
    // stored totals left unreduced.
    docs.add("left join FAKTURA C on F.KorektaNo <> 0 and C.DocumentNo = F.KorektaNo");
    docs.add(QStringLiteral("where %1").arg(QLatin1String(kMonthFilter)));
    docs.add("%CiagiNumeracji");
    docs.add("order by F.NumerStylNo, F.DataWyst, F.NumerStr, F.DocumentNo");
    applyFilter(docs, year, month, seriesIds);
    docs.open();

    QHash<int, Summary> summaries;
    {
        db::Query lines(db);
        lines.add("select S.*, F.CenyNetto as DocCenyNetto, F.RabatOdCeny as DocRabatOdCeny");
        lines.add("from FAKTURA F join FAKSPEC S on S.DocumentNo = F.DocumentNo");
        lines.add(QStringLiteral("where %1").arg(QLatin1String(kMonthFilter)));
        lines.add("%CiagiNumeracji");
        lines.add("order by S.DocumentNo, S.PozycjaNo");
        applyFilter(lines, year, month, seriesIds);
        lines.open();
        addSummaries(lines, vatFromNet, summaries);
    }
    // The corrected documents can come from any month; only their corrections must fall in this
    // one.
    QHash<int, Summary> corrected;
    {
        db::Query lines(db);
        lines.add("select S.*, B.CenyNetto as DocCenyNetto, B.RabatOdCeny as DocRabatOdCeny");
        lines.add("from FAKTURA B join FAKSPEC S on S.DocumentNo = B.DocumentNo");
        lines.add("where B.DocumentNo in (select F.KorektaNo from FAKTURA F");
        lines.add(QStringLiteral("  where %1").arg(QLatin1String(kMonthFilter)));
        lines.add("%CiagiNumeracji");
        lines.add("  and F.KorektaNo <> 0)");
        lines.add("order by S.DocumentNo, S.PozycjaNo");
        applyFilter(lines, year, month, seriesIds);
        lines.open();
        addSummaries(lines, vatFromNet, corrected);
    }

    // The rate list: every rate of the month's documents and of the
    // documents their corrections correct.
    std::map<QString, double> rateValues;
    // A rate found only in a corrected document still gets a column, where the correction shows
    // its negative difference.
    for (const auto* set : {&summaries, &corrected})
        for (const Summary& s : *set)
            for (const auto& [rate, a] : s)
                rateValues[rate] = a.Rate;
    for (const auto& [rate, value] : rateValues)
        Rates << rate;
    // "zw" goes last, higher values first, and equal values by text; for example 23, 8, 5, 0, zw.
    std::sort(Rates.begin(), Rates.end(), [&](const QString& a, const QString& b) {
        if (isZw(a) != isZw(b))
            return isZw(b);
        const double va = rateValues[a], vb = rateValues[b];
        if (va != vb)
            return va > vb;
        return a < b;
    });

    // Taken after the sort; every row's Amounts has this length.
    const int columns = ColumnCount();
    bool haveLocal = false;
    QStringList foreign;
    Rows.reserve(static_cast<size_t>(docs.recordCount()));
    for (docs.first(); !docs.eof(); docs.next()) {
        SalesVatRow row;
        row.DocumentNo = docs.asInt("DocumentNo");
        row.KorektaNo = docs.asInt("KorektaNo");
        row.NumerStr = docs.asString("NumerStr");
        row.DataWyst = docs.asDate("DataWyst");
        row.DataSprz = docs.asDate("DataSprz");
        row.PlatnoscData = docs.asDate("PlatnoscData");
        row.HasCustomer = !docs.isNull("KodFi");
        row.Name = OneLine(docs.asString("Adr_Nazwa"));
        row.Prefix = docs.asString("Adr_Prefix");
        row.Street = docs.asString("Adr_Ulica");
        row.Zip = docs.asString("Adr_Kod");
        row.PostOffice = docs.asString("Adr_Poczta");
        row.Nip = docs.asString("VAT_NIP");
        const QString waluta = docs.asString("Waluta").trimmed();
        if (IsLocalCurrency(waluta)) {
            haveLocal = true;
        } else {
            row.Currency = waluta;
            if (!foreign.contains(waluta))
                foreign << waluta;
        }

        // Per rate: the document's summary, less the corrected document's.
        std::map<QString, RateAmounts> amounts;
        // A document without lines has no summary, so its rate columns stay zero.
        if (const auto it = summaries.constFind(row.DocumentNo); it != summaries.constEnd())
            amounts = *it;
        const bool foundBase = row.KorektaNo != 0 && !docs.isNull("KorFound");
        // The subtraction uses the corrected document's line summaries, rate by rate; a rate only
        // in the corrected document gives negative amounts.
        if (row.KorektaNo != 0) {
            if (const auto it = corrected.constFind(row.KorektaNo); it != corrected.constEnd()) {
                for (const auto& [rate, a] : *it) {
                    RateAmounts& d = amounts[rate];
                    d.Net -= a.Net;
                    d.Vat -= a.Vat;
                }
            }
        }
        // Index column-1, zero-filled, so a rate the document lacks prints as 0.
        row.Amounts.assign(static_cast<size_t>(columns), 0.0);
        for (int k = 0; k < Rates.size(); ++k) {
            const auto it = amounts.find(Rates[k]);
            if (it == amounts.end())
                continue;
            // Each cell is rounded on its own, so a net of 100.005 is stored already rounded.
            row.Amounts[static_cast<size_t>(NetColumn(k) - 1)] = RoundMoney(it->second.Net);
            if (const int vc = VatColumn(k))
                row.Amounts[static_cast<size_t>(vc - 1)] = RoundMoney(it->second.Vat);
        }
        // Gross and total VAT come from the stored document totals, not from the sum of the rate
        // columns.
        double gross = docs.asDouble("TotalBrutto");
        double vat = docs.asDouble("TotalVAT");
        if (foundBase) {
            gross -= docs.asDouble("KorTotalBrutto");
            vat -= docs.asDouble("KorTotalVAT");
        }
        row.Amounts[static_cast<size_t>(GrossColumn() - 1)] = RoundMoney(gross);
        row.Amounts[static_cast<size_t>(TotalVatColumn() - 1)] = RoundMoney(vat);
        Rows.push_back(std::move(row));
    }
    // Foreign currencies sorted by code, with "" for the local currency in front when any row uses
    // it.
    std::sort(foreign.begin(), foreign.end());
    if (haveLocal)
        Currencies << QString();
    Currencies << foreign;
}
