// Settlements as data: the first and the second settlement of a deposit account stamp exactly the
// payments due; two users settling one account at once; the checks (the payment orders' again inside
// the settlement, against another workstation's validation) and the Banque de France calendar.
#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "db/testing/books_balanced.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/tests/support_payments.h"
#include "platform/db/statement.h"
#include "ledrin/settlement/settlements.h"

using namespace payments_test;
using qor::ledrin::settlement::TdmReglement;

namespace {

// The payments of the fixture belong to this establishment; the deposit account belongs to
// 0750001A.
const QString kCollege = QStringLiteral("0750002B");

// Adds the parent row that internal, manual and external payments share. The three kinds draw
// their ids from this one table, hence the separate ranges used below: 1 to 6, 11 and 12, 21 and
// 22.
void paiement(int id, const char* origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (%1, "
                       "'0750002B', '%2', 2)")
            .arg(id)
            .arg(QString::fromLatin1(origine)));
}

// A line of an internal payment of the college: validated unless told, on account `compte`.
void ligne(int id, const char* compte, const char* differer = "N", const char* reglement = "O", const char* type = "B",
           bool validee = true) {
    // The parent row comes first because the others refer to it. The same id serves the payment
    // and its line, so a test can name either one by a single number, and the default arguments
    // describe a line that is due.
    paiement(id, "I");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, 1)").arg(id));
    // The numbered markers are filled from the lowest up: the id takes both %1, the three texts
    // take %2 to %4 in one pass, then come the account and the date. The date arrives with its own
    // quotes so that NULL can stand in its place.
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DIFFERER, REGLEMENT, "
                       "TYPE_DESTINATAIRE_ID, COMPTE_CG_ID, DATE_VALIDATION) VALUES (%1, %1, 10, '%2', '%3', '%4', %5, %6)")
            .arg(id)
            .arg(QString::fromLatin1(differer), QString::fromLatin1(reglement), QString::fromLatin1(type))
            .arg(Compte(kCollege, QString::fromLatin1(compte)))
            .arg(validee ? QStringLiteral("'2018-06-10'") : QStringLiteral("NULL")));
}

void manuel(int id, const char* compte, const char* liaison = "4011") {
    paiement(id, "M");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, BENEFICIAIRE_PAIEMENT_ID, "
                       "TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, DIFFERER, DATE_VALIDATION) VALUES "
                       "(%1, %1, 20, 1, 'B', %2, %3, 'N', '2018-06-10')")
            .arg(id)
            .arg(Compte(kCollege, QString::fromLatin1(compte)))
            .arg(Compte(kCollege, QString::fromLatin1(liaison))));
}

// No payment account is set here; the tests that sort by account or need the bank file add it
// themselves.
void externe(int id, const char* annule) {
    paiement(id, "E");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, ANNULE, "
                       "DATE_VALIDATION) VALUES (%1, %1, 30, '%2', '2018-06-10')")
            .arg(id)
            .arg(QString::fromLatin1(annule)));
}

// "id:settlement number" of every payment row, settled or not ("-").
QString tampons() {
    // The rows are sorted as text, not as numbers: the digit 1 comes before the colon, so 11:1 and
    // 12:- precede 1:1, and 21:1 precedes 2:-. Expected strings must follow that order. UNION ALL
    // keeps all rows of the three tables.
    return Lignes("SELECT CONCAT(l.LIGNE_PAIEMENT_ID, ':', COALESCE(r.NUMERO, '-')) FROM LIGNES_PAIEMENTS l LEFT JOIN "
                  "REGLEMENTS r ON r.REGLEMENT_ID = l.REGLEMENT_ID UNION ALL SELECT CONCAT(m.PAIEMENT_ID, ':', "
                  "COALESCE(r.NUMERO, '-')) FROM PAIEMENTS_MANUELS m LEFT JOIN REGLEMENTS r ON r.REGLEMENT_ID = "
                  "m.REGLEMENT_ID UNION ALL SELECT CONCAT(x.PAIEMENT_ID, ':', COALESCE(r.NUMERO, '-')) FROM "
                  "PAIEMENTS_EXTERNES x LEFT JOIN REGLEMENTS r ON r.REGLEMENT_ID = x.REGLEMENT_ID ORDER BY 1")
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Ten payments on one deposit account, of which 1, 11 and 21 are due, for 10 + 20 + 30 = 60. The
// others each differ from a due payment by one trait, so a wrong stamp in tampons points to the
// condition that let it through.
class Reglements : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM CALENDRIER_BDF");
        // References to deposit accounts are emptied before the accounts are deleted, so that none
        // is left pointing to a missing row.
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL");
        Sql("UPDATE AGENCES SET CCP_ID = NULL");
        Sql("DELETE FROM COMPTES_DEPOTS");
        // The account starts bare, without RIB, holder or Banque de France codes. Executer does
        // without them; the tests on bank data add what they need.
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE) VALUES (1, '0750001A', 'TRESOR')");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1");
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1)");
        // Payee 1 must exist before the calls below, since the internal and manual payments name
        // it.
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE) VALUES (1, '0750002B', 'F00001', 'PAPETERIE', 'O')");
        ligne(1, "5151");                  // due
        ligne(2, "5151", "O");             // deferred
        ligne(3, "5151", "N", "N");        // paid otherwise
        ligne(4, "5151", "N", "O", "O");   // pour ordre
        ligne(5, "5159");                  // account without transfer
        // The arguments before the last one repeat the defaults, because the validation flag can
        // be reached only by giving them all. Tests validate this line later to obtain a new
        // payment due.
        ligne(6, "5151", "N", "O", "B", false);  // not validated
        manuel(11, "5151");                // due
        manuel(12, "5150");                // account without transfer
        externe(21, "N");                  // due
        externe(22, "O");                  // cancelled
    }
    Poste poste;
    qor::SessionContext ctx = College();
};

}  // namespace

