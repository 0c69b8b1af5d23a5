// The reception of receivables: pupil sets written as the outside application writes them (any code
// page, any letter case), validated budget operations, the existing receivables and the overpayments
// they cause, and the recording, all or nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "ledrin/receivables/reception/receivable_reception.h"
#include "ledrin/receivables/reception/reception_report.h"
#include "platform/report/report_output.h"
#include "platform/report/document.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "platform/dbf/dbf_files.h"
#include "platform/dbf/dbf_table.h"

using namespace receivables_test;
using qor::Currency;
using qor::ledrin::receivables_reception::TdmAssistRecepCreance;
namespace rr = qor::ledrin::receivables_reception;
namespace dbf = qor::dbf;

namespace {

using Ligne = std::map<QString, QString>;

// A pupil set: FMEDK's establishment and number, FME's rows (by field name); travel sets carry
// FMEVOYA. `adr1`: the files carry FMEADR1 and FMEADR2 (else FMEADR).
struct Lot {
    // The set number matters to the tests that send several sets: 18102 follows 18101 without a
    // question, whereas 18103 right after 18101 is out of series. A test that records twice on the
    // same base has to move it on.
    QString eta = QString::fromLatin1(kCollege), notr = QStringLiteral("18101");
    std::vector<Ligne> lignes;
    bool adr1 = true;
    // Applies to both files. The accented letter in the default reference is a different byte in
    // CP850 and in CP1252, so reading it back correctly proves that the page was taken into
    // account.
    QString codePage = QStringLiteral("CP850");
    // Chooses between fme.dbf and FME.DBF, which are different names on a case-sensitive file
    // system.
    bool minuscules = true;
};

// A complete, acceptable row in which a test changes only what it is about. `type` is "C" for a
// constatation and "R" for a reconstatation, whose amount may be negative.
Ligne Eleve(const char* noet, const char* cl4, const char* montant, const char* type = "C", Ligne autres = {}) {
    Ligne l{{"FMEETA", QString::fromLatin1(kCollege)}, {"FMENOET", QString::fromLatin1(noet)},
            {"FMECL4", QString::fromLatin1(cl4)},      {"FMEMONT", QString::fromLatin1(montant)},
            {"FMETYPE", QString::fromLatin1(type)},    {"FMEANEX", QStringLiteral("18")},
            {"FMETRIM", QStringLiteral("3")},          {"FMEREF", QString::fromUtf8("DUPONT Léa")},
            {"FMERESP", QStringLiteral("M. DUPONT")},  {"FMEDIV", QStringLiteral("6A")},
            {"FMEADR1", QStringLiteral("1 RUE HAUTE")}, {"FMECLD", QStringLiteral("75001")},
            {"FMECOM", QStringLiteral("PARIS")}};
    // Applied last, so a key given by the test replaces the default of the same name, or adds a
    // field such as FMEVOYA that the default row leaves out.
    for (const auto& [k, v] : autres) l[k] = v;
    return l;
}

// Writes the pair of files that makes up a set, one FMEDK record and one FME record per row. The
// folder must exist already.
void ecrire(const QString& dossier, const Lot& lot) {
    using F = dbf::DbfField;
    {
        dbf::DbfTable dk({F{"FMEETA", 'C', 8, 0}, F{"FMENOTR", 'C', 6, 0}}, dbf::DbfLevel::DBase3, lot.codePage);
        const int r = dk.AppendRecord();
        dk.SetString(r, 0, lot.eta);
        dk.SetString(r, 1, lot.notr);
        dk.Save(dossier + (lot.minuscules ? "/fmedk.dbf" : "/FMEDK.DBF"));
    }
    // The declared widths and decimals are part of what the tests rely on: FMEMONT has 12
    // characters and 2 decimals, which the refusal of a third decimal refers to.
    std::vector<F> champs{F{"FMEETA", 'C', 8, 0},   F{"FMEVOYA", 'C', 4, 0},  F{"FMEPAY", 'C', 20, 0},
                          F{"FMENOET", 'C', 5, 0},  F{"FMEANEX", 'C', 2, 0},  F{"FMETRIM", 'C', 2, 0},
                          F{"FMECL4", 'C', 10, 0},  F{"FMEMONT", 'N', 12, 2}, F{"FMEREF", 'C', 40, 0},
                          F{"FMEDIV", 'C', 5, 0},   F{"FMERESP", 'C', 50, 0}, F{"FMECLD", 'C', 5, 0},
                          F{"FMECOM", 'C', 30, 0},  F{"FMETYPE", 'C', 1, 0},  F{"FMENOCT", 'N', 6, 0}};
    if (lot.adr1) {
        champs.push_back(F{"FMEADR1", 'C', 40, 0});
        champs.push_back(F{"FMEADR2", 'C', 40, 0});
    } else
        champs.push_back(F{"FMEADR", 'C', 40, 0});
    dbf::DbfTable t(champs, dbf::DbfLevel::DBase3, lot.codePage);
    for (const Ligne& l : lot.lignes) {
        const int r = t.AppendRecord();
        for (const auto& [nom, valeur] : l) {
            const int f = t.FieldIndex(nom);
            // A key without a column in this layout is dropped silently. This lets the default
            // row, which always has FMEADR1, be written to a file that carries FMEADR instead; it
            // also means that a misspelt field name in a test goes unnoticed.
            if (f < 0) continue;
            // Numeric fields take a number, not text. FMENOCT goes this way as well as the amount,
            // so its value must also parse as a decimal.
            if (t.Field(f).type == 'N')
                t.SetCurrency(r, f, Currency::parseDecimal(valeur).value());
            else
                t.SetString(r, f, valeur);
        }
    }
    t.Save(dossier + (lot.minuscules ? "/fme.dbf" : "/FME.DBF"));
}

// Each label begins with the establishment's number. The position in this list is what the reading
// returns as `index`, so the order matters to the catering annex test.
QStringList combo() {
    return {QStringLiteral("0750001A - LYCEE AGENCE"), QStringLiteral("0750002B - COLLEGE VOLTAIRE")};
}

class Reception : public ::testing::Test {
  protected:
    void SetUp() override {
        // Puts the base in its starting state before each test and yields the ids of the accounts
        // that the expectations refer to.
        comptes = PreparerBase();
        ASSERT_TRUE(dossier.isValid());
    }
    // Builds the module under test on the workstation given, so that two of them can work against
    // each other. Its callbacks capture the fixture, which must therefore outlive the module.
    std::unique_ptr<TdmAssistRecepCreance> module(Poste& p, qor::SessionContext ctx = College()) {
        auto m = std::make_unique<TdmAssistRecepCreance>(*p.dm, ctx);
        // The college's code has a trailing blank here, while the receivable numbers expected
        // below read 18CB without one.
        m->SetEtablissementsUtilisateur({{QString::fromLatin1(kAgence), QStringLiteral("A")},
                                         {QString::fromLatin1(kCollege), QStringLiteral("B ")}});
        // Warnings and questions are collected instead of shown. A test can then check not only
        // the text but also that nothing was said or asked.
        m->Avertir = [this](const QString& t) { avertissements << t; };
        m->Confirmer = [this](const QString& t) {
            questions << t;
            return reponse;
        };
        return m;
    }
    // Reads, checks, computes the overpayments and records a pupil set.
    bool recevoir(TdmAssistRecepCreance& m, const Lot& lot, const QString& sousDossier = QStringLiteral("lot")) {
        // Each set gets a folder of its own, so files from an earlier set cannot be picked up by
        // the next reading.
        const QString d = dossier.path() + QLatin1Char('/') + sousDossier;
        QDir().mkpath(d);
        ecrire(d, lot);
        const auto lu = m.lectureCreancesEleves(d, combo());
        // A refused reading ends here, before the checks and the recording, so `false` means that
        // this call has recorded nothing.
        if (!lu.ok) return false;
        // The order is that of the wizard: existing receivables are looked up first, the
        // overpayments are computed from what was found, and the recording comes last.
        m.VerifierCreancesExistantes(rr::Eleves);
        m.CalculerTropPercus(rr::Eleves);
        m.Enregistrer(rr::Eleves, lu.numero);
        return true;
    }
    Comptes comptes;
    Poste poste;
    QTemporaryDir dossier;
    QStringList avertissements, questions;
    bool reponse = true;
};

// Sums up the current versions, sorted by number, as number|pending|account|amount|version, with
// "-" for a version without an account. Archived versions are filtered out, so a test that must
// prove none was added has to count the table itself. The cast brings the amounts to two decimals.
QString creances() {
    return Texte(QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT_WS('|', C.NUMERO, C.EN_ATTENTE, COALESCE(V.COMPTE_CG_ID, '-'), "
        "CAST(V.MONTANT_TOTAL AS DECIMAL(10,2)), V.NO_VERSION) ORDER BY C.NUMERO SEPARATOR ' ; ') "
        "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N'"));
}

long long creanceDeNumero(const QString& numero) {
    return Entier(QStringLiteral("SELECT CREANCE_ID FROM CREANCES WHERE NUMERO = '%1'").arg(numero));
}

}  // namespace

