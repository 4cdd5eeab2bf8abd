#pragma once
// Used only inside printing/reports/.
// The bindings of the report kinds to their handlers.

// Binds kinds 3 and 4 to their handlers.
void RegisterDocListReports();

// Binds kinds 5 to 8 to their handlers.
void RegisterSalesReports();

// Binds kind 2 to the engine's register handlers.
void RegisterSalesVatReport();
