// Printing layout objects on the recording canvas. The fake metrics make a
// 10-point character 2 mm wide, its ascent 3 mm and its line 5 mm; a pen one
// hundredth of an inch wide gives pm = 0.254 and m = 0.754 mm.
#include "documents/sales/TValueList.h"
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"
#include "printing/layout/Paper.h"
#include "tests/printing/PrintQString.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Canvas;

namespace {

// Text starts m = 0.754 mm inside the left edge of its box, which is the pen width plus a 0.5 mm
// gap. The expected x values below are built from it.
constexpr double pm = 0.254;
constexpr double m = pm + 0.5;

// Only the size differs from a default font, so widths follow the fake metrics: 2 mm per character
// at 10 points and 1 mm at 5.
TLayoutFont fontOf(int size)
{
    TLayoutFont f;
    f.Size = size;
    return f;
}

// Every test gets a fresh canvas, page and value list. Value 0 yields "FV 1/2026" and value 1
// yields an empty string. Calculated objects pick one of them through FunctionIndex.
struct PrintTest : ::testing::Test
{
    Canvas canvas{std::make_shared<report::FakeMetrics>()};
    TPaper page;
    TValueList values;

    void SetUp() override
    {
        // The canvas must have an open page before PrintOn draws, because printed() reads
        // pages.back().
        canvas.beginPage();
        page.ValueList = &values;
        values.Add(QStringLiteral("Numer dokumentu"), [](TValue&, QString& v) { v = QStringLiteral("FV 1/2026"); });
        values.Add(QStringLiteral("Pusta"), [](TValue&, QString& v) { v.clear(); });
    }

    // A 50 x 20 mm object at (10, 20) mm with a 10-point body.
    TPrintedObject* object(TObjectKind kind, const QStringList& body = {"ABC"})
    {
        TPrintedObject* o = page.NewObject();
        o->SetKind(kind);
        o->SetMMLeft(10);
        o->SetMMTop(20);
        o->SetMMWidth(50);
        o->SetMMHeight(20);
        // Only kinds that own a body or a label get fonts. For the other kinds these pointers are
        // null.
        if (o->BodyText) {
            o->BodyText->Text = body;
            o->BodyText->Font = fontOf(10);
        }
        // At 5 points each label character is 1 mm wide, which the label offsets below rely on.
        if (o->LabelText)
            o->LabelText->Font = fontOf(5);
        return o;
    }

    const report::Page& printed()
    {
        // Each call prints the whole page again onto the canvas's current page. Tests that print
        // twice call newPage first, so back() holds only the latest print.
        page.PrintOn(canvas);
        return canvas.recording().pages.back();
    }
};

// One parameter set: both alignments and the expected start of the "ABC" baseline, in millimetres.
struct AlignCase {
    TAlignmentHor hor;
    TAlignmentVer ver;
    double x, y;
};

// gtest finds this overload by argument lookup and uses it to print a failing parameter. The
// arrays are indexed directly by the enum values.
void PrintTo(const AlignCase& c, std::ostream* os)
{
    static const char* hor[] = {"left", "centre", "right"};
    static const char* ver[] = {"top", "middle", "bottom"};
    *os << hor[c.hor] << "/" << ver[c.ver];
}

struct AlignTest : PrintTest, ::testing::WithParamInterface<AlignCase> {};

// Names each instance by its pair, for example "RightMiddle", instead of a running number.
std::string AlignName(const ::testing::TestParamInfo<AlignCase>& info)
{
    static const char* hor[] = {"Left", "Centre", "Right"};
    static const char* ver[] = {"Top", "Middle", "Bottom"};
    return std::string(hor[info.param.hor]) + ver[info.param.ver];
}

} // namespace

TEST_P(AlignTest, TextIsPlacedByBothAlignments)
{
    const AlignCase& c = GetParam();
    TPrintedObject* o = object(otText);
    o->AlignmentHor = c.hor;
    o->AlignmentVer = c.ver;
    const auto texts = printed().texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("ABC"));
    // Worked centre case: 10.754 + (50 - 0.754) / 2 - 3 = 32.377. The 3 is half the 6 mm width of
    // "ABC".
    EXPECT_NEAR(texts[0]->x, c.x, 1e-9);
    EXPECT_NEAR(texts[0]->y, c.y, 1e-9);
}

