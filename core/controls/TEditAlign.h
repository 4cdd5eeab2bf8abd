#pragma once
// An edit that shows its text right-aligned or centred while it does not have
// the focus, and left-aligned while the user types in it.
#include <QLineEdit>
#include <functional>

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TEditAlign : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEditAlign(QWidget* parent = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);

    // True between focus entry and exit.
    bool Focused() const { return m_focused; }

    // Fired last when the focus leaves, after the text is shown aligned again
    // (and, in the numeric edit, after the typed number is taken).
    std::function<void(TEditAlign*)> OnExit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyAlignment();

    TAlignment m_alignment = taLeftJustify;
    bool m_focused = false;
};
