// The receivables windows: the balance's drill-down opens the list on the account (read only and
// locked off the agency), the detail window refuses bad input with its message and saves good input,
// and the list cancels a receivable.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QStyle>
#include <QTimer>
#include <QTest>

#include "db/testing/test_database.h"
#include "framework/ui/tests/entry_abandon_check.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/whole_titles.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "ledrin/receivables/receivables/ui/receivables_window.h"
#include "platform/file/testing/full_disk.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "ledrin/receivables/receivables/ui/register_receivable_windows.h"
#include "framework/ui/tests/amount_typing.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::receivables;
using qor::Currency;

namespace {

// Qt aborts when a widget is built without a QApplication, so SetUp calls this before a test can
// build a window.
void app() { qor::testing::EnsureApplication("test_receivables_windows"); }

// Gives each test a prepared base, one workstation, the college as current establishment and a
// scripted message box. The globals published by SetUp point at members of this object, which is
// why TearDown clears them before the members are destroyed. Tests queue the answers to questions
// on the box beforehand and read the messages back from it afterwards.
class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        comptes = PreparerBase();
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QString::fromLatin1(kCollege));
        qor::EtablissementCourant = &etablissement;
        // The year and the working date are set by hand rather than read from the clock, so the
        // dated rows and expected values of the tests keep matching on whatever day they run.
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
    }
    void TearDown() override {
        // The windows are listed first and deleted afterwards, since deleting one while walking
        // the application's widgets is risky. QPointer turns null if deleting a window also
        // destroys another in the list, and deleting null does nothing. The match is on the fully
        // qualified class name as text: a renamed class or namespace would compile and no longer
        // be found here.
        QList<QPointer<QWidget>> ouvertes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("qor::ledrin::receivables::TfrmVisuCreances")) ouvertes << w;
        for (const auto& w : ouvertes) delete w.data();
        // Both globals address members of the fixture, so they are cleared before those members
        // go; the windows were deleted just above, while the globals were still set.
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    // Creates a receivable through the module's own CreerCreance, so it gets its number and first
    // version as a saved one does, and returns its id. Tests rely on the defaults: 100 on account
    // 41192, origin "2", debtor MAIRIE. The module is local to the call, since the id is enough to
    // find the receivable again.
    std::int64_t creer(Currency montant = Currency::fromUnits(100)) {
        TdmCreances dm(*poste.dm, College());
        SaisieCreance s;
        s.etablissementId = QString::fromLatin1(kCollege);
        s.origine = QStringLiteral("2");
        s.compteId = comptes.divers;
        s.montant = montant;
        s.reference = QStringLiteral("LOCATION");
        s.debiteur = QStringLiteral("MAIRIE");
        return dm.CreerCreance(s);
    }
    // Account ids handed back by PreparerBase. The tests pair frais with account 41191, divers
    // with 41192 and contentieux with 41193, and compare these ids with COMPTE_CG_ID.
    Comptes comptes;
    // One workstation: its main module with its connection, and the log its errors go to. A test
    // that needs a second user builds another Poste, which works on the same base through a
    // connection of its own.
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    // Declared after the box it installs: members are destroyed in reverse order, so the
    // installation ends while the box still exists.
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(Fenetres, DrillDownOpensTheListOnTheAccountReadOnlyOffTheAgency) {
    creer();
    // The receivable just created is on 41192, so that account has something to show; 41191 has
    // none yet.
    EXPECT_TRUE(CompteACreances(QString::number(comptes.divers)));
    EXPECT_FALSE(CompteACreances(QString::number(comptes.frais)));
    // The caller passes the account as "number - label". The window's filter, checked below, holds
    // the account's id, so the text has been resolved to an account on the way.
    OuvrirCreancesDuCompte(QStringLiteral("41192 - Compte 41192"));
    TfrmVisuCreances* w = nullptr;
    // The call returns no window, so the test looks for it among the application's top-level
    // widgets.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TfrmVisuCreances*>(t)) w = v;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Consultation des Créances");
    // The current establishment is the college, not the agency. That is what makes the window read
    // only, with its selection and search locked and no way to add.
    EXPECT_EQ(w->FormMode(), qor::fmReadOnly);
    EXPECT_FALSE(w->cbSelection->isEnabled());
    EXPECT_FALSE(w->cbSearch->isEnabled());
    EXPECT_FALSE(w->ActionAjouter->isVisible());
    EXPECT_EQ(w->Filtre().compteId, comptes.divers);
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
    EXPECT_EQ(w->nbcTotal->GetValue(), Currency::fromUnits(100));
    EXPECT_EQ(w->lbTotal->text(), QString::fromUtf8("Total à Réaliser")) << "the total sums what is left to collect";
    delete w;
    // An account line the establishment's receivables do not carry: a warning, no window.
    OuvrirCreancesDuCompte(QStringLiteral("41191 - Compte 41191"));
    EXPECT_EQ(boite.Last().text, "Pas de créance à afficher pour 41191 - Compte 41191");
}

// Each refusal is passed by filling what was missing, so the messages come in a fixed order: 99
// before Preparer has run, 161 with an account but no amount or reference, 301 with both but no
// debtor. The fourth call saves. A check added or moved in Enregistrer changes which message is
// last at one of these steps.
TEST_F(Fenetres, DetailWindowRefusesBadInputAndSavesGoodInput) {
    TdmCreances dm(*poste.dm, College());
    // A creation has no receivable yet, hence the id 0. CreanceId gives the new id once
    // Enregistrer has succeeded.
    TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    EXPECT_FALSE(f.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(99));
    f.Preparer(QString::fromLatin1(kCollege), QStringLiteral("2"), comptes.divers);
    EXPECT_FALSE(f.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(161));
    f.edMontant->SetValue(Currency::fromUnits(45));
    f.edReference->setText(QStringLiteral("CANTINE"));
    EXPECT_FALSE(f.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(301));
    // Counted after the third refusal: none of the refused saves may have left a row behind.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 0);
    f.edDebiteur->setText(QStringLiteral("FAMILLE MARTIN"));
    EXPECT_TRUE(f.Enregistrer());
    // One string carries the number and three fields of the version, so a single comparison covers
    // the row. CONCAT_WS skips NULL values, so a missing debtor would shorten the text and fail.
    // The cast fixes two decimals: 45 reads as 45.00.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', C.NUMERO, V.REFERENCE, V.DEBITEUR, CAST(V.MONTANT_TOTAL AS DECIMAL(10,2))) "
                                   "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID WHERE C.CREANCE_ID = %1")
                        .arg(f.CreanceId())),
              "18CB200000010|CANTINE|FAMILLE MARTIN|45.00");
    // Modified by another user after this window loaded it: message 229, nothing written.
    TfrmDetailCreance m(dm, TfrmDetailCreance::Modification, 1, f.CreanceId(), false);
    ASSERT_TRUE(m.Charge());
    // The change has to come after Charge, which read the receivable as it was. It touches
    // CREANCES, not the version row, so the comparison made at the save must cover the collected
    // amount as well as the versioned fields.
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 10 WHERE CREANCE_ID = %1").arg(f.CreanceId()));
    m.edMontant->SetValue(Currency::fromUnits(40));
    EXPECT_FALSE(m.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(229));
    // An accepted modification adds a version, so a count of 1 means that the version written at
    // creation is still alone.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES")), 1);
}

// The receivable's texts stop at their widths and say so, as the reference does at 30.
TEST_F(Fenetres, DetailWindowTextsLongerThanTheirFieldsAreStoppedWithAWord) {
    TdmCreances dm(*poste.dm, College());
    TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    const QString longue = QStringLiteral("CANTINE ET INTERNAT DU PREMIER TRIMESTRE 2018 A 2019");  // 52
    // Cutting the 52 characters shows two different ends: at 30 the text stops after "PREMIER", at
    // 40 after "TRIMESTRE". A field given the width of its neighbour would therefore fail.
    const struct {
        QLineEdit* edit;
        int longueur;
        const char* avis;
    } cas[] = {
        {f.edReference, 30, "La référence est limitée à 30 caractères."},
        {f.edDebiteur, 40, "Le nom est limité à 40 caractères."},
        {f.edCommentaire, 30, "Le commentaire est limité à 30 caractères."},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.avis);
        // Typed key by key, as a user would, so the limit is met in the middle of the typing: in a
        // field of 30 it is the 31st character that is turned away.
        QTest::keyClicks(c.edit, longue);
        EXPECT_EQ(c.edit->text(), longue.left(c.longueur));
        const qor::TLimiteSaisie* l = qor::TLimiteSaisie::De(c.edit);
        // De gives the limiter attached to this field; the assertion comes first because the next
        // line reads through the pointer.
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Avis(), QString::fromUtf8(c.avis));
    }
}

