// The budget set end to end: written by the budget program's writer (three files, or four when the
// general accounts are kept elsewhere), read back by another dBase reader and checked by `unzip -t`,
// then received by general accounting (credits stored, new services created visible, the same
// credits after a second reception); bad sets refused with nothing stored; a received service code
// without a reference refused by name; two users receiving at once through lock waits.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>

#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/budget/budget_reception.h"
#include "pilvo/transfers/budget_set.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmAssistRecepBudget;
using qor::pilvo::transfers::TdmTransfertBudget;

namespace {

const QString kEtab = QStringLiteral("0750002B");

struct FichierLu {
    QStringList champs;  // "NAME T"
    QJsonArray lignes;
    QJsonObject Ligne(int i) const { return lignes.at(i).toObject(); }
};

FichierLu lireDbf(const QString& chemin) {
    const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
        "print(json.dumps({'champs': [f.name + ' ' + f.type for f in t.fields], "
        "'lignes': [dict(r) for r in t]}, default=str))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    FichierLu f;
    for (const auto& v : o.value(QStringLiteral("champs")).toArray()) f.champs << v.toString();
    f.lignes = o.value(QStringLiteral("lignes")).toArray();
    return f;
}

struct ServiceFichier {
    const char* sernum;
    const char* serdr;
    double credisp;
};

class Budget : public ::testing::Test {
  public:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O', COMPTA_BUD = 'O', TYPE_STRUCTURE = 1 "
            "WHERE ETABLISSEMENT_ID = '0750002B'");
        // The college's budget: two expense services of type A, one of type S with negative credits,
        // one revenue service; one expense service with no credits.
        Sql("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
            "ORDRE, PREDEFINI, STOCK) VALUES (9001, '0750002B', 'AP', 'Activités pédagogiques', 'A', 1, 'O', 'N'), "
            "(9002, '0750002B', 'VE', 'Vie de l''élève', 'A', 2, 'N', 'N'), "
            "(9003, '0750002B', 'SRH', 'Restauration', 'S', 1, 'N', 'O')");
        Sql("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) VALUES "
            "(9101, 9001, 'D', 1200.50), (9102, 9002, 'D', 0), (9103, 9001, 'R', 300), (9104, 9003, 'D', -5)");
        transfert = dossiers.path() + "/transfert/";
        travail = dossiers.path() + "/travail";
        source = dossiers.path() + "/source";
        for (const QString& d : {transfert, travail, source}) QDir().mkpath(d);
    }

    // Sends as the sending window does: the files written, then zipped into the transfer folder.
    QStringList envoyer() {
        TdmTransfertBudget dm(*poste.dm, College());
        const QStringList fichiers = dm.Fichiers();
        EXPECT_EQ(dm.Transferer(source), 0);
        for (const QString& f : fichiers) EXPECT_TRUE(QFile::exists(source + "/" + f)) << f.toStdString();
        qor::TdmTransferts transferts(*poste.dm, College());
        EXPECT_TRUE(transferts.ZipTransfert(source, transfert, fichiers, 0, kEtab, QStringLiteral("BUDGET")));
        return fichiers;
    }

    // A set written by hand, for the sets the writer never makes.
    void deposer(const QString& etab, int exercice, int typestruc, const std::vector<ServiceFichier>& services) {
        qor::dbf::DbfTable etablis({{"CODETABLIS", 'C', 9, 0}, {"TYPESTRUC", 'N', 11, 0}, {"ETSVER", 'N', 11, 0}});
        int r = etablis.AppendRecord();
        etablis.SetString(r, 0, etab);
        etablis.SetInteger(r, 1, typestruc);
        etablis.SetInteger(r, 2, 1);
        etablis.Save(source + "/ETABLIS.DBF");
        qor::dbf::DbfTable ex({{"ZEXERCICE", 'N', 11, 0}});
        r = ex.AppendRecord();
        ex.SetInteger(r, 0, exercice);
        ex.Save(source + "/EXERCICE.DBF");
        qor::dbf::DbfTable serv(
            {{"SERNUM", 'C', 11, 0}, {"SERDR", 'C', 2, 0}, {"SERLIB", 'C', 101, 0}, {"CREDISP", 'N', 20, 4}});
        for (const ServiceFichier& s : services) {
            r = serv.AppendRecord();
            serv.SetString(r, 0, QString::fromLatin1(s.sernum));
            serv.SetString(r, 1, QString::fromLatin1(s.serdr));
            serv.SetCurrency(r, 3, qor::Currency::parseDecimal(QString::number(s.credisp, 'f', 2)).value());
        }
        serv.Save(source + "/SERVICES.DBF");
        for (const QString& f : QDir(transfert).entryList(QDir::Files)) QFile::remove(transfert + f);
        qor::zip::ZipFiles(transfert + qor::NomZipTransfert("BUDGET", kEtab, 2018, 0), source,
                           TdmAssistRecepBudget::Fichiers(false));
    }

    // Replaces bytes of one file of the deposited set by as many others.
    void changerCellule(const char* fichier, const QByteArray& avant, const QByteArray& apres) {
        ASSERT_EQ(avant.size(), apres.size());
        auto z = qor::zip::ZipArchive::Open(transfert + "BUDGET_0750002B_18.zip", qor::zip::ZipArchive::Mode::Update);
        QByteArray table = z->Read(QString::fromLatin1(fichier));
        const qsizetype at = table.indexOf(avant);
        ASSERT_GE(at, 0) << avant.constData();
        table.replace(at, avant.size(), apres);
        z->AddData(QString::fromLatin1(fichier), table);
        z->Commit();
    }

    // Checks and receives as "Suivant" then "Terminer" do; the refusal, empty when received.
    QString recevoir(Poste& p, const QString& dossierTravail) {
        TdmAssistRecepBudget dm(*p.dm, College());
        qor::TdmReceptions receptions(*p.dm, College());
        const auto c = dm.Controler(receptions, transfert, dossierTravail);
        if (!c.refus.isEmpty()) return c.refus;
        try {
            dm.Executer(c);
        } catch (const qor::EQorError& e) {
            return e.Message();
        }
        return QString();
    }
    QString recevoir() { return recevoir(poste, travail); }

    // The college's services as general accounting sees them, in code and use order.
    QString comptables() {
        return Texte(
            "SELECT GROUP_CONCAT(CONCAT(r.CODE, ' ', s.UTILISATION, ' ', s.VISIBLE_COMPTABLE, ' ', "
            "CAST(s.CREDITS_COMPTABLE AS DECIMAL(15,2))) ORDER BY r.CODE, s.UTILISATION SEPARATOR '|') "
            "FROM SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID "
            "WHERE r.ETABLISSEMENT_ID = '0750002B'");
    }

    QTemporaryDir dossiers;
    QString transfert, travail, source;
    Poste poste;
};

