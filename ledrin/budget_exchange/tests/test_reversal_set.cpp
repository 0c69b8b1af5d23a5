// The reversal set of a closing exercise, read back by dbfread (a dBase reader other than ours): in
// a previous year's base of an establishment that paid ahead, the validation run marks the mandate
// paid on an accrued-expenses account and the revenue order linked on an accrued-income account; the
// set carries exactly those, with the 27 fields of TRPREV in order, as number 1 (a register row of id
// 0 never counts); a reprise writes the same under the same number; the next set takes only what was
// marked since; two users sending at once share no item.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/reversal/reversal_set.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "support_dbfread.h"
#include "support_reception.h"

using namespace reception_test;
using namespace qor::ledrin::budget_exchange;

namespace {

// Every mandate and revenue order as "reference:mark:set number", in reference order.
std::string marques() {
    return Texte(QStringLiteral(
                     "SELECT GROUP_CONCAT(CONCAT(o.REFECRIT, ':', COALESCE(o.TRANSFERT_EXTOURNE, '-'), ':', "
                     "COALESCE(t.NUMERO, '-')) ORDER BY o.REFECRIT SEPARATOR '|') FROM OPERATIONS_BUDGETAIRES o "
                     "LEFT JOIN TRANSFERTS_CG t ON t.TRANSFERT_CG_ID = o.TRANSFERT_CG_ID"))
        .toStdString();
}

long long Operation(const char* ref) {
    return Entier(QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'")
                      .arg(QString::fromLatin1(ref)));
}

class JeuExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        Sql("DELETE FROM W_FLAGS");
        Sql("DELETE FROM TRANSFERTS_CG");
        PreparerBase();
        for (const char* n : {"60611", "4011", "4081", "5151", "7061", "4111", "4181"})
            CreerCompte(QString::fromLatin1(n), true);
        DonnerFonction("5151", "PMTC");
        DonnerFonction("4081", "CAP");
        DonnerFonction("4181", "PAR");
        Sql("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
            "(990471, '0750002B', 'A1', 'Activités')");
        Sql("UPDATE ETABLISSEMENTS SET PAIEMENT_EX_ANT = 'E' WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql("DELETE FROM FOURNISSEURS WHERE NUMERO IN ('00042', '00043')");
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, ADRESSE1, ADRESSE2, CODE_POSTAL, "
            "CONTACT, TELEPHONE, TELECOPIE, COMMENTAIRE) VALUES (990471, '00042', 'PAPETERIE', '12 rue Haute', "
            "'Bâtiment B', '75005', 'M. Durand', '0145454545', '0145454546', 'Fournisseur de papier')");
        Jeu jeu;
        jeu.trecri = {
            Ecriture("MD", "60611",
                     {{"refecrit", "M1"}, {"fanum", 7}, {"bord", "0012"}, {"nord", "00033"}, {"montant", "1234.56"},
                      {"fgnum", "00042"}, {"fgrsoc", "PAPETERIE"}, {"fgvil", "PARIS"}, {"fgdomi", "BANQUE DE PARIS"},
                      {"fgrib", "30002005500000157841Z25"}, {"fgsepa", "O"}, {"fgbic", "CRLYFRPP"},
                      {"fgiban", "FR7630002005500000157841Z25"}, {"modpai", 2}, {"trref", "Fournitures de décembre"}}),
            Ecriture("MD", "60611", {{"refecrit", "M2"}, {"fanum", 8}, {"bord", "12"}, {"nord", "34"}, {"fgnum", "00043"},
                                     {"fgrsoc", "INCONNU"}}),
            Ecriture("RC", "7061",
                     {{"refecrit", "R1"}, {"fanum", 9}, {"bord", "0003"}, {"nord", "0007"}, {"montant", "50"},
                      {"fgrsoc", "FAMILLE MARTIN"}, {"fgrib", "RIB DU DEBITEUR"}, {"fgiban", "FR00DEBITEUR"},
                      {"fgsepa", "O"}, {"fgbic", "BICDEBIT"}, {"modpai", 1}, {"trref", "Demi-pension"}}),
            Ecriture("RC", "7061", {{"refecrit", "R2"}, {"fanum", 10}}),
        };
        Recevoir(poste, College(false), jeu);
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '', DATE_VALIDATION = NULL, "
            "TRANSFERT_EXTOURNE = NULL, TRANSFERT_CG_ID = NULL");
        // M1 is paid on the accrued-expenses account, M2 on the bank; R1 is linked on the accrued-income
        // account, R2 on the debtors' account.
        const auto confirmer = [](const char* ref, const char* charge, const char* liaison, const char* paiement) {
            Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'OK', COMPTE_PRISE_EN_CHARGE_ID = %1, "
                               "COMPTE_LIAISON_ID = %2, COMPTE_PAIEMENT_ID = %3 WHERE REFECRIT = '%4'")
                    .arg(Compte(QString::fromLatin1(charge)))
                    .arg(Compte(QString::fromLatin1(liaison)))
                    .arg(paiement ? QString::number(Compte(QString::fromLatin1(paiement))) : QStringLiteral("NULL"))
                    .arg(QString::fromLatin1(ref)));
        };
        confirmer("M1", "60611", "4011", "4081");
        confirmer("M2", "60611", "4011", "5151");
        confirmer("R1", "7061", "4181", nullptr);
        confirmer("R2", "7061", "4111", nullptr);
        TdmValidationEcritureAuto validation(*poste.dm, College(false));
        ASSERT_EQ(validation.Executer(), QString());
    }
    void TearDown() override {
        Sql("UPDATE ETABLISSEMENTS SET PAIEMENT_EX_ANT = NULL WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 990471");
    }
    QString chemin(const char* fichier) const { return QDir(travail.path()).filePath(QString::fromLatin1(fichier)); }

    Poste poste;
    QTemporaryDir travail;
};

}  // namespace

