/*
 * Prints a sales document through the report system's three events. Before-print prepares the
 * document's print objects and sets the orientation and margins. Print prints one copy per label,
 * and after-print frees the print objects. Bind creates the job and hooks it to the events. Run
 * also clears the events when execute returns or throws.
 */
#include "printing/TReport00.h"

#include "core/startup/TSetup.h"
#include "documents/sales/TDocument.h"
#include "platform/report/ReportSystem.h"

#include <memory>

QStringList TReport00::CopyLabels(int printDocAs, int extraCopies)
{
    const QString original = QString::fromUtf8("ORYGINAŁ");
    switch (printDocAs) {
    case 1: return {QStringLiteral("KOPIA")};
    case 2: return {QString::fromUtf8("ORYGINAŁ/KOPIA")};
    // For example, mode 3 with IleKopii 2 gives ORYGINAŁ, KOPIA, KOPIA; a count of 0 or less gives
    // only ORYGINAŁ.
    case 3: {
        QStringList labels{original};
        for (int i = 0; i < extraCopies; ++i)
            labels << QStringLiteral("KOPIA");
        return labels;
    }
    default: return {original};
    }
}

void TReport00::BeforePrint(report::Canvas& report)
{
    const TSetup& settings = DocumentSettings();
    report.setStatusFormat(QStringLiteral("Przygotowanie raportu %p\r%0\r%1"));
    report.setStatusArgs(QString(), QStringLiteral("Selekcja danych do raportu"));
    m_document.PreparePrint();
    report.setOrientation(m_document.PaperWidth > 210 ? report::Orientation::Landscape
                                                      : report::Orientation::Portrait);
    // The left margin is the general one plus PrintSpecMarginLeft, so 10 and 5 give 15 mm.
    report.setMargins(settings.PrintMarginLeft + settings.PrintSpecMarginLeft, settings.PrintMarginTop,
                      settings.PrintMarginRight, settings.PrintMarginBottom);
}

void TReport00::Print(report::Canvas& report)
{
    const TSetup& settings = DocumentSettings();
    const QStringList labels = CopyLabels(settings.PrintDocAs, settings.IleKopii);
    try {
        for (int i = 0; i < labels.size(); ++i) {
            if (i > 0)
                report.newPage();
            m_document.PrintCopy(report, labels[i], settings.Duplikat);
        }
    } catch (...) {
        // A failing copy still frees the print objects before the exception goes on. Because
        // AfterPrint frees them again, FreePrintObjects must tolerate being called twice.
        m_document.FreePrintObjects();
        throw;
    }
    m_document.FreePrintObjects();
}

void TReport00::AfterPrint(report::Canvas&)
{
    m_document.FreePrintObjects();
}

std::shared_ptr<TReport00> TReport00::Bind(report::ReportSystem& system, TDocument& document)
{
    auto job = std::make_shared<TReport00>(document);
    // Clearing first drops handlers from an earlier binding, so they cannot fire in this run.
    system.clearEvents();
    system.onBeforePrint = [job](report::Canvas& c) { job->BeforePrint(c); };
    system.onPrint = [job](report::Canvas& c) { job->Print(c); };
    system.onAfterPrint = [job](report::Canvas& c) { job->AfterPrint(c); };
    return job;
}

bool TReport00::Run(report::ReportSystem& system, TDocument& document, QWidget* parent)
{
    Bind(system, document);
    // The guard clears the events even when execute throws, which also lets go of the job the
    // handlers shared.
    struct Unbind {
        report::ReportSystem& system;
        ~Unbind() { system.clearEvents(); }
    } unbind{system};
    return system.execute(parent);
}
