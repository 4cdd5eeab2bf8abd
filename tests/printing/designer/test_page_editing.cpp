// Editing a layout page with the mouse on its view. The page is drawn at
// 4 pixels per millimetre, so 1 mm is 4 pixels and positions are checkable
// by hand.
#include "documents/sales/TValueList.h"
#include "printing/designer/PaperView.h"
#include "printing/designer/TfrmAlign.h"
#include "tests/printing/layout/LayoutFixture.h"
#include "tests/support/NamedCase.h"
#include "tests/support/NextModal.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr double kPagePpm = 4.0;

// Fixture with a 190 x 100 mm page, which is 760 x 400 pixels at kPagePpm, and a shown view on it;
// added counts calls of the page's AfterAdd hook, which the tests check after the view itself
// creates an object.
struct PageEditTest : ::testing::Test
{
    TPaper page;
    // Declared after page, so it is destroyed first; it is given the page's address and must not
    // outlive the page.
    std::unique_ptr<TPaperView> view;
    int added = 0;

    void SetUp() override
    {
        page.PixelsPerMM = kPagePpm;
        page.SetPaperWidth(190);
        page.SetPaperHeight(100);
        // Cleared after the size is set, so each test's Modified checks reflect only what happened
        // through the view.
        page.Modified = false;
        page.AfterAdd = [this] { ++added; };
        view = std::make_unique<TPaperView>(&page);
        view->show();
    }

    // Adds an empty, fully framed object placed in millimetres; at 4 pixels per mm, add(50, 30,
    // 40, 20) covers pixels 200..360 across and 120..200 down.
    TPrintedObject* add(double left, double top, double width, double height)
    {
        TPrintedObject* o = page.NewObject();
        o->SetKind(otEmpty);
        o->Frame.BorderType = btTop | btBottom | btLeft | btRight;
        o->SetMMLeft(left);
        o->SetMMTop(top);
        o->SetMMWidth(width);
        o->SetMMHeight(height);
        return o;
    }

    // Converts millimetres to view pixels, truncating with int(): px(20, 15) is (80, 60), and any
    // fraction of a pixel is dropped.
    static QPoint px(double xmm, double ymm) { return QPoint(int(xmm * kPagePpm), int(ymm * kPagePpm)); }

