// The waiting entries' list and detail windows as the accountant drives them: the actions by tab
// and access level, the walk with "Suivant" from a mandate onto an expense before authorisation, a
// save refused because another workstation validated the entry (the window stays, nothing walks on,
// a certificate's dialog accounts are not stored), and the validation wizard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QComboBox>
#include <QSignalBlocker>
#include <functional>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/state_queries.h"
#include "framework/transaction_guard.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/tests/combo_typing.h"
#include "framework/ui/main_form.h"
#include "ledrin/budget_exchange/ui/entries_reception_wizard.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/validation_wizard.h"
#include "ledrin/budget_exchange/ui/waiting_entries_print.h"
#include "platform/report/report_output.h"
#include "ledrin/budget_exchange/ui/waiting_entries_window.h"
#include "ledrin/budget_exchange/ui/waiting_entry_details.h"
#include "ledrin/shell/ledrin_program.h"
#include "ledrin/shell/main_actions.h"

using namespace reception_test;
using namespace qor::ledrin::budget_exchange;

namespace {

// Drives the waiting entries' list, its detail dialogs, the print dialog and the validation wizard
// with no user present. The fixture receives four entries: a mandate, an expense before
// authorisation, a revenue and a certificate. Before opening a dialog a test installs a function
// with SetExecuteurDialogue; it receives the dialog in place of a modal run, works its widgets and
// returns. Results are read from the widgets, from the scripted message box and, through ligne,
// from the database. The tab index and ECRCOD decide which entry is current, so several tests
// change ECRCOD to move one.
QString L(const char* s) { return QString::fromUtf8(s); }

// QApplication keeps references to argc and argv for its whole life, so they are static like the
// object itself; locals would be gone after the first call.
QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication* a = new QApplication(argc, argv);  // lives for the whole test program
    return *a;
}

QString ligne(const QString& ref) {
    return Texte(QStringLiteral("SELECT CONCAT(COALESCE(ETAT_ECRITURE, ''), '/', REJET, '/', "
                                "COALESCE(COMPTE_PRISE_EN_CHARGE_ID, '-'), '/', IF(DATE_VALIDATION IS NULL, 'w', 'v')) "
                                "FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '%1'")
                     .arg(ref));
}

// Finds the reason by its "lettre" property, not by its caption or position. A letter no button
// has leaves the choice as it was. The button is checked directly, so this works even where a
// click on a disabled button would do nothing.
void cocherMotif(TfrmDetailEcritureAttente& w, QChar lettre) {
    for (QRadioButton* b : w.motifs)
        if (b->property("lettre").toString() == QString(lettre)) b->setChecked(true);
}

class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        // A flag left by an interrupted run would make the validation wizard refuse, as
        // ValidationWizardRunsOrIsRefused shows on purpose.
        Sql("DELETE FROM W_FLAGS");
        PreparerBase();
        // The accounts must exist before the reception below, which matches the received numbers
        // against them; the detail windows then open with "60611 - Compte 60611" already chosen.
        for (const char* n : {"60611", "60612", "4011", "7061", "4111"}) CreerCompte(QString::fromLatin1(n), true);
        Jeu jeu;
        // The mandate comes before the expense on the first tab: tests that open the list without
        // choosing a tab get 0001, and "Suivant" leads from it to 0002. The revenue is on tab 2
        // and the certificate on tab 4.
        jeu.trecri = {Ecriture("MD", "60611", {{"refecrit", "0001"}, {"fanum", 1}, {"bord", "7"}}),
                      Ecriture("AO", "60611", {{"refecrit", "0002"}, {"fanum", 2}, {"bord", "7"}}),
                      Ecriture("RC", "7061", {{"refecrit", "RECETTE   12        0033"}, {"fanum", 6}}),
                      Ecriture("MR", "60612", {{"refecrit", "R1"}, {"fanum", 8}, {"fantnum", 1}, {"frncert", "C1"},
                                               {"servcode", "B2"}})};
        Recevoir(poste, College(), jeu);
        // Whatever the reception matched, the certificate starts without an account, so one found
        // later was given in the dialog.
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PRISE_EN_CHARGE_ID = NULL WHERE REFECRIT = 'R1'");
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QStringLiteral("0750002B"));
        // The global points at a member of the fixture, so TearDown must clear it before the
        // member is destroyed.
        qor::EtablissementCourant = &etablissement;
        qor::ExerciceCourant = true;
        qor::AnneeExercice = 2018;
    }
    // The installed function usually captures the test's locals by reference, and these are gone
    // by now; it is dropped first so that nothing can call it. The two global pointers are cleared
    // while the objects behind them still exist.
    void TearDown() override {
        qor::SetExecuteurDialogue({});
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    // Builds a new list window, sets its access mode and then loads it. Tests call it after their
    // UPDATE statements so that the rows are read in their new state. The caller owns the window.
    std::unique_ptr<TfrmVisuEcritureAttente> liste(qor::TFormMode mode = qor::fmReadWrite) {
        auto w = std::make_unique<TfrmVisuEcritureAttente>();
        w->SetFormMode(mode);
        w->RefreshData(0);
        return w;
    }
    // Dates an entry as another workstation's validation run does.
    void dater(const char* ref) {
        Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = '2018-06-15' WHERE REFECRIT = '%1'")
                .arg(QString::fromLatin1(ref)));
    }
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

// Entries come from the budget program: none is deleted here, whatever the access mode.
TEST_F(Fenetres, NoModeOffersToDelete) {
    auto w = liste(qor::fmReadOnly);
    // The same window goes from one mode to the other and back, so the visibility has to be worked
    // out again at each change and not just at the first.
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w->SetFormMode(mode);
        EXPECT_FALSE(w->ActionSupprimer->isVisible()) << mode;
        EXPECT_EQ(w->ActionModifier->isVisible(), mode == qor::fmReadWrite) << mode;
    }
}

// Modifier needs rows and read-write access; Visualiser and Imprimer need rows.
TEST_F(Fenetres, ActionsByTabAndAccess) {
    struct Cas {
        qor::TFormMode mode;
        int page;
        bool modifier, visualiser;
    };
    // Tab 3 has no row among the four entries, so nothing is enabled there even with write access.
    // Tab 0 in read-only mode keeps viewing and printing but loses the modification. Tab 4 has the
    // certificate and behaves like tab 0.
    for (const Cas& c : {Cas{qor::fmReadWrite, 0, true, true}, Cas{qor::fmReadWrite, 3, false, false},
                         Cas{qor::fmReadOnly, 0, false, true}, Cas{qor::fmReadWrite, 4, true, true}}) {
        auto w = liste(c.mode);
        w->pcVisuOnglet->setCurrentIndex(c.page);
        EXPECT_EQ(w->ActionModifier->isEnabled(), c.modifier) << c.page;
        EXPECT_EQ(w->ActionVisualiser->isEnabled(), c.visualiser) << c.page;
        EXPECT_EQ(w->ActionImprimer->isEnabled(), c.visualiser) << c.page;
        EXPECT_EQ(w->HelpContext(), TfrmVisuEcritureAttente::AidePage(c.page));
        EXPECT_FALSE(w->ActionAjouter->isEnabled());
        EXPECT_FALSE(w->ActionSupprimer->isVisible());
        EXPECT_EQ(w->cbSelection->count(), 4);
        EXPECT_EQ(w->cbTri->itemText(2), L("Compte de liaison"));
    }
    // The last argument chooses between "Modification" and "Visualisation". The two blanks after
    // "d'une" are part of the compared text.
    EXPECT_EQ(TfrmVisuEcritureAttente::Titre(L("AR"), false, true),
              L("Modification d'une  écriture d'annulation de recette saisie"));
    EXPECT_EQ(TfrmVisuEcritureAttente::Titre(L("MD"), true, false), L("Visualisation d'une écriture de mandat définitif"));
    EXPECT_EQ(TfrmVisuEcritureAttente::Titre(L("RR"), false, false),
              L("Visualisation d'une écriture de réimputation de recette"));
}

