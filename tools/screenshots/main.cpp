// qwil-screenshots <folder>: draws the main window, the document editor at
// its minimum size, the currency window and the report chooser on a small
// made-up data folder, into main-window.png, editor-minimum.png,
// currencies.png and report-chooser.png. Run it with QT_QPA_PLATFORM=offscreen;
// nothing is shown and no data of the user is read.
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "documents/InstallDocuments.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/sales/TSpecItem.h"
#include "documents/currencies/TfrmWalutaKurs.h"
#include "core/controls/TVLMDBGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishLanguage.h"
#include "platform/ui/StoredValues.h"
#include "printing/reports/TfrmZestawienia.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTreeWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "tools/ToolUsage.h"

namespace {

// Runs one statement on the given connection; any result is thrown away.
void exec(db::Database& database, const char* sql)
{
    db::Query q(QString::fromUtf8(sql), database);
    q.exec();
}

// Shows the window and lets pending events run, so it is laid out and painted before the grab. It
// prints the path, prefixed with "NOT WRITTEN: " on failure, and returns whether the file was
// saved.
bool save(QWidget& window, const QString& folder, const char* name)
{
    window.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const bool ok = window.grab().save(path);
    QTextStream(stdout) << (ok ? "" : "NOT WRITTEN: ") << path << '\n';
    return ok;
}

// Builds one item line. A '\n' in the name splits it into separate name lines, so the screw entry
// below has two lines. The unit is always "szt.".
TSpecItem line(const char* name, double price, double qty, const char* vat)
{
    TSpecItem l;
    l.Nazwa = QString::fromUtf8(name).split(u'\n');
    l.Cena = price;
    l.Ilosc = qty;
    l.VATst = QString::fromLatin1(vat);
    l.jm = QStringLiteral("szt.");
    return l;
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-screenshots <folder na obrazy>\n"
    "Rysuje okno główne, okno dokumentu w najmniejszym rozmiarze, okno walut i wybór\n"
    "zestawień na zmyślonym folderze danych do main-window.png, editor-minimum.png,\n"
    "currencies.png i report-chooser.png.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    QApplication app(argc, argv);
    ui::usePolishLanguage(app);
    if (argc != 2 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Creates the output folder and any missing parents.
    QDir().mkpath(out);

    // Everything made here (data, INI, stored values) lives in this temporary folder and is
    // removed when tmp goes out of scope at the end of main.
    QTemporaryDir tmp;
    const QString data = QDir(tmp.path()).filePath(QStringLiteral("dane"));
    db::createDataFile(data);
    const QString iniPath = QDir(tmp.path()).filePath(QStringLiteral("QWIL.INI"));
    {
        QFile ini(iniPath);
        ini.open(QIODevice::WriteOnly);
        // The made-up INI: %1 becomes the data folder path. The VAT rates 23, 8 and zw match the
        // rates of the items added to the editor later.
        ini.write(QStringLiteral("[Database]\nData_path=%1\n[Global]\nDefWalutaStr=PLN\nDefaultVAT=23\n"
                                 "[VATst]\nH0=23\nH1=8\nH2=zw\n[jm]\nH0=szt.\nH1=kg\n")
                      .arg(data)
                      .toUtf8());
    }
    // Window values the windows store go to the made-up folder, not the user's.
    ui::StoredValues::setStorageFile(QDir(tmp.path()).filePath(QStringLiteral("stored.ini")));
    // The global Setup points at this local object, so it is valid only while main runs.
    TSetup setup(iniPath);
    ::Setup = &setup;
    // Fixes "today", so dates shown in the pictures do not change between runs.
    ui::Clock::setFixed(QDate(2024, 3, 10));

    {
        // Made-up rows on a connection of their own; the start-up opens the program's.
        db::Database seed(QStringLiteral("seed"));
        // A separate connection, named "seed", fills the rows; it is closed before the start-up
        // opens its own.
        seed.open(data);
        // Currencies 2 and 3. The table rows below refer to them by WALUTANO, and the rate rows
        // refer to the tables by WALUTATABELANO.
        exec(seed, "insert into Waluta (WALUTANO, SYMBOL, MNOZNIK, NAZWA) values (2, 'EUR', 1, 'Euro'), "
                   "(3, 'HUF', 100, 'Forint węgierski')");
        exec(seed, "insert into WalutaTabela (WALUTATABELANO, WALUTANO, NAZWA) values (2, 2, 'NBP tabela A'), "
                   "(3, 2, 'NBP tabela C'), (4, 3, 'NBP tabela A')");
        // Three rates for table 2, one for table 3, and none for table 4.
        exec(seed, "insert into WalutaTabelaKurs (WALUTATABELANO, DATA, TABELANUMER, KURS) values "
                   "(2, '2024-03-01 00:00:00', 43, 4.3215), (2, '2024-03-04 00:00:00', 44, 4.3190), "
                   "(2, '2024-03-05 00:00:00', 45, 4.3342), (3, '2024-03-01 00:00:00', 43, 4.3720)");
        // The single company has Kod_fi 1, the payer that ShowPayer(1) puts on the document.
        exec(seed, "insert into FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, Adr_kod, Adr_poczta, "
                   "VAT_NIP, Aktywny, Odbiorca, Dostawca) values (1, 'ŻABKA', 'Żabka Ślusarstwo Sp. z o.o.', "
                   "'ul.', 'Łąkowa 7', '80-001', 'Gdańsk', '584-000-11-22', 'T', 'T', 'T')");
        exec(seed, "insert into NumeracjaStyl (NumerStylNo, Nazwa, BreakStyle, NumerPicture, KsztaltDok) values "
                   "(1, 'Faktury VAT', 1, 'FV <NR>/<rrrr>', 0), (2, 'Rachunki', 1, 'R <NR>/<rrrr>', 0), "
                   "(3, 'Korekty', 1, 'KOR <NR>/<rrrr>', 0)");
        seed.closeAll();
    }
    // The program's own start-up, so the main window is wired as the user sees it.
    TStartup startup;
    InstallDocuments(startup);
    // If the start-up fails, no picture is taken and the exit code is 1.
    if (!startup.Start(app.arguments()))
        return 1;
    MainForm->ShowTipAtStartup = false;
    // In the later "save(...) && ok" lines, save runs first, so every picture is attempted even
    // after an earlier one failed.
    bool ok = save(*MainForm, out, "main-window.png");
    {
        TDokumentForm& editor = *TDokumentForm::Editor();
        // A new document with three lines at rates 23, 8 and zw.
        editor.NewDocument();
        editor.Doc->AddItem(line("Młotek stalowy 500 g", 49.99, 2, "23"));
        editor.Doc->AddItem(line("Wkręty do drewna 4x40\nopakowanie 100 szt.", 12.5, 10, "8"));
        editor.Doc->AddItem(line("Usługa doradcza", 300, 1, "zw"));
        editor.ShowPayer(1);
        editor.SetRowHeights();
        editor.RefreshTotals();
        editor.show();
        // Every page laid out once, so that the minimum is that of the widest.
        for (int page : {1, 2, 0}) {
            editor.SelectTab(page);
            QApplication::processEvents();
        }
        // The size is taken only after every page has been laid out by the loop above.
        editor.resize(editor.minimumSize());
        ok = save(editor, out, "editor-minimum.png") && ok;
        // The modified mark is cleared before the editor is hidden.
        editor.SetModified(false);
        editor.hide();
    }
    {
        TfrmWalutaKurs& currencies = *TfrmWalutaKurs::Instance();
        currencies.OpenTables();
        currencies.show();
        // Row index 1 selects the second row of the grid.
        currencies.DBGrid1->setCurrentIndex(currencies.DBGrid1->model()->index(1, 0));
        QApplication::processEvents();
        ok = save(currencies, out, "currencies.png") && ok;
        // The window instance is released once its picture is taken.
        TfrmWalutaKurs::ReleaseInstance();
    }
    {
        // The register page with one numbering series chosen from its menu.
        TfrmZestawienia chooser;
        // Selects the first child of the first top-level entry in the tree.
        chooser.TreeView->setCurrentItem(chooser.TreeView->topLevelItem(0)->child(0));
        const QList<QAction*> series = chooser.pmCiagiNumeracji->actions();
        // With no entries in the menu, the picture is taken with no series chosen.
        if (!series.isEmpty())
            series.first()->trigger();
        ok = save(chooser, out, "report-chooser.png") && ok;
    }
    // Exit code 0 only when all four pictures were saved.
    return ok ? 0 : 1;
}
