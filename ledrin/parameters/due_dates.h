// The direct-debit due dates of an establishment: advances ("AV") and quarter adjustments ("AJ")
// on which the direct-debit runs take the debtors' money. Both parameter stores read and write
// them through these operations; their dialogs edit the list in memory and have it written with
// the rest of a save. A due date a run already used (`DATE_LANCEMENT` set) never changes.
#pragma once

#include <cstdint>
#include <vector>

#include <QDate>
#include <QString>

namespace qor {
class TdmMain;
}

namespace qor::ledrin::parameters {

struct TLignesEcheance {
    enum class Etat { Nouveau, Supprime, Modifie, Inchange };
    std::int64_t id = -1;  // -1: made in the dialog
    QDate dateReglement;
    QString avanceAjust = QStringLiteral("AV");
    int trimestre = 0;  // 1..3 for an adjustment, 0 for an advance
    int exercice = 0;   // the adjusted quarter's year
    bool lancee = false;
    Etat etat = Etat::Inchange;
    bool Ajustement() const { return avanceAjust == QLatin1String("AJ"); }
};

// The schedule as a dialog edits it, by date. Removed stored due dates stay, marked, until the save.
class TListeEcheances {
  public:
    std::vector<TLignesEcheance> echeances;

    std::vector<TLignesEcheance> Visibles() const;
    // A due date not removed on that day.
    bool ExisteDateEcheance(const QDate& date) const;
    // Another adjustment (not the one at `exclu`, -1 none) of that quarter and exercise.
    bool ExisteAjustement(int trimestre, int exercice, int exclu = -1) const;
    void Ajouter(const QDate& date, bool ajustement, int trimestre, int exercice);
    // Changes the due date at `index`; false for one a run used.
    bool Modifier(std::size_t index, const QDate& date, bool ajustement, int trimestre, int exercice);
    // Removes it (one made in the dialog goes at once); false for one a run used.
    bool Supprimer(std::size_t index);
    // Once the save is committed: everything is stored as it stands.
    void Enregistree();
};

inline const QString kEcheanceLancee = QStringLiteral("Un prélèvement a déjà été effectué sur cette échéance.");

// The establishment's due dates from 1 January of `annee` on, by date.
TListeEcheances ChargerEcheances(TdmMain& dm, const QString& etablissement, int annee);

// Writes the list inside the caller's transaction (refused outside one): removed ones deleted,
// changed ones updated, new ones inserted, each only while no run used it. False when a due date a
// run used meanwhile would have changed (the caller rolls back); the list is left for the caller
// to mark once committed.
bool InsererEcheance(TdmMain& dm, const QString& etablissement, const TListeEcheances& liste);

// The Banque de France's status of a day: "O" open, "F" closed (also for a day the calendar does
// not know), "I" undetermined.
QString StatutCalendrierBDF(TdmMain& dm, const QDate& date);

// The detail dialog's checks of a due date. `index` -1: a new one (its date checked too);
// `annee`: the exercise year. `refus` is the message refusing it; `question` the one the user must
// answer yes to before it is taken.
struct ControleEcheance {
    QString refus, question;
    bool Accepte() const { return refus.isEmpty() && question.isEmpty(); }
};
ControleEcheance ControlerEcheance(TdmMain& dm, const TListeEcheances& liste, int index, const QDate& date, bool ajustement,
                                   int trimestre, int exercice, int annee);

}  // namespace qor::ledrin::parameters
