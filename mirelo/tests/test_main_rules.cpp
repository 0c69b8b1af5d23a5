// The main window's rules, headless: which bases may be administered, which buttons a base enables,
// when an archive lies in its base's default folder, and which account rights a backup saves.
#include <gtest/gtest.h>

#include <QDir>

#include "mirelo/archive_format.h"
#include "mirelo/mirelo_main.h"
#include "mirelo/save_restore.h"

using namespace qor::mirelo;

// The rows pin the limit at 1.6: 1.5 and 0.9 pass, 1.7 and 2.0 are too recent. The form is judged
// as well as the value: "10.1" is Incorrecte rather than TropRecente, and so are a comma, an empty
// string and the trailing space of "1.6 ".
TEST(MainRules, ABaseIsAdministeredUpToThisVersionOnly) {
    const struct {
        const char* ver;
        VersionBase attendu;
    } cas[] = {
        {"1.5", VersionBase::Admise},      {"1.6", VersionBase::Admise},      {"0.9", VersionBase::Admise},
        {"1.7", VersionBase::TropRecente}, {"2.0", VersionBase::TropRecente}, {"10.1", VersionBase::Incorrecte},
        {"?", VersionBase::Incorrecte},    {"1,6", VersionBase::Incorrecte},  {"", VersionBase::Incorrecte},
        {"1.6 ", VersionBase::Incorrecte},
    };
    for (const auto& c : cas) EXPECT_EQ(RegleVersion(QString::fromLatin1(c.ver)), c.attendu) << c.ver;
}

TEST(MainRules, ButtonsFollowTheBaseAndItsImage) {
    // Only `existante` sets Existe, so the two absent bases rely on a new TListBase having it
    // false, and `absenteSansImage` on INIT starting empty.
    TListBase existante, absenteAvecImage, absenteSansImage;
    existante.Existe = true;
    existante.INIT = QStringLiteral("/img.mbk");
    absenteAvecImage.INIT = QStringLiteral("/img.mbk");
    const struct {
        const char* nom;
        bool actifs, choisie;
        // A reference, so the three bases above must be filled in before the loop and outlive the
        // table.
        const TListBase& base;
        // The flags are given by position: reordering the fields of EtatBoutons would change what
        // each row expects. Existence turns on the first and fifth; the fourth needs an absent
        // base with an image, so `existante`, which has one too, keeps it off. `{}` is the state
        // expected when `actifs` or `choisie` is false, whatever the base holds.
        EtatBoutons attendu;
    } cas[] = {
        {"existing base", true, true, existante, {true, true, true, false, true}},
        {"absent base with an image", true, true, absenteAvecImage, {false, true, true, true, false}},
        {"absent base without image", true, true, absenteSansImage, {false, true, true, false, false}},
        {"nothing chosen", true, false, existante, {}},
        {"disabled", false, true, absenteAvecImage, {}},
    };
    for (const auto& c : cas) EXPECT_EQ(ActiverBoutons(c.actifs, c.choisie, c.base), c.attendu) << c.nom;
}

// An archive lies in the default folder of its base only in that very folder (letter case aside) and
// only when the server is another computer.
TEST(MainRules, AnArchiveIsInTheDefaultFolderOnlyThereAndOnlyOffLocalhost) {
    const QString defaut = DossierParDefaut(QStringLiteral("qor2018"));
    EXPECT_EQ(defaut, QDir::homePath() + QStringLiteral("/Zuverov/Svg/qor2018"));
    const struct {
        QString dossier, serveur;
        bool attendu;
    } cas[] = {
        {defaut, QStringLiteral("srv-intendance"), true},
        {defaut + QStringLiteral("/"), QStringLiteral("127.0.0.1"), true},
        {defaut.toUpper(), QStringLiteral("srv-intendance"), true},
        {defaut, QStringLiteral("localhost"), false},
        {defaut, QStringLiteral("LocalHost"), false},
        {defaut + QStringLiteral("/autre"), QStringLiteral("srv-intendance"), false},
        {DossierParDefaut(QStringLiteral("qor2017")), QStringLiteral("srv-intendance"), false},
        {QStringLiteral("c:/zuverov/svg/qor2018"), QStringLiteral("srv-intendance"), false},
    };
    // The base stays qor2018 in each call, so the row with qor2017's folder is refused for its
    // folder, not its server.
    for (const auto& c : cas)
        EXPECT_EQ(EmplacementParDefaut(c.dossier, QStringLiteral("qor2018"), c.serveur), c.attendu)
            << c.dossier.toStdString() << " " << c.serveur.toStdString();
}

// A backup saves the account's rights only as the base's creation leaves them: one SELECT line on the
// base, two with the read of `mysql`.`proc`; a restore checks the archive's lines without that count.
TEST(MainRules, ABackupSavesOnlyTheAccountsOwnSelectLines) {
    const Compte compte = LireCompte(QStringLiteral("QORUSER2018@127.0.0.1"));
    const QString usage = QStringLiteral("GRANT USAGE ON *.* TO `QORUSER2018`@`127.0.0.1`");
    const QString base = QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES, EXECUTE ON `qor2018`.* TO "
                                        "`QORUSER2018`@`127.0.0.1`");
    const QString proc = QStringLiteral("GRANT SELECT ON `mysql`.`proc` TO `QORUSER2018`@`127.0.0.1`");
    const QString table = QStringLiteral("GRANT SELECT ON `qor2018`.`COMPTES` TO `QORUSER2018`@`127.0.0.1`");
    // A SELECT line too, but on another base: it must stay out of the count, or its row would
    // reach two lines without `mysql`.`proc` and be refused.
    const QString autreBase = QStringLiteral("GRANT SELECT ON `qor2017`.* TO `QORUSER2018`@`127.0.0.1`");
    // Worked counts for a backup: usage, base and table give two SELECT lines where one is
    // expected; adding proc gives three against two; usage and proc give one against two; usage
    // alone gives none against one. The last row repeats the first of these as a restore and
    // passes.
    const struct {
        const char* nom;
        QStringList lignes;
        bool sauvegarde, accepte;
    } cas[] = {
        {"the base's line", {QStringLiteral("Grants for QORUSER2018@127.0.0.1"), usage, base}, true, true},
        {"with the read of mysql.proc", {usage, base, proc}, true, true},
        {"another base's right left out", {usage, base, autreBase}, true, true},
        {"a table's own right", {usage, base, table}, true, false},
        {"a table's own right beside mysql.proc", {usage, base, proc, table}, true, false},
        {"mysql.proc without the base's line", {usage, proc}, true, false},
        {"no SELECT line", {usage}, true, false},
        {"restore: a table's own right", {usage, base, table}, false, true},
    };
    for (const auto& c : cas) {
        // VerifierDroits reports a refusal only by throwing, so a plain return leaves the row
        // accepted.
        bool accepte = true;
        try {
            VerifierDroits(c.lignes, QStringLiteral("qor2018"), compte, c.sauvegarde, 0);
        } catch (const MireloError& e) {
            accepte = false;
            // The text is checked too, so that a MireloError raised for another cause does not
            // pass for the expected refusal.
            EXPECT_EQ(e.text(), QStringLiteral("Mirelo : La sauvegarde des droits n'est pas valide.")) << c.nom;
        }
        EXPECT_EQ(accepte, c.accepte) << c.nom;
    }
}
