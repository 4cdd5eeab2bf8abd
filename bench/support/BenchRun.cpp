/*
 * Helpers shared by benchmark mains: reading an integer option and taking the median of run times.
 */
#include "BenchRun.h"

#include <algorithm>

int BenchIntOption(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 1 || at + 1 >= arguments.size())
        return fallback;
    // Text that is not a number reads as 0 and becomes 1.
    return std::max(1, arguments[at + 1].toInt());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count the upper middle is taken: of four values, the third smallest.
    return values[values.size() / 2];
}
