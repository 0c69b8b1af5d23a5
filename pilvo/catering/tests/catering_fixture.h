/*
 * Empties the catering and reference tables, refills the reference ones with a small known set,
 * then writes a catering service row by row. ViderService comes first, because the code maps of
 * Service hold the identifiers it inserts. Ajouter, Charge and Depense return the identifier of
 * the working row, which Part and Imputation then take to link their own rows to it. Amounts are
 * stored as given and no total is computed, so the test's own figures decide whether the service
 * balances.
 */
#pragma once
// Shared by the catering tests: LYCEE CONDORCET (0750001A) with its domains, activities and
// accounts, and a writer of a catering service's lines in both copies (the budget-preparation copy
// "O" and the working copy "N", paired by their index, as the budget reception writes them).
//
//   domains      RESTO 100 (blank use), PEDA 101 (blank), A1 102 ("R"), B2 103 (blank), DEPX 104 ("D")
//   activities   0DENR 200 (blank), 13LAB 201 (blank), 10 202 (blank), 20 203 (blank), 0CINT 204 ("D")
//   accounts     7062, 7067, 706, 70612, 7411, 7441 (the establishment holds 7062 and 7067)
#include <QString>
#include <map>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace catering_test {

using qor::Currency;
// The parse result is dereferenced untested, so the text must be a decimal that parseDecimal
// accepts, such as "979.98". Rates go through here too: a TAUX of "50" is read like an amount.
inline Currency m(const char* t) { return *Currency::parseDecimal(QString::fromLatin1(t)); }
inline const QString kEtab = QStringLiteral("0750001A");

// Whole tables are emptied, whatever the establishment, so rows a test added to them (a
// compatibility row, another establishment's activity) do not reach the next test that starts
// here. The establishments themselves are not written: they must be seeded before.
inline void ViderService(qor::db::Connection& c) {
    // With the checks off the tables can be emptied in the order listed, although SRH goes before
    // the lines that carry its SRH_ID.
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"SRH", "SRH_CHGFCT", "SRH_RECETTES", "SRH_RECETTES_CHGFCT", "SRH_DEPENSES", "SRH_IMPUTATIONS", "DOMAINES",
                          "ACTIVITES", "COMPTES", "COMPTES_REFERENCES", "DOMAINES_ACTIVITES_COMPTES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // Back on before the inserts, so that the rows written from here on are subject to the foreign
    // keys again.
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
    c.Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION) VALUES "
              "(100, '0750001A', 'RESTO', 'Restauration', ''), (101, '0750001A', 'PEDA', 'Pédagogie', ''), "
              "(102, '0750001A', 'A1', 'Domaine A1', 'R'), (103, '0750001A', 'B2', 'Domaine B2', ''), "
              "(104, '0750001A', 'DEPX', 'Dépenses X', 'D')");
    c.Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE, PREDEFINI) VALUES "
              "(200, '0750001A', '0DENR', 'Denrées', '', 'N', 'O'), (201, '0750001A', '13LAB', 'Laboratoires', '', 'N', 'O'), "
              "(202, '0750001A', '10', 'Activité 10', '', 'N', 'N'), (203, '0750001A', '20', 'Activité 20', '', 'N', 'N'), "
              "(204, '0750001A', '0CINT', 'Charges internes', 'D', 'N', 'O')");
    // These come before COMPTES, whose rows point to them. Here the identifier is the account
    // number itself, whereas an account of the establishment has its own: 7062 is reference 7062
    // but account 1062.
    c.Execute("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, RESERVE) VALUES "
              "(7062, '7062', 'Restauration', 'R', 'N'), (7067, '7067', 'Participations', 'R', 'N'), "
              "(706, '706', 'Prestations', 'R', 'N'), (70612, '70612', 'Prestations 12', 'R', 'N'), "
              "(7411, '7411', 'Subventions', 'R', 'N'), (7441, '7441', 'Subventions région', 'R', 'N')");
    c.Execute("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
              "(1062, 7062, '0750001A'), (1067, 7067, '0750001A')");
}

