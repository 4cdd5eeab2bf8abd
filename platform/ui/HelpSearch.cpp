/*
 * Indexes help pages as folded words with their positions in the plain text. A query is answered
 * by folding and stemming each typed word, then keeping the pages where every stem starts some
 * word of the text or the title. Folding lowers the case and drops the marks split off the
 * letters; stemming chops one ending from a fixed list, then a final consonant that endings
 * change. Hits rank title matches first, then by occurrence count, then by title, each with a
 * snippet around the first body match of the earliest stem found there.
 */
#include "platform/ui/HelpSearch.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <algorithm>

namespace ui {

namespace {

const QRegularExpression& wordPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"([\p{L}\p{N}]+)"));
    return pattern;
}

// Case and number endings of nouns and adjectives, folded, longest first.
const char* const kEndings[] = {"ami", "ach", "ych", "ymi", "imi", "ego", "emu", "owi", "ich", "iem",
                                "om",  "ow",  "ej",  "ym",  "im",  "em",  "ie",  "a",   "e",   "i",
                                "o",   "u",   "y"};
// Neither cut leaves fewer than three letters, and words of three letters or fewer stay whole.
constexpr int kShortestStem = 3;

bool anyStartsWith(const QStringList& words, const QString& stem)
{
    return std::any_of(words.begin(), words.end(), [&](const QString& w) { return w.startsWith(stem); });
}

} // namespace

QString FoldPolish(const QString& word)
{
    const QString decomposed = word.toLower().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c == QChar(0x0142) ? QChar(u'l') : c;   // ł has no mark to take off
    }
    return out;
}

QString PolishStem(const QString& word)
{
    if (word.size() <= kShortestStem)
        return word;
    QString stem = word;
    bool cut = false;
    for (const char* ending : kEndings) {
        const QLatin1String e(ending);
        // The first listed ending that fits wins, so "ami" is tried before "a": "kopiami" gives
        // "kopi".
        if (word.endsWith(e) && word.size() - e.size() >= kShortestStem) {
            stem.chop(e.size());
            cut = true;
            break;
        }
    }
    // Before some endings the last consonant changes (korekta, korekcie;
    // kontrahent, kontrahenci; rejestr, rejestrze; podatek, podatku), so the
    // stem stops before it.
    if (stem.endsWith(QLatin1String("rz")) || stem.endsWith(QLatin1String("dz")))
        stem.chop(1);
    // "ek" is cut only when no ending was: "podatek" gives "podat", and "podatku" loses u, then k,
    // to the same "podat"; "rejestrze" loses e, then the z of rz.
    if (!cut && stem.endsWith(QLatin1String("ek")) && stem.size() - 2 >= kShortestStem)
        stem.chop(2);
    else if (stem.size() - 1 >= kShortestStem && QStringView(u"tkgc").contains(stem.back()))
        stem.chop(1);
    return stem;
}

QStringList HelpSearch::stems(const QString& words)
{
    QStringList out;
    for (auto it = wordPattern().globalMatch(words); it.hasNext();) {
        const QString stem = PolishStem(FoldPolish(it.next().captured()));
        // A repeated stem is kept once, in the order it was first typed.
        if (!out.contains(stem))
            out << stem;
    }
    return out;
}

void HelpSearch::addPage(const QUrl& url, const QString& html)
{
    static const QRegularExpression titleTag(QStringLiteral(R"(<title>(.*?)</title>)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    Page page;
    page.url = url;
    // The title comes from the raw <title> element, with tags and entities resolved and blanks
    // collapsed; a page without one gets an empty title.
    page.title = QTextDocumentFragment::fromHtml(titleTag.match(html).captured(1)).toPlainText().simplified();
    page.text = QTextDocumentFragment::fromHtml(html).toPlainText();
    for (auto it = wordPattern().globalMatch(page.title); it.hasNext();)
        page.titleWords << FoldPolish(it.next().captured());
    for (auto it = wordPattern().globalMatch(page.text); it.hasNext();) {
        const auto m = it.next();
        // Positions index page.text, which the snippet is later cut from.
        page.words.push_back({FoldPolish(m.captured()), int(m.capturedStart()), int(m.capturedLength())});
    }
    m_pages.push_back(std::move(page));
}

QList<HelpSearch::Hit> HelpSearch::find(const QString& words) const
{
    const QStringList wanted = stems(words);
    // A query with no letters or digits finds nothing.
    if (wanted.isEmpty())
        return {};
    struct Ranked
    {
        const Page* page;
        bool inTitle;
        int count;
        const Word* first;
    };
    std::vector<Ranked> ranked;
    for (const Page& page : m_pages) {
        int count = 0;
        const Word* first = nullptr;
        bool all = true;
        for (const QString& stem : wanted) {
            int n = 0;
            for (const Word& w : page.words)
                if (w.folded.startsWith(stem)) {
                    if (!first)
                        first = &w;
                    ++n;
                }
            // A stem absent from the body still passes when a title word starts with it; it adds 0
            // to the count.
            if (n == 0 && !anyStartsWith(page.titleWords, stem)) {
                all = false;
                break;
            }
            count += n;
        }
        if (!all)
            continue;
        // Ranking in the title is stricter: every stem must start some title word.
        const bool inTitle = std::all_of(wanted.begin(), wanted.end(),
                                         [&](const QString& s) { return anyStartsWith(page.titleWords, s); });
        ranked.push_back({&page, inTitle, count, first});
    }
    // The stable sort keeps addPage order among pages equal in all three keys.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.inTitle != b.inTitle)
            return a.inTitle;
        if (a.count != b.count)
            return a.count > b.count;
        return a.page->title.localeAwareCompare(b.page->title) < 0;
    });
    QList<Hit> hits;
    for (const Ranked& r : ranked) {
        QString snippet;
        if (r.first) {
            // Up to 40 characters before the word, the word and 80 after: a word at 100, 6 long,
            // gives text 60 to 185.
            const int from = std::max(0, r.first->position - 40);
            snippet = r.page->text.mid(from, r.first->position - from + r.first->length + 80).simplified();
            if (from > 0)
                snippet.prepend(QStringLiteral("…"));
            snippet.append(QStringLiteral("…"));
        }
        hits.push_back({r.page->url, r.page->title, snippet});
    }
    return hits;
}

} // namespace ui
