// The stock notice of the save ("Uwaga", "Czy kontynuować zapis dokumentu?")
// answered from the keyboard as every message box of the program is: the
// marked letter of "Tak" and "Nie", typed alone in either case or with Alt.
#include "documents/sales/TfrmNotInMagInfo.h"

#include "support/NamedCase.h"
#include "support/NextModal.h"

#include <QApplication>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kStillOpen = -1;

struct KeyCase
{
    const char* name;
    char key;
    Qt::KeyboardModifiers modifiers;
    int result;   // kStillOpen: the key does nothing
};
NAMED_CASE_PRINTS_ITS_NAME(KeyCase)

class StockNoticeKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(StockNoticeKey, AnswersAsAMessageBoxDoes)
{
    const KeyCase& c = GetParam();
    TfrmNotInMagInfo notice;
    notice.SetEntries({QStringLiteral("K9\tKAB-3\tKabel\t2,5")});
    bool stayedOpen = false;
    WhenModal<TfrmNotInMagInfo>([&](TfrmNotInMagInfo* w) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // Nothing waits for ever on a key that was not taken.
        QTimer::singleShot(3000, w, [w] { w->done(-2); });
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : w, c.key, c.modifiers);
        if (c.result == kStillOpen) {
            QTest::qWait(400);   // past a button's press animation
            stayedOpen = w->isVisible();
            w->done(kStillOpen);
        }
    });
    EXPECT_EQ(notice.exec(), c.result);
    if (c.result == kStillOpen) {
        EXPECT_TRUE(stayedOpen);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StockNoticeKey,
    ::testing::Values(KeyCase{"t", 't', Qt::NoModifier, TfrmNotInMagInfo::mrYes},
                      KeyCase{"T", 'T', Qt::NoModifier, TfrmNotInMagInfo::mrYes},
                      KeyCase{"ShiftT", 'T', Qt::ShiftModifier, TfrmNotInMagInfo::mrYes},
                      KeyCase{"AltT", 't', Qt::AltModifier, TfrmNotInMagInfo::mrYes},
                      KeyCase{"n", 'n', Qt::NoModifier, TfrmNotInMagInfo::mrNo},
                      KeyCase{"N", 'N', Qt::NoModifier, TfrmNotInMagInfo::mrNo},
                      KeyCase{"ShiftN", 'N', Qt::ShiftModifier, TfrmNotInMagInfo::mrNo},
                      KeyCase{"AltN", 'n', Qt::AltModifier, TfrmNotInMagInfo::mrNo},
                      KeyCase{"OtherLetter_a", 'a', Qt::NoModifier, kStillOpen},
                      KeyCase{"OtherLetter_K", 'K', Qt::NoModifier, kStillOpen},
                      KeyCase{"OtherLetter_x", 'x', Qt::NoModifier, kStillOpen},
                      KeyCase{"CtrlT", 't', Qt::ControlModifier, kStillOpen},
                      KeyCase{"CtrlN", 'n', Qt::ControlModifier, kStillOpen}),
    CaseTestName<KeyCase>);

} // namespace
