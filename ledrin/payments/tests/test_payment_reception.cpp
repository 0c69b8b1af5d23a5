// The reception of internal payments as data: what the documents of the budget program become, what
// a second run finds, what a missing beneficiary undoes, and what a user limited to one establishment
// receives.
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "ledrin/payments/payment_reception.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "support_payments.h"

using namespace payments_test;
using qor::ledrin::payments::TdmAssistRecepPaiements;
using qor::ledrin::payments::TLigneRegroupement;

namespace {

const QStringList kTous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};

// Every payment line as "establishment|origin|account|amount|reference|type|settled|deferred|payee|rib".
QString paiements() {
    return Lignes(QStringLiteral(
        "SELECT p.ETABLISSEMENT_ID, p.ORIGINE_ID, c.NUMERO, CAST(l.MONTANT AS DECIMAL(15,2)), l.REFERENCE, "
        "l.TYPE_DESTINATAIRE_ID, l.REGLEMENT, l.DIFFERER, COALESCE(d.RAISON_SOCIALE, b.RAISON_SOCIALE), l.RIB "
        "FROM PAIEMENTS p JOIN PAIEMENTS_ORDO o ON o.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
        "b.BENEFICIAIRE_PAIEMENT_ID = o.BENEFICIAIRE_PAIEMENT_ID JOIN LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = "
        "p.PAIEMENT_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
        "d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID ORDER BY p.ETABLISSEMENT_ID, l.REFERENCE"));
}

class Reception : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        AjouterFournisseur("0750002B", "F00001", "PAPETERIE DU CENTRE", "30004000010000000000112");
        AjouterFournisseur("0750002B", "R00001", "REGISSEUR AVANCES", "30004000010000000000555");
        AjouterFournisseur("0750003C", "F00002", "TRAITEUR DU PARC", "10107001010000000000144");
        AjouterTiers("0750002B", "F00001", "AFFACTURAGE SA", "10107001010000000000144");
        AjouterTiers("0750002B", "F00001", "  divers creanciers ", "10107001010000000000999");
        // Two mandates of one supplier, one paid to its factor, one through an account that pays
        // otherwise; the annex's mandate; replenishment slips 12, 12 and 13.
        AjouterMandat({1, "0750002B", "F00001", "PAPETERIE DU CENTRE", "100.00", "5151", "", "REF1 2018 MANDAT      00041", "500"});
        AjouterMandat({2, "0750002B", "F00001", "PAPETERIE DU CENTRE", "250.50", "5151", "AFFACTURAGE SA",
                       "REF2 2018 MANDAT      00052", "800"});
        AjouterMandat({3, "0750002B", "F00001", "PAPETERIE DU CENTRE", "12.00", "5159", "", "REF3 2018 MANDAT      00033", "900"});
        AjouterMandat({4, "0750003C", "F00002", "TRAITEUR DU PARC", "75.25"});
        AjouterReconstitution(11, "0750002B", "12", "30.00");
        AjouterReconstitution(12, "0750002B", "12", "45.00");
        AjouterReconstitution(13, "0750002B", "13", "20.00");
        // Neither validated nor sound: never received.
        AjouterMandat({5, "0750002B", "F00001", "PAPETERIE DU CENTRE", "999.00"});
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = NULL WHERE OPERATION_BUDGETAIRE_ID = 5");
    }
    Poste poste;
};

}  // namespace

