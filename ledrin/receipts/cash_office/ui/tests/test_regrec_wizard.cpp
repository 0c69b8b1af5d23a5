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

}  // namespace
