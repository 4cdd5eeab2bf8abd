#pragma once
// Answers ui::MessageBox boxes for the life of the object and records each
// one. Queued answers go first, in order; after them every box gets the
// answer set by answer() when the box offers it, else the box's default button.
#include "platform/ui/MessageBox.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

class MessageRecorder
{
public:
    using Button = ui::MessageBox::Button;
    using Buttons = ui::MessageBox::Buttons;
    using Kind = ui::MessageBox::Kind;
    using Request = ui::MessageBox::Request;

    MessageRecorder() : previous_(ui::MessageBox::testHandler())
    {
        ui::MessageBox::setTestHandler([this](const Request& r) { return respond(r); });
    }
    ~MessageRecorder() { ui::MessageBox::setTestHandler(previous_); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The answer to every box that offers it (after the queued ones).
    void answer(Button button) { standing_ = button; }
    // The answer to the next box not yet answered, returned as given.
    void answerNext(Button button) { queue_.push_back(button); }
    // Decides each answer itself (queued answers still go first).
    void respondWith(std::function<Button(const Request&)> f) { custom_ = std::move(f); }

    const QList<Request>& boxes() const { return boxes_; }
    int count() const { return static_cast<int>(boxes_.size()); }
    bool empty() const { return boxes_.isEmpty(); }
    const Request& last() const { return boxes_.back(); }
    QStringList texts() const
    {
        QStringList out;
        for (const Request& r : boxes_)
            out << r.text;
        return out;
    }
    void clear() { boxes_.clear(); }

private:
    Button respond(const Request& r)
    {
        boxes_.push_back(r);
        if (!queue_.empty()) {
            const Button b = queue_.front();
            queue_.pop_front();
            return b;
        }
        if (custom_)
            return custom_(r);
        if (standing_ != Button::None && r.buttons.testFlag(standing_))
            return standing_;
        return r.defaultButton;
    }

    ui::MessageBox::Handler previous_;
    QList<Request> boxes_;
    std::deque<Button> queue_;
    std::function<Button(const Request&)> custom_;
    Button standing_ = Button::None;
};
