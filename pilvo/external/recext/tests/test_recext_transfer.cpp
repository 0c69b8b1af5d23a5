// The RECEXT set: the conventions and amendments carried by an order written as TRRECEXT.DBF,
// FRECEXT.DBF and FECHE.DBF, read back by Debian's dbfread and zipped by the transfer kit (listed by
// unzip -l); the first number 1, kept by a redo; keys that cannot hold in 8 characters refused before
// any write; two users sending at once; Ledrin's Tessaly numbering kept apart.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/transfers.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/external/recext/recext_report.h"
#include "pilvo/external/recext/recext_transfer.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// Runs a program and returns its standard output. A run over 120 seconds or a nonzero exit code
// marks the test as failed but does not stop it, so the caller still compares whatever was
// printed.
QString Executer(const QString& programme, const QStringList& args) {
    QProcess p;
    p.start(programme, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "FIELD type length.decimals" of the file, then its records as JSON, through dbfread.
QString Lire(const QString& chemin) {
    // Each value passes through Python's str, which is why the tests expect "1500.0" for an amount
    // and "True" or "False" for a logical field. One JSON array per line lets a test look for a
    // whole record as a single piece of text.
    return Executer(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import dbfread, json, sys\n"
             "t = dbfread.DBF(sys.argv[1])\n"
             "print(' '.join('%s:%s%d.%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))\n"
             "for r in t: print(json.dumps([str(v) for v in r.values()]))\n"),
         chemin});
}

// Convention A12 (1 500, on an order) with two instalments and its amendment 3 (200, on an order) with
// one; convention B7 still without order; amendment 5 of A12 waiting.
void Conventions() {
    // Deleting first makes the setup repeatable, including after a test that marked rows or added
    // transfers. The amount 500.125 is there to exercise the third decimal of the DBF fields.
    // Amendment 5 has an order but EN_ATTENTE = 'O', so it shows that the order alone is not
    // enough.
    for (const char* s : {
             "DELETE FROM ECHEANCES WHERE ECHEANCE_ID BETWEEN 986000 AND 986999",
             "DELETE FROM AVENANTS WHERE AVENANT_ID BETWEEN 986000 AND 986999",
             "DELETE FROM CONVENTIONS WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM TRANSFERTS_REC_EXT WHERE ETABLISSEMENT_ID = '0750086R'",
             "INSERT INTO CONVENTIONS (CONVENTION_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, "
             "COMPTE_CL4, DEBITEUR, ADRESSE, "
             "CODE_POSTAL, VILLE, REFERENCE, EN_ATTENTE, ORDRE_RECETTES_ID) VALUES (986011, '0750086R', "
             "'A12', 1500, 986501, '4111', "
             "'ENTREPRISE', '1 rue Haute', '75001', 'PARIS', 'Formation soudure', 'N', 1), (986012, "
             "'0750086R', 'B7', 300, 986501, "
             "'4111', 'AUTRE', '', '', '', 'Autre', 'N', NULL)",
             "INSERT INTO AVENANTS (AVENANT_ID, CONVENTION_ID, NUMERO, MONTANT, REFERENCE, FIN_CONVENTION, "
             "EN_ATTENTE, ORDRE_RECETTES_ID) "
             "VALUES (986021, 986011, 3, 200, 'Avenant heures', 'O', 'N', 2), (986022, 986011, 5, 50, 'Plus "
             "tard', 'N', 'O', 3)",
             "INSERT INTO ECHEANCES (ECHEANCE_ID, CONVENTION_ID, AVENANT_ID, DATE_ECHEANCE, MONTANT) VALUES "
             "(986031, 986011, NULL, '2018-04-30', 1000), (986032, 986011, NULL, '2018-06-30', 500.125), "
             "(986033, NULL, 986021, '2018-07-31', 200)",
         })
        Sql(QString::fromUtf8(s));
}

// Every test starts again from the same rows, so none relies on what another one sent.
class TransfertRecExt : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Conventions();
    }
    Poste poste;
};

}  // namespace