// Settlement 1 takes exactly the payments due; settlement 2 only those validated since.
TEST_F(Reglements, FirstThenSecondSettlementStampExactlyWhatIsDue) {
    TdmReglement dm(*poste.dm, ctx);
    auto arbre = dm.ConstruireArbre();
    // The tree has one node per deposit account in use, under its owner's code, even though the
    // payments are the college's.
    ASSERT_EQ(arbre.size(), 1u) << "the college settles on the agency's account";
    EXPECT_EQ(arbre[0].etablissementId, "0750001A");
    EXPECT_EQ(arbre[0].dernierNumero, 0);
    // Before a first settlement the node already has one entry, the pending one, which stands for
    // what is still due.
    ASSERT_EQ(arbre[0].reglements.size(), 1u);
    EXPECT_EQ(arbre[0].reglements[0].Texte(), "en attente");
    EXPECT_EQ(dm.VisuDetailReglement(1, -1).total.toString(2), "60.00");
    EXPECT_TRUE(dm.ExistePtsAttenteValidation(1));

    const auto premier = dm.Executer(1);
    EXPECT_EQ(premier.numero, 1);
    EXPECT_EQ(tampons().toStdString(), "11:1 12:- 1:1 21:1 22:- 2:- 3:- 4:- 5:- 6:-");
    // The settlement is dated at midnight of the session's work date, not by the clock, which is
    // why a fixed text can be expected.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ETABLISSEMENT_ID, ' ', NUMERO, ' ', DATE_REGLEMENT) FROM REGLEMENTS")),
              "0750001A 1 2018-06-15 00:00:00");

    // The validation is dated a day after the work date and the line is settled all the same:
    // having a date is what counts here, not which one.
    Sql("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-16' WHERE LIGNE_PAIEMENT_ID = 6");
    const auto second = dm.Executer(1);
    EXPECT_EQ(second.numero, 2);
    EXPECT_EQ(tampons().toStdString(), "11:1 12:- 1:1 21:1 22:- 2:- 3:- 4:- 5:- 6:2");
    arbre = dm.ConstruireArbre();
    // The pending entry stays first, followed by the settlements from the newest to the oldest:
    // pending, 2, 1.
    ASSERT_EQ(arbre[0].reglements.size(), 3u);
    EXPECT_EQ(arbre[0].dernierNumero, 2);
    EXPECT_EQ(arbre[0].reglements[1].Texte(), QString::fromUtf8("n° 2 du 15/06/2018"));
    EXPECT_EQ(dm.VisuDetailReglement(1, premier.id).lignes, 3);
    // Nothing left: no empty settlement.
    EXPECT_THROW(dm.Executer(1), qor::EQorError);
    // The refused third attempt leaves no row behind, so no number is used up by it.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 2);
}

// The detail lists read by establishment, payment account, then amount, payee and reference; the
// settlement's in the same order, an establishment's settled payments newest settlement first.
TEST_F(Reglements, DetailListsReadByAccountThenAmount) {
    // The references run against the amounts: Z for 10, A for 20, M for 30. Sorting by reference
    // would give A, M, Z, so the expected order proves that the amount comes first. The external
    // payment is put on account 5151 so that all three share one account and the account does not
    // decide.
    Sql("UPDATE LIGNES_PAIEMENTS SET REFERENCE = 'Z' WHERE LIGNE_PAIEMENT_ID = 1");
    Sql("UPDATE PAIEMENTS_MANUELS SET REFERENCE = 'A' WHERE PAIEMENT_ID = 11");
    Sql(QStringLiteral("UPDATE PAIEMENTS_EXTERNES SET REFERENCE_1 = 'M', COMPTE_PAIEMENT_ID = %1 WHERE PAIEMENT_ID = 21")
            .arg(Compte(kCollege, QStringLiteral("5151"))));
    TdmReglement dm(*poste.dm, ctx);
    // Gives one text per line, with the settlement number, reference and amount, so that a single
    // comparison checks both content and order.
    const auto vus = [](const std::vector<qor::ledrin::settlement::TLigneDetailReglement>& lignes) {
        QStringList r;
        for (const auto& l : lignes) r << QStringLiteral("%1 %2 %3").arg(l.reglementNumero).arg(l.reference, l.montant.toString(2));
        return r.join(QStringLiteral(", ")).toStdString();
    };
    // A payment not yet settled shows 0 as its settlement number.
    EXPECT_EQ(vus(dm.LignesReglement(1, -1)), "0 Z 10.00, 0 A 20.00, 0 M 30.00");
    const auto premier = dm.Executer(1);
    EXPECT_EQ(vus(dm.LignesReglement(1, premier.id)), "1 Z 10.00, 1 A 20.00, 1 M 30.00");
    Sql("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-16' WHERE LIGNE_PAIEMENT_ID = 6");
    dm.Executer(1);
    EXPECT_EQ(vus(dm.LignesEtablissement(QStringLiteral("0750001A"))), "2  10.00, 1 Z 10.00, 1 A 20.00, 1 M 30.00");
}

