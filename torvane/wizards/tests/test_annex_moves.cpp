// An annex reintegrated into its main budget, and a main budget's catering receivables moved to its
// annex, against the real server: numbers, accounts, pending receivables, direct-debit data, online
// payment, the closing of the annex, the refusals, and the lists as pdftotext lays them out.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "platform/db/statement.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/annex_moves.h"

using namespace qor;
using namespace qor::torvane::wizards;

namespace {

// Returns the text of a report page by page, as a reader of the PDF would see it. The report is
// printed to a temporary PDF, pdftotext writes its layout to standard output ("-"), and the text
// is cut at the form feeds. pdftotext ends each page with one, so two pages give three pieces and
// the blank last one is dropped; otherwise the page counts asserted by the tests would be one too
// high.
QStringList pages(report::Report& r) {
    QTemporaryDir d;
    r.printToPdf(d.filePath("liste.pdf"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), d.filePath("liste.pdf"), QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    QStringList l = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
    return l;
}

// Builds two pairs of a main budget and its annex: 0760040P with 0760041S for the reintegration,
// 0760050P with 0760051R for the catering transfer. A test adds receivables with creance() and
// direct-debit rows with prelevements(), runs one of the two modules, then reads the outcome back
// with creances() and texte(). The ids chosen by the test survive a move, so they tell which
// establishment a row came from.
class Annexes : public ::testing::Test {
protected:
    std::unique_ptr<qor::torvane::testing::Poste> poste;
    // Printing a report needs a Qt application, and a process may hold only one, hence the test on
    // qApp. QGuiApplication keeps references to argc and argv, which must live as long as it does;
    // that is why they are static.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char nom[] = "test_annex_moves";
        static char* argv[] = {nom, nullptr};
        if (!qApp) new QGuiApplication(argc, argv);
    }
    // Also called directly by the tests that loop over cases, so it must start from whatever the
    // previous case left. The new connection is opened before the old one is released, and a
    // module built on the old one must be gone by then.
    void SetUp() override {
        poste = std::make_unique<qor::torvane::testing::Poste>();
        // The deletions and inserts below do not follow the order of the foreign keys. The setting
        // belongs to this session alone and is turned on again at the end, so that the moves run
        // with the checks active.
        sql("SET SESSION foreign_key_checks = 0");
        for (const char* t : {"EDITIONS_CONTENTIEUX", "VERSIONS_CREANCES", "CREANCES", "RECEPTIONS", "LIGNES_ENCAISSEMENTS",
                              "ENCAISSEMENTS_COMPTABLES", "ELEVES", "DEBITEURS", "TARIFS_PRELEVEMENTS", "CATEGORIES_REVENUS",
                              "ECHEANCES_PRELEVEMENTS", "SACD_SUPPORTS"})
            sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        // Only the id ranges kept for this fixture are cleared, here and in the two reference
        // tables below, so the rest of the chart of accounts stays. A test adding an account must
        // take its id inside the range, as 98501 does.
        sql("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID BETWEEN 98000 AND 98999");
        sql("DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID BETWEEN 99900 AND 99999");
        sql("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID BETWEEN 99900 AND 99999");
        sql("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID LIKE '07600%'");
        // The receipt letters differ (B, A, C, R) because a move rewrites the letter inside the
        // invoice number: 17CA200000010 from the annex becomes 17CB200000010 in the main budget.
        // The direct-debit settings are filled on the giving side of each pair and empty or 'N' on
        // the receiving side, so a setting carried over is visible.
        sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, LETTRE_ENCAISSEMENTS, "
            "TYPE_STRUCTURE, TYPE_SRH, PRELEVEMENT, TELEPAIEMENT, ALERTE_PRELEV, PRELEVEMENT_MIN, DATE_RECEPT_DEB) VALUES "
            "('0760040P', 9740, 'LYCEE PRINCIPAL', 'O', 'O', 'B', 1, 'N', 'N', 'O', 'N', NULL, NULL), "
            "('0760041S', 9741, 'ANNEXE SACD', 'O', 'O', 'A', 3, 'N', 'O', 'N', 'O', 15, '2017-09-01'), "
            "('0760050P', 9750, 'LYCEE HOTELIER', 'O', 'O', 'C', 1, 'N', 'N', 'N', 'O', 12, '2017-10-01'), "
            "('0760051R', 9751, 'SRH ANNEXE', 'O', 'O', 'R', 3, 'O', 'N', 'N', 'N', NULL, NULL)");
        sql("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0760041S', '0760040P'), ('0760051R', '0760050P')");
        sql("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (99911, '49911'), (99912, '49912'), "
            "(99921, '49921'), (99922, '49922')");
        // The catering transfer picks receivables by the function of their account: 49921 is
        // FRSCO, 49922 is CRCON, and the latter moves only with a pupil and without a nature.
        sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (99921, 'FRSCO'), (99922, 'CRCON')");
        // Annex: a plain account, a subdivision, an account the main budget lacks; main budget: the
        // plain account and a subdivision listed before it in the server's own order.
        sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, SUBDIVISION, TELEPAIEMENT) VALUES "
            "(98101, '0760041S', 99911, '49911', 'N', 'O'), (98102, '0760041S', 99911, '499111', 'O', 'N'), "
            "(98103, '0760041S', 99912, '49912', 'N', 'N'), (98200, '0760040P', 99911, '499115', 'O', 'N'), "
            "(98201, '0760040P', 99911, '49911', 'N', 'N'), "
            "(98301, '0760050P', 99921, '49921', 'N', 'N'), (98302, '0760050P', 99922, '49922', 'N', 'N'), "
            "(98401, '0760051R', 99921, '49921', 'N', 'N')");
        sql("SET SESSION foreign_key_checks = 1");
    }
    void sql(const QString& s) { poste->conn().Execute(s); }
    QString texte(const QString& s) { return poste->text(s); }
    // Creates a receivable and its single version under the same id. Of its 25, 5 are already
    // collected, so 20 remain due, the amount the printed lists show. A null eleve or nature, or a
    // compte of 0 or less, is stored as NULL.
    void creance(int id, const char* etab, const char* numero, int exercice, int compte, const char* origine = "2",
                 const char* eleve = nullptr, const char* nature = nullptr) {
        db::Run(poste->conn(),
                "INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID, NUMERO, EXERCICE, ORIGINE, TRIMESTRE_ID, MONTANT_REALISE, "
                "NUMERO_ELEVE, NATURE) VALUES (:id, :e, :n, :x, :o, 1, 5, :el, :na)",
                {{"id", id}, {"e", etab}, {"n", numero}, {"x", exercice}, {"o", origine},
                 {"el", eleve ? db::Value(eleve) : db::Value()}, {"na", nature ? db::Value(nature) : db::Value()}});
        db::Run(poste->conn(),
                "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE, DEBITEUR, "
                "NO_VERSION) VALUES (:id, :id, :c, 25, :r, 'FAMILLE MARTIN', 1)",
                {{"id", id}, {"c", compte > 0 ? db::Value(compte) : db::Value()}, {"r", QString("REF %1").arg(id)}});
    }
    // One row in each of the five direct-debit tables, all with the id `base`. The debtor comes
    // before the pupil and the category before the tariff, since the later row refers to the
    // earlier one.
    void prelevements(const char* etab, int base) {
        db::Run(poste->conn(),
                "INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM) VALUES (:id, :e, :n, 'DEBITEUR')",
                {{"id", base}, {"e", etab}, {"n", QString("D%1").arg(base)}});
        db::Run(poste->conn(),
                "INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, DEBITEUR_ID) VALUES (:id, :e, :n, 'ELEVE', :id)",
                {{"id", base}, {"e", etab}, {"n", QString("E%1").arg(base)}});
        db::Run(poste->conn(),
                "INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT) VALUES (:id, :e, "
                "'2018-01-10')",
                {{"id", base}, {"e", etab}});
        db::Run(poste->conn(),
                "INSERT INTO CATEGORIES_REVENUS (CATEGORIE_REVENU_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (:id, :e, 'C1', 'CAT')",
                {{"id", base}, {"e", etab}});
        db::Run(poste->conn(),
                "INSERT INTO TARIFS_PRELEVEMENTS (TARIF_PRELEVEMENT_ID, ETABLISSEMENT_ID, QUALITE_ELEVE_ID, CATEGORIE_REVENU_ID, "
                "MONTANT) VALUES (:id, :e, 'DP', :id, 100)",
                {{"id", base}, {"e", etab}});
    }
    // One block per receivable, in id order: id, number, pending flag, account, account kept from
    // the sender, reception number. "3|17CB200000030|O|-|49912|1" is pending, without an account
    // here, and remembers 49912. The left joins keep receivables lacking an account or a
    // reception, and COALESCE writes "-" because CONCAT_WS skips NULL and would shift the columns.
    QString creances(const char* etab) {
        return texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', C.CREANCE_ID, C.NUMERO, C.EN_ATTENTE, COALESCE(G.NUMERO, '-'), "
                                    "COALESCE(C.COMPTE_RECEPTIONNE, '-'), COALESCE(R.NUMERO, '-')) ORDER BY C.CREANCE_ID SEPARATOR ' ') "
                                    "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID LEFT JOIN COMPTES_CG G "
                                    "ON G.COMPTE_CG_ID = V.COMPTE_CG_ID LEFT JOIN RECEPTIONS R ON R.RECEPTION_ID = V.RECEPTION_ID "
                                    "WHERE C.ETABLISSEMENT_ID = '%1'")
                         .arg(QString::fromLatin1(etab)));
    }
};

}  // namespace

