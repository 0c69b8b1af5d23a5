#pragma once
// What a payment window's save or deletion ended with, so that the window only shows it: written and
// committed; refused (nothing written, the window shows message `message`, or `texte` when the
// message has no number); or failed (rolled back, `texte` is the error, the window shows 249, after
// `avant` when the failure has its own message first, as a lock held too long by another user).
#include <QString>
#include <cstdint>

namespace qor::ledrin::payments {

struct TIssueEcriture {
    enum class Etat { Ecrit, Refuse, Echec };
    Etat etat = Etat::Echec;
    int message = 0;
    QString texte;
    std::int64_t id = 0;  // the key of what a creation wrote
    int avant = 0;        // a message shown before `message`

    bool Ecrit() const { return etat == Etat::Ecrit; }
    static TIssueEcriture Fait(std::int64_t id = 0) { return {Etat::Ecrit, 0, {}, id, 0}; }
    static TIssueEcriture Refus(int message, const QString& texte = {}) {
        return {Etat::Refuse, message, texte, 0, 0};
    }
    static TIssueEcriture Erreur(const QString& texte, int avant = 0) { return {Etat::Echec, 249, texte, 0, avant}; }
};

}  // namespace qor::ledrin::payments
