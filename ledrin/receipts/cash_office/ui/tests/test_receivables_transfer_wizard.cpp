// The receivables transfer wizard: the cash office working here gets its standard folder, the
// transfer leaves the set's zip there; a régisseur without any receivable to send is held with 362;
// one installed elsewhere leaves the folder to "Parcourir"; the later pages recall the choices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/folder_dialog.h"
#include "platform/report/report_output.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "ledrin/receipts/cash_office/ui/receivables_transfer_wizard.h"
#include "ledrin/receipts/cash_office/ui/tests/support_wizards.h"

using namespace regrec_test;
using namespace qor::ledrin::cash_office;

namespace {

class AssistantCreances : public AssistantRegie {
  protected:
    AssistantCreances() : AssistantRegie("test_receivables_transfer_wizard") {}
    void Jusqua(TfrmAssistTransfertCreances& w, int page) {
        ChoisirRegie(w);
        while (w.pcReception->currentIndex() < page) {
            const int avant = w.pcReception->currentIndex();
            w.btNextClick();
            if (w.pcReception->currentIndex() == avant) break;
        }
    }
};

TEST_F(AssistantCreances, TransferIntoTheStandardFolder) {
    TfrmAssistTransfertCreances w;
    Jusqua(w, 2);
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    const QString dossier = qor::DossierStandardRegie(racine.path(), QStringLiteral("0750002B"), 1, QStringLiteral("CREANCES"));
    EXPECT_EQ(qor::NormaliserDossierTransfert(w.edDossier->text()), qor::NormaliserDossierTransfert(dossier));
    // The folder page recalls the cash office chosen, the print page its folder too, read only.
    const auto rappels = [&](std::initializer_list<std::pair<QLineEdit*, QString>> attendus) {
        for (const auto& [e, texte] : attendus) {
            EXPECT_EQ(e->text(), texte);
            EXPECT_TRUE(e->isReadOnly());
            EXPECT_FALSE(e->text().isEmpty());
        }
    };
    rappels({{w.edEtablissementDossier, w.cbEtablissement->currentText()}, {w.edRegisseurDossier, w.cbRegisseur->currentText()}});
    Jusqua(w, 3);
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    rappels({{w.edEtablissementImpression, w.cbEtablissement->currentText()},
             {w.edRegisseurImpression, w.cbRegisseur->currentText()},
             {w.edDossierImpression, w.edDossier->text()}});
    // "Imprimer" previews the list to send: one PDF, nothing sent yet.
    QTemporaryDir pdfs;
    qor::report::setHeadless(qor::report::HeadlessSettings{pdfs.path(), true});
    w.btImprimerClick();
    qor::report::setHeadless(std::nullopt);
    EXPECT_EQ(QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    EXPECT_TRUE(boite.Messages().empty() || boite.Last().text != poste.dm->GetMessageTexte(416));
    EXPECT_TRUE(QDir(dossier).entryList(QDir::Files).isEmpty());
    Jusqua(w, 4);
    ASSERT_EQ(w.pcReception->currentIndex(), 4);
    w.btEndClick();
    EXPECT_TRUE(w.lbReussi->isVisibleTo(&w));
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{QStringLiteral("CREANCES_0750002B_R1_18.zip")});
}

TEST_F(AssistantCreances, NothingToSendHoldsThePage) {
    Sql(QStringLiteral("UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID IN (991101, 991102, 991103)"));
    TfrmAssistTransfertCreances w;
    Jusqua(w, 3);
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(362));
}

// No REGIES row of that number here: the box stays empty, "Parcourir" fills it with the folder chosen
// and a cancelled choice leaves it as it was.
TEST_F(AssistantCreances, CashOfficeElsewhereBrowsesForItsFolder) {
    Sql(QStringLiteral("UPDATE REGIES SET NUMERO = 2 WHERE VAVUV_ID = 991001"));
    TfrmAssistTransfertCreances w;
    Jusqua(w, 2);
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_TRUE(w.edDossier->text().isEmpty());
    EXPECT_FALSE(w.btNext->isEnabled());
    QTemporaryDir choisi;
    w.fdRepCG->SetDirectory(choisi.path());
    QObject::connect(w.fdRepCG, &qor::TFolderDialog::OnShow, w.fdRepCG, [&] { w.fdRepCG->Window()->accept(); },
                     Qt::SingleShotConnection);
    w.btParcourir->click();
    EXPECT_EQ(qor::NormaliserDossierTransfert(w.edDossier->text()), qor::NormaliserDossierTransfert(choisi.path()));
    EXPECT_TRUE(w.btNext->isEnabled());
    QObject::connect(w.fdRepCG, &qor::TFolderDialog::OnShow, w.fdRepCG, [&] { w.fdRepCG->Window()->reject(); },
                     Qt::SingleShotConnection);
    w.btParcourir->click();
    EXPECT_EQ(qor::NormaliserDossierTransfert(w.edDossier->text()), qor::NormaliserDossierTransfert(choisi.path()));
}

}  // namespace
