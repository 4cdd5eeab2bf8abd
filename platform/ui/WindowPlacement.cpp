#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <tuple>
#include <vector>

namespace ui {

namespace {

QRect PlaceWith(QWidget& window, Placement how, const QWidget* owner, const QMargins& edges);

// One side of a window of length want, at least least, in [from, from + room).
// Returns the start and the length.
std::pair<int, int> FitSide(int want, int least, int preferred, int from, int room)
{
    const int length = std::max(std::min(want, room), least);
    const int start = std::max(from, std::min(preferred, from + room - length));
    return {start, length};
}

QRect FitAt(QSize frame, QSize minimum, QPoint preferred, const QRect& area)
{
    const auto [x, w] = FitSide(frame.width(), minimum.width(), preferred.x(), area.left(), area.width());
    const auto [y, h] = FitSide(frame.height(), minimum.height(), preferred.y(), area.top(), area.height());
    return {x, y, w, h};
}

bool Fits(QSize size, const QRect& area)
{
    return size.width() <= area.width() && size.height() <= area.height();
}

} // namespace

QRect CentredIn(QSize frame, const QRect& available, QSize minimum)
{
    const QSize shown(std::max(std::min(frame.width(), available.width()), minimum.width()),
                      std::max(std::min(frame.height(), available.height()), minimum.height()));
    const QPoint corner(available.left() + (available.width() - shown.width()) / 2,
                        available.top() + (available.height() - shown.height()) / 2);
    return FitAt(shown, minimum, corner, available);
}

QRect BesideMainIn(QSize frame, const QRect& available, const QRect& mainFrame, QSize minimum)
{
    const QRect main = mainFrame.intersected(available);
    if (main.isEmpty())
        return CentredIn(frame, available, minimum);
    // The sides of the main window in the order they are tried, each with
    // the corner a window starts at there: below it and to its right as
    // the program puts it at the top left, above it and to its left where
    // the user moved it.
    const QRect below(available.left(), main.bottom() + 1, available.width(), available.bottom() - main.bottom());
    const QRect right(main.right() + 1, available.top(), available.right() - main.right(), available.height());
    const QRect above(available.left(), available.top(), available.width(), main.top() - available.top());
    const QRect left(available.left(), available.top(), main.left() - available.left(), available.height());
    const std::pair<QRect, QPoint> sides[] = {
        {below, {main.left(), below.top()}},
        {right, {right.left(), main.top()}},
        {above, {main.left(), above.bottom() - frame.height() + 1}},
        {left, {left.right() - frame.width() + 1, main.top()}},
    };
    for (const auto& [side, corner] : sides)
        if (!side.isEmpty() && Fits(frame, side))
            return FitAt(frame, minimum, corner, side);
    // Made smaller: in the side that leaves the most of the window.
    const std::pair<QRect, QPoint>* best = nullptr;
    qint64 bestArea = -1;
    for (const auto& side : sides) {
        if (side.first.isEmpty() || !Fits(minimum.expandedTo(QSize(1, 1)), side.first))
            continue;
        const QSize s = frame.boundedTo(side.first.size());
        if (qint64(s.width()) * s.height() > bestArea) {
            bestArea = qint64(s.width()) * s.height();
            best = &side;
        }
    }
    if (best)
        return FitAt(frame, minimum, best->second, best->first);
    // Too big for any: inside the screen, as far below the main window as it goes.
    return FitAt(frame.boundedTo(available.size()), minimum, {main.left(), below.top()}, available);
}

QRect OverIn(QSize frame, const QRect& available, const QRect& over, const QRect& mainFrame, QSize minimum)
{
    const QSize shown(std::max(std::min(frame.width(), available.width()), minimum.width()),
                      std::max(std::min(frame.height(), available.height()), minimum.height()));
    const QPoint corner(over.left() + (over.width() - shown.width()) / 2,
                        over.top() + (over.height() - shown.height()) / 2);
    const QRect centred = FitAt(shown, minimum, corner, available);
    const QRect main = mainFrame.intersected(available);
    if (main.isEmpty() || !centred.intersects(main))
        return centred;
    // Moved off the main window as little as it takes: down, else right.
    const QRect below(available.left(), main.bottom() + 1, available.width(), available.bottom() - main.bottom());
    if (Fits(centred.size(), below))
        return FitAt(centred.size(), minimum, {centred.left(), below.top()}, below);
    const QRect right(main.right() + 1, available.top(), available.right() - main.right(), available.height());
    if (Fits(centred.size(), right))
        return FitAt(centred.size(), minimum, {right.left(), centred.top()}, right);
    return BesideMainIn(frame, available, mainFrame, minimum);
}

namespace {

qint64 AreaOf(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

qint64 Covered(const QRect& r, const std::vector<QRect>& parts)
{
    qint64 sum = 0;
    for (const QRect& p : parts)
        sum += AreaOf(r.intersected(p));
    return sum;
}

int Touched(const QRect& r, const std::vector<QRect>& parts)
{
    return int(std::count_if(parts.begin(), parts.end(), [&](const QRect& p) { return p.intersects(r); }));
}

// The largest rectangles of the area that meet none of the obstacles. Each
// has its edges on the area's or an obstacle's, so trying every such edge
// finds them all.
std::vector<QRect> FreeParts(const QRect& area, const std::vector<QRect>& obstacles)
{
    std::vector<int> lefts{area.left()}, rights{area.right()}, tops{area.top()}, bottoms{area.bottom()};
    for (const QRect& o : obstacles) {
        lefts.push_back(o.right() + 1);
        rights.push_back(o.left() - 1);
        tops.push_back(o.bottom() + 1);
        bottoms.push_back(o.top() - 1);
    }
    std::vector<QRect> found;
    for (int l : lefts)
        for (int r : rights)
            for (int t : tops)
                for (int b : bottoms) {
                    const QRect part(QPoint(l, t), QPoint(r, b));
                    if (part.isEmpty() || !area.contains(part))
                        continue;
                    if (std::none_of(obstacles.begin(), obstacles.end(),
                                     [&](const QRect& o) { return o.intersects(part); }))
                        found.push_back(part);
                }
    std::vector<QRect> largest;
    for (const QRect& part : found)
        if (std::none_of(found.begin(), found.end(),
                         [&](const QRect& other) { return other != part && other.contains(part); }))
            largest.push_back(part);
    return largest;
}

// How far apart two rectangles are, along the axes; 0 when they touch.
int Gap(const QRect& a, const QRect& b)
{
    const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx + dy;
}

} // namespace

QRect BesideMainClearOfIn(QSize frame, const QRect& available, const QRect& mainFrame, const InSight& keep,
                          QSize minimum)
{
    const QRect main = mainFrame.intersected(available);
    const QRect kept = keep.frame.intersected(available);
    if (kept.isEmpty())
        return BesideMainIn(frame, available, mainFrame, minimum);
    std::vector<QRect> obstacles;
    if (!main.isEmpty())
        obstacles.push_back(main);
    // Readable, but never larger than the screen.
    const QSize least = minimum.boundedTo(available.size());
    const QSize wanted = frame.expandedTo(least);

    // Clear of the window kept: the free part that leaves the most of the
    // window, next to the window kept.
    obstacles.push_back(kept);
    QRect best;
    qint64 bestArea = -1;
    int bestGap = 0;
    for (const QRect& part : FreeParts(available, obstacles)) {
        if (!Fits(least, part))
            continue;
        const QSize s = wanted.boundedTo(part.size());
        for (const QPoint corner : {part.topLeft(), QPoint(part.right() - s.width() + 1, part.top()),
                                    QPoint(part.left(), part.bottom() - s.height() + 1),
                                    QPoint(part.right() - s.width() + 1, part.bottom() - s.height() + 1)}) {
            const QRect at(corner, s);
            const qint64 area = AreaOf(at);
            const int gap = Gap(at, kept);
            if (area > bestArea || (area == bestArea && gap < bestGap)) {
                best = at;
                bestArea = area;
                bestGap = gap;
            }
        }
    }
    if (!best.isNull())
        return best;
    obstacles.pop_back();

    // Nowhere clear of it: at the readable size where it covers the fewest
    // of the buttons, then of the fields (a field partly hidden is lost to
    // the user as much as one hidden whole), then the least of them and of
    // the window itself, never all of it.
    const auto allowed = [&](const QRect& r) {
        return available.contains(r) && !r.contains(kept)
               && std::none_of(obstacles.begin(), obstacles.end(), [&](const QRect& o) { return o.intersects(r); });
    };
    // The places worth trying have an edge on an edge of something: between
    // two such, what a place covers changes only in proportion.
    const auto edgesAcross = [&](std::vector<int>& xs, const QRect& r) {
        xs.insert(xs.end(), {r.left() - least.width(), r.right() + 1, r.left(), r.right() - least.width() + 1});
    };
    const auto edgesDown = [&](std::vector<int>& ys, const QRect& r) {
        ys.insert(ys.end(), {r.top() - least.height(), r.bottom() + 1, r.top(), r.bottom() - least.height() + 1});
    };
    const auto settle = [](std::vector<int>& v, int low, int high) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](int p) { return p < low || p > high; }), v.end());
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    const int lastX = available.right() - least.width() + 1;
    const int lastY = available.bottom() - least.height() + 1;
    std::vector<int> ys{available.top(), lastY};
    std::vector<int> baseXs{available.left(), lastX};
    for (const QRect& r : obstacles) {
        edgesDown(ys, r);
        edgesAcross(baseXs, r);
    }
    edgesDown(ys, kept);
    edgesAcross(baseXs, kept);
    for (const std::vector<QRect>* list : {&keep.buttons, &keep.fields})
        for (const QRect& r : *list)
            edgesDown(ys, r);
    settle(ys, available.top(), lastY);

    // Row by row of places: only what lies in a row's band can be covered
    // from it. Along a row, a part is touched from where the place's right
    // edge reaches it to where its left edge passes it: counted by walking
    // those starts and ends in order, sorted once for all rows, not part by
    // part at every place. The help is placed as F1 is pressed, over windows
    // of many fields.
    std::vector<const QRect*> parts;   // the buttons, then the fields
    for (const std::vector<QRect>* list : {&keep.buttons, &keep.fields})
        for (const QRect& r : *list)
            parts.push_back(&r);
    const int buttonCount = int(keep.buttons.size());
    struct At
    {
        int x;
        int part;    // -1: an edge of the area, the main window or the window kept
        int delta;   // where touching starts (+1) or ends (-1); 0: a place to try
    };
    std::vector<At> along;
    for (const int x : baseXs)
        along.push_back({x, -1, 0});
    for (int i = 0; i < int(parts.size()); ++i) {
        const QRect& r = *parts[size_t(i)];
        std::vector<int> xs;
        edgesAcross(xs, r);
        for (const int x : xs)
            along.push_back({x, i, 0});
        along.push_back({r.left() - least.width() + 1, i, 1});
        along.push_back({r.right() + 1, i, -1});
    }
    // At one x, the ends and starts there are counted before the place is tried.
    std::sort(along.begin(), along.end(), [](const At& a, const At& b) {
        return std::make_pair(a.x, a.delta == 0) < std::make_pair(b.x, b.delta == 0);
    });
    // Every place that covers as little of the buttons and fields as the best.
    using Key = std::tuple<int, int, qint64, qint64>;
    Key bestKey;
    std::vector<QRect> starts;
    std::vector<char> inBand(parts.size());
    std::vector<QRect> buttons, fields;
    for (const int y : ys) {
        const int bottom = y + least.height() - 1;
        buttons.clear();
        fields.clear();
        for (size_t i = 0; i < parts.size(); ++i) {
            inBand[i] = parts[i]->bottom() >= y && parts[i]->top() <= bottom;
            if (inBand[i])
                (int(i) < buttonCount ? buttons : fields).push_back(*parts[i]);
        }
        int b = 0, f = 0;
        int tried = INT_MIN;
        for (const At& at : along) {
            if (at.part >= 0 && !inBand[size_t(at.part)])
                continue;
            if (at.delta != 0) {
                (at.part < buttonCount ? b : f) += at.delta;
                continue;
            }
            if (at.x == tried || at.x < available.left() || at.x > lastX)
                continue;
            tried = at.x;
            if (!starts.empty() && std::make_pair(b, f) > std::make_pair(std::get<0>(bestKey), std::get<1>(bestKey)))
                continue;
            const QRect r(QPoint(at.x, y), least);
            if (!allowed(r))
                continue;
            const Key key{b, f, b ? Covered(r, buttons) : 0, f ? Covered(r, fields) : 0};
            if (starts.empty() || key < bestKey) {
                bestKey = key;
                starts.clear();
            }
            if (key == bestKey)
                starts.push_back(r);
        }
    }
    if (starts.empty())
        return BesideMainIn(frame, available, mainFrame, minimum);

    // Then made larger, each edge out in turn, as far as it hides no more:
    // over the window's bare parts and a grid's empty rows, never over
    // another of its buttons, fields or texts.
    const auto hidden = [&](const QRect& r) {
        return std::make_tuple(Touched(r, keep.buttons), Touched(r, keep.fields), Covered(r, keep.buttons),
                               Covered(r, keep.fields), Covered(r, keep.texts));
    };
    const auto grown = [&](const QRect& r, int side, int by) {
        QRect g = r;
        switch (side) {
        case 0: g.setRight(r.right() + by); break;
        case 1: g.setBottom(r.bottom() + by); break;
        case 2: g.setLeft(r.left() - by); break;
        default: g.setTop(r.top() - by); break;
        }
        return g;
    };
    // From some of the places as good as the best, spread over them, and the
    // one that covers the least of the window; across first or down first:
    // whichever leaves the larger help, then the one that covers less of the
    // window. A few dozen tries keep it quick whatever the window holds.
    const auto grownFrom = [&](QRect r, std::initializer_list<int> sides) {
        const auto hides = hidden(r);
        for (const int side : sides) {
            const bool across = side == 0 || side == 2;
            int low = 0;
            int high = across ? wanted.width() - r.width() : wanted.height() - r.height();
            while (low < high) {
                const int mid = (low + high + 1) / 2;
                const QRect g = grown(r, side, mid);
                if (allowed(g) && hidden(g) == hides)
                    low = mid;
                else
                    high = mid - 1;
            }
            r = grown(r, side, low);
        }
        return r;
    };
    constexpr size_t kTries = 32;
    std::vector<QRect> tried;
    for (size_t i = 0; i < std::min(kTries, starts.size()); ++i)
        tried.push_back(starts[i * starts.size() / std::min(kTries, starts.size())]);
    tried.push_back(*std::min_element(starts.begin(), starts.end(), [&](const QRect& a, const QRect& b) {
        return AreaOf(a.intersected(kept)) < AreaOf(b.intersected(kept));
    }));
    QRect placed;
    const auto better = [&](const QRect& r) {
        return placed.isNull() || AreaOf(r) > AreaOf(placed)
               || (AreaOf(r) == AreaOf(placed) && AreaOf(r.intersected(kept)) < AreaOf(placed.intersected(kept)));
    };
    for (const QRect& start : tried)
        for (const QRect& r : {grownFrom(start, {0, 2, 1, 3}), grownFrom(start, {1, 3, 0, 2})})
            if (better(r))
                placed = r;
    return placed;
}