// Closing the receivable dialog with something typed asks first, "Non" (the default) keeping it;
// closing it untouched asks nothing; a view never asks. The close box, Escape and "Annuler" alike.
TEST_F(Fenetres, ClosingATypedReceivableAsksFirst) {
    TdmCreances dm(*poste.dm, College());
    for (const qor::testing::Fermeture c : qor::testing::kFermetures) {
        // A new window for each way of closing, since the previous one has been typed in and
        // closed.
        TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        // The helper receives the window, the field and three actions: how to cancel, how to type
        // something, and how to check that the typed text is still there once the user has chosen
        // to stay. It plays them for the closing given by c and reads the question from the
        // scripted box.
        qor::testing::ExpectClosingAsksFirst({f, f.edReference, [&] { f.btAnnuler->click(); },
                                              [&] { QTest::keyClicks(f.edReference, QStringLiteral("CANTINE")); },
                                              [&] { EXPECT_EQ(f.edReference->text(), QStringLiteral("CANTINE")); }},
                                             c, boite);
    }
    // Whatever the answer and the way of closing, leaving the window saves nothing.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 0);
}

// The accounts a new receivable is offered follow the chart's receivable pair: a college gets those
// authorised 'CREET' (41195, like its 4111 of pupil fees), never those authorised only 'CREAG' (41194,
// like the 4116 of contentious receivables); the agency's own establishment gets both. The college's
// ordinary receivable is saved on its 41195.
TEST_F(Fenetres, ANewReceivableIsOfferedTheEstablishmentsReceivableAccounts) {
    // Accounts are authorised through their reference account. One reference row, 990005, gets the
    // authorisation, then each establishment has its own account on it: 990005 for the college,
    // 990015 for the agency. The agency also gets a 41194 on reference 990004.
    Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (990005, '41195')"));
    Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990005, 'CREET')"));
    Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) VALUES "
                       "(990005, '0750002B', '41195', 'Compte 41195', 990005), (990015, '0750001A', '41195', 'Compte 41195', 990005), "
                       "(990014, '0750001A', '41194', 'Compte 41194', 990004)"));
    const struct {
        const char* etablissement;
        QStringList offerts;
    } cas[] = {
        {kCollege, {"41191 - Compte 41191", "41192 - Compte 41192", "41195 - Compte 41195"}},
        {kAgence, {"41191 - Compte 41191", "41194 - Compte 41194", "41195 - Compte 41195"}},
    };
    TdmCreances dm(*poste.dm, College());
    for (const auto& c : cas) {
        SCOPED_TRACE(c.etablissement);
        // Both establishments are passed to the window, so the difference between the two lists
        // comes from the one chosen by Preparer, not from what the window was given.
        TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false,
                            {QStringLiteral("0750001A - LYCEE AGENCE"), QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        // Account 0 presets none. The origin is "1", that of the pupils' receivables.
        f.Preparer(QString::fromLatin1(c.etablissement), QStringLiteral("1"), 0);
        QStringList lignes;
        for (int i = 0; i < f.cbCompte->count(); ++i) lignes << f.cbCompte->itemText(i);
        // The lines are joined before comparing, so a missing account, an extra one or a changed
        // order fails in one check, and the message shows both lists whole.
        EXPECT_EQ(lignes.join(QStringLiteral(" | ")), c.offerts.join(QStringLiteral(" | ")));
    }
    TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    f.Preparer(QString::fromLatin1(kCollege), QStringLiteral("1"), 0);
    // The match is on the start of the line, so the label does not matter. An account that is not
    // offered gives -1, which clears the choice.
    f.cbCompte->setCurrentIndex(f.cbCompte->findText(QStringLiteral("41195 - "), Qt::MatchStartsWith));
    f.edMontant->SetValue(Currency::fromUnits(120));
    f.edReference->setText(QStringLiteral("DEMI-PENSION T3"));
    f.edDebiteur->setText(QStringLiteral("FAMILLE MARTIN"));
    ASSERT_TRUE(f.Enregistrer()) << boite.Last().text.toStdString();
    // The number 41195 exists in both establishments. The expected id is the college's own 990005;
    // 990015 would mean that the agency's account had been taken.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(f.CreanceId())),
              990005);
}

// "99,995" typed in a two-decimal year keeps 99.99; a third decimal the field did not filter (set by the
// program, pasted) is refused by the save, its message naming the amount, and nothing is written.
TEST_F(Fenetres, DetailWindowKeepsTheAmountToTheYearsDecimals) {
    TdmCreances dm(*poste.dm, College());
    // Reads the amount of the current version with four decimals, so an extra decimal cannot hide:
    // 99.995 would show as 99.9950, whereas a cast to two decimals would round it to 100.00.
    // ARCHIVE = 'N' leaves out the superseded versions.
    const auto stocke = [this](std::int64_t id) {
        return Texte(QStringLiteral("SELECT CAST(MONTANT_TOTAL AS DECIMAL(12,4)) FROM VERSIONS_CREANCES "
                                    "WHERE CREANCE_ID = %1 AND ARCHIVE = 'N'").arg(id));
    };
    TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    f.Preparer(QString::fromLatin1(kCollege), QStringLiteral("2"), comptes.divers);
    qor::testing::TaperMontant(f.edMontant, QStringLiteral("99,995"));
    // The last digit is dropped, not rounded: rounding 99.995 would have given 100.00.
    EXPECT_EQ(f.edMontant->GetValue(), qor::testing::Amount("99.99"));
    f.edReference->setText(QStringLiteral("CANTINE"));
    f.edDebiteur->setText(QStringLiteral("FAMILLE MARTIN"));
    ASSERT_TRUE(f.Enregistrer());
    EXPECT_EQ(stocke(f.CreanceId()), "99.9900");

    // The same third decimal now arrives by setText, which does not go through the keys. It stays
    // in the field until the save, which has to refuse it by itself; the stored amount and the
    // number of versions must not move.
    TfrmDetailCreance m(dm, TfrmDetailCreance::Modification, 1, f.CreanceId(), false);
    ASSERT_TRUE(m.Charge());
    m.edMontant->setText(QStringLiteral("99,995"));
    EXPECT_FALSE(m.Enregistrer());
    EXPECT_EQ(boite.Last().text, qor::testing::RefusDecimales(QStringLiteral("Montant")));
    EXPECT_EQ(stocke(f.CreanceId()), "99.9900");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES")), 1);

    TfrmDetailCreance n(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    n.Preparer(QString::fromLatin1(kCollege), QStringLiteral("2"), comptes.divers);
    // Written with a point this time, in a new receivable. The refusal quotes the amount, so the
    // expected text is built with 12.005.
    n.edMontant->setText(QStringLiteral("12.005"));
    n.edReference->setText(QStringLiteral("CANTINE"));
    n.edDebiteur->setText(QStringLiteral("FAMILLE MARTIN"));
    EXPECT_FALSE(n.Enregistrer());
    EXPECT_EQ(boite.Last().text, qor::testing::RefusDecimales(QStringLiteral("Montant"), "12.005"));
    // The one receivable is that of the first window; the refused creation added none.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 1);
}

// Two receivables of 100 and 30 make the total of 130. The first is then cancelled twice from the
// list: "No" leaves both rows, "Yes" leaves one. Cancelling deletes nothing, as the last query
// still finds the receivable.
TEST_F(Fenetres, ListCancelsAfterTheQuestionAndHidesTheReceivable) {
    const auto id = creer();
    creer(Currency::fromUnits(30));
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    // The list offers its own selections and sorts only, and its extra controls stand clear of the others.
    EXPECT_EQ(w->cbSelection->itemText(0), QStringLiteral("Tous"));
    EXPECT_EQ(w->cbSelection->itemText(3), QStringLiteral("Un débiteur"));
    EXPECT_EQ(w->cbTri->itemText(0), QStringLiteral("Numéro de créance"));
    EXPECT_EQ(w->cbTri->count(), 5);
    EXPECT_FALSE(w->CbOrigine->geometry().intersects(w->cbSelection->geometry()));
    EXPECT_FALSE(w->CbOrigine->geometry().intersects(w->cbTri->geometry()));
    EXPECT_FALSE(w->cbSoldees->geometry().intersects(w->CbOrigine->geometry()));
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 2);
    EXPECT_EQ(w->nbcTotal->GetValue(), Currency::fromUnits(130));
    // ActionSupprimer works on the current row, so the list is placed on the receivable first.
    w->Positionner(id);
    ASSERT_TRUE(w->ActionSupprimer->isEnabled());
    // The answer is queued before the action because trigger returns only once the handler has
    // asked its question and finished.
    boite.QueueAnswer(qor::mrNo);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 2);
    boite.QueueAnswer(qor::mrYes);
    // Placed again, so that the second attempt does not depend on where the refused one left the
    // current row.
    w->Positionner(id);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
    // The current version carries ANNULEE = 'O'. The row stays in the base and it is the list that
    // leaves it out.
    EXPECT_EQ(Texte(QStringLiteral("SELECT ANNULEE FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1 AND ARCHIVE = 'N'").arg(id)), "O");
}