// Covers each branch of the key: padding, trailing spaces, the "00" suffix and the limit of 8.
// "ABCDEFG" fits alone with 7 characters, but amendment 1 would make it 9, hence the empty key.
TEST_F(TransfertRecExt, ConventionKeys) {
    struct Cas {
        const char* numero;
        int avenant;
        const char* cle;
    };
    for (const Cas& c : std::vector<Cas>{{"A12", 0, "A12   00"},
                                         {"A12", 3, "A12   03"},
                                         {"A12  ", 12, "A12   12"},
                                         {"ABCDEF", 0, "ABCDEF00"},
                                         {"ABCDEFG", 0, "ABCDEFG"},
                                         {"ABCDEFGH", 0, "ABCDEFGH"},
                                         {"ABCDEFG", 1, ""},
                                         {"ABCDEFGHI", 0, ""}}) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(
            TdmVisuTransfertRecExt::NumeroConvention(QString::fromLatin1(c.numero), c.avenant).toStdString(),
            c.cle);
    }
}

// Follows one set through its whole life: awaiting, sent, zipped, redone, and finally refused
// because nothing is left.
TEST_F(TransfertRecExt, TheFirstSetAndItsRedo) {
    // Ledrin's own numbering of its Tessaly sets does not count.
    Sql(
        QStringLiteral("INSERT INTO TRANSFERTS_REC_EXT (TRANSFERT_REC_EXT_ID, ETABLISSEMENT_ID, NUMERO, "
                       "DATE_TRANSFERT) VALUES "
                       "(986041, '0750086R', 1, '2018-01-10'), (986042, '0750086R', 2, '2018-02-10')"));
    TdmVisuTransfertRecExt dm(*poste.dm, Contexte());
    const auto attente = dm.Ensemble(-1);
    // Convention A12 and its amendment 3. B7 has no revenue order and amendment 5 is still
    // waiting.
    ASSERT_EQ(attente.size(), 2u);
    EXPECT_EQ(attente[1].avenant, 3);
    QTemporaryDir travail, destination;
    // Numbers 1 and 2 already exist for this establishment, but without GENRE 'R' in the insert;
    // the result 1 shows that they are not counted.
    ASSERT_EQ(dm.EffectuerTransfert(travail.path(), -1), 1);
    EXPECT_EQ(
        Texte(QStringLiteral(
                  "SELECT CONCAT(NUMERO, ' ', DATE_TRANSFERT, ' ', GENRE) FROM TRANSFERTS_REC_EXT WHERE "
                  "ETABLISSEMENT_ID = '0750086R' AND GENRE = 'R'"))
            .toStdString(),
        "1 2018-03-15 R");
    // The marks set by the transfer take both rows out of the awaiting set.
    EXPECT_TRUE(dm.Ensemble(-1).empty());
    const QString frecext = Lire(QDir(travail.path()).filePath(QStringLiteral("FRECEXT.DBF")));
    // Pins the names, order, types and widths of the fields, so that moving one in the transfer
    // code fails here.
    EXPECT_TRUE(frecext.startsWith(
        QStringLiteral("ETSNUM:C8.0 REDATE:D8.0 REMONT:N19.3 RECL4:C7.0 REDEB:C40.0 READR:C30.0 "
                       "RECDP:C5.0 REVIL:C32.0 REREF:C30.0 RENCONV:C8.0 REANEX:N4.0 REFIN:L1.0\n")))
        << frecext.toStdString();
    // The key keeps three spaces between "A12" and "00". The last value is False because a
    // convention's own row is read with the end flag 'N'.
    EXPECT_TRUE(frecext.contains(QStringLiteral(
        "[\"0750086R\", \"2018-03-15\", \"1500.0\", \"4111\", \"ENTREPRISE\", \"1 rue Haute\", "
        "\"75001\", \"PARIS\", \"Formation soudure\", \"A12   00\", \"2018\", \"False\"]")))
        << frecext.toStdString();
    // Amendment 3 was inserted with FIN_CONVENTION 'O', which must arrive as a true logical value.
    EXPECT_TRUE(frecext.contains(QStringLiteral("\"A12   03\", \"2018\", \"True\"]")))
        << frecext.toStdString();
    const QString feche = Lire(QDir(travail.path()).filePath(QStringLiteral("FECHE.DBF")));
    // The convention's second instalment, with its three decimals intact.
    EXPECT_TRUE(
        feche.contains(QStringLiteral("[\"0750086R\", \"A12   00\", \"2018\", \"500.125\", \"2018-06-30\"]")))
        << feche.toStdString();
    // The instalment of the amendment carries the amendment's key, not that of the convention.
    EXPECT_TRUE(
        feche.contains(QStringLiteral("[\"0750086R\", \"A12   03\", \"2018\", \"200.0\", \"2018-07-31\"]")))
        << feche.toStdString();
    // The header holds a single record: establishment, financial year and the number just drawn.
    EXPECT_TRUE(Lire(QDir(travail.path()).filePath(QStringLiteral("TRRECEXT.DBF")))
                    .contains(QStringLiteral("[\"0750086R\", \"2018\", \"1\"]")));
    // Zipped as the sending template zips it.
    qor::TdmTransferts transferts(*poste.dm, Contexte());
    ASSERT_TRUE(transferts.ZipTransfert(travail.path(), destination.path() + QStringLiteral("/"),
                                        TdmVisuTransfertRecExt::Fichiers(), 1, QStringLiteral("0750086R"),
                                        QStringLiteral("RECEXT")));
    const QStringList zips = QDir(destination.path()).entryList(QDir::Files);
    ASSERT_EQ(zips.size(), 1);
    const QString liste = Executer(QStringLiteral("unzip"),
                                   {QStringLiteral("-l"), QDir(destination.path()).filePath(zips.front())});
    for (const QString& f : TdmVisuTransfertRecExt::Fichiers())
        EXPECT_TRUE(liste.contains(f)) << liste.toStdString();

    // The redo rewrites the three files under number 1, with no new register row.
    const auto arbre = dm.RemplirArbre();
    // The root, the awaiting node and one transfer. The two register rows inserted at the start do
    // not appear.
    ASSERT_EQ(arbre.size(), 3u);
    EXPECT_EQ(arbre[2].Titre().toStdString(), "1 du 15/03/2018");
    QTemporaryDir reprise;
    // A separate folder makes sure the files compared below come from the redo and not from the
    // first sending.
    EXPECT_EQ(dm.EffectuerTransfert(reprise.path(), arbre[2].id), 1);
    EXPECT_EQ(
        Texte(QStringLiteral(
            "SELECT COUNT(*) FROM TRANSFERTS_REC_EXT WHERE ETABLISSEMENT_ID = '0750086R' AND GENRE = 'R'")),
        "1");
    // The content can be identical because both runs use the same working date and financial year,
    // which a redo takes from the session.
    EXPECT_EQ(Lire(QDir(reprise.path()).filePath(QStringLiteral("FRECEXT.DBF"))), frecext);
    // Nothing awaits: the set is refused.
    QTemporaryDir rien;
    EXPECT_THROW(dm.EffectuerTransfert(rien.path(), -1), qor::EDBMAJImpossible);
    // Two rows inserted at the start plus the one transfer: the refused attempt added none.
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_REC_EXT WHERE ETABLISSEMENT_ID = '0750086R'")),
        "3");
}

