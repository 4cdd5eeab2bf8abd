/*
 * Keeps the key field names in upper case beside a parallel vector of required values. It scans a
 * query it does not own, comparing each row's key integers with those values. GetText stops at the
 * first matching row, while GetList collects every matching row into a member list.
 */
#include "core/controls/TSQLList.h"

#include "platform/db/Query.h"

void TSQLList::SetKeyFieldNames(const QStringList& value)
{
    // Both lists are rebuilt together so that position i pairs a name with its value, starting at
    // -1.
    m_keyNames.clear();
    m_keyValues.clear();
    for (const QString& name : value) {
        m_keyNames << name.toUpper();
        m_keyValues << -1;
    }
}

void TSQLList::SetKeyValue(const QString& fieldName, int value)
{
    const int i = m_keyNames.indexOf(fieldName.toUpper());
    if (i >= 0)
        m_keyValues[i] = value;
}

int TSQLList::KeyValue(const QString& fieldName) const
{
    const int i = m_keyNames.indexOf(fieldName.toUpper());
    return i >= 0 ? m_keyValues[i] : -1;
}

bool TSQLList::RowMatches() const
{
    // Every key field must match; with no key names, any row matches.
    for (int i = 0; i < m_keyNames.size(); ++i)
        if (m_query->asInt(m_keyNames[i]) != m_keyValues[i])
            return false;
    return true;
}

QString TSQLList::GetText()
{
    if (!m_query)
        return QString();
    if (!m_query->isOpen())
        m_query->open();
    // The scan moves the query's current row, which is left on the match or at the end.
    for (m_query->first(); !m_query->eof(); m_query->next())
        if (RowMatches())
            return m_query->asString(m_fieldToViewName);
    return QString();
}

const QStringList& TSQLList::GetList()
{
    m_list.clear();
    if (!m_query)
        return m_list;
    if (!m_query->isOpen())
        m_query->open();
    for (m_query->first(); !m_query->eof(); m_query->next()) {
        if (!RowMatches())
            continue;
        const QString text = m_query->asString(m_fieldToViewName);
        // A text counts as a duplicate only if it is identical, case included.
        if (!m_distinct || !m_list.contains(text))
            m_list << text;
    }
    return m_list;
}
