/*
 * Reads and writes the backup container's fixed-size header and per-file records, and provides the
 * helpers that creating and restoring a backup share. Text fields are converted to and from code
 * page 1250 through a reverse map built once from IniFile's decoder. SHA-256 sums are stored in
 * the unused tail of a short-text field behind a four-byte mark, so a decoder finds them only
 * where the text's length leaves room and the mark is present. RecordForSum and HeaderSeal define
 * exactly which bytes those sums cover. The rest handles non-blocking opening of regular files,
 * day-number dates, case-insensitive masks and counted byte copies.
 */
#include "core/backup/BackUpArchive.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

// Built once, on first call, by decoding every byte from 0x80 to 0xFF on its own. A byte that
// yields a replacement character or more than one character gets no entry, so no character can be
// encoded to it.
const QHash<char16_t, char>& Cp1250Encoder()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        // Bytes below 0x80 are left out because ToCp1250 passes ASCII through unchanged.
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QString c = IniFile::DecodeCp1250(QByteArray(1, char(b)));
            if (c.size() == 1 && c[0] != QChar(0xFFFD))
                m.insert(c[0].unicode(), char(b));
        }
        return m;
    }();
    return map;
}

// Returns false for a character with no code page 1250 byte, or when the result is longer than 255
// bytes, the most a length byte can count. On false, `out` may hold a partial result.
bool ToCp1250(const QString& text, QByteArray* out)
{
    out->clear();
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out->append(char(c.unicode()));
            continue;
        }
        auto it = Cp1250Encoder().find(c.unicode());
        if (it == Cp1250Encoder().end())
            return false;
        out->append(it.value());
    }
    return out->size() <= 255;
}

// The field must have 256 bytes. Bytes after the text are left as they were, and the Encode
// functions zero them beforehand, which is what keeps a sum's tail clear.
void PutShortText(char* field, const QString& text)
{
    QByteArray bytes;
    if (!ToCp1250(text, &bytes))
        throw BackUpError(QStringLiteral("Nazwa \"%1\" nie mieści się w kopii zapasowej.").arg(text));
    field[0] = char(bytes.size());
    std::memcpy(field + 1, bytes.constData(), size_t(bytes.size()));
}

QString GetShortText(const char* field)
{
    // The length is read unsigned, so it ranges from 0 to 255 and stays inside the 256-byte field.
    const int len = static_cast<unsigned char>(field[0]);
    return IniFile::DecodeCp1250(QByteArray(field + 1, len));
}

void PutInt(char* at, qint32 v) { qToLittleEndian(v, at); }
qint32 GetInt(const char* at) { return qFromLittleEndian<qint32>(at); }

// The sums sit at the end of a 256-byte short-text field, behind a mark, and
// only where the text leaves them room.
constexpr char kSumMark[4] = {'Q', 'W', 'S', '1'};
// Worked offsets: a record tail is 4+32 = 36 bytes and starts at 256+256-36 = 476, inside Folder.
// A header tail is 4+8+32 = 44 bytes and starts at 8+256-44 = 220, inside Info.
constexpr int kFieldSize = 256;
constexpr int kRecordTail = int(sizeof kSumMark) + kSumSize;              // mark, sum
constexpr int kHeaderTail = int(sizeof kSumMark) + 8 + kSumSize;          // mark, body length, seal
constexpr int kRecordTailAt = 256 + kFieldSize - kRecordTail;             // in the Folder field
constexpr int kHeaderTailAt = 8 + kFieldSize - kHeaderTail;               // in the Info field

// The length byte must be below 256-tail, so the text ends before the tail. For example, a Folder
// of 219 bytes leaves the tail free at field byte 220, while 220 bytes does not.
bool TailFree(const char* field, int tail)
{
    return static_cast<unsigned char>(field[0]) < kFieldSize - tail;
}

bool HasMark(const char* at) { return std::memcmp(at, kSumMark, sizeof kSumMark) == 0; }

} // namespace

bool FitsShortText(const QString& text)
{
    QByteArray bytes;
    return ToCp1250(text, &bytes);
}

