#pragma once
// What the item table of a printed document shows in its cells.
#include <QString>

class TDocument;
class TSpecItem;

// The text of one cell: the column's kind applied to line number lineNo.
// A line not subject to VAT shows only its name, quantities, prices, gross
// value and currency, and its discount rate when it is one of the document's
// own lines (not one of the corrected document's). Amounts are never padded.
QString CellText(const TDocument& document, const TSpecItem& line, int lineNo, int kind, bool ownLine);