TEST_F(TransfertRecExt, AKeyThatCannotHoldIsRefusedBeforeAnyWrite) {
    // "LONGUE7" has 7 characters and is accepted for the convention itself; with amendment 3 it
    // would be "LONGUE703", which is 9. The message must therefore name the amendment alone.
    Sql(QStringLiteral("UPDATE CONVENTIONS SET NUMERO = 'LONGUE7' WHERE CONVENTION_ID = 986011"));
    TdmVisuTransfertRecExt dm(*poste.dm, Contexte());
    QTemporaryDir travail;
    try {
        dm.EffectuerTransfert(travail.path(), -1);
        // Reaching this line means that no exception was raised, which must count as a failure.
        ADD_FAILURE() << "sent";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  "Le numéro de ces conventions ne tient pas en 8 caractères avec celui de l'avenant : "
                  "LONGUE7 avenant 3. "
                  "Transfert non effectué.");
    }
    // The register, the marks and the work folder are checked in turn, as each is written at a
    // different step of the transfer.
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_REC_EXT WHERE ETABLISSEMENT_ID = '0750086R'")),
        "0");
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM CONVENTIONS WHERE TRANSFERT_REC_EXT_ID IS NOT NULL "
                                   "AND CONVENTION_ID = 986011")),
              "0");
    EXPECT_TRUE(QDir(travail.path()).entryList(QDir::Files).isEmpty());
}

