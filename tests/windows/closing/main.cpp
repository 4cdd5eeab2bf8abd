// The program's end as the program wires it, on the X server named by
// DISPLAY: the main window and a document editor with unsaved changes on a
// fresh data folder. It prints the X ids of both windows once they are
// shown, and "asked <answer>" each time the editor asks before closing,
// answered in turn by the arguments ("Tak" or "Nie"). Whoever runs it closes
// the main window as a user would, through the window manager, and watches
// whether the program ends.
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "documents/sales/TDokumentForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WindowPlacement.h"

#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora-Tests"));
    QApplication::setApplicationName(QStringLiteral("QWIL-Tests"));
    ui::FitTitlesOfDialogs();
    QStringList answers = app.arguments().mid(1);

    QTemporaryDir store;
    ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
    TempDataFolder folder;
    SetupScope setup(QStringLiteral("[Database]\nData_path=") + folder.path() + "\n");
    ::Setup->NoBackupRem = true;

    using Button = ui::MessageBox::Button;
    ui::MessageBox::setTestHandler([&](const ui::MessageBox::Request& r) {
        if (!r.text.startsWith(QString::fromUtf8("Dokument nie został zapisany."))) {
            std::printf("box %s\n", qUtf8Printable(r.text));
            std::fflush(stdout);
            return ui::MessageBox::escapeButton(r.buttons);
        }
        const QString answer = answers.isEmpty() ? QStringLiteral("Nie") : answers.takeFirst();
        std::printf("asked %s\n", qUtf8Printable(answer));
        std::fflush(stdout);
        return answer == QLatin1String("Tak") ? Button::Yes : Button::No;
    });

    auto* main = new TMainForm;
    main->ShowTipAtStartup = false;
    TStartup::EndWithMainForm(*main);
    auto* editor = new TDokumentForm(main);
    editor->SetModified(true);
    main->show();
    editor->show();
    QTimer::singleShot(300, [&] {
        std::printf("main %llu\neditor %llu\n", static_cast<unsigned long long>(main->winId()),
                    static_cast<unsigned long long>(editor->winId()));
        std::fflush(stdout);
    });
    const int code = app.exec();
    std::printf("ended\n");
    std::fflush(stdout);
    delete main;
    return code;
}
