// A printing of a slip in its transaction: the marks of each choice, committed once the document was
// printed and rolled back when the preview closed without printing; the slip alone refused before
// its mandates; a concurrent change told and rolled back. The slip's marks are kept in a table of the
// test's own, written on the program's connection inside the printing's transaction.
#include <QTemporaryDir>

#include "documents_fixture.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/db/db_error.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo;
using namespace mandating_test;

namespace {

// The messages the printing shows, recorded.
struct Messages : MessageDialog {
    QStringList textes;

  protected:
    int Execute(const MessageRequest& r) override {
        textes << r.text;
        return mrOk;
    }
    ListAnswer ExecuteList(const ListRequest&) override { return {}; }
};

class BordereauTest : public TBordereauAImprimer {
  public:
    explicit BordereauTest(TdmMain& dm) : dm_(dm) {
        Ajouter(mandats_, Ligne{});
    }
    bool MandatsSontEdites() override { return lire("MANDATS") > 0; }
    bool BordereauEstEdite() override { return lire("BORDEREAU") > 0; }
    void MarquerMandatsEdites() override { marquer("MANDATS"); }
    void MarquerBordereauEdite() override { marquer("BORDEREAU"); }
    void Preparer() override {
        ++preparations;
        if (echec) throw db::DbLockTimeout(1205, "HY000", "Lock wait timeout exceeded");
    }
    const report::DataSource& Mandats() override { return mandats_; }
    const report::DataSource& LiquidationsDefinitives() override { return vide_; }
    TLecturesMandatement Lectures() override { return {}; }

    int preparations = 0;
    bool echec = false;

  private:
    TdmMain& dm_;
    report::TableDataSource mandats_{ColonnesMandats()};
    report::TableDataSource vide_{QStringList{"RUPTURE"}};

    int lire(const char* marque) {
        return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                                  QStringLiteral("SELECT COUNT(*) FROM T_MARQUES_IMPRESSION WHERE MARQUE = :M"),
                                                  {{QStringLiteral("M"), QString::fromLatin1(marque)}}));
    }
    void marquer(const char* marque) {
        db::Run(dm_.MyConnection(), QStringLiteral("INSERT INTO T_MARQUES_IMPRESSION (MARQUE) VALUES (:M)"),
                {{QStringLiteral("M"), QString::fromLatin1(marque)}});
    }
};

class Impression : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        EnsureGuiApplication("test_mandate_printing");
        qor::testing::SeedEstablishments();
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        c->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS T_MARQUES_IMPRESSION (ID INT AUTO_INCREMENT PRIMARY KEY, "
                                  "MARQUE VARCHAR(10) NOT NULL) ENGINE=InnoDB"));
    }
    void SetUp() override {
        state = std::make_unique<qor::testing::ProgramState>();
        db::Run(state->dm->MyConnection(), QStringLiteral("DELETE FROM T_MARQUES_IMPRESSION"));
        ancien = SetMessageDialog(&messages);
        bordereau = std::make_unique<BordereauTest>(*state->dm);
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        SetMessageDialog(ancien);
        bordereau.reset();
        state.reset();
    }
    int marques(const char* m) {
        return static_cast<int>(db::ScalarInteger(state->dm->MyConnection(),
                                                  QStringLiteral("SELECT COUNT(*) FROM T_MARQUES_IMPRESSION WHERE MARQUE = :M"),
                                                  {{QStringLiteral("M"), QString::fromLatin1(m)}}));
    }
    // Prints as if from the preview (`imprime`) or closes it; returns the document's PDF pages.
    TResultatImpression Imprimer(TChoixImpression choix, bool imprime, QStringList* pages = nullptr) {
        report::setHeadless(report::HeadlessSettings{dossier.path(), imprime});
        return ImprimerBordereau(*state->dm, *bordereau, choix, Parametres(),
                                 [&](report::Report& principal, std::shared_ptr<report::Document> doc) {
                                     const QString pdf = report::runHeadless(principal, *doc, *report::headless());
                                     if (pages && !pdf.isEmpty()) *pages = PdfPages(pdf);
                                 });
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<BordereauTest> bordereau;
    Messages messages;
    MessageDialog* ancien = nullptr;
    QTemporaryDir dossier;
};

