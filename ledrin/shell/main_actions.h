#pragma once
// Ledrin's main-window actions as data (caption, menu place, shortcut, tool-bar order, category,
// rights name) and its menu rules, which decide, for the current user and establishment, which
// actions are visible and enabled. Kept free of widgets so the rules are tested headless; the
// framework's main window is built from them through Ledrin's description (ledrin_program.h).
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "framework/form_modes.h"
#include "framework/main_actions.h"

namespace qor::ledrin {

// Every action of the main window, in menu order.
const std::vector<ActionDef>& MainActions();
const ActionDef* FindAction(const QString& name);

// What the computation needs to know of the user, the establishment and the base.
struct MenuInputs {
    std::function<TFormMode(const QString& rightsName)> accessMode;  // the user's rights on the establishment
    std::function<bool(const QString& rightsName)> granted;          // the profile grants the line (or it is always available)
    bool isAgency = false;            // the establishment is its own agency
    int typeStructure = 0;            // 3 = budget annex
    bool hasPatronymeAbrege = true;
    QString paiementExAnt;            // PAIEMENT_EX_ANT
    bool exerciceCourant = true;
    QChar codeMetropole = QLatin1Char(' ');
    int anneeExercice = 0;
    QDate dateTravail;
    QStringList arguments;            // command line, without the program name
    bool comptesMouvementesARefaire = false;
    bool typesStructureRenseignes = true;
    bool comptesAnnexesRenseignes = true;
    // The budget annexes that lack an account, each as "name (code) : the accounts it lacks".
    QStringList annexesSansComptes;
    int trimestres = 3;
    bool transfertEncaisActif = false;
    bool existeExperimentateur = false;
    bool prelevementPossible = false;
    bool prelevementActif = false;       // an establishment kept in general accounting has PRELEVEMENT "O"
    bool debiteursSansPrelevement = false;
    bool telepaiementActif = false;
    bool convertisseurEuro = false;
    bool opeBudAvecEtat = false;
    bool opeBudSansEtat = false;
    bool passationNonValidee = false;
    bool vureEnCours = false;
    int creancesSRHAnnexe = 0;
    bool aucuneRepriseBilanEntree = true;
    bool lecteurPdf = false;
    std::function<bool(const QString& file)> documentExists;
    // Actions whose window exists in this build; the others keep their visibility but stay disabled.
    std::function<bool(const QString& name)> available;
};

struct MenuResult {
    std::map<QString, ActionState> actions;
    std::map<QString, ActionState> menus;  // by menu path ("&Comptabilité Générale > Ecritures")
    int message1027 = 0;                  // the warning to post about a budget annex, 0 = none
    QString attenteParametres;            // what the agency's year waits for, empty = nothing
};

MenuResult ComputeMenus(const MenuInputs& in);

// The year of the command line "/ANNEE=yyyy" when it is the program's only parameter; `fallback` otherwise.
int AnneeLigneCommande(const QStringList& arguments, int fallback);
// The text of message 1027 for n (1 to 5).
QString TexteMessage1027(int n);

// The agency keeps only its navigation menus while an establishment lacks its budget kind or an annex
// lacks its accounts: the hint of each greyed action, and the message posted after the menus, which
// says what is missing and where it is given (the paired establishment's parameters).
extern const QString kAttenteParametresAgence;
QString TexteAttenteParametres(bool typesStructureRenseignes, bool comptesAnnexesRenseignes,
                               const QStringList& annexesSansComptes);

// The facts the rules read, from the main window's menu context: its session, rights and the state
// queries (a query not registered leaves the fact at its default).
MenuInputs MenuInputsFrom(const MenuContext& context);
// Ledrin's menu rules as the main window runs them: the computation above over the context.
MenuState LedrinMenuRules(const MenuContext& context);

// The hints of a greyed "Validation..." of the automatic entries: some waiting entry has no state
// yet; none has one.
extern const QString kValidationAttendDecisions;
extern const QString kValidationSansEcriture;

// The menus that warn as the user opens them: "Passation de &service" (messages 495, 496 or 653 when
// brouillards or budget operations are pending) and "&Encaissements" (the agency's quarters not set).
extern const QString kMenuPassation;
extern const QString kMenuEncaissements;
MenuState OuverturePassation(const MenuContext& context);
MenuState OuvertureEncaissements(const MenuContext& context);

}  // namespace qor::ledrin