// Two users send at once: the second waits on the first's rows, then finds nothing left.
TEST_F(TransfertRecExt, TwoSendsAtOnce) {
    // The second user needs a connection of its own: locks held on a shared one would not make it
    // wait.
    Poste autre;
    TdmVisuTransfertRecExt premier(*poste.dm, Contexte()), second(*autre.dm, Contexte());
    auto journal = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::TdmModeleModule::SetMainConnection(journal.get());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Read before the thread starts, while this connection is still free, so that the
    // administrator connection can recognise its lock wait.
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    QTemporaryDir un, deux;
    QString refus;
    std::thread t;
    // The callback runs inside the first transfer's transaction, before that transfer takes its
    // own locks, which fixes the order of the two users.
    premier.SetAvantLecture([&] {
        // Locking one convention is enough: the second transfer begins by locking all those of the
        // establishment and so blocks on this row.
        qor::db::Run(poste.dm->MyConnection(),
                     QStringLiteral("SELECT * FROM CONVENTIONS WHERE CONVENTION_ID = 986011 FOR UPDATE"));
        // The exception is caught inside the thread, since one that escaped it would end the whole
        // test program.
        t = std::thread([&] {
            try {
                second.EffectuerTransfert(deux.path(), -1);
            } catch (const std::exception& e) {
                refus = QString::fromUtf8(e.what());
            }
        });
        // The pattern matches the second transfer's opening lock statement. Returning from the
        // callback after this check lets the first transfer go on while the other is held back.
        EXPECT_TRUE(
            qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%FROM CONVENTIONS%")));
    });
    EXPECT_EQ(premier.EffectuerTransfert(un.path(), -1), 1);
    // The join must come before refus is read, because the thread writes it without any other
    // synchronisation.
    t.join();
    EXPECT_EQ(refus.toStdString(), "Un autre utilisateur est en train d'effectuer le transfert.");
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_REC_EXT WHERE ETABLISSEMENT_ID = '0750086R'")),
        "1");
    // The refusal comes before the files are saved, so the second folder stays empty.
    EXPECT_TRUE(QDir(deux.path()).entryList(QDir::Files).isEmpty());
    // The pointer set above belongs to a connection that ends with this test, so it is cleared
    // before leaving.
    qor::TdmModeleModule::SetMainConnection(nullptr);
}