    void press(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(view.get(), Qt::LeftButton, mods, p); }
    void release(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mouseRelease(view.get(), Qt::LeftButton, mods, p); }
    // A move with the left button held.
    void dragTo(QPoint p)
    {
        // Sent directly rather than through QTest so that the buttons mask carries LeftButton; the
        // event's own button is NoButton, as for any move.
        QMouseEvent e(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
    // Press, one move and a release at the end point, so the view sees each drag as a single jump
    // with no intermediate positions.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        press(from, mods);
        dragTo(to);
        release(to, mods);
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mouseClick(view.get(), Qt::LeftButton, mods, p); }
};

// The object's rectangle in millimetres, so position and size can be compared in one expectation.
QRectF mm(const TPrintedObject* o) { return QRectF(o->MMLeft(), o->MMTop(), o->MMWidth(), o->MMHeight()); }

// px(20, 15) lies inside a (10..30 by 10..20 mm), px(60, 15) inside b, and px(150, 80) on empty
// paper; the plain click on b is what makes it the reference that the Shift click leaves in place.
TEST_F(PageEditTest, PlainClickSelectsOnlyTheObjectShiftAddsAndTheEmptyPageClears)
{
    TPrintedObject* a = add(10, 10, 20, 10);
    TPrintedObject* b = add(50, 10, 20, 10);
    click(px(20, 15));
    EXPECT_TRUE(a->Edit.Selected);
    EXPECT_FALSE(b->Edit.Selected);
    click(px(60, 15));
    EXPECT_FALSE(a->Edit.Selected) << "a plain click drops the earlier selection";
    EXPECT_TRUE(b->Edit.Selected);
    click(px(20, 15), Qt::ShiftModifier);
    EXPECT_TRUE(a->Edit.Selected);
    EXPECT_TRUE(b->Edit.Selected);
    EXPECT_EQ(view->Reference(), b) << "Shift adds to the selection without changing the reference";
    click(px(150, 80));
    EXPECT_FALSE(a->Edit.Selected);
    EXPECT_FALSE(b->Edit.Selected);
    EXPECT_FALSE(page.Modified) << "clicks that move nothing leave the page as saved";
}

TEST_F(PageEditTest, DraggingAGroupAgainstTheLeftEdgeStopsEachObjectAtZero)
{
    TPrintedObject* a = add(5, 10, 20, 10);
    TPrintedObject* b = add(40, 30, 20, 10);
    view->SelectAll();
    // The grab at 50, 35 mm is inside b (40..60 by 30..40); a would end at 5 - 30 = -25 and stops
    // at 0, while b reaches 40 - 30 = 10 unhindered, so each object is clamped on its own rather
    // than the group stopping as a whole.
    drag(px(50, 35), px(20, 35));   // 30 mm to the left
    EXPECT_DOUBLE_EQ(a->MMLeft(), 0);
    EXPECT_DOUBLE_EQ(b->MMLeft(), 10);
    EXPECT_TRUE(a->Edit.Selected && b->Edit.Selected) << "a group drag keeps the group";
    EXPECT_TRUE(page.Modified);
    // Further left: both at 0, their distance gone.
    drag(px(15, 35), px(1, 35));
    // The second grab at 15, 35 mm hits b, which now spans 10..30 mm; 10 - 14 = -4 clamps it to 0
    // beside a, and the purely horizontal drag leaves both tops unchanged.
    EXPECT_DOUBLE_EQ(a->MMLeft(), 0);
    EXPECT_DOUBLE_EQ(b->MMLeft(), 0);
    EXPECT_DOUBLE_EQ(a->MMTop(), 10);
    EXPECT_DOUBLE_EQ(b->MMTop(), 30);
}

// One handle zone of the resize test; the expected rectangles show the top and left edges moving
// by the 2 mm of the drag, while the bottom and right edges land where the pointer ends.
struct ResizeCase
{
    const char* name;
    QPoint grab;       // inside the 40 x 20 mm object, pixels
    QRectF expected;   // mm after dragging 2 mm right and 2 mm down
};
NAMED_CASE_PRINTS_ITS_NAME(ResizeCase)

struct ResizeTest : PageEditTest, ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, EachZoneMovesItsEdges)
{
    const ResizeCase& c = GetParam();
    TPrintedObject* o = add(50, 30, 40, 20);   // 160 x 80 pixels at (200, 120)
    // The object's top-left corner in pixels is (50 * 4, 30 * 4), and grab is an offset from that
    // corner.
    const QPoint at = QPoint(200, 120) + c.grab;
    // 8 pixels is 2 mm in each direction.
    drag(at, at + QPoint(8, 8));
    EXPECT_EQ(mm(o), c.expected);
}

// Worked from the bottom case: the grab is at y 120 + 78 = 198 px and the release at 206 px, which
// is 51.5 mm, so the height becomes 51.5 - 30 = 21.5. The top case instead shifts its edge by
// exactly 2 mm to 32, leaving 18. The middle grab falls in no edge zone and moves the whole
// object.
INSTANTIATE_TEST_SUITE_P(Zones, ResizeTest,
    ::testing::Values(ResizeCase{"top", {80, 2}, {50, 32, 40, 18}},
                      ResizeCase{"bottom", {80, 78}, {50, 30, 40, 21.5}},
                      ResizeCase{"left", {2, 40}, {52, 30, 38, 20}},
                      ResizeCase{"right", {158, 40}, {50, 30, 41.5, 20}},
                      ResizeCase{"top_left", {2, 2}, {52, 32, 38, 18}},
                      ResizeCase{"top_right", {158, 2}, {50, 32, 41.5, 18}},
                      ResizeCase{"bottom_left", {2, 78}, {52, 30, 38, 21.5}},
                      ResizeCase{"bottom_right", {158, 78}, {50, 30, 41.5, 21.5}},
                      ResizeCase{"middle_moves", {40, 30}, {52, 32, 40, 20}}),
    CaseTestName<ResizeCase>);

