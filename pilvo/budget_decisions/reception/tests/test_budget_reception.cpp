// The reception of the budget preparation on the base, from archives built here (dBase tables written
// by platform/dbf, zipped, hostile entries added by python3's zipfile): the provisional then the
// executory reception, the refusals that leave the base untouched, the hostile or oversize entry
// refused with nothing extracted, and two receptions at once that never double the budget.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <thread>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/budget_decisions/reception/budget_reception.h"
#include "pilvo/budget_decisions/reception/tests/reception_fixture.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using namespace qor::pilvo::budget_reception;
using namespace qor::testing;
using namespace reception_test;

namespace {

class Reception : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        auto& b = c();
        b.Execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"NOMENCLATURES_VERSIONS", "NOMENCLATURES_MARCHES", "VERSIONS_EPCP", "RUBRIQUES_MARCHES",
                              "PROCEDURES_ACHATS", "PROCEDURES_ACHATS_REFERENCES", "PROCEDURES_CATEGORIES",
                              "DOMAINES_REFERENCES", "ACTIVITES_REFERENCES",
                              "BUDGETS_ANNEXES", "LIGNES_OPERATIONS", "OPERATIONS_DBM", "OPERATIONS", "OPERATIONS_BI", "DBM", "IMPUTATIONS",
                              "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES", "COMPTES_REFERENCES"})
            b.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        b.Execute("SET FOREIGN_KEY_CHECKS = 1");
        b.Execute("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2024)");
        b.Execute("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'N'");
        b.Execute("UPDATE ETABLISSEMENTS SET PATRONYME = 'LYCEE CONDORCET' WHERE ETABLISSEMENT_ID = '0750001A'");
    }
    void TearDown() override {
        if (state->dm->InTransaction()) state->dm->Rollback();
        state.reset();
    }
    db::Connection& c() { return state->dm->MyConnection(); }
    std::int64_t compter(const char* table) {
        return db::ScalarInteger(c(), QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
    }
    QString archive(const Archive& a, bool executoire, const QString& sous = QStringLiteral("arrivee")) {
        const QString d = racine.filePath(sous);
        QDir().mkpath(d);
        const QString z = QDir(d).filePath(NomArchive(QStringLiteral("0750001A"), 2024, executoire));
        Construire(a, racine.filePath(QStringLiteral("tables-") + sous + (executoire ? "E" : "P")), z);
        return d;
    }
    std::unique_ptr<TdmAssistRecepPrepaBud> module(const SessionContext& s) {
        return std::make_unique<TdmAssistRecepPrepaBud>(*state->dm, s, racine.filePath(QStringLiteral("travail")));
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    QTemporaryDir racine;
};

TEST(NomArchive, TakesTheYearsLastTwoDigits) {
    EXPECT_EQ(NomArchive(QStringLiteral("0180001X"), 2018, true), "Dravo_0180001X_Ex18_Exec.zip");
    EXPECT_EQ(NomArchive(QStringLiteral("0180001X"), 2018, false), "Dravo_0180001X_Ex18_Prov.zip");
}

TEST_F(Reception, TheProvisionalThenTheExecutoryBudgetAreTakenIn) {
    auto r = module(state->Context());
    const QString dossier = archive(Archive{}, false);
    ASSERT_TRUE(r->CtrlReceptAutorise(dossier));
    EXPECT_EQ(r->TypeArchive(), TTypeArchive::Provisoire);
    EXPECT_TRUE(r->PremiereReception());
    ASSERT_TRUE(r->Receptionner());
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(PATRONYME, '/', CHEF_ETABLISSEMENT, '/', TYPE_SRH) FROM ETABLISSEMENTS "
                                    "WHERE ETABLISSEMENT_ID = '0750001A'"),
              "LYCEE CONDORCET RECU/Mme Martin/O");
    EXPECT_EQ(compter("SERVICES_REFERENCES"), 2);
    EXPECT_EQ(compter("SERVICES"), 3);  // ZZ, not in the list, skipped
    EXPECT_EQ(compter("IMPUTATIONS"), 3);
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(ORIGINE) ) FROM OPERATIONS"), "I");
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM LIGNES_OPERATIONS WHERE NUMERO = IMPUTATION_ID AND SENS = 'R'"), 3);
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT SUM(BUDGETISE) FROM IMPUTATIONS"), m("5800.50"));
    EXPECT_EQ(db::ScalarString(c(), "SELECT PROVISOIRE_EXECUTOIRE FROM OPERATIONS_BI"), "P");
    // The revenue line made the establishment's account; the expense lines have none.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM IMPUTATIONS WHERE COMPTE_ID IS NOT NULL"), 1);
    EXPECT_EQ(compter("COMPTES"), 1);

    // The provisional budget again: refused, nothing doubled.
    auto r2 = module(state->Context());
    EXPECT_FALSE(r2->CtrlReceptAutorise(dossier));
    EXPECT_EQ(messages.Last().text, "Le budget provisoire a déjà été réceptionné.");

    // Before the executory budget: the SRH line is committed, AP 13LAB is used by a decision's line.
    const std::int64_t srh = db::ScalarInteger(c(), "SELECT I.IMPUTATION_ID FROM IMPUTATIONS I JOIN SERVICES S ON "
                                                    "S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                                                    "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE SR.CODE = 'SRH'");
    c().Execute(QStringLiteral("UPDATE IMPUTATIONS SET CHARGES_BRUTES = 10 WHERE IMPUTATION_ID = %1").arg(srh));
    const std::int64_t labo = db::ScalarInteger(c(), "SELECT MIN(IMPUTATION_ID) FROM IMPUTATIONS WHERE COMPTE_ID IS NULL AND "
                                                     "ACTIVITE_ID IS NOT NULL");
    c().Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE, REFERENCE) VALUES (77, '0750001A', 'M', 'd')");
    c().Execute(QStringLiteral("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, SENS, MONTANT, "
                               "NUMERO) VALUES (7701, 77, %1, 'R', 50, 1)")
                    .arg(labo));
    c().Execute(QStringLiteral("UPDATE IMPUTATIONS SET BUDGETISE = BUDGETISE + 50 WHERE IMPUTATION_ID = %1").arg(labo));

    // An executory budget naming a service its list lacks stops the reception.
    Archive inconnu;
    const QString d0 = archive(inconnu, true, QStringLiteral("inconnu"));
    auto r0 = module(state->Context());
    ASSERT_TRUE(r0->CtrlReceptAutorise(d0));
    EXPECT_FALSE(r0->Receptionner());
    EXPECT_TRUE(messages.Last().text.contains(QStringLiteral("Impossible de trouver le service ZZ")));
    EXPECT_EQ(db::ScalarString(c(), "SELECT PROVISOIRE_EXECUTOIRE FROM OPERATIONS_BI"), "P");

    Archive exec;
    exec.serviceInconnu = false;
    exec.resultatAC = QStringLiteral("A");
    exec.depenses = {{"AP", "PEDA", "13LAB", "", "1200"}, {"AP", "PEDA", "", "", "300"}};  // SRH gone, one new line
    exec.recettes = {};
    const QString d2 = archive(exec, true, QStringLiteral("exec"));
    auto r3 = module(state->Context());
    ASSERT_TRUE(r3->CtrlReceptAutorise(d2));
    EXPECT_EQ(r3->TypeArchive(), TTypeArchive::Executoire);
    EXPECT_FALSE(r3->PremiereReception());
    ASSERT_TRUE(r3->Receptionner()) << messages.Last().text.toStdString();
    // The line in both keeps its id: its new amount on top of the decision's 50.
    EXPECT_EQ(db::ScalarCurrency(c(), QStringLiteral("SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = %1").arg(labo)),
              m("1250"));
    // The committed line no longer budgeted stays at 0; the unused revenue line is gone.
    EXPECT_EQ(db::ScalarCurrency(c(), QStringLiteral("SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = %1").arg(srh)),
              m("0"));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM IMPUTATIONS WHERE COMPTE_ID IS NOT NULL"), 0);
    EXPECT_EQ(compter("IMPUTATIONS"), 3);
    // The decision's own line is untouched.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM LIGNES_OPERATIONS WHERE LIGNE_OPERATION_ID = 7701"), m("50"));
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(PROVISOIRE_EXECUTOIRE, RESULTAT_AC) FROM OPERATIONS_BI"), "EA");
    EXPECT_EQ(compter("OPERATIONS_BI"), 1);

    auto r4 = module(state->Context());
    EXPECT_FALSE(r4->CtrlReceptAutorise(d2));
    EXPECT_EQ(messages.Last().text, "Le budget exécutoire a déjà été réceptionné.");
}

