// The market panel, the split dialog and its line dialog driven as a user would: the panel's states
// and account rule, the line's checks in order with the threshold question and refusal, headings and
// procedures created on the spot (or refused), and the split's proposal, cycling, bounds and checks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>
#include <functional>

#include "db/testing/printers.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/detail_window.h"
#include "pilvo/market/tests/market_fixture.h"
#include "pilvo/market/ui/market_line_dialog.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::market;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_market_windows"); }

db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

Currency montant(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

class MarketWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        SemerMarche(base());
        SemerUtilisateursMarche(base());
        base().Execute("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = 600 WHERE NOMENCLATURE_MARCHE_ID = 1");
        state = std::make_unique<ProgramState>();
    }
    void TearDown() override {
        LibererUtilisateurCourant();
        state.reset();
    }
    // The user of the session the dialogs read (their context comes from the program's state).
    void connecter(int utilisateur) { InstallerUtilisateurCourant(UtilisateurMarche(utilisateur)); }

    // Runs the steps, one per modal dialog as it shows; a step may open the next dialogs itself.
    void onDialogs(std::vector<std::function<void(QDialog&)>> steps) {
        auto remaining = std::make_shared<std::vector<std::function<void(QDialog&)>>>(std::move(steps));
        auto tick = std::make_shared<std::function<void()>>();
        *tick = [remaining, tick] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->property("qorTestVu").toBool()) {
                if (!remaining->empty()) QTimer::singleShot(10, *tick);
                return;
            }
            d->setProperty("qorTestVu", true);
            auto step = remaining->front();
            remaining->erase(remaining->begin());
            if (!remaining->empty()) QTimer::singleShot(10, *tick);
            step(*d);
        };
        QTimer::singleShot(0, *tick);
    }
    static TfrmDetailAffectationMarche& ligne(QDialog& d) {
        auto* l = dynamic_cast<TfrmDetailAffectationMarche*>(&d);
        if (l == nullptr) throw std::logic_error("not the line dialog");
        return *l;
    }
    // Chooses the heading and procedure by their position, types the amount, then presses the button.
    static void saisir(QDialog& d, int rubrique, int procedure, const QString& m, QPushButton* (*bouton)(TfrmDetailAffectationMarche&)) {
        TfrmDetailAffectationMarche& l = ligne(d);
        if (rubrique >= 0) l.cbRubriques->setCurrentIndex(rubrique);
        if (procedure >= 0) l.cbProcedures->setCurrentIndex(procedure);
        l.ncMontant->clear();
        QTest::keyClicks(l.ncMontant, m);
        QTest::mouseClick(bouton(l), Qt::LeftButton);
    }
    static QPushButton* ok(TfrmDetailAffectationMarche& l) { return l.btOk; }
    static QPushButton* appliquer(TfrmDetailAffectationMarche& l) { return l.BtAppliquer; }

    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

QStringList textes(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

}  // namespace

// What the panel's box and button allow in each access, and what each change tells its window.
// Laid out in a dialog's layout, the panel keeps the height its box and button need.
TEST_F(MarketWindows, ThePanelKeepsItsHeightInALayout) {
    QWidget hote;
    auto* l = new QVBoxLayout(&hote);
    auto* p = new TPanelMarche(&hote);
    l->addWidget(p);
    l->addStretch(1);
    hote.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hote));
    EXPECT_GE(p->height(), 36);
    EXPECT_TRUE(p->rect().contains(p->Detail->geometry()));
}

