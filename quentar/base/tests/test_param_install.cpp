/*
 * Checks the reading, writing and scanning of the installer's parameter file, and the unit paths
 * beneath it, against a throw-away root. Each test builds a RacineEssai, mounts what it needs and
 * names files in unit form; local disks get C: and D:, network mounts get F: onwards in the order
 * they were added. TParamInstall is then filled or read, and the outcome compared with exact
 * bytes, fields or messages. Where a read or write of the file fails, the tests look for a text in
 * erreur and an empty chemin.
 */
#include "quentar/base/param_install.h"

#include <gtest/gtest.h>

#include "framework/site_password/site_password.h"
#include "platform/file/testing/full_disk.h"
#include "quentar/base/testing/racine_essai.h"

using namespace qor::quentar;
using qor::quentar::testing::RacineEssai;

TEST(QuentarParam, WritesTheGoldenFileByteForByte) {
    RacineEssai r;
    r.AjouterReseau("/mnt/srv", "//srvtarsk/tarsk");  // F:
    TParamInstall p(r.installation);
    p.sourceMdp = "1234567w";
    p.serveur = "srvtarsk";
    p.plateforme = "LINUX";
    // Codes are added out of order and one of them twice; the file must list 1234567W once, ahead
    // of 7654321B.
    p.AjouterCode("7654321B");
    p.AjouterCode("1234567W");
    p.AjouterCode("1234567W");
    // Units are written in capitals and in letter order, F: before G:.
    p.AjouterUnite("g:");
    p.AjouterUnite("F:");
    // Only F: gets a path of its own. G: falls back to /data/tarsk, the default for the LINUX
    // platform.
    p.ChercherUnite("F:")->cheminLocal = "/data/établissement";
    const QString ledrin = "Ledrin";
    // The group with number 1 is written before the one with number 2, and neither the numbers nor
    // the text "Ledrin" reach the file. A group without a unit keeps its line, with nothing after
    // "Unite: ".
    p.AjouterGroupe("QOR", &ledrin, 2);
    p.AjouterGroupe("Outils", nullptr, 1);
    p.ChoisirUniteGroupe(*p.ChercherGroupe("QOR"), "F:");
    ASSERT_TRUE(p.Ecrire(CheminParametres("F:"))) << p.erreur.toStdString();
    // The source was set as 1234567w and is written with a capital. HostIBPath appears though the
    // test does not set it, and "é" is the single CP1252 byte \xe9.
    const QByteArray attendu =
        "[General]\r\n"
        "SourceMDP=1234567W\r\n"
        "HostIBServer=srvtarsk\r\n"
        "HostIBPath=/usr/interbase\r\n"
        "HostPlateforme=LINUX\r\n"
        "\r\n"
        "[Etablissements]\r\n"
        "Code: 1234567W\r\n"
        "Code: 7654321B\r\n"
        "\r\n"
        "[Unites]\r\n"
        "Lettre: F:; CheminLocal: /data/\xe9tablissement\r\n"
        "Lettre: G:; CheminLocal: /data/tarsk\r\n"
        "\r\n"
        "[Groupes]\r\n"
        "Groupe: Outils; Unite: \r\n"
        "Groupe: QOR; Unite: F:\r\n";
    EXPECT_EQ(r.Lire(CheminParametres("F:")), attendu);

    // Read back and written again: the same bytes; Mirelo's reader finds the same source.
    TParamInstall relu(r.installation);
    ASSERT_TRUE(relu.LireDepuisUnite("F:")) << relu.erreur.toStdString();
    EXPECT_EQ(relu.sourceMdp, "1234567W");
    EXPECT_EQ(relu.codes, QStringList({"1234567W", "7654321B"}));
    EXPECT_EQ(relu.ChercherGroupe("QOR")->unite, "F:");
    EXPECT_EQ(relu.UniteDuFichier(), "F:");
    // Without an argument, Ecrire goes back to the path the object was read from.
    ASSERT_TRUE(relu.Ecrire());
    EXPECT_EQ(r.Lire(CheminParametres("F:")), attendu);
    // This reader takes a path of the host system, so the unit's root is resolved first.
    EXPECT_EQ(qor::LireSourceMdp(r.installation.Resoudre("F:\\")), "1234567W");
}

