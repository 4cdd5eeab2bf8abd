/*
 * Shows a frameless, centred splash widget that paints the program title itself and shows the
 * user's name and company from the INI's [User] section in a label. ShowSplash makes the single
 * global instance and calls PaintOnScreen, which waits until the window is exposed before
 * painting. CloseWhenShown then ties the splash's life to another window: it hides and deletes
 * itself when that window is first shown, or at once if that window is already visible.
 */
#include "core/startup/SplashForm.h"

#include "core/startup/TSetup.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/Paths.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <QWindow>

TfrmSplash* frmSplash = nullptr;

namespace {
QString UserValue(const QString& key)
{
    const QString section = QStringLiteral("User");
    if (Setup && Setup->IniFile)
        return Setup->IniFile->ReadString(section, key, QStringLiteral("-"));
    const IniFile ini(GetIniFileName());
    return ini.ReadString(section, key, QStringLiteral("-"));
}
} // namespace

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(450, 300);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    setPalette(pal);

    lblUserName = new QLabel(this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblUserName->setGeometry(21, 238, 260, 51);
    lblUserName->setWordWrap(true);
    lblUserName->setTextFormat(Qt::PlainText);
    lblUserName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Translucent so the grey that paintEvent fills shows through the label.
    lblUserName->setAttribute(Qt::WA_TranslucentBackground);
    lblUserName->setText(UserValue(QStringLiteral("Name")) + QLatin1Char('\n')
                         + UserValue(QStringLiteral("Company")));

    ui::Place(*this, ui::Placement::Centred);
}

TfrmSplash::~TfrmSplash()
{
    if (frmSplash == this)
        frmSplash = nullptr;
}

TfrmSplash* TfrmSplash::ShowSplash()
{
    // Reuses a splash that still exists. The destructor clears frmSplash, so a deleted splash is
    // made anew.
    if (!frmSplash)
        frmSplash = new TfrmSplash;
    frmSplash->PaintOnScreen();
    return frmSplash;
}

void TfrmSplash::PaintOnScreen()
{
    show();
    raise();
    // The window manager maps the window a while after show(); what is painted
    // before that is never seen, and the start blocks this thread right after
    // (the first open of the data), so wait for the mapping, then paint.
    QElapsedTimer waited;
    waited.start();
    // Gives up after kMapWaitMs (2000 ms), checking every 5 ms. User input is held back, so
    // nothing the user does acts during the start.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kMapWaitMs) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    // repaint() paints at once instead of queueing a paint, which matters because the thread
    // blocks right after.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The picture reaches the display before the start goes on.
    QGuiApplication::sync();
}

void TfrmSplash::CloseWhenShown(QWidget* window)
{
    // Only one window is watched at a time, so the filter on a previously watched window is
    // removed first.
    if (m_waitFor)
        m_waitFor->removeEventFilter(this);
    m_waitFor = window;
    if (!window)
        return;
    // A window that is already visible sends no further Show event, so the splash goes at once.
    if (window->isVisible()) {
        hide();
        // Deleted from the event loop, and the destructor then clears frmSplash.
        deleteLater();
        return;
    }
    window->installEventFilter(this);
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_waitFor && event->type() == QEvent::Show) {
        // One-shot: later Show events of that window are no longer watched.
        m_waitFor->removeEventFilter(this);
        m_waitFor = nullptr;
        hide();
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    // Only a paint while the window is exposed counts, and PaintedOnScreen reports that.
    if (windowHandle() && windowHandle()->isExposed())
        m_paintedOnScreen = true;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));

    const QColor navy(0, 0, 0x80);
    // A navy band 8 pixels high across the top.
    p.fillRect(QRect(0, 0, width(), 8), navy);

    QFont title = font();
    title.setPointSize(28);
    title.setBold(true);
    p.setFont(title);
    p.setPen(navy);
    p.drawText(QRect(0, 60, width(), 60), Qt::AlignCenter, QStringLiteral("Quillmere faktur"));

    QFont sub = font();
    sub.setPointSize(11);
    p.setFont(sub);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(QRect(0, 120, width(), 30), Qt::AlignCenter,
               QStringLiteral("Faktury, przelewy i kasa małej firmy"));

    p.setPen(QColor(0x80, 0x80, 0x80));
    // A separator at y 228, inset 21 pixels on each side, just above the user label at y 238.
    p.drawLine(21, 228, width() - 21, 228);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // The rectangle shrunk by one pixel keeps the frame inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
