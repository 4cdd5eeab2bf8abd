/*
 * Checks a set of small display controls by their state and their painted pixels. TNiceTab is a
 * tab strip that asks OnTabChange before a click changes tabs. TWin95Gauge is a box-style progress
 * bar whose box layout comes from its size. TBevelNCaption draws lines, a box or a captioned
 * etched frame. The tip-of-the-day and about dialogs fill their forms from their settings. Dialogs
 * run by Execute are modal, so OnNextModal gives a callback that works the window once it appears
 * and closes it.
 */
#include "core/controls/TAboutDialogVLM.h"
#include "core/controls/TBevelNCaption.h"
#include "core/controls/TNiceTab.h"
#include "core/controls/TTipDialogVLM.h"
#include "core/controls/TWin95Gauge.h"
#include "platform/ui/Help.h"

#include "support/NextModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Renders the widget and converts it to RGB32, so each pixel reads back opaque and compares equal
// to plain QColor values.
QImage Picture(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// ---- TNiceTab ----

class NiceTabTest : public ::testing::Test
{
protected:
    // The fixed 300×30 size sets the height that the geometry checks measure from. The handler
    // records each requested index and answers with allowChange.
    void SetUp() override
    {
        tabs.resize(300, 30);
        tabs.SetTabs({"Pozycje", "Sumy", "Dodatki"});
        tabs.OnTabChange = [this](int newIndex, bool& allow) {
            asked << newIndex;
            allow = allowChange;
        };
    }
    void ClickTab(int index)
    {
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.TabRect(index).center());
    }
    TNiceTab tabs;
    QList<int> asked;
    bool allowChange = true;
};

// The request is recorded even when refused, and the next click asks again.
TEST_F(NiceTabTest, ClickAsksBeforeChangingAndARefusalKeepsTheTab)
{
    allowChange = false;
    ClickTab(1);
    EXPECT_EQ(asked, QList<int>{1});
    EXPECT_EQ(tabs.TabIndex(), 0);

    allowChange = true;
    ClickTab(1);
    EXPECT_EQ(asked, (QList<int>{1, 1}));
    EXPECT_EQ(tabs.TabIndex(), 1);
}

