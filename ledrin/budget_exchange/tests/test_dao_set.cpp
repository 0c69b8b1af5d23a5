// The accountant's road for expenses paid before authorisation: the session validation records a
// petty and a miscellaneous DAO, the accountant completes them (states, the credit question), and
// the DAO set goes as set 1, read back by dbfread (a dBase reader other than ours) and checked whole
// by `unzip -t`; only the DAO written are stamped; a reprise writes the same under the same number;
// nothing waiting writes nothing; a DAO sent by another user is neither changed nor deleted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/dao/dao_history.h"
#include "ledrin/budget_exchange/dao/dao_set.h"
#include "ledrin/budget_exchange/dao/dao_waiting.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/transfers/dao_reception.h"
#include "platform/db/connection.h"
#include "platform/dbf/dbf_table.h"
#include "support_dbfread.h"
#include "support_reception.h"

using namespace reception_test;
using namespace qor::ledrin::budget_exchange;
using qor::Currency;

namespace {

// The report lays its text out with the fonts of a (headless) application.
QGuiApplication& application() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication a(argc, argv);
    return a;
}

Currency euros(const char* texte) {
    return *Currency::parse(QString::fromLatin1(texte));
}

// Every DAO as "nature:stamp" ('-' waiting, 'n' the set numbered n), by entry.
std::string tampons() {
    return Texte(QStringLiteral(
                     "SELECT GROUP_CONCAT(CONCAT(COALESCE(d.NATURE, ''), ':', COALESCE(t.NUMERO, '-')) ORDER BY "
                     "d.ECRITURE_ID SEPARATOR '|') FROM ECRITURES_DAO d LEFT JOIN TRANSFERTS_CG t ON "
                     "t.TRANSFERT_CG_ID = d.TRANSFERT_CG_ID"))
        .toStdString();
}

class RouteDAO : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* s : {"DELETE FROM DAO_IMPUTATIONS", "DELETE FROM DAO", "DELETE FROM FOURNISSEURS WHERE "
                              "FOURNISSEUR_ID = 99046",
                              "DELETE FROM ECRITURES_DAO", "DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES",
                              "DELETE FROM W_FLAGS", "DELETE FROM TRANSFERTS_CG"})
            Sql(QString::fromLatin1(s));
        PreparerBase();
        for (const char* n : {"47210", "47220", "5151", "5311", "6061", "6251", "4011"})
            CreerCompte(QString::fromLatin1(n), true);
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1) WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = %1, COMPTE_DIVERSES_DEP = %2 WHERE "
                           "ETABLISSEMENT_ID = '0750002B'")
                .arg(Compte("47210"))
                .arg(Compte("47220")));
        Sql("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
            "ORDRE) VALUES (9701, '0750002B', 'AP', 'ACTIVITES PEDAGOGIQUES', 'A', 1), "
            "(9702, '0750002B', 'ZZ', 'FERME', 'Z', 2)");
        Sql("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, VISIBLE_COMPTABLE, "
            "CREDITS_COMPTABLE, MOUVEMENTS_COMPTABLE) VALUES (9701, 9701, 'D', 'O', 500, 455.5), "
            "(9702, 9702, 'D', 'O', 1000, 0)");
        // A petty expense paid from the bank, a miscellaneous one paid half by the bank half by the
        // cash desk (two credit lines), and an ordinary purchase that is no DAO.
        menue = brouillard(1, "47210", {{"5151", "45.50"}}, "TIMBRES");
        diverse = brouillard(2, "47220", {{"5151", "100"}, {"5311", "20.25"}}, "CAISSE JUIN");
        brouillard(3, "6061", {{"4011", "10"}}, "ACHAT");
        qor::ledrin::ledger::TdmAssistValidSession v(*poste.dm, College());
        ASSERT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false).succes);
    }

    std::int64_t brouillard(int numero, const char* debit, std::vector<std::pair<const char*, const char*>> credits,
                            const char* reference) {
        qor::ledrin::ledger::TdmEcritures e(*poste.dm, College());
        qor::TransactionGuard garde(*poste.dm);
        const std::int64_t id = e.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("OC"), numero);
        Currency total;
        int ligne = 1;
        for (const auto& [compte, montant] : credits) total = total + euros(montant);
        e.CreerLigne(id, Compte(QString::fromLatin1(debit)), false, total, QString::fromLatin1(reference), ligne++);
        for (const auto& [compte, montant] : credits)
            e.CreerLigne(id, Compte(QString::fromLatin1(compte)), true, euros(montant), QString::fromLatin1(reference),
                         ligne++);
        garde.Commit();
        return id;
    }
    QString chemin(const char* fichier) const { return QDir(travail.path()).filePath(QString::fromLatin1(fichier)); }

    Poste poste;
    QTemporaryDir travail;
    std::int64_t menue = 0, diverse = 0;
};

