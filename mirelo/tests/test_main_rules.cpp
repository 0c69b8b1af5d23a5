// The main window's rules, headless: which bases may be administered and which buttons a base enables.
#include <gtest/gtest.h>

#include "mirelo/mirelo_main.h"

using namespace qor::mirelo;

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
    TListBase existante, absenteAvecImage, absenteSansImage;
    existante.Existe = true;
    existante.INIT = QStringLiteral("/img.mbk");
    absenteAvecImage.INIT = QStringLiteral("/img.mbk");
    const struct {
        const char* nom;
        bool actifs, choisie;
        const TListBase& base;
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
