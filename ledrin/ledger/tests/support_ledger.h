#pragma once
// What the ledger's tests share: a workstation (its own main data module and connection on the test
// base, with its log captured), the settings of a financial year, and a few establishments.
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/testing/ledrin_test_base.h"

namespace ledger_test {

using ledrin_test::LigneLog;

// A workstation whose statements run on its own connection (inside its open transaction, if any).
struct Poste : ledrin_test::Poste {
    void sql(const QString& texte);
    long long entier(const QString& texte);
    QString texte(const QString& requete);
};

// Statements on a connection of their own (autocommit), outside any workstation.
using ledrin_test::Sql;
using ledrin_test::Entier;

// The demonstration year's settings: CONSTANTES (national nomenclature when `nomenclatureReference`),
// the year, working date and current-exercise flag that Agence(), College() and Annexe() carry (and
// the program-wide ones a window shown without the shell reads).
void PreparerExercice(bool nomenclatureReference = true, QDate dateTravail = QDate(2018, 6, 15));

// 0750001A the agency (main budget with annexes), 0750002B a main budget, 0750003C a budget annex.
qor::SessionContext Agence();
qor::SessionContext College();
qor::SessionContext Annexe();
void CreerEtablissements();
// Empties entries, accounts and moved accounts (not the reference chart).
void ViderComptabilite();
// The establishment's accounts from the reference chart.
void CreerComptes(const qor::SessionContext& etab);
long long Compte(const qor::SessionContext& etab, const QString& numero);

}  // namespace ledger_test
