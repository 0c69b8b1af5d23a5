// The direct debits' windows driven as a user does: the run wizard through an advance run to its
// files (the flag "E" refused to a second workstation on the first page, the amount kept from a user
// without the special profile flag), the calendar window refusing to close a day with a due date,
// and the tariffs window refusing a second tariff.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QDir>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/record_fingerprint.h"
#include "framework/globals.h"
#include "framework/transfers.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "ledrin/direct_debits/ui/calendar_window.h"
#include "ledrin/direct_debits/ui/run_wizard.h"
#include "ledrin/direct_debits/ui/tariffs_window.h"
#include "framework/ui/tests/amount_typing.h"
#include "ledrin/direct_debits/ui/import_wizard.h"
#include "ledrin/direct_debits/ui/pupil_window.h"
#include "framework/establishment_choice.h"
#include "framework/establishments.h"
#include "ledrin/direct_debits/calendar/bdf_calendar.h"
#include "platform/zip/zip_archive.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "framework/ui/tests/support_application.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::ui;

namespace {

// Qt widgets cannot be built before an application object exists, so SetUp calls this ahead of
// everything else.
void app() { qor::testing::EnsureApplication("test_direct_debit_windows"); }

// GoogleTest builds a fresh fixture for each test, so every test starts with its own poste and its
// own message script. The members exist before SetUp runs, and TearDown runs before they are
// destroyed.
class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // The global receives a plain pointer while poste keeps ownership of the module. The
        // windows also take *poste.dm as an argument, so the global and the argument name the same
        // module.
        qor::SetDmMain(poste.dm.get());
        // The checks on dates are counted from this Friday, not from the machine's clock: 31 July
        // is 46 days later, and a presentation on 13 June is already past. Moving it means
        // recalculating those tests.
        qor::DateTravail = QDate(2018, 6, 15);
        qor::AnneeExercice = 2018;
        qor::DecimalesMonetaires = 2;
    }
    // Clears the global while poste is still alive. The fixture's members go after TearDown, so
    // the global never points at a destroyed module.
    void TearDown() override { qor::SetDmMain(nullptr); }
    // An adjustment due date of the first quarter: ARNAUD's 100 of advance leave 30 to collect on his
    // 130, BERNARD's 150 leave him 20 over.
    void AjustementDeuxDebiteurs() {
        // A debtor is linked to his receivable through the pupil number: "00001" is attached to
        // ARNAUD by AjouterEleve and charged 130 by AjouterCreance. The amount already paid,
        // verse, has to be set before AjouterDebiteur is called with the debtor.
        Debiteur a(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
        a.verse = QStringLiteral("100");
        const long long da = AjouterDebiteur(a);
        AjouterEleve(da, QStringLiteral("00001"), QStringLiteral("2"));
        AjouterCreance(QStringLiteral("00001"), QDate(2018, 1, 10), QStringLiteral("130"));
        Debiteur b(QStringLiteral("BERNARD"), QStringLiteral("RUMB"));
        b.verse = QStringLiteral("150");
        const long long db_ = AjouterDebiteur(b);
        AjouterEleve(db_, QStringLiteral("00002"), QStringLiteral("2"));
        AjouterCreance(QStringLiteral("00002"), QDate(2018, 1, 10), QStringLiteral("130"));
        // The last argument, 1, makes this an adjustment due date. The advance run's test leaves
        // it out, and its wizard then goes from the first page straight to the debits to collect.
        AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20), 1);
    }
    // installee is built from boite, so boite must be declared before it. Members are destroyed in
    // reverse order, which takes installee away before the script it refers to.
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

// The pages follow in the order Debut, APrelever, Dates, Editions, Dossier, Validation,
// CompteRendu. Each page is checked before its fields are used, because btNextClick stays where it
// is when a page refuses. Nothing is collected until btEndClick on the validation page.
TEST_F(Fenetres, AnAdvanceRunThroughTheWizard) {
    QTemporaryDir dossier;
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("120"));
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    // The later due date is added first, so that finding 20 June in the box shows a choice by date
    // and not by order of insertion. The July one stays for the last check of the test.
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 7, 2));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));

    // Another workstation's run of the establishment holds the flag: page 1 refuses.
    Poste autre;
    // A second Poste brings its own data module, which is what makes the flag belong to someone
    // else. Placed through poste.dm it would not stand for another workstation.
    qor::ledrin::direct_debits::run::TdmAssistPrelevement dm2(*autre.dm, College());
    ASSERT_TRUE(dm2.PoserFlag(QStringLiteral("0750002B")));
    {
        TfrmAssistPrelevement w(*poste.dm);
        // The position depends on the establishments of the test base and their order in the box.
        // If one is added ahead of 0750002B, this index changes here and in the other tests of the
        // run wizard.
        w.cbEtablissement->setCurrentIndex(2);  // 0750002B
        EXPECT_EQ(w.cbEcheance->currentText(), QStringLiteral("20/06/2018"));  // the earliest only
        EXPECT_FALSE(w.cbEcheance->isEnabled());
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Debut);
        EXPECT_TRUE(boite.Last().text.startsWith(QString::fromUtf8("Un traitement est en cours de réalisation")));
    }
    // Given back through the same module that placed it. The next wizard can then take the flag
    // itself when it leaves its first page, which the count on W_FLAGS confirms.
    dm2.LibererFlag(QStringLiteral("0750002B"));

    boite.Clear();
    TfrmAssistPrelevement w(*poste.dm);
    w.cbEtablissement->setCurrentIndex(2);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::APrelever);  // an advance run: no allocation pages
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS WHERE ETABLISSEMENT_ID = '0750002B' AND FLAG = 'E'"), 1);
    ASSERT_EQ(w.sgAPrelever->rowCount(), 1);
    bool ouvert = false;
    // The hook receives the detail dialog instead of a user. Here it merely records that it was
    // called, so ouvert staying false shows that ModifierMontant stopped before opening anything.
    w.executeur = [&](TfrmDetailPrelevement&) { ouvert = true; return 0; };
    w.ModifierMontant(0);  // no special profile flag: no dialog
    EXPECT_FALSE(ouvert);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Dates);
    // From 15 June to 31 July is 15 days to the end of June plus 31, so 46, and the page does not
    // change.
    w.dtReglement->setDate(QDate(2018, 7, 31));  // 46 days after the working date
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Dates);
    // This is the due date itself, so no answer has to be queued. A date other than the due date
    // raises a question, as the test on the wizard's pages shows with 18 June.
    w.dtReglement->setDate(QDate(2018, 6, 20));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Editions);
    // "Suivant" waits for the documents to go out whole: a preview closed unprinted keeps it off.
    EXPECT_FALSE(w.btNext->isEnabled());
    int documents = 0;
    // This hook counts the documents without printing them, which is how a preview closed
    // unprinted looks to the wizard. The button therefore stays off although three documents were
    // shown.
    w.apercu = [&](qor::report::Report&) { ++documents; };
    w.btEditer->click();
    EXPECT_EQ(documents, 3);  // the sheet and the list of the one sequence, the information letters
    EXPECT_FALSE(w.btNext->isEnabled());
    QTemporaryDir pdfs;
    // Printing to a file completes each document, so the same click now enables the button. The
    // counter goes on from 3, which names the files 4.pdf, 5.pdf and 6.pdf; they go to a folder of
    // their own so that they are not counted among the transfer files.
    w.apercu = [&](qor::report::Report& r) { r.printToPdf(pdfs.filePath(QString::number(++documents) + QStringLiteral(".pdf"))); };
    w.btEditer->click();
    EXPECT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    // Entering this page proposes a standard folder, so the temporary path is set after the move
    // to it. Set earlier, it could be replaced by the proposal.
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Validation);
    w.btEndClick();
    EXPECT_TRUE(w.Reussi());
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::CompteRendu);
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("Prélèvement correctement effectué"));
    // The name carries the machine's date and not the working date of 15 June 2018, so it is built
    // when the test runs. Comparing the whole list also shows that the run wrote one file and no
    // other.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), QStringList({QStringLiteral("Prelev_FRST_0750002B_%1.xml")
                                                                            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))}));
    w.done(0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM W_FLAGS"), 0);  // released on closing
    // Two due dates were added and the run launched the one of 20 June, so the one of 2 July is
    // the row still without a launch date.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE DATE_LANCEMENT IS NULL"), 1);
}