QString unzipTest(const QString& zip) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// General accounting kept here: three files, read back by dbfread as the writer meant them (the
// structure 2 sent as 1, every service whatever its credits, in use, type, order and code order);
// received, the credits are stored, a service general accounting did not know yet is created
// visible, and a second reception leaves the same credits and the same rows.
TEST_F(Budget, ThreeFilesSentThenReceivedTwice) {
    Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 2 WHERE ETABLISSEMENT_ID = '0750002B'");
    const QStringList fichiers = envoyer();
    EXPECT_EQ(fichiers, (QStringList{"ETABLIS.DBF", "EXERCICE.DBF", "SERVICES.DBF"}));
    const QString zip = transfert + qor::NomZipTransfert("BUDGET", kEtab, 2018, 0);
    const QString t = unzipTest(zip);
    EXPECT_TRUE(t.contains("No errors detected")) << t.toStdString();
    EXPECT_FALSE(t.contains("SERVICES_REFERENCES"));

    // Read back from the zip's own content.
    QTemporaryDir lu;
    qor::TdmTransferts::DezipTransfert(lu.path(), zip, fichiers);
    const FichierLu etablis = lireDbf(lu.path() + "/ETABLIS.DBF");
    ASSERT_EQ(etablis.lignes.size(), 1);
    EXPECT_EQ(etablis.champs.join(','), "CODETABLIS C,TYPESTRUC N,ETSVER N");
    EXPECT_EQ(etablis.Ligne(0)["CODETABLIS"].toString(), kEtab);
    EXPECT_EQ(etablis.Ligne(0)["TYPESTRUC"].toInt(), 1);
    EXPECT_EQ(etablis.Ligne(0)["ETSVER"].toInt(), 1);
    const FichierLu exercice = lireDbf(lu.path() + "/EXERCICE.DBF");
    ASSERT_EQ(exercice.lignes.size(), 1);
    EXPECT_EQ(exercice.champs.join(','), "ZEXERCICE N");
    EXPECT_EQ(exercice.Ligne(0)["ZEXERCICE"].toInt(), 2018);
    const FichierLu services = lireDbf(lu.path() + "/SERVICES.DBF");
    EXPECT_EQ(services.champs.join(','), "SERNUM C,SERDR C,SERLIB C,CREDISP N");
    QStringList lignes;
    for (int i = 0; i < services.lignes.size(); ++i) {
        const QJsonObject o = services.Ligne(i);
        lignes << QStringLiteral("%1 %2 %3 %4")
                      .arg(o["SERNUM"].toString(), o["SERDR"].toString(), o["SERLIB"].toString())
                      .arg(o["CREDISP"].toDouble(), 0, 'f', 2);
    }
    EXPECT_EQ(lignes.join('|').toStdString(),
              "AP D Activités pédagogiques 1200.50|VE D Vie de l'élève 0.00|SRH D Restauration -5.00|"
              "AP R Activités pédagogiques 300.00");

    // General accounting did not know the revenue service yet.
    Sql("DELETE FROM SERVICES WHERE SERVICE_ID = 9103");
    ASSERT_EQ(recevoir(), QString());
    const std::string attendu = "AP D O 1200.50|AP R O 300.00|SRH D O -5.00|VE D O 0.00";
    EXPECT_EQ(comptables().toStdString(), attendu);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_ID = 9101 AND CREDITS_COMPTABLE = 1200.50"), 1);
    EXPECT_TRUE(QFile::exists(zip));  // the set stays to be received again

    ASSERT_EQ(recevoir(), QString());
    EXPECT_EQ(comptables().toStdString(), attendu);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = "
                     "s.SERVICE_REFERENCE_ID WHERE r.ETABLISSEMENT_ID = '0750002B'"),
              4);

    // Sending again leaves only the latest zip.
    envoyer();
    EXPECT_EQ(QDir(transfert).entryList(QDir::Files).size(), 1);
}

