/*
 * Seeds a small expense budget in the test database and adds liquidations that wait for their
 * mandate. CreerBudget comes first: it empties the tables, then writes the services, accounts,
 * budget lines and suppliers whose ids the liquidations name. Ajouter then writes one liquidation
 * with its lines and, unless told otherwise, puts the counters back to what they were. The short
 * readers at the end let a test look at the resulting rows. Everything goes through the one
 * connection of Base, on which the temporary tables and the foreign key setting depend.
 */
#pragma once
// A small expense budget of 0750001A (LYCEE CONDORCET) and the liquidations the mandating tests
// gather, seeded directly in the tables (working date 15/03/2024).
//
//   line  service (type, order)  domain  activity  account   pending liquidations
//   1     AP  (G, 1)             PEDA    0LAB      6068      1000
//   2     AP                     PEDA    0LAB      6064      1000
//   3     AP                     PEDA    0SOR      6068      1000   (same service and account as 1)
//   4     VS  (G, 2)             PEDA    0LAB      6068      1000
//   5     SRH (S, 1)             PEDA    0LAB      6011      1000, reversal 500
//
//   suppliers: 1 DUPONT (bank data correct, SEPA), 2 MARTIN (bank data flagged "N"),
//              3 DURAND paid to the payee 7 "TIERS SA" (correct), 4 LEROY (electronic invoices)
#include <QDate>
#include <QString>
#include <vector>

#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/market/tests/market_fixture.h"
#include "platform/db/statement.h"

