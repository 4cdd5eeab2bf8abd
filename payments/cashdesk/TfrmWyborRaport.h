#pragma once
// The choice of a daily cash report to print, with the opening balance.
#include <QDialog>

class QLineEdit;
class QPushButton;
class TVLMDBGrid;
namespace db { class GridModel; }
namespace report { class ReportSystem; }

class TfrmWyborRaport : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 72;
    explicit TfrmWyborRaport(QWidget* parent = nullptr);
    ~TfrmWyborRaport() override;

    TVLMDBGrid* grdRaporty = nullptr;
    QLineEdit* edtBO = nullptr;           // "Z Bilansu Otwarcia", disabled
    QPushButton* btnDrukuj = nullptr;
    QPushButton* btnZamknij = nullptr;
    report::ReportSystem* Report = nullptr;

    // Prints the selected report; the warning when there is none.
    void PrintSelected();
    int SelectedReport() const;

private:
    db::GridModel* m_model = nullptr;
};
