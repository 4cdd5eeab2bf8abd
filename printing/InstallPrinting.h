#pragma once
// Wires the printing of sales documents into the program's windows.
class TStartup;

void InstallPrinting(TStartup& startup);
