#pragma once
// Small helpers for windows that build their controls in code.
#include <QLabel>
#include <QString>

// Gives a control its objectName (the name tests and stored values find it by).
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A label whose mnemonic moves the focus to buddy.
inline QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}
