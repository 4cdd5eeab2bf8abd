#pragma once
// The help window: contents, index and full-text search on the left, the page
// on the right, with back, forward and the start page above.
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <memory>

class QHelpEngine;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace ui {

class HelpSearch;

// Reads the pages and their pictures out of the collection.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

    // Pictures wider than the page's column are shown as wide as the column,
    // so that the text never needs a sideways scroll.
    void fitPictures();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QHelpEngine* m_engine;
};

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QHelpEngine* engine, QWidget* parent = nullptr);
    ~HelpWindow() override;

    void showPage(const QUrl& page);
    void showContents();
    void showIndex();
    void showSearch();
    QUrl currentPage() const;
    // A modal dialog blocks every other window: while one runs, the help
    // window is that dialog's own (also when the dialog comes after the help),
    // and goes to the dialog below, or on its own, when it hides.
    void followModal(QWidget* modal);
    // Counted as shown, it is made sure the window manager shows it.
    void keepShown();

    // The width the page's text needs to be read: about 45 characters of it.
    // The page always gets it; a window too narrow for the contents beside
    // it shows the page alone, the contents a click away (btnPanel), and the
    // window is never made narrower than the page needs.
    int readableTextWidth() const;
    // The width the page's text gets now.
    int textWidth() const;
    // Whether the contents, index and search are shown instead of the page
    // beside it, the window being too narrow for both.
    bool panelAlone() const;

    // Placed anew beside the window that asks now, at its usual size, unless
    // the user moved or resized it since it was last placed.
    void placeAnew();

    // Runs a full-text search; the words are found in any ending.
    void searchFor(const QString& words);
    // The pages the last search found, best first.
    QList<QUrl> searchResultPages() const;

    QTabWidget* tabs;
    QTreeView* contentsView;
    QLineEdit* indexFilter;
    QListView* indexView;
    QLineEdit* searchText;
    QPushButton* btnSearch;
    QLabel* lblSearchState;
    QListWidget* searchResults;
    HelpBrowser* browser;
    QToolButton* btnBack;
    QToolButton* btnForward;
    QToolButton* btnHome;
    QToolButton* btnPanel;

signals:
    void searchFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitPanes();
    void lookShown();
    void showPanel(bool alone);

    void openIndexEntry(const QModelIndex& index);
    void startSearch();
    void selectInContents(const QUrl& page);

    QHelpEngine* m_engine;
    QPointer<QWidget> m_modal;
    QSplitter* m_splitter;
    std::unique_ptr<HelpSearch> m_search;
    QTimer m_lookShown;
    int m_mapTries = 0;
};

} // namespace ui
