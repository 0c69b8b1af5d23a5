// The reception of the accountant's expenses paid before authorisation: one DAO awaiting validation
// per record, the petty ones on the "00000A" supplier, a budget-line share when the line matches,
// the procurement flag by account; committed before the flagged zip takes the received zip's place;
// bad or hostile sets refused with nothing stored and the zip unflagged; two users receiving the same
// set at once; a lock wait on the first attempt retried into exactly one reception.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <thread>

#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "framework/commit_hook.h"
#include "framework/exceptions.h"
#include "framework/transfers.h"
#include "pilvo/transfers/flagged_zip.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/dao/dao.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/transfers/dao_reception.h"
#include "platform/dbf/dbf_table.h"
#include "platform/file/testing/full_disk.h"
#include "platform/text/formats.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using namespace qor::pilvo::transfers;
using namespace mandating_test;

namespace {

// Runs the reception of expense sets from end to end: a set is written as dBase tables, zipped by
// the transfer module, checked by Controler, then stored by Receptionner. The accountant's sets
// (JeuDAO, origin AO) and a cash office's (JeuRegie, origin RG) take the same path. Controler
// comes first in each test, as Receptionner works on the set that the module has just checked.
// Outcomes are read back by SQL and by unzipping the deposited file to look at its mark; a refusal
// must leave both the row counts and the mark as they were. The tests of concurrent use rely on a
// second connection or on the hook called during the reception.
long long Nombre(const QString& sql) {
    return db::ScalarInteger(Base(), sql);
}
QString Chaine(const QString& sql) {
    return db::ScalarString(Base(), sql);
}

// The defaults make a valid line of 10 for the fixture's establishment, so a refused case can
// change one field and leave the others sound. `montant` is a bare pointer and has to point to
// text that outlives the line, such as a literal.
struct Ligne {
    QString typdao, servcode, ncmpte, depnat, depmemo;
    const char* montant = "10";
    QString etsnum = QStringLiteral("0750001A");
    bool deja = false;
};

// The set as the accountant's program writes it (its fifteen fields, the dual-currency ones blank).
struct JeuDAO {
    // Goes both into QOR2742.DBF and to ZipTransfert, so the two agree on the set's number.
    int numero = 1;
    std::vector<Ligne> lignes;
    // Decides which tables are saved and which are zipped; taking one out gives an incomplete set.
    QStringList fichiers = FichiersDAOComptable();

