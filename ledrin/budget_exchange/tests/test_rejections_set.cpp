// The rejections set sent back to the budget program, read back by dbfread (a dBase reader other
// than ours): rejections decided on a received set and dated by the validation run go as set 1 with
// the 38 fields of TRREFUS in order, the reversal mandate included; a reprise writes the same under
// the same number; the next set takes only what came since; nothing pending writes nothing; a
// rejection another sending took refuses the stamps; two users sending at once share no rejection.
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
#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "support_dbfread.h"
#include "support_reception.h"

using namespace reception_test;
using namespace qor::ledrin::budget_exchange;

namespace {

void rejeter(const char* ref, const char* etat, const char* motif, const char* commentaire = "") {
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '%1', REJET = '%2', "
                       "COMMENTAIRE_REJET = NULLIF('%3', '') WHERE REFECRIT = '%4'")
            .arg(QString::fromLatin1(etat), QString::fromLatin1(motif), QString::fromUtf8(commentaire).replace(QLatin1Char('\''), QStringLiteral("''")),
                 QString::fromLatin1(ref)));
}

// Every rejection as "reference:stamp" ('-' unsent, 'n' the set numbered n), in reference order.
std::string tampons() {
    return Texte(QStringLiteral(
                     "SELECT GROUP_CONCAT(CONCAT(o.REFECRIT, ':', COALESCE(t.NUMERO, '-')) ORDER BY o.REFECRIT "
                     "SEPARATOR '|') FROM OPERATIONS_BUDGETAIRES o LEFT JOIN TRANSFERTS_CG t ON "
                     "t.TRANSFERT_CG_ID = o.TRANSFERT_CG_ID WHERE o.ETAT_ECRITURE IN ('RA', 'RC')"))
        .toStdString();
}

class JeuRejets : public ::testing::Test {
  protected:
    void SetUp() override {
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        Sql("DELETE FROM W_FLAGS");
        Sql("DELETE FROM TRANSFERTS_CG");
        PreparerBase();
        for (const char* n : {"60611", "4011", "5151", "7061", "4111"}) CreerCompte(QString::fromLatin1(n), true);
        DonnerFonction("5151", "PMTC");
        Jeu jeu;
        const auto md = [](const char* ref, int fanum, const char* nord, const char* montant) {
            return Ecriture("MD", "60611", {{"refecrit", ref}, {"fanum", fanum}, {"bord", "0012"}, {"nord", nord},
                                            {"montant", montant}, {"fgnum", "00042"}, {"fgrsoc", "PAPETERIE"}});
        };
        jeu.trecri = {md("M1", 1, "00033", "100"), md("M2", 2, "00034", "200.5"), md("M3", 3, "00035", "300"),
                      Ecriture("RV", "60611", {{"refecrit", "V1"}, {"fanum", 10}, {"bord", "3"}, {"nord", "7"}}),
                      Ecriture("RC", "7061", {{"refecrit", "RECETTE   12        0033"}, {"fanum", 6},
                                              {"bord", "12"}, {"nord", "0033"}}),
                      Ecriture("RM", "7061", {{"refecrit", "RM1"}, {"fanum", 20}}),
                      Ecriture("AR", "7061", {{"refecrit", "AR1"}, {"fanum", 21}, {"bord", "13"}, {"nord", "2"}}),
                      Ecriture("MR", "60611", {{"refecrit", "R1"}, {"fanum", 8}, {"fantnum", 1}, {"frncert", "C1"}}),
                      Ecriture("MX", "60611", {{"refecrit", "X1"}, {"fanum", 30}})};
        Recevoir(poste, College(), jeu);
        // The accountant's decisions: the first mandate confirmed, the third left undecided, the
        // others rejected; the reversal mandate refused by the reception's checks.
        Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '', "
                           "DATE_VALIDATION = NULL, MONTANT_SUR_EXTOURNE = 0"));
        Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'OK', COMPTE_PRISE_EN_CHARGE_ID = %1, "
                           "COMPTE_LIAISON_ID = %2, COMPTE_PAIEMENT_ID = %3 WHERE REFECRIT = 'M1'")
                .arg(Compte("60611"))
                .arg(Compte("4011"))
                .arg(Compte("5151")));
        rejeter("M2", "RC", "I", "Compte d'imputation erroné");
        rejeter("V1", "RC", "A");
        rejeter("RECETTE   12        0033", "RC", "D");
        rejeter("RM1", "RC", "P");
        rejeter("AR1", "RC", "T");
        rejeter("R1", "RC", "I");
        rejeter("X1", "RA", "R");
        // Charged to reversals of the previous exercise: only a mandate or a revenue order says so.
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET MONTANT_SUR_EXTOURNE = 50 WHERE REFECRIT IN ('M2', 'V1', "
            "'RECETTE   12        0033')");
        TdmValidationEcritureAuto validation(*poste.dm, College());
        ASSERT_EQ(validation.Executer(), QString());
        // Rejected after the run: not dated, so not sent yet.
        rejeter("M3", "RC", "D");
    }
    QString chemin(const char* fichier) const { return QDir(travail.path()).filePath(QString::fromLatin1(fichier)); }

    Poste poste;
    QTemporaryDir travail;
};

}  // namespace

