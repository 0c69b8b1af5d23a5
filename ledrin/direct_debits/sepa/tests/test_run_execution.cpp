// An adjustment run on the base: the advances allocated to the receivables through a "pour ordre"
// receipt, the rest collected through a receipt of the due date, a surplus refunded through a payment
// awaiting validation to a beneficiary made for the debtor, each receivable's realised amount equal to
// its lines, the books balanced; and two establishments running at once, their receipts numbered apart.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/sepa/run_execution.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits;
using qor::Currency;

namespace {

Currency eur(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

class Ajustement : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        ASSERT_TRUE(dossier.isValid());
    }
    Poste poste;
    run::TdmAssistPrelevement dm{*poste.dm, College()};
    QTemporaryDir dossier;

    // The plan the wizard builds for the due date of the establishment's first quarter.
    sepa::PlanPrelevement plan(run::TdmAssistPrelevement& module, const QString& etablissement, const QDate& echeance) {
        sepa::PlanPrelevement p;
        p.type = run::TypeRun::Ajustement;
        p.etab = module.OuvrirEtabAPrelever(etablissement);
        p.echeance = p.reglement = echeance;
        p.echeanceId = module.OuvrirEcheances(etablissement).at(0).id;
        p.dossier = dossier.path();
        std::vector<run::DebiteurAjustement> debiteurs;
        std::vector<run::CreanceAjustement> creances;
        module.DonneesAjustement(etablissement, 1, 2018, debiteurs, creances);
        auto r = run::AffecterAvances(debiteurs, creances, p.etab.minimum);
        p.aPrelever = r.aPrelever;
        p.nonPreleves = r.nonPreleves;
        p.affectations = r.affectations;
        p.utilise = r.utilise;
        p.creancesAPrelever = r.creancesAPrelever;
        p.totalAffecte = r.totalAffecte;
        return p;
    }
};

TEST_F(Ajustement, AdvancesAllocatedRestCollectedSurplusRefunded) {
    Debiteur a(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    a.verse = QStringLiteral("100");
    const long long da = AjouterDebiteur(a);
    AjouterEleve(da, QStringLiteral("00001"), QStringLiteral("2"));
    const long long a1 = AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("60"));
    const long long a2 = AjouterCreance(QStringLiteral("00001"), QDate(2018, 2, 10), QStringLiteral("70"));
    Debiteur b(QStringLiteral("BERNARD"), QStringLiteral("RUMB"));
    b.verse = QStringLiteral("150");
    const long long db_ = AjouterDebiteur(b);
    AjouterEleve(db_, QStringLiteral("00002"), QStringLiteral("2"));
    AjouterCreance(QStringLiteral("00002"), QDate(2018, 1, 10), QStringLiteral("60"));
    AjouterCreance(QStringLiteral("00002"), QDate(2018, 2, 10), QStringLiteral("70"));
    AjouterCreance(QStringLiteral("00002"), QDate(2018, 9, 10), QStringLiteral("500"), QStringLiteral("0"), 3);  // a later quarter
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20), 1);

    auto p = plan(dm, QStringLiteral("0750002B"), QDate(2018, 6, 20));
    ASSERT_EQ(p.aPrelever.size(), 1u);
    EXPECT_EQ(p.aPrelever[0].aPrelever, eur("30"));
    ASSERT_EQ(p.nonPreleves.size(), 1u);
    EXPECT_EQ(p.nonPreleves[0].calcule, eur("20"));
    p.nonPreleves[0].aRembourser = p.nonPreleves[0].calcule;  // "Rembourser" set to "Oui"

    const auto r = sepa::ExecuterPrelevement(dm, p, QDateTime(QDate(2018, 6, 15), QTime(9, 0)));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.fichiers.size(), 1);
    // The advances: one "pour ordre" receipt of 230 with its four lines.
    EXPECT_EQ(Lignes("SELECT NUMERO, MONTANT, TIREUR FROM TROP_PERCUS"), QStringLiteral("1|230.0000|PRELEVEMENT ECH. DU 20/06/2018"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE TROP_PERCU_ID IS NOT NULL"), 4);
    // The rest: a receipt of 30 on the second receivable, naming the debtor.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT E.MONTANT, L.CREANCE_ID = %1, L.MONTANT, L.DEBITEUR_ID = %2 FROM ENCAISSEMENTS_COMPTABLES "
                                    "E JOIN LIGNES_ENCAISSEMENTS L ON L.ENCAISSEMENT_COMPTABLE_ID = E.ENCAISSEMENT_COMPTABLE_ID")
                         .arg(a2).arg(da)),
              QStringLiteral("30.0000|1|30.0000|1"));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID IN (%1, %2) ORDER BY CREANCE_ID").arg(a1).arg(a2)),
              QStringLiteral("60.0000\n70.0000"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM CREANCES WHERE MONTANT_REALISE > 0"), 4);  // the later quarter untouched
    EXPECT_EQ(Lignes("SELECT NOM, VERSE, UTILISE, DEGAGE FROM DEBITEURS ORDER BY NOM"),
              QStringLiteral("ARNAUD|130.0000|130.0000|0.0000\nBERNARD|150.0000|130.0000|20.0000"));
    // The refund: a direct-debit row refunding, a payment awaiting validation, its beneficiary, its entry.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT M_PRELEVE, M_REMBOURSE FROM PRELEVEMENTS WHERE DEBITEUR_ID = %1").arg(db_)),
              QStringLiteral("0.0000|20.0000"));
    EXPECT_EQ(Lignes("SELECT B.RAISON_SOCIALE, B.NUMERO, B.ORIGINE, M.MONTANT, M.REFERENCE FROM PAIEMENTS_MANUELS M JOIN "
                     "BENEFICIAIRES_PAIEMENTS B ON B.BENEFICIAIRE_PAIEMENT_ID = M.BENEFICIAIRE_PAIEMENT_ID"),
              QString::fromUtf8("BERNARD JEAN|90001B|C|20.0000|Remboursement de prélèvement"));
    // A refund is no use of the mandate.
    EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(M.DATE_UTILISATION, '-') FROM DEBITEURS D JOIN MANDATS_SEPA M ON "
                                   "M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = %1").arg(db_)),
              QStringLiteral("-"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 1);  // the refunds' entry (an adjustment posts no collection entry)
    qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp());

    // The due date is launched once: a second execution of the same plan is refused, nothing written.
    const auto encore = sepa::ExecuterPrelevement(dm, p, QDateTime(QDate(2018, 6, 15), QTime(9, 5)));
    EXPECT_FALSE(encore.ok);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TROP_PERCUS"), 1);
}