// x: left 10 + m; centre X0 + (50 - m) / 2 - 3; right 60 - 2m - 6.
// y: top 20 + 3 + pm; middle 23 + (20 - 5) / 2; bottom 23 + 20 - pm - 5 - 20 / 16.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AlignTest,
    ::testing::Values(AlignCase{taLeft, taTop, 10.754, 23.254}, AlignCase{taCenterHor, taTop, 32.377, 23.254},
                      AlignCase{taRight, taTop, 52.492, 23.254}, AlignCase{taLeft, taCenterVer, 10.754, 30.5},
                      AlignCase{taCenterHor, taCenterVer, 32.377, 30.5}, AlignCase{taRight, taCenterVer, 52.492, 30.5},
                      AlignCase{taLeft, taBottom, 10.754, 36.496}, AlignCase{taCenterHor, taBottom, 32.377, 36.496},
                      AlignCase{taRight, taBottom, 52.492, 36.496}),
    AlignName);

TEST_F(PrintTest, UpsideDownLinesRunFromTheBottomEachPlacedByItsOwnWidth)
{
    // The three lines are 2, 4 and 6 mm wide, so each one gets its own x.
    TPrintedObject* o = object(otText, {"A", "BB", "CCC"});
    o->Rotate180 = true;
    o->AlignmentHor = taRight;
    o->AlignmentVer = taTop;
    const auto texts = printed().texts();
    ASSERT_EQ(texts.size(), 3u);
    // Each line ends 2m from the left edge and runs leftwards from x.
    const double expected[][2] = {{10 + 2 * m + 2, 37 - pm}, {10 + 2 * m + 4, 32 - pm}, {10 + 2 * m + 6, 27 - pm}};
    // The first line's baseline is 40 - 3 - pm = 36.746, and each later line sits 5 mm higher.
    // "CCC" starts at 10 + 1.508 + 6 = 17.508.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(texts[i]->x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(texts[i]->y, expected[i][1], 1e-9) << i;
        EXPECT_EQ(texts[i]->font.rotation, 180);
    }
    // The canvas keeps the turned font until the caller sets its own.
    EXPECT_EQ(canvas.font().rotation, 180);
}

TEST_F(PrintTest, RoundRectangleKeepsItsTextClearOfTheCorners)
{
    // The label and the body are measured separately. The body starts where the label's 5-point
    // run ends.
    TPrintedObject* o = object(otLabeledText, {"X"});
    o->SetMMWidth(40);
    o->Frame.BorderType = btRoundRect;
    o->LabelText->Text = QStringLiteral("Etykieta");
    o->AlignmentVer = taTop;
    const report::Page& p = printed();

    const auto shapes = p.shapes();
    // A rounded corner ellipse 5 mm across gives rx = 2.5.
    ASSERT_EQ(shapes.size(), 2u);   // filled, then outlined again over the text
    EXPECT_EQ(shapes[0]->kind, report::ShapeOp::RoundRect);
    EXPECT_EQ(shapes[0]->rect, QRectF(10, 20, 40, 20));
    EXPECT_DOUBLE_EQ(shapes[0]->rx, 2.5);   // a corner ellipse of 5 mm
    EXPECT_TRUE(shapes[0]->filled);
    EXPECT_FALSE(shapes[1]->filled);

    const auto texts = p.texts();
    ASSERT_EQ(texts.size(), 2u);
    const double XM = pm + 20.0 / 16 + 0.5;   // 1.25 + pen + 0.5 from the left edge
    EXPECT_EQ(texts[0]->text, QStringLiteral("Etykieta: "));
    EXPECT_NEAR(texts[0]->x, 10 + XM, 1e-9);
    // The baseline is 20 + 1.25 + 3 + 0.254 = 24.504, so the first line clears the rounded top
    // corners.
    EXPECT_NEAR(texts[0]->y, 20 + 20.0 / 16 + 3 + pm, 1e-9);
    EXPECT_EQ(texts[1]->text, QStringLiteral("X"));
    EXPECT_NEAR(texts[1]->x, 10 + XM + 10, 1e-9);   // after the 10-character 5-point label

    // A plain text in the same round rectangle starts at the same distance.
    page.Clear();
    // Clear removed the labelled object, so the only text op is this plain one.
    TPrintedObject* t = object(otText, {"X"});
    t->SetMMWidth(40);
    t->Frame.BorderType = btRoundRect;
    // A new page keeps the earlier print out of texts().at(0).
    canvas.newPage();
    EXPECT_NEAR(printed().texts().at(0)->x, 10 + XM, 1e-9);
}

