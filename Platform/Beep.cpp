/*
 * Sounds the application beep through Qt, or hands its type to the current recorder instead.
 */
#include "Platform/Beep.h"

#include <QApplication>

#include "Platform/QtApplication.h"

namespace zk350 {
namespace {
ScopedBeepRecorder* g_recorder = nullptr;
}

void MessageBeep(uint32_t type) {
    if (g_recorder) {
        g_recorder->Record(type);
        return;
    }
    EnsureQtApplication();
    QApplication::beep();  // one sound for every type here
}

// Keeping the previous recorder allows nesting, provided they are destroyed in reverse order.
ScopedBeepRecorder::ScopedBeepRecorder() : previous_(g_recorder) { g_recorder = this; }
ScopedBeepRecorder::~ScopedBeepRecorder() { g_recorder = previous_; }

}  // namespace zk350
