// The debtor form and its mandates' history driven as a user does, over the program's own debtors
// data module: the new debtor's number and mandate reference, the mandate rules of OK, the revocation
// asked first, a lapsed mandate shown as none, the recall refused on a lapsed or used mandate, and a
// view that changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <thread>
#include <functional>
#include <utility>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "framework/ui/tests/amount_typing.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "ledrin/direct_debits/ui/debtor_list_window.h"
#include "ledrin/direct_debits/ui/debtor_window.h"
#include "ledrin/direct_debits/ui/debtor_prints_window.h"
#include "platform/report/data_source.h"
#include <QFile>
#include <QTemporaryDir>
#include "ledrin/direct_debits/ui/pupil_window.h"
#include "db/testing/books_balanced.h"
#include "framework/ui/tests/support_application.h"
#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::ui;
namespace debtors = qor::ledrin::direct_debits::debtors;

namespace {

// Widgets cannot be built before a QApplication exists, so the fixture's SetUp calls this first;
// the name passed stands for the program's own.
void app() { qor::testing::EnsureApplication("test_debtor_windows"); }
// Turns a UTF-8 literal into a QString. The messages and titles with accents pass through here
// before they are compared with the text the dialogs received, so this source has to stay in
// UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

// The common ground of the tests: one workstation, a scripted message dialog and the debtors data
// module, all built anew for each test since gtest constructs a fresh fixture each time. The
// members exist before SetUp runs, so PreparerBase fills the database while the workstation is
// already built. Forms are driven without being shown: their callbacks (executeur, historique,
// apercu, operations) take the place of modal windows and previews.
class FenetresDebiteurs : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // The debtor form receives its data module as an argument, but
        // TfrmVisuDebiteurs::ShowCreate takes only a title and a mode, so the program-wide main
        // module is set here for the list windows.
        qor::SetDmMain(poste.dm.get());
        // The working date is fixed and differs from the machine's clock. Tests of the save day
        // count on it: a debtor saved here carries 2018-06-15, shown as 15/06/2018. The mandate
        // reference, on the other hand, takes the real current day.
        qor::DateTravail = QDate(2018, 6, 15);
        qor::AnneeExercice = 2018;
        // Two decimals is what makes 99.995 a refused advance and 99.99 an accepted one in the
        // tests of amounts.
        qor::DecimalesMonetaires = 2;
        // Pupils added with quality "2" in establishment 0750002B are priced 40 by this line. The
        // 40 expected in the pupils' grid, in the recorded schedule amount and after the question
        // on the schedule comes from here.
        AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("40"));
    }
    // TearDown runs before the members are destroyed, so the global pointer is cleared while poste
    // still exists; otherwise it would be left pointing at a destroyed data module.
    void TearDown() override { qor::SetDmMain(nullptr); }
    // The counter's next value is 42.
    void Compteur42() {
        // The old row goes first so that the counter holds a single value. It stores the last
        // number given, 41, and the next debtor takes 42, seen in the form as 00042W.
        Sql(QStringLiteral("DELETE FROM gen_numero_debiteur"));
        Sql(QStringLiteral("INSERT INTO gen_numero_debiteur (ID) VALUES (41)"));
    }
    // Fills the three bank fields that a signed or migrated mandate requires. The IBAN and BIC are
    // the ones AjouterDebiteur gives by default, as the later checks on stored mandates show.
    void Coordonnees(TfrmDetailDebiteur& w) {
        w.edTitulaire->setText(QStringLiteral("DUPONT Jean"));
        w.edIBAN->setText(QStringLiteral("FR7630001007941234567890185"));
        w.edBIC->setText(QStringLiteral("BDFEFRPPCCT"));
    }
    // The order of these members matters. The scoped dialog keeps a link to boite and dm is built
    // on poste's data module, so each is declared after what it uses and is destroyed before it.
    Poste poste;
    qor::ScriptedMessageDialog boite;
    // While this object lives, message boxes of the code under test go to boite, which records
    // their text and gives the queued answers. A test that needs another behaviour installs its
    // own scoped dialog over this one.
    qor::ScopedMessageDialog installee{boite};
    debtors::TdmDebiteurs dm{*poste.dm, College()};
};

TEST_F(FenetresDebiteurs, ANewDebtorGetsItsNumberAndMandateReference) {
    Compteur42();
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmAjout, -1, QStringLiteral("0750002B"));
    EXPECT_EQ(w.edNumero->text(), QStringLiteral("00042W"));
    // The number comes from the counter and is not the user's to choose, so the field stays
    // disabled even in a new debtor's form.
    EXPECT_FALSE(w.edNumero->isEnabled());
    // The reference holds the day on the machine's clock, not the fixture's 2018-06-15, so the
    // expected text has to be built while the test runs.
    const QString jour = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Each choice of mandate rebuilds the reference at once, without a save. Signed gives the
    // creditor's identifier, the day, SRH and the debtor's number; migrated puts "++" in front of
    // the same text; no mandate empties the field.
    w.rbSigne->setChecked(true);
    EXPECT_EQ(w.edRUM->text(), QStringLiteral("FR19ZZZ654321") + jour + QStringLiteral("SRH00042W"));
    // isHidden is asked rather than isVisible because the form is never shown: isVisible would be
    // false for both date fields, whereas isHidden tells which one the form itself hid.
    EXPECT_FALSE(w.dtSignature->isHidden());
    EXPECT_TRUE(w.dtMigration->isHidden());
    w.rbMigre->setChecked(true);
    EXPECT_EQ(w.edRUM->text(), QStringLiteral("++FR19ZZZ654321") + jour + QStringLiteral("SRH00042W"));
    w.rbSansMandat->setChecked(true);
    EXPECT_TRUE(w.edRUM->text().isEmpty());
    // Back to signed after the reference was emptied, so the one saved at the end is a reference
    // computed again. The database check further down expects the form without "++".
    w.rbSigne->setChecked(true);

    // A pupil through the pupil form; then the establishment is fixed.
    w.executeur = [](TfrmDetailEleve& f) {
        // This function runs in place of the modal pupil form: it fills the fields and returns
        // what the dialog's exec would have returned. The number is typed as "7" on purpose, to
        // see it stored as 00007.
        f.edNumero->setText(QStringLiteral("7"));
        f.edNom->setText(QStringLiteral("DUPONT"));
        f.edPrenom->setText(QStringLiteral("Lea"));
        // The quality is chosen by its code, not by its position or label, and "2" is the code the
        // fixture priced.
        f.cbQualite->setCurrentIndex(f.cbQualite->findData(QStringLiteral("2")));
        return static_cast<int>(QDialog::Accepted);
    };
    w.AjouterEleve();
    ASSERT_EQ(w.sgEleves->rowCount(), 1);
    // Column 4 shows the pupil's price found in the tariff, 40, although no amount was typed in
    // the pupil form.
    EXPECT_EQ(w.sgEleves->item(0, 4)->text(), qor::MontantToStr(qor::Currency::fromUnits(40)));
    EXPECT_FALSE(w.cbEtablissement->isEnabled());

    w.edNom->setText(QStringLiteral("DUPONT"));
    w.edPrenom->setText(QStringLiteral("Jean"));
    EXPECT_FALSE(w.Valider());  // a mandate without its bank details
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Vous devez renseigner les coordonnées bancaires.")));
    // A refusal brings forward the tab that holds the fields to correct, here the bank details.
    EXPECT_EQ(w.onglets->currentIndex(), TfrmDetailDebiteur::General);
    // The same form is corrected and validated again: a refused save leaves it open with its
    // entries intact, so only the missing bank details have to be added.
    Coordonnees(w);
    ASSERT_TRUE(w.Valider());
    // The join follows DEBITEURS.MANDAT_SEPA_ID, so it yields a row only if the save both created
    // the mandate and made the debtor point at it. A is the state of a mandate in force and S the
    // origin of one that was signed.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT D.NUMERO, D.NOM, M.ETAT, M.ORIGINE, M.RUM FROM DEBITEURS D JOIN MANDATS_SEPA M "
                                    "ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID")),
              QStringLiteral("00042W|DUPONT|A|S|FR19ZZZ654321") + jour + QStringLiteral("SRH00042W"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT NUMERO FROM ELEVES")), QStringLiteral("00007"));
}

TEST_F(FenetresDebiteurs, OkRulesRefuseAndWriteNothing) {
    // Each case breaks one rule and fills in what the others need, so the message names the rule
    // meant. The second, for example, has its bank details, which leaves the missing mandate as
    // the only reason to refuse the OK box.
    struct Cas {
        const char* nom;
        bool ok;
        int etat;  // 0 signed, 1 migrated, 2 none
        bool coordonnees;
        const char* message;
    } cas[] = {
        {"", false, 2, false, "La saisie du nom est obligatoire."},
        {"DUPONT", true, 2, true, "Un débiteur ne peut être \" OK pour prélèvement \" sans mandat actif. "},
        {"DUPONT", false, 1, false, "Vous devez renseigner les coordonnées bancaires."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        // A new form for each case, so that neither an entry nor a tab left by the previous
        // refusal plays a part in the next one.
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmAjout, -1, QStringLiteral("0750002B"));
        w.edNom->setText(U(c.nom));
        w.edPrenom->setText(QStringLiteral("Jean"));
        w.cbOkPrelevement->setChecked(c.ok);
        (c.etat == 0 ? w.rbSigne : c.etat == 1 ? w.rbMigre : w.rbSansMandat)->setChecked(true);
        if (c.coordonnees) Coordonnees(w);
        EXPECT_FALSE(w.Valider());
        EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U(c.message)));
    }
    // A negative advance brought forward.
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmAjout, -1, QStringLiteral("0750002B"));
    w.edNom->setText(QStringLiteral("DUPONT"));
    w.edPrenom->setText(QStringLiteral("Jean"));
    // No mandate and no OK box here, so the name and mandate rules are satisfied and -5 alone
    // stops the save. The tab brought forward is then Operations, where the advances are, not
    // General.
    w.edAvancesExAnt->setText(QStringLiteral("-5"));
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(w.onglets->currentIndex(), TfrmDetailDebiteur::Operations);
    // Counted once after the four refusals, the three of the table and this one: had one of them
    // written a debtor or a mandate before refusing, the count would no longer be zero.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MANDATS_SEPA"), 0);
}

