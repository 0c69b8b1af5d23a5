// The anticipated supply orders sent in exercise N and received in N+1: four or five files read back
// by dbfread, "O" becoming "T"; received, a valid order stored with VALIDE "O", its lines and its
// budget line found again, an order whose supplier was deleted stored with VALIDE "N"; a set of the
// wrong exercise or establishment refused; a second reception refused; two receptions at once
// storing each order once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "pilvo/supply_orders/anticipated_orders.h"
#include "platform/dbf/dbf_table.h"
#include "platform/file/testing/full_disk.h"
#include "platform/zip/zip_archive.h"
#include "supply_orders_fixture.h"

using namespace qor;
using namespace qor::testing;
using qor::pilvo::supply_orders::TdmApprovisionnementsAnticipes;

namespace {

struct FichierLu {
    QStringList champs;
    QStringList types;  // "N11,0", "C60,0", "D8,0"...
    QJsonArray lignes;
};

FichierLu LireDbf(const QString& chemin) {
    const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
        "print(json.dumps({'champs': [f.name for f in t.fields], 'types': ['%s%d,%d' % (f.type, f.length, "
        "f.decimal_count) for f in t.fields], 'lignes': [dict(r) for r in t]}, default=str))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    FichierLu f;
    for (const auto& v : o.value(QStringLiteral("champs")).toArray()) f.champs << v.toString();
    for (const auto& v : o.value(QStringLiteral("types")).toArray()) f.types << v.toString();
    f.lignes = o.value(QStringLiteral("lignes")).toArray();
    return f;
}

class Anticipes : public ::testing::Test {
  protected:
    void SetUp() override {
        SemerApprovisionnements(base());
        // 68101 anticipated, 68102 already sent once (its supplier goes before the reception), 68103 an
        // order of the year that never travels.
        Appro(base(), 68101, 68001, "O", "1");
        Appro(base(), 68102, 68001, "T", "2");
        Appro(base(), 68103, 68001, "N", "1");
        base().Execute("UPDATE APPROVISIONNEMENTS SET DESTINATAIRE_ID = 68001, MESSAGE_ID = 68001 WHERE "
                       "APPROVISIONNEMENT_ID BETWEEN 68101 AND 68103");
        base().Execute("UPDATE APPROVISIONNEMENTS SET FOURNISSEUR_ID = 68002 WHERE APPROVISIONNEMENT_ID = 68102");
        ImputationAppro(base(), 68101, 68101, 68001, "10");
        ImputationAppro(base(), 68102, 68102, 68001, "10");
        state = std::make_unique<ProgramState>();
        n = state->Context();
        n1 = n;
        n1.anneeExercice = n.anneeExercice + 1;
        for (const QString& d : {travail.path(), transfert.path()}) QDir().mkpath(d);
    }
    void TearDown() override { state.reset(); }

    // Sends in exercise N and zips the set as the sending window does.
    void envoyer(const SessionContext& contexteFichiers) {
        TdmApprovisionnementsAnticipes dm(*state->dm, contexteFichiers);
        ASSERT_EQ(dm.Transferer(travail.path()), 0);
        TdmTransferts transferts(*state->dm, n);
        ASSERT_TRUE(transferts.ZipTransfert(travail.path(), transfert.path() + "/",
                                            pilvo::supply_orders::FichiersAppro(dm.SuitCommandePublique()), 0,
                                            "0750001A", "APPRO"));
    }
    TdmApprovisionnementsAnticipes::Controle controler(const SessionContext& ctx, const QString& dossier) {
        TdmApprovisionnementsAnticipes dm(*state->dm, ctx);
        TdmReceptions receptions(*state->dm, ctx);
        return dm.Controler(receptions, transfert.path() + "/", dossier);
    }

    std::unique_ptr<ProgramState> state;
    SessionContext n, n1;
    QTemporaryDir travail, transfert, recu;
};

}  // namespace

