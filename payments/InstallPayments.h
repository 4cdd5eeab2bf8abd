#pragma once
// The payment windows in the main window's menu.
class TStartup;
void InstallPayments(TStartup& startup);
