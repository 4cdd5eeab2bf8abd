#pragma once
// What the report data steps share when they read: one read snapshot for
// the queries of a run, and the local currency.
#include <QString>

namespace db { class Database; }

// Ends a read snapshot it started itself, however the read ends; inside an
// open transaction it does nothing.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(db::Database& db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    db::Database& db_;
    bool own_;
};

// A document's currency is local when empty, "zł" or the settings' own symbol.
bool IsLocalCurrency(const QString& waluta);
// The symbol a report keeps a document's amounts under: empty for local.
QString ReportCurrency(const QString& waluta);
// Local ("") first, then the symbols alphabetically.
bool CurrencyBefore(const QString& a, const QString& b);

// A text with its line breaks turned into spaces (names kept line by line).
QString OneLine(QString text);
