#pragma once
// Ledrin's main-window actions as data (caption, menu place, shortcut, tool-bar order, category,
// rights name) and the menu computation that decides, for the current user and establishment,
// which actions are visible and enabled. Kept free of widgets so the rules are tested headless.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

#include "framework/form_modes.h"

namespace qor::ledrin {

enum class Opening { List, Tabbed, Tree, TreeTabs, Wizard, Modal, Own, Command };

struct ActionDef {
    QString name;          // the action's name, also its rights name unless `rightsName` is set
    QString category;      // "Comptabilité générale", "CG2", "PAIMTS", "PAIMTS-HIST", "Vavuv", "ENC"...
    QString menu;          // menu path: top menu, submenus..., separated by " > "
    QString caption;
    QString shortcut;      // "Ctrl+O"
    int button = 0;        // order on the tool bar, 0 = none
    bool rwOnly = false;   // shown only to users whose access mode is read-write
    QString windowClass;   // the window it opens
    QString windowCaption;
    QString rightsName;    // when it differs from `name`
    int helpContext = 0;

    const QString& Rights() const { return rightsName.isEmpty() ? name : rightsName; }
};

// Every action of the main window, in menu order.
const std::vector<ActionDef>& MainActions();
const ActionDef* FindAction(const QString& name);

struct ActionState {
    bool visible = true;
    bool enabled = true;
};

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
};

MenuResult ComputeMenus(const MenuInputs& in);

// The year of the command line "/ANNEE=yyyy" when it is the program's only parameter; `fallback` otherwise.
int AnneeLigneCommande(const QStringList& arguments, int fallback);
// The text of message 1027 for n (1 to 5).
QString TexteMessage1027(int n);

}  // namespace qor::ledrin
