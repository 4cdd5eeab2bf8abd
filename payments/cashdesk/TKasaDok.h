#pragma once
// A cash document in memory: a cash receipt (KP) or a cash payment (KW), its
// header (one row of Kasa) and its lines (the KasaSpec rows of the same Numer).
// It loads and saves itself and draws its own two-copy printout.
#include "documents/sales/TSpecItem.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace db { class Database; class Table; }
namespace report { class Canvas; class ReportSystem; }

// One line of a cash document.
class TKasaSpec
{
public:
    double Kwota = 0;    // in the document's currency
    QStringList Opis;    // the description, one entry per text line

    void Assign(const TKasaSpec& source);
};

// A refusal of the save that the user can mend (a later cash report, a
// document taken into a report meanwhile); its message is shown as it is.
class KasaSaveRefused : public DocumentError
{
public:
    using DocumentError::DocumentError;
};

class TKasaDok
{
public:
    TKasaDok();
    ~TKasaDok();
    TKasaDok(const TKasaDok&) = delete;
    TKasaDok& operator=(const TKasaDok&) = delete;

    QString DatabaseName;
    QDate DataWystawienia;
    QString LinesTable = QStringLiteral("KasaSpec");
    QString HeaderTable = QStringLiteral("Kasa");
    QString CustomerName;        // shown and printed, not stored in Kasa
    int KontrahentNo = -1;       // -1: no customer
    bool IsKP = true;
    bool IsNew = true;
    int Numer = 0;
    bool PrintHeader = true;
    int RaportNo = -1;           // -1: not in a cash report
    int RaportPozNo = -1;
    QString Sporzadzil;
    std::unique_ptr<db::Table> SaveTable;
    QString Currency;            // "zł"
    int CopiesPrinted = 0;
    int LineIndex = 0;
    int CounterKP = 0;
    int CounterKW = 0;
    QString NumerKP;
    QString NumerKW;
    int NumerStylNo = 0;
    int NumerYear = 0;
    int NumerMonth = 0;
    QString NumerStr;

    // Drops the lines and resets the header; Numer and the counters stay.
    void Clear();
    // Appends a copy of the line; the caller keeps its own.
    bool AddLine(const TKasaSpec& line);
    // Both raise DocumentError "SpecIndex out of range." for a bad index.
    void DeleteLine(int index);
    TKasaSpec& GetLine(int index);
    const TKasaSpec& GetLine(int index) const;
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    // The sum of the line amounts, unrounded.
    double Total() const;

    // Reads the document whose key is Numer. A key not stored raises DocumentError.
    void Load();
    // Inserts (IsNew) or updates the header and rewrites the lines, inside the
    // caller's transaction. A new document takes its key and number here.
    void Save();

    // The printout: two copies on a portrait sheet with a cut line between
    // them when they fit; a copy that does not fit the room left starts on a
    // fresh page, and one longer than a page runs its lines on over pages.
    void ReportBeforePrint(report::Canvas& canvas);
    // Prints on the current page; true when another page is needed.
    bool ReportPrintPage(report::Canvas& canvas);
    void ReportAfterPrint(report::Canvas& canvas);
    // Binds the three callbacks to a report system for one run.
    void Bind(report::ReportSystem& rs);

private:
    void CheckIndex(int index) const;
    db::Database& Db() const;
    void SaveHeader();
    void SaveLines();

    // Parts of one printed copy (TKasaDokPrint.cpp).
    void PrintCopyHeader(report::Canvas& c) const;
    // 8-point text in black, the kind's colour for shades, thin black rules.
    void BodyStyle(report::Canvas& c) const;
    void PrintTableHead(report::Canvas& c) const;
    void PrintLineCells(report::Canvas& c) const;
    // Rows [from, to) of the line; the frame closes at the line's last row
    // or, when lastOnPage, at the page's.
    void PrintLineRows(report::Canvas& c, int index, int from, int to, bool lastOnPage) const;
    int RowsOfLine(const report::Canvas& c, int index) const;
    QString DescriptionOfLine(int index) const;
    void PrintCopyFooter(report::Canvas& c) const;
    // Height of a whole copy and of its footer, laid out on a scratch page.
    double CopyHeight(const report::Canvas& c) const;
    double FooterHeight(const report::Canvas& c) const;

    int m_lineRow = 0;          // first row of the line LineIndex still to print

    std::vector<std::unique_ptr<TKasaSpec>> m_lines;
};

// True when no daily cash report is dated after the day.
bool KasaDateAllowed(db::Database& database, const QDate& date);

// The number shown for a new document before it is saved: the greatest
// stored NumerKP (or NumerKW), compared as a number, plus one.
int ProvisionalKasaNumber(db::Database& database, bool isKP);

// Refuses (KasaSaveRefused) a line amount or a total that is not a finite
// amount within what the printouts show.
void CheckKasaAmounts(const TKasaDok& dok);

// Saves the document as one BEGIN IMMEDIATE transaction: the amount,
// customer and date checks, the key, the number, the header and every line.
// A refusal raises KasaSaveRefused; any failure rolls everything back and leaves the document
// in memory as it was before, then rethrows.
void SaveKasaDokInTransaction(TKasaDok& dok);

// The total in words as the printout shows it: "zł" and "gr", rounded to the
// grosz; a negative total is "minus " and the words of its size.
QString KasaAmountInWords(double total);
