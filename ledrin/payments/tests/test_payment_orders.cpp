// Payment orders: eligibility, the issuing run's numbering and commit rule, the print lists, reprints,
// earlier-slip totals, the tree and detail grids, and two workstations issuing or saving at once.
#include <gtest/gtest.h>

#include <functional>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/exceptions.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "ledrin/payments/payment_order_documents.h"
#include "ledrin/payments/payment_order_history.h"
#include "ledrin/payments/payment_order_history_report.h"
#include "ledrin/payments/payment_orders.h"
#include "platform/db/statement.h"
#include "support_payments.h"

using namespace payments_test;
using qor::ledrin::payments::TdmOrdresDePaiement;
using R = TdmOrdresDePaiement::TResultatEdition;

namespace {

// Runs payment orders from awaiting payments to printed paper and history, against a real database
// with a named lock and real transactions. The helpers create liaison accounts and manual
// payments, then the tests call Editer, whose callback plays the preview: returning true means
// printed and leads to the commit, returning false leaves nothing stored. Checks made inside the
// callback see the run before it is committed, and those after it see what was kept. Several tests
// open a second Poste, with its own connection, to act as another user. Numbers follow from the
// order in which payments are created and runs are made, so a payment added to a test shifts the
// expected slips and orders.
const QStringList kTous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};

// Liaison accounts giving rise to orders: 4661 "PMLON" and 4662 "PMLOS" in every establishment;
// 4011 gives rise to none.
void comptesLiaison() {
    // One statement per account, so that the second reads the maximum id again and takes the next
    // one. MAX without GROUP BY yields a row even when NOT EXISTS lets nothing through; on an
    // account already present that row carries id 0 + 1 = 1, and IGNORE keeps a key clash on it
    // from stopping the set-up.
    for (const char* n : {"4661", "4662"})
        Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT "
                           "COALESCE(MAX(COMPTE_REFERENCE_ID), 0) + 1, '%1', 'Liaison %1' FROM COMPTES_REFERENCES_PLAN "
                           "WHERE NOT EXISTS (SELECT 1 FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '%1')")
                .arg(QString::fromLatin1(n)));
    // This link is what makes an account give rise to orders. 4661 gets "PMLON" and 4662 gets
    // "PMLOS", the function whose orders also call for the authorising officer's signature. IGNORE
    // lets the statement run again before each test.
    Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, "
        "IF(NUMERO = '4661', 'PMLON', 'PMLOS') FROM COMPTES_REFERENCES_PLAN WHERE NUMERO IN ('4661', '4662')");
    // Raised before use, so the six accounts get ids 710001 to 710006, two per establishment. The
    // ids are the same in each test and this INSERT has no IGNORE, so the function runs once after
    // each PreparerBase.
    long long id = 710000;
    for (const QString& e : kTous)
        for (const char* n : {"4661", "4662"})
            Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                               "LIBELLE) SELECT %1, '%2', COMPTE_REFERENCE_ID, NUMERO, 'Liaison %3' FROM "
                               "COMPTES_REFERENCES_PLAN WHERE NUMERO = '%3'")
                    .arg(++id)
                    .arg(e, QString::fromLatin1(n)));
}

// A validated (or not) manual payment of `montant` on account `compte`, to beneficiary 1 ('B'),
// recipient 11 of beneficiary 2 ('D') or the miscellaneous creditors ('O').
void manuel(long long id, const char* etab, const char* compte, const char* montant, const char* type = "B",
            int pieces = 1, bool valide = true) {
    // Parent row first, as the manual payment below refers to it by the same id.
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (%1, '%2', 'M')")
            .arg(id)
            .arg(QString::fromLatin1(etab)));
    const QString t = QString::fromLatin1(type);
    // The type decides who is paid: 'B' gives beneficiary 1 and no recipient, 'D' gives
    // beneficiary 2 with recipient 11, 'O' gives neither. The tested account goes into
    // COMPTE_LIAISON_ID, since the liaison account decides whether an order is issued. The payment
    // has a RIB of its own, ending in 112 where beneficiary 1's ends in 999, so the two can be
    // told apart.
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                       "BENEFICIAIRE_PAIEMENT_ID, DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_LIAISON_ID, "
                       "NB_PIECES, DIFFERER, DATE_VALIDATION, RIB, DOMICILIATION, SEPA) VALUES (%1, %1, %2, 'FACT %1', %3, "
                       "%4, '%5', %6, %7, 'N', %8, '30004000010000000000112', 'BNP', 'N')")
            .arg(id)
            .arg(QString::fromLatin1(montant),
                 t == QLatin1String("O") ? QStringLiteral("NULL") : (t == QLatin1String("D") ? QStringLiteral("2") : QStringLiteral("1")),
                 t == QLatin1String("D") ? QStringLiteral("11") : QStringLiteral("NULL"), t)
            .arg(Compte(QString::fromLatin1(etab), QString::fromLatin1(compte)))
            .arg(pieces)
            .arg(valide ? QStringLiteral("'2018-06-10'") : QStringLiteral("NULL")));
}

// Gives each test a base without orders or slips, two beneficiaries, one recipient and the liaison
// accounts. Tests add their own payments with manuel(), because the numbering depends on what is
// awaiting.
class OrdresDePaiement : public ::testing::Test {
  protected:
    void SetUp() override {
        // The deletions go from payment to order to slip so that no step leaves a row pointing at
        // a deleted one. Slips of other origins are not touched here.
        Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = NULL");
        Sql("DELETE FROM ORDRES_PAIEMENTS");
        Sql("DELETE FROM BORDEREAUX WHERE ORIGINE = 'OP'");
        PreparerBase();
        comptesLiaison();
        // These names end up on paper: the printing tests look for "MME PROVISEUR" in the
        // authorising officer's block, and one of them blanks it to test the block without a name.
        Sql("UPDATE ETABLISSEMENTS SET COMPTABLE = 'M. AGENT', CHEF_ETABLISSEMENT = 'MME PROVISEUR' WHERE "
            "ETABLISSEMENT_ID IN ('0750001A', '0750002B', '0750003C')");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, RIB, "
            "MODE_PAIEMENT_ID, SEPA) VALUES (1, '0750002B', '90001B', 'LIBRAIRIE DUPONT', '30004000010000000000999', NULL, "
            "'N'), (2, '0750002B', '90002C', 'TRAITEUR MARTIN', '', NULL, 'O')");
        // Recipient 11 is paid on behalf of beneficiary 2. The two names differ, which is what
        // brings "Pour le compte de" onto the printed order.
        Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, RIB, "
            "IBAN, BIC, SEPA) VALUES (11, 2, 'BANQUE AFFACTURAGE', '', 'FR7630004000010000000000112', 'BNPAFRPP', 'O')");
    }
    // Has to stay above dm: members are built in the order of their declaration, and dm is built
    // from *poste.dm. On destruction dm goes first, while the connection it uses still exists.
    Poste poste;
    TdmOrdresDePaiement dm{*poste.dm, College(), kTous};
};

