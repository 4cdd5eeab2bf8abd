#include "core/controls/TEditAlign.h"

#include <QFocusEvent>

TEditAlign::TEditAlign(QWidget* parent)
    : QLineEdit(parent)
{
    ApplyAlignment();
}

void TEditAlign::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    ApplyAlignment();
}

// Typing always happens left-aligned; the chosen alignment is only for show.
void TEditAlign::ApplyAlignment()
{
    Qt::Alignment a = Qt::AlignLeft;
    if (!m_focused) {
        if (m_alignment == taRightJustify)
            a = Qt::AlignRight;
        else if (m_alignment == taCenter)
            a = Qt::AlignHCenter;
    }
    QLineEdit::setAlignment(a | Qt::AlignVCenter);
}

void TEditAlign::focusInEvent(QFocusEvent* event)
{
    m_focused = true;
    ApplyAlignment();
    QLineEdit::focusInEvent(event);
}

void TEditAlign::focusOutEvent(QFocusEvent* event)
{
    // A context menu takes the focus only for a moment: the user is still editing.
    if (event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    m_focused = false;
    ApplyAlignment();
    QLineEdit::focusOutEvent(event);
    if (OnExit)
        OnExit(this);
}

void TEditAlign::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        update();
}
