// An internal payment split through its windows: the line window's reason, destination and account
// rules, its refusals as a table, the payment's sum, and another user validating the payment while
// it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/internal_payment_windows.h"
#include "ledrin/payments/ui/beneficiary_windows.h"
#include "framework/ui/tests/support_application.h"
#include "framework/ui/tests/combo_typing.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

// What a test does in the line window before its OK.
using Saisie = std::function<void(TfrmDetailLignePaiementInterne&)>;

class PaiementInterne : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_internal_payment_windows");
    }
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O'");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE, MODE_PAIEMENT_ID, RIB, DOMICILIATION, SEPA) VALUES (1, '0750002B', 'F1', 'PAPETERIE', 'O', 1, "
            "'30004008230001066901282', 'BNP PARIS', 'N'), (2, '0750002B', 'F2', 'SANS RIB', 'O', 1, NULL, NULL, 'N')");
        Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, "
            "MODE_PAIEMENT_ID, RIB, DOMICILIATION, SEPA) VALUES (7, 1, 'AFFACTURAGE', 1, '10107001010000000000092', "
            "'SG LYON', 'N')");
        // Payment accounts: 5151 towards a payee, 5159 pour ordre, 5150 the treasury.
        Sql("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMTO' "
            "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5159'");
        Sql(QStringLiteral("INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) VALUES (2, %1), (2, %2)")
                .arg(Compte("0750002B", "5151"))
                .arg(Compte("0750002B", "5159")));
        interne(10, 1, "300.00");
        interne(11, 2, "40.00");
        sepa_ = ModeSEPA;
        ModeSEPA = false;
        CodeMetropole = QLatin1Char(' ');
    }
    void TearDown() override { ModeSEPA = sepa_; }

    static void interne(int id, int benef, const char* montant) {
        Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (%1, "
                           "'0750002B', 'I', 2)")
                .arg(id));
        Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, %2)").arg(id).arg(benef));
        Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, "
                           "RECONSTITUTION_AVANCE, FGRSOC, PAIEMENT_ID, ETAT_ECRITURE, DATE_VALIDATION, "
                           "COMPTE_LIAISON_PAIEMENT_ID) SELECT %1, '0750002B', %2, 'MDT %1', 'MD', 'N', RAISON_SOCIALE, %1, "
                           "'OK', '2018-06-01', %3 FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = %4")
                .arg(id)
                .arg(QString::fromLatin1(montant))
                .arg(Compte("0750002B", "4011"))
                .arg(benef));
        Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, REFERENCE, DIFFERER, "
                           "TYPE_DESTINATAIRE_ID, REGLEMENT, COMPTE_CG_ID, MOTIF) VALUES (%1, %1, %2, 'FACT', 'N', 'B', "
                           "'O', %3, 'AU')")
                .arg(id)
                .arg(QString::fromLatin1(montant))
                .arg(Compte("0750002B", "5151")));
    }

    // The payment window whose line window runs the given input on each call, in turn.
    std::unique_ptr<TfrmDetailPaiementInterne> fenetre(std::int64_t paiement, std::vector<Saisie> saisies) {
        auto w = std::make_unique<TfrmDetailPaiementInterne>(*poste.dm, dm);
        saisies_ = std::move(saisies);
        w->editerLigne = [this](int mode, TLignePaiement& l, std::int64_t liaison, Currency total, const QString& etab,
                                const QString& nom) {
            TfrmDetailLignePaiementInterne f(*poste.dm, dm);
            if (!f.Preparer(mode, l, liaison, total, etab, nom)) return false;
            if (saisies_.empty()) return false;
            const Saisie s = saisies_.front();
            saisies_.erase(saisies_.begin());
            s(f);
            return f.Valider();
        };
        EXPECT_TRUE(w->Preparer(1, paiement, false));
        return w;
    }
    static QString lignes(int paiement) {
        return Lignes(QStringLiteral("SELECT l.MOTIF, l.TYPE_DESTINATAIRE_ID, COALESCE(l.DESTINATAIRE_PAIEMENT_ID, '-'), "
                                     "CAST(l.MONTANT AS DECIMAL(15,2)), c.NUMERO, l.REGLEMENT, l.DIFFERER FROM "
                                     "LIGNES_PAIEMENTS l JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE "
                                     "l.PAIEMENT_ID = %1 ORDER BY l.MONTANT")
                          .arg(paiement));
    }

    Poste poste;
    TdmPaiementsEnAttente dm{*poste.dm, College(), kTous};
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
    std::vector<Saisie> saisies_;
    bool sepa_ = false;
};

