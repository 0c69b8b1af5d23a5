// The payment-mode list and its dialog: when the list may be edited, adding, modifying and deleting
// with their refusals and messages, a change by another user, and the printed list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/db/statement.h"
#include "framework/data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/ledger/payment_modes.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "ledrin/ledger/ui/payment_mode_dialog.h"
#include "ledrin/ledger/ui/payment_modes_window.h"
#include "platform/report/report_output.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace qor::testing;

namespace {

// The application lives for the whole test program (never destroyed: Qt's own statics go first).
void app() { qor::testing::EnsureApplication("test_payment_modes_window"); }

// Fixture around a list of payment modes that is rebuilt for each test. The tests trigger the
// window's actions and answer what these open: `onDialog` schedules the input for the modal
// dialog, and `box` stands in for the message boxes, recording each text and giving the queued
// answers. Both must be prepared before the action is triggered, since `trigger()` returns only
// once the dialog or question is done with. The result is then read back from the base through
// `label` or a direct query.
class PaymentModesWindow : public ::testing::Test {
  protected:
    // Runs once for the suite: the establishments seeded here are shared by the tests, while the
    // payment modes are set up again before each one.
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        state = std::make_unique<ProgramState>();
        ResetPaymentModes();
        // The last two arguments are the classification in the place, then the external one: mode
        // 10 starts as 1 and 4. Several tests count on these values.
        AddPaymentMode(10, QStringLiteral("VIREMENT SEPA"), 1, 4);
        AddPaymentMode(11, QStringLiteral("CCP LYCEE CONDORCET"), 2, 2);
    }
    void TearDown() override {
        state.reset();
        // The headless settings are global and name a test's temporary directory, so they are
        // withdrawn before the next test.
        report::setHeadless(std::nullopt);
    }

    std::unique_ptr<TfrmVisuModesPaiement> open(TFormMode mode = fmReadWrite) {
        auto w = std::make_unique<TfrmVisuModesPaiement>();
        w->SetFormMode(mode);
        w->SetVisuOptions(voAtteindre);
        return w;
    }
    // Runs `act` on the payment-mode dialog as soon as it is shown modally.
    void onDialog(std::function<void(TfrmDetailModesPaiement&)> act) {
        // Cleared on each call, so that a test opening a second dialog cannot pass on the flag
        // left by the first.
        dialogShown = false;
        // The zero timer fires when an event loop next runs, which is the dialog's own loop once
        // the action has opened it. `act` is captured by value because the parameter is gone by
        // then. It must leave the dialog closed, or the action never returns. A failed ASSERT
        // leaves only this lambda, which is why the tests check `dialogShown` afterwards.
        QTimer::singleShot(0, [this, act] {
            auto* d = qobject_cast<TfrmDetailModesPaiement*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "no payment-mode dialog";
            dialogShown = true;
            act(*d);
        });
    }
    // Selects by the identifier held in the item's data, not by text or position. An identifier
    // that is not in the list leaves the selection as it was, without failing.
    static void choose(QComboBox* combo, int id) {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i).value<TCRObject>().id == id) combo->setCurrentIndex(i);
    }
    static QString label(int code) {
        auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT LIBELLE FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = :c"),
                           {{QStringLiteral("c"), code}});
        // A missing row gives an empty string, which the deletion test uses to tell that a mode is
        // gone.
        return q->IsEmpty() ? QString() : q->Fields(0).AsString();
    }

    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
    bool dialogShown = false;
};

}  // namespace

