// The purchase forecast against the base: the road from no version to a second validated one (lines
// added with an existing couple reused, a procedure changed to an existing couple and to a new one, a
// used line kept), a couple twice refused with nothing stored, the version each window opens on, two
// users validating at once and a validation from a stale view, and the recap extraction read back
// by independent tools; a rejected DAO's split keeping its entry when the forecast line goes.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "db/testing/printers.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/dao/tests/dao_fixture.h"
#include "pilvo/market/market_split.h"
#include "pilvo/suppliers/procurement_forecast/forecast_validation.h"
#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"
#include "pilvo/suppliers/procurement_forecast/tests/forecast_fixture.h"

using namespace qor::pilvo::procurement_forecast;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

Currency montant(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
std::int64_t entier(const QString& sql) { return db::ScalarInteger(base(), sql); }
QString texte(const QString& sql) { return db::ScalarString(base(), sql); }

class Prevision : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { SeedEstablishments(); }
    void SetUp() override {
        SemerPrevision(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmNomenclatureMarche>(*state->dm, state->Context());
        validation = std::make_unique<TdmValidationEpcp>(*state->dm, state->Context());
    }
    void TearDown() override {
        validation.reset();
        dm.reset();
        state.reset();
    }
    std::int64_t ajouter(std::int64_t rubrique, std::int64_t procedure, const char* m, std::int64_t version) {
        std::int64_t id = -1;
        const ResultatSauvegarde r = dm->EnregistrerLigne(id, version, rubrique, -1, procedure, montant(m));
        EXPECT_EQ(r.issue, IssueSauvegarde::Sauvee) << r.message.toStdString();
        return id;
    }
    Currency seuil(std::int64_t version, std::int64_t nomenclature) {
        return db::ScalarCurrency(base(), QStringLiteral("SELECT SEUIL_EPCP FROM NOMENCLATURES_VERSIONS WHERE "
                                                         "VERSION_EPCP_ID = %1 AND NOMENCLATURE_MARCHE_ID = %2")
                                              .arg(version)
                                              .arg(nomenclature));
    }
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmNomenclatureMarche> dm;
    std::unique_ptr<TdmValidationEpcp> validation;
};

}  // namespace

