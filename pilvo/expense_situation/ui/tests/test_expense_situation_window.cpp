// The committed-expense situation dialog driven as a user would: the opening questions, the controls
// each presentation offers, the element list's completion, printing (the recapitulation follows only
// when the situation was printed; a failed computation prints nothing) and the extraction.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "pilvo/expense_situation/tests/situation_fixture.h"
#include "pilvo/expense_situation/ui/expense_situation_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::expense_situation;

using namespace qor;
using namespace qor::pilvo;
using namespace situation_test;

namespace {

// EnsureApplication has to run before qApp is dereferenced, and before a test builds its first
// widget.
QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

// Members are built in declaration order and destroyed in reverse, so installe, which is built
// from boite, goes before it. The temporary folder is new for each test and is removed with the
// fixture.
class Fenetre : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
    }
    // The headless settings are global to the report module and name this fixture's folder.
    // Resetting them here keeps the next test from printing into a folder that is gone, and it
    // happens even when an ASSERT ended the test early.
    void TearDown() override {
        report::setHeadless(std::nullopt);
        state.reset();
    }
    // Tells what was dumped, in file name order, by looking inside each text file: one containing
    // RECAPITULATIF is the recapitulation, and whatever else is there counts as a situation. The
    // order matches the printing order only as long as the dump names sort that way.
    QStringList imprimes() const {
        QStringList t;
        for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            QFile in(dossier.filePath(f));
            in.open(QIODevice::ReadOnly);
            const QString dump = QString::fromUtf8(in.readAll());
            t << (dump.contains(QStringLiteral("RECAPITULATIF")) ? QStringLiteral("récapitulatif")
                                                                  : QStringLiteral("situation"));
        }
        return t;
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog boite;
    ScopedMessageDialog installe{boite};
    QTemporaryDir dossier;
};

TEST_F(Fenetre, EachPresentationOffersItsSelectionsAndControls) {
    TfrmSituationDepensesEngagees d;
    // One row per presentation, filled by position, so the flags must stay in this order. For
    // example the Domaine row ends its flags with false, true: the domain box is off and the
    // activity box is on.
    struct Cas {
        Presentation presentation;
        std::vector<Selection> offertes;
        Selection defaut;
        bool codeGestion, avecComptes, comptesUniquement, code, sautPage, avecDomaine, avecActivite;
        const char* saut;
        int elements;
    };
    // Service stays last because the dialog keeps the last presentation clicked, and this is the
    // only row where both account boxes are enabled, which the check after the loop uses.
    const std::vector<Cas> cas = {
        {Presentation::LigneBudgetaire, {Selection::UnElement}, Selection::UnElement, true, true, false, false, false,
         false, false, "Saut de page par service", 6},
        {Presentation::Domaine,
         {Selection::UnElement, Selection::CommencantPar, Selection::Contenant, Selection::Ensemble, Selection::Recapitulatif},
         Selection::Ensemble, false, false, false, true, true, false, true, "Saut de page par domaine", 4},
        {Presentation::Activite,
         {Selection::UnElement, Selection::CommencantPar, Selection::Contenant, Selection::Ensemble, Selection::Recapitulatif},
         Selection::Ensemble, false, false, false, true, true, true, false, "Saut de page par activité", 4},
        {Presentation::Service, {Selection::UnElement, Selection::Ensemble, Selection::Recapitulatif}, Selection::Ensemble,
         true, true, true, false, true, false, false, "Saut de page par service", 4},
    };
    // isVisible is false for a child of a window that was never shown, so the visibility checks
    // below need this call.
    d.show();
    for (const Cas& c : cas) {
        SCOPED_TRACE(static_cast<int>(c.presentation));
        d.presentation(c.presentation)->click();
        // Goes through the Selection values 0 to 4 and expects each button to be visible exactly
        // when the row lists it. For LigneBudgetaire that is one button out of five. A new
        // selection would need a higher bound.
        for (int i = 0; i < 5; ++i) {
            const auto s = static_cast<Selection>(i);
            EXPECT_EQ(d.selection(s)->isVisible(), std::count(c.offertes.begin(), c.offertes.end(), s) == 1) << i;
        }
        EXPECT_EQ(d.SelectionCourante(), c.defaut);
        EXPECT_EQ(d.rgCodeGestion->isEnabled(), c.codeGestion);
        EXPECT_EQ(d.chbAvecComptes->isEnabled(), c.avecComptes);
        EXPECT_EQ(d.chbCompteUniquement->isEnabled(), c.comptesUniquement);
        EXPECT_EQ(d.EdCoGest->isVisible(), c.code);
        EXPECT_EQ(d.ChbSautPage->isVisible(), c.sautPage);
        // The expected label is a narrow literal with an accent in "activité", so it is decoded as
        // UTF-8 before the comparison.
        EXPECT_EQ(d.ChbSautPage->text(), QString::fromUtf8(c.saut));
        EXPECT_EQ(d.chbDomaine->isEnabled(), c.avecDomaine);
        EXPECT_EQ(d.chbActivite->isEnabled(), c.avecActivite);
        EXPECT_EQ(d.cbLequel->count(), c.elements);
        // "Un élément" waits for an element; "L'ensemble" can print and extract, the recapitulation only print.
        d.selection(Selection::UnElement)->click();
        EXPECT_FALSE(d.btEditer->isEnabled());
        EXPECT_FALSE(d.btExtraire->isEnabled());
        // The rows that default to Ensemble are also those that offer Recapitulatif.
        // LigneBudgetaire offers neither, so it is left out.
        if (c.defaut == Selection::Ensemble) {
            d.selection(Selection::Recapitulatif)->click();
            EXPECT_TRUE(d.btEditer->isEnabled());
            EXPECT_FALSE(d.btExtraire->isEnabled());
        }
    }
    // Ticking one account box clears the other.
    d.chbAvecComptes->setChecked(true);
    d.chbCompteUniquement->setChecked(true);
    EXPECT_FALSE(d.chbAvecComptes->isChecked());
}

