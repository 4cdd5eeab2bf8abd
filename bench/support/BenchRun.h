#pragma once
// What every benchmark's main needs: its whole-number options and the median
// of its runs.
#include <QStringList>

#include <vector>

// The value after `name` ("--runs 5"), at least 1; `fallback` when absent.
int BenchIntOption(const QStringList& arguments, const QString& name, int fallback);

double Median(std::vector<double> values);
