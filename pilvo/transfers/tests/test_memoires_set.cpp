// The invoices-for-services set as the writer leaves it, read back by dbfread: RCMEMO's eighteen
// fields in order, FMNUM of an invoice and of its correction, the order reference cut to its field,
// an invoice without revenue order left out; the register row and the stamps of exactly the
// documents written; a reprise that rewrites its own set alone; a number too long for FMNUM that
// refuses the sending; nothing left to send; two senders at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/transfers/memoires_set.h"
#include "pilvo/transfers/tests/dbf_read.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo::transfers;

namespace {

db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
long long Entier(const QString& sql) { return db::ScalarInteger(Base(), sql, {}, -1); }
QString Texte(const QString& sql) { return db::ScalarString(Base(), sql); }

using entries_test::FichierLu;
using entries_test::LireDbf;

class JeuMemoires : public ::testing::Test {
  protected:
    void SetUp() override {
        qor::testing::SeedEstablishments();
        auto& c = Base();
        for (const char* t : {"RECTIFS_MEMOIRE", "MEMOIRES", "CLIENTS_MEMOIRE", "TRANSFERTS_MEMOIRES_ENCTS"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c.Execute("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, ETABLISSEMENT_ID, REFERENCE, NOM, ADRESSE, VILLE, "
                  "CODE_POSTAL) VALUES (1, '0750001A', 'CLIENT-REF-0000123', 'Mairie de Paris', '4 rue de Lobau', "
                  "'PARIS', '75004')");
        // 42 carried by a revenue order, its correction 3 carried by a reduction order only; 43 has no
        // order yet.
        c.Execute("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, COMMANDE, MONTANT, DATE_SAISIE, "
                  "CLIENT_MEMOIRE_ID, ORDRE_RECETTES_ID) VALUES "
                  "(7042, '0750001A', 42, 'BC-2024-000017', 150.25, '2024-02-10', 1, 501), "
                  "(7043, '0750001A', 43, 'BC-2024-000018', 80, '2024-02-11', 1, NULL)");
        c.Execute("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, DATE_SAISIE, "
                  "ETABLISSEMENT_ID, ORDRE_ANNUL_RECETTE_ID) VALUES (7142, 7042, 3, -20.5, '2024-03-01', '0750001A', 601)");
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmTransfertMemoires>(*state->dm, state->Context());
        dm->FixeCheminDBF(dossier.path());
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    QString Chemin(const char* f) const { return QDir(dossier.path()).filePath(QString::fromLatin1(f)); }

    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmTransfertMemoires> dm;
    QTemporaryDir dossier;
};

}  // namespace

TEST(NumeroMemoire, PaddedOrRefusedWhenTooLong) {
    struct Cas {
        int memoire, rectificatif;
        const char* attendu;
    };
    for (const Cas& c : {Cas{42, 0, "0004200"}, Cas{42, 3, "0004203"}, Cas{99999, 99, "9999999"}, Cas{100000, 0, ""},
                         Cas{7, 100, ""}}) {
        SCOPED_TRACE(c.memoire);
        EXPECT_EQ(NumeroFMNUM(c.memoire, c.rectificatif).toStdString(), c.attendu);
    }
}

// The first set of the establishment: number 1, the invoice then its correction, the order reference
// cut at 30, the invoice without order neither written nor stamped; the register row and the stamps.
TEST_F(JeuMemoires, FirstSetWrittenRegisteredAndStamped) {
    const auto r = dm->Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfertMemoires::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(r.documents, 2);

    const FichierLu rc = LireDbf(Chemin("RCMEMO.DBF"));
    EXPECT_EQ(rc.champs.join(',').toStdString(),
              "ETSNUM C 8.0,FMNUM C 7.0,FMANEX N 4.0,FMDATE D 8.0,FMMONT N 20.4,RCCL4 C 7.0,FCNOM C 30.0,"
              "FCADR C 30.0,FCVILLE C 30.0,FCCDP C 5.0,FMCDREF C 30.0,EDEJA L 1.0,FMNAT C 1.0,FMORC L 1.0,"
              "BORD C 4.0,NORD C 5.0,FMREFUS C 1.0,FANTNUM C 5.0");
    ASSERT_EQ(rc.lignes.size(), 2);
    const QJsonObject m = rc.Ligne(0), c = rc.Ligne(1);
    EXPECT_EQ(m["ETSNUM"].toString(), "0750001A");
    EXPECT_EQ(m["FMNUM"].toString(), "0004200");
    EXPECT_EQ(m["FMANEX"].toInt(), 2024);
    EXPECT_EQ(m["FMDATE"].toString(), "2024-02-10");
    EXPECT_DOUBLE_EQ(m["FMMONT"].toDouble(), 150.25);
    EXPECT_EQ(m["FCNOM"].toString(), "Mairie de Paris");
    EXPECT_EQ(m["FCCDP"].toString(), "75004");
    EXPECT_EQ(m["FMCDREF"].toString(), QString("BC-2024-000017 - CLIENT-REF-0000123").left(30));
    EXPECT_EQ(m["FMNAT"].toString(), "M");
    EXPECT_FALSE(m["EDEJA"].toBool());
    EXPECT_EQ(c["FMNUM"].toString(), "0004203");
    EXPECT_EQ(c["FMNAT"].toString(), "R");
    EXPECT_DOUBLE_EQ(c["FMMONT"].toDouble(), -20.5);
    EXPECT_EQ(c["FMDATE"].toString(), "2024-03-01");
    EXPECT_EQ(c["FCNOM"].toString(), "Mairie de Paris");
    EXPECT_EQ(LireDbf(Chemin("NORCMEMO.DBF")).Ligne(0)["ZETSTRANS"].toInt(), 1);
    EXPECT_EQ(LireDbf(Chemin("EXERCICE.DBF")).Ligne(0)["ZEXERCICE"].toInt(), 2024);

    EXPECT_EQ(Texte("SELECT CONCAT(NUMERO, ' ', DATE_TRANSFERT, ' ', ETABLISSEMENT_ID) FROM TRANSFERTS_MEMOIRES_ENCTS")
                  .toStdString(),
              "1 2024-03-15 0750001A");
    const long long id = Entier("SELECT TRANSFERT_MEMOIRES_ENCTS_ID FROM TRANSFERTS_MEMOIRES_ENCTS");
    EXPECT_EQ(r.transfertId, id);
    EXPECT_EQ(Entier("SELECT TRANSFERT_MEMOIRES_ENCTS_ID FROM MEMOIRES WHERE MEMOIRE_ID = 7042"), id);
    EXPECT_EQ(Entier("SELECT TRANSFERT_MEMOIRES_ENCTS_ID FROM RECTIFS_MEMOIRE WHERE RECTIFS_MEMOIRE_ID = 7142"), id);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE MEMOIRE_ID = 7043 AND TRANSFERT_MEMOIRES_ENCTS_ID IS NULL"), 1);

    // The lists of the transfers window.
    const auto liste = dm->ListeTransferts();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].memoires + liste[0].rectificatifs, 0);
    EXPECT_EQ(liste[1].numero, 1);
    EXPECT_EQ(liste[1].memoires, 1);
    EXPECT_EQ(liste[1].rectificatifs, 1);
    auto q = dm->Documents(id, QStringLiteral("TT"));
    QStringList numeros;
    for (; !q->Eof(); q->Next()) numeros << q->Fields(0).AsString();
    EXPECT_EQ(numeros.join('|').toStdString(), "42|42 - 3");

