// The new year's chart of accounts built from the new plan and the previous accounts, on two real
// bases: subdivisions, an annex's cash accounts, link accounts and the moved accounts.
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/row_copy.h"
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

// The previous plan and accounts of the agency, the new plan, and in the new base the agency and an
// annex already carried.
void PlansEtComptes(const DeuxBases& b) {
    // Both years get a plan of five or six references whose identifiers share nothing (99011 and
    // up before, 99021 and up after), so a reference of one year can only be matched with the
    // other's by its number.
    auto a = ouvrir(b.ancienne);
    // Reference checks go off for this session only, which lets rows go in whatever their order:
    // account 101 names 104 as its link account before 104 is inserted.
    a->Execute("SET SESSION foreign_key_checks = 0");
    // A small plan of its own in both years.
    a->Execute("DELETE FROM COMPTES_REFERENCES_PLAN");
    a->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) VALUES "
               "(99011, '4111', 'FAMILLES', 'A'), (99012, '4012', 'FOURNISSEURS', 'A'), (99013, '5151', 'TRESOR', 'A'), "
               "(99014, '4671', 'AUTRES', 'A'), (99015, '6999', 'ABANDONNE', 'A')");
    // Each account sets up one case. 101 is not subdivided and links to 4671, which will change
    // number; 102 is a subdivision linked to 5151, which keeps its number; 106 is already in the
    // new base; 107 hangs on reference 6999, which the new plan drops. The spaces ending 101's
    // label must be gone from the carried account.
    a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, SUBDIVISION, "
               "CLASSE, COMPTE_LIAISON) VALUES "
               "(101, '0760001A', 99011, '4111', 'FAMILLES DU LYCEE  ', 'N', '4', 104), "
               "(102, '0760001A', 99012, '40121', 'PAPETERIE', 'O', '4', 103), "
               "(105, '0760001A', 99012, '40122', 'CANTINE', 'O', '4', NULL), "
               "(106, '0760001A', 99012, '40123', 'DEJA LA', 'O', '4', NULL), "
               "(103, '0760001A', 99013, '5151', 'TRESOR', 'N', '5', NULL), "
               "(104, '0760001A', 99014, '4671', 'AUTRES', 'N', '4', NULL), "
               "(107, '0760001A', 99015, '6999', 'ABANDONNE', 'N', '6', NULL)");
    auto n = ouvrir(b.nouvelle);
    n->Execute("SET SESSION foreign_key_checks = 0");
    // The annex has the agency's AGENCE_ID but TYPE_STRUCTURE 3 and no account of the previous
    // year, so whatever accounts it ends up with come from the new plan alone.
    n->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
               "TYPE_STRUCTURE) VALUES ('0760001A', 101, '0760001A', 'AGENCE', 'O', 'O', 1), "
               "('0760005E', 105, '0760001A', 'ANNEXE', 'O', 'O', 3)");
    n->Execute("DELETE FROM AUTORISE_COMPTE");
    n->Execute("DELETE FROM COMPTES_REFERENCES_PLAN");
    // Against the previous plan, 6999 is gone, while 5811 and 1851 are new and have no previous
    // account to start from. The label of 4111 differs between the years, so that a carried label
    // can be told from one taken from the new reference.
    n->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) VALUES "
               "(99021, '4111', 'FAMILLES NOUVEAU', 'A'), (99022, '4012', 'FOURNISSEURS', 'A'), (99023, '5151', 'TRESOR', 'A'), "
               "(99024, '4671', 'AUTRES', 'A'), (99025, '5811', 'CAISSE PRINCIPAL', 'A'), (99026, '1851', 'LIAISON', 'A')");
    // "SUB" on 4111, 4012 and 4671 is what makes an undivided account come out subdivided, its
    // number followed by 0. 5151 has no "SUB" and keeps its number; its "MVTAG" matters later, for
    // the moved accounts.
    n->Execute("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (99021, 'SUB'), (99022, 'SUB'), "
               "(99024, 'SUB'), (99023, 'MVTAG')");
    // Account 40123 is there before the run, under an identifier far above the others. The test
    // leaves identifiers from 900000 up out of its check of MaxIdCopie because of this row.
    n->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, SUBDIVISION, "
               "CLASSE) VALUES (900001, '0760001A', 99022, '40123', 'DEJA LA', 'O', '4')");
}

}  // namespace

