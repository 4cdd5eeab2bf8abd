#pragma once
// The document filter of the registers and summaries: the captions printed in
// their title blocks and the conditions put into their queries' macros.
#include <QDate>
#include <QString>

namespace db { class Query; }

// The chooser's filter values as the reports read them.
struct DocumentFilter
{
    QDate dataOd, dataDo;             // null when the edit is empty
    QString dataOdText, dataDoText;   // the dates as the edits display them
    bool typeChosen = false;          // "Wybrany :" rather than "Wszystkie"
    int typeIndex = -1;               // item of cboTypDok
    QString typeText;
    bool seriesChosen = false;        // rbnWybrCiag
    int seriesKey = 0;                // NumerStylNo of the chosen series
    QString seriesText;
    enum class Paid { Any, Paid, Unpaid } paid = Paid::Any;
};

struct FilterCaptions
{
    QString dateRange;
    QString type;
    QString series;
    QString state;
};

FilterCaptions FilterCaptionsOf(const DocumentFilter& f);

// The condition of a document type by the item of cboTypDok (without the
// closing "and"); empty for an unknown item.
QString DocumentTypeCondition(int typeIndex);

// Sets the macros DataWystOd, DataWystDo, TypDokumentu, CiagNumeracji and
// Stan of a document query and binds their parameters.
void ApplyDocumentFilter(db::Query& q, const DocumentFilter& f);
// Empties those macros again, so the next run starts from the bare text.
void ClearDocumentFilter(db::Query& q);
