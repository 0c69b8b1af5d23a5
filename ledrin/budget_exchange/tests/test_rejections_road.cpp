// The road back from general accounting to the budget program: a slip made by the real mandating
// run goes to general accounting as set 1; the accountant rejects one of its mandates, the validation
// run dates the rejection, the REJET set carries it back, and the budget program receives it on a
// reject slip: the mandate's liquidation flagged, the slip JL numbered 1, the zip flagged.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "framework/program_description.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/rejection_slips.h"
#include "pilvo/transfers/rejections_reception.h"
#include "pilvo/transfers/tests/entries_fixture.h"

using namespace qor;
using namespace entries_test;

namespace {

long long compteCG(const char* numero) {
    return Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '%1'")
                      .arg(QString::fromLatin1(numero)));
}

}  // namespace

TEST(RouteRetour, ARejectedMandateGoesBackAndIsReceivedOnARejectSlip) {
    CreerBudget();
    ViderTransferts();
    auto& c = Base();
    // An older slip 11 with mandate 344, already sent: the run makes slip 12 and mandates from 345.
    c.Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, TRANSFERT_ECRITURE_ID) "
              "VALUES (9011, '0750001A', 11, 'MD', 999)");
    c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (9344, '0750001A', 9011, 344)");
    Ajouter({.id = 5401, .numero = 1, .reference = "Ballons", .lignes = {{1, "100"}, {3, "20.5"}, {2, "50"}},
             .noFacture = "F-2024-01"});
    Ajouter({.id = 5403, .numero = 3, .fournisseur = 3, .tiers = 7, .origine = "M", .lignes = {{4, "30"}}});
    qor::testing::ProgramState state;

    // The budget program's side: the mandating run, the sending of set 1, its zip.
    setCurrentProgram(pilvo::Program());
    pilvo::mandating::TdmMandatement mandatement(*state.dm, state.Context());
    ASSERT_EQ(mandatement.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15)).numeroBordereau, 12);
    // After the run the supplier's bank changes: the entries carry what the mandate kept, the
    // suppliers file what the supplier is now.
    c.Execute("UPDATE FOURNISSEURS SET IBAN = 'FR7610107001011234567890129', DOMICILIATION = 'BRED' WHERE FOURNISSEUR_ID = 1");
    QTemporaryDir envoi, dossierTransfert;
    {
        pilvo::transfers::TdmTransfertEcritures ecriture(*state.dm, state.Context());
        ecriture.FixerCheminDBF(envoi.path());
        const auto r = ecriture.Transferer(-1);
        ASSERT_EQ(r.issue, pilvo::transfers::TIssueTransfert::Effectue) << r.message.toStdString();
        ASSERT_EQ(r.numero, 1);
        TdmTransferts transferts(*state.dm, state.Context());
        ASSERT_TRUE(transferts.ZipTransfert(envoi.path(), dossierTransfert.path() + QStringLiteral("/"),
                                            pilvo::transfers::FichiersEcritures(), 1, QStringLiteral("0750001A"),
                                            QStringLiteral("ECRIT")));
    }
    const QStringList zips = QDir(dossierTransfert.path()).entryList(QDir::Files);
    ASSERT_EQ(zips, QStringList{QStringLiteral("ECRIT_0750001A_24_1.ZIP")});
    const QString zip = QDir(dossierTransfert.path()).filePath(zips.front());

    // General accounting's side: its chart for the mandates' accounts, links and payment.
    setCurrentProgram(ledrin::Program());
    c.Execute("DELETE FROM OPERATIONS_BUDGETAIRES");
    c.Execute("UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("DELETE FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A'");
    c.Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
              "SELECT 700000 + COMPTE_REFERENCE_ID, '0750001A', COMPTE_REFERENCE_ID, NUMERO, LIBELLE "
              "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO IN ('6064', '6068', '4011', '5151', '4081')");
    c.Execute("UPDATE COMPTES_CG SET COMPTE_LIAISON = (SELECT x.COMPTE_CG_ID FROM (SELECT COMPTE_CG_ID FROM COMPTES_CG "
              "WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '4011') x) WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO IN ('6064', '6068')");
    c.Execute("DELETE FROM FONCTION_COMPTE WHERE FONCTION_ID = 'PMECR'");
    c.Execute("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMECR' "
              "FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '5151'");
    c.Execute("INSERT IGNORE INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT 1, COMPTE_CG_ID FROM COMPTES_CG "
              "WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '5151'");
    c.Execute(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = %1 WHERE ETABLISSEMENT_ID = '0750001A'").arg(compteCG("4081")));
    ASSERT_GT(compteCG("6068"), 0);
    ASSERT_GT(compteCG("5151"), 0);

    TdmReceptions receptions(*state.dm, state.Context());
    ledrin::budget_exchange::TdmRecepEcritures reception(*state.dm, state.Context());
    QTemporaryDir travail;
    const auto controle = reception.OuvrirTransfert(receptions, dossierTransfert.path(), travail.path());
    ASSERT_EQ(controle.refus, QString());
    EXPECT_EQ(controle.question, QString());
    const auto bilan = reception.Receptionner(receptions, {});
    EXPECT_EQ(bilan.ecritures, 3);
    EXPECT_EQ(bilan.rejetees, 0);
    EXPECT_TRUE(bilan.zipMarque);

    // The accountant rejects mandate 346; the validation run dates the rejection.
    c.Execute("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'I', COMMENTAIRE_REJET = 'Imputation' "
              "WHERE NORD = '346'");
    ledrin::budget_exchange::TdmValidationEcritureAuto validation(*state.dm, state.Context());
    ASSERT_EQ(validation.Executer(), QString());
    QTemporaryDir envoiRejets, dossierRejets;
    {
        ledrin::budget_exchange::TdmTransfertRejet rejets(*state.dm, state.Context());
        rejets.FixeCheminDBF(envoiRejets.path());
        const auto r = rejets.Transferer(-1);
        ASSERT_EQ(r.issue, ledrin::budget_exchange::TIssueTransfertRejet::Effectue) << r.message.toStdString();
        ASSERT_EQ(r.numero, 1);
        EXPECT_EQ(r.lignes, 1);
        TdmTransferts transferts(*state.dm, state.Context());
        ASSERT_TRUE(transferts.ZipTransfert(envoiRejets.path(), dossierRejets.path() + QStringLiteral("/"),
                                            ledrin::budget_exchange::FichiersRejet(), 1, QStringLiteral("0750001A"),
                                            QStringLiteral("REJET")));
    }
    const QStringList zipsRejets = QDir(dossierRejets.path()).entryList(QDir::Files);
    ASSERT_EQ(zipsRejets, QStringList{QStringLiteral("REJET_0750001A_24_1.zip")});

    // The budget program's side.
    setCurrentProgram(pilvo::Program());
    pilvo::transfers::TdmAssistRecepRejets reception2(*state.dm, state.Context());
    QTemporaryDir travail2;
    reception2.FixeCheminDBF(travail2.path());
    const auto controle2 = reception2.Controler(dossierRejets.path());
    ASSERT_EQ(controle2.message, QString());
    ASSERT_EQ(reception2.Rejets().size(), 1u);
    EXPECT_EQ(reception2.Rejets().front().bord, "12");
    EXPECT_EQ(reception2.Rejets().front().nord, "346");
    pilvo::transfers::TdmBordereauxRejets slips(*state.dm, state.Context());
    std::vector<pilvo::transfers::TBordereauRejet> faits;
    const auto recu = reception2.Receptionner([&](std::int64_t id) {
        faits = slips.CreerBordereaux(id);
        return true;
    });
    ASSERT_EQ(recu.issue, pilvo::transfers::TIssueReceptionRejets::Receptionnee) << recu.message.toStdString();
    EXPECT_TRUE(recu.zipMarque);
    ASSERT_EQ(faits.size(), 1u);
    EXPECT_EQ(faits.front().origine, "JL");
    EXPECT_EQ(faits.front().numero, 1);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(L.NUMERO, ':', IF(L.REJET_ID IS NULL, '-', R.MOTIF)) ORDER BY L.NUMERO) "
                    "FROM LIQUIDATIONS L LEFT JOIN REJETS R ON R.REJET_ID = L.REJET_ID WHERE L.ETABLISSEMENT_ID = '0750001A' "
                    "AND L.LIQUIDATION_ID IN (5401, 5403)"),
              "1:I,3:-");
    setCurrentProgram(ledrin::Program());
}