// Rejecting the mandate with "Suivant" walks onto the expense before authorisation: the mandate's
// window closes and the list opens the right one on the AO row.
TEST_F(Fenetres, SuivantWalksFromAMandateOntoAnExpenseBeforeAuthorisation) {
    auto w = liste();
    QStringList vus;
    // Called once for each dialog the list opens: first the mandate's, then, after "Suivant", the
    // expense's. The names are collected in order, so the later comparison proves both the
    // sequence and that no third window opened.
    qor::SetExecuteurDialogue([&](QDialog& d) {
        vus << d.objectName() + L("|") + d.windowTitle();
        if (auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d)) {
            // A click, unlike setChecked, behaves as the user's press does, with the clicked
            // signal sent as well. The reason is ticked after it because a rejection without one
            // is refused.
            m->chkRejet->click();
            cocherMotif(*m, QLatin1Char('A'));
            m->btSuivantClick();
        } else if (auto* a = qobject_cast<TfrmDetailEcritureDAO*>(&d)) {
            // Cancelling ends the walk; the expense must then be found undecided.
            a->btAnnuler->click();
        }
        return 0;
    });
    w->Modify();
    EXPECT_EQ(vus, (QStringList{L("frmDetailEcritureMandatement|Modification d'une écriture de mandat"),
                                L("frmDetailEcritureDAO|Modification d'une écriture de dépense avant ordonnancement")}));
    EXPECT_TRUE(ligne(L("0001")).startsWith(L("RC/A/"))) << qPrintable(ligne(L("0001")));
    // An empty state and an empty reason give the prefix "//". The account after it is left out of
    // the comparison since the reception may already have matched one.
    EXPECT_TRUE(ligne(L("0002")).startsWith(L("//"))) << "the AO window was cancelled";
    EXPECT_EQ(w->EcrcodCourant(), "AO") << "the list stays on the row reached";
}

// A revenue validated by another workstation while its window is open: the save says so, stores
// nothing, the window stays open and Suivant does not walk on.
TEST_F(Fenetres, AutomaticEntryValidatedMeanwhileStaysOpen) {
    auto w = liste();
    w->pcVisuOnglet->setCurrentIndex(2);
    ASSERT_EQ(w->EcrcodCourant(), "RC");
    int ouvertures = 0;
    // Starts at -1, a value the window is not expected to give, so the 0 checked later can only
    // have been written after the refused save.
    int resultatApres = -1;
    qor::SetExecuteurDialogue([&](QDialog& d) {
        ++ouvertures;
        auto* a = qobject_cast<TfrmDetailEcritureAutomatique*>(&d);
        EXPECT_NE(a, nullptr);
        if (!a) return 0;
        a->chkRejet->click();
        cocherMotif(*a, QLatin1Char('I'));
        // The entry is dated after the window has loaded it and before the save. The window still
        // shows an undated entry, so the refusal has to come from looking at the database again.
        dater("RECETTE   12        0033");
        a->btSuivantClick();
        resultatApres = a->Resultat();
        // The refused save leaves the window open; it is closed here, and the cancel must not
        // store anything either.
        a->btAnnuler->click();
        return 0;
    });
    const QString avant = ligne(L("RECETTE   12        0033"));
    w->Modify();
    EXPECT_EQ(ouvertures, 1);
    EXPECT_EQ(resultatApres, 0) << "still open after the refused save";
    EXPECT_EQ(box.Last().text, TdmVisuEcritureAttente::kValideeAilleurs);
    // Dated by the other's run, its decision unchanged.
    EXPECT_EQ(ligne(L("RECETTE   12        0033")), avant.chopped(1) + L("v"));
}

// A certificate: the account given in the dialog is stored with the decision by OK, discarded by
// Annuler, and not stored when the certificate was validated meanwhile.
TEST_F(Fenetres, CertificateAccountsGoWithItsDecision) {
    // The account's id differs from one database to another, so it is looked up by number and put
    // into the expected text.
    const long long nature = Compte(L("60612"));
    struct Cas {
        const char* nom;
        bool valider;
        bool ok;
        QString attendu;
    };
    // The dialog account is given in the three cases; what changes is how the window ends.
    // Cancelled, the row stays "//-/w". Dated by the other workstation, it becomes "//-/v" with
    // neither account nor decision. Accepted, it holds RC, reason A and the id of 60612.
    const std::vector<Cas> cas = {{"annuler", false, false, L("//-/w")},
                                  {"validé ailleurs", true, true, L("//-/v")},
                                  {"ok", false, true, QStringLiteral("RC/A/%1/w").arg(nature)}};
    for (const Cas& c : cas) {
        // Puts the certificate back to undated, undecided and without account; otherwise the date
        // set by the second case would still block the third.
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = NULL, ETAT_ECRITURE = '', REJET = '', "
            "COMPTE_PRISE_EN_CHARGE_ID = NULL WHERE REFECRIT = 'R1'");
        box.Clear();
        auto w = liste();
        w->pcVisuOnglet->setCurrentIndex(4);
        ASSERT_EQ(w->ChampCourant(L("FRNCERT")), "C1");
        qor::SetExecuteurDialogue([&](QDialog& d) {
            // This function is entered again while it is still running: ModifierCompte opens the
            // account dialog from inside the certificate's window. The first branch answers that
            // inner dialog, choosing 60612 and returning Accepted; the rest handles the
            // certificate.
            if (auto* compte = qobject_cast<TfrmDetailCompteReimputation*>(&d)) {
                compte->cbNature->setCurrentIndex(compte->cbNature->findText(L("60612 - Compte 60612")));
                return static_cast<int>(QDialog::Accepted);
            }
            auto* r = qobject_cast<TfrmDetailEcritureReimputation*>(&d);
            EXPECT_NE(r, nullptr);
            if (!r) return 0;
            EXPECT_TRUE(r->grille->isVisibleTo(r)) << "a new service: the certificate moves accounts";
            // What the certificate re-imputes stands in its own group, under the certificate's number.
            EXPECT_EQ(r->lbCertificat->text(), L("C1"));
            EXPECT_EQ(r->gbOrdreInitial->title(), L("Ordre initial"));
            EXPECT_TRUE(r->gbOrdreInitial->isAncestorOf(r->lbBordereau));
            auto* f = qobject_cast<QFormLayout*>(r->pnEcriture->layout());
            auto* titre = f ? qobject_cast<QLabel*>(f->labelForField(r->lbPiece)) : nullptr;
            EXPECT_EQ(titre ? titre->text() : QString(), L("Ordre/Mandat"));
            EXPECT_FALSE(r->gbOrdreInitial->isAncestorOf(r->lbCertificat));
            EXPECT_TRUE(r->CompteModifiable(0));
            // At this point the account is held by the window alone. The cancelled case shows that
            // it does not reach the database before OK.
            r->ModifierCompte(0);
            r->chkRejet->click();
            cocherMotif(*r, QLatin1Char('A'));
            // Comes after the account and the reason are entered and before OK, so that there is
            // something to lose when the save is refused.
            if (c.valider) dater("R1");
            if (c.ok) r->btOk->click();
            // Closes the window both when OK was not pressed and when it was refused, since either
            // way the result is not mrOk.
            if (r->Resultat() != qor::mrOk) r->btAnnuler->click();
            return 0;
        });
        w->Modify();
        EXPECT_EQ(ligne(L("R1")), c.attendu) << c.nom;
        if (c.valider) {
            EXPECT_EQ(box.Last().text, TdmVisuEcritureAttente::kValideeAilleurs);
        }
    }
}

