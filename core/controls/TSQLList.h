#pragma once
// Scans a query for the rows whose key fields hold chosen integer values and
// gives one field of the first such row (GetText) or of all of them (GetList).
#include <QString>
#include <QStringList>
#include <QVector>

namespace db { class Query; }

class TSQLList
{
public:
    TSQLList() = default;

    // GetList leaves out a text already listed.
    bool Distinct() const { return m_distinct; }
    void SetDistinct(bool value) { m_distinct = value; }

    QString FieldToViewName() const { return m_fieldToViewName; }
    void SetFieldToViewName(const QString& value) { m_fieldToViewName = value; }

    // Stored in upper case, each with the required value -1 until set.
    QStringList KeyFieldNames() const { return m_keyNames; }
    void SetKeyFieldNames(const QStringList& value);

    // The query scanned (not owned); opened when closed.
    db::Query* Query() const { return m_query; }
    void SetQuery(db::Query* value) { m_query = value; }

    // The required value of a key field (any case); other names are ignored.
    void SetKeyValue(const QString& fieldName, int value);
    int KeyValue(const QString& fieldName) const;

    // FieldToViewName of the first matching row; empty when none or no query.
    // Without key fields the first row matches.
    QString GetText();
    // FieldToViewName of every matching row in query order. The list is this
    // object's; it is refilled by the next call.
    const QStringList& GetList();

private:
    bool RowMatches() const;

    bool m_distinct = false;
    QString m_fieldToViewName;
    QStringList m_keyNames;
    QVector<int> m_keyValues;
    db::Query* m_query = nullptr;
    QStringList m_list;
};
