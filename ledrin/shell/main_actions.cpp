/*
 * Holds the table of the program's menu actions and works out, from the state of the session,
 * which of them are shown, enabled and explained. LedrinMenuRules turns the context into a plain
 * MenuInputs, Computation applies its rules to it in order, and the result goes back as action
 * states, menu states and warnings. Later rules can overwrite earlier ones, so their order is part
 * of the result. Rules find actions by name, category or menu path, which makes the spelling in
 * the table a key and not just a label. Two further functions supply messages when the handover or
 * receipts menu opens.
 */
#include "ledrin/shell/main_actions.h"

#include <set>

#include "framework/global_euro.h"

namespace qor::ledrin {

// Put in raison by step 7 of run(). The text before the bar is a short form and the text after it
// the full sentence, so both halves and the single bar have to stay when the wording changes.
const QString kValidationAttendDecisions = QString::fromUtf8(
    "Des écritures en attente ne sont ni confirmées ni rejetées|Validation impossible : des écritures automatiques "
    "en attente ne sont ni confirmées ni rejetées (Ecritures en attente...).");
const QString kValidationSansEcriture = QString::fromUtf8(
    "Aucune écriture automatique à valider|Validation impossible : aucune écriture automatique en attente n'est "
    "confirmée ou rejetée.");

// Given by run() to the actions left disabled while the agency's parameters are incomplete. It is
// the brief counterpart of TexteAttenteParametres, which can name the establishments concerned.
const QString kAttenteParametresAgence = QString::fromUtf8(
    "Paramètres des établissements de l'agence à compléter|Indisponible : l'agence comptable attend les paramètres "
    "de ses établissements (nature du budget, comptes des budgets annexes), à renseigner dans Paramètres > "
    "Etablissement jumelé... de chacun.");

// Builds the warning from whichever of the two conditions fails, one item a line. The empty string
// returned when both hold is also a signal: run() and LedrinMenuRules test attenteParametres for
// emptiness to decide whether a reason and a warning are due.
QString TexteAttenteParametres(bool typesStructureRenseignes, bool comptesAnnexesRenseignes,
                               const QStringList& annexesSansComptes) {
    if (typesStructureRenseignes && comptesAnnexesRenseignes) return QString();
    QStringList t;
    t << QString::fromUtf8("La comptabilité générale et les encaissements de l'agence comptable restent indisponibles "
                           "tant que ses établissements ne sont pas tous paramétrés :");
    if (!typesStructureRenseignes)
        t << QString::fromUtf8("- un établissement n'a pas la nature de son budget (budget principal ou budget annexe) ;");
    // Named annexes replace the general sentence. Two entries in the list add two dashed lines; an
    // empty list, as when the query gave no answer, adds the general line so that the cause is
    // still stated.
    if (!comptesAnnexesRenseignes) {
        if (annexesSansComptes.isEmpty())
            t << QString::fromUtf8("- un budget annexe n'a pas son compte d'opérations de trésorerie ou son compte de "
                                   "liaison ;");
        for (const QString& a : annexesSansComptes) t << QStringLiteral("- ") + a + QStringLiteral(" ;");
    }
    t << QString::fromUtf8("Sélectionnez chacun par \"Sélectionner un établissement...\", puis renseignez-le dans "
                           "Paramètres > \"Etablissement jumelé...\" (\"Liaison avec budget principal\" pour un budget "
                           "annexe) et validez ; \"Actualiser Menus\" rend ensuite les menus.");
    return t.join(QStringLiteral("\r\n"));
}

namespace {

// First segments of the menu paths. The ampersand belongs to the key: a path written without it
// matches no action in under(), and the rule that uses it then does nothing, with no error.
const QString CG = QStringLiteral("&Comptabilité Générale");
const QString ENCM = QStringLiteral("&Encaissements");

// Keeps a table row on one line. The optional arguments are positional, so a row that gives a
// window class has to state its shortcut, button and rwOnly first. Texts are decoded as UTF-8
// because names, categories and captions carry accents. rightsName is filled for two rows,
// ActionHistoriqueDao and ActionEncEnAttenteTP.
ActionDef A(const char* name, const char* category, const QString& menu, const char* caption, const char* shortcut = "",
            int button = 0, bool rwOnly = false, const char* windowClass = "", const char* windowCaption = "",
            const char* rightsName = "") {
    ActionDef d;
    d.name = QString::fromUtf8(name);
    d.category = QString::fromUtf8(category);
    d.menu = menu;
    d.caption = QString::fromUtf8(caption);
    d.shortcut = QString::fromUtf8(shortcut);
    d.button = button;
    // The menu rules below test the kRwOnly list and not this flag. Both name the same thirteen
    // actions, so an action added to one belongs in the other as well.
    d.rwOnly = rwOnly;
    d.windowClass = QString::fromUtf8(windowClass);
    d.windowCaption = QString::fromUtf8(windowCaption);
    d.rightsName = QString::fromUtf8(rightsName);
    return d;
}

// Joins a top menu and the levels below it; sub may itself hold several levels, as in "Documents >
// Balance". under() and menus() rely on this exact separator, spaces included, to find parents and
// children.
QString P(const QString& top, const char* sub = nullptr) { return sub ? top + QStringLiteral(" > ") + QString::fromUtf8(sub) : top; }

// Creates the table for MainActions(): the literal rows first, then the fields that follow one
// rule for all rows or concern a few of them. Category and menu are independent keys.
// ActionADPVCaisse and ActionPSPVCaisse share the category CG2 but sit under different menus, so a
// rule by category reaches both and a rule by path just one.
std::vector<ActionDef> build() {
    const char* cg = "Comptabilité générale";
    // Names have to be unique, since the states are held in a map by name and two rows with one
    // name would share a single state. A window class may repeat: the Trésor and CCP statements
    // use the same one and differ by window caption.
    std::vector<ActionDef> v = {
        A("ActionPlanComptable", cg, P(CG, "Références"), "Plan comptable...", "Ctrl+O", 6, false, "TfrmVisuPlanComptable", "Plan comptable"),
        A("ActionModesPaiement", cg, P(CG, "Références"), "Modes de paiement...", "", 0, false, "TfrmVisuModesPaiement", "Modes de paiement"),
        A("ActionReceptionBudget", cg, P(CG, "Budget"), "Réception...", "", 0, true, "TfrmAssistRecepBudget", "Réception du budget"),
        A("ActionVisuBudgetLedrin", cg, P(CG, "Budget"), "Visualisation...", "", 0, false, "TfrmVisuBudget", "Budget"),
        A("ActionReceptionEPCP", cg, P(CG, "Commande publique"), "&Réception", "", 0, true, "TfrmAssistRecepEPCP", "Réception de l'Etat Prévisionnel de la Commande Publique"),
        A("ActionVisuCommandePublique", cg, P(CG, "Commande publique"), "Commande Publique ...", "", 0, false, "TfrmVisuCommandePublique", "Visualisation de la commande publique"),
        A("ActionSaisieEcritures", cg, P(CG, "Ecritures"), "Saisie...", "Ctrl+E", 7, false, "TfrmVisuEcritures", "Saisie des Ecritures"),
        A("ActionRBE", cg, P(CG, "Ecritures"), "Reprise des bilans d'entrée", "", 0, false, "TfrmTransfertRBE", ""),
        A("ActionEcrAutoReception", cg, P(CG, "Ecritures > Ecritures automatiques"), "Réception...", "", 0, true, "TfrmAssistRecepEcritures", "Réception des écritures automatiques"),
        A("ActionEcrAutoEnAttente", cg, P(CG, "Ecritures > Ecritures automatiques"), "Ecritures en attente...", "", 0, false, "TfrmVisuEcritureAttente", "Ecritures en Attente"),
        A("ActionEcrAutoValidation", cg, P(CG, "Ecritures > Ecritures automatiques"), "Validation...", "", 0, true, "TfrmAssistValidationEcritureAuto", "Validation des écritures automatiques"),
        A("ActionEcrAutoRejets", cg, P(CG, "Ecritures > Ecritures automatiques"), "Rejets...", "", 0, false, "TfrmVisuRejet", ""),
        A("ActionTransfertTessaly", cg, P(CG, "Ecritures > Ecritures automatiques"), "Transfert vers Tessaly", "", 0, false, "TfrmVisuTransfertTessaly", ""),
        A("ActionBrouillardEcritures", cg, P(CG, "Ecritures"), "Brouillard fiches de compte...", "Ctrl+F", 9, false, "TfrmVisuBrouillard", "Brouillard des fiches de compte"),
        A("ActionValidationSession", cg, CG, "Validation de la session...", "", 0, true, "TfrmAssistValidSession", "Validation de la session"),
        A("ActionDAOenAttenteCG", cg, P(CG, "Dépenses avant ordonnancement"), "Dépenses en attente...", "", 0, false, "TfrmVisuDAOenAttente", "Dépenses avant ordonnancement en attente"),
        A("ActionDAOTransfertOrdonnateur", cg, P(CG, "Dépenses avant ordonnancement"), "Transfert ordonnateur...", "", 0, false, "TfrmVisuTransfertDAO", ""),
        A("ActionHistoriqueDao", cg, P(CG, "Dépenses avant ordonnancement"), "Historique...", "", 0, false, "TfrmVisuHistoriqueDao", "Historique des dépenses avant ordonnancement", "ActionHistoriqueDAO"),
        A("ActionJournalGeneral", cg, P(CG, "Documents"), "Journal général", "", 0, false, "TfrmVisuJournal", "Journal général"),
        A("ActionBalance", cg, P(CG, "Documents > Balance"), "Balance...", "Ctrl+B", 8, false, "TfrmBalances", "Balance"),
        A("ActionBalancesPersos", cg, P(CG, "Documents > Balance"), "Personnalisation...", "", 0, false, "TfrmVisuBalancesPersos", "Balances personnalisées"),
        A("ActionFicheCompte", cg, P(CG, "Documents"), "Fiches de compte...", "", 0, false, "TfrmVisuFicheCompte", "Fiches de compte"),
        A("ActionADInventaireAppro", "CG2", P(CG, "Documents > Autres documents"), "Inventaire des approvisionnements...", "", 0, false, "TfrmVisuInventaireAPPRO", "Inventaire des approvisionnements"),
        A("ActionADPVCaisse", "CG2", P(CG, "Documents > Autres documents"), "PV de caisse...", "", 0, false, "TfrmVisuPVdeCaisse", "PV de Caisse et de Portefeuille"),
        A("ActionDeveloppementTresor", "CG2", P(CG, "Documents > Autres documents"), "Etat développement compte Trésor...", "", 0, false, "TfrmEtatDevCCPetTresor", "Trésor"),
        A("ActionDeveloppementCCP", "CG2", P(CG, "Documents > Autres documents"), "Etat développement compte CCP...", "", 0, false, "TfrmEtatDevCCPetTresor", "CCP"),
        A("ActionADDeveloppementSolde", "CG2", P(CG, "Documents > Autres documents"), "Etat développement de solde du compte...", "Ctrl+S", 15, false, "TfrmVisuEtatDevSoldeCompte", "Etat de développement de solde du compte"),
        A("ActionADDeveloppementSoldeT", "CG2", P(CG, "Documents > Autres documents"), "Etat développement comptes valeurs inactives ...", "", 0, false, "TfrmVisuEtatDevSoldeCteTitres", "Etat de développement de solde comptes valeurs inactives"),
        A("ActionBeneficiaires", "PAIMTS", P(CG, "Paiements"), "Bénéficiaires...", "", 0, false, "TfrmVisuBenef", "Bénéficiaires"),
        A("ActionReceptionPaiements", "PAIMTS", P(CG, "Paiements"), "Réception...", "", 0, true, "TfrmAssistRecepPaiements", "Réception des paiements"),
        A("ActionPaiementsEnAttente", "PAIMTS", P(CG, "Paiements"), "Paiements en attente...", "Ctrl+A", 11, false, "TfrmVisuPaiementsEnAttente", "Paiements en attente"),
        A("ActionValidationPaiements", "PAIMTS", P(CG, "Paiements"), "Validation...", "", 0, false, "TfrmVisuValidPaiements", "Validation des paiements"),
        A("ActionOrdrePaiement", "PAIMTS", P(CG, "Paiements"), "Ordres de paiement...", "", 0, false, "TfrmVisuOrdresDePaiement", "Ordres de Paiement"),
        A("ActionReglement", "PAIMTS", P(CG, "Paiements"), "Règlement...", "", 0, false, "TfrmVisuReglement", "Règlement"),
        A("ActionHistoriquePaiements", "PAIMTS-HIST", P(CG, "Paiements > Historiques"), "Paiements...", "", 0, false, "TfrmVisuHistoPaiements", "Historique des paiements"),
        A("ActionHistoriqueOrdresPaiement", "PAIMTS-HIST", P(CG, "Paiements > Historiques"), "Ordres de paiement.....", "", 0, false, "TfrmVisuHistoOrdresPaiement", "Historique des ordres de paiement"),
        A("ActionHabilitation", "Vavuv", P(CG, "Régie > Saisie"), "Habilitation...", "", 0, false, "TfrmVisuHabilitation", "Habilitation de régie"),
        A("ActionCloture", "Vavuv", P(CG, "Régie > Saisie"), "Clôture...", "", 0, false, "TfrmVisuCloture", "Clôture de régie"),
        A("ActionDocumentsVavuv", "Vavuv", P(CG, "Régie"), "Documents...", "", 0, false, "TfrmDocumentsVavuv", "Documents d'habilitation"),
        A("ActionBalanceValGenerales", "CG2", P(CG, "Passation de &service > Balance définitive"), "Valeurs générales", "", 0, false, "", ""),
        A("ActionBalanceValInactives", "CG2", P(CG, "Passation de &service > Balance définitive"), "Valeurs inactives", "", 0, false, "", ""),
        A("ActionPSInventaireAppro", "CG2", P(CG, "Passation de &service"), "Inventaire des approvisionnements...", "", 0, false, "TfrmVisuInventaireAPPRO", "Inventaire des approvisionnements"),
        A("ActionPSPVCaisse", "CG2", P(CG, "Passation de &service"), "PV de caisse...", "", 0, false, "TfrmVisuPVdeCaisse", "PV de Caisse et de Portefeuille"),
        A("ActionConcordance", "CG2", P(CG, "Passation de &service"), "Etat de concordance...", "", 0, false, "TfrmVisuConcordance", "Etat de concordance Budget Principal / Budget(s) annexe(s)"),
        A("ActionPSDeveloppementSolde", "CG2", P(CG, "Passation de &service"), "Etat développement de solde du compte...", "", 0, false, "TfrmVisuEtatDevSoldeCompte", "Etat de développement de solde du compte"),
        A("ActionPSDeveloppementSoldeT", "CG2", P(CG, "Passation de &service"), "Etat développement de solde comptes valeurs inactives...", "", 0, false, "TfrmVisuEtatDevSoldeCteTitres", "Etat de développement de solde comptes valeurs inactives"),
        A("ActionDocPVdeRemise", "CG2", P(CG, "Passation de &service > PV de remise de service"), "Documents", "", 0, false, "", ""),
        A("ActionValidationPVdeRemise", "CG2", P(CG, "Passation de &service > PV de remise de service"), "Validation...", "", 0, false, "TfrmAssistValidPVdeRemise", "Validation du PV de remise de service"),
        A("ActionTransfertExtourne", cg, P(CG, "Extourne"), "Transfert", "", 0, false, "TfrmVisuTransfertExtourne", ""),
        A("ActionConfigurerImprimante", cg, CG, "&Configurer l'imprimante...", "", 0, false, "", ""),
        A("ActionSelectionnerEtablissement", cg, CG, "Sélectionner un établissement...", "Ctrl+T", 1, false, "TfrmChoixEtablissement", ""),
        A("ActionActualiserMenus", cg, CG, "Actualiser Menus", "", 0, false, "", ""),
        A("ActionQuitter", cg, CG, "Quitter", "", 0, false, "", ""),

        A("ActionAgencesBancaires", "ENC", P(ENCM, "Références"), "Agences bancaires...", "", 0, false, "TfrmVisuAgencesBancaires", "Saisie des Agences Bancaires"),
        A("ActionVillesBancaires", "ENC", P(ENCM, "Références"), "Villes bancaires...", "", 0, false, "TfrmVisuVillesBancaires", "Saisie des Villes Bancaires"),
        A("ActionCreancesReception", "ENC", P(ENCM, "Créances > Créances automatiques"), "Réception...", "", 0, true, "TfrmAssistReceptionCreances", "Réception des créances"),
        A("ActionCreancesEnAttente", "ENC", P(ENCM, "Créances > Créances automatiques"), "Créances en attente...", "", 0, false, "TfrmVisuCreancesEnAttente", "Créances en attente"),
        A("ActionCreancesSaisie", "ENC", P(ENCM, "Créances"), "Saisie...", "Ctrl+N", 13, false, "TfrmVisuCreances", "Saisie des Créances"),
        A("ActionRecouvrementSaisie", "ENC", P(ENCM, "Créances > Recouvrement"), "Saisie...", "", 0, false, "", ""),
        A("ActionRecouvrementEdition", "ENC", P(ENCM, "Créances > Recouvrement"), "Edition...", "", 0, false, "", ""),
        A("ActionEncaissementsSaisie", "ENC", P(ENCM, "Encaissements"), "Saisie...", "Ctrl+R", 14, false, "TfrmVisuEncaissementsSaisie", "Saisie des Encaissements"),
        A("ActionEncaissementsPourOrdre", "ENC", P(ENCM, "Encaissements"), "Encaissements pour ordre...", "", 0, false, "TfrmVisuEncaissementsPourOrdre", "Gestion des Encaissements Pour Ordre"),
        A("ActionEncaissementsTransfert", "ENC", P(ENCM, "Encaissements"), "Transfert...", "", 0, false, "TfrmVisuEncaissementsTransfert", "Transfert des Encaissements Externes"),
        A("ActionPAPrepaAutorisations", "ENC", P(ENCM, "Prélèvements Auto. > Préparation"), "Mandats...", "", 0, false, "TfrmEditionPrepaPrelevement", "Impression des mandats de prélèvement SEPA"),
        A("ActionPAPrepaReception", "ENC", P(ENCM, "Prélèvements Auto. > Préparation"), "Réception...", "", 0, true, "TfrmAssistRecepResponsables", "Réception des responsables d'élèves"),
        A("ActionPAPrepaTarifs", "ENC", P(ENCM, "Prélèvements Auto. > Préparation"), "Tarification...", "", 0, false, "TfrmVisuTarifsPrelvts", "Tarification des prélèvements"),
        A("ActionPAPrepaEcheanciers", "ENC", P(ENCM, "Prélèvements Auto. > Préparation"), "Echéanciers...", "", 0, false, "TfrmAssistEcheanciers", "Edition globale des échéanciers de prélèvement"),
        A("ActionPAPrelevement", "ENC", P(ENCM, "Prélèvements Auto."), "Prélèvement", "", 0, true, "TfrmAssistPrelevement", "Génération des prélèvements automatiques"),
        A("ActionSoldeAvances", "ENC", P(ENCM, "Prélèvements Auto."), "Solde des avances", "", 0, false, "TfrmAssistSoldeAvances", "Prélèvements automatiques - Solde des avances"),
        A("ActionPASuiviDebiteurs", "ENC", P(ENCM, "Prélèvements Auto. > Suivi"), "Débiteurs...", "", 0, false, "TfrmVisuDebiteurs", "Débiteurs du prélèvement automatique"),
        A("ActionPAHistoPrelevements", "ENC", P(ENCM, "Prélèvements Auto. > Suivi > Historiques"), "Prélèvements...", "", 0, false, "TfrmVisuHistoPrelevements", "Historique des prélèvements"),
        A("ActionPAHistoRemboursements", "ENC", P(ENCM, "Prélèvements Auto. > Suivi > Historiques"), "Remboursements...", "", 0, false, "TfrmVisuHistoRemboursement", "Historique des remboursements"),
        A("ActionPASuiviJustif", "ENC", P(ENCM, "Prélèvements Auto. > Suivi"), "Justif. compte avances...", "", 0, false, "TfrmAssistJustification", "Justification du compte d'avance"),
        A("ActionTransfertCreanceTP", "ENC", P(ENCM, "Télépaiements > Créances"), "Transfert", "", 0, true, "TfrmAssistTransfertCreancesTP", "Transfert des créances vers le télépaiement"),
        A("ActionHistoTransfertCreanceTP", "ENC", P(ENCM, "Télépaiements > Créances"), "Historique des transferts", "", 0, false, "TfrmVisuHistoCreancesTP", "Historiques des créances transférées"),
        A("ActionRecepEncTP", "ENC", P(ENCM, "Télépaiements > Encaissements"), "Réception", "", 0, false, "TfrmAssistRecepEncTP", "Réception encaissements télépaiement"),
        A("ActionEncEnAttenteTP", "ENC", P(ENCM, "Télépaiements > Encaissements"), "Encaissements en attente", "", 0, false, "TfrmVisuEncaissementsTP", "Encaissements TP en attente", "ActionEncRegisseurAttente"),
        A("ActionFichesEcrEncTP", "ENC", P(ENCM, "Télépaiements > Encaissements"), "Fiches d'écritures", "", 0, false, "TfrmVisuFichesEcrituresTP", "Fiches d'encaissement des télépaiements"),
        A("ActionFichesQuotidiennes", "ENC", P(ENCM, "Documents"), "Fiches quotidiennes...", "", 0, false, "TfrmVisuFichesQuotidiennes", "Fiches quotidiennes d'encaissement"),
        A("ActionRelancesAmiables", "ENC", P(ENCM, "Documents > Relances et contentieux"), "Saisie relance...", "", 0, false, "TfrmVisuRelanceAmiable", "Relances amiables"),
        A("ActionAssistRelanceContentieux", "ENC", P(ENCM, "Documents > Relances et contentieux"), "Documents...", "", 0, true, "TfrmAssistEditRelancesContentieux", "Editer les documents de relances et du contentieux"),
        A("ActionEncBordereaux", "ENC", ENCM, "Bordereaux...", "", 0, false, "TfrmVisuBordereaux", "Bordereaux"),
        A("ActionAssistTransfertCreances", "ENC", P(ENCM, "Régie de recettes"), "Créances...", "", 0, true, "TfrmAssistTransfertCreances", "Transfert des créances vers une régie de recettes"),
        A("ActionAssistRecRegReception", "ENC", P(ENCM, "Régie de recettes > Recettes régisseur"), "Réception...", "", 0, true, "TfrmAssistRecepRecetteRegisseur", "Réception recettes régisseur"),
        A("ActionEncRegisseurAttente", "ENC", P(ENCM, "Régie de recettes > Recettes régisseur"), "Encaissements en attente...", "", 0, false, "TfrmVisuEncaissementRegisseur", "Encaissements régisseur en attente"),
        A("ActionFichesEcritures", "ENC", P(ENCM, "Régie de recettes > Recettes régisseur"), "Fiches écritures...", "", 0, false, "TfrmVisuEncFichesEcritures", "Document des fiches d'écritures"),
        A("ActionHistoEncaissements", "ENC-HIST", P(ENCM, "Historiques"), "Historique des encaissements...", "", 0, false, "TfrmVisuHistoEncaissements", "Historiques des encaissements"),
        A("ActionEtatsAnnexes", "ENC-HIST", P(ENCM, "Historiques > Etats annexes"), "Etats annexes...", "", 0, false, "TfrmVisuEtatsAnnexesAttente", "Etats annexes en attente"),
        A("ActionEtatsAnnexesDocs", "ENC-HIST", P(ENCM, "Historiques > Etats annexes"), "Documents...", "", 0, false, "TfrmVisuEtatsAnnexesDocs", "Documents des états annexes"),

        A("ActionVerificationPeriodique", "Utilitaires", QStringLiteral("Utilitaires"), "Vérification périodique ...", "", 0, false, "TfrmAssistVerifPerio", "Vérification périodique"),
        A("ActionConvertisseur", "Utilitaires", QStringLiteral("Utilitaires"), "&Euro...", "F2", 4, false, "", ""),
        A("ActionVisaDFIP", "Utilitaires", QStringLiteral("Utilitaires"), "Visa DFIP...", "", 0, false, "", ""),
        A("ActionParamApplication", "Parametres", QStringLiteral("Paramètres"), "Application...", "", 0, false, "TfrmParamAppli", ""),
        A("ActionParamAgenceComptable", "Parametres", QStringLiteral("Paramètres"), "Agence comptable...", "Ctrl+M", 2, false, "TfrmParamAgence", ""),
        A("ActionParamEtabJumele", "Parametres", QStringLiteral("Paramètres"), "Etablissement jumelé...", "Ctrl+J", 3, false, "TfrmParamEtabJumele", ""),
        A("ActionParamPassation", "Parametres", QStringLiteral("Paramètres"), "Passation de service...", "", 0, false, "TfrmParamPassation", "Paramètres Passation de service"),
        A("ActionParamCalendrierBDF", "Parametres", QStringLiteral("Paramètres"), "Calendrier B.D.F.", "", 0, false, "TfrmVisuCalendrierBDF", "Calendrier Banque de France"),
        A("ActionAfficherBarreOutils", "Affichage", QStringLiteral("Affichage"), "Barre d'outils", "", 0, false, "", ""),
        A("ActionAfficherBarreEtat", "Affichage", QStringLiteral("Affichage"), "Barre d'état", "", 0, false, "", ""),
        A("ActionCascade", "Fenêtre", QStringLiteral("&Fenêtre"), "Cascade", "", 0, false, "", ""),
        A("ActionMosaiqueHorizontale", "Fenêtre", QStringLiteral("&Fenêtre"), "Mosaïque horizontale", "", 0, false, "", ""),
        A("ActionMosaiqueVerticale", "Fenêtre", QStringLiteral("&Fenêtre"), "Mosaïque verticale", "", 0, false, "", ""),
        A("ActionToutReduire", "Fenêtre", QStringLiteral("&Fenêtre"), "Tout réduire", "", 0, false, "", ""),
        A("ActionToutReorganiser", "Fenêtre", QStringLiteral("&Fenêtre"), "Tout réorganiser", "", 0, false, "", ""),
        A("ActionAidePDF", "Aide", QStringLiteral("Aide > Documentation PDF"), "Aide en ligne", "", 0, false, "", ""),
        A("ActionManuelPDF", "Aide", QStringLiteral("Aide > Documentation PDF"), "Manuel utilisateur", "", 0, false, "", ""),
        A("ActionAPropos", "Aide", QStringLiteral("Aide"), "A propos...", "", 0, false, "TfrmAboutBox", ""),
        A("ActionAide", "Aide", QStringLiteral("Aide"), "Aide", "F1", 0, false, "", ""),
    };
    // Recorded on the definition only. Computation does not read this flag: it starts from its own
    // default states and hides or shows these five by its rules, so a change here does not by
    // itself alter a computed menu.
    const QStringList hiddenAtStart = {"ActionConvertisseur", "ActionVisaDFIP", "ActionConfigurerImprimante",
                                       "ActionRecouvrementSaisie", "ActionRecouvrementEdition"};
    for (auto& d : v) {
        // The same number as menuHelpContext in Program(), given to all actions alike.
        d.helpContext = 5;
        d.command = StandardFrameCommand(d.name);
        d.hiddenAtStart = hiddenAtStart.contains(d.name);
    }
    for (auto& d : v) {
        // run() asks for these two file names again, as literals, before it enables the actions.
        // Renaming a document means changing both places.
        if (d.name == QLatin1String("ActionAidePDF")) d.document = QStringLiteral("ledrin.pdf");
        if (d.name == QLatin1String("ActionManuelPDF")) d.document = QStringLiteral("manuelcg.pdf");
        if (d.name == QLatin1String("ActionBeneficiaires")) d.hint = QString::fromUtf8("Bénéficiaires des paiements");
        if (d.name == QLatin1String("ActionRecouvrementSaisie")) d.hint = QString::fromUtf8("Saisie des recouvrements de créances");
        if (d.name == QLatin1String("ActionRecouvrementEdition")) d.hint = QString::fromUtf8("Documents de recouvrement de créances");
        if (d.name == QLatin1String("ActionEncBordereaux")) d.hint = QStringLiteral("Bordereaux des encaissements");
        if (d.name == QLatin1String("ActionEcrAutoValidation")) d.hint = QString::fromUtf8("Validation des écritures automatiques");
        if (d.name == QLatin1String("ActionEcrAutoRejets")) d.hint = QString::fromUtf8("Rejets d'écritures automatiques");
    }
    return v;
}

// Actions shown only to read-write users.
const QStringList kRwOnly = {"ActionReceptionBudget", "ActionEcrAutoReception", "ActionEcrAutoValidation",
                             "ActionValidationSession", "ActionReceptionPaiements", "ActionCreancesReception",
                             "ActionAssistRelanceContentieux", "ActionAssistTransfertCreances",
                             "ActionAssistRecRegReception", "ActionPAPrepaReception", "ActionPAPrelevement",
                             "ActionTransfertCreanceTP",
                             "ActionReceptionEPCP"};

// Actions that work whatever the establishment's state: the way out and the way to another one.
const QStringList kNavigation = {"ActionQuitter", "ActionActualiserMenus", "ActionSelectionnerEtablissement"};

// Actions that need no window of a subsystem: they act on the main window itself.
const QStringList kFrameCommands = {"ActionQuitter", "ActionActualiserMenus", "ActionAfficherBarreOutils",
                                    "ActionAfficherBarreEtat", "ActionCascade", "ActionMosaiqueHorizontale",
                                    "ActionMosaiqueVerticale", "ActionToutReduire", "ActionToutReorganiser",
                                    "ActionAidePDF", "ActionManuelPDF", "ActionAPropos", "ActionAide"};

// One evaluation of the menu rules. The constructor lays down a default state for each action,
// run() edits those states in place and returns a copy of them. Since the states are not reset in
// full on every path through run(), an object is meant for a single call, which is how
// ComputeMenus uses it.
class Computation {
public:
    // Entries have to exist before any rule runs, because the loops over r_.actions in run() reach
    // just the names already in the map.
    explicit Computation(const MenuInputs& in) : in_(in) {
        for (const auto& d : MainActions()) r_.actions[d.name] = ActionState{};
    }

