// qwil-invoice <QWIL.INI> <file.pdf>: on the data folder the INI file names
// (one made by `qwil-mkdata <folder> --ini <QWIL.INI>`), writes a VAT invoice
// of three net-priced lines in the document editor, saves it there and
// prints it through the editor's "&Drukuj" to the PDF file. Run it with
// QT_QPA_PLATFORM=offscreen; the day is fixed so the printout does not change.
#include "tools/invoice/SampleInvoice.h"

#include "platform/ui/PolishLanguage.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include "tools/ToolUsage.h"

namespace {
const char* const kUsage =
    "Użycie: qwil-invoice <QWIL.INI> <plik.pdf>\n"
    "Na folderze danych, który wskazuje plik INI (zrobionym przez qwil-mkdata),\n"
    "wystawia w oknie dokumentu fakturę VAT, zapisuje ją i drukuje do pliku PDF.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    QApplication app(argc, argv);
    ui::usePolishLanguage(app);
    if (argc != 3 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    return RunSampleInvoice(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(),
                            QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
}
