// Pending receivables: the selection boxes, the list's columns, the account given in place and the
// validation, which makes outstanding only those with an account and keeps to the user's establishments.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/receivables/pending/pending_receivables.h"
#include "ledrin/receivables/pending/pending_report.h"
#include "platform/report/report_output.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"

using namespace receivables_test;
using namespace qor::ledrin::pending_receivables;

namespace {

// A pending receivable of `etab`, origin, nature, with or without account.
void enAttente(long long id, const char* etab, const char* origine, const char* nature, long long compte,
               const char* date = "2018-06-01") {
    // EN_ATTENTE 'O' makes the row pending. Exercise 2018 and quarter 2 give the "2018 - 2"
    // expected later, and '4119X' is the number received, shown when no account is linked. An
    // empty nature is stored as NULL, which is what puts the receivable under "FRAIS SCOLAIRES".
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ETABLISSEMENT_ID, ORIGINE, EN_ATTENTE, EXERCICE, "
                       "TRIMESTRE_ID, DATE_CREANCE, NATURE, COMPTE_RECEPTIONNE) VALUES (%1, 'N%1', '%2', '%3', 'O', 2018, "
                       "2, '%4', %5, '4119X')")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString::fromLatin1(origine), QString::fromLatin1(date))
            .arg(*nature ? QStringLiteral("'%1'").arg(QString::fromLatin1(nature)) : QStringLiteral("NULL")));
    // One version per receivable, its id shifted by 1000 (990801 gets 991801). Account 0 is stored
    // as NULL, meaning no account, and each amount is 50, which the printed total relies on.
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, "
                       "NO_VERSION, REFERENCE, DEBITEUR) VALUES (%1, %2, %3, 50, 1, 'REF', 'DEB')")
            .arg(id + 1000)
            .arg(id)
            .arg(compte ? QString::number(compte) : QStringLiteral("NULL")));
}

// Six pending receivables shared by the tests: five for the college, of origins 1 and 2, and one
// for the agency. Those of origin 1 cover both cases of nature, with and without an account.
class Attente : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes first because the inserts below use the account ids it returns.
        comptes = PreparerBase();
        // Dated one day after 990802 although its id is lower, so a list sorted by id instead of
        // date would fail the test.
        enAttente(990801, kCollege, "1", "", comptes.frais, "2018-06-02");
        enAttente(990802, kCollege, "1", "", 0, "2018-06-01");
        enAttente(990803, kCollege, "1", "ROME", 0);
        enAttente(990804, kCollege, "1", "BERLIN", comptes.divers);
        enAttente(990805, kCollege, "2", "", comptes.divers);
        // Belongs to the other establishment: it must stay out of reach when the user has only the
        // college.
        enAttente(990806, kAgence, "2", "", comptes.agence);
    }
    Comptes comptes;
    Poste poste;
};

}  // namespace

TEST_F(Attente, SelectionBoxesKeepToTheUsersEstablishments) {
    TdmCreancesEnAttente dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    const auto etabs = dm.ListeEtab();
    // The agency has a pending receivable too, so a single line here shows that the user's list
    // filters the box.
    ASSERT_EQ(etabs.size(), 1u);
    EXPECT_EQ(etabs[0].Texte(), "0750002B - COLLEGE VOLTAIRE");
    const auto origines = dm.ListeOrigines(QString::fromLatin1(kCollege));
    ASSERT_EQ(origines.size(), 2u);
    EXPECT_EQ(origines[0].libelle, QString::fromUtf8("Elève"));
    EXPECT_EQ(origines[1].libelle, "Recette");
    QStringList natures;
    for (const auto& n : dm.ListeNatures(QString::fromLatin1(kCollege))) natures << n.libelle;
    // The two receivables without nature share one line, placed first; BERLIN and ROME follow in
    // alphabetical order although ROME was inserted before.
    EXPECT_EQ(natures, (QStringList{kFraisScolaires, "BERLIN", "ROME"}));
    // Only natures: no "FRAIS SCOLAIRES" line.
    Sql(QStringLiteral("UPDATE CREANCES SET NATURE = 'ROME' WHERE NATURE IS NULL AND ORIGINE = '1'"));
    // With no NULL nature left in origin 1, the list starts directly with the first real nature.
    EXPECT_EQ(dm.ListeNatures(QString::fromLatin1(kCollege)).front().libelle, "BERLIN");
    // An establishment outside the user's list is never offered.
    TdmCreancesEnAttente tous(*poste.dm, College(), {QString::fromLatin1(kCollege), QString::fromLatin1(kAgence)});
    // Same data, but both establishments are now in the user's list: the agency was absent above
    // only because of that list.
    EXPECT_EQ(tous.ListeEtab().size(), 2u);
}

