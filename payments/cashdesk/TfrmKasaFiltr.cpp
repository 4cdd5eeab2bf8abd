/*
 * Shows the list filter of the cash desk as a dialog with issue dates, booking side, customer
 * symbol mask and amount. Any edit swaps Zamknij for a default OK button. OK checks the amount; a
 * bad amount keeps the dialog open. A good one stores the dates, symbol and side under the
 * TfrmKasaFiltr key, then calls OnApply and closes. Values turns the controls into a KasaFilter,
 * and LoadStored reads back what Store wrote, so the last filter returns on the next run.
 */
#include "payments/cashdesk/TfrmKasaFiltr.h"

#include "core/controls/FormBuild.h"
#include "core/controls/TDateEdit.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/KasaList.h"
#include "payments/cashdesk/TfrmKasaSpecEdit.h"
#include "platform/ui/StoredValues.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


TfrmKasaFiltr::TfrmKasaFiltr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKasaFiltr"));
    setWindowTitle(QStringLiteral("Filtr dokumentów kasowych"));
    setProperty("helpContext", kHelpContext);
    auto* layout = new QVBoxLayout(this);

    auto* dates = new QGroupBox(QStringLiteral("Data wystawienia dokumentu"), this);
    auto* datesLayout = new QFormLayout(dates);
    dtpOd = NewEmptyDateField(dates, "dtpOd");
    dtpDo = NewEmptyDateField(dates, "dtpDo");
    datesLayout->addRow(QStringLiteral("Od"), dtpOd);
    datesLayout->addRow(QStringLiteral("Do"), dtpDo);
    layout->addWidget(dates);

    auto* side = new QGroupBox(QStringLiteral("Strona księgowania"), this);
    auto* sideLayout = new QHBoxLayout(side);
    rbBezZnaczenia = new QRadioButton(QStringLiteral("Bez znaczenia"), side);
    rbBezZnaczenia->setObjectName(QStringLiteral("rbBezZnaczenia"));
    rbWinien = new QRadioButton(QStringLiteral("Winien"), side);
    rbWinien->setObjectName(QStringLiteral("rbWinien"));
    rbMa = new QRadioButton(QStringLiteral("Ma"), side);
    rbMa->setObjectName(QStringLiteral("rbMa"));
    // Bez znaczenia is the starting side: Values turns it into 0, Winien into 1 and Ma into 2.
    rbBezZnaczenia->setChecked(true);
    sideLayout->addWidget(rbBezZnaczenia);
    sideLayout->addWidget(rbWinien);
    sideLayout->addWidget(rbMa);
    layout->addWidget(side);

    auto* form = new QFormLayout;
    // The mask starts as "*", the same value Values uses when the field is left empty.
    edtSymbol = new QLineEdit(QStringLiteral("*"), this);
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    edtKwota = new QLineEdit(this);
    edtKwota->setObjectName(QStringLiteral("edtKwota"));
    edtKwota->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Symbol kontrahenta"), edtSymbol);
    form->addRow(QStringLiteral("Kwota"), edtKwota);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    btnWyczysc = new QPushButton(QStringLiteral("&Wyczyść"), this);
    btnWyczysc->setObjectName(QStringLiteral("btnWyczysc"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnZamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    btnZamknij->setObjectName(QStringLiteral("btnZamknij"));
    buttons->addWidget(btnWyczysc);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnZamknij);
    layout->addLayout(buttons);
    // OK stays hidden until something is edited, when Changed swaps it in for Zamknij.
    btnOK->hide();

    // rbBezZnaczenia needs no connection of its own: checking it unchecks Winien or Ma, whose
    // toggled signal fires.
    UpperCaseWhileTyping(edtSymbol, [this] { Changed(); });
    connect(edtKwota, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(dtpOd, &TDateEdit::dateChanged, this, [this] { Changed(); });
    connect(dtpDo, &TDateEdit::dateChanged, this, [this] { Changed(); });
    connect(rbWinien, &QRadioButton::toggled, this, [this] { Changed(); });
    connect(rbMa, &QRadioButton::toggled, this, [this] { Changed(); });
    connect(btnWyczysc, &QPushButton::clicked, this, [this] { Clear(); });
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
    // A refused amount returns with the dialog still open and nothing stored or applied. An
    // accepted filter is stored before OnApply runs.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (!CheckAmount())
            return;
        Store();
        if (OnApply)
            OnApply();
        accept();
    });
    // The setDate and setChecked calls in LoadStored can fire the signals above and so call
    // Changed. Hiding OK again shows the stored filter as unedited.
    LoadStored();
    btnOK->hide();
    btnZamknij->show();
}

