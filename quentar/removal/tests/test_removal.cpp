#include "quentar/removal/removal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "platform/text/codepage.h"
#include "quentar/base/testing/racine_essai.h"
#include "quentar/base/zip_container.h"

using namespace qor::quentar;
using namespace qor::quentar::removal;
using catalogue::TypeInstall;
using qor::quentar::testing::RacineEssai;

namespace {

// A standalone workstation whose package "A" was installed: its zip holds the package's folder with
// what its installation left, and its description at the root.
struct Essai {
    RacineEssai r;
    TParamInstall param{r.installation};
    QStringList erreurs, questions, avertissements, utilisateurs, desactivees;
    bool oui = true;
    int choix = 2;
    Boites boites;
    QString trace = r.dir.path() + "/trace";

    Essai() {
        qputenv("QOR_SYSTEM_CONFIG_DIR", "/etc/qor");
        r.AjouterLocal("/mnt/d");
        param.chemin = "C:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini";
        EXPECT_TRUE(r.installation.EcrireRegistre("HKLM", kCleInstallation, "Local", "C:"));
        EXPECT_TRUE(r.installation.EcrireRegistre("HKLM", kCleInstallation, "Monoposte", "O"));
        EXPECT_TRUE(r.installation.EcrireRegistre(
            "HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KLV_Inst", "DisplayName", "Kelvane"));
        boites.erreur = [this](const QString& m) { erreurs << m; };
        boites.question = [this](const QString& m) {
            questions << m;
            return oui;
        };
        boites.avertissement = [this](const QString& m) {
            avertissements << m;
            return oui;
        };
        boites.choisirType = [this](const QString&) { return choix; };
    }
    QString Zip() const { return r.installation.Resoudre("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Monopost\\A.zip"); }
    QByteArray Script(const QString& nom) const {
        return ("#!/bin/sh\necho \"" + nom + " $*\" >> '" + trace + "'\n").toUtf8();
    }
    // The package's zip: `fichiers` under "<dossier>/", the description "A.inf" at the root.
    void Paquet(const std::vector<std::pair<QString, QByteArray>>& fichiers, const QString& dossier = "A",
                const QStringList& extra = {}) {
        QDir().mkpath(QFileInfo(Zip()).path());
        TConteneurZip zip(QDir::tempPath());
        ASSERT_TRUE(zip.Ouvrir(Zip()));
        QTemporaryDir tmp;
        zip.DefinirDossier(dossier);
        for (const auto& [nom, octets] : fichiers) {
            qor::file::WriteWholeFile(tmp.filePath(nom), {octets});
            ASSERT_TRUE(zip.Ajouter(tmp.filePath(nom)));
        }
        zip.DefinirDossier(QString());
        QStringList inf = {"[Application]", "Nom=A", "NomLong=Application A", "ZipUnst=A", "[Composants]",
                           "Nom: Prog ; Action: x", "[Monoposte]", "Composants=Prog"};
        inf << extra;
        qor::file::WriteWholeFile(tmp.filePath("A.inf"), {qor::encodeCodePage(inf.join("\r\n") + "\r\n", "CP1252")});
        ASSERT_TRUE(zip.Ajouter(tmp.filePath("A.inf")));
        ASSERT_TRUE(zip.Enregistrer());
    }
    std::unique_ptr<TUnInstalleur> Desinstalleur() {
        auto u = std::make_unique<TUnInstalleur>(r.installation, &param, TypeInstall::Monoposte, boites, r.dir.path() + "/Catalogue");
        u->interbase.supprimerUtilisateur = [this](const TParamInstall&, const QString& n) { utilisateurs << n; };
        u->interbase.desactiverBase = [this](const TParamInstall&, const QString& b) { desactivees << b; };
        return u;
    }
    QStringList Trace() const {
        QFile f(trace);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
    }
};

}  // namespace

