// The wizard "Fin de période de la régie" as the régisseur drives it: the receipts side by default,
// the regularisation written into the closing's transaction and gating "Suivant", the statements'
// page, the recapitulative sub-journal's page ("Suivant" only once its print completed), a missing folder created on "Oui" (the page stays, the next "Suivant" passes), "Terminer"
// committing; back to the first page undoes the period; a pending receipt stops the first page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "platform/db/db_error.h"
#include "platform/file/whole_file.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/tests/support_releves.h"
#include "vavuv/closing/ui/end_of_period_wizard.h"
#include "vavuv/closing/ui/statement_windows.h"

using namespace releves_test;

namespace {

QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

class Assistant : public Validation {
  protected:
    void SetUp() override {
        app();
        ViderPeriodes();
        Validation::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        RegieCourante() = regie();
        RecevoirAvance(*poste.dm, 100);
        recette({{kRepas, "10"}});
        depense({{kFourn, "12"}});
        valider();
        TdmJournal j(*poste.dm, Contexte(), regie());
        j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); });
    }
    void TearDown() override {
        RegieCourante() = qor::vavuv::TVavuv();
        qor::SetDmMain(nullptr);
        ViderPeriodes();
        Validation::TearDown();
    }
    static long long periodes() {
        return Entier(QStringLiteral("SELECT COUNT(*) FROM PERIODES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie));
    }
};

TEST_F(Assistant, TheReceiptsPeriodClosedFromTheFirstPageToTerminer) {
    QTemporaryDir temp;
    TfrmAssistFinPeriode w;
    w.racine = temp.path();
    EXPECT_TRUE(w.rbRecettes->isChecked());
    EXPECT_TRUE(w.rbAvances->isEnabled());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgRegularisation);
    EXPECT_FALSE(w.btNext->isEnabled());
    EXPECT_EQ(w.lbRegularisation->text(), QString::fromUtf8("Vous devez effectuer la régularisation des recettes de la période."));
    int appels = 0;
    w.regulariser = [&](qor::vavuv::operations::TdmOperationsRegies& dm, qor::TFormAcces mode,
                        qor::vavuv::operations::TGroupeOperation& g) {
        EXPECT_EQ(g.Groupe, 61);
        EXPECT_EQ(mode, appels == 0 ? qor::fmAjout : qor::fmModification);
        EXPECT_TRUE(poste.dm->InTransaction());  // the wizard's transaction
        g.Montant(qor::vavuv::operations::kCheque) = M("10");
        if (appels++ == 0) dm.Ajouter(g);
        return 1;
    };
    w.btRegulariserClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    // The recapitulative sub-journal comes before the statements.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgJournal);
    EXPECT_FALSE(w.btNext->isEnabled());
    w.apercuRecap = [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); };
    w.btEditeRecapClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgReleves);
    EXPECT_FALSE(w.btNext->isEnabled()) << "the statements' dialog not opened yet";
    w.executerReleves = [](TfrmDetailRelevesPeriodiques& d) {
        // The new period's natures, read inside the closing's transaction.
        EXPECT_EQ(d.Natures().size(), 1u);
        return 0;
    };
    w.btRelevesClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgTransfert);
    const QString dossier = w.edDossier->text();
    EXPECT_TRUE(dossier.startsWith(temp.path() + QStringLiteral("/TRANSF/"))) << dossier.toStdString();
    EXPECT_TRUE(dossier.endsWith(QStringLiteral("/REGREC/")));
    w.creerDossier = [](const QString&) { return true; };
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgTransfert);  // created: the page stays
    EXPECT_TRUE(QFileInfo(dossier).isDir());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgEnvoi);
    EXPECT_EQ(periodes(), 0);
    // The list of the set about to be sent, read inside the closing's transaction.
    QString liste;
    w.apercuListe = [&](qor::report::Report& r) { liste = depenses_test::TexteDuPdf(r).simplified(); };
    w.btImprimerClick();
    EXPECT_TRUE(liste.contains(QStringLiteral("LISTE DES ENCAISSEMENTS DE LA PERIODE 1 AU 15/06/2018"))) << liste.toStdString();
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgFin);
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("La fin de la période de la régie de recettes est correctement effectuée."));
    EXPECT_EQ(periodes(), 1);
    // "Terminer" sent the period's set into the folder.
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("REGREC_%1_R%2_18_1.zip").arg(regie().ETABLISSEMENT_ID.trimmed()).arg(regie().NUMERO)});
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM TYPE_OP_REG T JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                                    "T.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1 AND T.GROUPE_OPERATION_VAVUV_REF_ID = 61").arg(kRegie)),
              1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Assistant, BackToTheFirstPageOrClosingTheWizardLeavesNothing) {
    {
        TfrmAssistFinPeriode w;
        w.btNextClick();
        ASSERT_TRUE(w.DataModule().EnCours());
        const int numero = w.DataModule().NumeroPeriode();
        w.btPreviousClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgType);
        EXPECT_FALSE(w.DataModule().EnCours());
        EXPECT_FALSE(poste.dm->InTransaction());
        w.btNextClick();
        EXPECT_EQ(w.DataModule().NumeroPeriode(), numero);
    }
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(periodes(), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM JOURNEES WHERE VAVUV_ID = %1 AND PERIODE_RECETTE_ID IS NOT NULL").arg(kRegie)), 0);

    // A receipt waiting for its day stops the first page with 589.
    recette({{kRepas, "3"}});
    TfrmAssistFinPeriode w;
    boite.QueueAnswer(qor::mrOk);
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgType);
    EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(589));
    EXPECT_FALSE(w.DataModule().EnCours());
}

