#pragma once
// Puts the controls library's windows into the start-up: the progress window
// among the long-lived forms, the tip of the day and the about box on the main window.
class TMainForm;
class TStartup;

void InstallCoreControls(TStartup& startup);
// The main window's tip of the day and about box (their menu entries become usable).
void InstallMainFormDialogs(TMainForm& form);
