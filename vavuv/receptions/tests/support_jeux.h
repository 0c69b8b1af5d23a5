/*
 * Turns one value object into the zip that a reception test hands to the code under test. A test
 * copies a default `Jeu`, changes a value or two, and `Zipper` has `EcrireFichiers` write it as
 * dBase files in a temporary folder, then packs them under the name built by `NomZip`. Empty texts
 * and invalid dates leave their columns unwritten, and `sans` drops whole files. `ZipPython`
 * bypasses `Jeu` altogether, for archives whose entries the `zip` tool would not produce. Both zip
 * makers report a failure through a test expectation and still return the path.
 */
#pragma once
// Authorisation sets made for the reception's tests: the seven dBase files written field by field
// with the sending program's layout, zipped by the `zip` tool, and zips no sender would write
// (a name climbing out of the folder, an absolute name, an entry declaring a huge size) made by
// Python's zipfile.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "platform/dbf/dbf_table.h"
#include "vavuv/posting/tests/support_regies.h"

namespace regies_test {

// One row of FCL5. `cote` goes to c5reg, where the tests use "R" for receipts and an empty text
// for no particular side. `compte` goes to c5ncmpte and `ncmpte` to the column of that same name,
// so the two must not be swapped. `iban` has a default, which lets a row be written with six
// values.
struct MoyenJeu {
    QString code, libelle, compte, cote, ncmpte, depotrib;
    QString iban = QString();
};
// Serves both lists of natures, but the receipts file takes just the code and the label: `montant`
// and `budget` reach a column only for expenses, in c4mont and C4NCMPTE.
struct NatureJeu {
    QString code, libelle;
    QString montant = QStringLiteral("0");
    QString budget;
};

// One set: every value as the sending program writes it (texts, amounts as decimal texts).
struct Jeu {
    // Repeated in the etsnum column of the FCL5 rows as well as in ETSREGIE, so changing it here
    // changes both files together.
    QString etsnum = kEtab;
    int regnum = 7;
    QString regisseur = QStringLiteral("M. TESTEUR");
    QString suppleant = QStringLiteral("MME ADJOINTE");
    int duree = 365;
    // Of these four dates just `etsdhab` has a value. The others are invalid dates, which
    // `fixerDate` leaves blank; filling `etsdmut` is what makes the reception ask its question.
    QDate ddebreg, dfinreg, etsdhab = QDate(2018, 1, 10), etsdmut;
    QString objet1 = QStringLiteral("RESTAURATION SCOLAIRE"), objet2;
    QString caution = QStringLiteral("300"), indemnite = QStringLiteral("110");
    // One account per side: `c545` goes with the receipts and `c543` with the advances. To make a
    // set without one side, clear its account and its list of natures together, as the tests do.
    QString c545 = QStringLiteral("5412"), c543 = QStringLiteral("5411");
    QString encaisse = QStringLiteral("500"), maxfond = QStringLiteral("50"), moisrec = QStringLiteral("1000");
    int perrec = 7, perdep = 10;
    QString avance = QStringLiteral("600"), moisdep = QStringLiteral("300"), depotmax = QStringLiteral("2000");
    QString servnum;
    // Counts kept as text so that "not given" differs from zero: an empty text leaves the column
    // blank, while "0" would be written as a number.
    QString nbccp, nbtres, nbcart, nbdepot;
    bool etsclot = false;
    QString agmetro = QStringLiteral("M");
    QDate zrtanex = QDate(2018, 1, 1);
    QString zrtagtyp = QStringLiteral("R2");
    QString sepa = QStringLiteral("O");
    QString zrtaglaca = QStringLiteral("LYON");
    // The one default means of payment has no side, and the tests expect it to be linked to both
    // receipts and advances.
    std::vector<MoyenJeu> moyens{{QStringLiteral("NUM"), QStringLiteral("Numéraire"), QStringLiteral("531"), QString(), QString(), QString()}};
    std::vector<NatureJeu> recettes{{QStringLiteral("REPAS"), QStringLiteral("Repas"), QStringLiteral("0"), QString()}};
    std::vector<NatureJeu> depenses{{QStringLiteral("FOURN"), QStringLiteral("Fournitures"), QStringLiteral("50"), QStringLiteral("6068")}};
    std::vector<std::pair<QString, int>> agences{{QStringLiteral("30001"), 1}, {QStringLiteral("30002"), 3}, {QStringLiteral("30003"), 4}};
    std::vector<QString> villes{QStringLiteral("00101")};
    // Compared with case against the upper-case names used in `EcrireFichiers`, so write
    // "FCL5.DBF" although the file on disk is FCL5.dbf.
    QStringList sans;  // files left out of the zip
};

// Writes one value according to the column's declared type, so callers pass text for numbers too.
// An empty text writes nothing and leaves the column as `AppendRecord` made it.
inline void fixer(dbf::DbfTable& t, int r, const char* champ, const QString& v) {
    const int i = t.FieldIndex(QString::fromLatin1(champ));
    if (v.isEmpty()) return;
    if (t.Field(i).type == 'N') {
        // The parsed result is dereferenced at once, so the text of a numeric column must be a
        // well-formed decimal. A negative one such as "-5" goes through, which the refusal of a
        // negative amount relies on.
        t.SetCurrency(r, i, *Currency::parse(v));
    } else {
        t.SetString(r, i, v);
    }
}
// An invalid date is the way to say "blank": the column is then left untouched.
inline void fixerDate(dbf::DbfTable& t, int r, const char* champ, const QDate& d) {
    if (d.isValid()) t.SetDate(r, t.FieldIndex(QString::fromLatin1(champ)), d);
}

// These four helpers build a column from its name, type letter, width and decimals. Dates and
// booleans have the fixed dBase widths of 8 and 1; `N` has no decimals unless told.
inline dbf::DbfField C(const char* n, int w) { return {QString::fromLatin1(n), 'C', w, 0}; }
inline dbf::DbfField N(const char* n, int w, int d = 0) { return {QString::fromLatin1(n), 'N', w, d}; }
inline dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }
inline dbf::DbfField L(const char* n) { return {QString::fromLatin1(n), 'L', 1, 0}; }

