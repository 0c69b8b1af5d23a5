#pragma once
// A dBase file the transfers wrote, read back by Debian's dbfread (/usr/bin/python3), a dBase reader
// other than ours.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace entries_test {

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
