// The handover's document windows driven headless: the concordance window ("Editer" following the
// pairs and the access, the print setting its flag), the supplies inventory (an account justified
// through its two dialogs, read-only access only viewing, a line another user deleted said and
// reloaded, the statement's flag), and the cash minutes (a count equal to the cash saved and printed,
// one short refused, the active values, an attached establishment read only).
#include <QTest>

#include "framework/server_log.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/log/log_file.h"
#include "platform/text/formats.h"

#include "ledrin/closing/handover/ui/cash_minutes_dialog.h"
#include "ledrin/closing/handover/ui/concordance_window.h"
#include "ledrin/closing/handover/ui/handover_openers.h"
#include "ledrin/closing/handover/ui/inventory_windows.h"
#include "ledrin/closing/handover/ui/tests/support_windows.h"

using namespace handover_test;
using namespace qor::ledrin::handover;
using qor::Currency;

namespace {

// The parse result is dereferenced unchecked, so the literal must be a valid amount with a decimal
// point ("3.765"), never one already formatted for display.
Currency C(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }
// An amount as the program shows it.
QString M(const char* s, int decimales = 2) { return qor::formatAmount(C(s), decimales); }

// Inserts the handover under the fixed id 1 with the six document flags at "N", so that an "O"
// read later can only come from the code under test. One call per test: the flags are read back
// without a WHERE clause, which counts on a single row.
void Passation(const char* etab, const char* motif) {
    Sql(QStringLiteral("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, "
                       "DATE_JUSTIF_INVENTAIRE, BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, PV_CAISSE, CONCORDANCE, "
                       "PV_REMISE) VALUES (1, '%1', '%2', '2018-06-20 09:30:00', '2018-06-20', 'N', 'N', 'N', 'N', 'N', "
                       "'N')")
            .arg(QString::fromLatin1(etab))
            .arg(QString::fromLatin1(motif)));
}

// ---- concordance ----

class Concordance : public Fenetres {
  protected:
    // The base SetUp comes first because it prepares the data and makes the college current; the
    // agency then replaces it before any window is built. The annex's pairs are deleted here as
    // well as in TearDown, so a row left by an interrupted run cannot add a pair to the grid.
    void SetUp() override {
        Fenetres::SetUp();
        Courant(kAgence);
        Sql("DELETE FROM SACD_SANS_PJ WHERE SACD_ID = '0750003S'");
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990002, 'TRSRV')");
        Passation(kAgence, "C");
    }
    void TearDown() override {
        Sql("DELETE FROM SACD_SANS_PJ WHERE SACD_ID = '0750003S'");
        Fenetres::TearDown();
    }
};

// Read-only has to be the first pass: both share one PASSATIONS row, and once the read-write pass
// has set it to "O" the "N" expected for read-only could no longer be seen.
TEST_F(Concordance, EditerFollowsTheAccessAndThePrintSetsTheFlag) {
    for (const auto& [mode, editer] : {std::pair{qor::fmReadOnly, false}, std::pair{qor::fmReadWrite, true}}) {
        TfrmVisuConcordance w;
        w.apercu = Apercu();
        w.SetFormMode(mode);
        w.RefreshData();
        EXPECT_EQ(w.edEtablissement->text(), "0750001A - LYCEE AGENCE");
        EXPECT_EQ(w.sgVisu->RowCount(), 2);  // the heading and one empty row: no annex
        EXPECT_EQ(w.ActionImprimer->isEnabled(), editer) << mode;
        EXPECT_FALSE(w.ActionAjouter->isEnabled());
        // The grid's pop-up menu offers "Editer" and "Actualiser".
        EXPECT_EQ(w.sgVisu->contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_TRUE(w.sgVisu->actions().contains(w.ActionImprimer));
        EXPECT_TRUE(w.sgVisu->actions().contains(w.ActionActualiser));
        w.ActionImprimer->trigger();
        EXPECT_EQ(Texte("SELECT CONCORDANCE FROM PASSATIONS"), editer ? "O" : "N") << mode;
    }
    // Two triggers, one preview: the read-only one came to nothing, rather than printing and
    // merely leaving the flag alone.
    EXPECT_EQ(apercus, 1);
}

// One pair is set up with 500 on each side. Cells takes the column then the row, row 0 being the
// heading: the agency's account fills columns 0 to 2 and the annex's columns 3 to 5, with the two
// amounts in 2 and 4 and blanks in 1 and 5.
TEST_F(Concordance, PairsShownAndADisagreeingOneDisablesEditer) {
    Sql(QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID) VALUES ('0750003S', '0750001A', %1)")
            .arg(Compte(kAgence, 5)));
    Ecriture(kAgence, 5, 2, "500");
    Ecriture(kAnnexe, 1, 2, "500");
    TfrmVisuConcordance w;
    w.apercu = Apercu();
    w.SetFormMode(qor::fmReadWrite);
    w.RefreshData();
    // Two rows is also what a grid without any pair has, so the count proves little by itself; the
    // cells that follow show that the row is filled.
    ASSERT_EQ(w.sgVisu->RowCount(), 2);
    EXPECT_EQ(w.sgVisu->Cells(0, 1), "5151 - SRH VOLTAIRE");
    EXPECT_EQ(w.sgVisu->Cells(1, 1), "");
    EXPECT_EQ(w.sgVisu->Cells(2, 1), M("500"));
    EXPECT_EQ(w.sgVisu->Cells(3, 1), "4671 - Compte 4671");
    EXPECT_EQ(w.sgVisu->Cells(4, 1), M("500"));
    EXPECT_EQ(w.sgVisu->Cells(5, 1), "");
    EXPECT_TRUE(w.ActionImprimer->isEnabled());
    // Another entry breaks the mirror: the display disables "Editer".
    Ecriture(kAnnexe, 2, 1, "1000");
    w.RefreshData();
    EXPECT_FALSE(w.ActionImprimer->isEnabled());
    // Called directly, past the disabled action: Print has to refuse by itself when the pairs
    // disagree, leaving no preview and the flag at "N".
    w.Print();
    EXPECT_EQ(apercus, 0);
    EXPECT_EQ(Texte("SELECT CONCORDANCE FROM PASSATIONS"), "N");
}

