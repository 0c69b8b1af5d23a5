// The management of the decisions on the base, prints in the report engine's headless mode: the
// life of a vote DBM from its first board edition to its validation, the authority agreement that
// validates at once through the letter, the information groupings moving "N", "O", "A", a closed
// preview that leaves everything as it was, the kind's flag refused to a second user, and a DO and
// a DBM validated at the same time on shared budget lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget_decisions/decision_management.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::budget_decisions;
using namespace qor::testing;
using namespace decisions_test;

namespace {

QString texte(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Each page's text, from pdftotext's reading order: a caption wrapped within its column reads whole.
QStringList pagesDe(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (QString& page : pages) page = page.simplified();
    pages.removeAll(QString());
    return pages;
}

class Gestion : public TestImpressionDecisions {
  protected:
    static void SetUpTestSuite() { Demarrer("test_decision_management"); }
    void SetUp() override {
        TestImpressionDecisions::SetUp();
        c().Execute("DELETE FROM FONDS_ROULEMENT");
        c().Execute("UPDATE ETABLISSEMENTS SET LIBELLE_COMPTABLE = 'Monsieur l''agent comptable', CHEF_ETABLISSEMENT = "
                    "'M. Durand' WHERE ETABLISSEMENT_ID = '0750001A'");
        imprimer(true);
        session = std::make_unique<TdmGestionDBM>(*state->dm, state->Context(), 1);
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        if (state->dm->InTransaction()) state->dm->Rollback();
        session.reset();
        TestImpressionDecisions::TearDown();
    }
    void imprimer(bool oui) { report::setHeadless(report::HeadlessSettings{dossier.path(), oui}); }
    // The PDFs printed so far, in their order.
    QStringList pdfs() const {
        QStringList l = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('-'), 0, 0).toInt() < b.section(QLatin1Char('-'), 0, 0).toInt();
        });
        return l;
    }
    QString dernier() const { return texte(dossier.filePath(pdfs().last())); }
    // The last PDF in reading order: the column headings wrapped within their columns read whole.
    QString lecture() const { return pagesDe(dossier.filePath(pdfs().last())).join(QLatin1Char(' ')); }
    QString lettres(const QString& where) {
        return db::ScalarString(c(), "SELECT CONCAT(COALESCE(EDITION_CA, '-'), COALESCE(EDITION_AC, '-'), "
                                     "COALESCE(RESULTAT_CA_GLOBAL, '-'), COALESCE(RESULTAT_AC_GLOBAL, '-')) FROM DBM WHERE " +
                                         where);
    }
    Currency budgetise(int imputation) {
        return db::ScalarCurrency(c(), "SELECT BUDGETISE FROM IMPUTATIONS WHERE IMPUTATION_ID = " + QString::number(imputation));
    }
    Currency rappel(int ligne) {
        return db::ScalarCurrency(c(), "SELECT RAPPEL FROM LIGNES_OPERATIONS WHERE LIGNE_OPERATION_ID = " +
                                           QString::number(ligne));
    }
    TDBMInfos lire(std::int64_t id) {
        auto q = db::OpenStatement(c(), "SELECT * FROM DBM WHERE DBM_ID = :ID", {{"ID", static_cast<long long>(id)}});
        return TDBMInfos::Create(*q);
    }
    // What the wizard does: the letter printed, then the validation.
    TdmGestionDBM::Etape assistant() {
        return [this](TDBMInfos& i) {
            TDBMGestion& g = session->Gestion();
            const int numero = NumeroValidation(g, session->Nature(), i);
            if (!session->Edition().EditerLettre(g, i, g.DateSaisie(), numero)) return 2;
            ValiderDBM(g, i, numero, g.DateSaisie());
            return 1;
        };
    }
    // The result wizards' save.
    TdmGestionDBM::Etape resultat(const char* ca, const char* ac) {
        return [this, ca, ac](TDBMInfos& i) {
            if (ca) {
                i.EDITION_CA = QStringLiteral("A ");
                i.RESULTAT_CA_GLOBAL = QString::fromLatin1(ca) + QLatin1Char(' ');
            }
            if (ac) {
                i.EDITION_AC = QStringLiteral("A ");
                i.RESULTAT_AC_GLOBAL = QString::fromLatin1(ac) + QLatin1Char(' ');
            }
            session->Gestion().MAJDBM(i.DBM_ID, i.EDITION_CA, i.EDITION_AC, i.RESULTAT_CA_GLOBAL, i.RESULTAT_AC_GLOBAL,
                                      ca ? QDate(2024, 3, 10) : QDate());
            return 1;
        };
    }
    std::unique_ptr<TdmGestionDBM> session;
    ScriptedMessageDialog messages;
    ScopedMessageDialog installe{messages};
    QTemporaryDir dossier;
};

