// The imputation frame's rules on the fixture budget: the accounts compatible with every line of a
// document (reserve letters, reserved activities, capital-operation services), one account for all
// lines, the credit a stored line shows and the overrun of a picked line.
#include <gtest/gtest.h>

#include "budget_fixture.h"
#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/budget/frame_rules.h"

using namespace qor::pilvo::budget;

using namespace qor;
using namespace qor::pilvo;

namespace {

Currency E(long long u) { return Currency::fromUnits(u); }

// The tests describe a document by its lines' codes, ask the rules for an answer and, where a rule
// warns the user, read the message that the inherited boite recorded.
class Regles : public budget_test::TestLignesBudget {
  protected:
    struct L {
        const char *service, *domaine, *activite;
    };
    // Fills in the three codes and nothing else; a test that needs an account, an amount or a
    // state sets it on the line afterwards.
    std::unique_ptr<TImputationList> lignes(std::initializer_list<L> ls) {
        auto r = std::make_unique<TImputationList>(*c);
        for (const L& l : ls) {
            auto& x = r->AddLigne();
            x.codeService = l.service;
            x.codeDomaine = l.domaine;
            x.codeActivite = l.activite;
        }
        return r;
    }
    // An empty statement is how the rules say that no account fits, so it is not run and gives an
    // empty list. The numbers keep the order of the query, so comparing them with an expected list
    // checks that order too.
    QStringList comptes(const RequeteComptes& r) {
        QStringList n;
        if (r.sql.isEmpty()) return n;
        auto q = db::OpenStatement(*c, r.sql, r.valeurs);
        for (q->First(); !q->Eof(); q->Next()) n << q->FieldByName("NUMERO").AsString();
        return n;
    }
};

TEST_F(Regles, CompatibleAccountsFollowReservesActivitiesAndServiceType) {
    // 6012 starts with 60, the prefix PEDA and 13LAB allow, and is reserved N like 6068. 6011 has
    // the same prefix but is reserved O, so the first case must leave it out.
    c->Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, RESERVE) VALUES "
               "(6012, '6012', 'Denrées bio', 'D', 'N')");
    struct Cas {
        const char* quoi;
        L ligne;
        QStringList attendu;
    };
    // In the last case the domain and activity still allow prefix 60, yet 2184 is expected: for a
    // service of type 'Z' the capital-operation mark of the account decides.
    const Cas cas[] = {
        {"domain reserved N: accounts reserved N only", {"AP", "PEDA", "13LAB"}, {"6012", "6068"}},
        {"catering service and food activity: 6011 only", {"SRH", "RESTO", "0DENR"}, {"6011"}},
        {"internal charges: 6588 only", {"SRH", "RESTO", "0CINT"}, {"6588"}},
        {"capital operations service", {"INV", "PEDA", "13LAB"}, {"2184"}},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        auto l = lignes({k.ligne});
        // The four empty arguments mean that no line is being changed, so the lines count as they
        // are.
        EXPECT_EQ(comptes(GetComptesSQL(*c, budget_test::kEtab, *l, k.ligne.service, {}, {}, {}, {})), k.attendu);
    }
    // Without an internal-charge line, 6588 is never offered, even where the domain allows it.
    c->Execute("UPDATE COMPTES_REFERENCES SET RESERVE = 'N' WHERE NUMERO = '6588'");
    auto l = lignes({{"AP", "PEDA", "13LAB"}});
    EXPECT_FALSE(comptes(GetComptesSQL(*c, budget_test::kEtab, *l, "AP", {}, {}, {}, {})).contains("6588"));
}

TEST_F(Regles, LinesWithoutCommonAccountAreWarned) {
    // The domain carries the same reserve letter O as RESTO, so the conflict comes from the
    // prefixes alone: 6011 for one line, 62 for the other.
    c->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE) VALUES "
               "(107, '0759001X', 'INTERN', 'Internat', 'O')");
    c->Execute("INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES ('INTERN', '13LAB', '62', 'D')");
    auto l = lignes({{"SRH", "RESTO", "0DENR"}, {"SRH", "INTERN", "13LAB"}});
    const auto r = GetComptesSQL(*c, budget_test::kEtab, *l, "SRH", {}, {}, {}, {});
    EXPECT_TRUE(r.sql.isEmpty());
    EXPECT_TRUE(boite.Last().text.startsWith("Aucun compte commun n'est compatible"));
    // The line being changed is replaced by its new domain and activity.
    const auto r2 = GetComptesSQL(*c, budget_test::kEtab, *l, "SRH", "RESTO", "0DENR", "INTERN", "13LAB");
    // The new codes come before the ones they replace: INTERN with 13LAB becomes RESTO with 0DENR,
    // and both lines then accept 6011. Swapped, both lines would ask for prefix 62, which matches
    // no account of the fixture.
    EXPECT_EQ(comptes(r2), QStringList({"6011"}));
}