// 300 split into an "Opposition" line (pour ordre), a "Cession de créances" line to a recipient and a
// deferred line to the beneficiary: three lines stored, one awaiting row, deferred.
TEST_F(PaiementInterne, SplitPaymentStoresItsLines) {
    auto w = fenetre(10, {[](TfrmDetailLignePaiementInterne& f) {
                              // The line names whom and which establishment it pays for.
                              EXPECT_EQ(f.edNomBeneficiaire->text(), QStringLiteral("PAPETERIE"));
                              EXPECT_EQ(f.edEtablissementLigne->text(), QStringLiteral("0750002B"));
                              EXPECT_TRUE(f.edNomBeneficiaire->isReadOnly() && f.edEtablissementLigne->isReadOnly());
                              EXPECT_EQ(f.cbMotif->currentText(), QStringLiteral("Autre"));
                              EXPECT_FALSE(f.cbDestination->isEnabled()) << "the mandate's payee";
                              Choisir(f.cbMotif, QStringLiteral("Opposition"));
                              EXPECT_EQ(f.cbDestination->currentText(), QStringLiteral("Pour ordre"));
                              EXPECT_EQ(f.cbComptePaiement->count(), 1) << "pour-ordre accounts only";
                              Choisir(f.cbComptePaiement, QStringLiteral("5159"));
                              EXPECT_FALSE(f.cbReglement->isChecked());
                              f.edMontant->SetCurrencyValue(Currency::fromRaw(100 * 10000));
                          },
                          [](TfrmDetailLignePaiementInterne& f) {
                              Choisir(f.cbMotif, QString::fromUtf8("Cession"));
                              EXPECT_TRUE(f.cbDestination->isEnabled());
                              Choisir(f.cbDestination, QStringLiteral("Autre destinataire"));
                              Choisir(f.cbDestinataire, QStringLiteral("AFFACTURAGE"));
                              EXPECT_EQ(f.edNoCompte->text(), QStringLiteral("10107 00101 00000000000 92"));
                              EXPECT_EQ(f.edModePaiement->text().left(4), QStringLiteral("1 - "));
                              Choisir(f.cbComptePaiement, QStringLiteral("5151"));
                              EXPECT_TRUE(f.cbReglement->isChecked()) << "a PMTD account settles automatically";
                              f.edMontant->SetCurrencyValue(Currency::fromRaw(120 * 10000));
                          },
                          [](TfrmDetailLignePaiementInterne& f) {
                              EXPECT_EQ(f.cbDestination->currentText(), QString::fromUtf8("Le bénéficiaire"));
                              Choisir(f.cbComptePaiement, QStringLiteral("5151"));
                              f.cbDifferer->setChecked(true);
                              f.edMontant->SetCurrencyValue(Currency::fromRaw(80 * 10000));
                          }});
    ASSERT_EQ(w->NombreLignes(), 1);
    w->Modifier(0);
    EXPECT_FALSE(w->Valider()) << "100 of 300";
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(193));
    EXPECT_EQ(lignes(10).toStdString(), "AU|B|-|300.00|5151|O|N") << "nothing written";
    w->Ajouter();
    w->Ajouter();
    EXPECT_EQ(w->Somme(), Currency::fromRaw(300 * 10000));
    ASSERT_TRUE(w->Valider());
    EXPECT_EQ(lignes(10).toStdString(), "AU|B|-|80.00|5151|O|O\nOP|O|-|100.00|5159|N|N\nCA|D|7|120.00|5151|O|N");
    EXPECT_EQ(w->Ligne(1).RIB(), QStringLiteral("10107001010000000000092")) << "stored without its blanks";
    EXPECT_FALSE(poste.dm->InTransaction());
    auto q = dm.QueryPaiementsEnAttente(QStringLiteral("0750002B"), QStringLiteral("I"));
    q->FetchAll();
    int rangs = 0;
    for (q->First(); !q->Eof(); q->Next())
        if (q->Fields(0).AsLargeInt() == 10) {
            ++rangs;
            EXPECT_EQ(TdmPaiementsEnAttente::EtatTexte(q->Fields(5).AsString(), q->Fields(9).AsString(),
                                                        q->Fields(10).AsString()),
                      QString::fromUtf8("Différé"));
        }
    EXPECT_EQ(rangs, 1);
}

