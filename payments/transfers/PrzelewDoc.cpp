/*
 * Reads, stores and flags one Przelew row by its PrzelewNo, always through bound parameters.
 * LoadPrzelew fills a PrzelewDoc, turning the "T" flag into a bool and the stored title into
 * lines. SavePrzelew writes the same fields back, taking a new key when it inserts.
 * MarkPrzelewPrinted sets one flag. Every write that must hit exactly one row passes its
 * changed-row count to requireRow, so a key with no row ends in db::DbError.
 */
#include "payments/transfers/PrzelewDoc.h"
#include "payments/transfers/PrzelewSql.h"

#include "core/Util.h"
#include "platform/db/Database.h"
#include "platform/db/Keys.h"
#include "platform/db/Query.h"

namespace {

const QString kTable = QStringLiteral("Przelew");

// Any count other than one throws with the key in the message. A key whose row was deleted
// meanwhile gives 0.
void requireRow(int changed, int przelewNo)
{
    if (changed != 1)
        throw db::DbError(QStringLiteral("Nie ma przelewu o kluczu %1.").arg(przelewNo));
}

} // namespace

// Stored titles may carry CR LF. After folding it to LF, "a\r\nb" gives ["a", "b"]. An empty
// string gives an empty list rather than one empty line, which splitting it would give. A lone CR
// stays inside its line.
QStringList PrzelewTitleLines(QString stored)
{
    stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return stored.isEmpty() ? QStringList() : stored.split(QLatin1Char('\n'));
}

bool LoadPrzelew(db::Database& database, int przelewNo, PrzelewDoc& doc)
{
    db::Query q(database);
    q.add(QStringLiteral("select * from Przelew where PrzelewNo = :PrzelewNo"));
    q.setParam(QStringLiteral("PrzelewNo"), przelewNo);
    q.open();
    if (q.isEmpty())
        return false;
    // Filled in a local copy, so doc changes only once every column was read without a throw.
    PrzelewDoc d;
    d.PrzelewNo = przelewNo;
    // Only "T" is a transfer, as the list and the printed form read it.
    d.Przelew = q.asString(QStringLiteral("Przelew")) == QLatin1String("T");
    d.DluznikNo = q.asInt(QStringLiteral("DluznikNo"));
    d.DluzBankNazwa = q.asString(QStringLiteral("DluzBankNazwa"));
    d.DluzRachunek = q.asString(QStringLiteral("DluzRachunek"));
    d.WierzycielNo = q.asInt(QStringLiteral("WierzycielNo"));
    d.DataWystawienia = q.asDate(QStringLiteral("DataWystawienia"));
    d.Kwota = q.asDouble(QStringLiteral("Kwota"));
    d.Tytulem = PrzelewTitleLines(q.asString(QStringLiteral("Tytulem")));
    doc = d;
    return true;
}

void SavePrzelew(db::Database& database, PrzelewDoc& doc, bool insert)
{
    db::Transaction transaction(database);
    db::Query q(database);
    int key = doc.PrzelewNo;
    if (insert) {
        // The new key comes from NextId inside the same transaction as the insert. The signed,
        // sent, printed and print-mark flags all start as 'F'.
        key = NextId(database, kTable, QStringLiteral("PrzelewNo"));
        q.add(QStringLiteral("insert into Przelew (PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek,"));
        q.add(QStringLiteral("  WierzycielNo, DataWystawienia, Kwota, Tytulem, Podpisany, Puszczony, Wydrukowany, WydrukPaska)"));
        q.add(QStringLiteral("values (:PrzelewNo, :Przelew, :DluznikNo, :DluzBankNazwa, :DluzRachunek,"));
        q.add(QStringLiteral("  :WierzycielNo, :DataWystawienia, :Kwota, :Tytulem, 'F', 'F', 'F', 'F')"));
    } else {
        q.add(QStringLiteral("update Przelew set Przelew = :Przelew, DluznikNo = :DluznikNo,"));
        q.add(QStringLiteral("  DluzBankNazwa = :DluzBankNazwa, DluzRachunek = :DluzRachunek,"));
        q.add(QStringLiteral("  WierzycielNo = :WierzycielNo, DataWystawienia = :DataWystawienia,"));
        q.add(QStringLiteral("  Kwota = :Kwota, Tytulem = :Tytulem"));
        q.add(QStringLiteral("where PrzelewNo = :PrzelewNo"));
    }
    q.setParam(QStringLiteral("PrzelewNo"), key);
    q.setParam(QStringLiteral("Przelew"), flag(doc.Przelew));
    q.setParam(QStringLiteral("DluznikNo"), doc.DluznikNo);
    // The bank name is cut to 40 characters and the account to 50 before binding.
    q.setParam(QStringLiteral("DluzBankNazwa"), doc.DluzBankNazwa.left(40));
    q.setParam(QStringLiteral("DluzRachunek"), doc.DluzRachunek.left(50));
    q.setParam(QStringLiteral("WierzycielNo"), doc.WierzycielNo);
    q.setParam(QStringLiteral("DataWystawienia"), dateParam(doc.DataWystawienia));
    q.setParam(QStringLiteral("Kwota"), RoundMoney(doc.Kwota));
    // Lines are stored joined by LF alone, so a title read with CR LF is written back with LF.
    q.setParam(QStringLiteral("Tytulem"), doc.Tytulem.join(QLatin1Char('\n')));
    requireRow(q.exec(), key);
    transaction.commit();
    // doc takes the key and the rounded amount only after the commit. A throw above leaves it as
    // it was passed in.
    doc.PrzelewNo = key;
    doc.Kwota = RoundMoney(doc.Kwota);
}

// A single update with no transaction of its own; a missing row still throws through requireRow.
void MarkPrzelewPrinted(db::Database& database, int przelewNo)
{
    db::Query q(database);
    q.add(QStringLiteral("update Przelew set Wydrukowany = 'T' where PrzelewNo = :PrzelewNo"));
    q.setParam(QStringLiteral("PrzelewNo"), przelewNo);
    requireRow(q.exec(), przelewNo);
}
