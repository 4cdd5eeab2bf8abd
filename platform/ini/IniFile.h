#pragma once
// An INI file with the semantics of the Windows profile-string functions:
// names compared without regard to case, values trimmed, a write rewrites only
// its own line and keeps every other line, comment and blank line in place.
//
// Every IniFile on the same absolute path shares one in-memory document, so a
// write through one object is seen at once by the others. A change made to the
// file by another process is picked up on the next call.
//
// Reads each line as UTF-8, or as Windows-1250 when that line is not valid
// UTF-8; writes the lines it sets in UTF-8, every other line byte for byte as
// it was, and keeps the file's line-ending style. No file is created until a value is
// written. Write failures are not reported by the Write* calls (as the profile
// functions did); UpdateFile() tells whether the last write reached the disk.
#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>
#include <memory>

class IniFile
{
public:
    explicit IniFile(const QString& fileName);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The absolute path of the file (the key the shared document is kept by).
    QString FileName() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal; a missing, empty or unparsable value gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Read as an integer, true when not 0.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Accepts a decimal comma or point; a missing or unparsable value gives def.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);    // "1" / "0"
    void WriteFloat(const QString& section, const QString& key, double value); // "12,5"

    // Key names of a section in file order (an empty list when it is missing).
    QStringList ReadSection(const QString& section) const;
    // Section names in file order.
    QStringList ReadSections() const;
    // The key=value pairs of a section in file order.
    QList<QPair<QString, QString>> ReadSectionValues(const QString& section) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Groups many writes into one rewrite of the file: writes made between
    // BeginUpdate and EndUpdate (nested pairs allowed) reach the disk at the
    // outermost EndUpdate. Readers in this process see them at once.
    void BeginUpdate();
    void EndUpdate();

    // Writes pending changes now; false when the file could not be written.
    bool UpdateFile();

    // How doubles are written and read; shared with code that stores doubles
    // in the same form elsewhere.
    static QString FormatFloat(double value);
    static bool ParseFloat(const QString& text, double* value);

    // Windows-1250 bytes to text, independent of the codecs Qt was built with.
    static QString DecodeCp1250(const QByteArray& bytes);

    struct Document;

private:
    std::shared_ptr<Document> d;
};

// Keeps a group of writes to one file together (BeginUpdate/EndUpdate).
class IniUpdateScope
{
public:
    explicit IniUpdateScope(IniFile& ini) : m_ini(ini) { m_ini.BeginUpdate(); }
    ~IniUpdateScope() { m_ini.EndUpdate(); }
    IniUpdateScope(const IniUpdateScope&) = delete;
    IniUpdateScope& operator=(const IniUpdateScope&) = delete;

private:
    IniFile& m_ini;
};
