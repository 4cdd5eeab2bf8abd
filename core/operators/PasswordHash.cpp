/*
 * Hashes operator passwords with PBKDF2-HMAC-SHA256 through OpenSSL into the text
 * "scheme$iterations$salt$hash", and checks a typed password against such a text or against a
 * clear password left from older data. Parse is the one test of the format: HashPassword writes
 * what Parse accepts, IsPasswordHash asks only Parse, and VerifyPassword derives again with the
 * stored salt and count. HashClearPasswords reads every Operator row first, closes the read, and
 * then rewrites the rows that are not hashes inside one transaction.
 */
#include "core/operators/PasswordHash.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>
#include <stdexcept>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// A stored count beyond this is damage or mischief: refuse instead of hanging.
constexpr int MaxIterations = 10000000;

// The key is the UTF-8 bytes of the password, and the result is always HashBytes long; OpenSSL
// reports success with 1, and anything else throws.
QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(),
                          iterations, EVP_sha256(), out.size(),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

// CRYPTO_memcmp needs equal lengths, so the sizes are checked first; for equal sizes the time does
// not depend on where the bytes differ.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool Parse(const QString& stored, Parsed& p)
{
    // Base64 never contains '$', so a good text splits into exactly four parts; a fifth part means
    // the text is damaged.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    bool ok = false;
    p.iterations = parts[1].toInt(&ok);
    // ok rejects non-digits and overflow. The bounds are the ones HashPassword enforces, so
    // whatever it writes also parses.
    if (!ok || p.iterations < 1 || p.iterations > MaxIterations)
        return false;
    // With this option a stray character makes decoding fail instead of being skipped. The hash
    // must be exactly HashBytes long; the salt may be any non-empty length.
    const auto opts = QByteArray::AbortOnBase64DecodingErrors;
    auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), opts);
    auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), opts);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != HashBytes)
        return false;
    p.salt = salt.decoded;
    p.hash = hash.decoded;
    return true;
}

} // namespace

QString HashPassword(const QString& password, int iterations)
{
    if (iterations < 1 || iterations > MaxIterations)
        throw std::invalid_argument("bad PBKDF2 iteration count");
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    const QByteArray hash = Derive(password, salt, iterations);
    // The widest text is 13 scheme characters, 3 '$', 8 digits for MaxIterations, 24 for the
    // base64 salt and 44 for the base64 hash, which makes 92, within PasswordHashMaxLength.
    return Scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
         + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
         + QString::fromLatin1(hash.toBase64());
}

bool IsPasswordHash(const QString& stored)
{
    Parsed p;
    return Parse(stored, p);
}

bool VerifyPassword(const QString& password, const QString& stored)
{
    Parsed p;
    if (Parse(stored, p))
        return SameBytes(Derive(password, p.salt, p.iterations), p.hash);
    // Without this check, a damaged hash would be compared as a clear password, and typing the
    // damaged text itself would match.
    if (stored.startsWith(Scheme + QLatin1Char('$')))
        return false;   // a damaged hash never matches anything
    // Compares the plain UTF-8 bytes, so an empty stored text matches only an empty password.
    return SameBytes(password.toUtf8(), stored.toUtf8());
}

void HashClearPasswords(db::Database& database)
{
    db::Query read(database);
    read.setSql(QStringLiteral("SELECT UserNo, Haslo FROM Operator"));
    read.open();
    QList<QPair<int, QString>> clear;
    // All rows are gathered and the read is closed before the transaction begins, so no update
    // runs while this statement is still reading the table.
    for (; !read.eof(); read.next())
        if (!IsPasswordHash(read.asString(QStringLiteral("Haslo"))))
            clear.append({read.asInt(QStringLiteral("UserNo")), read.asString(QStringLiteral("Haslo"))});
    read.close();
    // With nothing to rewrite, no transaction is opened.
    if (clear.isEmpty())
        return;
    db::Transaction transaction(database);
    db::Query update(database);
    update.setSql(QStringLiteral("UPDATE Operator SET Haslo = :Haslo WHERE UserNo = :UserNo"));
    for (const auto& [userNo, password] : clear) {
        update.setParam(QStringLiteral("Haslo"), HashPassword(password));
        update.setParam(QStringLiteral("UserNo"), userNo);
        update.exec();
    }
    // Commit is reached only after every collected row was updated; an exception from exec or
    // HashPassword skips it.
    transaction.commit();
}