// The list shows a receivable's number whole, as Ledrin numbers them ("18CB110000051"), and still
// after a refresh.
TEST_F(Fenetres, TheListShowsTheReceivableNumberWhole) {
    const auto id = creer();
    // The number is forced to one of 13 characters, the length of those the program gives, so the
    // width needed does not depend on the number just drawn.
    Sql(QStringLiteral("UPDATE CREANCES SET NUMERO = '18CB110000051' WHERE CREANCE_ID = %1").arg(id));
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    w->Actualiser();
    // Lets the event loop run for a moment, so that layout work put off by the refresh is done
    // before the widths are read.
    QTest::qWait(20);
    QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    ASSERT_EQ(w->dsGrilleVisu->index(0, 1).data().toString(), QStringLiteral("18CB110000051"));
    // The width of the number in the grid's own font, plus 8 pixels so that the text does not
    // touch the cell's edges.
    const int besoin = w->DBGrid_VisuListe->fontMetrics().horizontalAdvance(QStringLiteral("18CB110000051")) + 8;
    EXPECT_GE(h->sectionSize(1), besoin);
    // Its title is drawn with its trailing spaces, centred: the column holds them too, or the title
    // is cut on its left ("° Créance").
    const QString titre = w->dsGrilleVisu->headerData(1, Qt::Horizontal).toString();
    // Checked before the width: without its ten trailing spaces the title would be narrower and
    // the next check would prove less.
    ASSERT_TRUE(titre.endsWith(QStringLiteral("          ")));
    EXPECT_GE(h->sectionSize(1), h->fontMetrics().horizontalAdvance(titre) + 8);
    // A second refresh, by the keyboard this time, since a refresh that resets the column widths
    // would only show after the first one.
    QTest::keyClick(w->DBGrid_VisuListe, Qt::Key_F5);
    QTest::qWait(20);
    EXPECT_GE(h->sectionSize(1), besoin);
    EXPECT_GE(h->sectionSize(1), h->fontMetrics().horizontalAdvance(titre) + 8);
    // "Prélèv." is a narrow centred column.
    EXPECT_EQ(w->dsGrilleVisu->headerData(10, Qt::Horizontal).toString(), QString::fromUtf8("Prélèv."));
    // The role holds the vertical alignment as well; the mask keeps the horizontal part, the one
    // compared.
    EXPECT_EQ(w->dsGrilleVisu->index(0, 10).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

// Another workstation holds the receivable: the cancellation says so in the program's words, logs
// why, and writes nothing.
TEST_F(Fenetres, ACancellationMeetingAnotherWorkstationSaysSoAndLogsWhy) {
    // The lock is real: a second connection holds the receivable's versions in an open transaction
    // while the window tries to cancel. The attempt waits, gives up, and must then leave the
    // receivable current, uncancelled and in the list.
    const auto id = creer();
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    w->Positionner(id);
    Poste autre;
    auto& cx = autre.dm->MyConnection();
    // FOR UPDATE keeps its row locks until the transaction ends, so nothing may commit on this
    // connection before the attempt is over.
    cx.Execute(QStringLiteral("START TRANSACTION"));
    cx.Execute(QStringLiteral("SELECT * FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1 FOR UPDATE").arg(id));
    // InnoDB waits 50 seconds for a lock by default; one second keeps the test short. The setting
    // belongs to a session, so it is made on the connection the window uses, not on the one
    // holding the lock.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    // Emptied just before the action, so a matching line can only come from this cancellation.
    poste.log.clear();
    boite.QueueAnswer(qor::mrYes);
    w->ActionSupprimer->trigger();
    // Ends the other transaction, and with it the lock, as soon as the attempt has returned.
    cx.Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(240));
    bool journalise = false;
    // One matching entry is enough, wherever it stands in the log: error level, the window's tag,
    // and a text that starts with the reason. The start is compared so that details may follow it.
    for (const auto& l : poste.log)
        journalise |= l.niveau == 'E' && l.tag == QStringLiteral("TfrmVisuCreances.Delete") &&
                      l.texte.startsWith(QString::fromUtf8(
                          "LEDR : Erreur à la suppression de la créance : \nun utilisateur est en train de la modifier."));
    EXPECT_TRUE(journalise);
    EXPECT_EQ(Texte(QStringLiteral("SELECT ANNULEE FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1 AND ARCHIVE = 'N'").arg(id)), "N");
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
}

// The server refuses the cancellation for a reason of its own: the user is told in the program's
// words (message 249), never the server's; the reason is logged and nothing is written.
TEST_F(Fenetres, ACancellationTheServerRefusesIsToldInTheProgramsWords) {
    const auto id = creer();
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    w->Positionner(id);
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // Created after creer, which inserts a version itself and would be refused too. Cancelling
    // writes a new version, so a trigger on that insert is enough to make the server refuse it.
    // SQLSTATE 45000 is the one MySQL reserves for errors raised by the user's own code.
    admin->Execute(QStringLiteral("CREATE TRIGGER ZZ_REFUS_ANNULATION BEFORE INSERT ON VERSIONS_CREANCES FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus du serveur'"));
    // Drops the trigger when the test ends, a failed ASSERT included, since that returns early.
    // Left in place it would refuse new versions in the tests that follow. It is declared after
    // admin, so it is destroyed first, while the connection is still open.
    struct Fin {
        std::unique_ptr<qor::db::Connection>& admin;
        ~Fin() { admin->Execute(QStringLiteral("DROP TRIGGER IF EXISTS ZZ_REFUS_ANNULATION")); }
    } fin{admin};
    poste.log.clear();
    // Emptied so that the number of messages can be checked exactly.
    boite.Clear();
    boite.QueueAnswer(qor::mrYes);
    w->ActionSupprimer->trigger();
    ASSERT_EQ(boite.Messages().size(), 2u);  // the question, then the failure
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(249));
    // The server's text may appear in none of the messages shown, the question included.
    for (const auto& m : boite.Messages()) EXPECT_FALSE(m.text.contains(QStringLiteral("refus du serveur"))) << m.text.toStdString();
    bool journalise = false;
    // The log is where the server's own words belong: the entry starts with the program's sentence
    // and contains the text raised by the trigger.
    for (const auto& l : poste.log)
        journalise |= l.niveau == 'E' && l.tag == QStringLiteral("TfrmVisuCreances.Delete") &&
                      l.texte.startsWith(QString::fromUtf8("LEDR : Erreur à la suppression de la créance.")) &&
                      l.texte.contains(QStringLiteral("refus du serveur"));
    EXPECT_TRUE(journalise);
    EXPECT_EQ(Texte(QStringLiteral("SELECT ANNULEE FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1 AND ARCHIVE = 'N'").arg(id)), "N");
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
}

// A creation the user cancels takes the list back to its first row, wherever it stood.
TEST_F(Fenetres, ACancelledCreationReturnsTheListToItsFirstRow) {
    const auto premiere = creer();
    creer(Currency::fromUnits(30));
    const auto derniere = creer(Currency::fromUnits(40));
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->dsGrilleVisu->rowCount(), 3);
    w->Positionner(derniere);
    ASSERT_EQ(w->GetIdCourant(), derniere);
    bool annulee = false;
    // The action opens a modal window and does not return until it closes, so the click has to
    // come from inside its event loop. The timer ticks there every 10 ms, finds the window once it
    // is up, and stops itself before clicking so that no later tick clicks again.
    QTimer attente;
    QObject::connect(&attente, &QTimer::timeout, [&] {
        if (auto* f = qobject_cast<TfrmDetailCreance*>(QApplication::activeModalWidget())) {
            attente.stop();
            f->btAnnuler->click();
            annulee = true;
        }
    });
    attente.start(10);
    w->ActionAjouter->trigger();
    // Needed if the window never opened: the timer would otherwise go on ticking after the action.
    attente.stop();
    // Shows that the creation window really came up and was cancelled; without it an action that
    // does nothing could pass the checks on the rows.
    ASSERT_TRUE(annulee);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 3);
    EXPECT_EQ(w->GetIdCourant(), premiere);
    EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 0);
}

