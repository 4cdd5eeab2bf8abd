#pragma once
// The backup container: a 280-byte header, then per file a 520-byte record and
// the file's packed bytes. Integers are little-endian 32-bit; short texts are a
// length byte and up to 255 characters of code page 1250.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace backup {

// A failed backup or restore step; message() is Polish and fit to show.
class BackUpError : public std::runtime_error
{
public:
    explicit BackUpError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

constexpr int kHeaderSize = 280;
constexpr int kRecordSize = 520;

// The checksums ride in bytes the format calls insignificant (the unused
// tail of a short-text field), so other readers of the format see the
// archive unchanged. An archive of an older version has none.
constexpr int kSumSize = 32;   // SHA-256

struct Header
{
    double Created = 0;     // days since 30.12.1899, the fraction being the time of day
    QString Info;
    qint32 PackType = 0;    // 0 plain copy, 1 ZIP
    qint32 FileCount = 0;
    qint32 DiskNo = 1;
    quint8 Continued = 0;
    // In the tail of Info: the body's length (everything after the header)
    // and a sum over the fields that do not change from medium to medium and
    // every record's sum. Empty Seal: the archive carries no sums.
    qint64 BodyLength = 0;
    QByteArray Seal;
};

struct Record
{
    QString Name;
    QString Folder;
    qint32 PackType = 0;
    qint32 Size = 0;
    // In the tail of Folder: a sum over the record (this field zeroed) and
    // its packed bytes. Empty: none.
    QByteArray Sum = {};
};

// False when the text does not fit 255 bytes of code page 1250.
bool FitsShortText(const QString& text);
// Throw BackUpError when a text does not fit.
QByteArray EncodeHeader(const Header& h);
QByteArray EncodeRecord(const Record& r);
// SHA-256 through the system's crypto library (it uses the processor's SHA
// instructions where they exist: a backup hashes every byte it writes).
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qint64 size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    QByteArray result();

private:
    void* m_ctx;
};

// The record's own bytes as they enter its Sum: the sum's room zeroed.
QByteArray RecordForSum(const QByteArray& encodedRecord);
// The Seal of a header whose records carry `recordSums`, in order.
QByteArray HeaderSeal(const Header& h, const QList<QByteArray>& recordSums);

// False when the bytes are too short.
bool DecodeHeader(const QByteArray& bytes, Header* h);
bool DecodeRecord(const QByteArray& bytes, Record* r);
// Opens a regular file for reading without ever blocking; false for anything
// else (a FIFO, a device, a folder) or when it cannot be opened.
bool OpenRegularFile(QFile& file, const QString& path);
// Reads the first 280 bytes of a file; false when it cannot.
bool ReadHeader(const QString& path, Header* h);

double ToDayNumber(const QDateTime& local);
// An invalid QDateTime where `days` names no day the calendar holds.
QDateTime FromDayNumber(double days);
// "dd.mm.yy    hh:mm": how an archive is listed for choosing and deleting.
QString ListText(const Header& h);

// "*" and "?" masks, compared without regard to case; "*.*" takes every name.
bool MaskMatches(const QString& mask, const QString& name);
// Files (not folders, not hidden) of `folder` matching `mask`, sorted by name.
QStringList MatchingFiles(const QString& folder, const QString& mask);

// Copies exactly `count` bytes from `in` at its position to `out`, adding
// them to `sum` when given and calling `tick` now and then. Throws
// BackUpError: `shortRead` when `in` ends early, else a write error naming
// `out` by its objectName.
void CopyBytes(QIODevice& in, QIODevice& out, qint64 count, const QString& shortRead,
               const std::function<void()>& tick = {}, Sha256* sum = nullptr);

// Copies a file through a 2048-byte buffer; a failing open, read, write or
// close throws BackUpError.
void CopyFileBlocks(const QString& source, const QString& dest);

} // namespace backup
