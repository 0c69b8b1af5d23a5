// Manual payments through their window: three entered by "Appliquer", "Appliquer" and OK, the
// refusals as a table with nothing stored, the threshold question, and another user's validation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/manual_payment_window.h"
#include "framework/ui/tests/support_application.h"
#include "framework/ui/tests/combo_typing.h"
#include <QFocusEvent>

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

const QStringList kLignes{QStringLiteral("0750002B - COLLEGE VOLTAIRE"), QStringLiteral("0750003C - ANNEXE VOLTAIRE")};

class PaiementManuel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_manual_payment_window");
    }
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O'");
        Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (6, 'Prélèvement')");
        Sql("INSERT IGNORE INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE, "
            "STANDARD) VALUES (6, 'NUMERAIRE CAISSE', 6, 6, 'N')");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE, MODE_PAIEMENT_ID, RIB, DOMICILIATION, SEPA) VALUES (1, '0750002B', 'F1', 'PAPETERIE', 'O', 1, "
            "'30004008230001066901282', 'BNP PARIS', 'N'), (2, '0750002B', '90001B', 'CAISSE', 'C', 6, "
            "'30004008230001066901282', 'BNP PARIS', 'N')");
        Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, "
            "MODE_PAIEMENT_ID, RIB, DOMICILIATION, SEPA) VALUES (7, 1, 'AFFACTURAGE', 1, '10107001010000000000092', "
            "'SG LYON', 'N')");
        // 5150 the treasury and 5151 pay a payee; 4011 and 5151 are liaison accounts.
        Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, F FROM "
            "COMPTES_REFERENCES_PLAN JOIN (SELECT '5150' AS N, 'PMTD' AS F UNION ALL SELECT '4011', 'PMLON' UNION ALL "
            "SELECT '5151', 'PMLPO' UNION ALL SELECT '5159', 'PMTO') t ON t.N = NUMERO");
        Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, %1), (2, %2)")
                .arg(Compte("0750002B", "5151"))
                .arg(Compte("0750002B", "5159")));
        sepa_ = ModeSEPA;
        zone_ = CodeMetropole;
        ModeSEPA = false;
        CodeMetropole = QLatin1Char('M');
    }
    void TearDown() override {
        Sql("DELETE f FROM FONCTION_COMPTE f JOIN COMPTES_REFERENCES_PLAN r ON r.COMPTE_REFERENCE_ID = "
            "f.COMPTE_REFERENCE_ID WHERE (r.NUMERO = '5150' AND f.FONCTION_ID = 'PMTD') OR f.FONCTION_ID IN ('PMLON', "
            "'PMLPO')");
        ModeSEPA = sepa_;
        CodeMetropole = zone_;
    }
    // A complete payment of `montant` to PAPETERIE through 5150, liaison 4011.
    static void saisir(TfrmDetailPaiementManuel& w, qint64 centimes) {
        Choisir(w.cbBeneficiaire, QStringLiteral("PAPETERIE"));
        Choisir(w.cbComptePaiement, QStringLiteral("5150"));
        Choisir(w.cbCompteLiaison, QStringLiteral("4011"));
        w.edMontant->SetCurrencyValue(Currency::fromRaw(centimes * 100));
    }
    static QString paiements() {
        return Lignes("SELECT p.ETABLISSEMENT_ID, p.ORIGINE_ID, CAST(m.MONTANT AS DECIMAL(15,2)), m.REFERENCE, "
                      "m.TYPE_DESTINATAIRE_ID, COALESCE(m.DESTINATAIRE_PAIEMENT_ID, '-'), c.NUMERO, l.NUMERO, "
                      "m.NB_PIECES, m.DIFFERER FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = "
                      "m.PAIEMENT_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID JOIN COMPTES_CG l ON "
                      "l.COMPTE_CG_ID = m.COMPTE_LIAISON_ID ORDER BY m.PAIEMENT_ID");
    }
    Poste poste;
    TdmPaiementsEnAttente dm{*poste.dm, College(), kTous};
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
    bool sepa_ = false;
    QChar zone_;
};

