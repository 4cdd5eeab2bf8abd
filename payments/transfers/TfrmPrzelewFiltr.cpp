/*
 * Builds the filter dialog for the transfer list: a customer code range with a symbol mask, three
 * state boxes, and from/to date pairs for issue, signing and realisation. Any edit swaps the
 * Zamknij button for a default OK button. OK accepts the dialog and then runs OnApply, which lets
 * the owner re-read its list through Values. LoadStored fills the controls from the stored section
 * when the dialog is built, and the destructor writes them back through Store, so the filter is
 * kept between runs. The first instance registers itself in frmPrzelewFiltr.
 */
#include "payments/transfers/TfrmPrzelewFiltr.h"

#include "core/controls/FormBuild.h"
#include "core/controls/TDateEdit.h"
#include "documents/customers/Customers.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/GuardedRun.h"
#include "platform/db/Query.h"
#include "platform/ui/Help.h"
#include "platform/ui/StoredValues.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Set by the first filter that is constructed; the destructor resets it only while it still points
// to that dialog.
TfrmPrzelewFiltr* frmPrzelewFiltr = nullptr;

namespace {

// LoadStored and Store share this section name, so a value written on close is the one read back
// on the next construction.
const QString kFilterSection = QStringLiteral("FiltrPrzelew");

// The range limits the code to PrzelewFilter's bounds, and QSpinBox clamps any stored or assigned
// value that falls outside it.
QSpinBox* CodeField(QWidget* parent, const char* name, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(PrzelewFilter::kKodMin, PrzelewFilter::kKodMax);
    s->setValue(value);
    return s;
}

} // namespace