// Set 1: the dated rejections in reference order, the reversal mandate stamped but not written; each field as the
// budget program reads it; the register row and the stamps of exactly the rows written; the zip the
// sending window makes reads back whole.
TEST_F(JeuRejets, DatedRejectionsGoAsSetOneWithEveryFieldInOrder) {
    TdmTransfertRejet dm(*poste.dm, College());
    dm.FixeCheminDBF(travail.path());
    const TResultatTransfertRejet r = dm.Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfertRejet::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(r.lignes, 6);
    EXPECT_EQ(Texte("SELECT CONCAT(ETABLISSEMENT_ID, ' ', ORIGINE, ' ', NUMERO, ' ', DATE_TRANSFERT) FROM "
                    "TRANSFERTS_CG")
                  .toStdString(),
              "0750002B RJ 1 " + College().dateTravail.toString(Qt::ISODate).toStdString() + " 00:00:00");
    EXPECT_EQ(Entier(QStringLiteral("SELECT TRANSFERT_CG_ID FROM TRANSFERTS_CG")), r.transfertId);
    EXPECT_EQ(tampons(), "AR1:1|M2:1|M3:-|R1:1|RECETTE   12        0033:1|RM1:1|V1:1|X1:1");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = 'M1' AND TRANSFERT_CG_ID IS NULL"), 1);

    const FichierLu refus = LireDbf(chemin("TRREFUS.DBF"));
    EXPECT_EQ(refus.champs.join(QLatin1Char(',')).toStdString(),
              "etsnum C 8.0,servcode C 6.0,ncmpte C 10.0,montant N 20.4,refecrit C 30.0,faci C 1.0,fgnum C 5.0,"
              "fgdomi C 30.0,fgvil C 30.0,fgrib C 30.0,fgrsoc C 30.0,modpai N 4.0,tripai N 4.0,refuse C 1.0,"
              "ecrcod C 2.0,typDAO C 1.0,trref C 30.0,fanum N 11.0,fghfac N 20.4,deja L 1.0,ftrsoc C 30.0,"
              "ftrib C 30.0,ftdomi C 30.0,bord C 4.0,nord C 5.0,fantnum N 11.0,frncert C 5.0,depchap L 1.0,"
              "ordvarec C 1.0,c543 C 10.0,ee_montant C 1.0,er_montant C 1.0,ms_montant N 20.4,es_montant C 1.0,"
              "mf_montant N 20.4,ef_montant C 1.0,ma_montant N 20.4,comm_rejet C 60.0");
    ASSERT_EQ(refus.Nombre(), 6);
    EXPECT_EQ(refus.Colonne("refecrit"), "AR1|M2|R1|RECETTE   12        0033|RM1|V1");
    EXPECT_EQ(refus.Colonne("ecrcod"), "AR|MD|MR|RC|RM|RV");
    EXPECT_EQ(refus.Colonne("refuse"), "T|I|I|D|P|A");
    EXPECT_EQ(refus.Colonne("etsnum"), "0750002B|0750002B|0750002B|0750002B|0750002B|0750002B");
    EXPECT_EQ(refus.Colonne("deja"), "false|false|false|false|false|false");
    EXPECT_EQ(refus.Colonne("bord"), "13|12||12||3");
    EXPECT_EQ(refus.Colonne("nord"), "2|34||33||7");
    EXPECT_EQ(refus.Colonne("ordvarec"), "|O||O||");
    // The document numbers as the reception kept them.
    for (const char* c : {"FANUM", "FANTNUM"})
        EXPECT_EQ(refus.Colonne(QString::fromLatin1(c).toLower().toLatin1().constData()),
                  Texte(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(%1, 'null') ORDER BY REFECRIT SEPARATOR '|') FROM "
                                       "OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NOT NULL AND ECRCOD <> 'MX'")
                            .arg(QString::fromLatin1(c)))
                      .toStdString())
            << c;
    EXPECT_EQ(refus.Colonne("frncert"), "||C1|||");
    EXPECT_EQ(refus.Colonne("montant"), "100|200.5|100|100|100|100");
    EXPECT_EQ(refus.Colonne("fgnum"), "|00042||||");
    EXPECT_EQ(refus.Colonne("comm_rejet"), "|Compte d'imputation erroné||||");
    EXPECT_EQ(refus.Colonne("servcode"), "A1|A1|A1|A1|A1|A1");
    // Fields the budget program fills itself, left empty.
    for (const char* vide : {"faci", "ee_montant", "er_montant", "es_montant", "ef_montant"})
        EXPECT_EQ(refus.Colonne(vide), "|||||") << vide;
    for (const char* vide : {"tripai", "ms_montant", "mf_montant", "ma_montant", "depchap"})
        EXPECT_EQ(refus.Colonne(vide), "null|null|null|null|null|null") << vide;

    const FichierLu numero = LireDbf(chemin("NUMERO.DBF"));
    EXPECT_EQ(numero.champs, QStringList{QStringLiteral("zetstrans N 4.0")});
    EXPECT_EQ(numero.Colonne("zetstrans"), "1");
    const FichierLu exercice = LireDbf(chemin("EXERCICE.DBF"));
    EXPECT_EQ(exercice.champs, QStringList{QStringLiteral("zexercice N 4.0")});
    EXPECT_EQ(exercice.Colonne("zexercice"), "2018");

    // The previous-set check of the next sending sees it unreceived, then received once flagged.
    TRejetPrecedent p;
    EXPECT_FALSE(dm.LireTransfertPrecedent(p));
    EXPECT_EQ(p.etablissement, "0750002B");
    EXPECT_EQ(p.exercice, 2018);
    EXPECT_EQ(p.numero, 1);

    // Zipped as the sending window does: the kind's name, and unzip reads it whole.
    QTemporaryDir dossier;
    qor::TdmTransferts transferts(*poste.dm, College());
    ASSERT_TRUE(transferts.ZipTransfert(travail.path(), dossier.path() + QStringLiteral("/"), FichiersRejet(), 1,
                                        QStringLiteral("0750002B"), TypeTransfertRejet()));
    const QStringList zips = QDir(dossier.path()).entryList(QDir::Files);
    ASSERT_EQ(zips, QStringList{QStringLiteral("REJET_0750002B_18_1.zip")});
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), QDir(dossier.path()).filePath(zips.front())});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    const QString sortie = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const QString& f : FichiersRejet()) EXPECT_TRUE(sortie.contains(f)) << sortie.toStdString();

    QTemporaryDir relu;
    qor::TdmTransferts::DezipTransfert(relu.path(), QDir(dossier.path()).filePath(zips.front()), FichiersRejet());
    qor::TdmTransferts::MarquerRecu(relu.path(), QStringLiteral("TRREFUS.DBF"), QStringLiteral("deja"));
    dm.FixeCheminDBF(relu.path());
    EXPECT_TRUE(dm.LireTransfertPrecedent(p));
}

