/*
 * Holds the program's settings in memory and moves them to and from an INI file. Each stored
 * member is listed once in a table per value type, giving its section, key and member pointer, and
 * Load and Save walk the same tables. The fallback for every read comes from one instance built
 * without reading any file, so the member initialisers are the defaults. The printer choice is
 * written only by SavePrinter, and the free-text comment is folded onto one INI line by swapping
 * characters. A single shared instance lives in Setup between CreateGlobal and FreeGlobal.
 */
#include "core/startup/TSetup.h"

#include "core/controls/THistoryComboBox.h"
#include "platform/ini/Paths.h"


// The shared instance. It is null until CreateGlobal runs and null again after FreeGlobal.
TSetup* Setup = nullptr;

namespace {

const QString kUser = QStringLiteral("User");
const QString kGlobal = QStringLiteral("Global");
const QString kPrzelewy = QStringLiteral("Przelewy");
const QString kNumeracja = QStringLiteral("Numeracja");
const QString kPlatnosc = QStringLiteral("Platnosc");

// One row per stored member: Load and Save walk the same lists, so a member
// can never be read under one key and written under another. The defaults are
// the member initialisers of a fresh TSetup.
struct TextKey { const QString* section; const char* key; QString TSetup::*member; int width; };
struct IntKey { const QString* section; const char* key; int TSetup::*member; };
struct BoolKey { const QString* section; const char* key; bool TSetup::*member; };
struct FloatKey { const QString* section; const char* key; double TSetup::*member; };

// Marks a text that Load keeps whole. Any other width is the most characters Load keeps.
constexpr int kUnlimited = -1;

// Widths apply only in Load: a stored DefaultVAT of "23.00" loads as "23.0" (width 4). Save writes
// the member as it stands, so an over-long value reaches the file and is trimmed only on the next
// Load.
const TextKey kTextKeys[] = {
    {&kUser, "Company", &TSetup::Company, kUnlimited},
    {&kUser, "Street", &TSetup::Street, kUnlimited},
    {&kUser, "Zip", &TSetup::Zip, kUnlimited},
    {&kUser, "PostOffice", &TSetup::PostOffice, kUnlimited},
    {&kUser, "Phone", &TSetup::Phone, kUnlimited},
    {&kUser, "Fax", &TSetup::Fax, kUnlimited},
    {&kUser, "Bank", &TSetup::Bank, kUnlimited},
    {&kUser, "Account", &TSetup::Account, kUnlimited},
    {&kUser, "Regon", &TSetup::Regon, kUnlimited},
    {&kUser, "NIP", &TSetup::NIP, kUnlimited},
    {&kGlobal, "DefWalutaStr", &TSetup::DefWalutaStr, 4},
    {&kGlobal, "DefaultVAT", &TSetup::DefaultVAT, 4},
    {&kGlobal, "DefaultJM", &TSetup::DefaultJM, 4},
    {&kGlobal, "FirmaUser1", &TSetup::FirmaUser1, 20},
    {&kGlobal, "FirmaUser2", &TSetup::FirmaUser2, 20},
    {&kGlobal, "DocUser1", &TSetup::DocUser1, 20},
    {&kGlobal, "DocUser2", &TSetup::DocUser2, 20},
    {&kGlobal, "DocUser3", &TSetup::DocUser3, 20},
    {&kGlobal, "DocUser4", &TSetup::DocUser4, 20},
    {&kGlobal, "DocUser5", &TSetup::DocUser5, 20},
    {&kGlobal, "DocNbrPicture", &TSetup::DocNbrPicture, 20},
    {&kGlobal, "HeaderCityText", &TSetup::HeaderCityText, 40},
    {&kUser, "UserDocName", &TSetup::UserDocName, 20},
};

const IntKey kIntKeys[] = {
    {&kPrzelewy, "TypPrzelewu", &TSetup::TypPrzelewu},
    {&kGlobal, "DefaultPayment", &TSetup::DefaultPayment},
    {&kGlobal, "DefaultPayDays", &TSetup::DefaultPayDays},
    {&kGlobal, "DefaultWaluta", &TSetup::DefaultWaluta},
    {&kGlobal, "NumberingStyle", &TSetup::NumberingStyle},
    {&kGlobal, "VATUPRStyle", &TSetup::VATUPRStyle},
    {&kGlobal, "PrintDocAs", &TSetup::PrintDocAs},
    {&kGlobal, "IleKopii", &TSetup::IleKopii},
    {&kGlobal, "HeaderShade", &TSetup::HeaderShade},
    {&kGlobal, "PrintMarginLeft", &TSetup::PrintMarginLeft},
    {&kGlobal, "PrintMarginRight", &TSetup::PrintMarginRight},
    {&kGlobal, "PrintMarginTop", &TSetup::PrintMarginTop},
    {&kGlobal, "PrintMarginBottom", &TSetup::PrintMarginBottom},
    {&kGlobal, "PrintSpecMarginLeft", &TSetup::PrintSpecMarginLeft},
    {&kNumeracja, "DomCiagProForma", &TSetup::DomCiagProForma},
    {&kNumeracja, "DomCiagFakturyVat", &TSetup::DomCiagFakturyVat},
    {&kNumeracja, "DomCiagRachunki", &TSetup::DomCiagRachunki},
    {&kNumeracja, "DomCiagKorektyVat", &TSetup::DomCiagKorektyVat},
    {&kNumeracja, "DomCiagKorektyRach", &TSetup::DomCiagKorektyRach},
    {&kNumeracja, "DomCiagDokUzytk", &TSetup::DomCiagDokUzytk},
    {&kNumeracja, "DomCiagKP", &TSetup::DomCiagKP},
    {&kNumeracja, "DomCiagKW", &TSetup::DomCiagKW},
};

const BoolKey kBoolKeys[] = {
    {&kUser, "VAT", &TSetup::VAT},
    {&kGlobal, "OperPrintOn", &TSetup::OperPrintOn},
    {&kPrzelewy, "PrzZageszcz", &TSetup::PrzZageszcz},
    {&kPrzelewy, "PrzelewDrukujDate", &TSetup::PrzelewDrukujDate},
    {&kGlobal, "ZapisujInfoORabacie", &TSetup::ZapisujInfoORabacie},
    {&kGlobal, "MaxPrintPreview", &TSetup::MaxPrintPreview},
    {&kGlobal, "CheckMagazyn", &TSetup::CheckMagazyn},
    {&kGlobal, "HandNumber", &TSetup::HandNumber},
    {&kGlobal, "CenyNetto", &TSetup::CenyNetto},
    {&kGlobal, "RabatOdCeny", &TSetup::RabatOdCeny},
    {&kGlobal, "NoBackupRem", &TSetup::NoBackupRem},
    {&kGlobal, "SumVATPoz", &TSetup::SumVATPoz},
    {&kGlobal, "ZaokraglajNettoJednWal", &TSetup::ZaokraglajNettoJednWal},
    {&kGlobal, "ZaokraglajNettoJednZBrutto", &TSetup::ZaokraglajNettoJednZBrutto},
    {&kGlobal, "FirmaAutoSave", &TSetup::FirmaAutoSave},
};

const FloatKey kFloatKeys[] = {
    {&kPrzelewy, "PrzelewMarginLeft", &TSetup::PrzelewMarginLeft},
    {&kPrzelewy, "PrzelewMarginRight", &TSetup::PrzelewMarginRight},
    {&kPrzelewy, "PrzelewMarginTop", &TSetup::PrzelewMarginTop},
    {&kPrzelewy, "PrzelewMarginBottom", &TSetup::PrzelewMarginBottom},
    {&kPrzelewy, "Przelew_dX", &TSetup::Przelew_dX},
    {&kPrzelewy, "Przelew_dY", &TSetup::Przelew_dY},
    {&kGlobal, "NaklejkiTopMargin", &TSetup::NaklejkiTopMargin},
    {&kGlobal, "NaklejkiBottomMargin", &TSetup::NaklejkiBottomMargin},
    {&kGlobal, "NaklejkiDlug", &TSetup::NaklejkiDlug},
    {&kGlobal, "NaklejkiWys", &TSetup::NaklejkiWys},
};

// The INI file keeps the comment on one line: "~" stands for a carriage
// return and "`" for a line feed.
QString commentFromIni(QString s)
{
    // Example: a stored "Line1~`Line2" becomes "Line1", a carriage return, a line feed, then
    // "Line2".
    s.replace(u'~', u'\r');
    s.replace(u'`', u'\n');
    return s;
}

QString commentToIni(QString s)
{
    // The inverse swap. A comment of "a", CR, LF, "b" is stored as "a~`b".
    s.replace(u'\r', u'~');
    s.replace(u'\n', u'`');
    return s;
}

} // namespace

