#pragma once
// A bevel (box, etched frame or line) with an optional caption set into its top edge.
#include <QColor>
#include <QString>
#include <QWidget>

class TBevelNCaption : public QWidget
{
    Q_OBJECT
public:
    enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
    enum TBevelStyle { bsLowered, bsRaised };

    explicit TBevelNCaption(QWidget* parent = nullptr);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle style);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QColor Color() const;
    void SetColor(const QColor& color);

    // Top of the bevel: half the font's point size with a caption, 1 without.
    int BevelTop() const;
    // Where the caption is written (empty without a caption).
    QRect CaptionRect() const;

    QSize sizeHint() const override { return {50, 50}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
    QString m_caption;
    QColor m_color;
};
