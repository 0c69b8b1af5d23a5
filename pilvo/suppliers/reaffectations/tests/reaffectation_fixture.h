#pragma once
// Shared by the reaffectation tests: the market fixture (headings 1 FOUR1 and 2 ENTR1, procedures 1
// MAPA and 2 AO, entry 1 = FOUR1 x MAPA at LYCEE CONDORCET) and mandated liquidations on printed slips:
//   slip n° 1 (printed): mandate n° 1 with liquidation n° 11 (600, on FOUR1 x MAPA EPA) and n° 12 (400,
//     off the nomenclature); mandate n° 2 with n° 13 (300, no assignment at all) and n° 14 (250,
//     reversed, never offered);
//   slip n° 2 (not printed): mandate n° 3 with n° 15 (never offered).
// Liquidations 11, 12 and 15 are on service ADMIN, account 6068; 13 on ENSEI, 6063; 14 on ADMIN, 6251.
#include <QString>

#include "pilvo/market/tests/market_fixture.h"
#include "pilvo/market/market_split.h"
#include "platform/db/statement.h"

namespace qor::testing {

constexpr long long kLiq11 = 57011, kLiq12 = 57012, kLiq13 = 57013, kLiq14 = 57014, kLiq15 = 57015;
constexpr long long kAff11 = 57011, kAff12 = 57012;

inline void SemerReaffectations(db::Connection& c) {
    SemerMarche(c);
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    c.Execute("DELETE FROM REAFFECTATIONS");
    for (const char* t : {"REVERSEMENTS", "LIQUIDATIONS_IMPUTATIONS", "LIQUIDATIONS", "MANDATS", "BORDEREAUX",
                          "IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "FOURNISSEURS"}) {
        const QString cleT = QString::fromLatin1(t) == QLatin1String("LIQUIDATIONS_IMPUTATIONS")
                                 ? QStringLiteral("LIQUIDATION_IMPUTATION_ID")
                                 : QString::fromLatin1(t).chopped(1) + QStringLiteral("_ID");
        const QString colonne = QString::fromLatin1(t) == QLatin1String("SERVICES_REFERENCES")
                                    ? QStringLiteral("SERVICE_REFERENCE_ID")
                                    : cleT;
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t) + QStringLiteral(" WHERE ") + colonne +
                  QStringLiteral(" BETWEEN 57000 AND 57999"));
    }
    c.Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
              "(57001, '0750001A', 'ADMIN', 'Administration'), (57002, '0750001A', 'ENSEI', 'Enseignement')");
    c.Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES "
              "(57001, 57001, 'D'), (57002, 57002, 'D')");
    c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
              "(57001, 6068, '0750001A'), (57002, 6063, '0750001A'), (57003, 6251, '0750001A')");
    // The budget lines are charged with what the mandates below hold, as the mandating leaves them.
    c.Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, CHARGES_BRUTES) VALUES "
              "(57001, 57001, 57001, 1090), (57002, 57002, 57002, 550), (57003, 57001, 57003, 0)");
    c.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES "
              "(57001, '57001A', 'PAPETERIE DUPONT'), (57002, '57002B', 'INFORMATIQUE MARTIN')");
    c.Execute("DELETE FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID BETWEEN 57000 AND 57999");
    c.Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, LIQUIDE_EXERCICE) VALUES "
              "('0750001A', '57001A', 57001, 990), ('0750001A', '57002B', 57002, 650)");
    c.Execute("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, DATE_MANDATEMENT, "
              "TOTAL_ANTERIEURS) VALUES (57001, '0750001A', 1, 'MD', '2024-02-10', '2024-02-10', NULL), "
              "(57002, '0750001A', 2, 'md', NULL, '2024-03-01', 1550)");
    c.Execute("INSERT INTO MANDATS (MANDAT_ID, ETABLISSEMENT_ID, NUMERO, BORDEREAU_ID, MONTANT) VALUES "
              "(57001, '0750001A', 1, 57001, 1000), (57002, '0750001A', 2, 57001, 550), (57003, '0750001A', 3, 57002, 90)");
    c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, MANDAT_ID, FOURNISSEUR_ID) VALUES "
              "(57011, '0750001A', 11, 57001, 57001), (57012, '0750001A', 12, 57001, 57002), "
              "(57013, '0750001A', 13, 57002, 57001), (57014, '0750001A', 14, 57002, 57002), "
              "(57015, '0750001A', 15, 57003, 57001)");
    c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, IMPUTATION_ID, MONTANT) "
              "VALUES (57011, 57011, 57001, 600), (57012, 57012, 57001, 400), (57013, 57013, 57002, 300), "
              "(57014, 57014, 57002, 250), (57015, 57015, 57001, 90)");
    c.Execute("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, LIQUIDATION_IMPUTATION_ID) VALUES "
              "(57001, '0750001A', 57014)");
    c.Execute("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) VALUES "
              "(57011, 57011, 'O'), (57012, 57012, 'N'), (57015, 57015, 'N')");
    c.Execute("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
              "VALUES (57011, 1, 'O', 600)");
    c.Execute("UPDATE NOMENCLATURES_MARCHES SET MANDATE_EPCP = 600 WHERE NOMENCLATURE_MARCHE_ID = 1");
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

// A split line (heading, procedure, forecast flag, amount).
inline void Ligne(pilvo::market::TAffectationMarche& a, long long rubrique, long long procedure, const char* epcp,
                  const char* montant) {
    auto& l = a.Ajouter();
    l.SetRubriqueMarcheId(rubrique);
    l.SetProcedureAchatId(procedure);
    l.SetEPCP(QString::fromLatin1(epcp));
    l.SetMontant(*Currency::parse(QString::fromLatin1(montant)));
}

// Every running total of every entry, and the rows of the chain: what a deletion must give back.
inline QString EtatCompteurs(db::Connection& c) {
    auto q = db::OpenStatement(
        c, QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', NOMENCLATURE_MARCHE_ID, MANDATE_EPCP, MANDATE_NON_PREVU, "
                          "REAFFECTE_EPCP, REAFFECTE_NON_PREVU) ORDER BY NOMENCLATURE_MARCHE_ID SEPARATOR ' ') "
                          "FROM NOMENCLATURES_MARCHES WHERE MANDATE_EPCP <> 0 OR MANDATE_NON_PREVU <> 0 "
                          "OR REAFFECTE_EPCP <> 0 OR REAFFECTE_NON_PREVU <> 0"));
    QString s = q->Fields(0).AsString();
    q = db::OpenStatement(c, QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', LIQUIDATION_AFFECTATION_ID, MARCHE, "
                                            "IFNULL(DONNE_A_REAFFECTATION_ID, '-'), IFNULL(RECOIT_DE_REAFFECTATION_ID, '-')) "
                                            "ORDER BY 1 SEPARATOR ' ') FROM LIQUIDATIONS_AFFECTATIONS"));
    s += QStringLiteral(" | ") + q->Fields(0).AsString();
    q = db::OpenStatement(c, QStringLiteral("SELECT COUNT(*) FROM LIQUIDATION_SUR_MARCHE"));
    s += QStringLiteral(" | ") + q->Fields(0).AsString();
    q = db::OpenStatement(c, QStringLiteral("SELECT COUNT(*) FROM REAFFECTATIONS"));
    return s + QStringLiteral(" | ") + q->Fields(0).AsString();
}

}  // namespace qor::testing
