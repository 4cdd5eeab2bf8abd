#pragma once
// The editor of one transfer order or cash-deposit form: debtor, creditor,
// title, date and amount; it stores the form and prints it.
#include "core/operators/TOperForm.h"
#include "payments/transfers/PrzelewDoc.h"
#include "payments/transfers/TPrzelew.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class TDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QAction;
namespace report { class ReportSystem; }

class TPrzelewForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrzelewForm(QWidget* parent = nullptr);
    ~TPrzelewForm() override;

    // ---- interfaces ----
    void NewTransfer();
    // False (with a warning, nothing shown) when the form is gone.
    bool EditTransfer(int przelewNo);
    // True when the form is stored.
    bool SaveTransfer();
    void PrintTransfer();
    // The window filled as NewTransfer / EditTransfer do, without showing it.
    void PrepareNew();
    bool PrepareEdit(int przelewNo);
    // The bank list and the account list from the own banks of the INI file.
    void LoadBanks();
    // The creditor's or the debtor's fields from the customer file (the picks).
    void ShowCustomer(int kodFi, bool creditor);
    // What the printer receives from the window.
    void FillPrinter(TPrzelew& p) const;

    // ---- state ----
    bool NewMode = true;
    int CreditorNo = -1;
    int DebtorNo = 0;
    QString DebtorBank;
    QString DebtorAccount;
    PrzelewDoc Doc;                    // the stored form (its key once stored)
    TRights Rights;                    // the operator's; none given: everything allowed

    // ---- controls ----
    QRadioButton* rbnPrzelew = nullptr;
    QRadioButton* rbnWplata = nullptr;
    QComboBox* cbTypPrzelewu = nullptr;
    QCheckBox* cbZageszczaj = nullptr;
    QCheckBox* cbDrukujDate = nullptr;
    QComboBox* cbIleOdcinkow = nullptr;
    QLabel* lblUwaga = nullptr;
    QList<QLabel*> lblLimits;
    QLineEdit* edtDluznikNazwa = nullptr;
    QLineEdit* edtDluznikAdres1 = nullptr;
    QLineEdit* edtDluznikAdres2 = nullptr;
    QComboBox* cbDluznikBank = nullptr;
    QComboBox* cbDluznikRachunek = nullptr;
    QPushButton* btnDluznikKartoteka = nullptr;
    QLineEdit* edtWierzycielNazwa = nullptr;
    QLineEdit* edtWierzycielAdres1 = nullptr;
    QLineEdit* edtWierzycielAdres2 = nullptr;
    QLineEdit* edtWierzycielBank = nullptr;
    QLineEdit* edtWierzycielRachunek = nullptr;
    QPushButton* btnWierzycielKartoteka = nullptr;
    QPlainTextEdit* memTytulem = nullptr;
    TDateEdit* dtpData = nullptr;      // may be empty: no date
    QLineEdit* edtKwota = nullptr;
    QPushButton* btnDrukuj = nullptr;
    QPushButton* btnZapisz = nullptr;
    QAction* miNowyDokument = nullptr;
    QAction* miPoprawki = nullptr;
    QPushButton* btnZamknij = nullptr;
    report::ReportSystem* ReportPrinter = nullptr;
    TPrzelew Przelew1;

signals:
    // The window closed: a list of the forms reopens.
    void closedAfterChange();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ApplyTypeRules();
    void SetChanged();
    void SetDebtorFree(bool free);
    void PickCreditor();
    void PickDebtor();
    bool SaveAs(bool asNew);
    bool ReadAmount(double* value);

    bool m_loading = false;
};

extern TPrzelewForm* PrzelewForm;
