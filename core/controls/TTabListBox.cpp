#include "core/controls/TTabListBox.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QTextOption>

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
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        QTextOption to(Qt::AlignLeft | Qt::AlignVCenter);
        to.setWrapMode(QTextOption::NoWrap);
        const int base = m_list->DialogBaseUnit();
        QList<qreal> stops;
        for (int s : m_list->TabStops())
            stops << qreal(s) * base / 4.0 - (r.left() - opt.rect.left());
        if (!stops.isEmpty())
            to.setTabArray(stops);
        painter->save();
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(r, text, to);
        painter->restore();
    }

private:
    TTabListBox* m_list;
};

bool IsBlankOrControl(QChar c)
{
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

int TTabListBox::DialogBaseUnit() const
{
    if (m_baseUnit > 0)
        return m_baseUnit;
    const int w = QFontMetrics(QApplication::font()).averageCharWidth();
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
    for (int i = 1; i < 10 && m_percent[i] != 0; ++i)
        s += QStringLiteral(", ") + QString::number(m_percent[i]);
    return s;
}

void TTabListBox::SetTabPercentages(const QString& value)
{
    std::array<int, 10> parsed{};
    QString rest = TrimBlanks(value);
    int count = 0;
    while (count < 10 && !rest.isEmpty()) {
        QString item;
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
        rest = TrimBlanks(rest);
        bool ok = false;
        const int v = item.toInt(&ok);
        if (!ok)
            throw EOrderException(QStringLiteral("'%1' is not a valid integer value").arg(item));
        if (v < 0 || v > 200)
            throw EOrderException(QStringLiteral("Tab percentage values must be between 0 and 200"));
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
    if (event->size().width() != event->oldSize().width())
        viewport()->update();
}
