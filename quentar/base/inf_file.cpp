/*
 * Turns the bytes of a sectioned text into lists of lines held by normalised section name, then
 * replaces the variable markers in them at load time, so that lookups read finished text. A
 * section has to be chosen after each load before its lines, keys or items can be read. That
 * choice is a pointer into the section map, which loading and emptying both reset.
 */
#include "quentar/base/inf_file.h"

#include <QFile>

#include <vector>

#include "platform/text/codepage.h"
#include "quentar/base/tools.h"

namespace qor::quentar {

bool TFileINF::Charger(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) {
        erreur_ = f.errorString();
        return false;
    }
    return ChargerOctets(f.readAll(), chemin);
}

bool TFileINF::ChargerOctets(const QByteArray& octets, const QString& chemin) {
    courante_ = nullptr;
    const QString texte = decodeCodePage(octets, "CP1252");
    QStringList lignes = texte.split(QLatin1Char('\n'));
    QStringList* recoit = nullptr;
    for (QString ligne : lignes) {
        if (ligne.endsWith(QLatin1Char('\r'))) ligne.chop(1);
        if (ligne.startsWith(QLatin1Char(';'))) continue;
        if (ligne.startsWith(QLatin1Char('[')) && ligne.endsWith(QLatin1Char(']'))) {
            // Headers of one name, in this text or in several loads, feed the same list. The entry
            // is made even when no line follows, so an empty section can still be chosen. The
            // pointer stays good because a std::map does not move its elements when others are
            // added.
            recoit = &sections_[MajSansAccent(ligne.mid(1, ligne.size() - 2))];
            continue;
        }
        if (EstVide(ligne)) continue;
        // No header has been met at this point, so a refused text leaves the sections held as they
        // were.
        if (recoit == nullptr) {
            erreur_ = QStringLiteral("Fichier ") + chemin + QStringLiteral(" corrompu");
            return false;
        }
        recoit->append(ligne);
    }
    substituerVariables();
    return true;
}

void TFileINF::substituerVariables() {
    auto it = sections_.find(QStringLiteral("VARIABLES"));
    if (it == sections_.end()) return;
    // Each line's normalised form is kept beside it and made again only when the line changes, so
    // that a variable absent from a line costs one search.
    struct Ligne {
        QString* texte;
        QString normale;
    };
    // These point at the strings inside the sections, so no line may be added or removed until the
    // substitution is over.
    std::vector<Ligne> lignes;
    std::vector<std::size_t> lignesVariables;
    for (auto& [nomSection, contenu] : sections_)
        for (qsizetype i = 0; i < contenu.size(); ++i) {
            if (&contenu == &it->second) lignesVariables.push_back(lignes.size());
            lignes.push_back({&contenu[i], MajSansAccent(contenu[i])});
        }
    for (std::size_t v : lignesVariables) {
        // A definition is read at its turn, with the earlier variables already put in it: after
        // "Nom: A ; Valeur: x", the line "Nom: B ; Valeur: {A}y" gives B the value "xy".
        const QString nom = ItemDe(*lignes[v].texte, QStringLiteral("Nom"));
        const QString valeur = ItemDe(*lignes[v].texte, QStringLiteral("Valeur"));
        if (nom.isEmpty()) continue;
        const QString marque = MajSansAccent(QLatin1Char('{') + nom + QLatin1Char('}'));
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            if (i == v || !lignes[i].normale.contains(marque)) continue;
            *lignes[i].texte = Remplacer(*lignes[i].texte, marque, valeur, false);
            lignes[i].normale = MajSansAccent(*lignes[i].texte);
        }
    }
}

void TFileINF::Vider() {
    sections_.clear();
    courante_ = nullptr;
}

bool TFileINF::ChoisirSection(const QString& nom) {
    const auto it = sections_.find(MajSansAccent(nom));
    courante_ = it == sections_.end() ? nullptr : &it->second;
    return courante_ != nullptr;
}

int TFileINF::NombreLignes() const { return courante_ ? int(courante_->size()) : 0; }

QString TFileINF::Ligne(int index) const {
    return courante_ && index >= 0 && index < courante_->size() ? (*courante_)[index] : QString();
}

QString TFileINF::LireValeur(const QString& cle, const QString& defaut) const {
    if (!courante_) return defaut;
    const QString p = MajSansAccent(cle) + QLatin1Char('=');
    for (const QString& l : *courante_)
        if (MajSansAccent(l.left(p.size())) == p) {
            const QString v = l.mid(p.size()).trimmed();
            // The first line with the key settles the answer: a blank value gives the default and
            // later lines are not tried.
            return EstVide(v) ? defaut : v;
        }
    return defaut;
}

QString TFileINF::ItemDe(const QString& ligne, const QString& cle, const QString& defaut) {
    const QString p = MajSansAccent(cle) + QLatin1Char(':');
    // The position comes from the normalised text but is used on the raw one, so MajSansAccent
    // must keep the number of characters. With "Nom: Base ; Valeur: 12" and the key Nom, the rest
    // " Base ; Valeur: 12" is cut at the semicolon and trimmed to "Base".
    const qsizetype pos = MajSansAccent(ligne).indexOf(p);
    if (pos < 0) return defaut;
    QString reste = ligne.mid(pos + p.size());
    const qsizetype fin = reste.indexOf(QLatin1Char(';'));
    if (fin >= 0) reste = reste.left(fin);
    reste = reste.trimmed();
    return EstVide(reste) ? defaut : reste;
}

QString TFileINF::LireItem(int index, const QString& cle, const QString& defaut) const {
    if (!courante_ || index < 0 || index >= courante_->size()) return defaut;
    return ItemDe((*courante_)[index], cle, defaut);
}

}  // namespace qor::quentar