TEST_F(Anticipes, FilesSentThenReceivedNextYear) {
    {
        // Without public procurement: four files.
        base().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
        TdmApprovisionnementsAnticipes dm(*state->dm, n);
        ASSERT_EQ(dm.Transferer(travail.path()), 0);
        EXPECT_FALSE(QFile::exists(travail.path() + "/FMARCHES.DBF"));
        base().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    }
    envoyer(n);
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(ANTICIPE ORDER BY APPROVISIONNEMENT_ID) FROM APPROVISIONNEMENTS").toStdString(),
              "T,T,N");
    QTemporaryDir lu;
    const QString zip = transfert.path() + "/" + NomZipTransfert("APPRO", "0750001A", n.anneeExercice, 0);
    TdmTransferts::DezipTransfert(lu.path(), zip, pilvo::supply_orders::FichiersAppro(true));
    const FichierLu fappro = LireDbf(lu.path() + "/FAPPRO.DBF");
    EXPECT_EQ(fappro.champs.join(',').toStdString(),
              "APPRO_ID,BON,CONFIRME,DATEDIT,DEST_ID,EMPORTE,ESTIME,FOUR_ID,MESS_ID,NUMERO,PAYE,PTLIVR_ID,REFERENCE,"
              "SERIE_ID,MARCHE,CSERV_ID");
    EXPECT_EQ(fappro.lignes.size(), 2);
    const FichierLu fib = LireDbf(lu.path() + "/FIBAPPRO.DBF");
    ASSERT_EQ(fib.lignes.size(), 2);
    EXPECT_EQ(fib.lignes.at(0).toObject()["SERVICE"].toString(), "AP");
    EXPECT_EQ(LireDbf(lu.path() + "/FTRAPPRO.DBF").lignes.at(0).toObject()["EXERCICE"].toInt(), n.anneeExercice);

    // The next exercise: the supplier of 68102 is gone.
    base().Execute("SET FOREIGN_KEY_CHECKS = 0");
    base().Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 68002");
    base().Execute("SET FOREIGN_KEY_CHECKS = 1");
    const auto c = controler(n1, recu.path());
    ASSERT_EQ(c.refus, QString());
    ASSERT_EQ(c.appros.size(), 2u);
    EXPECT_TRUE(c.avecCserv);
    EXPECT_EQ(c.appros[0].manque, QString());
    EXPECT_EQ(c.appros[1].manque.toStdString(), "Fournisseur");
    TdmApprovisionnementsAnticipes dm(*state->dm, n1);
    const auto r = dm.Receptionner(c);
    EXPECT_EQ(r.recus, 2);
    EXPECT_TRUE(r.messageMarches);
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(CONCAT(APPROVISIONNEMENT_ID > 0, ' ', NUMERO, ' ', VALIDE, ' ', ANTICIPE, ' ', "
                    "FOURNISSEUR_ID) ORDER BY NUMERO) FROM APPROV_RECEPT")
                  .toStdString(),
              "1 1 O R 68001,1 2 N R 68002");
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_ART_RECEPT"), 2);
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(CONCAT(IMPUTATION_ID, ' ', SERVICE, '/', DOMAINE, '/', ACTIVITE)) FROM "
                    "APPROV_IMPUT_RECEPT WHERE APPROVISIONNEMENT_ID = (SELECT APPROVISIONNEMENT_ID FROM APPROV_RECEPT "
                    "WHERE NUMERO = '1')")
                  .toStdString(),
              "68001 AP/PEDA/0LAB");

    // Received once: a second reception is refused and stores nothing more.
    EXPECT_THROW(dm.Receptionner(c), EQorError);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT"), 2);
}

