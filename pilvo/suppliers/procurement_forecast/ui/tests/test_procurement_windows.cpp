// The forecast's windows as a user drives them: the entry, documents and validation windows never
// open together and the establishment parameters stay closed while any procurement window is open
// (also across a recomputation of the menus); the line dialog refuses a forecast below what was
// spent, a couple twice and an eighth procedure with nothing stored, and "Suivant" saves a changed
// line before moving on.
#include <QHeaderView>
#include <QMenu>
#include <utility>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/suppliers/procurement_forecast/tests/forecast_fixture.h"
#include "pilvo/suppliers/procurement_forecast/ui/heading_list_window.h"
#include "pilvo/suppliers/procurement_forecast/ui/nomenclature_window.h"
#include "pilvo/suppliers/procurement_forecast/ui/procurement_windows.h"
#include "pilvo/suppliers/procurement_forecast/ui/validation_window.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::procurement_forecast;

using namespace qor;
using namespace qor::pilvo;
using namespace qor::testing;

namespace {

// Widgets need a QApplication, so the suite calls this before anything else.
void app() { qor::testing::EnsureApplication("test_procurement_windows"); }

// One connection, opened on first use and shared by all tests of the program; SetUp seeds the data
// again before each of them.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Lets the windows that closed go (their deletion is posted).
void laisserFermer() {
    // With no event loop running, processEvents leaves deferred deletions in the queue, so they
    // are sent explicitly. Without that second call FindChildWindow could still meet a window that
    // has been closed.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Accepts only well-formed amounts such as "450.25", because the parse result is dereferenced
// directly.
Currency montant(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Reads the stored forecast from the database and not from a dialog, so a test sees what was
// really written.
Currency seuil(int version, int nomenclature) {
    return db::ScalarCurrency(base(), QStringLiteral("SELECT SEUIL_EPCP FROM NOMENCLATURES_VERSIONS WHERE VERSION_EPCP_ID = "
                                                     "%1 AND NOMENCLATURE_MARCHE_ID = %2")
                                          .arg(version)
                                          .arg(nomenclature));
}

// Gives each test freshly seeded forecast data, a program state and a scripted message box.
// Version 70 is validated and holds one line, version 71 is in preparation and holds two.
class Fenetres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app();
        SeedEstablishments();
    }
    void SetUp() override {
        // Has to come first: nomenclature 50, used by both versions below, is not inserted here.
        SemerPrevision(base());
        // A validated version and one in preparation holding FOUR1 x MAPA (used: 300 committed).
        base().Execute("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT, NUMERO) VALUES "
                       "(70, '0750001A', 'V', 1), (71, '0750001A', 'P', 0)");
        // Nomenclature 51 couples heading 2 with procedure 1. The line dialog test tries to create
        // this couple a second time.
        base().Execute("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                       "PROCEDURE_ACHAT_ID) VALUES (51, '0750001A', 2, 1)");
        // Three rows in all, a number the tests compare with later to show that nothing was added.
        base().Execute("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) VALUES "
                       "(70, 50, 1000), (71, 50, 1000), (71, 51, 400)");
        state = std::make_unique<ProgramState>();
        setCurrentProgram(pilvo::Program());
        // From here on messages go to the scripted box, so no real dialog waits for a user.
        scope = std::make_unique<ScopedMessageDialog>(box);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, the message box before the program state.
        scope.reset();
        state.reset();
    }
    std::unique_ptr<ProgramState> state;
    ScriptedMessageDialog box;
    std::unique_ptr<ScopedMessageDialog> scope;
};

}  // namespace