// At 1000 pixels, the window's narrowest opening size, every title of the list reads whole, the
// debtor's that takes the grid's free width too.
TEST_F(Fenetres, TheListsTitlesReadWholeAtAThousandPixels) {
    creer();
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    w->resize(1000, 700);
    w->show();
    QTest::qWait(50);
    QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    // The titles as the header paints them: in bold when it highlights the selected row's sections.
    QFont police = h->font();
    police.setBold(h->highlightSections());
    const QFontMetrics fm(police);
    // The style keeps this margin on both sides of a title, hence twice.
    const int marges = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    // Starts at 1, leaving the first column out; the hidden ones are skipped too, as they have no
    // title to read.
    for (int c = 1; c < w->dsGrilleVisu->columnCount(); ++c) {
        if (h->isSectionHidden(c)) continue;
        const QString titre = w->dsGrilleVisu->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(h->sectionSize(c), qor::LargeurLigneTitre(fm, titre, h->defaultAlignment()) + marges) << titre.toStdString();
    }
    EXPECT_EQ(w->dsGrilleVisu->headerData(8, Qt::Horizontal).toString(), QString::fromUtf8("Responsable/débiteur"));
    // A column can be wide enough and still run out of view: its left edge plus its width must
    // stay within the visible part of the grid.
    EXPECT_LE(h->sectionViewportPosition(8) + h->sectionSize(8), h->viewport()->width()) << "the debtor's column is off the grid";
}

// A list the base cannot give is told in the program's words (message 315), the reason logged.
TEST_F(Fenetres, AListTheBaseCannotGiveIsToldAndLogged) {
    creer();
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    poste.log.clear();
    boite.Clear();
    // The receivables' table out of reach while the list reads it.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // Renaming makes the read fail on a missing table and loses nothing. It is done by a
    // connection other than the window's, and undone right after the refresh, before the checks.
    admin->Execute(QStringLiteral("RENAME TABLE CREANCES TO CREANCES_CACHE"));
    w->RefreshData();
    admin->Execute(QStringLiteral("RENAME TABLE CREANCES_CACHE TO CREANCES"));
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(315));
    bool journalise = false;
    // The list's tag and the start of the sentence identify the entry; the details that follow are
    // left free.
    for (const auto& l : poste.log)
        journalise |= l.tag == QStringLiteral("TfrmVisuCreances.RefreshData") &&
                      l.texte.startsWith(QString::fromUtf8("LEDR : Echec pendant le rafraîchissement des créances."));
    EXPECT_TRUE(journalise);
}

// A receivable the base cannot give: the detail window says so (message 316), logs why, and is not shown.
TEST_F(Fenetres, ADetailTheBaseCannotGiveIsToldAndNotShown) {
    const auto id = creer();
    TdmCreances dm(*poste.dm, College());
    poste.log.clear();
    boite.Clear();
    // The receivables' table out of reach while the window reads it (a time limit on the statements
    // would fail whichever statement came first, not always this read).
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("RENAME TABLE CREANCES TO CREANCES_CACHE"));
    // Starts at true, so the false expected below can only have come from the window.
    bool charge = true;
    // The table gets its name back on both ways out: in the catch before throwing again, and after
    // the block when nothing was thrown. A table left renamed would break the tests that come
    // next.
    try {
        TfrmDetailCreance f(dm, TfrmDetailCreance::Modification, 1, id, false);
        charge = f.Charge();
    } catch (...) {
        admin->Execute(QStringLiteral("RENAME TABLE CREANCES_CACHE TO CREANCES"));
        throw;
    }
    admin->Execute(QStringLiteral("RENAME TABLE CREANCES_CACHE TO CREANCES"));
    EXPECT_FALSE(charge);
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(316));
    bool journalise = false;
    for (const auto& l : poste.log)
        journalise |= l.texte.startsWith(QString::fromUtf8("LEDR : Echec à l'ouverture de la fenêtre détail de la créance."));
    EXPECT_TRUE(journalise);
}

// The detail window's help topic follows its caller and mode.
TEST_F(Fenetres, TheDetailWindowsHelpTopicFollowsCallerAndMode) {
    const auto id = creer();
    // The fourth case needs a receivable still pending. It is inserted directly, with ids of its
    // own, together with the version that carries its account and amount.
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ETABLISSEMENT_ID, ORIGINE, EN_ATTENTE, EXERCICE, "
                       "DATE_CREANCE) VALUES (990871, 'N990871', '0750002B', '2', 'O', 2018, '2018-06-01')"));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, NO_VERSION) "
                       "VALUES (991871, 990871, %1, 50, 1)").arg(comptes.divers));
    TdmCreances dm(*poste.dm, College());
    // Creating and modifying share a topic for caller 1, viewing has another, and modifying the
    // pending receivable for caller 0 has a third.
    const struct {
        TfrmDetailCreance::Mode mode;
        int appelant;
        std::int64_t creance;
        int aide;
    } cas[] = {{TfrmDetailCreance::Creation, 1, 0, 10231},
               {TfrmDetailCreance::Modification, 1, id, 10231},
               {TfrmDetailCreance::Visualisation, 1, id, 10235},
               {TfrmDetailCreance::Modification, 0, 990871, 10221}};
    for (const auto& c : cas) {
        TfrmDetailCreance f(dm, c.mode, c.appelant, c.creance, false);
        // The receivable is loaded before the topic is asked for, the creation with id 0 included.
        ASSERT_TRUE(f.Charge());
        EXPECT_EQ(f.Aide(), c.aide) << c.mode << " " << c.appelant;
    }
}

// The second argument of Extraire picks the writer: 1 gives XML, 0 a dBase table. The two are
// checked with a row to write, with a folder that does not exist, then with nothing to write,
// where they behave differently.
TEST_F(Fenetres, ExtractionWritesTheWholeFileOrSaysItCouldNot) {
    creer();
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ActionExtraire->isEnabled());
    QTemporaryDir dossier;
    EXPECT_TRUE(w->Extraire(dossier.path() + QStringLiteral("/liste.xml"), 1));
    EXPECT_TRUE(QFile::exists(dossier.path() + QStringLiteral("/liste.xml")));
    EXPECT_TRUE(w->Extraire(dossier.path() + QStringLiteral("/liste.dbf"), 0));
    // The folder "absent" is not created beforehand, so the file cannot be opened there: the
    // result is false, the user is told, and nothing appears on disk.
    EXPECT_FALSE(w->Extraire(dossier.path() + QStringLiteral("/absent/liste.xml"), 1));
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Création du fichier impossible. Extraction non effectuée."));
    EXPECT_FALSE(QFile::exists(dossier.path() + QStringLiteral("/absent/liste.xml")));

    // An empty selection: no XML file and no message; the dBase table is written empty.
    w->CbOrigine->setCurrentIndex(5);
    ASSERT_EQ(w->dsGrilleVisu->rowCount(), 0);
    // Cleared so that the check below on the absence of a message is not answered by the failure
    // just above.
    boite.Clear();
    EXPECT_FALSE(w->Extraire(dossier.path() + QStringLiteral("/vide.xml"), 1));
    EXPECT_FALSE(QFile::exists(dossier.path() + QStringLiteral("/vide.xml")));
    EXPECT_TRUE(boite.Messages().empty());
    EXPECT_TRUE(w->Extraire(dossier.path() + QStringLiteral("/vide.dbf"), 0));
    EXPECT_TRUE(QFile::exists(dossier.path() + QStringLiteral("/vide.dbf")));
}

// A full disk is told as such by either writer, and no file is left behind.
TEST_F(Fenetres, ExtractionOntoAFullDiskSaysTheDiskIsFull) {
    qor::file::testing::FullDisk disque;
    // Not every machine can offer a full disk; the test is then skipped with the reason rather
    // than failed.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    creer();
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    for (const int format : {1, 0}) {
        // Emptied for each format, so the message read after the second extraction cannot be the
        // one left by the first.
        boite.Clear();
        EXPECT_FALSE(w->Extraire(disque.filePath(format == 1 ? QStringLiteral("liste.xml") : QStringLiteral("liste.dbf")),
                                 format));
        EXPECT_EQ(boite.Last().text, QStringLiteral("Espace disque insuffisant")) << format;
        EXPECT_TRUE(disque.leftFiles().isEmpty()) << format;
    }
}