// ---- supplies inventory ----

class Inventaire : public Fenetres {
  protected:
    // Puts the whole table in one string, the lines separated by "|", so a single comparison also
    // catches a line too many. GROUP_CONCAT gives NULL on an empty table, turned here into "".
    // CONCAT_WS skips NULL arguments, so the inner COALESCE is what keeps the last comma when
    // there is no observation.
    std::string Lignes() {
        return Texte("SELECT COALESCE(GROUP_CONCAT(CONCAT_WS(',', DESIGNATION, TYPE_JUSTIF, NOMBRE, VALEUR_UNITAIRE, "
                     "VALEUR_GLOBALE, COALESCE(OBSERVATIONS, '')) ORDER BY INVENTAIRE_ID SEPARATOR '|'), '') FROM INVENTAIRES")
            .toStdString();
    }
    // The preview, the origin and the mode are set before the load, so the window comes back ready
    // for its actions to be checked. No executeur is set: a test that opens a dialog gives its
    // own.
    std::unique_ptr<TfrmVisuInventaireAPPRO> Fenetre(qor::TFormMode mode, int origine = 0) {
        auto w = std::make_unique<TfrmVisuInventaireAPPRO>();
        w->apercu = Apercu();
        w->SetOrigine(origine);
        w->SetFormMode(mode);
        w->RefreshData();
        return w;
    }
};

