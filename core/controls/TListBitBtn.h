#pragma once
// A button that drops down a menu of its Items (on any mouse button or the
// space bar) and reports the entry chosen. An item "-" separates the entries
// before it from those after it.
#include <QPushButton>
#include <QStringList>
#include <functional>

class QMenu;

class TListBitBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit TListBitBtn(QWidget* parent = nullptr);

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList& value) { m_items = value; }

    // Index in Items of the last entry chosen; -1 before any.
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value) { m_itemIndex = value; }

    // When on, the menu shows a check mark at ItemIndex.
    bool ItemChecked() const { return m_itemChecked; }
    void SetItemChecked(bool value) { m_itemChecked = value; }

    // Fired after a menu entry is chosen; ItemIndex holds it.
    std::function<void(TListBitBtn*)> OnChange;

    // The open menu while it is shown (for keyboard-free tests); else null.
    QMenu* ActiveMenu() const { return m_menu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void DropDown();

    QStringList m_items;
    int m_itemIndex = -1;
    bool m_itemChecked = false;
    QMenu* m_menu = nullptr;
};