// The line window's refusals: the message, and the line left as it was.
TEST_F(PaiementInterne, LineRefusals) {
    struct Cas {
        const char* nom;
        int paiement;
        Saisie saisie;
        bool liaisonEgale;
        int message;
    };
    const std::vector<Cas> cas = {
        {"zero", 10, [](auto& f) { f.edMontant->SetCurrencyValue(Currency()); }, false, 177},
        {"above the total", 10, [](auto& f) { f.edMontant->SetCurrencyValue(Currency::fromRaw(3000100)); }, false,
         177},
        {"no recipient", 10,
         [](auto& f) {
             Choisir(f.cbMotif, QString::fromUtf8("Cession"));
             Choisir(f.cbDestination, QStringLiteral("Autre destinataire"));
             f.cbDestinataire->setCurrentIndex(-1);
         },
         false, 159},
        {"liaison account", 10, [](auto&) {}, true, 174},
        {"no account", 10, [](auto& f) { f.cbComptePaiement->setCurrentIndex(-1); }, false, 143},
        {"treasury without RIB", 11,
         [](auto& f) {
             Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT "
                                "COMPTE_REFERENCE_ID, 'PMTD' FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5150'"));
             f.AppliquerDestination();
             Choisir(f.cbComptePaiement, QStringLiteral("5150"));
         },
         false, 294},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        box.Clear();
        auto lues = dm.ListeLignesPaiements(c.paiement);
        ASSERT_EQ(lues.size(), 1u);
        auto& l = *lues.front();
        l.SetNumeroBeneficiaire(QStringLiteral("F1"));
        l.SetEtat(isUnchanged);
        TfrmDetailLignePaiementInterne f(*poste.dm, dm);
        const std::int64_t liaison = c.liaisonEgale ? Compte("0750002B", "5151") : Compte("0750002B", "4011");
        ASSERT_TRUE(f.Preparer(1, l, liaison, dm.MontantPaiement(c.paiement), QStringLiteral("0750002B"), "X"));
        EXPECT_EQ(f.cbComptePaiement->currentText().left(4), QStringLiteral("5151"));
        c.saisie(f);
        EXPECT_FALSE(f.Valider());
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(c.message));
        EXPECT_EQ(l.Etat(), isUnchanged);
    }
    Sql("DELETE FROM FONCTION_COMPTE WHERE FONCTION_ID = 'PMTD' AND COMPTE_REFERENCE_ID = (SELECT COMPTE_REFERENCE_ID "
        "FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5150')");
}

// Another user validates the payment between opening and OK: 249, the log, nothing written; and a
// line validated meanwhile no longer opens (131).
TEST_F(PaiementInterne, ValidatedByAnotherUserMeanwhile) {
    auto w = fenetre(10, {[](TfrmDetailLignePaiementInterne& f) {
        f.edReference->setText(QStringLiteral("NOUVELLE"));
    }});
    w->Modifier(0);
    EXPECT_EQ(w->Ligne(0).Etat(), isModified);
    Sql("UPDATE LIGNES_PAIEMENTS SET DATE_VALIDATION = '2018-06-20' WHERE PAIEMENT_ID = 10");
    EXPECT_FALSE(w->Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(249));
    bool journal = false;
    for (const auto& l : poste.log)
        journal = journal || l.texte.contains(QStringLiteral("LEDRIN : Erreur lors de la mise à jour du paiement"));
    EXPECT_TRUE(journal);
    EXPECT_EQ(Texte("SELECT REFERENCE FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 10"), QStringLiteral("FACT"));
    EXPECT_FALSE(poste.dm->InTransaction());
    box.Clear();
    TfrmDetailLignePaiementInterne f(*poste.dm, dm);
    TLignePaiement copie;
    copie.SetLIGNE_PAIEMENT_ID(10);
    copie.SetEtat(isUnchanged);
    EXPECT_FALSE(f.Preparer(1, copie, 0, Currency::fromRaw(300 * 10000), QStringLiteral("0750002B"), "X"));
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(131));
    TfrmDetailPaiementInterne v(*poste.dm, dm);
    EXPECT_FALSE(v.Preparer(1, 10, false));
}