// The adjustment adds three pages to the path: Affectation, NonPreleves and, because a refund is
// asked for here, Remboursements. The two debtors part ways on them: ARNAUD reaches the list to
// collect with 130 - 100 = 30, while BERNARD, with 130 - 150 = -20, is listed as not collected.
TEST_F(Fenetres, AnAdjustmentRunWithARefundThroughTheWizard) {
    QTemporaryDir dossier;
    AjustementDeuxDebiteurs();

    TfrmAssistPrelevement w(*poste.dm);
    w.cbEtablissement->setCurrentIndex(2);
    EXPECT_TRUE(w.lbType->text().startsWith(QStringLiteral("AJUSTEMENT")));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Affectation);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::NonPreleves);
    ASSERT_EQ(w.sgNonPreleves->rowCount(), 1);
    EXPECT_EQ(w.sgNonPreleves->item(0, 2)->text(), QStringLiteral("Non"));
    // Turning "Non" into "Oui" is what brings up the refunds page at the next click. With "Non"
    // left as it is, the wizard goes from this list directly to APrelever, as the next test does.
    w.BasculerRemboursement(0);
    EXPECT_EQ(w.sgNonPreleves->item(0, 2)->text(), QStringLiteral("Oui"));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Remboursements);
    // It starts at -1 so that a preview that was never opened cannot be mistaken for a report with
    // no rows.
    int lettres = -1;
    w.apercu = [&](qor::report::Report& r) { lettres = r.dataSource()->rowCount(); };
    w.btEditerRemboursements->click();
    EXPECT_EQ(lettres, 1);  // the refund letter of the debtor marked "Oui"
    QString titre;
    // The hook is replaced to read titles instead of rows. Both print actions are triggered while
    // the refunds page is shown, so neither depends on the page of its own list being the current
    // one.
    w.apercu = [&](qor::report::Report& r) { titre = r.title(); };
    w.ActionImprimerNonPreleves->trigger();
    EXPECT_EQ(titre, QString::fromUtf8("Aperçu avant impression des débiteurs non prélevés"));
    w.ActionImprimerTout->trigger();
    EXPECT_EQ(titre, QString::fromUtf8("Aperçu avant impression des prélèvements à effectuer"));
    w.apercu = nullptr;
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::APrelever);
    ASSERT_EQ(w.sgAPrelever->rowCount(), 1);
    for (int p : {TfrmAssistPrelevement::Dates, TfrmAssistPrelevement::Editions, TfrmAssistPrelevement::Dossier}) {
        // The method is called directly and not through the button, so the disabled state of
        // "Suivant" on the Editions page does not stop it. This test therefore reaches Dossier
        // without printing the run's documents.
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), p);
    }
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    w.btEndClick();
    ASSERT_TRUE(w.Reussi());
    // For ARNAUD the 30 collected joins the 100 already paid, so 130 is paid and 130 used. BERNARD
    // keeps 150 paid, of which 130 covers his receivable and the remaining 20 shows in DEGAGE.
    EXPECT_EQ(Lignes("SELECT NOM, VERSE, UTILISE, DEGAGE FROM DEBITEURS ORDER BY NOM"),
              QStringLiteral("ARNAUD|130.0000|130.0000|0.0000\nBERNARD|150.0000|130.0000|20.0000"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS"), 1);
}

// What each page of an adjustment run tells: the reminder of the receivables on the first page, the
// allocation's gauge and end, the information on overpayments and the pop-up hints, the run named on
// every page; then a settlement date both other than the due date and past its presentation limit
// told both (the question hid the warning), the standard folder proposed and made, and the dates and
// folder on the validation page.
TEST_F(Fenetres, TheRunWizardsPagesTellWhatTheRunDoes) {
    QTemporaryDir racine;
    // The transfer root is a global of the whole process. It points at a temporary folder during
    // this test, so that the standard folder the wizard creates falls inside it, and the saved
    // value is put back on the last line.
    const QString avant = qor::RepTransfert;
    qor::RepTransfert = racine.path();
    AjustementDeuxDebiteurs();

    TfrmAssistPrelevement w(*poste.dm);
    // The wizard is never shown, so isVisible would be false for the panel in both states.
    // isVisibleTo tells whether the panel would appear if its window did, which separates the two.
    EXPECT_FALSE(w.pnCreances->isVisibleTo(&w));
    w.cbEtablissement->setCurrentIndex(2);
    EXPECT_TRUE(w.pnCreances->isVisibleTo(&w));
    // findChildren searches at every depth, so labels inside nested panels are found as well. The
    // result is a list of whole texts, and contains on it needs an exact match: the double space
    // in "que  vous" and the spaces at the ends count.
    const auto textes = [&](QWidget* page) {
        QStringList t;
        for (QLabel* l : page->findChildren<QLabel*>()) t << l->text();
        return t;
    };
    EXPECT_TRUE(textes(w.pnCreances).contains(QString::fromUtf8("Assurez-vous que  vous avez réceptionné toutes les créances ")));
    EXPECT_TRUE(textes(w.pnCreances).contains(QString::fromUtf8("nécessaires à l'ajustement ")));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Affectation);
    // The allocation has finished by the time btNextClick returns, so its final text and the full
    // gauge can be read at once, without waiting for events.
    EXPECT_EQ(w.lbAffectation->text(), QStringLiteral("AFFECTATION TERMINEE"));
    EXPECT_EQ(w.pbAffectation->value(), w.pbAffectation->maximum());
    EXPECT_EQ(w.pbAffectation->maximum(), 22);  // 20, then a step for each of the two debtors
    // The heading of the first label serves as the model here, and is compared further down with
    // each of the labels in lbEntetes.
    const QString entete = w.lbEntetes.front()->text();
    EXPECT_TRUE(entete.startsWith(QStringLiteral("0750002B - ")) && entete.contains(QString::fromUtf8("Echéance : 20/06/2018")) &&
                entete.endsWith(QStringLiteral("AJUSTEMENT")))
        << entete.toStdString();
    // Cleared so that the message found after the click can only come from leaving the allocation
    // page. BERNARD's 20 over is what causes it.
    boite.Clear();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::NonPreleves);
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_TRUE(boite.Last().text.startsWith(QString::fromUtf8("Certains débiteurs ont des trop-perçus.")));
    EXPECT_EQ(w.sgNonPreleves->currentRow(), 0);
    EXPECT_TRUE(textes(w.pcReception->widget(TfrmAssistPrelevement::NonPreleves)).contains(QStringLiteral("Clic droit pour modifier ou imprimer")));
    // Pages not yet reached can be read too, since their widgets are already in pcReception. The
    // text ends with a full stop here and without one on the NonPreleves page; the exact
    // comparison keeps the two apart.
    EXPECT_TRUE(textes(w.pcReception->widget(TfrmAssistPrelevement::APrelever)).contains(QStringLiteral("Clic droit pour modifier ou imprimer.")));
    EXPECT_TRUE(textes(w.pcReception->widget(TfrmAssistPrelevement::Remboursements))
                    .contains(QStringLiteral("Cliquez sur Editer pour imprimer les lettres de remboursement")));
    for (QLabel* e : w.lbEntetes) EXPECT_EQ(e->text(), entete);
    // Back from the list of the debtors not collected: the first page, not the allocation again.
    w.btPreviousClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Debut);
    w.btNextClick();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::NonPreleves);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::APrelever);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Dates);
    // Presented three open days before 18 June: 13 June, before the working date of 15 June.
    w.dtReglement->setDate(QDate(2018, 6, 18));
    boite.Clear();
    // The answers are queued before the click because btNextClick asks both questions before it
    // returns. They are used in order: Ok for the different date, No for the presentation limit,
    // and with these two the wizard moves on to Editions.
    boite.QueueAnswer(qor::mrOk);
    boite.QueueAnswer(qor::mrNo);
    w.btNextClick();
    ASSERT_EQ(boite.Messages().size(), 2u);
    EXPECT_TRUE(boite.Messages()[0].text.startsWith(QString::fromUtf8("Vous avez choisi une date de règlement différente")));
    EXPECT_TRUE(boite.Messages()[1].text.startsWith(QString::fromUtf8("La date limite de présentation")));
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Editions);
    // Emitting the signal announces each document as printed without producing a page, which is
    // quicker than the PDF files of the advance run's test.
    w.apercu = [](qor::report::Report& r) { emit r.printingCompleted(); };
    w.btEditer->click();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Dossier);
    // The expected path is built from the same function that gives the establishment's part of
    // transfer paths. The separators are converted to the platform's and the final one is kept,
    // since the field is compared as text.
    const QString standard = QDir::toNativeSeparators(racine.path() + QStringLiteral("/TRANSF/") +
                                                      qor::PartieEtablissementTransfert(QStringLiteral("0750002B")) +
                                                      QStringLiteral("/PRELEVEMENTS/"));
    EXPECT_EQ(w.edDossier->text(), standard);
    // The folder is already there while its page is shown, before anything is written into it, so
    // the user does not have to create it.
    EXPECT_TRUE(QDir(standard).exists());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistPrelevement::Validation);
    // The presentation date is derived from the settlement date typed, not from the due date: 18
    // June gives 13 June. The report page must repeat this text unchanged after the run.
    EXPECT_EQ(w.lbValidation->text(), QString::fromUtf8("Date de présentation : 13/06/2018\nDate de règlement : 18/06/2018\n"
                                                        "Dossier de transfert : ") + standard);
    w.btEndClick();
    ASSERT_TRUE(w.Reussi());
    EXPECT_EQ(w.lbCompteRendu->text(), w.lbValidation->text());
    // One file, because ARNAUD is the one debtor with something to collect.
    EXPECT_EQ(QDir(standard).entryList(QDir::Files).size(), 1);
    qor::RepTransfert = avant;
}

