// The main data module's display handlers, state queries and chart helpers.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"
#include "framework/tests/rights_fixture.h"
#include "framework/transaction_guard.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

// Gives each test a new connection, the establishment 0750001A and a known CONSTANTES row. The
// other tables are shared through the suite's single load, so each test deletes the rows it
// depends on before inserting its own.
class Queries : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RightsFixture::Load(); }
    void SetUp() override {
        dm = qor::testing::ConnectMain();
        agence.Load(QStringLiteral("0750001A"));
        // These two are globals that outlive a test, so they are set again here instead of relying
        // on what the previous test left.
        ExerciceCourant = true;
        NomenclatureReference = false;
        // Replaced before each test because one of them deletes the row to see what its absence
        // gives. The 'O' in NOMENCLATURE_VERROUILLEE is what makes IsNomenclatureVerrouillee true.
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM CONSTANTES"));
        db::Run(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, NOMENCLATURE_REFERENCE, "
                           "NOMENCLATURE_VERROUILLEE) VALUES (1, 2018, 'N', 'O')"));
    }
    // StateOfTheEstablishment sets this global to false. Resetting it here also covers a test that
    // stops early, since TearDown still runs.
    void TearDown() override { ExerciceCourant = true; }
    std::unique_ptr<TdmMain> dm;
    TEtablissement agence;
};

// Display handlers take a database field, not a plain value, so a one-column SELECT supplies a
// real one, NULL included. The handler is applied to the first column of the first row.
QString shown(const char* sql, QString (*handler)(const db::Field&)) {
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), QString::fromLatin1(sql));
    return handler(q->Fields(0));
}

}  // namespace

TEST_F(Queries, DisplayHandlers) {
    EXPECT_EQ(shown("SELECT NULL", MainQueries::ChampEditeGetText), QStringLiteral("A éditer"));
    // Trailing blanks are ignored, as in a padded column, and both 'N' and NULL count as not yet
    // edited.
    EXPECT_EQ(shown("SELECT 'N  '", MainQueries::ChampEditeGetText), QStringLiteral("A éditer"));
    EXPECT_EQ(shown("SELECT 'O'", MainQueries::ChampEditeGetText), QStringLiteral("Edité"));
    EXPECT_EQ(shown("SELECT 'o '", MainQueries::ChampOuiNonGetText), QStringLiteral("Oui"));
    EXPECT_EQ(shown("SELECT 'N'", MainQueries::ChampOuiNonGetText), QStringLiteral("Non"));
    // A value that is neither yes nor no is shown as it is, less its trailing blanks: 'X  '
    // becomes "X".
    EXPECT_EQ(shown("SELECT 'X  '", MainQueries::ChampOuiNonGetText), QStringLiteral("X"));
    EXPECT_EQ(shown("SELECT NULL", MainQueries::ChampRenseigneGetText), QString());
    // This handler tells whether a value is present, not what it is: 0 is a value and gives "O",
    // while NULL gives an empty text.
    EXPECT_EQ(shown("SELECT 0", MainQueries::ChampRenseigneGetText), QStringLiteral("O"));
    // ChampDateGetText reads its format from this global, so it is set before the call; 'mm'
    // stands for the month, giving 01/03/2018 for 1 March.
    FormatDateCourt = QStringLiteral("dd/mm/yyyy");
    EXPECT_EQ(shown("SELECT DATE '2018-03-01'", MainQueries::ChampDateGetText), QStringLiteral("01/03/2018"));
    EXPECT_EQ(shown("SELECT NULL", MainQueries::ChampMontantGetText), QString());
}

TEST_F(Queries, TermOfADate) {
    MainQueries q(*dm, &agence);
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM TRIMESTRES"));
    // With no term at all the answer is 0, which is not the identifier of any row used here.
    EXPECT_EQ(q.RechercheTrimestre(QDate(2018, 1, 1)), 0);
    // The identifiers start at 7 so that a term's identifier cannot be mistaken for its rank in
    // the year.
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT) VALUES (7, '2018-01-01'), (8, "
                       "'2018-04-01'), (9, '2018-09-01')"));
    // The term found is the one with the latest start on or before the date: 31 March still gives
    // 7 and 1 April, a start itself, gives 8. A date before the first start falls back to the
    // first term, and one after the last start stays in the last, even in 2019.
    for (auto [date, term] : {std::pair{QDate(2017, 12, 1), 7},
                              {QDate(2018, 3, 31), 7},
                              {QDate(2018, 4, 1), 8},
                              {QDate(2018, 8, 31), 8},
                              {QDate(2018, 9, 1), 9},
                              {QDate(2019, 1, 1), 9}})
        EXPECT_EQ(q.RechercheTrimestre(date), term) << date.toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(q.IsTrimestreRenseigne());
    // Two terms are not enough: the year counts as filled in with three rows and no longer does
    // once the third is gone.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM TRIMESTRES WHERE TRIMESTRE_ID = 9"));
    EXPECT_FALSE(q.IsTrimestreRenseigne());
}