// A fees set in CP850 with lower-case file names: a school-fees row received and outstanding, a row
// on an account not authorised received pending, a row on another account only listed.
TEST_F(Reception, FeesSetBuildsNumbersAccountsAndPendingState) {
    auto m = module(poste);
    Lot lot;
    // Four rows for four outcomes: 41191 is received normally, 411915 is received pending, 41192
    // is listed without being received, and the last, with FMEPAY filled in, is numbered in
    // another series.
    lot.lignes = {Eleve("00012", "41191", "120.50", "C", {{"FMENOCT", "7"}}), Eleve("00013", "411915", "80"),
                  Eleve("00014", "41192", "30"),
                  Eleve("00015", "41191", "45", "C", {{"FMEPAY", QStringLiteral("APPT 4            20")}})};
    ASSERT_TRUE(recevoir(*m, lot));
    // It is the 41192 row that makes this true. The same list asked about another kind answers no.
    EXPECT_TRUE(m->ExisteAutresElementsFinanciers(rr::Eleves));
    EXPECT_FALSE(m->ExisteAutresElementsFinanciers(rr::Recettes));
    EXPECT_TRUE(m->ContientCreanceEnAttente());
    // The expected numbers can be followed from the rows: 18CB110000123 holds pupil 00012 and ends
    // with quarter 3; the row with FMEPAY starts with 18CB12 instead of 18CB11. The pending
    // receivable has no account. There is nothing for pupil 00014. One arg() fills both
    // occurrences of %1.
    EXPECT_EQ(creances(), QStringLiteral("18CB110000123|N|%1|120.50|1 ; 18CB110000133|O|-|80.00|1 ; "
                                         "18CB120000153|N|%1|45.00|1")
                              .arg(comptes.frais));
    const auto id = creanceDeNumero(QStringLiteral("18CB110000123"));
    // Follows the fields of the row into three tables: year "18" stored as 2018, FMENOCT as the
    // constatation number, the accented reference read from CP850, and the set number on the
    // reception.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', C.NUMERO_ELEVE, C.TRIMESTRE_ID, C.EXERCICE, C.COMPTE_RECEPTIONNE, "
                                   "V.REFERENCE, V.CONSTATATION, V.DATE_PAIEMENT, R.ORIGINE, R.NUMERO) FROM CREANCES C "
                                   "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
                                   "JOIN RECEPTIONS R ON R.RECEPTION_ID = V.RECEPTION_ID WHERE C.CREANCE_ID = %1").arg(id)),
              QString::fromUtf8("00012|3|2018|41191|DUPONT Léa|7|2018-06-15|CE|18101"));
    EXPECT_TRUE(avertissements.isEmpty());
    // Not paid online: the end of the reception has nothing to add; paid online, the pupils are to be
    // sent to the service.
    EXPECT_TRUE(m->MessageTelepaiement(rr::Eleves).isEmpty());
    // Both flags are set before the message is expected, the establishment's and the account's.
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'O' WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET TELEPAIEMENT = 'O' WHERE COMPTE_CG_ID = %1").arg(comptes.frais));
    EXPECT_EQ(m->MessageTelepaiement(rr::Eleves), QString::fromUtf8("Vous devez transférer les créances vers le télépaiement."));
    EXPECT_TRUE(m->MessageTelepaiement(rr::Recettes).isEmpty());
    Sql(QStringLiteral("UPDATE ETABLISSEMENTS SET TELEPAIEMENT = 'N' WHERE ETABLISSEMENT_ID = '0750002B'"));
}

// The same set twice: the second reading stops with message 22 and stores nothing more. A set out of
// its series asks first; No stops it.
TEST_F(Reception, SetReceivedTwiceAndSeriesQuestion) {
    auto m = module(poste);
    Lot lot;
    lot.lignes = {Eleve("00012", "41191", "100")};
    ASSERT_TRUE(recevoir(*m, lot));
    // The folder differs and the set number does not, so the refusal rests on what was already
    // received, not on the path.
    EXPECT_FALSE(recevoir(*m, lot, QStringLiteral("encore")));
    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_EQ(avertissements.front(), poste.dm->GetMessageTexte(22));
    // A set already received is refused outright: the user is not asked whether to go on.
    EXPECT_TRUE(questions.isEmpty());
    lot.notr = QStringLiteral("18103");  // 18102 never received
    reponse = false;
    EXPECT_FALSE(recevoir(*m, lot, QStringLiteral("suivant")));
    EXPECT_EQ(questions.size(), 1);
    lot.notr = QStringLiteral("18102");
    // `reponse` is still false here, so this reception could not succeed if a question were asked;
    // the unchanged count below confirms it.
    EXPECT_TRUE(recevoir(*m, lot, QStringLiteral("bon")));
    EXPECT_EQ(questions.size(), 1);
    // 18101 and 18102 are stored; neither the repeated set nor 18103 has left a reception.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'CE'")), 2);
}

// Travel sets: each travel receivable of a pupil gets its own letter, counting the letters of the
// same reading; the next set goes on; a 24th letter on one prefix is refused with nothing stored.
TEST_F(Reception, TravelLettersCountThoseOfTheReading) {
    auto m = module(poste);
    Lot lot;
    // Three identical rows for one pupil: nothing but the letter can tell their receivables apart.
    for (int i = 0; i < 3; ++i) lot.lignes.push_back(Eleve("00012", "41191", "50", "C", {{"FMEVOYA", "ROME"}}));
    lot.lignes.push_back(Eleve("00077", "41191", "50", "C", {{"FMEVOYA", "ROME"}}));
    ASSERT_TRUE(recevoir(*m, lot));
    // Each item joins number, pending flag, trip and quarter: 18CB11000012A, O, ROME, and "-"
    // because no quarter is stored although the row carries one. The second pupil starts again at
    // A, so the letters are counted per prefix.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, EN_ATTENTE, NATURE, COALESCE(TRIMESTRE_ID, '-')) "
                                   "ORDER BY NUMERO) FROM CREANCES")),
              "18CB11000012AOROME-,18CB11000012BOROME-,18CB11000012COROME-,18CB11000077AOROME-");
    lot.notr = QStringLiteral("18102");
    lot.lignes.resize(1);
    ASSERT_TRUE(recevoir(*m, lot, QStringLiteral("deux")));
    // A, B and C were stored by the previous set, so the single row of this one goes on with D:
    // the letters in the base count as well as those of the reading.
    EXPECT_EQ(creanceDeNumero(QStringLiteral("18CB11000012D")) > 0, true);
    // 4 letters taken; 20 more rows would need a 24th.
    lot.notr = QStringLiteral("18103");
    // 4 + 20 = 24, one more than can be taken on a prefix.
    lot.lignes.assign(20, Eleve("00012", "41191", "50", "C", {{"FMEVOYA", "ROME"}}));
    const QString d = dossier.path() + QStringLiteral("/trop");
    QDir().mkpath(d);
    ecrire(d, lot);
    EXPECT_THROW(m->lectureCreancesEleves(d, combo()), qor::EQorError);
    // The refusal comes while reading, with some rows already processed, and must not leave a
    // partly filled list that could be recorded.
    EXPECT_TRUE(m->Liste().empty());
    // The four receivables of the first set and the one of the second.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 5);
}

