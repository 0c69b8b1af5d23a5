// An external payment corrected through its window: lowered and made pour ordre with the received
// values kept, the received payee restored, the amount bounds, and another user's validation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/external_payment_window.h"
#include "framework/ui/tests/support_application.h"
#include "framework/ui/tests/combo_typing.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

class PaiementExterne : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_external_payment_window");
    }
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O'");
        Sql("UPDATE CONSTANTES SET SEPA = 'N'");
        Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMTO' "
            "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5159'");
        Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, %1), (2, %2)")
                .arg(Compte("0750002B", "5151"))
                .arg(Compte("0750002B", "5159")));
        Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (20, '0750002B', 'E', 2)");
        Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, MONTANT_INITIAL, "
                           "REFERENCE_1, DESTINATAIRE, DESTINATAIRE_INITIAL, RIB, RIB_INITIAL, DOMICILIATION, "
                           "DOMICILIATION_INITIALE, TYPE_DESTINATAIRE_ID, SEPA, DIFFERER, ANNULE, COMPTE_PAIEMENT_ID) "
                           "VALUES (20, 20, 250, 250, 'EXT 20', 'SOCIETE EXTERNE', 'SOCIETE EXTERNE', "
                           "'30004008230001066901282', '30004008230001066901282', 'BNP PARIS', 'BNP PARIS', 'B', 'N', "
                           "'O', 'N', %1)")
                .arg(Compte("0750002B", "5151")));
        sepa_ = ModeSEPA;
        ModeSEPA = false;
        CodeMetropole = QLatin1Char(' ');
    }
    void TearDown() override { ModeSEPA = sepa_; }
    static QString ligne() {
        return Lignes("SELECT CAST(x.MONTANT AS DECIMAL(15,2)), CAST(x.MONTANT_INITIAL AS DECIMAL(15,2)), "
                      "x.TYPE_DESTINATAIRE_ID, x.DESTINATAIRE, x.DESTINATAIRE_INITIAL, COALESCE(x.RIB, ''), "
                      "x.RIB_INITIAL, x.DOMICILIATION, x.DOMICILIATION_INITIALE, x.DIFFERER, c.NUMERO, x.REFERENCE_1 "
                      "FROM PAIEMENTS_EXTERNES x JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID");
    }
    Poste poste;
    TdmPaiementsEnAttente dm{*poste.dm, College(), kTous};
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
    bool sepa_ = false;
};

TEST_F(PaiementExterne, LoweredAndMadePourOrdreKeepsTheReceivedValues) {
    TfrmDetailPaiementExterne w(*poste.dm, dm);
    ASSERT_TRUE(w.Preparer(1, 20));
    EXPECT_EQ(w.edRaisonSociale->text(), QStringLiteral("SOCIETE EXTERNE"));
    EXPECT_EQ(w.edNoCompte->text(), QStringLiteral("30004 00823 00010669012 82"));
    EXPECT_TRUE(w.cbDifferer->isChecked());
    w.edMontant->SetCurrencyValue(Currency::fromRaw(2500100));
    EXPECT_FALSE(w.Valider());
    EXPECT_TRUE(box.Last().text.contains(QString::fromUtf8("inférieur ou égal au montant réceptionné (250")))
        << box.Last().text.toStdString();
    w.edMontant->SetCurrencyValue(Currency());
    EXPECT_FALSE(w.Valider());
    // Pour ordre and back: the received payee comes back, not what was typed.
    w.edNoCompte->setText(QStringLiteral("11111"));
    w.cbDestination->setCurrentIndex(0);
    EXPECT_FALSE(w.cbDifferer->isChecked());
    EXPECT_FALSE(w.edNoCompte->isEnabled());
    w.cbDestination->setCurrentIndex(1);
    EXPECT_EQ(w.edNoCompte->text(), QStringLiteral("30004 00823 00010669012 82"));
    w.cbDestination->setCurrentIndex(0);
    ASSERT_EQ(w.cbComptePaiement->count(), 1);
    w.cbComptePaiement->setCurrentIndex(0);
    w.edMontant->SetCurrencyValue(Currency::fromRaw(2000000));
    EXPECT_EQ(ligne().toStdString(),
              "250.00|250.00|B|SOCIETE EXTERNE|SOCIETE EXTERNE|30004008230001066901282|30004008230001066901282|BNP "
              "PARIS|BNP PARIS|O|5151|EXT 20")
        << "nothing written by the refusals";
    ASSERT_TRUE(w.Valider());
    EXPECT_EQ(ligne().toStdString(),
              "200.00|250.00|O|DIVERS CREANCIERS|SOCIETE EXTERNE||30004008230001066901282|POUR ORDRE|BNP PARIS|N|5159|"
              "EXT 20");
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Opened at the size it takes itself, in both modes and with a RIB or an IBAN: the establishment
// shows from its code, the payee's name, bank number and bank whole.
TEST_F(PaiementExterne, OpensWideEnoughForItsFields) {
    for (const bool sepa : {false, true}) {
        if (sepa) {
            Sql("UPDATE PAIEMENTS_EXTERNES SET SEPA = 'O', IBAN = 'FR7630004008230001066901282', "
                "BIC = 'BNPAFRPPXXX'");
            ModeSEPA = true;
        }
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "sepa " << sepa << " mode " << mode);
            TfrmDetailPaiementExterne w(*poste.dm, dm);
            ASSERT_TRUE(w.Preparer(mode, 20));
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            EXPECT_TRUE(w.edEtablissement->text().startsWith(QStringLiteral("0750002B - ")));
            for (QLineEdit* e : {w.edEtablissement, w.edReference, w.edRaisonSociale, w.edNoCompte, w.edDomiciliation})
                EXPECT_TRUE(MontreEntier(e));
        }
    }
}

