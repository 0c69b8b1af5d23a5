// The reception of the accountant's rejections set over a slip made by the real mandating run and
// documents of every origin: the rejections recorded, the documents flagged, a re-imputation being
// entered deleted and an issued one flagged, the rejected invoice for services re-created with its
// services; committed and the zip flagged only once printed; bad or hostile sets refused with nothing
// stored and the zip unflagged; two users receiving the same set at once; lock waits retried.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/commit_hook.h"
#include "framework/data_module.h"
#include "framework/transfers.h"
#include "pilvo/testing/gui_application.h"
#include "pilvo/transfers/flagged_zip.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/transfers/rejection_slips.h"
#include "pilvo/transfers/rejections_reception.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using namespace qor::pilvo;
using namespace qor::pilvo::transfers;
using namespace mandating_test;

namespace {

// Reads through the fixture's Base() connection and not through state->dm, so the counts taken
// after a run do not go by way of the module under test.
long long Compte(const QString& sql) {
    return db::ScalarInteger(Base(), sql);
}
QString Chaine(const QString& sql) {
    return db::ScalarString(Base(), sql);
}

// A reference text with its numbers at the places the budget program reads them: `a` from
// character 11, `b` from character `place`.
QString Reference(const char* tete, const char* a, const char* b, int place = 21) {
    // leftJustified pads but does not cut, so a head longer than ten characters would push both
    // numbers out of place. With "RECETTE", "5", "0033" and place 21, the head fills characters 1
    // to 10, "5" is padded to 21 - 11 = 10 characters, and "0033" starts at character 21. With
    // place 25 the middle part is 14 wide and the last number starts at 25.
    return QString::fromLatin1(tete).leftJustified(10, QLatin1Char(' ')) +
           QString::fromLatin1(a).leftJustified(place - 11, QLatin1Char(' ')) + QString::fromLatin1(b);
}

// One line of TRREFUS.DBF, reduced to the fields the tests vary; JeuRefus::Ecrire fills the others
// with the same values for all lines. A fanum of 0 means the field is left blank in the file. The
// defaults for establishment and received flag are the accepted ones, and single cases change them
// afterwards.
struct Refus {
    QString ecrcod, refecrit;
    long long fanum = 0;
    QString nord, bord, frncert, refuse = QStringLiteral("I"), etsnum = QStringLiteral("0750001A");
    bool deja = false;
};

// The order number (nord) comes before the slip number (bord), the reverse of their order in the
// reference text: revenue order 33 of slip 5 is R("RC", Reference("RECETTE", "5", "0033"), 0,
// "33", "5"). Both are strings, so swapping them compiles without a word.
Refus R(const char* ecrcod, const QString& refecrit, long long fanum, const char* nord, const char* bord,
        const char* frncert = "", const char* refuse = "I") {
    Refus r;
    r.ecrcod = QString::fromLatin1(ecrcod);
    r.refecrit = refecrit;
    r.fanum = fanum;
    r.nord = QString::fromLatin1(nord);
    r.bord = QString::fromLatin1(bord);
    r.frncert = QString::fromLatin1(frncert);
    r.refuse = QString::fromLatin1(refuse);
    return r;
}

// The set as the accountant's program writes it.
struct JeuRefus {
    // Exercise 2024 and number 1 are the values Controler accepts without a question on the base
    // SetUp leaves; the tests on refusals and gaps change one or the other.
    int exercice = 2024;
    int numero = 1;
    // Kept as text so that a case can give more decimals than the year admits, such as "100.125",
    // without passing through a floating-point value. All the lines of a set carry this same
    // amount.
    const char* montant = "100";
    QString commentaire = QStringLiteral("Pièce manquante");
    std::vector<Refus> lignes;
    // The names handed to ZipTransfert. Ecrire writes its three files whatever this list holds, so
    // removing a name gives a zip that lacks that file while the source folder still has it.
    QStringList fichiers = FichiersRejets();