TEST_F(Reception, AFirstReceptionDeletesOnlyThisEstablishmentsUnusedRevenueAccounts) {
    c().Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
                "(7441, '7441', 'Subventions', 'R'), (7067, '7067', 'Participations', 'R'), "
                "(7998, '7998', 'Plus en usage', 'R'), (7997, '7997', 'Dépense', 'D')");
    c().Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7441, '0750001A'), "
                "(2, 7441, '0750002B')");
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(Archive{}, false)));
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    // The other establishment keeps its account; this one's unused account is gone; the reference stays.
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(ETABLISSEMENT_ID) FROM COMPTES WHERE COMPTE_REFERENCE_ID = 7441"),
              "0750002B");
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM COMPTES_REFERENCES WHERE NUMERO = '7441'"), 1);
    // The archive's chart updated the known reference in place.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM COMPTES_REFERENCES WHERE NUMERO = '7067'"), 1);
    // A revenue reference no establishment keeps an account of goes; an expense one stays.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM COMPTES_REFERENCES WHERE NUMERO = '7998'"), 0);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM COMPTES_REFERENCES WHERE NUMERO = '7997'"), 1);
}

TEST_F(Reception, ARefusedArchiveLeavesTheBaseUntouched) {
    struct Cas {
        const char* nom;
        std::function<void(Archive&, SessionContext&)> changer;
        const char* message;  // the start of the message
    };
    const Cas cas[] = {
        {"another establishment", [](Archive& a, SessionContext&) { a.etablissement = QStringLiteral("0750002B"); },
         "La réception ne concerne pas cet établissement."},
        {"another establishment's identity", [](Archive& a, SessionContext&) { a.etabliId = QStringLiteral("0750002B"); },
         "La réception ne concerne pas cet établissement."},
        {"another year", [](Archive& a, SessionContext&) { a.exercice = QDate(2023, 9, 1); },
         "La réception ne concerne pas cet exercice."},
        {"a bad decimals digit", [](Archive& a, SessionContext&) { a.type = QStringLiteral("R3"); },
         "Le nombre de décimales de préparation est incompatible avec celui de comptabilité budgétaire."},
        {"an annex budget received in a principal one",
         [](Archive& a, SessionContext& s) {
             a.structure = 3;
             s.typeStructure = 1;
         },
         "Impossible de réceptionner un budget de type Budget annexe dans un établissement déclaré Budget principal en "
         "comptabilité générale."},
        {"a principal budget received in an annex",
         [](Archive& a, SessionContext& s) {
             a.structure = 1;
             s.typeStructure = 3;
         },
         "Impossible de réceptionner un budget de type Budget principal dans un établissement déclaré Budget annexe en "
         "comptabilité générale."},
        {"no header", [](Archive& a, SessionContext&) { a.sansFichiers << QStringLiteral("PREPBUD.DBF"); },
         "Le fichier PREPBUD.DBF manque"},
        {"two credits of one budget line",
         [](Archive& a, SessionContext&) { a.depenses.push_back({"AP", "PEDA", "13LAB", "", "20"}); },
         "Le transfert est refusé : le fichier FBDEP.DBF donne deux fois SERVNUM AP, DOMNUM PEDA, ACTINUM 13LAB, "
         "NCMPTE (vide), lignes 1 et 3."},
        {"a control character in the identity",
         [](Archive& a, SessionContext&) { a.libelleCollectivite = QStringLiteral("ILE DE\tFRANCE"); },
         "Le fichier ETABLISSEMENTS.DBF du transfert, ligne 1, champ LIBCOLRAT : « ILE DE?FRANCE » contient un "
         "caractère de contrôle."},
    };
    int i = 0;
    for (const Cas& k : cas) {
        Archive a;
        SessionContext s = state->Context();
        k.changer(a, s);
        const QString dossier = archive(a, true, QStringLiteral("cas%1").arg(++i));
        auto r = module(s);
        EXPECT_FALSE(r->CtrlReceptAutorise(dossier)) << k.nom;
        EXPECT_TRUE(messages.Last().text.startsWith(QString::fromUtf8(k.message))) << k.nom << ": "
                                                                                     << messages.Last().text.toStdString();
        EXPECT_FALSE(r->Receptionner()) << k.nom;
        EXPECT_EQ(compter("SERVICES_REFERENCES"), 0) << k.nom;
        EXPECT_EQ(db::ScalarString(c(), "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
                  "LYCEE CONDORCET")
            << k.nom;
    }
    // An archive named with the full year is not the establishment's.
    const QString d = racine.filePath(QStringLiteral("annee"));
    QDir().mkpath(d);
    Construire(Archive{}, racine.filePath(QStringLiteral("t-annee")), QDir(d).filePath("Dravo_0750001A_Ex2024_Exec.zip"));
    EXPECT_FALSE(module(state->Context())->CtrlReceptAutorise(d));
    EXPECT_EQ(messages.Last().text,
              "Le répertoire ne contient pas le transfert de préparation budgétaire pour l'établissement sélectionné.");
}

TEST_F(Reception, AHostileOrOversizeEntryIsRefusedWithNothingExtracted) {
    struct Cas {
        const char* nom;
        const char* entree;
        int taille;
        qint64 limite;
    };
    const Cas cas[] = {{"a name out of the folder", "../x", 10, qint64(64) << 20},
                       {"an absolute name", "/tmp/x", 10, qint64(64) << 20},
                       {"an entry past the bound", "SRH.DBF", 20000, 4096}};
    int i = 0;
    for (const Cas& k : cas) {
        const QString dossier = archive(Archive{}, true, QStringLiteral("hostile%1").arg(++i));
        AjouterEntree(QDir(dossier).filePath(NomArchive(QStringLiteral("0750001A"), 2024, true)),
                      QString::fromLatin1(k.entree), k.taille);
        auto r = module(state->Context());
        r->limites.maxEntrySize = k.limite;
        EXPECT_FALSE(r->CtrlReceptAutorise(dossier)) << k.nom;
        EXPECT_TRUE(messages.Last().text.startsWith(QStringLiteral("Le transfert de préparation budgétaire ne peut pas être lu")))
            << k.nom << ": " << messages.Last().text.toStdString();
        EXPECT_TRUE(QDir(r->DossierTravail()).entryList(QDir::Files).isEmpty()) << k.nom;
        EXPECT_FALSE(QFile::exists(racine.filePath(QStringLiteral("x")))) << k.nom;
        EXPECT_FALSE(r->Receptionner()) << k.nom;
        EXPECT_EQ(compter("IMPUTATIONS"), 0) << k.nom;
    }
}

TEST_F(Reception, BothArchivesInOneFolderGiveTheExecutoryOne) {
    Archive prov;
    prov.depenses = {{"AP", "PEDA", "13LAB", "", "1"}};
    archive(prov, false, QStringLiteral("deux"));
    const QString dossier = archive(Archive{}, true, QStringLiteral("deux"));
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(dossier));
    EXPECT_EQ(r->TypeArchive(), TTypeArchive::Executoire);
    ASSERT_TRUE(r->Receptionner());
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT SUM(BUDGETISE) FROM IMPUTATIONS"), m("5800.50"));
    EXPECT_EQ(db::ScalarString(c(), "SELECT PROVISOIRE_EXECUTOIRE FROM OPERATIONS_BI"), "E");
}

