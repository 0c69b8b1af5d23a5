// The pending receivables' window: "Valider" waits until every listed receivable has an account; the
// account dialog refuses a text that is not one of its lines (message 158); the validation empties
// the list; with nothing pending the window does not open (message 449).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receivables/pending/ui/pending_receivables_window.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::pending_receivables;

namespace {

void app() { qor::testing::EnsureApplication("test_pending_window"); }

class FenetreAttente : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        comptes = PreparerBase();
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override { qor::SetDmMain(nullptr); }
    void enAttente(long long id, long long compte, const char* origine = "2") {
        Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ETABLISSEMENT_ID, ORIGINE, EN_ATTENTE, EXERCICE, "
                           "DATE_CREANCE, COMPTE_RECEPTIONNE) VALUES (%1, 'N%1', '0750002B', '%2', 'O', 2018, '2018-06-01', "
                           "'4119X')")
                .arg(id)
                .arg(QString::fromLatin1(origine)));
        Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, NO_VERSION) "
                           "VALUES (%1, %2, %3, 50, 1)")
                .arg(id + 1000)
                .arg(id)
                .arg(compte ? QString::number(compte) : QStringLiteral("NULL")));
    }
    Comptes comptes;
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

// Waiting receivables are received, never added or deleted here, whatever the access mode.
TEST_F(FenetreAttente, NoModeOffersToAddOrDelete) {
    enAttente(990961, comptes.divers);
    TfrmVisuCreancesEnAttente w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadOnly);
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w.SetFormMode(mode);
        EXPECT_FALSE(w.ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w.ActionSupprimer->isVisible()) << mode;
        EXPECT_EQ(w.ActionModifier->isVisible(), mode == qor::fmReadWrite) << mode;
    }
}