// The advanced selection: the conditions the dialog gives back filter the list and are shown in
// the memo; a cancelled dialog keeps the conditions the list had.
TEST_F(Fenetres, AdvancedSelectionFiltersTheListAndACancelKeepsTheConditions) {
    creer();
    creer(Currency::fromUnits(30));
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    int appels = 0;
    // Stands in for the dialog. The first call gives back one condition and OK. The second empties
    // the list it was handed and cancels: if the window took that list in spite of the cancel, the
    // conditions would be lost and the last checks would fail.
    w->SetEditeurConditions([&](TfrmVisuCreances&, qor::ConditionList& c) {
        ++appels;
        if (appels > 1) {
            c.clear();
            return static_cast<int>(qor::mrCancel);
        }
        // Amounts up to 50: of the receivables of 100 and 30, the second remains, hence the total
        // of 30.
        qor::objConditionSelection o;
        o.critere = 6;  // "Montant constaté"
        o.operateur = qor::opJusqua;
        o.valeur1 = QStringLiteral("50");
        c = {o};
        return static_cast<int>(qor::mrOk);
    });
    // This entry of the selection opens the dialog at once, so one call has already been counted
    // on the next line.
    w->cbSelection->setCurrentIndex(4);
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
    EXPECT_EQ(w->nbcTotal->GetValue(), Currency::fromUnits(30));
    // isHidden tells whether the widget itself was hidden, whether or not its window is on screen;
    // isVisible would also depend on the window.
    EXPECT_FALSE(w->mSelAvancee->isHidden());
    EXPECT_TRUE(w->mSelAvancee->toPlainText().startsWith(QString::fromUtf8("Montant constaté :")))
        << w->mSelAvancee->toPlainText().toStdString();
    EXPECT_TRUE(w->cbSearch->isHidden());
    // Back to "Tous": both rows return and the memo goes, but the condition is kept aside, as the
    // cancelled dialog below shows by filtering on it again.
    w->cbSelection->setCurrentIndex(0);
    EXPECT_TRUE(w->mSelAvancee->isHidden());
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 2);
    w->cbSelection->setCurrentIndex(4);
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(w->Conditions().size(), 1u);
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
}

// The print choice: a preset establishment is fixed; the quarters are offered for the pupils'
// receivables, and without any the dialog is not shown and message 321 says so; the chosen quarter
// and establishment reach the print query.
TEST_F(Fenetres, PrintChoiceFixesThePresetEstablishmentAndOffersThePupilsQuarters) {
    const QStringList etabs{QStringLiteral("0750001A - LYCEE AGENCE"), QStringLiteral("0750002B - COLLEGE VOLTAIRE")};
    {
        // A preset establishment and no pupils' receivables: the establishment cannot be changed,
        // the choice of quarter is disabled, and the quarter read back is 0.
        TfrmEditionCreances d(etabs, QString::fromLatin1(kCollege), false, {});
        EXPECT_EQ(d.windowTitle(), "Impression des créances");
        EXPECT_TRUE(d.rbUnEtab->isChecked());
        EXPECT_FALSE(d.rbTousEtabs->isEnabled());
        EXPECT_FALSE(d.cbEtab->isEnabled());
        EXPECT_EQ(d.EtablissementChoisi(), QString::fromLatin1(kCollege));
        EXPECT_FALSE(d.rgSelection->isEnabled());
        EXPECT_EQ(d.TrimestreChoisi(), 0);
    }
    {
        // No preset, and quarters 2 and 3 to choose from. The second line of the list gives
        // quarter 3, not its position; "all" gives 0 again for the quarter and an empty text for
        // the establishment.
        TfrmEditionCreances d(etabs, QString(), true, {2, 3});
        EXPECT_TRUE(d.rbTousEtabs->isChecked());
        EXPECT_TRUE(d.cbEtab->isHidden());
        EXPECT_EQ(d.EtablissementChoisi(), QString());
        EXPECT_TRUE(d.rbUnTrimestre->isChecked());
        d.cbTrimestre->setCurrentIndex(1);
        EXPECT_EQ(d.TrimestreChoisi(), 3);
        d.rbTousTrimestres->setChecked(true);
        EXPECT_TRUE(d.cbTrimestre->isHidden());
        EXPECT_EQ(d.TrimestreChoisi(), 0);
        d.rbUnEtab->setChecked(true);
        d.cbEtab->setCurrentIndex(0);
        // The line chosen reads "0750001A - LYCEE AGENCE"; what is handed back is the
        // establishment's id alone.
        EXPECT_EQ(d.EtablissementChoisi(), QString::fromLatin1(kAgence));
    }
    QString etab;
    // Starts at 9, a value no quarter has, so the 0 read afterwards shows that the call wrote it.
    int trimestre = 9;
    bool montre = false;
    // Pupils' receivables wanted, but an empty list of quarters: the call returns its own code
    // before running the dialog, which the function passed last would have recorded.
    EXPECT_EQ(TfrmEditionCreances::ShowCreateModal(etab, true, trimestre, etabs, {}, nullptr,
                                                   [&](TfrmEditionCreances&) { montre = true; return 1; }),
              TfrmEditionCreances::kSansTrimestre);
    EXPECT_FALSE(montre);
    EXPECT_EQ(trimestre, 0);

    // From the list: pupil receivables of quarters 2 and 3, the print of quarter 3 alone.
    const auto t2 = creer(Currency::fromUnits(20));
    const auto t3 = creer(Currency::fromUnits(35));
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    // Both receivables still have origin "2" here. The filter on the pupils' origin finds none, so
    // there is no quarter to offer and the print stops with message 321.
    w->CbOrigine->setCurrentIndex(1);
    w->Print();
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(321));
    Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '1', TRIMESTRE_ID = 2 WHERE CREANCE_ID = %1").arg(t2));
    Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '1', TRIMESTRE_ID = 3 WHERE CREANCE_ID = %1").arg(t3));
    // The two updates went straight to the base, so the list has to read it again.
    w->RefreshData();
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 2);
    QStringList offerts;
    // Plays the user: notes the quarters offered, chooses the 3 and returns 1 to accept. Offered
    // quarters come from the receivables listed, here 2 and 3.
    w->SetExecuteurEdition([&](TfrmEditionCreances& d) {
        for (int i = 0; i < d.cbTrimestre->count(); ++i) offerts << d.cbTrimestre->itemText(i);
        d.cbTrimestre->setCurrentIndex(d.cbTrimestre->findText(QStringLiteral("3")));
        return 1;
    });
    int apercus = 0;
    w->SetApercu([&](qor::report::Report&) { ++apercus; });
    w->Print();
    EXPECT_EQ(offerts, (QStringList{"2", "3"}));
    EXPECT_EQ(apercus, 1);
    // The print query is still open after the print, so its rows show what the report was given:
    // the receivable of quarter 3 and not that of quarter 2.
    auto& q = *w->Module().qrImpression;
    QStringList lus;
    for (q.First(); !q.Eof(); q.Next()) lus << q.FieldByName(QStringLiteral("CREANCE_ID")).AsString();
    EXPECT_EQ(lus, QStringList{QString::number(t3)});
    // A cancelled choice prints nothing.
    w->SetExecuteurEdition([](TfrmEditionCreances&) { return 0; });
    w->Print();
    EXPECT_EQ(apercus, 1);
}

