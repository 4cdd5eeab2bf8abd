#pragma once
// Used only inside platform/report/.
// Constants the canvas, its text fitting and its back ends share.

namespace report {

// Sums of widths may miss the limit by a rounding error.
inline constexpr double kSlack = 1e-9;

inline constexpr double kMmPerInch = 25.4;

} // namespace report
