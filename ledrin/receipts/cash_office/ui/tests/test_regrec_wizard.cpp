// The reception wizard of a cash office's receipts: the set found in the cash office's standard
// folder, received through its pages, then the next reception held on its second page while the
// receipts received await posting; two workstations' wizards receiving one set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "platform/report/report_output.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "ledrin/receipts/cash_office/ui/regisseur_windows.h"
#include "ledrin/receipts/cash_office/ui/regrec_wizard.h"
#include "ledrin/receipts/cash_office/ui/tests/support_wizards.h"

using namespace regrec_test;
using namespace qor::ledrin::cash_office;

namespace {

class Assistant : public AssistantRegie {
  protected:
    Assistant() : AssistantRegie("test_regrec_wizard") {}
    // The set of the main case zipped into the cash office's standard folder.
    QString Deposer() {
        const QString dossier = qor::DossierStandardRegie(racine.path(), QStringLiteral("0750002B"), 1, QStringLiteral("REGREC"));
        QDir().mkpath(dossier);
        JeuPrincipal().Ecrire(source.path());
        qor::TdmTransferts transferts(*poste.dm, College());
        EXPECT_TRUE(transferts.ZipTransfert(source.path(), dossier, FichiersRegrec(), 1,
                                            qor::PartieEtablissementRegie(QStringLiteral("0750002B"), 1), QStringLiteral("REGREC")));
        return dossier;
    }
    // Through the pages up to the last one, the set loaded and checked.
    void JusquAuDernier(TfrmAssistRecepRecetteRegisseur& w) {
        ChoisirRegie(w);
        for (int i = 0; i < 3; ++i) w.btNextClick();
    }
    QTemporaryDir source;
};

TEST_F(Assistant, ReceivedThroughItsPagesThenHeldWhileReceiptsWait) {
    const QString dossier = qor::DossierStandardRegie(racine.path(), QStringLiteral("0750002B"), 1, QStringLiteral("REGREC"));
    QDir().mkpath(dossier);
    JeuPrincipal().Ecrire(source.path());
    qor::TdmTransferts transferts(*poste.dm, College());
    ASSERT_TRUE(transferts.ZipTransfert(source.path(), dossier, FichiersRegrec(), 1,
                                        qor::PartieEtablissementRegie(QStringLiteral("0750002B"), 1), QStringLiteral("REGREC")));
    {
        TfrmAssistRecepRecetteRegisseur w;
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1);
        EXPECT_FALSE(w.btNext->isEnabled());
        w.cbEtablissement->setCurrentIndex(0);
        w.cbRegisseur->setCurrentIndex(0);
        EXPECT_TRUE(w.btNext->isEnabled());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 2);
        EXPECT_EQ(qor::NormaliserDossierTransfert(w.edDossier->text()), qor::NormaliserDossierTransfert(dossier));
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 3) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
        // "Imprimer" previews the set as loaded: one PDF, nothing received yet.
        QTemporaryDir pdfs;
        qor::report::setHeadless(qor::report::HeadlessSettings{pdfs.path(), true});
        w.btImprimerClick();
        qor::report::setHeadless(std::nullopt);
        EXPECT_EQ(QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 0);
        w.btNextClick();
        w.btEndClick();
        EXPECT_EQ(w.lbResultat1->text(), QStringLiteral("La réception des recettes régisseur est correctement effectuée."));
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 4);
    EXPECT_EQ(Realise(991101), 60);

    TfrmAssistRecepRecetteRegisseur w;
    ChoisirRegie(w);
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(372));
}

// Two workstations' wizards load one set and pass every check; the first stores it, the second is
// told it was received already (368) and stores nothing: no receipt, line or realised amount twice.
TEST_F(Assistant, TwoWorkstationsReceiveOneSet) {
    Deposer();
    Poste autre;
    TfrmAssistRecepRecetteRegisseur premier;
    JusquAuDernier(premier);
    ASSERT_EQ(premier.pcReception->currentIndex(), 4) << (boite.Messages().empty() ? std::string() : boite.Last().text.toStdString());
    qor::SetDmMain(autre.dm.get());
    {
        TfrmAssistRecepRecetteRegisseur second;
        JusquAuDernier(second);
        ASSERT_EQ(second.pcReception->currentIndex(), 4);
        qor::SetDmMain(poste.dm.get());
        premier.btEndClick();
        EXPECT_EQ(premier.lbResultat1->text(), QStringLiteral("La réception des recettes régisseur est correctement effectuée."));
        qor::SetDmMain(autre.dm.get());
        const std::size_t avant = boite.Messages().size();
        second.btEndClick();
        ASSERT_GT(boite.Messages().size(), avant);
        EXPECT_EQ(boite.Last().text, autre.dm->GetMessageTexte(368));
        EXPECT_EQ(second.lbResultat1->text(), QStringLiteral("La réception des encaissements a échoué."));
        EXPECT_FALSE(autre.dm->InTransaction());
    }
    qor::SetDmMain(poste.dm.get());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS_VAVUV")), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV")), 4);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_VAVUV_ID IS NOT NULL")), 8);
    EXPECT_EQ(Realise(991101), 60);
    EXPECT_EQ(Realise(991102), 30);
    EXPECT_EQ(Realise(991103), 0);
}

