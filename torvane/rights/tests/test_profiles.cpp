// Users, profiles, menu rights, restrictions and cash-office authorisations as the administration
// program writes them, and as the logins of the budget, general-accounting and cash-office programs
// then read them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "framework/login.h"
#include "framework/password.h"
#include "framework/user.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"
#include "support_rights.h"

using namespace qor::torvane::rights;

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::testing;

namespace {

// Runs each test on a reset base with its own administration workstation. The tests reach the
// rights module through (*p)-> and the workstation's connection, main data module and log through
// p->poste. Writes go through EnTransaction, and the results are read back with plain SQL or
// through the other programs' own login code.
class Droits : public ::testing::Test {
protected:
    // The order of these three members matters: they are destroyed in reverse, so the workstation
    // goes first, then the scope, and the dialog the scope refers to goes last.
    ScriptedMessageDialog dialog;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<PosteDroits> p;
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(dialog);
        ResetRightsBase();
        p = std::make_unique<PosteDroits>();
    }
    // The main data module and the current program are global, and some tests point the first at
    // this workstation's module. Both are put back here, while p still exists, so that the next
    // test does not find a pointer to a destroyed module.
    void TearDown() override {
        SetDmMain(nullptr);
        setCurrentProgram(Program());
    }
    // Adds and names the profile in one transaction. The rename needs no ChargerProfil here
    // because it directly follows AjouterProfil; a rename of a profile that was not loaded is
    // refused, as AChangeTheDialogDidNotLoadIsRefused checks.
    int nouveauProfil(const QString& nom) {
        int id = -1;
        (*p)->EnTransaction([&] {
            id = (*p)->AjouterProfil();
            (*p)->RenommerProfil(id, nom, false);
            return true;
        });
        return id;
    }
    // Passes the name on untouched, so a test can hand in surrounding spaces and see what gets
    // stored. The id leaves the transaction through the captured variable, since the callable's
    // own result is only a success flag.
    int nouvelUtilisateur(const QString& nom) {
        int id = -1;
        (*p)->EnTransaction([&] {
            id = (*p)->AjouterUser(nom);
            return true;
        });
        return id;
    }
};

// The cash offices the cash-office program offers a user: the open ones of the establishments where
// his profile has rights of module 3, all of them without an authorisation, else its members.
QStringList regiesOffertes(db::Connection& c, int user) {
    // The rights on module 3 are tested with EXISTS and not with a join: a profile holding several
    // lines of that module would otherwise return each cash office several times. The
    // authorisation is read from the access row, so it applies to one establishment only.
    auto q = db::OpenStatement(
        c, QStringLiteral("SELECT R.REGISSEUR FROM ACCEDE A JOIN REGIES R ON R.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID "
                          "WHERE A.UTILISATEUR_ID = :u AND R.CLOTUREE = 'N' AND EXISTS (SELECT 1 FROM DONNE_ACCES D JOIN "
                          "LIGNES_MENUS L ON L.LIGNE_MENU_ID = D.LIGNE_MENU_ID WHERE D.PROFIL_ID = A.PROFIL_ID AND "
                          "L.MODULE_ID = 3) AND (A.RESTRICTION_VAVUV_ID IS NULL OR EXISTS (SELECT 1 FROM "
                          "PROFILS_POUR_REGIES P WHERE P.RESTRICTION_VAVUV_ID = A.RESTRICTION_VAVUV_ID AND "
                          "P.VAVUV_ID = R.VAVUV_ID)) ORDER BY R.REGISSEUR"),
        {{QStringLiteral("u"), user}});
    QStringList r;
    for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
    return r;
}

// Runs a query under one kind of restriction. The condition is a pointer to member, so the same
// helper serves services and activities. The base query must already end in a WHERE clause, hence
// the "WHERE 1 = 1" of the callers, because the condition is simply appended to it.
QStringList idsAutorises(db::Connection& c, const QString& sqlBase, const QString& colonne,
                         void (pilvo::TRestrictions::*condition)(const QString&, bool, QString&) const,
                         const pilvo::TRestrictions& r) {
    // Stays empty until the chosen method fills it. Lier must then run after the query has its
    // full text and before Open, as it gives the query the values the condition refers to.
    QString cond;
    (r.*condition)(colonne, true, cond);
    db::Query q(&c, sqlBase + cond + QStringLiteral(" ORDER BY 1"));
    r.Lier(q);
    q.Open();
    QStringList ids;
    for (q.First(); !q.Eof(); q.Next()) ids << q.Fields(0).AsString();
    return ids;
}

}  // namespace

