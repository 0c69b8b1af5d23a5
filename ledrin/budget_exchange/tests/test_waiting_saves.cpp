// Two workstations: one has a waiting entry on screen while the other's validation run dates it; the
// first one's save then stores nothing (for a certificate, not even the accounts given in its dialog)
// and says why. Undisturbed, the same saves store the decision.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "framework/transaction_guard.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmValidationEcritureAuto;
using qor::ledrin::budget_exchange::TdmVisuEcritureAttente;
using Resultat = TdmVisuEcritureAttente::Resultat;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

long long id(const QString& ref) {
    return Entier(QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'")
                      .arg(ref));
}
QString ligne(const QString& ref) {
    return Texte(QStringLiteral("SELECT CONCAT(COALESCE(ETAT_ECRITURE, ''), '/', REJET, '/', "
                                "COALESCE(COMPTE_PRISE_EN_CHARGE_ID, '-'), '/', IF(DATE_VALIDATION IS NULL, 'w', 'v')) "
                                "FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'")
                     .arg(ref));
}
void decider(const char* ref, const char* etat, const char* nature, const char* liaison, const char* paiement) {
    const auto c = [](const char* n) { return n ? QString::number(Compte(QString::fromLatin1(n))) : L("NULL"); };
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '%1', COMPTE_PRISE_EN_CHARGE_ID = %2, "
                       "COMPTE_LIAISON_ID = %3, COMPTE_PAIEMENT_ID = %4 WHERE REFECRIT = '%5'")
            .arg(QString::fromLatin1(etat), c(nature), c(liaison), c(paiement), QString::fromLatin1(ref)));
}

class DeuxPostes : public ::testing::Test {
  protected:
    void SetUp() override {
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        Sql("DELETE FROM W_FLAGS");
        PreparerBase();
        for (const char* n : {"60611", "60612", "4011", "5151", "7061", "4111"}) CreerCompte(QString::fromLatin1(n), true);
        DonnerFonction(L("5151"), L("PMTC"));
        Jeu jeu;
        jeu.trecri = {Ecriture("MD", "60611", {{"refecrit", "M1"}, {"fanum", 1}, {"bord", "7"}, {"nord", "11"}}),
                      Ecriture("AO", "60611", {{"refecrit", "A1"}, {"fanum", 2}, {"bord", "8"}, {"nord", "12"}}),
                      Ecriture("RC", "7061", {{"refecrit", "RECETTE   12        0033"}, {"fanum", 6}}),
                      Ecriture("MR", "60612", {{"refecrit", "R1"}, {"fanum", 8}, {"fantnum", 1}, {"frncert", "C1"}})};
        Recevoir(a, College(), jeu);
        decider("M1", "OK", "60611", "4011", "5151");
        decider("A1", "RC", "60611", "4011", nullptr);
        decider("RECETTE   12        0033", "OK", "7061", "4111", nullptr);
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'I', COMPTE_PRISE_EN_CHARGE_ID = NULL "
            "WHERE REFECRIT = 'R1'");
        dmA.SetAvertissement([this](const QString& t) { avertissements << t; });
    }
    Poste a, b;
    TdmVisuEcritureAttente dmA{*a.dm, College()};
    QStringList avertissements;
};

}  // namespace

