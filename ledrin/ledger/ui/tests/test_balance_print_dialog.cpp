// The balance print choice over the test base: what each node and value kind preselects, the OK
// check, the choice returned, and "Editer" of the balance window down to the printed PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "framework/message_dialog.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/typed_combo.h"
#include "ledrin/ledger/tests/balance_fixture.h"
#include "ledrin/ledger/ui/balance_print_dialog.h"
#include "ledrin/ledger/ui/balance_window.h"
#include "ledrin/ledger/ui/tests/support_ledger_ui.h"
#include "platform/report/report_output.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using ledger_ui_test::QuandModal;

namespace {

// The layouts inserted by SetUp carry this same establishment number, 0750002B.
const SessionContext kCollege = SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 1);

// Gives each test the full set of entries, two custom layouts and a balance module on its own
// connection. Message dialogs go to box, where tests queue answers and read the texts. The order
// of the members matters: module is built on dm and scope on box, so each is declared after what
// it uses and destroyed before it.
class ChoixImpressionBalance : public ::testing::Test {
  protected:
    void SetUp() override {
        // The application must exist before a test builds its first widget.
        ledger_ui_test::App();
        balance_test::PreparerBalance();
        for (const auto& l : balance_test::JeuComplet()) balance_test::Ecrire(l);
        // B7: class 4 reduced to 4112, class 8 left out; VIDE: every class left out, nothing listed.
        balance_test::Sql("INSERT INTO BALANCES (BALANCE_ID, ETABLISSEMENT_ID, CODE, CLASSE_2, CLASSE_4, CLASSE_8) "
                          "VALUES (7, '0750002B', 'B7', 2, 4, 3)");
        // Code 4 of B7 needs its list of accounts; 4112 alone is in it, so 4111 must not print.
        balance_test::Sql(QStringLiteral("INSERT INTO BALANCES_COMPTES VALUES (7, %1)").arg(balance_test::Id("4112")));
        balance_test::Sql("INSERT INTO BALANCES (BALANCE_ID, ETABLISSEMENT_ID, CODE, CLASSE_1, CLASSE_2, CLASSE_3, "
                          "CLASSE_4, CLASSE_5, CLASSE_6, CLASSE_7, CLASSE_8) VALUES (8, '0750002B', 'VIDE', 3, 3, 3, "
                          "3, 3, 3, 3, 3)");
        dm.OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        module = std::make_unique<TdmBalances>(dm, kCollege);
    }
    void TearDown() override {
        // A timer still waiting here means that its dialog never became the active modal widget.
        // It is deleted so that it cannot fire in a later test.
        for (QTimer* t : ledger_ui_test::MinuteriesEnAttente()) {
            ADD_FAILURE() << "le dialogue attendu ne s'est pas ouvert";
            delete t;
        }
        // The pointers have just been deleted, so the shared list must be emptied before another
        // test walks it.
        ledger_ui_test::MinuteriesEnAttente().clear();
        // The printing test leaves the headless output aimed at a temporary folder that is gone by
        // now; the setting outlives the fixture and has to be reset.
        report::setHeadless(std::nullopt);
    }
    TdmMain dm;
    std::unique_ptr<TdmBalances> module;
    TdmBalances& balances() { return *module; }
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
};

