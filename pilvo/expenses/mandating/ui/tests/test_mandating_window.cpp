// The mandating window over a real run: "Préparer" makes the slip and selects it; "Editer" with the
// preview closed marks nothing, printed marks the slip and its mandates, and "Rééditer" takes over;
// the read-only level and Ledrin's build write nothing (no "Documents" page, no preparing, printing
// or extracting); an account opening lists that account's mandates, and a filter matching nothing
// warns and closes the window.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "../../tests/mandating_fixture.h"
#include "db/testing/books_balanced.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "ledrin/ledger/ui/balance_window.h"
#include "pilvo/expenses/mandating/mandate_account_link.h"
#include "pilvo/expenses/mandating/ui/mandate_detail_dialog.h"
#include "pilvo/expenses/mandating/ui/mandating_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/testing/recorded_messages.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::ledrin::ledger;
using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;
using namespace mandating_test;

namespace {

using qor::pilvo::pilvo_test::Messages;

class FenetreMandatement : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_mandating_window");
    }
    void SetUp() override {
        CreerBudget();
        Ajouter(Liquidation{.id = 1, .numero = 1, .lignes = {{1, "100.00"}}});
        Ajouter(Liquidation{.id = 2, .numero = 2, .lignes = {{2, "40.00"}}});
        Ajouter(Liquidation{.id = 3, .numero = 3, .fournisseur = 4, .lignes = {{4, "7.50"}}});
        state = std::make_unique<qor::testing::ProgramState>();
        report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        fenetre.reset();
        state.reset();
    }
    void Ouvrir(const QString& contexte, int niveau) {
        fenetre = std::make_unique<TfrmVisuMandatement>(
            contexte, niveau, std::make_unique<TdmMandatement>(*state->dm, state->Context()));
        fenetre->demanderDates_ = [](QDate& debut, QDate& fin, const QDate&, const QDate&) {
            debut = QDate(2024, 1, 1);
            fin = QDate(2024, 3, 15);
            return static_cast<int>(QDialog::Accepted);
        };
        fenetre->demanderImpression_ = [this](int& choix) {
            choix = choixImpression;
            return static_cast<int>(QDialog::Accepted);
        };
    }
    QString noeudCourant() const { return fenetre->tvMaitre->currentItem()->text(0); }
    // The slips and mandates as they stand: what must not move when nothing writes.
    QString etat() {
        return Texte(QStringLiteral("SELECT CONCAT(COUNT(*), '/', COALESCE(GROUP_CONCAT(CONCAT(NUMERO, ':', "
                                    "COALESCE(DATE_EDITION, '-')) ORDER BY NUMERO), '')) FROM BORDEREAUX")) +
               QLatin1Char(' ') +
               Texte(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(NUMERO, EDITE) ORDER BY NUMERO), '') FROM MANDATS")) +
               QLatin1Char(' ') +
               Texte(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE MANDAT_ID IS NULL"));
    }
    // A printed slip 1 of the three liquidations, as another session left it.
    void BordereauEdite() {
        TdmMandatement m(*state->dm, state->Context());
        const auto r = m.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15));
        ASSERT_EQ(r.issue, TIssueMandatement::Cree);
        Base().Execute(QStringLiteral("UPDATE MANDATS SET EDITE = 'O'"));
        Base().Execute(QStringLiteral("UPDATE BORDEREAUX SET DATE_EDITION = '2024-03-15'"));
    }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TfrmVisuMandatement> fenetre;
    QTemporaryDir dossier;
    Messages messages;
    int choixImpression = 0;
};

