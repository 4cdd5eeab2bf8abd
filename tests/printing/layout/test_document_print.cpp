// A sales document's side of printing: its layout loaded by its series, and
// the item table's cell texts by column kind.
#include "core/Util.h"
#include "platform/db/Query.h"
#include "documents/sales/TDocument.h"
#include "platform/report/Canvas.h"
#include "printing/designer/DocSpec.h"
#include "printing/layout/DocumentPrint.h"
#include "printing/layout/Paper.h"
#include "printing/layout/StandardLayouts.h"
#include "tests/documents/SettingsScope.h"
#include "tests/printing/PrintQString.h"
#include "support/MessageRecorder.h"
#include "support/TempDataFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture that writes the standard layouts and then adds two numbering series: series 1 with
// KsztaltDok 25 and series 2 with KsztaltDok 500.
class DocumentPrintTest : public DataFolderTest {
protected:
    SettingsScope settings;
    void SetUp() override
    {
        WriteStandardLayouts(folder.db());
        folder.db().exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                         "values (1, 'Rachunki', 2, 'R <NR>', 25)");
        // Series 2 points at KsztaltDok 500. The test below expects PreparePrint to refuse this
        // series because its layout has no item table.
        folder.db().exec("insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) "
                         "values (2, 'Stare', 2, 'S <NR>', 500)");
    }
};

// Picks the title as the first text object set in a 16-pt font and returns its first line. The
// result is empty when no text object uses that size.
QString titleOf(const TPaper& page)
{
    for (int i = 0; i < page.ObjectCount(); ++i)
        if (page.Object(i)->Kind() == otText && page.Object(i)->BodyText->Font.Size == 16)
            return page.Object(i)->BodyText->Text.value(0);
    return QString();
}

} // namespace

TEST_F(DocumentPrintTest, LoadsTheLayoutItsSeriesNamesAndRefusesOneWithoutColumns)
{
    TDocument doc;
    doc.NumerStylNo = 1;
    // Series 1 has to load its own layout: the title "Rachunek", a 9-column item table and an A4
    // page width.
    doc.PreparePrint();
    ASSERT_TRUE(doc.HeaderPaper && doc.FooterPaper && doc.SpecTable && doc.Summary);
    EXPECT_EQ(titleOf(*doc.HeaderPaper), QStringLiteral("Rachunek"));
    EXPECT_EQ(doc.SpecTable->ColumnCount(), 9);
    EXPECT_DOUBLE_EQ(doc.PaperWidth, 210);
    // The header paper reads its field values from the document's own value list, not from a copy.
    EXPECT_EQ(doc.HeaderPaper->ValueList, doc.Values.get());
    doc.FreePrintObjects();
    // FreePrintObjects has to clear all four pointers, not just delete their objects.
    EXPECT_FALSE(doc.HeaderPaper || doc.FooterPaper || doc.SpecTable || doc.Summary);

    // No series: the standard layout.
    doc.NumerStylNo = -1;
    doc.PreparePrint();
    EXPECT_EQ(titleOf(*doc.HeaderPaper), QStringLiteral("Faktura VAT"));

    doc.NumerStylNo = 2;   // its layout was deleted
    try {
        // PreparePrint must throw a DocumentError here; the FAIL line is reached only if it
        // returns normally.
        doc.PreparePrint();
        FAIL() << "printed without an item table";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Wzór wydruku tego dokumentu nie ma tabeli pozycji."));
    }
    // After the refusal, no half-built header or table may remain.
    EXPECT_FALSE(doc.HeaderPaper || doc.SpecTable);
}