TEST_F(PageEditTest, ResizingKeepsSixMillimetresButNeverEnlargesAThinLine)
{
    TPrintedObject* box = add(50, 30, 40, 20);
    // The grab is 1 pixel below the top edge at 120 px; moving that edge 18 mm would leave 20 - 18
    // = 2 mm, so the 6 mm minimum applies and the top stops at 50 - 6 = 44 mm.
    drag(QPoint(280, 121), QPoint(280, 121 + 18 * 4));   // top edge 18 mm down
    EXPECT_EQ(mm(box), QRectF(50, 44, 40, 6)) << "the bottom edge stays at 50 mm";

    TPrintedObject* line = add(10, 80, 40, 0.5);           // 2 pixels high
    // The line spans pixels 320..322 down; a grab at 321 dragged 5 mm lower is expected to change
    // neither its 0.5 mm height nor its top.
    drag(QPoint(120, 321), QPoint(120, 341));
    EXPECT_DOUBLE_EQ(line->MMHeight(), 0.5);
    EXPECT_DOUBLE_EQ(line->MMTop(), 80);

    TPrintedObject* top = add(100, 2, 20, 20);
    drag(QPoint(440, 9), QPoint(440, 0));                  // top edge dragged above the page
    // The grab is 1 pixel below the top edge at 8 px; moving 9 pixels up would put the top at
    // -0.25 mm, so the top is kept on the page while the bottom stays at 2 + 20 = 22 mm.
    EXPECT_GE(top->MMTop(), 0);
    EXPECT_DOUBLE_EQ(top->MMTop() + top->MMHeight(), 22);
}

TEST_F(PageEditTest, ARightEdgePastThePageIsPulledBackByTheNextMove)
{
    TPrintedObject* o = add(150, 10, 30, 10);
    drag(QPoint(719, 60), QPoint(759 + 20 * 4, 60));   // right edge 20 mm past the page
    EXPECT_GT(o->MMLeft() + o->MMWidth(), 190);
    const double width = o->MMWidth();
    // A plain 1 mm move from inside the object: rather than landing at 151 mm, the left edge is
    // set to 190 minus the widened width, which brings the right edge back to the page edge.
    drag(QPoint(640, 50), QPoint(644, 50));
    EXPECT_DOUBLE_EQ(o->MMLeft(), 190 - width);
}

// Designed marks the anchored object. The first drag grabs loose and moves it 10 mm each way while
// the selected anchored object stays put. The second drag starts on the anchored object and moves
// neither object, yet the page is still expected to be marked modified.
TEST_F(PageEditTest, AnAnchoredObjectNeitherMovesNorBlocksTheOthers)
{
    TPrintedObject* anchored = add(10, 10, 20, 10);
    anchored->Designed = true;
    TPrintedObject* loose = add(50, 10, 20, 10);
    view->SelectAll();
    drag(px(60, 15), px(70, 25));
    EXPECT_EQ(mm(anchored), QRectF(10, 10, 20, 10));
    EXPECT_EQ(mm(loose), QRectF(60, 20, 20, 10));
    page.Modified = false;
    view->SelectAll();
    drag(px(20, 15), px(40, 35));
    EXPECT_EQ(mm(anchored), QRectF(10, 10, 20, 10));
    EXPECT_EQ(mm(loose), QRectF(60, 20, 20, 10)) << "dragging the anchored object moves nothing";
    EXPECT_TRUE(page.Modified);
}