TEST_F(FenetreMandatement, PreparingSelectsTheNewSlipAndPrintingMarksItOnlyOncePrinted) {
    ScopedMessageDialog scoped(messages);
    Ouvrir(QStringLiteral("PILVO"), 3);
    EXPECT_EQ(fenetre->PageCourante(), TfrmVisuMandatement::PageDocuments);
    // The waiting node offers "Préparer" alone.
    fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(0));
    EXPECT_TRUE(fenetre->ActionMandatement->isEnabled());
    EXPECT_FALSE(fenetre->ActionEdition->isEnabled());
    fenetre->Mandatement();
    EXPECT_EQ(noeudCourant(), QStringLiteral("1 du 15/03/2024 (A éditer)"));
    EXPECT_FALSE(fenetre->ActionMandatement->isEnabled());
    EXPECT_TRUE(fenetre->ActionEdition->isEnabled());
    EXPECT_FALSE(fenetre->ActionReedition->isEnabled());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM MANDATS")), 3);

    // The preview closed without printing: nothing marked, the same node stays selected.
    report::setHeadless(report::HeadlessSettings{dossier.path(), false});
    fenetre->ActionEditionExecute();
    EXPECT_EQ(noeudCourant(), QStringLiteral("1 du 15/03/2024 (A éditer)"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(EDITE) FROM MANDATS")), QStringLiteral("N,N,N"));
    EXPECT_FALSE(state->dm->InTransaction());

    // Printed: the slip and its mandates are marked, "Rééditer" takes over.
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    fenetre->ActionEditionExecute();
    EXPECT_EQ(noeudCourant(), QStringLiteral("1 du 15/03/2024 (Edité)"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(EDITE) FROM MANDATS")), QStringLiteral("O,O,O"));
    EXPECT_FALSE(fenetre->ActionEdition->isEnabled());
    EXPECT_TRUE(fenetre->ActionReedition->isEnabled());
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();

    // Nothing waits any more: "Préparer" stops at its check.
    fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(0));
    fenetre->Mandatement();
    EXPECT_EQ(messages.textes, QStringList{QStringLiteral("Il n'y a aucune liquidation en attente d'édition.")});
}

TEST_F(FenetreMandatement, ARunThatTakesNothingForWantOfBankDataSaysSo) {
    ScopedMessageDialog scoped(messages);
    BordereauEdite();
    // MARTIN's bank data is flagged incorrect: his liquidation is the only one waiting.
    Ajouter(Liquidation{.id = 4, .numero = 4, .fournisseur = 2, .lignes = {{1, "12.00"}}});
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(0));
    fenetre->ActionMandatement->trigger();
    EXPECT_EQ(messages.textes,
              (QStringList{QStringLiteral("Il n'y a aucune liquidation en attente d'édition."),
                           QStringLiteral("Certaines liquidations ont des coordonnées bancaires incorrectes. Vous pouvez en "
                                          "éditer la liste depuis le module \"Liquidations\".")}));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX")), 1);
}

// A payee whose link to the supplier was removed has no bank data: his waiting liquidation stays
// waiting, the run warns of incorrect bank data, and a slip that already carries one of his
// liquidations still prints it.
TEST_F(FenetreMandatement, APayeeWithoutHisLinkIsNotMandatedAndHisMandatedLiquidationStaysPrinted) {
    ScopedMessageDialog scoped(messages);
    Ajouter(Liquidation{.id = 4, .numero = 4, .fournisseur = 3, .tiers = 7, .lignes = {{1, "55.00"}}});
    BordereauEdite();  // slip 1: 100.00 + 40.00 + 7.50 + 55.00 paid to TIERS SA
    Ajouter(Liquidation{.id = 5, .numero = 5, .fournisseur = 3, .tiers = 7, .lignes = {{1, "20.00"}}});
    Ajouter(Liquidation{.id = 6, .numero = 6, .lignes = {{1, "10.00"}}});
    {
        // DURAND's link to TIERS SA removed by the suppliers' own save.
        suppliers::TdmFournisseurs f(*state->dm, state->Context());
        f.CommencerEdition();
        ASSERT_TRUE(f.RechercheFournisseur(QStringLiteral("00003C")));
        suppliers::TFournisseur frs = f.FournisseurCourant();
        frs.RibOk = QStringLiteral("O");  // as the dialog's bank checks find his own details
        bool trouve = false;
        for (suppliers::TTypeTiers& t : f.Tiers)
            if (t.TiersId == 7 && t.Lie == QLatin1Char('O')) {
                t.Etat = QLatin1Char('S');
                trouve = true;
            }
        ASSERT_TRUE(trouve);
        f.Modifier(frs);
    }
    ASSERT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECOUVRE WHERE TIERS_ID = 7")), 0);

    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(0));
    fenetre->Mandatement();
    EXPECT_EQ(messages.textes, QStringList{QStringLiteral("Certaines liquidations ont des coordonnées bancaires incorrectes. "
                                                          "Vous pouvez en éditer la liste depuis le module \"Liquidations\".")});
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE LIQUIDATION_ID = 5 AND MANDAT_ID IS NULL")), 1);
    EXPECT_EQ(Monnaie(QStringLiteral("SELECT SUM(M.MONTANT) FROM MANDATS M JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                                     "WHERE B.NUMERO = 2")),
              M("10.00"));

    // Each slip's printed mandates total what its mandates hold.
    for (int numero : {1, 2}) {
        SCOPED_TRACE(numero);
        const std::int64_t bordereau =
            Entier(QStringLiteral("SELECT BORDEREAU_ID FROM BORDEREAUX WHERE NUMERO = :N"), {{"N", numero}});
        fenetre->Module().PreparerEditionBordereau(bordereau);
        db::Query& imprime = fenetre->Module().tqEditionMandats();
        imprime.Open();
        Currency total;
        for (imprime.First(); !imprime.Eof(); imprime.Next()) total += imprime.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
        imprime.Close();
        EXPECT_EQ(total, Monnaie(QStringLiteral("SELECT SUM(MONTANT) FROM MANDATS WHERE BORDEREAU_ID = :B"), {{"B", bordereau}}));
    }
    EXPECT_EQ(Monnaie(QStringLiteral("SELECT SUM(MONTANT) FROM MANDATS M JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
                                     "WHERE B.NUMERO = 1")),
              M("202.50"));
}

// "Un montant" takes the amount box's value, whatever text the box shows: "1 250.00" once grouped.
TEST_F(FenetreMandatement, TheAmountCriterionTakesTheBoxsValueOnceItShowsItGrouped) {
    Ajouter(Liquidation{.id = 4, .numero = 4, .lignes = {{1, "1250.00"}}});
    BordereauEdite();
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuMandatement::PageListe, true);
    fenetre->cbSelection->setCurrentIndex(6);  // "Un montant"
    fenetre->cbSelectionChange();
    fenetre->edMontant->SetValue(M("1250.00"));
    ASSERT_FALSE(Currency::parse(fenetre->edMontant->text()).has_value());  // grouped by thousands
    fenetre->RefreshDataListe();
    db::Dataset& liste = fenetre->Module().tqGrilleVisu();
    ASSERT_EQ(liste.RecordCount(), 1);
    EXPECT_EQ(fenetre->Module().TotalGrille, M("1250.00"));
}

TEST_F(FenetreMandatement, TheSlipAloneBeforeItsMandatesIsRefusedFromTheWindow) {
    ScopedMessageDialog scoped(messages);
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(0));
    fenetre->Mandatement();
    choixImpression = 2;
    fenetre->ActionEditionExecute();
    EXPECT_EQ(messages.textes,
              QStringList{QStringLiteral("Vous devez d'abord éditer les mandats avant d'éditer le bordereau lui-même")});
    EXPECT_EQ(noeudCourant(), QStringLiteral("1 du 15/03/2024 (A éditer)"));
}

