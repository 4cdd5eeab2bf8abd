#pragma once
// The numbering series a freshly prepared data folder ships: one yearly series
// per document kind that the settings name a default series for.
#include <QList>
#include <QPair>
#include <QString>

namespace db { class Database; }

// Inserts the series (reusing one whose name already exists) in one
// transaction and returns, in order, the [Numeracja] key of the INI file and
// the series key it should hold: DomCiagProForma, DomCiagFakturyVat,
// DomCiagRachunki, DomCiagKorektyVat, DomCiagKorektyRach, DomCiagDokUzytk,
// DomCiagKP, DomCiagKW.
QList<QPair<QString, int>> SeedDefaultNumberingSeries(db::Database& database);