// A set that cannot be sent (a later period's set waits in the folder): "Terminer" rolls the
// closing back, says so and names it.
TEST_F(Assistant, ASetThatCannotBeSentLeavesNoPeriod) {
    QTemporaryDir temp;
    const QString dossier = temp.path() + QStringLiteral("/");
    const QString suivant = QStringLiteral("REGREC_%1_R%2_18_2.zip").arg(regie().ETABLISSEMENT_ID.trimmed()).arg(regie().NUMERO);
    qor::file::WriteWholeFile(dossier + suivant, {QByteArrayView("periode 2")});
    TfrmAssistFinPeriode w;
    w.regulariser = [](qor::vavuv::operations::TdmOperationsRegies& dm, qor::TFormAcces, qor::vavuv::operations::TGroupeOperation& g) {
        g.Montant(qor::vavuv::operations::kCheque) = M("10");
        dm.Ajouter(g);
        return 1;
    };
    w.btNextClick();
    w.btRegulariserClick();
    w.btNextClick();
    w.apercuRecap = [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); };
    w.btEditeRecapClick();
    w.btNextClick();
    w.executerReleves = [](TfrmDetailRelevesPeriodiques&) { return 0; };
    w.btRelevesClick();
    w.btNextClick();
    w.edDossier->setText(dossier);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgEnvoi);
    boite.QueueAnswer(qor::mrOk);
    w.btEndClick();
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("Fin de période non effectuée."));
    EXPECT_TRUE(boite.Last().text.startsWith(QString::fromUtf8("Transfert non effectué. Consultez le journal de l'application")));
    EXPECT_TRUE(boite.Last().text.contains(suivant));
    EXPECT_EQ(periodes(), 0);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden), QStringList{suivant});
}

// The base failing while "Terminer" reads the set (a row held elsewhere past its wait): the user is
// told, the wizard stays on the sending page with the closing, its regularisation and its prints,
// and "Terminer" pressed again closes the period.
TEST_F(Assistant, AFailureAtTerminerKeepsTheClosingForAnotherTry) {
    QTemporaryDir temp;
    const QString dossier = temp.path() + QStringLiteral("/");
    TfrmAssistFinPeriode w;
    w.regulariser = [](qor::vavuv::operations::TdmOperationsRegies& dm, qor::TFormAcces, qor::vavuv::operations::TGroupeOperation& g) {
        g.Montant(qor::vavuv::operations::kCheque) = M("10");
        dm.Ajouter(g);
        return 1;
    };
    w.btNextClick();
    w.btRegulariserClick();
    w.btNextClick();
    w.apercuRecap = [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); };
    w.btEditeRecapClick();
    w.btNextClick();
    w.executerReleves = [](TfrmDetailRelevesPeriodiques&) { return 0; };
    w.btRelevesClick();
    w.btNextClick();
    w.edDossier->setText(dossier);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgEnvoi);
    w.DataModule().Transferts().SetApresEcriture(
        [] { throw qor::db::DbLockTimeout(1205, "HY000", "Lock wait timeout exceeded; try restarting transaction"); });
    boite.QueueAnswer(qor::mrOk);
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgEnvoi);
    EXPECT_TRUE(!w.btEnd->isHidden() && w.btEnd->isEnabled());
    EXPECT_TRUE(boite.Last().text.endsWith(QString::fromUtf8("\rTransaction non effectuée"))) << boite.Last().text.toStdString();
    EXPECT_FALSE(boite.Last().text.contains(QStringLiteral("Lock wait"))) << "the server's words stay in the log";
    EXPECT_TRUE(w.DataModule().EnCours());
    EXPECT_TRUE(poste.dm->InTransaction());
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no hidden set left";
    w.DataModule().Transferts().SetApresEcriture({});
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgFin);
    EXPECT_EQ(w.lbResultat->text(), QString::fromUtf8("La fin de la période de la régie de recettes est correctement effectuée."));
    EXPECT_EQ(periodes(), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM TYPE_OP_REG T JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                                    "T.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = %1 AND T.GROUPE_OPERATION_VAVUV_REF_ID = 61").arg(kRegie)),
              1);
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("REGREC_%1_R%2_18_1.zip").arg(regie().ETABLISSEMENT_ID.trimmed()).arg(regie().NUMERO)});
}

