#pragma once
// The document editor "Wprowadzanie dokumentu": the one window in which a
// sales document is written, corrected, saved and printed. Modeless and kept
// for the whole run; it owns the one sales document object of the program.
#include "core/controls/TDateEdit.h"
#include "core/controls/TRadioGroup.h"
#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
namespace report { class ReportSystem; }
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TDocument;
class TEditAlign;
class THistoryComboBox;
class TNiceTab;
class TNumEditAlign;
class TSQLComboBox;
class TSpecEditForm;
class TVLMStringGrid;

// A date field of the document; an empty or zero date of the document shows
// nothing and Date() is then invalid. Empty::Refused fields need a date.
class TNullableDateEdit : public TDateEdit
{
    Q_OBJECT
public:
    explicit TNullableDateEdit(QWidget* parent = nullptr, Empty empty = Empty::Allowed);
    QDate Date() const { return date(); }
    void SetDate(const QDate& date);
};

// A caption that reacts to a click.
class TClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TDokumentForm : public QWidget
{
    Q_OBJECT
public:
    // The help page of issuing a document (a topic of our own).
    static constexpr int kHelpContext = 20002;
    explicit TDokumentForm(QWidget* parent = nullptr);
    ~TDokumentForm() override;

    // The program's editor, made by the start-up on first use; null before
    // the start-up has made the main window.
    static TDokumentForm* Editor();

    // ---- entry points ----
    // Main window: a new document, unless the user keeps the one being written.
    void NewDocument();
    // Document list: loads the document and shows it for correction.
    void EditCurrentDocument(int documentNo);
    // Document list: loads the document and prints it without showing the
    // window; LastPrintDone tells whether it printed.
    void PrintCurrentDocument(int documentNo);

    // ---- hooks wired by the program's start-up ----
    // Prints the document the editor holds (the report dispatcher); true when
    // it printed. While it is not set, printing from the editor is disabled.
    static std::function<bool(TDokumentForm& form)> PrintDocument;
    // Shows the saved document in the document list: the list's tab of its
    // kind (0 ProForma, 1 VAT invoices, 2 bills, 3 corrections, 4 user kind)
    // and the document's key.
    static std::function<void(int documentNo, int kindTab)> ShowSavedDocument;

    // ---- the document and the editor's state ----
    TDocument* Doc = nullptr;
    bool Loading = false;
    bool LastPrintDone = false;
    // The report system the document, the registers and the lists print through.
    report::ReportSystem* ReportPrinter = nullptr;
    bool Modified() const { return m_modified; }
    // The line editor of the line commands, made on its first use.
    TSpecEditForm* SpecEditor();

    // ---- routines ----
    void LoadDocument(int documentNo);
    // Asks ConfirmDiscard, loads the document and prepares the editor; on a
    // failed load the error shows and the editor is left empty. False when
    // the command must not go on.
    bool LoadForCommand(int documentNo);
    void ClearEditor();
    void PrepareEditor();
    void SetModified(bool modified);
    // True when nothing is unsaved, or the user agrees to drop it.
    bool ConfirmDiscard();
    void ShowPayer(int kodFi);
    void ShowRecipient(int kodFi);
    // The number field may be typed in: always with HandNumber, else while the
    // period holds no numbered document of the kind.
    void UpdateNumberField();
    void SelectCurrencyBySymbol(QComboBox* combo, const QString& symbol);
    void LoadBanks();

    // Lines.
    void AddLine();
    void ChangeLine();
    void DeleteLine();
    void SetRowHeights();
    void ShowLineDetail(int row);   // 1-based; 0 or beyond the lines: nothing shown
    void RefreshTotals();
    int CurrentLine() const;        // 1-based, 0 without lines
    void SetCurrentLine(int row);
    // Height of one more name line, and of a row of one name line.
    int LineHeight() const;
    int DefaultRowHeight() const;

    // Handlers.
    void FirmySBClick();
    void OdbiorcaSBClick();
    void DocTypeLabelClick();
    void RecalcDates();
    void DataPlatDateChange();
    void SimpleChange(QObject* sender);
    void ZaplacChange();
    void rdgCenyNettoClick();
    void rdgRabatOdCenyClick();
    void cboWalutaDokumentuListPick();
    void cboNazwaBankuChange();
    void SelectTab(int index);      // 0-based: the tab and its page
    // The main button: saves while the document has changes, else prints.
    void PrintSaveBitBtnClick();
    void CloseCancelBitBtnClick();

    // ---- the save command ----
    // Right, payer, back-dated question, bank texts, SaveDocument and the
    // jump to the saved document in the list. True when the document was saved.
    bool SaveCommand();
    // The save dialog, the save mode, the stock check and the save with its
    // stock issue in one transaction. True when saved; a cancelled dialog, a
    // No to the stock notice or a failure leave everything as it was.
    bool SaveDocument();
    // One stock issue per line whose goods are in the catalogue (when the
    // stock check setting is on); inside the save's transaction.
    void IssueStock();
    // Prints through PrintDocument after the right check.
    bool PrintCommand();