    // One record per line in FDEPAO.DBF, then a table of a single record for the set's number. The
    // liquidation amounts are never filled in, and the reception is expected to read the blank as
    // 0.
    void Ecrire(const QString& dossier) const {
        const auto C = [](const char* n, int l) { return dbf::DbfField{QString::fromLatin1(n), 'C', l, 0}; };
        const auto N = [](const char* n, int l, int d = 0) { return dbf::DbfField{QString::fromLatin1(n), 'N', l, d}; };
        dbf::DbfTable t({C("ETSNUM", 8), C("TYPDAO", 1), C("SERVCODE", 6), C("NCMPTE", 10), C("C15", 10),
                         N("DEPMONT", 20, 4), C("DEPNAT", 30), C("DEPMEMO", 40), {QStringLiteral("DEPDATE"), 'D', 8, 0},
                         {QStringLiteral("DEJA"), 'L', 1, 0}, N("LIQMONT", 20, 4), C("EE_LIQMONT", 1),
                         C("ER_LIQMONT", 1), N("MS_LIQMONT", 20, 4), C("ES_LIQMONT", 1)},
                        dbf::DbfLevel::DBase4);
        for (const Ligne& l : lignes) {
            const int i = t.AppendRecord();
            const auto s = [&](const char* champ, const QString& v) {
                // An empty value is not written, so the field stays blank, as with the service of
                // an expense that has none.
                if (!v.isEmpty()) t.SetString(i, t.FieldIndex(QString::fromLatin1(champ)), v);
            };
            s("ETSNUM", l.etsnum);
            s("TYPDAO", l.typdao);
            s("SERVCODE", l.servcode);
            s("NCMPTE", l.ncmpte);
            s("C15", QStringLiteral("5151"));
            t.SetCurrency(i, t.FieldIndex(QStringLiteral("DEPMONT")), M(l.montant));
            s("DEPNAT", l.depnat);
            s("DEPMEMO", l.depmemo);
            t.SetDate(i, t.FieldIndex(QStringLiteral("DEPDATE")), QDate(2024, 3, 12));
            t.SetBoolean(i, t.FieldIndex(QStringLiteral("DEJA")), l.deja);
        }
        const QDir d(dossier);
        if (fichiers.contains(QStringLiteral("FDEPAO.DBF"))) t.Save(d.filePath(QStringLiteral("FDEPAO.DBF")));
        dbf::DbfTable n({N("ZETSTRDAO", 4)}, dbf::DbfLevel::DBase4);
        n.SetInteger(n.AppendRecord(), 0, numero);
        if (fichiers.contains(QStringLiteral("QOR2742.DBF"))) n.Save(d.filePath(QStringLiteral("QOR2742.DBF")));
    }
};

// Owns the folders that hold the set, so it has to live as long as the test uses `zip`: its
// destruction removes the file too.
struct Depot {
    QTemporaryDir source, transfert;
    QString zip;
};
// ZipTransfert chooses the file's name itself, so the zip is found as the only file of the new
// transfer folder. The deposit is returned by pointer because its temporary folders cannot be
// copied.
std::unique_ptr<Depot> Deposer(qor::testing::ProgramState& state, const JeuDAO& jeu) {
    auto d = std::make_unique<Depot>();
    jeu.Ecrire(d->source.path());
    TdmTransferts transferts(*state.dm, state.Context());
    EXPECT_TRUE(transferts.ZipTransfert(d->source.path(), d->transfert.path() + QStringLiteral("/"), jeu.fichiers,
                                        jeu.numero, QStringLiteral("0750001A"), QStringLiteral("DAOCG")));
    const QStringList zips = QDir(d->transfert.path()).entryList(QDir::Files);
    EXPECT_EQ(zips.size(), 1);
    if (!zips.isEmpty()) d->zip = QDir(d->transfert.path()).filePath(zips.front());
    return d;
}

// Reads the mark from a fresh extraction, so it tells what the zip on disk holds and not what a
// module remembers. A mark that cannot be determined counts as not set.
bool ZipMarque(const QString& zip) {
    QTemporaryDir d;
    TdmTransferts::DezipTransfert(d.path(), zip, FichiersDAOComptable());
    return TdmTransferts::EstRecu(d.path(), QStringLiteral("FDEPAO.DBF"), QStringLiteral("DEJA")).value_or(false);
}

// Three counts in one text: comparing two traces checks them all at once, and a failure prints
// them. After the valid set of three lines it reads "receptions 1, dao 3, parts 1".
std::string Trace() {
    return QStringLiteral("receptions %1, dao %2, parts %3")
        .arg(Nombre(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'AO'")))
        .arg(Nombre(QStringLiteral("SELECT COUNT(*) FROM DAO")))
        .arg(Nombre(QStringLiteral("SELECT COUNT(*) FROM DAO_IMPUTATIONS")))
        .toStdString();
}

class RecepDAO : public ::testing::Test {
  protected:
    // Also called by the tests that loop over cases, so it must be able to start over: the
    // previous program state and working folders are dropped before the budget is built again.
    void SetUp() override {
        state.reset();
        travaux.clear();
        CreerBudget(true);
        auto& c = Base();
        c.Execute("DELETE FROM DAO_IMPUTATIONS");
        // The service AP holds the stock of the budget lines; the creditors' supplier of petty expenses.
        c.Execute("UPDATE SERVICES_REFERENCES SET STOCK = 'O' WHERE SERVICE_REFERENCE_ID = 1");
        // The supplier that petty expenses are put on. Its id 90 is expected by the tests, and one
        // refused case deletes it.
        c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES (90, "
                  "'00000A', 'DIVERS CREANCIERS', 8)");
        state = std::make_unique<qor::testing::ProgramState>();
    }

    // The three lines differ on purpose: a petty expense whose service and account match a budget
    // line, a miscellaneous one whose account does not raise the procurement flag, and one without
    // a service. One budget-line share comes out of the three.
    static JeuDAO Jeu() {
        JeuDAO j;
        j.lignes = {
            {QStringLiteral("M"), QStringLiteral("AP"), QStringLiteral("6068"), QStringLiteral("TIMBRES"), {}, "45.5"},
            {QStringLiteral("D"), QStringLiteral("AP"), QStringLiteral("6351"), QStringLiteral("TAXE"),
             QStringLiteral("REGLEE EN CAISSE"), "100"},
            {QStringLiteral("D"), QString(), QStringLiteral("6511"), QStringLiteral("LICENCE"), {}, "20.25"},
        };
        return j;
    }

    // Each module gets a working folder of its own, so two receptions in one test do not share
    // extracted files. The folders belong to the fixture and outlast the module, which is local to
    // the test.
    std::unique_ptr<TdmAssistRecepDAO> Module(qor::testing::ProgramState& s) {
        auto dm = std::make_unique<TdmAssistRecepDAO>(*s.dm, s.Context());
        travaux.push_back(std::make_unique<QTemporaryDir>());
        dm->FixerDossier(travaux.back()->path());
        return dm;
    }

    // A pointer, so that SetUp can drop the old state before it rebuilds the budget and make a new
    // one after.
    std::unique_ptr<qor::testing::ProgramState> state;
    std::vector<std::unique_ptr<QTemporaryDir>> travaux;
};

}  // namespace

TEST(ImputationDAO, ServiceAndAccountEitherAlone) {
    // The blank after "AP" is trimmed before the two parts are joined.
    EXPECT_EQ(ImputationDAO(QStringLiteral("AP "), QStringLiteral("6068")), "AP - 6068");
    EXPECT_EQ(ImputationDAO(QString(), QStringLiteral("6068")), "6068");
    EXPECT_EQ(ImputationDAO(QStringLiteral("AP"), QString()), "AP");
    // M is the fallback: an unknown letter, an empty text and a blank all give it, while D and R
    // are recognised, R in lower case too.
    for (const char* t : {"M", "X", "", " "}) EXPECT_EQ(TypeDAORecue(QString::fromLatin1(t)), "M") << t;
    EXPECT_EQ(TypeDAORecue(QStringLiteral("D")), "D");
    EXPECT_EQ(TypeDAORecue(QStringLiteral("r")), "R");
}

TEST_F(RecepDAO, ReceivedAsDAOAwaitingValidation) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    const TControleDAO c = dm->Controler(depot->transfert.path());
    // An empty message is how Controler says that the set is accepted.
    ASSERT_EQ(c.message, QString());
    // Set 1 follows directly when nothing has been received, so there is no gap to confirm.
    EXPECT_FALSE(c.confirmerPrecedent);
    EXPECT_EQ(dm->Numero(), 1);
    ASSERT_EQ(dm->Lignes().size(), 3u);
    const TResultatReceptionDAO r = dm->Receptionner();
    ASSERT_EQ(r.issue, TIssueReceptionDAO::Receptionnee) << r.message.toStdString();
    EXPECT_EQ(r.dao, 3);
    EXPECT_TRUE(r.zipMarque);
    EXPECT_TRUE(ZipMarque(depot->zip));
    // CONFIRME starts at N; it turns to O when the DAO are validated, as a later test shows.
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONCAT(ORIGINE, NUMERO, CONFIRME, '[', ETAB_ORIGINE, ']') FROM RECEPTIONS")),
              "AO1N[]");
    // Kind, supplier, amounts (the blank liquidation amount read as 0), state, procurement flag.
    EXPECT_EQ(Chaine(QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT_WS('|', TYPE, COALESCE(FOURNISSEUR_ID, '-'), MONTANT, MONTANT_LIQUIDATION, "
                  "NATURE, COALESCE(COMMENTAIRE, ''), VALIDITE, REJET, DATE_SAISIE, COALESCE(SERVCODE, ''), COMPTE, "
                  "W_SERVICE_ID, W_COMPTE_ID, MARCHE, REFERENCE) ORDER BY DAO_ID SEPARATOR ' / ') FROM DAO WHERE "
                  "RECEPTION_ID = %1")
                  .arg(r.receptionId))
                  .toStdString(),
              "M|90|45.5000|0.0000|TIMBRES||I|N|2024-03-12|AP|6068|-1|-1|O| / "
              "D|-|100.0000|0.0000|TAXE|REGLEE EN CAISSE|I|N|2024-03-12|AP|6351|-1|-1|N| / "
              "D|-|20.2500|0.0000|LICENCE||I|N|2024-03-12||6511|-1|-1|O|");
    // The budget-line share only where the service and the account designate a valid line (AP 6068).
    EXPECT_EQ(Chaine(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(d.NATURE, ':', i.IMPUTATION_ID, ':', i.MONTANT)) FROM "
                                    "DAO_IMPUTATIONS i JOIN DAO d ON d.DAO_ID = i.DAO_ID")),
              "TIMBRES:1:45.5000");

    // The same set again: already received, by its mark and by the register.
    auto encore = Module(*state);
    EXPECT_EQ(encore->Controler(depot->transfert.path()).message, "Transfert déjà réceptionné.");
}

// A set's folder without room for its flagged zip: the reception is not made (nothing stored, the
// register untouched), the received zip stays as it was, unflagged, and nothing else is left.
TEST_F(RecepDAO, AFolderWithoutRoomForTheFlaggedZipReceivesNothing) {
    auto depot = Deposer(*state, Jeu());
    // The premise of the test: the zip has to fit on the small disk by itself, or the copy below
    // would fail before any reception was tried.
    ASSERT_LE(QFileInfo(depot->zip).size(), 4096);
    qor::file::testing::FullDisk disque(4096);  // room for the received zip alone
    // Skips the test, giving the reason, where the small disk could not be set up.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    const QString zip = disque.filePath(QFileInfo(depot->zip).fileName());
    ASSERT_TRUE(QFile::copy(depot->zip, zip));
    const QByteArray avant = [&] {
        QFile f(zip);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(disque.path()).message, QString());
    // The check above passed on the full disk, so the lack of room is met only here, by the
    // reception.
    const TResultatReceptionDAO r = dm->Receptionner();
    EXPECT_NE(r.issue, TIssueReceptionDAO::Receptionnee);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(Nombre(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'AO'")), 0) << Trace();
    EXPECT_EQ(Nombre(QStringLiteral("SELECT COUNT(*) FROM DAO")), 0) << Trace();
    // The received zip is the only file left, so no partly written flagged copy remains beside it.
    EXPECT_EQ(disque.leftFiles(), QStringList{QFileInfo(zip).fileName()});
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), avant);
    EXPECT_FALSE(ZipMarque(zip));
}