// The amount dialog takes cents only: a third decimal is refused, not rounded away in the file.
TEST_F(Fenetres, TheAmountDialogRefusesAThirdDecimal) {
    qor::ledrin::direct_debits::run::TLigneDebiteur l;
    l.numero = QStringLiteral("00042W");
    l.nom = QStringLiteral("ARNAUD");
    l.calcule = l.aPrelever = l.echeancier = qor::Currency::fromUnits(10);
    TfrmDetailPrelevement d(false, l, qor::Currency(), nullptr);
    // setText puts the text in without going through the keyboard filter, so the third decimal
    // reaches Valider. The entry uses a decimal comma, while toString further down gives a point.
    d.edMontant->setText(QStringLiteral("10,005"));
    EXPECT_FALSE(d.Valider());
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(QString::fromUtf8("Le montant à prélever ne peut avoir plus de deux décimales.")));
    EXPECT_EQ(l.aPrelever, qor::Currency::fromUnits(10));
    d.edMontant->setText(QStringLiteral("10,01"));
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(l.aPrelever.toString(2), QStringLiteral("10.01"));
    // Typed, the third decimal never enters the field.
    qor::testing::TaperMontant(d.edMontant, QStringLiteral("9,995"));
    EXPECT_TRUE(d.Valider());
    EXPECT_EQ(l.aPrelever, qor::testing::Amount("9.99"));
}

