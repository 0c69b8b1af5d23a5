// "Réception des dépenses avant ordonnancement" as a user drives it: no kind chosen is told; the
// accountant's set goes from the first page straight to the folder; a set of another establishment
// is refused on the folder page; Terminer receives the set and the last page says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLayout>
#include <QTableWidget>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/transfers/ui/dao_reception_wizard.h"
#include "platform/dbf/dbf_table.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::transfers;
using namespace mandating_test;

namespace {

void app() { qor::testing::EnsureApplication("test_dao_reception_wizard"); }

// The accountant's set 1 in 0750001A's name, its records saying `etablissement`: one miscellaneous
// expense.
void Deposer(qor::testing::ProgramState& state, const QString& dossier, const QString& etablissement) {
    QTemporaryDir source;
    const auto C = [](const char* n, int l) { return dbf::DbfField{QString::fromLatin1(n), 'C', l, 0}; };
    const auto N = [](const char* n, int l, int d = 0) { return dbf::DbfField{QString::fromLatin1(n), 'N', l, d}; };
    dbf::DbfTable t({C("ETSNUM", 8), C("TYPDAO", 1), C("SERVCODE", 6), C("NCMPTE", 10), N("DEPMONT", 20, 4),
                     C("DEPNAT", 30), {QStringLiteral("DEPDATE"), 'D', 8, 0}, {QStringLiteral("DEJA"), 'L', 1, 0}},
                    dbf::DbfLevel::DBase4);
    const int r = t.AppendRecord();
    t.SetString(r, 0, etablissement);
    t.SetString(r, 1, QStringLiteral("D"));
    t.SetString(r, 2, QStringLiteral("AP"));
    t.SetString(r, 3, QStringLiteral("6068"));
    t.SetCurrency(r, 4, M("30"));
    t.SetString(r, 5, QStringLiteral("PAPIER"));
    t.SetDate(r, 6, QDate(2024, 3, 1));
    t.SetBoolean(r, 7, false);
    t.Save(QDir(source.path()).filePath(QStringLiteral("FDEPAO.DBF")));
    dbf::DbfTable n({N("ZETSTRDAO", 4)}, dbf::DbfLevel::DBase4);
    n.SetInteger(n.AppendRecord(), 0, 1);
    n.Save(QDir(source.path()).filePath(QStringLiteral("QOR2742.DBF")));
    TdmTransferts transferts(*state.dm, state.Context());
    ASSERT_TRUE(transferts.ZipTransfert(source.path(), dossier + QStringLiteral("/"), FichiersDAOComptable(), 1,
                                        QStringLiteral("0750001A"), TypeTransfertDAOComptable()));
}

class AssistantDAO : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        qor::NbDecimales = 2;  // the year's decimals, as the program reads them at start-up
        SetExecuteurDialogue([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    // The accountant's set of this establishment deposited, the wizard driven to its view page.
    void JusquALaVisualisation(TfrmAssistRecepDAO& w) {
        Deposer(*state, dossier.path(), QStringLiteral("0750001A"));
        w.rbComptable->setChecked(true);
        w.btNextClick();
        w.edDossier->setText(dossier.path());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 3);
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    QTemporaryDir dossier;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(AssistantDAO, RefusesAnotherEstablishmentsSet) {
    Deposer(*state, dossier.path(), QStringLiteral("0750002B"));
    TfrmAssistRecepDAO w;
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_EQ(box.Last().text, QStringLiteral("Choisissez le type de dépense à réceptionner"));
    w.rbComptable->setChecked(true);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2) << "no régie page for the accountant's set";
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(box.Last().text, QStringLiteral("Le transfert ne concerne pas cet établissement."));
}

TEST_F(AssistantDAO, TerminerReceivesTheSet) {
    TfrmAssistRecepDAO w;
    ASSERT_NO_FATAL_FAILURE(JusquALaVisualisation(w));
    EXPECT_EQ(w.edDossier2->text(), dossier.path());
    EXPECT_EQ(w.lbDossier->text(), QStringLiteral("- le dossier de Comptabilité Générale"));
    EXPECT_EQ(w.edChoix4->text(), QStringLiteral("Réception des dépenses du comptable"));
    w.btVisualisationClick();
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 4);
    EXPECT_EQ(w.Resultat().issue, TIssueReceptionDAO::Receptionnee) << w.Resultat().message.toStdString();
    EXPECT_FALSE(w.lbTerminee->isHidden());
    EXPECT_TRUE(w.lbNonEffectuee->isHidden());
    EXPECT_EQ(db::ScalarInteger(Base(), QStringLiteral("SELECT COUNT(*) FROM DAO WHERE NATURE = 'PAPIER' AND VALIDITE = 'I'")),
              1);
    EXPECT_EQ(db::ScalarString(Base(), QStringLiteral("SELECT CONCAT(ORIGINE, NUMERO, CONFIRME) FROM RECEPTIONS")), "AO1N");
}

// The list of the set opens wide enough to show each column whole: its header and its widest value,
// with no column cut at the dialog's edge.
TEST_F(AssistantDAO, TheVisualisationShowsEveryColumnWhole) {
    TfrmAssistRecepDAO w;
    ASSERT_NO_FATAL_FAILURE(JusquALaVisualisation(w));
    bool vu = false;
    SetExecuteurDialogue([&](QDialog& d) {
        d.layout()->activate();
        auto* grille = d.findChild<QTableWidget*>();
        EXPECT_NE(grille, nullptr);
        if (!grille) return static_cast<int>(QDialog::Accepted);
        vu = true;
        int total = 0;
        for (int c = 0; c < grille->columnCount(); ++c) {
            const int largeur = grille->columnWidth(c);
            EXPECT_GE(largeur, grille->horizontalHeader()->sectionSizeHint(c)) << "header of column " << c;
            for (int r = 0; r < grille->rowCount(); ++r)
                EXPECT_GT(largeur, grille->fontMetrics().horizontalAdvance(grille->item(r, c)->text()))
                    << "value of column " << c;
            total += largeur;
        }
        // The table as the dialog lays it out at its opening size: every column inside it.
        EXPECT_GE(grille->width(), total + grille->verticalHeader()->sizeHint().width() + 2 * grille->frameWidth());
        EXPECT_GE(d.width(), grille->width());
        return static_cast<int>(QDialog::Accepted);
    });
    w.btVisualisationClick();
    EXPECT_TRUE(vu);
}

// A cash office's set: with one régie to receive from, the folder page proposes its standard folder,
// where Vavuv writes the set.
TEST_F(AssistantDAO, TheCashOfficeSetIsLookedForInItsStandardFolder) {
    auto& c = Base();
    c.Execute("DELETE FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = 4701");
    c.Execute("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = 4701");
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    c.Execute("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, NUMERO, "
              "VALIDATION_CLOTURE, OBJET) VALUES (4701, '0750001A', 'RA', 3, 'N', 'VOYAGES')");
    c.Execute("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID) VALUES (4701)");
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const QString racine = RepTransfert;
    RepTransfert = dossier.path();
    {
        TfrmAssistRecepDAO w;
        w.rbRegisseur->setChecked(true);
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 2) << "one régie: no choice to make";
        EXPECT_EQ(w.edDossier->text(), DossierStandardRegie(dossier.path(), QStringLiteral("0750001A"), 3, QStringLiteral("REGDEP")));
        // The régie's folder is not general accounting's; the choice of page 1 stays in sight.
        EXPECT_EQ(w.lbDossier->text(), QStringLiteral("- le dossier"));
        EXPECT_TRUE(w.lbDossier->isEnabled());
        EXPECT_EQ(w.edChoix3->text(), QStringLiteral("Réception des dépenses du régisseur"));
        EXPECT_TRUE(w.edChoix3->isReadOnly());
    }
    RepTransfert = racine;
    c.Execute("DELETE FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = 4701");
    c.Execute("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = 4701");
}
