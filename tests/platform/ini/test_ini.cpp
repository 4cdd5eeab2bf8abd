/*
 * Tests IniFile on temporary files made by TempIni: lookup that ignores case, trimmed values,
 * writes that change only the touched line, encodings chosen line by line, typed reads and writes,
 * and objects that share one file. Many checks compare the raw bytes on disk after a write, so
 * they fix the exact layout and not only what reads return. Comments, blank lines, CRLF endings, a
 * byte order mark and lines in Windows-1250 must all come through a write unchanged.
 * IniUpdateScope holds the disk write until the scope ends, while reads in the process see new
 * values at once.
 */
#include "platform/ini/IniFile.h"
#include "support/TempIni.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds a comment, a blank line before each later section, a value with trailing blanks and a
// non-ASCII value, so the write tests can check that each of these survives byte for byte.
const char* kSample =
    "; QWIL settings\n"
    "[User]\n"
    "Company = Firma  \n"
    "Zip=00-001\n"
    "\n"
    "; numbering\n"
    "[Global]\n"
    "DefaultPayDays=14\n"
    "\n"
    "[Platnosc]\n"
    "H1=przelew\n"
    "H0=gotówka\n";

} // namespace

TEST(IniFile, ReadsNamesWithoutCaseAndTrimsValues)
{
    TempIni t(kSample);
    IniFile ini(t.path());
    // "Company = Firma  " reads as "Firma": blanks around the equals sign and after the value are
    // dropped, and both section and key match in any case.
    EXPECT_EQ(ini.ReadString("user", "COMPANY", "?"), "Firma");
    EXPECT_EQ(ini.ReadString("USER", "zip", "?"), "00-001");
    EXPECT_EQ(ini.ReadString("User", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nowhere", "Company", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("global", "defaultpaydays", 0), 14);
    EXPECT_TRUE(ini.ValueExists("GLOBAL", "DefaultPayDays"));
    // ValueExists is per section, and DefaultPayDays is only under Global.
    EXPECT_FALSE(ini.ValueExists("User", "DefaultPayDays"));
    EXPECT_TRUE(ini.SectionExists("platnosc"));
}

TEST(IniFile, WriteRewritesOnlyItsLineAndKeepsEverythingElse)
{
    TempIni t(kSample);
    IniFile ini(t.path());
    ini.WriteString("USER", "company", "Nowa Firma");   // existing, other case
    ini.WriteInteger("User", "Street", 5);              // new key of an existing section
    ini.WriteString("Przelewy", "TypPrzelewu", "1");    // new section
    // The Company line keeps the file's spelling of the key and its " = " spacing but loses the
    // old trailing blanks. Street goes after the section's last key and before its blank line. The
    // new section is appended after a blank line.
    EXPECT_EQ(t.text().toStdString(),
              "; QWIL settings\n"
              "[User]\n"
              "Company = Nowa Firma\n"
              "Zip=00-001\n"
              "Street=5\n"
              "\n"
              "; numbering\n"
              "[Global]\n"
              "DefaultPayDays=14\n"
              "\n"
              "[Platnosc]\n"
              "H1=przelew\n"
              "H0=gotówka\n"
              "\n"
              "[Przelewy]\n"
              "TypPrzelewu=1\n");
}

TEST(IniFile, KeepsCrLfAndByteOrderMark)
{
    TempIni t;
    t.writeBytes("\xEF\xBB\xBF[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    IniFile ini(t.path());
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    ini.WriteString("A", "x", "10");
    ini.WriteString("B", "z", "3");
    // The byte order mark and CRLF endings are kept, and the appended z line ends with CRLF as the
    // file's other lines do.
    EXPECT_EQ(t.bytes(), QByteArray("\xEF\xBB\xBF[A]\r\nx=10\r\n\r\n[B]\r\ny=2\r\nz=3\r\n"));
}

TEST(IniFile, ListsSectionsAndKeysInFileOrder)
{
    TempIni t("[Zeta]\nb=1\nA=2\n; not a key\nc=3\nb=duplicate\n[alpha]\n[ZETA]\nd=4\n");
    IniFile ini(t.path());
    // Zeta appears twice, the second time as ZETA, but is listed once under its first spelling.
    EXPECT_EQ(ini.ReadSections(), QStringList({"Zeta", "alpha"}));
    // A repeated section adds its keys; a repeated key counts once, first value wins.
    EXPECT_EQ(ini.ReadSection("zeta"), QStringList({"b", "A", "c", "d"}));
    EXPECT_EQ(ini.ReadString("Zeta", "B", ""), "1");
    EXPECT_EQ(ini.ReadString("Zeta", "d", ""), "4");
    // A section with no keys and a missing section both give an empty list.
    EXPECT_TRUE(ini.ReadSection("alpha").isEmpty());
    EXPECT_TRUE(ini.ReadSection("missing").isEmpty());
    const auto values = ini.ReadSectionValues("Zeta");
    ASSERT_EQ(values.size(), 4);
    // Pairs come in file order with repeated keys left out, so index 2 is c.
    EXPECT_EQ(values[2], qMakePair(QString("c"), QString("3")));
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    // Sections A and a are one section written as two blocks.
    TempIni t("[A]\nx=1\ny=2\n\n[B]\nz=3\n[a]\nw=4\n[C]\nv=5\n");
    IniFile ini(t.path());
    ini.DeleteKey("a", "X");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
    ini.EraseSection("A");   // both blocks of it
    EXPECT_EQ(ini.ReadSections(), QStringList({"B", "C"}));
    EXPECT_FALSE(ini.ValueExists("A", "w"));
    // The blank line at the end of the first A block is removed along with that block.
    EXPECT_EQ(t.text().toStdString(), "[B]\nz=3\n[C]\nv=5\n");
}

TEST(IniFile, CreatesNoFileUntilAValueIsWritten)
{
    TempIni t;
    t.remove();
    IniFile ini(t.path());
    EXPECT_EQ(ini.ReadInteger("Global", "PrinterIdx", 1), 1);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.EraseSection("Global");
    ini.DeleteKey("Global", "PrinterIdx");
    // Reading, erasing and deleting on a missing file leave it missing. Only a write creates it.
    EXPECT_FALSE(QFile::exists(t.path()));
    ini.WriteInteger("Global", "PrinterIdx", 0);
    ASSERT_TRUE(QFile::exists(t.path()));
    EXPECT_EQ(t.text().toStdString(), "[Global]\nPrinterIdx=0\n");
}

TEST(IniFile, ReadsWindows1250LinesAndWritesUtf8LeavingOtherLinesAsTheyWere)
{
    // "[Płatność]\r\nH0=Gotówka\r\nH1=Przelew ŁÓDŹ żółć\r\n" in Windows-1250.
    const QByteArray cp1250 =
        "[P\xB3" "atno\x9C\xE6]\r\n"
        "H0=Got\xF3wka\r\n"
        "H1=Przelew \xA3\xD3" "D\x8F \xBF\xF3\xB3\xE6\r\n";
    TempIni t;
    t.writeBytes(cp1250);
    IniFile ini(t.path());
    // The section name stored as Windows-1250 bytes is decoded before it is compared or listed.
    EXPECT_EQ(ini.ReadSections(), QStringList({QString::fromUtf8("Płatność")}));
    // Case is ignored for non-ASCII letters too, once they are decoded.
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("PŁATNOŚĆ"), "h0", ""), QString::fromUtf8("Gotówka"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("Płatność"), "H1", ""), QString::fromUtf8("Przelew ŁÓDŹ żółć"));

    ini.WriteString(QString::fromUtf8("Płatność"), "H2", QString::fromUtf8("Karta ę"));
    ini.WriteString(QString::fromUtf8("Płatność"), "H0", QString::fromUtf8("Gotówka ż"));
    // Only the rewritten H0 line and the new H2 line are written as UTF-8. The header and H1 keep
    // their original bytes.
    EXPECT_EQ(t.bytes(), "[P\xB3" "atno\x9C\xE6]\r\n" + QString::fromUtf8("H0=Gotówka ż\r\n").toUtf8() +
                             "H1=Przelew \xA3\xD3" "D\x8F \xBF\xF3\xB3\xE6\r\n" +
                             QString::fromUtf8("H2=Karta ę\r\n").toUtf8());
}

// A file written by this program in UTF-8 with one line added by an older
// editor in Windows-1250: each line is read in its own encoding, and a write
// neither garbles the UTF-8 lines nor re-codes the old one.
TEST(IniFile, MixedEncodingFileSurvivesAWrite)
{
    // Only the H2 line is not valid UTF-8.
    const QByteArray mixed = QString::fromUtf8("[Płatności]\nH0=gotówka\nH1=przelew żółć\n").toUtf8() +
                             "H2=karta \xB3\xB9" "cznie\n" +
                             QString::fromUtf8("[Inne]\nx=ĄĘ\n").toUtf8();
    TempIni t;
    t.writeBytes(mixed);
    {
        IniFile ini(t.path());
        EXPECT_EQ(ini.ReadString(QString::fromUtf8("Płatności"), "H0", ""), QString::fromUtf8("gotówka"));
        EXPECT_EQ(ini.ReadString(QString::fromUtf8("Płatności"), "H2", ""), QString::fromUtf8("karta łącznie"));
        ini.WriteString("Inne", "x", QString::fromUtf8("źń"));
    }
    EXPECT_EQ(t.bytes(), QString::fromUtf8("[Płatności]\nH0=gotówka\nH1=przelew żółć\n").toUtf8() +
                             "H2=karta \xB3\xB9" "cznie\n" + QString::fromUtf8("[Inne]\nx=źń\n").toUtf8());
    // A fresh object reading after the write still decodes each line in its own encoding.
    IniFile ini(t.path());
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("Płatności"), "H0", ""), QString::fromUtf8("gotówka"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("Płatności"), "H1", ""), QString::fromUtf8("przelew żółć"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("Płatności"), "H2", ""), QString::fromUtf8("karta łącznie"));
    EXPECT_EQ(ini.ReadString("Inne", "x", ""), QString::fromUtf8("źń"));
}

