/*
 * Shows the application's message boxes in Polish from a small set of kinds and buttons, and
 * returns the button pressed. makeRequest normalises the arguments into a Request; build turns it
 * into a QMessageBox with buttons in displayOrder, letter accelerators, and a default and an
 * escape button; show runs it over the asking window and opens it again after Help. A handler,
 * once set, answers every Request in place of any box, and without a usable screen the escape
 * answer is returned without asking. The caption and button helpers depend only on their
 * arguments, so they work without a box.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/ButtonLetters.h"
#include "platform/ui/DisplayText.h"
#include "platform/ui/Help.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QtGlobal>


namespace ui {

namespace {

// Function-local static created on first use, shared by every box, empty until a test handler is
// set.
MessageBox::Handler& handler()
{
    static MessageBox::Handler h;
    return h;
}

// Order of the buttons in the box and of their captions; it also gives the first button, the
// default when no valid one is named.
const MessageBox::Button displayOrder[] = {
    MessageBox::Button::Yes,   MessageBox::Button::No,    MessageBox::Button::Ok,
    MessageBox::Button::Cancel, MessageBox::Button::Abort, MessageBox::Button::Retry,
    MessageBox::Button::Ignore, MessageBox::Button::Help,
};

QMessageBox::Icon iconOf(MessageBox::Kind kind)
{
    switch (kind) {
    case MessageBox::Kind::Warning:
        return QMessageBox::Warning;
    case MessageBox::Kind::Error:
        return QMessageBox::Critical;
    case MessageBox::Kind::Information:
        return QMessageBox::Information;
    case MessageBox::Kind::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::NoIcon;
}

} // namespace

QString MessageBox::displayText(const QString& text)
{
    return ui::displayText(text);
}

QString MessageBox::defaultCaption(Kind kind)
{
    switch (kind) {
    case Kind::Warning:
        return QStringLiteral("Ostrzeżenie");
    case Kind::Error:
        return QStringLiteral("Błąd");
    case Kind::Information:
        return QStringLiteral("Informacja");
    case Kind::Confirmation:
        return QStringLiteral("Potwierdzenie");
    }
    return QString();
}

QString MessageBox::buttonText(Button button)
{
    switch (button) {
    case Button::Yes:
        return QStringLiteral("Tak");
    case Button::No:
        return QStringLiteral("Nie");
    case Button::Ok:
        return QStringLiteral("OK");
    case Button::Cancel:
        return QStringLiteral("Anuluj");
    case Button::Abort:
        return QStringLiteral("Przerwij");
    case Button::Retry:
        return QStringLiteral("Ponów");
    case Button::Ignore:
        return QStringLiteral("Ignoruj");
    case Button::Help:
        return QStringLiteral("Pomoc");
    case Button::None:
        break;
    }
    // None gives an empty text, as does any value outside the enum.
    return QString();
}

QStringList MessageBox::buttonCaptions(Buttons buttons)
{
    QStringList captions;
    QString taken;
    // Walks displayOrder rather than the order the flags were given in, so letters go to buttons
    // in the order they appear.
    for (Button b : displayOrder) {
        if (!buttons.testFlag(b))
            continue;
        const QString text = buttonText(b);
        // "OK" answers Enter; the others take their first letter no button
        // before them in the box has, "Tak", "Nie" and "Anuluj" always their first.
        int at = -1;
        // With Abort, Retry and Ignore: "Przerwij" takes p, "Ponów" finds p taken and takes o,
        // giving "P&onów", and "Ignoruj" takes i.
        if (b != Button::Ok)
            for (int i = 0; i < text.size() && at < 0; ++i)
                if (text.at(i).isLetter() && !taken.contains(text.at(i).toLower()))
                    at = i;
        // OK, and any text whose letters are all taken, gets no accelerator.
        if (at < 0) {
            captions << text;
            continue;
        }
        taken += text.at(at).toLower();
        captions << text.left(at) + QLatin1Char('&') + text.mid(at);
    }
    return captions;
}

QString MessageBox::plainText(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    // Drops accelerator marks: "P&onów" gives "Ponów", and a lone '&' at the very end is kept.
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;   // "&&" stands for one "&"
        out.append(caption.at(i));
    }
    return out;
}

MessageBox::Button MessageBox::firstButton(Buttons buttons)
{
    for (Button b : displayOrder)
        if (buttons.testFlag(b))
            return b;
    return Button::None;
}

MessageBox::Button MessageBox::escapeButton(Buttons buttons)
{
    // The first of Cancel, No, OK, Abort and Ignore that is present; Yes, Retry and Help never
    // serve as escape, so Yes with Retry gives None.
    for (Button b : {Button::Cancel, Button::No, Button::Ok, Button::Abort, Button::Ignore})
        if (buttons.testFlag(b))
            return b;
    return Button::None;
}

void MessageBox::setTestHandler(Handler h)
{
    handler() = std::move(h);
}

void MessageBox::setTestResponder(Responder responder)
{
    // A null responder clears the handler, so real boxes show again.
    if (!responder) {
        handler() = nullptr;
        return;
    }
    // The responder is copied into a handler that passes it only the kind, text and caption.
    handler() = [responder](const Request& r) { return responder(r.kind, r.text, r.caption); };
}

MessageBox::Handler MessageBox::testHandler()
{
    return handler();
}

MessageBox::Request MessageBox::makeRequest(Kind kind, const QString& text, Buttons buttons,
                                            const QString& caption, Button defaultButton,
                                            int helpContext)
{
    // No buttons at all means a box with OK.
    if (!buttons)
        buttons = Button::Ok;
    Request request;
    request.kind = kind;
    request.text = text;
    request.caption = caption.isEmpty() ? defaultCaption(kind) : caption;
    request.buttons = buttons;
    // A default that isn't among the buttons gives way to the first in display order: Yes and No
    // with Cancel as default get Yes.
    request.defaultButton =
        (defaultButton != Button::None && buttons.testFlag(defaultButton)) ? defaultButton
                                                                           : firstButton(buttons);
    request.helpContext = helpContext;
    return request;
}

std::unique_ptr<QMessageBox> MessageBox::build(const Request& request, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(iconOf(request.kind));
    box->setWindowTitle(request.caption);
    // Plain text, so any markup in a message shows as written.
    box->setTextFormat(Qt::PlainText);
    box->setText(displayText(request.text));
    // Zero means no topic and leaves the property unset.
    if (request.helpContext != 0)
        box->setProperty("helpContext", request.helpContext);   // for F1
    const Button escape = escapeButton(request.buttons);
    const QStringList captions = buttonCaptions(request.buttons);
    // captions came from the same filtered walk of displayOrder, so shown indexes it in step.
    int shown = 0;
    for (Button b : displayOrder) {
        if (!request.buttons.testFlag(b))
            continue;
        // One role for all keeps the buttons in our order on every desktop.
        QPushButton* pb = box->addButton(captions.at(shown++), QMessageBox::ActionRole);
        pb->setObjectName(QStringLiteral("btn") + buttonText(b));
        // The enum value kept on the button is how show maps the clicked button back.
        pb->setProperty("uiButton", static_cast<unsigned>(b));
        if (b == request.defaultButton)
            box->setDefaultButton(pb);
        if (b == escape)
            box->setEscapeButton(pb);
    }
    AnswerByLetters(*box);
    return box;
}

QWidget* MessageBox::askingWindow(QWidget* parent)
{
    if (parent)
        return parent;
    // Without a parent, the active modal dialog asks before the active window; both may be null.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

MessageBox::Button MessageBox::show(Kind kind, const QString& text, Buttons buttons,
                                    const QString& caption, QWidget* parent, Button defaultButton,
                                    int helpContext)
{
    // A box without a topic of its own explains the window it is asked over.
    if (helpContext == 0)
        for (QWidget* w = askingWindow(parent); w && helpContext == 0; w = w->parentWidget())
            helpContext = w->property("helpContext").toInt();
    // The topic found above goes into the request, so a handler sees it as well.
    Request request = makeRequest(kind, text, buttons, caption, defaultButton, helpContext);
    request.asker = askingWindow(parent);
    // A set handler answers before any check for a screen, so boxes are answered without a
    // display.
    if (handler())
        return handler()(request);

    const Button escape = escapeButton(request.buttons);
    // Without an escape button, the default answer stands for a box nobody can see or one closed
    // without a button.
    const Button fallback = escape != Button::None ? escape : request.defaultButton;
    // Nobody can answer a box without a screen: say so and take the escape answer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The caption and displayed text go to the log, so an unanswered question can still be
        // traced.
        qWarning("Unanswered message box [%s]: %s", qUtf8Printable(request.caption),
                 qUtf8Printable(displayText(text)));
        return fallback;
    }

    // Built over the same asking window that the request names.
    auto box = build(request, request.asker);
    // A box the code asks over a window named is that window's question.
    if (parent)
        AskedByParent(*box);
    // Over the window that asks, never over the main window's menu.
    Place(*box, Placement::OverOwner);
    for (;;) {
        box->exec();
        // A box closed without a button, or a button without uiButton, counts as the fallback.
        Button pressed = fallback;
        if (QAbstractButton* clicked = box->clickedButton()) {
            const QVariant v = clicked->property("uiButton");
            if (v.isValid())
                pressed = static_cast<Button>(v.toUInt());
        }
        // Help among other buttons opens help on the topic and shows the box again; a box whose
        // only button is Help returns Help.
        if (pressed == Button::Help && request.buttons != Buttons(Button::Help)) {
            Help::context(helpContext);
            continue;
        }
        return pressed;
    }
}

MessageBox::Button MessageBox::warning(const QString& text, Buttons buttons, const QString& caption,
                                       QWidget* parent)
{
    return show(Kind::Warning, text, buttons, caption, parent);
}

MessageBox::Button MessageBox::error(const QString& text, Buttons buttons, const QString& caption,
                                     QWidget* parent)
{
    return show(Kind::Error, text, buttons, caption, parent);
}

MessageBox::Button MessageBox::information(const QString& text, Buttons buttons,
                                           const QString& caption, QWidget* parent)
{
    return show(Kind::Information, text, buttons, caption, parent);
}

MessageBox::Button MessageBox::confirmation(const QString& text, Buttons buttons,
                                            const QString& caption, QWidget* parent)
{
    return show(Kind::Confirmation, text, buttons, caption, parent);
}

bool MessageBox::askYesNo(const QString& text, const QString& caption, QWidget* parent)
{
    // True only for Yes; closing the box answers No, its escape button.
    return confirmation(text, Buttons(Button::Yes) | Button::No, caption, parent) == Button::Yes;
}

} // namespace ui
