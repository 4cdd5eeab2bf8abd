// The program's end as the program wires it, on the X server named by
// DISPLAY: the main window and a document editor with unsaved changes on a
// fresh data folder, with the backup reminder due when the first argument is
// "--reminder", and the editor minimised when the next is "--minimised". It
// prints the X ids of both windows once they are shown.
// Every message box is a real one: once it is the active window, the probe
// prints which it is ("editor" for the editor's question, "reminder" for the
// backup reminder, else "box"; "(not shown)" after it when the window it is
// about is minimised or hidden) with the answer it gives, and presses that
// button, the answers taken in turn from the arguments ("Tak", "Nie",
// "Anuluj"). Whoever runs it closes the main window as a user would, through
// the window manager, and watches which window is active and whether the
// program ends.
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "documents/sales/TDokumentForm.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WindowPlacement.h"

#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora-Tests"));
    QApplication::setApplicationName(QStringLiteral("QWIL-Tests"));
    ui::FitTitlesOfDialogs();
    QStringList answers = app.arguments().mid(1);
    const bool reminder = !answers.isEmpty() && answers.first() == QLatin1String("--reminder");
    if (reminder)
        answers.removeFirst();
    const bool minimised = !answers.isEmpty() && answers.first() == QLatin1String("--minimised");
    if (minimised)
        answers.removeFirst();

    QTemporaryDir store;
    ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
    TempDataFolder folder;
    // No backup ever made: the reminder is due unless it is switched off.
    SetupScope setup(QStringLiteral("[Database]\nData_path=") + folder.path() + "\n");
    ::Setup->NoBackupRem = !reminder;

    TMainForm* main = nullptr;
    TDokumentForm* editor = nullptr;
    // Each box is answered as the user sees it: shown and active.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QApplication::activeWindow() != box)
            return;
        QString which = box->text().startsWith(QString::fromUtf8("Dokument nie został zapisany.")) ? "editor"
                        : box->text().startsWith(QString::fromUtf8("Ostatnia kopia zapasowa"))  ? "reminder"
                                                                                               : "box";
        // The window a question is about must be in sight under it.
        QWidget* about = which == QLatin1String("editor") ? static_cast<QWidget*>(editor) : main;
        if (which != QLatin1String("box") && (about->isMinimized() || !about->isVisible()))
            which += QStringLiteral(" (not shown)");
        const QString answer = answers.isEmpty() ? QStringLiteral("Anuluj") : answers.takeFirst();
        Say(which + QLatin1Char(' ') + answer);
        auto* button = box->findChild<QPushButton*>(QStringLiteral("btn") + answer);
        if (button)
            button->click();
        else
            box->reject();
    });
    answering.start(10);

    main = new TMainForm;
    main->ShowTipAtStartup = false;
    TStartup::EndWithMainForm(*main);
    editor = new TDokumentForm(main);
    editor->SetModified(true);
    main->show();
    editor->show();
    if (minimised)
        editor->showMinimized();
    QTimer::singleShot(300, [&] {
        Say(QStringLiteral("main %1\neditor %2").arg(main->winId()).arg(editor->winId()));
    });
    const int code = app.exec();
    Say(QStringLiteral("ended"));
    delete main;
    return code;
}