// Two users settle one account at once: the number is read under lock in the transaction, so the
// second waits and is refused; the first commits number 1 with every payment.
TEST_F(Reglements, TwoSettlementsOfOneAccountOneCommits) {
    // A second connection is needed for a real conflict: InnoDB does not make a transaction wait
    // for its own locks.
    Poste autre;
    TdmReglement premier(*autre.dm, ctx);
    TdmReglement second(*poste.dm, ctx);
    // Stays open until the Commit below, so the second user's whole attempt falls between the
    // creation of the settlement and its commit.
    qor::TransactionGuard t(*autre.dm);
    // The first user's settlement is done step by step, creation and then the stamping of the
    // three kinds of payments, to leave room for the second user in between.
    const auto r = premier.CreerReglement(1, QDateTime(QDate(2018, 6, 15), QTime(0, 0)));
    EXPECT_EQ(r.numero, 1);
    try {
        second.Executer(1);
        ADD_FAILURE() << "two settlements";
    } catch (const qor::EQorError& e) {
        // The exact text matters: the user is told of another user's change, not of a database
        // error.
        EXPECT_EQ(e.Message(), QString::fromUtf8("Les informations que vous manipulez ont été modifiées par un autre "
                                                 "utilisateur et ne peuvent pas être sauvegardées."));
    }
    // Each call returns the number of payments it stamped: one line, one manual and one external
    // payment. A sum of 3 shows that the refused attempt took none of them.
    EXPECT_EQ(premier.MajLignesPaiements(r.id, 1) + premier.MajPaiementsManuels(r.id, 1) +
                  premier.MajPaiementsExternes(r.id, 1),
              3);
    t.Commit();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
    EXPECT_EQ(tampons().toStdString(), "11:1 12:- 1:1 21:1 22:- 2:- 3:- 4:- 5:- 6:-");
}