int TitleWidth(const QString& title)
{
    // The window manager draws the title; Qt knows its font only through the
    // platform theme's title-bar font. Where the theme names none, the
    // application font stands in, a fifth larger as common desktops draw
    // titles. Title bars mostly draw bold, so it is measured bold.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    if (font == QApplication::font()) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 1.2);
        else
            font.setPixelSize(font.pixelSize() * 6 / 5);
    }
    font.setBold(true);
    const QFontMetrics fm(font);
    // The icon and three buttons, each about a title bar high, and the edges.
    const int bar = std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), fm.height() + 8);
    return fm.horizontalAdvance(title) + 4 * bar + 16;
}

namespace {

QWidget* MainWindow(const QWidget& window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && !w->isMinimized() && w->objectName() == QLatin1String("MainForm"))
            return w;
    return nullptr;
}

// The frame as the window system knows it now; a widget's own copy of its
// frame edges is refreshed only when it is moved or resized.
QRect FrameOf(const QWidget& w)
{
    const QWindow* handle = w.windowHandle();
    return handle && w.isVisible() ? handle->frameGeometry() : w.frameGeometry();
}

QWidget* ParentWindow(const QWidget& window)
{
    return window.parentWidget() ? window.parentWidget()->window() : nullptr;
}

// The window a dialog or box is asked over: its parent; when that is the main
// window, which holds the program's shared dialogs, or there is none, the
// window shown and active as it opens, else the parent. A window marked as
// asked by its parent is asked over it, the main window too. Never what was active
// when the parent is another window: closing the main window asks an editor,
// whose question belongs to the editor though the main window is active.
constexpr const char* kAskedByParent = "qwilAskedByParent";

