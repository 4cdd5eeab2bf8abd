#pragma once
// The program settings dialog: the issuer's data, document defaults, transfer
// form settings, print settings and the default numbering series, and the
// lists of the user's own banks and their accounts (kept by OwnBanks; changes
// are written at once, OK or not).
#include "core/settings/OwnBanks.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IniFile;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class THistoryComboBox;
class TNumEditAlign;
class TSetup;
class TSQLComboBox;

class TConfigForm : public QDialog
{
    Q_OBJECT
public:
    // Opening fills the pick lists from the database, loads the bank lists
    // (clearing a default that names no listed bank and account at once),
    // re-reads the settings and shows them.
    explicit TConfigForm(QWidget* parent = nullptr);
    ~TConfigForm() override;

    // The menu entry: creates the dialog, shows it modally and releases it.
    static int ShowModalDialog(QWidget* parent = nullptr);

    // Called after OK has saved the settings, for windows of higher layers
    // that show them (the goods stock functions, the document list's tab of
    // the user-named kind).
    static std::function<void()> AfterSave;

    // The bank lists, as the transfer forms and the document editor read them.
    static QStringList ReadBanks(const IniFile& ini);
    static QStringList ReadAccounts(const IniFile& ini, const QString& bankName);
    // Fills the bank and account lists of an editor from the settings' INI
    // file and selects bank and account; when either is not among them, both
    // lists show no selection and their edit texts hold the two values.
    static void FillOwnBankLists(QComboBox* banks, QComboBox* accounts, const QString& bank,
                                 const QString& account);
    // A bank chosen in such a list: when it is another bank than the one
    // whose accounts are listed, its accounts, the first one selected, and
    // true; the same bank again (Enter in the field) leaves the list as it is.
    static bool FillOwnAccounts(QComboBox* accounts, const QString& bank);

    // As OwnBanks checks them.
    static QString CheckNewBankName(const QString& name, const QStringList& banks);
    static QString CheckNewAccountNumber(const QString& number);
    static bool IsProgramSection(const QString& name);

    void LoadBanks();
    void RenumberBanks();
    void RenumberAccounts(const QString& bankName);

    // The help context of the page shown.
    int HelpContext() const;

    // Pages.
    QTabWidget* pcConfig = nullptr;
    QWidget* tsUzytkownik = nullptr;
    QWidget* tsPodstawowe = nullptr;
    QWidget* tsPrzelewy = nullptr;
    QWidget* tsDodatkowe = nullptr;
    QWidget* tsCiagi = nullptr;

    // "&Użytkownik"
    QLineEdit* edtCompany = nullptr;
    QLineEdit* edtStreet = nullptr;
    QLineEdit* edtZip = nullptr;
    QLineEdit* edtPostOffice = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtNIP = nullptr;
    QLineEdit* edtRegon = nullptr;
    QCheckBox* chkVAT = nullptr;
    QComboBox* cboBank = nullptr;
    QToolButton* btnAddBank = nullptr;
    QToolButton* btnDelBank = nullptr;
    QComboBox* cboAccount = nullptr;
    QToolButton* btnAddAccount = nullptr;
    QToolButton* btnDelAccount = nullptr;
    QPushButton* btnSetDefault = nullptr;

    // "&Podstawowe"
    THistoryComboBox* cboPlatnosc = nullptr;
    QSpinBox* spnPayDays = nullptr;
    TSQLComboBox* cboWaluta = nullptr;
    THistoryComboBox* cboVAT = nullptr;
    QButtonGroup* rgPrintDocAs = nullptr;
    QRadioButton* rbOryginal = nullptr;
    QRadioButton* rbKopia = nullptr;
    QRadioButton* rbOryginalKopia = nullptr;
    QRadioButton* rbOryginalKopie = nullptr;
    QSpinBox* spnIleKopii = nullptr;
    QPlainTextEdit* memGlobalComment = nullptr;
    QComboBox* cboVATUPRStyle = nullptr;   // hidden

