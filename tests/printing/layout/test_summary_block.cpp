// The VAT summary block in the layout table.
#include "tests/printing/layout/LayoutFixture.h"

#include "printing/layout/DocSummary.h"

#include <gtest/gtest.h>

namespace {

// Runs the base fixture's SetUp first so that its table exists, then points the summary at that
// table.
class SummaryTest : public LayoutTest {
protected:
    TDocSummary summary;
    void SetUp() override
    {
        LayoutTest::SetUp();
        summary.Table = &table;
    }
};

} // namespace

TEST_F(SummaryTest, NineRowsRoundTripEveryMember)
{
    summary.RazemBezVATu = QStringLiteral("Zwolnione:");
    summary.RazemDoZapl = QString::fromUtf8("Należność:");
    summary.Razem = QStringLiteral("Ogółem");
    summary.wTym = QStringLiteral("w tym");
    summary.Slownie = QStringLiteral("Kwota słownie:");
    // The label grows to 14 + 50 = 64 characters, longer than the 40 a row keeps, so that
    // truncation can be checked.
    summary.Slownie = summary.Slownie + QString(50, QLatin1Char('x'));
    TLayoutFont* fonts[] = {&summary.RazemBezVATuFont, &summary.RazemDoZaplFont, &summary.RazemFont,
                            &summary.wTymFont,         &summary.SlownieFont,     &summary.TotalFont,
                            &summary.TableTotalFont,   &summary.TableDetailFont, &summary.ZaliczkaFont};
    // Each of the nine fonts gets its own size, colour and style mix, so rows swapped during save
    // or load would show. For example, i = 4 gives size 11, colour 0x40, not bold, not italic and
    // underlined.
    for (int i = 0; i < 9; ++i) {
        fonts[i]->Size = 7 + i;
        fonts[i]->Color = TColor(0x10 * i);
        fonts[i]->Bold = i % 2;
        fonts[i]->Italic = i % 3 == 0;
        fonts[i]->Underline = i == 4;
        fonts[i]->StrikeOut = i == 8;
    }
    summary.TableType = false;
    summary.SlowniePolskie = false;
    summary.NettoWidth = 30;
    summary.VATWidth = 25;
    summary.BruttoWidth = 28;
    summary.Modified = true;
    // Writes one row per member with ObjectNo 0 to 8 and clears Modified.
    summary.SavePage(4);
    EXPECT_FALSE(summary.Modified);
    EXPECT_EQ(objectNos(4), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Row 6 holds the fixed label fnt_TableTotal instead of user text.
    EXPECT_EQ(stored(4, 6, "LabelText").toString(), QStringLiteral("fnt_TableTotal"));
    EXPECT_EQ(stored(4, 4, "LabelText").toString().size(), 40);

    TDocSummary loaded;
    loaded.Table = &table;
    loaded.LoadPage(4);
    EXPECT_EQ(loaded.RazemBezVATu, summary.RazemBezVATu);
    EXPECT_EQ(loaded.RazemDoZapl, summary.RazemDoZapl);
    EXPECT_EQ(loaded.Razem, summary.Razem);
    EXPECT_EQ(loaded.wTym, summary.wTym);
    // Only the first 40 characters of the 64 come back.
    EXPECT_EQ(loaded.Slownie, summary.Slownie.left(40));
    const TLayoutFont* loadedFonts[] = {&loaded.RazemBezVATuFont, &loaded.RazemDoZaplFont, &loaded.RazemFont,
                                        &loaded.wTymFont,         &loaded.SlownieFont,     &loaded.TotalFont,
                                        &loaded.TableTotalFont,   &loaded.TableDetailFont, &loaded.ZaliczkaFont};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(*loadedFonts[i], *fonts[i]) << "font " << i;
    EXPECT_FALSE(loaded.TableType);
    EXPECT_FALSE(loaded.SlowniePolskie);
    EXPECT_EQ(loaded.NettoWidth, 30);
    EXPECT_EQ(loaded.VATWidth, 25);
    EXPECT_EQ(loaded.BruttoWidth, 28);
}

TEST_F(SummaryTest, WidthsAreRoundedAndStylesAddedToThoseAlreadySet)
{
    // Row 0 carries the widths in MMLeft, MMTop and MMWidth, and its style flags include bold.
    exec("insert into DOCSETUP (PageNo, ObjectNo, LabelText, BodyFontName, BodyFontSize, BodyBold, LineTop, "
         "LineBottom, MMLeft, MMTop, MMWidth) values (4, 0, 'Bez VAT:', 'Arial CE', 8, 1, 1, 1, 24.6, 19.4, -3)");
    // Italic is set before loading. Because the loaded row's bold is added to it rather than
    // replacing it, both flags end up true.
    summary.RazemBezVATuFont.Italic = true;
    summary.LoadPage(4);
    // 24.6 rounds to 25 and 19.4 rounds to 19. MMWidth -3 leaves BruttoWidth at the 22 it held
    // before loading.
    EXPECT_EQ(summary.NettoWidth, 25);
    EXPECT_EQ(summary.VATWidth, 19);
    EXPECT_EQ(summary.BruttoWidth, 22);   // a negative width keeps the one before
    EXPECT_TRUE(summary.RazemBezVATuFont.Bold);
    EXPECT_TRUE(summary.RazemBezVATuFont.Italic);
}

TEST_F(SummaryTest, MissingRowsKeepTheDefaults)
{
    // Only row 2 exists. Every other member must come out equal to a freshly constructed
    // TDocSummary.
    exec("insert into DOCSETUP (PageNo, ObjectNo, LabelText, BodyFontName, BodyFontSize) "
         "values (4, 2, 'SUMA:', 'Arial CE', 9)");
    summary.LoadPage(4);
    EXPECT_EQ(summary.Razem, QStringLiteral("SUMA:"));
    EXPECT_EQ(summary.RazemFont.Size, 9);
    const TDocSummary defaults;
    EXPECT_EQ(summary.RazemDoZapl, QString::fromUtf8("Do zapłaty złotych:"));
    EXPECT_EQ(summary.Slownie, QString::fromUtf8("Słownie:"));
    EXPECT_EQ(summary.TotalFont, defaults.TotalFont);
    EXPECT_TRUE(summary.TableType);
    EXPECT_EQ(summary.NettoWidth, 22);
}