TEST_F(Queries, StateOfTheEstablishment) {
    MainQueries q(*dm, &agence);
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM ECRITURES"));
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM PAIEMENTS_MANUELS"));
    EXPECT_FALSE(q.ExisteBrouillard());
    // Neither row is a draft of 0750001A: the first has entry number 0 but belongs to 0750002B,
    // the second belongs to 0750001A but already has number 12.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, NUMERO_ECRITURE, VALEURS) VALUES "
        "(1, '0750002B', 0, 'G'), (2, '0750001A', 12, 'I')"));
    EXPECT_FALSE(q.ExisteBrouillard());  // the draft is another establishment's
    EXPECT_TRUE(q.ExisteBrouillardInactif());
    EXPECT_FALSE(q.ExisteBrouillardGeneral());

    // The NULL validation date is what leaves this payment pending. The row stays in place for the
    // next check, where only ExerciceCourant changes and the answer turns to false.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, DATE_VALIDATION) VALUES (1, NULL)"));
    EXPECT_TRUE(q.ExistePaiementsEnAttente());
    ExerciceCourant = false;
    EXPECT_FALSE(q.ExistePaiementsEnAttente());  // never on a previous year's base

    EXPECT_TRUE(q.ExisteCCP());
    EXPECT_TRUE(q.IsNomenclatureVerrouillee());
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM CONSTANTES"));
    EXPECT_FALSE(q.IsNomenclatureVerrouillee());  // no row
    EXPECT_TRUE(q.Services_Vide());
    EXPECT_TRUE(q.ComptesMouvementesARefaire());  // no moved account at all
}

TEST_F(Queries, UrlOfTheDepartment) {
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM DEPARTEMENTS"));
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "INSERT INTO DEPARTEMENTS (DEPARTEMENT_ID, LIBELLE, URLBARVEL) VALUES "
        "('02A', 'Corse-du-Sud', 'https://corse.example/'), ('075', 'Paris', 'https://paris.example/')"));
    TEtablissement corse;
    // Only AGENCE_ID is filled in, which is enough for the lookup. 0750001A leads to department
    // 075, its first three characters, but 6200001K begins with 620, which is no key in this
    // table, and must still lead to 02A.
    corse.AGENCE_ID = QStringLiteral("6200001K");
    EXPECT_EQ(MainQueries(*dm, &corse).GetUrlBarvel(), QStringLiteral("https://corse.example/"));
    EXPECT_EQ(MainQueries(*dm, &agence).GetUrlBarvel(), QStringLiteral("https://paris.example/"));
}

TEST_F(Queries, ViderTableNeedsTheCallersTransaction) {
    MainQueries q(*dm, &agence);
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM FONCTION_COMPTE"));
    // One known row makes the effect visible: the count must still be 1 after the refused call and
    // 0 after the committed one.
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (1, 'INTET')"));
    EXPECT_THROW(q.ViderTable(TableVidable::FonctionCompte), std::exception);
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM FONCTION_COMPTE")), 1);
    {
        // The guard opens the transaction that ViderTable requires, and Commit ends it. The inner
        // block closes the guard before the rows are counted again.
        TransactionGuard t(*dm);
        q.ViderTable(TableVidable::FonctionCompte);
        t.Commit();
    }
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM FONCTION_COMPTE")), 0);
}

TEST_F(Queries, CertificateKeyMustBeTheOwnersOnly) {
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("client.pem"));
    const QString key = dir.filePath(QStringLiteral("client.key"));
    for (const QString& path : {cert, key}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN-----\n");
    }
    // Read permission for the group is enough to have the key refused. The certificate beside it
    // is read without such a condition.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    MainQueries::SetFichiersCertificat(cert, key);
    EXPECT_EQ(MainQueries::GetCertificat(), QByteArray("-----BEGIN-----\n"));
    EXPECT_THROW(MainQueries::GetCleCertificat(), std::exception);
    // The paths are not set again, yet the key can now be read: permissions are examined when the
    // key is asked for, not when SetFichiersCertificat is called.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(MainQueries::GetCleCertificat(), QByteArray("-----BEGIN-----\n"));
    // The paths are held statically and would outlive this test, while the temporary directory is
    // deleted with it. Once they are cleared, asking for the certificate throws instead of
    // returning empty content.
    MainQueries::SetFichiersCertificat(QString(), QString());
    EXPECT_THROW(MainQueries::GetCertificat(), std::exception);
}