// Two establishments run at once on two workstations: the second's receipt waits for the first's
// number and takes the next; each refund gets a beneficiary of its own establishment.
TEST_F(Ajustement, TwoEstablishmentsAtOnce) {
    for (const char* e : {"0750002B", "0750001A"}) {
        Debiteur d(QStringLiteral("D") + QString::fromLatin1(e), QStringLiteral("RUM") + QString::fromLatin1(e));
        d.etablissement = QString::fromLatin1(e);
        d.verse = QStringLiteral("100");
        const long long id = AjouterDebiteur(d);
        AjouterEleve(id, QStringLiteral("00001"), QStringLiteral("2"), 1, QString::fromLatin1(e));
        AjouterEcheance(QString::fromLatin1(e), QDate(2018, 6, 20), 1);
    }
    const long long c1 = AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("160"));
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, "
                       "ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE) VALUES (%1, 'X1', '2018-01-10', 1, '1', '00001', '0750001A', 'N', 2018)")
            .arg(c1 + 100000));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ARCHIVE, ANNULEE, "
                       "MONTANT_TOTAL, REFERENCE) VALUES (%1, %2, %3, 'N', 'N', 40, 'X')")
            .arg(c1 + 100001).arg(c1 + 100000).arg(Compte(QStringLiteral("0750001A"), QStringLiteral("4112"))));

    Poste autre;
    run::TdmAssistPrelevement dm2(*autre.dm, Agence());
    auto p1 = plan(dm, QStringLiteral("0750002B"), QDate(2018, 6, 20));  // 60 to collect
    auto p2 = plan(dm2, QStringLiteral("0750001A"), QDate(2018, 6, 20));  // 60 to refund
    ASSERT_EQ(p1.aPrelever.size(), 1u);
    ASSERT_EQ(p2.nonPreleves.size(), 1u);
    p2.nonPreleves[0].aRembourser = p2.nonPreleves[0].calcule;
    p2.aPrelever.push_back(p2.nonPreleves[0]);  // and a collection too, to make a receipt
    p2.aPrelever.back().aPrelever = p2.aPrelever.back().calcule = eur("0");

    sepa::ResultatExecution r2;
    std::thread second;
    const auto r1 = sepa::ExecuterPrelevement(dm, p1, QDateTime(QDate(2018, 6, 15), QTime(9, 0)), [&] {
        second = std::thread([&] { r2 = sepa::ExecuterPrelevement(dm2, p2, QDateTime(QDate(2018, 6, 15), QTime(9, 1))); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    second.join();
    ASSERT_TRUE(r1.ok) << r1.message.toStdString();
    ASSERT_TRUE(r2.ok) << r2.message.toStdString();
    EXPECT_EQ(Lignes("SELECT ETABLISSEMENT_ID, NUMERO FROM TROP_PERCUS ORDER BY ETABLISSEMENT_ID"),
              QStringLiteral("0750001A|1\n0750002B|1"));
    EXPECT_EQ(Lignes("SELECT B.ETABLISSEMENT_ID, B.NUMERO FROM BENEFICIAIRES_PAIEMENTS B"), QStringLiteral("0750001A|90001B"));
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT NUMERO) FROM ENCAISSEMENTS_COMPTABLES"), Entier("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES"));
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT INC_JOUR) FROM FICHIERS_PRELEVEMENTS"), Entier("SELECT COUNT(*) FROM FICHIERS_PRELEVEMENTS"));
    qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp());
}

}  // namespace