TEST_F(Prevision, TheForecastRoadFromNoVersionToASecondValidation) {
    // No version: the entry opens a new one in preparation, number 0, dated the working date.
    const std::int64_t p1 = dm->OuvrirVersion(true, [] { return true; });
    ASSERT_GT(p1, 0);
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT(ETAT, NUMERO, DATE_VALIDATION) FROM VERSIONS_EPCP WHERE "
                                   "VERSION_EPCP_ID = %1").arg(p1)),
              QStringLiteral("P02024-03-15"));
    // Opening it again finds the same version.
    EXPECT_EQ(dm->OuvrirVersion(true, [] { return true; }), p1);

    // An existing couple is reused; a new one is created with its counters at zero.
    EXPECT_EQ(ajouter(1, 1, "1200.55", p1), 50);
    const std::int64_t entr = ajouter(2, 1, "800", p1);
    EXPECT_NE(entr, 50);
    const std::int64_t trav = ajouter(3, 2, "15000", p1);
    EXPECT_EQ(seuil(p1, 50), montant("1200.55"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_MARCHES")), 3);

    // The used line stays; an unused one goes, with its entry.
    EXPECT_FALSE(dm->SupprimerLigne(50, p1));
    EXPECT_EQ(seuil(p1, 50), montant("1200.55"));
    EXPECT_TRUE(dm->SupprimerLigne(trav, p1));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = %1").arg(trav)), 0);

    // First validation: n° 1, nothing archived.
    ResultatValidation v = validation->ValiderVersion(p1, [] { return QDate(2024, 4, 2); });
    ASSERT_EQ(v.issue, IssueValidation::Validee) << v.message.toStdString();
    EXPECT_EQ(v.numero, 1);
    EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT(ETAT, NUMERO, DATE_VALIDATION) FROM VERSIONS_EPCP WHERE "
                                   "VERSION_EPCP_ID = %1").arg(p1)),
              QStringLiteral("V12024-04-02"));

    // Reopening the entry asks first; refused, nothing is created.
    EXPECT_EQ(dm->OuvrirVersion(true, [] { return false; }), -1);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_EPCP")), 1);
    // Accepted: a copy in preparation with the same lines and amounts; the validated one is untouched.
    const std::int64_t p2 = dm->OuvrirVersion(true, [] { return true; });
    ASSERT_GT(p2, p1);
    EXPECT_EQ(seuil(p2, 50), montant("1200.55"));
    EXPECT_EQ(seuil(p2, entr), montant("800"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_VERSIONS WHERE VERSION_EPCP_ID = %1").arg(p2)), 2);

    // A procedure changed to a couple that exists: the line points at it (ENTR1 x AO made by a document).
    base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                   "PROCEDURE_ACHAT_ID) VALUES (60, '0750001A', 2, 2)");
    std::int64_t ligne = entr;
    ASSERT_EQ(dm->EnregistrerLigne(ligne, p2, 2, 1, 2, montant("950")).issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(seuil(p2, 60), montant("950"));
    EXPECT_EQ(seuil(p2, entr), Currency());
    EXPECT_EQ(seuil(p1, entr), montant("800"));
    // To a new couple: the entry itself takes the procedure, for every version.
    base().Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) "
                   "VALUES (7, '0750001A', 'GROUP', 'Groupement de commandes')");
    ligne = 50;
    ASSERT_EQ(dm->EnregistrerLigne(ligne, p2, 1, 1, 7, montant("1300")).issue, IssueSauvegarde::Sauvee);
    EXPECT_EQ(entier(QStringLiteral("SELECT PROCEDURE_ACHAT_ID FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = 50")), 7);
    EXPECT_EQ(seuil(p2, 50), montant("1300"));
    EXPECT_EQ(seuil(p1, 50), montant("1200.55"));

    // Second validation: n° 2, n° 1 archived with its number and date.
    v = validation->ValiderVersion(p2, [] { return QDate(2024, 6, 1); });
    ASSERT_EQ(v.issue, IssueValidation::Validee) << v.message.toStdString();
    EXPECT_EQ(v.numero, 2);
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ETAT, NUMERO, DATE_VALIDATION) ORDER BY VERSION_EPCP_ID) "
                                   "FROM VERSIONS_EPCP")),
              QStringLiteral("A12024-04-02,V22024-06-01"));
    // The tree lists them newest number first.
    const std::vector<TVersionEpcp> arbre = validation->ConstruireArbre();
    ASSERT_EQ(arbre.size(), 2u);
    EXPECT_EQ(arbre[0].etat, QStringLiteral("V"));
    EXPECT_EQ(arbre[1].numero, 1);
}

