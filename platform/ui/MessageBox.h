#pragma once
// Polish message boxes. Callers pass the exact texts, line ends (\r, \n,
// \r\n, \n\r) included; the box shows each line end as one line break.
#include <QFlags>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

class MessageBox
{
public:
    enum class Kind { Warning, Error, Information, Confirmation };

    // Shown in this order: "Tak", "Nie", "OK", "Anuluj", "Przerwij", "Ponów",
    // "Ignoruj", "Pomoc".
    enum class Button : unsigned {
        None = 0,
        Yes = 0x01,
        No = 0x02,
        Ok = 0x04,
        Cancel = 0x08,
        Abort = 0x10,
        Retry = 0x20,
        Ignore = 0x40,
        Help = 0x80,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    // One box as the code asked for it (the text unconverted).
    struct Request
    {
        Kind kind = Kind::Information;
        QString text;
        QString caption;
        Buttons buttons;
        Button defaultButton = Button::None;
        int helpContext = 0;
        // The window the box is asked over (askingWindow), its parent.
        QPointer<QWidget> asker;
    };

    // The general box. An empty caption takes the kind's default caption;
    // Button::None as default takes the first button shown. The result is the
    // button pressed; Escape or closing the window gives the escape button
    // (Cancel, else No, else OK, else Abort, else Ignore).
    static Button show(Kind kind, const QString& text, Buttons buttons,
                       const QString& caption = QString(), QWidget* parent = nullptr,
                       Button defaultButton = Button::None, int helpContext = 0);

    static Button warning(const QString& text, Buttons buttons = Button::Ok,
                          const QString& caption = QString(), QWidget* parent = nullptr);
    static Button error(const QString& text, Buttons buttons = Button::Ok,
                        const QString& caption = QString(), QWidget* parent = nullptr);
    static Button information(const QString& text, Buttons buttons = Button::Ok,
                              const QString& caption = QString(), QWidget* parent = nullptr);
    static Button confirmation(const QString& text, Buttons buttons = Buttons(Button::Yes) | Button::No,
                               const QString& caption = QString(), QWidget* parent = nullptr);
    // A confirmation with "Tak" and "Nie"; true for "Tak".
    static bool askYesNo(const QString& text, const QString& caption = QString(),
                         QWidget* parent = nullptr);

    // The window a box is asked over: the one named, else the modal window
    // on top, else the active one. Between two windows (one closing, the next
    // not yet active) no window is active, and a box without a parent would
    // open below the window waiting for it.
    static QWidget* askingWindow(QWidget* parent);

    // The text as shown (ui::displayText).
    static QString displayText(const QString& text);
    // "Ostrzeżenie", "Błąd", "Informacja", "Potwierdzenie".
    static QString defaultCaption(Kind kind);
    // The word on a button ("Tak"), without its letter mark.
    static QString buttonText(Button button);
    // The captions of a box's buttons in the order shown, each word with the
    // letter that presses it marked by "&" ("&Tak", "&Nie", "&Anuluj";
    // "&Przerwij", "P&onów", "&Ignoruj"), no letter twice in one box; "OK"
    // has none (Enter presses it).
    static QStringList buttonCaptions(Buttons buttons);
    // A caption as read: the "&" marks dropped ("&&" is one "&").
    static QString plainText(const QString& caption);
    static Button firstButton(Buttons buttons);
    static Button escapeButton(Buttons buttons);

    // The request show() would make of these arguments.
    static Request makeRequest(Kind kind, const QString& text, Buttons buttons,
                               const QString& caption = QString(), Button defaultButton = Button::None,
                               int helpContext = 0);
    // The window show() opens for a request, not yet shown. Each button
    // carries its Button value in the property "uiButton" and is named
    // "btn" + its word ("btnTak"); its text has the letter mark of
    // buttonCaptions(). In the box the letter presses the button, alone or
    // with Alt.
    static std::unique_ptr<QMessageBox> build(const Request& request, QWidget* parent = nullptr);

    // Tests answer boxes instead of a user. While a handler is set no window
    // opens: the handler sees the request and returns the button "pressed".
    // An empty function removes it.
    using Handler = std::function<Button(const Request&)>;
    using Responder = std::function<Button(Kind, const QString& text, const QString& caption)>;
    static void setTestHandler(Handler handler);
    static void setTestResponder(Responder responder);
    static Handler testHandler();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MessageBox::Buttons)

} // namespace ui