// What the DAO's detail dialog loads when it opens, for its save to compare.
qor::EmpreinteEnregistrement ouvrir(TdmDAOenAttente& attente, std::int64_t ecritureId) {
    TDAOenAttente dao;
    dao.ecritureId = ecritureId;
    qor::EmpreinteEnregistrement e;
    EXPECT_TRUE(attente.Recharger(dao, e));
    return e;
}

}  // namespace

TEST(EtatsDAO, OKNeedsAnAccountAndForAPettyExpenseANature) {
    struct Cas {
        const char* type;
        std::int64_t compte;
        const char* nature;
        const char* etat;
    } cas[] = {
        {"M", 12, "TIMBRES", "OK"},  {"M", 12, "   ", "A modifier"}, {"M", 12, "", "A modifier"},
        {"D", 12, "", "OK"},         {"D", 0, "CAISSE", "A modifier"}, {"M", 0, "TIMBRES", "A modifier"},
        {"D", -1, "X", "A modifier"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(EtatDAO(QString::fromLatin1(c.type), c.compte, QString::fromLatin1(c.nature)), c.etat)
            << c.type << " " << c.compte << " '" << c.nature << "'";
}

TEST_F(RouteDAO, TheAccountantCompletesTheDAOAndSendsThemAsSetOne) {
    // What the validation recorded, listed by kind with its states.
    TdmDAOenAttente attente(*poste.dm, College());
    auto menues = attente.SelectionnerDAO(QLatin1Char('M'), dsTout);
    ASSERT_EQ(menues.size(), 1u);
    EXPECT_EQ(menues[0].nature, "TIMBRES");
    EXPECT_EQ(menues[0].credit, euros("45.50"));
    EXPECT_EQ(menues[0].numComptePaiement, "5151");
    EXPECT_EQ(menues[0].Etat(), "A modifier");
    auto diverses = attente.SelectionnerDAO(QLatin1Char('D'), dsTout);
    ASSERT_EQ(diverses.size(), 2u) << "one row per credit line";
    EXPECT_TRUE(attente.SelectionnerDAO(QLatin1Char('D'), dsOK).empty());
    EXPECT_EQ(attente.SelectionnerDAO(QLatin1Char('D'), dsAModifier).size(), 2u);

    // The services that may carry a DAO (the closed type left out) and the class 6 accounts.
    const auto services = attente.ChargerServices();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0].code, "AP");
    EXPECT_EQ(attente.ChargerComptes(QString()).size(), 2u);
    EXPECT_EQ(attente.ChargerComptes(QStringLiteral("62")).size(), 1u);
    // The credit question: 44.50 available; the same amount passes, one cent more asks.
    EXPECT_FALSE(attente.CreditsInsuffisants(9701, euros("44.50")));
    EXPECT_TRUE(attente.CreditsInsuffisants(9701, euros("44.51")));

    qor::ledrin::budget_exchange::TdmTransfertDAO envoi(*poste.dm, College());
    EXPECT_FALSE(envoi.DAOToutesOK());
    EXPECT_EQ(attente.Enregistrer(menue, QStringLiteral("TIMBRES POSTE"), 9701, Compte("6251"), QString(),
                                  ouvrir(attente, menue))
                  .issue,
              TIssueSaisieDAO::Enregistree);
    EXPECT_EQ(attente.Enregistrer(diverse, QStringLiteral("CAISSE JUIN"), -1, 0, QStringLiteral("A VOIR"),
                                  ouvrir(attente, diverse))
                  .issue,
              TIssueSaisieDAO::Enregistree);
    EXPECT_FALSE(envoi.DAOToutesOK()) << "the miscellaneous DAO has no account yet";
    EXPECT_EQ(attente.Enregistrer(diverse, QStringLiteral("CAISSE JUIN"), -1, Compte("6061"),
                                  QStringLiteral("REGLEMENT FOURNITURES DE BUREAU SUR CAISSE"), ouvrir(attente, diverse))
                  .issue,
              TIssueSaisieDAO::Enregistree);
    EXPECT_TRUE(envoi.DAOToutesOK());
    EXPECT_EQ(attente.SelectionnerDAO(QLatin1Char('D'), dsOK).size(), 2u);
    EXPECT_EQ(Texte("SELECT CONCAT(COALESCE(SERVICE, 'null'), '|', COMMENTAIRE) FROM ECRITURES_DAO WHERE "
                    "MENUE_DIVERSE = 'D'"),
              "null|REGLEMENT FOURNITURES DE BUREAU SUR CAIS") << "the comment is cut to 40 characters";

    // A DAO recorded on an entry without a positive credit line goes in no set and stays waiting.
    const std::int64_t sansCredit = 900009;
    Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
        "DATE_VALIDATION, ORIGINE) VALUES (900009, '0750002B', 'G', 0, 99, '2018-06-15', 'OC')");
    Sql("INSERT INTO ECRITURES_DAO (ECRITURE_ID, MENUE_DIVERSE, NATURE) VALUES (900009, 'M', 'VIDE')");

    envoi.FixerDossier(travail.path());
    const TResultatTransfertDAO r = envoi.Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfertDAO::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(r.lignes, 3);
    EXPECT_EQ(tampons(), "TIMBRES POSTE:1|CAISSE JUIN:1|VIDE:-");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ORIGINE, NUMERO, '|', DATE_TRANSFERT) FROM TRANSFERTS_CG")),
              "AO1|2018-06-15 00:00:00");

    const FichierLu fdepao = LireDbf(chemin("FDEPAO.DBF"));
    EXPECT_EQ(fdepao.champs.join(QLatin1Char(',')).toStdString(),
              "ETSNUM C 8.0,TYPDAO C 1.0,SERVCODE C 6.0,NCMPTE C 10.0,C15 C 10.0,DEPMONT N 20.4,DEPNAT C 30.0,"
              "DEPMEMO C 40.0,DEPDATE D 8.0,DEJA L 1.0,LIQMONT N 20.4,EE_LIQMONT C 1.0,ER_LIQMONT C 1.0,"
              "MS_LIQMONT N 20.4,ES_LIQMONT C 1.0");
    // Miscellaneous before petty; the two credit lines of one DAO give two records.
    EXPECT_EQ(fdepao.Colonne("TYPDAO"), "D|D|M");
    EXPECT_EQ(fdepao.Colonne("ETSNUM"), "0750002B|0750002B|0750002B");
    EXPECT_EQ(fdepao.Colonne("SERVCODE"), "||AP");
    EXPECT_EQ(fdepao.Colonne("NCMPTE"), "6061|6061|6251");
    EXPECT_EQ(fdepao.Colonne("C15"), "5151|5311|5151");
    EXPECT_EQ(fdepao.Colonne("DEPMONT"), "100|20.25|45.5");
    EXPECT_EQ(fdepao.Colonne("DEPNAT"), "CAISSE JUIN|CAISSE JUIN|TIMBRES POSTE");
    EXPECT_EQ(fdepao.Colonne("DEPMEMO"), "REGLEMENT FOURNITURES DE BUREAU SUR CAIS|REGLEMENT FOURNITURES DE BUREAU SUR CAIS|");
    EXPECT_EQ(fdepao.Colonne("DEPDATE"), "2018-06-15|2018-06-15|2018-06-15");
    EXPECT_EQ(fdepao.Colonne("DEJA"), "false|false|false");
    EXPECT_EQ(fdepao.Colonne("LIQMONT"), "null|null|null");
    EXPECT_EQ(fdepao.Colonne("MS_LIQMONT"), "null|null|null");
    const FichierLu numero = LireDbf(chemin("QOR2742.DBF"));
    EXPECT_EQ(numero.champs.join(QLatin1Char(',')).toStdString(), "ZETSTRDAO N 4.0");
    EXPECT_EQ(numero.Colonne("ZETSTRDAO"), "1");

    // The zip the sending window makes from them reads back whole.
    QTemporaryDir destination;
    qor::TdmTransferts kit(*poste.dm, College());
    ASSERT_TRUE(kit.ZipTransfert(travail.path(), destination.path(), FichiersDAO(), 1,
                                 qor::PartieEtablissementTransfert(QStringLiteral("0750002B")), TypeTransfertDAO()));
    const QString zip = QDir(destination.path()).filePath(QStringLiteral("DAOCG_0750002B_18_1.zip"));
    ASSERT_TRUE(QFile::exists(zip)) << QDir(destination.path()).entryList().join(QLatin1Char(' ')).toStdString();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    const QString sortie = QString::fromLocal8Bit(unzip.readAllStandardOutput());
    EXPECT_TRUE(sortie.contains(QLatin1String("FDEPAO.DBF")) && sortie.contains(QLatin1String("QOR2742.DBF")))
        << sortie.toStdString();

    // The budget program receives what the writer wrote: the petty DAO on the creditors' supplier,
    // the miscellaneous ones on none, the procurement flag by account, the zip flagged.
    Sql("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750002B'");
    Sql("INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES (99046, "
        "'00000A', 'DIVERS CREANCIERS', 8)");
    const long long divers = Entier("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE NUMERO = '00000A'");
    {
        QTemporaryDir travailBudget;
        qor::pilvo::transfers::TdmAssistRecepDAO reception(*poste.dm, College());
        reception.FixerDossier(travailBudget.path());
        const auto c = reception.Controler(destination.path());
        ASSERT_EQ(c.message, QString());
        const auto recue = reception.Receptionner();
        ASSERT_EQ(recue.issue, qor::pilvo::transfers::TIssueReceptionDAO::Receptionnee) << recue.message.toStdString();
        EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', TYPE, COALESCE(FOURNISSEUR_ID, '-'), MONTANT, "
                                       "MONTANT_LIQUIDATION, NATURE, COMPTE, MARCHE) ORDER BY DAO_ID SEPARATOR ' / ') "
                                       "FROM DAO")),
                  QStringLiteral("D|-|100.0000|0.0000|CAISSE JUIN|6061|O / D|-|20.2500|0.0000|CAISSE JUIN|6061|O / "
                                 "M|%1|45.5000|0.0000|TIMBRES POSTE|6251|O")
                      .arg(divers));
    }
    Sql("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750002B'");

    // The previous set of the folder, once received, says so; before, its establishment and number.
    qor::TdmTransferts::DezipTransfert(travail.path(), zip, FichiersDAO());
    TDAOPrecedent p;
    EXPECT_TRUE(envoi.LirePrecedent(p));
    {
        // The same set as sent, unflagged.
        auto envoye = qor::dbf::DbfTable::Open(chemin("FDEPAO.DBF"));
        for (int i = 0; i < envoye->RecordCount(); ++i) envoye->SetBoolean(i, envoye->FieldIndex(QStringLiteral("DEJA")), false);
        envoye->Save();
    }
    EXPECT_FALSE(envoi.LirePrecedent(p));
    EXPECT_EQ(p.etablissement, "0750002B");
    EXPECT_EQ(p.numero, 1);

    // The tree: the waiting node (the DAO without credit), then set 1 with both kinds.
    const auto arbre = envoi.ConstruireArbreTransferts();
    ASSERT_EQ(arbre.size(), 2u);
    EXPECT_EQ(arbre[0].transfertId, -1);
    EXPECT_FALSE(arbre[0].diverses);
    EXPECT_TRUE(arbre[0].menues);
    EXPECT_EQ(arbre[1].Texte(), "n° 1 du 15/06/2018");
    EXPECT_TRUE(arbre[1].diverses && arbre[1].menues);
    EXPECT_EQ(envoi.VoirListeDAO(r.transfertId, QLatin1Char('D')).size(), 2u);
    EXPECT_EQ(envoi.VoirListeDAO(r.transfertId, QLatin1Char('T')).size(), 3u);

    // A sent DAO can no longer be changed nor deleted here.
    EXPECT_TRUE(attente.EstTransferee(menue));
    const TResultatSaisieDAO refus =
        attente.Enregistrer(menue, QStringLiteral("AUTRE"), -1, Compte("6061"), {}, ouvrir(attente, menue));
    EXPECT_EQ(refus.issue, TIssueSaisieDAO::Transferee);
    EXPECT_EQ(Texte(QStringLiteral("SELECT NATURE FROM ECRITURES_DAO WHERE ECRITURE_ID = %1").arg(menue)),
              "TIMBRES POSTE");
    EXPECT_FALSE(attente.Supprimer(menue).isEmpty());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES_DAO WHERE ECRITURE_ID = %1").arg(menue)), 1);
    // A waiting one is deleted, its entry kept.
    EXPECT_EQ(attente.Supprimer(sansCredit), QString());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ECRITURE_ID = %1").arg(sansCredit)), 1);

    // A reprise: the same DAO under number 1, nothing registered or stamped again.
    QFile::remove(chemin("FDEPAO.DBF"));
    const TResultatTransfertDAO reprise = envoi.Transferer(r.transfertId);
    ASSERT_EQ(reprise.issue, TIssueTransfertDAO::Effectue) << reprise.message.toStdString();
    EXPECT_EQ(reprise.numero, 1);
    EXPECT_EQ(LireDbf(chemin("FDEPAO.DBF")).Colonne("DEPMONT"), "100|20.25|45.5");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);

    // Nothing waiting: the concurrency warning, no set, no file.
    QFile::remove(chemin("FDEPAO.DBF"));
    QFile::remove(chemin("QOR2742.DBF"));
    const TResultatTransfertDAO rien = envoi.Transferer(-1);
    EXPECT_EQ(rien.issue, TIssueTransfertDAO::RienATransferer);
    EXPECT_EQ(rien.message, "Un autre utilisateur est en train d'effectuer le transfert.");
    EXPECT_FALSE(QFile::exists(chemin("FDEPAO.DBF")));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);

    // The next set takes the highest "AO" number + 1, whatever the other origins' numbers.
    Sql("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO) VALUES (77001, "
        "'0750002B', 'RJ', 40)");
    brouillard(10, "47220", {{"5151", "3"}}, "SUITE");
    qor::ledrin::ledger::TdmAssistValidSession v(*poste.dm, College());
    ASSERT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false).succes);
    const TResultatTransfertDAO deux = envoi.Transferer(-1);
    ASSERT_EQ(deux.issue, TIssueTransfertDAO::Effectue) << deux.message.toStdString();
    EXPECT_EQ(deux.numero, 2);
    EXPECT_EQ(LireDbf(chemin("FDEPAO.DBF")).Colonne("DEPNAT"), "SUITE");
}

