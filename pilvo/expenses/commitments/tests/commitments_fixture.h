#pragma once
// A small budget for the commitment tests, in LYCEE CONDORCET (0750001A, under public procurement):
//
//   line  service  domain  activity  valid  budget
//   1     AP       PEDA    13LAB     O      10000
//   2     AP       PEDA    12SOR     O       5000
//   3     AP       EPS     13EPS     O       3000
//   4     VE       PEDA    13LAB     O       2000
//   5     AP       PEDA    0CINT     O       1000
//   6     AP       EPS     13LAB     N       1000
//   7     AP       EPS     12SOR     O       2000
//
// Suppliers 1 "PAPETERIE DUPONT" (works with the establishment) and 2 "SPORTS MARTIN" (does not yet).
// Restrictions: 7 allows the service AP, 8 the domain PEDA, 9 the activity 13LAB. The procurement
// headings, procedures and forecast are those of the market tests (FOUR1 x MAPA, threshold 1 000).
#include <QString>
#include <QStringList>
#include <memory>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "pilvo/market/tests/market_fixture.h"
#include "platform/db/statement.h"

namespace qor::testing {

inline void ViderEngagements(db::Connection& c) {
    for (const char* t : {"ENGAGEMENT_SUR_MARCHE", "ENGAGEMENT_IMPUTE", "ENGAGEMENTS", "LIQUIDATIONS_IMPUTATIONS",
                          "LIQUIDATIONS", "APPROVISIONNEMENTS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
}

inline void SemerEngagements(db::Connection& c) {
    SeedEstablishments();
    c.Execute("UPDATE ETABLISSEMENTS SET EPCP = 'O' WHERE ETABLISSEMENT_ID = '0750001A'");
    ViderEngagements(c);
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES",
                          "DOMAINES_ACTIVITES_COMPTES", "PROFILS_POUR_SERVICES", "PROFILS_POUR_DOMAINES",
                          "PROFILS_POUR_ACTIVITES", "FOURNISSEUR_TRAVAILLE_AVEC", "FOURNISSEURS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) VALUES "
        "(1, '0750001A', 'AP', 'Activités pédagogiques', 'G'), (2, '0750001A', 'VE', 'Vie de l''élève', 'G')",
        // Their credits and movements follow the budget lines below.
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (10, 1, 'D'), (11, 2, 'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE, UTILISATION) VALUES "
        "(100, '0750001A', 'PEDA', 'Pédagogie', 'N', ' '), (101, '0750001A', 'EPS', 'Éducation physique', 'N', ' ')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) VALUES "
        "(200, '0750001A', '13LAB', 'Laboratoires', ' ', 'N'), (201, '0750001A', '12SOR', 'Sorties', 'D', 'N'), "
        "(202, '0750001A', '0CINT', 'Charges internes', 'D', 'M'), (203, '0750001A', '13EPS', 'Sport', 'D', 'N')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1000, 6068, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) "
        "VALUES (1, 10, 100, 200, 1000, 'O', 10000), (2, 10, 100, 201, 1000, 'O', 5000), "
        "(3, 10, 101, 203, 1000, 'O', 3000), (4, 11, 100, 200, 1000, 'O', 2000), "
        "(5, 10, 100, 202, 1000, 'O', 1000), (6, 10, 101, 200, 1000, 'N', 1000), "
        "(7, 10, 101, 201, 1000, 'O', 2000)",
        "INSERT INTO DOMAINES_ACTIVITES_COMPTES (DOMAINE, ACTIVITE, COMPTE, UTILISATION) VALUES "
        "('PEDA', '0CINT', '6588', 'D')",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES "
        "(1, '00001A', 'PAPETERIE DUPONT'), (2, '00002B', 'SPORTS MARTIN')",
        "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) VALUES "
        "('0750001A', '00001A', 1)",
        "INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 1)",
        "INSERT INTO PROFILS_POUR_DOMAINES (RESTRICTION_DOMAINE_ID, DOMAINE_ID) VALUES (8, 100)",
        "INSERT INTO PROFILS_POUR_ACTIVITES (RESTRICTION_ACTIVITE_ID, ACTIVITE_ID) VALUES (9, 200)",
    };
    for (const QString& s : sql) c.Execute(s);
    SemerMarche(c);
}

// One line of a commitment as the picker gives it.
struct LigneTest {
    int imputation, service, domaine, activite;
    const char *codeService, *codeDomaine, *codeActivite;
};
inline const LigneTest kLigne1{1, 10, 100, 200, "AP", "PEDA", "13LAB"};
inline const LigneTest kLigne2{2, 10, 100, 201, "AP", "PEDA", "12SOR"};
inline const LigneTest kLigne3{3, 10, 101, 203, "AP", "EPS", "13EPS"};
inline const LigneTest kLigne4{4, 11, 100, 200, "VE", "PEDA", "13LAB"};
inline const LigneTest kLigne5{5, 10, 100, 202, "AP", "PEDA", "0CINT"};
inline const LigneTest kLigne6{6, 10, 101, 200, "AP", "EPS", "13LAB"};
inline const LigneTest kLigne7{7, 10, 101, 201, "AP", "EPS", "12SOR"};

inline Currency Euros(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

inline pilvo::budget::TUneLigneImputation& AjouterLigne(pilvo::budget::TImputationList& l, const LigneTest& t, const char* montant) {
    auto& x = l.AddLigne();
    x.SetImputationId(t.imputation);
    x.SetServiceId(t.service);
    x.SetDomaineId(t.domaine);
    x.SetActiviteId(t.activite);
    x.codeService = QString::fromLatin1(t.codeService);
    x.codeDomaine = QString::fromLatin1(t.codeDomaine);
    x.codeActivite = QString::fromLatin1(t.codeActivite);
    x.SetMontant(Euros(montant));
    return x;
}

inline pilvo::market::TLigneAffectationMarche& AjouterMarche(pilvo::market::TAffectationMarche& s, int rubrique, int procedure,
                                                     const char* epcp, const char* montant) {
    auto& l = s.Ajouter();
    l.SetRubriqueMarcheId(rubrique);
    l.SetProcedureAchatId(procedure);
    l.SetEPCP(QString::fromLatin1(epcp));
    l.SetMontant(Euros(montant));
    return l;
}

// A workstation: its own connection and its commitments module.
struct Poste {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    std::unique_ptr<pilvo::commitments::TdmEngagements> dm;
    explicit Poste(bool special = false) {
        dm = std::make_unique<pilvo::commitments::TdmEngagements>(*state->dm, state->Context());
        dm->SetRestrictions(0, 0, 0, special);
    }
    db::Connection& c() { return state->dm->MyConnection(); }
};

}  // namespace qor::testing
