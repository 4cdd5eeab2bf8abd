/*
 * Draws a layout page and its printed objects at millimetres times the page's PixelsPerMM, and
 * turns left-button presses, moves and releases into selecting, moving, resizing by edges and
 * corners, and drawing new objects with a rubber band. m_pressed holds the object under the last
 * press until release, m_reference the alignment reference chosen by a fresh press, and
 * m_bandStart/m_bandEnd the band. Each object keeps its own drag state in Edit: the press sets
 * DragZone, release sets it to 9 (idle), and painting treats any other value as dragging. Commands
 * that change objects set the page's Modified flag and repaint.
 */
#include "printing/designer/PaperView.h"

#include "documents/sales/TValueList.h"
#include "platform/report/Metrics.h"
#include "platform/report/TextWrap.h"
#include "printing/designer/TdlgObjFill.h"
#include "printing/designer/TfrmAlign.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Resizing floor, lowered to the object's size at the press: a 20 mm wide object can shrink to 6
// mm, while one 4 mm wide keeps a 4 mm floor.
constexpr double kMinSizeMM = 6.0;

// Wraps on screen; a width of zero or less gives one character per line.
QStringList WrapScreenLine(const QString& line, const QFontMetrics& fm, int width)
{
    // An empty line still yields one empty line, so it takes a line of height in the text block.
    if (line.isEmpty())
        return {QString()};
    // Happens when the label, pen and padding use up the object's width.
    if (width <= 0) {
        QStringList chars;
        for (QChar c : line)
            chars << QString(c);
        return chars;
    }
    // Widths are measured with the screen font's horizontal advance, the same measure drawText
    // uses when the lines are painted.
    return report::WrapText(line, width, [&](const QString& t) { return double(fm.horizontalAdvance(t)); });
}

// The border lines of an object W x H pixels for a pen w pixels wide.
void DrawBorderLines(QPainter& p, int borders, int W, int H, int w)
{
    // Offsets keep a centred pen stroke inside the object: the near line sits half a pen width in
    // (w=3 gives 1), and odd widths above 6 go one pixel further (w=7 gives 4).
    int near = w / 2;
    if (w % 2 == 1 && w > 6)
        ++near;
    // The far offset from the right or bottom edge: for W=100, w=1 gives 99, w=3 gives 98 (odd
    // widths below 7 move one more pixel in), and w=7 gives 97.
    auto far = [w](int size) {
        if (w < 2)
            return size - w;
        int v = size - w / 2;
        if (w % 2 == 1 && w < 7)
            --v;
        return v;
    };
    // Each border bit is drawn independently, so any subset of the four sides can show.
    if (borders & btTop)
        p.drawLine(0, near, W, near);
    if (borders & btLeft)
        p.drawLine(near, 0, near, H);
    if (borders & btBottom)
        p.drawLine(0, far(H), W, far(H));
    if (borders & btRight)
        p.drawLine(far(W), 0, far(W), H);
}

// True when the parts its kind reads exist; objects failing this are neither drawn nor offered in
// FillTexts, and kinds not listed always pass.
bool HasItsParts(const TPrintedObject& o)
{
    switch (o.Kind()) {
    case otText: return o.BodyText != nullptr;
    case otLabeledText: return o.BodyText && o.LabelText;
    case otPicture: return o.Picture != nullptr;
    case otCalculated: return o.BodyText && o.LabelText;
    default: return true;
    }
}

} // namespace

TPaperView::TPaperView(TPaper* page, QWidget* parent) : QWidget(parent), m_page(page)
{
    // Move events also arrive with no button held, which SetHoverCursor needs.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The page calls back into this view on resize; the destructor clears the callback because it
    // captures this.
    m_page->OnPageResize = [this] {
        SyncSize();
        emit PageResized();
    };
    SyncSize();
}

TPaperView::~TPaperView()
{
    // The palette is parented to the window, not to this view, so it is removed explicitly.
    HideAlignPalette();
    m_page->OnPageResize = nullptr;
}

void TPaperView::SyncSize()
{
    // The extra pixel lets the page frame drawn at x=W and y=H fit: 210 mm at 4 px/mm gives a
    // width of 841.
    setFixedSize(int(std::lround(m_page->PaperWidth() * m_page->PixelsPerMM)) + 1,
                 int(std::lround(m_page->PaperHeight() * m_page->PixelsPerMM)) + 1);
    update();
}

