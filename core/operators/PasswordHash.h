#pragma once
// Operator passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
#include <QString>

namespace db { class Database; }

// Iterations for new hashes; slow enough to make guessing expensive.
constexpr int PasswordHashIterations = 600000;
// Widest text HashPassword produces (the Haslo column must hold it).
constexpr int PasswordHashMaxLength = 100;

// A fresh random salt every call, so equal passwords give different texts.
// Throws std::runtime_error when the system cannot give random bytes.
QString HashPassword(const QString& password, int iterations = PasswordHashIterations);

// True when `password` matches `stored`. A stored text that is not one of our
// hashes is a password left from before hashing (an empty one above all, for
// an operator who never set one) and is compared as it stands; the caller
// should then replace it with a hash. Comparison takes the same time wherever
// the texts differ.
bool VerifyPassword(const QString& password, const QString& stored);

// True when `stored` is in the hash format (not a left-over clear password).
bool IsPasswordHash(const QString& stored);

// Replaces every operator password still in the clear (left from older data)
// by its hash, in one transaction. Run whenever a data file is opened, so no
// clear password waits on disk for its operator's next login.
void HashClearPasswords(db::Database& database);