TEST_F(FenetreMandatement, TheReadOnlyLevelReprintsOnlyAPrintedSlip) {
    BordereauEdite();
    Base().Execute(QStringLiteral("UPDATE BORDEREAUX SET DATE_EDITION = NULL"));
    Ouvrir(QStringLiteral("PILVO"), 1);
    EXPECT_FALSE(fenetre->ActionMandatement->isVisible());
    EXPECT_FALSE(fenetre->ActionEdition->isVisible());
    QTreeWidgetItem* bordereau = fenetre->tvMaitre->topLevelItem(0)->child(1);
    QTreeWidgetItem* mandat = bordereau->child(0);
    EXPECT_TRUE(mandat->text(0).endsWith(QStringLiteral("(Edité)")));
    fenetre->tvMaitre->setCurrentItem(mandat);
    // A printed mandate under a slip not printed yet: reprinting would mark the slip.
    EXPECT_FALSE(fenetre->ActionReedition->isEnabled());
    Base().Execute(QStringLiteral("UPDATE BORDEREAUX SET DATE_EDITION = '2024-03-15'"));
    fenetre->ActionActualiserExecute();
    fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(1)->child(0));
    EXPECT_TRUE(fenetre->ActionReedition->isEnabled());
}

TEST_F(FenetreMandatement, LedrinsBuildListsAnAccountsMandatesAndWritesNothing) {
    ScopedMessageDialog scoped(messages);
    BordereauEdite();
    const QString avant = etat();
    TfrmVisuMandatement* w = TfrmVisuMandatement::ShowCreate(QStringLiteral("LEDRIN"), 1,
                                                             QStringLiteral("6068 - Autres fournitures"),
                                                             TfrmVisuMandatement::UnCompte);
    ASSERT_NE(w, nullptr);
    std::unique_ptr<TfrmVisuMandatement> garde(w);
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w->Pages->isTabVisible(TfrmVisuMandatement::PageDocuments));
    EXPECT_EQ(w->PageCourante(), TfrmVisuMandatement::PageListe);
    EXPECT_EQ(w->GetCbIndex(), 4);  // "Un compte"
    EXPECT_EQ(w->HelpContext(), 421);
    for (QAction* a : {w->ActionMandatement, w->ActionEdition, w->ActionReedition, w->ActionExtraire})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    // The two liquidations on 6068 (AP and VS), not the one on 6064.
    db::Dataset& liste = w->Module().tqGrilleVisu();
    ASSERT_EQ(liste.RecordCount(), 2);
    for (liste.First(); !liste.Eof(); liste.Next()) EXPECT_EQ(liste.Fields(5).AsString().trimmed(), QStringLiteral("6068"));
    EXPECT_TRUE(w->ActionVisualiser->isEnabled());
    // Its commands do nothing there.
    w->Mandatement();
    w->ActionEditionExecute();
    EXPECT_EQ(etat(), avant);
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(FenetreMandatement, LedrinsBalanceOpensTheMandatesOfAnAccountThatHasSome) {
    ScopedMessageDialog scoped(messages);
    BordereauEdite();
    // The general account 6068 and 6064 of the establishment, each with one entry line; the budget
    // program keeps the establishment's budget accounts.
    Base().Execute(QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'O' WHERE ETABLISSEMENT_ID = '0750001A'"));
    state->etablissement.Load(QStringLiteral("0750001A"));
    Base().Execute(QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE LIGNE_ECRITURE_ID IN (55801, 55802)"));
    Base().Execute(QStringLiteral("DELETE FROM ECRITURES WHERE ECRITURE_ID IN (55801, 55802)"));
    Base().Execute(QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID IN (55701, 55702)"));
    Base().Execute(QStringLiteral(
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) "
        "SELECT 55701, '0750001A', MIN(COMPTE_REFERENCE_ID), '6068', 'Autres fournitures', '6' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '6068' UNION ALL SELECT 55702, '0750001A', MIN(COMPTE_REFERENCE_ID), "
        "'6064', 'Fournitures administratives', '6' FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '6064'"));
    for (int i : {1, 2}) {
        Base().Execute(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) VALUES "
                                      "(5580%1, '0750001A', 'G', 'OC')").arg(i));
        Base().Execute(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, "
                                      "NUMERO_LIGNE, DEBIT) VALUES (5580%1, 5580%1, 5570%1, 1, 10)").arg(i));
    }
    // 6064's only liquidation waits for its mandate: no link there.
    Base().Execute(QStringLiteral("UPDATE LIQUIDATIONS SET MANDAT_ID = NULL WHERE LIQUIDATION_ID = 2"));
    const QString avant = etat();
    TfrmBalances::SetLienMandats(
        {[this](const QString& compteCgId) {
             return CompteBudgetMandats(state->dm->MyConnection(), QStringLiteral("0750001A"), compteCgId);
         },
         [](const QString& libelle) {
             TfrmVisuMandatement::ShowCreate(QStringLiteral("LEDRIN"), 1, libelle, TfrmVisuMandatement::UnCompte);
         }});
    {
        TfrmBalances balance(nullptr, std::make_unique<TdmBalances>(*state->dm, state->Context()));
        QTreeWidgetItem *classe6 = nullptr, *c6064 = nullptr, *c6068 = nullptr;
        QTreeWidgetItem* racine = balance.Arbre()->topLevelItem(0);
        for (int i = 0; i < racine->childCount(); ++i) {
            for (int j = 0; j < racine->child(i)->childCount(); ++j) {
                QTreeWidgetItem* compte = racine->child(i)->child(j);
                if (compte->text(0).startsWith(QStringLiteral("6064"))) c6064 = compte;
                if (compte->text(0).startsWith(QStringLiteral("6068"))) {
                    c6068 = compte;
                    classe6 = racine->child(i);
                }
            }
        }
        ASSERT_TRUE(c6064 && c6068);
        balance.Selectionner(c6064);
        EXPECT_FALSE(balance.Action(QStringLiteral("ActionVoirMandats"))->isEnabled());
        balance.Selectionner(classe6);
        EXPECT_FALSE(balance.Action(QStringLiteral("ActionVoirMandats"))->isEnabled());
        balance.Selectionner(c6068);
        ASSERT_TRUE(balance.Action(QStringLiteral("ActionVoirMandats"))->isEnabled());
        balance.Action(QStringLiteral("ActionVoirMandats"))->trigger();
    }
    TfrmVisuMandatement* w = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TfrmVisuMandatement*>(t)) w = f;
    ASSERT_NE(w, nullptr);
    std::unique_ptr<TfrmVisuMandatement> garde(w);
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->Contexte(), QStringLiteral("LEDRIN"));
    EXPECT_EQ(w->cbSearch->currentText(), QStringLiteral("6068 - Autres fournitures"));
    EXPECT_EQ(w->Module().tqGrilleVisu().RecordCount(), 2);
    EXPECT_EQ(etat(), avant);
    TfrmBalances::SetLienMandats({});
}

