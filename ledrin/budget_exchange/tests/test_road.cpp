// The road from the budget program to general accounting: a slip made by the real mandating run is
// sent as set 1 by the budget program's writer and zipped as its sending window does; general
// accounting receives it as waiting automatic entries with their accounts, suppliers and payee; the
// zip left in the folder is flagged, so that the next sending sees the set was received.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "framework/program_description.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/shell/ledrin_program.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/transfers/tests/entries_fixture.h"

using namespace qor;
using namespace entries_test;

namespace {

long long compteCG(const char* numero) {
    return Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750001A' AND NUMERO = '%1'")
                      .arg(QString::fromLatin1(numero)));
}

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
    EXPECT_FALSE(vuRecuParLeBudget(state, zip));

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
