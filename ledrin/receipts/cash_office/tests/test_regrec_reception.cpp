// The reception of a cash office's REGREC set, written by our dBase writer and zipped as the cash
// office sends it: the lines matched with the establishment's receivables (a second line over what
// remains, an unknown number, an undetermined nature, a receivable of another establishment, an
// external revenue), the receipts recorded, the zip flagged received in place with its other files
// unchanged; the checks that refuse a set of another establishment, cash office or exercise, or one
// received already, with nothing stored; the printed list of a loaded set; one set received by two workstations at once stored once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/receipts/receipts.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "platform/dbf/dbf_table.h"
#include "framework/tools.h"
#include "platform/report/report_output.h"
#include "platform/text/formats.h"

using namespace receipts_test;
using namespace qor::ledrin::cash_office;
using qor::Currency;
using namespace regrec_test;

namespace {

QByteArray Contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Reception : public ::testing::Test {
  protected:
    void SetUp() override { PreparerRegie(); }
    void TearDown() override { NettoyerRegie(); }
    // Writes the set, keeps a copy of its files, zips it in the cash office's folder.
    QString Deposer(const Jeu& jeu) {
        const QString source = dossiers.path() + QStringLiteral("/source"), original = dossiers.path() + QStringLiteral("/original");
        QDir().mkpath(source);
        QDir().mkpath(original);
        jeu.Ecrire(source);
        for (const QString& f : FichiersRegrec()) {
            QFile::remove(original + QLatin1Char('/') + f);
            QFile::copy(source + QLatin1Char('/') + f, original + QLatin1Char('/') + f);
        }
        destination = dossiers.path() + QStringLiteral("/VAVUV1/REGREC/");
        QDir().mkpath(destination);
        qor::TdmTransferts transferts(*poste.dm, College());
        const QString partie = qor::PartieEtablissementRegie(QStringLiteral("0750002B"), 1);
        EXPECT_TRUE(transferts.ZipTransfert(source, destination, FichiersRegrec(), jeu.numero, partie, QStringLiteral("REGREC")));
        const QStringList zips = qor::TdmTransferts::ZipsDuGenre(destination, QStringLiteral("REGREC"), partie, 2018);
        EXPECT_EQ(zips.size(), 1);
        return zips.isEmpty() ? QString() : destination + zips.front();
    }
    // Unzips and loads the set; the check's answer.
    int Charger(TdmAssistRecepRecettesRegiss& dm, const QString& zip, bool& manquant) {
        travail = dossiers.path() + QStringLiteral("/travail");
        QDir().mkpath(travail);
        qor::TdmTransferts::DezipTransfert(travail, zip, FichiersRegrec());
        dm.ChargerTransfert(travail);
        QString texte;
        return dm.ControlerTransfert(QStringLiteral("0750002B"), 991001, 2018, manquant, texte);
    }
    int Recevoir(const QString& zip, bool* manquantOut = nullptr) {
        TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
        bool manquant = false;
        const int r = Charger(dm, zip, manquant);
        if (manquantOut) *manquantOut = manquant;
        if (r != 0) return r;
        QString code;
        if (!dm.ControlerMoyensReglement(code) || !dm.ControlerNatures(code)) return -2;
        dm.RapprocherCreances(QStringLiteral("0750002B"));
        return dm.EnregistrerReception(QStringLiteral("0750002B"), travail, zip);
    }
    static QString Etat(int numero) {
        return Texte(QStringLiteral("SELECT CONCAT(ETAT, ROUND(MONTANT)) FROM ENCAISSEMENTS_VAVUV WHERE NUMERO = %1").arg(numero));
    }
    Poste poste;
    QTemporaryDir dossiers;
    QString destination, travail;
};

TEST_F(Reception, SetReceivedAndFlaggedInPlace) {
    const QString zip = Deposer(JeuPrincipal());
    ASSERT_EQ(Recevoir(zip), 0);
    EXPECT_EQ(Realise(991101), 60);  // the second line, over what remains, counted nothing
    EXPECT_EQ(Realise(991102), 30);
    // 120 then 40 on 100 left: the set's cumulated 120 and 160 both pass it, the refused line counts.
    EXPECT_EQ(Realise(991103), 0);
    EXPECT_EQ(Realise(991104), 0);   // the agency's receivable is not the college's
    EXPECT_EQ(Etat(12), "R110");
    EXPECT_EQ(Etat(13), "A30");
    EXPECT_EQ(Etat(14), "R20");
    EXPECT_EQ(Etat(15), "R185");
    EXPECT_EQ(Texte(QStringLiteral("SELECT TIREUR FROM ENCAISSEMENTS_VAVUV WHERE NUMERO = 12")), QString::fromUtf8("Hélène Dupré"));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM ENCAISSEMENTS_VAVUV WHERE NUMERO = 12")), kBanque);
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(L.ETAT, ROUND(L.MONTANT), COALESCE(L.CREANCE_ID, '-'), "
                                   "COALESCE(L.COMPTE_CG_ID, '-'), L.RECETTE_EXTERNE) ORDER BY E.NUMERO, L.MONTANT) "
                                   "FROM LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E "
                                   "ON E.ENCAISSEMENT_VAVUV_ID = L.ENCAISSEMENT_VAVUV_ID")),
              QStringLiteral("R50991101-N,A60991101-N,A30991102-O,R20--N,R10--N,R15--N,R40991103-N,R120991103-N"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT REFERENCE FROM LIGNES_ENCAISSEMENTS WHERE MONTANT = 20")), "DON FOYER");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO_JOURNAL, '/', ROUND(TOTAL_JOURNAL)) FROM RECEPTIONS_VAVUV")), "1/345");

    // The zip in place reads back whole: every receipt flagged, the other files as sent.
    const QString relu = dossiers.path() + QStringLiteral("/relu");
    QDir().mkpath(relu);
    qor::TdmTransferts::DezipTransfert(relu, zip, FichiersRegrec());
    auto trenc = dbf::DbfTable::Open(relu + QStringLiteral("/TRENC.DBF"));
    ASSERT_EQ(trenc->RecordCount(), 4);
    for (int i = 0; i < trenc->RecordCount(); ++i) EXPECT_EQ(trenc->AsString(i, trenc->FieldIndex(QStringLiteral("CRADMIS"))).trimmed(), "R");
    for (const char* f : {"/TRLENC.DBF", "/REFTRE.DBF"})
        EXPECT_EQ(Contenu(relu + QString::fromLatin1(f)), Contenu(dossiers.path() + QStringLiteral("/original") + QString::fromLatin1(f)));
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no copy left behind

    // Received again: refused, nothing more stored.
    EXPECT_EQ(Recevoir(zip), 368);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 4);
    EXPECT_EQ(Realise(991101), 60);
}

