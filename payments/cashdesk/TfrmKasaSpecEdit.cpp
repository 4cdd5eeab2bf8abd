/*
 * Edits one line of a cash document in a modal dialog: a free-text description and an amount.
 * NewLine starts from an empty line and EditLine from the TKasaSpec in Line. Both return the modal
 * result, and after mrOk the caller reads Opis and Kwota. Wprowadź closes only when the amount
 * passes CheckCashAmount both alone and added to OtherLines. A refusal goes through
 * AmountFieldAccepted, which the filter dialog shares.
 */
#include "payments/cashdesk/TfrmKasaSpecEdit.h"

#include "core/operators/TOperForm.h"
#include "core/Util.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TNumEditAlign.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "payments/cashdesk/TKasaDok.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKasaSpecEdit::TfrmKasaSpecEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKasaSpecEdit"));
    setWindowTitle(QStringLiteral("Wprowadzanie pozycji"));
    setModal(true);

    memNazwa = named(new QPlainTextEdit(this), "memNazwa");
    // Tab leaves the memo for the amount field instead of typing a tab character.
    memNazwa->setTabChangesFocus(true);
    edtKwota = named(new TNumEditAlign(this), "edtKwota");
    edtKwota->SetEntryRequired(floatingpointvalue);

    auto* form = new QFormLayout;
    form->addRow(buddyLabel(QStringLiteral("&Nazwa:"), memNazwa, this), memNazwa);
    form->addRow(buddyLabel(QStringLiteral("&Kwota:"), edtKwota, this), edtKwota);

    btnWprowadz = named(new QPushButton(QString::fromUtf8("&Wprowadź"), this), "btnWprowadz");
    btnWprowadz->setDefault(true);
    btnAnuluj = named(new QPushButton(QStringLiteral("&Anuluj"), this), "btnAnuluj");
    connect(btnWprowadz, &QPushButton::clicked, this, [this] {
        // A refused amount keeps the dialog open, so exec returns mrOk only with an accepted
        // amount.
        if (AmountAccepted())
            done(mrOk);
    });
    connect(btnAnuluj, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnWprowadz);
    buttons->addWidget(btnAnuluj);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(380, 220);
}

int TfrmKasaSpecEdit::NewLine()
{
    memNazwa->clear();
    edtKwota->SetValue(0);
    memNazwa->setFocus();
    return exec();
}

int TfrmKasaSpecEdit::EditLine()
{
    if (!Line)
        return 0;
    // Each description line becomes one memo line; Opis splits them back through
    // TOperForm::MemoLines.
    memNazwa->setPlainText(Line->Opis.join(QLatin1Char('\n')));
    edtKwota->SetValue(Line->Kwota);
    memNazwa->setFocus();
    const int result = exec();
    // Line is dropped after every run, so the caller sets it before each EditLine. The line itself
    // is not written here; the caller takes Opis and Kwota.
    Line = nullptr;
    return result;
}

bool TfrmKasaSpecEdit::AmountAccepted()
{
    // Told here, before the dialog closes, not after the line is taken.
    if (!edtKwota->CheckNumber())
        return false;
    double line = 0, total = 0;
    QString refusal = CheckCashAmount(edtKwota->TypedValue(), line);
    // Example: with OtherLines 200 and 50 typed, 50 is checked alone first, then 250 as the
    // document total.
    if (refusal.isEmpty())
        refusal = CheckCashAmount(OtherLines + line, total);
    return AmountFieldAccepted(edtKwota, refusal);
}

bool AmountFieldAccepted(QLineEdit* field, const QString& refusal)
{
    if (refusal.isEmpty())
        return true;
    // The warning is parented on the field's window, so it sits over whichever dialog holds the
    // field.
    ui::MessageBox::warning(refusal, ui::MessageBox::Button::Ok, QString(), field->window());
    field->setFocus();
    field->selectAll();
    return false;
}

QStringList TfrmKasaSpecEdit::Opis() const
{
    return TOperForm::MemoLines(memNazwa->toPlainText());
}

double TfrmKasaSpecEdit::Kwota() const
{
    double amount = 0;
    // The refusal is ignored here, so the value only holds for an amount AmountAccepted passed,
    // that is, after mrOk.
    CheckCashAmount(edtKwota->TypedValue(), amount);
    return amount;
}

void TfrmKasaSpecEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ui::Help::context(kHelpContext);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape ends with mrCancel, the same as Anuluj, rather than QDialog's own rejected result
        // of 0.
        done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}
