// The splash as the start shows it: on the screen and painted before the
// start goes on to open the data, and gone once the first window shows.
#include "core/startup/SplashForm.h"

#include "support/SetupScope.h"

#include <QApplication>
#include <QLabel>
#include <QWindow>
#include <gtest/gtest.h>

TEST(Splash, IsPaintedOnTheScreenBeforeTheStartGoesOn)
{
    SetupScope setup("[User]\nName=Jan Kowalski\nCompany=Kowalski i Syn\n");
    TfrmSplash* splash = TfrmSplash::ShowSplash();
    ASSERT_EQ(splash, frmSplash);
    // Nothing more is let through here: the start blocks right after this.
    EXPECT_TRUE(splash->isVisible());
    ASSERT_NE(splash->windowHandle(), nullptr);
    EXPECT_TRUE(splash->windowHandle()->isExposed());
    EXPECT_TRUE(splash->PaintedOnScreen());
    EXPECT_EQ(splash->lblUserName->text(), "Jan Kowalski\nKowalski i Syn");
    EXPECT_TRUE(splash->lblUserName->isVisible());

    // The first window of the program takes its place.
    QWidget first;
    splash->CloseWhenShown(&first);
    EXPECT_TRUE(splash->isVisible());
    first.show();
    EXPECT_FALSE(splash->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSplash, nullptr);
}
