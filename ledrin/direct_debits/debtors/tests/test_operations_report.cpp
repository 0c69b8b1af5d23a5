// A debtor's statements of direct debits and refunds: a rejected advance between parentheses and out
// of "Total ", a rejected adjustment counted, the refunds of adjustment runs only; read back by
// pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <tuple>

#include "framework/globals.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/debtors/mandate_history_report.h"
#include "ledrin/direct_debits/debtors/operations_report.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::debtors;

namespace {

// gtest builds a new fixture for each test, so poste is constructed first and SetUp then prepares
// the base before the body runs. Tests write rows through Sql and the helpers, then read them back
// through *poste.dm, so the reading functions are checked against real tables.
class Operations : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt allows a single application object per process: the first test creates it and later
        // ones find it through qApp. QGuiApplication keeps references to argc and argv, so both
        // must outlive this call, hence the static storage. Laying out text for a PDF needs this
        // object for its fonts.
        if (!qApp) {
            static int argc = 1;
            static char name[] = "test_operations_report";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        PreparerBase();
        // These are globals that outlive a test, so they are set again each time; a value left by
        // another test would otherwise carry over into this one.
        qor::DecimalesMonetaires = 2;
        qor::AnneeExercice = 2018;
    }
    // A collection of the debtor on a due date launched the day before its settlement.
    void Prelevement(long long debiteur, long long echeance, const char* preleve, const char* rembourse, const char* rejet) {
        // Shared by all tests of the process and incremented before use, so the first collection
        // is 900001. It never restarts, which keeps identifiers distinct between calls and between
        // tests.
        static long long id = 900000;
        ++id;
        // The launch date is derived from the settlement date, five days earlier: a due date of 5
        // February 2018 is launched on 31 January. Calling this twice for one due date, as when
        // two debtors share it, writes the same value again.
        Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = DATE_SUB(DATE_REGLEMENT, INTERVAL 5 DAY) WHERE "
                           "ECHEANCE_PRELEVEMENT_ID = %1")
                .arg(echeance));
        // Amounts go into the SQL as written, so they need a decimal point, as in "12.5". The arg
        // calls fill the lowest marker left each time, so their order must follow %1 to %5; the
        // last call fills two at once.
        Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_PRELEVE, M_REMBOURSE) "
                           "VALUES (%1, %2, %3, %4, %5)")
                .arg(id)
                .arg(debiteur)
                .arg(echeance)
                .arg(QLatin1String(preleve), QLatin1String(rembourse)));
        // An empty string means no rejection, so no row is written. Otherwise the text goes to
        // AVANT_APRES_DDR ("A" or "P" in these tests), and the rejection reuses the collection's
        // number as its own key.
        if (*rejet)
            Sql(QStringLiteral("INSERT INTO REJETS_PRELEVEMENTS (REJET_PRELEVEMENT_ID, PRELEVEMENT_ID, AVANT_APRES_DDR) VALUES "
                               "(%1, %1, '%2')")
                    .arg(id)
                    .arg(QLatin1String(rejet)));
    }
    Poste poste;
};