    // ---- controls (objectName = member name) ----
    // top bar
    QToolButton* AddSpecSB = nullptr;
    QToolButton* KorSpecSB = nullptr;
    QToolButton* DelSpecSB = nullptr;
    QLabel* TotalAmount = nullptr;
    QToolButton* spbParamDruk = nullptr;
    QPushButton* PrintSaveBitBtn = nullptr;
    QPushButton* CloseCancelBitBtn = nullptr;
    // header
    TEditAlign* FakNumer = nullptr;
    TClickLabel* DocTypeLabel = nullptr;
    TNullableDateEdit* DataWyst = nullptr;
    TNullableDateEdit* DataSprz = nullptr;
    QSpinBox* IleDni = nullptr;
    TNullableDateEdit* DataPlat = nullptr;
    THistoryComboBox* Forma_plat = nullptr;
    QPushButton* FirmySB = nullptr;
    QLabel* Platnik = nullptr;
    QLabel* EditPlatAdr_nazwa = nullptr;
    QLabel* EditPlatAdr_ulica = nullptr;
    QLabel* EditPlatAdr_adres = nullptr;
    QLabel* EditPlatNIP = nullptr;
    QLabel* EditPlatRegon = nullptr;
    QLabel* VAT_upowaz = nullptr;
    QCheckBox* CBPlatVAT = nullptr;
    QLabel* OperFirstName = nullptr;
    QLabel* OperLastName = nullptr;
    TNiceTab* NiceTab1 = nullptr;
    QStackedWidget* Notebook = nullptr;
    // page "Pozycje"
    TVLMStringGrid* SpecGrid = nullptr;
    QFrame* DetailPanel = nullptr;
    QLabel* CenaBazowa = nullptr;
    QLabel* Rabat = nullptr;
    QLabel* CenaJedn = nullptr;
    QLabel* CenaBrutto = nullptr;
    QLabel* Ilosc = nullptr;
    QLabel* WartoscNetto = nullptr;
    QLabel* StawkaVAT = nullptr;
    QLabel* WartoscVAT = nullptr;
    QLabel* WartoscBrutto = nullptr;
    QMenu* SpecPopup = nullptr;
    QAction* miDodajPozycje = nullptr;
    QAction* miUsunPozycje = nullptr;
    QAction* miModyfikujPozycje = nullptr;
    QAction* EnableSpecDetail = nullptr;
    QAction* miParametryWydruku = nullptr;
    // page "Sumy"
    QLineEdit* EditZamow_znak = nullptr;
    TNullableDateEdit* EditZamow_data = nullptr;
    QLineEdit* EditOsoba = nullptr;
    QPushButton* OdbiorcaSB = nullptr;
    QLabel* Odbiorca = nullptr;
    QLabel* EditOdbiorcaAdr_nazwa = nullptr;
    QLabel* EditOdbiorcaAdr_ulica = nullptr;
    QLabel* EditOdbiorcaAdr_adres = nullptr;
    TVLMStringGrid* VatSumGrid = nullptr;
    QPlainTextEdit* EditInfo = nullptr;
    QRadioButton* ZaplaconaCB = nullptr;
    QRadioButton* NieZaplacCB = nullptr;
    TNullableDateEdit* edtZaplataData = nullptr;
    TNumEditAlign* edtZaplataKwota = nullptr;
    // page "Dodatki"
    TNullableDateEdit* edtZaliczkaData = nullptr;
    TNumEditAlign* edtZaliczkaKwota = nullptr;
    QLineEdit* edtUser_1 = nullptr;
    QLineEdit* edtUser_2 = nullptr;
    QLineEdit* edtUser_3 = nullptr;
    QLineEdit* edtUser_4 = nullptr;
    QLineEdit* edtUser_5 = nullptr;
    QLabel* lblUser_1 = nullptr;
    QLabel* lblUser_2 = nullptr;
    QLabel* lblUser_3 = nullptr;
    QLabel* lblUser_4 = nullptr;
    QLabel* lblUser_5 = nullptr;
    QComboBox* cboNazwaBanku = nullptr;
    QComboBox* cboRachunek = nullptr;
    TSQLComboBox* cboWalutaDokumentu = nullptr;
    TRadioGroup* rdgCenyNetto = nullptr;
    TRadioGroup* rdgRabatOdCeny = nullptr;

    // The payer and recipient codes shown (0 when none).
    int PayerCode() const { return m_payerCode; }
    int RecipientCode() const { return m_recipientCode; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class LoadingScope;
    void BuildWindow();
    QWidget* BuildHeader();
    QWidget* BuildLinesPage();
    QWidget* BuildTotalsPage();
    QWidget* BuildExtrasPage();
    void HookControls();
    void WatchKeys(QWidget* root);
    bool HandleFormKey(QKeyEvent* event);
    void FormActivate();
    void FitNameColumn();
    void ShowKindCaption();
    void ShowOperator(int operatorNo);
    void ShowPaidState();
    void StoreDates();
    void LoadCurrencyList();
    void TakeCurrencyRate(int walutaTabelaNo, const QDate& date);
    void UpdateMainButton();
    void ShowError(const std::exception_ptr& error);

    std::unique_ptr<TDocument> m_doc;
    TSpecEditForm* m_specEditor = nullptr;
    bool m_modified = true;
    int m_payerCode = 0;
    int m_recipientCode = 0;
};

// The document editor of the program (null until it is first used; reach it
// through TDokumentForm::Editor()).
extern TDokumentForm* DokumentForm;
