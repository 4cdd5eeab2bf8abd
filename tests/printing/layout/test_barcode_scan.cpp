// Symbols printed through the report canvas as a layout prints them scan
// back with zbar, an ordinary scanner installed for the tests only.
#include "printing/layout/Barcode.h"
#include "tests/printing/PrintQString.h"

#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const double ScreenPixelsPerMM = 96 / 25.4;

// The symbol on a white page of the report canvas, stretched over a
// rectangle 0.4 mm a module wide and 15 mm high, as a PNG at 300 dpi.
QString printPage(TBarcode& bc, const QString& dir)
{
    report::Canvas canvas(report::realMetrics());
    canvas.setPaperSize(QSizeF(110, 40));
    canvas.beginPage();
    bc.DrawInto(canvas, QRectF(10, 10, bc.Width() * 0.4, 15), ScreenPixelsPerMM);
    const QString file = dir + QStringLiteral("/page.png");
    QString error;
    if (!report::writePng(canvas.recording(), 0, file, canvas.metrics(), 300, &error))
        ADD_FAILURE() << error.toStdString();
    return file;
}

QString scan(const QString& file)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sean2.enable"),
                QStringLiteral("-Sean5.enable"), file});
    zbar.waitForFinished(20000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

struct ScanCase {
    const char* name;
    TBarcodeType typ;
    const char* text;
    bool checksum;
    const char* scanned;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class BarcodeScan : public ::testing::TestWithParam<ScanCase>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            << "zbar-tools is installed by scripts/install.sh";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_P(BarcodeScan, ReadsBackTheData)
{
    const ScanCase& c = GetParam();
    // The layout page's generator and the object's height in screen pixels.
    TBarcode bc;
    bc.Typ = c.typ;
    bc.ShowText = bcoCode;
    bc.Checksum = c.checksum;
    bc.Height = int(15 * ScreenPixelsPerMM + 0.5);
    bc.Text = QString::fromUtf8(c.text);
    EXPECT_EQ(scan(printPage(bc, dir.path())), QString::fromUtf8(c.scanned));
}

const ScanCase scanCases[] = {
    {"Code39", bcCode39, "QWIL-2026/12", false, "QWIL-2026/12"},
    // zbar does not take the modulo-43 character off: 15 + 31 + 38 + 1 + 7 = 92, "6".
    {"Code39_check", bcCode39, "FV 17", true, "FV 176"},
    // zbar gives the full-ASCII shifts as they are.
    {"Code39_extended", bcCode39Extended, "Fv.17", false, "F+V.17"},
    {"Code128A", bcCode128A, "FV/17/2026", false, "FV/17/2026"},
    {"Code128B", bcCode128B, "Faktura 17/2026", false, "Faktura 17/2026"},
    {"Code128C", bcCode128C, "59012341", false, "59012341"},
    {"EAN128A", bcCodeEAN128A, "10ABC", false, "10ABC"},
    {"EAN128B", bcCodeEAN128B, "10abc", false, "10abc"},
    {"EAN128C", bcCodeEAN128C, "0112345678901231", false, "0112345678901231"},
    {"Code93", bcCode93, "FV 17/2026", false, "FV 17/2026"},
    {"Code93_extended", bcCode93Extended, "Fv 17", false, "Fv 17"},
    {"Codabar", bcCodeCodabar, "40156", false, "A40156B"},
    {"EAN8", bcCodeEAN8, "9638507", true, "96385074"},
    {"EAN13", bcCodeEAN13, "590123412345", true, "5901234123457"},
    {"UPC_A", bcCodeUPC_A, "03600029145", true, "0036000291452"},
    {"UPC_E0", bcCodeUPC_E0, "123456", true, "0012345000065"},
    {"Supp2", bcCodeUPC_Supp2, "53", false, "53"},
    {"Supp5", bcCodeUPC_Supp5, "52495", false, "52495"},
    {"Interleaved", bcCode_2_5_interleaved, "1234567", false, "01234567"},
};

INSTANTIATE_TEST_SUITE_P(Symbologies, BarcodeScan, ::testing::ValuesIn(scanCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