// The report printed from the list: the filters in force under the establishment, the delay and
// recovery/direct-debit columns, a total per account when sorted by account, and nothing left on
// a receivable collected beyond its amount. "Extraire" is in the window's own menu.
TEST_F(Fenetres, TheReportShowsTheFiltersTheDelayAndATotalPerAccount) {
    TdmCreances dm(*poste.dm, College());
    SaisieCreance s;
    s.etablissementId = QString::fromLatin1(kCollege);
    s.origine = QStringLiteral("2");
    s.compteId = comptes.divers;
    s.montant = Currency::fromUnits(100);
    s.reference = QStringLiteral("LOCATION");
    s.debiteur = QStringLiteral("MAIRIE");
    dm.CreerCreance(s);
    s.montant = Currency::fromUnits(30);
    s.reference = QStringLiteral("PHOTOCOPIES");
    const auto trop = dm.CreerCreance(s);
    // 45 collected on 30: a plain subtraction would leave -15.00, and with the other receivable's
    // 100 would make a total of 85.00. These are the two figures looked for, and not found, at the
    // end.
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 45 WHERE CREANCE_ID = %1").arg(trop));

    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->OwnMenus().isEmpty());
    EXPECT_TRUE(w->OwnMenus().value(0)->actions().contains(w->ActionExtraire));
    // An origin is chosen so that the report has a filter to show; its label is then searched for
    // in the printed text.
    w->CbOrigine->setCurrentIndex(2);
    // This sort is the one by account, which brings the subtotals: "TOTAL COMPTE" is expected
    // because of it.
    w->cbTri->setCurrentIndex(1);
    w->SetExecuteurEdition([](TfrmEditionCreances&) { return 1; });
    QString texte;
    // Takes the place of the preview. The report is rendered and turned into plain text, so the
    // checks can search for words without looking at the layout.
    w->SetApercu([&](qor::report::Report& r) { texte = r.render()->textDump(); });
    w->Print();
    ASSERT_FALSE(texte.isEmpty());
    // The headings wider than their column print on two lines.
    for (const QString& attendu : {QString::fromUtf8("Délai"), QStringLiteral("paiement"), QStringLiteral("Recouv./"),
                                   QString::fromUtf8("Prélev."), QStringLiteral("ORIGINE"), w->CbOrigine->currentText(),
                                   QStringLiteral(" TOTAL COMPTE "), QStringLiteral("TOTAL GENERAL")})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("DEBITEUR :")));  // no debtor chosen
    // 100 left on the first, nothing on the second: no negative remainder, no 85.00 total.
    EXPECT_FALSE(texte.contains(QStringLiteral("-15.00"))) << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("85.00"))) << texte.toStdString();
}

// Visualisation from the list moves through the list (buttons and keys) and leaves the list on the
// row the user stopped at; "Suivant" saves, then shows the next receivable or closes at the end.
TEST_F(Fenetres, DetailWindowMovesThroughTheListAndSuivantSavesThenGoesOn) {
    const auto a = creer(Currency::fromUnits(10));
    const auto b = creer(Currency::fromUnits(20));
    const auto c = creer(Currency::fromUnits(30));
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    w->Positionner(a);
    // Keeps the amount shown after each move. With 10, 20 and 30 in the list, the expected run is
    // 10 on opening, 30 on the last row, 30 again when "next" has nowhere to go, and 20 after the
    // Up key.
    std::vector<Currency> vus;
    w->SetVisualiseur([&](TfrmDetailCreance& f) {
        EXPECT_FALSE(f.dbNavigator->isHidden());
        EXPECT_FALSE(f.btOK->isVisible());
        vus.push_back(f.edMontant->GetValue());
        f.btDernier->click();
        vus.push_back(f.edMontant->GetValue());
        f.btSuivantNav->click();  // already on the last row
        vus.push_back(f.edMontant->GetValue());
        // Sent straight to the window, so the key is handled whichever field has the focus and
        // even if the window is not active.
        QKeyEvent haut(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(&f, &haut);
        vus.push_back(f.edMontant->GetValue());
        EXPECT_EQ(f.CreanceId(), b);
    });
    w->ActionVisualiser->trigger();
    EXPECT_EQ(vus, (std::vector<Currency>{Currency::fromUnits(10), Currency::fromUnits(30), Currency::fromUnits(30),
                                          Currency::fromUnits(20)}));
    // The list has followed the window: it opened on the first receivable and stands on the
    // second, where the user stopped.
    EXPECT_EQ(w->GetIdCourant(), b);

    // "Suivant" in modification: saves, shows the next one; at the end saves and closes with OK.
    TdmCreances dm(*poste.dm, College());
    TfrmDetailCreance m(dm, TfrmDetailCreance::Modification, 1, a, false);
    std::vector<std::int64_t> file{b};
    // The window asks this function for the receivable to show next; 0 means there is none left.
    // Each call takes one id off the queue, so it must be called once per move.
    m.SetSuivante([&]() -> std::int64_t {
        if (file.empty()) return 0;
        const auto id = file.front();
        file.erase(file.begin());
        return id;
    });
    EXPECT_FALSE(m.btSuivant->isHidden());
    m.edMontant->SetValue(Currency::fromUnits(11));
    // Saves 11 on the first receivable, then asks for the next and loads it in the same window.
    // The result is still 0, as the window has not been closed.
    m.Suivant();
    EXPECT_EQ(m.CreanceId(), b);
    EXPECT_EQ(m.edMontant->GetValue(), Currency::fromUnits(20));
    EXPECT_EQ(m.result(), 0);
    m.edMontant->SetValue(Currency::fromUnits(21));
    // The queue is empty now: the 21 is saved first, then the answer 0 closes the window as
    // accepted.
    m.Suivant();
    EXPECT_EQ(m.result(), QDialog::Accepted);
    // One text for the three current amounts, in the order of their ids. The third must still be
    // 30.00, as the window did not go that far.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CAST(MONTANT_TOTAL AS DECIMAL(10,2)) ORDER BY CREANCE_ID) "
                                   "FROM VERSIONS_CREANCES WHERE ARCHIVE = 'N' AND CREANCE_ID IN (%1, %2, %3)")
                        .arg(a).arg(b).arg(c)),
              "11.00,21.00,30.00");
    // A refused save stays on the receivable.
    TfrmDetailCreance r(dm, TfrmDetailCreance::Modification, 1, c, false);
    // Without a reference the save is refused, so the next receivable must not even be asked for:
    // with a queue like the one above, asking would already have used it up.
    bool demande = false;
    r.SetSuivante([&]() -> std::int64_t { demande = true; return a; });
    r.edReference->clear();
    r.Suivant();
    EXPECT_FALSE(demande);
    EXPECT_EQ(r.CreanceId(), c);
}