TEST_F(PrintTest, LabelIsFollowedByAColonOnlyWhenItHasText)
{
    TPrintedObject* bare = object(otLabeledText, {"A"});
    // With no label text neither the label nor its colon prints, and the body starts at the usual
    // 10 + m.
    bare->LabelText->Text.clear();
    TPrintedObject* named = object(otLabeledText, {"A"});
    // Moved down so the two boxes don't overlap.
    named->SetMMTop(50);
    named->LabelText->Text = QStringLiteral("Nr");
    const auto texts = printed().texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("A"));
    EXPECT_NEAR(texts[0]->x, 10 + m, 1e-9);
    EXPECT_EQ(texts[1]->text, QStringLiteral("Nr: "));
    EXPECT_NEAR(texts[1]->x, 10 + m, 1e-9);
    // "Nr: " is 4 characters at 1 mm each, so the body starts 4 mm further right.
    EXPECT_NEAR(texts[2]->x, 10 + m + 4, 1e-9);   // "Nr: " in 5 points
}

TEST_F(PrintTest, EmptyValuePrintsNeitherFrameNorLabel)
{
    TPrintedObject* empty = object(otCalculated);
    // Index 1 selects the function that clears the value.
    empty->FunctionIndex = 1;
    empty->LabelText->Text = QStringLiteral("Uwagi");
    // With no border, only a fill could show, and none is expected.
    empty->Frame.BorderType = 0;
    TPrintedObject* beyond = object(otCalculated);
    // 99 lies past the two entries in the list.
    beyond->FunctionIndex = 99;
    TPrintedObject* noList = object(otCalculated);
    // With no value list the object has nothing to look up.
    noList->ValueList = nullptr;
    // Two lines of which the first is empty still print.
    object(otText, {QString(), QStringLiteral("druga")});
    const report::Page& p = printed();
    // The empty first line yields no text op, but the second line still prints.
    ASSERT_EQ(p.texts().size(), 1u);
    EXPECT_EQ(p.texts()[0]->text, QStringLiteral("druga"));
    EXPECT_EQ(p.shapes().size(), 1u);   // the text's own fill only
}

TEST_F(PrintTest, FooterObjectsPrintLowerByTheOffset)
{
    TPrintedObject* o = object(otText);
    // A top border adds a line, so the offset can be checked on lines as well as on shapes and
    // text.
    o->Frame.BorderType = btTop;
    // The offset in millimetres is added to every y the object prints.
    page.PrintOffsetY = 100;
    const report::Page& p = printed();
    // 20 mm top plus the 100 mm offset.
    EXPECT_DOUBLE_EQ(p.shapes().at(0)->rect.top(), 120);
    EXPECT_DOUBLE_EQ(p.lines().at(0)->from.y(), 120);
    EXPECT_NEAR(p.texts().at(0)->y, 120 + 3 + 20 - pm - 5 - 20.0 / 16, 1e-9);   // bottom-aligned
}

TEST_F(PrintTest, LongTextWrapsInsideItsBox)
{
    // The final word is 32 characters, 64 mm at 10 points. That is wider than the 30 mm box, so it
    // cannot stay on one full-size line.
    TPrintedObject* o = object(otLabeledText, {QString::fromUtf8("Zażółć gęślą jaźń, a potem jeszcze "
                                                                 "Konstantynopolitańczykowianeczka")});
    o->SetMMWidth(30);
    o->SetMMHeight(40);
    o->LabelText->Text = QStringLiteral("Uwagi");
    const auto texts = printed().texts();
    // The label op and the wrapped body lines together give more than three ops.
    ASSERT_GT(texts.size(), 3u);
    for (const report::TextOp* t : texts) {
        SCOPED_TRACE(t->text.toStdString());
        const double width = canvas.metrics().width(t->font, t->text);
        EXPECT_GE(t->x, 10);
        // The right limit is the box edge minus m: 40 - 0.754 = 39.246.
        EXPECT_LE(t->x + width, 10 + 30 - m + 1e-9);
    }
}

