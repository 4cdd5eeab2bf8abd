/*
 * Wraps QSettings for one named section. Reads convert the stored value through its text, so a
 * value written as one kind can be read as another when its text fits. A process-wide path set by
 * setStorageFile sends every StoredValues built afterwards to one INI file; objects already built
 * keep the store they opened.
 */
#include "platform/ui/StoredValues.h"

#include <QSettings>

namespace ui {

namespace {
QString& storagePath()
{
    static QString path;
    return path;
}
} // namespace

void StoredValues::setStorageFile(const QString& path)
{
    storagePath() = path;
}

QString StoredValues::storageFile()
{
    return storagePath();
}

StoredValues::StoredValues(const QString& section, const QString& organisation,
                           const QString& application)
    : section_(section)
{
    // The storage path is read only here, in the constructor.
    if (storagePath().isEmpty()) {
        settings_ = std::make_unique<QSettings>(organisation, application);
        settings_->beginGroup(section);
    } else {
        settings_ = std::make_unique<QSettings>(storagePath(), QSettings::IniFormat);
        // Other keys of the original live apart in the one test file.
        const bool usual = organisation == QLatin1String("Velmora")
                           && application == QLatin1String("QWIL");
        if (usual)
            settings_->beginGroup(section);
        else
            settings_->beginGroup(organisation + u'_' + application + u'/' + section);
    }
}

StoredValues::~StoredValues() = default;

QVariant StoredValues::value(const QString& name) const
{
    return settings_->value(name);
}

int StoredValues::readInt(const QString& name, int defaultValue) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // Going through text accepts an INI string such as " 42 "; "4.2" or "abc" gives the default.
    const int i = v.toString().trimmed().toInt(&ok);
    return ok ? i : defaultValue;
}

bool StoredValues::readBool(const QString& name, bool defaultValue) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return defaultValue;
    // Only true/false and 1/0, in any case, are understood; "yes" gives the default.
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("0"))
        return false;
    return defaultValue;
}

QString StoredValues::readString(const QString& name, const QString& defaultValue) const
{
    const QVariant v = value(name);
    return v.isValid() ? v.toString() : defaultValue;
}

double StoredValues::readDouble(const QString& name, double defaultValue) const
{
    const QVariant v = value(name);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : defaultValue;
}

void StoredValues::writeInt(const QString& name, int value)
{
    settings_->setValue(name, value);
}

void StoredValues::writeBool(const QString& name, bool value)
{
    settings_->setValue(name, value);
}

void StoredValues::writeString(const QString& name, const QString& value)
{
    settings_->setValue(name, value);
}

void StoredValues::writeDouble(const QString& name, double value)
{
    // 17 significant digits let the double read back exactly.
    settings_->setValue(name, QString::number(value, 'g', 17));
}

bool StoredValues::contains(const QString& name) const
{
    return settings_->contains(name);
}

void StoredValues::remove(const QString& name)
{
    settings_->remove(name);
}

void StoredValues::clear()
{
    // An empty key removes every key of the current group, that is, the whole section.
    settings_->remove(QString());
}

QStringList StoredValues::names() const
{
    // Lists only the section's direct keys, not its nested groups.
    return settings_->childKeys();
}

void StoredValues::sync()
{
    settings_->sync();
}

} // namespace ui
