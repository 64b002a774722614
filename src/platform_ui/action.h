// action.h — the edge of a screen's handler: the action runs, and a failure
// (a DbError or any other exception) stops it and is shown in the box
// titled "Sistema" with the critical icon, the screen staying open. The data
// functions below the screens throw; they never show anything themselves.
#pragma once
#include <functional>

class QWidget;

namespace ui {

// Returns true when the action ran to its end.
bool runAction(QWidget* screen, const std::function<void()>& action);

}  // namespace ui
