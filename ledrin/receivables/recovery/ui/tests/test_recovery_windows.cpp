// The recovery orders' windows: the dialog refuses bad input with its message and stores nothing,
// saves good input, and the list comes back on the new order; a printed order opened for
// modification is refused (message 319) and stays as printed; a read-only list offers no entry.
#include <gtest/gtest.h>

#include <QMenu>

#include <QApplication>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/record_fingerprint.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/recovery/ui/recovery_windows.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::recovery;
using qor::Currency;

namespace {

void app() { qor::testing::EnsureApplication("test_recovery_windows"); }

class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Sql(QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (990007, '41198')"));
        Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990007, 'PAR')"));
        Sql(QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, COMPTE_REFERENCE_ID) "
                           "VALUES (990007, '0750002B', '41198', 'Particuliers', 990007)"));
        qor::SetDmMain(poste.dm.get());
    }
    void TearDown() override {
        qor::SetDmMain(nullptr);
        Sql(QStringLiteral("DELETE FROM ORDRES_RECOUVREMENT"));
        Sql(QStringLiteral("DELETE FROM BORDEREAUX WHERE ORIGINE = 'OR'"));
    }
    static void remplir(TfrmDetailRecouvrement& f) {
        f.cbCompte->setCurrentIndex(0);
        f.edMontant->SetValue(Currency::fromUnits(75));
        f.edReference->setText(QStringLiteral("LOYER"));
        f.edTitre->setText(QStringLiteral("12"));
        f.edBordereau->setText(QStringLiteral("4"));
        f.edNom->setText(QStringLiteral("SARL DUPONT"));
        f.edAdresse2->setText(QStringLiteral("BP 4"));
        f.edCodePostal->setText(QStringLiteral("75005"));
        f.edVille->setText(QStringLiteral("paris"));
    }
    Poste poste;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
    const QStringList lignes{QStringLiteral("0750002B - COLLEGE VOLTAIRE")};
};

}  // namespace

TEST_F(Fenetres, DialogRefusesBadInputThenSavesAndTheListShowsTheOrder) {
    TfrmVisuRecouvrement w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, lignes, qor::fmReadWrite);
    EXPECT_EQ(w.NombreLignes(), 0);
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    std::vector<QString> messages;
    w.SetExecuteur([&](TfrmDetailRecouvrement& f) {
        EXPECT_FALSE(f.cbCompte->isEnabled());  // no establishment yet
        EXPECT_FALSE(f.Enregistrer());
        messages.push_back(boite.Last().text);
        f.cbEtablissement->setCurrentIndex(0);
        EXPECT_TRUE(f.cbCompte->isEnabled());
        EXPECT_EQ(f.cbCompte->count(), 1);
        remplir(f);
        f.edTitre->clear();
        EXPECT_FALSE(f.Enregistrer());
        messages.push_back(boite.Last().text);
        f.edTitre->setText(QStringLiteral("12"));
        f.edAdresse2->clear();
        EXPECT_FALSE(f.Enregistrer());
        messages.push_back(boite.Last().text);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ORDRES_RECOUVREMENT")), 0);
        f.edAdresse2->setText(QStringLiteral("BP 4"));
        EXPECT_TRUE(f.Enregistrer()) << boite.Last().text.toStdString();
        return static_cast<int>(QDialog::Accepted);
    });
    w.Ajouter();
    EXPECT_EQ(messages, (std::vector<QString>{poste.dm->GetMessageTexte(45), poste.dm->GetMessageTexte(284),
                                              poste.dm->GetMessageTexte(287)}));
    ASSERT_EQ(w.NombreLignes(), 1);
    EXPECT_EQ(w.LigneCourante(), 0);
    EXPECT_EQ(w.Cellule(0, 5), "SARL DUPONT");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(VILLE, '/', ADRESSE_1 IS NULL, '/', ADRESSE_2) FROM ORDRES_RECOUVREMENT")),
              "PARIS/1/BP 4");
    int apercus = 0;
    w.SetApercu([&](qor::report::Report&) { ++apercus; });
    w.Imprimer();
    EXPECT_EQ(apercus, 1);

    // Printed meanwhile by another user: the modification is refused and writes nothing.
    Sql(QStringLiteral("UPDATE ORDRES_RECOUVREMENT SET NUMERO = 1"));
    bool refuse = false;
    w.SetExecuteur([&](TfrmDetailRecouvrement& f) {
        EXPECT_FALSE(f.cbEtablissement->isEnabled());
        EXPECT_EQ(f.edNom->text(), "SARL DUPONT");
        f.edMontant->SetValue(Currency::fromUnits(10));
        refuse = !f.Enregistrer();
        return f.result();
    });
    w.Modifier();
    EXPECT_TRUE(refuse);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(319));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CAST(MONTANT AS DECIMAL(8,2)) FROM ORDRES_RECOUVREMENT")), "75.00");
    EXPECT_EQ(w.NombreLignes(), 0);  // numbered: no longer in the entry list

    TfrmVisuRecouvrement lecture(*poste.dm, College(), {QString::fromLatin1(kCollege)}, lignes, qor::fmReadOnly);
    EXPECT_TRUE(!lecture.ActionAjouter->isVisible());
    bool ouvert = false;
    lecture.SetExecuteur([&](TfrmDetailRecouvrement&) { ouvert = true; return 0; });
    lecture.Ajouter();
    EXPECT_FALSE(ouvert);
}

