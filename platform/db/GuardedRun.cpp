#include "platform/db/GuardedRun.h"

#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

bool GuardedRun(QWidget* parent, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const db::Abort&) {
    } catch (const db::DbError& e) {
        ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QString(), parent);
    } catch (const std::exception& e) {
        ui::MessageBox::error(QString::fromLocal8Bit(e.what()), ui::MessageBox::Button::Ok, QString(), parent);
    }
    return false;
}