// Goes through the nodes of the tree for both kinds of values, with a new dialog for each row so
// that nothing carries over, then checks the content of the two lists.
TEST_F(ChoixImpressionBalance, NodeAndValueKindSetTheDialogUp) {
    struct Cas {
        const char* nom;
        QChar valeurs;
        const char* type;
        const char* cle;
        // A pointer to member names the button expected to be checked before any dialog exists;
        // d.*c.coche applies it to the row's own dialog.
        QRadioButton* TfrmImpBalancesPersos::*coche;
        QString titre, classe, compte;
        bool classeActive, persoActive;
    };
    const QString g = QStringLiteral("Edition de la balance des valeurs générales");
    const QString i = QStringLiteral("Edition de la balance des valeurs inactives");
    // The inactive values allow neither a class nor a custom layout. So "classe I", opened on
    // class 8, falls back to the whole balance with an empty class list, while "compte I" still
    // preselects its account.
    const std::vector<Cas> cas = {
        {"racine G", QLatin1Char('G'), "", "", &TfrmImpBalancesPersos::rbTout, g, "", "", true, true},
        {"classe G", QLatin1Char('G'), "CLA", "5", &TfrmImpBalancesPersos::rbClasse, g, "5 - Classe 5", "", true, true},
        {"compte G", QLatin1Char('G'), "CPT", "4112", &TfrmImpBalancesPersos::rbCompte, g, "", "4112 - Clients B", true, true},
        {"classe I", QLatin1Char('I'), "CLA", "8", &TfrmImpBalancesPersos::rbTout, i, "", "", false, false},
        {"compte I", QLatin1Char('I'), "CPT", "861", &TfrmImpBalancesPersos::rbCompte, i, "", "861 - Titres", false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TfrmImpBalancesPersos d(balances());
        d.Preparer(c.valeurs, QString::fromLatin1(c.type), QString::fromLatin1(c.cle));
        EXPECT_EQ(d.windowTitle(), c.titre);
        EXPECT_TRUE((d.*c.coche)->isChecked());
        EXPECT_EQ(d.rbClasse->isEnabled(), c.classeActive);
        EXPECT_EQ(d.rbPerso->isEnabled(), c.persoActive);
        EXPECT_TRUE(d.rbTout->isEnabled() && d.rbCompte->isEnabled());
        // An empty text means that nothing is selected in the list, as expected for a list the
        // node does not concern.
        EXPECT_EQ(d.cbClasse->currentText(), c.classe);
        EXPECT_EQ(d.cbCompte->currentText(), c.compte);
        // The dialog is never shown here, so isVisible() would be false whatever the panel's
        // state; isVisibleTo tells whether it would appear along with the dialog.
        EXPECT_FALSE(d.pnlPerso->isVisibleTo(&d));
    }
    // The lists: the accounts with lines of the value kind, one class line per class met.
    TfrmImpBalancesPersos d(balances());
    d.Preparer(QLatin1Char('G'), QString(), QString());
    QStringList classes, comptes;
    for (int k = 0; k < d.cbClasse->count(); ++k) classes << d.cbClasse->itemText(k);
    for (int k = 0; k < d.cbCompte->count(); ++k) comptes << d.cbCompte->itemText(k);
    // Five accounts give three classes: 4111 and 4112 share class 4, 80 and 890 share class 8.
    EXPECT_EQ(classes, (QStringList{"4 - Classe 4", "5 - Classe 5", "8 - Classe 8"}));
    // The order is that of the numbers read as text, with 512 before 80. Account 861 is absent
    // because it belongs to the inactive values.
    EXPECT_EQ(comptes, (QStringList{"4111 - Clients A", "4112 - Clients B", "512 - Banque", "80 - Engagements",
                                    "890 - Bilan d'ouverture"}));
    EXPECT_TRUE(d.chkSautPage->isChecked() && d.chkSautPage->isEnabled());
}

// Checks each list in two steps: OK with nothing selected warns and keeps the dialog open, then OK
// with a selection closes it.
TEST_F(ChoixImpressionBalance, OkWantsTheClassOrAccountItAsksFor) {
    struct Cas {
        QRadioButton* TfrmImpBalancesPersos::*bouton;
        TComboPositionAuto* TfrmImpBalancesPersos::*liste;
        QString message;
    };
    for (const Cas& c : std::vector<Cas>{
             {&TfrmImpBalancesPersos::rbClasse, &TfrmImpBalancesPersos::cbClasse,
              "Choisissez la classe à éditer parmi les classes mouvementées."},
             {&TfrmImpBalancesPersos::rbCompte, &TfrmImpBalancesPersos::cbCompte,
              "Choisissez le compte à éditer parmi les comptes mouvementés."}}) {
        SCOPED_TRACE(c.message.toStdString());
        // The box serves both rows, so its messages are cleared for the counts below to concern
        // one row.
        box.Clear();
        TfrmImpBalancesPersos d(balances());
        d.Preparer(QLatin1Char('G'), QString(), QString());
        // The dialog has to be shown, otherwise isVisible() could not tell a refused OK from an
        // accepted one.
        d.show();
        (d.*c.bouton)->setChecked(true);
        // The answer is queued before the click because the warning is raised, and answered,
        // within it.
        box.QueueAnswer(mrOk);
        d.btnOK->click();
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_EQ(box.Last().text, c.message);
        EXPECT_EQ(box.Last().kind, mtWarning);
        EXPECT_TRUE(d.isVisible());
        (d.*c.liste)->setCurrentIndex(1);
        d.btnOK->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), mrOk);
        // Still one message: the second OK was accepted without a new warning.
        EXPECT_EQ(box.Messages().size(), 1u);
    }
}