// The recapitulative sub-journal's page: printed on the wizard's connection inside the closing's
// transaction (the period and its regularisation not committed, yet in the print); a preview closed
// without printing leaves "Suivant" off; a regularisation changed after the print asks for it again.
TEST_F(Assistant, TheRecapitulativeSubJournalIsPrintedInsideTheClosingBeforeSuivant) {
    TfrmAssistFinPeriode w;
    Currency rembourse = M("10");
    w.regulariser = [&](qor::vavuv::operations::TdmOperationsRegies& dm, qor::TFormAcces mode,
                        qor::vavuv::operations::TGroupeOperation& g) {
        // The operation's dialog, in modification, shows and saves from what is stored now.
        const qor::vavuv::operations::TGroupeOperation avant = mode == qor::fmAjout ? g : dm.ChargerGroupe(g.Groupe, true);
        g.Montant(qor::vavuv::operations::kCheque) = rembourse;
        if (mode == qor::fmAjout)
            dm.Ajouter(g);
        else
            dm.Modifier(g, avant);
        return 1;
    };
    w.btNextClick();
    w.btRegulariserClick();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgJournal);
    ASSERT_TRUE(w.pcReception->isTabVisible(TfrmAssistFinPeriode::pgJournal));
    EXPECT_FALSE(w.btNext->isEnabled());

    // Closed without printing: nothing completed, the page holds.
    int apercus = 0;
    w.apercuRecap = [&](qor::report::Report&) { ++apercus; };
    w.btEditeRecapClick();
    EXPECT_EQ(apercus, 1);
    EXPECT_FALSE(w.btNext->isEnabled());

    QString texte;
    int copies = 0;
    w.apercuRecap = [&](qor::report::Report& r) {
        EXPECT_TRUE(poste.dm->InTransaction()) << "printed outside the closing's transaction";
        texte = depenses_test::TexteDuPdf(r).simplified();
        copies = r.copies();
    };
    w.btEditeRecapClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    EXPECT_EQ(texte.count(QStringLiteral("JOURNAL DIVISIONNAIRE RECAPITULATIF DES RECETTES")), 1) << texte.toStdString();
    EXPECT_EQ(copies, 2) << "two copies at the printer";
    EXPECT_TRUE(texte.contains(QStringLiteral("TOTAUX 10.00 10.00 0.00"))) << "the regularisation handed over: " << texte.toStdString();
    EXPECT_EQ(periodes(), 0) << "the print committed the period";

    // Back to the regularisation, changed: the print before is out of date.
    w.btPreviousClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgRegularisation);
    rembourse = M("4");
    w.btRegulariserClick();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgJournal);
    EXPECT_FALSE(w.btNext->isEnabled()) << "the sub-journal printed before the regularisation changed let the closing on";
    w.btEditeRecapClick();
    EXPECT_TRUE(w.btNext->isEnabled());
    EXPECT_TRUE(texte.contains(QStringLiteral("TOTAUX 10.00 4.00 6.00"))) << "the changed regularisation: " << texte.toStdString();
}

// A validated day not yet on a general journal: the first page says so as the wizard opens, and
// "Suivant" refuses it; once the journal is edited, nothing is said.
TEST_F(Assistant, TheFirstPageSaysTheGeneralJournalIsToBeEdited) {
    recette({{kRepas, "4"}});
    valider();
    {
        TfrmAssistFinPeriode w;
        EXPECT_EQ(w.lbJournal->text(), poste.dm->GetMessageTexte(592));
        boite.QueueAnswer(qor::mrOk);
        w.btNextClick();
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistFinPeriode::pgType);
        EXPECT_EQ(boite.Last().text, poste.dm->GetMessageTexte(592));
    }
    TdmJournal j(*poste.dm, Contexte(), regie());
    j.Editer(true, [](qor::report::Report& r) { depenses_test::TexteDuPdf(r); });
    TfrmAssistFinPeriode w;
    EXPECT_TRUE(w.lbJournal->text().isEmpty());
}

}  // namespace
