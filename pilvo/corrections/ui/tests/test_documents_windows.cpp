// The documents' windows driven as a user does: the revenue situation that does not open without
// access, its whole situation printed on paper followed by its recapitulation (preview only: the
// situation alone), its extraction; the mémoires history listing "12 - 2" and its detail by the
// sign of a correction; the cumulative operations per account with one account chosen.
#include <gtest/gtest.h>

#include <QHeaderView>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/corrections/memoire_history/tests/memoire_history_fixture.h"
#include "pilvo/corrections/revenue_situation/tests/revenue_situation_fixture.h"
#include "pilvo/corrections/ui/documents_windows.h"
#include "pilvo/revenues/ui/client_windows.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::corrections;

namespace {

// Qt widgets can't be constructed before a QApplication exists, so the suite's setup calls this
// ahead of the first test and its windows.
void app() { qor::testing::EnsureApplication("test_documents_windows"); }

// The dialog executor and the headless report settings are set through free functions, not held by
// the fixture, so whatever a test installs there would still apply to the next one. Tests set them
// freely and rely on TearDown to clear them.
class DocumentsWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        // The establishments first: the program's state loads the current one.
        qor::testing::SeedEstablishments();
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        // The executors capture locals of the test body by reference, and those are gone once the
        // body returns, so the callback is dropped before anything else is torn down.
        SetExecuteurDialogue({});
        report::setHeadless(std::nullopt);
        // Released by hand because members are destroyed in reverse order: left alone, the state
        // would outlive the scripted message dialog declared after it.
        state.reset();
    }
    // Returns bare file names sorted by name, not by creation time, so an index into the result
    // depends on how the files are named.
    QStringList Pdf(const QTemporaryDir& d) { return QDir(d.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    // Declared after messages because it refers to it: it is built second and destroyed first.
    ScopedMessageDialog scope{messages};
};

TEST_F(DocumentsWindows, TheSituationNeedsAccessAndChainsItsRecapitulationOnlyOnPaper) {
    revenue_situation_test::CreerBudget();
    // The executor raises this flag if it is handed a dialog, which separates a window refused
    // before opening from one that opened and was then cancelled.
    bool ouverte = false;
    SetExecuteurDialogue([&](QDialog&) {
        ouverte = true;
        return 0;
    });
    EXPECT_EQ(AfficherSituationRecettes(fmNone), mrCancel);
    EXPECT_FALSE(ouverte);
    QTemporaryDir apercu, papier;
    report::setHeadless(report::HeadlessSettings{apercu.path(), false});
    {
        // Built directly rather than through AfficherSituationRecettes, which has just refused, so
        // printing can be exercised without granting access.
        TfrmSituationRecettes d;
        d.btEditerClick();  // "L'ensemble" by service
    }
    EXPECT_TRUE(Pdf(apercu).isEmpty());
    report::setHeadless(report::HeadlessSettings{papier.path(), true});
    {
        // A fresh window with the same default choices as the preview run, so the report settings
        // are what differs between the two.
        TfrmSituationRecettes d;

        d.btEditerClick();
    }
    // With equal prefixes "-Recapitulatif" would sort before "-Situation", so finding the
    // situation at index 0 means the part of the name before the dash puts it first.
    const QStringList pdf = Pdf(papier);
    // An assertion that stops the test, since both entries are indexed just below. On failure it
    // prints the files found and the last message shown.
    ASSERT_EQ(pdf.size(), 2) << QDir(papier.path()).entryList(QDir::Files).join(QLatin1Char(',')).toStdString()
                             << messages.Last().text.toStdString();
    // Both on the same printer, the situation then its recapitulation.
    EXPECT_TRUE(pdf[0].endsWith(QStringLiteral("-Situation_des_recettes.pdf"))) << pdf.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(pdf[1].endsWith(QStringLiteral("-Recapitulatif_situation_des_recettes.pdf")));
}

TEST_F(DocumentsWindows, TheSituationWarnsAndExtracts) {
    revenue_situation_test::CreerBudget();
    TfrmSituationRecettes d;
    d.selection(revenue_situation::Selection::UnElement)->click();
    EXPECT_FALSE(d.btEditer->isEnabled());
    // Typing a code completes the service's item and enables both buttons.
    d.cbLequel->lineEdit()->setText(QString());
    // Sends real key events, because a line edit's completer reacts to typing and not to setText.
    // The text is emptied first so that the typed letters are the whole entry.
    QTest::keyClicks(d.cbLequel->lineEdit(), QStringLiteral("SRH"));
    EXPECT_TRUE(d.btEditer->isEnabled());
    EXPECT_EQ(d.cbLequel->currentText(), QStringLiteral("SRH - Restauration et hébergement"));
    d.presentation(revenue_situation::Presentation::Domaine)->click();
    d.selection(revenue_situation::Selection::Contenant)->click();
    // The element's text is still empty here, so the request ends in a message. Calling the
    // handler directly does not depend on the button being enabled.
    d.btEditerClick();
    EXPECT_EQ(messages.Last().text, QStringLiteral("Pas de texte saisi"));
    QTemporaryDir dossier;
    d.EdElement->setText(QStringLiteral("AB"));
    // Takes the place of the file chooser: the name and the format come back through the
    // references, and true means the choice was accepted.
    d.SetChoixFichier([&](QString& fichier, int& format) {
        fichier = dossier.filePath(QStringLiteral("sit.xml"));
        format = 1;
        return true;
    });
    d.btExtraireClick();
    EXPECT_EQ(messages.Last().text, QStringLiteral("La situation des recettes a été extraite avec succès."));
    EXPECT_TRUE(QFile::exists(dossier.filePath(QStringLiteral("sit.xml"))));
}

TEST_F(DocumentsWindows, TheMemoiresHistoryListsCorrectionsAndShowsTheirDetail) {
    memoire_history_test::Semer();
    TfrmVisuHistMemoires w;
    w.SetFormMode(fmReadOnly);
    ASSERT_TRUE(w.Liste().Active());
    QStringList numeros;
    // The walk moves the list's own cursor and leaves it past the last record, so it has to be
    // rewound before a current record is read again.
    for (w.Liste().First(); !w.Liste().Eof(); w.Liste().Next()) numeros << w.Liste().FieldByName(QStringLiteral("NUMERO_DOC")).AsString();
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("12"), QStringLiteral("12 - 1"), QStringLiteral("12 - 2"), QStringLiteral("13"),
                                    QStringLiteral("13 - 1"), QStringLiteral("15"), QStringLiteral("15 - 1"), QStringLiteral("15 - 2")}));
    // On "12 - 2" (a -50 correction carried by a rejected reduction order).
    w.Liste().First();
    w.Liste().Next();
    w.Liste().Next();
    EXPECT_TRUE(w.RejeteCourant());
    QStringList vus;
    SetExecuteurDialogue([&](QDialog& d) {
        // A reference cast throws if another type of dialog is opened, so it also checks which
        // window was asked for.
        auto& f = dynamic_cast<TfrmDetailMemoireHisto&>(d);
        vus << f.windowTitle() + QLatin1Char('|') + f.lbOrdre->text() + QLatin1Char('|') + f.edOrdre->text() + QLatin1Char('|') +
                   f.edRejet->text();
        f.Deplacer(-1);  // to "12 - 1", +50 on its revenue order
        vus << f.lbOrdre->text() + QLatin1Char('|') + f.edOrdre->text() + QLatin1Char('|') + f.edMontantRectification->text();
        return 0;
    });
    TfrmDetailMemoireHisto::ShowCreateModal(w, 2, w.Liste().FieldByName(QStringLiteral("MEMOIRE_ID")).AsLargeInt(), w.RejeteCourant());
    // The first entry joins title, order label, order number and rejection reason; the second
    // joins label, number and amount. The label follows the sign: -50 gives the cancellation order
    // 7, +50 the revenue order 4.
    EXPECT_EQ(vus, (QStringList{QStringLiteral("Visualisation d'un rectificatif de mémoire|Ordre d'annulation de recettes|7|Imputation erronée"),
                                QStringLiteral("Ordre de Recettes|4|50.00")}));
    EXPECT_EQ(TfrmDetailMemoireHisto::ShowCreateModal(w, 1, 900, false), mrCancel);
    // "13 - 1", a correction of 0 without order: no order fields at all.
    w.Liste().First();
    // From "12", four steps pass "12 - 1", "12 - 2" and "13" to reach "13 - 1".
    for (int i = 0; i < 4; ++i) w.Liste().Next();
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailMemoireHisto&>(d);
        EXPECT_EQ(f.lbOrdre->text(), QStringLiteral("Sans incidence budgétaire"));
        // isHidden tells that the field itself was hidden, whereas isVisible would also be false
        // whenever the dialog around it is not shown.
        EXPECT_TRUE(f.edOrdre->isHidden());
        EXPECT_TRUE(f.lbOrdreNonEdite->isHidden());
        EXPECT_TRUE(f.edRejet->isHidden());
        EXPECT_TRUE(f.edActivite->text().isEmpty());  // its line has no activity: not " - "
        // "Détail" shows the document's client in the clients' dialog, in view.
        QString client, nomClient;
        // Starts at true so that the final check can pass only if the client's dialog was really
        // reached and found not editable.
        bool modifiable = true;
        // Replaces the outer callback while that one is still running, so the dialog opened by the
        // button comes here.
        SetExecuteurDialogue([&](QDialog& c) {
            auto& fiche = dynamic_cast<revenues::TfrmDetailClient&>(c);
            client = fiche.windowTitle();
            nomClient = fiche.edNom->text();
            modifiable = !fiche.edAdresse->isReadOnly() && fiche.edAdresse->isEnabled();
            return 0;
        });
        // click() runs the connected slots before returning, so the captured values are filled in
        // by the next line.
        f.btDetailClient->click();
        EXPECT_EQ(client, QStringLiteral("Visualisation d'un client"));
        EXPECT_EQ(nomClient.trimmed(), f.edClient->text().trimmed());
        EXPECT_FALSE(modifiable);
        return 0;
    });
    TfrmDetailMemoireHisto::ShowCreateModal(w, 2, w.Liste().FieldByName(QStringLiteral("MEMOIRE_ID")).AsLargeInt(), w.RejeteCourant());
    // Montant and prestation together are refused and the conditions edited again; the list keeps.
    int ouvertures = 0;
    w.SetEditeurConditions([&](ConditionList&) { ++ouvertures; });
    w.cbSelection->setCurrentIndex(6);
    w.SetConditions({{6, opDepuis, QStringLiteral("10"), QString()}, {7, opEgal, QStringLiteral("REPAS"), QString()}});
    w.Actualiser();
    EXPECT_EQ(messages.Last().text, QStringLiteral("Sélection impossible : critères incompatibles (montant et prestation)"));
    // The editor callback leaves the conflicting conditions untouched, yet the count stays at 1: a
    // refusal reopens it once and does not loop until the conditions are valid.
    EXPECT_EQ(ouvertures, 1);
}

