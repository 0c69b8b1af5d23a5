#pragma once
// One small expense budget of 0750001A (LYCEE CONDORCET) whose situation is known by hand.
//
//   line  service (type)  domain  activity  account  year's counters                      reversal counters
//   1     AP  (G, 1)      PEDA    0LAB      -        budget 1000
//   2     AP              PEDA    0LAB      6068     charges 200, commitments 30
//   3     AP              PEDA    0LAB      6064     charges 50.125, liquidations 10
//   4     AP              PEDA    0SOR      -        budget 300, charges 100, reversements 20
//   5     AP              SCIE    0LAB      6068     charges 40 (a line with accounts only)
//   6     VS  (G, 2)      PEDA    0SOR      -        budget 500, commitments 120, liq. 30
//   7     SRH (S, 3)      RESTO   0DEN      -        budget 4000, charges 1500, rev. 100,   budget 300, charges 120,
//                                                    commitments 200, liquidations 50       liquidations 30
//   8     SRH             RESTO   0DEN      6011     nothing                                charges 60
//   9     INV (Z, 4)      MOB     0EQP      2184     budget 2000, charges 800
//   10    AP  revenue     PEDA    0LAB      -        budget 999 (a revenue line: never in the situation)
//   11    AP              PEDA    0LAB      6068     nothing at all (a line that never moved)
//   12    AP of 0750002B  PEDA2   0LAB2     -        budget 777 (another establishment)
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "ledrin/ledger/tests/references_fixture.h"
#include "platform/db/statement.h"

namespace situation_test {

inline qor::db::Connection& Base() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline void Vider() {
    auto& c = Base();
    c.Execute("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "DOMAINES", "ACTIVITES", "COMPTES",
                          "COMPTES_REFERENCES", "DAO", "RECEPTIONS", "APPROVISIONNEMENTS", "SERIES", "REIMPUTATIONS",
                          "LIQUIDATIONS_IMPUTATIONS", "LIQUIDATIONS"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    c.Execute("SET FOREIGN_KEY_CHECKS = 1");
}

inline void CreerBudget() {
    qor::testing::SeedEstablishments();
    Vider();
    auto& c = Base();
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, ORDRE) "
        "VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1), (2, '0750001A', 'VS', 'Vie scolaire', 'G', 2), "
        "(3, '0750001A', 'SRH', 'Restauration et hébergement', 'S', 3), (4, '0750001A', 'INV', 'Investissements', 'Z', 4), "
        "(5, '0750002B', 'AP', 'Activités pédagogiques', 'G', 1)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D'), (12, 2, 'D'), "
        "(13, 3, 'D'), (14, 4, 'D'), (21, 1, 'R'), (31, 5, 'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', 'Pédagogie'), "
        "(101, '0750001A', 'SCIE', 'Sciences'), (102, '0750001A', 'RESTO', 'Restauration'), "
        "(103, '0750001A', 'MOB', 'Mobilier'), (104, '0750002B', 'PEDA2', 'Pédagogie B')",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (200, '0750001A', '0LAB', 'Laboratoires'), "
        "(201, '0750001A', '0SOR', 'Sorties'), (202, '0750001A', '0DEN', 'Denrées'), (203, '0750001A', '0EQP', 'Equipement'), "
        "(204, '0750002B', '0LAB2', 'Laboratoires B')",
        "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(6068, '6068', 'Autres fournitures', 'D'), (6064, '6064', 'Fournitures administratives', 'D'), "
        "(6011, '6011', 'Denrées', 'D'), (2184, '2184', 'Mobilier', 'D')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6068, '0750001A'), "
        "(2, 6064, '0750001A'), (3, 6011, '0750001A'), (4, 2184, '0750001A')",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, BUDGETISE, CHARGES_BRUTES, "
        "REVERSEMENTS, ENGAGEMENTS_EN_COURS, LIQUIDATIONS_EN_COURS, BUDGETISE_EXTOURNE, CHARGES_BRUTES_EXTOURNE, "
        "LIQUIDATIONS_EN_COURS_EXTOURNE) VALUES "
        "(1, 11, 100, 200, NULL, 1000, 0, 0, 0, 0, 0, 0, 0), "
        "(2, 11, 100, 200, 1, 0, 200, 0, 30, 0, 0, 0, 0), "
        "(3, 11, 100, 200, 2, 0, 50.125, 0, 0, 10, 0, 0, 0), "
        "(4, 11, 100, 201, NULL, 300, 100, 20, 0, 0, 0, 0, 0), "
        "(5, 11, 101, 200, 1, 0, 40, 0, 0, 0, 0, 0, 0), "
        "(6, 12, 100, 201, NULL, 500, 0, 0, 120, 30, 0, 0, 0), "
        "(7, 13, 102, 202, NULL, 4000, 1500, 100, 200, 50, 300, 120, 30), "
        "(8, 13, 102, 202, 3, 0, 0, 0, 0, 0, 0, 60, 0), "
        "(9, 14, 103, 203, 4, 2000, 800, 0, 0, 0, 0, 0, 0), "
        "(10, 21, 100, 200, NULL, 999, 0, 0, 0, 0, 0, 0, 0), "
        "(11, 11, 100, 200, 1, 0, 0, 0, 0, 0, 0, 0, 0), "
        "(12, 31, 104, 204, NULL, 777, 0, 0, 0, 0, 0, 0, 0)",
    };
    for (const QString& s : sql) c.Execute(s);
}