TEST_F(PaymentModesWindow, ListShowsCodeAndLabelOnly) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Modes de paiement"));
    EXPECT_EQ(w->dsGrilleVisu->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Code"));
    EXPECT_EQ(w->dsGrilleVisu->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Libellé"));
    for (int c = 2; c < 5; ++c) EXPECT_TRUE(w->DBGrid_VisuListe->horizontalHeader()->isSectionHidden(c)) << c;
    EXPECT_EQ(w->MenuBar->actions().value(0)->text(), QStringLiteral("&Modes de paiement"));
    EXPECT_EQ(w->edAtteindre->maxLength(), 4);
    QTest::keyClicks(w->edAtteindre, QStringLiteral("11"));
    EXPECT_EQ(w->Module().CodeCourant(), 11);
    EXPECT_EQ(w->DBGrid_VisuListe->currentIndex().row(), 6);
}

// What the actions allow, by nomenclature, installation, access mode and the current mode.
TEST_F(PaymentModesWindow, WhenTheListMayBeEdited) {
    AddPaymentLine(1, 11, true, true, false, QStringLiteral("3000400001"));  // 11 is used
    struct Case {
        bool reference;
        char metropole;
        TFormMode mode;
        int code;
        bool ajouter, modifier, visualiser;
    };
    // Adding depends on the access mode and the nomenclature alone; modifying also depends on the
    // mode itself. So codes 4 and 11 keep `ajouter` true with `modifier` false, whereas read-only
    // access refuses both. `modifier` is the expected value for deletion too.
    const Case cases[] = {
        {false, ' ', fmReadWrite, 10, true, true, true},
        {false, ' ', fmReadWrite, 4, true, false, true},   // the suite's own
        {false, ' ', fmReadWrite, 11, true, false, true},  // used
        {false, ' ', fmReadOnly, 10, false, false, true},  // the user's rights
        {true, ' ', fmReadWrite, 10, false, false, true},  // reference nomenclature, no code
        {true, 'M', fmReadWrite, 10, false, false, true},  // reference nomenclature, another code
        {true, 'T', fmReadWrite, 10, true, true, true},
        {true, 'E', fmReadWrite, 10, true, true, true},
    };
    for (const Case& c : cases) {
        // Both globals are set again for each case, before the window opens, so that no case
        // inherits the previous one's installation.
        NomenclatureReference = c.reference;
        CodeMetropole = QLatin1Char(c.metropole);
        auto w = open(c.mode);
        w->Module().Positionner(c.code);
        w->RefreshData();
        // The actions follow the current mode, so the case stops here if the refresh moved the
        // list to another row.
        ASSERT_EQ(w->Module().CodeCourant(), c.code);
        // A refused action may be either disabled or hidden; the test accepts both.
        EXPECT_EQ(w->ActionAjouter->isEnabled() && w->ActionAjouter->isVisible(), c.ajouter)
            << c.metropole << c.code;
        EXPECT_EQ(w->ActionModifier->isEnabled() && w->ActionModifier->isVisible(), c.modifier)
            << c.metropole << c.code;
        EXPECT_EQ(w->ActionSupprimer->isEnabled() && w->ActionSupprimer->isVisible(), c.modifier)
            << c.metropole << c.code;
        EXPECT_EQ(w->ActionVisualiser->isEnabled(), c.visualiser);
    }
}

TEST_F(PaymentModesWindow, AddThroughTheDialog) {
    auto w = open();
    onDialog([](TfrmDetailModesPaiement& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Création d'un mode de paiement"));
        QTest::keyClicks(d.edCode, QStringLiteral("1a2b3"));
        EXPECT_EQ(d.edCode->text(), QStringLiteral("12"));  // digits only, two at most
        QTest::keyClicks(d.edLibelle, QStringLiteral("MANDAT CASH"));
        EXPECT_TRUE(d.btOk->isEnabled());
        d.btOk->click();  // no classification chosen yet
        EXPECT_TRUE(d.isVisible());
        choose(d.cbSurPlace, 5);
        choose(d.cbExterne, 4);
        // Second attempt, with both classifications chosen. The single message counted below
        // belongs to the first click, so this one must raise none.
        d.btOk->click();
    });
    w->ActionAjouter->trigger();
    ASSERT_TRUE(dialogShown);
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous devez renseigner le classement réglement dans la place"));
    EXPECT_EQ(label(12), QStringLiteral("MANDAT CASH"));
    // Packs both classifications into one number: 5 in the place and 4 external give 5 + 10 * 4 =
    // 45. Swapped columns would give 54.
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), 
                  QStringLiteral("SELECT CLASSEMENT_SUR_PLACE + 10 * CLASSEMENT_EXTERNE FROM MODES_PAIEMENTS "
                                 "WHERE MODE_PAIEMENT_ID = 12 AND STANDARD = 'N'")),
              45);
    EXPECT_EQ(w->Module().CodeCourant(), 12);  // the list comes to the new mode
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(PaymentModesWindow, CodeAlreadyTakenIsReportedAndNothingIsLost) {
    auto w = open();
    onDialog([](TfrmDetailModesPaiement& d) {
        d.edCode->setText(QStringLiteral("0"));
        d.edLibelle->setText(QStringLiteral("DOUBLON"));
        EXPECT_FALSE(d.btOk->isEnabled());  // 0 is no code
        // The label is already filled in, so only the code was holding OK back. A code that is
        // taken does not disable the button: it is found out when OK is clicked.
        d.edCode->setText(QStringLiteral("10"));
        EXPECT_TRUE(d.btOk->isEnabled());
        choose(d.cbSurPlace, 1);
        choose(d.cbExterne, 1);
        // Nothing cancels the dialog after this click, so the test counts on it closing when the
        // code is refused; if it stayed open, `trigger()` would not return.
        d.btOk->click();
    });
    w->ActionAjouter->trigger();
    ASSERT_TRUE(dialogShown);
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Le mode de paiement \"10\" existe déjà"));
    EXPECT_EQ(box.Last().kind, mtWarning);
    EXPECT_EQ(label(10), QStringLiteral("VIREMENT SEPA"));
    EXPECT_FALSE(state->dm->InTransaction());
}

