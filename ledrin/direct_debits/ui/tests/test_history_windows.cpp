// The history window and the settlement wizard driven as a user does: a reject entered on the latest
// due date through its dialog (OK waits for a choice), shown in the grid and cancelled after the
// question, an older due date offering no reject; the settlement of advances to its result page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "ledrin/direct_debits/ui/advances_wizard.h"
#include "ledrin/direct_debits/ui/history_window.h"
#include "ledrin/direct_debits/ui/run_wizard.h"
#include <QDir>
#include <QTemporaryDir>
#include "ledrin/direct_debits/ui/refund_window.h"
#include "ledrin/direct_debits/ui/justification_wizard.h"
#include "ledrin/direct_debits/ui/schedules_wizard.h"
#include "ledrin/direct_debits/ui/mandate_forms_window.h"
#include "platform/report/document.h"
#include "framework/ui/tests/support_application.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::ui;

namespace {

// Qt needs its application object before the first widget is constructed, so SetUp calls this
// before anything else.
void app() { qor::testing::EnsureApplication("test_history_windows"); }

// Gives each test its own database, main data module and scripted message box, and sets the
// program's globals around it. The tests build their windows after SetUp, since those windows find
// the data module and working date in the globals. The order of the members matters: the message
// box comes before the object that installs it by reference, so it is built first and destroyed
// last.
class Historique : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = 'B' WHERE ETABLISSEMENT_ID = '0750002B'");
        qor::SetDmMain(poste.dm.get());
        // The working date falls between the two due dates used below, 20 March and 20 June 2018.
        // The resume test also finds it as the settlement date the wizard proposes.
        qor::DateTravail = QDate(2018, 6, 15);
        qor::AnneeExercice = 2018;
        qor::DecimalesMonetaires = 2;
        qor::ExerciceCourant = true;
    }
    void TearDown() override {
        // The global points into poste, which is destroyed with the fixture after TearDown, so it
        // is cleared while the object still exists.
        qor::SetDmMain(nullptr);
        qor::ExerciceCourant = false;
    }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

