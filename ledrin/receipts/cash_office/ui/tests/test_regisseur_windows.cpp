// The régisseur receipts' windows: the list of one establishment and régisseur and its access rules,
// a refused save that keeps the receipt window and what was typed, the line window's proposals and
// checks, the oldest-receivable rule that proposes the older year.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/regrec_reception.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "ledrin/receipts/cash_office/ui/regisseur_windows.h"
#include "ledrin/receipts/posting/entry_sheets.h"
#include "platform/db/statement.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "framework/ui/tests/support_application.h"

using namespace receipts_test;
using namespace qor::ledrin::cash_office;
using qor::Currency;

namespace {

void app() { qor::testing::EnsureApplication("test_regisseur_windows"); }

class FenetresRegisseur : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        for (const char* s : {"DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV",
                              "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 991000",
                              "DELETE FROM REGISSEURS WHERE REGISSEUR_ID >= 991000",
                              "UPDATE ETABLISSEMENTS SET ENCAISSEMENTS = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"})
            Sql(QString::fromLatin1(s));
        Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991001, 'DURAND')"));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "REGISSEUR_ID, TRANSFERE) VALUES (991001, '0750002B', 'RR', 991001, 'O')"));
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, "
                           "TOTAL_JOURNAL) VALUES (991001, 991001, 1, 100)"));
        Creance(991101, "18CB200000010", 100, 60);
        Creance(991102, "18CB200000020", 30, 0);
        Creance(991110, "17CB400000099", 100, 0, kCreances, "4");
        Creance(991111, "18CB400000099", 100, 0, kCreances, "4");
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, COMPTE_CG_ID, "
                           "NUMERO, MONTANT, TIREUR, ETAT, NUMERO_CHEQUE) VALUES "
                           "(991201, 991001, 2, %1, 1, 100, 'DUPONT', 'R', 'CH1')").arg(kCaisse));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, CREANCE_ID, "
                           "MONTANT, ETAT) VALUES (991301, 991201, 991101, 60, 'A'), (991302, 991201, 991102, 40, 'R')"));
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override {
        qor::SetDmMain(nullptr);
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_VAVUV"));
        Sql(QStringLiteral("DELETE FROM RECEPTIONS_VAVUV"));
    }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

// The receipts come from the cash office: no access mode, read-write included, offers to add one.
TEST_F(FenetresRegisseur, NoModeOffersToAdd) {
    auto* w = TfrmVisuEncaissementRegisseur::ShowCreate(QString::fromUtf8("Encaissements régisseur en attente"), qor::fmReadOnly);
    ASSERT_TRUE(w);
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w->SetFormMode(mode);
        EXPECT_FALSE(w->ActionAjouter->isVisible()) << mode;
        EXPECT_EQ(w->ActionSupprimer->isVisible(), mode == qor::fmReadWrite) << mode;
    }
    w->close();
    delete w;
}

TEST_F(FenetresRegisseur, ListAndAccess) {
    struct Cas {
        qor::TFormMode mode;
        bool modifier;
    };
    for (const Cas& c : {Cas{qor::fmReadWrite, true}, Cas{qor::fmReadOnly, false}}) {
        auto* w = TfrmVisuEncaissementRegisseur::ShowCreate(QString::fromUtf8("Encaissements régisseur en attente"), c.mode);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->EtablissementChoisi(), "0750002B");
        EXPECT_EQ(w->cbRegisseur->currentText(), "DURAND");
        EXPECT_EQ(w->cbNumCheque->count(), 2);  // all, then CH1
        // The cheque number's list stands in the "Atteindre" row, the typed box hidden under it.
        EXPECT_TRUE(w->cbNumCheque->isVisible());
        EXPECT_TRUE(w->lbAtteindre->isVisible());
        EXPECT_TRUE(w->edAtteindre->isHidden());
        EXPECT_EQ(w->cbNumCheque->pos(), w->edAtteindre->pos());
        EXPECT_EQ(w->Module().qrGrilleVisu.RecordCount(), 1);
        EXPECT_EQ(w->ActionModifier->isEnabled(), c.modifier);
        EXPECT_EQ(w->ActionSupprimer->isEnabled(), c.modifier);
        EXPECT_TRUE(w->ActionVisualiser->isEnabled());
        EXPECT_FALSE(w->ActionAjouter->isVisible());
        w->close();
        delete w;
    }
}