// Layout: Created as a little-endian double at 0, Info at 8, PackType at 264, FileCount at 268,
// DiskNo at 272, Continued at 276, and bytes 277 to 279 zero. A header with an empty Seal carries
// no tail, and BodyLength is then not written.
QByteArray EncodeHeader(const Header& h)
{
    QByteArray b(kHeaderSize, '\0');
    char* p = b.data();
    qToLittleEndian(h.Created, p);
    PutShortText(p + 8, h.Info);
    PutInt(p + 264, h.PackType);
    PutInt(p + 268, h.FileCount);
    PutInt(p + 272, h.DiskNo);
    p[276] = char(h.Continued);
    // A seal is written only when it has exactly 32 bytes and Info is short enough. Otherwise the
    // function throws instead of overwriting text.
    if (!h.Seal.isEmpty()) {
        if (h.Seal.size() != kSumSize || !TailFree(p + 8, kHeaderTail))
            throw BackUpError(QStringLiteral("Opis kopii zapasowej nie zostawia miejsca na sumę kontrolną."));
        char* t = p + kHeaderTailAt;
        std::memcpy(t, kSumMark, sizeof kSumMark);
        qToLittleEndian(h.BodyLength, t + sizeof kSumMark);
        std::memcpy(t + sizeof kSumMark + 8, h.Seal.constData(), kSumSize);
    }
    return b;
}

// Layout: Name at 0, Folder at 256, PackType at 512, Size at 516. Sum, when present, goes into
// Folder's tail at 476.
QByteArray EncodeRecord(const Record& r)
{
    QByteArray b(kRecordSize, '\0');
    char* p = b.data();
    PutShortText(p, r.Name);
    PutShortText(p + 256, r.Folder);
    PutInt(p + 512, r.PackType);
    PutInt(p + 516, r.Size);
    if (!r.Sum.isEmpty()) {
        if (r.Sum.size() != kSumSize || !TailFree(p + 256, kRecordTail))
            throw BackUpError(QStringLiteral("Nazwa folderu \"%1\" nie zostawia miejsca na sumę kontrolną.").arg(r.Folder));
        std::memcpy(p + kRecordTailAt, kSumMark, sizeof kSumMark);
        std::memcpy(p + kRecordTailAt + sizeof kSumMark, r.Sum.constData(), kSumSize);
    }
    return b;
}

// Zeroes the 36 tail bytes, mark included. A record hashed before its sum was inserted therefore
// gives the same bytes as the stored record with its sum. Input shorter than a record is returned
// unchanged.
QByteArray RecordForSum(const QByteArray& encodedRecord)
{
    QByteArray b = encodedRecord.left(kRecordSize);
    if (b.size() == kRecordSize)
        std::memset(b.data() + kRecordTailAt, 0, kRecordTail);
    return b;
}

// The context is created and initialised once. An instance computes a single digest, since
// result() finalises it.
Sha256::Sha256() : m_ctx(EVP_MD_CTX_new())
{
    if (!m_ctx || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha256(), nullptr) != 1)
        throw BackUpError(QStringLiteral("Nie można obliczyć sumy kontrolnej."));
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }

// Zero or negative sizes add nothing.
void Sha256::add(const char* data, qint64 size)
{
    if (size > 0)
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, size_t(size));
}

QByteArray Sha256::result()
{
    QByteArray out(kSumSize, '\0');
    unsigned int len = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), reinterpret_cast<unsigned char*>(out.data()), &len);
    return out;
}

// The hash covers 24 little-endian bytes (Created, PackType, FileCount, BodyLength), then each
// record sum in order. Info is not covered, and neither are DiskNo or Continued. Reordering,
// adding or dropping a record therefore changes the seal.
QByteArray HeaderSeal(const Header& h, const QList<QByteArray>& recordSums)
{
    // DiskNo and Continued differ from medium to medium; the rest is the archive's.
    Sha256 sum;
    char fixed[8 + 4 + 4 + 8];
    qToLittleEndian(h.Created, fixed);
    qToLittleEndian(h.PackType, fixed + 8);
    qToLittleEndian(h.FileCount, fixed + 12);
    qToLittleEndian(h.BodyLength, fixed + 16);
    sum.add(fixed, sizeof fixed);
    for (const QByteArray& r : recordSums)
        sum.add(r);
    return sum.result();
}

