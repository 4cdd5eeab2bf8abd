#pragma once
// An X server of the test's own (Xvfb) with a real window manager (openbox)
// on it, and the frames of windows as the window manager reports them.
#include <QRect>
#include <QSize>
#include <QString>
#include <sys/types.h>

class QWidget;

class XDesktop
{
public:
    // Starts Xvfb with one screen of this size on a free display, then
    // openbox on it, and waits until openbox manages the screen. A panel
    // this high (a dock window) then takes the top of the screen, out of the
    // available area.
    bool start(QSize screen, int panel = 0);
    ~XDesktop();

    QString display() const { return m_display; }   // ":N"
    QString failure() const { return m_failure; }     // why start() failed

private:
    bool fail(const QString& why);
    pid_t m_server = 0;
    pid_t m_manager = 0;
    struct xcb_connection_t* m_panel = nullptr;   // holds the panel while the program runs
    QString m_display;
    QString m_failure;
};

// The desktop the test program runs on; failure() says why there is none.
XDesktop& Desktop();
bool HaveDesktop();

// The area windows may take, as the window manager reports it
// (_NET_WORKAREA of the current desktop).
QRect WmWorkArea();

// The window's frame, read from the X server: where its inside is on the
// root window, widened by the _NET_FRAME_EXTENTS the window manager set.
// Null while the window is not mapped or has no frame yet.
QRect WmFrame(const QWidget& window);
// The frame once it has stayed put for a moment (each window is placed, then
// corrected at most once); null when the window manager never framed it.
QRect SettledFrame(const QWidget& window);
