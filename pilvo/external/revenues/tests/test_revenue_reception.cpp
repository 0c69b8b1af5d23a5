// The reception of an adult-education application's external revenues: a zip of FACTURES.DBF and
// FACTURESC.DBF made by other tools (python3-dbf, Info-ZIP's zip, python's zipfile), checked whole
// before anything is stored; each line's state from the budget; the recording of the invoices and
// credit notes under one reception; two users receiving one zip at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/external/revenues/revenue_reception.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "support_external.h"

using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// FACTURES.DBF lines as python3-dbf writes them: ETSNUM, FACTN, AVOIR, FDATE, SERVICE, DOMAINE, ACTIVITE,
// COMPTE7, COMPTE4, FMONT, FDEB (address fields empty).
struct Ligne {
    // This is the establishment written on the line itself; the header's is Jeu::etab, and the
    // tests change one without the other.
    QString etab = QString::fromLatin1(kEtab), facture;
    // 0 makes the line an invoice. Another value is the number of a credit note on the invoice
    // named by facture, so the key of the first credit note on OLD1 reads "OLD1@1".
    int avoir = 0;
    QString service = QStringLiteral("FC"), domaine = QStringLiteral("STAGE"),
            compte = QStringLiteral("98661");
    // Kept as text up to the python script, which converts it for the two-decimal column.
    QString montant = QStringLiteral("100.00");
    QString debiteur = QStringLiteral("STAGIAIRE");
};
Ligne Facture(const char* n, const char* montant = "100.00") {
    Ligne l;
    l.facture = QString::fromLatin1(n);
    l.montant = QString::fromLatin1(montant);
    return l;
}
// The number n is that of the invoice concerned; the credit note's own number is av.
Ligne Avoir(const char* n, int av, const char* montant = "10.00") {
    Ligne l = Facture(n, montant);
    l.avoir = av;
    return l;
}

struct Jeu {
    // Has to be asked for, since the constructor below suppresses the implicit one; the empty set
    // and the sets filled field by field use it.
    Jeu() = default;
    Jeu(std::vector<Ligne> l, const QString& e = QString::fromLatin1(kEtab))
        : lignes(std::move(l)), etab(e) {}
    std::vector<Ligne> lignes;
    QString etab = QString::fromLatin1(kEtab);
    // Written to the header file, where the reception compares them with the session's exercise
    // and with the next expected number.
    int exercice = 2018, numero = 1;
    bool minuscules = false;  // the entries' names in lower case
    QStringList autres;       // further entries (written by python's zipfile: "../x", "/abs", "LISEZMOI.TXT")
    // Leaves FACTURESC.DBF out of the zip.
    bool sansEntete = false;
};

// The checks are EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
// returns a value. Error output is read when the exit code is not 0, to explain the failure.
QString Executer(const QString& programme, const QStringList& args) {
    QProcess p;
    p.start(programme, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The lines are read by position, l[0] to l[7], so their order must match the arrays built in
// Deposer. The activity and address fields stay empty, and the date and COMPTE4 are the same on
// each line. The file names come from the JSON, which is how lower-case entries are made.
const char* const kEcrire = R"(
import dbf, json, sys, datetime
d = json.loads(sys.argv[1]); dossier = sys.argv[2]
f = dbf.Table(dossier + '/' + d['factures'], 'ETSNUM C(8); FACTN C(13); AVOIR N(3,0); FDATE D; SERVICE C(10); DOMAINE C(10); '
              'ACTIVITE C(10); COMPTE7 C(10); COMPTE4 C(10); FMONT N(15,2); FDEB C(60); FADR C(60); FCDP C(5); FVIL C(40)',
              dbf_type='db3')
f.open(dbf.READ_WRITE)
for l in d['lignes']:
    f.append((l[0], l[1], l[2], datetime.date(2018, 3, 1), l[3], l[4], '', l[5], '4111', float(l[6]), l[7], '', '', ''))
f.close()
if d['entete']:
    e = dbf.Table(dossier + '/' + d['enteteNom'], 'XETSNUM C(8); XEANEX N(4,0); XENDK N(5,0)', dbf_type='db3')
    e.open(dbf.READ_WRITE)
    e.append((d['etab'], d['exercice'], d['numero']))
    e.close()
)";

// Adds entries to a finished zip. ZipInfo stores a name such as "../x" as given, whereas the zip
// command run with -j would reduce it to "x".
const char* const kAjouter = R"(
import zipfile, sys
z = zipfile.ZipFile(sys.argv[1], 'a')
for n in sys.argv[2:]:
    z.writestr(zipfile.ZipInfo(n), b'x')
z.close()
)";