// General accounting kept elsewhere: four files, the references with their flags; a structure other
// than 1 or 2 sent as 3. Budget accounting kept elsewhere on the receiving side: the references
// come from the set (created, or updated in label and type) and the services are created on them.
TEST_F(Budget, FourFilesCarryTheReferences) {
    Sql("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'N', TYPE_STRUCTURE = 3 WHERE ETABLISSEMENT_ID = '0750002B'");
    const QStringList fichiers = envoyer();
    EXPECT_EQ(fichiers, (QStringList{"ETABLIS.DBF", "EXERCICE.DBF", "SERVICES.DBF", "SERVICES_REFERENCES.DBF"}));
    const QString zip = transfert + qor::NomZipTransfert("BUDGET", kEtab, 2018, 0);
    EXPECT_TRUE(unzipTest(zip).contains("No errors detected"));
    QTemporaryDir lu;
    qor::TdmTransferts::DezipTransfert(lu.path(), zip, fichiers);
    EXPECT_EQ(lireDbf(lu.path() + "/ETABLIS.DBF").Ligne(0)["TYPESTRUC"].toInt(), 3);
    const FichierLu refs = lireDbf(lu.path() + "/SERVICES_REFERENCES.DBF");
    EXPECT_EQ(refs.champs.join(','), "SERVICE C,LIBELLE C,C_SERV C,STOCK C,PREDEFINI C");
    ASSERT_EQ(refs.lignes.size(), 3);
    EXPECT_EQ(refs.Ligne(0)["SERVICE"].toString(), "AP");
    EXPECT_EQ(refs.Ligne(0)["PREDEFINI"].toString(), "O");
    EXPECT_EQ(refs.Ligne(1)["SERVICE"].toString(), "SRH");
    EXPECT_EQ(refs.Ligne(1)["STOCK"].toString(), "O");

    // General accounting knows only an older label of AP, and nothing else.
    Sql("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'N' WHERE ETABLISSEMENT_ID = '0750002B'");
    Sql("DELETE FROM SERVICES WHERE SERVICE_REFERENCE_ID IN (9001, 9002, 9003)");
    Sql("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID IN (9002, 9003)");
    Sql("UPDATE SERVICES_REFERENCES SET LIBELLE = 'Ancien', TYPE_SERVICE = NULL WHERE SERVICE_REFERENCE_ID = 9001");
    ASSERT_EQ(recevoir(), QString());
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(CODE, ' ', LIBELLE, ' ', TYPE_SERVICE, ' ', PREDEFINI, STOCK) "
                    "ORDER BY CODE SEPARATOR '|') FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = '0750002B'")
                  .toStdString(),
              "AP Activités pédagogiques A ON|SRH Restauration S NO|VE Vie de l'élève A NN");
    EXPECT_EQ(Entier("SELECT SERVICE_REFERENCE_ID FROM SERVICES_REFERENCES WHERE CODE = 'AP' AND "
                     "ETABLISSEMENT_ID = '0750002B'"),
              9001);
    EXPECT_EQ(comptables().toStdString(), "AP D O 1200.50|AP R O 300.00|SRH D O -5.00|VE D O 0.00");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_REFERENCE_ID = 9001 AND UTILISATION = 'R'"), 1);
}

