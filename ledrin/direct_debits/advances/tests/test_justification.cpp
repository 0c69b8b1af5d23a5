// The advance account's justification on its data module: the year's advance collections without the
// rejected ones, the refunds of the year, a receipt line reached twice counted once, a balance of
// 0.005 in TOTAV but not in the list, the two footnotes' rules (1 000.004 against 1 000.00) and the
// recapitulation as printed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/advances/justification_report.h"
#include "platform/report/document.h"

#include "ledrin/direct_debits/advances/justification.h"
#include "ledrin/direct_debits/advances/settlement.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "db/testing/test_database.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits;
using qor::Currency;

namespace {

const QString kCollege = QStringLiteral("0750002B");
// The parsed result is dereferenced without a test, so only valid amounts may be passed.
Currency eur(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// The prints' header of the college, a GUI application made first when none (the prints lay out text).
qor::TEntetePage enteteCollege() {
    // Only one application object may exist in a process, hence the test on qApp. It is left alive
    // for the tests that follow, and argc and argv are static because Qt goes on using them as
    // long as the application lives.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_justification";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    qor::DecimalesMonetaires = 2;
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = kCollege;
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    return entete;
}

class Justif : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
    advances::TdmAssistJustification dm{*poste.dm, College()};

    // The launch date is written by a separate update once the due date exists, since
    // AjouterEcheance is not given one.
    long long echeance(const QDate& d, int trimestre, const char* lancement) {
        const long long e = AjouterEcheance(kCollege, d, trimestre);
        Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '%1' WHERE ECHEANCE_PRELEVEMENT_ID = %2")
                .arg(QString::fromLatin1(lancement)).arg(e));
        return e;
    }
    // The counter is static, so ids go on rising from 8800001 through all the tests of the process
    // and none is used twice. `preleve` feeds the collections and `rembourse` the refunds.
    long long prelevement(long long debiteur, long long echeance, const char* preleve, const char* rembourse = "0") {
        static long long id = 8800000;
        Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_PRELEVE, M_REMBOURSE) "
                           "VALUES (%1, %2, %3, %4, %5)")
                .arg(++id).arg(debiteur).arg(echeance).arg(QString::fromLatin1(preleve), QString::fromLatin1(rembourse)));
        return id;
    }
};

