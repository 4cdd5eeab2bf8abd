#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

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
    const QRect below(available.left(), main.bottom() + 1, available.width(), available.bottom() - main.bottom());
    const QRect right(main.right() + 1, available.top(), available.right() - main.right(), available.height());
    const QPoint belowCorner(main.left(), below.top());
    const QPoint rightCorner(right.left(), main.top());

    if (Fits(frame, below))
        return FitAt(frame, minimum, belowCorner, below);
    if (Fits(frame, right))
        return FitAt(frame, minimum, rightCorner, right);
    // Made smaller: in the region that leaves more of the window.
    const auto area = [&](const QRect& r) {
        const QSize s = frame.boundedTo(r.size());
        return Fits(minimum, r) ? qint64(s.width()) * s.height() : -1;
    };
    const qint64 inBelow = area(below);
    const qint64 inRight = area(right);
    if (inBelow >= 0 && inBelow >= inRight)
        return FitAt(frame, minimum, belowCorner, below);
    if (inRight >= 0)
        return FitAt(frame, minimum, rightCorner, right);
    // Too big for either: inside the screen, as far below the main window as it goes.
    return FitAt(frame.boundedTo(available.size()), minimum, belowCorner, available);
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

void FitTitle(QWidget& window)
{
    int need = TitleWidth(window.windowTitle());
    if (const QScreen* s = window.screen())
        need = std::min(need, s->availableGeometry().width());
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

namespace {

QWidget* MainWindow(const QWidget& window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && !w->isMinimized() && w->objectName() == QLatin1String("MainForm"))
            return w;
    return nullptr;
}

QMargins FrameMargins(const QWidget& w)
{
    const QRect frame = w.frameGeometry();
    const QRect inner = w.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

class FirstShow : public QObject
{
public:
    FirstShow(QWidget& window, Placement how) : QObject(&window), m_how(how) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent() && !event->spontaneous()) {
            auto* window = static_cast<QWidget*>(watched);
            window->removeEventFilter(this);
            Place(*window, m_how);
            deleteLater();
        }
        return false;
    }

private:
    Placement m_how;
};

class TitleFit : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && qobject_cast<QDialog*>(w) && !qobject_cast<QMessageBox*>(w)
                && !w->property(kTitleFitted).toBool()) {
                w->setProperty(kTitleFitted, true);
                FitTitle(*w);
            }
        }
        return false;
    }
    static constexpr const char* kTitleFitted = "qwilTitleFitted";
};

} // namespace

void FitTitlesOfDialogs()
{
    static TitleFit* filter = nullptr;
    if (!filter && qApp) {
        filter = new TitleFit(qApp);
        qApp->installEventFilter(filter);
    }
}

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
    FitTitle(window);

    const QWidget* main = how == Placement::BesideMain ? MainWindow(window) : nullptr;
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    const QScreen* screen = main ? main->screen() : parent ? parent->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();

    // A window never shown has no frame yet: it will get one like the main
    // window's (or its parent's).
    QMargins margins = FrameMargins(window);
    if (!window.isVisible() || margins.isNull()) {
        if (const QWidget* shown = main ? main : parent)
            margins = FrameMargins(*shown);
    }
    const QSize extra(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize least = window.minimumSize();
    if (least.isEmpty())
        least = least.expandedTo(window.minimumSizeHint());
    const QSize frame = window.size() + extra;
    const QSize minimum = least.isValid() ? least + extra : extra;

    const QRect placed = main ? BesideMainIn(frame, available, main->frameGeometry(), minimum)
                              : CentredIn(frame, available, minimum);
    if (placed.size() != frame)
        window.resize(placed.size() - extra);
    window.move(placed.topLeft());
}

void PlaceOnFirstShow(QWidget& window, Placement how)
{
    new FirstShow(window, how);
}

} // namespace ui