    // Goes from the general to the particular. Either the navigation-only mode or the profile with
    // the agency rules sets the base; the steps after it mostly take away. The exceptions are the
    // show() calls of step 5 and the PDF entries of step 14, which are set outright. The submenus
    // come last, out of number, because they sum up the states that the other steps leave behind.
    MenuResult run() {
        // 1. Receipts start enabled and shown.
        setCategory({"ENC", "ENC-HIST"}, true, true);
        bool keepNavigationOnly = false;
        // Of the two causes of the navigation-only mode, this one sets no waiting text, so the
        // actions it greys carry no reason. It also skips the reset below and the check of the
        // agency's parameters.
        if (in_.comptesMouvementesARefaire) {
            keepNavigationOnly = true;
        } else {
            // 3. Every action enabled and shown, the printer set-up hidden.
            for (auto& [name, st] : r_.actions) st = ActionState{};
            hide("ActionConfigurerImprimante");
            // Checked for the agency alone. Another establishment with the same gaps keeps its
            // menus, and it is there that the missing values are entered, through the window that
            // step 5 shows outside the agency.
            if (in_.isAgency && (!in_.typesStructureRenseignes || !in_.comptesAnnexesRenseignes)) {
                keepNavigationOnly = true;
                r_.attenteParametres =
                    TexteAttenteParametres(in_.typesStructureRenseignes, in_.comptesAnnexesRenseignes, in_.annexesSansComptes);
            }
        }
        if (keepNavigationOnly) {
            navigationOnly();
            // What the agency waits for, on every action it greys.
            if (!r_.attenteParametres.isEmpty())
                for (auto& [name, s] : r_.actions)
                    if (!s.enabled) s.raison = kAttenteParametresAgence;
        } else {
            // Rights are applied before the establishment rules, so those find them in the states.
            // agency(), for instance, enables the follow-up items again just where they are still
            // visible.
            profile();
            if (!in_.isAgency) notAgency();
            else agency();
        }
        // 4. Never the recovery actions.
        hide("ActionRecouvrementSaisie");
        hide("ActionRecouvrementEdition");
        // 5. Parameters and the agency's menus.
        if (!in_.isAgency) {
            // The two parameter windows exclude each other: one for the agency, the other for the
            // rest. Both calls replace the state that earlier steps left.
            hide("ActionParamAgenceComptable");
            show("ActionParamEtabJumele");
            hideCategory({"PAIMTS", "PAIMTS-HIST", "ENC", "ENC-HIST", "Vavuv"});
        } else {
            show("ActionParamAgenceComptable");
            hide("ActionParamEtabJumele");
        }
        // 6. The euro converter.
        if (!in_.convertisseurEuro) hide("ActionConvertisseur");
        // 7. Automatic entries can be validated only when every waiting one has its state.
        if (st("ActionEcrAutoValidation").enabled && !(in_.opeBudAvecEtat && !in_.opeBudSansEtat)) {
            // Reached only when the action is still enabled, so an action greyed by an earlier
            // rule keeps the reason that rule gave it.
            auto& v = st("ActionEcrAutoValidation");
            v.enabled = false;
            // Undecided entries weigh first. With some entries decided and others not, or with
            // none decided yet, the text asks for the decisions; with neither kind present it says
            // that there is nothing to validate.
            v.raison = in_.opeBudSansEtat ? kValidationAttendDecisions : kValidationSansEcriture;
        }
        // 8. Overseas zones.
        if (in_.codeMetropole == QLatin1Char('E')) {
            // Named one by one because they are scattered over several menus. The direct debit
            // menu that follows goes as a whole, by its path, and is what zone T has in common
            // with this list.
            for (const char* a : {"ActionADInventaireAppro", "ActionPSInventaireAppro", "ActionADPVCaisse", "ActionPSPVCaisse",
                                  "ActionDeveloppementCCP", "ActionConcordance", "ActionEncaissementsTransfert",
                                  "ActionParamCalendrierBDF"})
                hide(a);
            hideMenu(P(ENCM, "Prélèvements Auto."));
        } else if (in_.codeMetropole == QLatin1Char('T')) {
            hideMenu(P(ENCM, "Prélèvements Auto."));
        }
        // 9. Handover.
        if (in_.passationNonValidee) disableMenu(P(CG, "Documents > Autres documents"));
        else disableMenu(P(CG, "Passation de &service"));
        // 10. Base of a previous exercise.
        if (!in_.exerciceCourant) {
            // Categories are matched exactly, so PAIMTS-HIST and ENC-HIST are not touched here:
            // the histories of payments and receipts stay as the earlier steps left them.
            hideCategory({"Vavuv", "PAIMTS", "ENC"});
            // Together with step 9 this can close both menus. Without a waiting handover the
            // handover menu is already disabled, and this line then disables the other documents
            // as well.
            if (in_.vureEnCours) disableMenu(P(CG, "Documents > Autres documents"));
        }
        // 11. Reversal transfer only on a previous exercise that paid in advance.
        if (in_.exerciceCourant || in_.paiementExAnt != QLatin1String("E")) hide("ActionTransfertExtourne");
        // 12. Budget annex of the SRH kind holding what its support establishment should not.
        if (in_.isAgency && in_.creancesSRHAnnexe > 0) {
            disableCategory({"ENC", "ENC-HIST"});
            // The value is a case number and not a quantity: TexteMessage1027 has a wording for 1
            // to 5. The receipts stay visible but disabled, whatever the case.
            r_.message1027 = in_.creancesSRHAnnexe;
        }
        // 14. PDF documentation.
        const bool pdf = in_.lecteurPdf;
        // Takes a PDF reader, a documentExists function and a positive answer from it. A missing
        // function disables the entry here, whereas a missing accessMode, granted or available
        // function elsewhere counts as permission.
        st("ActionAidePDF").enabled = pdf && in_.documentExists && in_.documentExists(QStringLiteral("ledrin.pdf"));
        st("ActionManuelPDF").enabled = pdf && in_.documentExists && in_.documentExists(QStringLiteral("manuelcg.pdf"));
        // 15. Fixed cases.
        hide("ActionDeveloppementCCP");
        {
            // Three outcomes depend on the right. None hides the entry, read-write enables it
            // provided that aucuneRepriseBilanEntree is true, and any other mode leaves it shown
            // but disabled. Each flag is combined with its former value, so an entry that an
            // earlier rule hid or disabled is not brought back.
            const TFormMode m = mode("ActionRBE");
            auto& rbe = st("ActionRBE");
            rbe.visible = rbe.visible && m != fmNone;
            rbe.enabled = rbe.enabled && rbe.visible && m == fmReadWrite && in_.aucuneRepriseBilanEntree;
            auto& tessaly = st("ActionTransfertTessaly");
            // Unlike the entry above, this one disappears altogether unless the right is
            // read-write.
            tessaly.visible = tessaly.visible && mode("ActionTransfertTessaly") == fmReadWrite;
            tessaly.enabled = tessaly.enabled && tessaly.visible;
        }
        hide("ActionVisaDFIP");
        // A window that does not exist in this build cannot open: the action keeps its place, disabled.
        for (const auto& d : MainActions())
            if (!kFrameCommands.contains(d.name) && in_.available && !in_.available(d.name)) st(d.name).enabled = false;
        // 13. Submenus follow their items.
        menus();
        return r_;
    }

private:
    // Held by reference, not copied: the inputs have to live until run() returns. ComputeMenus
    // meets this by building the object and running it in one expression.
    const MenuInputs& in_;
    MenuResult r_;

