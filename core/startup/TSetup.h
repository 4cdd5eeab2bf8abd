#pragma once
// The program settings: the issuer's data, defaults of new documents, print
// margins, transfer-form settings, label geometry, default numbering series and
// the logged-in operator. One object for the whole run, reached through Setup.
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/ini/IniFile.h"

class TSetup
{
public:
    // Opens the INI file found by GetIniFileName().
    TSetup();
    // Opens the given INI file (no file is created until something is saved).
    explicit TSetup(const QString& iniFileName);
    ~TSetup();
    TSetup(const TSetup&) = delete;
    TSetup& operator=(const TSetup&) = delete;

    // Creates the global Setup on the INI file of GetIniFileName(); at start-up.
    static void CreateGlobal();
    // Frees the global Setup and its INI file; at exit.
    static void FreeGlobal();

    // (Re)reads every stored member; missing or unparsable values give defaults.
    void Load();
    // Writes every stored member (not the printer, not PaymentForms).
    void Save();
    // Writes the printer choice: PrinterName and, for older settings files,
    // PrinterIdx (the printer set-up does, confirmed or not).
    void SavePrinter();

    QString Company = QStringLiteral("?");
    QString Street = QStringLiteral("?");
    QString Zip = QStringLiteral("?");
    QString PostOffice = QStringLiteral("?");
    QString Phone = QStringLiteral("?");
    QString Fax = QStringLiteral("?");
    QString Bank = QStringLiteral("?");
    QString Account = QStringLiteral("?");
    QString Regon = QStringLiteral("?");
    QString NIP = QStringLiteral("?");
    bool VAT = true;
    int UserNo = 1;
    QString Nazwisko;           // up to 40 characters
    QString Imie;               // up to 40 characters
    int AccesCode = 0;
    bool OperPrintOn = true;
    int TypPrzelewu = 0;
    bool PrzZageszcz = false;
    double PrzelewMarginLeft = 0;
    double PrzelewMarginRight = 0;
    double PrzelewMarginTop = 0;
    double PrzelewMarginBottom = 0;
    double Przelew_dX = 0;
    double Przelew_dY = 0;
    bool PrzelewDrukujDate = true;
    int DefaultPayment = 1;
    int DefaultPayDays = 14;
    int DefaultWaluta = 0;
    int NumberingStyle = 0;
    int VATUPRStyle = 0;
    int PrinterIdx = 1;
    QString DefWalutaStr = QStringLiteral("PLN");   // 4
    QString DefaultVAT = QStringLiteral("23");      // 4
    QString DefaultJM = QStringLiteral("szt.");     // 4
    QString FirmaUser1 = QStringLiteral("Cecha_1"); // 20
    QString FirmaUser2 = QStringLiteral("Cecha_2"); // 20
    QString DocUser1 = QStringLiteral("Pole_1");    // 20 each
    QString DocUser2 = QStringLiteral("Pole_2");
    QString DocUser3 = QStringLiteral("Pole_3");
    QString DocUser4 = QStringLiteral("Pole_4");
    QString DocUser5 = QStringLiteral("Pole_5");
    int PrintDocAs = 2;
    bool Duplikat = false;
    int IleKopii = 1;
    bool ZapisujInfoORabacie = true;
    QString DocNbrPicture = QStringLiteral("xxxx\"/\"mm\"/\"rr"); // 20
    QString HeaderCityText = QStringLiteral("?");                 // 40
    int HeaderShade = 5;
    bool MaxPrintPreview = false;
    QString GlobalComment;
    bool CheckMagazyn = true;
    QString UserDocName = QStringLiteral("User...");              // 20
    int PrintMarginLeft = 10;
    int PrintMarginRight = 10;
    int PrintMarginTop = 10;
    int PrintMarginBottom = 10;
    int PrintSpecMarginLeft = 10;
    bool HandNumber = false;
    bool CenyNetto = true;
    bool RabatOdCeny = true;
    bool NoBackupRem = false;
    std::unique_ptr<::IniFile> IniFile;
    // [Platnosc] H0, H1, ...: a document's payment form number is its position.
    QStringList PaymentForms;
    double NaklejkiTopMargin = 21.0;
    double NaklejkiBottomMargin = 21.0;
    double NaklejkiDlug = 70.0;
    double NaklejkiWys = 51.0;
    bool SumVATPoz = false;
    bool ZaokraglajNettoJednWal = false;
    bool ZaokraglajNettoJednZBrutto = true;
    int DomCiagProForma = -1;
    int DomCiagFakturyVat = -1;
    int DomCiagRachunki = -1;
    int DomCiagKorektyVat = -1;
    int DomCiagKorektyRach = -1;
    int DomCiagDokUzytk = -1;
    int DomCiagKP = -1;
    int DomCiagKW = -1;
    bool FirmaAutoSave = true;

    // The printer every report prints on, by name ("Drukuj do pliku (PDF)"
    // for PDF files); empty in older settings files, which have PrinterIdx only.
    QString PrinterName;

private:
    // The member initialisers are the defaults; this object holds them
    // without opening any file.
    struct DefaultsOnly {};
    explicit TSetup(DefaultsOnly);
    static const TSetup& Defaults();
};

// The one settings object of the program (null before CreateGlobal()).
extern TSetup* Setup;
