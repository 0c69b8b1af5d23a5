// The receivables of a GRETA annex exported to a zipped dBase file and imported into another
// structure's general accounts, against the real server: the file as other tools read it, the
// import's numbers, accounts and invoice numbers, hostile archives, and two imports at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/file/testing/full_disk.h"
#include "platform/zip/zip_archive.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/receivables_transfer.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::wizards;

namespace {

// Standard error is appended after the whole of standard output, so the two never interleave and
// line counts on the output stay exact.
QString sortie(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(20000)) << programme.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Debian's interpreter, which holds python3-dbfread.
QString python() {
    // The system interpreter is tried by its full path first, since another python3 found earlier
    // on the PATH may lack the module.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Three establishments share the tests: 0760010X exports, 0760020Y receives, and 0760030Z is a
// second exporter or a receiver to be refused. Each test starts from empty receivables and
// receipts, so counts over whole tables are exact.
class Creances : public ::testing::Test {
protected:
    std::unique_ptr<qor::torvane::testing::Poste> poste;
    QTemporaryDir dossier;
    void SetUp() override {
        poste = std::make_unique<qor::torvane::testing::Poste>();
        // Rows are removed and inserted without regard to what refers to them. The checks come
        // back on at the end of the set-up, so the rows a test adds through creance() must name
        // existing accounts and establishments.
        sql("SET SESSION foreign_key_checks = 0");
        for (const char* t : {"EDITIONS_CONTENTIEUX", "VERSIONS_CREANCES", "CREANCES", "RECEPTIONS"})
            sql(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        // Accounts 97000 to 97999 are kept for this fixture, so clearing the range leaves the
        // other accounts of the base alone.
        sql("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID BETWEEN 97000 AND 97999");
        sql("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0760010X', '0760020Y', '0760030Z')");
        // The receipt letter matters beyond this insert: the receiver's A becomes the fourth
        // character of each imported number, as in 17CA200000010.
        sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, LETTRE_ENCAISSEMENTS, "
            "TYPE_STRUCTURE, TYPE_SRH) VALUES ('0760010X', 9710, 'GRETA EST', 'O', 'O', 'G', 3, 'N'), "
            "('0760020Y', 9720, 'GRETA UNI', 'O', 'O', 'A', 3, 'N'), ('0760030Z', 9730, 'GRETA OUEST', 'O', 'O', 'H', 3, 'N')");
        sql("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'Relance amiable'), "
            "(4, 'Autorisation poursuite')");
        // The accounts differ on purpose between the structures. 4111 exists in all three; 4112 is
        // subdivided in 0760020Y; 4999 exists only in the exporter. These are the cases that
        // decide whether an imported receivable gets its account or waits.
        sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, SUBDIVISION) VALUES "
            "(97001, '0760010X', '4111', 'N'), (97002, '0760010X', '4112', 'N'), (97003, '0760010X', '4999', 'N'), "
            "(97011, '0760020Y', '4111', 'N'), (97012, '0760020Y', '4112', 'O'), (97021, '0760030Z', '4111', 'N')");
        sql("SET SESSION foreign_key_checks = 1");
    }
    void sql(const QString& s) { poste->conn().Execute(s); }
    QString texte(const QString& s) { return poste->text(s); }

