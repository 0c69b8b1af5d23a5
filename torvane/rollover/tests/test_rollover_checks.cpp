// The checks before the change of year on a real previous base: each check on its fixture and its
// near miss, the transfer sets lying in the previous year's folders, the lines the report prints.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"
#include "torvane/rollover/controls_report.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/rollover_checks.h"
#include "torvane/rollover/tests/support_rollover.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/tests/support_administration.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::rollover;
using namespace qor::torvane::testing;
using namespace qor::torvane::rollover::testing;

namespace {

using Assistant = AssistantBasculement;

// The previous base's rows of one case, put in and taken away again on the checks' own connection.
struct Cas {
    // Shown by SCOPED_TRACE when an expectation fails, which is how one case among dozens in the
    // same loop is told from its neighbours. It has no effect on the check.
    const char* nom;
    const char* code;
    // Statements run in the order given, so an UPDATE that spoils a shared row has to come after
    // the INSERT that creates it, as in the RG26 case that sets DATE_VALIDATION back to NULL.
    std::vector<const char*> lignes;
    // The answer expected from Executer: true when the check must fire on these rows, false for a
    // near miss.
    bool trouve;
    QStringList imprime;  // the report's lines; empty: not looked at
};

// A receipt of the agency (its second identifier 101) on account 9001, with one line.
const char* kEncaissement =
    "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT, BORDEREAU, "
    "DATE_SAISIE, DATE_VALIDATION) VALUES (7001, 1, 101, 9001, 10, 'O', '2017-05-02', '2017-05-02')";
// Hangs on receipt 7001, so it must follow kEncaissement. Its values keep RG28 and RG29 quiet: the
// annex is edited ('O'), the receipt is not external ('N') and a transfer is already recorded. A
// case makes one of these checks fire by changing just those columns with an UPDATE.
const char* kLigneEncaissement =
    "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, MONTANT, EDITION_ETAT_ANNEXE, "
    "RECETTE_EXTERNE, TRANSFERT_CG_ID) VALUES (7101, 7001, 10, 'O', 'N', 1)";

// Puts a case's rows in, builds the context, lets `regler` adjust it, runs one check by its code,
// then rolls back before comparing. The rows are never committed, so they have to go in on the
// connection of `w.annee`, from which the context is also taken. Because nothing stays behind,
// cases can reuse the same ids, and one Assistant serves a whole table of them.
void executerCas(Assistant& w, const Cas& c, const std::function<void(ContexteControles&)>& regler = {}) {
    SCOPED_TRACE(c.nom);
    db::Connection& a = w.annee.Ancienne();
    // Lets a fixture name a parent row it does not insert, such as entry 1 behind the RG11e lines.
    // A case then needs just the rows its check looks at.
    a.Execute("SET SESSION foreign_key_checks = 0");
    a.Execute("START TRANSACTION");
    for (const char* sql : c.lignes) a.Execute(QString::fromUtf8(sql));
    ContexteControles x = w.annee.ContexteDesControles();
    // Set before `regler` is called, so that a case can put it back to false. With false, the two
    // RG31 checks fire without a row, which would spoil their near miss.
    x.assistantInitialise = true;
    // The default argument is an empty std::function, which tests false; calling it without this
    // guard would throw std::bad_function_call.
    if (regler) regler(x);
    ResultatsControles r;
    // The answer is kept in a variable so that the rollback comes before any expectation is looked
    // at.
    const bool trouve = r.Executer(x, QString::fromUtf8(c.code));
    a.Execute("ROLLBACK");
    // ROLLBACK takes back rows, not session variables, so the foreign key setting has to be
    // restored by a statement of its own.
    a.Execute("SET SESSION foreign_key_checks = 1");
    EXPECT_EQ(trouve, c.trouve);
    if (!c.imprime.isEmpty()) {
        // By now the fixture rows are gone. The lines are made from the check's definition and the
        // stored result, so whatever they name, such as an establishment or an account number,
        // must have been kept in the result when the check ran.
        EXPECT_EQ(LignesControle(ControleParCode(QString::fromUtf8(c.code)), r.Resultat(QString::fromUtf8(c.code))), c.imprime);
    }
}

}  // namespace

