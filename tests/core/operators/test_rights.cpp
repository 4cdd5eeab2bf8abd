/*
 * Checks how a memo of operator rights becomes a slash-delimited rights string, and how HasRight
 * judges a four-character code against such a string. The refusal tests check the single warning
 * box HasRight shows, and the quiet mode check confirms that mode shows none. A MessageRecorder
 * held in scope captures each box in place of displaying it, so the tests can count and inspect
 * the boxes.
 */
#include "core/operators/TOperForm.h"

#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {
const QString kLongRefusal = QStringLiteral(
    "Nie masz uprawnień do wykonania tej operacji.\r\rOperacja: %1\r\r"
    "Skontaktuj się z administratorem systemu jeśli chcesz uzyskać możliwość wykonania tej operacji.");
const QString kShortRefusal = QStringLiteral("Nie masz uprawnień do wykonania tej operacji.");
} // namespace

TEST(Rights, RightsStringFromTheOperatorsMemo)
{
    // Lines may end in CRLF, LF or CR, and a trailing separator adds no empty code; each kept code
    // sits between slashes, so an empty memo gives just "/".
    struct Case { QString memo; QString rights; };
    const QList<Case> cases = {
        {"", "/"},
        {"\r\n", "/"},                                   // one empty line: nothing ticked
        {"FAWY\r\nFAPR\r\n", "/FAWY/FAPR/"},
        {"FAWY\nFAPR", "/FAWY/FAPR/"},
        {"MOOP\rTOOL\r", "/MOOP/TOOL/"},
        {"FAWYX\r\nPRPR", "/FAWY/PRPR/"},               // only the first four characters count
    };
    // The memo is streamed on failure so the failing case can be found among the others.
    for (const Case& c : cases)
        EXPECT_EQ(TOperForm::RightsFromMemo(c.memo), c.rights) << c.memo.toStdString();
}

TEST(Rights, HasRightAndItsRefusals)
{
    struct Case { QString code; TRights rights; bool allowed; QString message; };
    // A code the catalogue knows gets the long refusal with its operation name filled into %1; an
    // unknown or empty code gets the short one. Rights of std::nullopt allow any code.
    const QList<Case> cases = {
        {"FAPR", std::nullopt, true, {}},                           // no operators: every right
        {"TOOL", std::nullopt, true, {}},
        {"FAWY", QString("/FAWY/"), true, {}},
        {"FAPR", QString("/FAWY/FAPR/"), true, {}},
        {"FAPR", QString("/FAWY/"), false, kLongRefusal.arg("Przeglądanie faktur")},
        {"MOOP", QString("/"), false, kLongRefusal.arg("Modyfikacja kartoteki operatorów i ich uprawnień")},
        {"XXXX", QString("/FAWY/"), false, kShortRefusal},       // not in the catalogue
        {"", QString("/FAWY/"), false, kShortRefusal},           // an empty code grants nothing
        {"AWY/", QString("/FAWY/"), false, kShortRefusal},       // no match across a separator
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case, so a count of one means this call alone showed the box.
        MessageRecorder boxes;
        EXPECT_EQ(TOperForm::HasRight(c.code, c.rights, false), c.allowed) << c.code.toStdString();
        if (c.allowed) {
            EXPECT_TRUE(boxes.empty());
        } else {
            // ASSERT stops the case when no box or several were shown, so last() is never read
            // from the wrong entry.
            ASSERT_EQ(boxes.count(), 1) << c.code.toStdString();
            EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Warning);
            EXPECT_EQ(boxes.last().buttons, MessageRecorder::Buttons(MessageRecorder::Button::Ok));
            EXPECT_EQ(boxes.last().text, c.message);
        }
    }
}

TEST(Rights, QuietRefusalShowsNothing)
{
    MessageRecorder boxes;
    // With true as the third argument a refusal only returns false, and the recorder stays empty
    // across all three calls.
    EXPECT_FALSE(TOperForm::HasRight("FAPR", QString("/FAWY/"), true));
    EXPECT_FALSE(TOperForm::HasRight("FAWY", QString("/"), true));
    EXPECT_TRUE(TOperForm::HasRight("FAWY", std::nullopt, true));
    EXPECT_TRUE(boxes.empty());
}