TEST_F(PageEditTest, TheRubberBandDrawsTheToolsObjectAndAClickGivesEightMillimetres)
{
    TValueList values;
    // The list's single entry names the calculated object that the rubber band draws; its value
    // callback plays no part in these checks.
    values.Add(QStringLiteral("Numer dokumentu"), [](TValue&, QString& v) { v = QStringLiteral("FV 1"); });
    page.ValueList = &values;
    view->InsertKind = otCalculated;
    view->SetInsertMode(true);
    // A rubber band from 10, 10 to 30, 25 mm gives a 20 x 15 mm object whose label is the value
    // list's first name.
    drag(px(10, 10), px(30, 25));
    ASSERT_EQ(page.ObjectCount(), 1);
    TPrintedObject* o = page.Object(0);
    EXPECT_EQ(o->Kind(), otCalculated);
    EXPECT_EQ(o->LabelText->Text, QStringLiteral("Numer dokumentu"));
    EXPECT_EQ(mm(o), QRectF(10, 10, 20, 15));
    EXPECT_TRUE(o->Edit.Selected);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(view->InsertMode()) << "the window ends insert mode, not the page";

    view->InsertKind = otText;
    // In insert mode, a click without a drag gives a fixed 8 x 8 mm object with its top-left
    // corner at the click point, 100, 50 mm.
    click(px(100, 50));
    ASSERT_EQ(page.ObjectCount(), 2);
    EXPECT_EQ(mm(page.Object(1)), QRectF(100, 50, 8, 8));
    EXPECT_EQ(page.Object(1)->Kind(), otText);
    EXPECT_FALSE(o->Edit.Selected) << "the new object is the only one selected";
    EXPECT_TRUE(page.Object(1)->Edit.Selected);
}

// AddObject places the insert kind without using the mouse: a 10 mm square at 10, 10 mm with a 1
// pixel frame pen, reported once through AfterAdd.
TEST_F(PageEditTest, AddObjectPutsTenMillimetresAtTenTen)
{
    view->InsertKind = otLabeledText;
    TPrintedObject* o = view->AddObject();
    EXPECT_EQ(mm(o), QRectF(10, 10, 10, 10));
    EXPECT_EQ(o->Kind(), otLabeledText);
    EXPECT_EQ(o->Frame.Pen.Width, 1);
    EXPECT_EQ(added, 1);
}

TEST_F(PageEditTest, ADoubleClickOpensThePropertiesAndTheNextPressDoesNotDrag)
{
    TPrintedObject* o = add(10, 10, 20, 10);
    int opened = 0;
    // The callback returns true, and the test pairs that answer with page.Modified becoming set.
    view->ShowProperties = [&](TPrintedObject& shown) {
        EXPECT_EQ(&shown, o);
        ++opened;
        return true;
    };
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, px(20, 15));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(page.Modified);
    // This drag begins with the press that follows the double click, so the object stays at 10,
    // 10; the next identical drag then moves it 20 mm both ways.
    drag(px(20, 15), px(40, 35));
    EXPECT_EQ(mm(o), QRectF(10, 10, 20, 10));
    drag(px(20, 15), px(40, 35));
    EXPECT_EQ(mm(o), QRectF(30, 30, 20, 10)) << "only the one press after the double click is ignored";
}

// Stacking order is the object index. Starting from a, b, c at 0, 1, 2, bringing a to the front
// gives b, c, a. Sending c to the back then gives c, b, a, and deleting b leaves c, a.
TEST_F(PageEditTest, DeleteAndStackingOrderAreWhatTheSavedPageHolds)
{
    TPrintedObject* a = add(10, 10, 20, 10);
    TPrintedObject* b = add(40, 10, 20, 10);
    TPrintedObject* c = add(70, 10, 20, 10);
    click(px(20, 15));
    view->BringSelectedToFront();
    EXPECT_EQ(page.IndexOf(a), 2);
    click(px(80, 15));
    view->SendSelectedToBack();
    EXPECT_EQ(page.IndexOf(c), 0);
    EXPECT_EQ(page.IndexOf(b), 1);
    page.Modified = false;
    click(px(50, 15));
    view->DeleteSelected();
    EXPECT_EQ(page.ObjectCount(), 2);
    EXPECT_EQ(page.IndexOf(b), -1);
    EXPECT_TRUE(page.Modified);
    view->AlignSelected(0);   // its reference is gone: nothing happens
    EXPECT_EQ(mm(c), QRectF(70, 10, 20, 10));
}

