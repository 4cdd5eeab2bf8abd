/*
 * Builds the document list filter dialog, which holds a payer code range and symbol, three date
 * ranges (issue, sale, payment) and a paid state. Values and SetValues convert between its widgets
 * and a DocListFilter. The first instance created registers itself in the global DocListFilterForm
 * and clears that pointer when destroyed. OK stays hidden until a user change calls ValueChanged;
 * Wyczyść resets to a default DocListFilter with m_loading set, so that the reset itself does not
 * reveal OK. The payer button works through whatever the static PickCustomer currently holds.
 */
#include "documents/sales/TDocListFilterForm.h"
#include "core/controls/FormBuild.h"

#include "documents/customers/Customers.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/Table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Points only at the first live dialog; instances created while it is set do not replace it.
TDocListFilterForm* DocListFilterForm = nullptr;

// The default picker shows the customer window with the all-customers filter, so any customer can
// be chosen. It returns false when there is no window or the choice is not mrUse, and otherwise
// returns the chosen row's Symbol and Kod_fi.
std::function<bool(QString&, int&)> TDocListFilterForm::PickCustomer = [](QString& symbol, int& kodFi) {
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return false;
    firmy->cboFiltr->setCurrentIndex(ffWszyscy);
    firmy->ApplyFilter();
    if (firmy->PickCustomer(0) != TFirmyForm::mrUse)
        return false;
    symbol = firmy->FirmyDB->asString(QStringLiteral("Symbol"));
    kodFi = firmy->FirmyDB->asInt(QStringLiteral("Kod_fi"));
    return true;
};

namespace {

// Each code box is limited to DocListFilter's code range; the constructor starts the boxes at the
// two ends of that range, so the default filter covers every code.
QSpinBox* codeEdit(QWidget* parent, const char* name, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(DocListFilter::kKodMin, DocListFilter::kKodMax);
    s->setValue(value);
    s->setAlignment(Qt::AlignRight);
    s->setMinimumWidth(90);
    return s;
}

QLabel* dash(QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("–"), parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TDocListFilterForm::TDocListFilterForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DocListFilterForm"));
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("Filtr dokumentów"));
    if (!DocListFilterForm)
        DocListFilterForm = this;

    // Payer.
    auto* payer = new QGroupBox(QStringLiteral("Płatnik:"), this);
    Kod_od = codeEdit(payer, "Kod_od", DocListFilter::kKodMin);
    Kod_do = codeEdit(payer, "Kod_do", DocListFilter::kKodMax);
    Symbol = named(new QLineEdit(QStringLiteral("*"), payer), "Symbol");
    Symbol->setMaxLength(30);
    btnKontrahenci = named(new QPushButton(QStringLiteral("..."), payer), "btnKontrahenci");
    btnKontrahenci->setToolTip(QStringLiteral("Wybór kontrahenta z kartoteki"));
    btnKontrahenci->setFixedWidth(30);
    auto* pg = new QGridLayout(payer);
    pg->addWidget(new QLabel(QStringLiteral("Kod:"), payer), 0, 0);
    pg->addWidget(Kod_od, 0, 1);
    pg->addWidget(dash(payer), 0, 2);
    pg->addWidget(Kod_do, 0, 3);
    auto* symLabel = new QLabel(QStringLiteral("Symbol:"), payer);
    symLabel->setBuddy(Symbol);
    pg->addWidget(symLabel, 1, 0);
    auto* symRow = new QHBoxLayout;
    symRow->addWidget(Symbol, 1);
    symRow->addWidget(btnKontrahenci);
    pg->addLayout(symRow, 1, 1, 1, 3);
    pg->setColumnStretch(4, 1);

    // Dates.
    auto* dates = new QGroupBox(QStringLiteral("Data:"), this);
    WystDate_od = named(new TNullDateEdit(dates), "WystDate_od");
    WystDate_do = named(new TNullDateEdit(dates), "WystDate_do");
    SprzDate_od = named(new TNullDateEdit(dates), "SprzDate_od");
    SprzDate_do = named(new TNullDateEdit(dates), "SprzDate_do");
    PlatDate_od = named(new TNullDateEdit(dates), "PlatDate_od");
    PlatDate_do = named(new TNullDateEdit(dates), "PlatDate_do");
    auto* dg = new QGridLayout(dates);
    const struct {
        const char* caption;
        TNullDateEdit* from;
        TNullDateEdit* to;
    } rows[] = {{"Wystawienia:", WystDate_od, WystDate_do},
                {"Sprzedaży:", SprzDate_od, SprzDate_do},
                {"Płatności:", PlatDate_od, PlatDate_do}};
    int r = 0;
    for (const auto& row : rows) {
        auto* l = new QLabel(QString::fromUtf8(row.caption), dates);
        l->setBuddy(row.from);
        // The caption is the label text without its trailing colon, so "Wystawienia:" gives
        // "Wystawienia od" and "Wystawienia do".
        const QString name = l->text().chopped(1);
        row.from->SetCaption(name + QStringLiteral(" od"));
        row.to->SetCaption(name + QStringLiteral(" do"));
        dg->addWidget(l, r, 0);
        dg->addWidget(row.from, r, 1);
        dg->addWidget(dash(dates), r, 2);
        dg->addWidget(row.to, r, 3);
        ++r;
    }
    dg->setColumnStretch(4, 1);

