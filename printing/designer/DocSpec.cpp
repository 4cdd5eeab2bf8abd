/*
 * Edits the column list of a layout's item table. A grid header shows one section per column,
 * sized from the column's millimetre width, with Dodaj, Usuń and Właściwości buttons. m_columns
 * holds the TColumnProperty objects with their remove-list text, and the header mirrors it. Empty
 * marks the single placeholder section shown when there are no columns. m_showing and Deleting
 * make ColumnMoved ignore header changes the code makes itself. LoadPage and SavePage move columns
 * to and from DataSet per page, and dragged widths reach MMWidth through SyncWidths.
 */
#include "printing/designer/DocSpec.h"

#include "core/controls/TListBitBtn.h"
#include "core/controls/TVLMStringGrid.h"
#include "platform/db/Table.h"
#include "printing/layout/LayoutRows.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionHeader>
#include <cmath>

using namespace layoutrows;

namespace {

constexpr int kPlaceholderWidth = 61;
const QString kPlaceholder = QStringLiteral("  ");

} // namespace

namespace {

// A column is as wide as it prints, often narrower than its caption in the
// screen font ("Wartość netto" over 22 mm, "% VAT" over 7 mm): headings take
// two lines and a smaller font rather than be cut.
class FittingHeader : public QHeaderView
{
public:
    explicit FittingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // Room for two lines of the header font, so wrapped captions fit.
        setMinimumHeight(2 * fontMetrics().height() + 4);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        painter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        const QRect inner = rect.adjusted(kPad, 1, -kPad, -1);
        // The font shrinks until the caption fits inside the section, less 2 pixels each side and
        // 1 above and below.
        painter->setFont(TDocSpec::HeadingFont(font(), caption, inner.size()));
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, caption);
        painter->restore();
    }

    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        // Each section asks for at least the two-line height, so the header does not shrink back
        // to one line.
        size.setHeight(std::max(size.height(), minimumHeight()));
        return size;
    }

private:
    static constexpr int kPad = 2;
};

} // namespace

QFont TDocSpec::HeadingFont(const QFont& base, const QString& caption, const QSize& inner)
{
    QFont font = base;
    // A font set in pixels reports a point size of -1, so 9 points is the starting size then.
    const double full = base.pointSizeF() > 0 ? base.pointSizeF() : 9;
    // Steps down half a point at a time to 5. If nothing fits, the 5-point font is returned even
    // though it may overflow.
    for (double size = full; size >= 5; size -= 0.5) {
        font.setPointSizeF(size);
        const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), inner), Qt::AlignCenter | Qt::TextWordWrap,
                                                             caption);
        if (needed.width() <= inner.width() && needed.height() <= inner.height())
            break;
    }
    return font;
}