    // Writes three tables into the folder: TRREFUS.DBF with one record per rejected line, then
    // NUMERO.DBF and EXERCICE.DBF with a single record each. Nothing is zipped here; Deposer does
    // that from the same folder.
    void Ecrire(const QString& dossier) const {
        const auto C = [](const char* n, int l) { return dbf::DbfField{QString::fromLatin1(n), 'C', l, 0}; };
        const auto N = [](const char* n, int l, int d = 0) { return dbf::DbfField{QString::fromLatin1(n), 'N', l, d}; };
        // The montant column has four decimals, so "100.125" is stored whole and comes back as
        // "100.1250", the text the refusal quotes. With two decimals here, the case about too many
        // decimals could no longer be set up.
        dbf::DbfTable t({C("etsnum", 8), C("servcode", 6), C("ncmpte", 10), N("montant", 20, 4), C("refecrit", 30),
                         C("refuse", 1), C("ecrcod", 2), N("fanum", 11), {QStringLiteral("deja"), 'L', 1, 0},
                         C("bord", 4), C("nord", 5), C("frncert", 5), C("ordvarec", 1), C("comm_rejet", 60)});
        for (const Refus& r : lignes) {
            // AppendRecord returns the rank of the new record, and the setters then find their
            // column by name, so the list of columns above can be reordered without touching this
            // loop.
            const int i = t.AppendRecord();
            t.SetString(i, t.FieldIndex(QStringLiteral("etsnum")), r.etsnum);
            t.SetString(i, t.FieldIndex(QStringLiteral("servcode")), QStringLiteral("AP"));
            t.SetString(i, t.FieldIndex(QStringLiteral("ncmpte")), QStringLiteral("6068"));
            t.SetCurrency(i, t.FieldIndex(QStringLiteral("montant")), M(montant));
            t.SetString(i, t.FieldIndex(QStringLiteral("refecrit")), r.refecrit);
            t.SetString(i, t.FieldIndex(QStringLiteral("refuse")), r.refuse);
            t.SetString(i, t.FieldIndex(QStringLiteral("ecrcod")), r.ecrcod);
            // A zero is not written, which leaves the field blank instead of holding the number 0.
            // The refusal of a document given twice depends on it: its message shows "fanum
            // (vide)" for a revenue order.
            if (r.fanum) t.SetInteger(i, t.FieldIndex(QStringLiteral("fanum")), r.fanum);
            t.SetBoolean(i, t.FieldIndex(QStringLiteral("deja")), r.deja);
            t.SetString(i, t.FieldIndex(QStringLiteral("bord")), r.bord);
            t.SetString(i, t.FieldIndex(QStringLiteral("nord")), r.nord);
            t.SetString(i, t.FieldIndex(QStringLiteral("frncert")), r.frncert);
            t.SetString(i, t.FieldIndex(QStringLiteral("comm_rejet")), commentaire);
        }
        const QDir d(dossier);
        t.Save(d.filePath(QStringLiteral("TRREFUS.DBF")));
        // A table of one column, hence the fixed field index 0 in the line below; EXERCICE.DBF is
        // built the same way.
        dbf::DbfTable n({N("zetstrans", 4)});
        n.SetInteger(n.AppendRecord(), 0, numero);
        n.Save(d.filePath(QStringLiteral("NUMERO.DBF")));
        dbf::DbfTable e({N("zexercice", 4)});
        e.SetInteger(e.AppendRecord(), 0, exercice);
        e.Save(d.filePath(QStringLiteral("EXERCICE.DBF")));
    }
};

// The set zipped in a transfer folder as the sending window leaves it.
struct Depot {
    // Both folders are deleted from the disk when the Depot is destroyed, so a test must hold the
    // returned pointer for as long as it reads the zip. A QTemporaryDir cannot be copied, which is
    // why Deposer hands the whole out through a unique_ptr.
    QTemporaryDir source, transfert;
    QString zip;
};
// Writes the set into the source folder, zips it into the transfer folder with the sending module,
// then finds the zip by listing that folder, because its name is chosen by ZipTransfert. The set
// must have its final content before this call: later changes to the JeuRefus do not reach the
// zip.
std::unique_ptr<Depot> Deposer(qor::testing::ProgramState& state, const JeuRefus& jeu) {
    auto d = std::make_unique<Depot>();
    jeu.Ecrire(d->source.path());
    TdmTransferts transferts(*state.dm, state.Context());
    // The target folder is passed with a closing slash, which QTemporaryDir::path() does not
    // supply.
    EXPECT_TRUE(transferts.ZipTransfert(d->source.path(), d->transfert.path() + QStringLiteral("/"), jeu.fichiers,
                                        jeu.numero, QStringLiteral("0750001A"), QStringLiteral("REJET")));
    const QStringList zips = QDir(d->transfert.path()).entryList(QDir::Files);
    EXPECT_EQ(zips.size(), 1);
    // The expectations above do not stop the function, since a function that returns a value
    // cannot use ASSERT. When no zip was made the path stays empty, and entryList gives bare
    // names, so the folder is put back in front.
    if (!zips.isEmpty()) d->zip = QDir(d->transfert.path()).filePath(zips.front());
    return d;
}

// Whether the zip in the folder carries the received flag.
bool ZipMarque(const QString& zip) {
    // Unpacks the zip into a folder of its own and reads the deja field of TRREFUS.DBF there, so
    // neither the zip nor a module's work folder is touched. When EstRecu gives no answer, the
    // result is false.
    QTemporaryDir d;
    TdmTransferts::DezipTransfert(d.path(), zip, FichiersRejets());
    return TdmTransferts::EstRecu(d.path(), QStringLiteral("TRREFUS.DBF"), QStringLiteral("deja")).value_or(false);
}

// What a reception leaves in the base, in one line.
std::string Trace() {
    // Taken before and after a run that must store nothing, then compared as one string, so a
    // failure shows which figure moved. It counts rows and the rejection marks on four kinds of
    // document, not the content of the rows; tests that care about values query them separately.
    return QStringLiteral("receptions %1, rejets %2, docs %3, reimp %4, memoires %5")
        .arg(Compte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RJ'")))
        .arg(Compte(QStringLiteral("SELECT COUNT(*) FROM REJETS")))
        .arg(Compte(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM LIQUIDATIONS WHERE REJET_ID IS NOT NULL) + (SELECT COUNT(*) FROM "
            "ORDRES_REVERSEMENT WHERE REJET_ID IS NOT NULL) + (SELECT COUNT(*) FROM ORDRES_RECETTES WHERE REJET_ID "
            "IS NOT NULL) + (SELECT COUNT(*) FROM ORDRES_ANNUL_RECETTES WHERE REJET_ID IS NOT NULL)")))
        .arg(Compte(QStringLiteral("SELECT COUNT(*) FROM REIMPUTATIONS")))
        .arg(Compte(QStringLiteral("SELECT COUNT(*) FROM MEMOIRES")))
        .toStdString();
}

// The usual path of a test is Jeu() for the lines, Deposer for the zip, Module for a reception
// module, then Controler on the transfer folder and Receptionner with a callback that stands for
// the printing. What the callback returns decides whether the reception is kept.
class RecepRejets : public ::testing::Test {
  protected:
    // GoogleTest calls this once, before the first SetUp of the suite, so the tests share one GUI
    // application.
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_rejections_reception");  // the fonts of the printed slips
    }
    void SetUp() override {
        // SetUp is also called by hand inside the loops of some tests, when a previous program
        // state still exists. It is released first, before the base under it is rebuilt.
        state.reset();
        CreerBudget();
        auto& c = Base();
        // The rows inserted below have fixed ids, so a second SetUp needs these tables empty. The
        // tests also count whole tables, for instance the single invoice expected besides 9901.
        for (const char* t : {"ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES", "RECETTES_SAISIES", "RECETTES_IMPUTATIONS",
                              "MEMOIRES", "MEMOIRES_PRESTATIONS"})
            c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Liquidation 1 mandated by the real run: slip 12, mandate 345.
        Ajouter({.id = 5401, .numero = 1, .lignes = {{1, "100"}}});
        state = std::make_unique<qor::testing::ProgramState>();
        mandating::TdmMandatement m(*state->dm, state->Context());
        // The mandate comes from the program's own run and not from an INSERT, so the MD line of
        // Jeu() must name what that run numbers: liquidation 1, slip 12, mandate 345. Changing
        // what exists before this call can change those numbers.
        ASSERT_EQ(m.Mandater(QDate(2024, 1, 1), QDate(2024, 3, 15)).issue, mandating::TIssueMandatement::Cree);
        qor::testing::SemerMarche(c);
        // Run in list order: slips come before the orders on them, order 34 before its invoice,
        // certificate 10004 before its re-imputation. The amounts are used again by later tests:
        // revenue orders 33 and 34 make 80 + 120 = 200, and the procurement entry gets 60 on and
        // 40 off the forecast. The 1000 on assignment 9772 is large on purpose, since it would
        // show at once in the 60.00/40.00 total if it were counted.
        const char* const sql[] = {
            "INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9003, '0750001A', 3, "
            "'RV'), (9005, '0750001A', 5, 'RC'), (9006, '0750001A', 6, 'AR')",
            "INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) VALUES "
            "(9701, '0750001A', 7, 9003)",
            "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) VALUES "
            "(9801, '0750001A', 33, 9005, 80), (9802, '0750001A', 34, 9005, 120)",
            "INSERT INTO ORDRES_ANNUL_RECETTES (ORDRE_ANNUL_RECETTE_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID) "
            "VALUES (9851, '0750001A', 2, 9006)",
            // The invoice for services of order 34, with two services.
            "INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, CODE, SERVICE, COMMANDE, MONTANT, "
            "CLIENT_MEMOIRE_ID, IMPUTATION_ID, ORDRE_RECETTES_ID, EDITION) VALUES (9901, '0750001A', 50, 'LOC', "
            "'Location salle', 'BC-12', 120, 77, 1, 9802, 'O')",
            "INSERT IGNORE INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'Location salle', 30), "
            "(2, 'Nettoyage', 20)",
            "INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (9901, 1, 2), (9901, 2, 3)",
            // Certificate 10004 (five digits) and its re-imputation.
            "INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES "
            "(9601, '0750001A', 10004)",
            "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, NUMERO, CERTIFICAT_REIMPUTATION_ID) "
            "VALUES (9611, 1, 'N', 1, 9601)",
            // Two budgetary re-imputations of revenue order 33: one issued, one being entered.
            "INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID, MONTANT) VALUES "
            "(9811, '0750001A', 9801, 80)",
            "INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, BUDGETAIRE, NUMERO) VALUES (9621, 1, 'O', 3), "
            "(9622, 1, 'O', NULL)",
            "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT, "
            "REIMPUTATION_ID) VALUES (98111, 9811, 1, 30, 9621), (98112, 9811, 1, 20, 9622)",
            // The mandate's liquidation charged to the procurement entry 1, on and off the forecast; a
            // part given to a reassignment does not count.
            "DELETE FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID = 5401",
            "INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE, "
            "DONNE_A_REAFFECTATION_ID) VALUES (9771, 5401, 'O', NULL), (9772, 5401, 'O', 5)",
            "INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
            "VALUES (9771, 1, 'O', 60), (9771, 1, 'N', 40), (9772, 1, 'O', 1000)",
        };
        for (const char* s : sql) c.Execute(QString::fromLatin1(s));
    }

    // Eight lines that give seven rejections: both MR lines name certificate 10004 and share one,
    // and the MX line points to no document of the base.
    JeuRefus Jeu() const {
        JeuRefus j;
        // The order of the lines matters to the tests that alter the set by position: the first is
        // the mandate (its fanum is changed to 999), index 2 is revenue order 33 (changed to ZZ,
        // or repeated), and the last is the MX line (its establishment is changed). The order also
        // fixes that of the rejections read back by REJET_ID.
        j.lignes = {
            R("MD", QStringLiteral("BORDEREAU   12 MANDAT   345"), 1, "345", "12"),
            R("RV", Reference("REVERSEM", "3", "0007"), 0, "7", "3"),
            R("RC", Reference("RECETTE", "5", "0033"), 0, "33", "5"),
            R("RM", QStringLiteral("MEMOIRE  5         000034"), 0, "34", "5"),
            R("AR", Reference("ANNULAT", "6", "0002"), 0, "2", "6"),
            R("MR", Reference("CERTIF", "", "10004", 25), 0, "", "", "10004"),
            R("MR", Reference("CERTIF", "", "10004", 25), 0, "", "", "10004"),
            R("MX", QStringLiteral("EXTOURNE 4"), 0, "", "", "", "R"),
        };
        return j;
    }

    // Takes the program state as a parameter so that a test can build a second module for another
    // user on another state. Each module gets its own work folder, so two modules that unpack the
    // same zip do not write over one another.
    std::unique_ptr<TdmAssistRecepRejets> Module(qor::testing::ProgramState& s) {
        auto dm = std::make_unique<TdmAssistRecepRejets>(*s.dm, s.Context());
        travaux.push_back(std::make_unique<QTemporaryDir>());
        dm->FixeCheminDBF(travaux.back()->path());
        return dm;
    }