TEST_F(PaiementManuel, ThreePaymentsByApplyApplyAndOk) {
    TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
    ASSERT_TRUE(w.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QStringLiteral("FACTURES JUIN")}));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Création d'un paiement manuel"));
    EXPECT_FALSE(w.btAppliquer->isHidden());
    EXPECT_EQ(w.cbComptePaiement->currentText().left(4), QStringLiteral("5150")) << "the treasury first";
    saisir(w, 10000);
    EXPECT_TRUE(w.cbOrdrePaiement->isChecked()) << "4011 gives rise to a payment order";
    w.edPieces->setText(QStringLiteral("3"));
    ASSERT_TRUE(w.Appliquer());
    EXPECT_EQ(w.edReference->text(), QStringLiteral("FACTURES JUIN"));
    EXPECT_EQ(w.edMontant->CurrencyValue(), Currency());
    EXPECT_EQ(w.cbBeneficiaire->currentIndex(), -1);
    saisir(w, 2050);
    Choisir(w.cbDestination, QStringLiteral("Autre destinataire"));
    Choisir(w.cbDestinataire, QStringLiteral("AFFACTURAGE"));
    EXPECT_EQ(w.edNoCompte->text(), QStringLiteral("10107 00101 00000000000 92"));
    Choisir(w.cbComptePaiement, QStringLiteral("5150"));
    ASSERT_TRUE(w.Appliquer());
    saisir(w, 99);
    Choisir(w.cbDestination, QStringLiteral("Pour ordre"));
    ASSERT_EQ(w.cbComptePaiement->count(), 1) << "pour-ordre accounts only";
    Choisir(w.cbComptePaiement, QStringLiteral("5159"));
    w.edReference->setText(QStringLiteral("DERNIER"));
    ASSERT_TRUE(w.Valider());
    EXPECT_EQ(paiements().toStdString(),
              "0750002B|M|100.00|FACTURES JUIN|B|-|5150|4011|3|N\n"
              "0750002B|M|20.50|FACTURES JUIN|D|7|5150|4011|0|N\n"
              "0750002B|M|0.99|DERNIER|O|-|5159|4011|0|N");
    EXPECT_EQ(w.DernierPaiement(), Entier("SELECT MAX(PAIEMENT_ID) FROM PAIEMENTS_MANUELS"));
    EXPECT_EQ(w.Memoire().reference, QStringLiteral("DERNIER"));
    EXPECT_EQ(w.Memoire().etablissement, QStringLiteral("0750002B"));
    EXPECT_FALSE(poste.dm->InTransaction());
}

// A payment stored pour ordre opens with its destination locked. Moving a payment to another
// establishment, in modification too, pays it from that establishment's treasury account (not its
// first account); paid pour ordre it is offered the transfer accounts beside the pour-ordre ones.
TEST_F(PaiementManuel, StoredPourOrdreAndAnotherEstablishment) {
    // 5151 the treasury here, so that it is not the first account offered.
    Sql("DELETE f FROM FONCTION_COMPTE f JOIN COMPTES_REFERENCES_PLAN r ON r.COMPTE_REFERENCE_ID = "
        "f.COMPTE_REFERENCE_ID WHERE r.NUMERO = '5150' AND f.FONCTION_ID = 'PMECR'");
    Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMECR' "
        "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5151'");
    for (const char* n : {"5150", "5151", "5159"})
        Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT ETAB_ID, %1 FROM "
                           "ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003C'")
                .arg(Compte("0750003C", n)));
    const auto numeros = [](const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i).left(4);
        return r.join(QLatin1Char(','));
    };
    const auto cree = [&](const char* destination, const char* compte) {
        TfrmDetailPaiementManuel c(*poste.dm, dm, kLignes);
        EXPECT_TRUE(c.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QStringLiteral("A")}));
        saisir(c, 5000);
        Choisir(c.cbDestination, QString::fromLatin1(destination));
        Choisir(c.cbComptePaiement, QString::fromLatin1(compte));
        EXPECT_TRUE(c.Valider()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
        return c.DernierPaiement();
    };
    const std::int64_t pourOrdre = cree("Pour ordre", "5159"), auBeneficiaire = cree("Le b", "5150");

    TfrmDetailPaiementManuel o(*poste.dm, dm, kLignes);
    ASSERT_TRUE(o.Preparer(1, pourOrdre, {}));
    EXPECT_EQ(o.cbDestination->currentText(), QStringLiteral("Pour ordre"));
    EXPECT_FALSE(o.cbDestination->isEnabled());
    Choisir(o.cbEtablissement, QStringLiteral("0750003C"));
    EXPECT_EQ(numeros(o.cbComptePaiement), QStringLiteral("5150,5151,5159"));

    TfrmDetailPaiementManuel b(*poste.dm, dm, kLignes);
    ASSERT_TRUE(b.Preparer(1, auBeneficiaire, {}));
    EXPECT_TRUE(b.cbDestination->isEnabled());
    Choisir(b.cbEtablissement, QStringLiteral("0750003C"));
    EXPECT_EQ(b.cbComptePaiement->currentText().left(4), QStringLiteral("5151")) << "its treasury account";
}

