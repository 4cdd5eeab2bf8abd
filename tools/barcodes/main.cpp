// qwil-barcodes FILE.pdf: a specimen sheet of every symbology of the bar-code
// generator, each as a layout prints it, through the report canvas.
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"
#include "printing/layout/Barcode.h"

#include <QGuiApplication>
#include <cstdio>

#include "tools/ToolUsage.h"

namespace {

// One specimen row: the symbology, the text it encodes and whether the generator is asked to add
// its check digit.
struct Sample {
    TBarcodeType typ;
    const char* text;
    bool checksum;
};

// main reads every one of the BarcodeTypeCount entries in order; the first twelve fill the left
// column and the rest the right one.
const Sample samples[BarcodeTypeCount] = {
    {bcCode_2_5_interleaved, "1234567890", false},
    {bcCode_2_5_industrial, "123456", false},
    {bcCode_2_5_matrix, "123456", false},
    {bcCode39, "QWIL-2026", true},
    {bcCode39Extended, "Fv 17/2026", false},
    {bcCode128A, "FV/17/2026", false},
    {bcCode128B, "Faktura 17/2026", false},
    {bcCode128C, "59012341", false},
    {bcCode93, "FV 17/2026", false},
    {bcCode93Extended, "Fv 17/2026", false},
    {bcCodeMSI, "80523", false},
    {bcCodePostNet, "12345", false},
    {bcCodeCodabar, "40156", false},
    {bcCodeEAN8, "9638507", true},
    {bcCodeEAN13, "590123412345", true},
    {bcCodeUPC_A, "03600029145", true},
    {bcCodeUPC_E0, "123456", true},
    {bcCodeUPC_E1, "123456", true},
    {bcCodeUPC_Supp2, "53", false},
    {bcCodeUPC_Supp5, "52495", false},
    {bcCodeEAN128A, "10ABC", false},
    {bcCodeEAN128B, "10abc", false},
    {bcCodeEAN128C, "0112345678901231", false},
};

}  // namespace

namespace {
const char* const kUsage = "Użycie: qwil-barcodes <plik.pdf>\n"
                           "Drukuje do pliku PDF wzornik kodów kreskowych każdego rodzaju.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    // The platform must be chosen before the QGuiApplication exists, so the sheet can be drawn
    // without a display; a platform the caller already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The call is checked only after the application exists, while a request for help is answered
    // before it.
    if (argc != 2 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);

    // 96 screen pixels per inch, about 3.78 per millimetre; it turns the symbol height in
    // millimetres into the generator's pixel Height.
    const double screenPixelsPerMM = 96 / 25.4;
    const double columnWidth = 85;
    const double rowHeight = 21;
    const double symbolHeight = 11;

    report::Canvas canvas(report::realMetrics());
    canvas.beginPage();
    canvas.setFont(QStringLiteral("Arial CE"), 14);
    canvas.setBold(true);
    canvas.printXY(15, 20, QString::fromUtf8("Wzornik kodów kreskowych"));

    for (int i = 0; i < BarcodeTypeCount; ++i) {
        const Sample& s = samples[i];
        // i from 0 to 11 goes to x = 15 and i from 12 on to x = 110; e.g. i = 13 gives x = 110 and
        // top = 28 + 1 × 21 = 49.
        const double x = i < 12 ? 15 : 110;
        const double top = 28 + (i % 12) * rowHeight;
        // The layout page's generator: Code 39 settings, text shown.
        TBarcode bc;
        bc.Typ = s.typ;
        bc.ShowText = bcoCode;
        bc.Checksum = s.checksum;
        bc.Text = QString::fromUtf8(s.text);
        // 11 × 3.7795 + 0.5 = 42.07, truncated to a Height of 42 pixels.
        bc.Height = int(symbolHeight * screenPixelsPerMM + 0.5);
        // Millimetres per generator unit, at most 0.33; a symbol wider than 85 / 0.33 ≈ 257.6
        // units is narrowed to fill the 85 mm column, e.g. a Width of 300 gives 0.283.
        const double module = std::min(0.33, columnWidth / bc.Width());
        // The symbol starts 5 mm below the row top, under the name and note printed at top + 3.
        const QRectF target(x, top + 5, bc.Width() * module, symbolHeight);
        bc.DrawInto(canvas, target, screenPixelsPerMM);

        canvas.setFont(QStringLiteral("Arial CE"), 9);
        canvas.setBold(true);
        canvas.printXY(x, top + 3, BarcodeTypeName(s.typ));
        canvas.setFont(QStringLiteral("Arial CE"), 8);
        // The encoded text goes between Polish quotation marks „…”.
        QString note = QStringLiteral("\u201E%1\u201D").arg(bc.Text);
        if (s.checksum)
            note += QString::fromUtf8(", z sumą kontrolną");
        // The note starts 32 mm right of the symbology name, on the same baseline.
        canvas.printXY(x + 32, top + 3, note);
    }

    QString error;
    // On failure the message writePdf fills in goes to standard error and the exit code is 1.
    if (!report::writePdf(canvas.recording(), QString::fromLocal8Bit(argv[1]), canvas.metrics(), &error,
                          QString::fromUtf8("Wzornik kodów kreskowych"))) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
