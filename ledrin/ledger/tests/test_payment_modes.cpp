// The payment modes' data module: when editing is open, when a mode counts as used, the writes with
// their checks made again inside the transaction, the base's refusals, and the printed list.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/db/statement.h"
#include "framework/data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/payment_modes.h"
#include "ledrin/ledger/payment_modes_report.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/report/document.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace qor::testing;

namespace {

// Checks the payment modes' module against a real database, from the rules on editing and use to
// the writes and the printed list. Each test starts from freshly reset modes, adds its own modes
// and payments, then calls the module and looks at its answer or at the stored rows. Writes run
// inside a TransactionGuard, and those meant to last need an explicit Commit. The module and the
// guards share the state's data module, so the state must be created first and released last.
class PaymentModes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so an existing one is kept.
        if (!QGuiApplication::instance()) {
            // Qt holds on to argc and argv for as long as the application lives, so they are
            // static rather than locals of this function.
            static int argc = 1;
            static char name[] = "test_payment_modes";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);  // fonts for the printed list; lives for the whole program
        }
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        ResetPaymentModes();
        dm = std::make_unique<TdmModesPaiement>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The module was built on state->dm, so it goes before the state.
        dm.reset();
        state.reset();
    }
    int count(const QString& where) {
        // The argument is a complete SQL condition, placed as it stands after WHERE.
        return db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM MODES_PAIEMENTS WHERE ") + where);
    }

    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmModesPaiement> dm;
};

}  // namespace

TEST_F(PaymentModes, EditingIsOpenOnlyOutsideTheReferenceNomenclatureOrForTAndE) {
    // Outside the reference nomenclature the letter does not matter. Inside it, 'T' and 'E' open
    // editing while a lower-case 't' does not, so the comparison is case-sensitive.
    const struct {
        bool reference;
        char metropole;
        bool open;
    } cases[] = {{false, ' ', true}, {false, 'M', true}, {true, 'T', true}, {true, 'E', true},
                 {true, ' ', false}, {true, 'M', false}, {true, 't', false}};
    for (const auto& c : cases) {
        SessionContext session = state->Context();
        session.nomenclatureReference = c.reference;
        session.codeMetropole = QLatin1Char(c.metropole);
        EXPECT_EQ(TdmModesPaiement(*state->dm, session).EditionOuverte(), c.open)
            << c.reference << " '" << c.metropole << "'";
    }
}

// Only a validated, settled, non-deferred payment with a bank account makes a mode used.
TEST_F(PaymentModes, UsedModes) {
    AddPaymentMode(10, QStringLiteral("VIREMENT SEPA"));
    struct Case {
        const char* what;
        bool valide, regle, differe;
        QString rib;
        bool used;
    };
    // The first case meets all the conditions and each later one breaks a single condition, so a
    // wrong answer points at the rule concerned. The last two differ in that QString() is null
    // while the empty literal is not; neither counts as a bank account.
    const Case cases[] = {
        {"validated, settled, not deferred, with a bank account", true, true, false,
         QStringLiteral("3000400001"), true},
        {"not validated", false, true, false, QStringLiteral("3000400001"), false},
        {"not settled", true, false, false, QStringLiteral("3000400001"), false},
        {"deferred", true, true, true, QStringLiteral("3000400001"), false},
        {"no bank account", true, true, false, QString(), false},
        {"empty bank account", true, true, false, QStringLiteral(""), false},
    };
    int id = 1;
    for (const Case& c : cases) {
        // Clearing the table leaves one payment line per case. Otherwise the first, which makes
        // the mode used, would decide the later answers too.
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM LIGNES_PAIEMENTS"));
        AddPaymentLine(id++, 10, c.valide, c.regle, c.differe, c.rib);
        EXPECT_EQ(dm->ModeEstUtilise(10), c.used) << c.what;
        // The counting query must be closed again after each answer, whether the mode is used or
        // not.
        EXPECT_FALSE(dm->qrCountUtilisationModePaiement.Active());
    }
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM LIGNES_PAIEMENTS"));
    // No payment line is left at this point, so a positive answer can only come from the manual
    // payments, which therefore count as well.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, MODE_PAIEMENT_ID, DATE_VALIDATION, "
        "REGLEMENT_ID, DIFFERER, RIB) VALUES (1, 10, '2024-02-01', 5, 'N', '3000400001')"));
    EXPECT_TRUE(dm->ModeEstUtilise(10));
    EXPECT_FALSE(dm->ModeEstUtilise(0));
}

