// The receipts' windows as the régisseur drives them: a receipt entered with an amount typed with a
// comma and a line on a receivable, saved and listed; the receipt dialog's refusals in their order
// (drawer, means, amount, lines that do not add up: 50 against 30 + 15); the line dialog's proposed
// amounts (40 after 60), the six characters kept for the next line, the external flag a receivable's
// origin decides, the lines kept in nature order; a line of a receipt changed by another user does
// not open; a receipt on a slip is neither changed nor deleted from the list, a deletion gives back
// every cumulative; the filters and the print.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QProcess>

#include <QApplication>
#include <QRegularExpression>
#include <functional>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTest>
#include <QAbstractItemView>

#include "db/testing/books_balanced.h"
#include "framework/ui/tests/entry_abandon_check.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/bank_windows.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "vavuv/receipts/ui/receipt_windows.h"
#include "vavuv/closing/day_validation.h"
#include "vavuv/closing/ui/day_validation_wizard.h"
#include "vavuv/closing/deposit_slips.h"
#include "vavuv/expenses/tests/pdf_texte.h"
#include "vavuv/receptions/tests/support_creances.h"
#include "vavuv/receptions/tests/support_demo.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/vavuv_program.h"
#include "framework/ui/tests/amount_typing.h"
#include "framework/ui/tests/support_application.h"

using namespace regies_test;
using namespace qor::vavuv::receipts;

namespace {

// Called first by the fixture's SetUp and by the demonstration test, because both build widgets
// and qApp has to point to an application by then.
QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

// Whole currency units. Currency counts in ten-thousandths, so M(40) equals a raw value of 400000.
Currency M(int n) { return Currency::fromUnits(n); }
// Fixed identifiers let a test change one means of payment by SQL without looking it up first.
constexpr long long kNum = 993201, kChq = 993202;
// The numbers are thirteen characters long, which is how ligne() below recognises a receivable.
// The fifth character, 2 or 4, is the same as the ORIGINE given to the row in SetUp.
const QString kA = QStringLiteral("2018200000001"), kB = QStringLiteral("2018200000002"), kExt = QStringLiteral("2018400000004");

// Puts a line through the line dialog the way the cashier does: on a receivable (its number) or
// on a nature with a reference; `montant` empty keeps the proposed amount.
void ligne(TfrmDetailSaisieRecette& r, const QString& creanceOuNature, const QString& montant = QString(),
           const QString& reference = QStringLiteral("CANTINE"), bool appliquer = false) {
    // The handler is installed before OuvrirLigne, which calls it in place of the dialog's own
    // loop. It captures this function's arguments by reference, so a test that opens another line
    // itself sets its own handler first.
    r.executerLigne = [&](TfrmDetailLigneRecetteVavuv& l) {
        // Thirteen characters mean a receivable's number; a shorter text such as "REPAS" is the
        // beginning of a nature.
        if (creanceOuNature.size() == 13) {
            l.rbAvecCreance->click();
            l.cbNumero->setEditText(creanceOuNature);
        } else {
            l.rbSansCreance->click();
            // The box shows the code followed by the label, so a match on the beginning finds the
            // nature from its code alone.
            l.cbNatureRecette->setCurrentIndex(l.cbNatureRecette->findText(creanceOuNature, Qt::MatchStartsWith));
            l.edRefEnc->setText(reference);
        }
        // The amount is set last, so that it replaces whatever the dialog proposed; left out, the
        // proposal is what gets entered.
        if (!montant.isEmpty()) l.edMontant->setText(montant);
        (appliquer ? l.BtAppliquer : l.btOk)->click();
        return 0;
    };
    // Adding a line runs the handler above before this call returns, so the receipt's lines can be
    // read straight after ligne().
    r.OuvrirLigne(qor::fmAjout);
}

// Chooses the means by the beginning of its text. With an unknown code findText gives -1, which
// leaves the box with nothing chosen.
void moyen(TfrmDetailSaisieRecette& r, const char* code) {
    r.cbMoyenReglement->setCurrentIndex(r.cbMoyenReglement->findText(QLatin1String(code), Qt::MatchStartsWith));
}

// Gives the windows a cash office with two means of payment, cash without a slip and cheques with
// one, and three receivables of 100 with nothing collected. The message dialog is scripted, so
// tests queue answers and read what was said.
class FenetresRecettes : public CreancesBase {
  protected:
    // box is declared before scope because scope refers to it and members are destroyed in reverse
    // order. The pointer lets SetUp and TearDown decide when messages start and stop being
    // intercepted.
    qor::ScriptedMessageDialog box;
    std::unique_ptr<qor::ScopedMessageDialog> scope;
    void SetUp() override {
        app();
        CreancesBase::SetUp();
        scope = std::make_unique<qor::ScopedMessageDialog>(box);
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        qor::NbDecimales = 2;
        RegieCourante() = regie();
        // %3 appears twice on purpose, the same identifier serving for two columns. Cash posts to
        // account 531 and cheques to 5112, the accounts the cumulatives are later read on.
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, VAVUV_COMPTE_ID, "
                           "CODE, LIBELLE, EDITER_BORDEREAUX, ACTIF, MOYEN_REGLEMENT_REFERENCE_ID) VALUES (%1, %3, %3, %4, 'NUM', "
                           "'Numéraire', 'N', 'O', 'NUMER'), (%2, %3, %3, %5, 'CHQ', 'Chèques', 'O', 'O', 'CBENC')")
                .arg(kNum).arg(kChq).arg(kRegie).arg(Compte(531)).arg(Compte(5112)));
        // A and B of a receipt origin, nothing collected; an external receipt of 100.
        for (const auto& [numero, origine, nature] :
             {std::tuple{kA, "2", 993101}, std::tuple{kB, "2", 993101}, std::tuple{kExt, "4", 993102}})
            Sql(QStringLiteral("INSERT INTO CREANCES_REGIES (CREANCE_VAVUV_ID, VAVUV_ID, NATURE_RECETTE_VAVUV_ID, NUMERO, ORIGINE, MONTANT, "
                               "MONTANT_REALISE, MONTANT_REALISE_RECU, REFERENCE, TRIMESTRE) VALUES (%1, %2, %3, '%4', '%5', 100, 0, 0, "
                               "'REF %4', '0')")
                    .arg(993300 + numero.right(1).toInt()).arg(kRegie).arg(nature).arg(numero, QLatin1String(origine)));
    }
    void TearDown() override {
        // Undoes SetUp from the end: messages are no longer intercepted, then the globals are
        // cleared, and the base fixture goes last because the data module belongs to it.
        scope.reset();
        RegieCourante() = TVavuv();
        qor::SetDmMain(nullptr);
        CreancesBase::TearDown();
    }
    // The day validated through its wizard, its documents not printed.
    void validerLaJournee() {
        qor::vavuv::closing::TfrmAssistantValiJournee v;
        // The two callbacks that answer false decline the documents, so the wizard reaches its end
        // without printing.
        v.SetDocuments(qor::vavuv::closing::TDocumentsJournee{[] { return false; }, {}, [] { return false; }, {}});
        // The wizard's order is kept: preliminary checks, preparation, next page, end. A failed
        // ASSERT leaves this helper but not the test, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(v.DataModule().ControlerPrealables());
        ASSERT_TRUE(v.Preparer());
        v.btNextClick();
        v.btEndClick();
        ASSERT_EQ(v.lbResultat->text(), QStringLiteral("La validation de journée est correctement effectuée."))
            << (box.Messages().empty() ? std::string() : box.Last().text.toStdString());
    }
    // Gives the amount collected, with four decimals, followed directly by the used flag:
    // "100.5000O" once 100.50 has been collected, "0.0000N" when everything has been given back.
    static QString creance(const QString& numero) {
        return Texte(QStringLiteral("SELECT CONCAT(MONTANT_REALISE, UTILISEE) FROM CREANCES_REGIES WHERE NUMERO = '%1'").arg(numero));
    }
    // Lists the accounts whose debit or credit is not zero, as number:debit/credit. GROUP_CONCAT
    // gives NULL over no rows; COALESCE turns that into an empty text, so "nothing posted"
    // compares equal to QString().
    static QString cumuls() {
        return Texte(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(NUMERO, ':', DEBIT, '/', CREDIT) ORDER BY NUMERO), '') FROM "
                                    "REGIES_COMPTES WHERE VAVUV_ID = %1 AND (DEBIT <> 0 OR CREDIT <> 0)").arg(kRegie));
    }
};

}  // namespace