// One debtor has a collection of 30 on the March due date and one of 45 on the June due date. Only
// the June one may be rejected. The test follows that line through the reject, its print and the
// cancellation, checking after each step which of the two actions is enabled.
TEST_F(Historique, ARejectEnteredAndCancelledThroughTheWindow) {
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    // The mandate is read back from the debtor's row because both collections inserted below have
    // to refer to it.
    const long long mandat = Entier(QStringLiteral("SELECT MANDAT_SEPA_ID FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(d));
    const long long ancienne = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 3, 20), 1);
    const long long derniere = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20), 1);
    // There is no WHERE clause, so both due dates get the same flag and launch date.
    Sql("UPDATE ECHEANCES_PRELEVEMENTS SET SEPA = 'O', DATE_LANCEMENT = '2018-03-01'");
    // The ids are derived from the debtor's: with d = 7 the collections are 1007 for March and
    // 1008 for June. QString::arg fills the lowest marker still present, in all its places, so the
    // values must be chained in the order of their numbers; the debtor and the mandate are written
    // once and used by both rows.
    Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, MANDAT_SEPA_ID, "
                       "M_CALCULE, M_PRELEVE, TYPE_SEQUENCE) VALUES (%1, %2, %3, %4, 30, 30, 'F'), (%5, %2, %6, %4, 45, 45, 'R')")
            .arg(d + 1000).arg(d).arg(ancienne).arg(mandat).arg(d + 1001).arg(derniere));
    // The debtor's row must name the June collection as PRELEVEMENT_DER_ID and the March one as
    // PRELEVEMENT_AVDER_ID, to agree with the rows just inserted.
    Sql(QStringLiteral("UPDATE DEBITEURS SET PRELEVEMENT_DER_ID = %1, PRELEVEMENT_AVDER_ID = %2 WHERE DEBITEUR_ID = %3")
            .arg(d + 1001).arg(d + 1000).arg(d));

    TfrmVisuHistoPrelevements w;
    EXPECT_EQ(w.LignesDetail(), 2);  // the root's sums
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/03/2018 Ajust")));
    ASSERT_TRUE(w.ChoisirLigne(0));
    EXPECT_FALSE(w.ActionRejeter->isEnabled());
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/06/2018 Ajust")));
    ASSERT_TRUE(w.ChoisirLigne(0));
    EXPECT_EQ(w.Cellule(0, 2), qor::MontantToStr(*qor::Currency::parse(QStringLiteral("45"))));
    EXPECT_EQ(w.Cellule(0, 6), QStringLiteral("RUMA"));
    ASSERT_TRUE(w.ActionRejeter->isEnabled());
    EXPECT_FALSE(w.ActionAnnulerRejet->isEnabled());

    // Starts false and is set only inside the callback, so the check after the action also fails
    // if the dialog was never opened.
    bool okAttendait = false;
    // Takes the place of the user in the dialog. It notes the state of OK before any choice, picks
    // the first radio button and returns the code of an accepted dialog, which lets the window go
    // on and record the reject.
    w.executeur = [&](TfrmDetailRejet& dialogue) {
        okAttendait = !dialogue.BoutonOK->isEnabled();
        dialogue.rgRejet->button(0)->click();
        EXPECT_TRUE(dialogue.BoutonOK->isEnabled());
        EXPECT_EQ(dialogue.Etat(), QStringLiteral("A"));
        return static_cast<int>(QDialog::Accepted);
    };
    w.ActionRejeterExecute();
    EXPECT_TRUE(okAttendait);
    EXPECT_TRUE(boite.Last().text.startsWith(QString::fromUtf8("Rejet enregistré : la créance correspondante a été générée : 18CB1")));
    EXPECT_EQ(w.Cellule(0, 0), QStringLiteral("Avt DDR"));
    EXPECT_TRUE(w.ActionAnnulerRejet->isEnabled());
    EXPECT_FALSE(w.ActionRejeter->isEnabled());
    // The due date's print marks the reject.
    QString imprime;
    // Keeps the text of the report's first page in place of a preview, so that the print can be
    // checked by its words.
    w.apercu = [&](qor::report::Report& r) { imprime = r.render()->pageTextDump(0); };
    ASSERT_TRUE(w.ActionImprimer->isEnabled());
    w.ActionImprimerExecute();
    EXPECT_TRUE(imprime.contains(QStringLiteral("PRELEVEMENTS EFFECTUES")));
    EXPECT_TRUE(imprime.contains(QStringLiteral("ARNAUD")));
    EXPECT_TRUE(imprime.contains(QStringLiteral("AV"))) << imprime.toStdString();

    // The answer has to be queued before the action starts, because the question is asked and
    // answered within that call.
    boite.QueueAnswer(qor::mrYes);
    w.ActionAnnulerRejetExecute();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Annulation du rejet enregistrée : la créance correspondante a été supprimée"));
    EXPECT_EQ(w.Cellule(0, 0), QString());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REJETS_PRELEVEMENTS"), 0);
}

