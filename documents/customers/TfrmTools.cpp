/*
 * Builds the modal tools window: one page with three radio groups (activity, supplier, customer)
 * whose checked button ids 0 to 3 make up a CustomerToolsChoice. "&Ustaw" first checks that the
 * choice changes something and then asks with a question built from the choice. It applies the
 * choice to the customers under a wait cursor and refreshes the customer file when that window
 * exists. Execute is the entry point: it runs the dialog on the stack and returns once the dialog
 * is closed.
 */
#include "documents/customers/TfrmTools.h"

#include "documents/customers/CustomerRules.h"
#include "documents/customers/TFirmyForm.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowPlacement.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using Btn = ui::MessageBox::Button;

TfrmTools::TfrmTools(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTools"));
    setWindowTitle(QStringLiteral("Narzędzia"));
    ui::PlaceOnShow(*this, ui::Placement::BesideMain);

    auto* root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("tsKontrahenci"));
    auto* pageLay = new QVBoxLayout(page);

    gbFirmy = new QGroupBox(QStringLiteral(" Ustaw dla wszystkich kontrahentów: "), page);
    gbFirmy->setObjectName(QStringLiteral("gbFirmy"));
    auto* groups = new QHBoxLayout(gbFirmy);
    // The supplier and customer groups share these labels; the activity group has its own labels
    // in the same four positions, so one id means the same step in every group.
    const QStringList yesNo{QStringLiteral("Nie zmieniaj"), QStringLiteral("Nic"), QStringLiteral("Tak"),
                            QStringLiteral("Nie")};
    rgAktywnosc = MakeGroup(QStringLiteral(" Aktywność "), "rgAktywnosc",
                            {QStringLiteral("Nie zmieniaj"), QStringLiteral("Nic"), QStringLiteral("Aktywny"),
                             QStringLiteral("Nieaktywny")},
                            m_aktywnosc);
    rgDostawca = MakeGroup(QStringLiteral(" Dostawca "), "rgDostawca", yesNo, m_dostawca);
    rgOdbiorca = MakeGroup(QStringLiteral(" Odbiorca "), "rgOdbiorca", yesNo, m_odbiorca);
    groups->addWidget(rgAktywnosc);
    groups->addWidget(rgDostawca);
    groups->addWidget(rgOdbiorca);
    pageLay->addWidget(gbFirmy);

    auto* setRow = new QHBoxLayout;
    setRow->addStretch(1);
    btnUstawFirmy = new QPushButton(QStringLiteral("&Ustaw"), page);
    btnUstawFirmy->setObjectName(QStringLiteral("btnUstawFirmy"));
    setRow->addWidget(btnUstawFirmy);
    pageLay->addLayout(setRow);
    pageLay->addStretch(1);
    PageControl->addTab(page, QStringLiteral("Kontrahenci"));
    root->addWidget(PageControl);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnZamknij = new QPushButton(QStringLiteral("&Zamknij"), this);
    btnZamknij->setObjectName(QStringLiteral("btnZamknij"));
    bottom->addWidget(btnZamknij);
    root->addLayout(bottom);
    // Without autoDefault, Enter pressed inside the dialog does not press whichever button last
    // had focus.
    for (QPushButton* b : {btnUstawFirmy, btnZamknij})
        b->setAutoDefault(false);

    connect(btnUstawFirmy, &QPushButton::clicked, this, &TfrmTools::btnUstawFirmyClick);
    // Closing keeps whatever "&Ustaw" has already written; it only ends the modal run.
    connect(btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
}

QGroupBox* TfrmTools::MakeGroup(const QString& title, const char* name, const QStringList& items,
                                QButtonGroup*& group)
{
    // Each radio button's id is its position in items, so checkedId gives 0 to 3 directly, and its
    // object name is the group name plus that id, as in "rgDostawca_2".
    auto* box = new QGroupBox(title, gbFirmy);
    box->setObjectName(QString::fromLatin1(name));
    auto* lay = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        r->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        group->addButton(r, i);
        lay->addWidget(r);
    }
    // A QButtonGroup is exclusive by default, so after this exactly one button per group is
    // checked and every group starts at "Nie zmieniaj".
    group->button(0)->setChecked(true);
    return box;
}

CustomerToolsChoice TfrmTools::Choice() const
{
    // One button is always checked in each group, so every field is one of the ids 0 to 3 and
    // never -1.
    return {m_aktywnosc->checkedId(), m_dostawca->checkedId(), m_odbiorca->checkedId()};
}

void TfrmTools::SetChoice(const CustomerToolsChoice& choice)
{
    // Each value must be one of the ids 0 to 3 that MakeGroup assigned, because button() returns
    // null for any other id.
    m_aktywnosc->button(choice.Aktywnosc)->setChecked(true);
    m_dostawca->button(choice.Dostawca)->setChecked(true);
    m_odbiorca->button(choice.Odbiorca)->setChecked(true);
}

void TfrmTools::btnUstawFirmyClick()
{
    const CustomerToolsChoice choice = Choice();
    // A choice that changes nothing ends here, before the confirmation question is shown.
    if (!choice.changesSomething()) {
        ui::MessageBox::information(QStringLiteral("Nie wybrano żadnych zmian."), Btn::Ok, QString(), this);
        return;
    }
    if (ui::MessageBox::information(CustomerToolsConfirmation(choice), Btn::Yes | Btn::No, QString(), this)
        != Btn::Yes)
        return;
    try {
        // The wait cursor is scoped inside the try, so it is already gone when the error box
        // appears; only db::DbError is caught, and any other exception leaves this handler.
        ui::WaitCursor wait;
        ApplyCustomerTools(choice);
    } catch (const db::DbError& e) {
        ui::MessageBox::error(QStringLiteral("Podczas zapisu zmian wystąpiły błędy:\r\n") + e.message(), Btn::Ok,
                              QString(), this);
        return;
    }
    // The open customer file is reread so that its list shows the new flags; FirmyForm is null
    // until the customer file has been created.
    if (FirmyForm)
        FirmyForm->RefreshCustomers();
    ui::MessageBox::information(QStringLiteral("Zmiany zostały zapisane."), Btn::Ok, QString(), this);
}

void TfrmTools::Execute(QWidget* parent)
{
    TfrmTools dialog(parent);
    dialog.exec();
}
