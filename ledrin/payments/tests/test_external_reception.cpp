// Receiving an outside application's payment file: the payments stored once with the file's record,
// the marker written after the commit, a received file refused to an ordinary user and received again
// by a special one, a foreign establishment refused, two users at once, a failed commit, a disk too full
// for the marker, a wait on a payments validation under way told as such.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/external_reception.h"
#include "ledrin/payments/tests/support_payments.h"
#include "platform/db/statement.h"
#include "platform/file/testing/full_disk.h"

using namespace payments_test;
using namespace qor::ledrin::payments;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Positions in `champs` are 1-based, hence the pos - 1. A value overwrites as many blanks as it
// has characters, so the record stays 240 bytes long as long as the value ends by position 240: a
// 12-digit amount at 229 fills positions 229 to 240 exactly.
QByteArray enregistrement(const char* code, std::initializer_list<std::pair<int, const char*>> champs) {
    QByteArray r(240, ' ');
    r.replace(0, 2, code);
    // The operation code at positions 9-10. A ".BDF" file whose details carry another one, such as
    // "21", is refused as not being payments.
    r.replace(8, 2, "20");
    for (const auto& [pos, valeur] : champs) r.replace(pos - 1, static_cast<qsizetype>(qstrlen(valeur)), valeur);
    return r;
}

// The bank identifier is given as 21 characters, positions 78 to 98, right up against the name at
// 99. The two-digit key is not in the file; the reader works it out.
QByteArray detail(const char* nom, const char* montant, const char* numero) {
    return enregistrement("04", {{3, numero}, {78, "300010079412345678901"}, {99, nom}, {129, "BNP PARIS"}, {153, "REF 1"},
                                 {185, "REF 2"}, {229, montant}});
}

