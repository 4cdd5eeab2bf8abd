#include "platform/ui/Help.h"
#include "platform/ui/HelpWindow.h"

#include "support/NextModal.h"
#include "support/HelpPage.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QListView>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

// The source tree, two folders above the test fixtures.
QString SourceRoot()
{
    return QDir::cleanPath(QStringLiteral(QWIL_FIXTURES_DIR "/../.."));
}

QString PageName(const QUrl& url)
{
    return url.fragment().isEmpty() ? url.fileName() : url.fileName() + QLatin1Char('#') + url.fragment();
}

// Every help topic the program's code names, with the file that names it. A
// topic is a number given to a help context (a constant or member whose name
// speaks of help or a context, the "helpContext" property, a help call) or the
// help field of a table whose rows carry one.
std::map<int, QString> TopicsInCode()
{
    const QRegularExpression assigned(
        QStringLiteral(R"(\b(\w*(?:Help|HelpCtx|Context)\w*)(?:\[\])?\s*=\s*\{?([^;]*))"));
    const QRegularExpression property(QStringLiteral(R"(setProperty\("helpContext",\s*([^;]*))"));
    const QRegularExpression call(QStringLiteral(R"((?:OpenHelpOnClick|Help::context)\([^;]*?(\d+)\))"));
    const QRegularExpression tableRow(QStringLiteral(R"(^\s*\{"[^"]*",(?:\s*\d+,)*\s*(\d+)\},)"));
    const QRegularExpression number(QStringLiteral(R"(\b(\d+)\b)"));

    std::map<int, QString> topics;
    auto addNumbers = [&](const QString& text, const QString& file) {
        for (auto it = number.globalMatch(text); it.hasNext();) {
            const int n = it.next().captured(1).toInt();
            if (n != 0)
                topics.emplace(n, file);
        }
    };
    const QDir root(SourceRoot());
    for (const char* folder : {"app", "core", "documents", "payments", "platform", "printing"}) {
        QDirIterator files(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString file = root.relativeFilePath(path);
            const QString text = QString::fromUtf8(f.readAll());
            const bool rowsCarryHelp = text.contains(QRegularExpression(QStringLiteral(R"(\bint help;)")));
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                if (const auto m = assigned.match(line); m.hasMatch()) {
                    const QString value = m.captured(2);
                    addNumbers(value, file);
                    // The object dialog adds the object's kind (five kinds) to its base.
                    if (m.captured(1) == QLatin1String("BaseHelpContext"))
                        for (int kind = 1; kind < 5; ++kind)
                            topics.emplace(value.trimmed().toInt() + kind, file);
                }
                if (const auto m = property.match(line); m.hasMatch())
                    addNumbers(m.captured(1), file);
                if (const auto m = call.match(line); m.hasMatch())
                    addNumbers(m.captured(1), file);
                if (rowsCarryHelp)
                    if (const auto m = tableRow.match(line); m.hasMatch())
                        addNumbers(m.captured(1), file);
            }
        }
    }
    return topics;
}

QString PageText(const QUrl& url)
{
    return QString::fromUtf8(ui::Help::engine()->fileData(url));
}

bool HasAnchor(const QString& html, const QString& anchor)
{
    return html.contains(QStringLiteral("id=\"%1\"").arg(anchor)) ||
           html.contains(QStringLiteral("name=\"%1\"").arg(anchor));
}

