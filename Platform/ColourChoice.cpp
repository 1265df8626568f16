/*
 * Gets a colour from the innermost ScopedColourChoice, which also records the request, or else
 * from Qt's dialog, and gives nothing when headless.
 */
#include "Platform/ColourChoice.h"

#include <QColorDialog>

#include "Platform/QtApplication.h"

namespace zk350 {

namespace {
ScopedColourChoice* g_choice = nullptr;
}

ScopedColourChoice::ScopedColourChoice(std::optional<QColor> answer)
    : Answer(std::move(answer)), previous_(g_choice) {
    g_choice = this;
}

ScopedColourChoice::~ScopedColourChoice() { g_choice = previous_; }

std::optional<QColor> ChooseColour(const QColor& initial, QWidget* parent) {
    if (g_choice) {
        ++g_choice->Asked;
        g_choice->LastInitial = initial;
        return g_choice->Answer;
    }
    if (IsHeadless()) return std::nullopt;
    const QColor c = QColorDialog::getColor(initial, parent);
    // The dialog reports Cancel as an invalid colour, which becomes an empty result.
    if (!c.isValid()) return std::nullopt;
    return c;
}

}  // namespace zk350
