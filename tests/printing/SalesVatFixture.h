/*
 * Builds a gtest fixture that fills a temporary data folder with invoices. The constructor writes
 * one firm with code 1, which matches RegDoc's default payer. addDoc then runs a RegDoc's lines
 * through a TDocument, so that FAKTURA's stored totals and each FAKSPEC row's net and VAT come
 * from the document model. It writes both with document numbers counted up from 1. Documents added
 * later in the same test follow on from earlier ones.
 */
#pragma once
// A data folder holding sales documents for the VAT sales register: each
// document's stored totals are those the document model gives its lines,
// as on the printed invoice.
#include "documents/TDocument.h"
#include "documents/TSpecItem.h"
#include "platform/db/Query.h"

#include "support/SetupScope.h"
#include "support/SqlHelpers.h"
#include "support/TempDataFolder.h"

#include <QDate>
#include <vector>

// One item line: each field is copied to the TSpecItem member of the same role, and rate is turned
// from UTF-8 into the VATst text.
struct RegLine
{
    const char* rate;
    double cena;
    double ilosc = 1;
    bool czyVat = true;
};

// One invoice: date fills the issue, sale and payment dates alike, payer fills both PlatnikNo and
// OdbiorcaNo, series goes to NumerStylNo, and any nonzero korektaNo also sets the Korekta flag.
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
    // The default settings text sets both options shown to 0; it is passed to setup, which is
    // declared before folder and so is built before it.
    explicit SalesVatFixture(const QString& settings = QStringLiteral("[Global]\nZaokraglajNettoJednZBrutto=0\nSumVATPoz=0\n"))
        : setup(settings)
    {
        SqlHelpers::exec(QStringLiteral("INSERT INTO FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, Adr_kod, "
                                        "Adr_poczta, VAT_NIP) VALUES (1, 'ALFA', 'Alfa sp. z o.o.', 'ul.', 'Długa 5', "
                                        "'00-950', 'Warszawa', '525-000-11-22')"));
    }

    // Returns the number given to the document; the line totals are read only after every AddItem
    // has run, so they are the model's values and not the RegLine inputs.
    int addDoc(const RegDoc& d)
    {
        TDocument doc;
        doc.Loading = true;
        doc.Items.clear();
        doc.CenyNetto = d.cenyNetto;
        doc.Loading = false;
        for (const RegLine& l : d.lines) {
            TSpecItem line;
            line.CenyNetto = d.cenyNetto;
            // Each line takes the document's VATFromNet, so its net and VAT are worked out the
            // same way as the document's.
            line.VATFromNet = doc.VATFromNet;
            line.VATst = QString::fromUtf8(l.rate);
            line.CzyVAT = l.czyVat;
            line.Cena = l.cena;
            line.Ilosc = l.ilosc;
            line.Symbol = QStringLiteral("T");
            doc.AddItem(line);
        }
        // Pre-increment makes the first document 1, numbered "FV 1/2024"; the year in the text is
        // fixed whatever the date.
        const int no = ++lastNo;
        SqlHelpers::exec(
            QStringLiteral("INSERT INTO FAKTURA (DocumentNo, NumerStr, PlatnikNo, OdbiorcaNo, DataWyst, DataSprz, "
                           "PlatnoscData, ProForma, VAT, Korekta, KorektaNo, CenyNetto, RabatOdCeny, TotalNetto, "
                           "TotalVAT, TotalBrutto, NumerStylNo, Waluta) VALUES (:n, :s, :p, :p, :d, :d, :d, :pf, 1, "
                           ":k, :kn, :cn, 1, :tn, :tv, :tb, :st, :w)"),
            {{"n", no}, {"s", QStringLiteral("FV %1/2024").arg(no)}, {"p", d.payer}, {"d", d.date},
             {"pf", d.proForma}, {"k", d.korektaNo != 0}, {"kn", d.korektaNo}, {"cn", d.cenyNetto},
             {"tn", doc.TotalNet()}, {"tv", doc.TotalVAT()}, {"tb", doc.TotalGross()}, {"st", d.series},
             {"w", QString::fromUtf8(d.waluta)}});
        // PozycjaNo is 1-based; each row's VAT is gross minus net, so a line with net 100 and
        // gross 123 stores 23.
        int pos = 0;
        for (const auto& line : doc.Items)
            SqlHelpers::exec(QStringLiteral("INSERT INTO FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Symbol, Cena, Ilosc, "
                                            "Rabat, VATst, Netto, VAT) VALUES (:n, :p, :c, 'T', :ce, :i, 0, :v, :ne, :va)"),
                             {{"n", no}, {"p", ++pos}, {"c", line->CzyVAT}, {"ce", line->Cena}, {"i", line->Ilosc},
                              {"v", line->VATst}, {"ne", line->GetNet()}, {"va", line->GetGross() - line->GetNet()}});
        return no;
    }

    SetupScope setup;
    TempDataFolder folder;
    int lastNo = 0;
};