// Most checks here come as a pair: rows that make the check fire, then nearly the same rows with
// the deciding value changed. RG16 differs by DIFFERER 'N' or 'O', RG17 by ANNULE, RG18 by the
// presence of ORDRE_PAIEMENT_ID. When a condition of a check changes, both halves of its pair need
// looking at.
TEST(Controles, ComptabiliteGeneraleChaqueControleEtSonQuasiPareil) {
    DeuxBases b;
    Assistant w(b);
    // ASSERT rather than EXPECT: the cases below work on the connection opened here, so going on
    // without it would only produce misleading failures.
    ASSERT_TRUE(w.annee.Connexion());
    // Some pairs fix a limit. RG11e: debit 100 against credit 90 leaves 10 and fires, 100 against
    // 100 leaves 0 and does not. RG30: a due date of 2017-12-31 fires, 2018-01-01 belongs to the
    // next year and does not. RG23: three waiting receivables, two of origin 1 and one of origin
    // 4, print two lines, one for each origin and not one for each receivable.
    const Cas cas[] = {
        {"RG11a bordereau non transféré", "RG11a",
         {"INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760001A', 1, 'MD')"},
         true,
         {"Vous devez transférer les écritures automatiques en Comptabilité Générale, les réceptionner et les traiter, pour "
          "l'établissement 0760001A."}},
        {"RG11a bordereau d'une autre origine", "RG11a",
         {"INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760001A', 1, 'LQ')"}, false, {}},
        {"RG11a bordereaux et certificats : les bordereaux seuls", "RG11a",
         {"UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0760002B'",
          "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760001A', 1, 'RV')",
          "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (2, '0760002B', 1)"},
         true,
         {"Vous devez transférer les écritures automatiques en Comptabilité Générale, les réceptionner et les traiter, pour "
          "l'établissement 0760001A."}},
        {"RG11a bordereau d'un établissement sans comptabilité générale", "RG11a",
         {"INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760002B', 1, 'MD')"}, false, {}},
        {"RG11d rejet non renvoyé", "RG11d",
         {"INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, REJET, ETAT_ECRITURE) VALUES (1, '0760001A', "
          "'X', 'RJ')"},
         true, {"Vous devez transférer les rejets en Comptabilité Budgétaire, pour l'établissement 0760001A."}},
        {"RG11d écriture bonne", "RG11d",
         {"INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, REJET, ETAT_ECRITURE) VALUES (1, '0760001A', "
          "'X', 'OK')"},
         false, {}},
        {"RG11e 157 à 100/90", "RG11e",
         {"INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO) VALUES (9157, '0760001A', 1, "
          "'1571')",
          "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, DEBIT, CREDIT) VALUES (1, 1, 9157, 100, 0), "
          "(2, 1, 9157, 0, 90)"},
         true, {"Vous devez solder le compte 1571, pour l'établissement 0760001A."}},
        {"RG11e 157 soldé", "RG11e",
         {"INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO) VALUES (9157, '0760001A', 1, "
          "'1571')",
          "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, DEBIT, CREDIT) VALUES (1, 1, 9157, 100, 0), "
          "(2, 1, 9157, 0, 100)"},
         false, {}},
        {"RG12 non validée", "RG12",
         {"INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM) VALUES (1, '0760001A')"}, true,
         {"Vous devez valider la réception des écritures automatiques de l'établissement 0760001A."}},
        {"RG12 validée", "RG12",
         {"INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, DATE_VALIDATION) VALUES (1, '0760001A', "
          "'2017-06-01')"},
         false, {}},
        {"RG13 paiement interne sur un compte PMTD", "RG13",
         {"INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, CLASSE) VALUES (9515, "
          "'0760001A', 8801, '5151', '5')",
          "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (8801, 'PMTD')",
          "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, DATE_VALIDATION, ETAT_ECRITURE, ECRCOD, "
          "COMPTE_PAIEMENT_ID) VALUES (1, '0760001A', '2017-06-01', 'OK', 'MD', 9515)"},
         true, {"Vous devez réceptionner les paiements internes."}},
        {"RG13 compte de classe 4", "RG13",
         {"INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, CLASSE) VALUES (9515, "
          "'0760001A', 8801, '4011', '4')",
          "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (8801, 'PMTD')",
          "INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, DATE_VALIDATION, ETAT_ECRITURE, ECRCOD, "
          "COMPTE_PAIEMENT_ID) VALUES (1, '0760001A', '2017-06-01', 'OK', 'MD', 9515)"},
         false, {}},
        {"RG16 paiement externe non validé", "RG16",
         {"INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, DIFFERER) VALUES (1, 1, 5, 'N')"}, true,
         {"Vous devez valider les paiements."}},
        {"RG16 paiement différé", "RG16",
         {"INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, DIFFERER) VALUES (1, 1, 5, 'O')"}, false,
         {}},
        {"RG17 paiement externe non réglé", "RG17",
         {"INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, DIFFERER, ANNULE, DATE_VALIDATION) "
          "VALUES (1, 1, 5, 'N', 'N', '2017-06-01')"},
         true, {"Vous devez effectuer le règlement des paiements."}},
        {"RG17 paiement externe annulé", "RG17",
         {"INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, DIFFERER, ANNULE, DATE_VALIDATION) "
          "VALUES (1, 1, 5, 'N', 'O', '2017-06-01')"},
         false, {}},
        {"RG18 ordre de paiement non édité", "RG18",
         {"INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO) VALUES (9515, '0760001A', 8801, "
          "'4661')",
          "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (8801, 'PMLON')",
          "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, DIFFERER, DATE_VALIDATION, "
          "COMPTE_LIAISON_ID) VALUES (1, 1, 5, 'N', '2017-06-01', 9515)"},
         true, {"Vous devez éditer les ordres de paiements."}},
        {"RG18 ordre édité", "RG18",
         {"INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO) VALUES (9515, '0760001A', 8801, "
          "'4661')",
          "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (8801, 'PMLON')",
          "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, DIFFERER, DATE_VALIDATION, "
          "COMPTE_LIAISON_ID, ORDRE_PAIEMENT_ID) VALUES (1, 1, 5, 'N', '2017-06-01', 9515, 3)"},
         false, {}},
        {"RG23 origines 1 et 4", "RG23",
         {"INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE) VALUES (1, 1, 4, '0760001A', 'O'), "
          "(2, 2, 1, '0760001A', 'O'), (3, 3, 1, '0760001A', 'O')"},
         true,
         {"Des créances élèves sont en attente de validation.",
          "Des créances recettes externes sont en attente de validation."}},
        {"RG23 créance validée", "RG23",
         {"INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE) VALUES (1, 1, 1, '0760001A', 'N')"},
         false, {}},
        {"RG24 bordereau BANC à éditer", "RG24",
         {kEncaissement, kLigneEncaissement,
          "INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU) VALUES (1, 9001, 'BANC')"},
         true, {"Le bordereau Chèques bancaires doit être édité."}},
        {"RG24 type inconnu : bloque sans ligne", "RG24",
         {kEncaissement, kLigneEncaissement,
          "INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU) VALUES (1, 9001, 'AUTRE')"},
         true, {}},
        {"RG24 encaissement sans ligne", "RG24",
         {kEncaissement,
          "INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU) VALUES (1, 9001, 'BANC')"},
         false, {}},
        {"RG26 encaissement non validé", "RG26",
         {kEncaissement, kLigneEncaissement, "UPDATE ENCAISSEMENTS_COMPTABLES SET DATE_VALIDATION = NULL"}, true,
         {"Vous devez éditer les fiches quotidiennes d'encaissement."}},
        {"RG26 encaissement validé", "RG26", {kEncaissement, kLigneEncaissement}, false, {}},
        {"RG27 encaissement de régie non validé", "RG27",
         {"INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, MONTANT) VALUES (1, 1, 101, 1, 5)",
          "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, MONTANT) VALUES (1, 1, 5)"},
         true, {"Vous devez éditer les fiches d'écritures."}},
        {"RG27 encaissement de régie d'un autre établissement", "RG27",
         {"INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, MONTANT) VALUES (1, 1, 104, 1, 5)",
          "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, MONTANT) VALUES (1, 1, 5)"},
         false, {}},
        {"RG210 ordre sans bordereau", "RG210",
         {"INSERT INTO ORDRES_RECOUVREMENT (ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_VALIDATION) VALUES "
          "(1, '0760001A', 1, 5, '2017-06-01')"},
         true, {"Vous devez éditer et valider les ordres de recouvrement."}},
        {"RG210 ordre édité et validé", "RG210",
         {"INSERT INTO ORDRES_RECOUVREMENT (ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_VALIDATION, "
          "BORDEREAU_ID) VALUES (1, '0760001A', 1, 5, '2017-06-01', 4)"},
         false, {}},
        {"RG30 échéance de 2017 non lancée", "RG30",
         {"UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0760001A'",
          "INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT) VALUES (1, "
          "'0760001A', '2017-12-31')"},
         true, {"Certaines échéances de prélèvement n'ont pas été traitées."}},
        {"RG30 échéance du 1er janvier suivant", "RG30",
         {"UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0760001A'",
          "INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT) VALUES (1, "
          "'0760001A', '2018-01-01')"},
         false, {}},
        {"RG31 télépaiement non validé", "RG31NonValides",
         {"INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, MONTANT) VALUES (1, 101, 1, 5)",
          "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, MONTANT, FICHE_ETAB_ID) VALUES (1, 1, 5, "
          "3)"},
         true, {}},
        {"RG31 télépaiement édité sur une fiche", "RG31NonEdites",
         {"INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, MONTANT) VALUES (1, 101, 1, 5)",
          "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, MONTANT, FICHE_ETAB_ID) VALUES (1, 1, 5, "
          "3)"},
         false, {}},
        {"RG14 paiement manuel différé", "RG14",
         {"INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (1, '0760001A', 'M')",
          "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, DIFFERER) VALUES (1, 1, 5, 'O')"},
         true, {"Des paiements différés sont en attente de traitement."}},
        {"RG14 paiement différé d'un établissement sans comptabilité générale", "RG14",
         {"INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (1, '0760002B', 'M')",
          "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, DIFFERER) VALUES (1, 1, 5, 'O')"},
         false, {}},
        {"RG15 paiement manuel en attente", "RG15",
         {"INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (1, '0760001A', 'M')",
          "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, DIFFERER) VALUES (1, 1, 5, 'N')"},
         true, {"Des paiements manuels sont en attente de traitement."}},
        {"RG25 trop perçu non affecté", "RG25",
         {"INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (1, '0760001A', 1, 5)"}, true,
         {"Des trop perçus sont en attente."}},
        {"RG25 trop perçu affecté", "RG25",
         {"INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (1, '0760001A', 1, 5)",
          "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, TROP_PERCU_ID, MONTANT) VALUES (1, 1, 5)"},
         false, {}},
        {"RG28 état annexe non édité", "RG28",
         {kEncaissement, kLigneEncaissement, "UPDATE LIGNES_ENCAISSEMENTS SET EDITION_ETAT_ANNEXE = NULL"}, true,
         {"Des états annexes d'encaissement n'ont pas été édités."}},
        {"RG28 état annexe édité", "RG28", {kEncaissement, kLigneEncaissement}, false, {}},
        {"RG29 recette externe non transférée", "RG29",
         {kEncaissement, kLigneEncaissement,
          "UPDATE LIGNES_ENCAISSEMENTS SET RECETTE_EXTERNE = 'O', TRANSFERT_CG_ID = NULL"},
         true, {"Des encaissements pour recettes externes n'ont pas été transférés vers Tessaly."}},
        {"RG29 recette externe transférée", "RG29",
         {kEncaissement, kLigneEncaissement, "UPDATE LIGNES_ENCAISSEMENTS SET RECETTE_EXTERNE = 'O'"}, false, {}},
    };
    // The cases do not depend on their order, since executerCas rolls back after each one. The
    // overseas case below does depend on position, as it is picked by its index.
    for (const Cas& c : cas) executerCas(w, c);

    // Overseas bases settle their payments elsewhere: RG17 never fires under "E".
    Cas outreMer = cas[14];
    // Index 14, counted from zero, must be the unpaid RG17 payment. A case added or removed higher
    // in the table moves it, and the index has to follow. The comparison stops the test when the
    // entry at that place belongs to another check.
    ASSERT_STREQ(outreMer.code, "RG17");
    // The rows are the ones that fired under the default code, so a false answer here can come
    // only from the changed codeMetropole.
    outreMer.trouve = false;
    // The copied case still holds the message expected when RG17 fires. Emptying it makes
    // executerCas skip the comparison of printed lines.
    outreMer.imprime.clear();
    executerCas(w, outreMer, [](ContexteControles& x) { x.codeMetropole = QLatin1Char('E'); });
    // Before the wizard's opening has ended, both online-payment lines are printed without a row.
    for (const char* code : {"RG31NonValides", "RG31NonEdites"})
        executerCas(w, {"RG31 avant la fin de l'ouverture", code, {}, true, {}},
                    [](ContexteControles& x) { x.assistantInitialise = false; });
}

