// The external receipts' set over a small fixture: the college's posted external lines of an
// accounting receipt (one with an invoiced receivable and its credit note, one without receivable)
// and of a régisseur receipt; not sent: a pour ordre line and an accounting line not posted, and a
// posted line of an ordinary revenue. The set is read back by python's dbfread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/exceptions.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "ledrin/receipts/external/receipts_transfer.h"
#include "platform/dbf/dbf_error.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/file/testing/full_disk.h"

using namespace regrec_test;
using namespace qor::ledrin::external;

namespace {

// Runs the transfer against a real database and checks it from outside, in the folder, in
// TRANSFERTS_CG and in each line's TRANSFERT_CG_ID. The ids below tie the parts together: SetUp
// inserts the six lines under them and the tests read them back with Transfert. A run goes through
// Preparer, which numbers the lines inside an open transaction, then Terminer, which writes and
// commits. The tests cover a normal run with its repetition, a commit refused by a lock, a full
// disk and two runs at once. The last test leaves the database lines aside and counts the rules
// and texts of the rendered prints.
enum : long long {
    kFacture = 995101,     // accounting receipt 1, invoice F18-0042 of 2018, credit note 77, 30.00
    kSansCreance = 995102, // accounting receipt 1, no receivable, 12.50
    kRegie = 995103,       // régisseur receipt 12 of 05/06, 8.00
    kPourOrdre = 995104,   // pour ordre receipt, not posted
    kNonPoste = 995105,    // accounting receipt 2, not posted
    kOrdinaire = 995106,   // accounting receipt 1, not an external revenue
};

// The rows have fixed ids and live in a shared database, so SetUp clears before it inserts and
// TearDown removes them again. The test framework builds a new fixture object for each test, which
// gives each one its own connection and an empty folder. A test that needs a second workstation
// creates another Poste itself.
class TransfertExterne : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerRegie();
        Sql(QStringLiteral("DELETE FROM FICHES_ENCAISSEMENTS"));
        // With no 'ES' transfer left, the first one prepared by a test takes number 1, the value
        // expected in Numero() and in XENDK.
        Sql(QStringLiteral("DELETE FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'"));
        Sql(QStringLiteral("DELETE FROM RECETTES_EXT_RECEPTIONNEES WHERE RECETTE_EXT_RECEPT_ID = 995001"));
        // Sheet 3 is edited on 2018-06-10 while receipt 995001 was entered on 2018-06-08, so the
        // exported date shows that the sheet's date is taken and not the entry date. The time of
        // day does not appear in CRDATE.
        Sql(QStringLiteral("INSERT INTO FICHES_ENCAISSEMENTS (FICHE_ENCAISSEMENT_ID, ETABLISSEMENT_ID, DATE_EDITION, NUMERO, TYPE) "
                           "VALUES (996001, '0750002B', '2018-06-10 09:30:00', 3, 'FQE')"));
        // Receipt 995001 carries three lines, two external and one ordinary, so a selection made
        // by receipt instead of by line would send one too many. Receipt 995002 has no validation
        // date and its line has no sheet.
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                           "TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES (995001, 1, 2, %1, 'DUPONT', '2018-06-08', '2018-06-10'), "
                           "(995002, 2, 2, %1, 'NONPOSTE', '2018-06-01', NULL)")
                .arg(kBanque));
        Sql(QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL) "
                           "VALUES (991001, 991001, 7)"));
        // Entry and validation are one day apart here: CRDATE must come out as 2018-06-05, the
        // entry date, because this kind of receipt does not take the sheet's date.
        Sql(QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, COMPTE_CG_ID, "
                           "NUMERO, TIREUR, DATE_SAISIE, DATE_VALIDATION) VALUES (995003, 991001, 2, %1, 12, 'REGIE', "
                           "'2018-06-05', '2018-06-06')")
                .arg(kCaisse));
        Sql(QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, TIREUR, DATE_SAISIE) "
                           "VALUES (995004, '0750002B', 5, 'POUR ORDRE', '2018-06-02')"));
        Creance(995201, "18CB400000042", 100, 0, kCreances, "4");
        Sql(QStringLiteral("UPDATE CREANCES SET FACTURE = 'F18-0042', EXERCICE = 2018 WHERE CREANCE_ID = 995201"));
        // Credit note 77 is stored on this row and not on the receivable. The update that follows
        // ties the row to version 995201, the version named by the line kFacture.
        Sql(QStringLiteral("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, FACTURE, ETABLISSEMENT_ID, EXERCICE, "
                           "AVOIR) VALUES (995001, 'F18-0042', '0750002B', 2018, 77)"));
        Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET RECETTE_EXT_RECEPT_ID = 995001 WHERE VERSION_CREANCE_ID = 995201"));
        // Each row fills exactly one of the three receipt keys, and that key gives the line its
        // kind. FICHE_ETAB_ID decides whether the line counts as posted, RECETTE_EXTERNE whether
        // it is external.
        const QString l = QStringLiteral(
            "INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_COMPTABLE_ID, ENCAISSEMENT_VAVUV_ID, "
            "TROP_PERCU_ID, CREANCE_ID, VERSION_CREANCE_ID, COMPTE_CG_ID, MONTANT, RECETTE_EXTERNE, FICHE_ETAB_ID) VALUES ");
        // The arg calls fill the lowest remaining marker in turn, so their order must follow %1 to
        // %7. The last one, %7, serves all five lines that have no receivable.
        Sql(l + QStringLiteral("(%1, 995001, NULL, NULL, 995201, 995201, NULL, 30, 'O', '996001'), "
                               "(%2, 995001, NULL, NULL, NULL, NULL, %7, 12.5, 'O', '996001'), "
                               "(%3, NULL, 995003, NULL, NULL, NULL, %7, 8, 'O', '996001'), "
                               "(%4, NULL, NULL, 995004, NULL, NULL, %7, 4, 'O', NULL), "
                               "(%5, 995002, NULL, NULL, NULL, NULL, %7, 6, 'O', NULL), "
                               "(%6, 995001, NULL, NULL, NULL, NULL, %7, 9, 'N', '996001')")
                    .arg(kFacture)
                    .arg(kSansCreance)
                    .arg(kRegie)
                    .arg(kPourOrdre)
                    .arg(kNonPoste)
                    .arg(kOrdinaire)
                    .arg(kLiaison));
    }
    // The receipt lines go first because they refer to the transfers, sheets and receipts deleted
    // after them. In the same way the version's link is set to NULL before the row it points to is
    // deleted.
    void TearDown() override {
        Sql(QStringLiteral("DELETE FROM LIGNES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'"));
        Sql(QStringLiteral("DELETE FROM FICHES_ENCAISSEMENTS"));
        Sql(QStringLiteral("DELETE FROM TROP_PERCUS"));
        Sql(QStringLiteral("DELETE FROM ENCAISSEMENTS_COMPTABLES"));
        Sql(QStringLiteral("UPDATE VERSIONS_CREANCES SET RECETTE_EXT_RECEPT_ID = NULL WHERE VERSION_CREANCE_ID = 995201"));
        Sql(QStringLiteral("DELETE FROM RECETTES_EXT_RECEPTIONNEES WHERE RECETTE_EXT_RECEPT_ID = 995001"));
        NettoyerRegie();
    }
    // The set as dbfread reads it: each file's field names and its records.
    static QJsonObject Relire(const QString& dossier) {
        // The strict decoding makes dbfread raise on a byte it cannot decode, which ends the
        // script with an error code and fails the test. Values are turned into text with str, so
        // an amount of 30 is read as "30.0" and a date as "2018-06-10".
        const QString script = QStringLiteral(
            "import sys, json, dbfread\n"
            "out = {}\n"
            "for n in ('QORRCEXT.DBF', 'FHCREXT.DBF'):\n"
            "    t = dbfread.DBF(sys.argv[1] + '/' + n, char_decode_errors='strict')\n"
            "    out[n] = {'fields': [f.name for f in t.fields], 'records': [{k: str(v) for k, v in r.items()} for r in t]}\n"
            "print(json.dumps(out))\n");
        QProcess p;
        // With -c the script's first argument is the folder, hence sys.argv[1]. The interpreter at
        // this path must have the dbfread module installed.
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dossier});
        p.waitForFinished();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    static QStringList Noms(const QJsonArray& a) {
        QStringList r;
        for (const auto& v : a) r << v.toString();
        return r;
    }
    // A pending line has a NULL transfer id, which COALESCE turns into "0". The tests compare
    // against that text, or against the transfer's id read as text.
    static QString Transfert(long long ligne) {
        return Texte(QStringLiteral("SELECT COALESCE(TRANSFERT_CG_ID, 0) FROM LIGNES_ENCAISSEMENTS WHERE LIGNE_ENCAISSEMENT_ID = %1")
                         .arg(ligne));
    }
    // A file that cannot be opened gives empty bytes, and two such files would compare equal; the
    // check on open is what makes the test fail then.
    static QByteArray Octets(const QString& chemin) {
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
        return f.readAll();
    }
    Poste poste;
    QTemporaryDir dossier;
};

