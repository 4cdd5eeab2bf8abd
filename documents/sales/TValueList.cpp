/*
 * Owns the registered values in registration order and reads them by position; a value's text is
 * made afresh on each read by its getter.
 */
#include "documents/sales/TValueList.h"

#include <cassert>

TValueList::~TValueList()
{
    while (!m_values.empty())
        m_values.pop_back();
}

void TValueList::Add(const QString& name, TValueGetter getter)
{
    m_values.push_back(std::make_unique<TValue>(name, std::move(getter)));
}

QString TValueList::GetName(int index) const
{
    assert(index >= 0);
    if (index < 0 || index >= Count())
        return QString();
    return m_values[static_cast<size_t>(index)]->Name;
}

QString TValueList::GetValue(int index) const
{
    assert(index >= 0);
    if (index < 0 || index >= Count())
        return QString();
    TValue& value = *m_values[static_cast<size_t>(index)];
    if (!value.Getter)
        return QString();
    QString text;
    // The getter fills text in place and is passed its own entry as sender.
    value.Getter(value, text);
    return text;
}