TEST_F(Reception, TheCateringRowsComeInTwoCopiesThatTheExecutoryBudgetUpdates) {
    for (const char* t : {"SRH", "SRH_CHGFCT", "SRH_RECETTES", "SRH_RECETTES_CHGFCT", "SRH_DEPENSES", "SRH_IMPUTATIONS"})
        c().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    Archive prov;
    prov.montantSrh = QStringLiteral("100");
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(prov, false, QStringLiteral("srhP"))));
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    auto copies = [&](const char* table) {
        return db::ScalarString(c(), QStringLiteral("SELECT GROUP_CONCAT(CONCAT(DRAVO, ':', MONTANT) ORDER BY DRAVO, %1) FROM %2")
                                         .arg(QLatin1String(std::string_view(table) == "SRH_CHGFCT" ? "INDEX_CHG" : "INDEX_ID"),
                                              QString::fromLatin1(table)));
    };
    EXPECT_EQ(compter("SRH"), 1);
    EXPECT_EQ(copies("SRH_CHGFCT"), "N:100.0000,N:100.0000,O:100.0000,O:100.0000");
    EXPECT_EQ(copies("SRH_RECETTES"), "N:100.0000,O:100.0000");
    EXPECT_EQ(copies("SRH_DEPENSES"), "N:100.0000,O:100.0000");
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(TYPE_CHGFCT ORDER BY INDEX_CHG) FROM SRH_CHGFCT WHERE DRAVO = 'N'"), "2,1");
    // The revenue's domain, activity and account are the establishment's.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_RECETTES WHERE DOMAINE_ID IS NOT NULL AND ACTIVITE_ID IS NOT NULL "
                                     "AND COMPTE_ID IS NOT NULL"),
              2);
    // Both copies of the expense's imputation point to the working copy of the expense.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_IMPUTATIONS I JOIN SRH_DEPENSES D ON D.SRH_DEPENSE_ID = "
                                     "I.SRH_DEPENSE_ID WHERE D.DRAVO = 'N'"),
              2);
    // The service's way of sharing its charges, as prepared.
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT_WS('/', TYPE_CHGFCT1, TYPE_CHGFCT2, TYPE_CHGFCT7, CALC_CNMPR) FROM SRH"),
              "GLOBAL/TAUXMONT/GLOBAL/O");
    // The revenue's share of a charge, twice, both copies on the working revenue and charge.
    const char* parts = "SELECT GROUP_CONCAT(CONCAT(P.DRAVO, ':', R.DRAVO, C.DRAVO, ':', R.LIBELLE, '/', C.LIBELLE, ':', "
                        "P.MONTANT, ':', P.TAUX) ORDER BY P.DRAVO) FROM SRH_RECETTES_CHGFCT P JOIN SRH_RECETTES R ON "
                        "R.SRH_RECETTE_ID = P.SRH_RECETTE_ID JOIN SRH_CHGFCT C ON C.SRH_CHGFCT_ID = P.SRH_CHGFCT_ID";
    EXPECT_EQ(db::ScalarString(c(), parts),
              "N:NN:Pensions/Eau:100.0000:12.5000,O:NN:Pensions/Eau:100.0000:12.5000");

    Archive exec;
    exec.serviceInconnu = false;
    exec.montantSrh = QStringLiteral("250.25");
    auto r2 = module(state->Context());
    ASSERT_TRUE(r2->CtrlReceptAutorise(archive(exec, true, QStringLiteral("srhE"))));
    ASSERT_TRUE(r2->Receptionner()) << messages.Last().text.toStdString();
    EXPECT_EQ(compter("SRH"), 1);
    EXPECT_EQ(copies("SRH_CHGFCT"), "N:250.2500,N:250.2500,O:250.2500,O:250.2500");
    EXPECT_EQ(copies("SRH_RECETTES"), "N:250.2500,O:250.2500");
    EXPECT_EQ(compter("SRH_IMPUTATIONS"), 2);
    // The executory budget updates the shares of the same rank.
    EXPECT_EQ(db::ScalarString(c(), parts),
              "N:NN:Pensions/Eau:250.2500:12.5000,O:NN:Pensions/Eau:250.2500:12.5000");
}