TEST_F(Impression, APreviewClosedWithoutPrintingMarksNothing) {
    const auto r = Imprimer(TChoixImpression::Ensemble, false);
    EXPECT_EQ(r.issue, TIssueImpression::NonImprime);
    EXPECT_FALSE(r.listeMarche);
    EXPECT_EQ(marques("MANDATS"), 0);
    EXPECT_EQ(marques("BORDEREAU"), 0);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_TRUE(messages.textes.isEmpty());
}

TEST_F(Impression, APrintedDocumentCommitsItsMarksOnce) {
    QStringList pages;
    auto r = Imprimer(TChoixImpression::Ensemble, true, &pages);
    EXPECT_EQ(r.issue, TIssueImpression::Imprime);
    EXPECT_FALSE(r.mandatsDejaEdites);
    EXPECT_TRUE(r.listeMarche);
    EXPECT_FALSE(state->dm->InTransaction());
    ASSERT_EQ(pages.size(), 2);  // the mandate, then the slip journal
    EXPECT_TRUE(pages[0].contains(QStringLiteral("MANDATEMENT COLLECTIF")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS")));
    // Another connection sees the marks: they were committed.
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    EXPECT_EQ(db::ScalarInteger(*autre, QStringLiteral("SELECT COUNT(*) FROM T_MARQUES_IMPRESSION")), 2);
    // Printed again: nothing is marked twice, and the mandates count as printed before.
    r = Imprimer(TChoixImpression::Ensemble, true);
    EXPECT_EQ(r.issue, TIssueImpression::Imprime);
    EXPECT_TRUE(r.mandatsDejaEdites);
    EXPECT_EQ(marques("MANDATS"), 1);
    EXPECT_EQ(marques("BORDEREAU"), 1);
}

TEST_F(Impression, TheSlipAloneIsRefusedBeforeItsMandates) {
    auto r = Imprimer(TChoixImpression::Bordereau, true);
    EXPECT_EQ(r.issue, TIssueImpression::MandatsNonEdites);
    EXPECT_EQ(messages.textes,
              QStringList{QStringLiteral("Vous devez d'abord éditer les mandats avant d'éditer le bordereau lui-même")});
    EXPECT_EQ(bordereau->preparations, 0);  // nothing printed
    EXPECT_EQ(marques("BORDEREAU"), 0);
    EXPECT_FALSE(state->dm->InTransaction());

    // The mandates first, then the slip alone: printed for the first time, without the market list;
    // printed again, with it.
    r = Imprimer(TChoixImpression::Mandats, true);
    EXPECT_EQ(r.issue, TIssueImpression::Imprime);
    EXPECT_FALSE(r.listeMarche);
    EXPECT_EQ(marques("MANDATS"), 1);
    EXPECT_EQ(marques("BORDEREAU"), 0);
    QStringList pages;
    r = Imprimer(TChoixImpression::Bordereau, true, &pages);
    EXPECT_EQ(r.issue, TIssueImpression::Imprime);
    EXPECT_FALSE(r.listeMarche);
    EXPECT_EQ(marques("BORDEREAU"), 1);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("MANDATEMENT COLLECTIF")));
    r = Imprimer(TChoixImpression::Bordereau, true);
    EXPECT_TRUE(r.listeMarche);
    EXPECT_EQ(marques("BORDEREAU"), 1);
}

TEST_F(Impression, AConcurrentChangeIsToldAndRolledBack) {
    bordereau->echec = true;
    const auto r = Imprimer(TChoixImpression::Ensemble, true);
    EXPECT_EQ(r.issue, TIssueImpression::Echec);
    EXPECT_EQ(marques("MANDATS"), 0);
    EXPECT_EQ(marques("BORDEREAU"), 0);
    EXPECT_FALSE(state->dm->InTransaction());
    ASSERT_EQ(messages.textes.size(), 1);
    EXPECT_TRUE(messages.textes[0].startsWith(
        QStringLiteral("Impossible d'éditer les mandats et leur bordereau.Les informations que vous manipulez")));
}

}  // namespace