TEST_F(FenetreAttente, ValidationWaitsForEveryAccount) {
    enAttente(990961, comptes.divers);
    enAttente(990962, 0);
    TfrmVisuCreancesEnAttente w(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    ASSERT_TRUE(w.Ouvert());
    EXPECT_EQ(w.NombreLignes(), 2);
    EXPECT_EQ(w.Cellule(1, QStringLiteral("COMPTE")), "4119X");
    EXPECT_EQ(w.Cellule(1, QStringLiteral("ADMIS")), "N");
    EXPECT_EQ(w.Cellule(1, QStringLiteral("MONTANT")), qor::MontantToStr(qor::Currency::fromUnits(50)))
        << "an amount as amounts show";
    EXPECT_FALSE(w.ActionValider->isEnabled());
    TfrmDetailCreanceEnAttente d(w.Module(), QString::fromLatin1(kCollege), QStringLiteral("2"), QString(), {990962});
    d.cbCompte->setEditText(QStringLiteral("9999"));
    EXPECT_FALSE(d.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(158));
    d.cbCompte->setCurrentIndex(0);
    EXPECT_TRUE(d.Enregistrer());
    w.RefreshData();
    EXPECT_TRUE(w.ActionValider->isEnabled());
    EXPECT_EQ(w.Valider(), 2);
    EXPECT_EQ(w.NombreLignes(), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE EN_ATTENTE = 'O'")), 0);
    // Nothing pending any more: the window does not open.
    TfrmVisuCreancesEnAttente vide(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    EXPECT_FALSE(vide.Ouvert());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(449));
}

// "Modifier" opens the current row's receivable; "Suivant" gives it the chosen account in place,
// goes to the next row and, after the last one, saves and closes. "Visualiser" writes nothing, and
// a read-only window does not open the modification.
TEST_F(FenetreAttente, SuivantGivesEachReceivableItsAccountDownTheList) {
    enAttente(990971, 0);
    enAttente(990972, 0);
    enAttente(990973, 0);
    using qor::ledrin::receivables::TfrmDetailCreance;
    TfrmVisuCreancesEnAttente w(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    ASSERT_EQ(w.NombreLignes(), 3);
    w.AllerLigne(1);
    std::vector<long long> vus;
    int resultat = -1;
    w.SetExecuteurDetail([&](TfrmDetailCreance& f) {
        EXPECT_FALSE(f.btSuivant->isHidden());
        EXPECT_FALSE(f.edMontant->isEnabled());  // only the account changes here
        for (int i = 0; i < 2; ++i) {
            vus.push_back(f.CreanceId());
            f.cbCompte->setCurrentIndex(f.cbCompte->findText(QStringLiteral("41192"), Qt::MatchStartsWith));
            f.Suivant();
        }
        resultat = f.result();
        return resultat;
    });
    w.Modifier();
    EXPECT_EQ(vus, (std::vector<long long>{990972, 990973}));
    EXPECT_EQ(resultat, QDialog::Accepted);
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(COMPTE_CG_ID, 0) ORDER BY CREANCE_ID) FROM VERSIONS_CREANCES "
                                   "WHERE CREANCE_ID IN (990971, 990972, 990973)")),
              QStringLiteral("0,%1,%1").arg(comptes.divers));
    EXPECT_EQ(w.LigneCourante(), 2);
    EXPECT_EQ(w.Cellule(0, QStringLiteral("ADMIS")), "N");
    EXPECT_EQ(w.Cellule(2, QStringLiteral("ADMIS")), "");

    // Visualisation: no OK, nothing written.
    w.AllerLigne(0);
    bool vu = false;
    w.SetExecuteurDetail([&](TfrmDetailCreance& f) {
        vu = true;
        EXPECT_EQ(f.CreanceId(), 990971);
        EXPECT_TRUE(f.btSuivant->isHidden());
        EXPECT_FALSE(f.Enregistrer());
        return 0;
    });
    w.Visualiser();
    EXPECT_TRUE(vu);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE CREANCE_ID = 990971 AND COMPTE_CG_ID IS NULL")), 1);

    TfrmVisuCreancesEnAttente lecture(*poste.dm, College(), {QString::fromLatin1(kCollege)}, qor::fmReadOnly);
    bool ouvert = false;
    lecture.SetExecuteurDetail([&](TfrmDetailCreance&) { ouvert = true; return 0; });
    lecture.Modifier();
    EXPECT_FALSE(ouvert);
    EXPECT_FALSE(lecture.ActionModifier->isEnabled());
    EXPECT_TRUE(lecture.ActionVisualiser->isEnabled());
    EXPECT_FALSE(lecture.ActionValider->isVisible());
}

// An establishment paid online: validating its pupils' receivables reminds the user to send them to
// the online-payment service; validating other receivables does not.
TEST_F(FenetreAttente, ValidatedPupilsOfAnEstablishmentPaidOnlineAreToBeSentToTheService) {
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = %1").arg(comptes.frais));
    enAttente(990971, comptes.divers, "2");
    enAttente(990972, comptes.frais, "1");
    const QString avertissement = QString::fromUtf8("Vous devez transférer les créances vers le téléservice de paiement.");
    const struct {
        const char* origine;
        bool averti;
    } cas[] = {{"2", false}, {"1", true}};
    for (const auto& c : cas) {
        TfrmVisuCreancesEnAttente w(*poste.dm, College(), {QString::fromLatin1(kCollege)});
        ASSERT_TRUE(w.Ouvert());
        const int i = w.cbOrigine->findData(QString::fromLatin1(c.origine));
        ASSERT_GE(i, 0) << c.origine;
        w.cbOrigine->setCurrentIndex(i);
        w.RefreshData();
        const std::size_t avant = boite.Messages().size();
        EXPECT_EQ(w.Valider(), 1) << c.origine;
        bool vu = false;
        for (std::size_t m = avant; m < boite.Messages().size(); ++m) vu |= boite.Messages()[m].text == avertissement;
        EXPECT_EQ(vu, c.averti) << c.origine;
    }
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750002B'"));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE EN_ATTENTE = 'O'")), 0);
}

