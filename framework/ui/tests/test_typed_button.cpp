/*
 * Checks that giving a button a type sets its caption, modal result, default and cancel flags and
 * tooltip together, and that clicking it or pressing Escape then ends a modal dialog with the
 * matching result. The first test applies types to fresh buttons from a table of expected values;
 * the second runs a real dialog and feeds it queued input. The fixture makes sure the application
 * object exists before a widget is built, which Qt requires.
 */
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "framework/message_dialog.h"
#include "framework/ui/typed_button.h"

using namespace qor;


namespace {

class TypedButton : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
};

TEST_F(TypedButton, RolesSetCaptionResultAndDefault) {
    struct Case {
        TTypeButton type;
        QString caption;
        int modalResult;
        bool isDefault;
        bool cancel;
        QString hint;
    };
    const Case cases[] = {
        {tbAide, "&Aide", mrNone, false, false, ""},
        {tbAnnuler, "Annuler", mrCancel, false, true, ""},
        {tbAppliquer, "Appliquer", mrNone, false, false, ""},
        {tbEnregistrerFermer, "Enreg.\\Fermer", mrOk, true, false, ""},
        {tbFermer, "Fermer", mrCancel, false, true, ""},
        {tbOk, "OK", mrOk, true, false, ""},
        {tbPrecedent, QString::fromUtf8("Précédent"), mrNone, false, false, "Precedent"},
        {tbSuivant, "Suivant", mrNone, false, false, ""},
        {tbTerminer, "Terminer", mrOk, false, false, ""},
    };
    for (const Case& c : cases) {
        TCButton button;
        // Known starting values, so what is read below comes from SetTypeButton. The tooltip "x"
        // shows that a type without a hint still clears the old one.
        button.setDefault(false);
        button.SetCancel(false);
        button.setToolTip(QStringLiteral("x"));
        button.SetTypeButton(c.type);
        EXPECT_EQ(button.text(), c.caption) << c.type;
        EXPECT_EQ(button.ModalResult(), c.modalResult) << c.type;
        EXPECT_EQ(button.isDefault(), c.isDefault) << c.type;
        EXPECT_EQ(button.Cancel(), c.cancel) << c.type;
        EXPECT_EQ(button.toolTip(), c.hint) << c.type;
    }
    TCButton normal;
    EXPECT_EQ(normal.TypeButton(), tbOk);
    normal.setText(QStringLiteral("Imprimer"));
    // Unlike the types in the table, tbNormal keeps the caption the caller has set, but it leaves
    // no icon and no modal result.
    normal.SetTypeButton(tbNormal);
    EXPECT_EQ(normal.text(), "Imprimer");
    EXPECT_TRUE(normal.icon().isNull());
    EXPECT_EQ(normal.ModalResult(), mrNone);
}

TEST_F(TypedButton, ClickAndEscapeCloseTheDialogWithTheirResult) {
    QDialog dialog;
    auto* ok = new TCButton(&dialog);
    auto* cancel = new TCButton(&dialog);
    cancel->SetTypeButton(tbAnnuler);
    // exec() blocks in its own event loop, so the click has to be queued before the call.
    QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), mrOk);
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), mrCancel);
}

}  // namespace
