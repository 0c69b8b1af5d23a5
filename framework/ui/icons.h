#pragma once
// The suite's images: its own application icon, and the image of each action (the desktop theme's
// icon when the action has a standard meaning, otherwise one drawn from the action's name, so that
// two actions never look alike).
#include <QHash>
#include <QIcon>
#include <QList>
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

// One button of a bar, as its tile is drawn: the action's name, its caption and, when it has one,
// its menu path ("Top > Sub").
struct TuileBouton {
    QString name;
    QString caption;
    QString menu;
};

// The tile texts of the buttons of one bar, told apart (by name): a button keeps its caption's
// initials unless another button of the bar has the same ones; then the word that tells their
// captions apart gives the tile ("Voir Reversements", "Voir Recettes": "Rev", "Rec"); captions that
// are the same take the initials of their menu path ("Ecritures > Saisie...", "Créances >
// Saisie..."); a tile still repeated takes a number. At most three characters but for the number.
// `voisines` are tiles already shown on the same bar (the main bar's, beside a child window's lent
// buttons): the buttons' tiles stay apart from them too.
QHash<QString, QString> InitialesDistinctes(const QList<TuileBouton>& boutons, const QStringList& voisines = {});

// The property of an action that holds the text of its tile (none for an action with a picture).
inline constexpr char kProprieteTuile[] = "qorTuile";

}  // namespace qor
