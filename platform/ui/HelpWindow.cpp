/*
 * Builds a help viewer window over a QHelpEngine collection: a tabbed panel holding the contents
 * tree, the keyword index and full-text search sits in a splitter beside a HelpBrowser that reads
 * qthelp pages from the engine and shrinks pictures to the text column. Contents entries, index
 * entries, search hits, the home button and outside callers all open pages through showPage. Each
 * source change then reselects the matching contents entry and refits the pictures. fitPanes runs
 * on every resize and show and decides whether both panes fit; when they don't, btnPanel switches
 * between the panel alone and the page alone. An application-wide event filter makes the window
 * follow whichever modal dialog is showing, and a timer shows it again when the window manager
 * leaves it unexposed.
 */
#include "platform/ui/HelpWindow.h"

#include "platform/ui/Help.h"
#include "platform/ui/HelpSearch.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

namespace ui {

namespace {
// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Drops the anchor, so that a page reached at any anchor compares equal to its contents entry; the
// URL is taken by value and that copy is returned.
QUrl withoutFragment(QUrl url)
{
    url.setFragment(QString());
    return url;
}

// The size the help opens at where the screen has room.
constexpr QSize kUsual(960, 680);
// The contents' width beside the page, where there is room.
constexpr int kContents = 280;
// The body's own margin, as the pages' style sheet sets it.
constexpr int kBodyMargin = 8;
// A picture's width as its page gives it.
constexpr int kNaturalWidth = QTextFormat::UserProperty + 1;
// How long a window manager takes to show a window again, when not busy.
constexpr int kMappedWithin = 500;
// How many times a map the manager missed is asked again.
constexpr int kMapTries = 4;
// How many lines of a page the window shows at the least.
constexpr int kLeastLines = 10;

// The pages' text, as their style sheet sets it.
QFont PageFont()
{
    // Used both for the readable width and for the least height, so both follow the same font.
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(10);
    return font;
}
} // namespace

HelpBrowser::HelpBrowser(QHelpEngine* engine, QWidget* parent)
    : QTextBrowser(parent)
    , m_engine(engine)
{
    // External links go to the desktop instead of loading into the browser; qthelp links stay
    // inside.
    setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Pages, style sheets and pictures in the collection are read from the help engine; any other
    // scheme falls back to QTextBrowser's own loading.
    if (name.scheme() == QLatin1String("qthelp"))
        return m_engine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

void HelpBrowser::fitPictures()
{
    QTextDocument* page = document();
    // Room is the viewport less the document margin and the body margin on each side; a 620
    // viewport with a document margin of 4 leaves 620 − 8 − 16 = 596.
    const qreal room = viewport()->width() - 2 * page->documentMargin() - 2 * kBodyMargin;
    // A viewport too narrow to leave any room, as before layout, leaves every picture as it is.
    if (room <= 0)
        return;
    // Walks every fragment of every block; each picture is a fragment of image format.
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment part = it.fragment();
            if (!part.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = part.charFormat().toImageFormat();
            // The width the page gives it, kept to come back to when there is room again.
            qreal natural = picture.property(kNaturalWidth).toReal();
            // Without a stored width, the format's own width is taken, then the pixel width of the
            // picture as the document holds it, whether as a QImage, a QPixmap or raw bytes.
            if (natural <= 0) {
                natural = picture.width();
                if (natural <= 0) {
                    const QVariant data = page->resource(QTextDocument::ImageResource, QUrl(picture.name()));
                    natural = data.typeId() == QMetaType::QImage    ? data.value<QImage>().width()
                              : data.typeId() == QMetaType::QPixmap ? data.value<QPixmap>().width()
                                                                    : QImage::fromData(data.toByteArray()).width();
                }
                // A picture whose width can't be found is left untouched.
                if (natural <= 0)
                    continue;
                // Stored on the format, so a picture shrunk once grows back, up to this width,
                // when the column widens: natural 800 in room 600 gives 600, and room 900 later
                // gives 800.
                picture.setProperty(kNaturalWidth, natural);
            }
            const qreal width = std::min(natural, room);
            // A picture already at the right width is skipped, so a resize that changes nothing
            // doesn't rewrite the document.
            if (picture.width() == width && picture.hasProperty(kNaturalWidth))
                continue;
            // The height follows the width.
            picture.clearProperty(QTextFormat::ImageHeight);
            picture.setWidth(width);
            // Selects exactly this fragment and replaces its format.
            QTextCursor cursor(page);
            cursor.setPosition(part.position());
            cursor.setPosition(part.position() + part.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

void HelpBrowser::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // Runs after the base class has resized the viewport, so room is measured on the new width.
    fitPictures();
}

HelpWindow::HelpWindow(QHelpEngine* engine, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Pomoc – Quillmere faktur"));
    resize(kUsual);
    // Single shot: lookShown restarts it itself, with a longer wait on each try.
    m_lookShown.setSingleShot(true);
    connect(&m_lookShown, &QTimer::timeout, this, &HelpWindow::lookShown);
    // Beside the main window, leaving the window that asked for help in sight.
    ui::PlaceOnShow(*this, ui::Placement::BesideMainClearOfOwner);

    btnBack = named(new QToolButton(this), "btnBack");
    btnBack->setText(QStringLiteral("Wstecz"));
    btnBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    btnForward = named(new QToolButton(this), "btnForward");
    btnForward->setText(QStringLiteral("Dalej"));
    btnForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    btnHome = named(new QToolButton(this), "btnHome");
    btnHome->setText(QStringLiteral("Spis treści"));
    // Back and forward show icon and text; the loop also reaches the home button, which is then
    // set back to text only.
    for (QToolButton* b : {btnBack, btnForward, btnHome})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnHome->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Shown only where the window is too narrow for the contents beside the page.
    btnPanel = named(new QToolButton(this), "btnPanel");
    btnPanel->setText(QStringLiteral("Spis i szukanie"));
    btnPanel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Checked means the panel is shown alone; each toggle goes to showPanel.
    btnPanel->setCheckable(true);
    btnPanel->hide();
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnBack);
    bar->addWidget(btnForward);
    bar->addWidget(btnHome);
    bar->addWidget(btnPanel);
    bar->addStretch();

    tabs = named(new QTabWidget(this), "tabs");

    // Added as a tab, the view gets the tab widget as its parent, so it needs none here.
    contentsView = named(new QTreeView, "contentsView");
    contentsView->setModel(m_engine->contentModel());
    // Only the top level is opened; the model may still be empty, and it is expanded again on
    // contentsCreated.
    contentsView->expandToDepth(0);
    contentsView->setHeaderHidden(true);
    contentsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs->addTab(contentsView, QStringLiteral("Spis treści"));

    auto* indexPage = new QWidget;
    indexFilter = named(new QLineEdit(indexPage), "indexFilter");
    indexFilter->setPlaceholderText(QStringLiteral("Wpisz szukane słowo"));
    indexView = named(new QListView(indexPage), "indexView");
    indexView->setModel(m_engine->indexModel());
    indexView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* indexLabel = new QLabel(QStringLiteral("&Szukane słowo:"), indexPage);
    indexLabel->setBuddy(indexFilter);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(indexLabel);
    indexLayout->addWidget(indexFilter);
    indexLayout->addWidget(indexView);
    tabs->addTab(indexPage, QStringLiteral("Indeks"));

    auto* searchPage = new QWidget;
    searchText = named(new QLineEdit(searchPage), "searchText");
    searchText->setPlaceholderText(QStringLiteral("np. korekta faktury"));
    btnSearch = named(new QPushButton(QStringLiteral("Szukaj"), searchPage), "btnSearch");
    lblSearchState = named(new QLabel(searchPage), "lblSearchState");
    lblSearchState->setWordWrap(true);
    searchResults = named(new QListWidget(searchPage), "searchResults");
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchText);
    searchRow->addWidget(btnSearch);
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchLabel = new QLabel(QStringLiteral("Szukaj &słów w treści pomocy:"), searchPage);
    searchLabel->setBuddy(searchText);
    searchLayout->addWidget(searchLabel);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(lblSearchState);
    searchLayout->addWidget(searchResults);
    tabs->addTab(searchPage, QStringLiteral("Szukaj"));

    browser = named(new HelpBrowser(m_engine, this), "browser");

    m_splitter = new QSplitter(this);
    m_splitter->addWidget(tabs);
    m_splitter->addWidget(browser);
    // Width gained on resize goes to the page; the contents keep theirs.
    m_splitter->setStretchFactor(1, 1);
    // Neither pane can be dragged away to nothing; a window too narrow for both is left to
    // fitPanes.
    m_splitter->setChildrenCollapsible(false);
    // Starts at 280 for the contents and 960 − 280 = 680 for the page.
    m_splitter->setSizes({kContents, kUsual.width() - kContents});

    auto* root = new QVBoxLayout(this);
    root->addLayout(bar);
    root->addWidget(m_splitter, 1);
    // Lists and the page scroll: beside a dialog on a small screen the help
    // may be made low, its lists a few rows high.
    for (QAbstractScrollArea* list : std::initializer_list<QAbstractScrollArea*>{contentsView, indexView, searchResults})
        list->setMinimumHeight(list->fontMetrics().height() * 3);

    // The page keeps room for its lines of text whatever the window's size;
    // the window is never made smaller than the page alone needs.
    const int frame = 2 * browser->frameWidth();
    // The same margins that fitPictures and textWidth subtract, so the page's minimum still leaves
    // readableTextWidth for the text.
    const int margins = 2 * int(browser->document()->documentMargin()) + 2 * kBodyMargin;
    // Room for the vertical scroll bar is included, so a long page doesn't eat into the text.
    browser->setMinimumWidth(readableTextWidth() + margins + frame
                             + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, browser));
    const QMargins edges = root->contentsMargins();
    // The width is the page alone, so even a narrow window shows a readable page; the height adds
    // the button bar, its spacing and ten lines of page text to the page's margins and frame.
    setMinimumSize(browser->minimumWidth() + edges.left() + edges.right(),
                   edges.top() + edges.bottom() + bar->sizeHint().height() + root->spacing()
                       + QFontMetrics(PageFont()).lineSpacing() * kLeastLines + margins + frame);
    connect(btnPanel, &QToolButton::toggled, this, &HelpWindow::showPanel);

    // Off until the browser reports history; its availability signals then keep them in step.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    connect(browser, &QTextBrowser::backwardAvailable, btnBack, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, btnForward, &QWidget::setEnabled);
    connect(btnBack, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(btnForward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    // Home goes to the start page and brings the contents tab forward.
    connect(btnHome, &QToolButton::clicked, this, [this] {
        showPage(Help::startPage());
        showContents();
    });
    // Every source change, including back and forward, reselects the page in the contents and
    // refits its pictures.
    connect(browser, &QTextBrowser::sourceChanged, this, &HelpWindow::selectInContents);
    connect(browser, &QTextBrowser::sourceChanged, browser, &HelpBrowser::fitPictures);
    // Once the contents model has its entries, the tree is expanded and the current page looked up
    // again, as lookups before then found nothing.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        contentsView->expandToDepth(0);
        selectInContents(browser->source());
    });

    connect(contentsView, &QTreeView::activated, this, [this](const QModelIndex& index) {
        // An index with no content item opens nothing.
        if (QHelpContentItem* item = m_engine->contentModel()->contentItemAt(index))
            showPage(item->url());
    });
    // A single click opens a page as activation does, both through the handler above.
    connect(contentsView, &QTreeView::clicked, contentsView, &QTreeView::activated);

    connect(indexFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // filter narrows the list to the typed text and gives the best match, which becomes
        // current; an invalid result leaves the current entry as it was.
        const QModelIndex best = m_engine->indexModel()->filter(text);
        if (best.isValid())
            indexView->setCurrentIndex(best);
    });
    // Enter opens the current entry, so typing a word and pressing Enter opens its best match.
    connect(indexFilter, &QLineEdit::returnPressed, this,
            [this] { openIndexEntry(indexView->currentIndex()); });
    connect(indexView, &QListView::activated, this, &HelpWindow::openIndexEntry);
    connect(indexView, &QListView::clicked, this, &HelpWindow::openIndexEntry);

