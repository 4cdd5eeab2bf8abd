#pragma once
// A list box whose items may hold tab characters; the tab stops are given in
// percent of the control's width ("26, 81") and follow it when it is resized.
#include <QFontMetrics>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QString>
#include <array>
#include <stdexcept>

// A bad TabPercentages value; message() is the text to show.
class EOrderException : public std::runtime_error
{
public:
    explicit EOrderException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class TTabListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TTabListBox(QWidget* parent = nullptr);

    // Up to 10 whole numbers from 0 to 200, rising, separated by commas or
    // blanks; further ones are ignored. A bad list throws EOrderException and
    // changes nothing. Reads back as "26, 81".
    QString TabPercentages() const;
    void SetTabPercentages(const QString& value);

    // The ten stored percentages, unused places 0.
    const std::array<int, 10>& Percentages() const { return m_percent; }

    // The stops in dialog units (a dialog unit is a quarter of the dialog base
    // unit): width * p / base / 25 for each p > 0, at the present width.
    QList<int> TabStops() const;

    // An item's tab-separated texts placed in their columns: each starts at
    // its tab stop (in pixels from the text's left edge) and is shortened
    // with an ellipsis where it would reach the next column or the right
    // edge. Texts beyond the last stop join the last column.
    struct Cell
    {
        int x = 0;
        QString text;
    };
    static QList<Cell> LayOutColumns(const QString& item, const QList<qreal>& stops, int width,
                                     const QFontMetrics& metrics);
    // The columns of an item as they are drawn, x in viewport pixels.
    QList<Cell> ItemColumns(int row) const;
    QList<Cell> ItemColumns(const QStyleOptionViewItem& option, const QString& text) const;

    // The horizontal dialog base unit: the average character width of the
    // application's default font, unless set.
    int DialogBaseUnit() const;
    void SetDialogBaseUnit(int pixels);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<int, 10> m_percent{};
    int m_baseUnit = 0;
};
