// The receivables windows: the balance's drill-down opens the list on the account (read only and
// locked off the agency), the detail window refuses bad input with its message and saves good input,
// and the list cancels a receivable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "ledrin/receivables/receivables/ui/receivables_window.h"
#include "ledrin/receivables/receivables/ui/register_receivable_windows.h"

using namespace receivables_test;
using namespace qor::ledrin::receivables;
using qor::Currency;

namespace {

void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_receivables_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class Fenetres : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        comptes = PreparerBase();
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QString::fromLatin1(kCollege));
        qor::EtablissementCourant = &etablissement;
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
    }
    void TearDown() override {
        QList<QPointer<QWidget>> ouvertes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("qor::ledrin::receivables::TfrmVisuCreances")) ouvertes << w;
        for (const auto& w : ouvertes) delete w.data();
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    std::int64_t creer(Currency montant = Currency::fromUnits(100)) {
        TdmCreances dm(*poste.dm, College());
        SaisieCreance s;
        s.etablissementId = QString::fromLatin1(kCollege);
        s.origine = QStringLiteral("2");
        s.compteId = comptes.divers;
        s.montant = montant;
        s.reference = QStringLiteral("LOCATION");
        s.debiteur = QStringLiteral("MAIRIE");
        return dm.CreerCreance(s);
    }
    Comptes comptes;
    Poste poste;
    qor::TEtablissement etablissement;
    qor::ScriptedMessageDialog boite;
    qor::ScopedMessageDialog installee{boite};
};

}  // namespace

TEST_F(Fenetres, DrillDownOpensTheListOnTheAccountReadOnlyOffTheAgency) {
    creer();
    EXPECT_TRUE(CompteACreances(QString::number(comptes.divers)));
    EXPECT_FALSE(CompteACreances(QString::number(comptes.frais)));
    OuvrirCreancesDuCompte(QStringLiteral("41192 - Compte 41192"));
    TfrmVisuCreances* w = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TfrmVisuCreances*>(t)) w = v;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Consultation des Créances");
    EXPECT_EQ(w->FormMode(), qor::fmReadOnly);
    EXPECT_FALSE(w->cbSelection->isEnabled());
    EXPECT_FALSE(w->cbSearch->isEnabled());
    EXPECT_FALSE(w->ActionAjouter->isVisible());
    EXPECT_EQ(w->Filtre().compteId, comptes.divers);
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
    EXPECT_EQ(w->nbcTotal->GetValue(), Currency::fromUnits(100));
    delete w;
    // An account line the establishment's receivables do not carry: a warning, no window.
    OuvrirCreancesDuCompte(QStringLiteral("41191 - Compte 41191"));
    EXPECT_EQ(boite.Last().text, "Pas de créance à afficher pour 41191 - Compte 41191");
}

TEST_F(Fenetres, DetailWindowRefusesBadInputAndSavesGoodInput) {
    TdmCreances dm(*poste.dm, College());
    TfrmDetailCreance f(dm, TfrmDetailCreance::Creation, 1, 0, false, {QStringLiteral("0750002B - COLLEGE VOLTAIRE")});
    EXPECT_FALSE(f.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(99));
    f.Preparer(QString::fromLatin1(kCollege), QStringLiteral("2"), comptes.divers);
    EXPECT_FALSE(f.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(161));
    f.edMontant->SetValue(Currency::fromUnits(45));
    f.edReference->setText(QStringLiteral("CANTINE"));
    EXPECT_FALSE(f.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(301));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 0);
    f.edDebiteur->setText(QStringLiteral("FAMILLE MARTIN"));
    EXPECT_TRUE(f.Enregistrer());
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', C.NUMERO, V.REFERENCE, V.DEBITEUR, CAST(V.MONTANT_TOTAL AS DECIMAL(10,2))) "
                                   "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID WHERE C.CREANCE_ID = %1")
                        .arg(f.CreanceId())),
              "18CB200000010|CANTINE|FAMILLE MARTIN|45.00");
    // Modified by another user after this window loaded it: message 229, nothing written.
    TfrmDetailCreance m(dm, TfrmDetailCreance::Modification, 1, f.CreanceId(), false);
    ASSERT_TRUE(m.Charge());
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 10 WHERE CREANCE_ID = %1").arg(f.CreanceId()));
    m.edMontant->SetValue(Currency::fromUnits(40));
    EXPECT_FALSE(m.Enregistrer());
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(229));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES")), 1);
}

TEST_F(Fenetres, ListCancelsAfterTheQuestionAndHidesTheReceivable) {
    const auto id = creer();
    creer(Currency::fromUnits(30));
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 2);
    EXPECT_EQ(w->nbcTotal->GetValue(), Currency::fromUnits(130));
    w->Positionner(id);
    ASSERT_TRUE(w->ActionSupprimer->isEnabled());
    boite.QueueAnswer(qor::mrNo);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 2);
    boite.QueueAnswer(qor::mrYes);
    w->Positionner(id);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(w->dsGrilleVisu->rowCount(), 1);
    EXPECT_EQ(Texte(QStringLiteral("SELECT ANNULEE FROM VERSIONS_CREANCES WHERE CREANCE_ID = %1 AND ARCHIVE = 'N'").arg(id)), "O");
}

TEST_F(Fenetres, ExtractionWritesTheWholeFileOrSaysItCouldNot) {
    creer();
    auto* w = TfrmVisuCreances::ShowCreate(QStringLiteral("Saisie des Créances"), qor::fmReadWrite, false, {}, {}, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ActionExtraire->isEnabled());
    QTemporaryDir dossier;
    EXPECT_TRUE(w->Extraire(dossier.path() + QStringLiteral("/liste.xml"), 1));
    EXPECT_TRUE(QFile::exists(dossier.path() + QStringLiteral("/liste.xml")));
    EXPECT_TRUE(w->Extraire(dossier.path() + QStringLiteral("/liste.dbf"), 0));
    EXPECT_FALSE(w->Extraire(dossier.path() + QStringLiteral("/absent/liste.xml"), 1));
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Création du fichier impossible. Extraction non effectuée."));
    EXPECT_FALSE(QFile::exists(dossier.path() + QStringLiteral("/absent/liste.xml")));
}
