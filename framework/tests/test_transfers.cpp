// The transfer sets on disk: names and folders, the zip of a new set (in place before the older ones
// go), the extraction of exactly a kind's files from a zip that may be hostile, the previous-set
// check, the received flag and the flagged copy that replaces a zip only when installed.
#include <gtest/gtest.h>
#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/transfers.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"
#include "platform/zip/zip_archive.h"

using namespace qor;

namespace {

const QStringList kFichiers = {QStringLiteral("NUMERO.DBF"), QStringLiteral("TRECRI.DBF")};

// A small set: NUMERO with its number, TRECRI with `lignes` rows and their DEJA flag.
void ecrireJeu(const QString& dossier, int numero, int lignes, bool deja) {
    dbf::DbfTable n({{"ETSNUM", 'C', 8, 0}, {"ZETSTRANS", 'N', 6, 0}});
    const int r = n.AppendRecord();
    n.SetString(r, 0, QStringLiteral("0751234K"));
    n.SetInteger(r, 1, numero);
    n.Save(QDir(dossier).filePath(QStringLiteral("NUMERO.DBF")));
    dbf::DbfTable t({{"MONTANT", 'N', 15, 2}, {"DEJA", 'L', 1, 0}});
    for (int i = 0; i < lignes; ++i) {
        const int l = t.AppendRecord();
        t.SetInteger(l, 0, 100 + i);
        t.SetBoolean(l, 1, deja);
    }
    t.Save(QDir(dossier).filePath(QStringLiteral("TRECRI.DBF")));
}

QByteArray contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray empreinte(const QString& chemin) { return QCryptographicHash::hash(contenu(chemin), QCryptographicHash::Sha256); }

QStringList entrees(const QString& zip) {
    QStringList out;
    for (const auto& e : zip::ZipArchive::Open(zip, zip::ZipArchive::Mode::Read)->Entries()) out << e.name;
    out.sort();
    return out;
}

// A zip written entry by entry through libzip itself, so that a test can plant what our own writer
// never makes: names outside the folder, links, a name twice.
struct Entree {
    QByteArray nom;
    QByteArray donnees;
    bool lien = false;
};
void ecrireZipBrut(const QString& chemin, const std::vector<Entree>& liste) {
    int err = 0;
    ::zip_t* z = ::zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const Entree& e : liste) {
        ::zip_source_t* s = ::zip_source_buffer(z, e.donnees.constData(), static_cast<zip_uint64_t>(e.donnees.size()), 0);
        ASSERT_NE(s, nullptr);
        // ZIP_FL_OVERWRITE is left out so that a second entry of one name is kept as libzip allows it
        // only through a distinct spelling; the duplicate case uses two letter cases.
        const zip_int64_t i = ::zip_file_add(z, e.nom.constData(), s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.nom.constData();
        if (e.lien) {
            ASSERT_EQ(::zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                                         (0120777u) << 16),
                      0);
        }
    }
    ASSERT_EQ(::zip_close(z), 0);
}

class Transferts : public ::testing::Test {
protected:
    QTemporaryDir racine;
    QString travail, transfert, source;
    TdmMain dm;
    std::vector<QString> journal;
    std::unique_ptr<TdmTransferts> module;

    void SetUp() override {
        ASSERT_TRUE(racine.isValid());
        travail = racine.filePath(QStringLiteral("travail")) + QLatin1Char('/');
        transfert = racine.filePath(QStringLiteral("transfert")) + QLatin1Char('/');
        source = racine.filePath(QStringLiteral("source")) + QLatin1Char('/');
        for (const QString& d : {travail, transfert, source}) ASSERT_TRUE(QDir().mkpath(d));
        dm.SetLog([this](char, const QString& t, const QString&) { journal.push_back(t); });
        SessionContext c = SessionContext::ForEstablishment(QStringLiteral("0751234K"), QStringLiteral("0751234K"), 1);
        c.anneeExercice = 2018;
        module = std::make_unique<TdmTransferts>(dm, c);
    }

    // A set zipped by the module as the sender would: written into the work folder, then zipped.
    QString envoyer(int numero, bool deja, int lignes = 2) {
        ecrireJeu(travail, numero, lignes, deja);
        EXPECT_TRUE(module->ZipTransfert(travail, transfert, kFichiers, numero, QStringLiteral("0751234K"),
                                         QStringLiteral("ECRIT")));
        return transfert + NomZipTransfert(QStringLiteral("ECRIT"), QStringLiteral("0751234K"), 2018, numero);
    }
};

}  // namespace