// Closes the help window a test opened.
struct HelpWindowScope
{
    ~HelpWindowScope()
    {
        // The engine builds its contents and index in threads; the test ends
        // only when they have, so none runs on at exit.
        if (QHelpEngine* e = ui::Help::engine())
            (void)QTest::qWaitFor(
                [e] { return !e->contentModel()->isCreatingContents() && !e->indexModel()->isCreatingIndex(); },
                20000);
        ui::Help::quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

ui::HelpWindow* WaitForWindow()
{
    ui::HelpWindow* w = ui::Help::window();
    if (w && !QTest::qWaitFor([w] { return !w->currentPage().isEmpty(); }))
        return nullptr;
    return w;
}

TEST(HelpCollection, EveryTopicTheCodeNamesHasItsPage)
{
    ASSERT_FALSE(ui::Help::helpFile().isEmpty()) << "the help collection was not built";
    ASSERT_NE(ui::Help::engine(), nullptr);
    const std::map<int, QString> topics = TopicsInCode();
    // The scan must see the topics it is known to name, or it reads nothing.
    for (int known : {17, 32, 72, 73, 74, 75, 113, 115, 10501, 10700, 12300, 12304, 41, 111, 20001, 20007})
        EXPECT_TRUE(topics.count(known)) << "the scan misses topic " << known;
    for (const auto& [topic, file] : topics) {
        SCOPED_TRACE(QStringLiteral("topic %1 of %2").arg(topic).arg(file).toStdString());
        const QUrl page = ui::Help::pageForTopic(topic);
        ASSERT_FALSE(page.isEmpty()) << "no help page";
        const QString html = PageText(page);
        EXPECT_FALSE(html.isEmpty()) << page.toString().toStdString();
        if (!page.fragment().isEmpty()) {
            EXPECT_TRUE(HasAnchor(html, page.fragment())) << PageName(page).toStdString();
        }
    }
}

// Every page: Polish, titled, and every link and picture leads somewhere.
TEST(HelpCollection, PagesAreTitledAndTheirLinksLead)
{
    QHelpEngine* engine = ui::Help::engine();
    ASSERT_NE(engine, nullptr);
    const QString ns = QHelpEngineCore::namespaceName(engine->documentationFileName(QStringLiteral("pl.velmora.qwil")));
    ASSERT_EQ(ns, "pl.velmora.qwil");
    const QList<QUrl> pages = engine->files(ns, QString(), QStringLiteral("html"));
    ASSERT_GE(pages.size(), 30);
    const QRegularExpression link(QStringLiteral(R"re((?:href|src)="([^"]+)")re"));
    const QRegularExpression title(QStringLiteral(R"(<title>([^<]+)</title>)"));
    for (const QUrl& page : pages) {
        SCOPED_TRACE(page.fileName().toStdString());
        const QString html = PageText(page);
        EXPECT_TRUE(html.contains(QLatin1String("<html lang=\"pl\">")));
        EXPECT_TRUE(title.match(html).hasMatch());
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QUrl target = page.resolved(QUrl(it.next().captured(1)));
            if (target.scheme() != QLatin1String("qthelp"))
                continue;
            SCOPED_TRACE(target.toString().toStdString());
            QUrl file = target;
            file.setFragment(QString());
            const QByteArray data = engine->fileData(file);
            EXPECT_FALSE(data.isEmpty()) << "dead link";
            if (!target.fragment().isEmpty()) {
                EXPECT_TRUE(HasAnchor(QString::fromUtf8(data), target.fragment())) << "no such anchor";
            }
        }
    }
    // Every page is in the contents, so a reader can reach it.
    QSet<QString> listed;
    QHelpContentModel* contents = engine->contentModel();
    QTRY_VERIFY(!contents->isCreatingContents() && contents->rowCount() > 0);
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < contents->rowCount(parent); ++row) {
            const QModelIndex index = contents->index(row, 0, parent);
            listed << contents->contentItemAt(index)->url().fileName();
            pending << index;
        }
    }
    for (const QUrl& page : pages)
        EXPECT_TRUE(listed.contains(page.fileName())) << page.fileName().toStdString() << " is not in the contents";
}

TEST(HelpWindow, SearchFindsThePagesThatExplainTheWords)
{
    HelpWindowScope scope;
    ui::Help::search();
    ui::HelpWindow* w = WaitForWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->tabs->currentIndex(), 2);
    EXPECT_TRUE(w->isVisible());
    struct Case
    {
        const char* words;
        const char* page;
    };
    const Case cases[] = {
        {"korekta", "korekta.html"},
        {"rejestr", "rejestr-vat.html"},
        {"kopia zapasowa", "kopia-zapasowa.html"},
        {"inwentaryzacja", "towary-magazyn.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        QSignalSpy finished(w, &ui::HelpWindow::searchFinished);
        w->searchText->setText(QString::fromUtf8(c.words));
        QTest::keyClick(w->searchText, Qt::Key_Return);
        ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
        QStringList found;
        for (const QUrl& url : w->searchResultPages())
            found << url.fileName();
        EXPECT_TRUE(found.contains(QLatin1String(c.page))) << found.join(QLatin1Char(' ')).toStdString();
        ASSERT_FALSE(found.isEmpty());
        // A result opens its page.
        QTest::mouseClick(w->searchResults->viewport(), Qt::LeftButton, {},
                          w->searchResults->visualItemRect(w->searchResults->item(0)).center());
        EXPECT_EQ(w->currentPage().fileName(), found.first());
    }
    w->searchFor(QStringLiteral("zzzqqq"));
    QTRY_COMPARE(w->lblSearchState->text(), QStringLiteral("Nie znaleziono stron z tymi słowami."));
}

// Polish words change their endings: a search finds every page that uses
// the words in any of them. The pages expected are read from the pages.
TEST(HelpWindow, SearchFindsEveryPageUsingTheWordsInAnyEnding)
{
    HelpWindowScope scope;
    ui::Help::search();
    ui::HelpWindow* w = WaitForWindow();
    ASSERT_NE(w, nullptr);
    QHelpEngine* engine = ui::Help::engine();
    std::map<QString, QString> texts;   // page -> its words, title and text
    const QRegularExpression title(QStringLiteral(R"(<title>([^<]+)</title>)"));
    for (const QUrl& page : engine->files(QStringLiteral("pl.velmora.qwil"), QString(), QStringLiteral("html"))) {
        const QString html = PageText(page);
        texts[page.fileName()] =
            title.match(html).captured(1) + QLatin1Char('\n') + QTextDocumentFragment::fromHtml(html).toPlainText();
    }
    const auto kWordsOptions =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    struct Case
    {
        const char* words;
        // Every form of each word (all must be on a page), and a looser
        // pattern no page found may lack.
        std::vector<const char*> forms;
        std::vector<const char*> loose;
    };
    const Case cases[] = {
        {"kopia zapasowa",
         {R"(\bkopi(?:a|i|ę|e|ą|ach|ami|om)\b)", R"(\bzapasow(?:a|ej|ą|e|ych|ymi|ym|ego|emu)\b)"},
         {R"(\bkop)", R"(\bzapas)"}},
        {"korekta", {R"(\bkorek(?:t|ta|ty|tę|tą|tom|tach|tami|cie)\b)"}, {R"(\bkorek)"}},
        {"rejestr", {R"(\brejestr(?:|u|em|ze|y|ów|om|ach|ami)\b)"}, {R"(\brejest)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        QStringList expected;
        for (const auto& [page, text] : texts) {
            const bool all = std::all_of(c.forms.begin(), c.forms.end(), [&](const char* form) {
                return text.contains(QRegularExpression(QString::fromUtf8(form),
                                                        kWordsOptions));
            });
            if (all)
                expected << page;
        }
        ASSERT_GE(expected.size(), 2) << "the pages should use these words";
        w->searchText->setText(QString::fromUtf8(c.words));
        QTest::keyClick(w->searchText, Qt::Key_Return);
        QStringList found;
        for (const QUrl& url : w->searchResultPages())
            found << url.fileName();
        for (const QString& page : expected)
            EXPECT_TRUE(found.contains(page)) << page.toStdString() << " not found; found: "
                                              << found.join(QLatin1Char(' ')).toStdString();
        for (const QString& page : found)
            for (const char* loose : c.loose)
                EXPECT_TRUE(texts[page].contains(QRegularExpression(QString::fromUtf8(loose), kWordsOptions)))
                    << page.toStdString() << " found without " << loose;
        EXPECT_EQ(w->lblSearchState->text(), QStringLiteral("Znalezione strony: %1").arg(found.size()));
    }
}

// Asked for again, a minimised help window comes back to the front.
TEST(HelpWindow, AMinimisedHelpWindowComesBack)
{
    HelpWindowScope scope;
    ui::Help::contents();
    ui::HelpWindow* w = WaitForWindow();
    ASSERT_NE(w, nullptr);
    const std::function<void()> asks[] = {[] { ui::Help::context(72); }, [] { ui::Help::search(); },
                                          [] { ui::Help::contents(); }};
    for (const auto& ask : asks) {
        w->showMinimized();
        ASSERT_TRUE(w->isMinimized());
        ask();
        EXPECT_FALSE(w->isMinimized());
        EXPECT_TRUE(w->isVisible());
    }
    w->hide();
    ui::Help::context(72);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(PageName(w->currentPage()), "kasa.html");
}

TEST(HelpWindow, ContentsTopicsIndexAndF1)
{
    HelpWindowScope scope;
    ui::Help::contents();
    ui::HelpWindow* w = WaitForWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentPage(), ui::Help::startPage());
    EXPECT_EQ(w->tabs->currentWidget(), w->contentsView);
    EXPECT_TRUE(w->browser->toPlainText().contains(QStringLiteral("Najczęstsze zadania")));

    // A topic opens its page at its section; a link on it moves on, back returns.
    ui::Help::context(93);
    EXPECT_EQ(PageName(w->currentPage()), "parametry.html#dodatkowe");
    ui::Help::context(67);
    EXPECT_EQ(PageName(w->currentPage()), "parametry.html");
    ui::Help::context(93);
    ui::Help::context(113);
    EXPECT_EQ(PageName(w->currentPage()), "waluty.html");
    w->btnBack->click();
    EXPECT_EQ(PageName(w->currentPage()), "parametry.html#dodatkowe");

    // A topic without a page, and topic 0, give the contents.
    ui::Help::context(999999);
    EXPECT_EQ(w->currentPage(), ui::Help::startPage());
    ui::Help::context(113);
    ui::Help::context(0);
    EXPECT_EQ(w->currentPage(), ui::Help::startPage());

    // The index: typing narrows it, Enter opens the entry's page.
    w->showIndex();
    QTRY_VERIFY(w->indexView->model()->rowCount() > 0);
    QTest::keyClicks(w->indexFilter, QStringLiteral("Bilans otw"));
    QTest::keyClick(w->indexFilter, Qt::Key_Return);
    EXPECT_EQ(PageName(w->currentPage()), "kasa.html#bilans");

    // F1 in a window: the page of the nearest widget that names a topic, up to its window.
    ui::Help::installF1Handler();
    QWidget window;
    window.setProperty("helpContext", 10602);
    QLineEdit edit(&window);
    window.show();
    QTest::keyClick(&edit, Qt::Key_F1);
    EXPECT_EQ(PageName(w->currentPage()), "postac-numeru.html");
    QWidget plain;
    QLineEdit plainEdit(&plain);
    plain.show();
    QTest::keyClick(&plainEdit, Qt::Key_F1);
    EXPECT_EQ(PageName(w->currentPage()), "postac-numeru.html");

    ui::Help::quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::Help::window(), nullptr);
}

// However narrow the window is made, the page reads whole words on lines of
// several words: beside the contents where there is room for both, else
// alone, the contents a click away; and the window is never made narrower
// than the page needs.
TEST(HelpWindow, ThePageReadsWholeWordsAtEveryWidth)
{
    HelpWindowScope scope;
    ui::Help::context(20002);   // the document editor's page
    ui::HelpWindow* w = WaitForWindow();
    ASSERT_NE(w, nullptr);
    const QUrl page = w->currentPage();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->contentsView->model()->rowCount() > 0; }, 10000));
    EXPECT_GE(w->minimumWidth(), w->readableTextWidth());
    w->resize(200, 150);
    EXPECT_GE(w->width(), w->minimumWidth());
    EXPECT_GE(w->height(), w->minimumHeight());
    bool seenAlone = false, seenBoth = false;
    for (int width = w->minimumWidth(); width <= 1000; width += 37) {
        SCOPED_TRACE(width);
        w->resize(width, 500);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_FALSE(w->panelAlone()) << "the page is hidden";
        ExpectPageReadable(*w);
        const bool both = w->tabs->isVisible();
        (both ? seenBoth : seenAlone) = true;
        EXPECT_NE(both, w->btnPanel->isVisible()) << "the contents neither shown nor a click away";
        if (!both) {
            // A click shows the contents; choosing in them shows the page.
            w->btnPanel->click();
            EXPECT_TRUE(w->tabs->isVisible());
            EXPECT_TRUE(w->panelAlone());
            const QModelIndex first = w->contentsView->model()->index(0, 0);
            ASSERT_TRUE(first.isValid());
            emit w->contentsView->activated(first);
            EXPECT_FALSE(w->panelAlone());
            EXPECT_FALSE(w->tabs->isVisible());
            w->showPage(page);
        }
    }
    EXPECT_TRUE(seenAlone && seenBoth);
}

