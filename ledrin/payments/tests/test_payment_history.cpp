// The payment history: each search kind over manual payments, mandate and cash-office lines and
// external payments; "%" and "_" typed in a word matching only themselves; an IBAN finding its RIB;
// the period's bounds and class 4 left out; the user's establishments only; the combos; the XML and
// dBase extractions read back by outside tools.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/bank_identifiers.h"
#include "framework/globals.h"
#include "ledrin/payments/payment_history.h"
#include "ledrin/payments/tests/support_payments.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

// Fills the shared test database with eleven numbered payments and checks which of them each
// search, combo and extraction gives back. Small SQL helpers write the rows, the fixture's SetUp
// calls them before each test, and the tests then ask a TDmHistoPaiements built on the fixture's
// connection. Expected results are strings of payment ids in list order, so one comparison checks
// both the selection and the sort. A payment's id also numbers its child rows and its reference:
// payment 6 is "REF 6" and "BUD 6". Changing a payment in SetUp therefore changes the expected
// strings of several tests.
const QString kRib = QStringLiteral("30004000010000000000112");
const QStringList kTous{QStringLiteral("0750001A"), QStringLiteral("0750002B"), QStringLiteral("0750003C")};

// Separates a null QString from an empty one: QString() becomes the SQL word NULL, while an empty
// but non-null string becomes ''. Payments created without bank data thus hold NULL in RIB and
// IBAN.
QString q(const QString& s) { return s.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(s); }

// Writes the parent row that the manual, internal and external rows point to, so it is called
// before the child row is inserted. The origin letter goes with the child table: 'M' for manual,
// 'I' for internal, 'E' for external.
void Paiement(int id, const char* etab, char origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (%1, '%2', '%3')")
            .arg(id)
            .arg(QString::fromLatin1(etab))
            .arg(QChar::fromLatin1(origine)));
}

// Filled by position in SetUp, so the order of the fields matters. A dest of 0 means no recipient
// and is stored as NULL. The trailing defaults give a payment from account 5151 without bank data
// and with SEPA at 'N'; a case that needs an IBAN must therefore also spell out the account and
// the RIB before it.
struct Manuel {
    int id;
    const char* etab;
    char type;
    int benef, dest;
    const char* montant;
    const char* date;  // nullptr: awaiting validation
    const char* paiement = "5151";
    QString rib = QString(), iban = QString(), sepa = QStringLiteral("N");
};
// The payment account comes from the struct, but the liaison account is 4011 for all manual
// payments. Payment 4, paid from account "4011", is the one that tests the class 4 rule: the class
// of the payment account excludes it, since the others have a class 4 liaison account too and are
// listed.
void AjouterManuel(const Manuel& m) {
    Paiement(m.id, m.etab, 'M');
    const QString e = QString::fromLatin1(m.etab);
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                       "BENEFICIAIRE_PAIEMENT_ID, DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, "
                       "COMPTE_LIAISON_ID, DATE_VALIDATION, RIB, IBAN, SEPA) VALUES (%1, %1, %2, 'REF %1', %3, %4, '%5', "
                       "%6, %7, %8, %9, %10, '%11')")
            .arg(m.id)
            .arg(QString::fromLatin1(m.montant))
            .arg(m.benef)
            .arg(m.dest ? QString::number(m.dest) : QStringLiteral("NULL"))
            .arg(QChar::fromLatin1(m.type))
            .arg(Compte(e, QString::fromLatin1(m.paiement)))
            .arg(Compte(e, QStringLiteral("4011")))
            .arg(m.date ? q(QString::fromLatin1(m.date)) : QStringLiteral("NULL"), q(m.rib), q(m.iban), m.sepa));
}

