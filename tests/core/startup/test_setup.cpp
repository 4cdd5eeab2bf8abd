/*
 * Checks TSetup, which reads the program's settings from an INI file when it is built, keeps them
 * as public members and writes them back with Save. A missing file or an unparsable value leaves
 * the default, some texts are cut to fixed widths on load, doubles are written with a decimal
 * comma, and GlobalComment maps its line breaks to ~ and `. Save writes its keys into [User],
 * [Global], [Przelewy] and [Numeracja] and leaves the rest of the file in place. PrinterIdx,
 * PrinterName and PaymentForms are read but not written by Save; the printer is written by
 * SavePrinter. The payment forms read from [Platnosc] must match the list THistoryComboBox loads
 * from that same section.
 */
#include "core/startup/TSetup.h"
#include "core/controls/THistoryComboBox.h"
#include "support/NamedCase.h"
#include "support/SetupScope.h"
#include "support/TempIni.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every stored member (and a few that are not stored), compared as one row of
// texts so a failure names the member.
QStringList snapshot(const TSetup& s)
{
    // Flags become T or F, so a mismatch shows as a single letter beside its label.
    auto b = [](bool v) { return QString(v ? "T" : "F"); };
    // Seventeen significant digits are enough to print any double exactly, so a value that changes
    // even slightly on a save and reload shows up as a different text.
    auto n = [](double v) { return QString::number(v, 'g', 17); };
    // Texts appear bare and numbers and flags carry a short label; the labels PML, PMR, PMT and
    // PMB occur twice, once for the transfer margins and once for the print margins, so the index
    // that expectSame reports tells them apart.
    return {
        s.Company, s.Street, s.Zip, s.PostOffice, s.Phone, s.Fax, s.Bank, s.Account, s.Regon, s.NIP,
        "VAT=" + b(s.VAT), "OperPrintOn=" + b(s.OperPrintOn),
        "TypPrzelewu=" + n(s.TypPrzelewu), "PrzZageszcz=" + b(s.PrzZageszcz),
        "PML=" + n(s.PrzelewMarginLeft), "PMR=" + n(s.PrzelewMarginRight),
        "PMT=" + n(s.PrzelewMarginTop), "PMB=" + n(s.PrzelewMarginBottom),
        "dX=" + n(s.Przelew_dX), "dY=" + n(s.Przelew_dY), "PrzelewDrukujDate=" + b(s.PrzelewDrukujDate),
        "DefaultPayment=" + n(s.DefaultPayment), "DefaultPayDays=" + n(s.DefaultPayDays),
        "DefaultWaluta=" + n(s.DefaultWaluta), "NumberingStyle=" + n(s.NumberingStyle),
        "VATUPRStyle=" + n(s.VATUPRStyle),
        s.DefWalutaStr, s.DefaultVAT, s.DefaultJM, s.FirmaUser1, s.FirmaUser2,
        s.DocUser1, s.DocUser2, s.DocUser3, s.DocUser4, s.DocUser5,
        "PrintDocAs=" + n(s.PrintDocAs), "IleKopii=" + n(s.IleKopii),
        "ZapisujInfoORabacie=" + b(s.ZapisujInfoORabacie), s.DocNbrPicture, s.HeaderCityText,
        "HeaderShade=" + n(s.HeaderShade), "MaxPrintPreview=" + b(s.MaxPrintPreview),
        s.GlobalComment, "CheckMagazyn=" + b(s.CheckMagazyn), s.UserDocName,
        "PML=" + n(s.PrintMarginLeft), "PMR=" + n(s.PrintMarginRight), "PMT=" + n(s.PrintMarginTop),
        "PMB=" + n(s.PrintMarginBottom), "PSML=" + n(s.PrintSpecMarginLeft),
        "HandNumber=" + b(s.HandNumber), "CenyNetto=" + b(s.CenyNetto), "RabatOdCeny=" + b(s.RabatOdCeny),
        "NoBackupRem=" + b(s.NoBackupRem),
        "NTM=" + n(s.NaklejkiTopMargin), "NBM=" + n(s.NaklejkiBottomMargin),
        "NDlug=" + n(s.NaklejkiDlug), "NWys=" + n(s.NaklejkiWys),
        "SumVATPoz=" + b(s.SumVATPoz), "ZNJW=" + b(s.ZaokraglajNettoJednWal),
        "ZNJZB=" + b(s.ZaokraglajNettoJednZBrutto),
        "DCProForma=" + n(s.DomCiagProForma), "DCFakturyVat=" + n(s.DomCiagFakturyVat),
        "DCRachunki=" + n(s.DomCiagRachunki), "DCKorektyVat=" + n(s.DomCiagKorektyVat),
        "DCKorektyRach=" + n(s.DomCiagKorektyRach), "DCDokUzytk=" + n(s.DomCiagDokUzytk),
        "DCKP=" + n(s.DomCiagKP), "DCKW=" + n(s.DomCiagKW), "FirmaAutoSave=" + b(s.FirmaAutoSave),
    };
}

