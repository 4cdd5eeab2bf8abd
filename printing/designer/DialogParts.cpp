/*
 * Builds controls the layout dialogs share: a millimetre spin box, a group of four edge check
 * boxes, and a right-aligned OK, Anuluj and Pomoc row. The check boxes and buttons are handed back
 * through reference parameters. Each widget gets its object name through named.
 */
#include "printing/designer/DialogParts.h"

#include "core/controls/FormBuild.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

QDoubleSpinBox* MillimetreEdit(QWidget* parent, const char* name, double minimum)
{
    auto* e = named(new QDoubleSpinBox(parent), name);
    e->setDecimals(2);
    // The upper limit is 10000 mm, whatever the minimum.
    e->setRange(minimum, 10000.0);
    // The Polish locale makes the edit show and accept a decimal comma.
    e->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    return e;
}

QGroupBox* EdgeBoxes(QWidget* parent, QCheckBox*& top, QCheckBox*& bottom, QCheckBox*& left, QCheckBox*& right)
{
    auto* edges = named(new QGroupBox(QStringLiteral(" Krawędzie "), parent), "gbEdges");
    auto* column = new QVBoxLayout(edges);
    top = named(new QCheckBox(QStringLiteral("Górna"), edges), "chkTop");
    bottom = named(new QCheckBox(QStringLiteral("Dolna"), edges), "chkBottom");
    left = named(new QCheckBox(QStringLiteral("Lewa"), edges), "chkLeft");
    right = named(new QCheckBox(QStringLiteral("Prawa"), edges), "chkRight");
    for (QCheckBox* b : {top, bottom, left, right})
        column->addWidget(b);
    return edges;
}

QHBoxLayout* OkCancelHelpRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help)
{
    // The row has no parent; the caller adds it to a layout, which takes it over.
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = NewOkButton(dialog);
    cancel = NewCancelButton(dialog);
    help = named(new QPushButton(QStringLiteral("Pomoc"), dialog), "btnHelp");
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}