// A fees set of an establishment that supports a catering annex goes to the annex: its receivables,
// its reception and its accounts.
TEST_F(Reception, CateringAnnexTakesTheSet) {
    auto m = module(poste);
    Lot lot;
    lot.eta = QString::fromLatin1(kAgence);
    // The row names the same establishment as FMEDK; a row that differs from its set is refused,
    // as another test shows.
    lot.lignes = {Eleve("00031", "41191", "60", "C", {{"FMEETA", QString::fromLatin1(kAgence)}})};
    // Upper-case names and CP1252, the opposite of the defaults, so both variants of the files are
    // read somewhere in this suite.
    lot.minuscules = false;
    lot.codePage = QStringLiteral("CP1252");
    const QString d = dossier.path() + QStringLiteral("/srh");
    QDir().mkpath(d);
    ecrire(d, lot);
    const auto lu = m->lectureCreancesEleves(d, combo());
    ASSERT_TRUE(lu.ok);
    // The index still points to the establishment written in the files, first in the list offered,
    // although the target checked next is the annex.
    EXPECT_EQ(lu.index, 0);
    EXPECT_TRUE(m->VersAnnexeSRH());
    EXPECT_EQ(m->EtablissementCible(), "0750003S");
    m->VerifierCreancesExistantes(rr::Eleves);
    m->Enregistrer(rr::Eleves, lu.numero);
    // Receivable and reception must both belong to the annex, and the account must be the annex's
    // own; a redirection of the receivables alone would show here.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', C.ETABLISSEMENT_ID, C.EN_ATTENTE, V.COMPTE_CG_ID, R.ETABLISSEMENT_ID) "
                                   "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID JOIN RECEPTIONS R "
                                   "ON R.RECEPTION_ID = V.RECEPTION_ID")),
              QStringLiteral("0750003S|N|%1|0750003S").arg(comptes.srh));
}

// Reconstatations on existing receivables, as a table: the new version, the collected amount, the
// overpayment.
TEST_F(Reception, ReconstatationsOnExistingReceivables) {
    // `total` and `realise` describe the receivable before the set arrives, the last three fields
    // what is expected afterwards. An empty `versions` means no receivable, an empty `tropPercu`
    // no overpayment.
    struct Cas {
        const char* quoi;
        const char* existant;  // "", "en cours", "attente", "annulee"
        int total, realise;
        const char* montant;
        const char* versions;  // current amount and version number
        int realiseApres;
        const char* tropPercu;
    };
    // Collected 90, reduced to 70: the version stays at 90 and 20 is overpaid. Collected 50,
    // reduced to 70: nothing is overpaid. A pending receivable is changed in place, still version
    // 1, and stops at 0 when 130 is taken from 100. A cancelled one restarts at 15 with nothing
    // collected when raised, and is left alone when reduced, the whole 15 being overpaid. Without
    // a receivable, 25 creates one and -25 is all overpayment.
    const Cas cas[] = {
        {"baisse au-delà du perçu", "en cours", 100, 90, "-30", "90.00|2", 90, "20.00"},
        {"baisse couverte", "en cours", 100, 50, "-30", "70.00|2", 50, ""},
        {"en attente, sur place", "attente", 100, 0, "-30", "70.00|1", 0, ""},
        {"en attente, sous zéro", "attente", 100, 0, "-130", "0.00|1", 0, ""},
        {"annulée, hausse", "annulee", 100, 40, "15", "15.00|2", 0, ""},
        {"annulée, baisse", "annulee", 100, 40, "-15", "100.00|1", 40, "15.00"},
        {"inexistante, baisse", "", 0, 0, "-25", "", 0, "25.00"},
        {"inexistante, hausse", "", 0, 0, "25", "25.00|1", 0, ""},
    };
    int lotNo = 18101;
    for (const Cas& c : cas) {
        // Every case inserts the same ids, so each one needs the base back in its starting state.
        PreparerBase();
        // Must be the very number the module works out for pupil 00012, account 41191 and quarter
        // 3, otherwise the reconstatation would not meet the inserted receivable.
        const QString numero = QStringLiteral("18CB110000123");
        if (*c.existant) {
            // Pending is a property of the receivable, whereas cancelled, in the next insertion,
            // is a property of the version.
            Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE, "
                               "MONTANT_REALISE, NUMERO_ELEVE) VALUES (990500, '%1', '1', '0750002B', '%2', 2018, %3, '00012')")
                    .arg(numero, QString::fromLatin1(std::string(c.existant) == "attente" ? "O" : "N"))
                    .arg(c.realise));
            Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, "
                               "NO_VERSION, ANNULEE, ARCHIVE, DATE_VERSION, REFERENCE) VALUES (990501, 990500, %1, %2, 1, '%3', "
                               "'N', '2018-01-10', 'DUPONT')")
                    .arg(comptes.frais)
                    .arg(c.total)
                    .arg(QString::fromLatin1(std::string(c.existant) == "annulee" ? "O" : "N")));
        }
        auto m = module(poste);
        Lot lot;
        lot.notr = QString::number(lotNo++);
        lot.lignes = {Eleve("00012", "41191", c.montant, "R")};
        ASSERT_TRUE(recevoir(*m, lot, QString::fromUtf8(c.quoi))) << c.quoi;
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', CAST(V.MONTANT_TOTAL AS DECIMAL(10,2)), V.NO_VERSION) FROM "
                                       "CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                                       "WHERE C.NUMERO = '%1'").arg(numero)),
                  QString::fromLatin1(c.versions))
            << c.quoi;
        // The collected amount is checked separately because raising a cancelled receivable resets
        // it: 40 becomes 0.
        EXPECT_EQ(Entier(QStringLiteral("SELECT MONTANT_REALISE FROM CREANCES WHERE NUMERO = '%1'").arg(numero)), c.realiseApres)
            << c.quoi;
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CAST(MONTANT AS DECIMAL(10,2))) FROM TROP_PERCUS")),
                  QString::fromLatin1(c.tropPercu))
            << c.quoi;
        if (*c.tropPercu) {
            // The drawer is the reference sent with the set, not the shorter one on the inserted
            // version.
            EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO, TIREUR) FROM TROP_PERCUS")), QString::fromUtf8("1DUPONT Léa"));
        }
    }
}

// A file whose rows are not what its layout says is refused with the fault named (file, row, value):
// a receivable of another establishment further down, an amount past its field's decimals, a control
// character in a debtor's name; nothing is loaded or stored.
TEST_F(Reception, ARowThatIsNotWhatItsLayoutSaysRefusesTheFile) {
    auto m = module(poste);
    // `refus` is the exact message expected. A null one selects the case whose file is altered
    // after being written.
    struct Cas {
        const char* quoi;
        Ligne autre;
        const char* refus;
    };
    const std::vector<Cas> cas{
        {"autre établissement plus bas", Eleve("00013", "41191", "80", "C", {{"FMEETA", QStringLiteral("0990001X")}}),
         "Le fichier FME.DBF du transfert, ligne 2, champ FMEETA : « 0990001X » n'est pas l'établissement du transfert."},
        {"plus de décimales que le champ", Eleve("00013", "41191", "80"), nullptr},
        {"caractère de contrôle", Eleve("00013", "41191", "80", "C", {{"FMERESP", QStringLiteral("M. DU\x01PONT")}}),
         "Le fichier FME.DBF du transfert, ligne 2, champ FMERESP : « M. DU?PONT » contient un caractère de contrôle."},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        Lot lot;
        lot.lignes = {Eleve("00012", "41191", "100"), c.autre};
        const QString d = dossier.path() + QStringLiteral("/ligne%1").arg(++n);
        QDir().mkpath(d);
        if (!c.refus) {
            // The field has two decimals: the cell is written with three, as a careless sender would.
            ecrire(d, lot);
            const QString fme = dbf::FindFileNoCase(d, QStringLiteral("FME.DBF"));
            QFile f(fme);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray octets = f.readAll();
            // The amount is right-justified in its 12 characters, so there are blanks before it to
            // overwrite. Only the second row holds 80.
            const qsizetype at = octets.indexOf("   80.00");
            ASSERT_GE(at, 0);
            // Eight bytes replace eight bytes. The records have a fixed length, so a longer cell
            // would shift all that follows and the file would be refused for another reason.
            octets.replace(at, 8, "  80.125");
            // Reading left the position at the end; without going back, the altered contents would
            // be appended. The size is unchanged, so nothing needs truncating.
            f.seek(0);
            f.write(octets);
            f.close();
        } else {
            ecrire(d, lot);
        }
        try {
            m->lectureCreancesEleves(d, combo());
            // Reached only when the reading raised nothing. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "lu";
        } catch (const qor::ETransfertInvalide& e) {
            if (c.refus) EXPECT_EQ(e.Message().toStdString(), c.refus);
            else
                EXPECT_EQ(e.Message().toStdString(),
                          "Le fichier FME.DBF du transfert, ligne 2, champ FMEMONT : « 80.125 » a plus de décimales que "
                          "le champ n'en admet (2).");
        }
        EXPECT_TRUE(m->Liste().empty());
    }
    // The counts cannot be negative, so a sum of 0 proves both tables empty with a single
    // comparison.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")) + Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")), 0);
}