TEST(TransfertsNoms, ZipNamesFoldersAndTheTypedFolder) {
    EXPECT_EQ(NomZipTransfert("ECRIT", "0751234K", 2018, 12, ".ZIP"), "ECRIT_0751234K_18_12.ZIP");
    EXPECT_EQ(NomZipTransfert("BUDGET", "0751234K", 2018, 0, ".ZIP"), "BUDGET_0751234K_18.ZIP");
    EXPECT_EQ(NomZipTransfert("HABILREG", PartieEtablissementRegie("0751234K  ", 2), 2018, 3, ".zip"),
              "HABILREG_0751234K_R2_18_3.zip");
    EXPECT_EQ(DossierStandardRegie("/srv/qor", "0751234K", 2, "HABILREG"), "/srv/qor/TRANSF/0751234K/VAVUV2/HABILREG/");
    EXPECT_EQ(DossierStandardTransfert("/srv/qor/", "0751234K ", "ECRIT"), "/srv/qor/TRANSF/0751234K/ECRIT/");
    EXPECT_EQ(DossierStandardTransfert("  ", "0751234K", "ECRIT"), "");

    const std::pair<const char*, const char*> dossiers[] = {
        {"  /mnt/transfert  ", "/mnt/transfert/"}, {"/mnt/transfert/", "/mnt/transfert/"}, {"   ", ""}, {"", ""}};
    for (const auto& [saisie, attendu] : dossiers)
        EXPECT_EQ(NormaliserDossierTransfert(QString::fromUtf8(saisie)), QString::fromUtf8(attendu)) << saisie;

    const std::pair<const char*, bool> noms[] = {
        {"ECRIT_0751234K_18_12.ZIP", true}, {"ecrit_0751234k_18_3.zip", true}, {"ECRIT_0751234K_18.zip", true},
        {"ECRIT_0751234K_17_12.ZIP", false}, {"ECRIT_0751235K_18_12.ZIP", false}, {"ECRIT_0751234K_18_12.ZIP.tmp", false},
        {".ECRIT_0751234K_18_12.ZIP.marque", false}, {"BUDGET_0751234K_18.ZIP", false}};
    for (const auto& [nom, attendu] : noms)
        EXPECT_EQ(EstZipDuGenre(QString::fromUtf8(nom), "ECRIT", "0751234K", 2018), attendu) << nom;

    EXPECT_EQ(GenreTransfertParNom("ecrit").fichiers.size(), 8);
    EXPECT_EQ(GenreTransfertParNom("REJET").origine, "RJ");
    EXPECT_THROW(GenreTransfertParNom("AUTRE"), ETransfertInvalide);
}

// Sending number 13 over a folder holding 11 and 12: the new zip holds the bare names and reads back;
// only then do both older zips go; the work files are deleted.
TEST_F(Transferts, ANewSetReplacesTheOlderZipsOfItsKindOnly) {
    ecrireJeu(source, 11, 2, true);
    zip::ZipFiles(transfert + "ECRIT_0751234K_18_11.ZIP", source, kFichiers);
    ecrireJeu(source, 12, 2, false);
    zip::ZipFiles(transfert + "ECRIT_0751234K_18_12.ZIP", source, kFichiers);
    zip::ZipFiles(transfert + "BUDGET_0751234K_18.ZIP", source, kFichiers);
    ASSERT_EQ(TdmTransferts::ZipsDuGenre(transfert, "ECRIT", "0751234K", 2018).size(), 2u);

    const QString z = envoyer(13, false);
    EXPECT_EQ(TdmTransferts::ZipsDuGenre(transfert, "ECRIT", "0751234K", 2018), QStringList{"ECRIT_0751234K_18_13.zip"});
    EXPECT_TRUE(QFile::exists(transfert + "BUDGET_0751234K_18.ZIP")) << "another kind stays";
    EXPECT_EQ(entrees(z), kFichiers);
    EXPECT_FALSE(TdmTransferts::FichiersPresents(travail, {"NUMERO.DBF"})) << "work files deleted";
}

// A zip that cannot be made leaves the older zips whole: the new set is in place before any goes.
TEST_F(Transferts, AFailedZipKeepsTheOlderSets) {
    const QString ancien = envoyer(4, true);
    const QByteArray avant = empreinte(ancien);
    // The new zip's name taken by a folder: the archive cannot be written there.
    ASSERT_TRUE(QDir().mkpath(transfert + "ECRIT_0751234K_18_5.zip"));
    ecrireJeu(travail, 5, 2, false);
    EXPECT_FALSE(module->ZipTransfert(travail, transfert, kFichiers, 5, "0751234K", "ECRIT"));
    EXPECT_EQ(empreinte(ancien), avant);
    ASSERT_FALSE(journal.empty());
    EXPECT_TRUE(journal.back().contains(QStringLiteral("Création du fichier de transfert impossible.")));

    // A missing work file fails the same way.
    QDir(transfert).rmdir("ECRIT_0751234K_18_5.zip");
    ecrireJeu(travail, 5, 2, false);
    QFile::remove(travail + "TRECRI.DBF");
    EXPECT_FALSE(module->ZipTransfert(travail, transfert, kFichiers, 5, "0751234K", "ECRIT"));
    EXPECT_EQ(TdmTransferts::ZipsDuGenre(transfert, "ECRIT", "0751234K", 2018), QStringList{"ECRIT_0751234K_18_4.zip"});
}

