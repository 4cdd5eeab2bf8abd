#pragma once
// The rules of the document save that need no window: the lines whose goods
// are not in the catalogue, the stock issue itself, and the save of a
// document together with its stock issue in one transaction.
#include "documents/sales/TDocument.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A number in general format with at most `digits` significant digits and a
// decimal comma ("2,5", "1000", "0,33333333").
QString GeneralNumber(double value, int digits = 8);

// The goods key (Kod_tw) of every line, -1 where the catalogue has none, in
// line order: FindGoodsKey of each line, every look-up served by an index.
std::vector<int> CatalogueKeysOfLines(const TDocument& doc);

// One entry per line whose goods the catalogue does not hold, in line order:
// index, symbol, name (its lines joined by blanks) and quantity, tab-separated.
QStringList LinesMissingFromCatalogue(const TDocument& doc);

// One stock issue per line whose goods are in the catalogue: the issue date,
// the line's quantity and the payer. Runs inside the caller's transaction
// when one is open.
void IssueDocumentStock(const TDocument& doc);

// Saves the document by its SaveMode and then runs issueStock (when given;
// the editor's stock issue, or IssueDocumentStock), all in one transaction.
// On failure nothing is written, no number is used up, the document is as it
// was before the call, and the error passes on.
void SaveDocumentWithStock(TDocument& doc, const std::function<void(const TDocument&)>& issueStock);
