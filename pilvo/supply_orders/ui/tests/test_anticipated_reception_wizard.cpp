// "Réception des approvisionnements anticipés" as a user drives it: the set sent last exercise found
// in the transfer folder, Suivant held until the list is printed (an order whose supplier was
// deleted printed "non"), Terminer storing every order valid or not; a second reception refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/dialog_runner.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/ui/anticipated_reception_wizard.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::testing;
using namespace qor::pilvo::supply_orders;

namespace {

void app() { qor::testing::EnsureApplication("test_anticipated_reception_wizard"); }

class AssistantAnticipes : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        SemerApprovisionnements(base());
        Appro(base(), 68101, 68001, "O", "1");
        Appro(base(), 68102, 68001, "O", "2");
        base().Execute("UPDATE APPROVISIONNEMENTS SET DESTINATAIRE_ID = 68001 WHERE APPROVISIONNEMENT_ID IN (68101, 68102)");
        base().Execute("UPDATE APPROVISIONNEMENTS SET FOURNISSEUR_ID = 68002 WHERE APPROVISIONNEMENT_ID = 68102");
        ImputationAppro(base(), 68101, 68101, 68001, "10");
        // Order 3 on two budget lines: AP, allowed for the series, then VS, which is not.
        Appro(base(), 68103, 68001, "O", "3");
        base().Execute("UPDATE APPROVISIONNEMENTS SET DESTINATAIRE_ID = 68001 WHERE APPROVISIONNEMENT_ID = 68103");
        ImputationAppro(base(), 68103, 68103, 68001, "4");
        ImputationAppro(base(), 68104, 68103, 68002, "6");
        // Order 1 delivered to the lodge with a message, its line at 2.5 % off, 12.00 a unit.
        base().Execute("UPDATE APPROVISIONNEMENTS SET POINT_LIVRAISON_ID = 68001, MESSAGE_ID = 68001 "
                       "WHERE APPROVISIONNEMENT_ID = 68101");
        base().Execute("UPDATE APPROVISIONNEMENTS_ARTICLES SET REMISE = 2.5, PRIX_UNITAIRE_TTC = 12 "
                       "WHERE APPROVISIONNEMENT_ID = 68101");
        state = std::make_unique<ProgramState>();
        // Sent at the end of the exercise.
        TdmApprovisionnementsAnticipes dm(*state->dm, state->Context());
        ASSERT_EQ(dm.Transferer(travail.path()), 0);
        TdmTransferts transferts(*state->dm, state->Context());
        ASSERT_TRUE(transferts.ZipTransfert(travail.path(), dossier.path() + "/", FichiersAppro(true), 0, "0750001A",
                                            "APPRO"));
        // The next exercise: the garage is gone.
        base().Execute("SET FOREIGN_KEY_CHECKS = 0");
        base().Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 68002");
        base().Execute("SET FOREIGN_KEY_CHECKS = 1");
        AnneeExercice = 2025;
        SetExecuteurDialogue([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        report::setHeadless(std::nullopt);
        state.reset();
    }

    std::unique_ptr<ProgramState> state;
    QTemporaryDir dossier, travail, impressions;
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
};

QString texteDuPdf(const QString& dossier) {
    const QStringList pdfs = QDir(dossier).entryList({QStringLiteral("*.pdf")});
    if (pdfs.isEmpty()) return QString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QDir(dossier).filePath(pdfs.back()), QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(AssistantAnticipes, PrintedListThenReceivedOnce) {
    TfrmAssistRecepApproAnt w;
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2) << box.Messages().size();
    // Suivant waits for the list.
    EXPECT_FALSE(w.btNext->isEnabled());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    report::setHeadless(report::HeadlessSettings{impressions.path(), true});
    w.btVisualiserClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    const QString pdf = texteDuPdf(impressions.path());
    EXPECT_TRUE(pdf.contains("Approvisionnements anticipés en attente de réception")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("PAPETERIE"));
    EXPECT_TRUE(pdf.contains("Inconnu"));
    EXPECT_TRUE(pdf.contains(" oui"));
    EXPECT_TRUE(pdf.contains(" non"));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    w.btEndClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 4) << (box.Messages().empty() ? "" : box.Last().text.toStdString());
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(CONCAT(NUMERO, VALIDE) ORDER BY NUMERO) FROM APPROV_RECEPT").toStdString(), "1O,2N,3N");

    // The menu hides the action once received; a wizard still open is refused in its transaction.
    TfrmAssistRecepApproAnt autre;
    autre.btNextClick();
    autre.edDossier->setText(dossier.path());
    autre.btNextClick();
    autre.btVisualiserClick();
    autre.btNextClick();
    autre.btEndClick();
    EXPECT_NE(autre.pcReception->currentIndex(), 4);
    EXPECT_TRUE(box.Last().text.contains("déjà été réceptionnés")) << box.Last().text.toStdString();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT"), 3);
}

// The printed list's twelve columns, an order's delivery point, message, discount and unit price,
// every budget line's service with the check that refused it under it.
TEST_F(AssistantAnticipes, TheListPrintsEveryColumnAndTheRefusedBudgetLine) {
    TfrmAssistRecepApproAnt w;
    w.btNextClick();
    w.edDossier->setText(dossier.path());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    report::setHeadless(report::HeadlessSettings{impressions.path(), true});
    w.btVisualiserClick();
    const QString pdf = texteDuPdf(impressions.path());
    QStringList lignes;
    for (const QString& l : pdf.split(QLatin1Char('\n'))) lignes << l.simplified();
    const QString tout = lignes.join(QLatin1Char('\n'));
    for (const char* titre : {"Numéro", "Service", "Fournisseur", "Destinataire", "Point de livraison", "Articles", "Remise",
                              "(%)", "Prix unitaire", "TTC", "Quantité", "Montant", "Message", "Admis-", "sible"})
        EXPECT_TRUE(tout.contains(QString::fromUtf8(titre))) << titre << "\n" << tout.toStdString();
    EXPECT_TRUE(tout.contains("BC - 1 AP PAPETERIE Intendance Loge Article 2.50 12.00 1 10.00 Livrer le matin"))
        << tout.toStdString();
    EXPECT_TRUE(tout.contains("BC - 3 AP PAPETERIE Intendance Article")) << tout.toStdString();
    const int vs = static_cast<int>(lignes.indexOf(QStringLiteral("VS")));
    ASSERT_GE(vs, 0) << tout.toStdString();
    EXPECT_EQ(lignes.value(vs + 1), QStringLiteral("Service non autorisé"));
    EXPECT_TRUE(tout.contains("Total : 10.00 oui"));
    EXPECT_TRUE(tout.contains("Total : 10.00 non"));
}