TEST_F(Annexes, ReintegrationComplete) {
    creance(1, "0760041S", "17CA200000010", 2017, 98101);
    creance(2, "0760041S", "17CA200000020", 2017, 98102);  // a subdivision: the first plain account under it
    creance(3, "0760041S", "17CA200000030", 2017, 98103);  // no such account there: pending
    creance(4, "0760041S", "18CA200000040", 2018, 98101);  // this year's: stays
    creance(5, "0760041S", "17CA200000050", 2017, 98101);  // its new number is taken: stays
    creance(6, "0760040P", "17CB200000050", 2017, 98201);
    prelevements("0760041S", 700);
    prelevements("0760040P", 800);
    TdmAssistReIntegBA m(*poste->dm);
    m.ChargerAnnexe("0760041S");
    EXPECT_EQ(m.Annexe().supportId, "0760040P");
    EXPECT_EQ(m.Annexe().recettesExternes, 0);
    EXPECT_FALSE(m.ExisteFQEValidees());
    EXPECT_FALSE(m.ExisteBordereauxEdites());
    EXPECT_FALSE(m.ExisteEncaissements());
    ASSERT_TRUE(m.ExisteCreancesNonTransferables());
    // Receivables 4 and 5. Receivable 3 is not among them: a missing account does not hold it
    // back, it only arrives pending.
    EXPECT_EQ(m.CreancesNonTransferees()->RecordCount(), 2);

    EXPECT_TRUE(m.Reintegrer());
    // Receivable 2 was on subdivision 499111 and lands on 49911, not on 499115, although that one
    // has the lower id. Receivable 6 was already there and so has no reception.
    EXPECT_EQ(creances("0760040P"), "1|17CB200000010|N|49911|-|1 2|17CB200000020|N|49911|-|1 3|17CB200000030|O|-|49912|1 "
                                    "6|17CB200000050|N|49911|-|-");
    EXPECT_EQ(creances("0760041S"), "4|18CA200000040|N|49911|-|- 5|17CA200000050|N|49911|-|-");
    // Origin "BA", number 1, CONFIRME 'N'.
    EXPECT_EQ(texte("SELECT CONCAT(ORIGINE, NUMERO, CONFIRME) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0760040P'"), "BA1N");
    // Direct debit: the main budget's own data gone, the annex's moved to it with its settings.
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(DEBITEUR_ID) FROM DEBITEURS WHERE ETABLISSEMENT_ID = '0760040P'"), "700");
    // The first number counts the table's rows for all establishments, the second those of the
    // main budget, a comparison being worth 1 or 0 in the sum. "1/1" therefore proves both that
    // the row of id 800 is gone and that the annex keeps none.
    for (const char* t : {"ELEVES", "ECHEANCES_PRELEVEMENTS", "CATEGORIES_REVENUS", "TARIFS_PRELEVEMENTS"})
        EXPECT_EQ(texte(QStringLiteral("SELECT CONCAT(COUNT(*), '/', SUM(ETABLISSEMENT_ID = '0760040P')) FROM %1").arg(t)), "1/1") << t;
    EXPECT_EQ(texte("SELECT CONCAT_WS('|', PRELEVEMENT, ALERTE_PRELEV, PRELEVEMENT_MIN, DATE_RECEPT_DEB) FROM ETABLISSEMENTS "
                    "WHERE ETABLISSEMENT_ID = '0760040P'"),
              "O|O|15.0000|2017-09-01");
    // Online payment is the main budget's; the annex's general accounts are closed.
    EXPECT_EQ(texte("SELECT TELEPAIEMENT FROM COMPTES_CG WHERE COMPTE_CG_ID = 98101"), "N");
    // The first N is the closing of the general accounts, open until then; TYPE_SRH already was
    // 'N'.
    EXPECT_EQ(texte("SELECT CONCAT(COMPTA_GENE, TYPE_SRH) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0760041S'"), "NN");
    // Done once: a second run is refused.
    EXPECT_THROW(m.Reintegrer(), EDBRemonter);
    qor::testing::ExpectBooksBalanced(poste->conn());
}

