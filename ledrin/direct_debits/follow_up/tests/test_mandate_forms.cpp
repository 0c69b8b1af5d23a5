// The blank mandate forms: the establishments offered (own deposit account with an ICS), a catering
// annex printing its main budget's creditor, and the form as pdftotext reads it, the ICS in four groups.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/direct_debits/follow_up/mandate_forms.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "platform/report/document.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::follow_up;

namespace {

// Each test starts from the prepared base with no SACD link, so the annex and its support exist
// only where a test inserts them.
class Mandats : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM SACD_SUPPORTS");
        // An ICS different from the one TearDown puts back, so the creditor read by the test can
        // only come from this account.
        Sql("UPDATE COMPTES_DEPOTS SET ICS = 'FR12ZZZ123456' WHERE COMPTE_DEPOT_ID = 2");
        Sql("UPDATE ETABLISSEMENTS SET ADRESSE1 = '3 rue Voltaire', CODE_POSTAL = '75011' WHERE ETABLISSEMENT_ID = '0750002B'");
    }
    // Puts back the ICS that the schedules' letter test expects, and removes the link before the
    // annex it points to.
    void TearDown() override {
        Sql("UPDATE COMPTES_DEPOTS SET ICS = 'FR19ZZZ654321' WHERE COMPTE_DEPOT_ID = 2");
        Sql("DELETE FROM SACD_SUPPORTS");
        Sql("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750009S'");
    }
    // poste is declared before dm because dm's initializer uses *poste.dm and members are built in
    // declaration order.
    Poste poste;
    TdmEditionPrepaPrelevement dm{*poste.dm, College()};
};

// The annex has no ICS of its own here: the name and ICS expected below are those of its support,
// reached through SACD_SUPPORTS.
TEST_F(Mandats, TheFormOfAnAnnexCarriesItsMainBudgetsCreditor) {
    // The groups are cut after 2, 2 and 3 characters, the rest forming the fourth.
    EXPECT_EQ(IcsEnGroupes(QStringLiteral("FR12ZZZ123456")), QStringLiteral("FR 12 ZZZ 123456"));
    Sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE, TYPE_SRH) VALUES "
        "('0750009S', 9, '0750001A', 'SRH VOLTAIRE', 'O', 3, 'O')");
    Sql("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0750009S', '0750002B')");
    const auto e = dm.Etablissements();
    QStringList codes;
    for (const auto& x : e) codes << x.code;
    EXPECT_EQ(codes.join(QLatin1Char(',')), QStringLiteral("0750001A,0750009S"));  // the annex's support is not offered
    const Creancier c = dm.OuvrirCreancier(QStringLiteral("0750009S"));
    EXPECT_EQ(c.titulaire, QStringLiteral("COLLEGE VOLTAIRE"));
    EXPECT_EQ(c.ics, QStringLiteral("FR12ZZZ123456"));

    // Rendering needs a QGuiApplication, and only one may exist in a process. It keeps references
    // to argc and argv, hence the statics.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_mandate_forms";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("mandat.pdf"));
    auto mandat = CreerMandatSEPA(c);
    const auto rendu = mandat->render();
    // An empty list means that no text was cut; comparing the joined texts makes a failure print
    // those that were.
    EXPECT_EQ(rendu->cutTexts().join(QLatin1Char('\n')).toStdString(), "") << "every line and paragraph whole";
    EXPECT_EQ(rendu->pageCount(), 1) << "the form on one page, its paragraphs grown";
    mandat->printToPdf(pdf);
    QProcess p;
    // The final "-" sends the text to standard output, where it is read back below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("MANDAT DE PRELEVEMENT SEPA"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("FR 12 ZZZ 123456")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Nom : COLLEGE VOLTAIRE")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Pays : FRANCE")));
    // The data-protection notice the form owes the family, at its foot.
    const QString suivi = texte.simplified();
    // Searched in the simplified text, since pdftotext breaks the paragraph into lines and
    // simplified() turns each break into one space.
    EXPECT_TRUE(suivi.contains(QString::fromUtf8("Les informations contenues dans le présent mandat, qui doit être complété, sont "
                                                 "destinées à n'être utilisées par le créancier que pour la gestion de sa relation "
                                                 "avec son client.")))
        << suivi.toStdString();
    EXPECT_TRUE(suivi.contains(QString::fromUtf8("du 6 janvier 1978")));
}

}  // namespace
