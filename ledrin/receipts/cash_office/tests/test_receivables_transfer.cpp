// The transfer of a cash office's receivables: the CREANCES set read back from its zip (the three
// bare names only), what each file says of a receivable partly realised, the receivables left out,
// an empty list that still names its authorisation, and a second transfer in place of the first;
// the receivables collected by direct debit kept back; the printed list of what is sent; the zip as
// zipinfo and dbfread see it; the cash office's number and installation that cannot be read, logged.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "ledrin/receipts/cash_office/receivables_transfer.h"
#include "ledrin/receipts/cash_office/tests/support_regrec.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace regrec_test;
using namespace qor::ledrin::cash_office;

namespace {

class Transfert : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerRegie();
        Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET DATE_HABILITATION = '2018-01-15' WHERE HABILITATION_VAVUV_ID = 991001"));
        Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 30, TRIMESTRE_ID = NULL WHERE CREANCE_ID = 991101"));
        Sql(QStringLiteral("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, TRANSFERE, "
                           "UTILISABLE) VALUES (991002, 991001, %1, 'VOYAGE', 'O', 'N')").arg(kCreances2));
        Creance(991105, "18CB200000050", 100, 0, kCreances2);  // its nature is not usable
    }
    void TearDown() override { NettoyerRegie(); }
    // Transfers, then reads the set back from its zip.
    std::map<QString, std::unique_ptr<qor::dbf::DbfTable>> Transferer() {
        TdmTransfertCreances dm(*poste.dm, College());
        const QString travail = dossiers.path() + QStringLiteral("/travail"), relu = dossiers.path() + QStringLiteral("/relu");
        destination = dossiers.path() + QStringLiteral("/VAVUV1/CREANCES/");
        for (const QString& d : {travail, relu, destination}) QDir().mkpath(d);
        EXPECT_TRUE(dm.Transferer(QStringLiteral("0750002B"), 991001, travail, destination));
        EXPECT_TRUE(QDir(travail).entryList(QDir::Files).isEmpty());
        const QStringList zips = QDir(destination).entryList(QDir::Files);
        EXPECT_EQ(zips, QStringList{QStringLiteral("CREANCES_0750002B_R1_18.zip")});
        // The reader's own extraction: exactly the three bare names, or it refuses the zip.
        qor::TdmTransferts::DezipTransfert(relu, destination + zips.value(0), FichiersCreances());
        std::map<QString, std::unique_ptr<qor::dbf::DbfTable>> r;
        for (const QString& f : FichiersCreances()) r[f] = qor::dbf::DbfTable::Open(relu + QLatin1Char('/') + f);
        return r;
    }
    static QString Valeur(const qor::dbf::DbfTable& t, int ligne, const char* champ) {
        return t.AsString(ligne, t.FieldIndex(QString::fromLatin1(champ))).trimmed();
    }
    Poste poste;
    QTemporaryDir dossiers;
    QString destination;
};

TEST_F(Transfert, SetReadBackFromItsZip) {
    auto set = Transferer();
    const auto& fca = *set[QStringLiteral("FCAREG.DBF")];
    const auto& flc = *set[QStringLiteral("FLCAREG.DBF")];
    const auto& cad = *set[QStringLiteral("CADATE.DBF")];
    ASSERT_EQ(fca.RecordCount(), 3);  // 991101, 991102, 991103; not the unusable nature's
    ASSERT_EQ(flc.RecordCount(), 3);
    int i = -1;
    for (int k = 0; k < fca.RecordCount(); ++k)
        if (Valeur(fca, k, "CANUM") == QLatin1String("18CB200000010")) i = k;
    ASSERT_GE(i, 0);
    EXPECT_EQ(Valeur(fca, i, "ETSNUM"), "0750002B");
    EXPECT_EQ(Valeur(fca, i, "C4CODE"), "CANT");
    EXPECT_EQ(Valeur(fca, i, "CATDEB").toDouble(), 100);
    EXPECT_EQ(Valeur(fca, i, "CATCRED").toDouble(), 30);
    int j = -1;
    for (int k = 0; k < flc.RecordCount(); ++k)
        if (Valeur(flc, k, "CANUM") == QLatin1String("18CB200000010")) j = k;
    ASSERT_GE(j, 0);
    EXPECT_EQ(Valeur(flc, j, "CADEBIT").toDouble(), 100);
    EXPECT_EQ(Valeur(flc, j, "CACREDIT").toDouble(), 30);
    EXPECT_EQ(Valeur(flc, j, "CATRIM"), "0");
    ASSERT_EQ(cad.RecordCount(), 1);
    EXPECT_EQ(Valeur(cad, 0, "ZCAETSN"), "0750002B");
    EXPECT_EQ(Valeur(cad, 0, "ZCAREGIE"), "4632");
    EXPECT_EQ(cad.AsDate(0, cad.FieldIndex(QStringLiteral("ZCADHAB"))), QDate(2018, 1, 15));
}