// These four checks read rows handed over in the context (habilA to habilD) and not fixture rows
// of the base, so the cases need neither a transaction nor executerCas. The table fixes which
// states count as done, what a hidden row changes in the text, and the singular and plural
// headings.
TEST(Controles, GrillesDesRegies) {
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    // Builds a grid row in which only the state and the visibility vary. The two spaces after the
    // name are deliberate: the expected lines carry the name without them, so the cases also prove
    // that the padding is removed before printing.
    auto h = [](const char* etat, bool visible = true) {
        return THabilVavuv{"1", "0760001A", "DUPONT  ", "7067", QString::fromUtf8(etat), visible};
    };
    struct CasGrille {
        const char* nom;
        const char* code;
        std::vector<THabilVavuv> lignes;
        bool trouve;
        // Unlike in Cas, an empty list is compared here too: it means that the check must print no
        // line.
        QStringList imprime;
    };
    // "Oui" and "O" count as done, "Non" and "N" as not done. RG19a, RG19b and RG19c fire on a row
    // not done, while RG19d turns this round and fires on "Oui". With {"Oui", "Non"}, RG19a prints
    // one line, for the second row. A hidden row changes the wording: RG19c asks to receive
    // instead of to transfer, and RG19d adds "(*)". RG19d also changes its heading between one row
    // and two.
    const CasGrille cas[] = {
        {"liste vide", "RG19a", {}, false, {}},
        {"toutes faites", "RG19b", {h("Oui"), h("O")}, false, {}},
        {"clôture non validée", "RG19a", {h("Oui"), h("Non")}, true,
         {"Vous devez valider la clôture de la régie DUPONT de l'établissement 0760001A."}},
        {"fin de période", "RG19b", {h("N")}, true,
         {"Vous devez terminer la fin de période de la régie DUPONT de l'établissement 0760001A."}},
        {"non transférée", "RG19c", {h("Non")}, true,
         {"Vous devez transférer la clôture de la régie DUPONT de l'établissement 0760001A."}},
        {"ligne cachée : réceptionner", "RG19c", {h("N", false)}, true,
         {"Vous devez réceptionner la clôture de la régie DUPONT de l'établissement 0760001A."}},
        {"nature gardée", "RG19d", {h("Non")}, false, {}},
        {"une nature supprimée", "RG19d", {h("Oui")}, true,
         {"Le compte suivant va être supprimé des natures de recettes : ", "0760001A DUPONT 7067"}},
        {"deux natures supprimées", "RG19d", {h("Oui"), h("O", false)}, true,
         {"Les comptes suivants vont être supprimés des natures de recettes : ", "0760001A DUPONT 7067",
          "0760001A DUPONT 7067 (*)"}},
    };
    for (const CasGrille& c : cas) {
        SCOPED_TRACE(c.nom);
        ContexteControles x = w.annee.ContexteDesControles();
        // The same rows go into the four grids, so a case need not say which grid its check reads.
        x.habilA = x.habilB = x.habilC = x.habilD = c.lignes;
        // A new result for each case, so that rows found by an earlier one cannot show up in the
        // lines compared below.
        ResultatsControles r;
        EXPECT_EQ(r.Executer(x, QString::fromUtf8(c.code)), c.trouve);
        EXPECT_EQ(LignesControle(ControleParCode(QString::fromUtf8(c.code)), r.Resultat(QString::fromUtf8(c.code))), c.imprime);
    }
    // Printing twice gives the same lines: nothing of a row stays in the check's text.
    ContexteControles x = w.annee.ContexteDesControles();
    // Two rows not done, hence two lines. A text that kept something of the first row after
    // filling it in would show in the second line or in the second printing.
    x.habilC = {h("Non"), h("N")};
    ResultatsControles r;
    r.Executer(x, QStringLiteral("RG19c"));
    // Both printings use the same stored result, and the check is not run again between them. Any
    // difference would therefore come from the printing itself.
    const QStringList une = LignesControle(ControleParCode("RG19c"), r.Resultat("RG19c"));
    EXPECT_EQ(LignesControle(ControleParCode("RG19c"), r.Resultat("RG19c")), une);
    // Without the size, two empty lists would also pass as equal.
    EXPECT_EQ(une.size(), 2);
}