TEST_F(Annexes, ReintegrationRefusOuSansObjet) {
    struct Cas {
        const char* nom;
        const char* preparer;
        bool refuse;
    };
    // Each statement changes one thing in the fresh fixture. The annex starts with PRELEVEMENT
    // 'O', so the last case has to turn it off for the main budget's debtor to be left alone.
    const Cas cas[] = {
        {"un GRETA", "INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9, '0760041S', 'X', '4')", true},
        {"un bordereau d'encaissements édité",
         "INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, MONTANT, COMPTE_CG_ID, NUMERO_BORDEREAU) "
         "VALUES (9, 1, 9741, 3, 98101, 2)",
         true},
        {"rien à déplacer, sans prélèvement", "UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'N' WHERE ETABLISSEMENT_ID = '0760041S'",
         false},
    };
    for (const Cas& c : cas) {
        // Rebuilds everything, since the previous case may have closed the annex. The module is
        // local to the iteration, so it no longer exists when its connection is replaced.
        SetUp();
        prelevements("0760040P", 800);
        sql("SET SESSION foreign_key_checks = 0");
        sql(c.preparer);
        sql("SET SESSION foreign_key_checks = 1");
        TdmAssistReIntegBA m(*poste->dm);
        m.ChargerAnnexe("0760041S");
        if (c.refuse) {
            EXPECT_THROW(m.Reintegrer(), EDBRemonter) << c.nom;
            EXPECT_EQ(texte("SELECT COMPTA_GENE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0760041S'"), "O") << c.nom;
        } else {
            // False means that no receivable moved, not that nothing was done: the annex's general
            // accounts are closed all the same.
            EXPECT_FALSE(m.Reintegrer()) << c.nom;
            EXPECT_EQ(texte("SELECT COUNT(*) FROM RECEPTIONS"), "0") << c.nom;  // nothing moved, no reception
            EXPECT_EQ(texte("SELECT COMPTA_GENE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0760041S'"), "N") << c.nom;
        }
        // The main budget's direct debits are untouched either way.
        EXPECT_EQ(texte("SELECT COUNT(*) FROM DEBITEURS WHERE ETABLISSEMENT_ID = '0760040P'"), "1") << c.nom;
    }
}