TEST_F(FenetreMandatement, TheMandateDetailShowsTheListsRowAndWalksTheList) {
    BordereauEdite();
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuMandatement::PageListe, true);
    db::Dataset& liste = fenetre->Module().tqGrilleVisu();
    ASSERT_EQ(liste.RecordCount(), 3);
    liste.First();
    TfrmDetailMandatement d(fenetre->Module(), 1);
    d.Charger(liste.Fields(0).AsInteger());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Visualisation d'un mandat"));
    EXPECT_EQ(d.edMandat->text(), QStringLiteral("1"));
    EXPECT_EQ(d.edBordereau->text(), QStringLiteral("1"));
    EXPECT_EQ(d.edLiquidation->text(), QStringLiteral("2"));  // mandate 1: AP 6064, the lower account
    EXPECT_FALSE(d.lbRejet->isEnabled());
    EXPECT_FALSE(d.lbCertificat->isEnabled());
    EXPECT_EQ(d.edInitial->text(), QStringLiteral("40.00"));
    EXPECT_FALSE(d.lbReimpute->isEnabled());  // nothing reimputed: the amount is greyed out
    EXPECT_EQ(d.lvImputations->topLevelItemCount(), 1);
    // The last row, then past it: the same liquidation again.
    d.Naviguer(3);
    const QString derniere = d.edLiquidation->text();
    d.Naviguer(2);
    EXPECT_EQ(d.edLiquidation->text(), derniere);
    d.Naviguer(0);
    EXPECT_EQ(d.edLiquidation->text(), QStringLiteral("2"));
}

