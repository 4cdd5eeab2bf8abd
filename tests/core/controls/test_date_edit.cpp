// The date field every window uses: whole dates typed in the usual forms,
// refusals that keep the previous date, and the empty field.
#include "core/controls/TDateEdit.h"

#include "platform/ui/PolishFormat.h"
#include "support/DateTyping.h"
#include "support/MessageRecorder.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog with a labelled date field and a default button, as the windows have.
struct DateDialog
{
    // The dialog is the parent of the layout, label, field and button, so destroying it frees them
    // all; field and ok are plain pointers into it.
    QDialog dialog;
    TDateEdit* field;
    QPushButton* ok;
    // Counts clicks on OK, so a test can tell whether Enter went on to the default button.
    int accepted = 0;
    // Empty mode defaults to Refused. Every dialog starts at kDateBeforeTyping, so a refused entry
    // has a known date to fall back to.
    explicit DateDialog(TDateEdit::Empty empty = TDateEdit::Empty::Refused)
    {
        auto* layout = new QVBoxLayout(&dialog);
        field = new TDateEdit(&dialog, empty);
        auto* label = new QLabel(QStringLiteral("Data &wystawienia:"), &dialog);
        // The warning texts checked below name the field by this buddy label's text, with the "&"
        // accelerator dropped.
        label->setBuddy(field);
        layout->addWidget(label);
        layout->addWidget(field);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { ++accepted; });
        field->setDate(kDateBeforeTyping);
    }
};

TEST(DateEdit, TypedDatesAreStoredAsTypedAndOthersRefused)
{
    // Each case is typed and confirmed with Return. An invalid stored date means the text must be
    // refused.
    for (const TypedDate& c : kTypedDates) {
        SCOPED_TRACE(c.typed);
        // Created per case, so the count of message boxes starts from zero each time.
        MessageRecorder boxes;
        DateDialog d;
        QSignalSpy changed(d.field, &TDateEdit::dateChanged);
        TypeDate(d.field, QString::fromUtf8(c.typed), Qt::Key_Return);
        if (c.stored.isValid()) {
            EXPECT_EQ(d.field->date(), c.stored);
            EXPECT_EQ(d.field->text(), ui::formatDate(c.stored));
            // Exactly one dateChanged per accepted entry.
            EXPECT_EQ(changed.count(), 1);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(d.accepted, 1) << "Enter goes on to the default button";
        } else {
            EXPECT_EQ(d.field->date(), kDateBeforeTyping);
            // A refusal puts back the previous date's text exactly, not only the date value.
            EXPECT_EQ(d.field->text(), QStringLiteral("10.03.2024"));
            EXPECT_EQ(changed.count(), 0);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Warning);
            // The typed text goes into %1 unchanged. The two sentences are separated by "\r".
            EXPECT_EQ(boxes.last().text,
                      QStringLiteral("Pole „Data wystawienia”: „%1” nie jest poprawną datą.\r"
                                     "Wpisz datę w postaci dd.mm.rrrr, np. 14.12.2026.")
                          .arg(QString::fromUtf8(c.typed)));
            EXPECT_EQ(d.accepted, 0) << "a refused date does not close the window";
            // After a refusal, focus stays in the field so the user can correct the entry.
            EXPECT_TRUE(d.field->hasFocus());
        }
    }
}

// Moving focus away with Tab commits the typed text the same way Return does. "30.02.2026" is
// refused and leaves 5 June with one warning. Eight digits with no separators, "07072026", are
// taken as 7 July with no new warning.
TEST(DateEdit, LeavingTheFieldTakesTheTextAsEnterDoes)
{
    MessageRecorder boxes;
    DateDialog d;
    TypeDate(d.field, QStringLiteral("5.6.2026"), Qt::Key_Return);
    d.field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(d.field, QStringLiteral("30.02.2026"));
    d.ok->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(d.field->date(), QDate(2026, 6, 5));
    EXPECT_EQ(boxes.count(), 1);

    d.field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(d.field, QStringLiteral("07072026"));
    d.ok->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(d.field->date(), QDate(2026, 7, 7));
    EXPECT_EQ(boxes.count(), 1);
}

// In Refused mode an empty entry warns and keeps the old date. In Allowed mode an entry of only
// blanks empties the field, gives an invalid date and one change signal.
TEST(DateEdit, AnEmptyFieldIsNoDateOnlyWhereThatIsAllowed)
{
    {
        MessageRecorder boxes;
        DateDialog d(TDateEdit::Empty::Refused);
        TypeDate(d.field, QString());
        EXPECT_EQ(d.field->date(), kDateBeforeTyping);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Pole „Data wystawienia” wymaga daty.")));
    }
    {
        MessageRecorder boxes;
        DateDialog d(TDateEdit::Empty::Allowed);
        d.field->SetCaption(QStringLiteral("Data od"));
        QSignalSpy changed(d.field, &TDateEdit::dateChanged);
        TypeDate(d.field, QStringLiteral("  "));
        EXPECT_TRUE(d.field->isEmpty());
        EXPECT_FALSE(d.field->date().isValid());
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(boxes.empty());
        // A caption set in code names the field in place of the label.
        TypeDate(d.field, QStringLiteral("1.13.2026"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Pole „Data od”: „1.13.2026”")));
        // The field was empty before the refused entry, so putting back the previous value leaves
        // the text empty.
        EXPECT_TRUE(d.field->text().isEmpty());
    }
}

} // namespace