// Each file of the set has its own layout, whatever the base's column types: dates as dates, texts at
// their widths, the exercise on four digits, ids as numbers with -1 (0 for the service code) for none,
// amounts to four decimals; an edited order carries its edition date and confirmation.
TEST_F(Anticipes, EachFileHasItsLayout) {
    base().Execute("UPDATE APPROVISIONNEMENTS SET DESTINATAIRE_ID = NULL, MESSAGE_ID = NULL, POINT_LIVRAISON_ID = NULL, "
                   "CODESERVICE_ID = NULL WHERE APPROVISIONNEMENT_ID = 68101");
    base().Execute("UPDATE APPROVISIONNEMENTS SET POINT_LIVRAISON_ID = 68001, CONFIRME = 'N', DATE_EDITION = "
                   "'2024-12-31', REFERENCE = 'Commande de rentrée' WHERE APPROVISIONNEMENT_ID = 68102");
    base().Execute("INSERT INTO ARTICLES (ARTICLE_ID, LIBELLE, REFERENCE, PRIX_UNITAIRE) VALUES (68001, 'Ramette', 'R80', 5)");
    base().Execute("UPDATE APPROVISIONNEMENTS_ARTICLES SET ARTICLE_ID = 68001, QUANTITE = 1.5, PRIX_UNITAIRE = 12345.678, "
                   "TAUX_TVA = 5.5, UNITE = 'paquet', OBSERVATION = 'Livrer à la loge' WHERE APPROVISIONNEMENT_ID = 68102");
    TdmApprovisionnementsAnticipes dm(*state->dm, n);
    ASSERT_EQ(dm.Transferer(travail.path()), 0);
    const QString d = travail.path() + "/";

    const FichierLu ftr = LireDbf(d + "FTRAPPRO.DBF");
    EXPECT_EQ(ftr.champs.join(',').toStdString(), "EXERCICE,ETABLIS");
    EXPECT_EQ(ftr.types.join(' ').toStdString(), "N4,0 C8,0");
    ASSERT_EQ(ftr.lignes.size(), 1);
    EXPECT_EQ(ftr.lignes.at(0).toObject()["EXERCICE"].toInt(), n.anneeExercice);
    EXPECT_EQ(ftr.lignes.at(0).toObject()["ETABLIS"].toString(), "0750001A");

    const FichierLu fappro = LireDbf(d + "FAPPRO.DBF");
    EXPECT_EQ(fappro.types.join(' ').toStdString(),
              "N11,0 C1,0 C1,0 D8,0 N11,0 C1,0 C1,0 N11,0 N11,0 C6,0 C1,0 N11,0 C60,0 N11,0 C1,0 N11,0");
    ASSERT_EQ(fappro.lignes.size(), 2);
    const QJsonObject sans = fappro.lignes.at(0).toObject();
    EXPECT_EQ(sans["APPRO_ID"].toInt(), 68101);
    EXPECT_EQ(sans["DEST_ID"].toInt(), -1);
    EXPECT_EQ(sans["MESS_ID"].toInt(), -1);
    EXPECT_EQ(sans["PTLIVR_ID"].toInt(), -1);
    EXPECT_EQ(sans["CSERV_ID"].toInt(), 0);
    EXPECT_TRUE(sans["DATEDIT"].isNull());
    EXPECT_EQ(sans["CONFIRME"].toString(), "");
    EXPECT_EQ(sans["NUMERO"].toString(), "1");
    EXPECT_EQ(sans["SERIE_ID"].toInt(), 68001);
    const QJsonObject edite = fappro.lignes.at(1).toObject();
    EXPECT_EQ(edite["DATEDIT"].toString(), "2024-12-31");
    EXPECT_EQ(edite["CONFIRME"].toString(), "N");
    EXPECT_EQ(edite["PTLIVR_ID"].toInt(), 68001);
    EXPECT_EQ(edite["DEST_ID"].toInt(), 68001);
    EXPECT_EQ(edite["REFERENCE"].toString(), "Commande de rentrée");
    EXPECT_EQ(edite["FOUR_ID"].toInt(), 68002);

    const FichierLu flappro = LireDbf(d + "FLAPPRO.DBF");
    EXPECT_EQ(flappro.champs.join(',').toStdString(),
              "APPRO_ID,ART_ID,LIBELLE,MONTANT,MONTANTHT,MONTANTTVA,OBSERV,PRIXUNIT,PRIXUREM,PRIXUTTC,QUANTITE,"
              "REFERENCE,REMISE,TX_TVA,UNITE");
    EXPECT_EQ(flappro.types.join(' ').toStdString(),
              "N11,0 N11,0 C30,0 N20,4 N20,4 N20,4 C40,0 N20,4 N20,4 N20,4 N20,4 C15,0 N20,4 N20,4 C30,0");
    ASSERT_EQ(flappro.lignes.size(), 2);
    EXPECT_EQ(flappro.lignes.at(0).toObject()["ART_ID"].toInt(), -1);
    const QJsonObject ligne = flappro.lignes.at(1).toObject();
    EXPECT_EQ(ligne["ART_ID"].toInt(), 68001);
    EXPECT_DOUBLE_EQ(ligne["PRIXUNIT"].toDouble(), 12345.678);
    EXPECT_DOUBLE_EQ(ligne["QUANTITE"].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(ligne["TX_TVA"].toDouble(), 5.5);
    EXPECT_EQ(ligne["UNITE"].toString(), "paquet");
    EXPECT_EQ(ligne["OBSERV"].toString(), "Livrer à la loge");

    const FichierLu fib = LireDbf(d + "FIBAPPRO.DBF");
    EXPECT_EQ(fib.types.join(' ').toStdString(), "N11,0 C6,0 C6,0 C10,0 N20,4");
    ASSERT_EQ(fib.lignes.size(), 2);
    EXPECT_EQ(fib.lignes.at(0).toObject()["DOMAINE"].toString(), "PEDA");
    EXPECT_EQ(fib.lignes.at(0).toObject()["ACTIVITE"].toString(), "0LAB");
    EXPECT_DOUBLE_EQ(fib.lignes.at(0).toObject()["MONTANT"].toDouble(), 10.0);
}

// A set that does not fit on the disk is not sent: no file is left, the orders stay to be sent.
TEST_F(Anticipes, ASetOnAFullDiskLeavesNoFileAndTheOrdersToSend) {
    for (const qint64 place : {qint64(0), qint64(4096)}) {
        file::testing::FullDisk disque(place);
        if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
        TdmApprovisionnementsAnticipes dm(*state->dm, n);
        EXPECT_EQ(dm.Transferer(disque.path()), -1) << place;
        EXPECT_EQ(disque.leftFiles(), QStringList()) << place;
        EXPECT_EQ(texte("SELECT GROUP_CONCAT(ANTICIPE ORDER BY APPROVISIONNEMENT_ID) FROM APPROVISIONNEMENTS").toStdString(),
                  "O,T,N")
            << place;
        EXPECT_FALSE(state->dm->InTransaction());
    }
}

// Sets that cannot be received: the previous exercise's zip holding this exercise, another
// establishment, no set; nothing stored.
TEST_F(Anticipes, BadSetsAreRefused) {
    envoyer(n1);  // named for N, written as if in N+1
    EXPECT_EQ(controler(n1, recu.path()).refus.toStdString(), "Le transfert ne concerne pas cet exercice.");
    SessionContext autre = n1;
    autre.etablissementId = "0750002B";
    EXPECT_TRUE(controler(autre, recu.path()).refus.contains("introuvable"));
    EXPECT_TRUE(controler(n, recu.path()).refus.contains("introuvable"));
    // A set of the previous exercise that lacks its order lines.
    for (const QString& f : QDir(transfert.path()).entryList(QDir::Files)) QFile::remove(transfert.path() + "/" + f);
    envoyer(n);
    {
        auto z = qor::zip::ZipArchive::Open(transfert.path() + "/" + NomZipTransfert("APPRO", "0750001A", n.anneeExercice, 0),
                                            qor::zip::ZipArchive::Mode::Update);
        z->Remove(QStringLiteral("FLAPPRO.DBF"));
        z->Commit();
    }
    EXPECT_EQ(controler(n1, recu.path()).refus.toStdString(), "Transfert incomplet, Consultez le journal de l'application.");
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT"), 0);
}

namespace {

// Writes `valeur` into one cell of one file of the zip, padded to the field's width as its type pads
// it: what a sender that does not keep to its layout leaves.
void abimerCellule(const QString& zip, const QString& fichier, const char* champ, int ligne, const QByteArray& valeur) {
    auto z = qor::zip::ZipArchive::Open(zip, qor::zip::ZipArchive::Mode::Update);
    QByteArray table = z->Read(fichier);
    QTemporaryDir d;
    {
        QFile f(d.filePath(fichier));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(table);
    }
    const auto t = dbf::DbfTable::Open(d.filePath(fichier));
    const int c = t->FieldIndex(QString::fromLatin1(champ));
    ASSERT_GE(c, 0) << champ;
    const int entete = static_cast<unsigned char>(table[8]) | (static_cast<unsigned char>(table[9]) << 8);
    const int longueur = static_cast<unsigned char>(table[10]) | (static_cast<unsigned char>(table[11]) << 8);
    int position = 1;
    for (int f = 0; f < c; ++f) position += t->Field(f).length;
    const int largeur = t->Field(c).length;
    ASSERT_LE(valeur.size(), largeur);
    const QByteArray cellule = t->Field(c).type == 'C' ? valeur.leftJustified(largeur, ' ')
                                                       : valeur.rightJustified(largeur, ' ');
    table.replace(entete + ligne * longueur + position, largeur, cellule);
    z->AddData(fichier, table);
    z->Commit();
}

}  // namespace

// A number that cannot be read, an amount past the year's decimals, a control character or an order
// given twice in the set refuses it on the first page, naming the file, row and value: nothing is
// stored.
TEST_F(Anticipes, DamagedSetsAreRefusedNamingTheValue) {
    struct Cas {
        const char* fichier;
        const char* champ;
        QByteArray valeur;
        const char* refus;
        int ligne = 0;  // the row written over, from 0
    };
    const std::vector<Cas> cas{
        {"FIBAPPRO.DBF", "MONTANT", "1O", "Le fichier FIBAPPRO.DBF du transfert, ligne 1, champ MONTANT : « 1O » n'est pas un nombre."},
        {"FIBAPPRO.DBF", "MONTANT", "10.125",
         "Le fichier FIBAPPRO.DBF du transfert, ligne 1, champ MONTANT : « 10.125 » a plus de décimales que"},
        {"FAPPRO.DBF", "REFERENCE", "REF\x1b", "Le fichier FAPPRO.DBF du transfert, ligne 1, champ REFERENCE : « REF? » "
                                               "contient un caractère de contrôle."},
        {"FLAPPRO.DBF", "APPRO_ID", "999999", "Le transfert est refusé : la ligne 1 du fichier FLAPPRO.DBF (APPRO_ID "
                                              "999999) n'a pas de document dans le fichier FAPPRO.DBF."},
        {"FAPPRO.DBF", "APPRO_ID", "68101", "Le transfert est refusé : le fichier FAPPRO.DBF donne deux fois APPRO_ID "
                                           "68101, lignes 1 et 2.", 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.refus);
        for (const QString& f : QDir(transfert.path()).entryList(QDir::Files)) QFile::remove(transfert.path() + "/" + f);
        envoyer(n);
        abimerCellule(transfert.path() + "/" + NomZipTransfert("APPRO", "0750001A", n.anneeExercice, 0),
                      QString::fromLatin1(c.fichier), c.champ, c.ligne, c.valeur);
        const auto controle = controler(n1, recu.path());
        EXPECT_TRUE(controle.refus.startsWith(QString::fromUtf8(c.refus))) << controle.refus.toStdString();
        EXPECT_TRUE(controle.appros.empty());
        EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT"), 0);
    }
}

// Two users receive at once: one is refused, each order is stored once.
TEST_F(Anticipes, TwoReceptionsAtOnce) {
    envoyer(n);
    const auto c = controler(n1, recu.path());
    ASSERT_EQ(c.refus, QString());
    ProgramState autre;
    int refus = 0;
    std::atomic<int> refusesAtomic{0};
    auto recevoir = [&](TdmMain& dm) {
        TdmApprovisionnementsAnticipes m(dm, n1);
        try {
            m.Receptionner(c);
        } catch (const EQorError&) {
            ++refusesAtomic;
        }
    };
    std::thread t([&] { recevoir(*autre.dm); });
    recevoir(*state->dm);
    t.join();
    refus = refusesAtomic;
    EXPECT_EQ(refus, 1);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT"), 2);
    EXPECT_EQ(entier("SELECT COUNT(DISTINCT APPROVISIONNEMENT_ID) FROM APPROV_ART_RECEPT"), 2);
}

// An older set whose FAPPRO has no cserv_id field: its orders are stored without a service code.
TEST_F(Anticipes, OlderSetWithoutServiceCode) {
    base().Execute("INSERT INTO CODES_SERVICES (CODE_SERVICE_ID, CODE_SERVICE, LIBELLE_SERVICE) VALUES (68001, 'CDI', 'CDI')");
    base().Execute("UPDATE APPROVISIONNEMENTS SET CODESERVICE_ID = 68001 WHERE APPROVISIONNEMENT_ID = 68101");
    TdmApprovisionnementsAnticipes dm(*state->dm, n);
    ASSERT_EQ(dm.Transferer(travail.path()), 0);
    // FAPPRO rewritten as the older program wrote it: every field but the last.
    {
        const QString chemin = travail.path() + "/FAPPRO.DBF";
        auto ancien = dbf::DbfTable::Open(chemin);
        std::vector<dbf::DbfField> champs;
        for (int f = 0; f < ancien->FieldCount() - 1; ++f) champs.push_back(ancien->Field(f));
        ASSERT_EQ(ancien->Field(ancien->FieldCount() - 1).name.toUpper(), "CSERV_ID");
        dbf::DbfTable nouveau(champs, dbf::DbfLevel::DBase4);
        for (int r = 0; r < ancien->RecordCount(); ++r) {
            const int n2 = nouveau.AppendRecord();
            for (int f = 0; f < static_cast<int>(champs.size()); ++f)
                if (!ancien->IsNull(r, f)) switch (champs[static_cast<std::size_t>(f)].type) {
                        case 'N': nouveau.SetCurrency(n2, f, ancien->AsCurrency(r, f)); break;
                        case 'D': nouveau.SetDate(n2, f, ancien->AsDate(r, f)); break;
                        case 'L': nouveau.SetBoolean(n2, f, ancien->AsBoolean(r, f)); break;
                        default: nouveau.SetString(n2, f, ancien->AsString(r, f));
                    }
        }
        ancien.reset();
        nouveau.Save(chemin);
    }
    TdmTransferts transferts(*state->dm, n);
    ASSERT_TRUE(transferts.ZipTransfert(travail.path(), transfert.path() + "/", pilvo::supply_orders::FichiersAppro(true), 0,
                                        "0750001A", "APPRO"));
    const auto c = controler(n1, recu.path());
    ASSERT_EQ(c.refus, QString());
    EXPECT_FALSE(c.avecCserv);
    TdmApprovisionnementsAnticipes recepteur(*state->dm, n1);
    EXPECT_EQ(recepteur.Receptionner(c).recus, 2);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT WHERE CODESERVICE_ID IS NULL"), 2);
}

// For an establishment that follows public procurement the set carries each sent order's market
// split (FMARCHES: order, EPCP, amount, heading and procedure of its nomenclature); the reception
// keeps the order's MARCHE flag but takes no split over. The lines' identifiers, drawn in a block,
// are distinct and below the next identifier of the counter.
TEST_F(Anticipes, TheMarketSplitTravelsAndIsNotTakenOver) {
    base().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    base().Execute("UPDATE APPROVISIONNEMENTS SET MARCHE = 'O' WHERE APPROVISIONNEMENT_ID = 68101");
    // Entry 1 is heading 1 (FOUR1) by procedure 1 (MAPA).
    base().Execute("INSERT INTO APPROV_SUR_MARCHE (APPROVISIONNEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
                   "(68101, 1, 'O', 120.5), (68103, 1, 'O', 9)");
    envoyer(n);
    QTemporaryDir lu;
    TdmTransferts::DezipTransfert(lu.path(),
                                  transfert.path() + "/" + NomZipTransfert("APPRO", "0750001A", n.anneeExercice, 0),
                                  pilvo::supply_orders::FichiersAppro(true));
    const FichierLu marches = LireDbf(lu.path() + "/FMARCHES.DBF");
    EXPECT_EQ(marches.champs.join(',').toStdString(), "APPRO_ID,EPCP,MONTANT,RUBRIQUE,PROC_ID");
    EXPECT_EQ(marches.types.join(' ').toStdString(), "N11,0 C1,0 N20,4 C8,0 N11,0");
    ASSERT_EQ(marches.lignes.size(), 1) << "the order of the year does not travel";
    const QJsonObject m = marches.lignes.at(0).toObject();
    EXPECT_EQ(m["APPRO_ID"].toInt(), 68101);
    EXPECT_EQ(m["EPCP"].toString(), "O");
    EXPECT_DOUBLE_EQ(m["MONTANT"].toDouble(), 120.5);
    // The heading by its code: its id means nothing in the next year's base.
    EXPECT_EQ(m["RUBRIQUE"].toString(), "FOUR1");
    EXPECT_EQ(m["PROC_ID"].toInt(), 1);

    const auto c = controler(n1, recu.path());
    ASSERT_EQ(c.refus, QString());
    EXPECT_TRUE(c.marchesPresent);
    TdmApprovisionnementsAnticipes dm(*state->dm, n1);
    const auto r = dm.Receptionner(c);
    EXPECT_EQ(r.recus, 2);
    EXPECT_TRUE(r.messageMarches);
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(MARCHE ORDER BY NUMERO) FROM APPROV_RECEPT").toStdString(), "O,N");
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_SUR_MARCHE_RECEPT"), 0);
    EXPECT_EQ(entier("SELECT COUNT(DISTINCT APPROVISIONNEMENT_ARTICLE_ID) FROM APPROV_ART_RECEPT"), 2);
    const long long plusHaut = entier("SELECT GREATEST((SELECT MAX(APPROVISIONNEMENT_ARTICLE_ID) FROM APPROV_ART_RECEPT), "
                                      "(SELECT MAX(APPRO_IMPUTATION_ID) FROM APPROV_IMPUT_RECEPT))");
    EXPECT_LT(plusHaut, state->dm->GetNewId());
}

// The validation of the received orders: the accepted one becomes an order of the year ("R", numbered
// after the series' ordinary orders) with its article matched or created in the catalogue and its
// budget line found again; the rejected one is discarded; the received tables are emptied. A second
// validation finds nothing left.
TEST_F(Anticipes, AcceptedOrdersAreReintegratedOnceAndTheReceivedTablesEmptied) {
    envoyer(n);
    base().Execute("SET FOREIGN_KEY_CHECKS = 0");
    base().Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 68002");
    base().Execute("SET FOREIGN_KEY_CHECKS = 1");
    const auto c = controler(n1, recu.path());
    ASSERT_EQ(c.refus, QString());
    TdmApprovisionnementsAnticipes dm(*state->dm, n1);
    ASSERT_EQ(dm.Receptionner(c).recus, 2);
    base().Execute("UPDATE APPROV_RECEPT SET VALIDE = 'R' WHERE VALIDE = 'N'");
    const auto avant = entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS");

    const auto r = dm.ValiderAttente();
    EXPECT_EQ(r.issue, TdmApprovisionnementsAnticipes::IssueValidation::Validee);
    EXPECT_EQ(r.message, QStringLiteral("Validation des approvisionnements en attente correctement terminée."));
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS"), avant + 1);
    EXPECT_EQ(texte("SELECT CONCAT(SERIE_ID, ' ', NUMERO, ' ', ANTICIPE, ' ', FOURNISSEUR_ID, ' ', "
                    "COALESCE(CONFIRME, '-')) FROM APPROVISIONNEMENTS WHERE ANTICIPE = 'R'")
                  .toStdString(),
              "68001 2 R 68001 -");
    EXPECT_EQ(texte("SELECT CONCAT(L.LIBELLE, ' ', AR.LIBELLE, ' ', L.MONTANT) FROM APPROVISIONNEMENTS_ARTICLES L "
                    "JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID JOIN ARTICLES AR ON "
                    "AR.ARTICLE_ID = L.ARTICLE_ID WHERE A.ANTICIPE = 'R'")
                  .toStdString(),
              "Article Article 10.0000");
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(I.IMPUTATION_ID) FROM APPROV_IMPUTATIONS I JOIN APPROVISIONNEMENTS A ON "
                    "A.APPROVISIONNEMENT_ID = I.APPROVISIONNEMENT_ID WHERE A.ANTICIPE = 'R'")
                  .toStdString(),
              "68001");
    for (const char* t : {"APPROV_RECEPT", "APPROV_ART_RECEPT", "APPROV_IMPUT_RECEPT", "APPROV_SUR_MARCHE_RECEPT"})
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), 0) << t;
    // The catalogue article is reused, not created twice, by a later reintegration of the same line.
    EXPECT_EQ(entier("SELECT COUNT(*) FROM ARTICLES WHERE LIBELLE = 'Article'"), 1);

    const auto encore = dm.ValiderAttente();
    EXPECT_EQ(encore.issue, TdmApprovisionnementsAnticipes::IssueValidation::DejaFaite);
    EXPECT_EQ(encore.message, QStringLiteral("Validation effectuée par un autre utilisateur"));
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS"), avant + 1);
}

