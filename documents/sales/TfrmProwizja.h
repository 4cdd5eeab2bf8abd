#pragma once
// The commission window: a percentage and the document line the commission
// is computed from.
#include <QDialog>

class QPushButton;
class TDocument;
class TNumEditAlign;
class TVLMStringGrid;

class TfrmProwizja : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProwizja(const TDocument* doc, QWidget* parent = nullptr);

    // The percentage typed.
    double Percent() const;
    // The 1-based number of the line chosen (the grid's current row); 0 when none.
    int ChosenLine() const;

    // One grid row per document line: number, first name line, gross value.
    void FillGrid();

    TNumEditAlign* edtProcent = nullptr;
    TVLMStringGrid* grdPozycje = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnAnuluj = nullptr;
    QPushButton* btnPomoc = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TDocument* m_doc;
};