// An establishment without any payment account is told as such when a payment is moved to it,
// paid to its beneficiary or pour ordre alike.
TEST_F(PaiementManuel, AnEstablishmentWithoutPaymentAccountIsToldWhateverTheDestination) {
    for (const char* destination : {"Le b", "Pour ordre"}) {
        SCOPED_TRACE(destination);
        box.Clear();
        TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
        ASSERT_TRUE(w.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QStringLiteral("A")}));
        saisir(w, 5000);
        Choisir(w.cbDestination, QString::fromLatin1(destination));
        ASSERT_TRUE(box.Messages().empty());
        Choisir(w.cbEtablissement, QStringLiteral("0750003C"));
        EXPECT_EQ(w.cbComptePaiement->count(), 0);
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Last().text, QString::fromUtf8("Aucun compte de paiement pour cet établissement."));
    }
}

// Each refusal shows its message and stores nothing.
TEST_F(PaiementManuel, BadInputStoresNothing) {
    struct Cas {
        const char* nom;
        std::function<void(TfrmDetailPaiementManuel&)> defaire;
        int message;
        std::vector<int> reponses;
    };
    const std::vector<Cas> cas = {
        {"establishment", [](auto& w) { w.cbEtablissement->setCurrentIndex(-1); w.ChangerEtablissement(); }, 99, {}},
        {"amount", [](auto& w) { w.edMontant->SetCurrencyValue(Currency()); }, 161, {}},
        {"beneficiary", [](auto& w) { w.cbBeneficiaire->setCurrentIndex(-1); }, 160, {}},
        {"recipient",
         [](auto& w) {
             Choisir(w.cbDestination, QStringLiteral("Autre destinataire"));
             Choisir(w.cbComptePaiement, QStringLiteral("5150"));
         },
         159, {}},
        {"payment account", [](auto& w) { w.cbComptePaiement->setCurrentIndex(-1); }, 143, {}},
        {"liaison account", [](auto& w) { w.cbCompteLiaison->setCurrentIndex(-1); }, 158, {}},
        {"liaison equal to payment",
         [](auto& w) {
             Choisir(w.cbComptePaiement, QStringLiteral("5151"));
             Choisir(w.cbCompteLiaison, QStringLiteral("5151"));
         },
         157, {}},
        {"above 750 in cash",
         [](auto& w) {
             Choisir(w.cbBeneficiaire, QStringLiteral("CAISSE"));
             Choisir(w.cbComptePaiement, QStringLiteral("5150"));
             w.edMontant->SetCurrencyValue(Currency::fromRaw(7500100));
         },
         156, {mrNo}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        box.Clear();
        TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
        ASSERT_TRUE(w.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QString()}));
        saisir(w, 5000);
        c.defaire(w);
        for (int r : c.reponses) box.QueueAnswer(r);
        EXPECT_FALSE(w.Valider());
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(c.message)));
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 0);
        EXPECT_FALSE(poste.dm->InTransaction());
    }
    // Exactly 750 in cash asks nothing; abroad or overseas never asks.
    for (const char zone : {'M', 'T'}) {
        SCOPED_TRACE(zone);
        CodeMetropole = QLatin1Char(zone);
        box.Clear();
        TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
        ASSERT_TRUE(w.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QString()}));
        saisir(w, 5000);
        Choisir(w.cbBeneficiaire, QStringLiteral("CAISSE"));
        Choisir(w.cbComptePaiement, QStringLiteral("5150"));
        w.edMontant->SetCurrencyValue(Currency::fromRaw(zone == 'M' ? 7500000 : 9000000));
        EXPECT_TRUE(w.Valider());
        EXPECT_TRUE(box.Messages().empty());
    }
}

// Modified while another user validates it: 249, nothing written; once validated it neither opens
// (131) nor can be deleted.
TEST_F(PaiementManuel, ValidatedByAnotherUser) {
    TfrmDetailPaiementManuel c(*poste.dm, dm, kLignes);
    ASSERT_TRUE(c.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QStringLiteral("A")}));
    saisir(c, 5000);
    ASSERT_TRUE(c.Valider());
    const std::int64_t id = c.DernierPaiement();
    TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
    ASSERT_TRUE(w.Preparer(1, id, {}));
    EXPECT_EQ(w.cbBeneficiaire->currentText(), QStringLiteral("PAPETERIE"));
    w.edReference->setText(QStringLiteral("B"));
    Sql("UPDATE PAIEMENTS_MANUELS SET DATE_VALIDATION = '2018-06-20'");
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(249));
    EXPECT_EQ(Texte("SELECT REFERENCE FROM PAIEMENTS_MANUELS"), QStringLiteral("A"));
    TfrmDetailPaiementManuel v(*poste.dm, dm, kLignes);
    EXPECT_FALSE(v.Preparer(1, id, {}));
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(131));
    EXPECT_FALSE(dm.SupprPaiementManuel(id));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 1);
}