// A DAO saved while another user sends it: the save waits for the sending's lock, then finds the
// DAO sent and writes nothing; the set carries the values it read.
TEST_F(RouteDAO, ADAOChangedWhileAnotherUserSendsItIsRefused) {
    Poste autre;
    TdmDAOenAttente attente(*autre.dm, College());
    qor::ledrin::budget_exchange::TdmTransfertDAO envoi(*poste.dm, College());
    envoi.FixerDossier(travail.path());
    TResultatSaisieDAO saisie;
    std::thread enregistrement;
    const qor::EmpreinteEnregistrement chargee = ouvrir(attente, menue);  // its dialog opened before the sending
    envoi.SetAvantValidation([&] {
        enregistrement = std::thread(
            [&] { saisie = attente.Enregistrer(menue, QStringLiteral("CHANGEE"), -1, Compte("6061"), {}, chargee); });
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT TRANSFERT_CG_ID%FOR UPDATE")));
    });
    const TResultatTransfertDAO r = envoi.Transferer(-1);
    if (enregistrement.joinable()) enregistrement.join();
    ASSERT_EQ(r.issue, TIssueTransfertDAO::Effectue) << r.message.toStdString();
    EXPECT_EQ(saisie.issue, TIssueSaisieDAO::Transferee);
    EXPECT_EQ(saisie.message,
              "Impossible de modifier cette DAO car elle a été transférée par un autre utilisateur. Pensez à "
              "rafraîchir votre affichage.");
    EXPECT_EQ(tampons(), "TIMBRES:1|CAISSE JUIN:1");
    EXPECT_EQ(LireDbf(chemin("FDEPAO.DBF")).Colonne("DEPNAT"), "CAISSE JUIN|CAISSE JUIN|TIMBRES");
}

