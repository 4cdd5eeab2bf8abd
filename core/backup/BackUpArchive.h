#pragma once
// The backup container: a 280-byte header, then per file a 520-byte record and
// the file's packed bytes. Integers are little-endian 32-bit; short texts are a
// length byte and up to 255 characters of code page 1250.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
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

struct Header
{
    double Created = 0;     // days since 30.12.1899, the fraction being the time of day
    QString Info;
    qint32 PackType = 0;    // 0 plain copy, 1 ZIP
    qint32 FileCount = 0;
    qint32 DiskNo = 1;
    quint8 Continued = 0;
};

struct Record
{
    QString Name;
    QString Folder;
    qint32 PackType = 0;
    qint32 Size = 0;
};

// False when the text does not fit 255 bytes of code page 1250.
bool FitsShortText(const QString& text);
// Throw BackUpError when a text does not fit.
QByteArray EncodeHeader(const Header& h);
QByteArray EncodeRecord(const Record& r);
// False when the bytes are too short.
bool DecodeHeader(const QByteArray& bytes, Header* h);
bool DecodeRecord(const QByteArray& bytes, Record* r);
// Opens a regular file for reading without ever blocking; false for anything
// else (a FIFO, a device, a folder) or when it cannot be opened.
bool OpenRegularFile(QFile& file, const QString& path);
// Reads the first 280 bytes of a file; false when it cannot.
bool ReadHeader(const QString& path, Header* h);

double ToDayNumber(const QDateTime& local);
QDateTime FromDayNumber(double days);
// "dd.mm.yy    hh:mm": how an archive is listed for choosing and deleting.
QString ListText(const Header& h);

// "*" and "?" masks, compared without regard to case; "*.*" takes every name.
bool MaskMatches(const QString& mask, const QString& name);
// Files (not folders, not hidden) of `folder` matching `mask`, sorted by name.
QStringList MatchingFiles(const QString& folder, const QString& mask);

// Copies a file through a 2048-byte buffer; a failing open, read, write or
// close throws BackUpError.
void CopyFileBlocks(const QString& source, const QString& dest);

} // namespace backup
