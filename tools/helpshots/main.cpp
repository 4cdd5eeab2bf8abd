// qwil-help-shots <folder>: draws the help window on its start page, on a
// topic page with a picture, on its index and on a search, into help-start.png,
// help-topic.png, help-index.png and help-search.png, for reading the pages as
// their reader sees them. Run it with QT_QPA_PLATFORM=offscreen.
#include "platform/ui/Help.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/PolishLanguage.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>

#include "tools/ToolUsage.h"

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& window, const QString& folder, const char* name)
{
    settle(300);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const bool ok = window.grab().save(path);
    QTextStream(stdout) << (ok ? "" : "NOT WRITTEN: ") << path << '\n';
    return ok;
}

} // namespace

namespace {
const char* const kUsage =
    "Użycie: qwil-help-shots <folder> [numer tematu]\n"
    "Rysuje okno pomocy na stronie startowej, na temacie (domyślnie 72), na indeksie\n"
    "i na wyszukiwaniu do help-start.png, help-topic.png, help-index.png i help-search.png.\n";
}

int main(int argc, char** argv)
{
    if (tool::AskedForHelp(argc, argv))
        return tool::Help(kUsage);
    QApplication app(argc, argv);
    ui::usePolishLanguage(app);
    if (argc < 2 || argc > 3 || tool::HasUnknownOption(argc, argv))
        return tool::WrongUse(kUsage);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int topic = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 72;
    QDir().mkpath(folder);

    ui::Help::contents();
    ui::HelpWindow* w = ui::Help::window();
    if (!w) {
        QTextStream(stderr) << "no help collection\n";
        return 1;
    }
    bool ok = save(*w, folder, "help-start.png");
    ui::Help::context(topic);
    ok = save(*w, folder, "help-topic.png") && ok;
    w->showIndex();
    w->indexFilter->setText(QStringLiteral("Kor"));
    ok = save(*w, folder, "help-index.png") && ok;
    ui::Help::search();
    w->searchFor(QStringLiteral("kopia zapasowa"));
    settle(1500);
    ok = save(*w, folder, "help-search.png") && ok;
    ui::Help::quit();
    return ok ? 0 : 1;
}
