// The general-accounting carry-over beyond the chart and the receivables, through the whole execute
// step on two real bases: the agency, keepers and deposit accounts, SACD links, direct debits and
// online payments, cash-office authorisations and the financial elements; then the same run killed
// half-way and run again.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/rollover_run.h"
#include "torvane/rollover/tests/support_rollover.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/tests/support_administration.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::rollover;
using namespace qor::torvane::testing;
using namespace qor::torvane::rollover::testing;

namespace {

// Rolls a small general ledger over from a previous base into a new one and checks by SQL what is
// carried and what stays behind. GrandLivre fills both bases first, because Ouvrir reads its
// settings and direct debits from them; Executer then works on the state Ouvrir leaves in annee
// and ledrin. The two tests that run it close the wizard before reading the carried rows through
// connections of their own, and the second compares whole runs with Report and Sommes. The last
// test leaves the execute step out and calls two ledrin methods directly. Fixture rows and
// expected texts are tied by their identifiers, so a row changed in one usually means a string to
// change in the other.
struct Assistant : AssistantBasculement {
    explicit Assistant(const DeuxBases& b) : AssistantBasculement(b) {}
    // As the wizard's opening does, then the receipt nature 3304 and 3305 answered "A supprimer".
    bool Ouvrir() {
        // A year that does not finish opening ends the preparation here, with ledrin untouched;
        // the tests assert on this result so that Executer never starts on a half-prepared wizard.
        if (!annee.Ouvrir(vuren).InitTerminee) return false;
        ledrin.NomenclatureRef();
        // Called for the flag it leaves in PrelevementsExistent, so the returned value is dropped.
        ledrin.ExistePrelevements();
        ledrin.AssistantInitialise = true;
        // The fifth field is the answer: "Oui" for 3304 and 3305, which must disappear, "Non" for
        // 3301, which must be carried. 3302 and 3303 are left out of the list on purpose of the
        // cases: 3303 is still expected in the new base, so a nature without an answer is not
        // taken as one to delete.
        ledrin.ListeNaturesRecettes = {{"3304", "0760001A", "", "", "Oui", true},
                                       {"3305", "0760001A", "", "", "Oui", true},
                                       {"3301", "0760001A", "", "", "Non", true}};
        return true;
    }
};

// Two small charts (the previous and the new) and, in the previous base, what the steps carry and
// the near misses they leave.
void GrandLivre(const DeuxBases& b) {
    // The previous base is filled first, on a connection of its own. Its accounts carry
    // identifiers from 1101 and its plan from 91, while the new plan starts at 191, so an
    // identifier copied without being translated would point at no account of the new base and
    // show up in the joins of the tests.
    auto a = ouvrir(b.ancienne);
    // Rows below refer to others inserted later, or to none: the establishments name accounts not
    // yet created, debtor 4301 and debit 4503 name each other, and reject 4601 names a receivable
    // 999999. The setting belongs to this session, so the wizard's own connection is not affected.
    a->Execute("SET SESSION foreign_key_checks = 0");
    // Blanks and a small letter around the expected "O": the first test wants
    // NomenclatureReference true all the same, so the reading has to trim and ignore case.
    a->Execute("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = ' o '");
    // Brings 0760002B into the general accounts. Without it the establishment would be left out
    // like 0760004D, and the SACD, twin account and online payment cases that rest on it would
    // have nothing to show.
    a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0760002B'");
    // Accounts are chosen for what becomes of them. 1103, 1104 and 1105 (4191, 5112, 5117) have a
    // counterpart in the new plan and are expected moved; 1205 is 5118, which the new plan lacks,
    // and 1201 is 4111, which it subdivides, so the refund and twin accounts are expected empty.
    a->Execute("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O', TELEPAIEMENT = 'O', COMPTE_TP_ID = 1105, COMPTE_DEPOT_ID = 11, "
               "COMPTE_AVANCE = 1103, COMPTE_PRLVT = 1104, COMPTE_REMBOURSEMENT = 1205, PRELEVEMENT_MIN = 5.5, "
               "DATE_RECEPT_DEB = '2017-09-04', COMPTE_ETJUM_ID = 1201 WHERE ETABLISSEMENT_ID = '0760001A'");
    // The opposite pair: 1205 (5118) has no counterpart, so 0760002B is expected to come out with
    // TELEPAIEMENT at 'N', no account and a last number of 0. Its twin account 1102 belongs to
    // 0760001A and must be found there, as 0760001A:5151, not in 0760002B.
    a->Execute("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O', COMPTE_TP_ID = 1205, COMPTE_ETJUM_ID = 1102 "
               "WHERE ETABLISSEMENT_ID = '0760002B'");
    // 0760004D stays out of the general accounts, so deposit account 14 is in use and still must
    // not be carried.
    a->Execute("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 14 WHERE ETABLISSEMENT_ID = '0760004D'");
    // The trailing blanks of 'AF12  ' and 'M. TPG ' are expected trimmed, the null date must stay
    // null instead of becoming a zero date, and CCP_ID 11 is expected empty in the new base.
    a->Execute("INSERT INTO AGENCES (AGENCE_ID, CCP_ID, DISQUETTE_BDF, INSCRIT_AFCM, NO_AFCM, DATE_AFCM, GARANTIE_AFCM, "
               "CAUTION, REPRESENTANT_TPG) VALUES ('0760001A', 11, 'O', 'O', 'AF12  ', NULL, 1500.5, 300, 'M. TPG ')");
    // Whatever plan the base was delivered with is removed along with what hangs on it, so that
    // the accounts listed below are the whole plan and no delivered row can supply an unexpected
    // counterpart.
    a->Execute("DELETE FROM AUTORISE_COMPTE");
    a->Execute("DELETE FROM FONCTION_COMPTE");
    a->Execute("DELETE FROM COMPTES_REFERENCES_PLAN");
    // The number is what the two plans have in common: 92 here and 192 in the new base are both
    // 5151. Number 5118 (101) exists on this side only, which makes it the account without a
    // counterpart.
    a->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) VALUES "
               "(91, '4111', 'FAMILLES', 'A'), (92, '5151', 'TRESOR', 'A'), (93, '4191', 'AVANCES', 'A'), "
               "(94, '5112', 'PRELEVEMENTS', 'A'), (95, '5117', 'TELEPAIEMENT', 'A'), (96, '4672', 'RECETTES', 'A'), "
               "(97, '6251', 'DEPLACEMENTS', 'A'), (98, '5431', 'REGIE', 'A'), (99, '4084', 'SUIVI', 'A'), "
               "(100, '5811', 'CAISSE', 'A'), (101, '5118', 'AUTRE', 'A'), (102, '7068', 'AUTRES PRODUITS', 'A')");
    // BORD is put on 5811 here and on no account of the new plan. Means of payment 3401, which
    // makes slips of 350 cheques in this base, therefore ends with BORDEREAU 'N' and 0 cheques.
    a->Execute("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (100, 'BORD'), (92, 'DEPTR'), (102, 'DEPCC')");
    // Two accounts take online payments, 1106 (4672) and 1205 (5118). Only the first has a
    // counterpart, hence the single 0760001A:4672 expected afterwards. The same number in two
    // establishments, 1101 and 1201 for 4111, checks that accounts are looked up by establishment
    // as well as by number.
    a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, SUBDIVISION, "
               "CLASSE, TELEPAIEMENT) VALUES "
               "(1101, '0760001A', 91, '4111', 'FAMILLES', 'N', '4', 'N'), (1102, '0760001A', 92, '5151', 'TRESOR', 'N', '5', 'N'), "
               "(1103, '0760001A', 93, '4191', 'AVANCES', 'N', '4', 'N'), (1104, '0760001A', 94, '5112', 'PRLV', 'N', '5', 'N'), "
               "(1105, '0760001A', 95, '5117', 'TP', 'N', '5', 'N'), (1106, '0760001A', 96, '4672', 'RECETTES', 'N', '4', 'O'), "
               "(1107, '0760001A', 97, '6251', 'DEPLACEMENTS', 'N', '6', 'N'), (1108, '0760001A', 98, '5431', 'REGIE', 'N', '5', 'N'), "
               "(1109, '0760001A', 99, '4084', 'SUIVI', 'N', '4', 'N'), (1110, '0760001A', 100, '5811', 'CAISSE', 'N', '5', 'N'), "
               "(1111, '0760001A', 102, '7068', 'PRODUITS', 'N', '7', 'N'), "
               "(1201, '0760002B', 91, '4111', 'FAMILLES', 'N', '4', 'N'), (1205, '0760002B', 101, '5118', 'AUTRE', 'N', '5', 'O')");

    // Keepers: three alike of which one predefined, Mayotte predefined and not, La Réunion's IBAN to
    // mend; deposit accounts used, shared, unused, of an establishment left out.
    a->Execute("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN, PREDEFINI) VALUES "
               "(21, 'TRÉSORERIE GÉNÉRAL DE MAYOTTE', '9760000', 'FR7600000000000000000000001', 'O'), "
               "(23, 'TP ROUEN', '0760000', 'FR7600000000000000000000023', 'N'), "
               "(24, 'TP ROUEN', '0760000', 'FR7600000000000000000000023', 'O'), "
               "(25, 'TP ROUEN  ', '0760000', 'FR7600000000000000000000023', 'N'), "
               "(26, 'TRÉSORERIE GÉNÉRAL DE MAYOTTE', '9760009', NULL, 'N'), "
               "(27, 'DRFiP DE LA REUNION', '9740000', 'FR76ANCIEN', 'O')");
    // 11 is named by establishment 0760001A and 12 belongs to none, so both are carried. 13 is
    // named by no establishment, only by authorisation 3004, which is not enough. The keepers 23
    // and 25 merge into 24, the predefined one, 25 differing by trailing blanks alone; accounts 11
    // and 12 must follow to 24.
    a->Execute("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE, TENEUR_ID, MONTANT_MAX, IBAN) VALUES "
               "(11, '0760001A', 'COMPTE DU LYCEE  ', 23, 1234.56, 'FR76 1'), (12, NULL, 'PARTAGE', 25, NULL, NULL), "
               "(13, '0760002B', 'INUTILISE', 24, NULL, NULL), (14, '0760004D', 'HORS COMPTA', 24, NULL, NULL)");
    // The years sit on each side of the lower limit: 2012 is left, 2013 is the first one carried.
    // The 0.01 checks that a very small value is neither rounded away nor taken as empty, and the
    // row of 0760004D that its establishment keeps it out even in a recent year.
    a->Execute("INSERT INTO ELEMENTS_FINANCIERS (ANNEE, ETABLISSEMENT_ID, CODE, VALEUR) VALUES "
               "(2012, '0760001A', 'R1', 1), (2013, '0760001A', 'R1', 12.5), (2017, '0760001A', 'R2', 0.01), "
               "(2017, '0760004D', 'R1', 3)");
    // 1102 is 5151, which has a counterpart, so the link is carried. It also feeds COMPTE_SACD of
    // 0760002B, a column this fixture never fills: its expected 5151 can only come from this row.
    a->Execute("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID, COMPTE_SACD_ID) VALUES ('0760002B', '0760001A', 1102)");
    // One good account is not enough here: 1102 moves to the new 5151, but the link account 1101
    // is 4111, now subdivided, so the whole row is dropped and the expected count is 0.
    a->Execute("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID) VALUES "
               "('0760002B', '0760001A', 1102, 1101)");

    // Direct debits of the agency (the program's year 2018: from 31 October 2016).
    a->Execute("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, SEPA, "
               "STOP_ALERTE, EXERCICE) VALUES (4001, '0760001A', '2016-10-30', 'O', NULL, 2016), "
               "(4002, '0760001A', '2016-10-31', 'O', 'N', 2016), (4003, '0760001A', '2017-06-05', 'O', NULL, NULL), "
               "(4004, '0760002B', '2017-01-01', 'O', NULL, 2017)");
    // Three kinds of owner: 4101 belongs to no establishment and 4102 to the one taking direct
    // debits, both carried; 4103 belongs to 0760002B, whose PRELEVEMENT is not switched on here,
    // and stays behind.
    a->Execute("INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, ETABLISSEMENT_ID, CODE, LIBELLE, DEFAUT) VALUES "
               "(4101, NULL, 'T', 'TOUS', 'O'), (4102, '0760001A', 'A1', 'TRANCHE 1', 'N'), (4103, '0760002B', 'B1', 'B', 'N')");
    // Same split as the categories: 4201 is carried with its cents intact (120.3500), 4202 stays
    // with 0760002B.
    a->Execute("INSERT INTO TARIFS_PRELEVEMENTS (TARIF_PRELEVEMENT_ID, ETABLISSEMENT_ID, QUALITE_ELEVE_ID, CATEGORIE_REVENU_ID, "
               "MONTANT, AUTO) VALUES (4201, '0760001A', 'DP', 4102, 120.35, 'O'), (4202, '0760002B', 'DP', 4103, 10, 'N')");
    // Each debtor isolates one reason. 4301 has a pupil and consent; 4302 has a pupil but no
    // consent, an old mandate and 0.009, under the cent, so it stays; 4303 passes on 0.01 alone;
    // 4304 on a mandate used in 2017; 4305 has nothing recent; 4306 is of the other establishment.
    // For 4301, 10 + 5 - 3 - 2 gives 10, expected as AVANCES_EX_ANT with VERSE at 0. The numbers
    // 999Z and 998Z sit on debtors left behind, so the highest carried one is 125.
    a->Execute("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, OK_POUR_PRELEVER, AVANCES_EX_ANT, VERSE, "
               "UTILISE, DEGAGE, MANDAT_SEPA_ID, PRELEVEMENT_DER_ID, PRELEVEMENT_AVDER_ID, DATE_MAJ) VALUES "
               "(4301, '0760001A', '125K', 'ELEVE  ', 'O', 10, 5, 3, 2, 4401, 4503, 4502, '2017-05-02'), "
               "(4302, '0760001A', '90X', 'PETIT RESTE', 'N', 0.009, 0, 0, 0, 4403, NULL, NULL, NULL), "
               "(4303, '0760001A', '91Y', 'UN CENTIME', 'N', 0.01, 0, 0, 0, NULL, NULL, 4501, NULL), "
               "(4304, '0760001A', '3Z', 'MANDAT RECENT', 'N', 0, 0, 0, 0, 4402, NULL, NULL, NULL), "
               "(4305, '0760001A', '999Z', 'ANCIEN', 'N', 0, 0, 0, 0, NULL, 4504, NULL, NULL), "
               "(4306, '0760002B', '998Z', 'AUTRE ETAB', 'O', 50, 0, 0, 0, NULL, NULL, NULL, NULL)");
    // 4402 was signed in January 2016 but used in February 2017, and it is the use that keeps
    // debtor 4304. 4403 was signed in 2015 and never used, so it does not save debtor 4302 and is
    // left with it.
    a->Execute("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, SIGNATURE, DATE_UTILISATION, ETAT, RUM, IBAN) VALUES "
               "(4401, 4301, '2017-01-01', NULL, 'A', 'RUM1', 'FR761'), (4402, 4304, '2016-01-01', '2017-02-01', 'A', "
               "'RUM2', NULL), (4403, 4302, '2015-01-01', NULL, 'N', 'RUM3', NULL)");
    // Pupils follow their debtor: 4701 goes with 4301, while 4702 stays with 4302 although both
    // belong to the same establishment.
    a->Execute("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, DEBITEUR_ID, QUALITE_ELEVE_ID, "
               "CATEGORIE_REVENU_ID) VALUES (4701, '0760001A', '00001', 'ELEVE', 4301, 'DP', 4102), "
               "(4702, '0760001A', '00002', 'PETIT', 4302, 'DP', 4102)");
    // A debit needs both its schedule and its debtor carried. 4501 and 4504 fall with schedule
    // 4001 of 30 October; 4505 is on the carried schedule 4003 but its debtor 4305 stays. The
    // debit numbered 0 passes both conditions and must receive a negative identifier. Because 4501
    // is gone, debtor 4303 ends with no previous-to-last debit.
    a->Execute("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_CALCULE, M_PRELEVE, "
               "M_REMBOURSE, TYPE_SEQUENCE) VALUES (4501, 4303, 4001, 10, 10, 0, 'R'), (0, 4304, 4003, 7.77, 7.77, 0, NULL), "
               "(4502, 4301, 4002, 20, 20, 0, 'F'), (4503, 4301, 4003, 30, 29.99, 0.01, 'R'), (4504, 4305, 4001, 5, 5, 0, 'R'), "
               "(4505, 4305, 4003, 6, 6, 0, 'R')");
    // 4601 keeps its debit 4503 but loses the receivable 999999, which does not exist; 4602 falls
    // with debit 4501; 4603 points at debit 0 and must be given the same negative identifier as
    // that debit, otherwise the join in the test would lose it.
    a->Execute("INSERT INTO REJETS_PRELEVEMENTS (REJET_PRELEVEMENT_ID, PRELEVEMENT_ID, AVANT_APRES_DDR, CREANCE_ID, "
               "ANNULE_AVANCE_OK) VALUES (4601, 4503, 'A', 999999, 'O'), (4602, 4501, 'A', NULL, NULL), "
               "(4603, 0, 'P', NULL, 'N')");
    // The list is expected whole, including 0990099Z, which is not one of the establishments this
    // fixture sets up.
    a->Execute("INSERT INTO ETABS_EXPERIMENTATEURS (UAI) VALUES ('0760001A'), ('0990099Z')");
    // The higher of the two numbers, 23, becomes NUM_MAX_TP of 0760001A, so the numbering goes on
    // from there instead of starting again.
    a->Execute("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO) VALUES (4801, 101, 17), (4802, 101, 23)");

    // Cash-office authorisations: an RRA losing some natures, an RR whose only receipt nature is
    // answered "A supprimer", a closed RRA, an RA whose expense nature has no allowed account.
    a->Execute("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (3101, 'DUPONT  ', 'SA'), (3102, 'MARTIN', NULL), "
               "(3103, 'SEUL RR', NULL), (3104, 'SEUL CLOS', NULL), (3105, 'SEUL RA', NULL)");
    // 3001 is the one left at the end, with TRANSFERE back from 'O' to 'N' and its deposit account
    // emptied. The numbers are set to tell two cases apart: 3003 is closed and its 12 must not
    // count, whereas 3002 is deleted during the run and its 9 still counts, so gen_numero_vavuv is
    // expected at 9 and not at 7 or 12.
    a->Execute("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, NUMERO, "
               "REGISSEUR_ID, REGISSEUR_SUPPLEANT_ID, COMPTE_DEPOT_ID, VALIDATION_CLOTURE, TRANSFERE, OBJET, CAUTION) VALUES "
               "(3001, '0760001A', 'RRA', 7, 3101, 3102, 11, 'N', 'O', 'CANTINE  ', 100), "
               "(3002, '0760001A', 'RR', 9, 3103, NULL, NULL, 'N', 'N', 'FOYER', 0), "
               "(3003, '0760001A', 'RRA', 12, 3104, 3102, NULL, 'O', 'N', 'CLOSE', 0), "
               "(3004, '0760001A', 'RA', 5, 3105, NULL, 13, 'N', 'N', 'AVANCES', 0)");
    // Accounts 5431 and 4084 have counterparts, so no part is lost through its accounts: 3003 and
    // 3004 disappear here because their authorisations do.
    a->Execute("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, AVANCE, "
               "DEPENSES_MENSUELLES, PERIODICITE_JUSTIFS) VALUES (3001, 1108, 1109, 500, 100.1, 30), "
               "(3003, 1108, 1109, 1, 1, 1), (3004, 1108, 1109, 200, 0, 15)");
    // As for the advances, all the accounts have counterparts; 3002 goes with the deletion of its
    // authorisation and 3003 with its closing, which leaves 3001.
    a->Execute("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, "
               "ENCAISSE_MAX, FONDS_CAISSE_MAX, RECETTES_MENSUELLES, PERIODICITE_JUSTIF) VALUES "
               "(3001, 1108, 1109, 1000, 50, 2000, 7), (3002, 1108, 1109, 10, 0, 0, 0), (3003, 1108, 1109, 1, 1, 1, 1)");
    // 3201 is on 6251, allowed by RGDEP in the new plan. 3202 is on the same account and is
    // refused for UTILISABLE 'N' alone. 3203 is on 7068, which is allowed nothing, and since it is
    // the only expense nature of 3004 the authorisation falls with it.
    a->Execute("INSERT INTO NATURES_DEPENSES (NATURE_DEPENSE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, "
               "UTILISABLE, MONTANT_MAX) VALUES (3201, 3001, 1107, 'DEP', 'DEPLACEMENTS ', 'O', 300), "
               "(3202, 3001, 1107, 'OLD', 'HORS USAGE', 'N', 0), (3203, 3004, 1111, 'PROD', 'NON AUTORISE', 'O', 0)");
    // The blanks around ' indeter ' check that the code is recognised once trimmed. 3303 is on
    // 4111, subdivided in the new plan, and must land on 41110. 3305 is the sole receipt nature of
    // 3002, so the answer given for it in Ouvrir removes that authorisation as well, while 3001
    // survives losing 3304.
    a->Execute("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, "
               "UTILISABLE) VALUES (3301, 3001, 1106, 'REC', 'RECETTES', 'O'), (3302, 3001, 1106, ' indeter ', 'A CLASSER', 'O'), "
               "(3303, 3001, 1101, 'FAM', 'FAMILLES', 'O'), (3304, 3001, 1106, 'SUP', 'A SUPPRIMER', 'O'), "
               "(3305, 3002, 1106, 'FOY', 'FOYER', 'O')");
    // 5811 and 5151 are allowed for means of payment in the new plan, through MRRRC for 3401 and
    // MRRAV for 3402; 7068 is not, so 3403 stays. 3404 and 3405 are on allowed accounts and vanish
    // with authorisations 3002 and 3004.
    a->Execute("INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, "
               "UTILISABLE, BORDEREAU, NB_CHEQUES_BORDEREAU, AVANCE_RECETTE) VALUES "
               "(3401, 3001, 1110, 'CHQ', 'CHEQUES', 'O', 'O', 350, 'RR'), (3402, 3001, 1102, 'VIR', 'VIREMENT', 'O', 'N', 120, 'RA'), "
               "(3403, 3001, 1111, 'X', 'NON AUTORISE', 'O', 'N', 0, 'RR'), (3404, 3002, 1110, 'CHQ', 'CHEQUES', 'O', 'N', 0, 'RR'), "
               "(3405, 3004, 1102, 'VIR', 'VIREMENT', 'O', 'N', 0, 'RA')");
    // The three documents of 3001 have three outcomes: 3501 passes from 'E' to 'A', 3502 is
    // dropped and 3503 keeps its 'E'. 3504 and 3505 go with their authorisations, one deleted and
    // the other closed.
    a->Execute("INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) VALUES "
               "(3501, 3001, 11, 'E'), (3502, 3001, 60, 'E'), (3503, 3001, 5, 'E'), (3504, 3002, 11, 'E'), (3505, 3003, 11, 'E')");

    // The new base needs its own connection and its own switching off of the key checks, since
    // that setting does not reach from one session to another.
    auto n = ouvrir(b.nouvelle);
    n->Execute("SET SESSION foreign_key_checks = 0");
    // The delivered plan goes here too; a leftover 5118 or an extra authorisation would give a
    // counterpart to accounts that the cases want without one.
    n->Execute("DELETE FROM AUTORISE_COMPTE");
    n->Execute("DELETE FROM FONCTION_COMPTE");
    n->Execute("DELETE FROM COMPTES_REFERENCES_PLAN");
    // The new plan: 4111 subdivided, no 5118; what each account may carry.
    n->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) VALUES "
               "(191, '4111', 'FAMILLES', 'A'), (192, '5151', 'TRESOR', 'A'), (193, '4191', 'AVANCES', 'A'), "
               "(194, '5112', 'PRELEVEMENTS', 'A'), (195, '5117', 'TELEPAIEMENT', 'A'), (196, '4672', 'RECETTES', 'A'), "
               "(197, '6251', 'DEPLACEMENTS', 'A'), (198, '5431', 'REGIE', 'A'), (199, '4084', 'SUIVI', 'A'), "
               "(200, '5811', 'CAISSE', 'A'), (202, '7068', 'AUTRES PRODUITS', 'A')");
    // These rows decide most refusals. 191 (4111) is both subdivided and open to receipt natures,
    // which is why 3303 can go to 41110. 7068 (202) appears nowhere in the list, so expense nature
    // 3203 and means of payment 3403 are turned away although the account itself exists.
    n->Execute("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (191, 'SUB'), (191, 'RRAG'), "
               "(196, 'RRAG'), (197, 'RGDEP'), (200, 'MRRRC'), (192, 'MRRAV')");
    // DEPTR alone is repeated from the previous base; giving BORD to 200 as well would change what
    // is expected of means of payment 3401.
    n->Execute("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (192, 'DEPTR')");
    // What the new base delivers: its own keepers (the right details of La Réunion and Mayotte) and a
    // revenue category of its creation.
    n->Execute("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN, PREDEFINI) VALUES "
               "(1, 'DRFiP DE LA REUNION', '9740000', 'FR7610071974000000100000023', 'O'), "
               "(2, 'TRÉSORERIE GÉNÉRALE DE MAYOTTE', '9760001', 'FR7610071976000000100000024', 'O')");
    // A row already present before the run, without an establishment like 4101. It must have gone
    // afterwards, the carried categories replacing those of the creation and not being added to
    // them.
    n->Execute("INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
               "(9, NULL, 'NEUF', 'DE LA CREATION')");
}

