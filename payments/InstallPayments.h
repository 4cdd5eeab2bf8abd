#pragma once
// Hands the payment windows to the program's start-up: the cash desk, the new transfer and the transfer list.
class TStartup;

void InstallPayments(TStartup& startup);
