#pragma once
// The suite's images: its own application icon, and the image of each action (the desktop theme's
// icon when the action has a standard meaning, otherwise one drawn from the action's name, so that
// two actions never look alike).
#include <QIcon>
#include <QString>

namespace qor {

// The suite's own icon, for the programs and their windows.
QIcon IconeSuite();

// The image of an action: `themeName` from the desktop theme when it has it; otherwise a tile of the
// caption's initials on a colour drawn from the action's name.
QIcon IconeAction(const QString& name, const QString& caption, const QString& themeName = QString());

// The initials an action's tile shows: the first letter of its first two significant words.
QString InitialesAction(const QString& caption);

}  // namespace qor
