#pragma once
// The engine opens its files by path: the database, and beside it the names
// it makes itself (its rollback journal, its write-ahead log and that log's
// index) and their folder to flush it. While a scope of this kind lives,
// those of the files it admits are opened through the folder opened once
// instead: never through a link, never a file with another name, and an
// admitted file only as the very file that was checked. Every other path
// the engine opens, in this folder or elsewhere, opens as it always does.
#include "platform/files/OpenFolder.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>
#include <vector>

namespace db {

// Whether what `st` describes may be written by the engine without
// reaching another folder: a plain file with this one name.
enum class FileShape { OneName, NotPlain, OtherNames };
FileShape ShapeOf(const struct stat& st);

class CheckedEngineFiles
{
public:
    // Takes the engine's opening of files over for `folder`; the folder
    // must outlive the scope.
    explicit CheckedEngineFiles(const OpenFolder& folder);
    ~CheckedEngineFiles();
    CheckedEngineFiles(const CheckedEngineFiles&) = delete;
    CheckedEngineFiles& operator=(const CheckedEngineFiles&) = delete;

    // False where the engine here lets no one take its opening over: then
    // nothing is checked and the caller must not let the engine open.
    bool isActive() const { return m_active; }

    // `name` is opened only as the file `fd` holds, and its companions only
    // as plain files with one name. False with errno set when `fd` cannot
    // be looked at.
    bool admit(const QString& name, int fd);

    // An open the scope refused: the name, and what was under it.
    struct Refusal
    {
        QString name;
        // Another file than the one admitted is under the name.
        bool changed = false;
        struct stat found = {};
    };
    // The first refusal since the scope began.
    std::optional<Refusal> refusal() const;

private:
    friend struct EngineOpenings;
    // The engine's call, for a path in this scope's folder: true with the
    // descriptor (or -1 and errno) in `*fd`; false where the path is none
    // of the scope's and opens as it always does.
    bool open(const QByteArray& path, int flags, int mode, int* fd);
    int openAdmitted(const QString& name, int flags, int mode, const struct stat* expected);
    void refuse(const QString& name, bool changed, const struct stat& found);

    struct Admitted
    {
        QString name;
        struct stat st;
    };

    const OpenFolder& m_folder;
    QByteArray m_real;
    std::vector<Admitted> m_files;
    std::optional<Refusal> m_refusal;
    bool m_active = false;
};

} // namespace db
