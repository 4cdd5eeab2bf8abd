/*
 * Keeps an INI file as a list of parsed lines, shared by every IniFile whose path resolves to the
 * same canonical path through a registry of weak pointers. Each public call locks the document's
 * mutex and calls refresh(), which reloads when the file's stat stamp differs and no change of our
 * own is pending, then reads or edits the lines. Edits go through changed(), which rewrites the
 * whole file with QSaveFile at once or, inside BeginUpdate/EndUpdate, at the outermost EndUpdate.
 */
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

#include <cmath>
#include <vector>

namespace {

// One parsed line. kind decides which of name, value and valuePos mean anything, and only Key
// lines have a value.
struct Line
{
    enum Kind { Blank, Comment, Other, Section, Key };
    Kind kind = Other;
    QString raw;   // the line as it stands, without its line break
    // The bytes read from the file; a save writes them back as they were
    // until the line is set, so a line in another encoding is never re-coded.
    QByteArray original;
    bool fromFile = false;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed
    int valuePos = 0; // where the value starts in raw (just after '=')
};

// A line is a Key only when the text before its first '=' is non-empty, so "=x" and "text" are
// Other. For "  Port =  80" the name is "Port", the value is "80" and valuePos points at the '8'.
Line parseLine(const QString& raw)
{
    Line l;
    l.raw = raw;
    const QString t = raw.trimmed();
    if (t.isEmpty()) {
        l.kind = Line::Blank;
    } else if (t.startsWith(u';') || t.startsWith(u'#')) {
        l.kind = Line::Comment;
    } else if (t.startsWith(u'[')) {
        l.kind = Line::Section;
        // The last bracket closes the name, so a bank called "A]B" stays whole.
        const int close = t.lastIndexOf(u']');
        // An unclosed "[abc" still names "abc"; "[]" gives an empty name, which ReadSections
        // leaves out.
        l.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
    } else {
        const int eq = raw.indexOf(u'=');
        const QString name = eq >= 0 ? raw.left(eq).trimmed() : QString();
        if (name.isEmpty()) {
            l.kind = Line::Other;
        } else {
            l.kind = Line::Key;
            l.name = name;
            // A rewrite keeps the blanks between "=" and the value.
            int pos = eq + 1;
            while (pos < raw.size() && raw.at(pos).isSpace())
                ++pos;
            l.valuePos = pos;
            l.value = raw.mid(pos).trimmed();
        }
    }
    return l;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break inside a name or value would split the line and could even
// start a new section, so it is stored as a blank.
QString oneLine(QString s)
{
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// What refresh compares to decide whether the file changed on disk. The inode and status-change
// time are part of it, so a file replaced by rename with the same size and mtime still counts as
// changed.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const QString& path)
    {
        FileStamp s;
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            s.exists = true;
            s.size = st.st_size;
            s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
            s.inode = st.st_ino;
        }
        return s;
    }
};

// Windows-1250, bytes 0x80..0xFF. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, as Windows does.
const char16_t kCp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Gives the registry key. canonicalFilePath is empty for a file that does not exist yet, so the
// existing parent folder is resolved instead and the name is appended; with no parent either, the
// cleaned absolute path is used.
QString canonicalPath(const QString& fileName)
{
    const QFileInfo fi(QFileInfo(fileName).absoluteFilePath());
    const QString canon = fi.canonicalFilePath();
    if (!canon.isEmpty())
        return canon;
    const QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (!dir.isEmpty())
        return dir + u'/' + fi.fileName();
    return QDir::cleanPath(fi.absoluteFilePath());
}

} // namespace

// The state behind every IniFile on one path; the IniFile methods lock mutex before touching it.
// dirty means lines differ from the disk, and only a successful save clears it.
struct IniFile::Document
{
    QString path;
    QMutex mutex;
    std::vector<Line> lines;
    // crlf, bom and finalEol record the file's form at load so that save reproduces it; load
    // resets them on every reload.
    bool crlf = false;
    bool bom = false;
    bool finalEol = true;
    FileStamp stamp;
    bool loaded = false;
    // Counts the open BeginUpdate calls; while it is above zero, changed() only marks the document
    // dirty.
    int updateDepth = 0;
    bool dirty = false;

