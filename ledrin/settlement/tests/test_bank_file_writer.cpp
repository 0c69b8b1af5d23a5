// The 240-character transfer file: records, positions and amounts as an outside script cuts them, the
// total as the sum of the amounts written, values too long cut to their field, every field measured in
// the file's bytes and free of control characters, a write that fails or finds the disk full.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/exceptions.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/payment_files.h"
#include "ledrin/settlement/bank_file_writer.h"
#include "platform/db/statement.h"
#include "platform/file/testing/full_disk.h"
#include "platform/file/whole_file.h"

using namespace payments_test;
using namespace qor::ledrin::settlement;
using qor::Currency;

namespace {

// Cuts every record at the layout's positions (1-based, inclusive), after iconv from CP1252.
const char* const kDecoupe = R"PY(
import sys, subprocess
raw = open(sys.argv[1], 'rb').read()
assert len(raw) % 240 == 0, 'length %d' % len(raw)
assert b'\r' not in raw and b'\n' not in raw, 'line break'
text = subprocess.run(['iconv', '-f', 'CP1252', '-t', 'UTF-8', sys.argv[1]], check=True, capture_output=True).stdout.decode('utf-8')
cuts = {'01': [(1,2),(3,8),(9,10),(11,16),(17,21),(22,26),(27,31),(32,35),(36,42),(43,55),(56,60),(61,63),(64,66),(67,240)],
        '04': [(1,2),(3,8),(9,10),(11,16),(17,21),(22,26),(27,31),(32,35),(36,42),(43,53),(54,66),(67,77),(78,82),(83,87),
               (88,98),(99,122),(123,128),(129,152),(153,184),(185,216),(217,226),(227,228),(229,240)],
        '09': [(1,2),(3,8),(9,10),(11,16),(17,21),(22,26),(27,31),(32,35),(36,66),(67,228),(229,240)]}
total = 0
for i in range(0, len(text), 240):
    r = text[i:i+240]
    f = [r[a-1:b] for a, b in cuts[r[:2]]]
    if r[:2] == '04': total += int(f[-1])
    if r[:2] == '09': assert int(f[-1]) == total, 'total %s != %d' % (f[-1], total)
    print('|'.join(x if x.strip() else '<%d>' % len(x) for x in f))
)PY";

// The script's assertions become a non-zero exit code, and its error text is shown in the failed
// expectation. The output has one line per record, with fields joined by "|" and a blank field
// shown as its width, so "<6>" means six blanks in place. The script also checks that the total in
// record 09 equals the sum of the 04 amounts, so every test that calls this checks the total too.
QString decouper(const QString& chemin) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kDecoupe), chemin});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A fixed issuer, so that the zone is the only thing that varies between cases. Its RIB reads as
// bank 30001, branch 00750, account 00000123456 and key 11.
TEmetteurBDF emetteur(QChar zone) {
    TEmetteurBDF e;
    e.guichet = QStringLiteral("75000");
    e.remettant = QStringLiteral("1234");
    e.rib23 = QStringLiteral("30001007500000012345611");
    e.patronymeAbrege = QStringLiteral("LYC AGENCE");
    e.zone = zone;
    return e;
}

// A payment whose only variable parts are payee, amount, origin and first reference. The amount is
// in raw units of 1/10000: 12345600 is 1234.56 and is expected in the file as 123456 cents. The
// payee name is decoded as UTF-8 so that tests can pass accents and emoji, while the reference and
// the origin must stay Latin-1.
TLigneBDF ligne(const char* nom, std::int64_t brut, const char* origine, const char* reference = "MANDAT 12") {
    TLigneBDF l;
    l.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    l.patronymeAbrege = QStringLiteral("CLG VOLTAIRE");
    l.reference = QString::fromLatin1(reference);
    l.reference2 = QStringLiteral("TRIMESTRE 3");
    l.montant = Currency::fromRaw(brut);
    l.rib = QStringLiteral("30004000010000000000136");
    l.domiciliation = QStringLiteral("BNP PARIS");
    l.nom = QString::fromUtf8(nom);
    l.origine = QString::fromLatin1(origine);
    return l;
}

}  // namespace