// One continuous scenario in which each step starts from the windows the previous one left open:
// the entry, then validation, then documents together with the heading list, and finally none.
TEST_F(Fenetres, ProcurementWindowsKeepApartAndCloseTheEstablishmentParameters) {
    TMainForm form(pilvo::Program());
    form.RafraichirMenus();
    QAction* param = form.Action(QStringLiteral("ActionParamEtablissement"));
    ASSERT_NE(param, nullptr);
    // Keeps the state the menus' own rules give, for the comparison at the end. The action is then
    // enabled by force, so that finding it disabled later can only come from an open procurement
    // window.
    const bool avant = param->isEnabled();
    param->setEnabled(true);

    auto* saisie = TfrmVisuNomenclatureMarche::ShowCreate(TfrmVisuNomenclatureMarche::kSaisie, fmReadWrite);
    ASSERT_NE(saisie, nullptr);
    // Version 71 is the one in preparation, which the entry works on.
    EXPECT_EQ(saisie->VersionCourante(), 71);
    // Each role names its own menu in the main menu bar.
    const auto menuDe = [](TfrmVisuNomenclatureMarche* w) {
        // value(0) gives a null pointer for an empty list, so a missing menu shows up as a pair of
        // empty strings in the comparison.
        QMenu* m = w->OwnMenus().value(0);
        return m ? std::pair(m->title(), m->menuAction()->statusTip()) : std::pair(QString(), QString());
    };
    EXPECT_EQ(menuDe(saisie), std::pair(QStringLiteral("Saisie commande publique"),
                                        QStringLiteral("Saisie de la commande publique")));
    // Every column of a fixed width shows its whole title.
    {
        QHeaderView* h = saisie->DBGrid_VisuListe->horizontalHeader();
        // Columns 1 to 6 are the visible ones; index 0 is the hidden identifier.
        for (int c = 1; c <= 6; ++c) {
            if (c == 2) continue;  // the column that takes the free width
            EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c))
                << saisie->DBGrid_VisuListe->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        }
    }
    EXPECT_EQ(NbSaisiesEPCP, 1);
    EXPECT_EQ(NbFenetresEPCP, 1);
    EXPECT_FALSE(param->isEnabled());
    // Recomputing the menus applies their own rules to the action again, and the procurement rule
    // must then disable it once more through the menusRecomputed signal.
    form.RafraichirMenus();
    EXPECT_FALSE(param->isEnabled());

    // Documents while the entry is open: refused.
    EXPECT_EQ(TfrmVisuNomenclatureMarche::ShowCreate(TfrmVisuNomenclatureMarche::kDocuments, fmReadWrite), nullptr);
    // This refusal is a plain warning, so no answer was queued for it.
    EXPECT_EQ(box.Last().text, QStringLiteral("L'édition des documents de la commande publique est impossible lorsque la "
                                              "fenêtre de saisie de la commande publique est ouverte."));
    // Validation: No leaves the entry open and opens nothing; Yes closes it first.
    box.QueueAnswer(mrNo);
    // The answer queued beforehand is consumed by the question this call asks. The entry must
    // survive the No and no validation window may appear.
    TfrmVisuValidationEPCP::ShowCreate(QStringLiteral("Validation E.P.A. - 0750001A"), fmReadWrite);
    laisserFermer();
    EXPECT_EQ(FindChildWindow<TfrmVisuValidationEPCP>(), nullptr);
    EXPECT_NE(FindChildWindow<TfrmVisuNomenclatureMarche>(), nullptr);
    box.QueueAnswer(mrYes);
    TfrmVisuValidationEPCP::ShowCreate(QStringLiteral("Validation E.P.A. - 0750001A"), fmReadWrite);
    laisserFermer();
    EXPECT_NE(FindChildWindow<TfrmVisuValidationEPCP>(), nullptr);
    EXPECT_EQ(FindChildWindow<TfrmVisuNomenclatureMarche>(), nullptr);
    // The entry gave back both of its counts and the validation window added one to the open
    // windows: 1 - 1 + 1 leaves 1, so the establishment parameters stay disabled.
    EXPECT_EQ(NbSaisiesEPCP, 0);
    EXPECT_EQ(NbFenetresEPCP, 1);
    EXPECT_FALSE(param->isEnabled());

    // The documents window closes the validation window when the user agrees; the heading list counts too.
    box.QueueAnswer(mrYes);
    // Agreeing to the question closes the validation window, and the documents role opens on 70,
    // the validated version, not on 71.
    auto* documents = TfrmVisuNomenclatureMarche::ShowCreate(TfrmVisuNomenclatureMarche::kDocuments, fmReadWrite);
    ASSERT_NE(documents, nullptr);
    laisserFermer();
    EXPECT_EQ(FindChildWindow<TfrmVisuValidationEPCP>(), nullptr);
    EXPECT_EQ(documents->VersionCourante(), 70);
    EXPECT_EQ(menuDe(documents), std::pair(QStringLiteral("Documents commande publique"),
                                           QStringLiteral("Documents de la commande publique")));
    auto* rubriques = TfrmVisuRubriqueMarche::ShowCreate(QStringLiteral("Rubriques de Marchés"), fmReadWrite);
    ASSERT_NE(rubriques, nullptr);
    // Two open windows, documents and the heading list; the validation window no longer counts.
    EXPECT_EQ(NbFenetresEPCP, 2);
    EXPECT_EQ(NbDocumentsEPCP, 1);
    documents->close();
    laisserFermer();
    EXPECT_EQ(NbDocumentsEPCP, 0);
    // No documents window is left, but the heading list alone is enough to keep the action
    // disabled.
    EXPECT_FALSE(param->isEnabled());
    rubriques->close();
    laisserFermer();
    EXPECT_EQ(NbFenetresEPCP, 0);
    // Compared with the initial state and not with true: when the last window closes, the menus
    // are recomputed and the forced value from the beginning is gone.
    EXPECT_EQ(param->isEnabled(), avant);
}