// The report lays its text out with the fonts of a (headless) application.
QGuiApplication& application() {
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so all three are
    // static and outlive the call.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    // Must be set before the application is constructed, as that is when the platform plugin is
    // chosen. "offscreen" lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built on the first call and reused afterwards, since a process may have one application
    // object at a time.
    static QGuiApplication a(argc, argv);
    return a;
}

// The pages of a report as pdftotext reads them, blank runs read as one.
QStringList pagesPdf(qor::report::Report& r) {
    application();
    QTemporaryDir d;
    const QString pdf = d.filePath(QStringLiteral("ordres.pdf"));
    r.printToPdf(pdf);
    QProcess p;
    // The final "-" sends the text to standard output, and "-layout" keeps the columns of a line
    // together, so that a label and its amounts are read side by side.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // one. The blank pieces at the end are dropped; a blank page in the middle stays and would
    // still change the page count.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    // Turns line breaks and runs of spaces into single spaces. The tests can then search for
    // "TOTAUX A", an amount and a number of pieces as one string, whatever the column widths.
    for (QString& page : pages) page = page.simplified();
    return pages;
}

// Takes the connection as a parameter because a named lock belongs to the session that took it:
// GET_LOCK and RELEASE_LOCK must go through the same workstation's connection.
long long entier(qor::db::Connection& c, const QString& sql) { return qor::db::ScalarInteger(c, sql); }

}  // namespace

// Three establishments give three slips, each numbered on from its establishment's last (orders go on
// across slips), one order per liaison account in account order; a "PMLOS" order asks for the
// authorising officer's signature on its slip line.
TEST_F(OrdresDePaiement, AnIssuingRunNumbersOneSlipPerEstablishmentAndOneOrderPerAccount) {
    // Slip 90 sets the starting point: last slip 4 and last order 7, so the run must give slip 5
    // with orders 8 and 9. Slip 91 has a higher number, 9, but another origin, and must not count.
    // The other two establishments have no slip and start at 1.
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES (90, '0750002B', "
        "4, 'OP', '2018-05-02'), (91, '0750002B', 9, 'MD', '2018-05-02')");
    Sql("INSERT INTO ORDRES_PAIEMENTS (ORDRE_PAIEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (95, 90, 7)");
    manuel(1, "0750002B", "4662", "100.10");
    manuel(2, "0750002B", "4661", "20.00", "D");
    manuel(3, "0750002B", "4661", "5.05", "O");
    manuel(4, "0750001A", "4661", "7.00");
    manuel(5, "0750003C", "4662", "8.00");
    manuel(6, "0750002B", "4011", "9.00");                  // no order for this account
    manuel(7, "0750002B", "4661", "9.00", "B", 1, false);  // not validated
    bool vu = false;
    // The -1 asks for a new run; a slip's id in its place asks for a reprint. The callback stands
    // for the preview window, and its true says that the papers came out.
    ASSERT_EQ(dm.Editer(-1, [&] { vu = true; return true; }), R::Imprime);
    EXPECT_TRUE(vu);
    QStringList ordres;
    for (const auto& o : dm.ListeOrdres())
        ordres << QStringLiteral("%1 %2 B%3 O%4 %5 %6 %7 %8")
                      .arg(o.etablissementId, o.compteNumero)
                      .arg(o.numeroBordereau)
                      .arg(o.numeroOrdre)
                      .arg(o.nomDestinataire, o.nomBeneficiaire, o.montant.toString(2), o.support);
    // Payments 2 and 3 are on the same account and so share order 8. Payment 2 shows the recipient
    // and the beneficiary behind it, while payment 3, of type 'O', shows the general label for
    // both. The last column is filled for 0750003C alone, with the college that supports it.
    EXPECT_EQ(ordres.join(QLatin1Char('\n')).toStdString(),
              "0750001A 4661 B1 O1 LIBRAIRIE DUPONT LIBRAIRIE DUPONT 7.00 \n"
              "0750002B 4661 B5 O8 BANQUE AFFACTURAGE TRAITEUR MARTIN 20.00 \n"
              "0750002B 4661 B5 O8 DIVERS CREANCIERS DIVERS CREANCIERS 5.05 \n"
              "0750002B 4662 B5 O9 LIBRAIRIE DUPONT LIBRAIRIE DUPONT 100.10 \n"
              "0750003C 4662 B1 O1 LIBRAIRIE DUPONT LIBRAIRIE DUPONT 8.00 0750002B - COLLEGE VOLTAIRE");
    QStringList lignes;
    for (const auto& l : dm.ListeBordereaux())
        lignes << QStringLiteral("%1 B%2 O%3 %4 %5 %6")
                      .arg(l.etablissementId)
                      .arg(l.numeroBordereau)
                      .arg(l.numeroOrdre)
                      .arg(l.compteNumero, l.montant.toString(2), l.signature ? QStringLiteral("OUI") : QStringLiteral("NON"));
    // The slip has one line per order, with the sum of its payments: 20.00 + 5.05 = 25.05 for
    // order 8.
    EXPECT_EQ(lignes.join(QLatin1Char('\n')).toStdString(),
              "0750001A B1 O1 4661 7.00 NON\n0750002B B5 O8 4661 25.05 NON\n0750002B B5 O9 4662 100.10 OUI\n"
              "0750003C B1 O1 4662 8.00 OUI");
    // Reads back what was committed, through the tables and not the lists in memory. The edition
    // date is the working date, 15 June 2018, which also leaves out the slip of May inserted
    // above. The LEFT JOIN would show an order left without payments.
    EXPECT_EQ(Lignes("SELECT bd.ETABLISSEMENT_ID, bd.NUMERO, o.NUMERO, GROUP_CONCAT(m.PAIEMENT_ID ORDER BY m.PAIEMENT_ID) "
                     "FROM BORDEREAUX bd JOIN ORDRES_PAIEMENTS o ON o.BORDEREAU_ID = bd.BORDEREAU_ID LEFT JOIN "
                     "PAIEMENTS_MANUELS m ON m.ORDRE_PAIEMENT_ID = o.ORDRE_PAIEMENT_ID WHERE bd.ORIGINE = 'OP' AND "
                     "bd.DATE_EDITION = '2018-06-15' GROUP BY bd.ETABLISSEMENT_ID, bd.NUMERO, o.NUMERO ORDER BY 1, 3")
                  .toStdString(),
              "0750001A|1|1|4\n0750002B|5|8|2,3\n0750002B|5|9|1\n0750003C|1|1|5");
    // The two still without an order are payment 6, whose account 4011 gives rise to none, and
    // payment 7, which is not validated.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE ORDRE_PAIEMENT_ID IS NULL"), 2);
    EXPECT_FALSE(poste.dm->InTransaction());
}

