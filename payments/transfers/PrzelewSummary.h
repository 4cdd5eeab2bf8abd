#pragma once
// The summary list of the marked transfer amounts for one own bank account:
// the firm, the bank, the account and the date on each page, then up to two
// columns of "Lp." and "Kwota" side by side, and "Razem" under the last line.
#include "platform/report/Canvas.h"

#include <QList>
#include <QString>

namespace report { class ReportSystem; }

class PrzelewSummary
{
public:
    PrzelewSummary(QList<double> amounts, QString bank, QString account);

    void BeforePrint(report::Canvas& c);
    // True when another page follows.
    bool PrintPage(report::Canvas& c);
    void Bind(report::ReportSystem& rs);

    int Position() const { return m_position; }
    double Sum() const { return m_sum; }

private:
    // One column from the current line down; true when "Razem" was printed.
    bool PrintColumn(report::Canvas& c, double left, double width);

    QList<double> m_amounts;
    QString m_bank, m_account;
    int m_position = 1;
    double m_sum = 0;
    bool m_done = false;
};
