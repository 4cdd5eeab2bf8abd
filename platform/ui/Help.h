#pragma once
// The program's help: an HTML file named after the program (QWIL.html), next
// to the program or in the folder it was started in. Without that file the
// help commands do nothing visible.
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace ui {

class Help
{
public:
    static void contents();
    static void search();
    // Opens the file at the anchor "context-<number>".
    static void context(int number);
    // A browser window is not ours to close; kept for the menu's sake.
    static void quit();

    // The help file found, or an empty text.
    static QString helpFile();
    // A help button does nothing visible without the file: it is hidden then.
    static void hideWithoutFile(QWidget* button);
    // The folder the program started in (the current folder when not set).
    static void setStartFolder(const QString& folder);
    // Forces a file (or, with an empty text, back to the search).
    static void setHelpFile(const QString& path);

    // Tests see the address instead of a browser opening.
    using Opener = std::function<void(const QUrl&)>;
    static void setOpener(Opener opener);

private:
    static void open(const QString& fragment);
};

} // namespace ui
