// The printing side of a sales document: loading its layout and the cell
// texts of the item table.
#include "printing/layout/DocumentPrint.h"

#include "core/Util.h"
#include "documents/sales/SaveDocument.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TValueList.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/PolishFormat.h"
#include "printing/layout/DocSummary.h"
#include "printing/layout/ItemTable.h"
#include "printing/layout/Paper.h"

namespace {

// FormatMoney's result is trimmed so amounts in cells carry no padding.
QString money(double value) { return FormatMoney(value).trimmed(); }

} // namespace

QString CellText(const TDocument& document, const TSpecItem& line, int lineNo, int kind, bool ownLine)
{
    if (!line.CzyVAT) {
        // For a line not subject to VAT, kind 10 (net value) or 9 (VAT rate) gives an empty cell,
        // while kind 12 (gross value) is still shown; kind 13 appears only for the document's own
        // lines.
        const bool shown = (kind >= 0 && kind <= 8) || kind == 12 || kind == 17 || (kind == 13 && ownLine);
        if (!shown)
            return QString();
    }
    // Kinds follow the order of TItemTable::StandardItems, from 0 "L.p." to 18 "Cena jednost.
    // przed rabatem".
    switch (kind) {
    case 0: return QString::number(lineNo) + QLatin1Char('.');
    // Name lines are joined with newlines, so a multi-line name gives a multi-line cell.
    case 1: return line.Nazwa.join(QLatin1Char('\n'));
    case 2: return line.Symbol;
    case 3: return line.Indeks;
    case 4: return line.Sww;
    case 5: return line.jm;
    case 6: return GeneralNumber(line.Ilosc, 8);
    case 7: return money(line.GetUnitNet());
    case 8: return money(line.GetUnitGross());
    case 9: return line.VATst;
    case 10: return money(line.GetNet());
    case 11: return money(line.GetVAT());
    case 12: return money(line.GetGross());
    // The discount rate goes through the number format with precision 2 and is trimmed like the
    // money values.
    case 13: return ui::format(QStringLiteral("%3.2n"), {line.Rabat}).trimmed();
    case 14: return money(line.GetDiscountNet());
    case 15: return money(line.GetDiscountVAT());
    case 16: return money(line.GetDiscountGross());
    case 17: return document.Waluta;
    case 18: return money(line.GetBaseUnitNet());
    // Any kind outside 0..18 gives an empty cell.
    default: return QString();
    }
}

void TDocument::PreparePrint()
{
    FreePrintObjects();
    try {
        HeaderPaper = std::make_shared<TPaper>();
        FooterPaper = std::make_shared<TPaper>();
        SpecTable = std::make_shared<TItemTable>();
        Summary = std::make_shared<TDocSummary>();
        HeaderPaper->ValueList = Values.get();
        FooterPaper->ValueList = Values.get();
        HeaderPaper->UseDefaultCharset = true;
        FooterPaper->UseDefaultCharset = true;
        SpecTable->UseDefaultCharset = true;

        // The layout's base page is the KsztaltDok of the document's numbering style; with no such
        // style the base is 0.
        db::Query series(database());
        series.add("select KsztaltDok from NumeracjaStyl where NumerStylNo = :NumerStylNo");
        series.setParam("NumerStylNo", NumerStylNo);
        series.open();
        const int base = series.isEmpty() ? 0 : series.asInt("KsztaltDok");
        series.close();

        // One local DOCSETUP table serves all four loaders; their pointers are cleared before it
        // closes, since it is destroyed when the try block ends.
        db::Table layout(QStringLiteral("DOCSETUP"), database());
        layout.open();
        HeaderPaper->DataSet = &layout;
        FooterPaper->DataSet = &layout;
        SpecTable->DataSet = &layout;
        Summary->Table = &layout;
        // Pages are base+1 header, base+2 item table, base+3 footer and base+4 summary; a base of
        // 10 reads pages 11 to 14.
        HeaderPaper->LoadPage(base + 1);
        FooterPaper->LoadPage(base + 3);
        SpecTable->LoadPage(base + 2);
        PaperWidth = HeaderPaper->PaperWidth();
        // TDocSummary::LoadPage catches its own read errors and shows a message, so a bad summary
        // page does not stop printing.
        Summary->LoadPage(base + 4);
        HeaderPaper->DataSet = nullptr;
        FooterPaper->DataSet = nullptr;
        SpecTable->DataSet = nullptr;
        Summary->Table = nullptr;
        layout.close();
        // A layout whose item table has no columns is refused, and the catch below releases the
        // loaded objects.
        if (SpecTable->ColumnCount() == 0)
            throw DocumentError(QString::fromUtf8("Wzór wydruku tego dokumentu nie ma tabeli pozycji."));
    } catch (const DocumentError&) {
        FreePrintObjects();
        throw;
    } catch (const std::exception&) {
        FreePrintObjects();
        throw DocumentError(QString::fromUtf8("Wzór wydruku tego dokumentu nie ma tabeli pozycji."));
    }
}

void TDocument::FreePrintObjects()
{
    HeaderPaper.reset();
    FooterPaper.reset();
    SpecTable.reset();
    Summary.reset();
}