// Runs the chart's rollover once over the prepared plans, compares the accounts one by one with a
// table, then builds the list of moved accounts from that same result. The second half therefore
// depends on the accounts left by the first.
TEST(PlanComptable, ComptesSubdivisionsAnnexeEtLiaisons) {
    DeuxBases b;
    PlansEtComptes(b);
    Assistant w(b);
    // The wizard must be connected to both bases before a step is called on its ledger module;
    // ASSERT ends the test here, since the later steps would have nothing to work on.
    ASSERT_TRUE(w.annee.Connexion());
    auto n = ouvrir(b.nouvelle);
    n->Execute("SET SESSION foreign_key_checks = 0");
    w.ledrin.MAJPlanComptable();

    // One account looked up by establishment and number; nom only labels the failure message, and
    // is left empty when the case goes with the one above it.
    struct Attendu {
        const char* nom;
        const char* etab;
        const char* numero;
        const char* ligne;  // "LIBELLE|SUBDIVISION|CLASSE|number of the link account"; nullptr: absent
    };
    const Attendu cas[] = {
        {"4111 non subdivisé sous une référence SUB : 41110 O, son libellé", "0760001A", "41110", "FAMILLES DU LYCEE|O|4|"},
        {"l'ancien 4111 n'est pas refait", "0760001A", "4111", nullptr},
        {"deux subdivisions gardent leur numéro", "0760001A", "40121", "PAPETERIE|O|4|5151"},
        {"", "0760001A", "40122", "CANTINE|O|4|"},
        {"une troisième déjà là n'est pas refaite", "0760001A", "40123", "DEJA LA|O|4|"},
        {"sans SUB : le numéro et le libellé de la référence", "0760001A", "5151", "TRESOR|N|5|"},
        {"4671 non subdivisé sous une référence SUB", "0760001A", "46710", nullptr},
        {"référence absente du nouveau plan : rien", "0760001A", "6999", nullptr},
        {"sans ancien compte : un compte de la référence", "0760001A", "5811", "CAISSE PRINCIPAL|N|5|"},
        {"annexe : 581 gardé", "0760005E", "5811", "CAISSE PRINCIPAL|N|5|"},
        {"annexe : les autres comptes de classe 5 ôtés", "0760005E", "5151", nullptr},
        {"annexe : SUB donne le numéro suivi de 0", "0760005E", "41110", "FAMILLES NOUVEAU|O|4|"},
    };
    // 46710 comes from the previous 4671 (not subdivided) under a SUB reference: its own number + "0".
    for (const Attendu& c : cas) {
        SCOPED_TRACE(c.nom);
        SCOPED_TRACE(c.numero);
        // The LEFT JOIN keeps an account without a link account, and COALESCE is needed because
        // CONCAT gives NULL as soon as one argument is NULL: without it, an account with no link
        // would look the same as an absent one.
        const QString ligne = db::ScalarString(
            *n,
            "SELECT CONCAT(C.LIBELLE, '|', C.SUBDIVISION, '|', C.CLASSE, '|', COALESCE(L.NUMERO, '')) FROM COMPTES_CG C "
            "LEFT JOIN COMPTES_CG L ON L.COMPTE_CG_ID = C.COMPTE_LIAISON WHERE C.ETABLISSEMENT_ID = :e AND C.NUMERO = :n",
            {{"e", QString::fromUtf8(c.etab)}, {"n", QString::fromUtf8(c.numero)}});
        if (QString::fromUtf8(c.numero) == "46710") {
            // The link of 4111 pointed at 4671, which the new year numbers 46710: no counterpart, left empty.
            EXPECT_EQ(ligne, "AUTRES|O|4|");
            continue;
        }
        // An account that does not exist yields no row, read as an empty string and compared with
        // an empty QString. An existing one cannot be mistaken for it, as its text holds at least
        // the separators.
        EXPECT_EQ(ligne, c.ligne ? QString::fromUtf8(c.ligne) : QString());
    }
    // Every new account's identifier is below the generator's seed.
    EXPECT_GE(w.ledrin.MaxIdCopie, db::ScalarInteger(*n, "SELECT MAX(COMPTE_CG_ID) FROM COMPTES_CG WHERE COMPTE_CG_ID < 900000"));
    // No account is built twice.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0760001A'"), 8);

    // The moved accounts: the establishment's own but class 5 and 185, the agency's MVTAG ones; twice
    // adds nothing.
    w.ledrin.InitComptesMouvementes();
    const auto avant = db::ScalarInteger(*n, "SELECT COUNT(*) FROM COMPTES_MOUVEMENTES");
    w.ledrin.InitComptesMouvementes();
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM COMPTES_MOUVEMENTES"), avant);
    // Six of the agency's eight accounts are expected. 5811 is of class 5 and its reference has no
    // "MVTAG", 1851 begins with 185: both stay out. 5151 is of class 5 too, but "MVTAG" brings it
    // in.
    EXPECT_EQ(db::ScalarString(*n, "SELECT GROUP_CONCAT(C.NUMERO ORDER BY C.NUMERO) FROM COMPTES_MOUVEMENTES M JOIN "
                                   "COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID WHERE M.ETAB_ID = 101"),
              "40121,40122,40123,41110,46710,5151");
    // The annex is not listed without an establishment carrying it.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM COMPTES_MOUVEMENTES WHERE ETAB_ID = 105"), 0);
}