    // A receivable of the exporter: id, origin, year, account, total, collected, invoice.
    void creance(int id, const char* origine, int exercice, int compte, int total, int realise, const char* facture = nullptr,
                 const char* etab = "0760010X") {
        // The receivable goes in before its version, which refers to it. A null facture is stored
        // as SQL NULL, not as an empty string.
        db::Run(poste->conn(),
                "INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID, NUMERO, EN_ATTENTE, DATE_CREANCE, ORIGINE, EXERCICE, "
                "FACTURE, MONTANT_REALISE) VALUES (:id, :e, :n, 'N', '2017-02-03', :o, :x, :f, :r)",
                {{"id", id}, {"e", etab}, {"n", QString("17CG%1").arg(id)}, {"o", origine}, {"x", exercice},
                 {"f", facture ? db::Value(facture) : db::Value()}, {"r", realise}});
        // The one version takes the receivable's own id, so a test needs a single number to find
        // both rows.
        db::Run(poste->conn(),
                "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE, DEBITEUR, "
                "ADRESSE_1, CODE_POSTAL, VILLE, NO_VERSION) VALUES (:id, :id, :c, :t, :ref, 'STAGIAIRE', '1 RUE HAUTE', "
                "'76000', 'ROUEN', 1)",
                {{"id", id}, {"c", compte}, {"t", total}, {"ref", QString("REF %1").arg(id)}});
    }
    // Seven receivables, of which five belong in the file: the pupil's and the fully collected one
    // stay out. The last one, 25 with 5 collected, shows that a partial collection does not
    // exclude a receivable.
    void exporteur() {
        // This one has two litigation steps, 1 in March and 4 in May. The file has room for one
        // step per receivable, and the tests expect the later.
        creance(96001, "2", 2017, 97001, 100, 20);
        sql("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, DATE_EDITION) VALUES "
            "(96101, 96001, 1, '2017-03-01'), (96102, 96001, 4, '2017-05-06')");
        creance(96002, "2", 2017, 97002, 50, 0);              // subdivided in the receiver: pending
        creance(96003, "4", 2015, 97003, 80, 0, "000700");    // no such account there: pending
        creance(96004, "4", 2012, 97001, 30, 0, "000701");    // before 2014: the invoice number kept
        creance(96005, "1", 2017, 97001, 40, 0);              // a pupil's: not exported
        creance(96006, "2", 2017, 97001, 60, 60);             // collected: not exported
        creance(96007, "5", 2017, 97001, 25, 5);
    }
    // The checks are EXPECT and not ASSERT because googletest's ASSERT macros need a function
    // returning void, and this one returns the path of the zip.
    QString exporter(TdmAssistCreancesGRETA& m, const QString& etab = QStringLiteral("0760010X")) {
        EXPECT_TRUE(m.ExisteCreancesAExporter(etab));
        EXPECT_TRUE(m.Exporter(etab, dossier.path()));
        return dossier.filePath(NomZipCreances(etab));
    }
};

}  // namespace

TEST(CreancesRegles, IncrementsFacturesEtNomsDeFichier) {
    // The number is increased, then padded to six digits: 000700 plus 500 gives 001200, and 12
    // plus 0 gives 000012. Past six digits it grows instead of wrapping, so 999800 plus 500 gives
    // 1000300. Text that is not a number comes back unchanged.
    struct {
        const char* facture;
        std::int64_t increment;
        const char* attendu;
    } factures[] = {{"000700", 500, "001200"}, {"999800", 500, "1000300"}, {"12", 0, "000012"}, {"ABC", 5, "ABC"}};
    for (const auto& c : factures) EXPECT_EQ(IncrementerFacture(c.facture, c.increment), c.attendu) << c.facture;
    // An empty increment is accepted, as is any listed whole number up to 900000, the limit itself
    // included. A sign, a comma or a letter is refused.
    for (const char* bon : {"", "0", "900000", "123"}) EXPECT_TRUE(IncrementAccepte(bon)) << bon;
    for (const char* mauvais : {"900001", "-1", "1,5", "12a"}) EXPECT_FALSE(IncrementAccepte(mauvais)) << mauvais;

    QTemporaryDir d;
    // The files created here are empty, so acceptance can rest only on the name, the existence of
    // the file and the receiver's code, not on the contents.
    const auto fichier = [&](const QString& nom) {
        QFile f(d.filePath(nom));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return d.filePath(nom);
    };
    // A good name has 21 characters: 9 for Creances_, 8 for the code and 4 for .zip. The code in
    // it must differ from the receiver's, since a structure does not import its own file.
    EXPECT_TRUE(FichierImportAcceptable(fichier("Creances_0760010X.zip"), "0760020Y"));
    EXPECT_EQ(CodeDuFichier(d.filePath("Creances_0760010X.zip")), "0760010X");
    EXPECT_FALSE(FichierImportAcceptable(d.filePath("Creances_0760010X.zip"), "0760010X"));  // its own code
    EXPECT_FALSE(FichierImportAcceptable(fichier("Creances_0760010XX.zip"), "0760020Y"));    // 22 characters
    EXPECT_FALSE(FichierImportAcceptable(d.filePath("Creances_0760099Q.zip"), "0760020Y"));  // no such file
    EXPECT_FALSE(FichierImportAcceptable(fichier("Creances_0760010X.rar"), "0760020Y"));
    EXPECT_FALSE(FichierImportAcceptable(d.filePath("Creances_0760010X.zip"), ""));
}