// The pupil form: the fields required in order, the number padded, a missing tariff only warned about.
TEST_F(Fenetres, ThePupilForm) {
    qor::TQualites qualites;
    qualites.Add({QStringLiteral("2"), QStringLiteral("DEMI-PENSIONNAIRE")});
    qualites.Add({QStringLiteral("3"), QStringLiteral("INTERNE")});
    qor::TCategories categories;
    categories.Add({1, QStringLiteral("D"), QStringLiteral("DEFAUT")});
    qor::TTarifsPrelev tarifs;
    // The one tariff covers quality 2 with category 1. Its amount is left at the default: the form
    // looks for the existence of a tariff, and this one is enough to avoid the warning.
    tarifs.Add({1, QStringLiteral("2"), 1, qor::Currency()});
    TfrmDetailEleve f(TfrmDetailEleve::Creation);
    f.Preparer(QStringLiteral("0750002B"), QStringLiteral("COLLEGE VOLTAIRE"), false, QStringLiteral("MARTIN Paul"), nullptr,
               qualites, categories, tarifs);
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("La saisie du numéro élève est obligatoire."));
    f.edNumero->setText(QStringLiteral("42"));
    // Setting the text from code does not emit editingFinished, so the test emits it to stand for
    // leaving the field. That is the moment when "42" is padded to five characters, "00042".
    emit f.edNumero->editingFinished();
    EXPECT_EQ(f.GetNumero(), QStringLiteral("00042"));
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("La saisie du nom est obligatoire."));
    f.edNom->setText(QStringLiteral("MARTIN"));
    f.edPrenom->setText(QStringLiteral("Lea"));
    boite.Clear();
    EXPECT_TRUE(f.Valider());  // quality 2, category 1: priced
    EXPECT_TRUE(boite.Messages().empty());
    // The second line of the box is quality 3. No tariff exists for it with category 1, which
    // gives the warning, and Valider still returns true.
    f.cbQualite->setCurrentIndex(1);
    EXPECT_TRUE(f.Valider());  // quality 3 has no tariff: a warning that does not block
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Attention : la qualité de cet élève n'est liée à aucun tarif"));
    EXPECT_EQ(f.GetQualite(), QStringLiteral("3"));
    EXPECT_EQ(f.GetCategorie(), 1);
}

// A calendar that cannot be read: the window still opens, on no day, and the log says why; the tariffs
// list that cannot be refreshed keeps what it showed.
TEST_F(Fenetres, UnreadableCalendarAndTariffsAreLogged) {
    QStringList journal;
    // Each entry is flattened to level, text and tag joined by "|", so one comparison can check
    // all three. The handler writes to the local journal, which is why it is removed at the end of
    // the test.
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + tag;
    });
    // A separate administrator connection renames the table, which makes the window's reading fail
    // without losing the rows.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("RENAME TABLE CALENDRIER_BDF TO CALENDRIER_BDF_CACHE");
    bool ouverte = false;
    try {
        // The window lives inside the try block, so ouverte becomes true only if its constructor
        // returned. An exception is caught so that the table gets its name back whatever the
        // outcome.
        TfrmVisuCalendrierBDF w(*poste.dm, qor::fmReadWrite);
        ouverte = true;
    } catch (const std::exception&) {
    }
    admin->Execute("RENAME TABLE CALENDRIER_BDF_CACHE TO CALENDRIER_BDF");
    EXPECT_TRUE(ouverte);
    const QString debut = QString::fromUtf8("W|LEDRIN : Echec la création du calendrier BDF [");
    // The middle of the message gives the cause of the failure and may vary, so only the
    // beginning, with level W, and the end, with the tag, are compared. Other entries may surround
    // it, hence the search through the whole journal.
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [&](const QString& l) {
        return l.startsWith(debut) && l.endsWith(QStringLiteral("].|TfrmVisuCalendrierBDF.Create"));
    })) << journal.join('\n').toStdString();

    TfrmVisuTarifsPrelvts tarifs(*poste.dm, qor::fmReadWrite);
    const int lignes = tarifs.grille->rowCount();
    // Emptied once the tariffs window is open, so the first entry afterwards belongs to the
    // refresh.
    journal.clear();
    admin->Execute("RENAME TABLE TARIFS_PRELEVEMENTS TO TARIFS_PRELEVEMENTS_CACHE");
    EXPECT_NO_THROW(tarifs.RefreshData());
    admin->Execute("RENAME TABLE TARIFS_PRELEVEMENTS_CACHE TO TARIFS_PRELEVEMENTS");
    EXPECT_EQ(tarifs.grille->rowCount(), lignes);
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(journal.front().startsWith(
        QString::fromUtf8("E|LEDRIN : Erreur lors du rafraîchissement de la liste des tarifs de prélèvement. ")))
        << journal.front().toStdString();
    // The module outlives this function and its journal, so the handler that refers to the journal
    // is taken off first.
    poste.dm->SetLog({});
}

// The refusal comes from Modifier after the dialog has been accepted: the hook ticks the closed
// status and returns Accepted without running any check of its own.
TEST_F(Fenetres, TheCalendarWindowKeepsADayWithADueDateOpen) {
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    TfrmVisuCalendrierBDF w(*poste.dm, qor::fmReadWrite);
    // The range runs from Monday 18 to Sunday 24 June, seven days. With the filter on closed days,
    // Saturday 23 and Sunday 24 are left.
    w.dtDebut->setDate(QDate(2018, 6, 18));
    w.dtFin->setDate(QDate(2018, 6, 24));
    w.cbStatut->setCurrentIndex(2);  // "Fermé"
    ASSERT_EQ(w.sgCalendrier->rowCount(), 2);  // the weekend
    EXPECT_EQ(w.sgCalendrier->item(0, 0)->text(), QStringLiteral("Samedi 23"));
    // The filter is removed before a line is chosen, because 20 June is an open day and is not in
    // the filtered list. With the whole week listed, rows 0, 1 and 2 are the 18th, 19th and 20th.
    w.cbStatut->setCurrentIndex(0);
    w.sgCalendrier->setCurrentCell(2, 0);  // Wednesday 20
    w.executeur = [](TfrmDetailCalendrierBDF& d) {
        d.rgStatut->button(1)->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    };
    w.Modifier();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Une échéance existe pour cette date, le jour ne peut être fermé !"));
    EXPECT_EQ(Texte("SELECT STATUT FROM CALENDRIER_BDF WHERE DATE_BDF = '2018-06-20'"), QStringLiteral("O"));
}

// The amount entered, 99, differs from the stored 120, so the refusal depends on the
// establishment, quality and category already having a tariff, not on an identical amount.
TEST_F(Fenetres, TheTariffsWindowRefusesASecondTariff) {
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("120"));
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'O' WHERE ETABLISSEMENT_ID = '0750002B'");
    TfrmVisuTarifsPrelvts w(*poste.dm, qor::fmReadWrite);
    ASSERT_EQ(w.grille->rowCount(), 1);
    EXPECT_EQ(w.grille->item(0, 3)->text(), QStringLiteral("120.00"));
    bool refuse = false;
    w.executeur = [&](TfrmDetailTarifPrelev& d) {
        // The lines are chosen by the identifier stored with them, which keeps the test
        // independent of the order of the boxes.
        d.cbEtablissement->setCurrentIndex(d.cbEtablissement->findData(QStringLiteral("0750002B")));
        d.cbQualite->setCurrentIndex(d.cbQualite->findData(QStringLiteral("2")));
        d.edMontant->setText(QStringLiteral("99"));
        // Valider is called inside the hook and its answer kept, since the dialog no longer exists
        // once Ajouter returns. Returning 0 then closes the dialog as cancelled.
        refuse = !d.Valider();
        return 0;
    };
    w.Ajouter();
    EXPECT_TRUE(refuse);
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Ce tarif existe déjà dans l'établissement. Veuillez corriger votre saisie."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TARIFS_PRELEVEMENTS"), 1);
}