// The payment account typed key by key: a second character narrows, Backspace erases, the whole
// number finds its account, which is saved.
TEST_F(PaiementExterne, PaymentAccountTypedByTheKeyboard) {
    TfrmDetailPaiementExterne w(*poste.dm, dm);
    ASSERT_TRUE(w.Preparer(1, 20));
    w.cbDestination->setCurrentIndex(0);
    ASSERT_EQ(w.cbComptePaiement->count(), 1);
    const QString compte = w.cbComptePaiement->itemText(0);
    ASSERT_TRUE(compte.startsWith(QStringLiteral("5159 - ")));
    auto vue = qor::testing::TaperDansCombo(w.cbComptePaiement, QStringLiteral("52"));
    EXPECT_EQ(vue.index, -1);
    EXPECT_EQ(vue.texte, QStringLiteral("52"));
    vue = qor::testing::TaperDansCombo(w.cbComptePaiement, QStringLiteral("52\b159"));
    EXPECT_EQ(vue.index, 0);
    EXPECT_EQ(vue.texte, compte);
    EXPECT_EQ(vue.surligne, compte.mid(4));
    ASSERT_TRUE(w.Valider());
    EXPECT_TRUE(ligne().contains(QStringLiteral("|5159|EXT 20"))) << ligne().toStdString();
}

// A wrong RIB: "Yes" to correct it keeps the window open; on a payee account the number is kept as typed.
TEST_F(PaiementExterne, WrongRibAskedAbout) {
    TfrmDetailPaiementExterne w(*poste.dm, dm);
    ASSERT_TRUE(w.Preparer(1, 20));
    w.edNoCompte->setText(QStringLiteral("30004008230001066901283"));
    box.QueueAnswer(mrYes);
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(142)));
    box.QueueAnswer(mrNo);
    ASSERT_TRUE(w.Valider());
    EXPECT_EQ(Texte("SELECT RIB FROM PAIEMENTS_EXTERNES"), QStringLiteral("30004008230001066901283"));
}

// Validated by another user between opening and OK: 249, nothing written; a validated one does not
// open (131); a cancelled and validated one cannot be recalled.
TEST_F(PaiementExterne, ValidatedByAnotherUserMeanwhile) {
    TfrmDetailPaiementExterne w(*poste.dm, dm);
    ASSERT_TRUE(w.Preparer(1, 20));
    w.edReference->setText(QStringLiteral("CORRIGEE"));
    Sql("UPDATE PAIEMENTS_EXTERNES SET DATE_VALIDATION = '2018-06-20'");
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(249));
    EXPECT_EQ(Texte("SELECT REFERENCE_1 FROM PAIEMENTS_EXTERNES"), QStringLiteral("EXT 20"));
    EXPECT_FALSE(poste.dm->InTransaction());
    TfrmDetailPaiementExterne v(*poste.dm, dm);
    EXPECT_FALSE(v.Preparer(1, 20));
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(131));
    EXPECT_THROW(dm.AnnulerRappelerPaiementExt(20, true), std::exception);
    EXPECT_EQ(Texte("SELECT ANNULE FROM PAIEMENTS_EXTERNES"), QStringLiteral("N"));
}