// The carried rows of the new base as text, accounts named by establishment and number (their
// identifiers are drawn afresh by each run).
QString Report(const QString& base) {
    // A connection opened for the reading sees committed data, not the pending work of another
    // session.
    auto c = ouvrir(base);
    // One query per line of the report. Nullable columns go through COALESCE because CONCAT_WS
    // skips nulls, and two different rows could otherwise give the same text. Tables with several
    // rows are sorted inside GROUP_CONCAT, so storage order does not matter; there ORDER BY 1
    // sorts on the concatenated text. Negative debit identifiers are all written 'neg', which
    // compares the fact that a new one was given and not its value.
    const char* requetes[] = {
        "SELECT GROUP_CONCAT(CONCAT_WS('|', AGENCE_ID, DISQUETTE_BDF, INSCRIT_AFCM, NO_AFCM, COALESCE(DATE_AFCM, '-'), "
        "GARANTIE_AFCM, CAUTION, COALESCE(CCP_ID, '-'), REPRESENTANT_TPG)) FROM AGENCES",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', TENEUR_ID, LIBELLE, COALESCE(CODIQUE, '-'), COALESCE(IBAN, '-'), PREDEFINI) "
        "ORDER BY TENEUR_ID) FROM TENEURS_COMPTES",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', COMPTE_DEPOT_ID, COALESCE(ETABLISSEMENT_ID, '-'), LIBELLE, COALESCE(TENEUR_ID, '-'), "
        "COALESCE(MONTANT_MAX, '-')) ORDER BY COMPTE_DEPOT_ID) FROM COMPTES_DEPOTS",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', E.ETABLISSEMENT_ID, COALESCE(E.AGENCE_ID, '-'), COALESCE(E.COMPTE_DEPOT_ID, '-'), "
        "E.PRELEVEMENT, COALESCE(E.PRELEVEMENT_MIN, '-'), COALESCE(E.DATE_RECEPT_DEB, '-'), COALESCE(A.NUMERO, '-'), "
        "COALESCE(P.NUMERO, '-'), COALESCE(R.NUMERO, '-'), E.TELEPAIEMENT, COALESCE(T.NUMERO, '-'), E.NUM_MAX_TP, "
        "COALESCE(CONCAT(J.ETABLISSEMENT_ID, ':', J.NUMERO), '-'), COALESCE(CONCAT(S.ETABLISSEMENT_ID, ':', S.NUMERO), '-')) "
        "ORDER BY E.ETABLISSEMENT_ID) FROM ETABLISSEMENTS E LEFT JOIN COMPTES_CG A ON A.COMPTE_CG_ID = E.COMPTE_AVANCE "
        "LEFT JOIN COMPTES_CG P ON P.COMPTE_CG_ID = E.COMPTE_PRLVT LEFT JOIN COMPTES_CG R ON R.COMPTE_CG_ID = "
        "E.COMPTE_REMBOURSEMENT LEFT JOIN COMPTES_CG T ON T.COMPTE_CG_ID = E.COMPTE_TP_ID LEFT JOIN COMPTES_CG J ON "
        "J.COMPTE_CG_ID = E.COMPTE_ETJUM_ID LEFT JOIN COMPTES_CG S ON S.COMPTE_CG_ID = E.COMPTE_SACD",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', ANNEE, ETABLISSEMENT_ID, CODE, VALEUR) ORDER BY ANNEE, CODE) FROM ELEMENTS_FINANCIERS",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', S.SACD_ID, S.SUPPORT_ID, C.NUMERO)) FROM SACD_SUPPORTS S JOIN COMPTES_CG C ON "
        "C.COMPTE_CG_ID = S.COMPTE_SACD_ID",
        "SELECT COUNT(*) FROM SACD_SANS_PJ",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', CATEGORIE_REVENU_ID, CODE) ORDER BY 1) FROM CATEGORIES_REVENUS",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', TARIF_PRELEVEMENT_ID, MONTANT, AUTO) ORDER BY 1) FROM TARIFS_PRELEVEMENTS",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', ECHEANCE_PRELEVEMENT_ID, DATE_REGLEMENT, COALESCE(STOP_ALERTE, '-'), "
        "COALESCE(EXERCICE, '-')) ORDER BY 1) FROM ECHEANCES_PRELEVEMENTS",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', DEBITEUR_ID, NUMERO, NOM, AVANCES_EX_ANT, VERSE, COALESCE(MANDAT_SEPA_ID, '-'), "
        "COALESCE(IF(PRELEVEMENT_DER_ID < 0, 'neg', PRELEVEMENT_DER_ID), '-'), COALESCE(PRELEVEMENT_AVDER_ID, '-')) ORDER BY 1) "
        "FROM DEBITEURS",
        "SELECT GROUP_CONCAT(ID ORDER BY ID) FROM gen_numero_debiteur",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', IF(PRELEVEMENT_ID < 0, 'neg', PRELEVEMENT_ID), DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, "
        "M_PRELEVE, COALESCE(TYPE_SEQUENCE, '-')) ORDER BY DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID) FROM PRELEVEMENTS",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', R.REJET_PRELEVEMENT_ID, IF(R.PRELEVEMENT_ID < 0, 'neg', R.PRELEVEMENT_ID), "
        "COALESCE(R.CREANCE_ID, '-'), COALESCE(P.PRELEVEMENT_ID = R.PRELEVEMENT_ID, 0)) ORDER BY 1) FROM REJETS_PRELEVEMENTS R "
        "LEFT JOIN PRELEVEMENTS P ON P.PRELEVEMENT_ID = R.PRELEVEMENT_ID",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', ELEVE_ID, DEBITEUR_ID) ORDER BY 1) FROM ELEVES",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', MANDAT_SEPA_ID, DEBITEUR_ID, RUM) ORDER BY 1) FROM MANDATS_SEPA",
        "SELECT GROUP_CONCAT(UAI ORDER BY UAI) FROM ETABS_EXPERIMENTATEURS",
        "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', NUMERO) ORDER BY 1) FROM COMPTES_CG WHERE TELEPAIEMENT = 'O'",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', REGISSEUR_ID, NOM, COALESCE(GRADE, '-')) ORDER BY 1) FROM REGISSEURS",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', HABILITATION_VAVUV_ID, TYPE_HABILITATION_ID, NUMERO, OBJET, TRANSFERE, "
        "VALIDATION_CLOTURE, COALESCE(COMPTE_DEPOT_ID, '-'), COALESCE(REGISSEUR_SUPPLEANT_ID, '-')) ORDER BY 1) "
        "FROM HABILITATIONS_REGIES",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', H.HABILITATION_VAVUV_ID, A.NUMERO, S.NUMERO, H.AVANCE) ORDER BY 1) FROM "
        "HABILITATIONS_REGIES_AVANCES H JOIN COMPTES_CG A ON A.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID JOIN COMPTES_CG S ON "
        "S.COMPTE_CG_ID = H.COMPTE_SUIVI_ID",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', H.HABILITATION_VAVUV_ID, A.NUMERO, H.ENCAISSE_MAX) ORDER BY 1) FROM "
        "HABILITATIONS_REGIES_RECETTES H JOIN COMPTES_CG A ON A.COMPTE_CG_ID = H.COMPTE_HABILITATION_ID",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', N.NATURE_DEPENSE_ID, C.NUMERO, N.LIBELLE, N.TRANSFERE) ORDER BY 1) FROM "
        "NATURES_DEPENSES N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', N.NATURE_RECETTE_ID, C.NUMERO, N.CODE) ORDER BY 1) FROM NATURES_RECETTES N "
        "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', M.MOYEN_REGLEMENT_ID, C.NUMERO, M.BORDEREAU, M.NB_CHEQUES_BORDEREAU, M.TRANSFERE) "
        "ORDER BY 1) FROM MOYENS_REGLEMENT M JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID",
        "SELECT GROUP_CONCAT(CONCAT_WS('|', EDITION_DOC_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) ORDER BY 1) FROM EDITION_DOC_VAVUV",
        "SELECT GROUP_CONCAT(ID ORDER BY ID) FROM gen_numero_vavuv",
    };
    QStringList r;
    // The order of the queries is fixed, so line by line two reports answer the same question and
    // a difference points to its table.
    for (const char* sql : requetes) r << db::ScalarString(*c, QString::fromUtf8(sql));
    return r.join(QLatin1Char('\n'));
}