TEST_F(PaymentModes, AddWritesAModeOfTheUsersWithNullForNoClassification) {
    {
        TransactionGuard trans(*state->dm);
        // The arguments are the code, the local classification, the label and the external
        // classification. A 0 in the last place is stored as NULL, as the count below confirms.
        dm->AjouterModePaiement(12, 1, QStringLiteral("MANDAT CASH"), 0);
        trans.Commit();
    }
    const TModePaiementStocke m = dm->ChargerModePaiement(12);
    ASSERT_TRUE(m.existe);
    EXPECT_EQ(m.libelle, QStringLiteral("MANDAT CASH"));
    EXPECT_EQ(m.surPlace, 1);
    EXPECT_EQ(m.libelleSurPlace, QStringLiteral("Virement bancaire"));
    EXPECT_EQ(m.standard, QStringLiteral("N"));
    EXPECT_EQ(count(QStringLiteral("MODE_PAIEMENT_ID = 12 AND CLASSEMENT_EXTERNE IS NULL")), 1);

    // A code already taken: the base refuses, the transaction rolls back.
    try {
        // The guard is declared inside the try block, so it is destroyed while the exception
        // unwinds. The rollback is therefore done before the handler runs and before InTransaction
        // is checked.
        TransactionGuard trans(*state->dm);
        dm->AjouterModePaiement(12, 1, QStringLiteral("AUTRE"), 1);
        FAIL() << "duplicate accepted";
    } catch (const db::DbError& e) {
        // MySQL's error for a duplicate key.
        EXPECT_EQ(e.code(), 1062u);
    }
    EXPECT_FALSE(state->dm->InTransaction());
    // Bad input never reaches the base.
    for (int code : {0, 100, -3}) {
        TransactionGuard trans(*state->dm);
        EXPECT_THROW(dm->AjouterModePaiement(code, 1, QStringLiteral("X"), 1), EQorError) << code;
    }
    TransactionGuard trans(*state->dm);
    // Code 13 is free and in range, so the label made of blanks is the reason for the refusal.
    EXPECT_THROW(dm->AjouterModePaiement(13, 1, QStringLiteral("   "), 1), EQorError);
}

// The modification checks again, inside the transaction, that the mode still exists, is a mode of the
// users and is not used.
TEST_F(PaymentModes, ModifyChecksTheStoredModeAgain) {
    AddPaymentMode(10, QStringLiteral("VIREMENT SEPA"));
    AddPaymentMode(11, QStringLiteral("TITRE INTERBANCAIRE"));
    {
        EmpreinteEnregistrement chargee;
        // This overload also fills the imprint of the record as loaded. ModifierModePaiement needs
        // it to tell whether the record changed in the meantime, so loading comes first.
        dm->ChargerModePaiement(10, chargee);
        TransactionGuard trans(*state->dm);
        dm->ModifierModePaiement(10, 2, QStringLiteral("VIREMENT EUROPEEN"), 0, &chargee);
        trans.Commit();
    }
    EXPECT_EQ(count(QStringLiteral("MODE_PAIEMENT_ID = 10 AND LIBELLE = 'VIREMENT EUROPEEN' AND "
                                   "CLASSEMENT_SUR_PLACE = 2 AND CLASSEMENT_EXTERNE IS NULL")),
              1);

    // This payment meets all the conditions of use, which turns mode 11 from editable to refused.
    AddPaymentLine(1, 11, true, true, false, QStringLiteral("3000400001"));
    const struct {
        int code;
        const char* why;
    } refused[] = {{11, "used"}, {1, "the suite's own"}, {42, "no longer exists"}};
    for (const auto& r : refused) {
        EmpreinteEnregistrement chargee;
        // The imprint is taken just before the attempt, so the refusal comes from the mode's own
        // state and not from an outdated load. Loading code 42, which does not exist, must not
        // throw by itself.
        dm->ChargerModePaiement(r.code, chargee);
        TransactionGuard trans(*state->dm);
        EXPECT_THROW(dm->ModifierModePaiement(r.code, 1, QStringLiteral("NOUVEAU"), 1, &chargee), EModePaiementModifie)
            << r.why;
    }
    {
        // Nothing loaded: nothing to compare, refused as another user's change.
        TransactionGuard trans(*state->dm);
        // Mode 10 was modified successfully above, so the missing imprint is what causes the
        // refusal here.
        EXPECT_THROW(dm->ModifierModePaiement(10, 1, QStringLiteral("NOUVEAU"), 1, nullptr), EEnregistrementModifie);
    }
    // None of the refused attempts may leave its label behind.
    EXPECT_EQ(count(QStringLiteral("LIBELLE = 'NOUVEAU'")), 0);
}

TEST_F(PaymentModes, DeleteRefusalsAndTheAgencysPostalLabel) {
    AddPaymentMode(10, QStringLiteral("VIREMENT SEPA"));
    AddPaymentMode(11, QStringLiteral("CCP LYCEE CONDORCET"));
    AddPaymentMode(12, QStringLiteral("CARTE"));
    // The module's own check lets mode 10 through, since an unvalidated payment does not make it
    // used. The refusal then has to come from the foreign key.
    AddPaymentLine(1, 10, false, false, false,
                   QString());  // awaiting validation: not "used", but referred to
    AddPaymentLine(2, 12, true, true, false, QStringLiteral("3000400001"));

    // The label is compared with that of the agency's postal account.
    EXPECT_TRUE(dm->LibelleEstCompteCCP(QStringLiteral("CCP LYCEE CONDORCET")));
    EXPECT_FALSE(dm->LibelleEstCompteCCP(QStringLiteral("CARTE")));
    {
        // The base keeps a mode a payment refers to.
        TransactionGuard trans(*state->dm);
        try {
            dm->SupprimerModePaiement(10);
            FAIL() << "a mode in use was deleted";
        } catch (const db::DbError& e) {
            // MySQL's error for deleting a row that others still refer to.
            EXPECT_EQ(e.code(), 1451u);
        }
    }
    {
        TransactionGuard trans(*state->dm);
        EXPECT_THROW(dm->SupprimerModePaiement(12), EModePaiementUtilise);
        EXPECT_THROW(dm->SupprimerModePaiement(1), EModePaiementUtilise);  // the suite's own
    }
    {
        TransactionGuard trans(*state->dm);
        dm->SupprimerModePaiement(11);
        dm->SupprimerModePaiement(42);  // already gone: nothing to do
        trans.Commit();
    }
    // Modes 10 and 12 were refused and remain; 11 is gone.
    EXPECT_EQ(count(QStringLiteral("MODE_PAIEMENT_ID IN (10, 11, 12)")), 2);
}