TEST_F(Annexes, ListeDesCreancesNonTransferees) {
    // The counter is padded to 7 digits and followed by "0": 1 gives 18CA200000010 and 30 gives
    // 18CA200000300. The numbers are distinct and each holds "18CA2" once, so counting that prefix
    // on a page counts its lines. All are of 2018, hence none can be transferred.
    for (int i = 1; i <= 30; ++i)
        creance(100 + i, "0760041S", QString("18CA2%1").arg(i, 7, 10, QChar('0')).append('0').toLatin1().constData(), 2018, 98101);
    TdmAssistReIntegBA m(*poste->dm);
    m.ChargerAnnexe("0760041S");
    ASSERT_TRUE(m.ExisteCreancesNonTransferables());
    report::Report& r = m.ImprimerCreancesNonTransferees();
    // Building the report does not count as printing it; the flag changes only when pages() has
    // printed it.
    EXPECT_FALSE(m.ListeImprimee);
    const QStringList p = pages(r);
    EXPECT_TRUE(m.ListeImprimee);
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[0].contains("CREANCES DU B.A. NON TRANSFEREES"));
    EXPECT_TRUE(p[0].contains("REINTEGRATION DU B.A. : 0760041S - ANNEXE SACD"));
    EXPECT_TRUE(p[0].contains("DANS LE B.P. : 0760040P - LYCEE PRINCIPAL"));
    EXPECT_TRUE(p[0].contains("Exercice 2018"));
    EXPECT_EQ(p[0].count("18CA2"), 25);
    EXPECT_EQ(p[1].count("18CA2"), 5);
    EXPECT_TRUE(p[0].contains("recette"));
    // Total 25 less 5 collected. Either decimal separator is accepted, as it depends on the
    // locale.
    EXPECT_TRUE(p[0].contains("20,00") || p[0].contains("20.00")) << p[0].toStdString();
}