TEST_F(PrintTest, FrameUsesThePenOnPaperAndSkipsTheFillWhenTransparent)
{
    // Each pen mode, with the colour and style expected on paper.
    struct PenCase {
        TPenMode mode;
        QColor color;
        Qt::PenStyle style;
    };
    const PenCase cases[] = {{pmCopy, QColor(0x11, 0x22, 0x33), Qt::DashLine},
                             {pmXor, QColor(0x11, 0x22, 0x33), Qt::DashLine},
                             {pmBlack, Qt::black, Qt::DashLine},
                             {pmWhite, Qt::white, Qt::DashLine},
                             {pmNop, QColor(0x11, 0x22, 0x33), Qt::NoPen}};
    for (const PenCase& c : cases) {
        page.Clear();
        TPrintedObject* o = object(otEmpty);
        o->Frame.BorderType = btTop | btLeft | btBottom | btRight;
        // The colour is stored with red in the lowest byte, so 0x00332211 reads back as
        // QColor(0x11, 0x22, 0x33). A width of 2 prints as 2 × 0.254 = 0.508 mm.
        o->Frame.Pen = {0x00332211, c.mode, psDash, 2};
        // A transparent frame draws no fill, so shapes() stays empty.
        o->Frame.Transparent = true;
        // A new page makes lines() hold only this object's four edges.
        canvas.newPage();
        const report::Page& p = printed();
        SCOPED_TRACE(int(c.mode));
        EXPECT_TRUE(p.shapes().empty());
        ASSERT_EQ(p.lines().size(), 4u);
        EXPECT_EQ(p.lines()[0]->pen.color, c.color);
        EXPECT_EQ(p.lines()[0]->pen.style, c.style);
        EXPECT_DOUBLE_EQ(p.lines()[0]->pen.width, 2 * pm);
        // Even the xor mode prints as a plain pen with the given colour.
        EXPECT_FALSE(p.lines()[0]->pen.xorMode);
        // Top, left, bottom, right.
        EXPECT_EQ(p.lines()[1]->from, QPointF(10, 20));
        EXPECT_EQ(p.lines()[1]->to, QPointF(10, 40));
    }
}

TEST_F(PrintTest, PictureIsStretchedIntoTheInnerRectangleUnlessEmpty)
{
    TPrintedObject* shown = object(otPicture);
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    shown->Picture->SetImage(image);
    // Only this object is marked non-empty. The other keeps the Empty state NewObject gave it, so
    // just one image op is expected.
    shown->Picture->Empty = false;
    shown->Frame.BorderType = btTop;
    TPrintedObject* empty = object(otPicture);
    empty->Picture->SetImage(image);
    empty->Frame.BorderType = btTop;
    const report::Page& p = printed();
    ASSERT_EQ(p.images().size(), 1u);
    // The image is inset by the pen width on every side: 10.254, 20.254, 49.492 × 19.492 mm.
    EXPECT_EQ(p.images()[0]->rect, QRectF(10 + pm, 20 + pm, 50 - 2 * pm, 20 - 2 * pm));
    // Fill and top line for both, the line again only over the shown picture.
    EXPECT_EQ(p.shapes().size(), 2u);
    EXPECT_EQ(p.lines().size(), 3u);
}

TEST_F(PrintTest, HostileRowsPrintWithoutACrash)
{
    // Sizes, alignments and indexes a damaged file might bring, after loading.
    TPrintedObject* o = object(otCalculated);
    // A box with no width and no height.
    o->SetMMWidth(0);
    o->SetMMHeight(0);
    // The largest int as a function index, far past the two values.
    o->FunctionIndex = std::numeric_limits<int>::max();
    // A thousand control characters and an "x" in a box 0.1 mm wide.
    TPrintedObject* t = object(otLabeledText, {QString(1000, QChar(0x7)) + "x"});
    t->SetMMWidth(0.1);
    // A barcode of value 0 with no height.
    TPrintedObject* bc = object(otCalculated);
    bc->BarCode = true;
    bc->FunctionIndex = 0;
    bc->SetMMHeight(0);
    TPrintedObject* pic = object(otPicture);
    // Twelve bytes that do not decode as an image.
    pic->Picture->SetData(QByteArray("\x89PNG garbage", 12));
    pic->Picture->Empty = false;
    const report::Page& p = printed();
    // Undecodable picture data yields no image op.
    EXPECT_TRUE(p.images().empty());
    // The other objects still produce text, so printing went on past the odd ones.
    ASSERT_FALSE(p.texts().empty());
}