// The zip of the set, in its own folder.
struct Depot {
    // Three separate folders: the DBF files, the zip, and the place where the reception unpacks.
    // Keeping the zip out of source means the listing of files to pack cannot pick it up.
    QTemporaryDir source, sortie, reception;
    QString zip;
};
// Writes the DBF files, zips them, then adds the extra entries. The result owns its temporary
// folders and deletes them when it goes, so the caller keeps it until the check and the reception
// are over.
std::unique_ptr<Depot> Deposer(const Jeu& jeu) {
    auto d = std::make_unique<Depot>();
    QJsonObject o;
    QJsonArray lignes;
    // The order of these values is the one the python script reads by position.
    for (const Ligne& l : jeu.lignes)
        lignes.append(
            QJsonArray{l.etab, l.facture, l.avoir, l.service, l.domaine, l.compte, l.montant, l.debiteur});
    o[QStringLiteral("lignes")] = lignes;
    o[QStringLiteral("factures")] =
        jeu.minuscules ? QStringLiteral("factures.dbf") : QStringLiteral("FACTURES.DBF");
    o[QStringLiteral("enteteNom")] =
        jeu.minuscules ? QStringLiteral("facturesc.dbf") : QStringLiteral("FACTURESC.DBF");
    o[QStringLiteral("entete")] = !jeu.sansEntete;
    o[QStringLiteral("etab")] = jeu.etab;
    o[QStringLiteral("exercice")] = jeu.exercice;
    o[QStringLiteral("numero")] = jeu.numero;
    Executer(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromUtf8(kEcrire),
              QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)), d->source.path()});
    // The expected messages quote this file name, so it cannot change here alone.
    d->zip = d->sortie.filePath(QStringLiteral("tessaly.zip"));
    // The files are passed with their full paths; -j drops the folders so that the entries have
    // bare names.
    QStringList args{QStringLiteral("-j"), QStringLiteral("-q"), d->zip};
    for (const QString& f : QDir(d->source.path()).entryList(QDir::Files)) args << d->source.filePath(f);
    Executer(QStringLiteral("zip"), args);
    if (!jeu.autres.isEmpty())
        Executer(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(kAjouter), d->zip} + jeu.autres);
    return d;
}

// Counts invoices and receptions together, so 0 means that not even the reception's own row
// remains. Credit notes are not counted.
long long Stockes() {
    return qor::db::ScalarInteger(
        Base(), QStringLiteral("SELECT (SELECT COUNT(*) FROM FACTURES_EXT WHERE ETABLISSEMENT_ID = "
                               "'0750086R') + (SELECT COUNT(*) FROM RECEPTIONS "
                               "WHERE ETABLISSEMENT_ID = '0750086R')"));
}

// "key state line" of every line.
std::string Etats(const TdmAssistRecepRecExt& dm) {
    QStringList v;
    for (const TObjFact& l : dm.Lignes()) v << l.Cle() + QLatin1Char(' ') + l.etat;
    return v.join(QLatin1Char('|')).toStdString();
}

class ReceptionRecettesExternes : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
};

}  // namespace