TEST_F(FenetresRecettes, AReceiptEnteredWithACommaIsSavedPostedAndListed) {
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadWrite);
    // -1 means that the list has no current receipt, which is also why changing and printing are
    // greyed here.
    EXPECT_EQ(w.GetIdCourant(), -1);
    EXPECT_TRUE(w.ActionAjouter->isEnabled());
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    EXPECT_FALSE(w.ActionImprimer->isEnabled());
    // Runs in place of the dialog's loop. The list passes a plain QDialog, and the static_cast
    // relies on it being the receipt dialog.
    w.executer = [&](QDialog& d) {
        auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Création d'une Recette régisseur"));
        // isVisibleTo asks whether the button would show once its dialog does, so the check holds
        // even if the dialog is not on screen.
        EXPECT_TRUE(r.BtAppliquer->isVisibleTo(&r));
        r.edMontant->setText(QStringLiteral("100,50"));
        r.cbTireur->setEditText(QStringLiteral("DUPONT JEAN-CHRISTOPHE DE LA MOTTE"));  // 34 typed, 30 kept
        moyen(r, "NUM");
        EXPECT_TRUE(r.edTotalNumeraire->isVisibleTo(&r));  // cash: the till's balance shown
        EXPECT_FALSE(r.gbBordereau->isEnabled());
        // Above what is left on A: asked (538), Yes goes on.
        box.QueueAnswer(qor::mrYes);
        // The receivable has 100 left and the line asks for 100.50. The question comes from the
        // click on OK inside ligne(), so its answer had to be queued beforehand.
        ligne(r, kA, QStringLiteral("100,50"));
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Le montant est supérieur au reste à réaliser de la créance."))) << qPrintable(box.Last().text);
        EXPECT_EQ(box.Last().defaultButton, std::optional<qor::TMsgDlgBtn>(qor::mbNo));  // Enter alone says no
        EXPECT_EQ(r.sgLignesRecette->rowCount(), 1) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
        // ASSERT cannot be used in a lambda that returns a value, so a plain return protects the
        // item(0, 1) below, which would be null without a row.
        if (r.sgLignesRecette->rowCount() != 1) return 0;
        EXPECT_EQ(r.sgLignesRecette->item(0, 1)->text(), kA);
        // 1005000 ten-thousandths are 100.50: the comma was read as a decimal separator and not
        // dropped.
        EXPECT_EQ(r.TotalLignes(), Currency::fromRaw(1005000));
        r.btOk->click();
        EXPECT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
        return 0;
    };
    w.ActionAjouter->trigger();
    // Fatal on purpose: the texts read next assume exactly one receipt.
    ASSERT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO, '|', TIREUR, '|', MONTANT, '|', BORDEREAU) FROM RECETTES_REGIES WHERE VAVUV_ID = %1")
                        .arg(kRegie)),
              QStringLiteral("1|DUPONT JEAN-CHRISTOPHE DE LA M|100.5000|N"));
    EXPECT_EQ(creance(kA), QStringLiteral("100.5000O"));
    // Cash is debited on 531 and the nature's account 700 credited with the same 100.50; no other
    // account moved.
    EXPECT_EQ(cumuls(), QStringLiteral("531:100.5000/0.0000,700:0.0000/100.5000"));
    EXPECT_GE(w.GetIdCourant(), 0);
    EXPECT_TRUE(w.ActionModifier->isEnabled());
    EXPECT_TRUE(w.ActionImprimer->isEnabled());
    qor::testing::ExpectBooksBalanced(Base());
}

// The day's validation empties the pending receipts' list open beside it, without "Actualiser".
TEST_F(FenetresRecettes, TheDaysValidationEmptiesTheOpenList) {
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadWrite);
    w.executer = [&](QDialog& d) {
        auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
        r.edMontant->setText(QStringLiteral("40"));
        r.cbTireur->setEditText(QStringLiteral("DUPONT"));
        moyen(r, "NUM");
        ligne(r, kA, QStringLiteral("40"));
        r.btOk->click();
        return 0;
    };
    w.ActionAjouter->trigger();
    // The list must hold the receipt before the validation, or finding it empty afterwards would
    // prove nothing.
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 1);
    ASSERT_NO_FATAL_FAILURE(validerLaJournee());
    // Delivers the events already posted, so that a refresh queued for the open list has taken
    // place before its rows are counted.
    QCoreApplication::sendPostedEvents();
    // An operation belongs to a validated day once its JOURNEE_ID is filled, so none may be left
    // without one. This checks the base, the next line the window.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1 AND JOURNEE_ID IS NULL").arg(kRegie)), 0);
    EXPECT_EQ(w.dsGrilleVisu->rowCount(), 0);
    // The validated day is taken away again so that it does not weigh on the dates of the tests
    // that follow.
    EffacerValidations();
}

// A working date before the last validated day is refused when a receipt is added, before anything
// is typed, and the message gives that day.
TEST_F(FenetresRecettes, AWorkingDateBeforeAValidatedDayIsRefusedBeforeTheReceiptIsTyped) {
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadWrite);
    // Counts the dialogs opened. It tells a refusal made before the dialog from one made at its
    // save, which the number of stored receipts alone could not do.
    int ouverts = 0;
    w.executer = [&](QDialog& d) {
        ++ouverts;
        auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
        r.edMontant->setText(QStringLiteral("40"));
        r.cbTireur->setEditText(QStringLiteral("DUPONT"));
        moyen(r, "NUM");
        ligne(r, kA, QStringLiteral("40"));
        r.btOk->click();
        return 0;
    };
    // The first receipt is dated the 16th and that day is validated. Going back to the 15th then
    // puts the working date one day before the last validated one.
    qor::DateTravail = QDate(2018, 6, 16);
    w.ActionAjouter->trigger();
    ASSERT_EQ(ouverts, 1);
    ASSERT_NO_FATAL_FAILURE(validerLaJournee());
    qor::DateTravail = QDate(2018, 6, 15);
    // Cleared so that the message read below can only come from the second attempt.
    box.Clear();
    w.ActionAjouter->trigger();
    EXPECT_EQ(ouverts, 1);  // no receipt dialog opened
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, QStringLiteral("La date de travail est antérieure à la date de dernière validation de journée. "
                                              "Dernière journée validée : 16/06/2018."));
    // The one receipt is the validated one of the 16th; the refused attempt stored nothing.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    EffacerValidations();
}

// The drawer and a line's reference stop at their columns' widths and say so.
TEST_F(FenetresRecettes, TextsLongerThanTheirColumnsAreStoppedWithAWord) {
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadWrite);
    const QString longue = QStringLiteral("association des parents d eleves du college");  // 43
    w.executer = [&](QDialog& d) {
        auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
        // Key events reach the field one character at a time, as real typing does. Of the 43
        // characters the first 30 stay, and the drawer's box also puts them in capitals.
        QTest::keyClicks(r.cbTireur->lineEdit(), longue);
        EXPECT_EQ(r.cbTireur->currentText(), longue.left(30).toUpper());
        // The limiter is looked up from the field it watches. The pointer is tested together with
        // its notice, so a field without a limiter fails the check instead of crashing the test.
        const qor::TLimiteSaisie* t = qor::TLimiteSaisie::De(r.cbTireur->lineEdit());
        EXPECT_TRUE(t && t->Avis() == QStringLiteral("Le tireur est limité à 30 caractères."));
        r.executerLigne = [&](TfrmDetailLigneRecetteVavuv& l) {
            l.rbSansCreance->click();
            QTest::keyClicks(l.edRefEnc, longue);
            // Same width as the drawer's, but the reference keeps its small letters.
            EXPECT_EQ(l.edRefEnc->text(), longue.left(30));
            const qor::TLimiteSaisie* e = qor::TLimiteSaisie::De(l.edRefEnc);
            EXPECT_TRUE(e && e->Avis() == QStringLiteral("La référence est limitée à 30 caractères."));
            return 0;
        };
        r.OuvrirLigne(qor::fmAjout);
        return 0;
    };
    w.ActionAjouter->trigger();
}

