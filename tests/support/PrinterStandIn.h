#pragma once
// Stand-ins for the machine's printers: a print service whose queues a test
// lists, pauses, keeps busy and makes refuse jobs, or stops whole, each queue
// printing into a PDF file and keeping what a job would send beside its pages
// (two sides, copies, the options handed to the system's engine), the options
// saved for queues and instances; and a printer with hardware margins as a
// real queue has them.
#include "platform/report/PrintService.h"

#include <QDir>
#include <QHash>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

// What a job's printer was set to send besides its pages.
struct SentJob
{
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    int copies = 1;
    bool collate = false;
    // Handed to the system's engine: name, value, name, value...
    QStringList options;
};

// A queue's printer: pages into a PDF file (whose engine keeps no two
// sides); two sides only on a queue that has them, as the system's engine
// takes them; the engine's job options kept and given back as the system's
// engine does. The PDF printer is a base ahead of QPrinter: made before the
// printer that draws with its engine, gone after it.
class StandInQueuePrinter : private std::unique_ptr<QPrinter>, public QPrinter
{
public:
    StandInQueuePrinter(const QString& pdf, bool twoSided, bool takesOptions, SentJob& sent)
        : std::unique_ptr<QPrinter>(std::make_unique<QPrinter>(QPrinter::HighResolution)),
          QPrinter(QPrinter::HighResolution), m_engine(*get(), twoSided, takesOptions, sent)
    {
        inner().setOutputFormat(QPrinter::PdfFormat);
        inner().setOutputFileName(pdf);
        m_engine.note();
        setEngines(&m_engine, inner().paintEngine());
    }

private:
    QPrinter& inner() { return *get(); }
    class Engine : public QPrintEngine
    {
    public:
        Engine(QPrinter& inner, bool twoSided, bool takesOptions, SentJob& sent)
            : m_inner(inner), m_twoSided(twoSided), m_takesOptions(takesOptions), m_sent(sent)
        {
        }
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
        {
            if (key == PrintEnginePropertyKey(report::kJobOptionsProperty)) {
                if (m_takesOptions)
                    m_options = value.toStringList();
            } else if (key == PPK_Duplex) {
                if (m_twoSided || value.toInt() == QPrinter::DuplexNone)
                    m_duplex = QPrinter::DuplexMode(value.toInt());
            } else {
                inner()->setProperty(key, value);
            }
            note();
        }
        QVariant property(PrintEnginePropertyKey key) const override
        {
            if (key == PrintEnginePropertyKey(report::kJobOptionsProperty))
                return m_options;
            if (key == PPK_Duplex)
                return int(m_duplex);
            return inner()->property(key);
        }
        bool newPage() override { return inner()->newPage(); }
        bool abort() override { return inner()->abort(); }
        int metric(QPaintDevice::PaintDeviceMetric m) const override { return inner()->metric(m); }
        QPrinter::PrinterState printerState() const override { return inner()->printerState(); }
        void note()
        {
            m_sent.duplex = m_duplex;
            m_sent.copies = inner()->property(PPK_CopyCount).toInt();
            m_sent.collate = inner()->property(PPK_CollateCopies).toBool();
            m_sent.options = m_options;
        }

    private:
        QPrintEngine* inner() const { return m_inner.printEngine(); }
        QPrinter& m_inner;
        bool m_twoSided;
        bool m_takesOptions;
        SentJob& m_sent;
        QPrinter::DuplexMode m_duplex = QPrinter::DuplexNone;
        QStringList m_options;
    };
    Engine m_engine;
};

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
    // Queues that print on both sides.
    QSet<QString> twoSided;
    // False: the printers' engine is not the system's and ignores job options.
    bool enginesTakeOptions = true;
    // Options saved by the user, by queue ("Biuro") or instance
    // ("Biuro/dwustronnie"); an instance has its queue's under its own, as
    // the service lists them, beside the queue's description.
    QHash<QString, report::PrintOptions> saved;
    // The queues a printer was made for, in order: the n-th prints, if at
    // all, into jobFile(n), and sent[n - 1] is what it would send beside.
    mutable QStringList jobs;
    mutable std::deque<SentJob> sent;
    // What the service was asked for, in order: the queue and the instance
    // (empty for the queue itself).
    mutable QList<std::pair<QString, QString>> asked;

    QStringList printerNames() const override { return serviceRunning ? queues : QStringList(); }
    QString defaultPrinterName() const override { return serviceRunning ? defaultQueue : QString(); }
    bool running() const override { return serviceRunning; }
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
    std::unique_ptr<QPrinter> queuePrinter(const QString& name) const override
    {
        if (!printerNames().contains(name))
            return nullptr;
        jobs << name;
        return std::make_unique<StandInQueuePrinter>(jobFile(int(jobs.size())), twoSided.contains(report::queueOf(name)),
                                                     enginesTakeOptions, sent.emplace_back());
    }
    // The queue's defaults and description (its state's time changing at
    // each answer), the queue's saved options over them, an instance's over those.
    std::optional<report::PrintOptions> askOptions(const QByteArray& queue, const QByteArray& instance) const override
    {
        const QString name = QString::fromUtf8(queue);
        if (!serviceRunning || !queues.contains(name))
            return std::nullopt;
        report::PrintOptions options{{"copies", "1"},
                                     {"number-up", "1"},
                                     {"printer-info", queue},
                                     {"printer-state-change-time", QByteArray::number(++m_answers)},
                                     {"sides", "one-sided"}};
        const auto over = [&options](const report::PrintOptions& mine) {
            for (const auto& [key, value] : mine) {
                const auto it = std::find_if(options.begin(), options.end(),
                                             [&key](const auto& o) { return o.first == key; });
                if (it != options.end())
                    it->second = value;
                else
                    options.append({key, value});
            }
        };
        over(saved.value(name));
        if (!instance.isEmpty())
            over(saved.value(name + u'/' + QString::fromUtf8(instance)));
        return options;
    }

private:
    QString m_folder;
    mutable int m_answers = 0;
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
