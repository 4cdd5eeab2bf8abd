#pragma once
// Shared helper routines: money, numbers in words, text, dates, paths, questions.
#include <QString>

// Money rounding: a small bias toward larger magnitude, then ties to even,
// worked in extended precision so 2.345 and 1.005 round up as a clerk expects.
double RoundMoney(double value);
double RoundToDecimals(int decimals, double value);
int CompareRounded(int decimals, double a, double b);
