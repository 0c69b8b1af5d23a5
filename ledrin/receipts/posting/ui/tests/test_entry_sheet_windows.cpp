// The entry sheets' window and wizard: a pending node enables "Editer" and shows its lines' total; a
// preview closed unprinted or "Précédent" after the print writes nothing and frees the flag; "Editer"
// again then "Terminer" posts; a second workstation holding the flag gets "déjà en cours"; a
// read-only user may not edit; the posted sheet shows under "édité" and is reprinted unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/receipts/posting/ui/entry_sheet_windows.h"
#include "ledrin/receipts/tests/support_receipts.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "platform/text/formats.h"
#include "framework/ui/tests/support_application.h"
#include "db/testing/test_database.h"

using namespace receipts_test;
using namespace qor::ledrin::posting;

namespace {

void app() { qor::testing::EnsureApplication("test_entry_sheet_windows"); }

const QString kRegie = QStringLiteral("0750002B - DURAND");

class FenetreFichesEcritures : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        for (const char* s :
             {"DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM FICHES_ENCAISSEMENTS",
              "DELETE FROM ENCAISSEMENTS_VAVUV", "DELETE FROM RECEPTIONS_VAVUV", "DELETE FROM W_FLAGS",
              "DELETE FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID >= 991000",
              "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 991000",
              "DELETE FROM REGISSEURS WHERE REGISSEUR_ID >= 991000"})
            Sql(QString::fromLatin1(s));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) VALUES "
                           "(991006, '0750002B', '4718', 'Suivi', '4')"));
        Sql(QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (991001, 'DURAND')"));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "REGISSEUR_ID, TRANSFERE) VALUES (991001, '0750002B', 'RR', 991001, 'O')"));
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, "
                           "COMPTE_SUIVI_ID) VALUES (991001, %1, 991006)")
                .arg(kLiaison));
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, "
                           "TOTAL_JOURNAL) VALUES (991201, 991001, 1, 45)"));
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO, "
                           "MONTANT, TIREUR, ETAT) VALUES (991301, 991201, 2, 1, 45, 'DUPONT', 'A')"));
        Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, COMPTE_CG_ID, "
                           "MONTANT, REFERENCE, ETAT) VALUES (991401, 991301, %1, 45, 'DON', 'A')")
                .arg(kCreances2));
        qor::SetDmMain(poste.dm.get());
        qor::DateTravail = QDate(2018, 6, 15);
        qor::AnneeExercice = 2018;
        qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    }
    void TearDown() override {
        qor::report::setHeadless(std::nullopt);
        qor::SetDmMain(nullptr);
        for (const char* s : {"DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES", "DELETE FROM LIGNES_ENCAISSEMENTS",
                              "DELETE FROM FICHES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_VAVUV",
                              "DELETE FROM RECEPTIONS_VAVUV", "DELETE FROM W_FLAGS"})
            Sql(QString::fromLatin1(s));
    }
    static long long Ecrit() {
        return Entier(QStringLiteral("SELECT (SELECT COUNT(*) FROM ECRITURES) + (SELECT COUNT(*) FROM FICHES_ENCAISSEMENTS) + "
                                     "(SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV WHERE DATE_VALIDATION IS NOT NULL) + "
                                     "(SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE FICHE_ETAB_ID IS NOT NULL)"));
    }
    static long long Flags() { return Entier(QStringLiteral("SELECT COUNT(*) FROM W_FLAGS")); }
    QTemporaryDir dossier;
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