    // Owns the program's data module, which the reception modules made by Module() refer to. These
    // are locals of the test body, so they are gone before this member is destroyed.
    std::unique_ptr<qor::testing::ProgramState> state;
    // The work folders are held here and not in Module(), where they would be deleted on return
    // while the module still uses its path. The list grows with each call and is emptied with the
    // fixture object, which GoogleTest builds anew for each test.
    std::vector<std::unique_ptr<QTemporaryDir>> travaux;
};

}  // namespace

// The start is counted from 1 and blanks before the number are skipped: in "BORDEREAU   3 ORDRE
// 9" reading starts at character 21, three blanks ahead of the 9. A certificate read from 25 gives
// the five digits 10004, not just four of them. A text shorter than the start gives 0, and so does
// one with a letter among the digits: "00A3" is not read as 0 followed by a rest, nor as 3.
TEST(NumeroDansReference, TheWholeNumberAfterTheFixedText) {
    struct Cas {
        const char* reference;
        int debut, numero;
    };
    for (const Cas& c : {Cas{"RECETTE   12        0033", 21, 33}, Cas{"BORDEREAU   3 ORDRE    9", 21, 9},
                         Cas{"CERTIFICAT REIMP        10004", 25, 10004}, Cas{"CERTIFICAT REIMP        0004", 25, 4},
                         Cas{"COURT", 21, 0}, Cas{"RECETTE   12        00A3", 21, 0}})
        EXPECT_EQ(NumeroDansReference(QString::fromLatin1(c.reference), c.debut), c.numero) << c.reference;
}

// The road: every origin's document flagged, the re-imputations undone, the invoice re-created, the
// set flagged once committed; the work folder keeps the set as received.
TEST_F(RecepRejets, ReceivesFlagsUndoesAndRecreates) {
    // Follows one complete reception, then checks the zip, the register, the rejections, the
    // documents and the side effects in turn. The checks rest on the rows of SetUp and the eight
    // lines of Jeu(), so a change to either shows here first.
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    const TControleRejets c = dm->Controler(depot->transfert.path());
    // An empty message is how Controler says the set can be received. ASSERT is used because
    // Receptionner works on the set checked here, and the rest would mean nothing without it.
    ASSERT_EQ(c.message, QString());
    EXPECT_FALSE(c.confirmerPrecedent);
    std::int64_t imprimee = 0;
    // The callback stands for the printing and receives the id of the reception being made. It is
    // noted so that it can be compared with the id in the result; returning true lets the
    // reception be committed.
    const TResultatReceptionRejets r = dm->Receptionner([&](std::int64_t id) {
        imprimee = id;
        return true;
    });
    ASSERT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
    EXPECT_EQ(imprimee, r.receptionId);
    EXPECT_TRUE(r.zipMarque);
    EXPECT_TRUE(ZipMarque(depot->zip));
    // Here a missing answer counts as true, the opposite of ZipMarque, so the expectation passes
    // only if the field was really read and found unset.
    EXPECT_FALSE(TdmTransferts::EstRecu(dm->CheminDBF(), QStringLiteral("TRREFUS.DBF"), QStringLiteral("deja")).value_or(true));
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RJ' AND NUMERO = 1 AND "
                                    "ETABLISSEMENT_ID = '0750001A'")),
              1);
    // One rejection per document, one per certificate, the reversal mandate's bare.
    EXPECT_EQ(Chaine(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ORIGINE_ECRITURE, MOTIF) ORDER BY REJET_ID) FROM REJETS "
                                   "WHERE RECEPTION_ID = %1")
                        .arg(r.receptionId))
                  .toStdString(),
              "MDI,RVI,RCI,RMI,ARI,MRI,MXR");
    // Names the table, its key column and the row for each rejected document, because the same
    // join to REJETS is run on five different tables.
    struct Document {
        const char* table;
        const char* cle;
        long long id;
        const char* origine;
    };
    // The rejection of the mandate is carried by its liquidation, 5401. Orders 9801 and 9802 lie
    // in the same table but must point to different rejections, RC for order 33 and RM for order
    // 34, which a mere test for a non-null REJET_ID would not tell apart. Re-imputation 9611 is
    // reached through certificate 10004.
    for (const Document& d : {Document{"LIQUIDATIONS", "LIQUIDATION_ID", 5401, "MD"},
                              Document{"ORDRES_REVERSEMENT", "ORDRE_REVERSEMENT_ID", 9701, "RV"},
                              Document{"ORDRES_RECETTES", "ORDRE_RECETTES_ID", 9801, "RC"},
                              Document{"ORDRES_RECETTES", "ORDRE_RECETTES_ID", 9802, "RM"},
                              Document{"ORDRES_ANNUL_RECETTES", "ORDRE_ANNUL_RECETTE_ID", 9851, "AR"},
                              Document{"REIMPUTATIONS", "REIMPUTATION_ID", 9611, "MR"}})
        EXPECT_EQ(Chaine(QStringLiteral("SELECT R.ORIGINE_ECRITURE FROM %1 D JOIN REJETS R ON R.REJET_ID = D.REJET_ID "
                                       "WHERE D.%2 = %3")
                            .arg(QString::fromLatin1(d.table), QString::fromLatin1(d.cle))
                            .arg(d.id))
                      .toStdString(),
                  d.origine)
            << d.table << " " << d.id;
    // The issued re-imputation flagged with the revenue order's rejection; the one being entered
    // deleted with its line.
    EXPECT_TRUE(dm->ReimputationsRejetees());
    // Asked of the same module after the run: both answers are true because order 33 had one
    // re-imputation of each sort, 9621 with number 3 and 9622 with none.
    EXPECT_TRUE(dm->ReimputationsSupprimees());
    // The join checks which rejection the re-imputation points to: that of revenue order 33, not
    // the MR one made for the certificate in the same reception.
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM REIMPUTATIONS D JOIN REJETS R ON R.REJET_ID = D.REJET_ID "
                                    "WHERE D.REIMPUTATION_ID = 9621 AND R.ORIGINE_ECRITURE = 'RC'")),
              1);
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM REIMPUTATIONS WHERE REIMPUTATION_ID = 9622")), 0);
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = 98112")), 0);
    // The line of the issued re-imputation 9621 must survive. Deleting by revenue entry 9811
    // instead of by re-imputation would take away 98111 along with 98112.
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = 98111")), 1);
    // The rejected invoice re-created: a new number, awaiting edition, no order, its services.
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONCAT(NUMERO, ' ', CODE, ' ', SERVICE, ' ', COMMANDE, ' ', "
                                   "CAST(MONTANT AS DECIMAL(15,2)), ' ', CLIENT_MEMOIRE_ID, ' ', IMPUTATION_ID, ' [', "
                                   "EDITION, '] ', COALESCE(ORDRE_RECETTES_ID, '-')) FROM MEMOIRES WHERE MEMOIRE_ID <> 9901"))
                  .toStdString(),
              "51 LOC Location salle BC-12 120.00 77 1 [] -");
    // The copy is found by its number, 51, the one after invoice 50. Its services must repeat
    // those of invoice 9901: service 1 twice and service 2 three times.
    EXPECT_EQ(Chaine(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(P.PRESTATION_ID, 'x', CAST(P.NOMBRE AS DECIMAL(15,0))) "
                                   "ORDER BY P.PRESTATION_ID) FROM MEMOIRES_PRESTATIONS P JOIN MEMOIRES M ON "
                                   "M.MEMOIRE_ID = P.MEMOIRE_ID WHERE M.NUMERO = 51"))
                  .toStdString(),
              "1x2,2x3");
    // The query returns the value of a condition and not a count: 0 means REJET_ID is set. Order
    // 34 keeps its rejection although its invoice now has a fresh copy without an order.
    EXPECT_EQ(Compte(QStringLiteral("SELECT REJET_ID IS NULL FROM ORDRES_RECETTES WHERE ORDRE_RECETTES_ID = 9802")), 0);
    // The rejected mandate's procurement lines back on the entry's rejected-mandate totals.
    EXPECT_EQ(Chaine(QStringLiteral("SELECT CONCAT(CAST(REJET_MANDAT_EPCP AS DECIMAL(15,2)), '/', "
                                    "CAST(REJET_MANDAT_NON_PREVU AS DECIMAL(15,2))) FROM NOMENCLATURES_MARCHES WHERE "
                                    "NOMENCLATURE_MARCHE_ID = 1"))
                  .toStdString(),
              "60.00/40.00");

    // The same set again: refused as received.
    auto encore = Module(*state);
    // A new module reads the same folder, so the refusal comes from what the first reception left
    // in the zip and the register, not from anything held in memory by the first module.
    EXPECT_EQ(encore->Controler(depot->transfert.path()).message, "Transfert déjà réceptionné.");
}