// Uses a single dialog from one choice to the next, so it also checks that changing the kind
// clears what the previous one had selected.
TEST_F(ChoixImpressionBalance, ChoiceReturnedForEachKind) {
    TfrmImpBalancesPersos d(balances());
    d.Preparer(QLatin1Char('G'), QString(), QString());
    d.show();

    TChoixImpression c = d.Choix();
    EXPECT_TRUE(c.sautPage);
    // The whole balance details the accounts of the eight classes; -1 below stands for no single
    // account and no layout.
    EXPECT_EQ(c.classes, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(c.compteId, -1);
    EXPECT_EQ(c.balanceId, -1);

    d.rbClasse->setChecked(true);
    d.cbClasse->setCurrentIndex(1);  // class 5
    c = d.Choix();
    EXPECT_FALSE(c.sautPage);
    // Class n sits at index n - 1: class 5 keeps its accounts at index 4 and the seven others are
    // left out with 3.
    EXPECT_EQ(c.classes, (std::array<int, 8>{3, 3, 3, 3, 1, 3, 3, 3}));

    d.rbCompte->setChecked(true);
    // Moving to the account choice empties the class list; the same is checked for the account
    // list when the custom choice is taken.
    EXPECT_EQ(d.cbClasse->currentIndex(), -1);
    d.cbCompte->setCurrentIndex(2);  // 512
    c = d.Choix();
    EXPECT_EQ(c.compteId, balance_test::Id("512"));
    // A single account is singled out by compteId alone, so the classes go back to 1.
    EXPECT_EQ(c.classes, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));

    d.rbPerso->setChecked(true);
    EXPECT_TRUE(d.pnlPerso->isVisible());
    EXPECT_EQ(d.cbCompte->currentIndex(), -1);
    // Must stop the test on failure, since the loop below dereferences the cells of row 0.
    ASSERT_EQ(d.grPerso->rowCount(), 2);
    QStringList ligne;
    // Starts at 1 because column 0 is hidden, as checked below; the texts are the layout's code,
    // then its eight classes.
    for (int col = 1; col < d.grPerso->columnCount(); ++col) ligne << d.grPerso->item(0, col)->text();
    // The codes of B7 as words: 1 gives "Comptes", 2 "Classe", 4 "Sélection" and 3 a dash.
    EXPECT_EQ(ligne, (QStringList{"B7", "Comptes", "Classe", "Comptes", "Sélection", "Comptes", "Comptes", "Comptes", "-"}));
    EXPECT_TRUE(d.grPerso->isColumnHidden(0));
    // Shows that the page break box counts for a custom layout: once cleared, sautPage comes back
    // false.
    d.chkSautPage->setChecked(false);
    c = d.Choix();
    EXPECT_FALSE(c.sautPage);
    // No row has been selected by the test yet, so the first one, B7, is taken by default.
    EXPECT_EQ(c.balanceId, 7);
    EXPECT_EQ(c.code, QStringLiteral("B7"));
    EXPECT_EQ(c.compteId, -1);
    EXPECT_EQ(c.classes, (std::array<int, 8>{1, 2, 1, 4, 1, 1, 1, 3}));
    d.grPerso->selectRow(1);
    EXPECT_EQ(d.Choix().code, QStringLiteral("VIDE"));

    // Without a layout the custom choice cannot be taken.
    balance_test::Sql("DELETE FROM BALANCES");
    // A new dialog is prepared after the deletion, so that it meets an empty table of layouts.
    TfrmImpBalancesPersos sans(balances());
    sans.Preparer(QLatin1Char('G'), QString(), QString());
    EXPECT_FALSE(sans.rbPerso->isEnabled());
}

