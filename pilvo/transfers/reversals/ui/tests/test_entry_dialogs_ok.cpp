// Every Pilvo dialog that checks its entry on OK, driven as its user does: an entry its checks refuse
// typed, OK clicked; the refusal is shown over the dialog still open (no result given), what was typed
// is still there and nothing was written. The reversal entries, the budget decisions' line and
// operation, the working capital refused because another workstation saved it meanwhile, the
// supplier and the payee.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/tests/amount_typing.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/budget_decisions/decision_entry.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "pilvo/budget_decisions/operation_code.h"
#include "pilvo/budget_decisions/tests/decisions_fixture.h"
#include "pilvo/budget_decisions/ui/line_dialog.h"
#include "pilvo/budget_decisions/ui/operation_dialog.h"
#include "pilvo/budget_decisions/ui/working_capital_dialog.h"
#include "pilvo/budget_decisions/working_capital.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "pilvo/transfers/reversals/reversal_revenue.h"
#include "pilvo/transfers/reversals/tests/support_reversals.h"
#include "pilvo/transfers/reversals/ui/reversal_liquidation_dialog.h"
#include "pilvo/transfers/reversals/ui/reversal_revenue_dialog.h"
#include "pilvo/transfers/reversals/ui/tests/support_reception.h"
#include "framework/ui/numeric_edit.h"
#include "platform/db/statement.h"

using namespace reversals_test;
using namespace qor;
using namespace qor::pilvo;
using qor::testing::TaperMontant;

namespace {

// The imputations and affectations carry no establishment in these statements: they are found by
// joining their parent, so they must go while the LIQUIDATIONS and RECETTES_SAISIES rows still
// exist. With the parents deleted first, the joins would match nothing and leave the children
// behind.
void NettoyerExtournes() {
    Sql("DELETE LI FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE LA FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID WHERE "
        "L.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE RI FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
        "WHERE RS.ETABLISSEMENT_ID = '0750047X'");
    Sql("DELETE FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'");
}

// One dialog of the table, opened on its data and typed into.
struct Ouvert {
    // Declared before dialogue because members are destroyed in reverse order: even when the test
    // stops early, the dialog goes before the data it works on.
    std::shared_ptr<void> contexte;  // what the dialog works on, outlives it
    std::unique_ptr<QDialog> dialogue;
    QPushButton* ok = nullptr;
    // taper and gardee hold a bare pointer to the dialog, so neither may be called once dialogue
    // is reset.
    std::function<void()> taper;        // the refused entry, as the user types it
    QString refus;                      // the message OK shows
    std::function<void()> gardee;       // expects the entry still as typed
    std::function<long long()> ecrits;  // the rows or records OK would write
    // Left empty by the openers whose dialog has nothing to give up; check it before calling.
    std::function<void()> fin;          // gives up what the dialog's data module holds
};

// The base class's SetUp calls the three overrides below, then each opener builds one dialog and
// returns it with its refused entry and the expectations that go with it. The openers share the
// base and, for the last five, one Condorcet state, so what one leaves behind is there for the
// next.
class OkDesSaisies : public ExtourneRecue {
  protected:
    void Nettoyer() override { NettoyerExtournes(); }
    void Completer() override {
        Sql("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750047X'");
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947403, '0750047X', '0CEXP', 'E')");
        Sql("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (947404, '0750047X', '0PEXP', 'P')");
        // Name, payment mode and IBAN are the same as in the mandate received by JeuRecu, and
        // LiquidationSurExtourne picks this supplier by the id 947501. Change them together.
        Sql("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, IBAN) VALUES "
            "(947501, '94751', 'PAPETERIE 947', 2, 'FR76A')");
    }
    Jeu JeuRecu() override {
        Jeu j;
        // One mandate and one revenue order, each with its own party, so that index 0 is the entry
        // to pick in either reversal dialog. The order's debtor, FAMILLE 947, is the name that
        // typing "fam" must complete.
        j.prev = {Prev("MD", "60947",
                       {{"FGRSOC", QStringLiteral("PAPETERIE 947")}, {"MODPAI", 2}, {"FGIBAN", QStringLiteral("FR76A")}}),
                  Prev("RC", "70947", {{"FGRSOC", QStringLiteral("FAMILLE 947")}, {"BORD", QStringLiteral("3")},
                                       {"NORD", QStringLiteral("7")}, {"TRREF", QStringLiteral("Cantine")},
                                       {"MONTANT", QStringLiteral("80")}})};
        return j;
    }
    void TearDown() override {
        // The Condorcet state goes first, while poste is still whole. The main module is then
        // pointed back at poste's, so it does not stay on a destroyed one, before the base class
        // clears it and cleans the tables.
        condorcet_.reset();
        qor::SetDmMain(poste.dm.get());
        ExtourneRecue::TearDown();
    }