void TPaperView::PageReloaded()
{
    // Both pointers point into the page's objects, which a reload can replace.
    m_reference = nullptr;
    m_pressed = nullptr;
    m_bandActive = false;
    SyncSize();
}

int TPaperView::ZoneAt(int W, int H, int X, int Y)
{
    // Handle strips are 7 px wide at each edge (0..6) and 7 px long around each middle (centre
    // ±3).
    const int cx = W / 2, cy = H / 2;
    const bool left = X >= 0 && X <= 6, right = X >= W - 6 && X <= W;
    const bool top = Y >= 0 && Y <= 6, bottom = Y >= H - 6 && Y <= H;
    const bool midY = Y >= cy - 3 && Y <= cy + 3, midX = X >= cx - 3 && X <= cx + 3;
    // Mid-edge zones are tested before corners, so on a small object a point in both goes to the
    // side: with W=H=10, (3,3) gives 3 and (0,0) gives 5.
    if (left && midY) return 3;
    if (right && midY) return 4;
    if (midX && top) return 1;
    if (midX && bottom) return 2;
    if (left && top) return 5;
    if (right && top) return 6;
    if (left && bottom) return 7;
    if (right && bottom) return 8;
    return 0;
}

QRect TPaperView::ObjectRect(const TPrintedObject* o) const
{
    const double ppm = m_page->PixelsPerMM;
    // Positions are rounded and sizes are kept at least 1 px, so a zero-sized object can still be
    // hit and drawn.
    return QRect(int(std::lround(o->MMLeft() * ppm)), int(std::lround(o->MMTop() * ppm)),
                 std::max(1, int(std::lround(o->MMWidth() * ppm))), std::max(1, int(std::lround(o->MMHeight() * ppm))));
}

TPrintedObject* TPaperView::ObjectAt(const QPoint& pos) const
{
    // Searches from the last index because painting goes in index order, so later objects lie on
    // top; objects with Designing set are not hit.
    for (int i = m_page->ObjectCount() - 1; i >= 0; --i) {
        TPrintedObject* o = m_page->Object(i);
        if (!o->Designing && ObjectRect(o).contains(pos))
            return o;
    }
    return nullptr;
}

TPrintedObject* TPaperView::LastSelected() const
{
    for (int i = m_page->ObjectCount() - 1; i >= 0; --i)
        if (m_page->Object(i)->Edit.Selected)
            return m_page->Object(i);
    return nullptr;
}