// Writes the set's files into `dossier` (lower-case extensions, as the sender names them).
inline void EcrireFichiers(const Jeu& j, const QString& dossier) {
    const auto garder = [&](const char* f) { return !j.sans.contains(QString::fromLatin1(f)); };
    if (garder("QOR2930.DBF")) {
        dbf::DbfTable t({C("zrtaglaca", 36), D("zrtanex"), C("zrtagnum", 8), C("zrtagtyp", 2), C("zrtetsvil", 30),
                         C("zrtetsnom", 30), C("zrtccprib", 30), C("zrttresrib", 30), C("zrtagnom", 30), C("zrtagvil", 30),
                         C("sepa", 1), C("bic", 11), C("iban", 34)});
        const int r = t.AppendRecord();
        fixer(t, r, "zrtaglaca", j.zrtaglaca);
        fixerDate(t, r, "zrtanex", j.zrtanex);
        fixer(t, r, "zrtagtyp", j.zrtagtyp);
        fixer(t, r, "zrtetsvil", QStringLiteral("LYON"));
        fixer(t, r, "zrtetsnom", QStringLiteral("COLLEGE DES REGIES"));
        fixer(t, r, "zrtccprib", QStringLiteral("20041 01007 0000000C020 83"));
        fixer(t, r, "zrttresrib", QStringLiteral("10071 69000 00001000001 45"));
        fixer(t, r, "sepa", j.sepa);
        fixer(t, r, "bic", QStringLiteral("TRPUFRP1"));
        fixer(t, r, "iban", QStringLiteral("FR7610071690000000100000145"));
        t.Save(QDir(dossier).filePath(QStringLiteral("QOR2930.dbf")));
    }
    if (garder("ETSREGIE.DBF")) {
        dbf::DbfTable t({C("etsnum", 8), N("regnum", 3), N("duree", 3), D("ddebreg"), D("dfinreg"), C("objet1", 30),
                         C("objet2", 30), C("regisseur", 30), C("suppleant", 30), C("c545", 10), N("encaisse", 19, 3),
                         N("maxfond", 19, 3), N("moisrec", 19, 3), N("perrec", 2), C("c543", 10), N("moisdep", 19, 3),
                         N("avance", 19, 3), N("perdep", 2), C("servnum", 6), C("depottype", 1), N("depotmax", 19, 3),
                         N("indemnite", 19, 3), N("caution", 19, 3), N("nbccp", 3), N("nbtres", 3), N("nbcart", 3),
                         N("nbdepot", 3), D("etsdhab"), D("etsdmut"), C("agmetro", 1), L("etsclot")});
        const int r = t.AppendRecord();
        fixer(t, r, "etsnum", j.etsnum);
        // Going through text lets `fixer` handle whole numbers as well. Zero becomes "0", which is
        // not empty, so a cash office number of 0 is really written and can be refused.
        fixer(t, r, "regnum", QString::number(j.regnum));
        fixer(t, r, "duree", QString::number(j.duree));
        fixerDate(t, r, "ddebreg", j.ddebreg);
        fixerDate(t, r, "dfinreg", j.dfinreg);
        fixer(t, r, "objet1", j.objet1);
        fixer(t, r, "objet2", j.objet2);
        fixer(t, r, "regisseur", j.regisseur);
        fixer(t, r, "suppleant", j.suppleant);
        fixer(t, r, "c545", j.c545);
        fixer(t, r, "encaisse", j.encaisse);
        fixer(t, r, "maxfond", j.maxfond);
        fixer(t, r, "moisrec", j.moisrec);
        fixer(t, r, "perrec", QString::number(j.perrec));
        fixer(t, r, "c543", j.c543);
        fixer(t, r, "moisdep", j.moisdep);
        fixer(t, r, "avance", j.avance);
        fixer(t, r, "perdep", QString::number(j.perdep));
        fixer(t, r, "servnum", j.servnum);
        fixer(t, r, "depotmax", j.depotmax);
        fixer(t, r, "indemnite", j.indemnite);
        fixer(t, r, "caution", j.caution);
        fixer(t, r, "nbccp", j.nbccp);
        fixer(t, r, "nbtres", j.nbtres);
        fixer(t, r, "nbcart", j.nbcart);
        fixer(t, r, "nbdepot", j.nbdepot);
        fixerDate(t, r, "etsdhab", j.etsdhab);
        fixerDate(t, r, "etsdmut", j.etsdmut);
        fixer(t, r, "agmetro", j.agmetro);
        // Written only for a closing; an ordinary set leaves the flag as the new record has it.
        if (j.etsclot) t.SetBoolean(r, t.FieldIndex(QStringLiteral("etsclot")), true);
        t.Save(QDir(dossier).filePath(QStringLiteral("ETSREGIE.dbf")));
    }
    if (garder("FCL5.DBF")) {
        dbf::DbfTable t({C("etsnum", 8), N("regnum", 3), C("ncmpte", 10), C("c5code", 7), C("c5lib", 15), L("c5uti"),
                         C("c5reg", 1), C("c5ncmpte", 10), C("depotrib", 30), C("bic", 11), C("iban", 34)});
        for (const MoyenJeu& m : j.moyens) {
            const int r = t.AppendRecord();
            fixer(t, r, "etsnum", j.etsnum);
            fixer(t, r, "c5code", m.code);
            fixer(t, r, "c5lib", m.libelle);
            fixer(t, r, "c5reg", m.cote);
            fixer(t, r, "c5ncmpte", m.compte);
            fixer(t, r, "ncmpte", m.ncmpte);
            fixer(t, r, "depotrib", m.depotrib);
            fixer(t, r, "iban", m.iban);
        }
        t.Save(QDir(dossier).filePath(QStringLiteral("FCL5.dbf")));
    }
    // An empty list leaves the file out of the zip, as `sans` would, instead of writing a table
    // without rows. A set with no receipts side therefore has no FCL4REC file at all.
    if (garder("FCL4REC.DBF") && !j.recettes.empty()) {
        dbf::DbfTable t({C("etsnum", 8), N("regnum", 3), C("ncmpte", 10), C("c4code", 7), C("c4lib", 30), L("c4uti")});
        for (const NatureJeu& n : j.recettes) {
            const int r = t.AppendRecord();
            fixer(t, r, "c4code", n.code);
            fixer(t, r, "c4lib", n.libelle);
        }
        t.Save(QDir(dossier).filePath(QStringLiteral("FCL4REC.dbf")));
    }
    // Same rule as for receipts: without expenses there is no file.
    if (garder("FCL4DEP.DBF") && !j.depenses.empty()) {
        dbf::DbfTable t({C("etsnum", 8), N("regnum", 3), C("ncmpte", 10), C("c4code", 7), C("c4lib", 30), L("c4uti"),
                         N("c4mont", 19, 3), C("C4NCMPTE", 10)});
        for (const NatureJeu& n : j.depenses) {
            const int r = t.AppendRecord();
            fixer(t, r, "c4code", n.code);
            fixer(t, r, "c4lib", n.libelle);
            fixer(t, r, "c4mont", n.montant);
            fixer(t, r, "C4NCMPTE", n.budget);
        }
        t.Save(QDir(dossier).filePath(QStringLiteral("FCL4DEP.dbf")));
    }
    if (garder("FBQE.DBF")) {
        dbf::DbfTable t({C("bqnum", 5), C("bqlib", 30), N("bqlieu", 1), L("bqtrans")});
        for (const auto& [code, lieu] : j.agences) {
            const int r = t.AppendRecord();
            fixer(t, r, "bqnum", code);
            fixer(t, r, "bqlib", QStringLiteral("BANQUE ") + code);
            fixer(t, r, "bqlieu", QString::number(lieu));
        }
        t.Save(QDir(dossier).filePath(QStringLiteral("FBQE.dbf")));
    }
    if (garder("FVBQE.DBF")) {
        dbf::DbfTable t({C("vnum", 5), C("vlib", 30), L("vtrans")});
        for (const QString& v : j.villes) {
            const int r = t.AppendRecord();
            fixer(t, r, "vnum", v);
            fixer(t, r, "vlib", QStringLiteral("VILLE ") + v);
        }
        t.Save(QDir(dossier).filePath(QStringLiteral("FVBQE.dbf")));
    }
}