TEST_F(Prevision, ACoupleTwiceInOneVersionIsRefusedAndNothingIsStored) {
    const std::int64_t p = dm->OuvrirVersion(true, [] { return true; });
    ajouter(2, 1, "500", p);
    EXPECT_TRUE(dm->CoupleExiste(1, 2, false, p, -1));
    // In modification the line itself does not count.
    const std::int64_t id = dm->GetIdRubrique(QStringLiteral("ENTR1        - Entretien"));
    EXPECT_EQ(id, 2);
    const std::int64_t nomenclature = entier(QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = 2"));
    EXPECT_FALSE(dm->CoupleExiste(1, 2, true, p, nomenclature));
    // Saved anyway (a second user got there first): the duplicate message, and nothing stored.
    std::int64_t nouveau = -1;
    const ResultatSauvegarde r = dm->EnregistrerLigne(nouveau, p, 2, -1, 1, montant("700"));
    EXPECT_EQ(r.issue, IssueSauvegarde::Arretee);
    EXPECT_EQ(r.message, QStringLiteral("Nomenclature dupliquée pour l'établissement"));
    EXPECT_EQ(seuil(p, nomenclature), montant("500"));
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_VERSIONS")), 1);
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(Prevision, EachWindowOpensOnItsVersion) {
    struct Cas {
        const char* versions;  // (id, state) rows in id order
        bool saisie;
        std::int64_t attendue;
        EtatRecherche etat;
    } const cas[] = {
        {"", true, -1, EtatRecherche::Aucune},
        {"(5, 'V')", true, 5, EtatRecherche::Validee},
        {"(5, 'V'), (6, 'P')", true, 6, EtatRecherche::Preparation},
        {"(5, 'A'), (6, 'V')", false, 6, EtatRecherche::Validee},
        {"(5, 'V'), (6, 'P')", false, 5, EtatRecherche::Validee},
        {"(6, 'P')", false, 6, EtatRecherche::Validee},
        {"(5, 'V'), (6, 'A')", true, -1, EtatRecherche::Autre},
    };
    for (const Cas& c : cas) {
        base().Execute("SET FOREIGN_KEY_CHECKS = 0");
        base().Execute("DELETE FROM VERSIONS_EPCP");
        base().Execute("SET FOREIGN_KEY_CHECKS = 1");
        if (*c.versions)
            base().Execute(QStringLiteral("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETAT, ETABLISSEMENT_ID) VALUES ") +
                           QString::fromLatin1(c.versions).replace(QStringLiteral("')"), QStringLiteral("', '0750001A')")));
        EtatRecherche etat = EtatRecherche::Aucune;
        EXPECT_EQ(dm->RechercherVersion(c.saisie, etat), c.attendue) << c.versions << c.saisie;
        EXPECT_EQ(etat, c.etat) << c.versions << c.saisie;
    }
}

// Two users validate the same version at once, many times over: exactly one validated version, the
// numbers never repeated; a user whose tree is stale (the version was validated meanwhile) is refused.
TEST_F(Prevision, TwoUsersValidatingAtOnceLeaveOneValidatedVersion) {
    struct Poste {
        std::unique_ptr<TdmMain> main = std::make_unique<TdmMain>();
        std::unique_ptr<TdmValidationEpcp> dm;
        ResultatValidation r;
        explicit Poste(const SessionContext& s) {
            main->SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
            main->OpenConnection(TestDatabase::Instance().AppParams());
            dm = std::make_unique<TdmValidationEpcp>(*main, s);
        }
    };
    Poste a(state->Context()), b(state->Context());
    int numeros = 0;
    for (int tour = 1; tour <= 6; ++tour) {
        const std::int64_t p = dm->OuvrirVersion(true, [] { return true; });
        std::thread t1([&] { a.r = a.dm->ValiderVersion(p); });
        std::thread t2([&] { b.r = b.dm->ValiderVersion(p); });
        t1.join();
        t2.join();
        const int validees = (a.r.issue == IssueValidation::Validee) + (b.r.issue == IssueValidation::Validee);
        EXPECT_EQ(validees, 1) << tour << " " << a.r.message.toStdString() << " / " << b.r.message.toStdString();
        ++numeros;
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_EPCP WHERE ETAT = 'V'")), 1);
        EXPECT_EQ(entier(QStringLiteral("SELECT NUMERO FROM VERSIONS_EPCP WHERE ETAT = 'V'")), numeros);
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(DISTINCT NUMERO) FROM VERSIONS_EPCP")), numeros);
        // The loser, working from what it showed, tries again: refused, nothing moves.
        const ResultatValidation tard = a.dm->ValiderVersion(p);
        EXPECT_EQ(tard.issue, IssueValidation::Refusee);
        EXPECT_EQ(entier(QStringLiteral("SELECT NUMERO FROM VERSIONS_EPCP WHERE ETAT = 'V'")), numeros);
    }
    // An archived version is never validated again, and the next number follows the highest given,
    // even when no version is validated any more.
    const std::int64_t archivee = entier(QStringLiteral("SELECT MIN(VERSION_EPCP_ID) FROM VERSIONS_EPCP"));
    EXPECT_EQ(validation->ValiderVersion(archivee).issue, IssueValidation::Refusee);
    base().Execute("UPDATE VERSIONS_EPCP SET ETAT = 'A' WHERE ETAT = 'V'");
    const std::int64_t p = dm->OuvrirVersion(true, [] { return true; });
    EXPECT_EQ(validation->ValiderVersion(p).numero, 7);
}

// A line changed or deleted on another workstation since the window loaded it is never overwritten:
// the save writes nothing and ends as a lost concurrent change; unchanged, the save goes through.
TEST_F(Prevision, ASaveNeverOverwritesALineChangedElsewhere) {
    const std::int64_t p = dm->OuvrirVersion(true, [] { return true; });
    const std::int64_t entr = ajouter(2, 1, "800", p);
    const auto modifier = [&](const char* charge, const char* nouveau) {
        std::int64_t id = entr;
        return dm->EnregistrerLigne(id, p, 2, 1, 1, montant(nouveau), montant(charge));
    };
    base().Execute(QStringLiteral("UPDATE NOMENCLATURES_VERSIONS SET SEUIL_EPCP = 900 WHERE VERSION_EPCP_ID = %1 "
                                  "AND NOMENCLATURE_MARCHE_ID = %2").arg(p).arg(entr));
    ResultatSauvegarde r = modifier("800", "1000");
    EXPECT_EQ(r.issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(r.message, TexteSauvegardeImpossible());
    EXPECT_EQ(seuil(p, entr), montant("900"));

    r = modifier("900", "1000");
    EXPECT_EQ(r.issue, IssueSauvegarde::Sauvee) << r.message.toStdString();
    EXPECT_EQ(seuil(p, entr), montant("1000"));

    // Deleted elsewhere: the modification is refused instead of reporting a save that wrote nothing.
    base().Execute(QStringLiteral("DELETE FROM NOMENCLATURES_VERSIONS WHERE VERSION_EPCP_ID = %1 "
                                  "AND NOMENCLATURE_MARCHE_ID = %2").arg(p).arg(entr));
    r = modifier("1000", "1200");
    EXPECT_EQ(r.issue, IssueSauvegarde::Epuisee);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_VERSIONS WHERE NOMENCLATURE_MARCHE_ID = %1")
                         .arg(entr)),
              0);
}

// Another workstation commits a document on an unused line while this one deletes it: the deletion
// waits for that document and keeps the line and its entry.
TEST_F(Prevision, ALineUsedByAnotherWorkstationDuringItsDeletionStays) {
    const std::int64_t p = dm->OuvrirVersion(true, [] { return true; });
    const std::int64_t entr = ajouter(2, 1, "800", p);
    std::unique_ptr<db::Connection> autre = TestDatabase::Instance().ConnectApp();
    autre->Execute("START TRANSACTION");
    autre->Execute(QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = ENGAGE_EPCP + 125 "
                                  "WHERE NOMENCLATURE_MARCHE_ID = %1").arg(entr));
    bool supprimee = true;
    std::thread suppression([&] { supprimee = dm->SupprimerLigne(entr, p); });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    autre->Execute("COMMIT");
    suppression.join();
    EXPECT_FALSE(supprimee);
    EXPECT_EQ(seuil(p, entr), montant("800"));
    EXPECT_EQ(db::ScalarCurrency(base(), QStringLiteral("SELECT ENGAGE_EPCP FROM NOMENCLATURES_MARCHES "
                                                        "WHERE NOMENCLATURE_MARCHE_ID = %1").arg(entr)),
              montant("125"));
}

