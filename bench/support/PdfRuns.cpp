/*
 * Times each run of a printout benchmark in three steps: recording the pages, writing them to PDF
 * through the playback, and drawing them with the caller's bare writer. It keeps the median of
 * each step and the sizes of the files from the last run. Each run overwrites the same two files
 * in the folder.
 */
#include "PdfRuns.h"

#include "BenchRun.h"
#include "platform/report/Playback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <vector>

bool TimePdfRuns(int runs, const QString& folder, const std::function<report::Recording()>& record,
                 const std::function<void(const report::Recording&, const QString& path)>& bare,
                 PdfRunTimes& times, QString& error)
{
    const QString pdfPath = QDir(folder).filePath(QStringLiteral("printout.pdf"));
    const QString barePath = QDir(folder).filePath(QStringLiteral("bare.pdf"));
    std::vector<double> rec, out, plain;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const report::Recording recording = record();
        // Nanoseconds to seconds.
        rec.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        // A failed write returns at once, leaving times as they were.
        if (!report::writePdf(recording, pdfPath, *report::realMetrics(), &error))
            return false;
        out.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        bare(recording, barePath);
        plain.push_back(t.nsecsElapsed() / 1e9);
        // Page count of the last recording.
        times.pages = recording.pageCount();
    }
    times.record = Median(rec);
    times.pdf = Median(out);
    times.bare = Median(plain);
    times.pdfBytes = QFileInfo(pdfPath).size();
    times.bareBytes = QFileInfo(barePath).size();
    return true;
}
