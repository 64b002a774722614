/*
 * Runs a screen's action and returns whether it finished; a thrown DbError or standard exception
 * is shown as a critical message instead.
 */
#include "platform/action.h"

#include "platform/database.h"
#include "platform/seams.h"

#include <exception>

namespace ui {

bool runAction(QWidget* screen, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const DbError& e) {
        // A DbError shows its own message(); any other standard exception shows its what() text.
        seams::sistema(screen, e.message(), QMessageBox::Critical);
    } catch (const std::exception& e) {
        seams::sistema(screen, QString::fromUtf8(e.what()), QMessageBox::Critical);
    }
    return false;
}

}  // namespace ui
