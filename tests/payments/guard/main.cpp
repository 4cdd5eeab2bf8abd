// guard_probe: a program on the guarded application object whose window
// handlers throw each of the program's error types (and one of no type the
// program knows), from a click and from a queued call. Every box is written
// to stdout as "kind|text"; "alive" at the end says the program went on.
#include "core/backup/BackUpArchive.h"
#include "documents/sales/TSpecItem.h"
#include "platform/db/Database.h"
#include "platform/db/GuardedApplication.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/MessageBox.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    ui::MessageBox::setTestHandler([](const ui::MessageBox::Request& r) {
        const char* kind = r.kind == ui::MessageBox::Kind::Error ? "error" : "other";
        std::printf("%s|%s\n", kind, QString(r.text).replace(QLatin1Char('\r'), QLatin1Char('/')).toUtf8().constData());
        std::fflush(stdout);
        return ui::MessageBox::Button::Ok;
    });

    const std::vector<std::function<void()>> throwers = {
        [] { throw db::DbError(QStringLiteral("Błąd bazy danych: dysk pełny.")); },
        [] { throw DocumentError(QStringLiteral("Ilość nie może być ujemna.")); },
        [] { throw report::ReportError(QStringLiteral("Nie zainstalowano żadnej drukarki.")); },
        [] { throw backup::BackUpError(QStringLiteral("Archiwum jest uszkodzone.")); },
        [] { throw db::Abort(); },
        [] { throw 42; },
    };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QList<QPushButton*> buttons;
    for (const auto& thrower : throwers) {
        auto* b = new QPushButton(QStringLiteral("Przycisk"), &window);
        QObject::connect(b, &QPushButton::clicked, thrower);
        layout->addWidget(b);
        buttons << b;
    }
    window.show();
    for (QPushButton* b : buttons)
        QTest::mouseClick(b, Qt::LeftButton);
    // A queued call runs in the event loop itself; the program goes on after it.
    QTimer::singleShot(0, &window, [] { throw DocumentError(QStringLiteral("Z kolejki zdarzeń.")); });
    QTimer::singleShot(20, &app, [] {
        std::printf("alive\n");
        QCoreApplication::exit(0);
    });
    return app.exec();
}