// The dialogs are never run modally: Preparer fills them, the fields are set by code and the
// checks are called directly, so each refusal can be read from the scripted box.
TEST_F(Fenetres, TheLineDialogRefusesBadInputAndStoresNothing) {
    TdmNomenclatureMarche dm(*state->dm, state->Context());
    // Everything selected, no search value, version 71, sorted by heading.
    dm.ExecReqGrilleVisu(0, -1, 71, 1);
    ASSERT_TRUE(dm.qrGrilleVisu.Locate(QStringLiteral("COLUMN1"), db::Value(50)));
    // Built by hand in the form LigneCourante gives. The 300 committed is the amount already spent
    // that the new forecast must not go below.
    TLigneNomenclature l;
    l.id = 50;
    l.categorie = QStringLiteral("F");
    l.rubrique = dm.qrGrilleVisu.FieldByName(QStringLiteral("COLUMN3")).AsString();
    l.abrege = QStringLiteral("MAPA");
    l.libelleProcedure = QStringLiteral("Marché à procédure adaptée");
    l.procedureId = 1;
    l.prevision = montant("1000");
    l.engage = montant("300");
    l.derniere = false;

    // Below what the forecast already spent (300).
    {
        TfrmDetailNomenclatureMarche d(dm);
        d.Preparer(1, 1, 71, true, l);
        // 250 is less than the 300 already committed, so the check must fail.
        d.edMontant->SetValue(montant("250"));
        EXPECT_FALSE(d.ControlerEcran());
        EXPECT_EQ(box.Last().text, QStringLiteral("Attention, le cumul des dépenses déjà effectuées sur E.P.A. est "
                                                  "supérieur au montant prévisionnel saisi."));
    }
    // A new line on a couple the version holds.
    {
        TfrmDetailNomenclatureMarche d(dm);
        // Mode 0 with an empty line is a creation.
        d.Preparer(0, 0, 71, true, TLigneNomenclature());
        // findText compares the whole item text by default, so the padding after the code has to
        // be written exactly; a miss returns -1 and selects nothing.
        d.cbListRubrique->setCurrentIndex(d.cbListRubrique->findText(QStringLiteral("ENTR1        - Entretien")));
        // ENTR1 with MAPA is nomenclature 51, which version 71 already holds.
        d.cbProcedure->setCurrentIndex(d.cbProcedure->findText(QStringLiteral("MAPA - Marché à procédure adaptée")));
        d.edMontant->SetValue(montant("900"));
        EXPECT_FALSE(d.ControlerEcran());
        EXPECT_EQ(box.Last().text, QStringLiteral("Le couple rubrique / procédure de marché existe déjà."));
        // A negative forecast in creation is below what was spent (nothing).
        d.cbProcedure->setCurrentIndex(d.cbProcedure->findText(QStringLiteral("AO - Appel d'offres")));
        // Nothing is spent on this new couple, so the limit is 0 and -5 lies below it.
        d.edMontant->SetValue(montant("-5"));
        EXPECT_FALSE(d.ControlerEcran());
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Attention, le cumul")));
    }
    // Both forecasts and the count of three rows are as SetUp left them, which shows that no
    // refused input reached the database.
    EXPECT_EQ(seuil(71, 50), montant("1000"));
    EXPECT_EQ(seuil(71, 51), montant("400"));
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES_VERSIONS")), 3);

    // An eighth procedure: refused without a question; with six the question comes.
    for (int i = 3; i <= 7; ++i)
        base().Execute(QStringLiteral("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, "
                                      "LIBELLE) VALUES (%1, '0750001A', 'P%1', 'Procédure %1')")
                           .arg(i + 10));
    {
        TfrmDetailNomenclatureMarche d(dm);
        d.Preparer(0, 0, 71, true, TLigneNomenclature());
        // The loop above adds five procedures, with identifiers 13 to 17, to the two already
        // seeded, which makes seven, the limit.
        ASSERT_EQ(d.cbProcedure->count(), 7);
        d.cbProcedure->setEditText(QStringLiteral("NOUVELLE"));
        const std::size_t avantMessages = box.Messages().size();
        d.SortieProcedure();
        // Exactly one more message proves that the refusal came alone, without a question about
        // creating the procedure first.
        ASSERT_EQ(box.Messages().size(), avantMessages + 1);
        EXPECT_EQ(box.Last().text, QStringLiteral("Le nombre de procédures est limité à 7.\r\nCréation impossible."));
        // The refused text is cleared, so the dialog does not keep a procedure that does not
        // exist.
        EXPECT_EQ(d.cbProcedure->currentText(), QString());
    }
    // Back to six procedures, so one more would be allowed and the dialog asks instead of
    // refusing.
    base().Execute("DELETE FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID = 17");
    {
        TfrmDetailNomenclatureMarche d(dm);
        d.Preparer(0, 0, 71, true, TLigneNomenclature());
        d.cbProcedure->setEditText(QStringLiteral("NOUVELLE"));
        // Queued before leaving the field, because SortieProcedure asks its question at once.
        // Answering No must leave the table without the new procedure, which the count at the end
        // checks.
        box.QueueAnswer(mrNo);
        d.SortieProcedure();
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Cette procédure n'existe pas, voulez-vous la créer")));
    }
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM PROCEDURES_ACHATS WHERE LIBELLE_ABREGE = 'NOUVELLE'")), 0);
}

