#pragma once
// The rebuild of the data file: a new file beside the original is built from
// the descriptor, the rows copied into it by column name, its indexes, rules
// and counters made, and only when the copy is verified does its content go
// into the data file (through the engine's backup, in one transaction).
// A file whose tables and indexes are already defined exactly as the
// descriptor says is copied whole by the engine instead, and verified by the
// same checks; a copy that fails the engine's check goes the long way.
#include "platform/db/Schema.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
namespace db {
class DbError;
}

// One listed table while a rebuild runs.
class TTableDescs
{
public:
    QString TableName;
    bool Exists = false;
    const db::TableDef* Desc = nullptr;   // the descriptor's table
    QString SourceName;                   // the name as the file spells it
    QString StoredSql;                    // the file's own CREATE TABLE
    QStringList SourceFields;             // the file's columns
    qlonglong Rows = 0;
};

class TReindexTables : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Testing READ Testing WRITE SetTesting)
public:
    explicit TReindexTables(QObject* parent = nullptr);
    ~TReindexTables() override;

    // Setting it runs Execute at once and sets it back.
    bool Testing() const { return m_testing; }
    void SetTesting(bool value);
    // True: tables are made from the descriptor's fields; false: from the
    // file's own table definitions (indexes and rules still from the descriptor).
    bool FieldsDescs = true;
    // The data file to rebuild.
    QString PathName;
    // The tables to rebuild, in order; assigning it rebuilds the descriptions.
    QStringList TableList() const { return m_tableList; }
    void SetTableList(const QStringList& names);
    int MaxProgress = 100;
    std::function<void()> OnStartProgress;
    std::function<void()> OnChangeProgress;
    std::function<void()> OnEndProgress;
    // Between the steps of the write-back into the data file: pages written, of all.
    std::function<void(int done, int total)> OnWriteBack;

    int Position = 0;
    QString Description;
    bool Forced = false;   // upgrade the structure first

    // Runs the whole rebuild on PathName. Never throws: what failed is in Failures.
    void Execute();
    // One description per listed table, from the descriptor.
    void LoadDescriptors();
    // Checks the listed names against the descriptor and spells them as it does
    // (db::DbError for an unknown name).
    void BuildDescriptors();
    // Reads what the file holds of the table; true when it exists.
    bool PrepareFiles(sqlite3* h, TTableDescs& table);
    const std::vector<std::unique_ptr<TTableDescs>>& Descs() const { return m_descs; }

    // ---- the last run ----
    QStringList Failures;          // Polish, one line each
    bool UpgradeFailed = false;    // the structure upgrade of a forced run failed
    bool Upgraded = false;         // the file has the descriptor's structure (a forced run upgraded it)
    bool Succeeded() const { return m_ran && Failures.isEmpty(); }
    int ExistingTables() const { return m_existing; }
    // Where the last run's time went: milliseconds by phase, in order of first use.
    std::vector<std::pair<QString, double>> PhaseMs;
    // The checks of a whole-file copy, which run side by side with the
    // write-back: milliseconds by check, longest first.
    std::vector<std::pair<QString, double>> CheckMs;
    // Whether the last run copied the file whole (its structure was the descriptor's).
    bool CopiedWhole = false;

    // The file the copy is built in, beside the data file.
    static QString CopyPath(const QString& dataFile);
    // Removes that copy and its journals.
    static void RemoveCopy(const QString& dataFile);

private:
    void RunOn(sqlite3* h);
    void Step(const QString& description);
    // Ends the phase timed so far and starts `name` (empty: none).
    void Phase(const QString& name);
    void Change();
    bool CopyTables(sqlite3* h);
    bool CheckCopy(sqlite3* h);
    bool SameDefinition(sqlite3* h, const TTableDescs& t);
    void ReportRowFaults(sqlite3* h, const TTableDescs& t, const db::DbError& error);
    // Faults of one table of the copy in `schema` ("rebuilt" attached, or "main").
    QStringList ForeignKeyFaults(sqlite3* h, const QString& schema, const TTableDescs& t) const;
    QStringList RowCountFaults(sqlite3* h, const QString& schema, const TTableDescs& t) const;
    // The engine's check (an integrity_check or quick_check pragma): one line, or none when it says ok.
    static QStringList IntegrityFaults(sqlite3* h, const QString& pragma);
    bool StructureIsTheDescriptors(sqlite3* h);
    enum class WholeCopy { Done, Refused, Failed };
    WholeCopy CopyWhole(sqlite3* h);
    // `progress` is told the pages written, of all, between the steps.
    bool ReplaceContent(sqlite3* h, const std::function<void(int done, int total)>& progress = {},
                        const std::function<bool()>& beforeCommit = {});

    bool m_testing = false;
    bool m_ran = false;
    int m_existing = 0;
    int m_steps = 0;
    QElapsedTimer m_clock;
    QString m_phase;
    QStringList m_tableList;
    std::vector<std::unique_ptr<TTableDescs>> m_descs;
};
