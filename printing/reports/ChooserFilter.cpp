/*
 * Copies the chooser dialog's current state into a DocumentFilter, and finds the chooser that owns
 * a report run. The filter is a plain value filled at call time, so a run keeps the choices as
 * they were when it read them, whatever the dialog does later.
 */
#include "printing/reports/ChooserFilter.h"

#include "core/controls/TDateEdit.h"
#include "platform/ui/PolishFormat.h"
#include "printing/reports/TfrmZestawienia.h"

#include <QComboBox>
#include <QRadioButton>

DocumentFilter ChooserDocumentFilter(const TfrmZestawienia& z)
{
    DocumentFilter f;
    // The dates the fields took, in the one form every report prints.
    f.dataOd = z.DataOd->date();
    f.dataDo = z.DataDo->date();
    f.dataOdText = ui::formatDate(f.dataOd);
    f.dataDoText = ui::formatDate(f.dataDo);
    f.typeChosen = z.rbnWybranDok->isChecked();
    f.typeIndex = z.cboTypDok->currentIndex();
    f.typeText = z.cboTypDok->currentText();
    f.seriesChosen = z.rbnWybrCiag->isChecked();
    f.seriesKey = z.cboCiagNumeracji->currentData().toInt();
    f.seriesText = z.cboCiagNumeracji->currentText();
    // When neither paid radio button is checked, paid keeps the default that DocumentFilter gives
    // it.
    if (z.rbnZapl->isChecked())
        f.paid = DocumentFilter::Paid::Paid;
    else if (z.rbnNieZapl->isChecked())
        f.paid = DocumentFilter::Paid::Unpaid;
    return f;
}

const TfrmZestawienia* ChooserOfRun(const QObject* engine)
{
    // A null engine, or an engine whose parent is not a TfrmZestawienia, gives null.
    return engine ? qobject_cast<const TfrmZestawienia*>(engine->parent()) : nullptr;
}