void expectSame(const QStringList& got, const QStringList& want)
{
    // The sizes are checked first and the test stops on a difference, because the loop below
    // indexes both lists by the same position.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "member #" << i;
}

} // namespace

TEST(Setup, WithoutIniFileHoldsTheDefaults)
{
    TempIni t;
    // The path now names a file that does not exist, so every member keeps its default.
    t.remove();
    TSetup s(t.path());
    // The expected defaults, in the same order as snapshot lists the members.
    expectSame(snapshot(s), {
        "?", "?", "?", "?", "?", "?", "?", "?", "?", "?",
        "VAT=T", "OperPrintOn=T", "TypPrzelewu=0", "PrzZageszcz=F",
        "PML=0", "PMR=0", "PMT=0", "PMB=0", "dX=0", "dY=0", "PrzelewDrukujDate=T",
        "DefaultPayment=1", "DefaultPayDays=14", "DefaultWaluta=0", "NumberingStyle=0", "VATUPRStyle=0",
        "PLN", "23", "szt.", "Cecha_1", "Cecha_2", "Pole_1", "Pole_2", "Pole_3", "Pole_4", "Pole_5",
        "PrintDocAs=2", "IleKopii=1", "ZapisujInfoORabacie=T", "xxxx\"/\"mm\"/\"rr", "?",
        "HeaderShade=5", "MaxPrintPreview=F", "", "CheckMagazyn=T", "User...",
        "PML=10", "PMR=10", "PMT=10", "PMB=10", "PSML=10",
        "HandNumber=F", "CenyNetto=T", "RabatOdCeny=T", "NoBackupRem=F",
        "NTM=21", "NBM=21", "NDlug=70", "NWys=51", "SumVATPoz=F", "ZNJW=F", "ZNJZB=T",
        "DCProForma=-1", "DCFakturyVat=-1", "DCRachunki=-1", "DCKorektyVat=-1", "DCKorektyRach=-1",
        "DCDokUzytk=-1", "DCKP=-1", "DCKW=-1", "FirmaAutoSave=T",
    });
    // The default picture, quote marks included, is xxxx, "/", mm, "/", rr: 4 + 3 + 2 + 3 + 2 = 14
    // characters.
    EXPECT_EQ(s.DocNbrPicture.size(), 14);
    // Members that snapshot leaves out have defaults of their own: PrinterIdx 1, UserNo 1,
    // AccesCode 0, empty names and no duplicate flag.
    EXPECT_EQ(s.PrinterIdx, 1);
    EXPECT_EQ(s.UserNo, 1);
    EXPECT_EQ(s.AccesCode, 0);
    EXPECT_TRUE(s.Nazwisko.isEmpty() && s.Imie.isEmpty());
    EXPECT_FALSE(s.Duplikat);
    EXPECT_TRUE(s.PaymentForms.isEmpty());
    // Building a TSetup with its defaults does not create the file.
    EXPECT_FALSE(QFile::exists(t.path()));
}