// Closing the receipt dialog with something typed asks first, "Non" (the default) keeping it; closing
// it untouched asks nothing. The close box, Escape and "Annuler" alike.
TEST_F(FenetresRecettes, ClosingATypedReceiptAsksFirst) {
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadWrite);
    // A new dialog is opened for each way of closing, so what was typed for one cannot influence
    // the next.
    for (const qor::testing::Fermeture f : qor::testing::kFermetures) {
        w.executer = [&](QDialog& d) {
            auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
            // The check receives the dialog, the field to type in, the cancel action, the typing
            // itself and a test that the text is still there. That last one expects capitals
            // because the drawer's field converts what is typed.
            qor::testing::ExpectClosingAsksFirst({r, r.cbTireur->lineEdit(), [&] { r.btAnnuler->click(); },
                                                  [&] { QTest::keyClicks(r.cbTireur->lineEdit(), QStringLiteral("dupont")); },
                                                  [&] { EXPECT_EQ(r.cbTireur->currentText(), QStringLiteral("DUPONT")); }},
                                                 f, box);
            return 0;
        };
        w.ActionAjouter->trigger();
    }
    // However the dialog was closed, with or without something typed, no receipt may have been
    // stored.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
}

// "99,995" typed in the receipt's amount and in its line's keeps 99.99, and 99.99 is what is stored.
TEST_F(FenetresRecettes, TypedAmountsKeepTheYearsDecimals) {
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadWrite);
    w.executer = [&](QDialog& d) {
        auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
        // Typed key by key, because the limit on decimals acts on typing. The third decimal is
        // dropped and not rounded: rounding 99.995 would give 100.00.
        qor::testing::TaperMontant(r.edMontant, QStringLiteral("99,995"));
        EXPECT_EQ(r.edMontant->GetValue(), qor::testing::Amount("99.99"));
        r.cbTireur->setEditText(QStringLiteral("MARTIN"));
        moyen(r, "NUM");
        r.executerLigne = [&](TfrmDetailLigneRecetteVavuv& l) {
            l.rbSansCreance->click();
            l.cbNatureRecette->setCurrentIndex(l.cbNatureRecette->findText(QStringLiteral("REPAS"), Qt::MatchStartsWith));
            l.edRefEnc->setText(QStringLiteral("CANTINE"));
            // The line has to lose the same decimal as the receipt; otherwise the two amounts
            // would differ and the save would be refused.
            qor::testing::TaperMontant(l.edMontant, QStringLiteral("99,995"));
            EXPECT_EQ(l.edMontant->GetValue(), qor::testing::Amount("99.99"));
            l.btOk->click();
            return 0;
        };
        r.OuvrirLigne(qor::fmAjout);
        r.btOk->click();
        EXPECT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
        return 0;
    };
    w.ActionAjouter->trigger();
    // Receipt and line are read together, so a difference between the two stored amounts would
    // show. The columns hold four decimals, hence 99.9900.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(R.MONTANT, '|', L.MONTANT) FROM RECETTES_REGIES R JOIN LIGNES_RECETTES_REGIES L "
                                   "ON L.RECETTE_VAVUV_ID = R.RECETTE_REGIE_ID WHERE R.VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("99.9900|99.9900"));
}

TEST_F(FenetresRecettes, TheReceiptDialogRefusesInItsOrderAndWritesNothing) {
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    // Built straight on the data module, without the list. The same dialog serves the whole table
    // below, so what one case fills in is still there for the next.
    TfrmDetailSaisieRecette r(dm, qor::fmAjout);
    struct Cas {
        const char *etape, *attendu;
    };
    // Each case adds one thing to the dialog and expects the complaint about the next one missing:
    // with a drawer given, the means is asked for, then the amount, then the lines' sum.
    const Cas cas[] = {{"nothing typed", "Le tireur doit être renseigné !"},
                       {"a drawer", "Le moyen de règlement doit être renseigné !"},
                       {"a means", "Le montant doit être strictement positif !"},
                       {"50 against 30 + 15",
                        "La somme des montants des lignes d'encaissement doit être égale au montant total de l'encaissement !"}};
    for (const Cas& c : cas) {
        const QString etape = QString::fromLatin1(c.etape);
        if (etape == QLatin1String("a drawer")) r.cbTireur->setEditText(QStringLiteral("MARTIN"));
        if (etape == QLatin1String("a means")) moyen(r, "NUM");
        // The last case sets the amount and two lines together: 30 + 15 makes 45, five short of
        // the 50 announced.
        if (etape.startsWith(QLatin1String("50"))) {
            r.edMontant->setText(QStringLiteral("50"));
            ligne(r, QStringLiteral("REPAS"), QStringLiteral("30"));
            ligne(r, QStringLiteral("REPAS"), QStringLiteral("15"));
            EXPECT_EQ(r.TotalLignes(), M(45));
        }
        // Emptied before the click, so that Last() is this case's refusal and not the previous
        // one.
        box.Clear();
        r.btOk->click();
        ASSERT_FALSE(box.Messages().empty()) << c.etape;
        EXPECT_EQ(box.Last().text, QString::fromUtf8(c.attendu)) << c.etape;
        EXPECT_NE(r.result(), qor::mrOk) << c.etape;
    }
    // Neither a receipt nor a posting may be left behind by the four refusals.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    EXPECT_EQ(cumuls(), QString());
}

TEST_F(FenetresRecettes, TheLineDialogProposesKeepsSixCharactersAndFollowsTheOrigin) {
    // The second nature's code becomes C so that B has a place between A and C in the order
    // checked at the end.
    Sql(QStringLiteral("UPDATE NATURES_RECETTES_REGIES SET CODE = 'C' WHERE NATURE_RECETTE_VAVUV_ID = 993102"));
    Sql(QStringLiteral("INSERT INTO NATURES_RECETTES_REGIES (NATURE_RECETTE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, CODE, LIBELLE, ACTIF) "
                       "VALUES (993104, %1, %2, 'A', 'Nature A', 'O'), (993105, %1, %2, 'B', 'Nature B', 'O')")
            .arg(kRegie).arg(Compte(700)));
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    TfrmDetailSaisieRecette r(dm, qor::fmAjout);
    r.edMontant->setText(QStringLiteral("100"));
    // 60 on A with "Appliquer": the next line proposes 40 and starts with A's first six characters.
    r.executerLigne = [&](TfrmDetailLigneRecetteVavuv& l) {
        // No line has been entered yet, so the proposal is the receipt's whole amount.
        EXPECT_EQ(l.MontantPropose(), M(100));
        l.rbAvecCreance->click();
        l.cbNumero->setEditText(kA);
        EXPECT_EQ(l.edResteARealiser->GetValue(), M(100));
        EXPECT_TRUE(l.cbRecetteExterne->isEnabled());  // origin "2": the cashier says
        l.edMontant->setText(QStringLiteral("60"));
        // "Appliquer" puts the line in and keeps the dialog open for the next. 100 less the 60
        // just entered leaves 40 to propose.
        l.BtAppliquer->click();
        // The six characters are "201820", the beginning the receivables' numbers share, so the
        // cashier has the end left to type.
        EXPECT_EQ(l.cbNumero->currentText(), kA.left(6));
        EXPECT_EQ(l.edMontant->GetValue(), M(40));
        // A is taken by the first line: not offered again.
        EXPECT_EQ(l.cbNumero->findText(kA), -1);
        // Origin "4" forces the external flag; the box is not the cashier's to change.
        l.cbNumero->setEditText(kExt);
        EXPECT_TRUE(l.cbRecetteExterne->isChecked());
        EXPECT_FALSE(l.cbRecetteExterne->isEnabled());
        EXPECT_EQ(l.cbCompte->text(), QStringLiteral("C - Nature CANT"));
        // The proposed 40 is accepted as it stands, which brings the two lines to the receipt's
        // 100.
        l.btOk->click();
        return 0;
    };
    r.OuvrirLigne(qor::fmAjout);
    // One line came from "Appliquer" and one from OK. The size is asserted first because the loop
    // below would pass on an empty list.
    ASSERT_EQ(r.Lignes().size(), 2u);
    for (const TLigneRecette& x : r.Lignes()) EXPECT_EQ(x.recetteExterne, x.numeroCreance == kExt) << qPrintable(x.numeroCreance);
    EXPECT_EQ(r.TotalLignes(), M(100));
    // Code B goes between A and C: the lines stay in nature order.
    ligne(r, QStringLiteral("A -"), QStringLiteral("1"));
    // These two lines take the total to 102, above the receipt's amount. That does not matter
    // here, since the dialog is not saved.
    ligne(r, QStringLiteral("B -"), QStringLiteral("1"));
    QStringList codes;
    for (const TLigneRecette& l : r.Lignes()) codes << l.code;
    EXPECT_EQ(codes, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("REPAS")}));
    // The grid must show the lines in the same order as Lignes(), since a row chosen in it stands
    // for the line at the same place.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.sgLignesRecette->item(i, 2)->text(), codes[i]);
}