// A user given accesses, lines at both levels (and a seeded level 2), restrictions and a cash-office
// authorisation through the administration module gets exactly this from each program's login.
TEST_F(Droits, WhatTorvaneWritesIsWhatTheLoginsRead) {
    const int profil = nouveauProfil(QStringLiteral("Secrétariat"));
    const int user = nouvelUtilisateur(QStringLiteral("  LEBLANC "));
    ASSERT_TRUE((*p)->EnTransaction([&] {
        bool special = false;
        (*p)->ChargerProfil(profil, special);  // as its dialog opens it
        (*p)->AjouterLigneProfil(profil, 2002, 1);  // ActionModesPaiement, update
        (*p)->AjouterLigneProfil(profil, 2017, 0);  // ActionJournalGeneral, consultation
        (*p)->AjouterLigneProfil(profil, 3001, 0);  // ActionRecetteVavuv
        (*p)->AjouterAccesEtab(user, kE1, profil);
        (*p)->AjouterAccesEtab(user, kE2, profil);
        // Receives a count from the list methods, which this test does not use.
        int n = 0;
        auto services = (*p)->RemplirListeServices(-1, kE1, n);
        // Assigns the result of the comparison, so the service VE is ticked and every other one is
        // unticked. The set id -1 passed with the list means that the access has no set of this
        // kind yet.
        for (auto& s : services) s.membre = s.code == QLatin1String("VE");
        (*p)->EnregistrerRestriction(QStringLiteral("SERVICE"), user, kE1, -1, services);
        auto activites = (*p)->RemplirListeActivites(-1, kE1, n);
        for (auto& a : activites) a.membre = a.code == QLatin1String("13LABO");
        (*p)->EnregistrerRestriction(QStringLiteral("ACTIVITE"), user, kE1, -1, activites);
        (*p)->EnregistrerAutorisationVavuv(user, kE1, -1, {kRegieBisE1});
        return true;
    }));
    // A level no window writes, seeded in the base: shown "????", grants nothing.
    sql(QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) VALUES (%1, 2018, 2)").arg(profil));
    (*p)->RemplirGrilleLignesAutorisees(profil, 2);
    QStringList acces;
    for ((*p)->tqLignesAutorisees.First(); !(*p)->tqLignesAutorisees.Eof(); (*p)->tqLignesAutorisees.Next())
        acces << (*p)->tqLignesAutorisees.FieldByName(QStringLiteral("ACCES")).AsString();
    // By label: "Documents > Balance > Balance", "Documents > Journal général", "Références > Modes de paiement".
    EXPECT_EQ(acces, (QStringList{QStringLiteral("\?\?\?\?"), QStringLiteral("Consultation"), QStringLiteral("Mise à jour")}));
    // The name was given as "  LEBLANC " and is stored without its surrounding spaces.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOM FROM UTILISATEURS WHERE UTILISATEUR_ID = %1").arg(user)), QStringLiteral("LEBLANC"));

    // Logins of modules 1 to 3: accepted when the profile reaches a line of the module.
    SetDmMain(p->poste.dm.get());
    // The module whose program is logging in, and whether the profile lets the user in.
    struct Login {
        int module;
        bool accepte;
    };
    for (const Login& l : {Login{1, false}, Login{2, true}, Login{3, true}}) {
        // VerifUtilisateur receives only a name and a password, so the module it checks has to be
        // set as the current program before each call.
        ProgramDescription prog = Program();
        prog.moduleNumber = l.module;
        setCurrentProgram(prog);
        // The name is typed in lower case and the password with a leading space, and neither may
        // prevent the login. Module 1 is refused with the same correct password, because the
        // profile has no line there; the wrong password below is refused for all three modules.
        EXPECT_EQ(VerifUtilisateur(QStringLiteral("leblanc"), QStringLiteral(" bienvenue")), l.accepte) << l.module;
        EXPECT_FALSE(VerifUtilisateur(QStringLiteral("LEBLANC"), QStringLiteral("autre"))) << l.module;
    }

    // The rights of module 2 in each establishment.
    ProgramDescription prog = Program();
    // The loop above left module 3 as the current program, and the actions checked below belong to
    // module 2.
    prog.moduleNumber = 2;
    setCurrentProgram(prog);
    // One expectation: the mode the user must get for an action at an establishment.
    struct Droit {
        const char* etab;
        const char* action;
        TFormMode mode;
    };
    TUser u(user, QStringLiteral("LEBLANC"));
    // The fmNone rows have three different causes: ActionBalance is the line seeded with level 2,
    // ActionPlanComptable was never given to the profile, and the user has no access at all to
    // 0750009X.
    for (const Droit& d : {Droit{"0750001U", "ActionModesPaiement", fmReadWrite},
                           Droit{"0750001U", "ActionJournalGeneral", fmReadOnly},
                           Droit{"0750001U", "ActionBalance", fmNone},
                           Droit{"0750001U", "ActionPlanComptable", fmNone},
                           Droit{"02A0001M", "ActionJournalGeneral", fmReadOnly},
                           Droit{"0750009X", "ActionJournalGeneral", fmNone}}) {
        // One TUser serves all the rows, so each load must replace the previous rights and not add
        // to them: ActionJournalGeneral is read-only at 02A0001M, then must be fmNone at 0750009X.
        u.ChargerDroits(QString::fromLatin1(d.etab));
        EXPECT_EQ(u.GetNiveauAcces(QString::fromLatin1(d.action)), d.mode) << d.etab << " " << d.action;
    }
    // Loaded again because the loop ended on an establishment where the user has no profile.
    u.ChargerDroits(kE1);
    EXPECT_EQ(u.ProfilId(), profil);

    // The budget program: services and activities limited to the members, domains free; activities
    // of use "A" always pass; no restriction at the second establishment.
    auto& c = p->poste.conn();
    // Restrictions are loaded for one user at one establishment. No list of domains was saved
    // above, so that kind must come back as unrestricted and not as "nothing allowed".
    const auto r1 = pilvo::TRestrictions::Charger(c, user, kE1);
    EXPECT_TRUE(r1.HasRestrictionService());
    EXPECT_FALSE(r1.HasRestrictionDomaine());
    EXPECT_TRUE(r1.HasRestrictionActivite());
    EXPECT_EQ(idsAutorises(c, QStringLiteral("SELECT S.SERVICE_REFERENCE_ID FROM SERVICES_REFERENCES S WHERE 1 = 1"),
                           QStringLiteral("S.SERVICE_REFERENCE_ID"), &pilvo::TRestrictions::RestrictionServiceSQL, r1),
              QStringList{QStringLiteral("602")});
    // Two ids come back although 13LABO was the only activity ticked: the other one is the
    // activity of use "A", which the condition lets through without its being a member.
    EXPECT_EQ(idsAutorises(c, QStringLiteral("SELECT A.ACTIVITE_ID FROM ACTIVITES A WHERE 1 = 1"),
                           QStringLiteral("A.ACTIVITE_ID"), &pilvo::TRestrictions::RestrictionActiviteSQL, r1),
              (QStringList{QStringLiteral("801"), QStringLiteral("802")}));
    // The user has the same profile here, but the restrictions were saved for the access to the
    // first establishment and must not follow him to the second.
    const auto r2 = pilvo::TRestrictions::Charger(c, user, kE2);
    EXPECT_FALSE(r2.HasRestrictionService() || r2.HasRestrictionDomaine() || r2.HasRestrictionActivite());

    // The cash-office program: only DURAND at the first establishment, every cash office at the second.
    EXPECT_EQ(regiesOffertes(c, user), (QStringList{QStringLiteral("DURAND"), QStringLiteral("PETIT")}));
}

