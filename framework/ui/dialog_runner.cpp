/*
 * One runner is kept for the whole process, so installing another affects later dialogs
 * everywhere. The caller keeps the returned one to reinstall it.
 */
#include "framework/ui/dialog_runner.h"

namespace qor {

namespace {
ExecuteurDialogue& courant() {
    static ExecuteurDialogue e;
    return e;
}
}  // namespace

ExecuteurDialogue SetExecuteurDialogue(ExecuteurDialogue executeur) {
    ExecuteurDialogue precedent = std::move(courant());
    courant() = std::move(executeur);
    return precedent;
}

int ExecuterDialogue(QDialog& dialog) { return courant() ? courant()(dialog) : dialog.exec(); }

}  // namespace qor
