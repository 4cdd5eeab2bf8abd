#pragma once
// A fresh data folder in a temporary directory, made by db::createDataFile,
// with the program's main connection opened on it (closed on destruction).
#include "platform/db/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TempDataFolder {
public:
    // openMain=false leaves Database::main() alone (for tests of their own connections).
    explicit TempDataFolder(bool openMain = true);
    ~TempDataFolder();
    QString path() const;                 // the data folder
    QString filePath() const;             // its data file
    db::Database& db() { return db::Database::main(); }
    // Another connection on the same file (owned by the caller).
    std::unique_ptr<db::Database> openConnection(const QString& name) const;
private:
    QTemporaryDir dir_;
    bool openedMain_ = false;
};

// GoogleTest fixture: each test gets its own data folder with the main connection open.
class DataFolderTest : public ::testing::Test {
protected:
    TempDataFolder folder;
};