TEST(FichierBDF, RecordsCutAtTheirPositions) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("0750001A.BDF"));
    Poste poste;
    // The first payment overflows two fields at once: its payee is longer than the 24 characters
    // kept and its reference longer than the 30 kept. The second is an outside payment ("E"),
    // whose last text field is filled differently from that of the "I" ones.
    GenereDisquetteBDF(*poste.dm,
                       {ligne("Société Générale des Écoles du Grand Ouest", 12345600, "I",
                              "REFERENCE DE QUARANTE-CINQ CARACTERES AU TOTAL"),
                        ligne("BOURSE", 109990, "E"), ligne("DUPONT", 109990, "I")},
                       chemin, emetteur(QLatin1Char('M')), QDate(2018, 6, 18));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One header, three details and one total, 240 bytes each with no line ends between them.
    EXPECT_EQ(f.size(), 5 * 240);
    const QStringList r = decouper(chemin).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(r.size(), 5);
    // The fields at positions 11 to 35, the same in the three kinds of record: the date as day,
    // month and year on two digits each, a constant, the bank code, the branch and the remitter.
    const QString tete = QStringLiteral("|180618|E0001|30001|75000|1234|");
    EXPECT_EQ(r[0], "01|000001|<2>" + tete + "L123456|LYC AGENCE   |<5>|BDF|000|<174>");
    // Pads without truncating, so an expected text longer than its field would show up as a
    // mismatch instead of being cut to fit.
    const auto c = [](const char* t, int n) { return QString::fromUtf8(t).leftJustified(n, QLatin1Char(' ')); };
    // The issuer's account 00000123456 comes before the payee's bank, branch and account. The
    // payee's key 36 has no field in the record. The reference is cut at 30 characters and
    // followed by two blanks, since its field is 32 wide.
    EXPECT_EQ(r[1], "04|000002|20" + tete + "L000000|00000123456|" + c("CLG VOLTAIRE", 13) +
                        "|<11>|30004|00001|00000000001|" + QString::fromUtf8("Société Générale des Éco") + "|<6>|" +
                        c("BNP PARIS", 24) + "|" + c("REFERENCE DE QUARANTE-CINQ CAR", 32) + "|  " +
                        c("COLLEGE VOLTAIRE", 30) + "|<10>|54|000000123456");
    EXPECT_TRUE(r[2].contains("|" + c("BOURSE", 24) + "|")) << "a short name is blank-filled";
    EXPECT_TRUE(r[2].contains("|" + c("TRIMESTRE 3", 32) + "|<10>|54|000000001099"))
        << "an outside payment carries its second reference";
    EXPECT_TRUE(r[3].contains("|  " + c("COLLEGE VOLTAIRE", 30) + "|<10>|54|000000001099"))
        << "10.999 is paid 10.99: the fraction of a cent is dropped, not rounded";
    // 123456 + 1099 + 1099: the sum of what the detail records say.
    EXPECT_EQ(r[4], "09|000005|20" + tete + "L123456" + c("LYC AGENCE", 13) + "     BDF000|<162>|000000125654");
}

// Zone "D" changes the bank code and leaves the amount in cents. Zone "T" is paid in whole units:
// raw 15009999 is 1500.9999 and is written as 1500, the fraction being dropped here as well.
TEST(FichierBDF, ZoneGivesBankCodeAndUnit) {
    struct Cas {
        char zone;
        std::int64_t brut;
        const char* banque;
        const char* montant;
    } cas[] = {{'D', 12345600, "45159", "000000123456"},
               {'M', 12345600, "30001", "000000123456"},
               {'E', 12345600, "30001", "000000123456"},
               {'T', 15000000, "30001", "000000001500"},
               {'T', 15004999, "30001", "000000001500"},
               {'T', 15009999, "30001", "000000001500"},
               // A third decimal is dropped, never rounded up: 100.125 and 100.1299 are paid 100.12.
               {'M', 1001250, "30001", "000000010012"},
               {'M', 1001299, "30001", "000000010012"}};
    for (const auto& c : cas) {
        // The records are built in memory, so no file or workstation is needed. With one payment
        // there are three records, and the total must equal the single detail.
        const QByteArray f = DisquetteBDF({ligne("X", c.brut, "I")}, emetteur(QLatin1Char(c.zone)), QDate(2018, 6, 18));
        ASSERT_EQ(f.size(), 3 * 240);
        // Offsets here count from 0: 21 is position 22, where the bank code starts, and 228 is
        // position 229, where the twelve-digit amount starts.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.mid(i * 240 + 21, 5), c.banque) << c.zone;
        EXPECT_EQ(f.mid(240 + 228, 12), c.montant) << c.zone;
        EXPECT_EQ(f.mid(480 + 228, 12), c.montant) << c.zone;
    }
}

