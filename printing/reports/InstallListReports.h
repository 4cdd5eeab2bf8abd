#pragma once
// Wires the reports of kinds 9 to 11 and the address labels into the
// chooser, the customer file and the goods catalogue.
void InstallListReports();