// Checks the stored password after a creation and after a reset, then that a creation without an
// initial password fails and leaves no user behind.
TEST_F(Droits, NewAndResetPasswordsAreTheHashOfTheInitialOneNeverItsText) {
    const int user = nouvelUtilisateur(QStringLiteral("ROUX"));
    const QString stored = scalar(QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = %1").arg(user));
    EXPECT_TRUE(CheckPassword(kInitial, stored));
    // The search ignores case, so a copy of the initial password in capitals would be found too.
    EXPECT_FALSE(stored.contains(kInitial, Qt::CaseInsensitive));
    // Overwrites the password first. Without this the check after the reset would pass even if
    // RAZPassword wrote nothing, as the value from the creation is already valid.
    sql(QStringLiteral("UPDATE UTILISATEURS SET MOT_DE_PASSE = 'x' WHERE UTILISATEUR_ID = %1").arg(user));
    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->RAZPassword(user);
        return true;
    }));
    const QString reset = scalar(QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = %1").arg(user));
    EXPECT_TRUE(CheckPassword(kInitial, reset));
    EXPECT_NE(reset, stored);  // a new salt each time

    // Without the installation's initial password nobody is created.
    (*p)->SetMotDePasseInitial([] { return QString(); });
    // The function set just above returns an empty string. The exception raised inside the
    // callable must come out of EnTransaction unchanged, and the count below shows that no row was
    // kept.
    EXPECT_THROW((*p)->EnTransaction([&] {
        (*p)->AjouterUser(QStringLiteral("SANSMOTDEPASSE"));
        return true;
    }),
                 EQorError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UTILISATEURS WHERE NOM = 'SANSMOTDEPASSE'")), QStringLiteral("0"));
}

// Each refusal happens inside its own transaction, and the two counts at the end show that none of
// them left anything in the base.
TEST_F(Droits, DuplicateUserNamesAndEmptyNamesAreRefusedAndNothingChanges) {
    const int a = nouvelUtilisateur(QStringLiteral("ALPHA"));
    nouvelUtilisateur(QStringLiteral("BETA"));
    // The trailing space does not make a new name: "ALPHA " is taken as ALPHA, which exists.
    EXPECT_THROW((*p)->EnTransaction([&] {
        (*p)->AjouterUser(QStringLiteral("ALPHA "));
        return true;
    }),
                 EDBKeyViolation);
    // The user is loaded first, as his dialog would do. Without that the change would be refused
    // with EEnregistrementModifie, before the duplicate name could matter.
    EXPECT_THROW((*p)->EnTransaction([&] {
        (*p)->ChargerUser(a);
        (*p)->ModifierUser(a, QStringLiteral("BETA"));
        return true;
    }),
                 EDBKeyViolation);
    // A name of blanks only must be refused exactly as an empty one is.
    for (const char* vide : {"", "   "}) {
        EXPECT_THROW((*p)->EnTransaction([&] {
            (*p)->AjouterUser(QString::fromLatin1(vide));
            return true;
        }),
                     EQorError);
        // AjouterProfil has already succeeded when the rename is refused, so a nameless profile
        // exists at that moment. Only the rollback removes it, which the count of zero profiles
        // below verifies.
        EXPECT_THROW((*p)->EnTransaction([&] {
            (*p)->RenommerProfil((*p)->AjouterProfil(), QString::fromLatin1(vide), false);
            return true;
        }),
                     EQorError);
    }
    // User 0 is left out of the comparison because the base already holds that row before the test
    // creates anybody.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(NOM ORDER BY NOM) FROM UTILISATEURS WHERE UTILISATEUR_ID <> 0")),
              QStringLiteral("ALPHA,BETA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROFILS")), QStringLiteral("0"));
}