TDocSpec::TDocSpec(QWidget* parent)
    : QFrame(parent), PixelsPerMM(logicalDpiX() / 25.4), m_items(StandardItems())
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setGeometry(0, 0, 473, 105);

    m_grid = new TVLMStringGrid(this);
    m_grid->setObjectName(QStringLiteral("grdColumns"));
    m_grid->setHorizontalHeader(new FittingHeader(m_grid));
    m_grid->setRowCount(1);
    m_grid->setColumnCount(1);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(17);
    // Sections can be dragged; ColumnMoved then reorders m_columns to match.
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setGeometry(8, 39, width() - 16, 55);

    m_add = new TListBitBtn(this);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_add->setText(QStringLiteral("Dodaj"));
    m_add->setGeometry(8, 8, 73, 22);
    m_remove = new TListBitBtn(this);
    m_remove->setObjectName(QStringLiteral("btnRemove"));
    m_remove->setText(QString::fromUtf8("Usuń"));
    m_remove->setGeometry(86, 8, 73, 22);
    m_properties = new QPushButton(QString::fromUtf8("Właściwości"), this);
    m_properties->setObjectName(QStringLiteral("btnProperties"));
    m_properties->setGeometry(164, 8, 83, 22);

    m_add->OnChange = [this](TListBitBtn* b) { AddColumn(b->Items().value(b->ItemIndex())); };
    // The picked position matches m_columns because RemoveList is built in that order.
    m_remove->OnChange = [this](TListBitBtn* b) { RemoveColumn(b->ItemIndex()); };
    connect(m_properties, &QPushButton::clicked, this, [this] { ColumnProperties(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { ColumnProperties(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { ColumnMoved(); });

    ShowColumns();
}

TDocSpec::~TDocSpec() = default;

QStringList TDocSpec::StandardItems()
{
    return TItemTable::StandardItems();
}

void TDocSpec::SetItems(const QStringList& items)
{
    m_items = items;
    UpdateButtons();
}

void TDocSpec::SetColumnDialog(ColumnDialog dialog)
{
    m_dialog = std::move(dialog);
    UpdateButtons();
}

TColumnProperty* TDocSpec::Column(int index) const
{
    if (index < 0 || index >= ColumnCount())
        return nullptr;
    return m_columns[static_cast<size_t>(index)].column.get();
}

int TDocSpec::PixelWidth(double mm) const
{
    return int(std::lround(mm * PixelsPerMM));
}

QStringList TDocSpec::AddList() const
{
    QStringList list;
    // A kind is the index of its caption in m_items, and the add list offers only kinds no column
    // has yet.
    for (int kind = 0; kind < m_items.size(); ++kind) {
        const bool used = std::any_of(m_columns.begin(), m_columns.end(),
                                      [kind](const Entry& e) { return e.column->Kind == kind; });
        if (!used)
            list << m_items[kind];
    }
    return list;
}

QStringList TDocSpec::RemoveList() const
{
    QStringList list;
    for (const Entry& e : m_columns)
        list << e.removeText;
    return list;
}

// Shows every column with its caption and its width from MMWidth.
void TDocSpec::ShowColumns()
{
    m_showing = true;
    // With no columns, one placeholder section keeps the header showing.
    if (m_columns.empty()) {
        m_grid->setColumnCount(1);
        m_grid->SetHCol({kPlaceholder});
        m_grid->setColumnWidth(0, kPlaceholderWidth);
    } else {
        m_grid->setColumnCount(ColumnCount());
        QStringList captions;
        for (const Entry& e : m_columns)
            captions << e.column->Caption;
        m_grid->SetHCol(captions);
        for (int i = 0; i < ColumnCount(); ++i)
            m_grid->setColumnWidth(i, PixelWidth(m_columns[static_cast<size_t>(i)].column->MMWidth));
    }
    m_showing = false;
    UpdateButtons();
}

void TDocSpec::UpdateButtons()
{
    m_add->SetItems(AddList());
    m_remove->SetItems(RemoveList());
    // Właściwości needs a column and a dialog set through SetColumnDialog.
    m_properties->setEnabled(!Empty && m_dialog != nullptr);
}

void TDocSpec::AddColumn(const QString& caption)
{
    const int kind = m_items.indexOf(caption);
    // A caption that is not an item, or whose kind is already used, is ignored.
    if (kind < 0 || !AddList().contains(caption))
        return;
    auto column = std::make_unique<TColumnProperty>();
    column->UseDefaultCharset = UseDefaultCharset;
    column->DataSet = DataSet;
    column->Caption = caption;
    column->Kind = kind;
    m_showing = true;
    if (Empty)
        Empty = false;   // the placeholder column becomes this one
    else
        m_grid->insertColumn(m_grid->columnCount());
    // The new column is the grid's last, so its position equals its index in m_columns.
    const int at = m_grid->columnCount() - 1;
    m_columns.push_back({std::move(column), caption});
    QStringList captions = m_grid->HCol();
    // Padding keeps the index valid when the grid's caption list is shorter than its column count.
    while (captions.size() <= at)
        captions << QString();
    captions[at] = caption;
    m_grid->SetHCol(captions);
    // A new column shows 20 mm wide. Its MMWidth is left as constructed until SyncWidths reads the
    // grid.
    m_grid->setColumnWidth(at, PixelWidth(20.0));
    m_showing = false;
    Modified = true;
    UpdateButtons();
    m_grid->viewport()->update();
}

void TDocSpec::RemoveColumn(int position)
{
    if (position < 0 || position >= ColumnCount())
        return;
    m_columns.erase(m_columns.begin() + position);
    if (m_columns.empty()) {
        // Removing the last column brings back the placeholder instead of a grid with no sections.
        Empty = true;
        ShowColumns();
    } else {
        Deleting = true;
        m_grid->removeColumn(position);
        QStringList captions = m_grid->HCol();
        captions.removeAt(position);
        m_grid->SetHCol(captions);
        // Widths are set again from each column's MMWidth, not from the grid's current pixels.
        for (int i = 0; i < ColumnCount(); ++i)
            m_grid->setColumnWidth(i, PixelWidth(m_columns[static_cast<size_t>(i)].column->MMWidth));
        Deleting = false;
    }
    Modified = true;
    UpdateButtons();
    m_grid->viewport()->update();
}

// The grid only reorders its header; the columns follow it and the header
// goes back to showing them in their own order.
void TDocSpec::ColumnMoved()
{
    if (Deleting || m_showing || Empty)
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    std::vector<Entry> reordered;
    QList<int> widths;
    QStringList captions;
    const QStringList shown = m_grid->HCol();
    // For example, after the third section is dragged to the front, visual 0 maps to logical 2, so
    // the third entry becomes the first.
    for (int visual = 0; visual < ColumnCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        reordered.push_back(std::move(m_columns[static_cast<size_t>(logical)]));
        widths << m_grid->columnWidth(logical);
        captions << shown.value(logical);
    }
    m_columns = std::move(reordered);
    m_showing = true;
    {
        const QSignalBlocker block(header);
        // With signals blocked, each section goes back to the visual place equal to its logical
        // index. Grid column i is then m_columns[i] again.
        for (int visual = 0; visual < ColumnCount(); ++visual)
            header->moveSection(header->visualIndex(visual), visual);
    }
    m_grid->SetHCol(captions);
    for (int i = 0; i < ColumnCount(); ++i) {
        m_grid->setColumnWidth(i, widths[i]);
        // After a move, the remove text becomes the shown caption.
        m_columns[static_cast<size_t>(i)].removeText = captions[i];
    }
    m_showing = false;
    Modified = true;
    UpdateButtons();
}

void TDocSpec::SyncWidths(bool* changed)
{
    for (int i = 0; i < ColumnCount(); ++i) {
        TColumnProperty& column = *m_columns[static_cast<size_t>(i)].column;
        const int pixels = m_grid->columnWidth(i);
        // Only a width whose pixel rounding differs is rewritten, so untouched widths keep their
        // exact millimetres. For example, at 3.78 px/mm, 20 mm shows as 76 px, and a drag to 80 px
        // stores about 21.17 mm.
        if (PixelWidth(column.MMWidth) != pixels) {
            column.MMWidth = pixels / PixelsPerMM;
            if (changed)
                *changed = true;
        }
    }
}

bool TDocSpec::IsModified()
{
    // Reading the widths here also writes them into MMWidth; an empty grid has only the
    // placeholder to read.
    if (Empty || Modified)
        return Modified;
    bool changed = false;
    SyncWidths(&changed);
    return changed;
}

void TDocSpec::ColumnProperties()
{
    if (Empty)
        return;
    SyncWidths(nullptr);
    // The current column is clamped, so with none selected (-1) the first column is used.
    const int at = std::clamp(m_grid->currentColumn(), 0, ColumnCount() - 1);
    TColumnProperty& column = *Column(at);
    // others is the width the remaining columns already take, passed with PageWidth to the dialog.
    double others = 0;
    for (int i = 0; i < ColumnCount(); ++i)
        if (i != at)
            others += Column(i)->MMWidth;
    if (!m_dialog)
        return;
    if (!m_dialog(column, QString::fromUtf8("Kolumna \"%1\"").arg(column.Caption), PageWidth, others))
        return;
    // The dialog may have changed the caption and width, so both are shown again.
    QStringList captions = m_grid->HCol();
    if (at < captions.size())
        captions[at] = column.Caption;
    m_grid->SetHCol(captions);
    m_grid->setColumnWidth(at, PixelWidth(column.MMWidth));
    Modified = true;
}

void TDocSpec::Clear()
{
    m_columns.clear();
    Empty = true;
    ShowColumns();
}

void TDocSpec::LoadPage(int pageNo)
{
    Clear();
    for (auto& column : TItemTable::ReadColumns(DataSet, pageNo, UseDefaultCharset)) {
        // A column whose kind is no index into m_items uses its own caption as its remove text.
        const bool known = column->Kind >= 0 && column->Kind < m_items.size();
        const QString removeText = known ? m_items[column->Kind] : column->Caption;
        m_columns.push_back({std::move(column), removeText});
    }
    Empty = m_columns.empty();
    ShowColumns();
    // Modified is cleared last, so a freshly loaded page reads as unchanged until edited.
    Modified = false;
}

void TDocSpec::SavePage(int pageNo)
{
    db::Table& table = *DataSet;
    // Each column is saved under its grid position i, so the saved order is the order shown.
    ReplacePage(table, pageNo, [&] {
        for (int i = 0; i < ColumnCount(); ++i)
            m_columns[static_cast<size_t>(i)].column->SaveToTable(table, pageNo, i);
    });
    Modified = false;
}

void TDocSpec::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The grid keeps 8-pixel side margins and its place below the buttons at any frame size.
    m_grid->setGeometry(8, 39, width() - 16, 55);
}