// The list opens on the first establishment, then the first régisseur, that has receipts awaiting
// posting: not on the agency (first in the list) nor on ALBERT (first by name), both with none; and
// changing the establishment chooses its régisseur the same way. With none waiting anywhere, the first.
TEST_F(FenetresRegisseur, OpensOnARegieWithReceiptsWaiting) {
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET ENCAISSEMENTS = 'O' WHERE ETABLISSEMENT_ID = '0750001A'"));
    Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991002, 'ALBERT')"));
    Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                       "REGISSEUR_ID, TRANSFERE) VALUES (991002, '0750002B', 'RR', 991002, 'O'), "
                       "(991003, '0750001A', 'RRA', 991002, 'O')"));
    auto* w = TfrmVisuEncaissementRegisseur::ShowCreate(QString::fromUtf8("Encaissements régisseur en attente"), qor::fmReadWrite);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->cbSelection->count(), 2);
    EXPECT_EQ(w->EtablissementChoisi(), "0750002B");
    EXPECT_EQ(w->cbRegisseur->count(), 2);
    EXPECT_EQ(w->cbRegisseur->currentText(), "DURAND");
    EXPECT_EQ(w->Module().qrGrilleVisu.RecordCount(), 1);
    w->cbSelection->setCurrentIndex(0);  // the agency: ALBERT alone, nothing waiting
    EXPECT_EQ(w->cbRegisseur->currentText(), "ALBERT");
    EXPECT_EQ(w->Module().qrGrilleVisu.RecordCount(), 0);
    w->cbSelection->setCurrentIndex(1);
    EXPECT_EQ(w->cbRegisseur->currentText(), "DURAND");
    w->close();
    delete w;

    Sql(QStringLiteral("UPDATE ENCAISSEMENTS_VAVUV SET DATE_VALIDATION = '2018-06-15'"));
    w = TfrmVisuEncaissementRegisseur::ShowCreate(QString::fromUtf8("Encaissements régisseur en attente"), qor::fmReadWrite);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->EtablissementChoisi(), "0750001A");
    EXPECT_EQ(w->cbRegisseur->currentText(), "ALBERT");
    w->close();
    delete w;
    Sql(QStringLiteral("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID IN (991002, 991003)"));
    Sql(QStringLiteral("DELETE FROM REGISSEURS WHERE REGISSEUR_ID = 991002"));
}

