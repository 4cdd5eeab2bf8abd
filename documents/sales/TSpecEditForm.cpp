/*
 * Edits one line of a sales document (TSpecItem) in a modal window, and also holds the plain rules
 * that the window uses for names, notes, prices and commissions. EditItem loads the line with
 * Loading set, so signals fired while the controls are filled are ignored. After that, leaving a
 * field calls SetSpecItem, which writes every control back into the line and refreshes the net
 * unit price and gross value shown. OK may rewrite the discount note in the name before accept;
 * StoreItem then writes the final values, including the name split by SplitNameLines. Picking
 * goods, a price from the Ceny list or a commission fills the controls, then goes through
 * SetSpecItem. EditedItem is cleared when the window closes.
 */
#include "documents/sales/TSpecEditForm.h"

#include "core/startup/TSetup.h"
#include "core/Util.h"
#include "core/controls/TEditAlign.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TListBitBtn.h"
#include "core/controls/TNumEditAlign.h"
#include "core/controls/TSQLComboBox.h"
#include "documents/currencies/Currency.h"
#include "documents/sales/LineEditorRules.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TSpecItem.h"
#include "documents/sales/TfrmProwizja.h"
#include "documents/currencies/TfrmWalutaKurs.h"
#include "documents/goods/TTowaryForm.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PolishFormat.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Help topic that the F1 shortcut made in BuildControls opens.
constexpr int kLineHelpTopic = 32;

bool IsBlankOrControl(QChar c)
{
    // Every code point up to U+0020 counts: the space, tab, CR, LF and the other ASCII control
    // characters.
    return c.unicode() <= 0x20;
}