TEST_F(Creances, ExportLuParDbfreadEtZipinfo) {
    exporteur();
    TdmAssistCreancesGRETA m(*poste->dm);
    m.PreparerEtablissements(true);
    // An exact count: one more establishment in the base that this query selects would break it.
    EXPECT_EQ(m.qrEtablissement.RecordCount(), 3);
    EXPECT_FALSE(m.ExisteCreancesAExporter("0760030Z"));
    const QString zip = exporter(m);
    EXPECT_EQ(QFileInfo(zip).fileName().size(), 21);
    // The dBase file is written in the transfer work folder before it is zipped, and must be gone
    // once the zip exists.
    EXPECT_FALSE(QFile::exists(QDir(poste->dm->GetRepTransfertTemp()).filePath(kFichierCreances)));

    const QString info = sortie("zipinfo", {"-v", zip});
    EXPECT_TRUE(info.contains("central directory contains 1 entry.")) << info.toStdString();
    EXPECT_EQ(info.count("Central directory entry #"), 1);
    EXPECT_TRUE(info.contains("CREANCES_EXP.dbf"));
    EXPECT_TRUE(info.contains(QRegularExpression("compression method: +deflated"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("file security status: +not encrypted")));
    EXPECT_TRUE(info.contains(QRegularExpression("length of filename: +16 characters")));
    // With the 16-character name checked above, this confirms that the entry carries no folder.
    EXPECT_FALSE(info.contains("/CREANCES_EXP.dbf"));

    QTemporaryDir lu;
    // The table is read by a separate library, so an error shared by the project's own writer and
    // reader could not hide.
    zip::ExtractFiles(zip, lu.path());
    // The version is printed first for a reason: it puts a line break before the first field, and
    // the counts below look for a line break followed by F or R.
    const QString script = QStringLiteral(
        "import dbfread, sys\n"
        "t = dbfread.DBF(sys.argv[1], load=True)\n"
        "print(t.dbversion)\n"
        "for f in t.fields: print('F', f.name, f.type, f.length, f.decimal_count)\n"
        "for r in t.records: print('R', r['EXERCICE'], r['ORIGINE'], r['ATTENTE'], r['NUMCPTE'], r['FACTURE'], r['MTOTAL'], "
        "r['MREALISE'], r['CONTENT'], r['DATECON'], r['CPOSTAL'])\n");
    const QString dbf = sortie(python(), {"-c", script, lu.filePath(kFichierCreances)});
    ASSERT_TRUE(dbf.contains("F EXERCICE N 15 0")) << dbf.toStdString();
    // Each entry gives name, type, length and decimals as dbfread prints them. Together with the
    // count of 16, the list leaves no room for an extra field.
    const char* champs[] = {"F EXERCICE N 15 0", "F DATECRE D 8 0", "F ORIGINE C 1 0",  "F ATTENTE C 1 0",
                            "F NUMCPTE C 10 0",  "F FACTURE C 13 0", "F MTOTAL N 19 3",  "F MREALISE N 19 3",
                            "F REFERENC C 30 0", "F DEBITEUR C 40 0", "F ADR1 C 40 0",    "F ADR2 C 40 0",
                            "F CPOSTAL C 5 0",   "F VILLE C 30 0",   "F CONTENT N 15 0", "F DATECON D 8 0"};
    EXPECT_EQ(dbf.count("\nF "), 16);
    for (const char* c : champs) EXPECT_TRUE(dbf.contains(c)) << c << "\n" << dbf.toStdString();
    // Seven receivables less the pupil's and the collected one.
    EXPECT_EQ(dbf.count("\nR "), 5) << dbf.toStdString();
    // The two spaces after 4111 surround an empty invoice number. Step 4 with its May date is
    // there, not step 1 from March.
    EXPECT_TRUE(dbf.contains("R 2017 2 N 4111  100.0 20.0 4 2017-05-06 76000")) << dbf.toStdString();
    // Without any litigation step the file holds 0 and a blank date, which dbfread returns as
    // None.
    EXPECT_TRUE(dbf.contains("R 2015 4 N 4999 000700 80.0 0.0 0 None 76000"));
}

TEST_F(Creances, ImportNumerosComptesFacturesEtRefus) {
    exporteur();
    TdmAssistCreancesGRETA m(*poste->dm);
    const QString zip = exporter(m);
    // Opening returns an empty string on success and a message otherwise. It comes before the
    // invoice check and the import, neither of which is given the zip's path.
    ASSERT_EQ(m.OuvrirFichierImport(zip), "");
    EXPECT_EQ(m.ControlerNumerosFacture("0760020Y", 500), "");
    m.Importer("0760020Y", "0760010X", 500, false);
    EXPECT_FALSE(QFile::exists(QDir(poste->dm->GetRepTransfertTemp()).filePath(kFichierCreances)));

    // One line per receivable. CONCAT_WS skips NULL arguments, which would shift the later
    // columns, so each column that may be NULL is replaced by a dash. The left join on the
    // accounts keeps the pending receivables, which have no account yet.
    const QString lignes = texte(
        "SELECT GROUP_CONCAT(CONCAT_WS('|', C.NUMERO, C.ORIGINE, C.EN_ATTENTE, COALESCE(G.NUMERO, '-'), C.COMPTE_RECEPTIONNE, "
        "COALESCE(C.FACTURE, '-'), V.MONTANT_TOTAL, C.MONTANT_REALISE, COALESCE(NULLIF(V.VILLE, ''), '-'), "
        "COALESCE(C.NUMERO_SAISIE, '-'), V.NO_VERSION, R.ORIGINE, R.ETAB_ORIGINE) ORDER BY C.NUMERO SEPARATOR '\\n') "
        "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID LEFT JOIN COMPTES_CG G ON "
        "G.COMPTE_CG_ID = V.COMPTE_CG_ID JOIN RECEPTIONS R ON R.RECEPTION_ID = V.RECEPTION_ID "
        "WHERE C.ETABLISSEMENT_ID = '0760020Y'");
    // A number is the year, C, the receiver's letter, the origin and a counter going up by ten.
    // The counter follows the origin and not the year: the 2015 receivable of origin 4 takes 10
    // and the 2012 one takes 20, while origins 2 and 5 each start at 10. Invoice 000700 becomes
    // 001200, but 000701 stays because it dates from before 2014. The two pending rows show no
    // account but keep the exporter's account number beside it. The town is empty for origin 2
    // only.
    EXPECT_EQ(lignes.toStdString(),
              "12CA400000020|4|N|4111|4111|000701|30.0000|0.0000|ROUEN|-|1|FG|0760010X\n"
              "15CA400000010|4|O|-|4999|001200|80.0000|0.0000|ROUEN|-|1|FG|0760010X\n"
              "17CA200000010|2|N|4111|4111|-|100.0000|20.0000|-|-|1|FG|0760010X\n"
              "17CA200000020|2|O|-|4112|-|50.0000|0.0000|-|-|1|FG|0760010X\n"
              "17CA500000010|5|N|4111|4111|-|25.0000|5.0000|ROUEN|-|1|FG|0760010X");
    // Of the two steps recorded at the exporter, only the one carried by the file arrives.
    EXPECT_EQ(texte("SELECT CONCAT(E.ETAPE_CONTENTIEUX_ID, ' ', E.DATE_EDITION) FROM EDITIONS_CONTENTIEUX E JOIN CREANCES C "
                    "ON C.CREANCE_ID = E.CREANCE_ID WHERE C.ETABLISSEMENT_ID = '0760020Y'"),
              "4 2017-05-06");
    EXPECT_TRUE(m.ImportDejaEffectue("0760020Y", "0760010X"));
    EXPECT_TRUE(m.ExisteCreancesEnAttente("0760020Y"));

    // A second import of the same file is refused, and so is a receiver still holding pending ones.
    ASSERT_EQ(m.OuvrirFichierImport(zip), "");
    // Gives back the refusal's text, or an empty string if the import went through. Any other
    // exception escapes and fails the test, so an unexpected error cannot pass for a refusal.
    const auto refus = [&](const QString& recepteur) {
        try {
            m.Importer(recepteur, "0760010X", 0, false);
        } catch (const EDBRemonter& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(refus("0760020Y"), "Une importation des créances de l'établissement 0760010X a déjà été effectuée.");
    // This receiver has never imported from 0760010X, so the earlier refusal cannot apply; its one
    // pending receivable is what stops the import.
    creance(96201, "2", 2017, 97021, 10, 0, nullptr, "0760030Z");
    sql("UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID = 96201");
    EXPECT_TRUE(refus("0760030Z").startsWith("Vous devez traiter les créances en attente"));
    // A receiver without a one-letter receipt letter cannot number them.
    sql("UPDATE CREANCES SET EN_ATTENTE = 'N' WHERE CREANCE_ID = 96201");
    // The pending receivable has just been released, otherwise its refusal would come in place of
    // this one. Both an empty letter and two letters must be refused.
    for (const char* lettre : {"", "AB"}) {
        db::Run(poste->conn(), "UPDATE ETABLISSEMENTS SET LETTRE_ENCAISSEMENTS = :l WHERE ETABLISSEMENT_ID = '0760030Z'",
                {{"l", lettre}});
        EXPECT_TRUE(refus("0760030Z").startsWith("L'établissement récepteur n'a pas de lettre")) << lettre;
    }
    // The single receivable is the one inserted above, and the single receipt is that of the first
    // import: the refused attempts wrote nothing.
    EXPECT_EQ(texte("SELECT COUNT(*) FROM CREANCES WHERE ETABLISSEMENT_ID = '0760030Z'"), "1");
    EXPECT_EQ(texte("SELECT COUNT(*) FROM RECEPTIONS"), "1");
    qor::testing::ExpectBooksBalanced(poste->conn());
}

// A full disk is never an export: the failure raised, no zip left half-written.
TEST_F(Creances, ExportSurDisquePlein) {
    // The full disk cannot be set up on every machine; where it cannot, the test is skipped with
    // the reason instead of failing.
    qor::file::testing::FullDisk plein;
    if (!plein.ready()) GTEST_SKIP() << plein.reason().toStdString();
    exporteur();
    TdmAssistCreancesGRETA m(*poste->dm);
    // Shows that there is something to export, so the exception expected next comes from the
    // writing and not from an empty selection.
    ASSERT_TRUE(m.ExisteCreancesAExporter("0760010X"));
    EXPECT_ANY_THROW(m.Exporter("0760010X", plein.path()));
    EXPECT_TRUE(plein.leftFiles().isEmpty()) << plein.leftFiles().join(' ').toStdString();
}

TEST_F(Creances, NumerosDeFactureControles) {
    creance(96301, "4", 2016, 97001, 10, 0, "999800");
    TdmAssistCreancesGRETA m(*poste->dm);
    const QString zip = exporter(m);
    ASSERT_EQ(m.OuvrirFichierImport(zip), "");
    // 999800 plus 500 gives 1000300, which no longer fits in six digits.
    EXPECT_TRUE(m.ControlerNumerosFacture("0760020Y", 500).startsWith("L'importation va générer des n° de facture > 999 999"));
    // The receiver now holds 999900, exactly what 999800 plus 100 would give. With an increment of
    // 0 the number stays 999800 and meets neither limit, so the last check expects no message.
    creance(96302, "4", 2016, 97011, 10, 0, "999900", "0760020Y");
    EXPECT_TRUE(m.ControlerNumerosFacture("0760020Y", 100).startsWith("L'importation va générer des doublons"));
    EXPECT_EQ(m.ControlerNumerosFacture("0760020Y", 0), "");
}

TEST_F(Creances, ArchivesHostilesRefusees) {
    exporteur();
    TdmAssistCreancesGRETA m(*poste->dm);
    const QString bon = exporter(m);
    QFile f(bon);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes of a good archive are kept for the truncated case, the one made by cutting instead
    // of by the script.
    const QByteArray octets = f.readAll();
    f.close();
    QTemporaryDir d;
    // Archives written by another tool: a path, a link, two entries, a cut file, another name.
    const QString fabrique = QStringLiteral(
        "import zipfile, sys\n"
        "d, kind = sys.argv[1], sys.argv[2]\n"
        "z = zipfile.ZipFile(d, 'w')\n"
        "data = open(sys.argv[3], 'rb').read()\n"
        "if kind == 'chemin': z.writestr('../CREANCES_EXP.dbf', data)\n"
        "elif kind == 'dossier': z.writestr('x/CREANCES_EXP.dbf', data)\n"
        "elif kind == 'lien':\n"
        "    i = zipfile.ZipInfo('CREANCES_EXP.dbf'); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
        "    z.writestr(i, '/etc/passwd')\n"
        "elif kind == 'deux':\n"
        "    z.writestr('CREANCES_EXP.dbf', data); z.writestr('autre.txt', b'x')\n"
        "elif kind == 'nom': z.writestr('AUTRE.dbf', data)\n"
        "z.close()\n");
    QTemporaryDir source;
    // The real table is taken out of the good zip and put into the forged ones, apart from the
    // link. Their contents are therefore valid, and a refusal can only be due to the way the
    // archive is built.
    zip::ExtractFiles(bon, source.path());
    const QString dbf = source.filePath(kFichierCreances);
    const QString travail = QDir(poste->dm->GetRepTransfertTemp()).filePath(kFichierCreances);
    // In turn: a name climbing out of the folder, a name inside a subfolder, a symbolic link, a
    // second entry, an unexpected name and a cut archive.
    for (const char* genre : {"chemin", "dossier", "lien", "deux", "nom", "tronque"}) {
        const QString zip = d.filePath(QStringLiteral("Creances_%1.zip").arg(QString::fromLatin1(genre)));
        if (QByteArray(genre) == "tronque") {
            QFile t(zip);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            // The end record of a zip takes 22 bytes when no comment follows it, so losing 40
            // removes all of it and part of the directory before it.
            t.write(octets.left(octets.size() - 40));
        } else {
            sortie(python(), {"-c", fabrique, zip, genre, dbf});
            // The script's exit code is not seen here, so this check tells a forging that failed
            // from an archive that was refused.
            ASSERT_TRUE(QFile::exists(zip)) << genre;
        }
        const QString message = m.OuvrirFichierImport(zip);
        // Only the common beginning is compared, as the rest of the message may depend on what is
        // wrong with the archive.
        EXPECT_TRUE(message.startsWith("Le fichier de créances n'")) << genre << " " << message.toStdString();
        EXPECT_FALSE(QFile::exists(travail)) << genre;
        // The extra file of the two-entry archive must not have been extracted either, even though
        // the expected table sits beside it.
        EXPECT_FALSE(QFile::exists(QDir(poste->dm->GetRepTransfertTemp()).filePath("autre.txt"))) << genre;
        // A refused opening must leave nothing to import: calling the import anyway has to throw,
        // not pick up a table from an earlier file.
        EXPECT_THROW(m.Importer("0760020Y", "0760010X", 0, false), EDBRemonter) << genre;
    }
    EXPECT_EQ(texte("SELECT COUNT(*) FROM CREANCES WHERE ETABLISSEMENT_ID = '0760020Y'"), "0");
}

// Two administrators import into one receiver at once: the second waits for the first's lock on the
// receiver, then numbers after it; the same exporter's file a second time is refused.
TEST_F(Creances, DeuxImportsSimultanes) {
    // One receivable for each exporter, both of 2017 and origin 2, so that the two imports draw on
    // the same counter in the receiver.
    creance(96401, "2", 2017, 97001, 10, 0);
    creance(96402, "2", 2017, 97021, 20, 0, nullptr, "0760030Z");
    TdmAssistCreancesGRETA m(*poste->dm);
    const QString zipEst = exporter(m, "0760010X");
    const QString zipOuest = exporter(m, "0760030Z");

    struct Cas {
        const char* nom;
        QString zip, exportateur;
        bool refuse;
    };
    // The first import is always that of 0760010X; the cases differ in what the second brings. A
    // file from another exporter must go through after the wait, the same exporter's must be
    // refused.
    const Cas cas[] = {{"un autre exportateur", zipOuest, "0760030Z", false}, {"le même exportateur", zipEst, "0760010X", true}};
    for (const Cas& c : cas) {
        sql("SET SESSION foreign_key_checks = 0");
        // The versions go first, because they are found through the receivables deleted next. The
        // receipts go too, or the second case would be refused from the start as already imported.
        sql("DELETE FROM VERSIONS_CREANCES WHERE CREANCE_ID IN (SELECT CREANCE_ID FROM CREANCES WHERE ETABLISSEMENT_ID = "
            "'0760020Y')");
        sql("DELETE FROM CREANCES WHERE ETABLISSEMENT_ID = '0760020Y'");
        sql("DELETE FROM RECEPTIONS");
        sql("SET SESSION foreign_key_checks = 1");
        // The second import needs a connection of its own: a lock held by a session does not stop
        // that same session.
        qor::torvane::testing::Poste autre;
        TdmAssistCreancesGRETA premier(*poste->dm), second(*autre.dm);
        ASSERT_EQ(premier.OuvrirFichierImport(zipEst), "");
        // Replaced as soon as the thread starts. If it stayed, it would match neither expected
        // result, so a second import that never ran cannot pass for a success.
        QString refusSecond = QStringLiteral("pas lancé");
        std::thread t;
        // Called from within the first import, just before it writes, so the second one starts
        // while the first is still under way.
        premier.avantEcriture = [&] {
            t = std::thread([&] {
                // An exception leaving a thread's function ends the whole program, so the failures
                // are caught here and turned into text. Errors other than a refusal get a prefix
                // that no expected message has.
                refusSecond.clear();
                try {
                    second.Importer("0760020Y", c.exportateur, 0, false);
                } catch (const EDBRemonter& e) {
                    refusSecond = e.Message();
                } catch (const std::exception& e) {
                    refusSecond = QStringLiteral("erreur : ") + QString::fromUtf8(e.what());
                }
            });
            // The second is held at the receiver's lock while the first writes.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        };
        // Opened before the first import starts, so the thread has only the import itself to run
        // and reaches the lock sooner.
        ASSERT_EQ(second.OuvrirFichierImport(c.zip), "");
        premier.Importer("0760020Y", "0760010X", 0, false);
        // The text written by the thread may be read only after the join, and the thread must end
        // before the variables it refers to go out of scope.
        t.join();
        if (c.refuse)
            EXPECT_EQ(refusSecond, "Une importation des créances de l'établissement 0760010X a déjà été effectuée.") << c.nom;
        else
            EXPECT_EQ(refusSecond, "") << c.nom;
        // The second import takes 20 because it counts after the first one's 10. Had it numbered
        // without waiting, both would have chosen 17CA200000010.
        EXPECT_EQ(texte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM CREANCES WHERE ETABLISSEMENT_ID = '0760020Y'"),
                  c.refuse ? "17CA200000010" : "17CA200000010,17CA200000020")
            << c.nom;
        // One receipt per import that went through; the refused one must leave none.
        EXPECT_EQ(texte("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0760020Y'"), c.refuse ? "1" : "2");
    }
}
