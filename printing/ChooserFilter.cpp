/*
 * Reads the chooser form's date, document-type, numbering-series and payment settings into a
 * DocumentFilter. It also finds the chooser form that sits behind a report's engine, so the report
 * can use that filter.
 */
#include "printing/ChooserFilter.h"

#include "platform/ui/PolishFormat.h"
#include "printing/TfrmZestawienia.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

DocumentFilter ChooserDocumentFilter(const TfrmZestawienia& z)
{
    DocumentFilter f;
    f.dataOdText = z.DataOd->text().trimmed();
    f.dataDoText = z.DataDo->text().trimmed();
    f.dataOd = ui::parseDate(f.dataOdText);
    f.dataDo = ui::parseDate(f.dataDoText);
    f.typeChosen = z.rbnWybranDok->isChecked();
    f.typeIndex = z.cboTypDok->currentIndex();
    f.typeText = z.cboTypDok->currentText();
    f.seriesChosen = z.rbnWybrCiag->isChecked();
    f.seriesKey = z.cboCiagNumeracji->currentData().toInt();
    f.seriesText = z.cboCiagNumeracji->currentText();
    // When neither payment radio button is checked, paid keeps the DocumentFilter default.
    if (z.rbnZapl->isChecked())
        f.paid = DocumentFilter::Paid::Paid;
    else if (z.rbnNieZapl->isChecked())
        f.paid = DocumentFilter::Paid::Unpaid;
    return f;
}

const TfrmZestawienia* ChooserOfRun(const QObject* engine)
{
    // A null engine, or a parent that is not a TfrmZestawienia, gives nullptr. The caller then
    // falls back to a default DocumentFilter.
    return engine ? qobject_cast<const TfrmZestawienia*>(engine->parent()) : nullptr;
}