TEST_F(Annexes, TransfertSrh) {
    creance(11, "0760050P", "17CC100000110", 2017, 98301, "1");
    creance(12, "0760050P", "17CC100000120", 2017, 98302, "1", "00012");  // CRCON with a pupil: moves, pending
    creance(13, "0760050P", "17CC100000130", 2017, 98302, "1");           // CRCON without pupil: stays
    creance(14, "0760050P", "17CC100000140", 2017, 98302, "1", "00014", "CANTINE");  // with a nature: stays
    creance(15, "0760050P", "17CC100000150", 2017, 98301, "1");           // with a receipt line: stays
    creance(16, "0760050P", "17CC100000160", 2017, 98301, "1");           // its new number is taken: stays, listed
    creance(17, "0760051R", "17CR100000160", 2017, 98401, "1");
    sql("SET SESSION foreign_key_checks = 0");
    sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, CREANCE_ID, MONTANT, COMPTE_CG_ID) VALUES (1, 15, 5, 98301)");
    sql("SET SESSION foreign_key_checks = 1");
    prelevements("0760050P", 900);
    prelevements("0760051R", 950);

    TdmAssistTransfertSrhBa m(*poste->dm);
    m.ChargerSupport("0760050P");
    EXPECT_EQ(m.Support().annexeId, "0760051R");
    // Starts at true to prove that the preparation writes its answer even when nothing is pending.
    bool attente = true;
    ASSERT_TRUE(m.PreparerTransfertSRH("0760050P", attente));
    EXPECT_FALSE(attente);
    // Receivables 11 and 12. Number 16 would become 17CR100000160, which 17 already bears in the
    // annex, so it alone counts as a collision; 13, 14 and 15 are not candidates and appear in
    // neither set.
    EXPECT_EQ(m.CreancesATransferer()->RecordCount(), 2);
    EXPECT_EQ(m.CreancesEnCollision()->RecordCount(), 1);
    // The pages are joined because the texts sought may fall on different ones.
    const QString liste = pages(m.ImprimerCreancesATransferer()).join("\n");
    EXPECT_TRUE(m.ListeImprimee);
    EXPECT_TRUE(liste.contains("CREANCES A TRANSFERER VERS LE BUDGET ANNEXE : 0760051R - SRH ANNEXE")) << liste.toStdString();
    // pdftotext keeps the columns apart with a variable run of spaces, hence the " +".
    EXPECT_TRUE(liste.contains(QRegularExpression("Nombre de créances : +2")));
    EXPECT_TRUE(liste.contains("CREANCES NON TRANSFEREES"));
    EXPECT_TRUE(liste.contains("17CC100000160"));

    EXPECT_TRUE(m.TransfererSRH());
    // Receivable 12 arrives pending because the annex has no account 49922: the account is empty
    // and its number is kept beside it. Both arrivals carry reception 1, while 17 has none.
    EXPECT_EQ(creances("0760051R"), "11|17CR100000110|N|49921|-|1 12|17CR100000120|O|-|49922|1 17|17CR100000160|N|49921|-|-");
    EXPECT_EQ(creances("0760050P"), "13|17CC100000130|N|49922|-|- 14|17CC100000140|N|49922|-|- 15|17CC100000150|N|49921|-|- "
                                    "16|17CC100000160|N|49921|-|-");
    // The schedules, tariffs and categories replace the annex's; debtors and pupils join them.
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(ECHEANCE_PRELEVEMENT_ID) FROM ECHEANCES_PRELEVEMENTS"), "900");
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(DEBITEUR_ID ORDER BY DEBITEUR_ID) FROM DEBITEURS WHERE ETABLISSEMENT_ID = '0760051R'"),
              "900,950");
    // The main budget did not collect by direct debit: the annex does not start to.
    EXPECT_EQ(texte("SELECT CONCAT_WS('|', PRELEVEMENT, ALERTE_PRELEV, PRELEVEMENT_MIN, DATE_RECEPT_DEB) FROM ETABLISSEMENTS "
                    "WHERE ETABLISSEMENT_ID = '0760051R'"),
              "N|O|12.0000|2017-10-01");
    // The settings are moved, not copied: the alert goes from 'O' to 'N' and the date is emptied.
    EXPECT_EQ(texte("SELECT CONCAT_WS('|', PRELEVEMENT, ALERTE_PRELEV, COALESCE(DATE_RECEPT_DEB, '-')) FROM ETABLISSEMENTS "
                    "WHERE ETABLISSEMENT_ID = '0760050P'"),
              "N|N|-");
    qor::testing::ExpectBooksBalanced(poste->conn());
}

