/*
 * Builds the print layouts a new data folder starts with and writes them to the DOCSETUP table.
 * For each StandardLayout it writes a name row at the layout's base, then the header page at base
 * + 1, the item table columns at base + 2, the footer page at base + 3 and the summary at base +
 * 4. The helpers place, text and value create objects on a TPaper; value makes calculated objects
 * whose FunctionIndex chooses one of the Value entries. All rows go through one open table inside
 * one transaction, committed only after every layout has been written.
 */
#include "printing/layout/StandardLayouts.h"

#include "documents/numbering/DefaultSeries.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "printing/layout/DocSummary.h"
#include "printing/layout/ItemTable.h"
#include "printing/layout/LayoutRows.h"
#include "printing/layout/Paper.h"

namespace {

// Positions of the named document values used here.
enum Value {
    vNumer = 0, vDataWyst = 1, vDataSprz = 2, vTerminPlatnosci = 5, vFormaPlatnosci = 7,
    vNazwaPlatnika = 13, vNipPlatnika = 14, vAdresPlatnika = 20,
    vKopia = 40, vDuplikat = 41, vDataDuplikatu = 42, vWystawil = 43, vMiejscowosc = 44,
    vNazwaSprzedawcy = 45, vUlicaSprzedawcy = 46, vKodSprzedawcy = 47, vPocztaSprzedawcy = 48,
    vBankSprzedawcy = 51, vKontoSprzedawcy = 52, vNipSprzedawcy = 54, vUwagi = 55,
    vNumerKorygowanego = 57, vDataKorygowanego = 58, vNumerZamowienia = 59, vDataZamowienia = 60,
};

// The table and the VAT table run from 20 to 200 mm at the default margins.
constexpr double kLeft = 20;
constexpr double kRight = 200;
// The header splits into a left column from 20 to 110 mm (90 wide) and a right column from 115 to
// 200 mm (85 wide).
constexpr double kMiddle = 115;

// Every standard text is black Arial; only size and boldness vary.
TLayoutFont font(int size, bool bold = false)
{
    TLayoutFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = size;
    f.Color = clBlack;
    f.Bold = bold;
    return f;
}

// Every object placed here is transparent and top-aligned, overriding the object's bottom
// alignment default.
TPrintedObject* place(TPaper& page, TObjectKind kind, double left, double top, double width, double height)
{
    TPrintedObject* o = page.NewObject();
    o->SetKind(kind);
    o->SetMMLeft(left);
    o->SetMMTop(top);
    o->SetMMWidth(width);
    o->SetMMHeight(height);
    o->Frame.Transparent = true;
    o->AlignmentVer = taTop;
    return o;
}

TPrintedObject* text(TPaper& page, const QString& line, double left, double top, double width, double height,
                     const TLayoutFont& f, TAlignmentHor align = taLeft)
{
    TPrintedObject* o = place(page, otText, left, top, width, height);
    // Replaces the numbered placeholder line SetKind gives a new text object.
    o->BodyText->Text = QStringList{line};
    o->BodyText->Font = f;
    o->AlignmentHor = align;
    return o;
}

// Labels are always size 8 and bodies size 9 unless a font is given; BarCode stays off, so the
// value prints as text.
TPrintedObject* value(TPaper& page, int index, const QString& label, double left, double top, double width,
                      double height, const TLayoutFont& body = font(9), TAlignmentHor align = taLeft)
{
    TPrintedObject* o = place(page, otCalculated, left, top, width, height);
    o->FunctionIndex = index;
    o->LabelText->Text = label;
    o->LabelText->Font = font(8);
    o->BodyText->Font = body;
    o->AlignmentHor = align;
    return o;
}

void buildHeader(TPaper& page, const StandardLayout& layout)
{
    // The header is 105 mm tall; its lowest box, the buyer's NIP, ends at 96 + 5 = 101 mm.
    page.SetPaperWidth(210);
    page.SetPaperHeight(105);
    // rightWidth = 200 - 115 = 85 mm.
    const double rightWidth = kRight - kMiddle;

    // Seller, top left; place and dates, top right.
    text(page, QStringLiteral("Sprzedawca"), kLeft, 10, 90, 5, font(8, true));
    value(page, vNazwaSprzedawcy, QString(), kLeft, 15, 90, 9, font(10, true));
    value(page, vUlicaSprzedawcy, QString(), kLeft, 24, 90, 5);
    value(page, vKodSprzedawcy, QString(), kLeft, 29, 18, 5);
    // Post code (20 to 38 mm) and town (38 to 110 mm) together fill the 90 mm left column.
    value(page, vPocztaSprzedawcy, QString(), kLeft + 18, 29, 72, 5);
    value(page, vNipSprzedawcy, QStringLiteral("NIP"), kLeft, 34, 90, 5);
    value(page, vBankSprzedawcy, QStringLiteral("Bank"), kLeft, 39, 90, 5);
    value(page, vKontoSprzedawcy, QStringLiteral("Konto"), kLeft, 44, 90, 5);

    value(page, vMiejscowosc, QString::fromUtf8("Miejscowość"), kMiddle, 10, rightWidth, 5);
    value(page, vDataWyst, QStringLiteral("Data wystawienia"), kMiddle, 15, rightWidth, 5);
    value(page, vDataSprz, QString::fromUtf8("Data sprzedaży"), kMiddle, 20, rightWidth, 5);
    value(page, vKopia, QString(), kMiddle, 27, rightWidth, 5, font(9, true), taRight);
    value(page, vDuplikat, QString(), kMiddle, 32, rightWidth, 5, font(9, true), taRight);
    value(page, vDataDuplikatu, QString(), kMiddle, 37, rightWidth, 5, font(9), taRight);

    // Title and number across the page.
    text(page, layout.title, kLeft, 51, kRight - kLeft, 8, font(16, true), taCenterHor);
    // The number sits under the 8 mm title, from 59 to 65 mm.
    value(page, vNumer, QString(), kLeft, 59, kRight - kLeft, 6, font(12, true), taCenterHor);

    // Only correction layouts fill 66 to 71 mm; the buyer section starts at 73 mm in every layout,
    // so others leave that band empty.
    if (layout.correction) {
        value(page, vNumerKorygowanego, QStringLiteral("Korekta do dokumentu nr"), kLeft, 66, 90, 5);
        value(page, vDataKorygowanego, QStringLiteral("z dnia"), kMiddle, 66, rightWidth, 5);
    }

    // Buyer, left; the buyer's order, right. The address takes two lines:
    // post code, town, street and number run to 126 characters. Texts longer
    // than their box are made smaller when printed.
    text(page, QStringLiteral("Nabywca"), kLeft, 73, 90, 5, font(8, true));
    value(page, vNazwaPlatnika, QString(), kLeft, 78, 90, 9, font(10, true));
    value(page, vAdresPlatnika, QString(), kLeft, 87, 90, 9);
    value(page, vNipPlatnika, QStringLiteral("NIP"), kLeft, 96, 90, 5);
    value(page, vNumerZamowienia, QString::fromUtf8("Zamówienie nr"), kMiddle, 78, rightWidth, 5);
    value(page, vDataZamowienia, QStringLiteral("z dnia"), kMiddle, 83, rightWidth, 5);
}

void buildFooter(TPaper& page)
{
    page.SetPaperWidth(210);
    // The footer is 52 mm tall; the signature captions end at 45 + 5 = 50 mm.
    page.SetPaperHeight(52);
    // half = 115 - 20 - 5 = 90 mm, leaving 5 mm between the payment form and the payment term at
    // 115 mm.
    const double half = kMiddle - kLeft - 5;
    value(page, vFormaPlatnosci, QString::fromUtf8("Forma płatności"), kLeft, 3, half, 5);
    value(page, vTerminPlatnosci, QString::fromUtf8("Termin płatności"), kMiddle, 3, kRight - kMiddle, 5);
    value(page, vUwagi, QStringLiteral("Uwagi"), kLeft, 9, kRight - kLeft, 12);
    value(page, vWystawil, QString::fromUtf8("Wystawił"), kMiddle, 22, kRight - kMiddle, 5);

    // Two 80 mm signature boxes: one from 20 to 100 mm, one from 120 to 200 mm.
    for (const double left : {kLeft, kRight - 80}) {
        // An empty object has no text or picture parts, so only its frame, all four borders, is
        // stored.
        TPrintedObject* box = place(page, otEmpty, left, 28, 80, 16);
        box->Frame.BorderType = btTop | btBottom | btLeft | btRight;
    }
    text(page, QString::fromUtf8("podpis osoby upoważnionej do odbioru dokumentu"), kLeft, 45, 80, 5, font(7),
         taCenterHor);
    text(page, QString::fromUtf8("podpis osoby upoważnionej do wystawienia dokumentu"), kRight - 80, 45, 80, 5,
         font(7), taCenterHor);
}

// kind indexes the captions of TItemTable::StandardItems, so that list needs at least 13 entries
// for the highest kind used, 12.
struct ColumnDef {
    int kind;
    double width;
    TAlignmentHor align;
};

// The last four columns lie over the net, rate, VAT and gross columns of the
// VAT table (22, 7, 20 and 22 mm).
const ColumnDef kColumns[] = {
    {0, 8, taCenterHor},  {1, 55, taLeft},      {5, 10, taCenterHor}, {6, 14, taRight}, {7, 22, taRight},
    {10, 22, taRight},    {9, 7, taCenterHor},  {11, 20, taRight},    {12, 22, taRight},
};

// Writes one row per entry of kColumns, numbered 0 to 8 in table order, inside ReplacePage's
// callback for the given page.
void writeColumns(db::Table& table, int pageNo)
{
    const QStringList captions = TItemTable::StandardItems();
    layoutrows::ReplacePage(table, pageNo, [&] {
        int objectNo = 0;
        for (const ColumnDef& def : kColumns) {
            TColumnProperty column;
            column.Kind = def.kind;
            column.Caption = captions[def.kind];
            // The widths add up to 180 mm, exactly 20 to 200 mm; the last four (22 + 7 + 20 + 22 =
            // 71 mm) start at 129 mm.
            column.MMWidth = def.width;
            column.AlignmentHor = def.align;
            // Every column prints two decimals under a bold caption.
            column.Decimals = 2;
            column.CaptionFont.Bold = true;
            column.SaveToTable(table, pageNo, objectNo++);
        }
    });
}

} // namespace

