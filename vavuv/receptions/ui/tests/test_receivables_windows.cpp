// The receivables' windows as the régisseur drives them: the wizard refuses a folder without the
// set and stays, receives the set and says so, and tells a nature the cash office may not collect
// by its code while the receivables stay; the list is empty at first (nothing to view or print),
// then shows the receivables, filters on a quarter and prints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QTemporaryDir>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "db/testing/test_database.h"
#include "platform/log/log_file.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "vavuv/receptions/tests/support_creances.h"
#include "vavuv/receptions/ui/receivables_list_window.h"
#include "vavuv/receptions/ui/receivables_wizard.h"
#include "framework/ui/tests/support_application.h"

using namespace regies_test;
using namespace qor::vavuv::receptions;

namespace {

// Left for the process's end to reclaim: destroyed among the exit handlers, after the fonts the
// print used, it would run their clean-up twice.
QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

class FenetresCreances : public CreancesBase {
  protected:
    void SetUp() override {
        app();
        CreancesBase::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        qor::RepTransfert = QString();
        RegieCourante() = regie();
    }
    void TearDown() override {
        RegieCourante() = TVavuv();
        qor::SetDmMain(nullptr);
        CreancesBase::TearDown();
    }
    static JeuCreances jeu(const QString& code = QStringLiteral("REPAS")) {
        JeuCreances j;
        CreanceJeu a;
        a.numero = QStringLiteral("2018200000001");
        a.code = code;
        CreanceJeu b;
        b.numero = QStringLiteral("2018100000002");
        b.origine = QStringLiteral("1");
        b.code = QStringLiteral("CANT");
        b.echeances = {EcheanceJeu{QStringLiteral("2"), QDate(2018, 4, 1), QStringLiteral("80"), QStringLiteral("20")}};
        j.creances = {a, b};
        return j;
    }
    // Drives the wizard through its pages on `chemin`; the last page's text.
    // `barre`: the completion bar as the last page leaves it ("" hidden, else "value/maximum").
    QString recevoir(const QString& chemin, QString* barre = nullptr) {
        TfrmAssistantReceptionCreances w;
        w.edDossierReception->setText(chemin);
        w.btNextClick();
        if (w.pcReception->currentIndex() != 1) return QStringLiteral("(page %1)").arg(w.pcReception->currentIndex());
        w.btNextClick();
        w.btEndClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 3);
        if (barre)
            *barre = w.pbAvancement->isVisibleTo(&w)
                         ? QStringLiteral("%1/%2").arg(w.pbAvancement->value()).arg(w.pbAvancement->maximum())
                         : QString();
        return w.lbResultat->text();
    }
};

}  // namespace