// Each refusal of the checks, and nothing stored; the journal that does not follow is accepted.
TEST_F(Reception, ChecksRefuseWithNothingStored) {
    struct Cas {
        const char* nom;
        void (*changer)(Jeu&);
        int attendu;
    };
    const Cas cas[] = {
        {"autre établissement sur une ligne", [](Jeu& j) { j.lignes[3].etsnum = QStringLiteral("0750001A"); }, 364},
        {"autre établissement", [](Jeu& j) { j.recus[0].etsnum = QStringLiteral("0750001A"); }, 364},
        {"autre régie", [](Jeu& j) { j.c545 = "5999"; }, 365},
        {"autre régie sur une ligne", [](Jeu& j) { j.lignes[1].c545 = "5999"; }, 365},
        {"autre exercice", [](Jeu& j) { j.exercice = 2017; }, 366},
        {"aucun encaissement", [](Jeu& j) { j.recus.clear(); j.lignes.clear(); }, -1},
        {"moyen non habilité", [](Jeu& j) { j.recus[1].crcl5 = "CB"; }, -2},
        {"nature inconnue", [](Jeu& j) { j.lignes[2].crcl4 = "VOYAGE"; }, -2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Jeu j = JeuPrincipal();
        c.changer(j);
        EXPECT_EQ(Recevoir(Deposer(j)), c.attendu);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_VAVUV")), 0);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 0);
        EXPECT_EQ(Realise(991101), 0);
    }
}

// A set whose values are not what its layout says is refused as it is loaded, the fault named on the
// page (a file, a row, a value), before any check reads the base and with nothing stored.
TEST_F(Reception, ADamagedSetIsRefusedAsItIsLoaded) {
    struct Cas {
        const char* nom;
        void (*changer)(Jeu&);
        const char* refus;
    };
    const Cas cas[] = {
        {"ligne nulle", [](Jeu& j) { j.lignes[1].crmont = "0"; },
         "Le fichier TRLENC.DBF du transfert, ligne 2, champ CRMONT : « 0.000 » n'est pas un montant positif."},
        {"encaissement négatif", [](Jeu& j) { j.recus[2].crtot = "-20"; },
         "Le fichier TRENC.DBF du transfert, ligne 3, champ CRTOT : « -20.000 » n'est pas un montant positif."},
        {"plus de décimales que l'exercice", [](Jeu& j) { j.lignes[0].crmont = "60.005"; },
         "Le fichier TRLENC.DBF du transfert, ligne 1, champ CRMONT : « 60.005 » a plus de décimales que l'exercice "
         "n'en admet (2)."},
        {"caractère de contrôle", [](Jeu& j) { j.recus[1].crresp = QStringLiteral("MAR\u0007TIN"); },
         "Le fichier TRENC.DBF du transfert, ligne 2, champ CRRESP : « MAR?TIN » contient un caractère de contrôle."},
        {"transfert numéroté 0", [](Jeu& j) { j.numero = 0; },
         "Le fichier REFTRE.DBF du transfert, ligne 1, champ XTRENTRE : « 0 » n'est pas un numéro de transfert."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Jeu j = JeuPrincipal();
        c.changer(j);
        const QString zip = Deposer(j);
        TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
        bool manquant = false;
        try {
            Charger(dm, zip, manquant);
            ADD_FAILURE() << "chargé";
        } catch (const qor::ETransfertInvalide& e) {
            EXPECT_EQ(e.Message().toStdString(), c.refus);
        }
        EXPECT_EQ(dm.TotalRecus(), Currency());
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_VAVUV")), 0);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 0);
    }
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// A set whose figures disagree with each other is refused whole as it is loaded, naming the file, the
// receipt and both figures: receipt 12 says 100 while its lines say 60 + 50; the control total says
// 400 while the receipts add up to 345; a receipt number given twice names both rows. Nothing is
// stored and the zip stays as it was sent.
TEST_F(Reception, ASetThatDisagreesWithItselfIsRefusedWhole) {
    const auto montant = [](const char* v) { return qor::formatAmount(*Currency::parseDecimal(QString::fromLatin1(v)), 2); };
    struct Cas {
        const char* nom;
        void (*changer)(Jeu&);
        QString refus;
    };
    const Cas cas[] = {
        {"lignes d'un encaissement", [](Jeu& j) { j.recus[0].crtot = "100"; },
         QStringLiteral("Le transfert est refusé : le document CRNUM 12 du fichier TRENC.DBF porte CRTOT = %1 alors que "
                        "ses lignes du fichier TRLENC.DBF totalisent %2 (CRMONT).")
             .arg(montant("100"), montant("110"))},
        {"total de contrôle", [](Jeu& j) { j.totalControle = "400"; },
         QStringLiteral("Le transfert est refusé : le total XTRENATP du fichier REFTRE.DBF est de %1 alors que les CRTOT "
                        "du fichier TRENC.DBF totalisent %2.")
             .arg(montant("400"), montant("345"))},
        {"ligne sans encaissement", [](Jeu& j) { j.lignes.push_back({16, "18CB200000010", "5", "CANT"}); },
         QStringLiteral("Le transfert est refusé : la ligne 9 du fichier TRLENC.DBF (CRNUM 16) n'a pas de document dans "
                        "le fichier TRENC.DBF.")},
        // Two receipts numbered 5 of 10 each, lines of 10 under 5 and a control total of 20: every sum
        // agrees, and the set would make two receipts of one number, one without lines.
        {"numéro d'encaissement répété",
         [](Jeu& j) {
             j.recus = {{5, "10", "ESP", QStringLiteral("MARTIN")}, {5, "10", "ESP", QStringLiteral("LEROY")}};
             j.lignes = {{5, "", "10", "INDETER", "DON FOYER"}};
         },
         QStringLiteral("Le transfert est refusé : le fichier TRENC.DBF donne deux fois CRNUM 5, lignes 1 et 2.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Jeu j = JeuPrincipal();
        c.changer(j);
        const QString zip = Deposer(j);
        const QByteArray avant = Contenu(zip);
        try {
            Recevoir(zip);
            ADD_FAILURE() << "reçu";
        } catch (const qor::ETransfertInvalide& e) {
            EXPECT_EQ(e.Message().toStdString(), c.refus.toStdString());
        }
        EXPECT_EQ(Contenu(zip), avant);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_VAVUV")), 0);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 0);
    }
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

TEST_F(Reception, JournalFiveAfterThree) {
    Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL) "
                       "VALUES (991001, 991001, 3)"));
    Jeu j = JeuPrincipal();
    j.numero = 5;
    bool manquant = false;
    EXPECT_EQ(Recevoir(Deposer(j), &manquant), 0);
    EXPECT_TRUE(manquant);  // "Le précédent transfert n'a pas été réceptionné." and received all the same
    EXPECT_EQ(Entier(QStringLiteral("SELECT MAX(NUMERO_JOURNAL) FROM RECEPTIONS_VAVUV")), 5);
    TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
    EXPECT_EQ(dm.NumeroJournalSuivant(991001, QStringLiteral("0750002B")), 6);
    EXPECT_EQ(dm.CompterEncaissementsNonValides(991001, QStringLiteral("0750002B")), 4);
    EXPECT_EQ(dm.NumVavuvSurPlace(QStringLiteral("0750002B"), QStringLiteral("DURAND")), 1);
    EXPECT_EQ(dm.NumVavuvSurPlace(QStringLiteral("0750002B"), QStringLiteral("DURAND"), true), 1);
    EXPECT_EQ(dm.NumVavuvSurPlace(QStringLiteral("0750002B"), QStringLiteral("PERSONNE")), -1);
}

// Two workstations receive one set at once: both load and pass the checks, then both record in the
// same moment; one is stored, the other is told the set was already received (368) and stores
// nothing, and no receivable counts the set twice.
TEST_F(Reception, OneSetReceivedByTwoWorkstationsAtOnce) {
    const QString zip = Deposer(JeuPrincipal());
    Poste autre;
    TdmAssistRecepRecettesRegiss un(*poste.dm, College()), deux(*autre.dm, College());
    const auto charger = [&](TdmAssistRecepRecettesRegiss& dm, const QString& nom) {
        const QString dossier = dossiers.path() + QLatin1Char('/') + nom;
        QDir().mkpath(dossier);
        qor::TdmTransferts::DezipTransfert(dossier, zip, FichiersRegrec());
        dm.ChargerTransfert(dossier);
        bool manquant = false;
        QString texte, code;
        EXPECT_EQ(dm.ControlerTransfert(QStringLiteral("0750002B"), 991001, 2018, manquant, texte), 0) << nom.toStdString();
        EXPECT_TRUE(dm.ControlerMoyensReglement(code) && dm.ControlerNatures(code));
        dm.RapprocherCreances(QStringLiteral("0750002B"));
        return dossier;
    };
    const QString d1 = charger(un, QStringLiteral("poste1")), d2 = charger(deux, QStringLiteral("poste2"));
    std::atomic<bool> depart{false};
    int r1 = -99, r2 = -99;
    std::thread t1([&] {
        while (!depart) std::this_thread::yield();
        r1 = un.EnregistrerReception(QStringLiteral("0750002B"), d1, zip);
    });
    std::thread t2([&] {
        while (!depart) std::this_thread::yield();
        r2 = deux.EnregistrerReception(QStringLiteral("0750002B"), d2, zip);
    });
    depart = true;
    t1.join();
    t2.join();
    EXPECT_EQ(std::min(r1, r2), 0);
    EXPECT_EQ(std::max(r1, r2), 368);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_FALSE(autre.dm->InTransaction());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_VAVUV")), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 4);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID IS NOT NULL")), 8);
    EXPECT_EQ(Realise(991101), 60);
    EXPECT_EQ(Realise(991102), 30);
    EXPECT_EQ(Realise(991103), 0);
    // The set in place is the flagged one: a third reception stops at once.
    EXPECT_EQ(Recevoir(zip), 368);
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The wizard matched the set (receipt 12: 60 then 50 on receivable 991101, 100 left) when another
// workstation collects 70 on 991101: its receipt holds the receivable while this reception records.
// The reception waits for it, matches again on what it committed and refuses both lines (30 left):
// the receivable is never collected past its total.
TEST_F(Reception, ReceivableCollectedMeanwhileIsNotOvercollected) {
    const QString zip = Deposer(JeuPrincipal());
    TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
    bool manquant = false;
    ASSERT_EQ(Charger(dm, zip, manquant), 0);
    QString code;
    ASSERT_TRUE(dm.ControlerMoyensReglement(code) && dm.ControlerNatures(code));
    dm.RapprocherCreances(QStringLiteral("0750002B"));
    ASSERT_EQ(dm.Recus().front().etat, "R");  // 60 admitted, 50 over what remains
    ASSERT_EQ(dm.Recus().front().lignes.front().etat, "A");

    Poste autre;
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(poste.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    int r = -99;
    {
        qor::TransactionGuard encaissement(*autre.dm);
        const auto id = autre.dm->GetNewId();
        qor::db::Run(autre.dm->MyConnection(), QStringLiteral(
            "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT) "
            "VALUES (:id, 50, 2, :b, 70)"), {{QStringLiteral("id"), static_cast<long long>(id)},
                                              {QStringLiteral("b"), kBanque}});
        qor::ledrin::receipts::EditionLignes e;
        qor::ledrin::receipts::LigneEncaissement l;
        l.SetCreanceID(991101);
        l.SetNumeroCreance(QStringLiteral("18CB200000010"));
        l.SetCompteCGID(kCreances);
        l.SetMontant(Currency::fromUnits(70));
        e.Ajouter(l);
        ASSERT_TRUE(qor::ledrin::receipts::EcrireLignesDocument(*autre.dm, false, id, kBanque, e).Ok());
        std::thread t([&] {
            try {
                r = dm.EnregistrerReception(QStringLiteral("0750002B"), travail, zip);
            } catch (const std::exception& erreur) {
                ADD_FAILURE() << erreur.what();
            }
        });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%FOR UPDATE%")));
        encaissement.Commit();
        t.join();
    }
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Realise(991101), 70);
    EXPECT_EQ(Etat(12), "R110");
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(L.ETAT, ROUND(L.MONTANT)) ORDER BY L.MONTANT) FROM "
                                   "LIGNES_ENCAISSEMENTS L JOIN ENCAISSEMENTS_VAVUV E ON E.ENCAISSEMENT_VAVUV_ID = "
                                   "L.ENCAISSEMENT_VAVUV_ID WHERE E.NUMERO = 12")),
              QStringLiteral("R50,R60"));
    // The other receivables as the set alone puts them.
    EXPECT_EQ(Realise(991102), 30);
    EXPECT_EQ(Realise(991103), 0);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// The printed list of the set as loaded, read back by pdftotext: a receipt's own columns on its first