// Each entry gives the base number, the title printed in the header and whether the correction
// lines are added.
QList<StandardLayout> StandardLayouts()
{
    return {
        {LayoutFakturaVat, QStringLiteral("Faktura VAT"), false},
        {LayoutRachunek, QStringLiteral("Rachunek"), false},
        {LayoutProForma, QStringLiteral("Faktura ProForma"), false},
        {LayoutKorektaVat, QString::fromUtf8("Faktura korygująca"), true},
        {LayoutKorektaRachunku, QString::fromUtf8("Rachunek korygujący"), true},
    };
}

void WriteStandardLayouts(db::Database& database)
{
    db::Transaction transaction(database);
    db::Table table(QStringLiteral("DOCSETUP"), database);
    table.open();
    for (const StandardLayout& layout : StandardLayouts()) {
        table.append();
        // The name row reuses the layout columns: page 0, the base as object number and the title
        // in LabelText.
        table.setValue(QStringLiteral("PageNo"), 0);
        table.setValue(QStringLiteral("ObjectNo"), layout.base);
        table.setValue(QStringLiteral("LabelText"), layout.title);
        table.post();

        TPaper header;
        // Each part writes through the same open table, so its rows fall inside this transaction.
        header.DataSet = &table;
        buildHeader(header, layout);
        header.SavePage(layout.base + 1);

        writeColumns(table, layout.base + 2);

        TPaper footer;
        footer.DataSet = &table;
        buildFooter(footer);
        footer.SavePage(layout.base + 3);

        TDocSummary summary;
        summary.Table = &table;
        summary.SavePage(layout.base + 4);
    }
    table.close();
    // The commit comes only after every layout; a throw anywhere before it skips the commit.
    transaction.commit();
}