void TPaperView::SetInsertMode(bool on)
{
    m_insertMode = on;
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

TPrintedObject* TPaperView::NewObjectOfKind(int kind, bool withLabel)
{
    // The new object is added by the page; it becomes selected without deselecting the others.
    TPrintedObject* o = m_page->NewObject();
    // An object the user adds is a change: leaving the layout asks about it.
    m_page->Modified = true;
    o->PixelsPerMM = m_page->PixelsPerMM;
    o->Frame.Pen.Width = 1;
    o->Frame.Pen.Color = clBlack;
    // Kinds other than the four named cases become calculated objects.
    switch (kind) {
    case otEmpty:
        o->SetKind(otEmpty);
        o->Frame.BorderType = btTop | btBottom | btLeft | btRight;
        break;
    case otText:
        o->SetKind(otText);
        o->BodyText->Font = TLayoutFont{};
        break;
    case otLabeledText:
        o->SetKind(otLabeledText);
        o->BodyText->Font = TLayoutFont{};
        o->LabelText->Font = TLayoutFont{};
        break;
    case otPicture:
        o->SetKind(otPicture);
        break;
    default:
        o->SetKind(otCalculated);
        // Only objects drawn with the band get the value list's first name as a label; AddObject
        // passes false.
        if (withLabel && m_page->ValueList)
            o->LabelText->Text = m_page->ValueList->GetName(0);
        break;
    }
    o->Edit.Selected = true;
    return o;
}

TPrintedObject* TPaperView::AddObject()
{
    // Places a 10 × 10 mm object at (10, 10) mm.
    TPrintedObject* o = NewObjectOfKind(InsertKind, false);
    o->SetMMLeft(10);
    o->SetMMTop(10);
    o->SetMMWidth(10);
    o->SetMMHeight(10);
    if (m_page->AfterAdd)
        m_page->AfterAdd();
    update();
    return o;
}

void TPaperView::SelectAll()
{
    for (int i = 0; i < m_page->ObjectCount(); ++i)
        m_page->Object(i)->Edit.Selected = true;
    update();
}

void TPaperView::DeselectAll()
{
    for (int i = 0; i < m_page->ObjectCount(); ++i)
        m_page->Object(i)->Edit.Selected = false;
    update();
}

void TPaperView::DeleteSelected()
{
    bool freed = false;
    // Goes backwards because deleting shifts the indices of later objects.
    for (int i = m_page->ObjectCount() - 1; i >= 0; --i) {
        TPrintedObject* o = m_page->Object(i);
        if (!o->Edit.Selected)
            continue;
        // Both pointers are cleared before deletion so they never point at a freed object.
        if (o == m_reference)
            m_reference = nullptr;
        if (o == m_pressed)
            m_pressed = nullptr;
        m_page->DeleteObject(o);
        freed = true;
    }
    if (freed)
        m_page->Modified = true;
    update();
}

void TPaperView::BringSelectedToFront()
{
    if (TPrintedObject* o = LastSelected()) {
        // Only the last selected object moves, even when several are selected; the last index
        // makes it painted last and hit first.
        m_page->MoveObject(m_page->IndexOf(o), m_page->ObjectCount() - 1);
        m_page->Modified = true;
        update();
    }
}

void TPaperView::SendSelectedToBack()
{
    if (TPrintedObject* o = LastSelected()) {
        m_page->MoveObject(m_page->IndexOf(o), 0);
        m_page->Modified = true;
        update();
    }
}

void TPaperView::SelectedProperties()
{
    TPrintedObject* o = LastSelected();
    // Opens the dialog for the last selected object only; the page is marked modified only when
    // the dialog reports a change.
    if (o && ShowProperties && ShowProperties(*o)) {
        m_page->Modified = true;
        update();
    }
}

void TPaperView::AlignSelected(int mode)
{
    TPrintedObject* ref = m_reference;
    // Nothing happens without a reference or when it is no longer on the page.
    if (!ref || m_page->IndexOf(ref) < 0)
        return;
    const double ppm = m_page->PixelsPerMM;
    bool changed = false;
    for (int i = 0; i < m_page->ObjectCount(); ++i) {
        TPrintedObject* o = m_page->Object(i);
        if (o == ref || !o->Edit.Selected)
            continue;
        double left = o->MMLeft(), top = o->MMTop();
        // Modes: 0 left edges, 1 right edges, 2 where the label ends, 3 top edges, 4 bottom edges.
        // Mode 1 with a reference at 20 mm, 50 mm wide puts a 30 mm wide object at 40 mm.
        switch (mode) {
        case 0: left = ref->MMLeft(); break;
        case 1: left = ref->MMLeft() + ref->MMWidth() - o->MMWidth(); break;
        // LabelWidthPx is set while painting. At 4 px/mm, a 40 px reference label (10 mm),
        // reference left 20 mm and a 20 px object label (5 mm) give 25 mm.
        case 2: left = ref->Edit.LabelWidthPx / ppm + ref->MMLeft() - o->Edit.LabelWidthPx / ppm; break;
        case 3: top = ref->MMTop(); break;
        case 4: top = ref->MMTop() + ref->MMHeight() - o->MMHeight(); break;
        // Any other mode returns at the first object it would move, leaving every object as it was
        // and skipping the repaint.
        default: return;
        }
        // Results left or above the page are clamped to 0.
        left = std::max(0.0, left);
        top = std::max(0.0, top);
        if (left != o->MMLeft() || top != o->MMTop()) {
            o->SetMMLeft(left);
            o->SetMMTop(top);
            changed = true;
        }
    }
    if (changed)
        m_page->Modified = true;
    update();
}

void TPaperView::ShowAlignPalette()
{
    // Created once and reused; m_palette is a QPointer, so it turns null if the palette is deleted
    // elsewhere.
    if (!m_palette)
        m_palette = new TfrmAlign(m_page->dlgAlignCaption, [this](int mode) { AlignSelected(mode); }, window());
    m_palette->show();
}

void TPaperView::HideAlignPalette()
{
    if (m_palette) {
        m_palette->hide();
        // deleteLater lets the palette finish any event it is handling.
        m_palette->deleteLater();
        m_palette = nullptr;
    }
}

void TPaperView::FillTexts()
{
    // rows runs parallel to the dialog's rows: row i+1 of the dialog belongs to rows[i].
    struct Row { TPrintedObject* object; bool enabled; };
    std::vector<Row> rows;
    TdlgObjFill dlg(this);
    dlg.setWindowTitle(m_page->dlgFillCaption);
    for (int i = 0; i < m_page->ObjectCount(); ++i) {
        TPrintedObject* o = m_page->Object(i);
        if (!HasItsParts(*o))
            continue;
        QString label, text;
        bool enabled = true;
        if (o->Kind() == otLabeledText) {
            label = o->LabelText->Text;
            // value(0) gives an empty string when the body has no lines.
            text = o->BodyText->Text.value(0);
        } else if (m_page->LabeledTextOnly) {
            continue;
        } else if (o->Kind() == otText) {
            label = QStringLiteral("Tekst");
            text = o->BodyText->Text.value(0);
        } else if (o->Kind() == otCalculated) {
            text = o->LabelText->Text;
            if (m_page->ValueList) {
                label = m_page->ValueList->GetName(o->FunctionIndex);
            } else {
                label = QStringLiteral("Nie przypisana funkcja licząca");
                enabled = false;
            }
        } else {
            continue;
        }
        dlg.AddRow();
        // After AddRow the row count is the new row's number, used to find its label and edit by
        // name.
        const int n = dlg.RowCount();
        dlg.findChild<QLabel*>(QStringLiteral("lbl%1").arg(n))->setText(label);
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("Edt%1").arg(n));
        edit->setText(text);
        edit->setEnabled(enabled);
        rows.push_back({o, enabled});
    }
    if (dlg.exec() != QDialog::Accepted)
        return;
    bool changed = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].enabled)
            continue;
        const QString text = dlg.findChild<QLineEdit*>(QStringLiteral("Edt%1").arg(i + 1))->text();
        TPrintedObject* o = rows[i].object;
        if (o->Kind() == otCalculated) {
            changed |= o->LabelText->Text != text;
            o->LabelText->Text = text;
        } else {
            QStringList& lines = o->BodyText->Text;
            // An empty body gets the text as its first line; otherwise only the first line is
            // replaced.
            if (lines.isEmpty()) {
                changed |= !text.isEmpty();
                lines << text;
            } else {
                changed |= lines[0] != text;
                lines[0] = text;
            }
        }
    }
    if (changed)
        m_page->Modified = true;
    update();
}

