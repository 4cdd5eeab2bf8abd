#pragma once
// The fill-in dialog of a layout page: one labelled edit per text object,
// so that all the page's texts can be typed in one place.
#include <QDialog>

class QScrollArea;
class QVBoxLayout;

class TdlgObjFill : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContextId = 12340;

    explicit TdlgObjFill(QWidget* parent = nullptr);

    // Adds one row: a label "lbl<n>" reading "Etykieta" and an empty edit
    // "Edt<n>", rows numbered from 1.
    void AddRow();
    int RowCount() const { return m_rows; }

    QScrollArea* ScrollBox;

private:
    QWidget* m_box;
    int m_rows = 0;
};