// The three runs depend on each other: the first empties the pending node, the second repeats the
// transfer made by the first, and the third finds nothing left to send.
TEST_F(TransfertExterne, SetReadBackWithOnlyPostedLines) {
    TdmEncaissementsTransfert dm(*poste.dm, College());
    // The tree: the college with its pending node.
    const auto arbre = dm.ConstruireArbre();
    // One establishment node followed by its pending node, and no past transfer since SetUp
    // deleted them.
    ASSERT_EQ(arbre.size(), 2u);
    EXPECT_EQ(arbre[1].numero, 0);
    qor::Currency total;
    EXPECT_EQ(dm.RechercherDetail(2, arbre[1], total).size(), 3u);
    // 30 + 12.5 + 8 = 50.5; the unsent lines of 4, 6 and 9 stay out of the total.
    EXPECT_EQ(total, *qor::Currency::parseDecimal(QStringLiteral("50.5")));

    TransfertEncaissements t(dm, true, QStringLiteral("0750002B"));
    ASSERT_TRUE(t.Preparer());
    EXPECT_EQ(t.Numero(), 1);
    t.Terminer(dossier.path());
    EXPECT_FALSE(poste.dm->InTransaction());
    // The listing is sorted by name, so FHCREXT comes before QORRCEXT, the reverse of the set's
    // own order. A visible temporary file left behind would also break the equality.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), (QStringList{QStringLiteral("FHCREXT.DBF"), QStringLiteral("QORRCEXT.DBF")}));

    const QJsonObject set = Relire(dossier.path());
    const QJsonObject ref = set[QStringLiteral("QORRCEXT.DBF")].toObject();
    EXPECT_EQ(Noms(ref[QStringLiteral("fields")].toArray()),
              (QStringList{QStringLiteral("XETSNUM"), QStringLiteral("XEANEX"), QStringLiteral("XENDK")}));
    const QJsonObject r0 = ref[QStringLiteral("records")].toArray().at(0).toObject();
    EXPECT_EQ(r0[QStringLiteral("XETSNUM")].toString(), QStringLiteral("0750002B"));
    EXPECT_EQ(r0[QStringLiteral("XEANEX")].toString(), QStringLiteral("2018"));
    EXPECT_EQ(r0[QStringLiteral("XENDK")].toString(), QStringLiteral("1"));

    const QJsonObject lignes = set[QStringLiteral("FHCREXT.DBF")].toObject();
    EXPECT_EQ(Noms(lignes[QStringLiteral("fields")].toArray()),
              (QStringList{QStringLiteral("ETSNUM"), QStringLiteral("CRDATE"), QStringLiteral("CFACTN"), QStringLiteral("CEXERCICE"),
                           QStringLiteral("CAVOIR"), QStringLiteral("CRMONT"), QStringLiteral("CRRESP"), QStringLiteral("CRNUM"),
                           QStringLiteral("HEDFQE")}));
    // By date, kind, then receipt: the régisseur receipt of the 5th, then the sheet of the 10th.
    const struct {
        // The régisseur line points to sheet 996001 in the fixture and is still expected with
        // sheet number 0, since the number goes out for accounting receipts alone. The two
        // accounting lines tie on date, kind and receipt, and are expected in the order of their
        // line ids. A line without a receivable gives an empty invoice and zeros for the year and
        // the credit note.
        const char *date, *facture, *exercice, *avoir, *montant, *tireur, *numero, *fiche;
    } attendu[] = {{"2018-06-05", "", "0", "0", "8.0", "REGIE", "12", "0"},
                   {"2018-06-10", "F18-0042", "2018", "77", "30.0", "DUPONT", "1", "3"},
                   {"2018-06-10", "", "0", "0", "12.5", "DUPONT", "1", "3"}};
    const QJsonArray recs = lignes[QStringLiteral("records")].toArray();
    ASSERT_EQ(recs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject r = recs.at(i).toObject();
        const auto& a = attendu[i];
        EXPECT_EQ(r[QStringLiteral("ETSNUM")].toString(), QStringLiteral("0750002B")) << i;
        EXPECT_EQ(r[QStringLiteral("CRDATE")].toString(), QString::fromLatin1(a.date)) << i;
        EXPECT_EQ(r[QStringLiteral("CFACTN")].toString(), QString::fromLatin1(a.facture)) << i;
        EXPECT_EQ(r[QStringLiteral("CEXERCICE")].toString(), QString::fromLatin1(a.exercice)) << i;
        EXPECT_EQ(r[QStringLiteral("CAVOIR")].toString(), QString::fromLatin1(a.avoir)) << i;
        EXPECT_EQ(r[QStringLiteral("CRMONT")].toString(), QString::fromLatin1(a.montant)) << i;
        EXPECT_EQ(r[QStringLiteral("CRRESP")].toString(), QString::fromLatin1(a.tireur)) << i;
        EXPECT_EQ(r[QStringLiteral("CRNUM")].toString(), QString::fromLatin1(a.numero)) << i;
        EXPECT_EQ(r[QStringLiteral("HEDFQE")].toString(), QString::fromLatin1(a.fiche)) << i;
    }
    // The lines sent carry the transfer; the others stay pending.
    const QString id = Texte(QStringLiteral("SELECT TRANSFERT_CG_ID FROM TRANSFERTS_CG WHERE ORIGINE = 'ES' AND NUMERO = 1 "
                                            "AND ETABLISSEMENT_ID = '0750002B'"));
    // The id is used again below to repeat the transfer, so the test stops here if there is none.
    ASSERT_FALSE(id.isEmpty());
    for (long long l : {kFacture, kSansCreance, kRegie}) EXPECT_EQ(Transfert(l), id) << l;
    for (long long l : {kPourOrdre, kNonPoste, kOrdinaire}) EXPECT_EQ(Transfert(l), QStringLiteral("0")) << l;

    // Done again with its number: the same bytes, no new transfer, nothing changed.
    QTemporaryDir reprise;
    // With attente false the lines are found by the transfer's id instead of by being pending, and
    // the given number 1 is written again rather than a new one taken.
    TransfertEncaissements r(dm, false, QStringLiteral("0750002B"), id.toLongLong(), 1);
    ASSERT_TRUE(r.Preparer());
    r.Terminer(reprise.path());
    // Whole files are compared, so the headers must match as well as the records.
    for (const QString& f : FichiersEncaissementsExternes())
        EXPECT_EQ(Octets(reprise.filePath(f)), Octets(dossier.filePath(f))) << f.toStdString();
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'")), 1);
    // Nothing pending is left: a new transfer has no line.
    TransfertEncaissements vide(dm, true, QStringLiteral("0750002B"));
    // Preparer has already opened its transaction when it finds no line. It rolls back by itself,
    // so the caller needs no Abandonner after false.
    EXPECT_FALSE(vide.Preparer());
    EXPECT_FALSE(poste.dm->InTransaction());
}

