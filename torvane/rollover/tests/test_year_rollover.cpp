// The change of year between two real bases on the test server: the previous base opened, reserved,
// locked and typed; the common, user and budget copies; one outcome for both bases.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <iostream>
#include <tuple>

#include "db/testing/books_balanced.h"
#include "framework/bank_lists.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "platform/report/document.h"
#include "torvane/rollover/pending_reports.h"
#include "torvane/rollover/reversal_list.h"
#include "torvane/rollover/rollover_run.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/establishments/establishments.h"
#include "torvane/rollover/tests/support_rollover.h"
#include "torvane/shell/tests/support_administration.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::rollover;
using namespace qor::torvane::testing;
using namespace qor::torvane::rollover::testing;

namespace {

// The administration program on the new base and the change of year's two modules.
struct Assistant {
    Poste poste;
    TdmAssistBasculement annee;
    TdmAssistBasculementLedrin ledrin;
    QStringList vuren;
    Assistant(const DeuxBases& b) : poste(sur(b.nouvelle)), annee(*poste.dm, poste.session), ledrin(annee) {
        annee.SetParametresAnterieurs(sur(b.ancienne));
    }
};

}  // namespace

TEST(ParametresAnterieurs, ServeurSectionEtPort) {
    struct Cas {
        const char* nom;
        const char* contenu;
        const char* serveur;  // nullptr: refused
        unsigned port;
    };
    const Cas cas[] = {
        {"aucune section des programmes", "[ADMIN2017]\nSRV=srv-admin\n", nullptr, 0},
        {"serveur de l'administration", "[ADMIN2017]\nSRV=srv-admin\n[PILVO2017]\nSRV=x\n", "srv-admin", 3306},
        {"port de l'administration", "[ADMIN2017]\nSRV=srv-admin\nPORT=3310\n[LEDRIN2017]\nSRV=x\n", "srv-admin", 3310},
        {"repli sur la régie", "[ADMIN2017]\nSRV=\n[RADEV2017]\nSRV=srv-regie\nPORT=3307\n", "srv-regie", 3307},
        {"aucun serveur", "[ADMIN2017]\nSRV=\n[RADEV2017]\nSRV=\n", nullptr, 0},
    };
    QTemporaryDir dir;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString path = dir.filePath(QStringLiteral("t.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.contenu);
        f.close();
        db::ConnectionParams courant;
        courant.host = "srv-2018";
        courant.database = "qor2018";
        courant.user = "QORUSER2018";
        courant.password = "secret";
        QString raison;
        const auto p = LireParametresAnterieurs(config::IniFile(path), courant, 2018, raison);
        if (!c.serveur) {
            EXPECT_FALSE(p.has_value());
            EXPECT_TRUE(raison.startsWith("TORVANE : Installation incomplète")) << raison.toStdString();
            continue;
        }
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->host, QString::fromUtf8(c.serveur));
        EXPECT_EQ(p->port, c.port);
        EXPECT_EQ(p->database, "qor2017");
        EXPECT_EQ(p->user, "QORUSER2017");
        EXPECT_EQ(p->password, "secret");
    }
}

TEST(Ouverture, AccueilSelonLaBaseAnterieure) {
    DeuxBases b;
    {
        // Somebody on the previous base: refused, and the base is not locked.
        auto autre = ouvrir(b.ancienne);
        Assistant w(b);
        const EtatOuverture e = w.annee.Ouvrir(w.vuren);
        EXPECT_TRUE(e.Connecte);
        EXPECT_FALSE(e.BaseSeule);
        EXPECT_EQ(LibelleAccueil(e), "D'autres utilisateurs travaillent sur la base de données de l'exercice antérieur. Le "
                                     "basculement ne peut pas avoir lieu !");
        EXPECT_EQ(valeur(*autre, "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
    }
    {
        // Mirelo saving the previous base, under the maintenance account: refused as well.
        auto mirelo = qor::torvane::testing::InstallerMaintenanceDeTest().SessionSur(b.ancienne);
        Assistant w(b);
        const EtatOuverture e = w.annee.Ouvrir(w.vuren);
        EXPECT_TRUE(e.Connecte);
        EXPECT_FALSE(e.BaseSeule);
        EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
    }
    {
        // A previous base that cannot be reached.
        Assistant w(b);
        db::ConnectionParams p = sur(b.ancienne);
        p.database = b.ancienne + "_absente";
        w.annee.SetParametresAnterieurs(p);
        const EtatOuverture e = w.annee.Ouvrir(w.vuren);
        EXPECT_FALSE(e.Connecte);
        EXPECT_TRUE(LibelleAccueil(e).startsWith("Impossible de se connecter"));
    }
    {
        // Alone: locked, typed, the financial-statement establishment hidden; given back on closing.
        auto w = std::make_unique<Assistant>(b);
        const EtatOuverture e = w->annee.Ouvrir(w->vuren);
        EXPECT_TRUE(e.Connecte && e.BaseSeule && e.BaseInitialisee && e.BaseVerrouillee && e.InitTerminee);
        EXPECT_EQ(LibelleAccueil(e), "Cet assistant va vous guider pour effectuer le basculement comptable.");
        EXPECT_EQ(w->annee.Type(), kLesDeux);
        EXPECT_EQ(w->annee.CodeMetropole(), QChar('M'));
        EXPECT_EQ(w->vuren, QStringList{"0760003CON"});
        // The lock is committed at once: another session sees it ("Base verrouillée" at its start).
        {
            auto autre = ouvrir(b.ancienne);
            EXPECT_EQ(valeur(*autre, "SELECT VERROU_APPLI FROM PIECES_VURE"), "O");
            // The flags are cleared in the wizard's open transaction only.
            EXPECT_EQ(valeur(*autre, "SELECT CONCAT(COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE VUREN = 'O'"), "ON");
        }
        w.reset();
        auto apres = ouvrir(b.ancienne);
        EXPECT_EQ(valeur(*apres, "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
        EXPECT_EQ(valeur(*apres, "SELECT CONCAT(COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE VUREN = 'O'"), "ON");
        EXPECT_EQ(db::ScalarInteger(*apres, "SELECT IS_FREE_LOCK(:n)", {{"n", NomVerrouBasculement(b.ancienne)}}), 1);
    }
    {
        // Not initialised: the base is not locked.
        ouvrir(b.ancienne)->Execute("DELETE FROM CONSTANTES");
        Assistant w(b);
        const EtatOuverture e = w.annee.Ouvrir(w.vuren);
        EXPECT_FALSE(e.BaseInitialisee);
        EXPECT_TRUE(LibelleAccueil(e).startsWith("La base de l'ancien exercice n'est pas initialisée."));
        EXPECT_FALSE(w.annee.Verrouillee());
    }
}

TEST(Ouverture, DeuxAdministrateursALaFois) {
    DeuxBases b;
    Assistant premier(b), second(b);
    // Both reach the base before either checks it: the first reserves it, the second is refused
    // and leaves, so that the first finds itself alone.
    ASSERT_TRUE(premier.annee.Connexion());
    ASSERT_TRUE(second.annee.Connexion());
    ASSERT_TRUE(premier.annee.ReserverBase());
    const EtatOuverture refuse = second.annee.Ouvrir(second.vuren);
    EXPECT_FALSE(refuse.BaseSeule);
    EXPECT_FALSE(second.annee.Connecte());
    const EtatOuverture e = premier.annee.Ouvrir(premier.vuren);
    EXPECT_TRUE(e.BaseSeule && e.BaseVerrouillee && e.InitTerminee);
}

TEST(TypeDeBase, SelonLesDrapeaux) {
    DeuxBases b;
    struct Cas {
        const char* drapeaux;  // COMPTA_BUD, COMPTA_GENE per establishment, the others at N
        int type;
    } cas[] = {{"OO", kLesDeux}, {"ON", kComptaBudgetaire}, {"NO", kComptaGenerale}, {"NN", kAucune}};
    auto a = ouvrir(b.ancienne);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.drapeaux);
        a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'N', COMPTA_GENE = 'N'");
        db::Run(*a, "UPDATE ETABLISSEMENTS SET COMPTA_BUD = :b, COMPTA_GENE = :g WHERE ETABLISSEMENT_ID = '0760001A'",
                {{"b", QString(QChar(c.drapeaux[0]))}, {"g", QString(QChar(c.drapeaux[1]))}});
        Assistant w(b);
        ASSERT_TRUE(w.annee.Connexion());
        EXPECT_EQ(w.annee.TypeDeBase(), c.type);
    }
}

TEST(Fournisseurs, NomDeLExerciceEtNumero) {
    EXPECT_FALSE(FournisseurDeLExercice("PAPETERIE"));
    EXPECT_TRUE(FournisseurDeLExercice("ANCIEN NOM                 /17"));
    EXPECT_FALSE(FournisseurDeLExercice("ANCIEN NOM                 /A7"));
    EXPECT_TRUE(FournisseurDeLExercice("  ANCIEN NOM                 /17  "));
    EXPECT_EQ(ValeurNumeroFournisseur("00123A"), 123);
    EXPECT_EQ(ValeurNumeroFournisseur("0009XZ"), 0);
    EXPECT_EQ(ValeurNumeroFournisseur("00123A  "), 123);
}

TEST(Basculement, LesDeuxBasesEnUnSeulResultat) {
    DeuxBases b;
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
    const ResultatBasculement r = Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren);
    ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    EXPECT_TRUE(r.anterieureMarquee);
    EXPECT_EQ(r.etapes.first(), "BasculerDonneesCommunes");
    // Without the reference nomenclature the chart-dependent steps are passed over.
    EXPECT_FALSE(r.etapes.contains("MAJBordereauxCheques"));
    EXPECT_EQ(r.etapes.last(), "MAJElementsFinanciers");
    const QStringList restreints = w->annee.AccesRestreints();
    w.reset();

    auto n = ouvrir(b.nouvelle);
    auto a = ouvrir(b.ancienne);
    // The constants of the new year.
    EXPECT_EQ(valeur(*n, "SELECT CONCAT_WS('|', ANNEE_EXERCICE, EXERCICE, A_BASCULER, CODE_METROPOLE, MAX_NATURE_DEPENSE, "
                         "NOMENCLATURE_REFERENCE, EURO_DATE_3) FROM CONSTANTES"),
              "2018|C|N|M|1500.00|R|2002-02-17");
    // The establishments of the filter; the financial-statement one stays behind; payments "E".
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(ETABLISSEMENT_ID, PAIEMENT_EX_ANT ORDER BY 1) FROM ETABLISSEMENTS"),
              "0760001AE,0760002BE");
    EXPECT_EQ(valeur(*n, "SELECT CONCAT('[', SIRET, ']') FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0760001A'"), "[123  ]");
    // The merged region: the new id and its label.
    EXPECT_EQ(valeur(*n, "SELECT CONCAT(REGION_ID, ':', LIBELLE) FROM COLLECTIVITES WHERE COLLECTIVITE_ID = 10"), "28:NORMANDIE");
    EXPECT_EQ(valeur(*n, "SELECT CONCAT(COALESCE(REGION_ID, 'null'), ':', LIBELLE) FROM COLLECTIVITES WHERE COLLECTIVITE_ID = 11"),
              "null:ROUEN ");
    // Users in capitals, the administrator's row as the new base has it.
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(NOM ORDER BY UTILISATEUR_ID) FROM UTILISATEURS"), "TORVANE,DURAND,MARTIN,PETIT");
    EXPECT_EQ(valeur(*n, "SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 0"), "nouveau");
    // Profiles: the predefined kept, the unnamed numbered in reading order.
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(PROFIL_ID, '=', LIBELLE ORDER BY PROFIL_ID) FROM PROFILS"),
              "1=ADMINISTRATEUR,301=sans_nom_1,302=GESTION,303=sans_nom_2");
    // Accesses of the carried establishments; the restricted one stays restricted, its set empty.
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(UTILISATEUR_ID, ETABLISSEMENT_ID, ':', COALESCE(RESTRICTION_SERVICE_ID, '-') "
                         "ORDER BY 1) FROM ACCEDE"),
              "2010760001A:-,2020760002B:401");
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM RESTRICTIONS_SERVICES WHERE RESTRICTION_SERVICE_ID = 401"), 1);
    EXPECT_EQ(restreints, QStringList{"MARTIN (0760002B)"});
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM DONNE_ACCES WHERE PROFIL_ID = 302"), 3);
    // Suppliers: the year's own and the advance cash office's stay behind; numbering after 00123A.
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(FOURNISSEUR_ID ORDER BY 1) FROM FOURNISSEURS WHERE NUMERO <> '00000A'"), "502,505");
    EXPECT_EQ(valeur(*n, "SELECT DATE_MANDAT FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 502"), "2017-03-04");
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT MAX(ID) FROM gen_numero_fournisseur"), 123);
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(TIERS_ID ORDER BY 1) FROM TIERS"), "601");
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(CONCAT(TIERS_ID, '-', FOURNISSEUR_ID)) FROM RECOUVRE"), "601-502");
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(TVA_ID) FROM TVA"), "701");
    // Customer references: one of an establishment the new base lacks is skipped (1452), an empty one too.
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(ETABLISSEMENT_ID, '=', REFERENCE_CLIENT) FROM FOURNISSEUR_TRAVAILLE_AVEC"),
              "0760001A=CLIENT-A");
    // The identifier generator goes on above every copied identifier.
    EXPECT_GT(db::ScalarInteger(*n, "SELECT MAX(ID) FROM gen_identifiant"), 701);
    // The previous base: a past year, its financial-statement flags back, unlocked.
    EXPECT_EQ(valeur(*a, "SELECT CONCAT(EXERCICE, NOMENCLATURE_REFERENCE) FROM CONSTANTES"), "AO");
    EXPECT_EQ(valeur(*a, "SELECT CONCAT(COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE VUREN = 'O'"), "ON");
    EXPECT_EQ(valeur(*a, "SELECT GROUP_CONCAT(DISTINCT PAIEMENT_EX_ANT) FROM ETABLISSEMENTS"), "E");
    EXPECT_EQ(valeur(*a, "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
    EXPECT_EQ(valeur(*n, "SELECT MARQUEE FROM BASCULEMENTS"), "O");
    qor::testing::ExpectBooksBalanced(*n);
    qor::testing::ExpectBooksBalanced(*a);
}

TEST(Basculement, SemenceDuGenerateur) {
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    auto n = ouvrir(b.nouvelle);
    const std::int64_t courant = db::ScalarInteger(*n, "SELECT COALESCE(MAX(ID), 0) FROM gen_identifiant") + 100;
    struct Cas {
        std::int64_t ecart;  // MaxIdCopie - current
        bool ecrit;
    } cas[] = {{-1, false}, {0, true}, {5, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.ecart);
        const std::int64_t avant = db::ScalarInteger(*n, "SELECT COALESCE(MAX(ID), 0) FROM gen_identifiant");
        w.annee.MaxIdCopie = courant + c.ecart;
        w.annee.InitialiserGenIdentifiant(courant);
        const std::int64_t apres = db::ScalarInteger(*n, "SELECT COALESCE(MAX(ID), 0) FROM gen_identifiant");
        EXPECT_EQ(apres, c.ecrit ? courant + c.ecart + 1 : avant);
    }
}

TEST(Basculement, FournisseurEnDoubleRienNEstEcrit) {
    DeuxBases b;
    ouvrir(b.nouvelle)->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (502, '00999A', 'DEJA')");
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
    const ResultatBasculement r = Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren);
    EXPECT_FALSE(r.reussi);
    EXPECT_TRUE(w->poste.logged("Erreur lors du basculement -> "));
    w.reset();
    auto n = ouvrir(b.nouvelle);
    auto a = ouvrir(b.ancienne);
    EXPECT_EQ(valeur(*n, "SELECT A_BASCULER FROM CONSTANTES"), "O");
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM ETABLISSEMENTS"), 0);
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM BASCULEMENTS"), 0);
    EXPECT_EQ(valeur(*a, "SELECT EXERCICE FROM CONSTANTES"), "C");
    EXPECT_EQ(valeur(*a, "SELECT CONCAT(COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE VUREN = 'O'"), "ON");
    EXPECT_EQ(valeur(*a, "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
}

TEST(Basculement, RefusAuCommitDeLaNouvelleBaseRienNEstEcrit) {
    DeuxBases b;
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
    PointsBasculement points;
    points.avantCommitNouvelle = [] { throw db::DbError(1205, "HY000", "Lock wait timeout exceeded"); };
    EXPECT_FALSE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren, points).reussi);
    w.reset();
    EXPECT_EQ(valeur(*ouvrir(b.nouvelle), "SELECT A_BASCULER FROM CONSTANTES"), "O");
    EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT EXERCICE FROM CONSTANTES"), "C");
}