TEST(Setup, LoadCutsTextsToTheirWidthsAndReadsSections)
{
    // Keys spread over several sections, with texts longer than their widths, values that do not
    // parse and payment keys out of order.
    TempIni t(
        "[User]\n"
        "Company=Przedsiębiorstwo Handlowo-Usługowe \"Kowalski i Syn\" spółka jawna\n"
        "UserDocName=Dokument wewnętrzny magazynu\n"
        "VAT=0\n"
        "[Global]\n"
        "DefaultJM=metrów\n"
        "DocUser1=123456789012345678901234\n"
        "HeaderCityText=Warszawa\n"
        "DefaultPayDays=abc\n"
        "NaklejkiDlug=70.5\n"
        "NaklejkiWys=x\n"
        "PrinterIdx=3\n"
        "[Przelewy]\n"
        "Przelew_dX=-1,25\n"
        "[Numeracja]\n"
        "DomCiagKP=7\n"
        "[Platnosc]\n"
        "H1=przelew 14 dni\n"
        "H0=gotówka\n"
        "H5=\n");
    TSetup s(t.path());
    // Company comes back whole, so its width limit, if it has one, is above the length of this
    // text.
    EXPECT_EQ(s.Company, QString::fromUtf8("Przedsiębiorstwo Handlowo-Usługowe \"Kowalski i Syn\" spółka jawna"));
    // Cut to 20 characters: "Dokument" (8), a space (9), "wewnętrzny" (19), a space (20). The ę
    // counts as one character, so the cut is made in characters and not in UTF-8 bytes.
    EXPECT_EQ(s.UserDocName, QString::fromUtf8("Dokument wewnętrzny "));
    // DefaultJM is cut to 4 characters, and DocUser1 below to 20 of its 24 digits.
    EXPECT_EQ(s.DefaultJM, QString::fromUtf8("metr"));
    EXPECT_EQ(s.DocUser1, "12345678901234567890");
    EXPECT_EQ(s.HeaderCityText, "Warszawa");
    // VAT=0 reads as false.
    EXPECT_FALSE(s.VAT);
    EXPECT_EQ(s.DefaultPayDays, 14);   // unparsable: default
    EXPECT_DOUBLE_EQ(s.NaklejkiDlug, 70.5);
    // "x" does not parse, so NaklejkiWys keeps its default of 51.
    EXPECT_DOUBLE_EQ(s.NaklejkiWys, 51.0);
    // A decimal comma is accepted on load, the same form that Save writes.
    EXPECT_DOUBLE_EQ(s.Przelew_dX, -1.25);
    EXPECT_EQ(s.PrinterIdx, 3);
    EXPECT_EQ(s.DomCiagKP, 7);
    // Key number order, as the payment lists read them, whatever order the file has.
    EXPECT_EQ(s.PaymentForms, QStringList({QString::fromUtf8("gotówka"), "przelew 14 dni"}));
}

TEST(Setup, GlobalCommentMapsLineBreaksBothWays)
{
    // In the file a tilde stands for CR and a backtick for LF.
    TempIni t("[Global]\nGlobalComment=a~b`c\n");
    TSetup s(t.path());
    EXPECT_EQ(s.GlobalComment, "a\rb\nc");

    s.Save();
    // A value that was not changed is written back exactly as it was read.
    EXPECT_TRUE(t.text().contains("\nGlobalComment=a~b`c\n"));

    // A tilde typed by the user is stored as one and comes back as a break,
    // in memory too, so the window shows what a later start will show.
    s.GlobalComment = "x~y\r\nz";
    s.Save();
    // Trace of "x~y\r\nz": the typed ~ stays ~, CR becomes ~ and LF becomes `, giving x~y~`z; the
    // member then holds the text that a reload of that line gives.
    EXPECT_TRUE(t.text().contains("\nGlobalComment=x~y~`z\n"));
    EXPECT_EQ(s.GlobalComment, "x\ry\r\nz");
}