namespace {

// Balances of the previous year: the agency 1851 debit 30, 1852 credit 30, 5151 debit 100, 5411
// credit 40 and a 5300 balanced; the annex a 5151 debit the new year does not keep for it; an
// establishment whose accounts all balance.
void Soldes(const DeuxBases& b) {
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0760002B'");
    a->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
               "TYPE_STRUCTURE) VALUES ('0760005E', 105, '0760001A', 'ANNEXE', 'O', 'O', 3)");
    // All these accounts name the same reference 1, so the balances can find their new account
    // only by establishment and number.
    a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, CLASSE) VALUES "
               "(201, '0760001A', 1, '1851', '1'), (202, '0760001A', 1, '1852', '1'), (203, '0760001A', 1, '5151', '5'), "
               "(204, '0760001A', 1, '5411', '5'), (205, '0760001A', 1, '5300', '5'), (206, '0760005E', 1, '5151', '5'), "
               "(207, '0760002B', 1, '5151', '5')");
    // Balances are the sum of debits less the sum of credits, NULL counting for nothing: 203 gives
    // 150 - 50 = 100 debit, 204 gives 10 - 50 = 40 credit, 205 gives 20 - 20 = 0. 206 leaves 12.5
    // debit on the annex and 207 leaves nothing.
    a->Execute("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, DEBIT, CREDIT) VALUES "
               "(1, 1, 201, 30, NULL), (2, 1, 202, NULL, 30), (3, 2, 203, 150, NULL), (4, 2, 203, NULL, 50), "
               "(5, 3, 204, 10, 50), (6, 3, 205, 20, 20), (7, 4, 206, 12.5, NULL), (8, 5, 207, 7, 7)");
    auto n = ouvrir(b.nouvelle);
    n->Execute("SET SESSION foreign_key_checks = 0");
    n->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
               "TYPE_STRUCTURE) VALUES ('0760001A', 101, '0760001A', 'AGENCE', 'O', 'O', 1), "
               "('0760002B', 102, '0760001A', 'LYCEE B', 'O', 'O', 1), ('0760005E', 105, '0760001A', 'ANNEXE', 'O', 'O', 3)");
    n->Execute("SET SESSION foreign_key_checks = 1");
}

// Adds the accounts to the new base under consecutive identifiers starting at base, their class
// being the first digit of the number ("5411" gives 5, "890" gives 8). MIN over the plan returns a
// single row, hence one account per number, on a reference that exists: the caller's session still
// checks references.
void Comptes(db::Connection& n, const char* etab, const QStringList& numeros, int base) {
    for (const QString& num : numeros)
        n.Execute(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, CLASSE) "
                                 "SELECT %1, '%2', MIN(COMPTE_REFERENCE_ID), '%3', '%4' FROM COMPTES_REFERENCES_PLAN")
                      .arg(base++)
                      .arg(QString::fromUtf8(etab), num, num.left(1)));
}

}  // namespace