TEST_F(MarketWindows, PanelStatesAndAccountRule) {
    TPanelMarche p;
    p.show();
    QSignalSpy changes(&p, &TPanelMarche::OnIsMarcheChange);
    QSignalSpy details(&p, &TPanelMarche::OnbtDetailClick);
    EXPECT_EQ(p.Acces(), TPanelMarche::AMAJ);
    EXPECT_EQ(p.cbMarche->text(), QStringLiteral("Marché"));
    EXPECT_EQ(p.Detail->text(), QStringLiteral("Détail ..."));
    EXPECT_FALSE(p.Detail->isEnabled());
    EXPECT_EQ(p.height(), 36);
    EXPECT_GE(p.width(), 150);
    // The box's text whole, the button past it and inside the panel.
    const auto entiers = [&p] {
        EXPECT_GE(p.cbMarche->width(), p.cbMarche->sizeHint().width());
        EXPECT_GT(p.Detail->x(), p.cbMarche->geometry().right());
        EXPECT_GE(p.Detail->width(), p.Detail->sizeHint().width());
        EXPECT_LT(p.Detail->geometry().right(), p.width());
    };
    entiers();

    QTest::mouseClick(p.cbMarche, Qt::LeftButton);
    EXPECT_TRUE(p.GetIsMarche());
    EXPECT_TRUE(p.Detail->isEnabled());
    EXPECT_EQ(changes.count(), 1);
    QTest::mouseClick(p.Detail, Qt::LeftButton);
    EXPECT_EQ(details.count(), 1);
    p.SetIsMarche(true);  // no change: nothing told
    EXPECT_EQ(changes.count(), 1);

    const struct {
        TPanelMarche::TAccesMarche acces;
        bool coche;
        bool boite, detail, cocheApres;
    } cas[] = {{TPanelMarche::AVisu, true, false, true, true},  {TPanelMarche::AVisu, false, false, false, false},
               {TPanelMarche::AMAJ, true, true, true, true},    {TPanelMarche::AMAJ, false, true, false, false},
               {TPanelMarche::ANone, true, false, false, false}, {TPanelMarche::ANone, false, false, false, false}};
    for (const auto& c : cas) {
        p.SetAcces(TPanelMarche::AMAJ);
        p.SetIsMarche(c.coche);
        p.SetAcces(c.acces);
        EXPECT_EQ(p.cbMarche->isEnabled(), c.boite) << c.acces << c.coche;
        EXPECT_EQ(p.Detail->isEnabled(), c.detail) << c.acces << c.coche;
        EXPECT_EQ(p.GetIsMarche(), c.cocheApres) << c.acces << c.coche;
    }

    // An account -1 unticks the box and tells the window.
    p.SetAcces(TPanelMarche::AMAJ);
    p.SetIsMarche(true);
    const int avant = changes.count();
    EXPECT_FALSE(p.CompteReferenceAutorise(-1));
    EXPECT_FALSE(p.GetIsMarche());
    EXPECT_EQ(changes.count(), avant + 1);
    EXPECT_TRUE(p.CompteReferenceAutorise(6061));
    EXPECT_FALSE(p.CompteAutorise(424242));

    // Resized, the button keeps to the right and both stay centred in the height.
    p.resize(300, 60);
    EXPECT_EQ(p.Detail->pos(), QPoint(300 - 5 - p.Detail->width(), 20));
    EXPECT_EQ(p.cbMarche->y(), 24);
    p.resize(150, 36);  // no narrower than its box and button need
    entiers();
}