// A received budget line this exercise does not have, or a full series: refused naming the order,
// nothing written, the received orders kept for another try.
TEST_F(Anticipes, AReintegrationThatCannotBeDoneNamesTheOrderAndWritesNothing) {
    envoyer(n);
    const auto c = controler(n1, recu.path());
    ASSERT_EQ(c.refus, QString());
    TdmApprovisionnementsAnticipes dm(*state->dm, n1);
    ASSERT_EQ(dm.Receptionner(c).recus, 2);
    base().Execute("UPDATE APPROV_RECEPT SET VALIDE = 'O'");
    const auto avant = entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS");
    const auto articles = entier("SELECT COUNT(*) FROM ARTICLES");
    struct Cas {
        const char* preparation;
        const char* message;
    };
    const Cas cas[] = {
        {"UPDATE APPROV_IMPUT_RECEPT SET ACTIVITE = 'XXXX' WHERE APPROVISIONNEMENT_ID = (SELECT APPROVISIONNEMENT_ID "
         "FROM APPROV_RECEPT WHERE NUMERO = '2')",
         "Validation impossible\rL'approvisionnement BC - 2 porte sur la ligne budgétaire AP - PEDA - XXXX qui "
         "n'existe pas dans cet exercice."},
        {"UPDATE APPROVISIONNEMENTS SET NUMERO = '999' WHERE APPROVISIONNEMENT_ID = 68103",
         "Validation impossible\rLa série de l'approvisionnement BC - 1 est complète : il ne peut pas être réintégré."},
    };
    for (const Cas& k : cas) {
        base().Execute(QString::fromUtf8(k.preparation));
        const auto r = dm.ValiderAttente();
        EXPECT_EQ(r.issue, TdmApprovisionnementsAnticipes::IssueValidation::Arretee);
        EXPECT_EQ(r.message.toStdString(), k.message);
        EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS"), avant);
        EXPECT_EQ(entier("SELECT COUNT(*) FROM ARTICLES"), articles);
        EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT"), 2);
    }
}

