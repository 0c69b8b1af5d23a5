// The DAO module over the fixture's waiting expenses: the list, the completion of each kind, the
// market totals a completion, a rejection and a recall move, the screen check of the detail window,
// and the picker's lists under the user's restrictions.
#include <gtest/gtest.h>

#include "dao_fixture.h"
#include "db/testing/books_balanced.h"
#include "db/testing/printers.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/picker_model.h"
#include "pilvo/market/market_split.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::dao;
using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace dao_test;

namespace {

// Drives the DAO data module through dm() against a seeded database, then checks each effect by
// SQL, by reopening the lists or by reading lines back. Most saves take the same path: ligne fills
// a TImputationList, completer wraps it in a TDAO_Info and opens the DAO, and Enregistrer writes
// it. Within a test the steps build on the rows left by earlier ones, so they can't be reordered
// freely. The screen check is the exception: it works on a plain struct and needs no database.
class DAO : public TestDAO {
  protected:
    // One line of a DAO: service, domain, activity and reference account, for an amount.
    static void ligne(TImputationList& l, int service, int domaine, int activite, int compteRef, const char* montant) {
        // AddLigne hands back a reference to the line held by the list, so the setters below act
        // on the list itself. The account given is a reference account such as 6064, not the
        // establishment's own COMPTE_ID, which the save finds or creates.
        TUneLigneImputation& x = l.AddLigne();
        x.SetServiceId(service);
        x.SetDomaineId(domaine);
        x.SetActiviteId(activite);
        x.compteId = compteRef;
        x.SetMontant(E(montant));
    }
    // Every call offers the same supplier, reference, comment and document count, so a test can
    // tell which of them a kind wrote and which it left alone. The amount to liquidate is taken
    // from the lines and so can't disagree with them. The lines and the split are passed by
    // pointer: the caller keeps them alive during the save, and a null split means none is given.
    ResultatSauvegarde completer(int daoId, int genre, TImputationList& lignes, const QString& marche = "N",
                                 const TAffectationMarche* aff = nullptr) {
        TDAO_Info info;
        info.daoId = daoId;
        info.fournisseurId = 53002;
        info.montantLiquidation = lignes.GetTotal();
        info.reference = QStringLiteral("FACT-12");
        info.commentaire = QStringLiteral("Complétée");
        info.nbPieces = 3;
        info.marche = marche;
        info.lignes = &lignes;
        info.affectation = aff;
        dm().OuvrirDAO(daoId);  // as its window opens it
        return dm().Enregistrer(info, genre);
    }
};

TEST_F(DAO, TheListShowsTheWaitingDAOsOfTheEstablishmentWithTheReceivedCodesUntilCompleted) {
    dm().OuvrirListe(FiltreOrigine::Toutes);
    // This is a reference to the module's own query, so each later OuvrirListe shows through q
    // without fetching it again.
    auto& q = dm().qrGrilleVisu;
    ASSERT_EQ(q.RecordCount(), 5);  // BALZAC's DAO is not listed
    q.First();
    EXPECT_EQ(q.FieldByName("DAO_ID").AsInteger(), 53001);
    EXPECT_EQ(q.FieldByName("CODESERVICE").AsString(), "AP");
    EXPECT_EQ(q.FieldByName("CODECOMPTE").AsString(), "6068");
    EXPECT_EQ(q.FieldByName("IMPUTATION_COUNT").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("RAISON_SOCIALE").AsString(), "CREDITEURS DIVERS");

    struct Cas {
        FiltreOrigine filtre;
        std::vector<int> ids;
    };
    // The two origins divide the five rows without overlap, three and two. Comparing vectors also
    // fixes the order of the rows, not just their presence.
    for (const Cas& cas : {Cas{FiltreOrigine::Comptable, {53001, 53002, 53003}},
                           Cas{FiltreOrigine::Regisseur, {53004, 53005}}}) {
        dm().OuvrirListe(cas.filtre);
        std::vector<int> ids;
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("DAO_ID").AsInteger());
        EXPECT_EQ(ids, cas.ids);
    }