// The advances brought forward: a third decimal the field did not filter (set by the program) is refused
// by the save, naming the amount, and nothing is written; "99,995" typed keeps 99.99.
TEST_F(FenetresDebiteurs, AdvancesKeepTheYearsDecimals) {
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmAjout, -1, QStringLiteral("0750002B"));
    w.edNom->setText(QStringLiteral("DUPONT"));
    w.edPrenom->setText(QStringLiteral("Jean"));
    // Without a mandate the bank details are not required, which leaves the amount as the only
    // possible cause of the refusal.
    w.rbSansMandat->setChecked(true);
    // setText does not go through the keyboard filter, so three decimals reach Valider. This is
    // the path of a value placed by the program, and it has to be stopped by the save itself.
    w.edAvancesExAnt->setText(QStringLiteral("99.995"));
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(qor::testing::RefusDecimales(QStringLiteral("Avances Ex. Ant."))));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS"), 0);
    // Typed key by key, the same amount is cut by the field: the third decimal is not accepted, so
    // 99,995 becomes 99.99 and is not rounded to 100.00. The entry then passes the check that
    // refused it above.
    qor::testing::TaperMontant(w.edAvancesExAnt, QStringLiteral("99,995"));
    EXPECT_EQ(w.edAvancesExAnt->GetValue(), qor::testing::Amount("99.99"));
    ASSERT_TRUE(w.Valider()) << boite.Last().text.toStdString();
    // The column keeps four decimals, hence 99.9900 for the 99.99 shown.
    EXPECT_EQ(Texte(QStringLiteral("SELECT AVANCES_EX_ANT FROM DEBITEURS")), QStringLiteral("99.9900"));
}

