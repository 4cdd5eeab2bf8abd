/*
 * Each chooser first asks its test handler, kept in one function-local static, and opens the Qt
 * dialog only when that slot is empty. setTestHandlers replaces all three slots at once, so a test
 * must pass every handler it needs together.
 */
#include "platform/ui/Pickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace ui {

namespace {
Pickers::Handlers& handlers()
{
    static Pickers::Handlers h;
    return h;
}
} // namespace

void Pickers::setTestHandlers(Handlers h)
{
    handlers() = std::move(h);
}

Pickers::Handlers Pickers::testHandlers()
{
    return handlers();
}

bool Pickers::font(QFont& font, QWidget* parent)
{
    if (handlers().font)
        return handlers().font(font);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent, QStringLiteral("Czcionka"),
                                              QFontDialog::ScalableFonts);
    if (ok)
        font = chosen;
    return ok;
}

bool Pickers::color(QColor& color, QWidget* parent)
{
    if (handlers().color)
        return handlers().color(color);
    const QColor chosen = QColorDialog::getColor(color, parent, QStringLiteral("Kolor"));
    // QColorDialog returns an invalid colour on Cancel; color is then left unchanged.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

QString Pickers::openFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (handlers().openFile)
        return handlers().openFile(filter);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

} // namespace ui