TEST_F(TransfertExterne, RefusedCommitLeavesNoFileAndTheLinesPending) {
    // The process id keeps two test programs running at once from blocking each other. Both
    // connections must use the same name, or the second would not see the lock held by the first.
    const QString verrou = QStringLiteral("qor_test_ext_%1").arg(QCoreApplication::applicationPid());
    Poste autre;
    autre.dm->SetLockName(verrou);
    poste.dm->SetLockName(verrou);
    // A wait of 1 makes Terminer give up soon, as the lock is not released until after it has
    // failed.
    poste.dm->SetLockTimeout(1);
    TdmEncaissementsTransfert dm(*poste.dm, College());
    TransfertEncaissements t(dm, true, QStringLiteral("0750002B"));
    ASSERT_TRUE(t.Preparer());
    // The lock is taken after Preparer has succeeded, so the refusal falls in Terminer, with the
    // number and the lines' ids already written in the open transaction.
    ASSERT_TRUE(autre.dm->PoserVerrou());  // another workstation's commit holds the lock
    EXPECT_THROW(t.Terminer(dossier.path()), std::exception);
    autre.dm->LibererVerrou();
    EXPECT_FALSE(poste.dm->InTransaction());
    // Hidden files are listed too, so that a temporary file with a dotted name would be noticed.
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    for (long long l : {kFacture, kSansCreance, kRegie}) EXPECT_EQ(Transfert(l), QStringLiteral("0")) << l;
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'")), 0);
    // An earlier set of the same names stays as it was.
    QFile ancien(dossier.filePath(QStringLiteral("QORRCEXT.DBF")));
    // Stands for one file of an earlier set. A run that renamed its files before the commit would
    // overwrite it.
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("ANCIEN");
    ancien.close();
    // The same object is prepared a second time: after a failed Terminer its transaction is gone
    // and Preparer starts a new one on the lines that are pending again.
    ASSERT_TRUE(t.Preparer());
    ASSERT_TRUE(autre.dm->PoserVerrou());
    EXPECT_THROW(t.Terminer(dossier.path()), std::exception);
    autre.dm->LibererVerrou();
    EXPECT_EQ(Octets(dossier.filePath(QStringLiteral("QORRCEXT.DBF"))), QByteArray("ANCIEN"));
    // The old file alone remains, with no FHCREXT.DBF beside it.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 1);
}