// The list names its régisseur box; the receipt window's lines answer their popup menu and keys:
// Delete removes the chosen line after question 257, in view only "Visualiser..." is offered.
TEST_F(FenetresRegisseur, RegisseurLabelAndTheLinesMenuAndKeys) {
    auto* liste = TfrmVisuEncaissementRegisseur::ShowCreate(QString::fromUtf8("Encaissements régisseur en attente"), qor::fmReadWrite);
    ASSERT_TRUE(liste);
    EXPECT_EQ(liste->lbRegisseur->text().remove(QLatin1Char('&')), QString::fromUtf8("Régisseur"));
    EXPECT_EQ(liste->lbRegisseur->buddy(), liste->cbRegisseur);
    EXPECT_TRUE(liste->lbRegisseur->isVisibleTo(liste));
    EXPECT_LE(liste->lbRegisseur->geometry().right(), liste->cbRegisseur->x());
    liste->close();
    delete liste;

    TdmEncaissementRegisseur dm(*poste.dm, College());
    for (const bool lecture : {false, true}) {
        SCOPED_TRACE(lecture);
        TfrmDetailEncaissementRegisseur d(dm, QStringLiteral("0750002B"), QStringLiteral("0750002B - COLLEGE VOLTAIRE"), 991201,
                                          Currency::fromUnits(100), QStringLiteral("DURAND"), lecture);
        ASSERT_TRUE(d.Pret());
        QStringList menu, actives;
        d.lvLignesEncaissement->selectRow(1);
        for (QAction* a : d.lvLignesEncaissement->actions()) {
            menu << a->text();
            if (a->isEnabled()) actives << a->text();
        }
        EXPECT_EQ(d.lvLignesEncaissement->contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_EQ(menu, (QStringList{QStringLiteral("&Ajouter..."), QStringLiteral("&Modifier..."), QStringLiteral("&Supprimer"),
                                     QStringLiteral("Visualiser...")}));
        EXPECT_EQ(actives, lecture ? QStringList{QStringLiteral("Visualiser...")} : menu);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.lvLignesEncaissement->setFocus();
        d.lvLignesEncaissement->selectRow(1);
        boite.Clear();
        if (!lecture) boite.QueueAnswer(qor::mrYes);
        QTest::keyClick(d.lvLignesEncaissement, Qt::Key_Delete);
        EXPECT_EQ(d.Edition().lignes.size(), lecture ? 2u : 1u);
        EXPECT_EQ(d.Edition().retirees.size(), lecture ? 0u : 1u);
        EXPECT_EQ(boite.Messages().empty(), lecture);
        d.close();
    }
}

// Receipts the base cannot read are told to the user, in the list as in the receipt window, which
// then does not open; nothing is left half-shown without a word.
TEST_F(FenetresRegisseur, ReceiptsTheBaseCannotReadAreToldToTheUser) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("RENAME TABLE ENCAISSEMENTS_VAVUV TO ENCAISSEMENTS_VAVUV_CACHES");
    struct Remise {
        qor::db::Connection* admin;
        ~Remise() { admin->Execute("RENAME TABLE ENCAISSEMENTS_VAVUV_CACHES TO ENCAISSEMENTS_VAVUV"); }
    } remise{admin.get()};
    std::size_t avant = boite.Messages().size();
    TdmEncaissementRegisseur dm(*poste.dm, College());
    TfrmDetailEncaissementRegisseur d(dm, QStringLiteral("0750002B"), QStringLiteral("0750002B - COLLEGE VOLTAIRE"), 991201,
                                      Currency::fromUnits(100), QStringLiteral("DURAND"), false);
    EXPECT_FALSE(d.Pret());
    ASSERT_GT(boite.Messages().size(), avant);
    EXPECT_EQ(boite.Last().kind, qor::mtWarning);
    avant = boite.Messages().size();
    auto* w = TfrmVisuEncaissementRegisseur::ShowCreate(QString::fromUtf8("Encaissements régisseur en attente"), qor::fmReadWrite);
    EXPECT_GT(boite.Messages().size(), avant);
    if (w) {
        EXPECT_FALSE(w->ActionModifier->isEnabled());
        w->close();
        delete w;
    }
}

// A save refused keeps the window and every edit; once corrected it goes through.
TEST_F(FenetresRegisseur, RefusedSaveKeepsTheWindowAndItsInput) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    TfrmDetailEncaissementRegisseur d(dm, QStringLiteral("0750002B"), QStringLiteral("0750002B - COLLEGE VOLTAIRE"), 991201,
                                      Currency::fromUnits(100), QStringLiteral("DURAND"), false);
    ASSERT_TRUE(d.Pret());
    ASSERT_EQ(d.Edition().lignes.size(), 2u);
    boite.QueueAnswer(qor::mrYes);
    ASSERT_TRUE(d.SupprimerLigne(1));  // the line to correct
    d.nbcMontant->SetValue(Currency::fromUnits(70));
    d.edCheque->setText(QStringLiteral("CH2"));
    EXPECT_FALSE(d.Enregistrer());  // 60 of lines for 70
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(313));
    EXPECT_EQ(d.nbcMontant->Value(), Currency::fromUnits(70));
    EXPECT_EQ(d.edCheque->text(), "CH2");
    EXPECT_EQ(d.Edition().lignes.size(), 1u);
    EXPECT_EQ(d.Edition().retirees.size(), 1u);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ROUND(MONTANT), ETAT, NUMERO_CHEQUE) FROM ENCAISSEMENTS_VAVUV")), "100RCH1");
    d.nbcMontant->SetValue(Currency::fromUnits(60));
    EXPECT_TRUE(d.Enregistrer());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ROUND(MONTANT), ETAT, NUMERO_CHEQUE) FROM ENCAISSEMENTS_VAVUV")), "60ACH2");
    EXPECT_EQ(Entier(QStringLiteral("SELECT ROUND(TOTAL_JOURNAL) FROM RECEPTIONS_VAVUV")), 60);
    EXPECT_EQ(Realise(991102), 0);
    // Opened again with its old amount: posted or changed by another, no window.
    TfrmDetailEncaissementRegisseur e(dm, QStringLiteral("0750002B"), QString(), 991201, Currency::fromUnits(100), {}, true);
    EXPECT_FALSE(e.Pret());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(275));
}