TEST_F(PaymentModesWindow, ClassificationListsFindALineByItsIdentifier) {
    TdmModesPaiement dm(*state->dm, state->Context());
    // Built directly on its module and shown without being modal, so the test can drive it in
    // line, without `onDialog`.
    TfrmDetailModesPaiement d(dm);
    d.Preparer(TfrmDetailModesPaiement::Creation, 0, QString(), 0, 0);
    d.show();
    EXPECT_EQ(d.cbSurPlace->currentIndex(), -1);
    d.cbSurPlace->setFocus();
    // The typed digit is completed to the whole line, and the added part is left selected so that
    // the next key replaces it.
    QTest::keyClicks(d.cbSurPlace->lineEdit(), QStringLiteral("4"));
    EXPECT_EQ(d.cbSurPlace->currentText(), QStringLiteral("4 - Chèque"));
    EXPECT_EQ(d.cbSurPlace->lineEdit()->selectedText(), QStringLiteral(" - Chèque"));
    int code = 0, externe = 0, surPlace = 0;
    QString libelle;
    // The external classification comes before the one in the place here, the reverse of
    // `AddPaymentMode`. Both are plain integers, so only the values 4 and 0 checked below would
    // reveal a swap.
    d.LireValeurs(code, libelle, externe, surPlace);
    EXPECT_EQ(surPlace, 4);
    EXPECT_EQ(externe, 0);  // nothing chosen: unchanged
}

