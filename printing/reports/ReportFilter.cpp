/*
 * Turns the chooser's DocumentFilter into the captions of a report's title block and into the
 * macros and parameters of a document query. ApplyDocumentFilter first empties every macro through
 * ClearDocumentFilter, then fills only those whose part of the filter is set. A query reused
 * across runs therefore keeps no condition from an earlier one.
 */
#include "printing/reports/ReportFilter.h"

#include "platform/db/Query.h"

FilterCaptions FilterCaptionsOf(const DocumentFilter& f)
{
    FilterCaptions c;
    // Both dates give "od <from> do <to>"; the start alone leaves "od <from> " with a trailing
    // space; the end alone gives "do <to>"; neither gives "Bez znaczenia".
    if (f.dataOd.isValid())
        c.dateRange = QStringLiteral("od ") + f.dataOdText + QLatin1Char(' ');
    if (f.dataDo.isValid())
        c.dateRange += QStringLiteral("do ") + f.dataDoText;
    if (!f.dataOd.isValid() && !f.dataDo.isValid())
        c.dateRange = QStringLiteral("Bez znaczenia");
    c.type = f.typeChosen ? f.typeText : QStringLiteral("Wszystkie");
    c.series = f.seriesChosen ? f.seriesText : QStringLiteral("Wszystkie");
    switch (f.paid) {
    case DocumentFilter::Paid::Any: c.state = QStringLiteral("Bez znaczenia"); break;
    case DocumentFilter::Paid::Paid: c.state = QStringLiteral("Zapłacone"); break;
    case DocumentFilter::Paid::Unpaid: c.state = QStringLiteral("Nie zapłacone"); break;
    }
    return c;
}

// Logical columns hold 0 and 1.
QString DocumentTypeCondition(int typeIndex)
{
    // Each item picks one kind of document by its logical flags; only item 4 selects UserType=1.
    switch (typeIndex) {
    case 0: return QStringLiteral("ProForma=1 and UserType=0");
    case 1: return QStringLiteral("ProForma=0 and Vat=1 and Korekta=0 and UserType=0");
    case 2: return QStringLiteral("ProForma=0 and Vat=0 and Korekta=0 and UserType=0");
    case 3: return QStringLiteral("Korekta=1 and UserType=0");
    case 4: return QStringLiteral("ProForma=0 and UserType=1");
    default: return QString();
    }
}

void ApplyDocumentFilter(db::Query& q, const DocumentFilter& f)
{
    ClearDocumentFilter(q);
    if (f.dataOd.isValid())
        q.setMacro(QStringLiteral("DataWystOd"), QStringLiteral("DataWyst >= :DataWystOd and"));
    if (f.dataDo.isValid())
        q.setMacro(QStringLiteral("DataWystDo"), QStringLiteral("DataWyst <= :DataWystDo and"));
    // An unchosen type and an unknown item both fall back to excluding pro forma documents.
    const QString type = f.typeChosen ? DocumentTypeCondition(f.typeIndex) : QString();
    // A chosen type with no item selected filters like "Wszystkie".
    q.setMacro(QStringLiteral("TypDokumentu"),
               type.isEmpty() ? QStringLiteral("ProForma=0 and ") : type + QStringLiteral(" and "));
    if (f.seriesChosen)
        q.setMacro(QStringLiteral("CiagNumeracji"), QStringLiteral("NumerStylNo = :CiagNumeracji and"));
    if (f.paid != DocumentFilter::Paid::Any)
        q.setMacro(QStringLiteral("Stan"), QStringLiteral("ZaplataCalosc = :Zaplacono and"));
    // Parameters are bound only for the macros filled above, so each placeholder present in the
    // text gets its value.
    if (f.dataOd.isValid())
        q.setParam(QStringLiteral("DataWystOd"), f.dataOd);
    if (f.dataDo.isValid())
        q.setParam(QStringLiteral("DataWystDo"), f.dataDo);
    if (f.seriesChosen)
        q.setParam(QStringLiteral("CiagNumeracji"), f.seriesKey);
    if (f.paid != DocumentFilter::Paid::Any)
        q.setParam(QStringLiteral("Zaplacono"), f.paid == DocumentFilter::Paid::Paid);
}

void ClearDocumentFilter(db::Query& q)
{
    for (const char* m : {"DataWystOd", "DataWystDo", "TypDokumentu", "CiagNumeracji", "Stan"})
        q.setMacro(QString::fromLatin1(m), QString());
}
