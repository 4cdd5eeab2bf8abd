#include "core/controls/TElideLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

TElideLabel::TElideLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString TElideLabel::ShownText() const
{
    const int width = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(width, 0));
}

QSize TElideLabel::minimumSizeHint() const
{
    // Any width will do: what does not fit ends in "…".
    const QSize hint = QLabel::minimumSizeHint();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2 * margin(), hint.height());
}

void TElideLabel::paintEvent(QPaintEvent*)
{
    UpdateTip();
    QPainter painter(this);
    drawFrame(&painter);
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (indent() > 0)
        r.adjust(indent(), 0, -indent(), 0);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, r, int(alignment()) | Qt::TextSingleLine, option.palette, isEnabled(),
                          ShownText(), foregroundRole());
}

void TElideLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateTip();
}

void TElideLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateTip();
}

bool TElideLabel::event(QEvent* event)
{
    // A new text repaints the label (and so sets its tip); a tip asked for
    // before the label was ever painted is set here.
    if (event->type() == QEvent::ToolTip)
        UpdateTip();
    return QLabel::event(event);
}

void TElideLabel::UpdateTip()
{
    const QString shown = ShownText();
    const QString tip = shown == text() ? QString() : text();
    if (tip != toolTip())
        setToolTip(tip);
}