TEST(Basculement, EchecEntreLesDeuxCommitsAcheveAuDemarrage) {
    DeuxBases b;
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
    PointsBasculement points;
    points.avantCommitAncienne = [] { throw db::DbError(2013, "HY000", "Lost connection to server during query"); };
    const ResultatBasculement r = Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren, points);
    EXPECT_TRUE(r.reussi);
    EXPECT_FALSE(r.anterieureMarquee);
    w.reset();
    EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT EXERCICE FROM CONSTANTES"), "C");
    EXPECT_EQ(valeur(*ouvrir(b.nouvelle), "SELECT CONCAT(A_BASCULER, (SELECT MARQUEE FROM BASCULEMENTS)) FROM CONSTANTES"), "NN");

    // The next start of the administration program completes it, once.
    Poste demarrage(sur(b.nouvelle));
    auto connecter = [](db::Connection& c, const QString& base, const QString&, unsigned) { c.Open(sur(base)); };
    EXPECT_EQ(AcheverBasculements(*demarrage.dm, connecter), 1);
    EXPECT_EQ(AcheverBasculements(*demarrage.dm, connecter), 0);
    auto a = ouvrir(b.ancienne);
    EXPECT_EQ(valeur(*a, "SELECT CONCAT(EXERCICE, NOMENCLATURE_REFERENCE) FROM CONSTANTES"), "AO");
    EXPECT_EQ(valeur(*a, "SELECT CONCAT(COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE VUREN = 'O'"), "ON");
}

TEST(Basculement, RegiesOuvertesEtLeursSoldes) {
    DeuxBases b;
    {
        auto a = ouvrir(b.ancienne);
        a->Execute("INSERT INTO FOURNISSEURS_REGIES (FOURNISSEUR_VAVUV_ID, RAISON_SOCIALE) VALUES (801, 'BOULANGERIE')");
        a->Execute("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO, CLOTUREE, CAUTION) VALUES "
                   "(901, '0760001A', 'DUPONT', 1, 'N', 300.0000), (902, '0760004D', 'LEROY', 2, 'N', NULL), "
                   "(903, '0760001A', 'FERMEE', 3, 'O', NULL), (904, '0760003C', 'VUREN', 4, 'N', NULL), "
                   "(905, '0760001A', 'SANS NUMERO', 0, 'N', NULL)");
        a->Execute("INSERT INTO REGIES_AVANCES (VAVUV_ID, COMPTE_VAVUV_AVANCE, AVANCE) VALUES (901, '5411', 500.0000)");
        a->Execute("UPDATE NOMENCLATURE_REGIES SET SENS = 'C' WHERE NUMERO = '471'");
        a->Execute("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) VALUES "
                   "(1001, 901, 531, 120, 20), (1002, 901, 471, 80, 50), (1003, 901, 9999, 7, 0), (1004, 902, 531, 10, 0), "
                   "(1005, 903, 531, 1, 0)");
        ouvrir(b.nouvelle)->Execute("UPDATE NOMENCLATURE_REGIES SET SENS = 'C' WHERE NUMERO = '471'");
    }
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
    ASSERT_TRUE(w->annee.RegiesExistent());
    const ResultatBasculement r = Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren);
    ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    w.reset();
    auto n = ouvrir(b.nouvelle);
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(VAVUV_ID ORDER BY 1) FROM REGIES"), "901,902");
    EXPECT_EQ(valeur(*n, "SELECT CAUTION FROM REGIES WHERE VAVUV_ID = 901"), "300.0000");
    // The establishment a cash office needs, made with its five columns only.
    EXPECT_EQ(valeur(*n, "SELECT CONCAT(PATRONYME, COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0760004D'"),
              "AUTRE DNN");
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(CONCAT_WS(':', VAVUV_COMPTE_ID, DEBIT, CREDIT, DEBIT_EX_ANT, CREDIT_EX_ANT) "
                         "ORDER BY 1) FROM REGIES_COMPTES"),
              "1001:100.0000:0.0000:100.0000:0.0000,1002:0.0000:-30.0000:0.0000:-30.0000,1004:10.0000:0.0000:10.0000:0.0000");
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(CONCAT_WS(':', JOURNAL_GENERAL_VAVUV_ID, VAVUV_ID, NUMERO_JOURNAL, TOTAL) "
                         "ORDER BY 1) FROM JOURNAUX_GENERAUX_REGIES"),
              "0:901:0:100.0000,1:902:0:10.0000");
    EXPECT_EQ(valeur(*n, "SELECT AVANCE FROM REGIES_AVANCES WHERE VAVUV_ID = 901"), "500.0000");
    EXPECT_EQ(valeur(*n, "SELECT RAISON_SOCIALE FROM FOURNISSEURS_REGIES"), "BOULANGERIE");
    qor::testing::ExpectBooksBalanced(*n);
}