TEST_F(FenetresDebiteurs, RevokingAsksFirstThenTheHistoryRecallsIt) {
    Debiteur d(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    d.titulaire = QStringLiteral("ARNAUD Jean");
    const long long id = AjouterDebiteur(d);
    {
        // On an existing debtor the form starts from the stored mandate: signed is checked with
        // its reference, migrated can no longer be chosen, and the name is locked.
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, id);
        EXPECT_TRUE(w.rbSigne->isChecked());
        EXPECT_FALSE(w.rbMigre->isEnabled());
        EXPECT_EQ(w.edRUM->text(), QStringLiteral("RUMA"));
        EXPECT_FALSE(w.edNom->isEnabled());
        // The OK box has to be cleared first. A debtor left OK without an active mandate is
        // refused by an earlier rule, and the question about the revocation would not be reached.
        w.cbOkPrelevement->setChecked(false);
        w.rbSansMandat->setChecked(true);
        // Answers are queued before the call because the dialog consumes them while Valider is
        // running. With No, the save returns false, brings the mandate tab forward and leaves the
        // mandate in state A.
        boite.QueueAnswer(qor::mrNo);
        EXPECT_FALSE(w.Valider());
        EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Confirmez-vous la révocation du mandat de prélèvement ?")));
        EXPECT_EQ(w.onglets->currentIndex(), TfrmDetailDebiteur::Mandat);
        EXPECT_EQ(Texte(QStringLiteral("SELECT ETAT FROM MANDATS_SEPA")), QStringLiteral("A"));
        // The form survived the No with its entries, so the same change is submitted again and
        // this time confirmed.
        boite.QueueAnswer(qor::mrYes);
        ASSERT_TRUE(w.Valider());
    }
    // What counts is that no debtor points at a mandate in force any more; the query holds whether
    // the revocation cleared the pointer or only changed the state of the mandate it points at.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEBITEURS WHERE MANDAT_SEPA_ID IS NOT NULL AND MANDAT_SEPA_ID IN "
                     "(SELECT MANDAT_SEPA_ID FROM MANDATS_SEPA WHERE ETAT = 'A')"),
              0);
    {
        // A second form, opened after the first one is gone, reads the debtor from the database.
        // What it shows is therefore what was saved and not what the first form still had in
        // memory.
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, id);
        EXPECT_TRUE(w.rbSansMandat->isChecked());
        EXPECT_TRUE(w.edRUM->text().isEmpty());
        EXPECT_TRUE(w.edUtilisation->text().isEmpty());
        // The checks below live in a callback. If the history never opened they would be skipped
        // without a failure, so the flag records that it ran.
        bool vu = false;
        w.historique = [&](TfrmMandatsDebiteur& h) {
            vu = true;
            // An ASSERT inside a lambda leaves only the lambda, not the test, which is why the
            // flag is raised before it.
            ASSERT_EQ(h.Lignes(), 1);
            EXPECT_EQ(h.grille->item(0, 1)->text(), QStringLiteral("Revoc"));
            EXPECT_TRUE(h.RappelPossible(0));
            // Its print: the debtor's versions other than the one in force.
            int imprimees = -1;
            // Receives the report that would be previewed. The count starts at -1 so that a print
            // that never reached the preview differs from one with no rows.
            h.apercu = [&](qor::report::Report& r) { imprimees = r.dataSource()->rowCount(); };
            h.grille->setCurrentCell(0, 0);
            // The visibility of an action is a property of its own, so unlike that of a widget it
            // can be read in a window that was never shown.
            ASSERT_TRUE(h.ActionImprimer->isVisible());
            h.ActionImprimer->trigger();
            EXPECT_EQ(imprimees, 1);
            boite.QueueAnswer(qor::mrYes);
            // The recall puts the revoked version back in force. As the history leaves out the
            // version in force, its single row disappears and the count goes from 1 to 0.
            h.Rappeler(0);
            EXPECT_EQ(h.Lignes(), 0);
        };
        w.VoirHistorique();
        EXPECT_TRUE(vu);
        EXPECT_TRUE(w.rbSigne->isChecked());  // reloaded with the recalled version
        EXPECT_EQ(w.edRUM->text(), QStringLiteral("RUMA"));
    }
    // The join succeeds only if the debtor points again at a mandate, and that mandate is back in
    // state A, so both ends of the link were restored.
    EXPECT_EQ(Texte(QStringLiteral("SELECT M.ETAT FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID")),
              QStringLiteral("A"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

TEST_F(FenetresDebiteurs, ALapsedMandateShowsNoneAndIsNeverRecalled) {
    const long long id = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    // The mandate's state is changed directly in the database and the debtor's pointer is left
    // alone. The form must therefore look at the state of the mandate, not merely at whether the
    // debtor has one.
    Sql(QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'C'"));
    // The OK flag is taken off with it, because a debtor cannot be OK for direct debit without an
    // active mandate.
    Sql(QStringLiteral("UPDATE DEBITEURS SET OK_POUR_PRELEVER = 'N'"));
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, id);
    EXPECT_TRUE(w.rbSansMandat->isChecked());
    EXPECT_TRUE(w.edRUM->text().isEmpty());
    TfrmMandatsDebiteur h(dm, id, false);
    ASSERT_EQ(h.Lignes(), 1);
    EXPECT_EQ(h.grille->item(0, 1)->text(), QStringLiteral("Caduc"));
    // Visible and possible are two separate answers: for a lapsed version the recall is shown but
    // cannot be used, while a read-only history does not show it at all.
    EXPECT_TRUE(h.RappelVisible(0));
    EXPECT_FALSE(h.RappelPossible(0));
    // Called directly, past the unavailable button and with no answer queued: the method makes the
    // check itself and the mandate stays in state C.
    h.Rappeler(0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT ETAT FROM MANDATS_SEPA")), QStringLiteral("C"));
    // Read-only: never offered.
    TfrmMandatsDebiteur lecture(dm, id, true);
    EXPECT_FALSE(lecture.RappelVisible(0));
}

TEST_F(FenetresDebiteurs, AViewIsReadOnly) {
    const long long id = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmVisualisation, id);
    // isVisibleTo answers as if the form were shown, which is needed here since it never is; plain
    // isVisible would be false even for a button the view leaves in place.
    EXPECT_FALSE(w.btOK->isVisibleTo(&w));
    // One or two fields from each group: address, bank details, advances, mandate choice, OK box,
    // establishment and name.
    for (QWidget* c : std::initializer_list<QWidget*>{w.edAdresse1, w.edIBAN, w.edAvancesExAnt, w.rbSigne, w.rbSansMandat,
                                                      w.cbOkPrelevement, w.cbEtablissement, w.edNom})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(w.btAjouterEleve->isVisibleTo(&w));
    // The history is only consulted, so it stays reachable from a view; the window it opens has a
    // read-only mode of its own.
    EXPECT_TRUE(w.btHistorique->isEnabled());
    w.rbSansMandat->setChecked(true);  // even forced, nothing is proposed
    // In a new debtor's form the same choice empties the reference. In a view the stored one has
    // to remain.
    EXPECT_EQ(w.edRUM->text(), QStringLiteral("RUMA"));
}

// The list's selection kinds: the debtors each shows, by name.
TEST_F(FenetresDebiteurs, TheListShowsTheDebtorsOfEachCriterion) {
    // The three debtors differ so that the criteria can tell them apart: ARNAUD has a mandate, a
    // pupil and an advance of 30; BERNARD is not OK and has no mandate; CARON has a mandate and an
    // IBAN of his own.
    Debiteur a(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    a.titulaire = QStringLiteral("ARNAUD Jean");
    a.verse = QStringLiteral("30");
    const long long ida = AjouterDebiteur(a);
    AjouterEleve(ida, QStringLiteral("00001"), QStringLiteral("2"));
    Debiteur b(QStringLiteral("BERNARD"));
    b.ok = QStringLiteral("N");
    b.titulaire = QStringLiteral("BERNARD Luc");
    AjouterDebiteur(b);
    Debiteur c(QStringLiteral("CARON"), QStringLiteral("RUMC"));
    c.iban = QStringLiteral("FR7630004000031234567890143");
    AjouterDebiteur(c);
    // There is a single pupil at this point, so no condition is needed. The known name gives the
    // search by pupil its text, "ARNAUD Lea".
    Sql(QStringLiteral("UPDATE ELEVES SET NOM = 'ARNAUD', PRENOM = 'Lea'"));

    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    // Reads the names from the list's data set in the order it gives them, so the same helper
    // checks both the filter and the sort. It leaves the cursor at the end of the rows.
    const auto noms = [&] {
        QStringList r;
        for (w->qrListe.First(); !w->qrListe.Eof(); w->qrListe.Next())
            r << w->qrListe.FieldByName(QStringLiteral("NOM")).AsString();
        return r.join(QLatin1Char(','));
    };
    // Kinds 0 to 4 filter by themselves and have no value; kinds 5 to 9 need an entry chosen in
    // the search box. For kind 7 the number is read from the database, as the helper that created
    // the debtor assigned it.
    struct Cas {
        int selection;
        QString valeur;  // the search box's text
        QString attendu;
    } cas[] = {
        {0, {}, QStringLiteral("ARNAUD,BERNARD,CARON")},
        {1, {}, QStringLiteral("ARNAUD,CARON")},
        {2, {}, QStringLiteral("BERNARD")},
        {3, {}, QStringLiteral("ARNAUD")},
        {4, {}, QStringLiteral("ARNAUD")},
        {5, QStringLiteral("BERNARD Luc"), QStringLiteral("BERNARD")},
        {6, QStringLiteral("ARNAUD Lea"), QStringLiteral("ARNAUD")},
        {7, Texte(QStringLiteral("SELECT NUMERO FROM DEBITEURS WHERE NOM = 'CARON'")), QStringLiteral("CARON")},
        {8, QStringLiteral("RUMA"), QStringLiteral("ARNAUD")},
        {9, QStringLiteral("FR7630004000031234567890143"), QStringLiteral("CARON")},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.selection);
        w->cbSelection->setCurrentIndex(k.selection);
        EXPECT_EQ(w->cbSearch->isVisibleTo(w), k.selection >= 5);
        if (!k.valeur.isEmpty()) {
            // findText gives -1 for an absent text, and setCurrentIndex(-1) would quietly clear
            // the box. The check stops there, so a missing entry is not mistaken for a wrong
            // filter.
            const int i = w->cbSearch->findText(k.valeur);
            ASSERT_GE(i, 0);
            w->cbSearch->setCurrentIndex(i);
        }
        EXPECT_EQ(noms(), k.attendu);
    }
    w->cbSelection->setCurrentIndex(0);
    // BERNARD and CARON both have no advance and stay in the order of their names; ARNAUD follows
    // with his 30, so the sort is ascending.
    w->cbTri->setCurrentIndex(2);  // by advance total: ARNAUD's 30 last
    EXPECT_EQ(noms(), QStringLiteral("BERNARD,CARON,ARNAUD"));
    // The window is deleted by the test, before TearDown clears the main data module and while the
    // workstation still exists.
    delete w;
}

// The list's print dialog and its histories as a table of criteria: nothing selected forces "Tous
// les débiteurs affichés"; criterion 7 prints the chosen debtor's mandates with no row selected;
// criteria 5, 6, 8, 9 cover the rows shown; criteria 0-4 the whole establishment; a selected row only
// that one. "Atteindre" moves to the first name that begins with the text, and stays on no match.
TEST_F(FenetresDebiteurs, TheListPrintsAndGoesToAName) {
    const long long ida = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    const long long idb = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    AjouterEleve(ida, QStringLiteral("00001"), QStringLiteral("2"));
    Sql(QStringLiteral("UPDATE ELEVES SET NOM = 'DUPONT', PRENOM = 'Lea'"));
    // Each has a revoked version besides the mandate in force.
    Sql(QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, ETAT, ORIGINE, RUM, TITULAIRE_COMPTE, IBAN, BIC, "
                       "SIGNATURE, DATE_MANDAT_SEPA, DATE_MAJ) SELECT MANDAT_SEPA_ID + 5000, DEBITEUR_ID, 'R', ORIGINE, CONCAT(RUM, "
                       "'OLD'), TITULAIRE_COMPTE, IBAN, BIC, SIGNATURE, DATE_MANDAT_SEPA, '2018-01-10' FROM MANDATS_SEPA WHERE ETAT = 'A'"));
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));

    // Typing "dup" in the pupils' search box chooses DUPONT Lea and lists her debtor; "zz" chooses none.
    w->cbSelection->setCurrentIndex(6);
    // The box is emptied and then typed into with real key events, because the completion reacts
    // to typing and would not be exercised by setting the text.
    w->cbSearch->lineEdit()->clear();
    QTest::keyClicks(w->cbSearch->lineEdit(), QStringLiteral("dup"));
    EXPECT_EQ(w->cbSearch->currentText(), QStringLiteral("DUPONT Lea"));
    // The completion keeps the three letters typed and selects the rest, so the next key replaces
    // "ONT Lea" instead of being added after it. The match ignores case: "dup" finds DUPONT.
    EXPECT_EQ(w->cbSearch->lineEdit()->selectedText(), QStringLiteral("ONT Lea"));
    EXPECT_EQ(w->GetIdCourant(), ida);
    EXPECT_EQ(w->qrListe.RecordCount(), 1);
    // With no match the box keeps the letters typed and has no current entry, so the user can go
    // on correcting his text.
    w->CompleterRecherche(QStringLiteral("zz"));
    EXPECT_EQ(w->cbSearch->currentIndex(), -1);
    EXPECT_EQ(w->cbSearch->lineEdit()->text(), QStringLiteral("zz"));
    // Back to the criterion without a search box, so that both debtors are listed again; with the
    // pupil's filter still on, BERNARD could not be reached.
    w->cbSelection->setCurrentIndex(0);

    w->edAtteindre->setText(QStringLiteral("BER"));
    w->Atteindre(QStringLiteral("BER"));
    EXPECT_EQ(w->GetIdCourant(), idb);
    w->Atteindre(QStringLiteral("ZZZ"));
    EXPECT_EQ(w->GetIdCourant(), idb);
    // ARNAUD is above the current row and the text is in lower case, so the search is not limited
    // to the rows that follow and does not depend on case.
    w->Atteindre(QStringLiteral("arn"));
    EXPECT_EQ(w->GetIdCourant(), ida);

    // Each debtor's history holds one row, the revoked copy inserted above, so the names found in
    // the report tell exactly which debtors were covered. The first and last cases share criterion
    // 0 and differ only by the selected row: both debtors without it, BERNARD alone with it.
    struct Cas {
        int selection;
        QString recherche;  // the search box's text
        bool selectionner;  // select BERNARD's row first
        QString attendu;    // the debtors of the printed mandates' history
    } cas[] = {
        {0, {}, false, QStringLiteral("ARNAUD BERNARD")},
        {7, Texte(QStringLiteral("SELECT NUMERO FROM DEBITEURS WHERE NOM = 'BERNARD'")), false, QStringLiteral("BERNARD")},
        {6, QStringLiteral("DUPONT Lea"), false, QStringLiteral("ARNAUD")},
        {0, {}, true, QStringLiteral("BERNARD")},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.selection);
        w->cbSelection->setCurrentIndex(k.selection);
        if (!k.recherche.isEmpty()) w->cbSearch->setCurrentIndex(w->cbSearch->findText(k.recherche));
        // The selection decides what is printed, so it is cleared after the criterion has been set
        // and each case starts with no row selected.
        w->DBGrid_VisuListe->clearSelection();
        if (k.selectionner) {
            // Positionner makes BERNARD the current debtor; the row still has to be selected in
            // the grid, which is a separate state and the one the print dialog looks at.
            w->Positionner(idb);
            w->DBGrid_VisuListe->selectRow(w->DBGrid_VisuListe->currentIndex().row());
        }
        QString imprime;
        w->impression = [&](TfrmImpDebiteurs& f) {
            // The option for the selected debtors is both checked and available when a row is
            // selected, and neither when none is; the dialog then falls back on the debtors shown.
            EXPECT_EQ(f.rbSelectionnes->isChecked(), k.selectionner);
            EXPECT_EQ(f.rbSelectionnes->isEnabled() && f.rbSelectionnes->parentWidget()->isEnabled(), k.selectionner);
            f.rbHistoMandats->setChecked(true);
            f.apercu = [&](qor::report::Report& r) {
                QStringList debiteurs;
                for (int i = 0; i < r.dataSource()->rowCount(); ++i) {
                    // Takes the surname out of the first column: the part after the first " - ",
                    // then its first word. A value such as "D12 - BERNARD Jean" gives "BERNARD
                    // Jean", then "BERNARD".
                    const QString d = r.dataSource()->value(i, 0).toString().section(QStringLiteral(" - "), 1).section(QLatin1Char(' '), 0, 0);
                    // A debtor with several versions has several rows, but is listed once, in the
                    // order the report gives.
                    if (!debiteurs.contains(d)) debiteurs << d;
                }
                imprime = debiteurs.join(QLatin1Char(' '));
            };
            EXPECT_TRUE(f.Imprimer());
        };
        w->Print();
        // The text is declared anew in each round and is filled only by the preview, so a print
        // that never got there leaves it empty and fails here.
        EXPECT_EQ(imprime, k.attendu);
    }
    // The operations history of debtors without any: the message, no print.
    w->cbSelection->setCurrentIndex(0);
    // The preview callback reports a failure if it is reached at all. With no operation to show,
    // Imprimer has to return false and give its message before that point.
    w->impression = [&](TfrmImpDebiteurs& f) {
        f.rbHistoOperations->setChecked(true);
        f.apercu = [](qor::report::Report&) { ADD_FAILURE() << "printed"; };
        EXPECT_FALSE(f.Imprimer());
    };
    w->Print();
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Aucune opération pour les débiteurs !")));
    delete w;
}

