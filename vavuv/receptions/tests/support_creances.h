/*
 * Takes a test from plain values to a set ready for reception: a JeuCreances is written out as
 * dBase files in a folder, and that folder is zipped. Its default values agree with what
 * CreancesBase puts in the database, so a test changes just the value it wants refused. The
 * fixture clears the establishment's receivables around every test, and can enter a waiting
 * receipt or give the stored receivables as one text for comparison.
 */
#pragma once
// Receivables sets made for the tests: the three dBase files written with the sender's layout and
// zipped by the `zip` tool, and a cash office authorised for receipts with three natures (REPAS and
// CANT active, ANCIEN dropped by its last authorisation).
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "support_jeux.h"

namespace regies_test {

// A different `canum` makes an orphan: written under 99 beneath receivable 12, the due date finds
// no receivable 99 in FCAREG.DBF and the join drops it, unless the test also sends 99 with the
// same nature.
struct EcheanceJeu {
    QString trim = QStringLiteral("0");
    QDate date = QDate(2018, 3, 1);
    QString debit = QStringLiteral("100"), credit = QStringLiteral("0");
    QString canum = QString();  // the number it is written under; its receivable's when empty
};

// By default one due date of 100 matches `catdeb`. An emptied `echeances` gives a receivable
// present in FCAREG.DBF with no row in FLCAREG.DBF.
struct CreanceJeu {
    QString numero, origine = QStringLiteral("2"), code = QStringLiteral("REPAS");
    QString reference = QStringLiteral("REF"), debiteur = QStringLiteral("M. DUPONT"), ville = QStringLiteral("LYON");
    QString catdeb = QStringLiteral("100"), catcred = QStringLiteral("0");
    QString etsnum = kEtab;
    std::vector<EcheanceJeu> echeances{EcheanceJeu{}};
};

// `situation` and `sans` make different cases: the first leaves CADATE.DBF in the zip without a
// row, the second leaves a file out altogether. Names in `sans` must be in capitals, as they are
// compared exactly.
struct JeuCreances {
    bool situation = true;  // false: CADATE.DBF without a row
    QDate zcadate = QDate(2018, 6, 14), zcadhab = QDate(2018, 1, 10);
    QString zcaetsn = kEtab, zcaregie = QStringLiteral("5412");
    std::vector<CreanceJeu> creances;
    QStringList sans;  // files left out of the zip
};

// Files named in `sans` are merely not written, so `dossier` should start empty or an earlier copy
// would remain in it.
inline void EcrireCreances(const JeuCreances& j, const QString& dossier) {
    if (!j.sans.contains(QStringLiteral("CADATE.DBF"))) {
        dbf::DbfTable t({D("ZCADATE"), D("ZCADHAB"), C("ZCAETSN", 8), C("ZCAREGIE", 10)});
        if (j.situation) {
            const int r = t.AppendRecord();
            fixerDate(t, r, "ZCADATE", j.zcadate);
            fixerDate(t, r, "ZCADHAB", j.zcadhab);
            fixer(t, r, "ZCAETSN", j.zcaetsn);
            fixer(t, r, "ZCAREGIE", j.zcaregie);
        }
        t.Save(QDir(dossier).filePath(QStringLiteral("CADATE.DBF")));
    }
    // The text widths equal the lengths LireCreances cuts to, so a value that fits its field here
    // comes through the reading uncut.
    dbf::DbfTable fca({C("ETSNUM", 8), C("CANUM", 13), C("CAORI", 1), C("C4CODE", 7), C("CAREF", 30), C("CARESP", 40),
                       C("CAADRESP", 40), C("CACORESP", 32), C("CACDPRESP", 5), C("CABDRESP", 40), L("CACRE"),
                       N("CATDEB", 19, 3), N("CATCRED", 19, 3), C("CASELED", 1), L("CAUTIL"), C("CAFACTN", 13)});
    dbf::DbfTable flc({C("CATRIM", 1), C("CANUM", 13), D("CADATE"), N("CADEBIT", 19, 3), N("CACREDIT", 19, 3),
                       C("C4CODE", 7)});
    for (const CreanceJeu& c : j.creances) {
        const int r = fca.AppendRecord();
        fixer(fca, r, "ETSNUM", c.etsnum);
        fixer(fca, r, "CANUM", c.numero);
        fixer(fca, r, "CAORI", c.origine);
        fixer(fca, r, "C4CODE", c.code);
        fixer(fca, r, "CAREF", c.reference);
        fixer(fca, r, "CARESP", c.debiteur);
        fixer(fca, r, "CACORESP", c.ville);
        fixer(fca, r, "CACDPRESP", QStringLiteral("69001"));
        fixer(fca, r, "CAADRESP", QStringLiteral("1 RUE DES ECOLES"));
        fixer(fca, r, "CATDEB", c.catdeb);
        fixer(fca, r, "CATCRED", c.catcred);
        for (const EcheanceJeu& e : c.echeances) {
            const int l = flc.AppendRecord();
            fixer(flc, l, "CATRIM", e.trim);
            fixer(flc, l, "CANUM", e.canum.isEmpty() ? c.numero : e.canum);
            fixerDate(flc, l, "CADATE", e.date);
            fixer(flc, l, "CADEBIT", e.debit);
            fixer(flc, l, "CACREDIT", e.credit);
            // The nature is the receivable's even when the number is overridden, because the join
            // needs both to match.
            fixer(flc, l, "C4CODE", c.code);
        }
    }
    if (!j.sans.contains(QStringLiteral("FCAREG.DBF"))) fca.Save(QDir(dossier).filePath(QStringLiteral("FCAREG.DBF")));
    if (!j.sans.contains(QStringLiteral("FLCAREG.DBF"))) flc.Save(QDir(dossier).filePath(QStringLiteral("FLCAREG.DBF")));
}

inline QString NomZipCreances(int numero = 7) { return QStringLiteral("CREANCES_%1_R%2_18.zip").arg(kEtab).arg(numero); }

// Zips the files of `fichiers` (a folder) into `dossier` under the set's name with the `zip` tool.
inline QString ZipperDossier(const QString& fichiers, const QString& dossier, const QString& nom = NomZipCreances()) {
    const QString zip = QDir(dossier).filePath(nom);
    // The zip tool adds to an archive that already exists, so an older one would pass its files on
    // to the new set.
    QFile::remove(zip);
    QProcess p;
    // Run from the folder itself, so the entries are bare file names without a path. As the
    // working directory changes, `dossier` must be an absolute path.
    p.setWorkingDirectory(fichiers);
    QStringList args{QStringLiteral("-q"), zip};
    args << QDir(fichiers).entryList(QDir::Files);
    p.start(QStringLiteral("zip"), args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return zip;
}

inline QString ZipperCreances(const JeuCreances& j, const QString& dossier) {
    // Lives until the return, after the zip tool has read the files, and is then deleted with
    // them.
    QTemporaryDir fichiers;
    EcrireCreances(j, fichiers.path());
    return ZipperDossier(fichiers.path(), dossier);
}

// Removes the fixture's receivables, receipts and receptions (before the cash office goes).
inline void ViderCreances() {
    const QString des = QStringLiteral("(SELECT VAVUV_ID FROM REGIES WHERE ETABLISSEMENT_ID = '%1')").arg(kEtab);
    // Lines go before their receipts, and due dates before their receivables, because they are
    // found through the parent row; with the parent deleted first, these queries would no longer
    // reach them.
    Sql(QStringLiteral("DELETE FROM LIGNES_RECETTES_REGIES WHERE RECETTE_VAVUV_ID IN (SELECT RECETTE_REGIE_ID FROM RECETTES_REGIES "
                       "WHERE VAVUV_ID IN %1)").arg(des));
    Sql(QStringLiteral("DELETE FROM RECETTES_REGIES WHERE VAVUV_ID IN %1").arg(des));
    Sql(QStringLiteral("DELETE E FROM ECHEANCES_CREANCES_REGIES E JOIN CREANCES_REGIES C ON C.CREANCE_VAVUV_ID = E.CREANCE_VAVUV_ID "
                       "WHERE C.VAVUV_ID IN %1").arg(des));
    for (const char* t : {"CREANCES_REGIES", "RECEPTIONS_CREANCES_REGIES"})
        Sql(QStringLiteral("DELETE FROM %1 WHERE VAVUV_ID IN %2").arg(QLatin1String(t), des));
}

class CreancesBase : public RegiesBase {
  protected:
    static void SetUpTestSuite() { RegiesBase::SetUpTestSuite(); }
    void SetUp() override {
        // Also cleared on the way in, so that rows left by an interrupted run do not disturb the
        // base fixture's own preparation.
        ViderCreances();
        RegiesBase::SetUp();
        // Qt takes its temporary folder from TMPDIR on Unix, so working folders created there
        // during the test land under `temp` and disappear with it.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        // The same date as the default `zcadhab` of a set, and the 5412 below the same account as
        // its default `zcaregie`; change them together.
        Sql(QStringLiteral("UPDATE REGIES SET DATE_HABILITATION = '2018-01-10', DUREE = 365 WHERE VAVUV_ID = %1").arg(kRegie));
        Sql(QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID, COMPTE_VAVUV_RECETTE) VALUES (%1, '5412')").arg(kRegie));
        int i = 0;
        for (const char* n : {"REPAS", "CANT", "ANCIEN"}) {
            ++i;
            // Identifiers run from 993101 to 993103. %4 stands twice, so the code also ends the
            // label ("Nature REPAS"), and the third nature, ANCIEN, is the one written with ACTIF
            // 'N'.
            Sql(QStringLiteral("INSERT INTO NATURES_RECETTES_REGIES (NATURE_RECETTE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, CODE, LIBELLE, "
                               "ACTIF) VALUES (%1, %2, %3, '%4', 'Nature %4', '%5')")
                    .arg(993100 + i).arg(kRegie).arg(Compte(700)).arg(QLatin1String(n), i == 3 ? QStringLiteral("N") : QStringLiteral("O")));
        }
    }
    void TearDown() override {
        ViderCreances();
        RegiesBase::TearDown();
    }
    TVavuv regie() {
        TVavuv r = Regie();
        // Set by hand to go with the REGIES_RECETTES row inserted in SetUp, which has the same
        // account.
        r.typeHabilitation = 0;
        r.compteRecette = QStringLiteral("5412");
        return r;
    }
    // A pending receipt of the cash office with one line settling `numero`, written by `c`.
    static void RecetteEnAttente(db::Connection& c, const QString& numero, long long id = 993900) {
        // Everything goes through the connection given, so a test can enter the receipt from a
        // second connection or inside an open transaction.
        db::Run(c, QStringLiteral("INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID) VALUES (:id, :r)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("r"), kRegie}});
        db::Run(c, QStringLiteral("INSERT INTO TYPE_OP_REG (OPERATION_VAVUV_ID, OPERATION_VAVUV_REFERENCE_ID, GROUPE_OPERATION_VAVUV_REF_ID) "
                                  "VALUES (:id, 100, 10)"),
                {{QStringLiteral("id"), id}});
        db::Run(c, QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT) "
                                  "VALUES (:id, :id, :r, 1, 10)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("r"), kRegie}});
        // Number, nature and identifier are copied from the stored receivable, which must
        // therefore be loaded first: for an unknown `numero` the SELECT finds nothing and the
        // receipt is left without a line.
        db::Run(c, QStringLiteral("INSERT INTO LIGNES_RECETTES_REGIES (LIGNE_RECETTE_VAVUV_ID, RECETTE_VAVUV_ID, NATURE_RECETTE_VAVUV_ID, "
                                  "NUMERO_CREANCE, CREANCE_VAVUV_ID, MONTANT) SELECT :id + 1, :id, NATURE_RECETTE_VAVUV_ID, NUMERO, "
                                  "CREANCE_VAVUV_ID, 10 FROM CREANCES_REGIES WHERE VAVUV_ID = :r AND NUMERO = :n"),
                {{QStringLiteral("id"), id}, {QStringLiteral("r"), kRegie}, {QStringLiteral("n"), numero}});
        // Keeps the receivable in step with its new line: 0 collected becomes 10, and it is marked
        // as used.
        db::Run(c, QStringLiteral("UPDATE CREANCES_REGIES SET MONTANT_REALISE = MONTANT_REALISE + 10, UTILISEE = 'O' WHERE VAVUV_ID = :r "
                                  "AND NUMERO = :n"),
                {{QStringLiteral("r"), kRegie}, {QStringLiteral("n"), numero}});
    }
    // The receivables and due dates in one text, to compare before and after.
    static QString creances() {
        // The ORDER BY clauses keep the text from depending on the order in which rows are stored.
        // GROUP_CONCAT over no rows gives NULL, which COALESCE turns into an empty text, and
        // CONCAT_WS leaves out the due dates of a receivable that has none.
        return Texte(QStringLiteral(
                         "SELECT COALESCE(GROUP_CONCAT(CONCAT_WS(',', C.NUMERO, C.ORIGINE, N.CODE, C.MONTANT, C.MONTANT_REALISE, C.VILLE, "
                         "(SELECT GROUP_CONCAT(CONCAT(E.DATE_ECHEANCE, '=', E.MONTANT) ORDER BY E.DATE_ECHEANCE) FROM "
                         "ECHEANCES_CREANCES_REGIES E WHERE E.CREANCE_VAVUV_ID = C.CREANCE_VAVUV_ID)) ORDER BY C.NUMERO SEPARATOR ' | '), "
                         "'') FROM CREANCES_REGIES C JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = "
                         "C.NATURE_RECETTE_VAVUV_ID WHERE C.VAVUV_ID = %1")
                         .arg(kRegie));
    }
    Poste poste;
    // Googletest builds a new fixture object for each test, so both folders start empty every
    // time.
    QTemporaryDir temp, dossier;
};

}  // namespace regies_test