TEST_F(FenetreMandatement, TheMandateDetailsUpAndDownKeysStepToTheNeighbouringLiquidation) {
    ScopedMessageDialog scoped(messages);
    BordereauEdite();
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuMandatement::PageListe, true);
    db::Dataset& liste = fenetre->Module().tqGrilleVisu();
    ASSERT_EQ(liste.RecordCount(), 3);
    QStringList numeros;  // the liquidations in the list's order
    for (liste.First(); !liste.Eof(); liste.Next()) numeros << liste.FieldByName(QStringLiteral("NUMERO_LIQ")).AsString();
    liste.First();
    TfrmDetailMandatement d(fenetre->Module(), 1);
    d.Charger(liste.Fields(0).AsInteger());
    struct Pas {
        int touche;
        int rang;  // the list's row the dialog then shows
    } pas[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
               {Qt::Key_Up, 0},   {Qt::Key_Up, 0},   {Qt::Key_End, 2},  {Qt::Key_Home, 0}};
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.touche);
        SCOPED_TRACE(p.rang);
        QKeyEvent e(QEvent::KeyPress, p.touche, Qt::NoModifier);
        QApplication::sendEvent(&d, &e);
        EXPECT_EQ(d.edLiquidation->text(), numeros.at(p.rang));
    }
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
}

TEST_F(FenetreMandatement, TheMandateDetailsKeysStepWhateverControlHasTheFocusAndEnterDoesNothing) {
    ScopedMessageDialog scoped(messages);
    BordereauEdite();
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuMandatement::PageListe, true);
    db::Dataset& liste = fenetre->Module().tqGrilleVisu();
    ASSERT_EQ(liste.RecordCount(), 3);
    QStringList numeros;
    for (liste.First(); !liste.Eof(); liste.Next()) numeros << liste.FieldByName(QStringLiteral("NUMERO_LIQ")).AsString();
    liste.First();
    // A dialog Enter would open (the supplier's record) is recorded and closed.
    QStringList ouverts;
    const ExecuteurDialogue avant = SetExecuteurDialogue([&](QDialog& d) {
        ouverts << d.windowTitle();
        return int(QDialog::Rejected);
    });
    TfrmDetailMandatement d(fenetre->Module(), 1);
    d.Charger(liste.Fields(0).AsInteger());
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_NE(QApplication::focusWidget(), &d);  // a control of the dialog has the focus, as the user finds it
    struct Pas {
        int touche;
        bool surLaListe;  // the budget-lines list given the focus first
        int rang;
    } pas[] = {{Qt::Key_Down, false, 1}, {Qt::Key_Down, false, 2}, {Qt::Key_Up, true, 1}, {Qt::Key_Return, false, 1},
               {Qt::Key_Enter, false, 1}, {Qt::Key_Down, true, 2},  {Qt::Key_Home, false, 0}, {Qt::Key_End, false, 2}};
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.touche);
        SCOPED_TRACE(p.rang);
        if (p.surLaListe) d.lvImputations->setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(p.touche));
        EXPECT_EQ(d.edLiquidation->text(), numeros.at(p.rang));
    }
    SetExecuteurDialogue(avant);
    EXPECT_TRUE(ouverts.isEmpty()) << ouverts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
}