// Checks that each balance left by the previous year becomes an entry of its own with two lines,
// the account on its side and 890 on the opposite side, and that balances of zero or without an
// account in the new year write nothing.
TEST(BilanEntree, SoldesEn185Et5EquilibresSur890) {
    DeuxBases b;
    Soldes(b);
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    auto n = ouvrir(b.nouvelle);
    // 5300 and 0760002B's 5151 do exist in the new year, so their absence from the entries can
    // only come from their zero balance. The annex, on the contrary, is given 890 alone: its 12.5
    // has no 5151 to go to.
    Comptes(*n, "0760001A", {"1851", "1852", "5151", "5411", "5300", "890"}, 5001);
    Comptes(*n, "0760002B", {"5151", "890"}, 5101);
    Comptes(*n, "0760005E", {"890"}, 5201);
    // A round start value makes the numbering easy to follow: the first entry must get 60001.
    w.ledrin.MaxIdCopie = 60000;
    w.ledrin.MAJBilanEntree();

    // Within this test the name hides the Ligne that the row copy's callback receives further
    // down.
    struct Ligne {
        const char* etab;
        int brouillard;
        const char* compte;
        const char* debit;
        const char* credit;
    };
    // Entries are numbered within the agency in the order of the account numbers. Each balances by
    // itself, so 890 is not netted across them: it is credited 30 and 100, debited 30 and 40, and
    // keeps a credit of 60.
    const Ligne attendu[] = {
        {"0760001A", 1, "1851", "30.0000", ""},   {"0760001A", 1, "890", "", "30.0000"},
        {"0760001A", 2, "1852", "", "30.0000"},   {"0760001A", 2, "890", "30.0000", ""},
        {"0760001A", 3, "5151", "100.0000", ""},  {"0760001A", 3, "890", "", "100.0000"},
        {"0760001A", 4, "5411", "", "40.0000"},   {"0760001A", 4, "890", "40.0000", ""},
    };
    // COALESCE turns the unused side into an empty text, so the comparison also requires that side
    // to be NULL: a stored zero would read "0.0000". The order by line number puts the account
    // before its 890.
    auto q = db::OpenStatement(*n, "SELECT E.ETABLISSEMENT_ID, E.NUMERO_BROUILLARD, C.NUMERO, COALESCE(L.DEBIT, ''), "
                                   "COALESCE(L.CREDIT, ''), E.ORIGINE, E.BILAN_ENTREE, L.REFERENCE FROM ECRITURES E JOIN "
                                   "LIGNES_ECRITURES L ON L.ECRITURE_ID = E.ECRITURE_ID JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                                   "L.COMPTE_CG_ID ORDER BY E.ETABLISSEMENT_ID, E.NUMERO_BROUILLARD, L.NUMERO_LIGNE");
    int i = 0;
    for (q->First(); !q->Eof(); q->Next(), ++i) {
        // Stops before reading beyond the eight expected rows if the rollover wrote more; the
        // count after the loop catches the case where it wrote fewer.
        ASSERT_LT(i, 8);
        SCOPED_TRACE(i);
        EXPECT_EQ(q->Fields(0).AsString(), attendu[i].etab);
        EXPECT_EQ(q->Fields(1).AsInteger(), attendu[i].brouillard);
        EXPECT_EQ(q->Fields(2).AsString(), attendu[i].compte);
        EXPECT_EQ(q->Fields(3).AsString(), attendu[i].debit);
        EXPECT_EQ(q->Fields(4).AsString(), attendu[i].credit);
        EXPECT_EQ(q->Fields(5).AsString(), "BE");
        EXPECT_EQ(q->Fields(6).AsString(), "O");
        EXPECT_EQ(q->Fields(7).AsString(), "BILAN D'ENTREE");
    }
    EXPECT_EQ(i, 8);
    // The annex's 5151 has no counterpart: no entry, nothing else for the balanced establishment.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM ECRITURES WHERE ETABLISSEMENT_ID <> '0760001A'"), 0);
    // Identifiers follow one another from the start value, and the start value ends at the last.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT MIN(ECRITURE_ID) FROM ECRITURES"), 60001);
    // Entries and lines draw on one counter: 4 entries and 8 lines take 60001 to 60012. Code that
    // runs afterwards can go on from MaxIdCopie without meeting an identifier already used.
    EXPECT_EQ(w.ledrin.MaxIdCopie, 60000 + 4 + 8);
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT GREATEST(MAX(L.LIGNE_ECRITURE_ID), MAX(L.ECRITURE_ID)) FROM LIGNES_ECRITURES L"),
              w.ledrin.MaxIdCopie);
    // The entries are dated inside the new exercise: the day of the change, or the exercise's bound
    // nearest to it (a change made after the year's end dates them 31 December).
    const int annee = static_cast<int>(db::ScalarInteger(*n, "SELECT ANNEE_EXERCICE FROM CONSTANTES"));
    // For exercise 2018, a run on 15 May 2018 expects that very day, one in 2019 expects
    // 2018-12-31 and one in 2017 expects 2018-01-01.
    const QDate jour = std::clamp(QDate::currentDate(), QDate(annee, 1, 1), QDate(annee, 12, 31));
    // DISTINCT leaves one date only if all the entries share it; a second date would lengthen the
    // text and fail the comparison.
    EXPECT_EQ(db::ScalarString(*n, "SELECT GROUP_CONCAT(DISTINCT DATE_FORMAT(DATE_SAISIE, '%Y-%m-%d')) FROM ECRITURES"),
              jour.toString(Qt::ISODate));
    qor::testing::ExpectBooksBalanced(*n);
}