TEST_F(RecepDAO, AnEstablishmentThatDoesNotFollowTheForecastFlagsNothing) {
    // The only change from the ordinary reception, where two of the same three lines are flagged.
    Base().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    ASSERT_EQ(dm->Receptionner().issue, TIssueReceptionDAO::Receptionnee);
    // All three, so accounts 6068 and 6511 no longer raise the flag.
    EXPECT_EQ(Nombre(QStringLiteral("SELECT COUNT(*) FROM DAO WHERE MARCHE = 'N'")), 3);
}

TEST_F(RecepDAO, HostileSetsStoreNothing) {
    struct Cas {
        // Names the case in the failure output, as all the cases run in one test.
        const char* nom;
        // Changes the set before it is written, or the base, according to what the case needs.
        std::function<void(JeuDAO&)> changer;
        const char* message;
        // False when the check accepts the set and the refusal comes from Receptionner, as for the
        // absent supplier, which is looked for only when petty expenses are stored.
        bool auControle = true;
    };
    const std::vector<Cas> cas = {
        {"other establishment", [](JeuDAO& j) { for (auto& l : j.lignes) l.etsnum = QStringLiteral("0750002B"); },
         "Le transfert ne concerne pas cet établissement."},
        {"establishment further down", [](JeuDAO& j) { j.lignes.back().etsnum = QStringLiteral("0750002B"); },
         "Le transfert ne concerne pas cet établissement."},
        {"mark set", [](JeuDAO& j) { j.lignes.front().deja = true; }, "Transfert déjà réceptionné."},
        {"already registered",
         [](JeuDAO&) {
             // Here the register alone knows the set, by origin AO and number 1; the mark in the
             // zip is not set.
             Base().Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, ETAB_ORIGINE) "
                            "VALUES (7001, '0750001A', 'AO', 1, '')");
         },
         "Transfert déjà réceptionné."},
        {"missing file", [](JeuDAO& j) { j.fichiers = {QStringLiteral("FDEPAO.DBF")}; },
         "Transfert incomplet, Consultez le journal de l'application."},
        {"expense of zero", [](JeuDAO& j) { j.lignes.back().montant = "0"; },
         "Le fichier FDEPAO.DBF du transfert, ligne 3, champ DEPMONT : « 0.0000 » n'est pas un montant positif."},
        {"negative expense", [](JeuDAO& j) { j.lignes.front().montant = "-4.5"; },
         "Le fichier FDEPAO.DBF du transfert, ligne 1, champ DEPMONT : « -4.5000 » n'est pas un montant positif."},
        {"more decimals than the year", [](JeuDAO& j) { j.lignes.front().montant = "4.125"; },
         "Le fichier FDEPAO.DBF du transfert, ligne 1, champ DEPMONT : « 4.1250 » a plus de décimales que l'exercice "
         "n'en admet (2)."},
        {"control character", [](JeuDAO& j) { j.lignes.back().depnat = QStringLiteral("TIMBRES\nPOSTE"); },
         "Le fichier FDEPAO.DBF du transfert, ligne 3, champ DEPNAT : « TIMBRES?POSTE » contient un caractère de "
         "contrôle."},
        {"no creditors' supplier",
         [](JeuDAO&) { Base().Execute("DELETE FROM FOURNISSEURS WHERE NUMERO = '00000A'"); },
         "Le fournisseur n° 00000A (divers créanciers) est introuvable : les menues dépenses ne peuvent pas être "
         "réceptionnées.",
         false},
    };
    for (const Cas& x : cas) {
        // Rebuilds the base for each case: some of them add a reception or delete a supplier,
        // which the next case must not see.
        SetUp();
        JeuDAO j = Jeu();
        x.changer(j);
        auto depot = Deposer(*state, j);
        // Taken after the change, since the "already registered" case itself adds a reception: its
        // trace starts at 1, not 0.
        const std::string avant = Trace();
        auto dm = Module(*state);
        const TControleDAO c = dm->Controler(depot->transfert.path());
        if (x.auControle) {
            EXPECT_EQ(c.message.toStdString(), x.message) << x.nom;
        } else {
            ASSERT_EQ(c.message, QString()) << x.nom;
            const auto r = dm->Receptionner();
            EXPECT_EQ(r.issue, TIssueReceptionDAO::Refusee) << x.nom;
            EXPECT_EQ(r.message.toStdString(), x.message) << x.nom;
        }
        EXPECT_EQ(Trace(), avant) << x.nom;
        if (!depot->zip.isEmpty() && j.fichiers.size() == 2) {
            EXPECT_FALSE(ZipMarque(depot->zip)) << x.nom;
        }
    }

    // A value that cannot be read is told naming the file, the row and the value.
    SetUp();
    {
        auto illisible = Deposer(*state, Jeu());
        // Spoils one byte inside a valid zip, which the table writer could not do, as it takes
        // amounts and not text.
        auto z = zip::ZipArchive::Open(illisible->zip, zip::ZipArchive::Mode::Update);
        QByteArray table = z->Read(QStringLiteral("FDEPAO.DBF"));
        // The amount is right-aligned in its field, so blanks come before the digits.
        const qsizetype at = table.indexOf("   45.5000");
        ASSERT_GE(at, 0);
        // Ten bytes for ten bytes, with the letter O in place of a zero: the record keeps its
        // length and the amount is the only thing wrong.
        table.replace(at, 10, "   45.5O00");
        z->AddData(QStringLiteral("FDEPAO.DBF"), table);
        z->Commit();
        // The archive is released before Controler opens the same file.
        z.reset();
        auto dm = Module(*state);
        EXPECT_EQ(dm->Controler(illisible->transfert.path()).message.toStdString(),
                  "Le fichier FDEPAO.DBF du transfert, ligne 1, champ DEPMONT : « 45.5O00 » n'est pas un nombre.");
        EXPECT_EQ(Trace(), "receptions 0, dao 0, parts 0");
    }

    // A zip holding a file that is not one of the set's.
    SetUp();
    auto depot = Deposer(*state, Jeu());
    {
        QTemporaryDir extra;
        QFile f(QDir(extra.path()).filePath(QStringLiteral("AUTRE.TXT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QProcess zip;
        // Run from the file's folder, so that the entry is stored under its plain name, without a
        // path.
        zip.setWorkingDirectory(extra.path());
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), depot->zip, QStringLiteral("AUTRE.TXT")});
        ASSERT_TRUE(zip.waitForFinished(60000));
        ASSERT_EQ(zip.exitCode(), 0);
    }
    auto dm = Module(*state);
    // Only that there is a refusal matters here; its wording is left open.
    EXPECT_NE(dm->Controler(depot->transfert.path()).message, QString());
    EXPECT_EQ(Trace(), "receptions 0, dao 0, parts 0");
}