// The same method as for general accounting, through executerCas, for the checks known by a name
// instead of an RG code. Several firing cases leave their lines empty because a neighbouring case,
// or another case of the same check, already compares the wording.
TEST(Controles, ComptabiliteBudgetaireEtRegies) {
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    // Two cash offices, the first at 0760001A and the second at 0760003C. The second serves as a
    // near miss: in the cash case both have account 531 at 100/90, yet just the first is expected
    // in the printed lines. The constant can open many cases because each rollback removes ids 1
    // and 2 again.
    const char* regie =
        "INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO) VALUES (1, '0760001A', 'DUPONT  ', 1), "
        "(2, '0760003C', 'VURENIEN', 1)";
    // Lines name establishments, not rows: liquidations 1 and 3 of 0760002B and 2 of 0760001A give
    // two lines, in order of establishment code, and a NULL origin counts as ordinary. Accounts
    // 531 and 5112 have checks of their own, so ComptesVavuvNonSoldes passes over them even at
    // 5/0. For FinPeriodeRegies, day 7 with period 9 for expenses but none for receipts fires
    // because of receipt 11; with periods 8 and 9 both set it does not.
    const Cas cas[] = {
        {"liquidation sur extourne", "LiquidationsExtourneNonMandatees",
         {"INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760002B', 1, 'X')"}, true,
         {"Vous devez effectuer le mandatement pour l'établissement suivant :", "     0760002B LYCEE B"}},
        {"liquidation d'un établissement sans budget", "LiquidationsExtourneNonMandatees",
         {"INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760004D', 1, 'X')"}, false,
         {}},
        {"liquidations ordinaires de deux établissements", "LiquidationsNonMandatees",
         {"INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760002B', 1, 'L'), "
          "(2, '0760001A', 1, NULL), (3, '0760002B', 2, 'L')"},
         true,
         {"Des liquidations sont en attente de mandatement, après le basculement elles seront traitées en tant que 'Charges A "
          "Payer' durant la période d'inventaire. Les établissements concernés sont :",
          "     0760001A AGENCE", "     0760002B LYCEE B"}},
        {"mandats non édités", "BordereauxMandatsNonEdites",
         {"INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760002B', 1, 'MD')"}, true, {}},
        {"mandats édités", "BordereauxMandatsNonEdites",
         {"INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES (1, '0760002B', 1, "
          "'MD', '2017-06-01')"},
         false, {}},
        {"mémoire non édité", "MemoiresNonTraites",
         {"INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, EDITION, TRANSFERT_ECRITURE_ID) VALUES (1, '0760002B', 1, "
          "'n', 4)"},
         true, {}},
        {"mémoire traité, rectificatif à zéro non transféré", "MemoiresNonTraites",
         {"INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, EDITION, TRANSFERT_ECRITURE_ID) VALUES (1, '0760002B', 1, "
          "'o', 4)",
          "INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, EDITION) VALUES (1, 1, "
          "'0760002B', 1, 0, 'O')"},
         false, {}},
        {"facture externe sans ordre", "RecettesExternesNonTraitees",
         {"INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TRANSFERT_ECRITURE_ID) VALUES (1, "
          "'0760002B', 1, 5, 4)"},
         true, {}},
        {"recette sans ordre", "RecettesSansOrdre",
         {"INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, '0760002B', 1)"}, true, {}},
        {"recettes externes à transformer : jamais", "RecettesExternesNonTransformees", {}, false, {}},
        // A validated day on a general journal whose receipt (operation 11) or expense (operation 12) no
        // closed period of its side holds yet.
        {"recette d'une journée sans période de recettes", "FinPeriodeRegies",
         {regie,
          "INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE, PERIODE_AVANCE_ID) VALUES (7, 1, 1, "
          "'2017-06-01', 9)",
          "INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, JOURNEE_ID, JOURNAL_GENERAL_VAVUV_ID) VALUES (11, 1, 7, 5)",
          "INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO) VALUES (21, 11, 1, 1)"},
         true, {"La régie n'a pas terminé sa dernière période. La régie concernée est :", "     DUPONT (0760001A AGENCE)"}},
        {"dépense d'une journée sans période d'avances", "FinPeriodeRegies",
         {regie,
          "INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE, PERIODE_RECETTE_ID) VALUES (7, 1, 1, "
          "'2017-06-01', 8)",
          "INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, JOURNEE_ID, JOURNAL_GENERAL_VAVUV_ID) VALUES (12, 1, 7, 5)",
          "INSERT INTO DEPENSES_REGIES (DEPENSE_VAVUV_ID, OPERATION_VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID, FOURNISSEUR_VAVUV_ID, "
          "VAVUV_ID, NUMERO) VALUES (22, 12, 0, 0, 1, 1)"},
         true, {}},
        {"recette et dépense dans leurs périodes", "FinPeriodeRegies",
         {regie,
          "INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE, PERIODE_RECETTE_ID, PERIODE_AVANCE_ID) "
          "VALUES (7, 1, 1, '2017-06-01', 8, 9)",
          "INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, JOURNEE_ID, JOURNAL_GENERAL_VAVUV_ID) VALUES (11, 1, 7, 5), "
          "(12, 1, 7, 5)",
          "INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO) VALUES (21, 11, 1, 1)",
          "INSERT INTO DEPENSES_REGIES (DEPENSE_VAVUV_ID, OPERATION_VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID, FOURNISSEUR_VAVUV_ID, "
          "VAVUV_ID, NUMERO) VALUES (22, 12, 0, 0, 1, 1)"},
         false, {}},
        {"caisse 531 à 100/90", "CaisseNonSoldee",
         {regie,
          "INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) VALUES (1, 1, '531', 100, 90), "
          "(2, 2, '531', 100, 90)"},
         true, {"Le compte de caisse doit être soldé. La régie concernée est :", "     DUPONT (0760001A AGENCE)"}},
        {"caisse 531 à 100/100", "CaisseNonSoldee",
         {regie, "INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) VALUES (1, 1, '531', 100, 100)"},
         false, {}},
        {"chèques 5112 non soldés", "ChequesNonSoldes",
         {regie, "INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) VALUES (1, 1, '5112', 20, 0)"},
         true, {}},
        {"compte de sens C soldé ; 531 et 5112 jamais", "ComptesVavuvNonSoldes",
         {regie, "INSERT IGNORE INTO NOMENCLATURE_REGIES (NUMERO, LIBELLE, SENS) VALUES ('7067', 'VENTES', 'C'), ('531', 'CAISSE', 'D'), "
                 "('5112', 'CHEQUES', 'D')",
          "INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) VALUES (1, 1, '7067', 10, 10), "
          "(2, 1, '531', 5, 0), (3, 1, '5112', 5, 0)"},
         false, {}},
        {"compte de sens C non soldé", "ComptesVavuvNonSoldes",
         {regie, "INSERT IGNORE INTO NOMENCLATURE_REGIES (NUMERO, LIBELLE, SENS) VALUES ('7067', 'VENTES', 'C')",
          "INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) VALUES (1, 1, '7067', 0, 10)"},
         true,
         {"Seuls les comptes de compte courant ou d'avances peuvent ne pas être soldés. La régie concernée est :",
          "     DUPONT (0760001A AGENCE)"}},
        // An operation of a validated day that no general journal holds yet.
        {"opération hors journal général", "FinPeriodeRegies",
         {regie,
          "INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE, PERIODE_AVANCE_ID, PERIODE_RECETTE_ID) "
          "VALUES (71, 1, 1, '2017-06-01', 5, 6)",
          "INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, JOURNEE_ID) VALUES (81, 1, 71)"},
         true, {"La régie n'a pas terminé sa dernière période. La régie concernée est :", "     DUPONT (0760001A AGENCE)"}},
    };
    // The INSERT IGNORE on NOMENCLATURE_REGIES lets a case run whether or not the base already
    // holds that account number. The other fixtures use a plain INSERT and would fail loudly on a
    // clash of ids.
    for (const Cas& c : cas) executerCas(w, c);
}