TEST_F(FenetreMandatement, TheDetailListsCentreIdentifiersAndDatesAndRightAlignAmounts) {
    BordereauEdite();
    Ajouter(Liquidation{.id = 4, .numero = 4, .lignes = {{1, "12.00"}}});
    Ouvrir(QStringLiteral("PILVO"), 3);
    QTreeWidgetItem* racine = fenetre->tvMaitre->topLevelItem(0);
    QTreeWidgetItem* bordereau = racine->child(1);
    // Each node's list: column title and its alignment, the identifiers hidden.
    const struct {
        QTreeWidgetItem* noeud;
        QStringList attendu;
    } cas[] = {
        {racine, {"Bordereau:c", "Date:c", "Montant:r", "Etat:l"}},
        {racine->child(0), {"Liquidation:c", "Fournisseur:l", "Montant:r", "Date:c"}},
        {bordereau, {"Mandat:c", "Imputation:l", "Montant:r", "Etat:l"}},
        {bordereau->child(0), {"Liquidation:c", "Fournisseur:l", "Montant:r", "Date:c"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.noeud->text(0).toStdString());
        fenetre->tvMaitre->setCurrentItem(c.noeud);
        QAbstractItemModel* m = fenetre->dbgDetail->model();
        ASSERT_GT(m->rowCount(), 0);
        QStringList colonnes;
        for (int col = 0; col < m->columnCount(); ++col) {
            if (fenetre->dbgDetail->isColumnHidden(col)) continue;
            const auto a = Qt::Alignment(m->index(0, col).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
            colonnes << m->headerData(col, Qt::Horizontal).toString() + QLatin1Char(':') +
                            (a == Qt::AlignHCenter ? QLatin1Char('c') : a == Qt::AlignRight ? QLatin1Char('r') : QLatin1Char('l'));
        }
        EXPECT_EQ(colonnes, c.attendu);
    }
}

TEST_F(FenetreMandatement, TheTitlesOfTheListsAlignAsTheirColumnsAreRead) {
    BordereauEdite();
    Ouvrir(QStringLiteral("PILVO"), 3);
    QTreeWidgetItem* racine = fenetre->tvMaitre->topLevelItem(0);
    QTreeWidgetItem* bordereau = racine->child(1);
    const auto titre = [](QTableView* grille, int colonne) {
        QAbstractItemModel* m = grille->model();
        const auto a = Qt::Alignment(m->headerData(colonne, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                       Qt::AlignHorizontal_Mask;
        return m->headerData(colonne, Qt::Horizontal).toString() + QLatin1Char(':') +
               (a == Qt::AlignHCenter ? QLatin1Char('c') : a == Qt::AlignRight ? QLatin1Char('r')
                                                         : a == Qt::AlignLeft  ? QLatin1Char('l') : QLatin1Char('-'));
    };
    // Each node's first four titles; the slips' list, read last, keeps none of the others' alignments.
    const struct {
        QTreeWidgetItem* noeud;
        QStringList attendu;
    } cas[] = {
        {bordereau, {"Mandat:c", "Imputation:-", "Montant:r", "Etat:c"}},
        {bordereau->child(0), {"Liquidation:c", "Fournisseur:-", "Montant:r", "Date:c"}},
        {racine->child(0), {"Liquidation:c", "Fournisseur:-", "Montant:r", "Date:c"}},
        {racine, {"Bordereau:c", "Date:c", "Montant:-", "Etat:-"}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.noeud->text(0).toStdString());
        fenetre->tvMaitre->setCurrentItem(c.noeud);
        QStringList titres;
        for (int col = 0; col < 4; ++col) titres << titre(fenetre->dbgDetail, col);
        EXPECT_EQ(titres, c.attendu);
    }
    fenetre->ChoisirPage(TfrmVisuMandatement::PageListe, true);
    const QStringList liste{titre(fenetre->dbgListe, 4), titre(fenetre->dbgListe, 5), titre(fenetre->dbgListe, 7),
                            titre(fenetre->dbgListe, 9)};
    EXPECT_EQ(liste, (QStringList{"Service:c", "Compte:l", "Fournisseur:c", "Montant:c"}));
}

TEST_F(FenetreMandatement, TheMandateDetailOpensWithTheSupplierTheDatesAndTheAmountsInView) {
    BordereauEdite();
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->ChoisirPage(TfrmVisuMandatement::PageListe, true);
    db::Dataset& liste = fenetre->Module().tqGrilleVisu();
    ASSERT_EQ(liste.RecordCount(), 3);
    liste.First();
    TfrmDetailMandatement d(fenetre->Module(), 1);
    d.Charger(liste.Fields(0).AsInteger());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The supplier's code, name, "Dématérialise" and "Détail" within its box, not under the next one.
    const suppliers::TPanelFournisseurDF* p = d.PanelFournisseur;
    EXPECT_GE(p->height(), p->sizeHint().height());
    for (const QWidget* w : {static_cast<const QWidget*>(p->Code), static_cast<const QWidget*>(p->RaisonSociale),
                             static_cast<const QWidget*>(p->Detail), static_cast<const QWidget*>(p->chkBDematerialisation)})
        EXPECT_TRUE(p->rect().contains(w->geometry())) << w->objectName().toStdString() << " " << w->y();
    // A date reads whole.
    for (QLineEdit* e : {d.edDateMandatement, d.edDateRejet, d.edDateCertificat}) {
        const int cadre = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        EXPECT_LE(e->fontMetrics().horizontalAdvance(QStringLiteral("15/03/2024")), e->width() - 2 * cadre - 4);
    }
    ASSERT_FALSE(d.edDateMandatement->text().trimmed().isEmpty());
    // The budget line's amounts in view, with no scroll bar to reach them.
    const QHeaderView* h = d.lvImputations->header();
    EXPECT_LE(h->sectionViewportPosition(6) + h->sectionSize(6), d.lvImputations->viewport()->width());
    EXPECT_FALSE(d.lvImputations->horizontalScrollBar()->isVisible());
}

TEST_F(FenetreMandatement, TheToolBarSetsItsGroupsOfButtonsApart) {
    Ouvrir(QStringLiteral("PILVO"), 3);
    QStringList barre;
    for (const QAction* a : fenetre->ToolBarActions()) barre << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(barre, (QStringList{"|", "ActionMandatement", "ActionEdition", "ActionReedition", "|", "ActionVisualiser", "|",
                                  "ActionEditionListe", "|", "ActionExtraire", "|", "ActionActualiser"}));
}

TEST_F(FenetreMandatement, AnOpeningFilterThatMatchesNothingWarnsAndCloses) {
    ScopedMessageDialog scoped(messages);
    BordereauEdite();
    TfrmVisuMandatement* w =
        TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVO"), 3, QStringLiteral("INCONNU SA"),
                                        TfrmVisuMandatement::UnFournisseur);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(messages.textes, QStringList{QStringLiteral("Pas de mandat à afficher pour INCONNU SA")});
    // A known supplier selects it and lists its mandates.
    messages.textes.clear();
    w = TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVO"), 3, QStringLiteral("leroy"),
                                        TfrmVisuMandatement::UnFournisseur);
    ASSERT_NE(w, nullptr);
    std::unique_ptr<TfrmVisuMandatement> garde(w);
    EXPECT_TRUE(messages.textes.isEmpty());
    EXPECT_EQ(w->GetCbIndex(), 5);
    EXPECT_EQ(w->Module().tqGrilleVisu().RecordCount(), 1);
}

TEST_F(FenetreMandatement, AWindowWhoseModuleCannotBeMadeOpensNothingAndLogsWhy) {
    ScopedMessageDialog scoped(messages);
    std::vector<QString> journal;
    state->dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal.push_back(QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail);
    });
    state->dm->CloseConnection();
    EXPECT_EQ(TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVO"), 3, QString(), 0), nullptr);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(journal[0].startsWith(QStringLiteral("I|Erreur à la création du DataModule associé au Mandatement|")));
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral(" TfrmVisuMandatement.FormCreate")));
    EXPECT_EQ(journal[1], QStringLiteral("E|PILVO : Impossible d'ouvrir la fenêtre 'Mandatement'|TfrmVisuMandatement.ShowCreate"));
    EXPECT_TRUE(messages.textes.isEmpty());
}

}  // namespace