// A preview closed unprinted numbers nothing; a reprint shows the stored numbers and draws none; the
// earlier-slip totals count only lower slips of the same establishment (and account number).
TEST_F(OrdresDePaiement, APreviewClosedUnprintedNumbersNothingAndAReprintDrawsNothing) {
    manuel(1, "0750002B", "4661", "10.00", "B", 2);
    // The callback returns false, as when the preview is closed. No slip, order or link may
    // remain, so the numbers shown in it stay available for the next run.
    EXPECT_EQ(dm.Editer(-1, [] { return false; }), R::NonImprime);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'OP'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_PAIEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE ORDRE_PAIEMENT_ID IS NOT NULL"), 0);
    // IS_FREE_LOCK gives 1 when nobody holds the lock. The lock's name is made from the database
    // name, so it has to be asked for with that of the current connection.
    EXPECT_EQ(Entier(QStringLiteral("SELECT IS_FREE_LOCK('%1')").arg(TdmOrdresDePaiement::NomVerrouEmission(poste.dm->MyConnection().Params().database))), 1);

    // The first run makes slip 1 with order 1. The second makes slip 2 with order 2 on 4661 and
    // order 3 on 4662, which sets up the totals checked further down.
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    manuel(2, "0750002B", "4661", "3.50", "B", 4);
    manuel(3, "0750002B", "4662", "1.25", "B", 1);
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    const long long premier = Entier("SELECT BORDEREAU_ID FROM BORDEREAUX WHERE ORIGINE = 'OP' AND NUMERO = 1");
    const long long avant = Entier("SELECT COUNT(*) FROM ORDRES_PAIEMENTS");
    // A reprint is asked for by the slip's id, not its number. The lists stay filled after the
    // call even though nothing was printed, which allows the checks on the stored numbers.
    ASSERT_EQ(dm.Editer(premier, [] { return false; }), R::NonImprime);
    ASSERT_EQ(dm.ListeOrdres().size(), 1u);
    EXPECT_EQ(dm.ListeOrdres()[0].numeroBordereau, 1);
    EXPECT_EQ(dm.ListeOrdres()[0].numeroOrdre, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_PAIEMENTS"), avant);

    struct Cas {
        int bordereau;
        const char* compte;
        const char* montant;
        int pieces;
    } cas[] = {{1, "4661", "0.00", 0}, {2, "4661", "10.00", 2}, {2, "4662", "0.00", 0}, {3, "4661", "13.50", 6}};
    for (const Cas& c : cas) {
        const auto t = dm.RechercheTotauxOrdres(QStringLiteral("0750002B"), c.bordereau, QString::fromLatin1(c.compte));
        EXPECT_EQ(t.montant.toString(2).toStdString(), c.montant) << c.bordereau << " " << c.compte;
        EXPECT_EQ(t.nbPieces, c.pieces) << c.bordereau << " " << c.compte;
    }
    // The slip total takes all accounts together: 10.00 + 3.50 + 1.25 = 14.75. The other
    // establishment has no earlier slip and gets zero, not an error.
    EXPECT_EQ(dm.RechercheTotauxBordereau(QStringLiteral("0750002B"), 3).toString(2), "14.75");
    EXPECT_EQ(dm.RechercheTotauxBordereau(QStringLiteral("0750001A"), 3).toString(2), "0.00");
}

// "Editer" with nothing awaiting prints nothing, leaves no transaction open and the lock free.
TEST_F(OrdresDePaiement, NothingAwaitingPrintsNothing) {
    // The payment is validated, but 4011 gives rise to no order, so the run has nothing to take.
    // The callback must not be called at all, as there is nothing to preview.
    manuel(1, "0750002B", "4011", "10.00");
    bool vu = false;
    EXPECT_EQ(dm.Editer(-1, [&] { vu = true; return true; }), R::RienAEditer);
    EXPECT_FALSE(vu);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Entier(QStringLiteral("SELECT IS_FREE_LOCK('%1')").arg(TdmOrdresDePaiement::NomVerrouEmission(poste.dm->MyConnection().Params().database))), 1);
}

// The user's establishments bound the run: another's payments stay awaiting.
TEST_F(OrdresDePaiement, AnIssuingRunTakesOnlyTheUsersEstablishments) {
    manuel(1, "0750002B", "4661", "10.00");
    manuel(2, "0750003C", "4661", "10.00");
    TdmOrdresDePaiement seul(*poste.dm, College(), {QStringLiteral("0750002B")});
    ASSERT_EQ(seul.Editer(-1, [] { return true; }), R::Imprime);
    // The second column is 1 when the payment has no order: payment 1 was taken, payment 2 is
    // still waiting.
    EXPECT_EQ(Lignes("SELECT PAIEMENT_ID, ORDRE_PAIEMENT_ID IS NULL FROM PAIEMENTS_MANUELS ORDER BY 1").toStdString(),
              "1|0\n2|1");
    // Payment 2 is awaiting in this establishment, yet the grid is empty: the user's list also
    // applies to an establishment asked for by name.
    auto q = seul.DefinirRequeteGrilleVisu(QStringLiteral("0750003C"), QStringLiteral("Date"));
    EXPECT_TRUE(q->IsEmpty());
}