// The checks read a pupil's receivable (100, 30 collected) and find the set's reduction of 30 leaves
// 40 to collect; then another workstation collects 70 on it and holds it while this one records. The
// recording waits, finds the receivable changed and is refused with nothing stored (never a version
// of 70 with 100 collected); run again, the reduction is an overpayment of 30.
TEST_F(Reception, ReceivableCollectedBetweenTheChecksAndTheRecording) {
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE, "
                       "MONTANT_REALISE, NUMERO_ELEVE) VALUES (990500, '18CB110000123', '1', '0750002B', 'N', 2018, 30, "
                       "'00012')"));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, NO_VERSION, "
                       "ANNULEE, ARCHIVE, DATE_VERSION, REFERENCE) VALUES (990501, 990500, %1, 100, 1, 'N', 'N', "
                       "'2018-01-10', 'DUPONT')")
            .arg(comptes.frais));
    auto m = module(poste);
    Lot lot;
    lot.lignes = {Eleve("00012", "41191", "-30", "R")};
    const QString d = dossier.path() + QStringLiteral("/reduction");
    QDir().mkpath(d);
    ecrire(d, lot);
    const auto lu = m->lectureCreancesEleves(d, combo());
    ASSERT_TRUE(lu.ok);
    m->VerifierCreancesExistantes(rr::Eleves);
    // 100 - 30 = 70 against 30 collected: 40 is left to collect and there is no overpayment. The
    // other workstation makes this finding out of date.
    EXPECT_FALSE(m->CalculerTropPercus(rr::Eleves));

    Poste autre;
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // The connection's id is read now because from the start of the thread on this connection is
    // busy recording.
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(poste.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    bool refuse = false;
    {
        // The update stays uncommitted inside this block, which keeps the row locked. Collected
        // goes from 30 to 100, but the change is only settled by the commit.
        qor::TransactionGuard encaissement(*autre.dm);
        qor::db::Run(autre.dm->MyConnection(),
                     QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = MONTANT_REALISE + 70 WHERE CREANCE_ID = 990500"));
        // The recording runs in a thread because it has to block on the lock while this thread
        // watches. Its exceptions are caught inside: one leaving the thread function would end the
        // whole program.
        std::thread t([&] {
            try {
                m->Enregistrer(rr::Eleves, lu.numero);
            } catch (const qor::EDBMAJDeadLock&) {
                refuse = true;
            } catch (const std::exception& erreur) {
                ADD_FAILURE() << erreur.what();
            }
        });
        // Waits until the server shows the recording held up on its locking read. Committing
        // earlier could let the recording start after the change, and the test would no longer
        // exercise the wait.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%FOR UPDATE%")));
        // The commit comes before the join. The thread is waiting for this very lock, so joining
        // first would leave each waiting for the other.
        encaissement.Commit();
        t.join();
    }
    // Written by the thread and read only after join(), which is what makes the plain bool
    // sufficient.
    EXPECT_TRUE(refuse);
    EXPECT_FALSE(poste.dm->InTransaction());
    // Still version 1 at 100: the refused recording has not applied its reduction to 70.
    EXPECT_EQ(creances(), QStringLiteral("18CB110000123|N|%1|100.00|1").arg(comptes.frais));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")) + Entier(QStringLiteral("SELECT COUNT(*) FROM TROP_PERCUS")),
              0);

    // The wizard run again: the checks now see what was collected.
    m->VerifierCreancesExistantes(rr::Eleves);
    EXPECT_TRUE(m->CalculerTropPercus(rr::Eleves));
    m->Enregistrer(rr::Eleves, lu.numero);
    // 100 - 30 = 70 is now below the 100 collected, so the new version stays at 100 and the
    // difference of 30 becomes the overpayment.
    EXPECT_EQ(creances(), QStringLiteral("18CB110000123|N|%1|100.00|2").arg(comptes.frais));
    EXPECT_EQ(Entier(QStringLiteral("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID = 990500")), 100);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CAST(MONTANT AS DECIMAL(10,2)) FROM TROP_PERCUS")), QStringLiteral("30.00"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// Bad sets: the message or the error, nothing stored, the error logged.
TEST_F(Reception, BadSetsStoreNothing) {
    auto m = module(poste);
    // A folder that does not exist and a folder without the files give two different messages. The
    // second check works because nothing has been written at the root of the temporary folder.
    EXPECT_EQ(m->ControlerDossier(dossier.path() + QStringLiteral("/absent")), poste.dm->GetMessageTexte(206));
    EXPECT_EQ(m->ControlerDossier(dossier.path()), poste.dm->GetMessageTexte(235));
    // `changer` spoils one thing in a set that is otherwise good, so the outcome can be put down
    // to that change.
    struct Cas {
        const char* quoi;
        std::function<void(Lot&)> changer;
        QString avertissement;  // empty: an error is raised
    };
    const std::vector<Cas> cas{
        {"FMENOTR non numérique", [](Lot& l) { l.notr = QStringLiteral("18A01"); }, QString()},
        {"FMETRIM non numérique", [](Lot& l) { l.lignes[0]["FMETRIM"] = QStringLiteral("T3"); }, QString()},
        {"autre établissement",
         [](Lot& l) {
             // Set and row are changed together. If only one were, the mismatch between the two
             // would be refused before the establishment itself was considered.
             l.eta = QStringLiteral("0990001X");
             l.lignes[0]["FMEETA"] = QStringLiteral("0990001X");
         },
         poste.dm->GetMessageTexte(19)},
        {"fichier sans ligne", [](Lot& l) { l.lignes.clear(); },
         QString::fromUtf8("Cette réception de créances ne comporte aucune créance.")},
    };
    int n = 0;
    for (const Cas& c : cas) {
        Lot lot;
        lot.lignes = {Eleve("00012", "41191", "100")};
        c.changer(lot);
        // The comparison further down is on the whole list, so warnings of the previous case must
        // not remain in it.
        avertissements.clear();
        const QString d = dossier.path() + QStringLiteral("/cas%1").arg(++n);
        QDir().mkpath(d);
        ecrire(d, lot);
        if (c.avertissement.isEmpty()) {
            // Emptied so that the last log line examined is the one of this reading.
            poste.log.clear();
            EXPECT_THROW(m->lectureCreancesEleves(d, combo()), std::exception) << c.quoi;
            // Fatal on purpose: back() on an empty log would be undefined behaviour.
            ASSERT_FALSE(poste.log.empty()) << c.quoi;
            EXPECT_TRUE(poste.log.back().texte.startsWith(
                QString::fromUtf8("LEDRIN : Erreur lors de la lecture des créances élèves à réceptionner : ")))
                << c.quoi;
        } else {
            // These two sets are refused with a warning and a plain result; the first two raise an
            // exception and are logged.
            EXPECT_FALSE(m->lectureCreancesEleves(d, combo()).ok) << c.quoi;
            EXPECT_EQ(avertissements, QStringList{c.avertissement}) << c.quoi;
        }
        EXPECT_TRUE(m->Liste().empty()) << c.quoi;
    }
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")) + Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")), 0);
}

