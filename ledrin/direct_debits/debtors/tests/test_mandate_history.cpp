// The extraction of the mandates' history: read back by dbfread (thirteen fields, dates "dd/mm/yy"
// that hold in eight characters) and checked by xmllint against our schema; a revoked then modified
// debtor's two versions newest first; the selected debtors only, their ids bound; no history, no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "ledrin/direct_debits/debtors/mandate_history.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::debtors;

namespace {

// Extracts the history of mandates in both file formats and has outside tools read the result, so
// the writer is not checked by its own code. In each test rows are put in the database,
// PreparerExtraction selects the history lines into the module, and Extraire writes them to a file
// in a temporary folder. Extraire works on the lines last prepared, so the preparation must come
// first.
const QString kCollege = QStringLiteral("0750002B");

QJsonObject lireDbf(const QString& chemin) {
    // Strict decoding in cp1252 makes an undecodable byte stop the script, which then shows as a
    // non-zero exit code. Values that JSON has no type for are turned into text.
    const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
        "print(json.dumps({'champs': [f.name + ' ' + f.type + str(f.length) for f in t.fields], "
        "'lignes': [dict(r) for r in t]}, default=str))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin});
    // Plain expectations are used because a fatal assertion cannot return from a function that has
    // a result. After a failure the object comes back empty and the caller's comparisons fail in
    // turn.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class Historique : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    Poste poste;
    TdmExtractDebiteurs dm{*poste.dm, College()};
    QTemporaryDir dossier;

    // A debtor revoked on 2024-01-10 and modified before, on 2024-03-05 signed again.
    long long revoqueEtModifie() {
        const long long d = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
        // The "M" row ends on 2023-11-02, the day the "R" row begins with another IBAN, and that
        // one ends on 2024-01-10. The last row, in state "N", is the current one and must stay out
        // of the history.
        Sql(QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, DATE_MANDAT_SEPA, DATE_MAJ, ETAT, ORIGINE, "
                           "SIGNATURE, RUM, TITULAIRE_COMPTE, IBAN, BIC) VALUES (%1, %2, '2023-09-01', '2023-11-02', 'M', 'S', "
                           "'2023-09-01', 'RUM1', 'ARNAUD JEAN', 'FR7630001007941234567890185', 'BDFEFRPPCCT'), (%3, %2, "
                           "'2023-11-02', '2024-01-10', 'R', 'S', '2023-09-01', 'RUM1', 'ARNAUD JEAN', "
                           "'FR7610107001011234567890129', 'BDFEFRPPCCT'), (%4, %2, '2024-03-05', NULL, 'N', NULL, NULL, NULL, "
                           "NULL, NULL, NULL)")
                .arg(d + 500000).arg(d).arg(d + 500001).arg(d + 500002));
        return d;
    }
};

TEST_F(Historique, DbfTableReadBackWithItsThirteenFieldsNewestFirst) {
    const long long d = revoqueEtModifie();
    AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));  // active only: no row
    dm.PreparerExtraction(kCollege, 0, QString(), 0, {});
    // ARNAUD's superseded and revoked rows are the only two kept.
    ASSERT_EQ(dm.Lignes().size(), 2u);
    const QString fichier = dossier.filePath(QStringLiteral("histo.dbf"));
    // The second argument chooses the format: 0 writes the dBase table, 1 the XML file.
    EXPECT_EQ(dm.Extraire(fichier, 0), QString::fromUtf8("L'historique de mandat a été extrait avec succès."));
    const QJsonObject t = lireDbf(fichier);
    QStringList champs;
    for (const auto& c : t.value(QStringLiteral("champs")).toArray()) champs << c.toString();
    // Names, types, widths and order are all compared, since a program reading the table may
    // depend on each of them.
    EXPECT_EQ(champs.join(QLatin1Char(',')),
              QStringLiteral("EXERCICE N15,ETABLI C8,DEBNUM C6,DEBNOM C30,DEBPRENOM C30,HDT_CREAT C8,HDT_HISTO C8,HMOTIF C1,"
                             "HRUM C33,HTITULAIRE C30,HCOMPTE C34,HDOMI C11,HDSIGN C8"));
    const QJsonArray lignes = t.value(QStringLiteral("lignes")).toArray();
    ASSERT_EQ(lignes.size(), 2);
    const QJsonObject premier = lignes.at(0).toObject(), second = lignes.at(1).toObject();
    EXPECT_EQ(premier.value(QStringLiteral("HMOTIF")).toString(), QStringLiteral("R"));
    // The creation date is the row's mandate date, 2023-11-02, and the date of entry into the
    // history is its update date, 2024-01-10.
    EXPECT_EQ(premier.value(QStringLiteral("HDT_CREAT")).toString(), QStringLiteral("02/11/23"));
    EXPECT_EQ(premier.value(QStringLiteral("HDT_HISTO")).toString(), QStringLiteral("10/01/24"));
    EXPECT_EQ(second.value(QStringLiteral("HMOTIF")).toString(), QStringLiteral("M"));
    EXPECT_EQ(second.value(QStringLiteral("HDSIGN")).toString(), QStringLiteral("01/09/23"));
    // The number is cut to the field's six characters: an id of 1234567 would give D12345.
    EXPECT_EQ(premier.value(QStringLiteral("DEBNUM")).toString(), QStringLiteral("D%1").arg(d).left(6));
    // The year is the working one, although the mandates are dated 2023 and 2024.
    EXPECT_EQ(premier.value(QStringLiteral("EXERCICE")).toInt(), 2018);
}

TEST_F(Historique, XmlFileValidAgainstOurSchema) {
    revoqueEtModifie();
    dm.PreparerExtraction(kCollege, 0, QString(), 0, {});
    const QString fichier = dossier.filePath(QStringLiteral("histo.xml"));
    dm.Extraire(fichier, 1);
    // The schema is found through an environment variable, which must point to the root of the
    // sources when the test runs.
    const QString xsd = qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/ledrin/direct_debits/debtors/mandate_history.xsd");
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, fichier});
    // Also fails when xmllint cannot be started, which stops the test before the exit code is
    // read.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString contenu = QString::fromUtf16(reinterpret_cast<const char16_t*>(f.readAll().constData() + 2));
    EXPECT_TRUE(contenu.contains(QStringLiteral("<MOTIF_HISTO>R</MOTIF_HISTO>")));
    // The revoked version must come first. If the "M" version were missing its position would be
    // -1 and the comparison would fail as well.
    EXPECT_LT(contenu.indexOf(QStringLiteral("<MOTIF_HISTO>R<")), contenu.indexOf(QStringLiteral("<MOTIF_HISTO>M<")));
}

TEST_F(Historique, OnlyTheSelectedDebtorsAndNoneGivesNoFile) {
    const long long a = revoqueEtModifie();
    dm.PreparerExtraction(kCollege, 0, QString(), 0, {a + 1});  // another debtor selected: nothing
    EXPECT_TRUE(dm.Lignes().empty());
    const QString fichier = dossier.filePath(QStringLiteral("vide.dbf"));
    // With nothing prepared the extraction answers with a message and does not create the file,
    // not even an empty one.
    EXPECT_EQ(dm.Extraire(fichier, 0), QString::fromUtf8("Il n'y a pas d'historique de mandat à extraire."));
    EXPECT_FALSE(QFile::exists(fichier));
    // The same module is prepared again with another selection, and the debtor's two versions are
    // found this time.
    dm.PreparerExtraction(kCollege, 7, QString::number(a), 0, {a});  // the list of one debtor
    EXPECT_EQ(dm.Lignes().size(), 2u);
}

}  // namespace