void TPaperView::SetPageActive(bool value)
{
    // AfterActivate runs only when the page goes from inactive to active.
    const bool turnedOn = value && !m_page->PageActive;
    m_page->PageActive = value;
    update();
    if (turnedOn && m_page->AfterActivate)
        m_page->AfterActivate();
}

QRect TPaperView::BandRect() const
{
    return QRect(m_bandStart, m_bandEnd).normalized();
}

void TPaperView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (TPrintedObject* o = ObjectAt(pos)) {
        SetPageActive(true);
        m_pressed = o;
        TObjectEditState& s = o->Edit;
        s.KeepGroup = shift;
        // After a double-click opened the property dialog, the next press on this object is
        // ignored once.
        if (s.IgnoreNextMouse) {
            s.IgnoreNextMouse = false;
            m_pressed = nullptr;
            return;
        }
        const QRect r = ObjectRect(o);
        const QPoint local = pos - r.topLeft();
        s.DragZone = ZoneAt(r.width(), r.height(), local.x(), local.y());
        // Designed objects show the forbidden cursor because Drag does not move them.
        if (s.DragZone == 0)
            setCursor(o->Designed ? Qt::ForbiddenCursor : Qt::ClosedHandCursor);
        // A plain press on an unselected object makes it the only selection and the alignment
        // reference; Shift or an already selected object keeps the group.
        if (!shift && !s.Selected) {
            DeselectAll();
            m_reference = o;
        }
        s.Selected = true;
        s.DragAnchor = local;
        // Start sizes of every object are kept for Drag's resizing floor.
        for (int i = 0; i < m_page->ObjectCount(); ++i) {
            TObjectEditState& other = m_page->Object(i)->Edit;
            other.StartWidth = m_page->Object(i)->MMWidth();
            other.StartHeight = m_page->Object(i)->MMHeight();
        }
        update();
        return;
    }
    m_pressed = nullptr;
    // A press on empty page in insert mode starts the band and already marks the page modified.
    if (m_insertMode) {
        m_bandStart = m_bandEnd = pos;
        m_bandActive = true;
        m_page->Modified = true;
    }
}