namespace {

// The checksums of the tables the change of year writes, as another session sees them.
QString sommes(const QString& base) {
    return SommesDe(base, {"CONSTANTES", "ETABLISSEMENTS", "COLLECTIVITES", "UTILISATEURS", "PROFILS", "ACCEDE", "DONNE_ACCES",
                           "MODES_PAIEMENTS", "FOURNISSEURS", "TIERS", "RECOUVRE", "TVA", "gen_identifiant", "BASCULEMENTS"});
}

}  // namespace

TEST(Basculement, InterrompuLesDeuxBasesIntactesPuisRepris) {
    DeuxBases b;
    const QString ancienneAvant = sommes(b.ancienne), nouvelleAvant = sommes(b.nouvelle);
    {
        auto w = std::make_unique<Assistant>(b);
        ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
        // The program dies half-way: the server drops both of its connections before either commits.
        PointsBasculement points;
        points.avantCommitNouvelle = [&] { TuerLesDeuxConnexions(*w); };
        EXPECT_FALSE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren, points).reussi);
    }
    EXPECT_EQ(sommes(b.nouvelle), nouvelleAvant);
    // The previous base keeps the dead wizard's application lock, and nothing else of it.
    EXPECT_EQ(sommes(b.ancienne), ancienneAvant);
    auto a = ouvrir(b.ancienne);
    EXPECT_EQ(valeur(*a, "SELECT CONCAT(COMPTA_BUD, COMPTA_GENE) FROM ETABLISSEMENTS WHERE VUREN = 'O'"), "ON");
    EXPECT_EQ(valeur(*a, "SELECT EXERCICE FROM CONSTANTES"), "C");
    a.reset();
    // The dead wizard's lock went with its connection: the next one opens the base and goes through.
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->annee.Ouvrir(w->vuren).BaseVerrouillee);
    EXPECT_TRUE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren).reussi);
    w.reset();
    EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT CONCAT(EXERCICE, (SELECT VERROU_APPLI FROM PIECES_VURE)) FROM CONSTANTES"), "AN");
}

TEST(EtatsPaiements, DifferesEtManuels) {
    // The report engine measures text with the application's fonts.
    static int argc = 1;
    static char nom[] = "test_year_rollover";
    static char* argv[] = {nom, nullptr};
    if (!qApp) new QGuiApplication(argc, argv);
    DeuxBases b;
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE) VALUES (1, 'SARL BENEF')");
    a->Execute("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (1101, '0760001A', 1), "
               "(1102, '0760001A', 2), (1103, '0760001A', 3), (1105, '0760001A', 3), (1106, '0760001A', 3), (1104, '0760002B', 3)");
    a->Execute("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (1101, 1)");
    a->Execute("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, PAIEMENT_ID, ECRCOD, REFECRIT) "
               "VALUES (1201, '0760001A', 1101, 'MD', 'MANDAT 42')");
    a->Execute("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, TYPE_DESTINATAIRE_ID, MONTANT, DIFFERER) "
               "VALUES (1301, 1101, 'B', 10, 'O'), (1302, 1101, 'B', 20, 'O'), (1303, 1101, 'B', 99, 'N')");
    a->Execute("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, REFERENCE_1, DESTINATAIRE, DIFFERER, "
               "ANNULE) VALUES (1401, 1102, 50, 'EXT ANNULE', 'M. EXTERNE', 'O', 'O')");
    a->Execute("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, BENEFICIAIRE_PAIEMENT_ID, "
               "TYPE_DESTINATAIRE_ID, DIFFERER, DATE_VALIDATION) VALUES (1501, 1103, 5, 'MANUEL DIFF', 1, 'O', 'O', NULL), "
               "(1502, 1105, 7, 'MANUEL ATTENTE', 1, 'B', 'N', NULL), (1503, 1106, 8, 'MANUEL VALIDE', 1, 'B', 'N', '2017-05-05'), "
               "(1504, 1104, 9, 'BUDGET SEUL', 1, 'B', 'N', NULL)");
    a->Execute("UPDATE CONSTANTES SET NB_DECIMALES = 0");
    EXPECT_EQ(MasqueMontantAnterieur(*a), "0,.");
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    const QString d = w.ledrin.EditionPaiements(PaiementsEnAttente::Differes, QDate(2017, 12, 30)).render()->textDump();
    if (qEnvironmentVariableIsSet("QOR_VOIR_ETAT")) std::cout << d.toStdString() << std::endl;
    EXPECT_TRUE(d.contains("PAIEMENTS DIFFERES au 30/12/2017")) << d.toStdString();
    EXPECT_TRUE(d.contains("Exercice 2017"));
    EXPECT_TRUE(d.contains("0760001A AGENCE"));
    EXPECT_EQ(d.count("MANDAT 42"), 1);  // its second line shows amount and recipient only
    EXPECT_TRUE(d.contains("EXT ANNULE"));
    EXPECT_TRUE(d.contains("DIVERS CREANCIERS"));
    EXPECT_FALSE(d.contains("MANUEL ATTENTE"));
    EXPECT_TRUE(d.contains(" R  35\n")) << d.toStdString();  // 10 + 20 + 0 (cancelled) + 5, no decimals

    const QString m = w.ledrin.EditionPaiements(PaiementsEnAttente::Manuels, QDate(2017, 12, 30)).render()->textDump();
    EXPECT_TRUE(m.contains("PAIEMENTS MANUELS au 30/12/2017"));
    EXPECT_TRUE(m.contains("MANUEL ATTENTE"));
    EXPECT_FALSE(m.contains("MANUEL VALIDE"));
    EXPECT_FALSE(m.contains("BUDGET SEUL"));  // an establishment without general accounts
}


TEST(EtatsCreances, CreancesEnAttente) {
    static int argc = 1;
    static char nom[] = "test_year_rollover";
    static char* argv[] = {nom, nullptr};
    if (!qApp) new QGuiApplication(argc, argv);
    DeuxBases b;
    CreancesSurComptesDeLiaison(b);
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    ASSERT_TRUE(w.ledrin.NomenclatureRef());
    ASSERT_TRUE(w.ledrin.existeCreanceNonSoldee());
    EXPECT_TRUE(w.ledrin.CreancesSoldees.isEmpty());
    ASSERT_TRUE(w.ledrin.CreancesEnAttente());
    // CREAG is enough for the agency's 49902, not for another establishment's; the old 49903 is looked for
    // as 49904.
    EXPECT_EQ(w.ledrin.ComptesSansCorresp.agence, QStringList{"98003"});
    EXPECT_EQ(w.ledrin.ComptesSansCorresp.autres, QStringList{"98002"});

    const QStringList pages = PagesPdf(w.ledrin.EditionCreancesEnAttente(QDate(2017, 12, 30)));
    const QString tout = pages.join(QStringLiteral("\n"));
    if (qEnvironmentVariableIsSet("QOR_VOIR_ETAT")) std::cout << tout.toStdString() << std::endl;
    ASSERT_EQ(pages.size(), 2) << tout.toStdString();
    // External revenues: the new year, the agency; a receivable falls due on its date for its total.
    const QString& re = pages[0];
    EXPECT_TRUE(re.contains("CREANCES RECETTES EXTERNES EN ATTENTE")) << re.toStdString();
    EXPECT_TRUE(re.contains("Exercice 2018"));
    EXPECT_TRUE(re.contains("AGENCE"));
    EXPECT_TRUE(re.contains("Page n°1"));
    EXPECT_TRUE(QRegularExpression("CONV-1 +2017 +1 +N +60 +REF 9001 .* 04/03/2017 +60\\s*\\n").match(re).hasMatch())
        << re.toStdString();
    EXPECT_TRUE(QRegularExpression("TOTAL +60\\b").match(re).hasMatch());
    // The paid receivable whose convention goes on is there, the ended one is not; one received from
    // the budget names its invoice.
    EXPECT_TRUE(re.contains("CONV-2"));
    EXPECT_FALSE(re.contains("CONV-3"));
    EXPECT_TRUE(QRegularExpression("17F0000008 +2017 .* 11/03/2017 +200\\s*\\n").match(re).hasMatch()) << re.toStdString();
    EXPECT_FALSE(re.contains("17F0000001"));
    EXPECT_TRUE(re.contains("ETABLISSEMENT : 0760002B LYCEE B"));
    EXPECT_TRUE(re.contains("CONV-6"));
    // The other receivables: no external revenue, the pupil's year and quarter, no account with a
    // counterpart, amounts without decimals.
    const QString& autres = pages[1];
    EXPECT_TRUE(autres.contains("CREANCES EN ATTENTE"));
    EXPECT_FALSE(autres.contains("RECETTES EXTERNES"));
    EXPECT_TRUE(autres.contains("Page n°2"));
    EXPECT_TRUE(autres.contains("Exercice 2018"));
    EXPECT_TRUE(autres.contains("ORIGINE : Elève"));
    EXPECT_TRUE(autres.contains("Année - Trimestre"));
    EXPECT_TRUE(autres.contains("Responsable"));
    EXPECT_TRUE(QRegularExpression("2017 - 2 +100 +REF 9004").match(autres).hasMatch()) << autres.toStdString();
    EXPECT_TRUE(autres.contains("ORIGINE : Recettes"));
    EXPECT_TRUE(QRegularExpression("10/03/2017 +15 +REF 9007").match(autres).hasMatch());
    EXPECT_FALSE(autres.contains("REF 9005"));
    EXPECT_FALSE(autres.contains("REF 9006"));

    // Only the agency's accounts: the other establishments are not read.
    w.ledrin.ComptesSansCorresp.autres.clear();
    const QString agence = PagesPdf(w.ledrin.EditionCreancesEnAttente(QDate(2017, 12, 30))).join("\n");
    EXPECT_TRUE(agence.contains("CONV-1"));
    EXPECT_FALSE(agence.contains("CONV-6"));
    EXPECT_FALSE(agence.contains("CREANCES EN ATTENTE\n"));
    qor::testing::ExpectBooksBalanced(*ouvrir(b.ancienne));
}