// A write that fails halfway leaves nothing: no reception, no receivable.
TEST_F(Reception, FailedWriteRollsEverythingBack) {
    auto m = module(poste);
    Lot lot;
    lot.lignes = {Eleve("00012", "41191", "100"), Eleve("00013", "41191", "100")};
    const QString d = dossier.path() + QStringLiteral("/casse");
    QDir().mkpath(d);
    ecrire(d, lot);
    const auto lu = m->lectureCreancesEleves(d, combo());
    ASSERT_TRUE(lu.ok);
    m->VerifierCreancesExistantes(rr::Eleves);
    // Spoiled after the checks, so that only the database can object. The first entry is left
    // valid so that part of the recording can succeed before the failure and has to be undone.
    m->Liste()[1].Creance.Numero = QString(40, QLatin1Char('9'));  // too long for the column
    EXPECT_THROW(m->Enregistrer(rr::Eleves, lu.numero), std::exception);
    EXPECT_FALSE(poste.dm->InTransaction());
    // Versions are counted as well as receivables and receptions, so a row left in any of the
    // three tables would show.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")) + Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")) +
                  Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES")),
              0);
}

// Two users receive one set: the second recording is refused (message 240 on the wizard) and rolled back.
TEST_F(Reception, TwoUsersReceivingOneSet) {
    Poste autre;
    auto un = module(poste), deux = module(autre);
    Lot lot;
    lot.lignes = {Eleve("00012", "41191", "100")};
    const QString d = dossier.path() + QStringLiteral("/commun");
    QDir().mkpath(d);
    ecrire(d, lot);
    // Both readings take place before either recording, so neither can see the set as already
    // received. The second user can only be stopped while recording.
    const auto luUn = un->lectureCreancesEleves(d, combo());
    const auto luDeux = deux->lectureCreancesEleves(d, combo());
    ASSERT_TRUE(luUn.ok && luDeux.ok);
    un->VerifierCreancesExistantes(rr::Eleves);
    deux->VerifierCreancesExistantes(rr::Eleves);
    un->Enregistrer(rr::Eleves, luUn.numero);
    EXPECT_THROW(deux->Enregistrer(rr::Eleves, luDeux.numero), qor::EDBMAJDeadLock);
    // A transaction left open would keep its locks and hinder the first user.
    EXPECT_FALSE(autre.dm->InTransaction());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS")), 1);
}

namespace {

// A validated budget operation of the college (or `etab`), its id.
long long operation(long long id, const char* ecrcod, const QString& refecrit, const char* montant,
                    const char* etab = kCollege, long long compte = 990002) {
    // The operation is written as already validated, with state OK and a validation date. The four
    // texts are substituted in a single arg() call, so a percent sign inside one of them is not
    // taken for a placeholder.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, ECRCOD, MONTANT, REFECRIT, TRREF, "
                       "FGRSOC, ETAT_ECRITURE, DATE_VALIDATION, COMPTE_LIAISON_ID) VALUES (%1, '%2', '%3', %4, '%5', "
                       "'LOYER', 'SARL DURAND', 'OK', '2018-06-01', %6)")
            .arg(id)
            .arg(QString::fromLatin1(etab), QString::fromLatin1(ecrcod), QString::fromLatin1(montant), refecrit)
            .arg(compte));
    return id;
}

// Imitates the fixed layout of an order's reference: the slip number right-justified on 4
// characters and the order number on 6, padded with blanks rather than zeros.
QString ref(int bordereau, int ordre) {
    return QStringLiteral("RC       %1      %2").arg(bordereau, 4, 10, QLatin1Char(' ')).arg(ordre, 6, 10, QLatin1Char(' '));
}

}  // namespace

// Orders picked in the grid: the selected ones become receivables and are transferred; the one left
// out is offered again; the orders offered keep to the user's establishments.
TEST_F(Reception, OrdersPickedInTheGrid) {
    // Two orders of one slip, one on another slip with a different account, and one belonging to
    // the other establishment, which must not show up in the first reading.
    operation(990601, "RC", ref(12, 3), "100");
    operation(990602, "RC", ref(12, 4), "200");
    operation(990603, "RC", ref(13, 1), "300", kCollege, 990004);
    operation(990604, "RC", ref(14, 1), "400", kAgence, 990011);
    auto m = module(poste);
    ASSERT_TRUE(m->lectureCreancesRecRev(QStringLiteral("RC"), {QString::fromLatin1(kCollege)}));
    ASSERT_EQ(m->Liste().size(), 3u);
    // The number can be read back from the reference: 18CB2, then order 3 as 0003, slip 12 as 012,
    // and a final 0.
    EXPECT_EQ(m->Liste()[0].Creance.Numero, "18CB200030120");
    EXPECT_EQ(m->Liste()[0].Creance.Bordereau, 12);
    EXPECT_EQ(m->Liste()[0].Creance.Ordre, 3);
    EXPECT_TRUE(m->Liste()[2].Creance.EnAttente);  // 41194 is not authorised for the college's receptions
    // The entry between these two is left unticked on purpose; it is the one that has to be
    // offered again.
    m->Liste()[0].AReceptionner = true;
    m->Liste()[2].AReceptionner = true;
    m->VerifierCreancesExistantes(rr::Recettes);
    // Orders do not come from a numbered set, so the number is empty. No reception is attached to
    // the versions either, as checked below.
    m->Enregistrer(rr::Recettes, QString());
    // Sorted by number, not by id: order 1 of slip 13 comes before order 3 of slip 12.
    EXPECT_EQ(creances(), QStringLiteral("18CB200010130|O|-|300.00|1 ; 18CB200030120|N|%1|100.00|1").arg(comptes.divers));
    // The pending receivable counts too: its operation is transferred although it has no account
    // yet.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NOT NULL")), 2);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE RECEPTION_ID IS NULL")), 2);
    ASSERT_TRUE(m->lectureCreancesRecRev(QStringLiteral("RC"), {QString::fromLatin1(kCollege), QString::fromLatin1(kAgence)}));
    ASSERT_EQ(m->Liste().size(), 2u);
    // The operation of the other establishment comes first despite its higher id, so the list is
    // not in id order.
    EXPECT_EQ(m->Liste()[0].Creance.OperationBudgetaireID, 990604);
    EXPECT_EQ(m->Liste()[1].Creance.OperationBudgetaireID, 990602);
    EXPECT_FALSE(m->lectureCreancesRecRev(QStringLiteral("RV"), {QString::fromLatin1(kCollege)}));
    EXPECT_EQ(avertissements.back(), poste.dm->GetMessageTexte(346));
}

namespace {

// `avoir` 0 makes an invoice, any other value a credit note of that number. The amount is positive
// in both cases; it is the credit note that makes it a deduction. One id serves for the operation
// and for the received row.
void recetteExterne(long long id, const char* facture, int avoir, const char* montant) {
    operation(id, avoir ? "AE" : "RE", QStringLiteral("RE%1").arg(id), montant);
    Sql(QStringLiteral("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, OPERATION_BUDGETAIRE_ID, "
                       "ETABLISSEMENT_ID, EXERCICE, AVOIR, MONTANT, DEBITEUR, ADRESSE, CODE_POSTAL, VILLE) VALUES (%1, '%2', "
                       "%1, '0750002B', 2018, %3, %4, 'CLUB SPORTIF', '2 PLACE', '75002', 'PARIS')")
            .arg(id)
            .arg(QString::fromLatin1(facture))
            .arg(avoir)
            .arg(QString::fromLatin1(montant)));
}

}  // namespace