void TPaperView::Drag(TPrintedObject* o, const QPoint& local)
{
    // Set before the Designed check, so even a press-drag on a Designed object marks the page.
    m_page->Modified = true;
    if (o->Designed)
        return;
    const double ppm = m_page->PixelsPerMM;
    TObjectEditState& s = o->Edit;
    // local is measured from the object's current top-left, so as the object follows the pointer
    // the anchor stays under it and each call adds only the step since the last move.
    const double dx = (local.x() - s.DragAnchor.x()) / ppm;
    const double dy = (local.y() - s.DragAnchor.y()) / ppm;
    if (s.DragZone == 0) {
        int moved = 0;
        for (int i = 0; i < m_page->ObjectCount(); ++i) {
            TPrintedObject* m = m_page->Object(i);
            if (!m->Edit.Selected || m->Designed)
                continue;
            double left = m->MMLeft() + dx, top = m->MMTop() + dy;
            if (left < 0) left = 0;
            if (top < 0) top = 0;
            // Objects are kept on the paper: with a 297 mm page, a 20 mm tall object pushed to 290
            // mm stops at 277 mm.
            if (top + m->MMHeight() > m_page->PaperHeight()) top = std::max(0.0, m_page->PaperHeight() - m->MMHeight());
            if (left + m->MMWidth() > m_page->PaperWidth()) left = std::max(0.0, m_page->PaperWidth() - m->MMWidth());
            m->SetMMLeft(left);
            m->SetMMTop(top);
            ++moved;
        }
        // Moving a group keeps it selected after release.
        if (moved > 1)
            s.KeepGroup = true;
        update();
        return;
    }
    const double minW = std::min(kMinSizeMM, s.StartWidth);
    const double minH = std::min(kMinSizeMM, s.StartHeight);
    // The bottom edge stays put: top 10, height 20 (bottom 30), floor 6 and dy 22 give top 24,
    // height 6.
    auto topEdge = [&] {
        const double bottom = o->MMTop() + o->MMHeight();
        double top = std::max(0.0, o->MMTop() + dy);
        if (bottom - top < minH)
            top = std::max(0.0, bottom - minH);
        o->SetMMTop(top);
        o->SetMMHeight(std::max(minH, bottom - top));
    };
    auto leftEdge = [&] {
        const double right = o->MMLeft() + o->MMWidth();
        double left = std::max(0.0, o->MMLeft() + dx);
        if (right - left < minW)
            left = std::max(0.0, right - minW);
        o->SetMMLeft(left);
        o->SetMMWidth(std::max(minW, right - left));
    };
    // Bottom and right edges follow the pointer's position from the top-left directly rather than
    // through dx or dy.
    auto bottomEdge = [&] { o->SetMMHeight(std::max(minH, local.y() / ppm)); };
    auto rightEdge = [&] { o->SetMMWidth(std::max(minW, local.x() / ppm)); };
    switch (s.DragZone) {
    case 1: topEdge(); break;
    case 2: bottomEdge(); break;
    case 3: leftEdge(); break;
    case 4: rightEdge(); break;
    case 5: topEdge(); leftEdge(); break;
    case 6: topEdge(); rightEdge(); break;
    case 7: bottomEdge(); leftEdge(); break;
    case 8: rightEdge(); bottomEdge(); break;
    default: break;
    }
    update();
}