// Each refused set gives its message and stores nothing.
TEST_F(ReceptionRecettesExternes, RefusedSetsStoreNothing) {
    struct Cas {
        const char* nom;
        Jeu jeu;
        const char* message;
    };
    // A header that is in order, but without a single line.
    Jeu vide;
    Jeu autreEtab{{Facture("F1")}, QStringLiteral("0750999Z")};
    Jeu autreExercice{{Facture("F1")}};
    autreExercice.exercice = 2017;
    // The establishment has received nothing yet, so the next number is 1 and 2 leaves a gap.
    Jeu suivant{{Facture("F1")}};
    suivant.numero = 2;
    // The invoice is "F1" and the credit note is on "f1": the two count as the same piece despite
    // the letter case.
    Jeu meme{{Facture("F1"), Avoir("f1", 1)}};
    // "F1" and "f1" make the same key; the message names the later one and leaves F2 out.
    Jeu jumeaux{{Facture("F1"), Facture("f1"), Facture("F2")}};
    // The header names the right establishment here, so the refusal has to come from the check of
    // the lines.
    Ligne etrangere = Facture("F3");
    etrangere.etab = QStringLiteral("0750999Z");
    Jeu ligneEtrangere{{Facture("F1"), etrangere}};
    Jeu extra{{Facture("F1")}};
    extra.autres = {QStringLiteral("LISEZMOI.TXT")};
    // The next two names would lead outside the reception folder if they were joined to its path
    // or used as they stand.
    Jeu remonte{{Facture("F1")}};
    remonte.autres = {QStringLiteral("../x")};
    Jeu absolu{{Facture("F1")}};
    absolu.autres = {QStringLiteral("/tmp/abs.dbf")};
    Jeu sansEntete{{Facture("F1")}};
    sansEntete.sansEntete = true;
    const std::vector<Cas> cas = {
        {"empty", vide, "Ce transfert est vide."},
        {"other establishment", autreEtab, "Ce transfert ne concerne pas l'établissement."},
        {"other exercise", autreExercice, "Ce transfert ne concerne pas l'exercice."},
        {"number past the next", suivant, "Le précédent transfert n'a pas été réceptionné."},
        {"invoice and credit note on one piece", meme,
         "Vous devez modifier votre transfert : il comporte des avoirs et des factures se rapportant à la "
         "même pièce d'origine."},
        {"twin keys, letter case ignored", jumeaux,
         "Ce transfert comporte plusieurs lignes pour une même pièce : f1."},
        {"a line of another establishment", ligneEtrangere,
         "Ce transfert comporte des lignes d'un autre établissement : F3."},
        {"an extra entry", extra,
         "Le fichier de transfert tessaly.zip contient « LISEZMOI.TXT », qui n'est pas un fichier du "
         "transfert."},
        {"a climbing name", remonte,
         "Le fichier de transfert tessaly.zip contient « ../x », qui n'est pas un fichier du transfert."},
        {"an absolute name", absolu,
         "Le fichier de transfert tessaly.zip contient « /tmp/abs.dbf », qui n'est pas un fichier du "
         "transfert."},
        {"no header file", sansEntete, "Le fichier ZIP ne contient pas de fichier de recettes externes."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        auto depot = Deposer(c.jeu);
        // A new module for each set, so that the empty list checked below owes nothing to the
        // previous case.
        TdmAssistRecepRecExt dm(*poste.dm, Contexte());
        EXPECT_EQ(dm.ControleFichier(depot->zip, depot->reception.path()).toStdString(), c.message);
        EXPECT_TRUE(dm.Lignes().empty());
        EXPECT_EQ(Stockes(), 0);
        // Unpacked under its own name, the climbing entry would have landed beside the reception
        // folder.
        EXPECT_FALSE(QFileInfo::exists(QDir(depot->reception.path()).filePath(QStringLiteral("../x"))));
    }
    TdmAssistRecepRecExt dm(*poste.dm, Contexte());
    EXPECT_EQ(dm.ControleFichier(QStringLiteral("/nonexistent/t.zip"), QDir::tempPath()).toStdString(),
              "Le fichier choisi n'existe pas.");
}

// The lines' states A, I, B, P, C, E; the recording of the accepted ones; the same set again refused.
TEST_F(ReceptionRecettesExternes, StatesAndRecording) {
    // A first reception leaves an invoice on line 986501 and one charged to a reversal order.
    Sql(QStringLiteral(
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES "
        "(986601, '0750086R', 'RE', 1, 'O')"));
    // Three earlier invoices for the credit notes to refer to: OLD1 has a plain budget row, R100
    // has a row charged to a reversal order, and OLDM gets no row at all.
    Sql(QStringLiteral(
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, RECEPTION_ID, ETAT) "
        "VALUES "
        "(986701, '0750086R', 'OLD1', 500, 986601, 'V'), (986702, '0750086R', 'R100', 300, 986601, 'V'), "
        "(986703, '0750086R', 'OLDM', 50, 986601, 'V')"));
    Sql(QStringLiteral(
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, FACTURE_EXT_ID, MONTANT, "
        "RECETTE_EXTOURNE_ID) VALUES (986801, 986501, 986701, 500, NULL), (986802, 986501, 986702, 300, "
        "986901)"));
    Jeu jeu;
    // Reception 1 exists already, so 2 is the next number.
    jeu.numero = 2;
    // Also shows that entry names in lower case are accepted.
    jeu.minuscules = true;
    Ligne inconnu = Facture("F2");
    inconnu.service = QStringLiteral("ZZ");
    Ligne nonBudgetise = Facture("F3");
    nonBudgetise.domaine.clear();
    nonBudgetise.compte = QStringLiteral("98663");
    Ligne autreLigne = Avoir("OLD1", 2, "20.00");
    autreLigne.compte = QStringLiteral("98662");
    autreLigne.domaine.clear();
    jeu.lignes = {Facture("F1", "1234.56"),  inconnu,         nonBudgetise,
                  Avoir("OLD1", 1, "25.50"), autreLigne,      Avoir("R100", 1),
                  Avoir("OLDM", 1),          Avoir("NOPE", 1)};
    auto depot = Deposer(jeu);
    TdmAssistRecepRecExt dm(*poste.dm, Contexte());
    // The re-imputation check and the documents check of the opening: the invoices are validated but carried
    // by no order.
    EXPECT_EQ(dm.ControleLancement().toStdString(),
              "Vous devez valider et éditer toutes les factures en attente avant de réceptionner un nouveau "
              "transfert.");
    // The launch check above has just given a message, yet the file check passes: it does not
    // depend on the launch check.
    ASSERT_EQ(dm.ControleFichier(depot->zip, depot->reception.path()).toStdString(), "");
    // F1 has its budget line (A), F2 an unknown service (I) and F3 an account without budget line
    // (B). NOPE names no invoice, and OLDM an invoice without budget row: both are P. The first
    // credit note on OLD1 agrees with its invoice's line (A), the second does not (C). The invoice
    // of R100 is charged to a reversal order (E).
    EXPECT_EQ(Etats(dm), "F1@0 A|F2@0 I|F3@0 B|NOPE@1 P|OLD1@1 A|OLD1@2 C|OLDM@1 P|R100@1 E");
    EXPECT_TRUE(dm.AvoirsRejetes());
    EXPECT_TRUE(dm.AvoirsRattaches());
    // The argument tells whether the list has been printed: with rejected lines in the set, the
    // reception is held back until it has.
    EXPECT_EQ(dm.ControleRejets(false).toStdString(), "Vous devez éditer la liste des recettes externes.");
    EXPECT_EQ(dm.ControleRejets(true), QString());
    const auto reception = dm.Receptionner();
    EXPECT_EQ(
        Texte(
            QStringLiteral(
                "SELECT CONCAT(ORIGINE, ' ', NUMERO, ' ', CONFIRME) FROM RECEPTIONS WHERE RECEPTION_ID = %1")
                .arg(reception)),
        "RE 2 N");
    EXPECT_EQ(
        Texte(QStringLiteral(
                  "SELECT GROUP_CONCAT(CONCAT(F.NUMERO, ' ', F.ETAT, ' ', F.MONTANT, ' ', "
                  "COALESCE(RI.IMPUTATION_ID, '-')) "
                  "ORDER BY F.NUMERO SEPARATOR '|') FROM FACTURES_EXT F LEFT JOIN RECETTES_IMPUTATIONS RI ON "
                  "RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID WHERE F.RECEPTION_ID = %1")
                  .arg(reception)),
        "F1 A 1234.5600 986501|F2 M 100.0000 -|F3 M 100.0000 -");
    // Both credit notes of OLD1 on its invoice's line, the incoherent one included; the line's cancellations
    // moved once.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, ' ', RECETTE_IMPUTATION_ID, ' ', "
                                   "MONTANT, ' ', ETAT) ORDER BY NUMERO "
                                   "SEPARATOR '|') FROM AVOIRS_EXT WHERE RECEPTION_ID = %1")
                        .arg(reception)),
              "1 986801 25.5000 A|2 986801 20.0000 A");
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT ANNULATIONS_RECETTES FROM IMPUTATIONS WHERE IMPUTATION_ID = 986501")),
        "45.5000");
    qor::testing::ExpectBooksBalanced(Base());

    // The same zip again: its number was received.
    TdmAssistRecepRecExt encore(*poste.dm, Contexte());
    // The last number received is now 2, so the same set is behind and not ahead, which gives
    // another message than a gap does.
    EXPECT_EQ(encore.ControleFichier(depot->zip, depot->reception.path()).toStdString(),
              "Ce transfert a déjà été réceptionné.");
}