// External revenues: a credit note of 40 on an invoice of 100 of which 80 were collected gives an
// overpayment of 20 and a version of 80; with 50 collected a version of 60; an invoice and its
// credit note in one reception; an invoice received again only records its operation's transfer.
TEST_F(Reception, ExternalRevenuesAndCreditNotes) {
    struct Cas {
        int realise;
        const char* version;
        const char* tropPercu;
    };
    // 100 - 40 = 60. With 80 collected the version cannot go below 80, and 80 - 60 = 20 is
    // overpaid; with 50 collected, 60 stands and nothing is overpaid.
    for (const Cas& c : {Cas{80, "80.00|2", "20.00"}, Cas{50, "60.00|2", ""}}) {
        PreparerBase();
        recetteExterne(990701, "F2018-1", 0, "100");
        auto m = module(poste);
        ASSERT_TRUE(m->lectureCreancesRecettesExternesLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
        EXPECT_EQ(m->Liste()[0].Creance.Numero, "18CB400000010");
        m->VerifierCreancesExistantes(rr::RecettesExternes);
        m->Enregistrer(rr::RecettesExternes, QString());
        // Stands for the collection that took place between the two receptions.
        Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = %1").arg(c.realise));
        recetteExterne(990702, "F2018-1", 1, "40");
        recetteExterne(990703, "F2018-2", 0, "70");
        recetteExterne(990704, "F2018-2", 1, "10");
        ASSERT_TRUE(m->lectureCreancesRecettesExternesLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
        // Three and not four: the first invoice was taken by the previous recording and is not
        // offered again.
        ASSERT_EQ(m->Liste().size(), 3u);
        EXPECT_EQ(m->Liste()[0].Creance.Numero, "18CB400000010");  // the credit note takes its invoice's number
        EXPECT_EQ(m->Liste()[1].Creance.Numero, "18CB400000020");
        EXPECT_EQ(m->Liste()[2].Creance.Numero, "18CB400000020");
        // The credit note finds its invoice's receivable, as it must, and that does not count as
        // an already existing one. An invoice sent again does, as the end of this test shows.
        EXPECT_FALSE(m->VerifierCreancesExistantes(rr::RecettesExternes));
        // The condition asks whether the expected text is non-empty, that is whether an
        // overpayment is expected at all.
        EXPECT_EQ(m->CalculerTropPercus(rr::RecettesExternes), *c.tropPercu != 0);
        m->Enregistrer(rr::RecettesExternes, QString());
        // The second invoice ends at 70 - 10 = 60 in version 2: invoice and credit note of one
        // reception are applied one after the other, each with its own version.
        EXPECT_EQ(creances(), QStringLiteral("18CB400000010|N|%1|%2 ; 18CB400000020|N|%1|60.00|2")
                                  .arg(comptes.divers)
                                  .arg(QString::fromLatin1(c.version)));
        EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(CAST(MONTANT AS DECIMAL(10,2))) FROM TROP_PERCUS")),
                  QString::fromLatin1(c.tropPercu));
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NULL")), 0);
        // One reception per recording, however many entries each one contains.
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'CR'")), 2);
    }
    // The first invoice sent again: listed as existing, its receivable untouched, its operation taken.
    recetteExterne(990705, "F2018-1", 0, "100");
    // Removes the rows already received, so that only the invoice sent again remains to be read.
    // The receivables they created stay.
    Sql(QStringLiteral("DELETE FROM RECETTES_EXT_RECEPTIONNEES WHERE RECETTE_EXT_RECEPT_ID < 990705"));
    auto m = module(poste);
    ASSERT_TRUE(m->lectureCreancesRecettesExternesLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    EXPECT_TRUE(m->VerifierCreancesExistantes(rr::RecettesExternes));
    m->Enregistrer(rr::RecettesExternes, QString());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM CREANCES")), 2);
    // Nothing was created, yet the operation must be marked as transferred, otherwise the same
    // invoice would be offered at each reading.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NULL")), 0);
}

namespace {

// The operation's reference is the same for every call. That is what gives an invoice and its
// rectifications a single receivable number, their own numbers being all different.
void memoire(long long id, const char* nummem, const char* nature, const char* montant) {
    operation(id, *nature == 'M' ? "RM" : "AM", QStringLiteral("RM       0012      000034"), montant);
    Sql(QStringLiteral("INSERT INTO MEMOIRES_RECEPTIONNES (MEMOIRE_RECEPT_ID, OPERATION_BUDGETAIRE_ID, ETABLISSEMENT_ID, NUMERO, "
                       "NATURE, MONTANT, CLIENT, ADRESSE, CODE_POSTAL, VILLE, REFERENCE) VALUES (%1, %1, '0750002B', '%2', "
                       "'%3', %4, 'ASSOCIATION', '3 RUE', '75003', 'PARIS', 'CANTINE')")
            .arg(id)
            .arg(QString::fromLatin1(nummem), QString::fromLatin1(nature), QString::fromLatin1(montant)));
}

}  // namespace

// Invoices for services: an invoice and its rectification in one reception share one number, the
// rectification changing the receivable just created; a later rectification below what was collected
// leaves the collected amount and an overpayment; the invoice sent again is not received twice.
TEST_F(Reception, InvoicesForServicesAndTheirRectifications) {
    memoire(990901, "0001267", "M", "100");
    memoire(990902, "0001268", "R", "-30");
    auto m = module(poste);
    ASSERT_TRUE(m->lectureCreancesMemoiresLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    ASSERT_EQ(m->Liste().size(), 2u);
    // The 12 of the operation's reference appears in the number; 0001267 and 0001268 do not, which
    // is why both entries agree.
    EXPECT_EQ(m->Liste()[0].Creance.Numero, "18CB500012000");
    EXPECT_EQ(m->Liste()[1].Creance.Numero, "18CB500012000");
    // This is the validation date that the operation was given.
    EXPECT_EQ(m->Liste()[0].Creance.DateCreance, QDate(2018, 6, 1));
    EXPECT_FALSE(m->VerifierCreancesExistantes(rr::Memoires));
    EXPECT_FALSE(m->CalculerTropPercus(rr::Memoires));
    m->Enregistrer(rr::Memoires, QString());
    // The invoice creates version 1 at 100 and the rectification, applied in the same recording,
    // version 2 at 70.
    EXPECT_EQ(creances(), QStringLiteral("18CB500012000|N|%1|70.00|2").arg(comptes.divers));
    // The rectification's version keeps the id of the invoice it corrects, so both versions are
    // found under the first one.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES WHERE MEMOIRE_RECEPT_ID = 990901")), 2);
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 60"));
    memoire(990903, "0001269", "R", "-80");
    ASSERT_TRUE(m->lectureCreancesMemoiresLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    ASSERT_EQ(m->Liste().size(), 1u);
    m->VerifierCreancesExistantes(rr::Memoires);
    EXPECT_TRUE(m->CalculerTropPercus(rr::Memoires));
    // 70 - 80 = -10, and 60 had been collected: 60 - (-10) = 70. The overpayment can thus exceed
    // what was collected.
    EXPECT_EQ(m->Liste()[0].TropPercu, Currency::fromUnits(70));
    m->Enregistrer(rr::Memoires, QString());
    // The receivable is held at the 60 collected and does not follow the rectification below zero.
    EXPECT_EQ(creances(), QStringLiteral("18CB500012000|N|%1|60.00|3").arg(comptes.divers));
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(NUMERO, '|', CAST(MONTANT AS DECIMAL(10,2)), '|', TIREUR) FROM TROP_PERCUS")),
              "1|70.00|CANTINE");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'CM'")), 2);
    // The receptions of this kind are numbered one after the other, without any number supplied by
    // the sender.
    EXPECT_EQ(Entier(QStringLiteral("SELECT MAX(NUMERO) FROM RECEPTIONS WHERE ORIGINE = 'CM'")), 2);
}

// A negative rectification of a cancelled invoice for services: the overpayment the reception
// shows is the one recorded (the rectified amount, drawn on the reference), the cancelled receivable
// left as it was; a positive one on it changes nothing.
TEST_F(Reception, NegativeRectificationOfACancelledInvoiceIsRecordedAsTheOverpaymentShown) {
    memoire(990911, "0001270", "M", "100");
    auto m = module(poste);
    ASSERT_TRUE(m->lectureCreancesMemoiresLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    m->VerifierCreancesExistantes(rr::Memoires);
    m->CalculerTropPercus(rr::Memoires);
    m->Enregistrer(rr::Memoires, QString());
    // Cancelled directly in the base, on the current version only. The state to compare with is
    // taken after this, not before.
    Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE ARCHIVE = 'N'"));
    const QString avant = creances();
    const long long versions = Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES"));

    memoire(990912, "0001271", "R", "-25");
    memoire(990913, "0001272", "R", "10");
    ASSERT_TRUE(m->lectureCreancesMemoiresLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    ASSERT_EQ(m->Liste().size(), 2u);
    m->VerifierCreancesExistantes(rr::Memoires);
    EXPECT_TRUE(m->CalculerTropPercus(rr::Memoires));
    // Kept before the recording so that what was shown to the user is compared with what is
    // stored.
    const Currency montre = m->Liste()[0].TropPercu;
    EXPECT_EQ(montre, Currency::fromUnits(25));
    m->Enregistrer(rr::Memoires, QString());
    // A single row is expected: the positive rectification adds no overpayment. Credit note and
    // invoice numbers stay null, shown as "-".
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, '|', CAST(MONTANT AS DECIMAL(10,2)), '|', TIREUR, '|', "
                                   "COALESCE(AVOIR, '-'), '|', COALESCE(FACTURE, '-'))) FROM TROP_PERCUS")),
              "1|25.00|CANTINE|-|-");
    EXPECT_EQ(creances(), avant);
    // Needed besides the comparison above, which sees current versions only and would miss an
    // archived one.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM VERSIONS_CREANCES")), versions);
    // Both operations are taken, including that of the rectification that changes nothing.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE TRANSFERT_CG_ID IS NULL")), 0);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

namespace {

// Runs the pdftotext program, which must be installed. If it cannot run, the text is empty and the
// searches for expected words fail. simplified() reduces every run of blanks and line ends to one
// space, so a printed row can be searched as "F2018-9 100.00" whatever the column spacing.
QString textePdf(qor::report::Report& etat, const QString& chemin) {
    qor::report::writePdf(*etat.render(), chemin);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), chemin, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

qor::TEntetePage entete() {
    qor::TEntetePage e;
    e.academie = QStringLiteral("Paris");
    e.exercice = 2018;
    e.etablissementId = QString::fromLatin1(kCollege);
    e.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    e.dateTravail = QDate(2018, 6, 15);
    return e;
}

// Qt allows one application object per process, so the tests that print share it. argc and argv
// are static because QGuiApplication keeps referring to them for as long as it lives, and the
// object is deliberately never deleted.
void guiApp() {
    if (qApp) return;
    static int argc = 1;
    static char nom[] = "test_reception";
    static char* argv[] = {nom, nullptr};
    new QGuiApplication(argc, argv);
}

}  // namespace

// The prints of a reception read back by pdftotext: an invoice of 100 and its credit note of 40 listed
// as 100 and -40 with a total of 60; the pupils' overpayments with their total.
TEST_F(Reception, ReceptionPrintsReadBackByPdftotext) {
    guiApp();
    recetteExterne(990801, "F2018-9", 0, "100");
    recetteExterne(990802, "F2018-9", 1, "40");
    auto m = module(poste);
    ASSERT_TRUE(m->lectureCreancesRecettesExternesLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    // Neither checks nor recording are needed first: in mode 0 the print shows the list just as it
    // was read.
    auto lignes = rr::PreparerVisuCreances(*m, 0, rr::RecettesExternes);
    auto etat = rr::EditerVisuCreances(*lignes, 0, rr::RecettesExternes, entete());
    const QString texte = textePdf(*etat, dossier.path() + QStringLiteral("/liste.pdf"));
    // The invoice shows an empty credit note column, hence the amount directly after its number;
    // the credit note shows 1, then the negative amount. The total is 100 - 40.
    for (const char* attendu : {"CREANCES RECETTES EXTERNES RECEPTIONNEES", "F2018-9 100.00", "F2018-9 1 -40.00", "Total 60.00"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();

    // The base is reset under a module that is still open, and its next reading replaces the list.
    PreparerBase();
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE, MONTANT_REALISE, "
                       "NUMERO_ELEVE) VALUES (990500, '18CB110000123', '1', '0750002B', 'N', 2018, 90, '00012')"));
    Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, NO_VERSION) "
                       "VALUES (990501, 990500, %1, 100, 1)").arg(comptes.frais));
    Lot lot;
    lot.lignes = {Eleve("00012", "41191", "-30", "R")};
    const QString d = dossier.path() + QStringLiteral("/tp");
    QDir().mkpath(d);
    ecrire(d, lot);
    ASSERT_TRUE(m->lectureCreancesEleves(d, combo()).ok);
    m->VerifierCreancesExistantes(rr::Eleves);
    ASSERT_TRUE(m->CalculerTropPercus(rr::Eleves));
    auto tp = rr::PreparerTropPercus(*m, rr::Eleves);
    auto etatTp = rr::EditerTropPercus(*tp, rr::Eleves, entete());
    const QString texteTp = textePdf(*etatTp, dossier.path() + QStringLiteral("/tp.pdf"));
    // Former amount, collected, reconstatation and overpayment in that order: 100 - 30 = 70, and
    // 90 - 70 = 20.
    for (const char* attendu : {"TROP-PERCUS ELEVES", "DUPONT Léa 100.00 90.00 -30.00 20.00", "TOTAL 20.00"})
        EXPECT_TRUE(texteTp.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texteTp.toStdString();
}

// The receivables list rules the row at which 28 rows have printed, and that one only; the external
// revenues' list of a reception right-aligns every column but the establishment.
TEST_F(Reception, TheListRulesIts28thRowAndRightAlignsTheExternalRevenues) {
    guiApp();
    // Prints a list of `n` pupils and counts the line elements of all its pages. Nothing is
    // recorded, so each run can send the same set number again.
    const auto regles = [&](int n) {
        auto m = module(poste);
        Lot lot;
        // Pupil numbers run from 00100 upwards so that each row is distinct. The temporary behind
        // constData() lives until the end of the full expression, by which time Eleve has made its
        // own copy.
        for (int i = 0; i < n; ++i) lot.lignes.push_back(Eleve(QStringLiteral("%1").arg(100 + i, 5, 10, QLatin1Char('0')).toLatin1().constData(),
                                                               "41191", "10"));
        const QString d = dossier.path() + QStringLiteral("/regle%1").arg(n);
        QDir().mkpath(d);
        ecrire(d, lot);
        EXPECT_TRUE(m->lectureCreancesEleves(d, combo()).ok);
        auto lignes = rr::PreparerVisuCreances(*m, 0, rr::Eleves);
        EXPECT_EQ(lignes->rowCount(), n);
        const auto doc = rr::EditerVisuCreances(*lignes, 0, rr::Eleves, entete())->render();
        std::size_t traits = 0;
        for (int p = 0; p < doc->pageCount(); ++p)
            for (const auto& e : doc->page(p).elements)
                if (e.kind == qor::report::Element::Kind::Line) ++traits;
        return traits;
    };
    // The summary's line alone, then one rule more from the 28th row on.
    const auto vingtSept = regles(27);
    EXPECT_EQ(regles(28), vingtSept + 1);
    // With 29 rows the count must not rise again: this catches a rule that is switched on at the
    // 28th row and never hidden afterwards.
    EXPECT_EQ(regles(29), vingtSept + 1);

    recetteExterne(990801, "F2018-9", 0, "100");
    auto m = module(poste);
    ASSERT_TRUE(m->lectureCreancesRecettesExternesLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    auto lignes = rr::PreparerVisuCreances(*m, 0, rr::RecettesExternes);
    const auto doc = rr::EditerVisuCreances(*lignes, 0, rr::RecettesExternes, entete())->render();
    int vus = 0;
    for (const auto& e : doc->page(0).elements) {
        if (e.kind != qor::report::Element::Kind::Text) continue;
        // Also matches the total, which has the same text as the only amount and is right-aligned
        // like it.
        if (e.text == QStringLiteral("F2018-9") || e.text == QStringLiteral("100.00")) {
            EXPECT_TRUE(e.flags & Qt::AlignRight) << e.text.toStdString();
            ++vus;
        }
        if (e.text == QString::fromLatin1(kCollege)) {
            EXPECT_FALSE(e.flags & Qt::AlignRight);
        }
    }
    // Without this the loop would pass even if neither text had been found.
    EXPECT_GE(vus, 2);
}

// The last address sent for a pupil and a responsible person wins on every version of his receivables;
// another responsible person's versions keep theirs.
TEST_F(Reception, LastAddressSentWinsOnThePupilsVersions) {
    // Two older receivables of one pupil, with the same reference and address but different
    // responsible persons. The version's id is the receivable's plus 1.
    for (const auto& [id, responsable] : {std::pair{990560, "M. DUPONT"}, std::pair{990570, "MME DURAND"}}) {
        Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE, NUMERO_ELEVE) "
                           "VALUES (%1, 'ANCIENNE%1', '1', '0750002B', 'N', 2018, '00012')").arg(id));
        Sql(QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, MONTANT_TOTAL, NO_VERSION, REFERENCE, "
                           "DEBITEUR, ADRESSE_1, VILLE) VALUES (%1, %2, 10, 1, 'DUPONT Léa', '%3', '9 VIEILLE RUE', 'LYON')")
                .arg(id + 1)
                .arg(id)
                .arg(QString::fromLatin1(responsable)));
    }
    auto m = module(poste);
    Lot lot;
    // The default row names the first of the two persons and gives another address.
    lot.lignes = {Eleve("00012", "41191", "100")};
    ASSERT_TRUE(recevoir(*m, lot));
    // Checks the old version, not the new one: receiving a receivable has rewritten the address on
    // an earlier one.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', ADRESSE_1, CODE_POSTAL, VILLE) FROM VERSIONS_CREANCES WHERE "
                                   "VERSION_CREANCE_ID = 990561")),
              "1 RUE HAUTE|75001|PARIS");
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT_WS('|', ADRESSE_1, VILLE) FROM VERSIONS_CREANCES WHERE VERSION_CREANCE_ID = 990571")),
              "9 VIEILLE RUE|LYON");
}