// A manual payment whose liaison account calls for a payment order stops the settlement.
TEST_F(Reglements, PaymentOrderMissingStopsTheSettlement) {
    // Account 4011 is the liaison account of both manual payments, so giving it this function
    // makes them call for an order. The row is found by account number because the reference id is
    // not known here.
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    TdmReglement dm(*poste.dm, ctx);
    EXPECT_TRUE(dm.ExisteOrdreNonEdite(1));
    try {
        dm.Executer(1);
        ADD_FAILURE() << "settled";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Il reste des ordres de paiements à éditer. Le règlement est impossible."));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    // An id in this column is enough for the payment to stop counting as waiting for its order.
    Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = 1");
    EXPECT_FALSE(dm.ExisteOrdreNonEdite(1));
}

// The check passes on this workstation; before its settlement begins, another workstation validates
// a manual payment whose order is still to be printed. The settlement checks again inside its
// transaction and is refused: the payment is not settled without its order.
TEST_F(Reglements, PaymentValidatedMeanwhileWithoutItsOrderStopsTheSettlement) {
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    // Without a validation date the manual payments do not count as orders to print, which lets
    // the first check pass although neither has an order.
    Sql("UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = NULL");  // both still to validate
    Poste autre;
    TdmReglement dm(*poste.dm, ctx);
    ASSERT_FALSE(dm.ExisteOrdreNonEdite(1));
    // Proves that the callback ran; without it, the refusal could come from something else than
    // the change made in between.
    bool valide = false;
    // Called by ExecuterReglement between its first checks and its settlement. The update goes
    // through the other connection and is committed before returning: left open, it would hold a
    // lock on payment 11 that the second check would run into. The callback refers to local
    // variables, so it must not be called after this test ends.
    dm.apresControles = [&] {
        qor::TransactionGuard t(*autre.dm);
        qor::db::Run(autre.dm->MyConnection(),
                     QStringLiteral("UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = '2018-06-15' WHERE PAIEMENT_ID = 11"));
        t.Commit();
        valide = true;
    };
    qor::ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    // Paper orders need no folder, so no file can be the cause of the refusal.
    d.mode = qor::ledrin::settlement::TModeReglement::Papier;
    d.presentation = QDate(2018, 6, 18);
    try {
        dm.ExecuterReglement(d);
        ADD_FAILURE() << "settled: " << tampons().toStdString();
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Il reste des ordres de paiements à éditer. Le règlement est impossible."));
    }
    EXPECT_TRUE(valide);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    EXPECT_EQ(tampons().toStdString(), "11:- 12:- 1:- 21:- 22:- 2:- 3:- 4:- 5:- 6:-");
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

TEST_F(Reglements, BanqueDeFranceCalendar) {
    Sql("INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT) VALUES ('2018-06-18', 'O'), ('2018-06-16', 'F'), "
        "('2018-06-19', 'I')");
    TdmReglement dm(*poste.dm, ctx);
    struct Cas {
        QDate date;
        char statut;
    };
    // The date without a row comes back as F: a calendar that has not been filled in closes the
    // day instead of opening it.
    for (const Cas& c : {Cas{QDate(2018, 6, 18), 'O'}, Cas{QDate(2018, 6, 16), 'F'}, Cas{QDate(2018, 6, 19), 'I'},
                         Cas{QDate(2018, 6, 20), 'F'}})
        EXPECT_EQ(dm.StatutCalendrierBDF(c.date), QLatin1Char(c.statut)) << c.date.toString().toStdString();
}

using qor::ledrin::settlement::TRgltBRE;

// The class a payment is settled in, by its mode's two classes and the banking places compared.
TEST(ClasseDeReglement, ChosenByBranchOrPostalCentre) {
    // Both are in the compact form of 23 characters: bank on 5, branch on 5, account on 11, key on
    // 2. The deposit account has branch 00001; the postal account number ends in 003.
    const QString depot = QStringLiteral("30004000010000000000112");
    const QString ccp = QStringLiteral("20041000010000000000321");
    struct Cas {
        int surPlace, externe;
        const char* rib;
        int attendu;
        const char* libelle;
    };
    // With classes 6 and 7 the branch decides, not the bank: 10107 00001 gives 6 although the bank
    // differs, and 30004 00002 gives 7 although the bank is the same. With 3 and 4 the end of the
    // postal account number decides: 003 gives 3, 099 gives 4. The RIB that leads 6/7 to 7 leaves
    // 1/5 in 1. The last case has no RIB, and its two classes are equal.
    for (const Cas& c : {Cas{6, 7, "10107000019999999999944", 6, "Dans la place"},
                         Cas{6, 7, "30004000029999999999944", 7, "Hors la place"},
                         Cas{6, 2, "30004000029999999999944", 2, "Hors la place"},
                         Cas{3, 4, "20041999999999999900344", 3, "Dans la place"},
                         Cas{3, 4, "20041999999999999909944", 4, "Hors la place"},
                         Cas{1, 5, "30004000029999999999944", 1, "Dans la place"},
                         Cas{98, 98, "", 98, "Dans la place"}}) {
        TRgltBRE r;
        r.classementSurPlace = c.surPlace;
        r.classementExterne = c.externe;
        r.libelleSurPlace = QStringLiteral("Dans la place");
        r.libelleExterne = QStringLiteral("Hors la place");
        r.rib = QString::fromLatin1(c.rib);
        // Classer and Rib23 are static and need no connection, so this test runs without the
        // fixture. Classer writes the class and its label into the payment, and the label must
        // follow the class chosen.
        TdmReglement::Classer(r, depot, ccp);
        EXPECT_EQ(r.classement, c.attendu) << c.surPlace << "/" << c.externe << " " << c.rib;
        EXPECT_EQ(r.libelleClassement, c.libelle) << c.rib;
    }
    // With M the spaces are taken out and 23 characters remain, and a RIB already compact is
    // unchanged. With E the text is returned as it is, spaces included.
    EXPECT_EQ(TdmReglement::Rib23("30004 00001 00000000001 12", QLatin1Char('M')), depot);
    EXPECT_EQ(TdmReglement::Rib23("30004 00001 00000000001 12", QLatin1Char('E')), "30004 00001 00000000001 12");
    EXPECT_EQ(TdmReglement::Rib23(depot, QLatin1Char('M')), depot);
}

// The deposit account's Banque de France data, the SEPA setting and the agency's postal account.
TEST_F(Reglements, BanqueDeFranceInformation) {
    Sql("DELETE FROM TENEURS_COMPTES");
    Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (5, 'DDFIP PARIS', '0750000', "
        "'FR7630001007941234567890185')");
    Sql("UPDATE COMPTES_DEPOTS SET RIB = '30004 00001 00000000001 12', TENEUR_ID = 5 WHERE COMPTE_DEPOT_ID = 1");
    // The owner of the deposit account gets a name of its own so that the name expected at the
    // end, COLLEGE VOLTAIRE, can only come from the establishment passed to InfoBDFOK.
    Sql("UPDATE ETABLISSEMENTS SET PATRONYME_ABREGE = 'LYC AGENCE' WHERE ETABLISSEMENT_ID = '0750001A'");
    TdmReglement dm(*poste.dm, ctx);
    struct Cas {
        // These texts go into the SQL as they stand, so they carry their own quotes or are the
        // word NULL.
        const char *guichet, *remettant, *sepa;
        bool ccp;
        bool banque, postal;
    };
    // Without SEPA both Banque de France codes are needed, and a code made of blanks counts as
    // missing. With SEPA the bank answer is true even without them. The postal answer is true in
    // the cases where the agency has a postal account.
    for (const Cas& c : {Cas{"NULL", "NULL", "N", false, false, false}, Cas{"'75000'", "'  '", "N", false, false, false},
                         Cas{"'75000'", "'123456'", "N", false, true, false},
                         Cas{"'75000'", "'123456'", "N", true, true, true}, Cas{"NULL", "NULL", "O", false, true, false},
                         Cas{"NULL", "NULL", "O", true, true, true}}) {
        Sql(QStringLiteral("UPDATE COMPTES_DEPOTS SET GUICHET_BDF = %1, REMETTANT_BDF = %2 WHERE COMPTE_DEPOT_ID = 1")
                .arg(QString::fromLatin1(c.guichet), QString::fromLatin1(c.remettant)));
        Sql(QStringLiteral("UPDATE CONSTANTES SET SEPA = '%1'").arg(QString::fromLatin1(c.sepa)));
        // The agency lets go of the postal account before that account is deleted. Doing this in
        // each round keeps a case from inheriting the postal account of the one before.
        Sql("UPDATE AGENCES SET CCP_ID = NULL");
        Sql("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 2");
        if (c.ccp) {
            Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, LIBELLE, EMETTEUR) VALUES (2, "
                "'0750001A', '20041 00001 00000000003 21', 'CCP PARIS', '412345')");
            Sql("UPDATE AGENCES SET CCP_ID = 2 WHERE AGENCE_ID = '0750001A'");
        }
        const std::string cas = std::string(c.guichet) + c.remettant + c.sepa + (c.ccp ? " ccp" : "");
        // The first argument chooses the question: 1 for the bank data, 2 for the postal account.
        EXPECT_EQ(dm.InfoBDFOK(1, 1, kCollege), c.banque) << cas;
        EXPECT_EQ(dm.InfoBDFOK(2, 1, kCollege), c.postal) << cas;
    }
    // Read after the last case, which has a postal account, so the postal fields are filled too.
    // Both RIBs come out in 23 characters although they are stored with spaces.
    const auto& x = dm.Contexte();
    // The outer parentheses keep the commas of the braced list from being taken as separators
    // between the macro's arguments.
    EXPECT_EQ((QStringList{x.rib23, x.libelle, x.teneurLibelle, x.teneurCodique, x.patronyme, x.ccpRib23, x.ccpLibelle,
                           x.ccpEmetteur}
                   .join(QLatin1Char('|'))
                   .toStdString()),
              "30004000010000000000112|TRESOR|DDFIP PARIS|0750000|COLLEGE VOLTAIRE|20041000010000000000321|CCP "
              "PARIS|412345");
    Sql("UPDATE CONSTANTES SET SEPA = 'N'");
}

namespace {

// A mode of payment with its two settlement classes (null when 0).
void mode(int id, int surPlace, int externe) {
    // Gives either NULL or the number as text, to be put into the SQL without quotes.
    const auto classe = [](int c) { return c == 0 ? QStringLiteral("NULL") : QString::number(c); };
    // The classes are created before the mode that names them. IGNORE leaves a class already in
    // the base as it is, label included, and also covers a mode whose two classes are the same.
    for (int c : {surPlace, externe})
        if (c != 0)
            Sql(QStringLiteral("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (%1, "
                               "'Classe %1')")
                    .arg(c));
    // QString::arg replaces all occurrences of a marker, so the id fills both the key and the
    // label, and each class fills both the insert and the update.
    Sql(QStringLiteral("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE) "
                       "VALUES (%1, 'MODE %1', %2, %3) ON DUPLICATE KEY UPDATE CLASSEMENT_SUR_PLACE = %2, "
                       "CLASSEMENT_EXTERNE = %3")
            .arg(id)
            .arg(classe(surPlace), classe(externe)));
}

}  // namespace

// A payment to settle whose mode lacks a class, or of a postal-transfer mode; a deferred one is not.
TEST_F(Reglements, ClassesAndPostalTransfersOfThePaymentsToSettle) {
    // Mode 61 lacks its external class, mode 62 has the postal classes 3 and 4, and mode 63 has
    // class 1 on both sides. Mode 63 is the neutral one: when all payments use it, both checks
    // answer false.
    mode(61, 1, 0);
    mode(62, 3, 4);
    mode(63, 1, 1);
    TdmReglement dm(*poste.dm, ctx);
    Sql("UPDATE LIGNES_PAIEMENTS SET MODE_PAIEMENT_ID = 63");
    Sql("UPDATE PAIEMENTS_MANUELS SET MODE_PAIEMENT_ID = 63");
    EXPECT_FALSE(dm.ExisteClassRgltVide());
    // -1 asks about the payments still to settle, a settlement id about those it has paid.
    EXPECT_FALSE(dm.ExisteRgltCCP(-1));
    struct Cas {
        const char *table, *cle;
        int id, mode;
        bool vide, ccp;
    };
    for (const Cas& c : {Cas{"LIGNES_PAIEMENTS", "LIGNE_PAIEMENT_ID", 2, 61, false, false},  // deferred
                         Cas{"LIGNES_PAIEMENTS", "LIGNE_PAIEMENT_ID", 3, 62, false, false},  // paid otherwise
                         Cas{"LIGNES_PAIEMENTS", "LIGNE_PAIEMENT_ID", 6, 62, false, false},  // not validated
                         Cas{"LIGNES_PAIEMENTS", "LIGNE_PAIEMENT_ID", 1, 61, true, false},
                         Cas{"LIGNES_PAIEMENTS", "LIGNE_PAIEMENT_ID", 1, 62, false, true},
                         Cas{"PAIEMENTS_MANUELS", "PAIEMENT_ID", 11, 61, true, false},
                         Cas{"PAIEMENTS_MANUELS", "PAIEMENT_ID", 12, 62, false, true}}) {
        // All modes go back to 63 before each case, otherwise the payment changed by the previous
        // case would still set off a check.
        Sql("UPDATE LIGNES_PAIEMENTS SET MODE_PAIEMENT_ID = 63");
        Sql("UPDATE PAIEMENTS_MANUELS SET MODE_PAIEMENT_ID = 63");
        Sql(QStringLiteral("UPDATE %1 SET MODE_PAIEMENT_ID = %2 WHERE %3 = %4")
                .arg(QString::fromLatin1(c.table))
                .arg(c.mode)
                .arg(QString::fromLatin1(c.cle))
                .arg(c.id));
        EXPECT_EQ(dm.ExisteClassRgltVide(), c.vide) << c.table << " " << c.id;
        EXPECT_EQ(dm.ExisteRgltCCP(-1), c.ccp) << c.table << " " << c.id;
    }
    // Settled, the postal transfer is the settlement's.
    Sql("UPDATE PAIEMENTS_MANUELS SET MODE_PAIEMENT_ID = 63");
    Sql("UPDATE LIGNES_PAIEMENTS SET MODE_PAIEMENT_ID = 62 WHERE LIGNE_PAIEMENT_ID = 1");
    const auto r = dm.Executer(1);
    EXPECT_FALSE(dm.ExisteRgltCCP(-1));
    EXPECT_TRUE(dm.ExisteRgltCCP(r.id));
    // An id that no settlement has gives false, not an error.
    EXPECT_FALSE(dm.ExisteRgltCCP(r.id + 1));
    // The list of settlements and the owner's settled payments.
    const auto liste = dm.VisuReglements();
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].etablissementId, "0750001A");
    EXPECT_EQ(liste[0].numero, 1);
    const auto agence = dm.VisuDetailEtablissement(QStringLiteral("0750001A"));
    // The three settled payments are found under the owner of the deposit account. The college,
    // which issued them, has none under its own code.
    EXPECT_EQ(agence.lignes, 3);
    EXPECT_EQ(agence.total.toString(2), "60.00");
    EXPECT_EQ(dm.VisuDetailEtablissement(kCollege).lignes, 0);
}