// Each row inserted below either enters one figure by a distinct amount or must be left out, so a
// wrong total shows which rule failed.
TEST_F(Justif, FiguresAndTheirLists) {
    Debiteur a(QStringLiteral("ARNAUD"));
    a.avancesExAnt = QStringLiteral("15");
    a.verse = QStringLiteral("100");
    const long long da = AjouterDebiteur(a);
    AjouterEleve(da, QStringLiteral("00001"), QStringLiteral("2"));
    Debiteur b(QStringLiteral("BERNARD"));
    // Enough to appear in totav, but too little to put BERNARD in the list of advances.
    b.verse = QStringLiteral("0.005");
    const long long dbb = AjouterDebiteur(b);
    const long long av = echeance(QDate(2018, 2, 20), 0, "2018-02-10");
    prelevement(da, av, "100");
    // If rejects were counted, the collections would come to 140 instead of 100, with two lines in
    // the list.
    const long long rejete = prelevement(dbb, av, "40");
    Sql(QStringLiteral("INSERT INTO REJETS_PRELEVEMENTS (REJET_PRELEVEMENT_ID, PRELEVEMENT_ID, AVANT_APRES_DDR) VALUES (1, %1, 'A')")
            .arg(rejete));
    // Due in 2017 while the session works in 2018: counted by mistake, it would raise the
    // collections to 1099.
    const long long ancienne = echeance(QDate(2017, 11, 20), 0, "2017-11-10");
    prelevement(da, ancienne, "999");  // another year
    // Nothing is collected on this due date and 7.5 is given back, so it must feed the refunds
    // alone and leave the list of collections at one line.
    const long long aj = echeance(QDate(2018, 6, 20), 1, "2018-06-10");
    prelevement(dbb, aj, "0", "7.5");
    // 60 of the advance settled on a receivable of the college, by the settlement's receipt.
    AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("60"));
    // The real settlement is run instead of inserting a receipt by hand, so the receipt's line and
    // the debtor's UTILISE agree. ARNAUD's 115 drops by 60 to 55; BERNARD has no pupil, so his
    // 0.005 stays.
    advances::TdmAssistSoldeAvances solde(*poste.dm, College());
    ASSERT_EQ(solde.Executer(kCollege).numero, 1);

    const advances::Justification j = dm.Calculer(kCollege);
    EXPECT_EQ(j.soldeExAnt, eur("15"));
    EXPECT_EQ(j.prelevement, eur("100"));
    EXPECT_EQ(j.encaissement, eur("60"));
    EXPECT_EQ(j.remboursement, eur("7.5"));
    EXPECT_EQ(j.totav, eur("55.005"));  // 15 + 100 - 60, and 0.005
    // 15 + 100 - 60 - 7.5. The refund lowers this balance but not totav, because the row was
    // inserted without touching the debtor's own amounts; the two figures are meant to differ
    // here.
    EXPECT_EQ(j.Solde(), eur("47.5"));
    ASSERT_EQ(j.listePrelevement.size(), 1u);
    EXPECT_EQ(j.listePrelevement[0].nom, QStringLiteral("ARNAUD"));
    ASSERT_EQ(j.listeEncaissement.size(), 1u);  // reached by the receivable's establishment only
    EXPECT_EQ(j.listeEncaissement[0].encaissement, 1);
    EXPECT_EQ(j.listeRemboursement.size(), 1u);
    ASSERT_EQ(j.listeAvance.size(), 1u);  // 0.005 counted in TOTAV, not listed
    EXPECT_EQ(j.listeAvance[0].montant, eur("55"));
    EXPECT_EQ(j.listeSoldeExAnt.size(), 1u);
}

// The first case is equal, the second differs only beyond the second decimal, and the third sits
// on the half and rounds up to 1000.01. The exact note therefore appears from the second case on,
// the rounded one only in the third.
TEST_F(Justif, FootnotesAsTheBalanceAndTheAdvancesDiffer) {
    struct Ligne {
        const char* solde;
        const char* totav;
        bool recap, avances;
    };
    for (const Ligne& l : std::vector<Ligne>{{"1000.00", "1000.00", false, false},
                                             {"1000.004", "1000.00", true, false},
                                             {"1000.005", "1000.00", true, true}}) {
        SCOPED_TRACE(l.solde);
        advances::Justification j;
        // The other figures stay at zero, so Solde() is this amount alone.
        j.soldeExAnt = eur(l.solde);
        j.totav = eur(l.totav);
        EXPECT_EQ(j.NoteRecapitulatif(), l.recap);
        EXPECT_EQ(j.NoteAvances(2), l.avances);
    }
}

