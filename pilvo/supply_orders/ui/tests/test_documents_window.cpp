// The supply-order documents window: an edition whose print does not go out numbers, groups and marks
// nothing; a printed one leaves the orders edited under the "Edités" node, where the validation turns
// them into commitments; a reprint writes nothing; a read-only user cannot edit even through the handler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/ui/documents_window.h"
#include "pilvo/supply_orders/ui/validated_orders_window.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

void app() { qor::testing::EnsureApplication("test_documents_window"); }

QString etats() {
    return texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, COALESCE(NUMERO, '-'), "
                                "COALESCE(CONFIRME, '-'), IF(REGROUP_ID IS NULL, '-', 'G')) ORDER BY APPROVISIONNEMENT_ID) "
                                "FROM APPROVISIONNEMENTS"));
}

class DocumentsWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        SemerApprovisionnements(base());
        base().Execute("DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID IN (SELECT ENGAGEMENT_ID FROM ENGAGEMENTS "
                       "WHERE ETABLISSEMENT_ID = '0750001A')");
        base().Execute("DELETE FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'");
        Appro(base(), 68801, 68001, "N", "t1", nullptr, "12.50");
        Appro(base(), 68802, 68001, "N", "t2", nullptr, "7.50");
        ImputationAppro(base(), 68801, 68801, 68001, "12.50");
        ImputationAppro(base(), 68802, 68802, 68001, "7.50");
        base().Execute("UPDATE APPROVISIONNEMENTS SET NUMERO = NULL");
        state = std::make_unique<ProgramState>();
    }
    std::unique_ptr<TfrmVisuDocAppros> fenetre(TFormMode niveau, bool sortie) {
        auto w = std::make_unique<TfrmVisuDocAppros>(*state->dm, state->Context(), niveau);
        w->SetOptions([](bool& papier) {
            papier = false;
            return true;
        });
        w->SetApercu([this, sortie](report::Report& r) {
            ++apercus;
            documents << r.documentName();
            return sortie;
        });
        return w;
    }
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    std::unique_ptr<ProgramState> state;
    int apercus = 0;
    QStringList documents;
};

}  // namespace

TEST_F(DocumentsWindow, AnEditionClosedUnprintedLeavesTheOrdersEntered) {
    auto w = fenetre(fmReadWrite, false);
    w->SelectionnerNoeud(1);
    ASSERT_EQ(w->grille->rowCount(), 2);
    // The fourth column is the purchase-order flag here, the state on the tree's root.
    EXPECT_EQ(w->grille->horizontalHeaderItem(3)->text(), QStringLiteral("Bon"));
    ASSERT_TRUE(w->ActionEditer->isEnabled());
    EXPECT_FALSE(w->Editer());
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(etats(), QStringLiteral("68801:-:-:-,68802:-:-:-"));
    EXPECT_EQ(w->grille->rowCount(), 2);
    w->SelectionnerNoeud(0);
    EXPECT_EQ(w->grille->horizontalHeaderItem(3)->text(), QStringLiteral("Etat"));
}

