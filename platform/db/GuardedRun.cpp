/*
 * Turns the exception being handled into a message for the error box. CurrentErrorText rethrows it
 * to pick its text, ShowCurrentError shows that text unless it is empty, and GuardedRun wraps a
 * command so that any exception reaching it is shown and reported as false.
 */
#include "platform/db/GuardedRun.h"

#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

#include <exception>

QString CurrentErrorText()
{
    const QString unknown = QStringLiteral("Wystąpił nieoczekiwany błąd programu.");
    try {
        // Rethrows the exception in flight so that the catch clauses below can sort it by type;
        // called outside a catch block, std::terminate follows.
        throw;
    } catch (const db::Abort&) {
        return QString();
    } catch (const db::DbError& e) {
        return e.message().isEmpty() ? unknown : e.message();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? unknown : text;
    } catch (...) {
        return unknown;
    }
}

void ShowCurrentError(QWidget* parent)
{
    const QString text = CurrentErrorText();
    if (!text.isEmpty())
        ui::MessageBox::error(text, ui::MessageBox::Button::Ok, QString(), parent);
}

bool GuardedRun(QWidget* parent, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        ShowCurrentError(parent);
    }
    return false;
}
