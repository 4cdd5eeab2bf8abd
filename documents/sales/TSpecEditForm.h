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

// --- plain rules of the window, called directly by tests -------------------

// The name lines of the name memo's text (lines separated by CR LF): a line
// ending with a blank goes on on the next line, a closing line break makes no
// empty entry, and no break is made within the last four characters.
QStringList SplitNameLines(const QString& s);

// The memo lines added after a price conversion: an empty line, the base
// price with its currency and the rate with 4 decimals.
QStringList PriceConversionNote(const QString& symbol, double basePrice, double rate, const QString& docCurrency);

// The memo lines of the discount note: an empty line, the base price as its
// field shows it with the currency, and the discount as its field shows it.
QStringList DiscountNote(const QString& priceText, const QString& currencyText, const QString& discountText);
// Takes an earlier discount note (and the empty line in front of it) out of
// the lines; true when there was one.
bool RemoveDiscountNote(QStringList& lines);

// A commission line computed from line lineNo of a document: the name, the
// symbol "PROWIZJA", the price (of the net value, or of the gross value on a
// document with gross prices), quantity 1 and unit "-".
struct CommissionLine
{
    QStringList Nazwa;
    QString Symbol;
    double Cena = 0;
    double Ilosc = 1;
    QString jm;
    bool ClearDiscount = false;   // gross documents: the line carries no discount
};
CommissionLine MakeCommissionLine(const TSpecItem& source, int lineNo, double percent);

// The "&Ceny" entries of a goods' price list, in the list's order:
// FormatMoney(Cena) + " : " + Nazwa.
QStringList GoodsPriceEntries(int kodTw);
// The price an entry stands for (the text before the first ":"), rounded to
// grosze when asked to.
double PriceOfEntry(const QString& entry, bool round);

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