// The printed list of the set awaiting, then of the transfer that took it, read back by pdftotext.
TEST_F(TransfertRecExt, AnEndingAmendmentOfZeroIsSentButPrintedOnlyWithItsRevenueOrder) {
    // Amendment 7 meets the rule for an amount of 0: it ends the convention, has a reception, and
    // none of the rows set up for this test holds that reception back.
    Sql(QStringLiteral("INSERT INTO AVENANTS (AVENANT_ID, CONVENTION_ID, NUMERO, MONTANT, REFERENCE, FIN_CONVENTION, "
                       "EN_ATTENTE, ORDRE_RECETTES_ID, RECEPTION_ID) VALUES (986023, 986011, 7, 0, 'Fin', 'O', 'N', "
                       "NULL, 986701)"));
    TdmVisuTransfertRecExt dm(*poste.dm, Contexte());
    // Reduces a set to its amendment numbers in order, so "0,3" stands for the convention followed
    // by amendment 3.
    const auto avenants = [](const std::vector<TLigneRecExt>& lignes) {
        QStringList r;
        for (const TLigneRecExt& l : lignes) r << QString::number(l.avenant);
        return r.join(QLatin1Char(',')).toStdString();
    };
    EXPECT_EQ(avenants(dm.Ensemble(-1)), "0,3,7");
    EXPECT_EQ(avenants(dm.EnsembleEdition(-1)), "0,3");
    // With a revenue order the extra condition of the print is met, and amendment 7 joins the
    // printed list.
    Sql(QStringLiteral("UPDATE AVENANTS SET ORDRE_RECETTES_ID = 4 WHERE AVENANT_ID = 986023"));
    EXPECT_EQ(avenants(dm.EnsembleEdition(-1)), "0,3,7");
}

TEST_F(TransfertRecExt, TheSetsPrintedListsByConvention) {
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does;
    // static storage gives all of them the life of the program.
    static int argc = 1;
    static char nom[] = "test_recext_transfer";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication app(argc, argv);
    TdmVisuTransfertRecExt dm(*poste.dm, Contexte());
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = QString::fromLatin1(kEtab);
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 3, 15);
    entete.masqueMontant = QStringLiteral("# ##0.00");
    QTemporaryDir d;
    // Prints to a PDF and extracts its text; the same file name serves each call, so the text must
    // be taken before the next print.
    const auto texte = [&](qor::report::Report& r) {
        const QString pdf = d.filePath(QStringLiteral("liste.pdf"));
        r.printToPdf(pdf);
        return Executer(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    };

    auto attente = EditionRecExt(dm, -1, entete);
    EXPECT_EQ(attente->documentName().toStdString(), "Recettes externes en attente de tranfert");
    const QString a = texte(*attente);
    EXPECT_TRUE(a.contains(QStringLiteral("LISTE DES RECETTES EXTERNES EN ATTENTE DE TRANSFERT au 15/03/2018")))
        << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("Exercice 2018")));
    EXPECT_TRUE(a.contains(QStringLiteral("A12 00")));
    EXPECT_TRUE(a.contains(QStringLiteral("A12 03")));
    EXPECT_FALSE(a.contains(QStringLiteral("A12 05")));  // waiting
    EXPECT_FALSE(a.contains(QStringLiteral("B7")));      // without order
    // One total for the convention and one for its amendment, which form separate groups.
    EXPECT_EQ(a.count(QStringLiteral("Total")), 2);
    EXPECT_EQ(a.count(QStringLiteral("Oui")), 1);  // amendment 3 ends its convention
    EXPECT_EQ(a.count(QStringLiteral("ENTREPRISE")), 2);  // once per convention or amendment
    EXPECT_TRUE(a.contains(QStringLiteral("30/06/2018")));

    QTemporaryDir travail;
    ASSERT_EQ(dm.EffectuerTransfert(travail.path(), -1), 1);
    // Starts at an id no transfer has here, so the assertion below fails if the tree shows none.
    std::int64_t id = -1;
    for (const TNoeudTRF& n : dm.RemplirArbre())
        if (n.genre == 2) id = n.id;
    ASSERT_GT(id, 0);
    auto transfere = EditionRecExt(dm, id, entete);
    EXPECT_EQ(transfere->documentName().toStdString(), "Recettes externes transferees");
    const QString t = texte(*transfere);
    EXPECT_TRUE(t.contains(QStringLiteral("LISTE DES RECETTES EXTERNES TRANSFEREES au 15/03/2018")));
    EXPECT_TRUE(t.contains(QStringLiteral("A12 00")));
    EXPECT_TRUE(t.contains(QStringLiteral("A12 03")));
    // With everything sent, the awaiting list still prints but has no group left, hence no total.
    EXPECT_EQ(texte(*EditionRecExt(dm, -1, entete)).count(QStringLiteral("Total")), 0);
}