TEST(Setup, SaveThenLoadGivesEveryMemberBack)
{
    // A comment line and two sections that TSetup does not write, all of which must survive Save.
    TempIni t("; keep me\n[Platnosc]\nH0=gotówka\n[Database]\nData_path=/srv/dane\n");
    TSetup s(t.path());
    // Every stored member gets a value different from its default; fractions such as 2.25 and
    // 37.125 test the decimal comma.
    s.Company = QString::fromUtf8("Żółta Łódź Sp. z o.o.");
    s.Street = "ul. Długa 5";
    s.Zip = "00-950";
    s.PostOffice = QString::fromUtf8("Kraków");
    s.Phone = "12 345 67 89";
    s.Fax = "12 345 67 80";
    s.Bank = "PKO BP";
    s.Account = "12 1020 0000 0000 0000 0000 0000";
    s.Regon = "123456785";
    s.NIP = "526-000-00-00";
    s.VAT = false;
    s.OperPrintOn = false;
    s.TypPrzelewu = 2;
    s.PrzZageszcz = true;
    s.PrzelewMarginLeft = 1.5;
    s.PrzelewMarginRight = 2.25;
    s.PrzelewMarginTop = 3.1;
    s.PrzelewMarginBottom = 4;
    s.Przelew_dX = -0.7;
    s.Przelew_dY = 0.35;
    s.PrzelewDrukujDate = false;
    s.DefaultPayment = 3;
    s.DefaultPayDays = 30;
    s.DefaultWaluta = 2;
    s.NumberingStyle = 1;
    s.VATUPRStyle = 3;
    s.DefWalutaStr = "EUR";
    s.DefaultVAT = "zw";
    s.DefaultJM = "kg";
    s.FirmaUser1 = "Region";
    s.FirmaUser2 = "Opiekun";
    s.DocUser1 = "Zlecenie";
    s.DocUser2 = "Projekt";
    s.DocUser3 = "Dostawa";
    s.DocUser4 = "Uwagi";
    s.DocUser5 = "Kierowca";
    s.PrintDocAs = 3;
    s.IleKopii = 4;
    s.ZapisujInfoORabacie = false;
    s.DocNbrPicture = "nnnn/rrrr";
    s.HeaderCityText = QString::fromUtf8("Łódź");
    s.HeaderShade = 12;
    s.MaxPrintPreview = true;
    s.GlobalComment = "linia 1\r\nlinia 2";
    s.CheckMagazyn = false;
    s.UserDocName = "Zlecenie";
    s.PrintMarginLeft = 11;
    s.PrintMarginRight = 12;
    s.PrintMarginTop = 13;
    s.PrintMarginBottom = 14;
    s.PrintSpecMarginLeft = 15;
    s.HandNumber = true;
    s.CenyNetto = false;
    s.RabatOdCeny = false;
    s.NoBackupRem = true;
    s.NaklejkiTopMargin = 10.5;
    s.NaklejkiBottomMargin = 11.75;
    s.NaklejkiDlug = 105;
    s.NaklejkiWys = 37.125;
    s.SumVATPoz = true;
    s.ZaokraglajNettoJednWal = true;
    s.ZaokraglajNettoJednZBrutto = false;
    s.DomCiagProForma = 1;
    s.DomCiagFakturyVat = 2;
    s.DomCiagRachunki = 3;
    s.DomCiagKorektyVat = 4;
    s.DomCiagKorektyRach = 5;
    s.DomCiagDokUzytk = 6;
    s.DomCiagKP = 7;
    s.DomCiagKW = 8;
    s.FirmaAutoSave = false;
    s.PrinterIdx = 5;                 // not saved
    s.PrinterName = "Magazyn";        // not saved
    s.PaymentForms.append("karta");   // not saved
    s.Save();

    // A second object reads the saved file from scratch.
    TSetup back(t.path());
    expectSame(snapshot(back), snapshot(s));
    // Members that are not saved come back as defaults, except PaymentForms, which holds the
    // file's [Platnosc] list without the appended entry.
    EXPECT_EQ(back.PrinterIdx, 1);
    EXPECT_EQ(back.PrinterName, "");
    EXPECT_EQ(back.PaymentForms, QStringList({QString::fromUtf8("gotówka")}));

    // Load on the first object restores what was edited in memory since.
    s.Company = "zmiana";
    s.NaklejkiWys = 1;
    // Load reads the file again and overwrites the edits made in memory.
    s.Load();
    expectSame(snapshot(s), snapshot(back));

    // The rest of the file is untouched and the doubles carry a decimal comma.
    const QString text = t.text();
    // The lines that were already in the file stay at its start, with the saved sections after
    // them.
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("; keep me\n[Platnosc]\nH0=gotówka\n[Database]\nData_path=/srv/dane\n")));
    EXPECT_TRUE(text.contains("\nNaklejkiWys=37,125\n"));
    EXPECT_FALSE(text.contains("PrinterIdx"));
    EXPECT_FALSE(text.contains("PrinterName"));
}