TEST_F(ReceptionRecettesExternes, OnlyRejectedCreditNotesCannotBeReceived) {
    auto depot = Deposer(Jeu{{Avoir("NOPE", 1), Avoir("NOPE", 2)}});
    TdmAssistRecepRecExt dm(*poste.dm, Contexte());
    // The file itself passes: a rejected credit note is a state of its line and not a reason to
    // refuse the set at this step.
    ASSERT_EQ(dm.ControleFichier(depot->zip, depot->reception.path()).toStdString(), "");
    EXPECT_EQ(dm.ControleRejets(true).toStdString(), "Ce transfert ne contient que des avoirs rejetés.");
    // Receptionner refuses by itself as well, so the rule holds even for a caller that has not
    // asked ControleRejets.
    EXPECT_THROW(dm.Receptionner(), qor::EDBMAJImpossible);
    EXPECT_EQ(Stockes(), 0);
}

// A database failure in the middle of the lines leaves nothing of the set.
TEST_F(ReceptionRecettesExternes, AFailureRollsEverythingBack) {
    auto depot = Deposer(Jeu{{Facture("F1"), Facture("F2")}});
    TdmAssistRecepRecExt dm(*poste.dm, Contexte());
    ASSERT_EQ(dm.ControleFichier(depot->zip, depot->reception.path()).toStdString(), "");
    // The callback runs inside Receptionner on the connection that does the recording, once the
    // reception's row is inserted. The failing query thus leaves work to undo, and the count of 0
    // includes that row.
    dm.SetAvantLignes(
        [&] { qor::db::Run(poste.dm->MyConnection(), QStringLiteral("SELECT * FROM TABLE_ABSENTE_986")); });
    EXPECT_ANY_THROW(dm.Receptionner());
    EXPECT_EQ(Stockes(), 0);
}