// "&Modifier..." opens the tariff with its amount: OK without typing keeps it. A tariff the pupils
// import left without amount opens empty, and OK without an amount is refused, storing nothing.
TEST_F(Fenetres, ModifyOpensTheTariffWithItsAmount) {
    // In the second case "NULL" reaches the table as the SQL null, and the final query turns it
    // into "-" so that it can be compared as text. The shown amount has two decimals and the
    // stored one four: "120.00" against "120.0000".
    const struct {
        const char* montant;
        const char* autoFlag;
        const char* montre;
        bool accepte;
        const char* stocke;
    } cas[] = {{"120", "N", "120.00", true, "120.0000"}, {"NULL", "O", "", false, "-"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.montant);
        // Each case starts from an empty table, otherwise the tariff of the first case would still
        // be there and the list would not have exactly one row.
        Sql("DELETE FROM TARIFS_PRELEVEMENTS");
        AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QString::fromLatin1(c.montant),
                     QString::fromLatin1(c.autoFlag));
        TfrmVisuTarifsPrelvts w(*poste.dm, qor::fmReadWrite);
        ASSERT_EQ(w.grille->rowCount(), 1);
        QString montre, etablissement;
        int resultat = -1;
        // The dialog is never run as modal: the hook clicks OK itself, and result tells whether
        // the click closed it as accepted. That value is returned to the window just as running
        // the dialog would have done. The messages are cleared first so that a refusal is tied to
        // this click.
        w.executeur = [&](TfrmDetailTarifPrelev& d) {
            montre = d.edMontant->text();
            etablissement = d.cbEtablissement->currentText();
            boite.Clear();
            d.btOK->click();
            resultat = d.result();
            return resultat;
        };
        w.btModifier->click();
        EXPECT_EQ(montre, QString::fromLatin1(c.montre));
        // The name is read from the table and not written in the test, so the check is that the
        // dialog selected the tariff's own establishment.
        EXPECT_EQ(etablissement,
                  Texte("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"));
        EXPECT_EQ(resultat == QDialog::Accepted, c.accepte);
        if (!c.accepte) {
            ASSERT_FALSE(boite.Messages().empty());
            EXPECT_EQ(boite.Last().text, QString::fromUtf8("Vous devez saisir un montant positif !"));
        }
        EXPECT_EQ(Texte("SELECT COALESCE(MONTANT, '-') FROM TARIFS_PRELEVEMENTS"),
                  QString::fromLatin1(c.stocke));
    }
}

// Another workstation changes the tariff while this one's "Modifier" is open: OK is refused with 229
// and the other's amount stays.
TEST_F(Fenetres, ATariffChangedElsewhereWhileOpenIsNotOverwritten) {
    Sql("DELETE FROM TARIFS_PRELEVEMENTS");
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("120"), QStringLiteral("N"));
    TfrmVisuTarifsPrelvts w(*poste.dm, qor::fmReadWrite);
    ASSERT_EQ(w.grille->rowCount(), 1);
    int resultat = -1;
    w.executeur = [&](TfrmDetailTarifPrelev& d) {
        Poste autre;
        qor::ledrin::direct_debits::tariffs::TdmVisuTarifsPrelvts dmAutre(*autre.dm, College());
        // The other workstation goes from 120 to 130, and an empty text means that its update was
        // accepted. Without this check, a failed update there would leave nothing for the save
        // below to conflict with.
        EXPECT_EQ(dmAutre.UpdateTarifPrelevt(QStringLiteral("0750002B"), QStringLiteral("2"), qor::Currency::fromUnits(130), 1,
                                             qor::Currency::fromUnits(120)),
                  QString());
        d.edMontant->SetValue(qor::Currency::fromUnits(150));
        boite.Clear();
        d.btOK->click();
        resultat = d.result();
        return resultat;
    };
    w.btModifier->click();
    EXPECT_NE(resultat, QDialog::Accepted);
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, qor::EEnregistrementModifie::Texte());
    // Neither the 120 loaded here nor the 150 typed here: the other workstation's amount is the
    // one that remains.
    EXPECT_EQ(Texte("SELECT MONTANT FROM TARIFS_PRELEVEMENTS"), QStringLiteral("130.0000"));
}

// The tariff typed "99,995" in a two-decimal year keeps 99.99; a third decimal the field did not filter
// (set by the program) is refused by the save, naming the amount, and the stored tariff stays.
TEST_F(Fenetres, TheTariffKeepsTheYearsDecimals) {
    // SetUp does not set this global, so the test keeps its old value and restores it at the end,
    // and the following tests see the number of decimals they would have had.
    const int decimales = qor::NbDecimales;
    qor::NbDecimales = 2;  // the year's, read from CONSTANTES when the program starts
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("120"));
    TfrmVisuTarifsPrelvts w(*poste.dm, qor::fmReadWrite);
    ASSERT_EQ(w.grille->rowCount(), 1);
    bool enregistre = false;
    w.executeur = [&](TfrmDetailTarifPrelev& d) {
        // Set from code, the text avoids the filter and the refusal has to come from Valider. The
        // table is read immediately, while the dialog is still open, to show that the refused save
        // wrote nothing.
        d.edMontant->setText(QStringLiteral("99,995"));
        EXPECT_FALSE(d.Valider());
        EXPECT_EQ(boite.Last().text, qor::testing::RefusDecimales(QStringLiteral("Montant")));
        EXPECT_EQ(Texte("SELECT MONTANT FROM TARIFS_PRELEVEMENTS"), QStringLiteral("120.0000"));
        qor::testing::TaperMontant(d.edMontant, QStringLiteral("99,995"));
        EXPECT_EQ(d.edMontant->GetValue(), qor::testing::Amount("99.99"));
        // Valider stores the tariff itself. The hook then returns 0, as for a cancelled dialog,
        // and the table nevertheless holds 99.9900.
        enregistre = d.Valider();
        return 0;
    };
    w.grille->setCurrentCell(0, 0);
    w.Modifier();
    EXPECT_TRUE(enregistre) << boite.Last().text.toStdString();
    EXPECT_EQ(Texte("SELECT MONTANT FROM TARIFS_PRELEVEMENTS"), QStringLiteral("99.9900"));
    qor::NbDecimales = decimales;
}

