#pragma once
// Where the program's windows open. The main window is a small bar at the
// top-left of the screen; the other windows open wholly inside the screen's
// available area, either centred or beside or below the main window, never
// over its menu and button bar. Every window is also at least as wide as its
// title needs.
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QWidget;

namespace ui {

// Centred on the screen; beside the main window; or centred over the window
// that asks (a dialog nobody placed), never over the main window; or beside
// the main window leaving the window that asks in sight (the help).
enum class Placement { Centred, BesideMain, OverOwner, BesideMainClearOfOwner };

// Plain geometry, all rectangles with the window frame. A window larger than
// the area is made smaller to fit; one that cannot be made smaller than
// minimum still starts inside the area at its top or left edge.
QRect CentredIn(QSize frame, const QRect& available, QSize minimum = QSize());
// Below the main window when it fits there, else to its right, else above
// it, else to its left (the user may have moved it), else in the side that
// leaves the most of it made smaller; a window that cannot shrink enough
// keeps clear of the main window as far as it can and stays inside the area.
QRect BesideMainIn(QSize frame, const QRect& available, const QRect& mainFrame, QSize minimum = QSize());

// Centred over the rectangle over (the window that asks, or the area), inside
// the area; one that would cover the main window is moved off it, down or
// else to the right, as little as it takes.
QRect OverIn(QSize frame, const QRect& available, const QRect& over, const QRect& mainFrame,
             QSize minimum = QSize());

// The window that asks, to be kept in sight: its frame, where its buttons
// and its other fields are (of a grid, the part that shows something), and
// its texts that are not fields (labels).
struct InSight
{
    QRect frame;
    std::vector<QRect> buttons;
    std::vector<QRect> fields;
    std::vector<QRect> texts;
};

// Beside the main window, never over it, and clear of the window that asks:
// in the free part of the area that leaves the most of the window at no less
// than minimum (what makes it readable), next to the window kept. Where no
// free part holds minimum, at that size where it covers the fewest of the
// kept window's buttons, then of its fields, then the least of them and of
// the window, never all of it, and then made larger as far as that hides no
// more of its buttons, fields and texts: over its bare parts. As BesideMainIn
// when keep is not in the area.
QRect BesideMainClearOfIn(QSize frame, const QRect& available, const QRect& mainFrame, const InSight& keep,
                          QSize minimum = QSize());

// The window as the help sees it: its frame, its buttons, its fields (a
// grid only down to its last row in sight that holds something) and its
// labels, where they stand on the screen.
InSight InSightOf(const QWidget& window);

// The width a window's frame needs to show this title whole: the title in the
// title-bar font plus the room of the frame's icon, buttons and edges.
int TitleWidth(const QString& title);
// Widens the window so that its title fits, frame and all, within the width
// of the screen it is to be shown on (its parent's).
void FitTitle(QWidget& window);
// From now on every dialog of the program is widened to its title when it is
// first shown (message boxes see to their titles themselves), and one that
// nobody placed opens centred over the window that asks for it, or on the
// screen when the main window asks, never over the main window.
void FitTitlesOfDialogs();

// Places the window now: centred on its parent's screen, beside the
// program's main window (the shown top-level window named "MainForm") on the
// main window's screen, or over the window that asks. Without a shown main
// window it is centred. A window too large for the area is made smaller, down
// to its minimum size. The frame lands there: until the window manager has
// framed the window its edges are expected from windows framed before, and
// once it reports them the window is placed again if they differ.
void Place(QWidget& window, Placement how);
// A modal window (a dialog or box) is asked over a window: its parent, or,
// when the main window is its parent (it holds the program's shared dialogs)
// or there is none, the window active as it opens. It opens over that window
// and gives the keyboard back to it as it closes, whatever was active
// meanwhile. Marked so, the window is asked over its parent even when that is
// the main window: its own question (the backup reminder) is the main
// window's, whichever window is active.
void AskedByParent(QWidget& window);

// Places the window each time it is shown from hidden, wherever the main
// window has gone meanwhile, until the user moves or resizes it: from then
// on it opens where the user left it.
void PlaceOnShow(QWidget& window, Placement how);

// Whether the window was moved or resized since it was last placed: by the
// user, as the window manager keeps a placed window where it was put. The
// one rule for every window placed until the user moves it.
bool MovedSincePlaced(const QWidget& window);

} // namespace ui