// "Voir Créances" at the agency follows the main window's entry; elsewhere the user's access.
TEST(VoirCreances, VisibilityFollowsTheEntryAtTheAgencyAndTheAccessElsewhere) {
    const struct {
        bool agence, visible, active;
        qor::TFormMode niveau;
        bool attendu;
    } cas[] = {
        {true, true, true, qor::fmNone, true},       {true, true, false, qor::fmReadWrite, false},
        {true, false, true, qor::fmReadWrite, false}, {false, false, false, qor::fmReadOnly, true},
        {false, true, true, qor::fmNone, false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(CreancesVisibles(c.agence, c.visible, c.active, c.niveau), c.attendu)
            << c.agence << c.visible << c.active << static_cast<int>(c.niveau);
}

// Direct debit of a pupil receivable: offered on a school-fee account of an establishment that
// practises it, the pupils whose debtor accepts it, the debtor shown, a delay refused with it; the
// list flags the receivable and the modification finds the pupil again.
TEST_F(Fenetres, PupilReceivableByDirectDebitTakesAnEligiblePupilAndNoDelay) {
    // Direct debit has to be practised by the establishment before it can be offered; the last
    // line of the test puts the setting back for the others.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    // Removes rows an earlier test may have left under the same ids, or the inserts would collide.
    // Pupils go before the debtors they refer to, and are inserted after them.
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID IN (990012, 990013)"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID IN (990012, 990013)"));
    // Debtor D12 accepts direct debit since the start of 2018, D13 does not. Each has one pupil,
    // so of the two pupils the list must offer 00012 alone.
    Sql(QString::fromUtf8("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, OK_POUR_PRELEVER, "
                          "DEBUT_PRELEV) VALUES (990012, '0750002B', 'D12', 'MARTIN', 'Paul', 'O', '2018-01-01'), "
                          "(990013, '0750002B', 'D13', 'DURAND', 'Eve', 'N', NULL)"));
    Sql(QString::fromUtf8("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, DEBITEUR_ID) VALUES "
                          "(990012, '0750002B', '00012', 'MARTIN', 'Léa', 990012), "
                          "(990013, '0750002B', '00013', 'DURAND', 'Jean', 990013)"));
    TdmCreances dm(*poste.dm, College());
    std::int64_t id = 0;
    {
        TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        // The same window is prepared twice. On account 41192 the direct-debit group is there but
        // cannot be ticked; on 41191, the school-fee account, it can.
        f.Preparer(QString::fromLatin1(kCollege), QStringLiteral("1"), comptes.divers);
        EXPECT_FALSE(f.gbPrelevement->isHidden());
        EXPECT_FALSE(f.cbPrelevement->isEnabled());  // no school-fee account
        f.Preparer(QString::fromLatin1(kCollege), QStringLiteral("1"), comptes.frais);
        ASSERT_TRUE(f.cbPrelevement->isEnabled());
        f.cbPrelevement->setChecked(true);
        ASSERT_EQ(f.cbNumEleve->count(), 1);
        EXPECT_EQ(f.cbNumEleve->itemText(0), QString::fromUtf8("00012 - MARTIN Léa"));
        // Choosing the pupil fills the debtor from the base; the test types none, and the save
        // goes through with it.
        f.cbNumEleve->setCurrentIndex(0);
        EXPECT_EQ(f.edDebiteur->text(), "D12 - MARTIN Paul");
        f.edMontant->SetValue(Currency::fromUnits(90));
        f.edReference->setText(QStringLiteral("PENSION"));
        f.chkDelai->setChecked(true);
        f.dtDelai->setDate(QDate(2018, 7, 1));
        // Everything else is filled in, so the delay alone explains the refusal; unticking it is
        // enough for the next save to pass, although the date stays in its field.
        EXPECT_FALSE(f.Enregistrer());
        EXPECT_EQ(boite.Last().text, QString::fromUtf8("Le délai de paiement n'a pas d'objet pour une créance soumise à prélèvement."));
        f.chkDelai->setChecked(false);
        ASSERT_TRUE(f.Enregistrer()) << boite.Last().text.toStdString();
        id = f.CreanceId();
    }
    EXPECT_EQ(Texte(QStringLiteral("SELECT NUMERO_ELEVE FROM CREANCES WHERE CREANCE_ID = %1").arg(id)), "00012");
    // Read through the list's own query with no filter set. DisplayText is the text shown to the
    // user, "Oui".
    dm.CreancesGrilleVisu({});
    ASSERT_FALSE(dm.qrGrilleVisu.IsEmpty());
    EXPECT_EQ(dm.qrGrilleVisu.FieldByName(QStringLiteral("OK_POUR_PRELEVER")).DisplayText(), "Oui");
    {
        TfrmDetailCreance m(dm, TfrmDetailCreance::Modification, 1, id, false);
        ASSERT_TRUE(m.Charge());
        // The tick and the pupil are found again from what was stored, in a window that knows only
        // the receivable's id.
        EXPECT_TRUE(m.cbPrelevement->isChecked());
        EXPECT_EQ(m.cbNumEleve->currentText(), QString::fromUtf8("00012 - MARTIN Léa"));
        // Moved to an account without school fees: no direct debit any more.
        m.cbCompte->setCurrentIndex(-1);
        EXPECT_FALSE(m.cbPrelevement->isChecked());
    }
    // A second one for the pupil in the same quarter: asked, No keeps it unsaved, Yes saves it.
    {
        // Same pupil and same quarter as the receivable saved above, with another amount and
        // reference: these do not make it a different case, and the question is asked.
        TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
        f.Preparer(QString::fromLatin1(kCollege), QStringLiteral("1"), comptes.frais);
        f.cbPrelevement->setChecked(true);
        f.cbNumEleve->setCurrentIndex(0);
        f.edMontant->SetValue(Currency::fromUnits(15));
        f.edReference->setText(QStringLiteral("VOYAGE"));
        boite.QueueAnswer(qor::mrNo);
        EXPECT_FALSE(f.Enregistrer());
        // Non-breaking spaces are turned into plain ones and the ends trimmed, so the comparison
        // bears on the words and not on the spacing.
        EXPECT_EQ(boite.Last().text.trimmed().replace(QChar(0xA0), QLatin1Char(0x20)).toStdString(),
                  "Il existe déjà une créance à prélever pour cet élève et ce trimestre. Confirmez-vous ?");
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 1);
        // The same window is used again after the "No": what was entered is still in it, so a
        // second save with "Yes" is enough.
        boite.QueueAnswer(qor::mrYes);
        EXPECT_TRUE(f.Enregistrer());
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 2);
    }
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750002B'"));
}

// A received pupil receivable shows its pupil read-only, by number and name, and his debtor; a move
// off the school-fee account clears the direct debit and a move back reads it again.
TEST_F(Fenetres, ReceivedPupilReceivableShowsItsPupilReadOnly) {
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID = 990012"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID = 990012"));
    Sql(QString::fromUtf8("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, OK_POUR_PRELEVER, "
                          "DEBUT_PRELEV) VALUES (990012, '0750002B', 'D12', 'MARTIN', 'Paul', 'O', '2018-01-01')"));
    Sql(QString::fromUtf8("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, DEBITEUR_ID) VALUES "
                          "(990012, '0750002B', '00012', 'MARTIN', 'Léa', 990012)"));
    const auto id = creer(Currency::fromUnits(90));
    // creer makes a hand-entered receivable of origin "2". This turns it into a received one: the
    // pupils' origin, no entry number, a pupil's number and a quarter. The version is then moved
    // to the school-fee account, without which there would be no direct debit to show.
    Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '1', NUMERO_SAISIE = NULL, NUMERO_ELEVE = '00012', TRIMESTRE_ID = 3, "
                       "DATE_CREANCE = '2018-04-02' WHERE CREANCE_ID = %1").arg(id));
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET COMPTE_CG_ID = %1 WHERE CREANCE_ID = %2").arg(comptes.frais).arg(id));
    TdmCreances dm(*poste.dm, College());
    TfrmDetailCreance m(dm, TfrmDetailCreance::Modification, 1, id, false);
    ASSERT_TRUE(m.Charge());
    // Ticked but disabled: the direct debit is shown for information. The pupil is in the
    // read-only field, and the list used for hand-entered receivables is hidden.
    EXPECT_TRUE(m.cbPrelevement->isChecked());
    EXPECT_FALSE(m.cbPrelevement->isEnabled());
    EXPECT_TRUE(m.cbNumEleve->isHidden());
    EXPECT_FALSE(m.edNumEleve->isHidden());
    EXPECT_TRUE(m.edNumEleve->isReadOnly());
    EXPECT_EQ(m.edNumEleve->text(), QString::fromUtf8("00012 - MARTIN Léa"));
    EXPECT_EQ(m.edDebiteurEleve->text(), "D12 MARTIN Paul");
    EXPECT_EQ(m.edDebiteur->text(), "MAIRIE");  // the version's name is left as it is
    // Moving to 41192 clears the tick and the pupil's debtor at once, before a save is tried; the
    // save is then refused, as this account is neither a school-fee nor a litigation one.
    m.cbCompte->setCurrentIndex(m.cbCompte->findText(QStringLiteral("41192"), Qt::MatchStartsWith));
    EXPECT_FALSE(m.cbPrelevement->isChecked());
    EXPECT_EQ(m.edDebiteurEleve->text(), QString());
    EXPECT_FALSE(m.Enregistrer());
    EXPECT_EQ(boite.Last().text,
              QString::fromUtf8("Le compte de liaison doit être un compte de frais scolaire ou un compte de contentieux."));
    // Back on 41191, the tick and the pupil return without reloading the window.
    m.cbCompte->setCurrentIndex(m.cbCompte->findText(QStringLiteral("41191"), Qt::MatchStartsWith));
    EXPECT_TRUE(m.cbPrelevement->isChecked());
    EXPECT_EQ(m.edNumEleve->text(), QString::fromUtf8("00012 - MARTIN Léa"));
    // Still the version written at creation: the refused save added none.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(id)), 1);
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750002B'"));
}

