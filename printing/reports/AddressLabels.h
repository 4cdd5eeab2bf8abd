#pragma once
// Address labels of the customers the operator has marked: a sheet of equal
// labels in rows and columns, one label per customer with its name, street
// line and town line.
#include "platform/report/ReportSystem.h"

#include <QString>
#include <vector>

struct LabelAddress
{
    int Kod = 0;
    QString Nazwa, Ulica, Miasto;
};

// Label positions on an A4 sheet of 210 x 297 mm, as the dialog offers them.
int LabelColumnsOnA4(double labelLength);
int LabelRowsOnA4(double topMargin, double bottomMargin, double labelHeight);

// One run of the labels.
class TRep_Naklejki
{
public:
    int StartColumn = 1;
    int StartRow = 1;
    double TopMargin = 21, BottomMargin = 21;
    double LabelLength = 70, LabelHeight = 51;
    int LabelsPerCustomer = 1;
    int Columns = 0;
    int Rows = 0;
    double SideOffset = 0;
    bool FirstLabel = true;
    int OperatorNo = 1;
    std::vector<LabelAddress> Addresses;
    int RecordCount = 0;
    int PrintedCount = 0;

    void BeforePrint(report::Canvas& c);
    report::PageResult PrintPage(report::Canvas& c);
    void AfterPrint(report::Canvas& c);
    // Every marked customer got its labels.
    bool Completed() const { return m_done; }

    void Bind(report::ReportSystem& rs);

private:
    bool m_firstPage = true;
    bool m_done = false;
    int m_labelsOfCustomer = 0;
};