namespace {

// A set's zip with every file of its kind, the numbered file holding `numero` in its first record (no
// record when `numero` is negative).
void ecrireJeu(const QString& dossier, const QString& zipNom, const QString& genre, const QString& fichierNumero,
               const QString& colonne, int numero) {
    QDir().mkpath(dossier);
    // The loose DBF files are written here and deleted with the directory when the function
    // returns, so the transfer folder receives nothing but the zip.
    QTemporaryDir travail;
    QStringList noms;
    // The list of files comes from the program's own definition of the kind, so the set is
    // complete even for kinds with several files, and it follows any change made to that
    // definition.
    for (const QString& f : GenreTransfertParNom(genre).fichiers) {
        // Letter case is ignored because the cases spell the numbered file in different ways, for
        // example trrecext.dbf and TRRECEXT.DBF. A strict comparison would take it for an ordinary
        // file and leave the set without a number.
        const bool numerote = f.compare(fichierNumero, Qt::CaseInsensitive) == 0;
        // One numeric column, six wide without decimals. The numbered file gets the column the
        // check reads; the others get a column "X" and stay without records, as they just have to
        // be present.
        dbf::DbfTable t({{numerote ? colonne : QStringLiteral("X"), 'N', 6, 0}});
        // AppendRecord gives the index of the new record, whose column 0 takes the number. With -1
        // the table is saved with its header alone, which is the "numero.DBF vide" case.
        if (numerote && numero >= 0) t.SetInteger(t.AppendRecord(), 0, numero);
        // Written under the name the budget program gives it, in its own letter case.
        const QString nom = numerote ? fichierNumero : f;
        t.Save(travail.filePath(nom));
        // Collected under the name really written, as ZipFiles is given these names together with
        // the work directory.
        noms << nom;
    }
    zip::ZipFiles(QDir(dossier).filePath(zipNom), travail.path(), noms);
}

}  // namespace

