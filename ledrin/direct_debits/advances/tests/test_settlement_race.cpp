// A settlement of advances racing an adjustment run on two workstations, interleaved in each order:
// while the run's writes wait for their commit, the settlement is refused by the run's flag "E" and
// posts nothing; while the settlement's writes wait for theirs, the run cannot start. Each then sees
// what the other committed: the settlement applies only the advance the run left, the run allocates
// only what the settlement left. Books check at the end.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/direct_debits/advances/settlement.h"
#include "ledrin/direct_debits/sepa/run_execution.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits;
using qor::Currency;

namespace {

const QString kCollege = QStringLiteral("0750002B");

class Course : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        ASSERT_TRUE(dossier.isValid());
        // ARNAUD: 100 paid in over 60 and 70 of the first quarter; BERNARD: 150 over 60 and 70 of the
        // first quarter and 500 of a later one.
        for (const auto& [nom, verse, eleve] : {std::tuple{"ARNAUD", "100", "00001"}, std::tuple{"BERNARD", "150", "00002"}}) {
            Debiteur d(QString::fromLatin1(nom), QStringLiteral("RUM") + QString::fromLatin1(nom));
            d.verse = QString::fromLatin1(verse);
            AjouterEleve(AjouterDebiteur(d), QString::fromLatin1(eleve), QStringLiteral("2"));
            AjouterCreance(QString::fromLatin1(eleve), QDate(2018, 1, 10), QStringLiteral("60"));
            AjouterCreance(QString::fromLatin1(eleve), QDate(2018, 2, 10), QStringLiteral("70"));
        }
        AjouterCreance(QStringLiteral("00002"), QDate(2018, 9, 10), QStringLiteral("500"), QStringLiteral("0"), 3);
        AjouterEcheance(kCollege, QDate(2018, 6, 20), 1);
    }
    // The run as its wizard prepares it: the flag held, the allocation of the first quarter.
    sepa::PlanPrelevement plan(run::TdmAssistPrelevement& module) {
        sepa::PlanPrelevement p;
        p.type = run::TypeRun::Ajustement;
        p.etab = module.OuvrirEtabAPrelever(kCollege);
        p.echeance = p.reglement = QDate(2018, 6, 20);
        p.echeanceId = module.OuvrirEcheances(kCollege).at(0).id;
        p.dossier = dossier.path();
        std::vector<run::DebiteurAjustement> debiteurs;
        std::vector<run::CreanceAjustement> creances;
        module.DonneesAjustement(kCollege, 1, 2018, debiteurs, creances);
        auto r = run::AffecterAvances(debiteurs, creances, p.etab.minimum);
        p.aPrelever = r.aPrelever;
        p.nonPreleves = r.nonPreleves;
        p.affectations = r.affectations;
        p.utilise = r.utilise;
        p.creancesAPrelever = r.creancesAPrelever;
        p.totalAffecte = r.totalAffecte;
        return p;
    }
    std::string avances() { return Lignes("SELECT NOM, VERSE, UTILISE, DEGAGE FROM DEBITEURS ORDER BY NOM").toStdString(); }
    Poste poste, autre;
    advances::TdmAssistSoldeAvances solde{*poste.dm, College()};
    run::TdmAssistPrelevement run{*autre.dm, College()};
    QTemporaryDir dossier;
};

TEST_F(Course, TheSettlementDuringTheRunsCommitIsRefusedThenAppliesWhatTheRunLeft) {
    ASSERT_TRUE(run.PoserFlag(kCollege));
    const auto p = plan(run);
    advances::ResultatSolde pendant;
    const auto r = sepa::ExecuterPrelevement(run, p, QDateTime(QDate(2018, 6, 15), QTime(9, 0)), [&] {
        // The run's rows are written, not committed: the settlement on the other workstation.
        pendant = solde.Executer(kCollege);
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    run.LibererFlag(kCollege);
    EXPECT_FALSE(pendant.effectue);
    EXPECT_EQ(pendant.detail, QString::fromUtf8("Le solde des avances n'a pas été effectué : aucun encaissement pour ordre n'a été généré."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TROP_PERCUS"), 1);  // the run's own
    // ARNAUD's 30 collected (paid in and used), BERNARD's 20 left.
    EXPECT_EQ(avances(), "ARNAUD|130.0000|130.0000|0.0000\nBERNARD|150.0000|130.0000|0.0000");

    // Afterwards the settlement applies only what the run left: BERNARD's 20 on his later receivable.
    const advances::ResultatSolde apres = solde.Executer(kCollege);
    ASSERT_TRUE(apres.effectue);
    EXPECT_EQ(Lignes("SELECT MONTANT FROM TROP_PERCUS WHERE TIREUR LIKE 'SOLDE DES AVANCES%'"), QStringLiteral("20.0000"));
    EXPECT_EQ(avances(), "ARNAUD|130.0000|130.0000|0.0000\nBERNARD|150.0000|150.0000|0.0000");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);
    qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp());
}

TEST_F(Course, TheRunCannotStartDuringTheSettlementsCommitThenAllocatesWhatItLeft) {
    bool refuse = false;
    const advances::ResultatSolde s = solde.Executer(kCollege, [&] {
        // The settlement's writes are done, not committed: the run's first page on the other workstation.
        refuse = !run.PoserFlag(kCollege);
    });
    ASSERT_TRUE(s.effectue);
    EXPECT_TRUE(refuse);
    EXPECT_EQ(avances(), "ARNAUD|100.0000|100.0000|0.0000\nBERNARD|150.0000|150.0000|0.0000");

    // Now the run starts; nothing of the advances is left for it to allocate: it collects the rest.
    ASSERT_TRUE(run.PoserFlag(kCollege));
    const auto p = plan(run);
    EXPECT_EQ(p.totalAffecte, Currency());
    Currency aPrelever;
    for (const auto& l : p.aPrelever) aPrelever += l.aPrelever;
    EXPECT_EQ(aPrelever, *Currency::parse(QStringLiteral("30")));  // ARNAUD's second receivable's rest
    const auto r = sepa::ExecuterPrelevement(run, p, QDateTime(QDate(2018, 6, 15), QTime(9, 0)));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    run.LibererFlag(kCollege);
    EXPECT_EQ(avances(), "ARNAUD|130.0000|130.0000|0.0000\nBERNARD|150.0000|150.0000|0.0000");
    qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp());
}

}  // namespace