TEST_F(Reception, TheJobTablesComeWithTheExecutoryBudgetOnly) {
    const char* const tables[] = {"FONCTIONS_EMPLOYEUR", "CATEGORIES_EMPLOI", "EMPLOIS_FONCTION", "EMPLOIS_EMPLOYEUR",
                                  "EMPLOIS"};
    for (const char* t : tables) c().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    Archive a;
    a.emplois = true;
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(a, false)));
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    for (const char* t : tables) EXPECT_EQ(compter(t), 0) << t;

    // A row already there is neither matched nor deleted: the archive's rows are appended.
    c().Execute("INSERT INTO EMPLOIS (ETABLISSEMENT_ID, FONCTION, CATEGORIE, NOMBRE) VALUES ('0750001A', 'Entretien', "
                "'Agent technique', 1)");
    a.serviceInconnu = false;
    auto r2 = module(state->Context());
    ASSERT_TRUE(r2->CtrlReceptAutorise(archive(a, true, QStringLiteral("exec"))));
    ASSERT_TRUE(r2->Receptionner()) << messages.Last().text.toStdString();
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, ':', EMPLOYEUR, ':', LIBELLE) ORDER BY "
                                    "EMPLOYEUR) FROM FONCTIONS_EMPLOYEUR"),
              "0750001A:ETAT:Enseignement,0750001A:REGION:Entretien");
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(FONCTION, ':', LIBELLE, ':', PREDEFINI) FROM CATEGORIES_EMPLOI"),
              "Entretien:Agent technique:O");
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT MONTANT FROM EMPLOIS_FONCTION"), m("18000.40"));
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(EMPLOYEUR, ':', MONTANT, ':', OBS) FROM EMPLOIS_EMPLOYEUR"),
              "REGION:18000.4000:Deux postes à mi-temps\r\nun contrat aidé");
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(CATEGORIE, ':', NOMBRE) ORDER BY NOMBRE) FROM EMPLOIS"),
              "Agent technique:1.00,Agent technique:2.50");
}

