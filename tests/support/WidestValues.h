#pragma once
// The widest values the data can hold, in Polish letters, for printouts
// tested at their fullest.
#include "core/startup/TSetup.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>

// Polish words with blanks, exactly n characters: the longest text a field
// of width n holds.
inline QString PolishText(int n)
{
    const QString words = QString::fromUtf8("Źdźbło Łąkowa Gęślą Żółć Brzęczyszczykiewicz ");
    QString s;
    while (s.size() < n)
        s += words;
    s.truncate(n);
    if (s.endsWith(QLatin1Char(' ')))
        s[n - 1] = QChar(0x015A);   // Ś
    return s;
}

// Inserts a customer with every text field as wide as it is stored, active,
// with the key given (0: the next one). Returns its key.
inline int InsertWidestCustomer(db::Database& database, int key = 0)
{
    QStringList names, params;
    QVariantList values;
    for (const db::FieldDef& f : db::Schema::require("FIRMY").fields) {
        if (f.type != db::FieldType::Alpha || f.size <= 1)
            continue;
        names << f.name;
        params << QLatin1Char(':') + f.name;
        values << PolishText(f.size);
    }
    if (key > 0) {
        names << QStringLiteral("Kod_fi");
        params << QStringLiteral(":Kod_fi");
        values << key;
    }
    db::Query c(database);
    c.add(QStringLiteral("insert into FIRMY (") + names.join(QStringLiteral(", ")) + QStringLiteral(", Aktywny) values (")
          + params.join(QStringLiteral(", ")) + QStringLiteral(", 'T')"));
    for (int i = 0; i < names.size(); ++i)
        c.setParam(names[i], values[i]);
    c.exec();
    return key > 0 ? key : int(c.lastInsertId());
}

// The company's own name and address as wide as the settings keep them.
inline void FillWidestCompany(TSetup& s)
{
    s.Company = PolishText(100);
    s.Street = PolishText(63);
    s.Zip = PolishText(6);
    s.PostOffice = PolishText(54);
    s.NIP = PolishText(16);
    s.HeaderCityText = PolishText(40);
}
