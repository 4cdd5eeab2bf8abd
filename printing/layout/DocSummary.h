#pragma once
// The VAT summary block of a layout: the texts and fonts of the totals, the
// amount in words and the VAT table, and the VAT table's column widths,
// stored as nine layout rows.
#include "printing/layout/LayoutStyle.h"

#include <QString>

namespace db { class Table; }
class QWidget;
class TfrmSetTotalVAT;

class TDocSummary
{
public:
    static constexpr int TextLength = 40;

    TDocSummary();

    QString RazemBezVATu;
    QString RazemDoZapl;
    QString Razem;
    QString wTym;
    QString Slownie;
    TLayoutFont RazemBezVATuFont;
    TLayoutFont RazemDoZaplFont;
    TLayoutFont RazemFont;
    TLayoutFont wTymFont;
    TLayoutFont SlownieFont;
    TLayoutFont TotalFont;
    TLayoutFont TableTotalFont;
    TLayoutFont TableDetailFont;
    TLayoutFont ZaliczkaFont;
    bool TableType = true;          // the VAT table with the breakdown by rate
    bool SlowniePolskie = true;     // the amount in words in Polish
    int NettoWidth = 22;
    int VATWidth = 20;
    int BruttoWidth = 22;
    db::Table* Table = nullptr;
    bool Modified = false;

    // Reads the rows of pageNo; a missing row leaves its members as they
    // were. A failure shows "Błąd odczytu strony !"; members read before it
    // keep their new values.
    void LoadPage(int pageNo);
    // Replaces the rows of pageNo by the nine rows, all or nothing; a failure
    // goes on to the caller.
    void SavePage(int pageNo);

    // The summary's dialog; on OK takes its values (texts cut to 40
    // characters), marks the summary modified and returns true.
    bool Edit(QWidget* parent = nullptr);
    void FillDialog(TfrmSetTotalVAT& dialog);
    void TakeDialog(const TfrmSetTotalVAT& dialog);

private:
    struct Row {
        QString* text;          // null for the rows that keep a fixed name
        const char* fixedName;
        TLayoutFont* font;
    };
    template <typename F> void ForEachRow(F f);
};

template <typename F> inline void TDocSummary::ForEachRow(F f)
{
    const Row rows[] = {
        {&RazemBezVATu, nullptr, &RazemBezVATuFont},
        {&RazemDoZapl, nullptr, &RazemDoZaplFont},
        {&Razem, nullptr, &RazemFont},
        {&wTym, nullptr, &wTymFont},
        {&Slownie, nullptr, &SlownieFont},
        {nullptr, "Total", &TotalFont},
        {nullptr, "fnt_TableTotal", &TableTotalFont},
        {nullptr, "fnt_TableDetail", &TableDetailFont},
        {nullptr, "fnt_Zaliczka", &ZaliczkaFont},
    };
    for (int i = 0; i < 9; ++i)
        f(i, rows[i]);
}