// A zip holding anything but the kind's files as plain entries is refused whole: nothing of it reaches
// the work folder (nor any folder around it), and a stale file of the kind there is gone too.
TEST_F(Transferts, AHostileOrDamagedZipIsRefusedAndLeavesNothing) {
    ecrireJeu(source, 3, 2, false);
    const QByteArray numero = contenu(source + "NUMERO.DBF");
    const QByteArray trecri = contenu(source + "TRECRI.DBF");
    struct Cas {
        const char* titre;
        std::vector<Entree> entrees;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {"extra entry", {{"NUMERO.DBF", numero}, {"TRECRI.DBF", trecri}, {"AUTRE.DBF", numero}}, "« AUTRE.DBF »"},
        {"parent folder", {{"NUMERO.DBF", numero}, {"TRECRI.DBF", trecri}, {"../x", numero}}, "« ../x »"},
        {"absolute name", {{"NUMERO.DBF", numero}, {"TRECRI.DBF", trecri}, {"/tmp/x", numero}}, "« /tmp/x »"},
        {"kind's name under a folder", {{"NUMERO.DBF", numero}, {"sub/TRECRI.DBF", trecri}}, "« sub/TRECRI.DBF »"},
        {"link", {{"NUMERO.DBF", numero}, {"TRECRI.DBF", "/etc/passwd", true}}, "« TRECRI.DBF »"},
        {"a name twice", {{"NUMERO.DBF", numero}, {"TRECRI.DBF", trecri}, {"trecri.dbf", trecri}}, "deux fois"},
        {"missing file", {{"NUMERO.DBF", numero}}, "Transfert incomplet."},
        {"truncated dBase", {{"NUMERO.DBF", numero}, {"TRECRI.DBF", trecri.left(trecri.size() - 7)}}, "TRECRI.DBF du transfert"},
        {"not a dBase file", {{"NUMERO.DBF", "ceci n'est pas une table"}, {"TRECRI.DBF", trecri}}, "NUMERO.DBF du transfert"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.titre);
        const QString zip = transfert + "ECRIT_0751234K_18_3.ZIP";
        ecrireZipBrut(zip, c.entrees);
        ecrireJeu(travail, 1, 1, true);  // what a previous extraction left
        const QByteArray avant = empreinte(zip);
        try {
            TdmTransferts::DezipTransfert(travail, zip, kFichiers);
            ADD_FAILURE() << "accepted";
        } catch (const ETransfertInvalide& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_TRUE(QDir(travail).entryList(QDir::Files | QDir::Hidden).isEmpty()) << QDir(travail).entryList().join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(racine.filePath("x")));
        EXPECT_FALSE(QFile::exists("/tmp/x") && contenu("/tmp/x") == numero);
        EXPECT_EQ(empreinte(zip), avant) << "the zip is left as it was";
    }
}

// A zip that is itself a link is not read.
TEST_F(Transferts, AZipThatIsALinkIsRefused) {
    const QString vrai = envoyer(2, false);
    const QString lien = transfert + "ECRIT_0751234K_18_3.ZIP";
    ASSERT_TRUE(QFile::link(vrai, lien));
    EXPECT_THROW(TdmTransferts::DezipTransfert(travail, lien, kFichiers), ETransfertInvalide);
    TdmTransferts::DezipTransfert(travail, vrai, kFichiers);
    EXPECT_TRUE(TdmTransferts::FichiersPresents(travail, kFichiers));
}