// An internal payment of one line: a mandate ("MD") or a cash-office replenishment ("RG").
void AjouterInterne(int id, const char* ecrcod, char type, int benef, int dest, const char* montant, const char* date,
                    const char* facture) {
    const QString e = QStringLiteral("0750002B");
    Paiement(id, "0750002B", 'I');
    // The five values go in through one arg call, which replaces all markers in a single pass.
    // Invoice "FAC_2018%1" needs this: with chained calls its own "%1" would be taken for a marker
    // and overwritten by the next value.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, "
                       "NO_FACTURE, PAIEMENT_ID, COMPTE_LIAISON_PAIEMENT_ID) VALUES (%1, '0750002B', %2, 'BUD %1', '%3', "
                       "'%4', %1, %5)")
            .arg(QString::number(id), QString::fromLatin1(montant), QString::fromLatin1(ecrcod),
                 QString::fromLatin1(facture), QString::number(Compte(e, QStringLiteral("4011")))));
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, %2)").arg(id).arg(benef));
    // The line carries the date, payee, amount and payment account 5151, while the budget
    // operation above holds the invoice, the budget reference and liaison account 4011. A row of
    // the history joins the two: payment 6 shows "BUD 6" and 4011 from one, 5151 and its recipient
    // from the other.
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, DATE_VALIDATION, "
                       "BENEFICIAIRE_PAIEMENT_ID, DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, MONTANT, COMPTE_CG_ID, "
                       "REFERENCE) VALUES (%1, %1, '%2', %3, %4, '%5', %6, %7, 'REF %1')")
            .arg(id)
            .arg(QString::fromLatin1(date))
            .arg(benef)
            .arg(dest ? QString::number(dest) : QStringLiteral("NULL"))
            .arg(QChar::fromLatin1(type))
            .arg(QString::fromLatin1(montant))
            .arg(Compte(e, QStringLiteral("5151"))));
}

// Base of the tests here: known payments in the database, plus ids() to turn a search into a
// comparable string. Googletest builds a new fixture object for each test, so each one gets its
// own Poste and freshly written rows.
class HistoPaiements : public ::testing::Test {
  protected:
    void SetUp() override {
        // Links are undone from the payment towards the slip: payments let go of their orders,
        // then the orders are deleted, then their slips. In this order no step leaves a row
        // pointing at a deleted one.
        Sql("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = NULL");
        Sql("DELETE FROM ORDRES_PAIEMENTS");
        Sql("DELETE FROM BORDEREAUX WHERE ORIGINE = 'OP'");
        PreparerBase();
        // The two similar names are a trap for wildcards. Typed as "100%_d", an unescaped search
        // would also match "100XXD", since "%" and "_" would stand for the X's, and would add
        // payments 3 and 5 to the expected "1 2 6".
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE) "
            "VALUES (1, '0750002B', '90001B', 'Librairie 100%_Dupont'), (2, '0750002B', '90002C', 'LIBRAIRIE 100XXDUPONT'), "
            "(3, '0750001A', '90003D', 'PAPETERIE CENTRALE')");
        Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE) "
            "VALUES (10, 1, 'IMPRIMERIE MARTIN')");
        // Payments 1 and 2 hold the same account, one as a RIB and the other as the IBAN computed
        // from it. A search by either form must return both.
        AjouterManuel({1, "0750002B", 'B', 1, 0, "95", "2018-03-01", "5151", kRib});
        AjouterManuel({2, "0750002B", 'D', 1, 10, "20", "2018-03-02", "5151", QString(), CalculerIBAN(kRib),
                       QStringLiteral("O")});
        AjouterManuel({3, "0750002B", 'O', 2, 0, "30", "2018-03-03"});
        AjouterManuel({4, "0750002B", 'B', 1, 0, "40", "2018-02-04", "4011"});  // class 4: never listed
        AjouterInterne(5, "MD", 'B', 2, 0, "50", "2018-04-01", "FAC_2018%1");
        AjouterInterne(6, "MD", 'D', 1, 10, "60", "2018-04-02", "FAC 2018 X1");
        AjouterInterne(7, "RG", 'O', 3, 0, "70", "2018-04-03", "FAC RG");
        Paiement(8, "0750002B", 'E');
        // The external payment has a free-text payee and no beneficiary id. Its name equals that
        // of beneficiary 1, which is how a search on that beneficiary comes to include payment 8.
        Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, DATE_VALIDATION, MONTANT, "
                           "REFERENCE_1, DESTINATAIRE, COMPTE_PAIEMENT_ID) VALUES (8, 8, '2018-05-01', 80, 'EXT 8', "
                           "'Librairie 100%_Dupont', %1)")
                .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5151"))));
        AjouterManuel({9, "0750001A", 'B', 3, 0, "90", "2018-06-30"});   // on the last day: listed
        AjouterManuel({10, "0750001A", 'B', 3, 0, "100", "2018-07-01"});  // the day after: not
        AjouterManuel({11, "0750002B", 'B', 1, 0, "110", nullptr});       // awaiting validation
    }
    // The period runs from 1 January to 30 June 2018, both days included: payment 9, dated 30
    // June, is in and payment 10, dated 1 July, is out. A test sets the other criteria itself.
    static TCriteresHisto criteres(int kind) {
        TCriteresHisto c;
        c.recherche = kind;
        c.debut = QDate(2018, 1, 1);
        c.fin = QDate(2018, 6, 30);
        return c;
    }
    // The ids of the list, in its order.
    QString ids(const TCriteresHisto& c, const QStringList& etabs = kTous) {
        TDmHistoPaiements dm(*poste.dm, etabs);
        auto liste = dm.DefinirRequeteGrilleVisuPaiements(c);
        liste->FetchAll();
        QStringList r;
        for (liste->First(); !liste->Eof(); liste->Next()) r << liste->Fields(chPaiement).AsString();
        // The print and the extractions read the same rows in the same order.
        QStringList lues;
        // The grid query and LignesHistorique are two separate ways to the same rows, and each
        // search goes through both. A mismatch is reported but does not stop the test, so the
        // caller's own comparison still runs.
        for (const auto& l : dm.LignesHistorique(c)) lues << QString::number(l.paiementId);
        EXPECT_EQ(r, lues);
        return r.join(QLatin1Char(' '));
    }
    Poste poste;
};