// The preview closed without printing leaves base and set unchanged; the run can be made again.
TEST_F(RecepRejets, NotPrintedLeavesNothingAndCanBeRunAgain) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    // Taken after Controler, so the comparison below covers the run alone.
    const std::string avant = Trace();
    // A callback that returns false gives an outcome of its own, distinct from a refusal: the user
    // gave up, and nothing failed.
    EXPECT_EQ(dm->Receptionner([](std::int64_t) { return false; }).issue, TIssueReceptionRejets::NonImprimee);
    EXPECT_EQ(Trace(), avant);
    EXPECT_FALSE(ZipMarque(depot->zip));
    // The same module runs again without a second Controler, so the abandoned run must have left
    // the unpacked set and the module's own state fit for use.
    const auto r = dm->Receptionner([](std::int64_t) { return true; });
    EXPECT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
    EXPECT_TRUE(ZipMarque(depot->zip));
}

// The services of a rejected invoice that cannot be read: the failure logged in the reception's words,
// the reception refused whole, nothing stored, the zip unflagged.
TEST_F(RecepRejets, UnreadableServicesOfARejectedInvoiceAreLoggedAndStoreNothing) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    const std::string avant = Trace();
    QStringList journal;
    // Each log entry is stored as its level letter, a bar and its text; the third argument is
    // ignored. The lambda refers to the local journal, so it has to be removed from state->dm
    // before the test ends.
    state->dm->SetLog([&](char niveau, const QString& texte, const QString&) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // Hiding the table makes the reading of the services fail in the middle of the reception,
    // after Controler has accepted the set. This is done on an administrator's connection, apart
    // from the one the reception uses.
    admin->Execute("RENAME TABLE MEMOIRES_PRESTATIONS TO MEMOIRES_PRESTATIONS_CACHEES");
    // Puts the table back from a destructor, so that an early exit from the test restores it too.
    // SetUp deletes from MEMOIRES_PRESTATIONS, and the tests that follow would fail there if the
    // table kept its hidden name. It must be declared after admin, whose connection it uses when
    // destroyed.
    struct Remettre {
        db::Connection& c;
        ~Remettre() { c.Execute("RENAME TABLE MEMOIRES_PRESTATIONS_CACHEES TO MEMOIRES_PRESTATIONS"); }
    } remettre{*admin};
    const auto r = dm->Receptionner([](std::int64_t) { return true; });
    state->dm->SetLog({});
    EXPECT_EQ(r.issue, TIssueReceptionRejets::Refusee);
    // The server's words stay in the log.
    EXPECT_EQ(r.message, QStringLiteral("Mise à jour de la base impossible"));
    // Looks for the entry among the others, so further log lines, such as the server's own
    // message, are accepted here.
    EXPECT_TRUE(journal.contains(QStringLiteral("E|PILVO : Lecture des prestations mémoires rejetées impossible")))
        << journal.join('\n').toStdString();
    EXPECT_EQ(Trace(), avant);
    EXPECT_FALSE(ZipMarque(depot->zip));
}

// The slips cannot be made: the failure logged in the reception's words, once, the reception refused
// whole, nothing stored, the zip unflagged.
TEST_F(RecepRejets, SlipsThatCannotBeMadeAreLoggedAndStoreNothing) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    const std::string avant = Trace();
    QStringList journal;
    state->dm->SetLog([&](char niveau, const QString& texte, const QString&) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte;
    });
    // The return type is written out because a body that only throws would be deduced as void,
    // which does not fit a callback that returns bool. The exception has to be caught inside
    // Receptionner and turned into a result.
    const auto r = dm->Receptionner([](std::int64_t) -> bool { throw EQorError(QStringLiteral("Etat introuvable.")); });
    state->dm->SetLog({});
    EXPECT_EQ(r.issue, TIssueReceptionRejets::Refusee);
    EXPECT_EQ(r.message, QStringLiteral("Etat introuvable."));
    // Compares the whole log, not just one entry: a failure logged a second time at a higher level
    // would break the test.
    EXPECT_EQ(journal, QStringList{QStringLiteral("E|PILVO : Erreur à la génération des nouveaux bordereaux des rejets "
                                                  "Etat introuvable.")});
    EXPECT_EQ(Trace(), avant);
    EXPECT_FALSE(ZipMarque(depot->zip));
    // An exception thrown out of the callback comes while the reception's work is not yet
    // committed. A transaction left open would keep its locks and mix the next action of the
    // program into the abandoned one.
    EXPECT_FALSE(state->dm->InTransaction());
}

// Bad or hostile sets: refused on the checks or by the run, nothing stored, the zip unflagged.
TEST_F(RecepRejets, HostileSetsStoreNothing) {
    struct Cas {
        const char* nom;
        // Changes the set before it is zipped, or the base, or both. It runs after SetUp, so a
        // change to the base is not wiped out before the check.
        std::function<void(JeuRefus&)> changer;
        const char* message;
        // True when Controler itself must refuse the set. False when the checks accept it and the
        // refusal has to come from Receptionner, as for a document already rejected or absent from
        // the base, which is found when the rejections are recorded.
        bool auControle = true;
    };
    const std::vector<Cas> cas = {
        {"other establishment", [](JeuRefus& j) { for (auto& l : j.lignes) l.etsnum = QStringLiteral("0750002B"); },
         "Le transfert ne concerne pas cet établissement."},
        {"establishment further down", [](JeuRefus& j) { j.lignes.back().etsnum = QStringLiteral("0750002B"); },
         "Le transfert ne concerne pas cet établissement."},
        {"other exercise", [](JeuRefus& j) { j.exercice = 2023; }, "Le transfert ne concerne pas cet exercice."},
        {"flag set", [](JeuRefus& j) { j.lignes.front().deja = true; }, "Transfert déjà réceptionné."},
        {"already registered",
         [](JeuRefus&) {
             // Registers number 1 of origin RJ beforehand while the flag in the set stays unset,
             // so the register alone must be enough for the refusal.
             Base().Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, ETAB_ORIGINE) "
                            "VALUES (7001, '0750001A', 'RJ', 1, '')");
         },
         "Transfert déjà réceptionné."},
        {"missing file", [](JeuRefus& j) { j.fichiers = {QStringLiteral("TRREFUS.DBF"), QStringLiteral("EXERCICE.DBF")}; },
         "Transfert incomplet, Consultez le journal de l'application."},
        {"set numbered 0", [](JeuRefus& j) { j.numero = 0; },
         "Le fichier NUMERO.DBF du transfert, ligne 1, champ zetstrans : « 0 » n'est pas un numéro de transfert."},
        {"amount past the year's decimals", [](JeuRefus& j) { j.montant = "100.125"; },
         "Le fichier TRREFUS.DBF du transfert, ligne 1, champ montant : « 100.1250 » a plus de décimales que "
         "l'exercice n'en admet (2)."},
        {"control character in the comment", [](JeuRefus& j) { j.commentaire = QStringLiteral("Pièce\rmanquante"); },
         "Le fichier TRREFUS.DBF du transfert, ligne 1, champ comm_rejet : « Pièce?manquante » contient un caractère "
         "de contrôle."},
        {"entry outside the list", [](JeuRefus& j) { j.lignes[2].ecrcod = QStringLiteral("ZZ"); },
         "Origine de rejet inconnue : « ZZ » (RECETTE   5         0033)."},
        {"document rejected twice in the set", [](JeuRefus& j) { j.lignes.push_back(j.lignes[2]); },
         "Le transfert est refusé : le fichier TRREFUS.DBF donne deux fois ecrcod RC, fanum (vide), refecrit RECETTE   5"
         "         0033, lignes 3 et 9."},
        {"document already rejected",
         [](JeuRefus&) { Base().Execute("UPDATE ORDRES_RECETTES SET REJET_ID = 1 WHERE ORDRE_RECETTES_ID = 9801"); },
         "Rejets déjà réceptionnés.", false},
        {"document this base does not hold", [](JeuRefus& j) { j.lignes.front().fanum = 999; },
         "Pièce rejetée introuvable : BORDEREAU   12 MANDAT   345", false},
    };
    for (const Cas& x : cas) {
        // Called by hand to give each case a fresh base; without it the row 7001 or the mark on
        // order 9801 left by one case would decide the outcome of the following ones.
        SetUp();
        JeuRefus j = Jeu();
        x.changer(j);
        auto depot = Deposer(*state, j);
        // Read after the change, since two of the cases add a reception or mark a document
        // themselves. Read earlier, it would report their own preparation as a difference.
        const std::string avant = Trace();
        auto dm = Module(*state);
        const TControleRejets c = dm->Controler(depot->transfert.path());
        if (x.auControle) {
            EXPECT_EQ(c.message.toStdString(), x.message) << x.nom;
        } else {
            ASSERT_EQ(c.message, QString()) << x.nom;
            bool imprime = false;
            // The assignment gives true, so the callback would accept the printing if it were ever
            // called. The flag then shows that the refusal came before the slips reached the
            // printer.
            const auto r = dm->Receptionner([&](std::int64_t) { return imprime = true; });
            EXPECT_EQ(r.issue, TIssueReceptionRejets::Refusee) << x.nom;
            EXPECT_EQ(r.message.toStdString(), x.message) << x.nom;
            EXPECT_FALSE(imprime) << x.nom;
        }
        EXPECT_EQ(Trace(), avant) << x.nom;
        // The set zipped without NUMERO.DBF is not read back, because ZipMarque unpacks the full
        // list of files.
        if (!depot->zip.isEmpty() && j.fichiers.size() == 3) {
            EXPECT_FALSE(ZipMarque(depot->zip)) << x.nom;
        }
    }
}