TEST_F(Fenetre, TypedCodesCompleteTheElementAndCodeEntriesEnableTheButtons) {
    TfrmSituationDepensesEngagees d;
    d.show();
    d.selection(Selection::UnElement)->click();
    d.cbLequel->setFocus();
    // The typed code is matched without regard to case, and the rest of the label is added as
    // selected text. The next key therefore replaces that tail: after "vs", typing "x" removes " -
    // Vie scolaire" and leaves a code that fits no element, which turns printing off again.
    QTest::keyClicks(d.cbLequel->lineEdit(), QStringLiteral("vs"));
    EXPECT_EQ(d.cbLequel->currentText(), QStringLiteral("VS - Vie scolaire"));
    EXPECT_EQ(d.cbLequel->lineEdit()->selectedText(), QStringLiteral(" - Vie scolaire"));
    EXPECT_TRUE(d.btEditer->isEnabled());
    // The options must carry the completed element itself, not just the text on display.
    EXPECT_EQ(d.Options().element, (TListObject{12, -1, -1}));
    QTest::keyClicks(d.cbLequel->lineEdit(), QStringLiteral("x"));
    EXPECT_FALSE(d.btEditer->isEnabled());

    d.presentation(Presentation::Domaine)->click();
    // Contenant works from the code box instead of the element list. While the box is empty
    // printing stays off; typing "esx" gives "ESX" and turns both buttons on.
    d.selection(Selection::Contenant)->click();
    EXPECT_FALSE(d.btEditer->isEnabled());
    QTest::keyClicks(d.EdCoGest, QStringLiteral("esx"));
    EXPECT_EQ(d.EdCoGest->text(), QStringLiteral("ESX"));
    EXPECT_TRUE(d.btEditer->isEnabled());
    EXPECT_TRUE(d.btExtraire->isEnabled());
}

