#pragma once
// Values windows keep between runs (the original kept them in the registry
// under "Software\Velmora\QWIL"): one group per section name, in the user's
// settings of organisation "Velmora", application "QWIL".
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

namespace ui {

class StoredValues
{
public:
    // organisation and application pick another key of the original
    // ("Software\QWIL" is organisation "" and application "QWIL").
    explicit StoredValues(const QString& section,
                          const QString& organisation = QStringLiteral("Velmora"),
                          const QString& application = QStringLiteral("QWIL"));
    ~StoredValues();
    StoredValues(const StoredValues&) = delete;
    StoredValues& operator=(const StoredValues&) = delete;

    QString section() const { return section_; }

    // A missing value, or one that is not of the kind asked for, gives the default.
    int readInt(const QString& name, int defaultValue = 0) const;
    bool readBool(const QString& name, bool defaultValue = false) const;
    QString readString(const QString& name, const QString& defaultValue = QString()) const;
    double readDouble(const QString& name, double defaultValue = 0.0) const;

    void writeInt(const QString& name, int value);
    void writeBool(const QString& name, bool value);
    void writeString(const QString& name, const QString& value);
    void writeDouble(const QString& name, double value);

    bool contains(const QString& name) const;
    void remove(const QString& name);
    // Removes the whole section.
    void clear();
    QStringList names() const;
    // Writes pending changes to the storage.
    void sync();

    // Tests keep every section in one INI file of theirs; an empty text goes
    // back to the user's settings.
    static void setStorageFile(const QString& path);
    static QString storageFile();

private:
    QVariant value(const QString& name) const;

    QString section_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace ui