TEST(Setup, SaveWritesEachMemberUnderItsSectionAndKey)
{
    TempIni t;
    t.remove();
    // Saves the defaults into a file that did not exist, to see exactly which sections and keys
    // Save writes.
    TSetup(t.path()).Save();
    IniFile ini(t.path());
    auto entries = [&](const char* section) {
        QStringList out;
        for (const auto& kv : ini.ReadSectionValues(section))
            out.append(kv.first + "=" + kv.second);
        // Keys are sorted on both sides, so only their presence and values are compared, not their
        // order within a section.
        out.sort();
        return out;
    };
    auto sorted = [](QStringList l) { l.sort(); return l; };
    // Save creates exactly these four sections, in this order; PrinterIdx and PaymentForms are not
    // among the keys.
    EXPECT_EQ(ini.ReadSections(), QStringList({"User", "Global", "Przelewy", "Numeracja"}));
    EXPECT_EQ(entries("User"), sorted({
        "Company=?", "Street=?", "Zip=?", "PostOffice=?", "Phone=?", "Fax=?", "Bank=?", "Account=?",
        "Regon=?", "NIP=?", "VAT=1", "UserDocName=User...",
    }));
    EXPECT_EQ(entries("Global"), sorted({
        "OperPrintOn=1", "DefaultPayment=1", "DefaultPayDays=14", "DefaultWaluta=0", "NumberingStyle=0",
        "VATUPRStyle=0", "DefWalutaStr=PLN", "DefaultVAT=23", "DefaultJM=szt.", "FirmaUser1=Cecha_1",
        "FirmaUser2=Cecha_2", "DocUser1=Pole_1", "DocUser2=Pole_2", "DocUser3=Pole_3", "DocUser4=Pole_4",
        "DocUser5=Pole_5", "PrintDocAs=2", "IleKopii=1", "ZapisujInfoORabacie=1",
        "DocNbrPicture=xxxx\"/\"mm\"/\"rr", "HeaderCityText=?", "HeaderShade=5", "MaxPrintPreview=0",
        "GlobalComment=", "CheckMagazyn=1", "PrintMarginLeft=10", "PrintMarginRight=10",
        "PrintMarginTop=10", "PrintMarginBottom=10", "PrintSpecMarginLeft=10", "HandNumber=0",
        "CenyNetto=1", "RabatOdCeny=1", "NoBackupRem=0", "NaklejkiTopMargin=21",
        "NaklejkiBottomMargin=21", "NaklejkiDlug=70", "NaklejkiWys=51", "SumVATPoz=0",
        "ZaokraglajNettoJednWal=0", "ZaokraglajNettoJednZBrutto=1", "FirmaAutoSave=1",
    }));
    EXPECT_EQ(entries("Przelewy"), sorted({
        "TypPrzelewu=0", "PrzZageszcz=0", "PrzelewMarginLeft=0", "PrzelewMarginRight=0",
        "PrzelewMarginTop=0", "PrzelewMarginBottom=0", "Przelew_dX=0", "Przelew_dY=0",
        "PrzelewDrukujDate=1",
    }));
    EXPECT_EQ(entries("Numeracja"), sorted({
        "DomCiagProForma=-1", "DomCiagFakturyVat=-1", "DomCiagRachunki=-1", "DomCiagKorektyVat=-1",
        "DomCiagKorektyRach=-1", "DomCiagDokUzytk=-1", "DomCiagKP=-1", "DomCiagKW=-1",
    }));
}

