#pragma once
// What the payments' tests share: a workstation on the test base with its log captured, and a small
// base: agency 0750001A, college 0750002B and its budget annex 0750003C (supported by the college),
// each with its accounts: liaison 4011, payment by transfer 5151 ("PMTD"), payment otherwise 5159
// ("VIRFD" only), treasury 5150 ("PMECR", moved by the college), cash office 5431; documents of the
// budget program received and validated, and their suppliers, are added by each test.
#include <QString>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/testing/ledrin_test_base.h"

namespace payments_test {

using ledrin_test::LigneLog;
using ledrin_test::Poste;
using ledrin_test::Sql;
using ledrin_test::Entier;
using ledrin_test::Texte;
using ledrin_test::Lignes;

qor::SessionContext College();
// The base above, emptied of payments, documents and entries.
void PreparerBase();
// The account `numero` of an establishment.
long long Compte(const QString& etablissement, const QString& numero);

// A mandate received and validated: liaison 4011 of `etablissement`, payment account `paiement`.
struct Mandat {
    long long id;
    QString etablissement, fgnum, fgrsoc;
    QString montant;
    QString paiement = QStringLiteral("5151");
    QString ftrsoc = QString();
    QString refecrit = QString();
    QString fghfac = QStringLiteral("0");
};
void AjouterMandat(const Mandat& m);
// An advance replenishment of the college's cash office 5431, slip `bord`, paid through 5151.
void AjouterReconstitution(long long id, const QString& etsnum, const QString& bord, const QString& montant);
// A supplier of a received set (and, with `ftrsoc`, one payee of it).
void AjouterFournisseur(const QString& etsnum, const QString& fgnum, const QString& fgrsoc, const QString& rib,
                        const QString& iban = QString());
void AjouterTiers(const QString& etsnum, const QString& fgnum, const QString& ftrsoc, const QString& rib);

}  // namespace payments_test
