#pragma once
// The cash document editor: a new cash receipt (KP) or payment (KW), or the
// correction of one not yet in a daily cash report; its lines typed or taken
// from a sales document's payment; saved with its number in one transaction.
#include "payments/cashdesk/TKasaDok.h"

#include <QDialog>
#include <memory>

class TDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TfrmKasaSpecEdit;
namespace report { class ReportSystem; }

class TfrmDokKasowy : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrClose = 2;
    static constexpr int kHelpContext = 72;
    static constexpr int kHelpContextKP = 76;
    static constexpr int kHelpContextKW = 77;

    explicit TfrmDokKasowy(QWidget* parent = nullptr);
    ~TfrmDokKasowy() override;

    // ---- state ----
    bool NewMode = true;
    bool EditorIsKP = true;
    int PickedCustomer = 0;
    int LineHeight = 0;
    bool Modified = false;
    bool Saved = false;
    TKasaDok& Dok() { return *m_dok; }

    // ---- controls (objectName = member name) ----
    QLabel* lblRodzaj = nullptr;            // the kind, in its colour
    QLineEdit* edtNumer = nullptr;          // "Numer:"
    QToolButton* sbKartoteka = nullptr;     // "&Kartoteka"
    QLineEdit* edtKontrahent = nullptr;     // "Pokwitowanie dla:"
    QLineEdit* edtSporzadzil = nullptr;     // "Sporządził:"
    TDateEdit* dtpData = nullptr;           // "Data:"
    QLineEdit* edtKontoFK = nullptr;        // "Konto w FK:"
    QTableWidget* grdSpec = nullptr;        // the lines
    QToolButton* btnDodaj = nullptr;
    QToolButton* btnUsun = nullptr;
    QToolButton* btnPopraw = nullptr;
    QToolButton* btnFaktura = nullptr;      // a sales document's payment, KP only
    QLabel* lblSuma = nullptr;              // "Suma:"
    QPushButton* btnDrukuj = nullptr;       // "&Drukuj"
    QPushButton* btnZapisz = nullptr;       // "Za&pisz", in the place of "&Drukuj"
    QPushButton* btnZamknij = nullptr;      // "Zamknij"

    // The window's report system; printing binds the document to it for one run.
    report::ReportSystem* Report = nullptr;

    // The line editor, made on first use and kept.
    TfrmKasaSpecEdit* SpecEdit();

    // ---- interfaces ----
    // Resets the window for a new document of the kind and shows it modally.
    void NewDocument(bool isKP);
    // The stored document, for correction; the caller shows the window.
    // A key not stored raises DocumentError.
    void LoadDocument(int numer);
    // Fills the window for a new document without showing it.
    void PrepareNewDocument(bool isKP);
    bool DateAllowed() const;

    // ---- commands ----
    void KartotekaClick();
    void AddLineClick();
    void EditLineClick();
    void DeleteLineClick();
    void InvoicePaymentClick();
    void SaveClick();
    void PrintClick();

    // Takes the stored customer into the window and the document.
    void ShowCustomer(int kodFi);
    // The grid, its row heights, "Suma:" and the line buttons.
    void RefreshLines();
    // The line the correct and delete commands work on.
    int SelectedLine() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    void ShowKind();
    void SetModified();
    void ShowSaveOrPrint(bool save);
    // One transaction; false after a refusal or failure, shown with failureText.
    bool SaveDocument(const QString& failureText);

    std::unique_ptr<TKasaDok> m_dok;
    TfrmKasaSpecEdit* m_specEdit = nullptr;
    bool m_loading = false;
    int m_defaultRowHeight = 0;
};