TEST_F(Operations, ARejectedAdvanceIsShownInParenthesesAndLeftOut) {
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    const long long autre = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    const long long av1 = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 2, 5));
    const long long av2 = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 3, 5));
    const long long aj = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 4, 5), 2);
    // Same debtor but due in October 2017, to prove that the year filter works on the due date;
    // the collection of BERNARD on av2 proves the debtor filter in the same way.
    const long long ancien = AjouterEcheance(QStringLiteral("0750002B"), QDate(2017, 10, 5));
    Prelevement(d, av1, "50", "0", "A");   // rejected advance: (50,00), not counted
    Prelevement(d, av2, "20", "0", "");
    Prelevement(d, aj, "30", "12.5", "P");  // rejected adjustment: counted
    Prelevement(d, ancien, "99", "0", "");  // another year
    Prelevement(autre, av2, "77", "0", "");

    // Three of the five collections remain: av1, av2 and aj. The indexes below rely on due date
    // order, 0 being February and 2 being April.
    const auto lignes = LirePrelevements(*poste.dm, d, 2018);
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(MontantAffiche(lignes[0]), QStringLiteral("(") + qor::MontantToStr(qor::Currency::fromUnits(50)) + QStringLiteral(")"));
    EXPECT_EQ(MontantAffiche(lignes[2]), qor::MontantToStr(qor::Currency::fromUnits(30)));
    // 20 + 30 = 50, the rejected advance of 50 staying out; counting it would give 100. The
    // rejected amount and the total are the same figure, so the printed checks further down tell
    // them apart by the parentheses and by the word "Total".
    EXPECT_EQ(TotalPrelevements(lignes), qor::Currency::fromUnits(50));
    // Only aj has a refund other than zero, so one line is expected, although that collection is
    // itself rejected.
    const auto remb = LireRemboursements(*poste.dm, d, 2018);
    ASSERT_EQ(remb.size(), 1u);
    EXPECT_EQ(remb[0].montant, *qor::Currency::parse(QStringLiteral("12.5")));

    TdmDebiteurs dm(*poste.dm, College());
    const auto fiche = dm.ChargerDetail(d);
    ASSERT_TRUE(fiche);
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = QStringLiteral("0750002B");
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    // The directory and its PDF are deleted when this object goes out of scope, so it must live
    // until pdftotext has read the file.
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("prelevements.pdf"));
    // The fourth argument picks the statement: 0 gives the direct debits here, 2 the refunds
    // below. The rows passed must be those of the same statement.
    CreerEtatOperations(entete, *fiche, QStringLiteral("COLLEGE VOLTAIRE"), 0, lignes)->printToPdf(pdf);
    QProcess p;
    // The final "-" sends the text to standard output. -layout keeps the cells of a row on one
    // line, which the search for "Total" followed by its amount depends on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits at most one minute. It also returns false when pdftotext cannot be started, so the
    // program must be installed for the test to pass.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    const QString cinquante = qor::MontantToStr(qor::Currency::fromUnits(50));
    EXPECT_TRUE(texte.contains(QStringLiteral("(") + cinquante + QStringLiteral(")"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Prélèvements :")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Ajust.")));
    // One "Oui" for each rejected collection, av1 and aj; the line of av2 has none.
    EXPECT_EQ(texte.count(QStringLiteral("Oui")), 2);
    // The amount is escaped because its separators could have a meaning in a regular expression,
    // and \s+ absorbs the padding between the two columns.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Total\\s+") + QRegularExpression::escape(cinquante))))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Nom : ARNAUD")));

    const QString pdf2 = dossier.filePath(QStringLiteral("remboursements.pdf"));
    CreerEtatOperations(entete, *fiche, QStringLiteral("COLLEGE VOLTAIRE"), 2, remb)->printToPdf(pdf2);
    QProcess p2;
    p2.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf2, QStringLiteral("-")});
    ASSERT_TRUE(p2.waitForFinished(60000));
    const QString texte2 = QString::fromUtf8(p2.readAllStandardOutput());
    EXPECT_TRUE(texte2.contains(QString::fromUtf8("Remboursements de prélèvements :"))) << texte2.toStdString();
    // The due date of aj, 5 April 2018, shows that the one refund printed is the adjustment's.
    EXPECT_TRUE(texte2.contains(QStringLiteral("05/04/2018")));
    EXPECT_FALSE(texte2.contains(QStringLiteral("Rejet")));
}