// A failing access undoes the whole gift: the establishments given before it are taken back.
TEST_F(Droits, GivingAccessesIsAllOrNothing) {
    const int profil = nouveauProfil(QStringLiteral("Gestion"));
    const int user = nouvelUtilisateur(QStringLiteral("GAMMA"));
    // Seeds the access to the second establishment directly in the base, so that the gift below
    // collides on it.
    sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (%1, '02A0001M', %2)")
            .arg(user)
            .arg(profil));
    EXPECT_THROW((*p)->EnTransaction([&] {
        // The order is needed: kE1 is given first and succeeds, then kE2 fails on the seeded row.
        // With the reverse order nothing would have been written before the failure, and the test
        // would prove nothing about undoing.
        for (const QString& e : {kE1, kE2}) (*p)->AjouterAccesEtab(user, e, profil);
        return true;
    }),
                 db::DbDuplicateKey);
    // Only the seeded access is left. Had kE1 survived the failure, the list would hold two
    // establishments.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(ETABLISSEMENT_ID) FROM ACCEDE WHERE UTILISATEUR_ID = %1").arg(user)),
              kE2);
    // The failure is also written to the log, besides reaching the caller as an exception.
    EXPECT_TRUE(p->poste.logged(QStringLiteral("Erreur à la création d'un nouvel accès pour un utilisateur : ")));
}

