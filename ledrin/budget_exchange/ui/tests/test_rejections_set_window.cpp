// "Transfert des rejets" as a user drives it: the set zipped under the kind's name in the folder
// typed; the next sending warned that the previous set was not received, Annuler changing nothing,
// Ignorer sending set 2 in its place without a second question; nothing pending told, no zip made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "db/testing/books_balanced.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/rejections_set_window.h"
#include "platform/file/testing/full_disk.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmTransfertRejet;

namespace {

void app() { qor::testing::EnsureApplication("test"); }

// A rejection the validation run dated.
void rejetDate(long long id, const char* ref) {
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, "
                       "REFECRIT, ECRCOD, ETAT_ECRITURE, REJET, DATE_VALIDATION) VALUES (%1, '0750002B', 'A1', "
                       "'60611', 10, '%2', 'MD', 'RC', 'I', '2018-06-15')")
            .arg(id)
            .arg(QString::fromLatin1(ref)));
}

class FenetreRejets : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        Sql("DELETE FROM TRANSFERTS_CG");
        qor::SetDmMain(poste.dm.get());
        rejetDate(9101, "M1");
        rejetDate(9102, "M2");
    }
    void TearDown() override { qor::SetDmMain(nullptr); }

    // One press of OK in a fresh window on the folder.
    int envoyer(const QString& vers = QString()) {
        TfrmTransfertRejet w(*poste.dm, College(), -1);
        w.Initialiser();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Transfert des rejets"));
        w.edRepertoire()->setText(vers.isEmpty() ? dossier.path() : vers);
        w.btOKClick();
        return w.Resultat().numero;
    }
    QStringList zips() const { return QDir(dossier.path()).entryList(QDir::Files); }

    Poste poste;
    QTemporaryDir dossier;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetreRejets, SendsZipsAndWarnsOfThePreviousSet) {
    EXPECT_EQ(envoyer(), 1);
    EXPECT_EQ(box.Last().text, QStringLiteral("Transfert effectué avec succès."));
    EXPECT_EQ(zips(), QStringList{QStringLiteral("REJET_0750002B_18_1.zip")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NULL"), 0);

    // Set 1 not received yet: Annuler stops before anything is written.
    rejetDate(9103, "M3");
    box.Clear();
    box.QueueAnswer(qor::mrCancel);
    envoyer();
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Messages().front().text,
              QStringLiteral("Le précédent transfert (transfert n° 1, établissement 0750002B, exercice 2018) n'a pas été "
                             "réceptionné."));
    EXPECT_EQ(zips(), QStringList{QStringLiteral("REJET_0750002B_18_1.zip")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NULL"), 1);

    // Ignorer goes on without a second question: set 2 takes the folder.
    box.Clear();
    box.QueueAnswer(qor::mrIgnore);
    EXPECT_EQ(envoyer(), 2);
    ASSERT_EQ(box.Messages().size(), 2u);
    EXPECT_EQ(box.Messages().back().text, QStringLiteral("Transfert effectué avec succès."));
    EXPECT_EQ(zips(), QStringList{QStringLiteral("REJET_0750002B_18_2.zip")});
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NULL"), 0);
}

TEST_F(FenetreRejets, NothingPendingIsToldAndMakesNoZip) {
    Sql("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = NULL");
    envoyer();
    EXPECT_EQ(box.Last().text, QStringLiteral("Un autre utilisateur est en train d'effectuer le transfert."));
    EXPECT_EQ(box.Messages().size(), 1u);
    EXPECT_TRUE(zips().isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 0);
}

// On a disk without room for the zip the sending is not made: no set registered, both rejections
// still waiting, no file left in the folder, and the user told the disk is full.
TEST_F(FenetreRejets, OnAFullDiskNothingIsSentAndNoFileIsLeft) {
    qor::file::testing::FullDisk disque;
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    envoyer(disque.path());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NULL"), 2);
    EXPECT_EQ(disque.leftFiles(), QStringList());
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Espace disque insuffisant"))) << box.Last().text.toStdString();
    EXPECT_TRUE(box.Last().text.contains(QStringLiteral("Transfert non effectué"))) << box.Last().text.toStdString();
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}
