// The menu computation of the main window as a table of situations.
#include <gtest/gtest.h>

#include "ledrin/shell/ledrin_program.h"
#include "ledrin/shell/main_actions.h"

using namespace qor;
using namespace qor::ledrin;

namespace {

MenuInputs agency() {
    MenuInputs in;
    in.accessMode = [](const QString&) { return fmReadWrite; };
    in.granted = [](const QString&) { return true; };
    in.available = [](const QString&) { return true; };
    in.documentExists = [](const QString&) { return true; };
    in.isAgency = true;
    in.codeMetropole = QLatin1Char('M');
    in.anneeExercice = 2018;
    in.dateTravail = QDate(2018, 10, 1);
    in.prelevementActif = true;
    in.telepaiementActif = true;
    in.opeBudAvecEtat = true;
    return in;
}

MenuInputs attached() {
    MenuInputs in = agency();
    in.isAgency = false;
    return in;
}

struct Expect {
    const char* action;
    bool visible;
    bool enabled;
};

void check(const char* situation, const MenuInputs& in, std::initializer_list<Expect> expected) {
    const MenuResult r = ComputeMenus(in);
    for (const Expect& e : expected) {
        const auto it = r.actions.find(QString::fromUtf8(e.action));
        ASSERT_NE(it, r.actions.end()) << e.action;
        EXPECT_EQ(it->second.visible, e.visible) << situation << ": " << e.action << " visible";
        if (e.visible) EXPECT_EQ(it->second.enabled, e.enabled) << situation << ": " << e.action << " enabled";
        else EXPECT_FALSE(it->second.enabled) << situation << ": " << e.action << " hidden but enabled";
    }
}

}  // namespace

TEST(MenuComputation, EstablishmentKindsAndExercises) {
    check("agency", agency(),
          {{"ActionSaisieEcritures", true, true},
           {"ActionPaiementsEnAttente", true, true},
           {"ActionEncaissementsSaisie", true, true},
           {"ActionHabilitation", true, true},
           {"ActionParamAgenceComptable", true, true},
           {"ActionParamEtabJumele", false, false},
           {"ActionParamCalendrierBDF", true, true},
           {"ActionTransfertExtourne", false, false},
           {"ActionConvertisseur", false, false},
           {"ActionVisaDFIP", false, false},
           {"ActionRecouvrementSaisie", false, false},
           {"ActionConfigurerImprimante", false, false},
           {"ActionToutReorganiser", false, false}});
    check("attached establishment", attached(),
          {{"ActionSaisieEcritures", true, true},
           {"ActionPaiementsEnAttente", false, false},
           {"ActionHistoriquePaiements", false, false},
           {"ActionEncaissementsSaisie", false, false},
           {"ActionHistoEncaissements", false, false},
           {"ActionHabilitation", false, false},
           {"ActionParamAgenceComptable", false, false},
           {"ActionParamEtabJumele", true, true},
           {"ActionParamCalendrierBDF", false, false},
           {"ActionADPVCaisse", false, false},
           {"ActionPSPVCaisse", true, false},  // visible; the handover menu is disabled while no handover is open
           {"ActionDeveloppementTresor", true, true}});
    MenuInputs annex = attached();
    annex.typeStructure = 3;
    check("budget annex", annex, {{"ActionPSPVCaisse", false, false}, {"ActionDeveloppementTresor", false, false}});
    MenuInputs previous = agency();
    previous.exerciceCourant = false;
    previous.paiementExAnt = "E";
    check("previous exercise paid ahead", previous,
          {{"ActionTransfertExtourne", true, true},
           {"ActionPaiementsEnAttente", false, false},
           {"ActionEncaissementsSaisie", false, false},
           {"ActionHabilitation", false, false},
           {"ActionHistoriquePaiements", true, true}});
    MenuInputs previousOther = previous;
    previousOther.paiementExAnt = "N";
    check("previous exercise", previousOther, {{"ActionTransfertExtourne", false, false}});
}