// Example: a tab, a space, "ab" and a CR give "ab". A string made only of such characters gives an
// empty string.
QString TrimControl(const QString& s)
{
    int from = 0;
    int to = s.size();
    while (from < to && IsBlankOrControl(s[from]))
        ++from;
    while (to > from && IsBlankOrControl(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

const TSetup& Settings()
{
    return DocumentSettings();
}

bool SameCurrency(const QString& a, const QString& b)
{
    // Two different spellings that IsZloty accepts count as one currency, so ConvertPrice leaves
    // such a price as it is.
    return a == b || (IsZloty(a) && IsZloty(b));
}

// CR LF pairs become LF before the split. An empty text gives no lines, where QString::split would
// give one empty line.
QStringList LinesOf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

} // namespace

// --- plain rules ------------------------------------------------------------

QStringList SplitNameLines(const QString& s)
{
    // Positions are 1-based as the rule is written.
    const int L = int(s.size());
    auto at = [&s](int p) { return s[p - 1]; };
    // Copies characters into the current line until a CR marks a break. The result has one entry
    // per line, and the CR LF pairs between lines are dropped.
    QStringList lines;
    QString current;
    int pos = 1;
    while (pos <= L) {
        // A CR just before the last character ends the scan, so the CR LF that MemoText puts after
        // every line adds no empty line. Example: "ab\r\ncd\r\n" gives "ab" and "cd".
        if (pos == L - 1 && at(pos) == QLatin1Char('\r'))
            break;
        current += at(pos);
        // Breaks are looked for only while more than four characters follow the position; closer
        // to the end, characters are copied as they are.
        if (L - pos > 4) {
            // A space before CR LF joins the line to the next one: the scan jumps to the LF and
            // goes on copying. So "ab \r\ncd\r\n" gives the single line "ab cd".
            if (at(pos) == QLatin1Char(' ') && at(pos + 1) == QLatin1Char('\r') && at(pos + 2) == QLatin1Char('\n'))
                pos += 2;
            // On a CR the line so far, with the CR, is trimmed of control characters and stored.
            // The LF after it is then skipped by the two increments.
            if (at(pos) == QLatin1Char('\r')) {
                lines << TrimControl(current);
                current.clear();
                pos += 1;
            }
        }
        pos += 1;
    }
    // The last line is stored untrimmed, and even when empty, so an empty input still gives one
    // empty line.
    lines << current;
    return lines;
}

QStringList PriceConversionNote(const QString& symbol, double basePrice, double rate, const QString& docCurrency)
{
    // Three lines appended to the name after a conversion: an empty separator, the base price with
    // its currency, and the rate from the symbol to the document currency with four decimals.
    return {QString(),
            QStringLiteral("cena bazowa: ") + FormatMoney(basePrice) + QLatin1Char(' ') + symbol,
            ui::format(QStringLiteral("wg kursu: 1%s =%4.4f %s"), {symbol, rate, docCurrency})};
}

QStringList DiscountNote(const QString& priceText, const QString& currencyText, const QString& discountText)
{
    return {QString(),
            QStringLiteral("Cena Podstawowa =") + priceText + QLatin1Char(' ') + currencyText,
            QStringLiteral("Procent Rabat =") + discountText + QLatin1Char('%')};
}

bool RemoveDiscountNote(QStringList& lines)
{
    // The search runs from the end, so only the last pair is removed. The empty line that
    // DiscountNote puts before the pair goes with it when present. The return value tells whether
    // a pair was found.
    for (int i = int(lines.size()) - 2; i >= 0; --i) {
        if (!lines[i].startsWith(QStringLiteral("Cena Podstawowa =")) ||
            !lines[i + 1].startsWith(QStringLiteral("Procent Rabat =")))
            continue;
        lines.remove(i, 2);
        if (i > 0 && TrimControl(lines[i - 1]).isEmpty())
            lines.removeAt(i - 1);
        return true;
    }
    return false;
}

CommissionLine MakeCommissionLine(const TSpecItem& source, int lineNo, double percent)
{
    CommissionLine c;
    c.Nazwa << ui::format(QStringLiteral("%s %4.2f%%"), {QString::fromUtf8("Prowizja w wysokości:"), percent})
            << ui::format(QStringLiteral("%s %4d."), {QStringLiteral("od pozycji faktury nr:"), lineNo});
    c.Symbol = QStringLiteral("PROWIZJA");
    // On gross prices the commission line's price is a gross price too.
    const double base = source.CenyNetto ? source.GetNet() : source.GetGross();
    // Example: 5 percent of a net-priced line whose GetNet is 200.00 gives a price of 10.00 for
    // one unit.
    c.Cena = RoundMoney(base * percent / 100);
    c.Ilosc = 1;
    c.jm = QStringLiteral("-");
    // Only lines on gross prices ask ApplyCommission to zero the discount; on net prices the
    // discount field keeps its value.
    c.ClearDiscount = !source.CenyNetto;
    return c;
}

QStringList GoodsPriceEntries(int kodTw)
{
    // Gives one entry per price of the goods in MAGCENY, in CenaNo order, written as the price, "
    // : " and the price name. Goods without prices give an empty list, which hides the Ceny
    // button.
    db::Query q(db::Database::main());
    q.setSql(QStringList{"select Cena, Nazwa", "from MAGCENY", "where TowarNo=:TowarNo", "order by CenaNo"});
    q.setParam("TowarNo", kodTw);
    q.open();
    QStringList entries;
    for (q.first(); !q.eof(); q.next())
        entries << FormatMoney(q.asDouble("Cena")) + QStringLiteral(" : ") + q.asString("Nazwa");
    q.close();
    return entries;
}

double PriceOfEntry(const QString& entry, bool round)
{
    // Reads back the price part that GoodsPriceEntries wrote, with 0 when it is not a number, and
    // rounds it only when asked.
    const double price = TextToFloatDef(GetToken(entry, QStringLiteral(":"), 1), 0);
    return round ? RoundMoney(price) : price;
}

// --- the window -------------------------------------------------------------

TSpecEditForm::TSpecEditForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpecEditForm"));
    setWindowTitle(QStringLiteral("Wprowadzanie pozycji"));
    BuildControls();

    // Without a data folder the query throws; LoadItem loads the currencies again for each line.
    try {
        LoadCurrencies();
    } catch (const db::DbError&) {
        // No data folder yet: the box is filled when a line is edited.
    }
    jm->LoadHistory();
    // The default units are offered only when the saved history is empty. The index and text are
    // then cleared so no unit is preselected.
    if (jm->count() == 0) {
        jm->addItems({QStringLiteral("szt."), QStringLiteral("kpl."), QStringLiteral("r-g"), QStringLiteral("m"),
                      QStringLiteral("kg"), QStringLiteral("m2"), QStringLiteral("mb")});
        jm->setCurrentIndex(-1);
        jm->clearEditText();
    }
    VATst->LoadHistory();
    // The Ceny button stays hidden until goods with prices are picked.
    SetPriceEntries({});
}

TSpecEditForm::~TSpecEditForm() = default;

void TSpecEditForm::BuildControls()
{
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new TEditAlign(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        // Leaving any text or number field writes the whole line back through SetSpecItem, which
        // also refreshes the net price and gross value shown.
        e->OnExit = [this](TEditAlign*) { SetSpecItem(); };
        return e;
    };
    auto number = [this](const char* name, const QString& picture) {
        auto* e = new TNumEditAlign(this);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDisplayFormat(picture);
        e->OnExit = [this](TEditAlign*) { SetSpecItem(); };
        return e;
    };

    Indeks = edit("Indeks", 10);
    SWW = edit("SWW", 20);
    Symbol = edit("Symbol", 30);

    Nazwa = new QPlainTextEdit(this);
    Nazwa->setObjectName(QStringLiteral("Nazwa"));
    Nazwa->setTabChangesFocus(true);
    Nazwa->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The name box has no OnExit, so its focus-out is caught in eventFilter instead.
    Nazwa->installEventFilter(this);

    Cena = number("Cena", QStringLiteral(",0.00;-,0.00"));
    rabat = number("rabat", QStringLiteral(",0.0;-,0.0"));
    Ilosc = number("Ilosc", QStringLiteral(",0.###;-,0.###"));

    cboWalutaPoz = new TSQLComboBox(this);
    cboWalutaPoz->setObjectName(QStringLiteral("cboWalutaPoz"));
    cboWalutaPoz->SetSQL({QStringLiteral("select Symbol as Nazwa, WalutaNo"), QStringLiteral("from Waluta"),
                          QStringLiteral("order by Nazwa")});
    cboWalutaPoz->SetNameFieldView(QStringLiteral("Nazwa"));
    cboWalutaPoz->SetNameKeyField(QStringLiteral("WalutaNo"));
    // Disabled: the box only shows the document currency that LoadItem selects, and OKBtnClick
    // puts its text into the discount note.
    cboWalutaPoz->setEnabled(false);
    cboWalutaPoz->setMinimumContentsLength(4);

    jm = new THistoryComboBox(this);
    jm->setObjectName(QStringLiteral("jm"));
    jm->SetIniSection(QStringLiteral("jm"));
    jm->SetMaxHistoryLength(20);
    jm->lineEdit()->setMaxLength(10);
    jm->setMinimumContentsLength(5);

    VATst = new THistoryComboBox(this);
    VATst->setObjectName(QStringLiteral("VATst"));
    VATst->SetIniSection(QStringLiteral("VATst"));
    VATst->SetMaxHistoryLength(20);
    VATst->lineEdit()->setMaxLength(4);
    VATst->setMinimumContentsLength(4);
    // A change of VAT rate is applied at once; SetSpecItem ignores it while LoadItem fills the
    // box.
    connect(VATst, &QComboBox::currentTextChanged, this, [this] { SetSpecItem(); });

    nCzyVAT = new QCheckBox(QStringLiteral("Pozycja faktury bez podatku VAT"), this);
    nCzyVAT->setObjectName(QStringLiteral("nCzyVAT"));
    // Checked means the line carries no VAT, so CzyVAT is always stored inverted.
    connect(nCzyVAT, &QCheckBox::clicked, this, [this] { SetSpecItem(); });

    CenaNetto = new QLabel(this);
    CenaNetto->setObjectName(QStringLiteral("CenaNetto"));
    WartoscBrutto = new QLabel(this);
    WartoscBrutto->setObjectName(QStringLiteral("WartoscBrutto"));
    for (QLabel* l : {CenaNetto, WartoscBrutto}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(110);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }

    OKBtn = new QPushButton(QString::fromUtf8("&Wprowadź"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    CancelBtn = new QPushButton(QStringLiteral("&Anuluj"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    btnTowaryPick = new QPushButton(QStringLiteral("&Towary"), this);
    btnTowaryPick->setObjectName(QStringLiteral("btnTowaryPick"));
    btnTowaryPick->setToolTip(QString::fromUtf8("Wywołuje okno\nkartoteki towarów"));
    btnTowaryPick->setAutoDefault(false);
    connect(btnTowaryPick, &QPushButton::clicked, this, [this] { btnTowaryPickClick(); });
    btnProwizja = new QPushButton(QStringLiteral("&Prowizja"), this);
    btnProwizja->setObjectName(QStringLiteral("btnProwizja"));
    btnProwizja->setToolTip(QString::fromUtf8("Wywołuje okno\nobliczania prowizji"));
    btnProwizja->setAutoDefault(false);
    connect(btnProwizja, &QPushButton::clicked, this, [this] { btnProwizjaClick(); });
    btnCeny = new TListBitBtn(this);
    btnCeny->setText(QStringLiteral("&Ceny"));
    btnCeny->setObjectName(QStringLiteral("btnCeny"));
    btnCeny->setAutoDefault(false);
    // Picking an entry from the list button sets the price from it.
    btnCeny->OnChange = [this](TListBitBtn*) { btnCenyClick(); };

    // Codes, then the name, then the price formula read left to right.
    auto* codes = new QGridLayout;
    codes->addWidget(label(QStringLiteral("&Indeks"), Indeks), 0, 0);
    codes->addWidget(label(QStringLiteral("&SWW"), SWW), 0, 1);
    codes->addWidget(label(QStringLiteral("&Symbol:"), Symbol), 0, 2);
    codes->addWidget(Indeks, 1, 0);
    codes->addWidget(SWW, 1, 1);
    codes->addWidget(Symbol, 1, 2);
    codes->setColumnStretch(0, 2);
    codes->setColumnStretch(1, 3);
    codes->setColumnStretch(2, 4);

    auto* formula = new QGridLayout;
    formula->addWidget(label(QStringLiteral("&Cena:"), Cena), 0, 0, 1, 2);
    formula->addWidget(label(QStringLiteral("- rabat %"), rabat), 0, 2);
    formula->addWidget(label(QString::fromUtf8("* ilość"), Ilosc), 0, 3);
    formula->addWidget(label(QStringLiteral("j&m"), jm), 0, 4);
    formula->addWidget(label(QStringLiteral("+ VAT"), VATst), 0, 5);
    formula->addWidget(Cena, 1, 0);
    formula->addWidget(cboWalutaPoz, 1, 1);
    formula->addWidget(rabat, 1, 2);
    formula->addWidget(Ilosc, 1, 3);
    formula->addWidget(jm, 1, 4);
    formula->addWidget(VATst, 1, 5);
    formula->setColumnStretch(0, 3);
    formula->setColumnStretch(2, 2);
    formula->setColumnStretch(3, 2);

    auto* results = new QHBoxLayout;
    results->addWidget(nCzyVAT);
    results->addStretch(1);
    results->addWidget(new QLabel(QStringLiteral("Cena netto:"), this));
    results->addWidget(CenaNetto);
    results->addSpacing(12);
    results->addWidget(new QLabel(QString::fromUtf8("Wartość brutto:"), this));
    results->addWidget(WartoscBrutto);

    auto* left = new QVBoxLayout;
    left->addLayout(codes);
    left->addWidget(label(QStringLiteral("&Nazwa:"), Nazwa));
    left->addWidget(Nazwa, 1);
    left->addLayout(formula);
    left->addLayout(results);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addSpacing(16);
    buttons->addWidget(btnTowaryPick);
    buttons->addWidget(btnProwizja);
    buttons->addWidget(btnCeny);
    buttons->addStretch(1);

    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(buttons);

    // Tab walks the codes, the name and the price formula in reading order, then the no-VAT box,
    // and ends on OK.
    setTabOrder(Indeks, SWW);
    setTabOrder(SWW, Symbol);
    setTabOrder(Symbol, Nazwa);
    setTabOrder(Nazwa, Cena);
    setTabOrder(Cena, rabat);
    setTabOrder(rabat, Ilosc);
    setTabOrder(Ilosc, jm);
    setTabOrder(jm, VATst);
    setTabOrder(VATst, nCzyVAT);
    setTabOrder(nCzyVAT, OKBtn);

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ui::Help::context(kLineHelpTopic); });

    resize(640, 330);
}

void TSpecEditForm::LoadCurrencies()
{
    cboWalutaPoz->LoadItems();
}

QStringList TSpecEditForm::MemoLines() const
{
    return LinesOf(Nazwa->toPlainText());
}

void TSpecEditForm::SetMemoLines(const QStringList& lines)
{
    Nazwa->setPlainText(lines.join(QLatin1Char('\n')));
}

QString TSpecEditForm::MemoText() const
{
    // As the lines of a memo give it: every line closed by CR LF. Empty lines
    // left at the end by a last Enter are no part of the name.
    QStringList lines = MemoLines();
    // Example: the lines "ab", "" and " " give "ab\r\n", the form that SplitNameLines expects.
    while (!lines.isEmpty() && TrimControl(lines.last()).isEmpty())
        lines.removeLast();
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

double TSpecEditForm::NumberOf(const TNumEditAlign* edit) const
{
    // A number still being typed (OK pressed with Enter) counts as typed.
    if (edit->Focused()) {
        double v = 0;
        if (TNumEditAlign::ParseTyped(edit->text(), &v))
            return v;
    }
    return edit->Value();
}

void TSpecEditForm::SelectRate(const QString& rate)
{
    // Only an exact, case-sensitive match selects a history entry.
    const int index = VATst->findText(rate, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0) {
        VATst->setCurrentIndex(index);
    } else {
        // A rate outside the history keeps its own text, so saving the line
        // unchanged keeps its VAT.
        VATst->setCurrentIndex(-1);
        VATst->setEditText(rate);
    }
}

void TSpecEditForm::SetPriceEntries(const QStringList& entries)
{
    btnCeny->SetItems(entries);
    // The index is reset so that no entry shows as picked, and the next pick is a change that
    // reaches btnCenyClick.
    btnCeny->SetItemIndex(-1);
    btnCeny->setVisible(!entries.isEmpty());
}

int TSpecEditForm::EditItem(TSpecItem* line, TDocument* doc, const QString& docCurrency, double rateFactor)
{
    // Doc, DocCurrency and RateFactor stay set for later calls of the one-argument EditItem.
    Doc = doc;
    DocCurrency = docCurrency;
    RateFactor = rateFactor;
    return EditItem(line);
}

int TSpecEditForm::EditItem(TSpecItem* line)
{
    LoadItem(line);
    // A line is typed from its first field, whichever field was left last.
    Indeks->setFocus();
    Indeks->selectAll();
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        StoreItem();
    // The caller may drop the line now; nothing here may reach it any more.
    EditedItem = nullptr;
    // The return is mrOk when accepted and mrCancel otherwise.
    return ok ? mrOk : mrCancel;
}

void TSpecEditForm::LoadItem(TSpecItem* line)
{
    // With no document currency the default one is used. It stays in place until an EditItem with
    // a document sets another.
    if (DocCurrency.isEmpty())
        DocCurrency = Settings().DefWalutaStr;
    EditedItem = line;
    // Loading stops SetSpecItem, which signals call while the controls are filled, from writing
    // half-loaded values into the line.
    Loading = true;

    try {
        LoadCurrencies();
    } catch (const db::DbError&) {
        cboWalutaPoz->clear();
    }
    cboWalutaPoz->SetKeyFieldValue(1);

    Indeks->setText(line->Indeks);
    SWW->setText(line->Sww);
    Symbol->setText(line->Symbol);
    Ilosc->SetValue(line->Ilosc);
    jm->setEditText(line->jm);
    Cena->SetValue(line->Cena);
    rabat->SetValue(line->Rabat);
    SelectRate(line->VATst);
    nCzyVAT->setChecked(!line->CzyVAT);
    SetMemoLines(line->Nazwa);
    SetPriceEntries({});
    // A currency missing from the list leaves the box empty.
    int currency = cboWalutaPoz->findText(DocCurrency, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A zloty document currency spelled another way falls back to the PLN row.
    if (currency < 0 && IsZloty(DocCurrency))
        currency = cboWalutaPoz->findText(QStringLiteral("PLN"), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cboWalutaPoz->setCurrentIndex(currency);

    // Loading is cleared before the refresh, so later edits write back again. The results come
    // from the line as stored.
    Loading = false;
    RefreshResults();
}

void TSpecEditForm::StoreItem()
{
    // Unlike SetSpecItem, this reads numbers that are still being typed, and stores the name split
    // by SplitNameLines after MemoText has dropped trailing empty lines.
    TSpecItem* line = EditedItem;
    if (!line)
        return;
    line->Indeks = Indeks->text();
    line->Sww = SWW->text();
    line->Symbol = Symbol->text();
    line->Ilosc = NumberOf(Ilosc);
    line->jm = jm->currentText();
    line->Cena = NumberOf(Cena);
    line->Rabat = NumberOf(rabat);
    line->VATst = VATst->currentText();
    line->CzyVAT = !nCzyVAT->isChecked();
    line->Nazwa = SplitNameLines(MemoText());
}

void TSpecEditForm::SetSpecItem()
{
    // Nothing is written while loading or when no line is being edited, for example after EditItem
    // has cleared EditedItem.
    if (Loading || !EditedItem)
        return;
    TSpecItem* line = EditedItem;
    line->Indeks = Indeks->text();
    line->Sww = SWW->text();
    line->Symbol = Symbol->text();
    line->Ilosc = Ilosc->Value();
    line->jm = jm->currentText();
    line->Cena = Cena->Value();
    line->Rabat = rabat->Value();
    line->VATst = VATst->currentText();
    line->CzyVAT = !nCzyVAT->isChecked();
    // The raw memo lines are stored here; StoreItem replaces them with the split form on OK.
    line->Nazwa = MemoLines();
    RefreshResults();
}

void TSpecEditForm::RefreshResults()
{
    if (!EditedItem)
        return;
    CenaNetto->setText(FormatMoney(EditedItem->GetUnitNet()));
    WartoscBrutto->setText(FormatMoney(EditedItem->GetGross()));
}

bool TSpecEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Nazwa && event->type() == QEvent::FocusOut)
        SetSpecItem();
    return QDialog::eventFilter(watched, event);
}

void TSpecEditForm::showEvent(QShowEvent* event)
{
    // The commission button needs at least one line in the document, because the commission is
    // taken from an existing line.
    btnProwizja->setEnabled(Doc && Doc->ItemCount() > 0);
    QDialog::showEvent(event);
}

void TSpecEditForm::OKBtnClick()
{
    // An invalid number keeps the dialog open and stores nothing.
    if (!TNumEditAlign::CheckNumbers(this))
        return;
    if (Settings().ZapisujInfoORabacie) {
        // The note follows the discount: written once, replaced when the
        // discount changes and taken out when there is no discount any more.
        QStringList lines = MemoLines();
        const bool hadNote = RemoveDiscountNote(lines);
        const double discount = NumberOf(rabat);
        // Example: price 100 with discount 10 appends an empty line, the Cena Podstawowa line and
        // the Procent Rabat line. With the discount set back to 0, the next OK only removes them.
        // The memo is rewritten only when a note was added or removed.
        if (discount != 0) {
            lines += DiscountNote(TNumEditAlign::FormatFloat(Cena->DisplayFormat(), NumberOf(Cena)),
                                  cboWalutaPoz->currentText(),
                                  TNumEditAlign::FormatFloat(rabat->DisplayFormat(), discount));
        }
        if (discount != 0 || hadNote)
            SetMemoLines(lines);
        if (discount != 0) {
            OKBtn->setFocus();
            // An empty Symbol takes the first name line, read after the note was added.
            if (Symbol->text().trimmed().isEmpty())
                Symbol->setText(MemoLines().value(0));
        }
    }
    accept();
}

std::optional<double> TSpecEditForm::ConvertPrice(const QString& symbol, double price)
{
    // Returns the price in the document currency, or nothing when the user cancels the rate choice
    // or the chosen table has a zero rate. Each real conversion appends a note to the name.
    const double f = RateFactor;
    if (SameCurrency(symbol, DocCurrency))
        return price;
    double rate = 0;
    if (IsZloty(symbol)) {
        // A zloty price on a foreign-currency document is multiplied by RateFactor alone.
        rate = f;
    } else {
        bool used = false;
        const double picked = TfrmWalutaKurs::Instance()->PickRate(symbol, &used);
        if (!used)
            return std::nullopt;
        if (picked == 0) {
            ui::MessageBox::warning(
                QString::fromUtf8("Wybrana tabela nie ma kursu waluty %1 (kurs równy zero).\rCena nie została przeliczona.")
                    .arg(symbol),
                ui::MessageBox::Button::Ok, QString(), this);
            return std::nullopt;
        }
        // Example: 10 EUR on a zloty document with a picked rate of 4.3 gives 43. On a document in
        // another currency the picked rate is multiplied by RateFactor as well.
        rate = IsZloty(DocCurrency) ? picked : picked * f;
    }
    QStringList lines = MemoLines();
    lines += PriceConversionNote(symbol, price, rate, DocCurrency);
    SetMemoLines(lines);
    return price * rate;
}

void TSpecEditForm::TakeGoods(const PickedGoods& goods)
{
    Indeks->setText(goods.Indeks);
    SWW->setText(goods.Sww);
    SetMemoLines(LinesOf(goods.Nazwa));
    Symbol->setText(goods.Symbol);
    jm->setEditText(goods.jm);
    // Goods without a currency are priced in the default one.
    const QString currency = goods.Waluta.trimmed().isEmpty() ? Settings().DefWalutaStr : goods.Waluta.trimmed();
    // When the conversion is refused, the price field keeps its previous value.
    if (const std::optional<double> price = ConvertPrice(currency, goods.Cena))
        Cena->SetValue(Settings().ZaokraglajNettoJednWal ? RoundMoney(*price) : *price);
    rabat->SetValue(goods.Rabat);
    SelectRate(goods.VATst);
    // The line is written back before the price list is filled; SetPriceEntries also shows the
    // Ceny button when the goods have prices.
    SetSpecItem();
    SetPriceEntries(GoodsPriceEntries(goods.KodTw));
}

void TSpecEditForm::btnTowaryPickClick()
{
    // Errors from the goods window or the price query are shown, and the fields keep whatever was
    // already set.
    try {
        PickedGoods goods;
        if (!TTowaryForm::PickGoods(goods, this))
            return;
        TakeGoods(goods);
    } catch (const DocumentError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
    }
}

void TSpecEditForm::btnCenyClick()
{
    const int index = btnCeny->ItemIndex();
    const QStringList items = btnCeny->Items();
    // Nothing is done when no entry is picked or the index is outside the list.
    if (index < 0 || index >= items.size())
        return;
    Cena->SetValue(PriceOfEntry(items[index], Settings().ZaokraglajNettoJednWal));
    Ilosc->setFocus();
    SetSpecItem();
}

void TSpecEditForm::ApplyCommission(const CommissionLine& c)
{
    // The name is replaced by the two commission lines. Indeks, SWW and the VAT rate keep their
    // values, and everything is written back through SetSpecItem.
    SetMemoLines(c.Nazwa);
    Symbol->setText(c.Symbol);
    Cena->SetValue(c.Cena);
    Ilosc->SetValue(c.Ilosc);
    jm->setEditText(c.jm);
    if (c.ClearDiscount)
        rabat->SetValue(0);
    SetSpecItem();
}

void TSpecEditForm::btnProwizjaClick()
{
    if (!Doc || Doc->ItemCount() == 0)
        return;
    TfrmProwizja dialog(Doc, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int n = dialog.ChosenLine();
    // Line numbers run from 1 to ItemCount; any other number from the commission window is
    // ignored.
    if (n < 1 || n > Doc->ItemCount())
        return;
    try {
        ApplyCommission(MakeCommissionLine(*Doc->GetItem(n), n, dialog.Percent()));
    } catch (const DocumentError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), this);
    }
}