// The line window: a new line proposes what the receipt leaves; the checks in their order; a
// receivable's remaining amount bounds the line.
TEST_F(FenetresRegisseur, LineWindowProposalsAndChecks) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    EditionEncaissement edition = EditionDe(dm.RechercherLignesEncaissement(991201));
    edition.Retirer(1);  // 40 left to distribute
    TfrmDetailLigneEncaissementRegisseur l(dm, QStringLiteral("0750002B"), edition, -1, false, Currency::fromUnits(100),
                                           QStringLiteral("5311"));
    ASSERT_TRUE(l.Pret());
    EXPECT_TRUE(l.rbSansCreance->isChecked());  // the first new line starts without receivable
    EXPECT_EQ(l.nbcMontant->Value(), Currency::fromUnits(40));
    EXPECT_FALSE(l.Prendre());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(375));
    l.rbAvecCreance->setChecked(true);
    EXPECT_FALSE(l.Prendre());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(387));
    // The removed line's receivable is offered again; what remains is 30, less than the room of 40.
    int i = -1;
    for (std::size_t k = 0; k < l.Creances().size(); ++k)
        if (l.Creances()[k].creanceId == 991102) i = static_cast<int>(k);
    ASSERT_GE(i, 0);
    l.ChoisirCreance(i);
    EXPECT_EQ(l.nbcResteARealiser->Value(), Currency::fromUnits(30));
    EXPECT_EQ(l.nbcMontant->Value(), Currency::fromUnits(30));
    l.nbcMontant->SetValue(Currency::fromUnits(31));
    EXPECT_FALSE(l.Prendre());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(377));
    l.nbcMontant->SetValue(Currency::fromUnits(30));
    ASSERT_TRUE(l.Appliquer());
    ASSERT_EQ(edition.lignes.size(), 2u);
    EXPECT_EQ(edition.lignes[1].numeroCreance, "18CB200000020");
    EXPECT_EQ(l.cbCreance->currentText(), "18CB20");  // ready for the next line of the same kind
    EXPECT_EQ(l.nbcMontant->Value(), Currency::fromUnits(10));
    for (const auto& c : l.Creances()) EXPECT_NE(c.creanceId, 991102);  // no longer offered
    edition.ReprendreRetirees();
    EXPECT_EQ(edition.lignes[1].id, 991302);  // the stored row is taken over
}

