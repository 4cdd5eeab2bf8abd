/*
 * A test fixture whose data folder holds one customer, key 1, with a tax number, plus the sales
 * documents that addDoc stores through StoreSale, so their totals come from the document model.
 * Members are built in declaration order: the settings scope, then the folder, then the counter.
 * The customer insert in the constructor body runs only after the folder exists. Each addDoc call
 * takes the next number from lastNo, which starts at 0, so a fixture's documents are numbered 1,
 * 2, 3 and so on.
 */
#pragma once
// A data folder holding sales documents for the VAT sales register: each
// document's stored totals are those the document model gives its lines,
// as on the printed invoice.
#include "tests/printing/reports/SalesDocuments.h"

#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QDate>
#include <vector>

// The rate and the price have no initialisers, so every line must name both.
struct RegLine
{
    const char* rate;
    double cena;
    double ilosc = 1;
    bool czyVat = true;
};

struct RegDoc
{
    QDate date;
    std::vector<RegLine> lines;
    bool cenyNetto = true;
    int korektaNo = 0;
    int series = 1;
    int payer = 1;
    bool proForma = false;
    const char* waluta = "";
};

class SalesVatFixture : public ::testing::Test
{
protected:
    explicit SalesVatFixture(const QString& settings = QStringLiteral("[Global]\nZaokraglajNettoJednZBrutto=0\nSumVATPoz=0\n"))
        : setup(settings)
    {
        SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, Adr_kod, "
                                        "Adr_poczta, VAT_NIP) VALUES (1, 'ALFA', 'Alfa sp. z o.o.', 'ul.', 'Długa 5', "
                                        "'00-950', 'Warszawa', '525-000-11-22')"));
    }

    int addDoc(const RegDoc& d)
    {
        // Every line becomes goods symbol "T" with no index stored and no discount, keeping its
        // price, quantity, rate and VAT flag.
        std::vector<SaleLine> lines;
        for (const RegLine& l : d.lines)
            lines.push_back({nullptr, "T", l.cena, l.ilosc, l.rate, 0, l.czyVat});
        const int no = ++lastNo;
        // The payer also serves as receiver, and the sale and payment dates repeat the issue date;
        // the third document is numbered "FV 3/2024".
        StoreSale({.no = no, .numerStr = QStringLiteral("FV %1/2024").arg(no), .date = d.date, .payer = d.payer,
                   .receiver = d.payer, .dataSprz = d.date, .platnoscData = d.date, .proForma = d.proForma,
                   .korektaNo = d.korektaNo, .cenyNetto = d.cenyNetto, .series = d.series,
                   .waluta = QString::fromUtf8(d.waluta)},
                  lines);
        return no;
    }

    SetupScope setup;
    TempDataFolder folder;
    int lastNo = 0;
};