// Checks that a balance with no 890 to face it stops the step with an error that names both the
// establishment and the missing account, so that the user knows where to create it.
TEST(BilanEntree, SansCompte890LeBasculementSArreteEnNommantLEtablissement) {
    DeuxBases b;
    Soldes(b);
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    auto n = ouvrir(b.nouvelle);
    Comptes(*n, "0760001A", {"1851", "1852", "5151", "5411", "890"}, 5001);
    Comptes(*n, "0760002B", {"5151"}, 5101);
    // 0760002B's 5151 is balanced: it needs no 890. Make it owe something.
    auto a = ouvrir(b.ancienne);
    a->Execute("UPDATE LIGNES_ECRITURES SET DEBIT = 9 WHERE LIGNE_ECRITURE_ID = 8");
    try {
        w.ledrin.MAJBilanEntree();
        // Reached only when the call returns without throwing, which must count as a failure here.
        ADD_FAILURE() << "no 890 went through";
    } catch (const EQorError& e) {
        EXPECT_TRUE(e.Message().contains("0760002B")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("890"));
    }
    // No line on no account (the wizard's rollback takes back the agency's entries written before).
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID IS NULL"), 0);
}

namespace {

// Receivables of the previous year on accounts with and without a counterpart allowed to carry them.
void Creances(const DeuxBases& b) {
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0760002B'");
    // These accounts share reference 1 as well, so their counterparts are found by number and
    // establishment. 4119 (account 105) is left out of the new plan on purpose.
    a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, CLASSE) VALUES "
               "(101, '0760001A', 1, '4111', '4'), (103, '0760001A', 1, '4112', '4'), (104, '0760002B', 1, '4112', '4'), "
               "(105, '0760001A', 1, '4119', '4')");
    // C2 is partly collected and C5 fully (50 of 50, see its version), which decides whether they
    // are carried. C4 arrives with a COMPTE_RECEPTIONNE of its own, "X", which the rollover must
    // replace with the number of the account it could not match.
    a->Execute("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EXERCICE, MONTANT_REALISE, NUMERO_ELEVE, "
               "FACTURE, COMPTE_RECEPTIONNE) VALUES "
               "(1, 'C1', '1', '0760001A', 2017, 0, '123456', NULL, NULL), (2, 'C2', '2', '0760002B', 2017, 10, NULL, '', NULL), "
               "(3, 'C3', '2', '0760001A', 2017, 0, '1234567', NULL, NULL), (4, 'C4', '2', '0760001A', 2017, 0, NULL, NULL, 'X'), "
               "(5, 'C5', '2', '0760001A', 2017, 50, NULL, NULL, NULL), (7, 'C7', '4', '0760001A', 2017, 0, NULL, 'F1  ', NULL), "
               "(8, 'C8', '4', '0760001A', 2017, 0, NULL, 'F2', NULL)");
    // Receivable 1 has two versions: 11 is current, 10 is archived with another amount, and only
    // 11 may be carried. Versions 17 and 18 name external revenues 9001 and 9002, of which only
    // 9001 exists.
    a->Execute("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, ARCHIVE, ANNULEE, "
               "NO_VERSION, RECETTE_EXT_RECEPT_ID, DEBITEUR) VALUES "
               "(11, 1, 101, 100, 'N', 'N', 2, NULL, 'DURAND  '), (10, 1, 101, 90, 'O', 'N', 1, NULL, 'DURAND'), "
               "(12, 2, 104, 100, 'N', 'N', 1, NULL, NULL), (13, 3, 103, 100, 'N', 'N', 1, NULL, NULL), "
               "(14, 4, 105, 100, 'N', 'N', 1, NULL, NULL), (15, 5, 101, 50, 'N', 'N', 1, NULL, NULL), "
               "(17, 7, 101, 100, 'N', 'N', 1, 9001, NULL), (18, 8, 101, 100, 'N', 'N', 1, 9002, NULL)");
    a->Execute("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, ETABLISSEMENT_ID, EXERCICE, MONTANT, "
               "DEBITEUR, OPERATION_BUDGETAIRE_ID) VALUES (9001, 'F1', '0760001A', 2017, 100, 'GRETA', 555)");
    // The update on a duplicate key lets the insert succeed whether or not the base already comes
    // with these two steps.
    a->Execute("INSERT INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'RELANCE'), (2, 'MISE EN DEMEURE') "
               "ON DUPLICATE KEY UPDATE LIBELLE = VALUES(LIBELLE)");
    a->Execute("INSERT INTO LETTRES_RELANCES (LETTRE_RELANCE_ID, LIBELLE, TEXTE) VALUES (77, 'RAPPEL', 'Merci')");
    // Edition 31 has letter 0, which stands for no letter, 32 has a real one, and 35 belongs to
    // receivable 5, which is paid and not carried: the edition must stay behind with it.
    a->Execute("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, LETTRE_RELANCE_ID) "
               "VALUES (31, 1, 1, 0), (32, 1, 2, 77), (35, 5, 1, NULL)");
    auto n = ouvrir(b.nouvelle);
    n->Execute("SET SESSION foreign_key_checks = 0");
    n->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
               "TYPE_STRUCTURE) VALUES ('0760001A', 101, '0760001A', 'AGENCE', 'O', 'O', 1), "
               "('0760002B', 102, '0760001A', 'LYCEE B', 'O', 'O', 1)");
    n->Execute("DELETE FROM AUTORISE_COMPTE");
    n->Execute("DELETE FROM COMPTES_REFERENCES_PLAN");
    n->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) VALUES "
               "(99021, '4111', 'FAMILLES', 'A'), (99022, '4112', 'AGENCE', 'A')");
    // "CREET" lets 4111 carry the receivables of the establishments, "CREAG" keeps 4112 for the
    // agency's own.
    n->Execute("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (99021, 'CREET'), (99022, 'CREAG')");
    // 0760002B does have a 4112 in the new year, so when its receivable is put on hold, the reason
    // is the authorisation and not a missing account.
    n->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, CLASSE) VALUES "
               "(5001, '0760001A', 99021, '4111', '4'), (5002, '0760001A', 99022, '4112', '4'), "
               "(5003, '0760002B', 99022, '4112', '4')");
    n->Execute("SET SESSION foreign_key_checks = 1");
}

}  // namespace