// Another workstation holds the pending receivables: the validation waits, says 240, logs why with
// the server's message, and leaves them pending.
TEST_F(FenetreAttente, ValidationMeetingAnotherWorkstationSaysSoAndLogsWhy) {
    enAttente(990981, comptes.divers);
    TfrmVisuCreancesEnAttente w(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    ASSERT_TRUE(w.Ouvert());
    Poste autre;
    auto& cx = autre.dm->MyConnection();
    cx.Execute(QStringLiteral("START TRANSACTION"));
    cx.Execute(QStringLiteral("SELECT * FROM CREANCES WHERE CREANCE_ID = 990981 FOR UPDATE"));
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    poste.log.clear();
    EXPECT_EQ(w.Valider(), 0);
    cx.Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(240));
    bool journalise = false;
    for (const auto& l : poste.log)
        journalise |= l.niveau == 'E' && l.tag == QStringLiteral("TfrmVisuCreancesEnAttente.Validate") &&
                      l.texte.startsWith(QString::fromUtf8("LEDR : Erreur à la validation des créances: \run utilisateur est en "
                                                           "train de les modifier.\r")) &&
                      l.texte.size() > 80;
    EXPECT_TRUE(journalise);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES WHERE EN_ATTENTE = 'O'")), 1);
}

// The window is a child of the main window, on the list template: its own menu "Créances en
// attente" with the template's actions and its own, each with its hint; the establishment in the
// selection row; the debtor's column takes the free width.
TEST_F(FenetreAttente, AChildWindowWithItsMenuAndHints) {
    enAttente(990991, comptes.divers);
    auto* w = new TfrmVisuCreancesEnAttente(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    std::unique_ptr<TfrmVisuCreancesEnAttente> garde(w);
    ASSERT_TRUE(w->Ouvert());
    EXPECT_NE(qobject_cast<qor::MergingChildWindow*>(w), nullptr);
    const QList<QMenu*> menus = w->OwnMenus();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.first()->title(), QString::fromUtf8("Créances en attente"));
    QStringList actions;
    for (QAction* a : menus.first()->actions())
        if (!a->isSeparator()) actions << a->objectName();
    EXPECT_TRUE(actions.contains(QStringLiteral("ActionValider")));
    EXPECT_TRUE(actions.contains(QStringLiteral("ActionModifierTout")));
    EXPECT_EQ(w->ActionValider->statusTip(), QString::fromUtf8("Valider les créances en attente de la sélection"));
    EXPECT_TRUE(w->ToolBarActions().contains(w->ActionValider));
    EXPECT_EQ(w->lbSelection->text(), QStringLiteral("Etablissement"));
    EXPECT_EQ(w->cbEtablissement->currentData().toString(), QString::fromLatin1(kCollege));
    EXPECT_EQ(w->ColumnToResize(), 4);
    EXPECT_EQ(w->HelpContext(), 10220);
}

// A list the base cannot give is told in the program's words (message 315), the reason logged.
TEST_F(FenetreAttente, AListTheBaseCannotGiveIsToldAndLogged) {
    enAttente(990995, comptes.divers);
    TfrmVisuCreancesEnAttente w(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    ASSERT_TRUE(w.Ouvert());
    poste.log.clear();
    boite.Clear();
    // The receivables' table out of reach while the list reads it.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("RENAME TABLE CREANCES TO CREANCES_CACHE"));
    w.RefreshData();
    admin->Execute(QStringLiteral("RENAME TABLE CREANCES_CACHE TO CREANCES"));
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(315));
    bool journalise = false;
    for (const auto& l : poste.log)
        journalise |= l.tag == QStringLiteral("TfrmVisuCreancesEnAttente.RefreshData") &&
                      l.texte.startsWith(QString::fromUtf8("LEDR : Echec pendant le rafraîchissement des créances en attente."));
    EXPECT_TRUE(journalise);
}