    // Once completed, the DAO shows the chosen service and account, one row for its two lines.
    TImputationList l(Base());
    // The two lines differ only in activity and amount, because a save accepts a single service
    // and account. Together they make the 250 expected in the list below.
    ligne(l, 11, 100, 200, 6064, "100");
    ligne(l, 11, 100, 201, 6064, "150");
    ASSERT_EQ(completer(53003, DaoDiverse, l).issue, IssueSauvegarde::Sauvee);
    dm().OuvrirListe(FiltreOrigine::Toutes);
    ASSERT_EQ(q.RecordCount(), 5);
    ASSERT_TRUE(dm().SetCurrentDAO(53003));
    EXPECT_EQ(q.FieldByName("CODESERVICE").AsString(), "AP");
    EXPECT_EQ(q.FieldByName("CODECOMPTE").AsString(), "6064");
    // Two lines were saved, yet the count is 1: it was 0 before completion, and here it does not
    // give the number of budget lines.
    EXPECT_EQ(q.FieldByName("IMPUTATION_COUNT").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("MONTANT").AsCurrency(), E("250"));
    EXPECT_EQ(q.FieldByName("RAISON_SOCIALE").AsString(), "PAPETERIE DUPONT");

    // The detailed form (printed list) gives one row per budget line with its amount.
    dm().DefinirRequeteListe(ImpressionGenerale, FiltreOrigine::Comptable);
    // Opens the query that DefinirRequeteListe has just set, so the two calls must stay in this
    // order. The rows arrive in qrListe, apart from the grid's qrGrilleVisu.
    dm().OuvrirListeImpression();
    auto& p = dm().qrListe;
    std::vector<QString> lignes;
    for (p.First(); !p.Eof(); p.Next())
        if (p.FieldByName("DAO_ID").AsInteger() == 53003)
            lignes.push_back(p.FieldByName("CODEACTIVITE").AsString() + "=" + p.FieldByName("MONTANT").AsCurrency().toString());
    EXPECT_EQ(lignes, (std::vector<QString>{"0LAB=100.0000", "0SOR=150.0000"}));
}

