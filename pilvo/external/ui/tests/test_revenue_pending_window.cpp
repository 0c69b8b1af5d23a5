// "Recettes externes en attente" and its detail as a user drives them, opened by the program's
// action: the list with its selections and the "&Valider" rule; an invoice of 1 000 charged to a
// reversal order with 600 left split 600 / 400 and the order realised by 600, shown again with 600
// left, then given back when put on the current budget; a credit note of 0 saved without documents;
// a read-only user may look and never write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "db/testing/books_balanced.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "pilvo/external/ui/pay_reception_wizard.h"
#include "pilvo/external/ui/revenue_pending_window.h"
#include "pilvo/external/ui/tests/support_windows.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_revenue.h"
#include "platform/report/report.h"
#include "framework/tools.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// The application lives to the process's end: the main window's menus and the picker's styles
// outlive any static destruction order.
void app() { qor::testing::EnsureApplication("test_revenue_pending_window"); }

// Reception 1: F1 (100 on line 986501) with its credit note of 10 and one of 0; F2 (1 000, to modify)
// of the debtor GRETA, who has the reversal order 986901 of 1 000 realised 400.
void Documents() {
    // A general service: the picker offers it its accounts.
    Sql(QStringLiteral("UPDATE SERVICES_REFERENCES SET TYPE_SERVICE = 'G' WHERE SERVICE_REFERENCE_ID = 986001"));
    Sql(QStringLiteral("UPDATE DOMAINES SET RESERVE = 'N' WHERE ETABLISSEMENT_ID = '0750086R'"));
    Sql(QStringLiteral("UPDATE ACTIVITES SET RESERVE = 'N' WHERE ETABLISSEMENT_ID = '0750086R'"));
    Sql(QStringLiteral("UPDATE COMPTES_REFERENCES SET RESERVE = 'N' WHERE COMPTE_REFERENCE_ID BETWEEN 986201 AND 986203"));
    Sql(QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES "
                       "(986601, '0750086R', 'RE', 1, 'N')"));
    Sql(QStringLiteral(
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, RECEPTION_ID, ETAT, DEBITEUR, "
        "SERVICE, DOMAINE, COMPTE_CL7, NB_PIECES) VALUES (986701, '0750086R', 'F1', 100, 986601, 'A', 'LYCEE', 'FC', "
        "'STAGE', '98661', 1), (986702, '0750086R', 'F2', 1000, 986601, 'M', 'GRETA', 'FC', 'STAGE', '98661', 1)"));
    Sql(QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, FACTURE_EXT_ID, "
                       "MONTANT, DEPASSEMENT) VALUES (986801, 986501, 986701, 100, 'N')"));
    Sql(QStringLiteral("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, RECETTE_IMPUTATION_ID, RECEPTION_ID, NUMERO, MONTANT, "
                       "ETAT, NB_PIECES) VALUES (986711, 986801, 986601, 1, 10, 'A', 1), (986712, 986801, 986601, 2, 0, "
                       "'A', 0)"));
    Sql(QStringLiteral("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, NO_ORDRE, "
                       "NO_BORDEREAU, MONTANT, MONTANT_REALISE, DEBITEUR, IMPUTATION_ID) VALUES (986901, '0750086R', 7, "
                       "12, 3, 1000, 400, 'GRETA', 986503)"));
}

QString Lignes() {
    return Texte(QStringLiteral(
        "SELECT CONCAT((SELECT CAST(MONTANT_REALISE AS SIGNED) FROM RECETTES_EXTOURNES WHERE RECETTE_EXTOURNE_ID = 986901), ' ', "
        "COALESCE((SELECT GROUP_CONCAT(CONCAT(COALESCE(A.CODE, ''), '=', CAST(RI.MONTANT AS SIGNED), RI.DEPASSEMENT) ORDER BY "
        "RI.RECETTE_IMPUTATION_ID) FROM RECETTES_IMPUTATIONS RI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = "
        "RI.IMPUTATION_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE RI.FACTURE_EXT_ID = 986702), "
        "'-'), ' ', (SELECT ETAT FROM FACTURES_EXT WHERE FACTURE_EXT_ID = 986702))"));
}

// An amount as the program shows it.
std::string M(int unites) {
    return MontantToStr(Currency::fromUnits(unites)).toStdString();
}