TEST(Setup, ThePrinterIsKeptByNameBesideTheIndexOfOlderFiles)
{
    // A file with only the older index key, plus a key TSetup does not manage.
    TempIni t("[Global]\nPrinterIdx=3\nShowHint=1\n");
    {
        TSetup older(t.path());
        EXPECT_EQ(older.PrinterIdx, 3);
        EXPECT_EQ(older.PrinterName, "");
        older.PrinterName = QString::fromUtf8("Drukarka w biurze");
        older.PrinterIdx = 0;
        // SavePrinter writes both the name and the index, even an index of 0.
        older.SavePrinter();
    }
    TSetup back(t.path());
    EXPECT_EQ(back.PrinterName, QString::fromUtf8("Drukarka w biurze"));
    EXPECT_EQ(back.PrinterIdx, 0);
    // Keys that SavePrinter does not manage are kept.
    EXPECT_TRUE(t.text().contains("ShowHint=1\n"));
}

TEST(Setup, GlobalObjectReadsTheIniFileOfTheStartDir)
{
    // Inside a test body "Setup" names the fixture's method; the global needs "::".
    TempIni t("[User]\nCompany=Globalna\n");
    // The global starts out null; CreateGlobal builds it from the INI file in the start directory,
    // which is the TempIni path here.
    ASSERT_EQ(::Setup, nullptr);
    TSetup::CreateGlobal();
    ASSERT_NE(::Setup, nullptr);
    EXPECT_EQ(::Setup->Company, "Globalna");
    // The global exposes that same file through its IniFile member.
    EXPECT_EQ(::Setup->IniFile->FileName(), t.path());
    // Other code reaches further keys of the same file through it.
    ::Setup->IniFile->WriteBool("Global", "ShowHint", false);
    EXPECT_TRUE(t.text().contains("ShowHint=0"));
    TSetup::FreeGlobal();
    // FreeGlobal sets the global back to null, so the next test can check it again.
    EXPECT_EQ(::Setup, nullptr);
}

// ---- the payment forms: the list the printout reads is the list the editor shows ----

namespace {

// One payment-list case; CaseTestName turns its name into the test name.
struct PaymentListCase
{
    const char* name;
    const char* platnosc;   // the [Platnosc] section's lines
    QStringList forms;
};
NAMED_CASE_PRINTS_ITS_NAME(PaymentListCase)

class PaymentForms : public ::testing::TestWithParam<PaymentListCase>
{
};

} // namespace

TEST_P(PaymentForms, AreReadInKeyNumberOrderAsTheEditorListsThem)
{
    const PaymentListCase& c = GetParam();
    // SetupScope provides settings built from this text for the length of the test.
    SetupScope setup(QStringLiteral("[Platnosc]\n") + QString::fromUtf8(c.platnosc));
    EXPECT_EQ(setup->PaymentForms, c.forms);

    // The editor's and the settings' list: the same texts at the same numbers.
    THistoryComboBox list;
    list.SetIniSection(QStringLiteral("Platnosc"));
    // The combo box reads the same section as the settings, limited to the program's history
    // length.
    list.SetMaxHistoryLength(THistoryComboBox::kProgramHistoryLength);
    list.LoadHistory();
    QStringList listed;
    for (int i = 0; i < list.count(); ++i)
        listed << list.itemText(i);
    // Both lists must hold the same texts in the same order.
    EXPECT_EQ(listed, setup->PaymentForms);
}

// The list runs from H0 by consecutive numbers: a missing number or an empty value stops it, and
// keys without the H form are skipped.
INSTANTIATE_TEST_SUITE_P(
    Platnosc, PaymentForms,
    ::testing::Values(
        PaymentListCase{"in_order", "H0=gotówka\nH1=przelew\n", {QString::fromUtf8("gotówka"), "przelew"}},
        PaymentListCase{"hand_edited_out_of_order", "H1=przelew\nH0=gotówka\n", {QString::fromUtf8("gotówka"), "przelew"}},
        PaymentListCase{"a_gap_ends_the_list", "H0=gotówka\nH2=karta\n", {QString::fromUtf8("gotówka")}},
        PaymentListCase{"an_empty_value_ends_the_list", "H0=gotówka\nH1=\nH2=karta\n", {QString::fromUtf8("gotówka")}},
        PaymentListCase{"other_keys_are_not_forms", "X=karta\nH0=gotówka\n", {QString::fromUtf8("gotówka")}},
        PaymentListCase{"none", "", {}}),
    CaseTestName<PaymentListCase>);
