#pragma once
// Shows the wait cursor for the life of the object. Scopes nest; each one
// restores exactly what it set, so the cursor stack stays balanced even when
// an exception leaves the scope.
namespace ui {

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    // Ends the wait early; the destructor then does nothing.
    void restore();

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool active_ = false;
};

} // namespace ui