TEST_F(FenetresRecettes, AStoredLineChangedElsewhereDoesNotOpenAndASlipKeepsTheReceipt) {
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    {
        TfrmDetailSaisieRecette r(dm, qor::fmAjout);
        r.edMontant->setText(QStringLiteral("60"));
        r.cbTireur->setEditText(QStringLiteral("LEROY"));
        moyen(r, "CHQ");
        EXPECT_TRUE(r.cbAEditer->isChecked());  // a slip means: "A éditer" ticked
        EXPECT_TRUE(r.cbAgencesBancaire->isEnabled());
        // With "A éditer" unticked the receipt goes on no slip, so the save below succeeds without
        // a cheque number, branch or town.
        r.cbAEditer->setChecked(false);
        EXPECT_FALSE(r.cbAgencesBancaire->isEnabled());
        ligne(r, kB, QStringLiteral("60"));
        r.btOk->click();
        ASSERT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
    }
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadWrite);
    // Without a current receipt the modification action would open nothing and the handler's
    // checks would not run.
    ASSERT_GE(w.GetIdCourant(), 0);
    // Opened for modification, the other user changes the line: it does not open, 240.
    bool ouverte = false;
    w.executer = [&](QDialog& d) {
        ouverte = true;
        auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
        EXPECT_FALSE(r.cbMoyenReglement->isEnabled());  // the means of a stored receipt stays
        EXPECT_EQ(r.edMontant->GetValue(), M(60));
        // The direct update plays the other user: the dialog has loaded 60 and the base now holds
        // 61, so the stored line no longer matches what is on screen.
        Sql(QStringLiteral("UPDATE LIGNES_RECETTES_REGIES SET MONTANT = 61 WHERE NUMERO_CREANCE = '%1'").arg(kB));
        r.sgLignesRecette->selectRow(0);
        bool ligneOuverte = false;
        // The handler merely records that it was called; the refusal has to come before the line
        // dialog runs.
        r.executerLigne = [&](TfrmDetailLigneRecetteVavuv&) {
            ligneOuverte = true;
            return 0;
        };
        box.Clear();
        r.OuvrirLigne(qor::fmModification);
        EXPECT_FALSE(ligneOuverte);
        EXPECT_EQ(box.Last().text, qor::dmMain()->GetMessageTexte(240));
        // The line goes back to 60 because the deletion at the end has to bring the receivable and
        // the accounts down to exactly zero.
        Sql(QStringLiteral("UPDATE LIGNES_RECETTES_REGIES SET MONTANT = 60 WHERE NUMERO_CREANCE = '%1'").arg(kB));
        return 0;
    };
    w.ActionModifier->trigger();
    EXPECT_TRUE(ouverte);
    // On a slip: the list offers neither Modifier nor Supprimer.
    Sql("INSERT IGNORE INTO BORDEREAUX_CHEQUES_REGIES (BORDEREAU_CHEQUE_VAVUV_ID) VALUES (993501)");
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET BORDEREAU_CHEQUE_VAVUV_ID = 993501 WHERE VAVUV_ID = %1").arg(kRegie));
    // The slip was set by SQL behind the window's back, so the list has to read the receipt again
    // before its actions can change.
    w.RefreshData();
    EXPECT_FALSE(w.ActionModifier->isEnabled());
    EXPECT_FALSE(w.ActionSupprimer->isEnabled());
    EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    // The receipt lets go of the slip before the slip is deleted, so no receipt is left pointing
    // to a row that is gone.
    Sql(QStringLiteral("UPDATE RECETTES_REGIES SET BORDEREAU_CHEQUE_VAVUV_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
    Sql("DELETE FROM BORDEREAUX_CHEQUES_REGIES WHERE BORDEREAU_CHEQUE_VAVUV_ID = 993501");
    // Deleted after the confirmation: every cumulative and the receivable back to nothing.
    w.RefreshData();
    box.QueueAnswer(qor::mrYes);
    w.ActionSupprimer->trigger();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    // All three traces of the 60 are checked: the receivable is unused again, no account keeps an
    // amount, and the list has no current row.
    EXPECT_EQ(creance(kB), QStringLiteral("0.0000N"));
    EXPECT_EQ(cumuls(), QString());
    EXPECT_EQ(w.GetIdCourant(), -1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(FenetresRecettes, TheFiltersListAndPrintTheChosenReceipts) {
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    // Two receipts share the amount 10 and two share the means CHQ, but not the same two. Each
    // filter below therefore gives a different pair.
    for (const auto& [tireur, montant, code] : {std::tuple{"DURAND", 10, "NUM"}, std::tuple{"MARTIN", 25, "CHQ"}, std::tuple{"ABEL", 10, "CHQ"}}) {
        TfrmDetailSaisieRecette r(dm, qor::fmAjout);
        r.edMontant->setText(QString::number(montant));
        r.cbTireur->setEditText(QLatin1String(tireur));
        moyen(r, code);
        r.cbAEditer->setChecked(false);
        ligne(r, QStringLiteral("REPAS"), QString::number(montant));
        r.btOk->click();
        ASSERT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
    }
    TfrmVisuRecetteRegisseur w;
    w.SetFormMode(qor::fmReadOnly);
    EXPECT_FALSE(w.ActionAjouter->isEnabled());
    EXPECT_TRUE(w.ActionVisualiser->isEnabled());
    // Viewed: nothing to change, but its line opens, in view.
    bool vue = false;
    // The same dialog opened for viewing. vue is set inside the line's handler, so checking it
    // afterwards proves that both dialogs opened.
    w.executer = [&](QDialog& d) {
        auto& r = static_cast<TfrmDetailSaisieRecette&>(d);
        EXPECT_FALSE(r.edMontant->isEnabled());
        EXPECT_FALSE(r.ActionAjouter->isEnabled());
        r.sgLignesRecette->selectRow(0);
        r.executerLigne = [&](TfrmDetailLigneRecetteVavuv& l) {
            vue = true;
            EXPECT_FALSE(l.btOk->isVisibleTo(&l));
            return 0;
        };
        r.OuvrirLigne(qor::fmVisualisation);
        return 0;
    };
    w.ActionVisualiser->trigger();
    EXPECT_TRUE(vue);
    // Reads the drawers from the grid's model at the time of the call, so one comparison checks
    // both which receipts are listed and their order.
    const auto tireurs = [&] {
        QStringList t;
        for (int i = 0; i < w.dsGrilleVisu->rowCount(); ++i) t << w.dsGrilleVisu->index(i, 2).data().toString();
        return t.join(QLatin1Char(','));
    };
    EXPECT_EQ(tireurs(), QStringLiteral("DURAND,MARTIN,ABEL"));
    EXPECT_EQ(w.dsGrilleVisu->index(1, 3).data().toString(), qor::MontantToStr(M(25)));  // as amounts are shown
    // The list starts in order of entry; this sort puts it in alphabetical order of the drawers,
    // and the choice remains in force through the filters that follow.
    w.cbTri->setCurrentIndex(2);
    EXPECT_EQ(tireurs(), QStringLiteral("ABEL,DURAND,MARTIN"));
    w.cbSelection->setCurrentIndex(1);  // a means: the box offers those of pending receipts
    EXPECT_FALSE(w.cbSearch->isHidden());
    ASSERT_EQ(w.cbSearch->count(), 2);
    // The entries carry the means' code as data, so the choice does not depend on the label shown.
    w.cbSearch->setCurrentIndex(w.cbSearch->findData(QStringLiteral("CHQ")));
    EXPECT_EQ(tireurs(), QStringLiteral("ABEL,MARTIN"));
    w.cbSelection->setCurrentIndex(3);  // an amount
    EXPECT_FALSE(w.edMontant->isHidden());
    EXPECT_TRUE(w.cbSearch->isHidden());
    w.edMontant->setText(QStringLiteral("10,00"));
    // The amount is set in code and the list refreshed explicitly before it is read. The cash
    // receipt of 10 is back, which shows that the filter on the means no longer applies.
    w.RefreshData();
    EXPECT_EQ(tireurs(), QStringLiteral("ABEL,DURAND"));
    QString titre;
    int lignesImprimees = 0;
    w.apercu = [&](qor::report::Report& etat) {
        titre = etat.title();
        // The report must carry the two filtered rows and not the three stored receipts.
        lignesImprimees = etat.dataSource()->rowCount();
        return true;
    };
    w.ActionImprimer->trigger();
    EXPECT_EQ(titre, QStringLiteral("Aperçu/Impression des recettes saisies"));
    EXPECT_EQ(lignesImprimees, 2);
    // The working date moved in the parameters while the list is open: the print says the new one.
    const QDate avant = qor::DateTravail;
    qor::DateTravail = QDate(2018, 11, 15);
    QString texte;
    // A second handler replaces the first and this time makes the real PDF. Its text is read
    // before the lambda ends, because the temporary directory goes away with it.
    w.apercu = [&](qor::report::Report& etat) {
        QTemporaryDir temporaire;
        const QString pdf = temporaire.filePath(QStringLiteral("attente.pdf"));
        etat.printToPdf(pdf);
        QProcess p;
        // pdftotext has to be installed where the tests run; the dash sends its text to standard
        // output. If it does not start, the text stays empty and the check on the heading fails.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        texte = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    };
    w.ActionImprimer->trigger();
    // The working date is put back before the checks, as the receipt entered further down takes
    // it.
    qor::DateTravail = avant;
    EXPECT_TRUE(texte.contains(QStringLiteral("RECETTES EN ATTENTE au 15/11/2018"))) << texte.toStdString();
    // The subtitle is built from the window's own filter, so this also shows that the typed
    // "10,00" arrived in it as 10.
    EXPECT_EQ(TdmRecetteRegisseur::SousTitre(w.Filtre(), QString()), QStringLiteral("Montant ") + qor::MontantToStr(M(10)));
    // A drawer entered meanwhile: "Actualiser" offers it in the drawers' box.
    w.cbSelection->setCurrentIndex(2);
    ASSERT_EQ(w.cbSearch->count(), 3);
    {
        TfrmDetailSaisieRecette r(dm, qor::fmAjout);
        r.edMontant->setText(QStringLiteral("5"));
        r.cbTireur->setEditText(QStringLiteral("ZOLA"));
        moyen(r, "NUM");
        r.cbAEditer->setChecked(false);
        ligne(r, QStringLiteral("REPAS"), QStringLiteral("5"));
        r.btOk->click();
        ASSERT_EQ(r.result(), qor::mrOk);
    }
    // The receipt was saved through a dialog of its own, which the list does not follow: the box
    // still has its three drawers until the refresh adds the fourth.
    EXPECT_EQ(w.cbSearch->count(), 3);
    w.ActionActualiser->trigger();
    EXPECT_EQ(w.cbSearch->count(), 4);
    EXPECT_GE(w.cbSearch->findData(QStringLiteral("ZOLA")), 0);
}

// A branch typed in the receipt dialog that the list does not hold: asked (255), created through the
// bank list's own dialog with the typed text as its label, and chosen; No empties the box. The
// drawer's next cheque proposes the branch and town of his last one.
TEST_F(FenetresRecettes, ABranchTypedInTheReceiptIsCreatedOnTheSpot) {
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET MOYEN_REGLEMENT_REFERENCE_ID = 'CBENC' WHERE MOYEN_REGLEMENT_VAVUV_ID = %1").arg(kChq));
    // Removes a branch an interrupted run may have left, since the test creates that same code.
    Sql("DELETE FROM AGENCES_BANCAIRES WHERE CODE = 'CAL'");
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    TfrmDetailSaisieRecette r(dm, qor::fmAjout);
    moyen(r, "CHQ");
    ASSERT_TRUE(r.cbAgencesBancaire->isEnabled());  // a cheque to the treasury with its slip
    r.cbAgencesBancaire->setEditText(QStringLiteral("CREDIT AGRICOLE LYON"));
    box.QueueAnswer(qor::mrNo);
    // Called directly in place of the focus leaving the box; with true it deals with the branch.
    // The answer No was queued just before, so nothing is created and the box is emptied.
    r.QuitterLieuBancaire(true);
    EXPECT_TRUE(r.cbAgencesBancaire->currentText().isEmpty());
    r.cbAgencesBancaire->setEditText(QStringLiteral("credit agricole lyon"));
    box.QueueAnswer(qor::mrYes);
    QString libelle;
    // Has to be set before the call below: the creation dialog runs its own event loop inside
    // QuitterLieuBancaire, and the timer fires in that loop. If another window is active it
    // returns, and libelle stays empty for the check to catch.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<qor::TfrmDetailAgencesBancaires*>(QApplication::activeModalWidget());
        if (!d) return;
        libelle = d->edLibelle->text();
        d->edCode->setText(QStringLiteral("cal"));
        d->btOK->click();
    });
    r.QuitterLieuBancaire(true);
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("L'agence bancaire n'existe pas."))) << qPrintable(box.Last().text);
    EXPECT_EQ(libelle, QStringLiteral("CREDIT AGRICOLE LYON"));
    // Both code and label were typed in small letters and are stored in capitals.
    EXPECT_EQ(Texte("SELECT CONCAT(CODE, '|', LIBELLE, '|', CODE_METROPOLE) FROM AGENCES_BANCAIRES WHERE CODE = 'CAL'"),
              QStringLiteral("CAL|CREDIT AGRICOLE LYON|M"));
    EXPECT_EQ(r.cbAgencesBancaire->currentText(), QStringLiteral("CREDIT AGRICOLE LYON"));
    // Saved on a slip with its town: the drawer's next cheque proposes both.
    Sql("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (993601, 'LY', 'LYON')");
    // The town was added by SQL after the dialog had filled its boxes. Without this reload
    // findText would not find it and the receipt would be saved without a town.
    r.remplirLieux();
    // The drawer first, as the dialog's order has it: a drawer without earlier cheque proposes nothing.
    r.cbTireur->setEditText(QStringLiteral("BLANC"));
    EXPECT_TRUE(r.cbAgencesBancaire->currentText().isEmpty());
    r.cbAgencesBancaire->setCurrentIndex(r.cbAgencesBancaire->findText(QStringLiteral("CREDIT AGRICOLE LYON")));
    r.cbVillesBancaire->setCurrentIndex(r.cbVillesBancaire->findText(QStringLiteral("LYON")));
    r.edMontant->setText(QStringLiteral("12"));
    // The number is text, so its leading zeros must still be there when it is read back below.
    r.edCheque->setText(QStringLiteral("0000123"));
    ligne(r, QStringLiteral("REPAS"), QStringLiteral("12"));
    r.btOk->click();
    ASSERT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
    EXPECT_EQ(Texte("SELECT CONCAT(BORDEREAU, '|', NUMERO_CHEQUE, '|', VILLE_BANCAIRE_ID) FROM RECETTES_REGIES WHERE TIREUR = 'BLANC'"),
              QStringLiteral("O|0000123|993601"));
    // A new dialog with nothing carried over from the first: what it proposes can only come from
    // the drawer's stored receipt.
    TfrmDetailSaisieRecette suivante(dm, qor::fmAjout);
    // The means is chosen first here, so the branch and town are open when the drawer is entered
    // and the proposal is made.
    moyen(suivante, "CHQ");
    suivante.cbTireur->setEditText(QStringLiteral("BLANC"));
    EXPECT_EQ(suivante.cbAgencesBancaire->currentText(), QStringLiteral("CREDIT AGRICOLE LYON"));
    EXPECT_EQ(suivante.cbVillesBancaire->currentText(), QStringLiteral("LYON"));
    // The receipt goes first because it refers to the branch and the town deleted next.
    ViderCreances();
    Sql("DELETE FROM AGENCES_BANCAIRES WHERE CODE = 'CAL'");
    Sql("DELETE FROM VILLES_BANCAIRES WHERE VILLE_BANCAIRE_ID = 993601");
}

