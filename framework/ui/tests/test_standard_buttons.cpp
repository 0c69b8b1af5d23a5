#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QDialog>

#include "framework/message_dialog.h"
#include "framework/ui/standard_buttons.h"

using namespace qor;

TEST(StandardButtons, CaptionsResultsAndTheDialogTheyClose) {
    qor::testing::EnsureApplication();
    struct Case {
        std::function<TBoutonStandard*(QWidget*)> make;
        QString caption;
        int result;
    } cases[] = {
        {[](QWidget* p) { return new TBoutonAide(p); }, QString::fromUtf8(ButtonInfoOf(mbHelp).caption), mrNone},
        {[](QWidget* p) { return new TBoutonAnnuler(p); }, QString::fromUtf8(ButtonInfoOf(mbCancel).caption), mrCancel},
        {[](QWidget* p) { return new TBoutonAppliquer(p); }, "Appliquer", mrNone},
        {[](QWidget* p) { return new TBoutonFermer(p); }, "Fermer", mrCancel},
        {[](QWidget* p) { return new TBoutonOK(p); }, QString::fromUtf8(ButtonInfoOf(mbOK).caption), mrOk},
        {[](QWidget* p) { return new TBoutonPrecedent(p); }, "Précédent", mrNone},
        {[](QWidget* p) { return new TBoutonSuivant(p); }, "Suivant", mrNone},
        {[](QWidget* p) { return new TBoutonTerminer(p); }, "Terminer", mrOk},
    };
    for (const auto& c : cases) {
        QDialog dialog;
        TBoutonStandard* b = c.make(&dialog);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->ModalResult(), c.result);
        EXPECT_TRUE(b->toolTip().isEmpty());
        dialog.setResult(-1);
        b->click();
        EXPECT_EQ(dialog.result(), c.result == mrNone ? -1 : c.result) << c.caption.toStdString();
    }
}