// The bank file's payments on the slips: due ones then the settlement's, each in its class, in the
// order of class, bank code and payee.
TEST_F(Reglements, BankFilePaymentsInTheSlipsOrder) {
    // Mode 66 sends a payment to class 6 or 7 according to the branch; mode 65 gives class 5 in
    // both cases.
    mode(66, 6, 7);
    mode(65, 5, 5);
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMECR' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '5151'");
    // The codes complete the account for InfoBDFOK, and branch 00001 is the one the payments' RIBs
    // are compared with.
    Sql("UPDATE COMPTES_DEPOTS SET RIB = '30004 00001 00000000001 12', GUICHET_BDF = '75000', REMETTANT_BDF = '123456' "
        "WHERE COMPTE_DEPOT_ID = 1");
    // The recipient has another name and another town than payee 1, so the slip shows which of the
    // two each column takes.
    Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, VILLE) "
        "VALUES (9, 1, 'AFFACTURAGE', 'LYON')");
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET VILLE = 'PARIS' WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    // Line 1: a mandate paid in the deposit account's place; line 6, validated: to the recipient
    // elsewhere; line 2: deferred, never in the file.
    Sql("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, PAIEMENT_ID, "
        "ETAT_ECRITURE) VALUES (1, '0750002B', 10, 'MANDAT 2018 BORD 0007 00042', 'MD', 1, 'OK'), (6, '0750002B', 10, "
        "'MANDAT 2018 BORD 0007 00043', 'MD', 6, 'OK'), (2, '0750002B', 10, 'MANDAT 2018 BORD 0007 00044', 'MD', 2, "
        "'OK')");
    Sql("UPDATE LIGNES_PAIEMENTS SET MODE_PAIEMENT_ID = 66, RIB = '10107000019999999999944', REFERENCE = 'FACT 1' WHERE "
        "LIGNE_PAIEMENT_ID IN (1, 2)");
    // Branch 00002 differs from the deposit account's and gives class 7. Type D makes the
    // recipient the one paid: AFFACTURAGE in LYON, with PAPETERIE still shown as the payee.
    Sql("UPDATE LIGNES_PAIEMENTS SET MODE_PAIEMENT_ID = 66, RIB = '10107000029999999999944', REFERENCE = 'FACT 6', "
        "DATE_VALIDATION = '2018-06-10', TYPE_DESTINATAIRE_ID = 'D', DESTINATAIRE_PAIEMENT_ID = 9 WHERE LIGNE_PAIEMENT_ID "
        "= 6");
    Sql("UPDATE PAIEMENTS_MANUELS SET MODE_PAIEMENT_ID = 65, RIB = '10107000019999999999955', REFERENCE = 'MAN 11' WHERE "
        "PAIEMENT_ID = 11");
    // The update touches both external payments; 22 stays off the slips because it is cancelled.
    // The bank details are given as an IBAN, with no mode of payment.
    Sql(QStringLiteral("UPDATE PAIEMENTS_EXTERNES SET COMPTE_PAIEMENT_ID = %1, IBAN = 'FR7610107001011234567890129', "
                       "DESTINATAIRE = 'SOCIETE EXTERNE', REFERENCE_1 = 'EXT 21', REFERENCE_2 = 'LOT 3'")
            .arg(Compte(kCollege, "5151")));
    TdmReglement dm(*poste.dm, ctx);
    ASSERT_TRUE(dm.InfoBDFOK(1, 1, kCollege));
    // Joins the fields of a payment with bars and the payments with line ends, so one text
    // comparison covers the content, the order and the number of rows.
    const auto bre = [&](bool parBeneficiaire, std::int64_t reglement) {
        QStringList r;
        for (const TRgltBRE& b : dm.ChargerListeBRE(parBeneficiaire, 1, reglement, true))
            r << QStringList{b.origine,     QString::number(b.classement), b.libelleClassement, b.numeroMandat,
                             b.destinataire, b.beneficiaire,                b.ville,             b.reference,
                             b.reference2,  b.montant.toString(2)}
                     .join(QLatin1Char('|'));
        return r.join(QLatin1Char('\n')).toStdString();
    };
    // The label is read from the base because a class that was already there keeps its own label
    // and not the one given by mode.
    const auto libelle = [](int c) {
        return Texte(QStringLiteral("SELECT LIBELLE FROM CLASSEMENTS_REGLEMENTS WHERE CLASSEMENT_REGLEMENT_ID = %1").arg(c))
            .toStdString();
    };
    // The mandate number is the last part of the reference of its entry: MANDAT 2018 BORD 0007
    // 00042 gives 00042. Manual and external payments have none, which leaves that column empty.
    const std::string attendu =
        "M|5|" + libelle(5) + "||PAPETERIE|PAPETERIE|PARIS|MAN 11||20.00\n"
        "I|6|" + libelle(6) + "|00042|PAPETERIE|PAPETERIE|PARIS|FACT 1||10.00\n"
        "I|7|" + libelle(7) + "|00043|AFFACTURAGE|PAPETERIE|LYON|FACT 6||10.00\n"
        "E|98|Autres bancaires||SOCIETE EXTERNE|SOCIETE EXTERNE||EXT 21|LOT 3|30.00";
    EXPECT_EQ(bre(false, -1), attendu);
    // The four payments are in four different classes, so the class alone settles the order and
    // both ways of sorting agree.
    EXPECT_EQ(bre(true, -1), attendu);
    // Settled: the same payments from the settlement, none due any more; not in the paper orders' list.
    const auto r = dm.Executer(1);
    EXPECT_EQ(bre(false, -1), "");
    EXPECT_EQ(bre(false, r.id), attendu);
    // The last argument chooses between the bank file's list and that of the paper orders; these
    // payments appear in the first one alone.
    EXPECT_EQ(dm.ChargerListeBRE(false, 1, r.id, false).size(), 0u);
}