TEST(MenuComputation, ZonesDirectDebitsAndOnlinePayment) {
    MenuInputs t = agency();
    t.codeMetropole = QLatin1Char('T');
    t.telepaiementActif = false;
    check("zone T", t,
          {{"ActionPAPrelevement", false, false},
           {"ActionPASuiviDebiteurs", false, false},
           {"ActionRecepEncTP", false, false},
           {"ActionADInventaireAppro", true, true}});
    MenuInputs e = agency();
    e.codeMetropole = QLatin1Char('E');
    e.telepaiementActif = false;
    check("zone E", e,
          {{"ActionPAPrelevement", false, false},
           {"ActionADInventaireAppro", false, false},
           {"ActionConcordance", false, false},
           {"ActionEncaissementsTransfert", false, false},
           {"ActionParamCalendrierBDF", false, false},
           {"ActionRecepEncTP", true, false}});
    MenuInputs noDebits = agency();
    noDebits.prelevementActif = false;
    noDebits.prelevementPossible = false;
    noDebits.debiteursSansPrelevement = false;
    check("no direct debits possible", noDebits,
          {{"ActionPAPrelevement", false, false}, {"ActionPAPrepaTarifs", false, false}, {"ActionPASuiviDebiteurs", false, false}});
    MenuInputs debtorsLeft = noDebits;
    debtorsLeft.prelevementPossible = true;
    debtorsLeft.debiteursSansPrelevement = true;
    check("debtors of a stopped direct debit", debtorsLeft,
          {{"ActionPAPrelevement", true, false}, {"ActionPASuiviDebiteurs", true, true}, {"ActionPAHistoPrelevements", true, true}});
    MenuInputs noTerms = agency();
    noTerms.trimestres = 2;
    check("terms missing", noTerms,
          {{"ActionCreancesSaisie", true, false}, {"ActionEncBordereaux", true, false}, {"ActionAgencesBancaires", true, true}});
    MenuInputs otherYear = agency();
    otherYear.arguments = {"/ANNEE=2019"};
    check("another year on the command line", otherYear, {{"ActionCreancesSaisie", true, false}});
}

TEST(MenuComputation, ProfilesAndAccessModes) {
    MenuInputs readOnly = agency();
    readOnly.accessMode = [](const QString&) { return fmReadOnly; };
    check("read-only profile", readOnly,
          {{"ActionValidationSession", false, false},
           {"ActionReceptionBudget", false, false},
           {"ActionSaisieEcritures", true, true},
           {"ActionRBE", true, false},
           {"ActionTransfertTessaly", false, false},
           {"ActionReceptionEPCP", false, false},
           {"ActionVisuCommandePublique", true, true}});
    MenuInputs partial = agency();
    partial.granted = [](const QString& a) { return a == "ActionSaisieEcritures" || a == "ActionBalance"; };
    const MenuResult r = ComputeMenus(partial);
    EXPECT_TRUE(r.actions.at("ActionSaisieEcritures").visible);
    EXPECT_FALSE(r.actions.at("ActionPlanComptable").visible);
    EXPECT_FALSE(r.menus.at("&Comptabilité Générale > Références").visible);  // no line granted: the submenu goes
    EXPECT_TRUE(r.menus.at("&Comptabilité Générale > Ecritures").visible);
    EXPECT_TRUE(r.actions.at("ActionSelectionnerEtablissement").visible);  // navigation is not a right
    EXPECT_TRUE(r.actions.at("ActionQuitter").enabled);

    MenuInputs rebuild = agency();
    rebuild.comptesMouvementesARefaire = true;
    rebuild.hasPatronymeAbrege = false;
    check("moved accounts to rebuild", rebuild,
          {{"ActionSaisieEcritures", true, false},
           {"ActionPlanComptable", true, false},
           {"ActionSelectionnerEtablissement", true, true},
           {"ActionQuitter", true, true},
           {"ActionEncaissementsSaisie", true, false}});
    rebuild.hasPatronymeAbrege = true;
    check("moved accounts, short name known", rebuild, {{"ActionPlanComptable", true, true}, {"ActionModesPaiement", true, true}});
}

