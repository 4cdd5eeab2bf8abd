#pragma once
// A framed group of radio buttons (the document editor's price kinds, the
// backup window's choices).
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QRadioButton;

// A framed group of radio buttons with the index of the one chosen.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    // The buttons one under another, or side by side when horizontal.
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr,
                Qt::Orientation orientation = Qt::Vertical);
    int ItemIndex() const;
    void SetItemIndex(int index);
    void SetItemText(int index, const QString& text);
    QRadioButton* Button(int index) const { return m_buttons.value(index); }
signals:
    // The user chose an item.
    void clicked(int index);

private:
    QList<QRadioButton*> m_buttons;
};
