// The collection history's window: opened from the balance it lists the payment account's lines, or
// says there is nothing for it and closes; locked off the agency it offers only the establishment's
// accounts; the grid shows the whole entry date and the total; the detail follows the sheet rules and
// navigates the list; the extractions read back by xmllint and dbfread, and a failed one leaves no file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "ledrin/receivables/history/tests/support_history.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receivables/history/ui/history_window.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace history_test;
using namespace qor::ledrin::history;

namespace {

void app() { qor::testing::EnsureApplication("test_history_window"); }

QString sortie(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class FenetreHistorique : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        comptes = PreparerHistorique();
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override {
        qor::SetDmMain(nullptr);
        NettoyerHistorique();
    }
    std::unique_ptr<TfrmVisuHistoEncaissements> fenetre(const qor::SessionContext& ctx, bool charger = true) {
        return std::make_unique<TfrmVisuHistoEncaissements>(
            *poste.dm, ctx, QStringList{QString::fromLatin1(kAgence), QString::fromLatin1(kCollege)}, qor::fmReadOnly,
            charger);
    }
    static qor::SessionContext Agence() {
        qor::SessionContext s = College();
        s.etablissementId = QString::fromLatin1(kAgence);
        return s;
    }
    Comptes comptes;
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

// A history: no access mode, read-write included, offers to add, change or delete.
TEST_F(FenetreHistorique, NoModeOffersToAddChangeOrDelete) {
    auto w = fenetre(College());
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w->SetFormMode(mode);
        for (QAction* a : {w->ActionAjouter, w->ActionModifier, w->ActionSupprimer})
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString() << " " << mode;
    }
}

TEST_F(FenetreHistorique, FromTheBalanceItListsThePaymentAccountOrSaysThereIsNothing) {
    const struct {
        const char* quoi;
        bool agence;
        const char* texte;
        bool trouve;
        std::vector<long long> lignes;
    } cas[] = {
        {"le trésor du collège", false, "0750002B - 5151 - Trésor", true, {1, 2, 3}},
        {"un compte sans encaissement", false, "0750002B - 41192 - Compte 41192", false, {}},
        {"hors de l'agence, le compte d'un autre établissement", false, "0750001A - 5151 - Trésor agence", false, {}},
        {"à l'agence, le compte de l'agence", true, "0750001A - 5151 - Trésor agence", true, {4}},
    };
    for (const auto& c : cas) {
        boite.Clear();
        const qor::SessionContext ctx = c.agence ? Agence() : College();
        auto w = fenetre(ctx, false);
        w->SetVerrou(!ctx.EstAgence());
        EXPECT_EQ(w->cbSelection->isEnabled(), c.agence) << c.quoi;
        EXPECT_EQ(w->FiltrerCompte(QString::fromUtf8(c.texte)), c.trouve) << c.quoi;
        std::vector<long long> lignes;
        for (int i = 0; i < w->NombreLignes(); ++i) lignes.push_back(w->Cellule(i, 0).toLongLong());
        std::sort(lignes.begin(), lignes.end());
        EXPECT_EQ(lignes, c.lignes) << c.quoi;
        if (!c.trouve) {
            ASSERT_EQ(boite.Messages().size(), 1u) << c.quoi;
            EXPECT_EQ(boite.Last().text, QStringLiteral("Pas d'encaissement à afficher pour ") + QString::fromUtf8(c.texte));
        } else {
            EXPECT_TRUE(boite.Messages().empty()) << c.quoi;
            EXPECT_EQ(w->cbSelection->currentIndex(), shComptePaiement);
        }
    }
}

TEST_F(FenetreHistorique, GridShowsTheWholeDateAndTheTotal) {
    auto w = fenetre(College());
    ASSERT_EQ(w->NombreLignes(), 4);
    w->cbTri->setCurrentIndex(1);  // by number: lines 1, 2, 3, 4
    EXPECT_EQ(w->Cellule(0, 9), QStringLiteral("02/03/2018"));
    EXPECT_EQ(w->Cellule(0, 5), QStringLiteral("3"));
    EXPECT_EQ(w->Cellule(0, 6), QStringLiteral("7"));
    EXPECT_EQ(w->Cellule(2, 5), QString());  // agency sheet numbered 0
    // The total comes once the first screen is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->nbcTotal->Value(), qor::Currency::fromRaw(1405000));
    EXPECT_TRUE(w->ActionVisualiser->isEnabled());
    // A selection that lists nothing leaves nothing to view or extract.
    w->cbSelection->setCurrentIndex(shCreance);
    w->cbRecherche->setCurrentIndex(-1);
    w->RefreshData();
    EXPECT_EQ(w->NombreLignes(), 0);
    EXPECT_FALSE(w->ActionVisualiser->isEnabled());
    EXPECT_FALSE(w->ActionExtraire->isEnabled());
}

TEST_F(FenetreHistorique, DetailFollowsTheSheetRulesAndNavigates) {
    auto w = fenetre(College());
    w->cbTri->setCurrentIndex(1);
    w->SetLigneCourante(0);
    int vus = 0;
    w->SetExecuteur([&](TfrmDetailHistoEncaissements& f) {
        ++vus;
        EXPECT_TRUE(f.edCreance->isEnabled());
        EXPECT_EQ(f.edCreance->text(), QStringLiteral("E001"));
        EXPECT_TRUE(f.cbEdite->isChecked());
        EXPECT_EQ(f.edObservation->text(), QStringLiteral("VU"));
        EXPECT_EQ(f.edDate->text(), QStringLiteral("02/03/2018"));
        EXPECT_EQ(f.edEtablissement->text(), QStringLiteral("0750002B - COLLEGE VOLTAIRE"));
        EXPECT_EQ(f.edFiche1->text(), QStringLiteral("3"));
        EXPECT_EQ(f.edFiche2->text(), QStringLiteral("7"));
        EXPECT_FALSE(f.edOrigine->isEnabled());
        f.Suivant();  // the line without receivable
        EXPECT_EQ(w->LigneCourante(), 1);
        EXPECT_FALSE(f.edCreance->isEnabled());
        EXPECT_EQ(f.edCreance->text(), QString());
        EXPECT_TRUE(f.cbRecetteExterne->isChecked());
        EXPECT_FALSE(f.cbEdite->isChecked());
        EXPECT_FALSE(f.edObservation->isEnabled());
        EXPECT_EQ(f.edReference->text(), QStringLiteral("DON"));
        f.Dernier();  // the agency's own line: its sheet first, the second field blank
        EXPECT_EQ(w->LigneCourante(), 3);
        EXPECT_EQ(f.edFiche1->text(), QStringLiteral("9"));
        EXPECT_FALSE(f.edFiche2->isEnabled());
        f.Suivant();  // past the end: stays on the last line
        EXPECT_EQ(w->LigneCourante(), 3);
        f.Premier();
        EXPECT_EQ(f.edNumero->text(), QStringLiteral("1"));
        return 0;
    });
    w->Visualiser();
    EXPECT_EQ(vus, 1);
}

TEST_F(FenetreHistorique, ExtractionsReadBackAndAFailureLeavesNoFile) {
    QTemporaryDir dossier;
    auto w = fenetre(College());
    w->cbTri->setCurrentIndex(1);
    const QString xml = dossier.filePath(QStringLiteral("histo.xml"));
    ASSERT_TRUE(w->Extraire(xml, 1));
    EXPECT_EQ(boite.Last().text, QStringLiteral("Les encaissements ont été extraits avec succès."));
    EXPECT_EQ(sortie(QStringLiteral("xmllint"), {QStringLiteral("--xpath"),
                                                 QStringLiteral("count(/EXTRACTION_QOR/ENCAISSEMENTS/CREANCE)"), xml}),
              QStringLiteral("4"));
    EXPECT_EQ(sortie(QStringLiteral("xmllint"),
                     {QStringLiteral("--xpath"),
                      QStringLiteral("string(/EXTRACTION_QOR/PARAMETRES/EXTRACTION)"), xml}),
              QStringLiteral("HISTORIQUE DES ENCAISSEMENTS"));
    EXPECT_EQ(sortie(QStringLiteral("xmllint"),
                     {QStringLiteral("--xpath"),
                      QStringLiteral("concat(/EXTRACTION_QOR/ENCAISSEMENTS/CREANCE[1]/FQE_SUPPORT, '|', "
                                     "/EXTRACTION_QOR/ENCAISSEMENTS/CREANCE[1]/FQE_ETABLIS., '|', "
                                     "/EXTRACTION_QOR/ENCAISSEMENTS/CREANCE[2]/REC.EXTERNE, '|', "
                                     "/EXTRACTION_QOR/ENCAISSEMENTS/CREANCE[4]/FQE_SUPPORT, '|', "
                                     "/EXTRACTION_QOR/ENCAISSEMENTS/CREANCE[4]/FQE_ETABLIS.)"),
                      xml}),
              QStringLiteral("3|7|O|9|"));
    const QString dbf = dossier.filePath(QStringLiteral("histo.dbf"));
    ASSERT_TRUE(w->Extraire(dbf, 0));
    const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
        "print(json.dumps({'champs': [f.name + ' ' + f.type for f in t.fields], "
        "'lignes': [dict(r) for r in t]}, default=str))\n");
    const QJsonObject lu =
        QJsonDocument::fromJson(sortie(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dbf}).toUtf8())
            .object();
    QStringList champs;
    for (const auto& c : lu.value(QStringLiteral("champs")).toArray()) champs << c.toString();
    EXPECT_EQ(champs, (QStringList{QStringLiteral("EXERCICE N"), QStringLiteral("ETABLIS C"), QStringLiteral("ORIGINE C"),
                                   QStringLiteral("NUMERO N"), QStringLiteral("FQESUP C"), QStringLiteral("FQEETAB C"),
                                   QStringLiteral("CPTELIAI C"), QStringLiteral("CPTEPAI C"), QStringLiteral("DATE D"),
                                   QStringLiteral("MONTANT F"), QStringLiteral("REFERENCE C"), QStringLiteral("CREANCE C"),
                                   QStringLiteral("RECEXT C"), QStringLiteral("TIREUR C"), QStringLiteral("NCHEQUE C")}));
    const QJsonArray lignes = lu.value(QStringLiteral("lignes")).toArray();
    ASSERT_EQ(lignes.size(), 4);
    const QJsonObject deux = lignes.at(1).toObject();
    EXPECT_EQ(deux.value(QStringLiteral("REFERENCE")).toString(), QStringLiteral("DON"));
    EXPECT_DOUBLE_EQ(deux.value(QStringLiteral("MONTANT")).toDouble(), 15.5);
    EXPECT_EQ(deux.value(QStringLiteral("DATE")).toString(), QStringLiteral("2018-03-02"));
    EXPECT_EQ(lignes.at(3).toObject().value(QStringLiteral("FQEETAB")).toString(), QString());
    // A folder that does not exist: the warning, no file.
    const QString perdu = dossier.filePath(QStringLiteral("absent/histo.xml"));
    EXPECT_FALSE(w->Extraire(perdu, 1));
    EXPECT_EQ(boite.Last().text, QStringLiteral("Création du fichier impossible. Extraction non effectuée."));
    EXPECT_FALSE(QFile::exists(perdu));
}