QWidget* AskedOver(const QWidget& window, const QWidget* main)
{
    QWidget* parent = ParentWindow(window);
    if (parent && (parent != main || window.property(kAskedByParent).toBool()))
        return parent;
    QWidget* active = QApplication::activeWindow();
    if (active && active != &window && active->isVisible())
        return active;
    return parent;
}

// The screen the window is to be shown on: the main window's for a window
// beside it, else its parent's, else its own. Qt moves a window to its
// parent's screen only when it shows it, after it has been measured.
const QScreen* ShownOn(const QWidget& window, const QWidget* main)
{
    const QScreen* screen = nullptr;
    if (main)
        screen = main->screen();
    else if (const QWidget* parent = ParentWindow(window))
        screen = parent->screen();
    else if (const QWidget* anyMain = MainWindow(window))
        screen = anyMain->screen();
    else
        screen = window.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

bool Resizable(const QWidget& w)
{
    const QLayout* layout = w.layout();
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return w.minimumSize() != w.maximumSize();
}

// The frame edges the window manager has given the window; none until it has
// framed it and shown it (and never on a platform without frames). Asked
// earlier, while the window manager is still framing it, the window system
// may work them out against a size it has not caught up with; such edges
// are not a frame's.
QMargins RealEdges(const QWidget& w)
{
    const QWindow* handle = w.windowHandle();
    const QMargins m = handle && w.isVisible() && handle->isExposed() ? handle->frameMargins() : QMargins();
    const bool plausible = m.left() >= 0 && m.right() >= 0 && m.top() >= 0 && m.bottom() >= 0 && m.left() <= 64
                           && m.right() <= 64 && m.bottom() <= 64 && m.top() <= 128;
    return plausible ? m : QMargins();
}

// The edges last seen on a framed window, one kind for windows of a fixed size
// and one for those the user can resize (window managers often give these a
// thicker edge to drag).
QMargins& SeenEdges(bool resizable)
{
    static QMargins seen[2];
    return seen[resizable ? 1 : 0];
}

// The edges a window not yet framed will get: those last seen on a window of
// its kind, else those of a window already shown (the main window or the
// parent). Where there are no frames, none.
QMargins ExpectedEdges(const QWidget& window, const QWidget* shown)
{
    const Qt::WindowType type = window.windowType();
    if ((window.windowFlags() & Qt::FramelessWindowHint) || type == Qt::SplashScreen || type == Qt::Popup
        || type == Qt::ToolTip)
        return {};
    QMargins edges = RealEdges(window);
    if (edges.isNull())
        edges = SeenEdges(Resizable(window));
    if (edges.isNull() && shown)
        edges = RealEdges(*shown);
    return edges;
}

void FitTitleWithin(QWidget& window, int screenWidth, const QMargins& edges)
{
    // The title needs a frame this wide; the window's inside is the frame
    // less its side edges.
    const int frame = std::min(TitleWidth(window.windowTitle()), screenWidth);
    const int need = frame - edges.left() - edges.right();
    QLayout* layout = window.layout();
    auto* box = qobject_cast<QBoxLayout*>(layout);
    const QLayout::SizeConstraint sets = layout ? layout->sizeConstraint() : QLayout::SetDefaultConstraint;
    if (box && (sets == QLayout::SetFixedSize || sets == QLayout::SetMinimumSize || sets == QLayout::SetMinAndMaxSize)) {
        // Such a layout sets the window's least size itself: a strut widens it.
        const bool vertical = box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
        const QMargins m = box->contentsMargins();
        if (vertical)
            box->addStrut(need - m.left() - m.right());
        else
            box->addSpacing(std::max(0, need - box->sizeHint().width()));
        box->activate();
        return;
    }
    if (window.minimumWidth() < need)
        window.setMinimumWidth(std::min(need, window.maximumWidth()));
    if (window.width() < need)
        window.resize(std::min(need, window.maximumWidth()), window.height());
}

// Puts the window's frame, not its inside, where the placement wants it.
// Before the window manager has framed a window its edges are only
// expected; once it reports them, the window is placed again with the real
// ones if they differ. A window manager slow to frame a window may also take
// the position asked for the inside as the frame's, the window landing lower
// and to the right by its frame's edges: until the window has been shown a
// while, such a frame is put back where it was placed, however late the
// window manager gets to it. A move by anything else is left as it is.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget& window, Placement how, const QWidget* owner, const QMargins& expected, const QRect& placed)
        : QObject(&window), m_how(how), m_owner(owner), m_expected(expected), m_placed(placed), m_size(window.size())
    {
        window.setProperty(kWatched, true);
        window.installEventFilter(this);
        if (window.isVisible())
            begin();
    }

    static constexpr const char* kWatched = "qwilFrameWatched";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!m_timer)
                begin();
            break;
        case QEvent::Hide:
            // Placed afresh when shown again.
            finish();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            if (m_timer)
                check();
            break;
        default:
            break;
        }
        return false;
    }