    // Sees the events of every object in the application, which eventFilter needs for the Show and
    // Hide of any dialog.
    qApp->installEventFilter(this);

    connect(btnSearch, &QPushButton::clicked, this, &HelpWindow::startSearch);
    connect(searchText, &QLineEdit::returnPressed, this, &HelpWindow::startSearch);
    // Each result carries its page's URL under Qt::UserRole, as searchFor sets it.
    connect(searchResults, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toUrl()); });
    connect(searchResults, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showPage(item->data(Qt::UserRole).toUrl()); });
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::showPage(const QUrl& page)
{
    // A page already shown is not set again.
    if (page != browser->source())
        browser->setSource(page);
    // Asking for any page while the panel is shown alone brings the page back.
    if (panelAlone())
        showPanel(false);
}

int HelpWindow::readableTextWidth() const
{
    // A line of the help's text, 45 characters long.
    return QFontMetrics(PageFont()).horizontalAdvance(QStringLiteral("Wpisz nazwę towaru, a program poda jego cenę."));
}

int HelpWindow::textWidth() const
{
    // A hidden page gives no text width: 0.
    if (browser->isHidden())
        return 0;
    // The same subtraction as the room in fitPictures.
    return browser->viewport()->width() - 2 * int(browser->document()->documentMargin()) - 2 * kBodyMargin;
}

