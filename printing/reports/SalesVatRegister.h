#pragma once
// The data of the VAT sales register of one month: one row per sales
// document (a correction by its difference from the corrected document), its
// amounts split into the columns of the month's VAT rates, then its gross and
// its VAT. Read in one snapshot with three queries; the window prints it.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace db { class Database; }

struct SalesVatRow
{
    int DocumentNo = 0;
    int KorektaNo = 0;
    QString NumerStr;
    QDate DataWyst, DataSprz, PlatnoscData;
    // The customer; all empty when the payer's row is missing.
    bool HasCustomer = false;
    QString Name, Prefix, Street, Zip, PostOffice, Nip;
    // Empty for the local currency.
    QString Currency;
    // Columns 1..C+2 (index 0 is column 1), each rounded to the grosz.
    std::vector<double> Amounts;
};

class SalesVatRegister
{
public:
    // The keys of a stored or typed list "3,7,12": whole numbers only, the
    // rest dropped.
    static QList<int> ParseSeriesIds(const QString& text);
    static QString JoinSeriesIds(const QList<int>& ids);

    // Whether any non-ProForma document of the month and series exists.
    static bool HasDocuments(db::Database& db, int year, int month, const QList<int>& seriesIds);

    // Reads the month; an empty series list takes every series. Runs in a
    // read snapshot of its own unless a transaction is already open, which
    // it then leaves as it found it.
    void Read(db::Database& db, int year, int month, const QList<int>& seriesIds);

    // The rates by descending value, "zw" last, equal values by text.
    QStringList Rates;
    std::vector<SalesVatRow> Rows;
    // The currencies of the rows, the local one ("") first when present.
    QStringList Currencies;

    static bool IsSingleColumnRate(const QString& rate);
    // C: two columns per taxed rate, one for "0" and "zw".
    int RateColumnCount() const;
    int ColumnCount() const { return RateColumnCount() + 2; }
    // 1-based columns of the rate at index k of Rates; VatColumn is 0 for a
    // rate without a VAT column.
    int NetColumn(int k) const;
    int VatColumn(int k) const;
    int GrossColumn() const { return RateColumnCount() + 1; }
    int TotalVatColumn() const { return RateColumnCount() + 2; }
};
