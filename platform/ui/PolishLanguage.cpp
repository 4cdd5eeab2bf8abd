#include "platform/ui/PolishLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

bool usePolishLanguage(QCoreApplication& app)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_pl" gathers the modules' catalogues; some packagings ship only the base one.
    for (const char* name : {"qt_pl", "qtbase_pl"}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(name), folder) && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

} // namespace ui