// Two workstations issuing at once: the second is refused before anything prints, and once the first
// has committed it finds nothing left; a payment put on an order meanwhile is no longer awaiting for
// the other's detail.
TEST_F(OrdresDePaiement, TwoUsersIssuingAtOnceGiveUniqueNumbersAndNoPaperToTheLoser) {
    manuel(1, "0750002B", "4661", "10.00");
    manuel(2, "0750002B", "4662", "20.00");
    Poste autre;
    TdmOrdresDePaiement dmB(*autre.dm, College(), kTous);
    // Loads the payment in the second user's detail while it is still awaiting. The same call
    // after the first user's commit must answer false.
    ASSERT_TRUE(dmB.DefinirRequeteEcranDetail(1));
    bool imprimeB = false;
    // The second user's attempt is made inside the first one's preview, when the first still holds
    // the issuing lock. That reproduces two simultaneous runs in one thread, without timing. The
    // refusal must leave the second connection with no open transaction.
    ASSERT_EQ(dm.Editer(-1,
                        [&] {
                            EXPECT_THROW(dmB.Editer(-1, [&] { imprimeB = true; return true; }), qor::EQorError);
                            EXPECT_FALSE(autre.dm->InTransaction());
                            return true;
                        }),
              R::Imprime);
    EXPECT_FALSE(imprimeB);
    // The lock is free again by now, so the run goes ahead, but it reads the committed state and
    // finds both payments already on orders.
    EXPECT_EQ(dmB.Editer(-1, [&] { imprimeB = true; return true; }), R::RienAEditer);
    EXPECT_FALSE(imprimeB);
    EXPECT_EQ(Lignes("SELECT COUNT(*), COUNT(DISTINCT NUMERO) FROM ORDRES_PAIEMENTS").toStdString(), "2|2");
    EXPECT_FALSE(dmB.DefinirRequeteEcranDetail(1)) << "message 168";
    // Although the call answers false, the detail is filled and gives the number of the slip the
    // payment went on.
    ASSERT_TRUE(dmB.Detail().has_value());
    EXPECT_EQ(dmB.Detail()->numeroBordereau, "1");
}

// A commit still failing after printing says plainly that the printed papers are void; nothing stays.
TEST_F(OrdresDePaiement, ACommitFailingAfterPrintingSaysThePrintedOrdersAreVoid) {
    manuel(1, "0750002B", "4661", "10.00");
    // Gives this workstation's commits a named lock of their own with a wait of one second, so
    // that holding the lock elsewhere makes the commit fail on purpose.
    poste.dm->SetLockName(QStringLiteral("pay55_commit_essai"));
    poste.dm->SetLockTimeout(1);
    Poste autre;
    try {
        // The other connection takes the lock during the preview, after the run has begun and
        // before its commit. The callback then says the papers were printed, which is the case
        // where a failed commit matters most.
        dm.Editer(-1, [&] {
            EXPECT_EQ(entier(autre.dm->MyConnection(), QStringLiteral("SELECT GET_LOCK('pay55_commit_essai', 0)")), 1);
            return true;
        });
        FAIL() << "refused commit expected";
    } catch (const qor::EQorError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ne sont pas valables"))) << e.Message().toStdString();
    }
    // A lock can be released by the session that took it, hence the same connection as for
    // GET_LOCK.
    entier(autre.dm->MyConnection(), QStringLiteral("SELECT RELEASE_LOCK('pay55_commit_essai')"));
    EXPECT_FALSE(poste.dm->InTransaction());
    // Orders, slips and links must all be gone together: a slip without its orders, or a payment
    // tied to an order that was undone, would upset the next run's numbering.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_PAIEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE = 'OP'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE ORDRE_PAIEMENT_ID IS NOT NULL"), 0);
}

// The number of pieces is saved in its own transaction; a save meeting a change another user
// committed meanwhile, or since the window loaded the number, is refused whole.
TEST_F(OrdresDePaiement, SavingThePiecesMeetsAConcurrentChange) {
    manuel(1, "0750002B", "4661", "10.00", "B", 1);
    // Called without the third argument, the save makes no comparison with a previously loaded
    // number.
    dm.EnregistrerNbPieces(1, 3);
    EXPECT_EQ(Entier("SELECT NB_PIECES FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 1"), 3);
    Poste autre;
    TdmOrdresDePaiement dmB(*autre.dm, College(), kTous);
    // The second user's transaction opens before the first user saves 5. Its own change to 7 is
    // accepted at first; the conflict comes out at the commit, and the 5 remains.
    autre.dm->StartTrans(true);
    dm.EnregistrerNbPieces(1, 5);
    dmB.MajNbPiecesJointes(1, 7);
    EXPECT_THROW(autre.dm->CommitTrans(), qor::EConcurrence);
    EXPECT_EQ(Entier("SELECT NB_PIECES FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 1"), 5);
    // A window that loaded 5 while another user has since saved 6: refused, the 6 kept.
    Sql("UPDATE PAIEMENTS_MANUELS SET NB_PIECES = 6 WHERE PAIEMENT_ID = 1");
    // The third argument is the number the window had loaded. It says 5 while the base holds 6, so
    // the save is refused and leaves no transaction open. The call below passes 6, which matches,
    // and the 8 goes through.
    EXPECT_THROW(dm.EnregistrerNbPieces(1, 8, 5), std::exception);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Entier("SELECT NB_PIECES FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 1"), 6);
    dm.EnregistrerNbPieces(1, 8, 6);
    EXPECT_EQ(Entier("SELECT NB_PIECES FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = 1"), 8);
}

