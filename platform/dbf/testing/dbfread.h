#pragma once
// Tests only: dBase files read back by Debian's dbfread (/usr/bin/python3), a reader other than
// ours, so that a set's layout and records are checked as another program reads them: each file's
// fields as "NAME T width.decimals" and its records as JSON objects by field name (CP1252, strict:
// a byte the code page does not hold fails the read).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <string>

namespace qor::dbf::testing {

struct FichierLu {
    QStringList champs;
    QJsonArray lignes;
    QJsonObject Ligne(int i) const { return lignes.at(i).toObject(); }
    int Nombre() const { return static_cast<int>(lignes.size()); }
    // One field of every record, in file order, joined by "|".
    std::string Colonne(const char* champ) const {
        QStringList v;
        for (const auto& l : lignes) {
            const QJsonValue x = l.toObject().value(QString::fromLatin1(champ));
            v << (x.isNull() ? QStringLiteral("null") : x.toVariant().toString());
        }
        return v.join(QLatin1Char('|')).toStdString();
    }
};

namespace detail {
inline QJsonObject Lancer(const QString& script, const QString& chemin, const QStringList& options = {}) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script, chemin} + options);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "dbfread could not read " << chemin.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
inline FichierLu Fichier(const QJsonObject& o) {
    FichierLu f;
    for (const auto& v : o.value(QStringLiteral("champs")).toArray()) f.champs << v.toString();
    f.lignes = o.value(QStringLiteral("lignes")).toArray();
    return f;
}
}  // namespace detail

// One dBase file.
inline FichierLu LireDbf(const QString& chemin) {
    static const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
        "print(json.dumps({'champs': [f.name + ' ' + f.type + ' ' + str(f.length) + '.' + str(f.decimal_count) "
        "for f in t.fields], 'lignes': [dict(r) for r in t]}, default=str))\n");
    return detail::Fichier(detail::Lancer(script, chemin));
}

// Every dBase file of a zip, by its name in the zip; `majuscules`: names of files and fields in upper
// case (a dBase name is the same in either case).
inline std::map<QString, FichierLu> LireJeu(const QString& zip, bool majuscules = false) {
    static const QString script = QStringLiteral(
        "import sys, json, zipfile, tempfile, os, dbfread\n"
        "up = sys.argv[2] == '1'\n"
        "n_ = (lambda s: s.upper()) if up else (lambda s: s)\n"
        "out = {}\n"
        "with tempfile.TemporaryDirectory() as d:\n"
        "    with zipfile.ZipFile(sys.argv[1]) as z:\n"
        "        z.extractall(d)\n"
        "    for n in sorted(os.listdir(d)):\n"
        "        if not n.lower().endswith('.dbf'): continue\n"
        "        t = dbfread.DBF(os.path.join(d, n), encoding='cp1252', char_decode_errors='strict')\n"
        "        out[n_(n)] = {'champs': [n_(f.name) + ' ' + f.type + ' ' + str(f.length) + '.' + str(f.decimal_count)\n"
        "                                 for f in t.fields],\n"
        "                      'lignes': [{n_(k): v for k, v in r.items()} for r in t]}\n"
        "print(json.dumps(out, default=str))\n");
    const QJsonObject o = detail::Lancer(script, zip, {majuscules ? QStringLiteral("1") : QStringLiteral("0")});
    std::map<QString, FichierLu> jeu;
    for (auto i = o.begin(); i != o.end(); ++i) jeu[i.key()] = detail::Fichier(i.value().toObject());
    return jeu;
}

}  // namespace qor::dbf::testing
