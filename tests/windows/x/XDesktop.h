#pragma once
// An X server of the test's own (Xvfb) with a real window manager (openbox)
// on it, and the frames of windows as the window manager reports them.
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <sys/types.h>
#include <vector>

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

// The window the window manager holds active (_NET_ACTIVE_WINDOW), 0 for none.
uint32_t WmActiveWindow();
// Whether the X window is mapped and viewable.
bool WmShown(uint32_t window);
// Asks the window manager to close the window, as its close button does
// (_NET_CLOSE_WINDOW).
void WmClose(uint32_t window);

// Another program run on the desktop, its standard output read by lines;
// stopped when this goes.
class XProgram
{
public:
    bool start(const QStringList& arguments);
    ~XProgram();
    // The next line it writes (without its end), or a null text when none
    // comes within the time.
    QByteArray readLine(int milliseconds);
    // Its exit code once it has ended within the time; -1 when it runs on
    // (or ended by a signal).
    int waitForEnd(int milliseconds);
    bool running();

private:
    pid_t m_pid = 0;
    int m_out = -1;
    QByteArray m_buffer;
    bool m_ended = false;
};

// Other work on the machine: processes that keep a processor each busy while
// this lives, each ending by itself after a while at the latest (and with the
// test program), and stopped when this goes.
class BusyMachine
{
public:
    explicit BusyMachine(int processes, int seconds = 120);
    ~BusyMachine();
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;
    int running() const;   // how many still spin

private:
    std::vector<pid_t> m_pids;
};