// A set numbered past the next one is asked about first.
TEST_F(RecepRejets, AGapIsAskedAbout) {
    JeuRefus j = Jeu();
    // No RJ reception is registered yet, so the next number would be 1 and a set numbered 3 leaves
    // two out.
    j.numero = 3;
    auto depot = Deposer(*state, j);
    auto dm = Module(*state);
    const TControleRejets c = dm->Controler(depot->transfert.path());
    // The gap is not a refusal: the message stays empty and a separate field asks for the
    // confirmation, which leaves the decision to the user.
    EXPECT_EQ(c.message, QString());
    EXPECT_TRUE(c.confirmerPrecedent);
}

// Two users receive the same set at once: the second waits on the first's register row and, once
// the first committed, is told another user made the same reception; nothing of his stays.
TEST_F(RecepRejets, TheSameSetReceivedTwiceAtOnce) {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto depot = Deposer(*state, Jeu());
    // A second program state brings a connection of its own, without which the two receptions
    // would share one transaction and could not block each other.
    qor::testing::ProgramState autre;
    auto premier = Module(*state);
    auto second = Module(autre);
    ASSERT_EQ(premier->Controler(depot->transfert.path()).message, QString());
    // Both checks pass before either reception starts. The second user is therefore not stopped by
    // Controler, and it is the register row written during the run that has to settle the matter.
    ASSERT_EQ(second->Controler(depot->transfert.path()).message, QString());
    TResultatReceptionRejets resultatSecond;
    std::thread t;
    // The second reception is started from inside the first one's printing callback, at a moment
    // when the first has written its register row but not committed it.
    const auto r = premier->Receptionner([&](std::int64_t) {
        t = std::thread([&] { resultatSecond = second->Receptionner([](std::int64_t) { return true; }); });
        auto admin = tdb.ConnectAdmin();
        // Waits until the second connection is seen blocked on its INSERT into RECEPTIONS. Without
        // this wait the first could commit before the second gets that far, and the test would no
        // longer cover two receptions at once. A third connection does the watching, as the other
        // two are busy.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("INSERT INTO RECEPTIONS%")));
        return true;
    });
    // If the first reception is refused before printing, the callback never runs and there is no
    // thread to join. The join must come before the ASSERT, since destroying a running std::thread
    // ends the program, and before resultatSecond is read.
    if (t.joinable()) t.join();
    ASSERT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
    EXPECT_EQ(resultatSecond.issue, TIssueReceptionRejets::Refusee);
    EXPECT_EQ(resultatSecond.message, "Un autre utilisateur est en train d'effectuer la même réception");
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RJ'")), 1);
    // Seven is the count for a single reception of Jeu(); fourteen would mean the second user's
    // rejections had stayed as well.
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM REJETS")), 7);
    EXPECT_TRUE(ZipMarque(depot->zip));
}

// A document another user keeps locked: each attempt waits, three attempts, then the user is told
// to try again later; nothing stored.
TEST_F(RecepRejets, LockWaitsAreRetriedThreeTimes) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    autre->Execute("START TRANSACTION");
    // The other connection holds the row of reversal order 7 until its ROLLBACK, so the reception
    // can start its work but blocks when it comes to mark that order.
    autre->Execute("SELECT * FROM ORDRES_REVERSEMENT WHERE ORDRE_REVERSEMENT_ID = 9701 FOR UPDATE");
    // InnoDB waits 50 seconds by default before it gives up on a lock; with one second, the
    // repeated attempts stay short. The setting applies to the program's own session and is put
    // back to its default below.
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = 1");
    int impressions = 0;
    // The comparison is true from the first call, so the callback would accept the printing. What
    // counts is the counter: 0 proves that no attempt got as far as the slips.
    const auto r = dm->Receptionner([&](std::int64_t) { return ++impressions > 0; });
    autre->Execute("ROLLBACK");
    state->dm->MyConnection().Execute("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    EXPECT_EQ(r.issue, TIssueReceptionRejets::Refusee);
    // The closing blank belongs to the expected message.
    EXPECT_EQ(r.message, "Base en cours de modifications. Veuillez re-essayer ultérieurement. ");
    EXPECT_EQ(impressions, 0);
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RJ'")), 0);
    EXPECT_FALSE(ZipMarque(depot->zip));
}

// The slips of two receptions in a row: one per kind present, numbered per kind, the second's
// previous total carrying the first's rejected amounts; the reversal mandate's rejection on none.
TEST_F(RecepRejets, SlipsNumberedPerKindWithPreviousTotals) {
    // Makes one complete reception and hands back the slips created during it. The set is a
    // parameter because the second call needs another number and an order not yet rejected.
    const auto recevoir = [&](const JeuRefus& jeu, std::vector<TBordereauRejet>& bordereaux) {
        auto depot = Deposer(*state, jeu);
        auto dm = Module(*state);
        EXPECT_EQ(dm->Controler(depot->transfert.path()).message, QString());
        // Built on the same state as the reception module. CreerBordereaux is called inside the
        // callback, before the commit, and so has to work with rejections that are not committed
        // yet.
        TdmBordereauxRejets slips(*state->dm, state->Context());
        const auto r = dm->Receptionner([&](std::int64_t id) {
            bordereaux = slips.CreerBordereaux(id);
            return true;
        });
        EXPECT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
    };
    const auto texte = [](const std::vector<TBordereauRejet>& b) {
        QStringList t;
        for (const TBordereauRejet& x : b)
            t << QStringLiteral("%1 %2 %3").arg(x.origine).arg(x.numero).arg(x.totalAnterieurs.toString(2));
        return t.join(QStringLiteral(", ")).toStdString();
    };
    std::vector<TBordereauRejet> premiers, seconds;
    recevoir(Jeu(), premiers);
    // Five slips for eight lines: RC and RM share the JC slip, the two MR lines make one JR, and
    // MX has none. Each kind starts at number 1 with nothing before it.
    EXPECT_EQ(texte(premiers), "JL 1 0.00, JV 1 0.00, JC 1 0.00, JA 1 0.00, JR 1 0.00");
    EXPECT_EQ(Chaine(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(R.ORIGINE_ECRITURE, ':', COALESCE(B.ORIGINE, '-')) "
                                    "ORDER BY R.REJET_ID) FROM REJETS R LEFT JOIN BORDEREAUX B ON B.BORDEREAU_ID = "
                                    "R.BORDEREAU_ID"))
                  .toStdString(),
              "MD:JL,RV:JV,RC:JC,RM:JC,AR:JA,MR:JR,MX:-");

    // A new revenue order is needed, because 33 and 34 carry a rejection since the first reception
    // and would be refused.
    Base().Execute("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) "
                   "VALUES (9803, '0750001A', 35, 9005, 45)");
    JeuRefus deux;
    deux.numero = 2;
    deux.lignes = {R("RC", Reference("RECETTE", "5", "0035"), 0, "35", "5")};
    recevoir(deux, seconds);
    // Revenue orders 33 and 34 (80 + 120) were on the first slip.
    EXPECT_EQ(texte(seconds), "JC 2 200.00");
    // Five slips from the first reception and one from the second: a kind without a rejection in a
    // set gets no empty slip.
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM BORDEREAUX WHERE ORIGINE IN ('JL', 'JV', 'JC', 'JA', 'JR')")), 6);
}

namespace {

// Runs the pdftotext program, which must be on the path, for the pages from premiere to derniere.
// The layout option keeps the columns side by side, and the final dash sends the text to standard
// output. If the program cannot be started, the expectation fails and the text is empty.
QString PdfTexte(const QString& pdf, int premiere, int derniere) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(premiere),
                                          QStringLiteral("-l"), QString::number(derniere), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Counts by reading one page after another until a page gives no text. Three printed pages thus
// take four runs of pdftotext, and a blank page would end the count early.
int PdfPages(const QString& pdf) {
    int n = 0;
    while (!PdfTexte(pdf, n + 1, n + 1).trimmed().isEmpty()) ++n;
    return n;
}

// The amounts of a text, blanks and the thousands separators dropped.
QString SansBlancs(QString t) {
    // Removes the ordinary, the no-break and the narrow no-break space, any of which may separate
    // thousands. "3 240,00" becomes "3240,00", and a row's letter is joined to its amount, so "B
    // 100,00" can be looked for as "B100,00".
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    return t;
}

}  // namespace