TfrmPrzelewFiltr::TfrmPrzelewFiltr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrzelewFiltr"));
    setWindowTitle(QStringLiteral("Filtr przelewów"));
    setProperty("helpContext", kHelpContext);
    auto* layout = new QVBoxLayout(this);

    auto* customer = new QGroupBox(QStringLiteral("Kontrahent"), this);
    auto* cl = new QGridLayout(customer);
    // The code range starts fully open, from kKodMin to kKodMax, and the symbol mask starts as
    // "*". Clear and LoadStored use the same defaults.
    seKodOd = CodeField(customer, "seKodOd", PrzelewFilter::kKodMin);
    seKodDo = CodeField(customer, "seKodDo", PrzelewFilter::kKodMax);
    edSymbol = named(new QLineEdit(QStringLiteral("*"), customer), "edSymbol");
    btnSymbol = named(new QPushButton(QStringLiteral("..."), customer), "btnSymbol");
    btnSymbol->setMaximumWidth(30);
    cl->addWidget(new QLabel(QStringLiteral("Kod"), customer), 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("od"), customer), 0, 1);
    cl->addWidget(seKodOd, 0, 2);
    cl->addWidget(new QLabel(QStringLiteral("do"), customer), 0, 3);
    cl->addWidget(seKodDo, 0, 4);
    cl->addWidget(new QLabel(QStringLiteral("Symbol"), customer), 1, 0);
    cl->addWidget(edSymbol, 1, 1, 1, 3);
    cl->addWidget(btnSymbol, 1, 4, Qt::AlignLeft);
    layout->addWidget(customer);

    auto* state = new QGroupBox(QStringLiteral("Stan"), this);
    auto* sl = new QHBoxLayout(state);
    cbBezZnaczenia = named(new QCheckBox(QStringLiteral("Bez znaczenia"), state), "cbBezZnaczenia");
    cbPodpisane = named(new QCheckBox(QStringLiteral("Podpisane"), state), "cbPodpisane");
    cbZrealizowane = named(new QCheckBox(QStringLiteral("Zrealizowane"), state), "cbZrealizowane");
    // Only "Bez znaczenia" is checked at first, so the state boxes add no condition until the user
    // picks one.
    cbBezZnaczenia->setChecked(true);
    for (QCheckBox* b : {cbBezZnaczenia, cbPodpisane, cbZrealizowane})
        sl->addWidget(b);
    layout->addWidget(state);

    auto* dates = new QGroupBox(QStringLiteral("Data"), this);
    auto* dl = new QGridLayout(dates);
    dl->addWidget(new QLabel(QStringLiteral("Od dnia"), dates), 0, 1);
    dl->addWidget(new QLabel(QStringLiteral("Do dnia"), dates), 0, 2);
    // Each entry holds pointers to the members it fills, so one loop creates both fields, sets
    // captions such as "Wystawienia od dnia" and places the row in grid row r, starting below the
    // header labels in row 0.
    const struct { const char* caption; TDateEdit** from; const char* fromName; TDateEdit** to; const char* toName; }
        rows[] = {{"Wystawienia", &dtpWystawieniaOd, "dtpWystawieniaOd", &dtpWystawieniaDo, "dtpWystawieniaDo"},
                  {"Podpisania", &dtpPodpisaniaOd, "dtpPodpisaniaOd", &dtpPodpisaniaDo, "dtpPodpisaniaDo"},
                  {"Zrealizowania", &dtpPuszczeniaOd, "dtpPuszczeniaOd", &dtpPuszczeniaDo, "dtpPuszczeniaDo"}};
    int r = 1;
    for (const auto& row : rows) {
        *row.from = NewEmptyDateField(dates, row.fromName);
        *row.to = NewEmptyDateField(dates, row.toName);
        (*row.from)->SetCaption(QString::fromLatin1(row.caption) + QStringLiteral(" od dnia"));
        (*row.to)->SetCaption(QString::fromLatin1(row.caption) + QStringLiteral(" do dnia"));
        dl->addWidget(new QLabel(QString::fromLatin1(row.caption), dates), r, 0);
        dl->addWidget(*row.from, r, 1);
        dl->addWidget(*row.to, r, 2);
        ++r;
    }
    layout->addWidget(dates);

    auto* buttons = new QHBoxLayout;
    btnWyczysc = named(new QPushButton(QStringLiteral("&Wyczyść"), this), "btnWyczysc");
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnZamknij = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnZamknij");
    buttons->addWidget(btnWyczysc);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnZamknij);
    layout->addLayout(buttons);

    // The boxes keep a sensible state: "Bez znaczenia" or a choice, and
    // realised forms are always signed ones.
    connect(cbBezZnaczenia, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            cbPodpisane->setChecked(false);
            cbZrealizowane->setChecked(false);
        } else {
            cbPodpisane->setChecked(true);
        }
    });
    // Unchecking Podpisane also clears Zrealizowane and falls back to "Bez znaczenia", because a
    // realised filter needs the signed one.
    connect(cbPodpisane, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            cbBezZnaczenia->setChecked(false);
        } else {
            cbBezZnaczenia->setChecked(true);
            cbZrealizowane->setChecked(false);
        }
    });
    // Unchecking Zrealizowane leaves the other two boxes as they are, so the filter stays on
    // signed forms.
    connect(cbZrealizowane, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            cbBezZnaczenia->setChecked(false);
            cbPodpisane->setChecked(true);
        }
    });
    // toggled, unlike clicked, also fires on programmatic changes, so the handlers above, Clear
    // and LoadStored all reach Changed through these connections.
    for (QCheckBox* b : {cbBezZnaczenia, cbPodpisane, cbZrealizowane})
        connect(b, &QCheckBox::toggled, this, [this] { Changed(); });
    for (QSpinBox* s : {seKodOd, seKodDo})
        connect(s, &QSpinBox::valueChanged, this, [this] { Changed(); });
    for (TDateEdit* d : {dtpWystawieniaOd, dtpWystawieniaDo, dtpPodpisaniaOd, dtpPodpisaniaDo, dtpPuszczeniaOd,
                         dtpPuszczeniaDo})
        connect(d, &TDateEdit::dateChanged, this, [this] { Changed(); });
    // Typing in the symbol field also counts as a change and brings up OK.
    UpperCaseWhileTyping(edSymbol, [this] { Changed(); });
    connect(btnSymbol, &QPushButton::clicked, this, [this] { PickSymbol(); });
    connect(btnWyczysc, &QPushButton::clicked, this, [this] { Clear(); });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
    // accept runs before OnApply. The controls keep their values, so OnApply can still read them
    // through Values.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        accept();
        if (OnApply)
            OnApply();
    });

    // Default customer picker, which the owner may replace. It gives 0 when TFirmyForm has no
    // window, and kodFi stays 0 unless the pick run inside GuardedRun assigns it.
    PickCustomer = [this]() -> int {
        TFirmyForm* const firmy = TFirmyForm::Window();
        if (!firmy)
            return 0;
        int kodFi = 0;
        GuardedRun(this, [&] { kodFi = firmy->PickFiltered(ffWszyscy, 0); });
        return kodFi;
    };

    // Loading fires the change signals connected above, which shows OK. The next two lines put the
    // buttons back into their unchanged state.
    LoadStored();
    btnOK->hide();
    btnZamknij->show();
    if (!frmPrzelewFiltr)
        frmPrzelewFiltr = this;
}

TfrmPrzelewFiltr::~TfrmPrzelewFiltr()
{
    // Storing on destruction keeps whatever the controls show at that moment, whether or not OK
    // was pressed.
    Store();
    if (frmPrzelewFiltr == this)
        frmPrzelewFiltr = nullptr;
}

// Marks unapplied edits: Zamknij gives way to OK, and OK becomes the default button so Enter
// applies the filter.
void TfrmPrzelewFiltr::Changed()
{
    btnZamknij->hide();
    btnOK->show();
    btnOK->setDefault(true);
}

