// The annex print dialog: its refusals in order with the focus on the field, then a statement printed
// from it closes it and marks the line; a reprint of a period without printed lines warns 391.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/receipts/annex/ui/annex_dialogs.h"
#include "ledrin/receipts/annex/ui/annex_documents_window.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace receipts_test;
using namespace qor::ledrin::annex;

namespace {

// Widgets need a QApplication, so SetUp calls this before anything else.
void app() { qor::testing::EnsureApplication("test_annex_dialogs"); }

// Gives each test one receipt validated on 16 February 2018, with a single line of 12 on the
// liaison account that still awaits a statement, and a scripted message box that answers in place
// of the user.
class DialogueImpression : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES (994001, 1, 2, %1, 'DUPONT', '2018-02-15', '2018-02-16')")
                .arg(kBanque));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, COMPTE_CG_ID, "
                           "MONTANT, FICHE_ETAB_ID) VALUES (994001, 994001, %1, 12, '1')")
                .arg(kLiaison));
        // The documents window builds its data module from dmMain(), so the fixture's own is
        // installed for the duration of the test.
        qor::SetDmMain(poste.dm.get());
        // Lets the report run without a user, with the temporary folder as its destination.
        qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    }
    // The headless settings and dmMain() are global: they are reset here, before the fixture
    // destroys poste and dossier. The lines are deleted before the receipts they refer to.
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        qor::SetDmMain(nullptr);
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
    }
    QTemporaryDir dossier;
    Poste poste;
    qor::ScriptedMessageDialog boite;
    // Declared after boite, which it refers to, and therefore destroyed before it.
    qor::ScopedMessageDialog installee{boite};
};

// Goes through the dialog as a user would: four refused requests, then an accepted one, all on the
// same open dialog, and finally a reprint in a second dialog.
TEST_F(DialogueImpression, RefusalsThenAPrintThatCloses) {
    TdmEtatsAnnexesDocs dm(*poste.dm, College());
    TfrmDetailImpressEtatsAnnexes f(dm, College(), QStringLiteral("0750002B"), true);
    // The period offered at the start is also the widest one accepted: the table below steps one
    // day outside it on either side.
    EXPECT_EQ(f.dtDebut->date(), QDate(2018, 1, 1));
    EXPECT_EQ(f.dtFin->date(), QDate(2018, 6, 15));
    f.show();
    // Each row breaks one rule: no account, an end before the start, a start on 31 December 2017
    // (one day too early), an end on 16 June 2018 (one day too late). The last column is the field
    // that must receive the focus.
    const struct {
        const char* compte;
        QDate debut, fin;
        int message;
        QWidget* champ;
    } refus[] = {{"", QDate(2018, 1, 1), QDate(2018, 6, 15), 158, f.cbCompteLiaison},
                 {"4632 - Liaison", QDate(2018, 3, 1), QDate(2018, 2, 1), 210, f.dtFin},
                 {"4632 - Liaison", QDate(2017, 12, 31), QDate(2018, 6, 15), 348, f.dtDebut},
                 {"4632 - Liaison", QDate(2018, 1, 1), QDate(2018, 6, 16), 349, f.dtFin}};
    for (const auto& r : refus) {
        f.cbCompteLiaison->setEditText(QString::fromLatin1(r.compte));
        f.dtDebut->setDate(r.debut);
        f.dtFin->setDate(r.fin);
        // Queued before the click, because the message box opens and is answered inside click().
        boite.QueueAnswer(qor::mrOk);
        f.boutons->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(r.message)) << r.message;
        EXPECT_TRUE(f.isVisible());
        // The application reports a focus widget only while one of its windows is active, which a
        // test run does not ensure; the dialog's own focus widget is accepted as well.
        EXPECT_EQ(QApplication::focusWidget() == r.champ || f.focusWidget() == r.champ, true) << r.message;
    }
    // Only the end needs correcting: the last refused row left the account and the start of 1
    // January valid.
    f.dtFin->setDate(QDate(2018, 6, 15));
    f.edTitreColonne->setText(QStringLiteral("Observations"));
    f.boutons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The print marks the line with "O", which takes it out of the waiting lines.
    EXPECT_EQ(Texte(QStringLiteral("SELECT EDITION_ETAT_ANNEXE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = 994001")),
              QStringLiteral("O"));
    EXPECT_FALSE(poste.dm->InTransaction());

    // A reprint of a month without printed lines.
    TfrmDetailImpressEtatsAnnexes r(dm, College(), QStringLiteral("0750002B"), false);
    r.cbCompteLiaison->setEditText(QStringLiteral("4632 - Liaison"));
    // The end keeps its default of 15 June, so the period runs from 1 May to 15 June 2018, while
    // the only printed line belongs to a receipt of February.
    r.dtDebut->setDate(QDate(2018, 5, 1));
    boite.QueueAnswer(qor::mrOk);
    r.boutons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(391));
}

