// The transfer history's window: "Tout" lists each version once with its transfer and the total of
// the amounts; a transfer chosen lists its lines; the advanced selection's conditions shown and
// applied; the detail of the last row offers no "Suivant" and moves back with "Précédent"; the print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dataset_model.h"
#include "ledrin/online_payments/history/tests/support_history.h"
#include "ledrin/online_payments/history/ui/history_window.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "ledrin/testing/window_test.h"

using namespace history_test;
using namespace qor::ledrin::transfer_history;

namespace {

class FenetreHistorique : public ledrin_test::FenetreSurPoste {
  protected:
    FenetreHistorique() : FenetreSurPoste("test_history_window") {}
    void Preparer() override { PreparerTransferts(); }
};

// A history: no access mode, read-write included, offers to add, change or delete.
TEST_F(FenetreHistorique, NoModeOffersToAddChangeOrDelete) {
    TfrmVisuHistoCreancesTP w;
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w.SetFormMode(mode);
        for (QAction* a : {w.ActionAjouter, w.ActionModifier, w.ActionSupprimer})
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString() << " " << mode;
    }
}

TEST_F(FenetreHistorique, SelectionsDetailAndPrint) {
    // The receivable the detail opens on (the last row) and the one before it: its quarter's field and
    // label are shown only for a quarter.
    Sql("UPDATE CREANCES SET ANNEE_SCOLAIRE = '2017-2018', TRIMESTRE_ID = 2, NATURE = 'Demi-pension' WHERE CREANCE_ID = 3");
    Sql("UPDATE VERSIONS_CREANCES SET CONSTATATION = 42, DATE_PAIEMENT = '2018-04-30', DIVISION_ELEVE = '3A', "
        "ADRESSE_1 = '1 RUE HAUTE', ADRESSE_2 = 'BAT B', CODE_POSTAL = '75005', VILLE = 'PARIS' WHERE VERSION_CREANCE_ID = 31");
    TfrmVisuHistoCreancesTP w;
    w.SetFormMode(qor::fmReadOnly);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 4);
    EXPECT_TRUE(w.ActionImprimer->isEnabled());
    w.ChoisirSelection(stTransfert);
    ASSERT_EQ(w.cbSearch->currentText(), "0750002B - COLLEGE VOLTAIRE");
    // A send carries its time of day, in the search list and the list's "Transfert".
    w.cbSearch2->setCurrentIndex(w.cbSearch2->findText(QStringLiteral("2 - 01/04/2018 14:05")));
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 2);
    EXPECT_EQ(w.dsGrilleVisu->Dataset()->FieldByName(QStringLiteral("TRANSFERT")).AsString(), "2 - 01/04/2018 14:05");
    w.avancee = [](qor::ConditionList& c) {
        c = {{5, qor::opEgal, QStringLiteral("00012"), QString(), -1, -1}};
        return true;
    };
    w.ChoisirSelection(stAvancee);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 1);
    EXPECT_TRUE(w.mmSelection->toPlainText().contains(QStringLiteral("No élève")));
    w.ChoisirSelection(stTout);
    w.cbTri->setCurrentIndex(1);  // by receivable: S001 last
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 4);
    w.dsGrilleVisu->Dataset()->Last();
    bool vu = false;
    w.executerDetail = [&](TfrmDetailCreanceTP& d) {
        vu = true;
        struct Champ {
            QLabel* valeur;
            const char* libelle;
            const char* texte;
        };
        const Champ champs[] = {{d.lbNumero, "Numéro", "S001"},
                                {d.lbAnneeScolaire, "Année scolaire", "2017-2018"},
                                {d.lbTrimestre, "Trimestre", "2"},
                                {d.lbDivision, "Division", "3A"},
                                {d.lbNumeroEleve, "Identifiant de l'élève", "00099"},
                                {d.lbNature, "Nature de la créance", "Demi-pension"},
                                {d.lbConstatation, "N° de constatation", "42"},
                                {d.lbDateLimite, "Date limite de paiement", "30/04/2018 00:00"},
                                {d.lbAdresse1, "Adresse", "1 RUE HAUTE"},
                                {d.lbAdresse2, "", "BAT B"},
                                {d.lbCodePostal, "Code postal", "75005"},
                                {d.lbVille, "Ville", "PARIS"}};
        for (const Champ& c : champs) {
            EXPECT_EQ(c.valeur->text(), QString::fromUtf8(c.texte)) << c.libelle;
            auto* forme = qobject_cast<QFormLayout*>(c.valeur->parentWidget()->layout());
            ASSERT_NE(forme, nullptr) << c.libelle;
            auto* libelle = qobject_cast<QLabel*>(forme->labelForField(c.valeur));
            EXPECT_EQ(libelle ? libelle->text() : QString(), QString::fromUtf8(c.libelle)) << c.libelle;
            if (*c.libelle) {
                EXPECT_TRUE(libelle && libelle->isVisibleTo(&d)) << c.libelle;
            }
        }
        EXPECT_FALSE(d.btSuivant->isVisibleTo(&d));
        EXPECT_TRUE(d.btPrecedent->isVisibleTo(&d));
        const QString avant = d.lbNumero->text();
        d.Precedent();
        EXPECT_NE(d.lbNumero->text(), avant);
        // E002: no finding number, and its transfers newest first with their time of day.
        EXPECT_EQ(d.lbConstatation->text(), QString());
        ASSERT_EQ(d.grTransferts->rowCount(), 2);
        EXPECT_EQ(d.grTransferts->horizontalHeaderItem(1)->text(), "Date - Heure");
        EXPECT_EQ(d.grTransferts->item(0, 1)->text(), "01/05/18 00:00");
        EXPECT_EQ(d.grTransferts->item(1, 1)->text(), "01/04/18 14:05");
        EXPECT_EQ(d.grTransferts->item(1, 4)->text(), QString());
        EXPECT_FALSE(d.lbTrimestre->isVisibleTo(&d));  // no quarter there
        EXPECT_TRUE(d.lbDateLimite->text().isEmpty());
        EXPECT_TRUE(d.btSuivant->isVisibleTo(&d));
    };
    w.Visualiser();
    EXPECT_TRUE(vu);
    int pages = 0;
    w.apercu = [&](qor::report::Report& r) { pages = r.render()->pageCount(); };
    w.Imprimer();
    EXPECT_EQ(pages, 1);
}

}  // namespace