TEST(IniFile, Windows1250TableAgreesWithQtCodec)
{
    QStringDecoder qt("windows-1250");
    // The table is checked against Qt's own decoder, so the test is skipped when Qt has no such
    // codec.
    if (!qt.isValid())
        GTEST_SKIP() << "Qt built without the Windows-1250 codec";
    // Each high byte is decoded on its own, because bytes below 0x80 are ASCII in this code page.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            continue; // not defined by the code page
        const QByteArray one(1, char(b));
        // A new decoder for each byte keeps any state from carrying over between bytes.
        QStringDecoder dec("windows-1250");
        EXPECT_EQ(IniFile::DecodeCp1250(one), dec.decode(one)) << "byte " << b;
    }
}

TEST(IniFile, ObjectsOnOneFileSeeEachOthersWrites)
{
    TempIni t("[Global]\nShowHint=1\n");
    IniFile a(t.path());
    // The path goes through sub/.. and still names the same file, so both objects report the same
    // FileName.
    IniFile b(t.dir() + "sub/../QWIL.INI");   // same file by another spelling
    EXPECT_EQ(a.FileName(), b.FileName());
    a.WriteBool("Global", "ShowHint", false);
    // b sees a's write without being reopened.
    EXPECT_FALSE(b.ReadBool("Global", "ShowHint", true));
    b.WriteString("Banki", "B0", "PKO");
    EXPECT_EQ(a.ReadSection("Banki"), QStringList({"B0"}));
    {
        IniFile c(t.path());
        c.EraseSection("Banki");
    }
    // c's erase is seen through a after c is gone.
    EXPECT_FALSE(a.SectionExists("Banki"));

    // Another program rewriting the file is seen on the next read.
    t.writeText("[Global]\nShowHint=1\nLastBackup=45000\n");
    EXPECT_TRUE(a.ReadBool("Global", "ShowHint", false));
    EXPECT_EQ(b.ReadFloat("Global", "LastBackup", 0), 45000.0);
}