// The wizard runs the validation and says so; while another workstation holds the flag it says why
// not and validates nothing.
TEST_F(Fenetres, ValidationWizardRunsOrIsRefused) {
    // One entry is decided and the mandate 0001 is not, so the final run can show both outcomes:
    // the first gets a date, the second keeps waiting.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'I' WHERE REFECRIT = '0002'");
    Poste autre;
    {
        // The flag is committed so that the wizard, working on another connection, can see it.
        qor::TransactionGuard t(*autre.dm);
        ASSERT_TRUE(autre.dm->PoserFlag(L("0750002B"), L("E")));
        t.Commit();
    }
    {
        TfrmAssistValidationEcritureAuto w;
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1);
        EXPECT_FALSE(w.grAvances->isVisibleTo(&w)) << "no cash-office expense to reconstitute";
        w.btEndClick();
        // The wizard reaches its last page even when refused; the label there and the message tell
        // the two outcomes apart, not the page.
        ASSERT_EQ(w.pcReception->currentIndex(), 2);
        EXPECT_EQ(box.Last().text,
                  L("Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer"));
        EXPECT_EQ(w.lbResultat->text(), L("La validation des écritures automatiques ne s'est pas effectuée"));
        // The final "w" is the point here: the decision and the account are intact and no date was
        // set.
        EXPECT_EQ(ligne(L("0002")), L("RC/I/") + QString::number(Compte(L("60611"))) + L("/w"));
    }
    {
        // Released by the workstation that set it, and committed for the same reason; from here on
        // the wizard finds the flag free.
        qor::TransactionGuard t(*autre.dm);
        autre.dm->LibererFlag(L("0750002B"), L("E"));
        t.Commit();
    }
    // A new wizard starts again from the first page, whereas the refused one had already reached
    // its last.
    TfrmAssistValidationEcritureAuto w;
    w.btNextClick();
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(w.lbResultat->text(), L("La validation des écritures automatiques est correctement effectuée"));
    EXPECT_TRUE(ligne(L("0002")).endsWith(L("/v"))) << "the rejected expense is dated";
    EXPECT_TRUE(ligne(L("0001")).endsWith(L("/w"))) << "the undecided mandate waits";
}

// The state an entry opens in: the rejection box and the reasons the accountant may tick.
TEST_F(Fenetres, MandateWindowLoadsItsState) {
    struct Cas {
        const char *etat, *rejet;
        bool coche, rejetActif, groupeActif;
        QChar cochee;  // the reason ticked, none when null
        bool natureActive;
    };
    // An undecided mandate offers the rejection box but no reasons yet. RC with D stays open to
    // change and shows its reason. RA locks both the box and the reasons: with R the reason is
    // still shown ticked, with A nothing is.
    const std::vector<Cas> cas = {{"", "", false, true, false, QChar(), false},
                                  {"RC", "D", true, true, true, QLatin1Char('D'), false},
                                  {"RA", "R", true, false, false, QLatin1Char('R'), false},
                                  {"RA", "A", true, false, false, QChar(), false}};
    for (const Cas& c : cas) {
        Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '%1', REJET = '%2' WHERE REFECRIT = '0001'")
                .arg(QString::fromLatin1(c.etat), QString::fromLatin1(c.rejet)));
        auto w = liste();
        ASSERT_EQ(w->EcrcodCourant(), "MD");
        qor::SetExecuteurDialogue([&](QDialog& d) {
            auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d);
            EXPECT_NE(m, nullptr);
            if (!m) return 0;
            EXPECT_EQ(m->chkRejet->isChecked(), c.coche) << c.etat;
            EXPECT_EQ(m->chkRejet->isEnabled(), c.rejetActif) << c.etat;
            EXPECT_EQ(m->gbMotif->isEnabled(), c.groupeActif) << c.etat;
            // Letters of the ticked buttons are joined, so two ticked at once would give two
            // letters and fail the comparison, which a search for the expected one would miss.
            QString cochees;
            for (QRadioButton* b : m->motifs)
                if (b->isChecked()) cochees += b->property("lettre").toString();
            EXPECT_EQ(cochees, c.cochee.isNull() ? QString() : QString(c.cochee)) << c.etat << c.rejet;
            // The only account matching the received number is taken as it is.
            EXPECT_EQ(m->cbNature->isEnabled(), c.natureActive) << c.etat;
            EXPECT_EQ(m->cbNature->currentText(), L("60611 - Compte 60611"));
            // The payment group is disabled for RA and stays enabled for the undecided and the RC
            // states.
            EXPECT_EQ(m->gbPaiement->isEnabled(), QString::fromLatin1(c.etat) != QLatin1String("RA"));
            m->btAnnuler->click();
            return 0;
        });
        w->Modify();
    }
}

