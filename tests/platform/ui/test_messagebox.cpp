/*
 * Tests ui::MessageBox: how line ends in box text are normalised, the hooks that answer boxes
 * without showing them, how default and escape buttons are chosen, the Polish captions and letters
 * on a built QMessageBox, the help topic a box carries, and the window a box is asked over. The
 * static calls (confirmation, error, warning, information, askYesNo, show) reach whatever hook is
 * installed. Hooks are process-wide, so each test that installs one removes it before it ends, and
 * a MessageRecorder gives the hook back when it goes out of scope.
 */
#include "platform/ui/MessageBox.h"

#include "support/MessageRecorder.h"
#include "support/QtPrint.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using Box = ui::MessageBox;
using Button = ui::MessageBox::Button;
using Buttons = ui::MessageBox::Buttons;
using Kind = ui::MessageBox::Kind;

// Pairs are taken from the left, so "a\r\n\r\nb" reads as \r\n followed by \r\n, which gives two
// breaks and not three; "a\r\n\rb" reads as \r\n and then a lone \r, which also gives two.
TEST(MessageBoxTest, EveryLineEndBecomesOneBreak)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a\rb", "a\nb"},           {"a\nb", "a\nb"},         {"a\r\nb", "a\nb"},
        {"a\n\rb", "a\nb"},         {"a\r\rb", "a\n\nb"},     {"a\n\nb", "a\n\nb"},
        {"a\r\n\r\nb", "a\n\nb"},   {"a\n\r\nb", "a\n\nb"},   {"a\r\n\rb", "a\n\nb"},
        {"a\r", "a\n"},             {"\r\na", "\na"},         {"no breaks", "no breaks"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Box::displayText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(MessageBoxTest, ResponderSeesTheExactTextAndAnswers)
{
    Kind seenKind = Kind::Information;
    QString seenText, seenCaption;
    // The responder gets the raw text and the caption, and its return value is the answer.
    Box::setTestResponder([&](Kind k, const QString& text, const QString& caption) {
        seenKind = k;
        seenText = text;
        seenCaption = caption;
        return Button::No;
    });
    // The stray \r reaches the responder untouched, because line ends are only normalised when a
    // window is built.
    EXPECT_EQ(Box::confirmation("Usunąć?\r"), Button::No);
    EXPECT_EQ(seenKind, Kind::Confirmation);
    EXPECT_EQ(seenText, "Usunąć?\r");
    EXPECT_EQ(seenCaption, "Potwierdzenie");
    // A No answer makes askYesNo false, and the caller's caption replaces the default one.
    EXPECT_FALSE(Box::askYesNo("x", "Pytanie"));
    EXPECT_EQ(seenCaption, "Pytanie");
    // Clearing the responder also leaves no handler installed, so later tests run without a hook.
    Box::setTestResponder(nullptr);
    EXPECT_FALSE(Box::testHandler());
}

TEST(MessageBoxTest, RecorderQueuesAnswersThenFallsBack)
{
    // The recorder answers every box while it lives: queued one-shot answers come first, then the
    // standing answer.
    MessageRecorder boxes;
    boxes.answerNext(Button::Retry);
    boxes.answer(Button::No);

    // The queued Retry is offered by Abort|Retry, so it is returned and the queue is now empty.
    EXPECT_EQ(Box::error("Błąd zapisu", Buttons(Button::Abort) | Button::Retry), Button::Retry);
    EXPECT_EQ(Box::confirmation("Czy?"), Button::No);
    // A standing answer the box does not offer gives the box's default button.
    EXPECT_EQ(Box::information("Gotowe"), Button::Ok);
    // No is not among Ok|Cancel, so the first offered button, Ok, is returned.
    EXPECT_EQ(Box::warning("Uwaga", Buttons(Button::Ok) | Button::Cancel), Button::Ok);

    // Boxes answered by the fallback are recorded too, with kind, caption and text.
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.boxes().at(0).kind, Kind::Error);
    EXPECT_EQ(boxes.boxes().at(0).caption, QString::fromUtf8("Błąd"));
    EXPECT_EQ(boxes.boxes().at(2).caption, "Informacja");
    EXPECT_EQ(boxes.boxes().at(3).caption, QString::fromUtf8("Ostrzeżenie"));
    EXPECT_EQ(boxes.texts().at(1), "Czy?");
}

