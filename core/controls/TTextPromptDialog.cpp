/*
 * Builds a fixed-size modal prompt with a label, a line edit and Zapisz/Anuluj buttons wired to
 * accept and reject. Prompt clears the edit, runs the dialog and returns the typed text only when
 * it is accepted.
 */
#include "core/controls/TTextPromptDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTextPromptDialog::TTextPromptDialog(const QString& caption, const QString& labelText, Names names,
                                     int editWidth, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);

    m_label = new QLabel(labelText, this);
    // names.label and names.edit are Latin-1 strings turned into object names.
    m_label->setObjectName(QString::fromLatin1(names.label));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::fromLatin1(names.edit));
    m_edit->setMinimumWidth(editWidth);
    // The label's mnemonic moves the focus to the edit.
    m_label->setBuddy(m_edit);

    btnZapisz = new QPushButton(QStringLiteral("Zapisz"), this);
    btnZapisz->setObjectName(QStringLiteral("btnZapisz"));
    // As the default button, Zapisz accepts when Enter is pressed in the edit.
    btnZapisz->setDefault(true);
    btnAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    connect(btnZapisz, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnZapisz);
    buttons->addWidget(btnAnuluj);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TTextPromptDialog::Prompt(QString& text)
{
    m_edit->clear();
    m_edit->setFocus();
    // On Anuluj, Escape or closing, text is left untouched.
    if (exec() != QDialog::Accepted)
        return false;
    text = m_edit->text();
    return true;
}