    // The map adds a default entry for a name it does not know. A misspelt name in a rule
    // therefore raises no error and leaves the intended action unchanged.
    ActionState& st(const QString& name) { return r_.actions[name]; }
    // Access right of an action, asked with its rights name when the action is in the table and
    // with the given name otherwise. Without an accessMode function the answer is read-write, so
    // inputs that leave it out meet no restriction from rights.
    TFormMode mode(const QString& name) {
        const ActionDef* d = FindAction(name);
        return in_.accessMode ? in_.accessMode(d ? d->Rights() : name) : fmReadWrite;
    }
    // Assigns a whole new state, which also drops a raison set earlier. To grey an action and keep
    // it in its place, change enabled alone.
    void hide(const QString& name) { st(name) = ActionState{false, false}; }
    void show(const QString& name) { st(name) = ActionState{true, true}; }
    // Common walk for the rules that act on a group of actions: which chooses by the definition, f
    // changes the state. Definitions and states are kept apart and meet through the action name,
    // hence the call to st().
    template <class F>
    void forActions(F f, const std::function<bool(const ActionDef&)>& which) {
        for (const auto& d : MainActions())
            if (which(d)) f(st(d.name));
    }
    // Category names are compared for equality. Naming "ENC" does not reach "ENC-HIST", so a call
    // that means both has to list both.
    void setCategory(std::initializer_list<const char*> cats, bool visible, bool enabled) {
        std::set<QString> c;
        for (const char* x : cats) c.insert(QString::fromUtf8(x));
        forActions([&](ActionState& s) { s = ActionState{visible, enabled}; }, [&](const ActionDef& d) { return c.count(d.category) > 0; });
    }
    // Leaves visible and raison as they are, whereas hideCategory replaces the whole state.
    void disableCategory(std::initializer_list<const char*> cats) {
        std::set<QString> c;
        for (const char* x : cats) c.insert(QString::fromUtf8(x));
        forActions([](ActionState& s) { s.enabled = false; }, [&](const ActionDef& d) { return c.count(d.category) > 0; });
    }
    void hideCategory(std::initializer_list<const char*> cats) {
        std::set<QString> c;
        for (const char* x : cats) c.insert(QString::fromUtf8(x));
        forActions([](ActionState& s) { s = ActionState{false, false}; }, [&](const ActionDef& d) { return c.count(d.category) > 0; });
    }
    // True for the menu itself and for any level below it. Adding the separator before the prefix
    // test keeps out a neighbour whose name merely begins the same way: for "X > Documents", the
    // path "X > Documents > Balance" matches and "X > Documents divers" does not.
    static bool under(const ActionDef& d, const QString& menu) {
        return d.menu == menu || d.menu.startsWith(menu + QStringLiteral(" > "));
    }
    // Reaches nested submenus too. Disabling the "Créances" path also greys the items under
    // "Créances > Créances automatiques" and "Créances > Recouvrement".
    void disableMenu(const QString& menu) {
        forActions([](ActionState& s) { s.enabled = false; }, [&](const ActionDef& d) { return under(d, menu); });
    }
    void hideMenu(const QString& menu) {
        forActions([](ActionState& s) { s = ActionState{false, false}; }, [&](const ActionDef& d) { return under(d, menu); });
    }