TEST_F(FenetresCreances, TheWizardReceivesTheSetAndRefusesOneForAnotherAuthorisation) {
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    QTemporaryDir vide;
    EXPECT_EQ(recevoir(vide.path()), QStringLiteral("(page 0)"));
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Le fichier de transfert est introuvable en "))) << qPrintable(box.Last().text);

    ZipperCreances(jeu(), dossier.path());
    QString barre;
    EXPECT_EQ(recevoir(dossier.path(), &barre), kPriseEnChargeFaite);
    EXPECT_EQ(barre, QStringLiteral("32/32")) << "two receivables: the bar ends full";
    const QString avant = creances();
    ZipperCreances(jeu(QStringLiteral("ANCIEN")), dossier.path());
    EXPECT_EQ(recevoir(dossier.path(), &barre), kPriseEnChargeNonFaite);
    EXPECT_EQ(barre, QString()) << "a failed replacement takes its bar away";
    EXPECT_EQ(box.Last().text, QStringLiteral("La situation des créances ne correspond pas à votre habilitation. Vous devez "
                                              "réceptionner la nouvelle habilitation."));
    EXPECT_EQ(creances(), avant);
    // Nothing of the set stays in the work folder once the wizard is gone.
    EXPECT_TRUE(QDir(poste.dm->GetRepTransfertTemp()).entryList({QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}).isEmpty());
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(FenetresCreances, TheListIsEmptyThenShowsFiltersAndPrintsTheReceivables) {
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    {
        TfrmVisuEncCreances vide;
        vide.SetFormMode(qor::fmReadOnly);
        EXPECT_FALSE(vide.ActionVisualiser->isEnabled());
        EXPECT_FALSE(vide.ActionImprimer->isEnabled());
    }
    ZipperCreances(jeu(), dossier.path());
    ASSERT_EQ(recevoir(dossier.path()), kPriseEnChargeFaite);
    TfrmVisuEncCreances w;
    w.SetFormMode(qor::fmReadOnly);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 2);
    EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    EXPECT_FALSE(w.ActionAjouter->isEnabled());
    w.cbSelection->setCurrentIndex(1);
    EXPECT_FALSE(w.cbTrimestre->isHidden());
    EXPECT_EQ(w.cbTrimestre->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    int pages = 0;
    w.apercu = [&](qor::report::Report& r) {
        pages = static_cast<int>(r.render()->pageCount());
        return true;
    };
    w.ActionImprimer->trigger();
    EXPECT_EQ(pages, 1);
    // The row viewed opens its detail under the view's own caption.
    QString titre;
    QTimer::singleShot(0, [&] {
        if (QWidget* d = QApplication::activeModalWidget()) {
            titre = d->windowTitle();
            d->close();
        }
    });
    w.ActionVisualiser->trigger();
    EXPECT_EQ(titre, QStringLiteral("Visualisation d'une créance"));
}

// The grid's pop-up holds what the window's menu does; a view, print or refresh the base refuses is
// told to the user and logged under its own message and the window's method.
TEST_F(FenetresCreances, ThePopUpHoldsTheMenusCommandsAndFailuresAreLoggedWhereTheyHappen) {
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    ZipperCreances(jeu(), dossier.path());
    ASSERT_EQ(recevoir(dossier.path()), kPriseEnChargeFaite);
    TfrmVisuEncCreances w;
    w.SetFormMode(qor::fmReadOnly);
    w.show();
    QWidget* viewport = w.DBGrid_VisuListe->viewport();
    const QPoint pos(20, 10);
    QContextMenuEvent clic(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &clic);
    QTest::qWait(10);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions(), (QList<QAction*>{w.ActionVisualiser, w.ActionImprimer, w.ActionExtraire, w.ActionActualiser}));
    menu->close();

    QTemporaryDir journal;
    qor::TServerLog& log = poste.dm->ServerLogClient();
    log.SetFileName(journal.filePath(QStringLiteral("vavuv.log")));
    log.SetActive(true);
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    const struct {
        const char* table;
        QAction* action;
        int message;
        const char* tag;
    } cas[] = {{"CREANCES_REGIES", w.ActionActualiser, 381, "TfrmVisuEncCreances.RefreshData"},
               {"CREANCES_REGIES", w.ActionVisualiser, 488, "TfrmVisuEncCreances.View"},
               {"ECHEANCES_CREANCES_REGIES", w.ActionImprimer, 416, "TfrmVisuEncCreances.Preview"},
               {"ECHEANCES_CREANCES_REGIES", w.ActionVisualiser, 488, "TfrmDetailCreancesRegisseurs.Create"}};
    w.apercu = [](qor::report::Report&) { return true; };
    for (const auto& c : cas) {
        const std::size_t avant = box.Messages().size();
        const QByteArray table(c.table);
        admin->Execute(("RENAME TABLE " + table + " TO " + table + "_CACHEE").constData());
        QTimer::singleShot(0, [] {
            if (QWidget* d = QApplication::activeModalWidget()) d->close();
        });
        c.action->trigger();
        admin->Execute(("RENAME TABLE " + table + "_CACHEE TO " + table).constData());
        EXPECT_GT(box.Messages().size(), avant) << c.tag;
        const QString texte = poste.dm->GetMessageTexte(c.message);
        int lignes = 0;
        for (const QString& ligne : qor::log::LogFile(log.LogFilePath()).ReadLines())
            lignes += ligne.contains(texte) && ligne.contains(QString::fromLatin1(c.tag)) ? 1 : 0;
        EXPECT_EQ(lignes, 1) << c.tag;
        w.ActionActualiser->trigger();
        EXPECT_EQ(w.dsGrilleVisu->rowCount(), 2) << c.tag;
    }
    log.SetActive(false);
}
