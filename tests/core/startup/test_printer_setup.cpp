// "Ustawienia drukarki": the state of the queue chosen, read afresh whenever
// the choice changes; and, run by hand, the same on the machine's own queue.
#include "core/startup/TPrinterSetupDialog.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/MessageBox.h"

#include "support/MessageRecorder.h"
#include "support/PrinterStandIn.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <iostream>
#include <utility>

namespace {

TEST(PrinterSetupDialog, ShowsTheStateOfTheQueueChosenAsTheServiceReportsItNow)
{
    StandInPrintService service{QString()};
    service.queues = {"Biuro", "Kadry", "Magazyn"};
    service.defaultQueue = "Kadry";
    service.stopped = {"Biuro"};
    service.busy = {"Kadry"};
    service.refusing = {"Magazyn"};
    TPrinterSetupDialog dialog(service, "Biuro");
    EXPECT_EQ(dialog.lblStan->text(),
              "Wstrzymana. Wydruki będą czekać w jej kolejce, dopóki nie zostanie wznowiona.");
    dialog.cboDrukarka->setCurrentText("Kadry");
    EXPECT_EQ(dialog.lblStan->text(), "Drukuje (drukarka domyślna systemu).");
    dialog.cboDrukarka->setCurrentText("Magazyn");
    EXPECT_EQ(dialog.lblStan->text(), "Nie przyjmuje wydruków. Włącz przyjmowanie zadań w ustawieniach drukarek "
                                      "systemu (np. poleceniem cupsaccept Magazyn).");
    // Resumed while the dialog is open: the next look at it says so.
    service.stopped.clear();
    dialog.cboDrukarka->setCurrentText("Biuro");
    EXPECT_EQ(dialog.lblStan->text(), "Gotowa.");
    // Removed from the system after the list was made.
    service.queues.removeAll("Magazyn");
    dialog.cboDrukarka->setCurrentText("Magazyn");
    EXPECT_EQ(dialog.lblStan->text(), "Tej drukarki nie ma już w systemie.");
}

// The paused and the refusing states take more lines than the ready one:
// the dialog grows so that each shows whole, the buttons below it, and
// shrinks again for a shorter one, with no blank line under it.
TEST(PrinterSetupDialog, FitsEachStateGrowingAndShrinking)
{
    StandInPrintService service{QString()};
    service.queues = {"Biuro", "Kadry", "Magazyn"};
    service.stopped = {"Kadry"};
    service.refusing = {"Magazyn"};
    TPrinterSetupDialog dialog(service, "Biuro");
    dialog.show();
    QCoreApplication::processEvents();
    const int oneLine = dialog.lblStan->fontMetrics().lineSpacing();
    const int readyHeight = dialog.height();
    struct Step
    {
        const char* queue;
        int leastLines;
    };
    for (const Step& step : {Step{"Kadry", 2}, Step{"Biuro", 1}, Step{"Magazyn", 2}, Step{"Kadry", 2}, Step{"Biuro", 1}}) {
        SCOPED_TRACE(step.queue);
        dialog.cboDrukarka->setCurrentText(step.queue);
        QCoreApplication::processEvents();
        const int need = dialog.lblStan->heightForWidth(dialog.lblStan->width());
        EXPECT_GE(need, step.leastLines * oneLine) << dialog.lblStan->text().toStdString();
        EXPECT_GE(dialog.lblStan->height(), need) << "cut: " << dialog.lblStan->text().toStdString();
        EXPECT_LT(dialog.lblStan->height(), need + oneLine) << "a blank line under the state";
        EXPECT_GE(dialog.OKBtn->geometry().top(), dialog.lblStan->mapTo(&dialog, QPoint(0, need)).y());
        EXPECT_LE(dialog.OKBtn->geometry().bottom(), dialog.height());
        if (step.leastLines == 1) {
            EXPECT_EQ(dialog.height(), readyHeight) << "as high as with the ready state at first";
        }
    }
}

// An instance ("queue/instance", made with lpoptions) is its queue with
// options of its own: it shows its queue's state.
TEST(PrinterSetupDialog, ShowsTheStateOfAnInstancesQueue)
{
    StandInPrintService service{QString()};
    service.queues = {"Biuro", "Biuro/dwustronnie", "Magazyn"};
    service.stopped = {"Biuro"};
    TPrinterSetupDialog dialog(service, "Biuro/dwustronnie");
    EXPECT_EQ(dialog.PrinterName(), "Biuro/dwustronnie");
    EXPECT_EQ(dialog.lblStan->text(),
              "Wstrzymana. Wydruki będą czekać w jej kolejce, dopóki nie zostanie wznowiona.");
    service.refusing = {"Biuro"};
    dialog.cboDrukarka->setCurrentText("Magazyn");
    dialog.cboDrukarka->setCurrentText("Biuro/dwustronnie");
    EXPECT_EQ(dialog.lblStan->text(), "Wstrzymana i nie przyjmuje wydruków. Wznów drukarkę i włącz przyjmowanie "
                                      "zadań w ustawieniach drukarek systemu (np. poleceniami cupsenable Biuro i "
                                      "cupsaccept Biuro).");
    service.queues.removeAll("Biuro/dwustronnie");
    dialog.cboDrukarka->setCurrentText("Magazyn");
    dialog.cboDrukarka->setCurrentText("Biuro/dwustronnie");
    EXPECT_EQ(dialog.lblStan->text(), "Tej drukarki nie ma już w systemie.");
    EXPECT_EQ(service.asked.last(), (std::pair<QString, QString>{"Biuro", "dwustronnie"}));
}

// By hand, on a real CUPS queue or an instance of one ("queue/instance"):
// QWIL_REAL_QUEUE names it (pause it first with cupsdisable, make it refuse
// jobs with cupsreject); QWIL_REAL_QUEUE_SHOTS, when set, gets a picture of
// the dialog and of the message. The job goes to the queue through the
// program's own print path.
TEST(PrinterSetupDialogByHand, TheMachinesQueue)
{
    const QString queue = qEnvironmentVariable("QWIL_REAL_QUEUE");
    if (queue.isEmpty())
        GTEST_SKIP() << "QWIL_REAL_QUEUE names no queue";
    report::PrintService& service = *report::systemPrintService();
    TPrinterSetupDialog dialog(service, queue);
    ASSERT_EQ(dialog.PrinterName(), queue) << "the queue is not listed";
    std::cout << "Stan: " << dialog.lblStan->text().toStdString() << std::endl;
    if (const QString shots = qEnvironmentVariable("QWIL_REAL_QUEUE_SHOTS"); !shots.isEmpty()) {
        dialog.show();
        dialog.grab().save(QDir(shots).filePath(QStringLiteral("printer-setup-%1.png").arg(report::safeFileName(queue))));
    }

    MessageRecorder boxes;
    report::ReportSystem rs;
    rs.allowSetup = false;
    rs.defaultDest = report::Destination::Printer;
    rs.documentTitle = QStringLiteral("FV 1/2026");
    rs.onPrintPage = [](report::Canvas& c) {
        c.printXY(20, 20, QStringLiteral("Wydruk próbny do kolejki"));
        return report::PageResult::last();
    };
    report::ReportSystem::setPrinterChoice(queue, 0);
    const bool sent = rs.execute();
    report::ReportSystem::setPrinterChoice(QString(), -1);
    std::cout << "Wysłany: " << (sent ? "tak" : "nie") << std::endl;
    for (const QString& text : boxes.texts())
        std::cout << "Komunikat: " << text.toStdString() << std::endl;
    if (const QString shots = qEnvironmentVariable("QWIL_REAL_QUEUE_SHOTS"); !shots.isEmpty() && !boxes.empty()) {
        const auto box = ui::MessageBox::build(boxes.last());
        box->show();
        box->grab().save(QDir(shots).filePath(QStringLiteral("message-%1.png").arg(report::safeFileName(queue))));
    }
    const report::QueueState state = service.queueState(queue);
    EXPECT_NE(state.kind, report::QueueState::Missing);
    EXPECT_NE(state.kind, report::QueueState::Unknown);
    const bool paused = state.kind == report::QueueState::Stopped;
    EXPECT_EQ(dialog.lblStan->text().startsWith("Wstrzymana"), paused);
    EXPECT_EQ(dialog.lblStan->text().contains("nie przyjmuje wydruków", Qt::CaseInsensitive), !state.accepting);
    // A queue refusing jobs gets none; a paused one takes it and the user is told.
    EXPECT_EQ(sent, state.accepting);
    EXPECT_EQ(!boxes.empty() && boxes.last().text.contains("nie przyjmuje wydruków"), !state.accepting);
    EXPECT_EQ(!boxes.empty() && boxes.last().text.contains("jest wstrzymana"), paused && sent);
}

} // namespace