TSetup::TSetup()
    : TSetup(GetIniFileName())
{
}

// The file is read at once, so a new instance already reflects it. UserNo is then set to 1
// whatever the file holds, because it is not among the stored keys.
TSetup::TSetup(const QString& iniFileName)
    : IniFile(std::make_unique<::IniFile>(iniFileName))
{
    Load();
    UserNo = 1;
}

TSetup::~TSetup() = default;

void TSetup::CreateGlobal()
{
    // A second call keeps the existing instance, along with any changes it holds in memory.
    if (!Setup)
        Setup = new TSetup();
}

void TSetup::FreeGlobal()
{
    // Deleting a null pointer does nothing, so a repeated call, or a call before CreateGlobal, has
    // no effect.
    delete Setup;
    Setup = nullptr;
}

void TSetup::Load()
{
    // A key missing from the file takes the value a fresh instance would have, read from the
    // shared defaults instance.
    const TSetup& def = Defaults();
    for (const TextKey& k : kTextKeys) {
        QString v = IniFile->ReadString(*k.section, QLatin1String(k.key), def.*k.member);
        if (k.width != kUnlimited)
            v.truncate(k.width);
        this->*k.member = v;
    }
    for (const IntKey& k : kIntKeys)
        this->*k.member = IniFile->ReadInteger(*k.section, QLatin1String(k.key), def.*k.member);
    for (const BoolKey& k : kBoolKeys)
        this->*k.member = IniFile->ReadBool(*k.section, QLatin1String(k.key), def.*k.member);
    for (const FloatKey& k : kFloatKeys)
        this->*k.member = IniFile->ReadFloat(*k.section, QLatin1String(k.key), def.*k.member);

    // These three lie outside the tables. PrinterName and GlobalComment fall back to an empty
    // string rather than to a member initialiser. Save does not write the printer pair.
    PrinterIdx = IniFile->ReadInteger(kGlobal, QStringLiteral("PrinterIdx"), def.PrinterIdx);
    PrinterName = IniFile->ReadString(kGlobal, QStringLiteral("PrinterName"), QString());
    GlobalComment = commentFromIni(IniFile->ReadString(kGlobal, QStringLiteral("GlobalComment"), QString()));

    // As the payment lists of the editor and the settings read them: a stored
    // form number names the same text on the screen and on the printout.
    PaymentForms = THistoryComboBox::ReadHistory(*IniFile, kPlatnosc, THistoryComboBox::kProgramHistoryLength);
}

