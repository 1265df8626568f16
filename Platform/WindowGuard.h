#pragma once
// Every handler of every window runs through one guard: an exception that
// left a handler would unwind through Qt's event loop and end the host. A
// failure is shown with its text and the window stays open; what the handler
// had not yet taken stays as it was (handlers work on copies and take them
// last).
//
// Long commands (a table build, a sheet print, a smoothing pass) let events
// through while they run; a second command of the same window started from
// those events is refused by the window's busy flag instead of re-entering.

#include <QObject>

#include <exception>
#include <functional>
#include <string>

namespace zk350 {

// Shows the text of a failure that stopped a window's handler (a message box,
// or standard error without a screen). Never throws.
void ReportHandlerFailure(const char* handler, const char* what) noexcept;

// Runs one handler; false when it failed (the failure has been shown).
template <class F>
bool RunHandler(const char* handler, F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (const std::exception& e) {
        ReportHandlerFailure(handler, e.what());
    } catch (...) {
        ReportHandlerFailure(handler, "Unknown failure");
    }
    return false;
}

// Calls a member handler with the signal's arguments, or with none when it
// takes none.
template <class Window, class Handler, class... Args>
void InvokeHandler(Window* window, Handler handler, Args&&... args) {
    if constexpr (std::is_invocable_v<Handler, Window*, Args...>)
        std::invoke(handler, window, std::forward<Args>(args)...);
    else
        std::invoke(handler, window);
}

// Whether a member handler can take a signal's arguments, or none.
template <class Window, class Handler, class... Args>
concept HandlerFor = std::is_invocable_v<Handler, Window*, Args...> ||
                     std::is_invocable_v<Handler, Window*>;

// Connects a signal to a named member handler of a window through the guard.
// The handler may take the signal's arguments or none. A combo box's "click"
// is its `activated` signal: the user's choice, never an index set in code.
template <class Sender, class Signal, class Window, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Window* window,
                                       Handler handler, const char* name) {
    // The return type and the constraint keep Qt's probing of how many of the
    // signal's arguments the functor takes from instantiating its body.
    return QObject::connect(sender, signal, window,
                            [window, handler, name](auto&&... args) -> void
                                requires HandlerFor<Window, Handler, decltype(args)...>
                            {
                                RunHandler(name, [&] {
                                    InvokeHandler(window, handler,
                                                  std::forward<decltype(args)>(args)...);
                                });
                            });
}

// A window's busy flag: a long command holds it while it runs.
class TBusyFlag {
public:
    bool Busy() const { return busy_; }

    // Runs Body as a guarded handler unless a command of this flag is running;
    // a refused call does nothing and gives false.
    template <class F>
    bool RunExclusive(const char* handler, F&& body) noexcept {
        if (busy_) return false;
        busy_ = true;
        const bool ok = RunHandler(handler, std::forward<F>(body));
        busy_ = false;
        return ok;
    }

    // Holds the flag for a scope (a long loop that lets events through).
    class Hold {
    public:
        explicit Hold(TBusyFlag& flag) : flag_(flag), was_(flag.busy_) { flag.busy_ = true; }
        ~Hold() { flag_.busy_ = was_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TBusyFlag& flag_;
        bool was_;
    };

private:
    bool busy_ = false;
};

// Connects a command of a window through the guard and its busy flag: while
// a long command of the window runs, the command is refused.
template <class Sender, class Signal, class Window, class Handler>
QMetaObject::Connection ConnectCommand(Sender* sender, Signal signal, Window* window,
                                       Handler handler, const char* name, TBusyFlag& busy) {
    return QObject::connect(sender, signal, window,
                            [window, handler, name, &busy](auto&&... args) -> void
                                requires HandlerFor<Window, Handler, decltype(args)...>
                            {
                                busy.RunExclusive(name, [&] {
                                    InvokeHandler(window, handler,
                                                  std::forward<decltype(args)>(args)...);
                                });
                            });
}

}  // namespace zk350