// A receivable sent to the online-payment service and moved to a litigation account: the user is
// told to send the receivables again, and the change is saved; moved without having been sent, or
// where online payment is not offered, nothing is said.
TEST_F(Fenetres, ALitigatedReceivableSentOnlineIsToBeSentAgain) {
    // The college's litigation account, open to its receivables.
    Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990003, 'CREET')"));
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    // The account the receivables start from is opened to online payment as well as the
    // establishment; the litigation account they move to is not touched.
    Sql(QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = %1").arg(comptes.divers));
    const QString avertissement = QString::fromUtf8("Veuillez effectuer un nouveau transfert des créances vers le téléservice de paiement.");
    // The warning needs both facts: sent and online payment offered. The two other cases drop one
    // of them in turn.
    const struct {
        bool transferee, telepaiement, averti;
    } cas[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    TdmCreances dm(*poste.dm, College());
    for (const auto& c : cas) {
        const auto id = creer();
        // Marks the receivable's version as sent, by a row built from the version itself. MOD is
        // worked out before the addition, so the transfer's id stays between 990990 and 990996.
        if (c.transferee)
            Sql(QStringLiteral("INSERT INTO TRANSFERTS_TP (TRANSFERT_CG_ID, VERSION_CREANCE_ID) SELECT 990990 + CREANCE_ID MOD 7, "
                               "VERSION_CREANCE_ID FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1").arg(id));
        // Set before the window is built and loaded, so the window works with the setting of its
        // own case.
        Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = '%1' WHERE ETABLISSEMENT_ID = '0750002B'")
                .arg(c.telepaiement ? QLatin1Char('O') : QLatin1Char('N')));
        TfrmDetailCreance m(dm, TfrmDetailCreance::Modification, 1, id, false);
        ASSERT_TRUE(m.Charge());
        const int i = m.cbCompte->findText(QStringLiteral("41193"), Qt::MatchStartsWith);
        ASSERT_GE(i, 0);
        m.cbCompte->setCurrentIndex(i);
        // The box keeps the messages of the previous cases, so the search below starts from the
        // number it held just before this save. Otherwise the warning of the first case would be
        // found again in the two others.
        const std::size_t avant = boite.Messages().size();
        EXPECT_TRUE(m.Enregistrer()) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        bool vu = false;
        for (std::size_t k = avant; k < boite.Messages().size(); ++k) vu |= boite.Messages()[k].text == avertissement;
        EXPECT_EQ(vu, c.averti) << c.transferee << c.telepaiement;
        // Checked in the three cases: the warning informs and does not block, so the receivable is
        // on the litigation account whether or not it was shown.
        EXPECT_EQ(Entier(QStringLiteral("SELECT V.COMPTE_CG_ID FROM VERSIONS_CREANCES V WHERE V.CREANCE_ID = %1 AND V.ARCHIVE = 'N'")
                             .arg(id)),
                  comptes.contentieux);
    }
    // Puts the setting back and empties the transfers, for the tests that follow.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql(QStringLiteral("DELETE FROM TRANSFERTS_TP"));
}

// Two workstations open the same receivable; A saves first. B's save is refused with 229 and writes
// nothing, the window staying open; B opens it again, types again and saves: accepted. The version
// check holds for what goes into a new version; the pupil of a hand-entered pupil receivable and the
// account of a pending one, written outside a new version, are compared under lock too.
TEST_F(Fenetres, TheLaterOfTwoSavesOfAReceivableIsRefusedThenAcceptedAfterAReload) {
    // The college's litigation account, open to its receivables.
    Sql(QStringLiteral("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990003, 'CREET')"));
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID IN (990012, 990014, 990015)"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID IN (990012, 990014, 990015)"));
    Sql(QString::fromUtf8("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, OK_POUR_PRELEVER, "
                          "DEBUT_PRELEV) VALUES (990012, '0750002B', 'D12', 'MARTIN', 'Paul', 'O', '2018-01-01'), "
                          "(990014, '0750002B', 'D14', 'PETIT', 'Luc', 'O', '2018-01-01'), "
                          "(990015, '0750002B', 'D15', 'ROUX', 'Ana', 'O', '2018-01-01')"));
    Sql(QString::fromUtf8("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, PRENOM, DEBITEUR_ID) VALUES "
                          "(990012, '0750002B', '00012', 'MARTIN', 'Léa', 990012), "
                          "(990014, '0750002B', '00014', 'PETIT', 'Tom', 990014), "
                          "(990015, '0750002B', '00015', 'ROUX', 'Zoé', 990015)"));
    Poste autre;
    // Two modules on two connections, as two workstations would have; one connection could not
    // show a conflict between sessions.
    TdmCreances dmA(*poste.dm, College()), dmB(*autre.dm, College());
    using Saisie = std::function<void(TfrmDetailCreance&)>;
    // Builds an entry to play later on a window. The amount is captured by value, because the
    // function returned is called long after this one has ended; the two builders below do the
    // same with the number.
    const auto montant = [](int euros) -> Saisie {
        return [euros](TfrmDetailCreance& f) { f.edMontant->SetValue(Currency::fromUnits(euros)); };
    };
    const auto compte = [](const char* numero) -> Saisie {
        return [numero](TfrmDetailCreance& f) {
            f.cbCompte->setCurrentIndex(f.cbCompte->findText(QString::fromLatin1(numero), Qt::MatchStartsWith));
        };
    };
    const auto eleve = [](const char* numero) -> Saisie {
        return [numero](TfrmDetailCreance& f) {
            f.cbNumEleve->setCurrentIndex(f.cbNumEleve->findText(QString::fromLatin1(numero), Qt::MatchStartsWith));
        };
    };
    const Saisie reference = [](TfrmDetailCreance& f) { f.edReference->setText(QStringLiteral("LOCATION SALLE")); };
    const auto divers = [this] { return creer(); };
    // Made like the others, then marked as pending in the base, before a window loads it.
    const auto enAttente = [this] {
        const auto id = creer();
        Sql(QStringLiteral("UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID = %1").arg(id));
        return id;
    };
    // Created through A's module with direct debit and a pupil, which makes it a hand-entered
    // pupil receivable, so its pupil can still be changed in the window.
    const auto pupille = [this, &dmA] {
        SaisieCreance s;
        s.etablissementId = QString::fromLatin1(kCollege);
        s.origine = QStringLiteral("1");
        s.compteId = comptes.frais;
        s.montant = Currency::fromUnits(90);
        s.reference = QStringLiteral("PENSION");
        s.prelevement = true;
        s.numeroEleve = QStringLiteral("00012");
        return dmA.CreerCreance(s);
    };
    // One case: how to make the receivable, the caller the windows are opened for, and what A then
    // B enter. In the second case they change different fields and B is refused all the same: the
    // two entries are not merged. The pending receivable is opened for caller 0, the others for
    // caller 1.
    const struct Cas {
        const char* quoi;
        std::function<std::int64_t()> creerLa;
        int appelant;
        Saisie a, b;
    } cas[] = {
        {"both the amount", divers, 1, montant(80), montant(70)},
        {"A the reference, B the amount", divers, 1, reference, montant(70)},
        {"a pending one's account on both", enAttente, 0, compte("41193"), compte("41191")},
        {"a pupil receivable's pupil on both", pupille, 1, eleve("00014"), eleve("00015")},
    };
    // The whole state of the receivable as text, one line per version in order: pupil, amount
    // collected, version number, archive flag, account, amount and reference. A write that makes
    // no new version shows as well, which the last two cases need.
    const auto etat = [](std::int64_t id) {
        return ledrin_test::Lignes(QStringLiteral("SELECT CONCAT_WS('|', C.NUMERO_ELEVE, C.MONTANT_REALISE, V.NO_VERSION, V.ARCHIVE, "
                                     "V.COMPTE_CG_ID, V.MONTANT_TOTAL, V.REFERENCE) FROM CREANCES C JOIN VERSIONS_CREANCES V "
                                     "ON V.CREANCE_ID = C.CREANCE_ID WHERE C.CREANCE_ID = %1 ORDER BY V.NO_VERSION")
                          .arg(id));
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        const std::int64_t id = k.creerLa();
        const QString avant = etat(id);
        TfrmDetailCreance a(dmA, TfrmDetailCreance::Modification, k.appelant, id, false);
        TfrmDetailCreance b(dmB, TfrmDetailCreance::Modification, k.appelant, id, false);
        // Both windows read the receivable before either saves; loaded after A's save, B would
        // have nothing to be refused for.
        ASSERT_TRUE(a.Charge() && b.Charge());
        k.a(a);
        ASSERT_TRUE(a.Enregistrer()) << boite.Last().text.toStdString();
        const QString apresA = etat(id);
        // A's save must have changed what etat shows, or the comparison after B's refusal would
        // prove nothing.
        ASSERT_NE(apresA, avant);
        k.b(b);
        boite.Clear();
        EXPECT_FALSE(b.Enregistrer());
        ASSERT_FALSE(boite.Messages().empty());
        EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(229));
        // The state is exactly what A left: no version added, no field changed, including those
        // written outside a version.
        EXPECT_EQ(etat(id), apresA);
        // The refusal must also end B's transaction, or the locks taken for the comparison would
        // stay on the receivable.
        EXPECT_FALSE(autre.dm->InTransaction());

        // A new window, loaded after A's save, so its starting point is A's version. The same
        // entry is then accepted, which shows that the refusal came from the outdated reading and
        // not from the value: in the first case 70 finally replaces A's 80.
        TfrmDetailCreance encore(dmB, TfrmDetailCreance::Modification, k.appelant, id, false);
        ASSERT_TRUE(encore.Charge());
        k.b(encore);
        ASSERT_TRUE(encore.Enregistrer()) << boite.Last().text.toStdString();
        EXPECT_NE(etat(id), apresA);
    }
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750002B'"));
}