namespace {

// The words of a PDF page with their top and bottom (mm from the page's top).
struct Mot {
    QString texte;
    double x, haut, bas;
};
std::vector<std::vector<Mot>> MotsPdf(report::Report& r) {
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("etat.pdf"));
    r.printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<std::vector<Mot>> pages;
    static const QRegularExpression balise(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    constexpr double mm = 25.4 / 72;
    for (auto it = balise.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            pages.emplace_back();
        } else if (!pages.empty()) {
            pages.back().push_back({m.captured(4), m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                                    m.captured(3).toDouble() * mm});
        }
    }
    return pages;
}

}  // namespace

// The external revenues' pages as the paper holds them, whatever the number of the agency's
// receivables before the next establishment: that establishment never begins in the last 50.8 mm of a
// page nor leaves a page where it would have fitted whole with that much room; a receivable's due date
// and its TOTAL on one page; at most 18 due dates a page.
TEST(EtatsCreances, PagesDesRecettesExternes) {
    static int argc = 1;
    static char nom[] = "test_year_rollover";
    static char* argv[] = {nom, nullptr};
    if (!qApp) new QGuiApplication(argc, argv);
    DeuxBases b;
    CreancesSurComptesDeLiaison(b);
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    ASSERT_TRUE(w.ledrin.NomenclatureRef());
    ASSERT_TRUE(w.ledrin.existeCreanceNonSoldee());
    ASSERT_TRUE(w.ledrin.CreancesEnAttente());
    auto a = ouvrir(b.ancienne);
    const auto ajouter = [&](int id, const char* etab, int compte) {
        db::Run(*a,
                "INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, ORIGINE, ETABLISSEMENT_ID, EXERCICE, MONTANT_REALISE, "
                "CONVENTION) VALUES (:id, :id, DATE_ADD('2017-04-01', INTERVAL :id - 9100 DAY), '4', :etab, 2017, 0, :conv)",
                {{"id", id}, {"etab", QString(etab)}, {"conv", QString("CV-%1").arg(id)}});
        db::Run(*a,
                "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE) VALUES "
                "(:id, :id, :compte, 7, 'SUITE')",
                {{"id", id}, {"compte", compte}});
    };
    constexpr double kBasDuCorps = 210 - 6.35;
    bool vuDeplace = false, vuMeme = false;
    // The other establishment with one receivable, then with six (its group higher than 50.8 mm).
    for (const int autresB : {0, 5}) {
        for (int k = 0; k < autresB; ++k) ajouter(9300 + k, "0760002B", 8103);
        for (int n = 0; n < 16; ++n) {
            SCOPED_TRACE(QString("B + %1, agence + %2").arg(autresB).arg(n).toStdString());
            const auto pages = MotsPdf(w.ledrin.EditionCreancesEnAttente(QDate(2017, 12, 30)));
            static const QRegularExpression date("^\\d\\d/\\d\\d/2017$");
            double finAgence = 0;  // bottom of the agency's last line
            int pageAgence = -1, pageB = -1;
            double hautB = 0, basB = 0;
            int totauxB = 0;
            for (size_t p = 0; p < pages.size(); ++p) {
                int echeances = 0, totaux = 0;
                bool sectionRE = false;
                for (size_t i = 0; i < pages[p].size(); ++i) {
                    const Mot& m = pages[p][i];
                    if (m.texte == "RECETTES") sectionRE = true;
                    if (date.match(m.texte).hasMatch() && m.texte != "30/12/2017") ++echeances;
                    if (m.texte == "TOTAL") {
                        ++totaux;
                        if (pageB < 0) {
                            finAgence = m.bas;
                            pageAgence = static_cast<int>(p);
                        } else if (static_cast<int>(p) == pageB) {
                            basB = m.bas;
                            ++totauxB;
                        }
                    }
                    if (m.texte == "0760002B" && i > 0 && pages[p][i - 1].texte == ":" && pageB < 0 && sectionRE) {
                        pageB = static_cast<int>(p);
                        hautB = pages[p][i - 2].haut;
                    }
                }
                if (!sectionRE) continue;
                EXPECT_LE(echeances, kLignesParPageCreancesRE);
                EXPECT_EQ(echeances, totaux) << "page " << p;
            }
            ASSERT_GE(pageB, 0);
            ASSERT_GE(pageAgence, 0);
            // Kept together: all its receivables on the page it begins on.
            EXPECT_EQ(totauxB, 1 + autresB);
            // Never begun in the last 50.8 mm (words sit a little inside their bands: 2 mm of slack).
            EXPECT_LE(hautB + 50.8, kBasDuCorps + 2) << hautB;
            if (pageB > pageAgence) {
                // Moved: too little room left, or the whole group would not have fitted (the words
                // measure the group some 5 mm short of its bands, a receivable's line and total is 12).
                vuDeplace = true;
                const double groupe = basB - hautB;
                EXPECT_TRUE(finAgence + 50.8 > kBasDuCorps - 2 || finAgence + groupe > kBasDuCorps - 5)
                    << finAgence << " " << groupe;
            } else {
                vuMeme = true;
                EXPECT_LE(basB, kBasDuCorps + 0.5);
            }
            ajouter(9100 + n + 10 * autresB, "0760001A", 8102);
        }
    }
    EXPECT_TRUE(vuDeplace);
    EXPECT_TRUE(vuMeme);
}