TEST(CellText, EveryKindAndTheCellsALineWithoutVATLeavesEmpty)
{
    SettingsScope settings;
    TDocument doc;
    doc.Waluta = QStringLiteral("PLN");
    TSpecItem line;
    line.Nazwa = {QStringLiteral("Usługa"), QStringLiteral("serwisowa")};
    line.Symbol = QStringLiteral("SRV");
    line.Indeks = QStringLiteral("I-1");
    line.Sww = QStringLiteral("72.20");
    line.jm = QStringLiteral("godz.");
    line.Ilosc = 2.5;
    line.Cena = 1000;
    line.Rabat = 10;
    line.VATst = QStringLiteral("23");
    // nb is a non-breaking space, which is the thousands separator in the expected amounts.
    const QString nb(QChar(0x00A0));
    // 2.5 x 1000 less 10 %: net 2 250,00, VAT 517,50, gross 2 767,50.
    const QStringList vatLine = {"3.", QString::fromUtf8("Usługa\nserwisowa"), "SRV", "I-1", "72.20", "godz.", "2,5",
                                 "900,00", "1" + nb + "107,00", "23", "2" + nb + "250,00", "517,50",
                                 "2" + nb + "767,50", "10,00", "250,00", "57,50", "307,50", "PLN", "1" + nb + "000,00"};
    // Kinds 0 to 18 map in order to vatLine. Line number 3 prints as "3.". Unit price after the
    // discount is 1000 × 0.9 = 900,00, and gross is 900 × 1.23 = 1 107,00. The discount lowers net
    // by 2 500 - 2 250 = 250,00, VAT by 57,50 and gross by 307,50.
    for (int kind = 0; kind < 19; ++kind)
        EXPECT_EQ(CellText(doc, line, 3, kind, true), vatLine[kind]) << "kind " << kind;
    // A kind outside the known range gives an empty cell, not an error.
    EXPECT_EQ(CellText(doc, line, 3, 40, true), QString());

    // For a line without VAT, only kinds 0 to 8, 12 and 17 keep their text. Kind 13 is the
    // exception and depends on the last argument.
    line.CzyVAT = false;
    for (int kind = 0; kind < 19; ++kind) {
        const bool shown = kind <= 8 || kind == 12 || kind == 17;
        SCOPED_TRACE(kind);
        EXPECT_EQ(CellText(doc, line, 3, kind, true).isEmpty(), !shown && kind != 13);
        // Kind 13 shows the discount "10,00" when the last argument is true and nothing when it is
        // false.
        if (kind == 13) {
            EXPECT_EQ(CellText(doc, line, 3, kind, true), QStringLiteral("10,00"));
            EXPECT_EQ(CellText(doc, line, 3, kind, false), QString());
        }
    }
}

// ------------------------------------------------------------- one copy

namespace {

class PrintCopyTest : public DocumentPrintTest {
protected:
    // FakeMetrics makes text sizes predictable, so layout positions do not depend on the fonts
    // installed.
    report::Canvas canvas{std::make_shared<report::FakeMetrics>()};
    TDocument doc;

    void SetUp() override
    {
        DocumentPrintTest::SetUp();
        // Margins of 20, 10, 10 and 10 mm. The bottom one, 10, is the limit checked in the
        // page-break test.
        canvas.setMargins(20, 10, 10, 10);
        canvas.beginPage();
        doc.NumerStr = QStringLiteral("FV 1/2026");
        doc.Waluta = QStringLiteral("PLN");
    }

    // Each call adds one line with no discount. Pass vat = false to put the line into the bucket
    // without VAT.
    void addLine(const char* name, double qty, double price, const char* rate, bool vat = true)
    {
        TSpecItem line;
        line.Nazwa = {QString::fromUtf8(name)};
        line.Ilosc = qty;
        line.Cena = price;
        line.VATst = QString::fromUtf8(rate);
        line.CzyVAT = vat;
        doc.AddItem(line);
    }

    // Texts come back in the order they were drawn, so index comparisons in the tests check
    // drawing order.
    QStringList textsOf(int page) const
    {
        QStringList list;
        for (const report::TextOp* t : canvas.recording().pages.at(size_t(page)).texts())
            list << t->text;
        return list;
    }
};

} // namespace