PrzelewFilter TfrmPrzelewFiltr::Values() const
{
    PrzelewFilter f;
    f.kodOd = seKodOd->value();
    f.kodDo = seKodDo->value();
    // An emptied symbol field is read as "*", so the filter and the stored value never carry an
    // empty mask.
    f.symbol = edSymbol->text().isEmpty() ? QStringLiteral("*") : edSymbol->text();
    f.bezZnaczenia = cbBezZnaczenia->isChecked();
    f.podpisane = cbPodpisane->isChecked();
    f.zrealizowane = cbZrealizowane->isChecked();
    f.wystawieniaOd = DateOrNull(dtpWystawieniaOd);
    f.wystawieniaDo = DateOrNull(dtpWystawieniaDo);
    f.podpisaniaOd = DateOrNull(dtpPodpisaniaOd);
    f.podpisaniaDo = DateOrNull(dtpPodpisaniaDo);
    f.puszczeniaOd = DateOrNull(dtpPuszczeniaOd);
    f.puszczeniaDo = DateOrNull(dtpPuszczeniaDo);
    return f;
}

// Resets the controls to the construction defaults without calling OnApply. The setters fire
// Changed, so the buttons are reset last to the unchanged state.
void TfrmPrzelewFiltr::Clear()
{
    seKodOd->setValue(PrzelewFilter::kKodMin);
    seKodDo->setValue(PrzelewFilter::kKodMax);
    edSymbol->setText(QStringLiteral("*"));
    cbBezZnaczenia->setChecked(true);
    cbPodpisane->setChecked(false);
    cbZrealizowane->setChecked(false);
    for (TDateEdit* d : {dtpWystawieniaOd, dtpWystawieniaDo, dtpPodpisaniaOd, dtpPodpisaniaDo, dtpPuszczeniaOd,
                         dtpPuszczeniaDo})
        d->clearDate();
    btnOK->hide();
    btnZamknij->show();
}

// With a picked customer, looks up its symbol and narrows both code bounds to that customer. For
// example, picking key 42 gives the range 42..42 and that firm's symbol. A key of 0 or below, or
// no Firmy row, leaves the filter unchanged.
void TfrmPrzelewFiltr::PickSymbol()
{
    const int kodFi = PickCustomer ? PickCustomer() : 0;
    if (kodFi <= 0)
        return;
    GuardedRun(this, [&] {
        db::Query q;
        q.add(QStringLiteral("select Symbol from Firmy where Kod_fi = :KodFi"));
        q.setParam(QStringLiteral("KodFi"), kodFi);
        q.open();
        if (q.isEmpty())
            return;
        edSymbol->setText(q.asString(QStringLiteral("Symbol")));
        seKodOd->setValue(kodFi);
        seKodDo->setValue(kodFi);
        Changed();
    });
}

namespace {

// Exactly a stored date, or none: Qt's ISO reading would take a date followed by anything.
QDate StoredDate(const ui::StoredValues& v, const QString& name)
{
    // A value missing from the section, or not in exactly this pattern, yields an invalid QDate,
    // which then leaves the field without a date.
    return QDate::fromString(v.readString(name), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The date keys are the fields' object names, for example "dtpWystawieniaOd", which is also what
// Store writes under.
void TfrmPrzelewFiltr::LoadStored()
{
    const ui::StoredValues v(kFilterSection);
    seKodOd->setValue(v.readInt(QStringLiteral("KodOd"), PrzelewFilter::kKodMin));
    seKodDo->setValue(v.readInt(QStringLiteral("KodDo"), PrzelewFilter::kKodMax));
    edSymbol->setText(v.readString(QStringLiteral("Symbol"), QStringLiteral("*")));
    cbBezZnaczenia->setChecked(v.readBool(QStringLiteral("BezZnaczenia"), true));
    cbPodpisane->setChecked(v.readBool(QStringLiteral("Podpisane"), false));
    cbZrealizowane->setChecked(v.readBool(QStringLiteral("Zrealizowane"), false));
    for (TDateEdit* d : {dtpWystawieniaOd, dtpWystawieniaDo, dtpPodpisaniaOd, dtpPodpisaniaDo, dtpPuszczeniaOd,
                         dtpPuszczeniaDo}) {
        const QDate date = StoredDate(v, d->objectName());
        d->setDate(date);
    }
}

// Writes the values returned by Values, so an emptied symbol is stored as "*".
void TfrmPrzelewFiltr::Store() const
{
    ui::StoredValues v(kFilterSection);
    const PrzelewFilter f = Values();
    v.writeInt(QStringLiteral("KodOd"), f.kodOd);
    v.writeInt(QStringLiteral("KodDo"), f.kodDo);
    v.writeString(QStringLiteral("Symbol"), f.symbol);
    v.writeBool(QStringLiteral("BezZnaczenia"), f.bezZnaczenia);
    v.writeBool(QStringLiteral("Podpisane"), f.podpisane);
    v.writeBool(QStringLiteral("Zrealizowane"), f.zrealizowane);
    for (const TDateEdit* d : {dtpWystawieniaOd, dtpWystawieniaDo, dtpPodpisaniaOd, dtpPodpisaniaDo,
                               dtpPuszczeniaOd, dtpPuszczeniaDo}) {
        const QDate date = DateOrNull(d);
        // Qt::ISODate writes a QDate as yyyy-MM-dd, the exact pattern StoredDate reads back. A
        // field without a date is stored as an empty string, which reads back as no date.
        v.writeString(d->objectName(), date.isValid() ? date.toString(Qt::ISODate) : QString());
    }
}