// The shell's due-date alert at the choice of an establishment, on the table's calendar: 7 open days
// before the due date it shows, with the presentation limit 3 open days before.
TEST_F(Fenetres, TheDueDateAlertReadsTheCalendar) {
    // The alert writes its dates with this global format, so it is set to match the texts expected
    // below.
    qor::FormatDateCourt = QStringLiteral("dd/mm/yyyy");
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    qor::TEtablissement college;
    college.Load(QStringLiteral("0750002B"));
    qor::ledrin::direct_debits::calendar::CalendrierBDFTable calendrier(*poste.dm);
    // The day is passed as an argument, so the alert can be tried on two dates without changing
    // the working date of the fixture.
    qor::AlerteEcheancesPrelevement(*poste.dm, calendrier, college, false, QDate(2018, 6, 8));
    EXPECT_TRUE(boite.Messages().empty());  // 8 June: before 11 June, the seventh open day back
    qor::AlerteEcheancesPrelevement(*poste.dm, calendrier, college, false, QDate(2018, 6, 11));
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Last().lines,
              (QStringList{QString::fromUtf8("Prélèvements à effectuer pour l'établissement 0750002B COLLEGE VOLTAIRE"), QString(),
                           QString::fromUtf8("Date d'échéance : 20/06/2018"),
                           QString::fromUtf8("Date limite de présentation du prélèvement : 15/06/2018")}));
}

// The wizard has three pages: 0 for the establishment and folder, 1 for what the file contains, 2
// for the result. Moving from 0 to 1 reads the file, and the pupils and debtors are written by
// btEndClick.
TEST_F(Fenetres, ThePupilsImportThroughItsWizard) {
    QTemporaryDir dossier;
    TfrmAssistRecepResponsables w(*poste.dm);
    w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findData(QStringLiteral("0750002B")));
    w.edDossierReception->setText(dossier.path());
    w.btNextClick();  // no export in the folder
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_TRUE(boite.Last().text.startsWith(QStringLiteral("Le fichier de transfert est introuvable en ")));
    {
        auto z = qor::zip::ZipArchive::Open(QDir(dossier.path()).filePath(QStringLiteral("ExportXML_QOR_0750002B.zip")),
                                            qor::zip::ZipArchive::Mode::Create);
        z->AddData(QStringLiteral("0750002B.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><B><PARAMETRES><UAJ>0750002B</UAJ><ANNEE_SCOLAIRE>2017"
                   "</ANNEE_SCOLAIRE></PARAMETRES><DONNEES><ELEVES><ELEVE><ELENOET>7</ELENOET><NOM>PETIT</NOM><PRENOM>Lou"
                   "</PRENOM><CODE_REGIME>5</CODE_REGIME><RESP_FINANCIER><NOM>PETIT</NOM><PRENOM>Marc</PRENOM>"
                   "</RESP_FINANCIER></ELEVE></ELEVES></DONNEES></B>");
        z->Commit();
    }
    // The same wizard is used again after the refusal: the folder is looked at anew on each click,
    // so adding the file is enough.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_FALSE(w.StSansQualite->isHidden());  // quality 5 is unknown
    // The pupil number 7 is padded to "00007", and the unknown quality is stored as null, shown
    // here as "-". The pupil is received all the same, with his debtor.
    EXPECT_EQ(Lignes("SELECT E.NUMERO, COALESCE(E.QUALITE_ELEVE_ID, '-'), D.NOM FROM ELEVES E JOIN DEBITEURS D ON D.DEBITEUR_ID = "
                     "E.DEBITEUR_ID"),
              QStringLiteral("00007|-|PETIT"));
    // Done for the school year: a second reception is refused on the first page.
    TfrmAssistRecepResponsables encore(*poste.dm);
    encore.cbEtablissement->setCurrentIndex(encore.cbEtablissement->findData(QStringLiteral("0750002B")));
    encore.edDossierReception->setText(dossier.path());
    encore.btNextClick();
    EXPECT_EQ(encore.pcReception->currentIndex(), 0);
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("La réception des responsables a déjà été effectuée pour cet établissement."));
}

// The file and the establishment's parameters disagree on the income categories: each way its
// question; No leaves nothing to print nor to receive, Yes goes on.
TEST_F(Fenetres, TheImportWizardAsksWhenTheFileAndTheCategoriesDisagree) {
    const struct {
        const char* gestion;    // CATEGORIE_REVENU of the establishment
        const char* categorie;  // the pupil's category elements in the file
        const char* question;
    } cas[] = {
        {"O", "", "La gestion des catégories de revenus (paramètres de l'établissement) est activée mais le fichier ne "
                  "contient pas de catégories de revenus associées aux élèves.\rSouhaitez-vous tout de même continuer ?"},
        {"N", "<CODE_CATEGORIE>A</CODE_CATEGORIE><LIB_CATEGORIE>TRANCHE A</LIB_CATEGORIE>",
         "La gestion des catégories de revenus (paramètres de l'établissement) n'est pas active.\rSi vous ne l'activez pas, "
         "les catégories de revenus associées aux élèves de ce fichier seront ignorées.\rSouhaitez-vous continuer ?"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.gestion);
        // The reception date is cleared along with the setting, so each case counts as a first
        // reception and the question that appears is the one on categories.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = '%1', DATE_RECEPT_DEB = NULL WHERE ETABLISSEMENT_ID = "
                           "'0750002B'").arg(QString::fromLatin1(c.gestion)));
        QTemporaryDir dossier;
        auto z = qor::zip::ZipArchive::Open(QDir(dossier.path()).filePath(QStringLiteral("ExportXML_QOR_0750002B.zip")),
                                            qor::zip::ZipArchive::Mode::Create);
        // The text starts as a QByteArray so that + joins the pieces: two plain C strings cannot
        // be added. For the first case the category part is empty and the pupil has no category
        // elements.
        z->AddData(QStringLiteral("0750002B.xml"),
                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><B><PARAMETRES><UAJ>0750002B</UAJ><ANNEE_SCOLAIRE>2017"
                              "</ANNEE_SCOLAIRE></PARAMETRES><DONNEES><ELEVES><ELEVE><ELENOET>7</ELENOET><NOM>PETIT</NOM><PRENOM>"
                              "Lou</PRENOM><CODE_REGIME>2</CODE_REGIME>") +
                       c.categorie +
                       "<RESP_FINANCIER><NOM>PETIT</NOM><PRENOM>Marc</PRENOM></RESP_FINANCIER></ELEVE></ELEVES></DONNEES></B>");
        z->Commit();
        // Each answer gets a new wizard on the same file. btEndClick is never called, so the first
        // answer leaves nothing in the base that could change the second, and the count of pupils
        // at the end is 0.
        for (const int reponse : {qor::mrNo, qor::mrYes}) {
            TfrmAssistRecepResponsables w(*poste.dm);
            w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findData(QStringLiteral("0750002B")));
            w.edDossierReception->setText(dossier.path());
            boite.Clear();
            boite.QueueAnswer(reponse);
            w.btNextClick();
            // Both answers lead to page 1. The difference shows in the two buttons, which "No"
            // leaves disabled.
            ASSERT_EQ(w.pcReception->currentIndex(), 1);
            ASSERT_FALSE(boite.Messages().empty());
            EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(QString::fromUtf8(c.question)));
            EXPECT_EQ(w.btEnd->isEnabled(), reponse == qor::mrYes);
            EXPECT_EQ(w.btEdition->isEnabled(), reponse == qor::mrYes);
        }
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ELEVES"), 0);
}

