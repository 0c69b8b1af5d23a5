// A document's lines against the budget: the reader of available credit, the whole-document check
// (refused for an ordinary user, questioned for a SPECIAL one, and refused when the credit cannot be
// read), the single-line check, and the grouping of the lines by domain.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "budget_fixture.h"
#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/budget/imputation_lines.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;

using namespace qor;
using namespace qor::pilvo;

namespace {

Currency E(long long unites) { return Currency::fromUnits(unites); }

class Controle : public budget_test::TestLignesBudget {
  protected:
    // A commitment of service AP (10) on lines (domain, activity, amount).
    struct L {
        int domaine;
        const char* codeDomaine;
        int activite;
        const char* codeActivite;
        long long montant;
    };
    void remplir(TImputationList& liste, std::initializer_list<L> lignes) {
        for (const L& l : lignes) {
            auto& x = liste.AddLigne();
            x.SetServiceId(10);
            x.codeService = "AP";
            x.SetDomaineId(l.domaine);
            x.codeDomaine = l.codeDomaine;
            x.SetActiviteId(l.activite);
            x.codeActivite = l.codeActivite;
            x.SetMontant(E(l.montant));
        }
    }
};

TEST_F(Controle, ReaderGivesServiceDomainAndLineCreditsOnEachSide) {
    TDepassementBudget d(*c);
    struct Cas {
        TDepassementBudget::Genre genre;
        int service, domaine, activite, compte;
        long long attendu;
    };
    const Cas cas[] = {
        {TDepassementBudget::Depense, 10, -1, -1, -1, 835 + 500 + 300 + 200},  // every line of the service
        {TDepassementBudget::Depense, 10, 100, -1, -1, 835 + 500 + 300},       // the domain, all accounts
        {TDepassementBudget::Depense, 10, 100, 200, 6068, 835 + 500},          // the account is not used
        {TDepassementBudget::Recette, 20, 100, 200, 1004, 710},                // revenue in course not subtracted
        {TDepassementBudget::Recette, 20, -1, -1, 1004, 50},                   // the line without domain only
    };
    for (const Cas& k : cas) {
        d.genre = k.genre;
        d.LireDisponible(k.service, k.domaine, k.activite, k.compte, true);
        EXPECT_TRUE(d.serviceTrouve);
        EXPECT_TRUE(d.disponibleTrouve);
        EXPECT_EQ(d.montantDisponible, E(k.attendu)) << k.service << "/" << k.domaine << "/" << k.activite;
    }
    d.genre = TDepassementBudget::Depense;
    d.LireDisponible(10, -1, -1, -1, true);
    EXPECT_EQ(d.creditsService, E(9000));
}

TEST_F(Controle, MissingServiceIsAnOverrunForAnyPositiveAmount) {
    TDepassementBudget d(*c);
    EXPECT_FALSE(d.ControleDepense(999, -1, -1, -1, E(1)));
    EXPECT_FALSE(d.serviceTrouve);
    EXPECT_EQ(d.creditsService, Currency());
    EXPECT_TRUE(d.ControleDepense(999, -1, -1, -1, Currency()));
    // A service amount of 0 tests the line's availability only.
    EXPECT_TRUE(d.ControleDepenseModif(10, 100, 200, -1, Currency(), E(1335)));
    EXPECT_FALSE(d.ControleDepenseModif(10, 100, 200, -1, Currency(), E(1336)));
}

TEST_F(Controle, OrdinaryUserIsRefusedAtEachLevel) {
    struct Cas {
        const char* quoi;
        L ligne;
        const char* message;
    };
    const Cas cas[] = {
        {"service", {100, "PEDA", 200, "13LAB", 9001}, "Vous n'êtes pas autorisé à dépasser le crédit disponible du service AP"},
        {"domain", {100, "PEDA", 203, "12SOR", 1636}, "Vous n'êtes pas autorisé à dépasser le crédit Disponible du domaine AP - PEDA"},
        {"line", {100, "PEDA", 203, "12SOR", 301},
         "Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne budgétaire AP - PEDA - 12SOR"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        boite.Clear();
        TImputationList liste(*c), precedentes(*c);
        liste.lignesPrecedentes = &precedentes;
        remplir(liste, {k.ligne});
        EXPECT_TRUE(liste.ControleDepassement());
        ASSERT_EQ(boite.Messages().size(), 1u);
        EXPECT_EQ(boite.Last().text, k.message);
        EXPECT_EQ(boite.Last().kind, mtWarning);
    }
}

TEST_F(Controle, ExactUseOfTheCreditPassesAndStoredAmountsCountBack) {
    TImputationList liste(*c), precedentes(*c);
    liste.lignesPrecedentes = &precedentes;
    remplir(liste, {{100, "PEDA", 203, "12SOR", 300}});
    EXPECT_FALSE(liste.ControleDepassement());
    // The stored document already held 200 on that line: 500 fits.
    remplir(precedentes, {{100, "PEDA", 203, "12SOR", 200}});
    liste.GetLigne(0).SetMontant(E(500));
    EXPECT_FALSE(liste.ControleDepassement());
    liste.GetLigne(0).SetMontant(E(501));
    EXPECT_TRUE(liste.ControleDepassement());
    EXPECT_TRUE(boite.Messages().size() == 1u);
}

TEST_F(Controle, SpecialUserIsQuestionedAndDecides) {
    TImputationList liste(*c), precedentes(*c);
    liste.lignesPrecedentes = &precedentes;
    liste.utilisateurSpecial = true;
    remplir(liste, {{100, "PEDA", 203, "12SOR", 301}});
    boite.QueueAnswer(mrCancel);
    EXPECT_TRUE(liste.ControleDepassement());
    // The question says by how much the document goes past the line's 300.00.
    EXPECT_EQ(boite.Last().text, "Dépassement du crédit Disponible de la ligne budgétaire AP - PEDA - 12SOR\n"
                                 "Montant du dépassement : 1.00");
    EXPECT_TRUE(boite.Last().buttons.Contains(mbCancel));
    boite.QueueAnswer(mrOk);
    EXPECT_FALSE(liste.ControleDepassement());

    // A domain overrun accepted: that domain's lines are not questioned again.
    boite.Clear();
    liste.GetLigne(0).SetMontant(E(1700));
    boite.QueueAnswer(mrOk);
    EXPECT_FALSE(liste.ControleDepassement());
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text, "Avertissement : Dépassement du crédit Disponible du domaine AP - PEDA\n"
                                 "Montant du dépassement : 65.00");
    EXPECT_EQ(boite.Last().kind, mtInformation);
}

TEST_F(Controle, DatabaseErrorDuringTheCheckRefusesTheSave) {
    auto poste = qor::testing::TestDatabase::Instance().ConnectApp();
    TImputationList liste(*poste), precedentes(*poste);
    liste.lignesPrecedentes = &precedentes;
    remplir(liste, {{100, "PEDA", 203, "12SOR", 1}});
    EXPECT_FALSE(liste.ControleDepassement());
    c->Execute(QStringLiteral("KILL CONNECTION %1").arg(poste->ConnectionId()));
    boite.Clear();
    EXPECT_TRUE(liste.ControleDepassement());
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_TRUE(boite.Last().text.startsWith("Le crédit disponible n'a pu être contrôlé"));
    EXPECT_TRUE(boite.Last().text.contains("Le document n'est pas enregistré."));
    EXPECT_EQ(boite.Last().kind, mtError);
}

// Waits until the server shows the connection held up by another transaction's row lock: InnoDB's
// lock wait, or the connection inside the statement `motif` (a LIKE pattern) that can only wait
// there (a lock wait in the optimizer's read of a row by its key is not listed by InnoDB).
bool attendVerrou(db::Connection& administrateur, unsigned long connexion, const char* motif) {
    // Two minutes at most: a loaded machine may take long to get there.
    for (int i = 0; i < 12000; ++i) {
        if (db::Exists(administrateur,
                       QStringLiteral("SELECT 1 FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = :id "
                                      "AND trx_state = 'LOCK WAIT' UNION ALL SELECT 1 FROM information_schema.PROCESSLIST "
                                      "WHERE ID = :id2 AND COMMAND <> 'Sleep' AND INFO LIKE :motif"),
                       {{QStringLiteral("id"), static_cast<long long>(connexion)},
                        {QStringLiteral("id2"), static_cast<long long>(connexion)},
                        {QStringLiteral("motif"), QString::fromLatin1(motif)}}))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Two saves spend the same line's credit (300) at once, 200 each. The first one's check holds the
// line until its transaction ends; the second one's check waits for it, then reads what is left.
TEST_F(Controle, TheSecondSaveOnOneCreditWaitsForTheFirstAndReadsWhatItLeft) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto a = tdb.ConnectApp(), b = tdb.ConnectApp();
    auto administrateur = tdb.ConnectAdmin();
    TImputationList la(*a), pa(*a), lb(*b), pb(*b);
    la.lignesPrecedentes = &pa;
    lb.lignesPrecedentes = &pb;
    remplir(la, {{100, "PEDA", 203, "12SOR", 200}});
    remplir(lb, {{100, "PEDA", 203, "12SOR", 200}});
    a->StartTransaction();
    EXPECT_FALSE(la.ControleDepassement());
    // A's save spends it, not committed yet.
    a->Execute("UPDATE IMPUTATIONS SET ENGAGEMENTS_EN_COURS = ENGAGEMENTS_EN_COURS + 200 WHERE IMPUTATION_ID = 3");
    bool refuseB = false;
    std::thread posteB([&] {
        b->StartTransaction();
        refuseB = lb.ControleDepassement();
        b->Rollback();
    });
    const bool attend = attendVerrou(*administrateur, b->ConnectionId(), "%FOR UPDATE%");
    a->Commit();
    posteB.join();
    EXPECT_TRUE(attend) << "the second check did not wait for the first save";
    EXPECT_TRUE(refuseB);
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().text,
              "Vous n'êtes pas autorisé à dépasser le crédit disponible de la ligne budgétaire AP - PEDA - 12SOR");
    TDepassementBudget d(*c);
    d.LireDisponible(10, 100, 203, -1, false);
    EXPECT_EQ(d.montantDisponible, E(100));
}

TEST_F(Controle, GroupingSortsByDomainThenActivity) {
    TImputationList liste(*c);
    remplir(liste, {{2, "B", 2, "2", 10}, {1, "A", 9, "9", 20}, {1, "A", 1, "1", 30}});
    liste.RegrouperParDomaine();
    QStringList ordre;
    for (int i = 0; i < liste.Count(); ++i) ordre << liste.GetLigne(i).codeDomaine + "/" + liste.GetLigne(i).codeActivite;
    EXPECT_EQ(ordre, QStringList({"A/1", "A/9", "B/2"}));
    ASSERT_EQ(liste.Groupes().size(), 2u);
    EXPECT_EQ(liste.Groupes()[0].total, E(50));
    EXPECT_EQ(liste.Groupes()[0].dernier, 1);
    EXPECT_EQ(liste.Groupes()[1].premier, 2);
}

TEST_F(Controle, SingleLineCheckUsesThePickedAmounts) {
    TImputationList liste(*c);
    auto& l = liste.AddLigne();
    l.SetMontant(E(100));
    TReferenceDatas r;
    r.Service.Montant = E(100);
    r.Domaine.Montant = E(100);
    r.Activite.Montant = E(99);
    EXPECT_FALSE(l.ControleDisponible(r, false));
    EXPECT_EQ(boite.Last().text, "Vous n'êtes pas autorisé à dépasser le crédit disponible du domaine.");
    EXPECT_TRUE(l.ControleDisponible(r, true));
    r.Activite.Montant = E(100);
    EXPECT_TRUE(l.ControleDisponible(r, false));
    r.Service.Montant = E(50);
    EXPECT_FALSE(l.ControleDisponible(r, false));
    EXPECT_EQ(boite.Last().text, "Vous n'êtes pas autorisé à dépasser le crédit disponible du service.");
}

TEST_F(Controle, ListOperationsKeepOwnershipAndPresets) {
    TImputationList liste(*c), copie(*c);
    remplir(liste, {{100, "PEDA", 200, "13LAB", 10}});
    liste.GetLigne(0).codeCompte = "6068 ";
    EXPECT_EQ(liste.ChercherLigne("AP", "PEDA", "13LAB", "6068", false), -1);  // trailing blank differs
    EXPECT_EQ(liste.ChercherLigne("AP", "PEDA", "13LAB", "x", true), 0);
    liste.CopierVers(copie);
    EXPECT_EQ(copie.GetLigne(0).Etat(), isNew);
    EXPECT_EQ(copie.GetLigne(0).codeCompte, "");  // the account is not copied

    struct Cas {
        unsigned char type;
        int attendu;
    };
    for (const Cas k : {Cas{7, 5}, Cas{4, -1}}) {
        TImputationList l(*c);
        l.SetTypeDocument(k.type);
        l.comptePreselectionneId = 5;
        l.servicePreselectionneId = 5;
        remplir(l, {{100, "PEDA", 200, "13LAB", 10}});
        auto retiree = l.RetirerLigne(l.GetLigne(0));
        ASSERT_TRUE(retiree);  // the caller keeps the line
        EXPECT_EQ(l.Count(), 0);
        EXPECT_EQ(l.comptePreselectionneId, k.attendu);
        EXPECT_EQ(l.servicePreselectionneId, k.attendu);
    }
}

}  // namespace