// The road: the validation marks only M1 and R1; set 1 (the placeholder row of id 0 is not counted)
// carries them in order with every field as the budget program reads it, registers one row of origin
// "EX" and stamps exactly them "T"; the zip the sending window makes reads back whole; the next
// sending sees the set unreceived until it is flagged.
TEST_F(JeuExtourne, MarkedItemsGoAsSetOneWithTheTwentySevenFields) {
    EXPECT_EQ(marques(), "M1:A:-|M2:-:-|R1:A:-|R2:-:-");
    Sql("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (0, '0750002B', 'EX', 9)");
    TdmTransfertExtourne dm(*poste.dm, College(false));
    dm.FixeCheminDBF(travail.path());
    const TResultatTransfertExtourne r = dm.Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfertExtourne::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(r.lignes, 2);
    EXPECT_EQ(Texte("SELECT CONCAT(ETABLISSEMENT_ID, ' ', ORIGINE, ' ', NUMERO, ' ', DATE_TRANSFERT) FROM "
                    "TRANSFERTS_CG WHERE TRANSFERT_CG_ID <> 0")
                  .toStdString(),
              "0750002B EX 1 2018-06-15 00:00:00");
    EXPECT_EQ(marques(), "M1:T:1|M2:-:-|R1:T:1|R2:-:-");

    const FichierLu prev = LireDbf(chemin("TRPREV.DBF"));
    EXPECT_EQ(prev.champs.join(QLatin1Char(',')).toStdString(),
              "ETSNUM C 8.0,SERVCODE C 6.0,NCMPTE C 10.0,EXNCMPTE C 10.0,MONTANT N 20.4,FGRSOC C 30.0,FGNUM C 5.0,"
              "FGADR1 C 40.0,FGADR2 C 40.0,FGCDP C 5.0,FGVIL C 30.0,FGDOMI C 30.0,FGRIB C 30.0,FGSEPA C 1.0,"
              "FGBIC C 11.0,FGIBAN C 34.0,MODPAI N 4.0,FGCONT C 30.0,FGTEL C 20.0,FGFAX C 20.0,FGLIB C 60.0,"
              "ECRCOD C 2.0,TRREF C 40.0,FANUM C 5.0,BORD C 4.0,NORD C 5.0,DEJA L 1.0");
    ASSERT_EQ(prev.Nombre(), 2);
    struct Attendu {
        const char* champ;
        const char* valeurs;
    };
    for (const Attendu& a : {
             Attendu{"ETSNUM", "0750002B|0750002B"},
             {"SERVCODE", "A1|A1"},
             {"NCMPTE", "60611|7061"},
             // The account to reverse: the payment account of a mandate, the liaison account of an order.
             {"EXNCMPTE", "4081|4181"},
             {"MONTANT", "1234.56|50"},
             {"FGRSOC", "PAPETERIE|FAMILLE MARTIN"},
             {"FGNUM", "00042|"},
             {"FGADR1", "12 rue Haute|"},
             {"FGADR2", "Bâtiment B|"},
             {"FGCDP", "75005|"},
             {"FGVIL", "PARIS|"},
             {"FGDOMI", "BANQUE DE PARIS|"},
             // No bank details for a revenue order.
             {"FGRIB", "30002005500000157841Z25|"},
             {"FGSEPA", "O|"},
             {"FGBIC", "CRLYFRPP|"},
             {"FGIBAN", "FR7630002005500000157841Z25|"},
             {"MODPAI", "2|1"},
             {"FGCONT", "M. Durand|"},
             {"FGTEL", "0145454545|"},
             {"FGFAX", "0145454546|"},
             {"FGLIB", "Fournisseur de papier|"},
             {"ECRCOD", "MD|RC"},
             {"TRREF", "Fournitures de décembre|Demi-pension"},
             {"BORD", "12|3"},
             {"NORD", "33|7"},
             {"DEJA", "false|false"},
         })
        EXPECT_EQ(prev.Colonne(a.champ), a.valeurs) << a.champ;

    // The liquidation numbers as the reception kept them.
    EXPECT_EQ(prev.Colonne("FANUM"),
              Texte("SELECT GROUP_CONCAT(FANUM ORDER BY OPERATION_BUDGETAIRE_ID SEPARATOR '|') FROM "
                    "OPERATIONS_BUDGETAIRES WHERE REFECRIT IN ('M1', 'R1')")
                  .toStdString());

    const FichierLu entete = LireDbf(chemin("TREXTOUR.DBF"));
    EXPECT_EQ(entete.champs.join(QLatin1Char(',')).toStdString(), "ETSNUM C 8.0,EXERCICE N 4.0,TREXTOUR N 4.0");
    EXPECT_EQ(entete.Colonne("ETSNUM") + " " + entete.Colonne("EXERCICE") + " " + entete.Colonne("TREXTOUR"),
              "0750002B 2018 1");

    TExtournePrecedent p;
    EXPECT_FALSE(dm.LireTransfertPrecedent(p));
    EXPECT_EQ(p.etablissement, "0750002B");
    EXPECT_EQ(p.exercice, 2018);
    EXPECT_EQ(p.numero, 1);

    QTemporaryDir dossier;
    qor::TdmTransferts transferts(*poste.dm, College(false));
    ASSERT_TRUE(transferts.ZipTransfert(travail.path(), dossier.path() + QStringLiteral("/"), FichiersExtourne(), 1,
                                        QStringLiteral("0750002B"), TypeTransfertExtourne()));
    const QStringList zips = QDir(dossier.path()).entryList(QDir::Files);
    ASSERT_EQ(zips, QStringList{QStringLiteral("EXTOURNE_0750002B_18_1.zip")});
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), QDir(dossier.path()).filePath(zips.front())});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    const QString sortie = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const QString& f : FichiersExtourne()) EXPECT_TRUE(sortie.contains(f)) << sortie.toStdString();

    QTemporaryDir relu;
    qor::TdmTransferts::DezipTransfert(relu.path(), QDir(dossier.path()).filePath(zips.front()), FichiersExtourne());
    qor::TdmTransferts::MarquerRecu(relu.path(), QStringLiteral("TRPREV.DBF"), QStringLiteral("DEJA"));
    dm.FixeCheminDBF(relu.path());
    EXPECT_TRUE(dm.LireTransfertPrecedent(p));
}

