#pragma once
// What the system said, in the words the user reads.
#include <QString>

namespace db {

// "brak miejsca na dysku" and the like, for an errno value.
QString SystemReason(int error);

} // namespace db
