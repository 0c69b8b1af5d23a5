#pragma once
// What the ledger's tests share: a workstation (its own main data module and connection on the test
// base, with its log captured), the settings of a financial year, and a few establishments.
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"

namespace ledger_test {

struct LigneLog {
    char niveau;
    QString texte, tag;
};

struct Poste {
    std::unique_ptr<qor::TdmMain> dm = std::make_unique<qor::TdmMain>();
    std::vector<LigneLog> log;

    Poste();
    void sql(const QString& texte);
    long long entier(const QString& texte);
    QString texte(const QString& requete);
};

// Statements on a connection of their own (autocommit), outside any workstation.
void Sql(const QString& texte);
long long Entier(const QString& texte);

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
