#pragma once
// What the handover tests share: workstations on the test base (each its own connection, its log
// captured), an agency 0750001A with a college 0750002B and a budget annex 0750003S, a handful of
// accounts whose reference carries the functions and authorisations the documents look for, and
// ledger lines written straight into the base.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/testing/ledrin_test_base.h"

namespace handover_test {

using ledrin_test::LigneLog;
using ledrin_test::Poste;
using ledrin_test::Sql;
using ledrin_test::Entier;
using ledrin_test::Texte;

inline const char* const kAgence = "0750001A";
inline const char* const kCollege = "0750002B";
inline const char* const kAnnexe = "0750003S";

qor::SessionContext Contexte(const char* etab, int structure);
inline qor::SessionContext Agence() { return Contexte(kAgence, 2); }
inline qor::SessionContext College() { return Contexte(kCollege, 1); }
inline qor::SessionContext Annexe() { return Contexte(kAnnexe, 3); }

// Empties what the handover writes and reads, then seeds the establishments and these accounts in
// each of the three establishments (ids 990000 + 100 x establishment rank + n):
//   1 "5311" cash (CAISS)         2 "5151" Treasury (DEPTR)     3 "861" titles in portfolio (TVALP, VALIN)
//   4 "4011" suppliers (SJUST)    5 "4671" creditors (ZJUST)    6 "311" stock
//   7 "2184" furniture            8 "863" taken in charge (PCHAR, VALIN)
void PreparerBase();
long long Compte(const char* etab, int n);
// One validated entry of the establishment: `montant` debited to account `debit` and credited to
// `credit` (account numbers n of Compte), of origin `origine`, values 'G' or 'I'.
void Ecriture(const char* etab, int debit, int credit, const char* montant, const char* origine = "CF",
              QChar valeurs = QLatin1Char('G'));

}  // namespace handover_test