TEST(QuentarParam, DefaultsOfAFileWithoutGeneral) {
    RacineEssai r;
    // With a [Unites] section alone, the server and the source stay empty and the platform falls
    // back to NOVELL.
    r.Ecrire(CheminParametres("C:"), "[Unites]\r\nLettre: h:\r\n");
    TParamInstall p(r.installation);
    ASSERT_TRUE(p.Lire(CheminParametres("C:")));
    EXPECT_EQ(p.plateforme, "NOVELL");
    EXPECT_TRUE(p.serveur.isEmpty());
    EXPECT_TRUE(p.sourceMdp.isEmpty());
    ASSERT_EQ(p.Unites().size(), 2u);  // the file's own unit is listed though the file does not say it
    EXPECT_EQ(p.Unites()[0].lettre, "C:");
    EXPECT_EQ(p.Unites()[1].lettre, "H:");
    EXPECT_EQ(p.CheminLocal(p.Unites()[1]), "H:");  // no server: its own letter
    // Empty settings lose their line, but the four section headers are written even with nothing
    // under them.
    ASSERT_TRUE(p.Ecrire());
    EXPECT_EQ(r.Lire(CheminParametres("C:")),
              "[General]\r\nHostPlateforme=NOVELL\r\n\r\n[Etablissements]\r\n\r\n[Unites]\r\n"
              "Lettre: C:; CheminLocal: C:\r\nLettre: H:; CheminLocal: H:\r\n\r\n[Groupes]\r\n");
}

TEST(QuentarParam, ReadFailures) {
    RacineEssai r;
    // One object goes through the failures in turn, so the messages also show that erreur is
    // rewritten and not kept from the read before.
    TParamInstall p(r.installation);
    EXPECT_FALSE(p.Lire(CheminParametres("C:")));
    EXPECT_EQ(p.erreur, "Fichier C:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini introuvable");
    EXPECT_TRUE(p.chemin.isEmpty());
    // Reading by unit has a message of its own, without a path, for a unit that holds no parameter
    // file.
    EXPECT_FALSE(p.LireDepuisUnite("C:"));
    EXPECT_EQ(p.erreur, "Le fichier de paramètres n'existe pas");
    // A unit line without letter, or units that are not drive letters, make the file corrupt.
    for (const QByteArray& contenu : {QByteArray("[Unites]\r\nCheminLocal: x\r\n"),
                                      QByteArray("[Unites]\r\nLettre: ..\\x\r\n"),
                                      QByteArray("[Groupes]\r\nGroupe: QOR; Unite: C:\\..\r\n"),
                                      QByteArray("[Groupes]\r\nGroupe: QOR; Unite: /etc\r\n")}) {
        // The same path is overwritten in each round, so each read meets one bad text alone.
        r.Ecrire(CheminParametres("C:"), contenu);
        EXPECT_FALSE(p.LireDepuisUnite("C:")) << contenu.toStdString();
        EXPECT_EQ(p.erreur, "Fichier C:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini corrompu");
        EXPECT_TRUE(p.chemin.isEmpty());
    }
    // A path that would leave its unit is never read.
    EXPECT_FALSE(p.Lire("C:\\..\\..\\etc\\passwd"));
}

TEST(QuentarParam, TheOlderLocationIsMovedOnce) {
    RacineEssai r;
    // The file stands at the older place only. Reading by unit must find it there, bring it to the
    // present place and leave no old Param folder behind.
    r.Ecrire(AncienCheminParametres("C:"), "[General]\r\nSourceMDP=1234567W\r\n");
    TParamInstall p(r.installation);
    ASSERT_TRUE(p.LireDepuisUnite("C:")) << p.erreur.toStdString();
    EXPECT_EQ(p.sourceMdp, "1234567W");
    EXPECT_FALSE(r.Existe("C:\\ZuvErov\\KLV_Inst\\Param"));
    EXPECT_TRUE(r.Existe(CheminParametres("C:")));
    // A fresh object has to succeed from the new place alone, since the first read emptied the
    // older one.
    TParamInstall second(r.installation);
    ASSERT_TRUE(second.LireDepuisUnite("C:"));
    EXPECT_EQ(second.sourceMdp, "1234567W");
}