// The awaiting grid shows the payment's own bank data, "POUR ORDRE" for the miscellaneous creditors,
// in the order asked.
TEST_F(OrdresDePaiement, TheAwaitingGridSortsAndNamesThePayees) {
    manuel(1, "0750002B", "4662", "1.00", "B");
    manuel(2, "0750002B", "4661", "2.00", "O");
    manuel(3, "0750002B", "4661", "3.00", "D");
    // Gives payment 1 an earlier validation date than the default of 10 June, so that the two
    // sorts give different lists: its account 4662 puts it last by account, its date puts it first
    // by date.
    Sql("UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = '2018-06-01' WHERE PAIEMENT_ID = 1");
    struct Cas {
        const char* tri;
        const char* lignes;
    } cas[] = {{"Compte", "3 4661 BANQUE AFFACTURAGE BNP;2 4661 DIVERS CREANCIERS POUR ORDRE;1 4662 LIBRAIRIE DUPONT BNP"},
               {"Date", "1 4662 LIBRAIRIE DUPONT BNP;3 4661 BANQUE AFFACTURAGE BNP;2 4661 DIVERS CREANCIERS POUR ORDRE"}};
    // Payments 2 and 3 have the same account and date, so the payee's name decides between them,
    // and payment 3 comes before payment 2 in both sorts. Column 8 is the bank, replaced by "POUR
    // ORDRE" for type 'O'.
    for (const Cas& c : cas) {
        auto q = dm.DefinirRequeteGrilleVisu(QStringLiteral("0750002B"), QString::fromLatin1(c.tri));
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << QStringLiteral("%1 %2 %3 %4")
                     .arg(q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(3).AsString(), q->Fields(8).AsString());
        EXPECT_EQ(l.join(QLatin1Char(';')).toStdString(), c.lignes) << c.tri;
    }
}

// A RIB is split 5-5-11-2 for mode "1" with a blank zone; another mode, an empty mode or zone 'E'
// leaves it as it is. An IBAN is cut in fours from the left, so 27 characters give six groups and
// a last one of three.
TEST(OrdresDePaiementTexte, RibAndIbanAreRegroupedUnderTheTerritoryRule) {
    const QString rib = QStringLiteral("30004000010000000000112");
    struct Cas {
        const char* mode;
        char zone;
        const char* attendu;
    } cas[] = {{"1", ' ', "30004 00001 00000000001 12"},
               {"1", 'E', "30004000010000000000112"},
               {"99", ' ', "30004000010000000000112"},
               {"", ' ', "30004000010000000000112"}};
    for (const Cas& c : cas)
        EXPECT_EQ(TdmOrdresDePaiement::RibRegroupe(rib, QString::fromLatin1(c.mode), QLatin1Char(c.zone)).toStdString(),
                  c.attendu);
    EXPECT_EQ(TdmOrdresDePaiement::IbanRegroupe(QStringLiteral("FR7630004000010000000000112")).toStdString(),
              "FR76 3000 4000 0100 0000 0000 112");
}

// The tree: the awaiting establishments, then the edited slips and orders newest first; the detail
// grids of its nodes.
TEST_F(OrdresDePaiement, TheTreeListsAwaitingEstablishmentsAndEditedSlipsNewestFirst) {
    // Two runs and one late payment give the tree both its branches: slip 1 with order 1, slip 2
    // with orders 2 and 3, and 0750003C still awaiting. 0750002B has nothing left to issue and
    // must not appear under the awaiting ones.
    manuel(1, "0750002B", "4661", "10.00");
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    manuel(2, "0750002B", "4661", "4.00");
    manuel(3, "0750002B", "4662", "6.00");
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    manuel(4, "0750003C", "4661", "1.00");
    const auto arbre = dm.ConstruireArbre();
    // Declared as a std::function because the lambda calls itself through this name. Each level
    // adds a dot before the text, so one string shows both the order and the depth of the nodes.
    std::function<void(const qor::ledrin::payments::TNoeudArbre&, int, QStringList&)> plat =
        [&](const auto& n, int niveau, QStringList& l) {
            l << QString(niveau, QLatin1Char('.')) + n.texte;
            for (const auto& e : n.enfants) plat(e, niveau + 1, l);
        };
    QStringList l;
    plat(arbre, 0, l);
    EXPECT_EQ(l.join(QLatin1Char('\n')).toStdString(),
              "Les ordres de paiements\n.En attente d'édition\n..Etablissement 0750003C\n.Edités\n..Etablissement 0750002B\n"
              "...N° 2 du 15/06/2018\n....Ordre 3\n....Ordre 2\n...N° 1 du 15/06/2018\n....Ordre 1");
    // Follows the tree down: the edited branch, its first establishment, then the first slip,
    // which is slip 2 as the newest comes first. It is a reference into arbre, which lives until
    // the end of the test.
    const auto& slip = arbre.enfants[1].enfants[0].enfants[0];
    EXPECT_EQ(slip.noeud.numeroBordereau, 2);
    // On a slip node -1 stands for no order number. The two branches are told apart by ordreId, -1
    // for the awaiting one and 0 for the edited one.
    EXPECT_EQ(slip.noeud.numeroOrdre, -1);
    EXPECT_EQ(arbre.enfants[0].noeud.ordreId, -1);
    EXPECT_EQ(arbre.enfants[1].noeud.ordreId, 0);

    // Runs the detail query of a node kind and writes its rows as text. A kind without a grid
    // gives no query at all, reported as "null" to keep it apart from a query without rows, which
    // gives an empty string.
    auto grille = [&](int kind, const QString& e, std::int64_t o, std::int64_t b) {
        auto q = dm.OuvrirDetailOrdres(kind, e, o, b);
        if (!q) return std::string("null");
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList c;
            for (int i = 0; i < q->FieldCount(); ++i) c << q->Fields(i).AsString();
            r << c.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(';')).toStdString();
    };
    const QString college = QStringLiteral("0750002B");
    // Kind 0 gives one row per slip with its total: 4.00 + 6.00 for slip 2 and 10.00 for slip 1.
    // Kind 1 gives the awaiting payments, kind 5 the orders of a slip and kind 6 the payments of
    // an order.
    EXPECT_EQ(grille(0, {}, 0, 0), "0750002B|2|2018-06-15|10.0000;0750002B|1|2018-06-15|10.0000");
    EXPECT_EQ(grille(1, {}, 0, 0), "0750003C||4661|1.0000");
    EXPECT_EQ(grille(2, college, 0, 0), "");
    EXPECT_EQ(grille(5, {}, 0, slip.noeud.bordereauId), "3|4662|6.0000;2|4661|4.0000");
    // Child 1 of the slip is order 2, as order 3 comes first. The comparison stops after 26
    // characters, at the start of the payment's reference, and leaves the remaining columns out of
    // the test.
    EXPECT_EQ(grille(6, {}, slip.enfants[1].noeud.ordreId, 0).substr(0, 26), "LIBRAIRIE DUPONT|4.0000|FA");
    EXPECT_EQ(grille(7, {}, 0, 0), "null");
}

