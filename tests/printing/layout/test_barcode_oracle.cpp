// The generator's symbols compared module for module with zint, an
// independent encoder installed for the tests only.
#include "printing/layout/Barcode.h"
#include "tests/printing/PrintQString.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Rows of modules ("1" bar, "0" space) as zint dumps them.
QStringList zintRows(const QStringList& args)
{
    // Starts zint and turns its text dump into one string of '0' and '1' per row. If zint cannot
    // start, times out after 10 s or exits non-zero, the result is a single row holding the error
    // text. That row passes the emptiness check but fails the comparison, so zint's stderr shows
    // up in the failure message.
    QProcess zint;
    zint.start(QStringLiteral("zint"), args + QStringList{QStringLiteral("--dump")});
    if (!zint.waitForFinished(10000) || zint.exitCode() != 0)
        return {QStringLiteral("zint failed: ") + QString::fromUtf8(zint.readAllStandardError())};
    QStringList rows;
    for (const QString& line : QString::fromUtf8(zint.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Blank lines, such as the one after the final newline, would otherwise become empty rows
        // and break the row counts.
        if (line.trimmed().isEmpty())
            continue;
        QString bits;
        // Each letter or digit is read as one hex digit and written as four bits, most significant
        // first, so "C" gives 12 and then "1100". Spaces and other separators are skipped.
        for (QChar c : line)
            if (c.isLetterOrNumber())
                bits += QStringLiteral("%1").arg(QString(c).toInt(nullptr, 16), 4, 2, QLatin1Char('0'));
        rows << bits;
    }
    return rows;
}

// Our modules at Modul 1; with tallOnly only the full-height bars count.
QString modules(TBarcode& bc, bool tallOnly = false)
{
    // Each element adds W copies of its character, so a bar 2 modules wide gives "11" and a space
    // 3 wide gives "000".
    QString m;
    for (const TBarcode::Element& e : bc.Elements()) {
        // With tallOnly, a bar shorter than bc.Height counts as a space. The PostNet half bars
        // therefore turn into '0' and only the full bars match zint's first row.
        const bool bar = e.Bar && (!tallOnly || e.H == bc.Height);
        m += QString(e.W, bar ? QLatin1Char('1') : QLatin1Char('0'));
    }
    return m;
}

// zint pads its dump to whole hexadecimal digits with spaces.
QString padToNibbles(const QString& m)
{
    // Appends '0' up to a multiple of four: 13 modules gain (4 - 1) % 4 = 3 and make 16. The outer
    // % 4 stops a length of 12 from gaining four more.
    return m + QString((4 - m.size() % 4) % 4, QLatin1Char('0'));
}

// One symbol seen from both sides: our generator's settings and the zint arguments that should
// yield the same modules. The name also becomes the test name.
struct OracleCase {
    const char* name;
    TBarcodeType typ;
    const char* text;
    bool checksum;
    double ratio;
    QStringList zint;  // symbology and data options
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

// Builds "-b SYMBOLOGY -d DATA" and then appends any extra options.
QStringList z(const char* symbology, const char* data, QStringList more = {})
{
    return QStringList{QStringLiteral("-b"), QLatin1StringView(symbology), QStringLiteral("-d"),
                       QString::fromUtf8(data)}
           + more;
}

class BarcodeOracle : public ::testing::TestWithParam<OracleCase>
{
protected:
    // An ASSERT in SetUp stops the test body, so every case fails here at once when zint is not on
    // the PATH.
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty())
            << "zint is installed by scripts/install.sh";
    }
};

TEST_P(BarcodeOracle, SameModulesAsZint)
{
    const OracleCase& c = GetParam();
    TBarcode bc;
    bc.Typ = c.typ;
    bc.Text = QString::fromUtf8(c.text);
    bc.Checksum = c.checksum;
    bc.Ratio = c.ratio;
    // A fixed height gives the full-height bars a known H, so modules(bc, true) can separate them
    // from the shorter ones.
    bc.Height = 10;
    const QStringList rows = zintRows(c.zint);
    ASSERT_FALSE(rows.isEmpty());

    // Only PostNet has bars of two heights, so only it has the two-row dump.
    if (c.typ == bcCodePostNet) {
        // zint dumps the full bars, then every bar.
        ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(padToNibbles(modules(bc, true)).toStdString(), rows[0].toStdString());
        EXPECT_EQ(padToNibbles(modules(bc)).toStdString(), rows[1].toStdString());
    } else {
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(padToNibbles(modules(bc)).toStdString(), rows[0].toStdString());
    }
}

