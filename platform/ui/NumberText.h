#pragma once
// Numbers as a user types them into a field.
#include <QString>

namespace ui {

// The message shown when a number field holds text that is not a number.
QString notANumberMessage();

// Reads a typed number: an optional sign, digits grouped by blanks or
// no-break spaces, and one decimal comma or point ("12.50", "1 234,56",
// "-3"). Blanks around it are ignored. False for anything else, an empty
// text included; *value is left alone then.
bool readTypedNumber(const QString& text, double* value);

} // namespace ui