// line only, every line with its receivable and nature, the journal, the general total of the receipts.
TEST_F(Reception, PrintedListOfTheLoadedSet) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_regrec_reception";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    Jeu j = JeuPrincipal();
    j.numero = 7;
    const QString zip = Deposer(j);
    TdmAssistRecepRecettesRegiss dm(*poste.dm, College());
    bool manquant = false;
    Charger(dm, zip, manquant);
    qor::TEntetePage entete;
    entete.etablissementId = QStringLiteral("0750002B");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = CreerListeReception(dm.Recus(), dm.Reference(), entete, QStringLiteral("0750002B - COLLEGE"),
                                    QStringLiteral("DURAND"));
    const QString pdf = dossiers.path() + QStringLiteral("/liste.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    const QString texte = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(texte.contains(QStringLiteral("LISTE DES ENCAISSEMENTS RECEPTIONNES AU 15/06/2018"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("DURAND")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Journal n° 7")));
    EXPECT_EQ(texte.count(QString::fromUtf8("Hélène Dupré").normalized(QString::NormalizationForm_KC)), 1);  // two lines, one payer
    EXPECT_EQ(texte.count(QStringLiteral("CH12")), 1);
    EXPECT_EQ(texte.count(QStringLiteral("18CB200000030")), 2);
    EXPECT_TRUE(texte.contains(QStringLiteral("INDETER")));
    EXPECT_TRUE(texte.contains(QStringLiteral("DON FOYER")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Total général")));
    EXPECT_TRUE(texte.simplified().contains(qor::MontantToStr(Currency::fromUnits(345))));
    // Nothing is received by printing.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_VAVUV")), 0);
}

}  // namespace
