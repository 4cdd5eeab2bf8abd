#pragma once
// The operator card: one operator's data and the list of rights with "Tak"
// or "Nie", printed on the report canvas page by page.
#include "platform/report/ReportSystem.h"

#include <QList>
#include <QString>

struct OperatorCardData
{
    QString nazwisko;
    QString imie;
    QString inicjaly;
    int userNo = 0;
    bool aktywny = false;
    struct Right
    {
        QString caption;
        bool granted = false;
    };
    QList<Right> rights;
};

class OperatorCard
{
public:
    explicit OperatorCard(OperatorCardData data) : m_data(std::move(data)) {}

    // Binds the card's handlers to a report system for one run.
    void bind(report::ReportSystem& rs);

    void beforePrint(report::Canvas& c);
    report::PageResult printPage(report::Canvas& c);

    // Rights printed so far.
    int printed() const { return m_printed; }

private:
    void printHeader(report::Canvas& c);

    OperatorCardData m_data;
    int m_printed = 0;
};