// "Effectuer un prélèvement" on the latest due date resumes its run through the run wizard in its
// resume mode: the recorded lines, read-only, the documents optional, the files written again and
// not a row posted; once a collection of the due date is rejected the resume is no longer offered.
TEST_F(Historique, TheLatestRunIsResumedThroughTheWizard) {
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    const long long mandat = Entier(QStringLiteral("SELECT MANDAT_SEPA_ID FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(d));
    const long long ancienne = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 3, 20), 1);
    const long long derniere = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20), 1);
    Sql("UPDATE ECHEANCES_PRELEVEMENTS SET SEPA = 'O', DATE_LANCEMENT = '2018-03-01'");
    Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, MANDAT_SEPA_ID, "
                       "M_CALCULE, M_PRELEVE, TYPE_SEQUENCE) VALUES (%1, %2, %3, %4, 30, 30, 'F'), (%5, %2, %6, %4, 45, 45, 'R')")
            .arg(d + 1000).arg(d).arg(ancienne).arg(mandat).arg(d + 1001).arg(derniere));
    Sql(QStringLiteral("UPDATE DEBITEURS SET PRELEVEMENT_DER_ID = %1, PRELEVEMENT_AVDER_ID = %2 WHERE DEBITEUR_ID = %3")
            .arg(d + 1001).arg(d + 1000).arg(d));
    // Counts the collections and the receipt lines before the window opens. The same sum is taken
    // after the resume: had the run been posted a second time, it would be larger.
    const long long lignes = Entier("SELECT COUNT(*) FROM PRELEVEMENTS") + Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS");

    TfrmVisuHistoPrelevements w;
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/03/2018 Ajust")));
    EXPECT_FALSE(w.ActionReprise->isEnabled());
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/06/2018 Ajust")));
    ASSERT_TRUE(w.ActionReprise->isEnabled());
    QTemporaryDir dossier;
    bool vu = false;
    // The whole walk through the wizard happens inside this callback, during ActionRepriseExecute.
    // It uses EXPECT and not ASSERT because a failed ASSERT returns without a value, which a
    // lambda returning int cannot do. The flag vu proves afterwards that the callback ran.
    w.reprise = [&](TfrmAssistPrelevement& a) {
        vu = true;
        EXPECT_EQ(a.windowTitle(), QString::fromUtf8("Reprise d'un prélèvement"));
        EXPECT_TRUE(a.Reprise());
        EXPECT_EQ(a.lbType->text(), QStringLiteral("REPRISE"));
        EXPECT_TRUE(a.edEtablissementReprise->text().startsWith(QStringLiteral("0750002B - ")));
        EXPECT_EQ(a.edEcheanceReprise->text(), QStringLiteral("20/06/2018"));
        // isVisibleTo tells whether the box would show if the wizard did, so the check does not
        // depend on the wizard being on screen.
        EXPECT_FALSE(a.cbEtablissement->isVisibleTo(&a));
        a.btNextClick();
        EXPECT_EQ(a.pcReception->currentIndex(), TfrmAssistPrelevement::APrelever);
        EXPECT_EQ(a.sgAPrelever->horizontalHeaderItem(1)->text(), QString::fromUtf8("A prélever"));
        // Only the June collection belongs to this run: one line of 45, while the 30 of March
        // stays out.
        EXPECT_EQ(a.LignesAPrelever().size(), 1u);
        EXPECT_EQ(a.sgAPrelever->item(0, 1)->text(), qor::MontantToStr(qor::Currency::fromUnits(45)));
        // The callback would set the flag if the amount dialog were opened. The flag staying false
        // shows that ModifierMontant stops before the dialog in this mode.
        bool modifie = false;
        a.executeur = [&](TfrmDetailPrelevement&) {
            modifie = true;
            return 0;
        };
        a.ModifierMontant(0);
        EXPECT_FALSE(modifie);  // an amount never changes in a resumed run
        a.btNextClick();
        EXPECT_EQ(a.pcReception->currentIndex(), TfrmAssistPrelevement::Dates);
        EXPECT_EQ(a.dtReglement->date(), QDate(2018, 6, 15));  // the working date
        a.dtReglement->setDate(QDate(2018, 6, 20));
        a.btNextClick();
        EXPECT_EQ(a.pcReception->currentIndex(), TfrmAssistPrelevement::Editions);
        EXPECT_TRUE(a.btNext->isEnabled());  // the documents may be left out
        EXPECT_TRUE(a.cbBordereau->isEnabled());
        a.btNextClick();
        // The folder is filled in between two page changes, since the files go there at
        // validation. A new temporary folder lets the listing below expect an exact set of files.
        a.edDossier->setText(dossier.path());
        a.btNextClick();
        EXPECT_EQ(a.pcReception->currentIndex(), TfrmAssistPrelevement::Validation);
        a.btEndClick();
        EXPECT_TRUE(a.Reussi()) << boite.Last().text.toStdString();
        a.done(0);
        return 1;
    };
    w.ActionRepriseExecute();
    ASSERT_TRUE(vu);
    // The single collection of the run has sequence type R, and one RCUR file is expected. The
    // date in its name comes from the system clock, not from the working date of June 2018.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("Prelev_RCUR_0750002B_%1.xml").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))}));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRELEVEMENTS") + Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS"), lignes);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);

    // A reject of the due date: no resume any more.
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/06/2018 Ajust")));
    ASSERT_TRUE(w.ChoisirLigne(0));
    // This is the callback of the history window's reject dialog, not the wizard's callback of the
    // same name used above. It picks the second radio button this time.
    w.executeur = [&](TfrmDetailRejet& dialogue) {
        dialogue.rgRejet->button(1)->click();
        return static_cast<int>(QDialog::Accepted);
    };
    w.ActionRejeterExecute();
    // The same node offered the resume at the start of the test, so the reject recorded in between
    // is what withdraws it.
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/06/2018 Ajust")));
    EXPECT_FALSE(w.ActionReprise->isEnabled());
}