    // The budget decisions' and the suppliers' base: LYCEE CONDORCET and its small budget, once the
    // reversal dialogs are done with theirs.
    qor::testing::ProgramState& Condorcet() {
        // Built on first use and kept for the rest of the test, so the reversal dialogs run before
        // its seeding touches the base. References into it hold until TearDown.
        if (!condorcet_) {
            qor::testing::SeedEstablishments();
            condorcet_ = std::make_unique<qor::testing::ProgramState>();
            decisions_test::CreerBudget(condorcet_->dm->MyConnection());
        }
        return *condorcet_;
    }
    long long Compter(const QString& sql) { return db::ScalarInteger(Condorcet().dm->MyConnection(), sql); }

  public:
    // The dialogs of the table.
    Ouvert LiquidationSurExtourne() {
        auto f = std::make_unique<reversals::TfrmDetailLiqExtourne>(*poste.dm, Etablissement(), restrictions,
                                                                    reversals::TfrmDetailLiqExtourne::mCreation);
        // -1 with an empty row is how a creation is prepared: there is no stored entry to load.
        EXPECT_TRUE(f->Preparer(-1, {}));
        auto* d = f.get();
        Ouvert o;
        o.ok = d->btOK;
        o.taper = [d] {
            d->pnFournisseur->SetFournisseurId(947501);
            // Setting the id from code moves no focus, so the handler for leaving the name is run
            // by hand. The same goes for cbMandatChange: setCurrentIndex emits nothing when the
            // index is already 0.
            d->pnFournisseur->RaisonSocialeExit();
            d->cbMandat->setCurrentIndex(0);
            d->cbMandatChange();
            // Zero is the limit case of the refusal: the message covers amounts that are not
            // positive, and 0 is the largest of them.
            TaperMontant(d->edMontant, QStringLiteral("0"));
            d->edReferences->setText(QStringLiteral("Fournitures de mars"));
            d->edNoFacture->setText(QStringLiteral("F-947"));
        };
        o.refus = reversals::TexteMontantNonPositif();
        o.gardee = [d] {
            EXPECT_EQ(d->pnFournisseur->GetFournisseurId(), 947501);
            EXPECT_EQ(d->cbMandat->currentIndex(), 0);
            EXPECT_EQ(d->edMontant->GetValue(), Currency());
            EXPECT_EQ(d->edReferences->text(), QStringLiteral("Fournitures de mars"));
            EXPECT_EQ(d->edNoFacture->text(), QStringLiteral("F-947"));
        };
        // Two traces are added up because a save would leave both: a new liquidation and an amount
        // realised on the mandate. Either one alone would move the sum away from its value before
        // the click.
        o.ecrits = [] {
            return Entier("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750047X'") +
                   Entier("SELECT COUNT(*) FROM MANDATS_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X' AND "
                          "MONTANT_REALISE <> 0");
        };
        o.dialogue = std::move(f);
        return o;
    }

