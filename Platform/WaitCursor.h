#pragma once
// The wait cursor for the span of a scope, put back also when a failure
// leaves it. Nothing happens without a widget application.

namespace zk350 {

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool set_ = false;
};

}  // namespace zk350
