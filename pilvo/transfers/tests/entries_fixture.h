#pragma once
// The mandating tests' budget of 0750001A, mandated by the real run into slip 12 (mandates from 345),
// and what the entries set reads besides: a revenue order with an invoice for services and its
// correction, a reimputation certificate, a repayment order. Files are read back by Debian's
// dbfread (dbf_read.h).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/transfers/entries_set.h"
#include "pilvo/transfers/tests/dbf_read.h"

namespace entries_test {

using namespace mandating_test;

inline void ViderTransferts() {
    auto& c = Base();
    for (const char* t :
         {"TRANSFERTS_ECRITURES", "ORDRES_RECETTES", "ORDRES_ANNUL_RECETTES", "RECETTES_SAISIES",
          "RECETTES_IMPUTATIONS", "ANNULS_RECETTES_SAISIES", "CLIENTS_MEMOIRE", "MEMOIRES", "RECTIFS_MEMOIRE",
          "FACTURES_EXT", "AVOIRS_EXT", "RECETTES_EXTOURNES"})
        c.Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
}

}  // namespace entries_test