// "Editer Echéancier..." of the list: nothing selected, the warning; no due date, the warning; the
// letters of the selected debtor only, and once printed his amount recorded, not the other's.
TEST_F(FenetresDebiteurs, TheListPrintsTheSchedulesOfTheSelectedDebtors) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEleve(b, QStringLiteral("00002"), QStringLiteral("2"));  // priced 40 by the fixture
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    // Stays at 0 until a preview is requested; a report without a data source would give -1. The
    // two refusals below are thus seen to print nothing.
    int lettres = 0;
    w->apercuEcheanciers = [&](qor::report::Report& r) {
        // The callback then returns true, which tells the window that the letters were printed;
        // the recording of the amounts depends on that.
        lettres = r.dataSource() ? r.dataSource()->rowCount() : -1;
        return true;
    };
    w->DBGrid_VisuListe->clearSelection();
    w->ActionEditerEcheancier->trigger();
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Aucun débiteur n'est sélectionné.")));
    // A debtor is now selected but the establishment has no due date. This refusal shows that the
    // selection is checked first and the due dates next, each with its own message.
    w->Positionner(b);
    w->DBGrid_VisuListe->selectRow(w->DBGrid_VisuListe->currentIndex().row());
    w->ActionEditerEcheancier->trigger();
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("L'échéancier de l'établissement doit contenir au moins une échéance.")));
    EXPECT_EQ(lettres, 0);
    // The due date is the last thing that was lacking: the same action on the same debtor now
    // reaches the preview.
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 9, 20));
    w->Positionner(b);
    w->DBGrid_VisuListe->selectRow(w->DBGrid_VisuListe->currentIndex().row());
    w->ActionEditerEcheancier->trigger();
    EXPECT_NE(lettres, 0);
    EXPECT_EQ(w->GetIdCourant(), b);  // back on his row
    // ARNAUD has a pupil at the same price, so his amount would also be 40 if the recording went
    // beyond the selection. His column is null, which Lignes writes as "-".
    EXPECT_EQ(Lignes(QStringLiteral("SELECT NOM, CAST(MONTANT_ECHEANCIER AS DECIMAL(10,2)) FROM DEBITEURS ORDER BY NOM")),
              QStringLiteral("ARNAUD|-\nBERNARD|40.00"));  // only the printed debtor recorded
    delete w;
}

// "Suivant" of a modification from the list saves the debtor shown and shows the next one, the list
// on him; on the last one it is hidden. After a save whose amount changed, the schedule is offered
// and, printed, recorded on the debtor.
TEST_F(FenetresDebiteurs, SuivantSavesAndGoesOnThenTheScheduleIsOffered) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    // The list has to be on ARNAUD, the first row by name, so that there is a next debtor to go
    // to.
    w->Positionner(a);
    bool vu = false;
    // Runs in place of the modal form opened by Modify. The form and the list are both alive here,
    // which allows the list's current row to be checked while the form moves on.
    w->executeur = [&](TfrmDetailDebiteur& f) {
        vu = true;
        EXPECT_TRUE(f.btSuivant->isVisibleTo(&f));
        EXPECT_TRUE(f.btSuivant->isDefault());
        f.edCommentaire->setText(QStringLiteral("PREMIER"));
        // One call saves ARNAUD with his comment and loads BERNARD into the same form. The form is
        // not closed, so the checks that follow read the new debtor in the same object.
        f.Suivant();
        EXPECT_EQ(f.DebiteurId(), b);
        EXPECT_EQ(f.edNom->text(), QStringLiteral("BERNARD"));
        EXPECT_FALSE(f.btSuivant->isVisibleTo(&f));  // the last row
        EXPECT_EQ(w->GetIdCourant(), b);
        f.edCommentaire->setText(QStringLiteral("SECOND"));
        return f.Valider() ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
    };
    w->Modify();
    ASSERT_TRUE(vu);
    // PREMIER was saved by Suivant alone, since only BERNARD went through Valider; each comment is
    // on its own debtor.
    EXPECT_EQ(Lignes("SELECT NOM, COMMENTAIRE FROM DEBITEURS ORDER BY NOM"), QStringLiteral("ARNAUD|PREMIER\nBERNARD|SECOND"));
    EXPECT_EQ(w->GetIdCourant(), b);
    delete w;

    // ARNAUD's pupil priced 40 and no schedule printed yet: the question after the save.
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 9, 20));
    // The order of the answers counts. After No nothing is printed or recorded, so the amount
    // still differs at the next save and the question comes back; after Yes the 40 is recorded and
    // would no longer be a change.
    for (const bool oui : {false, true}) {
        SCOPED_TRACE(oui);
        TfrmDetailDebiteur f(*poste.dm, dm, qor::fmModification, a);
        bool imprime = false;
        // Notes that the preview was reached and, through the value of the assignment, returns
        // true for printed.
        f.apercuEcheancier = [&](qor::report::Report&) { return imprime = true; };
        boite.QueueAnswer(oui ? qor::mrYes : qor::mrNo);
        ASSERT_TRUE(f.Valider());
        EXPECT_EQ(boite.Last().text,
                  qor::PrepareMessageText(U("Le montant de prélèvement du débiteur a changé. Voulez-vous éditer le nouvel échéancier ?")));
        EXPECT_EQ(imprime, oui);
        // With No the amount is still null and COALESCE writes it as "-"; with Yes it is the
        // pupil's price, 40.00.
        EXPECT_EQ(Texte(QStringLiteral("SELECT COALESCE(CAST(MONTANT_ECHEANCIER AS DECIMAL(10,2)), '-') FROM DEBITEURS WHERE "
                                       "DEBITEUR_ID = %1").arg(a)),
                  oui ? QStringLiteral("40.00") : QStringLiteral("-"));
    }
}

// The list's extraction of the mandates' history: nothing to extract, the message and no file; else
// the file chosen, written whole, and the success told; cancelling the choice writes nothing.
TEST_F(FenetresDebiteurs, TheListExtractsTheMandatesHistory) {
    AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("histo.xml"));
    // Tells whether a file was asked for. With nothing to extract, the message comes first and the
    // user is not asked to choose.
    bool demande = false;
    // Stands in for the file dialog: it fills the path and the format, and returns true for a
    // choice made or false for a cancellation.
    w->choixFichier = [&](QString& f, int& format) {
        demande = true;
        f = fichier;
        format = 1;
        return true;
    };
    w->ActionExtraire->trigger();
    EXPECT_FALSE(demande);
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Il n'y a pas d'historique de mandat à extraire.")));
    EXPECT_FALSE(QFile::exists(fichier));
    // The debtor's only mandate was in force and so was not history. Once revoked, it gives the
    // extraction its one entry.
    Sql(QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'R', DATE_MAJ = '2018-01-10'"));
    // The answer false is a cancellation; the file must not exist afterwards, not even empty.
    w->choixFichier = [&](QString&, int&) { return false; };
    w->ActionExtraire->trigger();
    EXPECT_FALSE(QFile::exists(fichier));
    w->choixFichier = [&](QString& f, int& format) {
        f = fichier;
        format = 1;
        return true;
    };
    w->ActionExtraire->trigger();
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("L'historique de mandat a été extrait avec succès.")));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();  // UTF-16 with its byte-order mark
    // The bytes are read as 16-bit units, hence the size divided by two. fromUtf16 uses the
    // byte-order mark to choose the order of the bytes.
    const QString texte = QString::fromUtf16(reinterpret_cast<const char16_t*>(octets.constData()), octets.size() / 2);
    EXPECT_TRUE(texte.contains(QStringLiteral("<RUM>RUMA</RUM>"))) << texte.toStdString();
    delete w;
}

// A mandate unused too long lapses on a refresh, but not when the user may only read.
TEST_F(FenetresDebiteurs, AReadOnlyRefreshWritesNothing) {
    Debiteur a(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    // More than four years before the working date of 15 June 2018, so the mandate is due to lapse
    // as soon as a refresh has the right to write.
    a.utilisation = QDate(2014, 1, 6);
    AjouterDebiteur(a);
    {
        auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadOnly);
        ASSERT_NE(w, nullptr);
        w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
        // The refresh is asked for explicitly on the read-only window, so the state A read
        // afterwards means that it ran without touching the mandate, not that it did not run.
        w->RefreshdataAndLocate(-1);
        EXPECT_FALSE(w->ActionAjouter->isVisible());
        delete w;
    }
    EXPECT_EQ(Lignes(QStringLiteral("SELECT ETAT FROM MANDATS_SEPA")), QStringLiteral("A"));
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    w->RefreshdataAndLocate(-1);
    delete w;
    // In read-write mode the same refresh leaves two versions where there was one: the lapsed
    // mandate in state C and a new one in state N. The debtor loses his OK at the same time, as he
    // no longer has an active mandate.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT ETAT FROM MANDATS_SEPA ORDER BY ETAT")), QStringLiteral("C\nN"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT OK_POUR_PRELEVER FROM DEBITEURS")), QStringLiteral("N"));
}