// A table the figures need cannot be read: the log has the failure and the server's words, the caller
// only the failure in the program's words, for the totals and for the lists alike.
TEST_F(Justif, UnreadableFiguresAreLoggedAndToldInTheProgramsWords) {
    QStringList journal;
    // Each entry is kept as level, text and tag joined by bars, so the start of the string can be
    // checked for the level and message, and its end for the operation.
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + tag;
    });
    // The tables are renamed through this other connection, not the one being tested.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    const struct {
        const char* table;
        const char* echec;
        const char* operation;
    } cas[] = {
        {"DEBITEURS", "LEDRIN : Echec à la lecture des Totaux.", "TdmAssistJustification.CalculSoldeExAnt"},
        {"LIGNES_ENCAISSEMENTS", "LEDRIN : Echec à la lecture des Totaux.", "TdmAssistJustification.CalculEncaissement"},
    };
    // The tag differs between the cases while the message is the same, so it is the tag that
    // proves which reading failed.
    for (const auto& c : cas) {
        const QString table = QString::fromLatin1(c.table);
        admin->Execute(QStringLiteral("RENAME TABLE %1 TO %1_CACHEE").arg(table));
        journal.clear();
        QString dit;
        // The exception is held back here so that the table gets its name back before anything is
        // asserted; otherwise the next case and the tests after it would fail for want of the
        // table.
        try {
            dm.Calculer(kCollege);
        } catch (const std::exception& e) {
            dit = QString::fromUtf8(e.what());
        }
        admin->Execute(QStringLiteral("RENAME TABLE %1_CACHEE TO %1").arg(table));
        // `dit` stays empty when nothing is thrown, so a silent failure is caught here as well.
        EXPECT_EQ(dit, QString::fromUtf8(c.echec)) << c.table;
        ASSERT_FALSE(journal.isEmpty()) << c.table;
        // The program's message must be followed by a carriage return, after which comes the
        // server's text. That text has to name the table, in whatever case, while the exception
        // above must hold the program's words alone.
        EXPECT_TRUE(journal.front().startsWith(QStringLiteral("W|") + QString::fromUtf8(c.echec) + QStringLiteral("\r")))
            << journal.front().toStdString();
        EXPECT_TRUE(journal.front().contains(table, Qt::CaseInsensitive)) << journal.front().toStdString();
        EXPECT_TRUE(journal.front().endsWith(QString::fromLatin1(c.operation))) << journal.front().toStdString();
    }
    // The handler refers to the local `journal`, while `poste` belongs to the fixture and outlives
    // the test body, so it is detached before `journal` goes.
    poste.dm->SetLog({});
}

