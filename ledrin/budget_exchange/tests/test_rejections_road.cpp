// The road back from general accounting to the budget program: a slip made by the real mandating
// run goes to general accounting as set 1; the accountant rejects one of its mandates, the validation
// run dates the rejection, the REJET set carries it back, and the budget program receives it on a
// reject slip: the mandate's liquidation flagged, the slip JL numbered 1, the zip flagged.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "ledrin/budget_exchange/tests/support_road.h"
#include "pilvo/transfers/rejection_slips.h"
#include "pilvo/transfers/rejections_reception.h"

using namespace qor;
using namespace entries_test;
using namespace road_test;

TEST(RouteRetour, ARejectedMandateGoesBackAndIsReceivedOnARejectSlip) {
    PreparerBudget();
    auto& c = Base();
    qor::testing::ProgramState state;
    QTemporaryDir envoi, dossierTransfert;
    QStringList zips;
    QString zip;
    ASSERT_NO_FATAL_FAILURE(EnvoyerJeuUn(state, envoi.path(), dossierTransfert.path(), zips, zip));
    ASSERT_NO_FATAL_FAILURE(PreparerPlanComptable());
    ASSERT_NO_FATAL_FAILURE(RecevoirJeuUn(state, dossierTransfert.path()));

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
