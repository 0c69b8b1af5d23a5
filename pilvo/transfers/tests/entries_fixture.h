#pragma once
// The mandating tests' budget of 0750001A, mandated by the real run into slip 12 (mandates from 345),
// and what the entries set reads besides: a revenue order with an invoice for services and its
// correction, a reimputation certificate, a repayment order. Files are read back by Debian's
// dbfread (/usr/bin/python3), a dBase reader other than ours.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/tests/mandating_fixture.h"
#include "pilvo/transfers/entries_set.h"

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

// A dBase file as dbfread reads it: its fields ("name type length.decimals") and its records.
struct FichierLu {
    QStringList champs;
    QJsonArray lignes;
    QJsonObject Ligne(int i) const { return lignes.at(i).toObject(); }
    int Nombre() const { return static_cast<int>(lignes.size()); }
};

inline FichierLu LireDbf(const QString& chemin) {
    const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
        "print(json.dumps({'champs': [f.name + ' ' + f.type + ' ' + str(f.length) + '.' + "
        "str(f.decimal_count) "
        "for f in t.fields], 'lignes': [dict(r) for r in t]}, default=str))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    FichierLu f;
    for (const auto& v : o.value(QStringLiteral("champs")).toArray()) f.champs << v.toString();
    f.lignes = o.value(QStringLiteral("lignes")).toArray();
    return f;
}

}  // namespace entries_test