// The journal of rejected mandates over three pages: "REPORT" and the amount carried from the second
// page, the running total at the foot of the pages but the last, and on the last the slip's total A,
// the previous slips' B (the first reception's mandate) and C = A + B.
TEST_F(RecepRejets, TheJournalCarriesOverAndAddsThePreviousSlips) {
    auto& c = Base();
    c.Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE) VALUES (9020, '0750001A', 20, 'MD')");
    // seq_1_to_80 is a virtual table of MariaDB's sequence engine and gives the numbers 1 to 80
    // without a loop. The ids follow from the number: for 80, mandate 94080 numbered 580, then
    // liquidation 95080 numbered 1080.
    c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, BORDEREAU_ID, NUMERO) SELECT 94000 + seq, '0750001A', "
              "9020, 500 + seq FROM seq_1_to_80");
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, MANDAT_ID, DATE_SAISIE) SELECT "
              "95000 + seq, '0750001A', 1000 + seq, 94000 + seq, '2024-03-01' FROM seq_1_to_80");
    // The amount of each line is its own number, so the total is 80 x 81 / 2 = 3240 and a missing
    // or repeated line changes it. MOD binds tighter than the addition, so the lines are spread
    // over imputations 1 to 5.
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
              "MANDAT_ID) SELECT 96000 + seq, 95000 + seq, 1 + seq MOD 5, seq, 94000 + seq FROM seq_1_to_80");
    const auto recevoir = [&](const JeuRefus& jeu, const QString& pdf) {
        auto depot = Deposer(*state, jeu);
        auto dm = Module(*state);
        EXPECT_EQ(dm->Controler(depot->transfert.path()).message, QString());
        TdmBordereauxRejets slips(*state->dm, state->Context());
        const auto r = dm->Receptionner([&](std::int64_t id) {
            slips.CreerBordereaux(id);
            // The slips must exist before the journal is asked for. A null journal makes the
            // callback return false, so the reception is not kept and the expectation on the
            // outcome fails.
            auto journal = slips.JournalMandats(id);
            if (!journal) return false;
            if (!pdf.isEmpty()) journal->printToPdf(pdf);
            return true;
        });
        EXPECT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
    };
    QTemporaryDir sortie;
    // The first reception is there to supply a previous slip: mandate 345 for 100. Its journal is
    // built but not printed, as the path is empty.
    recevoir(Jeu(), QString());
    JeuRefus deux;
    deux.numero = 2;
    // Line i names liquidation 1000 + i and mandate 500 + i of slip 20, matching the rows inserted
    // above. Each line of the set still says 100, which would make 8000; the expected 3240 shows
    // that the journal takes its amounts from the base.
    for (int i = 1; i <= 80; ++i)
        deux.lignes.push_back(R("MD", QStringLiteral("BORDEREAU   20 MANDAT   %1").arg(500 + i), 1000 + i,
                                QByteArray::number(500 + i).constData(), "20"));
    const QString pdf = QDir(sortie.path()).filePath(QStringLiteral("journal.pdf"));
    recevoir(deux, pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    const int pages = PdfPages(pdf);
    // An ASSERT, because the second page is read just below to find the amount carried over.
    ASSERT_GE(pages, 2);
    const QString premiere = PdfTexte(pdf, 1, 1), seconde = PdfTexte(pdf, 2, 2), derniere = PdfTexte(pdf, pages, pages);
    EXPECT_TRUE(premiere.contains(QStringLiteral("BORDEREAU JOURNAL DES MANDATS REJETES")));
    EXPECT_TRUE(premiere.contains(QStringLiteral("BORDEREAU N° : 2"))) << premiere.toStdString();
    // The first page has nothing to carry over, so the word must be missing there and present on
    // the second.
    EXPECT_FALSE(premiere.contains(QStringLiteral("REPORT")));
    EXPECT_TRUE(premiere.contains(QStringLiteral("TOTAL"))) << premiere.toStdString();
    EXPECT_TRUE(seconde.contains(QStringLiteral("REPORT"))) << seconde.toStdString();
    EXPECT_TRUE(derniere.contains(QStringLiteral("TOTAL DU BORDEREAU"))) << derniere.toStdString();
    EXPECT_TRUE(derniere.contains(QStringLiteral("TOTAL DES BORDEREAUX ANTERIEURS")));
    EXPECT_TRUE(derniere.contains(QStringLiteral("TOTAL DES BORDEREAUX EMIS")));
    // A = 1 + ... + 80 = 3 240, B = 100 (the first reception's mandate), C = 3 340.
    const QString montants = SansBlancs(derniere);
    // Either decimal sign is accepted, so the test does not depend on the regional settings in
    // force when the page was printed.
    EXPECT_TRUE(montants.contains(QStringLiteral("3240,00")) || montants.contains(QStringLiteral("3240.00"))) << derniere.toStdString();
    EXPECT_TRUE(montants.contains(QStringLiteral("3340,00")) || montants.contains(QStringLiteral("3340.00"))) << derniere.toStdString();
    // With the letter in front, the amount is tied to row B; a bare 100,00 could come from
    // somewhere else on the page.
    EXPECT_TRUE(montants.contains(QStringLiteral("B100,00")) || montants.contains(QStringLiteral("B100.00"))) << derniere.toStdString();

    // A reprint of the journal reads the slips made: nothing changes in the base.
    const long long reception = Compte(QStringLiteral("SELECT MAX(RECEPTION_ID) FROM RECEPTIONS WHERE ORIGINE = 'RJ'"));
    const std::string avant = Trace() + " " + Chaine(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ORIGINE, NUMERO, ':', "
                                                                     "CAST(TOTAL_ANTERIEURS AS DECIMAL(15,2))) ORDER BY "
                                                                     "BORDEREAU_ID) FROM BORDEREAUX WHERE ORIGINE = 'JL'"))
                                                  .toStdString();
    // Makes sure that the string compared below really holds both slips, the second with 100.00
    // before it. Two empty lists would be equal as well.
    EXPECT_NE(avant.find("JL1:0.00,JL2:100.00"), std::string::npos) << avant;
    TdmBordereauxRejets reimpression(*state->dm, state->Context());
    // Called without CreerBordereaux, on a new module and after the commit: the journal has to be
    // built from the stored slips. Asking for it must neither number a new slip nor recompute the
    // previous total.
    auto journal = reimpression.JournalMandats(reception);
    ASSERT_TRUE(journal);
    journal->printToPdf(QDir(sortie.path()).filePath(QStringLiteral("reimpression.pdf")));
    EXPECT_EQ(Trace() + " " + Chaine(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ORIGINE, NUMERO, ':', CAST(TOTAL_ANTERIEURS "
                                                    "AS DECIMAL(15,2))) ORDER BY BORDEREAU_ID) FROM BORDEREAUX WHERE "
                                                    "ORIGINE = 'JL'"))
                                  .toStdString(),
              avant);
    EXPECT_TRUE(PdfTexte(QDir(sortie.path()).filePath(QStringLiteral("reimpression.pdf")), 1, 1)
                    .contains(QStringLiteral("BORDEREAU N° : 2")));
}