void TfrmKasaFiltr::Changed()
{
    btnZamknij->hide();
    btnOK->show();
    btnOK->setDefault(true);
}

KasaFilter TfrmKasaFiltr::Values() const
{
    KasaFilter f;
    f.od = DateOrNull(dtpOd);
    f.do_ = DateOrNull(dtpDo);
    f.strona = rbWinien->isChecked() ? 1 : rbMa->isChecked() ? 2 : 0;
    f.symbol = edtSymbol->text().isEmpty() ? QStringLiteral("*") : edtSymbol->text();
    double amount = 0;
    // ReadCashAmount signals a readable amount with an empty refusal, and only then is kwota set.
    // Text such as "abc" leaves kwota as KasaFilter makes it.
    if (ReadCashAmount(edtKwota->text(), amount).isEmpty())
        f.kwota = amount;
    return f;
}

bool TfrmKasaFiltr::CheckAmount()
{
    double amount = 0;
    // The amount read here is dropped; only the refusal counts, and AmountFieldAccepted shows it
    // with the field focused.
    return AmountFieldAccepted(edtKwota, ReadCashAmount(edtKwota->text(), amount));
}

void TfrmKasaFiltr::Clear()
{
    dtpOd->clearDate();
    dtpDo->clearDate();
    rbBezZnaczenia->setChecked(true);
    // The amount goes back to "0", not to an empty field.
    edtKwota->setText(QStringLiteral("0"));
    edtSymbol->setText(QStringLiteral("*"));
    // The resets above can fire Changed through the dates and side buttons. Hiding OK again leaves
    // the cleared dialog looking unedited, so nothing is stored until a later edit and OK.
    btnOK->hide();
    btnZamknij->show();
}

void TfrmKasaFiltr::LoadStored()
{
    ui::StoredValues v(QStringLiteral("TfrmKasaFiltr"));
    // Exactly a stored date, or none: Qt's ISO reading would take a date
    // followed by anything.
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate od = QDate::fromString(v.readString(QStringLiteral("dtpOd")), format);
    const QDate to = QDate::fromString(v.readString(QStringLiteral("dtpDo")), format);
    // An empty or malformed stored string gives an invalid QDate, the same value for which Store
    // writes an empty string.
    dtpOd->setDate(od);
    dtpDo->setDate(to);
    edtSymbol->setText(v.readString(QStringLiteral("edtSymbol"), QStringLiteral("*")));
    // Any other stored side, a missing one included, checks Bez znaczenia.
    const int side = v.readInt(QStringLiteral("Strona"), 0);
    (side == 1 ? rbWinien : side == 2 ? rbMa : rbBezZnaczenia)->setChecked(true);
}

void TfrmKasaFiltr::Store() const
{
    ui::StoredValues v(QStringLiteral("TfrmKasaFiltr"));
    const KasaFilter f = Values();
    // Qt::ISODate writes yyyy-MM-dd, the exact format LoadStored accepts, so a stored date reads
    // back unchanged.
    v.writeString(QStringLiteral("dtpOd"), f.od.isValid() ? f.od.toString(Qt::ISODate) : QString());
    v.writeString(QStringLiteral("dtpDo"), f.do_.isValid() ? f.do_.toString(Qt::ISODate) : QString());
    // The amount is not kept between runs; only the dates, symbol and side are.
    v.writeString(QStringLiteral("edtSymbol"), f.symbol);
    v.writeInt(QStringLiteral("Strona"), f.strona);
}
