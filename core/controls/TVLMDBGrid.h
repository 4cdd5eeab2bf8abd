#pragma once
// The program's data grid over a db::GridModel: an optional check-mark column
// in front of the data columns, bitmaps in header cells, 3-D cell frames,
// per-cell colour events and clickable headers. Which rows are marked is kept
// by the window; the grid asks for each row's mark state and reports clicks.
//
// Grid coordinates: the indicator column (the vertical header, when shown) is
// grid column 0 and the title row (the horizontal header, when shown) grid row
// 0; data column = grid column - IndicatorOffset(), data row = grid row -
// TitleOffset(). With dgCheckMark the check-mark column "_CheckMark_" is data
// column 0 and the model's columns follow it.
#include "core/controls/TVLMStringGrid.h"   // TExportType

#include <QColor>
#include <QPixmap>
#include <QTableView>
#include <QVariant>
#include <functional>

namespace db { class GridModel; class Table; }

enum TAdditionalOption : unsigned { dgCheckMark = 0x1 };
using TAdditionalOptions = unsigned;   // a set of TAdditionalOption bits

enum TCheckMarkBitmapJustify { bjLeft, bjRight, bjCenter, bjStretch };
enum TCellState { csRaised, csLowered, csNone, csNewStyle };
enum THeaderBitmapJustify { hjLeft, hjRight };
// The windows use 0 for a marked record and 2 (what the grid starts from) for
// one that is not marked.
using TCheckMarkState = int;

class TCheckMarkCellLayout
{
public:
    TCheckMarkBitmapJustify BitmapJustify = bjCenter;
    TCellState State = csRaised;
    QPixmap TitleBitmap;                       // a copy of the picture given
    QColor TransparentColor = QColor(0xC0, 0xC0, 0xC0);

    int Width() const { return m_width; }
    // 10 or less is stored as 11.
    void SetWidth(int value);

private:
    friend class TVLMDBGrid;
    int m_width = 20;
    std::function<void()> m_changed;
};

class THeaderCellLayout
{
public:
    THeaderBitmapJustify BitmapJustify = hjLeft;
    TCellState State = csRaised;
    QColor TransparentColor = QColor(0xC0, 0xC0, 0xC0);
};

class TVLMDBGrid : public QTableView
{
    Q_OBJECT
public:
    static constexpr const char* CheckMarkFieldName = "_CheckMark_";
    static constexpr const char* IndicatorFieldName = "_Indicator_";

    explicit TVLMDBGrid(QWidget* parent = nullptr);
    ~TVLMDBGrid() override;

    // The data shown (not owned). Over a table the grid and the table share
    // one current row: moving in the grid moves the table and the other way
    // round. Use this, not setModel().
    void SetDataModel(db::GridModel* model);
    db::GridModel* DataModel() const { return m_dataModel; }
    // The model's table, or null over a query.
    db::Table* DataSet() const;

    TExportType ExportType() const { return m_exportType; }
    void SetExportType(TExportType value) { m_exportType = value; }

    TAdditionalOptions AdditionalOptions() const { return m_options; }
    void SetAdditionalOptions(TAdditionalOptions value);
    bool HasCheckMark() const { return m_options & dgCheckMark; }

    TCheckMarkCellLayout& CheckMarkCellLayout() { return m_checkLayout; }
    THeaderCellLayout& HeaderCellLayout() { return m_headerLayout; }

    // --- events -----------------------------------------------------------
    // A click (any button) in the check-mark column, after the clicked row
    // has become the current one; aRow is its grid row.
    std::function<void(TVLMDBGrid* sender, int aRow)> OnCheckMarkClick;
    // The mark state of the row being drawn (see DrawRow, FieldValue).
    std::function<void(TVLMDBGrid* sender, TCheckMarkState& aState)> OnGetCheckMarkState;
    // The picture for a mark state; none is drawn while aBitmap stays null.
    std::function<void(TVLMDBGrid* sender, TCheckMarkState aState, QPixmap& aBitmap,
                       TCheckMarkBitmapJustify& aBitmapJustify, QColor& aTransparentColor)>
        OnGetCheckMarkBitmap;
    // Colours of a data cell; OnGetHighlightColor for the highlighted cell.
    std::function<void(TVLMDBGrid* sender, int aRow, int aCol, const QString& aFieldName,
                       QColor& aFontColor, QColor& aBrushColor)>
        OnGetColor;
    std::function<void(TVLMDBGrid* sender, int aRow, int aCol, const QString& aFieldName,
                       QColor& aFontColor, QColor& aBrushColor)>
        OnGetHighlightColor;
    // A picture drawn at the left or right edge of a column's title.
    std::function<void(TVLMDBGrid* sender, int aCol, const QString& aFieldName, QPixmap& aBitmap,
                       THeaderBitmapJustify& aBitmapJustify, QColor& aTransparentColor)>
        OnGetHeaderBitmap;
    std::function<void(TVLMDBGrid* sender, int aCol, const QString& aFieldName, TCellState& aState)>
        OnGetHeaderState;
    // A press on a title (not on a column-sizing spot); "_Indicator_" for the
    // indicator column's title.
    std::function<void(TVLMDBGrid* sender, int aCol, const QString& aFieldName)> OnHeaderClick;

    // --- coordinates ----------------------------------------------------------
    int IndicatorOffset() const;
    int TitleOffset() const;
    // "_Indicator_", "_CheckMark_" or the model's field of a grid column.
    QString FieldName(int gridCol) const;
    // The grid column showing a field, -1 when none.
    int GridColumn(const QString& fieldName) const;
    // The grid row of the current record, -1 when there is none.
    int CurrentGridRow() const;
    // The x coordinate, in the parent's coordinates, of the left edge of a grid column.
    int ColumnLeft(int col) const;

    // While a cell is drawn, the model row being drawn (else -1), and a field
    // of that row (of the current row outside drawing). Fields shown in the
    // grid are read from the model's cache; others cost a query each.
    int DrawRow() const { return m_drawRow; }
    QVariant FieldValue(const QString& fieldName) const;

    // The program's mark pictures, on the transparent silver: a black tick
    // for state 0, a grey one for 1, nothing for the rest.
    static QPixmap CheckMarkBitmap(TCheckMarkState state);
    // A tick in a small box, for the check-mark column's title.
    static QPixmap CheckMarkTitleBitmap();

    // Light line left and top, dark line right and bottom, inside rect.
    static void DrawFrame(QPainter* painter, const QRect& rect, TCellState state, const QColor& fixedColor);

    // Used by the grid's delegate and headers.
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    void PaintTitle(QPainter* painter, const QRect& rect, int logicalIndex) const;
    void PaintIndicator(QPainter* painter, const QRect& rect, int logicalIndex) const;
    bool TitlePressed(const QPoint& pos, const class QHeaderView* header);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncFromTable();
    void ApplyCheckMarkColumn();
    int FirstDataColumn() const;
    QColor FixedColor() const;
    static void DrawBitmap(QPainter* painter, const QRect& cell, const QPixmap& bitmap,
                           TCheckMarkBitmapJustify justify, const QColor& transparent);

    class Proxy;
    Proxy* m_proxy;
    db::GridModel* m_dataModel = nullptr;
    TExportType m_exportType = etExcel;
    TAdditionalOptions m_options = 0;
    TCheckMarkCellLayout m_checkLayout;
    THeaderCellLayout m_headerLayout;
    QWidget* m_corner = nullptr;
    int m_drawRow = -1;
    bool m_syncing = false;
};
