// The printed list of the general journals' lines (pdftotext): its title and selection, the journal
// number printed once per journal, the entry number once per entry, and the totals summed from the
// listed lines' amounts (the selection's lines only).
#include "framework/tools.h"
#include "vavuv/closing/journal_list_print.h"
#include "vavuv/closing/tests/support_journees.h"
#include "vavuv/expenses/tests/pdf_texte.h"

using namespace journees_test;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new depenses_test::Gui);

class ListeJournaux : public Validation {
  protected:
    void editer() {
        TdmJournal j(*poste.dm, Contexte(), regie());
        ASSERT_EQ(j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); }).issue, TIssueEdition::Imprime);
    }
};

}  // namespace

TEST_F(ListeJournaux, PrintsTheSelectedLinesWithTheirTotals) {
    recette({{kRepas, "60"}, {kCantine, "15.25"}});
    valider();
    editer();
    recette({{kRepas, "9"}});
    valider();
    editer();
    TdmJournal j(*poste.dm, Contexte(), regie());
    const auto tout = j.Liste(TSelection::Tout);
    ASSERT_FALSE(tout.empty());
    const QString t = depenses_test::TexteDuPdf(*DocumentListeJournaux(j, tout, QString())).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("LISTE DES JOURNAUX GENERAUX")));
    EXPECT_TRUE(t.contains(QStringLiteral("Le 15/06/2018")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total débit ") + MontantToStr(M("84.25")))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total crédit ") + MontantToStr(M("84.25"))));
    // Receipt 1: one entry (both natures on 700) of three lines; its number once, then ".2", ".3".
    EXPECT_TRUE(t.contains(QStringLiteral("1 1.1 15/06/2018")));
    EXPECT_TRUE(t.contains(QStringLiteral(" .2 ")));
    EXPECT_TRUE(t.contains(QStringLiteral("2 2.1 15/06/2018")));

    const auto un = j.Liste(TSelection::Journal, QVariant::fromValue(static_cast<qlonglong>(j.Journaux().back().id)));
    const QString s =
        depenses_test::TexteDuPdf(*DocumentListeJournaux(j, un, QStringLiteral("Sélection sur un n° de journal : 1"))).simplified();
    EXPECT_TRUE(s.contains(QStringLiteral("Sélection sur un n° de journal : 1")));
    EXPECT_TRUE(s.contains(QStringLiteral("Total débit ") + MontantToStr(M("75.25")))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("2.1")));
}