// The payments due that no settlement can pay as things stand say what they miss, the first missing
// piece first; once the deposit account is complete nothing is left out.
TEST_F(Reglements, PaymentsLeftOutSayWhatTheyMiss) {
    Sql("DELETE FROM TENEURS_COMPTES");
    // The holder starts with an empty codique and is not yet attached to the deposit account: the
    // first two cases complete it step by step.
    Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (5, 'DDFIP PARIS', '', "
        "'FR7630001000010000000000147')");
    struct Cas {
        const char* nom;
        QString sql;
        QString raison;  // '' when nothing is left out
    };
    // The cases build on one another, each statement staying in force for the next, so their order
    // matters. At first the holder and the Banque de France codes are both missing, but only the
    // holder is told. The last case then takes the account away from the college alone.
    const std::vector<Cas> cas = {
        {"no holder", {}, QString::fromUtf8("son compte de dépôt n'a pas de teneur de compte")},
        {"holder without codique", QStringLiteral("UPDATE COMPTES_DEPOTS SET TENEUR_ID = 5"),
         QString::fromUtf8("le codique ou l'IBAN du teneur de compte manque")},
        {"no Banque de France codes", QStringLiteral("UPDATE TENEURS_COMPTES SET CODIQUE = '0750000'"),
         QString::fromUtf8("les codes Banque de France (guichet, remettant) du compte de dépôt manquent")},
        {"complete", QStringLiteral("UPDATE COMPTES_DEPOTS SET GUICHET_BDF = '75000', REMETTANT_BDF = '123456'"), {}},
        {"no deposit account",
         QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL WHERE ETABLISSEMENT_ID = '0750002B'"),
         QString::fromUtf8("l'établissement n'a pas de compte de dépôt")},
    };
    TdmReglement dm(*poste.dm, ctx);
    for (const Cas& c : cas) {
        if (!c.sql.isEmpty()) Sql(c.sql);
        // The same dm serves all the cases, so the answer must be read from the base at each call.
        const auto ecartes = dm.PaiementsEcartes();
        if (c.raison.isEmpty()) {
            EXPECT_TRUE(ecartes.empty()) << c.nom;
            // With no payment left out the text is empty, without a heading.
            EXPECT_EQ(dm.TexteEcartes(ecartes), QString()) << c.nom;
            continue;
        }
        // The payments are grouped by establishment: one entry for the college, not one per
        // payment.
        ASSERT_EQ(ecartes.size(), 1u) << c.nom;
        EXPECT_EQ(ecartes[0].etablissementId, kCollege) << c.nom;
        EXPECT_EQ(ecartes[0].nombre, 3) << c.nom << ": the line, the manual and the external payment due";
        EXPECT_EQ(ecartes[0].total.toString(2), "60.00") << c.nom;
        EXPECT_EQ(ecartes[0].raison, c.raison) << c.nom;
        // The text carries the number, the total and the reason together, so the user can tell
        // which sum is held back and why.
        EXPECT_TRUE(dm.TexteEcartes(ecartes).contains(QStringLiteral("3 paiements (60.00) : ") + c.raison))
            << dm.TexteEcartes(ecartes).toStdString();
    }
}