// Sets that cannot be received are refused with their message, in the order of the checks, and
// nothing is stored.
TEST_F(Budget, BadSetsAreRefusedAndStoreNothing) {
    struct Cas {
        const char* titre;
        std::function<void(Budget&)> preparer;
        const char* message;
    };
    const std::vector<ServiceFichier> bons{{"AP", "D", 10}, {"VE", "D", 0}};
    const std::vector<Cas> cas = {
        {"another establishment", [&](Budget& t) { t.deposer("0750001A", 2018, 1, bons); },
         "Le transfert ne concerne pas cet établissement."},
        {"another year, and empty", [&](Budget& t) { t.deposer(kEtab, 2017, 1, {{"AP", "D", 0}}); },
         "Le transfert ne concerne pas l'exercice en cours."},
        {"only zero or negative credits", [&](Budget& t) { t.deposer(kEtab, 2018, 3, {{"AP", "D", 0}, {"VE", "D", -1}}); },
         "Le transfert est vide."},
        {"another structure", [&](Budget& t) { t.deposer(kEtab, 2018, 3, bons); },
         "La structure du budget réceptionné ne correspond pas à celle saisie."},
        {"no set", [](Budget& t) { QFile::remove(t.transfert + "BUDGET_0750002B_18.zip"); }, "introuvable"},
        {"an entry outside the list",
         [&](Budget& t) {
             t.deposer(kEtab, 2018, 1, bons);
             auto z = qor::zip::ZipArchive::Open(t.transfert + "BUDGET_0750002B_18.zip",
                                                 qor::zip::ZipArchive::Mode::Update);
             z->AddData("AUTRE.DBF", "x");
             z->Commit();
         },
         "AUTRE.DBF"},
        {"a credit past the year's decimals",
         [&](Budget& t) {
             t.deposer(kEtab, 2018, 1, {{"AP", "D", 10.12}});
             t.changerCellule("SERVICES.DBF", "10.1200", "10.1250");
         },
         "Le fichier SERVICES.DBF du transfert, ligne 1, champ CREDISP : « 10.1250 » a plus de décimales que "
         "l'exercice n'en admet (2)."},
        {"a credit that is no number",
         [&](Budget& t) {
             t.deposer(kEtab, 2018, 1, {{"AP", "D", 10.12}, {"VE", "D", 3}});
             t.changerCellule("SERVICES.DBF", " 3.0000", " 3.0O00");
         },
         "Le fichier SERVICES.DBF du transfert, ligne 2, champ CREDISP : « 3.0O00 » n'est pas un nombre."},
        {"a control character in a service code",
         [&](Budget& t) {
             t.deposer(kEtab, 2018, 1, bons);
             t.changerCellule("SERVICES.DBF", "VE ", "V\x01 ");
         },
         "Le fichier SERVICES.DBF du transfert, ligne 2, champ SERNUM : « V? » contient un caractère de contrôle."},
        {"two credits of one line, the code's letter case aside",
         [&](Budget& t) { t.deposer(kEtab, 2018, 1, {{"AP", "D", 10}, {"VE", "D", 3}, {"ap", "D", 7}}); },
         "Le transfert est refusé : le fichier SERVICES.DBF donne deux fois SERNUM ap, SERDR D, lignes 1 et 3."},
        {"a service code without a reference",
         [&](Budget& t) { t.deposer(kEtab, 2018, 1, {{"AP", "D", 10}, {"ZZ9", "D", 5}}); },
         "Le service ZZ9 n'a pas de référence dans l'établissement."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.titre);
        c.preparer(*this);
        const QString refus = recevoir();
        EXPECT_TRUE(refus.contains(QString::fromUtf8(c.message))) << refus.toStdString();
        EXPECT_EQ(comptables().toStdString(), "AP D N 0.00|AP R N 0.00|SRH D N 0.00|VE D N 0.00");
    }
}

// Two users receive the budget at once: the second waits on the first (its lock waits time out and
// are tried again) and then stores the same credits on the same rows; no service is created twice.
TEST_F(Budget, TwoReceptionsAtOnce) {
    envoyer();
    Sql("DELETE FROM SERVICES WHERE SERVICE_ID = 9103");
    TdmAssistRecepBudget premier(*poste.dm, College());
    qor::TdmReceptions receptions(*poste.dm, College());
    const auto c = premier.Controler(receptions, transfert, travail);
    ASSERT_EQ(c.refus, QString());
    poste.dm->StartTrans();
    qor::db::ScalarString(poste.dm->MyConnection(),
                          "SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B' FOR UPDATE");
    premier.RecevoirServices(c.services);

    Poste autre;
    qor::db::Run(autre.dm->MyConnection(), "SET SESSION innodb_lock_wait_timeout = 1");
    QTemporaryDir travailAutre;
    QString second = "pas fini";
    std::thread t([&] { second = recevoir(autre, travailAutre.path()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    poste.dm->CommitTrans();
    t.join();
    EXPECT_EQ(second, QString());
    EXPECT_EQ(comptables().toStdString(), "AP D O 1200.50|AP R O 300.00|SRH D O -5.00|VE D O 0.00");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_REFERENCE_ID = 9001 AND UTILISATION = 'R'"), 1);
}
