/*
 * Fills an editable combo box from numbered keys of an INI section and works out which INI file to
 * read, relative to the program's settings file. LoadHistory resolves the file, reads the list
 * through ReadHistory and leaves the edit empty with no item selected.
 */
#include "core/controls/THistoryComboBox.h"

#include "core/startup/TSetup.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"

#include <QDir>
#include <QFileInfo>

THistoryComboBox::THistoryComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

QString THistoryComboBox::ResolvedIniFileName() const
{
    const QString settingsFile = (Setup && Setup->IniFile) ? Setup->IniFile->FileName()
                                                           : QFileInfo(GetIniFileName()).absoluteFilePath();
    if (m_iniFileName.trimmed().isEmpty())
        return settingsFile;
    QString name = m_iniFileName.trimmed();
    // Backslashes become slashes so a name written with either separator is read as a path, e.g.
    // "sub\hist.ini" resolves to the settings folder's sub/hist.ini.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(name).isAbsolute())
        return QDir::cleanPath(name);
    return QDir::cleanPath(QFileInfo(settingsFile).absoluteDir().absoluteFilePath(name));
}

void THistoryComboBox::LoadHistory()
{
    if (m_iniSection.isEmpty())
        return;
    const IniFile ini(ResolvedIniFileName());
    clearEditText();
    clear();
    addItems(ReadHistory(ini, m_iniSection, m_maxHistoryLength));
    // Adding items to an empty list selects the first; the edit stays empty.
    setCurrentIndex(-1);
    clearEditText();
}

QStringList THistoryComboBox::ReadHistory(const IniFile& ini, const QString& section, int maxLength)
{
    QStringList items;
    // Reading stops at the first empty value, so with H0, H1 and H3 set only two items come back;
    // a maxLength of 0 or less gives an empty list.
    for (int n = 0; n < maxLength; ++n) {
        const QString value = ini.ReadString(section, QStringLiteral("H%1").arg(n), QString());
        if (value.isEmpty())
            break;
        items << value;
    }
    return items;
}