// Two users sending at once: one set, the other told another user is sending.
TEST_F(RouteDAO, TwoUsersSendingAtOnceMakeOneSet) {
    Poste autre;
    QTemporaryDir travailAutre;
    qor::ledrin::budget_exchange::TdmTransfertDAO premier(*poste.dm, College());
    qor::ledrin::budget_exchange::TdmTransfertDAO second(*autre.dm, College());
    premier.FixerDossier(travail.path());
    second.FixerDossier(travailAutre.path());
    TResultatTransfertDAO r2;
    std::thread t;
    premier.SetAvantValidation([&] {
        t = std::thread([&] { r2 = second.Transferer(-1); });
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("SELECT D.ECRITURE_ID%FOR UPDATE")));
    });
    const TResultatTransfertDAO r1 = premier.Transferer(-1);
    if (t.joinable()) t.join();
    EXPECT_EQ(r1.issue, TIssueTransfertDAO::Effectue) << r1.message.toStdString();
    EXPECT_EQ(r2.issue, TIssueTransfertDAO::RienATransferer) << r2.message.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);
    EXPECT_EQ(tampons(), "TIMBRES:1|CAISSE JUIN:1");
    EXPECT_FALSE(QFile::exists(QDir(travailAutre.path()).filePath(QStringLiteral("FDEPAO.DBF"))));
}

