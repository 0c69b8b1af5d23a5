// The reversal reception of a set of the closing exercise: services kept or fallen back, accounts
// found, on 671/771 or "A modifier" (which blocks going on until the account is chosen), two records
// on one budget line, the documents numbered and the suppliers created at the end, the zip flagged by
// position only once committed; a mandate of two lines with one kept for another budget; bad or
// hostile sets refused before anything is stored; two users receiving one set at once.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QProcess>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "pilvo/transfers/reversals/reversal_reception.h"
#include "pilvo/transfers/flagged_zip.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "support_reversals.h"

using namespace reversals_test;
using namespace qor::pilvo::reversals;

namespace {

// The documents are laid out with the platform's fonts.
QGuiApplication& Application() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication a(argc, argv);
    return a;
}

QByteArray Empreinte(const QString& chemin) {
    QFile f(chemin);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// "Type Raison Service Compte Etat" of every line shown.
std::string Lignes(const TdmAssistRecepExtourne& dm) {
    QStringList v;
    for (const TLigneExtourne* l : dm.Lignes())
        v << QStringLiteral("%1 %2 %3>%4 %5 %6").arg(l->id).arg(l->ecrcodLib, l->serviceRec, l->service, l->compte, l->etat);
    return v.join(QLatin1Char('|')).toStdString();
}

// Read inside the reception's own transaction, on its connection.
QString Dedans(Poste& poste, const char* requete) {
    qor::db::Query q(&poste.dm->MyConnection(), QString::fromUtf8(requete));
    q.Open();
    return q.IsEmpty() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}

long long Stockes() {
    return Entier("SELECT (SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X') + (SELECT COUNT(*) "
                  "FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X') + (SELECT COUNT(*) FROM RECEPTIONS WHERE "
                  "ETABLISSEMENT_ID = '0750047X')");
}

Jeu Route() {
    Jeu j;
    j.prev = {
        Prev("MD", "60947",
             {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76A")},
              {"EXNCMPTE", QStringLiteral("4081")}, {"FANUM", QStringLiteral("00012")}, {"BORD", QStringLiteral("12")},
              {"NORD", QStringLiteral("33")}, {"TRREF", QStringLiteral("Fournitures")}, {"MONTANT", QStringLiteral("1234.56")}}),
        Prev("MD", "99947",
             {{"SERVCODE", QStringLiteral("ZZ")}, {"FGRSOC", QStringLiteral("NOUVEAU 947")}, {"MODPAI", 2},
              {"FGIBAN", QStringLiteral("FR76N")}, {"FANUM", QStringLiteral("13")}, {"BORD", QStringLiteral("12")},
              {"NORD", QStringLiteral("34")}}),
        Prev("RC", "70947", {{"FGRSOC", QStringLiteral("FAMILLE 947")}, {"EXNCMPTE", QStringLiteral("4181")},
                             {"BORD", QStringLiteral("3")}, {"NORD", QStringLiteral("7")}, {"MONTANT", QStringLiteral("50")}}),
        Prev("RC", "70947", {{"FGRSOC", QStringLiteral("AUTRE 947")}, {"BORD", QStringLiteral("3")}, {"NORD", QStringLiteral("8")},
                             {"MONTANT", QStringLiteral("25.5")}}),
        Prev("MD", "47948", {{"SERVCODE", QStringLiteral("OPC")}, {"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2},
                             {"FGIBAN", QStringLiteral("FR76A")}, {"FANUM", QStringLiteral("14")}}),
        Prev("MD", "60947", {{"DEJA", true}, {"FGRSOC", QStringLiteral("DEJA RECU 947")}}),
    };
    return j;
}

class ReceptionExtourne : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A')");
    }
    Poste poste;
};

}  // namespace