// Each family's save, tried after the other workstation's run dated the entry it shows.
TEST_F(DeuxPostes, ValidatedMeanwhileNothingStored) {
    struct Cas {
        const char* ref;
        std::function<bool(TdmVisuEcritureAttente&)> enregistrer;
    };
    const long long nature = Compte(L("60612"));
    const std::vector<Cas> cas = {
        {"M1",
         [nature](TdmVisuEcritureAttente& dm) {
             return dm.EnregistrerMandat(nature, -1, false, false, false, L("non"), L("RC"), L("A"), -1) ==
                    Resultat::ValideeAilleurs;
         }},
        {"A1",
         [nature](TdmVisuEcritureAttente& dm) {
             return dm.EnregistrerDAO(nature, -1, {}, L("OK"), {}) == Resultat::ValideeAilleurs;
         }},
        {"RECETTE   12        0033",
         [nature](TdmVisuEcritureAttente& dm) { return !dm.modifEcritureAuto(nature, -1, {}, L("RC"), L("I")); }},
    };
    // Each entry on a screen of its own, loaded before the run.
    std::vector<std::unique_ptr<TdmVisuEcritureAttente>> ecrans;
    for (const Cas& c : cas) {
        ecrans.push_back(std::make_unique<TdmVisuEcritureAttente>(*a.dm, College()));
        ecrans.back()->SetAvertissement([this](const QString& t) { avertissements << t; });
        ASSERT_TRUE(ecrans.back()->ChargerOperation(id(QString::fromLatin1(c.ref))));
    }
    TdmValidationEcritureAuto run(*b.dm, College());
    ASSERT_EQ(run.Executer(), QString());
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const QString ref = QString::fromLatin1(cas[i].ref);
        const QString avant = ligne(ref);
        EXPECT_TRUE(avant.endsWith(L("/v"))) << cas[i].ref;
        avertissements.clear();
        EXPECT_TRUE(cas[i].enregistrer(*ecrans[i])) << cas[i].ref;
        EXPECT_EQ(ligne(ref), avant) << cas[i].ref;
        EXPECT_EQ(avertissements, QStringList{TdmVisuEcritureAttente::kValideeAilleurs}) << cas[i].ref;
    }
    // The certificate: the nature account given in the dialog goes with the refused decision.
    ASSERT_EQ(ligne(L("R1")), "RC/I/-/v");
    avertissements.clear();
    const auto r = dmA.EnregistrerReimputation({{L("A1"), std::nullopt, nature, L("C1")}}, L("MR"), L("1"), L("C1"),
                                               L("A1"), {}, L("OK"), {});
    EXPECT_EQ(r, Resultat::ValideeAilleurs);
    EXPECT_EQ(ligne(L("R1")), "RC/I/-/v");
    EXPECT_EQ(avertissements, QStringList{TdmVisuEcritureAttente::kValideeAilleurs});
}

// Both workstations have the same entry on screen; the second decides it first. The first one's save
// then stores nothing (its service movements would count the entry's old state) and says why; loaded
// again, it saves. For a certificate, the account given in the dialog goes with the refused decision.
TEST_F(DeuxPostes, DecidedMeanwhileByTheOtherNothingStored) {
    const long long nature = Compte(L("60612"));
    struct Cas {
        const char* ref;
        std::function<Resultat(TdmVisuEcritureAttente&)> enregistrer;
    };
    const std::vector<Cas> cas = {
        {"M1",
         [nature](TdmVisuEcritureAttente& dm) {
             return dm.EnregistrerMandat(nature, -1, false, false, false, L("non"), L("RC"), L("A"), -1);
         }},
        {"A1", [nature](TdmVisuEcritureAttente& dm) { return dm.EnregistrerDAO(nature, -1, {}, L("OK"), {}); }},
        {"RECETTE   12        0033",
         [nature](TdmVisuEcritureAttente& dm) {
             return dm.modifEcritureAuto(nature, -1, {}, L("RC"), L("I")) ? Resultat::Enregistre : Resultat::Modifiee;
         }},
    };
    for (const Cas& c : cas) {
        const QString ref = QString::fromLatin1(c.ref);
        TdmVisuEcritureAttente ecranA(*a.dm, College()), ecranB(*b.dm, College());
        ecranA.SetAvertissement([this](const QString& t) { avertissements << t; });
        ecranB.SetAvertissement([](const QString&) {});
        ASSERT_TRUE(ecranA.ChargerOperation(id(ref)));
        ASSERT_TRUE(ecranB.ChargerOperation(id(ref)));
        ASSERT_EQ(ecranB.EnregistrerDAO(-1, -1, L("vu ailleurs"), L("RC"), L("A")), Resultat::Enregistre) << c.ref;
        const QString avant = ligne(ref);
        avertissements.clear();
        EXPECT_EQ(c.enregistrer(ecranA), Resultat::Modifiee) << c.ref;
        EXPECT_EQ(ligne(ref), avant) << c.ref;
        EXPECT_EQ(avertissements, QStringList{qor::EEnregistrementModifie::Texte()}) << c.ref;
        ASSERT_TRUE(ecranA.ChargerOperation(id(ref)));
        EXPECT_EQ(c.enregistrer(ecranA), Resultat::Enregistre) << c.ref;
        EXPECT_NE(ligne(ref), avant) << c.ref;
    }
    // The certificate, loaded on both screens; the other rejects it first.
    TdmVisuEcritureAttente ecranB(*b.dm, College());
    ecranB.SetAvertissement([](const QString&) {});
    dmA.ChargerReimputation(L("MR"), L("1"), L("C1"));
    ecranB.ChargerReimputation(L("MR"), L("1"), L("C1"));
    ASSERT_EQ(ecranB.EnregistrerReimputation({}, L("MR"), L("1"), L("C1"), L("A1"), L("A"), L("RC"), L("ailleurs")),
              Resultat::Enregistre);
    const QString avant = ligne(L("R1"));
    avertissements.clear();
    EXPECT_EQ(dmA.EnregistrerReimputation({{L("A1"), std::nullopt, nature, L("C1")}}, L("MR"), L("1"), L("C1"), L("A1"),
                                          {}, L("OK"), {}),
              Resultat::Modifiee);
    EXPECT_EQ(ligne(L("R1")), avant);
    EXPECT_EQ(avertissements, QStringList{qor::EEnregistrementModifie::Texte()});
}