// The printed history of a selection read back by pdftotext: its title, the selection and origin under
// it, the lines kept with the sheet rules, "Oui" for an external revenue, and the total.
TEST_F(FenetreHistorique, PrintShowsTheSelectionItsLinesAndTheTotal) {
    auto w = fenetre(College());
    w->cbSelection->setCurrentIndex(shEtablissement);
    w->cbRecherche->setCurrentIndex(w->cbRecherche->findText(QStringLiteral("0750002B - COLLEGE VOLTAIRE")));
    w->cbOrigine->setCurrentIndex(ohRecetteExterne);
    ASSERT_EQ(w->NombreLignes(), 2);
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("histo.pdf"));
    int apercus = 0;
    w->SetApercu([&](qor::report::Report& r) {
        ++apercus;
        qor::report::writePdf(*r.render(), pdf);
    });
    w->Imprimer();
    ASSERT_EQ(apercus, 1);
    const QString texte = sortie(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QString simple = texte.simplified();
    for (const char* attendu : {"HISTORIQUE DES ENCAISSEMENTS", "ETABLISSEMENT : 0750002B - ORIGINE : Recette externe",
                                "DON", "LOCATION", "Oui", "Total :"})
        EXPECT_TRUE(simple.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("CANTINE T1")));
    EXPECT_TRUE(texte.contains(qor::MontantToStr(qor::Currency::fromRaw(555000)))) << texte.toStdString();
    // An empty selection prints nothing.
    w->cbOrigine->setCurrentIndex(ohRecetteMemoire);
    w->Imprimer();
    EXPECT_EQ(apercus, 1);
}

