// The HABILREG set of an authorisation as the cash-office program reads it (python's dbfread): the
// files of each type, the amounts as N 19.3, the logicals, the empty dates of a permanent
// authorisation, the objet in two fields, the means' labels cut to 15 characters; the zip named by
// unzip; a zip the disk refuses leaves everything unsent; a number the set cannot hold writes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/commit_hook.h"
#include "framework/transfers.h"
#include "ledrin/cash_office_rights/tests/support_habilitations.h"
#include "ledrin/cash_office_rights/transfer/habilreg_set.h"
#include "platform/file/testing/full_disk.h"

using namespace habilitations_test;

namespace {

QString Executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The table as dbfread reads it: its fields [name, type, length, decimals] and its rows by field name
// (in capitals).
QJsonObject LireDbf(const QString& chemin) {
    const char* script = R"PY(
import sys, json, datetime
from dbfread import DBF
t = DBF(sys.argv[1], encoding='cp1252')
conv = lambda v: v.isoformat() if isinstance(v, datetime.date) else (str(v) if hasattr(v, 'as_tuple') else v)
print(json.dumps({'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
                  'records': [{k.upper(): conv(v) for k, v in r.items()} for r in t]}))
)PY";
    return QJsonDocument::fromJson(Executer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), chemin})
                                       .toUtf8())
        .object();
}
QJsonObject Ligne(const QJsonObject& table, int i = 0) { return table[QStringLiteral("records")].toArray()[i].toObject(); }
QJsonArray Champ(const QJsonObject& table, const QString& nom) {
    for (const auto& f : table[QStringLiteral("fields")].toArray())
        if (f.toArray()[0].toString().compare(nom, Qt::CaseInsensitive) == 0) return f.toArray();
    return {};
}

class JeuHabilreg : public HabilitationsBase {
  protected:
    // Saved, then read back as the documents window hands it to the sending.
    QString Creer(const QString& type, const QString& objet) {
        TdmVisuHabilitation dm(*a.dm, Contexte());
        auto h = Nouvelle(kEtab, QStringLiteral("ZZ ENVOI ") + type);
        h->SetOBJET(objet);
        if (type != QLatin1String("RRA")) h->MoyenReglements().AppliquerTypeHabil(type);
        h->Type().SetID(type);
        h->MoyenReglements().Moyen(0).SetLIBELLE(QStringLiteral("Caisse principale du service"));
        const Enregistrement r = dm.Enregistrer(*h, mdCreation);
        EXPECT_TRUE(r.Ok()) << r.message << r.texte.toStdString();
        return h->ID();
    }
    QString Marques(const QString& id) {
        return Texte(QStringLiteral(
            "SELECT CONCAT((SELECT TRANSFERE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = %1), "
            "(SELECT GROUP_CONCAT(TRANSFERE) FROM MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = %1), "
            "COALESCE((SELECT GROUP_CONCAT(TRANSFERE) FROM NATURES_RECETTES WHERE HABILITATION_VAVUV_ID = %1), '-'), "
            "COALESCE((SELECT GROUP_CONCAT(TRANSFERE) FROM NATURES_DEPENSES WHERE HABILITATION_VAVUV_ID = %1), '-'))").arg(id));
    }
    QTemporaryDir travail, destination;
};

