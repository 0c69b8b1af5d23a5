// The posting sheets of online receipts, entries computed by hand: a support and two annexes give
// three sheets numbered per establishment, the support's sheet carrying the annexes' mirror lines,
// the annexes' lines debited on their own treasury-operation account; five lines on one pair of
// accounts make one entry; each entry names its own sheet; 1 then 2; a run rolled back after its
// print leaves nothing and the next prints the same numbers; a reprint equals the first print; the
// refusals 262, 523, 887 and a flag held elsewhere write nothing; a receipt corrected during a run is
// refused (240). The printed sheet is read back by pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/books_check.h"
#include "db/testing/books_balanced.h"
#include "ledrin/online_payments/pending_receipts.h"
#include "ledrin/online_payments/posting/posting_sheet_report.h"
#include "ledrin/online_payments/posting/posting_sheets.h"
#include "ledrin/online_payments/posting/tests/support_posting.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace posting_test;
using namespace qor::ledrin::online_posting;
using qor::Currency;

namespace {

const QDateTime kMoment(QDate(2018, 6, 15), QTime(10, 30));

class Fiches : public ::testing::Test {
  protected:
    void SetUp() override { PreparerFiches(); }
    std::string Ecritures() {
        return Texte("SELECT GROUP_CONCAT(CONCAT(E.ETABLISSEMENT_ID, ':', E.NUMERO_BROUILLARD, ':', D.COMPTE_CG_ID, '/', "
                     "C.COMPTE_CG_ID, ':', ROUND(D.DEBIT), ':', D.REFERENCE) ORDER BY E.ETABLISSEMENT_ID, D.COMPTE_CG_ID, "
                     "C.COMPTE_CG_ID) FROM ECRITURES E JOIN LIGNES_ECRITURES D ON D.ECRITURE_ID = E.ECRITURE_ID AND "
                     "D.NUMERO_LIGNE = 1 JOIN LIGNES_ECRITURES C ON C.ECRITURE_ID = E.ECRITURE_ID AND C.NUMERO_LIGNE = 2 "
                     "WHERE E.ORIGINE = 'EN' AND E.NUMERO_ECRITURE = 0")
            .toStdString();
    }
    std::string Fiches_() {
        return Texte("SELECT GROUP_CONCAT(CONCAT(ETABLISSEMENT_ID, '#', NUMERO) ORDER BY ETABLISSEMENT_ID, NUMERO) FROM "
                     "FICHES_ENCAISSEMENTS WHERE TYPE = 'FETP'")
            .toStdString();
    }
    Poste poste;
};

TEST_F(Fiches, ASupportAndTwoAnnexesGiveThreeSheetsAndTheirEntries) {
    TdmVisuFichesEcrituresTP dm(*poste.dm, Agence());
    EXPECT_EQ(dm.EtablissementsEcrits(QString::fromLatin1(kAgence)).join(','), "0750001A,0750002B,0750003S");
    std::vector<TEditionFE> imprime;
    std::int64_t edition = 0;
    {
        EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
        ASSERT_FALSE(run.Vide());
        imprime = run.Items();
        edition = run.Edition();
        // Seven lines: five own ones, and each annex line twice.
        ASSERT_EQ(imprime.size(), 9u);
        run.Terminer();
    }
    EXPECT_EQ(Fiches_(), "0750001A#1,0750002B#1,0750003S#1");
    const std::string jour = " DU 15/06/2018";
    // In the sheet's order: by debit, then credit account number (18511, 18512, 41191).
    EXPECT_EQ(Ecritures(), "0750001A:3:990803/990011:150:FE.TP N° 1" + jour + ",0750001A:1:990803/990801:40:FE.TP N° 1" + jour +
                               ",0750001A:2:990803/990802:25:FE.TP N° 1" + jour + ",0750002B:1:990811/990001:40:FE.TP N° 1" +
                               jour + ",0750003S:1:990812/990021:25:FE.TP N° 1" + jour);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ENCAISSEMENTS_TP WHERE DATE_VALIDATION = '2018-06-15'"), 5);
    // The annex line is on its own sheet and on its support's.
    EXPECT_EQ(Texte("SELECT CONCAT(A.ETABLISSEMENT_ID, '/', S.ETABLISSEMENT_ID) FROM LIGNES_ENCAISSEMENTS L JOIN "
                    "FICHES_ENCAISSEMENTS A ON A.FICHE_ENCAISSEMENT_ID = L.FICHE_ETAB_ID JOIN FICHES_ENCAISSEMENTS S ON "
                    "S.FICHE_ENCAISSEMENT_ID = L.FICHE_AGENCE_ID WHERE L.LIGNE_ENCAISSEMENT_ID = 41"),
              "0750002B/0750001A");
    // A reprint of the support's sheet gives what was printed of it.
    std::vector<TEditionFE> duSupport;
    for (const auto& i : imprime)
        if (i.etablissement == QLatin1String("0750001A")) duSupport.push_back(i);
    const auto reedite = dm.Reedition(edition, QString::fromLatin1(kAgence));
    ASSERT_EQ(reedite.size(), duSupport.size());
    for (std::size_t k = 0; k < reedite.size(); ++k) {
        EXPECT_EQ(CleFicheTP(reedite[k]), CleFicheTP(duSupport[k]));
        EXPECT_EQ(reedite[k].montant, duSupport[k].montant);
        EXPECT_EQ(reedite[k].numeroFiche, duSupport[k].numeroFiche);
        EXPECT_EQ(reedite[k].dateEdition, duSupport[k].dateEdition);
    }
    // Posted lines are never taken again; a new receipt gets the next number.
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, COMPTE_CG_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE) "
        "VALUES (6, 1, 990803, 6, 'A', 5, 'SAND', '2018-06-15')");
    Sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, COMPTE_CG_ID, MONTANT, ETAT, REFERENCE) "
        "VALUES (61, 6, 990011, 5, 'A', 'H')");
    {
        EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
        ASSERT_EQ(run.Items().size(), 1u);
        EXPECT_EQ(run.Items()[0].numeroFiche, 2);
        run.Terminer();
    }
    qor::testing::ExpectBooksBalanced(Connexion());
    // The books check sees a posted receipt left undated, an entry short of its sheet, an annex
    // line's two sheets of two runs.
    Sql("UPDATE ENCAISSEMENTS_TP SET DATE_VALIDATION = NULL WHERE ENCAISSEMENT_TP_ID = 1");
    Sql("UPDATE LIGNES_ECRITURES SET DEBIT = DEBIT - 1, CREDIT = CREDIT - 1 WHERE REFERENCE LIKE 'FE.TP N° 2 DU %'");
    Sql("UPDATE FICHES_ENCAISSEMENTS SET EDITION_ID = EDITION_ID + 1 WHERE ETABLISSEMENT_ID = '0750002B'");
    QStringList casses;
    for (const auto& b : qor::db::CheckBooks(Connexion())) casses << b.name;
    EXPECT_TRUE(casses.contains(QStringLiteral("ENCAISSEMENTS_TP.DATE_VALIDATION"))) << casses.join('|').toStdString();
    EXPECT_TRUE(casses.contains(QStringLiteral("FICHES_ENCAISSEMENTS (FETP) = ECRITURES"))) << casses.join('|').toStdString();
    EXPECT_TRUE(casses.contains(QStringLiteral("LIGNES_ENCAISSEMENTS.FICHE_AGENCE_ID"))) << casses.join('|').toStdString();
}