TEST_F(DocumentsWindow, APrintedEditionIsValidatedIntoCommitmentsAndReprintsWriteNothing) {
    auto w = fenetre(fmReadWrite, true);
    w->SelectionnerNoeud(1);
    ASSERT_TRUE(w->Editer());
    // The order form, then the series' supply sheets: the first copy, the second following it.
    EXPECT_EQ(documents, (QStringList{QStringLiteral("Bon de commande"), QStringLiteral("Fiche approvisionnement_BC_ex1"),
                                      QStringLiteral("Fiche approvisionnement_BC_ex2")}));
    EXPECT_EQ(etats(), QStringLiteral("68801:1:N:G,68802:2:N:G"));
    w->SelectionnerNoeud(2);
    ASSERT_EQ(w->grille->rowCount(), 2);
    EXPECT_EQ(w->grille->item(0, 0)->text(), QStringLiteral("BC - 1"));
    // A reprint needs a selection, and reads only, the order form or the supply sheets as asked.
    EXPECT_FALSE(w->Reediter(false));
    EXPECT_EQ(messages.Last().text, QStringLiteral("Vous devez sélectionner au moins un approvisionnement."));
    w->grille->selectAll();
    ASSERT_TRUE(w->Reediter(false));
    int type = 1;
    w->SetOptionsType([&type](bool& papier, int& t) {
        papier = true;
        t = type;
        return true;
    });
    documents.clear();
    ASSERT_TRUE(w->Reediter(false));
    EXPECT_EQ(documents, QStringList{QStringLiteral("Fiche approvisionnement")});
    EXPECT_EQ(etats(), QStringLiteral("68801:1:N:G,68802:2:N:G"));
    messages.QueueAnswer(mrYes);
    const TResultatValidation r = w->Valider();
    ASSERT_EQ(r.issue, TResultatValidation::Issue::Validee) << r.message.toStdString();
    EXPECT_EQ(r.engagements, 2);
    EXPECT_EQ(messages.Messages().at(messages.Messages().size() - 2).text,
              QStringLiteral("La validation porte sur tous les approvisionnements édités de l'établissement, "
                             "sélectionnés ou non :\r- 2 approvisionnement(s) validé(s), avec création de leur "
                             "engagement ;\rVoulez-vous valider les approvisionnements édités\u00A0?"));
    EXPECT_EQ(messages.Last().text, QStringLiteral("2 approvisionnement(s) validé(s), 2 engagement(s) créé(s)."));
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM ENGAGEMENTS WHERE "
                                   "APPROVISIONNEMENT_ID IN (68801, 68802)")),
              QStringLiteral("BC-1,BC-2"));
    // The window's amounts are the base's and the commitments'.
    EXPECT_EQ(texte(QStringLiteral("SELECT SUM(I.MONTANT) FROM ENGAGEMENT_IMPUTE I JOIN ENGAGEMENTS E ON "
                                   "E.ENGAGEMENT_ID = I.ENGAGEMENT_ID WHERE E.APPROVISIONNEMENT_ID IN (68801, 68802)")),
              QStringLiteral("20.0000"));
    w->SelectionnerNoeud(3);
    ASSERT_EQ(w->grille->rowCount(), 2);
    EXPECT_EQ(w->grille->item(0, 2)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(w->grille->item(1, 2)->text(), QStringLiteral("7.50"));
}

// Validating takes every edited order: before writing, the user reads which get a commitment, which
// (series without commitment) are validated without one and which (anticipated) stay edited; "Non"
// writes nothing, "Oui" validates and says what was done.
TEST_F(DocumentsWindow, TheValidationSaysWhatItWillDoBeforeWriting) {
    base().Execute("DELETE FROM APPROVISIONNEMENTS_ARTICLES");
    base().Execute("DELETE FROM APPROV_IMPUTATIONS");
    base().Execute("DELETE FROM APPROVISIONNEMENTS");
    // The fixture's counters stand for documents it does not hold: none here, so the books agree.
    base().Execute("UPDATE IMPUTATIONS SET CHARGES_BRUTES = 0, ENGAGEMENTS_EN_COURS = 0 WHERE IMPUTATION_ID IN (68001, 68002)");
    Appro(base(), 68811, 68001, "N", "1", "N", "12.50");
    ImputationAppro(base(), 68811, 68811, 68001, "12.50");
    Appro(base(), 68812, 68002, "N", "1", "N", "4.00");
    Appro(base(), 68813, 68002, "N", "2", "N", "6.00");
    Appro(base(), 68814, 68002, "O", "1", "N", "3.00");
    auto w = fenetre(fmReadWrite, true);
    w->SelectionnerNoeud(2);
    ASSERT_EQ(w->grille->rowCount(), 4);
    ASSERT_TRUE(w->ActionValider->isEnabled());
    const QString question = QStringLiteral(
        "La validation porte sur tous les approvisionnements édités de l'établissement, sélectionnés ou non :"
        "\r- 1 approvisionnement(s) validé(s), avec création de leur engagement ;"
        "\r- 2 approvisionnement(s) validé(s) sans engagement (série(s) sans engagement : FS) ;"
        "\r- 1 approvisionnement(s) anticipé(s), qui resteront édités ;"
        "\rVoulez-vous valider les approvisionnements édités\u00A0?");
    const QString avant = etats();
    messages.QueueAnswer(mrNo);
    EXPECT_EQ(w->Valider().validees, 0);
    EXPECT_EQ(messages.Last().text, question);
    EXPECT_EQ(messages.Last().kind, mtConfirmation);
    EXPECT_EQ(etats(), avant);
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'")), 0);

    messages.QueueAnswer(mrYes);
    const TResultatValidation r = w->Valider();
    ASSERT_EQ(r.issue, TResultatValidation::Issue::Validee) << r.message.toStdString();
    EXPECT_EQ(messages.Messages().at(messages.Messages().size() - 2).text, question);
    EXPECT_EQ(messages.Last().text, QStringLiteral("3 approvisionnement(s) validé(s), 1 engagement(s) créé(s)."));
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, CONFIRME) ORDER BY "
                                   "APPROVISIONNEMENT_ID) FROM APPROVISIONNEMENTS")),
              QStringLiteral("68811:O,68812:O,68813:O,68814:N"));
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO) FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'")),
              QStringLiteral("BC-1"));
    ExpectBooksBalanced(base());
}