TEST_F(Justif, EstablishmentsOfferedHaveAnAdvanceAccount) {
    const auto e = dm.SelectEtablissement();
    // The college comes second, after 0750001A.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].code, kCollege);
    EXPECT_EQ(e[1].compteNumero, QStringLiteral("4191"));
    // With direct debit switched off, 0750001A could only stay by having debtors, and it has none.
    Sql("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
    EXPECT_EQ(dm.SelectEtablissement().size(), 1u);  // no direct debit and no debtor
    // Puts the setting back, so that the change does not outlast the test.
    Sql("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
}

}  // namespace

namespace {

// The recapitulation as printed: pdftotext reads back its lines, the balance and the footnote.
TEST_F(Justif, TheRecapitulationAsPrinted) {
    const qor::TEntetePage entete = enteteCollege();
    advances::Justification j;
    // A gap of 0.004 separates the two notes: the recapitulation compares exactly and prints its
    // own, while the list of advances rounds to 2 decimals and prints none.
    j.soldeExAnt = eur("1000.004");
    j.totav = eur("1000");
    const advances::EtablissementJustification etab{kCollege, QStringLiteral("COLLEGE VOLTAIRE"), QStringLiteral("4191"),
                                                     QStringLiteral("Avances")};
    // Removed with its contents at the end of the test, so the PDF leaves nothing behind.
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("recap.pdf"));
    advances::CreerRecapitulatif(entete, etab, j)->printToPdf(pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when pdftotext cannot be started, so the test needs that tool on the machine.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("RECAPITULATIF DE L'AIDE A LA JUSTIFICATION DU SOLDE DU COMPTE D'AVANCE"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Compte d'avance 4191")));
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Solde des avances")));
    // Only the end of the amount is sought, with either decimal mark, which leaves the thousands
    // separator free.
    EXPECT_TRUE(texte.contains(QStringLiteral("000.00")) || texte.contains(QStringLiteral("000,00"))) << texte.toStdString();
    // These words lie within the second of the note's two boxes; a phrase running across both
    // would not be found as one piece.
    EXPECT_TRUE(texte.contains(QString::fromUtf8("automatiquement peuvent entraîner une différence")));
    // The advances list: the same figures rounded to cents agree, no footnote.
    const QString liste = advances::CreerListeAvances(entete, etab, j, 2)->render()->pageTextDump(0);
    EXPECT_FALSE(liste.contains(QStringLiteral("Des modifications manuelles")));
    // Once the balance equals totav exactly, the recapitulation must lose its note as well.
    j.soldeExAnt = eur("1000");
    EXPECT_FALSE(advances::CreerRecapitulatif(entete, etab, j)->render()->pageTextDump(0).contains(QStringLiteral("Des modifications")));
}

// The two grouped lists as printed: the direct debits by settlement date, each date once with its
// total; the receipts under their "pour ordre" receipt, its number and date above, its total below,
// and the grand total at the end.
TEST_F(Justif, TheGroupedListsAsPrinted) {
    const qor::TEntetePage entete = enteteCollege();
    const advances::EtablissementJustification etab{kCollege, QStringLiteral("COLLEGE VOLTAIRE"), QStringLiteral("4191"),
                                                     QStringLiteral("Avances")};
    advances::Justification j;
    // The debtor's number and first name are the same for all lines: only the day, the name and
    // the amount matter to the grouping.
    const auto prelevement = [](int jour, const char* nom, const char* montant) {
        advances::LigneJustification l;
        l.date = QDate(2018, 6, jour);
        l.numero = QStringLiteral("00042W");
        l.nom = QString::fromLatin1(nom);
        l.prenom = QStringLiteral("Jean");
        l.montant = eur(montant);
        return l;
    };
    // Given in date order, as the grouping needs. The 5th totals 10 + 20.50 = 30.50, the 20th 7,
    // and the whole 37.50.
    j.listePrelevement = {prelevement(5, "ARNAUD", "10"), prelevement(5, "BERNARD", "20.50"), prelevement(20, "CARON", "7")};
    // The validation day is taken from the receipt's number, so receipt 3 must show 03/06/2018 in
    // its header.
    const auto encaissement = [](int numero, const char* reference, const char* montant) {
        advances::LigneJustification l;
        l.encaissement = numero;
        l.validation = QDate(2018, 6, numero);
        l.reference = QString::fromLatin1(reference);
        l.creance = QStringLiteral("C") + QString::fromLatin1(reference);
        l.montant = eur(montant);
        return l;
    };
    // Receipt 3 totals 5 + 6 = 11, receipt 9 1.25, and the whole 12.25.
    j.listeEncaissement = {encaissement(3, "R1", "5"), encaissement(3, "R2", "6"), encaissement(9, "R3", "1.25")};
    // All pages are joined into one text, so the counts below cover the whole print and not only
    // its first page.
    const auto texte = [](qor::report::Report& r) {
        QStringList pages;
        const auto doc = r.render();
        for (int i = 0; i < doc->pageCount(); ++i) pages << doc->pageTextDump(i);
        return pages.join(QLatin1Char('\n'));
    };
    // The report is a temporary that lives until the end of this statement, which is enough since
    // the text is returned by value.
    const QString prelev = texte(*advances::CreerListeFigure(entete, etab, j, 1));
    // Two rows bear this date, so a count of 1 shows that it was hidden on the second.
    EXPECT_EQ(prelev.count(QStringLiteral("05/06/2018")), 1) << prelev.toStdString();
    EXPECT_EQ(prelev.count(QString::fromUtf8("Total de l'échéance")), 2);
    // The expected amounts go through MontantToStr as the report's do, so the checks do not depend
    // on the format in force.
    EXPECT_TRUE(prelev.contains(qor::MontantToStr(eur("30.50"))));
    EXPECT_TRUE(prelev.contains(qor::MontantToStr(eur("37.50"))));
    const QString enc = texte(*advances::CreerListeFigure(entete, etab, j, 2));
    EXPECT_TRUE(enc.contains(QString::fromUtf8("Encaissement pour ordre n° : 3"))) << enc.toStdString();
    EXPECT_TRUE(enc.contains(QString::fromUtf8("FQE pour ordre du : 03/06/2018")));
    EXPECT_TRUE(enc.contains(QString::fromUtf8("Encaissement pour ordre n° : 9")));
    EXPECT_EQ(enc.count(QString::fromUtf8("Total de l'échéance")), 2);
    EXPECT_TRUE(enc.contains(qor::MontantToStr(eur("11"))));
    EXPECT_TRUE(enc.contains(QString::fromUtf8("Total général des encaissements sur avance")));
    EXPECT_TRUE(enc.contains(qor::MontantToStr(eur("12.25"))));
}

}  // namespace