// The sending as the transfer window runs it: the tables, then the zip written whole before the
// transaction that marks the set sent commits, named once it has.
TEST_F(JeuHabilreg, MixedSetReadBackAsTheCashOfficeReadsIt) {
    Sql(QStringLiteral("DELETE FROM AGENCES_BANCAIRES WHERE CODE = 'ZZ991'"));
    Sql(QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE) VALUES "
                       "(99991, 'ZZ991', 'BANQUE ZZ', 'X')"));
    const QString objet = QStringLiteral("OBJET-12345678901234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 FIN ET RESTE");
    const QString id = Creer(QStringLiteral("RRA"), objet);
    TdmTransfertHR envoi(*a.dm, Contexte());
    QString etab, type;
    int numero = 0;
    ASSERT_TRUE(envoi.Identifier(id.toLongLong(), etab, numero, type));
    const QString partie = PartieEtablissementRegie(etab, numero);
    const QStringList fichiers = FichiersHabilreg(type);
    TZipEnvoi zip(destination.path(), kGenreHabilreg, partie);
    {
        AvantValidation avant(*a.dm, [&] { zip.Ecrire(travail.path(), fichiers); });
        envoi.Transferer(id.toLongLong(), travail.path());
    }
    TdmTransferts transferts(*a.dm, Contexte());
    EXPECT_EQ(Marques(id), "OOOO");

    const QString base = travail.path() + QLatin1Char('/');
    const QJsonObject ets = LireDbf(base + QStringLiteral("ETSREGIE.dbf"));
    const QJsonObject e = Ligne(ets);
    EXPECT_EQ(e[QStringLiteral("REGNUM")].toInt(), numero);
    EXPECT_EQ(e[QStringLiteral("OBJET1")].toString(), objet.left(30));
    EXPECT_EQ(e[QStringLiteral("OBJET2")].toString(), objet.mid(30, 30));  // the 60th character kept
    const QJsonArray encaisse = Champ(ets, QStringLiteral("encaisse"));
    EXPECT_EQ(QJsonArray({encaisse[1], encaisse[2], encaisse[3]}), QJsonArray({QStringLiteral("N"), 19, 3}));
    EXPECT_EQ(e[QStringLiteral("ENCAISSE")].toDouble(), 500.0);
    EXPECT_EQ(e[QStringLiteral("CAUTION")].toDouble(), 300.0);
    EXPECT_TRUE(e[QStringLiteral("DDEBREG")].isNull());  // a permanent authorisation has no period
    EXPECT_TRUE(e[QStringLiteral("ETSUTIREC")].toBool());
    EXPECT_FALSE(e[QStringLiteral("ETSTR")].toBool());
    EXPECT_TRUE(e[QStringLiteral("ETSCLOT")].isNull());
    EXPECT_EQ(e[QStringLiteral("REGISSEUR")].toString(), "ZZ ENVOI RRA");
    EXPECT_EQ(e[QStringLiteral("CL5CAIS")].toString(), "CAI");
    EXPECT_EQ(e[QStringLiteral("C545")].toString(), "");
    const QJsonObject l5 = Ligne(LireDbf(base + QStringLiteral("FCL5.dbf")));
    EXPECT_EQ(l5[QStringLiteral("C5LIB")].toString(), "Caisse principa");
    EXPECT_EQ(l5[QStringLiteral("C5LIB")].toString().size(), 15);
    EXPECT_EQ(l5[QStringLiteral("C5REG")].toString(), "");  // both sides
    EXPECT_TRUE(l5[QStringLiteral("C5UTI")].toBool());
    const QJsonObject dep = LireDbf(base + QStringLiteral("FCL4DEP.dbf"));
    EXPECT_EQ(Ligne(dep)[QStringLiteral("C4MONT")].toDouble(), 50.0);
    EXPECT_EQ(Ligne(dep)[QStringLiteral("C4NCMPTE")].toString(), "6068");
    EXPECT_EQ(Ligne(LireDbf(base + QStringLiteral("FCL4REC.dbf")))[QStringLiteral("C4CODE")].toString(), "REPAS");
    bool banque = false;
    const QJsonArray banques = LireDbf(base + QStringLiteral("FBQE.dbf"))[QStringLiteral("records")].toArray();
    for (const auto& ligne : banques)
        if (ligne.toObject()[QStringLiteral("BQNUM")].toString() == QLatin1String("ZZ991")) {
            banque = true;
            EXPECT_TRUE(ligne.toObject()[QStringLiteral("BQLIEU")].isNull());  // a zone code outside M, D, T, E
        }
    EXPECT_TRUE(banque);
    EXPECT_EQ(Ligne(LireDbf(base + QStringLiteral("QOR2930.dbf")))[QStringLiteral("ZRTAGNUM")].toString(), kEtab);

    ASSERT_TRUE(transferts.InstallerZip(zip, travail.path(), destination.path() + QLatin1Char('/'), fichiers, 0, partie,
                                        kGenreHabilreg));
    const QString nom = NomZipTransfert(kGenreHabilreg, partie, 2018, 0);
    EXPECT_EQ(nom, QStringLiteral("HABILREG_0759901R_R%1_18.zip").arg(numero));
    const QString liste = Executer(QStringLiteral("unzip"), {QStringLiteral("-l"), QDir(destination.path()).filePath(nom)});
    for (const QString& f : fichiers) EXPECT_TRUE(liste.contains(f, Qt::CaseInsensitive)) << f.toStdString();
    Sql(QStringLiteral("DELETE FROM AGENCES_BANCAIRES WHERE CODE = 'ZZ991'"));
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(JeuHabilreg, AdvancesOnlySetHasItsOwnFiles) {
    const QString id = Creer(QStringLiteral("RA"), QStringLiteral("MENUES DEPENSES"));
    EXPECT_EQ(FichiersHabilreg(QStringLiteral("RA")),
              QStringList({QStringLiteral("QOR2930.DBF"), QStringLiteral("ETSREGIE.DBF"), QStringLiteral("FCL5.DBF"),
                           QStringLiteral("FBQE.DBF"), QStringLiteral("FVBQE.DBF"), QStringLiteral("FCL4DEP.DBF")}));
    TdmTransfertHR envoi(*a.dm, Contexte());
    envoi.Transferer(id.toLongLong(), travail.path());
    EXPECT_FALSE(QFile::exists(travail.filePath(QStringLiteral("FCL4REC.dbf"))));
    ASSERT_TRUE(TdmTransferts::FichiersPresents(travail.path(), FichiersHabilreg(QStringLiteral("RA"))));
    const QJsonObject e = Ligne(LireDbf(travail.filePath(QStringLiteral("ETSREGIE.dbf"))));
    EXPECT_EQ(e[QStringLiteral("ENCAISSE")].toDouble(), 0.0);
    EXPECT_EQ(e[QStringLiteral("PERREC")].toInt(), 0);
    EXPECT_EQ(e[QStringLiteral("AVANCE")].toDouble(), 600.0);
    EXPECT_EQ(Ligne(LireDbf(travail.filePath(QStringLiteral("FCL5.dbf"))))[QStringLiteral("C5REG")].toString(), "D");
    EXPECT_EQ(Marques(id), "OO-O");
}