// The checksums of the tables the carry-over reads or writes, as another session sees them.
QString Sommes(const QString& base) {
    // Stricter than Report, since identifiers count too: fit for showing that nothing moved, not
    // for comparing two separate runs. VERSIONS_BASE is included because the keepers' fix adds a
    // row to it. A table that a new step writes has to be added here for the before and after
    // comparison to cover it.
    return SommesDe(base, {"ETABLISSEMENTS", "AGENCES", "TENEURS_COMPTES", "COMPTES_DEPOTS", "COMPTES_CG", "SACD_SUPPORTS",
                           "DEBITEURS", "PRELEVEMENTS", "REJETS_PRELEVEMENTS", "MANDATS_SEPA", "ELEVES", "CATEGORIES_REVENUS",
                           "HABILITATIONS_REGIES", "NATURES_RECETTES", "MOYENS_REGLEMENT", "EDITION_DOC_VAVUV", "REGISSEURS",
                           "ELEMENTS_FINANCIERS", "VERSIONS_BASE", "gen_numero_vavuv", "gen_numero_debiteur"});
}

}  // namespace

// A single run feeds a table of independent queries: each case reads one rule back as text, so a
// broken rule shows by its name while the others are still checked.
TEST(ReportComptabiliteGenerale, CasDesEtapesSurUneExecutionEntiere) {
    DeuxBases b;
    // Must come before Ouvrir, which derives its flags from these rows.
    GrandLivre(b);
    // Held by pointer so that the wizard can be destroyed in the middle of the test, once its
    // session has been questioned.
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->Ouvrir());
    EXPECT_TRUE(w->ledrin.NomenclatureReference);
    // True because 0760001A has PRELEVEMENT at 'O' together with debtors and schedules.
    EXPECT_TRUE(w->ledrin.PrelevementsExistent);
    const ResultatBasculement r = Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren);
    // A failed run would make all the cases below fail as well, so the test stops here and shows
    // the run's own message.
    ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    // Success alone would not reveal a step passed over, so the names recorded by the run are
    // checked one by one.
    for (const char* e : {"maj_teneurs", "MAJAgences", "MAJTeneurs", "MAJPrelevement", "MAJTelepaiement", "MAJEtabCpteSacd",
                          "MAJRegies", "MAJElementsFinanciers"})
        EXPECT_TRUE(r.etapes.contains(QString::fromLatin1(e))) << e;
    // The setting is per session, so it has to be asked on the wizard's connection and before the
    // reset; n and a, opened below, would answer for themselves.
    EXPECT_EQ(valeur(w->poste.conn(), "SELECT @@foreign_key_checks"), "1");
    // Copied now because annee goes away with the wizard on the next line, and the last checks
    // need the value.
    const std::int64_t seed = w->annee.MaxIdCopie;
    w.reset();

    auto n = ouvrir(b.nouvelle);
    auto a = ouvrir(b.ancienne);
    // Each query returns a single text, compared exactly: separators, order and decimals all
    // count.
    struct Cas {
        const char* nom;
        const char* sql;  // on the new base
        const char* attendu;
    };
    // Amounts are expected with the four decimals that the columns give, 1500.5 reading as
    // 1500.5000. Joins are deliberate: an account shown by its number proves that the carried
    // identifier leads to a real row, whereas a dangling one would drop the row or show '-'.
    const Cas cas[] = {
        // The agency: its row with a null date kept null, the CCP left to the new year; every
        // establishment under it.
        {"agence", "SELECT CONCAT_WS('|', AGENCE_ID, DISQUETTE_BDF, NO_AFCM, COALESCE(DATE_AFCM, '-'), GARANTIE_AFCM, "
                   "COALESCE(CCP_ID, '-'), REPRESENTANT_TPG) FROM AGENCES",
         "0760001A|O|AF12|-|1500.5000|-|M. TPG"},
        {"agence de chaque établissement", "SELECT GROUP_CONCAT(DISTINCT COALESCE(AGENCE_ID, '-')) FROM ETABLISSEMENTS",
         "0760001A"},
        // Keepers: three alike give the predefined one; Mayotte's label mended when predefined only;
        // La Réunion and Mayotte with the details the new base delivers.
        {"teneurs", "SELECT GROUP_CONCAT(CONCAT_WS('|', TENEUR_ID, LIBELLE, COALESCE(CODIQUE, '-'), COALESCE(IBAN, '-'), "
                    "PREDEFINI) ORDER BY TENEUR_ID SEPARATOR ' ; ') FROM TENEURS_COMPTES",
         "21|TRÉSORERIE GÉNÉRALE DE MAYOTTE|9760001|FR7610071976000000100000024|O ; 24|TP ROUEN|0760000|"
         "FR7600000000000000000000023|O ; 26|TRÉSORERIE GÉNÉRAL DE MAYOTTE|9760009|-|N ; 27|DRFiP DE LA REUNION|9740000|"
         "FR7610071974000000100000023|O"},
        // Deposit accounts: the one used and the shared one, on the keeper kept; not one no
        // establishment uses, nor one of an establishment left out.
        {"comptes de dépôt", "SELECT GROUP_CONCAT(CONCAT_WS('|', COMPTE_DEPOT_ID, COALESCE(ETABLISSEMENT_ID, '-'), LIBELLE, "
                             "TENEUR_ID, COALESCE(MONTANT_MAX, '-')) ORDER BY 1 SEPARATOR ' ; ') FROM COMPTES_DEPOTS",
         "11|0760001A|COMPTE DU LYCEE|24|1234.5600 ; 12|-|PARTAGE|24|-"},
        {"compte de dépôt de l'établissement",
         "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', COALESCE(COMPTE_DEPOT_ID, '-')) ORDER BY 1) FROM ETABLISSEMENTS",
         "0760001A:11,0760002B:-"},
        {"éléments financiers de 2013", "SELECT GROUP_CONCAT(CONCAT_WS('|', ANNEE, CODE, VALEUR) ORDER BY ANNEE) FROM "
                                        "ELEMENTS_FINANCIERS",
         "2013|R1|12.5000,2017|R2|0.0100"},
        // SACD: the support on its counterpart, and the SACD's account from it; a row without
        // vouchers whose link account has no counterpart is not carried; the twin account found in
        // its own establishment, and none when it has no counterpart.
        {"SACD support", "SELECT CONCAT_WS('|', S.SACD_ID, S.SUPPORT_ID, C.ETABLISSEMENT_ID, C.NUMERO) FROM SACD_SUPPORTS S "
                         "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = S.COMPTE_SACD_ID",
         "0760002B|0760001A|0760001A|5151"},
        {"SACD sans pièce, liaison sans correspondant", "SELECT COUNT(*) FROM SACD_SANS_PJ", "0"},
        {"compte SACD et compte jumeau", "SELECT GROUP_CONCAT(CONCAT_WS('|', E.ETABLISSEMENT_ID, COALESCE(S.NUMERO, '-'), "
                                         "COALESCE(CONCAT(J.ETABLISSEMENT_ID, ':', J.NUMERO), '-')) ORDER BY 1) FROM "
                                         "ETABLISSEMENTS E LEFT JOIN COMPTES_CG S ON S.COMPTE_CG_ID = E.COMPTE_SACD "
                                         "LEFT JOIN COMPTES_CG J ON J.COMPTE_CG_ID = E.COMPTE_ETJUM_ID",
         "0760001A|-|-,0760002B|5151|0760001A:5151"},
        // Direct debits: the settings with their accounts moved (one without counterpart empty).
        {"paramètres de prélèvement",
         "SELECT CONCAT_WS('|', E.PRELEVEMENT, E.PRELEVEMENT_MIN, E.DATE_RECEPT_DEB, A.NUMERO, P.NUMERO, "
         "COALESCE(E.COMPTE_REMBOURSEMENT, '-')) FROM ETABLISSEMENTS E JOIN COMPTES_CG A ON A.COMPTE_CG_ID = E.COMPTE_AVANCE "
         "AND A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID JOIN COMPTES_CG P ON P.COMPTE_CG_ID = E.COMPTE_PRLVT WHERE "
         "E.ETABLISSEMENT_ID = '0760001A'",
         "O|5.5000|2017-09-04|4191|5112|-"},
        {"catégories : celles de la création cèdent la place",
         "SELECT GROUP_CONCAT(CATEGORIE_REVENU_ID ORDER BY 1) FROM CATEGORIES_REVENUS", "4101,4102"},
        {"tarifs", "SELECT GROUP_CONCAT(CONCAT(TARIF_PRELEVEMENT_ID, ':', MONTANT)) FROM TARIFS_PRELEVEMENTS", "4201:120.3500"},
        {"échéances du 31/10/2016, pas du 30/10",
         "SELECT GROUP_CONCAT(CONCAT_WS('|', ECHEANCE_PRELEVEMENT_ID, COALESCE(STOP_ALERTE, '-'), COALESCE(EXERCICE, '-')) "
         "ORDER BY 1) FROM ECHEANCES_PRELEVEMENTS",
         "4002|N|2016,4003|-|-"},
        // Debtors: pupil and consent, 0.01 (not 0.009), a recent mandate; the advance balance
        // carried; the last and previous-to-last debits only when carried.
        {"débiteurs", "SELECT GROUP_CONCAT(CONCAT_WS('|', DEBITEUR_ID, NOM, AVANCES_EX_ANT, VERSE, COALESCE(MANDAT_SEPA_ID, '-'), "
                      "COALESCE(PRELEVEMENT_DER_ID, '-'), COALESCE(PRELEVEMENT_AVDER_ID, '-')) ORDER BY 1 SEPARATOR ' ; ') "
                      "FROM DEBITEURS",
         "4301|ELEVE|10.0000|0.0000|4401|4503|4502 ; 4303|UN CENTIME|0.0100|0.0000|-|-|- ; "
         "4304|MANDAT RECENT|0.0000|0.0000|4402|-|-"},
        {"numéros de débiteur : 125", "SELECT MAX(ID) FROM gen_numero_debiteur", "125"},
        // Debits of the carried schedules and debtors; the one numbered 0 under a negative id; a
        // debit whose debtor stayed behind is not carried.
        {"prélèvements", "SELECT GROUP_CONCAT(CONCAT_WS('|', IF(PRELEVEMENT_ID < 0, 'negatif', PRELEVEMENT_ID), DEBITEUR_ID, "
                         "ECHEANCE_PRELEVEMENT_ID, M_PRELEVE) ORDER BY DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID SEPARATOR ' ; ') "
                         "FROM PRELEVEMENTS",
         "4502|4301|4002|20.0000 ; 4503|4301|4003|29.9900 ; negatif|4304|4003|7.7700"},
        // Rejects: one of a debit left behind dropped; an unknown receivable left empty; the 0 one
        // follows its debit's new id.
        {"rejets", "SELECT GROUP_CONCAT(CONCAT_WS('|', R.REJET_PRELEVEMENT_ID, IF(R.PRELEVEMENT_ID < 0, 'negatif', "
                   "R.PRELEVEMENT_ID), COALESCE(R.CREANCE_ID, '-'), COALESCE(R.ANNULE_AVANCE_OK, '-'), P.DEBITEUR_ID) "
                   "ORDER BY 1) FROM REJETS_PRELEVEMENTS R JOIN PRELEVEMENTS P ON P.PRELEVEMENT_ID = R.PRELEVEMENT_ID",
         "4601|4503|-|O|4301,4603|negatif|-|N|4304"},
        {"élèves des débiteurs portés", "SELECT GROUP_CONCAT(ELEVE_ID) FROM ELEVES", "4701"},
        {"mandats des débiteurs portés", "SELECT GROUP_CONCAT(MANDAT_SEPA_ID ORDER BY 1) FROM MANDATS_SEPA", "4401,4402"},
        // Online payments: the account found, one without counterpart leaves the new settings; the
        // accounts taking online payments; the last receipt number; the trial's list.
        {"télépaiement des établissements",
         "SELECT GROUP_CONCAT(CONCAT_WS('|', E.ETABLISSEMENT_ID, E.TELEPAIEMENT, COALESCE(C.NUMERO, '-'), E.NUM_MAX_TP) "
         "ORDER BY 1) FROM ETABLISSEMENTS E LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = E.COMPTE_TP_ID",
         "0760001A|O|5117|23,0760002B|N|-|0"},
        {"comptes de télépaiement",
         "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', NUMERO)) FROM COMPTES_CG WHERE TELEPAIEMENT = 'O'",
         "0760001A:4672"},
        {"expérimentateurs", "SELECT GROUP_CONCAT(UAI ORDER BY 1) FROM ETABS_EXPERIMENTATEURS", "0760001A,0990099Z"},
        // Cash-office authorisations: the closed one not carried; the RR whose only receipt nature
        // was answered "A supprimer" and the RA without an allowed expense nature deleted with their
        // means; the holders only the deleted or closed name gone.
        {"habilitations", "SELECT GROUP_CONCAT(CONCAT_WS('|', HABILITATION_VAVUV_ID, NUMERO, OBJET, TRANSFERE, "
                          "VALIDATION_CLOTURE, COALESCE(COMPTE_DEPOT_ID, '-'), REGISSEUR_ID, COALESCE(REGISSEUR_SUPPLEANT_ID, "
                          "'-'))) FROM HABILITATIONS_REGIES",
         "3001|7|CANTINE|N|N|-|3101|3102"},
        {"régisseurs", "SELECT GROUP_CONCAT(CONCAT_WS('|', REGISSEUR_ID, NOM, COALESCE(GRADE, '-')) ORDER BY 1) FROM REGISSEURS",
         "3101|DUPONT|SA,3102|MARTIN|-"},
        {"parties", "SELECT CONCAT((SELECT GROUP_CONCAT(HABILITATION_VAVUV_ID) FROM HABILITATIONS_REGIES_AVANCES), '/', "
                    "(SELECT GROUP_CONCAT(HABILITATION_VAVUV_ID) FROM HABILITATIONS_REGIES_RECETTES))",
         "3001/3001"},
        {"natures de dépenses", "SELECT GROUP_CONCAT(CONCAT_WS('|', N.NATURE_DEPENSE_ID, C.NUMERO, N.LIBELLE)) FROM "
                                "NATURES_DEPENSES N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID",
         "3201|6251|DEPLACEMENTS"},
        // 4111 without counterpart goes onto the subdivision root 41110; "indeter" never; 3304 answered
        // "A supprimer".
        {"natures de recettes", "SELECT GROUP_CONCAT(CONCAT_WS('|', N.NATURE_RECETTE_ID, C.NUMERO, N.CODE) ORDER BY 1) FROM "
                                "NATURES_RECETTES N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID",
         "3301|4672|REC,3303|41110|FAM"},
        // Means: 350 cheques become no slip at all (the new account makes none); 120 kept; an
        // account not allowed for means leaves it behind.
        {"moyens de règlement", "SELECT GROUP_CONCAT(CONCAT_WS('|', M.MOYEN_REGLEMENT_ID, C.NUMERO, M.BORDEREAU, "
                                "M.NB_CHEQUES_BORDEREAU) ORDER BY 1) FROM MOYENS_REGLEMENT M JOIN COMPTES_CG C ON "
                                "C.COMPTE_CG_ID = M.COMPTE_CG_ID",
         "3401|5811|N|0,3402|5151|N|120"},
        // Documents: 11 to draw up again (natures left behind), 60 never, another as it was.
        {"documents", "SELECT GROUP_CONCAT(CONCAT_WS('|', EDITION_DOC_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) ORDER BY 1) FROM "
                      "EDITION_DOC_VAVUV",
         "3501|11|A,3503|5|E"},
        {"numéros de régie au-delà du 9 porté", "SELECT GROUP_CONCAT(ID) FROM gen_numero_vavuv", "9"},
    };
    for (const Cas& c : cas) {
        // Names the case in the failure message, which would otherwise show the same source
        // position for them all.
        SCOPED_TRACE(c.nom);
        // EXPECT instead of ASSERT lets the remaining cases run. Both texts are decoded as UTF-8
        // because some expected labels carry accents.
        EXPECT_EQ(db::ScalarString(*n, QString::fromUtf8(c.sql)), QString::fromUtf8(c.attendu));
    }
    // The previous base: its keepers' fix recorded once, its deposit accounts on the keeper kept.
    EXPECT_EQ(valeur(*a, "SELECT GROUP_CONCAT(CONCAT(COMPTE_DEPOT_ID, ':', TENEUR_ID) ORDER BY 1) FROM COMPTES_DEPOTS"),
              "11:24,12:24,13:24,14:24");
    // Keeper 21 started with code 9760000 and another IBAN. The values expected are those the new
    // base delivers for Mayotte under identifier 2, so the correction reaches the previous base
    // too and keeps the identifier 21.
    EXPECT_EQ(valeur(*a, "SELECT CONCAT(IBAN, '|', CODIQUE) FROM TENEURS_COMPTES WHERE TENEUR_ID = 21"),
              "FR7610071976000000100000024|9760001");
    // The row is the trace that the fix has been applied; one row, not two, shows that a single
    // run records it once.
    EXPECT_EQ(valeur(*a, "SELECT COUNT(*) FROM VERSIONS_BASE WHERE VERSION = '15.D'"), "1");
    // Every identifier carried is below the generator's seed.
    for (const char* sql : {"SELECT MAX(DEBITEUR_ID) FROM DEBITEURS", "SELECT MAX(EDITION_DOC_VAVUV_ID) FROM EDITION_DOC_VAVUV",
                            "SELECT MAX(HABILITATION_VAVUV_ID) FROM HABILITATIONS_REGIES",
                            "SELECT MAX(REJET_PRELEVEMENT_ID) FROM REJETS_PRELEVEMENTS"})
        EXPECT_LE(db::ScalarInteger(*n, QString::fromUtf8(sql)), seed) << sql;
    // Both bases are checked because the run writes to both, the previous one through its keepers
    // and deposit accounts.
    qor::testing::ExpectBooksBalanced(*n);
    qor::testing::ExpectBooksBalanced(*a);
}