// What OK refuses, the message it gives, and that nothing is stored.
TEST_F(Fenetres, MandateWindowRefusesWhatIsMissing) {
    struct Cas {
        const char* nom;
        std::function<void(TfrmDetailEcritureMandatement&)> saisir;
        const char* message;
    };
    // The window stops at the first thing missing. The mandate has no link account in the four
    // cases, so a complaint about the nature account shows that it is checked earlier, and the
    // last case shows that a rejected mandate is asked for its reason and not for a link account.
    const std::vector<Cas> cas = {
        {"no nature account",
         [](TfrmDetailEcritureMandatement& m) {
             m.cbNature->setCurrentIndex(-1);
             // The combo is editable, so its text exists apart from the selected item. With no
             // item selected, an empty text counts as missing and "999" as incorrect, which is why
             // both are set.
             m.cbNature->setEditText({});
         },
         "Vous devez renseigner le compte par nature"},
        {"a text that is no account",
         [](TfrmDetailEcritureMandatement& m) {
             m.cbNature->setCurrentIndex(-1);
             m.cbNature->setEditText(L("999"));
         },
         "Le compte par nature est incorrect"},
        {"no link account (none authorised)", [](TfrmDetailEcritureMandatement&) {},
         "Vous devez renseigner le compte de liaison"},
        {"rejected without reason", [](TfrmDetailEcritureMandatement& m) { m.chkRejet->click(); },
         "Vous devez sélectionner un motif de rejet"},
    };
    const QString avant = ligne(L("0001"));
    for (const Cas& c : cas) {
        box.Clear();
        auto w = liste();
        // Stays at -1 if the mandate's window never opens, so a case whose function was not
        // reached cannot pass for one where the window stayed open with 0.
        int resultat = -1;
        qor::SetExecuteurDialogue([&](QDialog& d) {
            auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d);
            if (!m) return 0;
            c.saisir(*m);
            m->btOk->click();
            resultat = m->Resultat();
            // Closes the window after the refusal; the comparison that follows covers this cancel
            // too.
            m->btAnnuler->click();
            return 0;
        });
        w->Modify();
        EXPECT_EQ(resultat, 0) << c.nom << ": the window stays open";
        ASSERT_FALSE(box.Messages().empty()) << c.nom;
        EXPECT_EQ(box.Last().text, L(c.message)) << c.nom;
        EXPECT_EQ(ligne(L("0001")), avant) << c.nom;
    }
}

// A reversal revenue is only confirmed: its rejection box stays disabled; a revenue offers only
// "Mauvaise imputation" and "Autre".
TEST_F(Fenetres, AutomaticWindowReasonsByKind) {
    // The new kind moves the revenue from tab 2 to tab 6. It is changed before the list is built,
    // so the list loads it there.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ECRCOD = 'RX' WHERE REFECRIT = 'RECETTE   12        0033'");
    auto w = liste();
    w->pcVisuOnglet->setCurrentIndex(6);
    ASSERT_EQ(w->EcrcodCourant(), "RX");
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* a = qobject_cast<TfrmDetailEcritureAutomatique*>(&d);
        EXPECT_NE(a, nullptr);
        if (!a) return 0;
        EXPECT_FALSE(a->chkRejet->isEnabled());
        EXPECT_EQ(a->windowTitle(), L("Modification d'une écriture de recette d'extourne"));
        EXPECT_EQ(a->HelpContext(), 3381);
        a->btAnnuler->click();
        return 0;
    });
    w->Modify();
    // The same list window is kept this time: going back to tab 2 has to bring up the row under
    // its restored kind.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ECRCOD = 'RC' WHERE REFECRIT = 'RECETTE   12        0033'");
    w->pcVisuOnglet->setCurrentIndex(2);
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* a = qobject_cast<TfrmDetailEcritureAutomatique*>(&d);
        if (!a) return 0;
        EXPECT_TRUE(a->chkRejet->isEnabled());
        a->chkRejet->click();
        // Collects the letters of the enabled buttons in the order of motifs; "IA" therefore also
        // says that no other reason may be ticked.
        QString actives;
        for (QRadioButton* b : a->motifs)
            if (b->isEnabled()) actives += b->property("lettre").toString();
        EXPECT_EQ(actives, "IA");
        a->btAnnuler->click();
        return 0;
    });
    w->Modify();
}

// Typing in an account combo selects the first item its text starts with, the rest highlighted;
// a text no item starts with stays typed with nothing selected, and leaving keeps it so.
TEST_F(Fenetres, AccountComboSearchesAsTyped) {
    auto w = liste();
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d);
        if (!m) return 0;
        QComboBox* cb = m->cbNature;
        // The account was matched at reception, so the window opens with this combo disabled; it
        // has to be enabled before keys can reach it.
        cb->setEnabled(true);
        cb->lineEdit()->clear();
        QTest::keyClicks(cb->lineEdit(), QStringLiteral("6061"));
        EXPECT_EQ(cb->currentText(), L("60611 - Compte 60611"));
        // Typing "6061" completes to "60611 - Compte 60611". The four typed characters stay
        // outside the selection, so the next key replaces the proposed rest and not what was
        // typed.
        EXPECT_EQ(cb->lineEdit()->selectedText(), L("1 - Compte 60611"));
        EXPECT_TRUE(TfrmDetailEcritureAttente::ComboSelectionne(cb));
        // With the whole text selected the next key replaces it, so "9" is searched alone and not
        // after "6061".
        cb->lineEdit()->selectAll();
        QTest::keyClicks(cb->lineEdit(), QStringLiteral("9"));
        EXPECT_EQ(cb->currentText(), L("9"));
        EXPECT_FALSE(TfrmDetailEcritureAttente::ComboSelectionne(cb));
        // Sent by hand to stand for leaving the field, since the focus does not move here.
        emit cb->lineEdit()->editingFinished();
        EXPECT_EQ(cb->currentText(), L("9"));
        // -1 means that no account is selected, although the field shows a text.
        EXPECT_EQ(TfrmDetailEcritureAttente::IdCombo(cb), -1);
        m->btAnnuler->click();
        return 0;
    });
    w->Modify();
}

// Every account combo of the mandate and expense windows, typed key by key: the first character
// finds its item with the rest highlighted, the second narrows, Backspace erases one typed
// character, then the last one.
TEST_F(Fenetres, AccountCombosNarrowAndEraseAsTyped) {
    // The name goes into the trace so that a failure inside the shared check says which of the
    // four combos it came from. The combo is enabled first because a matched nature account is
    // locked.
    const auto verifier = [](QComboBox* cb, const char* nom) {
        SCOPED_TRACE(nom);
        cb->setEnabled(true);
        qor::testing::ExpectNarrowsAndErases(cb);
    };
    int vus = 0;
    qor::SetExecuteurDialogue([&](QDialog& d) {
        if (auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d)) {
            verifier(m->cbNature, "mandate nature");
            verifier(m->cbLiaison, "mandate liaison");
            m->btAnnuler->click();
            ++vus;
        } else if (auto* a = qobject_cast<TfrmDetailEcritureDAO*>(&d)) {
            verifier(a->cbNature, "expense nature");
            verifier(a->cbLiaison, "expense liaison");
            a->btAnnuler->click();
            ++vus;
        }
        return 0;
    });
    liste()->Modify();
    // Takes the mandate out of the way, so that the next list opens on the expense and the second
    // branch is reached.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ECRCOD = 'RV' WHERE REFECRIT = '0001'");
    liste()->Modify();
    // Without this count the test would pass with no combo checked if a window failed to open.
    EXPECT_EQ(vus, 2);
}