// The line window sets the receivable's choice in its group "Créance" over the folded grid of the
// receivables offered (a click on one folds it again), has its "Aide", and a new line after one on a
// receivable opens on "Numéro", its caret after the six characters kept.
TEST_F(FenetresRegisseur, LineWindowGroupsTheReceivableFoldsItsGridAndOpensOnTheNumber) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    EditionEncaissement edition = EditionDe(dm.RechercherLignesEncaissement(991201));
    edition.Retirer(1);
    QString numero;
    {
        TfrmDetailLigneEncaissementRegisseur l(dm, QStringLiteral("0750002B"), edition, -1, false, Currency::fromUnits(100),
                                               QStringLiteral("5311"));
        ASSERT_TRUE(l.Pret());
        EXPECT_EQ(l.grpCreance->title(), QString::fromUtf8("Créance"));
        EXPECT_TRUE(l.grpCreance->isAncestorOf(l.cbCreance));
        EXPECT_TRUE(l.pnlCreances->isAncestorOf(l.grdCreances));
        EXPECT_EQ(l.btAide->text(), QStringLiteral("Aide"));
        EXPECT_FALSE(l.pnlCreances->isVisibleTo(&l)) << "sans créance";
        l.rbAvecCreance->setChecked(true);
        EXPECT_TRUE(l.pnlCreances->isVisibleTo(&l));
        EXPECT_EQ(l.pnlCreances->State(), qor::esCollapse);
        l.pnlCreances->SetState(qor::esExpand);
        int rang = -1;
        for (std::size_t k = 0; k < l.Creances().size(); ++k)
            if (l.Creances()[k].creanceId == 991102) rang = static_cast<int>(k);
        ASSERT_GE(rang, 0);
        emit l.grdCreances->cellClicked(rang, 0);
        EXPECT_EQ(l.pnlCreances->State(), qor::esCollapse);
        numero = l.cbCreance->currentText();
        ASSERT_TRUE(l.Prendre()) << boite.Last().text.toStdString();
    }
    TfrmDetailLigneEncaissementRegisseur n(dm, QStringLiteral("0750002B"), edition, -1, false, Currency::fromUnits(100),
                                           QStringLiteral("5311"));
    EXPECT_TRUE(n.rbAvecCreance->isChecked());
    EXPECT_EQ(n.cbCreance->currentText(), numero.left(6));
    EXPECT_TRUE(n.focusWidget() == n.cbCreance || n.focusWidget() == n.cbCreance->lineEdit());
    EXPECT_EQ(n.cbCreance->lineEdit()->cursorPosition(), 6);
    // Shown, the window's activation leaves the prefix unselected.
    n.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(n.cbCreance->lineEdit()->hasSelectedText());
    EXPECT_EQ(n.cbCreance->lineEdit()->cursorPosition(), 6);
}

// The receivables unreadable as the line window opens: the user is told (the cause logged with the
// window's message), the window not shown.
TEST_F(FenetresRegisseur, LineWindowThatCannotReadItsReceivablesIsNotShown) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    EditionEncaissement edition = EditionDe(dm.RechercherLignesEncaissement(991201));
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("RENAME TABLE CREANCES TO CREANCES_CACHEES");
    struct Remise {
        qor::db::Connection* admin;
        ~Remise() { admin->Execute("RENAME TABLE CREANCES_CACHEES TO CREANCES"); }
    } remise{admin.get()};
    const std::size_t avant = boite.Messages().size();
    TfrmDetailLigneEncaissementRegisseur l(dm, QStringLiteral("0750002B"), edition, -1, false, Currency::fromUnits(100),
                                           QStringLiteral("5311"));
    EXPECT_FALSE(l.Pret());
    ASSERT_EQ(boite.Messages().size(), avant + 1);
    EXPECT_EQ(boite.Last().kind, qor::mtWarning);
}

// The later year of an external-revenue series is refused while the older is open, and the older
// is proposed in its place.
TEST_F(FenetresRegisseur, OlderYearProposed) {
    TdmEncaissementRegisseur dm(*poste.dm, College());
    EditionEncaissement edition = EditionDe(dm.RechercherLignesEncaissement(991201));
    edition.Retirer(1);
    TfrmDetailLigneEncaissementRegisseur l(dm, QStringLiteral("0750002B"), edition, -1, false, Currency::fromUnits(100),
                                           QStringLiteral("5311"));
    l.rbAvecCreance->setChecked(true);
    for (std::size_t k = 0; k < l.Creances().size(); ++k)
        if (l.Creances()[k].creanceId == 991111) l.ChoisirCreance(static_cast<int>(k));
    EXPECT_FALSE(l.Prendre());
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("La ligne d'encaissement doit porter sur la plus ancienne créance non "
                                                   "soldée. Celle-ci est proposée dans la liste."));
    EXPECT_EQ(l.cbCreance->currentText(), "17CB400000099");
    EXPECT_TRUE(l.Prendre());
    EXPECT_EQ(edition.lignes.back().creanceId, 991110);
}

}  // namespace