// Another workstation saves the order while this one's dialog is open on it: this OK is refused with
// the concurrency message, writes nothing and leaves the dialog open for Cancel; an amount beyond the
// year's decimals is refused by its OK the same way, with the amount named.
TEST_F(Fenetres, OKOverAnotherWorkstationsSaveOrBeyondTheDecimalsWritesNothing) {
    TdmVisuRecouvrement dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    SaisieOrdre o;
    o.etablissementId = QString::fromLatin1(kCollege);
    o.compteId = 990007;
    o.montant = Currency::fromUnits(75);
    o.reference = QStringLiteral("LOYER");
    o.noTitreOrigine = 12;
    o.noBordOrigine = 4;
    o.debiteur = QStringLiteral("SARL DUPONT");
    o.adresse1 = QStringLiteral("1 RUE HAUTE");
    o.codePostal = QStringLiteral("75005");
    o.ville = QStringLiteral("PARIS");
    const auto id = dm.Enregistrer(TdmVisuRecouvrement::Mode::Creation, 0, o);
    TfrmVisuRecouvrement w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, lignes, qor::fmReadWrite);
    ASSERT_EQ(w.NombreLignes(), 1);
    Poste autre;
    TdmVisuRecouvrement dmAutre(*autre.dm, College(), {QString::fromLatin1(kCollege)});
    int resultat = -1;
    std::vector<QString> messages;
    w.SetExecuteur([&](TfrmDetailRecouvrement& f) {
        f.edMontant->setText(QStringLiteral("10.555"));  // pasted
        f.btOK->click();
        messages.push_back(boite.Last().text);
        f.edMontant->SetValue(Currency::fromUnits(10));
        qor::EmpreinteEnregistrement e;
        SaisieOrdre autreSaisie = *dmAutre.GetAOrdreRecouvrement(id, &e);
        autreSaisie.debiteur = QStringLiteral("M. MARTIN");
        dmAutre.Enregistrer(TdmVisuRecouvrement::Mode::Modification, id, autreSaisie, &e);
        f.btOK->click();
        messages.push_back(boite.Last().text);
        resultat = f.result();
        return f.result();
    });
    w.Modifier();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Montant : « 10.555 »"))) << messages[0].toStdString();
    EXPECT_EQ(messages[1], qor::EEnregistrementModifie::Texte());
    EXPECT_NE(resultat, static_cast<int>(QDialog::Accepted));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CAST(MONTANT AS DECIMAL(8,4)), ' ', DEBITEUR) FROM ORDRES_RECOUVREMENT")),
              "75.0000 M. MARTIN");
    EXPECT_FALSE(poste.dm->InTransaction());
}

// The entry list is a child window of the main window on the list template: the selection row
// ("Tous", "Un établissement" with the establishment box) and the sort, the debtor taking the free
// width, its own menu holding the template's actions.
TEST_F(Fenetres, TheEntryListIsAChildWindowOnTheListTemplate) {
    TfrmVisuRecouvrement w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, lignes, qor::fmReadWrite);
    w.show();
    EXPECT_NE(qobject_cast<qor::MergingChildWindow*>(&w), nullptr);
    EXPECT_EQ(w.VisuOptions(), qor::voSelectionner | qor::voTrier);
    EXPECT_EQ(w.cbSelection->count(), 2);
    EXPECT_EQ(w.cbTri->itemText(1), QStringLiteral("Compte de liaison "));
    EXPECT_FALSE(w.cbEtablissement->isVisibleTo(&w)) << "\"Tous\": no establishment box";
    w.cbSelection->setCurrentIndex(1);
    EXPECT_TRUE(w.cbEtablissement->isVisibleTo(&w));
    EXPECT_EQ(w.ColumnToResize(), 5);
    EXPECT_EQ(w.HelpContext(), 10240);
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_TRUE(w.OwnMenus().first()->actions().contains(w.ActionAjouter));
    EXPECT_TRUE(w.ActionAjouter->isEnabled());
    EXPECT_FALSE(w.ActionVisualiser->isEnabled()) << "an empty list";
}

// A detail dialog that fails while open is logged under the list's operation; the transaction it
// left open is given up and the list goes on.
TEST_F(Fenetres, AFailingDetailIsLoggedAndTheListGoesOn) {
    TfrmVisuRecouvrement w(*poste.dm, College(), {QString::fromLatin1(kCollege)}, lignes, qor::fmReadWrite);
    w.SetExecuteur([&](TfrmDetailRecouvrement&) -> int {
        poste.dm->StartTrans();
        throw std::runtime_error("panne");
    });
    EXPECT_NO_THROW(w.Ajouter());
    EXPECT_FALSE(poste.dm->InTransaction());
    bool journal = false;
    for (const auto& l : poste.log)
        journal = journal || (l.texte == QString::fromUtf8("LEDRIN : Erreur lors de l'affichage de la fiche détail d'un "
                                                           "recouvrement") &&
                              l.tag == QStringLiteral("TfrmVisuRecouvrement.Add") && l.niveau == 'I');
    EXPECT_TRUE(journal);
    EXPECT_EQ(w.NombreLignes(), 0);
    EXPECT_TRUE(w.ActionAjouter->isEnabled());
}