// A modal dialog blocks input to every other window, so the help window goes
// with the dialog while it runs, also when the dialog came after the help.
TEST(HelpWindow, StaysUsableOverModalDialogs)
{
    HelpWindowScope scope;
    ui::Help::context(32);
    ui::HelpWindow* w = WaitForWindow();
    ASSERT_NE(w, nullptr);
    QWidget* ownerInOuter = nullptr;
    QWidget* ownerInInner = nullptr;
    QWidget* ownerAfterInner = nullptr;
    QDialog outer;
    OnNextModal([&](QWidget* first) {
        ownerInOuter = w->parentWidget();
        QDialog inner(first);
        OnNextModal([&](QWidget* second) {
            ownerInInner = w->parentWidget();
            static_cast<QDialog*>(second)->reject();
        });
        inner.exec();
        ownerAfterInner = w->parentWidget();
        static_cast<QDialog*>(first)->reject();
    });
    outer.exec();
    EXPECT_EQ(ownerInOuter, &outer);
    EXPECT_NE(ownerInInner, nullptr);
    EXPECT_NE(ownerInInner, &outer);
    EXPECT_EQ(ownerAfterInner, &outer);
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(PageName(w->currentPage()), "pozycja.html");
}

TEST(Help, WithoutTheCollectionTheButtonsHide)
{
    QWidget window;
    auto* hidden = new QWidget(&window);
    ui::Help::setHelpFile(QStringLiteral("/nonexistent/qwil.qhc"));
    ui::Help::hideWithoutFile(hidden);
    EXPECT_TRUE(ui::Help::helpFile().isEmpty());
    EXPECT_TRUE(ui::Help::pageForTopic(32).isEmpty());
    ui::Help::setHelpFile(QString());
    auto* shown = new QWidget(&window);
    ui::Help::hideWithoutFile(shown);
    window.show();
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(shown->isHidden());
    EXPECT_EQ(ui::Help::pageForTopic(32).fileName(), "pozycja.html");
}

} // namespace