namespace {

// The external-revenue box of a line on receivable 991102 of the given origin and recovery order.
struct CaseRecetteExterne {
    const char* origine;
    const char* ordre;  // the recovery order's flag, nullptr: no recovery order
    bool coche, modifiable;
};

}  // namespace

// The box follows the receivable: ticked and locked for an external revenue or a revenue order whose
// recovery order says so, unticked and locked otherwise; only a revenue order without recovery order
// leaves it to the user.
TEST_F(FenetresRegisseur, ExternalRevenueBoxFollowsTheReceivable) {
    const CaseRecetteExterne cas[] = {{"4", nullptr, true, false}, {"2", "O", true, false}, {"2", "N", false, false},
                                      {"2", nullptr, false, true}, {"1", nullptr, false, false}};
    for (const auto& c : cas) {
        Sql(QStringLiteral("DELETE FROM ORDRES_RECOUVREMENT WHERE ORDRE_RECOUVREMENT_ID = 991801"));
        if (c.ordre)
            Sql(QStringLiteral("INSERT INTO ORDRES_RECOUVREMENT (ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, RECETTE_EXTERNE) "
                               "VALUES (991801, '0750002B', '%1')").arg(QString::fromLatin1(c.ordre)));
        Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '%1', ORDRE_RECOUVREMENT_ID = %2 WHERE CREANCE_ID = 991102")
                .arg(QString::fromLatin1(c.origine), c.ordre ? QStringLiteral("991801") : QStringLiteral("NULL")));
        TdmEncaissementRegisseur dm(*poste.dm, College());
        EditionEncaissement edition = EditionDe(dm.RechercherLignesEncaissement(991201));
        edition.Retirer(1);
        TfrmDetailLigneEncaissementRegisseur l(dm, QStringLiteral("0750002B"), edition, -1, false, Currency::fromUnits(100),
                                               QStringLiteral("5311"));
        l.rbAvecCreance->setChecked(true);
        for (std::size_t k = 0; k < l.Creances().size(); ++k)
            if (l.Creances()[k].creanceId == 991102) l.ChoisirCreance(static_cast<int>(k));
        EXPECT_EQ(l.chkRecetteExterne->isChecked(), c.coche) << c.origine << (c.ordre ? c.ordre : "-");
        EXPECT_EQ(l.chkRecetteExterne->isEnabled(), c.modifiable) << c.origine << (c.ordre ? c.ordre : "-");
    }
    Sql(QStringLiteral("UPDATE CREANCES SET ORDRE_RECOUVREMENT_ID = NULL WHERE CREANCE_ID = 991102"));
    Sql(QStringLiteral("DELETE FROM ORDRES_RECOUVREMENT WHERE ORDRE_RECOUVREMENT_ID = 991801"));
}