namespace {

QString demo(const QString& fichier) {
    QFile f(qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/torvane/rollover/demo/") + fichier);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fichier.toStdString();
    return QString::fromUtf8(f.readAll());
}

}  // namespace

// The demo's two bases: the suite's demo base brought back to 2017 and a fresh 2018, changed over.
TEST(Basculement, BasesDeDemonstration) {
    auto& t = qor::testing::TestDatabase::Instance();
    schema::CreateOptions avecDemo;
    avecDemo.demo = true;
    const QString ancienne = t.CreateExtraDatabase(QStringLiteral("d17"), avecDemo);
    const QString nouvelle = t.CreateExtraDatabase(QStringLiteral("d18"));
    ouvrir(ancienne)->ExecuteScript(demo(QStringLiteral("qor2017.sql")));
    ouvrir(nouvelle)->ExecuteScript(demo(QStringLiteral("qor2018.sql")));
    const std::int64_t etablissements = db::ScalarInteger(
        *ouvrir(ancienne), "SELECT COUNT(*) FROM ETABLISSEMENTS WHERE VUREN <> 'O' AND (COMPTA_GENE = 'O' OR COMPTA_BUD = 'O')");

    Poste poste(sur(nouvelle));
    TdmAssistBasculement annee(*poste.dm, poste.session);
    TdmAssistBasculementLedrin ledrin(annee);
    annee.SetParametresAnterieurs(sur(ancienne));
    QStringList vuren;
    ASSERT_TRUE(annee.Ouvrir(vuren).InitTerminee);
    EXPECT_EQ(annee.Type(), kLesDeux);
    EXPECT_EQ(vuren, QStringList{"0750009VON"});
    // As the wizard's opening: the nomenclature read, then the checks (the overpayment informs).
    EXPECT_TRUE(ledrin.NomenclatureRef());
    ledrin.ExistePrelevements();
    ledrin.AssistantInitialise = true;
    EXPECT_TRUE(ledrin.ControlesNonBloquants({}));
    EXPECT_TRUE(annee.Controles().Trouve("RG25"));
    {
        std::vector<THabilVavuv> ha, hb, hc;
        ledrin.HabilRegiesA(ha);
        ledrin.HabilRegiesB(hb);
        ledrin.HabilRegiesC(hc);
        // The user's answers on the wizard's pages of the ends of period and transferred closings.
        for (auto* l : {&hb, &hc})
            for (THabilVavuv& h : *l) h.Etat = QStringLiteral("Oui");
        ledrin.ControlesBloquants(annee.Type(), ha, hb, hc);
        annee.ControlesBloquantsPilvo(annee.Type());
        annee.ControlesBloquantsRegies();
        QStringList bloquants;
        for (const auto& c : TableControles())
            if (c.bloquant && annee.Controles().Trouve(c.code)) bloquants << c.code + QStringLiteral(" ") + c.titre;
        EXPECT_EQ(bloquants.join('\n').toStdString(), "");
    }
    const ResultatBasculement r = Executer(*poste.dm, annee, ledrin, vuren);
    ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
    EXPECT_TRUE(annee.AccesRestreints().contains("STAGIAIRE (0750002B)"));

    auto n = ouvrir(nouvelle);
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM ETABLISSEMENTS"), etablissements);
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(VAVUV_ID ORDER BY 1) FROM REGIES WHERE VAVUV_ID >= 900001"), "900001,900002");
    EXPECT_EQ(valeur(*n, "SELECT CREDIT FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = 900102"), "-30.0000");
    EXPECT_EQ(valeur(*n, "SELECT CONCAT(ANNEE_EXERCICE, A_BASCULER) FROM CONSTANTES"), "2018N");
    EXPECT_EQ(valeur(*n, "SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = 0"),
              valeur(*ouvrir(nouvelle), "SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE NOM = 'TORVANE'"));
    EXPECT_EQ(db::ScalarInteger(*n, "SELECT COUNT(*) FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 900302"), 0);
    // Nothing lost: per copied table, the rows and amounts the change carries, read independently.
    auto a = ouvrir(ancienne);
    struct Total {
        const char* table;
        const char* mesure;
    } totaux[] = {{"MODES_PAIEMENTS", "COUNT(*)"},          {"TVA", "CONCAT(COUNT(*), '/', SUM(TAUX))"},
                  {"ARTICLES", "CONCAT(COUNT(*), '/', COALESCE(SUM(PRIX_UNITAIRE), 0))"},
                  {"DESTINATAIRES", "COUNT(*)"},          {"SIGNATAIRES", "COUNT(*)"},
                  {"MINISTERE", "COUNT(*)"},              {"COLLECTIVITES", "COUNT(*)"},
                  {"FOURNISSEURS_REGIES", "COUNT(*)"},    {"UTILISATEURS", "COUNT(*)"},
                  {"ETAPES_CONTENTIEUX", "COUNT(*)"},     {"AGENCES_BANCAIRES", "COUNT(*)"},
                  {"VILLES_BANCAIRES", "COUNT(*)"}};
    for (const Total& total : totaux) {
        SCOPED_TRACE(total.table);
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(total.mesure), QString::fromLatin1(total.table));
        EXPECT_EQ(valeur(*n, sql), valeur(*a, sql));
    }
    // The new base keeps the shape of a base created anew: tables, columns, keys, triggers, routines.
    const QString reference = t.CreateExtraDatabase(QStringLiteral("r18"));
    auto forme = [&](const QString& base) {
        QStringList lignes;
        for (const char* q :
             {"SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', COLUMN_NAME, ':', COLUMN_TYPE, ':', IS_NULLABLE) ORDER BY TABLE_NAME, "
              "ORDINAL_POSITION SEPARATOR ',') FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :b",
              "SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', CONSTRAINT_NAME, ':', CONSTRAINT_TYPE) ORDER BY 1 SEPARATOR ',') "
              "FROM information_schema.TABLE_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = :b",
              "SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY 1) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = :b",
              "SELECT GROUP_CONCAT(ROUTINE_NAME ORDER BY 1) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = :b"})
            lignes << db::ScalarString(*n, QString::fromLatin1(q), {{"b", base}});
        return lignes;
    };
    EXPECT_EQ(forme(nouvelle), forme(reference));
    // The receivables still owed, with their amounts, read independently; the 2014 one fixed.
    const char* owed =
        "SELECT CONCAT(COUNT(*), '/', SUM(V.MONTANT_TOTAL), '/', SUM(C.MONTANT_REALISE)) FROM CREANCES C JOIN VERSIONS_CREANCES V "
        "ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
        "C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' WHERE V.MONTANT_TOTAL <> C.MONTANT_REALISE";
    EXPECT_EQ(valeur(*n, owed), valeur(*a, owed));
    EXPECT_EQ(valeur(*a, "SELECT ETAB_ELEVE FROM CREANCES WHERE CREANCE_ID = 900701"), "0750001A");
    // The payees of the accounting officer and the standing one, with their recipients.
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS"),
              valeur(*a, "SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS B JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                         "B.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' WHERE B.ORIGINE = 'C' OR B.NUMERO = '00000A'"));
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS"),
              valeur(*a, "SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS D JOIN BENEFICIAIRES_PAIEMENTS B ON "
                         "B.BENEFICIAIRE_PAIEMENT_ID = D.BENEFICIAIRE_PAIEMENT_ID AND B.ORIGINE = 'C' JOIN ETABLISSEMENTS E "
                         "ON E.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O'"));
    EXPECT_EQ(valeur(*n, "SELECT NUMERO_ELEVE FROM CREANCES WHERE CREANCE_ID = 900701"), "34567");
    // Every general-accounting establishment has its chart, and its opening balances balance on 890.
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM ETABLISSEMENTS E WHERE E.COMPTA_GENE = 'O' AND NOT EXISTS (SELECT 1 FROM "
                         "COMPTES_CG C WHERE C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND C.NUMERO = '890')"),
              "0");
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM (SELECT E.ECRITURE_ID FROM ECRITURES E JOIN LIGNES_ECRITURES L ON "
                         "L.ECRITURE_ID = E.ECRITURE_ID WHERE E.BILAN_ENTREE = 'O' GROUP BY E.ECRITURE_ID HAVING "
                         "SUM(COALESCE(L.DEBIT, 0)) <> SUM(COALESCE(L.CREDIT, 0))) X"),
              "0");
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM LIGNES_MENUS"), valeur(*ouvrir(reference), "SELECT COUNT(*) FROM LIGNES_MENUS"));
    // The keepers once per label, code and IBAN; the deposit accounts in use or shared.
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM TENEURS_COMPTES"),
              valeur(*a, "SELECT COUNT(DISTINCT TRIM(TRAILING FROM LIBELLE), COALESCE(TRIM(TRAILING FROM CODIQUE), ''), "
                         "COALESCE(TRIM(TRAILING FROM IBAN), '')) FROM TENEURS_COMPTES"));
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM COMPTES_DEPOTS"),
              valeur(*a, "SELECT COUNT(*) FROM COMPTES_DEPOTS D WHERE D.ETABLISSEMENT_ID IS NULL OR EXISTS (SELECT 1 FROM "
                         "ETABLISSEMENTS E WHERE E.COMPTE_DEPOT_ID = D.COMPTE_DEPOT_ID AND E.COMPTA_GENE = 'O')"));
    // The direct debits: the schedules from 31 October 2016, the advance balances of the debtors
    // carried and the amounts of their debits, read in the previous base.
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS"),
              valeur(*a, "SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS H JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                         "H.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' AND E.PRELEVEMENT = 'O' WHERE H.DATE_REGLEMENT >= "
                         "'2016-10-31'"));
    EXPECT_EQ(valeur(*n, "SELECT CONCAT(COUNT(*), '/', COALESCE(SUM(AVANCES_EX_ANT), 0)) FROM DEBITEURS"),
              valeur(*a, QStringLiteral("SELECT CONCAT(COUNT(*), '/', COALESCE(SUM(AVANCES_EX_ANT + VERSE - UTILISE - DEGAGE), 0)) "
                                        "FROM DEBITEURS WHERE DEBITEUR_ID IN (SELECT DEBITEUR_ID FROM `%1`.DEBITEURS)")
                             .arg(nouvelle)));
    EXPECT_EQ(valeur(*n, "SELECT CONCAT(COUNT(*), '/', COALESCE(SUM(M_PRELEVE), 0)) FROM PRELEVEMENTS WHERE PRELEVEMENT_ID > 0"),
              valeur(*a, QStringLiteral("SELECT CONCAT(COUNT(*), '/', COALESCE(SUM(M_PRELEVE), 0)) FROM PRELEVEMENTS WHERE "
                                        "PRELEVEMENT_ID IN (SELECT PRELEVEMENT_ID FROM `%1`.PRELEVEMENTS)")
                             .arg(nouvelle)));
    // The authorisations carried are open ones, each nature and means on an account allowed for it.
    EXPECT_EQ(valeur(*n, QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES H JOIN `%1`.HABILITATIONS_REGIES O ON "
                                        "O.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID WHERE O.VALIDATION_CLOTURE = 'O'")
                             .arg(ancienne)),
              "0");
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM NATURES_RECETTES N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID WHERE "
                         "NOT EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND "
                         "A.AUTORISATION_ID = 'RRAG')"),
              "0");
    // On the reference chart the demo's three open authorisations go on, whole (M. GARNIER's, its
    // closing validated, ends with the year): their parts, every nature and means on the same
    // establishment's account of the same number, the cheques' remittance slips kept; and each step
    // that carries an establishment's settings has something to carry (the financial elements from
    // 2013 only).
    const QString parAncienne = QStringLiteral(" O JOIN `%1`.COMPTES_CG C ON C.COMPTE_CG_ID = O.COMPTE_CG_ID JOIN "
                                               "`%1`.HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = "
                                               "O.HABILITATION_VAVUV_ID AND H.VALIDATION_CLOTURE = 'N'")
                                    .arg(ancienne);
    const struct {
        const char* quoi;
        QString nouvelle, ancienne, attendu;
    } portes[] = {
        {"habilitations", "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', TYPE_HABILITATION_ID, ':', NUMERO) ORDER BY 1) FROM "
                          "HABILITATIONS_REGIES",
         "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', TYPE_HABILITATION_ID, ':', NUMERO) ORDER BY 1) FROM "
         "HABILITATIONS_REGIES WHERE VALIDATION_CLOTURE = 'N'",
         ""},
        {"nombre d'habilitations", "SELECT COUNT(*) FROM HABILITATIONS_REGIES", "", "3"},
        {"parties", "SELECT CONCAT((SELECT COUNT(*) FROM HABILITATIONS_REGIES_RECETTES), '/', (SELECT COUNT(*) FROM "
                    "HABILITATIONS_REGIES_AVANCES))",
         "", "2/2"},
        {"natures de recettes",
         "SELECT GROUP_CONCAT(CONCAT(C.ETABLISSEMENT_ID, ':', C.NUMERO, ':', N.CODE) ORDER BY 1) FROM NATURES_RECETTES N JOIN "
         "COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID",
         "SELECT GROUP_CONCAT(CONCAT(C.ETABLISSEMENT_ID, ':', C.NUMERO, ':', O.CODE) ORDER BY 1) FROM NATURES_RECETTES" +
             parAncienne,
         "0750001A:7067:CANTINE,0750002B:4111:FRSCOL,0750002B:7061:CANTINE,0750002B:7067:SORTIES"},
        {"natures de depenses",
         "SELECT GROUP_CONCAT(CONCAT(C.ETABLISSEMENT_ID, ':', C.NUMERO, ':', N.CODE, ':', N.MONTANT_MAX) ORDER BY 1) FROM "
         "NATURES_DEPENSES N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID",
         "SELECT GROUP_CONCAT(CONCAT(C.ETABLISSEMENT_ID, ':', C.NUMERO, ':', O.CODE, ':', O.MONTANT_MAX) ORDER BY 1) FROM "
         "NATURES_DEPENSES" + parAncienne,
         ""},
        {"moyens",
         "SELECT GROUP_CONCAT(CONCAT(C.ETABLISSEMENT_ID, ':', C.NUMERO, ':', M.CODE, ':', M.AVANCE_RECETTE, ':', M.BORDEREAU, "
         "M.NB_CHEQUES_BORDEREAU) ORDER BY 1) FROM MOYENS_REGLEMENT M JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID",
         "SELECT GROUP_CONCAT(CONCAT(C.ETABLISSEMENT_ID, ':', C.NUMERO, ':', O.CODE, ':', O.AVANCE_RECETTE, ':', O.BORDEREAU, "
         "O.NB_CHEQUES_BORDEREAU) ORDER BY 1) FROM MOYENS_REGLEMENT" + parAncienne,
         ""},
        {"cheques", "SELECT CONCAT(BORDEREAU, NB_CHEQUES_BORDEREAU) FROM MOYENS_REGLEMENT WHERE CODE = 'CHQ'", "", "O15"},
        {"documents", "SELECT COUNT(*) FROM EDITION_DOC_VAVUV",
         "SELECT COUNT(*) FROM EDITION_DOC_VAVUV D JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = "
         "D.HABILITATION_VAVUV_ID AND H.VALIDATION_CLOTURE = 'N'",
         "7"},
        {"elements financiers", "SELECT CONCAT(COUNT(*), '/', SUM(VALEUR)) FROM ELEMENTS_FINANCIERS",
         "SELECT CONCAT(COUNT(*), '/', SUM(VALEUR)) FROM ELEMENTS_FINANCIERS WHERE ANNEE >= 2013", "10/"},
        {"echeanciers", "SELECT COUNT(*) > 0 FROM ECHEANCES_PRELEVEMENTS", "", "1"},
        {"comptes de depots", "SELECT COUNT(*) > 0 FROM COMPTES_DEPOTS", "", "1"},
        {"sacd", "SELECT CONCAT((SELECT COUNT(*) FROM SACD_SUPPORTS), '/', (SELECT COUNT(*) FROM SACD_SANS_PJ))",
         "SELECT CONCAT((SELECT COUNT(*) FROM SACD_SUPPORTS), '/', (SELECT COUNT(*) FROM SACD_SANS_PJ))", ""},
        {"experimentateurs", "SELECT GROUP_CONCAT(UAI) FROM ETABS_EXPERIMENTATEURS", "", "0750001A"},
        {"telepaiement", "SELECT COUNT(*) > 0 FROM COMPTES_CG WHERE TELEPAIEMENT = 'O'", "", "1"},
    };
    for (const auto& p : portes) {
        SCOPED_TRACE(p.quoi);
        const QString porte = valeur(*n, p.nouvelle);
        if (!p.ancienne.isEmpty()) {
            EXPECT_EQ(porte, valeur(*a, p.ancienne));
        }
        if (!p.attendu.isEmpty()) {
            EXPECT_TRUE(porte.startsWith(p.attendu)) << porte.toStdString();
        }
        EXPECT_FALSE(porte.isEmpty() || porte == QLatin1String("0") || porte.startsWith(QLatin1String("0/")));
    }
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM MOYENS_REGLEMENT WHERE NB_CHEQUES_BORDEREAU > 200"), "0");
    EXPECT_EQ(valeur(*n, "SELECT COUNT(*) FROM REGISSEURS R WHERE NOT EXISTS (SELECT 1 FROM HABILITATIONS_REGIES H WHERE "
                         "R.REGISSEUR_ID IN (H.REGISSEUR_ID, H.REGISSEUR_SUPPLEANT_ID, H.REGISSEUR_PRECEDENT_ID))"),
              "0");
    if (qEnvironmentVariableIsSet("QOR_VOIR_ETAT"))
        for (const char* table : {"HABILITATIONS_REGIES", "NATURES_RECETTES", "MOYENS_REGLEMENT", "DEBITEURS", "PRELEVEMENTS",
                              "TENEURS_COMPTES", "COMPTES_DEPOTS", "ETABS_EXPERIMENTATEURS", "ELEMENTS_FINANCIERS",
                              "SACD_SUPPORTS"})
            std::cout << table << " " << valeur(*n, QStringLiteral("SELECT COUNT(*) FROM ") + table).toStdString() << " / "
                      << valeur(*a, QStringLiteral("SELECT COUNT(*) FROM ") + table).toStdString() << std::endl;
    // Every column of the agency's establishments, old base against new: each says what the change
    // of year writes there, read in the previous base (E) with the new base beside it, or that it is
    // not carried and keeps the new base's default. An account is carried as the new account of the
    // same establishment and number.
    const auto compteNouveau = [&](const QString& colonne) {
        return QStringLiteral("(SELECT X.COMPTE_CG_ID FROM `%1`.COMPTES_CG X JOIN COMPTES_CG O ON O.COMPTE_CG_ID = E.%2 "
                              "WHERE X.ETABLISSEMENT_ID = O.ETABLISSEMENT_ID AND X.NUMERO = O.NUMERO)")
            .arg(nouvelle, colonne);
    };
    const auto siPrelevement = [](const QString& v) { return QStringLiteral("IF(E.PRELEVEMENT = 'O', %1, NULL)").arg(v); };
    enum Report { TelQuel, Calcule, NonReporte };
    const struct {
        const char* colonne;
        Report report;
        QString attendu;  // Calcule: on the previous base; NonReporte: the new base's default
    } colonnes[] = {
        {"ETABLISSEMENT_ID", TelQuel, {}}, {"ETAB_ID", TelQuel, {}}, {"AGENCE_ID", TelQuel, {}},
        {"ACADEMIE_ID", TelQuel, {}}, {"MINISTERE_ID", TelQuel, {}}, {"COLLECTIVITE_ID", TelQuel, {}},
        {"PATRONYME", TelQuel, {}}, {"PATRONYME_ABREGE", TelQuel, {}}, {"GESTIONNAIRE", TelQuel, {}},
        {"CHEF_ETABLISSEMENT", TelQuel, {}}, {"COMPTABLE", TelQuel, {}}, {"LIBELLE_COMPTABLE", TelQuel, {}},
        {"DOMICILIATION", TelQuel, {}}, {"RIB", TelQuel, {}}, {"ADRESSE1", TelQuel, {}}, {"ADRESSE2", TelQuel, {}},
        {"CODE_POSTAL", TelQuel, {}}, {"VILLE", TelQuel, {}}, {"TELEPHONE", TelQuel, {}}, {"TELECOPIE", TelQuel, {}},
        {"EMAIL", TelQuel, {}}, {"NB_FACTURES", TelQuel, {}}, {"COMPTA_GENE", TelQuel, {}}, {"COMPTA_BUD", TelQuel, {}},
        {"ENCAISSEMENTS", TelQuel, {}}, {"LETTRE_ENCAISSEMENTS", TelQuel, {}}, {"TYPE_STRUCTURE", TelQuel, {}},
        {"ALERTE_PRELEV", TelQuel, {}}, {"CATEGORIE_REVENU", TelQuel, {}}, {"PRELEVEMENT", TelQuel, {}},
        {"TYPE_SRH", TelQuel, {}}, {"EPCP", TelQuel, {}}, {"STAT_JURIDIQUE", TelQuel, {}}, {"SIRET", TelQuel, {}},
        {"IBAN", TelQuel, {}}, {"BIC", TelQuel, {}}, {"GESTION_GLOBALISEE", TelQuel, {}},
        {"PAIEMENT_EX_ANT", Calcule, "'E'"},
        // The deposit account when it is carried; the twin establishment's account.
        {"COMPTE_DEPOT_ID", Calcule,
         QStringLiteral("(SELECT D.COMPTE_DEPOT_ID FROM `%1`.COMPTES_DEPOTS D WHERE D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID)")
             .arg(nouvelle)},
        {"COMPTE_ETJUM_ID", Calcule, compteNouveau(QStringLiteral("COMPTE_ETJUM_ID"))},
        // The SACD account: the one its support gives when the support is the agency, else none.
        {"COMPTE_SACD", Calcule,
         QStringLiteral("(SELECT X.COMPTE_CG_ID FROM SACD_SUPPORTS S JOIN AGENCES A ON A.AGENCE_ID = S.SUPPORT_ID JOIN "
                        "COMPTES_CG O ON O.COMPTE_CG_ID = S.COMPTE_SACD_ID JOIN `%1`.COMPTES_CG X ON X.ETABLISSEMENT_ID = "
                        "O.ETABLISSEMENT_ID AND X.NUMERO = O.NUMERO WHERE S.SACD_ID = E.ETABLISSEMENT_ID)")
             .arg(nouvelle)},
        // Direct debits: the settings of an establishment that debits.
        {"PRELEVEMENT_MIN", Calcule, siPrelevement(QStringLiteral("E.PRELEVEMENT_MIN"))},
        {"DATE_RECEPT_DEB", Calcule, siPrelevement(QStringLiteral("E.DATE_RECEPT_DEB"))},
        {"COMPTE_AVANCE", Calcule, siPrelevement(compteNouveau(QStringLiteral("COMPTE_AVANCE")))},
        {"COMPTE_REMBOURSEMENT", Calcule, siPrelevement(compteNouveau(QStringLiteral("COMPTE_REMBOURSEMENT")))},
        {"COMPTE_PRLVT", Calcule, siPrelevement(compteNouveau(QStringLiteral("COMPTE_PRLVT")))},
        {"COMPTE_REJET_PRLVT", Calcule, siPrelevement(compteNouveau(QStringLiteral("COMPTE_REJET_PRLVT")))},
        {"COMPTE_PAIEMENT", Calcule, siPrelevement(compteNouveau(QStringLiteral("COMPTE_PAIEMENT")))},
        // Online payment: kept with its account when the account is carried; the last receipt's number.
        {"TELEPAIEMENT", Calcule,
         QStringLiteral("IF(E.TELEPAIEMENT = 'O' AND %1 IS NOT NULL, 'O', 'N')").arg(compteNouveau(QStringLiteral("COMPTE_TP_ID")))},
        {"COMPTE_TP_ID", Calcule,
         QStringLiteral("IF(E.TELEPAIEMENT = 'O', %1, NULL)").arg(compteNouveau(QStringLiteral("COMPTE_TP_ID")))},
        {"NUM_MAX_TP", Calcule, "COALESCE((SELECT MAX(T.NUMERO) FROM ENCAISSEMENTS_TP T WHERE T.ETAB_ID = E.ETAB_ID), 0)"},
        // Not carried: the liaison account the paired establishment's parameters give again in the new
        // year, the cash-office expense accounts, the programs' user counters, the financial
        // statement's state.
        {"COMPTE_LIAISON_ETJUM_ID", NonReporte, "NULL"}, {"COMPTE_DIVERSES_DEP", NonReporte, "NULL"},
        {"COMPTE_MENUES_DEP", NonReporte, "NULL"}, {"NB_UTIL_LEDRIN", NonReporte, "0"}, {"NB_UTIL_VURE", NonReporte, "0"},
        {"NB_UTIL_PILVO", NonReporte, "0"}, {"EPCP_CG", NonReporte, "'N'"}, {"NUM_VERSION_EPCP_CG", NonReporte, "0"},
        {"DATE_VERSION_EPCP_CG", NonReporte, "NULL"}, {"VUREN", NonReporte, "'N'"},
    };
    QStringList nommees;
    const QString lignes = QStringLiteral(" FROM ETABLISSEMENTS E WHERE E.ETABLISSEMENT_ID IN (SELECT ETABLISSEMENT_ID FROM "
                                          "`%1`.ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND VUREN <> 'O')")
                               .arg(ancienne);
    const auto parEtablissement = [&](const QString& expression) {
        return QStringLiteral("SELECT GROUP_CONCAT(CONCAT(E.ETABLISSEMENT_ID, '=', COALESCE(CAST(%1 AS CHAR), '<null>')) "
                              "ORDER BY E.ETABLISSEMENT_ID SEPARATOR ' ')")
                   .arg(expression) +
               lignes;
    };
    for (const auto& c : colonnes) {
        const QString colonne = QString::fromLatin1(c.colonne);
        SCOPED_TRACE(c.colonne);
        nommees << colonne;
        const QString porte = valeur(*n, parEtablissement(QStringLiteral("E.") + colonne));
        const QString attendu = c.report == TelQuel      ? valeur(*a, parEtablissement(QStringLiteral("E.") + colonne))
                                : c.report == Calcule    ? valeur(*a, parEtablissement(c.attendu))
                                                         : valeur(*n, parEtablissement(c.attendu));
        EXPECT_EQ(porte.toStdString(), attendu.toStdString());
    }
    // The table names every column of the table.
    EXPECT_EQ(nommees.size(), db::ScalarInteger(*n, "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                    "DATABASE() AND TABLE_NAME = 'ETABLISSEMENTS'"));
    EXPECT_EQ(valeur(*n, QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                        "TABLE_NAME = 'ETABLISSEMENTS' AND COLUMN_NAME NOT IN ('%1')")
                             .arg(nommees.join(QStringLiteral("','")))),
              "0");
    // What the agency waits for in the new year: the annexes' liaison accounts, and their SACD
    // accounts when their support is another establishment, given again in the paired parameters.
    EXPECT_EQ(valeur(*n, "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', COMPTE_ETJUM_ID IS NOT NULL, "
                         "COMPTE_LIAISON_ETJUM_ID IS NOT NULL, COMPTE_SACD IS NOT NULL) ORDER BY 1) FROM ETABLISSEMENTS "
                         "WHERE COMPTA_GENE = 'O' AND TYPE_STRUCTURE = 3"),
              "0750004S:100,0750012G:100,0750013F:100");
    qor::testing::ExpectBooksBalanced(*n);
    qor::testing::ExpectBooksBalanced(*a);
}

