// The set as the accounting officer's program writes it, received by the cash office: Ledrin's
// HABILREG writer makes the files of a mixed authorisation whose purpose runs past the first half,
// the `zip` tool packs them, and the reception takes every value as sent.
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/transfer/habilreg_set.h"
#include "support_jeux.h"
#include "vavuv/receptions/authorisation_reception.h"
#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "platform/db/statement.h"

using namespace habilitations_test;
using namespace qor::vavuv::receptions;
namespace lr = qor::ledrin::cash_office_rights;

namespace {

// Key of the cash office that the first test inserts by hand. Every check at the end of that test
// selects by this key, so rows of other cash offices can't satisfy it.
constexpr int kRegieLedrin = 99311;

class JeuLedrin : public HabilitationsBase {
  protected:
    // The base class is set up first, then this fixture adds what the reception needs on top. The
    // UPDATE on account reference 990001 is what later makes the expected means of payment land on
    // account 531.
    void SetUp() override {
        HabilitationsBase::SetUp();
        // On Unix, QDir::tempPath() reads TMPDIR, so temporary directories made from here on go
        // into temp. The three member directories already exist at this point and stay where they
        // were created.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        regies_test::ViderRegies(kEtab);
        // INSERT IGNORE keeps a constants row that is already there with the same key, so the test
        // runs on a base with or without it.
        Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
        // The cash account's reference feeds the cash-office account 531.
        Sql("UPDATE COMPTES_REFERENCES_PLAN SET COMPTE_VAVUV_ID = 531 WHERE COMPTE_REFERENCE_ID = 990001");
    }
    // What SetUp added is taken back before the base class tears down, and the account link
    // returns to NULL so that it does not reach other tests.
    void TearDown() override {
        regies_test::ViderRegies(kEtab);
        Sql("UPDATE COMPTES_REFERENCES_PLAN SET COMPTE_VAVUV_ID = NULL WHERE COMPTE_REFERENCE_ID = 990001");
        HabilitationsBase::TearDown();
    }
    // Three directories with separate uses: temp serves as TMPDIR, travail takes the files the
    // writer makes, and dossier holds the zip alone and is what the reception is pointed at.
    QTemporaryDir temp, travail, dossier;
};

}  // namespace