TEST_F(Regles, RevenueAccountsTakeTheMostSpecificPrefix) {
    // 7411 falls under neither of the prefixes added below, while 7068 joins the fixture's 7067
    // under 706.
    c->Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
               "(7411, '7411', 'Subventions', 'R'), (7068, '7068', 'Autres prestations', 'R')");
    c->Execute("INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES "
               "('PEDA', '13LAB', '70', 'R'), ('PEDA', '13LAB', '706', 'R')");
    auto l = lignes({{"AP", "PEDA", "13LAB"}});
    EXPECT_EQ(comptes(GetComptesListeSQL(*c, budget_test::kEtab, *l, "AP", {}, {}, {}, {})),
              QStringList({"7067", "7068"}));
}

TEST_F(Regles, OneAccountForEveryLiveLine) {
    auto l = lignes({{"AP", "PEDA", "13LAB"}, {"AP", "PEDA", "12SOR"}, {"AP", "PEDA", "13LAB"}});
    l->GetLigne(0).codeCompte = "6068";
    l->GetLigne(1).codeCompte = "6011";
    l->GetLigne(2).codeCompte = "6068";
    // The line with the differing account is deleted, so the two that remain agree on 6068.
    l->GetLigne(1).SetEtat(isDeleted);
    EXPECT_TRUE(ControleComptes(*l));
    l->GetLigne(1).SetEtat(isUnchanged);
    l->GetLigne(2).SetEtat(isDeleted);
    l->GetLigne(2).codeCompte = "6011";
    l->GetLigne(1).codeCompte = "6068";
    l->GetLigne(0).codeCompte = "6011";
    EXPECT_FALSE(ControleComptes(*l));
    EXPECT_TRUE(boite.Last().text.startsWith("Un compte d'imputation est incorrect."));
    // Gives the lines a common account, which settles the check, and the list keeps its id as the
    // preselected account.
    AffecterCompte(*l, 1000, "6068");
    EXPECT_TRUE(ControleComptes(*l));
    EXPECT_EQ(l->comptePreselectionneId, 1000);
}

TEST_F(Regles, ReservedActivityMixedWithOthers) {
    auto l = lignes({{"SRH", "RESTO", "0CINTA"}, {"SRH", "RESTO", "12SOR"}});
    // The match is on the beginning of the code, so 0CINTA counts as 0CINT. With false one
    // matching line is enough; with true each line must match, and 12SOR does not.
    EXPECT_TRUE(ActivitesPrefixees(*l, "0CINT", false));
    EXPECT_FALSE(ActivitesPrefixees(*l, "0CINT", true));
    // The prefix is returned for the mixed list; a list whose single line is reserved gives an
    // empty text, as nothing is mixed.
    EXPECT_EQ(GetActivitesDepense(*c, *l), "0CINT");
    auto seule = lignes({{"SRH", "RESTO", "0CINTA"}});
    EXPECT_EQ(GetActivitesDepense(*c, *seule), "");
}

TEST_F(Regles, CreditShownOnAStoredLineAndOverrunOfAPickedLine) {
    // precedentes stands for the document as stored and courantes for the one being edited. 12SOR
    // is absent from the first, which makes its line a new one.
    auto precedentes = lignes({{"AP", "PEDA", "13LAB"}});
    precedentes->GetLigne(0).SetMontant(E(200));
    auto courantes = lignes({{"AP", "PEDA", "13LAB"}, {"AP", "PEDA", "12SOR"}});
    auto& nouvelle = courantes->GetLigne(1);
    auto& stockee = courantes->GetLigne(0);
    struct Cas {
        const char* quoi;
        TUneLigneImputation* ligne;
        long long disponibleAffiche, montantAvant, attendu;
    };
    // With a picker's credit of 300 and an amount of 50, the results are 250, 850 and 450. A shown
    // credit replaces the picker's, and a shown credit of 0 is treated as none.
    const Cas cas[] = {
        {"no stored line: picker's credit less the amount", &nouvelle, 0, 0, 300 - 50},
        {"stored line, credit shown: that credit back", &stockee, 700, 200, 700 + 200 - 50},
        {"stored line, no credit shown: picker's credit plus the stored amount", &stockee, 0, 200, 300 + 200 - 50},
    };
    for (const Cas& k : cas) {
        k.ligne->SetDisponible(E(k.disponibleAffiche));
        k.ligne->SetMontant(E(k.montantAvant));
        EXPECT_EQ(DisponibleApresSaisie(*precedentes, *k.ligne, E(300), E(50)), E(k.attendu)) << k.quoi;
    }
    // With true the stored 200 is added back to the 300, so 500 just fits and 501 overruns; with
    // false the limit stays at 300.
    EXPECT_FALSE(DepassementSaisie(*precedentes, true, "AP", "PEDA", "13LAB", "", E(300), E(500)));
    EXPECT_TRUE(DepassementSaisie(*precedentes, false, "AP", "PEDA", "13LAB", "", E(300), E(500)));
    EXPECT_TRUE(DepassementSaisie(*precedentes, true, "AP", "PEDA", "13LAB", "", E(300), E(501)));
}

}  // namespace
