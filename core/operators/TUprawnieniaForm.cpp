/*
 * Keeps the rights catalogue in the list box of a dialog that is never shown. The constructor
 * fills that list from the fixed catalogue. The static Items reads the list back through the
 * global UprawnieniaForm pointer, and falls back to the fixed catalogue while that pointer is null
 * or has no list box. The destructor resets the global only when it points at the window being
 * destroyed, so Items never reads a deleted window through it.
 */
#include "core/operators/TUprawnieniaForm.h"

#include <QListWidget>
#include <QVBoxLayout>

TUprawnieniaForm* UprawnieniaForm = nullptr;

TUprawnieniaForm::TUprawnieniaForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UprawnieniaForm"));
    setWindowTitle(QStringLiteral("Uprawnienia"));
    Uprawnienia = new QListWidget(this);
    Uprawnienia->setObjectName(QStringLiteral("Uprawnienia"));
    // The list keeps the catalogue's order, and that order is what Items reports.
    Uprawnienia->addItems(DefaultItems());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Uprawnienia);
}

TUprawnieniaForm::~TUprawnieniaForm()
{
    // A second instance being destroyed leaves the global pointing at the first one.
    if (UprawnieniaForm == this)
        UprawnieniaForm = nullptr;
}

QStringList TUprawnieniaForm::DefaultItems()
{
    return {
        QStringLiteral("FAWYWystawianie faktur"),
        QStringLiteral("FAPRPrzeglądanie faktur"),
        QStringLiteral("PRWYWystawianie przelewów"),
        QStringLiteral("PRPRPrzeglądanie przelewów"),
        QStringLiteral("MOKOModyfikacja kartoteki kontrahentów"),
        QStringLiteral("MOTOModyfikacja kartoteki towarów"),
        QStringLiteral("MODOModyfikacja kształtu dokumentu"),
        QStringLiteral("MOPAModyfikacja parametrów programu"),
        QStringLiteral("MOOPModyfikacja kartoteki operatorów i ich uprawnień"),
        QStringLiteral("TOOLDostęp do narzędzi dodatkowych"),
    };
}

QStringList TUprawnieniaForm::Items()
{
    if (!UprawnieniaForm || !UprawnieniaForm->Uprawnienia)
        return DefaultItems();
    QStringList items;
    // Reads every item's full text, code and description together; Code and Description split it
    // later at the fourth character.
    for (int i = 0; i < UprawnieniaForm->Uprawnienia->count(); ++i)
        items << UprawnieniaForm->Uprawnienia->item(i)->text();
    return items;
}