    // Greys the ledger, payment, Vavuv and receipt categories. Utilities, parameters, display,
    // window and help appear in no list here and keep their states. So do the three navigation
    // actions, without which the user could not change establishment, have the menus computed
    // again or quit.
    void navigationOnly() {
        forActions([](ActionState& s) { s.enabled = false; }, [](const ActionDef& d) {
            static const std::set<QString> c = {QStringLiteral("Comptabilité générale"), QStringLiteral("CG2"),
                                                QStringLiteral("Vavuv"), QStringLiteral("PAIMTS"), QStringLiteral("PAIMTS-HIST")};
            return c.count(d.category) > 0 && !kNavigation.contains(d.name);
        });
        // Has to follow the general greying, which would otherwise undo it. These two reference
        // lists remain usable in the restricted mode as soon as the establishment has its short
        // name.
        st("ActionPlanComptable").enabled = in_.hasPatronymeAbrege;
        st("ActionModesPaiement").enabled = in_.hasPatronymeAbrege;
        disableCategory({"ENC", "ENC-HIST"});
    }

    // Applies the user's rights, and only takes away: no branch here makes an action visible. The
    // first loop hides what the profile does not grant, the second hides the kRwOnly actions for
    // anyone whose access is not read-write, even if the profile grants them.
    void profile() {
        hide("ActionToutReorganiser");
        // Lines the profile does not grant are hidden; menu commands of the frame are not rights.
        for (const auto& d : MainActions()) {
            if (kFrameCommands.contains(d.name) || kNavigation.contains(d.name)) continue;
            // The present actions of these three categories are all in kFrameCommands and were
            // skipped just above. The test matters for one added to the table without being added
            // to that list.
            if (d.category == QLatin1String("Aide") || d.category == QLatin1String("Affichage") ||
                d.category == QStringLiteral("Fenêtre"))
                continue;
            // Asked with Rights() and not with the name, as the table gives some actions a rights
            // name of their own. Without a granted function this loop hides nothing.
            if (in_.granted && !in_.granted(d.Rights())) hide(d.name);
        }
        for (const QString& a : kRwOnly) {
            ActionState& s = st(a);
            // An action that the first loop hid stops at the first half of the test, so its access
            // mode is not asked for.
            if (s.visible && mode(a) == fmReadWrite) continue;
            s = ActionState{false, false};
        }
    }