// Another workstation changes the line's reference, or defers it, between opening and OK: 249,
// nothing of this window written, the other change kept.
TEST_F(PaiementInterne, LineChangedByAnotherWorkstationMeanwhile) {
    struct Cas {
        const char* changement;
        const char* reste;
    } cas[] = {{"UPDATE LIGNES_PAIEMENTS SET REFERENCE = 'AUTRE' WHERE PAIEMENT_ID = 10", "AUTRE/N"},
               {"UPDATE LIGNES_PAIEMENTS SET DIFFERER = 'O' WHERE PAIEMENT_ID = 10", "FACT/O"}};
    for (const Cas& c : cas) {
        Sql("UPDATE LIGNES_PAIEMENTS SET REFERENCE = 'FACT', DIFFERER = 'N' WHERE PAIEMENT_ID = 10");
        auto w = fenetre(10, {[](TfrmDetailLignePaiementInterne& f) {
            f.edReference->setText(QStringLiteral("NOUVELLE"));
        }});
        w->Modifier(0);
        Sql(QString::fromLatin1(c.changement));
        box.Clear();
        EXPECT_FALSE(w->Valider()) << c.changement;
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(249)) << c.changement;
        EXPECT_EQ(Texte("SELECT CONCAT(REFERENCE, '/', DIFFERER) FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 10"),
                  QString::fromLatin1(c.reste));
        EXPECT_FALSE(poste.dm->InTransaction());
    }
}

// Another user holds the payment's line: the save waits past the lock time-out and says so (240)
// before its 249, nothing written.
TEST_F(PaiementInterne, LockHeldByAnotherUserShows240Then249) {
    auto w = fenetre(10, {[](TfrmDetailLignePaiementInterne& f) {
        f.edReference->setText(QStringLiteral("NOUVELLE"));
    }});
    w->Modifier(0);
    Poste autre;
    autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
    autre.dm->MyConnection().Execute(
        QStringLiteral("UPDATE LIGNES_PAIEMENTS SET REFERENCE = 'AUTRE' WHERE LIGNE_PAIEMENT_ID = 10"));
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    box.Clear();
    EXPECT_FALSE(w->Valider());
    autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
    const auto messages = box.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, poste.dm->GetMessageTexte(240));
    EXPECT_EQ(messages[1].text, poste.dm->GetMessageTexte(249));
    EXPECT_EQ(Texte("SELECT REFERENCE FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 10"), QStringLiteral("FACT"));
    EXPECT_FALSE(poste.dm->InTransaction());
    box.Clear();
    EXPECT_TRUE(w->Valider()) << "the lock released, the same rows save";
    EXPECT_EQ(Texte("SELECT REFERENCE FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = 10"), QStringLiteral("NOUVELLE"));
}

// The payment window's list and "Détail": the group's caption underlined while the list has the
// focus, entering it selects the first row, a double click below the rows adds a line, "Détail"
// opens the beneficiary (viewed only in view mode).
TEST_F(PaiementInterne, PaymentWindowListAndDetail) {
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        TfrmDetailPaiementInterne w(*poste.dm, dm);
        std::vector<int> ouvertures;
        w.editerLigne = [&](int m, TLignePaiement&, std::int64_t, Currency, const QString&, const QString&) {
            ouvertures.push_back(m);
            return false;
        };
        std::vector<std::pair<int, std::int64_t>> beneficiaires;
        w.editerBeneficiaire = [&](int m, std::int64_t id) {
            beneficiaires.emplace_back(m, id);
            return static_cast<int>(QDialog::Rejected);
        };
        ASSERT_TRUE(w.Preparer(mode, 10, false));
        EXPECT_EQ(w.gbLignes->title(), QStringLiteral("Lignes de paiement interne"));
        w.resize(700, 500);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

        w.lvLignes->setCurrentCell(-1, -1);
        w.lvLignes->clearSelection();
        QFocusEvent entree(QEvent::FocusIn);
        QApplication::sendEvent(w.lvLignes, &entree);
        EXPECT_EQ(w.lvLignes->currentRow(), 0);
        EXPECT_TRUE(w.gbLignes->font().underline());
        QFocusEvent sortie(QEvent::FocusOut);
        QApplication::sendEvent(w.lvLignes, &sortie);
        EXPECT_FALSE(w.gbLignes->font().underline());

        QWidget* vue = w.lvLignes->viewport();
        ASSERT_GT(vue->height(), 60);
        QTest::mouseDClick(vue, Qt::LeftButton, {}, QPoint(10, vue->height() - 10));
        EXPECT_EQ(ouvertures, mode == 1 ? std::vector<int>{0} : std::vector<int>{}) << "adds in modification only";

        w.btDetail->click();
        ASSERT_EQ(beneficiaires.size(), 1u);
        EXPECT_EQ(beneficiaires[0].first, mode);
        EXPECT_EQ(beneficiaires[0].second, 1);
    }
}