protected:
    void timerEvent(QTimerEvent*) override { check(); }

private:
    void begin()
    {
        m_timer = startTimer(15);
        m_clock.start();
    }

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_timer)
            killTimer(m_timer);
        auto* window = static_cast<QWidget*>(parent());
        window->removeEventFilter(this);
        window->setProperty(kWatched, false);
        deleteLater();
    }

    void check()
    {
        if (m_done)
            return;
        auto* window = static_cast<QWidget*>(parent());
        const QMargins real = RealEdges(*window);
        // A window that settles its size as it shows (a message box wraps a
        // long text) is placed again with the size it is shown at.
        if (window->size() != m_size && m_resized < 2) {
            ++m_resized;
            m_size = window->size();
            m_placed = PlaceWith(*window, m_how, m_owner, real.isNull() ? m_expected : real);
            return;
        }
        // Framed, and the window system knows the size asked for. A frameless
        // window or a platform without frames has nothing to learn.
        const bool framed = !real.isNull() && window->size() == m_size;
        if (framed && !m_learned) {
            m_learned = true;
            SeenEdges(Resizable(*window)) = real;
            if (real != m_expected) {
                m_expected = real;
                m_placed = PlaceWith(*window, m_how, m_owner, real);
            }
        } else if (framed && FrameOf(*window).topLeft() - m_placed.topLeft() == QPoint(real.left(), real.top())) {
            m_placed = PlaceWith(*window, m_how, m_owner, real);
        }
        if (m_clock.elapsed() < kWatchFor)
            return;
        finish();
    }

    static constexpr qint64 kWatchFor = 3000;
    Placement m_how;
    QPointer<const QWidget> m_owner;
    QMargins m_expected;
    QRect m_placed;
    QSize m_size;
    QElapsedTimer m_clock;
    int m_timer = 0;
    int m_resized = 0;
    bool m_learned = false;
    bool m_done = false;
};