TEST(Extourne, ListeDesOrdresNonRealises) {
    static int argc = 1;
    static char nom[] = "test_year_rollover";
    static char* argv[] = {nom, nullptr};
    if (!qApp) new QGuiApplication(argc, argv);
    EXPECT_EQ(SansZerosDeTete("000045"), "45");
    EXPECT_EQ(SansZerosDeTete("0000"), "");
    EXPECT_EQ(TitreExtourne(false, true), "Il subsiste des ordres de recettes d'extourne non réalisés");
    EXPECT_EQ(TitreApercuExtourne(false, true), "Aperçu avant impression des recettes d'extourne non réalisées");
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    EXPECT_FALSE(w.annee.PreparerListesExtourne());
    ExtournesNonRealisees(b.ancienne);
    ASSERT_TRUE(w.annee.PreparerListesExtourne());
    EXPECT_TRUE(w.annee.MandatsExtourne() && w.annee.RecettesExtourne());
    report::Report& liste = w.annee.EditionExtourne();
    EXPECT_EQ(liste.title(), "Aperçu avant impression des mandats et recettes d'extourne non réalisés");
    const QString d = liste.render()->textDump();
    if (qEnvironmentVariableIsSet("QOR_VOIR_ETAT")) std::cout << d.toStdString() << std::endl;
    EXPECT_TRUE(d.contains("LISTE DES MANDATS D'EXTOURNE NON REALISES"));
    EXPECT_TRUE(d.contains("LISTE DES ORDRES DE RECETTES D'EXTOURNE NON REALISES"));
    EXPECT_TRUE(d.contains("ALO - 99061 - 99068"));  // the reversal's own account differs from the imputation's
    EXPECT_TRUE(d.contains("LIQ 2016"));
    EXPECT_FALSE(d.contains("SOLDEE"));
    EXPECT_TRUE(d.contains(" 45\n"));     // the liquidation number without its leading zeros
    EXPECT_TRUE(d.contains("FAMILLE DURAND"));
    EXPECT_TRUE(d.contains(" R  150.00\n"));
}

