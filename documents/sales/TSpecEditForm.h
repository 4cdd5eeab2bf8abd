#pragma once
// The line editor: one line of a sales document entered by hand, taken from
// the goods catalogue with its price converted into the document's currency,
// priced from the goods' price list, or turned into a commission line.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDocument;
class TEditAlign;
class THistoryComboBox;
class TListBitBtn;
class TNumEditAlign;
class TSQLComboBox;
class TSpecItem;
struct CommissionLine;

// The goods row taken from the catalogue by "&Towary".
struct PickedGoods
{
    int KodTw = 0;
    QString Indeks;
    QString Sww;
    QString Nazwa;           // memo text, lines separated by line feeds
    QString Symbol;
    QString jm;
    double Cena = 0;
    QString Waluta;          // the currency the price is in
    double Rabat = 0;
    QString VATst;
};

class TSpecEditForm : public QDialog
{
    Q_OBJECT
public:
    // Modal results of EditItem.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TSpecEditForm(QWidget* parent = nullptr);
    ~TSpecEditForm() override;

    // Edits the line (a copy the caller keeps only on OK) in the document's
    // currency with the document's factor; the document gives the lines a
    // commission can be computed from. Returns mrOk or mrCancel.
    int EditItem(TSpecItem* line, TDocument* doc, const QString& docCurrency, double rateFactor);
    // The same with DocCurrency, RateFactor and Doc as they are set.
    int EditItem(TSpecItem* line);

    // Fills the controls from the line (everything EditItem does before it
    // shows the window) and, after OK, writes them back into it.
    void LoadItem(TSpecItem* line);
    void StoreItem();

    // Copies every control into the edited line and refreshes the results;
    // nothing while loading.
    void SetSpecItem();

    // A price in the currency `symbol` converted into DocCurrency, noted in
    // the name memo. Empty when nothing was converted: the user closed the
    // rate picker without "&Użyj" or the rate picked is 0 (with a warning).
    std::optional<double> ConvertPrice(const QString& symbol, double price);

    // Takes the goods into the controls as "&Towary" does after the pick.
    void TakeGoods(const PickedGoods& goods);

    // The name memo's lines and its text as the line model reads it.
    QStringList MemoLines() const;
    void SetMemoLines(const QStringList& lines);
    QString MemoText() const;

    TSpecItem* EditedItem = nullptr;
    bool Loading = false;
    QString DocCurrency;
    double RateFactor = 1.0;
    TDocument* Doc = nullptr;

    // Controls, named as the window knows them.
    QPlainTextEdit* Nazwa = nullptr;
    TEditAlign* Symbol = nullptr;
    TEditAlign* Indeks = nullptr;
    TEditAlign* SWW = nullptr;
    THistoryComboBox* jm = nullptr;
    TNumEditAlign* Cena = nullptr;
    TSQLComboBox* cboWalutaPoz = nullptr;
    TNumEditAlign* rabat = nullptr;
    TNumEditAlign* Ilosc = nullptr;
    THistoryComboBox* VATst = nullptr;
    QCheckBox* nCzyVAT = nullptr;
    QLabel* CenaNetto = nullptr;
    QLabel* WartoscBrutto = nullptr;
    QPushButton* btnTowaryPick = nullptr;
    QPushButton* btnProwizja = nullptr;
    TListBitBtn* btnCeny = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Handlers.
    void OKBtnClick();
    void btnTowaryPickClick();
    void btnCenyClick();
    void btnProwizjaClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LoadCurrencies();
    void SelectRate(const QString& rate);
    void RefreshResults();
    void SetPriceEntries(const QStringList& entries);
    void ApplyCommission(const CommissionLine& c);
    double NumberOf(const TNumEditAlign* edit) const;
};