// Opened as the awaiting list opens them, at the size they take themselves: the payment window shows
// its establishment, account and beneficiary whole and every column of its lines; the line window
// its names and the payee's bank data whole, greyed.
TEST_F(PaiementInterne, WindowsOpenWideEnoughForTheirFieldsAndColumns) {
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET RAISON_SOCIALE = 'PAPETERIE GENERALE DE LA REGION' WHERE "
        "BENEFICIAIRE_PAIEMENT_ID = 1");
    Sql("UPDATE LIGNES_PAIEMENTS SET REFERENCE = 'FACTURE 2018-000123 DU 01/06' WHERE PAIEMENT_ID = 10");
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        TfrmDetailPaiementInterne w(*poste.dm, dm);
        ASSERT_TRUE(w.Preparer(mode, 10, false));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        for (QLineEdit* e : {w.edEtablissement, w.edCompteLiaison, w.edReference, w.edBeneficiaire})
            EXPECT_TRUE(MontreEntier(e));
        ASSERT_EQ(w.lvLignes->columnCount(), 7);
        EXPECT_TRUE(ColonnesEnVue(w.lvLignes));
    }
    auto lues = dm.ListeLignesPaiements(10);
    ASSERT_EQ(lues.size(), 1u);
    TfrmDetailLignePaiementInterne f(*poste.dm, dm);
    ASSERT_TRUE(f.Preparer(1, *lues.front(), 0, Currency::fromRaw(300 * 10000), QStringLiteral("0750002B"),
                           "PAPETERIE GENERALE DE LA REGION"));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_FALSE(f.edNoCompte->text().isEmpty());
    for (QLineEdit* e : {f.edNomBeneficiaire, f.edEtablissementLigne, f.edModePaiement, f.edNoCompte, f.edDomiciliation})
        EXPECT_TRUE(MontreEntier(e));
    for (QLineEdit* e : {f.edModePaiement, f.edNoCompte, f.edDomiciliation}) EXPECT_FALSE(e->isEnabled());
}

// "Détail" opens the beneficiary window on the payment's establishment named with its code and name.
TEST_F(PaiementInterne, DetailNamesTheEstablishment) {
    const QString nom = Texte("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'").trimmed();
    ASSERT_FALSE(nom.isEmpty());
    TfrmDetailPaiementInterne w(*poste.dm, dm);
    ASSERT_TRUE(w.Preparer(2, 10, false));
    QString lu;
    QTimer::singleShot(0, [&] {
        auto* b = qobject_cast<TfrmDetailBeneficiaire*>(QApplication::activeModalWidget());
        if (!b) return;
        lu = b->cbEtablissement->currentText();
        b->reject();
    });
    w.btDetail->click();
    EXPECT_EQ(lu, QStringLiteral("0750002B - ") + nom);
}