// Checks that compare the number inside a transfer set with the numbers already received in the
// previous base. The receptions stay the same for the whole test; what varies is the content of
// the folder, built anew for each case.
TEST(Controles, JeuxDeTransfertRecusOuNon) {
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    // A connection apart from the one the checks use. These rows are not rolled back, since the
    // cases below do not go through executerCas.
    auto a = ouvrir(b.ancienne);
    // Gives a second establishment general accounts as well. Its folder holds no zip, and the
    // expected list stays at 0760001A alone.
    a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0760002B'");
    // These numbers decide the cases below: for 0760001A, ECRIT counts as received up to 3 and
    // RECEXT up to 5. The third row has the number of the REJET set but belongs to 0760002B, so it
    // must not count for 0760001A.
    a->Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (1, '0760001A', 'OB', 3), "
               "(2, '0760001A', 'CR', 5), (3, '0760002B', 'RJ', 3)");

    struct CasJeu {
        const char* nom;
        const char* code;
        const char* genre;
        const char* fichier;
        const char* colonne;
        // Zips of 0760001A's folder: name and number (-1: no record).
        std::vector<std::pair<const char*, int>> zips;
        bool trouve;
        // Whether a notice is expected beside the answer. It is false throughout this table: a
        // readable set gives none, even when its numbered file is empty. Notices are covered by
        // the test that follows.
        bool avis;
    };
    // ECRIT 3 is received and stays quiet, 4 fires. With zips 3 and 9 the check fires, so one
    // received set does not hide another, and the lower-case name of the second is still found. A
    // name with year 16 is passed over. The MEMOIRE zip has no number in its name, so the 1 has to
    // come from the file inside; with no reception the highest is 0, and 1 is beyond it.
    const CasJeu cas[] = {
        {"ECRIT reçu", "RG11b", "ECRIT", "numero.DBF", "ZETSTRANS", {{"ECRIT_0760001A_17_3.ZIP", 3}}, false, false},
        {"ECRIT non reçu", "RG11b", "ECRIT", "numero.DBF", "ZETSTRANS", {{"ECRIT_0760001A_17_4.ZIP", 4}}, true, false},
        {"pas de zip", "RG11b", "ECRIT", "numero.DBF", "ZETSTRANS", {}, false, false},
        {"zip d'une autre année", "RG11b", "ECRIT", "numero.DBF", "ZETSTRANS", {{"ECRIT_0760001A_16_4.ZIP", 4}}, false, false},
        {"numero.DBF vide", "RG11b", "ECRIT", "numero.DBF", "ZETSTRANS", {{"ECRIT_0760001A_17_4.ZIP", -1}}, false, false},
        {"deux zips : le second non reçu", "RG11b", "ECRIT", "numero.DBF", "ZETSTRANS",
         {{"ECRIT_0760001A_17_3.ZIP", 3}, {"ecrit_0760001a_17_9.zip", 9}}, true, false},
        {"RECEXT au plus haut reçu", "RG21", "RECEXT", "trrecext.dbf", "TRRECEXT", {{"RECEXT_0760001A_17_5.ZIP", 5}}, false,
         false},
        {"RECEXT au-delà", "RG21", "RECEXT", "TRRECEXT.DBF", "TRRECEXT", {{"RECEXT_0760001A_17_6.ZIP", 6}}, true, false},
        {"MEMOIRE sans réception : 0", "RG22", "MEMOIRE", "NORCMEMO.DBF", "ZETSTRANS", {{"MEMOIRE_0760001A_17.zip", 1}}, true,
         false},
        {"REJET reçu ailleurs : non reçu ici", "RejetsNonReceptionnes", "REJET", "NUMERO.DBF", "ZETSTRANS",
         {{"REJET_0760001A_17_3.ZIP", 3}}, true, false},
    };
    for (const CasJeu& c : cas) {
        SCOPED_TRACE(c.nom);
        // A root of its own for each case, so a zip left by one case cannot answer for the next.
        QTemporaryDir racine;
        // Folders in another letter case than the one looked for.
        const QString dossier = racine.filePath(QStringLiteral("transf/0760001A/%1").arg(QString::fromUtf8(c.genre).toLower()));
        // Made here as well as in ecrireJeu, because the "pas de zip" case never calls that
        // function and is meant to meet an empty folder, not an absent one.
        QDir().mkpath(dossier);
        for (const auto& [nom, numero] : c.zips)
            ecrireJeu(dossier, QString::fromUtf8(nom), QString::fromUtf8(c.genre), QString::fromUtf8(c.fichier),
                      QString::fromUtf8(c.colonne), numero);
        // Done before the context is taken, so that the context is made with this case's folder in
        // place. Both roots point to the same directory.
        w.annee.SetRacinesTransfert(racine.path(), racine.path());
        ContexteControles x = w.annee.ContexteDesControles();
        ResultatsControles r;
        EXPECT_EQ(r.Executer(x, QString::fromUtf8(c.code)), c.trouve);
        EXPECT_EQ(!r.Resultat(QString::fromUtf8(c.code)).avis.isEmpty(), c.avis);
        // The list of establishments is compared for the RG codes alone; for RejetsNonReceptionnes
        // the test stops at the answer.
        if (c.trouve && QString::fromUtf8(c.code).startsWith("RG")) {
            EXPECT_EQ(r.Resultat(QString::fromUtf8(c.code)).liste, QStringList{"0760001A"});
        }
        // Nothing of the set stays in the work folder.
        EXPECT_TRUE(QDir(x.dossierTravail).entryList(QDir::Files).isEmpty());
    }
}

