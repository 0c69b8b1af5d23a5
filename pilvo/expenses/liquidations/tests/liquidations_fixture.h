/*
 * Puts the test database into a known state and offers shortcuts to fill and read it.
 * SemerLiquidations is the entry point: it seeds the establishments, clears what an earlier test
 * left through ViderLiquidations, then inserts rows under fixed ids that the enums repeat. The SQL
 * here and the scalar readers share the single connection of BaseLiquidations. AjouterLigne and
 * Renseigner then build the in-memory document from the same ids, so a change to a seeded id has
 * to be made in the enums and the delete ranges too.
 */
#pragma once
// Shared by the liquidation tests: LYCEE CONDORCET (0750001A) with the services AP and ALO, a domain,
// two activities, the accounts 605201 (opened by the establishment) and 625201 (not yet opened), and three
// budget lines: A = AP/DOM1/ACT1/605201, B = AP/DOM1/ACT2/605201, C = ALO (no domain, activity nor
// account). Two suppliers: ALPHA (French bank details, payee GAMMA on its own IBAN) and BETA (payment
// mode 99), both working with the establishment. Commitment 5201: line A 1 000, line B 200, open.
// COLLEGE BALZAC (0750002B) has a service AP of its own.
#include <QString>
#include <memory>

#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "platform/db/statement.h"

namespace qor::testing {

// Opened on the first call and kept until the program ends, so the returned reference stays valid
// from one test to the next.
inline db::Connection& BaseLiquidations() {
    static std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();
    return *c;
}

// Ids are unique per table only: 5201 is at once line A, service AP, the domain, the first
// activity and supplier ALPHA. A query on the wrong table can therefore still find a row.
enum : int { kLigneA = 5201, kLigneB = 5202, kLigneC = 5203 };
enum : int { kServiceAP = 5201, kServiceALO = 5202, kDomaine = 5201, kActivite1 = 5201, kActivite2 = 5202 };
// The kRef values are COMPTE_REFERENCE_ID, kCompte6063 is a COMPTE_ID. The second reference
// account has no COMPTE_ID constant because no COMPTES row is seeded for it.
enum : int { kRef6063 = 5201, kRef6251 = 5202, kCompte6063 = 5201 };
enum : int { kAlpha = 5201, kBeta = 5202, kTiersGamma = 5201, kEngagement = 5201 };

inline void ViderLiquidations() {
    db::Connection& c = BaseLiquidations();
    // Lets the deletes run in any order, parents before children included. The setting belongs to
    // the database session, so it has to be switched on the same connection as the deletes and
    // restored at the end.
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    // These tables are emptied completely, whatever the ids; the deletes further down keep to the
    // ids reserved for these tests.
    for (const char* t : {"LIQUIDATION_SUR_MARCHE", "LIQUIDATIONS_AFFECTATIONS", "LIQUIDATIONS_IMPUTATIONS",
                          "LIQUIDATIONS", "ENGAGEMENT_SUR_MARCHE", "ENGAGEMENT_IMPUTE", "ENGAGEMENTS", "RECOUVRE",
                          "TIERS", "FOURNISSEUR_TRAVAILLE_AVEC", "NOMENCLATURES_VERSIONS", "NOMENCLATURES_MARCHES",
                          "PROFILS_POUR_SERVICES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // No upper bound, so budget lines that a test created under higher ids go as well.
    c.Execute("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID >= 5200");
    // Selected by reference account and not by COMPTE_ID: an account opened during a test for 5202
    // has an id not known in advance, and would otherwise still be there when the next test
    // expects it unopened.
    c.Execute("DELETE FROM COMPTES WHERE COMPTE_REFERENCE_ID IN (5201, 5202)");
    c.Execute("DELETE FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID IN (5201, 5202)");
    c.Execute("DELETE FROM SERVICES WHERE SERVICE_ID BETWEEN 5200 AND 5299");
    c.Execute("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID BETWEEN 5200 AND 5299");
    c.Execute("DELETE FROM DOMAINES WHERE DOMAINE_ID = 5201");
    c.Execute("DELETE FROM ACTIVITES WHERE ACTIVITE_ID IN (5201, 5202)");
    c.Execute("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID IN (5201, 5202)");
    c.Execute("DELETE FROM ACCEDE WHERE UTILISATEUR_ID IN (5201, 5202)");
    c.Execute("DELETE FROM UTILISATEURS WHERE UTILISATEUR_ID IN (5201, 5202)");
    c.Execute("DELETE FROM PROFILS WHERE PROFIL_ID = 5201");
    c.Execute("DELETE FROM RUBRIQUES_MARCHES WHERE RUBRIQUE_MARCHE_ID BETWEEN 5200 AND 5299");
    c.Execute("DELETE FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID BETWEEN 5200 AND 5299");
    // Brings every establishment back to 'N', so that a test which switched one on does not
    // influence the next.
    c.Execute("UPDATE ETABLISSEMENTS SET EPCP = 'N'");
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

// The order matters: the establishments come first because the rows below name them, and the
// clearing comes before the inserts because the fixed ids would collide on a second run. Foreign
// keys are checked again by then, so parents are inserted before the rows that refer to them.
inline void SemerLiquidations() {
    SeedEstablishments();
    ViderLiquidations();
    db::Connection& c = BaseLiquidations();
    c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
              "ORDRE) VALUES (5201, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), "
              "(5202, '0750001A', 'ALO', 'Administration et logistique', 'G', 2), "
              "(5211, '0750002B', 'AP', 'Activités pédagogiques', 'G', 1)");
    // Their credits and movements follow the budget lines below.
    c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (5201, 5201, 'D'), "
              "(5202, 5202, 'D'), (5211, 5211, 'D')");
    c.Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
              "(5201, '0750001A', 'DOM1', 'Domaine un')");
    c.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
              "(5201, '0750001A', 'ACT1', 'Activité un'), (5202, '0750001A', 'ACT2', 'Activité deux')");
    c.Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
              "(5201, '605201', 'Fournitures d''entretien'), (5202, '625201', 'Voyages')");
    c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (5201, 5201, '0750001A')");
    // Line C stores real NULLs, the form RechercheImputation looks for when given -1: service 5202
    // with -1 three times finds 5203.
    c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE) "
              "VALUES (5201, 5201, 5201, 5201, 5201, 10000), (5202, 5201, 5201, 5202, 5201, 5000), "
              "(5203, 5202, NULL, NULL, NULL, 3000)");
    c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID, RIB, RIB_OK, IBAN, "
              "BIC, SEPA) VALUES (5201, '05201A', 'ALPHA', 1, '30004000031234567890143', 'O', "
              "'FR7630004000031234567890143', 'BNPAFRPPXXX', 'O'), "
              "(5202, '05202B', 'BETA', 99, 'CCP 12-34 PARIS', 'N', NULL, NULL, 'N')");
    c.Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (5201, 'GAMMA', 'LYON')");
    // The bank details sit on the supplier and payee pair, not on the TIERS row, so GAMMA has them
    // only as payee of ALPHA.
    c.Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, RIB, RIB_OK, IBAN, BIC, SEPA) VALUES "
              "(5201, 5201, 1, '10107001180001234567812', 'N', 'DE89370400440532013000', 'COBADEFFXXX', 'O')");
    c.Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) VALUES "
              "('0750001A', '05201A', 5201), ('0750001A', '05202B', 5202)");
    c.Execute("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, REFERENCE, FOURNISSEUR_ID, "
              "LIQUIDATION_TOTALE) VALUES (5201, '0750001A', 17, 'Matériel', 5201, 'N')");
    // Available equals committed on both lines, so a test starts with the full 1 200 still to
    // liquidate.
    c.Execute("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) VALUES "
              "(5201, 5201, 1000, 1000), (5201, 5202, 200, 200)");
}