// The recipient is typed in upper case.
TEST_F(PaiementInterne, RecipientTypedInUpperCase) {
    auto lues = dm.ListeLignesPaiements(10);
    ASSERT_EQ(lues.size(), 1u);
    TfrmDetailLignePaiementInterne f(*poste.dm, dm);
    ASSERT_TRUE(f.Preparer(1, *lues.front(), 0, Currency::fromRaw(300 * 10000), QStringLiteral("0750002B"), "X"));
    Choisir(f.cbMotif, QString::fromUtf8("Cession"));
    Choisir(f.cbDestination, QStringLiteral("Autre destinataire"));
    ASSERT_TRUE(f.cbDestinataire->isEnabled());
    f.cbDestinataire->setCurrentIndex(-1);
    f.cbDestinataire->lineEdit()->clear();
    QTest::keyClicks(f.cbDestinataire->lineEdit(), QStringLiteral("zx"));
    EXPECT_EQ(f.cbDestinataire->lineEdit()->text(), QStringLiteral("ZX"));
    f.cbDestinataire->lineEdit()->clear();
    QTest::keyClicks(f.cbDestinataire->lineEdit(), QStringLiteral("af"));
    EXPECT_EQ(f.cbDestinataire->currentText(), QStringLiteral("AFFACTURAGE")) << "completed";
}

}  // namespace

namespace {

// The line window's typed combos, recipient and payment account, narrow and erase as typed.
TEST_F(PaiementInterne, LineCombosNarrowAndEraseAsTyped) {
    auto lues = dm.ListeLignesPaiements(10);
    ASSERT_EQ(lues.size(), 1u);
    TfrmDetailLignePaiementInterne f(*poste.dm, dm);
    ASSERT_TRUE(f.Preparer(1, *lues.front(), 0, Currency::fromRaw(300 * 10000), QStringLiteral("0750002B"), "X"));
    Choisir(f.cbMotif, QString::fromUtf8("Cession"));
    Choisir(f.cbDestination, QStringLiteral("Autre destinataire"));
    for (QComboBox* c : {f.cbDestinataire, f.cbComptePaiement}) {
        SCOPED_TRACE(c == f.cbDestinataire ? "recipient" : "payment account");
        if (c->count() == 0) continue;
        qor::testing::ExpectNarrowsAndErases(c);
    }
    EXPECT_GT(f.cbComptePaiement->count(), 0);
}

}  // namespace

namespace {

// Leaving the recipient combo keeps only the entry its text names: a name that is no entry leaves no
// recipient (159), whatever was chosen before; the exact name keeps it.
TEST_F(PaiementInterne, RecipientLeftOnANameOfNoEntry) {
    for (const bool connu : {false, true}) {
        SCOPED_TRACE(connu);
        box.Clear();
        auto lues = dm.ListeLignesPaiements(10);
        ASSERT_EQ(lues.size(), 1u);
        auto& l = *lues.front();
        l.SetEtat(isUnchanged);
        TfrmDetailLignePaiementInterne f(*poste.dm, dm);
        ASSERT_TRUE(f.Preparer(1, l, 0, Currency::fromRaw(300 * 10000), QStringLiteral("0750002B"), "X"));
        Choisir(f.cbMotif, QString::fromUtf8("Cession"));
        Choisir(f.cbDestination, QStringLiteral("Autre destinataire"));
        Choisir(f.cbDestinataire, QStringLiteral("AFFACTURAGE"));
        ASSERT_FALSE(f.edNoCompte->text().isEmpty());
        // The edit holds another text than the chosen entry's, then the focus leaves it.
        f.cbDestinataire->lineEdit()->setText(connu ? QStringLiteral("AFFACTURAGE") : QStringLiteral("ZZZ"));
        emit f.cbDestinataire->lineEdit()->editingFinished();
        EXPECT_EQ(f.cbDestinataire->currentIndex() >= 0, connu);
        EXPECT_EQ(f.edNoCompte->text().isEmpty(), !connu) << "the recipient's bank data follow";
        f.cbDestinataire->lineEdit()->setText(connu ? QStringLiteral("AFFACTURAGE") : QStringLiteral("ZZZ"));
        EXPECT_EQ(f.Valider(), connu);
        if (connu) {
            EXPECT_EQ(l.DESTINATAIRE_PAIEMENT_ID(), 7);
            EXPECT_EQ(l.RAISON_SOCIALE(), QStringLiteral("AFFACTURAGE"));
        } else {
            EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(159));
            EXPECT_EQ(l.Etat(), isUnchanged);
        }
    }
}