// A set that cannot be used must not pass for "nothing to receive": the check fires, one notice
// names the establishment, and no entry of the zip lands outside the work folder. Each case puts a
// file under the name the check looks for, so it is really opened and not just overlooked.
TEST(Controles, JeuxHostilesDitsEtRienEcritAilleurs) {
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    struct CasHostile {
        const char* nom;
        // Prepares the folder it is given; the loop has already created it.
        std::function<void(const QString& dossier)> faire;
    };
    // Writes a zip with a single entry under the given name, which may hold a path. The archive
    // has the normal name of set 4, so the entry's name is what is put to the test.
    auto zipAvec = [](const QString& dossier, const QString& entree) {
        auto z = zip::ZipArchive::Open(QDir(dossier).filePath("ECRIT_0760001A_17_4.ZIP"), zip::ZipArchive::Mode::Create);
        z->AddData(entree, QByteArray("x"));
        z->Commit();
    };
    const CasHostile cas[] = {
        {"remontée", [&](const QString& d) { zipAvec(d, "../x"); }},
        {"chemin absolu", [&](const QString& d) { zipAvec(d, "/tmp/qor_hostile_x"); }},
        {"tronqué",
         [](const QString& d) {
             // Starts from a complete set. As a zip keeps its central directory at the end,
             // cutting the file in half removes the directory while the first bytes still look
             // like a zip.
             ecrireJeu(d, "ECRIT_0760001A_17_4.ZIP", "ECRIT", "NUMERO.DBF", "ZETSTRANS", 4);
             QFile f(QDir(d).filePath("ECRIT_0760001A_17_4.ZIP"));
             // ASSERT works here because the lambda returns void. It leaves the lambda alone, and
             // the loop then goes on to its own expectations.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.resize(f.size() / 2);
         }},
        {"lien",
         [](const QString& d) {
             const QString cible = QDir(d).filePath("../vrai.zip");
             // The file behind the link is a well-formed set with number 4, placed one level above
             // the folder searched. The link is then the one thing that sets this case apart from
             // a plain set, which gives no notice.
             ecrireJeu(QFileInfo(cible).absolutePath(), "vrai.zip", "ECRIT", "NUMERO.DBF", "ZETSTRANS", 4);
             QFile::link(cible, QDir(d).filePath("ECRIT_0760001A_17_4.ZIP"));
         }},
    };
    for (const CasHostile& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir racine;
        const QString dossier = racine.filePath("TRANSF/0760001A/ECRIT");
        QDir().mkpath(dossier);
        c.faire(dossier);
        w.annee.SetRacinesTransfert(racine.path(), racine.path());
        ContexteControles x = w.annee.ContexteDesControles();
        ResultatsControles r;
        // Told, and the establishment held back.
        EXPECT_TRUE(r.Executer(x, "RG11b"));
        // ASSERT on the size, because the next line reads element 0.
        ASSERT_EQ(r.Resultat("RG11b").avis.size(), 1);
        EXPECT_TRUE(r.Resultat("RG11b").avis[0].contains("0760001A"));
        // Where "../x" would land if it were followed from the ECRIT folder: one level up, in the
        // establishment's own folder.
        EXPECT_FALSE(QFile::exists(racine.filePath("TRANSF/0760001A/x")));
        EXPECT_FALSE(QFile::exists("/tmp/qor_hostile_x"));
        EXPECT_TRUE(QDir(x.dossierTravail).entryList(QDir::Files).isEmpty());
    }
}

// Covers which groups of checks run for each type of base, and what a failing query does: blocking
// checks let the exception through, non-blocking ones answer false.
TEST(Controles, SelonLeTypeDeBaseEtLesErreurs) {
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    // One fixture for each side: this row makes RG12 fire, and the liquidation below makes
    // LiquidationsExtourneNonMandatees fire. Both stay for the whole test, so a check reported as
    // not found was not run, rather than run without rows.
    a->Execute("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM) VALUES (1, '0760001A')");
    a->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760002B', 1, 'X')");
    // A base of budget accounts only runs no general-accounting check, and the reverse.
    EXPECT_FALSE(w.ledrin.ControlesBloquants(kComptaBudgetaire, {}, {}, {}));
    // Results are read from w.annee even when the checks were started through w.ledrin; the two
    // work on the same set of results.
    EXPECT_FALSE(w.annee.Controles().Trouve("RG12"));
    EXPECT_FALSE(w.annee.ControlesBloquantsPilvo(kComptaGenerale));
    EXPECT_FALSE(w.annee.Controles().Trouve("LiquidationsExtourneNonMandatees"));
    // Both: every check runs even after one fired.
    EXPECT_TRUE(w.ledrin.ControlesBloquants(kLesDeux, {}, {}, {}));
    // RG12 and RG31NonValides are both expected after one call, which shows that the first to fire
    // does not end the series.
    EXPECT_TRUE(w.annee.Controles().Trouve("RG12"));
    EXPECT_TRUE(w.annee.Controles().Trouve("RG31NonValides"));  // the opening has not ended
    EXPECT_TRUE(w.annee.ControlesBloquantsPilvo(kLesDeux));
    EXPECT_TRUE(w.annee.Controles().TrouveDans(SectionControle::ComptaBudgetaire, true));
    // The answer while the tables are intact. The same call is made again below with a table
    // missing and gives false again, so false can mean either nothing found or a check that
    // failed.
    EXPECT_FALSE(w.ledrin.ControlesNonBloquants({}));

    // A failing non-blocking check is shown and answers false: the wizard goes on.
    db::ConnectionParams p = qor::testing::TestDatabase::Instance().AdminParams();
    p.database = b.ancienne;
    db::Connection admin;
    admin.Open(p);
    admin.Execute("ALTER TABLE TROP_PERCUS RENAME TO TROP_PERCUS_X");
    EXPECT_FALSE(w.ledrin.ControlesNonBloquants({}));
    // A failing blocking check goes to the wizard.
    EXPECT_ANY_THROW(w.ledrin.ControlesBloquants(kLesDeux, {}, {}, {}));
    // Reached even if the expectations above fail, since EXPECT does not leave the test.
    admin.Execute("ALTER TABLE TROP_PERCUS_X RENAME TO TROP_PERCUS");
}