TEST(QuentarRemoval, ACompleteRemovalDeletesTheBasesUsersAndTheZipInItsOrder) {
    Essai e;
    e.r.Ecrire("C:\\QOR\\BDD\\QOR.GDB", "base");
    e.r.Ecrire("C:\\QOR\\BDD\\QOR.bak", "copie");
    e.r.Ecrire("C:\\QOR\\Archives\\ARCH.GDB", "base");
    e.Paquet({{"ListGDB.dat", "C:\\QOR\\BDD\\QOR.GDB\r\nC:\\QOR\\Archives\\ARCH.GDB\r\nc:\\qor\\bdd\\qor.gdb\r\n"},
              {"ListUtil.dat", "LEDRIN\r\nPILVO\r\n"},
              {"unins000.exe", e.Script("unins000")},
              {"avant.sh", e.Script("avant")},
              {"apres.sh", e.Script("apres")}},
             "A", {"AvantUnst=avant.sh un, avant.sh deux", "ApresUnst=apres.sh"});
    auto u = e.Desinstalleur();
    ASSERT_TRUE(u->Lister());
    ASSERT_EQ(u->paquets.size(), 1u);
    EXPECT_EQ(u->paquets[0].libelle, "A");
    ASSERT_TRUE(u->Retirer(u->Trouver("a")));
    EXPECT_TRUE(e.erreurs.isEmpty()) << e.erreurs.join("\n").toStdString();
    EXPECT_EQ(e.questions, QStringList{"Souhaitez-vous réellement supprimer l'application \"A\" de votre ordinateur ?"});
    ASSERT_EQ(e.avertissements.size(), 1);
    EXPECT_EQ(e.avertissements[0],
              "Les bases de données suivantes vont être supprimées :\r\n\r\n   - C:\\QOR\\ARCHIVES\\ARCH.GDB\r\n   - "
              "C:\\QOR\\BDD\\QOR.GDB\r\n\r\nIl est encore temps d'annuler la désinstallation pour vous permettre\r\n"
              "d'effectuer des sauvegardes...\r\n\r\nContinuer ?");
    EXPECT_FALSE(e.r.Existe("C:\\QOR\\BDD\\QOR.GDB"));
    EXPECT_FALSE(e.r.Existe("C:\\QOR\\BDD\\QOR.bak"));
    EXPECT_FALSE(e.r.Existe("C:\\QOR"));  // emptied folders go, up to the unit
    EXPECT_EQ(e.desactivees, (QStringList{"C:\\QOR\\BDD\\QOR.GDB", "C:\\QOR\\Archives\\ARCH.GDB"}));  // last first
    EXPECT_EQ(e.utilisateurs, (QStringList{"PILVO", "LEDRIN"}));
    EXPECT_EQ(e.Trace(), (QStringList{"avant un", "avant deux", "unins000 /SILENT", "apres "}));
    EXPECT_FALSE(QFile::exists(e.Zip()));
    // Nothing left to list: the kind is no longer recorded, and once the uninstaller ends, the
    // workstation's uninstall entry goes too.
    ASSERT_TRUE(u->Lister());
    QString v;
    EXPECT_FALSE(e.r.installation.LireRegistre("HKLM", kCleInstallation, "Monoposte", v));
    u.reset();
    EXPECT_FALSE(e.r.installation.LireRegistre("HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KLV_Inst",
                                               "DisplayName", v));
}