TEST_F(Fenetre, OpeningQuestions) {
    EnAttente(true, true, true);
    {
        // No to the first question: nothing more is asked, but every flag is read for the footnotes.
        TfrmSituationDepensesEngagees d;
        // A single answer is queued because the refusal must end the questions, even though all
        // three kinds of document are pending.
        boite.QueueAnswer(mrNo);
        EXPECT_FALSE(d.ControlesOuverture());
        ASSERT_EQ(boite.Messages().size(), 1u);
        EXPECT_EQ(boite.Messages()[0].kind, mtInformation);
        EXPECT_TRUE(d.Attente().dao && d.Attente().appros && d.Attente().reimputations);
    }
    // Drops the first dialog's message, so that the texts collected below are those of the second
    // one alone.
    boite.Clear();
    TfrmSituationDepensesEngagees d;
    // The answers are used in the order of the boxes. The third is mrOk because the supplies
    // question, once accepted, is followed by a plain notice before the question on reimputations.
    boite.QueueAnswer(mrYes);
    boite.QueueAnswer(mrYes);
    boite.QueueAnswer(mrOk);
    boite.QueueAnswer(mrYes);
    EXPECT_TRUE(d.ControlesOuverture());
    QStringList textes;
    // The box may put a non-breaking blank before the question mark, as French typography wants.
    for (const auto& m : boite.Messages()) textes << QString(m.text).replace(QChar(0xA0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_EQ(textes, (QStringList{"Vous avez des dépenses avant ordonnancement en attente de validation, voulez-vous continuer ?",
                                   "Vous avez des approvisionnements en attente de validation, voulez-vous continuer ?",
                                   "Les approvisionnements en attente de validation apparaissent dans le total des "
                                   "engagements en cours...",
                                   "Vous avez des réimputations en attente de validation, voulez-vous continuer ?"}));
}

TEST_F(Fenetre, TheRecapitulationFollowsOnlyAPrintedSituation) {
    for (const bool imprime : {true, false}) {
        SCOPED_TRACE(imprime);
        // Both passes share the folder, so the dumps of the first would be counted in the second.
        // removeRecursively deletes the folder too, hence the mkpath.
        QDir(dossier.path()).removeRecursively();
        QDir().mkpath(dossier.path());
        // The second setting says whether the preview ends in a print. A preview closed without
        // printing still leaves its dump, so the false pass expects one situation rather than an
        // empty folder.
        report::setHeadless(report::HeadlessSettings{dossier.path(), imprime});
        TfrmSituationDepensesEngagees d;
        d.btEditer->click();
        // The dialog is accepted in both passes; only the dumps tell them apart.
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(imprimes(), imprime ? (QStringList{"situation", "récapitulatif"}) : (QStringList{"situation"}));
    }
}

TEST_F(Fenetre, AComputationThatFailsShowsTheErrorAndPrintsNothing) {
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    std::vector<QString> erreurs;
    // The click handler's exception is expected here, in the application error handler, instead of
    // coming out of click().
    ScopedApplicationErrorHandler handler([&](std::exception_ptr e) { erreurs.push_back(ExceptionText(e)); });
    TfrmSituationDepensesEngagees d;
    // The table is renamed once the dialog is built, so the failure comes from the computation
    // started by the click.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE COMPTES_REFERENCES TO COMPTES_REFERENCES_ABSENTS");
    d.btEditer->click();
    // The name is restored before the first ASSERT, which would leave the test at once and keep
    // the table missing for the tests that follow.
    qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("RENAME TABLE COMPTES_REFERENCES_ABSENTS TO COMPTES_REFERENCES");
    ASSERT_EQ(erreurs.size(), 1u);
    EXPECT_TRUE(erreurs[0].contains(QStringLiteral("COMPTES_REFERENCES"), Qt::CaseInsensitive)) << erreurs[0].toStdString();
    // Looks at files of every extension, not just the text dumps that imprimes reads.
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Fenetre, EmptySituationsAreToldAndExtractionWritesTheChosenFile) {
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    {
        TfrmSituationDepensesEngagees d;
        d.presentation(Presentation::Activite)->click();
        d.selection(Selection::CommencantPar)->click();
        // No activity starts with this code, so the computation gives an empty situation: the user
        // gets the message and no dump is written.
        QTest::keyClicks(d.EdCoGest, QStringLiteral("zz"));
        d.btEditer->click();
        EXPECT_EQ(boite.Last().text, QStringLiteral("Pas d'activité correspondante à votre recherche"));
        EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());
    }
    TfrmSituationDepensesEngagees d;
    const QString fichier = dossier.filePath(QStringLiteral("situation.xml"));
    // Stands in for the file dialog: it fills both references, with format 1 for XML, and returns
    // true because false would mean a cancelled choice.
    d.SetChoixFichier([&](QString& f, int& format) {
        f = fichier;
        format = 1;
        return true;
    });
    // Domaine defaults to Ensemble, which can be extracted without choosing an element or typing a
    // code.
    d.presentation(Presentation::Domaine)->click();
    d.btExtraire->click();
    EXPECT_TRUE(QFileInfo::exists(fichier));
    EXPECT_EQ(boite.Last().text, QStringLiteral("La situation des dépenses engagées a été extraite avec succès."));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

}  // namespace
