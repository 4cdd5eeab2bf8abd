/*
 * Saves and loads the item-table columns of a layout page, one row per column, and keeps the
 * loaded columns in their stored order. TColumnProperty maps its members to the shared layout row
 * fields, reusing MMHeight for the decimal count. Reads go through the checked readers of
 * layoutrows, so a bad stored value falls back to a default column's value. TItemTable::LoadPage
 * replaces its columns with what ReadColumns finds in DataSet, which must be set and is opened
 * when closed.
 */
#include "printing/layout/ItemTable.h"

#include "platform/db/Table.h"
#include "printing/layout/LayoutFields.h"
#include "printing/layout/LayoutRows.h"

#include <cmath>

using namespace layoutrows;

TColumnProperty::TColumnProperty() : CaptionFont(DefaultLayoutFont()), BodyFont(DefaultLayoutFont()) {}

// Decimals is kept in MMHeight, a field a column does not otherwise use; LoadFromTable reads it
// back from there.
void TColumnProperty::SaveToTable(db::Table& table, int pageNo, int objectNo) const
{
    table.append();
    table.setValue(QStringLiteral("PageNo"), pageNo);
    table.setValue(QStringLiteral("ObjectNo"), objectNo);
    table.setValue(QStringLiteral("MMWidth"), MMWidth);
    table.setValue(QStringLiteral("Kind"), Kind);
    table.setValue(QStringLiteral("MMHeight"), double(Decimals));
    table.setValue(QStringLiteral("LabelText"), Caption);
    table.setValue(QStringLiteral("AlignmentHor"), int(AlignmentHor));
    // withRound is false: a column never stores or reads a rounded border.
    WriteBorders(table, Borders, false);
    WritePen(table, Pen);
    WriteFont(table, QStringLiteral("Label"), CaptionFont);
    WriteFont(table, QStringLiteral("Body"), BodyFont);
    table.post();
}

void TColumnProperty::LoadFromTable(const db::Table& table)
{
    // A freshly built column supplies the fallbacks for damaged fields.
    const TColumnProperty defaults;
    MMWidth = ReadSize(table, QStringLiteral("MMWidth"), defaults.MMWidth);
    // Kind is taken as stored, without a range check.
    Kind = table.asInt(QStringLiteral("Kind"));
    // An empty field means a layout from before the decimals were kept.
    const double decimals = table.isNull(QStringLiteral("MMHeight")) ? 2.0 : table.asDouble(QStringLiteral("MMHeight"));
    // 3.7 gives 3; NaN, -1 or 25 gives 2.
    Decimals = std::isfinite(decimals) && decimals >= 0 && decimals <= 20 ? int(decimals) : 2;
    Caption = table.asString(QStringLiteral("LabelText"));
    // Only the three stored ordinals 0..2 are accepted; anything else gives the default taLeft.
    AlignmentHor = TAlignmentHor(ReadOrdinal(table, QStringLiteral("AlignmentHor"), 3, defaults.AlignmentHor));
    Borders = ReadBorders(table, false);
    ReadPen(table, Pen);
    ReadFont(table, QStringLiteral("Label"), CaptionFont);
    ReadFont(table, QStringLiteral("Body"), BodyFont);
}

QStringList TItemTable::StandardItems()
{
    return {QStringLiteral("L.p."),
            QString::fromUtf8("Nazwa pełna"),
            QStringLiteral("Symbol"),
            QStringLiteral("Indeks"),
            QStringLiteral("SWW"),
            QStringLiteral("jm"),
            QString::fromUtf8("Ilość"),
            QStringLiteral("Cena netto"),
            QStringLiteral("Cena brutto"),
            QStringLiteral("% VAT"),
            QString::fromUtf8("Wartość netto"),
            QString::fromUtf8("Wartość VAT"),
            QString::fromUtf8("Wartość brutto"),
            QStringLiteral("% Rabat"),
            QStringLiteral("Rabat netto"),
            QStringLiteral("Rabat VAT"),
            QStringLiteral("Rabat brutto"),
            QStringLiteral("Waluta"),
            QStringLiteral("Cena jednost. przed rabatem")};
}

// dataSet must not be null; each column keeps it and the charset flag, and rows come in the order
// the table walks the page's range.
std::vector<std::unique_ptr<TColumnProperty>> TItemTable::ReadColumns(db::Table* dataSet, int pageNo,
                                                                     bool useDefaultCharset)
{
    db::Table& table = *dataSet;
    if (!table.isOpen())
        table.open();
    table.setIndexName(QString());
    table.setRange({pageNo});
    std::vector<std::unique_ptr<TColumnProperty>> columns;
    for (table.first(); !table.eof(); table.next()) {
        auto column = std::make_unique<TColumnProperty>();
        column->UseDefaultCharset = useDefaultCharset;
        column->DataSet = dataSet;
        column->LoadFromTable(table);
        columns.push_back(std::move(column));
    }
    return columns;
}

void TItemTable::LoadPage(int pageNo)
{
    // The old columns are released when the new vector replaces them.
    m_columns = ReadColumns(DataSet, pageNo, UseDefaultCharset);
}

TColumnProperty* TItemTable::Column(int index) const
{
    // An out-of-range index gives null rather than failing.
    if (index < 0 || index >= ColumnCount())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].get();
}
