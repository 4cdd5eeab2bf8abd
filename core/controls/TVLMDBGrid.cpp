/*
 * TVLMDBGrid is a table view over a db::GridModel. It keeps its current row in step with the
 * model's db::Table record number in both directions. It paints every cell, title and indicator
 * section itself, asking the callback members (OnGetColor, OnGetCheckMarkState and the others) for
 * colours, states and bitmaps. The Proxy sits between model and view. When the check-mark option
 * is on, it puts one data-less column 0 in front, which the grid draws as a check-mark cell and
 * handles on click. Grid coordinates given to callbacks count the visible indicator column and
 * title row, so they run one above the view's own coordinates.
 */
#include "core/controls/TVLMDBGrid.h"

#include "platform/db/GridModel.h"
#include "platform/db/Table.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

// ---------------------------------------------------------------------------
// The model's columns behind an optional check-mark column.

class TVLMDBGrid::Proxy : public QAbstractProxyModel
{
public:
    using QAbstractProxyModel::QAbstractProxyModel;

    // Number of leading columns without source data, 0 or 1, set through SetAdditionalOptions.
    // Proxy column c maps to source column c - offset.
    int offset = 0;

    // Changing the offset shifts every column, so the whole model is reset instead of reporting
    // one inserted or removed column. Setting the same value does nothing.
    void setOffset(int value)
    {
        if (value == offset)
            return;
        beginResetModel();
        offset = value;
        endResetModel();
    }

