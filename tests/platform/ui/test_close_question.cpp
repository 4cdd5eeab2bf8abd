// Closing the main window asks the windows that ask before closing first:
// one refusing keeps every window; all agreeing closes them, each asked once.
#include "platform/ui/CloseQuestion.h"

#include <QCloseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A window that closes only when its question lets it, as an editor does.
class Asking : public QWidget
{
public:
    explicit Asking(bool& answer) : QWidget(nullptr, Qt::Window)
    {
        ui::AskBeforeClosing(*this, [this, &answer] {
            ++asked;
            return answer;
        });
    }
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (ui::MayClose(*this))
            event->accept();
        else
            event->ignore();
    }
};

TEST(CloseQuestion, OneRefusingKeepsEveryWindowAndAllAgreeingClosesEachAskedOnce)
{
    QWidget main;
    main.show();
    bool firstAgrees = true, secondAgrees = false;
    Asking first(firstAgrees), second(secondAgrees);
    QWidget plain(nullptr, Qt::Window);
    for (QWidget* w : {static_cast<QWidget*>(&first), static_cast<QWidget*>(&second), &plain})
        w->show();

    EXPECT_FALSE(ui::CloseOthersFor(main));
    EXPECT_TRUE(first.isVisible() && second.isVisible() && plain.isVisible()) << "nothing closes";
    EXPECT_EQ(second.asked, 1);
    // An agreement given then does not stand for a later close.
    const int firstBefore = first.asked;
    secondAgrees = true;
    EXPECT_TRUE(ui::CloseOthersFor(main));
    EXPECT_FALSE(first.isVisible() || second.isVisible() || plain.isVisible());
    EXPECT_EQ(first.asked, firstBefore + 1) << "asked once, not again as it closes";
    EXPECT_EQ(second.asked, 2);
    EXPECT_TRUE(main.isVisible()) << "the main window closes itself";
}

TEST(CloseQuestion, AWindowClosedByItselfAsksEachTime)
{
    bool agrees = false;
    Asking window(agrees);
    window.show();
    EXPECT_FALSE(window.close());
    agrees = true;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.asked, 2);
}

} // namespace