// Builds one user with two accesses and one without any, then checks what each list, filter and
// grid returns for them.
TEST_F(Droits, ListsFiltersAndGridsShowWhatTheWindowsNeed) {
    const int profil = nouveauProfil(QStringLiteral("Consultant"));
    const int avec = nouvelUtilisateur(QStringLiteral("AVEC"));
    nouvelUtilisateur(QStringLiteral("SANS"));
    // The two flags are seeded in different cases, 'o' and 'O', and both must be read as true when
    // the profiles are listed below.
    sql(QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, PREDEFINI, SPECIAL) VALUES (90, 'Prédéfini', 'o', 'O')"));
    // Gives user 0 an access to the first establishment with the first profile. The filters on
    // either would therefore list him if he were not excluded, and no expected list below contains
    // him.
    sql(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (0, '0750001U', %1)").arg(profil));
    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->AjouterAccesEtab(avec, kE1, profil);
        (*p)->AjouterAccesEtab(avec, kE2, 90);
        return true;
    }));
    auto noms = [](const std::vector<TObjComboID>& l) {
        QStringList r;
        for (const auto& x : l) r << x.texte;
        return r;
    };
    // A filter, its value and the names expected: 0 takes every user, 1 those with an access to
    // the given establishment, 2 those who have the given profile somewhere.
    struct Cas {
        int filtre;
        QString valeur;
        QStringList attendus;
    };
    // AVEC has two accesses but must appear once in the unfiltered list. Profile 90 finds him
    // through his second establishment, and an unknown establishment gives an empty list, not an
    // error.
    for (const Cas& c : {Cas{0, QStringLiteral("-1"), {QStringLiteral("AVEC"), QStringLiteral("SANS")}},
                         Cas{1, kE1, {QStringLiteral("AVEC")}},
                         Cas{2, QString::number(profil), {QStringLiteral("AVEC")}},
                         Cas{2, QStringLiteral("90"), {QStringLiteral("AVEC")}},
                         Cas{1, QStringLiteral("9999999Z"), {}}})
        EXPECT_EQ(noms((*p)->RemplirListeUsers(c.filtre, c.valeur)), c.attendus) << c.filtre << " " << c.valeur.toStdString();

    // AVEC already has both establishments, so none is left to offer. The id -1 matches no user,
    // and everything is offered, the second establishment first.
    EXPECT_EQ((*p)->RemplirListeEtabDispos(avec), QStringList());
    EXPECT_EQ((*p)->RemplirListeEtabDispos(-1), (QStringList{kE2, kE1}));
    const auto profils = (*p)->RemplirComboProfils();
    // Stops the test if the size is wrong, since the next lines index both entries.
    ASSERT_EQ(profils.size(), 2u);
    EXPECT_TRUE(profils[1].predefini && profils[1].special);
    EXPECT_FALSE(profils[0].predefini || profils[0].special);

    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->EnregistrerAutorisationVavuv(avec, kE1, -1, {kRegieE1});
        return true;
    }));
    (*p)->RemplirGrilleEtabAccessibles(avec);
    // Each row is joined into one string, so a wrong cell shows up with its whole row in the
    // failure message.
    auto& g = (*p)->tqEtabAccessibles;
    QStringList lignes;
    for (g.First(); !g.Eof(); g.Next())
        lignes << QStringList{g.Fields(0).AsString(), g.Fields(1).AsString(), g.Fields(2).AsString(), g.Fields(3).AsString(),
                              g.Fields(4).AsString()}
                      .join(QLatin1Char('|'));
    // The fourth column is "Oui" on the row whose profile is 90, and the fifth on the row whose
    // access has just received a cash-office authorisation.
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("02A0001M|Prédéfini|Non|Oui|Non"),
                                   QStringLiteral("0750001U|Consultant|Non|Non|Oui")}));
}