// Values longer than fields the layout does not cut are cut: every record keeps 240 characters.
TEST(FichierBDF, OverlongValuesKeepTheRecordWidth) {
    TEmetteurBDF e = emetteur(QLatin1Char('M'));
    e.guichet = QStringLiteral("7500012");
    e.remettant = QStringLiteral("123456");
    e.patronymeAbrege = QStringLiteral("UN NOM ABREGE BIEN TROP LONG");
    // The origin must be "E": the second reference is written for an outside payment, while an "I"
    // line puts the establishment's name there and the forty characters set below would never
    // reach the file.
    TLigneBDF l = ligne("X", 100, "E");
    l.patronymeAbrege = e.patronymeAbrege;
    l.reference2 = QString(40, QLatin1Char('R'));
    // The euro sign exists in CP1252 and the emoji does not, so the name mixes a character that
    // converts with one that cannot.
    l.nom = QString::fromUtf8("Nom avec \xe2\x82\xac et \xf0\x9f\x98\x80 hors page");
    const QByteArray f = DisquetteBDF({l, ligne("Y", 100, "I")}, e, QDate(2018, 6, 18));
    EXPECT_EQ(f.size(), 4 * 240);
    EXPECT_FALSE(f.contains('\n'));
    // The record types are read at each multiple of 240. The size alone would not reveal one
    // record too long offset by another too short.
    EXPECT_EQ(f.mid(0, 2) + f.mid(240, 2) + f.mid(480, 2) + f.mid(720, 2), "01040409");
}

// A character outside the Basic Multilingual Plane takes two UTF-16 units and one byte of the code page;
// a tab, a line break or any other control character would break the bank's reading. Each field stays
// at its byte positions.
TEST(FichierBDF, FieldsMeasuredInBytesWithoutControlCharacters) {
    TLigneBDF l = ligne("", 100, "I");
    // Each emoji must come out as one "?", the tab as one blank and the line break as two, so that
    // what follows keeps its place.
    l.nom = QString::fromUtf8("\xf0\x9f\x98\x80\xf0\x9f\x98\x80 \xc3\xa9t\xc3\xa9\tCHEZ\r\nNOUS");
    l.domiciliation = QString::fromUtf8("BNP\x01PARIS\x7f\xc2\x85");
    l.reference = QString::fromUtf8("FACT\xf0\x9f\x93\x84 12\n");
    l.patronyme = QString::fromUtf8("COLL\xc3\x88GE \xf0\x9f\x8f\xab");
    const QByteArray f = DisquetteBDF({l}, emetteur(QLatin1Char('M')), QDate(2018, 6, 18));
    ASSERT_EQ(f.size(), 3 * 240);
    // The cast is needed because char may be signed: the byte of "é", 0xE9, would otherwise be
    // negative and fail. This bound does not catch 0x7F or 0x85; the comparison of positions 129
    // to 152 below does.
    for (const char c : f) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "a control character in the file";
    const QByteArray d = f.mid(240, 240);
    // Turns the layout's 1-based inclusive positions into an offset and a length: 227 to 240
    // becomes offset 226 and 14 bytes, that is "54" and the amount, where raw 100 is one cent.
    const auto champ = [&d](int debut, int fin) { return d.mid(debut - 1, fin - debut + 1); };
    struct Cas {
        int debut, fin;
        QByteArray attendu;
    } cas[] = {
        {78, 98, "300040000100000000001"},
        {99, 122, QByteArray("?? \xe9t\xe9 CHEZ  NOUS").leftJustified(24, ' ')},
        {123, 128, "      "},
        {129, 152, QByteArray("BNP PARIS  ").leftJustified(24, ' ')},
        {153, 184, QByteArray("FACT? 12 ").leftJustified(32, ' ')},
        {185, 216, "  " + QByteArray("COLL\xc8GE ?").leftJustified(30, ' ')},
        {217, 226, QByteArray(10, ' ')},
        {227, 240, "54000000000001"},
    };
    for (const auto& c : cas) EXPECT_EQ(champ(c.debut, c.fin), c.attendu) << c.debut << "-" << c.fin;
}

// A full disk is no file: the error tells it, the log keeps it, nothing is left in the folder.
TEST(FichierBDF, FullDiskLeavesNoFile) {
    qor::file::testing::FullDisk disque;
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    Poste poste;
    try {
        GenereDisquetteBDF(*poste.dm, {ligne("X", 100, "I")}, disque.filePath(QStringLiteral("0750001A.BDF")),
                           emetteur(QLatin1Char('M')), QDate(2018, 6, 18));
        // Reached only when nothing was thrown; without it a write that wrongly succeeds would
        // pass unnoticed.
        ADD_FAILURE() << "written onto a full disk";
    } catch (const qor::file::FileWriteError& e) {
        EXPECT_TRUE(e.diskFull()) << e.text().toStdString();
    }
    EXPECT_EQ(disque.leftFiles(), QStringList());
    // An assertion and not an expectation: it ends the test before the last entry of an empty log
    // is read.
    ASSERT_FALSE(poste.log.empty());
    EXPECT_TRUE(poste.log.back().texte.contains(QString::fromUtf8("Espace disque insuffisant"))) << poste.log.back().texte.toStdString();
}