TEST_F(DocumentsWindows, TheMemoiresHistoryKeepsNoRecordButtonsAndShowsItsAdvancedConditions) {
    memoire_history_test::Semer();
    TfrmVisuHistMemoires w;
    w.SetFormMode(fmReadWrite);  // even a read-write user gets no add, modify nor delete
    ASSERT_TRUE(w.Liste().Active());
    const QList<QAction*> barre = w.ToolBarActions();
    for (QAction* a : {w.ActionAjouter, w.ActionModifier, w.ActionSupprimer, w.ActionVisualiser})
        EXPECT_FALSE(barre.contains(a)) << a->text().toStdString();
    QStringList popup;
    // An action's isVisible is its own property and does not depend on the grid being shown, so it
    // can be used here without displaying the window.
    for (QAction* a : w.DBGrid_VisuListe->actions())
        if (a->isVisible() && !a->isSeparator()) popup << a->text();
    // Viewing is offered in this menu although the same action was just checked to be absent from
    // the toolbar.
    EXPECT_EQ(popup, (QStringList{w.ActionVisualiser->text(), w.ActionImprimer->text(), QStringLiteral("Extraire"),
                                  w.ActionActualiser->text()}));
    // The visible columns in the list's order.
    QStringList colonnes;
    const QHeaderView* entete = w.DBGrid_VisuListe->horizontalHeader();
    for (int v = 0; v < entete->count(); ++v) {
        // Goes from screen position to model column, since hiding and header texts are keyed by
        // the model. If column 5 were moved to the front, v = 0 would give c = 5.
        const int c = entete->logicalIndex(v);
        if (!w.DBGrid_VisuListe->isColumnHidden(c))
            colonnes << w.DBGrid_VisuListe->model()->headerData(c, Qt::Horizontal).toString().trimmed();
    }
    EXPECT_EQ(colonnes, (QStringList{QStringLiteral("Rejet"), QStringLiteral("Numéro"), QStringLiteral("Service"),
                                     QStringLiteral("Domaine"), QStringLiteral("Activité"), QStringLiteral("Compte"),
                                     QStringLiteral("Montant"), QStringLiteral("Client"), QStringLiteral("Date de saisie")}));
    // The advanced conditions stay readable where the value list was; another selection hides them.
    w.SetEditeurConditions([](ConditionList& c) { c = {{7, opEgal, QStringLiteral("REPAS"), QString()}}; });
    w.cbSelection->setCurrentIndex(6);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit w.cbSelection->activated(6);
    EXPECT_FALSE(w.mSelAvancee->isHidden());
    EXPECT_TRUE(w.mSelAvancee->toPlainText().contains(QStringLiteral("REPAS"))) << w.mSelAvancee->toPlainText().toStdString();
    EXPECT_TRUE(w.mSelAvancee->toPlainText().contains(QStringLiteral("Prestation")));
    w.cbSelection->setCurrentIndex(0);
    emit w.cbSelection->activated(0);
    EXPECT_TRUE(w.mSelAvancee->isHidden());
}

TEST_F(DocumentsWindows, TheCumulWindowsListOneAccountWhenAsked) {
    memoire_history_test::Semer();
    TfrmVisuRecettesCumul r;
    r.SetFormMode(fmReadOnly);
    ASSERT_TRUE(r.Liste().Active());
    // Active but empty: the list did open, so a count of 0 is a result and not a failure to load.
    EXPECT_EQ(r.Liste().RecordCount(), 0);  // no revenue line on an order in this fixture
    TfrmVisuDepensesCumul d;
    d.SetFormMode(fmReadOnly);
    EXPECT_EQ(d.cbSelection->count(), 2);
    EXPECT_EQ(d.cbSelection->itemText(1), QStringLiteral("Un compte"));
}

}  // namespace