// Data goes one way: saved through a.dm, written to travail, zipped into dossier, then read back
// through b.dm into the REGIES tables. The expected strings at the end therefore prove both the
// writer and the reader.
TEST_F(JeuLedrin, TheSetLedrinWritesIsReceivedAsWritten) {
    // 35 characters: the first field takes 30, the second the last 5, a blank at the cut.
    const QString objet = QStringLiteral("RESTAURATION ET SORTIES DU FOYER 18");
    // With 30 characters or fewer the second field would have nothing to carry, and the test would
    // no longer show that the two halves are joined again.
    ASSERT_EQ(objet.size(), 35);
    auto h = Nouvelle(kEtab, QStringLiteral("ZZ ENVOI RRA"));
    h->SetOBJET(objet);
    TdmVisuHabilitation visu(*a.dm, Contexte());
    const Enregistrement r = visu.Enregistrer(*h, mdCreation);
    ASSERT_TRUE(r.Ok()) << r.texte.toStdString();
    const QString id = h->ID();
    // Both sides carry their authorisation account (the cash account's number here).
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES_RECETTES SET COMPTE_HABILITATION_ID = %1 WHERE HABILITATION_VAVUV_ID = %2")
            .arg(Compte(kEtab, 2)).arg(id));
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES_AVANCES SET COMPTE_HABILITATION_ID = %1 WHERE HABILITATION_VAVUV_ID = %2")
            .arg(Compte(kEtab, 3)).arg(id));

    lr::TdmTransfertHR envoi(*a.dm, Contexte());
    QString etab, type;
    int numero = 0;
    // numero is needed twice: it names the zip, and it is the number the cash office must bear
    // after the reception.
    ASSERT_TRUE(envoi.Identifier(id.toLongLong(), etab, numero, type));
    envoi.Transferer(id.toLongLong(), travail.path());
    QProcess zip;
    zip.setWorkingDirectory(travail.path());
    // zip runs inside travail and receives bare file names from entryList, so the entries carry no
    // directory part. The list is taken after Transferer, once the files exist.
    QStringList args{QStringLiteral("-q"), QDir(dossier.path()).filePath(regies_test::NomZip(numero, kEtab))};
    args << QDir(travail.path()).entryList(QDir::Files);
    zip.start(QStringLiteral("zip"), args);
    // waitForFinished also gives false when zip could not be started, so a missing tool stops the
    // test here and not later as a puzzling refusal.
    ASSERT_TRUE(zip.waitForFinished(60000));
    ASSERT_EQ(zip.exitCode(), 0);

    // The cash office as the administration program made it, not numbered yet.
    Sql(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO, CLOTUREE) VALUES (%1, '%2', "
                       "'ZZ ENVOI RRA', 0, 'N')").arg(kRegieLedrin).arg(kEtab));
    // Each account of the nomenclature gets an identifier derived from its number: account 531
    // becomes 993100531 and 5112 becomes 993105112.
    Sql(QStringLiteral("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO) SELECT 993100000 + CAST(NUMERO AS INT), "
                       "%1, CAST(NUMERO AS INT) FROM NOMENCLATURE_REGIES").arg(kRegieLedrin));
    // The sending half is over, so the current program changes to the cash office's. The last line
    // of the test puts Ledrin's back.
    setCurrentProgram(qor::vavuv::Program());
    qor::vavuv::TVavuv regie;
    // regie is loaded after the INSERTs because it is handed to the reception, which works for
    // this cash office.
    ASSERT_TRUE(qor::vavuv::TdmRegies(*b.dm, Contexte()).Charger(kRegieLedrin, regie));
    SessionContext ctx = Contexte();
    ctx.login = QStringLiteral("REGISSEUR");
    TdmAssistReceptHR dm(*b.dm, ctx, regie, QString());
    // ControlerPage0 has to come before Executer: it is given the directory of the zip, which
    // Executer no longer receives.
    ASSERT_TRUE(dm.ControlerPage0(dossier.path(), {}));
    EXPECT_EQ(dm.Executer(), GenreReception::Premiere);

    // CONCAT_WS skips NULL columns, so a value that was not received shortens the string and fails
    // the comparison. NUMERO started at 0 and must now equal numero, and the 35 characters of
    // OBJET must come back in one piece.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', NUMERO, DUREE, OBJET, CAUTION, INDEMNITE, SUPPLEANT) FROM REGIES "
                                   "WHERE VAVUV_ID = %1").arg(kRegieLedrin)),
              QStringLiteral("%1|365|%2|300.0000|110.0000|ZZ SUPPLEANT %3").arg(numero).arg(objet, kEtab));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', COMPTE_VAVUV_RECETTE, ENCAISSE_MAX, RECETTES_MOIS, PERIODICITE_RECETTES) "
                                   "FROM REGIES_RECETTES WHERE VAVUV_ID = %1").arg(kRegieLedrin)),
              QStringLiteral("7067|500.0000|1000.0000|7"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', COMPTE_VAVUV_AVANCE, AVANCE, DEPENSES_MOIS, PERIODICITE_AVANCE) "
                                   "FROM REGIES_AVANCES WHERE VAVUV_ID = %1").arg(kRegieLedrin)),
              QStringLiteral("6068|600.0000|300.0000|10"));
    // The last two values show that the single means of payment is tied to both the receipts and
    // the advances. Its account is compared by number through the join, since the identifier is
    // only the test's own.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', M.CODE, M.LIBELLE, C.NUMERO, M.MOYEN_REGLEMENT_REFERENCE_ID, "
                                   "M.VAVUV_RECETTE_ID IS NOT NULL, M.VAVUV_AVANCE_ID IS NOT NULL) FROM MOYENS_REGLEMENTS_REGIES M "
                                   "JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID WHERE M.VAVUV_ID = %1")
                        .arg(kRegieLedrin)),
              QStringLiteral("CAI|Caisse|531|NUMER|1|1"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CODE ORDER BY CODE) FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = %1")
                        .arg(kRegieLedrin)),
              QStringLiteral("INDETER,REPAS"));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', CODE, LIBELLE, MONTANT_MAX, COMPTE_BUDGET) FROM NATURES_DEPENSES_REGIES "
                                   "WHERE VAVUV_ID = %1").arg(kRegieLedrin)),
              QStringLiteral("FOURN|Fournitures|50.0000|6068"));
    qor::testing::ExpectBooksBalanced(Connexion());
    setCurrentProgram(qor::ledrin::Program());
}

