#pragma once
// The sample VAT invoice the tools print.
#include <QString>
#include <functional>

// On the data folder the INI file names (one made by `qwil-mkdata <folder>
// --ini <QWIL.INI>`): starts the program, runs beforeInvoice (when set; false
// stops with 1), writes the invoice in the document editor, saves it and
// prints it to pdf. Returns the exit code of a tool: 0 when printed.
int RunSampleInvoice(const QString& iniPath, const QString& pdf, const std::function<bool()>& beforeInvoice = {});
