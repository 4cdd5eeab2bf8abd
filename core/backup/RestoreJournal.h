#pragma once
// A restore puts its files in place all or nothing as the user sees it. Every
// new file is first written and flushed beside its target, every old one
// kept under a second name, and a journal naming them all is written to the
// data folder before the first file is replaced. The other files go in
// first, the data file last in one engine transaction; only then are the
// kept files and the journal removed. A restore killed on the way is undone
// at the next start while the data file is still the old one, and finished
// once the data file's turn had come.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace backup {

class TempBeside;

enum class Recovery { None, Finished, Undone };

// Finishes or undoes a replacement that a killed restore left in
// `dataFolder`. None when there was none, or a running restore holds it.
// Throws BackUpError when it can do neither now (the data file is open in
// another program); the journal then stays for the next try. `message`
// gets what the user is told.
Recovery RecoverInterruptedRestore(const QString& dataFolder, QString* message = nullptr);

class RestoreCommit
{
public:
    // `created`: the archive's date and time, for the message of a recovery.
    RestoreCommit(const QString& dataFolder, const QString& created);
    ~RestoreCommit();
    RestoreCommit(const RestoreCommit&) = delete;
    RestoreCommit& operator=(const RestoreCommit&) = delete;

    // Writes `staged` beside `target` and keeps the target's present file.
    // Throws BackUpError; nothing has been replaced yet.
    void Add(const QString& staged, const QString& target, bool dataFile);

    // Replaces every file. On a failure everything is put back as it was
    // and BackUpError thrown. `step` lets tests stop between replacements.
    void Run(const std::function<void(const char* step)>& step);

private:
    struct Entry;
    void WriteJournal();
    void Undo();
    void RemoveJournal();

    QString m_dataFolder;
    QString m_created;
    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_journal = -1;
    bool m_journaled = false;
};

} // namespace backup