// Follows each receivable from the previous year to its new row: carried on an account, put on
// hold under its old account number, or left behind when paid; with it go its external revenue and
// its litigation editions.
TEST(Creances, ReportEnAttenteCompteEleveRecetteExterneEtContentieux) {
    DeuxBases b;
    Creances(b);
    // A second receivable of invoice F1 names the same external revenue.
    {
        // The braces end this session before the wizard opens its own connections.
        auto a = ouvrir(b.ancienne);
        a->Execute("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EXERCICE, MONTANT_REALISE, FACTURE) "
                   "VALUES (9, 'C9', '4', '0760001A', 2017, 0, 'F1')");
        a->Execute("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, ARCHIVE, ANNULEE, "
                   "NO_VERSION, RECETTE_EXT_RECEPT_ID) VALUES (19, 9, 101, 30, 'N', 'N', 1, 9001)");
    }
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    auto n = ouvrir(b.nouvelle);
    w.ledrin.NomenclatureReference = true;
    w.ledrin.MaxIdCopie = 0;
    // The letters go before the receivables, since the litigation editions carried with these
    // refer to them.
    w.ledrin.MAJLettresRelances();
    w.ledrin.MAJCreances({});

    struct Attendu {
        const char* nom;
        int creance;
        const char* ligne;  // EN_ATTENTE|COMPTE_RECEPTIONNE|NUMERO_ELEVE|FACTURE|account|RECETTE_EXT|DEBITEUR; nullptr: absent
    };
    // The student number shows two cases: "123456" is kept whole, while the seven digits of
    // "1234567" are reduced to the last five, "34567". Texts lose their trailing spaces: "DURAND
    // " becomes "DURAND" and invoice "F1  " becomes "F1".
    const Attendu cas[] = {
        {"compte correspondant CREET, version courante", 1, "N||123456||4111||DURAND"},
        {"CREAG hors agence : en attente sous l'ancien numéro", 2, "O|4112|||||"},
        {"CREAG pour l'agence", 3, "N||34567||4112||"},
        {"sans correspondant : en attente", 4, "O|4119|||||"},
        {"soldée : pas reportée", 5, nullptr},
        {"sa recette externe reportée avec elle", 7, "N|||F1|4111|9001|"},
        {"recette externe absente : la facture seule", 8, "N|||F2|4111||"},
        {"seconde créance de la facture : la même recette", 9, "N|||F1|4111|9001|"},
    };
    for (const Attendu& c : cas) {
        SCOPED_TRACE(c.nom);
        // CONCAT_WS skips NULL arguments instead of returning NULL, which would shift the later
        // fields to the left; COALESCE keeps each field in its place. A receivable on hold has no
        // account, hence the LEFT JOIN.
        const QString ligne = db::ScalarString(
            *n,
            "SELECT CONCAT_WS('|', C.EN_ATTENTE, COALESCE(C.COMPTE_RECEPTIONNE, ''), COALESCE(C.NUMERO_ELEVE, ''), "
            "COALESCE(C.FACTURE, ''), COALESCE(K.NUMERO, ''), COALESCE(V.RECETTE_EXT_RECEPT_ID, ''), COALESCE(V.DEBITEUR, '')) "
            "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID LEFT JOIN COMPTES_CG K ON "
            "K.COMPTE_CG_ID = V.COMPTE_CG_ID WHERE C.CREANCE_ID = :c",
            {{"c", c.creance}});
        EXPECT_EQ(ligne, c.ligne ? QString::fromUtf8(c.ligne) : QString());
    }
    // One version each, the current one; the external revenue, carried once, loses its budget operation.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE CREANCE_ID = 1"), 1);
    // Receivables 7 and 9 both name revenue 9001: the second must find the row the first brought
    // over, neither copying it again nor losing its link.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM RECETTES_EXT_RECEPTIONNEES"), 1);
    EXPECT_EQ(db::ScalarString(*n, "SELECT CONCAT(DEBITEUR, '|', COALESCE(OPERATION_BUDGETAIRE_ID, '')) FROM "
                                   "RECETTES_EXT_RECEPTIONNEES WHERE RECETTE_EXT_RECEPT_ID = 9001"),
              "GRETA|");
    // Litigation: no letter stays empty; a letter goes with its label.
    EXPECT_EQ(db::ScalarString(*n, "SELECT GROUP_CONCAT(CONCAT(E.EDITION_CONTENTIEUX_ID, ':', COALESCE(L.LIBELLE, '-')) "
                                   "ORDER BY E.EDITION_CONTENTIEUX_ID) FROM EDITIONS_CONTENTIEUX E LEFT JOIN LETTRES_RELANCES L "
                                   "ON L.LETTRE_RELANCE_ID = E.LETTRE_RELANCE_ID"),
              "31:-,32:RAPPEL");
    // Receivables and revenues keep their identifiers, so the counter, started at 0, must have
    // risen at least to the highest one carried, 9001; otherwise new rows could take numbers
    // already in use.
    EXPECT_GE(w.ledrin.MaxIdCopie, 9001);
    qor::testing::ExpectBooksBalanced(*n);
}

