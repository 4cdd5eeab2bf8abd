/*
 * Builds a small floating tool window that stays on top and holds six icon buttons. Each button
 * passes its alignment mode to the callback given at construction. The icons are drawn in code by
 * AlignPicture, one per mode.
 */
#include "printing/designer/TfrmAlign.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// A picture of two boxes with the edge they meet on drawn across them.
QPixmap AlignPicture(int mode)
{
    // The 24x22 size matches the icon size the buttons are given.
    QPixmap pm(24, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xB0, 0xC8, 0xE8));
    // Modes 3 and 4 draw two boxes side by side with a horizontal guide. The other modes stack two
    // boxes with a vertical guide.
    const bool vertical = mode == 3 || mode == 4;
    if (!vertical) {
        const int shift = mode == 1 ? 8 : 0;
        p.drawRect(4 + (mode == 1 ? 4 : 0), 3, 12, 6);
        p.drawRect(4 + shift - (mode == 1 ? 4 : 0), 13, mode == 2 ? 16 : 12, 6);
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        // The guide sits on the shared edge. In mode 1 both boxes span x 8..20, so the guide is at
        // 20. In mode 0 both start at 4. In mode 2 the boxes are 12 and 16 wide from x 4, and the
        // guide is drawn at 10.
        const int x = mode == 1 ? 20 : mode == 2 ? 10 : 4;
        p.drawLine(x, 0, x, 21);
    } else {
        p.drawRect(3, 4, 7, 12 + (mode == 4 ? 4 : 0));
        p.drawRect(13, mode == 4 ? 8 : 4, 7, 12);
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        // In mode 4 the left box (y 4, 16 high) and the right box (y 8, 12 high) both end at y 20.
        // In mode 3 both start at y 4.
        const int y = mode == 4 ? 20 : 4;
        p.drawLine(0, y, 23, y);
    }
    return pm;
}

} // namespace

TfrmAlign::TfrmAlign(const QString& caption, std::function<void(int)> align, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_align(std::move(align))
{
    setObjectName(QStringLiteral("TfrmAlign"));
    setWindowTitle(caption);
    setFixedSize(94, 58);
    struct Spec { QToolButton** button; const char* name; int left; int top; int mode; const char* hint; };
    // The buttons form a 3x2 grid on a 31 px by 29 px pitch, and each button is 32x30. The mode
    // decides both the icon and the value passed to the callback.
    const Spec specs[] = {
        {&spdbtn1, "spdbtn1", 0, 0, 0, "Wyrównaj lewe krawędzie"},
        {&spdbtn2, "spdbtn2", 31, 0, 0, "Wyrównaj lewe krawędzie"},
        {&spdbtn4, "spdbtn4", 62, 0, 1, "Wyrównaj prawe krawędzie"},
        {&spdbtn3, "spdbtn3", 0, 29, 3, "Wyrównaj górne krawędzie"},
        {&spdbtn5, "spdbtn5", 31, 29, 2, "Wyrównaj początki tekstów"},
        {&spdbtn6, "spdbtn6", 62, 29, 4, "Wyrównaj dolne krawędzie"},
    };
    for (const Spec& s : specs) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(s.name));
        b->setGeometry(s.left, s.top, 32, 30);
        b->setIcon(AlignPicture(s.mode));
        b->setIconSize(QSize(24, 22));
        b->setToolTip(QString::fromUtf8(s.hint));
        // The mode is copied to a local so the lambda captures a value rather than the loop
        // reference.
        const int mode = s.mode;
        // The check skips the call when an empty callback was given, so no std::bad_function_call
        // is thrown.
        connect(b, &QToolButton::clicked, this, [this, mode] { if (m_align) m_align(mode); });
        *s.button = b;
    }
}