class FenetresRecettesExternes : public FenetresExternes {
  protected:
    void SetUp() override {
        app();
        Preparer(Documents);
    }
    // The list the program's action opens.
    TfrmVisuRecExtEnAttente* Ouvrir(TMainForm& form) {
        RegisterExternalWindows();
        form.Executer(QStringLiteral("ActionRecExtEnAttente"));
        for (QMdiSubWindow* s : form.MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmVisuRecExtEnAttente*>(s->widget())) return w;
        return nullptr;
    }
    // Moves the list to a document.
    static void Aller(TfrmVisuRecExtEnAttente& w, const char* champ, qlonglong id) {
        w.Module().qrGrilleVisu.LocateRow(QString::fromLatin1(champ), db::Value(id));
    }
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetresRecettesExternes, TheActionOpensTheListWithItsSelections) {
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente* w = Ouvrir(form);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Recettes externes en attente");
    auto& q = w->Module().qrGrilleVisu;
    QStringList lignes;
    for (q.First(); !q.Eof(); q.Next())
        lignes << q.FieldByName(QStringLiteral("NUM_FAC")).AsString() + QLatin1Char('/') +
                      q.FieldByName(QStringLiteral("NUM_AV")).DisplayText() + QLatin1Char('/') +
                      q.FieldByName(QStringLiteral("MONTANT")).DisplayText() + QLatin1Char('/') +
                      q.FieldByName(QStringLiteral("ETAT")).AsString();
    EXPECT_EQ(lignes.join(QLatin1Char(' ')).toStdString(),
              "F1//" + M(100) + "/Admis F1/1/" + M(10) + "/Admis F1/2/" + M(0) + "/Admis F2//" + M(1000) + "/A modifier");
    // An invoice to modify keeps the validation closed.
    EXPECT_FALSE(w->ActionValider->isEnabled());
    // "Im&primer..." previews the list as selected.
    int apercus = 0;
    w->SetApercu([&](report::Report&) { ++apercus; });
    w->Print();
    EXPECT_EQ(apercus, 1);
    EXPECT_TRUE(w->ActionModifier->isEnabled());
    // "Sur extourne" / "Oui": nothing is charged yet.
    w->cbSelection->setCurrentIndex(5);
    ASSERT_EQ(w->cbSearch->count(), 2);
    EXPECT_EQ(w->cbSearch->currentText().toStdString(), "0 - Oui");
    EXPECT_TRUE(q.IsEmpty());
    // "Une facture": F1 and its credit notes.
    w->cbSelection->setCurrentIndex(1);
    EXPECT_EQ(w->cbSearch->itemText(0).toStdString(), "F1 - LYCEE");
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(w->ActionValider->isEnabled());  // a selection other than "L'ensemble"
    form.FermerFenetres();
}

TEST_F(FenetresRecettesExternes, AnInvoiceOnAReversalOrderIsSplitThenGivenBack) {
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente* w = Ouvrir(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, "FACTURE_EXT_ID", 986702);
    QString reste, lignes;
    int vus = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailRecetteExterne&>(d);
        ++vus;
        if (vus == 1) {
            EXPECT_FALSE(f.cbSurExtourne->isChecked());
            f.cbSurExtourne->click();
            EXPECT_EQ(f.cbDebiteur->currentText().toStdString(), "GRETA");
            f.cbOrdre->setCurrentIndex(0);
            EXPECT_EQ(f.lbBordereau->text().toStdString(), "3 - 12");
        }
        reste = f.lbReste->text();
        QStringList l;
        for (int r = 0; r < f.grLignes->rowCount(); ++r)
            l << f.grLignes->item(r, 0)->text() + QLatin1Char('=') + f.grLignes->item(r, 1)->text();
        lignes = l.join(QLatin1Char(';'));
        if (vus == 2) {
            // Back on the current budget, on the line of the received codes.
            f.cbSurExtourne->click();
            EXPECT_TRUE(f.RCBCImp->isVisibleTo(&f));
            EXPECT_NE(f.RCBCImp->GetCompteItem(), nullptr);
        }
        f.btOK->click();
        return f.result();
    });
    w->Modify();
    EXPECT_EQ(reste.toStdString(), M(600));
    EXPECT_EQ(lignes.toStdString(), "FC - OP-N-1 - 0PAR- - 98661=" + M(600) + ";FC - OP-N-1 - 0PEXP - 98661=" + M(400) +
                                       ";Total=" + M(1000));
    // The excess is told, then that its line (not opened yet) has no forecast for it.
    ASSERT_GE(box.Messages().size(), 2u);
    EXPECT_TRUE(box.Messages()[box.Messages().size() - 2].text.startsWith(QStringLiteral("Attention : ")));
    EXPECT_EQ(box.Last().text.toStdString(), "ATTENTION : dépassement des prévisions de recettes de la ligne budgétaire");
    EXPECT_EQ(Lignes().toStdString(), "1000 0PAR-=600N,0PEXP=400O A");
    // Opened again: the invoice's own share is not counted as taken by others.
    Aller(*w, "FACTURE_EXT_ID", 986702);
    w->Modify();
    EXPECT_EQ(vus, 2);
    EXPECT_EQ(reste.toStdString(), M(600));
    EXPECT_EQ(lignes.toStdString(), "FC - OP-N-1 - 0PAR- - 98661=" + M(600) + ";FC - OP-N-1 - 0PEXP - 98661=" + M(400) +
                                       ";Total=" + M(1000));
    EXPECT_EQ(Lignes().toStdString(), "400 =1000N A");
    qor::testing::ExpectBooksBalanced(Base());
    form.FermerFenetres();
}

