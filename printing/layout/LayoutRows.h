#pragma once
// Writing the rows of a layout page.
#include <functional>

namespace db { class Table; }

namespace layoutrows {

// Replaces the rows of one page: deletes them, calls write, all in one
// transaction (a savepoint inside the caller's). On failure nothing has
// changed, the table is out of edit mode and reloaded, and the error goes on.
void ReplacePage(db::Table& table, int pageNo, const std::function<void()>& write);

} // namespace layoutrows