bool HelpWindow::panelAlone() const
{
    // The page is hidden only when showPanel shows the panel alone.
    return browser->isHidden();
}

void HelpWindow::showPanel(bool alone)
{
    // With room for both panes, alone is ignored and both show; only a narrow window hides one of
    // them.
    if (btnPanel->isHidden())
        alone = false;
    // In a narrow window exactly one of panel and page shows, as alone says.
    tabs->setVisible(alone || btnPanel->isHidden());
    browser->setVisible(!alone);
    // Keeps setChecked from firing toggled and calling showPanel again.
    const QSignalBlocker quiet(btnPanel);
    btnPanel->setChecked(alone);
}

void HelpWindow::fitPanes()
{
    // Both fit when the window is at least the page's minimum (the window's minimum width) plus
    // the least width of the panel and the splitter handle.
    const int both = minimumWidth() + tabs->minimumSizeHint().width() + m_splitter->handleWidth();
    const bool narrow = width() < both;
    // A visible btnPanel marks narrow mode; while the mode holds nothing changes, so resizes
    // within one mode keep the split the user dragged.
    if (narrow == !btnPanel->isHidden())
        return;
    btnPanel->setVisible(narrow);
    // Entering either mode shows the page; in wide mode the panel shows beside it.
    showPanel(false);
    if (!narrow) {
        // The contents as wide as they are usually, the rest to the page.
        const int page = browser->minimumWidth();
        // Contents get 280 where the page's minimum still fits, and never less than the tabs need:
        // a splitter of 900 with a page minimum of 500 gives min(280, 400) = 280, and the page
        // max(500, 620) = 620.
        const int contents = std::max(tabs->minimumSizeHint().width(),
                                      std::min(kContents, m_splitter->width() - page));
        m_splitter->setSizes({contents, std::max(page, m_splitter->width() - contents)});
    }
}

