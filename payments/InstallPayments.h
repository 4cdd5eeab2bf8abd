#pragma once
// Hands the payment windows to the program's start-up: the cash desk and the new transfer.
class TStartup;

void InstallPayments(TStartup& startup);
