#pragma once
// The rules of the document save that need no window: which save mode an
// answer of the save dialog means, which modes issue stock, the lines whose
// goods are not in the catalogue, the stock issue itself, and the save of a
// document together with its stock issue in one transaction.
#include "documents/sales/TDocument.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The answers of the save dialog "Potwierdzenie".
enum TSaveChoice { scCancelled = -1, scFirst = 0, scSecond = 1, scThird = 2 };

// The save mode (TDocument::SaveMode) of an answer. A saved document is
// looked at as a ProForma first, then as the user kind, then as a correction.
// -1 when the answer is not offered for that document (the second and third
// answer of a saved correction) or the dialog was cancelled.
int SaveModeFor(bool isNew, bool proForma, bool userType, bool korekta, int choice);
inline int SaveModeFor(const TDocument& doc, int choice)
{
    return SaveModeFor(doc.IsNew, doc.ProForma, doc.UserType, doc.Korekta, choice);
}

// Modes that give the document a new number as a sales document proper or
// as the user kind: they are checked against the catalogue and issue stock.
bool SaveModeIssuesStock(int mode);
// Modes that keep the number shown in the number field.
bool SaveModeKeepsNumber(int mode);

// The document list's tab of the document's kind: 0 ProForma, 3 correction,
// 4 the user kind, 1 VAT invoice, 2 bill.
int SavedDocumentTab(const TDocument& doc);

// A number in general format with at most `digits` significant digits and a
// decimal comma ("2,5", "1000", "0,33333333").
QString GeneralNumber(double value, int digits = 8);

// The goods key (Kod_tw) of every line, -1 where the catalogue has none, in
// line order: FindGoodsKey of each line, every look-up served by an index.
std::vector<int> CatalogueKeysOfLines(const TDocument& doc);

// One entry per line whose goods the catalogue does not hold, in line order:
// index, tab, symbol, tab, quantity.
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