// Another user holds the payment's row: the save waits past the lock time-out and says so (240)
// before its 249, logged under the dialog's OK, nothing written; the lock released, it saves.
TEST_F(PaiementExterne, LockHeldByAnotherUserShows240Then249) {
    TfrmDetailPaiementExterne w(*poste.dm, dm);
    ASSERT_TRUE(w.Preparer(1, 20));
    w.edReference->setText(QStringLiteral("CORRIGEE"));
    Poste autre;
    autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
    autre.dm->MyConnection().Execute(QStringLiteral("SELECT * FROM PAIEMENTS_EXTERNES FOR UPDATE"));
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    box.Clear();
    EXPECT_FALSE(w.Valider());
    autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
    const auto messages = box.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, poste.dm->GetMessageTexte(240));
    EXPECT_EQ(messages[1].text, poste.dm->GetMessageTexte(249));
    bool journal = false;
    for (const auto& l : poste.log)
        journal |= l.tag == QLatin1String("TfrmDetailPaiementExterne.btOKClick") &&
                   l.texte.startsWith(QString::fromUtf8("LEDRIN : Erreur lors de la mise à jour du paiement : "));
    EXPECT_TRUE(journal);
    EXPECT_EQ(Texte("SELECT REFERENCE_1 FROM PAIEMENTS_EXTERNES"), QStringLiteral("EXT 20"));
    EXPECT_FALSE(poste.dm->InTransaction());
    box.Clear();
    EXPECT_TRUE(w.Valider());
    EXPECT_EQ(Texte("SELECT REFERENCE_1 FROM PAIEMENTS_EXTERNES"), QStringLiteral("CORRIGEE"));
}

// Changed by another workstation between opening and OK (its amount lowered, or the payment
// cancelled): 240, nothing of this window written, the other change kept.
TEST_F(PaiementExterne, ChangedByAnotherWorkstationMeanwhile) {
    struct Cas {
        const char* changement;
        const char* reste;
    } cas[] = {{"UPDATE PAIEMENTS_EXTERNES SET MONTANT = 200", "200.00/N/EXT 20"},
               {"UPDATE PAIEMENTS_EXTERNES SET ANNULE = 'O'", "250.00/O/EXT 20"}};
    for (const Cas& c : cas) {
        Sql("UPDATE PAIEMENTS_EXTERNES SET MONTANT = 250, ANNULE = 'N', REFERENCE_1 = 'EXT 20'");
        TfrmDetailPaiementExterne w(*poste.dm, dm);
        ASSERT_TRUE(w.Preparer(1, 20));
        w.edReference->setText(QStringLiteral("CORRIGEE"));
        Sql(QString::fromLatin1(c.changement));
        box.Clear();
        EXPECT_FALSE(w.Valider()) << c.changement;
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(240)) << c.changement;
        EXPECT_EQ(Texte("SELECT CONCAT(CAST(MONTANT AS DECIMAL(15,2)), '/', ANNULE, '/', REFERENCE_1) FROM "
                        "PAIEMENTS_EXTERNES"),
                  QString::fromLatin1(c.reste));
        EXPECT_FALSE(poste.dm->InTransaction());
    }
    // Nothing changed meanwhile: the save goes through.
    Sql("UPDATE PAIEMENTS_EXTERNES SET MONTANT = 250, ANNULE = 'N'");
    TfrmDetailPaiementExterne w(*poste.dm, dm);
    ASSERT_TRUE(w.Preparer(1, 20));
    w.edReference->setText(QStringLiteral("CORRIGEE"));
    EXPECT_TRUE(w.Valider());
    EXPECT_EQ(Texte("SELECT REFERENCE_1 FROM PAIEMENTS_EXTERNES"), QStringLiteral("CORRIGEE"));
}

}  // namespace
