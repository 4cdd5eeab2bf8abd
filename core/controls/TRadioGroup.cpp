/*
 * Builds a framed group of radio buttons from a list of captions and keeps them in creation order,
 * so a button's place in m_buttons is its item index for ItemIndex, SetItemIndex, SetItemText,
 * Button and the clicked signal.
 */
#include "core/controls/TRadioGroup.h"

#include <QRadioButton>
#include <QBoxLayout>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                         Qt::Orientation orientation)
    : QGroupBox(caption, parent)
{
    auto* layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                                  this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // objectName() is read during construction, so a name given to the group afterwards does
        // not reach its buttons.
        b->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(i));
        m_buttons << b;
        layout->addWidget(b);
        // i is captured by value, so each button reports its own position.
        connect(b, &QRadioButton::clicked, this, [this, i] { emit clicked(i); });
    }
}

int TRadioGroup::ItemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return i;
    // -1 when no button is checked, as before any SetItemIndex.
    return -1;
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index out of range is ignored and leaves the current choice as it is.
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
}

void TRadioGroup::SetItemText(int index, const QString& text)
{
    // QList::value gives nullptr for an index out of range, so such an index changes nothing.
    if (QRadioButton* b = m_buttons.value(index))
        b->setText(text);
}