TEST_F(Fenetres, SuivantSavesAChangedLineBeforeMovingOn) {
    TdmNomenclatureMarche dm(*state->dm, state->Context());
    TLigneNomenclature l;
    l.id = 51;
    l.categorie = QStringLiteral("S");
    l.rubrique = QStringLiteral("ENTR1        - Entretien");
    l.abrege = QStringLiteral("MAPA");
    l.libelleProcedure = QStringLiteral("Marché à procédure adaptée");
    l.procedureId = 1;
    l.prevision = montant("400");
    l.derniere = false;
    {
        TfrmDetailNomenclatureMarche d(dm);
        d.Preparer(1, 1, 71, true, l);
        // The dialog is never shown, so isVisible() alone would be false; isVisibleTo tells
        // whether the button would appear with its dialog.
        EXPECT_TRUE(d.btSuivant->isVisible() || d.btSuivant->isVisibleTo(&d));
        EXPECT_TRUE(d.btSuivant->isDefault());
        d.edMontant->SetValue(montant("450.25"));
        // The click has to store the amount and then end the dialog with mrSuivant, the result
        // that makes the list window step to the next line.
        d.btSuivantClick();
        EXPECT_EQ(d.result(), TfrmDetailNomenclatureMarche::mrSuivant);
    }
    EXPECT_EQ(seuil(71, 51), montant("450.25"));
    // Unchanged: it moves on, the line as it was.
    l.prevision = montant("450.25");
    {
        // The line now carries the stored 450.25. A dialog loaded with the old 400 would differ
        // from the database, which is the conflict tested in the last case.
        TfrmDetailNomenclatureMarche d(dm);
        d.Preparer(1, 1, 71, true, l);
        d.btSuivantClick();
        EXPECT_EQ(d.result(), TfrmDetailNomenclatureMarche::mrSuivant);
    }
    EXPECT_EQ(seuil(71, 51), montant("450.25"));
    // A changed amount that cannot be saved (below what was spent) keeps the dialog open.
    base().Execute("UPDATE NOMENCLATURES_MARCHES SET LIQUIDE_EPCP = 500 WHERE NOMENCLATURE_MARCHE_ID = 51");
    // The line must match the row just updated. With 500 spent, the 460 entered below is too low
    // although it is more than the stored 450.25.
    l.liquide = montant("500");
    {
        TfrmDetailNomenclatureMarche d(dm);
        d.Preparer(1, 1, 71, true, l);
        d.edMontant->SetValue(montant("460"));
        d.btSuivantClick();
        // Any result other than mrSuivant means that the list window would not move on.
        EXPECT_NE(d.result(), TfrmDetailNomenclatureMarche::mrSuivant);
    }
    EXPECT_EQ(seuil(71, 51), montant("450.25"));
    // Another workstation changed the forecast since the dialog loaded it: OK writes nothing, says
    // so, and OK and "Appliquer" are disabled.
    base().Execute("UPDATE NOMENCLATURES_MARCHES SET LIQUIDE_EPCP = 0 WHERE NOMENCLATURE_MARCHE_ID = 51");
    // Spending is back to zero in both places, so the next refusal can only come from the forecast
    // changed by someone else.
    l.liquide = Currency();
    {
        TfrmDetailNomenclatureMarche d(dm);
        d.Preparer(1, 1, 71, true, l);
        // Done after Preparer on purpose: the dialog still holds 450.25 while the database now
        // says 700.
        base().Execute("UPDATE NOMENCLATURES_VERSIONS SET SEUIL_EPCP = 700 WHERE VERSION_EPCP_ID = 71 "
                       "AND NOMENCLATURE_MARCHE_ID = 51");
        d.edMontant->SetValue(montant("480"));
        EXPECT_FALSE(d.ControlerEcran());
        EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Les informations que vous manipulez ont été modifiées "
                                                              "par un autre utilisateur")));
        EXPECT_FALSE(d.btOk->isEnabled());
    }
    // The other user's 700 survives; the 480 typed here was not written over it.
    EXPECT_EQ(seuil(71, 51), montant("700"));
}