    Ouvert RecetteSurExtourne() {
        auto f = std::make_unique<reversals::TfrmDetailRecettesExtourne>(
            *poste.dm, Etablissement(), restrictions, reversals::TfrmDetailRecettesExtourne::mCreation);
        EXPECT_TRUE(f->Preparer(-1, {}));
        auto* d = f.get();
        Ouvert o;
        o.ok = d->btOK;
        o.taper = [d] {
            d->cbDebiteurs->lineEdit()->setFocus();
            // Real key strokes, since the completion works on what is typed. The three small
            // letters must end as the full "FAMILLE 947", which gardee checks after the refusal.
            QTest::keyClicks(d->cbDebiteurs->lineEdit(), QStringLiteral("fam"));
            // An order has to be chosen for OK to be enabled; otherwise the click would do nothing
            // and the amount would never be checked.
            d->cbRecExtourne->setCurrentIndex(0);
            d->cbRecExtourneChange();
            TaperMontant(d->edMontant, QStringLiteral("0"));
            d->edReferences->setText(QStringLiteral("Cantine de mars"));
        };
        o.refus = reversals::TexteMontantRecetteNonPositif();
        o.gardee = [d] {
            EXPECT_EQ(d->cbDebiteurs->currentText(), QStringLiteral("FAMILLE 947"));
            EXPECT_EQ(d->cbRecExtourne->currentIndex(), 0);
            EXPECT_EQ(d->edMontant->GetValue(), Currency());
            EXPECT_EQ(d->edReferences->text(), QStringLiteral("Cantine de mars"));
        };
        // As for the liquidation, counts the entry itself and the realised amount on the order, so
        // a half-done save shows too.
        o.ecrits = [] {
            return Entier("SELECT COUNT(*) FROM RECETTES_SAISIES WHERE ETABLISSEMENT_ID = '0750047X'") +
                   Entier("SELECT COUNT(*) FROM RECETTES_EXTOURNES WHERE ETABLISSEMENT_ID = '0750047X' AND "
                          "MONTANT_REALISE <> 0");
        };
        o.dialogue = std::move(f);
        return o;
    }

    // A line of an operation of type 33 typed beyond what its budget line has left.
    Ouvert LigneDeDBM() {
        using namespace qor::pilvo::budget_decisions;
        auto& etat = Condorcet();
        // session is declared first and so destroyed last, after the operation and the line built
        // on it. codes must stay untouched once filled, because code33 points at one of its
        // elements.
        struct Contexte {
            TdmSaisieDBM session;
            std::vector<TCodeOperation> codes;
            std::unique_ptr<TSaisieOperationDBM> op;
            std::unique_ptr<TDBMLigne> ligne;
            Contexte(TdmMain& dm, const SessionContext& s) : session(dm, s, 1) {}
        };
        auto k = std::make_shared<Contexte>(*etat.dm, etat.Context());
        k->codes = ChargerCodes(etat.dm->MyConnection(), decisions_test::kEtab, 1, 1, false);
        const TCodeOperation* code33 = nullptr;
        for (const auto& c : k->codes)
            if (c.CodeOperationID == 33) code33 = &c;
        EXPECT_NE(code33, nullptr);
        k->session.CommencerOperation();
        k->op = std::make_unique<TSaisieOperationDBM>(k->session, 0, -1);
        k->op->SetCode(code33);
        k->op->SetChoix(1);
        k->op->Reference = QStringLiteral("Virement");
        EXPECT_TRUE(k->op->PreparerAjout());
        k->op->RafraichirLignes();
        // The line takes the operation's id, so it is built only after PreparerAjout has run on
        // the operation.
        k->ligne = std::make_unique<TDBMLigne>(k->session.Modele().tqEmettrices, 1, 0, k->op->OperationId());
        auto f = std::make_unique<TfrmDetailLigneDBM>(k->session, *code33, 0, *k->ligne, false);
        auto* d = f.get();
        Ouvert o;
        o.contexte = k;
        o.ok = d->btOK;
        o.taper = [d] {
            // A failed ASSERT_ leaves only this lambda, not the test: the loop still clicks OK,
            // and the failures that follow stem from this one.
            ASSERT_TRUE(d->Panel().ChoisirCode(d->Panel().Service, QStringLiteral("AP")));
            ASSERT_TRUE(d->Panel().ChoisirCode(d->Panel().Domaine, QStringLiteral("PEDA")));
            ASSERT_TRUE(d->Panel().ChoisirCode(d->Panel().Activite, QStringLiteral("13LAB")));
            // Must stay above what CreerBudget leaves available on the line chosen by these three
            // codes, or OK would have nothing to refuse.
            TaperMontant(d->edMontant, QStringLiteral("950"));
        };
        o.refus = QStringLiteral("Le montant saisi est supérieur au montant disponible.");
        o.gardee = [d] {
            EXPECT_EQ(d->edMontant->GetValue(), Currency::fromUnits(950));
            EXPECT_EQ(d->Panel().Activite.Code(), QStringLiteral("13LAB"));
        };
        o.ecrits = [this] { return Compter(QStringLiteral("SELECT COUNT(*) FROM LIGNES_OPERATIONS")); };
        // The operation begun above is still open after the refusal; it is cancelled so that the
        // next dialog can begin its own on the same state.
        o.fin = [k] { k->session.AnnulerOperation(); };
        o.dialogue = std::move(f);
        return o;
    }