TEST_F(FenetreFichesEcritures, WizardWritesNothingUntilPrintedAndFinished) {
    TfrmVisuEncFichesEcritures w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(2, kRegie));
    EXPECT_EQ(w.LignesDetail(), 1);
    EXPECT_EQ(w.TotalAffiche(), qor::MontantToStr(qor::Currency::fromUnits(45)));
    EXPECT_TRUE(w.ActionEditer->isEnabled());
    ASSERT_TRUE(w.ControlerEdition());

    TfrmAssistValidFichesEcritures a(w);
    a.GoToPage(1);
    // The preview closed unprinted: nothing written, no transaction left, "Suivant" off.
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), false});
    a.btEditerFE->click();
    EXPECT_FALSE(a.btNext->isEnabled());
    EXPECT_FALSE(a.TransactionOuverte());
    EXPECT_TRUE(a.FlagPose());
    // Printed, then "Précédent": rolled back and the flag freed.
    qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), true});
    a.btEditerFE->click();
    EXPECT_TRUE(a.btNext->isEnabled());
    EXPECT_TRUE(a.TransactionOuverte());
    a.btNext->click();
    a.btPrevious->click();
    EXPECT_FALSE(a.TransactionOuverte());
    EXPECT_FALSE(a.FlagPose());
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(Ecrit(), 0);

    // A second workstation holding the flag: "déjà en cours".
    Poste autre;
    ASSERT_TRUE(autre.dm->PoserFlag(QStringLiteral("0750002B"), QStringLiteral("E")));
    a.btEditerFE->click();
    EXPECT_TRUE(boite.Last().text.contains(QString::fromUtf8("déjà en cours")));
    EXPECT_FALSE(a.btNext->isEnabled());
    autre.dm->LibererFlag(QStringLiteral("0750002B"), QStringLiteral("E"));

    // Printed again, then "Terminer": posted, committed, the flag freed.
    a.btEditerFE->click();
    a.btNext->click();
    a.btEnd->click();
    EXPECT_FALSE(a.TransactionOuverte());
    EXPECT_EQ(Flags(), 0);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'EN'")), 2);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV WHERE DATE_VALIDATION IS NOT NULL")), 1);

    // The sheet under "édité"; the pending node empty with "Editer" off; a reprint writes nothing.
    // Under the French regional format the empty total reads with its comma, like every amount.
    const qor::NumberFormat format = qor::programNumberFormat();
    qor::programNumberFormat().decimalSeparator = QLatin1Char(',');
    w.ActionActualiserExecute();
    ASSERT_TRUE(w.ChoisirNoeud(2, kRegie));
    EXPECT_EQ(w.LignesDetail(), 0);
    EXPECT_EQ(w.TotalAffiche(), QStringLiteral("0,00"));
    qor::programNumberFormat() = format;
    EXPECT_FALSE(w.ActionEditer->isEnabled());
    const long long avant = Ecrit();
    ASSERT_TRUE(w.ChoisirNoeud(4, kRegie, Entier(QStringLiteral("SELECT FICHE_ENCAISSEMENT_ID FROM FICHES_ENCAISSEMENTS"))));
    EXPECT_TRUE(w.ActionReediter->isEnabled());
    EXPECT_EQ(w.LignesDetail(), 1);
    w.ActionReediterExecute();
    EXPECT_EQ(Ecrit(), avant);
}

// A hand entry started before the print holds the next draft number: "Terminer" answers 240 and
// keeps nothing, the flag freed; the receipts stay pending.
// Leaving the wizard when the flag cannot be given back (the connection lost): the failure is logged with its cause, the
// user told to look at the log, and the wizard closes.
TEST_F(FenetreFichesEcritures, LeavingWhenTheFlagCannotBeFreedIsLoggedAndTold) {
    TfrmVisuEncFichesEcritures w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(2, kRegie));
    QStringList journal;
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString& detail) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail;
    });
    {
        TfrmAssistValidFichesEcritures a(w);
        a.GoToPage(1);
        qor::report::setHeadless(qor::report::HeadlessSettings{dossier.path(), false});
        a.btEditerFE->click();
        ASSERT_TRUE(a.FlagPose());
        // The workstation's connection ends under it.
        const long long connexion =
            qor::db::ScalarInteger(poste.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()"), {}, 0);
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
        admin->Execute(QStringLiteral("KILL CONNECTION %1").arg(connexion));
        a.done(QDialog::Rejected);
        EXPECT_FALSE(a.FlagPose());
        EXPECT_EQ(a.Label3->text(), QString::fromUtf8("Une erreur est survenue, la génération des écritures a échoué."));
        EXPECT_TRUE(boite.Last().text.startsWith(QString::fromUtf8("Erreur lors de la manipulation des FE.")));
    }
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(journal.last().startsWith(QStringLiteral("E|LEDRIN : Erreur lors de la génération des écritures : ")));
    EXPECT_TRUE(journal.last().endsWith(QStringLiteral("|TfrmAssistValidFichesEcritures.btCancelClick")));
    poste.dm->SetLog({});
}

