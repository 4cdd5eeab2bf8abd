#pragma once
// The numbering series a freshly prepared data folder ships: one yearly series
// per document kind that the settings name a default series for.
#include <QList>
#include <QPair>
#include <QString>

namespace db { class Database; }

// Bases of the print layouts a new data folder ships (the ObjectNo of each
// layout's name row); the default series of each kind name theirs.
enum StandardLayoutBase {
    LayoutFakturaVat = 0,
    LayoutRachunek = 25,
    LayoutProForma = 50,
    LayoutKorektaVat = 75,
    LayoutKorektaRachunku = 100,
};

// Inserts the series (reusing one whose name already exists), each naming the
// standard layout of its kind, in one transaction and returns, in order, the [Numeracja] key of the INI file and
// the series key it should hold: DomCiagProForma, DomCiagFakturyVat,
// DomCiagRachunki, DomCiagKorektyVat, DomCiagKorektyRach, DomCiagDokUzytk,
// DomCiagKP, DomCiagKW.
QList<QPair<QString, int>> SeedDefaultNumberingSeries(db::Database& database);