// The road: mandates one payment each (not one per supplier), replenishment slips one payment each on
// the treasury account, the payee line to the factor, the pour ordre line; a second run finds nothing.
TEST_F(Reception, MandatesAndReplenishmentSlipsBecomePayments) {
    TdmAssistRecepPaiements dm(*poste.dm, College(), kTous);
    ASSERT_TRUE(dm.VerifPtsAReceptionner());
    const auto etabs = dm.SelectEtabPaiementAReceptionner();
    ASSERT_EQ(etabs.size(), 2u);
    EXPECT_EQ(etabs[0].etablissementId, "0750002B");
    EXPECT_EQ(etabs[0].total.toString(2), "457.50");
    EXPECT_EQ(etabs[1].etablissementId, "0750003C");
    const auto pieces = dm.SelectPaiementsEtab(QStringLiteral("0750002B"));
    ASSERT_EQ(pieces.size(), 5u);
    std::vector<TLigneRegroupement> grille;
    EXPECT_FALSE(dm.ChargerFournisRegroup(grille, kTous));

    dm.Executer({QStringLiteral("0750002B"), QStringLiteral("0750003C")}, grille);
    EXPECT_EQ(paiements().toStdString(),
              "0750002B|I|5151|100.00|FACT 1|B|O|N|PAPETERIE DU CENTRE|30004000010000000000112\n"
              "0750002B|I|5151|250.50|FACT 2|D|O|N|AFFACTURAGE SA|10107001010000000000144\n"
              "0750002B|I|5159|12.00|FACT 3|O|N|N|PAPETERIE DU CENTRE|30004000010000000000112\n"
              "0750002B|I|5150|75.00|RECONSTITUTION AVANCE N° 12|B|O|N|REGISSEUR AVANCES|30004000010000000000555\n"
              "0750002B|I|5150|20.00|RECONSTITUTION AVANCE N° 13|B|O|N|REGISSEUR AVANCES|30004000010000000000555\n"
              "0750003C|I|5151|75.25|FACT 4|B|O|N|TRAITEUR DU PARC|30004000010000000000112");
    // Beneficiaries of the received suppliers, the turnover of the greatest reference key; one payee,
    // the miscellaneous creditors none.
    EXPECT_EQ(Lignes("SELECT ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, ORIGINE, CAST(CA_ORDO AS DECIMAL(15,2)), "
                     "MODE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS ORDER BY ETABLISSEMENT_ID, NUMERO")
                  .toStdString(),
              "0750002B|F00001|PAPETERIE DU CENTRE|O|800.00|1\n"
              "0750002B|R00001|REGISSEUR AVANCES|O|0.00|1\n"
              "0750003C|F00002|TRAITEUR DU PARC|O|0.00|1");
    EXPECT_EQ(Lignes("SELECT RAISON_SOCIALE, VILLE FROM DESTINATAIRES_PAIEMENTS").toStdString(), "AFFACTURAGE SA|LYON");
    // Every received document carries its payment and the liaison account; the unvalidated one none.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS NULL"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS NOT NULL AND "
                     "COMPTE_LIAISON_PAIEMENT_ID IS NULL"),
              0);
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT PAIEMENT_ID) FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID "
                     "IN (11, 12)"),
              1);
    EXPECT_EQ(poste.log.back().texte, QString::fromUtf8("LEDR : La réception des paiements internes est terminée."));

    // A second run: nothing left to receive, nothing created.
    EXPECT_FALSE(dm.VerifPtsAReceptionner());
    EXPECT_TRUE(dm.ExistePaiementsNonValides());
    dm.Executer({QStringLiteral("0750002B"), QStringLiteral("0750003C")}, grille);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 6);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS"), 6);
}

// A supplier received again refreshes its beneficiary's address, bank data and turnover but keeps the
// name the accounting officer corrected.
TEST_F(Reception, ReceivedAgainKeepsTheCorrectedName) {
    TdmAssistRecepPaiements dm(*poste.dm, College(), kTous);
    std::vector<TLigneRegroupement> grille;
    dm.Executer({QStringLiteral("0750002B")}, grille);
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET RAISON_SOCIALE = 'PAPETERIE CENTRALE', VILLE = 'X' WHERE NUMERO = 'F00001'");
    Sql("UPDATE FOURNISSEURS_RECEPTIONNES SET FGVIL = 'LILLE', FGRIB = '30004000010000000000999  ' WHERE FGNUM = 'F00001'");
    AjouterMandat({6, "0750002B", "F00001", "PAPETERIE DU CENTRE", "10.00", "5151", "", "REF6 2018 MANDAT      00099", "1200"});
    dm.Executer({QStringLiteral("0750002B")}, grille);
    EXPECT_EQ(Lignes("SELECT RAISON_SOCIALE, VILLE, RIB, CAST(CA_ORDO AS DECIMAL(15,2)) FROM BENEFICIAIRES_PAIEMENTS "
                     "WHERE NUMERO = 'F00001'")
                  .toStdString(),
              "PAPETERIE CENTRALE|LILLE|30004000010000000000999|1200.00");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE NUMERO = 'F00001'"), 1);
}