// The history is a child window of the main window on the list template: its menu "Historique des
// encaissements" with Extraire (hinted, Ctrl+Alt+E) beside the template's actions, the selection and
// sort rows, the total under the grid; nothing is added, modified or deleted there.
TEST_F(FenetreHistorique, AChildWindowWithItsMenuTheExtractionAndTheTotal) {
    auto w = fenetre(College());
    EXPECT_NE(qobject_cast<qor::MergingChildWindow*>(w.get()), nullptr);
    const QList<QMenu*> menus = w->OwnMenus();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.first()->title(), QStringLiteral("Historique des encaissements"));
    EXPECT_TRUE(menus.first()->actions().contains(w->ActionExtraire));
    EXPECT_EQ(w->ActionExtraire->statusTip(), QStringLiteral("Extraire les données"));
    EXPECT_EQ(w->ActionExtraire->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    EXPECT_TRUE(w->ToolBarActions().contains(w->ActionExtraire));
    EXPECT_FALSE(w->ActionAjouter->isVisible());
    EXPECT_FALSE(w->ActionModifier->isVisible());
    EXPECT_FALSE(w->ActionSupprimer->isVisible());
    EXPECT_EQ(w->VisuOptions(), qor::voSelectionner | qor::voTrier);
    EXPECT_TRUE(w->pnTotal->isVisibleTo(w.get()));
    EXPECT_EQ(w->ColumnToResize(), 11);
}