// A new line: nothing chosen, the proposal shown; then the checks in their order, and the threshold
// refused to an ordinary user while the line stays as typed.
TEST_F(MarketWindows, LineChecksInOrderAndTheRefusal) {
    connecter(4602);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    TfrmDetailAffectationMarche d(dm);
    TLigneAffectationMarche l;
    d.Preparer(0, l, -1, QString(), true, montant("250"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Création d'une ligne d'affectation"));
    EXPECT_EQ(textes(d.cbRubriques), (QStringList{"ENTR1 - Entretien", "FOUR1 - Fournitures de bureau"}));
    EXPECT_EQ(d.cbRubriques->currentIndex(), -1);
    EXPECT_FALSE(d.cbProcedures->isEnabled());
    EXPECT_TRUE(d.cbEPCP->isChecked());
    EXPECT_FALSE(d.cbEPCP->isEnabled());
    EXPECT_FALSE(d.BtAppliquer->isHidden());
    EXPECT_TRUE(d.stMontantLimite->isHidden());
    EXPECT_EQ(d.ncMontant->GetValue(), montant("250"));

    EXPECT_FALSE(d.ControlerEcran());
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous devez indiquer une rubrique de marché."));
    d.cbRubriques->setCurrentIndex(1);  // FOUR1: both procedures offered, none chosen
    EXPECT_TRUE(d.cbProcedures->isEnabled());
    EXPECT_EQ(textes(d.cbProcedures), (QStringList{QStringLiteral("MAPA - Marché à procédure adaptée"),
                                                   QStringLiteral("AO - Appel d'offres")}));
    EXPECT_EQ(d.cbProcedures->currentIndex(), -1);
    EXPECT_FALSE(d.ControlerEcran());
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous devez indiquer une procédure d'achat."));
    d.cbProcedures->setCurrentIndex(0);
    EXPECT_EQ(d.stMontantDispo->text(), MontantToStr(montant("400")));
    d.ncMontant->SetValue(Currency());
    EXPECT_FALSE(d.ControlerEcran());
    EXPECT_EQ(box.Last().text, QStringLiteral("le montant doit être supérieur à zéro."));
    d.ncMontant->SetValue(montant("400.01"));
    const std::size_t avant = box.Messages().size();
    EXPECT_FALSE(d.ControlerEcran());
    EXPECT_EQ(box.Messages().size(), avant + 1);
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous n'êtes pas autorisé à dépasser le seuil prévu dans l'E.P.A. "));
    EXPECT_EQ(d.ncMontant->GetValue(), montant("400.01"));
    d.ncMontant->SetValue(montant("400"));
    ASSERT_TRUE(d.ControlerEcran());
    d.Ajouter();
    EXPECT_EQ(d.Ligne().RubriqueMarcheId(), 1);
    EXPECT_EQ(d.Ligne().ProcedureAchatId(), 1);
    EXPECT_EQ(d.Ligne().EPCP(), QStringLiteral("O"));
    EXPECT_EQ(d.Ligne().Montant(), montant("400"));
    EXPECT_FALSE(d.Ligne().DepassementAccepte());

    // The other heading is outside the forecast: nothing available, shown as 0.
    d.cbRubriques->setCurrentIndex(0);
    d.cbProcedures->setCurrentIndex(0);
    EXPECT_EQ(d.stMontantDispo->text(), MontantToStr(Currency()));
}

// A special user is asked and may accept; the line remembers it. Without forecast control nothing is
// compared. An establishment with one procedure has it chosen at once.
TEST_F(MarketWindows, SpecialUserAcceptsTheOverrun) {
    connecter(4601);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    {
        TfrmDetailAffectationMarche d(dm);
        TLigneAffectationMarche l;
        d.Preparer(0, l, -1, QString(), true, montant("900"));
        d.cbRubriques->setCurrentIndex(1);
        d.cbProcedures->setCurrentIndex(0);
        box.QueueAnswer(mrCancel);
        EXPECT_FALSE(d.ControlerEcran());
        EXPECT_EQ(box.Last().text, QStringLiteral("ATTENTION : dépassement du montant prévisionnel de l'E.P.A. "));
        EXPECT_EQ(box.Last().buttons, (TMsgDlgButtons{mbOK, mbCancel}));
        box.QueueAnswer(mrOk);
        ASSERT_TRUE(d.ControlerEcran());
        d.Ajouter();
        EXPECT_TRUE(d.Ligne().DepassementAccepte());
        // Accepted once, the split's control does not ask again.
        TAffectationMarche a;
        a.AddItem(d.Ligne().Copier());
        const std::size_t vus = box.Messages().size();
        EXPECT_TRUE(a.ControleSeuils(dm, QString(), -1));
        EXPECT_EQ(box.Messages().size(), vus);
    }
    {
        TfrmDetailAffectationMarche d(dm);
        TLigneAffectationMarche l;
        d.Preparer(0, l, -1, QString(), false, montant("900"));
        EXPECT_FALSE(d.stLabelDispo->isEnabled());
        d.cbRubriques->setCurrentIndex(1);
        d.cbProcedures->setCurrentIndex(0);
        const std::size_t vus = box.Messages().size();
        EXPECT_TRUE(d.ControlerEcran());
        EXPECT_EQ(box.Messages().size(), vus);
    }
    ProgramState balzac(QStringLiteral("0750002B"));
    TdmAffectationMarche autre(*balzac.dm, balzac.Context());
    TfrmDetailAffectationMarche d(autre);
    TLigneAffectationMarche l;
    d.Preparer(0, l, -1, QString(), true, montant("1"));
    d.cbRubriques->setCurrentIndex(0);
    EXPECT_EQ(d.cbProcedures->currentText(), QStringLiteral("MAPA - Marché adapté"));
}

// Modifying a line within a bound: 500 is refused with the formatted bound, 0 is accepted; the
// heading cannot change; a line off the forecast keeps its procedure too.
TEST_F(MarketWindows, ModifiedLineWithinItsBound) {
    connecter(4602);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    TLigneAffectationMarche l;
    l.SetRubriqueMarcheId(1);
    l.SetProcedureAchatId(2);
    l.SetEPCP(QStringLiteral("N"));
    l.SetMontant(montant("120"));
    TfrmDetailAffectationMarche d(dm);
    d.Preparer(1, l, -1, QString(), true, montant("300"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Modification d'une ligne d'affectation"));
    EXPECT_FALSE(d.cbRubriques->isEnabled());
    EXPECT_FALSE(d.cbProcedures->isEnabled());
    EXPECT_FALSE(d.cbEPCP->isChecked());
    EXPECT_TRUE(d.BtAppliquer->isHidden());
    EXPECT_EQ(d.cbRubriques->currentText(), QStringLiteral("FOUR1 - Fournitures de bureau"));
    EXPECT_EQ(d.cbProcedures->currentText(), QStringLiteral("AO - Appel d'offres"));
    EXPECT_FALSE(d.stMontantLimite->isHidden());
    EXPECT_EQ(d.stMontantLimite->text(), MontantToStr(montant("300")));
    EXPECT_EQ(d.ncMontant->GetValue(), montant("120"));
    d.ncMontant->SetValue(montant("500"));
    EXPECT_FALSE(d.ControlerEcran());
    EXPECT_EQ(box.Last().text, QStringLiteral("le montant doit être compris entre zéro et ") + MontantToStr(montant("300")));
    d.ncMontant->SetValue(Currency());
    EXPECT_TRUE(d.ControlerEcran());  // off the forecast: never compared with the threshold
    d.Modifier();
    EXPECT_EQ(d.Ligne().EPCP(), QStringLiteral("N"));
    EXPECT_EQ(d.Ligne().Montant(), Currency());
}

// A heading typed that does not exist: refused to a user who may only read the headings; created
// through the heading dialog for one who keeps them, and chosen.
TEST_F(MarketWindows, HeadingCreatedOnTheSpot) {
    connecter(4602);
    {
        TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
        TfrmDetailAffectationMarche d(dm);
        TLigneAffectationMarche l;
        d.Preparer(0, l, -1, QString(), true, montant("10"));
        d.cbRubriques->setEditText(QStringLiteral("NEUF1"));
        d.SortieRubriques();
        EXPECT_EQ(box.Last().text, QStringLiteral("Vous n'êtes pas autorisé à créer de nouvelles rubriques."));
        // A text that starts an item's text chooses it; a blank one is left alone.
        box.Clear();
        d.cbRubriques->setEditText(QStringLiteral("four"));
        d.SortieRubriques();
        EXPECT_EQ(d.cbRubriques->currentIndex(), 1);
        d.cbRubriques->setCurrentIndex(-1);
        d.cbRubriques->setEditText(QStringLiteral("  "));
        d.SortieRubriques();
        EXPECT_TRUE(box.Messages().empty());
    }
    LibererUtilisateurCourant();
    connecter(4601);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    TfrmDetailAffectationMarche d(dm);
    TLigneAffectationMarche l;
    d.Preparer(0, l, -1, QString(), true, montant("10"));
    d.cbRubriques->setEditText(QStringLiteral("neuf1"));
    box.QueueAnswer(mrNo);
    d.SortieRubriques();
    EXPECT_EQ(box.Last().text, QStringLiteral("Cette rubrique n'existe pas, voulez-vous la créer\u00a0?"));
    QString code;
    onDialogs({[&](QDialog& h) {
        code = h.findChild<QLineEdit*>("EdCode")->text();
        h.findChild<QLineEdit*>("edLibelle")->setText(QStringLiteral("Nouvelle rubrique"));
        QTest::mouseClick(dynamic_cast<TfrmCModeleDetail&>(h).btOk, Qt::LeftButton);
    }});
    box.QueueAnswer(mrYes);
    d.SortieRubriques();
    EXPECT_EQ(code, QStringLiteral("NEUF1"));
    EXPECT_EQ(d.cbRubriques->currentText(), QStringLiteral("NEUF1 - Nouvelle rubrique"));
    EXPECT_TRUE(d.cbProcedures->isEnabled());
    EXPECT_EQ(d.cbProcedures->count(), 2);
    EXPECT_EQ(db::ScalarInteger(base(), "SELECT COUNT(*) FROM RUBRIQUES_MARCHES WHERE CODE = 'NEUF1' AND "
                                        "ETABLISSEMENT_ID = '0750001A'"),
              1);
}

// Leaving the heading combo with a text that names no heading: towards Cancel nothing is asked (the
// user is leaving); towards the amount the question comes.
TEST_F(MarketWindows, LeavingTheHeadingTowardsCancelAsksNothing) {
    connecter(4601);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    TfrmDetailAffectationMarche d(dm);
    TLigneAffectationMarche l;
    d.Preparer(0, l, -1, QString(), true, montant("10"));
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.cbRubriques->setFocus();
    d.cbRubriques->setEditText(QStringLiteral("NEUF2"));
    d.btAnnuler->setFocus();
    EXPECT_TRUE(box.Messages().empty());
    d.cbRubriques->setFocus();
    box.QueueAnswer(mrNo);
    d.ncMontant->setFocus();
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Cette rubrique n'existe pas, voulez-vous la créer\u00a0?"));
    EXPECT_TRUE(d.cbRubriques->hasFocus());  // back to the combo
    d.hide();
}

// A procedure typed that does not exist: with seven procedures the limit is told before any question
// and the text cleared; otherwise the user is asked, and one who may only read is refused.
TEST_F(MarketWindows, ProcedureTypedThatDoesNotExist) {
    connecter(4601);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    {
        TfrmDetailAffectationMarche d(dm);
        TLigneAffectationMarche l;
        d.Preparer(0, l, -1, QString(), true, montant("10"));
        d.cbRubriques->setCurrentIndex(0);
        d.cbProcedures->setEditText(QStringLiteral("Négociée"));
        box.QueueAnswer(mrNo);
        d.SortieProcedures();
        EXPECT_EQ(box.Last().text, QStringLiteral("Cette procédure n'existe pas, voulez-vous la créer\u00a0?"));
        EXPECT_EQ(box.Messages().size(), 1u);
    }
    base().Execute("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) VALUES "
                   "(4, '0750001A', 'P4', 'Quatre'), (5, '0750001A', 'P5', 'Cinq'), (6, '0750001A', 'P6', 'Six'), "
                   "(7, '0750001A', 'P7', 'Sept'), (8, '0750001A', 'P8', 'Huit')");
    box.Clear();
    TfrmDetailAffectationMarche d(dm);
    TLigneAffectationMarche l;
    d.Preparer(0, l, -1, QString(), true, montant("10"));
    d.cbRubriques->setCurrentIndex(0);
    d.cbProcedures->setEditText(QStringLiteral("Huitième"));
    d.SortieProcedures();
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Le nombre de procédures est limité à 7.\r\nCréation impossible."));
    EXPECT_EQ(d.cbProcedures->currentText(), QString());
    LibererUtilisateurCourant();
    connecter(4602);
    TdmAffectationMarche lecteur(*state->dm, CurrentSessionContext());
    TfrmDetailAffectationMarche r(lecteur);
    r.Preparer(0, l, -1, QString(), true, montant("10"));
    r.cbRubriques->setCurrentIndex(0);
    r.cbProcedures->setEditText(QStringLiteral("Huitième"));
    r.SortieProcedures();
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous n'êtes pas autorisé à créer de nouvelles procédures."));
}

// Ajouter proposes what is left to assign (0 once all is), "Appliquer" keeps the line dialog coming;
// OK checks the total and the pairs; Cancel leaves the document's split as it was.
TEST_F(MarketWindows, SplitDialogAddsChecksAndReplacesOnlyOnOk) {
    connecter(4601);
    TAffectationMarche document;
    std::vector<Currency> proposes;
    auto propose = [&](QDialog& d) { proposes.push_back(ligne(d).ncMontant->GetValue()); };
    onDialogs({[&](QDialog& d) {  // the split: Ajouter brings the line dialogs; OK refused, then Cancel
                   auto& s = dynamic_cast<TfrmVisuAffectationMarche&>(d);
                   s.ActionAjouter->trigger();
                   EXPECT_EQ(s.stAffectations->rowCount(), 2);
                   EXPECT_EQ(s.stAffectations->item(0, 0)->text(), QStringLiteral("FOUR1 - Fournitures de bureau"));
                   EXPECT_EQ(s.stAffectations->item(0, 1)->text(), QStringLiteral("MAPA"));
                   EXPECT_EQ(s.stAffectations->item(0, 2)->text(), QStringLiteral("O"));
                   s.show();
                   QCoreApplication::processEvents();
                   EXPECT_GE(s.stAffectations->columnWidth(0),
                             s.stAffectations->fontMetrics().horizontalAdvance(s.stAffectations->item(0, 0)->text()) + 8)
                       << "the heading's label is cut";
                   EXPECT_EQ(s.stAffectations->item(0, 3)->text(),
                             CompleterGauche(MontantToStr(montant("100.5")), QStringLiteral(" "), 12));
                   EXPECT_EQ(s.stAffectations->currentRow(), 1);
                   EXPECT_EQ(s.ncTotal->GetValue(), montant("150"));
                   QTest::mouseClick(s.btOk, Qt::LeftButton);  // 150 of 200
                   EXPECT_EQ(box.Last().text, QStringLiteral("Le total affecté doit être égal au montant à affecter."));
                   s.reject();
               },
               [&](QDialog& d) {
                   propose(d);
                   saisir(d, 1, 0, QStringLiteral("100,5"), appliquer);  // a French amount, typed with a comma
               },
               [&](QDialog& d) {
                   propose(d);
                   saisir(d, 1, 0, QStringLiteral("49,5"), ok);
               }});
    const int r = TfrmVisuAffectationMarche::ShowCreateModal(10, 10, QString(), document, -1, QString(), true,
                                                             montant("200"), TfrmVisuAffectationMarche::kModeComplet, 0, 0);
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(document.Count(), 0);
    ASSERT_EQ(proposes.size(), 2u);
    EXPECT_EQ(proposes[0], montant("200"));
    EXPECT_EQ(proposes[1], montant("99.5"));
}

// In the dialog itself: the same pair and flag twice is refused, with the other flag accepted; a line
// deleted after the question; all assigned, Ajouter proposes 0; OK replaces the document's split.
TEST_F(MarketWindows, SplitPairsOnceAndProposalOnceAllAssigned) {
    connecter(4601);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    TAffectationMarche document;
    for (const char* epcp : {"O", "O", "N"}) {
        TLigneAffectationMarche& l = document.Ajouter();
        l.SetRubriqueMarcheId(1);
        l.SetProcedureAchatId(1);
        l.SetEPCP(QString::fromLatin1(epcp));
        l.SetMontant(montant("10"));
    }
    TfrmVisuAffectationMarche s(dm);
    s.Preparer(QStringLiteral("(suite à la réaffectation de marché n° 12 )"), document, -1, QString(), true,
               montant("30"), TfrmVisuAffectationMarche::kModeComplet, 0);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Affectation à la nomenclature des marchés"));
    EXPECT_EQ(s.stReaffectation->text(), QStringLiteral("(suite à la réaffectation de marché n° 12 )"));
    EXPECT_EQ(s.stAffectations->currentRow(), 0);
    EXPECT_FALSE(s.ControlerEcran());
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous ne devez pas saisir deux fois la même affectation (même rubrique, "
                                              "même procédure, même appartenance EPA)"));
    box.QueueAnswer(mrNo);
    s.ActionSupprimer->trigger();
    EXPECT_EQ(box.Last().text, QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne d'affectation\u00a0?"));
    EXPECT_EQ(s.Travail().Count(), 3);
    box.QueueAnswer(mrYes);
    s.ActionSupprimer->trigger();
    EXPECT_EQ(s.Travail().Count(), 2);
    EXPECT_EQ(s.stAffectations->currentRow(), 1);
    // 20 of 30 now: the remainder; then with the total reached, 0.
    Currency propose = montant("-1");
    onDialogs({[&](QDialog& d) {
        propose = ligne(d).ncMontant->GetValue();
        d.reject();
    }});
    s.ActionAjouter->trigger();
    EXPECT_EQ(propose, montant("10"));
    TAffectationMarche reste;
    reste.AjouterCopie(s.Travail());
    s.Preparer(QString(), reste, -1, QString(), true, montant("20"), TfrmVisuAffectationMarche::kModeComplet, 0);
    ASSERT_TRUE(s.ControlerEcran());  // the same pair, once on the forecast and once off it
    onDialogs({[&](QDialog& d) {
        propose = ligne(d).ncMontant->GetValue();
        d.reject();
    }});
    s.ActionAjouter->trigger();
    EXPECT_EQ(propose, Currency());
    EXPECT_EQ(document.Count(), 3);  // the document's split is untouched by the dialog's work
}

// Mode 1 only shows; mode 2 changes amounts only, each within its own source line's amount.
TEST_F(MarketWindows, SplitViewAndAmountsOnlyModes) {
    connecter(4602);
    TdmAffectationMarche dm(*state->dm, CurrentSessionContext());
    TAffectationMarche document;
    TLigneAffectationMarche& l = document.Ajouter();
    l.SetRubriqueMarcheId(1);
    l.SetProcedureAchatId(1);
    l.SetEPCP(QStringLiteral("O"));
    l.SetMontant(montant("80"));
    l.SetMontantReference(montant("300"));
    {
        TfrmVisuAffectationMarche s(dm);
        s.Preparer(QString(), document, -1, QString(), true, montant("80"), TfrmVisuAffectationMarche::kModeVisu, 0);
        EXPECT_TRUE(s.btOk->isHidden());
        EXPECT_TRUE(s.btAnnuler->isHidden());
        EXPECT_FALSE(s.btFermer->isHidden());
        EXPECT_TRUE(s.ncAAffecter->isHidden());
        for (QAction* a : {s.ActionAjouter, s.ActionModifier, s.ActionSupprimer}) EXPECT_FALSE(a->isEnabled());
    }
    TfrmVisuAffectationMarche s(dm);
    s.Preparer(QString(), document, -1, QString(), true, montant("80"), TfrmVisuAffectationMarche::kModeMontants, 0);
    EXPECT_FALSE(s.ActionAjouter->isEnabled());
    EXPECT_FALSE(s.ActionSupprimer->isEnabled());
    EXPECT_TRUE(s.ActionModifier->isEnabled());
    QString limite;
    onDialogs({[&](QDialog& d) {
        limite = ligne(d).stMontantLimite->text();
        saisir(d, -1, -1, QStringLiteral("500"), ok);  // refused: beyond the bound, the dialog stays
        EXPECT_EQ(box.Last().text, QStringLiteral("le montant doit être compris entre zéro et ") + MontantToStr(montant("300")));
        ligne(d).ncMontant->SetValue(montant("250"));
        QTest::mouseClick(ligne(d).btOk, Qt::LeftButton);
    }});
    s.ActionModifier->trigger();
    EXPECT_EQ(limite, MontantToStr(montant("300")));
    EXPECT_EQ(s.Travail().GetLigne(0).Montant(), montant("250"));
    EXPECT_EQ(s.Travail().GetLigne(0).RubriqueMarcheId(), 1);
    EXPECT_EQ(document.GetLigne(0).Montant(), montant("80"));
}