// The list reaches the debtors of a college that stopped direct debit, never a college without
// general accounts nor one that stopped without debtors; a new debtor is created only where direct
// debit goes on. "Un numéro de débiteur" offers the debtors with a holder, by id.
TEST_F(FenetresDebiteurs, TheListOffersTheCollegesThatStillHoldDebtors) {
    // Puts direct debit and general accounts back on for all the establishments. It captures
    // nothing, so it can be called both from the middle of the test and from the destructor below.
    const auto restaurer = [] { Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O', COMPTA_GENE = 'O'")); };
    // The destructor runs the restoration even when an ASSERT leaves the test early, so the
    // changed settings do not outlive it.
    struct Fin {
        std::function<void()> f;
        ~Fin() { f(); }
    } fin{restaurer};
    // Joins the codes stored behind the entries rather than the labels shown, in the order of the
    // box.
    const auto offerts = [](const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemData(i).toString();
        return r.join(QLatin1Char(','));
    };
    // Each case has two expected lists: what the debtors' list offers, and what a new debtor's
    // form offers. They differ only for a college that stopped but still holds a debtor: he can be
    // consulted, but no other can be added there.
    struct Cas {
        const char* nom;
        const char* prelevement;
        const char* comptaGene;
        bool debiteur;
        const char* liste;
        const char* creation;
    } cas[] = {
        {"direct debit", "O", "O", false, "0750001A,0750002B", "0750001A,0750002B"},
        {"stopped, with a debtor", "N", "O", true, "0750001A,0750002B", "0750001A"},
        {"stopped, without debtor", "N", "O", false, "0750001A", "0750001A"},
        {"no general accounts", "O", "N", true, "0750001A", "0750001A"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        // The debtor of the previous case would change the answer for a college that stopped, so
        // each case starts without any and adds one only if it asks for it.
        Sql(QStringLiteral("DELETE FROM DEBITEURS"));
        if (k.debiteur) AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD")));
        // Only 0750002B changes. 0750001A keeps direct debit throughout and must stay in both
        // lists in each case.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = '%1', COMPTA_GENE = '%2' WHERE ETABLISSEMENT_ID = "
                           "'0750002B'")
                .arg(QString::fromLatin1(k.prelevement), QString::fromLatin1(k.comptaGene)));
        auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(offerts(w->cbEtablissement), QString::fromLatin1(k.liste));
        // Being offered is not enough: once chosen, the college that stopped must also list its
        // debtor.
        if (k.debiteur && QString::fromLatin1(k.liste).contains(QStringLiteral("0750002B"))) {
            w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
            EXPECT_EQ(w->qrListe.RecordCount(), 1);
        }
        delete w;
        // The form is opened on 0750001A because that college can still create debtors in each of
        // the cases.
        TfrmDetailDebiteur f(*poste.dm, dm, qor::fmAjout, -1, QStringLiteral("0750001A"));
        EXPECT_EQ(offerts(f.cbEtablissement), QString::fromLatin1(k.creation));
    }
    // The part that follows chooses 0750002B, which the last case left without general accounts,
    // so the settings are restored now. The destructor repeats the same update at the end, with no
    // further effect.
    restaurer();

    Sql(QStringLiteral("DELETE FROM DEBITEURS"));
    Debiteur sans(QStringLiteral("ZOLA"));
    sans.titulaire = QStringLiteral(" ");
    const long long premier = AjouterDebiteur(Debiteur(QStringLiteral("MARTIN")));
    AjouterDebiteur(sans);
    const long long second = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD")));
    // The first id receives a number beginning with Z, which would come after numbers beginning
    // with a digit. Finding it first in the box shows that the order follows the id and not the
    // number.
    Sql(QStringLiteral("UPDATE DEBITEURS SET NUMERO = 'Z9' WHERE DEBITEUR_ID = %1").arg(premier));
    // ZOLA was created with a blank as holder and is now left with none at all, so the search by
    // number must leave him out: two entries for three debtors.
    Sql(QStringLiteral("UPDATE DEBITEURS SET TITULAIRE_COMPTE = NULL WHERE NOM = 'ZOLA'"));
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    w->cbSelection->setCurrentIndex(7);
    ASSERT_EQ(w->cbSearch->count(), 2);
    EXPECT_EQ(w->cbSearch->itemText(0), QStringLiteral("Z9"));
    // Behind each number the box keeps the debtor's id, which identifies him when the entry is
    // chosen.
    EXPECT_EQ(w->cbSearch->itemData(1).toString(), QString::number(second));
    w->cbSearch->setCurrentIndex(1);
    ASSERT_EQ(w->qrListe.RecordCount(), 1);
    EXPECT_EQ(w->qrListe.FieldByName(QStringLiteral("NOM")).AsString(), QStringLiteral("ARNAUD"));
    delete w;
}

// The list's Add opens the form on the establishment chosen, and comes back on the new debtor.
TEST_F(FenetresDebiteurs, TheListAddsThroughTheDebtorForm) {
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    // Plays the form opened by Add. The establishment must already be the one chosen in the list,
    // and a surname with a first name is enough to save, since no mandate is asked for.
    w->executeur = [](TfrmDetailDebiteur& f) {
        EXPECT_EQ(f.cbEtablissement->currentData().toString(), QStringLiteral("0750002B"));
        f.edNom->setText(QStringLiteral("DUPONT"));
        f.edPrenom->setText(QStringLiteral("Jean"));
        return f.Valider() ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
    };
    w->Add();
    // The id did not exist before Add, so the list must have read its rows again and then moved to
    // the new debtor.
    EXPECT_EQ(w->GetIdCourant(), Entier("SELECT DEBITEUR_ID FROM DEBITEURS WHERE NOM = 'DUPONT'"));
    delete w;
}

// The direct debits' dialog of the form: a rejected advance between parentheses and out of the total.
TEST_F(FenetresDebiteurs, TheDirectDebitsDialogLeavesARejectedAdvanceOut) {
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmVisualisation, d);
    // Clicked before any direct debit exists: a message takes the place of the dialog. The
    // operations callback is not set yet at this point.
    w.btPrelevements->click();
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Il n'y a pas de prélèvement pour ce débiteur.")));
    const long long av = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 2, 5));
    // The last argument makes this due date an adjustment, which the dialog shows as "Ajust."
    // beside the date.
    const long long aj = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 4, 5), 2);
    // The two due dates are marked as launched on their settlement day, as they would be after a
    // run.
    Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = DATE_REGLEMENT"));
    // In a chain of arg calls the lowest marker is replaced wherever it appears, so the first call
    // puts the debtor's id in both rows; the next two fill the advance's and the adjustment's due
    // dates.
    Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, M_PRELEVE) VALUES "
                       "(800001, %1, %2, 60), (800002, %1, %3, 25)")
            .arg(d)
            .arg(av)
            .arg(aj));
    Sql(QStringLiteral("INSERT INTO REJETS_PRELEVEMENTS (REJET_PRELEVEMENT_ID, PRELEVEMENT_ID, AVANT_APRES_DDR) VALUES "
                       "(800001, 800001, 'A')"));
    bool vu = false;
    w.operations = [&](TfrmOperationsDebiteur& f) {
        vu = true;
        ASSERT_EQ(f.grille->rowCount(), 2);
        // The rejected 60 stays listed, between parentheses and marked "Oui" as rejected, but the
        // total keeps only the adjustment: 25, not 85.
        EXPECT_EQ(f.grille->item(0, 1)->text(), QStringLiteral("(") + qor::MontantToStr(qor::Currency::fromUnits(60)) + QStringLiteral(")"));
        EXPECT_EQ(f.grille->item(0, 2)->text(), QStringLiteral("Oui"));
        EXPECT_EQ(f.grille->item(1, 0)->text(), QStringLiteral("05/04/2018   Ajust."));
        EXPECT_EQ(f.edTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(25)));
    };
    // Same form, opened before the direct debits were inserted: the dialog reads the database when
    // the button is clicked, not when the form is loaded.
    w.btPrelevements->click();
    EXPECT_TRUE(vu);
}

// The receipts' and receivables' dialogs: the message when there is nothing, the receivables still
// to collect then all with "Créances soldées", each dialog's print on its lines.
TEST_F(FenetresDebiteurs, TheReceiptsAndReceivablesDialogs) {
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmVisualisation, d);
    w.btEncaissements->click();
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Il n'y a pas d'encaissement issu de prélèvement pour ce débiteur.")));
    w.btCreances->click();
    EXPECT_EQ(boite.Last().text, qor::PrepareMessageText(U("Il n'y a pas de créance soumise à prélèvement pour ce débiteur.")));
    AjouterEleve(d, QStringLiteral("00042"), QStringLiteral("2"));
    // 100 claimed and 60 already paid leave 40 to collect. The next claim, 50 paid in full, leaves
    // nothing and is listed only when settled claims are asked for.
    const long long c = AjouterCreance(QStringLiteral("00042"), QDate(2018, 1, 10), QStringLiteral("100"), QStringLiteral("60"));
    AjouterCreance(QStringLiteral("00042"), QDate(2018, 1, 12), QStringLiteral("50"), QStringLiteral("50"));
    const long long trop = 870001;
    Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_SAISIE) VALUES (%1, "
                       "'0750002B', 8, 15, '2018-05-02')").arg(trop));
    // A receipt of 15 that refers both to the claim and to the overpayment. It is the only line of
    // the receipts' dialog, where it appears as "Pour ordre".
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, CREANCE_ID, TROP_PERCU_ID, MONTANT, REFERENCE, "
                       "DEBITEUR_ID) VALUES (870002, %1, %2, 15, 'R4', %3)").arg(c).arg(trop).arg(d));
    int imprimees = -1;
    bool vu = false;
    // Both buttons go through this one callback, so the window's title tells which dialog was
    // opened.
    w.operations = [&](TfrmOperationsDebiteur& f) {
        vu = true;
        f.apercu = [&](qor::report::Report& r) { imprimees = r.dataSource()->rowCount(); };
        if (f.windowTitle() == U("Encaissements issus de prélèvement pour un débiteur")) {
            ASSERT_EQ(f.grille->rowCount(), 1);
            EXPECT_EQ(f.grille->item(0, 1)->text(), QStringLiteral("Pour ordre"));
            EXPECT_EQ(f.edTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(15)));
        } else {
            EXPECT_TRUE(f.cbOkPrelevement->isChecked());
            EXPECT_FALSE(f.cbOkPrelevement->isEnabled());
            ASSERT_EQ(f.grille->rowCount(), 1);
            EXPECT_EQ(f.edTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(40)));
            f.cbSoldees->setChecked(true);
            // Settled claims add a row but nothing to collect, so the total stays at 40 while the
            // grid goes from one row to two.
            EXPECT_EQ(f.grille->rowCount(), 2);
            EXPECT_EQ(f.edTotal->text(), qor::MontantToStr(qor::Currency::fromUnits(40)));
        }
        f.ActionImprimer->trigger();
        // The print follows what the grid holds at that moment: one line for the receipts, and two
        // for the receivables since the settled one has been added.
        EXPECT_EQ(imprimees, f.grille->rowCount());
    };
    w.btEncaissements->click();
    EXPECT_TRUE(vu);
    // Lowered again before the second click; otherwise the first dialog's pass would hide a
    // receivables dialog that never opened.
    vu = false;
    w.btCreances->click();
    EXPECT_TRUE(vu);
}