namespace {

// Receivables before 2015 of the agency, owed still, for the previous base's fix and step 15.
void CreancesAnciennes(const DeuxBases& b) {
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EXERCICE, MONTANT_REALISE, NUMERO_ELEVE, "
               "ETAB_ELEVE) VALUES (8101, '000001A', '1', '0760001A', 2014, 0, 'E1', 'ANCIEN'), "
               "(8102, 'C2', '2', '0760001A', 2014, 0, NULL, 'ANCIEN'), (8103, 'C3', '1', '0760001A', 2016, 0, NULL, 'GARDE')");
    a->Execute("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, MONTANT_TOTAL, NO_VERSION) VALUES "
               "(8201, 8101, 30, 1), (8202, 8102, 40, 1), (8203, 8103, 50, 1)");
}

QString sommesCreances(const QString& base) {
    return SommesDe(base, {"CREANCES", "VERSIONS_CREANCES", "VERSIONS_BASE", "TRIMESTRES"});
}

}  // namespace

TEST(Basculement, CorrectifDesCreancesAvant2015) {
    DeuxBases b;
    CreancesAnciennes(b);
    auto a = ouvrir(b.ancienne);
    a->Execute("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0760002B', '0760001A')");
    a->Execute("SET SESSION foreign_key_checks = 0");
    a->Execute("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EXERCICE, NUMERO_ELEVE) VALUES "
               "(8104, 'X', '1', '0760002B', 2014, 'E4'), (8105, 'X', '1', '0760002B', 2014, ''), "
               "(8106, '0000099', '1', '0760001A', 2014, NULL)");
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    w.ledrin.maj_creances();
    const struct {
        const char* nom;
        int creance;
        const char* etabEleve;
    } cas[] = {
        {"numéro portant l'établissement", 8101, "0760001A"}, {"origine 2", 8102, ""},
        {"2016 garde le sien", 8103, "GARDE"},                {"SACD avec élève : son support", 8104, "0760001A"},
        {"SACD sans élève", 8105, ""},                        {"numéro d'un autre", 8106, ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(db::ScalarString(*a, "SELECT COALESCE(ETAB_ELEVE, '') FROM CREANCES WHERE CREANCE_ID = :c", {{"c", c.creance}}),
                  c.etabEleve);
    }
    // Once: a base that holds the version is not written again.
    a->Execute("UPDATE CREANCES SET ETAB_ELEVE = 'APRES' WHERE CREANCE_ID = 8102");
    w.ledrin.maj_creances();
    EXPECT_EQ(valeur(*a, "SELECT ETAB_ELEVE FROM CREANCES WHERE CREANCE_ID = 8102"), "APRES");
}

TEST(Basculement, TueEntreLesEtapes15Et16PuisRepris) {
    // What an uninterrupted run gives (the bases are made afresh under the same names below).
    QString temoin;
    {
        DeuxBases t;
        CreancesAnciennes(t);
        auto w = std::make_unique<Assistant>(t);
        ASSERT_TRUE(w->annee.Ouvrir(w->vuren).BaseVerrouillee);
        ASSERT_TRUE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren).reussi);
        w.reset();
        temoin = sommesCreances(t.nouvelle);
    }
    DeuxBases b;
    CreancesAnciennes(b);
    const QString ancienneAvant = sommes(b.ancienne) + sommesCreances(b.ancienne);
    const QString nouvelleAvant = sommes(b.nouvelle) + sommesCreances(b.nouvelle);
    {
        auto w = std::make_unique<Assistant>(b);
        ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
        w->ledrin.ApresEtape = [&](const QString& etape) {
            if (etape == QLatin1String("MAJCreances")) TuerLesDeuxConnexions(*w);
        };
        EXPECT_FALSE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren).reussi);
    }
    // Both bases as they were: the previous base's fix went with its version row.
    EXPECT_EQ(sommes(b.nouvelle) + sommesCreances(b.nouvelle), nouvelleAvant);
    EXPECT_EQ(sommes(b.ancienne) + sommesCreances(b.ancienne), ancienneAvant);
    EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT COUNT(*) FROM VERSIONS_BASE WHERE VERSION = '15.9'"), "0");

    // The second run gives what the uninterrupted one gave.
    auto w = std::make_unique<Assistant>(b);
    ASSERT_TRUE(w->annee.Ouvrir(w->vuren).BaseVerrouillee);
    ASSERT_TRUE(Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren).reussi);
    EXPECT_EQ(valeur(w->poste.conn(), "SELECT @@foreign_key_checks"), "1");
    w.reset();
    EXPECT_EQ(sommesCreances(b.nouvelle), temoin);
    EXPECT_EQ(valeur(*ouvrir(b.nouvelle), "SELECT COUNT(*) FROM CREANCES"), "3");
    EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT ETAB_ELEVE FROM CREANCES WHERE CREANCE_ID = 8101"), "0760001A");
    qor::testing::ExpectBooksBalanced(*ouvrir(b.nouvelle));
    qor::testing::ExpectBooksBalanced(*ouvrir(b.ancienne));
}