TEST_F(FenetresRecettesExternes, ACreditNoteOfZeroNeedsNoDocumentAndWritesNothing) {
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente* w = Ouvrir(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, "AVOIR_EXT_ID", 986712);
    bool ferme = false;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailRecetteExterne&>(d);
        EXPECT_FALSE(f.cbSurExtourne->isVisibleTo(&f));
        EXPECT_FALSE(f.sePieces->isEnabled());
        f.edCommentaire->setText(QStringLiteral("rien"));
        f.btOK->click();
        ferme = f.result() == QDialog::Accepted;
        return f.result();
    });
    w->Modify();
    EXPECT_TRUE(ferme);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NB_PIECES, COALESCE(COMMENTAIRE, '-')) FROM AVOIRS_EXT WHERE "
                                   "AVOIR_EXT_ID = 986712"))
                  .toStdString(),
              "0-");
    // A credit note with an amount asks for its documents.
    Aller(*w, "AVOIR_EXT_ID", 986711);
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailRecetteExterne&>(d);
        f.sePieces->setValue(0);
        f.btOK->click();
        EXPECT_EQ(box.Last().text.toStdString(), "Le nombre de pièces jointes doit être supérieur à zéro.");
        f.sePieces->setValue(2);
        f.btOK->click();
        return f.result();
    });
    w->Modify();
    EXPECT_EQ(Texte(QStringLiteral("SELECT NB_PIECES FROM AVOIRS_EXT WHERE AVOIR_EXT_ID = 986711")).toStdString(), "2");
    form.FermerFenetres();
}

// Received revenues are validated, never added or deleted here, whatever the access mode.
TEST_F(FenetresRecettesExternes, NoModeOffersToAddOrDelete) {
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente::Ouvrir(QString(), fmReadOnly);
    TfrmVisuRecExtEnAttente* w = FindChildWindow<TfrmVisuRecExtEnAttente>();
    ASSERT_NE(w, nullptr);
    for (TFormMode mode : {fmReadWrite, fmReadOnly, fmReadWrite}) {
        w->SetFormMode(mode);
        EXPECT_FALSE(w->ActionAjouter->isVisible()) << mode;
        EXPECT_FALSE(w->ActionSupprimer->isVisible()) << mode;
        EXPECT_EQ(w->ActionModifier->isVisible(), mode == fmReadWrite) << mode;
    }
}

TEST_F(FenetresRecettesExternes, AReadOnlyUserLooksAndNeverWrites) {
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente::Ouvrir(QString(), fmReadOnly);
    TfrmVisuRecExtEnAttente* w = FindChildWindow<TfrmVisuRecExtEnAttente>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ActionModifier->isVisible() && w->ActionModifier->isEnabled());
    EXPECT_FALSE(w->ActionValider->isEnabled());
    int ouverts = 0;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailRecetteExterne&>(d);
        ++ouverts;
        EXPECT_FALSE(f.btSuivant->isVisible());
        EXPECT_FALSE(f.RCBCImp->isEnabled());
        f.sePieces->setValue(9);
        f.btOK->click();
        return f.result();
    });
    Aller(*w, "FACTURE_EXT_ID", 986701);
    w->Modify();  // refused in the handler: no dialog
    EXPECT_EQ(ouverts, 0);
    w->View();
    EXPECT_EQ(ouverts, 1);
    w->ActionValiderExecute();  // refused in the handler: no wizard
    EXPECT_EQ(Texte(QStringLiteral("SELECT NB_PIECES FROM FACTURES_EXT WHERE FACTURE_EXT_ID = 986701")).toStdString(), "1");
    form.FermerFenetres();
}