// Left out: a receivable fully realised, pending, on a cancelled version; once none is left, the set
// still goes with its date record naming the authorisation, in place of the earlier zip.
TEST_F(Transfert, LeftOutThenEmptyList) {
    TdmTransfertCreances dm(*poste.dm, College());
    struct Cas {
        const char* sql;
        int restantes;
    };
    const Cas cas[] = {
        {"UPDATE CREANCES SET MONTANT_REALISE = 100 WHERE CREANCE_ID = 991101", 2},
        {"UPDATE CREANCES SET EN_ATTENTE = 'O' WHERE CREANCE_ID = 991102", 1},
        {"UPDATE VERSIONS_CREANCES SET ANNULEE = 'O' WHERE CREANCE_ID = 991103", 0},
    };
    Transferer();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.sql);
        Sql(QString::fromLatin1(c.sql));
        EXPECT_EQ(dm.CompterCreances(QStringLiteral("0750002B"), 991001), c.restantes);
        EXPECT_EQ(static_cast<int>(dm.OuvrirListeCreances(QStringLiteral("0750002B"), 991001).size()), c.restantes);
    }
    auto set = Transferer();  // one zip of the cash office, the new one
    EXPECT_EQ(set[QStringLiteral("FCAREG.DBF")]->RecordCount(), 0);
    EXPECT_EQ(set[QStringLiteral("FLCAREG.DBF")]->RecordCount(), 0);
    ASSERT_EQ(set[QStringLiteral("CADATE.DBF")]->RecordCount(), 1);
    EXPECT_EQ(Valeur(*set[QStringLiteral("CADATE.DBF")], 0, "ZCAETSN"), "0750002B");
    EXPECT_EQ(dm.GetNumeroVavuv(991001, QStringLiteral("0750002B")), 1);
    EXPECT_TRUE(dm.AMemeImplantation(QStringLiteral("0750002B"), 1));
    EXPECT_FALSE(dm.AMemeImplantation(QStringLiteral("0750002B"), 2));
}

// A pupil's receivable on a school-fees account whose debtor pays by direct debit stays with the
// accounting post when it is dated on or after the debit's start; the ordinary one beside it goes.
TEST_F(Transfert, DirectDebitsAreNotSent) {
    Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO) VALUES (991001, '991191')"));
    Sql(QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (991001, 'FRSCO')"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = 991001 WHERE COMPTE_CG_ID = %1").arg(kCreances));
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID >= 991000"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID >= 991000"));
    Sql(QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, OK_POUR_PRELEVER, DEBUT_PRELEV) "
                       "VALUES (991001, '0750002B', 'O', '2018-03-01')"));
    Sql(QStringLiteral("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, DEBITEUR_ID) VALUES (991001, '0750002B', 'E1', 991001)"));
    Sql(QStringLiteral("UPDATE CREANCES SET NUMERO_ELEVE = 'E1', DATE_CREANCE = '2018-03-01' WHERE CREANCE_ID = 991101"));
    struct Cas {
        const char* sql;
        bool envoyee;  // 991101
    };
    const Cas cas[] = {
        {"SELECT 1", false},  // debited since the receivable's own date
        {"UPDATE CREANCES SET DATE_CREANCE = '2018-02-28' WHERE CREANCE_ID = 991101", true},  // before the debits
        {"UPDATE CREANCES SET DATE_CREANCE = '2018-04-01' WHERE CREANCE_ID = 991101", false},
        {"UPDATE DEBITEURS SET OK_POUR_PRELEVER = 'N' WHERE DEBITEUR_ID = 991001", true},     // not set for debits
        {"UPDATE DEBITEURS SET OK_POUR_PRELEVER = 'O' WHERE DEBITEUR_ID = 991001", false},
        {"DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = 991001", true},              // not a school-fees account
    };
    TdmTransfertCreances dm(*poste.dm, College());
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.sql);
        Sql(QString::fromLatin1(c.sql));
        QStringList numeros;
        for (const auto& l : dm.OuvrirListeCreances(QStringLiteral("0750002B"), 991001)) numeros << l.numero;
        EXPECT_EQ(numeros.contains(QStringLiteral("18CB200000010")), c.envoyee) << numeros.join(u' ').toStdString();
        EXPECT_TRUE(numeros.contains(QStringLiteral("18CB400000020")));
        EXPECT_TRUE(numeros.contains(QStringLiteral("18CB200000030")));
        EXPECT_EQ(dm.CompterCreances(QStringLiteral("0750002B"), 991001), 3);  // counted all the same
    }
    // What the zip holds follows the list.
    Sql(QStringLiteral("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (991001, 'FRSCO')"));
    auto set = Transferer();
    const auto& fca = *set[QStringLiteral("FCAREG.DBF")];
    ASSERT_EQ(fca.RecordCount(), 2);
    for (int k = 0; k < fca.RecordCount(); ++k) EXPECT_NE(Valeur(fca, k, "CANUM"), "18CB200000010");
    EXPECT_EQ(set[QStringLiteral("FLCAREG.DBF")]->RecordCount(), 2);
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID >= 991000"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID >= 991000"));
    Sql(QStringLiteral("DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = 991001"));
}