// The first board edition of a vote DBM checks its imbalances once the pending authorising-officer
// decisions' question is answered No, and a Yes stops before them.
TEST_F(Gestion, TheFirstBoardEditionChecksTheImbalancesAfterTheAuthorisingOfficersQuestion) {
    c().Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
                "(901, '0750001A', 7, 'D', '2024-02-01', 'N', 'N')");
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100"}});
    ASSERT_TRUE(session->PrendreFlag());
    int controles = 0;
    const auto arreter = [&controles] {
        ++controles;
        return true;
    };
    TDBMInfos categorie = TDBMInfos::CreateCategorie(2);
    messages.QueueAnswer(mrYes);  // print the authorising-officer decisions first
    EXPECT_FALSE(session->EditerCA(categorie, arreter));
    EXPECT_EQ(controles, 0);
    messages.QueueAnswer(mrNo);  // go on with the board edition
    EXPECT_FALSE(session->EditerCA(categorie, arreter));
    EXPECT_EQ(controles, 1);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM DBM WHERE TYPE = 'V'"), 0);
    EXPECT_TRUE(pdfs().isEmpty());
}

TEST_F(Gestion, AVoteDbmGoesFromItsBoardEditionToItsValidation) {
    // Decisions already numbered: information DBM 3 shares the vote sequence, DO 7 does not.
    c().Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
                "(900, '0750001A', 3, 'I', '2024-02-01', 'A', 'N'), (901, '0750001A', 7, 'D', '2024-02-01', 'A', 'N')");
    // A vote operation: the revenue line 4 raised by 100, the expense line 1 receiving 100.
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100"}});
    ASSERT_TRUE(session->PrendreFlag());

    // A closed preview: nothing created, attached or reminded.
    imprimer(false);
    TDBMInfos categorie = TDBMInfos::CreateCategorie(2);
    messages.QueueAnswer(mrYes);  // working capital not entered: go on
    EXPECT_FALSE(session->EditerCA(categorie));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM DBM WHERE TYPE = 'V'"), 0);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM OPERATIONS_DBM WHERE DBM_ID IS NULL"), 1);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM HISTORISE_SERVICES_VOTE"), 0);
    EXPECT_TRUE(db::OpenStatement(c(), "SELECT RAPPEL FROM LIGNES_OPERATIONS WHERE LIGNE_OPERATION_ID = 101")->Fields(0).IsNull());

    // The board edition printed: the DBM exists without number, "O", "N", with its reminders.
    imprimer(true);
    categorie = TDBMInfos::CreateCategorie(2);
    messages.QueueAnswer(mrYes);
    ASSERT_TRUE(session->EditerCA(categorie));
    const std::int64_t id = categorie.DBM_ID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(lettres("DBM_ID = " + QString::number(id)), "ON--");
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT NUMERO FROM DBM WHERE DBM_ID = " + QString::number(id)), -1);
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT DBM_ID FROM OPERATIONS_DBM WHERE OPERATION_ID = 1"), id);
    EXPECT_EQ(rappel(101), m("800"));
    EXPECT_EQ(rappel(102), m("1000"));
    EXPECT_GT(db::ScalarInteger(c(), "SELECT COUNT(*) FROM HISTORISE_SERVICES_VOTE WHERE DBM_ID = " + QString::number(id)), 0);
    QString t = lecture();
    for (const char* titre : {"Pièce B8.1", "Pièce B8.2", "Pièce B8.3", "PREVISIONS BUDGETAIRES",
                              "Décision budgétaire modificative soumise au vote du conseil d'administration",
                              "Proposition du chef d'établissement", "Tableau prévisonnel de financement", "CAF ou IAF",
                              "Développement des décisions budgétaires modificatives par opérations soumise au vote"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(titre))) << titre;
    // Each vote piece carries the vote title.
    const auto titreSurChaquePiece = [this](const QString& titre) {
        const QStringList pages = pagesDe(dossier.filePath(pdfs().last()));
        for (const char* piece : {"Pièce B8.1", "Pièce B8.2", "Pièce B8.3"}) {
            int vues = 0;
            for (const QString& page : pages)
                if (page.contains(QString::fromUtf8(piece))) {
                    ++vues;
                    EXPECT_TRUE(page.contains(titre)) << piece << " " << titre.toStdString() << "\n" << page.toStdString();
                }
            EXPECT_GT(vues, 0) << piece;
        }
    };
    titreSurChaquePiece(QStringLiteral("Décision budgétaire modificative soumise au vote du conseil d'administration"));
    // Each of the three pieces carries the common header: the officers and the document's label.
    for (const char* entete : {"Ordonnateur :", "Comptable assignataire :", "DBM VOTE", "MINISTERE :", "Etablissement :"})
        EXPECT_GE(t.count(QString::fromUtf8(entete)), 3) << entete;

    // Board result "M", then the operation corrected and another decision applied meanwhile.
    TDBMInfos vote = lire(id);
    ASSERT_TRUE(session->ResultatCA(vote, resultat("M", nullptr)));
    EXPECT_EQ(lettres("DBM_ID = " + QString::number(id)), "ANM-");
    c().Execute("UPDATE LIGNES_OPERATIONS SET MONTANT = 150 WHERE OPERATION_ID = 1");
    c().Execute("UPDATE IMPUTATIONS SET BUDGETISE = 1200 WHERE IMPUTATION_ID = 1");

    // The authority edition numbers it after the information DBM, takes the reminders again.
    vote = lire(id);
    messages.QueueAnswer(mrYes);  // the board's changes were taken into account
    messages.QueueAnswer(mrYes);  // working capital
    ASSERT_TRUE(session->EditerAC(vote));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT NUMERO FROM DBM WHERE DBM_ID = " + QString::number(id)), 4);
    EXPECT_EQ(lettres("DBM_ID = " + QString::number(id)), "AOM-");
    EXPECT_EQ(rappel(102), m("1200"));
    t = dernier();
    EXPECT_TRUE(t.contains(QStringLiteral("DECISION BUDGETAIRE MODIFICATIVE N° 4"))) << t.toStdString();
    EXPECT_TRUE(lecture().contains(QStringLiteral("Vote du conseil d'Administration")));
    EXPECT_TRUE(t.contains(QStringLiteral("D.B.M. n°4")));
    titreSurChaquePiece(QStringLiteral("Décision budgétaire modificative soumise au vote du conseil d'administration n°4"));

    // Authority result "P": committed, nothing applied yet.
    vote = lire(id);
    ASSERT_TRUE(session->ResultatAC(vote, resultat(nullptr, "P")));
    EXPECT_EQ(lettres("DBM_ID = " + QString::number(id)), "AAMP");
    EXPECT_EQ(budgetise(1), m("1200"));

    // The validation asks, prints the letter with the movements, dates and applies.
    vote = lire(id);
    messages.QueueAnswer(mrYes);  // the authorities' changes were taken into account
    ASSERT_TRUE(session->Valider(vote, assistant()));
    EXPECT_EQ(db::ScalarString(c(), "SELECT DATE_VALIDATION FROM DBM WHERE DBM_ID = " + QString::number(id)), "2024-03-15");
    EXPECT_EQ(budgetise(1), m("1350"));
    EXPECT_EQ(budgetise(4), m("950"));
    t = dernier();
    EXPECT_TRUE(t.contains(QStringLiteral("OBJET : Décision budgétaire modificative soumise au vote du conseil d'administration.")));
    EXPECT_TRUE(t.contains(QStringLiteral("LISTE DES MOUVEMENTS DE LA DECISION BUDGETAIRE MODIFICATIVE N° 4")));
    EXPECT_TRUE(t.contains(QStringLiteral("Liste produite suite à la prise en compte des modifications demandées par les "
                                          "Autorités de Contrôle.")));
    EXPECT_EQ(messages.PendingAnswers(), 0u);
}