void TPaperView::SetHoverCursor(TPrintedObject* o, const QPoint& pos)
{
    if (!o || !o->Edit.Selected) {
        setCursor(m_insertMode ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    const QRect r = ObjectRect(o);
    // Indexed by the zone number 0..8 from ZoneAt.
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor,   Qt::SizeVerCursor, Qt::SizeVerCursor,
                                             Qt::SizeHorCursor, Qt::SizeHorCursor, Qt::SizeFDiagCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
    setCursor(shapes[ZoneAt(r.width(), r.height(), pos.x() - r.x(), pos.y() - r.y())]);
}

void TPaperView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (m_bandActive) {
        m_bandEnd = pos;
        update();
        return;
    }
    // A zone of 9 means no drag is in progress; dragging also needs the left button held.
    if (m_pressed && m_pressed->Edit.DragZone != 9 && (e->buttons() & Qt::LeftButton)) {
        Drag(m_pressed, pos - ObjectRect(m_pressed).topLeft());
        return;
    }
    SetHoverCursor(ObjectAt(pos), pos);
}

void TPaperView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    if (TPrintedObject* o = m_pressed) {
        m_pressed = nullptr;
        TObjectEditState& s = o->Edit;
        // One extra pixel includes the right and bottom edges, which drawing covers.
        if (ObjectRect(o).adjusted(0, 0, 1, 1).contains(pos)) {
            // After a resize or a plain click the object becomes the only selection; a group kept
            // by Shift or a group move stays selected.
            if (s.DragZone != 0 || !s.KeepGroup)
                DeselectAll();
            s.Selected = true;
        }
        if (!s.IgnoreNextMouse) {
            s.DragZone = 9;
            setCursor(m_insertMode ? Qt::CrossCursor : Qt::ArrowCursor);
        }
        update();
        return;
    }
    // A release on empty page, or ending a band, clears the selection.
    if (ObjectAt(pos) == nullptr || m_bandActive) {
        DeselectAll();
        SetPageActive(true);
    }
    if (m_insertMode && m_bandActive) {
        m_bandActive = false;
        m_bandEnd = pos;
        const double ppm = m_page->PixelsPerMM;
        const int wpx = std::abs(m_bandStart.x() - m_bandEnd.x());
        const int hpx = std::abs(m_bandStart.y() - m_bandEnd.y());
        TPrintedObject* o = NewObjectOfKind(InsertKind, true);
        // Negative band coordinates from dragging past the view are clamped to 0. Band
        // (100,40)→(60,20) at 4 px/mm gives left 15 mm, top 5 mm, width 10 mm, height 5 mm.
        o->SetMMLeft(std::max(0, std::min(m_bandStart.x(), m_bandEnd.x())) / ppm);
        o->SetMMTop(std::max(0, std::min(m_bandStart.y(), m_bandEnd.y())) / ppm);
        // A band of 8 px or less along an axis gives 8 mm, so a plain click makes an 8 × 8 mm
        // object.
        o->SetMMWidth(wpx <= 8 ? 8.0 : wpx / ppm);
        o->SetMMHeight(hpx <= 8 ? 8.0 : hpx / ppm);
        if (m_page->AfterAdd)
            m_page->AfterAdd();
    }
    update();
}

void TPaperView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    TPrintedObject* o = ObjectAt(e->position().toPoint());
    if (!o) {
        emit PageDoubleClicked();
        return;
    }
    m_pressed = nullptr;
    // Deselected and repainted before the dialog opens.
    o->Edit.Selected = false;
    update();
    if (ShowProperties && ShowProperties(*o))
        m_page->Modified = true;
    // The next press on this object is ignored and no drag is left pending.
    o->Edit.IgnoreNextMouse = true;
    o->Edit.DragZone = 9;
    update();
}

