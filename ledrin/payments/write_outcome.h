#pragma once
// What a payment window's save or deletion ended with, so that the window only shows it: written and
// committed; refused (nothing written, the window shows message `message`, or `texte` when the
// message has no number); or failed (rolled back, `texte` is the error, the window shows 249).
#include <QString>
#include <cstdint>

namespace qor::ledrin::payments {

struct TIssueEcriture {
    enum class Etat { Ecrit, Refuse, Echec };
    Etat etat = Etat::Echec;
    int message = 0;
    QString texte;
    std::int64_t id = 0;  // the key of what a creation wrote

    bool Ecrit() const { return etat == Etat::Ecrit; }
    static TIssueEcriture Fait(std::int64_t id = 0) { return {Etat::Ecrit, 0, {}, id}; }
    static TIssueEcriture Refus(int message, const QString& texte = {}) {
        return {Etat::Refuse, message, texte, 0};
    }
    static TIssueEcriture Erreur(const QString& texte) { return {Etat::Echec, 249, texte, 0}; }
};

}  // namespace qor::ledrin::payments
