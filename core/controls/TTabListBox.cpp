/*
 * Paints list items split at tab characters into columns whose stops are stored as percentages of
 * the control's width. SetTabPercentages validates the list. TabStops converts the stops to dialog
 * units at the present width, and ItemColumns turns those into pixel offsets inside the item's
 * text area. LayOutColumns then places and elides each part, and the delegate draws the resulting
 * cells over the standard item background. A change of percentages, base unit or width repaints
 * the viewport, so the columns follow.
 */
#include "core/controls/TTabListBox.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

namespace {

// Draws an item's text with the list's tab stops (in pixels).
class TabDelegate : public QStyledItemDelegate
{
public:
    TabDelegate(TTabListBox* list)
        : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The text is removed so that the style draws only the background, selection and focus;
        // the columns are drawn on top.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

        const QList<TTabListBox::Cell> cells = m_list->ItemColumns(opt, text);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        painter->save();
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
        painter->setFont(opt.font);
        for (const TTabListBox::Cell& cell : cells)
            painter->drawText(QRect(cell.x, r.top(), r.right() + 1 - cell.x, r.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cell.text);
        painter->restore();
    }

private:
    TTabListBox* m_list;
};

bool IsBlankOrControl(QChar c)
{
    // Space and every control character.
    return c.unicode() <= 32;
}

QString TrimBlanks(const QString& s)
{
    int b = 0, e = s.size();
    while (b < e && IsBlankOrControl(s[b]))
        ++b;
    while (e > b && IsBlankOrControl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

} // namespace

TTabListBox::TTabListBox(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new TabDelegate(this));
}

QList<TTabListBox::Cell> TTabListBox::LayOutColumns(const QString& item, const QList<qreal>& stops, int width,
                                                      const QFontMetrics& metrics)
{
    QStringList parts = item.split(QLatin1Char('\t'));
    // Only the stops inside the text's width make columns.
    QList<int> starts{0};
    for (qreal s : stops)
        if (s > starts.last() && s < width)
            starts << int(s);
    // Extra parts are joined to the last column with a space, so "a\tb\tc" with starts {0, 50}
    // gives "a" and "b c".
    while (parts.size() > starts.size()) {
        const QString beyond = parts.takeLast();
        parts.last() += QLatin1Char(' ') + beyond;
    }

    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    QList<Cell> cells;
    for (int i = 0; i < parts.size(); ++i) {
        // A column ends one space width before the next start; room is clamped at 0 when two
        // starts are closer than that.
        const int right = i + 1 < parts.size() ? starts[i + 1] - gap : width;
        const int room = std::max(0, right - starts[i]);
        cells << Cell{starts[i], metrics.elidedText(parts[i], Qt::ElideRight, room)};
    }
    return cells;
}

QList<TTabListBox::Cell> TTabListBox::ItemColumns(const QStyleOptionViewItem& option, const QString& text) const
{
    const QRect r = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int base = DialogBaseUnit();
    QList<qreal> stops;
    // A stop s in dialog units is s * base / 4 pixels from the item's left edge, then made
    // relative to the text area. For example, 52 * 8 / 4 = 104 px becomes 84 px when the text
    // starts 20 px in.
    for (int s : TabStops())
        stops << qreal(s) * base / 4.0 - (r.left() - option.rect.left());
    QList<Cell> cells = LayOutColumns(text, stops, r.width(), QFontMetrics(option.font));
    for (Cell& c : cells)
        c.x += r.left();
    return cells;
}

QList<TTabListBox::Cell> TTabListBox::ItemColumns(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return {};
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualItemRect(it);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    return ItemColumns(opt, it->text());
}

int TTabListBox::DialogBaseUnit() const
{
    if (m_baseUnit > 0)
        return m_baseUnit;
    const int w = QFontMetrics(QApplication::font()).averageCharWidth();
    // 8 px is used when the font reports no average width.
    return w > 0 ? w : 8;
}

void TTabListBox::SetDialogBaseUnit(int pixels)
{
    m_baseUnit = pixels;
    viewport()->update();
}

QString TTabListBox::TabPercentages() const
{
    QString s = QString::number(m_percent[0]);
    // Reading stops at the first zero after the first place, so {26, 81, 0, ...} reads back as
    // "26, 81" and an empty array as "0".
    for (int i = 1; i < 10 && m_percent[i] != 0; ++i)
        s += QStringLiteral(", ") + QString::number(m_percent[i]);
    return s;
}

void TTabListBox::SetTabPercentages(const QString& value)
{
    // The values are collected locally and stored only after all of them pass, so a throw leaves
    // m_percent unchanged.
    std::array<int, 10> parsed{};
    QString rest = TrimBlanks(value);
    int count = 0;
    // Items beyond the tenth are never read.
    while (count < 10 && !rest.isEmpty()) {
        QString item;
        // A comma is split first even when a blank comes earlier, so "26 81, 90" yields the item
        // "26 81", which throws.
        const int comma = rest.indexOf(QLatin1Char(','));
        const int blank = rest.indexOf(QLatin1Char(' '));
        if (comma >= 0) {
            item = rest.left(comma);
            rest = rest.mid(comma + 1);
        } else if (blank >= 0) {
            item = rest.left(blank);
            rest = rest.mid(blank + 1);
        } else {
            item = rest;
            rest.clear();
        }
        item = TrimBlanks(item);
        // The rest is trimmed, so a trailing comma ends the loop instead of producing an empty
        // item.
        rest = TrimBlanks(rest);
        bool ok = false;
        const int v = item.toInt(&ok);
        if (!ok)
            throw EOrderException(QStringLiteral("'%1' is not a valid integer value").arg(item));
        if (v < 0 || v > 200)
            throw EOrderException(QStringLiteral("Tab percentage values must be between 0 and 200"));
        // Values must rise strictly, so 0 can only come first, and TabStops skips it.
        if (count > 0 && v <= parsed[count - 1])
            throw EOrderException(QStringLiteral("Tab percentage values must be in increasing order"));
        parsed[count++] = v;
    }
    m_percent = parsed;
    viewport()->update();
}

QList<int> TTabListBox::TabStops() const
{
    QList<int> stops;
    const int base = DialogBaseUnit();
    for (int p : m_percent)
        if (p > 0)
            stops << width() * p / base / 25;
    return stops;
}

void TTabListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // Only a width change moves the stops.
    if (event->size().width() != event->oldSize().width())
        viewport()->update();
}
