/*
 * Implements the layoutrows field helpers and ReplacePage. Field names are a prefix plus a fixed
 * suffix, so one row holds a "Label" and a "Body" font side by side. Every number read is checked:
 * non-finite, negative or out-of-range values fall back to a default or are clamped, so a damaged
 * row never yields a huge or negative size. Colours pass through a signed 32-bit field and are
 * masked back to 32 bits when read. ReplacePage wraps the delete and the write in one transaction
 * and undoes both on any exception.
 */
#include "printing/layout/LayoutRows.h"

#include "core/DbUtil.h"
#include "platform/db/Table.h"
#include "printing/layout/LayoutFields.h"

#include <algorithm>
#include <cmath>

namespace layoutrows {

namespace {

// "Body" and "FontSize" give "BodyFontSize".
QString field(const QString& prefix, const char* name) { return prefix + QLatin1String(name); }

} // namespace

void WriteFont(db::Table& table, const QString& prefix, const TLayoutFont& font)
{
    table.setValue(field(prefix, "FontName"), font.Name);
    table.setValue(field(prefix, "FontSize"), font.Size);
    WriteColor(table, field(prefix, "FontColor"), font.Color);
    table.setValue(field(prefix, "Bold"), font.Bold);
    table.setValue(field(prefix, "Italic"), font.Italic);
    table.setValue(field(prefix, "Underline"), font.Underline);
    table.setValue(field(prefix, "StrikeOut"), font.StrikeOut);
}

void ReadFont(const db::Table& table, const QString& prefix, TLayoutFont& font)
{
    // An empty stored name keeps the font's current name.
    const QString name = table.asString(field(prefix, "FontName")).trimmed();
    if (!name.isEmpty())
        font.Name = name;
    const double size = table.asDouble(field(prefix, "FontSize"));
    // A size below 1 or non-finite keeps the current size; 750 becomes 500 and 10.8 becomes 10.
    if (std::isfinite(size) && size >= 1)
        font.Size = int(std::min<double>(size, kMaxFontSize));
    font.Color = ReadColor(table, field(prefix, "FontColor"));
    // Style flags are ORed in, so a style set on the font before the call survives a row whose
    // flag is false.
    font.Bold = font.Bold || table.asBool(field(prefix, "Bold"));
    font.Italic = font.Italic || table.asBool(field(prefix, "Italic"));
    font.Underline = font.Underline || table.asBool(field(prefix, "Underline"));
    font.StrikeOut = font.StrikeOut || table.asBool(field(prefix, "StrikeOut"));
}

void WritePen(db::Table& table, const TLayoutPen& pen)
{
    WriteColor(table, QStringLiteral("PenColor"), pen.Color);
    table.setValue(QStringLiteral("PenMode"), int(pen.Mode));
    table.setValue(QStringLiteral("PenStyle"), int(pen.Style));
    table.setValue(QStringLiteral("PenWidth"), pen.Width);
}

void ReadPen(const db::Table& table, TLayoutPen& pen)
{
    const TLayoutPen defaults;
    pen.Color = ReadColor(table, QStringLiteral("PenColor"));
    // Sixteen pen modes and seven styles are accepted; any other stored value gives the default
    // pen's.
    pen.Mode = TPenMode(ReadOrdinal(table, QStringLiteral("PenMode"), 16, defaults.Mode));
    pen.Style = TPenStyle(ReadOrdinal(table, QStringLiteral("PenStyle"), 7, defaults.Style));
    const double width = table.asDouble(QStringLiteral("PenWidth"));
    // 2.9 gives 2 and 150 gives 99; a negative or non-finite width gives the default.
    pen.Width = std::isfinite(width) && width >= 0 ? int(std::min<double>(width, kMaxPenWidth)) : defaults.Width;
}

void WriteBorders(db::Table& table, int borders, bool withRound)
{
    table.setValue(QStringLiteral("LineTop"), (borders & btTop) != 0);
    table.setValue(QStringLiteral("LineBottom"), (borders & btBottom) != 0);
    table.setValue(QStringLiteral("LineLeft"), (borders & btLeft) != 0);
    table.setValue(QStringLiteral("LineRight"), (borders & btRight) != 0);
    if (withRound)
        table.setValue(QStringLiteral("RoundRect"), (borders & btRoundRect) != 0);
}

int ReadBorders(const db::Table& table, bool withRound)
{
    int borders = 0;
    if (table.asBool(QStringLiteral("LineTop")))
        borders |= btTop;
    if (table.asBool(QStringLiteral("LineBottom")))
        borders |= btBottom;
    if (table.asBool(QStringLiteral("LineLeft")))
        borders |= btLeft;
    if (table.asBool(QStringLiteral("LineRight")))
        borders |= btRight;
    if (withRound && table.asBool(QStringLiteral("RoundRect")))
        borders |= btRoundRect;
    return borders;
}

int ReadOrdinal(const db::Table& table, const QString& field, int count, int fallback)
{
    const double v = table.asDouble(field);
    // The floor test rejects fractions: with count 3, 0, 1 and 2 are accepted, while 1.5 or 3 give
    // fallback.
    if (!std::isfinite(v) || v < 0 || v >= count || v != std::floor(v))
        return fallback;
    return int(v);
}

double ReadSize(const db::Table& table, const QString& field, double fallback)
{
    const double v = table.asDouble(field);
    // -1 gives fallback, 3000 gives 2000.
    return std::isfinite(v) && v >= 0 ? std::min(v, kMaxLayoutMM) : fallback;
}

double ReadNumber(const db::Table& table, const QString& field, double fallback)
{
    const double v = table.asDouble(field);
    // -2500 gives -2000, while a NaN gives fallback.
    return std::isfinite(v) ? std::clamp(v, -kMaxLayoutMM, kMaxLayoutMM) : fallback;
}

TColor ReadColor(const db::Table& table, const QString& field)
{
    // A colour stored signed reads back negative; the cast and mask restore its 32 bits, so
    // -2147483643 gives 0x80000005.
    return TColor(quint64(table.asInt64(field)) & 0xFFFFFFFFu);
}

void WriteColor(db::Table& table, const QString& field, TColor color)
{
    // The field holds a signed 32-bit value, as the original tables did.
    table.setValue(field, qint32(color));
}

void ReplacePage(db::Table& table, int pageNo, const std::function<void()>& write)
{
    db::Database& database = table.database();
    if (!table.isOpen())
        table.open();
    // The transaction starts before the delete, so the removal and the new rows commit or roll
    // back together.
    db::Transaction transaction(database);
    try {
        // The old rows are deleted by key through the database, not through the table's cursor,
        // which is why the table is refreshed afterwards.
        DeleteByKey(database.name(), table.tableName(), QStringLiteral("PageNo"), pageNo);
        write();
        transaction.commit();
    } catch (...) {
        // A row left half-written by write is cancelled first, so the table leaves edit mode
        // before the rollback.
        if (table.isEditing())
            table.cancel();
        transaction.rollback();
        // Reloads after the rollback so the table shows the page as it was, then the error goes on
        // to the caller.
        table.refresh();
        throw;
    }
    // Reloads after the commit so the table shows the new rows.
    table.refresh();
}

} // namespace layoutrows
