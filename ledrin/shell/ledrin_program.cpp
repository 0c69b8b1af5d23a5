/*
 * Builds the description by which the shared framework runs the general ledger program, and
 * registers the state answers that its menu rules read. The description joins names and log texts
 * to the action table, the menu rule function and the functions called when a menu opens. State
 * queries are kept under text names, and MenuInputsFrom and the menu opening functions ask for
 * them by the same names, so a name changed on one side has to change on the other. Answers come
 * from the database or from globals, read when a query is asked and not when it is registered.
 */
#include "ledrin/shell/ledrin_program.h"

#include "framework/establishment_choice.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/state_queries.h"
#include "ledrin/shell/main_actions.h"
#include "platform/db/statement.h"

namespace qor::ledrin {

// The lambda runs on the first call and its result stays in a static local, so callers share one
// object. It reads menu constants that are set up at program start; a first call made from the
// initialiser of another global could find them still empty.
const ProgramDescription& Program() {
    static const ProgramDescription d = [] {
        ProgramDescription p;
        p.name = QStringLiteral("LEDRIN");
        p.moduleNumber = 2;
        p.logPrefix = QStringLiteral("LEDR : ");
        p.longLogPrefix = QStringLiteral("LEDRIN : ");
        p.mutexName = QStringLiteral("LedrinMySQL");
        p.title = QStringLiteral("Comptabilité Générale");
        // The release number is written out again in splashVersion and aboutText. Neither is
        // derived from this field, so the three change together.
        p.version = QStringLiteral("16.0.2");
        p.helpFile = QStringLiteral("ledrin.hlp>second");
        p.registryRoot = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR");
        p.registryProgramKey = QStringLiteral("\\SOFTWARE\\Kelvane\\QOR\\LEDRIN");
        p.installIniValue = QStringLiteral("INI_LEDRIN_2018");
        p.installIniSection = QStringLiteral("LEDRIN2018");
        p.userIniDefaultName = QStringLiteral("Ledrin.ini");
        p.tempFolderName = QStringLiteral("LEDRIN2018");
        p.transferFolderName = QStringLiteral("ledrin");
        p.transferZipExtension = QStringLiteral(".zip");
        p.transferOtherAccountingColumn = QStringLiteral("COMPTA_BUD");
        p.transferEmptyFolderWarning = QStringLiteral("Vous devez renseigner le dossier de transfert");
        p.transferSuccessLog = QStringLiteral("%1 , G_Etab. %2, transfert n° %3 réussi en %4 le %5 ");
        // Markers 3 and 5 of the numbered form, the transfer number and the date, are left out.
        // QString::arg replaces the lowest marker still present, so the third argument given lands
        // in %4.
        p.transferSuccessLogUnnumbered = QStringLiteral("%1 , G_Etab. %2, transfert réussi en %4");
        p.transferLogNamesPart = true;
        p.transferZipFailureLog = QStringLiteral(
            "LEDRIN : Création du fichier de transfert impossible.  Vérifier l'espace disponible et les droits "
            "d'écriture du dossier de transfert.");
        p.transferDeleteFailureLog = QStringLiteral("LEDRIN : Suppression du transfert précédent impossible.");
        p.logFileName = QStringLiteral("ledrin.log");
        p.splashVersion = QStringLiteral("version  16.0.2 du 29 septembre 2017");
        p.supportCentre = QStringLiteral("centre d'assistance QOR");
        p.userCounterColumn = QStringLiteral("NB_UTIL_LEDRIN");

        p.mainCaption = QStringLiteral("QOR - Comptabilité générale - Version %1");
        p.establishmentCaption = QStringLiteral("QOR - Comptabilité Générale - version %1   ");
        p.quitQuestion = QStringLiteral("Quitter la Comptabilité Générale ?");
        p.aboutText = QStringLiteral("%1\nOrvia\nVersion 16.0.2 du 29 septembre 2017");
        p.menuHelpContext = 5;
        // Spelled, ampersands included, like the first segment of the menu paths in the action
        // table, which are also the keys of the computed menu states.
        p.topMenus = {QStringLiteral("&Comptabilité Générale"), QStringLiteral("&Encaissements"), QStringLiteral("Paramètres"),
                      QStringLiteral("Utilitaires"), QStringLiteral("Affichage"), QStringLiteral("&Fenêtre"), QStringLiteral("Aide")};
        p.frameMenus = {QStringLiteral("Affichage"), QStringLiteral("&Fenêtre"), QStringLiteral("Aide")};
        // Buttons 1 to 15, separators between their groups.
        p.toolBarSlots = 15;
        // Slots 5, 10 and 12 are the ones no row of the action table claims as its button number.
        // A new button there would need its separator moved.
        p.toolBarSeparators = {5, 10, 12};
        p.converterAction = QStringLiteral("ActionConvertisseur");
        p.establishmentAction = QStringLiteral("ActionSelectionnerEtablissement");
        // The previous yearly release's transfer root, where the opening balances' set is left.
        p.previousYearSections = {QStringLiteral("LEDRIN2017")};
        p.previousYearKey = QStringLiteral("TMP");
        p.actions = MainActions();
        p.menuRules = &LedrinMenuRules;
        // Hooks are keyed by full menu path, so these constants have to stay equal to the paths
        // used in the table.
        p.menuOpenHooks = {{kMenuPassation, &OuverturePassation}, {kMenuEncaissements, &OuvertureEncaissements}};
        p.handoverMenu = kMenuPassation;
        // The general ledger's start warnings, and the chart's work tables a choice empties.
        p.startWarnings = &AvertissementsComptabiliteGenerale;
        p.afterEstablishmentChoice = &ViderTablesNomenclature;
        return p;
    }();
    return d;
}

void RegisterStateQueries() {
    using Q = std::function<QVariant(MainQueries&)>;
    // Wraps a query that needs just the main data module. A MainQueries is made for the one call
    // and dropped after it; ask is captured by copy because the registered function outlives this
    // one.
    const auto reg = [](const char* name, Q ask) {
        RegisterStateQuery(QString::fromLatin1(name),
                           [ask](TdmMain& dm, const SessionContext&) {
                               MainQueries q(dm);
                               return ask(q);
                           });
    };
    reg("ComptesMouvementesARefaire", [](MainQueries& q) { return QVariant(q.ComptesMouvementesARefaire()); });
    reg("TypesStructureRenseignes", [](MainQueries& q) { return QVariant(q.TypesStructureRenseignes()); });
    reg("ComptesAnnexesRenseignes", [](MainQueries& q) { return QVariant(q.ComptesAnnexesRenseignes()); });
    // The annexes the agency waits for, by name and code, with the accounts each lacks.
    RegisterStateQuery(QStringLiteral("AnnexesSansComptes"), [](TdmMain&, const SessionContext&) {
        QStringList annexes;
        // Column 2 merges two missing accounts, COMPTE_ETJUM_ID and COMPTE_SACD, under one label;
        // column 3 is the liaison account. The WHERE clause requires at least one of the three to
        // be null, so the list of missing accounts built for a row has one or two entries.
        // Changing one condition means changing the other.
        auto q = db::OpenStatement(
            TdmModeleModule::RequiredConnection(),
            QStringLiteral("SELECT PATRONYME, ETABLISSEMENT_ID, COMPTE_ETJUM_ID IS NULL OR COMPTE_SACD IS NULL, "
                           "COMPTE_LIAISON_ETJUM_ID IS NULL FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND TYPE_STRUCTURE = 3 "
                           "AND (COMPTE_ETJUM_ID IS NULL OR COMPTE_LIAISON_ETJUM_ID IS NULL OR COMPTE_SACD IS NULL) "
                           "ORDER BY PATRONYME, ETABLISSEMENT_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList manque;
            if (q->Fields(2).AsInteger() != 0) manque << QString::fromUtf8("compte d'opérations de trésorerie");
            if (q->Fields(3).AsInteger() != 0) manque << QStringLiteral("compte de liaison");
            // The three-argument form of arg substitutes in one pass, so a percent sign inside a
            // name is not taken for a marker. A row with both flags set ends in "compte
            // d'opérations de trésorerie, compte de liaison".
            annexes << QStringLiteral("%1 (%2) : %3")
                           .arg(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(),
                                manque.join(QStringLiteral(", ")));
        }
        return QVariant(annexes);
    });
    // The yes or no answer becomes 3 or 0 because the receipts rules compare this state with 3.
    reg("Trimestres", [](MainQueries& q) { return QVariant(q.IsTrimestreRenseigne() ? 3 : 0); });
    reg("TransfertEncaisActif", [](MainQueries& q) { return QVariant(q.menuTransfertEncaisActif()); });
    reg("ExisteExperimentateur", [](MainQueries& q) { return QVariant(q.ExisteExperimentateur()); });
    reg("PrelevementPossible", [](MainQueries& q) { return QVariant(q.PrelevementPossible()); });
    reg("ExisteEtabPrelevement", [](MainQueries& q) { return QVariant(q.ExisteEtabPrelevement()); });
    reg("ExisteDebiteursSansPrelevement", [](MainQueries& q) { return QVariant(q.ExisteDebiteursSansPrelevement()); });
    reg("ExisteEtabTelepaiement", [](MainQueries& q) { return QVariant(q.ExisteEtabTelepaiement()); });
    reg("ExisteOpeBudAvecEtat", [](MainQueries& q) { return QVariant(q.ExisteOpeBudAvecEtat()); });
    reg("ExisteOpeBudSansEtat", [](MainQueries& q) { return QVariant(q.ExisteOpeBudSansEtat()); });
    reg("VureEnCours", [](MainQueries& q) { return QVariant(q.isVureEnCours()); });
    reg("ExisteCreancesSRHAnnexe", [](MainQueries& q) { return QVariant(q.ExisteCreancesSRHAnnexe()); });
    reg("ExisteBrouillardGeneral", [](MainQueries& q) { return QVariant(q.ExisteBrouillardGeneral()); });
    reg("ExisteBrouillardInactif", [](MainQueries& q) { return QVariant(q.ExisteBrouillardInactif()); });
    reg("ExisteOpeBudEnAttente", [](MainQueries& q) { return QVariant(q.ExisteOpeBudEnAttente()); });
    reg("AucuneRepriseBilanEntree", [](MainQueries& q) { return QVariant(q.AucuneRepriseBilanEntree()); });
    // An error of the handover test is logged and the menus are computed without it.
    RegisterStateQuery(QStringLiteral("ExistePassationNonValider"), [](TdmMain& dm, const SessionContext&) {
        // The invalid QVariant returned on failure means no answer, which is different from false.
        try {
            MainQueries q(dm);
            return QVariant(q.ExistePassationNonValider());
        } catch (const std::exception& e) {
            dm.GetLog(411, QString::fromUtf8(e.what()), QStringLiteral("AccesFonctionnalites"));
            return QVariant();
        }
    });
    // Facts of the current establishment and of the year.
    RegisterStateQuery(QStringLiteral("PatronymeAbregeRenseigne"), [](TdmMain&, const SessionContext&) {
        // Without a current establishment the answer is an invalid QVariant, so the reader falls
        // back on its own default instead of taking the name for missing.
        return EtablissementCourant ? QVariant(!EtablissementCourant->PATRONYME_ABREGE.trimmed().isEmpty()) : QVariant();
    });
    RegisterStateQuery(QStringLiteral("PaiementExAnt"), [](TdmMain&, const SessionContext&) {
        // Trimmed because the reversal transfer rule compares the value with "E" exactly.
        return EtablissementCourant ? QVariant(QString(EtablissementCourant->PAIEMENT_EX_ANT).trimmed()) : QVariant();
    });
    RegisterStateQuery(QStringLiteral("CodeMetropole"),
                       [](TdmMain&, const SessionContext&) { return QVariant(QString(CodeMetropole)); });
}

}  // namespace qor::ledrin