// Stands for an entry picked in a combo. The letters used are 'T' for all, 'B' for a beneficiary,
// 'D' for a recipient and 'E' for an external payee. 'T' and 'E' come with id 0, so for 'E' the
// name has to do the finding.
TObjComboHisto choix(std::int64_t id, const char* nom, char genre) {
    return {id, QString::fromUtf8(nom), QString(), QLatin1Char(genre)};
}

}  // namespace

// Where several establishments are listed, the establishment sorts before the date: payment 9 is
// the latest, on 30 June, yet comes first because 0750001A precedes 0750002B. Payment 1 has the
// earliest date but the largest amount of its establishment, 95, so it moves from first to last
// between sorts 0 and 1. The invoice word "c_2018%" finds payment 5 alone; as wildcards it would
// also have matched "FAC 2018 X1" of payment 6.
TEST_F(HistoPaiements, EachSearchKindListsItsPayments) {
    struct Cas {
        const char* nom;
        int kind;
        QString etab = QString();
        TObjComboHisto choix = TObjComboHisto();
        QString texte = QString();
        int tri = 0;
        const char* attendu = "";
    } cas[] = {
        {"one establishment, by date", rhEtablissement, QStringLiteral("0750002B"), {}, {}, 0, "1 2 3 5 6 7 8"},
        {"one establishment, by amount", rhEtablissement, QStringLiteral("0750002B"), {}, {}, 1, "2 3 5 6 7 8 1"},
        {"the last day's payment", rhEtablissement, QStringLiteral("0750001A"), {}, {}, 0, "9"},
        {"every beneficiary", rhBeneficiaire, {}, choix(0, "Tous", 'T'), {}, 0, "9 1 2 3 5 6 7 8"},
        {"a beneficiary and the external payments to its name", rhBeneficiaire, {},
         choix(1, "Librairie 100%_Dupont", 'B'), {}, 0, "1 2 6 8"},
        {"a recipient", rhDestinataire, {}, choix(10, "IMPRIMERIE MARTIN", 'D'), {}, 0, "2 6"},
        {"a beneficiary as payee", rhDestinataire, {}, choix(2, "LIBRAIRIE 100XXDUPONT", 'B'), {}, 0, "3 5"},
        {"an external payee", rhDestinataire, {}, choix(0, "Librairie 100%_Dupont", 'E'), {}, 0, "8"},
        {"a word of a beneficiary, never external", rhMotBeneficiaire, {}, {}, QStringLiteral("100%_d"), 0, "1 2 6"},
        {"a word of a payee", rhMotDestinataire, {}, {}, QStringLiteral("martin"), 0, "2 6"},
        {"a word of a payee with wildcards", rhMotDestinataire, {}, {}, QStringLiteral("100%_"), 0, "1 8"},
        {"a word of an invoice, internal lines only", rhMotFacture, {}, {}, QStringLiteral("c_2018%"), 0, "5"},
        {"an invoice word every line has", rhMotFacture, {}, {}, QStringLiteral("FAC"), 0, "5 6 7"},
        {"a RIB finds its IBAN", rhCompte, {}, {}, kRib, 0, "1 2"},
        {"an IBAN finds its RIB", rhCompte, {}, {}, CalculerIBAN(kRib), 0, "1 2"},
        {"every account", rhCompte, {}, {}, QString(), 0, "9 1 2 3 5 6 7 8"},
    };
    for (const Cas& c : cas) {
        TCriteresHisto k = criteres(c.kind);
        k.etablissement = c.etab;
        k.choix = c.choix;
        k.texte = c.texte;
        k.tri = c.tri;
        EXPECT_EQ(ids(k).toStdString(), c.attendu) << c.nom;
    }
    // The amount search must match exactly: 70 finds payment 7. The second search uses 40, the
    // amount of payment 4, to show that the class 4 rule holds for this kind as well.
    TCriteresHisto montant = criteres(rhMontant);
    montant.montant = Currency::fromUnits(70);
    EXPECT_EQ(ids(montant).toStdString(), "7");
    montant.montant = Currency::fromUnits(40);  // class 4
    EXPECT_EQ(ids(montant).toStdString(), "");
}