// A reprise writes the same rejections under the same number and registers and stamps nothing; the
// next new set takes only the rejection dated since, numbered 2; with nothing left the sending is
// told and writes nothing.
TEST_F(JeuRejets, RepriseKeepsTheNumberAndTheNextSetTakesOnlyWhatCameSince) {
    TdmTransfertRejet dm(*poste.dm, College());
    dm.FixeCheminDBF(travail.path());
    const TResultatTransfertRejet premier = dm.Transferer(-1);
    ASSERT_EQ(premier.issue, TIssueTransfertRejet::Effectue) << premier.message.toStdString();
    const FichierLu original = LireDbf(chemin("TRREFUS.DBF"));

    // The rejection of M3 is dated by a second run.
    TdmValidationEcritureAuto validation(*poste.dm, College());
    ASSERT_EQ(validation.Executer(), QString());

    const TResultatTransfertRejet reprise = dm.Transferer(premier.transfertId);
    ASSERT_EQ(reprise.issue, TIssueTransfertRejet::Effectue) << reprise.message.toStdString();
    EXPECT_EQ(reprise.numero, 1);
    EXPECT_EQ(reprise.transfertId, premier.transfertId);
    const FichierLu encore = LireDbf(chemin("TRREFUS.DBF"));
    EXPECT_EQ(encore.lignes, original.lignes);
    EXPECT_EQ(LireDbf(chemin("NUMERO.DBF")).Colonne("zetstrans"), "1");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);
    EXPECT_EQ(tampons(), "AR1:1|M2:1|M3:-|R1:1|RECETTE   12        0033:1|RM1:1|V1:1|X1:1");

    const TResultatTransfertRejet second = dm.Transferer(-1);
    ASSERT_EQ(second.issue, TIssueTransfertRejet::Effectue) << second.message.toStdString();
    EXPECT_EQ(second.numero, 2);
    EXPECT_EQ(LireDbf(chemin("TRREFUS.DBF")).Colonne("refecrit"), "M3");
    EXPECT_EQ(tampons(), "AR1:1|M2:1|M3:2|R1:1|RECETTE   12        0033:1|RM1:1|V1:1|X1:1");

    const TResultatTransfertRejet rien = dm.Transferer(-1);
    EXPECT_EQ(rien.issue, TIssueTransfertRejet::RienATransferer);
    EXPECT_EQ(rien.message, "Un autre utilisateur est en train d'effectuer le transfert.");
    for (const QString& f : FichiersRejet()) EXPECT_FALSE(QFile::exists(QDir(travail.path()).filePath(f))) << f.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 2);
    // A rejected reversal alone makes no set: nothing is written and it stays unstamped.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_CG_ID = NULL WHERE REFECRIT = 'X1'");
    EXPECT_EQ(dm.Transferer(-1).issue, TIssueTransfertRejet::RienATransferer);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = 'X1' AND TRANSFERT_CG_ID IS NULL"), 1);
    // Another establishment's set is no reprise of this one.
    Sql("UPDATE TRANSFERTS_CG SET ETABLISSEMENT_ID = '0750001A' WHERE NUMERO = 2");
    const TResultatTransfertRejet ailleurs = dm.Transferer(second.transfertId);
    EXPECT_EQ(ailleurs.issue, TIssueTransfertRejet::Echec);
    EXPECT_EQ(ailleurs.message, "Transfert introuvable.");
}