// On a disk without room for the set its transaction is never committed: the lines stay pending,
// no set is registered, nothing is left in the folder, and the failure reaches the caller.
TEST_F(TransfertExterne, OnAFullDiskNothingIsSentAndNoFileIsLeft) {
    qor::file::testing::FullDisk disque;
    // Where the small disk cannot be set up the test is skipped with the reason, and not counted
    // as failed.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    TdmEncaissementsTransfert dm(*poste.dm, College());
    TransfertEncaissements t(dm, true, QStringLiteral("0750002B"));
    ASSERT_TRUE(t.Preparer());
    // The dBase layer's failed write, which the wizard tells as its failure message.
    EXPECT_THROW(t.Terminer(disque.path()), qor::dbf::DbfError);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(disque.leftFiles(), QStringList());
    for (long long l : {kFacture, kSansCreance, kRegie}) EXPECT_EQ(Transfert(l), QStringLiteral("0")) << l;
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'")), 0);
}

TEST_F(TransfertExterne, TwoTransfersOfOneEstablishmentAtOnce) {
    TdmEncaissementsTransfert premier(*poste.dm, College());
    Poste autre;
    // Limits this connection's waits for InnoDB row locks to one second. The first transaction
    // stays open during the second Preparer, so a wait on its rows could not end otherwise.
    autre.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    TdmEncaissementsTransfert second(*autre.dm, College());
    TransfertEncaissements a(premier, true, QStringLiteral("0750002B"));
    ASSERT_TRUE(a.Preparer());
    // The second takes the same number while the first is open: refused, its transaction rolled back.
    TransfertEncaissements b(second, true, QStringLiteral("0750002B"));
    EXPECT_THROW(b.Preparer(), ENumeroTransfertPris);
    // The second run object still exists here, so the rollback comes from Preparer itself and not
    // from the destructor.
    EXPECT_FALSE(autre.dm->InTransaction());
    // The first run is not disturbed by the refusal and commits with its number, which leaves a
    // single transfer.
    a.Terminer(dossier.path());
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'ES'")), 1);
    EXPECT_NE(Transfert(kRegie), QStringLiteral("0"));
}

}  // namespace