    // Re-reads the file when someone else changed it since we last saw it.
    // Pending changes of our own win over the disk.
    void refresh()
    {
        if (dirty)
            return;
        const FileStamp now = FileStamp::of(path);
        if (loaded && now == stamp)
            return;
        load(now);
    }

    void load(const FileStamp& now)
    {
        loaded = true;
        stamp = now;
        lines.clear();
        crlf = false;
        bom = false;
        finalEol = true;
        if (!now.exists)
            return;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        QByteArray bytes = f.readAll();
        f.close();
        // The byte-order mark is stripped here and put back by save, so it never reaches the first
        // line's text.
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            bom = true;
            bytes.remove(0, 3);
        }
        if (bytes.isEmpty())
            return;
        // Decoded line by line: one Windows-1250 line in a UTF-8 file must not
        // make the whole file read as Windows-1250.
        const int firstLf = bytes.indexOf('\n');
        // The style comes from the first line only. "a\r\nb\n" counts as CRLF, and since every
        // line's trailing CR is chopped, save writes all lines with that one ending.
        crlf = firstLf > 0 && bytes.at(firstLf - 1) == '\r';
        finalEol = bytes.endsWith('\n');
        QList<QByteArray> parts = bytes.split('\n');
        // "a\nb\n" splits into "a", "b" and an empty last part, dropped here; "a\nb" keeps both
        // parts, and finalEol false keeps save from adding an ending.
        if (finalEol)
            parts.removeLast();
        lines.reserve(parts.size());
        for (QByteArray& p : parts) {
            if (p.endsWith('\r'))
                p.chop(1);
            Line l = parseLine(decodeLine(p));
            l.original = p;
            l.fromFile = true;
            lines.push_back(std::move(l));
        }
    }

    static QString decodeLine(const QByteArray& bytes)
    {
        // Stateless, so each line is judged on its own bytes. Any invalid sequence sends the whole
        // line to the Windows-1250 table, which maps every byte and cannot fail.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (utf8.hasError())
            text = IniFile::DecodeCp1250(bytes);
        return text;
    }

    bool save()
    {
        const QByteArray eol = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        QByteArray bytes;
        for (size_t i = 0; i < lines.size(); ++i) {
            // A file can thus end up with Windows-1250 lines kept beside new UTF-8 ones.
            bytes += lines[i].fromFile ? lines[i].original : lines[i].raw.toUtf8();
            if (i + 1 < lines.size() || finalEol)
                bytes += eol;
        }
        if (bom)
            bytes.prepend("\xEF\xBB\xBF");
        // QSaveFile writes a temporary file and renames it over the target on commit, so a failed
        // write leaves the old file whole; cancelWriting discards the temporary file.
        QSaveFile f(path);
        bool ok = f.open(QIODevice::WriteOnly);
        if (ok)
            ok = f.write(bytes) == bytes.size();
        ok = ok && f.commit();
        if (!ok)
            f.cancelWriting();
        // A failed save keeps dirty set, so refresh keeps the in-memory lines instead of reloading
        // them and a later save retries. The stamp is taken again so that our own write is not
        // later seen as someone else's change.
        dirty = !ok;
        stamp = FileStamp::of(path);
        return ok;
    }

    void changed()
    {
        dirty = true;
        if (updateDepth == 0)
            save();
    }

    // [header, end) ranges of every block of the section, in file order.
    std::vector<std::pair<size_t, size_t>> blocks(const QString& section) const
    {
        std::vector<std::pair<size_t, size_t>> out;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != Line::Section || !sameName(lines[i].name, section))
                continue;
            size_t end = i + 1;
            while (end < lines.size() && lines[end].kind != Line::Section)
                ++end;
            out.emplace_back(i, end);
            // For [A] x [B] y [A] z the blocks of A are (0,2) and (4,6); setting i to end-1 lets
            // the loop's ++i land on the next header.
            i = end - 1;
        }
        return out;
    }

    // Returns the first match in file order across all blocks, which is the occurrence every read
    // returns, or -1.
    long findKey(const QString& section, const QString& key) const
    {
        for (const auto& [from, to] : blocks(section))
            for (size_t i = from + 1; i < to; ++i)
                if (lines[i].kind == Line::Key && sameName(lines[i].name, key))
                    return long(i);
        return -1;
    }

    const Line* value(const QString& section, const QString& key)
    {
        refresh();
        const long i = findKey(section, key);
        return i < 0 ? nullptr : &lines[size_t(i)];
    }

    void write(const QString& sectionIn, const QString& keyIn, const QString& valueIn)
    {
        const QString section = oneLine(sectionIn).trimmed();
        const QString key = oneLine(keyIn).trimmed();
        const QString value = oneLine(valueIn).trimmed();
        // A section or key that is empty after line breaks become blanks and trimming is ignored,
        // and nothing is written.
        if (section.isEmpty() || key.isEmpty())
            return;
        refresh();
        const long found = findKey(section, key);
        if (found >= 0) {
            Line& l = lines[size_t(found)];
            if (l.value == value)
                return;
            // Keeps the key, the '=' and the blanks after it as written, so "Port =  80" set to 81
            // becomes "Port =  81". fromFile false makes save encode this line anew.
            l.raw = l.raw.left(l.valuePos) + value;
            l.value = value;
            l.fromFile = false;
            changed();
            return;
        }
        const Line newLine = parseLine(key + u'=' + value);
        const auto bl = blocks(section);
        if (!bl.empty()) {
            // After the last entry of the section, so blank lines and comments
            // that introduce the next section stay in front of it.
            const auto [from, to] = bl.front();
            // Only the first block receives new keys; when that block holds only a header, the key
            // goes right after it.
            size_t at = from + 1;
            for (size_t i = from + 1; i < to; ++i)
                if (lines[i].kind == Line::Key || lines[i].kind == Line::Other)
                    at = i + 1;
            lines.insert(lines.begin() + long(at), newLine);
        } else {
            if (!lines.empty() && lines.back().kind != Line::Blank)
                lines.push_back(parseLine(QString()));
            lines.push_back(parseLine(u'[' + section + u']'));
            lines.push_back(newLine);
        }
        changed();
    }
};