// A set numbered past the next one is asked about first.
TEST_F(RecepDAO, AGapIsAskedAbout) {
    JeuDAO j = Jeu();
    // With nothing received yet, sets 1 and 2 are missing before this one.
    j.numero = 3;
    auto depot = Deposer(*state, j);
    auto dm = Module(*state);
    const TControleDAO c = dm->Controler(depot->transfert.path());
    // A gap is not a refusal: the message is empty, and the question is left to the caller through
    // `confirmerPrecedent`.
    EXPECT_EQ(c.message, QString());
    EXPECT_TRUE(c.confirmerPrecedent);
}

// Two users receive the same set at once: the second waits on the first's register row and is then
// told another user made the same reception; nothing of his stays.
TEST_F(RecepDAO, TheSameSetReceivedTwiceAtOnce) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto depot = Deposer(*state, Jeu());
    // A second program state, with its own connection, plays the other user.
    qor::testing::ProgramState autre;
    auto premier = Module(*state);
    auto second = Module(autre);
    ASSERT_EQ(premier->Controler(depot->transfert.path()).message, QString());
    // Both checks pass because neither user has written anything yet, so it is the reception that
    // has to settle the conflict.
    ASSERT_EQ(second->Controler(depot->transfert.path()).message, QString());
    TResultatReceptionDAO resultatSecond;
    std::thread t;
    // Called inside the first reception, before its commit. It starts the second one in a thread
    // and returns only once that one is seen waiting on its insert into RECEPTIONS, so the overlap
    // does not depend on timing.
    premier->SetPendantReception([&](int) {
        t = std::thread([&] { resultatSecond = second->Receptionner(); });
        // A third connection does the watching, as the two others are each busy with a reception.
        auto admin = tdb.ConnectAdmin();
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("INSERT INTO RECEPTIONS%")));
    });
    const auto r = premier->Receptionner();
    // Joined before the result is read, since the thread writes it, and before the fatal check
    // below: destroying a thread that is still joinable would end the program.
    if (t.joinable()) t.join();
    ASSERT_EQ(r.issue, TIssueReceptionDAO::Receptionnee) << r.message.toStdString();
    EXPECT_EQ(resultatSecond.issue, TIssueReceptionDAO::Refusee);
    EXPECT_EQ(resultatSecond.message, "Un autre utilisateur est en train d'effectuer la même réception");
    // The counts of a single reception: nothing of the second user's remains.
    EXPECT_EQ(Trace(), "receptions 1, dao 3, parts 1");
    EXPECT_TRUE(ZipMarque(depot->zip));
}

// A lock wait on the first attempt and success on the second: one reception, one set of DAO, the
// zip flagged once.
TEST_F(RecepDAO, ALockWaitOnTheFirstAttemptEndsInOneReception) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    std::vector<int> tentatives;
    dm->SetPendantReception([&](int tentative) {
        tentatives.push_back(tentative);
        // Stands for a lock wait: this is the exception that makes the reception start again. The
        // second call does not throw.
        if (tentative == 1) throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    });
    const auto r = dm->Receptionner();
    ASSERT_EQ(r.issue, TIssueReceptionDAO::Receptionnee) << r.message.toStdString();
    EXPECT_EQ(tentatives, (std::vector<int>{1, 2}));
    // Three DAO and not six: what the first attempt had written was undone before the second
    // began.
    EXPECT_EQ(Trace(), "receptions 1, dao 3, parts 1");
    EXPECT_TRUE(ZipMarque(depot->zip));
}

// A DAO row another user keeps locked past every wait: three attempts, then the user is told to try
// again later; nothing stored, the zip unflagged.
TEST_F(RecepDAO, LockWaitsOnEveryAttemptStoreNothing) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    // The other user: this connection keeps the row of supplier 00000A locked until its ROLLBACK
    // below.
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    autre->Execute("START TRANSACTION");
    autre->Execute("SELECT * FROM FOURNISSEURS WHERE NUMERO = '00000A' FOR UPDATE");
    // One second per wait instead of the server's default of fifty, so that the attempts run out
    // quickly.
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    // The petty DAO's supplier is read under a share lock, so that it cannot vanish before commit.
    const auto r = dm->Receptionner();
    // The lock and the setting are undone before anything is checked, so a failed check leaves
    // neither behind.
    autre->Execute("ROLLBACK");
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    EXPECT_EQ(r.issue, TIssueReceptionDAO::Refusee);
    EXPECT_EQ(r.message, "Base en cours de modifications. Veuillez re-essayer ultérieurement. ");
    EXPECT_EQ(Trace(), "receptions 0, dao 0, parts 0");
    EXPECT_FALSE(ZipMarque(depot->zip));
}

namespace {

// A cash office's set as its program writes it: the fields the reception reads.
struct JeuRegie {
    // Régie 3 and its set 12 are registered together as 3 * 1000 + 12 = 3012.
    int exercice = 2024, regnum = 3, ntrcb = 12;
    // The name is longer than the room left in a thirty-character supplier name, so it shows the
    // cut.
    QString sepa = QStringLiteral("N"), regreg = QStringLiteral("MARTINEZ-DELACROIX JEAN-BAPTISTE");
    // Written with blanks between its parts; without them it has 5 + 5 + 11 + 2 = 23 characters,
    // the length expected in the supplier's IBAN when SEPA is off.
    QString c543 = QStringLiteral("54311"), rib = QStringLiteral("30002 00550 0000157841Z 25");
    QString iban = QStringLiteral("FR7630002005500000157841Z25"), bic = QStringLiteral("CRLYFRPP");
    QString etsnum = QStringLiteral("0750001A");
    QString etsnumSuivants;  // the payees' after the first, when not `etsnum`
    // Width of the IBAN column. At 24 the 27 characters of the IBAN do not fit, and the check
    // refuses the layout itself.
    int largeurIban = 34;
    bool deja = false;
    // `depnum` ties the line to its expense. An empty `servcode` is a line without a service; the
    // pointers are expected to be literals and never null.
    struct Ligne {
        int depnum;
        const char *servcode, *compte, *montant, *libelle;
    };
    // Expense number and payee. The payee becomes the reference of each DAO made from the
    // expense's lines.
    std::vector<std::pair<int, QString>> depenses = {{1, QStringLiteral("LIBRAIRIE DU CENTRE")},
                                                     {2, QStringLiteral("LA POSTE")}};
    // Two lines under expense 1 and one under expense 2. The reception makes one DAO per line, so
    // three, not one per expense.
    std::vector<Ligne> lignes = {{1, "AP", "6068", "12.5", "LIVRES"}, {1, "VS", "6068", "3", "CAHIERS"},
                                 {2, "", "6261", "8.4", "TIMBRES"}};
    // An expense's amount as the cash office writes it; the sum of its lines when absent.
    std::map<int, const char*> montants;

