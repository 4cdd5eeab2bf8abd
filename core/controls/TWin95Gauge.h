#pragma once
// A progress gauge made of separate boxes, as in the rebuild and progress windows.
#include <QColor>
#include <QWidget>

class TWin95Gauge : public QWidget
{
    Q_OBJECT
public:
    explicit TWin95Gauge(QWidget* parent = nullptr);

    int Progress() const { return m_progress; }
    void SetProgress(int value);
    int MinValue() const { return m_minValue; }
    void SetMinValue(int value);
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int value);
    QColor BoxColor() const { return m_boxColor; }
    void SetBoxColor(const QColor& color);
    QColor Color() const;
    void SetColor(const QColor& color);

    // Box layout for the current size (the height is first raised to 6 when smaller).
    struct Layout
    {
        int boxH = 0;
        int boxW = 0;
        int boxCount = 0;
        int pad = 0;
    };
    Layout BoxLayout() const;
    int Percent() const;
    int LitBoxes() const;
    // Where box `index` is drawn, in the gauge's own coordinates (one pixel narrower
    // than its step, which leaves the gap to the next box).
    QRect BoxRect(int index) const;

    QSize sizeHint() const override { return {104, 23}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_progress = 0;
    int m_minValue = 0;
    int m_maxValue = 100;
    QColor m_boxColor{0x00, 0x00, 0x80};
    QColor m_color;
};