TEST_F(DAO, EachKindWritesOnlyItsOwnFieldsAndTheLinesOfTheChosenServiceAndAccount) {
    struct Cas {
        int dao;
        int genre;
        const char* fournisseur;  // after the save
        const char* reference;
        const char* commentaire;
        int nbPieces;
    };
    // Kind 1 keeps what arrived (supplier, reference, comment, documents); kind 3 keeps its reference.
    for (const Cas& cas : {Cas{53001, DaoMenue, "53001", "TP1", "", 0}, Cas{53003, DaoDiverse, "53002", "FACT-12", "Complétée", 3},
                           Cas{53004, DaoRegisseur, "53003", "REG-7", "Complétée", 3}}) {
        SCOPED_TRACE(cas.dao);
        // The amount is read from the DAO so that its single line covers it exactly, for example
        // 40 for 53001.
        const Currency montant = db::ScalarCurrency(Base(), QStringLiteral("SELECT MONTANT FROM DAO WHERE DAO_ID = %1").arg(cas.dao));
        TImputationList l(Base());
        if (cas.genre == DaoRegisseur) {
            // The line starts at zero because ligne takes its amount as text, while the real one
            // is already a Currency and is set just after.
            ligne(l, 13, 102, 202, 6011, "0");
            l.GetLigne(0).SetMontant(montant);
        } else {
            ligne(l, 11, 100, 200, cas.genre == DaoMenue ? 6068 : 6064, "0");
            l.GetLigne(0).SetMontant(montant);
        }
        ASSERT_EQ(completer(cas.dao, cas.genre, l).issue, IssueSauvegarde::Sauvee);
        const QString w = QStringLiteral(" FROM DAO WHERE DAO_ID = %1").arg(cas.dao);
        // A completed DAO holds a blank in VALIDITE. Turning it into OK keeps the comparison from
        // resting on a lone space.
        EXPECT_EQ(Lire("SELECT IF(VALIDITE = ' ', 'OK', VALIDITE)" + w), "OK");
        EXPECT_EQ(Lire("SELECT COALESCE(FOURNISSEUR_ID, '')" + w), cas.fournisseur);
        EXPECT_EQ(Lire("SELECT COALESCE(REFERENCE, '')" + w), QString::fromUtf8(cas.reference));
        EXPECT_EQ(Lire("SELECT COALESCE(COMMENTAIRE, '')" + w), QString::fromUtf8(cas.commentaire));
        EXPECT_EQ(Entier("SELECT NB_PIECES" + w), cas.nbPieces);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM DAO_IMPUTATIONS WHERE DAO_ID = " + QString::number(cas.dao)), 1);
    }
    // 6064 had no account in the establishment: the save created it and the budget line of 0LAB.
    const qint64 compte = Entier("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = 6064 AND ETABLISSEMENT_ID = '0750001A'");
    // An assertion that stops the test, since the queries below would mean nothing without a real
    // account id.
    ASSERT_GT(compte, 0);
    EXPECT_EQ(Entier("SELECT W_COMPTE_ID FROM DAO WHERE DAO_ID = 53003"), compte);
    EXPECT_EQ(Entier("SELECT W_SERVICE_ID FROM DAO WHERE DAO_ID = 53003"), 11);
    // Follows the saved line to its budget line, to prove that this one hangs on the account just
    // created, carries the chosen domain and activity, and is valid.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM DAO_IMPUTATIONS DI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = "
                                    "DI.IMPUTATION_ID WHERE DI.DAO_ID = 53003 AND I.COMPTE_ID = %1 AND I.DOMAINE_ID = 100 "
                                    "AND I.ACTIVITE_ID = 200 AND I.VALIDE = 'O'")
                         .arg(compte)),
              1);
    // Kind 1 never touches the amount to liquidate; kinds 2 and 3 write the lines' total.
    EXPECT_EQ(Entier("SELECT MONTANT_LIQUIDATION FROM DAO WHERE DAO_ID = 53001"), 40);

    // Saved again with other lines: the old ones are replaced, not added to.
    TImputationList l(Base());
    // Two lines of 20 keep the total at 40. If the first save's line of 40 had stayed, the checks
    // below would find three lines and a sum of 80.
    ligne(l, 11, 100, 200, 6068, "20");
    ligne(l, 11, 100, 201, 6068, "20");
    ASSERT_EQ(completer(53001, DaoMenue, l).issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DAO_IMPUTATIONS WHERE DAO_ID = 53001"), 2);
    EXPECT_EQ(Entier("SELECT SUM(MONTANT) FROM DAO_IMPUTATIONS WHERE DAO_ID = 53001"), 40);

    // The lines read back for the detail window, with their codes.
    TImputationList relues(Base());
    dm().RemplirListeImputations(relues, 53001);
    ASSERT_EQ(relues.Count(), 2);
    EXPECT_EQ(relues.GetLigne(1).codeActivite, "0SOR");
    EXPECT_EQ(relues.GetLigne(1).codeCompte, "6068");
    EXPECT_EQ(relues.GetLigne(1).Disponible(), E("500"));
    // Without lines, the received codes preset the service and the account.
    TImputationList vides(Base());
    // 53005 has not been completed in this test. The preset goes into separate fields and the list
    // stays empty, so a suggestion can't be taken for a saved line.
    dm().RemplirListeImputations(vides, 53005);
    EXPECT_EQ(vides.Count(), 0);
    EXPECT_EQ(vides.servicePreselectionneId, 13);
    EXPECT_EQ(vides.comptePreselectionneId, 6011);
    qor::testing::ExpectBooksBalanced(Base());
}

