#pragma once
// Wires the printing of sales documents into the program's windows.
class TStartup;
class TDokumentForm;
class TfrmDocConfig;
class QWidget;

void InstallPrinting(TStartup& startup);

// The hooks it sets, callable on their own (tests wire a bare editor).
// Kind 1 of the report dispatcher: the document the editor holds, with its
// copies, on the editor's report system.
void RegisterDocumentPrint();
bool PrintEditorDocument(TDokumentForm& form);
// The document list's print: the document loaded into the editor and
// printed without showing it; false when its print did not complete.
bool PrintListedDocument(int documentNo);
// "Parametry wydruku": the print set-up dialog, modal over the editor.
void OpenPrintSetup();
// Enables the editor's "Parametry wydruku" button and menu item.
void WirePrintSetup(TDokumentForm& form);
// "Kształt dokumentów ...": the layout designer, modal over owner, on the
// editor's sales document, with the print margins of the settings.
void OpenLayoutDesigner(QWidget* owner);
// The settings' margins on the designer's pages and item table.
void ApplyPrintMargins(TfrmDocConfig& designer);