TEST_F(Reception, AnUnknownRevenueAccountRollsEverythingBack) {
    Archive a;
    a.recettes = {{"AP", "PEDA", "13LAB", "7999", "10"}};
    const QString dossier = archive(a, true);
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(dossier));
    EXPECT_FALSE(r->Receptionner());
    EXPECT_TRUE(messages.Last().text.contains(QStringLiteral("Le compte 7999 n'est pas référencé.")));
    EXPECT_EQ(compter("SERVICES_REFERENCES"), 0);
    EXPECT_EQ(compter("IMPUTATIONS"), 0);
    EXPECT_EQ(db::ScalarString(c(), "SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"),
              "LYCEE CONDORCET");
}

TEST_F(Reception, TwoReceptionsAtOnceNeverDoubleTheBudget) {
    const QString dossier = archive(Archive{}, true);
    TdmMain autre;
    autre.SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
    autre.OpenConnection(TestDatabase::Instance().AppParams());
    auto a = module(state->Context());
    TdmAssistRecepPrepaBud b(autre, state->Context(), racine.filePath(QStringLiteral("travail2")));
    ASSERT_TRUE(a->CtrlReceptAutorise(dossier));
    ASSERT_TRUE(b.CtrlReceptAutorise(dossier));
    bool okB = false;
    std::thread second([&] { okB = b.Receptionner(); });
    const bool okA = a->Receptionner();
    second.join();
    EXPECT_NE(okA, okB);
    EXPECT_EQ(compter("IMPUTATIONS"), 3);
    EXPECT_EQ(compter("OPERATIONS"), 1);
    EXPECT_EQ(compter("SERVICES_REFERENCES"), 2);
}

}  // namespace