// "Im&primer..." of both lists prints what the list shows: the calendar's filtered days, the tariffs.
TEST_F(Fenetres, ThePrintActionsPrintTheListedRows) {
    TfrmVisuCalendrierBDF c(*poste.dm, qor::fmReadOnly);
    c.dtDebut->setDate(QDate(2018, 6, 18));
    c.dtFin->setDate(QDate(2018, 6, 24));
    c.cbStatut->setCurrentIndex(2);  // "Fermé": the weekend
    QString titre;
    int lignes = -1;
    // One reader serves both windows and overwrites the title and the row count each time, so they
    // have to be checked before the next print.
    const auto lire = [&](qor::report::Report& r) {
        titre = r.title();
        lignes = r.dataSource()->rowCount();
    };
    c.apercu = lire;
    // The window is opened read-only, and printing is still offered because it changes nothing.
    ASSERT_TRUE(c.ActionImprimer->isEnabled());
    c.ActionImprimer->trigger();
    EXPECT_EQ(titre, QString::fromUtf8("Aperçu/Impression du Calendrier Banque de France"));
    EXPECT_EQ(lignes, 2);

    TfrmVisuTarifsPrelvts t(*poste.dm, qor::fmReadOnly);
    EXPECT_FALSE(t.btImprimer->isEnabled());  // nothing listed
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("120"));
    // The tariff was added directly to the base, so the window has to read the list again before
    // its print button can be enabled.
    t.RefreshData();
    t.apercu = lire;
    ASSERT_TRUE(t.btImprimer->isEnabled());
    t.btImprimer->click();
    EXPECT_EQ(titre, QString::fromUtf8("Aperçu avant impression de la tarification des prélèvements d'avance"));
    EXPECT_EQ(lignes, 1);
}

// A second reception of the school year, categories managed: asked until accepted, then the page
// lists and prints only the category changes, "Terminer" applies them, and closing reminds that the
// schedules must be printed again.
TEST_F(Fenetres, TheImportWizardUpdatesTheCategoriesOnceAccepted) {
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'O', DATE_RECEPT_DEB = '2018-06-01' WHERE ETABLISSEMENT_ID = '0750002B'");
    // The pupil's number is the padded form of the 7 in the file, which lets the wizard recognise
    // him. His category is 1 at the start, while the file gives "A": that difference is the one
    // change to list.
    AjouterEleve(AjouterDebiteur(Debiteur(QStringLiteral("PETIT"))), QStringLiteral("00007"), QStringLiteral("2"), 1);
    QTemporaryDir dossier;
    {
        auto z = qor::zip::ZipArchive::Open(QDir(dossier.path()).filePath(QStringLiteral("ExportXML_QOR_0750002B.zip")),
                                            qor::zip::ZipArchive::Mode::Create);
        z->AddData(QStringLiteral("0750002B.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><B><PARAMETRES><UAJ>0750002B</UAJ><ANNEE_SCOLAIRE>2017"
                   "</ANNEE_SCOLAIRE></PARAMETRES><DONNEES><ELEVES><ELEVE><ELENOET>7</ELENOET><NOM>PETIT</NOM><PRENOM>Lou"
                   "</PRENOM><CODE_REGIME>2</CODE_REGIME><CODE_CATEGORIE>A</CODE_CATEGORIE><LIB_CATEGORIE>BOURSIER"
                   "</LIB_CATEGORIE><RESP_FINANCIER><NOM>PETIT</NOM><PRENOM>Jean</PRENOM></RESP_FINANCIER></ELEVE>"
                   "</ELEVES></DONNEES></B>");
        z->Commit();
    }
    TfrmAssistRecepResponsables w(*poste.dm);
    w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findData(QStringLiteral("0750002B")));
    w.edDossierReception->setText(dossier.path());
    // "No" leaves the wizard on its first page with the update mode off, so the same wizard can be
    // asked again and accepted below.
    boite.QueueAnswer(qor::mrNo);
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_TRUE(boite.Last().text.contains(QString::fromUtf8("ne prendra en compte que les modifications de catégorie"))) << boite.Last().text.toStdString();
    EXPECT_FALSE(w.MiseAJour());
    boite.QueueAnswer(qor::mrYes);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_TRUE(w.MiseAJour());
    EXPECT_EQ(w.LblMessageTerminer->text(), QString::fromUtf8("Cliquez sur terminer pour effectuer la mise à jour."));
    EXPECT_EQ(w.btEdition->text(), QString::fromUtf8("Changements catégories"));
    // The file has no account details for the debtor, hence no bank change and no second button.
    EXPECT_FALSE(w.btEdition2->isVisibleTo(&w));  // no bank change
    int lignes = -1;
    w.apercu = [&](qor::report::Report& r) { lignes = r.dataSource()->rowCount(); };
    w.btEdition->click();
    EXPECT_EQ(lignes, 1);
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(Lignes("SELECT C.CODE FROM ELEVES E JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = E.CATEGORIE_REVENU_ID"),
              QStringLiteral("A"));
    // The debtor in the file has a first name, Jean, and no second debtor is created for it: the
    // update touches the categories and leaves the debtors as they were.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS"), 1);
    // The reminder about the schedules appears on closing and not on "Terminer", so the wizard has
    // to be closed before the message is read.
    w.reject();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Suite à la modification des catégories de revenus de certains élèves, vous devez "
                                                   "relancer l'édition des échéanciers."));
    // Puts back the establishment's settings that this test changed.
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'N', DATE_RECEPT_DEB = NULL WHERE ETABLISSEMENT_ID = '0750002B'");
}

