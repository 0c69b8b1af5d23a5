// The road from the budget program to general accounting: a slip made by the real mandating run is
// sent as set 1 by the budget program's writer and zipped as its sending window does; general
// accounting receives it as waiting automatic entries with their accounts, suppliers and payee; the
// zip left in the folder is flagged, so that the next sending sees the set was received.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "ledrin/budget_exchange/tests/support_road.h"

using namespace qor;
using namespace entries_test;
using namespace road_test;

namespace {

// Whether the budget program, about to send again, takes the set of this zip as received.
bool vuRecuParLeBudget(qor::testing::ProgramState& state, const QString& zip) {
    QTemporaryDir d;
    TdmTransferts::DezipTransfert(d.path(), zip, pilvo::transfers::FichiersEcritures());
    pilvo::transfers::TdmTransfertEcritures ecriture(*state.dm, state.Context());
    ecriture.FixerCheminDBF(d.path());
    pilvo::transfers::TTransfertPrecedent precedent;
    return ecriture.LireTransfertPrecedent(precedent);
}

}  // namespace

TEST(Route, ASlipSentBySetOneIsReceivedAsWaitingEntriesAndTheNextSendingSeesTheFlag) {
    PreparerBudget();
    qor::testing::ProgramState state;
    QTemporaryDir envoi, dossierTransfert;
    QStringList zips;
    QString zip;
    ASSERT_NO_FATAL_FAILURE(EnvoyerJeuUn(state, envoi.path(), dossierTransfert.path(), zips, zip));
    EXPECT_FALSE(vuRecuParLeBudget(state, zip));
    ASSERT_NO_FATAL_FAILURE(PreparerPlanComptable());
    ASSERT_NO_FATAL_FAILURE(RecevoirJeuUn(state, dossierTransfert.path()));

    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT_WS('|', REFECRIT, ECRCOD, SERVCODE, NCMPTE, MONTANT, FANUM, BORD, NORD, "
                    "IFNULL(TYPDAO, '-'), CONCAT('[', ETAT_ECRITURE, REJET, ']'), COMPTE_PRISE_EN_CHARGE_ID, "
                    "IFNULL(COMPTE_LIAISON_ID, '-'), IFNULL(COMPTE_PAIEMENT_ID, '-')) ORDER BY OPERATION_BUDGETAIRE_ID SEPARATOR '\\n') "
                    "FROM OPERATIONS_BUDGETAIRES"),
              QStringLiteral("BORDEREAU   12 MANDAT   345|MD|AP|6064|50.0000|1|12|345|-|[]|%1|%3|%4\n"
                             "BORDEREAU   12 MANDAT   346|MD|AP|6068|120.5000|1|12|346|-|[]|%2|%3|%4\n"
                             "BORDEREAU   12 MANDAT   347|AO|VS|6068|30.0000|3|12|347|M|[]|%2|%3|%5")
                  .arg(compteCG("6064"))
                  .arg(compteCG("6068"))
                  .arg(compteCG("4011"))
                  .arg(compteCG("5151"))
                  .arg(compteCG("4081")));
    // The mandate's bank data as the mandating kept them, the payee's, the supplier file's rows.
    EXPECT_EQ(Texte("SELECT CONCAT_WS('|', FGNUM, FGRSOC, FGIBAN, FGBIC, FGSEPA, NO_FACTURE) FROM OPERATIONS_BUDGETAIRES "
                    "WHERE NORD = '346'"),
              "00001A|DUPONT|FR7630001007941234567890185|BDFEFRPPXXX|O|F-2024-01");
    EXPECT_EQ(Texte("SELECT CONCAT_WS('|', FTRSOC, FTIBAN) FROM OPERATIONS_BUDGETAIRES WHERE NORD = '347'"),
              "TIERS SA|FR7630066100410001057380116");
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT_WS('|', FGNUM, FGRSOC, IBAN) ORDER BY FGNUM) FROM FOURNISSEURS_RECEPTIONNES"),
              "00001A|DUPONT|FR7610107001011234567890129,00003C|DURAND|FR1420041010050500013M02606");
    EXPECT_EQ(Texte("SELECT CONCAT_WS('|', FGNUM, FTRSOC) FROM TIERS_RECEPTIONNES"), "00003C|TIERS SA");
    EXPECT_EQ(Texte("SELECT CONCAT_WS('|', NUMERO, ORIGINE, ETABLISSEMENT_ID) FROM RECEPTIONS WHERE ORIGINE = 'OB'"), "1|OB|0750001A");

    // The zip in the folder is the flagged one, whole for another reader.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    EXPECT_EQ(QDir(dossierTransfert.path()).entryList(QDir::Files | QDir::Hidden), zips);

    // The budget program's next sending finds the set received.
    setCurrentProgram(pilvo::Program());
    EXPECT_TRUE(vuRecuParLeBudget(state, zip));
    setCurrentProgram(ledrin::Program());
}