// A receipt of an annex paid on the annex's own account goes through its support's run as the
// annex's own line; another establishment's flag held (a session validation) refuses the run.
TEST_F(Fiches, AnAnnexsReceiptPaidOnItsOwnAccount) {
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, COMPTE_CG_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE) "
        "VALUES (7, 2, 990003, 7, 'A', 15, 'VERNE', '2018-06-14')");
    Sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, COMPTE_CG_ID, MONTANT, ETAT, REFERENCE) "
        "VALUES (71, 7, 990001, 15, 'A', 'I')");
    TdmVisuFichesEcrituresTP dm(*poste.dm, Agence());
    Poste autre;
    ASSERT_TRUE(autre.dm->PoserFlag(QStringLiteral("0750002B"), QStringLiteral("E")));
    EXPECT_THROW(EditionFETP(dm, QString::fromLatin1(kAgence), kMoment), ERefusFETP);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 1);  // only the other's
    autre.dm->LibererFlag(QStringLiteral("0750002B"), QStringLiteral("E"));
    {
        EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
        ASSERT_EQ(run.Items().size(), 10u);
        run.Terminer();
    }
    EXPECT_NE(Ecritures().find("0750002B:2:990003/990001:15:"), std::string::npos) << Ecritures();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = 71 AND FICHE_AGENCE_ID IS NULL "
                     "AND FICHE_ETAB_ID IS NOT NULL"),
              1);
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Fiches, ARunRolledBackAfterItsPrintLeavesNothing) {
    TdmVisuFichesEcrituresTP dm(*poste.dm, Agence());
    {
        EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
        EXPECT_EQ(Fiches_(), "");  // not yet committed: another workstation sees nothing
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
    for (const auto& i : run.Items()) EXPECT_EQ(i.numeroFiche, 1);
}

TEST_F(Fiches, RefusalsWriteNothing) {
    struct Cas {
        const char* nom;
        const char* sql;
        const char* message;
    };
    const Cas cas[] = {
        {"262", "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                "DATE_VALIDATION, ORIGINE) VALUES (992602, '0750001A', 'G', 1, 3, '2018-06-20', 'SA')",
         "Edition impossible. Il y a eu une validation de session à une date postérieure à la date de travail courante."},
        {"523", "INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, TYPE, NUMERO) "
                "VALUES (992701, '0750001A', '2018-06-16 08:00:00', 'FQE', 1)",
         "Edition impossible. Des fiches ont été éditées à une date postérieure à la date de travail courante."},
        {"887", "UPDATE ENCAISSEMENTS_TP SET ETAT = 'R' WHERE ENCAISSEMENT_TP_ID = 5",
         "Il existe des encaissements à modifier pour cet établissement ou ses éventuels budgets annexes."},
    };
    for (const Cas& k : cas) {
        SetUp();
        Sql(QString::fromLatin1(k.sql));
        TdmVisuFichesEcrituresTP dm(*poste.dm, Agence());
        try {
            EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
            ADD_FAILURE() << k.nom;
        } catch (const ERefusFETP& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(k.message)) << k.nom;
        }
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS WHERE TYPE = 'FETP'"), 0) << k.nom;
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0) << k.nom;
    }
}