// The accountant saves decisions while the other workstation's run has read the confirmed entries and
// not written yet: each save is refused for the run under way and stores nothing, and the run books
// what it read, so that nothing it books is rejected behind it.
TEST_F(DeuxPostes, DecisionsSavedDuringTheRunAreRefused) {
    const long long nature = Compte(L("60612"));
    TdmVisuEcritureAttente mandat{*a.dm, College()}, recette{*a.dm, College()};
    for (auto* ecran : {&mandat, &recette}) ecran->SetAvertissement([this](const QString& t) { avertissements << t; });
    ASSERT_TRUE(mandat.ChargerOperation(id(L("M1"))));
    ASSERT_TRUE(recette.ChargerOperation(id(L("RECETTE   12        0033"))));
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '' WHERE REFECRIT = 'R1'");
    const QString m1 = ligne(L("M1")), r1 = ligne(L("R1")), rc = ligne(L("RECETTE   12        0033"));

    std::vector<Resultat> pendant;
    bool recetteEnregistree = true;
    TdmValidationEcritureAuto run(*b.dm, College());
    run.SetApresLecture([&] {
        pendant.push_back(mandat.EnregistrerMandat(nature, -1, false, false, false, L("non"), L("RC"), L("A"), -1));
        recetteEnregistree = recette.modifEcritureAuto(nature, -1, {}, L("RC"), L("I"));
        pendant.push_back(dmA.EnregistrerReimputation({{L("A1"), std::nullopt, nature, L("C1")}}, L("MR"), L("1"),
                                                      L("C1"), L("A1"), {}, L("OK"), {}));
    });
    ASSERT_EQ(run.Executer(), QString());
    EXPECT_EQ(pendant, (std::vector<Resultat>{Resultat::EnCours, Resultat::EnCours}));
    EXPECT_FALSE(recetteEnregistree);
    EXPECT_EQ(avertissements, QStringList(3, TdmVisuEcritureAttente::kValidationEnCours));
    // Booked as read: confirmed and dated, with their drafts; the certificate still waiting as it was.
    EXPECT_EQ(ligne(L("M1")), m1.left(m1.size() - 1) + L("v"));
    EXPECT_EQ(ligne(L("RECETTE   12        0033")), rc.left(rc.size() - 1) + L("v"));
    EXPECT_EQ(ligne(L("R1")), r1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'OR'"), 3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    qor::testing::ExpectBooksBalanced(b.dm->MyConnection());

    // The run over, the same save is refused as validated: the entry is dated.
    avertissements.clear();
    EXPECT_EQ(mandat.EnregistrerMandat(nature, -1, false, false, false, L("non"), L("RC"), L("A"), -1),
              Resultat::ValideeAilleurs);
}

// While another workstation holds the establishment's flag (a session validation of the ledger), each
// family's save is refused at once, and goes through once the flag is released.
TEST_F(DeuxPostes, SavesWaitForTheFlagToBeReleased) {
    const long long nature = Compte(L("60612"));
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '' WHERE REFECRIT = 'R1'");
    struct Cas {
        const char* ref;
        std::function<bool(TdmVisuEcritureAttente&)> enregistrer;  // true when stored
    };
    const std::vector<Cas> cas = {
        {"M1",
         [nature](TdmVisuEcritureAttente& dm) {
             return dm.EnregistrerMandat(nature, -1, false, false, false, L("non"), L("RC"), L("A"), -1) ==
                    Resultat::Enregistre;
         }},
        {"A1",
         [nature](TdmVisuEcritureAttente& dm) {
             return dm.EnregistrerDAO(nature, -1, {}, L("OK"), {}) == Resultat::Enregistre;
         }},
        {"RECETTE   12        0033",
         [nature](TdmVisuEcritureAttente& dm) { return dm.modifEcritureAuto(nature, -1, {}, L("RC"), L("I")); }},
        {"R1",
         [nature](TdmVisuEcritureAttente& dm) {
             dm.ChargerReimputation(L("MR"), L("1"), L("C1"));  // as its dialog opens
             return dm.EnregistrerReimputation({{L("A1"), std::nullopt, nature, L("C1")}}, L("MR"), L("1"), L("C1"),
                                               L("A1"), {}, L("OK"), {}) == Resultat::Enregistre;
         }},
    };
    const auto flag = [this](bool poser) {
        qor::TransactionGuard t(*b.dm);
        if (poser) ASSERT_TRUE(b.dm->PoserFlag(L("0750002B"), L("E")));
        else b.dm->LibererFlag(L("0750002B"), L("E"));
        t.Commit();
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ref);
        const QString ref = QString::fromLatin1(c.ref);
        ASSERT_TRUE(dmA.ChargerOperation(id(ref)));
        const QString avant = ligne(ref);
        flag(true);
        avertissements.clear();
        EXPECT_FALSE(c.enregistrer(dmA));
        EXPECT_EQ(avertissements, QStringList{TdmVisuEcritureAttente::kValidationEnCours});
        EXPECT_EQ(ligne(ref), avant);
        flag(false);
        avertissements.clear();
        EXPECT_TRUE(c.enregistrer(dmA));
        EXPECT_TRUE(avertissements.isEmpty());
        EXPECT_NE(ligne(ref), avant);
    }
    qor::testing::ExpectBooksBalanced(a.dm->MyConnection());
}