TEST(QuentarParam, AFullDiskIsNeverASuccess) {
    qor::file::testing::FullDisk plein;
    // The full disk may not be available on this machine; the test is then skipped with the reason
    // and does not fail.
    if (!plein.ready()) GTEST_SKIP() << plein.reason().toStdString();
    RacineEssai r;
    QDir().mkpath(r.dir.path() + "/mnt");
    // The link must exist before AjouterLocal is called: that call makes the folder of the mount
    // point, and a real folder already there would make QFile::link fail.
    ASSERT_TRUE(QFile::link(plein.path(), r.dir.path() + "/mnt/plein"));
    r.AjouterLocal("/mnt/plein");  // D:, on the full disk
    TParamInstall p(r.installation);
    p.sourceMdp = "1234567W";
    p.AjouterCode("1234567W");
    // A failed write must leave no trace: no path taken as the current one, and no partial file
    // under the final name.
    EXPECT_FALSE(p.Ecrire(CheminParametres("D:")));
    EXPECT_FALSE(p.erreur.isEmpty());
    EXPECT_TRUE(p.chemin.isEmpty());
    EXPECT_FALSE(r.Existe(CheminParametres("D:")));
}

TEST(QuentarParam, ServerForms) {
    RacineEssai r;
    r.AjouterReseau("/mnt/f", "//srv/partage");
    TParamInstall p(r.installation);
    p.AjouterUnite("F:");
    // A copy of the unit, so the answers below change through p.serveur and p.plateforme alone.
    const TLecteurReseau u = p.Unites()[0];
    EXPECT_EQ(p.CheminServeur(u, "\\Base"), "srv:partage:\\Base");  // NOVELL: the unit's server form
    p.serveur = "Srv";
    p.plateforme = "LINUX";
    EXPECT_EQ(p.CheminLocal(u), "/data/tarsk");
    // For LINUX the server and the path go to small letters and "\" becomes "/": \Base\X.GDB under
    // /data/tarsk gives /data/tarsk/base/x.gdb. For WINDOWS, below, both keep their form.
    EXPECT_EQ(p.CheminServeur(u, "\\Base\\X.GDB"), "srv:/data/tarsk/base/x.gdb");
    p.plateforme = "WINDOWS";
    EXPECT_EQ(p.CheminServeur(u, "\\B"), "Srv:\\B");
    EXPECT_EQ(p.CheminInterBase(), "");
}

TEST(QuentarParam, ScanOfTheNetworkUnits) {
    RacineEssai r;
    r.AjouterReseau("/mnt/a", "//srv1/tarsk");       // F:
    r.AjouterReseau("/mnt/b", "//srv1/autre");       // G:
    r.AjouterReseau("/mnt/c", "srv2:/data/tarsk", "nfs4");  // H:
    r.AjouterReseau("/mnt/d", "//srv3/tarsk");       // I:
    r.AjouterReseau("/mnt/e", "//srv4/vide");        // J: no file
    r.AjouterReseau("/mnt/f", "//srv5/x");           // K: a file naming another server
    // srv1 and SRV1 are one server holding two files, which rules that server out. The file on K:
    // names a server other than srv5, so srv5 counts as having none.
    r.Ecrire(CheminParametres("F:"), "[General]\r\nHostIBServer=srv1\r\nHostPlateforme=LINUX\r\n");
    r.Ecrire(CheminParametres("G:"), "[General]\r\nHostIBServer=SRV1\r\nHostPlateforme=LINUX\r\n");
    r.Ecrire(AncienCheminParametres("H:"), "[General]\r\nHostIBServer=srv2\r\nHostPlateforme=LINUX\r\n");
    r.Ecrire(CheminParametres("I:"), "[General]\r\nHostIBServer=srv3\r\n");  // NOVELL
    r.Ecrire(CheminParametres("K:"), "[General]\r\nHostIBServer=ailleurs\r\n");
    // An NFS export has no share name, so its first folder takes that part: srv2:/data/tarsk reads
    // as the share "data" and then "tarsk".
    EXPECT_EQ(r.installation.CheminUNC("H:\\x"), "\\\\srv2\\data\\tarsk\\x");
    EXPECT_EQ(r.installation.FormeServeur("F:"), "srv1:tarsk:");
    EXPECT_EQ(r.installation.FormeServeur("F:\\a\\b"), "srv1:tarsk:\\a\\b");
    EXPECT_EQ(r.installation.ListerLecteurs(kUniteReseau, "SRV1"), QStringList({"F:", "G:"}));

    TListParamInstall liste(r.installation);
    QStringList messages, sansFichier;
    // The callback gets one text for the refused server, not one for each of its files. Servers
    // without a usable file are collected in sansFichier, in capitals.
    liste.ScannerUnitesReseau(&sansFichier, [&](const QString& m) { messages << m; });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              "2 fichiers KLV_Inst.ini ont été trouvés sur le serveur SRV1 :\r\n"
              "\r\n- G:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini"
              "\r\n- F:\\RevOzara\\KLV_Inst\\Param\\Klv_Inst.ini"
              "\r\n\r\nLe serveur SRV1 ne peut donc pas être utilisé.");
    ASSERT_EQ(liste.ensembles.size(), 2u);  // srv2 (moved from the older place) and srv3
    EXPECT_EQ(liste.ensembles[0]->serveur, "srv2");
    EXPECT_EQ(liste.ensembles[1]->plateforme, "NOVELL");  // listed here, left out by the server choice
    EXPECT_EQ(sansFichier, QStringList({"SRV4", "SRV5"}));
    // H: belongs to a set that was kept; F: went with its refused server.
    EXPECT_NE(liste.ChercherUnite("H:"), nullptr);
    EXPECT_EQ(liste.ChercherUnite("F:"), nullptr);
}