// An advance of 100 meets a claim of 60. The amount expected in TROP_PERCUS is 60, the smaller of
// the two, because no more can be settled than is owed.
TEST_F(Historique, TheSettlementWizardToItsResult) {
    Debiteur a(QStringLiteral("ARNAUD"));
    a.verse = QStringLiteral("100");
    const long long d = AjouterDebiteur(a);
    AjouterEleve(d, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("60"));
    TfrmAssistSoldeAvances w(*poste.dm);
    w.btNextClick();
    EXPECT_FALSE(w.btNext->isEnabled());  // no establishment yet
    w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findData(QStringLiteral("0750002B")));
    ASSERT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    w.btEndClick();
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("Solde des avances correctement terminé"));
    EXPECT_EQ(w.lbDetail->text(), QString::fromUtf8("L'encaissement pour ordre n° 1 a été généré."));
    EXPECT_EQ(Texte("SELECT MONTANT FROM TROP_PERCUS"), QStringLiteral("60.0000"));
}

// Starts with one refund of 20 on the June due date, then adds a second due date with two refunds
// to compare the print of a due date with that of the whole establishment. The refunds are deleted
// at the end to see where the selection goes.
TEST_F(Historique, TheRefundsOfADueDate) {
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD")));
    const long long e = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20), 1);
    Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '2018-06-10' WHERE ECHEANCE_PRELEVEMENT_ID = %1").arg(e));
    Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_REMBOURSE) VALUES "
                       "(%1, %2, %3, 20)").arg(d + 1000).arg(d).arg(e));
    TfrmVisuHistoRemboursement w;
    EXPECT_EQ(w.LignesDetail(), 1);
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/06/2018")));
    EXPECT_EQ(w.Cellule(0, 0), QStringLiteral("D%1 - ARNAUD Jean").arg(d));
    EXPECT_EQ(w.DBGrilleDetail->columnWidth(0), 350);  // the debtor's column, the amount's 135
    EXPECT_EQ(w.DBGrilleDetail->columnWidth(1), 135);
    EXPECT_EQ(w.lbValeurTotal->text(), qor::MontantToStr(*qor::Currency::parse(QStringLiteral("20"))));
    // The print of the due date, and of the establishment with another due date; never at the root.
    const long long e2 = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 3, 20), 1);
    Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '2018-03-10' WHERE ECHEANCE_PRELEVEMENT_ID = %1").arg(e2));
    // The March refunds are 7.5 and 2.5, so 10 in all; with the 20 of June the establishment's
    // print must total 30. The second debtor is created while the arguments are evaluated, hence
    // before the insert that refers to it.
    Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_REMBOURSE) VALUES "
                       "(%1, %2, %3, 7.5), (%4, %5, %3, 2.5)")
            .arg(d + 1001).arg(d).arg(e2).arg(d + 1002).arg(AjouterDebiteur(Debiteur(QStringLiteral("BERNARD")))));
    // The window was built before the March due date existed, so its tree has to be read again
    // before the nodes are used.
    w.ActionActualiserExecute();
    QString imprime;
    w.apercu = [&](qor::report::Report& r) { imprime = r.render()->pageTextDump(0); };
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/06/2018")));
    ASSERT_TRUE(w.ActionImprimer->isEnabled());
    w.ActionImprimerExecute();
    EXPECT_TRUE(imprime.contains(QStringLiteral("REMBOURSEMENTS EFFECTUES"))) << imprime.toStdString();
    EXPECT_FALSE(imprime.contains(QStringLiteral("20/03/2018")));
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B")));
    w.ActionImprimerExecute();
    EXPECT_EQ(imprime.count(QStringLiteral("20/03/2018")), 1) << imprime.toStdString();  // once for its two refunds
    EXPECT_LT(imprime.indexOf(QStringLiteral("20/06/2018")), imprime.indexOf(QStringLiteral("20/03/2018")));  // latest first
    EXPECT_TRUE(imprime.contains(qor::MontantToStr(*qor::Currency::parse(QStringLiteral("30")))));  // the total
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0));
    ASSERT_TRUE(w.ChoisirNoeud(QStringLiteral("0750002B"), QStringLiteral("20/06/2018")));
    // The June node is still selected when its refund goes too. The refresh then has no such node
    // to return to, which is the case the last two checks cover.
    Sql(QStringLiteral("DELETE FROM PRELEVEMENTS WHERE ECHEANCE_PRELEVEMENT_ID = %1").arg(e2));
    // Refreshed once the refund is gone: back on the root.
    Sql("DELETE FROM PRELEVEMENTS");
    w.ActionActualiserExecute();
    EXPECT_EQ(w.tvMaitre->currentItem()->text(0), QStringLiteral("Remboursements"));
    EXPECT_EQ(w.LignesDetail(), 0);
}

