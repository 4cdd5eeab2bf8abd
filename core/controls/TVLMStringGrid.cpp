/*
 * Draws the string grid's cells and keeps its header texts. A delegate paints each cell: it starts
 * from palette colours, takes the item's own background and text colours for unselected cells,
 * then lets OnGetCellColor and OnGetAlignment change them, and adds the optional 3-D edge and the
 * focus frame. Header texts come from the HCol and HRow lists and are written again whenever rows
 * or columns are inserted. Users cannot start editing a cell, and moving a header section commits
 * and closes any open editor.
 */
#include "core/controls/TVLMStringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class StringGridDelegate : public QStyledItemDelegate
{
public:
    explicit StringGridDelegate(TVLMStringGrid* grid)
        : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (!m_grid->DefaultDrawing()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int row = index.row();
        const int col = index.column();
        TGridDrawState state;
        state.Selected = option.state & QStyle::State_Selected;
        state.Focused = option.state & QStyle::State_HasFocus;

        const QPalette& pal = option.palette;
        QColor brush = state.Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
        QColor fontColor = state.Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        QFont font = option.font;
        // A selected cell keeps the highlight colours. An unselected cell takes the item's
        // background and foreground brushes, but only when they are set; a brush with style
        // NoBrush counts as unset.
        if (!state.Selected) {
            const QVariant bg = index.data(Qt::BackgroundRole);
            if (bg.canConvert<QBrush>() && bg.value<QBrush>().style() != Qt::NoBrush)
                brush = bg.value<QBrush>().color();
            const QVariant fg = index.data(Qt::ForegroundRole);
            if (fg.canConvert<QBrush>() && fg.value<QBrush>().style() != Qt::NoBrush)
                fontColor = fg.value<QBrush>().color();
        }
        // The event gets the final starting colours and may replace them. The Fixed member of
        // state is never set here, so it stays false.
        if (m_grid->OnGetCellColor)
            m_grid->OnGetCellColor(m_grid, row, col, state, brush, font, fontColor);

        painter->save();
        const QRect r = option.rect;
        painter->fillRect(r, brush);

        TAlignment align = m_grid->Alignment();
        if (m_grid->OnGetAlignment)
            m_grid->OnGetAlignment(m_grid, row, col, align);

        painter->setFont(font);
        painter->setPen(fontColor);
        const QFontMetrics fm(font);
        // The text box is as tall as a "W" in the cell's font, centred, with 2 pixels kept free on
        // each side. For example, a 24-pixel cell and h = 12 put the box 6 pixels below the top.
        // At drawText it is widened by the descent above and below, so descenders stay visible.
        const int h = fm.boundingRect(QLatin1Char('W')).height();
        QRect textRect(r.left() + 2, r.top() + (r.height() - h) / 2, r.width() - 4, h);
        int flags = Qt::TextExpandTabs | Qt::TextSingleLine | Qt::AlignVCenter;
        flags |= align == taRightJustify ? Qt::AlignRight
               : align == taCenter       ? Qt::AlignHCenter
                                         : Qt::AlignLeft;
        // The clip keeps long text inside its own cell, and TextSingleLine keeps it on one row.
        painter->setClipRect(r);
        painter->drawText(textRect.adjusted(0, -fm.descent(), 0, fm.descent()), flags,
                          index.data(Qt::DisplayRole).toString());

        // The 3-D look is a light line on the left and top edges of each cell, drawn only while
        // grid lines are shown.
        if (m_grid->Grid3D() && m_grid->showGrid()) {
            painter->setPen(pal.color(QPalette::HighlightedText));
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->drawLine(r.topLeft(), r.topRight());
        }
        if (state.Focused) {
            QStyleOptionFocusRect fo;
            fo.initFrom(m_grid);
            // The focus frame is inset by one pixel and is given the cell's brush, so the style
            // can choose a contrasting frame colour.
            fo.rect = r.adjusted(1, 1, -1, -1);
            fo.backgroundColor = brush;
            m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, painter, m_grid);
        }
        painter->restore();
    }

private:
    TVLMStringGrid* m_grid;
};

} // namespace

TVLMStringGrid::TVLMStringGrid(QWidget* parent)
    : QTableWidget(parent)
{
    // The delegate has the grid as its parent, so it is deleted together with the grid.
    setItemDelegate(new StringGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    // Inserted rows and columns bring new header slots. Rewriting the headers gives each new slot
    // its list text, or an empty one, instead of a running number.
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { ApplyHeaders(); });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { ApplyHeaders(); });
    // Moving a section would otherwise leave an open editor over a cell that has moved.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { HideEditor(); });
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, [this] { HideEditor(); });
}

void TVLMStringGrid::SetHCol(const QStringList& value)
{
    m_hcol = value;
    ApplyHeaders();
}

void TVLMStringGrid::SetHRow(const QStringList& value)
{
    m_hrow = value;
    verticalHeader()->setVisible(!m_hrow.isEmpty());
    ApplyHeaders();
}

// Every header gets its text, so no running number shows where a list ends.
void TVLMStringGrid::ApplyHeaders()
{
    // If a call arrives while a pass is running, it returns at once.
    if (m_applying)
        return;
    m_applying = true;
    for (int i = 0; i < columnCount(); ++i) {
        // For example, HCol {"A","B"} over 4 columns gives "A", "B", "", "". An existing item is
        // written to only when its text differs.
        const QString t = i < m_hcol.size() ? m_hcol[i] : QString();
        QTableWidgetItem* item = horizontalHeaderItem(i);
        if (!item)
            setHorizontalHeaderItem(i, new QTableWidgetItem(t));
        else if (item->text() != t)
            item->setText(t);
    }
    // Row headers are written while the header column is shown or while a row list exists.
    if (!verticalHeader()->isHidden() || !m_hrow.isEmpty()) {
        for (int i = 0; i < rowCount(); ++i) {
            const QString t = i < m_hrow.size() ? m_hrow[i] : QString();
            QTableWidgetItem* item = verticalHeaderItem(i);
            if (!item)
                setVerticalHeaderItem(i, new QTableWidgetItem(t));
            else if (item->text() != t)
                item->setText(t);
        }
    }
    m_applying = false;
}

void TVLMStringGrid::HideEditor()
{
    // This acts only while an editor is open. The data is committed before the editor closes, so
    // the typed text is kept.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TVLMStringGrid::SetGrid3D(bool value)
{
    if (value == m_grid3D)
        return;
    m_grid3D = value;
    viewport()->update();
}

void TVLMStringGrid::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    viewport()->update();
}

void TVLMStringGrid::SetDefaultDrawing(bool value)
{
    // This repaints even when the value is the same.
    m_defaultDrawing = value;
    viewport()->update();
}

QString TVLMStringGrid::Text(int row, int col) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TVLMStringGrid::SetText(int row, int col, const QString& text)
{
    if (QTableWidgetItem* it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}
