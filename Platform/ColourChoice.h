#pragma once
// The colour dialog, answerable in tests: while a ScopedColourChoice is
// alive, it answers instead of the dialog (a colour, or nothing for Cancel).

#include <QColor>

#include <optional>

class QWidget;

namespace zk350 {

// The chosen colour; nothing when cancelled (or when no screen can show the
// dialog and no test answers).
std::optional<QColor> ChooseColour(const QColor& initial, QWidget* parent = nullptr);

class ScopedColourChoice {
public:
    explicit ScopedColourChoice(std::optional<QColor> answer);
    ~ScopedColourChoice();
    ScopedColourChoice(const ScopedColourChoice&) = delete;
    ScopedColourChoice& operator=(const ScopedColourChoice&) = delete;

    std::optional<QColor> Answer;
    int Asked = 0;
    QColor LastInitial;

private:
    ScopedColourChoice* previous_;
};

}  // namespace zk350