// A rejection another sending stamped between the reading and the stamps refuses the whole set with
// the concurrency text: the guard rolls back the register row and the other stamps.
TEST_F(JeuRejets, ARejectionTakenMeanwhileRefusesTheStamps) {
    TdmTransfertRejet dm(*poste.dm, College());
    const std::vector<std::int64_t> ids = {Entier("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = 'M2'"),
                                           Entier("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = 'V1'")};
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_CG_ID = 777 WHERE REFECRIT = 'V1'");
    try {
        qor::TransactionGuard garde(*poste.dm);
        const std::int64_t id = dm.CreerTransfert(1);
        dm.MarquerOperation_budgetaireTransfert(id, ids);
        FAIL() << "stamped";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message(), "Un autre utilisateur est en train d'effectuer le transfert.");
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = 'M2' AND TRANSFERT_CG_ID IS NULL"), 1);
    // The number another user registered meanwhile: the same text.
    Sql("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (991, '0750002B', 'RJ', 4)");
    try {
        qor::TransactionGuard garde(*poste.dm);
        dm.CreerTransfert(4);
        FAIL() << "registered twice";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message(), "Un autre utilisateur est en train d'effectuer le transfert.");
    }
}

// Two users send at once: the second waits on the first's rejections and, once the first committed
// set 1, finds none left (the concurrency text, no file, no register row); the rejection dated
// afterwards goes alone in set 2. No rejection is in two sets.
TEST_F(JeuRejets, TwoSendersNeverShareARejection) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    Poste autre;
    TdmTransfertRejet premier(*poste.dm, College());
    premier.FixeCheminDBF(travail.path());
    TdmTransfertRejet second(*autre.dm, College());
    QTemporaryDir dossierSecond;
    second.FixeCheminDBF(dossierSecond.path());
    TResultatTransfertRejet resultatSecond;
    std::thread t;
    premier.SetAvantValidation([&] {
        t = std::thread([&] { resultatSecond = second.Transferer(-1); });
        // Wait until the second is held by the first's locks.
        auto admin = tdb.ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID%FOR UPDATE")));
    });
    const TResultatTransfertRejet r = premier.Transferer(-1);
    if (t.joinable()) t.join();
    ASSERT_EQ(r.issue, TIssueTransfertRejet::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(LireDbf(chemin("TRREFUS.DBF")).Nombre(), 6);
    EXPECT_EQ(resultatSecond.issue, TIssueTransfertRejet::RienATransferer) << resultatSecond.message.toStdString();
    EXPECT_EQ(resultatSecond.message, "Un autre utilisateur est en train d'effectuer le transfert.");
    EXPECT_FALSE(QFile::exists(QDir(dossierSecond.path()).filePath(QStringLiteral("TRREFUS.DBF"))));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);

    Sql("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = '2018-06-16' WHERE REFECRIT = 'M3'");
    const TResultatTransfertRejet encore = second.Transferer(-1);
    ASSERT_EQ(encore.issue, TIssueTransfertRejet::Effectue) << encore.message.toStdString();
    EXPECT_EQ(encore.numero, 2);
    EXPECT_EQ(LireDbf(QDir(dossierSecond.path()).filePath(QStringLiteral("TRREFUS.DBF"))).Colonne("refecrit"), "M3");
    EXPECT_EQ(tampons(), "AR1:1|M2:1|M3:2|R1:1|RECETTE   12        0033:1|RM1:1|V1:1|X1:1");
}

// The slip and order numbers as the budget program reads them.
TEST(NombreEnTexte, IntegerTextOfASlipOrOrderNumber) {
    struct Cas {
        const char* valeur;
        const char* texte;
    };
    for (const Cas& c : {Cas{"0012", "12"}, Cas{" 12 ", "12"}, Cas{"12", "12"}, Cas{"0000", "0"}, Cas{"", ""},
                         Cas{"   ", ""}, Cas{"12A", "12A"}})
        EXPECT_EQ(NombreEnTexte(QString::fromLatin1(c.valeur)).toStdString(), c.texte) << c.valeur;
}