// View opens read-only: only "Fermer", nothing to change; the program's actions open the list and
// the wizard.
TEST_F(Fenetres, ViewIsReadOnlyAndActionsAreRegistered) {
    auto w = liste(qor::fmReadOnly);
    // Shows that the function did run on the mandate's window; its early return would otherwise
    // skip the checks silently.
    bool vu = false;
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d);
        if (!m) return 0;
        vu = true;
        EXPECT_EQ(m->windowTitle(), L("Visualisation d'une écriture de mandat"));
        // isVisibleTo asks whether the button would appear once its window is shown. The dialog is
        // never shown here, so isVisible would be false for "Fermer" as well.
        EXPECT_FALSE(m->btOk->isVisibleTo(m));
        EXPECT_FALSE(m->btSuivant->isVisibleTo(m));
        EXPECT_TRUE(m->btFermer->isVisibleTo(m));
        EXPECT_FALSE(m->cbLiaison->isEnabled());
        EXPECT_FALSE(m->cbPaiement->isEnabled());
        EXPECT_FALSE(m->chkRejet->isEnabled());
        m->btFermer->click();
        return 0;
    });
    w->View();
    EXPECT_TRUE(vu);
    RegisterBudgetExchangeWindows();
    EXPECT_TRUE(qor::TMainForm::HasOpener(L("ActionEcrAutoEnAttente")));
    EXPECT_TRUE(qor::TMainForm::HasOpener(L("ActionEcrAutoValidation")));
    EXPECT_TRUE(qor::TMainForm::HasOpener(L("ActionEcrAutoReception")));
}

// The mandate's credit check: the amount against the service's available credit while it waits; once
// confirmed, only a negative available credit stops it. A refused confirmation stores nothing.
TEST_F(Fenetres, MandateCreditCheck) {
    // The next statements give the mandate a payment account, 5151, and an authorised link
    // account, 4011. Without a link account OK stops at "Vous devez renseigner le compte de
    // liaison" and the credit check is never reached.
    CreerCompte(L("5151"), true);
    DonnerFonction(L("5151"), L("PMTC"));
    Sql("INSERT IGNORE INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT 2, COMPTE_CG_ID FROM COMPTES_CG "
        "WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '5151'");
    Sql("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) SELECT COMPTE_REFERENCE_ID, 'LIAIM' "
        "FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO = '4011'");
    struct Cas {
        const char* etat;
        int credits, mouvements;
        bool refuse;
    };
    const QString depassement = L("Dépassement des crédits disponibles , vous ne pouvez pas confirmer cette écriture ");
    // While the mandate waits, 50 available is too little for its amount and 150 is enough. Once
    // it is confirmed the amount no longer counts: 100 - 100 = 0 is accepted and 100 - 101 = -1 is
    // refused, so zero is still allowed.
    for (const Cas& c : {Cas{"", 50, 0, true}, Cas{"", 150, 0, false}, Cas{"OK", 100, 100, false},
                         Cas{"OK", 100, 101, true}}) {
        // Written for each case, because an accepted one leaves the state at OK and the next case
        // would start from that.
        Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '%1' WHERE REFECRIT = '0001'")
                .arg(QString::fromLatin1(c.etat)));
        // Credits and movements are set together, since their difference is the available credit;
        // the list is built afterwards so that the window reads the new figures.
        Sql(QStringLiteral("UPDATE SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID "
                           "SET s.CREDITS_COMPTABLE = %1, s.MOUVEMENTS_COMPTABLE = %2, s.VISIBLE_COMPTABLE = 'O' "
                           "WHERE r.CODE = 'A1' AND r.ETABLISSEMENT_ID = '0750002B' AND s.UTILISATION = 'D'")
                .arg(c.credits)
                .arg(c.mouvements));
        box.Clear();
        auto w = liste();
        qor::SetExecuteurDialogue([&](QDialog& d) {
            auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d);
            if (!m) return 0;
            // The items read "number - name", so the account is found by the start of its text.
            m->cbLiaison->setCurrentIndex(m->cbLiaison->findText(L("4011"), Qt::MatchStartsWith));
            m->cbPaiement->setCurrentIndex(m->cbPaiement->findText(L("5151"), Qt::MatchStartsWith));
            m->btOk->click();
            // A refused confirmation leaves the window open; cancelling closes it without changing
            // the stored state.
            if (m->Resultat() != qor::mrOk) m->btAnnuler->click();
            return 0;
        });
        w->Modify();
        const QString etat = Texte("SELECT ETAT_ECRITURE FROM OPERATIONS_BUDGETAIRES WHERE REFECRIT = '0001'");
        if (c.refuse) {
            ASSERT_FALSE(box.Messages().empty()) << c.etat << c.credits;
            EXPECT_EQ(box.Last().text, depassement);
            // The state must be the one the case began with: empty for the waiting mandate, still
            // OK for the confirmed one.
            EXPECT_EQ(etat, QString::fromLatin1(c.etat));
        } else {
            EXPECT_TRUE(box.Messages().empty()) << c.etat << c.credits << qPrintable(box.Last().text);
            EXPECT_EQ(etat, "OK");
        }
    }
}