TEST(MenuComputation, MenusFollowTheirItemsAndMissingWindowsStayDisabled) {
    MenuInputs in = agency();
    in.available = [](const QString& a) { return a == "ActionSelectionnerEtablissement"; };
    const MenuResult r = ComputeMenus(in);
    EXPECT_TRUE(r.actions.at("ActionBalance").visible);
    EXPECT_FALSE(r.actions.at("ActionBalance").enabled);
    EXPECT_TRUE(r.actions.at("ActionQuitter").enabled);
    EXPECT_TRUE(r.menus.at("&Comptabilité Générale > Documents > Balance").visible);
    EXPECT_FALSE(r.menus.at("&Comptabilité Générale > Documents > Balance").enabled);  // shown disabled

    MenuInputs srh = agency();
    srh.creancesSRHAnnexe = 3;
    const MenuResult s = ComputeMenus(srh);
    EXPECT_EQ(s.message1027, 3);
    EXPECT_FALSE(s.actions.at("ActionEncaissementsSaisie").enabled);
    EXPECT_EQ(TexteMessage1027(3),
              "Avertissement : des tarifs de prélèvement sont liés à un établissement support d'un budget annexe de type "
              "SRH.\r\nVous devez les transférer à l'aide de l'outil présent dans le module Administration");
    EXPECT_TRUE(TexteMessage1027(5).startsWith("Avertissement : un établissement support d'un budget annexe SRH"));
}

TEST(MenuComputation, YearOfTheCommandLine) {
    EXPECT_EQ(AnneeLigneCommande({"/ANNEE=2019"}, 2018), 2019);
    EXPECT_EQ(AnneeLigneCommande({"/ANNEE=20x9"}, 2018), 2018);
    EXPECT_EQ(AnneeLigneCommande({"/ANNEE=2019", "/X"}, 2018), 2018);
    EXPECT_EQ(AnneeLigneCommande({}, 2018), 2018);
}

TEST(MainActions, EveryActionHasItsPlaceAndUniqueShortcuts) {
    QStringList names, shortcuts;
    for (const auto& a : MainActions()) {
        EXPECT_FALSE(a.caption.isEmpty()) << a.name.toStdString();
        EXPECT_FALSE(a.menu.isEmpty()) << a.name.toStdString();
        EXPECT_FALSE(names.contains(a.name)) << a.name.toStdString();
        names << a.name;
        if (!a.shortcut.isEmpty()) {
            EXPECT_FALSE(shortcuts.contains(a.shortcut)) << a.shortcut.toStdString();
            shortcuts << a.shortcut;
        }
    }
    EXPECT_EQ(FindAction("ActionHistoriqueDao")->Rights(), "ActionHistoriqueDAO");
}

// The main window hands the rules a context: the session, the rights and the state queries by name.
TEST(MenuComputation, RulesReadTheMainWindowsContext) {
    const auto context = [](std::map<QString, QVariant> states) {
        MenuContext c;
        c.session.etablissementId = c.session.agence = QStringLiteral("0750001A");
        c.accessMode = [](const QString&) { return fmReadWrite; };
        c.granted = [](const QString&) { return true; };
        c.available = [](const QString&) { return true; };
        c.state = [states](const QString& q) {
            const auto it = states.find(q);
            return it == states.end() ? QVariant() : it->second;
        };
        return c;
    };
    // Nothing registered: the facts keep their defaults.
    MenuState s = LedrinMenuRules(context({}));
    EXPECT_TRUE(s.actions.at("ActionSaisieEcritures").enabled);
    EXPECT_TRUE(s.warnings.isEmpty());
    // Moved accounts to rebuild: navigation only.
    s = LedrinMenuRules(context({{"ComptesMouvementesARefaire", true}}));
    EXPECT_FALSE(s.actions.at("ActionSaisieEcritures").enabled);
    EXPECT_TRUE(s.actions.at("ActionSelectionnerEtablissement").enabled);
    // A budget annex holding receivables: the warning is handed to the window to post.
    s = LedrinMenuRules(context({{"ExisteCreancesSRHAnnexe", 1}, {"CodeMetropole", "E"}}));
    EXPECT_EQ(s.warnings, QStringList{TexteMessage1027(1)});
    EXPECT_FALSE(s.actions.at("ActionParamCalendrierBDF").visible);
}