// Within one set, the pupil's last line for a responsible person gives its address to every version of
// that person's, those the set makes before it included, the reference matched as the base compares it.
TEST_F(Reception, LastAddressInTheSetWinsOnTheVersionsItMade) {
    auto m = module(poste);
    Lot lot;
    // Rows of one trip, so that one pupil can have four receivables in a set. The first three are
    // for the same person and the third writes the reference in lower case; the fourth is for
    // someone else. The amounts differ so that each version can be recognised.
    lot.lignes = {Eleve("00012", "41191", "100", "C", {{"FMEVOYA", "ROME"}, {"FMEADR1", "1 RUE HAUTE"}}),
                  Eleve("00012", "41191", "50", "C", {{"FMEVOYA", "ROME"}, {"FMEADR1", "2 RUE BASSE"}}),
                  Eleve("00012", "41191", "20", "C", {{"FMEVOYA", "ROME"}, {"FMEADR1", "3 RUE NEUVE"},
                                                      {"FMEREF", QString::fromUtf8("dupont léa")}}),
                  Eleve("00012", "41191", "10", "C", {{"FMEVOYA", "ROME"}, {"FMEADR1", "4 AUTRE RUE"},
                                                      {"FMERESP", QStringLiteral("MME DURAND")}})};
    ASSERT_TRUE(recevoir(*m, lot));
    // 100, 50 and 20 all end with the address of the third row, the last one sent for that person,
    // despite its different letter case. The row of 10 keeps its own.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(V.MONTANT_TOTAL + 0, ' ', V.ADRESSE_1) ORDER BY V.MONTANT_TOTAL "
                                   "SEPARATOR ', ') FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID "
                                   "WHERE C.NUMERO_ELEVE = '00012'")),
              "10.0000 4 AUTRE RUE, 20.0000 3 RUE NEUVE, 50.0000 3 RUE NEUVE, 100.0000 3 RUE NEUVE");
}