// An edited order holding one budget line on two lines (saved before the order dialog refused it) cannot
// become a commitment: the validation names it and leaves it edited, and validates the others.
TEST_F(DocumentsWindow, AnOrderHoldingABudgetLineTwiceIsNamedAndTheOthersAreValidated) {
    base().Execute("DELETE FROM APPROVISIONNEMENTS_ARTICLES");
    base().Execute("DELETE FROM APPROV_IMPUTATIONS");
    base().Execute("DELETE FROM APPROVISIONNEMENTS");
    base().Execute("UPDATE IMPUTATIONS SET CHARGES_BRUTES = 0, ENGAGEMENTS_EN_COURS = 0 WHERE IMPUTATION_ID IN (68001, 68002)");
    Appro(base(), 68821, 68001, "N", "1", "N", "30.00");
    ImputationAppro(base(), 68821, 68821, 68001, "10.00");
    ImputationAppro(base(), 68822, 68821, 68001, "20.00");
    Appro(base(), 68822, 68001, "N", "2", "N", "12.50");
    ImputationAppro(base(), 68823, 68822, 68001, "12.50");
    auto w = fenetre(fmReadWrite, true);
    w->SelectionnerNoeud(2);
    messages.QueueAnswer(mrYes);
    const TResultatValidation r = w->Valider();
    ASSERT_EQ(r.issue, TResultatValidation::Issue::Validee) << r.message.toStdString();
    EXPECT_EQ(r.validees, 1);
    EXPECT_EQ(messages.Last().text, QStringLiteral("L'approvisionnement BC - 1 n'a pas été validé : il porte deux lignes "
                                                   "d'imputation sur une même ligne budgétaire."));
    EXPECT_EQ(messages.Last().kind, mtWarning);
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', APPROVISIONNEMENT_ID, CONFIRME) ORDER BY "
                                   "APPROVISIONNEMENT_ID) FROM APPROVISIONNEMENTS")),
              QStringLiteral("68821:N,68822:O"));
    EXPECT_EQ(texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO) FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = '0750001A'")),
              QStringLiteral("BC-2"));
    ExpectBooksBalanced(base());
}

