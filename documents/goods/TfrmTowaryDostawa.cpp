/*
 * Builds the delivery dialog on the stock dialog base: a quantity edit, a delivery date that
 * starts at today, and a supplier panel whose button opens the customer window filtered to
 * suppliers. The chosen supplier is kept only as m_supplierNo, where 0 means none, and the label
 * then falls back to the kDostawaTowaru text. On OK the dialog checks its number fields, asks for
 * confirmation and checks the quantity with DeliveryQtyAccepted. It then passes goods, date,
 * quantity and supplier to RecordDelivery inside GuardedRun and closes only when that run
 * succeeds.
 */
#include "documents/goods/TfrmTowaryDostawa.h"

#include "core/controls/TDateEdit.h"
#include "core/controls/TNumEditAlign.h"
#include "documents/customers/Customers.h"
#include "documents/goods/Goods.h"
#include "documents/goods/StockAndPrices.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using Btn = ui::MessageBox::Button;

TfrmTowaryDostawa::TfrmTowaryDostawa(int towarNo, QWidget* parent)
    : TStockDialog(towarNo, "frmTowaryDostawa", QStringLiteral("Dostawa towaru"), parent)
{
    QVBoxLayout* root = Root();
    auto* grid = new QGridLayout;
    edtIlosc = new TNumEditAlign(this);
    edtIlosc->setObjectName(QStringLiteral("edtIlosc"));
    edtData = new TDateEdit(this);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDate(ui::Clock::today());
    auto* l1 = new QLabel(QStringLiteral("Ilość wprowadzanych produktów:"), this);
    l1->setBuddy(edtIlosc);
    auto* l2 = new QLabel(QStringLiteral("Data dostawy:"), this);
    l2->setBuddy(edtData);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(edtIlosc, 0, 1);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(edtData, 1, 1);
    root->addLayout(grid);

    auto* box = new QGroupBox(QStringLiteral(" Dostawca "), this);
    box->setObjectName(QStringLiteral("gbDostawca"));
    auto* boxLay = new QHBoxLayout(box);
    lblDostawca = new QLabel(QLatin1String(kDostawaTowaru), box);
    lblDostawca->setObjectName(QStringLiteral("lblDostawca"));
    lblDostawca->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblDostawca->setMinimumWidth(200);
    btnDostawca = new QToolButton(box);
    btnDostawca->setObjectName(QStringLiteral("btnDostawca"));
    btnDostawca->setText(QStringLiteral("..."));
    btnDostawca->setToolTip(QStringLiteral("Wywołuje kartotekę kontrahentów"));
    // The button is enabled only if a customer window exists when the dialog is built;
    // PickSupplier checks Window() again and does nothing when it returns null.
    btnDostawca->setEnabled(TFirmyForm::Window() != nullptr);
    boxLay->addWidget(lblDostawca, 1);
    boxLay->addWidget(btnDostawca);
    root->addWidget(box);
    AddButtons();

    connect(btnDostawca, &QToolButton::clicked, this, &TfrmTowaryDostawa::PickSupplier);
}

void TfrmTowaryDostawa::SetSupplier(int kodFi, const QString& symbol)
{
    // Zero and negative codes are stored as 0, meaning no supplier, so SetSupplier(-3, "ABC")
    // shows the kDostawaTowaru text rather than "ABC".
    m_supplierNo = kodFi > 0 ? kodFi : 0;
    lblDostawca->setText(m_supplierNo ? symbol : QLatin1String(kDostawaTowaru));
}

void TfrmTowaryDostawa::PickSupplier()
{
    TFirmyForm* const firmy = TFirmyForm::Window();
    if (!firmy)
        return;
    // The filter is switched to suppliers and applied before the pick, so the customer list offers
    // suppliers only; the current supplier number is handed to PickCustomer.
    GuardedRun(this, [this, firmy] {
        firmy->cboFiltr->setCurrentIndex(ffDostawcy);
        firmy->ApplyFilter();
        // Only an mrUse result changes the supplier; its number and symbol are read from the
        // customer table's current row, Kod_fi and Symbol.
        if (firmy->PickCustomer(m_supplierNo) == TFirmyForm::mrUse)
            SetSupplier(firmy->FirmyDB->asInt(QStringLiteral("Kod_fi")),
                        firmy->FirmyDB->asString(QStringLiteral("Symbol")));
    });
}

double TfrmTowaryDostawa::Quantity() const
{
    // A left edit shows its number with two decimals ("0,005" as "0,01"); the
    // check is on the number typed, which the edit keeps as its value.
    const QString shown = TNumEditAlign::FormatFloat(edtIlosc->DisplayFormat(), edtIlosc->Value());
    // Value() is formatted the way the edit shows it. If the text equals that, Value() is
    // returned: for example 0.005 shown as "0,01" still gives 0.005. If the text differs, for
    // example "0,005" still being typed, TypedValue() reads the text instead.
    return edtIlosc->text() == shown ? edtIlosc->Value() : edtIlosc->TypedValue();
}

void TfrmTowaryDostawa::OkClicked()
{
    // Invalid number fields stop the save before any question is asked.
    if (!TNumEditAlign::CheckNumbers(this))
        return;
    // The question comes before the quantity check, so answering No leaves the dialog open and
    // unchanged.
    if (!ui::MessageBox::askYesNo(QStringLiteral("Czy wprowadzić dostawę ?"), QString(), this))
        return;
    const double qty = Quantity();
    // A refused quantity gets a warning and focus goes back to the quantity edit, so the user can
    // correct it and press OK again.
    if (!DeliveryQtyAccepted(qty)) {
        ui::MessageBox::warning(QStringLiteral("Wprowadzana ilość musi być większa od 0."), Btn::Ok, QString(), this);
        edtIlosc->setFocus();
        return;
    }
    // The lambda captures the quantity already checked, so the amount written is the one that
    // passed. The dialog closes only when GuardedRun returns true; otherwise it stays open.
    if (GuardedRun(this, [this, qty] { RecordDelivery(m_towarNo, edtData->date(), qty, m_supplierNo); }))
        accept();
}