TEST_F(FenetresRecettes, TheMainWindowRefusesTheListWhileThePeriodIsExceeded) {
    // The menu's "Recettes ..." as the régisseur chooses it: after a day's validation found the
    // receipts' period exceeded, the list does not open and he is told why; once the end of period
    // set the flag back, it opens.
    qor::TMainForm principale(qor::vavuv::Program());
    // Links the receipts' windows to the main window's actions; the call by action name below
    // depends on it.
    RegisterReceiptWindows();
    // The flag is written directly, as a day's validation would leave it, which spares the test a
    // whole validation.
    Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = %1").arg(kRegie));
    box.Clear();
    principale.Executer(QStringLiteral("ActionRecetteVavuv"));
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous devez effectuer la fin de période de recettes."));
    EXPECT_EQ(box.Last().kind, qor::mtInformation);
    // Besides the message, no child window may have been opened, not even an empty one.
    EXPECT_TRUE(principale.MdiArea()->subWindowList().isEmpty());
    Sql(QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'N' WHERE VAVUV_ID = %1").arg(kRegie));
    box.Clear();
    principale.Executer(QStringLiteral("ActionRecetteVavuv"));
    EXPECT_TRUE(box.Messages().empty());
    ASSERT_EQ(principale.MdiArea()->subWindowList().size(), 1);
    // Checks the kind of window and not just that there is one: the cast gives null for another
    // class.
    EXPECT_NE(qobject_cast<TfrmVisuRecetteRegisseur*>(principale.MdiArea()->subWindowList().first()->widget()), nullptr);
    // Closes the list while the data module is still in place, since TearDown clears it right
    // after the test.
    principale.FermerFenetres();
}

TEST_F(FenetresRecettes, APostalChequeCarriesItsNumberAndABackdatedReceiptIsRefused) {
    // A postal cheque on a slip: its number is typed (the slip and the receipts' set carry it),
    // refused without one; the agency and town stay for the bank cheques. Then the day of the 16th
    // validated on another workstation: a receipt of the 15th is refused at its save.
    Sql(QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET MOYEN_REGLEMENT_REFERENCE_ID = 'CCPENC' WHERE MOYEN_REGLEMENT_VAVUV_ID = %1")
            .arg(kChq));
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    {
        TfrmDetailSaisieRecette r(dm, qor::fmAjout);
        r.cbTireur->setEditText(QStringLiteral("MARTIN"));
        moyen(r, "CHQ");
        EXPECT_TRUE(r.cbAEditer->isChecked());
        EXPECT_TRUE(r.edCheque->isEnabled());
        EXPECT_FALSE(r.cbAgencesBancaire->isEnabled());
        EXPECT_FALSE(r.cbVillesBancaire->isEnabled());
        r.edMontant->setText(QStringLiteral("12,50"));
        ligne(r, QStringLiteral("REPAS"), QStringLiteral("12,50"));
        box.Clear();
        // The drawer, means, amount and line are all given, so the missing number is the one thing
        // left to refuse.
        r.btOk->click();
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Last().text, QStringLiteral("Le numéro de chèque doit être renseigné !"));
        EXPECT_NE(r.result(), qor::mrOk);
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
        // The refusal left the dialog open with its contents, and adding the number is enough for
        // the same dialog to save.
        r.edCheque->setText(QStringLiteral("7654321"));
        r.btOk->click();
        EXPECT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
    }
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO_CHEQUE, '|', BORDEREAU) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("7654321|O"));
    // Inserted directly to play the other workstation. The data module already exists at this
    // point, so the refusal shows that the last validated day is looked up afterwards.
    Sql(QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, DATE_JOURNEE, NUMERO_JOURNEE, VAVUV_ID) VALUES (993601, '2018-06-16 09:00:00', 1, %1)")
            .arg(kRegie));
    {
        TfrmDetailSaisieRecette r(dm, qor::fmAjout);
        r.cbTireur->setEditText(QStringLiteral("DURAND"));
        moyen(r, "NUM");
        r.edMontant->setText(QStringLiteral("5"));
        ligne(r, QStringLiteral("REPAS"), QStringLiteral("5"));
        box.Clear();
        r.btOk->click();
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Last().text, QStringLiteral("La date de travail est antérieure à la date de dernière validation de "
                                                  "journée. Dernière journée validée : 16/06/2018."));
        EXPECT_NE(r.result(), qor::mrOk);
    }
    // The count is still the postal receipt's: the refused one left no row behind.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), 1);
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE JOURNEE_ID = 993601"));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(FenetresRecettes, TheWindowMenuListsTheOpenWindowsAndCtrlF4ClosesTheActiveOne) {
    qor::TMainForm principale(qor::vavuv::Program());
    RegisterReceiptWindows();
    principale.Executer(QStringLiteral("ActionRecetteVavuv"));
    ASSERT_EQ(principale.MdiArea()->subWindowList().size(), 1);
    // Activated explicitly because the menu ticks the active window, and the expected text below
    // ends with that mark.
    principale.MdiArea()->setActiveSubWindow(principale.MdiArea()->subWindowList().first());
    // The menu is looked up by its title as written, ampersand included.
    QMenu* fenetre = principale.Menu(QStringLiteral("&Fenêtre"));
    ASSERT_NE(fenetre, nullptr);
    const auto listees = [&] {
        // The menu fills its window entries when it is about to show; sending the signal by hand
        // does this without opening it on screen.
        emit fenetre->aboutToShow();
        QStringList l;
        // The window entries are recognised by a property, which leaves out the menu's fixed
        // actions and separators. A star is added to the ticked one.
        for (QAction* a : fenetre->actions())
            if (a->property("qorFenetre").toBool() && !a->isSeparator()) l << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        return l;
    };
    EXPECT_EQ(listees(), QStringList{QStringLiteral("&1 Saisie des recettes régisseur *")});
    // Calling listees() again sends the signal a second time: the old entries have to be taken out
    // before the new ones go in.
    EXPECT_EQ(listees().size(), 1) << "listed once however often the menu opens";
    // Ctrl+F4 typed in the list closes it.
    principale.show();
    principale.activateWindow();
    // Shortcuts work in the active window, so the key must not be sent before the main window has
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principale));
    QWidget* liste = principale.MdiArea()->subWindowList().first()->widget();
    // The focus goes to the list's grid, because the shortcut has to work from where the user
    // normally is and not just from the window's frame.
    QWidget* focus = liste->findChild<QAbstractItemView*>();
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F4, Qt::ControlModifier);
    // Lets what the closing has queued take place before the child windows are counted.
    QApplication::processEvents();
    EXPECT_TRUE(principale.MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(listees().isEmpty());
}