// The mandates' history print: the versions other than the one in force, newest first, for the chosen
// debtor only; the footnote on every page.
TEST_F(Operations, TheMandatesHistoryNewestFirst) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    // Needed only for its rows: this second debtor's mandate is copied below as well, so the
    // filter on a has something to leave out.
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    // Each pass copies every mandate in state "A" as an older version, so two passes over two
    // debtors add four rows. The copies take state R or M and are not copied again by the next
    // pass; the offsets 5000 and 6000 keep the keys of the two passes apart.
    for (const auto& [etat, rum, jour] : {std::tuple{"R", "RUMA1", "2018-01-10"}, std::tuple{"M", "RUMA2", "2018-03-12"}})
        Sql(QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, ETAT, ORIGINE, RUM, TITULAIRE_COMPTE, IBAN, BIC, "
                           "SIGNATURE, DATE_MANDAT_SEPA, DATE_MAJ) SELECT MANDAT_SEPA_ID + %1, DEBITEUR_ID, '%2', ORIGINE, "
                           "'%3', TITULAIRE_COMPTE, IBAN, BIC, SIGNATURE, DATE_MANDAT_SEPA, '%4' FROM MANDATS_SEPA WHERE "
                           "ETAT = 'A'")
                .arg(QLatin1String(etat) == QLatin1String("R") ? 5000 : 6000)
                .arg(QLatin1String(etat), QLatin1String(rum), QLatin1String(jour)));
    // With an empty list and 1 as last argument, the versions of both debtors come back: four
    // rows, the two mandates in force being left out.
    const auto tous = LireHistoMandats(*poste.dm, QStringLiteral("0750002B"), {}, 1);
    EXPECT_EQ(tous.size(), 4u);
    const auto lignes = LireHistoMandats(*poste.dm, QStringLiteral("0750002B"), {a}, 0);
    ASSERT_EQ(lignes.size(), 2u);
    // M dates from March and R from January. They were inserted oldest first, so a result in
    // insertion order would read "RM".
    EXPECT_EQ(lignes[0].etat + lignes[1].etat, QStringLiteral("MR"));
    EXPECT_EQ(lignes[0].rum, QStringLiteral("RUMA2"));
    // An establishment other than the one of the debtors gives an empty list, not an error.
    EXPECT_TRUE(LireHistoMandats(*poste.dm, QStringLiteral("0750001A"), {}, 0).empty());
    (void)b;

    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = QStringLiteral("0750002B");
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("mandats.pdf"));
    CreerHistoMandats(entete, QStringLiteral("0750002B"), QStringLiteral("COLLEGE VOLTAIRE"), lignes)->printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("DEBITEURS : HISTORIQUES DES MANDATS"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("(*) C = Mandat Caduc, M = Mandat Modifié, R = Mandat Révoqué")));
    // The debtor's heading is printed once for his two versions.
    EXPECT_EQ(texte.count(QStringLiteral("- ARNAUD Jean")), 1) << texte.toStdString();
    EXPECT_LT(texte.indexOf(QStringLiteral("RUMA2")), texte.indexOf(QStringLiteral("RUMA1")));
    // BERNARD's copies carry the same RUMA1 and RUMA2 references, so only his name can show that
    // he was left out.
    EXPECT_FALSE(texte.contains(QStringLiteral("BERNARD")));
}

