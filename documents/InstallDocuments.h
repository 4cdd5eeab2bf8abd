#pragma once
// Hands the sales-document windows to the program's start-up: their long-lived
// forms in the start-up order, their menu entries and the hooks between them.
class TStartup;

void InstallDocuments(TStartup& startup);