    // "Przelewy"
    QComboBox* cboTypPrzelewu = nullptr;
    QCheckBox* chkPrzZageszcz = nullptr;
    QCheckBox* chkPrzelewDrukujDate = nullptr;
    TNumEditAlign* nedPrzelewMarginLeft = nullptr;
    TNumEditAlign* nedPrzelewMarginRight = nullptr;
    TNumEditAlign* nedPrzelewMarginTop = nullptr;
    TNumEditAlign* nedPrzelewMarginBottom = nullptr;
    TNumEditAlign* nedPrzelew_dX = nullptr;
    TNumEditAlign* nedPrzelew_dY = nullptr;

    // "&Dodatkowe"
    QLineEdit* edtHeaderCityText = nullptr;
    QLineEdit* edtFirmaUser1 = nullptr;
    QLineEdit* edtFirmaUser2 = nullptr;
    QLineEdit* edtDocUser1 = nullptr;
    QLineEdit* edtDocUser2 = nullptr;
    QLineEdit* edtDocUser3 = nullptr;
    QLineEdit* edtDocUser4 = nullptr;
    QLineEdit* edtDocUser5 = nullptr;
    QSpinBox* spnHeaderShade = nullptr;
    QSpinBox* spnPrintMarginLeft = nullptr;
    QSpinBox* spnPrintMarginRight = nullptr;
    QSpinBox* spnPrintMarginTop = nullptr;
    QSpinBox* spnPrintMarginBottom = nullptr;
    QSpinBox* spnPrintSpecMarginLeft = nullptr;
    QLineEdit* edtUserDocName = nullptr;
    QCheckBox* chkCheckMagazyn = nullptr;
    QRadioButton* rbCenyNetto = nullptr;
    QRadioButton* rbCenyBrutto = nullptr;
    QRadioButton* rbRabatOdCeny = nullptr;
    QRadioButton* rbRabatOdWartosci = nullptr;
    QCheckBox* chkZapisujInfoORabacie = nullptr;
    QCheckBox* chkNoBackupRem = nullptr;
    QCheckBox* chkMaxPrintPreview = nullptr;
    QCheckBox* chkZaokraglajNettoJednWal = nullptr;
    QCheckBox* chkZaokraglajNettoJednZBrutto = nullptr;
    QCheckBox* chkSumVATPoz = nullptr;
    QCheckBox* chkFirmaAutoSave = nullptr;

    // "Domyślne Ciągi Numeracji"
    TSQLComboBox* cboDomCiagProForma = nullptr;
    TSQLComboBox* cboDomCiagFakturyVat = nullptr;
    TSQLComboBox* cboDomCiagRachunki = nullptr;
    TSQLComboBox* cboDomCiagKorektyVat = nullptr;
    TSQLComboBox* cboDomCiagKorektyRach = nullptr;
    TSQLComboBox* cboDomCiagDokUzytk = nullptr;
    QLabel* lblDomCiagDokUzytk = nullptr;
    TSQLComboBox* cboDomCiagKP = nullptr;   // hidden
    TSQLComboBox* cboDomCiagKW = nullptr;   // hidden

    QPushButton* btnHelp = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildUserPage();
    void BuildBasicPage();
    void BuildTransferPage();
    void BuildExtraPage();
    void BuildSeriesPage();

    void SetControlsFromSetup();
    void CopyControlsToSetup();
    // The controls that show one member each, and their members: shown from
    // the settings, or copied into them (toSetup).
    void ExchangeSetup(TSetup& s, bool toSetup);

    void BankChosen();
    void SelectOwnAccount(const QString& bank, const QString& account);
    void AddBank();
    void DelBank();
    void AddAccount();
    void DelAccount();
    void SetDefaultClicked();
    bool Added(bool written, const QString& refusal);
    void PrintDocAsChosen();
    void OkClicked();

    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<OwnBanks> m_banks;
    bool m_loadingBanks = false;
};