namespace {

// Guards only the registry; each document's own mutex guards its contents, and this code never
// holds the two together.
QMutex g_registryMutex;

QHash<QString, std::weak_ptr<IniFile::Document>>& registry()
{
    static QHash<QString, std::weak_ptr<IniFile::Document>> docs;
    return docs;
}

} // namespace

IniFile::IniFile(const QString& fileName)
{
    const QString path = canonicalPath(fileName);
    QMutexLocker lock(&g_registryMutex);
    auto& docs = registry();
    // Expired entries are pruned on each construction, so the map does not keep one entry for
    // every path ever opened.
    for (auto it = docs.begin(); it != docs.end();) {
        if (it.value().expired())
            it = docs.erase(it);
        else
            ++it;
    }
    d = docs.value(path).lock();
    if (!d) {
        d = std::make_shared<Document>();
        d->path = path;
        docs.insert(path, d);
    }
}

IniFile::~IniFile()
{
    // The registry holds weak pointers, so use_count counts only IniFile owners, and only the last
    // owner on a path saves the changes an unfinished BeginUpdate left pending.
    QMutexLocker lock(&d->mutex);
    // An update left open by mistake must not lose its writes.
    if (d.use_count() == 1 && d->dirty)
        d->save();
}

QString IniFile::FileName() const
{
    return d->path;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    QMutexLocker lock(&d->mutex);
    const Line* l = d->value(section, key);
    return l ? l->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    QMutexLocker lock(&d->mutex);
    const Line* l = d->value(section, key);
    if (!l)
        return def;
    bool ok = false;
    // Base 10 only: "12abc", "0x10", an empty value and values beyond int all fail and give def.
    const int v = l->value.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // A value such as "true" fails ReadInteger, which then returns def as 1 or 0, so the result is
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    QMutexLocker lock(&d->mutex);
    const Line* l = d->value(section, key);
    double v = 0;
    return l && ParseFloat(l->value, &v) ? v : def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    QMutexLocker lock(&d->mutex);
    d->write(section, key, value);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FormatFloat(value));
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    for (const auto& kv : ReadSectionValues(section))
        keys.append(kv.first);
    return keys;
}