// Places a kept window at each show from hidden, as the main window may
// have moved meanwhile, until the user moves or resizes it. That is judged
// as it hides, while it stands as the user left it: the program may resize
// it for its next use before showing it again.
class PlaceOnEachShow : public QObject
{
public:
    PlaceOnEachShow(QWidget& window, Placement how) : QObject(&window), m_how(how)
    {
        window.setProperty(kPlacesItself, true);
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide && MovedSincePlaced(*window)) {
            // Where the user put it, from now on.
            window->removeEventFilter(this);
            deleteLater();
        } else if (event->type() == QEvent::Show && !event->spontaneous()) {
            Place(*window, m_how);
        }
        return false;
    }

    static constexpr const char* kPlacesItself = "qwilPlacesItself";

private:
    Placement m_how;
};

// Where a placed window was put last, to tell later whether the user moved it.
constexpr const char* kPlacedAt = "qwilPlacedAt";

} // namespace

bool MovedSincePlaced(const QWidget& window)
{
    // The window manager keeps a placed window where it was put, give or
    // take its rounding.
    const QRect at = window.property(kPlacedAt).toRect();
    if (at.isNull())
        return false;
    const QRect now = window.geometry();
    return (now.topLeft() - at.topLeft()).manhattanLength() > 4
           || std::abs(now.width() - at.width()) + std::abs(now.height() - at.height()) > 4;
}