// Each test gets a fresh fixture, so a temporary folder of its own holding one unmarked ".BDF"
// file, and starts with no file recorded as received.
class ReceptionExterne : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        // A row left here by an earlier test would make the same file count as already received.
        Sql("DELETE FROM FICHIERS_PAIEMENTS_RECUS");
        ASSERT_TRUE(dossier.isValid());
        QFile f(dossier.filePath(QStringLiteral("0750002B.BDF")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three details, one of them of no amount. The total record has to agree with them or the
        // reader refuses the file: its number, 5, is the count of records, and its amount is
        // 123456 + 0 + 50 = 123506 cents. The file is closed, and its buffer written out, when `f`
        // leaves SetUp.
        f.write(enregistrement("01", {{3, "000001"}}) + detail("DUPONT", "000000123456", "000002") +
                detail("VIDE", "000000000000", "000003") + detail("MARTIN", "000000000050", "000004") +
                enregistrement("09", {{3, "000005"}, {229, "000000123506"}}));
    }
    // `acces` lists the establishments the user may work on; the default is the one that owns the
    // file. A test of refusal passes another.
    TdmReceptionExterne module(Poste& p, QStringList acces = {QStringLiteral("0750002B")}) {
        return TdmReceptionExterne(*p.dm, ctx, std::move(acces));
    }
    long long compte() { return Compte(QStringLiteral("0750002B"), QStringLiteral("5150")); }
    // One line per stored payment, smallest amount first, so that the expected text does not
    // depend on the order of insertion.
    static QString paiements() {
        return Lignes("SELECT CONCAT(p.ETABLISSEMENT_ID, ' ', p.ORIGINE_ID, ' ', x.MONTANT, ' ', x.RIB, ' ', x.DESTINATAIRE, "
                      "' ', x.DOMICILIATION, ' ', x.REFERENCE_1, '/', x.REFERENCE_2, ' ', x.SEPA) FROM PAIEMENTS_EXTERNES x "
                      "JOIN PAIEMENTS p ON p.PAIEMENT_ID = x.PAIEMENT_ID ORDER BY x.MONTANT");
    }
    // Tells only of the folder's marker file. A SEPA file carries its marker inside itself, so its
    // tests read the file again instead.
    bool marqueur() const { return QFile::exists(dossier.filePath(QStringLiteral("QORPAI.MEM"))); }
    Poste poste;
    qor::SessionContext ctx = College();
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(ReceptionExterne, FileReceivedOnceThenOnlyBySpecialUser) {
    auto dm = module(poste);
    // In zone 'M' amounts are read as cents and the bank identifier gets its key. `lus` is a
    // picture of the folder at this moment: its `marque` does not change when a marker is written
    // later.
    TPaiementsLus lus = LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    EXPECT_EQ(dm.ControlerEtablissement(lus).patronyme, "COLLEGE VOLTAIRE");
    // The size is asserted, not merely expected, because the next line takes element 0.
    ASSERT_EQ(dm.ListeComptePaiement(2).size(), 1u);
    EXPECT_EQ(dm.ListeComptePaiement(2)[0].Texte(), "5150 - Compte 5150");
    EXPECT_FALSE(dm.DejaRecu(lus));
    // The last argument says whether a file already received may be received again; false is the
    // ordinary user's case.
    const TResultatReception r = dm.Executer(lus, compte(), false);
    EXPECT_EQ(r.recus, 2);
    EXPECT_EQ(r.ecartes, 1) << "the payment of no amount is dropped";
    EXPECT_TRUE(r.marque);
    EXPECT_TRUE(marqueur());
    // 000000000050 becomes 0.5000 and 000000123456 becomes 1234.5600. The identifier's 21
    // characters are followed by the computed key 85: 97 - ((89 x 30001 + 15 x 794 + 3 x
    // 12345678901) mod 97) = 97 - 12.
    EXPECT_EQ(paiements(), "0750002B E 0.5000 30001007941234567890185 MARTIN BNP PARIS REF 1/REF 2 N\n"
                           "0750002B E 1234.5600 30001007941234567890185 DUPONT BNP PARIS REF 1/REF 2 N");
    // The record counts the 3 payments read from the file, the dropped one included, not the 2
    // stored. The 1 is the rank of this reception.
    EXPECT_EQ(Lignes("SELECT CONCAT(ETABLISSEMENT_ID, ' ', RECEPTION, ' ', NOMBRE_PAIEMENTS) FROM FICHIERS_PAIEMENTS_RECUS"),
              "0750002B 1 3");

    // Read again: marked. An ordinary user is refused; the marker gone, the file's record still says so.
    lus = LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    EXPECT_TRUE(dm.DejaRecu(lus));
    try {
        dm.Executer(lus, compte(), false);
        ADD_FAILURE() << "received twice";
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), U("Le paiement a déjà été réceptionné."));
    }
    // With the marker gone and the folder read again, only the row in the database can still make
    // DejaRecu answer true.
    QFile::remove(dossier.filePath(QStringLiteral("QORPAI.MEM")));
    lus = LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    EXPECT_FALSE(lus.marque);
    EXPECT_TRUE(dm.DejaRecu(lus));
    EXPECT_THROW(dm.Executer(lus, compte(), false), qor::EQorError);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES"), 2);
    // A special user who answered "Oui" receives it again.
    EXPECT_EQ(dm.Executer(lus, compte(), true).recus, 2);
    // The second reception adds its own 2 payments to the first 2; it replaces nothing. Its record
    // is a new row too, of rank 2.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES"), 4);
    EXPECT_EQ(Lignes("SELECT RECEPTION FROM FICHIERS_PAIEMENTS_RECUS ORDER BY 1"), "1\n2");
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

TEST_F(ReceptionExterne, ForeignEstablishmentIsRefused) {
    const TPaiementsLus lus = LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    // The message depends on the file's type, so the same payments are offered twice with only
    // `typeFichier` changed. The user has access to 0750001A while the file belongs to 0750002B.
    struct Cas {
        QStringList acces;
        const char* type;
        const char* message;
    } cas[] = {{{QStringLiteral("0750001A")}, "BDF", "La disquette de paiement n'appartient pas au groupement comptable."},
               {{QStringLiteral("0750001A")}, "XML", "L'établissement n'est pas traité en comptabilité générale."}};
    for (const auto& c : cas) {
        auto dm = module(poste, c.acces);
        TPaiementsLus l = lus;
        l.typeFichier = QString::fromLatin1(c.type);
        try {
            dm.Executer(l, compte(), false);
            ADD_FAILURE() << "received";
        } catch (const EFichierPaiements& e) {
            EXPECT_EQ(e.message, U(c.message));
        }
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 0);
    EXPECT_FALSE(marqueur());
}