void HelpWindow::resizeEvent(QResizeEvent* event)
{
    // Width decides the mode, so it is checked on every resize.
    fitPanes();
    QWidget::resizeEvent(event);
}

void HelpWindow::showEvent(QShowEvent* event)
{
    // Also checked on show, so the mode matches the size the window shows at.
    fitPanes();
    QWidget::showEvent(event);
}

void HelpWindow::placeAnew()
{
    // Shown for the first time, it is placed as it shows; where the user
    // put it, it stays.
    if (!isVisible() || MovedSincePlaced(*this) || QApplication::activeWindow() == this)
        return;
    // Reached only while shown, not moved by the user since placement and not itself the active
    // window; it goes back to the usual size before it is placed.
    resize(kUsual);
    Place(*this, Placement::BesideMainClearOfOwner);
}

void HelpWindow::followModal(QWidget* modal)
{
    // The help can't own itself; passing the help window makes it stand alone.
    QWidget* owner = modal == this ? nullptr : modal;
    // Already owned by this window: nothing is done, so the window doesn't hide and show again.
    if (parentWidget() == owner)
        return;
    // setParent hides a widget, so its visibility and geometry are taken first and restored after.
    const bool shown = isVisible();
    const QRect place = geometry();
    // A QPointer, so a dialog deleted while it owns the help reads as null.
    m_modal = owner;
    // Qt::Window keeps it a top-level window owned by the dialog rather than a child inside it.
    setParent(owner, Qt::Window);
    if (shown) {
        setGeometry(place);
        show();
        // This show follows the hide closely, the case that lookShown watches for.
        keepShown();
    }
}

void HelpWindow::keepShown()
{
    // Each call gives a fresh four tries; the first check comes after 500 ms.
    m_mapTries = kMapTries;
    m_lookShown.start(kMappedWithin);
}

void HelpWindow::lookShown()
{
    // A window manager may miss a map that comes right after an unmap (two
    // dialogs in quick turn): the help would stay unseen while it counts as
    // shown. The map is asked again; that map may be missed too, or a busy
    // manager only be late, so it is looked at again, later each time.
    if (!isVisible() || isMinimized() || !windowHandle() || windowHandle()->isExposed() || m_mapTries <= 0)
        return;
    // The check above returns when the window is hidden, minimized, has no native window, is
    // already exposed or has no tries left.
    --m_mapTries;
    const QRect place = geometry();
    // Hiding and showing asks the manager to map the window again; the geometry is kept and set
    // back so it reappears where it was.
    hide();
    setGeometry(place);
    show();
    // Each wait is longer: after the first retry m_mapTries is 3 and the wait 500 × 2 = 1000 ms,
    // then 1500, 2000 and 2500 ms, after which the tries are spent.
    m_lookShown.start(kMappedWithin * (kMapTries - m_mapTries + 1));
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The owning dialog hides: the help follows the modal widget still active beneath it, or none;
    // while it hides, the closing dialog may still count as the active modal, hence the
    // comparison.
    if (event->type() == QEvent::Hide && watched == m_modal) {
        QWidget* below = QApplication::activeModalWidget();
        followModal(below == m_modal ? nullptr : below);
    } else if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() && isVisible()) {
        auto* shown = static_cast<QWidget*>(watched);
        if (shown->isWindow() && shown->windowModality() != Qt::NonModal)
            followModal(shown);
    }
    // Events are never consumed here; they go on to their targets.
    return QWidget::eventFilter(watched, event);
}

