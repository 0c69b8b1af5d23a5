/*
 * Builds the input for tests that receive rejections: three dBase tables are written to a
 * temporary folder, then zipped into the target folder by the real TdmTransferts. The
 * establishment passed in goes into the record, while the zip is made in the name of 0750001A, so
 * a caller can deposit a set whose content names another establishment.
 */
#pragma once
// The accountant's set of one rejected mandate (the mandating fixture's slip 12, mandate 345),
// zipped in a transfer folder as the sending leaves it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/transfers.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/transfers/rejections_reception.h"
#include "platform/dbf/dbf_table.h"

namespace rejections_test {

using namespace qor;
using mandating_test::M;
using qor::pilvo::transfers::FichiersRejets;

// The set of one rejected mandate, zipped in `dossier` as the accountant's sending leaves it.
inline void Deposer(qor::testing::ProgramState& state, const QString& dossier, const QString& etablissement) {
    QTemporaryDir source;
    const auto C = [](const char* n, int l) { return dbf::DbfField{QString::fromLatin1(n), 'C', l, 0}; };
    const auto N = [](const char* n, int l, int d = 0) { return dbf::DbfField{QString::fromLatin1(n), 'N', l, d}; };
    dbf::DbfTable t({C("etsnum", 8), C("servcode", 6), C("ncmpte", 10), N("montant", 20, 4), C("refecrit", 30),
                     C("refuse", 1), C("ecrcod", 2), N("fanum", 11), {QStringLiteral("deja"), 'L', 1, 0}, C("bord", 4),
                     C("nord", 5), C("frncert", 5), C("ordvarec", 1), C("comm_rejet", 60)});
    // Columns are addressed by their position in the list above, 3 being montant; a field inserted
    // there shifts the numbers below.
    const int r = t.AppendRecord();
    t.SetString(r, 0, etablissement);
    t.SetString(r, 1, QStringLiteral("AP"));
    t.SetString(r, 2, QStringLiteral("6068"));
    t.SetCurrency(r, 3, M("100"));
    // Slip 12 and mandate 345 appear here and again in bord and nord: change them together.
    t.SetString(r, 4, QStringLiteral("BORDEREAU   12 MANDAT   345"));
    t.SetString(r, 5, QStringLiteral("I"));
    t.SetString(r, 6, QStringLiteral("MD"));
    t.SetInteger(r, 7, 1);
    t.SetBoolean(r, 8, false);
    t.SetString(r, 9, QStringLiteral("12"));
    t.SetString(r, 10, QStringLiteral("345"));
    t.Save(QDir(source.path()).filePath(QStringLiteral("TRREFUS.DBF")));
    dbf::DbfTable n({N("zetstrans", 4)});
    n.SetInteger(n.AppendRecord(), 0, 1);
    n.Save(QDir(source.path()).filePath(QStringLiteral("NUMERO.DBF")));
    dbf::DbfTable e({N("zexercice", 4)});
    e.SetInteger(e.AppendRecord(), 0, 2024);
    e.Save(QDir(source.path()).filePath(QStringLiteral("EXERCICE.DBF")));
    TdmTransferts transferts(*state.dm, state.Context());
    // Whatever file the folder holds goes, not just zips, so a second deposit replaces the first.
    for (const QString& zip : QDir(dossier).entryList(QDir::Files)) QFile::remove(QDir(dossier).filePath(zip));
    // A failure here leaves Deposer but not the calling test, unless the caller checks for fatal
    // failures.
    ASSERT_TRUE(transferts.ZipTransfert(source.path(), dossier + QStringLiteral("/"), FichiersRejets(), 1,
                                        QStringLiteral("0750001A"), QStringLiteral("REJET")));
}

}  // namespace rejections_test
