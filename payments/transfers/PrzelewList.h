#pragma once
// What the transfer list does without a window: the list's statement for a
// range or the filter (every value bound), the marks, the signing and
// realisation of a form, its deletion, and what the marked forms print.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db { class Database; }
class TPrzelew;

// The range box's items, in its order.
enum class PrzelewRange {
    Filter = 0, Period, Month, PreviousMonth, CurrentMonth, PreviousQuarter, CurrentQuarter, CurrentYear, All
};

// The filter dialog's values.
struct PrzelewFilter
{
    static constexpr int kKodMin = 1;
    static constexpr int kKodMax = 999999;
    int kodOd = kKodMin;
    int kodDo = kKodMax;
    QString symbol = QStringLiteral("*");
    bool bezZnaczenia = true;
    bool podpisane = false;
    bool zrealizowane = false;
    QDate wystawieniaOd, wystawieniaDo;    // invalid: not set
    QDate podpisaniaOd, podpisaniaDo;
    QDate puszczeniaOd, puszczeniaDo;
};

// The first and last day of a range of issue dates (ranges Month to
// CurrentYear; `month` 1..12 for Month); false for the other ranges.
bool PrzelewPeriod(PrzelewRange range, const QDate& today, int month, QDate& first, QDate& last);

// The list's statement in parts: the conditions are code-written text with
// :parameters, the values bound to them in params.
struct PrzelewListQuery
{
    bool filterMode = false;          // the join with the customers is inner
    QStringList conditions;
    QVariantMap params;

    // The forms with KontrahName (the creditor's symbol), Wydrukowano and Typ,
    // ordered by issue date and key.
    QString listSql() const;
    // The keys of the listed forms (for statements over the list).
    QString keysSql() const;
    // The listed forms that are marked, in the list's order: PrzelewNo, Kwota.
    QString markedSql() const;
};

PrzelewListQuery PrzelewListConditions(PrzelewRange range, const QDate& periodFrom, const QDate& periodTo,
                                       int month, const QDate& today, const PrzelewFilter& filter);

// WydrukPaska of one form; false when the form is gone (nothing changed).
bool SetPrintMark(db::Database& database, int przelewNo, bool marked);
enum class PrzelewMarks { All, Invert, Clear };
// One statement over every listed form.
void MarkListed(db::Database& database, const PrzelewListQuery& list, PrzelewMarks what);
struct PrzelewMarked
{
    int przelewNo = 0;
    double kwota = 0;
};
QList<PrzelewMarked> MarkedPrzelewy(db::Database& database, const PrzelewListQuery& list);

// Signing and realisation of one stored form.
struct PrzelewState
{
    bool podpisany = false;
    bool puszczony = false;
    QDate dataPodpisania, dataPuszczenia;
    QStringList tytulem;
    // Only an open form may be corrected or deleted.
    bool locked() const { return podpisany || puszczony; }
};
// False when the form is gone.
bool LoadPrzelewState(db::Database& database, int przelewNo, PrzelewState& state);
// Stores the flags and dates ("Zatwierdź"); a form gone is a db::DbError.
void SavePrzelewState(db::Database& database, int przelewNo, const PrzelewState& state);

enum class PrzelewDeletion { Deleted, Locked, Missing };
// Deletes the form only while the stored row is open, read and deleted in one transaction.
PrzelewDeletion DeletePrzelew(db::Database& database, int przelewNo);

// The list's print choices for the marked forms.
struct PrzelewPrintChoice
{
    int typPrzelewu = 0;
    bool zageszczanie = false;
    bool drukujDate = false;
    int pojedyncze = 0;
};
// The printer's data of one stored form: the creditor and a debtor customer
// from the customer file, the own firm from the settings. False when the
// form is gone.
bool FillPrzelewPrint(db::Database& database, int przelewNo, const PrzelewPrintChoice& choice, TPrzelew& p);