// Shows that an interrupted run leaves no trace and needs no cleaning up: the reference is a full
// run on another pair of bases, and the resumed run has to give the same report.
TEST(ReportComptabiliteGenerale, TueApresLesRegiesLesDeuxBasesIntactesPuisRepris) {
    // What an uninterrupted run carries.
    QString temoin;
    {
        // A separate pair, filled by the same function, so that the reference run does not touch
        // the bases that will be interrupted. The block releases it before the second pair is
        // created.
        DeuxBases t;
        GrandLivre(t);
        auto w = std::make_unique<Assistant>(t);
        ASSERT_TRUE(w->Ouvrir());
        ASSERT_TRUE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren).reussi);
        w.reset();
        temoin = Report(t.nouvelle);
    }
    DeuxBases b;
    GrandLivre(b);
    // Taken after the fixture but before the wizard opens, so anything the opening itself left
    // behind would also show as a difference.
    const QString ancienneAvant = Sommes(b.ancienne), nouvelleAvant = Sommes(b.nouvelle);
    {
        // The inner block destroys the wizard and its dead connections before the bases are looked
        // at and the run is started again.
        auto w = std::make_unique<Assistant>(b);
        ASSERT_TRUE(w->Ouvrir());
        // The hook receives the name of each step as it ends and cuts both connections after
        // MAJRegies, with work pending in both bases. The server rolls back what a lost connection
        // had not committed, so a step that committed on its own account would show in the
        // checksums. Capturing by reference is sound because Executer returns before the block
        // ends.
        w->ledrin.ApresEtape = [&](const QString& etape) {
            if (etape == QLatin1String("MAJRegies")) TuerLesDeuxConnexions(*w);
        };
        // The loss must come back as an unsuccessful result, not as an exception leaving Executer.
        // EXPECT keeps the test going, as the state of the bases is what matters next.
        EXPECT_FALSE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren).reussi);
    }
    // Both bases as they were: the keepers' fix went with its version row, the repointed deposit
    // accounts with it.
    EXPECT_EQ(Sommes(b.nouvelle), nouvelleAvant);
    // The previous base is the less obvious half: a run that wrote to it separately could leave it
    // corrected while the new base was rolled back.
    EXPECT_EQ(Sommes(b.ancienne), ancienneAvant);
    // With no row for 15.D, the next run finds the fix still to be made and applies it from the
    // start.
    EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT COUNT(*) FROM VERSIONS_BASE WHERE VERSION = '15.D'"), "0");

    // A new wizard goes through the whole opening again on the same two bases, with nothing
    // repaired between the two attempts.
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->Ouvrir());
    ASSERT_TRUE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren).reussi);
    EXPECT_EQ(valeur(w->poste.conn(), "SELECT @@foreign_key_checks"), "1");
    w.reset();
    // Compared by report and not by checksum, since the accounts receive other identifiers in each
    // run and just their numbers can be expected to agree.
    EXPECT_EQ(Report(b.nouvelle), temoin);
    qor::testing::ExpectBooksBalanced(*ouvrir(b.nouvelle));
    qor::testing::ExpectBooksBalanced(*ouvrir(b.ancienne));
}