// The account's balance, 3.765, is matched by one line of 3 x 1.255. Three decimals are chosen on
// purpose: the total reads 3.77 on screen at two decimals, while the amount stored must remain
// 3.7650.
TEST_F(Inventaire, AnAccountJustifiedThroughItsDialogs) {
    Passation(kCollege, "C");
    Ecriture(kCollege, 6, 2, "3.765");
    auto w = Fenetre(qor::fmReadWrite);
    ASSERT_EQ(w->NombreLignes(), 1);
    EXPECT_EQ(w->CompteCourant()->numero, "99311");
    EXPECT_TRUE(w->ActionJustifier->isEnabled());
    EXPECT_EQ(w->ActionJustifier->text(), "&Justifier");
    int lignesVues = 0;
    // Stands in for the modal run of both dialogs, told apart by their type. It is re-entered: the
    // window runs the account's dialog through it, and that dialog's "Ajouter" runs the line's
    // dialog through it again before returning. Each branch returns the dialog's own result, as a
    // modal run would.
    w->executeur = [&](QDialog& d) {
        if (auto* j = qobject_cast<TfrmDetailJustifInventaire*>(&d)) {
            EXPECT_EQ(j->FormAcces(), qor::fmModification);
            EXPECT_EQ(j->edNumero->text(), "99311");
            // The line's dialog has been filled and accepted by the time this returns, which is
            // why the grid can be checked straight away.
            j->ActionAjouterExecute();
            EXPECT_EQ(j->sgLignes->Cells(0, 1), "Farine");
            EXPECT_EQ(j->sgLignes->Cells(3, 1), M("1.255", 3));
            EXPECT_EQ(j->sgLignes->Cells(4, 1), M("3.77"));
            EXPECT_EQ(j->edTotal->text(), M("3.77"));
            j->show();
            j->btOk->click();
            return j->result();
        }
        auto* l = qobject_cast<TfrmDetailLigneJustifInventaire*>(&d);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile
        // in a lambda returning an int.
        EXPECT_NE(l, nullptr);
        ++lignesVues;
        // Shown without a modal loop, since visibility is what tells a refusal (still open) from
        // an acceptance (closed); the click runs its handlers before it returns.
        l->show();
        // No designation: refused, the dialog stays.
        l->btOk->click();
        EXPECT_EQ(boite.Last().text, "Vous devez renseigner la désignation.");
        EXPECT_TRUE(l->isVisible());
        l->edDesignation->setText(QStringLiteral("Farine"));
        l->rbDansQor->click();
        EXPECT_FALSE(l->edValeurGlobale->isEnabled());
        l->edUnite->setText(QStringLiteral("kg"));
        l->edQuantite->SetCurrencyValue(C("3"));
        l->edValeurUnitaire->SetCurrencyValue(C("1.255"));
        // The dialog keeps the exact product; only the grid of the account's dialog rounds it for
        // display.
        EXPECT_EQ(l->edValeurTotale->CurrencyValue(), C("3.765"));
        l->btOk->click();
        EXPECT_FALSE(l->isVisible());
        return l->result();
    };
    w->ActionJustifier->trigger();
    EXPECT_EQ(lignesVues, 1);
    // "G" comes from the choice rbDansQor, and the empty field after the last comma is the missing
    // observation.
    EXPECT_EQ(Lignes(), "Farine,G,3.0000,1.2550,3.7650,");
    EXPECT_EQ(w->Comptes()[0].lignes, 1);
    // Printed from the preview: the handover's flag.
    w->ActionImprimer->trigger();
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(Texte("SELECT INVENTAIRE FROM PASSATIONS"), "O");
}

// Starts from a stored line of type "G" worth 3 x 1.255 and turns it into type "H" worth 120. The
// unit, the quantity and the total must be emptied by the switch itself, or the old amounts would
// be saved beside the new value.
TEST_F(Inventaire, SwitchingALineToAGlobalValueEmptiesItsAmounts) {
    Ecriture(kCollege, 6, 2, "3.765");
    TdmInventaireAPPRO dm(*poste.dm, qor::CurrentSessionContext());
    std::vector<TLignesJustif> l(1);
    l[0].compteReferenceId = 990006;
    l[0].designation = QStringLiteral("Farine");
    l[0].typeJustif = QLatin1Char('G');
    l[0].unite = QStringLiteral("kg");
    l[0].nombre = C("3");
    l[0].valeurUnitaire = C("1.255");
    dm.ChargerLignesJustif(990006);  // its account's dialog opened
    ASSERT_TRUE(dm.EnregistrerLignesJustif(l).enregistre);
    const CompteInventaire compte = dm.DefinirRequeteGrilleVisu().at(0);
    TfrmDetailJustifInventaire j(dm, compte);
    j.SetFormAcces(qor::fmModification);
    j.AppliquerFormAcces();
    j.initialiser();
    // Row 0 is the heading, so row 1 is the first line; it is selected before the line's dialog is
    // built on it.
    j.sgLignes->SetRow(1);
    TfrmDetailLigneJustifInventaire d(j, 1);
    EXPECT_TRUE(d.rbDansQor->isChecked());
    EXPECT_EQ(d.edUnite->text(), "kg");
    EXPECT_EQ(d.edValeurTotale->CurrencyValue(), C("3.765"));
    d.rbHorsQor->click();
    EXPECT_EQ(d.edUnite->text(), "");
    EXPECT_EQ(d.edQuantite->CurrencyValue(), Currency());
    EXPECT_EQ(d.edValeurTotale->CurrencyValue(), Currency());
    d.edValeurGlobale->SetCurrencyValue(C("120"));
    d.show();
    d.btOk->click();
    ASSERT_EQ(j.Lignes().size(), 1u);
    // An existing line takes state 2 once changed through its dialog. The change is then in the
    // list held by the account's dialog, whose own OK is clicked next to save it.
    EXPECT_EQ(j.Lignes()[0].etat, 2);
    j.show();
    j.btOk->click();
    // A single line in the string: the stored row was changed in place, not joined by a second
    // one, and its quantity and unit value went back to zero.
    EXPECT_EQ(Lignes(), "Farine,H,0.0000,0.0000,120.0000,");
}

