#pragma once
// An editable combo box whose items are a history list kept in the program's
// INI file: keys H0, H1, ... of IniSection, read up to the first empty value.
#include <QComboBox>
#include <QStringList>
#include <QString>

class IniFile;

class THistoryComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit THistoryComboBox(QWidget* parent = nullptr);

    // Empty means the program's settings file; a relative name is taken in
    // the settings file's folder, never in the current folder.
    QString IniFileName() const { return m_iniFileName; }
    void SetIniFileName(const QString& value) { m_iniFileName = value; }

    QString IniSection() const { return m_iniSection; }
    void SetIniSection(const QString& value) { m_iniSection = value; }

    // The program's windows use 20.
    static constexpr int kProgramHistoryLength = 20;
    int MaxHistoryLength() const { return m_maxHistoryLength; }
    void SetMaxHistoryLength(int value) { m_maxHistoryLength = value; }

    // Replaces text and items by the history; nothing happens without a section.
    void LoadHistory();
    // A history list as LoadHistory reads it: H0, H1, ... in number order,
    // whatever order the keys stand in, up to the first empty or missing
    // value and at most maxLength entries. An entry's position is its number
    // wherever the list is read (the stored payment form, for one).
    static QStringList ReadHistory(const IniFile& ini, const QString& section, int maxLength);

    // The absolute INI file LoadHistory reads.
    QString ResolvedIniFileName() const;

private:
    QString m_iniFileName;
    QString m_iniSection;
    int m_maxHistoryLength = 7;
};