TEST(IniFile, UpdateGroupsWritesIntoOneRewrite)
{
    TempIni t("[A]\nx=1\n");
    IniFile a(t.path());
    IniFile b(t.path());
    {
        IniUpdateScope update(a);
        a.WriteString("A", "x", "2");
        a.WriteString("A", "y", "3");
        // Rows of the table: whether the text reads as a number, and whether as anything other
        // than zero.
        EXPECT_EQ(b.ReadString("A", "y", ""), "3");   // seen in the process at once
        EXPECT_EQ(t.text().toStdString(), "[A]\nx=1\n"); // the disk waits
    }
    // When the scope ends, both writes reach the disk in one rewrite.
    EXPECT_EQ(t.text().toStdString(), "[A]\nx=2\ny=3\n");
}

TEST(IniFile, IntegersAndBooleans)
{
    TempIni t("[N]\nplain=42\nneg=-7\nplus=+3\nspaced=  12  \nempty=\nword=abc\nfrac=1,5\ntwo=2\nzero=0\n");
    IniFile ini(t.path());
    // Text that does not parse as a whole integer, including empty text and "1,5", gives the
    // default 99. ReadBool gives false only for 0 here.
    struct Case { const char* key; int asInt; bool asBool; } cases[] = {
        {"plain", 42, true}, {"neg", -7, true}, {"plus", 3, true}, {"spaced", 12, true},
        {"empty", 99, true}, {"word", 99, true}, {"frac", 99, true}, {"two", 2, true},
        {"zero", 0, false}, {"missing", 99, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadInteger("N", c.key, 99), c.asInt) << c.key;
        EXPECT_EQ(ini.ReadBool("N", c.key, true), c.asBool) << c.key;
    }
    // With a default of false, "word" gives false, so text that is not a number falls back to the
    // default and does not count as true.
    EXPECT_FALSE(ini.ReadBool("N", "word", false));
    ini.WriteBool("N", "t", true);
    ini.WriteBool("N", "f", false);
    // The smallest 32-bit int is written as text and reads back unchanged.
    ini.WriteInteger("N", "i", -2147483647 - 1);
    EXPECT_EQ(ini.ReadString("N", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("N", "f", ""), "0");
    EXPECT_EQ(ini.ReadInteger("N", "i", 0), -2147483647 - 1);
}

TEST(IniFile, DoublesUseADecimalCommaAndReadAPointToo)
{
    // Either a comma or a point is taken as the decimal mark, and exponents are read. Grouped
    // thousands, two separators, inner blanks, inf and nan all give the default -1.
    struct Read { const char* text; double value; } reads[] = {
        {"21,5", 21.5}, {"21.5", 21.5}, {" -0,25 ", -0.25}, {"70", 70}, {"1,5E20", 1.5e20},
        {"1E-6", 1e-6}, {"", -1}, {"abc", -1}, {"1.234,5", -1}, {"1,2,3", -1}, {"1 000", -1},
        {"inf", -1}, {"nan", -1},
    };
    TempIni t;
    IniFile ini(t.path());
    for (const Read& r : reads) {
        ini.WriteString("D", "v", r.text);
        EXPECT_EQ(ini.ReadFloat("D", "v", -1), r.value) << r.text;
    }

    // Writes use a comma, drop a zero fraction, write -0.0 as "0", keep 15 significant digits (1/3
    // gives fifteen threes) and switch to an exponent for very large or very small values.
    struct Write { double value; const char* text; } writes[] = {
        {21.0, "21"}, {70.5, "70,5"}, {-0.1, "-0,1"}, {0.0, "0"}, {-0.0, "0"},
        {1.0 / 3, "0,333333333333333"}, {123456789012.34, "123456789012,34"},
        {1.5e20, "1,5E20"}, {1e-6, "1E-6"},
    };
    for (const Write& w : writes) {
        ini.WriteFloat("D", "w", w.value);
        EXPECT_EQ(ini.ReadString("D", "w", "").toStdString(), w.text);
        // The relative tolerance allows the 15-digit text to lose the last bits. For 0 the
        // tolerance is 0, so zero must read back exactly.
        EXPECT_NEAR(ini.ReadFloat("D", "w", -1), w.value, std::fabs(w.value) * 1e-14);
    }
}

TEST(IniFile, LineBreaksInAValueCannotStartNewLines)
{
    TempIni t("[User]\nCompany=A\n[Global]\nx=1\n");
    IniFile ini(t.path());
    ini.WriteString("User", "Company", "Evil\r\n[Global]\nx=2");
    EXPECT_EQ(ini.ReadString("Global", "x", ""), "1");
    // Each line-break character becomes one space, so "\r\n" gives two spaces and "\n" gives one.
    EXPECT_EQ(ini.ReadString("User", "Company", ""), "Evil  [Global] x=2");
    // The file still has four lines, so the injected [Global] never became a section.
    EXPECT_EQ(t.text().count('\n'), 4);
}