void TPaperView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = int(std::lround(m_page->PaperWidth() * m_page->PixelsPerMM));
    const int H = int(std::lround(m_page->PaperHeight() * m_page->PixelsPerMM));
    p.setPen(Qt::black);
    // An inactive page is filled with the palette's button colour.
    p.setBrush(m_page->PageActive ? QColor(Qt::white) : palette().color(QPalette::Button));
    p.drawRect(0, 0, W, H);
    const double ppm = m_page->PixelsPerMM;
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    auto px = [ppm](double mm) { return int(std::lround(mm * ppm)); };
    // Each margin line is drawn only when its flag is set and it rounds to at least 1 px.
    if ((m_page->PageMargins & pmTop) && px(m_page->PageMarginTop) > 0)
        p.drawLine(0, px(m_page->PageMarginTop), W, px(m_page->PageMarginTop));
    if ((m_page->PageMargins & pmLeft) && px(m_page->PageMarginLeft) > 0)
        p.drawLine(px(m_page->PageMarginLeft), 0, px(m_page->PageMarginLeft), H);
    if ((m_page->PageMargins & pmRight) && px(m_page->PageMarginRight) > 0)
        p.drawLine(W - px(m_page->PageMarginRight), 0, W - px(m_page->PageMarginRight), H);
    if ((m_page->PageMargins & pmBottom) && px(m_page->PageMarginBottom) > 0)
        p.drawLine(0, H - px(m_page->PageMarginBottom), W, H - px(m_page->PageMarginBottom));
    // Index order makes later objects paint over earlier ones; the band is drawn last, over all of
    // them.
    for (int i = 0; i < m_page->ObjectCount(); ++i)
        DrawObject(p, m_page->Object(i));
    if (m_bandActive) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(BandRect());
    }
}