TEST_F(HistoPaiements, RowsCarryTheirAccountsReferencesAndOrders) {
    TDmHistoPaiements dm(*poste.dm, kTous);
    TCriteresHisto c = criteres(rhEtablissement);
    c.etablissement = QStringLiteral("0750002B");
    const auto lignes = dm.LignesHistorique(c);
    // Stops the test before the fixed indexes below are used. Sorted by date the rows are payments
    // 1, 2, 3, 5, 6, 7 and 8, so index 2 is payment 3, index 4 is payment 6 and index 6 is the
    // external payment.
    ASSERT_EQ(lignes.size(), 7u);
    const TLigneHistoPaiement& o = lignes[2];  // pour ordre
    // A payment of type 'O' shows the general label as recipient but keeps its beneficiary's name.
    // The -1 marks a payment that is on no payment order.
    EXPECT_EQ(o.destinataire.toStdString(), "DIVERS CREANCIERS");
    EXPECT_EQ(o.beneficiaire.toStdString(), "LIBRAIRIE 100XXDUPONT");
    EXPECT_EQ(o.ordre, -1);
    const TLigneHistoPaiement& mandat = lignes[4];
    EXPECT_EQ(mandat.refEcrit.toStdString(), "BUD 6");
    EXPECT_EQ(mandat.noFacture.toStdString(), "FAC 2018 X1");
    EXPECT_EQ(mandat.comptePaiement.toStdString(), "5151");
    EXPECT_EQ(mandat.compteLiaison.toStdString(), "4011");
    EXPECT_EQ(mandat.destinataire.toStdString(), "IMPRIMERIE MARTIN");
    // The reference "BUD 7" does exist in the table for this payment; the history leaves it blank
    // because of the "RG" code.
    EXPECT_EQ(lignes[5].refEcrit.toStdString(), "");  // a cash-office line has no budget reference
    EXPECT_EQ(lignes[6].compteLiaison.toStdString(), "");
    EXPECT_EQ(lignes[6].montant, Currency::fromUnits(80));

    TDmHistoPaiements seul(*poste.dm, {QStringLiteral("0750001A")});
    EXPECT_EQ(ids(criteres(rhBeneficiaire), {QStringLiteral("0750001A")}).toStdString(), "9");
    // The start date is the earliest validation date among the user's establishments, even when it
    // lies after the date passed in: 30 June is returned for 15 June. For all three establishments
    // it is 4 February, the date of payment 4, so this search does count class 4 payments.
    EXPECT_EQ(seul.RechercherDateDebut(QDate(2018, 6, 15)), QDate(2018, 6, 30));
    EXPECT_EQ(dm.RechercherDateDebut(QDate(2018, 6, 15)), QDate(2018, 2, 4));
    ASSERT_EQ(seul.RemplirComboEtabsYCExtrait().size(), 1u);
    const auto etabs = dm.RemplirComboEtabsYCExtrait();
    // Three establishments are allowed but two are listed: 0750003C has no payment here.
    ASSERT_EQ(etabs.size(), 2u);
    EXPECT_EQ(etabs[0].texte.toStdString(), "0750001A - LYCEE AGENCE");
}