// A long history: the window holds its first page only, reads the next one when the grid scrolls to
// its end, totals the whole selection on the server, and the detail's navigator reads up to the line
// it goes to; a re-read comes back on the line shown, however deep.
TEST_F(FenetreHistorique, ALongHistoryIsReadAPageAtATime) {
    Sql(QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, COMPTE_CG_ID, "
                       "REFERENCE, MONTANT, RECETTE_EXTERNE, FICHE_ETAB_ID, FICHE_AGENCE_ID) "
                       "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 450) "
                       "SELECT 1000 + I, 2, %1, CONCAT('LIGNE ', LPAD(I, 3, '0')), 1, 'N', '101', 201 FROM N")
            .arg(comptes.divers));
    auto w = fenetre(College());
    qor::db::PagedQuery* liste = w->Liste();
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->RowsFetched(), 200);
    w->cbTri->setCurrentIndex(2);  // by reference: CANTINE T1, DON, INTERNAT, LIGNE 001..450, LOCATION
    EXPECT_EQ(w->NombreLignes(), 200);
    EXPECT_EQ(liste->RowsFetched(), 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->nbcTotal->Value(), qor::Currency::fromRaw(1405000 + 450 * 10000));
    // The grid scrolled to the end of the rows held asks for the next page.
    auto* modele = qobject_cast<qor::DatasetTableModel*>(w->DBGrid_VisuListe->model());
    ASSERT_NE(modele, nullptr);
    ASSERT_TRUE(modele->canFetchMore({}));
    modele->fetchMore({});
    EXPECT_EQ(w->NombreLignes(), 400);
    EXPECT_EQ(modele->rowCount(), 400);
    // The line 420th in the order is read when the window goes to it, and a re-read comes back on it.
    w->SetLigneCourante(420);
    EXPECT_EQ(w->LigneCourante(), 420);
    EXPECT_EQ(w->Cellule(420, 11), QStringLiteral("LIGNE 418"));
    w->RefreshData();
    EXPECT_EQ(w->LigneCourante(), 420);
    EXPECT_EQ(w->Cellule(w->LigneCourante(), 11), QStringLiteral("LIGNE 418"));
    int vus = 0;
    w->SetExecuteur([&](TfrmDetailHistoEncaissements& f) {
        ++vus;
        f.Dernier();
        EXPECT_EQ(w->NombreLignes(), 454);
        EXPECT_EQ(f.edReference->text(), QStringLiteral("LOCATION"));
        f.Precedent();
        EXPECT_EQ(f.edReference->text(), QStringLiteral("LIGNE 450"));
        return 0;
    });
    w->Visualiser();
    EXPECT_EQ(vus, 1);
}

// The advanced selection reaches the paged list with its typed values bound.
TEST_F(FenetreHistorique, TheAdvancedSelectionFiltersThePagedList) {
    auto w = fenetre(College());
    w->SetSelectionAvancee([](qor::ConditionList& conditions) {
        qor::objConditionSelection c;
        c.critere = 2;  // the reference
        c.operateur = qor::opDifferent;
        c.valeur1 = QStringLiteral("DON");
        conditions = {c};
        return true;
    });
    w->ChoisirSelection(shAvancee);
    std::vector<long long> lignes;
    for (int i = 0; i < w->NombreLignes(); ++i) lignes.push_back(w->Cellule(i, 0).toLongLong());
    std::sort(lignes.begin(), lignes.end());
    EXPECT_EQ(lignes, (std::vector<long long>{1, 3, 4}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->nbcTotal->Value(), qor::Currency::fromRaw(1250000));
}