void TPaperView::DrawObject(QPainter& p, TPrintedObject* o)
{
    if (!HasItsParts(*o))
        return;
    const QRect r = ObjectRect(o);
    const int W = r.width(), H = r.height();
    p.save();
    p.translate(r.topLeft());
    // Clipping to one pixel beyond the size keeps the object's drawing within its own rectangle.
    p.setClipRect(QRect(0, 0, W + 1, H + 1));
    const int w = std::max(1, o->Frame.Pen.Width);
    // iw and ih are the size inside the pen; the smaller one sets the corner radius mp/8.
    const int iw = W - w + 1, ih = H - w + 1, mp = std::min(iw, ih);
    // Half a millimetre of padding in pixels: 2 px at 4 px/mm.
    const int h = int(std::lround(0.5 * o->PixelsPerMM));
    // While dragging, pictures are skipped and only the dashed outline marks the object.
    const bool dragging = o->Edit.DragZone != 9;
    const QPen framePen(ColorToQColor(o->Frame.Pen.Color), w, penStyle(o->Frame.Pen.Style));
    const QBrush brush = o->Frame.Transparent ? QBrush(Qt::NoBrush)
                                              : QBrush(ColorToQColor(o->Frame.Brush.Color), brushStyle(o->Frame.Brush.Style));
    const bool round = o->Frame.BorderType & btRoundRect;
    auto outline = [&] {
        p.setPen(framePen);
        p.setBrush(Qt::NoBrush);
        if (round)
            p.drawRoundedRect(QRect(w / 2, w / 2, iw, ih), mp / 8.0, mp / 8.0);
        else
            DrawBorderLines(p, o->Frame.BorderType, W, H, w);
    };
    auto background = [&] {
        if (round) {
            p.setPen(framePen);
            p.setBrush(brush);
            p.drawRoundedRect(QRect(w / 2, w / 2, iw, ih), mp / 8.0, mp / 8.0);
        } else {
            p.fillRect(QRect(0, 0, W, H), brush);
        }
    };
    // Background first, then borders; pictures and texts draw the outline again after their
    // content so it stays visible.
    background();
    if (!round)
        outline();

    if (o->Kind() == otPicture) {
        if (!dragging && !o->Picture->Picture.isNull()) {
            const QImage& img = o->Picture->Picture;
            if (o->Picture->Stretch)
                p.drawImage(QRect(QPoint(w, w), QPoint(W - w, H - w)), img);
            else
                p.drawImage(QPoint(w, w), img);
        }
        outline();
    } else if (o->Kind() == otCalculated && o->BarCode && o->ValueList) {
        // Uses the page's shared barcode, sized to the object's height and filled with the current
        // value.
        TBarcode& bc = m_page->Barcode;
        bc.Height = H;
        bc.Left = 0;
        bc.Top = 0;
        bc.Text = o->ValueList->GetValue(o->FunctionIndex);
        // The barcode is drawn at its own width and then scaled to the object's rectangle.
        const int bw = bc.Width();
        if (bw > 0 && H > 0) {
            QImage img(bw, H, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter ip(&img);
            bc.DrawOn(ip);
            ip.end();
            p.drawImage(QRect(0, 0, W, H), img);
        }
    } else if (o->Kind() == otText || o->Kind() == otLabeledText || o->Kind() == otCalculated) {
        QStringList body = o->BodyText->Text;
        if (o->Kind() == otCalculated)
            body = QStringList{o->ValueList ? o->ValueList->GetValue(o->FunctionIndex) : QString()};
        const QFont bodyFont = ScreenFont(o->BodyText->Font);
        const QFontMetrics bfm(bodyFont);
        QString label;
        QFont labelFont;
        int labelAscent = 0;
        if (o->Kind() == otText) {
            // LabelWidthPx feeds AlignSelected mode 2: pen plus padding, plus the label with ": "
            // for labeled kinds.
            o->Edit.LabelWidthPx = w + h;
        } else {
            labelFont = ScreenFont(o->LabelText->Font);
            const QFontMetrics lfm(labelFont);
            label = o->LabelText->Text;
            if (!label.isEmpty())
                label += QStringLiteral(": ");
            labelAscent = lfm.ascent();
            o->Edit.LabelWidthPx = w + h + lfm.horizontalAdvance(label);
        }
        const int LW = o->Edit.LabelWidthPx;
        // The wrap width uses logical DPI, not PixelsPerMM: 50 mm at 96 dpi gives 189 px, and a
        // plain text with w=1, h=2 leaves 183.
        const int wrap = int(std::lround(o->MMWidth() * logicalDpiX() / 25.4)) - LW - (w + h);
        QStringList lines;
        for (const QString& line : body)
            lines << WrapScreenLine(line, bfm, wrap);
        const int lineH = bfm.boundingRect(QStringLiteral("X")).height();
        const int TH = int(lines.size()) * lineH;
        int y = 0;
        switch (o->AlignmentVer) {
        case taTop:
            // Top alignment skips a round rect's inset, the pen and padding, and moves down when
            // the label's ascent is taller so both share one baseline.
            y = (round ? mp / 16 : 0) + w + h + std::max(0, labelAscent - bfm.ascent());
            break;
        // Centred: H=40 and three 10 px lines give y=5.
        case taCenterVer: y = H / 2 - TH / 2; break;
        case taBottom: y = H - w - TH - h; break;
        }
        if (o->Kind() != otText && !label.isEmpty()) {
            p.setFont(labelFont);
            p.setPen(ColorToQColor(o->LabelText->Font.Color));
            // Drawn at the body's baseline so the label lines up with the first body line.
            p.drawText(w + h, y + bfm.ascent(), label);
        }
        p.setFont(bodyFont);
        p.setPen(ColorToQColor(o->BodyText->Font.Color));
        for (const QString& line : lines) {
            const int tw = bfm.horizontalAdvance(line);
            int x = LW;
            // Centring uses the space to the right of the label.
            if (o->AlignmentHor == taCenterHor)
                x = (W - LW) / 2 + LW - tw / 2;
            else if (o->AlignmentHor == taRight)
                x = W - w - tw - h;
            p.drawText(x, y + bfm.ascent(), line);
            y += lineH;
        }
        outline();
    }

    if (!o->Designing && (o->Edit.Selected || dragging)) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, W - 1, H - 1);
        // The eight 8 × 8 handles at corners and edge middles appear only on a selected object
        // that is not being dragged.
        if (o->Edit.Selected && !dragging) {
            const int cx = W / 2, cy = H / 2;
            const QRect marks[] = {{0, 0, 8, 8},           {W - 8, 0, 8, 8},      {0, H - 8, 8, 8},
                                   {W - 8, H - 8, 8, 8},   {0, cy - 4, 8, 8},     {W - 8, cy - 4, 8, 8},
                                   {cx - 4, 0, 8, 8},      {cx - 4, H - 8, 8, 8}};
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::black);
            for (const QRect& m : marks)
                p.drawRect(m);
        }
    }
    p.restore();
}