// A reprise writes the same items under the same number and registers and stamps nothing, leaving
// out the item marked since; the next new set takes that one alone as number 2; with nothing left
// the sending is told and writes nothing; another establishment's set is no reprise of this one.
TEST_F(JeuExtourne, RepriseKeepsTheNumberAndTheNextSetTakesOnlyWhatCameSince) {
    TdmTransfertExtourne dm(*poste.dm, College(false));
    dm.FixeCheminDBF(travail.path());
    const TResultatTransfertExtourne premier = dm.Transferer(-1);
    ASSERT_EQ(premier.issue, TIssueTransfertExtourne::Effectue) << premier.message.toStdString();
    const FichierLu original = LireDbf(chemin("TRPREV.DBF"));

    Sql("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_EXTOURNE = 'A' WHERE REFECRIT = 'M2'");
    const TResultatTransfertExtourne reprise = dm.Transferer(premier.transfertId);
    ASSERT_EQ(reprise.issue, TIssueTransfertExtourne::Effectue) << reprise.message.toStdString();
    EXPECT_EQ(reprise.numero, 1);
    EXPECT_EQ(reprise.transfertId, premier.transfertId);
    EXPECT_EQ(LireDbf(chemin("TRPREV.DBF")).lignes, original.lignes);
    EXPECT_EQ(LireDbf(chemin("TREXTOUR.DBF")).Colonne("TREXTOUR"), "1");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);
    EXPECT_EQ(marques(), "M1:T:1|M2:A:-|R1:T:1|R2:-:-");

    const TResultatTransfertExtourne second = dm.Transferer(-1);
    ASSERT_EQ(second.issue, TIssueTransfertExtourne::Effectue) << second.message.toStdString();
    EXPECT_EQ(second.numero, 2);
    EXPECT_EQ(LireDbf(chemin("TRPREV.DBF")).Colonne("FGRSOC"), "INCONNU");
    EXPECT_EQ(LireDbf(chemin("TRPREV.DBF")).Colonne("EXNCMPTE"), "5151");
    EXPECT_EQ(marques(), "M1:T:1|M2:T:2|R1:T:1|R2:-:-");

    const TResultatTransfertExtourne rien = dm.Transferer(-1);
    EXPECT_EQ(rien.issue, TIssueTransfertExtourne::RienATransferer);
    EXPECT_EQ(rien.message, "Un autre utilisateur est en train d'effectuer le transfert.");
    for (const QString& f : FichiersExtourne()) EXPECT_FALSE(QFile::exists(QDir(travail.path()).filePath(f))) << f.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 2);

    Sql("UPDATE TRANSFERTS_CG SET ETABLISSEMENT_ID = '0750001A' WHERE NUMERO = 2");
    const TResultatTransfertExtourne ailleurs = dm.Transferer(second.transfertId);
    EXPECT_EQ(ailleurs.issue, TIssueTransfertExtourne::Echec);
    EXPECT_EQ(ailleurs.message, "Transfert introuvable.");
}

