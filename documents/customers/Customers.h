#pragma once
// What other windows use of the customer file: the items of its filter and
// the operator's marks.
#include <QSet>
#include <QString>
#include <QVariantMap>

// Items of cboFiltr, in their order.
enum TFirmyFiltr { ffWszyscy = 0, ffOdbiorcy = 1, ffDostawcy = 2 };

// The operator's marks (table FirmyZnacz).
namespace CustomerMarks {
// Keys of the customers the operator has marked (one query).
QSet<int> Load(int operatorNo);
bool IsMarked(int operatorNo, int kodFi);
// Marks the customer, or removes the mark when there is one; true when marked now.
bool Toggle(int operatorNo, int kodFi);
// Marks every customer the condition lets through (code-written SQL over
// FIRMY with alias "t", its values in params); existing marks stay.
void MarkAll(int operatorNo, const QString& whereClause, const QVariantMap& params);
// Turns every mark of those customers the other way.
void Invert(int operatorNo, const QString& whereClause, const QVariantMap& params);
// Removes the operator's marks; other operators' marks stay.
void Clear(int operatorNo);
} // namespace CustomerMarks
