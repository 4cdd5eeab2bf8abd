#pragma once
// Full-text search over the help pages. Polish words change their endings
// ("kopia", "kopii", "kopią"; "rejestr", "rejestrem", "rejestrze"), so a
// typed word is cut to its stem and found as the start of a page's word,
// whatever ending follows. Letters are compared without their Polish marks,
// so "powiazany" finds "powiązany" too.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace ui {

// The word in small letters without Polish marks ("Kopią" -> "kopia").
QString FoldPolish(const QString& word);
// The part of a (folded) word that every ending of it starts with:
// "kopia" -> "kopi", "zapasowych" -> "zapasow", "korekta" -> "korek".
QString PolishStem(const QString& foldedWord);

class HelpSearch
{
public:
    struct Hit
    {
        QUrl url;
        QString title;
        QString snippet;   // the text around the first word found
    };

    // A page by its HTML (title and text are read from it).
    void addPage(const QUrl& url, const QString& html);
    bool isEmpty() const { return m_pages.empty(); }

    // The pages holding every word of the text in some ending: pages whose
    // title holds them first, then by how often the words occur.
    QList<Hit> find(const QString& words) const;

    // The stems of the words of a text, as the search uses them.
    static QStringList stems(const QString& words);

private:
    struct Word
    {
        QString folded;
        int position;
        int length;
    };
    struct Page
    {
        QUrl url;
        QString title;
        QString text;
        QStringList titleWords;
        std::vector<Word> words;
    };
    std::vector<Page> m_pages;
};

} // namespace ui