// Two workstations hold the same debtor while a run adds to his advances: the save is refused with
// the concurrency message, the form closes, nothing of it is written.
TEST_F(FenetresDebiteurs, ASaveAfterARunChangedTheAdvancesIsRefused) {
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    // A second workstation with its own data module, so the two forms do not share what they
    // loaded.
    Poste autre;
    debtors::TdmDebiteurs dm2(*autre.dm, College());
    // Both forms are loaded before the run's update and therefore hold the old advances. That is
    // the condition for the refusal.
    TfrmDetailDebiteur w1(*poste.dm, dm, qor::fmModification, d);
    TfrmDetailDebiteur w2(*autre.dm, dm2, qor::fmModification, d);
    Sql(QStringLiteral("UPDATE DEBITEURS SET VERSE = VERSE + 40 WHERE DEBITEUR_ID = %1").arg(d));  // the run
    // Both saves are refused, even the first one: what counts is that the row changed since it was
    // loaded, whoever changed it, not which form comes first.
    for (TfrmDetailDebiteur* w : {&w1, &w2}) {
        w->edCommentaire->setText(QStringLiteral("CHANGE"));
        EXPECT_FALSE(w->Valider());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(boite.Last().text,
                  qor::PrepareMessageText(U("La saisie de ce débiteur ne peut être validée. \rLes informations que vous "
                                            "manipulez ont été modifiées par un autre utilisateur.")));
    }
    // The comparison gives 0, so the comment was not written, and the advances keep the run's
    // 40.00: neither save put back the old amount it had loaded.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT COALESCE(COMMENTAIRE, '-') = 'CHANGE', CAST(VERSE AS DECIMAL(10,2)) FROM DEBITEURS")),
              QStringLiteral("0|40.00"));
}

// Answers Yes to every question of a save (the mandate's change, a pupil's removal).
struct OuiATout : qor::ScriptedMessageDialog {
    // Lets a test act at the exact moment when the user is reading the question, after the first
    // checks and before the answer.
    std::function<void()> pendant;  // run once when the recall is asked
    int Execute(const qor::MessageRequest& r) override {
        // exchange empties the member before the stored function is called, so it runs once even
        // if the question comes back. The member found empty afterwards shows that it did run.
        if (pendant && r.text.startsWith(QStringLiteral("Confirmez-vous le rappel"))) std::exchange(pendant, {})();
        // The Yes is added only for a confirmation with no answer waiting, so an answer queued by
        // the test keeps its place and plain messages receive none.
        if (r.kind == qor::mtConfirmation && PendingAnswers() == 0) QueueAnswer(qor::mrYes);
        return ScriptedMessageDialog::Execute(r);
    }
};

// "Mise à jour" shows the day of the last save: empty for a new debtor, the stored day when loaded, the
// working date once saved again.
TEST_F(FenetresDebiteurs, TheUpdateDateIsTheDayOfTheLastSave) {
    OuiATout dialogue;
    qor::ScopedMessageDialog installe{dialogue};
    {
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmAjout, -1, QStringLiteral("0750002B"));
        EXPECT_TRUE(w.edMaj->text().isEmpty());
    }
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    // A day other than the working date, so the value loaded and the value written by the next
    // save cannot be confused.
    Sql(QStringLiteral("UPDATE DEBITEURS SET DATE_MAJ = '2018-01-10'"));
    {
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, d);
        EXPECT_EQ(w.edMaj->text(), QStringLiteral("10/01/2018"));
        EXPECT_FALSE(w.edMaj->isEnabled());
        w.edCommentaire->setText(QStringLiteral("RAPPELER"));
        ASSERT_TRUE(w.Valider());
    }
    // The save takes the fixture's working date and not the day of the machine's clock.
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_MAJ FROM DEBITEURS")), QStringLiteral("2018-06-15"));
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmVisualisation, d);
    EXPECT_EQ(w.edMaj->text(), QStringLiteral("15/06/2018"));
}

