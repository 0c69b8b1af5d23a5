#pragma once
// What the reception's tests share: a workstation on the test base with its log captured, a small
// chart of accounts for one establishment, and an entries set written as the budget program writes
// it (the eight dBase files, their fields in order and widths), row by row from field values.
#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/testing/ledrin_test_base.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"

namespace reception_test {

using ledrin_test::LigneLog;
using ledrin_test::Poste;
using ledrin_test::Sql;
using ledrin_test::Entier;
using ledrin_test::Texte;

// 0750002B, a main budget of agency 0750001A (ETAB_ID 2), year 2018; `exerciceCourant` false for a
// previous year's base.
qor::SessionContext College(bool exerciceCourant = true);
// Base ready for a reception: establishments, agencies, CONSTANTES, no reception or entry left, and
// the college's accounts below (each on its reference account), none of them with a function.
void PreparerBase();
// Creates the college's account `numero` (on the reference account of that number when there is one,
// else on a new reference account when `referencer`); its id.
long long CreerCompte(const QString& numero, bool referencer = false);
long long Compte(const QString& numero);
// Gives the account's reference account the function.
void DonnerFonction(const QString& numero, const QString& fonction);

using Ligne = std::map<QString, QVariant>;

// An entries set of the college as its files say it.
struct Jeu {
    QString etsnum = QStringLiteral("0750002B");
    int exercice = 2018;
    int numero = 1;
    QDate date = QDate(2018, 6, 10);
    std::vector<Ligne> trecri, trlecri, trgefo, trlgefo, rcmemo, frecext;
    // Widths other than the budget program's, by "FILE.DBF:field" (a set laid out otherwise).
    std::map<QString, int> largeurs;
    // Writes the eight files into `dossier`.
    void Ecrire(const QString& dossier) const;
};

// An entry line of the set: code, establishment, amount 100, service "A1", account `ncmpte`.
Ligne Ecriture(const QString& code, const QString& ncmpte, std::map<QString, QVariant> autres = {});

// A set left in a transfer folder as the budget program leaves it: its files zipped under the kind's
// name ("ECRIT_0750002B_18_1.zip"), and a work folder to receive it through.
struct Depot {
    QTemporaryDir source, transfert, travail;
    QString zip;  // the zip's full path
};
std::unique_ptr<Depot> Deposer(Poste& poste, const Jeu& jeu);

// Deposits the set and receives it as the wizard does (the checks of the first page must pass; a set
// out of order is received as on "Oui"), the disk choice left off.
struct Reception {
    std::unique_ptr<Depot> depot;
    long long id = 0;
    qor::ledrin::budget_exchange::BilanReception bilan;
};
std::unique_ptr<Reception> Recevoir(Poste& poste, const qor::SessionContext& ctx, const Jeu& jeu);

}  // namespace reception_test