TEST_F(FenetreMandatement, LeavingTheMarketPagesAmountRefreshesItsList) {
    CreerBudget(true);
    qor::testing::SemerMarche(Base());
    Ajouter(Liquidation{.id = 1, .numero = 1, .lignes = {{1, "100.00"}}, .marche = "O"});
    Ajouter(Liquidation{.id = 2, .numero = 2, .lignes = {{2, "40.00"}}, .marche = "O"});
    Base().Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                   "VALUES (1, 1, 'O', 100), (2, 1, 'O', 40)");
    BordereauEdite();
    Ouvrir(QStringLiteral("PILVO"), 3);
    fenetre->show();
    fenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
    fenetre->ChoisirPage(TfrmVisuMandatement::PageAffectations, true);
    fenetre->cbSelectionAffect->setCurrentIndex(7);  // "Un montant": 0 to begin with, the 40.00 alone
    ASSERT_EQ(fenetre->Module().tqGrilleVisuAffect().RecordCount(), 1);
    fenetre->edMontantAffect->setFocus();
    QTest::keyClicks(fenetre->edMontantAffect, QStringLiteral("100"));
    // The user clicks elsewhere: both assignments lie within 100 of 100.
    fenetre->cbTriAffect->setFocus();
    EXPECT_EQ(fenetre->Module().tqGrilleVisuAffect().RecordCount(), 2);
    EXPECT_EQ(fenetre->Module().TotalGrilleAffect, M("140.00"));
}