// Exercises two ledrin methods alone, without Executer, on states that a full run would not reach
// one after the other.
TEST(ReportComptabiliteGenerale, PrelevementsExistentEtNumerosDeRegie) {
    DeuxBases b;
    Assistant w(b);
    // Connecting is enough here; Ouvrir would already call ExistePrelevements before the cases are
    // laid out.
    ASSERT_TRUE(w.annee.Connexion());
    // The cases are written from another session than the one that ExistePrelevements reads from,
    // so each statement has to be committed before the call.
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    // A direct-debit establishment counts only once it has a debtor or a schedule; one outside the
    // general accounts never.
    struct Cas {
        const char* nom;
        const char* sql;
        bool existent;
    };
    // The cases build on one another and their order matters: nothing is undone between them. DO 0
    // changes nothing and tests the base as delivered; the second case switches 0760001A to direct
    // debits, the third adds a debtor elsewhere and must still give false, and the schedule of the
    // fourth, on 0760001A, turns the answer to true.
    const Cas cas[] = {
        {"aucun établissement en prélèvement", "DO 0", false},
        {"en prélèvement sans débiteur ni échéance", "UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0760001A'",
         false},
        {"un débiteur d'un établissement hors comptabilité générale",
         "INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM) VALUES (1, '0760002B', 'X')", false},
        {"une échéance", "INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT) VALUES "
                         "(2, '0760001A', '2017-01-05')",
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        a->Execute(QString::fromUtf8(c.sql));
        EXPECT_EQ(w.ledrin.ExistePrelevements(), c.existent);
        // The member is checked as well as the returned value, because Ouvrir ignores the latter
        // and the run is left with the member.
        EXPECT_EQ(w.ledrin.PrelevementsExistent, c.existent);
    }
    // The cash-office numbers: nothing without an authorisation carried; never lowered nor repeated.
    auto n = ouvrir(b.nouvelle);
    // Reads the whole list of numbers, not just the highest, so a repeated or an extra row is seen
    // too. An empty table would give null, written here as '-'.
    const auto numeros = [&] { return valeur(*n, "SELECT COALESCE(GROUP_CONCAT(ID ORDER BY ID), '-') FROM gen_numero_vavuv"); };
    // The new base may already hold numbers, so the expectations are built on what is found and
    // not on an empty table.
    const QString avant = numeros();
    // Zero stands for a run that carried no authorisation; the call must then add no row, not even
    // a 0.
    w.ledrin.NumeroVavuvMax = 0;
    w.ledrin.InitNumeroVavuv();
    EXPECT_EQ(numeros(), avant);
    // Places the counter at 9 by hand. The two calls that follow, with 5 and then 9, must both
    // leave it alone: 5 would take the numbering back, and 9 is already there.
    n->Execute("INSERT INTO gen_numero_vavuv (ID) VALUES (9)");
    w.ledrin.NumeroVavuvMax = 5;
    w.ledrin.InitNumeroVavuv();
    w.ledrin.NumeroVavuvMax = 9;
    w.ledrin.InitNumeroVavuv();
    // Just one 9 is expected after the two calls: alone if the table was empty, otherwise at the
    // end of the numbers found at the start.
    EXPECT_EQ(numeros(), avant == "-" ? QString("9") : avant + ",9");
    // Above the 9 already present, so a row is added this time; the 9 stays beside it and the list
    // ends with "9,12".
    w.ledrin.NumeroVavuvMax = 12;
    w.ledrin.InitNumeroVavuv();
    EXPECT_TRUE(numeros().endsWith("9,12"));
}