QUrl HelpWindow::currentPage() const
{
    return browser->source();
}

void HelpWindow::showContents()
{
    // Only the tab changes; a panel shown alone stays so.
    tabs->setCurrentWidget(contentsView);
}

void HelpWindow::showIndex()
{
    // In a narrow window the panel is shown alone; with room for both, showPanel keeps both and
    // only the tab changes.
    showPanel(true);
    // Indices follow the order the tabs were added in: 0 contents, 1 index, 2 search.
    tabs->setCurrentIndex(1);
    indexFilter->setFocus();
}

void HelpWindow::showSearch()
{
    showPanel(true);
    tabs->setCurrentIndex(2);
    searchText->setFocus();
    // Selected so that typing replaces the last words.
    searchText->selectAll();
}

void HelpWindow::selectInContents(const QUrl& page)
{
    QHelpContentModel* model = m_engine->contentModel();
    const QUrl wanted = withoutFragment(page);
    // Breadth first from the invisible root, so top-level entries are checked before any child and
    // the first match in that order is selected; no match leaves the selection as it was.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            QHelpContentItem* item = model->contentItemAt(index);
            // Anchors are ignored on both sides, so a page shown at an anchor still finds its
            // entry.
            if (item && withoutFragment(item->url()) == wanted) {
                contentsView->setCurrentIndex(index);
                contentsView->scrollTo(index);
                return;
            }
            // An entry that doesn't match queues its children for later.
            pending << index;
        }
    }
}

void HelpWindow::openIndexEntry(const QModelIndex& index)
{
    // An invalid index, such as Enter with no current entry, opens nothing.
    if (!index.isValid())
        return;
    // The entry's display text is the keyword; of the pages for it the first opens, and none opens
    // nothing.
    const QList<QHelpLink> links = m_engine->documentsForKeyword(index.data().toString());
    if (!links.isEmpty())
        showPage(links.first().url);
}

void HelpWindow::startSearch()
{
    searchFor(searchText->text());
}

void HelpWindow::searchFor(const QString& words)
{
    // Called from outside, the box is set to show the words searched for; from startSearch it
    // already does.
    if (searchText->text() != words)
        searchText->setText(words);
    // Blank or whitespace-only words keep the earlier results and state, and emit nothing.
    if (words.simplified().isEmpty())
        return;
    if (!m_search) {
        // The pages are read once, on the first search.
        m_search = std::make_unique<HelpSearch>();
        for (const QString& ns : m_engine->registeredDocumentations())
            for (const QUrl& page : m_engine->files(ns, QString(), QStringLiteral("html")))
                m_search->addPage(page, QString::fromUtf8(m_engine->fileData(page)));
    }
    // The list is refilled in the order find gives.
    searchResults->clear();
    const QList<HelpSearch::Hit> hits = m_search->find(words);
    for (const HelpSearch::Hit& hit : hits) {
        auto* item = new QListWidgetItem(hit.title, searchResults);
        // The URL stored here is what a click opens and what searchResultPages reads.
        item->setData(Qt::UserRole, hit.url);
        item->setToolTip(hit.snippet);
    }
    if (hits.isEmpty())
        lblSearchState->setText(QStringLiteral("Nie znaleziono stron z tymi słowami."));
    else
        lblSearchState->setText(QStringLiteral("Znalezione strony: %1").arg(hits.size()));
    // Emitted whether or not anything was found.
    emit searchFinished();
}

QList<QUrl> HelpWindow::searchResultPages() const
{
    QList<QUrl> pages;
    // Read back from the list in row order, so it matches the last search shown.
    for (int i = 0; i < searchResults->count(); ++i)
        pages << searchResults->item(i)->data(Qt::UserRole).toUrl();
    return pages;
}

} // namespace ui
