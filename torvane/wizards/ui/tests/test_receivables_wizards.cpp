// The GRETA wizards driven as the administrator would: the export of an annex with and without open
// receivables, then the import's file test, its checks that keep the user on the page, and its run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "platform/db/statement.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/ui/receivables_wizards.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::torvane::wizards;

namespace {

// A QApplication has to exist before the first widget is built, hence the call from
// SetUpTestSuite.
void app() { qor::testing::EnsureApplication("test_receivables_wizards"); }

// Tries the indexes one after the other, because the id can be read for the current entry alone.
// The change handlers may therefore run for entries passed on the way, and an id that is not found
// returns false with the last entry left selected.
bool choisir(TCComboBox* cb, const QString& id) {
    for (int i = 0; i < cb->count(); ++i) {
        cb->setCurrentIndex(i);
        if (cb->GetSelectedID() == id) return true;
    }
    return false;
}

// Each test starts with two establishments, one account 4111 for each and no receivable: 0760010X
// exports and 0760020Y receives. Members are destroyed in reverse order, so scope goes before the
// messages object it was built on.
class Assistants : public ::testing::Test {
protected:
    ScriptedMessageDialog messages;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<qor::torvane::testing::Poste> poste;
    QTemporaryDir dossier;
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        poste = std::make_unique<qor::torvane::testing::Poste>();
        SetDmMain(poste->dm.get());
        // The tables are emptied and filled without regard to parent rows, so the checks are
        // suspended for this session and restored at the end of SetUp, before the test body runs.
        sql("SET SESSION foreign_key_checks = 0");
        for (const char* t : {"EDITIONS_CONTENTIEUX", "VERSIONS_CREANCES", "CREANCES", "RECEPTIONS"})
            sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        sql("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID BETWEEN 97000 AND 97999");
        sql("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0760010X', '0760020Y')");
        sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, LETTRE_ENCAISSEMENTS, "
            "TYPE_STRUCTURE, TYPE_SRH) VALUES ('0760010X', 9710, 'GRETA EST', 'O', 'O', 'G', 3, 'N'), "
            "('0760020Y', 9720, 'GRETA UNI', 'O', 'O', 'A', 3, 'N')");
        sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, SUBDIVISION) VALUES "
            "(97001, '0760010X', '4111', 'N'), (97011, '0760020Y', '4111', 'N')");
        sql("SET SESSION foreign_key_checks = 1");
    }
    // The global pointer is cleared while poste still owns the module; left set, it would dangle
    // once the fixture is destroyed.
    void TearDown() override { SetDmMain(nullptr); }
    void sql(const QString& s) { poste->conn().Execute(s); }
    // A receivable takes two rows, the CREANCES row and its version. With 0 realised out of a
    // total of 40 it is still open, which is what makes exporter() return true.
    void creance() {
        sql("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID, NUMERO, DATE_CREANCE, ORIGINE, EXERCICE, MONTANT_REALISE) "
            "VALUES (96001, '0760010X', '17CG2', '2017-02-03', '2', 2017, 0)");
        sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE, DEBITEUR, "
            "NO_VERSION) VALUES (96001, 96001, 97001, 40, 'STAGE', 'M. DUPONT', 1)");
    }
    // Walks through the export and tells whether there was something to export. A false result is
    // an expected outcome, recognised by the end button staying disabled after the choices; the
    // EXPECT lines record failures without stopping the walk.
    bool exporter() {
        TfrmAssistExportCreances w;
        w.btNextClick();
        EXPECT_FALSE(w.btNext->isEnabled());
        EXPECT_TRUE(choisir(w.cbEtablissement, "0760010X"));
        // This path lies in the temporary folder but is not created, so the establishment is valid
        // and the missing folder alone keeps the button disabled.
        w.edRepertoire->setText(dossier.filePath("absent"));
        EXPECT_FALSE(w.btNext->isEnabled());
        w.edRepertoire->setText(dossier.path());
        EXPECT_TRUE(w.btNext->isEnabled());
        w.btNextClick();
        if (!w.btEnd->isEnabled()) {
            EXPECT_EQ(w.lblMessage->text(), "Il n'y a aucune créance à exporter !");
            return false;
        }
        EXPECT_EQ(w.lblMessage->text(), "Cliquez sur terminer pour exporter les créances.");
        EXPECT_FALSE(w.pnSelection->isEnabled());
        w.btEndClick();
        EXPECT_EQ(w.lblCompteRendu->text(), "Exportation des créances correctement effectuée.");
        return true;
    }
};

}  // namespace