TEST_F(Prevision, TheRecapOfTheValidatedForecastReadsBackWithIndependentTools) {
    const std::int64_t p = dm->OuvrirVersion(true, [] { return true; });
    ajouter(1, 1, "1200.5", p);
    ajouter(3, 2, "15000", p);
    ASSERT_EQ(validation->ValiderVersion(p).issue, IssueValidation::Validee);
    base().Execute("UPDATE RUBRIQUES_MARCHES SET CATEGORIE = 'X' WHERE RUBRIQUE_MARCHE_ID = 3");
    QTemporaryDir dossier;
    const QString xml = dossier.filePath(QStringLiteral("recap.xml"));
    dm->SelectionExtraction(0, -1, 1);
    ASSERT_TRUE(dm->ExtractionExecute(xml));
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--format"), QStringLiteral("--encode"), QStringLiteral("UTF-8"), xml});
    ASSERT_TRUE(lint.waitForFinished());
    ASSERT_EQ(lint.exitCode(), 0);
    const QString sortie = QString::fromUtf8(lint.readAllStandardOutput());
    EXPECT_TRUE(sortie.contains(QStringLiteral("<EXTRACTION>COMMANDE PUBLIQUE</EXTRACTION>"))) << sortie.toStdString();
    // FOUR1 used 300 on the forecast and 40 outside it; the other category letter has no CATEGORIE.
    EXPECT_TRUE(sortie.contains(QStringLiteral("<CATEGORIE>Fournitures</CATEGORIE>\n      <CODE_RUBRIQUE>FOUR1</CODE_RUBRIQUE>\n"
                                               "      <RUBRIQUE>Fournitures de bureau</RUBRIQUE>\n      <PROCEDURE>MAPA</PROCEDURE>\n"
                                               "      <MONTANT>340</MONTANT>\n      <SEUIL>1200.5</SEUIL>")))
        << sortie.toStdString();
    EXPECT_TRUE(sortie.contains(QStringLiteral("<EPCP>\n      <CODE_RUBRIQUE>TRAV1</CODE_RUBRIQUE>"))) << sortie.toStdString();

    const QString dbf = dossier.filePath(QStringLiteral("recap.dbf"));
    ASSERT_TRUE(dm->ExtractionDbfExecute(dbf));
    QProcess lecture;
    lecture.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import dbfread,sys\nt=dbfread.DBF(sys.argv[1])\nprint([f.name+f.type for f in t.fields])\n"
                                  "[print(r['ETAB.'],r['EXERCICE'],r['CATEG'],r['C.RUBRIQUE'],r['PROCEDURE'],r['MONTANT'],r['SEUIL']) for r in t]"),
                   dbf});
    ASSERT_TRUE(lecture.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(lecture.readAllStandardOutput()),
              QStringLiteral("['ETAB.C', 'EXERCICEN', 'CATEGC', 'C.RUBRIQUEC', 'RUBRIQUEC', 'PROCEDUREC', 'MONTANTF', 'SEUILF']\n"
                             "0750001A 2024 Fournitures FOUR1 MAPA 340.0 1200.5\n"
                             "0750001A 2024  TRAV1 AO 0.0 15000.0\n"))
        << QString::fromUtf8(lecture.readAllStandardError()).toStdString();
}