// The inventory's accounts are justified, never added or deleted, whatever the access mode.
TEST_F(Inventaire, NoModeOffersToAddOrDelete) {
    auto w = Fenetre(qor::fmReadOnly);
    // The same window goes from one mode to the other and back, so that a switch which brought the
    // two actions back would be caught, and not only their state at opening. The visibility of an
    // action is its own property: the window need not be shown.
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w->SetFormMode(mode);
        EXPECT_FALSE(w->ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w->ActionSupprimer->isVisible()) << mode;
        EXPECT_TRUE(w->ActionJustifier->isVisible()) << mode;
    }
}

// Goes around the disabled buttons by calling the methods directly, since disabling an action does
// not protect the method behind it. Each of them must hold the read-only rule by itself.
TEST_F(Inventaire, ReadOnlyAccessOnlyViews) {
    Ecriture(kCollege, 6, 2, "3.765");
    auto w = Fenetre(qor::fmReadOnly);
    EXPECT_FALSE(w->ActionJustifier->isEnabled());
    EXPECT_FALSE(w->ActionImprimer->isEnabled());
    EXPECT_TRUE(w->ActionVisualiser->isEnabled());
    std::vector<qor::TFormAcces> ouverts;
    // Records the access of each account dialog opened and returns 0, the result of a rejected
    // dialog. Two ways of opening are tried, hence two entries expected, both for viewing.
    w->executeur = [&](QDialog& d) {
        auto* j = qobject_cast<TfrmDetailJustifInventaire*>(&d);
        if (!j) return 0;
        ouverts.push_back(j->FormAcces());
        EXPECT_FALSE(j->ActionAjouter->isEnabled());
        j->ActionAjouterExecute();  // nothing opens
        // Validated although the dialog is only viewing: the empty table checked at the end shows
        // that nothing was stored.
        j->Valider();
        return 0;
    };
    w->ActionModifierExecute();  // Enter in the list
    w->Modify();
    w->Print();
    EXPECT_EQ(ouverts, (std::vector<qor::TFormAcces>{qor::fmVisualisation, qor::fmVisualisation}));
    EXPECT_EQ(apercus, 0);
    EXPECT_EQ(Lignes(), "");
}

// The line is saved, loaded in the dialog, then deleted behind its back before OK. The save must
// neither succeed silently nor insert the line again: the dialog stays open with what the database
// now holds, that is, nothing.
TEST_F(Inventaire, ALineAnotherUserDeletedIsSaidAndReloaded) {
    Ecriture(kCollege, 6, 2, "3.765");
    TdmInventaireAPPRO dm(*poste.dm, qor::CurrentSessionContext());
    std::vector<TLignesJustif> l(1);
    l[0].compteReferenceId = 990006;
    l[0].designation = QStringLiteral("Farine");
    l[0].valeurGlobale = C("10");
    dm.ChargerLignesJustif(990006);  // its account's dialog opened
    ASSERT_TRUE(dm.EnregistrerLignesJustif(l).enregistre);
    TfrmDetailJustifInventaire j(dm, dm.DefinirRequeteGrilleVisu().at(0));
    j.SetFormAcces(qor::fmModification);
    j.AppliquerFormAcces();
    j.initialiser();
    ASSERT_EQ(j.Lignes().size(), 1u);
    j.Lignes()[0].observations = QStringLiteral("vu");
    // Set by hand because the line's dialog is bypassed; 2 is the state that dialog gives to a
    // line it has changed.
    j.Lignes()[0].etat = 2;
    Sql("DELETE FROM INVENTAIRES");  // another workstation
    j.show();
    j.btOk->click();
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(boite.Last().text,
              "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
              "sauvegardées.");
    EXPECT_TRUE(j.Lignes().empty());
    EXPECT_EQ(j.sgLignes->Cells(0, 1), "");
    EXPECT_EQ(Lignes(), "");
}

// ---- cash minutes ----

class Caisse : public Fenetres {
  protected:
    // Gives "id:count" for the denominations counted, in id order. Zero counts are left out,
    // because a save stores a row for every denomination: "" means nothing counted, not an empty
    // table. Within these tests this name hides the two-argument Compte used for the concordance.
    std::string Compte() {
        return Texte("SELECT COALESCE(GROUP_CONCAT(CONCAT(NUMERAIRE_ID, ':', NOMBRE) ORDER BY NUMERAIRE_ID), '') FROM "
                     "PVCAISSE WHERE NOMBRE <> 0")
            .toStdString();
    }
    // Shown before it is returned: a child widget of a hidden window is never visible, so the
    // checks on a button's visibility would mean nothing otherwise. The first argument is the
    // access level asked for, which Preparer may lower.
    std::unique_ptr<TfrmVisuPVdeCaisse> Dialogue(int niveau, int origine) {
        auto d = std::make_unique<TfrmVisuPVdeCaisse>();
        d->apercu = Apercu();
        EXPECT_TRUE(d->Preparer(niveau, origine));
        d->show();
        return d;
    }
};

