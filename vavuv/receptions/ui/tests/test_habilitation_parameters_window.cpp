// "Paramètres habilitation" as the régisseur sees it: a permanent authorisation with its dates
// disabled; "A&ctualiser" (F5) reading the authorisation's type and the cash office again (the
// sides' tabs appear, "Temporaire" with its dates); "Im&primer..." (Ctrl+P) and both in the pop-up menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "vavuv/receptions/authorisation_reception.h"
#include "vavuv/receptions/tests/support_jeux.h"
#include "vavuv/receptions/ui/habilitation_parameters_window.h"

using namespace regies_test;
using qor::vavuv::receptions::TfrmParamHabilitation;

namespace {

// QApplication keeps references to argc and argv for its whole life, hence the statics. Later
// calls return the same instance, as a process may hold only one.
QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

QStringList onglets(const QTabWidget& t) {
    QStringList l;
    for (int i = 0; i < t.count(); ++i) l << t.tabText(i);
    return l;
}

}  // namespace

// Receives a set into the base, then puts the in-memory cash office back to its earlier type, so
// that the window opens on stale data and only ActionActualiser can bring it up to date.
TEST(ParametresHabilitation, ActualiserReadsTheAuthorisationAndTheCashOfficeAgain) {
    app();
    setCurrentProgram(qor::vavuv::Program());
    QTemporaryDir temp, dossier;
    // Set before the workstation is created, so that temporary files go to a folder deleted with
    // the test.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ViderRegies();
    CreerRegie();
    Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
    Jeu j;
    // INSERT IGNORE keeps a CONSTANTES row that already exists, so the set takes its SEPA flag
    // from the base rather than assuming 'O'.
    j.sepa = Texte("SELECT SEPA FROM CONSTANTES").left(1);
    Zipper(j, dossier.path(), NomZip(7));
    Poste poste;
    {
        qor::vavuv::receptions::TdmAssistReceptHR dm(*poste.dm, Contexte(), Regie(), QString());
        ASSERT_TRUE(dm.ControlerPage0(dossier.path(), {}));
        dm.Executer();
    }
    // A duration of 365 is what the window is expected to show as permanent; the 90 written
    // further down must turn it into temporary.
    Sql(QStringLiteral("UPDATE REGIES SET DUREE = 365 WHERE VAVUV_ID = %1").arg(kRegie));
    qor::SetDmMain(poste.dm.get());
    qor::AnneeExercice = 2018;
    qor::DateTravail = QDate(2018, 6, 15);
    // The run's cash office as it stood before the authorisation was received: no side yet.
    RegieCourante() = Regie();
    // Changes the global copy only, not the base. With type 3 the two sides' tabs must be absent;
    // after the refresh, type 2 must bring both.
    RegieCourante().typeHabilitation = 3;
    {
        TfrmParamHabilitation d;
        EXPECT_EQ(onglets(*d.pcParam), (QStringList{QStringLiteral("Général"), QString::fromUtf8("Moyens de règlement")}));
        EXPECT_TRUE(d.rbPermanente->isChecked());
        EXPECT_FALSE(d.rbTemporaire->isChecked());
        for (QWidget* w : {static_cast<QWidget*>(d.lbDu), static_cast<QWidget*>(d.edDu), static_cast<QWidget*>(d.lbAu),
                           static_cast<QWidget*>(d.edAu)})
            EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(d.lbDu->text(), QStringLiteral("du"));
        EXPECT_EQ(d.lbAu->text(), QStringLiteral("au"));

        // The actions, their keys and the pop-up menu.
        EXPECT_EQ(d.ActionImprimer->text(), QStringLiteral("Im&primer..."));
        EXPECT_EQ(d.ActionImprimer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        EXPECT_EQ(d.ActionActualiser->text(), QStringLiteral("A&ctualiser"));
        EXPECT_EQ(d.ActionActualiser->shortcut(), QKeySequence(Qt::Key_F5));
        // With this policy Qt builds the pop-up from the widget's own actions(), so finding both
        // actions in that list proves they are in the menu.
        EXPECT_EQ(d.contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_TRUE(d.actions().contains(d.ActionImprimer));
        EXPECT_TRUE(d.actions().contains(d.ActionActualiser));

        // Meanwhile the authorisation became temporary.
        Sql(QStringLiteral("UPDATE REGIES SET DUREE = 90, DATE_DEB_HABILITATION = '2018-03-01', DATE_FIN_HABILITATION = "
                           "'2018-05-30' WHERE VAVUV_ID = %1").arg(kRegie));
        // The update above went straight to the base, so the open window learns of it only through
        // this trigger.
        d.ActionActualiser->trigger();
        EXPECT_EQ(onglets(*d.pcParam), (QStringList{QStringLiteral("Général"), QStringLiteral("Régie de Recettes"),
                                                    QStringLiteral("Régie d'Avances"), QString::fromUtf8("Moyens de règlement")}));
        // The refresh must reach the global cash office too, not just the window's controls.
        EXPECT_EQ(RegieCourante().typeHabilitation, 2);
        EXPECT_TRUE(d.rbTemporaire->isChecked());
        EXPECT_FALSE(d.rbPermanente->isChecked());
        EXPECT_TRUE(d.edDu->isEnabled());
        // The stored 2018-03-01 is shown day first, as 01/03/2018.
        EXPECT_EQ(d.edDu->text(), QStringLiteral("01/03/2018"));
        EXPECT_EQ(d.edAu->text(), QStringLiteral("30/05/2018"));
        // Enabled does not mean editable: the dates become legible but stay read-only.
        EXPECT_TRUE(d.edAu->isReadOnly());
    }
    // The globals outlive the test while `poste` does not, so the pointer to its data module is
    // cleared before it dangles.
    RegieCourante() = TVavuv();
    qor::SetDmMain(nullptr);
    ViderRegies();
}
