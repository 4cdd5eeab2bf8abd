#pragma once
// The printout of one daily cash report: the title block with the opening
// balance, a table of the report's documents in position order, and the
// totals, the balance and the closing balance. Every figure is read before
// the first page is drawn.
#include <QDate>
#include <QList>
#include <QString>

namespace db { class Database; }
namespace report { class Canvas; class ReportSystem; }

struct CashReportLine
{
    int pozycja = 0;
    QString numerStr;
    QString symbol;
    QString opis;        // the first text line of the document's first line
    bool kp = true;
    double kwota = 0;
};

struct CashReportData
{
    int raportNo = 0;
    QDate data;
    double saldoPocz = 0;   // every report numbered below it, the opening balance included
    double suma = 0;        // its stored balance
    QList<CashReportLine> lines;
};

// Reads report `raportNo`; raises DbError on failure.
CashReportData LoadCashReport(db::Database& database, int raportNo);

class CashReportPrint
{
public:
    explicit CashReportPrint(CashReportData data) : m_data(std::move(data)) {}

    void BeforePrint(report::Canvas& c);
    // Prints one page; true when another follows.
    bool PrintPage(report::Canvas& c);
    void Bind(report::ReportSystem& rs);

    double Debit() const { return m_debit; }
    double Credit() const { return m_credit; }
    double Balance() const { return m_balance; }
    double ClosingBalance() const { return m_closing; }
    bool TotalsPrinted() const { return m_totalsPrinted; }

private:
    void SetCells(report::Canvas& c, unsigned sides, int shade) const;

    CashReportData m_data;
    int m_next = 0;
    double m_debit = 0, m_credit = 0, m_balance = 0, m_closing = 0;
    bool m_totalsPrinted = false;
};