// The state of the external revenues that already carry a litigation letter, printed before the
// reception changes them, and the captions and column titles of the other prints by kind.
TEST_F(Reception, StateOfReceivablesWithLettersAndEachKindsColumns) {
    guiApp();
    recetteExterne(990821, "F2018-21", 0, "100");
    auto m = module(poste);
    ASSERT_TRUE(m->lectureCreancesRecettesExternesLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    m->VerifierCreancesExistantes(rr::RecettesExternes);
    m->Enregistrer(rr::RecettesExternes, QString());
    // The same invoice sent again: its receivable exists, without any letter yet.
    recetteExterne(990822, "F2018-21", 0, "100");
    Sql(QStringLiteral("DELETE FROM RECETTES_EXT_RECEPTIONNEES WHERE RECETTE_EXT_RECEPT_ID = 990821"));
    ASSERT_TRUE(m->lectureCreancesRecettesExternesLEDRIN(QString::fromLatin1(kCollege), QStringLiteral("B")));
    m->VerifierCreancesExistantes(rr::RecettesExternes);
    // The receivable exists but its only row has a null litigation step, so it is skipped.
    EXPECT_EQ(rr::PreparerEtatCreances(*m)->rowCount(), 0);
    const long long creance = Entier(QStringLiteral("SELECT CREANCE_ID FROM CREANCES"));
    // IGNORE because step 1 may already be there with another label. The label expected in the
    // print is therefore read back below instead of being assumed.
    Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'Relance amiable')"));
    Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, DATE_EDITION) "
                       "VALUES (990823, %1, 1, '2018-06-01')").arg(creance));
    const QString lettre = Texte(QStringLiteral("SELECT LIBELLE FROM ETAPES_CONTENTIEUX WHERE ETAPE_CONTENTIEUX_ID = 1"));
    // The list is neither read nor checked again: the letter is found because this preparation
    // queries the base at each call.
    auto lignes = rr::PreparerEtatCreances(*m);
    ASSERT_EQ(lignes->rowCount(), 1);
    auto etat = rr::EditerEtatCreances(*lignes, entete());
    EXPECT_EQ(etat->documentName(), QStringLiteral("Etat creances"));
    EXPECT_EQ(etat->title(), QString::fromUtf8("Aperçu avant impression de l'état des créances."));
    const QString texte = textePdf(*etat, dossier.path() + QStringLiteral("/etat.pdf"));
    // "4 18CB400000010 100.00" is origin, number and global amount side by side. The invoice is
    // F2018-21, so the digits of the receivable's number are not copied from it. The letter's
    // label follows the second amount column.
    for (const QString& attendu :
         {QStringLiteral("ETAT DES CREANCES RECETTES EXTERNES (AVANT MODIFICATION)"), QStringLiteral("le 15/06/2018"),
          QStringLiteral("Compte"), QStringLiteral("Origine"), QString::fromUtf8("Numéro de"), QString::fromUtf8("la créance"),
          QStringLiteral("Montant global"), QString::fromUtf8("Nom du débiteur"), QString::fromUtf8("Date échéance"),
          QStringLiteral("Edition lettre"), QStringLiteral("4 18CB400000010 100.00"), QStringLiteral("CLUB SPORTIF"),
          QStringLiteral("100.00 ") + lettre})
        EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();

    // Each kind's titles: revenues without a type, external revenues already existing, invoices for
    // services with their rectification column; the captions of the list and of the overpayments.
    const struct {
        // The module still holds the external revenues read above, whatever the kind asked for.
        // Only captions and column titles are looked at, and these depend on mode and kind, not on
        // the rows.
        int mode, genre;
        std::vector<const char*> presents, absents;
    } cas[] = {
        {0, rr::Recettes, {"CREANCES RECETTES RECEPTIONNEES", "Montant de la recette", "Compte de créance"}, {"Type"}},
        {1, rr::RecettesExternes, {"NON TRAITEES (DEJA EXISTANTES)", "Montant de la recette externe", "Type"}, {}},
        {0, rr::Memoires, {"CREANCES RECETTES MEMOIRES RECEPTIONNEES", "Montant du mémoire", "ou du recti", "Recti"},
         {"Type"}},
    };
    for (const auto& c : cas) {
        auto l = rr::PreparerVisuCreances(*m, c.mode, c.genre);
        auto r = rr::EditerVisuCreances(*l, c.mode, c.genre, entete());
        EXPECT_EQ(r->title(), QString::fromUtf8("Aperçu avant impression de la visualisation des créances."));
        const QString t = textePdf(*r, dossier.path() + QStringLiteral("/liste.pdf"));
        for (const char* p : c.presents) EXPECT_TRUE(t.contains(QString::fromUtf8(p))) << p << "\n" << t.toStdString();
        // A word listed here must appear nowhere in the text, heading and rows included.
        for (const char* a : c.absents) EXPECT_FALSE(t.contains(QString::fromUtf8(a))) << a << "\n" << t.toStdString();
    }
    // The overpayments have not been computed for this list, so the print is judged on its caption
    // and titles only.
    auto tp = rr::PreparerTropPercus(*m, rr::Memoires);
    auto etatTp = rr::EditerTropPercus(*tp, rr::Memoires, entete());
    EXPECT_EQ(etatTp->title(), QString::fromUtf8("Aperçu avant impression des trop-perçus."));
    const QString texteTp = textePdf(*etatTp, dossier.path() + QStringLiteral("/tp.pdf"));
    for (const char* attendu : {"TROP-PERCUS RECETTES MEMOIRES", "Mémoire", "Rectif.", "Débiteur", "Trop Perçu", "Créance"})
        EXPECT_TRUE(texteTp.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texteTp.toStdString();
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}
