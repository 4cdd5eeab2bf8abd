/*
 * Starts a private Xvfb server and openbox as child processes, waits until openbox really frames
 * windows, and can map a dock window that reserves a top strip, then waits for the work area to
 * shrink. The Wm* helpers read window-manager state through the Qt application's own xcb
 * connection, so they return null values when no X11 QGuiApplication exists. XProgram runs another
 * program with its standard output piped, and reads it by lines while Qt events keep being served.
 * BusyMachine forks children that only spin. Every child gets a parent-death signal, so none
 * outlives the test program.
 */
#include "XDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a program with its output thrown away (or its standard output to
// outFd); it ends with the test program.
pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1, int outFd = -1)
{
    // The parent gets the child's pid, or -1 when fork fails; only the child goes on past the
    // return.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child is sent SIGTERM when its parent dies, so a crashed test leaves no Xvfb or openbox
    // behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outFd >= 0 ? outFd : null, 1);
    dup2(null, 2);
    // Inherited descriptors 3 to 1023 are closed, except keepFd, because a child still holding a
    // pipe's write end would keep the reader from ever seeing end of file.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // 127 tells a program that could not be executed apart from one that ran.
    _exit(127);
}

void Stop(pid_t& pid)
{
    // A pid of 0 or below is skipped: kill with 0 or -1 would signal a whole process group or
    // every process.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Zeroed, so fail() followed by the destructor stops each process once.
    pid = 0;
}

bool Exited(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    // only_if_exists is 0, so a missing atom is created; on an error XCB_ATOM_NONE comes back.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The CARDINAL/WINDOW values of a property, empty when it is not set.
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 16), nullptr), &free);
    // An unset property comes back with format 0, and one of another type carries no value bytes,
    // so both give an empty vector.
    if (!r || r->format != 32)
        return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
}

// A window manager announces itself on the root window, but frames new
// windows only once it has started whole: a probe window tells.
bool Managed(xcb_connection_t* c, const QElapsedTimer& clock, pid_t manager)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Polls every 20 ms; the clock is shared with the framing wait below, so both together get
    // about 10 s.
    while (Property(c, screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty()) {
        if (Exited(manager) || clock.elapsed() > 10000)
            return false;
        usleep(20000);
    }
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(c, probe);
    xcb_flush(c);
    // Mapped while the window manager was still starting, it stays unframed:
    // mapped again now and then until it is framed.
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    bool framed = false;
    // Each round sleeps 20 ms, and every tenth round (about 200 ms) remaps the probe, so a manager
    // that missed the first map sees a new one.
    for (int round = 1; !(framed = !Property(c, probe, extents, XCB_ATOM_CARDINAL).empty()); ++round) {
        if (Exited(manager) || clock.elapsed() > 10000)
            break;
        usleep(20000);
        if (round % 10 == 0) {
            xcb_unmap_window(c, probe);
            xcb_map_window(c, probe);
            xcb_flush(c);
        }
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return framed;
}

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool XDesktop::fail(const QString& why)
{
    // Tears down whatever start() got to, the window manager before its server, and returns false
    // so callers can write return fail(...).
    m_failure = why;
    if (m_panel)
        xcb_disconnect(m_panel);
    m_panel = nullptr;
    Stop(m_manager);
    Stop(m_server);
    return false;
}

bool XDesktop::start(QSize screen, int panel)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return fail(QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    // A 1024x768 screen becomes "1024x768x24".
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    m_server = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", size, "-nolisten", "tcp",
                      "-noreset"},
                     pipeFds[1]);
    // Without closing the parent's write end, a Xvfb that dies before writing would leave read
    // waiting instead of returning 0.
    close(pipeFds[1]);
    // Xvfb writes the display number it took once it accepts connections.
    std::string number;
    pollfd p{pipeFds[0], POLLIN, 0};
    char ch = 0;
    // Each byte waits up to 10 s; reading stops at the newline, end of file, an error or a
    // timeout, so "1\n" gives display ":1".
    while (poll(&p, 1, 10000) > 0 && read(pipeFds[0], &ch, 1) == 1 && ch != '\n')
        number += ch;
    close(pipeFds[0]);
    if (number.empty())
        return fail(QStringLiteral("Xvfb did not start (is the package xvfb installed?)"));
    m_display = QStringLiteral(":") + QString::fromStdString(number);

    // Openbox, and any connection opened later by display name, reach this server.
    setenv("DISPLAY", m_display.toLocal8Bit().constData(), 1);
    m_manager = Spawn({"openbox", "--sm-disable"});
    xcb_connection_t* c = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return fail(QStringLiteral("no connection to Xvfb on %1").arg(m_display));
    }
    QElapsedTimer waited;
    waited.start();
    if (!Managed(c, waited, m_manager)) {
        xcb_disconnect(c);
        return fail(QStringLiteral("openbox did not take the screen (is the package openbox installed?)"));
    }
    // With a panel the connection is kept in m_panel, since the dock window belongs to it and goes
    // away when it disconnects.
    if (panel <= 0) {
        xcb_disconnect(c);
        return true;
    }
    // A panel as desktops have one: a dock window reserving the top strip.
    xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t dock = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, dock, root->root, 0, 0, uint16_t(screen.width()), uint16_t(panel), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual, 0, nullptr);
    const xcb_atom_t dockType = Atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dockType);
    // left, right, top, bottom, then the start and end of each along its edge
    const uint32_t strut[12] = {0, 0, uint32_t(panel), 0, 0, 0, 0, 0, 0, uint32_t(screen.width() - 1), 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, Atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    // _NET_WM_STRUT takes the first four values of the same array.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, Atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(c, dock);
    xcb_flush(c);
    m_panel = c;
    waited.restart();
    for (;;) {
        const auto area = Property(c, root->root, Atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL);
        // Openbox has left room once the first desktop's work area starts at y == panel, e.g. 0,30
        // for a 30-pixel panel.
        if (area.size() >= 4 && int(area[1]) == panel)
            return true;
        if (waited.elapsed() > 10000)
            return fail(QStringLiteral("openbox did not leave room for a panel (work area %1,%2)")
                            .arg(area.size() >= 2 ? int(area[0]) : -1)
                            .arg(area.size() >= 2 ? int(area[1]) : -1));
        usleep(20000);
    }
}