// Writes one service's lines, both copies unless told otherwise; returns the working identifiers.
struct Service {
    // Held by reference: the connection must outlive this writer.
    qor::db::Connection& c;
    // Fixed, like the start of the counter below: a second Service on the same base would write
    // the same identifiers again, so call ViderService between two of them.
    int srh = 500;
    // One counter serves every table, so a charge and a revenue of this writer never share an
    // identifier, and one passed in place of the other matches no row.
    int suivant = 10000;
    // These three maps repeat the identifiers inserted by ViderService; change both together.
    std::map<QString, int> domaines{{"RESTO", 100}, {"PEDA", 101}, {"A1", 102}, {"B2", 103}, {"DEPX", 104}};
    std::map<QString, int> activites{{"0DENR", 200}, {"13LAB", 201}, {"10", 202}, {"20", 203}, {"0CINT", 204}};
    // Only the accounts the establishment holds: 706, 70612, 7411 and 7441 exist as references
    // alone, so a line given one of them is stored without account.
    std::map<QString, int> comptes{{"7062", 1062}, {"7067", 1067}};

    // The service's row is written at once, before any line that carries its SRH_ID.
    explicit Service(qor::db::Connection& conn, const char* calc = "O") : c(conn) {
        qor::db::Run(c, "INSERT INTO SRH (SRH_ID, ETABLISSEMENT_ID, CALC_CNMPR) VALUES (:ID, :E, :C)",
                     {{"ID", srh}, {"E", kEtab}, {"C", QString::fromLatin1(calc)}});
    }
    // Gives the identifier to store for a code. A null or empty code gives a null value, and so
    // does a code absent from the map: "7062" gives 1062, "7411" gives null.
    qor::db::Value code(const std::map<QString, int>& table, const char* k) const {
        if (!k || !*k) return {};
        const auto i = table.find(QString::fromLatin1(k));
        return i == table.end() ? qor::db::Value() : qor::db::Value(i->second);
    }
    // copies: "ON" both, "N" the working copy alone, "O" the budget copy alone.
    int Charge(const char* libelle, int type, const char* montant, int index, const char* copies = "ON") {
        // Stays 0 when the working copy is not asked for ("O"): there is then no working line for
        // a share or an imputation to point to.
        int travail = 0;
        // The budget copy is written first here: as the first call on a new service, a charge in
        // both copies takes 10000 for "O" and 10001 for "N", and 10001 is returned. Ajouter,
        // Depense and Imputation write "N" first, so no identifier should be deduced from another.
        for (const char* d : {"O", "N"}) {
            if (!QString::fromLatin1(copies).contains(QLatin1String(d))) continue;
            const int id = suivant++;
            if (*d == 'N') travail = id;
            qor::db::Run(c,
                         "INSERT INTO SRH_CHGFCT (SRH_CHGFCT_ID, SRH_ID, LIBELLE, TYPE_CHGFCT, MONTANT, INDEX_CHG, DRAVO) "
                         "VALUES (:ID, :S, :L, :T, :M, :I, :D)",
                         {{"ID", id}, {"S", srh}, {"L", QString::fromUtf8(libelle)}, {"T", type}, {"M", m(montant)},
                          {"I", index}, {"D", QString::fromLatin1(d)}});
        }
        return travail;
    }
    struct Recette {
        const char* type = "E";
        const char* libelle = "Pensions";
        int nbRepasJour = 1, nbJours = 0, nombre = 0;
        const char* prixUnit = "0";
        // Not derived from the number and the unit price: a line of 1000 at "10" must be given
        // "10000" here as well.
        const char* montant = "0";
        const char* domaine = "";
        const char* activite = "";
        const char* compte = "";
        const char* crednou = "";
    };
    // Both copies receive the same values and the same index. To make a line differ from its
    // budget copy, call twice with one index, once with "N" and once with "O", and different
    // values.
    int Ajouter(const Recette& r, int index, const char* copies = "ON") {
        int travail = 0;
        for (const char* d : {"N", "O"}) {
            if (!QString::fromLatin1(copies).contains(QLatin1String(d))) continue;
            const int id = suivant++;
            if (*d == 'N') travail = id;
            // An empty crednou is stored as null, not as an empty text; the domain, activity and
            // account become null in the same way through code().
            qor::db::Run(c,
                         "INSERT INTO SRH_RECETTES (SRH_RECETTE_ID, SRH_ID, LIBELLE, TYPE_RECETTE, CREDNOU, NBRJOURS, "
                         "NBRREPASJOUR, NOMBRE, PRIXUNIT, MONTANT, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, INDEX_ID, DRAVO) "
                         "VALUES (:ID, :S, :L, :T, :CN, :NJ, :NR, :NB, :PU, :M, :DOM, :ACT, :CPT, :I, :D)",
                         {{"ID", id}, {"S", srh}, {"L", QString::fromUtf8(r.libelle)}, {"T", QString::fromLatin1(r.type)},
                          {"CN", *r.crednou ? qor::db::Value(QString::fromLatin1(r.crednou)) : qor::db::Value()},
                          {"NJ", r.nbJours}, {"NR", r.nbRepasJour}, {"NB", r.nombre}, {"PU", m(r.prixUnit)},
                          {"M", m(r.montant)}, {"DOM", code(domaines, r.domaine)}, {"ACT", code(activites, r.activite)},
                          {"CPT", code(comptes, r.compte)}, {"I", index}, {"D", QString::fromLatin1(d)}});
        }
        return travail;
    }
    // A share of a charge borne by a working revenue, in both copies (both point to the working lines).
    void Part(int recette, int charge, const char* montant, const char* taux, int index, const char* copies = "ON") {
        for (const char* d : {"O", "N"}) {
            if (!QString::fromLatin1(copies).contains(QLatin1String(d))) continue;
            // The amount and the rate are stored side by side, neither computed from the other.
            // The print tests fill one and leave the other at "0": a rate of "50" on a charge of
            // 10.01 is 5.005, printed as 5.01.
            qor::db::Run(c,
                         "INSERT INTO SRH_RECETTES_CHGFCT (SRH_RECETTE_CHGFCT_ID, SRH_RECETTE_ID, SRH_CHGFCT_ID, MONTANT, "
                         "TAUX, INDEX_ID, DRAVO) VALUES (:ID, :R, :C, :M, :T, :I, :D)",
                         {{"ID", suivant++}, {"R", recette}, {"C", charge}, {"M", m(montant)}, {"T", m(taux)}, {"I", index},
                          {"D", QString::fromLatin1(d)}});
        }
    }
    int Depense(const char* libelle, const char* montant, int index, const char* copies = "ON") {
        // The identifier returned is meant for the second parameter of Imputation, with 0 as the
        // charge.
        int travail = 0;
        for (const char* d : {"N", "O"}) {
            if (!QString::fromLatin1(copies).contains(QLatin1String(d))) continue;
            const int id = suivant++;
            if (*d == 'N') travail = id;
            qor::db::Run(c,
                         "INSERT INTO SRH_DEPENSES (SRH_DEPENSE_ID, SRH_ID, LIBELLE, MONTANT, INDEX_ID, DRAVO) VALUES (:ID, "
                         ":S, :L, :M, :I, :D)",
                         {{"ID", id}, {"S", srh}, {"L", QString::fromUtf8(libelle)}, {"M", m(montant)}, {"I", index},
                          {"D", QString::fromLatin1(d)}});
        }
        return travail;
    }
    // An imputation of a working charge (charge > 0) or other expense (depense > 0), both copies.
    int Imputation(int charge, int depense, const char* domaine, const char* activite, const char* montant, int index,
                   const char* copies = "ON") {
        int travail = 0;
        for (const char* d : {"N", "O"}) {
            if (!QString::fromLatin1(copies).contains(QLatin1String(d))) continue;
            const int id = suivant++;
            if (*d == 'N') travail = id;
            // Zero stands for "not this kind" and is stored as null, so a call normally gives one
            // of the two identifiers: (eau, 0, ...) for a charge, (0, d, ...) for another expense.
            // The amount is not compared with that of the line it belongs to.
            qor::db::Run(c,
                         "INSERT INTO SRH_IMPUTATIONS (SRH_IMPUTATION_ID, SRH_CHGFCT_ID, SRH_DEPENSE_ID, DOMAINE_ID, "
                         "ACTIVITE_ID, MONTANT, INDEX_ID, DRAVO) VALUES (:ID, :C, :DEP, :DOM, :ACT, :M, :I, :D)",
                         {{"ID", id}, {"C", charge > 0 ? qor::db::Value(charge) : qor::db::Value()},
                          {"DEP", depense > 0 ? qor::db::Value(depense) : qor::db::Value()},
                          {"DOM", code(domaines, domaine)}, {"ACT", code(activites, activite)}, {"M", m(montant)},
                          {"I", index}, {"D", QString::fromLatin1(d)}});
        }
        return travail;
    }
};

}  // namespace catering_test