// The window's actions: its menu "&Documents appro." and its tool buttons go into the main window while
// it is active, each with its hint; the tree's pop-up menu offers them all, the grid's only what acts on
// the selected orders and the refresh; triggering one acts as its button did.
TEST_F(DocumentsWindow, ItsMenuToolButtonsAndPopUpMenusGoIntoTheMainWindow) {
    auto w = fenetre(fmReadWrite, false);
    const QList<QAction*> toutes{w->ActionEditer, w->ActionReediter, w->ActionValider, w->ActionDuplicatas,
                                 w->ActionActualiser};
    ASSERT_EQ(w->OwnMenus().size(), 1);
    EXPECT_EQ(w->OwnMenus().first()->title(), QStringLiteral("&Documents appro."));
    EXPECT_EQ(w->OwnMenus().first()->actions(), toutes);
    EXPECT_EQ(w->ToolBarActions(), toutes);
    EXPECT_EQ(w->tvDocuments->actions(), toutes);
    EXPECT_EQ(w->grille->actions(), (QList<QAction*>{w->ActionReediter, w->ActionDuplicatas, w->ActionActualiser}));
    EXPECT_EQ(w->tvDocuments->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(w->grille->contextMenuPolicy(), Qt::ActionsContextMenu);
    struct Cas {
        QAction* action;
        const char *texte, *bulle, *conseil;
    };
    const Cas cas[] = {
        {w->ActionEditer, "&Editer...", "Editer", "Editer les approvisionnemets saisis"},
        {w->ActionReediter, "&Rééditer ...", "Rééditer", "Rééditer les approvisionnments sélectionnés"},
        {w->ActionValider, "&Valider", "Valider", "Valider l'édition des approvisionnements"},
        {w->ActionDuplicatas, "Editer &Duplicatas...", "Duplicatas",
         "Editer les duplicatas des approvisionnements sélectionnés"},
        {w->ActionActualiser, "&Actualiser", "Actualiser",
         "Actualiser les informations concernant les documents approvisionnments"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.texte));
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf8(c.bulle));
        EXPECT_EQ(c.action->statusTip(), QString::fromUtf8(c.conseil));
    }
    EXPECT_EQ(w->ActionActualiser->shortcut(), QKeySequence(Qt::Key_F5));

    QMenuBar barre;
    QAction* fenetres = barre.addMenu(QStringLiteral("&Fenêtres"))->menuAction();
    w->MergeMenus(&barre, fenetres);
    ASSERT_EQ(barre.actions().size(), 2);
    EXPECT_EQ(barre.actions().first()->text(), QStringLiteral("&Documents appro."));
    QToolBar outils;
    w->MergeToolBar(&outils);
    EXPECT_EQ(outils.actions(), toutes);

    // The menu's "Editer..." acts: the print is shown (and, not printed, leaves the orders entered).
    w->SelectionnerNoeud(1);
    ASSERT_TRUE(w->ActionEditer->isEnabled());
    EXPECT_FALSE(w->ActionValider->isEnabled());
    w->ActionEditer->trigger();
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(etats(), QStringLiteral("68801:-:-:-,68802:-:-:-"));
    w->UnmergeToolBar();
    w->UnmergeMenus();
    EXPECT_EQ(barre.actions().size(), 1);
}

TEST_F(DocumentsWindow, AReadOnlyUserEditsNothingEvenThroughTheHandler) {
    auto w = fenetre(fmReadOnly, true);
    w->SelectionnerNoeud(1);
    EXPECT_FALSE(w->ActionEditer->isVisible());
    EXPECT_FALSE(w->Editer());
    EXPECT_EQ(apercus, 0);
    EXPECT_EQ(etats(), QStringLiteral("68801:-:-:-,68802:-:-:-"));
}

