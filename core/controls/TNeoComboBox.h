#pragma once
// A combo box that reports a finished selection: OnListPick fires when the
// user selects an item (from the list or with the keyboard), never when the
// program sets the current item.
#include <QComboBox>
#include <functional>

class TNeoComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TNeoComboBox(QWidget* parent = nullptr);

    std::function<void(TNeoComboBox*)> OnListPick;

protected:
    virtual void ListPick();
};