    // Narrows the cash and bank documents outside the agency. Type 3 is the value by which the
    // AnnexesSansComptes query selects budget annexes; it loses the cash report of the handover
    // menu and the Trésor statement, which other establishments keep. The cash report under the
    // other documents goes for all of them.
    void notAgency() {
        hide("ActionParamCalendrierBDF");
        hide("ActionDeveloppementCCP");
        if (in_.typeStructure == 3) hide("ActionPSPVCaisse");
        hide("ActionADPVCaisse");
        if (in_.typeStructure == 3) hide("ActionDeveloppementTresor");
    }

    // Receipt rules drawn from three separate facts: the dates of the quarters, direct debit and
    // online payment. The three blocks act on different submenus, so none of them depends on the
    // result of another.
    void agency() {
        if (in_.trimestres == 3) {
            // The year asked for on the command line wins over that of the work date. With
            // "/ANNEE=2016" and an exercise of 2017 the years differ, and the whole claims menu is
            // greyed; with 2017 on both sides the claims stay open and the transfer of receipts
            // follows its own flag.
            const int year = AnneeLigneCommande(in_.arguments, in_.dateTravail.year());
            if (year == in_.anneeExercice) {
                st("ActionEncaissementsTransfert").enabled = in_.transfertEncaisActif;
            } else {
                disableMenu(P(ENCM, "Créances"));
            }
        } else {
            // Without the quarters these five submenus close. Bank references, direct debits and
            // online payments are not in the list and keep their states.
            for (const char* m : {"Créances", "Encaissements", "Documents", "Régie de recettes", "Historiques"})
                disableMenu(P(ENCM, m));
            // This action sits directly under the receipts menu, so none of the submenu paths
            // above covers it.
            st("ActionEncBordereaux").enabled = false;
        }
        // Direct debits.
        const bool possible = in_.existeExperimentateur || in_.prelevementPossible;
        if (!in_.prelevementActif) {
            // The mandates and the settling of advances belong to the same menu but are not
            // listed, so they keep their states while no establishment uses direct debit.
            for (const char* a : {"ActionPAPrepaReception", "ActionPAPrepaTarifs", "ActionPAPrepaEcheanciers", "ActionPAPrelevement"}) {
                st(a).enabled = false;
                // When direct debit is possible the entries remain visible and greyed; when it is
                // not, they go as well, and an emptied submenu then disappears through menus().
                if (!possible) st(a).visible = false;
            }
            disableMenu(P(ENCM, "Prélèvements Auto. > Suivi"));
            if (!possible) hideMenu(P(ENCM, "Prélèvements Auto. > Suivi"));
            // Has to come after the two lines above, since it partly reverses them. The four
            // actions are the whole of the follow-up menu. If direct debit is possible they were
            // just greyed and are enabled again, so the remaining debtors can be dealt with. If it
            // is not possible they were hidden, visible is false, and copying it leaves them
            // disabled. The same copy respects an action that the profile hid.
            if (in_.debiteursSansPrelevement)
                for (const char* a : {"ActionPASuiviDebiteurs", "ActionPASuiviJustif", "ActionPAHistoPrelevements",
                                      "ActionPAHistoRemboursements"})
                    st(a).enabled = st(a).visible;
        }
        // Online payment.
        if (!in_.telepaiementActif) {
            // These five are all the items of the online payment menu. With none of them enabled,
            // menus() disables that menu too, and in zone T, where they are hidden, it hides it.
            for (const char* a : {"ActionTransfertCreanceTP", "ActionHistoTransfertCreanceTP", "ActionRecepEncTP",
                                  "ActionEncEnAttenteTP", "ActionFichesEcrEncTP"}) {
                st(a).enabled = false;
                if (in_.codeMetropole == QLatin1Char('T')) st(a).visible = false;
            }
        }
    }

