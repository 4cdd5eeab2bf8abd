#pragma once
// Stand-ins for the machine's printers: a print service whose queues a test
// lists, pauses, keeps busy and makes refuse jobs, or stops whole, each queue
// printing into a PDF file; and a printer with hardware margins as a real queue has them.
#include "platform/report/PrintService.h"

#include <QDir>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QSet>
#include <QStringList>
#include <memory>
#include <utility>

class StandInPrintService : public report::PrintService
{
public:
    explicit StandInPrintService(QString folder) : m_folder(std::move(folder)) {}

    QStringList queues;
    QString defaultQueue;
    bool serviceRunning = true;
    // Queues refusing new jobs, stopped (paused), busy with a job, by the
    // queue's name: its instances ("queue/instance" in the list) share its
    // state. The state of a queue not listed is missing, of any queue while
    // the service is stopped unknown.
    QSet<QString> refusing;
    QSet<QString> stopped;
    QSet<QString> busy;
    // The queues a printer was made for, in order: the n-th prints, if at
    // all, into jobFile(n).
    mutable QStringList jobs;
    // What the service was asked for, in order: the queue and the instance
    // (empty for the queue itself).
    mutable QList<std::pair<QString, QString>> asked;

    QStringList printerNames() const override { return serviceRunning ? queues : QStringList(); }
    QString defaultPrinterName() const override { return serviceRunning ? defaultQueue : QString(); }
    bool running() const override { return serviceRunning; }
    std::unique_ptr<QPrinter> printer(const QString& name) const override
    {
        if (!printerNames().contains(name))
            return nullptr;
        jobs << name;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(jobFile(int(jobs.size())));
        return p;
    }
    // The PDF of the n-th job, from 1.
    QString jobFile(int n) const { return QDir(m_folder).filePath(QStringLiteral("zadanie%1.pdf").arg(n)); }

protected:
    // As the print service answers: a queue it has, whatever instance is
    // asked for, in the state of the queue; without the service, no queue.
    report::QueueAnswer askQueue(const QByteArray& queue, const QByteArray& instance) const override
    {
        using report::QueueAnswer;
        const QString name = QString::fromUtf8(queue);
        asked.append({name, QString::fromUtf8(instance)});
        if (!serviceRunning || !queues.contains(name))
            return {QueueAnswer::NotFound, {}, {}};
        const QByteArray state = stopped.contains(name) ? "5" : busy.contains(name) ? "4" : "3";
        return {QueueAnswer::Found, state, refusing.contains(name) ? "false" : "true"};
    }

private:
    QString m_folder;
};

// A printer whose page keeps the hardware margins in standard mode, as a
// print queue's does; the pages go to a PDF file. Full page mode is the
// only way to the paper's edge.
class HardMarginPrinter
{
public:
    HardMarginPrinter(const QString& pdf, double marginPt)
        : m_margins(marginPt, marginPt, marginPt, marginPt), m_inner(pdfPrinter(pdf)), m_engine(*this),
          m_printer(m_engine, *m_inner)
    {
        // The queue's default page: A4 with its margins.
        m_engine.setProperty(QPrintEngine::PPK_QPageLayout,
                             QVariant::fromValue(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                             m_margins, QPageLayout::Point, m_margins)));
    }
    QPrinter& printer() { return m_printer; }

private:
    class Engine : public QPrintEngine
    {
    public:
        explicit Engine(HardMarginPrinter& owner) : m_owner(owner) {}
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
        {
            inner()->setProperty(key, value);
            QPageLayout layout = inner()->property(PPK_QPageLayout).value<QPageLayout>();
            if (layout.mode() == QPageLayout::StandardMode) {
                const QMarginsF hw = m_owner.m_margins;
                const QMarginsF m = layout.margins(QPageLayout::Point);
                layout.setUnits(QPageLayout::Point);
                layout.setMinimumMargins(hw);
                layout.setMargins(QMarginsF(std::max(m.left(), hw.left()), std::max(m.top(), hw.top()),
                                            std::max(m.right(), hw.right()), std::max(m.bottom(), hw.bottom())));
                inner()->setProperty(PPK_QPageLayout, QVariant::fromValue(layout));
            }
        }
        QVariant property(PrintEnginePropertyKey key) const override { return inner()->property(key); }
        bool newPage() override { return inner()->newPage(); }
        bool abort() override { return inner()->abort(); }
        int metric(QPaintDevice::PaintDeviceMetric m) const override { return inner()->metric(m); }
        QPrinter::PrinterState printerState() const override { return inner()->printerState(); }

    private:
        QPrintEngine* inner() const { return m_owner.m_inner->printEngine(); }
        HardMarginPrinter& m_owner;
    };
    class Device : public QPrinter
    {
    public:
        Device(Engine& engine, QPrinter& inner) : QPrinter(QPrinter::HighResolution)
        {
            setEngines(&engine, inner.paintEngine());
        }
    };

    static std::unique_ptr<QPrinter> pdfPrinter(const QString& pdf)
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    }

    QMarginsF m_margins;
    std::unique_ptr<QPrinter> m_inner;
    Engine m_engine;
    Device m_printer;
};