// Checks only the length, not the values; ReadHeader applies range checks. Seal and BodyLength are
// reset first, so a header without a tail never keeps values from an earlier decode.
bool DecodeHeader(const QByteArray& bytes, Header* h)
{
    if (bytes.size() < kHeaderSize)
        return false;
    const char* p = bytes.constData();
    h->Created = qFromLittleEndian<double>(p);
    h->Info = GetShortText(p + 8);
    h->PackType = GetInt(p + 264);
    h->FileCount = GetInt(p + 268);
    h->DiskNo = GetInt(p + 272);
    h->Continued = quint8(p[276]);
    h->Seal.clear();
    h->BodyLength = 0;
    if (TailFree(p + 8, kHeaderTail) && HasMark(p + kHeaderTailAt)) {
        h->BodyLength = qFromLittleEndian<qint64>(p + kHeaderTailAt + sizeof kSumMark);
        h->Seal = QByteArray(p + kHeaderTailAt + sizeof kSumMark + 8, kSumSize);
    }
    return true;
}

// Sum is reset first and filled only when Folder leaves room and the mark is in place. Otherwise
// the record counts as one without a sum.
bool DecodeRecord(const QByteArray& bytes, Record* r)
{
    if (bytes.size() < kRecordSize)
        return false;
    const char* p = bytes.constData();
    r->Name = GetShortText(p);
    r->Folder = GetShortText(p + 256);
    r->PackType = GetInt(p + 512);
    r->Size = GetInt(p + 516);
    r->Sum.clear();
    if (TailFree(p + 256, kRecordTail) && HasMark(p + kRecordTailAt))
        r->Sum = QByteArray(p + kRecordTailAt + sizeof kSumMark, kSumSize);
    return true;
}

bool OpenRegularFile(QFile& file, const QString& path)
{
    // Non-blocking, so that a FIFO or a device never hangs the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening a FIFO with O_RDONLY would wait for a writer; O_NONBLOCK returns at once so the file
    // type can be checked.
    if (fd < 0)
        return false;
    struct stat st;
    // F_SETFL 0 clears O_NONBLOCK again, so later reads from the regular file block normally.
    // Anything that is not a regular file is closed and refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return false;
    }
    file.setFileName(path);
    // With AutoCloseHandle, QFile owns the descriptor from here on. Only when QFile refuses it
    // does this function close it itself.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool ReadHeader(const QString& path, Header* h)
{
    QFile f;
    if (!OpenRegularFile(f, path))
        return false;
    if (!DecodeHeader(f.read(kHeaderSize), h))
        return false;
    // Beyond decoding, the header must have a finite, positive date below the fixed bound, a disk
    // number of at least 1, a non-negative file count, Continued of 0 or 1, and PackType of 0 or
    // 1. Anything else is treated as no archive.
    return std::isfinite(h->Created) && h->Created > 0 && h->Created < 2958466 && h->DiskNo >= 1
           && h->FileCount >= 0 && h->Continued <= 1 && (h->PackType == 0 || h->PackType == 1);
}