// A mandate whose supplier was never received has no beneficiary: the whole run is rolled back with
// the message naming the supplier (reference nomenclature in a metropolitan year), or else the
// payment modes.
TEST_F(Reception, MissingBeneficiaryRollsTheWholeRunBack) {
    AjouterMandat({7, "0750002B", "F00009", "INCONNU SARL", "40.00"});
    struct Cas {
        bool nomenclature;
        char zone;
        const char* message;
    };
    const char* modes = "Erreur lors de la réception des paiements internes.\rVérifiez que les modes de paiement "
                        "utilisés en Comptabilité Budgétaire ont été créés en Comptabilité Générale.\r";
    for (const Cas& c : {Cas{true, 'M', "Erreur lors de la réception des paiements internes.\rFournisseur F00009 non "
                                        "réceptionné.\r"},
                         Cas{false, 'M', modes}, Cas{true, ' ', modes}, Cas{true, 'D', modes}}) {
        SCOPED_TRACE(std::string(1, c.zone) + (c.nomenclature ? " nomenclature" : ""));
        auto ctx = College();
        ctx.nomenclatureReference = c.nomenclature;
        ctx.codeMetropole = QLatin1Char(c.zone);
        TdmAssistRecepPaiements dm(*poste.dm, ctx, kTous);
        std::vector<TLigneRegroupement> grille;
        try {
            dm.Executer({QStringLiteral("0750003C"), QStringLiteral("0750002B")}, grille);
            ADD_FAILURE() << "the run went through";
        } catch (const qor::EQorError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS NOT NULL"), 0);
        EXPECT_FALSE(poste.dm->InTransaction());
    }
}

// A user who may access only the college sees, lists and receives only the college's documents, even
// when the annex is asked for.
TEST_F(Reception, OnlyTheUsersEstablishments) {
    TdmAssistRecepPaiements dm(*poste.dm, College(), {QStringLiteral("0750002B")});
    const auto etabs = dm.SelectEtabPaiementAReceptionner();
    ASSERT_EQ(etabs.size(), 1u);
    EXPECT_EQ(etabs[0].etablissementId, "0750002B");
    EXPECT_TRUE(dm.SelectPaiementsEtab(QStringLiteral("0750003C")).empty());
    std::vector<TLigneRegroupement> grille;
    dm.Executer({QStringLiteral("0750002B"), QStringLiteral("0750003C")}, grille);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), 5);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS WHERE ETABLISSEMENT_ID = '0750003C'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = '0750003C' AND PAIEMENT_ID IS NULL"),
              1);
}

// A beneficiary created by hand on the account of a supplier that now arrives is offered for the
// grouping; grouped, its manual payment and its payee go over to the received supplier, and it goes.
TEST_F(Reception, GroupingMergesTheHandMadeBeneficiary) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
        "ORIGINE, RIB) VALUES (1, '0750002B', '90001B', 'PAPETERIE (SAISIE)', 'C', '30004000010000000000112'), "
        "(2, '0750002B', '90002C', 'AUTRE', 'C', '99999000010000000000112')");
    Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE) VALUES "
        "(10, 1, 'AFFACTURAGE SA'), (11, 1, 'BANQUE X')");
    Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (900, '0750002B', 'M', 2)");
    Sql("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, "
        "DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, MONTANT) VALUES (900, 900, 1, 10, 'D', 5)");
    TdmAssistRecepPaiements dm(*poste.dm, College(), kTous);
    std::vector<TLigneRegroupement> grille;
    ASSERT_TRUE(dm.ChargerFournisRegroup(grille, {QStringLiteral("0750002B")}));
    ASSERT_EQ(grille.size(), 1u);
    EXPECT_EQ(grille[0].raisonSociale, "PAPETERIE DU CENTRE");
    ASSERT_EQ(grille[0].beneficiaire->Destinataires().Count(), 1);
    EXPECT_EQ(grille[0].beneficiaire->Destinataires().GetDestinataire(0).destinataire_paiement_id(), 1);
    grille[0].regrouper = true;
    grille[0].beneficiaire->Destinataires().GetDestinataire(0).SetSelectionne(true);
    dm.Executer({QStringLiteral("0750002B")}, grille);
    const long long recu = Entier("SELECT BENEFICIAIRE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS WHERE NUMERO = 'F00001'");
    const long long facteur = Entier(QStringLiteral("SELECT DESTINATAIRE_PAIEMENT_ID FROM DESTINATAIRES_PAIEMENTS WHERE "
                                                    "BENEFICIAIRE_PAIEMENT_ID = %1 AND RAISON_SOCIALE = 'AFFACTURAGE SA'")
                                         .arg(recu));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 1"), 0);
    EXPECT_EQ(Entier("SELECT BENEFICIAIRE_PAIEMENT_ID FROM PAIEMENTS_MANUELS"), recu);
    EXPECT_EQ(Entier("SELECT DESTINATAIRE_PAIEMENT_ID FROM PAIEMENTS_MANUELS"), facteur);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = %1")
                         .arg(recu)),
              2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 2"), 1);
}