    int Numero() const { return regnum * 1000 + ntrcb; }
    // Writes three tables: DEPTRE.DBF with one record on the régie and its bank details, TRDEP.DBF
    // with one per expense, TRLDEP.DBF with one per line. DEPNUM links the last two.
    void Ecrire(const QString& dossier) const {
        const QDir d(dossier);
        const auto C = [](const char* n, int l) { return dbf::DbfField{QString::fromLatin1(n), 'C', l, 0}; };
        const auto N = [](const char* n, int l, int dec = 0) { return dbf::DbfField{QString::fromLatin1(n), 'N', l, dec}; };
        const dbf::DbfField L{QStringLiteral("DEJA"), 'L', 1, 0};
        dbf::DbfTable e({N("ANEX", 4), N("REGNUM", 4), N("NTRCB", 4), C("SEPA", 1), C("REGREG", 40), C("IBAN", largeurIban),
                         C("BIC", 11), C("RIB", 30), {QStringLiteral("REP"), 'L', 1, 0}},
                        dbf::DbfLevel::DBase4);
        const int r = e.AppendRecord();
        e.SetInteger(r, 0, exercice);
        e.SetInteger(r, 1, regnum);
        e.SetInteger(r, 2, ntrcb);
        e.SetString(r, 3, sepa);
        e.SetString(r, 4, regreg);
        e.SetString(r, 5, iban);
        e.SetString(r, 6, bic);
        e.SetString(r, 7, rib);
        e.SetBoolean(r, 8, false);
        e.Save(d.filePath(QStringLiteral("DEPTRE.DBF")));
        dbf::DbfTable t({C("ETSNUM", 8), L, C("FGRSOC", 30), C("C543", 10), N("DEPNUM", 6), N("DEPMONT", 20, 4)},
                        dbf::DbfLevel::DBase4);
        for (const auto& [n, nom] : depenses) {
            const int i = t.AppendRecord();
            // The first payee keeps `etsnum`, so a foreign establishment can be placed further
            // down only, where a check of the first record alone would miss it.
            t.SetString(i, 0, i > 0 && !etsnumSuivants.isEmpty() ? etsnumSuivants : etsnum);
            t.SetBoolean(i, 1, deja);
            t.SetString(i, 2, nom);
            t.SetString(i, 3, c543);
            t.SetInteger(i, 4, n);
            Currency montant;
            // An amount given in `montants` wins; otherwise the lines are added up, 12.5 + 3 =
            // 15.5 for expense 1. That keeps a set consistent unless a case makes it disagree on
            // purpose.
            if (const auto m = montants.find(n); m != montants.end())
                montant = M(m->second);
            else
                for (const Ligne& x : lignes)
                    if (x.depnum == n) montant += M(x.montant);
            t.SetCurrency(i, 5, montant);
        }
        t.Save(d.filePath(QStringLiteral("TRDEP.DBF")));
        dbf::DbfTable l({N("DEPNUM", 6), C("SERVCODE", 6), C("C4NCMPTE", 10), N("DEPMNAT", 20, 4), C("DEPLIB", 30),
                         {QStringLiteral("DEPDATE"), 'D', 8, 0}},
                        dbf::DbfLevel::DBase4);
        for (const Ligne& x : lignes) {
            const int i = l.AppendRecord();
            l.SetInteger(i, 0, x.depnum);
            // An empty service is not written, so the field stays blank.
            if (*x.servcode) l.SetString(i, 1, QString::fromLatin1(x.servcode));
            l.SetString(i, 2, QString::fromLatin1(x.compte));
            l.SetCurrency(i, 3, M(x.montant));
            l.SetString(i, 4, QString::fromLatin1(x.libelle));
            l.SetDate(i, 5, QDate(2024, 2, 20));
        }
        l.Save(d.filePath(QStringLiteral("TRLDEP.DBF")));
    }
};

// The number given to the zip is the régie's own set number, while the régie's number goes into
// the establishment part of the name. The combined number is worked out at the reception.
std::unique_ptr<Depot> DeposerRegie(qor::testing::ProgramState& state, const JeuRegie& jeu) {
    auto d = std::make_unique<Depot>();
    jeu.Ecrire(d->source.path());
    TdmTransferts transferts(*state.dm, state.Context());
    EXPECT_TRUE(transferts.ZipTransfert(d->source.path(), d->transfert.path() + QStringLiteral("/"), FichiersDAORegie(),
                                        jeu.ntrcb, PartieEtablissementRegie(QStringLiteral("0750001A"), jeu.regnum),
                                        QStringLiteral("REGDEP")));
    const QStringList zips = QDir(d->transfert.path()).entryList(QDir::Files);
    EXPECT_EQ(zips.size(), 1);
    if (!zips.isEmpty()) d->zip = QDir(d->transfert.path()).filePath(zips.front());
    return d;
}

// Same reading as for the accountant's set, except that a cash office's set carries its mark in
// TRDEP.DBF.
bool ZipRegieMarque(const QString& zip) {
    QTemporaryDir d;
    TdmTransferts::DezipTransfert(d.path(), zip, FichiersDAORegie());
    return TdmTransferts::EstRecu(d.path(), QStringLiteral("TRDEP.DBF"), QStringLiteral("DEJA")).value_or(false);
}

// The base's SEPA setting for one test (the base of these tests may hold no settings row).
struct ReglageSepa {
    // Row 9046 belongs to the tests: one left over is removed, then it is added only if the table
    // is empty, so that Fixer has a row to update.
    explicit ReglageSepa(const char* valeur) {
        Base().Execute("DELETE FROM CONSTANTES WHERE CONSTANTES_ID = 9046");
        if (Nombre(QStringLiteral("SELECT COUNT(*) FROM CONSTANTES")) == 0)
            Base().Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (9046, 2024)");
        Fixer(valeur);
    }
    // Runs at the end of the scope even when a fatal check leaves the test early.
    ~ReglageSepa() { Base().Execute("DELETE FROM CONSTANTES WHERE CONSTANTES_ID = 9046"); }
    // Has no WHERE clause, so it sets the value on whichever settings row is there, the tests' own
    // or another.
    void Fixer(const char* valeur) {
        Base().Execute(QStringLiteral("UPDATE CONSTANTES SET SEPA = '%1'").arg(QString::fromLatin1(valeur)));
    }
};

// The third count takes only the suppliers whose name begins with VAVUV, those made for a
// régisseur, so the fixture's other suppliers do not disturb it.
std::string TraceRegie() {
    return QStringLiteral("receptions %1, dao %2, fournisseurs %3")
        .arg(Nombre(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RG'")))
        .arg(Nombre(QStringLiteral("SELECT COUNT(*) FROM DAO")))
        .arg(Nombre(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEURS WHERE RAISON_SOCIALE LIKE 'VAVUV%'")))
        .toStdString();
}

}  // namespace

TEST(RaisonSocialeRegisseur, AccountThenTheHeadOfTheNameInThirtyCharacters) {
    // 5 + 1 + 5 + 1 + 18 = 30: the first part of the name fills the room exactly and the rest is
    // dropped.
    EXPECT_EQ(RaisonSocialeRegisseur(QStringLiteral("54311"), QStringLiteral("MARTINEZ-DELACROIX JEAN-BAPTISTE")),
              "VAVUV 54311 MARTINEZ-DELACROIX");
    EXPECT_EQ(RaisonSocialeRegisseur(QStringLiteral("54311"), QStringLiteral("MARTINEZ-DELACROIX JEAN-BAPTISTE")).size(), 30);
    // The account is trimmed, and a short name is kept whole without padding.
    EXPECT_EQ(RaisonSocialeRegisseur(QStringLiteral(" 5431 "), QStringLiteral("DUPONT")), "VAVUV 5431 DUPONT");
}

// Régie 3, set 12: reception 3012, the régisseur created as a supplier linked to the establishment,
// his RIB kept as a 23-character IBAN, one DAO "R" per line on him with its payee and its own amount
// to liquidate; each bank change listed; received again it is refused.
TEST_F(RecepDAO, TheCashOfficeSetRegistersRegieTimesThousandPlusItsNumber) {
    // Must agree with the set's own SEPA letter, N here, or the check refuses the set.
    ReglageSepa reglage("N");
    const JeuRegie jeu;
    auto depot = DeposerRegie(*state, jeu);
    auto dm = Module(*state);
    const TControleDAO c = dm->Controler(depot->transfert.path(), grRegie, 3);
    ASSERT_EQ(c.message, QString());
    EXPECT_TRUE(c.confirmerPrecedent) << "3001 to 3011 were not received";
    EXPECT_EQ(dm->Numero(), 3012);
    // With nothing received, the last number is the base of the régie's range, 3 * 1000. Each
    // régie has its own range, which is why a set number has to stay between 1 and 999: 1000 would
    // give 4000, the base of régie 4.
    EXPECT_EQ(dm->DernierNumeroVavuv(3), 3000);
    ASSERT_EQ(dm->Depenses().size(), 3u);
    const auto r = dm->Receptionner();
    ASSERT_EQ(r.issue, TIssueReceptionDAO::Receptionnee) << r.message.toStdString();
    EXPECT_TRUE(ZipRegieMarque(depot->zip));
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONCAT(ORIGINE, NUMERO, CONFIRME) FROM RECEPTIONS")), "RG3012N");
    // With SEPA off, the bank account goes into the IBAN column, stripped of its blanks, and the
    // BIC and RIB columns stay null, shown as "-".
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONCAT_WS('|', RAISON_SOCIALE, MODE_PAIEMENT_ID, VAVUV_AVANCE, SEPA, IBAN, "
                                    "COALESCE(BIC, '-'), COALESCE(RIB, '-'), LENGTH(IBAN)) FROM FOURNISSEURS WHERE "
                                    "RAISON_SOCIALE LIKE 'VAVUV%'")),
              "VAVUV 54311 MARTINEZ-DELACROIX|8|54311|N|30002005500000157841Z25|-|-|23");
    EXPECT_EQ(Nombre(QStringLiteral("SELECT COUNT(*) FROM FOURNISSEUR_TRAVAILLE_AVEC t JOIN FOURNISSEURS f ON "
                                    "f.FOURNISSEUR_ID = t.FOURNISSEUR_ID WHERE f.RAISON_SOCIALE LIKE 'VAVUV%' AND "
                                    "t.ETABLISSEMENT_ID = '0750001A'")),
              1);
    // The first two DAO share the payee of expense 1. Unlike the accountant's expenses, whose
    // liquidation amount is 0, these carry their own amount to liquidate.
    EXPECT_EQ(Chaine(QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT_WS('|', d.TYPE, f.RAISON_SOCIALE = 'VAVUV 54311 MARTINEZ-DELACROIX', "
                  "d.MONTANT, d.MONTANT_LIQUIDATION, d.NATURE, d.REFERENCE, d.COALESCE_SERV, d.COMPTE, d.DATE_SAISIE) "
                  "ORDER BY d.DAO_ID SEPARATOR ' / ') FROM (SELECT DAO_ID, TYPE, FOURNISSEUR_ID, MONTANT, "
                  "MONTANT_LIQUIDATION, NATURE, REFERENCE, COALESCE(SERVCODE, '') AS COALESCE_SERV, COMPTE, DATE_SAISIE "
                  "FROM DAO) d JOIN FOURNISSEURS f ON f.FOURNISSEUR_ID = d.FOURNISSEUR_ID"))
                  .toStdString(),
              "R|1|12.5000|12.5000|LIVRES|LIBRAIRIE DU CENTRE|AP|6068|2024-02-20 / "
              "R|1|3.0000|3.0000|CAHIERS|LIBRAIRIE DU CENTRE|VS|6068|2024-02-20 / "
              "R|1|8.4000|8.4000|TIMBRES|LA POSTE||6261|2024-02-20");
    EXPECT_FALSE(dm->ChangementsRegisseur().isEmpty());
    EXPECT_EQ(Nombre(QStringLiteral("SELECT COUNT(*) FROM DAO_IMPUTATIONS")), 1) << "AP 6068 alone is a stocked line";

    // The next set of the régie comes in order; the same set again is refused.
    EXPECT_EQ(dm->DernierNumeroVavuv(3), 3012);
    // Régie 4 is not affected by what régie 3 received.
    EXPECT_EQ(dm->DernierNumeroVavuv(4), 4000);
    auto encore = Module(*state);
    EXPECT_EQ(encore->Controler(depot->transfert.path(), grRegie, 3).message, "Transfert déjà réceptionné.");
    // Under SEPA a second set stores the IBAN and BIC on the same supplier, listing what changed.
    reglage.Fixer("O");
    JeuRegie sepa;
    // Set 13 follows the 12 just received, and the set's letter goes to O together with the
    // setting.
    sepa.ntrcb = 13;
    sepa.sepa = QStringLiteral("O");
    auto depot2 = DeposerRegie(*state, sepa);
    auto dm2 = Module(*state);
    // Régie 0 puts no condition on the régie, and the set of régie 3 is accepted.
    ASSERT_EQ(dm2->Controler(depot2->transfert.path(), grRegie, 0).message, QString()) << "any régie's set";
    ASSERT_EQ(dm2->Receptionner().issue, TIssueReceptionDAO::Receptionnee);
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONCAT_WS('|', SEPA, IBAN, BIC, COALESCE(RIB, '-')) FROM FOURNISSEURS WHERE "
                                    "RAISON_SOCIALE LIKE 'VAVUV%'")),
              "O|FR7630002005500000157841Z25|CRLYFRPP|-");
    // One line per changed value, old then new. The BIC was null before, hence the empty quotes.
    EXPECT_EQ(dm2->ChangementsRegisseur().join(QLatin1Char('\n')).toStdString(),
              "SEPA du régisseur : « N » remplacé par « O »\n"
              "IBAN du régisseur : « 30002005500000157841Z25 » remplacé par « FR7630002005500000157841Z25 »\n"
              "BIC du régisseur : «  » remplacé par « CRLYFRPP »");
    // Two sets of three DAO, and still one supplier: the second reception updated the one that the
    // first had created.
    EXPECT_EQ(TraceRegie(), "receptions 2, dao 6, fournisseurs 1");
}