TEST_F(Gestion, AnAuthorityAgreementValidatesThroughTheLetterOrLeavesEverythingAsBefore) {
    c().Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, EDITION_CA, EDITION_AC, RESULTAT_CA_GLOBAL) "
                "VALUES (50, '0750001A', 2, 'V', 'A', 'O', 'A')");
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100"}}, 50);
    // The letter's preview closed: the result is rolled back with the validation.
    imprimer(false);
    TDBMInfos vote = lire(50);
    EXPECT_FALSE(session->ResultatAC(vote, resultat(nullptr, "A")));
    EXPECT_EQ(lettres("DBM_ID = 50"), "AOA-");
    EXPECT_EQ(budgetise(1), m("1000"));
    // Printed: the result and the validation committed together.
    imprimer(true);
    vote = lire(50);
    ASSERT_TRUE(session->ResultatAC(vote, resultat(nullptr, "A")));
    EXPECT_EQ(lettres("DBM_ID = 50"), "AAAA");
    EXPECT_EQ(db::ScalarString(c(), "SELECT DATE_VALIDATION FROM DBM WHERE DBM_ID = 50"), "2024-03-15");
    EXPECT_EQ(budgetise(1), m("1100"));
    EXPECT_EQ(budgetise(4), m("900"));
    const QString t = dernier();
    EXPECT_TRUE(t.contains(QStringLiteral("La décision budgétaire modificative N° 2 est exécutoire à compter du 15/03/2024")));
    // A vote letter without partial agreement prints no movement list.
    EXPECT_FALSE(t.contains(QStringLiteral("LISTE DES MOUVEMENTS")));
}