// After the reception, the list says why each receipt waits "A modifier", and the receipt window
// says it line by line: a number general accounting does not hold and an undetermined nature, a
// line above what remains on its receivable (with what remains), the set's lines on one receivable
// above what remained although each fits now.
TEST_F(Assistant, TheListSaysWhyAReceiptWaitsToBeCorrected) {
    Deposer();
    {
        TfrmAssistRecepRecetteRegisseur w;
        JusquAuDernier(w);
        w.btNextClick();
        w.btEndClick();
        ASSERT_EQ(w.lbResultat1->text(), QStringLiteral("La réception des recettes régisseur est correctement effectuée."));
    }
    auto* liste = TfrmVisuEncaissementRegisseur::ShowCreate(QString::fromUtf8("Encaissements régisseur en attente"),
                                                            qor::fmReadWrite);
    ASSERT_TRUE(liste);
    auto* modele = liste->DBGrid_VisuListe->model();
    ASSERT_EQ(modele->columnCount(), 10);
    EXPECT_EQ(modele->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Motif"));
    EXPECT_FALSE(liste->DBGrid_VisuListe->isColumnHidden(9));
    const QString depasse = QString::fromUtf8("Montant supérieur au reste à réaliser de la créance");
    const QString introuvable = QString::fromUtf8("Créance introuvable ou nature de recette indéterminée");
    const QString cumul = QString::fromUtf8("Lignes du transfert supérieures au reste à réaliser de la créance");
    struct Attendu {
        int numero;
        const char* etat;
        QString motif;
    };
    const Attendu attendus[] = {{12, "A modifier", depasse},
                                {13, "Admis", QString()},
                                {14, "A modifier", introuvable},
                                {15, "A modifier", introuvable + QStringLiteral(" ; ") + depasse + QStringLiteral(" ; ") + cumul}};
    ASSERT_EQ(modele->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(modele->index(r, 1).data().toInt(), attendus[r].numero);
        EXPECT_EQ(modele->index(r, 7).data().toString(), QString::fromLatin1(attendus[r].etat));
        EXPECT_EQ(modele->index(r, 9).data().toString(), attendus[r].motif);
    }

    // Receipt 15 line by line: the unknown number, the agency's number, 120 over the 100 left, then
    // 40 that fits alone; the lines admitted say nothing.
    const std::int64_t id = modele->index(3, 0).data().toLongLong();
    TfrmDetailEncaissementRegisseur d(liste->Module(), QStringLiteral("0750002B"), QStringLiteral("0750002B - COLLEGE VOLTAIRE"), id,
                                      Currency::fromUnits(185), QStringLiteral("DURAND"), false);
    ASSERT_TRUE(d.Pret());
    EXPECT_EQ(d.lbEtat->text(), QStringLiteral("A modifier"));
    EXPECT_EQ(d.lbMotif->text(), QStringList({introuvable, depasse + QStringLiteral(" (") +
                                                              qor::MontantToStr(Currency::fromUnits(100)) + QLatin1Char(')'),
                                              cumul}).join(QLatin1Char('\n')));
    EXPECT_TRUE(d.lbEtat->toolTip().contains(cumul));
    const QStringList parLigne{introuvable, introuvable,
                               depasse + QStringLiteral(" (") + qor::MontantToStr(Currency::fromUnits(100)) + QLatin1Char(')'),
                               cumul};
    ASSERT_EQ(d.lvLignesEncaissement->rowCount(), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(d.lvLignesEncaissement->item(r, 5)->toolTip(), parLigne[r]) << r;

    liste->close();
    delete liste;
}

}  // namespace
