// Closing the main window asks the windows that ask before closing first,
// then the main window's own question: one refusing keeps every window and
// no agreement given meanwhile stands; all agreeing closes them, each asked
// once.
#include "platform/ui/CloseQuestion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window that closes only when its question lets it, as an editor does.
// Each question asked is written to the log; `refuseAt` refuses the question
// asked as the log's n-th entry, whichever window is asked first.
class Asking : public QWidget
{
public:
    Asking(const QString& name, QStringList& log, const int& refuseAt) : QWidget(nullptr, Qt::Window)
    {
        setObjectName(name);
        ui::AskBeforeClosing(*this, [this, &log, &refuseAt] {
            ++asked;
            log << objectName();
            minimisedWhenAsked = minimisedWhenAsked || isMinimized() || !isVisible();
            return agrees && log.size() != refuseAt;
        });
    }
    bool agrees = true;
    int asked = 0;
    bool minimisedWhenAsked = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (ui::MayClose(*this))
            event->accept();
        else
            event->ignore();
    }
};

struct Desk
{
    QStringList log;
    int refuseAt = 0;
    QWidget main;
    Asking first{QStringLiteral("first"), log, refuseAt};
    Asking second{QStringLiteral("second"), log, refuseAt};
    QWidget plain{nullptr, Qt::Window};
    bool mainAgrees = true;

    Desk()
    {
        main.setObjectName(QStringLiteral("main"));
        for (QWidget* w : {&main, static_cast<QWidget*>(&first), static_cast<QWidget*>(&second), &plain})
            w->show();
    }
    bool mainMinimisedWhenAsked = false;
    bool Close()
    {
        return ui::CloseOthersFor(main, [this] {
            log << QStringLiteral("main");
            mainMinimisedWhenAsked = mainMinimisedWhenAsked || main.isMinimized();
            return mainAgrees;
        });
    }
    bool AllShown() const
    {
        return main.isVisible() && first.isVisible() && second.isVisible() && plain.isVisible();
    }
    Asking& Named(const QString& name) { return name == first.objectName() ? first : second; }
};

// Both others once, in whichever order, then the main window.
const QStringList kAllAsked[] = {{"first", "second", "main"}, {"second", "first", "main"}};

TEST(CloseQuestion, TheMainWindowAsksLastAndAllAgreeingClosesTheOthersEachAskedOnce)
{
    Desk desk;
    EXPECT_TRUE(desk.Close());
    EXPECT_TRUE(desk.log == kAllAsked[0] || desk.log == kAllAsked[1]) << qPrintable(desk.log.join(' '));
    EXPECT_FALSE(desk.first.isVisible() || desk.second.isVisible() || desk.plain.isVisible());
    EXPECT_TRUE(desk.main.isVisible()) << "the main window closes itself";
}

// Refused by another window, or by the main window's own question once the
// others agreed: nothing closes, the one that refused holds the keyboard, and
// a window that agreed then asks again when it is closed later, by the main
// window or by itself.
struct Refusal
{
    const char* name;
    int refuseAt;   // the question refused, by its place among those asked
    bool mainAgrees;
};
const Refusal kRefusals[] = {
    {"another window refuses", 2, true},
    {"the main window refuses", 0, false},
};

// The desk's windows as the case asks them, closing refused as it says;
// returns the window that refused.
QWidget* RefusedClosing(Desk& desk, const Refusal& c)
{
    desk.refuseAt = c.refuseAt;
    desk.mainAgrees = c.mainAgrees;
    EXPECT_FALSE(desk.Close());
    if (desk.log.size() < 2) {
        ADD_FAILURE() << "asked: " << qPrintable(desk.log.join(' '));
        return &desk.main;
    }
    return c.mainAgrees ? static_cast<QWidget*>(&desk.Named(desk.log[1])) : &desk.main;
}

TEST(CloseQuestion, ARefusalKeepsEveryWindowAndNoAgreementGivenMeanwhileStands)
{
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.name);
        Desk desk;
        QWidget* refused = RefusedClosing(desk, c);
        ASSERT_GE(desk.log.size(), 2);
        EXPECT_EQ(desk.log.size(), c.mainAgrees ? 2 : 3) << "the main window is asked only when all others agreed";
        EXPECT_TRUE(desk.AllShown()) << "nothing closes";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == refused; }, 2000))
            << "active: " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");

        // The agreement given then is gone: closed by itself, the window that
        // agreed asks again.
        Asking& agreed = desk.Named(desk.log[0]);
        desk.refuseAt = 0;
        agreed.agrees = false;
        EXPECT_FALSE(agreed.close()) << "closed without asking";
        EXPECT_EQ(agreed.asked, 2);
        EXPECT_TRUE(agreed.isVisible());

        // A later closing asks each window again, once.
        desk.log.clear();
        agreed.agrees = desk.mainAgrees = true;
        EXPECT_TRUE(desk.Close());
        EXPECT_TRUE(desk.log == kAllAsked[0] || desk.log == kAllAsked[1]) << qPrintable(desk.log.join(' '));
        EXPECT_FALSE(desk.first.isVisible() || desk.second.isVisible());
    }
}

// A window asked while minimised is shown for its question, and the one
// that refused stays shown and active; the main window too, for its own
// question.
TEST(CloseQuestion, AMinimisedWindowIsShownForItsQuestionAndStaysShownAfterARefusal)
{
    for (const Refusal& c : kRefusals) {
        SCOPED_TRACE(c.name);
        Desk desk;
        for (QWidget* w : {&desk.main, static_cast<QWidget*>(&desk.first), static_cast<QWidget*>(&desk.second)})
            w->showMinimized();
        QWidget* refused = RefusedClosing(desk, c);
        EXPECT_FALSE(desk.first.minimisedWhenAsked || desk.second.minimisedWhenAsked || desk.mainMinimisedWhenAsked)
            << "asked about a window the user cannot see";
        EXPECT_FALSE(refused->isMinimized());
        EXPECT_TRUE(refused->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == refused; }, 2000))
            << "active: " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
    }
}

TEST(CloseQuestion, AWindowClosedByItselfAsksEachTime)
{
    QStringList log;
    const int refuseAt = 0;
    Asking window(QStringLiteral("window"), log, refuseAt);
    window.agrees = false;
    window.show();
    EXPECT_FALSE(window.close());
    window.agrees = true;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.asked, 2);
}

} // namespace
