#pragma once
// The checks of an authorisation's entry that need no base: the period of a temporary authorisation,
// the amounts and periods of each side, the means of payment and natures it must hold, and the
// message given when the chosen régisseur already runs a cash office of the establishment. The detail
// window runs them at OK for the user's comfort; the save runs the ones that guard a write again.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/text/currency.h"

namespace qor {
class THabilVavuv;
}

namespace qor::ledrin::cash_office_rights {

// The cash-office program keeps the number in three digits.
constexpr int kNumeroMaximum = 999;

enum ModeSaisie { mdCreation = 0, mdModification = 1, mdVisualisation = 2, mdSuppression = 3 };

// An account of the establishment a side may use (its functions: "RGREC", "RECRG", "RGAVA",
// "DEPRG"), and whether a part of another authorisation uses it.
struct CompteRegie {
    QString id, numero, libelle;
    QStringList fonctions;
    bool utilise = false;
};

// What the detail window holds when the user presses OK.
struct SaisieHabilitation {
    int mode = mdCreation;
    bool transferee = false;
    QString etablissementId, objet, regisseur, grade;
    QString type = QStringLiteral("RR");  // "RR", "RA", "RRA"
    bool temporaire = false;
    QDate debut, fin, dateTravail;
    Currency recettesMensuelles, encaisseMax, fondsCaisse;
    int periodiciteRecettes = 1;
    Currency depensesMensuelles, avance;
    int periodiciteAvances = 1;
    QString texteService;        // the service combo's text ("ABC - Libellé"), empty for none
    QStringList codesServices;   // the codes of the services offered
    // The four account combos' numbers (receipt authorisation and follow-up, advance authorisation
    // and follow-up), checked against `comptes` when `verifierComptes` (the window offers them);
    // `comptesActuels`: the ids the authorisation holds now (never "used" for itself).
    bool verifierComptes = false;
    std::vector<CompteRegie> comptes;
    QString compteRecHabil, compteRecSuivi, compteAvHabil, compteAvSuivi;
    QStringList comptesActuels;
};

// The first rule that fails: a catalogue message number, or a text of its own; `champ` names the
// control to focus ("edObjet", "dtpDateDebut"...).
struct Refus {
    int message = 0;
    QString texte;
    QString champ;
    bool Ok() const { return message == 0 && texte.isEmpty(); }
};

// The period of a temporary authorisation (nothing to check for a permanent one).
Refus ControlerDates(int mode, bool temporaire, QDate debut, QDate fin, QDate dateTravail);
// The service code of a combo line: letters and digits up to " - "; any other character gives none.
QString ExtraireCodeService(const QString& texte);
// The checks of the OK button that need no base, in the window's order; `habilitation` gives the
// means of payment and natures entered so far. The régisseur's own check and the accounts' are the
// data module's (they read the base).
Refus ControlerSaisie(const SaisieHabilitation& saisie, const THabilVavuv& habilitation);
// One account combo (`fonction` the role's function): 12 none typed, 9 not the establishment's,
// 10 without the function, 11 used by another authorisation (not checked once transferred).
Refus ControlerCompte(const QString& fonction, const QString& numero, const std::vector<CompteRegie>& comptes,
                      bool transferee, const QStringList& actuels, const QString& champ);
// The message refusing a régisseur of type `existant` for an authorisation of type `type`.
int MessageRegisseurUtilise(const QString& type, const QString& existant);

}  // namespace qor::ledrin::cash_office_rights