TEST_F(FenetreFichesEcritures, DraftHeldByAHandEntryRefusesTheEnd) {
    TfrmVisuEncFichesEcritures w;
    w.SetFormMode(qor::fmReadWrite);
    ASSERT_TRUE(w.ChoisirNoeud(2, kRegie));
    ASSERT_TRUE(w.ControlerEdition());
    Poste autre;
    qor::ledrin::ledger::TdmEcritures saisie(*autre.dm, College());
    saisie.DebuterCreation();
    saisie.CreerEcritureBrouillard(QLatin1Char('G'), QStringLiteral("OC"));
    TfrmAssistValidFichesEcritures a(w);
    a.GoToPage(1);
    a.btEditerFE->click();
    ASSERT_TRUE(a.btNext->isEnabled());
    a.btNext->click();
    a.btEnd->click();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Les informations que vous manipulez ont été modifiées par un autre "
                                                   "utilisateur et ne peuvent pas être sauvegardées."));
    EXPECT_EQ(a.Label3->text(), QString::fromUtf8("Une erreur est survenue, la génération des écritures a échoué."));
    saisie.AbandonnerSaisie();
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Ecrit(), 0);
    EXPECT_EQ(Flags(), 0);
}

TEST_F(FenetreFichesEcritures, ReadOnlyUserMayNotEdit) {
    TfrmVisuEncFichesEcritures w;
    w.SetFormMode(qor::fmReadOnly);
    ASSERT_TRUE(w.ChoisirNoeud(2, kRegie));
    w.ActionEditerExecute();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Votre profil ne vous permet pas d'éditer les fiches d'écritures."));
    EXPECT_EQ(Ecrit(), 0);
    EXPECT_EQ(Flags(), 0);
}

// The tree's pop-up offers Editer, Rééditer and Actualiser; the grid's Editer, "Reéditer" and
// Actualiser, its reprint following the window's.
TEST_F(FenetreFichesEcritures, PopUpMenusOfTheTreeAndTheGrid) {
    TfrmVisuEncFichesEcritures w;
    const auto textes = [](const QList<QAction*>& actions) {
        QStringList t;
        for (const QAction* a : actions) t << a->text();
        return t;
    };
    EXPECT_EQ(textes(w.tvMaitre->actions()), (QStringList{QStringLiteral("Editer"), QString::fromUtf8("Rééditer"),
                                                           w.ActionActualiser->text()}));
    EXPECT_EQ(textes(w.pmDetails->actions()), (QStringList{QStringLiteral("Editer"), QString::fromUtf8("Reéditer"),
                                                           w.ActionActualiser->text()}));
    for (const bool actif : {true, false}) {
        w.ActionReediter->setEnabled(actif);
        EXPECT_EQ(w.pmDetails->actions()[1]->isEnabled(), actif);
    }
    // The window's own menu in the main menu bar: the run and the reprint before the refresh.
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), QString::fromUtf8("Fiches écritures"));
    EXPECT_EQ(w.OwnMenus()[0]->actions().mid(0, 3), (QList<QAction*>{w.ActionEditer, w.ActionReediter, w.ActionActualiser}));
}

// The sheets' grid gives its amounts and liaison account their widths.
TEST_F(FenetreFichesEcritures, GridColumnsHaveTheirWidths) {
    TfrmVisuEncFichesEcritures w;
    ASSERT_GE(w.tvMaitre->topLevelItemCount(), 1);
    w.tvMaitre->setCurrentItem(w.tvMaitre->topLevelItem(0));
    EXPECT_EQ(w.DBGrilleDetail->columnWidth(3), 107) << "Montant total";
    QTreeWidgetItem* attente = nullptr;
    for (QTreeWidgetItemIterator it(w.tvMaitre); *it && !attente; ++it)
        if ((*it)->text(0) == QStringLiteral("en attente")) attente = *it;
    ASSERT_NE(attente, nullptr);
    w.tvMaitre->setCurrentItem(attente);
    EXPECT_EQ(w.DBGrilleDetail->columnWidth(1), 107) << "Montant";
    EXPECT_EQ(w.DBGrilleDetail->columnWidth(3), 100) << "Compte liaison";
}

}  // namespace