// Only the tabled members and the comment are written here. The printer pair and PaymentForms are
// left as they are in the file.
void TSetup::Save()
{
    // One rewrite of the file for the whole set.
    IniUpdateScope update(*IniFile);
    for (const TextKey& k : kTextKeys)
        IniFile->WriteString(*k.section, QLatin1String(k.key), this->*k.member);
    for (const IntKey& k : kIntKeys)
        IniFile->WriteInteger(*k.section, QLatin1String(k.key), this->*k.member);
    for (const BoolKey& k : kBoolKeys)
        IniFile->WriteBool(*k.section, QLatin1String(k.key), this->*k.member);
    for (const FloatKey& k : kFloatKeys)
        IniFile->WriteFloat(*k.section, QLatin1String(k.key), this->*k.member);

    IniFile->WriteString(kGlobal, QStringLiteral("GlobalComment"), commentToIni(GlobalComment));
    // What was saved is what a later Load gives: a typed "~" or "`" becomes a
    // line break here as well.
    GlobalComment = commentFromIni(commentToIni(GlobalComment));
}

void TSetup::SavePrinter()
{
    // Only the printer pair is written, so choosing a printer stores no other setting that is
    // still being edited in memory.
    IniUpdateScope update(*IniFile);
    IniFile->WriteString(kGlobal, QStringLiteral("PrinterName"), PrinterName);
    IniFile->WriteInteger(kGlobal, QStringLiteral("PrinterIdx"), PrinterIdx);
}

const TSetup& TSetup::Defaults()
{
    // Built once, on the first call, through the constructor that skips Load. It therefore holds
    // member initialisers only, and no file is read to make it.
    static const TSetup def{DefaultsOnly{}};
    return def;
}

// Leaves every member at its initialiser. Load is not called, so nothing is read.
TSetup::TSetup(DefaultsOnly)
{
}
