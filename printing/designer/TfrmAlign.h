#pragma once
// The small alignment palette of a layout page: six buttons that align the
// page's selected objects to its reference object.
#include <QWidget>
#include <functional>

class QToolButton;

class TfrmAlign : public QWidget
{
    Q_OBJECT
public:
    // align runs the alignment of the given mode on the page that opened it.
    TfrmAlign(const QString& caption, std::function<void(int)> align, QWidget* parent = nullptr);

    QToolButton* spdbtn1;
    QToolButton* spdbtn2;
    QToolButton* spdbtn3;
    QToolButton* spdbtn4;
    QToolButton* spdbtn5;
    QToolButton* spdbtn6;

private:
    std::function<void(int)> m_align;
};