TEST_F(Historique, TheJustificationWizardPageByPage) {
    Debiteur a(QStringLiteral("ARNAUD"));
    a.avancesExAnt = QStringLiteral("15");
    AjouterDebiteur(a);
    TfrmAssistJustification w(*poste.dm);
    // One entry is added for each report, so the size shows how many reports a call to Imprimer
    // produced: one on the first page used, then two more on the last, three in all.
    std::vector<QString> imprimes;
    w.apercu = [&](qor::report::Report& r) { imprimes.push_back(r.render()->pageTextDump(0)); };
    w.cbEtablissement->setCurrentIndex(1);  // the college
    EXPECT_TRUE(w.edCompte->text().startsWith(QStringLiteral("4191")));
    w.btNextClick();
    EXPECT_TRUE(w.btImprimer->isEnabled());  // advances brought forward
    w.Imprimer();
    ASSERT_EQ(imprimes.size(), 1u);
    EXPECT_TRUE(imprimes[0].contains(QStringLiteral("AVANCES DES EXERCICES ANTERIEURS - ETABLISSEMENT 0750002B")));
    w.btNextClick();
    EXPECT_FALSE(w.btImprimer->isEnabled());  // no advance collection
    w.btNextClick();
    w.btNextClick();
    w.btNextClick();
    w.Imprimer();  // the recapitulation, then the debtors holding an advance
    ASSERT_EQ(imprimes.size(), 3u);
    EXPECT_TRUE(imprimes[1].contains(QStringLiteral("RECAPITULATIF")));
    EXPECT_TRUE(imprimes[2].contains(QStringLiteral("ARNAUD")));
}

// Previewing must leave the debtor's row alone; the amount is written and the wizard may end only
// once the preview reports a print.
TEST_F(Historique, TheSchedulesWizardRecordsOnlyOncePrinted) {
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 9, 20));
    // The pupil added below carries the same code 2 as this tariff, and there is one due date, so
    // the schedule comes to one instalment of 40.
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("40"));
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    TfrmAssistEcheanciers w(*poste.dm);
    w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findData(QStringLiteral("0750002B")));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), static_cast<int>(TfrmAssistEcheanciers::Edition));
    EXPECT_FALSE(w.btEnd->isEnabled());
    bool imprimer = false;
    // The result tells the wizard whether the user printed. The flag is captured by reference, so
    // the same callback serves the refused pass and then the printed one.
    w.apercu = [&](qor::report::Report&) { return imprimer; };
    w.btEditerClick();  // previewed, not printed: nothing recorded
    EXPECT_FALSE(w.btEnd->isEnabled());
    EXPECT_EQ(Texte("SELECT MONTANT_ECHEANCIER FROM DEBITEURS"), QString());
    imprimer = true;
    w.btEditerClick();
    EXPECT_TRUE(w.btEnd->isEnabled());
    EXPECT_EQ(Texte("SELECT MONTANT_ECHEANCIER FROM DEBITEURS"), QStringLiteral("40.0000"));
}

TEST_F(Historique, TheMandateFormOfAnEstablishment) {
    TfrmEditionPrepaPrelevement w(*poste.dm);
    EXPECT_FALSE(w.BoutonOK->isEnabled());
    QString imprime;
    int copies = 0, pages = 0;
    // The report is rendered once and kept, since both its text and its page count are read. The
    // number of copies asked for arrives separately, and the checks at the end compare it with the
    // pages.
    w.apercu = [&](qor::report::Report& r, int n) {
        const auto document = r.render();
        imprime = document->pageTextDump(0);
        pages = document->pageCount();
        copies = n;
    };
    w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findData(QStringLiteral("0750002B")));
    ASSERT_TRUE(w.BoutonOK->isEnabled());
    w.seExemplaires->setValue(3);
    w.Valider();
    EXPECT_TRUE(imprime.contains(QStringLiteral("FR 19 ZZZ 654321"))) << imprime.toStdString();
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(pages, 3);  // the copies are in the document: a form a page
}

}  // namespace
