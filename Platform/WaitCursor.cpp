/*
 * Pushes an override cursor and pops it on destruction only if it was pushed, keeping Qt's cursor
 * stack balanced.
 */
#include "Platform/WaitCursor.h"

#include <QApplication>

namespace zk350 {

TWaitCursor::TWaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        set_ = true;
    }
}

TWaitCursor::~TWaitCursor() {
    if (set_) QApplication::restoreOverrideCursor();
}

}  // namespace zk350