// The cash to reach is 100.60. A suffix with a leading zero is in cents: two "50" and two "020"
// give 100.40, refused; a third "020" gives 100.60, accepted.
TEST_F(Caisse, ACountEqualToTheCashIsSavedThenPrinted) {
    Passation(kCollege, "A");
    Ecriture(kCollege, 1, 2, "100.60");
    auto d = Dialogue(3, 0);
    EXPECT_EQ(d->Portee(), 2);
    EXPECT_EQ(d->HelpContext(), 6341);
    ASSERT_EQ(d->Numeraires().size(), 15u);
    EXPECT_EQ(d->cedSoldeCompte->CurrencyValue(), C("100.60"));
    EXPECT_FALSE(d->btEditer->isEnabled());  // nothing counted yet
    d->Quantite(QStringLiteral("50"))->setText(QStringLiteral("2"));
    d->Quantite(QStringLiteral("020"))->setText(QStringLiteral("2"));
    EXPECT_EQ(d->findChild<qor::TNumberEdit*>(QStringLiteral("cedMontant50"))->CurrencyValue(), C("100"));
    EXPECT_EQ(d->cedTotalSaisi->CurrencyValue(), C("100.40"));
    // Twenty cents short: refused, nothing stored.
    d->BtAppliquer->click();
    EXPECT_EQ(boite.Last().text, "Le total du numéraire est différent du solde de compte caisse.");
    EXPECT_EQ(Compte(), "");
    EXPECT_FALSE(d->btEditer->isEnabled());
    d->Quantite(QStringLiteral("020"))->setText(QStringLiteral("3"));
    EXPECT_EQ(d->cedTotalPieces->CurrencyValue(), C("0.60"));
    EXPECT_EQ(d->cedTotalSaisi->CurrencyValue(), C("100.60"));
    d->BtAppliquer->click();
    EXPECT_TRUE(d->isVisible());
    // Id 4 is the "50" counted twice and id 11 the "020" counted three times. The other thirteen
    // denominations are stored too, with a zero count, which makes the fifteen rows checked next.
    EXPECT_EQ(Compte(), "4:2,11:3");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PVCAISSE"), 15);
    EXPECT_TRUE(d->btEditer->isEnabled());
    EXPECT_EQ(d->Quantite(QStringLiteral("50"))->text(), "2");
    d->btEditer->click();
    EXPECT_EQ(apercus, 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Texte("SELECT PV_CAISSE FROM PASSATIONS"), "O");
    // Any change of a count: nothing printable until saved again.
    d->Quantite(QStringLiteral("1"))->setText(QStringLiteral("1"));
    EXPECT_FALSE(d->btEditer->isEnabled());
}