// An establishment that follows its procurement: the slip printed with its mandates carries its
// market list as its follower, printed where the slip goes; no second preview opens by itself after
// the first.
TEST_F(FenetreMandatement, TheSlipsMarketListFollowsTheSlipInsteadOfOpeningASecondPreview) {
    // The counters start from what the rows count; the liquidations are counted as a user's are.
    CreerBudget(true);
    qor::testing::SemerMarche(Base());
    // Another test's general-ledger entries, which have no place in these books.
    Base().Execute(QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE LIGNE_ECRITURE_ID IN (55801, 55802)"));
    Base().Execute(QStringLiteral("DELETE FROM ECRITURES WHERE ECRITURE_ID IN (55801, 55802)"));
    Base().Execute("UPDATE IMPUTATIONS SET LIQUIDATIONS_EN_COURS = 0, LIQUIDATIONS_EN_COURS_EXTOURNE = 0");
    Base().Execute("UPDATE FOURNISSEUR_TRAVAILLE_AVEC SET LIQUIDE_EN_COURS = 0, LIQUIDE_EXERCICE = 0");
    Base().Execute("UPDATE NOMENCLATURES_MARCHES SET ENGAGE_EPCP = 0, ENGAGE_NON_PREVU = 0, LIQUIDE_EPCP = 0, "
                   "LIQUIDE_NON_PREVU = 0, MANDATE_EPCP = 0, MANDATE_NON_PREVU = 0, REAFFECTE_EPCP = 0, REAFFECTE_NON_PREVU = 0");
    Ajouter(Liquidation{.id = 1, .numero = 1, .lignes = {{1, "100.00"}}, .marche = "O"}, true);
    Ajouter(Liquidation{.id = 2, .numero = 2, .lignes = {{2, "40.00"}}}, true);
    Base().Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                   "VALUES (1, 1, 'O', 100)");
    Base().Execute("UPDATE NOMENCLATURES_MARCHES SET LIQUIDE_EPCP = 100 WHERE NOMENCLATURE_MARCHE_ID = 1");
    ScopedMessageDialog scoped(messages);
    Ouvrir(QStringLiteral("PILVO"), 3);
    struct Apercu {
        QString document, suivant;
    };
    std::vector<Apercu> apercus;
    fenetre->apercu_ = [&](report::Report& principal, std::shared_ptr<const report::Document>, report::Report* suivant,
                           std::shared_ptr<const report::Document> docSuivant) {
        apercus.push_back({principal.documentName(), suivant ? suivant->documentName() : QString()});
        if (suivant) {
            EXPECT_NE(docSuivant, nullptr);
        }
        emit principal.printingCompleted();
    };
    fenetre->tvMaitre->setCurrentItem(fenetre->tvMaitre->topLevelItem(0)->child(0));
    fenetre->Mandatement();
    fenetre->ActionEditionExecute();
    ASSERT_EQ(apercus.size(), 1u);
    EXPECT_FALSE(apercus[0].suivant.isEmpty());
    EXPECT_NE(apercus[0].suivant, apercus[0].document);
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(EDITE) FROM MANDATS")), QStringLiteral("O,O"));
    EXPECT_TRUE(messages.textes.isEmpty()) << messages.textes.join(QLatin1Char('|')).toStdString();
    qor::testing::ExpectBooksBalanced(Base());
}