namespace {

// Prints the report to a temporary PDF and gives back its text, so the tests compare what a reader
// would see. It needs the pdftotext program on the path. The option -layout keeps pieces of one
// printed line together, and the final "-" sends the text to standard output.
QString TextePdf(report::Report& r) {
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("etat.pdf"));
    r.printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. If the program is
    // absent or takes more than 20 seconds, the failure is recorded here and the text returned may
    // be empty.
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Runs the checks as the wizard does, then prints the report twice and reads the PDF back. The
// fixtures give something to print in the general, budget and cash office sections, and leave the
// non-blocking part of the cash offices empty to show that it is left out.
TEST(EtatControles, SectionsDansLOrdreEtDeuxImpressionsPareilles) {
    // QGuiApplication keeps references to argc and argv, which must live as long as the
    // application does; hence the three statics.
    static int argc = 1;
    static char nom[] = "test_rollover_checks";
    static char* argv[] = {nom, nullptr};
    // Qt allows one application object in a process, so an existing one is kept. The new one is
    // not deleted, as later tests in the same program may need it.
    if (!qApp) new QGuiApplication(argc, argv);
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM) VALUES (1, '0760001A')");
    // Liquidation 1, of origin 'X', feeds the blocking part, while 2 and 3, of origin 'L', feed
    // the non-blocking one. The same establishment, 0760002B, is therefore expected under both
    // headings.
    a->Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (1, '0760002B', 1, 'X'), "
               "(2, '0760002B', 2, 'L'), (3, '0760001A', 3, 'L')");
    a->Execute("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO) VALUES (1, '0760001A', 'DUPONT', 1)");
    a->Execute("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) VALUES (1, 1, '531', 100, 90)");
    // Without this the opening counts as unfinished and both RG31 checks would fire with no row
    // behind them, adding lines to the report.
    w.ledrin.AssistantInitialise = true;
    // A visible row in state "Non", passed as the third grid, so RG19c prints the line asking for
    // a transfer.
    const std::vector<THabilVavuv> habilC = {{"1", "0760001A", "DUPONT", "", "Non", true}};
    EXPECT_TRUE(w.ledrin.ControlesBloquants(kLesDeux, {}, {}, habilC));
    EXPECT_TRUE(w.annee.ControlesBloquantsPilvo(kLesDeux));
    EXPECT_TRUE(w.annee.ControlesNonBloquantsPilvo(kLesDeux));
    ContexteControles x = w.annee.ContexteDesControles();
    // Run singly by its code, into the same Controles() from which the report is made just below,
    // so its line joins those of the three calls above.
    EXPECT_TRUE(w.annee.Controles().Executer(x, "CaisseNonSoldee"));

    auto etat = CreerEtatControles(w.annee.Controles(), kLesDeux, true, TEntetePage::Lire(w.annee.Ancienne(), "0760001A"));
    const QString une = TextePdf(*etat);
    // The same report object is printed again, not a new one: printing must not use up its rows or
    // leave anything in its texts.
    const QString deux = TextePdf(*etat);
    EXPECT_EQ(une, deux);
    // Texts expected in this order, though not next to each other. "Contrôles bloquants" comes
    // three times, once for each section, so its place in the list matters as much as its
    // presence.
    const QStringList ordre = {
        "LISTE DES CONTROLES DE COMPTABILITE GENERALE", "Contrôles bloquants",
        "Validation des écritures en provenance de la Comptabilité Budgétaire",
        "Vous devez valider la réception des écritures automatiques de l'établissement 0760001A.",
        "Habilitations de régies", "Vous devez transférer la clôture de la régie DUPONT de l'établissement 0760001A.",
        "LISTE DES CONTROLES DE COMPTABILITE BUDGETAIRE", "Contrôles bloquants",
        "Vous devez effectuer le mandatement pour l'établissement suivant :", "0760002B LYCEE B",
        "Contrôles non bloquants", "Les établissements concernés sont :", "0760001A AGENCE", "0760002B LYCEE B",
        "LISTE DES CONTROLES DE REGIES", "Contrôles bloquants", "Le compte de caisse doit être soldé. La régie concernée est :",
        "DUPONT (0760001A AGENCE)"};
    // The search starts again after each text found. A repeated heading is thus matched at its
    // next occurrence, and a section printed too early is not found where it is expected.
    qsizetype pos = 0;
    for (const QString& t : ordre) {
        const qsizetype i = une.indexOf(t, pos);
        EXPECT_GE(i, 0) << t.toStdString() << "\n" << une.toStdString();
        // After a miss the position stays where it was, so the texts that follow are still
        // searched for and one absent line does not make the rest fail.
        if (i >= 0) pos = i + t.size();
    }
    EXPECT_TRUE(une.contains("BASCULEMENT COMPTABLE"));
    // The agency is named on the general accounts' pages only.
    for (const QString& page : une.split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
        // pdftotext ends a page with a form feed, and a piece holding just white space is not a
        // printed page.
        if (page.trimmed().isEmpty()) continue;
        const bool generale = page.contains("LISTE DES CONTROLES DE COMPTABILITE GENERALE");
        // Compares two booleans, so it fails both when a general accounts page lacks the name and
        // when another page carries it.
        EXPECT_EQ(page.contains("ETABLISSEMENT :"), generale) << page.toStdString();
        if (generale) {
            EXPECT_TRUE(page.contains("ETABLISSEMENT : 0760001A AGENCE")) << page.toStdString();
        }
    }
    // The cash offices' non-blocking part found nothing: not printed.
    EXPECT_FALSE(une.contains("Seuls les comptes"));
}

// An IBAN is cut in fours from the left and the last group takes what remains: 22 characters give
// five fours and a two. The 23-digit account comes back unchanged, and an empty one stays empty,
// with no stray space.
TEST(EtatControles, CompteEnGroupesEtRibDecoupe) {
    const struct {
        const char* compte;
        const char* imprime;
    } comptes[] = {
        {"FR7630001007941234567890185", "FR76 3000 1007 9412 3456 7890 185"},  // 27 characters: six fours and a three
        {"GB29NWBK60161331926819", "GB29 NWBK 6016 1331 9268 19"},
        {"30001007941234567890185", "30001007941234567890185"},  // a RIB of 23 digits, as stored
        {"", ""},
    };
    for (const auto& c : comptes) EXPECT_EQ(CompteEnGroupes(c.compte), c.imprime) << c.compte;
    // The same 23 digits as in the table above, cut here into 5, 5, 11 and 2. Leaving a RIB whole
    // is therefore the rule of CompteEnGroupes alone, and cutting it up is the work of this
    // function.
    EXPECT_EQ(RibDecoupe("30001007941234567890185"), "30001 00794 12345678901 85");
}