// The zip's name for a cash office of that number.
inline QString NomZip(int numero, const QString& etab = kEtab) {
    // The number 7 gives HABILREG_, the establishment, then _R7_18.zip. The ending is fixed, and
    // the number need not agree with the `regnum` inside the set.
    return QStringLiteral("HABILREG_%1_R%2_18.zip").arg(etab).arg(numero);
}

// Writes the set and zips it with the `zip` tool into `dossier` under `nom`.
inline QString Zipper(const Jeu& j, const QString& dossier, const QString& nom) {
    // Lives until the function returns, so the dBase files are still there while `zip` reads them
    // and are deleted afterwards.
    QTemporaryDir fichiers;
    EcrireFichiers(j, fichiers.path());
    const QString zip = QDir(dossier).filePath(nom);
    // The `zip` tool adds to an archive that already exists. Without this removal, a file dropped
    // through `sans` would survive from the previous zip of that name.
    QFile::remove(zip);
    QProcess p;
    // Running inside the folder and passing bare names keeps directory names out of the entries.
    p.setWorkingDirectory(fichiers.path());
    QStringList args{QStringLiteral("-q"), zip};
    args << QDir(fichiers.path()).entryList(QDir::Files);
    p.start(QStringLiteral("zip"), args);
    // The exit code means something only once the process has ended, hence the wait of up to 60
    // seconds.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return zip;
}

// A zip no sender writes, made by Python: `script` receives the zip's path as sys.argv[1].
inline QString ZipPython(const QString& dossier, const QString& nom, const QString& script) {
    const QString zip = QDir(dossier).filePath(nom);
    QProcess p;
    // With `-c`, Python takes the next argument as the program and gives it the remaining ones, so
    // the zip's path arrives as the first of them.
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, zip});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return zip;
}

}  // namespace regies_test