// The establishment is taken from the start of the initiating party's name, "0750002B-COLLEGE".
// The announced count and sum, 1 and 12.5, must match the single transfer or the file would be
// refused on reading.
TEST_F(ReceptionExterne, SepaFileRecordsItsMessageAndIsMarkedAfterCommit) {
    const QString f = dossier.filePath(QStringLiteral("virements.xml"));
    QFile w(f);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
            "<CstmrCdtTrfInitn><GrpHdr><MsgId>APPLI-42</MsgId><NbOfTxs>1</NbOfTxs><CtrlSum>12.5</CtrlSum><InitgPty>"
            "<Nm>0750002B-COLLEGE</Nm></InitgPty></GrpHdr>"
            "<PmtInf><CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">12.5</InstdAmt></Amt><Cdtr><Nm>DUPONT</Nm></Cdtr><CdtrAcct><Id>"
            "<IBAN>FR7630006000011234567890189</IBAN></Id></CdtrAcct></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>\n");
    // Written bytes may still sit in QFile's buffer; closing puts them on disk before the reader
    // opens the file by its path.
    w.close();
    auto dm = module(poste);
    const TPaiementsLus lus = LireFichierXML(f);
    EXPECT_EQ(dm.Executer(lus, compte(), false).recus, 1);
    // The file gives no BIC. The two spaces in the expected text show it stored as an empty
    // string, since a null would come out as "-".
    EXPECT_EQ(Lignes("SELECT CONCAT(MONTANT, ' ', IBAN, ' ', COALESCE(BIC, '-'), ' ', SEPA) FROM PAIEMENTS_EXTERNES"),
              "12.5000 FR7630006000011234567890189  O");
    EXPECT_EQ(Texte("SELECT MSG_ID FROM FICHIERS_PAIEMENTS_RECUS"), "APPLI-42");
    EXPECT_TRUE(LireFichierXML(f).marque);
}

// The received SEPA file on a disk with no room for its marked copy: the payments are received with the
// file's record, the reception says the marker is missing, the file keeps its bytes, and it is still
// known as received.
TEST_F(ReceptionExterne, FullDiskLeavesTheReceivedFileWholeAndUnmarked) {
    qor::file::testing::FullDisk disque(4096);
    // Where such a small disk cannot be set up the test is skipped with the reason, not failed.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    const QString f = disque.filePath(QStringLiteral("virements.xml"));
    const QByteArray octets =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
        "<CstmrCdtTrfInitn><GrpHdr><MsgId>APPLI-43</MsgId><NbOfTxs>1</NbOfTxs><CtrlSum>12.5</CtrlSum><InitgPty>"
        "<Nm>0750002B-COLLEGE</Nm></InitgPty></GrpHdr>"
        "<PmtInf><CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">12.5</InstdAmt></Amt><Cdtr><Nm>DUPONT</Nm></Cdtr><CdtrAcct><Id>"
        "<IBAN>FR7630006000011234567890189</IBAN></Id></CdtrAcct></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>\n";
    {
        QFile w(f);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        ASSERT_EQ(w.write(octets), octets.size());
        // QFile may accept bytes into its buffer that the disk then has no room for; only the
        // flush shows that the whole file was taken.
        ASSERT_TRUE(w.flush());
    }
    auto dm = module(poste);
    // Executer returns normally: the payments are already committed when the marker is written, so
    // a missing marker is reported in the result and not thrown.
    const TResultatReception r = dm.Executer(LireFichierXML(f), compte(), false);
    EXPECT_EQ(r.recus, 1);
    EXPECT_FALSE(r.marque) << "a marker the disk refused is not told as written";
    QFile lu(f);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_EQ(lu.readAll(), octets);
    // No partly written copy stays beside the file.
    EXPECT_EQ(disque.leftFiles(), QStringList{QStringLiteral("virements.xml")});
    EXPECT_TRUE(dm.DejaRecu(LireFichierXML(f))) << "its record still knows it";
    EXPECT_THROW(dm.Executer(LireFichierXML(f), compte(), false), qor::EQorError);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES"), 1);
}