// The text must be a valid amount with a decimal point, such as "99.99": the parse result is
// dereferenced without a test.
inline Currency Montant(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

inline Currency ScalaireMontant(const QString& sql) { return db::ScalarCurrency(BaseLiquidations(), sql); }
inline std::int64_t ScalaireEntier(const QString& sql) { return db::ScalarInteger(BaseLiquidations(), sql); }
inline QString ScalaireTexte(const QString& sql) { return db::ScalarString(BaseLiquidations(), sql); }

// A budget line of the document: one of the three lines above.
inline void AjouterLigne(pilvo::budget::TImputationList& lignes, int ligne, Currency montant) {
    pilvo::budget::TUneLigneImputation& l = lignes.AddLigne();
    l.SetServiceId(ligne == kLigneC ? kServiceALO : kServiceAP);
    l.SetDomaineId(ligne == kLigneC ? -1 : kDomaine);
    l.SetActiviteId(ligne == kLigneA ? kActivite1 : ligne == kLigneB ? kActivite2 : -1);
    // Takes the reference account's id, not the COMPTE_ID of the establishment's account. Both are
    // 5201 for this account, so the difference does not show in the values.
    l.compteId = ligne == kLigneC ? -1 : kRef6063;
    l.SetMontant(montant);
}

// Fills the object for a liquidation of the supplier, with or without commitment.
inline void Renseigner(pilvo::liquidations::TObjLiquidation& o, pilvo::budget::TImputationList& lignes, std::int64_t engagement,
                       const QString& partielle, Currency montant, std::int64_t fournisseur = kAlpha,
                       const QString& origine = QStringLiteral("I"), const QString& reference = QStringLiteral("REF"),
                       std::int64_t tiers = -1, const QString& marche = QStringLiteral("N"),
                       pilvo::market::TAffectationMarche* affectation = nullptr) {
    // The split and the lines are handed over by address: the caller keeps both alive as long as
    // the object may use them.
    o.Renseigner(-1, -1, origine, engagement, partielle, fournisseur, tiers, montant, 2, reference,
                 QStringLiteral("commentaire"), QString(), QString(), QString(), Currency(), QString(), Currency(),
                 marche, affectation, &lignes, QString(), QStringLiteral("N"));
}

}  // namespace qor::testing