// Printing the current tab from the list: its caption, the selection and the sort in the subtitle;
// from the wizard, every tab with a blank subtitle.
TEST_F(Fenetres, PrintFromTheListAndTheWizard) {
    // Gives the rejected selection a row; with an empty list "Imprimer" would be disabled and the
    // assertion below would stop the test.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'I' WHERE REFECRIT = 'RECETTE   12        0033'");
    auto w = liste();
    w->pcVisuOnglet->setCurrentIndex(2);
    w->cbSelection->setCurrentIndex(1);
    w->cbTri->setCurrentIndex(1);
    ASSERT_TRUE(w->ActionImprimer->isEnabled());
    // Runs one print in a folder of its own and returns the text output. The settings are cleared
    // before the files are read, and the folder disappears on return, so the text is read in full
    // first. Anything but a single text file is a failure and gives an empty string.
    const auto imprimer = [](const std::function<void()>& f) {
        QTemporaryDir sortie;
        qor::report::setHeadless(qor::report::HeadlessSettings{sortie.path(), true});
        f();
        qor::report::setHeadless(std::nullopt);
        const QStringList textes = QDir(sortie.path()).entryList({"*.txt"});
        EXPECT_EQ(textes.size(), 1);
        if (textes.size() != 1) return QString();
        QFile f2(QDir(sortie.path()).filePath(textes.first()));
        EXPECT_TRUE(f2.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f2.readAll());
    };
    qor::SetExecuteurDialogue([](QDialog& d) {
        auto* p = qobject_cast<TfrmEcritureAttenteImpression*>(&d);
        EXPECT_NE(p, nullptr);
        if (!p) return 0;
        EXPECT_TRUE(p->rbOnglet->isChecked());
        p->BoutonOKClick();
        // The print dialog answers through this returned code, unlike the entry windows above,
        // whose function returns 0 and whose outcome is read with Resultat.
        return static_cast<int>(QDialog::Accepted);
    });
    const QString onglet = imprimer([&] { w->Print(); });
    EXPECT_TRUE(onglet.contains(L("Recettes Rejetées par Compte par nature - service"))) << qPrintable(onglet);
    EXPECT_TRUE(onglet.contains(L("Recettes saisies")));
    // The caption of another tab must be absent: this separates the current tab's print from the
    // one with "Toutes" checked.
    EXPECT_FALSE(onglet.contains(L("Dépenses avant ordonnancement")));
    // Every tab asked from the revenues tab: the selection still reads as the revenues'; the dialog's
    // Aide opens its help page.
    QMdiArea zone;
    qor::MdiChildWindowHost hote(&zone, nullptr, 5);
    std::vector<int> aides;
    hote.SetHelpFunction([&](int contexte) { aides.push_back(contexte); });
    // The previous host is kept and put back after the print, because hote is a local and must not
    // stay installed once the test has ended.
    qor::ChildWindowHost* avant = qor::SetChildWindowHost(&hote);
    qor::SetExecuteurDialogue([](QDialog& d) {
        auto* p = qobject_cast<TfrmEcritureAttenteImpression*>(&d);
        EXPECT_NE(p, nullptr);
        if (!p) return 0;
        // The button is found by its caption. Its click goes through the installed host to the
        // help function, which records the context number; one press must leave exactly one entry,
        // 336.
        for (QPushButton* b : p->findChildren<QPushButton*>())
            if (b->text() == L("Aide")) b->click();
        p->rbToutes->setChecked(true);
        p->BoutonOKClick();
        return static_cast<int>(QDialog::Accepted);
    });
    const QString toutes = imprimer([&] { w->Print(); });
    qor::SetChildWindowHost(avant);
    EXPECT_TRUE(toutes.contains(L("Rejetées par Compte par nature - service"))) << qPrintable(toutes);
    EXPECT_EQ(aides, std::vector<int>{336});
    // The wizard prints from a temporary object that ends with the function; the captions of
    // several tabs in one text show that the print was not limited to the current one.
    const QString tout = imprimer([&] {
        TfrmAssistValidationEcritureAuto a;
        a.btImprimerClick();
    });
    for (const char* attendu : {"Mandats", "Dépenses avant ordonnancement", "Recettes saisies", "Réimputations de mandats"})
        EXPECT_TRUE(tout.contains(L(attendu))) << attendu << "\n" << qPrintable(tout);
}

// The expense window: a matched nature account stays as received; a reversal mandate is never
// rejected and shows no available credit; the invoice number shows for an expense before
// authorisation only; the supplier's IBAN and BIC only where the installation pays by SEPA, its
// RIB and domiciliation otherwise.
TEST_F(Fenetres, ExpenseWindowByKind) {
    struct Cas {
        const char* code;
        int page;
        const char* titre;
        bool rejet, disponible, facture, sepa;
        const char *compte, *domiciliation;
    };
    // ModeSEPA is global and changed by each case, so its value is kept here and restored at the
    // end for the tests that follow.
    const bool sepaAvant = qor::ModeSEPA;
    // The entry gets both sets of bank details, so what the window shows depends on the mode alone
    // and not on which field is filled.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET FGSEPA = 'O', FGRIB = '30004000031234567890143', FGDOMI = 'BNP PARIS', "
        "FGIBAN = 'FR7630004000031234567890143', FGBIC = 'BNPAFRPPXXX' WHERE REFECRIT = '0002'");
    // The same entry plays three kinds in turn, each on its own tab. In SEPA mode the IBAN is
    // shown in groups of four, the last three characters forming the seventh group. Otherwise the
    // RIB's 23 digits are split 5, 5, 11 and 2: 30004 00003 12345678901 43.
    for (const Cas& c :
         {Cas{"AO", 0, "Modification d'une écriture de dépense avant ordonnancement", true, true, true, true,
              "FR76 3000 4000 0312 3456 7890 143", "BNPAFRPPXXX"},
          Cas{"RG", 0, "Modification d'une écriture de dépense regisseur", true, true, false, false,
              "30004 00003 12345678901 43", "BNP PARIS"},
          Cas{"MX", 5, "Modification d'une écriture de mandat d'extourne", false, false, false, true,
              "FR76 3000 4000 0312 3456 7890 143", "BNPAFRPPXXX"}}) {
        // Set before the list and its window are created, so both see the mode of the current
        // case.
        qor::ModeSEPA = c.sepa;
        Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ECRCOD = '%1' WHERE REFECRIT = '0002'")
                .arg(QString::fromLatin1(c.code)));
        Sql("UPDATE OPERATIONS_BUDGETAIRES SET ECRCOD = 'RV' WHERE REFECRIT = '0001'");  // out of the way
        auto w = liste();
        w->pcVisuOnglet->setCurrentIndex(c.page);
        ASSERT_EQ(w->EcrcodCourant(), QString::fromLatin1(c.code));
        bool vu = false;
        qor::SetExecuteurDialogue([&](QDialog& d) {
            auto* a = qobject_cast<TfrmDetailEcritureDAO*>(&d);
            EXPECT_NE(a, nullptr) << c.code;
            if (!a) return 0;
            vu = true;
            EXPECT_EQ(a->windowTitle(), L(c.titre));
            EXPECT_FALSE(a->cbNature->isEnabled()) << c.code;
            EXPECT_EQ(a->cbNature->currentText(), L("60611 - Compte 60611"));
            EXPECT_EQ(a->chkRejet->isEnabled(), c.rejet) << c.code;
            EXPECT_EQ(a->lbDisponible->isVisibleTo(a), c.disponible) << c.code;
            EXPECT_EQ(a->lbFacture->isVisibleTo(a), c.facture) << c.code;
            EXPECT_EQ(a->lbCompteFournisseur->text().trimmed(), L(c.compte)) << c.code;
            EXPECT_EQ(a->lbDomiciliation->text(), L(c.domiciliation)) << c.code;
            EXPECT_EQ(static_cast<TfrmDetailEcritureAttente*>(a)->ContexteAide(),
                      QLatin1String(c.code) == QLatin1String("MX") ? 3371 : 3312)
                << c.code;
            a->btAnnuler->click();
            return 0;
        });
        w->Modify();
        // The function returns early when another window opens; this makes sure the checks were
        // reached for the kind.
        EXPECT_TRUE(vu) << c.code;
    }
    qor::ModeSEPA = sepaAvant;
}

