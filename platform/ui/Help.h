#pragma once
// The program's help: Polish pages built into a Qt Help collection (qwil.qhc
// with its qwil.qch) and shown in the help window with its contents, index and
// full-text search. Windows name their pages by a topic number; every topic
// has its page, a test checks that.
#include <QString>
#include <QUrl>
#include <functional>

class QHelpEngine;
class QWidget;

namespace ui {

class HelpWindow;

class Help
{
public:
    // The help window on its contents and start page.
    static void contents();
    // The help window on its search.
    static void search();
    // The help window on the topic's page; topic 0 is the contents. A topic
    // without a page shows the contents (and says so in the log).
    static void context(int number);
    // Closes the help window.
    static void quit();

    // The collection found: next to the program, in its help/ folder, in the
    // folder it was started in, or the one of the build. Empty without one.
    static QString helpFile();
    // A help button has nothing to show without the collection: hidden then.
    static void hideWithoutFile(QWidget* button);
    // The folder the program started in.
    static void setStartFolder(const QString& folder);
    // Forces a collection (or, with an empty text, back to the search).
    static void setHelpFile(const QString& path);

    // The page of a topic in the collection, or an empty address.
    static QUrl pageForTopic(int number);
    // The start page with the contents.
    static QUrl startPage();
    // The identifier that names a topic's page in the collection.
    static QString topicId(int number);

    // F1 in a window opens the page of the nearest widget, up to its window,
    // that carries the property "helpContext"; in a window without one it
    // presses the window's "Pomoc" button.
    static void installF1Handler();

    // The engine over a private copy of the collection; null without one.
    static QHelpEngine* engine();
    // The help window while it is open.
    static HelpWindow* window();

    // Tests see the page address instead of the window opening.
    using Opener = std::function<void(const QUrl&)>;
    static void setOpener(Opener opener);

private:
    enum class View { Contents, Search };
    static void show(const QUrl& page, View view);
};

} // namespace ui
