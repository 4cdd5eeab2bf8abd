// The named-value list: positions, names and the getters called with their value.
#include "documents/sales/TValueList.h"

#include <gtest/gtest.h>

TEST(ValueList, GivesNamesAndValuesByPositionAndEmptyTextPastTheEnd)
{
    TValueList list;
    // Counts getter calls, so the test can show that only GetValue at a position with a getter
    // runs it, and only once.
    int calls = 0;
    list.Add(QStringLiteral("Numer dokumentu"), [&](TValue& sender, QString& value) {
        ++calls;
        // sender is the entry itself: the expected text proves its Name is the name passed to Add.
        value = sender.Name + QStringLiteral(" = FV 1/2026");
    });
    list.Add(QStringLiteral("Bez odczytu"), nullptr);

    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetName(0), QStringLiteral("Numer dokumentu"));
    EXPECT_EQ(list.GetValue(0), QStringLiteral("Numer dokumentu = FV 1/2026"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(list.GetName(1), QStringLiteral("Bez odczytu"));
    EXPECT_EQ(list.GetValue(1), QString());
    // Position 2 is one past the end, since Count is 2.
    EXPECT_EQ(list.GetName(2), QString());
    EXPECT_EQ(list.GetValue(2), QString());
    EXPECT_EQ(calls, 1);
}