// The same line is opened twice: first while it waits, when its text can be stored, then once it
// is marked as printed, when the dialog has to refuse it.
TEST_F(DialogueImpression, DetailOfALinePrintedMeanwhileWarns219) {
    TdmEtatsAnnexesAttente dm(*poste.dm, College());
    {
        TfrmDetailEtatsAnnexesAttente f(dm, 1, 994001);
        ASSERT_TRUE(f.Trouve());
        f.edZoneLibre->setText(QStringLiteral("Voyage scolaire"));
        f.boutons->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Texte(QStringLiteral("SELECT LIBELLE_ETAT_ANNEXE FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = 994001")),
              QStringLiteral("Voyage scolaire"));
    // Stands for a print made by someone else between the two openings.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET EDITION_ETAT_ANNEXE = 'O'"));
    boite.QueueAnswer(qor::mrOk);
    // No timer is needed to close a dialog here: for a line that no longer waits, the call returns
    // by itself after the message.
    EXPECT_EQ(TfrmDetailEtatsAnnexesAttente::ShowCreateModal(dm, QStringLiteral("Modification"), 1, 994001), QDialog::Rejected);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(219));
}

// Follows one line from waiting to printed and checks which nodes exist and which action each one
// enables.
TEST_F(DialogueImpression, DocumentsTreeOffersEditerOnTheWaitingNodeOnly) {
    TfrmVisuEtatsAnnexesDocs w;
    w.SetFormMode(qor::fmReadWrite);
    // Level 2 with kind 1 is the "En attente" node of the college.
    ASSERT_TRUE(w.ChoisirNoeud(2, QStringLiteral("0750002B"), 1));
    EXPECT_EQ(w.LignesDetail(), 1);
    EXPECT_TRUE(w.ActionEditer->isEnabled());
    EXPECT_FALSE(w.ActionReEditer->isEnabled());
    // Nothing printed yet: no "Edité " node.
    EXPECT_FALSE(w.ChoisirNoeud(2, QStringLiteral("0750002B"), 0));
    // Changed behind the window's back, so the tree knows nothing of it until "Actualiser" reads
    // it again; only then does the "Edité " node exist.
    Sql(QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS SET EDITION_ETAT_ANNEXE = 'O'"));
    w.ActionActualiser->trigger();
    ASSERT_TRUE(w.ChoisirNoeud(2, QStringLiteral("0750002B"), 0));
    EXPECT_TRUE(w.ActionReEditer->isEnabled());
    ASSERT_TRUE(w.ChoisirNoeud(2, QStringLiteral("0750002B"), 1));
    EXPECT_EQ(w.LignesDetail(), 0);  // an "En attente" node in every case, here empty
    EXPECT_FALSE(w.ActionEditer->isEnabled());
}

// "A&ctualiser" reads the tree again and stays on the node shown; "&Editer..." is neither shown nor
// enabled for a read-only user, "&Rééditer..." stays.
TEST_F(DialogueImpression, DocumentsActualiserKeepsTheNodeAndReadOnlyHasNoEditer) {
    TfrmVisuEtatsAnnexesDocs w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(2, QStringLiteral("0750002B"), 1));
    w.ActionActualiser->trigger();
    // The tree was rebuilt in between, so this is a new item, found again by its level,
    // establishment and kind.
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("En attente"));
    EXPECT_EQ(w.LignesDetail(), 1);
    EXPECT_TRUE(w.ActionEditer->isEnabled());

    TfrmVisuEtatsAnnexesDocs lecture;
    lecture.SetFormMode(qor::fmReadOnly);
    // Showing the window runs showEvent, which sets the visibility of "Editer" from the form mode.
    lecture.show();
    // The waiting node has a line, so only the read-only mode can account for "Editer" being
    // disabled.
    ASSERT_TRUE(lecture.ChoisirNoeud(2, QStringLiteral("0750002B"), 1));
    EXPECT_FALSE(lecture.ActionEditer->isVisible());
    EXPECT_FALSE(lecture.ActionEditer->isEnabled());
    EXPECT_TRUE(lecture.ActionReEditer->isVisible());
}

}  // namespace