TEST_F(PaymentModesWindow, ModifyAndView) {
    auto w = open();
    w->Module().Positionner(10);
    w->RefreshData();
    onDialog([](TfrmDetailModesPaiement& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modification d'un mode de paiement"));
        EXPECT_TRUE(d.edCode->isReadOnly());
        EXPECT_FALSE(d.edLibelle->isReadOnly());
        EXPECT_EQ(d.cbExterne->currentText(), QStringLiteral("4 - Chèque"));
        d.edLibelle->setText(QStringLiteral("VIREMENT EUROPEEN"));
        choose(d.cbExterne, 1);
        d.btOk->click();
    });
    w->ActionModifier->trigger();
    ASSERT_TRUE(dialogShown);
    EXPECT_EQ(label(10), QStringLiteral("VIREMENT EUROPEEN"));
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral(
                  "SELECT CLASSEMENT_EXTERNE FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = 10")),
              1);
    EXPECT_EQ(w->Module().CodeCourant(), 10);
    EXPECT_FALSE(state->dm->InTransaction());

    // Mode 4 is one of the suite's own, which cannot be modified but can still be viewed.
    w->Module().Positionner(4);
    onDialog([](TfrmDetailModesPaiement& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Visualisation d'un mode de paiement"));
        EXPECT_FALSE(d.btOk->isVisible());
        EXPECT_TRUE(d.btFermer->isVisible());
        EXPECT_FALSE(d.gbClassement->isEnabled());
        d.btFermer->click();
    });
    w->ActionVisualiser->trigger();
    ASSERT_TRUE(dialogShown);
    EXPECT_FALSE(state->dm->InTransaction());
}

// Ledrin and Pilvo open the same list and dialog, each under its own help topics.
TEST_F(PaymentModesWindow, HelpTopicsAreTheProgramsOwn) {
    // Both descriptions are copied before the loop replaces the current program: the first is
    // needed to restore it at the end, the second differs from it only by name and module number.
    static const ProgramDescription ledrin = currentProgram();
    static const ProgramDescription pilvo = [] {
        ProgramDescription p = currentProgram();
        p.name = QStringLiteral("PILVO");
        p.moduleNumber = 1;
        return p;
    }();
    struct Cas {
        const ProgramDescription* programme;
        int liste, detail;
    };
    for (const Cas& c : {Cas{&ledrin, 120, 121}, Cas{&pilvo, 140, 141}}) {
        SCOPED_TRACE(c.programme->name.toStdString());
        setCurrentProgram(*c.programme);
        auto w = open();
        EXPECT_EQ(w->HelpContext(), c.liste);
        w->Module().Positionner(10);
        // Carried out of the callback because the dialog is closed by the time the value is
        // compared. Zero matches neither expected topic.
        int detail = 0;
        onDialog([&detail](TfrmDetailModesPaiement& d) {
            detail = d.HelpContext();
            d.btFermer->click();
        });
        w->ActionVisualiser->trigger();
        ASSERT_TRUE(dialogShown);
        EXPECT_EQ(detail, c.detail);
    }
    setCurrentProgram(ledrin);
}

// Another user changed the mode since the list was read: the user is asked, and edits the new values.
TEST_F(PaymentModesWindow, ModeChangedSinceTheListWasRead) {
    auto w = open();
    w->Module().Positionner(10);
    w->RefreshData();
    // A separate connection changes the row after the list was refreshed, so the window still
    // holds the old label when the action starts.
    auto other = TestDatabase::Instance().ConnectApp();
    other->Execute(QStringLiteral(
        "UPDATE MODES_PAIEMENTS SET LIBELLE = 'VIREMENT INSTANTANE' WHERE MODE_PAIEMENT_ID = 10"));

    box.QueueAnswer(mrNo);
    w->ActionModifier->trigger();
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(
        box.Last().text,
        QStringLiteral("Le mode de paiement a été modifié !\rVoulez-vous éditer sa nouvelle valeur\u00a0?"));
    EXPECT_EQ(box.Last().kind, mtWarning);
    EXPECT_FALSE(state->dm->InTransaction());
    EXPECT_EQ(w->Module().LibelleCourant(), QStringLiteral("VIREMENT INSTANTANE"));  // refreshed

    // The list now shows VIREMENT INSTANTANE, so putting the first label back makes the base
    // differ from it once more and brings the question again.
    other->Execute(
        QStringLiteral("UPDATE MODES_PAIEMENTS SET LIBELLE = 'VIREMENT SEPA' WHERE MODE_PAIEMENT_ID = 10"));
    box.QueueAnswer(mrYes);
    onDialog([](TfrmDetailModesPaiement& d) {
        EXPECT_EQ(d.edLibelle->text(), QStringLiteral("VIREMENT SEPA"));  // the stored value
        d.btAnnuler->click();
    });
    w->ActionModifier->trigger();
    ASSERT_TRUE(dialogShown);
    EXPECT_FALSE(state->dm->InTransaction());
}