// Orders without an order form: the edition prints the series' supply sheets, the first copy through
// the preview and the second following it, and commits only when they went out.
TEST_F(DocumentsWindow, AnEditionWithoutOrderFormPrintsTheSupplySheetsAndCommitsOnlyWhenTheyWentOut) {
    for (const bool sortie : {false, true}) {
        base().Execute("UPDATE APPROVISIONNEMENTS SET BON = 'N'");
        auto w = fenetre(fmReadWrite, sortie);
        QStringList noms;
        QString premiere, copies;
        int pagesCopies = 0;
        w->SetApercuSuivi([&](report::Report& premier, report::Report* suivant,
                              const std::shared_ptr<report::Document>& suite) {
            noms << premier.documentName() << (suivant ? suivant->documentName() : QStringLiteral("-"));
            static QTemporaryDir dossier;
            report::writePdf(*premier.render(), dossier.filePath(QStringLiteral("premiere.pdf")));
            premiere = PdfPages(dossier.filePath(QStringLiteral("premiere.pdf"))).join(QLatin1Char(' ')).simplified();
            if (suite) {
                report::writePdf(*suite, dossier.filePath(QStringLiteral("copies.pdf")));
                const QStringList p = PdfPages(dossier.filePath(QStringLiteral("copies.pdf")));
                pagesCopies = static_cast<int>(p.size());
                copies = p.join(QLatin1Char(' ')).simplified();
            }
            return sortie;
        });
        w->SelectionnerNoeud(1);
        EXPECT_EQ(w->Editer(), sortie);
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().front().text, QStringLiteral("Il n'y a pas de bon de commande à éditer"));
        EXPECT_EQ(noms, (QStringList{QStringLiteral("Fiche approvisionnement_BC_ex1"),
                                     QStringLiteral("Fiche approvisionnement_BC_ex2")}))
            << sortie;
        // One sheet per order in each copy, numbered.
        EXPECT_EQ(premiere.count(QStringLiteral("Duplicata interne n° 1")), 2) << premiere.toStdString();
        EXPECT_EQ(pagesCopies, 2);
        EXPECT_EQ(copies.count(QStringLiteral("Duplicata interne n° 2")), 2) << copies.toStdString();
        EXPECT_TRUE(copies.contains(QStringLiteral("FICHE D'APPROVISIONNEMENT N°BC - 2"))) << copies.toStdString();
        EXPECT_EQ(etats(), sortie ? QStringLiteral("68801:1:N:-,68802:2:N:-") : QStringLiteral("68801:-:-:-,68802:-:-:-"))
            << sortie;
        EXPECT_FALSE(state->dm->InTransaction());
        messages.Clear();
    }
}

// An edited anticipated order on market without its split stops the reprint of any edited order.
TEST_F(DocumentsWindow, AnIncompleteAnticipatedSplitStopsTheReprint) {
    base().Execute("UPDATE APPROVISIONNEMENTS SET NUMERO = APPROVISIONNEMENT_ID - 68800, CONFIRME = 'N', "
                   "DATE_EDITION = '2024-03-01', REGROUP_ID = 68890");
    Appro(base(), 68803, 68001, "O", "1", "N");
    base().Execute("UPDATE APPROVISIONNEMENTS SET MARCHE = 'O' WHERE APPROVISIONNEMENT_ID = 68803");
    auto w = fenetre(fmReadWrite, true);
    w->SelectionnerNoeud(2);
    ASSERT_EQ(w->grille->rowCount(), 3);
    w->grille->selectAll();
    EXPECT_FALSE(w->Reediter(false));
    EXPECT_EQ(apercus, 0);
    EXPECT_EQ(messages.Last().text, TdmDocAppros::TexteIncomplet());
    base().Execute("INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                   "(68803, 1, 'O', 10)");
    EXPECT_TRUE(w->Reediter(false));
    EXPECT_EQ(apercus, 1);
}

// Two series' supply sheets: once the first series' first copy went out, its other copy and the next
// series' sheets follow it on the same printer; closed unprinted, the next series gets its own preview.
TEST_F(DocumentsWindow, OnceASupplySheetWentOutTheNextSeriesFollowIt) {
    struct Cas {
        std::vector<bool> reponses;
        QStringList apercus;
        int pagesSuivantes;  // of the first preview's follower
    };
    for (const Cas& cas : {Cas{{true}, {QStringLiteral("Fiche approvisionnement_BC_ex1")}, 2},
                           Cas{{false, true},
                               {QStringLiteral("Fiche approvisionnement_BC_ex1"), QStringLiteral("Fiche approvisionnement_FS_ex1")},
                               2}}) {
        base().Execute("UPDATE APPROVISIONNEMENTS SET BON = 'N'");
        base().Execute("UPDATE APPROVISIONNEMENTS SET SERIE_ID = 68002 WHERE APPROVISIONNEMENT_ID = 68802");
        auto w = fenetre(fmReadWrite, true);
        QStringList noms;
        std::vector<int> pages;
        QString suite;
        std::size_t k = 0;
        w->SetApercuSuivi([&](report::Report& premier, report::Report*, const std::shared_ptr<report::Document>& copies) {
            noms << premier.documentName();
            pages.push_back(copies ? copies->pageCount() : 0);
            if (copies && suite.isEmpty()) {
                static QTemporaryDir dossier;
                report::writePdf(*copies, dossier.filePath(QStringLiteral("suite.pdf")));
                suite = PdfPages(dossier.filePath(QStringLiteral("suite.pdf"))).join(QLatin1Char(' ')).simplified();
            }
            return k < cas.reponses.size() && cas.reponses[k++];
        });
        w->SelectionnerNoeud(1);
        EXPECT_TRUE(w->Editer());
        EXPECT_EQ(noms, cas.apercus);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.front(), cas.pagesSuivantes);
        // The last series' one copy has nothing following it.
        if (pages.size() > 1) {
            EXPECT_EQ(pages[1], 0);
        }
        EXPECT_TRUE(suite.contains(QStringLiteral("Duplicata interne n° 2"))) << suite.toStdString();
        EXPECT_TRUE(suite.contains(QStringLiteral("FICHE D'APPROVISIONNEMENT N°FS - 1"))) << suite.toStdString();
        EXPECT_EQ(etats(), QStringLiteral("68801:1:N:-,68802:1:N:-"));
        // Back to entered for the next case.
        base().Execute("UPDATE APPROVISIONNEMENTS SET NUMERO = NULL, CONFIRME = NULL, DATE_EDITION = NULL");
        messages.Clear();
    }
}

