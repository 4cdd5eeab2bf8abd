#pragma once
// Hands the payment windows to the program's start-up: the cash desk's entry.
class TStartup;

void InstallPayments(TStartup& startup);