// Saves one kind at a time and checks that the others keep their state, then that unknown kinds
// are refused and that deletion clears all three.
TEST_F(Droits, RestrictionsAreSavedKindByKindAndUnknownKindsAreRefused) {
    const int profil = nouveauProfil(QStringLiteral("Restreint"));
    const int user = nouvelUtilisateur(QStringLiteral("DELTA"));
    // Saves one kind the way its tab would: reads the current set ids, loads the list for that
    // set, ticks the given codes and writes the result back under the same id, which is -1 when
    // there is no set yet.
    auto sauver = [&](const QString& mot, const QStringList& codes) {
        // A failed ASSERT inside the lambda leaves only the lambda: the failure is recorded, but
        // the test goes on with the lines after the call.
        ASSERT_TRUE((*p)->EnTransaction([&] {
            const RestrictionsAcces r = (*p)->GetRestrictionsID(user, kE1);
            int n = 0;
            std::vector<TObjRestriction> l = mot == QLatin1String("SERVICE")   ? (*p)->RemplirListeServices(r.service, kE1, n)
                                             : mot == QLatin1String("DOMAINE") ? (*p)->RemplirListeDomaines(r.domaine, kE1, n)
                                                                               : (*p)->RemplirListeActivites(r.activite, kE1, n);
            // The codes are the complete membership, not an addition: whatever is not listed gets
            // unticked, so an empty list empties the set.
            for (auto& e : l) e.membre = codes.contains(e.code);
            const int set = mot == QLatin1String("SERVICE") ? r.service : mot == QLatin1String("DOMAINE") ? r.domaine : r.activite;
            (*p)->EnregistrerRestriction(mot, user, kE1, set, l);
            return true;
        }));
    };
    // The access has to exist before the saves, because the restrictions are attached to the
    // access of one user to one establishment.
    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->AjouterAccesEtab(user, kE1, profil);
        return true;
    }));
    // Members only on the activity tab: one activity set, the other columns null. The activity of
    // use "A" is never offered.
    int n = 0;
    const auto offertes = (*p)->RemplirListeActivites(-1, kE1, n);
    EXPECT_EQ(offertes.size(), 2u);
    sauver(QStringLiteral("ACTIVITE"), {QStringLiteral("13SORT")});
    RestrictionsAcces r = (*p)->GetRestrictionsID(user, kE1);
    EXPECT_EQ(r.service, -1);
    EXPECT_EQ(r.domaine, -1);
    ASSERT_GT(r.activite, 0);
    (*p)->RemplirListeActivites(r.activite, kE1, n);
    // The list method reports through n how many of the offered entries are members: 1 here, for
    // 13SORT.
    EXPECT_EQ(n, 1);

    // A domain set emptied later: its column goes back to null, its head stays.
    sauver(QStringLiteral("DOMAINE"), {QStringLiteral("0"), QStringLiteral("SCIENCES")});
    // The id is kept before the set is emptied. Afterwards GetRestrictionsID answers -1 and the
    // head row could no longer be found.
    const int domaine = (*p)->GetRestrictionsID(user, kE1).domaine;
    ASSERT_GT(domaine, 0);
    sauver(QStringLiteral("DOMAINE"), {});
    r = (*p)->GetRestrictionsID(user, kE1);
    EXPECT_EQ(r.domaine, -1);
    // Emptying the domains must leave the activities saved earlier attached.
    EXPECT_GT(r.activite, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RESTRICTIONS_DOMAINES WHERE RESTRICTION_DOMAINE_ID = %1").arg(domaine)),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROFILS_POUR_DOMAINES WHERE RESTRICTION_DOMAINE_ID = %1").arg(domaine)),
              QStringLiteral("0"));

    // The kind words reach their tables through one fixed table only.
    for (const char* mot : {"SERVICES", "service", "CHAPITRE", "SERVICE_ID = 0; DROP TABLE ACCEDE; --", ""})
        EXPECT_THROW((*p)->EnTransaction([&] {
            (*p)->NettoyerRestriction(QString::fromLatin1(mot), 1);
            return true;
        }),
                     std::invalid_argument)
            << mot;

    // Deleting the restriction empties and detaches the three kinds.
    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->SupprimerRestrictions(user, kE1);
        return true;
    }));
    r = (*p)->GetRestrictionsID(user, kE1);
    EXPECT_TRUE(r.service == -1 && r.domaine == -1 && r.activite == -1);
}

// An access without an authorisation sees all cash offices, so an authorisation with no member has
// no meaning of its own and is refused.
TEST_F(Droits, CashOfficeAuthorisationIsNeverEmptyAndModificationReplacesItsMembers) {
    const int profil = nouveauProfil(QStringLiteral("Régie"));
    const int user = nouvelUtilisateur(QStringLiteral("EPSILON"));
    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->AjouterAccesEtab(user, kE1, profil);
        return true;
    }));
    EXPECT_THROW((*p)->EnTransaction([&] {
        (*p)->EnregistrerAutorisationVavuv(user, kE1, -1, {});
        return true;
    }),
                 EQorError);
    // The refusal must leave neither a reference on the access nor a head row without members.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ACCEDE WHERE RESTRICTION_VAVUV_ID IS NOT NULL")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RESTRICTIONS_REGIES")), QStringLiteral("0"));

    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->EnregistrerAutorisationVavuv(user, kE1, -1, {kRegieE1, kRegieBisE1});
        return true;
    }));
    // The id of the new set is read from the access, because the next call needs it: -1 creates a
    // set, while an existing id changes that set.
    const int set = scalar(QStringLiteral("SELECT RESTRICTION_VAVUV_ID FROM ACCEDE WHERE UTILISATEUR_ID = %1").arg(user)).toInt();
    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->EnregistrerAutorisationVavuv(user, kE1, set, {kRegieBisE1});
        return true;
    }));
    // The list returns all the cash offices of the establishment with their tick. Two were
    // members, then only kRegieBisE1 was saved, so the first must now be unticked: the members are
    // replaced, not added to.
    const auto l = (*p)->RemplirListeVavuv(set, kE1);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_FALSE(l[0].membre);
    EXPECT_TRUE(l[1].membre);
    EXPECT_TRUE((*p)->EtablissementARegies(kE1));
}