// While the user edits, another workstation changes the same mode through its own module and
// commits: this user's OK is refused with the dialog open on what was typed, and the other's change
// stays.
TEST_F(PaymentModesWindow, ConcurrentChangeWhileEditingIsRefusedAtCommit) {
    // Each case is one change made by the other workstation, with the row expected afterwards
    // written as label/in the place/external.
    const struct {
        const char* quoi;
        std::function<void(TdmModesPaiement&)> change;
        const char* apres;  // mode 10 once this user's OK is refused
    } cases[] = {
        {"label",
         [](TdmModesPaiement& m) {
             // The record's footprint is loaded just before the write and handed back with it, so
             // the other workstation's own change is not taken for a conflict.
             EmpreinteEnregistrement e;
             m.ChargerModePaiement(10, e);
             m.EnTransaction([&] {
                 m.ModifierModePaiement(10, 1, QStringLiteral("PAR L'AUTRE"), 4, &e);
                 return true;
             });
         },
         "PAR L'AUTRE/1/4"},
        {"classification",
         [](TdmModesPaiement& m) {
             EmpreinteEnregistrement e;
             m.ChargerModePaiement(10, e);
             m.EnTransaction([&] {
                 // Only the classification in the place goes from 1 to 2. This user never touches
                 // that field, yet the OK must still be refused.
                 m.ModifierModePaiement(10, 2, QStringLiteral("VIREMENT SEPA"), 4, &e);
                 return true;
             });
         },
         "VIREMENT SEPA/2/4"},
        {"deletion",
         [](TdmModesPaiement& m) {
             m.EnTransaction([&] {
                 m.SupprimerModePaiement(10);
                 return true;
             });
         },
         ""},
    };
    // A second main module with its own connection plays the other workstation; it is opened once
    // and serves the three cases.
    TdmMain autrePoste;
    autrePoste.SetLockName(QStringLiteral("qor_journal_") + TestDatabase::Instance().Name());
    autrePoste.OpenConnection(TestDatabase::Instance().AppParams());
    TdmModesPaiement autre(autrePoste, state->Context());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quoi);
        // The previous case has altered or deleted mode 10, so it is put back before the window
        // reads it.
        ResetPaymentModes();
        AddPaymentMode(10, QStringLiteral("VIREMENT SEPA"), 1, 4);
        auto w = open();
        w->Module().Positionner(10);
        w->RefreshData();
        // Messages add up from case to case, so the refusal is counted from here.
        const std::size_t avant = box.Messages().size();
        bool resteOuverte = false;
        QString apresRefus;
        onDialog([&](TfrmDetailModesPaiement& d) {
            // The change comes once the dialog is open, after the check made on opening, so only
            // the OK can discover it.
            c.change(autre);
            d.edLibelle->setText(QStringLiteral("PAR MOI"));
            choose(d.cbExterne, 1);
            d.btOk->click();
            resteOuverte = d.isVisible();
            apresRefus = d.edLibelle->text();
            // The refused dialog is still open and must be closed for `trigger()` to return; its
            // state was noted just above for that reason.
            d.btAnnuler->click();
        });
        w->ActionModifier->trigger();
        ASSERT_TRUE(dialogShown);
        EXPECT_TRUE(resteOuverte);
        EXPECT_EQ(apresRefus, QStringLiteral("PAR MOI"));
        ASSERT_EQ(box.Messages().size(), avant + 1);
        EXPECT_EQ(box.Last().text, EEnregistrementModifie::Texte());
        // The row must carry the other's values alone. In the label case that is PAR L'AUTRE/1/4,
        // where this user's OK would have left PAR MOI/1/1.
        EXPECT_EQ(db::ScalarString(TdmModeleModule::RequiredConnection(),
                                   QStringLiteral("SELECT CONCAT(LIBELLE, '/', CLASSEMENT_SUR_PLACE, '/', "
                                                  "CLASSEMENT_EXTERNE) FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = 10")),
                  QString::fromUtf8(c.apres));
        EXPECT_FALSE(state->dm->InTransaction());
    }
}