// Opening "Passation de &service" tells why the handover cannot go on yet: the first of the pending
// brouillards or budget operations, by its message; opening "&Encaissements" without the agency's
// three quarters says the receipts cannot be entered.
TEST(MenuOpening, PassationAndEncaissementsWarnAsTheyOpen) {
    struct Case {
        bool general, inactif, opeBud;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {false, false, false, {}},  {true, true, true, {495}}, {false, true, true, {496}},
        {false, false, true, {653}},
    };
    for (const Case& c : cases) {
        MenuContext context;
        context.state = [&c](const QString& q) {
            if (q == "ExisteBrouillardGeneral") return QVariant(c.general);
            if (q == "ExisteBrouillardInactif") return QVariant(c.inactif);
            if (q == "ExisteOpeBudEnAttente") return QVariant(c.opeBud);
            return QVariant();
        };
        EXPECT_EQ(OuverturePassation(context).messages, c.messages) << c.general << c.inactif << c.opeBud;
    }
    for (int trimestres : {0, 2, 3, 4}) {
        MenuContext context;
        context.state = [trimestres](const QString& q) { return q == "Trimestres" ? QVariant(trimestres) : QVariant(); };
        const QStringList warnings = OuvertureEncaissements(context).warnings;
        if (trimestres == 3) {
            EXPECT_TRUE(warnings.isEmpty());
        } else {
            ASSERT_EQ(warnings.size(), 1) << trimestres;
            EXPECT_EQ(warnings[0], QStringLiteral("Saisie des encaissements impossible.\rLes dates des trimestres de "
                                                  "l'agence comptable n'ont pas été renseignées. "));
        }
    }
    // Both run from Ledrin's own menus, and the handover menu is the one the establishment choice reads.
    const auto& hooks = Program().menuOpenHooks;
    EXPECT_TRUE(hooks.count(kMenuPassation) && hooks.count(kMenuEncaissements));
    EXPECT_EQ(Program().handoverMenu, kMenuPassation);
    bool found = false;
    for (const ActionDef& d : Program().actions) found = found || d.menu.startsWith(kMenuPassation);
    EXPECT_TRUE(found);
}

// A greyed "Validation..." of the automatic entries says why: some waiting entry is undecided, or
// none is decided; once it may run, its own hint is back.
TEST(MenuComputation, AGreyedEntriesValidationSaysWhy) {
    struct Case {
        bool avecEtat, sansEtat, enabled;
        QString raison;
    };
    const Case cases[] = {{true, false, true, {}},
                          {true, true, false, kValidationAttendDecisions},
                          {false, true, false, kValidationAttendDecisions},
                          {false, false, false, kValidationSansEcriture}};
    for (const Case& c : cases) {
        MenuInputs in = agency();
        in.opeBudAvecEtat = c.avecEtat;
        in.opeBudSansEtat = c.sansEtat;
        const ActionState s = ComputeMenus(in).actions.at(QStringLiteral("ActionEcrAutoValidation"));
        EXPECT_EQ(s.enabled, c.enabled) << c.avecEtat << c.sansEtat;
        EXPECT_EQ(s.raison, c.raison) << c.avecEtat << c.sansEtat;
    }
    EXPECT_TRUE(kValidationAttendDecisions.contains(QStringLiteral("ni confirmées ni rejetées")));
}

