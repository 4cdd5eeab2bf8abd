/*
 * Keeps each window's close question in a Question object parented to the window, found again by
 * scanning its children, so the question is deleted with the window. CloseOthersFor asks the
 * questions of the other shown windows, then the main one's, and marks each window that agreed.
 * When close() leads to MayClose, a marked window goes without being asked again. A refusal clears
 * every mark.
 */
#include "platform/ui/CloseQuestion.h"

#include "platform/ui/BringToFront.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

class Question : public QObject
{
public:
    Question(QWidget& window, std::function<bool()> ask) : QObject(&window), ask(std::move(ask)) {}
    std::function<bool()> ask;
    bool agreed = false;
};

// Gives the first Question child; AskBeforeClosing replaces ask on an existing one rather than
// adding another, so there is at most one.
Question* QuestionOf(QWidget& window)
{
    for (QObject* child : window.children())
        if (auto* q = dynamic_cast<Question*>(child))
            return q;
    return nullptr;
}

void ForgetAgreements(const QList<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& w : windows)
        if (w)
            if (Question* q = QuestionOf(*w))
                q->agreed = false;
}

} // namespace

void AskBeforeClosing(QWidget& window, std::function<bool()> question)
{
    if (Question* q = QuestionOf(window))
        q->ask = std::move(question);
    else
        new Question(window, std::move(question));
}

bool MayClose(QWidget& window)
{
    Question* q = QuestionOf(window);
    if (!q)
        return true;
    // An agreement is spent once: it is cleared here, so a later close asks again.
    if (q->agreed) {
        q->agreed = false;
        return true;
    }
    return !q->ask || q->ask();
}

bool CloseOthersFor(QWidget& main, const std::function<bool()>& last)
{
    QList<QPointer<QWidget>> others;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &main && w->isVisible() && w->windowType() != Qt::Desktop)
            others << w;
    // A question may open boxes and run the event loop: a window can go
    // meanwhile, hence the guarded pointers.
    const auto refused = [&](QWidget* by) {
        ForgetAgreements(others);
        if (by && by->isVisible())
            BringToFront(by);
        return false;
    };
    for (const QPointer<QWidget>& w : others) {
        // Windows deleted or hidden while an earlier question ran its event loop are skipped.
        Question* q = w && w->isVisible() ? QuestionOf(*w) : nullptr;
        if (!q)
            continue;
        if (q->ask) {
            // The user sees what the question is about: the window shown,
            // just under its question.
            BringToFront(w);
            if (!q->ask())
                return refused(w);
        }
        // A window with an empty question is marked too, so its MayClose passes either way.
        q->agreed = true;
    }
    if (last) {
        BringToFront(&main);
        if (!last())
            return refused(&main);
    }
    // A window that still refuses here undoes the agreements of the windows not yet closed; those
    // already closed stay closed.
    for (const QPointer<QWidget>& w : others) {
        if (w && w->isVisible() && !w->close())
            return refused(w);
    }
    return true;
}

} // namespace ui