// Clicking the tab that is already active does not call OnTabChange.
TEST_F(NiceTabTest, ClickOnTheActiveTabAsksNothing)
{
    ClickTab(0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(tabs.TabIndex(), 0);
}

// With three tabs, 5 and -1 are both out of range and change nothing. Arrow keys stop at the last
// tab: three Rights from 0 end at 2. Moving by key does not call OnTabChange.
TEST_F(NiceTabTest, IndexOutsideTheTabsIsIgnoredAndArrowsMoveWithoutAsking)
{
    tabs.SetTabIndex(5);
    EXPECT_EQ(tabs.TabIndex(), 0);
    tabs.SetTabIndex(-1);
    EXPECT_EQ(tabs.TabIndex(), 0);

    QTest::keyClick(&tabs, Qt::Key_Right);
    QTest::keyClick(&tabs, Qt::Key_Right);
    QTest::keyClick(&tabs, Qt::Key_Right);
    EXPECT_EQ(tabs.TabIndex(), 2);
    QTest::keyClick(&tabs, Qt::Key_Left);
    EXPECT_EQ(tabs.TabIndex(), 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(NiceTabTest, TabGeometryFollowsTheFixedMetrics)
{
    const QFontMetrics fm(tabs.font());
    const int h = tabs.height();
    // Active tab 0: two pixels wider on each side, two higher, down to the bottom edge.
    const int w0 = fm.horizontalAdvance("Pozycje") + 11;
    EXPECT_EQ(tabs.TabRect(0), QRect(QPoint(0, h - (fm.height() + 8)), QPoint(2 + w0 + 2, h)));
    // The tab after the active one starts two pixels further right.
    const int x1 = 2 + w0 + 1;
    const int w1 = fm.horizontalAdvance("Sumy") + 11;
    // An inactive tab is 2 pixels lower than the active one at the top and stops one pixel above
    // the bottom edge.
    EXPECT_EQ(tabs.TabRect(1), QRect(QPoint(x1 + 2, h - (fm.height() + 6)), QPoint(x1 + w1, h - 1)));
    // "&" marks an accelerator and takes no room.
    tabs.SetTabs({"&Pozycje", "Sumy"});
    EXPECT_EQ(tabs.TabRect(1).right(), x1 + w1);
    // Replacing the tabs goes back to the first one.
    tabs.SetTabIndex(1);
    tabs.SetTabs({"A", "B", "C"});
    EXPECT_EQ(tabs.TabIndex(), 0);
}

TEST_F(NiceTabTest, PaintsWhiteBaseLineAndMarksTheActiveTab)
{
    // This colour is what the active tab paints where it covers the base line.
    tabs.SetColor(QColor(192, 192, 192));
    const QImage img = Picture(tabs);
    const QRect inactive = tabs.TabRect(2);
    // The base line runs under the inactive tabs; the active tab covers it.
    EXPECT_EQ(QColor(img.pixel(inactive.center().x(), tabs.height() - 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(tabs.TabRect(0).center().x(), tabs.height() - 1)), QColor(192, 192, 192));
    // Black right edge of an inactive tab.
    EXPECT_EQ(QColor(img.pixel(inactive.right() - 1, inactive.center().y())), QColor(Qt::black));
}

// ---- TWin95Gauge ----

TEST(Win95Gauge, BoxLayoutFromSize)
{
    // The widget size goes in; the expected box height, box width, count and padding come out. In
    // these cases boxH is the height less 3, and boxW is half of boxH rounded down. Padding can be
    // negative.
    struct Case { int w, h, boxH, boxW, count, pad; };
    const QList<Case> cases = {
        {273, 12, 9, 4, 67, 1},     // the progress window's gauge
        {104, 23, 20, 10, 10, 0},   // size at creation
        {20, 23, 20, 10, 3, -7},    // too narrow still has three boxes
        {100, 4, 3, 1, 96, 0},      // height raised to 6 first
    };
    for (const Case& c : cases) {
        TWin95Gauge g;
        g.resize(c.w, c.h);
        const auto l = g.BoxLayout();
        EXPECT_EQ(l.boxH, c.boxH) << c.w << "x" << c.h;
        EXPECT_EQ(l.boxW, c.boxW) << c.w << "x" << c.h;
        EXPECT_EQ(l.boxCount, c.count) << c.w << "x" << c.h;
        EXPECT_EQ(l.pad, c.pad) << c.w << "x" << c.h;
    }
}

TEST(Win95Gauge, LightsBoxesByPercentAndClampsProgress)
{
    TWin95Gauge g;
    g.resize(273, 12);
    g.SetMaxValue(200);
    g.SetProgress(100);
    // Progress 100 of 200 is 50%, and 50% of 67 boxes is 33.5, kept as 33.
    EXPECT_EQ(g.LitBoxes(), 33);   // half of 67, rounded down
    // Progress is clamped to the range, so 250 becomes 200 and all 67 boxes light.
    g.SetProgress(250);
    EXPECT_EQ(g.Progress(), 200);
    EXPECT_EQ(g.LitBoxes(), 67);
    g.SetProgress(-5);
    EXPECT_EQ(g.Progress(), 0);
    g.SetMinValue(300);   // raises the maximum with it
    EXPECT_EQ(g.MaxValue(), 300);
    // With equal bounds the percent is 0; there is no range to divide by.
    EXPECT_EQ(g.Percent(), 0);   // equal bounds
}

TEST(Win95Gauge, PaintedBoxesSitWhereTheLayoutSays)
{
    TWin95Gauge g;
    g.resize(273, 12);
    g.SetColor(Qt::white);
    g.SetProgress(50);
    const QImage img = Picture(g);
    const QColor navy(0, 0, 0x80);
    const int lit = g.LitBoxes();
    // The assert expects progress 50 to light half of the 67 boxes, rounded down.
    ASSERT_EQ(lit, 33);
    const QRect first = g.BoxRect(0);
    // The layout's box width of 4 includes a one-pixel gap, so the painted box is 3 wide. The gap
    // after each lit box must show the background.
    EXPECT_EQ(first, QRect(QPoint(3, 2), QPoint(5, 9)));   // one pixel in from 1 + pad, 3 wide
    for (int i : {0, 1, lit - 1}) {
        const QRect r = g.BoxRect(i);
        EXPECT_EQ(QColor(img.pixel(r.left(), r.top())), navy) << "box " << i;
        EXPECT_EQ(QColor(img.pixel(r.right(), r.bottom())), navy) << "box " << i;
        EXPECT_EQ(QColor(img.pixel(r.right() + 1, r.center().y())), QColor(Qt::white)) << "gap after " << i;
    }
    // The first unlit box shows the background colour.
    EXPECT_EQ(QColor(img.pixel(g.BoxRect(lit).center())), QColor(Qt::white));

    g.setEnabled(false);   // a disabled gauge draws its boxes in the background colour
    const QImage off = Picture(g);
    EXPECT_EQ(QColor(off.pixel(first.center())), QColor(Qt::white));
}

// ---- TBevelNCaption ----

TEST(BevelNCaption, EtchedFrameWithCaptionStartsHalfTheFontSizeDown)
{
    TBevelNCaption b;
    b.resize(200, 60);
    QFont f = b.font();
    f.setPointSize(8);
    b.setFont(f);
    b.SetShape(TBevelNCaption::bsFrame);
    b.SetCaption(" Kopia wykonana ");
    QPalette pal = b.palette();
    pal.setColor(QPalette::Window, QColor(200, 200, 200));
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    b.setPalette(pal);
    // At 8 points the frame starts 4 pixels down, half the font size, so the caption's middle sits
    // on the frame line.
    ASSERT_EQ(b.BevelTop(), 4);

    const QImage img = Picture(b);
    const QRect cap = b.CaptionRect();
    EXPECT_EQ(cap.left(), 8);
    const int x = cap.right() + 10;   // right of the caption
    // Lowered: the first colour is the shadow, the second the highlight.
    EXPECT_EQ(QColor(img.pixel(x, 3)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(img.pixel(x, 4)), Qt::white);
    // Left of the caption the frame shows; under its leading blank the background does.
    EXPECT_EQ(QColor(img.pixel(4, 3)), QColor(128, 128, 128));
    // The caption's background covers both frame rows beneath its leading blank.
    EXPECT_EQ(QColor(img.pixel(9, 3)), QColor(200, 200, 200));
    EXPECT_EQ(QColor(img.pixel(9, 4)), QColor(200, 200, 200));
}

TEST(BevelNCaption, LinesAndBoxWithoutCaption)
{
    struct Case { TBevelNCaption::TBevelShape shape; TBevelNCaption::TBevelStyle style; QPoint p1; QPoint p2; };
    const QColor light = Qt::white, dark(128, 128, 128);
    // p1 must show the first colour (dark when lowered), p2 the second.
    const QList<Case> cases = {
        {TBevelNCaption::bsBox, TBevelNCaption::bsLowered, {10, 1}, {10, 49}},
        {TBevelNCaption::bsBox, TBevelNCaption::bsRaised, {0, 10}, {49, 10}},
        {TBevelNCaption::bsTopLine, TBevelNCaption::bsLowered, {10, 0}, {10, 1}},
        {TBevelNCaption::bsBottomLine, TBevelNCaption::bsRaised, {10, 48}, {10, 49}},
        {TBevelNCaption::bsLeftLine, TBevelNCaption::bsLowered, {0, 10}, {1, 10}},
        {TBevelNCaption::bsRightLine, TBevelNCaption::bsLowered, {48, 10}, {49, 10}},
    };
    // Each case paints a fresh bevel at its default size, with only the shape and style set.
    for (const Case& c : cases) {
        TBevelNCaption b;
        QPalette pal = b.palette();
        pal.setColor(QPalette::Light, light);
        pal.setColor(QPalette::Dark, dark);
        b.setPalette(pal);
        b.SetShape(c.shape);
        b.SetStyle(c.style);
        const QImage img = Picture(b);
        // Lowered puts dark first and light second; raised is the other way round.
        const QColor c1 = c.style == TBevelNCaption::bsLowered ? dark : light;
        const QColor c2 = c.style == TBevelNCaption::bsLowered ? light : dark;
        EXPECT_EQ(QColor(img.pixel(c.p1)), c1) << int(c.shape) << "/" << int(c.style);
        EXPECT_EQ(QColor(img.pixel(c.p2)), c2) << int(c.shape) << "/" << int(c.style);
    }
}

// ---- Tip of the day and about box ----

TEST(TipDialog, TwoTipsAlternateAndOneTipStays)
{
    // With two tips every Next click shows a different text, so the tips alternate. One tip stays
    // the same however often it is shown. With no tips the label stays empty.
    TTipDialogVLMFm w;
    w.SetTips({"pierwsza", "druga"});
    w.ShowTip();
    const QString first = w.TipLb->text();
    for (int i = 0; i < 6; ++i) {
        const QString before = w.TipLb->text();
        QTest::mouseClick(w.NextTipBt, Qt::LeftButton);
        EXPECT_NE(w.TipLb->text(), before);
    }
    w.SetTips({"jedyna"});
    w.ShowTip();
    w.ShowTip();
    EXPECT_EQ(w.TipLb->text(), "jedyna");

    TTipDialogVLMFm empty;
    empty.ShowTip();
    EXPECT_TRUE(empty.TipLb->text().isEmpty());
}

TEST(TipDialog, ExecuteShowsATipAndTakesBackTheStartUpSwitch)
{
    TTipDialogVLM tip;
    tip.Tips = TTipDialogVLM::ProgramTips();
    tip.ShowAtStartup = true;
    QString shown, title;
    bool helpVisible = true;
    // Finds the dialog's widgets by object name, unchecks the start-up box and closes the dialog
    // with CloseBt.
    OnNextModal([&](QWidget* w) {
        shown = w->findChild<QLabel*>("TipLb")->text();
        title = w->windowTitle();
        helpVisible = w->findChild<QPushButton*>("HelpBt")->isVisible();
        w->findChild<QCheckBox*>("ShowTipsCb")->setChecked(false);
        QTest::mouseClick(w->findChild<QPushButton*>("CloseBt"), Qt::LeftButton);
    });
    // Execute returns true after Close, and copies the checkbox back into ShowAtStartup.
    EXPECT_TRUE(tip.Execute());
    EXPECT_TRUE(tip.Tips.contains(shown));
    EXPECT_EQ(title, "Porada dnia");
    EXPECT_FALSE(helpVisible);
    EXPECT_FALSE(tip.ShowAtStartup);
}

TEST(TipDialog, FiftyDistinctProgramTips)
{
    const QStringList tips = TTipDialogVLM::ProgramTips();
    // Fifty tips, with no two alike, each longer than 30 characters.
    EXPECT_EQ(tips.size(), 50);
    EXPECT_EQ(QSet<QString>(tips.begin(), tips.end()).size(), 50);
    for (const QString& t : tips)
        EXPECT_GT(t.size(), 30) << t.toStdString();
}

TEST(AboutDialog, ShowsTheComponentsTextsAndHidesSystemInformation)
{
    TAboutDialogVLM about;
    about.Caption = "O programie";
    about.Product = "Quillmere faktur 0.1";
    about.RealVersion = "Wersja 0.1";
    about.Description = "Program do fakturowania";
    TAboutDialogVLMFm w;
    // Prepare copies the settings into the form. The form is shown so that isVisible reports the
    // buttons' real state.
    about.Prepare(w);
    w.show();
    EXPECT_EQ(w.windowTitle(), "O programie");
    EXPECT_EQ(w.ProductName->text(), "Quillmere faktur 0.1");
    EXPECT_EQ(w.Version->text(), "Wersja 0.1");
    EXPECT_EQ(w.Comments->text(), "Program do fakturowania");
    // With no help context set, neither the system button nor the vendor button is shown.
    EXPECT_FALSE(w.SystemBt->isVisible());
    EXPECT_FALSE(w.VendorBt->isVisible());

    // "About vendor..." opens the help: shown only while there is a help collection.
    about.FirmHelpCtx = 73;
    ui::Help::setHelpFile(QStringLiteral("/nonexistent/qwil.qhc"));
    TAboutDialogVLMFm noHelpFile;
    about.Prepare(noHelpFile);
    noHelpFile.show();
    // The help file is reset only after noHelpFile was prepared and shown, so the check that
    // follows still reflects the missing file.
    ui::Help::setHelpFile(QString());
    EXPECT_FALSE(noHelpFile.VendorBt->isVisible());

    // Prepared after the reset with FirmHelpCtx still set, this form shows the vendor button,
    // while the system button stays hidden.
    TAboutDialogVLMFm withVendor;
    about.Prepare(withVendor);
    withVendor.show();
    EXPECT_TRUE(withVendor.VendorBt->isVisible());
    EXPECT_FALSE(withVendor.SystemBt->isVisible());

    // Clicking OK closes the modal about box, and Execute returns true.
    OnNextModal([](QWidget* dlg) { QTest::mouseClick(dlg->findChild<QPushButton*>("OKButton"), Qt::LeftButton); });
    EXPECT_TRUE(about.Execute());
}