TEST_F(Gestion, InformationGroupingsMoveFromNToOToA) {
    EcrireOperation(c(), 1, 1, 21, {{4, "E", "10"}, {1, "R", "10"}});
    TDBMInfos cat = TDBMInfos::CreateCategorie(1);
    ASSERT_TRUE(session->Valider(cat, assistant()));
    EcrireOperation(c(), 2, 2, 21, {{4, "E", "20"}, {2, "R", "20"}});
    cat = TDBMInfos::CreateCategorie(1);
    ASSERT_TRUE(session->Valider(cat, assistant()));
    EXPECT_TRUE(dernier().contains(QStringLiteral("OBJET : Décision budgétaire modificative présentée pour information")));
    // Both in one grouping, numbered 1 and 2, applied.
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(DISTINCT REGROUPEMENT_DBM_INFO_ID) FROM DBM WHERE TYPE = 'I'"), 1);
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM DBM WHERE TYPE = 'I'"), "1,2");
    EXPECT_EQ(budgetise(4), m("830"));
    const std::int64_t premier = db::ScalarInteger(c(), "SELECT DBM_ID FROM DBM WHERE NUMERO = 1");

    TDBMInfos d = lire(premier);
    ASSERT_TRUE(session->EditerCA(d));
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(EDITION_CA) FROM DBM WHERE TYPE = 'I'"), "O,O");
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(EDITION_CA) FROM REGROUPEMENTS_DBM_INFO"), "O");
    const QString t = lecture();
    for (const char* titre : {"DECISIONS BUDGETAIRES MODIFICATIVES N° 1 à 2", "Regroupées du n° 1 à n° 2", "Pièce B9.1",
                              "Modification présentées", "Ces décisions sont exécutoires aux dates indiquées sur la pièce B10",
                              "présentées pour information au conseil d'administration"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(titre))) << titre;
    EXPECT_FALSE(t.contains(QStringLiteral("Pièce B9.2")));  // no levy on the working capital
    // The piece carries the common header, and its title stands on two lines.
    for (const char* entete : {"Ordonnateur :", "Comptable assignataire :", "DBM INFO", "MINISTERE :"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(entete))) << entete;
    EXPECT_TRUE(t.contains(QStringLiteral("Décisions budgétaires modificatives pour information Regroupées du n° 1 à n° 2")));
    EXPECT_FALSE(t.contains(QStringLiteral("pour information - Regroupées")));

    // The next validation opens a new grouping; its edition moves the older one to "A".
    EcrireOperation(c(), 3, 3, 21, {{4, "E", "5"}, {1, "R", "5"}});
    cat = TDBMInfos::CreateCategorie(1);
    ASSERT_TRUE(session->Valider(cat, assistant()));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(DISTINCT REGROUPEMENT_DBM_INFO_ID) FROM DBM WHERE TYPE = 'I'"), 2);
    const std::int64_t troisieme = db::ScalarInteger(c(), "SELECT DBM_ID FROM DBM WHERE NUMERO = 3");
    d = lire(troisieme);
    ASSERT_TRUE(session->EditerCA(d));
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(EDITION_CA ORDER BY NUMERO) FROM DBM WHERE TYPE = 'I'"), "A,A,O");
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(EDITION_CA ORDER BY REGROUPEMENT_DBM_INFO_ID) FROM "
                                    "REGROUPEMENTS_DBM_INFO"),
              "A,O");
    EXPECT_TRUE(dernier().contains(QStringLiteral("DECISION BUDGETAIRE MODIFICATIVE N° 3")));
    EXPECT_TRUE(dernier().contains(QStringLiteral("Cette décision est exécutoire à compter du : 15/03/2024")));

    // A re-edition prints again and moves nothing.
    const int avant = static_cast<int>(pdfs().size());
    d = lire(troisieme);
    ASSERT_TRUE(session->EditerCA(d));
    EXPECT_EQ(static_cast<int>(pdfs().size()), avant + 1);
    EXPECT_EQ(db::ScalarString(c(), "SELECT GROUP_CONCAT(EDITION_CA ORDER BY NUMERO) FROM DBM WHERE TYPE = 'I'"), "A,A,O");
}