TEST_F(RecepDAO, HostileCashOfficeSetsStoreNothing) {
    struct Cas {
        const char* nom;
        std::function<void(JeuRegie&)> changer;
        const char* message;
    };
    // Two cases change a line of expense 2 and pin its amount at 8.4. Without that, Ecrire would
    // add up the changed lines and give the expense 0 as well, so the line would no longer be the
    // only fault.
    const std::vector<Cas> cas = {
        {"other establishment", [](JeuRegie& j) { j.etsnum = QStringLiteral("0750002B"); },
         "Le transfert ne concerne pas cet établissement."},
        {"previous exercise", [](JeuRegie& j) { j.exercice = 2023; }, "Le transfert ne concerne pas cet exercice."},
        {"mark set", [](JeuRegie& j) { j.deja = true; }, "Transfert déjà réceptionné."},
        {"set number 1000", [](JeuRegie& j) { j.ntrcb = 1000; },
         "Le numéro de transfert de la régie (1000) doit être compris entre 1 et 999 : le transfert ne peut pas être "
         "réceptionné."},
        {"set number 0", [](JeuRegie& j) { j.ntrcb = 0; },
         "Le numéro de transfert de la régie (0) doit être compris entre 1 et 999 : le transfert ne peut pas être "
         "réceptionné."},
        {"cut IBAN", [](JeuRegie& j) { j.largeurIban = 24; j.iban = j.iban.left(24); },
         "Le champ IBAN du fichier DEPTRE.DBF du transfert n'a pas la disposition attendue : C(24) au lieu de C(34)."},
        {"payee of another establishment", [](JeuRegie& j) { j.etsnumSuivants = QStringLiteral("0750002B"); },
         "Le transfert ne concerne pas cet établissement."},
        {"expense of zero", [](JeuRegie& j) { j.lignes.back().montant = "0"; j.montants = {{2, "8.4"}}; },
         "Le fichier TRLDEP.DBF du transfert, ligne 3, champ DEPMNAT : « 0.0000 » n'est pas un montant positif."},
        {"a line without its expense", [](JeuRegie& j) { j.lignes.back().depnum = 9; j.montants = {{2, "8.4"}}; },
         "Le transfert est refusé : la ligne 3 du fichier TRLDEP.DBF (DEPNUM 9) n'a pas de document dans le fichier "
         "TRDEP.DBF."},
        {"SEPA mismatch", [](JeuRegie& j) { j.sepa = QStringLiteral("O"); },
         "L'information SEPA de la Comptabilité budgétaire et de la Régie ne sont pas compatibles. Revoir la saisie "
         "dans le module administration et éventuellement refaire le transfert des dépenses du régisseur."},
    };
    for (const Cas& x : cas) {
        SetUp();
        // Made after SetUp and dropped at the end of each turn, so every case starts with SEPA
        // off.
        ReglageSepa reglage("N");
        JeuRegie j;
        x.changer(j);
        // A set numbered past the régie's range would be another set number: the test keeps régie 3.
        auto depot = DeposerRegie(*state, j);
        auto dm = Module(*state);
        EXPECT_EQ(dm->Controler(depot->transfert.path(), grRegie, 3).message.toStdString(), x.message) << x.nom;
        EXPECT_EQ(TraceRegie(), "receptions 0, dao 0, fournisseurs 0") << x.nom;
        // A set deposited with its mark already on has nothing to show here.
        if (!j.deja) {
            EXPECT_FALSE(ZipRegieMarque(depot->zip)) << x.nom;
        }
    }
}

