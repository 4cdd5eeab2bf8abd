#include "platform/ui/Help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

namespace ui {

namespace {
struct HelpState
{
    QString startFolder;
    QString forcedFile;
    Help::Opener opener;
};

HelpState& state()
{
    static HelpState s;
    return s;
}
} // namespace

void Help::setStartFolder(const QString& folder)
{
    state().startFolder = folder;
}

void Help::setHelpFile(const QString& path)
{
    state().forcedFile = path;
}

void Help::setOpener(Opener opener)
{
    state().opener = std::move(opener);
}

void Help::hideWithoutFile(QWidget* button)
{
    if (helpFile().isEmpty())
        button->hide();
}

QString Help::helpFile()
{
    if (!state().forcedFile.isEmpty())
        return QFileInfo::exists(state().forcedFile) ? state().forcedFile : QString();

    QStringList folders;
    QStringList bases;
    if (QCoreApplication::instance()) {
        folders << QCoreApplication::applicationDirPath();
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!base.isEmpty())
            bases << base << base.toUpper();
    }
    if (bases.isEmpty())
        bases << QStringLiteral("QWIL");
    folders << (state().startFolder.isEmpty() ? QDir::currentPath() : state().startFolder);

    for (const QString& folder : folders)
        for (const QString& base : bases)
            for (const char* ext : {".html", ".htm"}) {
                const QString path = QDir(folder).filePath(base + QLatin1String(ext));
                if (QFileInfo(path).isFile())
                    return path;
            }
    return QString();
}

void Help::open(const QString& fragment)
{
    const QString file = helpFile();
    if (file.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    if (state().opener)
        state().opener(url);
    else
        QDesktopServices::openUrl(url);
}

void Help::contents()
{
    open(QString());
}

void Help::search()
{
    open(QString());
}

void Help::context(int number)
{
    open(QStringLiteral("context-%1").arg(number));
}

void Help::quit()
{
}

} // namespace ui
