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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::usePolishLanguage(app);
    if (argc < 3) {
        QTextStream(stderr) << "Użycie: qwil-invoice <QWIL.INI> <plik.pdf>\n";
        return 2;
    }
    return RunSampleInvoice(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(),
                            QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
}