// Another user holds the payment's row: the save waits past the lock time-out and says so (240)
// before its 249, logged under the dialog's OK, nothing written.
TEST_F(PaiementManuel, LockHeldByAnotherUserShows240Then249) {
    TfrmDetailPaiementManuel c(*poste.dm, dm, kLignes);
    ASSERT_TRUE(c.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QStringLiteral("A")}));
    saisir(c, 5000);
    ASSERT_TRUE(c.Valider());
    TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
    ASSERT_TRUE(w.Preparer(1, c.DernierPaiement(), {}));
    w.edReference->setText(QStringLiteral("B"));
    Poste autre;
    autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
    autre.dm->MyConnection().Execute(QStringLiteral("SELECT * FROM PAIEMENTS_MANUELS FOR UPDATE"));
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
        journal |= l.tag == QLatin1String("TfrmDetailPaiementManuel.btOKClick") && l.texte.startsWith(QStringLiteral("LEDR\r"));
    EXPECT_TRUE(journal);
    EXPECT_EQ(Texte("SELECT REFERENCE FROM PAIEMENTS_MANUELS"), QStringLiteral("A"));
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Changed by another workstation between opening and OK (its amount, or its number of pieces):
// 240, nothing of this window written, the other change kept; unchanged, the save goes through.
TEST_F(PaiementManuel, ChangedByAnotherWorkstationMeanwhile) {
    TfrmDetailPaiementManuel c(*poste.dm, dm, kLignes);
    ASSERT_TRUE(c.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QStringLiteral("A")}));
    saisir(c, 5000);
    ASSERT_TRUE(c.Valider());
    const std::int64_t id = c.DernierPaiement();
    struct Cas {
        const char* changement;
        const char* reste;
    } cas[] = {{"UPDATE PAIEMENTS_MANUELS SET MONTANT = 60", "60.00/A/0"},
               {"UPDATE PAIEMENTS_MANUELS SET NB_PIECES = 3", "50.00/A/3"}};
    for (const Cas& k : cas) {
        Sql("UPDATE PAIEMENTS_MANUELS SET MONTANT = 50, NB_PIECES = 0, REFERENCE = 'A'");
        TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
        ASSERT_TRUE(w.Preparer(1, id, {}));
        w.edReference->setText(QStringLiteral("B"));
        Sql(QString::fromLatin1(k.changement));
        box.Clear();
        EXPECT_FALSE(w.Valider()) << k.changement;
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(240)) << k.changement;
        EXPECT_EQ(Texte("SELECT CONCAT(CAST(MONTANT AS DECIMAL(15,2)), '/', REFERENCE, '/', NB_PIECES) FROM "
                        "PAIEMENTS_MANUELS"),
                  QString::fromLatin1(k.reste));
        EXPECT_FALSE(poste.dm->InTransaction());
    }
    Sql("UPDATE PAIEMENTS_MANUELS SET MONTANT = 50, NB_PIECES = 0");
    TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
    ASSERT_TRUE(w.Preparer(1, id, {}));
    w.edReference->setText(QStringLiteral("B"));
    EXPECT_TRUE(w.Valider());
    EXPECT_EQ(Texte("SELECT REFERENCE FROM PAIEMENTS_MANUELS"), QStringLiteral("B"));
}

}  // namespace