// No handover is inserted and the origin is 1, which gives scope 0 and another help page than from
// the handover. The values live in the dialog's list until "Appliquer": adding or deleting one
// leaves the table as it is until then.
TEST_F(Caisse, ActiveValuesAreWrittenOnlyWithTheMinutes) {
    auto d = Dialogue(3, 1);
    EXPECT_EQ(d->Portee(), 0);
    EXPECT_EQ(d->HelpContext(), 442);
    EXPECT_TRUE(d->ActionAjouter->isEnabled());
    EXPECT_FALSE(d->ActionModifier->isEnabled());
    // Adds a value through its dialog; refus is the message expected, or nullptr when the value
    // must be accepted. The executeur holds the parameters by reference, which is valid only
    // because ActionAjouterExecute runs it before this lambda returns. A later step that opens a
    // dialog must set its own.
    const auto ajouter = [&](const char* libelle, const char* montant, const char* refus) {
        d->executeur = [&](QDialog& q) {
            auto* v = qobject_cast<TfrmDetailPVdeCaisse*>(&q);
            EXPECT_EQ(v->windowTitle(), "Ajout d'une valeur active");
            v->show();
            v->edLibelle->setText(QString::fromUtf8(libelle));
            v->edMontant->SetCurrencyValue(C(montant));
            v->btOk->click();
            if (refus) {
                EXPECT_TRUE(v->isVisible());
                EXPECT_EQ(boite.Last().text, QString::fromUtf8(refus));
            }
            return v->result();
        };
        d->ActionAjouterExecute();
    };
    // A label made of spaces counts as empty.
    ajouter("  ", "5", "Vous devez renseigner le libellé.");
    ajouter("Timbres", "0", "Vous devez renseigner le montant.");
    ajouter("Timbres", "12.5", nullptr);
    ajouter("Jamais", "3", nullptr);
    // Four attempts, two values: the refused ones left nothing in the list.
    ASSERT_EQ(d->Valeurs().size(), 2u);
    EXPECT_EQ(d->sgValeursActives->Cells(1, 2), "Jamais");
    EXPECT_EQ(d->sgValeursActives->Cells(2, 1), M("12.5"));
    // Taken out before any save: never written.
    d->sgValeursActives->SetRow(2);
    // The answer is queued before the deletion, whose confirmation is asked during the call.
    boite.QueueAnswer(qor::mrYes);
    d->ActionSupprimerExecute();
    ASSERT_EQ(d->Valeurs().size(), 1u);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM VALEURS_ACTIVES"), 0);
    d->BtAppliquer->click();  // nothing counted, no cash: the minutes and the value are stored
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(LIBELLE, '=', MONTANT)) FROM VALEURS_ACTIVES"), "Timbres=12.5000");
    // A stored value deleted goes at the next save.
    d->sgValeursActives->SetRow(1);
    boite.QueueAnswer(qor::mrYes);
    d->ActionSupprimerExecute();
    // Deleted on screen but still stored: the row goes with the save that follows.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM VALEURS_ACTIVES"), 1);
    d->BtAppliquer->click();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM VALEURS_ACTIVES"), 0);
}

// An active value another workstation changed since the dialog loaded it is not overwritten by this
// dialog's save: it is refused, and once the dialog has loaded again the save goes through.
TEST_F(Caisse, AValueChangedElsewhereSinceTheLoadIsNotOverwritten) {
    Sql("INSERT INTO VALEURS_ACTIVES (VALEUR_ACTIVE_ID, ETABLISSEMENT_ID, AGENCE_ID, LIBELLE, MONTANT) VALUES "
        "(990501, '0750002B', '0750001A', 'Timbres', 12.5)");
    auto d = Dialogue(3, 1);
    ASSERT_EQ(d->Valeurs().size(), 1u);
    // Plays the other workstation: the dialog still holds 12.5 while the table has 20.
    Sql("UPDATE VALEURS_ACTIVES SET MONTANT = 20 WHERE VALEUR_ACTIVE_ID = 990501");
    d->sgValeursActives->SetRow(1);
    d->executeur = [&](QDialog& q) {
        auto* v = qobject_cast<TfrmDetailPVdeCaisse*>(&q);
        v->show();
        // Only the label is changed, not the amount the other workstation touched. The save is
        // refused all the same, so the row keeps both the old label and the new amount.
        v->edLibelle->setText(QStringLiteral("Timbres-poste"));
        v->btOk->click();
        return v->result();
    };
    d->ActionModifierExecute();
    d->BtAppliquer->click();
    EXPECT_EQ(boite.Last().text, QString::fromUtf8("Les informations que vous manipulez ont été modifiées par un autre "
                                                   "utilisateur et ne peuvent pas être sauvegardées."));
    EXPECT_EQ(Texte("SELECT CONCAT(LIBELLE, '=', MONTANT) FROM VALEURS_ACTIVES"), "Timbres=20.0000");
    // A second dialog loads the row as it is now, 20 included, and the same change of label goes
    // through without bringing 12.5 back.
    auto e = Dialogue(3, 1);
    e->sgValeursActives->SetRow(1);
    e->executeur = d->executeur;
    e->ActionModifierExecute();
    e->BtAppliquer->click();
    EXPECT_EQ(Texte("SELECT CONCAT(LIBELLE, '=', MONTANT) FROM VALEURS_ACTIVES"), "Timbres-poste=20.0000");
    // The row was inserted directly, so it is removed here: other tests count the rows of this
    // table without a filter.
    Sql("DELETE FROM VALEURS_ACTIVES");
}

