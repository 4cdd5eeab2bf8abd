// qwil-transfers FOLDER: one transfer order printed on the drawn form and into
// each of the two pre-printed layouts, as PDF files in FOLDER, and on a small
// made-up data folder the transfer editor and the transfer list as pictures
// (transfer-editor.png, transfer-list.png). No data of the user is read.
#include "core/startup/TSetup.h"
#include "payments/transfers/TPrzelew.h"
#include "payments/transfers/TPrzelewForm.h"
#include "payments/transfers/TfrmPrzelewPrev.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/report/Canvas.h"
#include "platform/report/Playback.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishLanguage.h"
#include "platform/ui/StoredValues.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "tools/ToolUsage.h"

namespace {

// Binds each map entry as a named parameter and runs the statement on the query built from sql.
void exec(const QString& sql, const QVariantMap& params = {})
{
    db::Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.exec();
}

// Shows the window and lets pending events run before grabbing it; a failed save is reported on
// stderr and returns false.
bool grab(QWidget& window, const QDir& dir, const char* name)
{
    window.show();
    QApplication::processEvents();
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (window.grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// The editor with a stored form and the list of a month's forms, two marked.
bool windows(const QDir& dir)
{
    // The data, INI and stored values all live in tmp, which is removed when this function
    // returns. That is why Setup and the storage file are reset before returning.
    QTemporaryDir tmp;
    ui::StoredValues::setStorageFile(QDir(tmp.path()).filePath(QStringLiteral("stored.ini")));
    const QString data = QDir(tmp.path()).filePath(QStringLiteral("dane"));
    db::createDataFile(data);
    const QString iniPath = QDir(tmp.path()).filePath(QStringLiteral("QWIL.INI"));
    {
        QFile ini(iniPath);
        ini.open(QIODevice::WriteOnly);
        // The user's company and a list of banks, B0 and B1, ended by "END". Each bank has its own
        // section listing accounts R0 and so on, also ended by "END".
        ini.write(QStringLiteral("[User]\nCompany=Biuro Rachunkowe Ścisło\nStreet=ul. Górna 5\nZip=31-140\n"
                                 "PostOffice=Kraków\nBank=PKO BP\nAccount=27 1140 2004 0000 3002 0135 5387\n"
                                 "[Banki]\nB0=PKO BP\nB1=mBank\nB2=END\n"
                                 "[PKO BP]\nR0=27 1140 2004 0000 3002 0135 5387\nR1=END\n"
                                 "[mBank]\nR0=49 1140 2004 0000 3102 7654 3210\nR1=END\n")
                      .toUtf8());
    }
    // Setup points at this local, so it is set back to nullptr before the function returns.
    TSetup setup(iniPath);
    ::Setup = &setup;
    // Fixes "today" for the pictures.
    ui::Clock::setFixed(QDate(2026, 3, 12));
    db::Database::main().open(data);
    // Three companies, numbers 1 to 3, which the forms below name as creditors.
    exec(QStringLiteral("insert into FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, Adr_kod, Adr_poczta,"
                        " Aktywny, Odbiorca, Dostawca, Bank_nazwa, Bank_konto) values"
                        " (1, 'ŻURAW', 'Hurtownia Papieru „Żuraw” Sp. z o.o.', 'ul.', 'Łąkowa 12', '90-553', 'Łódź',"
                        " 'T', 'F', 'T', 'ING Bank Śląski', '61 1090 1014 0000 0000 1234 5678'),"
                        " (2, 'KOWALSKI', 'Jan Kowalski Usługi Remontowe', 'ul.', 'Długa 3', '30-001', 'Kraków',"
                        " 'T', 'T', 'T', 'Pekao SA', '12 1240 1431 1111 0000 1234 0001'),"
                        " (3, 'ZUS', 'Zakład Ubezpieczeń Społecznych', '', 'Szamocka 3/5', '01-748', 'Warszawa',"
                        " 'T', 'F', 'T', 'NBP', '83 1010 1023 0000 2613 9520 0000')"));
    struct Form { int day; bool transfer; double kwota; int creditor; const char* title; const char* signedOn;
                  const char* realisedOn; bool printed; bool marked; };
    // Five forms. An empty signedOn or realisedOn string stores the flag "F" with a null date;
    // otherwise the flag is "T" with that date.
    const Form forms[] = {
        {2, true, 1234.50, 1, "Zapłata za fakturę nr: FV 17/2026", "2026-03-02", "2026-03-03", true, false},
        {4, true, 860.00, 3, "Składki za luty 2026", "2026-03-04", "", true, false},
        {6, false, 300.00, 2, "Zaliczka na remont biura", "", "", false, true},
        {9, true, 2499.99, 1, "Zapłata za fakturę nr: FV 21/2026", "", "", false, true},
        {11, true, 45.10, 2, "Zapłata za fakturę nr: 3/03/2026", "", "", false, false}};
    // PrzelewNo runs from 1 to 5 in array order.
    int no = 0;
    for (const Form& f : forms) {
        // Every row has debtor number 0 and the same own account at PKO BP.
        exec(QStringLiteral("insert into Przelew (PrzelewNo, Przelew, DluznikNo, DluzBankNazwa, DluzRachunek,"
                            " WierzycielNo, DataWystawienia, Kwota, Tytulem, Podpisany, DataPodpisania, Puszczony,"
                            " DataPuszczenia, Wydrukowany, WydrukPaska) values (:n, :t, 0, 'PKO BP',"
                            " '27 1140 2004 0000 3002 0135 5387', :c, :d, :k, :o, :p, :pd, :r, :rd, :w, :m)"),
             {{"n", ++no}, {"t", f.transfer ? "T" : "F"}, {"c", f.creditor}, {"d", QDate(2026, 3, f.day)},
              {"k", f.kwota}, {"o", QString::fromUtf8(f.title)}, {"p", *f.signedOn ? "T" : "F"},
              {"pd", *f.signedOn ? QVariant(QString::fromLatin1(f.signedOn)) : QVariant()},
              {"r", *f.realisedOn ? "T" : "F"},
              {"rd", *f.realisedOn ? QVariant(QString::fromLatin1(f.realisedOn)) : QVariant()},
              {"w", f.printed ? "T" : "F"}, {"m", f.marked ? "T" : "F"}});
    }
    bool ok = true;
    {
        TPrzelewForm editor;
        // Prepares the editor on form number 1.
        editor.PrepareEdit(1);
        ok = grab(editor, dir, "transfer-editor.png") && ok;
    }
    {
        TfrmPrzelewPrev list;
        list.show();
        QApplication::processEvents();
        // Selects key 2 only after the list has been shown and has had its events run.
        list.SelectKey(2);
        ok = grab(list, dir, "transfer-list.png") && ok;
    }
    // The connection is closed before Setup and the storage file are reset.
    db::Database::main().closeAll();
    ::Setup = nullptr;
    ui::StoredValues::setStorageFile(QString());
    return ok;
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-transfers <folder>\n"
    "Drukuje polecenie przelewu na rysowanym formularzu i na dwóch drukach do plików PDF\n"
    "w folderze i rysuje okno przelewu i listę przelewów (transfer-editor.png,\n"
    "transfer-list.png).\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    // Sets the offscreen platform unless the caller chose one. This must happen before the
    // QApplication below is created.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::usePolishLanguage(app);
    if (argc != 2 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Each type value is passed to TypPrzelewu, and its PDF goes to the matching file name.
    const struct { int type; const char* file; } kinds[] = {
        {0, "transfer-drawn.pdf"}, {1, "transfer-template.pdf"}, {2, "transfer-template-new.pdf"}};
    for (const auto& k : kinds) {
        // A fresh order per kind, filled with the same data each time.
        TPrzelew p;
        p.ClientName = QStringLiteral("Hurtownia Papieru „Żuraw” Sp. z o.o.");
        p.ClientName_2 = QStringLiteral("ul. Łąkowa 12 90-553 Łódź");
        // The creditor account is given in three parts: Lk "61", the 8-digit bank number and the
        // 16-digit account number. Together they make the 26 digits of company 1's account. The
        // sender account is given whole.
        p.Lk = QStringLiteral("61");
        p.ClientBankNumber = QStringLiteral("10901014");
        p.ClientAccountNumber = QStringLiteral("0000000012345678");
        p.Currency = QStringLiteral("PLN");
        p.Value = 1234.5;
        p.Date = QDate(2026, 3, 7);
        p.Info = QStringList{QStringLiteral("Zapłata za fakturę nr: FV 17/2026"),
                             QStringLiteral("z dnia 02.03.2026")};
        p.SenderName = QStringLiteral("Biuro Rachunkowe Ścisło");
        p.SenderName_2 = QStringLiteral("ul. Górna 5 31-140 Kraków");
        p.SenderAccountNumber = QStringLiteral("27114020040000300201355387");
        p.Shading = 40;
        p.TypPrzelewu = k.type;
        // The canvas is used in this order: BeforePrint, then beginPage, then Print; only then is
        // its recording written.
        report::Canvas canvas(report::realMetrics());
        p.BeforePrint(canvas);
        canvas.beginPage();
        p.Print(canvas);
        const QString path = dir.filePath(QString::fromLatin1(k.file));
        // If a PDF cannot be written, the program stops with code 1 and the remaining files and
        // both pictures are not made.
        if (!report::writePdf(canvas.recording(), path, *report::realMetrics(), nullptr, QStringLiteral("Przelew"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // The pictures are made only after all three PDF files have been written.
    return windows(dir) ? 0 : 1;
}