XDesktop::~XDesktop()
{
    if (m_panel)
        xcb_disconnect(m_panel);
    Stop(m_manager);
    Stop(m_server);
}

XDesktop& Desktop()
{
    // Built on first use; its destructor at exit stops the server and the manager.
    static XDesktop desktop;
    return desktop;
}

bool HaveDesktop()
{
    // False both when Xvfb never gave a display and when a later step recorded a failure.
    return !Desktop().display().isEmpty() && Desktop().failure().isEmpty();
}

QRect WmWorkArea()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto desktop = Property(c, root, Atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    const auto areas = Property(c, root, Atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    // The current desktop picks its group of four, e.g. desktop 1 reads values 4 to 7; without
    // _NET_CURRENT_DESKTOP, desktop 0.
    const size_t at = 4 * (desktop.empty() ? 0 : desktop[0]);
    if (areas.size() < at + 4)
        return {};
    return QRect(int(areas[at]), int(areas[at + 1]), int(areas[at + 2]), int(areas[at + 3]));
}

QRect WmFrame(const QWidget& window)
{
    xcb_connection_t* c = Connection();
    // Checked first because winId() would create a native window for a widget that has none.
    if (!c || !window.windowHandle())
        return {};
    const auto id = xcb_window_t(window.winId());
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return {};
    const auto extents = Property(c, id, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (extents.size() != 4)
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &free);
    if (!geometry)
        return {};
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr), &free);
    if (!at)
        return {};
    const int left = int(extents[0]), right = int(extents[1]), top = int(extents[2]), bottom = int(extents[3]);
    // Inside at (100,50), 400x300, extents 1,1,20,1 give QRect(99,30,402,322).
    return QRect(at->dst_x - left, at->dst_y - top, geometry->width + left + right, geometry->height + top + bottom);
}