// Level 3 is asked for, but with the reason "C" and the origin 0 the dialog brings it down to 1;
// with the reason "A" the count could be entered. Printing remains possible without any count and
// still sets the handover's flag.
TEST_F(Caisse, AnAttachedEstablishmentWithoutChangeOfMapIsReadOnly) {
    Passation(kCollege, "C");
    Ecriture(kCollege, 1, 2, "42");
    auto d = Dialogue(3, 0);
    EXPECT_EQ(d->NiveauAcces(), 1);
    EXPECT_EQ(d->Portee(), 2);
    EXPECT_EQ(d->cedSoldeCompte->CurrencyValue(), C("42"));
    EXPECT_TRUE(d->Quantite(QStringLiteral("50"))->isReadOnly());
    EXPECT_EQ(d->Quantite(QStringLiteral("50"))->text(), "");
    EXPECT_FALSE(d->BtAppliquer->isVisible());
    EXPECT_FALSE(d->ActionAjouter->isEnabled());
    EXPECT_TRUE(d->btEditer->isEnabled());
    // "Appliquer" is hidden, so the method is called directly: it must store nothing, not even the
    // zero counts.
    d->Valider();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PVCAISSE"), 0);
    d->btEditer->click();
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(Texte("SELECT PV_CAISSE FROM PASSATIONS"), "O");
}

// The code is set before the dialog is built, since it decides which denominations are offered. It
// needs no restoring: SetUp puts it back for each test.
TEST_F(Caisse, PacificFrancsOfferFourNotesAndSevenCoins) {
    qor::CodeMetropole = QLatin1Char('T');
    auto d = Dialogue(3, 1);
    ASSERT_EQ(d->Numeraires().size(), 11u);
    EXPECT_NE(d->Quantite(QStringLiteral("10000")), nullptr);
    // Quantite gives null for a suffix that is not offered; the cents belong to the euro list.
    EXPECT_EQ(d->Quantite(QStringLiteral("050")), nullptr);
    int billets = 0;
    for (const LigneNumeraire& n : d->Numeraires()) billets += n.billetPiece == QLatin1Char('B');
    EXPECT_EQ(billets, 4);
    for (const LigneNumeraire& n : d->Numeraires()) EXPECT_GT(n.numeraireId, 0) << n.suffixe.toStdString();
    d->Quantite(QStringLiteral("100"))->setText(QStringLiteral("3"));
    EXPECT_EQ(d->cedTotalSaisi->CurrencyValue(), C("300"));
}

// ---- the prints of the menu ----

class Menu : public Fenetres {
  protected:
    // The preview is set through a free function and so outlives the test, while the one installed
    // captures the fixture. It is cleared before the fixture goes, or a later print would call
    // into a destroyed object.
    void TearDown() override {
        SetApercuPassation({});
        Fenetres::TearDown();
    }
};

// The other four documents are marked printed at once, leaving only the general balance to hold
// the minutes back. The same two prints are then tried before and after what they need exists.
TEST_F(Menu, TheBalanceAndTheMinutesPrintedFromTheMenuSetTheirFlags) {
    Passation(kCollege, "C");
    Sql("UPDATE PASSATIONS SET BALANCE_INACTIVE = 'O', INVENTAIRE = 'O', PV_CAISSE = 'O', CONCORDANCE = 'O'");
    Sql("UPDATE AGENCES SET NO_AFCM = 'A-1', INSCRIT_AFCM = 'O'");
    SetApercuPassation(Apercu());
    // No general-value account moved: said, nothing printed.
    ImprimerBalancePassation(1);
    // The whole list is compared, so a second message would fail the test too.
    EXPECT_EQ(Textes(), QStringList{QStringLiteral("Il n'y a pas de comptes mouvementés de type valeurs générales.")});
    EXPECT_EQ(apercus, 0);
    Ecriture(kCollege, 7, 2, "10");
    // The minutes wait for the general balance.
    boite.Clear();
    ImprimerDocumentsPV();
    EXPECT_EQ(apercus, 0);
    ASSERT_FALSE(boite.Messages().empty());
    // Only the beginning is compared, the documents still to print being listed after it.
    EXPECT_TRUE(boite.Last().text.startsWith(QStringLiteral("Les documents suivants sont à éditer :")));
    ImprimerBalancePassation(1);
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(Texte("SELECT BALANCE_GENERALE FROM PASSATIONS"), "O");
    boite.Clear();
    ImprimerDocumentsPV();
    EXPECT_EQ(apercus, 2) << Textes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "O");
}

