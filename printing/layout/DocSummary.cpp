/*
 * Loads and saves the summary block's nine rows of one layout page in the shared layout table.
 * Both directions walk the same fixed list from ForEachRow, so a row's ObjectNo is its position in
 * that list. Row 0 also carries the two flags and the three column widths, kept in fields named
 * for other purposes (LineTop, LineBottom, MMLeft, MMTop, MMWidth). Table must be set before
 * either call; while it is null both return at once. Saving rewrites the whole page through
 * ReplacePage, and loading matches stored rows to members by ObjectNo.
 */
#include "printing/layout/DocSummary.h"

#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"
#include "printing/layout/LayoutFields.h"
#include "printing/layout/LayoutRows.h"

#include <cmath>

using namespace layoutrows;

namespace {

// ReadSize already turns non-finite or negative values into fallback and caps at kMaxLayoutMM;
// anything above 1000 is rejected here too, then rounded: 22.6 gives 23, 1500 gives fallback.
int wholeMillimetres(const db::Table& table, const QString& field, int fallback)
{
    const double v = ReadSize(table, field, fallback);
    return v <= 1000 ? int(std::lround(v)) : fallback;
}

} // namespace

TDocSummary::TDocSummary()
    : RazemBezVATu(QString::fromUtf8("Suma pozycji nie podlegających VAT:")),
      RazemDoZapl(QString::fromUtf8("Do zapłaty złotych:")),
      Razem(QStringLiteral("RAZEM:")),
      wTym(QStringLiteral("w tym:")),
      Slownie(QString::fromUtf8("Słownie:")),
      RazemBezVATuFont(DefaultLayoutFont()),
      RazemDoZaplFont(DefaultLayoutFont()),
      RazemFont(DefaultLayoutFont()),
      wTymFont(DefaultLayoutFont()),
      SlownieFont(DefaultLayoutFont()),
      TotalFont(DefaultLayoutFont()),
      TableTotalFont(DefaultLayoutFont()),
      TableDetailFont(DefaultLayoutFont()),
      ZaliczkaFont(DefaultLayoutFont())
{
}

void TDocSummary::SavePage(int pageNo)
{
    if (!Table)
        return;
    db::Table& table = *Table;
    // The callback runs inside ReplacePage's transaction after the page's old rows are deleted; an
    // exception from it rolls everything back and is rethrown.
    ReplacePage(table, pageNo, [&] {
        ForEachRow([&](int objectNo, const Row& row) {
            table.append();
            table.setValue(QStringLiteral("PageNo"), pageNo);
            table.setValue(QStringLiteral("ObjectNo"), objectNo);
            // Fixed-name rows store their name as LabelText; editable texts are cut to TextLength
            // (40) characters.
            table.setValue(QStringLiteral("LabelText"),
                           row.text ? row.text->left(TextLength) : QString::fromLatin1(row.fixedName));
            WriteFont(table, QStringLiteral("Body"), *row.font);
            // Only row 0 carries the table settings: the two bools go into border fields and the
            // int widths into size fields as doubles.
            if (objectNo == 0) {
                table.setValue(QStringLiteral("LineTop"), TableType);
                table.setValue(QStringLiteral("LineBottom"), SlowniePolskie);
                table.setValue(QStringLiteral("MMLeft"), double(NettoWidth));
                table.setValue(QStringLiteral("MMTop"), double(VATWidth));
                table.setValue(QStringLiteral("MMWidth"), double(BruttoWidth));
            }
            table.post();
        });
    });
    // Reached only when ReplacePage returned normally; after a failure Modified keeps its value.
    Modified = false;
}

void TDocSummary::LoadPage(int pageNo)
{
    if (!Table)
        return;
    db::Table& table = *Table;
    try {
        if (!table.isOpen())
            table.open();
        table.setIndexName(QString());
        table.setRange({pageNo});
        for (table.first(); !table.eof(); table.next()) {
            const int objectNo = table.asInt(QStringLiteral("ObjectNo"));
            // Each stored row scans the nine-entry list for its ObjectNo, so a row numbered
            // outside 0..8 matches nothing, and a duplicate number overwrites the member set by
            // the earlier row.
            ForEachRow([&](int i, const Row& row) {
                if (i != objectNo)
                    return;
                if (row.text)
                    *row.text = table.asString(QStringLiteral("LabelText")).left(TextLength);
                // ReadFont only adds style flags, so a style already set on the member font stays
                // even when the row's flag is false.
                ReadFont(table, QStringLiteral("Body"), *row.font);
                if (i == 0) {
                    TableType = table.asBool(QStringLiteral("LineTop"));
                    SlowniePolskie = table.asBool(QStringLiteral("LineBottom"));
                    // An invalid width leaves the member's current value, since that value is
                    // passed as the fallback.
                    NettoWidth = wholeMillimetres(table, QStringLiteral("MMLeft"), NettoWidth);
                    VATWidth = wholeMillimetres(table, QStringLiteral("MMTop"), VATWidth);
                    BruttoWidth = wholeMillimetres(table, QStringLiteral("MMWidth"), BruttoWidth);
                }
            });
        }
        // Reached only when every row was read without an exception.
        Modified = false;
    } catch (const std::exception&) {
        ui::MessageBox::error(QString::fromUtf8("Błąd odczytu strony !"), ui::MessageBox::Button::Ok);
    }
}