// The slips of reversal, revenue and reduction orders: one group per kind with its slip number, its
// orders, A, the previous slips' B and C = A + B; the rejected certificate; the detail rows of the reception by kind; a second
// reception of revenues only makes one JC slip and prints the common document alone.
TEST_F(RecepRejets, CommonSlipsAddThePreviousSlipsOfTheirKind) {
    auto& c = Base();
    // Gives the orders of SetUp the lines their slips print. Revenue order 33 gets 50 + 30, equal
    // to its 80; its older lines of 30 and 20 belong to re-imputations and must not be added. The
    // reduction order gets 15 and a correction of -7, which has to come out as +7.
    const char* const sql[] = {
        "INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, MONTANT, ORDRE_REVERSEMENT_ID, IMPUTATION_ID, "
        "DATE_SAISIE, REFERENCE) VALUES (9711, '0750001A', 25, 9701, 1, '2024-03-02', 'REV-7')",
        "UPDATE RECETTES_SAISIES SET REFERENCE = 'REC-33', DEBITEUR = 'Martin', DATE_SAISIE = '2024-03-03' WHERE "
        "RECETTE_SAISIE_ID = 9811",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) VALUES "
        "(98113, 9811, 1, 50), (98114, 9811, 1, 30)",
        "INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, ORDRE_ANNUL_RECETTE_ID, IMPUTATION_ID, MONTANT, "
        "REFERENCE, DEBITEUR, DATE_SAISIE, ETABLISSEMENT_ID) VALUES (9861, 9851, 1, 15, 'ANN-2', 'Dupont', "
        "'2024-03-04', '0750001A')",
        // A negative correction of the invoice for services on the reduction order.
        "INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, DATE_SAISIE, ETABLISSEMENT_ID, "
        "ORDRE_ANNUL_RECETTE_ID) VALUES (9871, 9901, 1, -7, '2024-03-05', '0750001A', 9851)",
        // The line certificate 10004's re-imputation made.
        "INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT, "
        "REIMPUTATION_ID) VALUES (96999, 5401, 2, 10, 9611)",
    };
    for (const char* s : sql) c.Execute(QString::fromLatin1(s));
    QTemporaryDir sortie;
    // documents is the number of reports expected for the set, and detail receives the rows of the
    // reception as text for the caller to compare.
    const auto recevoir = [&](const JeuRefus& jeu, const QString& pdf, size_t documents, std::string& detail) {
        auto depot = Deposer(*state, jeu);
        auto dm = Module(*state);
        EXPECT_EQ(dm->Controler(depot->transfert.path()).message, QString());
        TdmBordereauxRejets slips(*state->dm, state->Context());
        const auto r = dm->Receptionner([&](std::int64_t id) {
            slips.CreerBordereaux(id);
            auto lignes = slips.VoirListeRejets(id, QStringLiteral("TT"));
            if (!lignes) return false;
            QStringList t;
            // A row is written as its letter, its origin and its amount: "M", "MD" and 100 give
            // "MMD:100.00". First is called before the loop, so the reading starts at the first
            // row whatever position the query was left in.
            for (lignes->First(); !lignes->Eof(); lignes->Next())
                t << QStringLiteral("%1%2:%3").arg(lignes->FieldByName(QStringLiteral("column12")).AsString(),
                                                   lignes->FieldByName(QStringLiteral("column4")).AsString(),
                                                   lignes->FieldByName(QStringLiteral("column3")).AsCurrency().toString(2));
            detail = t.join(QLatin1Char(',')).toStdString();
            // The reports come as plain pointers and are printed at once, inside the callback,
            // while the slips module that supplied them still exists.
            const std::vector<report::Report*> etats = slips.Documents(id);
            EXPECT_EQ(etats.size(), documents);
            if (etats.empty()) return false;
            // Each document in a file of its own: "<pdf>.<rank>.pdf".
            for (size_t k = 0; k < etats.size(); ++k) etats[k]->printToPdf(pdf + QStringLiteral(".%1.pdf").arg(k));
            return true;
        });
        EXPECT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
    };
    std::string detail;
    const QString premier = QDir(sortie.path()).filePath(QStringLiteral("premier.pdf"));
    recevoir(Jeu(), premier, 3, detail);
    // Letters in slip order; the invoice for services under its order, the negative correction
    // negated under the reduction order; the re-imputed line of the certificate under P; the
    // revenue order's own lines made by a re-imputation left out.
    EXPECT_EQ(detail, "MMD:100.00,VRV:25.00,RRC:80.00,RRM:120.00,AAR:15.00,AAR:7.00,PMR:10.00");
    const QString commun = premier + QStringLiteral(".1.pdf");
    const QString texte = PdfTexte(commun, 1, PdfPages(commun));
    for (const char* attendu : {"BORDEREAU DES ORDRES DE REVERSEMENTS REJETES", "BORDEREAU DES ORDRES DE RECETTES REJETES",
                                "BORDEREAU DES ORDRES D'ANNULATION - REDUCTION DE RECETTES REJETES",
                                "TOTAL DU PRESENT BORDEREAU", "TOTAL GENERAL BORDEREAUX EMIS", "Martin", "REV-7",
                                "ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT LIGNE A", "ORDONNATEUR :",
                                "COMPTABLE ASSIGNATAIRE :", "ETABLISSEMENT : 0750001A", "MINISTERE :"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // Each kind on a page of its own.
    EXPECT_EQ(PdfPages(commun), 3);
    // R: 80 + 120 = 200; A: 15 + 7 = 22.
    const QString sommes = SansBlancs(texte);
    // The letter ties each sum to row A of its slip, as the page is searched as one text and the
    // same amounts can appear in the detail lines.
    for (const char* m : {"A200", "A22"})
        EXPECT_TRUE(sommes.contains(QString::fromLatin1(m) + QStringLiteral(",00")) ||
                    sommes.contains(QString::fromLatin1(m) + QStringLiteral(".00")))
            << m << "\n" << texte.toStdString();
    // The certificate: its number, the source mandate's line and the line the re-imputation made.
    const QString certificat = PdfTexte(premier + QStringLiteral(".2.pdf"), 1, 1);
    for (const char* attendu : {"CERTIFICAT DE REIMPUTATION DE DEPENSES N° 10004 REJETE", "ANCIENNE IMPUTATION",
                                "NOUVELLE IMPUTATION", "NOM DU FOURNISSEUR :", "OBSERVATION :", "10.00"})
        EXPECT_TRUE(certificat.contains(QString::fromUtf8(attendu))) << attendu << "\n" << certificat.toStdString();

    // Revenue orders 33 and 34 (80 + 120) are on the first JC slip.
    c.Execute("INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) "
              "VALUES (9803, '0750001A', 35, 9005, 45)");
    // Order 35 needs an entry and an imputation line as well as its own row, because its detail
    // and its slip are made from them.
    c.Execute("INSERT INTO RECETTES_SAISIES (RECETTE_SAISIE_ID, ETABLISSEMENT_ID, ORDRE_RECETTES_ID, MONTANT, DEBITEUR) "
              "VALUES (9813, '0750001A', 9803, 45, 'Durand')");
    c.Execute("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, IMPUTATION_ID, MONTANT) "
              "VALUES (98131, 9813, 1, 45)");
    JeuRefus deux;
    deux.numero = 2;
    deux.lignes = {R("RC", Reference("RECETTE", "5", "0035"), 0, "35", "5")};
    const QString second = QDir(sortie.path()).filePath(QStringLiteral("second.pdf"));
    // One report is expected instead of three, so the common document now has rank 0, where in the
    // first reception it had rank 1. The second argument is again the start of the file names.
    recevoir(deux, second, 1, detail);
    EXPECT_EQ(detail, "RRC:45.00");
    ASSERT_EQ(PdfPages(second + QStringLiteral(".0.pdf")), 1);
    const QString page = PdfTexte(second + QStringLiteral(".0.pdf"), 1, 1);
    EXPECT_TRUE(page.contains(QStringLiteral("BORDEREAU DES ORDRES DE RECETTES REJETES"))) << page.toStdString();
    // Only the revenue group may be printed; a title for a kind without rejections would show that
    // empty groups are not left out.
    EXPECT_FALSE(page.contains(QStringLiteral("REVERSEMENTS")));
    EXPECT_TRUE(page.contains(QStringLiteral("BORDEREAU N° : 2"))) << page.toStdString();
    // A = 45, B = 200, C = 245.
    const QString montants = SansBlancs(page);
    for (const char* m : {"A45", "B200", "C245"})
        EXPECT_TRUE(montants.contains(QString::fromLatin1(m) + QStringLiteral(",00")) ||
                    montants.contains(QString::fromLatin1(m) + QStringLiteral(".00")))
            << m << "\n" << page.toStdString();
}

namespace {

// Once the reception's work is done, a folder takes the received zip's name: the flagged copy
// cannot replace it.
void BloquerZip(const QString& zip) {
    // The folder that takes the zip's name is given a subfolder because an empty folder could be
    // removed or replaced by a rename, while one with content resists both.
    QFile::remove(zip);
    QDir().mkpath(QDir(zip).filePath(QStringLiteral("bloque")));
}
}  // namespace

// The reception committed but its zip could not take the flagged copy: the user is told which
// file stays as received; the reception stands.
TEST_F(RecepRejets, AZipThatCannotBeFlaggedIsTold) {
    auto depot = Deposer(*state, Jeu());
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    // Declared outside the block so that the result outlives the hook, whose lambda refers to the
    // depot and is needed for this one reception.
    TResultatReceptionRejets r;
    {
        AvantValidation bloquer(*state->dm, [&] { BloquerZip(depot->zip); });
        r = dm->Receptionner([](std::int64_t) { return true; });
    }
    ASSERT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
    // The outcome remains a success while zipMarque is false: the base is already committed and
    // cannot be taken back because of a file. The message is then filled although nothing was
    // refused, and it names the zip.
    EXPECT_FALSE(r.zipMarque);
    EXPECT_EQ(r.message, TexteZipNonMarque(depot->zip));
    EXPECT_TRUE(r.message.contains(depot->zip));
    EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'RJ' AND NUMERO = 1")), 1);
}

namespace {

// Reversal 9702 on order 7 of slip 3, of the mandated line 54010 of liquidation 5401, split on the
// procurement entry 1 on the forecast; the liquidation's current assignment counts it reversed, as
// does the part given to a reassignment.
void ReversementSurMarche(const char* marche) {
    // marche goes into the MARCHE column of the reversal and tells whether it is charged to the
    // procurement nomenclature. It must be called after SetUp, which creates order 9701,
    // liquidation 5401 and its two assignments.
    auto& c = Base();
    db::Run(c,
            QStringLiteral("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, MONTANT, ORDRE_REVERSEMENT_ID, "
                           "MARCHE, LIQUIDATION_IMPUTATION_ID) VALUES (9702, '0750001A', 15, 9701, :M, 54010)"),
            {{QStringLiteral("M"), QString::fromLatin1(marche)}});
    c.Execute(QStringLiteral("INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                             "VALUES (9702, 1, 'O', 15)"));
    // The condition does not name an assignment, so the forecast rows of both 9771 and 9772 are
    // set to 15, while the other row of 9771 is left alone. After the reception the two must
    // differ, which shows that the right one was corrected.
    c.Execute(QStringLiteral("UPDATE LIQUIDATION_SUR_MARCHE SET REVERSE = 15 WHERE NOMENCLATURE_MARCHE_ID = 1 AND EPCP = 'O'"));
}

// Puts in one line the entry's two rejected-reversal totals, on and off the forecast, then the
// reversed amount of each procurement row, named by its assignment and its EPCP letter. The sort
// puts 9771N before 9771O.
QString CompteursReversement() {
    return Chaine(QStringLiteral(
        "SELECT CONCAT(CAST(N.REJET_REV_EPCP AS DECIMAL(15,2)), '/', CAST(N.REJET_REV_NON_PREVU AS DECIMAL(15,2)), ' ', "
        "(SELECT GROUP_CONCAT(CONCAT(S.LIQUIDATION_AFFECTATION_ID, S.EPCP, ':', CAST(S.REVERSE AS DECIMAL(15,2))) "
        "ORDER BY S.LIQUIDATION_AFFECTATION_ID, S.EPCP) FROM LIQUIDATION_SUR_MARCHE S)) "
        "FROM NOMENCLATURES_MARCHES N WHERE N.NOMENCLATURE_MARCHE_ID = 1"));
}

}  // namespace

// A rejected reversal gives back what it counted: charged to the procurement nomenclature, its lines
// raise the entry's rejected-reversal total; charged or not, the reversed liquidation's current
// assignment no longer counts it reversed (the forecast line of the entry only, the part given to a
// reassignment left as it is).
TEST_F(RecepRejets, ARejectedReversalGivesBackItsProcurementCounters) {
    struct Cas {
        const char* marche;
        const char* attendu;
    };
    // In both cases 9771O falls from 15 to 0 and 9772O keeps its 15. The difference is the total
    // of the entry: 15.00 when the reversal is charged to the nomenclature, 0.00 when it is not.
    for (const Cas& k : {Cas{"O", "15.00/0.00 9771N:0.00,9771O:0.00,9772O:15.00"},
                         Cas{"N", "0.00/0.00 9771N:0.00,9771O:0.00,9772O:15.00"}}) {
        SetUp();
        ReversementSurMarche(k.marche);
        JeuRefus j;
        // The reversal is the sole line of the set, so the mandate of Jeu(), which touches the
        // same procurement entry, cannot interfere with the figures.
        j.lignes = {R("RV", Reference("REVERSEM", "3", "0007"), 0, "7", "3")};
        auto depot = Deposer(*state, j);
        auto dm = Module(*state);
        ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
        const TResultatReceptionRejets r = dm->Receptionner([](std::int64_t) { return true; });
        ASSERT_EQ(r.issue, TIssueReceptionRejets::Receptionnee) << r.message.toStdString();
        EXPECT_EQ(CompteursReversement().toStdString(), k.attendu) << k.marche;
        EXPECT_EQ(Compte(QStringLiteral("SELECT COUNT(*) FROM ORDRES_REVERSEMENT WHERE ORDRE_REVERSEMENT_ID = 9701 AND "
                                        "REJET_ID IS NOT NULL")),
                  1);
        // Deletes in the order of the references: the split before its reversal, the reversal
        // before its order, the order before the rejection it points to, and the rejections before
        // their reception and slips.
        Base().Execute(QStringLiteral("DELETE FROM REVERSEMENT_SUR_MARCHE"));
        Base().Execute(QStringLiteral("DELETE FROM REVERSEMENTS"));
        Base().Execute(QStringLiteral("DELETE FROM ORDRES_REVERSEMENT"));
        Base().Execute(QStringLiteral("DELETE FROM REJETS"));
        Base().Execute(QStringLiteral("DELETE FROM RECEPTIONS WHERE ORIGINE = 'RJ'"));
        Base().Execute(QStringLiteral("DELETE FROM BORDEREAUX WHERE ORIGINE LIKE 'J%'"));
    }
}

// The viewer of the set: the amount in the amount format, the reason's label ("Autre motif" for a
// code without one, or none), the origin's label.
TEST_F(RecepRejets, TheViewerShowsTheReasonsAndOriginsLabels) {
    JeuRefus j;
    // The six lines cover the ways a reason can be found: "P" and "I" have a label, "Z" is not
    // among the reasons inserted below and the blank is no code at all, and these last two must
    // both give "Autre motif". The origins include RR and AE, which Jeu() does not use.
    j.lignes = {R("MD", QStringLiteral("BORDEREAU   12 MANDAT   345"), 1, "345", "12", "", "P"),
                R("RV", Reference("REVERSEM", "3", "0007"), 0, "7", "3", "", "Z"),
                R("RC", Reference("RECETTE", "5", "0033"), 0, "33", "5", "", " "),
                R("MX", QStringLiteral("EXTOURNE 4"), 0, "", "", "", "I"),
                R("RR", Reference("CERTIF", "", "10004", 25), 0, "", "", "10004", "I"),
                R("AE", Reference("ANNUL", "5", "0034"), 0, "34", "5", "", "I")};
    j.montant = "1234.5";
    // REPLACE and not INSERT, so the labels are those expected even if the codes are already in
    // the table. The doubled apostrophe is SQL's way of writing one inside a string.
    Base().Execute(QStringLiteral("REPLACE INTO MOTIFS_REJETS (MOTIF_REJET_ID, LIBELLE) VALUES "
                                  "('P', 'Pièce d''origine manquante'), ('I', 'Imputation Incorrecte')"));
    auto depot = Deposer(*state, j);
    auto dm = Module(*state);
    ASSERT_EQ(dm->Controler(depot->transfert.path()).message, QString());
    QStringList vues;
    // The rows are read after Controler and without any reception, since the viewer shows a set
    // before it is accepted. Joining the cells with a bar makes a missing or misplaced column
    // visible in the comparison.
    for (const auto& l : dm->LignesVisualisation()) vues << QStringList(l.begin(), l.end()).join(QLatin1Char('|'));
    const QString montant = TdmModeleModule::FormatMontant(M("1234.5"));
    // Guards the test itself: the file holds 1234.5000, and if the formatting gave that same text,
    // the comparison below could not tell a formatted amount from a raw one.
    EXPECT_NE(montant, QStringLiteral("1234.5000"));
    // AP and 6068 are the service and account that Ecrire puts on all its lines. The reference is
    // shown as received, with its inner blanks.
    EXPECT_EQ(vues, QStringList({"AP|6068|" + montant + "|BORDEREAU   12 MANDAT   345|Pièce d'origine manquante|Liquidation interne",
                                 "AP|6068|" + montant + "|REVERSEM  3         0007|Autre motif|Reversement",
                                 "AP|6068|" + montant + "|RECETTE   5         0033|Autre motif|Recettes",
                                 "AP|6068|" + montant + "|EXTOURNE 4|Imputation Incorrecte|Mandats d'extourne",
                                 "AP|6068|" + montant + "|" + Reference("CERTIF", "", "10004", 25) +
                                     "|Imputation Incorrecte|Reimputation Recettes",
                                 "AP|6068|" + montant + "|" + Reference("ANNUL", "5", "0034") +
                                     "|Imputation Incorrecte|Annulation de Recettes externes"}));
}