// The pages of an order: at most 8 payments and 18 lines, 3 lines with "Pour le compte de", the
// carry-forward line counting 1 on a page that continues an order; every order on a page of its own.
TEST(PaginationOrdres, PagesHoldEightPaymentsAndEighteenLines) {
    using qor::ledrin::payments::TPMEditionOrdre;
    struct Cas {
        const char* nom;
        std::vector<std::pair<int, bool>> paiements;  // (order, on whose behalf)
        const char* pages;                            // page of each payment, "R" where a carry-forward opens it
    } cas[] = {
        {"9 payments", std::vector<std::pair<int, bool>>(9, {1, false}), "0 0 0 0 0 0 0 0 1R"},
        {"7 on behalf", std::vector<std::pair<int, bool>>(7, {1, true}), "0 0 0 0 0 0 1R"},
        {"12 on behalf", std::vector<std::pair<int, bool>>(12, {1, true}), "0 0 0 0 0 0 1R 1 1 1 1 2R"},
        {"two orders", {{1, false}, {1, false}, {2, false}}, "0 0 1"},
    };
    for (const Cas& c : cas) {
        std::vector<TPMEditionOrdre> l;
        for (const auto& [ordre, pourLeCompte] : c.paiements) {
            TPMEditionOrdre o;
            o.etablissementId = QStringLiteral("0750002B");
            o.ordreId = ordre;
            o.compteNumero = QString::number(ordre);
            o.nomDestinataire = QStringLiteral("BANQUE");
            // "On behalf" is not a flag: it follows from the beneficiary's name differing from the
            // payee's. Equal names give a plain payment.
            o.nomBeneficiaire = pourLeCompte ? QStringLiteral("FOURNISSEUR") : o.nomDestinataire;
            o.montant = qor::Currency::fromUnits(10);
            o.nbPieces = 1;
            l.push_back(o);
        }
        QStringList pages;
        for (const auto& p : qor::ledrin::payments::PaginerOrdres(l))
            pages << QString::number(p.page) + (p.report ? QStringLiteral("R") : QString());
        EXPECT_EQ(pages.join(QLatin1Char(' ')).toStdString(), c.pages) << c.nom;
    }
    // Nine payments left at their default order and account, so they form one order. The ninth
    // opens page 1 and carries forward the eight before it: 8 x 10 = 80.00 and 8 x 2 = 16 pieces.
    // The end-of-order mark is on the last payment of the order, not on the last of a page.
    std::vector<TPMEditionOrdre> l(9);
    for (auto& o : l) {
        o.montant = qor::Currency::fromUnits(10);
        o.nbPieces = 2;
    }
    const auto p = qor::ledrin::payments::PaginerOrdres(l);
    EXPECT_EQ(p[8].reportMontant.toString(2), "80.00");
    EXPECT_EQ(p[8].reportPieces, 16);
    EXPECT_TRUE(p[8].finOrdre);
    EXPECT_FALSE(p[7].finOrdre);
}

// The printed run: 9 payments give 8 then a page opening on "Report" with "TOTAUX   A" at the foot of
// the first; the slip follows with A, B and C; a "PMLOS" order adds the authorising officer.
TEST_F(OrdresDePaiement, ThePrintedOrdersAndSlipReadAsTheForm) {
    Sql("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION) VALUES (90, '0750002B', "
        "1, 'OP', '2018-05-02')");
    Sql("INSERT INTO ORDRES_PAIEMENTS (ORDRE_PAIEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (95, 90, 1)");
    manuel(100, "0750002B", "4661", "1000.00", "B", 3);
    // Puts payment 100 on the earlier order by hand, so it is no longer awaiting and serves only
    // as the amount brought forward: 1000.00 and 3 pieces.
    Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = 95 WHERE PAIEMENT_ID = 100");
    for (int i = 1; i <= 9; ++i) manuel(i, "0750002B", "4661", "10.00");
    manuel(20, "0750002B", "4662", "5.00", "D");
    QStringList pages;
    // The heading is read from the base, then the year and the working date are set by hand, so
    // the printed text does not depend on the day the test runs.
    auto entete = qor::TEntetePage::Lire(poste.dm->MyConnection(), QStringLiteral("0750002B"));
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    ASSERT_EQ(dm.Editer(-1,
                        [&] {
                            // The document is made inside the callback, as in a real preview,
                            // while dm holds the lists of the run. Its text is copied to pages so
                            // that it can be checked after the commit.
                            auto r = qor::ledrin::payments::CreerDocumentOrdres(dm, entete, QStringLiteral("M. AGENT"));
                            pages = pagesPdf(*r);
                            return true;
                        }),
              R::Imprime);
    // Formats an amount as the report does and then simplifies its spaces as pagesPdf does;
    // without that, a separator inside 1000 could differ from the page text.
    const auto M = [](int unites) { return qor::MontantToStr(qor::Currency::fromUnits(unites)).simplified(); };
    // Two pages for the order of nine payments, one for the order on 4662 and one for the slip.
    ASSERT_EQ(pages.size(), 4) << pages.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_EQ(pages[0].count(QStringLiteral("LIBRAIRIE DUPONT")), 8);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("ORDRE DE PAIEMENT")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("TOTAUX A ") + M(80) + QStringLiteral(" 8"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("L'Ordonnateur,")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Report ") + M(80) + QStringLiteral(" 8"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("RAPPEL DES ORDRES ANTERIEURS ") + M(1000) + QStringLiteral(" 3")))
        << pages[1].toStdString();
    // The general total adds the order to the earlier ones on the same account: 1000 + 90 = 1090,
    // with 3 + 9 = 12 pieces.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("TOTAL GENERAL DEPUIS LE 1ER JANVIER ") + M(1090) + QStringLiteral(" 12")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("TOTAUX A")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("L'Ordonnateur,")));
    // The order on 4662 has one payment, to recipient 11 on behalf of beneficiary 2, and it is a
    // "PMLOS" one; the 4661 pages above must not have the officer's block.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Pour le compte de TRAITEUR MARTIN"))) << pages[2].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("L'Ordonnateur,")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("MME PROVISEUR")));
    EXPECT_TRUE(pages[3].contains(QStringLiteral("BORDEREAU JOURNAL DES ORDRES DE PAIEMENT"))) << pages[3].toStdString();
    // The slip takes both accounts: A is 90 + 5 = 95, B is the 1000 of the earlier slip, and C is
    // their sum, 1095.
    for (const QString& t : {QStringLiteral("TOTAL DU BORDEREAU A ") + M(95),
                             QStringLiteral("TOTAL DES BORDEREAUX ANTERIEURS B ") + M(1000),
                             QStringLiteral("TOTAL DES BORDEREAUX EMIS C ") + M(1095), QStringLiteral("L'Ordonnateur,")})
        EXPECT_TRUE(pages[3].contains(t)) << t.toStdString() << "\n" << pages[3].toStdString();
}

// An order on a "PMLOS" account, and its slip, keep the authorising officer's block when the head of
// establishment's name is not known.
TEST_F(OrdresDePaiement, APmlosOrderKeepsTheOfficersBlockWithoutAName) {
    // Blanks the name before the heading is read. The block must depend on the account's function
    // alone, on the order's page as well as on the slip's.
    Sql("UPDATE ETABLISSEMENTS SET CHEF_ETABLISSEMENT = '' WHERE ETABLISSEMENT_ID = '0750002B'");
    manuel(20, "0750002B", "4662", "5.00", "D");
    QStringList pages;
    auto entete = qor::TEntetePage::Lire(poste.dm->MyConnection(), QStringLiteral("0750002B"));
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    ASSERT_EQ(dm.Editer(-1,
                        [&] {
                            auto r = qor::ledrin::payments::CreerDocumentOrdres(dm, entete, QStringLiteral("M. AGENT"));
                            pages = pagesPdf(*r);
                            return true;
                        }),
              R::Imprime);
    ASSERT_EQ(pages.size(), 2) << pages.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("L'Ordonnateur,"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("L'Ordonnateur,"))) << pages[1].toStdString();
}