TEST_F(Fenetres, TheHeadingListKeepsAUsedHeadingAndPrintsItsSelection) {
    auto* liste = TfrmVisuRubriqueMarche::ShowCreate(QStringLiteral("Rubriques de Marchés"), fmReadWrite);
    ASSERT_NE(liste, nullptr);
    db::Query& q = liste->Module().tqGrilleVisu;
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(liste->cbSelection->itemText(0), QStringLiteral("Toutes les rubriques"));
    EXPECT_EQ(liste->cbTri->count(), 2);
    // FOUR1 carries nomenclature entries: the refusal, the heading stays.
    ASSERT_TRUE(q.Locate(QStringLiteral("CODE"), db::Value(QStringLiteral("FOUR1"))));
    // Answers the confirmation in advance; the refusal that follows is a separate message, and it
    // is the last one recorded.
    box.QueueAnswer(mrYes);
    liste->Delete();
    EXPECT_EQ(box.Last().text, QStringLiteral("Suppression de la rubrique impossible, la rubrique est utilisée ..."));
    // The query has no establishment condition, so the 2 covers the heading FOUR1 of every
    // establishment and shows that none was removed.
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM RUBRIQUES_MARCHES WHERE CODE = 'FOUR1'")), 2);
    // TRAV1 is free: it goes.
    ASSERT_TRUE(q.Locate(QStringLiteral("CODE"), db::Value(QStringLiteral("TRAV1"))));
    box.QueueAnswer(mrYes);
    liste->Delete();
    // Three headings were listed at the start and one was deleted.
    EXPECT_EQ(db::ScalarInteger(base(), QStringLiteral("SELECT COUNT(*) FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = "
                                                       "'0750001A'")),
              2);
    // "Une catégorie" with "Services", sorted by code.
    liste->cbSelection->setCurrentIndex(1);
    liste->cbSearch->setCurrentIndex(1);
    liste->cbTri->setCurrentIndex(1);
    // The combos were set by code and not chosen by a user, so the reload is requested explicitly.
    liste->RefreshData();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(liste->LigneSelection(), QStringLiteral("Pour la catégorie : Services  -Par Code"));
    liste->close();
    laisserFermer();
    // The counters belong to the whole program; a count left over here would carry into the next
    // test of the same run.
    EXPECT_EQ(NbFenetresEPCP, 0);
}