// The printed list read back by pdftotext: the 100/30 receivable prints 100 and 70 left; each
// nature's totals and the establishment's are the sums of the lines printed above them.
TEST_F(Transfert, PrintedListOfWhatIsSent) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_receivables_transfer";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    // A second nature: 991105 (100, 20 realised) goes under VOYAGE.
    Sql(QStringLiteral("UPDATE NATURES_RECETTES SET UTILISABLE = 'O' WHERE NATURE_RECETTE_ID = 991002"));
    Sql(QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = 20, TRIMESTRE_ID = 2 WHERE CREANCE_ID = 991105"));
    TdmTransfertCreances dm(*poste.dm, College());
    const auto liste = dm.OuvrirListeCreances(QStringLiteral("0750002B"), 991001);
    ASSERT_EQ(liste.size(), 4u);
    const auto credits = CreditsLignes(liste);
    Currency total, reste;
    for (std::size_t r = 0; r < liste.size(); ++r) {
        total += liste[r].montantTotal;
        reste += liste[r].montantTotal - credits[r];
    }
    EXPECT_EQ(total, Currency::fromUnits(400));
    EXPECT_EQ(reste, Currency::fromUnits(350));
    qor::TEntetePage entete;
    entete.etablissementId = QStringLiteral("0750002B");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = CreerListeCreances(liste, entete, QStringLiteral("DURAND"));
    const QString pdf = dossiers.path() + QStringLiteral("/liste.pdf");
    qor::report::writePdf(*etat->render(), pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished());
    const QString texte = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    const auto m = [](int unites) { return qor::MontantToStr(Currency::fromUnits(unites)); };
    EXPECT_TRUE(texte.contains(QStringLiteral("LISTES DES CREANCES AVANT TRANSFERT VERS LA VAVUV"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("DURAND")));
    // Its line: the number, the total, what is left.
    QString ligne30;
    for (const QString& l : texte.split(u'\n'))
        if (l.contains(QStringLiteral("18CB200000010"))) ligne30 = l.simplified();
    EXPECT_TRUE(ligne30.endsWith(m(100) + QLatin1Char(' ') + m(70))) << ligne30.toStdString();
    QString natureCant, natureVoyage, etablissement;
    for (const QString& l : texte.split(u'\n')) {
        const QString s = l.simplified();
        if (s.startsWith(QStringLiteral("Total nature de recette CANT"))) natureCant = s;
        if (s.startsWith(QStringLiteral("Total nature de recette VOYAGE"))) natureVoyage = s;
        if (s.startsWith(QString::fromUtf8("Total établissement"))) etablissement = s;
    }
    EXPECT_TRUE(natureCant.endsWith(m(300) + QLatin1Char(' ') + m(270))) << natureCant.toStdString();
    EXPECT_TRUE(natureVoyage.endsWith(m(100) + QLatin1Char(' ') + m(80))) << natureVoyage.toStdString();
    EXPECT_TRUE(etablissement.contains(QStringLiteral("0750002B")));
    EXPECT_TRUE(etablissement.endsWith(m(400) + QLatin1Char(' ') + m(350))) << etablissement.toStdString();
}

// A list of several pages: the rule at the foot closes each full page, never the last one.
TEST_F(Transfert, PageRuleClosesOnlyTheFullPages) {
    if (!qApp) {
        static int argc = 1;
        static char nom[] = "test_receivables_transfer";
        static char* argv[] = {nom, nullptr};
        new QGuiApplication(argc, argv);
    }
    TdmTransfertCreances dm(*poste.dm, College());
    const auto quatre = dm.OuvrirListeCreances(QStringLiteral("0750002B"), 991001);
    ASSERT_FALSE(quatre.empty());
    std::vector<CreanceTransferee> liste;
    for (int i = 0; i < 30; ++i) liste.insert(liste.end(), quatre.begin(), quatre.end());
    qor::TEntetePage entete;
    entete.etablissementId = QStringLiteral("0750002B");
    entete.exercice = 2018;
    auto document = CreerListeCreances(liste, entete, QStringLiteral("DURAND"))->render();
    ASSERT_GE(document->pageCount(), 3);
    // The foot's rule is the one line across the whole page width near its bottom.
    const auto filets = [&](int page) {
        int n = 0;
        for (const qor::report::Element& e : document->page(page).elements)
            if (e.kind == qor::report::Element::Kind::Line && e.rect.top() > 150 && e.rect.width() > 280) ++n;
        return n;
    };
    for (int page = 0; page + 1 < document->pageCount(); ++page) EXPECT_EQ(filets(page), 1) << page;
    EXPECT_EQ(filets(document->pageCount() - 1), 0);
}

// Another reader's view of the set: zipinfo lists the three bare names and nothing else, dbfread
// reads the 100/30 receivable as the cash office expects it, decimals and all.
TEST_F(Transfert, SetAsOtherReadersSeeIt) {
    Transferer();
    const QString zip = destination + QStringLiteral("CREANCES_0750002B_R1_18.zip");
    QProcess info;
    info.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), zip});
    ASSERT_TRUE(info.waitForFinished(60000));
    QStringList noms = QString::fromUtf8(info.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    noms.sort();
    EXPECT_EQ(noms, FichiersCreances());
    const QString extrait = dossiers.path() + QStringLiteral("/extrait");
    QDir().mkpath(extrait);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), extrait});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0);
    const auto lire = [&](const char* fichier) {
        const QString script = QStringLiteral(
            "import sys, json, dbfread\n"
            "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
            "print(json.dumps([{k: str(v) for k, v in r.items()} for r in t]))\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, extrait + QLatin1Char('/') + QLatin1String(fichier)});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    };
    const auto trouver = [](const QJsonArray& t, const char* numero) {
        for (const auto& v : t)
            if (v.toObject().value(QStringLiteral("CANUM")).toString().trimmed() == QLatin1String(numero)) return v.toObject();
        return QJsonObject();
    };
    const QJsonObject fca = trouver(lire("FCAREG.DBF"), "18CB200000010");
    EXPECT_EQ(fca.value(QStringLiteral("CATDEB")).toString(), "100.0");
    EXPECT_EQ(fca.value(QStringLiteral("CATCRED")).toString(), "30.0");
    EXPECT_EQ(fca.value(QStringLiteral("ETSNUM")).toString(), "0750002B");
    EXPECT_EQ(fca.value(QStringLiteral("CACRE")).toString(), "False");
    const QJsonObject flc = trouver(lire("FLCAREG.DBF"), "18CB200000010");
    EXPECT_EQ(flc.value(QStringLiteral("CADEBIT")).toString(), "100.0");
    EXPECT_EQ(flc.value(QStringLiteral("CACREDIT")).toString(), "30.0");
    EXPECT_EQ(flc.value(QStringLiteral("CATRIM")).toString(), "0");
    const QJsonArray cad = lire("CADATE.DBF");
    ASSERT_EQ(cad.size(), 1);
    EXPECT_EQ(cad.at(0).toObject().value(QStringLiteral("ZCADATE")).toString(), "2018-06-15");
    EXPECT_EQ(cad.at(0).toObject().value(QStringLiteral("ZCADHAB")).toString(), "2018-01-15");
}

}  // namespace

