// The bar-code generator: encoding, widths, texts, errors and drawing.
#include "printing/layout/Barcode.h"
#include "tests/printing/PrintQString.h"

#include "platform/report/Canvas.h"

#include <QFont>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds a symbol with a fixed Height of 10 and every other field at the defaults that
// DefaultsAndModulLimits pins down, so element heights stay known in the cases that never set
// Height.
TBarcode make(TBarcodeType typ, const QString& text, bool checksum = false)
{
    TBarcode bc;
    bc.Typ = typ;
    bc.Text = text;
    bc.Checksum = checksum;
    bc.Height = 10;
    return bc;
}

// Encodes a fresh symbol and returns only its pattern string, so two encodings can be compared
// directly, for example a text with Checksum against the same digits with the check written out.
QString pattern(TBarcodeType typ, const QString& text, bool checksum = false)
{
    TBarcode bc = make(typ, text, checksum);
    return bc.Pattern();
}

// Takes the symbol by reference because Pattern may rewrite Text. It returns the BarcodeError
// message, or a fixed marker when nothing is thrown, so an unexpected success shows up as a
// readable mismatch.
QString errorOf(TBarcode& bc)
{
    try {
        bc.Pattern();
    } catch (const BarcodeError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

}  // namespace

TEST(Barcode, DefaultsAndModulLimits)
{
    TBarcode bc;
    EXPECT_EQ(bc.Typ, bcCodeEAN13);
    EXPECT_EQ(bc.Modul(), 1);
    EXPECT_DOUBLE_EQ(bc.Ratio, 2.0);
    EXPECT_EQ(bc.ShowText, bcoNone);
    EXPECT_EQ(bc.CheckSumMethod, csmModulo10);
    EXPECT_FALSE(bc.Checksum);
    EXPECT_EQ(bc.Color, QColor(Qt::white));
    EXPECT_EQ(bc.ColorBar, QColor(Qt::black));

    // SetModul(0) and SetModul(50) are ignored and Modul stays 3, while 49 is taken: the accepted
    // range is 1 to 49.
    bc.SetModul(3);
    bc.SetModul(0);
    bc.SetModul(50);
    EXPECT_EQ(bc.Modul(), 3);
    bc.SetModul(49);
    EXPECT_EQ(bc.Modul(), 49);
}

// Width() pulls Ratio into a range that depends on the symbology and stores the corrected value.
// For example, Code39 raises 1.5 to 2.0 and lowers 3.5 to 3.0, Matrix 2 of 5 raises 2.0 to 2.25,
// and Code128B, Code93, MSI, PostNet and EAN128C keep whatever they are given.
TEST(Barcode, RatioIsLimitedPerSymbologyAndKept)
{
    struct Case {
        TBarcodeType typ;
        double given;
        double kept;
    };
    const Case cases[] = {
        {bcCode39, 1.5, 2.0},          {bcCode39, 3.5, 3.0},     {bcCode_2_5_interleaved, 2.5, 2.5},
        {bcCode_2_5_matrix, 2.0, 2.25}, {bcCode_2_5_matrix, 4.0, 3.0}, {bcCodeEAN13, 1.0, 2.0},
        {bcCode128B, 1.5, 1.5},        {bcCode93, 5.0, 5.0},     {bcCodeMSI, 1.2, 1.2},
        {bcCodePostNet, 1.0, 1.0},     {bcCodeEAN128C, 4.0, 4.0},
    };
    for (const Case& c : cases) {
        TBarcode bc = make(c.typ, QStringLiteral("12"));
        bc.Ratio = c.given;
        // Width() is called only for its side effect on Ratio; the second call checks that an
        // already corrected ratio is not moved again.
        bc.Width();
        EXPECT_DOUBLE_EQ(bc.Ratio, c.kept) << BarcodeTypeName(c.typ).toStdString() << " " << c.given;
        bc.Width();
        EXPECT_DOUBLE_EQ(bc.Ratio, c.kept);
    }
}

TEST(Barcode, ElementWidthsFollowModulAndRatio)
{
    // Code 128 C "00": start 211232, value 0 212222, check 105 % 103 = 2 222221,
    // stop 2331112: module counts 1..4 become w0..w3.
    TBarcode bc = make(bcCode128C, QStringLiteral("00"));
    // Each module count n is written as n-1, plus 5 for a bar. So start 211232 becomes
    // 6,0,5,1,7,1, with bars and spaces alternating.
    EXPECT_EQ(bc.Pattern(), QStringLiteral("605171") + "606161" + "616160" + "6270506");
    // 11 modules each for start, value and check plus 13 for stop make 46; Modul 2 doubles this to
    // 92.
    EXPECT_EQ(bc.Width(), 46);
    bc.SetModul(2);
    EXPECT_EQ(bc.Width(), 92);
    bc.Ratio = 2.6;  // w1 = 5, w2 = 7, w3 = 10
    const std::vector<TBarcode::Element> el = bc.Elements();
    ASSERT_GE(el.size(), 6u);
    // The start bar is 2 modules wide, so it gets w1 = 5; the following 1-module space gets w0,
    // which is the Modul of 2.
    EXPECT_EQ(el[0].W, 5);
    EXPECT_EQ(el[1].W, 2);
    EXPECT_EQ(el[4].W, 7);
    EXPECT_EQ(el[5].W, 5);
    // X accumulates from 0: the third element starts after 5 + 2 pixels.
    EXPECT_EQ(el[2].X, 7);
}

TEST(Barcode, MatrixTwoOfFiveStartsAndStopsWithItsWiderBar)
{
    // Start: the wide start bar and five narrow elements; stop: the wide
    // stop bar and four narrow elements; "7" is the element one and a half
    // wide elements wide.
    const QString p = pattern(bcCode_2_5_matrix, QStringLiteral("0"));
    EXPECT_EQ(p, QStringLiteral("705050") + "50615" + "0" + "70505");

    // In pixels the start and stop bars stay wider than every wide bar of
    // the data, whatever the Modul and the Ratio within its limits.
    struct Case {
        int modul;
        double ratio;
        int wide;
        int startStop;
    };
    // Modul 1 at Ratio 2.0 gives the same widths as at 2.25 (wide 2, start and stop 3) because the
    // ratio is raised to 2.25 first.
    const Case cases[] = {{1, 3.0, 3, 4}, {1, 2.25, 2, 3}, {1, 2.0, 2, 3}, {2, 2.5, 5, 7}, {3, 3.0, 9, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Modul " << c.modul << ", Ratio " << c.ratio);
        TBarcode bc = make(bcCode_2_5_matrix, QStringLiteral("1234567890"));
        bc.SetModul(c.modul);
        bc.Ratio = c.ratio;
        const std::vector<TBarcode::Element> el = bc.Elements();
        // 6 start elements, 6 elements for each of the ten digits, and 5 stop elements.
        ASSERT_EQ(el.size(), 6u + 10 * 6 + 5);
        EXPECT_EQ(el.front().W, c.startStop);
        // Index size - 5 is the first stop element, the wide stop bar.
        EXPECT_EQ(el[el.size() - 5].W, c.startStop);
        EXPECT_TRUE(el.front().Bar && el[el.size() - 5].Bar);
        for (size_t i = 1; i < 6; ++i)
            EXPECT_EQ(el[i].W, c.modul) << i;
        for (size_t i = el.size() - 4; i < el.size(); ++i)
            EXPECT_EQ(el[i].W, c.modul) << i;
        int widestData = 0;
        for (size_t i = 6; i < el.size() - 5; ++i)
            widestData = std::max(widestData, el[i].W);
        EXPECT_EQ(widestData, c.wide);
        // The last element ends exactly at Width(), so Width() is the sum of all element widths
        // with no quiet zone.
        EXPECT_EQ(el.back().X + el.back().W, bc.Width());
    }
}

TEST(Barcode, CheckSumModulo10)
{
    EXPECT_EQ(CheckSumModulo10(QStringLiteral("590123412345")), QStringLiteral("5901234123457"));
    // Weights 3,1 from the right: 7*3+0+5*3+8+3*3+6+9*3 = 86, so the check digit is 4. An empty
    // text gets check 0.
    EXPECT_EQ(CheckSumModulo10(QStringLiteral("9638507")), QStringLiteral("96385074"));
    EXPECT_EQ(CheckSumModulo10(QStringLiteral("03600029145")), QStringLiteral("036000291452"));
    EXPECT_EQ(CheckSumModulo10(QString()), QStringLiteral("0"));
}

// One row: a symbology, the text before and after encoding, the width at the
// default Modul and Ratio, and, where a check character shows, a symbol
// without Checksum that must give the same pattern.
struct EncodeCase {
    // Used only as the parameter name the test is printed under.
    const char* name;
    TBarcodeType typ;
    const char* text;
    bool checksum;
    // Text as it must read after Pattern, which may pad it or add a check digit.
    const char* textAfter;
    // Pixels at Modul 1 and the default Ratio.
    int width;
    const char* sameAs = nullptr;  // text of the same symbology without Checksum
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class BarcodeEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(BarcodeEncoding, PatternWidthAndText)
{
    const EncodeCase& c = GetParam();
    TBarcode bc = make(c.typ, QString::fromUtf8(c.text), c.checksum);
    // Text is compared only after encoding, because encoding may rewrite it.
    const QString first = bc.Pattern();
    EXPECT_EQ(bc.Text, QString::fromUtf8(c.textAfter));
    EXPECT_EQ(bc.Width(), c.width);
    // Encoding again (as the width followed by the drawing does) changes nothing.
    EXPECT_EQ(bc.Pattern(), first);
    EXPECT_EQ(bc.Text, QString::fromUtf8(c.textAfter));
    if (c.sameAs) {
        EXPECT_EQ(first, pattern(c.typ, QString::fromUtf8(c.sameAs)));
    }
}

// Widths are written as sums where the parts show up as separate counts. For EAN13 and EAN8 with
// Checksum, the check digit goes into the pattern while Text keeps the digits as given. For UPC-A
// and UPC-E0 with a full-length text, the last digit is replaced by the check. The supplements add
// the check to Text, but their pattern matches the one built without Checksum.
const EncodeCase encodeCases[] = {
    // Lower-case letters are outside the set: only "-1" between start and stop.
    {"Code39_lower_case_skipped", bcCode39, "ab-1", false, "ab-1", 51, "-1"},
    // "-" (36) + "1" (1) = 37: the check character is ".".
    {"Code39_check_full_stop", bcCode39, "ab-1", true, "ab-1", 64, "-1."},
    {"Code39_star_is_not_data", bcCode39, "*A*B", false, "*A*B", 51, "AB"},
    {"Code39Ext_lower_case_shifted", bcCode39Extended, "ab", false, "ab", 77, nullptr},
    {"Code39Ext_same_as_full_ascii", bcCode39Extended, "a-", true, "a-", 77, nullptr},
    {"Code128C_odd_gets_leading_zero", bcCode128C, "123", false, "0123", 57, nullptr},
    {"Code128B_foreign_letter_as_space", bcCode128B, "Ł1", false, "Ł1", 57, nullptr},
    {"Interleaved_odd_gets_leading_zero", bcCode_2_5_interleaved, "123", false, "0123", 4 + 2 * 14 + 4, "0123"},
    {"Industrial", bcCode_2_5_industrial, "12", false, "12", 8 + 2 * 12 + 7, nullptr},
    // Ratio 2.25: narrow 1, wide 2, start and stop bars 3.
    {"Matrix_ratio_raised", bcCode_2_5_matrix, "12", false, "12", 8 + 2 * 8 + 7, nullptr},
    {"Numeric_trimmed", bcCodeMSI, "  1234 ", false, "1234", 3 + 5 * 12 + 4, nullptr},
    {"Codabar_start_stop_letters_skipped", bcCodeCodabar, "A1-2D", false, "A1-2D", 10 + 3 * 9 + 10 + 4, "1-2"},
    {"PostNet", bcCodePostNet, "12", false, "12", 12 + 11, nullptr},
    {"Code93", bcCode93, "AB", false, "AB", 6 * 9 + 1, nullptr},
    {"Code93Ext_lower_case_shifted", bcCode93Extended, "a", false, "a", 6 * 9 + 1, nullptr},
    // The check digit is encoded, the text keeps its twelve digits.
    {"EAN13_check_appended", bcCodeEAN13, "590123412345", true, "590123412345", 95, "5901234123457"},
    {"EAN13_padded", bcCodeEAN13, "123", false, "123", 95, "0000000000123"},
    {"EAN8_check_appended", bcCodeEAN8, "9638507", true, "9638507", 67, "96385074"},
    {"UPCA_check_replaces_twelfth", bcCodeUPC_A, "036000291450", true, "036000291452", 95, "036000291452"},
    {"UPCA_short_text_keeps_digits", bcCodeUPC_A, "3600029145", true, "036000291452", 95, nullptr},
    {"UPCE0_check", bcCodeUPC_E0, "123456", true, "1234565", 51, "1234565"},
    {"UPCE1_check", bcCodeUPC_E1, "123456", true, "1234562", 51, "1234562"},
    {"UPCE0_check_replaces_seventh", bcCodeUPC_E0, "1234560", true, "1234565", 51, "1234565"},
    // 1*3 + 2*9 + 3*3 + 4*9 + 5*3 = 81: check 1, appended once.
    {"Supp5_check_appended_once", bcCodeUPC_Supp5, "12345", true, "123451", 47, "12345"},
    {"Supp2_check_appended_once", bcCodeUPC_Supp2, "12", true, "121", 20, "12"},
    {"Supp2_padded", bcCodeUPC_Supp2, "7", false, "7", 20, "07"},
    {"EAN128C_fnc1_after_start", bcCodeEAN128C, "12", false, "12", 57, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, BarcodeEncoding, ::testing::ValuesIn(encodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Barcode, ExtendedFormsEncodeFullAscii)
{
    // Code39Extended writes a lower-case letter as "+" followed by the upper-case letter, so it
    // must match plain Code39 given the two-character form.
    EXPECT_EQ(pattern(bcCode39Extended, QStringLiteral("ab")), pattern(bcCode39, QStringLiteral("+A+B")));
    EXPECT_EQ(pattern(bcCode39Extended, QStringLiteral("a*\x01Ł")), pattern(bcCode39, QStringLiteral("+A/J$A")));
    // The shift characters are "[", "]", "{", "}" for ($), (%), (/), (+).
    EXPECT_EQ(pattern(bcCode93Extended, QStringLiteral("a!\x01\x7f$")), pattern(bcCode93, QStringLiteral("}A{A[A]T$")));
}

TEST(Barcode, MsiCheckDigit)
{
    // 1234: 4*2 + 3 + 2*2 + 1 = 16, check 4 = 0100, then the stop bar.
    const QString p = pattern(bcCodeMSI, QStringLiteral("1234"));
    EXPECT_TRUE(p.endsWith(QStringLiteral("51605151") + "515")) << p.toStdString();
}

TEST(Barcode, PostNetShortBarsStandOnTheBottomLine)
{
    // A single digit gives a frame bar, five digit bars and a frame bar, with spaces between them:
    // 7 bars and 6 spaces, 13 elements.
    TBarcode bc = make(bcCodePostNet, QStringLiteral("1"));
    bc.Height = 12;
    const auto el = bc.Elements();
    // Frame bar, then 1 = 00011: three short bars and two full ones.
    ASSERT_EQ(el.size(), 13u);
    for (int i : {2, 4, 6}) {
        EXPECT_TRUE(el[i].Bar);
        // Short bars are 4 of 12 pixels high and sit at Y = 8, so their lower edge lines up with
        // the full bars at Y 0, H 12.
        EXPECT_EQ(el[i].Y, 8);
        EXPECT_EQ(el[i].H, 4);
    }
    for (int i : {0, 8, 10, 12}) {
        EXPECT_EQ(el[i].Y, 0);
        EXPECT_EQ(el[i].H, 12);
    }
}

TEST(Barcode, Errors)
{
    struct Case {
        TBarcodeType typ;
        const char* text;
        bool checksum;
        const char* message;
    };
    // Numeric symbologies reject spaces and "-" as well as letters. Code93 quotes the whole text
    // it was given. Length limits count the check digit: EAN13 with Checksum takes 12 digits, so
    // 13 fail, and EAN8 with Checksum takes 7, so 8 fail.
    const Case cases[] = {
        {bcCodeEAN13, "12a", false, "Barcode must be numeric"},
        {bcCode_2_5_interleaved, "1 2", false, "Barcode must be numeric"},
        {bcCode128C, "12-3", false, "Barcode must be numeric"},
        {bcCodePostNet, "x", false, "Barcode must be numeric"},
        {bcCode93, "ab", false, "TBarcode:Code93 bad Data <ab>"},
        {bcCode93, "Ą", false, "TBarcode:Code93 bad Data <Ą>"},
        {bcCodeEAN13, "12345678901234", false, "Invalid Text len (EAN13)"},
        {bcCodeEAN13, "1234567890123", true, "Invalid Text len (EAN13)"},
        {bcCodeEAN8, "12345678", true, "Invalid Text len (EAN8)"},
        {bcCodeEAN8, "123456789", false, "Invalid Text len (EAN8)"},
        {bcCodeUPC_A, "1234567890123", false, "Invalid Text len (UPC_A)"},
        {bcCodeUPC_E0, "12345678", false, "Invalid Text len (UPC_E0)"},
        {bcCodeUPC_E1, "12345678", true, "Invalid Text len (UPC_E1)"},
        {bcCodeUPC_Supp2, "123", false, "Invalid Text len (UPC Supp2)"},
        {bcCodeUPC_Supp5, "123456", true, "Invalid Text len (UPC Supp5)"},  // 6 is not the check
        {static_cast<TBarcodeType>(23), "1", false, "TBarcode: wrong BarcodeType"},
    };
    for (const Case& c : cases) {
        TBarcode bc = make(c.typ, QString::fromUtf8(c.text), c.checksum);
        EXPECT_EQ(errorOf(bc), QString::fromUtf8(c.message)) << c.text;
    }

    // Without a check method EAN gets no check digit, so the length is wrong.
    TBarcode none = make(bcCodeEAN13, QStringLiteral("590123412345"), true);
    // With csmNone no check digit is added even though Checksum is true, so 12 digits fall short
    // of EAN13's 13.
    none.CheckSumMethod = csmNone;
    EXPECT_EQ(errorOf(none), QStringLiteral("Invalid Text len (EAN13)"));
}

TEST(Barcode, EveryTypeEncodesAgainTheSame)
{
    for (int t = 0; t < BarcodeTypeCount; ++t) {
        for (bool checksum : {false, true}) {
            const auto typ = static_cast<TBarcodeType>(t);
            // Supp2 gets two digits because it rejects a three-digit text; every other type gets
            // "12345" for both Checksum settings.
            TBarcode bc = make(typ, typ == bcCodeUPC_Supp2 ? QStringLiteral("12") : QStringLiteral("12345"), checksum);
            // Width() runs first, as before drawing, so any rewrite of Text or Ratio has already
            // happened before the later calls are compared.
            const int w = bc.Width();
            const QString text = bc.Text;
            const QString p = bc.Pattern();
            EXPECT_EQ(bc.Width(), w) << BarcodeTypeName(bc.Typ).toStdString();
            EXPECT_EQ(bc.Pattern(), p);
            EXPECT_EQ(bc.Text, text);
            EXPECT_FALSE(BarcodeTypeName(bc.Typ).isEmpty());
        }
    }
}

// ---- drawing in pixels --------------------------------------------------

namespace {

// A paint device that keeps the texts drawn on it and their positions.
class TextRecorder : public QPaintDevice
{
public:
    struct Item {
        QPointF pos;
        QString text;
        double pointSize;
    };
    // Each drawTextItem call appends one entry here, in drawing order.
    std::vector<Item> texts;
    // Counts polygon calls only; pixmaps and paths pass through unrecorded.
    int polygons = 0;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // A fixed 400 by 400 device at 96 dpi and 32-bit depth, so QPainter can begin on it without a
    // real surface.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++m_owner->polygons; }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++m_owner->polygons; }
        void drawTextItem(const QPointF& p, const QTextItem& ti) override
        {
            m_owner->texts.push_back({p, ti.text(), ti.font().pointSizeF()});
        }
        Type type() const override { return User; }

    private:
        TextRecorder* m_owner;
    };
    // mutable because paintEngine() is const but must hand out a non-const engine; the engine
    // keeps a back pointer to this device to record into.
    mutable Engine m_engine{this};
};

QImage render(TBarcode& bc, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    // Gray marks pixels that DrawOn leaves untouched, which tells them apart from drawn white
    // spaces.
    img.fill(Qt::gray);
    QPainter p(&img);
    bc.DrawOn(p);
    return img;
}

}  // namespace

TEST(BarcodeDrawOn, ColumnsFollowThePattern)
{
    // Modul 2 doubles every element. With Height 20, short PostNet bars start lower, so gray must
    // remain above them while the columns below are black for bars and white for spaces.
    TBarcode bc = make(bcCodePostNet, QStringLiteral("10"));
    bc.Height = 20;
    bc.SetModul(2);
    const int w = bc.Width();
    const QImage img = render(bc, QSize(w + 4, 24));
    for (const TBarcode::Element& e : bc.Elements()) {
        for (int x = e.X; x < e.X + e.W; ++x) {
            for (int y = 0; y < 20; ++y) {
                const bool inside = y >= e.Y;
                // Above a short bar the canvas is left as it was.
                const QColor want = inside ? (e.Bar ? Qt::black : Qt::white) : Qt::gray;
                ASSERT_EQ(img.pixelColor(x, y), want) << "x " << x << " y " << y;
            }
        }
    }
    // Nothing right of the symbol.
    EXPECT_EQ(img.pixelColor(w + 1, 5), QColor(Qt::gray));
}

TEST(BarcodeDrawOn, RotatedAboutLeftTop)
{
    // Turned by 90 degrees the symbol runs upwards from (Left, Top): the
    // element at x lies on row Top - x.
    TBarcode bc = make(bcCode128B, QStringLiteral("Qwil"));
    bc.Height = 10;
    bc.Angle = 90;
    bc.Left = 2;
    const int w = bc.Width();
    bc.Top = w + 2;
    const QImage img = render(bc, QSize(16, w + 6));
    for (const TBarcode::Element& e : bc.Elements())
        for (int x = e.X; x < e.X + e.W; ++x)
            ASSERT_EQ(img.pixelColor(bc.Left + 5, bc.Top - x), e.Bar ? QColor(Qt::black) : QColor(Qt::white))
                << x;
}

TEST(BarcodeDrawOn, TextsAndPainterStateRestored)
{
    TextRecorder device;
    TBarcode bc = make(bcCode39, QStringLiteral("AB"));
    bc.ShowText = bcoBoth;
    bc.Left = 30;
    bc.Top = 40;
    QPainter p(&device);
    QFont font(QStringLiteral("Liberation Sans"), 11);
    p.setFont(font);
    p.setPen(QPen(Qt::red, 3));
    p.setBrush(Qt::green);
    // DrawOn sets its own font, pen and brush; the checks below require all three back as they
    // were given.
    bc.DrawOn(p);

    EXPECT_EQ(p.font(), font);
    EXPECT_EQ(p.pen(), QPen(Qt::red, 3));
    EXPECT_EQ(p.brush(), QBrush(Qt::green));
    // One polygon per pattern character means spaces are painted as well as bars.
    EXPECT_EQ(device.polygons, int(bc.Pattern().size()));
    ASSERT_EQ(device.texts.size(), 2u);
    EXPECT_EQ(device.texts[0].text, QStringLiteral("AB"));
    EXPECT_EQ(device.texts[1].text, QStringLiteral("Code39"));
    // The code text is drawn at 4 points whatever the painter's font, starts at Left, and the type
    // name follows 14 pixels lower.
    EXPECT_DOUBLE_EQ(device.texts[0].pointSize, 4.0);
    EXPECT_DOUBLE_EQ(device.texts[0].pos.x(), 30);
    EXPECT_DOUBLE_EQ(device.texts[1].pos.y() - device.texts[0].pos.y(), 14);
    p.end();

    // bcoCode and bcoTyp each draw a single text; bcoNone draws none.
    for (auto [option, count] : {std::pair{bcoNone, 0}, {bcoCode, 1}, {bcoTyp, 1}}) {
        TextRecorder d;
        bc.ShowText = option;
        QPainter q(&d);
        bc.DrawOn(q);
        EXPECT_EQ(int(d.texts.size()), count);
    }
}

TEST(BarcodeDrawOn, ErrorDrawsNothing)
{
    TBarcode bc = make(bcCodeEAN13, QStringLiteral("12x"));
    bc.ShowText = bcoBoth;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::gray);
    QImage before = img;
    QPainter p(&img);
    // The text is checked before anything is painted, so a throwing DrawOn leaves every pixel as
    // it was, even with ShowText set.
    EXPECT_THROW(bc.DrawOn(p), BarcodeError);
    p.end();
    EXPECT_EQ(img, before);
}

// ---- drawing on the report canvas ---------------------------------------

TEST(BarcodeDrawInto, BitmapGeometryStretchedOverTheRectangle)
{
    report::Canvas canvas(std::make_shared<report::FakeMetrics>());
    canvas.beginPage();
    canvas.setFont(QStringLiteral("Times New Roman"), 12);
    canvas.setPen(Qt::blue, Qt::DashLine, 3);
    canvas.setBrush(Qt::yellow);

    TBarcode bc = make(bcCodePostNet, QStringLiteral("1"));
    bc.Height = 20;
    bc.ShowText = bcoBoth;
    const double ppmm = 4.0;  // a bitmap pixel is a quarter of a millimetre
    // Frame bar, 00011, frame bar: 7 bars and 6 spaces of one pixel.
    ASSERT_EQ(bc.Width(), 13);
    // 26 mm across 13 pixels is 2 mm per pixel; 5 mm down 20 pixels is 0.25 mm per pixel, so ppmm
    // sets only the height scale here.
    const QRectF target(10, 50, 26, 5);  // 2 mm a pixel across, 0.25 mm down
    bc.DrawInto(canvas, target, ppmm);

    const report::Page& page = canvas.recording().pages.at(0);
    const auto shapes = page.shapes();
    ASSERT_EQ(shapes.size(), 1u + 7u + 2u);  // ground, bars, two text grounds
    EXPECT_EQ(shapes[0]->rect, target);
    EXPECT_EQ(shapes[0]->brush.color, QColor(Qt::white));
    // The third bar (element 4) is short: the lower 8 of 20 pixels.
    EXPECT_EQ(shapes[1]->rect, QRectF(10, 50, 2, 5));
    // Element 4 starts at pixel 4, so x = 10 + 4*2 = 18. The short bar begins 12 pixels down (3
    // mm) and is 8 pixels (2 mm) high.
    EXPECT_EQ(shapes[3]->rect, QRectF(18, 50 + 12 * 0.25, 2, 8 * 0.25));
    // The last frame bar is element 12: 10 + 12*2 = 34.
    EXPECT_EQ(shapes[7]->rect, QRectF(34, 50, 2, 5));
    for (int i = 1; i <= 7; ++i) {
        // Bars are filled in black without an outline; the white ground underneath covers the
        // spaces.
        EXPECT_TRUE(shapes[i]->filled && !shapes[i]->framed);
        EXPECT_EQ(shapes[i]->brush.color, QColor(Qt::black));
    }

    // A bitmap pixel of a quarter millimetre is printed a quarter millimetre
    // high, so the text stays 4 points; the name 14 pixels (3.5 mm) lower.
    const auto texts = page.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("1"));
    EXPECT_EQ(texts[1]->text, QStringLiteral("PostNet"));
    EXPECT_DOUBLE_EQ(texts[0]->font.size, 4.0);
    EXPECT_DOUBLE_EQ(texts[0]->x, 10);
    EXPECT_DOUBLE_EQ(texts[0]->y, 50 + 0.3 * 4);
    EXPECT_DOUBLE_EQ(texts[1]->y - texts[0]->y, 3.5);

    // The font, pen style and brush set before DrawInto must all be back afterwards.
    EXPECT_EQ(canvas.font().name, QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(canvas.font().size, 12);
    EXPECT_EQ(canvas.pen().style, Qt::DashLine);
    EXPECT_EQ(canvas.brush().color, QColor(Qt::yellow));
}

TEST(BarcodeDrawInto, ErrorRecordsNothing)
{
    report::Canvas canvas(std::make_shared<report::FakeMetrics>());
    canvas.beginPage();
    // Lower-case and non-ASCII letters are bad Code93 data, so DrawInto throws before recording
    // any operation on the page.
    TBarcode bc = make(bcCode93, QStringLiteral("zła"));
    EXPECT_THROW(bc.DrawInto(canvas, QRectF(0, 0, 40, 10), 4.0), BarcodeError);
    EXPECT_EQ(canvas.opsOnPage(), 0u);
}