// Two users validate at once: the received rows are locked first, so one reintegrates and the other
// finds them gone; every order once.
TEST_F(Anticipes, ASecondWorkstationsReintegrationFindsItDoneAndAddsNothing) {
    envoyer(n);
    const auto c = controler(n1, recu.path());
    {
        TdmApprovisionnementsAnticipes dm(*state->dm, n1);
        ASSERT_EQ(dm.Receptionner(c).recus, 2);
    }
    base().Execute("UPDATE APPROV_RECEPT SET VALIDE = 'O'");
    const auto avant = entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS");
    // The second workstation comes once the first has reintegrated: the data modules of one process
    // share its connection, so two workstations cannot run them on two threads of one test.
    ProgramState autre;
    std::atomic<int> validees{0}, dejaFaites{0};
    auto valider = [&](TdmMain& main) {
        TdmApprovisionnementsAnticipes m(main, n1);
        const auto r = m.ValiderAttente();
        if (r.issue == TdmApprovisionnementsAnticipes::IssueValidation::Validee) ++validees;
        if (r.issue == TdmApprovisionnementsAnticipes::IssueValidation::DejaFaite) ++dejaFaites;
    };
    valider(*state->dm);
    valider(*autre.dm);
    EXPECT_EQ(validees.load(), 1);
    EXPECT_EQ(dejaFaites.load(), 1);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS"), avant + 2);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS_ARTICLES L JOIN APPROVISIONNEMENTS A ON "
                     "A.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID WHERE A.ANTICIPE = 'R'"),
              2);
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROV_RECEPT"), 0);
}