// A client workstation's package: its bases lie on the server's unit, which the parameter file
// named in the zip's "Param.txt" describes; when that file is gone, the network's is looked for.
TEST(QuentarRemoval, AClientsPackageIsRemovedOnItsServersUnits) {
    for (const bool ailleurs : {false, true}) {
        Essai e;
        e.r.AjouterReseau("/mnt/f", "//srv1/tarsk");
        e.r.Ecrire(CheminParametres("F:"), "[General]\r\nSourceMDP=1234567W\r\nHostIBServer=srv1\r\nHostPlateforme=LINUX\r\n");
        e.r.Ecrire("F:\\QOR\\BDD\\QOR.GDB", "base");
        const QString zipClient = e.r.installation.Resoudre("C:\\ZuvErov\\KLV_Inst\\UnInstal\\Client\\A.zip");
        QDir().mkpath(QFileInfo(zipClient).path());
        {
            TConteneurZip zip(QDir::tempPath());
            ASSERT_TRUE(zip.Ouvrir(zipClient));
            QTemporaryDir tmp;
            zip.DefinirDossier("A");
            qor::file::WriteWholeFile(tmp.filePath("ListGDB.dat"), {"F:\\QOR\\BDD\\QOR.GDB\r\n"});
            ASSERT_TRUE(zip.Ajouter(tmp.filePath("ListGDB.dat")));
            zip.DefinirDossier(QString());
            qor::file::WriteWholeFile(tmp.filePath("Param.txt"), {(ailleurs ? CheminParametres("G:") : CheminParametres("F:")).toUtf8()});
            ASSERT_TRUE(zip.Ajouter(tmp.filePath("Param.txt")));
            qor::file::WriteWholeFile(tmp.filePath("A.inf"), {"[Application]\r\nNom=A\r\n[Composants]\r\nNom: Prog ; Action: x\r\n"
                                                               "[Client]\r\nComposants=Prog\r\n"});
            ASSERT_TRUE(zip.Ajouter(tmp.filePath("A.inf")));
            ASSERT_TRUE(zip.Enregistrer());
        }
        TUnInstalleur u(e.r.installation, &e.param, TypeInstall::Client, e.boites);
        QStringList fichiers;
        u.interbase.desactiverBase = [&](const TParamInstall& p, const QString& b) { fichiers << p.chemin + " " + b; };
        int recherches = 0;
        u.uniteReseau = [&] { return ++recherches, QString("F:"); };
        ASSERT_TRUE(u.Lister());
        ASSERT_EQ(u.paquets.size(), 1u);
        EXPECT_TRUE(u.Retirer(0)) << e.erreurs.join("\n").toStdString();
        EXPECT_TRUE(e.erreurs.isEmpty()) << e.erreurs.join("\n").toStdString();
        EXPECT_FALSE(e.r.Existe("F:\\QOR\\BDD\\QOR.GDB"));
        EXPECT_EQ(fichiers, QStringList{CheminParametres("F:") + " F:\\QOR\\BDD\\QOR.GDB"});
        EXPECT_FALSE(QFile::exists(zipClient));
        EXPECT_EQ(recherches, ailleurs ? 1 : 0);
    }
}

TEST(QuentarRemoval, ThePackagesOwnProgramRunsAndTheZipStays) {
    Essai e;
    e.Paquet({{"klv_dins.exe", e.Script("klv_dins")}, {"ListGDB.dat", "C:\\QOR\\QOR.GDB\r\n"}});
    e.r.Ecrire("C:\\QOR\\QOR.GDB", "base");
    e.choix = 1;
    auto u = e.Desinstalleur();
    ASSERT_TRUE(u->Lister());
    EXPECT_TRUE(u->Retirer(0));
    EXPECT_EQ(e.Trace(), QStringList{"klv_dins "});
    EXPECT_TRUE(QFile::exists(e.Zip()));
    EXPECT_TRUE(e.r.Existe("C:\\QOR\\QOR.GDB"));
    ASSERT_TRUE(u->Lister());
    EXPECT_EQ(u->Trouver("A"), 0);  // offered again
    e.choix = 0;
    EXPECT_FALSE(u->Retirer(0));
    EXPECT_TRUE(QFile::exists(e.Zip()));
}