// The receipts and receivables of a debtor, and the history of several debtors' operations: a
// receipt's type and number once for its lines, the three kinds of receipt, the receivables still
// to collect unless all are asked, a debtor without operations left out, and the recapitulation
// (brought forward + direct debits - receipts - refunds, then minus what remains to collect).
TEST_F(Operations, ReceiptsReceivablesAndTheHistoryOfSeveralDebtors) {
    Debiteur arnaud(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    // The amount brought forward, the 10 that opens the balance checked further down.
    arnaud.avancesExAnt = QStringLiteral("10");
    const long long a = AjouterDebiteur(arnaud);
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    // The receivables below name the pupil, not the debtor, so this link is what makes them
    // ARNAUD's.
    AjouterEleve(a, QStringLiteral("00042"), QStringLiteral("2"));
    // The last two arguments are the amount due and the part already collected: 100 - 60 leaves 40
    // here, and 50 - 50 leaves nothing on the next one.
    const long long c1 = AjouterCreance(QStringLiteral("00042"), QDate(2018, 1, 10), QStringLiteral("100"), QStringLiteral("60"));
    const long long c2 = AjouterCreance(QStringLiteral("00042"), QDate(2018, 1, 12), QStringLiteral("50"), QStringLiteral("50"));
    const long long av = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 2, 5));
    const long long av2 = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 3, 5));
    const long long aj = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 4, 5), 2);
    Prelevement(a, av, "60", "0", "");
    Prelevement(a, av2, "25", "0", "A");  // a rejected advance: out of every total
    Prelevement(a, aj, "30", "5", "");    // with a refund of 5
    const long long compte = Compte(QStringLiteral("0750002B"), QStringLiteral("4112"));
    // ETAB_ID is an internal key, so it is looked up from the establishment's code. The receipt of
    // 30 is tied to the adjustment aj, and its two lines of 20 and 10 follow below.
    Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, MONTANT, "
                       "ECHEANCE_PRELEVEMENT_ID) SELECT 880001, 90501, ETAB_ID, %1, 30, %2 FROM ETABLISSEMENTS WHERE "
                       "ETABLISSEMENT_ID = '0750002B'").arg(compte).arg(aj));
    // The first row is tied to the advance av, the second to no due date. This decides the kind
    // and the date read back: number 7 appears on 5 February, its due date, and not on 1 February
    // when it was entered, while number 8 keeps its entry date, 2 May.
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_SAISIE, ECHEANCE_PRELEVEMENT_ID) "
                       "VALUES (880002, '0750002B', 7, 60, '2018-02-01', %1), (880003, '0750002B', 8, 15, '2018-05-02', NULL)")
            .arg(av));
    // The document text serves twice: its first word is the column to fill and its third the
    // value. Each line therefore points to one receipt table only.
    const struct {
        long long id, creance;
        const char *document, *montant, *reference;
    } lignes[] = {{880011, c1, "ENCAISSEMENT_COMPTABLE_ID = 880001", "20", "R1"},
                  {880012, c2, "ENCAISSEMENT_COMPTABLE_ID = 880001", "10", "R2"},
                  {880013, c1, "TROP_PERCU_ID = 880002", "60", "R3"},
                  {880014, c1, "TROP_PERCU_ID = 880003", "15", "R4"}};
    for (const auto& l : lignes) {
        const QString doc = QString::fromLatin1(l.document);
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, CREANCE_ID, %1, COMPTE_CG_ID, MONTANT, "
                           "REFERENCE, DEBITEUR_ID) VALUES (%2, %3, %4, %5, %6, '%7', %8)")
                .arg(doc.section(QLatin1Char(' '), 0, 0))
                .arg(l.id)
                .arg(l.creance)
                .arg(doc.section(QLatin1Char(' '), 2, 2))
                .arg(compte)
                .arg(QLatin1String(l.montant), QLatin1String(l.reference))
                .arg(a));
    }

    const auto encaissements = LireEncaissements(*poste.dm, a);
    ASSERT_EQ(encaissements.size(), 4u);
    // Date, kind and number are joined into one text so that a single comparison checks the
    // content and the order of all four lines.
    QStringList vus;
    for (const auto& e : encaissements) vus << e.echeance.toString(QStringLiteral("MM-dd")) + QLatin1Char(' ') + e.type + QLatin1Char(' ') + e.numero;
    EXPECT_EQ(vus.join(QStringLiteral(", ")), QStringLiteral("02-05 1PO 7, 04-05 2AJ 90501, 04-05 2AJ 90501, 05-02 3SA 8"));
    // 20 + 10 + 60 + 15 = 105, the sum of the lines and not of the receivables' collected parts.
    EXPECT_EQ(TotalEncaissements(encaissements), qor::Currency::fromUnits(105));
    // Without the last flag, the second receivable is left out because nothing remains on it; with
    // it, both are listed and the total to collect is still 40.
    EXPECT_EQ(LireCreances(*poste.dm, a, QStringLiteral("0750002B"), false).size(), 1u);
    const auto creances = LireCreances(*poste.dm, a, QStringLiteral("0750002B"), true);
    ASSERT_EQ(creances.size(), 2u);
    EXPECT_EQ(TotalRestes(creances), qor::Currency::fromUnits(40));

    TdmDebiteurs dm(*poste.dm, College());
    const auto fiche = dm.ChargerDetail(a);
    ASSERT_TRUE(fiche);
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    // The pages are joined into one text, so the counts below hold for the whole document wherever
    // the page breaks fall.
    const QString recu = PagesPdf(*CreerEtatEncaissements(entete, *fiche, QStringLiteral("COLLEGE VOLTAIRE"), encaissements))
                             .join(QLatin1Char('\f'));
    EXPECT_TRUE(recu.contains(QString::fromUtf8("Encaissements issus de prélèvements :"))) << recu.toStdString();
    EXPECT_EQ(recu.count(QStringLiteral("Ajustement")), 1) << recu.toStdString();  // the receipt's two lines: once
    EXPECT_EQ(recu.count(QStringLiteral("90501")), 1);
    EXPECT_EQ(recu.count(QStringLiteral("Pour Ordre")), 2);
    EXPECT_TRUE(recu.contains(QRegularExpression(QStringLiteral("Total\\s+") +
                                                 QRegularExpression::escape(qor::MontantToStr(qor::Currency::fromUnits(105))))));
    const QString dues = PagesPdf(*CreerEtatCreances(entete, *fiche, QStringLiteral("COLLEGE VOLTAIRE"), creances)).join(QLatin1Char('\f'));
    EXPECT_TRUE(dues.contains(QString::fromUtf8("OK pour prélèvement : OUI"))) << dues.toStdString();
    EXPECT_TRUE(dues.contains(QRegularExpression(QStringLiteral("Total\\s+") +
                                                 QRegularExpression::escape(qor::MontantToStr(qor::Currency::fromUnits(40))))));

    EXPECT_TRUE(LireHistoriques(*poste.dm, {b}, 2018).empty());  // the caller says "Aucune opération pour les débiteurs !"
    // BERNARD is asked first but has no operation, so the single entry left at index 0 is
    // ARNAUD's.
    const auto historiques = LireHistoriques(*poste.dm, {b, a}, 2018);
    ASSERT_EQ(historiques.size(), 1u);
    // The 90 is 60 + 30: the rejected advance of 25 is left out here as well.
    EXPECT_EQ(historiques[0].Solde(), qor::Currency::fromUnits(-10));       // 10 + 90 - 105 - 5
    EXPECT_EQ(historiques[0].SoldeFinal(), qor::Currency::fromUnits(-50));  // - 40
    // Kept in a variable because the same report object is laid out twice, the second time at the
    // end of the test.
    auto etat = CreerHistoriqueOperations(entete, historiques);
    const QString texte = PagesPdf(*etat).join(QLatin1Char('\f'));
    EXPECT_TRUE(texte.contains(QStringLiteral("DEBITEURS : HISTORIQUES DES OPERATIONS"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Débiteur : D%1 - ARNAUD Jean").arg(a))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("BERNARD")));
    const auto montant = [](int unites) { return QRegularExpression::escape(qor::MontantToStr(qor::Currency::fromUnits(unites))); };
    // The rejected 25 is still printed, between parentheses, although no total includes it.
    EXPECT_TRUE(texte.contains(QStringLiteral("(") + qor::MontantToStr(qor::Currency::fromUnits(25)) + QStringLiteral(")")));
    // The labels are regular expressions, so the leading plus is escaped in them, and montant has
    // already escaped the amounts. The two "=" entries are the balance before and after the
    // receivables, told apart by their amounts alone, -10 and -50.
    for (const auto& [libelle, valeur] : {std::pair{"\\+ Total des prélèvements de l'exercice\\s+\\+ ", montant(90)},
                                          std::pair{"- Total des encaissements\\s+- ", montant(105)},
                                          std::pair{"- Total des remboursements\\s+- ", montant(5)},
                                          std::pair{"=\\s+", montant(-10)},
                                          std::pair{"- Total des créances\\s+- ", montant(40)},
                                          std::pair{"=\\s+", montant(-50)}})
        EXPECT_TRUE(texte.contains(QRegularExpression(QString::fromUtf8(libelle) + valeur))) << libelle << "\n" << texte.toStdString();
    // The same totals however often it is laid out (preview, then print).
    EXPECT_EQ(PagesPdf(*etat).join(QLatin1Char('\f')), texte);
}

}  // namespace
