#pragma once
// The print layouts a new data folder ships, so that a document prints right
// after installing: "Faktura VAT" and its copies for bills, ProForma
// documents and the two corrections, at the bases the default numbering
// series name.
#include <QList>
#include <QString>

namespace db { class Database; }

struct StandardLayout {
    int base;
    QString title;
    bool correction;
};

QList<StandardLayout> StandardLayouts();

// Writes every standard layout (name row and its four parts) in one
// transaction. Throws db::DbError and writes nothing on failure.
void WriteStandardLayouts(db::Database& database);