// Another workstation holds a manual payment of the account (it prints its payment order) while the
// settlement checks the orders again under lock: the wait ends in message 240, the server's words in
// the log only; nothing is settled.
TEST_F(Reglements, ALockMetByTheOrdersCheckIsTold240) {
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMLON' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '4011'");
    // All manual payments have their order, so the missing order cannot be what refuses the run;
    // the lock is left as the cause.
    Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = 1");
    TdmReglement dm(*poste.dm, ctx);
    ASSERT_FALSE(dm.ExisteOrdreNonEdite(1));
    // InnoDB waits 50 seconds by default. The setting is made on the connection that will wait,
    // and for its session only.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    Poste autre;
    // Never committed: it holds the lock during the whole run and is undone at the end of the
    // test.
    qor::TransactionGuard t(*autre.dm);
    // The changed row stays locked. An ordinary InnoDB read would not wait for it; the check made
    // inside the settlement does, because it locks the rows it reads.
    qor::db::Run(autre.dm->MyConnection(),
                 QStringLiteral("UPDATE PAIEMENTS_MANUELS SET REFERENCE = 'OP 1' WHERE PAIEMENT_ID = 11"));
    qor::ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = qor::ledrin::settlement::TModeReglement::Papier;
    d.presentation = QDate(2018, 6, 18);
    // Emptied so that the search below sees nothing but what this run has logged.
    poste.log.clear();
    try {
        dm.ExecuterReglement(d);
        ADD_FAILURE() << "settled: " << tampons().toStdString();
    } catch (const qor::EQorError& e) {
        // The message is fetched by its number, so the test does not depend on its wording.
        EXPECT_EQ(e.Message(), poste.dm->GetMessageTexte(240));
    }
    // The prefix is 77 characters long, so a size above 80 shows that something follows it: the
    // cause given by the server.
    EXPECT_TRUE(std::any_of(poste.log.begin(), poste.log.end(), [](const auto& l) {
        return l.tag == QStringLiteral("TdmReglement.ExisteOrdreNonEdite") &&
               l.texte.startsWith(QString::fromUtf8("LEDRIN : Erreur lors de la vérification des ordres de paiements "
                                                    "non édités : ")) &&
               l.texte.size() > 80;
    })) << "the server's words in the log";
    // The connection must be out of its transaction after the refusal, otherwise the workstation
    // would keep its locks and its next work would join the failed one.
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
}