// A cash office's set whose figures disagree with each other is refused whole at the check, naming the
// file, the expense and both figures, and nothing is received: lines of 12 + 30 under an expense of 15
// (which would become 42.00 of DAO), an expense with no line at all, an expense number given twice.
TEST_F(RecepDAO, ACashOfficeSetThatDisagreesWithItselfStoresNothing) {
    // The same formatting as the amounts in the message, so the expected text follows the
    // formatter instead of repeating its output by hand.
    const auto montant = [](const char* v) { return qor::formatAmount(M(v), 2); };
    struct Cas {
        const char* nom;
        std::function<void(JeuRegie&)> changer;
        // A QString here, because one of the messages is put together at run time from formatted
        // amounts.
        QString message;
    };
    const std::vector<Cas> cas = {
        {"lines over their expense",
         [](JeuRegie& j) {
             j.lignes = {{1, "AP", "6068", "12", "LIVRES"}, {1, "VS", "6068", "30", "CAHIERS"},
                         {2, "", "6261", "8.4", "TIMBRES"}};
             // The lines add up to 12 + 30 = 42 while the expense says 15.
             j.montants = {{1, "15"}};
         },
         QStringLiteral("Le transfert est refusé : le document DEPNUM 1 du fichier TRDEP.DBF porte DEPMONT = %1 alors "
                        "que ses lignes du fichier TRLDEP.DBF totalisent %2 (DEPMNAT).")
             .arg(montant("15"), montant("42"))},
        {"an expense without lines",
         [](JeuRegie& j) {
             // Expense 3 has no line to add up, so its amount is given; otherwise it would be
             // written as 0.
             j.depenses.push_back({3, QStringLiteral("CAFE")});
             j.montants = {{3, "5"}};
         },
         QStringLiteral("Le transfert est refusé : le document DEPNUM 3 du fichier TRDEP.DBF n'a aucune ligne dans le "
                        "fichier TRLDEP.DBF.")},
        // Two expenses numbered 2 of 8.40 each over lines of 8.40: every sum agrees, and the set would
        // make two expenses of one number.
        {"an expense number twice", [](JeuRegie& j) { j.depenses.push_back({2, QStringLiteral("LA POSTE")}); },
         QStringLiteral("Le transfert est refusé : le fichier TRDEP.DBF donne deux fois DEPNUM 2, lignes 2 et 3.")},
    };
    // The budget fixture's own counters are not what the books check expects: the refusal must leave
    // the books exactly as they were.
    const auto livres = [&] {
        QStringList out;
        // One text line per finding, name and details, so the comparison shows which one appeared
        // or went away.
        for (const auto& b : qor::db::CheckBooks(state->dm->MyConnection())) out << b.name + QLatin1Char(' ') + b.details;
        return out.join(QLatin1Char('\n')).toStdString();
    };
    for (const Cas& x : cas) {
        SetUp();
        ReglageSepa reglage("N");
        // Read after SetUp, which rebuilds the budget and with it the findings.
        const std::string livresAvant = livres();
        JeuRegie j;
        x.changer(j);
        auto depot = DeposerRegie(*state, j);
        const QByteArray avant = [&] {
            QFile f(depot->zip);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        auto dm = Module(*state);
        const TControleDAO c = dm->Controler(depot->transfert.path(), grRegie, 3);
        EXPECT_EQ(c.message.toStdString(), x.message.toStdString()) << x.nom;
        EXPECT_EQ(TraceRegie(), "receptions 0, dao 0, fournisseurs 0") << x.nom;
        QFile f(depot->zip);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The bytes are compared as well as the mark: a zip rewritten with the same content would
        // not pass.
        EXPECT_EQ(f.readAll(), avant) << x.nom;
        EXPECT_FALSE(ZipRegieMarque(depot->zip)) << x.nom;
        EXPECT_EQ(livres(), livresAvant) << x.nom;
    }
}

// The road's end: the received DAO, completed by the authorising officer on budget lines, are
// validated into liquidations and their reception confirmed.
TEST_F(RecepDAO, TheReceivedDAOAreValidatedIntoLiquidations) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    const auto r = dm->Receptionner();
    ASSERT_EQ(r.issue, TIssueReceptionDAO::Receptionnee) << r.message.toStdString();

    pilvo::dao::TdmDAO dao(*state->dm, state->Context());
    EXPECT_TRUE(dao.IsDAOenAttente());
    // As received, the DAO have neither the budget lines nor the other details that the loop below
    // adds.
    EXPECT_FALSE(dao.ToutesDAOCorrectes());
    auto ids = db::OpenStatement(Base(), QStringLiteral("SELECT DAO_ID, TYPE, MONTANT FROM DAO ORDER BY DAO_ID"));
    for (ids->First(); !ids->Eof(); ids->Next()) {
        // Petty expenses go to account 6068 and supplier 90, the others to 6064 and supplier 1.
        const bool menue = ids->Fields(1).AsString() == QLatin1String("M");
        pilvo::budget::TImputationList l(Base());
        // A reference into the list: what is set on `x` is what `l` adds up and what gets saved.
        pilvo::budget::TUneLigneImputation& x = l.AddLigne();
        x.SetServiceId(11);
        x.SetDomaineId(100);
        x.SetActiviteId(200);
        x.compteId = menue ? 6068 : 6064;
        // The DAO's whole amount on a single line, so the total to liquidate equals the expense:
        // 45.5, 100 and 20.25.
        x.SetMontant(ids->Fields(2).AsCurrency());
        pilvo::dao::TDAO_Info info;
        info.daoId = ids->Fields(0).AsInteger();
        info.fournisseurId = menue ? 90 : 1;
        info.montantLiquidation = l.GetTotal();
        info.reference = QStringLiteral("DAO-%1").arg(info.daoId);
        info.nbPieces = 1;
        info.marche = QStringLiteral("N");
        // Only a pointer is passed, so `l` has to live until Enregistrer returns, which it does
        // within this turn of the loop.
        info.lignes = &l;
        dao.OuvrirDAO(info.daoId);  // as its window opens it
        ASSERT_EQ(dao.Enregistrer(info, menue ? pilvo::dao::DaoMenue : pilvo::dao::DaoDiverse).issue,
                  pilvo::IssueSauvegarde::Sauvee);
    }
    EXPECT_TRUE(dao.ToutesDAOCorrectes());
    const pilvo::dao::ResultatDAO v = dao.ValiderDepenses();
    ASSERT_TRUE(v.fait) << v.message.toStdString();
    // One liquidation per DAO, with the DAO's type as its origin and the same amounts as the set
    // received.
    EXPECT_EQ(Chaine(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ORIGINE, ':', (SELECT SUM(MONTANT) FROM "
                                    "LIQUIDATIONS_IMPUTATIONS LI WHERE LI.LIQUIDATION_ID = L.LIQUIDATION_ID)) ORDER BY "
                                    "ORIGINE, LIQUIDATION_ID) FROM LIQUIDATIONS L WHERE L.ETABLISSEMENT_ID = '0750001A'")),
              "D:100.0000,D:20.2500,M:45.5000");
    // Confirmed now that its DAO are validated; the reception itself had left N.
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONFIRME FROM RECEPTIONS WHERE RECEPTION_ID = %1").arg(r.receptionId)), "O");
    EXPECT_FALSE(dao.IsDAOenAttente());
}