// The minutes' print failing (the printer, the preview): the user is told, and nothing is marked
// printed.
TEST_F(Menu, AMinutesPrintThatFailsIsToldToTheUser) {
    Passation(kCollege, "C");
    Sql("UPDATE PASSATIONS SET BALANCE_INACTIVE = 'O', INVENTAIRE = 'O', PV_CAISSE = 'O', CONCORDANCE = 'O'");
    Sql("UPDATE AGENCES SET NO_AFCM = 'A-1', INSCRIT_AFCM = 'O'");
    Ecriture(kCollege, 7, 2, "10");
    SetApercuPassation(Apercu());
    ImprimerBalancePassation(1);
    // The balance has to be printed with a working preview first. Were its flag still "N", the
    // minutes would be refused for the missing document and the failing preview, installed just
    // after, would not be reached.
    ASSERT_EQ(Texte("SELECT BALANCE_GENERALE FROM PASSATIONS"), "O");
    SetApercuPassation([](qor::report::Report&) { throw std::runtime_error("Imprimante injoignable."); });
    boite.Clear();
    ImprimerDocumentsPV();
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_EQ(boite.Last().text, QStringLiteral("Imprimante injoignable."));
    EXPECT_EQ(boite.Last().kind, qor::mtWarning);
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "N");
}

// The balance printed, its flag held by another workstation past the wait: the flag stays "N", the
// user is told in the program's words, and the log says the handover's update failed (515), not the
// print (516).
TEST_F(Menu, AFlagThatCannotBeRecordedIsTheHandoversUpdateThatFailed) {
    // A second connection locks the handover's row while the balance prints, so the print succeeds
    // and only the recording of its flag fails.
    Passation(kCollege, "C");
    Ecriture(kCollege, 7, 2, "10");
    SetApercuPassation(Apercu());
    qor::TServerLog& log = poste.dm->ServerLogClient();
    log.SetFileName(dossier.filePath(QStringLiteral("ledrin.log")));
    log.SetActive(true);
    // Cuts the wait for a locked row to one second, on the program's connection only, so the test
    // does not last the usual kRowLockWait. The normal value is put back once the print is over.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    Poste autre;
    autre.dm->StartTrans(false);
    // FOR UPDATE holds the row until the rollback. An ASSERT, because without the lock the flag
    // would be recorded and the rest would test nothing.
    ASSERT_TRUE(qor::db::Exists(autre.dm->MyConnection(), QStringLiteral("SELECT 1 FROM PASSATIONS FOR UPDATE")));
    ImprimerBalancePassation(1);
    autre.dm->Rollback();
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(qor::TdmMain::kRowLockWait));
    log.SetActive(false);
    // The preview was reached: the failure came after the print, which is what separates this case
    // from a failing printer.
    EXPECT_EQ(apercus, 1);
    EXPECT_EQ(Texte("SELECT BALANCE_GENERALE FROM PASSATIONS"), "N");
    ASSERT_FALSE(boite.Messages().empty());
    // The database server's own wording must not reach the user.
    EXPECT_FALSE(boite.Last().text.contains(QStringLiteral("Lock wait"))) << boite.Last().text.toStdString();
    const QString lignes = qor::log::LogFile(log.LogFilePath()).ReadLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lignes.contains(QStringLiteral("Une erreur est survenue lors de mise à jour de la passation."))) << lignes.toStdString();
    EXPECT_TRUE(lignes.contains(QStringLiteral("UdmPassationBalance.imprimerValeurs"))) << lignes.toStdString();
    // This wording belongs to a failed print; finding it here would send whoever reads the log
    // after the wrong cause.
    EXPECT_FALSE(lignes.contains(QStringLiteral("lors de l'impression de la balance"))) << lignes.toStdString();
}

// The balance's print failing: the user is told (not only the log), the log says the print failed
// (516), and the flag stays "N".
TEST_F(Menu, APrintThatFailsIsToldAndLogged) {
    // The counterpart of the locked flag: here the preview itself throws, so the log must carry
    // the print's message, the very one that must be absent in the other case.
    Passation(kCollege, "C");
    Ecriture(kCollege, 7, 2, "10");
    SetApercuPassation([](qor::report::Report&) { throw qor::EQorError(QStringLiteral("Imprimante indisponible")); });
    qor::TServerLog& log = poste.dm->ServerLogClient();
    log.SetFileName(dossier.filePath(QStringLiteral("ledrin.log")));
    log.SetActive(true);
    boite.Clear();
    ImprimerBalancePassation(1);
    // The log is closed before its file is read back.
    log.SetActive(false);
    SetApercuPassation(Apercu());
    ASSERT_FALSE(boite.Messages().empty());
    EXPECT_TRUE(boite.Last().text.contains(QStringLiteral("Imprimante indisponible"))) << boite.Last().text.toStdString();
    EXPECT_EQ(Texte("SELECT BALANCE_GENERALE FROM PASSATIONS"), "N");
    const QString lignes = qor::log::LogFile(log.LogFilePath()).ReadLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lignes.contains(QStringLiteral("lors de l'impression de la balance"))) << lignes.toStdString();
}

}  // namespace