// Only the items written are stamped, each still waiting: one another sending took between the
// reading and the stamps refuses the whole set, and the guard rolls back the register row.
TEST_F(JeuExtourne, AnItemTakenMeanwhileRefusesTheStamps) {
    TdmTransfertExtourne dm(*poste.dm, College(false));
    const std::vector<std::int64_t> ids = {Operation("M1"), Operation("R1")};
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_EXTOURNE = 'T', TRANSFERT_CG_ID = 777 WHERE REFECRIT = 'R1'");
    try {
        qor::TransactionGuard garde(*poste.dm);
        const std::int64_t id = dm.CreerTransfert(1);
        dm.MarquerOperation_budgetaireTransfert(id, ids);
        FAIL() << "stamped";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message(), "Un autre utilisateur est en train d'effectuer le transfert.");
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 0);
    EXPECT_EQ(Texte("SELECT TRANSFERT_EXTOURNE FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = 'M1'"), "A");
    // An item marked after the reading is not stamped by the set that did not write it.
    dm.MarquerOperation_budgetaireTransfert(55, {Operation("M1")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID = 55"), 1);
    Sql("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (991, '0750002B', 'EX', 4)");
    try {
        qor::TransactionGuard garde(*poste.dm);
        dm.CreerTransfert(4);
        FAIL() << "registered twice";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message(), "Un autre utilisateur est en train d'effectuer le transfert.");
    }
}

// Two users send at once: the second waits on the first's items and, once the first committed set
// 1, finds none left (the concurrency text, no file, no register row).
TEST_F(JeuExtourne, TwoSendersNeverShareAnItem) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    Poste autre;
    TdmTransfertExtourne premier(*poste.dm, College(false));
    premier.FixeCheminDBF(travail.path());
    TdmTransfertExtourne second(*autre.dm, College(false));
    QTemporaryDir dossierSecond;
    second.FixeCheminDBF(dossierSecond.path());
    TResultatTransfertExtourne resultatSecond;
    std::thread t;
    premier.SetAvantValidation([&] {
        t = std::thread([&] { resultatSecond = second.Transferer(-1); });
        auto admin = tdb.ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT O.OPERATION_BUDGETAIRE_ID%FOR UPDATE")));
    });
    const TResultatTransfertExtourne r = premier.Transferer(-1);
    if (t.joinable()) t.join();
    ASSERT_EQ(r.issue, TIssueTransfertExtourne::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(resultatSecond.issue, TIssueTransfertExtourne::RienATransferer) << resultatSecond.message.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(dossierSecond.path()).filePath(QStringLiteral("TRPREV.DBF"))));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);
    EXPECT_EQ(marques(), "M1:T:1|M2:-:-|R1:T:1|R2:-:-");
}