TEST_F(Reception, TheFirstReceptionStoresTheAnnexPairsAndTheEstablishmentsBodies) {
    c().Execute("INSERT IGNORE INTO REGIONS (REGION_ID, LIBELLE) VALUES (94, 'Coll. territoriale de Corse')");
    Archive a;
    a.structure = 2;
    a.ministere = QStringLiteral("EDUCATION NATIONALE ET JEUNESSE ET SPORTS");
    a.libelleCollectivite = QStringLiteral("CORSE");
    a.annexes = {{"0750099Z", "0750001A", "BA-GRETA", "Greta du lycée", "LYCEE CONDORCET"}};
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(a, false)));
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(BUDGET_PRINCIPAL, '/', ACTIVITE_CODE, '/', ACTIVITE_LIBELLE, '/', "
                                    "PATRONYME_PRINCIPAL) FROM BUDGETS_ANNEXES WHERE BUDGET_ANNEXE = '0750099Z'"),
              "0750001A/BA-GRETA/Greta du lycée/LYCEE CONDORCET");
    // The new ministry keeps the first 30 and 7 characters of its name.
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(M.LIBELLE, '/', M.LIBELLE_ABREGE) FROM ETABLISSEMENTS E JOIN MINISTERE M "
                                    "ON M.MINISTERE_ID = E.MINISTERE_ID WHERE E.ETABLISSEMENT_ID = '0750001A'"),
              "EDUCATION NATIONALE ET JEUNESS/EDUCATI");
    // The region is stored under its current name and tied to its region, found whatever the case.
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(C.COLLECTIVITE, '/', C.LIBELLE, '/', C.REGION_ID) FROM ETABLISSEMENTS E "
                                    "JOIN COLLECTIVITES C ON C.COLLECTIVITE_ID = E.COLLECTIVITE_ID WHERE "
                                    "E.ETABLISSEMENT_ID = '0750001A'"),
              "REGION/COLL. TERRITORIALE DE CORSE/94");

    // The executory budget brings the pair up to date instead of adding one.
    a.annexes = {{"0750099z", "0750001a", "BA-GRETA2", "Greta renommé", "LYCEE CONDORCET"}};
    a.serviceInconnu = false;
    auto r2 = module(state->Context());
    ASSERT_TRUE(r2->CtrlReceptAutorise(archive(a, true, QStringLiteral("exec"))));
    ASSERT_TRUE(r2->Receptionner()) << messages.Last().text.toStdString();
    EXPECT_EQ(compter("BUDGETS_ANNEXES"), 1);
    EXPECT_EQ(db::ScalarString(c(), "SELECT CONCAT(ACTIVITE_CODE, '/', ACTIVITE_LIBELLE) FROM BUDGETS_ANNEXES"),
              "BA-GRETA2/Greta renommé");
}

TEST_F(Reception, TheEstablishmentsBodiesAreFoundOrAdded) {
    c().Execute("INSERT IGNORE INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (5, 'AGRICULTURE', 'AGRI')");
    c().Execute("INSERT IGNORE INTO REGIONS (REGION_ID, LIBELLE) VALUES (76, 'MIDI PYRENEES')");
    auto r = module(state->Context());
    TransactionGuard t(*state->dm);  // never committed: the base is left as it was
    EXPECT_EQ(r->GetMinistere(QStringLiteral("Agriculture")), 5);
    EXPECT_EQ(r->GetMinistere(QStringLiteral("  ")), -1);
    struct Cas {
        const char* genre;
        const char* libelle;
        const char* stocke;  // nullptr: no authority
        const char* region;
    };
    const Cas cas[] = {{"REGION", "MIDI PYRENNEES", "MIDI PYRENEES", "76"},
                       {"REGION", "CHAMPAGNE ARDENNES", "CHAMPAGNE ARDENNE", ""},
                       {"REGION", "PROVENCE COTE D'AZUR", "PROVENCE ALPES COTE D'AZUR", ""},
                       {"DEPARTEMENT", "CORSE", "CORSE", ""},  // only regions are renamed
                       {"", "NORD", nullptr, ""},
                       {"REGION", "  ", nullptr, ""}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.libelle);
        const std::int64_t id = r->GetCollectivite(QString::fromLatin1(k.genre), QString::fromLatin1(k.libelle));
        if (!k.stocke) {
            EXPECT_EQ(id, -1);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(db::ScalarString(c(), QStringLiteral("SELECT CONCAT(COLLECTIVITE, '/', LIBELLE, '/', COALESCE(REGION_ID, "
                                                       "'')) FROM COLLECTIVITES WHERE COLLECTIVITE_ID = %1")
                                            .arg(id)),
                  QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(k.genre), QString::fromLatin1(k.stocke),
                                                 QString::fromLatin1(k.region)));
        // Asked again, the same authority is found.
        EXPECT_EQ(r->GetCollectivite(QString::fromLatin1(k.genre), QString::fromLatin1(k.libelle)), id);
    }
}

