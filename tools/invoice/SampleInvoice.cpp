// The sample VAT invoice of the tools: three net-priced lines to a buyer with
// Polish letters, written in the document editor, saved and printed through
// its "&Drukuj" to a PDF file, on a fixed day so the printout does not change.
#include "tools/invoice/SampleInvoice.h"

#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "documents/InstallDocuments.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/Clock.h"
#include "printing/InstallPrinting.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>

namespace {

TSpecItem line(const char* name, const char* symbol, double netPrice, double qty, const char* rate)
{
    TSpecItem l;
    l.Nazwa = QString::fromUtf8(name).split(u'\n');
    l.Symbol = QString::fromUtf8(symbol);
    l.Cena = netPrice;
    l.Ilosc = qty;
    l.VATst = QString::fromLatin1(rate);
    l.jm = QStringLiteral("szt.");
    return l;
}

// Answers the save dialog of the next save: a VAT invoice in the series offered.
void answerSaveDialog()
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (auto* w = qobject_cast<TSaveAsForm*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            w->RadioButton2->click();
            w->btnZapisz->click();
        }
    });
    timer->start();
}

} // namespace

int RunSampleInvoice(const QString& iniPath, const QString& pdf, const std::function<bool()>& beforeInvoice)
{
    QTextStream err(stderr);
    if (!QFileInfo::exists(iniPath)) {
        err << "Nie ma pliku " << iniPath << '\n';
        return 2;
    }
    TSetup setup(iniPath);
    ::Setup = &setup;
    ui::Clock::setFixed(QDate(2026, 3, 10));

    {
        // The buyer, on a connection of its own; the start-up opens the program's.
        db::Database seed(QStringLiteral("seed"));
        seed.open(setup.IniFile->ReadString(QStringLiteral("Database"), QStringLiteral("Data_path"), QString()));
        seed.exec(QStringLiteral(
            "insert or ignore into FIRMY (Kod_fi, Symbol, Adr_nazwa, Adr_prefix, Adr_ulica, Adr_kod, Adr_poczta, "
            "VAT_NIP, VAT_status, Aktywny, Odbiorca, Dostawca) values (1, 'ŻABKA', "
            "'Żabka Ślusarstwo Sp. z o.o.', 'ul.', 'Łąkowa 7', '80-001', 'Gdańsk', '584-000-11-22', 1, 'T', 'T', 'F')"));
        seed.closeAll();
    }

    report::ReportSystem::setPrinterProvider([pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    });

    TStartup startup;
    InstallDocuments(startup);
    InstallPrinting(startup);
    if (!startup.Start(QCoreApplication::arguments().mid(0, 1)))
        return 1;
    MainForm->ShowTipAtStartup = false;
    MainForm->Rights = QStringLiteral("/FAWY/");   // no operators in a new folder: issuing invoices allowed
    MainForm->PreviewOn->setChecked(false);   // "&Drukuj" goes to the printer: the file

    // The seller, in memory only: the INI file stays as the maker wrote it.
    setup.Company = QString::fromUtf8("Velmora Regały Sp. z o.o.");
    setup.Street = QString::fromUtf8("ul. Żółkiewskiego 12");
    setup.Zip = QStringLiteral("61-001");
    setup.PostOffice = QString::fromUtf8("Poznań");
    setup.Phone = QStringLiteral("61 852 00 00");
    setup.NIP = QStringLiteral("781-000-22-33");
    setup.HeaderCityText = QString::fromUtf8("Poznań");
    setup.Imie = QStringLiteral("Anna");
    setup.Nazwisko = QStringLiteral("Wiśniewska");
    setup.Bank = QStringLiteral("PKO BP");
    setup.Account = QStringLiteral("12 1020 1026 0000 1702 0123 4567");
    // The sample's goods are not in the new folder's catalogue: no stock notice to answer.
    setup.CheckMagazyn = false;

    if (beforeInvoice && !beforeInvoice())
        return 1;

    TDokumentForm& editor = *TDokumentForm::Editor();
    editor.NewDocument();
    editor.Doc->CenyNetto = true;
    editor.Doc->PlatnikNo = 1;
    editor.Doc->OdbiorcaNo = 1;
    editor.ShowPayer(1);
    editor.Doc->AddItem(line("Regał magazynowy ocynkowany\n2000 x 1000 x 500 mm, 5 półek", "REGAL", 1000, 1, "23"));
    editor.Doc->AddItem(line("Kołki rozporowe 10 x 60\nopakowanie 50 szt.", "KOLKI", 18.99, 10, "23"));
    editor.Doc->AddItem(line("Poradnik montażu regałów", "PORADNIK", 45, 2, "5"));
    editor.SetRowHeights();
    editor.RefreshTotals();
    editor.SetModified(true);

    answerSaveDialog();
    editor.PrintSaveBitBtn->click();   // "&Zapisz"
    if (editor.Modified() || editor.Doc->DocumentNo <= 0) {
        err << "Faktura nie została zapisana.\n";
        return 1;
    }
    if (editor.PrintSaveBitBtn->text() != QLatin1String("&Drukuj")) {
        err << "Po zapisie nie ma przycisku \"Drukuj\".\n";
        return 1;
    }
    editor.PrintSaveBitBtn->click();   // "&Drukuj"
    if (!editor.LastPrintDone) {
        err << "Wydruk się nie udał.\n";
        return 1;
    }
    QTextStream(stdout) << editor.Doc->NumerStr << " -> " << pdf << '\n';
    return 0;
}