// The information file's cover page names the establishment (or the annex budget with its principal
// establishment and activity), its ministry, academy, authority, head and telephone; the development
// by operations numbers its pages; the letter's movement list gives each operation's executory date.
TEST_F(Gestion, TheInformationFileNamesTheEstablishmentAndNumbersTheDevelopmentsPages) {
    c().Execute("INSERT IGNORE INTO MINISTERE (MINISTERE_ID, LIBELLE) VALUES (71, 'EDUCATION NATIONALE')");
    c().Execute("INSERT IGNORE INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE) VALUES (71, 'Région', 'NORMANDIE')");
    c().Execute("UPDATE ETABLISSEMENTS SET MINISTERE_ID = 71, COLLECTIVITE_ID = 71, TELEPHONE = '0102030405' WHERE "
                "ETABLISSEMENT_ID = '0750001A'");
    EcrireOperation(c(), 1, 1, 21, {{4, "E", "10"}, {1, "R", "10"}});
    TDBMInfos cat = TDBMInfos::CreateCategorie(1);
    ASSERT_TRUE(session->Valider(cat, assistant()));
    const QString lettre = dernier();
    EXPECT_TRUE(lettre.contains(QStringLiteral("DBM exécutoire au - N° op."))) << lettre.toStdString();
    EXPECT_TRUE(lettre.contains(QStringLiteral("15/03/2024 - 1 - 1 - op"))) << lettre.toStdString();
    EXPECT_TRUE(lettre.contains(QStringLiteral("Page n° 1"))) << lettre.toStdString();

    const std::int64_t id = db::ScalarInteger(c(), "SELECT DBM_ID FROM DBM WHERE NUMERO = 1");
    TDBMInfos d = lire(id);
    ASSERT_TRUE(session->EditerCA(d));
    QString t = dernier();
    for (const char* s : {"MINISTERE : EDUCATION NATIONALE", "Académie : Paris", "Exercice : 2024",
                          "Etablissement : 0750001A LYCEE CONDORCET", "Région : NORMANDIE", "M. Durand, chef d'établissement",
                          "Téléphone : 0102030405", "Pièce B10", "Page n° 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The identity comes before the decision's title, on the cover page.
    EXPECT_LT(t.indexOf(QStringLiteral("MINISTERE : ")), t.indexOf(QStringLiteral("DECISION BUDGETAIRE MODIFICATIVE N° 1")));
    EXPECT_FALSE(t.contains(QStringLiteral("Budget Annexe")));

    // An annex budget: its principal establishment and its activity.
    c().Execute("INSERT INTO BUDGETS_ANNEXES (BUDGET_ANNEXE, BUDGET_PRINCIPAL, ACTIVITE_LIBELLE) VALUES ('0750001A', "
                "'0750002B', 'RESTAURATION SCOLAIRE')");
    d = lire(id);
    ASSERT_TRUE(session->EditerCA(d));
    t = dernier();
    for (const char* s : {"Budget Annexe : 0750001A LYCEE CONDORCET", "0750002B - COLLEGE BALZAC", "RESTAURATION SCOLAIRE"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The development by operations: the annex block, the column heads, each line's service, domain,
    // activity and account with their labels.
    QString b10;
    for (const QString& page : pagesDe(dossier.filePath(pdfs().last())))
        if (page.contains(QStringLiteral("Pièce B10"))) b10 += page + QLatin1Char(' ');
    for (const char* s : {"Budget annexe : 0750001A LYCEE CONDORCET", "Activité : RESTAURATION SCOLAIRE", "Libellé",
                          "Ouvertures de crédits", "Prévisions de recettes", "Rappels", "1 - AP - Activités pédagogiques",
                          "PEDA - Pédagogie", "13LAB - Laboratoires", "7067 - Participations"})
        EXPECT_TRUE(b10.contains(QString::fromUtf8(s))) << s << "\n" << b10.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Etablissement : 0750001A")));
    c().Execute("DELETE FROM BUDGETS_ANNEXES WHERE BUDGET_ANNEXE = '0750001A'");
    c().Execute("UPDATE ETABLISSEMENTS SET MINISTERE_ID = NULL, COLLECTIVITE_ID = NULL, TELEPHONE = NULL WHERE "
                "ETABLISSEMENT_ID = '0750001A'");
}

// The development by operations over several pages: each page carries the piece's heading, and each
// operation's block (its heading and its two lines) stands whole on one page.
TEST_F(Gestion, TheDevelopmentByOperationsHeadsEachOfItsPagesAndKeepsEachOperationOnOne) {
    for (int k = 1; k <= 9; ++k) EcrireOperation(c(), k, k, 21, {{4, "E", "10"}, {1, "R", "10"}});
    TDBMInfos cat = TDBMInfos::CreateCategorie(1);
    ASSERT_TRUE(session->Valider(cat, assistant()));
    TDBMInfos d = lire(db::ScalarInteger(c(), "SELECT DBM_ID FROM DBM WHERE NUMERO = 1"));
    ASSERT_TRUE(session->EditerCA(d));
    QStringList b10;
    for (const QString& page : pagesDe(dossier.filePath(pdfs().last())))
        if (page.contains(QStringLiteral("Opération n°"))) b10 << page;
    ASSERT_GE(b10.size(), 2);
    int operations = 0;
    for (const QString& page : b10) {
        for (const char* s : {"EXERCICE 2024 - Edition du 15/03/2024", "Pièce B10", "DBM INFO", "Page n°"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(s))) << s << "\n" << page.toStdString();
        // An operation begun on a page ends on it: its receiving line's account is its last row.
        const int ici = static_cast<int>(page.count(QStringLiteral("Opération n°")));
        EXPECT_EQ(page.count(QStringLiteral("Participations")), ici) << page.toStdString();
        operations += ici;
    }
    EXPECT_EQ(operations, 9);
}

// The budget forecasts of a vote file (B8.2) and of an information file (B9.1) keep, right of their
// six columns, the two empty columns of the control authorities under their caption, on both of their
// pages; the other pieces have none.
TEST_F(Gestion, TheForecastPiecesKeepTheAuthoritiesColumns) {
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100"}});
    TDBMInfos categorie = TDBMInfos::CreateCategorie(2);
    messages.QueueAnswer(mrYes);  // working capital not entered: go on
    ASSERT_TRUE(session->EditerCA(categorie));
    const QString pdf = dossier.filePath(pdfs().last());
    const QStringList pages = pagesDe(pdf);
    int avecCadre = 0;
    for (const QString& page : pages) {
        const bool previsions = page.contains(QStringLiteral("PREVISIONS BUDGETAIRES")) ||
                                page.contains(QStringLiteral("SECTION OPERATIONS EN CAPITAL"));
        const bool cadre = page.contains(QStringLiteral("Cadre reservé aux Autorités de Contrôle"));
        EXPECT_EQ(cadre, previsions) << page.toStdString();
        avecCadre += cadre ? 1 : 0;
    }
    EXPECT_EQ(avecCadre, 2);  // B8.2 and its capital page

    EcrireOperation(c(), 2, 2, 21, {{4, "E", "10"}, {1, "R", "10"}});
    TDBMInfos info = TDBMInfos::CreateCategorie(1);
    ASSERT_TRUE(session->Valider(info, assistant()));
    const std::int64_t id = db::ScalarInteger(c(), "SELECT MAX(DBM_ID) FROM DBM WHERE TYPE = 'I'");
    TDBMInfos d = lire(id);
    ASSERT_TRUE(session->EditerCA(d));
    const QString b91 = pagesDe(dossier.filePath(pdfs().last())).join(QLatin1Char(' '));
    ASSERT_TRUE(b91.contains(QStringLiteral("Pièce B9.1")));
    EXPECT_EQ(b91.count(QStringLiteral("Cadre reservé aux Autorités de Contrôle")), 2);
}

// The budget forecasts total each type of operating service below its services, then the section;
// an SACD prints neither.
TEST_F(Gestion, TheForecastPieceTotalsEachTypeOfServiceExceptForAnSacd) {
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100"}});
    // The lines of piece B8.2's first page, as laid out.
    const auto previsions = [this] {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dossier.filePath(pdfs().last()), QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f')))
            if (page.contains(QStringLiteral("PREVISIONS BUDGETAIRES"))) return page.split(QLatin1Char('\n'));
        return QStringList();
    };
    const auto ligne = [](const QStringList& lignes, const QString& texte) {
        for (int i = 0; i < lignes.size(); ++i)
            if (lignes.at(i).contains(texte)) return i;
        return -1;
    };
    TDBMInfos categorie = TDBMInfos::CreateCategorie(2);
    messages.QueueAnswer(mrYes);  // working capital not entered: go on
    ASSERT_TRUE(session->EditerCA(categorie));
    const QStringList b82 = previsions();
    const QString texte = b82.join(QLatin1Char('\n'));
    // The general services, their footer with its six sums, then the special ones and theirs.
    const int generaux = ligne(b82, QStringLiteral("Total services généraux (1)"));
    const int speciaux = ligne(b82, QStringLiteral("Total services spéciaux (2)"));
    ASSERT_GE(generaux, 0) << texte.toStdString();
    ASSERT_GE(speciaux, 0) << texte.toStdString();
    EXPECT_LT(ligne(b82, QStringLiteral("Activités pédagogiques")), generaux);
    EXPECT_LT(ligne(b82, QStringLiteral("Magasin")), generaux);
    EXPECT_LT(generaux, ligne(b82, QStringLiteral("Restauration et hébergement")));
    EXPECT_LT(ligne(b82, QStringLiteral("Restauration et hébergement")), speciaux);
    EXPECT_EQ(b82.at(generaux).simplified(),
              QStringLiteral("Total services généraux (1) 1 800.00 100.00 1 900.00 1 050.00 100.00 1 150.00"));
    EXPECT_TRUE(lecture().contains(QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT (1) + (2)")));

    SessionContext contexte = state->Context();
    contexte.typeStructure = 3;
    TdmGestionDBM sacd(*state->dm, contexte, 1);
    TDBMInfos vote = lire(categorie.DBM_ID);
    messages.QueueAnswer(mrYes);
    ASSERT_TRUE(sacd.EditerCA(vote));  // a re-edition: it prints again
    const QString b82sacd = previsions().join(QLatin1Char('\n'));
    ASSERT_TRUE(b82sacd.contains(QStringLiteral("Restauration et hébergement")));
    EXPECT_FALSE(b82sacd.contains(QStringLiteral("Total services"))) << b82sacd.toStdString();
    EXPECT_FALSE(lecture().contains(QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT (1) + (2)")));
}

// More than seven operating services push the capital section onto a page that carries the piece's
// heading again.
TEST_F(Gestion, ALongListOfServicesGivesTheCapitalPageItsOwnHeading) {
    c().Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE, "
                "STOCK) VALUES (6, '0750001A', 'S6', 'Service six', 'G', 6, 'N'), (7, '0750001A', 'S7', 'Service sept', 'G', "
                "7, 'N'), (8, '0750001A', 'S8', 'Service huit', 'G', 8, 'N'), (9, '0750001A', 'S9', 'Service neuf', 'G', 9, "
                "'N'), (10, '0750001A', 'S10', 'Service dix', 'G', 10, 'N')");
    c().Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) VALUES (30, 6, 'D', 100), "
                "(31, 7, 'D', 100), (32, 8, 'D', 100), (33, 9, 'D', 100), (34, 10, 'D', 100)");
    c().Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) VALUES "
                "(11, 30, 100, 200, NULL, 100), (12, 31, 100, 200, NULL, 100), (13, 32, 100, 200, NULL, 100), "
                "(14, 33, 100, 200, NULL, 100), (15, 34, 100, 200, NULL, 100)");
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100"}});
    TDBMInfos categorie = TDBMInfos::CreateCategorie(2);
    messages.QueueAnswer(mrYes);  // working capital not entered: go on
    ASSERT_TRUE(session->EditerCA(categorie));
    int services = 0, capital = 0;
    for (const QString& page : pagesDe(dossier.filePath(pdfs().last()))) {
        if (page.contains(QStringLiteral("PREVISIONS BUDGETAIRES")))
            for (const char* nom : {"Service six", "Service sept", "Service huit", "Service neuf", "Service dix",
                                    "Activités pédagogiques", "Magasin", "Restauration et hébergement"})
                services += page.contains(QString::fromUtf8(nom)) ? 1 : 0;
        if (!page.contains(QStringLiteral("OPERATIONS EN CAPITAL")) || page.contains(QStringLiteral("PREVISIONS BUDGETAIRES")))
            continue;
        ++capital;
        for (const char* entete : {"Pièce B8.2", "MINISTERE :", "Etablissement :", "DBM VOTE"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(entete))) << entete << "\n" << page.toStdString();
    }
    EXPECT_EQ(services, 8);  // eight operating services
    EXPECT_EQ(capital, 1);

}

TEST_F(Gestion, TheWorkingCapitalFiguresAreExact) {
    // A levy on the working capital (code 293) of 300 into the capital section, with the levy's
    // revenue on 1068 and budgeted grants on 1311.
    c().Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1003, 1068, '0750001A'), "
                "(1004, 1311, '0750001A')");
    c().Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) VALUES (22, 3, 'R', 0)");
    c().Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) VALUES "
                "(8, 22, NULL, NULL, 1003, 0), (9, 22, NULL, NULL, 1004, 1000), (10, 12, 100, 205, NULL, 1000)");
    c().Execute("INSERT INTO FONDS_ROULEMENT (FOND_ID, ETABLISSEMENT_ID, PRELEV_AUTORISE, COMPTE_FINANCIER) VALUES "
                "(1, '0750001A', 2000, 50000)");
    EcrireOperation(c(), 1, 1, 293, {{8, "E", "300.25"}, {10, "R", "300.25"}});
    TDBMInfos categorie = TDBMInfos::CreateCategorie(2);
    messages.QueueAnswer(mrYes);  // the working capital was validated
    ASSERT_TRUE(session->EditerCA(categorie));
    const TChiffresEdition& f = session->Edition().Chiffres();
    EXPECT_EQ(f.capPropD, m("300.25"));
    EXPECT_EQ(f.subventions, m("1000"));
    EXPECT_EQ(f.prelevementPropose(), m("300.25"));
    EXPECT_EQ(f.fdrEstime(), m("47699.75"));
    const QString t = dernier();
    EXPECT_TRUE(t.contains(QStringLiteral("FDR estimé 47 699.75"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Prélèvement proposé 300.25")));
    // A budget whose operating section is in deficit (its services' credits: 1 050.00 of revenue
    // against 5 800.00 of expenses): its CAF is negative, an IAF, and the balance draws on the
    // working capital.
    EXPECT_TRUE(t.contains(QStringLiteral("IAF 4 750.00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Prélèvements sur fonds de roulement")));
    // The amounts kept by the first edition, exact.
    EXPECT_EQ(db::ScalarCurrency(c(), "SELECT OP_INV_RESSOURCES FROM DBM WHERE DBM_ID = " + QString::number(categorie.DBM_ID)),
              m("1000"));
}

TEST_F(Gestion, ARefusedVoteIsEditedForTheAuthoritiesWithItsTransmissionLetter) {
    // Refused by the board, dated; the establishment sends its decisions to the authorities ("T").
    c().Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, EDITION_CA, EDITION_AC, RESULTAT_CA_GLOBAL, "
                "DATE_RESULTAT_CA) VALUES (60, '0750001A', -1, 'V', 'A', 'N', 'R', '2024-03-10')");
    c().Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC) VALUES "
                "(55, '0750001A', 1, 'I', '2024-02-01', 'A', 'N')");
    EcrireOperation(c(), 1, 1, 22, {{4, "E", "100"}, {1, "R", "100"}}, 60);
    SessionContext contexte = state->Context();
    contexte.codeMetropole = QLatin1Char('T');
    TdmGestionDBM s(*state->dm, contexte, 1);
    TDBMInfos vote = lire(60);
    messages.QueueAnswer(mrYes);  // working capital
    ASSERT_TRUE(s.EditerAC(vote));
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT NUMERO FROM DBM WHERE DBM_ID = 60"), 2);
    EXPECT_EQ(s.Edition().LibelleNumeros(), "2 (Refusée)");
    const QString t = dernier();
    EXPECT_TRUE(t.contains(QStringLiteral("DECISION BUDGETAIRE MODIFICATIVE N° 2 (Refusée)")));
    EXPECT_TRUE(lecture().contains(QStringLiteral("Proposition du chef d'établissement")));
    EXPECT_FALSE(lecture().contains(QStringLiteral("Vote du conseil d'Administration")));
    // The transmission letter, three copies, naming the information DBM in between.
    EXPECT_EQ(t.count(QStringLiteral("OBJET : Transmission d'une décision modificative au budget de l'exercice 2024.")), 3);
    EXPECT_TRUE(t.contains(QStringLiteral("au cours de la séance du 10/03/2024.")));
    EXPECT_TRUE(t.contains(QStringLiteral("sous le numéro 1.")));
    EXPECT_TRUE(t.contains(QStringLiteral("Développement des décisions budgétaires modificatives par opérations soumise")));
    EXPECT_EQ(lettres("DBM_ID = 60"), "AOR-");
    // Each copy names the establishment with its town, and is signed by the head.
    int lettresVues = 0;
    for (const QString& page : pagesDe(dossier.filePath(pdfs().last()))) {
        if (!page.contains(QStringLiteral("OBJET : Transmission"))) continue;
        ++lettresVues;
        EXPECT_TRUE(page.contains(QStringLiteral("Etablissement : 0750001A LYCEE CONDORCET"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("PARIS"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Le Chef d'établissement, M. Durand"))) << page.toStdString();
    }
    EXPECT_EQ(lettresVues, 3);
}

TEST_F(Gestion, ASecondUserIsRefusedTheFlag) {
    ASSERT_TRUE(session->PrendreFlag());
    ProgramState autre;
    TdmGestionDBM second(*autre.dm, autre.Context(), 1);
    EXPECT_FALSE(second.PrendreFlag());
    EXPECT_TRUE(messages.Last().text.contains(QStringLiteral("Autre(s) utilisateur(s) connecté(s) en saisie/gestion de DBM.")));
    // The other kind's flag is free.
    TdmGestionDBM ordonnateur(*autre.dm, autre.Context(), 0);
    EXPECT_TRUE(ordonnateur.PrendreFlag());
    session.reset();
    EXPECT_EQ(db::ScalarInteger(c(), "SELECT COUNT(*) FROM W_FLAGS WHERE FLAG = 'D'"), 0);
}

TEST_F(Gestion, ADoAndADbmValidatedAtOnceOnSharedLinesBothApply) {
    EcrireOperation(c(), 1, 1, 11, {{4, "E", "100"}, {1, "R", "100"}});
    EcrireOperation(c(), 2, 2, 21, {{4, "E", "50"}, {1, "R", "50"}});
    TdmMain autre;
    autre.SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
    autre.OpenConnection(TestDatabase::Instance().AppParams());
    TDBMGestion gestionDO(*state->dm, state->Context());
    TDBMGestion gestionDBM(autre, state->Context());
    {
        TransactionGuard t(*state->dm);
        ValiderDBM(gestionDO, TDBMInfos::CreateCategorie(4), 1, QDate(2024, 3, 15));
        std::thread second([&] {
            TransactionGuard t2(autre);
            ValiderDBM(gestionDBM, TDBMInfos::CreateCategorie(1), 1, QDate(2024, 3, 15));
            t2.Commit();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        t.Commit();
        second.join();
    }
    EXPECT_EQ(budgetise(1), m("1150"));
    EXPECT_EQ(budgetise(4), m("950"));
    // The DBM's reminders are the credits after the DO.
    EXPECT_EQ(rappel(201), m("900"));
    EXPECT_EQ(rappel(202), m("1100"));
    EXPECT_EQ(rappel(102), m("1000"));
}

}  // namespace