TEST_F(PrintCopyTest, VATRowsRunFromTheLastKeyAndTheAmountDueIsTheDocuments)
{
    addLine("Monitor", 1, 1000, "23");
    addLine("Kabel", 10, 18.99, "23");
    addLine("Książka", 2, 45, "5");
    // The amount due includes this line. At 23 % the net is 1 000 + 189,90 = 1 189,90, VAT 273,68
    // and gross 1 463,58. At 5 % it is 90,00 + 4,50 = 94,50. Adding 3,50 gives 1 561,58.
    addLine("Znaczek", 1, 3.5, "zw", false);
    doc.PreparePrint();
    doc.PrintCopy(canvas, QStringLiteral("KOPIA"), false);
    ASSERT_EQ(canvas.recording().pageCount(), 1);
    const QStringList texts = textsOf(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("KOPIA")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Książka")));

    // Rates from the last key to the first; the bucket without VAT is not shown.
    QList<int> at;
    for (int b = 1; b <= doc.RateCount(); ++b) {
        // The bucket whose rate text is "----" holds the lines without VAT and gets no row of its
        // own.
        if (doc.GetRateText(b) == QLatin1String("----"))
            continue;
        // lastIndexOf finds the summary row, which is drawn after the item table, rather than an
        // item cell with the same amount.
        const int net = texts.lastIndexOf(FormatMoney(doc.GetRateNet(b)).trimmed());
        ASSERT_GE(net, 0) << b;
        // Each row must print net, rate, VAT and gross as four texts in a row.
        EXPECT_EQ(texts.value(net + 1).trimmed(), doc.GetRateText(b).trimmed());
        EXPECT_EQ(texts.value(net + 2), FormatMoney(doc.GetRateVAT(b)).trimmed());
        EXPECT_EQ(texts.value(net + 3), FormatMoney(doc.GetRateGross(b)).trimmed());
        at << net;
    }
    ASSERT_EQ(at.size(), 2);
    // Only the 23 % and 5 % buckets are printed, and the row of the lower-numbered bucket is drawn
    // first.
    EXPECT_LT(at[0], at[1]);
    EXPECT_FALSE(texts.contains(QStringLiteral("----")));
    const QString nb(QChar(0x00A0));
    EXPECT_TRUE(texts.contains("--- 1" + nb + "561,58 ---"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Suma pozycji nie podlegających VAT:")));
}

// The summary and footer must move together to a second page rather than cross the bottom margin.
TEST_F(PrintCopyTest, SummaryAndFooterThatDoNotFitMoveToTheNextPage)
{
    // Enough lines to end a few lines above the bottom margin.
    for (int i = 0; i < 36; ++i)
        addLine("Towar", 1, 10, "23");
    doc.PreparePrint();
    doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), false);
    ASSERT_EQ(canvas.recording().pageCount(), 2);
    const QStringList second = textsOf(1);
    EXPECT_TRUE(second.contains(QString::fromUtf8("Słownie:")));
    EXPECT_TRUE(second.contains(QString::fromUtf8("podpis osoby upoważnionej do odbioru dokumentu")));
    // 297 mm of page height less the 10 mm bottom margin: no baseline on any page may go below
    // 287.
    for (const auto& page : canvas.recording().pages)
        for (const report::TextOp* t : page.texts())
            EXPECT_LE(t->y, 297 - 10) << t->text.toStdString();
}

TEST_F(PrintCopyTest, AdvanceIsDeductedFromTheAmountDue)
{
    // A net of 250 / 1.23 gives a gross of exactly 250,00. Less the 100,00 advance, 150,00 is due,
    // in figures and in words.
    addLine("Usługa", 1, 250 / 1.23, "23");
    doc.ZaliczkaKwota = 100;
    doc.ZaliczkaData = QDate(2026, 3, 2);
    doc.PreparePrint();
    doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), false);
    const QStringList texts = textsOf(0);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Zaliczka pobrana dnia:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("02.03.2026")));
    EXPECT_TRUE(texts.contains(QStringLiteral("100,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("--- 150,00 ---")));
    EXPECT_TRUE(texts.contains(AmountInWordsPL(QStringLiteral("PLN"), 150)));
}

TEST_F(PrintCopyTest, CorrectionWithoutLinesPrintsTheOldLinesAndAFullReturn)
{
    TSpecItem old;
    old.Nazwa = {QStringLiteral("Stary towar")};
    old.Cena = 100;
    old.VATst = QStringLiteral("23");
    // The correction has only this old line and no new ones, so it must print as a full return:
    // 123,00 to refund and decreases only.
    doc.AddOldItem(std::make_unique<TSpecItem>(old));
    doc.Korekta = true;
    doc.OldTotalNetto = 100;
    doc.OldTotalVAT = 23;
    doc.OldTotalBrutto = 123;
    doc.PreparePrint();
    doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), false);
    const QStringList texts = textsOf(0);
    // The order must be the "before" heading, the old line, the "after" heading, then the
    // full-return note.
    const int before = texts.indexOf(QString::fromUtf8("Przed korektą ..."));
    const int oldLine = texts.indexOf(QStringLiteral("Stary towar"));
    const int after = texts.indexOf(QStringLiteral("Po korekcie ..."));
    const int full = texts.indexOf(QString::fromUtf8("Całkowity zwrot towaru/Niewykonanie usługi"));
    ASSERT_GE(before, 0);
    EXPECT_LT(before, oldLine);
    EXPECT_LT(oldLine, after);
    EXPECT_LT(after, full);
    EXPECT_TRUE(texts.contains(QStringLiteral("Do zwrotu:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("--- 123,00 ---")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Kwota zmniejszenia wartości bez podatku")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("Kwota zmniejszenia podatku należnego")));
    EXPECT_FALSE(texts.contains(QString::fromUtf8("Kwota zwiększenia wartości bez podatku")));
}

