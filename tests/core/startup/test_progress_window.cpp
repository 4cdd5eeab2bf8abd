/*
 * Drives the progress window through the shared progress source returned by Progressor() and
 * checks that the form follows it. The window is shown when progress starts, its gauge and abort
 * button change as progress moves, and it is hidden again on finish. The abort button confirms
 * through a message box whose answer is preset with MessageRecorder. Descriptions have their line
 * ends normalised before they reach the label.
 */
#include "core/startup/Progress.h"
#include "core/startup/ProgressInfoForm.h"
#include "core/controls/TWin95Gauge.h"

#include "support/IdleProgress.h"
#include "support/MessageRecorder.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class ProgressWindowTest : public ::testing::Test
{
protected:
    // SetUp runs after the members are built, so the window already exists when the shared
    // progress state is reset and sees every change a test makes.
    void SetUp() override { ResetProgress(); }
    // Ends whatever progress a test left running, before the window and the recorder are
    // destroyed.
    void TearDown() override { FinishProgress(); }
    // Records each message box shown during a test and answers it with the button set by
    // answerNext.
    MessageRecorder boxes;
    TfrmProgressInfo window;
};
} // namespace

TEST_F(ProgressWindowTest, FollowsTheProgressSourceFromStartToFinish)
{
    EXPECT_EQ(window.windowTitle(), "Zaawansowanie");
    EXPECT_EQ(window.lblInfo->text(), "?");
    EXPECT_FALSE(window.isVisible());

    Progressor().StartAt(0, "Drukowanie dokumentów kasowych");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window.lblInfo->text(), "Drukowanie dokumentów kasowych");
    EXPECT_FALSE(window.btnAbort->isEnabled());   // not allowed at first
    EXPECT_TRUE(window.Win95Gauge1->isHidden());   // until the first progress change

    Progressor().SetAllowAbortButton(true);
    Progressor().SetPosition(1);                   // accuracy 2: still the first band
    EXPECT_TRUE(window.Win95Gauge1->isHidden());
    Progressor().SetPosition(40);
    EXPECT_FALSE(window.Win95Gauge1->isHidden());
    // Once shown, the gauge holds exactly the position that was set.
    EXPECT_EQ(window.Win95Gauge1->Progress(), 40);
    EXPECT_TRUE(window.btnAbort->isEnabled());

    Progressor().Finish();
    EXPECT_FALSE(window.isVisible());
    // Finish also withdraws the abort permission, so the next start begins with the button
    // disabled, as the first check of this test expects.
    EXPECT_FALSE(Progressor().AllowAbortButton());
}

TEST_F(ProgressWindowTest, AbortAsksFirst)
{
    Progressor().SetAllowAbortButton(true);
    Progressor().Start();
    Progressor().SetPosition(10);
    ASSERT_TRUE(window.btnAbort->isEnabled());

    // The answer is preset for the next box only; No leaves the operation running and the button
    // usable, while Yes below records the request and disables the button.
    boxes.answerNext(MessageRecorder::Button::No);
    QTest::mouseClick(window.btnAbort, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Czy chcesz przerwać wykonanie operacji ?");
    EXPECT_FALSE(Progressor().AbortRequested());
    EXPECT_TRUE(window.btnAbort->isEnabled());
    EXPECT_TRUE(Progressor().Active());

    boxes.answerNext(MessageRecorder::Button::Yes);
    QTest::mouseClick(window.btnAbort, Qt::LeftButton);
    EXPECT_TRUE(Progressor().AbortRequested());
    EXPECT_FALSE(window.btnAbort->isEnabled());
}

// The descriptions are written with the line ends of the texts that name
// them; each one is a line of its own in the window, and all of them fit.
TEST_F(ProgressWindowTest, LineEndsOfADescriptionBreakItsLines)
{
    struct Case { const char* description; const char* shown; };
    // A bare CR, a CR LF pair and an LF CR pair each become one LF; a text without line ends is
    // shown as given.
    const Case cases[] = {
        {"Wydruk dokumentów kasowych\rDokument nr: KP 12/2026", "Wydruk dokumentów kasowych\nDokument nr: KP 12/2026"},
        {"Pierwsza\r\nDruga", "Pierwsza\nDruga"},
        {"Pierwsza\n\rDruga", "Pierwsza\nDruga"},
        {"Jedna linia", "Jedna linia"},
    };
    Progressor().StartAt(0, "?");
    for (const Case& c : cases) {
        Progressor().SetDescription(QString::fromUtf8(c.description));
        EXPECT_EQ(window.lblInfo->text(), QString::fromUtf8(c.shown)) << c.description;
        // The height the label needs at its current width must not exceed the height it has, so no
        // line of the description is clipped.
        EXPECT_LE(window.lblInfo->heightForWidth(window.lblInfo->width()), window.lblInfo->height()) << c.description;
    }
}