TEST_F(Annexes, ListeSrhParPagesDe25) {
    for (int i = 1; i <= 30; ++i)
        creance(200 + i, "0760050P", QString("17CC1%1").arg(i, 7, 10, QChar('0')).append('0').toLatin1().constData(), 2017,
                98301, "1");
    TdmAssistTransfertSrhBa m(*poste->dm);
    bool attente = false;
    ASSERT_TRUE(m.PreparerTransfertSRH("0760050P", attente));
    const QStringList p = pages(m.ImprimerCreancesATransferer());
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].count("17CC1"), 25);
    EXPECT_EQ(p[1].count("17CC1"), 5);
    // The count and the total cover the whole list and not just the 5 lines of the last page.
    EXPECT_TRUE(p[1].contains(QRegularExpression("Nombre de créances : +30")));
    EXPECT_TRUE(p[1].contains(QRegularExpression("Total +600[,.]00"))) << p[1].toStdString();  // 30 x (25 - 5)
}

TEST_F(Annexes, TransfertSrhCas) {
    struct Cas {
        const char* nom;
        const char* preparer;
        bool aFaire, attente;
        const char* prelevementAnnexe;
    };
    // aFaire is the expected result of the preparation, attente its output argument. "SELECT 1"
    // leaves the fixture as it is. Direct debit alone is enough to make a transfer worth doing,
    // and a pending receivable leaves something to do but blocks it.
    const Cas cas[] = {
        {"rien", "SELECT 1", false, false, "N"},
        {"prélèvement seul", "UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0760050P'", true, false, "O"},
        {"créance élève en attente",
         "UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID = 11", true, true, "N"},
    };
    for (const Cas& c : cas) {
        SetUp();
        // Must come before the prepared statement, whose UPDATE looks for receivable 11.
        if (c.attente) creance(11, "0760050P", "17CC100000110", 2017, 98301, "1");
        sql(c.preparer);
        TdmAssistTransfertSrhBa m(*poste->dm);
        bool attente = false;
        EXPECT_EQ(m.PreparerTransfertSRH("0760050P", attente), c.aFaire) << c.nom;
        EXPECT_EQ(attente, c.attente) << c.nom;
        if (c.attente) {
            EXPECT_THROW(m.TransfererSRH(), EDBRemonter) << c.nom;
        } else if (c.aFaire) {
            // Only direct-debit settings were moved, so the result is false and no reception is
            // created, yet the annex's PRELEVEMENT becomes 'O' below.
            EXPECT_FALSE(m.TransfererSRH()) << c.nom;
            EXPECT_EQ(texte("SELECT COUNT(*) FROM RECEPTIONS"), "0") << c.nom;
        }
        EXPECT_EQ(texte("SELECT PRELEVEMENT FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0760051R'"), c.prelevementAnnexe) << c.nom;
    }
}