// The grid keeps a supplier's name whole and the O/N of a third party narrow: the rejection's reason,
// the last column, takes the spare width; a rejected entry's reason shows in it.
TEST_F(Fenetres, ColumnsKeepTheSupplierWholeAndTheReasonTakesTheRest) {
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RA', REJET = 'I' WHERE REFECRIT = '0002'");
    auto w = liste();
    w->resize(1600, 600);
    // The spare width depends on the real size of the grid, so the window is shown and its pending
    // events handled before the list is refreshed and the columns are measured.
    w->show();
    QApplication::processEvents();
    w->RefreshData(0);
    const auto colonnes = TdmVisuEcritureAttente::Colonnes(0);
    // Gives a column's position by its field name, so the checks do not depend on the order of the
    // columns; -1 if the field is not there.
    const auto indice = [&colonnes](const char* champ) {
        for (int i = 0; i < static_cast<int>(colonnes.size()); ++i)
            if (colonnes[static_cast<std::size_t>(i)].champ == QLatin1String(champ)) return i;
        return -1;
    };
    // The seven tabs have their own columns, so the position of the adjusted one is asked for each
    // tab and then checked to be the reason.
    for (int p = 0; p < 7; ++p) {
        const auto c = TdmVisuEcritureAttente::Colonnes(p);
        ASSERT_GE(TfrmVisuEcritureAttente::ColonneAjustee(p), 0);
        EXPECT_EQ(c[static_cast<std::size_t>(TfrmVisuEcritureAttente::ColonneAjustee(p))].champ, "MOTIF") << p;
    }
    const QFontMetrics fm(w->DBGrid_VisuListe->font());
    QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    // The third party's width must be exactly the computed one, while the supplier's name is only
    // given a minimum, as it may be wider.
    EXPECT_EQ(h->sectionSize(indice("TIERS")), qor::LargeurColonne(fm, 3, L("Tiers")));
    EXPECT_GE(h->sectionSize(indice("FGRSOC")), qor::LargeurColonne(fm, 30));
    EXPECT_GT(h->sectionSize(indice("MOTIF")), h->sectionSize(indice("TIERS")));
    // No title is cut ("Compte par nature" on the revenue tabs).
    for (int p = 0; p < 7; ++p) {
        w->pcVisuOnglet->setCurrentIndex(p);
        const auto c = TdmVisuEcritureAttente::Colonnes(p);
        // Hidden columns are skipped, since their size says nothing about a cut title. Titles are
        // trimmed because some are padded with blanks.
        for (int i = 0; i < static_cast<int>(c.size()); ++i)
            if (c[static_cast<std::size_t>(i)].visible) {
                EXPECT_GE(h->sectionSize(i), fm.horizontalAdvance(c[static_cast<std::size_t>(i)].titre.trimmed()))
                    << p << " " << c[static_cast<std::size_t>(i)].titre.toStdString();
            }
    }
    w->pcVisuOnglet->setCurrentIndex(0);
    auto& q = w->DataModule().QueryGrille();
    bool vu = false;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName(L("ECRCOD")).AsString() == L("AO")) {
            vu = true;
            // RecNo counts from 1 and the model's rows from 0, hence the subtraction: the third
            // record is row 2.
            const QModelIndex i = w->dsGrilleVisu->index(q.RecNo() - 1, indice("MOTIF"));
            EXPECT_EQ(w->dsGrilleVisu->data(i).toString(), L("Mauvaise imputation"));
            // DisplayText gives the wording shown to the user, "Rejet auto", where the table
            // stores RA.
            EXPECT_EQ(q.FieldByName(L("ETAT")).DisplayText(), L("Rejet auto"));
        }
    EXPECT_TRUE(vu);
}

// Deciding the last waiting entry computes the main window's menus again: "Validation..." may run
// at once, without "Actualiser Menus"; while it may not, its hint says why.
TEST_F(Fenetres, DecidingTheLastEntryOffersTheValidationAtOnce) {
    // The state queries must be registered before the menus are computed, since the provider below
    // answers through AskStateQuery.
    qor::ledrin::RegisterStateQueries();
    RegisterWaitingEntriesWindows();
    qor::TMainForm form(qor::ledrin::Program());
    // Grants each right and each availability, so the state of the waiting entries is the one
    // thing left that can disable the validation.
    form.SetMenuContextProvider([] {
        qor::MenuContext c;
        c.session = College();
        c.accessMode = [](const QString&) { return qor::fmReadWrite; };
        c.granted = [](const QString&) { return true; };
        c.available = [](const QString&) { return true; };
        // The session is copied into the function: c is a local of the provider, and the menus may
        // ask after it has returned.
        c.state = [session = c.session](const QString& query) {
            // Only the waiting entries' facts: the others keep their defaults.
            if (!query.startsWith(L("ExisteOpeBud"))) return QVariant();
            return qor::AskStateQuery(query, *qor::dmMain(), session);
        };
        return c;
    });
    // Decides the three other entries, so the revenue is the last one waiting and a single
    // decision must be enough to open the validation.
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'OK' WHERE REFECRIT <> 'RECETTE   12        0033'");
    // The one explicit computation of the menus in this test. It fixes the disabled state, so a
    // change found after Modify has to come from the decision itself.
    form.RafraichirMenus();
    QAction* validation = form.Action("ActionEcrAutoValidation");
    ASSERT_NE(validation, nullptr);
    EXPECT_FALSE(validation->isEnabled());
    // The text has parts separated by "|"; section 1, the one after the first bar, is what the
    // status bar shows.
    EXPECT_EQ(validation->statusTip(), qor::ledrin::kValidationAttendDecisions.section(L("|"), 1));
    auto w = liste();
    w->pcVisuOnglet->setCurrentIndex(2);
    ASSERT_EQ(w->EcrcodCourant(), "RC");
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* a = qobject_cast<TfrmDetailEcritureAutomatique*>(&d);
        EXPECT_NE(a, nullptr);
        if (!a) return 0;
        a->chkRejet->click();
        cocherMotif(*a, QLatin1Char('I'));
        a->btOk->click();
        return 0;
    });
    w->Modify();
    EXPECT_TRUE(ligne(L("RECETTE   12        0033")).startsWith(L("RC/I/")));
    EXPECT_TRUE(validation->isEnabled()) << "the menus were computed again";
    EXPECT_EQ(validation->statusTip(), QString::fromUtf8("Validation des écritures automatiques"));
}

// A revenue's window names its piece an order ("Ordre"), never a mandate, and leaves out the
// mandate's rows with their captions.
TEST_F(Fenetres, ARevenueIsAnOrderNotAMandate) {
    auto w = liste();
    w->pcVisuOnglet->setCurrentIndex(2);
    ASSERT_EQ(w->EcrcodCourant(), "RC");
    QStringList titres, caches;
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* a = qobject_cast<TfrmDetailEcritureAutomatique*>(&d);
        EXPECT_NE(a, nullptr);
        if (!a) return 0;
        auto* f = qobject_cast<QFormLayout*>(a->pnEcriture->layout());
        // Sorts the captions by whether their row is visible in the form. A hidden row keeps its
        // label, so looking for the label alone would not tell a left-out row from a displayed
        // one. With no form layout the loop does not run and the check on "Ordre" fails.
        for (int r = 0; f && r < f->rowCount(); ++r) {
            // A row may have no label item, or a label that is not a QLabel; both cases give null
            // and the row is skipped.
            auto* l = qobject_cast<QLabel*>(f->itemAt(r, QFormLayout::LabelRole) ? f->itemAt(r, QFormLayout::LabelRole)->widget() : nullptr);
            if (!l) continue;
            (f->isRowVisible(r) ? titres : caches) << l->text();
        }
        a->btFermer->click();
        return 0;
    });
    w->View();
    EXPECT_TRUE(titres.contains(L("Ordre"))) << titres.join(L("|")).toStdString();
    EXPECT_FALSE(titres.contains(L("Mandat")));
    EXPECT_FALSE(titres.contains(L("Liquidation")));
    EXPECT_FALSE(titres.contains(L("Disponible")));
    EXPECT_TRUE(caches.contains(L("N° avoir"))) << "a revenue has no credit note number";
}

