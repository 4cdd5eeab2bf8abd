/*
 * Checks the password-hash helpers on their own. HashPassword gives four $-separated parts, the
 * second being the iteration count, 600000 by default. Two hashes of the same password differ.
 * VerifyPassword matches only the exact password. Fields that IsPasswordHash rejects are compared
 * as clear text, and damaged hashes never match.
 */
#include "core/operators/PasswordHash.h"

#include <gtest/gtest.h>
#include <QStringList>

// A low count keeps the format tests quick; the default count is used once.
constexpr int FewIterations = 1000;

TEST(PasswordHash, DefaultHashVerifiesAndFitsTheColumn)
{
    const QString h = HashPassword(QStringLiteral("Zażółć123"));
    EXPECT_TRUE(IsPasswordHash(h));
    // The default hash must fit within PasswordHashMaxLength.
    EXPECT_LE(h.size(), PasswordHashMaxLength);
    EXPECT_TRUE(h.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("Zażółć123"), h));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("zażółć123"), h));
}

TEST(PasswordHash, SaltMakesEveryHashDifferentAndHidesThePassword)
{
    const QString a = HashPassword(QStringLiteral("tajne"), FewIterations);
    const QString b = HashPassword(QStringLiteral("tajne"), FewIterations);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("tajne")));
    EXPECT_FALSE(a.contains(QString::fromLatin1(QByteArray("tajne").toBase64())));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("tajne"), a));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("tajne"), b));
}

TEST(PasswordHash, MatchesOnlyTheExactPassword)
{
    const QString h = HashPassword(QStringLiteral("Abc"), FewIterations);
    const QString empty = HashPassword(QString(), FewIterations);
    // Only the exact spelling verifies; another case, a trailing space, a shorter prefix or an
    // empty entry all fail.
    for (const auto& [typed, match] : std::initializer_list<std::pair<const char*, bool>>{
             {"Abc", true}, {"abc", false}, {"ABC", false}, {"Abc ", false}, {"", false}, {"Ab", false}})
        EXPECT_EQ(VerifyPassword(QString::fromUtf8(typed), h), match) << typed;
    // A hash of the empty password verifies an empty entry but not a space.
    EXPECT_TRUE(VerifyPassword(QString(), empty));
    EXPECT_FALSE(VerifyPassword(QStringLiteral(" "), empty));
}

TEST(PasswordHash, ClearTextLeftFromOlderDataIsComparedExactly)
{
    // An operator added before hashing, never given a password, has an empty field.
    EXPECT_TRUE(VerifyPassword(QString(), QString()));
    // Clear text is compared case-sensitively, and neither a clear value nor an empty field counts
    // as a hash.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QString()));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("stare"), QStringLiteral("stare")));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("Stare"), QStringLiteral("stare")));
    EXPECT_FALSE(IsPasswordHash(QStringLiteral("stare")));
    EXPECT_FALSE(IsPasswordHash(QString()));
}

TEST(PasswordHash, DamagedHashNeverMatches)
{
    const QString h = HashPassword(QStringLiteral("pw"), FewIterations);
    QStringList parts = h.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    // The cases zero the count, make it too large, cut the last part to ten characters, replace
    // the third part with !! and drop the last part.
    const QStringList damaged = {
        parts[0] + "$0$" + parts[2] + "$" + parts[3],            // no iterations
        parts[0] + "$99999999999$" + parts[2] + "$" + parts[3],  // absurd count
        parts[0] + "$" + parts[1] + "$" + parts[2] + "$" + parts[3].left(10),
        parts[0] + "$" + parts[1] + "$!!$" + parts[3],
        parts[0] + "$" + parts[1] + "$" + parts[2],
    };
    for (const QString& d : damaged) {
        EXPECT_FALSE(IsPasswordHash(d)) << d.toStdString();
        EXPECT_FALSE(VerifyPassword(QStringLiteral("pw"), d)) << d.toStdString();
        // A damaged hash does not even match itself, so a string shaped like a hash is never
        // compared as clear text.
        EXPECT_FALSE(VerifyPassword(d, d)) << d.toStdString();
    }
}