// The régies the wizard offers: the establishment's authorisations with an advances part, not closed
// and numbered, by number; receipts-only, closed, unnumbered and other establishments' ones are not.
TEST_F(RecepDAO, TheRegiesOfferedAreTheOpenAdvanceOnes) {
    auto& c = Base();
    const QString etab = state->Context().etablissementId;
    // Clears the test's own range of ids. The advances part goes first, since it refers to the
    // authorisation.
    c.Execute("DELETE FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID BETWEEN 4601 AND 4699");
    c.Execute("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID BETWEEN 4601 AND 4699");
    // Régie 12 is inserted before régie 3, so the expected "3, 12" shows a sort by number and not
    // the order of insertion. Each of the four others breaks one rule: closed, no advances part,
    // number 0, another establishment.
    const struct {
        int id;
        const char* etablissement;  // null: this one
        const char* type;
        int numero;
        const char* cloture;
        bool avances;
        const char* objet;
    } regies[] = {
        {4601, nullptr, "RA", 12, "N", true, "VOYAGES"},  {4602, nullptr, "RRA", 3, "N", true, "CANTINE"},
        {4603, nullptr, "RA", 5, "O", true, "FERMEE"},    {4604, nullptr, "RR", 7, "N", false, "RECETTES"},
        {4605, nullptr, "RA", 0, "N", true, "SANS NUMERO"}, {4606, "0999999Z", "RA", 1, "N", true, "AILLEURS"},
    };
    // Lets the rows stand without their parent rows, such as one for establishment 0999999Z.
    // Turned back on before the module reads them.
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const auto& r : regies) {
        c.Execute(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, "
                                 "TYPE_HABILITATION_ID, NUMERO, VALIDATION_CLOTURE, OBJET) VALUES (%1, '%2', '%3', %4, "
                                 "'%5', '%6')")
                      .arg(r.id)
                      .arg(r.etablissement ? QString::fromLatin1(r.etablissement) : etab, QString::fromLatin1(r.type))
                      .arg(r.numero)
                      .arg(QString::fromLatin1(r.cloture), QString::fromLatin1(r.objet)));
        // Only régie 4604, for receipts alone, has no advances part.
        if (r.avances)
            c.Execute(QStringLiteral("INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID) VALUES (%1)").arg(r.id));
    }
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    auto dm = Module(*state);
    QStringList vues;
    for (const TRegieDAO& r : dm->Rechercheregie()) vues << QStringLiteral("%1 %2").arg(r.numero).arg(r.objet);
    EXPECT_EQ(vues.join(QStringLiteral(", ")).toStdString(), "3 CANTINE, 12 VOYAGES");
    // Removed again, so that the next tests do not find these régies.
    c.Execute("DELETE FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID BETWEEN 4601 AND 4699");
    c.Execute("DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID BETWEEN 4601 AND 4699");
}

namespace {

// Once the reception's work is done, a folder takes the received zip's name: the flagged copy
// cannot replace it.
void BloquerZip(const QString& zip) {
    // The file has to go before a folder can take its name. The folder is given a subfolder so
    // that it is not empty, and so cannot be replaced by a file or removed by a plain delete.
    QFile::remove(zip);
    QDir().mkpath(QDir(zip).filePath(QStringLiteral("bloque")));
}
}  // namespace

// The reception committed but its zip could not take the flagged copy: the user is told which
// file stays as received; the expenses stand received.
TEST_F(RecepDAO, AZipThatCannotBeFlaggedIsTold) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    TResultatReceptionDAO r;
    {
        // In force for this block only: it swaps the zip for the folder when the reception is
        // about to commit, so the check and the preparation of the flagged copy have already gone
        // well.
        AvantValidation bloquer(*state->dm, [&] { BloquerZip(depot->zip); });
        r = dm->Receptionner();
    }
    // Still a success: the commit comes before the exchange of the zips, so a failed exchange
    // changes `zipMarque` and the message but does not undo the expenses.
    ASSERT_EQ(r.issue, TIssueReceptionDAO::Receptionnee) << r.message.toStdString();
    EXPECT_FALSE(r.zipMarque);
    EXPECT_EQ(r.message, TexteZipNonMarque(depot->zip));
    EXPECT_EQ(r.dao, 3);
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONCAT(ORIGINE, NUMERO) FROM RECEPTIONS")), "AO1");
}