TEST_F(FenetresRecettesExternes, NextSavesAndShowsTheFollowingDocument) {
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente* w = Ouvrir(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, "FACTURE_EXT_ID", 986701);
    QStringList vus;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailRecetteExterne&>(d);
        vus << f.edFacture->text() + QLatin1Char('/') + f.edAvoir->text();
        f.edCommentaire->setText(QStringLiteral("vu"));
        f.btSuivant->click();
        vus << f.edFacture->text() + QLatin1Char('/') + f.edAvoir->text();
        f.btAnnuler->click();
        return f.result();
    });
    w->Modify();
    EXPECT_EQ(vus.join(QLatin1Char(' ')).toStdString(), "F1/ F1/1");
    // The invoice was saved on its own line before the next document showed.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(F.COMMENTAIRE, ' ', RI.IMPUTATION_ID) FROM FACTURES_EXT F JOIN "
                                   "RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID WHERE "
                                   "F.FACTURE_EXT_ID = 986701"))
                  .toStdString(),
              "vu 986501");
    EXPECT_TRUE(Texte(QStringLiteral("SELECT COALESCE(COMMENTAIRE, '') FROM AVOIRS_EXT WHERE AVOIR_EXT_ID = 986711"))
                    .isEmpty());
    qor::testing::ExpectBooksBalanced(Base());
    form.FermerFenetres();
}

TEST_F(FenetresRecettesExternes, ACreditNoteOnAReversalOrderIsNotOpened) {
    Sql(QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, FACTURE_EXT_ID, "
                       "MONTANT, RECETTE_EXTOURNE_ID, DEPASSEMENT) VALUES (986802, 986503, 986702, 600, 986901, 'N')"));
    Sql(QStringLiteral("UPDATE FACTURES_EXT SET ETAT = 'A' WHERE FACTURE_EXT_ID = 986702"));
    Sql(QStringLiteral("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, RECETTE_IMPUTATION_ID, RECEPTION_ID, NUMERO, MONTANT, "
                       "ETAT, NB_PIECES) VALUES (986713, 986802, 986601, 1, 20, 'A', 1)"));
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente* w = Ouvrir(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, "AVOIR_EXT_ID", 986713);
    EXPECT_EQ(w->Module().qrGrilleVisu.FieldByName(QStringLiteral("EXTOURNE")).AsString().toStdString(), "Oui");
    int vus = 0;
    SetExecuteurDialogue([&](QDialog&) { return ++vus, QDialog::Rejected; });
    w->Modify();
    EXPECT_EQ(vus, 0);
    EXPECT_EQ(box.Last().text.toStdString(),
              "Il n'est pas possible de modifier un avoir qui porte sur une recette d'extourne.");
    // Every document is admitted: the validation opens on "L'ensemble".
    EXPECT_TRUE(w->ActionValider->isEnabled());
    form.FermerFenetres();
}