// Undisturbed, the certificate's dialog account and its confirmation are stored together; the
// mandate's save stores its decision.
TEST_F(DeuxPostes, UndisturbedSavesStore) {
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '' WHERE REFECRIT = 'R1'");
    const long long nature = Compte(L("60612"));
    dmA.ChargerReimputation(L("MR"), L("1"), L("C1"));  // as its dialog opens
    const auto r = dmA.EnregistrerReimputation({{L("A1"), std::nullopt, nature, L("C1")}}, L("MR"), L("1"), L("C1"),
                                               L("A1"), {}, L("OK"), {});
    EXPECT_EQ(r, Resultat::Enregistre);
    EXPECT_EQ(ligne(L("R1")), QStringLiteral("OK//%1/w").arg(nature));
    ASSERT_TRUE(dmA.ChargerOperation(id(L("M1"))));
    EXPECT_EQ(dmA.EnregistrerMandat(nature, Compte(L("4011")), false, false, false, L("x"), L("RC"), L("A"), -1),
              Resultat::Enregistre);
    EXPECT_EQ(ligne(L("M1")), QStringLiteral("RC/A/%1/w").arg(nature));
    EXPECT_TRUE(avertissements.isEmpty());
}

// The flag "E" both ways: while a session validation of the ledger holds it the run is refused and
// leaves nothing; while the run holds it the session validation is refused.
TEST_F(DeuxPostes, RunAndSessionValidationExcludeEachOther) {
    const QString enCours =
        L("Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer");
    {
        qor::TransactionGuard t(*b.dm);
        ASSERT_TRUE(b.dm->PoserFlag(L("0750002B"), L("E")));  // as the session validation does first
        t.Commit();
    }
    TdmValidationEcritureAuto run(*a.dm, College());
    EXPECT_EQ(run.Executer(), enCours);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE DATE_VALIDATION IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'OR'"), 0);
    {
        qor::TransactionGuard t(*b.dm);
        b.dm->LibererFlag(L("0750002B"), L("E"));
        t.Commit();
    }
    {
        qor::TransactionGuard t(*a.dm);
        ASSERT_TRUE(a.dm->PoserFlag(L("0750002B"), L("E")));  // as the run does first
        t.Commit();
    }
    qor::ledrin::ledger::TdmAssistValidSession session(*b.dm, College());
    const auto r = session.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.messageUtilisateur, enCours + L("."));
    {
        qor::TransactionGuard t(*a.dm);
        a.dm->LibererFlag(L("0750002B"), L("E"));
        t.Commit();
    }
    EXPECT_EQ(run.Executer(), QString());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
}