// A DAO stays on one service and one account: a line of another service or of another account is
// refused by the save, which writes nothing (no line, no budget line opened for it).
TEST_F(DAO, ALineOfAnotherServiceOrAccountIsRefusedAndNothingIsWritten) {
    // Each case departs from the first line's service 11 and account 6068 in one respect only,
    // which shows that either difference alone is enough for a refusal.
    const struct {
        const char* cas;
        int service, compte;  // the second line's
    } cas[] = {{"another service", 13, 6068}, {"another account", 11, 6064}};
    // Counted once before both cases, because a save can open budget lines as it goes. A refusal
    // that came after such an insert without undoing it would raise this number.
    const qint64 lignesBudget = Entier("SELECT COUNT(*) FROM IMPUTATIONS");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        TImputationList l(Base());
        ligne(l, 11, 100, 200, 6068, "100");
        // Service 13 comes with domain 102 and activity 202, as elsewhere in these tests, so the
        // service is the only thing wrong with the line. The amounts, 100 and 150, add up to the
        // DAO's 250, which rules out the total as a reason.
        ligne(l, c.service, c.service == 13 ? 102 : 100, c.service == 13 ? 202 : 201, c.compte, "150");
        const ResultatSauvegarde r = completer(53003, DaoDiverse, l);
        EXPECT_NE(r.issue, IssueSauvegarde::Sauvee);
        EXPECT_TRUE(r.message.contains(TexteUnServiceUnCompte())) << r.message.toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM DAO_IMPUTATIONS WHERE DAO_ID = 53003"), 0);
        // Still waiting to be completed, which also lets the second case start from the same state
        // as the first.
        EXPECT_EQ(Lire("SELECT VALIDITE FROM DAO WHERE DAO_ID = 53003"), "I");
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM IMPUTATIONS"), lignesBudget);
    }
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(DAO, TheSplitCountsOnceHoweverOftenTheDAOIsSavedAndLeavesWithARejectionAndComesBackWithTheRecall) {
    SemerMarche();
    TAffectationMarche aff;
    // Ajouter returns a reference into aff. The split of 120 equals the budget line's amount, and
    // its EPCP flag "O" goes with the LIQUIDE_EPCP total read below.
    auto& m = aff.Ajouter();
    m.SetRubriqueMarcheId(53001);
    m.SetProcedureAchatId(53001);
    m.SetEPCP(QStringLiteral("O"));
    m.SetMontant(E("120"));
    TImputationList l(Base());
    ligne(l, 13, 102, 202, 6011, "120");
    // Runs the query afresh on each call, so every check sees the current total. The sum covers
    // all rows of the heading, and COALESCE gives zero instead of NULL when there are none.
    const auto liquide = [] {
        return Lire("SELECT COALESCE(SUM(LIQUIDE_EPCP), 0) FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 53001");
    };
    // The same lines and split are saved twice. A save that added its split without first taking
    // out the earlier one would leave 240 instead of 120.
    ASSERT_EQ(completer(53004, DaoRegisseur, l, "O", &aff).issue, IssueSauvegarde::Sauvee);
    ASSERT_EQ(completer(53004, DaoRegisseur, l, "O", &aff).issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(liquide(), "120.0000");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DAO_SUR_MARCHE WHERE DAO_ID = 53004"), 1);

    // Reject: the DAO is "R" and its split leaves the totals; rejecting again (a second user) changes
    // nothing; the recall brings both back.
    ASSERT_TRUE(dm().RejeterRappeler(53004, false).fait);
    EXPECT_EQ(Lire("SELECT VALIDITE FROM DAO WHERE DAO_ID = 53004"), "R");
    EXPECT_EQ(liquide(), "0.0000");
    EXPECT_TRUE(dm().ExisteRejets());
    // A second rejection still reports success, but must not subtract again: the total would fall
    // to -120.
    ASSERT_TRUE(dm().RejeterRappeler(53004, false).fait);
    EXPECT_EQ(liquide(), "0.0000");
    ASSERT_TRUE(dm().RejeterRappeler(53004, true).fait);
    // The lines were kept through the rejection, so the recall gives back the completed state and
    // not "I".
    EXPECT_EQ(Lire("SELECT IF(VALIDITE = ' ', 'OK', VALIDITE) FROM DAO WHERE DAO_ID = 53004"), "OK");
    EXPECT_EQ(liquide(), "120.0000");
    EXPECT_FALSE(dm().ExisteRejets());

    // A DAO recalled without any line comes back to complete, and blocks the validation.
    ASSERT_TRUE(dm().RejeterRappeler(53005, false).fait);
    ASSERT_TRUE(dm().RejeterRappeler(53005, true).fait);
    EXPECT_EQ(Lire("SELECT VALIDITE FROM DAO WHERE DAO_ID = 53005"), "I");
    qor::testing::ExpectBooksBalanced(Base());
}

// The other user's change is made before completer runs, so the DAO is already rejected or
// validated when it is opened. The refusal tested is therefore the one made by Enregistrer itself.
TEST_F(DAO, ADAOValidatedOrRejectedByAnotherUserIsNotSaved) {
    TImputationList l(Base());
    ligne(l, 13, 102, 202, 6011, "80");
    Base().Execute("UPDATE DAO SET VALIDITE = 'R' WHERE DAO_ID = 53005");
    auto r = completer(53005, DaoRegisseur, l);
    EXPECT_EQ(r.issue, IssueSauvegarde::Remontee);
    EXPECT_EQ(r.message, QStringLiteral("Mise à jour impossible\rLa Dépense a été rejetée par un autre utilisateur"));
    // Validation is recorded on the reception, not on the DAO, whose own VALIDITE stays at "I" as
    // the last check shows. The save has to look at both tables.
    Base().Execute("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = 53002");
    l.GetLigne(0).SetMontant(E("120"));
    r = completer(53004, DaoRegisseur, l);
    EXPECT_EQ(r.message, QStringLiteral("Mise à jour impossible\rLa Dépense a été validée par un autre utilisateur"));
    // Counts the whole table, so it covers both refused saves at once.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DAO_IMPUTATIONS"), 0);
    EXPECT_EQ(Lire("SELECT VALIDITE FROM DAO WHERE DAO_ID = 53004"), "I");
}

TEST_F(DAO, TheListRowIsComparedWithTheDAOAsItIsNow) {
    dm().OuvrirListe(FiltreOrigine::Toutes);
    ASSERT_TRUE(dm().SetCurrentDAO(53003));
    // Kept by value, this copy stays as the list showed it while the database changes underneath,
    // and serves as the fixed side of every comparison.
    const TLigneListeDAO ligneListe = dm().LigneCourante();
    dm().OuvrirDAO(53003);
    EXPECT_EQ(dm().ComparerDAO(ligneListe), DaoIdentique);
    Base().Execute("UPDATE DAO SET FOURNISSEUR_ID = 53002 WHERE DAO_ID = 53003");
    // ComparerDAO receives only the list row; the other side is what OuvrirDAO last loaded.
    // Without reopening after each update, it would compare with stale data.
    dm().OuvrirDAO(53003);
    EXPECT_EQ(dm().ComparerDAO(ligneListe), DaoModifiee);
    // The supplier changed above is still different, so this DAO is both modified and validated:
    // the expected answer shows that validation takes precedence.
    Base().Execute("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = 53001");
    dm().OuvrirDAO(53003);
    EXPECT_EQ(dm().ComparerDAO(ligneListe), DaoValidee);
    Base().Execute("DELETE FROM DAO WHERE DAO_ID = 53003");
    dm().OuvrirDAO(53003);
    EXPECT_EQ(dm().ComparerDAO(ligneListe), DaoSupprimee);
}

TEST_F(DAO, TheNextRowSkipsTheRejectedOnes) {
    // Two rejected rows in succession, so one step must pass over both, from 53001 to 53004, and
    // not just over one.
    Base().Execute("UPDATE DAO SET VALIDITE = 'R' WHERE DAO_ID IN (53002, 53003)");
    dm().OuvrirListe(FiltreOrigine::Toutes);
    ASSERT_TRUE(dm().SetCurrentDAO(53001));
    ASSERT_TRUE(dm().SuivantNonRejete());
    EXPECT_EQ(dm().GetCurrentDAO(), 53004);
    ASSERT_TRUE(dm().SuivantNonRejete());
    EXPECT_EQ(dm().GetCurrentDAO(), 53005);
    // 53005 is the last row, so there is nothing left to move to and the call returns false.
    EXPECT_FALSE(dm().SuivantNonRejete());
}

TEST(ControleEcranDAO, RefusesInOrderWithTheMessages) {
    // A screen that passes every check, for which the answer is an empty string. Each case below
    // spoils a copy of it, so its message can be put down to that change.
    TControleEcranDAO ok;
    ok.montantDAO = E("100");
    ok.totalLignes = E("100");
    ok.nbLignes = 1;
    EXPECT_EQ(ControlerEcranDAO(ok), QString());
    struct Cas {
        const char* nom;
        std::function<void(TControleEcranDAO&)> changer;
        const char* message;
    };
    // The case without lines also sets both amounts to zero: with 100 against 0 the amounts would
    // differ as well, and the message about the total could come instead. A reference made only of
    // spaces counts as empty.
    const std::vector<Cas> cas{
        {"no supplier for kind 2", [](TControleEcranDAO& e) { e.fournisseurDemande = true; }, "Vous devez choisir un fournisseur"},
        {"lines 99.99 for 100", [](TControleEcranDAO& e) { e.totalLignes = E("99.99"); },
         "Le montant de la DAO doit être égal au total des lignes d'imputations"},
        {"no line", [](TControleEcranDAO& e) { e.montantDAO = E("0"); e.totalLignes = E("0"); e.nbLignes = 0; },
         "Il doit y avoir au moins une ligne d'imputation"},
        {"empty reference", [](TControleEcranDAO& e) { e.referenceDemandee = true; e.reference = "  "; },
         "Vous devez préciser une référence."},
        {"market on a class 63 account", [](TControleEcranDAO& e) { e.marche = true; e.compteAutoriseMarche = false; },
         "Vous ne pouvez pas saisir des affectations de marché sur un compte qui n'est pas un compte de marché."},
        {"split of 90 for 100", [](TControleEcranDAO& e) { e.marche = true; e.suitEpcp = true; e.totalAffectation = E("90"); },
         "Le total des affectations de marché est différent du montant de la dépense."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A fresh copy for each case, so that changes don't pile up from one to the next.
        TControleEcranDAO e = ok;
        c.changer(e);
        EXPECT_EQ(ControlerEcranDAO(e), QString::fromUtf8(c.message));
    }
    // The split is compared at the year's decimals.
    TControleEcranDAO e = ok;
    // Both flags are set so that the split is checked, as in the case of 90 for 100 above. At two
    // decimals 100.001 becomes 100.00 and matches, whereas an exact comparison would refuse it.
    e.marche = e.suitEpcp = true;
    e.totalAffectation = E("100.001");
    EXPECT_EQ(ControlerEcranDAO(e), QString());
}

TEST_F(DAO, ThePickerOffersOnlyTheActivitiesOfTheUsersOwnRestriction) {
    // Keeps the rows in query order, so the lists expected below check the sorting too.
    const auto codes = [](db::Query& q) {
        QStringList l;
        for (q.First(); !q.Eof(); q.Next()) l << q.FieldByName("CODE").AsString();
        return l;
    };
    auto services = dm().ServicesAutorises();
    EXPECT_EQ(codes(*services), (QStringList{"AP", "SRH"}));
    auto tout = dm().ActivitesAutorisees(11, 100);
    EXPECT_EQ(codes(*tout), (QStringList{"0LAB", "0SOR"}));
    // A second workstation, opened for another user. It asks for the same service and domain as
    // the first, so the missing 0SOR can only come from that user's restriction.
    Poste adjoint(5302);
    auto restreint = adjoint.dao->ActivitesAutorisees(11, 100);
    EXPECT_EQ(codes(*restreint), (QStringList{"0LAB"}));

    // The dialog's picker is set with the user's own restrictions: the restricted one's activity list is
    // his, not the one of every activity (0).
    for (const auto& [utilisateur, restriction] : {std::pair{5301, 0}, std::pair{5302, 7}}) {
        TChoixImputations choix(Base());
        PreparerChoixDAO(choix, QStringLiteral("0750001A"),
                         TRestrictions::Charger(Base(), utilisateur, QStringLiteral("0750001A")));
        EXPECT_EQ(choix.restrictionActiviteId, restriction);
        EXPECT_EQ(choix.etabId, QStringLiteral("0750001A"));
        // Starts at true because the filter answers through this argument: only the filter's
        // refusal of the service coded OPC can turn it to false.
        bool opc = true;
        TServiceItem s;
        s.Code = QStringLiteral("OPC");
        choix.OnServicesFilter(opc, s);
        EXPECT_FALSE(opc);
    }
}

}  // namespace
