#pragma once
// A one-line value label that never cuts its text without a mark: a text
// wider than the label ends in "…", and the whole text is the label's tip.
// text() stays the whole text.
#include <QLabel>

class TElideLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElideLabel(QWidget* parent = nullptr);

    // The text as the label draws it at its present width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void UpdateTip();
};
