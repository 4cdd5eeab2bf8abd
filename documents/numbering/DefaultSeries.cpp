/*
 * Creates the fixed set of default numbering series in NumeracjaStyl, all counting yearly with a
 * "<NR>/<rrrr>" picture. For each entry it looks the series up by name and inserts it only when
 * missing. Every entry, new or reused, contributes its INI key and series number to the result, in
 * table order. The work runs in one transaction, committed after the last entry.
 */
#include "documents/numbering/DefaultSeries.h"

#include "documents/numbering/NumberCounters.h"
#include "documents/numbering/Numbering.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

// iniKey is the [Numeracja] setting to fill, name is both the series' Nazwa and the lookup key,
// and layout is written as KsztaltDok.
struct SeriesDef {
    const char* iniKey;
    const char* name;
    const char* picture;
    int layout;
};

// Names and pictures fit the 20 characters of NumeracjaStyl; every number
// counts within its year ("FV 7/2005").
const SeriesDef kSeries[] = {
    {"DomCiagProForma", "ProForma", "PF <NR>/<rrrr>", LayoutProForma},
    {"DomCiagFakturyVat", "Faktury VAT", "FV <NR>/<rrrr>", LayoutFakturaVat},
    {"DomCiagRachunki", "Rachunki", "R <NR>/<rrrr>", LayoutRachunek},
    {"DomCiagKorektyVat", "Korekty faktur VAT", "KFV <NR>/<rrrr>", LayoutKorektaVat},
    {"DomCiagKorektyRach", "Korekty rachunków", "KR <NR>/<rrrr>", LayoutKorektaRachunku},
    {"DomCiagDokUzytk", "Dokumenty własne", "DW <NR>/<rrrr>", LayoutFakturaVat},
    {"DomCiagKP", "Kasa przyjmie KP", "KP <NR>/<rrrr>", LayoutFakturaVat},
    {"DomCiagKW", "Kasa wypłaci KW", "KW <NR>/<rrrr>", LayoutFakturaVat},
};

} // namespace

QList<QPair<QString, int>> SeedDefaultNumberingSeries(db::Database& database)
{
    QList<QPair<QString, int>> result;
    db::Transaction transaction(database);
    for (const SeriesDef& s : kSeries) {
        const QString name = QString::fromUtf8(s.name);
        // A series found by name keeps its stored picture, layout and break style; only its number
        // is taken.
        int key = 0;
        db::Query find(database);
        find.add("select NumerStylNo from NumeracjaStyl where Nazwa = :Nazwa");
        find.setParam("Nazwa", name);
        find.open();
        if (!find.isEmpty()) {
            key = find.asInt("NumerStylNo");
        } else {
            db::Query maxQ(database);
            maxQ.add("select Max(NumerStylNo) as MaxNo from NumeracjaStyl");
            maxQ.open();
            // The new key is one above the table's largest, for example 5 when keys 1 to 4 exist.
            // A second missing series in the same loop gets 6, because the insert is already
            // visible on the same connection.
            key = maxQ.asInt("MaxNo") + 1;
            db::Query ins(database);
            ins.add("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok)");
            ins.add("values (:NumerStylNo, :Nazwa, :BreakStyle, :NumerPicture, :KsztaltDok)");
            ins.setParam("NumerStylNo", key);
            ins.setParam("Nazwa", name);
            ins.setParam("BreakStyle", static_cast<int>(BreakYearly));
            ins.setParam("NumerPicture", QString::fromUtf8(s.picture));
            ins.setParam("KsztaltDok", s.layout);
            ins.exec();
        }
        // Reused and new series are both reported, so the result always has one pair per table
        // entry.
        result.append({QString::fromUtf8(s.iniKey), key});
    }
    // Nothing is committed until every entry is processed.
    transaction.commit();
    return result;
}
