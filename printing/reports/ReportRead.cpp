/*
 * Helpers shared by the report readers. A snapshot guard opens a deferred SQLite transaction only
 * when none is open, and commits it when destroyed. The file also holds the local-currency rule
 * with its empty-string key, the order of currencies, and the flattening of multi-line text.
 */
#include "printing/reports/ReportRead.h"

#include "core/startup/TSetup.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

ReadSnapshot::ReadSnapshot(db::Database& db) : db_(db), own_(sqlite3_get_autocommit(db.handle()) != 0)
{
    if (own_)
        db_.exec(QStringLiteral("BEGIN DEFERRED"));
}

ReadSnapshot::~ReadSnapshot()
{
    if (own_) {
        try {
            // Errors from COMMIT are swallowed so the destructor never throws.
            db_.exec(QStringLiteral("COMMIT"));
        } catch (...) {
        }
    }
}

bool IsLocalCurrency(const QString& waluta)
{
    const QString w = waluta.trimmed();
    return w.isEmpty() || w == QString::fromUtf8("zł") || (Setup && w == Setup->DefWalutaStr.trimmed());
}

QString ReportCurrency(const QString& waluta)
{
    return IsLocalCurrency(waluta) ? QString() : waluta.trimmed();
}

bool CurrencyBefore(const QString& a, const QString& b)
{
    if (a.isEmpty() != b.isEmpty())
        return a.isEmpty();
    return a < b;
}

QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}