// On a fresh demonstration base: the set general accounting writes of M. FABRE's authorisation (the
// college's cash office, its means on the national chart's cash and cheque accounts) is taken by his
// cash office, not yet received, each means on the cash-office account its account feeds.
TEST(JeuLedrinDemo, TheAuthorisationGeneralAccountingSendsIsReceivedByItsCashOffice) {
    // No fixture here: the test creates its own database with the demonstration data, and one data
    // module serves both the sender and the receiver.
    auto& serveur = qor::testing::TestDatabase::Instance();
    qor::schema::CreateOptions options;
    options.demo = true;
    qor::db::ConnectionParams p = serveur.AppParams();
    p.database = serveur.CreateExtraDatabase(QStringLiteral("habilreg_demo"), options);
    qor::TdmMain dm;
    dm.SetLog([](char, const QString&, const QString&) {});
    dm.OpenConnection(p);
    qor::SessionContext ctx = qor::SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 2);
    ctx.anneeExercice = 2018;
    ctx.nbDecimales = 2;
    ctx.dateTravail = QDate(2018, 6, 20);
    // MAX picks the latest authorisation of the establishment, so the test does not depend on a
    // fixed identifier for it.
    const std::int64_t id = qor::db::ScalarInteger(dm.MyConnection(), QStringLiteral(
        "SELECT MAX(HABILITATION_VAVUV_ID) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0750002B'"));
    QTemporaryDir travail, dossier;
    qputenv("TMPDIR", QFile::encodeName(travail.path()));
    setCurrentProgram(qor::ledrin::Program());
    lr::TdmTransfertHR envoi(dm, ctx);
    QString etab, type;
    int numero = 0;
    ASSERT_TRUE(envoi.Identifier(id, etab, numero, type));
    // Created after TMPDIR was changed, so it lies inside travail. Being declared later, it is
    // also destroyed before travail.
    QTemporaryDir fichiers;
    envoi.Transferer(id, fichiers.path());
    QProcess zip;
    zip.setWorkingDirectory(fichiers.path());
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QDir(dossier.path()).filePath(regies_test::NomZip(numero, etab))}
                                         << QDir(fichiers.path()).entryList(QDir::Files));
    ASSERT_TRUE(zip.waitForFinished(60000));
    ASSERT_EQ(zip.exitCode(), 0);

    setCurrentProgram(qor::vavuv::Program());
    const int vavuv = 103;
    qor::vavuv::TVavuv regie;
    ASSERT_TRUE(qor::vavuv::TdmRegies(dm, ctx).Charger(vavuv, regie));
    ctx.login = QStringLiteral("REGISSEUR");
    TdmAssistReceptHR reception(dm, ctx, regie, QString());
    ASSERT_TRUE(reception.ControlerPage0(dossier.path(), {}));
    EXPECT_EQ(reception.Executer(), GenreReception::Premiere);
    // Sorting by code makes the joined string stable. The cheque means must be on 5112 and the
    // cash means on 531, which a mix-up between the two accounts would break.
    EXPECT_EQ(qor::db::ScalarString(dm.MyConnection(), QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT(M.CODE, ':', C.NUMERO) ORDER BY M.CODE) FROM MOYENS_REGLEMENTS_REGIES M "
                  "JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID WHERE M.VAVUV_ID = :v"),
                                      {{QStringLiteral("v"), vavuv}}),
              QStringLiteral("CHQ:5112,NUM:531"));
    qor::testing::ExpectBooksBalanced(dm.MyConnection());
    setCurrentProgram(qor::ledrin::Program());
}