namespace {

// "Détail": a typed name that matches no beneficiary opens its creation, the new one is then chosen;
// a chosen beneficiary opens in modification, the miscellaneous creditors in view.
TEST_F(PaiementManuel, DetailCreatesOrOpensTheBeneficiary) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
        "ORIGINE) VALUES (9, '0750002B', '00000A', 'DIVERS CREANCIERS', 'O')");
    TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
    ASSERT_TRUE(w.Preparer(0, 0, {QStringLiteral("0750002B"), QString(), QString()}));
    QStringList appels;
    w.editerBeneficiaire = [&](int mode, std::int64_t& id, const QString& nom, QString& etab) {
        appels << QStringLiteral("%1 %2 %3 %4").arg(mode).arg(id).arg(nom, etab);
        if (mode != 0) return 0;
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE, MODE_PAIEMENT_ID, RIB, DOMICILIATION, SEPA) VALUES (5, '0750002B', '90002C', 'NOUVEAU', 'C', 1, "
            "'30004008230001066901282', 'BNP', 'N')");
        id = 5;
        return 1;
    };
    w.cbBeneficiaire->setCurrentIndex(-1);
    w.cbBeneficiaire->setEditText(QStringLiteral("NOUVEAU"));
    w.Detail();
    EXPECT_EQ(w.cbBeneficiaire->currentText(), QStringLiteral("NOUVEAU"));
    EXPECT_EQ(w.edNoCompte->text(), QStringLiteral("30004 00823 00010669012 82")) << "its bank data shown";
    w.Detail();
    Choisir(w.cbBeneficiaire, QStringLiteral("DIVERS"));
    EXPECT_EQ(w.cbDestination->currentText(), QStringLiteral("Pour ordre"));
    EXPECT_FALSE(w.cbDifferer->isEnabled());
    w.Detail();
    EXPECT_EQ(appels, (QStringList{QStringLiteral("0 0 NOUVEAU 0750002B"), QStringLiteral("1 5  0750002B"),
                                   QStringLiteral("2 9  0750002B")}));
}

}  // namespace

namespace {

// A payment entered by the keyboard alone: each of the five combos typed key by key, a second
// character narrowing, Backspace erasing, the payees' names in capitals; then saved. A name typed
// that matches no beneficiary offers its creation under that name.
TEST_F(PaiementManuel, EnteredByTheKeyboard) {
    using qor::testing::TaperDansCombo;
    TfrmDetailPaiementManuel w(*poste.dm, dm, kLignes);
    ASSERT_TRUE(w.Preparer(0, 0, {QString(), QString(), QStringLiteral("CLAVIER")}));
    struct Cas {
        QComboBox* combo;
        const char* touches;
        const char* texte;
    };
    const Cas cas[] = {
        {w.cbEtablissement, "0750003\b2", "0750002B - COLLEGE VOLTAIRE"},
        {w.cbBeneficiaire, "pz\bap", "PAPETERIE"},
        {w.cbComptePaiement, "5151\b0", nullptr},
        {w.cbCompteLiaison, "45\b0", nullptr},
    };
    for (const Cas& c : cas) {
        const auto vue = TaperDansCombo(c.combo, QString::fromLatin1(c.touches));
        SCOPED_TRACE(c.touches);
        if (c.texte) {
            EXPECT_EQ(vue.texte, QString::fromUtf8(c.texte));
        }
        EXPECT_GE(vue.index, 0);
        EXPECT_EQ(vue.texte, c.combo->itemText(vue.index));
    }
    EXPECT_TRUE(w.cbComptePaiement->currentText().startsWith(QStringLiteral("5150 - ")));
    EXPECT_TRUE(w.cbCompteLiaison->currentText().startsWith(QStringLiteral("4011 - ")));
    // "5151" typed finds 5151, not 5150 with the rest added after it.
    auto vue = TaperDansCombo(w.cbComptePaiement, QStringLiteral("5151"));
    EXPECT_TRUE(vue.texte.startsWith(QStringLiteral("5151 - "))) << vue.texte.toStdString();
    TaperDansCombo(w.cbComptePaiement, QStringLiteral("5150"));
    Choisir(w.cbDestination, QStringLiteral("Autre destinataire"));
    vue = TaperDansCombo(w.cbDestinataire, QStringLiteral("aff"));
    EXPECT_EQ(vue.texte, QStringLiteral("AFFACTURAGE"));
    EXPECT_EQ(vue.surligne, QStringLiteral("ACTURAGE"));
    EXPECT_EQ(w.edNoCompte->text(), QStringLiteral("10107 00101 00000000000 92")) << "the recipient's bank data";
    w.edMontant->SetCurrencyValue(Currency::fromRaw(1234500));
    ASSERT_TRUE(w.Valider()) << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    EXPECT_EQ(paiements().toStdString(), "0750002B|M|123.45|CLAVIER|D|7|5150|4011|0|N");

    QStringList appels;
    w.editerBeneficiaire = [&](int mode, std::int64_t&, const QString& nom, QString&) {
        appels << QStringLiteral("%1 %2").arg(mode).arg(nom);
        return 0;
    };
    box.Clear();
    box.QueueAnswer(mrYes);
    vue = TaperDansCombo(w.cbBeneficiaire, QStringLiteral("nouv"));
    EXPECT_EQ(vue.texte, QStringLiteral("NOUV"));
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.cbBeneficiaire->lineEdit(), &sortie);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, PrepareMessageText(poste.dm->GetMessageTexte(296)));
    EXPECT_EQ(appels, QStringList{QStringLiteral("0 NOUV")});
}

}  // namespace
