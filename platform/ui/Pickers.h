#pragma once
// The standard choosers of the desktop: a font, a colour, a file to open.
// Tests put their own answers in place of the dialogs.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class QWidget;

namespace ui {

class Pickers
{
public:
    // Scalable fonts only, with underline and strike-out. True on OK, with
    // the chosen font in font; on Cancel font is left as it was.
    static bool font(QFont& font, QWidget* parent);
    static bool color(QColor& color, QWidget* parent);
    // The chosen file's path, or an empty text on Cancel.
    static QString openFile(QWidget* parent, const QString& caption, const QString& filter);

    struct Handlers
    {
        std::function<bool(QFont&)> font;
        std::function<bool(QColor&)> color;
        std::function<QString(const QString& filter)> openFile;
    };
    static void setTestHandlers(Handlers handlers);
    static Handlers testHandlers();
};

} // namespace ui