QRect SettledFrame(const QWidget& window)
{
    QElapsedTimer clock;
    clock.start();
    QRect last;
    qint64 since = 0;
    // Polls every 10 ms for at most 5 s; any change restarts the 250 ms a non-null frame must
    // hold, and when time runs out the last frame seen is returned, null included.
    while (clock.elapsed() < 5000) {
        QTest::qWait(10);
        const QRect now = WmFrame(window);
        if (now != last) {
            last = now;
            since = clock.elapsed();
        } else if (!now.isNull() && clock.elapsed() - since >= 250) {
            break;
        }
    }
    return last;
}

uint32_t WmActiveWindow()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto active = Property(c, root, Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // 0 both when the property is unset and when the manager sets no window.
    return active.empty() ? 0 : active[0];
}

bool WmShown(uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return false;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void WmClose(uint32_t window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, "_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    // data32[0] is the timestamp and data32[1] the source indication.
    event.data.data32[1] = 2;   // from a pager or the like: a user's request
    // Sent to the root with the substructure masks, which is where a window manager listens for
    // such requests.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

bool XProgram::start(const QStringList& arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::vector<std::string> args;
    for (const QString& a : arguments)
        args.push_back(a.toStdString());
    m_pid = Spawn(args, -1, fds[1]);
    // Only the child keeps the write end, so once it exits, read returns 0.
    close(fds[1]);
    m_out = fds[0];
    // A failed fork gives false; a failed exec still gives true, and the child exits with 127.
    return m_pid > 0;
}

XProgram::~XProgram()
{
    if (m_out >= 0)
        close(m_out);
    // A child already reaped is not signalled: its pid may belong to another process by now.
    if (!m_ended)
        Stop(m_pid);
}

QByteArray XProgram::readLine(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            return line;
        }
        // The poll waits at most 20 ms at a time, so processEvents runs about that often until the
        // time is up.
        const int left = milliseconds - int(clock.elapsed());
        pollfd p{m_out, POLLIN, 0};
        // The test's own windows keep being served while it waits.
        if (left <= 0 || poll(&p, 1, std::min(left, 20)) < 0)
            return {};
        if (p.revents & POLLIN) {
            char chunk[256];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            // At end of file a text without a final newline stays in m_buffer and is never
            // returned.
            if (n <= 0)
                return {};
            m_buffer.append(chunk, n);
        }
        QCoreApplication::processEvents();
    }
}

int XProgram::waitForEnd(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Once reaped, the pid is no longer signalled by the destructor.
            m_ended = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // With 0 ms the child is checked once, without waiting.
        if (clock.elapsed() >= milliseconds)
            return -1;
        QTest::qWait(20);
    }
}

bool XProgram::running()
{
    if (!m_ended)
        waitForEnd(0);
    return !m_ended;
}

BusyMachine::BusyMachine(int processes, int seconds)
{
    for (int i = 0; i < processes; ++i) {
        // A failed fork is skipped, and running() then counts fewer children than asked for.
        const pid_t pid = fork();
        if (pid == 0) {
            // Only what is safe after a fork of a program with threads.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const time_t end = now.tv_sec + seconds;
            // volatile keeps the compiler from dropping the loop that only counts.
            volatile unsigned long spin = 0;
            do {
                // The clock is read after each million increments, until `seconds` have passed,
                // 120 by default.
                for (int k = 0; k < 1000000; ++k)
                    spin = spin + 1;
                clock_gettime(CLOCK_MONOTONIC, &now);
            } while (now.tv_sec < end);
            // _exit skips the static destructors copied from the parent, such as Desktop()'s,
            // which would stop Xvfb from inside the child.
            _exit(0);
        }
        if (pid > 0)
            m_pids.push_back(pid);
    }
}

BusyMachine::~BusyMachine()
{
    for (pid_t pid : m_pids) {
        // SIGKILL ignores any handler; waitpid then reaps the child.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

int BusyMachine::running() const
{
    int n = 0;
    for (pid_t pid : m_pids) {
        // Looked at, not reaped: the pid stays this child's until it is stopped.
        siginfo_t info{};
        // With WNOHANG and no exited child, waitid returns 0 and leaves si_pid 0, so with three
        // children and one ended this returns 2.
        n += waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0 ? 1 : 0;
    }
    return n;
}