    // An operation of type 21 with its two lines, its reference left blank.
    Ouvert OperationDeDBM() {
        using namespace qor::pilvo::budget_decisions;
        auto& etat = Condorcet();
        auto session = std::make_shared<TdmSaisieDBM>(*etat.dm, etat.Context(), 1);
        session->CommencerOperation();
        auto f = std::make_unique<TfrmDetailDBM>(*session, 0, -1, false, false);
        auto* d = f.get();
        // The line dialog as the user fills it: 40.00 on budget line 1 (emitting) or 3 (receiving).
        d->SetDialogueLigne([](TdmSaisieDBM& s, int, const TCodeOperation&, TDBMLigne& l) {
            const std::int64_t op = l.operationId;
            // The new line goes one past the highest number found: a highest of 0 gives 1, a
            // highest of 1 gives 2.
            const int numero = 1 + s.Modele().GetMaxNumeroLigne(op, l.direction == 0 ? 0 : -1);
            s.Modele().DecalerLignes(op, numero, 1);
            s.Modele().InsereLigneOpe(op, l.direction == 0 ? 1 : 3, Currency::fromUnits(40),
                                      TDBMSaisie::LettreSens(l.direction), numero);
            return int(QDialog::Accepted);
        });
        Ouvert o;
        o.contexte = session;
        o.ok = d->btOK;
        o.taper = [d] {
            int code21 = -1;
            for (int i = 0; i < d->cbCodeOp->count(); ++i)
                if (d->cbCodeOp->itemText(i).startsWith(QStringLiteral("21 - "))) code21 = i;
            // The code is searched by its label, not by a fixed position in the list; -1 means
            // that no label starts with "21 - ". The dash in the prefix keeps out longer codes
            // such as 210.
            ASSERT_GE(code21, 0);
            d->cbCodeOp->setCurrentIndex(code21);
            // Button 0 adds the emitting line, button 1 the receiving one, each through the
            // function set above.
            d->btAjouter[0]->click();
            d->btAjouter[1]->click();
            // Three spaces, not an empty text: OK is enabled, as the next assertion requires, and
            // the refusal has to come from the check made on the click.
            d->edReference->setText(QStringLiteral("   "));
            ASSERT_TRUE(d->btOK->isEnabled());
        };
        o.refus = QStringLiteral("La saisie de la référence est obligatoire.");
        o.gardee = [d] {
            EXPECT_TRUE(d->cbCodeOp->currentText().startsWith(QStringLiteral("21 - ")));
            EXPECT_EQ(d->edReference->text(), QStringLiteral("   "));
        };
        o.ecrits = [this] {
            // Operations with a blank reference are left out, so the one being entered does not
            // count; one saved with a real reference would.
            return Compter(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS WHERE TRIM(REFERENCE) <> ''"));
        };
        o.fin = [session] { session->AnnulerOperation(); };
        o.dialogue = std::move(f);
        return o;
    }

    // The working capital saved at 1000, the dialog opened on it; another workstation saves 2000
    // while the user types 3000.
    Ouvert FondsDeRoulement() {
        using namespace qor::pilvo::budget_decisions;
        auto& etat = Condorcet();
        // Emptied so that the first reading finds no row and the 1000 saved below is the only
        // value the dialog can open on.
        etat.dm->MyConnection().Execute("DELETE FROM FONDS_ROULEMENT");
        {
            // Saved as its dialog saves it: read first (no row yet), then written.
            TdmFondsRoulement premier(*etat.dm, etat.Context());
            premier.Lire();
            EXPECT_TRUE(premier.Enregistrer(decisions_test::m("1000"), Currency()));
        }
        auto f = std::make_unique<TfrmDetailFondsRoulement>(*etat.dm, etat.Context(), false);
        auto* d = f.get();
        Ouvert o;
        o.ok = d->btOK;
        o.taper = [this, d] {
            {
                // The other workstation is a second state with its own module. It saves 2000 after
                // the dialog was opened on 1000, so what the dialog read is out of date when OK is
                // clicked. The block ends its life before this workstation's globals are put back.
                qor::testing::ProgramState autrePoste;
                TdmFondsRoulement autre(*autrePoste.dm, autrePoste.Context());
                ASSERT_TRUE(autre.Lire());
                ASSERT_TRUE(autre.Enregistrer(decisions_test::m("2000"), decisions_test::m("150")));
            }
            // The other workstation's state was its own: this one's comes back.
            qor::SetDmMain(Condorcet().dm.get());
            // A bare pointer into condorcet_, good only as long as that state lives.
            EtablissementCourant = &Condorcet().etablissement;
            TaperMontant(d->edCompteFinancier, QStringLiteral("3000"));
        };
        o.refus = EConcurrence::Texte();
        o.gardee = [d] { EXPECT_EQ(d->edCompteFinancier->CurrencyValue(), decisions_test::m("3000")); };
        o.ecrits = [this] {
            // After the other workstation's save the row holds 2000 and the count is 0. If OK
            // wrote its 3000 over it, the count would become 1.
            return Compter(QStringLiteral("SELECT COUNT(*) FROM FONDS_ROULEMENT WHERE COMPTE_FINANCIER <> 2000"));
        };
        o.dialogue = std::move(f);
        return o;
    }

    // A new supplier given the name of one the base holds.
    Ouvert Fournisseur() {
        auto& etat = Condorcet();
        auto dm = std::make_shared<suppliers::TdmFournisseurs>(*etat.dm, etat.Context());
        dm->SetSepaActif(false);
        auto f = std::make_unique<suppliers::TfrmDetailFournisseur>(*dm);
        EXPECT_TRUE(f->Preparer(0, QString(), QString()));
        auto* d = f.get();
        Ouvert o;
        o.contexte = dm;
        o.ok = d->btOK;
        o.taper = [d] {
            d->edRaison->setFocus();
            // The very name Completer gives supplier 947501. It is typed key by key, so the
            // field's own handling of input takes part.
            QTest::keyClicks(d->edRaison, QStringLiteral("PAPETERIE 947"));
            d->edAdresse1->setText(QStringLiteral("3 PLACE DU MARCHE"));
        };
        o.refus = QStringLiteral("Un fournisseur ayant la même raison sociale\nexiste déjà ...");
        o.gardee = [d] {
            EXPECT_EQ(d->edRaison->text(), QStringLiteral("PAPETERIE 947"));
            EXPECT_EQ(d->edAdresse1->text(), QStringLiteral("3 PLACE DU MARCHE"));
        };
        // Counts every supplier in the base, so a duplicate that got through would add one
        // whatever its number.
        o.ecrits = [this] { return Compter(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS")); };
        o.fin = [dm] { dm->AbandonnerEdition(); };
        o.dialogue = std::move(f);
        return o;
    }

    // A new payee of a supplier given the supplier's own name.
    Ouvert Tiers() {
        auto& etat = Condorcet();
        auto dm = std::make_shared<suppliers::TdmFournisseurs>(*etat.dm, etat.Context());
        dm->SetSepaActif(false);
        dm->ListeModePaiement();
        dm->ListeDeTousLesTiers(-1);
        auto f = std::make_unique<suppliers::TfrmDetailTiers>(*dm);
        // The third argument is the supplier's name, the one the payee's name is compared with.
        f->Preparer(0, 0, QStringLiteral("FOURNISSEUR"), QStringLiteral("30004008230001066901282"), false);
        auto* d = f.get();
        Ouvert o;
        o.contexte = dm;
        o.ok = d->btOK;
        o.taper = [d] {
            d->cbRaison->setFocus();
            // Typed in small letters and expected in capitals by gardee, so that it equals the
            // supplier's name "FOURNISSEUR".
            QTest::keyClicks(d->cbRaison, QStringLiteral("fournisseur"));
            d->banque.SelectionnerMode(2);
        };
        o.refus = QStringLiteral("La raison sociale du tiers ne peut être\nidentique à celle du fournisseur.");
        o.gardee = [d] {
            EXPECT_EQ(d->cbRaison->currentText(), QStringLiteral("FOURNISSEUR"));
            EXPECT_EQ(d->banque.ModeId(), 2);
        };
        // Looks at the payees held by the data module, not at a table: an accepted payee would
        // show there as one more record.
        o.ecrits = [dm] { return static_cast<long long>(dm->Tiers.size()); };
        o.dialogue = std::move(f);
        return o;
    }

  private:
    std::unique_ptr<qor::testing::ProgramState> condorcet_;
};

}  // namespace

TEST_F(OkDesSaisies, ARefusedEntryKeepsTheDialogOpenAsTypedAndWritesNothing) {
    const struct {
        const char* nom;
        // Pointers to the openers rather than opened dialogs: each is built when its turn comes,
        // on the base as the previous cases left it.
        Ouvert (OkDesSaisies::*ouvrir)();
    } cas[] = {
        // The reversal entries first: the budget decisions' base replaces their budget lines.
        {"liquidation sur mandat d'extourne", &OkDesSaisies::LiquidationSurExtourne},
        {"recette sur ordre de recette d'extourne", &OkDesSaisies::RecetteSurExtourne},
        {"ligne de DBM", &OkDesSaisies::LigneDeDBM},
        {"opération de DBM", &OkDesSaisies::OperationDeDBM},
        {"fonds de roulement", &OkDesSaisies::FondsDeRoulement},
        {"fournisseur", &OkDesSaisies::Fournisseur},
        {"tiers", &OkDesSaisies::Tiers},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Ouvert o = (this->*c.ouvrir)();
        ASSERT_NE(o.ok, nullptr);
        o.dialogue->show();
        o.taper();
        // Counted after the typing, which writes by itself in some cases: the other workstation's
        // 2000, the two lines of the operation. Counted earlier, those would pass for writes made
        // by OK.
        const long long avant = o.ecrits();
        // Messages shown while opening or typing are dropped, so the first one left is the one OK
        // brings up.
        box.Clear();
        for (int i = 0; i < 3; ++i) box.QueueAnswer(mrOk);
        // -1 is neither Rejected (0) nor Accepted (1), so a dialog closed either way would change
        // it. A new dialog's result is already 0, and a rejection would otherwise go unseen.
        o.dialogue->setResult(-1);
        o.ok->click();
        // Also catches a disabled OK, whose click does nothing, and guards the front() below
        // against an empty list.
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Messages().front().text, PrepareMessageText(o.refus));
        EXPECT_TRUE(o.dialogue->isVisible());
        EXPECT_EQ(o.dialogue->result(), -1);
        o.gardee();
        EXPECT_EQ(o.ecrits(), avant);
        o.dialogue->hide();
        // The dialog goes before fin, which cancels the operation or the edit it was working on.
        o.dialogue.reset();
        if (o.fin) o.fin();
    }
}
