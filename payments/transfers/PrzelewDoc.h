#pragma once
// One stored transfer order or cash-deposit form (a row of Przelew) and its
// writes. Every write goes by the form's key: a row gone meanwhile is an
// error (db::DbError), never a write to another row.
#include <QDate>
#include <QString>
#include <QStringList>

namespace db { class Database; }

struct PrzelewDoc
{
    int PrzelewNo = 0;                 // 0 until stored
    bool Przelew = true;               // false: cash deposit
    int DluznikNo = 0;                 // 0: the own firm
    QString DluzBankNazwa;
    QString DluzRachunek;
    int WierzycielNo = -1;
    QDate DataWystawienia;             // null: no date
    double Kwota = 0;
    QStringList Tytulem;
};

// The stored title as lines (CR LF read as a line break).
QStringList PrzelewTitleLines(QString stored);

// False when no row has that key. The editor and the printing of the marked
// forms both read a stored form through it.
bool LoadPrzelew(db::Database& database, int przelewNo, PrzelewDoc& doc);

// Inserts a new row (the key taken inside the transaction that inserts it,
// the flags "F") or updates the row of doc.PrzelewNo. The amount is stored
// rounded to the grosz. On failure doc is as it was and the error is thrown.
void SavePrzelew(db::Database& database, PrzelewDoc& doc, bool insert);

// Wydrukowany := "T" on the row of that key.
void MarkPrzelewPrinted(db::Database& database, int przelewNo);