// With --esc, zint reads the backslash escape in "AB\\x01_" as byte 1, matching the raw \x01 in
// our text.
const QStringList esc{QStringLiteral("--esc")};

// The data can differ between the two sides. For Codabar, zint is given the A and B start and stop
// characters that our text leaves out. For UPC-E, zint's data starts with the number-system digit
// that our type E0 or E1 carries. For GS1-128, zint's data has the AI in brackets.
const OracleCase oracleCases[] = {
    {"Code39", bcCode39, "CODE-39 $/+%.", false, 2.0, z("CODE39", "CODE-39 $/+%.")},
    {"Code39_check", bcCode39, "QWIL 2026", true, 2.0, z("CODE39", "QWIL 2026", {"--vers=1"})},
    {"Code39_extended", bcCode39Extended, "Faktura nr 7/26!", false, 2.0, z("EXCODE39", "Faktura nr 7/26!")},
    {"Code93", bcCode93, "CODE 93-$/+%.", false, 2.0, z("CODE93", "CODE 93-$/+%.")},
    {"Code93_extended", bcCode93Extended, "Qwil: a~z {1}", false, 2.0, z("CODE93", "Qwil: a~z {1}")},
    {"Code128A", bcCode128A, "AB\x01_", false, 2.0, z("CODE128", "AB\\x01_", esc)},
    {"Code128B", bcCode128B, "Qwil 2.0 ~{}", false, 2.0, z("CODE128B", "Qwil 2.0 ~{}")},
    {"Code128C", bcCode128C, "0123456789", false, 2.0, z("CODE128", "0123456789")},
    {"EAN128C", bcCodeEAN128C, "0112345678901231", false, 2.0, z("GS1_128", "[01]12345678901231")},
    {"Codabar", bcCodeCodabar, "40156-$:/.+", false, 2.0, z("CODABAR", "A40156-$:/.+B")},
    {"MSI", bcCodeMSI, "80523", false, 2.0, z("MSI_PLESSEY", "80523", {"--vers=1"})},
    {"EAN8", bcCodeEAN8, "9638507", true, 2.0, z("EANX", "9638507")},
    {"EAN13", bcCodeEAN13, "590123412345", true, 2.0, z("EANX", "590123412345")},
    {"EAN13_every_first_digit", bcCodeEAN13, "8901234567890", false, 2.0, z("EANX", "8901234567890")},
    {"UPC_A", bcCodeUPC_A, "03600029145", true, 2.0, z("UPCA", "03600029145")},
    {"UPC_E0", bcCodeUPC_E0, "654321", true, 2.0, z("UPCE", "0654321")},
    {"UPC_E1", bcCodeUPC_E1, "123457", true, 2.0, z("UPCE", "1123457")},
    {"UPC_E0_low_last_digit", bcCodeUPC_E0, "123450", true, 2.0, z("UPCE", "0123450")},
    {"Supp2", bcCodeUPC_Supp2, "53", false, 2.0, z("EANX", "53")},
    {"Supp5", bcCodeUPC_Supp5, "52495", false, 2.0, z("EANX", "52495")},
    // zint adds the check digit that our text already ends in (1+2+3+4+5 -> 5).
    {"PostNet", bcCodePostNet, "123455", false, 2.0, z("POSTNET", "12345")},
    {"Interleaved", bcCode_2_5_interleaved, "0123456789", false, 3.0, z("C25INTER", "0123456789")},
    {"Industrial", bcCode_2_5_industrial, "0123456789", false, 3.0, z("C25IND", "0123456789")},
    {"Matrix", bcCode_2_5_matrix, "0123456789", false, 3.0, z("C25STANDARD", "0123456789")},
};

// Test names come from the case names, which use only letters, digits and underscores, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(Symbologies, BarcodeOracle, ::testing::ValuesIn(oracleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