TEST(QuentarParam, UnitsOfTheMountTable) {
    RacineEssai r;
    r.AjouterLocal("/srv/disque");
    r.AjouterReseau("/mnt/n", "srv:/export/tarsk", "nfs");
    // A file bound over another (as a container's /etc/hosts) and a sub-tree bound elsewhere are no disks.
    r.Ecrire("C:\\etc\\hosts", "x");
    // These lines go straight into the table file, not through RacineEssai. Mounts must be added
    // before this point, because AjouterLocal and AjouterReseau write the table again from their
    // own text.
    QFile table(r.dir.path() + "/proc/self/mountinfo");
    ASSERT_TRUE(table.open(QIODevice::Append));
    // The fourth field is the part of the file system that is mounted. A whole disk shows "/"
    // there; these lines show a file and a sub-folder of 8:1, which is already C:.
    table.write("60 1 8:1 /var/lib/x/hosts /etc/hosts rw - ext4 /dev/sda1 rw\n"
                "61 1 8:1 /home/partage /partage rw - ext4 /dev/sda1 rw\n");
    // Closing flushes the lines to disk, where the listing below must find them.
    table.close();
    QDir().mkpath(r.dir.path() + "/partage");
    EXPECT_EQ(r.installation.ListerLecteurs(kUniteLocale), QStringList({"C:", "D:"}));
    EXPECT_EQ(r.installation.ListerLecteurs(kUniteReseau), QStringList({"F:"}));
    EXPECT_EQ(r.installation.Resoudre("D:\\a\\b.txt"), r.dir.path() + "/srv/disque/a/b.txt");
    EXPECT_EQ(r.installation.Resoudre("d:"), r.dir.path() + "/srv/disque");
    // An empty text is the answer for a path that climbs out of its unit, and also for a letter
    // that has no mount.
    EXPECT_EQ(r.installation.Resoudre("D:\\..\\..\\etc"), "");
    EXPECT_EQ(r.installation.Resoudre("Q:\\x"), "");
    EXPECT_EQ(r.installation.CheminUNC("F:"), "\\\\srv\\export\\tarsk");
    EXPECT_EQ(r.installation.FormeServeur("F:\\a"), "srv:export:\\tarsk\\a");
    EXPECT_EQ(r.installation.CheminUNC("D:\\a"), "D:\\a");  // a local path stays as it is
}

