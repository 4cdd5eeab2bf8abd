#pragma once
// Report kind 10, the customer list: the customer file's customers in the
// window's order and filter, two lines each.
#include "platform/report/ReportSystem.h"

#include <QString>
#include <vector>

namespace db { class Table; }

struct CustomerListRow
{
    int Kod = 0;
    QString Symbol, Name, Address, Phone, Fax;
};

// The rows a data set of FIRMY shows, in its order, read by one query; the
// data set itself does not move.
std::vector<CustomerListRow> ReadCustomerList(const db::Table& firmy);

class TReport13
{
public:
    explicit TReport13(const db::Table& firmy) : m_firmy(firmy) {}

    void BeforePrint(report::Canvas& c);
    report::PageResult PrintPage(report::Canvas& c);
    void AfterPrint(report::Canvas& c);

    std::vector<CustomerListRow> Rows;

private:
    const db::Table& m_firmy;
    size_t m_next = 0;
    int m_lp = 1;
};

// Binds kind 10 to the customer file that runs it (the program's one otherwise).
void RegisterCustomerListReport();