TEST(QuentarRemoval, AnErrorStopsTheRemovalAndKeepsTheZip) {
    struct Cas {
        const char* nom;
        QString bases;
        const char* message;
    };
    const Cas cas[] = {
        {"base in use", "C:\\QOR\\OCCUPEE.GDB", "La base de données suivante n'a pas pu être supprimée :\r\nC:\\QOR\\OCCUPEE.GDB\r\n"},
        {"another unit", "D:\\Ailleurs\\X.GDB", "n'est pas sur une unité de l'installation"},
        {"leaving its unit", "C:\\QOR\\..\\..\\X.GDB", "n'est pas sur une unité de l'installation"},
        // A folder of the path is a link to a folder outside the installation: its text names the
        // unit, the file it reaches does not lie there.
        {"a link on its folder", "C:\\QOR\\lien\\X.GDB", "n'est pas sur une unité de l'installation"},
    };
    for (const Cas& k : cas) {
        Essai e;
        QTemporaryDir dehors;
        qor::file::WriteWholeFile(dehors.filePath("X.GDB"), {"ailleurs"});
        QDir().mkpath(e.r.dir.path() + "/QOR");
        ASSERT_TRUE(QFile::link(dehors.path(), e.r.dir.path() + "/QOR/lien"));
        // A base that cannot be deleted: a folder stands where its file is.
        QDir().mkpath(e.r.installation.Resoudre("C:\\QOR\\OCCUPEE.GDB"));
        e.r.Ecrire("D:\\Ailleurs\\X.GDB", "base");
        e.Paquet({{"ListGDB.dat", k.bases.toUtf8()}, {"ListUtil.dat", "LEDRIN\r\n"}});
        auto u = e.Desinstalleur();
        ASSERT_TRUE(u->Lister());
        EXPECT_FALSE(u->Retirer(0)) << k.nom;
        ASSERT_EQ(e.erreurs.size(), 1) << k.nom;
        EXPECT_TRUE(e.erreurs[0].contains(QString::fromUtf8(k.message))) << k.nom << ": " << e.erreurs[0].toStdString();
        EXPECT_TRUE(QFile::exists(e.Zip())) << k.nom;
        EXPECT_TRUE(e.utilisateurs.isEmpty()) << k.nom;
        EXPECT_TRUE(e.r.Existe("D:\\Ailleurs\\X.GDB")) << k.nom;
        EXPECT_TRUE(QFile::exists(dehors.filePath("X.GDB"))) << k.nom;
    }
}

TEST(QuentarRemoval, AZipWithoutThePackagesFolderOrThatOthersMayChangeIsRefused) {
    {
        Essai e;
        e.Paquet({{"ListGDB.dat", ""}}, "Autre");
        auto u = e.Desinstalleur();
        EXPECT_FALSE(u->Lister());
        EXPECT_TRUE(u->paquets.empty());
        EXPECT_EQ(e.erreurs, QStringList{"Aucun fichier de désinstallation n'a été trouvé"});
    }
    Essai e;
    e.Paquet({{"unins000", e.Script("unins000")}});
    ::chmod(QFile::encodeName(e.Zip()).constData(), 0666);
    auto u = e.Desinstalleur();
    ASSERT_TRUE(u->Lister());
    EXPECT_FALSE(u->Retirer(0));
    EXPECT_TRUE(e.Trace().isEmpty());
    EXPECT_TRUE(QFile::exists(e.Zip()));
    ASSERT_EQ(e.erreurs.size(), 1);
    EXPECT_TRUE(e.erreurs[0].contains("peut être modifiée par d'autres utilisateurs"));
}

TEST(QuentarRemoval, TheOfferBeforeASelection) {
    Essai e;
    e.Paquet({{"unins000", e.Script("unins000")}});
    auto u = e.Desinstalleur();
    e.oui = false;
    EXPECT_FALSE(RetirerAncienPaquet(*u, &e.param, "Comptabilité générale", "A", e.boites));
    EXPECT_EQ(e.questions, QStringList{"Avant d'installer \"Comptabilité générale\",\r\nvous devez d'abord désinstaller \"A\"."
                                       "\r\n\r\nVoulez-vous lancer la désinstallation maintenant ?"});
    e.oui = true;
    EXPECT_FALSE(RetirerAncienPaquet(*u, &e.param, "Comptabilité générale", "Inconnu", e.boites));
    EXPECT_EQ(e.erreurs.last(), "La désinstallation automatique de \"Inconnu\"\r\nn'a pas pu être lancée...\r\n\r\n"
                                "Veuillez procéder à une désinstallation manuelle.");
    EXPECT_FALSE(RetirerAncienPaquet(*u, nullptr, "Comptabilité générale", "A", e.boites));
    EXPECT_TRUE(e.erreurs.last().startsWith("Fichier de paramètres non renseigné.\r\n\r\n"));
    EXPECT_TRUE(RetirerAncienPaquet(*u, &e.param, "Comptabilité générale", "A", e.boites));
    EXPECT_EQ(e.Trace(), QStringList{"unins000 /SILENT"});
    EXPECT_FALSE(QFile::exists(e.Zip()));
}