TEST_F(PaymentModes, ListPositionsByTheCodesDigits) {
    AddPaymentMode(10, QStringLiteral("VIREMENT SEPA"));
    AddPaymentMode(42, QStringLiteral("CARTE"));
    EXPECT_FALSE(dm->Positionner(4));  // closed list
    dm->OuvrirGrille();
    // Two modes were added here, so five come from the reset.
    EXPECT_EQ(dm->qrGrilleVisu.RecordCount(), 7);
    // With 42 also in the list, code 4 must find mode 4 itself and not the first code beginning
    // with that digit.
    EXPECT_TRUE(dm->Positionner(4));
    EXPECT_EQ(dm->CodeCourant(), 4);
    EXPECT_TRUE(dm->Positionner(42));
    EXPECT_EQ(dm->LibelleCourant(), QStringLiteral("CARTE"));
    EXPECT_EQ(dm->StandardCourant(), QStringLiteral("N"));
    EXPECT_FALSE(dm->Positionner(7));
    EXPECT_EQ(dm->CodeCourant(), 42);  // where it was
    EXPECT_EQ(dm->Classements().size(), 7u);
}

// The printed list: its layout is pinned by a reference dump, and the PDF reads back the same texts.
TEST_F(PaymentModes, PrintedList) {
    AddPaymentMode(10, QStringLiteral("VIREMENT SEPA"), 1, 4);
    // The classification columns are left out, so the mode has none. It must still be printed,
    // which a list joined strictly to the classifications would not do.
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, STANDARD) VALUES "
                       "(11, 'SANS CLASSEMENT', 'N')"));
    dm->OuvrirImpression();
    ASSERT_TRUE(dm->qrPrint.Active());
    auto report = CreerEtatModesPaiement(dm->qrPrint, TEntetePage::Courant());
    // Set before rendering, because the date is part of the page. Today's date would make the dump
    // differ from the reference each day.
    report->setPrintDate(QDate(2024, 3, 15));
    auto document = report->render();
    ASSERT_EQ(document->pageCount(), 1);
    const QString dump = document->textDump();
    const QString diff = CompareWithReference(QStringLiteral("payment_modes"), dump);
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    EXPECT_EQ(report->title(), QStringLiteral("Aperçu avant impression des modes de paiement"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("modes.pdf"));
    // Writes the document already rendered, so the PDF is checked on the same pages as the dump.
    report->printToPdf(*document, pdf);
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    for (const char* text : {"Liste des modes de paiement", "Académie :", "Paris", "Exercice :", "2024",
                             "ETABLISSEMENT :", "0750001A LYCEE CONDORCET PARIS", "15/03/2024", "Page n°",
                             "Classement règlement", "Dans la place", "Hors la place", "VIREMENT SEPA",
                             "Virement bancaire", "Chèque", "SANS CLASSEMENT"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text;

    dm->FermerImpression();
    EXPECT_FALSE(dm->qrPrint.Active());
    // Closing also empties the query's text, so the next printing must go through OuvrirImpression
    // again.
    EXPECT_TRUE(dm->qrPrint.SQL().isEmpty());
}

// Many modes: the rule under the page closes every page but the last.
TEST_F(PaymentModes, PageRuleIsLeftOffTheLastPage) {
    // Codes 10 to 98 add 89 modes, enough to fill more than one page.
    for (int code = 10; code < 99; ++code) AddPaymentMode(code, QStringLiteral("MODE %1").arg(code));
    dm->OuvrirImpression();
    auto report = CreerEtatModesPaiement(dm->qrPrint, TEntetePage::Courant());
    auto document = report->render();
    ASSERT_GE(document->pageCount(), 2);
    // The rules at the foot of a page (the column titles' frames are lines too, at the top).
    const auto lines = [&](int page) {
        int n = 0;
        // The vertical position separates the rule at the foot from the frames of the titles,
        // which are lines of the same kind.
        for (const report::Element& e : document->page(page).elements)
            if (e.kind == report::Element::Kind::Line && e.rect.top() > 270) ++n;
        return n;
    };
    EXPECT_EQ(lines(0), 1);
    // Pages count from 0, so this is the last one.
    EXPECT_EQ(lines(document->pageCount() - 1), 0);
    dm->FermerImpression();
}
