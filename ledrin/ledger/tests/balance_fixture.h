#pragma once
// A tiny chart for the balance tests, written straight into the test base: under the year's
// inactive-value root "86" and opening account 890 (function "BLOUV"), a few accounts of the college 0750002B and one
// of another establishment ("X4111": its 4111), and one entry per line so that each line carries its
// own origin. Header-only so that the window tests share it.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "platform/db/query.h"

namespace balance_test {

inline qor::db::Connection& Connexion() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

inline void Sql(const QString& texte) { Connexion().Execute(texte); }

inline long long Id(const QString& numero) {
    if (numero == QLatin1String("X4111")) return 8411;
    qor::db::Query q(&Connexion(), QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = "
                                                  "'0750002B' AND NUMERO = :N"));
    q.ParamByName(QStringLiteral("N")).SetAsString(numero);
    q.Open();
    EXPECT_FALSE(q.IsEmpty()) << numero.toStdString();
    return q.IsEmpty() ? -1 : q.Fields(0).AsLargeInt();
}

struct Ligne {
    const char* compte;
    const char* origine;  // null: an entry without origin
    long long debit, credit;  // units; 0 = no amount on that side
};

inline void ViderLignes() {
    Sql("DELETE FROM BALANCES_COMPTES");
    Sql("DELETE FROM BALANCES");
    Sql("DELETE FROM LIGNES_ECRITURES");
    Sql("DELETE FROM ECRITURES");
}

inline void Ecrire(const Ligne& l) {
    static long long id = 500000;
    ++id;
    const QString origine = l.origine ? QStringLiteral("'%1'").arg(QString::fromLatin1(l.origine)) : "NULL";
    const QString etab = QString::fromLatin1(l.compte).startsWith(QLatin1Char('X')) ? "0750001A" : "0750002B";
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) VALUES (%1, '%2', 'G', %3)")
            .arg(id)
            .arg(etab, origine));
    const auto montant = [](long long v) { return v ? QString::number(v) : QStringLiteral("NULL"); };
    Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, "
                       "CREDIT) VALUES (%1, %1, %2, 1, %3, %4)")
            .arg(id)
            .arg(Id(QString::fromLatin1(l.compte)))
            .arg(montant(l.debit), montant(l.credit)));
}

inline void SupprimerLignes(const QString& numero) {
    Sql(QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID = %1").arg(Id(numero)));
}

// 4: 4111 100/40 (opening debit), 4112 10/50; 5: 512 7 without origin, 2 opening credit;
// 8: 80 5/0, 890 0/100 (opening of a BLOUV account: an operation); inactive 861 30 opening.
inline std::vector<Ligne> JeuComplet() {
    return {{"4111", "BE", 100, 0}, {"4111", "OC", 0, 40}, {"4112", "OC", 10, 0}, {"4112", "OC", 0, 50},
            {"512", nullptr, 7, 0}, {"512", "BE", 0, 2},   {"80", "OC", 5, 0},    {"890", "BE", 0, 100},
            {"861", "BE", 30, 0}};
}

// The chart (once per test base) and no entry; year settings for the amount texts.
inline void PreparerBalance() {
    qor::AnneeExercice = 2018;
    qor::NbDecimales = 2;
    qor::DecimalesMonetaires = 2;
    qor::DateTravail = QDate(2018, 6, 15);
    qor::db::Query q(&Connexion(), QStringLiteral("SELECT COUNT(*) FROM COMPTES_CG WHERE COMPTE_CG_ID = 7001"));
    q.Open();
    if (q.Fields(0).AsInteger() == 0) {
        // The year's reference data already holds the root "86" (VALIN) and the account 890.
        Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, "
            "TYPE_STRUCTURE, VILLE, CODE_POSTAL) VALUES ('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'O', 2, 'PARIS', "
            "'75001'), ('0750002B', 2, '0750001A', 'COLLEGE', 'O', 1, 'PARIS', '75002')");
        Sql("INSERT IGNORE INTO FONCTION_COMPTE SELECT COMPTE_REFERENCE_ID, 'BLOUV' FROM COMPTES_REFERENCES_PLAN "
            "WHERE NUMERO = '890'");
        Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) "
            "VALUES (7001, '0750002B', NULL, '4111', 'Clients A', '4'), (7002, '0750002B', NULL, '4112', 'Clients B', '4'), "
            "(7003, '0750002B', NULL, '4113', 'Clients C', '4'), (7004, '0750002B', NULL, '512', 'Banque', '5'), "
            "(7005, '0750002B', NULL, '80', 'Engagements', '8'), "
            "(7006, '0750002B', (SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '890'), '890', "
            "'Bilan d''ouverture', '8'), "
            "(7007, '0750002B', NULL, '861', 'Titres', '8'), (8411, '0750001A', NULL, '4111', 'Clients agence', '4')");
    }
    ViderLignes();
}

}  // namespace balance_test