// A means on an account of the national chart, as a base built from the reference data holds it, is
// sent with the number of the cash-office account it feeds: the cash office refuses a means without.
TEST_F(JeuHabilreg, AMeansOnTheNationalChartIsSentWithItsCashOfficeAccount) {
    // Every account a means may go to feeds a cash-office account the cash office knows.
    EXPECT_EQ(Texte(QStringLiteral(
                  "SELECT COALESCE(GROUP_CONCAT(DISTINCT p.NUMERO ORDER BY p.NUMERO), '') FROM COMPTES_REFERENCES_PLAN p "
                  "JOIN AUTORISE_COMPTE a ON a.COMPTE_REFERENCE_ID = p.COMPTE_REFERENCE_ID "
                  "WHERE a.AUTORISATION_ID IN ('MRRRC', 'MRRAV') AND p.NUMERO NOT LIKE '99%' AND NOT EXISTS "
                  "(SELECT 1 FROM MOYENS_REGLEMENTS_REFERENCES m WHERE CAST(m.NUMERO AS UNSIGNED) = p.COMPTE_VAVUV_ID)")),
              "");
    const long long caisse = Entier(QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5311'"));
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = %1 WHERE COMPTE_CG_ID = %2").arg(caisse).arg(Compte(kEtab, 1)));
    const QString id = Creer(QStringLiteral("RRA"), QStringLiteral("CAISSE DU PLAN NATIONAL"));
    TdmTransfertHR envoi(*a.dm, Contexte());
    envoi.Transferer(id.toLongLong(), travail.path());
    Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_REFERENCE_ID = 990001 WHERE COMPTE_CG_ID = %1").arg(Compte(kEtab, 1)));
    EXPECT_EQ(Ligne(LireDbf(travail.filePath(QStringLiteral("FCL5.dbf"))))[QStringLiteral("C5NCMPTE")].toString(), "531");
}

// The zip goes to a full disk: the sending fails and nothing is marked sent.
TEST_F(JeuHabilreg, ZipRefusedByTheDiskLeavesTheSetUnsent) {
    qor::file::testing::FullDisk disque;
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    const QString id = Creer(QStringLiteral("RR"), QStringLiteral("BILLETTERIE"));
    TdmTransfertHR envoi(*a.dm, Contexte());
    QString etab, type;
    int numero = 0;
    ASSERT_TRUE(envoi.Identifier(id.toLongLong(), etab, numero, type));
    TZipEnvoi zip(disque.path(), kGenreHabilreg, PartieEtablissementRegie(etab, numero));
    {
        AvantValidation avant(*a.dm, [&] { zip.Ecrire(travail.path(), FichiersHabilreg(type)); });
        EXPECT_ANY_THROW(envoi.Transferer(id.toLongLong(), travail.path()));
    }
    EXPECT_FALSE(zip.Ecrit());
    EXPECT_EQ(Marques(id), "NNN-");
    EXPECT_FALSE(a.dm->InTransaction());
}

TEST_F(JeuHabilreg, NumberTheSetCannotHoldWritesNothing) {
    const QString id = Creer(QStringLiteral("RR"), QStringLiteral("BILLETTERIE"));
    Sql(QStringLiteral("UPDATE HABILITATIONS_REGIES SET NUMERO = 1000 WHERE HABILITATION_VAVUV_ID = %1").arg(id));
    TdmTransfertHR envoi(*a.dm, Contexte());
    EXPECT_ANY_THROW(envoi.Transferer(id.toLongLong(), travail.path()));
    EXPECT_TRUE(QDir(travail.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Marques(id), "NNN-");
}

// A set whose files cannot be made (the folder is a file) is refused with 218 and marks nothing sent;
// an authorisation that cannot be read is refused with 2.
TEST_F(JeuHabilreg, FilesThatCannotBeMadeOrAnUnreadableAuthorisationAreTold) {
    const QString id = Creer(QStringLiteral("RR"), QStringLiteral("BILLETTERIE"));
    const QString bloque = travail.filePath(QStringLiteral("bloque"));
    {
        QFile f(bloque);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Cas {
        std::int64_t id;
        QString dossier;
        int message;
    };
    for (const Cas& c : {Cas{id.toLongLong(), bloque, 218}, Cas{99999999, travail.path(), 2}}) {
        SCOPED_TRACE(c.message);
        TdmTransfertHR envoi(*a.dm, Contexte());
        try {
            envoi.Transferer(c.id, c.dossier);
            ADD_FAILURE() << "sent";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), a.dm->GetMessageTexte(c.message));
        }
    }
    EXPECT_EQ(Marques(id), "NNN-");
}

}  // namespace