// The account number is typed in groups of four, upper case: 27 characters, 34 where the accounts may
// be foreign (CODE_METROPOLE beginning with "E"); what is saved has no blank.
TEST_F(FenetresDebiteurs, TheAccountNumberIsTypedInGroupsOfFour) {
    OuiATout dialogue;
    qor::ScopedMessageDialog installe{dialogue};
    // CodeMetropole is a program-wide setting that the cases change. Its value is kept here and
    // put back by the destructor below, even when the test ends early.
    const QChar avant = qor::CodeMetropole;
    struct Fin {
        QChar c;
        ~Fin() { qor::CodeMetropole = c; }
    } fin{avant};
    // 31 characters in lower case: too long for a field of 27, within one of 34.
    const QString malte = QStringLiteral("mt84malt011000012345mtlcast001s");
    const struct Cas {
        char zone;
        const char* affiche;
        // With F the field keeps the first 27 characters, up to AST, and the shortened number is
        // refused. With E the 31 fit and are saved in upper case without their blanks.
        const char* enregistre;  // empty: refused
    } cas[] = {
        {'F', "MT84 MALT 0110 0001 2345 MTLC AST", ""},
        {'E', "MT84 MALT 0110 0001 2345 MTLC AST0 01S", "MT84MALT011000012345MTLCAST001S"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.zone);
        // Debtors and mandates refer to each other, so the pointer is cleared first, then the
        // mandates are removed, then the debtors.
        Sql(QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = NULL"));
        Sql(QStringLiteral("DELETE FROM MANDATS_SEPA"));
        Sql(QStringLiteral("DELETE FROM DEBITEURS"));
        const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
        // Set before the form is built, so that the form works with the case's setting from its
        // first step.
        qor::CodeMetropole = QLatin1Char(k.zone);
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, d);
        // The number is stored without blanks, and the groups of four appear when it is loaded,
        // before any key is pressed.
        EXPECT_EQ(w.edIBAN->text().trimmed(), QStringLiteral("FR76 3000 1007 9412 3456 7890 185"));
        w.edIBAN->clear();
        // After the field has been emptied the typing must start at its first position, so the
        // cursor is placed there explicitly.
        w.edIBAN->setCursorPosition(0);
        QTest::keyClicks(w.edIBAN, malte);
        EXPECT_EQ(w.edIBAN->text().trimmed(), QString::fromLatin1(k.affiche));
        const bool enregistre = w.Valider();
        EXPECT_EQ(enregistre, *k.enregistre != 0);
        // A refused entry leaves the former IBAN in the mandate the debtor points at; an accepted
        // one replaces it with the compact form.
        EXPECT_EQ(Texte(QStringLiteral("SELECT M.IBAN FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                                       "D.MANDAT_SEPA_ID")),
                  *k.enregistre ? QString::fromLatin1(k.enregistre) : QStringLiteral("FR7630001007941234567890185"));
    }
}

// Two workstations open the same debtor; A saves first. B's save is refused with the form's
// concurrency message and closes the form, writing nothing (A's row, pupils and mandate versions as A
// left them); B opens him again, types his change again and saves: accepted, A's change kept.
TEST_F(FenetresDebiteurs, TheLaterOfTwoSavesOfADebtorIsRefusedThenAcceptedAfterAReload) {
    OuiATout dialogue;
    qor::ScopedMessageDialog installe{dialogue};
    Poste autre;
    debtors::TdmDebiteurs dm2(*autre.dm, College());
    using Saisie = std::function<void(TfrmDetailDebiteur&)>;
    // The entries are kept as functions because they are used more than once: B's is played on the
    // form that is refused, then again on the one opened afterwards.
    const Saisie eleve = [](TfrmDetailDebiteur& w) {
        w.executeur = [](TfrmDetailEleve& f) {
            f.edNumero->setText(QStringLiteral("77"));
            f.edNom->setText(QStringLiteral("NOUVEL"));
            f.edPrenom->setText(QStringLiteral("Eleve"));
            f.cbQualite->setCurrentIndex(f.cbQualite->findData(QStringLiteral("2")));
            return static_cast<int>(QDialog::Accepted);
        };
        w.AjouterEleve();
        w.edIBAN->setText(QStringLiteral("FR7630004000031234567890143"));
    };
    // Removing a pupil asks for a confirmation, which the dialog of this test answers with Yes by
    // itself.
    const Saisie retrait = [](TfrmDetailDebiteur& w) {
        w.sgEleves->setCurrentCell(0, 0);
        w.SupprimerEleve();
    };
    const Saisie adresse = [](TfrmDetailDebiteur& w) { w.edAdresse1->setText(QStringLiteral("3 RUE NEUVE")); };
    const Saisie bicA = [](TfrmDetailDebiteur& w) { w.edBIC->setText(QStringLiteral("CCBPFRPPXXX")); };
    const Saisie bicB = [](TfrmDetailDebiteur& w) { w.edBIC->setText(QStringLiteral("AGRIFRPPXXX")); };
    const Saisie commentaire = [](TfrmDetailDebiteur& w) { w.edCommentaire->setText(QStringLiteral("RAPPELER")); };
    const Saisie iban = [](TfrmDetailDebiteur& w) { w.edIBAN->setText(QStringLiteral("FR7630006000011234567890189")); };
    // The cases vary what A touches: the debtor's row, his pupils or his mandate. A change in the
    // pupils or the mandate must stop B just as one in the row does, even when the two
    // workstations edit different things.
    const struct Cas {
        const char* quoi;
        Saisie a, b;
        // What A changed, which B's accepted save keeps.
        const char* garde;
    } cas[] = {
        {"A adds a pupil and changes the IBAN, B the comment", eleve, commentaire,
         "(SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM ELEVES E WHERE E.DEBITEUR_ID = D.DEBITEUR_ID)"},
        {"A removes a pupil, B the comment", retrait, commentaire,
         "(SELECT COUNT(*) FROM ELEVES E WHERE E.DEBITEUR_ID = D.DEBITEUR_ID)"},
        {"A the address, B the comment", adresse, commentaire, "D.ADRESSE_1"},
        {"both the BIC", bicA, bicB,
         "(SELECT COUNT(*) FROM MANDATS_SEPA M WHERE M.DEBITEUR_ID = D.DEBITEUR_ID AND M.ETAT = 'A')"},
        {"A the comment, B the IBAN", commentaire, iban, "D.COMMENTAIRE"},
    };
    // The earlier cases stay in the database, so the counter gives each one its own debtor name,
    // mandate reference and pupil number: 00001 for the first, 00002 for the next.
    int n = 0;
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        ++n;
        Debiteur deb(QStringLiteral("PARTAGE%1").arg(n), QStringLiteral("RUMP%1").arg(n));
        deb.titulaire = QStringLiteral("PARTAGE Jean");
        const long long d = AjouterDebiteur(deb);
        AjouterEleve(d, QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')), QStringLiteral("2"));
        // Everything the save writes: the debtor's row, his pupils, his mandate versions.
        const auto etat = [d] {
            return Lignes(QStringLiteral("SELECT CONCAT_WS('|', NOM, ADRESSE_1, COMMENTAIRE, VERSE) FROM DEBITEURS WHERE "
                                         "DEBITEUR_ID = %1 UNION ALL SELECT CONCAT_WS('|', NUMERO, NOM) FROM (SELECT * FROM "
                                         "ELEVES WHERE DEBITEUR_ID = %1 ORDER BY NUMERO) E UNION ALL SELECT CONCAT_WS('|', "
                                         "ETAT, IBAN, BIC) FROM (SELECT * FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1 ORDER BY "
                                         "MANDAT_SEPA_ID) M")
                             .arg(d));
        };
        // Evaluates the case's SQL fragment on the debtor, under the alias D that the fragments
        // use.
        const auto garde = [&] {
            return Texte(QStringLiteral("SELECT %1 FROM DEBITEURS D WHERE D.DEBITEUR_ID = %2").arg(QString::fromUtf8(k.garde)).arg(d));
        };
        const QString avant = etat();
        // Both forms load the debtor before either one saves, so B's picture of him is out of date
        // as soon as A has saved.
        TfrmDetailDebiteur a(*poste.dm, dm, qor::fmModification, d);
        TfrmDetailDebiteur b(*autre.dm, dm2, qor::fmModification, d);
        k.a(a);
        ASSERT_TRUE(a.Valider());
        const QString apresA = etat(), gardeA = garde();
        // If A's save had changed nothing, the comparison after B's refusal would prove nothing,
        // so the test stops here in that case.
        ASSERT_NE(apresA, avant);
        k.b(b);
        // Forgets the messages of A's save, so the last one read below can only come from B's.
        dialogue.Clear();
        EXPECT_FALSE(b.Valider());
        EXPECT_EQ(b.result(), QDialog::Rejected);
        EXPECT_EQ(dialogue.Last().text, qor::PrepareMessageText(debtors::MessageDebiteurModifie()));
        EXPECT_EQ(etat(), apresA);
        // A refused save must also close its transaction; left open, it would keep its locks and
        // hold up the other workstation.
        EXPECT_FALSE(autre.dm->InTransaction());

        // A new form is needed because the refused one has closed. It loads A's version, and the
        // same entry is now accepted since nothing has changed since the loading.
        TfrmDetailDebiteur encore(*autre.dm, dm2, qor::fmModification, d);
        k.b(encore);
        ASSERT_TRUE(encore.Valider());
        EXPECT_NE(etat(), apresA);
        // A's change is still there after B's save. Where both changed the BIC the later one
        // replaces the earlier, so that case looks at the number of mandates in force instead.
        EXPECT_EQ(garde(), gardeA);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1 AND ETAT = 'A'").arg(d)), 1);
    }
}

// The mandate reference is already that of another mandate in force: told in French, nothing of the
// save written (the server's unique key on the reference in force refuses it in English).
TEST_F(FenetresDebiteurs, AReferenceAlreadyInForceIsToldAndNothingIsWritten) {
    OuiATout dialogue;
    qor::ScopedMessageDialog installe{dialogue};
    // Another debtor already holds the reference RUMPRISE on a mandate in force, which makes it
    // unavailable to ARNAUD.
    AjouterDebiteur(Debiteur(QStringLiteral("AUTRE"), QStringLiteral("RUMPRISE")));
    Debiteur deb(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    deb.titulaire = QStringLiteral("ARNAUD Jean");
    const long long d = AjouterDebiteur(deb);
    TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, d);
    // The BIC and the comment are changed along with the reference, so a save that stopped halfway
    // would leave a trace in the mandate or in the debtor's row.
    w.edBIC->setText(QStringLiteral("CCBPFRPPXXX"));
    w.edCommentaire->setText(QStringLiteral("CHANGE"));
    w.edRUM->setText(QStringLiteral("RUMPRISE"));
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(dialogue.Last().text, qor::PrepareMessageText(debtors::MessageRUMEnVigueur(QStringLiteral("RUMPRISE"))));
    // This join goes by debtor and not by the mandate pointed at, so it lists all his versions. A
    // single row with the old reference and BIC means that no new version was left behind.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(D.COMMENTAIRE, '-'), M.ETAT, M.RUM, M.BIC) FROM DEBITEURS D "
                                    "JOIN MANDATS_SEPA M ON M.DEBITEUR_ID = D.DEBITEUR_ID WHERE D.DEBITEUR_ID = %1")
                         .arg(d)),
              QStringLiteral("-|A|RUMA|BDFEFRPPCCT"));
}

// The history shows its newest version recallable; while the user is asked to confirm, a run on
// another workstation debits the mandate in force: the recall's own check under lock refuses it,
// nothing changes, and the history shows the version no longer recallable.
TEST_F(FenetresDebiteurs, ARecallAfterARunUsedTheMandateMeanwhileIsRefused) {
    OuiATout dialogue;
    qor::ScopedMessageDialog installe{dialogue};
    Debiteur deb(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    deb.titulaire = QStringLiteral("ARNAUD Jean");
    const long long d = AjouterDebiteur(deb);
    {
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, d);
        // Changing the BIC creates a new version in force and turns the former one into history in
        // state M, which gives the recall something to put back.
        w.edBIC->setText(QStringLiteral("CCBPFRPPXXX"));
        ASSERT_TRUE(w.Valider());
    }
    const long long echeance = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 5));
    const QString mandats = QStringLiteral("SELECT CONCAT_WS('|', ETAT, BIC) FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1 ORDER BY "
                                           "ETAT").arg(d);
    ASSERT_EQ(Lignes(mandats), QStringLiteral("A|CCBPFRPPXXX\nM|BDFEFRPPCCT"));
    TfrmMandatsDebiteur h(dm, d, false);
    // Must be true at this point: the refusal below then comes from what happened during the
    // question, not from a recall that was already impossible.
    ASSERT_TRUE(h.RappelPossible(0));
    // The run, on the test's own connection: another workstation.
    dialogue.pendant = [&] {
        // Debits the mandate the debtor points at, the version with the new BIC. From then on that
        // version has been used and cannot be set aside by a recall.
        Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, MANDAT_SEPA_ID, "
                           "M_PRELEVE) SELECT 1, DEBITEUR_ID, %2, MANDAT_SEPA_ID, 10 FROM DEBITEURS WHERE DEBITEUR_ID = %1")
                .arg(d)
                .arg(echeance));
    };
    h.Rappeler(0);
    // Empty means that the question was asked and the run took place during it; otherwise the
    // refusal would have another cause.
    EXPECT_FALSE(dialogue.pendant);
    EXPECT_EQ(dialogue.Last().text, qor::PrepareMessageText(qor::EEnregistrementModifie::Texte()));
    EXPECT_EQ(Lignes(mandats), QStringLiteral("A|CCBPFRPPXXX\nM|BDFEFRPPCCT"));
    // The history was read again after the refusal: the row that could be recalled when it opened
    // no longer can.
    EXPECT_FALSE(h.RappelPossible(0));
    EXPECT_FALSE(poste.dm->InTransaction());
}

