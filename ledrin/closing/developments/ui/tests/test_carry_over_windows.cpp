// The reception wizard on the test base: a set sent from last year's base is checked on page 1, then
// received on "Terminer"; a folder without the set keeps the wizard on page 1 with the message.
#include <gtest/gtest.h>

#include <QLabel>

#include <QDir>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/closing/developments/ui/carry_over_windows.h"
#include "ledrin/closing/developments/ui/tests/support_developments_ui.h"

using namespace developments_ui_test;
using namespace qor::ledrin::developments;

namespace {

class Assistant : public FenetreDev {};

TEST_F(Assistant, ASetCheckedThenReceived) {
    Ecriture(kCollege, 5, 2, "100");
    qor::SessionContext anterieur = Contexte(kCollege, 1);
    anterieur.exerciceCourant = false;
    anterieur.anneeExercice = 2017;
    TdmEtatDevSoldeCompte avant(*poste.dm, anterieur);
    avant.CompteCourant = Compte(kCollege, 5);
    TOperationDev l;
    l.AnneeExercice = 2017;
    l.Libelle = QStringLiteral("Facture");
    l.Debit = qor::Currency::fromUnits(100);
    std::vector<TOperationDev> lignes{l};
    ASSERT_TRUE(avant.EnregistrerOperations(lignes, {}).enregistre);
    QTemporaryDir travail, envoi, vide;
    TdmDevSoldeReport r(*poste.dm, anterieur, avant);
    ASSERT_TRUE(r.Envoyer(travail.path(), envoi.path()));
    Sql("DELETE FROM LIGNES_DEVELOPPEMENTS");
    Sql("DELETE FROM DEVELOPPEMENTS");

    TdmEtatDevSoldeCompte dm(*poste.dm, Contexte(kCollege, 1));
    TfrmAssistReceptEtatDevSolde w(dm);
    w.edDossier->setText(vide.path());
    boite.QueueAnswer(qor::mrOk);
    EXPECT_FALSE(w.ControlePage(0));
    EXPECT_TRUE(boite.Last().text.startsWith(QStringLiteral("Le fichier de transfert est introuvable en ")));
    w.edDossier->setText(envoi.path());
    ASSERT_TRUE(w.ControlePage(0));
    EXPECT_EQ(w.Lignes().size(), 1u);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS"), 0);
    w.Executer();
    EXPECT_EQ(w.lbResultat->text(), "La réception est terminée.");
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', L.ANNEE_EXERCICE, L.LIBELLE, L.DEBIT) FROM LIGNES_DEVELOPPEMENTS L"),
              "2017,Facture,100.0000");
}

// The folder is proposed from last year's transfer folder of this workstation, when it exists.
TEST_F(Assistant, LastYearsTransferFolderIsProposed) {
    QTemporaryDir installation;
    const QString racine = QDir(installation.path()).filePath(QStringLiteral("QOR2018"));
    const QString precedent =
        QDir(installation.path()).filePath(QStringLiteral("QOR2017/TRANSF/%1/DVPSOLDE/").arg(QString::fromLatin1(kCollege)));
    const QString avant = qor::RepTemporaire;
    qor::RepTemporaire = racine + QLatin1Char('/');
    TdmEtatDevSoldeCompte dm(*poste.dm, Contexte(kCollege, 1));
    {
        TfrmAssistReceptEtatDevSolde w(dm);
        EXPECT_TRUE(w.edDossier->text().isEmpty());  // no such folder here
        // The folder field carries its caption.
        bool legende = false;
        for (const QLabel* l : w.findChildren<QLabel*>())
            legende |= l->buddy() == w.edDossier && l->text() == QStringLiteral("Dossier de transfert");
        EXPECT_TRUE(legende);
    }
    ASSERT_TRUE(QDir().mkpath(precedent));
    {
        TfrmAssistReceptEtatDevSolde w(dm);
        EXPECT_EQ(QDir::cleanPath(w.edDossier->text()), QDir::cleanPath(precedent));
        EXPECT_TRUE(w.btNext->isEnabled());
    }
    qor::RepTemporaire = avant;
}

}  // namespace