// Nothing the kit writes, renames or removes lies outside the folder it was given, whatever links its
// path holds: the folder itself reached through a link is resolved once; a set's name that would pass
// through a link to another folder (an establishment part "X/Y" where the destination holds a link
// "ECRIT_X" to elsewhere) is refused with nothing written there; a zip that is a link to a file
// elsewhere gets no flagged copy, and that file stays as it was.
TEST_F(Transferts, NothingIsWrittenOrRemovedThroughALink) {
    QTemporaryDir ailleurs;
    ASSERT_TRUE(QFile::link(ailleurs.path(), transfert + "ECRIT_X"));
    const QString parLien = racine.filePath(QStringLiteral("par_lien"));
    ASSERT_TRUE(QFile::link(transfert, parLien));

    EXPECT_EQ(CheminDansDossier(parLien, "ECRIT_0751234K_18.zip"),
              QFileInfo(transfert).canonicalFilePath() + "/ECRIT_0751234K_18.zip");
    for (const char* nom : {"../ECRIT_0751234K_18.zip", "ECRIT_X/Y_18.zip", "..", "."})
        EXPECT_THROW(CheminDansDossier(transfert, QString::fromUtf8(nom)), ETransfertInvalide) << nom;
    EXPECT_THROW(CheminDansDossier(transfert, "ECRIT_X"), ETransfertInvalide) << "a link";
    EXPECT_THROW(CheminDansDossier(racine.filePath("absent"), "A.zip"), ETransfertInvalide);

    ecrireJeu(travail, 5, 1, false);
    EXPECT_FALSE(module->ZipTransfert(travail, transfert, kFichiers, 5, QStringLiteral("X/Y"), QStringLiteral("ECRIT")));
    EXPECT_TRUE(QDir(ailleurs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    {
        ecrireJeu(travail, 5, 1, false);
        TZipEnvoi envoi(transfert, QStringLiteral("ECRIT"), QStringLiteral("X/Y"));
        EXPECT_THROW(envoi.Ecrire(travail, kFichiers), EQorError);
        EXPECT_FALSE(envoi.Installer("ECRIT_X/Y_18_5.zip"));
    }
    EXPECT_TRUE(QDir(ailleurs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A zip that is a link: neither the copy nor the rename happen beside or over what it leads to.
    const QString vrai = envoyer(6, false);
    const QString cible = ailleurs.filePath("ECRIT_0751234K_18_6.ZIP");
    ASSERT_TRUE(QFile::rename(vrai, cible));
    ASSERT_TRUE(QFile::link(cible, vrai));
    const QByteArray avant = empreinte(cible);
    ecrireJeu(travail, 6, 1, true);
    EXPECT_THROW(TCopieMarquee(vrai, travail, kFichiers), ETransfertInvalide);
    EXPECT_EQ(empreinte(cible), avant);
    EXPECT_EQ(QDir(ailleurs.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ECRIT_0751234K_18_6.ZIP"});
    // Older sets are removed in the folder only; the link stays, and so does what it leads to.
    EXPECT_TRUE(module->supprimerTransfertsPrecedents(parLien, "ECRIT", "0751234K"));
    EXPECT_TRUE(QFileInfo(vrai).isSymLink());
    EXPECT_TRUE(QFile::exists(cible));
}

// The check scans the zips in order, tests each unzipped set, cleans the work folder after each and
// stops at the first set not received; an unreadable zip is told and stops it too.
TEST_F(Transferts, ThePreviousSetCheckStopsAtTheFirstSetNotReceived) {
    ecrireJeu(source, 11, 2, true);
    zip::ZipFiles(transfert + "ECRIT_0751234K_18_11.ZIP", source, kFichiers);
    ecrireJeu(source, 12, 2, false);
    zip::ZipFiles(transfert + "ECRIT_0751234K_18_12.ZIP", source, kFichiers);
    ecrireJeu(source, 13, 2, false);
    zip::ZipFiles(transfert + "ECRIT_0751234K_18_13.ZIP", source, kFichiers);

    QStringList vus;
    auto test = [&](const QString& dossier, const QString& zip) {
        vus << QFileInfo(zip).fileName();
        return TdmTransferts::EstRecu(dossier, "TRECRI.DBF", "DEJA").value_or(false);
    };
    EXPECT_FALSE(module->ControlerTransfertsPrecedents(travail, transfert, "ECRIT", "0751234K", kFichiers, test));
    EXPECT_EQ(vus, (QStringList{"ECRIT_0751234K_18_11.ZIP", "ECRIT_0751234K_18_12.ZIP"}));
    EXPECT_FALSE(TdmTransferts::FichiersPresents(travail, {"TRECRI.DBF"}));

    // Every set received: true. No test at all: true without reading.
    QFile::remove(transfert + "ECRIT_0751234K_18_12.ZIP");
    QFile::remove(transfert + "ECRIT_0751234K_18_13.ZIP");
    EXPECT_TRUE(module->ControlerTransfertsPrecedents(travail, transfert, "ECRIT", "0751234K", kFichiers, test));
    EXPECT_TRUE(module->ControlerTransfertsPrecedents(travail, transfert, "ECRIT", "0751234K", kFichiers, {}));

    QStringList dits;
    ecrireZipBrut(transfert + "ECRIT_0751234K_18_12.ZIP", {{"AUTRE.DBF", "x"}});
    EXPECT_FALSE(module->ControlerTransfertsPrecedents(travail, transfert, "ECRIT", "0751234K", kFichiers, test,
                                                       [&](const QString& m) { dits << m; }));
    ASSERT_EQ(dits.size(), 1);
    EXPECT_TRUE(dits.front().contains("ECRIT_0751234K_18_12.ZIP"));
}

TEST_F(Transferts, TheReceivedFlagOverADbaseFile) {
    ecrireJeu(travail, 1, 3, false);
    EXPECT_EQ(TdmTransferts::EstRecu(travail, "TRECRI.DBF", "DEJA"), std::optional<bool>(false));
    TdmTransferts::MarquerRecu(travail, "TRECRI.DBF", "DEJA");
    EXPECT_EQ(TdmTransferts::EstRecu(travail, "TRECRI.DBF", "DEJA"), std::optional<bool>(true));
    auto t = dbf::DbfTable::Open(travail + "TRECRI.DBF");
    EXPECT_EQ(t->RecordCount(), 3) << "the rows stay";

    ecrireJeu(travail, 1, 0, false);
    EXPECT_EQ(TdmTransferts::EstRecu(travail, "TRECRI.DBF", "DEJA"), std::nullopt) << "no row, no flag to read";
    EXPECT_THROW(TdmTransferts::MarquerRecu(travail, "TRECRI.DBF", "DEJA = false; drop"), ETransfertInvalide);
}

// The flagged copy sits beside the zip under a name no search matches; dropped, it leaves the zip as it
// was; installed, it is the zip.
TEST_F(Transferts, TheFlaggedCopyReplacesTheZipOnlyWhenInstalled) {
    const QString zip = envoyer(7, false);
    const QByteArray recu = empreinte(zip);
    TdmTransferts::DezipTransfert(travail, zip, kFichiers);
    TdmTransferts::MarquerRecu(travail, "TRECRI.DBF", "DEJA");
    {
        TCopieMarquee copie(zip, travail, kFichiers);
        EXPECT_TRUE(QFile::exists(copie.CheminCopie()));
        EXPECT_EQ(TdmTransferts::ZipsDuGenre(transfert, "ECRIT", "0751234K", 2018).size(), 1u);
    }
    EXPECT_EQ(empreinte(zip), recu);
    EXPECT_EQ(QDir(transfert).entryList(QDir::Files | QDir::Hidden).size(), 1);

    {
        TCopieMarquee copie(zip, travail, kFichiers);
        ASSERT_TRUE(copie.Installer());
    }
    EXPECT_EQ(QDir(transfert).entryList(QDir::Files | QDir::Hidden).size(), 1);
    TdmTransferts::DezipTransfert(source, zip, kFichiers);
    EXPECT_EQ(TdmTransferts::EstRecu(source, "TRECRI.DBF", "DEJA"), std::optional<bool>(true));
}

// A set of several megabytes of blank fields compresses far past usual ratios: it still travels.
TEST_F(Transferts, ALargeBlankPaddedSetTravels) {
    ecrireJeu(travail, 8, 1, false);
    dbf::DbfTable t({{"DEJA", 'L', 1, 0}, {"LIBELLE", 'C', 254, 0}, {"ADRESSE", 'C', 254, 0}});
    for (int i = 0; i < 8000; ++i) t.SetBoolean(t.AppendRecord(), 0, false);
    t.Save(travail + "TRECRI.DBF");
    ASSERT_GT(QFileInfo(travail + "TRECRI.DBF").size(), qint64(3) << 20);
    ASSERT_TRUE(module->ZipTransfert(travail, transfert, kFichiers, 8, "0751234K", "ECRIT"));
    const QString zip = transfert + "ECRIT_0751234K_18_8.zip";
    TdmTransferts::DezipTransfert(travail, zip, kFichiers);
    EXPECT_EQ(dbf::DbfTable::Open(travail + "TRECRI.DBF")->RecordCount(), 8000);
}

namespace {

// A dBase III table written byte by byte, each cell exactly as given (padded with blanks to its
// width): what a sender that does not keep to its layout leaves.
struct ChampBrut {
    const char* nom;
    char type;
    int longueur;
    int decimales;
};
void ecrireBrut(const QString& chemin, const std::vector<ChampBrut>& champs,
                const std::vector<std::vector<QByteArray>>& lignes, const std::vector<bool>& effacees = {}) {
    int longueur = 1;
    for (const ChampBrut& c : champs) longueur += c.longueur;
    QByteArray b(32, '\0');
    b[0] = 0x03;
    b[1] = 118;
    b[2] = 1;
    b[3] = 1;
    const auto le = [&](int at, int n, int octets) {
        for (int i = 0; i < octets; ++i) b[at + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    le(4, static_cast<int>(lignes.size()), 4);
    le(8, 32 + 32 * static_cast<int>(champs.size()) + 1, 2);
    le(10, longueur, 2);
    b[29] = 0x57;
    for (const ChampBrut& c : champs) {
        QByteArray d(32, '\0');
        const QByteArray nom(c.nom);
        d.replace(0, nom.size(), nom);
        d[11] = c.type;
        d[16] = static_cast<char>(c.longueur);
        d[17] = static_cast<char>(c.decimales);
        b += d;
    }
    b += '\r';
    for (size_t l = 0; l < lignes.size(); ++l) {
        b += l < effacees.size() && effacees[l] ? '*' : ' ';
        for (size_t f = 0; f < champs.size(); ++f) {
            QByteArray v = lignes[l][f];
            const int w = champs[f].longueur;
            if (champs[f].type == 'N') v = QByteArray(std::max<qsizetype>(0, w - v.size()), ' ') + v;
            b += v.leftJustified(w, ' ', true);
        }
    }
    b += '\x1a';
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

const std::vector<ChampBrut> kLignes = {
    {"ETSNUM", 'C', 8, 0}, {"ANNEE", 'N', 4, 0}, {"CODE", 'C', 2, 0}, {"MONTANT", 'N', 20, 4},
    {"LIBELLE", 'C', 20, 0}, {"DATEOP", 'D', 8, 0}, {"DEJA", 'L', 1, 0}};

std::vector<FichierJeu> disposition() {
    return {{QStringLiteral("LIGNES.DBF"),
             {{QStringLiteral("ETSNUM"), 'C', 8, 0, UsageChamp::Etablissement, {}, {}},
              {QStringLiteral("ANNEE"), 'N', 4, 0, UsageChamp::Exercice, {}, {}},
              {QStringLiteral("CODE"), 'C', 2, 0, UsageChamp::Valeur, {}, {}},
              {QStringLiteral("MONTANT"), 'N', 20, 4, UsageChamp::MontantPositif, QStringLiteral("CODE"),
               {QStringLiteral("MD")}},
              {QStringLiteral("LIBELLE"), 'C', 20, 0, UsageChamp::Valeur, {}, {}},
              {QStringLiteral("DATEOP"), 'D', 8, 0, UsageChamp::Valeur, {}, {}},
              {QStringLiteral("DEJA"), 'L', 1, 0, UsageChamp::Valeur, {}, {}}}}};
}

std::vector<QByteArray> bonneLigne() { return {"0751234K", "2018", "MD", "100.5000", "FOURNITURES", "20180312", "F"}; }

}  // namespace

// The check of a whole received set: a good set passes (a deleted row is not read, the padding zeros
// of an amount are no decimals, a revenue may be negative, an empty amount is none), and each fault
// of one cell refuses it, naming the file, the row, the field and the value as the cell holds it.
TEST(ControleJeu, EveryRowOfEveryFileIsWhatItsLayoutSays) {
    const AttenduJeu attendu{QStringLiteral("0751234K"), 2018, 2};
    {
        QTemporaryDir d;
        std::vector<QByteArray> autreEtab = bonneLigne();
        autreEtab[0] = "0759999Z";
        std::vector<QByteArray> recette = bonneLigne();
        recette[2] = "RC";
        recette[3] = "-12.3000";
        std::vector<QByteArray> vide = bonneLigne();
        vide[2] = "RC";
        vide[3] = "";
        ecrireBrut(d.filePath("LIGNES.DBF"), kLignes, {bonneLigne(), autreEtab, recette, vide}, {false, true});
        EXPECT_NO_THROW(ControlerJeu(d.path(), disposition(), attendu));
    }
    struct Cas {
        int champ;
        QByteArray valeur;
        QString refus;
    };
    const QString tete = QStringLiteral("Le fichier LIGNES.DBF du transfert, ligne 2, champ ");
    const std::vector<Cas> cas{
        {0, "0759999Z", tete + QStringLiteral("ETSNUM : « 0759999Z » n'est pas l'établissement du transfert.")},
        {1, "2017", tete + QStringLiteral("ANNEE : « 2017 » n'est pas l'exercice du transfert.")},
        {1, "20X8", tete + QStringLiteral("ANNEE : « 20X8 » n'est pas un nombre.")},
        {3, "12A", tete + QStringLiteral("MONTANT : « 12A » n'est pas un nombre.")},
        {3, "1.5e+02", tete + QStringLiteral("MONTANT : « 1.5e+02 » n'est pas un nombre.")},
        {3, "100.123456", tete + QStringLiteral("MONTANT : « 100.123456 » a plus de décimales que le champ n'en admet (4).")},
        {3, "100.1250", tete + QStringLiteral("MONTANT : « 100.1250 » a plus de décimales que l'exercice n'en admet (2).")},
        {3, "0.0000", tete + QStringLiteral("MONTANT : « 0.0000 » n'est pas un montant positif.")},
        {3, "-0.0100", tete + QStringLiteral("MONTANT : « -0.0100 » n'est pas un montant positif.")},
        {3, "", tete + QStringLiteral("MONTANT : « » n'est pas un montant positif.")},
        {3, "9999999999999999.99", tete + QStringLiteral("MONTANT : « 9999999999999999.99 » n'est pas un montant.")},
        {4, "FOURNI\x07TURES", tete + QStringLiteral("LIBELLE : « FOURNI?TURES » contient un caractère de contrôle.")},
        {4, "FOURNI\x85TURES", QString()},  // "…" in the set's code page: a character, not a control
        {5, "20180231", tete + QStringLiteral("DATEOP : « 20180231 » n'est pas une date.")},
        {6, "X", tete + QStringLiteral("DEJA : « X » n'est pas une valeur logique.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.refus.toStdString());
        QTemporaryDir d;
        std::vector<QByteArray> ligne = bonneLigne();
        ligne[static_cast<size_t>(c.champ)] = c.valeur;
        ecrireBrut(d.filePath("LIGNES.DBF"), kLignes, {bonneLigne(), ligne});
        if (c.refus.isEmpty()) {
            EXPECT_NO_THROW(ControlerJeu(d.path(), disposition(), attendu));
            continue;
        }
        try {
            ControlerJeu(d.path(), disposition(), attendu);
            ADD_FAILURE() << "accepted";
        } catch (const ETransfertInvalide& e) {
            EXPECT_EQ(e.Message().toStdString(), c.refus.toStdString());
        }
    }
    // A field laid out otherwise is refused before any row is read; a missing field too.
    for (const auto& [champs, refus] : std::vector<std::pair<std::vector<ChampBrut>, QString>>{
             {{{"ETSNUM", 'C', 8, 0}, {"ANNEE", 'C', 4, 0}, {"CODE", 'C', 2, 0}, {"MONTANT", 'N', 20, 4},
               {"LIBELLE", 'C', 20, 0}, {"DATEOP", 'D', 8, 0}, {"DEJA", 'L', 1, 0}},
              QStringLiteral("Le champ ANNEE du fichier LIGNES.DBF du transfert n'a pas la disposition attendue : C(4) "
                             "au lieu de N(4).")},
             {{{"ETSNUM", 'C', 8, 0}, {"ANNEE", 'N', 4, 0}, {"CODE", 'C', 2, 0}, {"MONTANT", 'N', 20, 2},
               {"LIBELLE", 'C', 20, 0}, {"DATEOP", 'D', 8, 0}, {"DEJA", 'L', 1, 0}},
              QStringLiteral("Le champ MONTANT du fichier LIGNES.DBF du transfert n'a pas la disposition attendue : "
                             "N(20,2) au lieu de N(20,4).")},
             {{{"ETSNUM", 'C', 8, 0}, {"ANNEE", 'N', 4, 0}, {"CODE", 'C', 2, 0}, {"MONTANT", 'N', 20, 4},
               {"LIBELLE", 'C', 12, 0}, {"DATEOP", 'D', 8, 0}, {"DEJA", 'L', 1, 0}},
              QStringLiteral("Le champ LIBELLE du fichier LIGNES.DBF du transfert n'a pas la disposition attendue : "
                             "C(12) au lieu de C(20).")},
             {{{"ETSNUM", 'C', 8, 0}, {"ANNEE", 'N', 4, 0}, {"CODE", 'C', 2, 0}, {"MONTANT", 'N', 20, 4},
               {"DATEOP", 'D', 8, 0}, {"DEJA", 'L', 1, 0}},
              QStringLiteral("Le fichier LIGNES.DBF du transfert n'a pas le champ LIBELLE.")},
         }) {
        QTemporaryDir d;
        std::vector<QByteArray> ligne;
        for (const ChampBrut& c : champs) ligne.push_back(c.type == 'N' ? QByteArray("1") : QByteArray("0751234K").left(c.longueur));
        ecrireBrut(d.filePath("LIGNES.DBF"), champs, {ligne});
        try {
            ControlerJeu(d.path(), disposition(), attendu);
            ADD_FAILURE() << qPrintable(refus);
        } catch (const ETransfertInvalide& e) {
            EXPECT_EQ(e.Message().toStdString(), refus.toStdString());
        }
    }
}

// The check of a set against itself: the documents of PIECES.DBF and their lines in DETAIL.DBF (one
// key, written as the sender writes numbers), each document's TOTAL the sum of its lines' MONTANT, and
// CONTROLE.DBF's one total the sum of the documents. Each case changes one cell of a set that agrees.
TEST(ControleJeu, ASetAgreesWithItself) {
    const AttenduJeu attendu{QStringLiteral("0751234K"), 2018, 2};
    const std::vector<ChampBrut> pieces = {{"NUM", 'N', 6, 0}, {"TOTAL", 'N', 20, 4}};
    const std::vector<ChampBrut> detail = {{"NUM", 'N', 6, 0}, {"MONTANT", 'N', 20, 4}};
    const std::vector<ChampBrut> controle = {{"TOTAL", 'N', 20, 4}};
    const std::vector<FichierJeu> champs = {
        {QStringLiteral("PIECES.DBF"),
         {{QStringLiteral("NUM"), 'N', 6, 0, UsageChamp::Valeur, {}, {}},
          {QStringLiteral("TOTAL"), 'N', 20, 4, UsageChamp::Montant, {}, {}}}},
        {QStringLiteral("DETAIL.DBF"),
         {{QStringLiteral("NUM"), 'N', 6, 0, UsageChamp::Valeur, {}, {}},
          {QStringLiteral("MONTANT"), 'N', 20, 4, UsageChamp::Montant, {}, {}}}},
        {QStringLiteral("CONTROLE.DBF"), {{QStringLiteral("TOTAL"), 'N', 20, 4, UsageChamp::Montant, {}, {}}}}};
    const QStringList num{QStringLiteral("NUM")};
    const CoherenceJeu coherence{
        {{QStringLiteral("PIECES.DBF"), QStringLiteral("TOTAL"), num, QStringLiteral("DETAIL.DBF"), QStringLiteral("MONTANT"), num},
         {QStringLiteral("CONTROLE.DBF"), QStringLiteral("TOTAL"), {}, QStringLiteral("PIECES.DBF"), QStringLiteral("TOTAL"), {}}},
        {{QStringLiteral("PIECES.DBF"), num, QStringLiteral("DETAIL.DBF"), num}}};
    using Lignes = std::vector<std::vector<QByteArray>>;
    struct Cas {
        const char* nom;
        Lignes pieces, detail;
        QByteArray total;
        QString refus;  // empty: the set is taken
        std::vector<bool> detailEfface = {};
    };
    const auto m = [](const char* v) { return formatAmount(*Currency::parseDecimal(QString::fromLatin1(v)), 2); };
    const Lignes bonnesPieces = {{"1", "42.0000"}, {"2", "8.4000"}};
    const Lignes bonDetail = {{"1", "12.0000"}, {"2", "8.4000"}, {"1", "30.0000"}};
    const Cas cas[] = {
        {"totals equal", bonnesPieces, bonDetail, "50.4000", {}},
        {"a deleted line counts for nothing", bonnesPieces, {{"1", "12.0000"}, {"2", "8.4000"}, {"1", "30.0000"}, {"9", "5.0000"}},
         "50.4000", {}, {false, false, false, true}},
        {"a document differs by 0.01", {{"1", "42.0100"}, {"2", "8.4000"}}, bonDetail, "50.4100",
         QStringLiteral("Le transfert est refusé : le document NUM 1 du fichier PIECES.DBF porte TOTAL = %1 alors que ses "
                        "lignes du fichier DETAIL.DBF totalisent %2 (MONTANT).")
             .arg(m("42.01"), m("42"))},
        {"the control total differs by 0.01", bonnesPieces, bonDetail, "50.4100",
         QStringLiteral("Le transfert est refusé : le total TOTAL du fichier CONTROLE.DBF est de %1 alors que les TOTAL "
                        "du fichier PIECES.DBF totalisent %2.")
             .arg(m("50.41"), m("50.4"))},
        {"an orphan line", bonnesPieces, {{"1", "12.0000"}, {"2", "8.4000"}, {"1", "30.0000"}, {"3", "1.0000"}}, "50.4000",
         QStringLiteral("Le transfert est refusé : la ligne 4 du fichier DETAIL.DBF (NUM 3) n'a pas de document dans le "
                        "fichier PIECES.DBF.")},
        {"a document without lines", {{"1", "42.0000"}, {"2", "8.4000"}, {"3", "0.0000"}}, bonDetail, "50.4000",
         QStringLiteral("Le transfert est refusé : le document NUM 3 du fichier PIECES.DBF n'a aucune ligne dans le "
                        "fichier DETAIL.DBF.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir d;
        ecrireBrut(d.filePath("PIECES.DBF"), pieces, c.pieces);
        ecrireBrut(d.filePath("DETAIL.DBF"), detail, c.detail, c.detailEfface);
        ecrireBrut(d.filePath("CONTROLE.DBF"), controle, {{c.total}});
        try {
            ControlerJeu(d.path(), champs, attendu, coherence);
            EXPECT_TRUE(c.refus.isEmpty()) << "taken";
        } catch (const ETransfertInvalide& e) {
            EXPECT_EQ(e.Message().toStdString(), c.refus.toStdString());
        }
    }
}

// A key that names one row only: documents numbered in PIECES.DBF (a number written two ways is one
// number), lines numbered under their document in DETAIL.DBF, the lines of kind "A" only. The refusal
// names the file, the key and both rows, and comes before the links and totals, which a repeated
// document would satisfy (two documents of 10.00 numbered 5, lines of 10.00 under 5, a total of 20.00).
TEST(ControleJeu, AKeyNamesOneRowOnly) {
    const AttenduJeu attendu{QStringLiteral("0751234K"), 2018, 2};
    const std::vector<ChampBrut> pieces = {{"NUM", 'N', 6, 0}, {"TOTAL", 'N', 20, 4}};
    const std::vector<ChampBrut> detail = {{"NUM", 'N', 6, 0}, {"LIGNE", 'N', 4, 0}, {"GENRE", 'C', 1, 0},
                                           {"MONTANT", 'N', 20, 4}};
    const QString kPieces = QStringLiteral("PIECES.DBF"), kDetail = QStringLiteral("DETAIL.DBF");
    const QStringList num{QStringLiteral("NUM")};
    const CoherenceJeu coherence{
        {{kPieces, QStringLiteral("TOTAL"), num, kDetail, QStringLiteral("MONTANT"), num}},
        {{kPieces, num, kDetail, num}},
        {{kPieces, num, {}, {}},
         {kDetail, {QStringLiteral("NUM"), QStringLiteral("LIGNE")}, QStringLiteral("GENRE"), {QStringLiteral("A")}}}};
    using Lignes = std::vector<std::vector<QByteArray>>;
    struct Cas {
        const char* nom;
        Lignes pieces, detail;
        QString refus;  // empty: the set is taken
        std::vector<bool> piecesEffacees = {};
    };
    const Lignes bonnesPieces = {{"5", "10.0000"}, {"6", "4.0000"}};
    const Lignes bonDetail = {{"5", "1", "A", "10.0000"}, {"6", "1", "A", "4.0000"}};
    const Cas cas[] = {
        {"every key once", bonnesPieces, bonDetail, {}},
        {"a document twice, its lines summing one of them",
         {{"5", "10.0000"}, {"5", "10.0000"}}, {{"5", "1", "A", "10.0000"}},
         QStringLiteral("Le transfert est refusé : le fichier PIECES.DBF donne deux fois NUM 5, lignes 1 et 2.")},
        {"a number written two ways", {{"5", "10.0000"}, {"6", "4.0000"}, {"5.0", "0.0000"}}, bonDetail,
         QStringLiteral("Le transfert est refusé : le fichier PIECES.DBF donne deux fois NUM 5, lignes 1 et 3.")},
        {"a deleted row counts for nothing", {{"5", "10.0000"}, {"5", "10.0000"}, {"6", "4.0000"}}, bonDetail, {},
         {true, false, false}},
        {"a line number twice under its document", bonnesPieces,
         {{"5", "1", "A", "6.0000"}, {"6", "1", "A", "4.0000"}, {"5", "1", "A", "4.0000"}},
         QStringLiteral("Le transfert est refusé : le fichier DETAIL.DBF donne deux fois NUM 5, LIGNE 1, lignes 1 et 3.")},
        {"a line number twice on rows the key does not cover", bonnesPieces,
         {{"5", "1", "B", "6.0000"}, {"6", "1", "A", "4.0000"}, {"5", "1", "A", "4.0000"}}, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir d;
        ecrireBrut(d.filePath("PIECES.DBF"), pieces, c.pieces, c.piecesEffacees);
        ecrireBrut(d.filePath("DETAIL.DBF"), detail, c.detail);
        try {
            ControlerJeu(d.path(), {}, attendu, coherence);
            EXPECT_TRUE(c.refus.isEmpty()) << "taken";
        } catch (const ETransfertInvalide& e) {
            EXPECT_EQ(e.Message().toStdString(), c.refus.toStdString());
        }
    }
}