// Documents awaiting validation: expenses paid before authorisation, supply orders, re-imputations.
inline void EnAttente(bool dao, bool appros, bool reimputations) {
    auto& c = Base();
    if (dao) {
        c.Execute("INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, CONFIRME) VALUES (49001, '0750001A', 'N')");
        c.Execute("INSERT INTO DAO (DAO_ID, RECEPTION_ID) VALUES (49001, 49001)");
    }
    if (appros) {
        c.Execute("INSERT INTO SERIES (SERIE_ID, ETABLISSEMENT_ID, ENGAGEMENT) VALUES (49001, '0750001A', 'O')");
        c.Execute("INSERT INTO APPROVISIONNEMENTS (APPROVISIONNEMENT_ID, SERIE_ID, ANTICIPE, CONFIRME) "
                  "VALUES (49001, 49001, 'N', 'N')");
    }
    if (reimputations) {
        c.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID) VALUES (49001, '0750001A')");
        c.Execute("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID) VALUES (49001, 49001)");
        c.Execute("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, ETAB_ID, LIQUIDATION_IMPUTATION_ID) VALUES (49001, 1, 49001)");
    }
}

// Compares a text dump with pilvo/expense_situation/tests/data/<name>.txt; QOR_UPDATE_REFERENCES=1
// rewrites the reference. Empty when they agree, else the first line that differs.
inline QString ComparerReference(const QString& nom, const QString& dump) {
    const QByteArray racine = qgetenv("QOR_SOURCE_DIR");
    if (racine.isEmpty()) return QStringLiteral("QOR_SOURCE_DIR is not set (ctest sets it)");
    const QString chemin = QString::fromLocal8Bit(racine) + QStringLiteral("/pilvo/expense_situation/tests/data/") + nom +
                           QStringLiteral(".txt");
    if (qgetenv("QOR_UPDATE_REFERENCES") == "1") {
        QFile out(chemin);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write ") + chemin;
        out.write(dump.toUtf8());
        return {};
    }
    QFile in(chemin);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("no reference ") + chemin;
    const QStringList attendu = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList obtenu = dump.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(attendu.size(), obtenu.size()); ++i) {
        if (attendu.value(i) != obtenu.value(i))
            return QStringLiteral("line %1: expected «%2», got «%3»").arg(i + 1).arg(attendu.value(i), obtenu.value(i));
    }
    return {};
}

}  // namespace situation_test
