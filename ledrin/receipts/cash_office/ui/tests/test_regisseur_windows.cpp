// The régisseur receipts' windows: the list of one establishment and régisseur and its access rules,
// a refused save that keeps the receipt window and what was typed, the line window's proposals and
// checks, the oldest-receivable rule that proposes the older year.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receipts/cash_office/ui/regisseur_windows.h"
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