TEST_F(HistoPaiements, CombosListWhoWasPaidOnce) {
    TDmHistoPaiements dm(*poste.dm, kTous);
    QStringList benefs, payes;
    for (const auto& o : dm.RemplirCombo(false)) benefs << o.texte;
    for (const auto& o : dm.RemplirCombo(true)) payes << QString(o.genre) + QLatin1Char(':') + o.texte;
    // Beneficiary 1 has several payments but one entry. In the payee list the recipients come
    // before the beneficiaries, and the external payee of payment 8, whose name is already there,
    // adds no entry of its own.
    EXPECT_EQ(benefs.join(QLatin1Char('|')).toStdString(),
              "Tous|Librairie 100%_Dupont - 0750002B|LIBRAIRIE 100XXDUPONT - 0750002B|PAPETERIE CENTRALE - 0750001A");
    EXPECT_EQ(payes.join(QLatin1Char('|')).toStdString(),
              "T:Tous|D:IMPRIMERIE MARTIN - 0750002B|B:Librairie 100%_Dupont - 0750002B|B:LIBRAIRIE 100XXDUPONT - "
              "0750002B|B:PAPETERIE CENTRALE - 0750001A");
    QStringList comptes;
    for (const auto& c : dm.RemplirComboComptes(QLatin1Char('M'))) comptes << c.texte;
    // One account appears twice, once as the RIB of payment 1 split 5-5-11-2 and once as the IBAN
    // of payment 2.
    EXPECT_EQ(comptes.join(QLatin1Char('|')).toStdString(),
              "30004 00001 00000000001 12|" + FormaterIBAN(CalculerIBAN(kRib)).trimmed().toStdString());

    // Empties the payments again to test the fallbacks: without any payment the start date is the
    // date passed in, and the payee combo is down to one entry.
    PreparerBase();
    EXPECT_EQ(dm.RechercherDateDebut(QDate(2018, 6, 15)), QDate(2018, 6, 15));
    EXPECT_EQ(dm.RemplirCombo(true).size(), 1u);
}

TEST_F(HistoPaiements, ExtractionsAreReadBackByOutsideTools) {
    TDmHistoPaiements dm(*poste.dm, kTous);
    TCriteresHisto c = criteres(rhEtablissement);
    c.etablissement = QStringLiteral("0750002B");
    const auto lignes = dm.LignesHistorique(c);
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("histo.xml"));
    TDmHistoPaiements::ExtractionExecute(xml, lignes, 2018);
    QProcess lint;
    // The XPath counts from 1, so PAIEMENT[5] is lignes[4], payment 6. Children 8 and 9 are taken
    // by position, beneficiary and recipient, so the order of the elements is under test too. The
    // expression sits in single quotes for the shell, which is why its own strings use double
    // quotes.
    lint.start(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), QStringLiteral("xmllint --xpath "
                                                     "'concat(count(//PAIEMENT), \"|\", //PAIEMENT[5]/REFERENCE, \"|\", "
                                                     "//PAIEMENT[5]/NO_FACTURE, \"|\", //PAIEMENT[1]/MONTANT, \"|\", "
                                                     "//PAIEMENT[1]/DATEVALID, \"|\", //PAIEMENT[1]/*[8], \"|\", "
                                                     "//PAIEMENT[2]/*[9], \"|\", //PARAMETRES/EXTRACTION)' '%1'")
                                           .arg(xml)});
    ASSERT_TRUE(lint.waitForFinished());
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(lint.readAllStandardOutput()).trimmed().toStdString(),
              "7|BUD 6|FAC 2018 X1|95.00|01/03/2018|Librairie 100%_Dupont|IMPRIMERIE MARTIN|HISTORIQUE DES PAIEMENTS");

    // The dBase table takes the chosen file's name with its own extension.
    TDmHistoPaiements::ExtractionDbfExecute(dir.filePath(QStringLiteral("histo.xls")), lignes, 2018);
    QProcess py;
    // With "-c", the argument after the script is sys.argv[1], here the table's path. The script
    // prints one line for the column layout and one for the values, hence the check on two lines
    // below.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, dbfread\n"
                             "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
                             "print(' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))\n"
                             "r = list(t)\n"
                             "print(len(r), r[0]['EXERCICE'], r[0]['DATEVALID'], r[0]['MONTANT'], r[0]['BENEF.'], r[4]['REFERENCE'], r[4]['CPTELIA'])\n"),
              dir.filePath(QStringLiteral("histo.dbf"))});
    ASSERT_TRUE(py.waitForFinished());
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList sortie = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(sortie.size(), 2);
    EXPECT_EQ(sortie[0].toStdString(),
              "EXERCICE:N:15:0 ETABLIS:C:8:0 DATEVALID:D:8:0 REFERENCE:C:30:0 REF_PMT:C:40:0 NO_FACTURE:C:40:0 "
              "MONTANT:F:15:3 BENEF.:C:30:0 DEST.:C:30:0 CPTEPAI:C:10:0 CPTELIA:C:10:0");
    // Row 0 is payment 1 and row 4 is payment 6. The table's REFERENCE column holds the budget
    // reference "BUD 6", not the payment's own "REF 6".
    EXPECT_EQ(sortie[1].toStdString(), "7 2018 2018-03-01 95.0 Librairie 100%_Dupont BUD 6 4011");
}