    // Paid state.
    auto* state = new QGroupBox(QStringLiteral("Stan:"), this);
    Stan0 = named(new QRadioButton(QStringLiteral("Bez znaczenia"), state), "Stan0");
    Stan1 = named(new QRadioButton(QStringLiteral("Zapłacone"), state), "Stan1");
    Stan2 = named(new QRadioButton(QStringLiteral("Niezapłacone"), state), "Stan2");
    // Stan0 is the only state button not connected to ValueChanged, so choosing it again does not
    // by itself reveal OK.
    Stan0->setChecked(true);
    auto* sl = new QHBoxLayout(state);
    sl->addWidget(Stan0);
    sl->addWidget(Stan1);
    sl->addWidget(Stan2);
    sl->addStretch(1);

    // Buttons.
    BtnOK = named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
    btnWyczysc = named(new QPushButton(QStringLiteral("&Wyczyść"), this), "btnWyczysc");
    btnZamknij = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnZamknij");
    BtnOK->setDefault(true);
    BtnOK->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(btnWyczysc);
    buttons->addWidget(btnZamknij);

    auto* main = new QVBoxLayout(this);
    main->addWidget(payer);
    main->addWidget(dates);
    main->addWidget(state);
    main->addStretch(1);
    main->addLayout(buttons);

    // Any change but "Bez znaczenia" offers OK.
    connect(Kod_od, &QSpinBox::valueChanged, this, &TDocListFilterForm::ValueChanged);
    connect(Kod_do, &QSpinBox::valueChanged, this, &TDocListFilterForm::ValueChanged);
    // The symbol is upper-cased as it is typed and the cursor is put back where it was; setText
    // then fires textChanged, which reveals OK.
    connect(Symbol, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = Symbol->cursorPosition();
            Symbol->setText(upper);
            Symbol->setCursorPosition(pos);
        }
    });
    connect(Symbol, &QLineEdit::textChanged, this, &TDocListFilterForm::ValueChanged);
    for (TNullDateEdit* d : {WystDate_od, WystDate_do, SprzDate_od, SprzDate_do, PlatDate_od, PlatDate_do}) {
        // Both signals are connected, so a typed date and a date set through dateChanged each
        // reveal OK.
        connect(d, &QLineEdit::textEdited, this, &TDocListFilterForm::ValueChanged);
        connect(d, &TNullDateEdit::dateChanged, this, &TDocListFilterForm::ValueChanged);
    }
    connect(Stan1, &QRadioButton::clicked, this, &TDocListFilterForm::ValueChanged);
    connect(Stan2, &QRadioButton::clicked, this, &TDocListFilterForm::ValueChanged);

    connect(btnKontrahenci, &QPushButton::clicked, this, &TDocListFilterForm::btnKontrahenciClick);
    connect(btnWyczysc, &QPushButton::clicked, this, &TDocListFilterForm::btnWyczyscClick);
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        // A date still being typed counts.
        for (TNullDateEdit* d : {WystDate_od, WystDate_do, SprzDate_od, SprzDate_do, PlatDate_od, PlatDate_do})
            emit d->editingFinished();
        accept();
    });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
    resize(sizeHint().width() + 40, sizeHint().height());
}

TDocListFilterForm::~TDocListFilterForm()
{
    if (DocListFilterForm == this)
        DocListFilterForm = nullptr;
}

DocListFilter TDocListFilterForm::Values() const
{
    DocListFilter f;
    f.KodOd = Kod_od->value();
    f.KodDo = Kod_do->value();
    f.Symbol = Symbol->text();
    f.WystOd = WystDate_od->date();
    f.WystDo = WystDate_do->date();
    f.SprzOd = SprzDate_od->date();
    f.SprzDo = SprzDate_do->date();
    f.PlatOd = PlatDate_od->date();
    f.PlatDo = PlatDate_do->date();
    // The paid state comes from the checked button, and anything but Stan1 or Stan2 gives psAny.
    f.Paid = Stan1->isChecked() ? psPaid : Stan2->isChecked() ? psUnpaid : psAny;
    return f;
}

void TDocListFilterForm::SetValues(const DocListFilter& f)
{
    Kod_od->setValue(f.KodOd);
    Kod_do->setValue(f.KodDo);
    Symbol->setText(f.Symbol);
    WystDate_od->setDate(f.WystOd);
    WystDate_do->setDate(f.WystDo);
    SprzDate_od->setDate(f.SprzOd);
    SprzDate_do->setDate(f.SprzDo);
    PlatDate_od->setDate(f.PlatOd);
    PlatDate_do->setDate(f.PlatDo);
    (f.Paid == psPaid ? Stan1 : f.Paid == psUnpaid ? Stan2 : Stan0)->setChecked(true);
}

void TDocListFilterForm::btnKontrahenciClick()
{
    QString symbol;
    int kod = 0;
    // When no picker is set or the pick is abandoned, the fields stay as they were.
    if (!PickCustomer || !PickCustomer(symbol, kod))
        return;
    Symbol->setText(symbol);
    // Setting both bounds to the chosen code narrows the range to that one customer; these
    // setValue calls also reveal OK through ValueChanged.
    Kod_od->setValue(kod);
    Kod_do->setValue(kod);
}

void TDocListFilterForm::btnWyczyscClick()
{
    // SetValues fires the change signals of every field, and m_loading stops ValueChanged from
    // revealing OK while the default filter is loaded.
    m_loading = true;
    SetValues(DocListFilter());
    m_loading = false;
    BtnOK->setVisible(false);
}

void TDocListFilterForm::ValueChanged()
{
    // Any signal that arrives outside a reset reveals OK.
    if (!m_loading)
        BtnOK->setVisible(true);
}