// The update with bank changes only: the categories' button hidden, "Changements bancaires" alone
// prints the landscape list, "Terminer" updates the mandate still to sign in place.
TEST_F(Fenetres, TheImportWizardListsAndAppliesTheBankChanges) {
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'O', DATE_RECEPT_DEB = '2018-06-01' WHERE ETABLISSEMENT_ID = '0750002B'");
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("PETIT"), QStringLiteral("RUMPETIT")));
    // State 'N' stands for a mandate still to sign, the case in which the bank details can be
    // changed in place.
    Sql(QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'N' WHERE DEBITEUR_ID = %1").arg(d));
    AjouterEleve(d, QStringLiteral("00007"), QStringLiteral("2"), 1);
    QTemporaryDir dossier;
    {
        auto z = qor::zip::ZipArchive::Open(QDir(dossier.path()).filePath(QStringLiteral("ExportXML_QOR_0750002B.zip")),
                                            qor::zip::ZipArchive::Mode::Create);
        z->AddData(QStringLiteral("0750002B.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><B><PARAMETRES><UAJ>0750002B</UAJ><ANNEE_SCOLAIRE>2017"
                   "</ANNEE_SCOLAIRE></PARAMETRES><DONNEES><ELEVES><ELEVE><ELENOET>7</ELENOET><NOM>PETIT</NOM><PRENOM>Lou"
                   "</PRENOM><CODE_REGIME>2</CODE_REGIME><CODE_CATEGORIE>D</CODE_CATEGORIE><LIB_CATEGORIE>DEFAUT"
                   "</LIB_CATEGORIE><RESP_FINANCIER><NOM>PETIT</NOM><PRENOM>Jean</PRENOM><LIGNE1_ADRESSE>1 rue de Paris"
                   "</LIGNE1_ADRESSE><CODE_POSTAL>75001</CODE_POSTAL><LIBELLE_POSTAL>PARIS</LIBELLE_POSTAL><LL_COMPTE>PETIT Jean"
                   "</LL_COMPTE><IBAN_CODE_PAYS_CLE>FR76</IBAN_CODE_PAYS_CLE><RIB>10107001011234567890129</RIB><BIC>BDFEFRPPCCT"
                   "</BIC></RESP_FINANCIER></ELEVE></ELEVES></DONNEES></B>");
        z->Commit();
    }
    TfrmAssistRecepResponsables w(*poste.dm);
    w.cbEtablissement->setCurrentIndex(w.cbEtablissement->findData(QStringLiteral("0750002B")));
    w.edDossierReception->setText(dossier.path());
    boite.QueueAnswer(qor::mrYes);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_FALSE(w.btEdition->isVisibleTo(&w));
    ASSERT_TRUE(w.btEdition2->isVisibleTo(&w));
    EXPECT_EQ(w.btEdition2->text(), QStringLiteral("Changements bancaires"));
    EXPECT_EQ(w.LabelCliqImprimer->text(), QString::fromUtf8("Cliquez sur le bouton correspondant pour obtenir la liste des modifications."));
    QString document;
    int lignes = -1;
    w.apercu = [&](qor::report::Report& r) {
        document = r.documentName();
        lignes = r.dataSource()->rowCount();
    };
    w.btEdition2->click();
    EXPECT_EQ(document, QStringLiteral("Responsables changements bancaires"));
    EXPECT_EQ(lignes, 1);
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    // The stored IBAN joins two elements of the file: "FR76" and the 23 digits of the RIB. The
    // mandate is reached through the debtor's own link, and its RUM is still RUMPETIT, so it was
    // updated and not replaced by a new one.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT M.ETAT, M.IBAN, M.RUM FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                                    "D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = %1").arg(d)),
              QStringLiteral("N|FR7610107001011234567890129|RUMPETIT"));
    Sql("UPDATE ETABLISSEMENTS SET CATEGORIE_REVENU = 'N', DATE_RECEPT_DEB = NULL WHERE ETABLISSEMENT_ID = '0750002B'");
}

// The quality box takes digits only, as a type-ahead of at most two, emptied a second after the last.
TEST_F(Fenetres, ThePupilFormsQualityTypeAhead) {
    qor::TQualites qualites;
    // "12" comes between "1" and "2" in the box, so a first digit can match "1" and a second one
    // move on to "12".
    for (const char* q : {"1", "12", "2", "3"}) qualites.Add({QString::fromLatin1(q), QStringLiteral("Q") + QString::fromLatin1(q)});
    qor::TCategories categories;
    categories.Add({1, QStringLiteral("D"), QStringLiteral("DEFAUT")});
    qor::TTarifsPrelev tarifs;
    TfrmDetailEleve f(TfrmDetailEleve::Creation);
    f.Preparer(QStringLiteral("0750002B"), QStringLiteral("COLLEGE VOLTAIRE"), false, QStringLiteral("MARTIN Paul"), nullptr,
               qualites, categories, tarifs);
    // Starting on the last line, "3", makes any movement visible when the first key pressed is a
    // letter that should be ignored.
    f.cbQualite->setCurrentIndex(3);
    // sendEvent delivers the key before it returns, so the result can be read at once, and it does
    // not take ownership of the event, which can stay on the stack.
    const auto taper = [&](Qt::Key k, const QString& texte) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, texte);
        QApplication::sendEvent(f.cbQualite, &e);
    };
    const struct {
        Qt::Key touche;
        const char *texte, *tampon, *qualite;
    } cas[] = {
        {Qt::Key_A, "a", "", "3"},      // a letter does nothing
        {Qt::Key_1, "1", "1", "1"},     // the first line beginning with "1"
        {Qt::Key_2, "2", "12", "12"},
        {Qt::Key_3, "3", "12", "12"},   // two digits at most
        {Qt::Key_Down, "", "12", "12"}, // nor does an arrow
    };
    for (const auto& c : cas) {
        taper(c.touche, QString::fromLatin1(c.texte));
        EXPECT_EQ(f.TamponQualite(), QString::fromLatin1(c.tampon)) << c.texte;
        EXPECT_EQ(f.GetQualite(), QString::fromLatin1(c.qualite)) << c.texte;
    }
    EXPECT_TRUE(f.tmQualite->isActive());
    EXPECT_EQ(f.tmQualite->interval(), 1000);
    // No event loop is running, so the timer can fire only while events are processed by hand. The
    // wait ends as soon as the digits are cleared, and after 3 seconds at the latest, so a timer
    // that never fires fails the test and does not hang it.
    QElapsedTimer attente;
    attente.start();
    while (!f.TamponQualite().isEmpty() && attente.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(f.TamponQualite().isEmpty());
    // With the buffer still at "12", a third digit would have been ignored and the quality would
    // have stayed "12". Reaching "2" shows that typing started again from nothing.
    taper(Qt::Key_2, QStringLiteral("2"));  // a fresh start after the pause
    EXPECT_EQ(f.GetQualite(), QStringLiteral("2"));
}

}  // namespace