    // Nothing is waiting any more: a second sending says another user sent it and writes nothing.
    const auto encore = dm->Transferer(-1);
    EXPECT_EQ(encore.issue, TIssueTransfertMemoires::RienATransferer);
    EXPECT_EQ(encore.message.toStdString(), "Un autre utilisateur est en train d'effectuer le transfert.");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_MEMOIRES_ENCTS"), 1);
    EXPECT_FALSE(QFile::exists(Chemin("RCMEMO.DBF")));
}

// A reprise of set 5 writes number 5 with exactly its documents while others wait, and changes
// nothing in the base.
TEST_F(JeuMemoires, ReprisePutsBackItsOwnSetAlone) {
    auto& b = Base();
    b.Execute("INSERT INTO TRANSFERTS_MEMOIRES_ENCTS (TRANSFERT_MEMOIRES_ENCTS_ID, ETABLISSEMENT_ID, NUMERO, "
              "DATE_TRANSFERT) VALUES (905, '0750001A', 5, '2024-01-20')");
    b.Execute("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, DATE_SAISIE, CLIENT_MEMOIRE_ID, "
              "ORDRE_RECETTES_ID, TRANSFERT_MEMOIRES_ENCTS_ID) VALUES (7040, '0750001A', 40, 12, '2024-01-05', 1, 500, 905)");
    const auto r = dm->Transferer(905);
    ASSERT_EQ(r.issue, TIssueTransfertMemoires::Effectue) << r.message.toStdString();
    EXPECT_EQ(r.numero, 5);
    const FichierLu rc = LireDbf(Chemin("RCMEMO.DBF"));
    ASSERT_EQ(rc.lignes.size(), 1);
    EXPECT_EQ(rc.Ligne(0)["FMNUM"].toString(), "0004000");
    EXPECT_EQ(LireDbf(Chemin("NORCMEMO.DBF")).Ligne(0)["ZETSTRANS"].toInt(), 5);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_MEMOIRES_ENCTS"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE TRANSFERT_MEMOIRES_ENCTS_ID IS NULL"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE TRANSFERT_MEMOIRES_ENCTS_ID IS NULL"), 1);
    // The next new set follows it.
    EXPECT_EQ(dm->Transferer(-1).numero, 6);
}

// An invoice, or a correction, whose number does not fit FMNUM refuses the whole sending, naming it:
// no register row, no stamp, no file.
TEST_F(JeuMemoires, NumberTooLongRefusesTheSending) {
    struct Cas {
        const char* sql;
        const char* message;
    };
    const Cas cas[] = {
        {"INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, ORDRE_RECETTES_ID) VALUES "
         "(7999, '0750001A', 123456, 5, 502)",
         "Le numéro du mémoire 123456 ne tient pas dans le transfert."},
        {"INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, ETABLISSEMENT_ID, "
         "ORDRE_RECETTES_ID) VALUES (7998, 7042, 100, 1, '0750001A', 503)",
         "Le numéro du rectificatif 100 du mémoire 42 ne tient pas dans le transfert."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        Base().Execute("DELETE FROM MEMOIRES WHERE MEMOIRE_ID = 7999");
        Base().Execute("DELETE FROM RECTIFS_MEMOIRE WHERE RECTIFS_MEMOIRE_ID = 7998");
        Base().Execute(QString::fromLatin1(c.sql));
        const auto r = dm->Transferer(-1);
        EXPECT_EQ(r.issue, TIssueTransfertMemoires::Refuse);
        EXPECT_EQ(r.message.toStdString(), c.message);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_MEMOIRES_ENCTS"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM MEMOIRES WHERE TRANSFERT_MEMOIRES_ENCTS_ID IS NOT NULL") +
                      Entier("SELECT COUNT(*) FROM RECTIFS_MEMOIRE WHERE TRANSFERT_MEMOIRES_ENCTS_ID IS NOT NULL"),
                  0);
        for (const char* f : {"RCMEMO.DBF", "NORCMEMO.DBF", "EXERCICE.DBF"}) EXPECT_FALSE(QFile::exists(Chemin(f)));
    }
}

// Two senders at once: the second waits for the first's commit, then finds nothing waiting; every
// document is in one set, and only one set is registered.
TEST_F(JeuMemoires, TwoSendersAtOnce) {
    qor::testing::ProgramState autre;
    TdmTransfertMemoires second(*autre.dm, autre.Context());
    QTemporaryDir dossierAutre;
    second.FixeCheminDBF(dossierAutre.path());
    TResultatTransfertMemoires r2;
    std::thread t;
    dm->SetAvantValidation([&] {
        t = std::thread([&] { r2 = second.Transferer(-1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    const auto r1 = dm->Transferer(-1);
    t.join();
    ASSERT_EQ(r1.issue, TIssueTransfertMemoires::Effectue) << r1.message.toStdString();
    EXPECT_EQ(r2.issue, TIssueTransfertMemoires::RienATransferer) << r2.message.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_MEMOIRES_ENCTS"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT TRANSFERT_MEMOIRES_ENCTS_ID) FROM MEMOIRES WHERE "
                     "TRANSFERT_MEMOIRES_ENCTS_ID IS NOT NULL"),
              1);
}