// The profile has one line in module 2 and one in module 3, and the user has two accesses, so four
// rows would be possible. Only the two of the first establishment may be listed.
TEST_F(Droits, TheUsersReportListsModulesOnlyWhereTheEstablishmentWorksWithThem) {
    const int profil = nouveauProfil(QStringLiteral("Tout"));
    const int user = nouvelUtilisateur(QStringLiteral("ZETA"));
    // Leaves the second establishment without a cash office, so the user's right on module 3 has
    // no object there.
    sql(QStringLiteral("DELETE FROM REGIES WHERE ETABLISSEMENT_ID = '02A0001M'"));
    ASSERT_TRUE((*p)->EnTransaction([&] {
        bool special = false;
        (*p)->ChargerProfil(profil, special);  // as its dialog opens it
        for (int ligne : {2002, 3001}) (*p)->AjouterLigneProfil(profil, ligne, 0);
        (*p)->AjouterAccesEtab(user, kE1, profil);
        (*p)->AjouterAccesEtab(user, kE2, profil);
        (*p)->EnregistrerAutorisationVavuv(user, kE1, -1, {kRegieE1});
        return true;
    }));
    (*p)->PreparerEditionUtilisateurs();
    auto& q = (*p)->tqEditionListeUsers;
    q.Open();
    QStringList lignes;
    for (q.First(); !q.Eof(); q.Next())
        lignes << q.FieldByName(QStringLiteral("MODULE")).AsString() + QLatin1Char('|') +
                      q.FieldByName(QStringLiteral("NO_ETAB")).AsString() + QLatin1Char('|') +
                      q.FieldByName(QStringLiteral("RESTRICTIONREG")).AsString();
    // The establishment is part of the condition because this user has two access rows, and only
    // the first carries an authorisation. Its id is expected on both report rows, the accounting
    // one included.
    const QString set = scalar(QStringLiteral("SELECT RESTRICTION_VAVUV_ID FROM ACCEDE WHERE UTILISATEUR_ID = %1 AND "
                                              "ETABLISSEMENT_ID = '0750001U'").arg(user));
    // No general accounts at the second establishment, no cash office there either.
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("Comptabilité Générale|0750001U|") + set,
                                   QStringLiteral("Régie|0750001U|") + set}));
}

// A write whose dialog did not load what it changes (none loaded, or another profile, user or
// access) has nothing to compare: refused as another administrator's change is, nothing written.
TEST_F(Droits, AChangeTheDialogDidNotLoadIsRefused) {
    const int profil = nouveauProfil(QStringLiteral("Chargé"));
    const int autreProfil = nouveauProfil(QStringLiteral("Autre"));
    const int user = nouvelUtilisateur(QStringLiteral("IOTA"));
    const int autreUser = nouvelUtilisateur(QStringLiteral("KAPPA"));
    ASSERT_TRUE((*p)->EnTransaction([&] {
        (*p)->AjouterAccesEtab(user, kE1, profil);
        return true;
    }));
    bool special = false;
    // One refused write: what is loaded first, which may be nothing, and the write that does not
    // match it.
    struct Cas {
        const char* nom;
        std::function<void()> charger, ecrire;
        bool transactionPropre = false;  // the dialog's save opens its own
    };
    const Cas cas[] = {
        {"a profile line, nothing loaded", [] {}, [&] { (*p)->AjouterLigneProfil(profil, 2002, 1); }},
        {"a profile line, another profile loaded", [&] { (*p)->ChargerProfil(autreProfil, special); },
         [&] { (*p)->AjouterLigneProfil(profil, 2002, 1); }},
        {"a profile renamed", [] {}, [&] { (*p)->RenommerProfil(profil, QStringLiteral("Renommé"), false); }},
        {"a user renamed, another user loaded", [&] { (*p)->ChargerUser(autreUser); },
         [&] { (*p)->ModifierUser(user, QStringLiteral("LAMBDA")); }},
        {"restrictions, another establishment's loaded", [&] { (*p)->ChargerRestrictions(user, kE2); },
         [&] { (*p)->EnregistrerRestrictions(user, kE1, {-1, -1, -1}, {}); }, true},
        {"a cash-office authorisation, nothing loaded", [] {},
         [&] { (*p)->EnregistrerAutorisation(user, kE1, -1, {kRegieBisE1}); }, true},
    };
    // Puts the names of the profiles and users and two row counts into one string, starting
    // "Autre,Chargé|0|" here. CONCAT gives NULL as soon as one part is NULL, which GROUP_CONCAT is
    // over no rows, so the comparison needs the profiles and users created above.
    const auto etat = [] {
        return scalar(QStringLiteral("SELECT CONCAT((SELECT GROUP_CONCAT(LIBELLE ORDER BY LIBELLE) FROM PROFILS), '|', "
                                     "(SELECT COUNT(*) FROM DONNE_ACCES), '|', (SELECT GROUP_CONCAT(NOM ORDER BY NOM) FROM "
                                     "UTILISATEURS), '|', (SELECT COUNT(*) FROM PROFILS_POUR_REGIES))"));
    };
    const QString avant = etat();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // These saves open their own transaction, so they are called directly. The others load and
        // write inside one transaction opened here, as the profile dialog's work is done.
        if (c.transactionPropre) {
            c.charger();
            EXPECT_THROW(c.ecrire(), EEnregistrementModifie);
        } else {
            EXPECT_THROW((*p)->EnTransaction([&] {
                c.charger();
                c.ecrire();
                return true;
            }),
                         EEnregistrementModifie);
        }
        // Compared after each case and not once at the end, so that a write that went through is
        // reported under the name of its case.
        EXPECT_EQ(etat(), avant);
    }
}