// An agency whose establishments are not all set (a budget kind missing, an annex without its
// accounts, as the new year starts) keeps only its navigation: each greyed action says why, and one
// message after the menus says what is missing and where it is given.
TEST(MenuComputation, AnAgencyWaitingForItsEstablishmentsSaysWhatAndWhere) {
    const QStringList annexes = {QString::fromUtf8("SRH CONDORCET (0750004S) : compte d'opérations de trésorerie, "
                                                   "compte de liaison"),
                                 QStringLiteral("GRETA COLLEGE BALZAC (0750012G) : compte de liaison")};
    struct Case {
        const char* situation;
        bool agence, types, comptes;
        QStringList annexes;
        std::vector<const char*> dit;  // what the message says; empty: no message, menus as usual
    } cases[] = {
        {"set", true, true, true, {}, {}},
        {"annexes without accounts", true, true, false, annexes,
         {"SRH CONDORCET (0750004S) : compte d'opérations de trésorerie, compte de liaison",
          "GRETA COLLEGE BALZAC (0750012G) : compte de liaison"}},
        {"annexes, names unknown", true, true, false, {}, {"un budget annexe n'a pas son compte d'opérations"}},
        {"budget kind missing", true, false, true, {}, {"la nature de son budget"}},
        {"an annex chosen, not the agency", false, true, false, annexes, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        MenuContext context;
        context.session.etablissementId = QStringLiteral("0750001A");
        context.session.agence = c.agence ? QStringLiteral("0750001A") : QStringLiteral("0750009Z");
        context.accessMode = [](const QString&) { return fmReadWrite; };
        context.granted = [](const QString&) { return true; };
        context.available = [](const QString&) { return true; };
        int annexesLues = 0;
        context.state = [&](const QString& q) {
            if (q == "TypesStructureRenseignes") return QVariant(c.types);
            if (q == "ComptesAnnexesRenseignes") return QVariant(c.comptes);
            if (q == "AnnexesSansComptes") return ++annexesLues, QVariant(c.annexes);
            if (q == "Trimestres") return QVariant(3);
            return QVariant();
        };
        const MenuState s = LedrinMenuRules(context);
        const ActionState& saisie = s.actions.at("ActionSaisieEcritures");
        const ActionState& encaissements = s.actions.at("ActionEncaissementsSaisie");
        if (c.dit.empty()) {
            EXPECT_TRUE(s.warnings.isEmpty()) << s.warnings.join("|").toStdString();
            EXPECT_TRUE(saisie.enabled);
            EXPECT_TRUE(saisie.raison.isEmpty());
            continue;
        }
        EXPECT_EQ(annexesLues, c.comptes ? 0 : 1);
        // Greyed, each with the reason; the way out stays open.
        for (const ActionState* a : {&saisie, &encaissements}) {
            EXPECT_FALSE(a->enabled);
            EXPECT_EQ(a->raison, kAttenteParametresAgence);
        }
        EXPECT_FALSE(s.menus.at(kMenuEncaissements).enabled);
        for (const char* a : {"ActionSelectionnerEtablissement", "ActionActualiserMenus", "ActionQuitter"}) {
            EXPECT_TRUE(s.actions.at(a).enabled) << a;
            EXPECT_TRUE(s.actions.at(a).raison.isEmpty()) << a;
        }
        ASSERT_EQ(s.warnings.size(), 1);
        const QString m = s.warnings[0];
        EXPECT_TRUE(m.startsWith(QString::fromUtf8("La comptabilité générale et les encaissements de l'agence comptable "
                                                   "restent indisponibles")));
        for (const char* d : c.dit) EXPECT_TRUE(m.contains(QString::fromUtf8(d))) << d << "\n" << m.toStdString();
        // Where it is given, by the captions of the menus the user goes through.
        for (const char* action : {"ActionSelectionnerEtablissement", "ActionParamEtabJumele", "ActionActualiserMenus"}) {
            const ActionDef* d = FindAction(QString::fromLatin1(action));
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(m.contains(QLatin1Char('"') + d->caption + QLatin1Char('"'))) << action;
        }
        EXPECT_TRUE(m.contains(FindAction("ActionParamEtabJumele")->menu + QStringLiteral(" > ")));
        EXPECT_TRUE(kAttenteParametresAgence.contains(FindAction("ActionParamEtabJumele")->menu + QStringLiteral(" > ") +
                                                      FindAction("ActionParamEtabJumele")->caption));
    }
}