namespace {

// The window a modal window was asked over: it gets the activation back when
// that window closes, whatever the answer. Left to the window manager, the
// activation goes to the window the dialog belongs to, mostly the main
// window, or to whichever was active before, not to the one that asked.
class Asker : public QObject
{
public:
    Asker(QWidget& dialog, QWidget* asker) : QObject(&dialog), m_asker(asker) {}

    static void Remember(QWidget& dialog)
    {
        QWidget* asker = AskedOver(dialog, MainWindow(dialog));
        Asker* a = Of(dialog);
        if (!asker || dialog.windowModality() == Qt::NonModal) {
            delete a;
            return;
        }
        if (a)
            a->m_asker = asker;
        else
            new Asker(dialog, asker);
    }

    static void GiveBack(QWidget& dialog)
    {
        Asker* a = Of(dialog);
        if (!a || !a->m_asker)
            return;
        QPointer<QWidget> asker = a->m_asker;
        QPointer<QWidget> closed = &dialog;
        a->m_asker = nullptr;
        // After the window system has dealt with the closing window, which
        // may hand the activation elsewhere first.
        QTimer::singleShot(0, asker, [asker, closed] {
            if (!asker || !asker->isVisible() || (closed && closed->isVisible()))
                return;
            // A modal window opened meanwhile keeps the keyboard.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != asker.data()
                && !modal->isAncestorOf(asker))
                return;
            asker->activateWindow();
        });
    }

private:
    static Asker* Of(QWidget& dialog)
    {
        for (QObject* child : dialog.children())
            if (auto* a = dynamic_cast<Asker*>(child))
                return a;
        return nullptr;
    }

