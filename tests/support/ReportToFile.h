#pragma once
// Answers the set-up dialog of the next report run: the pages go to a PDF file.
#include "platform/report/ReportDialogs.h"
#include "support/NextModal.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

inline void NextReportToFile(const QString& file)
{
    // Each run writes a new file: an existing one would be asked about.
    QFile::remove(file);
    OnNextModal([file](QWidget* w) {
        auto* d = qobject_cast<report::ReportSetupDialog*>(w);
        ASSERT_NE(d, nullptr);
        d->rbPlik->setChecked(true);
        d->edtPlik->setText(file);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
}