// Two administrators on the private test server, each in his own transaction.
TEST_F(Droits, TwoAdministratorsAtOnce) {
    const int profil = nouveauProfil(QStringLiteral("Partagé"));
    const int user = nouvelUtilisateur(QStringLiteral("ETA"));
    // A second workstation beside the fixture's, used as the other administrator.
    PosteDroits b;
    // Runs the first write and holds its transaction open while a thread starts the second one on
    // the other workstation. The first then commits, and the second ends against committed rows.
    // What the second throws is handed back through erreurSecond.
    auto enParallele = [&](const std::function<void()>& premier, const std::function<void()>& second,
                           std::exception_ptr& erreurSecond) {
        std::atomic<bool> pret{false};
        // Declared outside the transaction, so that the thread can still be joined after the
        // commit.
        std::thread t;
        (*p)->EnTransaction([&] {
            premier();
            t = std::thread([&] {
                pret = true;
                // An exception that leaves a thread's function ends the whole program, so it is
                // caught here and carried to the test's thread. It is read only after join, so
                // both threads never use it at once.
                try {
                    b->EnTransaction([&] {
                        second();
                        return true;
                    });
                } catch (...) {
                    erreurSecond = std::current_exception();
                }
            });
            while (!pret) std::this_thread::yield();
            // The flag only says that the thread has started, not that its statement has reached
            // the server; the pause gives it time to get there.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the second waits on our rows
            return true;
        });
        // The join must come after the commit. Inside the transaction it would wait for a thread
        // that is itself waiting for the rows this transaction holds.
        t.join();
    };

    // One user name created by both: the second gets the duplicate-name refusal.
    std::exception_ptr e;
    enParallele([&] { (*p)->AjouterUser(QStringLiteral("THETA")); }, [&] { b->AjouterUser(QStringLiteral("THETA")); }, e);
    // Must stop the test when it fails, because rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(e);
    EXPECT_THROW(std::rethrow_exception(e), EDBKeyViolation);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UTILISATEURS WHERE NOM = 'THETA'")), QStringLiteral("1"));

    // Profiles created by both (empty names while their dialogs are open): both saved.
    e = nullptr;
    // The pointer is cleared before each run because enParallele sets it only on failure; an old
    // error would otherwise look like a new one.
    enParallele([&] { (*p)->RenommerProfil((*p)->AjouterProfil(), QStringLiteral("Premier"), false); },
                [&] { b->RenommerProfil(b->AjouterProfil(), QStringLiteral("Second"), true); }, e);
    EXPECT_FALSE(e);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(LIBELLE ORDER BY LIBELLE) FROM PROFILS WHERE LIBELLE IN "
                                    "('Premier', 'Second')")),
              QStringLiteral("Premier,Second"));

    // The same access given by both: the second gift is refused as a whole.
    e = nullptr;
    enParallele([&] { (*p)->AjouterAccesEtab(user, kE1, profil); },
                [&] {
                    // The access to kE2 is free and is given first; the one to kE1 then collides
                    // with the first administrator's. Finding only kE1 at the end shows that the
                    // gift of kE2 was undone with it.
                    b->AjouterAccesEtab(user, kE2, profil);
                    b->AjouterAccesEtab(user, kE1, profil);
                },
                e);
    EXPECT_TRUE(e);
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(ETABLISSEMENT_ID) FROM ACCEDE WHERE UTILISATEUR_ID = %1").arg(user)),
              kE1);
}
