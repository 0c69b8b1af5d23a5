#pragma once
// What the bank list tests share: workstations on the test base, an establishment of their own with
// one account (what an accounting receipt needs to point to a branch), empty lists before each test.
#include <QDate>
#include <memory>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/statement.h"

namespace bank_lists_test {

inline const QString kEtab = QStringLiteral("0759941B");

struct Poste {
    std::unique_ptr<qor::TdmMain> dm = std::make_unique<qor::TdmMain>();
    Poste() {
        dm->SetLog([](char, const QString&, const QString&) {});
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
    }
};

inline qor::db::Connection& Connexion() {
    static std::unique_ptr<qor::db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}
inline void Sql(const QString& texte) { Connexion().Execute(texte); }
inline QString Texte(const QString& texte) { return qor::db::ScalarString(Connexion(), texte); }
inline long long Entier(const QString& texte) { return qor::db::ScalarInteger(Connexion(), texte); }

inline qor::SessionContext Contexte() {
    qor::SessionContext s = qor::SessionContext::ForEstablishment(kEtab, kEtab, 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    return s;
}

// Empty lists, and nothing that points to them.
inline void PreparerBase() {
    Sql(QStringLiteral("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('%1')").arg(kEtab));
    Sql(QStringLiteral("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, VILLE, COMPTA_GENE, "
                       "COMPTA_BUD, TYPE_STRUCTURE) VALUES ('%1', 9941, '%1', 'COLLEGE DES BANQUES', 'LYON', 'O', 'O', 1)")
            .arg(kEtab));
    Sql(QStringLiteral("INSERT IGNORE INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, NUMERO, LIBELLE, CLASSE) VALUES "
                       "(994101, '%1', '5151', 'Banque', '5')").arg(kEtab));
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_COMPTABLES", "DELETE FROM RECETTES_REGIES",
                          "DELETE FROM BORDEREAUX_CHEQUES_REGIES", "DELETE FROM AGENCES_BANCAIRES", "DELETE FROM VILLES_BANCAIRES"})
        Sql(QString::fromLatin1(s));
}

}  // namespace bank_lists_test