    // Derives the state of each menu level from the actions at or below it: shown if one of them
    // is shown, enabled if one of them is both shown and enabled. It writes r_.menus alone, so a
    // rule applied to an action after this call would leave its menus out of date.
    void menus() {
        // Every menu path and each of its prefixes.
        std::set<QString> paths;
        for (const auto& d : MainActions()) {
            QStringList parts = d.menu.split(QStringLiteral(" > "));
            // Adds the prefixes as well, so that levels holding no action of their own also get a
            // state. "A > B > C" yields "A", "A > B" and "A > B > C"; the set removes the
            // duplicates that neighbouring actions bring.
            for (int i = 1; i <= parts.size(); ++i) paths.insert(QStringList(parts.mid(0, i)).join(QStringLiteral(" > ")));
        }
        for (const QString& p : paths) {
            bool anyVisible = false, anyEnabled = false;
            for (const auto& d : MainActions()) {
                if (!under(d, p)) continue;
                const ActionState& s = st(d.name);
                anyVisible = anyVisible || s.visible;
                // Some rules write enabled without looking at visible, so a hidden action can
                // carry enabled set. Counting it would enable a menu in which nothing can be
                // chosen.
                anyEnabled = anyEnabled || (s.visible && s.enabled);
            }
            r_.menus[p] = ActionState{anyVisible, anyEnabled};
        }
    }
};

}  // namespace

// The table is built on the first call and stays unchanged, so references and pointers into it
// hold for the rest of the run. Building it reads the menu constants of this file, so the first
// call must not come from the initialiser of a global in another source file.
const std::vector<ActionDef>& MainActions() {
    static const std::vector<ActionDef> actions = build();
    return actions;
}

// A caller has to allow for a null pointer on an unknown name, as mode() does.
const ActionDef* FindAction(const QString& name) { return FindActionIn(MainActions(), name); }

// Each call works on fresh states, so nothing of an earlier computation carries over. Apart from
// the functions held in the inputs, the result depends on the input values alone.
MenuResult ComputeMenus(const MenuInputs& in) { return Computation(in).run(); }

// Reads the year from a lone "/ANNEE=" argument and otherwise gives back the fallback. The list
// must not include the program name: two entries are enough to make the option ignored. The prefix
// is compared with its case, so "/annee=2017" also yields the fallback.
int AnneeLigneCommande(const QStringList& arguments, int fallback) {
    if (arguments.size() != 1 || !arguments[0].startsWith(QLatin1String("/ANNEE="))) return fallback;
    bool ok = false;
    // The prefix is seven characters long and at most four are read after it. "/ANNEE=2017" gives
    // 2017 and "/ANNEE=20175" gives 2017 too, while "/ANNEE=" or letters fail the conversion and
    // give the fallback. The value is not checked against any range: "/ANNEE=17" gives 17.
    const int year = arguments[0].mid(7, 4).toInt(&ok);
    return ok ? year : fallback;
}

// Turns the case number found for an agency into its warning. Case 5 has a sentence of its own;
// cases 1 to 4 share a pattern that differs by its subject. Any other number gives an empty
// string.
QString TexteMessage1027(int n) {
    if (n == 5)
        return QStringLiteral("Avertissement : un établissement support d'un budget annexe SRH dispose d'un droit de prélèvement.\r\n"
                              "Il doit être basculé sur le Budget Annexe SRH à l'aide de l'outil présent dans le module Administration.");
    // This array and the next go together by index, the second holding the agreement for the noun
    // in the first. Case 3 takes index 2 in both: "des tarifs de prélèvement" with "liés". A new
    // case needs an entry in each and a wider range check.
    static const char* what[] = {"des créances", "des échéances de prélèvement", "des tarifs de prélèvement", "des débiteurs"};
    static const char* linked[] = {"liées", "liées", "liés", "liés"};
    // Has to stand before the arrays are read, since n - 1 is used as an index with no other
    // check.
    if (n < 1 || n > 4) return QString();
    return QStringLiteral("Avertissement : %1 sont %2 à un établissement support d'un budget annexe de type SRH.\r\n"
                          "Vous devez les transférer à l'aide de l'outil présent dans le module Administration")
        .arg(QString::fromUtf8(what[n - 1]), QString::fromUtf8(linked[n - 1]));
}

// Gathers all that the rules need into plain values, so that Computation can run without a session
// or a database. The fallback passed with most states is the field's own initial value, so a query
// without an answer leaves the default of MenuInputs in force. The state names are free text and
// have to match those given in RegisterStateQueries.
MenuInputs MenuInputsFrom(const MenuContext& c) {
    MenuInputs in;
    in.accessMode = c.accessMode;
    in.granted = c.granted;
    in.available = c.available;
    in.documentExists = c.documentExists;
    in.lecteurPdf = c.pdfReader;
    in.arguments = c.arguments;
    in.isAgency = c.session.EstAgence();
    in.typeStructure = c.session.typeStructure;
    in.exerciceCourant = c.session.exerciceCourant;
    in.anneeExercice = c.session.anneeExercice;
    in.dateTravail = c.session.dateTravail;
    // A session without a euro object counts as one whose converter is off, and step 6 then hides
    // the action.
    in.convertisseurEuro = c.session.euro && c.session.euro->Active();
    in.hasPatronymeAbrege = c.StateBool(QStringLiteral("PatronymeAbregeRenseigne"), in.hasPatronymeAbrege);
    // Without an answer this is an empty string, which differs from "E", so the reversal transfer
    // stays hidden.
    in.paiementExAnt = c.State(QStringLiteral("PaiementExAnt")).toString();
    const QString code = c.State(QStringLiteral("CodeMetropole")).toString();
    // The test comes first because taking the first character of an empty string is invalid.
    // Without a code the default of the field stands; characters after the first are ignored.
    if (!code.isEmpty()) in.codeMetropole = code.at(0);
    in.comptesMouvementesARefaire = c.StateBool(QStringLiteral("ComptesMouvementesARefaire"), in.comptesMouvementesARefaire);
    in.typesStructureRenseignes = c.StateBool(QStringLiteral("TypesStructureRenseignes"), in.typesStructureRenseignes);
    in.comptesAnnexesRenseignes = c.StateBool(QStringLiteral("ComptesAnnexesRenseignes"), in.comptesAnnexesRenseignes);
    // Asked just when the warning will need the names, that is for an agency with accounts
    // missing. In other cases the list stays empty, and TexteAttenteParametres does not use it
    // then.
    if (in.isAgency && !in.comptesAnnexesRenseignes)
        in.annexesSansComptes = c.State(QStringLiteral("AnnexesSansComptes")).toStringList();
    in.trimestres = c.StateInt(QStringLiteral("Trimestres"), in.trimestres);
    in.transfertEncaisActif = c.StateBool(QStringLiteral("TransfertEncaisActif"), in.transfertEncaisActif);
    in.existeExperimentateur = c.StateBool(QStringLiteral("ExisteExperimentateur"), in.existeExperimentateur);
    in.prelevementPossible = c.StateBool(QStringLiteral("PrelevementPossible"), in.prelevementPossible);
    // The state name and the field differ here: an establishment that uses direct debit makes
    // prelevementActif true. The online payment flag further down is filled in the same way from
    // ExisteEtabTelepaiement.
    in.prelevementActif = c.StateBool(QStringLiteral("ExisteEtabPrelevement"), in.prelevementActif);
    in.debiteursSansPrelevement = c.StateBool(QStringLiteral("ExisteDebiteursSansPrelevement"), in.debiteursSansPrelevement);
    in.telepaiementActif = c.StateBool(QStringLiteral("ExisteEtabTelepaiement"), in.telepaiementActif);
    in.opeBudAvecEtat = c.StateBool(QStringLiteral("ExisteOpeBudAvecEtat"), in.opeBudAvecEtat);
    in.opeBudSansEtat = c.StateBool(QStringLiteral("ExisteOpeBudSansEtat"), in.opeBudSansEtat);
    in.passationNonValidee = c.StateBool(QStringLiteral("ExistePassationNonValider"), in.passationNonValidee);
    in.vureEnCours = c.StateBool(QStringLiteral("VureEnCours"), in.vureEnCours);
    // Outside the agency the query is not asked and the value is 0, which keeps step 12 and its
    // warning from applying.
    in.creancesSRHAnnexe = in.isAgency ? c.StateInt(QStringLiteral("ExisteCreancesSRHAnnexe"), 0) : 0;
    in.aucuneRepriseBilanEntree = c.StateBool(QStringLiteral("AucuneRepriseBilanEntree"), in.aucuneRepriseBilanEntree);
    return in;
}

// Entry point that Program() gives to the framework. It carries the computed states over unchanged
// and turns the two findings of the computation into warnings, the missing parameters before the
// SRH message. Both can appear together, as step 12 also runs in navigation-only mode.
MenuState LedrinMenuRules(const MenuContext& context) {
    const MenuResult r = ComputeMenus(MenuInputsFrom(context));
    MenuState s;
    s.actions = r.actions;
    s.menus = r.menus;
    if (!r.attenteParametres.isEmpty()) s.warnings << r.attenteParametres;
    if (r.message1027 > 0) s.warnings << TexteMessage1027(r.message1027);
    return s;
}

// Written out in full instead of being composed with P(), so it has to be kept equal to the path
// of the handover rows in the table. Program() uses it both as the key of the opening function and
// as the handover menu.
const QString kMenuPassation = QStringLiteral("&Comptabilité Générale > Passation de &service");
const QString kMenuEncaissements = QStringLiteral("&Encaissements");

// Runs when the handover menu opens and returns message numbers only, leaving the action and menu
// states of the result empty. The conditions are tried in order and the first that holds ends the
// search: with both a general and an inactive draft present, 495 alone is reported. A query
// without an answer counts as false and brings no message.
MenuState OuverturePassation(const MenuContext& context) {
    MenuState s;
    if (context.StateBool(QStringLiteral("ExisteBrouillardGeneral"), false)) s.messages.push_back(495);
    else if (context.StateBool(QStringLiteral("ExisteBrouillardInactif"), false)) s.messages.push_back(496);
    else if (context.StateBool(QStringLiteral("ExisteOpeBudEnAttente"), false)) s.messages.push_back(653);
    return s;
}

MenuState OuvertureEncaissements(const MenuContext& context) {
    MenuState s;
    // The fallback of 3 means that an unanswered query gives no warning. A registered answer of 0
    // gives one, and it is the same condition under which agency() disables most of the receipts
    // submenus; the text tells the user why they are greyed.
    if (context.StateInt(QStringLiteral("Trimestres"), 3) != 3)
        s.warnings << QStringLiteral("Saisie des encaissements impossible.\rLes dates des trimestres de l'agence "
                                     "comptable n'ont pas été renseignées. ");
    return s;
}

}  // namespace qor::ledrin
