#include "platform/ui/HelpSearch.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using ui::HelpSearch;

struct Inflection
{
    const char* typed;
    const char* forms;   // other endings of the same word, space-separated
};

void PrintTo(const Inflection& c, std::ostream* os)
{
    *os << c.typed;
}

class StemFindsEveryEnding : public ::testing::TestWithParam<Inflection>
{
};

// Whatever ending the user types, every other ending of the word starts with
// its stem, also where the last consonant changes (korekcie, rejestrze).
TEST_P(StemFindsEveryEnding, AsThePrefixOfEachForm)
{
    const Inflection& c = GetParam();
    const QString stem = ui::PolishStem(ui::FoldPolish(QString::fromUtf8(c.typed)));
    const QStringList forms = QString::fromUtf8(c.forms).split(QLatin1Char(' '));
    for (const QString& form : forms) {
        EXPECT_TRUE(ui::FoldPolish(form).startsWith(stem)) << form.toStdString() << " does not start with "
                                                           << stem.toStdString();
        // Typed in that form, the word still finds the one first typed.
        const QString other = ui::PolishStem(ui::FoldPolish(form));
        EXPECT_TRUE(ui::FoldPolish(QString::fromUtf8(c.typed)).startsWith(other)) << form.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Polish, StemFindsEveryEnding,
    ::testing::Values(Inflection{"kopia", "kopii kopię kopie kopią kopiach kopiami kopiom"},
                      Inflection{"zapasowa", "zapasowych zapasowej zapasową zapasowe zapasowymi zapasowego"},
                      Inflection{"korekta", "korekty korektę korektą korekcie korekt korektach korektami"},
                      Inflection{"rejestr", "rejestru rejestrem rejestrze rejestry rejestrów rejestrach"},
                      Inflection{"podatek", "podatku podatkiem podatki podatków"},
                      Inflection{"kontrahent", "kontrahenta kontrahenci kontrahentów kontrahentowi"},
                      Inflection{"faktura", "faktury fakturze fakturę fakturą faktur fakturami"},
                      Inflection{"usuwanie", "usuwania usuwaniu usuwaniem"}),
    [](const ::testing::TestParamInfo<Inflection>& info) { return std::string(info.param.typed); });

TEST(PolishStem, ShortWordsAndMarks)
{
    EXPECT_EQ(ui::FoldPolish(QStringLiteral("Kopią ŁĄKĘ Źródło")), QStringLiteral("kopia lake zrodlo"));
    // Words of three letters stay whole, and a stem keeps three letters at least.
    EXPECT_EQ(ui::PolishStem(QStringLiteral("vat")), QStringLiteral("vat"));
    EXPECT_EQ(ui::PolishStem(QStringLiteral("kasa")), QStringLiteral("kas"));
    EXPECT_EQ(ui::PolishStem(QStringLiteral("data")), QStringLiteral("dat"));
}

// Three small pages: every word must be on a page, in any ending; a page
// whose title holds the words comes first; similar words are not the same.
TEST(HelpSearch, FindsPagesHoldingEveryWordInAnyEnding)
{
    HelpSearch search;
    const QUrl backup(QStringLiteral("qthelp://t/p/kopia.html"));
    const QUrl removal(QStringLiteral("qthelp://t/p/usuwanie.html"));
    const QUrl letters(QStringLiteral("qthelp://t/p/koperty.html"));
    search.addPage(removal, QStringLiteral("<html><head><title>Usuwanie kopii</title></head><body>"
                                           "<p>Stare kopie zapasowe usuniesz z dysku. Usuwanie kopii zapasowych "
                                           "jest nieodwracalne; kopii zapasowych nie da się odtworzyć.</p>"
                                           "</body></html>"));
    search.addPage(backup, QStringLiteral("<html><head><title>Kopia zapasowa</title></head><body>"
                                          "<p>Kopię zapasową zrób przed korektą danych.</p></body></html>"));
    search.addPage(letters, QStringLiteral("<html><head><title>Koperty</title></head><body>"
                                           "<p>Koperta z kopertami; zapas kopert w rejestrze.</p></body></html>"));

    auto urls = [&](const char* words) {
        QList<QUrl> out;
        for (const HelpSearch::Hit& h : search.find(QString::fromUtf8(words)))
            out << h.url;
        return out;
    };
    // The title page first, though the other one names the words more often.
    EXPECT_EQ(urls("kopia zapasowa"), (QList<QUrl>{backup, removal}));
    EXPECT_EQ(urls("kopii zapasowych"), (QList<QUrl>{backup, removal}));
    EXPECT_EQ(urls("KOPIĄ ZAPASOWĄ"), (QList<QUrl>{backup, removal}));
    EXPECT_EQ(urls("korekcie"), QList<QUrl>{backup});
    EXPECT_EQ(urls("rejestr"), QList<QUrl>{letters});
    // Every word must be found: "zapasowa" alone is on two pages, with "koperta" on none.
    EXPECT_EQ(urls("koperta zapasowa"), QList<QUrl>{});
    EXPECT_EQ(urls("usuwania"), QList<QUrl>{removal});
    EXPECT_TRUE(urls("  ,;  ").isEmpty());

    const QList<HelpSearch::Hit> hits = search.find(QStringLiteral("nieodwracalny"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].title, QStringLiteral("Usuwanie kopii"));
    EXPECT_TRUE(hits[0].snippet.contains(QStringLiteral("jest nieodwracalne"))) << hits[0].snippet.toStdString();
}

} // namespace
