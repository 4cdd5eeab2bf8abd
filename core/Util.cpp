#include "core/Util.h"

#include <cmath>

double RoundToDecimals(int decimals, double value)
{
    long long m = 1;
    for (int i = 0; i < decimals; ++i)
        m *= 10;
    const long double bias = value >= 0 ? 0.000001L : -0.000001L;
    const long double v = value;
    const long double intPart = std::truncl(v);
    const long double fracPart = v - intPart;
    // nearbyintl follows the default rounding mode: to nearest, ties to even.
    const long double r = std::nearbyintl(fracPart * static_cast<long double>(m) + bias);
    return static_cast<double>(intPart + r / static_cast<long double>(m));
}

double RoundMoney(double value)
{
    return RoundToDecimals(2, value);
}

int CompareRounded(int decimals, double a, double b)
{
    const double ra = RoundToDecimals(decimals, a);
    const double rb = RoundToDecimals(decimals, b);
    if (ra < rb)
        return -1;
    if (ra > rb)
        return 1;
    return 0;
}
