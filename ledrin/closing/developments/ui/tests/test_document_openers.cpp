// The main window's openers of the other documents and of the handover's documents, run as the menu
// runs them: the warnings each gives before its window (drafts of general then inactive values, then
// the payments waiting), which never stop it, and the window it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "ledrin/closing/developments/ui/balance_development_windows.h"
#include "ledrin/closing/developments/ui/postal_treasury_windows.h"
#include "ledrin/closing/developments/ui/tests/support_developments_ui.h"
#include "ledrin/closing/developments/ui/title_development_windows.h"
#include "ledrin/closing/handover/ui/handover_openers.h"
#include "ledrin/shell/ledrin_program.h"

using namespace developments_ui_test;

namespace {

struct Ouverture {
    const char* action;
    bool brouillards;  // the drafts' warnings before the payments'
    const char* fenetre;
};

class Ouvreurs : public FenetreDev {
  protected:
    void SetUp() override {
        FenetreDev::SetUp();
        qor::ledrin::handover::RegisterHandoverWindows();
        qor::ledrin::developments::RegisterBalanceDevelopmentWindows();
        qor::ledrin::developments::RegisterPostalTreasuryWindows();
        qor::ledrin::developments::RegisterTitleDevelopmentWindows();
        qor::SetExecuteurDialogue([this](QDialog& d) {
            modales << QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        Sql("DELETE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_EXTERNE_ID = 991003");
    }
    void TearDown() override {
        Sql("DELETE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_EXTERNE_ID = 991003");
        FenetreDev::TearDown();
    }
    // A draft of each kind of values for the college, and a payment order line waiting.
    void EnAttente() {
        Sql("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, DATE_SAISIE) VALUES "
            "(991001, '0750002B', 'G', '2018-06-01'), (991002, '0750002B', 'I', '2018-06-01')");
        Sql("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, DATE_VALIDATION, MONTANT) VALUES (991003, NULL, 10)");
    }
    // The windows open after the action: the main window's children and the dialogs shown modally.
    QStringList Ouvertes(qor::TMainForm& f) {
        QStringList t = modales;
        for (QMdiSubWindow* s : f.MdiArea()->subWindowList())
            if (s->widget()) t << QString::fromLatin1(s->widget()->metaObject()->className());
        return t;
    }
    QStringList Textes() const {
        QStringList t;
        for (const auto& m : boite.Messages()) t << m.text;
        return t;
    }
    QStringList modales;
};

const Ouverture kOuvertures[] = {
    {"ActionADInventaireAppro", true, "TfrmVisuInventaireAPPRO"},
    {"ActionADPVCaisse", true, "TfrmVisuPVdeCaisse"},
    {"ActionDeveloppementTresor", true, "TfrmEtatDevCCPetTresor"},
    {"ActionADDeveloppementSolde", true, "TfrmVisuEtatDevSoldeCompte"},
    {"ActionADDeveloppementSoldeT", true, "TfrmVisuEtatDevSoldeCteTitres"},
    {"ActionPSInventaireAppro", false, "TfrmVisuInventaireAPPRO"},
    {"ActionPSPVCaisse", false, "TfrmVisuPVdeCaisse"},
    {"ActionPSDeveloppementSolde", false, "TfrmVisuEtatDevSoldeCompte"},
    {"ActionPSDeveloppementSoldeT", false, "TfrmVisuEtatDevSoldeCteTitres"},
};

TEST_F(Ouvreurs, EachWarnsBeforeItsWindowAndOpensItAnyway) {
    EnAttente();
    qor::TMainForm f(qor::ledrin::Program());
    const QString m497 = poste.dm->GetMessageTexte(497), m498 = poste.dm->GetMessageTexte(498),
                  m499 = poste.dm->GetMessageTexte(499);
    ASSERT_FALSE(m497.isEmpty() || m498.isEmpty() || m499.isEmpty());
    for (const Ouverture& o : kOuvertures) {
        SCOPED_TRACE(o.action);
        boite.Clear();
        modales.clear();
        // A dialog run by its own event loop is closed by the user at once.
        QTimer fermeture;
        QObject::connect(&fermeture, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modales << QString::fromLatin1(d->metaObject()->className());
                d->reject();
            }
        });
        fermeture.start(20);
        f.Executer(QString::fromLatin1(o.action));
        fermeture.stop();
        const QStringList attendus = o.brouillards ? QStringList{m498, m499, m497} : QStringList{m497};
        EXPECT_EQ(Textes().mid(0, attendus.size()), attendus);
        const QStringList ouvertes = Ouvertes(f);
        EXPECT_TRUE(std::any_of(ouvertes.cbegin(), ouvertes.cend(),
                                [&](const QString& c) { return c.section(QStringLiteral("::"), -1) == QLatin1String(o.fenetre); }))
            << ouvertes.join(u',').toStdString();
        for (QMdiSubWindow* s : f.MdiArea()->subWindowList()) s->close();
        QApplication::processEvents();
    }
}

// On the base of a previous exercise nothing awaits payment; without drafts nothing is said.
TEST_F(Ouvreurs, NothingWaitingNothingSaid) {
    Sql("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, DATE_VALIDATION, MONTANT) VALUES (991003, NULL, 10)");
    qor::ExerciceCourant = false;
    qor::ledrin::handover::AvertirBrouillards(*poste.dm);
    qor::ExerciceCourant = true;
    EXPECT_TRUE(Textes().isEmpty()) << Textes().join(u'|').toStdString();
    qor::ledrin::handover::AvertirDocument(*poste.dm, 1);
    EXPECT_EQ(Textes(), QStringList{poste.dm->GetMessageTexte(497)});
}

}  // namespace