TEST(LayoutBarcode, Code39ObjectScansBackFromThePrintedPage)
{
    // The test fails rather than skips when zbarimg is not on the path.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        << "zbar-tools is installed by scripts/install.sh";
    QTemporaryDir dir;
    TValueList values;
    values.Add(QStringLiteral("Numer dokumentu"), [](TValue&, QString& v) { v = QStringLiteral("FV 1/2026"); });
    TPaper page;
    page.ValueList = &values;
    TPrintedObject* o = page.NewObject();
    o->SetKind(otCalculated);
    o->BarCode = true;
    o->FunctionIndex = 0;
    o->SetMMLeft(10);
    o->SetMMTop(10);
    o->SetMMWidth(90);
    o->SetMMHeight(20);
    // A border line could merge with the bars, so the frame is switched off.
    o->Frame.BorderType = 0;

    // Real metrics are needed because the page is rasterised and scanned.
    Canvas canvas(report::realMetrics());
    // A 110 × 40 mm page holds the 90 × 20 mm box at (10, 10) with a margin on every side.
    canvas.setPaperSize(QSizeF(110, 40));
    canvas.beginPage();
    page.PrintOn(canvas);
    const QString file = dir.filePath("kod.png");
    QString error;
    // Renders recorded page 0 at 300 dpi.
    ASSERT_TRUE(report::writePng(canvas.recording(), 0, file, canvas.metrics(), 300, &error))
        << error.toStdString();
    QProcess zbar;
    // --raw prints only the decoded data and --quiet drops the summary line, so the output can be
    // compared directly.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    // Waits at most 20 seconds for zbarimg.
    ASSERT_TRUE(zbar.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("FV 1/2026"));
}

TEST_F(PrintTest, TextLongerThanItsBoxShrinksAndWhatStillDoesNotFitIsLeftOff)
{
    // The box holds three lines at 10 points (room 20 - 2 pm - 20/16 mm).
    struct Case {
        const char* name;
        QString text;
        bool whole;           // every character printed
    };
    // Seven copies of the phrase with the trailing space trimmed. This is too much for three
    // 10-point lines but fits once the font shrinks.
    const QString words = QString::fromUtf8("Zażółć gęślą jaźń ").repeated(7).trimmed();
    const Case cases[] = {{"five lines of words", words, true},
                          {"one word of 100 000 characters", QString(100000, QChar(0x0179)), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.Clear();
        canvas.newPage();
        TPrintedObject* o = object(otText, {c.text});
        o->AlignmentVer = taTop;
        const auto texts = printed().texts();
        ASSERT_FALSE(texts.empty());
        QString printedText;
        for (const report::TextOp* t : texts) {
            const report::TextMetrics& metrics = canvas.metrics();
            // The font must have shrunk, but never below 5 points.
            EXPECT_LT(t->font.size, 10);
            EXPECT_GE(t->font.size, 5);
            // The glyph top must stay below the inner top edge, 20 + pm.
            EXPECT_GE(t->y - metrics.ascent(t->font), 20 + pm - 1e-9);
            EXPECT_LE(t->y + metrics.descent(t->font), 40 - pm + 1e-9);
            EXPECT_GE(t->x, 10);
            // The line must end before the right inset, 60 - m.
            EXPECT_LE(t->x + metrics.width(t->font, t->text), 60 - m + 1e-9);
            printedText += t->text;
        }
        if (c.whole)
            EXPECT_EQ(printedText.remove(QLatin1Char(' ')), QString(c.text).remove(QLatin1Char(' ')));
        else
            EXPECT_LT(printedText.size(), 2000);
    }

    // One line taller than a low box is printed as it was: only lines that
    // would print over the next object are a fault.
    page.Clear();
    canvas.newPage();
    TPrintedObject* low = object(otText, {QStringLiteral("ABC")});
    // The box is 3 mm high, lower than the 5 mm line.
    low->SetMMHeight(3);
    const auto one = printed().texts();
    ASSERT_EQ(one.size(), 1u);
    // Text is not shrunk for a box lower than one line.
    EXPECT_EQ(one[0]->font.size, 10);
}