// A domain or activity code typed in the detail's picker that names none: its creation is offered,
// and the activities a document may not create are refused before any dialog opens.
TEST_F(FenetresRecettesExternes, AnUnknownCodeTypedInTheDetailOffersItsCreation) {
    Sql(QStringLiteral("DELETE FROM ACTIVITES WHERE ACTIVITE_ID = 986901"));
    Sql(QStringLiteral("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI, RESERVE) VALUES "
                       "(986901, '0750086R', '0CAP-', 'Capital', 'O', 'N')"));
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente* w = Ouvrir(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, "FACTURE_EXT_ID", 986701);
    const auto nombre = [](const char* table) {
        return Texte(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ETABLISSEMENT_ID = '0750086R'").arg(QLatin1String(table)));
    };
    const QString domaines = nombre("DOMAINES"), activites = nombre("ACTIVITES");
    SetExecuteurDialogue([&](QDialog& d) {
        auto* f = dynamic_cast<TfrmDetailRecetteExterne*>(&d);
        if (!f) {
            ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        const struct {
            const char* code;
            const char* message;
        } refus[] = {
            {"0CAP-01", "Vous ne pouvez pas subdiviser les activités suivantes : [0CAP-] et [0PAR-] ."},
            {"1ETAT", "Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."},
        };
        for (const auto& r : refus) {
            box.Clear();
            box.QueueAnswer(mrYes);
            f->CreerActivite(QString::fromUtf8(r.code));
            EXPECT_EQ(box.Messages().size(), 2u) << r.code;
            EXPECT_EQ(box.Messages().front().text, QStringLiteral("Ce code activité n'existe pas, voulez-vous le créer\u00A0?"));
            EXPECT_EQ(box.Last().text, QString::fromUtf8(r.message)) << r.code;
        }
        // Declined: nothing opens.
        box.Clear();
        box.QueueAnswer(mrNo);
        f->CreerDomaine(QStringLiteral("NOUV"));
        EXPECT_EQ(box.Last().text, QStringLiteral("Ce code domaine n'existe pas, voulez-vous le créer\u00A0?"));
        f->btAnnuler->click();
        return f->result();
    });
    w->Modify();
    EXPECT_EQ(nombre("DOMAINES"), domaines);
    EXPECT_EQ(nombre("ACTIVITES"), activites);
    qor::testing::ExpectBooksBalanced(Base());
    form.FermerFenetres();
}

namespace {
// Another workstation's revenue entry realising 300 of the reversal order `ordre` of GRETA or TIERS on
// the FC reversal line, still waiting for its revenue order.
void RecetteSurExtourne(std::int64_t ordre, const char* debiteur) {
    Poste autre;
    qor::pilvo::reversals::TdmDetailRecExtourne dm(*autre.dm, Contexte(), qor::pilvo::TRestrictions());
    qor::pilvo::reversals::TComboExtourne o;
    o.id = ordre;
    o.montant = Currency::fromUnits(1000);
    o.montantRealise = Currency::fromUnits(400);
    o.imputationId = 986503;
    o.serviceId = 986101;
    o.domaineId = 986402;
    o.activiteId = 986451;
    o.compteId = 986301;
    qor::pilvo::TRecetteSaisie rec;
    rec.debiteur = QString::fromLatin1(debiteur);
    rec.nbPieces = 1;
    rec.reference = QStringLiteral("Stage");
    rec.SetID(QStringLiteral("-1"));
    qor::pilvo::reversals::TdmDetailRecExtourne::Repartir(rec, o, Currency::fromUnits(300), dm.GetDomAct(), 2);
    const auto r = qor::pilvo::SauverAvecReprises<qor::EDBMAJDeadLock>(*autre.dm, 3, [&] { dm.InsererRecette(rec); });
    ASSERT_EQ(r.issue, qor::pilvo::IssueSauvegarde::Sauvee) << r.message.toStdString();
}
}  // namespace

// Charging F2 (GRETA) to a reversal order offers only the orders of the continuing-education service
// that no pending revenue entry holds: not GRETA's order on another service, nor TIERS, whose only
// order an entry without revenue order holds. An order an entry takes while the dialog is open is
// refused by the save, nothing written.
TEST_F(FenetresRecettesExternes, OnlyTheFreeContinuingEducationReversalOrdersAreOffered) {
    Sql(QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, COMPTE_ID, BUDGETISE) VALUES "
                       "(986504, 986102, 986401, 986301, 0)"));
    Sql(QStringLiteral("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, NUMERO, NO_ORDRE, "
                       "NO_BORDEREAU, MONTANT, MONTANT_REALISE, DEBITEUR, IMPUTATION_ID) VALUES "
                       "(986902, '0750086R', 8, 13, 3, 500, 0, 'GRETA', 986504), "
                       "(986903, '0750086R', 9, 14, 3, 1000, 400, 'TIERS', 986503)"));
    RecetteSurExtourne(986903, "TIERS");
    TMainForm form(pilvo::Program());
    TfrmVisuRecExtEnAttente* w = Ouvrir(form);
    ASSERT_NE(w, nullptr);
    Aller(*w, "FACTURE_EXT_ID", 986702);
    QStringList debiteurs, ordres;
    bool ferme = true;
    SetExecuteurDialogue([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmDetailRecetteExterne&>(d);
        f.cbSurExtourne->click();
        for (int i = 0; i < f.cbDebiteur->count(); ++i) debiteurs << f.cbDebiteur->itemText(i);
        for (int i = 0; i < f.cbOrdre->count(); ++i) ordres << f.cbOrdre->itemText(i);
        f.cbOrdre->setCurrentIndex(0);
        RecetteSurExtourne(986901, "GRETA");
        f.btOK->click();
        ferme = f.result() == QDialog::Accepted;
        f.reject();
        return f.result();
    });
    w->Modify();
    EXPECT_EQ(debiteurs, QStringList{QStringLiteral("GRETA")});
    EXPECT_EQ(ordres, QStringList{QStringLiteral("7 : FC - 98661")});
    EXPECT_FALSE(ferme);
    EXPECT_EQ(box.Last().text.toStdString(), "Cette recette d'extourne est déjà imputée par une recette en attente d'ordre de recette.");
    EXPECT_EQ(Lignes().toStdString(), "700 - M");
    form.FermerFenetres();
}
