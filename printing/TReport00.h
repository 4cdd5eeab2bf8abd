#pragma once
// The print job of a sales document: its copies with their labels on the
// layout of its series, bound to a report run's events.
#include <QStringList>
#include <memory>

class TDocument;
class QWidget;
namespace report { class Canvas; class ReportSystem; }

class TReport00
{
public:
    explicit TReport00(TDocument& document) : m_document(document) {}

    // The copy labels of a copy mode: 0 "ORYGINAŁ", 1 "KOPIA", 2 "ORYGINAŁ/KOPIA",
    // 3 "ORYGINAŁ" and extraCopies times "KOPIA". Any other mode prints one "ORYGINAŁ".
    static QStringList CopyLabels(int printDocAs, int extraCopies);

    // Loads the layout and sets the page up: landscape for a layout wider
    // than 210 mm, the print margins and the document printouts' extra left margin.
    void BeforePrint(report::Canvas& report);
    // Every copy, each on a new page; the layout is released however it ends.
    void Print(report::Canvas& report);
    void AfterPrint(report::Canvas& report);

    // Binds a new job for the document to the run's events; the handlers
    // share the job, so it lives as long as they are bound.
    static std::shared_ptr<TReport00> Bind(report::ReportSystem& system, TDocument& document);
    // Binds a job, runs it and unbinds it; the result of ReportSystem::execute.
    static bool Run(report::ReportSystem& system, TDocument& document, QWidget* parent = nullptr);

private:
    TDocument& m_document;
};