// Two users receive at once: while another user's reception holds a mandate, this one waits, is told
// to try again, and keeps nothing; once the other committed, nothing is received twice.
TEST_F(Reception, TwoUsersReceiveTheSameMandates) {
    Poste autre;
    TdmAssistRecepPaiements premier(*autre.dm, College(), kTous);
    TdmAssistRecepPaiements second(*poste.dm, College(), kTous);
    std::vector<TLigneRegroupement> grille;
    {
        qor::TransactionGuard t(*autre.dm);
        qor::db::Run(autre.dm->MyConnection(),
                     QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_LIAISON_PAIEMENT_ID = COMPTE_LIAISON_ID "
                                    "WHERE OPERATION_BUDGETAIRE_ID = 2"));
        try {
            second.Executer({QStringLiteral("0750002B")}, grille);
            ADD_FAILURE() << "received under another user's lock";
        } catch (const qor::EQorError& e) {
            EXPECT_EQ(e.Message().toStdString(),
                      "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas "
                      "être sauvegardées.\rVeuillez réessayer la réception ");
        }
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 0);
    }
    premier.Executer({QStringLiteral("0750002B")}, grille);
    second.Executer({QStringLiteral("0750002B")}, grille);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 5);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS NOT NULL"), 6);
}

// Another workstation's payments validation holds the college's flag and its payment rows: the
// reception waits, fails, receives nothing and says a validation is under way, not to try again.
TEST_F(Reception, KeptWaitingByAValidationSaysWhy) {
    Poste validation;
    {
        qor::TransactionGuard t(*validation.dm);
        ASSERT_TRUE(validation.dm->PoserFlag(QStringLiteral("0750002B"), QStringLiteral("E")));
        t.Commit();
    }
    TdmAssistRecepPaiements dm(*poste.dm, College(), kTous);
    std::vector<TLigneRegroupement> grille;
    dm.ChargerFournisRegroup(grille, kTous);
    QString message;
    {
        qor::TransactionGuard tenue(*validation.dm);
        qor::db::OpenStatement(
            validation.dm->MyConnection(),
            QStringLiteral("SELECT PAIEMENT_ID FROM PAIEMENTS WHERE ETABLISSEMENT_ID = '0750002B' FOR UPDATE"), {});
        try {
            dm.Executer({QStringLiteral("0750002B")}, grille);
        } catch (const qor::EQorError& e) {
            message = e.Message();
        }
    }
    EXPECT_EQ(message.toStdString(),
              "Une validation des paiements, une génération d'écritures ou une validation de session est en cours pour "
              "l'établissement 0750002B : les paiements ne pourront y être enregistrés qu'une fois celle-ci terminée.");
    EXPECT_EQ(paiements(), QString());
    EXPECT_FALSE(poste.dm->InTransaction());
}

// A replenishment slip read by this reception and taken by another user before this one marks it:
// the other user holds slip 12's second row while this reception reads the slip (30.00 + 45.00) and
// goes to mark it; once the other commits, the row is no longer there to mark and the reception is
// refused whole, rather than paying 75.00 for the one row it kept.
TEST_F(Reception, ReplenishmentSlipTakenMeanwhile) {
    Sql("DELETE FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD <> 'RG'");
    Poste autre;
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(poste.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    autre.dm->StartTrans(true);
    qor::db::Run(autre.dm->MyConnection(),
                 QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET PAIEMENT_ID = 999999 WHERE OPERATION_BUDGETAIRE_ID = 12"));
    TdmAssistRecepPaiements dm(*poste.dm, College(), kTous);
    std::vector<TLigneRegroupement> grille;
    QString refus = QStringLiteral("(none)");
    std::thread recoit([&] {
        try {
            dm.Executer({QStringLiteral("0750002B")}, grille);
        } catch (const qor::EQorError& e) {
            refus = e.Message();
        } catch (const std::exception& e) {
            refus = QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, connexion,
                                             QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET PAIEMENT_ID%")));
    autre.dm->CommitTrans();
    recoit.join();
    EXPECT_TRUE(refus.startsWith(QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                                "utilisateur")))
        << refus.toStdString();
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS NOT NULL AND PAIEMENT_ID <> 999999"), 0);
    // Run again, the slip's remaining row is paid what it holds.
    dm.Executer({QStringLiteral("0750002B")}, grille);
    EXPECT_EQ(Lignes("SELECT l.REFERENCE, CAST(l.MONTANT AS DECIMAL(15,2)) FROM LIGNES_PAIEMENTS l ORDER BY l.MONTANT"),
              QString::fromUtf8("RECONSTITUTION AVANCE N° 13|20.00\nRECONSTITUTION AVANCE N° 12|30.00"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}