TEST_F(Attente, ListColumnsAndValidationOfThoseWithAnAccount) {
    TdmCreancesEnAttente dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    auto l = dm.RemplitGrilleVisu(QString::fromLatin1(kCollege), QStringLiteral("1"), kFraisScolaires);
    // Of the four receivables of origin 1, only 990801 and 990802 have no nature; ROME and BERLIN
    // are left out.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].creanceId, 990802);  // by date
    EXPECT_EQ(l[0].Annee(), "2018 - 2");
    EXPECT_EQ(l[0].Compte(), "4119X");
    EXPECT_EQ(l[0].Admis(), "N");
    EXPECT_EQ(l[1].Compte(), "41191");
    EXPECT_EQ(l[1].Admis(), "");
    // One receivable without account, here 990802, is enough to make the answer false.
    EXPECT_FALSE(TdmCreancesEnAttente::ToutesAvecCompte(l));
    const auto rome = dm.RemplitGrilleVisu(QString::fromLatin1(kCollege), QStringLiteral("1"), QStringLiteral("ROME"));
    ASSERT_EQ(rome.size(), 1u);
    // Same exercise and quarter as the others, but a pupil receivable that carries a nature shows
    // its date.
    EXPECT_EQ(rome[0].Annee(), "01/06/2018");
    // Validation leaves the receivable without account pending.
    EXPECT_EQ(dm.ValideCreances(QString::fromLatin1(kCollege), QStringLiteral("1"), kFraisScolaires), 1);
    // Only 990801 turns to N. 990802 is in the selection but has no account, while 990804 has an
    // account but is of another nature, so both stay at O.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(CREANCE_ID, EN_ATTENTE) ORDER BY CREANCE_ID) FROM CREANCES "
                                   "WHERE ORIGINE = '1'")),
              "990801N,990802O,990803O,990804O");
    // A second validation of the same selection changes nothing.
    EXPECT_EQ(dm.ValideCreances(QString::fromLatin1(kCollege), QStringLiteral("1"), kFraisScolaires), 0);
    // An establishment outside the user's list is never validated.
    EXPECT_EQ(dm.ValideCreances(QString::fromLatin1(kAgence), QStringLiteral("2"), QString()), 0);
}

TEST_F(Attente, AccountGivenInPlaceToTheSelectionOrToAll) {
    TdmCreancesEnAttente dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    // An explicit id limits the change to that receivable.
    dm.ModifierCreances(QString::fromLatin1(kCollege), QStringLiteral("1"), QStringLiteral("ROME"), {990803}, comptes.contentieux);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM VERSIONS_CREANCES WHERE CREANCE_ID = 990803")), comptes.contentieux);
    // An empty id list means every pending receivable of the selection: 990802 gains an account,
    // and 990801 is given the one it already had.
    dm.ModifierCreances(QString::fromLatin1(kCollege), QStringLiteral("1"), kFraisScolaires, {}, comptes.frais);
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT COMPTE_CG_ID) FROM VERSIONS_CREANCES WHERE CREANCE_ID IN "
                                   "(990801, 990802)")),
              QString::number(comptes.frais));
    // Six receivables and still six versions: the account is written into the existing version and
    // no new one is added.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE CREANCE_ID BETWEEN 990801 AND 990806")), 6);
    // BERLIN lies outside the selection, so the change made to all school fees must leave its
    // account alone.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM VERSIONS_CREANCES WHERE CREANCE_ID = 990804")), comptes.divers);
    EXPECT_TRUE(TdmCreancesEnAttente::ToutesAvecCompte(
        dm.RemplitGrilleVisu(QString::fromLatin1(kCollege), QStringLiteral("1"), kFraisScolaires)));
    // Accounts offered: the college's receivable accounts; without school fees for a nature.
    QStringList numeros;
    for (const auto& c : dm.ListeComptesAutorisation(QString::fromLatin1(kCollege))) numeros << c.numero;
    EXPECT_EQ(numeros, (QStringList{"41191", "41192"}));
    numeros.clear();
    for (const auto& c : dm.ListeComptesHorsFS(QString::fromLatin1(kCollege))) numeros << c.numero;
    // 41191 is the school-fees account: it is offered in the general list above and missing here.
    EXPECT_EQ(numeros, (QStringList{"41192"}));
}

// The print "CREANCES EN ATTENTE" read back by pdftotext: the received number and "N" for the
// receivable without account, and the total.
TEST_F(Attente, PrintReadBackByPdftotext) {
    // Fonts and PDF output need a Qt GUI application, so one is created if the test program has
    // none. Its arguments are static because QGuiApplication keeps referring to argc and argv
    // after the constructor returns.
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_pending";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    TdmCreancesEnAttente dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    // Kept in a variable until the end of the test, since the report reads its rows from this
    // table when render() runs.
    auto lignes = LignesImpression(dm.ImpressionAutres(QString::fromLatin1(kCollege), QStringLiteral("1"), kFraisScolaires));
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("Paris");
    entete.exercice = 2018;
    entete.etablissementId = QString::fromLatin1(kCollege);
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = CreerEtatCreancesEnAttente(*lignes, entete, QString::fromUtf8("Elève"), kFraisScolaires,
                                           QStringLiteral("0750002B - COLLEGE VOLTAIRE"), true);
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + QStringLiteral("/attente.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    // "-layout" keeps the cells of a row on one line of text, and the final "-" sends the text to
    // standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // simplified() reduces each run of blanks to a single space, so a whole printed row can be
    // searched as one string whatever the column spacing.
    const QString texte = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // The first row is 990802, with the received number and "N"; the second is 990801 with its
    // account. The total is 2 x 50 = 100.
    for (const char* attendu : {"CREANCES EN ATTENTE", "Année - Trimestre", "2018 - 2 50.00 REF DEB 4119X N",
                                "2018 - 2 50.00 REF DEB 41191", "TOTAL 100.00"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
}