// After a plain click on ref and Shift clicks on a and b, ref is the reference. Right-edge
// alignment puts every right edge at ref's 20 + 40 = 60 mm, which places a (30 wide) at 30 and b
// (50 wide) at 10, with ref unmoved.
TEST_F(PageEditTest, AligningRightEdgesFollowsTheReference)
{
    TPrintedObject* ref = add(20, 10, 40, 10);
    TPrintedObject* a = add(70, 30, 30, 10);
    TPrintedObject* b = add(100, 50, 50, 10);
    click(px(30, 15));
    click(px(80, 35), Qt::ShiftModifier);
    click(px(120, 55), Qt::ShiftModifier);
    page.Modified = false;
    view->AlignSelected(1);
    EXPECT_DOUBLE_EQ(a->MMLeft(), 30);
    EXPECT_DOUBLE_EQ(b->MMLeft(), 10);
    EXPECT_DOUBLE_EQ(ref->MMLeft(), 20);
    EXPECT_TRUE(page.Modified);
    page.Modified = false;
    view->AlignSelected(1);
    EXPECT_FALSE(page.Modified) << "aligning aligned objects changes nothing";
}

// One button of the align palette, found by its object name, with the left and top expected for
// the 30 x 14 mm object after it is aligned to the 40 x 10 mm reference at 20, 10 mm.
struct PaletteCase
{
    const char* name;
    const char* button;
    QPointF expected;   // left and top of the moved object, mm
};
NAMED_CASE_PRINTS_ITS_NAME(PaletteCase)

struct PaletteTest : PageEditTest, ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PaletteTest, EachButtonAlignsToTheReference)
{
    const PaletteCase& c = GetParam();
    TPrintedObject* ref = add(20, 10, 40, 10);
    ref->SetKind(otLabeledText);
    ref->BodyText->Text = QStringList{QStringLiteral("x")};
    ref->LabelText->Text = QStringLiteral("Nabywca");
    TPrintedObject* o = add(70, 30, 30, 14);
    o->SetKind(otText);
    o->BodyText->Text = QStringList{QStringLiteral("y")};
    view->grab();   // draws both, so the label widths are known
    click(px(30, 15));
    click(px(80, 35), Qt::ShiftModifier);
    view->ShowAlignPalette();
    ASSERT_NE(view->AlignPalette(), nullptr);
    auto* button = view->AlignPalette()->findChild<QToolButton*>(QLatin1String(c.button));
    ASSERT_NE(button, nullptr);
    button->click();
    QPointF expected = c.expected;
    // The text-start button lines up the points where the texts begin after their labels, so the
    // expected left depends on the drawn label widths: the reference's label width minus the
    // object's, in pixels, divided by 4 and added to the reference's 20 mm.
    if (QLatin1String(c.button) == QLatin1String("spdbtn5"))
        expected.setX(20 + (ref->Edit.LabelWidthPx - o->Edit.LabelWidthPx) / kPagePpm);
    EXPECT_EQ(QPointF(o->MMLeft(), o->MMTop()), expected);
    view->HideAlignPalette();
    EXPECT_EQ(view->AlignPalette(), nullptr);
    // A second hide, with the palette already gone, is expected to return quietly; nothing is
    // checked after it.
    view->HideAlignPalette();
}

