// "Liste des réimputations saisies" read back from its PDF: each receiving line with both lines'
// codes, a total per slip, the budgetary flag, and a restricted user's print.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "pilvo/corrections/reimputations/reimputation_report.h"
#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/corrections/reversements/tests/corrections_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::reimputations;
using namespace qor::pilvo::corrections_test;

namespace {

// The report lays its texts out with Qt Gui's fonts.
void app() {
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_reimputation_prints");
}

TLigneRecue Ligne(int imputation, int service, const char* s, int domaine, const char* d, int activite, const char* a, int compte,
                  const char* c, const char* montant) {
    TLigneRecue l;
    l.imputationId = imputation;
    l.serviceId = service;
    l.codeService = QString::fromLatin1(s);
    l.domaineId = domaine;
    l.codeDomaine = QString::fromLatin1(d);
    l.activiteId = activite;
    l.codeActivite = QString::fromLatin1(a);
    l.compte = compte;
    l.numeroCompte = QString::fromLatin1(c);
    l.montant = M(montant);
    return l;
}

class ReimputationPrints : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerDocuments();
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmReimputations>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
        Creer(7001, {Ligne(2, 11, "AP", 101, "SCIE", 200, "0LAB", 1, "6068", "60"),
                     Ligne(3, 11, "AP", 100, "PEDA", 201, "0SOR", 1, "6068", "40")});
        Creer(7021, {Ligne(4, 12, "VS", 100, "PEDA", 200, "0LAB", 1, "6068", "15.25")});
    }
    void Creer(std::int64_t ligne, std::vector<TLigneRecue> lignes) {
        reversements::TdmReversements rev(*state->dm, state->Context(), {});
        TSaisieReimputation s;
        s.sourceId = ligne;
        s.montantOffert = rev.MontantReversable(ligne);
        s.lignes = std::move(lignes);
        TLigneReimputation source;
        ASSERT_TRUE(dm->FillLigneReimputation(source, ligne, QStringLiteral("D")));
        ASSERT_EQ(dm->Enregistrer(0, s, source, {}).issue, Issue::Sauvee);
    }
    QStringList Imprimer(TdmReimputations& module) {
        db::Query q(&state->dm->MyConnection());
        module.PreparerEdition(q, 0, QString(), 0, 0);
        auto r = CreerListeReimputations(q, TEntetePage::Lire(Base(), QStringLiteral("0750001A")),
                                         TitreSelectionReimputations(0, 0, QString(), 0), 2);
        const QString pdf = dossier.filePath(QStringLiteral("reimp.pdf"));
        const auto document = r->render();
        // Every column title reads whole.
        EXPECT_EQ(document->cutTexts(), QStringList());
        report::writePdf(*document, pdf);
        return qor::testing::PdfPages(pdf);
    }
    QTemporaryDir dossier;
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmReimputations> dm;
};

// The page's lines that carry an amount, blanks squeezed, in the order printed.
QStringList LignesMontant(const QString& page) {
    QStringList l;
    for (const QString& x : page.split(QLatin1Char('\n')))
        if (x.contains(QLatin1Char('.')) && !x.contains(QStringLiteral("réimputations"))) l << x.simplified();
    return l;
}

TEST_F(ReimputationPrints, EachReceivingLineWithBothImputationsAndATotalPerSlip) {
    const QStringList pages = Imprimer(*dm);
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    for (const char* attendu : {"Liste des réimputations saisies", "Tous types - Pour la totalité - Par ordre chronologique",
                                "Imputation d'origine", "Nouvelle imputation", "Dépense", "SCIE", "0SOR", "60.00", "40.00",
                                "15.25", "Oui", "Non"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(attendu))) << attendu << "\n" << p.toStdString();
    // Slip 1 totals 100.00, slip 2 15.25.
    EXPECT_EQ(p.count(QStringLiteral("Total :")), 2) << p.toStdString();
    EXPECT_TRUE(p.contains(QStringLiteral("100.00")));
}

// The kind and the nature print on the first line of a slip block only; the slip, the order and the
// origin's codes are left out where they repeat the line above; a change of order within a slip
// closes its total, and every total starts the block anew.
TEST_F(ReimputationPrints, ABlockShowsItsKindOnceAndLeavesOutWhatRepeats) {
    Creer(7002, {Ligne(1, 11, "AP", 100, "PEDA", 200, "0LAB", 1, "6068", "50")});    // slip 1, order 1, from SCIE
    Creer(7011, {Ligne(3, 11, "AP", 100, "PEDA", 201, "0SOR", 1, "6068", "30")});    // slip 2, order 2
    const QStringList pages = Imprimer(*dm);
    ASSERT_EQ(pages.size(), 1);
    const QStringList l = LignesMontant(pages[0]);
    ASSERT_EQ(l.size(), 8) << pages[0].toStdString();
    // 7001's two receiving lines, in either order: the first carries the kind, the origin and the nature.
    const QString a = QStringLiteral("40.00 AP PEDA 0SOR 6068"), b = QStringLiteral("60.00 AP SCIE 0LAB 6068");
    const bool aDabord = l[0].contains(QStringLiteral("40.00"));
    EXPECT_EQ(l[0], QStringLiteral("Dépense 1 1 AP PEDA 0LAB 6068 ") + (aDabord ? a : b) + QStringLiteral(" Oui"));
    EXPECT_EQ(l[1], aDabord ? b : a);
    const QStringList reste = l.mid(2);
    const QStringList attendues = {
        QStringLiteral("SCIE 50.00 AP PEDA 0LAB 6068"),  // same slip, order and service: only the new domain
        QStringLiteral("Total : 150.00"),
        QStringLiteral("Dépense 2 3 AP PEDA 0LAB 6068 15.25 VS PEDA 0LAB 6068 Non"),
        QStringLiteral("Total : 15.25"),
        QStringLiteral("Dépense 2 2 AP PEDA 0LAB 6068 30.00 AP PEDA 0SOR 6068 Oui"),
        QStringLiteral("Total : 30.00"),
    };
    EXPECT_EQ(reste, attendues) << pages[0].toStdString();
}

TEST_F(ReimputationPrints, ARestrictedUserPrintsOnlyWhatHeMaySee) {
    Sql("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 1)");
    TdmReimputations restreint(*state->dm, state->Context(), TRestrictionsUtilisateur{7, 0, 0});
    db::Query q(&state->dm->MyConnection());
    restreint.PreparerEdition(q, 0, QString(), 0, 0);
    // The one onto VS starts from an AP line but lands outside AP: left out; the AP one is kept.
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) ++n;
    EXPECT_EQ(n, 2);
}

}  // namespace
