// The deletion of a financial statement against the real server: its rows, the imported database of
// an establishment without budget accounts (kept for one with them), a commit that fails bringing
// rows and file back, and another connection on the base refusing it.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "platform/db/statement.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/account_deletion.h"

using namespace qor;
using namespace qor::torvane::wizards;

namespace {

// Gives each test two establishments, each with one financial statement, one row in every table
// that lignes() counts and an imported base file on disk. 0760060V, without budget accounts, owns
// statement 1; 0760061W, with them, owns statement 2. The tests run TdmAssistSuppCompteFin on the
// fixture's own connection, then compare the rows through lignes() and the file through base(),
// because a deletion has to treat both alike: gone together, or both still there after a failure
// or a refusal.
class Suppression : public ::testing::Test {
protected:
    ScriptedMessageDialog messages;
    // Declared after messages, so it is destroyed first, while the dialog it was given still
    // exists.
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<qor::torvane::testing::Poste> poste;
    QTemporaryDir racine;
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        poste = std::make_unique<qor::torvane::testing::Poste>();
        // Children go before their parents and COMPTES_FINANCIERS last, so no row points at a
        // deleted one between two statements.
        for (const char* t : {"LIGNES_ECRITURES_SOLDES", "ECRITURES_SOLDES", "EDITES_PIECES", "LOGEMENTS",
                              "CLOTURE_EXERCICE_SERV_SPE", "COMPTES_FINANCIERS"})
            sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        sql("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0760060V', '0760061W')");
        sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE) VALUES "
            "('0760060V', 9760, 'SANS BUDGET', 'N', 'O'), ('0760061W', 9761, 'AVEC BUDGET', 'O', 'O')");
        for (int i : {1, 2}) {
            const QString e = i == 1 ? "0760060V" : "0760061W";
            db::Run(poste->conn(), "INSERT INTO COMPTES_FINANCIERS (COMPTE_FINANCIER_ID, ETABLISSEMENT_ID) VALUES (:id, :e)",
                    {{"id", i}, {"e", e}});
            // Each string stops inside its column list and the format closes it: "LOGEMENTS
            // (LOGEMENT_ID" becomes "INSERT INTO LOGEMENTS (LOGEMENT_ID, COMPTE_FINANCIER_ID)
            // VALUES (:id, :id)". Every key equals the statement's id, which lets lignes() filter
            // all the tables on one number.
            for (const char* t : {"LOGEMENTS (LOGEMENT_ID", "CLOTURE_EXERCICE_SERV_SPE (CLOTURE_EXERCICE_SERV_SPE_ID",
                                  "ECRITURES_SOLDES (ECRITURE_SOLDE_ID"})
                db::Run(poste->conn(), QStringLiteral("INSERT INTO %1, COMPTE_FINANCIER_ID) VALUES (:id, :id)").arg(t), {{"id", i}});
            db::Run(poste->conn(), "INSERT INTO LIGNES_ECRITURES_SOLDES (LIGNE_ECRITURE_SOLDE_ID, ECRITURE_SOLDE_ID) VALUES (:id, :id)",
                    {{"id", i}});
            db::Run(poste->conn(), "INSERT INTO EDITES_PIECES (COMPTE_FINANCIER_ID, PIECE_VURE_ID, EDITEE) VALUES (:id, 1, 'N')",
                    {{"id", i}});
            const QString dossier = DossierVureEtablissement(racine.path(), e);
            QDir().mkpath(dossier);
            // Closed by its destructor at the end of the iteration, so the four bytes are on disk
            // before a test reads them.
            QFile f(QDir(dossier).filePath(kBaseVureImportee));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("BASE");
        }
    }
    void sql(const QString& s) { poste->conn().Execute(s); }
    // One count per table, joined by slashes: "1/1/1/1/1/1" is an untouched statement,
    // "0/0/0/0/0/0" one wholly deleted, and a mix tells which table was forgotten. The entry lines
    // are found by ECRITURE_SOLDE_ID, which works only because SetUp gave the entry the
    // statement's id.
    QString lignes(int id) {
        return poste->text(QStringLiteral(
                               "SELECT CONCAT_WS('/', (SELECT COUNT(*) FROM COMPTES_FINANCIERS WHERE COMPTE_FINANCIER_ID = %1), "
                               "(SELECT COUNT(*) FROM LOGEMENTS WHERE COMPTE_FINANCIER_ID = %1), "
                               "(SELECT COUNT(*) FROM CLOTURE_EXERCICE_SERV_SPE WHERE COMPTE_FINANCIER_ID = %1), "
                               "(SELECT COUNT(*) FROM ECRITURES_SOLDES WHERE COMPTE_FINANCIER_ID = %1), "
                               "(SELECT COUNT(*) FROM LIGNES_ECRITURES_SOLDES WHERE ECRITURE_SOLDE_ID = %1), "
                               "(SELECT COUNT(*) FROM EDITES_PIECES WHERE COMPTE_FINANCIER_ID = %1))")
                               .arg(id));
    }
    QString base(const char* e) { return QDir(DossierVureEtablissement(racine.path(), e)).filePath(kBaseVureImportee); }
};

}  // namespace

