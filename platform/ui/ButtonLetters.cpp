#include "platform/ui/ButtonLetters.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

namespace {

class LetterPresser : public QObject
{
public:
    explicit LetterPresser(QWidget& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key reaches the window only when no control of it took the key.
        if (watched != &m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
            return false;
        for (QAbstractButton* button : m_window.findChildren<QAbstractButton*>()) {
            // The button's shortcut is Alt with its marked letter.
            const QKeySequence mark = button->shortcut();
            if (mark.isEmpty() || mark[0].key() != key->key() || button->window() != &m_window
                || !button->isVisible() || !button->isEnabled())
                continue;
            button->animateClick();
            return true;
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

void AnswerByLetters(QWidget& window)
{
    window.installEventFilter(new LetterPresser(window));
}

} // namespace ui