// The recall holds the debtor under lock from its checks to its commit: a run reaching him in
// between waits, then debits the mandate the recall left in force; none of his direct debits is left
// on a mandate the recall deleted.
TEST_F(FenetresDebiteurs, ARunReachingTheDebtorDuringARecallWaitsForIt) {
    OuiATout dialogue;
    qor::ScopedMessageDialog installe{dialogue};
    Debiteur deb(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    deb.titulaire = QStringLiteral("ARNAUD Jean");
    const long long d = AjouterDebiteur(deb);
    {
        TfrmDetailDebiteur w(*poste.dm, dm, qor::fmModification, d);
        w.edBIC->setText(QStringLiteral("CCBPFRPPXXX"));
        ASSERT_TRUE(w.Valider());
    }
    const long long echeance = AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 5));
    // The run, on a connection of its own: it updates the debtor's advances, then debits the mandate
    // the debtor points at.
    auto connexionRun = qor::testing::TestDatabase::Instance().ConnectApp();
    // A connection apart from the two in play, used to watch from outside whether the run is held
    // by a lock.
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread run;
    // The hook is called inside the recall, while the debtor is locked and before the commit. The
    // run needs a thread of its own: its update blocks until the recall commits, and on this
    // thread the two would wait for each other without end.
    dm.SetAvantRappel([&] {
        run = std::thread([&] {
            auto& c = *connexionRun;
            c.Execute(QStringLiteral("START TRANSACTION"));
            qor::db::Run(c, QStringLiteral("UPDATE DEBITEURS SET VERSE = VERSE + 10 WHERE DEBITEUR_ID = :d"),
                         {{QStringLiteral("d"), d}});
            qor::db::Run(c,
                         QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, "
                                        "MANDAT_SEPA_ID, M_PRELEVE) SELECT 1, DEBITEUR_ID, :e, MANDAT_SEPA_ID, 10 FROM "
                                        "DEBITEURS WHERE DEBITEUR_ID = :d"),
                         {{QStringLiteral("d"), d}, {QStringLiteral("e"), echeance}});
            c.Execute(QStringLiteral("COMMIT"));
        });
        // The hook returns only once the run's update has been seen waiting, or the wait has
        // failed. The recall then commits with the run truly stopped behind it, without relying on
        // a delay.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, connexionRun->ConnectionId(),
                                                 QStringLiteral("UPDATE DEBITEURS SET VERSE%")));
    });
    TfrmMandatsDebiteur h(dm, d, false);
    ASSERT_TRUE(h.RappelPossible(0));
    h.Rappeler(0);
    // Checked before join: if the hook had not been called there would be no thread to wait for.
    ASSERT_TRUE(run.joinable());
    // The run can finish only after the recall's commit. Its own commit is awaited here before the
    // result is read.
    run.join();
    // The hook refers to local variables of this test, so it is removed before they disappear.
    dm.SetAvantRappel({});
    // The direct debit is on the version with the old BIC, the one the recall put back in force,
    // and the 10 was added to the advances: the run read the debtor's pointer after the recall and
    // not before.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT CONCAT_WS('|', M.ETAT, M.BIC, D.VERSE) FROM PRELEVEMENTS P JOIN MANDATS_SEPA M ON "
                                    "M.MANDAT_SEPA_ID = P.MANDAT_SEPA_ID JOIN DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID "
                                    "WHERE P.DEBITEUR_ID = %1")
                         .arg(d)),
              QStringLiteral("A|BDFEFRPPCCT|10.0000"));
}

// The list's deletion as a table: a signed mandate never used refuses it before any question and
// deletes nothing; a debtor without mandate is asked about by number and name, then deleted.
TEST_F(FenetresDebiteurs, TheListDeletesOnlyADebtorWithoutAMandateInForce) {
    const long long signe = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    const long long sans = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD")));
    AjouterEleve(signe, QStringLiteral("00001"), QStringLiteral("2"));
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    // The last field gives the rows left for the debtor in the three tables. 1|1|1 shows that a
    // refusal spares the pupil and the mandate too; 0|0|0 shows that nothing of the deleted debtor
    // remains.
    struct Cas {
        long long id;
        int reponse;
        QString message;
        QString reste;  // DEBITEURS|MANDATS_SEPA|ELEVES of the debtor afterwards
    } cas[] = {
        {signe, qor::mrOk, U("Il existe pour ce débiteur un mandat en cours de validité : suppression impossible"),
         QStringLiteral("1|1|1")},
        {sans, qor::mrYes, U("Supprimer le débiteur D%1 - BERNARD Jean ?").arg(sans), QStringLiteral("0|0|0")},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.id);
        // Emptied before each case so that the first message recorded belongs to this deletion.
        boite.Clear();
        boite.QueueAnswer(k.reponse);
        w->Positionner(k.id);
        // Delete acts on the current row, so the test makes sure that it is on the debtor of the
        // case before calling it.
        ASSERT_EQ(w->GetIdCourant(), k.id);
        w->Delete();
        ASSERT_FALSE(boite.Messages().empty());
        // The first message is read, not the last: for the signed debtor it must be the refusal
        // itself, with no question asked before it.
        EXPECT_EQ(boite.Messages().front().text, qor::PrepareMessageText(k.message));
        EXPECT_EQ(Lignes(QStringLiteral("SELECT (SELECT COUNT(*) FROM DEBITEURS WHERE DEBITEUR_ID = %1), (SELECT COUNT(*) "
                                        "FROM MANDATS_SEPA WHERE DEBITEUR_ID = %1), (SELECT COUNT(*) FROM ELEVES WHERE "
                                        "DEBITEUR_ID = %1)")
                             .arg(k.id)),
                  k.reste);
    }
    delete w;
}

// A second workstation signs the debtor's mandate while the first is asked whether to delete him:
// the deletion's own locking read sees the mandate and refuses; the debtor and his mandate stay.
TEST_F(FenetresDebiteurs, AMandateSignedElsewhereDuringTheQuestionKeepsTheDebtor) {
    // No mandate yet, so the deletion passes its first check and reaches the question; the mandate
    // arrives only while that question is open.
    const long long d = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD")));
    Poste autre;
    debtors::TdmDebiteurs dm2(*autre.dm, College());
    struct SigneAilleurs : qor::ScriptedMessageDialog {
        std::function<void()> pendant;
        int Execute(const qor::MessageRequest& r) override {
            // The function is taken out of the member before it is called, so the mandate is
            // signed once, and before the queued answer is given to the deletion.
            if (pendant && r.text.startsWith(QStringLiteral("Supprimer le débiteur"))) std::exchange(pendant, {})();
            return ScriptedMessageDialog::Execute(r);
        }
    } dialogue;
    qor::ScopedMessageDialog installe{dialogue};
    dialogue.pendant = [&] {
        debtors::SaisieDebiteur s;
        qor::EmpreinteEnregistrement empreinte;
        // The save needs both the record and the stamp taken at loading, which it compares with
        // the database. Starting from the loaded record also leaves the debtor's other fields as
        // they were.
        const auto charge = dm2.ChargerDetail(d, nullptr, &empreinte);
        ASSERT_TRUE(charge.has_value());
        s.debiteur = *charge;
        s.etat = debtors::EtatChoisi::Signe;
        s.signature = QDate(2018, 6, 1);
        s.rum = QStringLiteral("RUMB");
        s.titulaire = QStringLiteral("BERNARD Jean");
        s.iban = QStringLiteral("FR7630001007941234567890185");
        s.bic = QStringLiteral("BDFEFRPPCCT");
        // The function passed answers yes to any question of this save, so the other workstation
        // is not stopped by a dialog.
        dm2.Enregistrer(s, &*charge, nullptr, [](const QString&) { return true; }, &empreinte);
    };
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    w->Positionner(d);
    // The first user agrees to the deletion. The refusal therefore comes from the data read again
    // after his answer, not from the answer.
    dialogue.QueueAnswer(qor::mrYes);
    w->Delete();
    EXPECT_FALSE(dialogue.pendant);
    // The last message is read here, as the question was shown first and the refusal follows it.
    EXPECT_EQ(dialogue.Last().text,
              qor::PrepareMessageText(U("Il existe pour ce débiteur un mandat en cours de validité : suppression impossible")));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT D.NOM, M.ETAT, M.RUM FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                                    "D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = %1")
                         .arg(d)),
              QStringLiteral("BERNARD|A|RUMB"));
    delete w;
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// The list shows its columns under their titles, hides the ones only the window uses, and shows the
// amounts in the amount picture (the raw field names and "150.0000" showed before).
TEST_F(FenetresDebiteurs, TheListShowsItsColumnsTitledAndItsAmountsAsAmounts) {
    Debiteur a(QStringLiteral("ARNAUD"), QStringLiteral("RUMA"));
    a.verse = QStringLiteral("150");
    AjouterDebiteur(a);
    // 1053 and the advance of 150 are different amounts, so two swapped columns would be noticed.
    Sql(QStringLiteral("UPDATE DEBITEURS SET MONTANT_ECHEANCIER = 1053"));
    auto* w = TfrmVisuDebiteurs::ShowCreate(U("Débiteurs du prélèvement automatique"), qor::fmReadWrite);
    ASSERT_NE(w, nullptr);
    w->cbEtablissement->setCurrentIndex(w->cbEtablissement->findData(QStringLiteral("0750002B")));
    QAbstractItemModel* m = w->DBGrid_VisuListe->model();
    QStringList visibles;
    // Goes through the model's columns and keeps the titles of those the grid shows, so a column
    // left visible by mistake would appear in the joined text.
    for (int c = 0; c < m->columnCount(); ++c)
        if (!w->DBGrid_VisuListe->isColumnHidden(c)) visibles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(visibles.join(QLatin1Char('|')), U("Numéro|Nom|Montant Echéancier|Total Avances|Prélèvement"));
    ASSERT_EQ(m->rowCount(), 1);
    // The model's numbering includes the hidden columns: the schedule amount is the third title
    // shown but has index 3, and the advances have index 4.
    EXPECT_EQ(m->data(m->index(0, 3)).toString(), qor::MontantToStr(qor::Currency::fromUnits(1053)));
    EXPECT_EQ(m->data(m->index(0, 4)).toString(), qor::MontantToStr(qor::Currency::fromUnits(150)));
    // The alignment also carries a vertical part, so only the horizontal centring is isolated
    // before the comparison.
    EXPECT_EQ(m->data(m->index(0, 5), Qt::TextAlignmentRole).value<int>() & Qt::AlignHCenter, Qt::AlignHCenter);
    // With rows and read-write access the debtor can be changed and deleted (both stayed greyed).
    EXPECT_TRUE(w->ActionModifier->isEnabled());
    EXPECT_TRUE(w->ActionSupprimer->isEnabled());
    w->cbSelection->setCurrentIndex(2);  // "Pas OK pour prélèvement": nobody
    // With no row left there is nobody to change or delete, so these two actions are greyed;
    // adding does not depend on the rows and stays available.
    EXPECT_FALSE(w->ActionModifier->isEnabled());
    EXPECT_FALSE(w->ActionSupprimer->isEnabled());
    EXPECT_TRUE(w->ActionAjouter->isEnabled());
    delete w;
}

}  // namespace