    // Forwards each source change with columns shifted by offset. Moves and layout changes become
    // full resets, so persistent indexes are dropped rather than remapped. Old connections are cut
    // first so a previous source can no longer signal into this proxy.
    void setSourceModel(QAbstractItemModel* src) override
    {
        beginResetModel();
        if (sourceModel())
            disconnect(sourceModel(), nullptr, this, nullptr);
        QAbstractProxyModel::setSourceModel(src);
        if (src) {
            connect(src, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            connect(src, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
            connect(src, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
            connect(src, &QAbstractItemModel::layoutChanged, this, [this] { endResetModel(); });
            // Row numbers pass through unchanged and the source parent is ignored, because the
            // proxy treats the model as a flat table.
            connect(src, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
            connect(src, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
            connect(src, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
            connect(src, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
            connect(src, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { beginResetModel(); });
            connect(src, &QAbstractItemModel::rowsMoved, this, [this] { endResetModel(); });
            // Column ranges are shifted by offset: with the check mark on, source columns 2..3
            // arrive as proxy columns 3..4.
            connect(src, &QAbstractItemModel::columnsAboutToBeInserted, this,
                    [this](const QModelIndex&, int first, int last) {
                        beginInsertColumns({}, first + offset, last + offset);
                    });
            connect(src, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
            connect(src, &QAbstractItemModel::columnsAboutToBeRemoved, this,
                    [this](const QModelIndex&, int first, int last) {
                        beginRemoveColumns({}, first + offset, last + offset);
                    });
            connect(src, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
            connect(src, &QAbstractItemModel::columnsAboutToBeMoved, this, [this] { beginResetModel(); });
            connect(src, &QAbstractItemModel::columnsMoved, this, [this] { endResetModel(); });
            connect(src, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                        // Both corners are mapped, so with offset 1 a change over source
                        // (0,0)-(5,2) is reported as (0,1)-(5,3).
                        emit dataChanged(mapFromSource(tl), mapFromSource(br), roles);
                    });
            connect(src, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation o, int first, int last) {
                        // Only horizontal sections shift; vertical sections are rows.
                        const int shift = o == Qt::Horizontal ? offset : 0;
                        emit headerDataChanged(o, first + shift, last + shift);
                    });
        }
        endResetModel();
    }

    // The bounds are checked against the proxy's own counts, so check-mark column indexes exist
    // even though they have no source cell.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return {};
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    QModelIndex sibling(int row, int column, const QModelIndex&) const override { return index(row, column); }
    bool hasChildren(const QModelIndex& parent = {}) const override
    {
        return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        return offset + (sourceModel() ? sourceModel()->columnCount() : 0);
    }
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override
    {
        // Columns before offset have no source cell and map to an invalid index.
        if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.column() < offset)
            return {};
        return sourceModel()->index(proxyIndex.row(), proxyIndex.column() - offset);
    }
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override
    {
        if (!sourceIndex.isValid())
            return {};
        return index(sourceIndex.row(), sourceIndex.column() + offset);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The check-mark column carries no data; what it shows comes entirely from PaintCell.
        if (!index.isValid() || index.column() < offset)
            return {};
        return sourceModel()->data(mapToSource(index), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (!sourceModel())
            return {};
        if (orientation == Qt::Vertical)
            return {};   // the indicator column shows no numbers
        if (section < offset)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        return sourceModel()->headerData(section - offset, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Check-mark cells are enabled and selectable but never editable.
        if (index.column() < offset)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return sourceModel()->flags(mapToSource(index));
    }
};

// ---------------------------------------------------------------------------

namespace {

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TVLMDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    // All cell painting goes through the grid's PaintCell, so the colour and bitmap callbacks
    // decide what each cell looks like.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid->PaintCell(painter, option, index);
    }

private:
    TVLMDBGrid* m_grid;
};

class TitleHeader : public QHeaderView
{
public:
    explicit TitleHeader(TVLMDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        // The check-mark column may be as narrow as 11 pixels.
        setMinimumSectionSize(8);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        m_grid->PaintTitle(painter, rect, logicalIndex);
    }
    // TitlePressed sees the press first. When it reports a header click, the base handler is
    // skipped entirely.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_grid->TitlePressed(event->position().toPoint(), this)) {
            event->accept();
            return;
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    TVLMDBGrid* m_grid;
};

class IndicatorHeader : public QHeaderView
{
public:
    explicit IndicatorHeader(TVLMDBGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
    {
        // Fixed row heights, taken from the default section size set in the grid's constructor.
        setSectionResizeMode(QHeaderView::Fixed);
    }
    // A 12-pixel-wide column, enough for the record-pointer triangle.
    QSize sizeHint() const override { return QSize(12, QHeaderView::sizeHint().height()); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        m_grid->PaintIndicator(painter, rect, logicalIndex);
    }

private:
    TVLMDBGrid* m_grid;
};

// Resets a member when the drawing of one cell ends, errors included.
struct DrawRowScope
{
    int& row;
    DrawRowScope(int& r, int value) : row(r) { row = value; }
    // -1 tells FieldValue that no cell is being drawn, so it falls back to the current row.
    ~DrawRowScope() { row = -1; }
};

} // namespace

// Widths of 10 or less become 11, e.g. 6 gives 11 and 12 stays 12. m_changed then lets the owning
// grid resize column 0.
void TCheckMarkCellLayout::SetWidth(int value)
{
    m_width = value <= 10 ? 11 : value;
    if (m_changed)
        m_changed();
}

// The headers and the delegate route all painting back to this grid. The proxy stays the view's
// model for the grid's whole life; only its source changes.
TVLMDBGrid::TVLMDBGrid(QWidget* parent)
    : QTableView(parent), m_proxy(new Proxy(this))
{
    setHorizontalHeader(new TitleHeader(this));
    setVerticalHeader(new IndicatorHeader(this));
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No editing from the view; clicks only move the current cell.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height is the font height plus 4, e.g. 16 + 4 = 20 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QTableView::setModel(m_proxy);
    // A reset loses column widths and the current index, so column 0 is narrowed again and the
    // current row is reapplied from the table.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        ApplyCheckMarkColumn();
        SyncFromTable();
    });
    m_checkLayout.m_changed = [this] { ApplyCheckMarkColumn(); };

    // The title cell of the indicator column is the view's corner button.
    for (QAbstractButton* b : findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (QByteArray(b->metaObject()->className()) == "QTableCornerButton") {
            // Matched by class name among direct children. The event filter turns presses on this
            // button into header clicks for the indicator column.
            m_corner = b;
            b->installEventFilter(this);
        }
}

TVLMDBGrid::~TVLMDBGrid()
{
    m_checkLayout.m_changed = nullptr;
}

// Disconnects only the old table's signals to this grid, then points the proxy at the new model.
// The new table's dataChanged keeps the current row following the record number.
void TVLMDBGrid::SetDataModel(db::GridModel* model)
{
    if (m_dataModel && m_dataModel->table())
        disconnect(m_dataModel->table(), nullptr, this, nullptr);
    m_dataModel = model;
    m_proxy->setSourceModel(model);
    if (db::Table* table = DataSet())
        connect(table, &db::Table::dataChanged, this, [this] { SyncFromTable(); });
    ApplyCheckMarkColumn();
    SyncFromTable();
}

db::Table* TVLMDBGrid::DataSet() const
{
    return m_dataModel ? m_dataModel->table() : nullptr;
}

void TVLMDBGrid::SetAdditionalOptions(TAdditionalOptions value)
{
    m_options = value;
    // The offset is 1 only with the check-mark option, and changing it resets the proxy.
    m_proxy->setOffset(HasCheckMark() ? 1 : 0);
    ApplyCheckMarkColumn();
}

void TVLMDBGrid::ApplyCheckMarkColumn()
{
    // Needs at least one column, so that column 0 exists.
    if (HasCheckMark() && m_proxy->columnCount() > 0)
        setColumnWidth(0, m_checkLayout.Width());
}

int TVLMDBGrid::FirstDataColumn() const
{
    // The column to land on when there is no current index. It is 1, skipping the check-mark
    // column, only when a data column follows it.
    return HasCheckMark() && m_proxy->columnCount() > 1 ? 1 : 0;
}

QColor TVLMDBGrid::FixedColor() const
{
    return palette().color(QPalette::Button);
}

// --- coordinates ------------------------------------------------------------

int TVLMDBGrid::IndicatorOffset() const
{
    // 1 while the row-indicator header is visible, which makes grid column 0 the indicator.
    return verticalHeader()->isHidden() ? 0 : 1;
}

int TVLMDBGrid::TitleOffset() const
{
    return horizontalHeader()->isHidden() ? 0 : 1;
}

// Splits a grid column into three zones. With indicator and check mark both shown, 0 gives
// IndicatorFieldName, 1 gives CheckMarkFieldName and 2 gives the model's field 0.
QString TVLMDBGrid::FieldName(int gridCol) const
{
    if (gridCol < IndicatorOffset())
        return QString::fromLatin1(IndicatorFieldName);
    const int col = gridCol - IndicatorOffset();
    if (col < m_proxy->offset)
        return QString::fromLatin1(CheckMarkFieldName);
    return m_dataModel ? m_dataModel->fieldOf(col - m_proxy->offset) : QString();
}

// Linear, case-insensitive search over all grid columns. The first match wins, and -1 means none
// matched.
int TVLMDBGrid::GridColumn(const QString& fieldName) const
{
    for (int c = 0; c < IndicatorOffset() + m_proxy->columnCount(); ++c)
        if (FieldName(c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TVLMDBGrid::CurrentGridRow() const
{
    const QModelIndex cur = currentIndex();
    // Adds the title row, so with titles visible model row 0 is grid row 1.
    return cur.isValid() ? TitleOffset() + cur.row() : -1;
}

// Returns the left edge in the parent widget's coordinates, or in screen coordinates when there is
// no parent. The indicator column is measured from the vertical header's own left edge.
int TVLMDBGrid::ColumnLeft(int col) const
{
    QPoint local;
    const QWidget* from = this;
    if (col < IndicatorOffset()) {
        from = verticalHeader();
    } else {
        from = viewport();
        local = QPoint(columnViewportPosition(col - IndicatorOffset()), 0);
    }
    if (QWidget* p = parentWidget())
        return from->mapTo(p, local).x();
    return from->mapToGlobal(local).x();
}

QVariant TVLMDBGrid::FieldValue(const QString& fieldName) const
{
    if (!m_dataModel)
        return {};
    // While a cell is painted, m_drawRow holds its row, so callbacks reading values get the drawn
    // row rather than the current one.
    const int row = m_drawRow >= 0 ? m_drawRow : currentIndex().row();
    return row >= 0 ? m_dataModel->rawValue(row, fieldName) : QVariant();
}

// --- the current row ------------------------------------------------------------

void TVLMDBGrid::SyncFromTable()
{
    // Table-to-grid direction. Record numbers are 1-based, so recNo 1 is row 0. Nothing happens
    // while m_syncing is set, which stops this method and currentChanged from driving each other.
    db::Table* table = DataSet();
    if (!table || !table->isOpen() || m_syncing)
        return;
    const int row = table->recNo() - 1;
    // Rows out of range, or already current, leave the view untouched.
    if (row < 0 || row >= m_proxy->rowCount() || currentIndex().row() == row)
        return;
    // Keeps the current column when moving rows.
    const int col = currentIndex().isValid() ? currentIndex().column() : FirstDataColumn();
    // m_syncing makes the currentChanged fired by setCurrentIndex skip writing back to the table.
    m_syncing = true;
    setCurrentIndex(m_proxy->index(row, col));
    m_syncing = false;
}

// Grid-to-table direction: a row change sets recNo to row + 1 unless it already matches.
void TVLMDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Repaints the indicator header so the record pointer follows the current row.
    verticalHeader()->viewport()->update();
    db::Table* table = DataSet();
    // Moving between columns of one row does not touch the table.
    if (m_syncing || !table || !table->isOpen() || !current.isValid() || current.row() == previous.row())
        return;
    if (table->recNo() == current.row() + 1)
        return;
    // m_syncing is cleared on every path, each exception included, before SyncFromTable runs;
    // otherwise that call would return at once.
    try {
        m_syncing = true;
        table->setRecNo(current.row() + 1);
        m_syncing = false;
    } catch (const db::DbError& e) {
        // The table could not leave its row (a pending edit was refused):
        // the grid goes back to it.
        m_syncing = false;
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
        SyncFromTable();
    } catch (const db::Abort&) {
        m_syncing = false;
        SyncFromTable();
    }
}

// --- mouse ----------------------------------------------------------------------

void TVLMDBGrid::mousePressEvent(QMouseEvent* event)
{
    // A press on the check-mark column moves to that row, keeping the current column, then calls
    // OnCheckMarkClick with the grid row and repaints only that row's check-mark cell. The base
    // handler never sees the press, so column 0 is not selected.
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (HasCheckMark() && idx.isValid() && idx.column() == 0) {
        const QModelIndex cur = currentIndex();
        if (!cur.isValid() || cur.row() != idx.row()) {
            const int col = cur.isValid() ? cur.column() : FirstDataColumn();
            setCurrentIndex(m_proxy->index(idx.row(), col));
        }
        if (OnCheckMarkClick) {
            OnCheckMarkClick(this, CurrentGridRow());
            if (currentIndex().isValid())
                viewport()->update(visualRect(m_proxy->index(currentIndex().row(), 0)));
        }
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// Returns true when it reported the click, which makes TitleHeader skip its base handler. False
// leaves the press to normal header behaviour, such as resizing.
bool TVLMDBGrid::TitlePressed(const QPoint& pos, const QHeaderView* header)
{
    if (!OnHeaderClick)
        return false;
    const int logical = header->logicalIndexAt(pos);
    if (logical < 0)
        return false;
    // Near a section's edge the press starts sizing the column.
    const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    const int left = header->sectionViewportPosition(logical);
    const int right = left + header->sectionSize(logical);
    const int visual = header->visualIndex(logical);
    // Near a left edge, the section to the left is the one being resized, so its resize mode
    // decides. E.g. with grip 4 and left 100, a press at x 102 counts as on the edge when that
    // neighbour is interactive.
    const bool nearLeft = pos.x() - left < grip && visual > 0
                          && header->sectionResizeMode(header->logicalIndex(visual - 1)) == QHeaderView::Interactive;
    const bool nearRight = right - pos.x() <= grip && header->sectionResizeMode(logical) == QHeaderView::Interactive;
    if (nearLeft || nearRight)
        return false;
    // The logical index is a view column; adding IndicatorOffset turns it into a grid column.
    const int gridCol = IndicatorOffset() + logical;
    OnHeaderClick(this, gridCol, FieldName(gridCol));
    return true;
}

bool TVLMDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The corner button is reported as grid column 0 with the indicator field name, and the press
    // is consumed.
    if (watched == m_corner && event->type() == QEvent::MouseButtonPress && OnHeaderClick) {
        OnHeaderClick(this, 0, QString::fromLatin1(IndicatorFieldName));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

// --- drawing --------------------------------------------------------------------

void TVLMDBGrid::DrawFrame(QPainter* painter, const QRect& rect, TCellState state, const QColor& fixedColor)
{
    // A two-tone bevel: light on top and left, dark on right and bottom. csLowered swaps the tones
    // of csRaised, and csNone draws both in the fixed colour, giving a flat edge.
    QColor light, dark;
    switch (state) {
    case csRaised: light = Qt::white; dark = QColor(0x80, 0x80, 0x80); break;
    case csLowered: light = QColor(0x80, 0x80, 0x80); dark = Qt::white; break;
    case csNone: light = fixedColor; dark = fixedColor; break;
    case csNewStyle: light = Qt::white; dark = fixedColor; break;
    }
    painter->save();
    painter->setPen(light);
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    painter->setPen(dark);
    painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->restore();
}

void TVLMDBGrid::DrawBitmap(QPainter* painter, const QRect& cell, const QPixmap& bitmap,
                            TCheckMarkBitmapJustify justify, const QColor& transparent)
{
    QPixmap pix = bitmap;
    // Pixels of the transparent colour are masked out of the copy; the caller's pixmap is left
    // unchanged.
    pix.setMask(bitmap.createMaskFromColor(transparent, Qt::MaskInColor));
    // The 1-pixel inset keeps the bitmap off the cell frame.
    const QRect inner = cell.adjusted(1, 1, -1, -1);
    painter->save();
    painter->setClipRect(inner);
    if (justify == bjStretch) {
        painter->drawPixmap(inner, pix);
    } else {
        // Centred by default, while bjLeft and bjRight place the bitmap 1 pixel inside the edge. A
        // 13-pixel bitmap in a cell from x 0 to 19 lands at x 3 centred, 1 left and 6 right.
        const int y = cell.top() + (cell.height() - pix.height()) / 2;
        int x = cell.left() + (cell.width() - pix.width()) / 2;
        if (justify == bjLeft)
            x = cell.left() + 1;
        else if (justify == bjRight)
            x = cell.right() - 1 - pix.width() + 1;
        painter->drawPixmap(x, y, pix);
    }
    painter->restore();
}

// Check-mark cells get a fixed-colour bevelled box and the bitmap chosen by OnGetCheckMarkBitmap
// for the state from OnGetCheckMarkState. Other cells get their colours from OnGetColor or
// OnGetHighlightColor and one line of text.
void TVLMDBGrid::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect;
    const QColor fixed = FixedColor();
    const int gridRow = TitleOffset() + index.row();
    const int gridCol = IndicatorOffset() + index.column();
    // The scope resets m_drawRow to -1 on every exit, including the early return and exceptions
    // thrown by callbacks.
    DrawRowScope scope(m_drawRow, index.row());
    painter->save();

    if (HasCheckMark() && index.column() == 0) {
        painter->fillRect(r, fixed);
        painter->setPen(Qt::black);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        DrawFrame(painter, r.adjusted(1, 1, -1, -1), m_checkLayout.State, fixed);
        // Without OnGetCheckMarkState the state stays 2, for which CheckMarkBitmap draws no tick.
        TCheckMarkState state = 2;
        if (OnGetCheckMarkState)
            OnGetCheckMarkState(this, state);
        QPixmap bitmap;
        TCheckMarkBitmapJustify justify = m_checkLayout.BitmapJustify;
        QColor transparent = m_checkLayout.TransparentColor;
        if (OnGetCheckMarkBitmap)
            OnGetCheckMarkBitmap(this, state, bitmap, justify, transparent);
        // No bitmap is drawn unless OnGetCheckMarkBitmap supplies one.
        if (!bitmap.isNull())
            DrawBitmap(painter, r, bitmap, justify, transparent);
        painter->restore();
        return;
    }

    const bool highlighted = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    QColor brush = highlighted ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    QColor fontColor = highlighted ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    const QString field = FieldName(gridCol);
    // Only one callback runs per cell, chosen by selection state, and it may change both the font
    // colour and the brush.
    if (highlighted && OnGetHighlightColor)
        OnGetHighlightColor(this, gridRow, gridCol, field, fontColor, brush);
    else if (!highlighted && OnGetColor)
        OnGetColor(this, gridRow, gridCol, field, fontColor, brush);
    painter->fillRect(r, brush);

    const QString text = index.data(Qt::DisplayRole).toString();
    const QVariant a = index.data(Qt::TextAlignmentRole);
    // Only the horizontal part of the alignment role is used; text is always vertically centred.
    const Qt::Alignment align = a.isValid() ? Qt::Alignment(a.toInt()) : Qt::AlignLeft;
    // 2 pixels of padding on the left and 3 on the right.
    QRect textRect = r.adjusted(2, 0, -3, 0);
    int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    if (align & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else if (align & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    painter->setClipRect(r);
    painter->setFont(option.font);
    painter->setPen(fontColor);
    painter->drawText(textRect, flags, text);

    // No focus frame in whole-row selection mode.
    if ((option.state & QStyle::State_HasFocus) && selectionBehavior() != QAbstractItemView::SelectRows) {
        QStyleOptionFocusRect fo;
        fo.initFrom(this);
        fo.rect = r;
        fo.backgroundColor = brush;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, painter, this);
    }
    painter->restore();
}

// The check-mark title shows only TitleBitmap. Other titles show the model's caption, an optional
// bitmap from OnGetHeaderBitmap, and a frame whose state OnGetHeaderState may change.
void TVLMDBGrid::PaintTitle(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QColor fixed = FixedColor();
    const int gridCol = IndicatorOffset() + logicalIndex;
    painter->save();
    painter->fillRect(rect, fixed);
    TCellState state = m_headerLayout.State;
    if (HasCheckMark() && logicalIndex == 0) {
        if (!m_checkLayout.TitleBitmap.isNull())
            DrawBitmap(painter, rect, m_checkLayout.TitleBitmap, m_checkLayout.BitmapJustify,
                       m_checkLayout.TransparentColor);
    } else {
        const QString caption = m_proxy->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant a = m_proxy->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole);
        const Qt::Alignment align = a.isValid() ? Qt::Alignment(a.toInt()) : Qt::AlignLeft;
        int flags = Qt::TextSingleLine | Qt::AlignVCenter;
        flags |= (align & Qt::AlignRight) ? Qt::AlignRight : (align & Qt::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
        painter->setClipRect(rect);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setFont(horizontalHeader()->font());
        painter->drawText(rect.adjusted(2, 0, -3, 0), flags, caption);

        const QString field = FieldName(gridCol);
        QPixmap bitmap;
        THeaderBitmapJustify justify = m_headerLayout.BitmapJustify;
        QColor transparent = m_headerLayout.TransparentColor;
        if (OnGetHeaderBitmap)
            OnGetHeaderBitmap(const_cast<TVLMDBGrid*>(this), gridCol, field, bitmap, justify, transparent);
        if (!bitmap.isNull())
            DrawBitmap(painter, rect, bitmap, justify == hjRight ? bjRight : bjLeft, transparent);
        if (OnGetHeaderState)
            OnGetHeaderState(const_cast<TVLMDBGrid*>(this), gridCol, field, state);
    }
    // Frames are drawn only while grid lines are shown.
    if (showGrid())
        DrawFrame(painter, rect, state, fixed);
    painter->restore();
}

// Paints each row's section and, in the current row's section only, a right-pointing triangle.
void TVLMDBGrid::PaintIndicator(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QColor fixed = FixedColor();
    painter->save();
    painter->fillRect(rect, fixed);
    if (showGrid())
        DrawFrame(painter, rect, m_headerLayout.State, fixed);
    if (currentIndex().isValid() && currentIndex().row() == logicalIndex) {
        // The record pointer.
        const int h = std::min(8, rect.height() - 4);
        const int x = rect.left() + (rect.width() - h / 2) / 2;
        const int y = rect.top() + (rect.height() - h) / 2;
        QPainterPath p;
        p.moveTo(x, y);
        p.lineTo(x + h / 2, y + h / 2);
        p.lineTo(x, y + h);
        p.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(p, palette().color(QPalette::ButtonText));
    }
    painter->restore();
}

// --- pictures -------------------------------------------------------------------

QPixmap TVLMDBGrid::CheckMarkBitmap(TCheckMarkState state)
{
    QPixmap pix(13, 13);
    pix.fill(QColor(0xC0, 0xC0, 0xC0));
    if (state != 0 && state != 1)
        return pix;
    QPainter p(&pix);
    p.setPen(QPen(state == 0 ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80), 2, Qt::SolidLine, Qt::SquareCap,
                  Qt::MiterJoin));
    QPainterPath tick;
    tick.moveTo(2, 6);
    tick.lineTo(5, 9);
    tick.lineTo(11, 3);
    p.drawPath(tick);
    return pix;
}

// A tick inside an outlined 13×13 box, drawn the same whatever the row states are.
QPixmap TVLMDBGrid::CheckMarkTitleBitmap()
{
    QPixmap pix(13, 13);
    pix.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pix);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(0, 0, 12, 12);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    QPainterPath tick;
    tick.moveTo(3, 6);
    tick.lineTo(5, 8);
    tick.lineTo(10, 3);
    p.drawPath(tick);
    return pix;
}