// A set whose files another dBase writer made again (python3-dbf, the same fields and rows) is
// received and reintegrated as ours is: the reader relies on the format, not on our writer's habits.
TEST_F(Anticipes, ASetWrittenByAnotherDbaseWriterIsReceivedAndReintegrated) {
    TdmApprovisionnementsAnticipes envoi(*state->dm, n);
    ASSERT_EQ(envoi.Transferer(travail.path()), 0);
    const QStringList fichiers = pilvo::supply_orders::FichiersAppro(envoi.SuitCommandePublique());
    const QString script = QStringLiteral(
        "import os, sys, dbf\n"
        "for chemin in sys.argv[1:]:\n"
        "    t = dbf.Table(chemin, codepage='cp1252')\n"
        "    t.open(dbf.READ_ONLY)\n"
        // dBase III numbers have at most 19 digits: that writer narrows our 20-digit fields.
        "    champs = [c.replace(' N(20,', ' N(19,') for c in t.structure()]\n"
        "    lignes = [tuple(r) for r in t]\n"
        "    t.close()\n"
        "    os.remove(chemin)\n"
        "    n = dbf.Table(chemin, champs, codepage='cp1252', dbf_type='db3')\n"
        "    n.open(dbf.READ_WRITE)\n"
        "    for l in lignes:\n"
        "        n.append(l)\n"
        "    n.close()\n");
    QStringList arguments{QStringLiteral("-c"), script};
    for (const QString& f : fichiers) arguments << QDir(travail.path()).filePath(f);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), arguments);
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    TdmTransferts transferts(*state->dm, n);
    ASSERT_TRUE(transferts.ZipTransfert(travail.path(), transfert.path() + "/", fichiers, 0, "0750001A", "APPRO"));

    const auto c = controler(n1, recu.path());
    ASSERT_EQ(c.refus, QString());
    TdmApprovisionnementsAnticipes dm(*state->dm, n1);
    ASSERT_EQ(dm.Receptionner(c).recus, 2);
    const auto avant = entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS");
    const auto r = dm.ValiderAttente();
    EXPECT_EQ(r.issue, TdmApprovisionnementsAnticipes::IssueValidation::Validee) << r.message.toStdString();
    EXPECT_EQ(entier("SELECT COUNT(*) FROM APPROVISIONNEMENTS"), avant + 2);
    EXPECT_EQ(texte("SELECT GROUP_CONCAT(CONCAT(L.LIBELLE, ' ', L.MONTANT) ORDER BY L.MONTANT) FROM "
                    "APPROVISIONNEMENTS_ARTICLES L JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = "
                    "L.APPROVISIONNEMENT_ID WHERE A.ANTICIPE = 'R'")
                  .toStdString(),
              "Article 10.0000,Article 10.0000");
    for (const char* t : {"APPROV_RECEPT", "APPROV_ART_RECEPT", "APPROV_IMPUT_RECEPT", "APPROV_SUR_MARCHE_RECEPT"})
        EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), 0) << t;
}