// Two users receive one zip at once: the second waits on the first's reception number, then is told.
TEST_F(ReceptionRecettesExternes, TwoUsersReceiveOneZipAtOnce) {
    // The credit note names an unknown invoice and is rejected, so a single invoice is to be
    // stored.
    auto depot = Deposer(Jeu{{Facture("F1"), Avoir("X", 1)}});
    Poste autre;
    TdmAssistRecepRecExt premier(*poste.dm, Contexte()), second(*autre.dm, Contexte());
    ASSERT_EQ(premier.ControleFichier(depot->zip, depot->reception.path()).toStdString(), "");
    // Both users check the zip before either records it, while its number is still free; a later
    // check would already refuse it. The second unpacks into a folder of his own.
    QTemporaryDir ailleurs;
    ASSERT_EQ(second.ControleFichier(depot->zip, ailleurs.path()).toStdString(), "");
    auto journal = qor::testing::TestDatabase::Instance().ConnectApp();
    // The fatal assertions stand above this line: one that returned early after it would skip the
    // reset at the end of the test.
    qor::TdmModeleModule::SetMainConnection(journal.get());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    QString refus;
    std::thread t;
    premier.SetAvantLignes([&] {
        // The thread is not joined in here: the second user waits for the first to commit, which
        // cannot happen before this callback returns.
        t = std::thread([&] {
            try {
                second.Receptionner();
            } catch (const qor::EDBMAJDeadLock& e) {
                refus = e.Message();
            } catch (const std::exception& e) {
                // An unexpected error is kept as text too, so the comparison below fails and shows
                // it.
                refus = QString::fromUtf8(e.what());
            }
        });
        // The second user must be seen blocked on his own insert of the reception before the first
        // goes on; otherwise the two might simply run one after the other.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, connexion,
                                                 QStringLiteral("%INSERT INTO RECEPTIONS%")));
    });
    premier.Receptionner();
    // The thread writes refus, so it has to be finished before the text is read.
    t.join();
    EXPECT_EQ(refus.toStdString(), "Un autre utilisateur est en train d'effectuer la même réception");
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'")),
              "1");
    // The second user's attempt left neither a reception nor a second F1.
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM FACTURES_EXT WHERE ETABLISSEMENT_ID = '0750086R'")),
              "1");
    // Done while journal is still alive, since the module was given a plain pointer to its
    // connection.
    qor::TdmModeleModule::SetMainConnection(nullptr);
    qor::testing::ExpectBooksBalanced(Base());
}