namespace {

// One table's rows, as read on a base, column by column.
QString lignes(db::Connection& c, const QString& table, const QString& colonnes, const QString& ordre) {
    return valeur(c, QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT_WS('|', %1) ORDER BY %2 SEPARATOR ';'), '') FROM %3")
                         .arg(colonnes, ordre, table));
}

}  // namespace

// Every kind of base with a cash office, its bank branches and towns typed in the cash office's lists
// and the cash office made in the establishments' window: the new year has the same branches, towns
// and reference lists, whatever accounting the base keeps. A budget-only or no-accounting base used to
// lose the branches and towns (only the general-accounting copy carried them).
TEST(Basculement, ChaqueTypeDeBaseAvecRegieGardeSesBanques) {
    struct Cas {
        const char* drapeaux;  // COMPTA_BUD, COMPTA_GENE of the base's establishment, the others at N
        int type;
    } cas[] = {{"NO", kComptaGenerale}, {"ON", kComptaBudgetaire}, {"OO", kLesDeux}, {"NN", kAucune}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.drapeaux);
        DeuxBases b;
        {
            auto a = ouvrir(b.ancienne);
            a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'N', COMPTA_GENE = 'N'");
            db::Run(*a, "UPDATE ETABLISSEMENTS SET COMPTA_BUD = :b, COMPTA_GENE = :g WHERE ETABLISSEMENT_ID = '0760001A'",
                    {{"b", QString(QChar(c.drapeaux[0]))}, {"g", QString(QChar(c.drapeaux[1]))}});
            ScriptedMessageDialog dialogue;
            ScopedMessageDialog portee(dialogue);
            Poste regie(sur(b.ancienne));
            establishments::TdmEtablissements etablissements(*regie.dm, regie.session);
            etablissements.OuvrirEdition();
            etablissements.ChargerEtablissement(QStringLiteral("0760001A"));  // as its dialog opens it
            etablissements.CreerRegie(QStringLiteral("0760001A"), QStringLiteral("DUPONT"));
            etablissements.ValiderEdition();
            TdmAgencesBancaires agences(*regie.dm, regie.session);
            TdmVillesBancaires villes(*regie.dm, regie.session);
            for (auto [code, libelle, lieu] : {std::tuple{"cic", "Crédit industriel ", "M"}, {"bred", "BRED", "D"}}) {
                AgenceBancaire g{0, QString::fromUtf8(code), QString::fromUtf8(libelle), QString::fromLatin1(lieu)};
                ASSERT_EQ(agences.Enregistrer(g), 0);
            }
            for (auto [code, libelle] : {std::pair{"76000", "ROUEN"}, {"14000", "CAEN"}}) {
                VilleBancaire v{0, QString::fromLatin1(code), QString::fromLatin1(libelle)};
                ASSERT_EQ(villes.Enregistrer(v), 0);
            }
        }
        auto w = std::make_unique<Assistant>(b);
        ASSERT_TRUE(w->annee.Ouvrir(w->vuren).InitTerminee);
        ASSERT_EQ(w->annee.Type(), c.type);
        ASSERT_TRUE(w->annee.RegiesExistent());
        const ResultatBasculement r = Executer(*w->poste.dm, w->annee, w->ledrin, w->vuren);
        ASSERT_TRUE(r.reussi) << r.erreur.toStdString();
        EXPECT_EQ(r.etapes.count(QStringLiteral("MAJAgencesBancaires")), 1) << r.etapes.join(',').toStdString();
        EXPECT_EQ(r.etapes.count(QStringLiteral("MAJVillesBancaires")), 1);
        const std::int64_t graine = db::ScalarInteger(*ouvrir(b.nouvelle), "SELECT MAX(ID) FROM gen_identifiant");
        w.reset();
        auto a = ouvrir(b.ancienne);
        auto n = ouvrir(b.nouvelle);
        const struct {
            const char *table, *colonnes, *ordre;
        } references[] = {
            {"AGENCES_BANCAIRES", "AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI", "AGENCE_BANCAIRE_ID"},
            {"VILLES_BANCAIRES", "VILLE_BANCAIRE_ID, CODE, LIBELLE", "VILLE_BANCAIRE_ID"},
            {"MODES_PAIEMENTS", "MODE_PAIEMENT_ID, LIBELLE", "MODE_PAIEMENT_ID"},
            {"MINISTERE", "MINISTERE_ID, RTRIM(LIBELLE)", "MINISTERE_ID"},
            {"NOMENCLATURE_REGIES", "NUMERO, SENS", "NUMERO"},
        };
        for (const auto& t : references) {
            SCOPED_TRACE(t.table);
            const QString avant = lignes(*a, QString::fromLatin1(t.table), QString::fromLatin1(t.colonnes),
                                         QString::fromLatin1(t.ordre));
            EXPECT_FALSE(avant.isEmpty());
            EXPECT_EQ(lignes(*n, QString::fromLatin1(t.table), QString::fromLatin1(t.colonnes), QString::fromLatin1(t.ordre))
                          .toStdString(),
                      avant.toStdString());
        }
        // The new year's identifiers start past the copied branches and towns.
        EXPECT_GT(graine, db::ScalarInteger(*n, "SELECT GREATEST((SELECT MAX(AGENCE_BANCAIRE_ID) FROM AGENCES_BANCAIRES), "
                                                "(SELECT MAX(VILLE_BANCAIRE_ID) FROM VILLES_BANCAIRES))"));
        qor::testing::ExpectBooksBalanced(*n);
        qor::testing::ExpectBooksBalanced(*a);
    }
}

// Only last year's current base opens into a base that still waits for its change: another year's
// base, a base already changed over or a base already given its change is refused at the opening,
// naming both years, and the previous base is left unlocked. Such a base used to be opened and its
// balances taken for the new year's.
TEST(Ouverture, SeulementLaBaseCouranteDeLAnneePrecedente) {
    struct Cas {
        const char *ancienne, *nouvelle;  // statements on each base before the opening
        bool ouvre;
        const char* phrase;
    } cas[] = {
        {"SELECT 1", "SELECT 1", true, "Cet assistant va vous guider"},
        {"UPDATE CONSTANTES SET ANNEE_EXERCICE = 2016", "SELECT 1", false,
         "La base de l'exercice antérieur est celle de l'exercice 2016 : le basculement vers l'exercice 2018 demande la base "
         "de l'exercice 2017."},
        {"UPDATE CONSTANTES SET ANNEE_EXERCICE = 2018", "SELECT 1", false, "celle de l'exercice 2018"},
        {"UPDATE CONSTANTES SET EXERCICE = 'A'", "SELECT 1", false,
         "La base de l'exercice 2017 est déjà celle d'un exercice antérieur : le basculement vers l'exercice 2018"},
        {"SELECT 1", "UPDATE CONSTANTES SET A_BASCULER = 'N'", false,
         "Le basculement vers l'exercice 2018 a déjà été effectué."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.phrase);
        DeuxBases b;
        ouvrir(b.ancienne)->Execute(QString::fromUtf8(c.ancienne));
        ouvrir(b.nouvelle)->Execute(QString::fromUtf8(c.nouvelle));
        Assistant w(b);
        const EtatOuverture e = w.annee.Ouvrir(w.vuren);
        EXPECT_EQ(e.BaseVerrouillee, c.ouvre);
        EXPECT_TRUE(LibelleAccueil(e).contains(QString::fromUtf8(c.phrase))) << LibelleAccueil(e).toStdString();
        if (!c.ouvre) {
            EXPECT_EQ(valeur(*ouvrir(b.ancienne), "SELECT VERROU_APPLI FROM PIECES_VURE"), "N");
            EXPECT_TRUE(w.poste.logged(QString::fromUtf8(c.phrase)));
        }
    }
}

// A change already made, run again from a window that did not look at its opening: refused in the
// program's words before anything is written (it used to end on the server's duplicate-key or
// foreign-key refusal).
TEST(Basculement, DejaEffectueRefuseAvantTouteEcriture) {
    DeuxBases b;
    {
        Assistant w(b);
        ASSERT_TRUE(w.annee.Ouvrir(w.vuren).BaseVerrouillee);
        ASSERT_TRUE(Executer(*w.poste.dm, w.annee, w.ledrin, w.vuren).reussi);
    }
    const QString avant = SommesDe(b.nouvelle, {"CONSTANTES", "ETABLISSEMENTS", "UTILISATEURS", "FOURNISSEURS",
                                                 "gen_identifiant", "BASCULEMENTS"});
    Assistant w(b);
    const EtatOuverture e = w.annee.Ouvrir(w.vuren);
    EXPECT_FALSE(e.BaseVerrouillee);
    const ResultatBasculement r = Executer(*w.poste.dm, w.annee, w.ledrin, w.vuren);
    EXPECT_FALSE(r.reussi);
    EXPECT_EQ(r.refus.toStdString(), "Le basculement vers l'exercice 2018 a déjà été effectué. Le basculement ne peut pas avoir lieu !");
    EXPECT_EQ(SommesDe(b.nouvelle, {"CONSTANTES", "ETABLISSEMENTS", "UTILISATEURS", "FOURNISSEURS", "gen_identifiant",
                                    "BASCULEMENTS"}),
              avant);
    qor::testing::ExpectBooksBalanced(*ouvrir(b.nouvelle));
}