// With NomenclatureReference false no account is matched, not even 4111, which the same data
// carries under "CREET" when it is true: everything unpaid goes on hold with no account.
TEST(Creances, SansNomenclatureDeReferenceToutEnAttente) {
    DeuxBases b;
    Creances(b);
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    w.ledrin.NomenclatureReference = false;
    w.ledrin.MAJCreances({});
    auto n = ouvrir(b.nouvelle);
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM CREANCES WHERE EN_ATTENTE = 'N'"), 0);
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE COMPTE_CG_ID IS NOT NULL"), 0);
    // Six of the seven receivables: 5 is paid and stays behind here too.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM CREANCES"), 6);
}

// Rows copied by sets: a row the new base holds already is swallowed alone while the rest of its set
// goes in, each row told whether it went in; an error the copy does not name stops it, leaving
// nothing of the refused set.
TEST(CopieParLots, SeuleLaLigneRefuseeResteDehors) {
    DeuxBases b;
    auto a = ouvrir(b.ancienne);
    auto n = ouvrir(b.nouvelle);
    n->Execute("SET SESSION foreign_key_checks = 0");
    n->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
               "TYPE_STRUCTURE) VALUES ('0760001A', 101, '0760001A', 'AGENCE', 'O', 'O', 1)");
    // This same session is the target of the copy below, so the checks come back on for the rows
    // to go in under the usual constraints.
    n->Execute("SET SESSION foreign_key_checks = 1");
    // seq_1_to_250 is a virtual table of MariaDB's Sequence engine. The zero padding makes text
    // order follow number order (E099 before E100), which fixes the rows that each set holds.
    a->Execute("INSERT INTO ELEMENTS_FINANCIERS (ANNEE, ETABLISSEMENT_ID, CODE, VALEUR) SELECT 2017, '0760001A', "
               "CONCAT('E', LPAD(seq, 3, '0')), seq + 0.25 FROM seq_1_to_250");
    // E150 is placed in the middle of the second set of 100, so that rows before and after it in
    // the same set have to survive its refusal.
    n->Execute("INSERT INTO ELEMENTS_FINANCIERS (ANNEE, ETABLISSEMENT_ID, CODE, VALEUR) VALUES (2017, '0760001A', 'E150', 9)");
    Copie c;
    c.table = QStringLiteral("ELEMENTS_FINANCIERS");
    c.colonnes = {QStringLiteral("ANNEE"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("CODE"), QStringLiteral("VALEUR")};
    c.source = QStringLiteral("SELECT ANNEE, ETABLISSEMENT_ID, CODE, VALEUR FROM ELEMENTS_FINANCIERS ORDER BY CODE");
    // 1062 is the server's duplicate key error, the only one this copy may swallow.
    c.ignorees = {1062};
    c.parLots = true;
    int vues = 0;
    QStringList dehors;
    // Called for each row read, refused ones included, so vues must reach 250 and dehors must hold
    // E150 alone.
    c.apres = [&](const Ligne& l, bool inseree) {
        ++vues;
        if (!inseree) dehors << l.Texte(QStringLiteral("CODE"));
    };
    std::int64_t maxId = 0;
    const ResultatCopie r = Copier(*a, *n, c, maxId);
    EXPECT_EQ(r.lues, 250);
    EXPECT_EQ(r.inserees, 249);
    EXPECT_EQ(r.ignorees, 1);
    EXPECT_EQ(vues, 250);
    EXPECT_EQ(dehors, QStringList{QStringLiteral("E150")});
    // Every value as read; the row held already keeps its own.
    EXPECT_EQ(db::ScalarString(*n, "SELECT CONCAT(COUNT(*), '|', SUM(VALEUR)) FROM ELEMENTS_FINANCIERS"), "250|31296.2500");
    // 250 rows worth 1.25 to 250.25 add up to 31437.50; E150 keeping 9 instead of 150.25 brings
    // the sum to the 31296.25 checked above.
    EXPECT_EQ(db::ScalarString(*n, "SELECT VALEUR FROM ELEMENTS_FINANCIERS WHERE CODE = 'E150'"), "9.0000");

    n->Execute("DELETE FROM ELEMENTS_FINANCIERS WHERE CODE <> 'E150'");
    // With no error to ignore, the duplicate on E150 now has to come out as an exception. The rows
    // deleted just before let the first set go in again, leaving E150 as the only conflict.
    c.ignorees.clear();
    EXPECT_THROW(Copier(*a, *n, c, maxId), db::DbError);
    // The first set went in; of the refused one (rows 101 to 200), nothing.
    EXPECT_EQ(db::ScalarString(*n, "SELECT CONCAT(SUM(CODE <= 'E100'), '|', SUM(CODE > 'E100')) FROM ELEMENTS_FINANCIERS"),
              "100|1");
}

// The keepers' fix is recorded only when it corrected something: a new year that delivers none of
// the keepers it takes their details from leaves the previous base unmarked, to be corrected later.
TEST(CorrectionTeneurs, RienNEstMarqueCorrigeQuandLeNouvelExerciceNeLivreAucunTeneur) {
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    // Guards the premise: if the new base came with predefined keepers, the correction would have
    // details to take and the last check would prove nothing.
    ASSERT_EQ(db::ScalarInteger(*ouvrir(b.nouvelle), "SELECT COUNT(*) FROM TENEURS_COMPTES WHERE PREDEFINI = 'O'"), 0);
    w.ledrin.maj_teneurs();
    // The record of the correction is looked for in the previous base, the one being corrected,
    // through a fresh session that lasts for this one query.
    EXPECT_EQ(db::ScalarInteger(*ouvrir(b.ancienne), "SELECT COUNT(*) FROM VERSIONS_BASE WHERE VERSION = '15.D'"), 0);
}