TEST_F(FenetresRecettes, AReceiptTakesTheWorkingDateChangedSinceTheListOpened) {
    // "Paramètres" > "Application..." moves the working date while the list stays open: the next
    // receipt bears the new date.
    TdmRecetteRegisseur dm(*poste.dm, Contexte(), regie());
    TfrmDetailSaisieRecette r(dm, qor::fmAjout);
    // Moved after the dialog was built: a date read once at construction would still be the 15th
    // and would show in the stored receipt.
    qor::DateTravail = QDate(2018, 6, 20);
    r.cbTireur->setEditText(QStringLiteral("DURAND"));
    moyen(r, "NUM");
    r.edMontant->setText(QStringLiteral("3"));
    ligne(r, QStringLiteral("REPAS"), QStringLiteral("3"));
    r.btOk->click();
    EXPECT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
    // The global is put back before the check, which therefore proves that the 20th was stored and
    // not read from the current date.
    qor::DateTravail = QDate(2018, 6, 15);
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_RECETTE FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)), QStringLiteral("2018-06-20"));
}

// Two workstations open the same stored receipt; A saves first. B's save is refused (240) whatever
// A changed, even the drawer alone, which the receipt's amount and account do not show: A's receipt
// and lines stay, B's dialog stays open with what B typed; reopened, B's save goes through.
TEST_F(FenetresRecettes, AReceiptChangedOnAnotherWorkstationIsNotOverwritten) {
    // Each case gives A's change as a function and the state expected once A has saved. The first
    // leaves amount and lines alone; the second raises the receipt to 80 with a line of 20 beside
    // the 60.
    const struct {
        const char* what;
        std::function<void(TfrmDetailSaisieRecette&)> changeA;
        const char* apresA;  // drawer | amount | lines, once A saved
    } cases[] = {
        {"the drawer alone", [](TfrmDetailSaisieRecette& r) { r.cbTireur->setEditText(QStringLiteral("MARTIN")); },
         "MARTIN|60.0000|2018200000002=60.0000"},
        {"a line added",
         [](TfrmDetailSaisieRecette& r) {
             r.edMontant->setText(QStringLiteral("80"));
             ligne(r, QStringLiteral("REPAS"), QStringLiteral("20"));
         },
         "LEROY|80.0000|2018200000002=60.0000,=20.0000"},
    };
    // Puts the drawer, amount and lines in one text, the lines in order of creation. A line
    // without a receivable has nothing before its equal sign, as in "=20.0000".
    const auto etat = [] {
        return Texte(QStringLiteral("SELECT CONCAT_WS('|', R.TIREUR, R.MONTANT, (SELECT GROUP_CONCAT(CONCAT(COALESCE(L.NUMERO_CREANCE, "
                                    "''), '=', L.MONTANT) ORDER BY L.LIGNE_RECETTE_VAVUV_ID) FROM LIGNES_RECETTES_REGIES L WHERE "
                                    "L.RECETTE_VAVUV_ID = R.RECETTE_REGIE_ID)) FROM RECETTES_REGIES R WHERE R.VAVUV_ID = %1")
                         .arg(kRegie));
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Google Test prepares the fixture once per test, so it is renewed by hand here for each
        // case to start without receipts.
        TearDown();
        SetUp();
        // A second Poste provides a separate data module for B, so B works from its own and does
        // not share A's.
        Poste autre;
        TdmRecetteRegisseur dmA(*poste.dm, Contexte(), regie()), dmB(*autre.dm, Contexte(), regie());
        {
            TfrmDetailSaisieRecette r(dmA, qor::fmAjout);
            r.edMontant->setText(QStringLiteral("60"));
            r.cbTireur->setEditText(QStringLiteral("LEROY"));
            moyen(r, "CHQ");
            r.cbAEditer->setChecked(false);
            ligne(r, kB, QStringLiteral("60"));
            r.btOk->click();
            ASSERT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
        }
        const long long id = Entier(QStringLiteral("SELECT RECETTE_REGIE_ID FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie));
        // Both dialogs are opened before either saves, so both hold the receipt as it was first
        // stored.
        TfrmDetailSaisieRecette a(dmA, qor::fmModification), b(dmB, qor::fmModification);
        ASSERT_TRUE(a.Ouvrir(id, Compte(5112), M(60)));
        ASSERT_TRUE(b.Ouvrir(id, Compte(5112), M(60)));
        k.changeA(a);
        a.btOk->click();
        ASSERT_EQ(a.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
        EXPECT_EQ(etat(), QLatin1String(k.apresA));
        // The postings and the receivable are noted after A's save; B's refused attempt must leave
        // them exactly so.
        const QString cumulsA = cumuls(), creanceA = creance(kB);

        box.Clear();
        b.cbTireur->setEditText(QStringLiteral("DURAND"));
        b.btOk->click();
        EXPECT_NE(b.result(), qor::mrOk);
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(box.Last().text, qor::dmMain()->GetMessageTexte(240));
        EXPECT_EQ(b.cbTireur->currentText(), QStringLiteral("DURAND"));  // what B typed stays
        EXPECT_EQ(etat(), QLatin1String(k.apresA));
        EXPECT_EQ(cumuls(), cumulsA);
        EXPECT_EQ(creance(kB), creanceA);

        // Reopened from the list (its amount as listed now), B's change goes through over A's.
        const Currency listee = Currency::fromRaw(Entier(QStringLiteral("SELECT CAST(MONTANT * 10000 AS SIGNED) FROM RECETTES_REGIES WHERE "
                                                                      "RECETTE_REGIE_ID = %1").arg(id)));
        // The refused dialog b still holds the old state, so a new one is opened on the same
        // workstation with the amount now stored.
        TfrmDetailSaisieRecette b2(dmB, qor::fmModification);
        ASSERT_TRUE(b2.Ouvrir(id, Compte(5112), listee));
        b2.cbTireur->setEditText(QStringLiteral("DURAND"));
        b2.btOk->click();
        EXPECT_EQ(b2.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
        // The pattern replaces the drawer at the beginning and leaves the rest: in the second case
        // the amount of 80 and both of A's lines must have survived B's save.
        EXPECT_EQ(etat(), QString(QLatin1String(k.apresA)).replace(QRegularExpression(QStringLiteral("^[A-Z]+")), QStringLiteral("DURAND")));
        qor::testing::ExpectBooksBalanced(Base());
    }
}

TEST(ChequesDeLaDemonstration, ABankChequesBranchAndTownAreEnteredKeptAndPrintedOnItsSlip) {
    // M. LAMBERT's cash office as the demonstration gives it: a postal cheque leaves the branch and
    // town greyed and says why, its number surviving "A éditer" unticked and ticked again; a bank
    // cheque takes both, keeps them when opened again, and its slip prints them under the account's
    // IBAN, the postal slip under its RIB.
    app();
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope(box);
    PosteDemo poste(QStringLiteral("vavuv_demo_cheques"));
    poste.ctx.nbDecimales = 2;
    poste.ctx.codeMetropole = QLatin1Char('M');
    qor::vavuv::TVavuv lambert;
    ASSERT_TRUE(qor::vavuv::TdmRegies(poste.dm, poste.ctx).Charger(101, lambert));
    // The context takes its establishment from the cash office, so the office is loaded before
    // this and before the data module that receives the context.
    poste.ctx.etablissementId = lambert.ETABLISSEMENT_ID;
    qor::SetDmMain(&poste.dm);
    qor::AnneeExercice = 2018;
    qor::DateTravail = poste.ctx.dateTravail;
    qor::NbDecimales = 2;
    RegieCourante() = lambert;
    TdmRecetteRegisseur dm(poste.dm, poste.ctx, lambert);
    // Enters one receipt with a single line of the same amount. A null agence leaves both branch
    // and town alone, as a postal cheque needs; ville is read only when agence is given.
    const auto saisir = [&](const char* moyenCode, const char* tireur, const char* montant, const char* cheque,
                            const char* agence, const char* ville) {
        TfrmDetailSaisieRecette r(dm, qor::fmAjout);
        r.cbTireur->setEditText(QLatin1String(tireur));
        // The means is chosen before the number, branch and town, because it decides which of
        // these fields are open.
        moyen(r, moyenCode);
        r.edCheque->setText(QLatin1String(cheque));
        if (agence) {
            r.cbAgencesBancaire->setCurrentIndex(r.cbAgencesBancaire->findText(QLatin1String(agence)));
            r.cbVillesBancaire->setCurrentIndex(r.cbVillesBancaire->findText(QLatin1String(ville)));
        }
        r.edMontant->setText(QLatin1String(montant));
        ligne(r, QStringLiteral("CANTINE"), QLatin1String(montant), QStringLiteral("SORTIE MUSEE"));
        box.Clear();
        r.btOk->click();
        EXPECT_EQ(r.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : box.Last().text);
    };
    {
        TfrmDetailSaisieRecette r(dm, qor::fmAjout);
        // The bank cheques' means must be in the demonstration data; a missing one is better
        // reported here than as a chain of later failures.
        ASSERT_NE(r.cbMoyenReglement->findText(QStringLiteral("CHB - Chèques bancaires")), -1);
        moyen(r, "CHQ");
        ASSERT_TRUE(r.cbAEditer->isChecked());
        // The labels are checked with their boxes, since both have to be greyed and to give the
        // reason in their tooltip.
        for (QWidget* w : std::initializer_list<QWidget*>{r.cbAgencesBancaire, r.cbVillesBancaire, r.stAgence, r.stVille}) {
            EXPECT_FALSE(w->isEnabled());
            EXPECT_TRUE(w->toolTip().contains(QStringLiteral("chèque postal"))) << qPrintable(w->toolTip());
        }
        r.edCheque->setText(QStringLiteral("0004567"));
        r.cbAEditer->setChecked(false);
        EXPECT_FALSE(r.edCheque->isEnabled());
        // Unticking empties and closes the field, but the number is remembered: ticking again
        // brings 0004567 back, leading zeros included.
        EXPECT_TRUE(r.edCheque->text().isEmpty());
        r.cbAEditer->setChecked(true);
        EXPECT_EQ(r.edCheque->text(), QStringLiteral("0004567"));
        moyen(r, "CHB");
        EXPECT_TRUE(r.cbAgencesBancaire->isEnabled());
        EXPECT_TRUE(r.cbVillesBancaire->isEnabled());
        EXPECT_TRUE(r.cbAgencesBancaire->toolTip().isEmpty());
        // Going from a postal to a bank cheque opens the branch and the town without losing the
        // number already typed.
        EXPECT_EQ(r.edCheque->text(), QStringLiteral("0004567"));
        r.cbAEditer->setChecked(false);
        // The tooltip follows the cause: a postal cheque, then the unticked box, then a means that
        // hands in no bank cheque each give their own explanation.
        EXPECT_EQ(r.stVille->toolTip(), QStringLiteral("Cochez « A éditer » pour saisir l'agence et la ville du chèque."));
        moyen(r, "NUM");
        EXPECT_FALSE(r.cbAEditer->isEnabled());
        EXPECT_TRUE(r.cbVillesBancaire->toolTip().contains(QStringLiteral("ne remet pas de chèque bancaire")));
    }
    // One bank cheque and one postal cheque, so the day makes two slips and each can be checked
    // under its own account number.
    saisir("CHB", "MME PETIT", "35,00", "0004567", "BNP PARIBAS", "PARIS");
    saisir("CHQ", "M. DURAND", "12,50", "0007788", nullptr, nullptr);
    const QString id = db::ScalarString(
        poste.dm.MyConnection(),
        QStringLiteral("SELECT RECETTE_REGIE_ID FROM RECETTES_REGIES WHERE VAVUV_ID = 101 AND TIREUR = 'MME PETIT'"));
    {
        TfrmDetailSaisieRecette r(dm, qor::fmModification);
        // Opened with the stored amount: the "35,00" typed above is the 35 passed here.
        ASSERT_TRUE(r.Ouvrir(id.toLongLong(), 1015112, Currency::fromUnits(35)));
        EXPECT_EQ(r.cbAgencesBancaire->currentText(), QStringLiteral("BNP PARIBAS"));
        EXPECT_EQ(r.cbVillesBancaire->currentText(), QStringLiteral("PARIS"));
        EXPECT_EQ(r.edCheque->text(), QStringLiteral("0004567"));
        // The drawer's next cheque proposes them.
        TfrmDetailSaisieRecette suivante(dm, qor::fmAjout);
        moyen(suivante, "CHB");
        suivante.cbTireur->setEditText(QStringLiteral("MME PETIT"));
        EXPECT_EQ(suivante.cbAgencesBancaire->currentText(), QStringLiteral("BNP PARIBAS"));
    }
    // The day's validation makes and prints its slips as its wizard does.
    qor::vavuv::closing::TdmAssistantValiJournee v(poste.dm, poste.ctx, lambert);
    ASSERT_TRUE(v.ControlerPrealables());
    v.Preparer();
    qor::vavuv::closing::TdmHistoBordereaux b(poste.dm, poste.ctx, lambert);
    // The slips are made between the preparation and the end of the validation, the order in which
    // the wizard goes; Terminer comes once the document has been checked.
    b.CreerBordereaux();
    ASSERT_TRUE(b.ExisteBordereaux());
    ASSERT_TRUE(b.Sepa());
    auto doc = b.Document(b.Bordereaux(), b.Sepa());
    ASSERT_TRUE(doc);
    // The spaces of the printed columns are folded into one, so a whole row can be looked up as a
    // single text.
    const QString t = depenses_test::TexteDuPdf(*doc).simplified();
    EXPECT_TRUE(t.contains(QStringLiteral("NUMERO DE COMPTE Chèques Bancaires BIC PSSTFRPPPAR IBAN FR06 3004 1000 0101 2345 6K02 091")))
        << t.toStdString();
    // Amounts are typed with a comma and printed with a dot, hence 35.00 here for the "35,00"
    // entered.
    EXPECT_TRUE(t.contains(QStringLiteral("1 BNP PARIBAS PARIS MME PETIT 35.00 0004567"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("NUMERO DE COMPTE Chèques Postaux 20041 01005 0500013M026 06"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("M. DURAND 12.50 0007788"))) << t.toStdString();
    v.Terminer();
    // The inner joins on branch and town leave out the postal receipt, which has neither, so the
    // one row read is the bank cheque's.
    EXPECT_EQ(db::ScalarString(poste.dm.MyConnection(),
                    QStringLiteral("SELECT CONCAT(B.MOYEN_REGLEMENT_REFERENCE_ID, '|', A.LIBELLE, '|', V.LIBELLE) FROM RECETTES_REGIES R JOIN "
                    "BORDEREAUX_CHEQUES_REGIES B ON B.BORDEREAU_CHEQUE_VAVUV_ID = R.BORDEREAU_CHEQUE_VAVUV_ID JOIN AGENCES_BANCAIRES A "
                    "ON A.AGENCE_BANCAIRE_ID = R.AGENCE_BANCAIRE_ID JOIN VILLES_BANCAIRES V ON V.VILLE_BANCAIRE_ID = "
                    "R.VILLE_BANCAIRE_ID WHERE R.VAVUV_ID = 101")),
              QStringLiteral("CBENC|BNP PARIBAS|PARIS"));
    RegieCourante() = qor::vavuv::TVavuv();
    // The global holds the address of a member of poste, a local of this test, so it is cleared
    // before poste goes. The last check takes its connection from poste directly.
    qor::SetDmMain(nullptr);
    qor::testing::ExpectBooksBalanced(poste.dm.MyConnection());
}
