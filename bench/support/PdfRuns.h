#pragma once
// The runs of a printout benchmark: record the pages, play them back to a
// PDF file, draw the same pages bare on QPdfWriter; the median of each step.
#include "platform/report/Recording.h"

#include <QString>

#include <functional>

struct PdfRunTimes {
    double record = 0, pdf = 0, bare = 0;   // medians, seconds
    qint64 pdfBytes = 0, bareBytes = 0;
    int pages = 0;
};

// False, with the playback's error in `error`, when the PDF could not be
// written. The files go into `folder`.
bool TimePdfRuns(int runs, const QString& folder, const std::function<report::Recording()>& record,
                 const std::function<void(const report::Recording&, const QString& path)>& bare,
                 PdfRunTimes& times, QString& error);
