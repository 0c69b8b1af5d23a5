/*
 * Puts the rights tables into a known state and gives a test its way to act on them.
 * ResetRightsBase empties them and inserts rows with fixed ids, leaving accesses, profiles and
 * restriction sets empty, so a test creates those itself through PosteDroits. Since it wipes
 * whatever an earlier test wrote, it belongs before the test's own writes. Two PosteDroits in one
 * test have separate TdmProfils, hence separate loaded fingerprints, which suits the refusals of
 * concurrent changes.
 */
#pragma once
// A small base for the users-and-rights tests: two establishments (0750001U with budget and general
// accounts, 02A0001M with budget accounts only), a cash office in each, services, domains and
// activities at the first, and the administrator row; each workstation its own TdmProfils whose
// initial password is "Bienvenue".
#include <memory>

#include "framework/message_dialog.h"
#include "torvane/rights/profiles.h"
#include "torvane/shell/tests/support_administration.h"

namespace qor::torvane::testing {

inline const QString kInitial = QStringLiteral("Bienvenue");
inline const QString kE1 = QStringLiteral("0750001U");
inline const QString kE2 = QStringLiteral("02A0001M");
// These must equal the VAVUV_ID literals inserted by ResetRightsBase. The first establishment has
// two, so a set can hold 501 and leave out 502, while 503 must not show up in its list.
constexpr int kRegieE1 = 501, kRegieBisE1 = 502, kRegieE2 = 503;

inline void ResetRightsBase() {
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    // The setting belongs to the connection, so the deletes must run on this same one. With checks
    // off the tables can be emptied in any order, but no cascade clears a dependent table: a new
    // one has to be added to the list.
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    for (const char* t : {"PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES", "PROFILS_POUR_ACTIVITES", "PROFILS_POUR_REGIES",
                          "RESTRICTIONS_SERVICES", "RESTRICTIONS_DOMAINES", "RESTRICTIONS_ACTIVITES", "RESTRICTIONS_REGIES",
                          "ACCEDE", "DONNE_ACCES", "PROFILS", "REGIES_COMPTES", "REGIES", "SERVICES_REFERENCES", "DOMAINES",
                          "ACTIVITES", "AGENCES", "BENEFICIAIRES_PAIEMENTS", "COMPTES_CG", "ETABLISSEMENTS", "CREANCES",
                          "TRANSFERTS_CG", "OPERATIONS", "ECRITURES", "OPERATIONS_BUDGETAIRES", "LIGNES_ECRITURES"})
        c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // User 0 is kept; the INSERT IGNORE below recreates him only if he is missing.
    c->Execute(QStringLiteral("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID <> 0"));
    c->Execute(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1"));
    c->Execute(QStringLiteral("INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) VALUES (0, 'TORVANE', '')"));
    // Inserted first, with key checks on again, because the rows below carry these establishment
    // ids.
    c->Execute(QStringLiteral(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE) VALUES "
        "('0750001U', 1, '0750001U', 'LYCEE UN', 'O', 'O'), ('02A0001M', 2, NULL, 'COLLEGE DEUX', 'O', 'N')"));
    c->Execute(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR) VALUES "
                              "(501, '0750001U', 'MARTIN'), (502, '0750001U', 'DURAND'), (503, '02A0001M', 'PETIT')"));
    c->Execute(QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
                              "TYPE_SERVICE, ORDRE) VALUES (601, '0750001U', 'AP', 'Activités pédagogiques', 'G', 1), "
                              "(602, '0750001U', 'VE', 'Vie de l''élève', 'G', 2), (603, '0750001U', 'SRH', 'Restauration', 'S', 1)"));
    c->Execute(QStringLiteral("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
                              "(701, '0750001U', '0', 'Général', 'D'), (702, '0750001U', 'SCIENCES', 'Sciences', 'R')"));
    // The three rows differ in UTILISATION, including a NULL, so the reading of activities is
    // tried on a column without a value.
    c->Execute(QStringLiteral("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
                              "(801, '0750001U', '0', 'Générale', 'A'), (802, '0750001U', '13LABO', 'Laboratoires', 'D'), "
                              "(803, '0750001U', '13SORT', 'Sorties', NULL)"));
}

struct PosteDroits {
    // Declared before dm so that it is destroyed after it: TdmProfils keeps a reference to the
    // poste's TdmMain.
    Poste poste;
    std::unique_ptr<rights::TdmProfils> dm;
    PosteDroits() {
        dm = std::make_unique<rights::TdmProfils>(*poste.dm, poste.session);
        // Replaces the default source, the installation's secret file, so creating or resetting a
        // user does not depend on the machine.
        dm->SetMotDePasseInitial([] { return kInitial; });
    }
    rights::TdmProfils* operator->() { return dm.get(); }
};

}  // namespace qor::torvane::testing