// The history of edited orders: all, one establishment, one liaison account, by establishment or slip
// date; its combos (own agencies first) and report rows; only the user's establishments.
TEST_F(OrdresDePaiement, TheHistoryListsEditedPaymentsBySelection) {
    using qor::ledrin::payments::TdmHistoOrdresPaiement;
    manuel(1, "0750002B", "4661", "10.00", "B", 2);
    manuel(2, "0750001A", "4662", "20.00", "O", 1);
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    // Moves the college's first slip back to March, so that sorting by date differs from sorting
    // by establishment: payment 1 then comes before payment 2.
    Sql("UPDATE BORDEREAUX SET DATE_EDITION = '2018-03-01' WHERE ETABLISSEMENT_ID = '0750002B' AND ORIGINE = 'OP'");
    manuel(3, "0750002B", "4662", "5.00", "D", 3);
    manuel(4, "0750002B", "4661", "1.00", "B", 1, false);  // still awaiting validation
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    TdmHistoOrdresPaiement h(*poste.dm, kTous);
    const long long c4662 = Compte(QStringLiteral("0750002B"), QStringLiteral("4662"));
    // Takes over the query and frees it on return. The columns kept are the payment, the
    // establishment, the slip, the order and the payee.
    auto lignes = [](std::unique_ptr<qor::db::Query> q) {
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << QStringLiteral("%1:%2:B%3:O%4:%5").arg(q->Fields(0).AsString(), q->Fields(1).AsString(),
                                                         q->Fields(3).AsString(), q->Fields(4).AsString(),
                                                         q->Fields(6).AsString());
        return l.join(QLatin1Char(' ')).toStdString();
    };
    // Kind 0 lists all, kind 1 one establishment, kind 2 one liaison account. The account is an id
    // that belongs to one establishment, so choosing the college's 4662 leaves out payment 2,
    // which is on the 4662 of 0750001A. Kind 2 with -1, no account chosen, lists nothing.
    struct Cas {
        int kind;
        const char* etab;
        int tri;
        long long compte;
        const char* attendu;
    } cas[] = {
        {0, "", 0, -1, "2:0750001A:B1:O1:DIVERS CREANCIERS 1:0750002B:B1:O1:LIBRAIRIE DUPONT 3:0750002B:B2:O2:BANQUE AFFACTURAGE"},
        {0, "", 1, -1, "1:0750002B:B1:O1:LIBRAIRIE DUPONT 2:0750001A:B1:O1:DIVERS CREANCIERS 3:0750002B:B2:O2:BANQUE AFFACTURAGE"},
        {1, "0750002B", 0, -1, "1:0750002B:B1:O1:LIBRAIRIE DUPONT 3:0750002B:B2:O2:BANQUE AFFACTURAGE"},
        {2, "", 0, c4662, "3:0750002B:B2:O2:BANQUE AFFACTURAGE"},
        {2, "", 0, -1, ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(lignes(h.DefinirRequeteGrilleVisuOrdres(c.kind, QString::fromLatin1(c.etab), c.tri, c.compte)), c.attendu)
            << c.kind << " " << c.tri;

    QStringList etabs;
    for (const auto& l : h.RemplirComboEtabs()) etabs << l.texte;
    EXPECT_EQ(etabs.join(QLatin1Char(';')).toStdString(), "0750001A - LYCEE AGENCE;0750002B - COLLEGE VOLTAIRE");
    QStringList comptes;
    for (const auto& l : h.ListeComptesVisu(QStringLiteral("0750002B"))) comptes << l.texte;
    EXPECT_EQ(comptes.join(QLatin1Char(';')).toStdString(), "4661 - Liaison 4661;4662 - Liaison 4662");
    // One row per account of the college: amount, number of orders, number of pieces. Payment 4 is
    // on 4661 but not validated, so its 1.00 is not in the 10.0000.
    auto recap = h.RechercheReportHistoOrdresRecap(QStringLiteral("0750002B"), -1);
    QStringList r;
    for (recap->First(); !recap->Eof(); recap->Next())
        r << QStringLiteral("%1 %2 %3 %4").arg(recap->Fields(2).AsString(), recap->Fields(4).AsString(),
                                               recap->Fields(5).AsString(), recap->Fields(6).AsString());
    EXPECT_EQ(r.join(QLatin1Char(';')).toStdString(), "4661 10.0000 1 2;4662 5.0000 1 3");
    EXPECT_EQ(h.RecupereNbOrdreParCompte({}, c4662).size(), 1u);

    TdmHistoOrdresPaiement seul(*poste.dm, {QStringLiteral("0750001A")});
    EXPECT_EQ(lignes(seul.DefinirRequeteGrilleVisuOrdres(0, {}, 0, -1)), "2:0750001A:B1:O1:DIVERS CREANCIERS");
    EXPECT_EQ(seul.RemplirComboEtabs().size(), 1u);

    // The question is asked for one account of one establishment. 4661 exists in 0750003C too but
    // has no order there, so the answer is false.
    struct Lien {
        const char* etab;
        const char* compte;
        bool existe;
    } liens[] = {{"0750002B", "4661", true}, {"0750002B", "4662", true}, {"0750003C", "4661", false},
                 {"0750002B", "4011", false}};
    for (const Lien& l : liens)
        EXPECT_EQ(qor::ledrin::payments::ExisteOrdresPaiement(
                      poste.dm->MyConnection(),
                      QString::number(Compte(QString::fromLatin1(l.etab), QString::fromLatin1(l.compte)))),
                  l.existe)
            << l.etab << " " << l.compte;
}

// The demonstration base: one slip issued, a "PMLON" and a "PMLOS" payment awaiting; the next run
// numbers slip 2 with orders 2 and 3.
TEST(DemoOrdresDePaiement, TheDemonstrationOrdersGoOnFromTheEditedSlip) {
    // Uses a database of its own, created with the demonstration data, and so needs neither the
    // fixture nor its clean-up. The connection settings are those of the test base with only the
    // database name changed.
    auto& tdb = qor::testing::TestDatabase::Instance();
    const QString base = tdb.CreateExtraDatabase(QStringLiteral("demo_ordres"), qor::schema::CreateOptions{true});
    auto params = tdb.AppParams();
    params.database = base;
    qor::TdmMain main;
    main.OpenConnection(params);
    TdmOrdresDePaiement dm(main, College(), kTous);
    auto q = dm.DefinirRequeteGrilleVisu(QStringLiteral("0750002B"), QStringLiteral("Compte"));
    EXPECT_EQ(q->RecordCount(), 2);
    const auto arbre = dm.ConstruireArbre();
    // Guards the indexes of the next line: under the edited branch there must be exactly one
    // establishment, whose first child is the slip already issued.
    ASSERT_EQ(arbre.enfants[1].enfants.size(), 1u);
    EXPECT_EQ(arbre.enfants[1].enfants[0].enfants[0].texte.toStdString(), "N° 1 du 08/06/2018");
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    QStringList l;
    for (const auto& b : dm.ListeBordereaux())
        l << QStringLiteral("%1/%2/%3").arg(b.numeroBordereau).arg(b.numeroOrdre).arg(b.signature ? 1 : 0);
    // Each item is slip, order and signature: both orders are on slip 2, and the second, on the
    // "PMLOS" account, is the one to be signed.
    EXPECT_EQ(l.join(QLatin1Char(' ')).toStdString(), "2/2/0 2/3/1");
}

// The printed history: one page group per establishment and account with its totals and number of
// orders, then the establishment's recapitulation; nothing when the selection is empty.
TEST_F(OrdresDePaiement, ThePrintedHistoryGivesTotalsAndRecapitulation) {
    using qor::ledrin::payments::TdmHistoOrdresPaiement;
    manuel(1, "0750002B", "4661", "10.00", "B", 2);
    manuel(2, "0750002B", "4662", "20.00", "O", 1);
    manuel(3, "0750001A", "4661", "7.00", "B", 1);
    ASSERT_EQ(dm.Editer(-1, [] { return true; }), R::Imprime);
    TdmHistoOrdresPaiement h(*poste.dm, kTous);
    auto entete = qor::TEntetePage::Lire(poste.dm->MyConnection(), QStringLiteral("0750002B"));
    entete.exercice = 2018;
    // 0750003C has no edited order, so no report is made and the caller gets a null pointer, to be
    // tested before printing. An empty establishment with account -1 selects everything.
    EXPECT_EQ(qor::ledrin::payments::CreerHistoriqueOrdres(h, entete, QStringLiteral("0750003C"), -1), nullptr);
    auto r = qor::ledrin::payments::CreerHistoriqueOrdres(h, entete, QString(), -1);
    ASSERT_TRUE(r);
    const QStringList pages = pagesPdf(*r);
    // One page for 4661 of 0750001A, then one each for 4661 and 4662 of the college. A
    // recapitulation has no page of its own here: it follows the last account of its
    // establishment, on pages 1 and 3.
    ASSERT_EQ(pages.size(), 3) << pages.join(QStringLiteral("\n----\n")).toStdString();
    const auto M = [](int unites) { return qor::MontantToStr(qor::Currency::fromUnits(unites)).simplified(); };
    EXPECT_TRUE(pages[0].contains(QStringLiteral("HISTORIQUE DES ORDRES DE PAIEMENT")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("TOTAUX ") + M(7) + QStringLiteral(" 1 1 ordre(s)"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RECAPITULATIF DES ORDRES DE PAIEMENT")));
    // The college's totals: 10 + 20 = 30, over 2 orders with 2 + 1 = 3 pieces.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("TOTAL DU RECAPITULATIF ") + M(30) + QStringLiteral(" 2 3")))
        << pages[2].toStdString();
    // The recapitulation's heading lines, its column titles and one row per liaison account in them.
    const QString recap = pages[2].mid(pages[2].indexOf(QStringLiteral("RECAPITULATIF DES ORDRES DE PAIEMENT")));
    // The search starts at the recapitulation's title, so the heading lines and the page number
    // found are those it repeats, not those at the top of the page.
    for (const QString& l : {QString::fromUtf8("Académie de"), QStringLiteral("Exercice 2018"), QStringLiteral("Edité le : "),
                             QString::fromUtf8("Page n° 3"),
                             QString::fromUtf8("Compte Libellé Montant Nombre d'ordres Nombre de pièces justificatives"),
                             QStringLiteral("4661 Liaison 4661 ") + M(10) + QStringLiteral(" 1 2"),
                             QStringLiteral("4662 Liaison 4662 ") + M(20) + QStringLiteral(" 1 1")})
        EXPECT_TRUE(recap.contains(l)) << l.toStdString() << "\n" << recap.toStdString();
}
