#include "platform/ui/Help.h"

#include "platform/ui/BringToFront.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpContentModel>
#include <QThread>
#include <QElapsedTimer>
#include <QHelpLink>
#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#ifndef QWIL_HELP_BUILD_COLLECTION
#define QWIL_HELP_BUILD_COLLECTION ""
#endif

namespace ui {

namespace {
const QString kCollection = QStringLiteral("qwil.qhc");
const QString kStartPage = QStringLiteral("qthelp://pl.velmora.qwil/pomoc/index.html");

struct HelpState
{
    QString startFolder;
    QString forcedFile;
    Help::Opener opener;
    // The engine works on a copy: the installed collection may be read-only,
    // and the engine writes into its collection.
    std::unique_ptr<QTemporaryDir> copyFolder;
    QString engineSource;
    std::unique_ptr<QHelpEngine> engine;
    QPointer<HelpWindow> window;
    bool f1Installed = false;
};

HelpState& state()
{
    static HelpState s;
    return s;
}

class F1Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget()) {
            const int topic = w->property("helpContext").toInt();
            if (topic != 0) {
                Help::context(topic);
                return true;
            }
            if (w->isWindow())
                break;
        }
        // A window that names no topic: F1 does what its help button does.
        QWidget* window = static_cast<QWidget*>(watched)->window();
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->window() == window && b->isVisible() && b->isEnabled()
                && b->text().remove(QLatin1Char('&')) == QLatin1String("Pomoc")) {
                b->click();
                return true;
            }
        }
        return false;
    }
};

// Copies the collection and the help files registered beside it into a
// private folder, so that the relative registration still holds there.
QString privateCopy(const QString& collection)
{
    HelpState& s = state();
    s.copyFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qwil-help-XXXXXX"));
    if (!s.copyFolder->isValid())
        return QString();
    const QFileInfo info(collection);
    const QDir source = info.absoluteDir();
    QStringList files = source.entryList({QStringLiteral("*.qch")}, QDir::Files);
    files << info.fileName();
    for (const QString& name : files) {
        const QString target = s.copyFolder->filePath(name);
        if (!QFile::copy(source.filePath(name), target))
            return QString();
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    return s.copyFolder->filePath(info.fileName());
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
    const HelpState& s = state();
    if (!s.forcedFile.isEmpty())
        return QFileInfo(s.forcedFile).isFile() ? s.forcedFile : QString();

    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir programDir(QCoreApplication::applicationDirPath());
        candidates << programDir.filePath(kCollection) << programDir.filePath(QStringLiteral("help/") + kCollection);
    }
    if (!s.startFolder.isEmpty())
        candidates << QDir(s.startFolder).filePath(kCollection);
    candidates << QString::fromUtf8(QWIL_HELP_BUILD_COLLECTION);
    for (const QString& path : candidates)
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    return QString();
}

QHelpEngine* Help::engine()
{
    HelpState& s = state();
    const QString source = helpFile();
    if (s.engine && s.engineSource == source)
        return s.engine.get();
    if (s.window)
        delete s.window.data();
    s.engine.reset();
    s.engineSource = source;
    if (source.isEmpty())
        return nullptr;
    const QString copy = privateCopy(source);
    if (copy.isEmpty())
        return nullptr;
    s.engine = std::make_unique<QHelpEngine>(copy);
    if (!s.engine->setupData()) {
        qWarning("Help collection %s: %s", qPrintable(source), qPrintable(s.engine->error()));
        s.engine.reset();
        return nullptr;
    }
    // Added after the engine's first connection: routines run last added
    // first, so this one waits for the engine's readers before the database
    // connections are torn down under them.
    static bool cleanupAdded = false;
    if (!cleanupAdded) {
        // The window goes before the application does.
        qAddPostRoutine([] {
            HelpState& st = state();
            delete st.window.data();
            // The engine's index and contents are built in threads of its own
            // that may still run now; freeing the engine under them crashes, so
            // it is left to the end of the process.
            if (!st.engine)
                return;
            // Contents and index still being read from the collection are let
            // finish.
            QHelpEngine* e = st.engine.get();
            QElapsedTimer waited;
            waited.start();
            while ((e->contentModel()->isCreatingContents() || e->indexModel()->isCreatingIndex())
                   && waited.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(10);
            }
            // The flags drop before the readers' threads have quite ended, and
            // the database connections go right after this routine: each
            // thread is waited for.
            QList<QThread*> readers = e->findChildren<QThread*>();
            readers += e->contentModel()->findChildren<QThread*>();
            readers += e->indexModel()->findChildren<QThread*>();
            for (QThread* t : readers)
                t->wait(60000);
            (void)st.engine.release();
            st.copyFolder.reset();
        });
        cleanupAdded = true;
    }
    return s.engine.get();
}

HelpWindow* Help::window()
{
    return state().window;
}

QString Help::topicId(int number)
{
    return QStringLiteral("temat-%1").arg(number);
}

QUrl Help::startPage()
{
    return QUrl(kStartPage);
}

QUrl Help::pageForTopic(int number)
{
    QHelpEngine* help = engine();
    if (!help)
        return QUrl();
    const QList<QHelpLink> links = help->documentsForIdentifier(topicId(number));
    return links.isEmpty() ? QUrl() : links.first().url;
}

void Help::show(const QUrl& page, View view)
{
    HelpState& s = state();
    if (s.opener) {
        s.opener(page);
        return;
    }
    if (!engine()) {
        MessageBox::warning(QStringLiteral("Nie znaleziono pomocy programu (plik %1).\r"
                                           "Zainstaluj program ponownie.")
                                .arg(kCollection));
        return;
    }
    if (!s.window) {
        s.window = new HelpWindow(s.engine.get());
        s.window->setAttribute(Qt::WA_DeleteOnClose);
    }
    s.window->followModal(QApplication::activeModalWidget());
    // Beside the window that asks now, not the one that asked before.
    s.window->placeAnew();
    s.window->showPage(page);
    if (view == View::Search)
        s.window->showSearch();
    else
        s.window->showContents();
    BringToFront(s.window);
    // Asked again, it comes back also where the manager missed its map.
    s.window->keepShown();
}

void Help::contents()
{
    show(startPage(), View::Contents);
}

void Help::search()
{
    show(startPage(), View::Search);
}

void Help::context(int number)
{
    if (number == 0) {
        contents();
        return;
    }
    const QUrl page = pageForTopic(number);
    if (page.isEmpty()) {
        qWarning("No help page for topic %d", number);
        contents();
        return;
    }
    show(page, View::Contents);
}

void Help::quit()
{
    HelpState& s = state();
    if (s.window)
        s.window->close();
}

void Help::installF1Handler()
{
    HelpState& s = state();
    if (s.f1Installed || !qApp)
        return;
    qApp->installEventFilter(new F1Filter(qApp));
    s.f1Installed = true;
}

} // namespace ui