// The caption row takes the font of its tallest caption: its top is one line
// of that font below the header, it is one line taller than that caption,
// and each caption's first baseline is the row's first baseline - 1.25 + its
// own ascent + half of what it falls short of the tallest.
TEST_F(PrintCopyTest, CaptionsSitInsideTheirBoxesCentredOnTheTallest)
{
    // Fake metrics: ascent 0.3, line 0.5 and a character 0.2 of the size. A
    // 10 pt caption "aaaa bbbb cccc" in 15 mm (14 of text) takes three
    // 5 mm lines; a 20 pt "dd" one 10 mm line, "dd ee" two.
    struct Case {
        // Name of the case, shown through SCOPED_TRACE.
        const char* name;
        const char* big;   // the 20 pt caption of the first column
        // Line height and ascent of the caption font that sets the row: 0.5 and 0.3 of the size,
        // so 5 and 3 mm at 10 pt, or 10 and 6 mm at 20 pt.
        double rowLine, rowAscent;   // the tallest caption's font
        // The tallest caption's line count plus one.
        int rowLines;
        // Each caption line's baseline, less the row's first baseline - 1.25.
        QMap<QString, double> belowRowBaseline;
    };
    // Case 1: the 10-pt caption wraps to three 5-mm lines (15 mm), taller than one 10-mm line of
    // "dd", so 4 rows of 5 mm. "dd" then sits at its ascent 6 plus half of 15 - 10. Case 2: "dd
    // ee" needs 4 mm a character, so it wraps to two 10-mm lines (20 mm), which beats 15; that
    // gives 3 rows of 10 mm.
    const Case cases[] = {
        {"the small font's three lines are the tallest", "dd", 5, 3, 4,
         {{"aaaa", 3}, {"bbbb", 8}, {"cccc", 13}, {"dd", 6 + (15 - 10) / 2.0}}},
        {"the big font's two lines are the tallest", "dd ee", 10, 6, 3,
         {{"dd", 6}, {"ee", 16}, {"aaaa", 3 + (20 - 15) / 2.0}, {"bbbb", 8 + 2.5}, {"cccc", 13 + 2.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas and document per case keep one case's drawing out of the next case's
        // checks.
        report::Canvas canvas{std::make_shared<report::FakeMetrics>()};
        canvas.setMargins(20, 10, 10, 10);
        canvas.beginPage();
        TDocument doc;
        doc.Waluta = QStringLiteral("PLN");
        TSpecItem line;
        line.Nazwa = {QStringLiteral("Towar")};
        line.Ilosc = 1;
        line.Cena = 10;
        line.VATst = QStringLiteral("23");
        doc.AddItem(line);
        doc.PreparePrint();
        const auto size = [](int pt) {
            return TLayoutFont{QStringLiteral("Arial CE"), pt, 0, false, false, false, false};
        };
        // Every column gets a short 10-pt caption, so only columns 0 and 1 can decide the tallest
        // caption.
        for (int i = 0; i < doc.SpecTable->ColumnCount(); ++i) {
            TColumnProperty& col = *doc.SpecTable->Column(i);
            col.CaptionFont = size(10);
            col.Caption = QStringLiteral("k%1").arg(i);
        }
        doc.SpecTable->Column(0)->CaptionFont = size(20);
        doc.SpecTable->Column(0)->Caption = QString::fromLatin1(c.big);
        doc.SpecTable->Column(0)->MMWidth = 15;
        doc.SpecTable->Column(1)->Caption = QStringLiteral("aaaa bbbb cccc");
        doc.SpecTable->Column(1)->MMWidth = 15;
        // In case 1 the row starts at the header height + 5 and ends 20 mm lower.
        const double top = doc.HeaderPaper->PaperHeight() + c.rowLine;
        const double bottom = top + c.rowLines * c.rowLine;
        doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), false);
        doc.FreePrintObjects();

        const report::Page& page = canvas.recording().pages.at(0);
        QMap<QString, double> baseline;
        // Only the first text of each name within the band counts, so a matching text elsewhere on
        // the page cannot overwrite it.
        for (const report::TextOp* t : page.texts())
            if (t->y > top && t->y < bottom + 1 && !baseline.contains(t->text))
                baseline[t->text] = t->y;
        for (auto it = c.belowRowBaseline.begin(); it != c.belowRowBaseline.end(); ++it) {
            // In case 1, "aaaa" lands at top + 3 - 1.25 + 3, that is top + 4.75.
            EXPECT_DOUBLE_EQ(baseline.value(it.key()), top + c.rowAscent - 1.25 + it.value()) << it.key().toStdString();
            const double pt = QString::fromLatin1(c.big).split(QLatin1Char(' ')).contains(it.key()) ? 20 : 10;
            // With the fake metrics, each glyph's box must fit in the row. For "aaaa" the box top
            // is top + 4.75 - 3 = top + 1.75, and for "cccc" the box bottom is top + 15.75 against
            // a bottom of top + 20.
            const double ascent = 0.3 * pt, descent = 0.1 * pt;
            EXPECT_GE(baseline.value(it.key()) - ascent, top) << it.key().toStdString();
            EXPECT_LE(baseline.value(it.key()) + descent, bottom) << it.key().toStdString();
        }
        // The boxes reach down to the number row, which prints in the first
        // column's caption font right below them.
        bool boxBottom = false;
        for (const report::LineOp* l : page.lines())
            boxBottom = boxBottom || (l->from.y() == bottom && l->to.y() == bottom);
        EXPECT_TRUE(boxBottom);
        QStringList numbers;
        for (const report::TextOp* t : page.texts())
            if (t->y > bottom && t->y <= bottom + 10) {
                numbers << t->text;
                // 6 mm below the box is 0.3 × 20: the numbers take their baseline from the 20-pt
                // font's ascent.
                EXPECT_DOUBLE_EQ(t->y, bottom + 6) << t->text.toStdString();
                EXPECT_EQ(t->font.size, 20) << t->text.toStdString();
            }
        EXPECT_EQ(numbers.mid(0, 3), QStringList({"1", "2", "3"}));
    }
}

// A logo linked from outside the data folder prints; a missing one leaves its
// box empty, and the print says so once for all its copies.
TEST_F(PrintCopyTest, LinkedLogoPrintsFromItsPathAndAMissingOneIsToldOnce)
{
    QTemporaryDir elsewhere;
    // The space in the file name checks that the path is used exactly as stored.
    const QString logo = QDir(elsewhere.path()).filePath("logo firmy.png");
    {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(logo, "PNG"));
    }
    // This file is never created.
    const QString gone = QDir(elsewhere.path()).filePath(QString::fromUtf8("usunięty.png"));
    // Each call adds a page-1 layout object whose LabelText holds the path. The object numbers
    // differ so that each insert adds a separate object.
    const auto link = [this](int objectNo, const QString& path) {
        db::Query q(folder.db());
        q.add("insert into DOCSETUP (PageNo, ObjectNo, Kind, MMLeft, MMTop, MMWidth, MMHeight, Transparent, "
              "LabelFontName, LabelText) values (1, :O, 3, 150, 40, 30, 20, 1, 'InFile', :N)");
        q.setParam("O", objectNo);
        q.setParam("N", path);
        q.exec();
    };
    link(100, logo);
    addLine("Monitor", 1, 1000, "23");

    // Collects the messages shown from here on, so it sees both prints below.
    MessageRecorder boxes;
    doc.PreparePrint();
    doc.PrintCopy(canvas, QString::fromUtf8("ORYGINAŁ"), false);
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('\n').toStdString();
    // Only the logo that exists gives an image, and its first pixel proves it was read from the
    // linked file.
    const auto images = canvas.recording().pages.back().images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->image.pixelColor(0, 0), QColor(Qt::darkGreen));

    link(101, gone);
    link(102, gone);
    doc.PreparePrint();
    // Two copies, each on a new page. Each must still print the present logo and the item line
    // despite the two missing ones.
    for (const char* copy : {"ORYGINAŁ", "KOPIA"}) {
        canvas.newPage();
        doc.PrintCopy(canvas, QString::fromUtf8(copy), false);
        EXPECT_EQ(canvas.recording().pages.back().images().size(), 1u);
        EXPECT_TRUE(textsOf(canvas.recording().pageCount() - 1).contains(QStringLiteral("Monitor")));
    }
    // One message in all, for two missing objects and two copies, naming the path once.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(gone));
    EXPECT_EQ(boxes.last().text.count(gone), 1);
}