// The same walk is made twice over the same folder; the row added in between is the sole
// difference, so it alone explains the archive.
TEST_F(Assistants, ExportSansEtAvecCreances) {
    EXPECT_FALSE(exporter());
    EXPECT_FALSE(QFile::exists(dossier.filePath("Creances_0760010X.zip")));
    creance();
    EXPECT_TRUE(exporter());
    EXPECT_TRUE(QFile::exists(dossier.filePath("Creances_0760010X.zip")));
}

TEST_F(Assistants, ImportControlesEtExecution) {
    creance();
    ASSERT_TRUE(exporter());
    const QString zip = dossier.filePath("Creances_0760010X.zip");
    // The same walk serves both imports. attendu says whether the choices page, index 1, may be
    // left for the confirmation, index 2.
    const auto importer = [&](bool attendu) {
        TfrmAssistImportCreances w;
        w.btNextClick();
        // The archive was exported from 0760010X, so choosing that establishment as the receiver
        // is refused, while 0760020Y is accepted with the same file.
        EXPECT_TRUE(choisir(w.cbEtablissement, "0760010X"));
        w.edFichier->setText(zip);
        EXPECT_FALSE(w.btNext->isEnabled());  // its own code
        EXPECT_TRUE(choisir(w.cbEtablissement, "0760020Y"));
        EXPECT_TRUE(w.btNext->isEnabled());
        // The increment refuses what passes 900 000; the conversion hides it.
        w.edIncrement->setText("90000");
        // QLineEdit does not emit textEdited for setText, so the signal is raised by hand to run
        // what a keystroke would run.
        emit w.edIncrement->textEdited("90000");
        w.edIncrement->setText("900001");
        emit w.edIncrement->textEdited("900001");
        EXPECT_EQ(w.edIncrement->text(), "90000");
        w.chkConversion->setChecked(true);
        // The window is not shown, so isVisible would be false in every case; isVisibleTo tells
        // whether the field itself was hidden.
        EXPECT_FALSE(w.edIncrement->isVisibleTo(&w));
        EXPECT_EQ(w.edIncrement->text(), "0");
        w.chkConversion->setChecked(false);
        // Reset for good: a refused keystroke afterwards brings back 0, not the amount typed before.
        w.edIncrement->setText("0x");
        emit w.edIncrement->textEdited("0x");
        EXPECT_EQ(w.edIncrement->text(), "0");
        w.btNextClick();
        if (!attendu) {
            EXPECT_EQ(w.pcReception->currentIndex(), 1);
            return;
        }
        EXPECT_EQ(w.pcReception->currentIndex(), 2);
        EXPECT_EQ(w.lblMessage->text(), "Cliquez sur terminer pour importer les créances.");
        w.btEndClick();
        EXPECT_EQ(w.lblCompteRendu->text(), "Importation des créances correctement effectuée.");
        EXPECT_TRUE(w.lblCompteRendu2->isVisibleTo(&w));
    };
    importer(true);
    // 17CG2 arrives under a new number in which G, the letter given to 0760010X in SetUp, has made
    // way for A, that of 0760020Y.
    EXPECT_EQ(poste->text("SELECT NUMERO FROM CREANCES WHERE ETABLISSEMENT_ID = '0760020Y'"), "17CA200000010");
    // The same archive is offered again. The refusal comes on leaving the choices page, and the
    // count of 1 below shows that nothing was imported twice.
    importer(false);
    EXPECT_EQ(messages.Last().text, "Une importation des créances de l'établissement 0760010X a déjà été effectuée.");
    EXPECT_EQ(poste->text("SELECT COUNT(*) FROM CREANCES WHERE ETABLISSEMENT_ID = '0760020Y'"), "1");
}