// A reason or destination that no longer offers the chosen account proposes the first one offered.
TEST_F(PaiementInterne, FirstOfferedAccountProposedAfterAChange) {
    auto lues = dm.ListeLignesPaiements(10);
    ASSERT_EQ(lues.size(), 1u);
    auto& l = *lues.front();
    TfrmDetailLignePaiementInterne f(*poste.dm, dm);
    ASSERT_TRUE(f.Preparer(1, l, Compte("0750002B", "4011"), Currency::fromRaw(300 * 10000),
                           QStringLiteral("0750002B"), "X"));
    ASSERT_EQ(f.cbComptePaiement->currentText().left(4), QStringLiteral("5151"));
    Choisir(f.cbMotif, QStringLiteral("Opposition"));
    EXPECT_EQ(f.cbComptePaiement->currentText().left(4), QStringLiteral("5159"));
    EXPECT_FALSE(f.cbReglement->isChecked());
    ASSERT_TRUE(f.Valider()) << box.Last().text.toStdString();
    EXPECT_EQ(l.COMPTE_CG_ID(), Compte("0750002B", "5159"));
    EXPECT_EQ(l.TYPE_DESTINATAIRE_ID(), QStringLiteral("O"));
}

// The bank number as its kind is laid out: a RIB in its four parts (whole abroad), an IBAN in groups
// of four.
TEST_F(PaiementInterne, BankNumberLaidOutByItsKind) {
    struct Cas {
        const char* nom;
        const char* sepa;
        QChar zone;
        const char* numero;
    } cas[] = {{"RIB", "N", QLatin1Char(' '), "30004 00823 00010669012 82"},
               {"RIB abroad", "N", QLatin1Char('E'), "30004008230001066901282"},
               {"IBAN", "O", QLatin1Char(' '), "FR76 3000 4008 2300 0106 6901 282"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql(QStringLiteral("UPDATE BENEFICIAIRES_PAIEMENTS SET SEPA = '%1', IBAN = 'FR7630004008230001066901282', "
                           "BIC = 'BNPAFRPP' WHERE BENEFICIAIRE_PAIEMENT_ID = 1")
                .arg(QLatin1String(c.sepa)));
        CodeMetropole = c.zone;
        auto lues = dm.ListeLignesPaiements(10);
        ASSERT_EQ(lues.size(), 1u);
        TfrmDetailLignePaiementInterne f(*poste.dm, dm);
        ASSERT_TRUE(f.Preparer(1, *lues.front(), 0, Currency::fromRaw(300 * 10000), QStringLiteral("0750002B"),
                               "X"));
        EXPECT_EQ(f.edNoCompte->text(), QString::fromLatin1(c.numero));
        EXPECT_EQ(f.edDomiciliation->text(),
                  c.sepa[0] == 'O' ? QStringLiteral("BNPAFRPP") : QStringLiteral("BNP PARIS"));
        EXPECT_EQ(f.HelpContext(), 5311);
    }
}

// A line that went through the line window shows its number where that window stored it: the IBAN
// form only under the installation's SEPA setting.
TEST_F(PaiementInterne, EditedLineShowsTheNumberAsStored) {
    const QString iban = QStringLiteral("FR7630004008230001066901282");
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET SEPA = 'O', IBAN = 'FR7630004008230001066901282', BIC = 'BNPAFRPP' "
        "WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    for (const bool sepa : {false, true}) {
        SCOPED_TRACE(sepa);
        ModeSEPA = sepa;
        auto w = fenetre(10, {[](TfrmDetailLignePaiementInterne& f) {
            f.edReference->setText(QStringLiteral("NOUVELLE"));
        }});
        EXPECT_EQ(w->HelpContext(), 531);
        EXPECT_EQ(w->lvLignes->item(0, 4)->text(), TdmPaiementsEnAttente::FormaterIBAN(iban)) << "as loaded";
        w->Modifier(0);
        EXPECT_EQ(w->lvLignes->item(0, 4)->text(),
                  sepa ? TdmPaiementsEnAttente::FormaterIBAN(iban)
                       : TdmPaiementsEnAttente::FormaterRIB(iban, 1, CodeMetropole));
    }
}

}  // namespace
