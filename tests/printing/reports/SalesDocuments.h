#pragma once
// Sales documents stored as the editor stores them, for the report tests'
// data folders: each line's net and VAT as the line model gives them, the
// totals as the document model sums them.
#include "documents/sales/TDocument.h"
#include "documents/sales/TSpecItem.h"

#include "support/SqlHelpers.h"

#include <QDate>
#include <QVariant>
#include <vector>

// One line, by the fields a test writes: the goods, the price, the quantity
// and the VAT rate.
struct SaleLine
{
    const char* indeks = nullptr;   // none stored
    const char* symbol = "";
    double cena = 0;
    double ilosc = 1;
    const char* rate = "23";
    double rabat = 0;
    bool czyVat = true;
};

// The document's row; a null value leaves its column empty. Every member has
// an initialiser, so a fixture names only the columns it fills.
struct SaleRow
{
    int no = 0;
    QVariant numer{};
    QString numerStr{};
    QDate date{};
    QVariant payer{};
    QVariant receiver{};
    QVariant dataSprz{};
    QVariant platnoscData{};
    bool proForma = false;
    bool vat = true;
    int korektaNo = 0;
    QVariant userType{};
    QVariant paid{};
    QVariant platnoscForma{};
    bool cenyNetto = true;
    int series = 1;
    QString waluta{};
};

inline void StoreSale(const SaleRow& row, const std::vector<SaleLine>& lines)
{
    TDocument doc;
    doc.Loading = true;
    doc.Items.clear();
    doc.CenyNetto = row.cenyNetto;
    doc.Loading = false;
    for (const SaleLine& l : lines) {
        TSpecItem line;
        line.CenyNetto = row.cenyNetto;
        line.VATFromNet = doc.VATFromNet;
        line.VATst = QString::fromUtf8(l.rate);
        line.CzyVAT = l.czyVat;
        line.Cena = l.cena;
        line.Ilosc = l.ilosc;
        line.Rabat = l.rabat;
        line.Indeks = QString::fromUtf8(l.indeks);
        line.Symbol = QString::fromUtf8(l.symbol);
        doc.AddItem(line);
    }
    SqlHelpers::exec(
        QStringLiteral("INSERT INTO FAKTURA (DocumentNo, Numer, NumerStr, PlatnikNo, OdbiorcaNo, DataWyst, DataSprz, "
                       "PlatnoscData, ProForma, VAT, Korekta, KorektaNo, UserType, ZaplataCalosc, PlatnoscForma, "
                       "CenyNetto, RabatOdCeny, TotalNetto, TotalVAT, TotalBrutto, NumerStylNo, Waluta) VALUES "
                       "(:n, :nr, :s, :p, :o, :d, :ds, :pd, :pf, :v, :k, :kn, :u, :z, :f, :cn, 1, :tn, :tv, :tb, :st, "
                       ":w)"),
        {{"n", row.no}, {"nr", row.numer}, {"s", row.numerStr}, {"p", row.payer}, {"o", row.receiver},
         {"d", row.date}, {"ds", row.dataSprz}, {"pd", row.platnoscData}, {"pf", row.proForma}, {"v", row.vat},
         {"k", row.korektaNo != 0}, {"kn", row.korektaNo}, {"u", row.userType}, {"z", row.paid},
         {"f", row.platnoscForma}, {"cn", row.cenyNetto}, {"tn", doc.TotalNet()}, {"tv", doc.TotalVAT()},
         {"tb", doc.TotalGross()}, {"st", row.series}, {"w", row.waluta}});
    int pos = 0;
    for (const auto& line : doc.Items) {
        const QString indeks = line->Indeks;
        SqlHelpers::exec(
            QStringLiteral("INSERT INTO FAKSPEC (DocumentNo, PozycjaNo, CzyVAT, Indeks, Symbol, Cena, Ilosc, Rabat, "
                           "VATst, Netto, VAT) VALUES (:n, :p, :c, :ix, :sy, :ce, :i, :r, :v, :ne, :va)"),
            {{"n", row.no}, {"p", ++pos}, {"c", line->CzyVAT}, {"ix", indeks.isEmpty() ? QVariant() : indeks},
             {"sy", QString(line->Symbol)}, {"ce", line->Cena}, {"i", line->Ilosc}, {"r", line->Rabat},
             {"v", QString(line->VATst)}, {"ne", line->GetNet()}, {"va", line->GetGross() - line->GetNet()}});
    }
}