TEST_F(DocumentsWindow, TheListPageShowsTheValidatedOrdersOnceOpened) {
    SemerApprosValides(base());
    auto w = fenetre(fmReadWrite, false);
    EXPECT_EQ(w->findChild<TfrmVisuApprosListe*>(), nullptr) << "made only when its page shows";
    w->pcDocuments->setCurrentIndex(1);
    auto* liste = w->findChild<TfrmVisuApprosListe*>();
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->dsGrilleVisu->rowCount(), 2);
    // Each page lends the main bar its own menu, buttons and help topic.
    const auto menu = [&] { return w->OwnMenus().isEmpty() ? QString() : w->OwnMenus().first()->title(); };
    EXPECT_EQ(menu(), QStringLiteral("&Liste des appro."));
    EXPECT_TRUE(w->ToolBarActions().contains(liste->ActionExtraire));
    EXPECT_FALSE(w->ToolBarActions().contains(w->ActionEditer));
    EXPECT_EQ(w->HelpContext(), 329);
    w->pcDocuments->setCurrentIndex(0);
    EXPECT_EQ(menu(), QStringLiteral("&Documents appro."));
    EXPECT_TRUE(w->ToolBarActions().contains(w->ActionEditer));
    EXPECT_EQ(w->HelpContext(), 326);
    w->pcDocuments->setCurrentIndex(1);
    w->pcDocuments->setCurrentIndex(0);
    w->pcDocuments->setCurrentIndex(1);
    EXPECT_EQ(w->findChildren<TfrmVisuApprosListe*>().size(), 1) << "one list, kept";
    // The edited order validated from the documents page shows in the list page at once.
    w->pcDocuments->setCurrentIndex(0);
    w->SelectionnerNoeud(2);
    messages.QueueAnswer(mrYes);
    const TResultatValidation r = w->Valider();
    ASSERT_EQ(r.issue, TResultatValidation::Issue::Validee) << r.message.toStdString();
    EXPECT_EQ(liste->dsGrilleVisu->rowCount(), 3);
}