TEST_F(Suppression, LignesEtBaseImportee) {
    TdmAssistSuppCompteFin m(*poste->dm, poste->session);
    EXPECT_EQ(m.ListeEtablissements().RecordCount(), 2);
    // The doubled slash is collapsed, the code is lowercased and a final slash is added.
    EXPECT_EQ(DossierVureEtablissement("/srv/transferts//", "0760060V"), "/srv/transferts/vure/0760060v/");
    struct Cas {
        const char* etab;
        int id;
        bool fichierGarde;
    };
    // The same module instance serves both cases, so Etablissement and Dossier must be set again
    // before each deletion.
    for (const Cas& c : {Cas{"0760060V", 1, false}, Cas{"0760061W", 2, true}}) {
        m.Etablissement = c.etab;
        m.Dossier = DossierVureEtablissement(racine.path(), c.etab);
        ASSERT_TRUE(m.PersonneConnecte());
        EXPECT_TRUE(m.PiecesGlobalesEditees());  // the pieces table's row edits nothing globally
        m.SupprimerCompteFinancier();
        EXPECT_EQ(lignes(c.id), "0/0/0/0/0/0") << c.etab;
        EXPECT_EQ(QFile::exists(base(c.etab)), c.fichierGarde) << c.etab;
        EXPECT_EQ(QDir(m.Dossier).exists(), c.fichierGarde) << c.etab;
    }
    EXPECT_EQ(m.ListeEtablissements().RecordCount(), 0);
}

// A piece holds the answer at false while its EDITION_GLOBALE is set and the statement's EDITEE is
// still the 'N' stored by SetUp; marking it 'O' is enough to turn it to true.
TEST_F(Suppression, PiecesGlobalesAEditer) {
    sql("UPDATE PIECES_VURE SET EDITION_GLOBALE = 1");
    TdmAssistSuppCompteFin m(*poste->dm, poste->session);
    m.Etablissement = "0760060V";
    EXPECT_FALSE(m.PiecesGlobalesEditees());
    sql("UPDATE EDITES_PIECES SET EDITEE = 'O'");
    EXPECT_TRUE(m.PiecesGlobalesEditees());
    // SetUp does not reset PIECES_VURE, and LignesEtBaseImportee counts on no piece being global.
    sql("UPDATE PIECES_VURE SET EDITION_GLOBALE = 0");
}

TEST_F(Suppression, ValidationEnEchecRendLignesEtFichier) {
    TdmAssistSuppCompteFin m(*poste->dm, poste->session);
    m.Etablissement = "0760060V";
    m.Dossier = DossierVureEtablissement(racine.path(), "0760060V");
    // The hook runs once the file is out of its place but before the commit; its exception plays
    // the failed commit.
    m.avantValidation = [&] {
        EXPECT_FALSE(QFile::exists(base("0760060V")));  // put aside meanwhile
        throw std::runtime_error("validation refusée");
    };
    EXPECT_THROW(m.SupprimerCompteFinancier(), std::runtime_error);
    EXPECT_EQ(lignes(1), "1/1/1/1/1/1");
    ASSERT_TRUE(QFile::exists(base("0760060V")));
    // The content is compared too, since existence alone would accept an empty file created again
    // at the same path.
    QFile f(base("0760060V"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "BASE");
}

TEST_F(Suppression, UneAutreConnexionSurLaBase) {
    const struct {
        const char* cas;
        std::function<std::shared_ptr<void>()> ouvrir;
    } cas[] = {
        {"un autre poste de l'administration", [] { return std::make_shared<qor::torvane::testing::Poste>(); }},
        {"Mirelo, sous le compte de maintenance",
         [] { return std::shared_ptr<void>(qor::torvane::testing::InstallerMaintenanceDeTest().SessionSur()); }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // Holds the second connection open until the end of the iteration. shared_ptr<void> lets
        // the two cases return different types and still destroys each one properly, so the first
        // connection is closed before the next case opens its own.
        const auto autre = c.ouvrir();
        TdmAssistSuppCompteFin m(*poste->dm, poste->session);
        m.Etablissement = "0760060V";
        m.Dossier = DossierVureEtablissement(racine.path(), "0760060V");
        EXPECT_FALSE(m.PersonneConnecte());
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_TRUE(messages.Last().text.startsWith("Un ou plusieurs utilisateurs sont connectés à la base de comptabilité générale"));
        // The deletion makes the check again by itself, so a caller that ignores the answer of
        // PersonneConnecte still deletes nothing.
        EXPECT_THROW(m.SupprimerCompteFinancier(), EDBRemonter);
        EXPECT_EQ(lignes(1), "1/1/1/1/1/1");
        EXPECT_TRUE(QFile::exists(base("0760060V")));
    }
}