namespace {

// Per page of a rendered print: the full-width horizontal rules and the texts.
struct PagesRendues {
    std::vector<int> regles;
    std::vector<QStringList> textes;
};

// Renders the report without printing it and sorts each page's elements. The width is that of a
// full rule, given by the caller because the two prints differ.
PagesRendues Rendre(qor::report::Report& etat, double largeur) {
    if (!qApp) {  // the texts are measured with the fonts
        // Qt keeps references to argc and argv for as long as the application object lives, so
        // they are static. The object is left in place for the rest of the process.
        static int argc = 1;
        static char nom[] = "test_receipts_transfer";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    const auto document = etat.render();
    PagesRendues r;
    for (int p = 0; p < document->pageCount(); ++p) {
        int regles = 0;
        QStringList textes;
        for (const qor::report::Element& e : document->page(p).elements) {
            // A horizontal rule has the same top and bottom, and a full one has the given width.
            // The tolerance of 0.01 absorbs rounding in the coordinates; shorter or vertical lines
            // are not counted.
            if (e.kind == qor::report::Element::Kind::Line && qAbs(e.rect.top() - e.rect.bottom()) < 0.01 &&
                qAbs(e.rect.width() - largeur) < 0.01)
                ++regles;
            if (e.kind == qor::report::Element::Kind::Text) textes << e.text;
        }
        r.regles.push_back(regles);
        r.textes.push_back(textes);
    }
    return r;
}

}  // namespace

// A long list holds 23 rows a page and a long report 38, the last row of a full page closing it with
// its rule, the summary's rule closing the last page.
TEST_F(TransfertExterne, LongPrintsCloseEachPageOnItsLastRow) {
    // Both sizes spill onto a second page with seven rows: 23 + 7 = 30 and 38 + 7 = 45.
    std::vector<LigneListe> lignes(30);
    std::vector<TEncTransfert> transferes(45);
    for (int i = 0; i < 45; ++i) {
        if (i < 30) {
            lignes[static_cast<std::size_t>(i)].tireur = QStringLiteral("TIREUR %1").arg(i + 1);
            lignes[static_cast<std::size_t>(i)].montant = qor::Currency::fromUnits(1);
        }
        transferes[static_cast<std::size_t>(i)].facture = QStringLiteral("F%1").arg(i + 1);
        transferes[static_cast<std::size_t>(i)].montant = qor::Currency::fromUnits(1);
    }
    // Each case pairs a print with its rule width, the text of the last row on page one and that
    // of the first row on page two.
    const struct {
        std::unique_ptr<qor::report::Report> etat;
        double largeur;
        QString dernierePremierePage, premiereSeconde;
    } cas[] = {{CreerListeEncaissements(lignes, true, QStringLiteral("0750002B"), QStringLiteral("COLLEGE")), 281,
                QStringLiteral("TIREUR 23"), QStringLiteral("TIREUR 24")},
               {CreerRapportTransfert(transferes, QStringLiteral("0750002B"), QStringLiteral("COLLEGE"), QDate(2018, 6, 15)),
                155, QStringLiteral("F38"), QStringLiteral("F39")}};
    for (const auto& c : cas) {
        const PagesRendues p = Rendre(*c.etat, c.largeur);
        // The checks below index pages 0 and 1, so a different page count has to stop the test.
        ASSERT_EQ(p.regles.size(), 2u) << c.dernierePremierePage.toStdString();
        EXPECT_EQ(p.regles[0], 1) << c.dernierePremierePage.toStdString();  // under the page's last row
        EXPECT_EQ(p.regles[1], 1) << c.dernierePremierePage.toStdString();  // the summary's
        // The search compares whole texts, so a row "TIREUR 2" does not pass for "TIREUR 23".
        EXPECT_TRUE(p.textes[0].contains(c.dernierePremierePage));
        EXPECT_TRUE(p.textes[1].contains(c.premiereSeconde));
    }
}
