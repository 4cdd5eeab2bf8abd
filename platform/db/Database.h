#pragma once
// The connection to a data folder's data file, its errors and transactions.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <stdexcept>

struct sqlite3;

namespace db {

// A database failure. message() is Polish and fit to show to a user; code() is
// the SQLite (extended) result code, 0 when the layer itself refused.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0, const QString& detail = {});
    const QString& message() const { return message_; }
    int code() const { return code_; }             // extended result code
    int primaryCode() const { return code_ & 0xff; }
    const QString& detail() const { return detail_; } // the engine's own text, for logs
    bool isConstraint() const;                      // any constraint (key, reference, required)
    bool isForeignKey() const;
    bool isBusy() const;                            // another program holds the lock
private:
    QString message_;
    int code_;
    QString detail_;
};

// A silent abort: thrown by an event (beforePost, beforeDelete ...) to stop the
// operation without a message. Callers that show errors ignore it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Abort"; }
};

class Database;

// Base of every data set (Query, Table, GridModel): while open it is on its
// connection's list, so that closeAll() can close it.
class DataSetBase {
public:
    explicit DataSetBase(Database& db);
    virtual ~DataSetBase();
    DataSetBase(const DataSetBase&) = delete;
    DataSetBase& operator=(const DataSetBase&) = delete;

    Database& database() const { return *db_; }
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

protected:
    void setRegistered(bool open);   // subclasses call it on open (true) and close (false)
private:
    friend class Database;
    Database* db_;
    bool registered_ = false;
};

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(const QString& name, QObject* parent = nullptr);
    ~Database() override;   // closes the connection (the data sets must be gone or closed)

    // The program's own connection, named "QW_DATABASE".
    static Database& main();
    static QString mainName() { return QStringLiteral("QW_DATABASE"); }
    // The data file's name inside a data folder: "qwil.db".
    static QString dataFileName() { return QStringLiteral("qwil.db"); }
    static QString dataFilePath(const QString& folder);

    QString name() const { return name_; }
    // The live connection of that name (case-insensitive), nullptr when none.
    static Database* byName(const QString& name);
    // Like byName() but throws DbError when there is none.
    static Database& require(const QString& name);

    // Opens folder/qwil.db read-write, never creating it. Throws DbError with a
    // Polish message naming the folder when the file is missing or unusable.
    // Sets foreign_keys=ON, journal_mode=WAL, a busy timeout of 5 s and the
    // collations "PL" and "PLNOCASE" (and Unicode upper()/lower()).
    void open(const QString& folder);
    bool isOpen() const { return handle_ != nullptr; }
    QString folder() const { return folder_; }
    QString filePath() const;

    // Closes every open data set, then the connection (a pending transaction rolls back).
    void closeAll();
    // Opens the same folder again and emits reopened(); the data sets stay closed
    // until their owners reopen them.
    void reopen();

    // The raw connection, for this layer's classes; throws DbError when closed.
    sqlite3* handle() const;

    // Runs one or more statements without parameters (code-written text only).
    void exec(const QString& sql);
    qint64 lastInsertRowId() const;
    int changes() const;

    // Transactions. The outermost begin() runs BEGIN IMMEDIATE, nested ones
    // SAVEPOINTs; commit()/rollback() end the innermost level.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    int transactionDepth() const { return depth_; }

    QList<DataSetBase*> openDataSets() const { return dataSets_; }

    // Builds a DbError from the connection's last error; `what` says what was
    // being done ("delete" helps to word reference failures).
    DbError error(int rc, const QString& what = {}) const;
    // The same for a raw connection of this layer's making (a maintenance connection).
    static DbError errorOf(sqlite3* handle, int rc, const QString& what = {});

    // Registers the collations and functions on a raw connection (used for the
    // data file maker too).
    static void registerCollations(sqlite3* handle);
    // The test open() makes before it writes anything: SQLITE_OK when the file
    // holds this program's tables, SQLITE_NOTADB when it is some other
    // database (or an empty one), the engine's code when the schema cannot be read.
    static int checkProgramTables(sqlite3* handle);
    // Polish order of two texts: <0, 0, >0. caseInsensitive follows PLNOCASE.
    static int comparePolish(const QString& a, const QString& b, bool caseInsensitive = false);

signals:
    void aboutToClose();
    void reopened();

private:
    friend class DataSetBase;
    void addDataSet(DataSetBase* ds);
    void removeDataSet(DataSetBase* ds);
    void closeHandle();

    QString name_;
    QString folder_;
    sqlite3* handle_ = nullptr;
    int depth_ = 0;
    QList<DataSetBase*> dataSets_;
};

// A transaction scope: the outermost runs BEGIN IMMEDIATE, nested ones use
// savepoints. Destroyed without commit() it rolls back its own level.
class Transaction {
public:
    explicit Transaction(Database& db = Database::main());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
    bool active() const { return active_; }
private:
    Database& db_;
    bool active_ = true;
};

} // namespace db