// The mandate's window shows the service's available credit as the general ledger counts it under
// "Disponible", its tooltip saying so: the credits received less what was confirmed here.
TEST_F(Fenetres, TheAvailableCreditIsLabelledAsTheLedgersOwn) {
    // No movement is set, so the amount to show is 29149.60 - 0 = 29149.60.
    Sql("UPDATE SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID "
        "SET s.CREDITS_COMPTABLE = 29149.60, s.MOUVEMENTS_COMPTABLE = 0, s.VISIBLE_COMPTABLE = 'O' "
        "WHERE r.CODE = 'A1' AND s.UTILISATION = 'D'");
    auto w = liste();
    // Filled while the window is open and compared afterwards, since the window's widgets must not
    // be relied on once View has returned.
    QString titre, valeur, bulle;
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* m = qobject_cast<TfrmDetailEcritureMandatement*>(&d);
        EXPECT_NE(m, nullptr);
        if (!m) return 0;
        auto* f = qobject_cast<QFormLayout*>(m->pnEcriture->layout());
        // The caption is taken from the form's row for this field, which ties it to the amount;
        // finding the word somewhere in the window would not.
        if (auto* l = qobject_cast<QLabel*>(f->labelForField(m->lbDisponible))) titre = l->text();
        valeur = m->lbDisponible->text();
        bulle = m->lbDisponible->toolTip();
        m->btFermer->click();
        return 0;
    });
    w->View();
    EXPECT_EQ(titre, L("Disponible"));
    EXPECT_TRUE(bulle.contains(L("comptabilité générale"))) << bulle.toStdString();
    // Compares the end of the amount alone, so the test does not depend on how the thousands are
    // separated.
    EXPECT_TRUE(valeur.contains(L("149.60"))) << valeur.toStdString();
}

// A revenue rejected by the accountant for "Dépassement de Crédits" opens with that reason ticked, so
// OK keeps it without asking for another; choosing a nature account from the list, with the arrow
// keys or the mouse, proposes its link account as typing does.
TEST_F(Fenetres, AutomaticWindowKeepsTheStoredReasonAndProposesTheLinkOfTheChosenAccount) {
    const QString ref = L("RECETTE   12        0033");
    // 70611 and 70612 both begin with the received 7061, so the number no longer leads to a single
    // account and the nature combo is expected to be enabled. 4671 and 4672 serve as their link
    // accounts.
    for (const char* n : {"70611", "70612", "4671", "4672"}) CreerCompte(QString::fromLatin1(n), true);
    for (const char* n : {"4671", "4672"})
        Sql(QStringLiteral("INSERT IGNORE INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) SELECT "
                           "COMPTE_REFERENCE_ID, 'LIAIR' FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND "
                           "NUMERO = '%1'")
                .arg(QString::fromLatin1(n)));
    // The two nature accounts get different link accounts, 70611 to 4671 and 70612 to 4672, so the
    // one proposed tells which nature account it came from.
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = %1 WHERE NUMERO = '70611'").arg(Compte(L("4671"))));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = %1 WHERE NUMERO = '70612'").arg(Compte(L("4672"))));
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RC', REJET = 'D' WHERE REFECRIT = '%1'").arg(ref));
    auto w = liste();
    w->pcVisuOnglet->setCurrentIndex(2);
    ASSERT_EQ(w->EcrcodCourant(), "RC");
    qor::SetExecuteurDialogue([&](QDialog& d) {
        auto* a = qobject_cast<TfrmDetailEcritureAutomatique*>(&d);
        EXPECT_NE(a, nullptr);
        if (!a) return 0;
        QString cochees;
        for (QRadioButton* b : a->motifs)
            if (b->isChecked()) cochees += b->property("lettre").toString();
        EXPECT_EQ(cochees, "D");
        // Nothing is touched before OK: had the stored reason not been ticked, the window would
        // ask for one and a message would be left in the box.
        a->btOk->click();
        return 0;
    });
    w->Modify();
    EXPECT_TRUE(ligne(ref).startsWith(L("RC/D/"))) << ligne(ref).toStdString();
    EXPECT_TRUE(box.Messages().empty()) << box.Last().text.toStdString();

    // The second half needs an undecided entry, so the rejection kept by the first half is
    // removed.
    Sql(QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '' WHERE REFECRIT = '%1'").arg(ref));
    struct Cas {
        const char* nom;
        std::function<void(QComboBox*)> choisir;  // from 70611 onto 70612
    };
    const std::vector<Cas> cas = {
        {"arrow key", [](QComboBox* cb) { QTest::keyClick(cb, Qt::Key_Down); }},
        {"mouse",
         [](QComboBox* cb) {
             const int i = cb->findText(L("70612"), Qt::MatchStartsWith);
             cb->setCurrentIndex(i);
             // setCurrentIndex does not send activated, which Qt keeps for a choice made by the
             // user, so the signal is sent by hand as a click in the list would.
             emit cb->activated(i);
         }},
    };
    for (const Cas& c : cas) {
        auto l = liste();
        l->pcVisuOnglet->setCurrentIndex(2);
        qor::SetExecuteurDialogue([&](QDialog& d) {
            auto* a = qobject_cast<TfrmDetailEcritureAutomatique*>(&d);
            if (!a) return 0;
            EXPECT_TRUE(a->cbNature->isEnabled()) << c.nom;
            {
                // Selects 70611 without its signals, so that this preparation does not itself
                // propose 4671.
                const QSignalBlocker bloque(a->cbNature);
                a->cbNature->setCurrentIndex(a->cbNature->findText(L("70611"), Qt::MatchStartsWith));
            }
            // Emptied so that a link account found afterwards comes from the choice made on the
            // next line: moving from 70611 to 70612 must bring 4672.
            a->cbLiaison->setCurrentIndex(-1);
            c.choisir(a->cbNature);
            EXPECT_TRUE(a->cbNature->currentText().startsWith(L("70612"))) << c.nom;
            EXPECT_TRUE(a->cbLiaison->currentText().startsWith(L("4672"))) << c.nom << " "
                                                                             << a->cbLiaison->currentText().toStdString();
            a->btAnnuler->click();
            return 0;
        });
        l->Modify();
    }
}