namespace {

// The cash office's number and its installation read from a table that cannot be read: each lookup
// logs its own line and raises the error again.
TEST_F(Transfert, UnreadableCashOfficeIsLogged) {
    TdmTransfertCreances dm(*poste.dm, College());
    QStringList journal;
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + tag;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    const struct {
        const char* table;
        std::function<void()> lecture;
        QString ligne;
    } cas[] = {
        {"HABILITATIONS_REGIES", [&] { dm.GetNumeroVavuv(991001, QStringLiteral("0750002B")); },
         QStringLiteral("I|LEDRIN : Erreur lors de la recherche du numéo de la régie !|TdmTransfertCreances.GetNumeroVavuv")},
        {"REGIES", [&] { dm.AMemeImplantation(QStringLiteral("0750002B"), 1); },
         QStringLiteral("I|LEDRIN : Erreur lors de la détermination de la même implantation !|"
                        "TdmTransfertCreances.AMemeImplantation")},
    };
    for (const auto& c : cas) {
        const QString table = QString::fromLatin1(c.table);
        admin->Execute(QStringLiteral("RENAME TABLE %1 TO %1_CACHEE").arg(table));
        struct Remettre {
            qor::db::Connection& connexion;
            QString table;
            ~Remettre() { connexion.Execute(QStringLiteral("RENAME TABLE %1_CACHEE TO %1").arg(table)); }
        } remettre{*admin, table};
        journal.clear();
        EXPECT_ANY_THROW(c.lecture()) << c.table;
        EXPECT_EQ(journal, QStringList{c.ligne}) << c.table;
    }
    poste.dm->SetLog({});
}

}  // namespace
