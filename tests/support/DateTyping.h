#pragma once
// Dates typed into a date field as a user types them: the field takes the
// focus (its whole text selected), the keys go in, and Tab (or Enter) ends
// the typing.
// The typed forms every window's date fields are checked with.
#include "core/controls/TDateEdit.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

inline void TypeDate(TDateEdit* field, const QString& text, Qt::Key end = Qt::Key_Tab)
{
    QWidget* window = field->window();
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, end);
    QApplication::processEvents();
}

struct TypedDate
{
    const char* typed;
    QDate stored;   // null: the text is refused and the field keeps its date
};

// Typed over a field that shows 10.03.2024.
inline const TypedDate kTypedDates[] = {
    {"14.12.2026", QDate(2026, 12, 14)}, {"1.2.2026", QDate(2026, 2, 1)},   {"14122026", QDate(2026, 12, 14)},
    {"01.11.26", QDate(2026, 11, 1)},    {"2026-11-01", QDate(2026, 11, 1)}, {"31.02.2026", QDate()},
    {"abc", QDate()},
};
inline const QDate kDateBeforeTyping(2024, 3, 10);