QList<QPair<QString, QString>> IniFile::ReadSectionValues(const QString& section) const
{
    QMutexLocker lock(&d->mutex);
    d->refresh();
    QList<QPair<QString, QString>> out;
    for (const auto& [from, to] : d->blocks(section)) {
        for (size_t i = from + 1; i < to; ++i) {
            const Line& l = d->lines[i];
            if (l.kind != Line::Key)
                continue;
            // A repeated key reads as its first occurrence, so list it once.
            bool seen = false;
            for (const auto& kv : out)
                if (sameName(kv.first, l.name)) {
                    seen = true;
                    break;
                }
            if (!seen)
                out.append({l.name, l.value});
        }
    }
    return out;
}

QStringList IniFile::ReadSections() const
{
    QMutexLocker lock(&d->mutex);
    d->refresh();
    QStringList out;
    for (const Line& l : d->lines)
        if (l.kind == Line::Section && !l.name.isEmpty() && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    return out;
}

bool IniFile::SectionExists(const QString& section) const
{
    QMutexLocker lock(&d->mutex);
    d->refresh();
    return !d->blocks(section).empty();
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    QMutexLocker lock(&d->mutex);
    return d->value(section, key) != nullptr;
}

void IniFile::EraseSection(const QString& section)
{
    QMutexLocker lock(&d->mutex);
    d->refresh();
    const auto bl = d->blocks(section);
    if (bl.empty())
        return;
    // Blocks are removed from the last one backwards, so the indices of earlier blocks stay valid;
    // each block goes together with its header.
    for (auto it = bl.rbegin(); it != bl.rend(); ++it)
        d->lines.erase(d->lines.begin() + long(it->first), d->lines.begin() + long(it->second));
    d->changed();
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    QMutexLocker lock(&d->mutex);
    d->refresh();
    bool any = false;
    // findKey runs again after each erase because the indices shift, so every occurrence of the
    // key in every block is removed.
    for (long i; (i = d->findKey(section, key)) >= 0;) {
        d->lines.erase(d->lines.begin() + i);
        any = true;
    }
    if (any)
        d->changed();
}

void IniFile::BeginUpdate()
{
    QMutexLocker lock(&d->mutex);
    // Refreshed on entry so that a batch starts from the file's current content; once the batch is
    // dirty, no reload happens until it is saved.
    d->refresh();
    ++d->updateDepth;
}

void IniFile::EndUpdate()
{
    QMutexLocker lock(&d->mutex);
    // An EndUpdate without a matching BeginUpdate is ignored; the file is written only when the
    // outermost pair closes and something changed.
    if (d->updateDepth > 0 && --d->updateDepth == 0 && d->dirty)
        d->save();
}

bool IniFile::UpdateFile()
{
    QMutexLocker lock(&d->mutex);
    return !d->dirty || d->save();
}

QString IniFile::FormatFloat(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // Fifteen significant digits, in plain or exponent form as Qt picks: 12.5 gives "12,5", while
    // 1e20 gives "1e+20" and 1e-5 gives "1e-05", which the code below reshapes. Infinities and NaN
    // return as Qt spells them.
    QString s = QString::number(value, 'g', 15);
    if (!std::isfinite(value))
        return s;
    const int e = s.indexOf(u'e');
    QString mantissa = e < 0 ? s : s.left(e);
    mantissa.replace(u'.', u',');
    if (e < 0)
        return mantissa;
    // "1e+20" -> "1E20", "1e-05" -> "1E-5"
    QString exp = s.mid(e + 1);
    const bool negative = exp.startsWith(u'-');
    if (exp.startsWith(u'-') || exp.startsWith(u'+'))
        exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(u'0'))
        exp.remove(0, 1);
    return mantissa + u'E' + (negative ? QStringLiteral("-") : QString()) + exp;
}

bool IniFile::ParseFloat(const QString& text, double* value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.contains(u',')) {
        // A comma is the decimal separator; with a point as well the text is
        // ambiguous (grouping?) and is refused rather than misread.
        if (t.contains(u'.'))
            return false;
        t.replace(u',', u'.');
    }
    bool ok = false;
    // The C locale fixes '.' as the separator whatever the system locale is, so "1E20" and "1E-5"
    // from FormatFloat parse back; results that are not finite are refused.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Bytes below 0x80 map to the same code point and the rest go through kCp1250High, so each byte
// yields one character and the output has the input's length.
QString IniFile::DecodeCp1250(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* p = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = b < 0x80 ? QChar(b) : QChar(kCp1250High[b - 0x80]);
    }
    return out;
}