TEST(FichierBDF, WriteFailureIsLoggedAndRaised) {
    Poste poste;
    // The folder does not exist, so the file cannot be created. The error must be logged and still
    // reach the caller.
    EXPECT_THROW(GenereDisquetteBDF(*poste.dm, {ligne("X", 100, "I")}, QStringLiteral("/nonexistent/dir/0750001A.BDF"),
                                    emetteur(QLatin1Char('M')), QDate(2018, 6, 18)),
                 qor::file::FileWriteError);
    ASSERT_FALSE(poste.log.empty());
    EXPECT_TRUE(poste.log.back().texte.startsWith(QString::fromUtf8("LEDRIN : Erreur lors de la création de la disquette BDF : ")));
    EXPECT_EQ(poste.log.back().tag, "TdmReglement.GenereDisquetteBDF");
}

// What the settlement writes, the reception reads back: payees, bank identifiers with their key,
// references and amounts.
TEST(FichierBDF, WriterToReaderRoundTrip) {
    // The reader is given the folder and not the file, so this fresh folder must hold nothing but
    // the file written below. The establishment expected back, 0750002B, is found nowhere in the
    // payments or the issuer, only in the file's name.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("0750002B.BDF"));
    Poste poste;
    TLigneBDF externe = ligne("BOURSE", 109990, "E", "BOURSE T3");
    GenereDisquetteBDF(*poste.dm, {ligne("DUPONT", 12345600, "I"), externe}, chemin, emetteur(QLatin1Char('M')),
                       QDate(2018, 6, 18));
    const auto lus = qor::ledrin::payments::LireDossierPaiements(dossier.path(), QLatin1Char('M'));
    ASSERT_EQ(lus.Nombre(), 2);
    EXPECT_EQ(lus.etablissementId, "0750002B");
    EXPECT_EQ(lus.codeOperation, "20");
    // The file carries 21 characters of the RIB, without the key, so the final 36 has to be worked
    // out again by the reader.
    EXPECT_EQ(lus.ribs, QStringList({QStringLiteral("30004000010000000000136"), QStringLiteral("30004000010000000000136")}))
        << "the key the reader computes is the payee's own";
    EXPECT_EQ(lus.noms[0].trimmed() + QLatin1Char('/') + lus.noms[1].trimmed(), "DUPONT/BOURSE");
    EXPECT_EQ(lus.reference1[0].trimmed() + QLatin1Char('/') + lus.reference1[1].trimmed(), "MANDAT 12/BOURSE T3");
    // Checked for the outside payment alone, because the other one carries the establishment's
    // name in that field.
    EXPECT_EQ(lus.reference2[1].trimmed(), "TRIMESTRE 3");
    EXPECT_EQ(lus.montants, QStringList({QStringLiteral("000000123456"), QStringLiteral("000000001099")}));
}

// The bank-file selection's columns become the file's lines, nulls as empty texts.
TEST(FichierBDF, LinesFromTheSelectionColumns) {
    Poste poste;
    // Literal rows stand for the selection, in the order of its first nine columns. The first has
    // a NULL second reference and the second a NULL short name.
    auto q = qor::db::OpenStatement(poste.dm->MyConnection(),
                                    QStringLiteral("SELECT 'COLLEGE', 'CLG', 'REF', NULL, 12.3400, '30004000010000000000136', "
                                                   "'BNP', 'DUPONT', 'E' UNION ALL SELECT 'LYCEE', NULL, 'R2', '', 1, '', '', "
                                                   "'MARTIN', 'I'"));
    const auto l = LignesBDF(*q);
    ASSERT_EQ(l.size(), 2u);
    // Joining the four texts also shows that the NULL second reference adds nothing.
    EXPECT_EQ(l[0].patronyme + l[0].patronymeAbrege + l[0].reference + l[0].reference2, "COLLEGECLGREF");
    EXPECT_EQ(l[0].montant.toString(2), "12.34");
    EXPECT_EQ(l[0].rib + l[0].domiciliation + l[0].nom + l[0].origine, "30004000010000000000136BNPDUPONTE");
    EXPECT_EQ(l[1].patronymeAbrege, QString());
    EXPECT_EQ(l[1].origine, "I");
}
