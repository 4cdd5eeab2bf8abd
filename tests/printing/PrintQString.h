#pragma once
// Failed comparisons of QString show the text, not its bytes.
#include "support/QtPrint.h"