TEST_F(ReceptionExtourne, TheRoadFromTheSetToTheDocuments) {
    auto depot = Deposer(poste, Route());
    ASSERT_FALSE(depot->zip.isEmpty());
    const QByteArray avant = Empreinte(depot->zip);
    TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
    dm.FixeCheminDBF(depot->travail.path());
    ASSERT_EQ(dm.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(dm.ChargerExtourne()) << dm.Message().toStdString();
    // The received record is not shown; the service kept, fallen back to ALO, or OPC on its own
    // number, which is not in the chart: "A modifier".
    EXPECT_EQ(Lignes(dm), "1 Mandat A1>A1 60947 A|2 Mandat ZZ>ALO 671 A|3 Recette A1>ALO 70947 A|"
                          "4 Recette A1>ALO 70947 A|5 Mandat OPC>OPC 47948 AM");
    EXPECT_FALSE(dm.PeutContinuer());
    EXPECT_FALSE(dm.ModificationComptePossible(1));
    ASSERT_TRUE(dm.ModificationComptePossible(5));
    dm.ModifierCompte(5, QStringLiteral("47947"));
    EXPECT_EQ(dm.Ligne(5)->etat, "M");
    EXPECT_TRUE(dm.PeutContinuer());
    EXPECT_EQ(dm.Ligne(1)->fournisseurId, 947501);
    EXPECT_LE(dm.Ligne(2)->fournisseurId, 0);

    dm.Enregistrer();
    EXPECT_EQ(Dedans(poste, "SELECT GROUP_CONCAT(CONCAT(NUMERO, ' ', COALESCE(FOURNISSEUR_ID, '-'), ' ', SERVCODE, ' ', COMPTE, ' ', "
                    "COALESCE(COMPTE_CAP, ''), ' ', COALESCE(NO_BORDEREAU, '-'), ' ', COALESCE(NO_MANDAT, '-'), ' ', "
                    "NO_LIQUIDATION, ' ', MONTANT) ORDER BY NUMERO SEPARATOR '|') FROM MANDATS_EXTOURNES WHERE "
                    "ETABLISSEMENT_ID = '0750047X'")
                  .toStdString(),
              "1 947501 A1 60947 4081 12 33 12 1234.5600|2 - ZZ 671  12 34 13 100.0000|3 947501 OPC 47947  - - 14 100.0000");
    EXPECT_EQ(Dedans(poste, "SELECT GROUP_CONCAT(CONCAT(NUMERO, ' ', DEBITEUR, ' ', COMPTE, ' ', COALESCE(COMPTE_PAR, ''), ' ', "
                    "NO_BORDEREAU, ' ', NO_ORDRE, ' ', IMPUTATION_ID) ORDER BY NUMERO SEPARATOR '|') FROM RECETTES_EXTOURNES "
                    "WHERE ETABLISSEMENT_ID = '0750047X'")
                  .toStdString()
                  .substr(0, 24),
              "1 FAMILLE 947 70947 4181");
    // Both revenue orders on one budget line, whose reversal budget holds both amounts.
    EXPECT_EQ(Dedans(poste, "SELECT COUNT(DISTINCT IMPUTATION_ID) FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"), "1");
    EXPECT_EQ(Dedans(poste, "SELECT CONCAT(I.BUDGETISE_EXTOURNE, ' ', D.CODE, ' ', A.CODE, ' ', I.VALIDE) FROM IMPUTATIONS I JOIN "
                    "DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE "
                    "I.IMPUTATION_ID = (SELECT MAX(IMPUTATION_ID) FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X')"),
              "75.5000 OP-N-1 0PAR- O");
    // Not visible to another connection before the end.
    EXPECT_EQ(Stockes(), 0);
    EXPECT_EQ(Dedans(poste, "SELECT CONCAT(ORIGINE, ' ', NUMERO, ' ', ETAB_ORIGINE) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750047X'"),
              "EX 1 0750047X");
    // Nothing reaches the zip before the end.
    EXPECT_EQ(Empreinte(depot->zip), avant);

    dm.Terminer();
    EXPECT_FALSE(dm.TransactionOuverte());
    EXPECT_EQ(Flags(depot->zip), "111111");
    EXPECT_EQ(Texte("SELECT RTRIM(F.RAISON_SOCIALE) FROM MANDATS_EXTOURNES M JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = "
                    "M.FOURNISSEUR_ID WHERE M.ETABLISSEMENT_ID = '0750047X' AND M.NUMERO = 2"),
              "NOUVEAU 947");
}

// A mandate of two lines (one document key), one kept for another budget: only the other record is
// flagged, so the kept one stays receivable elsewhere; received elsewhere, only it shows.
TEST_F(ReceptionExtourne, AMandateOfTwoLinesWithOneKeptElsewhere) {
    Jeu j;
    const std::map<QString, QVariant> cle = {{"FANUM", QStringLiteral("21")}, {"BORD", QStringLiteral("5")},
                                             {"NORD", QStringLiteral("9")}, {"FGRSOC", QStringLiteral("PAPETERIE 947")},
                                             {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76A")}};
    j.prev = {Prev("MD", "60947", cle), Prev("MD", "60947", cle)};
    auto depot = Deposer(poste, j);
    {
        TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
        dm.FixeCheminDBF(depot->travail.path());
        ASSERT_EQ(dm.Controler(depot->zip, {}), QString());
        ASSERT_TRUE(dm.ChargerExtourne()) << dm.Message().toStdString();
        dm.BasculerRefus(2);
        EXPECT_EQ(dm.Ligne(2)->etatLib, "Non admis");
        dm.Enregistrer();
        dm.Terminer();
    }
    EXPECT_EQ(Flags(depot->zip), "10");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"), 1);

    Sql("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750047X'");  // as in another budget's base
    TdmAssistRecepExtourne ailleurs(*poste.dm, Etablissement());
    QTemporaryDir travail;
    ailleurs.FixeCheminDBF(travail.path());
    ASSERT_EQ(ailleurs.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(ailleurs.ChargerExtourne());
    EXPECT_EQ(Lignes(ailleurs), "2 Mandat A1>A1 60947 A");
    ailleurs.Abandonner();
}

// Bad or hostile sets: each refused with its message before anything is stored, the zip as it was.
TEST_F(ReceptionExtourne, BadSetsAreRefusedBeforeAnyWrite) {
    struct Cas {
        const char* quoi;
        std::function<void(Jeu&, qor::SessionContext&)> preparer;
        bool auChargement;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {"two exercises back", [](Jeu& j, qor::SessionContext&) { j.exercice = 2017; }, false,
         "Ce transfert ne concerne pas la période d'inventaire."},
        {"a previous exercise's base", [](Jeu&, qor::SessionContext& s) { s.exerciceCourant = false; }, false,
         "Ce transfert ne concerne pas la période d'inventaire."},
        {"another establishment, declined", [](Jeu& j, qor::SessionContext&) { j.etsnum = QStringLiteral("0750099Z"); }, false,
         "Le transfert ne concerne pas cet établissement."},
        {"empty", [](Jeu& j, qor::SessionContext&) { j.prev.clear(); }, false, "Le transfert est vide."},
        {"a line of another establishment",
         [](Jeu& j, qor::SessionContext&) { j.prev[1]["ETSNUM"] = QStringLiteral("0750099Z"); }, false,
         "Le fichier TRPREV.DBF du transfert, ligne 2, champ ETSNUM : « 0750099Z » n'est pas l'établissement du "
         "transfert."},
        {"an amount past the year's decimals",
         [](Jeu& j, qor::SessionContext&) { j.prev[0]["MONTANT"] = QStringLiteral("100.005"); }, false,
         "Le fichier TRPREV.DBF du transfert, ligne 1, champ MONTANT : « 100.0050 » a plus de décimales que "
         "l'exercice n'en admet (2)."},
        {"a control character in a supplier's name",
         [](Jeu& j, qor::SessionContext&) { j.prev[0]["FGRSOC"] = QStringLiteral("DUPONT\x01SA"); }, false,
         "Le fichier TRPREV.DBF du transfert, ligne 1, champ FGRSOC : « DUPONT?SA » contient un caractère de "
         "contrôle."},
        {"a set numbered 0", [](Jeu& j, qor::SessionContext&) { j.numero = 0; }, false,
         "Le fichier TREXTOUR.DBF du transfert, ligne 1, champ TREXTOUR : « 0 » n'est pas un numéro de transfert."},
        {"all received",
         [](Jeu& j, qor::SessionContext&) {
             for (auto& e : j.prev) e["DEJA"] = true;
         },
         false, "Le transfert est déjà réceptionné."},
        {"a code other than MD or RC", [](Jeu& j, qor::SessionContext&) { j.prev[2]["ECRCOD"] = QStringLiteral("RV"); }, true,
         "Le fichier contient des lignes ou le type d'extourne n'est pas renseigné : MD ou RC !"},
        {"no OP-N-1", [](Jeu&, qor::SessionContext&) { Sql("DELETE FROM DOMAINES WHERE ETABLISSEMENT_ID = '0750047X'"); }, true,
         "Réception de l'extourne impossible : le domaine \"OP-N-1\" n'existe pas dans cet exercice."},
        {"no 0PAR-",
         [](Jeu&, qor::SessionContext&) { Sql("DELETE FROM ACTIVITES WHERE ETABLISSEMENT_ID = '0750047X' AND CODE = '0PAR-'"); },
         true, "Réception de l'extourne impossible : l'activité \"0PAR-\" n'existe pas dans cet exercice."},
    };
    for (const Cas& c : cas) {
        PreparerBase();
        Jeu j = Route();
        qor::SessionContext s = Etablissement();
        c.preparer(j, s);
        auto depot = Deposer(poste, j);
        const QByteArray avant = Empreinte(depot->zip);
        const long long services = Entier("SELECT COUNT(*) FROM SERVICES");
        TdmAssistRecepExtourne dm(*poste.dm, s);
        dm.FixeCheminDBF(depot->travail.path());
        const QString refus = dm.Controler(depot->zip, {[](const QString&) { return false; }});
        if (c.auChargement) {
            ASSERT_EQ(refus, QString()) << c.quoi;
            EXPECT_FALSE(dm.ChargerExtourne()) << c.quoi;
            EXPECT_EQ(dm.Message().toStdString(), c.message) << c.quoi;
            EXPECT_FALSE(dm.TransactionOuverte()) << c.quoi;
        } else {
            EXPECT_EQ(refus.toStdString(), c.message) << c.quoi;
        }
        EXPECT_EQ(Stockes(), 0) << c.quoi;
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES"), services) << c.quoi;
        EXPECT_EQ(Empreinte(depot->zip), avant) << c.quoi;
    }
}

// A commit refused at the end stores nothing and leaves the zip as it was; going back from the
// documents to the list undoes the recording and shows the same choices.
TEST_F(ReceptionExtourne, ARefusedCommitStoresNothing) {
    auto depot = Deposer(poste, Route());
    const QByteArray avant = Empreinte(depot->zip);
    TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
    dm.FixeCheminDBF(depot->travail.path());
    ASSERT_EQ(dm.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(dm.ChargerExtourne());
    dm.BasculerRefus(5);
    dm.BasculerRefus(3);
    dm.Enregistrer();
    ASSERT_TRUE(dm.Recharger());
    EXPECT_EQ(dm.Ligne(5)->etat, "R");
    EXPECT_EQ(dm.Ligne(3)->etat, "R");
    EXPECT_EQ(Stockes(), 0);
    dm.Enregistrer();
    dm.SetAvantValidation([] { throw qor::EDBMAJImpossible(QStringLiteral("refus")); });
    EXPECT_THROW(dm.Terminer(), qor::EDBMAJImpossible);
    EXPECT_EQ(Stockes(), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FOURNISSEURS WHERE RAISON_SOCIALE = 'NOUVEAU 947'"), 0);
    EXPECT_EQ(Empreinte(depot->zip), avant);
}

// One set received twice at once: both users passed the first page; the first records and ends; the
// second, recording the same set, is told another user is receiving it, stores nothing of its own and
// leaves the zip as the first flagged it.
TEST_F(ReceptionExtourne, TwoUsersReceivingOneSet) {
    auto depot = Deposer(poste, Route());
    QTemporaryDir autreTravail;
    Poste autre;
    TdmAssistRecepExtourne premier(*poste.dm, Etablissement());
    premier.FixeCheminDBF(depot->travail.path());
    TdmAssistRecepExtourne second(*autre.dm, Etablissement());
    second.FixeCheminDBF(autreTravail.path());
    ASSERT_EQ(premier.Controler(depot->zip, {}), QString());
    ASSERT_EQ(second.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(premier.ChargerExtourne());
    premier.BasculerRefus(5);
    premier.Enregistrer();
    premier.Terminer();
    const QString flags = Flags(depot->zip);
    EXPECT_EQ(flags, "111101");

    ASSERT_TRUE(second.ChargerExtourne()) << second.Message().toStdString();
    second.BasculerRefus(5);
    try {
        second.Enregistrer();
        ADD_FAILURE() << "received twice";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), "Un autre utilisateur est en train d'effectuer la même réception");
    }
    EXPECT_FALSE(second.TransactionOuverte());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750047X'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X'"), 2);
    EXPECT_EQ(Flags(depot->zip), flags);
}

// Set 1 received, sets 2 and 3 of the establishment (on the same lines, now set up) are received at
// once: the first has recorded its documents and not ended when the second records. The second waits
// for the first to end and numbers its reversal mandates and revenue orders after the first's: no
// number is given twice.
TEST_F(ReceptionExtourne, TwoSetsReceivedAtOnceNumberTheirDocumentsApart) {
    {
        auto depot = Deposer(poste, Route());
        TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
        dm.FixeCheminDBF(depot->travail.path());
        ASSERT_EQ(dm.Controler(depot->zip, {}), QString());
        ASSERT_TRUE(dm.ChargerExtourne()) << dm.Message().toStdString();
        dm.BasculerRefus(5);
        dm.Enregistrer();
        dm.Terminer();
    }
    Jeu un = Route(), deux = Route();
    un.numero = 2;
    deux.numero = 3;
    auto depotUn = Deposer(poste, un);
    Poste autre;
    auto depotDeux = Deposer(autre, deux);
    TdmAssistRecepExtourne premier(*poste.dm, Etablissement()), second(*autre.dm, Etablissement());
    premier.FixeCheminDBF(depotUn->travail.path());
    second.FixeCheminDBF(depotDeux->travail.path());
    ASSERT_EQ(premier.Controler(depotUn->zip, {}), QString());
    ASSERT_EQ(second.Controler(depotDeux->zip, {[](const QString&) { return true; }}), QString());
    ASSERT_TRUE(premier.ChargerExtourne()) << premier.Message().toStdString();
    ASSERT_TRUE(second.ChargerExtourne()) << second.Message().toStdString();
    premier.BasculerRefus(5);
    second.BasculerRefus(5);
    // The program-wide connection (the server log's) is each program's own: in this one process, a
    // third one, which neither workstation's thread holds while it waits.
    auto journal = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::TdmModeleModule::SetMainConnection(journal.get());
    premier.Enregistrer();
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    std::thread t([&] {
        try {
            second.Enregistrer();
            second.Terminer();
        } catch (const std::exception& erreur) {
            ADD_FAILURE() << erreur.what();
        }
    });
    EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%NUMEROTATION_EXTOURNES%")));
    premier.Terminer();
    t.join();
    EXPECT_FALSE(premier.TransactionOuverte());
    EXPECT_FALSE(second.TransactionOuverte());
    EXPECT_EQ(Texte("SELECT CONCAT(COUNT(*), ' ', COUNT(DISTINCT NUMERO), ' ', MAX(NUMERO)) FROM MANDATS_EXTOURNES WHERE "
                    "ETABLISSEMENT_ID = '0750047X'"),
              "6 6 6");
    EXPECT_EQ(Texte("SELECT CONCAT(COUNT(*), ' ', COUNT(DISTINCT NUMERO), ' ', MAX(NUMERO)) FROM RECETTES_EXTOURNES WHERE "
                    "ETABLISSEMENT_ID = '0750047X'"),
              "6 6 6");
    qor::TdmModeleModule::SetMainConnection(&poste.dm->MyConnection());
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// A workstation whose recording waits too long behind another's is told so, not that the file is
// wrong; nothing of it is written, and the list loaded again keeps the user's choices and records.
TEST_F(ReceptionExtourne, ARecordingThatWaitsTooLongForAnotherIsToldAndCanBeRecordedAfter) {
    auto depot = Deposer(poste, Route());
    TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
    dm.FixeCheminDBF(depot->travail.path());
    ASSERT_EQ(dm.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(dm.ChargerExtourne()) << dm.Message().toStdString();
    dm.BasculerRefus(5);
    const long long mandats = Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES");
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    autre->Execute(QStringLiteral("START TRANSACTION"));
    autre->Execute(QStringLiteral("INSERT INTO NUMEROTATION_EXTOURNES (ETABLISSEMENT_ID) VALUES ('0750047X') "
                                  "ON DUPLICATE KEY UPDATE ETABLISSEMENT_ID = ETABLISSEMENT_ID"));
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    try {
        dm.Enregistrer();
        ADD_FAILURE() << "recorded while another workstation held the establishment";
    } catch (const qor::EConcurrence& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Un autre utilisateur enregistre une réception d'extournes de "
                                              "l'établissement.\r\nVeuillez réessayer dans un instant."));
    }
    autre->Execute(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(dm.TransactionOuverte());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES"), mandats);
    ASSERT_TRUE(dm.Recharger()) << dm.Message().toStdString();
    const auto* refusee = dm.Ligne(5);
    ASSERT_NE(refusee, nullptr);
    EXPECT_EQ(refusee->etat, QStringLiteral("R"));
    dm.Enregistrer();
    dm.Terminer();
    EXPECT_GT(Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES"), mandats);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// The documents as the open reception holds them: the mandate list prints 14 lines on its first page
// and 13 on the next ones, carrying its total ("A REPORTER" at the foot of a page, "REPORT" at the head of
// the next), names the planned supplier of a mandate not created yet and prints the liquidation
// number without its leading zeros; the revenue-order list follows on its own; without revenue
// orders it is left out, and with nothing recorded there is nothing to print.
TEST_F(ReceptionExtourne, TheDocumentsOfTheReception) {
    Application();
    Jeu j;
    for (int i = 0; i < 28; ++i)
        j.prev.push_back(Prev("MD", "60947",
                              {{"FGRSOC", QStringLiteral("NOUVEAU 947")}, {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76N")},
                               {"FANUM", QStringLiteral("00012")}, {"BORD", QStringLiteral("4")},
                               {"NORD", QString::number(100 + i)}, {"MONTANT", QStringLiteral("10")}}));
    j.prev.push_back(Prev("RC", "70947", {{"FGRSOC", QStringLiteral("FAMILLE 947")}, {"MONTANT", QStringLiteral("5")}}));
    auto depot = Deposer(poste, j);
    TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
    dm.FixeCheminDBF(depot->travail.path());
    ASSERT_EQ(dm.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(dm.ChargerExtourne()) << dm.Message().toStdString();
    EXPECT_TRUE(dm.EditerListe().empty());
    dm.Enregistrer();
    auto etats = dm.EditerListe();
    ASSERT_EQ(etats.size(), 2u);
    QTemporaryDir pdf;
    const auto pages = [&](qor::report::Report& r, const char* nom) {
        const QString chemin = QDir(pdf.path()).filePath(QString::fromLatin1(nom));
        qor::report::writePdf(*r.render(), chemin);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
        p.waitForFinished(30000);
        QStringList l = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        while (!l.isEmpty() && l.back().trimmed().isEmpty()) l.removeLast();
        return l;
    };
    const QStringList mandats = pages(*etats[0], "mandats.pdf");
    ASSERT_EQ(mandats.size(), 3);
    const QStringList lignes = {QStringLiteral("A1 - OP-N-1 - 0CAP- - 60947")};
    EXPECT_EQ(mandats[0].count(lignes[0]), 14);
    EXPECT_EQ(mandats[1].count(lignes[0]), 13);
    EXPECT_EQ(mandats[2].count(lignes[0]), 1);
    EXPECT_TRUE(mandats[0].contains(QStringLiteral("LISTE DES MANDATS D'EXTOURNE")));
    EXPECT_TRUE(mandats[0].contains(QStringLiteral("A REPORTER")));
    EXPECT_FALSE(mandats[0].contains(QStringLiteral("REPORT ")));
    EXPECT_TRUE(mandats[1].contains(QStringLiteral("REPORT")));
    EXPECT_TRUE(mandats[0].contains(QStringLiteral("NOUVEAU 947"))) << mandats[0].toStdString();
    EXPECT_FALSE(mandats[0].contains(QStringLiteral("00012")));
    EXPECT_TRUE(mandats.back().contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(mandats.back().contains(QStringLiteral("L'Ordonnateur,")));
    EXPECT_FALSE(mandats.back().contains(QStringLiteral("A REPORTER")));
    const QStringList recettes = pages(*etats[1], "recettes.pdf");
    ASSERT_EQ(recettes.size(), 1);
    EXPECT_TRUE(recettes[0].contains(QStringLiteral("LISTE DES ORDRES DE RECETTES D'EXTOURNE")));
    EXPECT_TRUE(recettes[0].contains(QStringLiteral("FAMILLE 947")));
    dm.Abandonner();
}

// The reception committed but its zip could not take the flagged copy: "Terminer" gives what the
// user is told, naming the file that stays as received; what was received stands.
TEST_F(ReceptionExtourne, AZipThatCannotBeFlaggedIsTold) {
    auto depot = Deposer(poste, Route());
    TdmAssistRecepExtourne dm(*poste.dm, Etablissement());
    dm.FixeCheminDBF(depot->travail.path());
    ASSERT_EQ(dm.Controler(depot->zip, {}), QString());
    ASSERT_TRUE(dm.ChargerExtourne());
    dm.Enregistrer();
    dm.SetAvantValidation([&] {
        QFile::remove(depot->zip);
        QDir().mkpath(QDir(depot->zip).filePath(QStringLiteral("bloque")));
    });
    const QString avertissement = dm.Terminer();
    EXPECT_EQ(avertissement, qor::pilvo::transfers::TexteZipNonMarque(depot->zip));
    EXPECT_GT(Stockes(), 0);
    EXPECT_FALSE(dm.TransactionOuverte());
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}
