// "Réception des liquidations externes" as a user drives it: the action's opener registered, a folder
// of another establishment refused on its page, a good folder received on "Terminer" with the flag in
// the folder, the same files again refused as received.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "pilvo/external/payroll/tests/support_payroll.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "pilvo/external/ui/pay_reception_wizard.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::external;
using namespace external_test;
using namespace payroll_test;

namespace {

void app() { qor::testing::EnsureApplication("test_pay_reception_wizard"); }

// Prepares the session for the pay reception wizard without the pay rows of the list tests, as the
// records come from the folders each test deposits.
class AssistantPayes : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        // Starts with no reception for the establishment, so the single record counted later can
        // only come from the folder received in the test.
        Sql(QStringLiteral("DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'"));
        etablissement.ETABLISSEMENT_ID = QString::fromLatin1(kEtab);
        etablissement.AGENCE_ID = QString::fromLatin1(kEtab);
        etablissement.TYPE_STRUCTURE = 3;
        EtablissementCourant = &etablissement;
        SetDmMain(poste.dm.get());
        AnneeExercice = 2018;
        DateTravail = QDate(2018, 3, 15);
        NbDecimales = 2;
    }
    // The globals point to members of this fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override {
        EtablissementCourant = nullptr;
        SetDmMain(nullptr);
    }
    Poste poste;
    TEtablissement etablissement;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(AssistantPayes, TheActionHasItsOpener) {
    RegisterExternalWindows();
    EXPECT_TRUE(TMainForm::HasOpener(QStringLiteral("ActionRecepLiqExt")));
}

TEST_F(AssistantPayes, RefusesAnotherEstablishmentThenReceives) {
    // Same record as in the good folder below; only the establishment code differs, so the refusal
    // can have no other cause.
    auto autre = Deposer(Un(Record("A1 98661", {10, 0, 0, 0, 0}, "012345", "")), QStringLiteral("0750999Z"));
    {
        TfrmAssistRecepLiqExt w;
        w.edDossier->setText(autre->dossier.path());
        // Next runs the checks of the file page. A refused folder leaves the wizard on page 0 with
        // the reason in the message box.
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 0);
        EXPECT_EQ(box.Last().text.toStdString(), "Le transfert ne concerne pas cet établissement.");
    }
    // Kept until the end of the test, because the last wizard reads this same folder again.
    auto depot = Deposer(Un(Record("A1 98661", {10, 0, 0, 0, 0}, "012345", "")));
    {
        TfrmAssistRecepLiqExt w;
        w.edDossier->setText(depot->dossier.path());
        w.btNextClick();
        ASSERT_EQ(w.pcReception->currentIndex(), 1);
        // The second page repeats the folder chosen on the first.
        EXPECT_EQ(w.edRepertoire2->text(), depot->dossier.path());
        w.btEndClick();
        EXPECT_EQ(w.pcReception->currentIndex(), 2);
        EXPECT_FALSE(w.pnDepassement->isVisible());
    }
    // The reception marks the folder itself as well as writing to the database, so both are
    // checked.
    EXPECT_EQ(Farv(*depot).toStdString(), "R");
    EXPECT_EQ(Texte(QStringLiteral(
                  "SELECT COUNT(*) FROM PAYES P JOIN RECEPTIONS R ON R.RECEPTION_ID = P.RECEPTION_ID WHERE "
                  "R.ETABLISSEMENT_ID = '0750086R' AND R.ORIGINE = 'PY'")),
              "1");
    // A new wizard on the folder already received: it keeps nothing from the previous window, so
    // the refusal comes from what the first reception left behind.
    TfrmAssistRecepLiqExt w;
    w.edDossier->setText(depot->dossier.path());
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
    EXPECT_EQ(box.Last().text.toStdString(), "Transfert déjà réceptionné.");
}