// In the main window, changing page changes the merged menu and buttons: the list's "&Liste des
// appro." and "Extraire" while the list shows, the documents' own back on the documents page.
TEST_F(DocumentsWindow, ThePageShownLendsItsMenuAndButtonsToTheMainWindow) {
    SemerApprosValides(base());
    QMdiArea zone;
    QToolBar outils;
    QMenuBar barre;
    QAction* fenetres = barre.addMenu(QStringLiteral("&Fenêtres"))->menuAction();
    MdiChildWindowHost hote(&zone, &outils, 4);
    hote.SetMenuBar(&barre, fenetres);
    SetChildWindowHost(&hote);
    auto w = fenetre(fmReadWrite, false);
    w->MergeToolBar(&outils);
    w->MergeMenus(&barre, fenetres);
    const auto titres = [&] {
        QStringList t;
        for (const QAction* a : barre.actions()) t << a->text();
        return t;
    };
    EXPECT_EQ(titres(), (QStringList{QStringLiteral("&Documents appro."), QStringLiteral("&Fenêtres")}));
    w->pcDocuments->setCurrentIndex(1);
    auto* liste = w->findChild<TfrmVisuApprosListe*>();
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(titres(), (QStringList{QStringLiteral("&Liste des appro."), QStringLiteral("&Fenêtres")}));
    EXPECT_TRUE(outils.actions().contains(liste->ActionExtraire));
    EXPECT_FALSE(outils.actions().contains(w->ActionEditer));
    w->pcDocuments->setCurrentIndex(0);
    EXPECT_EQ(titres(), (QStringList{QStringLiteral("&Documents appro."), QStringLiteral("&Fenêtres")}));
    EXPECT_TRUE(outils.actions().contains(w->ActionEditer));
    EXPECT_FALSE(outils.actions().contains(liste->ActionExtraire));
    w->UnmergeToolBar();
    w->UnmergeMenus();
    SetChildWindowHost(nullptr);
}

// An entered anticipated order on market without its split stops the edition before the print options
// are asked; nothing is numbered.
TEST_F(DocumentsWindow, AnIncompleteAnticipatedSplitStopsTheEditionBeforeItsOptions) {
    Appro(base(), 68803, 68001, "O", "t3");
    base().Execute("UPDATE APPROVISIONNEMENTS SET NUMERO = NULL, MARCHE = 'O' WHERE APPROVISIONNEMENT_ID = 68803");
    auto w = fenetre(fmReadWrite, true);
    int options = 0;
    w->SetOptions([&options](bool& papier) {
        ++options;
        papier = false;
        return true;
    });
    w->SelectionnerNoeud(1);
    ASSERT_EQ(w->grille->rowCount(), 3);
    w->ActionEditer->trigger();
    EXPECT_EQ(options, 0);
    EXPECT_EQ(apercus, 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Last().text, TdmDocAppros::TexteIncomplet());
    EXPECT_EQ(texte(QStringLiteral("SELECT COUNT(NUMERO) FROM APPROVISIONNEMENTS")), QStringLiteral("0"));
}

// The grid: service, amount, state and reference at their widths in characters, the state centred,
// the supplier alone taking what is left.
TEST_F(DocumentsWindow, TheGridsColumnsKeepTheirWidthsAndTheSupplierTakesTheRest) {
    base().Execute("UPDATE APPROVISIONNEMENTS SET NUMERO = 1, CONFIRME = 'N', DATE_EDITION = '2024-03-01' WHERE "
                   "APPROVISIONNEMENT_ID = 68801");
    auto w = fenetre(fmReadOnly, true);
    w->SelectionnerNoeud(0);
    QHeaderView* h = w->grille->horizontalHeader();
    EXPECT_EQ(h->sectionResizeMode(4), QHeaderView::Stretch);
    for (int c : {0, 1, 2, 3, 5}) EXPECT_NE(h->sectionResizeMode(c), QHeaderView::Stretch) << c;
    const int chiffre = w->grille->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    EXPECT_GE(w->grille->columnWidth(1), 16 * chiffre);
    EXPECT_GE(w->grille->columnWidth(2), 18 * chiffre);
    EXPECT_GE(w->grille->columnWidth(5), 20 * chiffre);
    EXPECT_LT(w->grille->columnWidth(3), w->grille->columnWidth(1));
    // A narrow window still leaves the supplier 64 pixels.
    w->resize(500, 300);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_GE(w->grille->columnWidth(4), 64);
    for (int n : {0, 1}) {
        w->SelectionnerNoeud(n);
        ASSERT_GT(w->grille->rowCount(), 0) << n;
        EXPECT_EQ(w->grille->item(0, 3)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << n;
    }
}