// A unit path names a folder of its unit only: a link on the way whose target lies outside that
// folder, or that leads nowhere, names nothing; a link that stays in the unit is followed.
TEST(QuentarParam, AUnitPathThroughALinkStaysInItsUnit) {
    RacineEssai r;
    r.AjouterLocal("/srv/disque");
    // A second temporary folder, outside the root altogether.
    QTemporaryDir dehors;
    const QString d = r.dir.path() + "/srv/disque";
    QDir().mkpath(d + "/vrai");
    QDir().mkpath(r.dir.path() + "/autre");
    ASSERT_TRUE(QFile::link(dehors.path(), d + "/dehors"));
    ASSERT_TRUE(QFile::link(d + "/vrai", d + "/dedans"));
    ASSERT_TRUE(QFile::link(r.dir.path() + "/autre", d + "/voisin"));  // in the root, on another unit
    ASSERT_TRUE(QFile::link(dehors.path() + "/absent", d + "/nulle-part"));
    ASSERT_TRUE(QFile::link(dehors.path(), r.dir.path() + "/lienC"));
    struct Cas {
        const char* chemin;
        QString attendu;
    };
    // The answer keeps the name of a followed link, so D:\dedans\x ends in dedans/x and not in
    // vrai/x. Parts that do not exist yet, such as "neuf", are no obstacle. C: holds the whole
    // root, so it also reaches the folder where D: is mounted.
    const Cas cas[] = {
        {"D:\\dehors\\QOR.GDB", ""},
        {"D:\\dehors", ""},
        {"D:\\dehors\\a\\b\\c.txt", ""},
        {"D:\\voisin\\x", ""},
        {"D:\\nulle-part", ""},
        {"D:\\nulle-part\\x", ""},
        {"C:\\lienC\\x", ""},
        {"D:\\dedans\\x", d + "/dedans/x"},
        {"D:\\vrai\\neuf\\x", d + "/vrai/neuf/x"},
        {"C:\\srv\\disque\\vrai", d + "/vrai"},
    };
    for (const Cas& k : cas) EXPECT_EQ(r.installation.Resoudre(k.chemin), k.attendu) << k.chemin;
}

TEST(QuentarParam, RecordedUnitsLiveInTheInstallationStore) {
    RacineEssai r;
    // With nothing recorded the answer is an empty text, not an exception.
    EXPECT_EQ(LireUniteEnregistree(r.installation, kUniteLocale), "");
    EcrireUniteEnregistree(r.installation, kUniteLocale, "C:");
    EXPECT_EQ(LireUniteEnregistree(r.installation, kUniteLocale), "C:");
    QString v;
    // The unit is kept under HKLM as the value "Local"; the same key under HKCR is another store
    // and holds nothing.
    EXPECT_TRUE(r.installation.LireRegistre("HKLM", "\\Software\\Kelvane\\KLV_Inst", "Local", v));
    EXPECT_EQ(v, "C:");
    EXPECT_FALSE(r.installation.LireRegistre("HKCR", "\\Software\\Kelvane\\KLV_Inst", "Local", v));
    // 5 is no kind of unit, and asking for it throws.
    EXPECT_THROW(LireUniteEnregistree(r.installation, 5), std::runtime_error);
    // The store lies inside the temporary root, so what is recorded here goes away with the test.
    EXPECT_TRUE(r.installation.MagasinMachine().startsWith(r.dir.path()));
}

TEST(QuentarParam, UninstallFolders) {
    RacineEssai r;
    r.AjouterReseau("/mnt/f", "//srv/tarsk");
    r.Ecrire(CheminParametres("F:"), "[General]\r\n");
    TParamInstall p(r.installation);
    ASSERT_TRUE(p.LireDepuisUnite("F:"));
    QString d;
    // Type 0 takes the unit of the parameter file, here F:. Types 1 to 3 take the recorded local
    // unit, whatever unit the file came from.
    ASSERT_TRUE(p.DossierDesinstallation(0, d));
    EXPECT_EQ(d, "F:\\ZuvErov\\KLV_Inst\\UnInstal\\Serveur\\");
    EXPECT_FALSE(p.DossierDesinstallation(2, d));  // no local disk recorded yet
    // d still held the folder of type 0, so finding it empty shows that a failure clears it.
    EXPECT_TRUE(d.isEmpty());
    EcrireUniteEnregistree(r.installation, kUniteLocale, "C:");
    struct Cas {
        int type;
        QString dossier;
    };
    const Cas cas[] = {{1, "C:\\ZuvErov\\KLV_Inst\\UnInstal\\Client\\"},
                       {2, "C:\\ZuvErov\\KLV_Inst\\UnInstal\\Monopost\\"},
                       {3, "C:\\ZuvErov\\KLV_Inst\\UnInstal\\Admin\\"}};
    for (const Cas& c : cas) {
        ASSERT_TRUE(p.DossierDesinstallation(c.type, d));
        EXPECT_EQ(d, c.dossier);
    }
    // An unknown type is refused even with a local unit recorded.
    EXPECT_FALSE(p.DossierDesinstallation(4, d));
}