// For right, 60 - 30 = 30 mm; for bottom, 10 + 10 - 14 = 6 mm. Left and top take 20 and 10 mm from
// the reference, while the other coordinate stays at 70 or 30.
INSTANTIATE_TEST_SUITE_P(Buttons, PaletteTest,
    ::testing::Values(PaletteCase{"left", "spdbtn1", {20, 30}}, PaletteCase{"left_again", "spdbtn2", {20, 30}},
                      PaletteCase{"right", "spdbtn4", {30, 30}}, PaletteCase{"top", "spdbtn3", {70, 10}},
                      PaletteCase{"text_start", "spdbtn5", {0, 30}}, PaletteCase{"bottom", "spdbtn6", {70, 6}}),
    CaseTestName<PaletteCase>);

// LabeledTextOnly limits the fill dialog to labelled texts, so only t gets an edit (Edt1) and
// plain gets none; accepting replaces only the first body line and keeps the second.
TEST_F(PageEditTest, FillTextsWritesTheFirstLinesBackAndMarksTheChange)
{
    TPrintedObject* t = add(10, 10, 40, 10);
    t->SetKind(otLabeledText);
    t->LabelText->Text = QStringLiteral("Sprzedawca");
    t->BodyText->Text = QStringList{QStringLiteral("stara"), QStringLiteral("druga")};
    TPrintedObject* plain = add(10, 30, 40, 10);
    plain->SetKind(otText);
    plain->BodyText->Text = QStringList{QStringLiteral("bez etykiety")};
    page.LabeledTextOnly = true;
    // Answers the modal dialog that FillTexts opens, before FillTexts returns.
    OnNextModal([](QWidget* w) {
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("Sprzedawca"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Edt2")), nullptr) << "only labelled texts";
        w->findChild<QLineEdit*>(QStringLiteral("Edt1"))->setText(QStringLiteral("Velmora sp. z o.o."));
        static_cast<QDialog*>(w)->accept();
    });
    view->FillTexts();
    EXPECT_EQ(t->BodyText->Text, (QStringList{QStringLiteral("Velmora sp. z o.o."), QStringLiteral("druga")}));
    EXPECT_TRUE(page.Modified);
}

TEST_F(PageEditTest, DrawingWrapsToNothingWithoutHanging)
{
    // 1 mm is 4 pixels, narrower than any word of the label or body, so the word wrapping has no
    // room; the test only requires grab() to return an image.
    TPrintedObject* o = add(10, 10, 1, 10);
    o->SetKind(otLabeledText);
    o->LabelText->Text = QStringLiteral("Bardzo długa etykieta");
    o->BodyText->Text = QStringList{QStringLiteral("Zażółć gęślą jaźń")};
    o->Edit.Selected = true;
    const QImage img = view->grab().toImage();
    EXPECT_FALSE(img.isNull());
}

using LayoutEditTest = LayoutTest;

// Three text objects sit at 10, 40 and 70 mm. Bringing the first to the front moves it to index 2,
// and the save stores each index as the object number, so number 2 holds MMLeft 10. The -1 entry
// is the record that stays after every object is deleted.
TEST_F(LayoutEditTest, TheStackingOrderIsSavedAsObjectNo)
{
    TPaper page;
    page.DataSet = &table;
    page.PixelsPerMM = kPagePpm;
    TPaperView view(&page);
    for (int i = 0; i < 3; ++i) {
        TPrintedObject* o = page.NewObject();
        o->SetKind(otText);
        o->BodyText->Text = QStringList{QString::number(i)};
        o->SetMMLeft(10 + 30 * i);
    }
    page.Object(0)->Edit.Selected = true;
    view.BringSelectedToFront();
    page.SavePage(21);
    EXPECT_EQ(objectNos(21), (QList<int>{-1, 0, 1, 2}));
    EXPECT_EQ(stored(21, 2, QStringLiteral("MMLeft")).toDouble(), 10);
    view.SelectAll();
    view.DeleteSelected();
    page.SavePage(21);
    EXPECT_EQ(objectNos(21), QList<int>{-1}) << "an emptied page keeps its record and loses its objects";
}

} // namespace