    QPointer<QWidget> m_asker;
};

// Every dialog as wide as its title; those that nobody placed, over the
// window that asks for them, each time they open, until the user moves one.
// Every modal window gives the activation back to the window that asked.
class DialogRules : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow())
            return false;
        if (type == QEvent::Hide) {
            if (w->property(kPlacedOver).toBool() && MovedSincePlaced(*w))
                w->setProperty(kPlacedOver, false);
            Asker::GiveBack(*w);
            return false;
        }
        Asker::Remember(*w);
        if (w->windowType() != Qt::Dialog || !qobject_cast<QDialog*>(w))
            return false;
        if (w->property(kPlacedOver).toBool()) {
            Place(*w, Placement::OverOwner);
        } else if (!w->property(kSeen).toBool()) {
            w->setProperty(kSeen, true);
            // Placed by the code (moved before it was shown, or placed
            // on showing) or by Qt over its parent (not moved).
            if (w->testAttribute(Qt::WA_Moved) || w->property(PlaceOnEachShow::kPlacesItself).toBool()) {
                if (!qobject_cast<QMessageBox*>(w))
                    FitTitle(*w);
            } else {
                w->setProperty(kPlacedOver, true);
                Place(*w, Placement::OverOwner);
            }
        }
        return false;
    }
    static constexpr const char* kSeen = "qwilDialogSeen";
    static constexpr const char* kPlacedOver = "qwilPlacedOver";
};

} // namespace

void FitTitle(QWidget& window)
{
    const QScreen* screen = ShownOn(window, nullptr);
    FitTitleWithin(window, screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX,
                   ExpectedEdges(window, ParentWindow(window)));
}

void FitTitlesOfDialogs()
{
    static DialogRules* filter = nullptr;
    if (!filter && qApp) {
        filter = new DialogRules(qApp);
        qApp->installEventFilter(filter);
    }
}

namespace {

// The window that asks for a dialog, as the keyboard goes back to it. None
// when the main window itself asks: the dialog then takes the screen.
const QWidget* Owner(const QWidget& window, const QWidget* main)
{
    const QWidget* owner = AskedOver(window, main);
    if (owner == main || (owner && !owner->isVisible()))
        return nullptr;
    return owner;
}

// The part of a grid that shows something, on the screen: its headers and
// its rows in sight down to the last that holds a value. The empty rows
// below it hide nothing from the user.
QRect ShownPartOf(const QWidget& field)
{
    const QRect whole(field.mapToGlobal(QPoint(0, 0)), field.size());
    const auto* grid = qobject_cast<const QTableView*>(&field);
    if (!grid || !grid->model())
        return whole;
    const QAbstractItemModel& model = *grid->model();
    const QModelIndex root = grid->rootIndex();
    const QWidget* viewport = grid->viewport();
    const int first = grid->rowAt(0);
    int last = first < 0 ? -1 : grid->rowAt(viewport->height() - 1);
    if (first >= 0 && last < 0)
        last = model.rowCount(root) - 1;
    const int columns = model.columnCount(root);
    int used = -1;
    for (int row = last; row >= first && row >= 0 && used < 0; --row) {
        if (grid->isRowHidden(row))
            continue;
        for (int column = 0; column < columns && used < 0; ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QModelIndex index = model.index(row, column, root);
            const QVariant shown = index.data(Qt::DisplayRole);
            if ((shown.isValid() && !shown.toString().isEmpty()) || index.data(Qt::CheckStateRole).isValid()
                || index.data(Qt::DecorationRole).isValid() || grid->indexWidget(index))
                used = row;
        }
    }
    const int top = viewport->mapTo(&field, QPoint(0, 0)).y();
    const int bottom = used >= 0 ? top + grid->rowViewportPosition(used) + grid->rowHeight(used) : top;
    return {whole.topLeft(), QSize(whole.width(), std::clamp(bottom, 1, whole.height()))};
}

} // namespace