namespace mandating_test {

using qor::Currency;

// Opened at the first call and kept until the program ends. A second connection would not see the
// temporary tables of Ajouter, nor the foreign key setting changed in Vider.
inline qor::db::Connection& Base() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline Currency M(const char* texte) { return *Currency::parse(QString::fromLatin1(texte)); }

// Foreign key checks are off during the deletions so that the tables can be emptied in any order.
// A table that is not listed keeps its rows from one test to the next; a test that writes to
// another table has to add it here.
inline void Vider() {
    auto& c = Base();
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t :
         {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES", "COMPTES_REFERENCES",
          "FOURNISSEURS", "FOURNISSEUR_TRAVAILLE_AVEC", "TIERS", "RECOUVRE", "LIQUIDATIONS", "LIQUIDATIONS_IMPUTATIONS",
          "LIQUIDATIONS_AFFECTATIONS", "LIQUIDATION_SUR_MARCHE", "MANDATS", "BORDEREAUX", "REJETS", "MOTIFS_REJETS",
          "REIMPUTATIONS", "CERTIFICATS_REIMPUTATION", "DAO", "RECEPTIONS", "ENGAGEMENTS", "MANDATS_EXTOURNES",
          "REVERSEMENTS", "ORDRES_REVERSEMENT", "REAFFECTATIONS", "EUROS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

// The establishments are seeded before anything else because the update and the rows below name
// 0750001A. The flag writes 'O' or 'N' in its EPCP column, so a call without argument also resets
// what an earlier test had set.
inline void CreerBudget(bool epcp = false) {
    qor::testing::SeedEstablishments();
    Vider();
    auto& c = Base();
    c.Execute(QStringLiteral("UPDATE ETABLISSEMENTS SET EPCP = '%1' WHERE ETABLISSEMENT_ID = '0750001A'")
                  .arg(epcp ? QLatin1Char('O') : QLatin1Char('N')));
    // The order matters, as Vider has turned the foreign key checks on again: reference rows come
    // before the services and accounts built on them, those before the budget lines, and suppliers
    // and payees before the rows that link them. The counters are written as if liquidations were
    // already waiting, although no liquidation row exists until Ajouter is called.
    const char* const sql[] = {
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (2, '0750001A', 'VS', 'Vie scolaire', 'G', 2), "
        "(3, '0750001A', 'SRH', 'Restauration', 'S', 1)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (12, 2, 'D'), (13, 3, 'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', 'Pédagogie')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES "
        "(200, '0750001A', '0LAB', 'Laboratoires'), (201, '0750001A', '0SOR', 'Sorties')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(6068, '6068', 'Autres fournitures', 'D'), (6064, '6064', 'Fournitures administratives', 'D'), "
        "(6011, '6011', 'Denrées', 'D')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A'), "
        "(2, 6064, '0750001A'), (3, 6011, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, LIQUIDATIONS_EN_COURS, "
        "LIQUIDATIONS_EN_COURS_EXTOURNE) VALUES (1, 11, 100, 200, 1, 1000, 0), (2, 11, 100, 200, 2, 1000, 0), "
        "(3, 11, 100, 201, 1, 1000, 0), (4, 12, 100, 200, 1, 1000, 0), (5, 13, 100, 200, 3, 1000, 500)",
        "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, RIB_OK, SEPA, IBAN, BIC, DOMICILIATION, RIB, "
        "MODE_PAIEMENT_ID, CODE_POSTAL, VILLE, DEMATERIALISE) VALUES "
        "(1, '00001A', 'DUPONT', 'O', 'O', 'FR7630001007941234567890185', 'BDFEFRPPXXX', 'BANQUE DE FRANCE', NULL, 2, '75005', 'PARIS', 'N'), "
        "(2, '00002B', 'MARTIN', 'N', 'O', NULL, NULL, NULL, NULL, 2, '69001', 'LYON', 'N'), "
        "(3, '00003C', 'DURAND', 'O', 'O', 'FR1420041010050500013M02606', 'PSSTFRPPPAR', 'LA POSTE', NULL, 2, '13001', 'MARSEILLE', 'N'), "
        "(4, '00004D', 'LEROY', 'O', 'O', 'FR7630006000011234567890189', 'AGRIFRPPXXX', 'CA', NULL, 2, '59000', 'LILLE', 'O')",
        "INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE, VILLE) VALUES (7, 'TIERS SA', 'NANTES')",
        "INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, MODE_PAIEMENT_ID, DOMICILIATION, RIB_OK, SEPA, IBAN, BIC) VALUES "
        "(3, 7, 4, 'CIC NANTES', 'O', 'O', 'FR7630066100410001057380116', 'CMCIFRPPXXX')",
        "INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE) "
        "VALUES ('0750001A', '00001A', 1, 1000, 5000), ('0750001A', '00002B', 2, 1000, 100), "
        "('0750001A', '00003C', 3, 1000, 300), ('0750001A', '00004D', 4, 1000, 0)",
    };
    // The literals hold accented labels, hence the reading as UTF-8.
    for (const char* s : sql) c.Execute(QString::fromUtf8(s));
}

// One budget line of a liquidation.
struct Ligne {
    // The budget line's id, 1 to 5 in the table at the top.
    int imputation;
    const char* montant;
    int mandatExtourne = 0;  // 0: none
    const char* depassement = "N";
};

// The id must be unique within a test: it is also the key of the assignment row and the base of
// the line ids.
struct Liquidation {
    int id;
    int numero;
    int fournisseur = 1;
    int tiers = 0;  // 0: paid to the supplier
    const char* origine = "I";
    QDate date = QDate(2024, 3, 10);
    int pieces = 1;
    const char* reference = "";
    std::vector<Ligne> lignes;
    const char* marche = "N";
    const char* noFacture = nullptr;
};

// Adds a liquidation awaiting its mandate. The fixture's counters already stand for the budget and the
// suppliers with their waiting liquidations counted, so what the server's triggers add for the lines
// written here is taken back: a test reads only what the mandating itself moves. With
// `compteursDuServeur`, the triggers' counts stay, as they do for a liquidation a user enters (the
// books check runs on counters that follow the rows).
inline void Ajouter(const Liquidation& l, bool compteursDuServeur = false) {
    using qor::db::Value;
    auto& c = Base();
    // The counters are copied before the first insert, because the triggers move them as the lines
    // are written.
    if (!compteursDuServeur) {
        qor::db::Run(c, QStringLiteral("CREATE TEMPORARY TABLE T_COMPTEURS_IMPUTATIONS AS SELECT IMPUTATION_ID, "
                                       "LIQUIDATIONS_EN_COURS, LIQUIDATIONS_EN_COURS_EXTOURNE FROM IMPUTATIONS"));
        qor::db::Run(c, QStringLiteral("CREATE TEMPORARY TABLE T_COMPTEURS_FOURNISSEURS AS SELECT ETABLISSEMENT_ID, "
                                       "FOURNISSEUR_ID, LIQUIDE_EN_COURS, LIQUIDE_EXERCICE FROM FOURNISSEUR_TRAVAILLE_AVEC"));
    }
    // No mandate is given to the row, which leaves the liquidation waiting. A payee of 0 and a
    // null invoice number are stored as NULL, whereas an empty reference stays an empty string.
    qor::db::Run(c,
                 QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID, TIERS_ID, "
                                "ORIGINE, DATE_SAISIE, NB_PIECES, REFERENCE, NO_FACTURE, ENGAGEMENT_ID) "
                                "VALUES (:ID, '0750001A', :NUMERO, :F, :T, :O, :D, :P, :R, :NF, NULL)"),
                 {{"ID", l.id},
                  {"NUMERO", l.numero},
                  {"F", l.fournisseur},
                  {"T", l.tiers ? Value(l.tiers) : Value()},
                  {"O", QString::fromLatin1(l.origine)},
                  {"D", l.date},
                  {"P", l.pieces},
                  {"R", QString::fromUtf8(l.reference)},
                  {"NF", l.noFacture ? Value(QString::fromUtf8(l.noFacture)) : Value()}});
    // Line ids are ten times the liquidation's id plus the rank: liquidation 3 gets 30, 31 and so
    // on. A liquidation can hold ten lines at most; an eleventh would take 40, the first id of
    // liquidation 4.
    int n = 0;
    for (const Ligne& li : l.lignes)
        qor::db::Run(c,
                     QStringLiteral("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, "
                                    "IMPUTATION_ID, MONTANT, MANDAT_EXTOURNE_ID, DEPASSEMENT) VALUES (:ID, :L, :I, :M, :E, :DEP)"),
                     {{"ID", l.id * 10 + n++},
                      {"L", l.id},
                      {"I", li.imputation},
                      {"M", M(li.montant)},
                      {"E", li.mandatExtourne ? Value(li.mandatExtourne) : Value()},
                      {"DEP", QString::fromLatin1(li.depassement)}});
    qor::db::Run(c,
                 QStringLiteral("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, MARCHE) "
                                "VALUES (:ID, :L, :M)"),
                 {{"ID", l.id}, {"L", l.id}, {"M", QString::fromLatin1(l.marche)}});
    // In this mode no copy was made, so there is nothing to put back.
    if (compteursDuServeur) return;
    qor::db::Run(c, QStringLiteral("UPDATE IMPUTATIONS I JOIN T_COMPTEURS_IMPUTATIONS T ON T.IMPUTATION_ID = I.IMPUTATION_ID "
                                   "SET I.LIQUIDATIONS_EN_COURS = T.LIQUIDATIONS_EN_COURS, "
                                   "I.LIQUIDATIONS_EN_COURS_EXTOURNE = T.LIQUIDATIONS_EN_COURS_EXTOURNE"));
    // A supplier row with no saved counterpart appeared during the inserts. The update that
    // follows could not reset it, having no saved counts to join, so it is removed.
    qor::db::Run(c, QStringLiteral("DELETE F FROM FOURNISSEUR_TRAVAILLE_AVEC F LEFT JOIN T_COMPTEURS_FOURNISSEURS T "
                                   "ON T.ETABLISSEMENT_ID = F.ETABLISSEMENT_ID AND T.FOURNISSEUR_ID = F.FOURNISSEUR_ID "
                                   "WHERE T.FOURNISSEUR_ID IS NULL"));
    qor::db::Run(c, QStringLiteral("UPDATE FOURNISSEUR_TRAVAILLE_AVEC F JOIN T_COMPTEURS_FOURNISSEURS T "
                                   "ON T.ETABLISSEMENT_ID = F.ETABLISSEMENT_ID AND T.FOURNISSEUR_ID = F.FOURNISSEUR_ID "
                                   "SET F.LIQUIDE_EN_COURS = T.LIQUIDE_EN_COURS, F.LIQUIDE_EXERCICE = T.LIQUIDE_EXERCICE"));
    // The connection outlives the call, and so would these tables: the next call could not create
    // them again.
    qor::db::Run(c, QStringLiteral("DROP TEMPORARY TABLE T_COMPTEURS_IMPUTATIONS, T_COMPTEURS_FOURNISSEURS"));
}

// This reader and the two after it use the connection that wrote the rows, so they also see
// changes not yet committed.
inline qor::Currency Monnaie(const QString& sql, const qor::db::NamedValues& v = {}) {
    return qor::db::ScalarCurrency(Base(), sql, v);
}
inline std::int64_t Entier(const QString& sql, const qor::db::NamedValues& v = {}) {
    return qor::db::ScalarInteger(Base(), sql, v, -1);
}
inline QString Texte(const QString& sql, const qor::db::NamedValues& v = {}) {
    return qor::db::ScalarString(Base(), sql, v);
}

}  // namespace mandating_test