// On the demonstration base: M. LAMBERT's journal 2 brings 50.00 by cheque then 30.00 in cash on the
// mémoire 2018500000105 (60.00); the cash line, 20.00 above the 10.00 left, waits "A modifier" and says
// so. Corrected in the receipt window, 10.00 on the receivable and the 20.00 left "sans créance" on
// a liaison account of the agency's collections (5112 or its subdivision 51121, the cash account being
// the receipt's), the receipt is "Modifié" and its entry sheet posts it: 60.00 to the receivable's
// account, 20.00 to the liaison account.
TEST(DemonstrationTropPercu, AnOverpaidCashLineIsSplitOntoItsReceivableAndALiaisonAccountThenPosted) {
    app();
    const QString agence = QString::fromLatin1(kAgence);
    qor::TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    auto& serveur = qor::testing::TestDatabase::Instance();
    qor::schema::CreateOptions options;
    options.demo = true;
    qor::db::ConnectionParams p = serveur.AppParams();
    p.database = serveur.CreateExtraDatabase(QStringLiteral("regisseur_trop_percu"), options);
    dm.OpenConnection(p);
    auto& c = dm.MyConnection();
    qor::SetDmMain(&dm);
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    qor::SessionContext ctx = qor::SessionContext::ForEstablishment(agence, agence, 1);
    ctx.anneeExercice = 2018;
    ctx.nbDecimales = 2;
    ctx.dateTravail = QDate(2018, 6, 20);

    regrec_test::Jeu jeu;
    jeu.c545 = "5412";
    jeu.numero = 2;
    jeu.recus = {{1, "50", "CHQ", QStringLiteral("MAIRIE DE PARIS"), agence}, {2, "30", "NUM", QStringLiteral("M. DUPONT"), agence}};
    jeu.lignes = {{1, "2018500000105", "50", "CANTINE", "MEMOIRE REPAS STAGE", agence, "5412"},
                  {2, "2018500000105", "30", "CANTINE", "MEMOIRE REPAS STAGE", agence, "5412"}};
    QTemporaryDir dossiers;
    const QString source = dossiers.filePath(QStringLiteral("source")), travail = dossiers.filePath(QStringLiteral("travail"));
    const QString depot = dossiers.filePath(QStringLiteral("VAVUV11/REGREC/"));
    for (const QString& d : {source, travail, depot}) QDir().mkpath(d);
    jeu.Ecrire(source);
    qor::TdmTransferts transferts(dm, ctx);
    const QString partie = qor::PartieEtablissementRegie(agence, 11);
    ASSERT_TRUE(transferts.ZipTransfert(source, depot, FichiersRegrec(), 2, partie, QStringLiteral("REGREC")));
    const QString zip = depot + qor::TdmTransferts::ZipsDuGenre(depot, QStringLiteral("REGREC"), partie, 2018).value(0);
    qor::TdmTransferts::DezipTransfert(travail, zip, FichiersRegrec());

    TdmEncaissementRegisseur attente(dm, ctx);
    std::int64_t lambert = -1;
    for (const auto& r : attente.RechercherRegisseurs(agence))
        if (r.nom == QLatin1String("M. LAMBERT")) lambert = r.id;
    ASSERT_GT(lambert, 0);
    {
        TdmAssistRecepRecettesRegiss reception(dm, ctx);
        reception.ChargerTransfert(travail);
        bool manquant = true;
        QString texte, code;
        ASSERT_EQ(reception.ControlerTransfert(agence, lambert, 2018, manquant, texte), 0) << texte.toStdString();
        ASSERT_TRUE(reception.ControlerMoyensReglement(code)) << code.toStdString();
        ASSERT_TRUE(reception.ControlerNatures(code)) << code.toStdString();
        reception.RapprocherCreances(agence);
        ASSERT_EQ(reception.EnregistrerReception(agence, travail, zip), 0);
    }
    const auto recus = attente.DefinirRequeteGrilleVisu(agence, lambert);
    ASSERT_EQ(recus.size(), 2u);
    EXPECT_EQ(recus[1].etat, QStringLiteral("R"));
    qor::ledrin::posting::TdmVisuEncFichesEcritures fe(dm, ctx);
    fe.Etablissement = agence;
    fe.NomRegisseur = QStringLiteral("M. LAMBERT");
    EXPECT_FALSE(fe.ControleEncaissementsAModifier()) << "no sheet while a receipt is to correct";
    const QString motif = QString::fromUtf8("Montant supérieur au reste à réaliser de la créance (") +
                          qor::MontantToStr(Currency::fromUnits(10)) + QLatin1Char(')');

    TfrmDetailEncaissementRegisseur d(attente, agence, QStringLiteral("0750001A - LYCEE CONDORCET"), recus[1].id,
                                      Currency::fromUnits(30), QStringLiteral("M. LAMBERT"), false);
    ASSERT_TRUE(d.Pret());
    ASSERT_EQ(d.lvLignesEncaissement->rowCount(), 1);
    EXPECT_EQ(d.lvLignesEncaissement->item(0, 5)->text(), QStringLiteral("A modifier"));
    EXPECT_EQ(d.lvLignesEncaissement->item(0, 5)->toolTip(), motif);
    {
        // The line on the receivable takes what remains.
        TfrmDetailLigneEncaissementRegisseur l(attente, agence, d.Edition(), 0, false, d.nbcMontant->Value(), QStringLiteral("5311"));
        ASSERT_TRUE(l.Pret());
        EXPECT_TRUE(l.rbAvecCreance->isChecked());
        EXPECT_EQ(l.nbcResteARealiser->Value(), Currency::fromUnits(10));
        EXPECT_FALSE(l.Prendre());
        EXPECT_EQ(boite.Last().text, dm.GetMessageTexte(377));
        l.nbcMontant->SetValue(Currency::fromUnits(10));
        ASSERT_TRUE(l.Prendre());
    }
    {
        // The excess, a new line "sans créance": the room left is proposed; the liaison accounts
        // are the agency's collection accounts but the cash account the receipt was paid into.
        TfrmDetailLigneEncaissementRegisseur l(attente, agence, d.Edition(), -1, false, d.nbcMontant->Value(), QStringLiteral("5311"));
        ASSERT_TRUE(l.Pret());
        EXPECT_TRUE(l.rbAvecCreance->isChecked()) << "preset from the line just taken";
        l.rbSansCreance->setChecked(true);
        EXPECT_EQ(l.nbcMontant->Value(), Currency::fromUnits(20));
        QStringList comptes;
        for (int i = 0; i < l.cbCompte->count(); ++i) comptes << l.cbCompte->itemText(i).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(comptes, (QStringList{QStringLiteral("5112"), QStringLiteral("51121")}));
        l.cbCompte->setCurrentIndex(0);
        l.edReference->setText(QString::fromUtf8("TROP PERCU M. DUPONT"));
        ASSERT_TRUE(l.Prendre());
    }
    d.AfficherLignes();
    EXPECT_EQ(d.nbcTotal->Value(), Currency::fromUnits(30));
    ASSERT_TRUE(d.Enregistrer()) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    EXPECT_EQ(qor::db::ScalarString(c, QStringLiteral("SELECT ETAT FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID = :e"),
                                    {{QStringLiteral("e"), qor::db::Value(static_cast<long long>(recus[1].id))}}),
              QStringLiteral("M"));
    EXPECT_EQ(qor::db::ScalarString(c, QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT(COALESCE(C.NUMERO, G.NUMERO), ' ', CAST(L.MONTANT AS DECIMAL(15, 2)), ' ', L.ETAT) "
                  "ORDER BY L.LIGNE_ENCAISSEMENT_ID SEPARATOR ' | ') FROM LIGNES_ENCAISSEMENTS L "
                  "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID "
                  "WHERE L.ENCAISSEMENT_VAVUV_ID = :e"), {{QStringLiteral("e"), qor::db::Value(static_cast<long long>(recus[1].id))}}),
              QStringLiteral("2018500000105 10.00 M | 5112 20.00 M"));
    EXPECT_EQ(qor::db::ScalarString(c, QStringLiteral("SELECT CAST(MONTANT_REALISE AS DECIMAL(15, 2)) FROM CREANCES "
                                                      "WHERE NUMERO = '2018500000105' AND ETABLISSEMENT_ID = '0750001A'")),
              QStringLiteral("60.00"));
    EXPECT_TRUE(attente.RechercherLignesEncaissement(recus[1].id).front().motif.isEmpty());

    // The régie's entry sheet: the receipts no longer wait for a correction, and post.
    ASSERT_TRUE(fe.ControleEncaissementsAModifier());
    ASSERT_TRUE(fe.PoserFlagGenAuto());
    ASSERT_TRUE(fe.OuvrirEdition());
    QStringList credits;
    {
        qor::TransactionGuard trans(dm);
        fe.Poster();
        trans.Commit();
    }
    fe.libereFlagGenAuto();
    for (const auto& x : fe.Comptes())
        if (!x.estTotal) credits << x.numeroCompte + QLatin1Char(' ') + x.totalGroupe.toString(2);
    EXPECT_EQ(credits, (QStringList{QStringLiteral("5112 20.00"), QStringLiteral("7067 60.00")}));
    EXPECT_EQ(qor::db::ScalarInteger(c, QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV E JOIN RECEPTIONS_VAVUV R "
                                                       "ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID WHERE R.NUMERO_JOURNAL = 2 "
                                                       "AND E.DATE_VALIDATION IS NULL")),
              0);
    qor::testing::ExpectBooksBalanced(c);
    qor::SetDmMain(nullptr);
}
