#pragma once
// The suite's images: its own application icon, and the image of each action (the desktop theme's
// icon when the action has a standard meaning, otherwise one drawn from the action's name, so that
// two actions never look alike).
#include <QIcon>
#include <QString>

namespace qor {

// The suite's own icon, for the programs and their windows.
QIcon IconeSuite();

// The image of an action: `themeName` from the desktop theme when it has it (a pictogram of our own
// for the standard commands when the desktop has no theme); otherwise a tile of `initiales` (the
// caption's initials when empty) on a colour drawn from the action's name.
QIcon IconeAction(const QString& name, const QString& caption, const QString& themeName = QString(),
                  const QString& initiales = QString());

// The initials an action's tile shows: the first letter of its first two significant words.
QString InitialesAction(const QString& caption);

}  // namespace qor