TEST_F(Reception, AnEstablishmentOutsideTheProcurementForecastGetsNoVersionNorHeadings) {
    c().Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (901, "
                "'0750001A', 'OLD', 'Ancienne')");
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(Archive{}, false)));  // EPCP "N"
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    EXPECT_EQ(compter("VERSIONS_EPCP"), 0);
    EXPECT_EQ(compter("RUBRIQUES_MARCHES"), 0);  // the old list goes, nothing comes in
    EXPECT_EQ(compter("PROCEDURES_ACHATS"), 0);
    EXPECT_EQ(compter("NOMENCLATURES_MARCHES"), 0);
}

TEST_F(Reception, TheProcurementForecastComesInThenMovesToTheNextVersion) {
    c().Execute("INSERT INTO PROCEDURES_ACHATS_REFERENCES (PROCEDURE_ACHAT_REFERENCE_ID, LIBELLE_ABREGE, LIBELLE) VALUES "
                "(1, 'AO', 'Appel d''offres'), (2, 'mapa', 'Procédure adaptée')");
    Archive a;
    a.epcp = QStringLiteral("O");
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(a, false)));
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    const QString jour = state->Context().dateTravail.toString(Qt::ISODate);
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(NUMERO, ETAT, DATE_VALIDATION)) FROM VERSIONS_EPCP"),
              QStringLiteral("1V") + jour);
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(CODE, CATEGORIE) ORDER BY CODE) FROM RUBRIQUES_MARCHES"),
              "R01F,R02S");
    // The reference procedures, the archive's one matched whatever its case and renamed.
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(LIBELLE_ABREGE, '=', LIBELLE, '/', PREDEFINI) ORDER BY "
                                    "LIBELLE_ABREGE) FROM PROCEDURES_ACHATS"),
              "AO=Appel d'offres/O,mapa=Marché à procédure adaptée/O");
    // One entry a heading, the line whose heading the archive lacks left out.
    const char* seuils = "SELECT GROUP_CONCAT(CONCAT(R.CODE, ':', P.LIBELLE_ABREGE, ':', V.NUMERO, ':', CAST(NV.SEUIL_EPCP AS SIGNED)) "
                         "ORDER BY V.NUMERO, R.CODE) FROM NOMENCLATURES_VERSIONS NV JOIN VERSIONS_EPCP V ON "
                         "V.VERSION_EPCP_ID = NV.VERSION_EPCP_ID JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = "
                         "NV.NOMENCLATURE_MARCHE_ID JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID "
                         "JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID";
    EXPECT_EQ(db::ScalarString(c(), seuils), "R01:mapa:1:12000,R02:mapa:1:30000");

    // The validated version is numbered 3 when the executory budget comes: it is archived and
    // version 4 carries its thresholds, changed where the archive says so, with the new entry.
    c().Execute("UPDATE VERSIONS_EPCP SET NUMERO = 3");
    a.serviceInconnu = false;
    a.rubriques.push_back({"R03", "Travaux", "T"});
    a.prevision = {{"R01", "MAPA", "12500"}, {"R03", "MAPA", "900"}};
    auto r2 = module(state->Context());
    ASSERT_TRUE(r2->CtrlReceptAutorise(archive(a, true, QStringLiteral("exec"))));
    ASSERT_TRUE(r2->Receptionner()) << messages.Last().text.toStdString();
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(NUMERO, ETAT) ORDER BY NUMERO) FROM VERSIONS_EPCP"), "3A,4V");
    EXPECT_EQ(db::ScalarString(c(), seuils),
              "R01:mapa:3:12000,R02:mapa:3:30000,R01:mapa:4:12500,R02:mapa:4:30000,R03:mapa:4:900");
    EXPECT_EQ(compter("NOMENCLATURES_MARCHES"), 3);
}

TEST_F(Reception, TheYearsThresholdsChooseTheForecastsProcedure) {
    struct Cas {
        const char* nom;
        bool seuilsPrecedents;      // last year's bands exist
        const char* precedente;     // what last year's bands give 12000 in "F"
        const char* etablissement;  // a reference procedure besides the archive's
        const char* attendue;
    };
    // This year's bands always give "AO" for 12000.
    const Cas cas[] = {{"no bands of last year: the preparation's choice", false, "", "", "MAPA"},
                       {"last year's bands gave it: this year's decide", true, "MAPA", "AO", "AO"},
                       {"chosen against last year's bands: it stays", true, "AO", "AO", "MAPA"}};
    Archive a;
    a.epcp = QStringLiteral("O");
    a.rubriques = {{"R01", "Fournitures", "F"}};
    a.prevision = {{"R01", "MAPA", "12000"}};
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(a, false)));
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        TransactionGuard t(*state->dm);  // never committed: each case starts from the same base
        c().Execute("INSERT INTO PROCEDURES_CATEGORIES (PROCEDURE_CATEGORIE_ID, ANNEE, CATEGORIE, PROCEDURE_ACHAT, "
                    "MONTANT_MIN, MONTANT_MAX) VALUES (1, 2024, 'F', 'AO', 10000, NULL), (2, 2024, 'F', 'MAPA', 0, 10000)");
        if (k.seuilsPrecedents)
            c().Execute(QStringLiteral("INSERT INTO PROCEDURES_CATEGORIES (PROCEDURE_CATEGORIE_ID, ANNEE, CATEGORIE, "
                                       "PROCEDURE_ACHAT, MONTANT_MIN, MONTANT_MAX) VALUES (3, 2023, 'F', '%1', 5000, 20000)")
                            .arg(QString::fromLatin1(k.precedente)));
        if (*k.etablissement)
            c().Execute(QStringLiteral("INSERT INTO PROCEDURES_ACHATS_REFERENCES (PROCEDURE_ACHAT_REFERENCE_ID, "
                                       "LIBELLE_ABREGE, LIBELLE) VALUES (1, '%1', 'Référence')")
                            .arg(QString::fromLatin1(k.etablissement)));
        r->ReceptionnerEtablissement(false);
        r->ReceptionnerReferences();
        EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(P.LIBELLE_ABREGE) FROM NOMENCLATURES_MARCHES N JOIN "
                                        "PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID"),
                  QString::fromLatin1(k.attendue));
    }
}