namespace {

// A DAO completed on a market split, through its own data module, beside the forecast's entry.
class PrevisionEtDAO : public dao_test::TestDAO {};

}  // namespace

TEST_F(PrevisionEtDAO, ARejectedDAOsSplitKeepsItsEntryWhenTheForecastLineGoes) {
    using namespace dao_test;
    using market::TAffectationMarche;
    using budget::TImputationList;
    using budget::TUneLigneImputation;
    // A heading and a procedure, and a forecast only in preparation: no validated version holds the
    // couple the DAO's split creates.
    Base().Execute("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
                   "(53001, '0750001A', 'FOUR1', 'Fournitures de bureau', 'F')");
    Base().Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, "
                   "PREDEFINI) VALUES (53001, '0750001A', 'MAPA', 'Marché à procédure adaptée', 'O')");
    TdmNomenclatureMarche prevision(*poste->state->dm, poste->state->Context());
    const std::int64_t version = prevision.OuvrirVersion(true, [] { return true; });
    ASSERT_GT(version, 0);
    TAffectationMarche aff;
    auto& m = aff.Ajouter();
    m.SetRubriqueMarcheId(53001);
    m.SetProcedureAchatId(53001);
    m.SetEPCP(QStringLiteral("O"));
    m.SetMontant(E("120"));
    TImputationList l(Base());
    TUneLigneImputation& x = l.AddLigne();
    x.SetServiceId(13);
    x.SetDomaineId(102);
    x.SetActiviteId(202);
    x.compteId = 6011;
    x.SetMontant(E("120"));
    dao::TDAO_Info info;
    info.daoId = 53004;
    info.fournisseurId = 53002;
    info.montantLiquidation = l.GetTotal();
    info.marche = QStringLiteral("O");
    info.lignes = &l;
    info.affectation = &aff;
    dm().OuvrirDAO(53004);  // as its window opens it
    ASSERT_EQ(dm().Enregistrer(info, dao::DaoRegisseur).issue, IssueSauvegarde::Sauvee);
    const std::int64_t entree = Entier("SELECT NOMENCLATURE_MARCHE_ID FROM DAO_SUR_MARCHE WHERE DAO_ID = 53004");
    const auto liquide = [entree] {
        return Lire(QStringLiteral("SELECT LIQUIDE_EPCP FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = %1")
                        .arg(entree));
    };
    // Rejected, the DAO no longer counts on the entry: every counter of the entry is zero.
    ASSERT_TRUE(dm().RejeterRappeler(53004, false).fait);
    EXPECT_EQ(liquide(), "0.0000");

    // The couple's line of the version in preparation goes; the entry the split names stays.
    ASSERT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_VERSIONS WHERE VERSION_EPCP_ID = %1 AND "
                                    "NOMENCLATURE_MARCHE_ID = %2")
                         .arg(version)
                         .arg(entree)),
              1);
    EXPECT_TRUE(prevision.SupprimerLigne(entree, version));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_VERSIONS WHERE VERSION_EPCP_ID = %1").arg(version)),
              0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = %1")
                         .arg(entree)),
              1);

    // Recalled, the DAO counts its split again on that entry.
    ASSERT_TRUE(dm().RejeterRappeler(53004, true).fait);
    EXPECT_EQ(liquide(), "120.0000");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DAO_SUR_MARCHE WHERE DAO_ID = 53004"), 1);
}
