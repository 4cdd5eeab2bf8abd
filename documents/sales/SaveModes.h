#pragma once
// Used only inside documents/sales/.
// The answers of the save dialog and the save modes they stand for.
#include "documents/sales/TDocument.h"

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
