// The new year's chart of accounts built from the new plan and the previous accounts, on two real
// bases: subdivisions, an annex's cash accounts, link accounts and the moved accounts.
#include <gtest/gtest.h>

#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/tests/support_rollover.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/tests/support_administration.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::rollover;
using namespace qor::torvane::testing;
using namespace qor::torvane::rollover::testing;

namespace {

struct Assistant {
    Poste poste;
    TdmAssistBasculement annee;
    TdmAssistBasculementLedrin ledrin;
    Assistant(const DeuxBases& b) : poste(sur(b.nouvelle)), annee(*poste.dm, poste.session), ledrin(annee) {
        annee.SetParametresAnterieurs(sur(b.ancienne));
    }
};

// The previous plan and accounts of the agency, the new plan, and in the new base the agency and an
// annex already carried.
void PlansEtComptes(const DeuxBases& b) {
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    // A small plan of its own in both years.
    a->Execute("DELETE FROM COMPTES_REFERENCES_PLAN");
    a->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) VALUES "
               "(99011, '4111', 'FAMILLES', 'A'), (99012, '4012', 'FOURNISSEURS', 'A'), (99013, '5151', 'TRESOR', 'A'), "
               "(99014, '4671', 'AUTRES', 'A'), (99015, '6999', 'ABANDONNE', 'A')");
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
    n->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
               "TYPE_STRUCTURE) VALUES ('0760001A', 101, '0760001A', 'AGENCE', 'O', 'O', 1), "
               "('0760005E', 105, '0760001A', 'ANNEXE', 'O', 'O', 3)");
    n->Execute("DELETE FROM AUTORISE_COMPTE");
    n->Execute("DELETE FROM COMPTES_REFERENCES_PLAN");
    n->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TYPE_ETABLISSEMENT) VALUES "
               "(99021, '4111', 'FAMILLES NOUVEAU', 'A'), (99022, '4012', 'FOURNISSEURS', 'A'), (99023, '5151', 'TRESOR', 'A'), "
               "(99024, '4671', 'AUTRES', 'A'), (99025, '5811', 'CAISSE PRINCIPAL', 'A'), (99026, '1851', 'LIAISON', 'A')");
    n->Execute("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (99021, 'SUB'), (99022, 'SUB'), "
               "(99024, 'SUB'), (99023, 'MVTAG')");
    n->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, SUBDIVISION, "
               "CLASSE) VALUES (900001, '0760001A', 99022, '40123', 'DEJA LA', 'O', '4')");
}

}  // namespace

TEST(PlanComptable, ComptesSubdivisionsAnnexeEtLiaisons) {
    DeuxBases b;
    PlansEtComptes(b);
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    auto n = ouvrir(b.nouvelle);
    n->Execute("SET SESSION foreign_key_checks = 0");
    w.ledrin.MAJPlanComptable();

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
    EXPECT_EQ(db::ScalarString(*n, "SELECT GROUP_CONCAT(C.NUMERO ORDER BY C.NUMERO) FROM COMPTES_MOUVEMENTES M JOIN "
                                   "COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID WHERE M.ETAB_ID = 101"),
              "40121,40122,40123,41110,46710,5151");
    // The annex is not listed without an establishment carrying it.
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM COMPTES_MOUVEMENTES WHERE ETAB_ID = 105"), 0);
}