TEST(MessageBoxTest, RecordersNestAndRestore)
{
    MessageRecorder outer;
    {
        // While the inner recorder lives it takes the boxes; once it is destroyed the outer one
        // receives again.
        MessageRecorder inner;
        Box::information("inner");
        EXPECT_EQ(inner.count(), 1);
    }
    Box::information("outer");
    // The outer recorder never saw the "inner" box.
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

TEST(MessageBoxTest, DefaultAndEscapeButtons)
{
    // The first button is picked in a fixed order, so Yes beats Cancel and Abort beats Retry,
    // whatever order the flags were or-ed in.
    EXPECT_EQ(Box::firstButton(Buttons(Button::Cancel) | Button::Yes), Button::Yes);
    EXPECT_EQ(Box::firstButton(Buttons(Button::Retry) | Button::Abort), Button::Abort);
    // The escape button is Cancel when offered, else No, else the only button.
    EXPECT_EQ(Box::escapeButton(Buttons(Button::Yes) | Button::No | Button::Cancel), Button::Cancel);
    EXPECT_EQ(Box::escapeButton(Buttons(Button::Yes) | Button::No), Button::No);
    EXPECT_EQ(Box::escapeButton(Button::Ok), Button::Ok);

    // A requested default that the box offers is kept.
    const auto r = Box::makeRequest(Kind::Warning, "t", Buttons(Button::Yes) | Button::No, "", Button::No);
    EXPECT_EQ(r.defaultButton, Button::No);
    // Ok is not offered, so the default falls back to the first button, Yes.
    const auto s = Box::makeRequest(Kind::Warning, "t", Buttons(Button::Yes) | Button::No, "", Button::Ok);
    EXPECT_EQ(s.defaultButton, Button::Yes);
    // A request with no buttons gets a single Ok.
    EXPECT_EQ(Box::makeRequest(Kind::Error, "t", Buttons()).buttons, Buttons(Button::Ok));
}

TEST(MessageBoxTest, WindowHasPolishButtonsInOrder)
{
    const auto request = Box::makeRequest(
        Kind::Confirmation, QString::fromUtf8("Pierwsza linia\rDruga linia\n\rTrzecia"),
        Buttons(Button::Help) | Button::Cancel | Button::No | Button::Yes);
    // build turns the request into a real QMessageBox with the text normalised, without showing
    // it.
    auto box = Box::build(request);
    EXPECT_EQ(box->text(), "Pierwsza linia\nDruga linia\nTrzecia");
    EXPECT_EQ(box->windowTitle(), "Potwierdzenie");
    EXPECT_EQ(box->icon(), QMessageBox::Question);

    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    // The buttons come in the order Yes, No, Cancel, Help whatever order they were requested in,
    // and each caption carries its & letter.
    EXPECT_EQ(texts, (QStringList{"&Tak", "&Nie", "&Anuluj", "&Pomoc"}));
    EXPECT_EQ(box->defaultButton()->text(), "&Tak");
    EXPECT_EQ(box->escapeButton()->text(), "&Anuluj");
    // Each button is named "btn" plus its Polish word and stores its Button value in "uiButton",
    // so a clicked button can be mapped back.
    auto* nie = box->findChild<QPushButton*>("btnNie");
    ASSERT_NE(nie, nullptr);
    EXPECT_EQ(static_cast<Button>(nie->property("uiButton").toUInt()), Button::No);

    // buttonText gives the bare word without a letter mark.
    QStringList all;
    for (Button b : {Button::Yes, Button::No, Button::Ok, Button::Cancel, Button::Abort, Button::Retry,
                     Button::Ignore, Button::Help})
        all << Box::buttonText(b);
    EXPECT_EQ(all, (QStringList{"Tak", "Nie", "OK", "Anuluj", "Przerwij", QString::fromUtf8("Ponów"),
                                "Ignoruj", "Pomoc"}));
}

TEST(MessageBoxTest, UnansweredBoxWithoutAScreenTakesTheEscapeAnswer)
{
    // Relies on earlier tests having removed their hooks.
    ASSERT_FALSE(Box::testHandler());
    // With no hook and no one to answer, the escape button is the answer: Cancel here.
    EXPECT_EQ(Box::confirmation("?", Buttons(Button::Yes) | Button::No | Button::Cancel), Button::Cancel);
    EXPECT_EQ(Box::confirmation("?"), Button::No);
    EXPECT_EQ(Box::information("!"), Button::Ok);
}

// A box's help explains the window it is asked over, unless the caller names
// a topic of its own; the box carries it for F1.
TEST(MessageBoxTest, HelpTopicIsTheCallersOrTheWindowsBelow)
{
    // Only the top window has a topic; `inner` finds it through its parent, and `plain` has none,
    // which gives 0.
    QWidget window;
    window.setProperty("helpContext", 12345);
    QWidget inner(&window);
    QWidget plain;
    QList<int> topics;
    Box::setTestHandler([&](const Box::Request& r) {
        topics << r.helpContext;
        return Button::No;
    });
    const Buttons withHelp = Buttons(Button::Yes) | Button::No | Button::Help;
    Box::show(Kind::Confirmation, "?", withHelp, QString(), &inner);
    // An explicit topic of 77 overrides the window's own topic.
    Box::show(Kind::Confirmation, "?", withHelp, QString(), &inner, Button::None, 77);
    Box::show(Kind::Confirmation, "?", withHelp, QString(), &plain);
    Box::setTestHandler({});
    EXPECT_EQ(topics, (QList<int>{12345, 77, 0}));

    auto box = Box::build(Box::makeRequest(Kind::Warning, "!", Buttons(Button::Ok), QString(), Button::None, 77));
    EXPECT_EQ(box->property("helpContext").toInt(), 77);
}

TEST(MessageBoxTest, ABoxIsAskedOverTheWindowNamedElseTheModalWindowOnTop)
{
    QWidget named;
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    MessageRecorder boxes;

    // With no modal window the box goes over whichever is active (maybe none).
    Box::warning("?");
    // `asker` records the window each box was asked over.
    EXPECT_EQ(boxes.last().asker, QApplication::activeWindow());

    // A modal window is the one waiting for the answer, active or not just then.
    modal.show();
    // Guards that the dialog really is the active modal widget before the rest depends on it.
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    Box::warning("?");
    EXPECT_EQ(boxes.last().asker, &modal);
    // askingWindow(nullptr) finds the window by the same rule that warning used.
    EXPECT_EQ(Box::askingWindow(nullptr), &modal);
    // The window named is the parent, whatever else is up.
    Box::warning("?", Button::Ok, QString(), &named);
    EXPECT_EQ(boxes.last().asker, &named);
    EXPECT_EQ(Box::askingWindow(&named), &named);
    modal.hide();
}

// Every box marks one letter on each button but "OK", never the same letter
// twice, and the words stay as they were.
TEST(MessageBoxTest, ButtonLettersDifferWithinEveryBox)
{
    const QList<Button> all = {Button::Yes, Button::No,    Button::Ok,     Button::Cancel,
                               Button::Abort, Button::Retry, Button::Ignore, Button::Help};
    // Every value from 1 to 255 is tried as a Buttons mask; `shown` lists which of the eight
    // buttons it holds, in the order the captions are expected in.
    for (unsigned mask = 1; mask < 0x100; ++mask) {
        const Buttons buttons = Buttons::fromInt(mask);
        const QStringList captions = Box::buttonCaptions(buttons);
        QList<Button> shown;
        for (Button b : all)
            if (buttons.testFlag(b))
                shown << b;
        ASSERT_EQ(captions.size(), shown.size()) << mask;
        QString letters;
        for (int i = 0; i < shown.size(); ++i) {
            const QString& caption = captions.at(i);
            EXPECT_EQ(Box::plainText(caption), Box::buttonText(shown.at(i))) << caption.toStdString();
            // The letter is the character after the & mark, lowercased so that "T" and "t" count
            // as the same.
            const int mark = int(caption.indexOf(u'&'));
            if (shown.at(i) == Button::Ok) {
                EXPECT_EQ(mark, -1);
                continue;
            }
            ASSERT_GE(mark, 0) << caption.toStdString();
            const QChar letter = caption.at(mark + 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << "mask " << mask << ": " << caption.toStdString();
            letters += letter;
        }
        // Yes, No and Cancel come first and keep the letters everyone knows.
        if (buttons.testFlag(Button::Yes)) {
            EXPECT_EQ(captions.first(), "&Tak");
        }
        if (buttons.testFlag(Button::No)) {
            EXPECT_TRUE(captions.contains("&Nie"));
        }
        if (buttons.testFlag(Button::Cancel)) {
            EXPECT_TRUE(captions.contains("&Anuluj"));
        }
    }
    // Przerwij takes P, so Ponów moves to its second letter o, and Ignoruj keeps I.
    EXPECT_EQ(Box::buttonCaptions(Buttons(Button::Abort) | Button::Retry | Button::Ignore),
              (QStringList{"&Przerwij", QString::fromUtf8("P&onów"), "&Ignoruj"}));
    // Without Przerwij, Ponów keeps P, so Pomoc moves to o; Cancel still precedes Retry in the
    // fixed order.
    EXPECT_EQ(Box::buttonCaptions(Buttons(Button::Retry) | Button::Cancel | Button::Help),
              (QStringList{"&Anuluj", QString::fromUtf8("&Ponów"), "P&omoc"}));
    // A single & is dropped and && becomes a literal &.
    EXPECT_EQ(Box::plainText("A&&B &C"), "A&B C");
}

namespace {

// A keystroke, with or without Alt, and the button it must press in a box offering `buttons`.
struct LetterCase
{
    const char* name;
    Buttons buttons;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Button answer;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const LetterCase& c, std::ostream* os) { *os << c.name; }

class ButtonLetter : public ::testing::TestWithParam<LetterCase>
{
};

// The letters are T, N, A for the first set and P, O, I, M for the second, as the caption test
// above fixes them.
const Buttons kReminder = Buttons(Button::Yes) | Button::No | Button::Cancel;
const Buttons kRetry = Buttons(Button::Abort) | Button::Retry | Button::Ignore | Button::Help;

const LetterCase kLetters[] = {
    {"T", kReminder, Qt::Key_T, Qt::NoModifier, Button::Yes},
    {"N", kReminder, Qt::Key_N, Qt::NoModifier, Button::No},
    {"A", kReminder, Qt::Key_A, Qt::NoModifier, Button::Cancel},
    {"AltT", kReminder, Qt::Key_T, Qt::AltModifier, Button::Yes},
    {"AltN", kReminder, Qt::Key_N, Qt::AltModifier, Button::No},
    {"AltA", kReminder, Qt::Key_A, Qt::AltModifier, Button::Cancel},
    {"P_Przerwij", kRetry, Qt::Key_P, Qt::NoModifier, Button::Abort},
    {"O_Ponow", kRetry, Qt::Key_O, Qt::NoModifier, Button::Retry},
    {"AltI_Ignoruj", kRetry, Qt::Key_I, Qt::AltModifier, Button::Ignore},
    {"AltM_Pomoc", kRetry, Qt::Key_M, Qt::AltModifier, Button::Help},
};

} // namespace

// The box shown on a screen, answered from the keyboard as a user does it.
TEST_P(ButtonLetter, PressesItsButton)
{
    const LetterCase& c = GetParam();
    // Shown and waited on until active, so keystrokes reach the box; this needs a window system
    // that can activate windows.
    auto box = Box::build(Box::makeRequest(Kind::Warning, "Czy?", c.buttons));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the focused button if there is one, else to the box itself.
    QTest::keyClick(focus ? focus : box.get(), c.key, c.modifiers);
    // A plain letter presses its button after the short press animation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->clickedButton() != nullptr; }, 3000));
    // The "uiButton" property maps the clicked QPushButton back to its Button value.
    EXPECT_EQ(static_cast<Button>(box->clickedButton()->property("uiButton").toUInt()), c.answer);
    // A button press also closes the box.
    EXPECT_FALSE(box->isVisible());
}

// Test names are taken from the case names, which is why they are plain identifiers such as
// "O_Ponow".
INSTANTIATE_TEST_SUITE_P(MessageBox, ButtonLetter, ::testing::ValuesIn(kLetters),
                         [](const auto& info) { return std::string(info.param.name); });