// Two users receive one file at once: the second waits for the first, then is told; its payments exist once.
TEST_F(ReceptionExterne, TwoUsersAtOnceReceiveItOnce) {
    // The second user works through a `dm` of its own, and so outside the first user's
    // transaction.
    Poste autre;
    auto a = module(poste);
    auto b = module(autre);
    // Both users share one reading made before any marker exists, so the second can be stopped
    // only by the record in the database.
    const TPaiementsLus lus = LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    std::atomic<bool> bFini{false};
    QString messageB;
    // The hook runs before the first user's commit. The second is started from here on a thread
    // that is detached, not joined: it waits for that commit, which cannot happen until the hook
    // returns, so joining would leave each waiting for the other.
    a.avantValidation = [&] {
        std::thread tb([&] {
            try {
                b.Executer(lus, compte(), false);
            } catch (const qor::EQorError& e) {
                messageB = e.Message();
            }
            // Set after `messageB` is written; the atomic makes the text visible to the main
            // thread once it has seen true.
            bFini = true;
        });
        tb.detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(bFini.load()) << "the second user waits for the first";
    };
    EXPECT_EQ(a.Executer(lus, compte(), false).recus, 2);
    // Gives the second user up to 100 x 100 ms, ten seconds, to finish once the first has
    // committed.
    for (int i = 0; i < 100 && !bFini; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(bFini.load());
    EXPECT_EQ(messageB, U("Le paiement a déjà été réceptionné."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHIERS_PAIEMENTS_RECUS"), 1);
}

// A failure after the read and before the commit leaves no payment, no record and no marker.
TEST_F(ReceptionExterne, FailedCommitLeavesNothing) {
    auto dm = module(poste);
    // Throws at the last point before the commit, when a reception that goes well would have its
    // payments and record ready.
    dm.avantValidation = [] { throw qor::EQorError(QStringLiteral("panne")); };
    const TPaiementsLus lus = LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    try {
        dm.Executer(lus, compte(), false);
        ADD_FAILURE() << "committed";
    } catch (const qor::EQorError& e) {
        // Its own text only: the wizard adds that the transaction was not made, once.
        EXPECT_EQ(e.Message(), U("panne"));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHIERS_PAIEMENTS_RECUS"), 0);
    EXPECT_FALSE(marqueur());
    // With neither marker nor record, the same file can still be received by an ordinary user.
    EXPECT_FALSE(dm.DejaRecu(lus));
}

// Another workstation's payments validation holds the college's flag and its payment rows: the file
// waits, is not received (no payment, no record, no marker) and the user is told a validation is
// under way, not to try again.
TEST_F(ReceptionExterne, KeptWaitingByAValidationSaysWhy) {
    Poste validation;
    {
        // The flag is set in a transaction of its own and committed, so that the other workstation
        // can see it and name the cause of its wait.
        qor::TransactionGuard t(*validation.dm);
        ASSERT_TRUE(validation.dm->PoserFlag(QStringLiteral("0750002B"), QStringLiteral("E")));
        t.Commit();
    }
    auto dm = module(poste);
    const TPaiementsLus lus = LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    // Stays empty if Executer does not throw, so a reception that went through would fail the
    // comparison below.
    QString message;
    {
        // Kept open while the reception is tried and never committed; leaving the block ends it.
        qor::TransactionGuard tenue(*validation.dm);
        // The rows are not used, only the locks that FOR UPDATE takes. They belong to the
        // transaction, not to the statement, and so outlast this line.
        qor::db::OpenStatement(
            validation.dm->MyConnection(),
            QStringLiteral("SELECT PAIEMENT_ID FROM PAIEMENTS WHERE ETABLISSEMENT_ID = '0750002B' FOR UPDATE"), {});
        try {
            dm.Executer(lus, compte(), false);
        } catch (const qor::EQorError& e) {
            message = e.Message();
        }
    }
    EXPECT_EQ(message, U("Une validation des paiements, une génération d'écritures ou une validation de session est en "
                         "cours pour l'établissement 0750002B : les paiements ne pourront y être enregistrés qu'une "
                         "fois celle-ci terminée."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM FICHIERS_PAIEMENTS_RECUS"), 0);
    EXPECT_FALSE(marqueur());
}