// Two moves into one main budget at once: the second waits at the receiver's lock and numbers its
// reception after the first's.
TEST_F(Annexes, DeuxReceptionsNumeroteesALaSuite) {
    creance(1, "0760041S", "17CA200000010", 2017, 98101);
    sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, LETTRE_ENCAISSEMENTS, "
        "TYPE_STRUCTURE, TYPE_SRH, PRELEVEMENT) VALUES ('0760042T', 9742, 'AUTRE ANNEXE', 'O', 'O', 'D', 3, 'N', 'N')");
    sql("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0760042T', '0760040P')");
    sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, SUBDIVISION) VALUES "
        "(98501, '0760042T', 99911, '49911', 'N')");
    creance(2, "0760042T", "17CD200000020", 2017, 98501);
    // A second workstation with its own connection; on a shared one, the two transactions could
    // not wait for each other.
    qor::torvane::testing::Poste autre;
    TdmAssistReIntegBA premier(*poste->dm), second(*autre.dm);
    premier.ChargerAnnexe("0760041S");
    second.ChargerAnnexe("0760042T");
    std::thread t;
    QString erreur;
    // The second move starts while the first is under way, and the pause gives it time to reach
    // the lock. The thread must not be joined inside the hook: the second move waits for the first
    // to finish, and the first would then be waiting for the second.
    premier.avantEcriture = [&] {
        t = std::thread([&] {
            // An exception leaving a thread's function ends the whole program, so its text is kept
            // for the assertion instead.
            try {
                second.Reintegrer();
            } catch (const std::exception& e) {
                erreur = QString::fromUtf8(e.what());
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    };
    premier.Reintegrer();
    // Joined once the first move has returned and released its lock; only then may `erreur` be
    // read without racing with the thread.
    t.join();
    EXPECT_EQ(erreur, "");
    // Two receptions with the same number would give "1,1", and a refused second move just "1".
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0760040P'"), "1,2");
}