// "Editer" of the window: the dialog opens on the selected node, and what it chose prints (headless:
// straight into a PDF) or warns.
TEST_F(ChoixImpressionBalance, EditerPrintsWhatTheDialogChose) {
    struct Cas {
        const char* nom;
        int classe, compte;  // node: the class's index under the root (-1: root), the account's under it
        std::function<void(TfrmImpBalancesPersos&)> dialogue;
        QStringList presents, absents;
        QString avertissement;  // when nothing prints
    };
    // For the rows where the preselection made from the node is accepted as it is.
    const auto ok = [](TfrmImpBalancesPersos& d) { d.btnOK->click(); };
    // Under the root the classes come in the order 4, 5, 8, so index 1 is class 5, and 0 then 0 is
    // account 4111. The absent texts prove the filter: B7 drops 4111 through its selection and 80
    // through class 8. VIDE and the cancelled dialog both print nothing, but only VIDE warns.
    const std::vector<Cas> cas = {
        {"classe", 1, -1,
         [](TfrmImpBalancesPersos& d) {
             EXPECT_EQ(d.cbClasse->currentText(), QStringLiteral("5 - Classe 5"));
             d.btnOK->click();
         },
         {"512 - Banque", "Total de la classe"},
         {"4111", "80 - Engagements", "Total général"},
         ""},
        {"compte", 0, 0, ok, {"4111 - Clients A"}, {"4112", "Total de la classe", "Total général"}, ""},
        {"personnalisée", -1, -1,
         [](TfrmImpBalancesPersos& d) {
             d.rbPerso->setChecked(true);
             d.btnOK->click();
         },
         {"Balance personnalisée : B7", "4112 - Clients B", "512 - Banque", "Total des classes éditées"},
         {"4111", "80 - Engagements"},
         ""},
        {"personnalisée vide", -1, -1,
         [](TfrmImpBalancesPersos& d) {
             d.rbPerso->setChecked(true);
             d.grPerso->selectRow(1);
             d.btnOK->click();
         },
         {}, {}, "Il n'y a pas de ligne à imprimer pour cette balance."},
        {"annulée", -1, -1, [](TfrmImpBalancesPersos& d) { d.btnAnnuler->click(); }, {}, {}, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        box.Clear();
        // A new folder for each row, so the PDF found later can only come from that row.
        QTemporaryDir dossier;
        report::setHeadless(report::HeadlessSettings{dossier.path(), true});
        TfrmBalances fenetre(nullptr, std::make_unique<TdmBalances>(dm, kCollege));
        QTreeWidgetItem* noeud = fenetre.Arbre()->topLevelItem(0);
        if (c.classe >= 0) noeud = noeud->child(c.classe);
        if (c.compte >= 0) noeud = noeud->child(c.compte);
        fenetre.Selectionner(noeud);
        // Must be armed before the action runs: the dialog is modal and holds ActionEditerExecute
        // until the timer's function closes it.
        QuandModal<TfrmImpBalancesPersos>(c.dialogue);
        // An answer is queued only where a warning is expected; the other rows must leave the box
        // empty.
        if (!c.avertissement.isEmpty()) box.QueueAnswer(mrOk);
        fenetre.ActionEditerExecute();

        const QStringList pdfs = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")});
        if (!c.avertissement.isEmpty()) {
            ASSERT_EQ(box.Messages().size(), 1u);
            EXPECT_EQ(box.Last().text, c.avertissement);
        } else {
            EXPECT_TRUE(box.Messages().empty());
        }
        // A row without expected texts is one where nothing prints, so there is no PDF to read.
        if (c.presents.isEmpty()) {
            EXPECT_TRUE(pdfs.isEmpty());
            continue;
        }
        // Guards first(), which needs a list that is not empty.
        ASSERT_EQ(pdfs.size(), 1);
        const QString texte = ledger_ui_test::TextePdf(QDir(dossier.path()).filePath(pdfs.first()));
        for (const QString& p : c.presents) EXPECT_TRUE(texte.contains(p)) << p.toStdString() << "\n" << texte.toStdString();
        for (const QString& a : c.absents) EXPECT_FALSE(texte.contains(a)) << a.toStdString() << "\n" << texte.toStdString();
    }
}

}  // namespace