// The history: the sent DAO of a kind over a period of validation dates, the end date included; a
// start after the end lists nothing; the print shows a set's date on its first line only.
TEST_F(RouteDAO, TheHistoryListsTheSentDAOAndPrintsEachSetDateOnce) {
    TdmHistoriqueDao historique(*poste.dm, College());
    // Nothing sent yet: the working date, an empty list.
    EXPECT_EQ(historique.RechercherDateDebut(0), QDate(2018, 6, 15));
    EXPECT_TRUE(historique.SelectionnerHistorique(0, QDate(2018, 1, 1), QDate(2018, 12, 31)).empty());

    qor::ledrin::budget_exchange::TdmTransfertDAO envoi(*poste.dm, College());
    envoi.FixerDossier(travail.path());
    ASSERT_EQ(envoi.Transferer(-1).issue, TIssueTransfertDAO::Effectue);
    // A second set on another day, with a DAO validated earlier.
    brouillard(11, "47220", {{"5151", "7"}}, "SECOND");
    qor::SessionContext juin = College();
    juin.dateTravail = QDate(2018, 6, 20);
    qor::ledrin::ledger::TdmAssistValidSession v(*poste.dm, juin);
    ASSERT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 18), false).succes);
    qor::ledrin::budget_exchange::TdmTransfertDAO envoi2(*poste.dm, juin);
    envoi2.FixerDossier(travail.path());
    ASSERT_EQ(envoi2.Transferer(-1).numero, 2);

    EXPECT_EQ(historique.RechercherDateDebut(0), QDate(2018, 6, 15));
    const auto tout = historique.SelectionnerHistorique(0, QDate(2018, 6, 15), QDate(2018, 6, 18));
    ASSERT_EQ(tout.size(), 3u);
    EXPECT_EQ(tout[0].dateTransfert, QDate(2018, 6, 15));
    EXPECT_EQ(tout[0].numComptePaiement, "5151");
    EXPECT_EQ(tout[1].numComptePaiement, "5311");
    EXPECT_EQ(tout[2].nature, "SECOND");
    EXPECT_EQ(tout[2].dateTransfert, QDate(2018, 6, 20));
    EXPECT_EQ(historique.SelectionnerHistorique(0, QDate(2018, 6, 16), QDate(2018, 6, 18)).size(), 1u)
        << "validated on the end date itself";
    EXPECT_TRUE(historique.SelectionnerHistorique(0, QDate(2018, 6, 19), QDate(2018, 6, 18)).empty());
    EXPECT_EQ(historique.SelectionnerHistorique(1, QDate(2018, 6, 1), QDate(2018, 6, 30)).size(), 1u);

    application();
    auto etat = CreerEtatHistoriqueDAO(tout, qor::TEntetePage::Lire(poste.dm->MyConnection(), QStringLiteral("0750002B")),
                                       0, QDate(2018, 6, 15), QDate(2018, 6, 18));
    QTemporaryDir d;
    const QString pdf = d.filePath(QStringLiteral("historique.pdf"));
    etat->printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("Historique des dépenses avant ordonnancement - Diverses dépenses")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Période du 15/06/2018 au 18/06/2018"))) << texte.toStdString();
    const auto ligne = [&](const char* compte, const char* nature) {
        for (const QString& l : texte.split(QLatin1Char('\n')))
            if (l.contains(QLatin1String(compte)) && l.contains(QLatin1String(nature))) return l;
        return QString();
    };
    EXPECT_TRUE(ligne("5151", "CAISSE JUIN").contains(QLatin1String("15/06/2018"))) << texte.toStdString();
    EXPECT_FALSE(ligne("5311", "CAISSE JUIN").isEmpty()) << texte.toStdString();
    EXPECT_FALSE(ligne("5311", "CAISSE JUIN").contains(QLatin1String("/2018"))) << "same set, date not repeated";
    EXPECT_TRUE(ligne("5151", "SECOND").contains(QLatin1String("20/06/2018"))) << texte.toStdString();
    EXPECT_TRUE(texte.simplified().contains(QStringLiteral("Total : 127.25"))) << texte.toStdString();
}
