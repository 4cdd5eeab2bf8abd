// qwil-backup-shots <folder>: draws the backup window after a "Gęsto" backup,
// the window with "Dyskietce" chosen over a made-up list of removable drives,
// the choice of an archive to restore and the deletion of archives, on a small
// made-up data folder with three archives and a damaged one, into backup.png,
// backup-media.png, restore-select.png and backup-delete.png. Run it with QT_QPA_PLATFORM=offscreen;
// nothing is shown and no data of the user is read.
#include "core/backup/BackUpEngine.h"
#include "core/backup/TBackUp32.h"
#include "core/backup/TdlgSelect.h"
#include "core/backup/TfrmBackUp.h"
#include "core/backup/TfrmBackUpDelete.h"
#include "core/controls/TRadioGroup.h"
#include "platform/db/Schema.h"
#include "platform/ui/Clock.h"
#include "platform/ui/PolishLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include "tools/ToolUsage.h"
#include <QTimer>

#include <functional>

namespace {

bool save(QWidget& window, const QString& folder, const char* name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const bool ok = window.grab().save(path);
    QTextStream(stdout) << (ok ? "" : "NOT WRITTEN: ") << path << '\n';
    return ok;
}

// Runs `action` on the modal window the next exec() opens.
void onNextModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        if (QWidget* w = QApplication::activeModalWidget())
            action(w);
    });
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-backup-shots <folder na obrazy>\n"
    "Rysuje okna kopii zapasowej, wyboru i usuwania kopii na zmyślonym folderze danych\n"
    "do backup.png, backup-media.png, restore-select.png i backup-delete.png.\n";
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
    QDir().mkpath(out);

    QTemporaryDir tmp;
    const QString data = QDir(tmp.path()).filePath(QStringLiteral("dane"));
    const QString prog = QDir(tmp.path()).filePath(QStringLiteral("prog"));
    const QString dest = QDir(tmp.path()).filePath(QStringLiteral("kopie"));
    db::createDataFile(data);
    QDir().mkpath(prog);
    {
        QFile ini(QDir(prog).filePath(QStringLiteral("QWIL.INI")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Database]\nData_path=dane\n");
    }

    TBackUp32 component;
    component.BackUpName = QStringLiteral("Kopia QWIL");
    component.SetFileNames({QStringLiteral("%data%*.*"), QStringLiteral("%prog%*.ini")});
    component.SetDestDir(dest);
    component.OnGetPath = [&](QObject*, QString& path) {
        path = path == QLatin1String("data") ? data : path == QLatin1String("prog") ? prog : QString();
    };

    // Earlier archives, and one cut short.
    backup::BackUpEngine engine = component.MakeEngine(nullptr);
    engine.Backup(0, QDateTime(QDate(2024, 3, 1), QTime(16, 45)));
    engine.Backup(1, QDateTime(QDate(2024, 3, 8), QTime(9, 5)));
    {
        QFile cut(QDir(dest).filePath(QStringLiteral("Kopia QWIL z dnia 24 02 20.bck")));
        cut.open(QIODevice::WriteOnly);
        cut.write("krotki");
    }

    bool ok = true;
    ui::Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 30)));
    {
        TfrmBackUp form(component);
        form.show();
        form.rdgPackType->Button(1)->click();
        form.btnDo->click();
        ok = save(form, out, "backup.png") && ok;
    }
    {
        // Only listed: nothing is written to these drives.
        component.Drives.List = [] {
            return QList<backup::Drive>{{QStringLiteral("/media/anna/KINGSTON"), QStringLiteral("KINGSTON")},
                                        {QStringLiteral("/media/anna/3F2A-91C0"), QString()}};
        };
        TfrmBackUp form(component);
        form.show();
        form.rdgMediaType->Button(1)->click();
        ok = save(form, out, "backup-media.png") && ok;
    }
    onNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TdlgSelect*>(w);
        if (dlg) {
            dlg->lstBackUpSelect->setCurrentRow(2);
            ok = save(*dlg, out, "restore-select.png") && ok;
        } else {
            ok = false;
        }
        w->close();
    });
    TdlgSelect::SelectBackup(dest, QStringLiteral("Kopia QWIL*.bck"));

    onNextModal([&](QWidget* w) {
        auto* form = qobject_cast<TfrmBackUpDelete*>(w);
        if (form) {
            form->RxChkListBox->item(0)->setCheckState(Qt::Checked);
            form->RxChkListBox->item(1)->setCheckState(Qt::Checked);
            ok = save(*form, out, "backup-delete.png") && ok;
        } else {
            ok = false;
        }
        w->close();
    });
    TfrmBackUpDelete deletion;
    deletion.Execute(dest, QStringLiteral("Kopia QWIL*.bck"));
    return ok ? 0 : 1;
}
