/*
 * Passes the user's activation of an item through the overridable ListPick to OnListPick, first
 * copying the item's text into the edit when the box is editable.
 */
#include "core/controls/TNeoComboBox.h"

#include <QLineEdit>

TNeoComboBox::TNeoComboBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index < 0)
            return;
        if (isEditable())
            setEditText(itemText(index));
        ListPick();
    });
}

void TNeoComboBox::ListPick()
{
    if (OnListPick)
        OnListPick(this);
}