InSight InSightOf(const QWidget& owner)
{
    InSight in{FrameOf(owner), {}, {}, {}};
    for (const QWidget* w : owner.findChildren<QWidget*>()) {
        if (w->window() != &owner || !w->isVisible())
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) {
            if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
                in.texts.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
            continue;
        }
        // A part of a field (the text of a combo box) is the field.
        bool part = false;
        for (const QWidget* p = w->parentWidget(); p && p != &owner && !part; p = p->parentWidget())
            part = (p->focusPolicy() & Qt::TabFocus) && p->isVisible();
        if (part)
            continue;
        if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))
            in.buttons.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
        else
            in.fields.push_back(ShownPartOf(*w));
    }
    return in;
}

namespace {

QRect PlaceWith(QWidget& window, Placement how, const QWidget* owner, const QMargins& edges)
{
    const QWidget* main = MainWindow(window);
    const bool beside = how == Placement::BesideMain || how == Placement::BesideMainClearOfOwner;
    const QScreen* screen = beside ? ShownOn(window, main)
                            : owner && owner->screen()   ? owner->screen()
                                                         : ShownOn(window, nullptr);
    if (!screen)
        return {};
    const QRect available = screen->availableGeometry();
    // A message box settles its size only when shown: have it do so now.
    if (qobject_cast<QMessageBox*>(&window)) {
        QEvent settle(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(&window, &settle);
    } else {
        FitTitleWithin(window, available.width(), edges);
    }

    const QSize extra(edges.left() + edges.right(), edges.top() + edges.bottom());
    QSize least = window.minimumSize();
    if (least.isEmpty())
        least = least.expandedTo(window.minimumSizeHint());
    const QSize frame = window.size() + extra;
    const QSize minimum = least.isValid() ? least + extra : extra;
    const QRect mainFrame = main ? FrameOf(*main) : QRect();

    QRect placed;
    switch (how) {
    case Placement::BesideMain:
        placed = main ? BesideMainIn(frame, available, mainFrame, minimum) : CentredIn(frame, available, minimum);
        break;
    case Placement::Centred:
        placed = CentredIn(frame, available, minimum);
        break;
    case Placement::OverOwner:
        placed = OverIn(frame, available, owner ? FrameOf(*owner) : available, mainFrame, minimum);
        break;
    case Placement::BesideMainClearOfOwner:
        placed = !main    ? CentredIn(frame, available, minimum)
                 : owner ? BesideMainClearOfIn(frame, available, mainFrame, InSightOf(*owner), minimum)
                         : BesideMainIn(frame, available, mainFrame, minimum);
        break;
    }
    window.setGeometry(placed.marginsRemoved(edges));
    window.setProperty(kPlacedAt, window.geometry());
    return placed;
}

} // namespace

void Place(QWidget& window, Placement how)
{
    // A maximised window fills the area already; moving it would restore it.
    if (!window.isWindow() || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    window.ensurePolished();
    if (QLayout* l = window.layout())
        l->activate();
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();

    const QWidget* main = MainWindow(window);
    const QMargins edges = ExpectedEdges(window, main ? main : ParentWindow(window));
    const QWidget* owner =
        how == Placement::OverOwner || how == Placement::BesideMainClearOfOwner ? Owner(window, main) : nullptr;
    const QRect placed = PlaceWith(window, how, owner, edges);
    // The offscreen and minimal platforms draw no frames.
    const QString platform = QGuiApplication::platformName();
    const bool frames = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    if (frames && RealEdges(window).isNull() && !window.property(FrameWatch::kWatched).toBool())
        new FrameWatch(window, how, owner, edges, placed);
}

void AskedByParent(QWidget& window)
{
    window.setProperty(kAskedByParent, true);
}

void PlaceOnShow(QWidget& window, Placement how)
{
    new PlaceOnEachShow(window, how);
}

} // namespace ui