// Whole days since 30.12.1899 plus the fraction of the day. For example, 31.12.1899 at 12:00 gives
// 1 + 43200000/86400000 = 1.5. The QDateTime's own date and time are used as they stand, with no
// zone conversion.
double ToDayNumber(const QDateTime& local)
{
    const QDate epoch(1899, 12, 30);
    const QTime t = local.time();
    return double(epoch.daysTo(local.date())) + double(t.msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime FromDayNumber(double days)
{
    // Any eight bytes may stand in a header: one that names no day the
    // calendar holds gives no date rather than an undefined conversion.
    if (!std::isfinite(days) || std::fabs(days) > 1e12)
        return QDateTime();
    // floor keeps the fraction positive for dates before the epoch. For example, -0.25 gives whole
    // -1 and ms 64800000, which is 29.12.1899 at 18:00.
    const qint64 whole = qint64(std::floor(days));
    const qint64 ms = qint64(std::llround((days - double(whole)) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(whole), QTime(0, 0)).addMSecs(ms);
}

QString ListText(const Header& h)
{
    const QDateTime dt = FromDayNumber(h.Created);
    return dt.toString(QStringLiteral("dd.MM.yy")) + QStringLiteral("    ") + dt.toString(QStringLiteral("hh:mm"));
}

namespace {

// Recursive matching in which '*' tries every split of the remaining name, the empty one first.
// '?' matches any single character, and other characters must match after case folding. For
// example, "a*.db" matches "Abc.DB".
bool Glob(const QChar* m, const QChar* mEnd, const QChar* n, const QChar* nEnd)
{
    while (m != mEnd) {
        if (*m == QLatin1Char('*')) {
            for (const QChar* k = n;; ++k) {
                if (Glob(m + 1, mEnd, k, nEnd))
                    return true;
                if (k == nEnd)
                    return false;
            }
        }
        if (n == nEnd)
            return false;
        if (*m != QLatin1Char('?') && m->toCaseFolded() != n->toCaseFolded())
            return false;
        ++m;
        ++n;
    }
    return n == nEnd;
}

} // namespace

bool MaskMatches(const QString& mask, const QString& name)
{
    // Handled separately because Glob would require a dot. Here "*.*" also takes names without
    // one.
    if (mask == QLatin1String("*.*"))
        return true;
    return Glob(mask.constData(), mask.constData() + mask.size(), name.constData(), name.constData() + name.size());
}

QStringList MatchingFiles(const QString& folder, const QString& mask)
{
    QStringList out;
    // An empty folder gives no files, rather than QDir's reading of an empty path as the current
    // folder.
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    // Regular files only: a FIFO or a device named like an archive is no archive.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (MaskMatches(mask, name))
            out << name;
    return out;
}

// Reads into a 64 KiB buffer, never more than is left. A read of zero or less before `count` is
// reached means the input ended early.
void CopyBytes(QIODevice& in, QIODevice& out, qint64 count, const QString& shortRead,
               const std::function<void()>& tick, Sha256* sum)
{
    QByteArray buf(1 << 16, Qt::Uninitialized);
    qint64 left = count;
    int blocks = 0;
    while (left > 0) {
        const qint64 n = in.read(buf.data(), std::min<qint64>(left, buf.size()));
        if (n <= 0)
            throw BackUpError(shortRead);
        if (out.write(buf.constData(), n) != n)
            throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(out.objectName()));
        if (sum)
            sum->add(buf.constData(), n);
        left -= n;
        // tick runs on every 64th block, which is about every 4 MiB when blocks are full.
        if (tick && ++blocks % 64 == 0)
            tick();
    }
}

// Reads until end of file; only a negative read is an error. The source is opened through
// OpenRegularFile, so a FIFO or device is refused instead of blocking.
void CopyFileBlocks(const QString& source, const QString& dest)
{
    QFile in;
    if (!OpenRegularFile(in, source))
        throw BackUpError(QStringLiteral("Nie można otworzyć pliku %1.").arg(source));
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BackUpError(QStringLiteral("Nie można utworzyć pliku %1.").arg(dest));
    char buf[2048];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n < 0)
            throw BackUpError(QStringLiteral("Błąd odczytu pliku %1.").arg(source));
        if (n == 0)
            break;
        if (out.write(buf, n) != n)
            throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(dest));
    }
    // Both flush and close are checked, because buffered bytes may fail to reach the disk only at
    // that point.
    if (!out.flush())
        throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(dest));
    out.close();
    if (out.error() != QFile::NoError)
        throw BackUpError(QStringLiteral("Błąd zapisu pliku %1.").arg(dest));
}

} // namespace backup