TEST_F(PaymentModesWindow, DeleteWithItsRefusals) {
    AddPaymentMode(12, QStringLiteral("CARTE"));
    AddPaymentMode(13, QStringLiteral("TITRE"));
    // Unlike the line that disables the actions for mode 11 in `WhenTheListMayBeEdited`, this one
    // leaves deletion enabled: the refusal comes only after the user has confirmed.
    AddPaymentLine(1, 12, false, false, false, QString());  // awaiting validation: the base keeps the mode
    auto w = open();

    struct Case {
        int code;
        int answer;
        QString message;
        bool gone;
    };
    // Mode 13 comes twice: answering No must keep it, and the last case really deletes it. That
    // deletion has to stay last, because the final check expects the list to fall back on mode 12.
    const Case cases[] = {
        {13, mrNo, QString(), false},
        {12, mrYes, QStringLiteral("Le mode de paiement ne peut être supprimé car il est utilisé"), false},
        {11, mrYes,
         QStringLiteral(
             "Le mode de paiement ne peut être supprimé car son libellé CCP est référencé dans les "
             "paramètres de l'agence"),
         false},
        {13, mrYes, QString(), true},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the first message is this case's question and a second
        // one can only be its refusal.
        box.Clear();
        w->Module().Positionner(c.code);
        w->RefreshData();
        ASSERT_TRUE(w->ActionSupprimer->isEnabled()) << c.code;
        box.QueueAnswer(c.answer);
        w->ActionSupprimer->trigger();
        EXPECT_EQ(box.Messages().front().text,
                  QStringLiteral("Voulez-vous supprimer le mode de paiement \"%1\"\u00a0?").arg(c.code));
        EXPECT_EQ(box.Messages().front().kind, mtConfirmation);
        if (c.message.isEmpty()) {
            EXPECT_EQ(box.Messages().size(), 1u) << c.code;
        } else {
            ASSERT_EQ(box.Messages().size(), 2u) << c.code;
            EXPECT_EQ(box.Last().text, c.message);
        }
        EXPECT_EQ(label(c.code).isEmpty(), c.gone) << c.code;
        EXPECT_FALSE(state->dm->InTransaction()) << c.code;
    }
    // After the last mode of the list went, the list stands on the one before it.
    EXPECT_EQ(w->Module().CodeCourant(), 12);
}

TEST_F(PaymentModesWindow, PrintedListThroughThePreview) {
    QTemporaryDir dir;
    // The second setting asks for the preview to be printed rather than just closed; the output
    // goes to the temporary directory.
    report::setHeadless(report::HeadlessSettings{dir.path(), true});
    auto w = open();
    w->ActionImprimer->trigger();
    const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    // Only the end of the name is compared, which leaves the test free of whatever precedes it.
    EXPECT_TRUE(pdfs[0].endsWith(QStringLiteral("Modes_de_paiement.pdf"))) << pdfs[0].toStdString();
    const QStringList pages = PdfPages(dir.filePath(pdfs[0]));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Liste des modes de paiement")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("VIREMENT SEPA")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.txt")}).size(), 1);
    // Printing must close its own query and clear its text, while the query behind the list stays
    // open for the window.
    EXPECT_FALSE(w->Module().qrPrint.Active());
    EXPECT_TRUE(w->Module().qrPrint.SQL().isEmpty());
    EXPECT_TRUE(w->Module().qrGrilleVisu.Active());
}