// Two users on overlapping establishments: the second is refused while the first holds its run.
TEST_F(Fiches, RunsOnOverlappingEstablishments) {
    TdmVisuFichesEcrituresTP dm(*poste.dm, Agence());
    Poste autre;
    qor::SessionContext ctx = Agence();
    ctx.etablissementId = QStringLiteral("0750002B");
    TdmVisuFichesEcrituresTP second(*autre.dm, ctx);
    EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
    EXPECT_THROW(EditionFETP(second, QString::fromLatin1(kAgence), kMoment), ERefusFETP);
    run.Terminer();
    EXPECT_EQ(Fiches_(), "0750001A#1,0750002B#1,0750003S#1");
}

// A correction reaching a receipt the run holds waits, then finds it posted (240).
TEST_F(Fiches, AReceiptCorrectedDuringARun) {
    TdmVisuFichesEcrituresTP dm(*poste.dm, Agence());
    Poste autre;
    qor::ledrin::online_payments::TdmEncaissementTP correction(*autre.dm, College());
    auto lignes = correction.Lignes(4);
    ASSERT_EQ(lignes.size(), 1u);
    lignes[0].reference = QStringLiteral("CHANGE");
    lignes[0].maj = qor::ledrin::online_payments::LigneEncaissementTP::Maj::Modifiee;
    EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    qor::ledrin::online_payments::ResultatCorrection r;
    std::thread fil([&] { r = correction.Corriger(4, Currency::fromUnits(40), lignes, {}); });
    EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(), "%ENCAISSEMENTS_TP%FOR UPDATE%"));
    run.Terminer();
    fil.join();
    EXPECT_EQ(r.numeroMessage, 240);
    EXPECT_EQ(Texte("SELECT REFERENCE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = 41"), "F");
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Fiches, ThePrintedSheet) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_posting_sheets";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    TdmVisuFichesEcrituresTP dm(*poste.dm, Agence());
    EditionFETP run(dm, QString::fromLatin1(kAgence), kMoment);
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("Paris");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = CreerEtatFichesEcrituresTP(entete, run.Items());
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/fetp.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished());
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    ASSERT_EQ(pages.size(), 3);  // one sheet per establishment
    const QString s = pages[0].simplified();
    EXPECT_TRUE(s.contains(QStringLiteral("FICHE D'ECRITURES DES TELEPAIEMENTS N° 1 AU 15/06/2018"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Modif A.C."))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("SOUS-TOTAL 5159 / 41191"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("TOTAL ETABLISSEMENT"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Oui"))) << s.toStdString();  // receipt 2 was corrected
}

}  // namespace