TEST_F(Reception, TheFirstReceptionAddsTheNationalDomainsAndActivitiesOnce) {
    c().Execute("INSERT INTO DOMAINES_REFERENCES (DOMAINE_REFERENCE_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES "
                "(1, '0AP', 'Activités pédagogiques', 'D', 'O'), (2, 'peda', 'Pédagogie nationale', 'D', 'N')");
    c().Execute("INSERT INTO ACTIVITES_REFERENCES (ACTIVITE_REFERENCE_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES "
                "(1, '0SUB', 'Subventions', 'A', NULL)");
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(Archive{}, false)));
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    // The archive's PEDA stays its own; the national code it already has is not doubled.
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(CODE, ':', LIBELLE, ':', PREDEFINI, ':', COALESCE(UTILISATION, "
                                    "'-'), RESERVE) ORDER BY CODE) FROM DOMAINES"),
              "0AP:Activités pédagogiques:O:DO,PEDA:Pédagogie:N:-N");
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(CODE, ':', PREDEFINI, SUBDIVISION, ':', COALESCE(RESERVE, '-')) "
                                    "ORDER BY CODE) FROM ACTIVITES"),
              "0SUB:ON:-,13LAB:ON:N");

    // The executory budget after the provisional one adds no national row again.
    c().Execute("INSERT INTO DOMAINES_REFERENCES (DOMAINE_REFERENCE_ID, CODE, LIBELLE) VALUES (3, '0NEW', 'Nouveau')");
    Archive exec;
    exec.serviceInconnu = false;
    auto r2 = module(state->Context());
    ASSERT_TRUE(r2->CtrlReceptAutorise(archive(exec, true, QStringLiteral("exec"))));
    ASSERT_TRUE(r2->Receptionner()) << messages.Last().text.toStdString();
    EXPECT_EQ(compter("DOMAINES"), 2);
    EXPECT_EQ(compter("ACTIVITES"), 2);
}

TEST_F(Reception, TheChargesImputationsPointToTheWorkingChargeRankedInTheirOwnFile) {
    for (const char* t : {"SRH", "SRH_CHGFCT", "SRH_RECETTES", "SRH_RECETTES_CHGFCT", "SRH_DEPENSES", "SRH_IMPUTATIONS"})
        c().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    Archive a;
    a.montantSrh = QStringLiteral("100");
    a.imputationsCharges = true;
    auto r = module(state->Context());
    ASSERT_TRUE(r->CtrlReceptAutorise(archive(a, false)));
    ASSERT_TRUE(r->Receptionner()) << messages.Last().text.toStdString();
    // Ranks start at 1 in each file; both copies of a row go to the working charge; an unknown
    // domain leaves its column empty.
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(CONCAT(I.INDEX_ID, I.DRAVO, ':', C.LIBELLE, C.DRAVO, ':', "
                                    "IF(I.DOMAINE_ID IS NULL, '-', 'd'), IF(I.ACTIVITE_ID IS NULL, '-', 'a'), ':', "
                                    "CAST(I.MONTANT AS SIGNED)) ORDER BY I.INDEX_ID, I.DRAVO) FROM SRH_IMPUTATIONS I JOIN "
                                    "SRH_CHGFCT C ON C.SRH_CHGFCT_ID = I.SRH_CHGFCT_ID WHERE I.SRH_DEPENSE_ID IS NULL"),
              "1N:EauN:da:40,1O:EauN:da:40,2N:GazN:--:60,2O:GazN:--:60");
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM SRH_IMPUTATIONS WHERE SRH_DEPENSE_ID IS NOT NULL AND INDEX_ID = 1"),
              2);
}
