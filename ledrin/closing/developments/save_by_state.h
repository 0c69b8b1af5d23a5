// How every development saves the lines its window edited: in one transaction, the holder of the
// lines locked first (so two workstations saving the same lines take turns), the stored lines read
// again under lock and compared with what the window read (another user's save since: 240), the
// module's own checks, then each line inserted, deleted or updated by its state. Only once committed
// do the lines move: the deleted ones go, the new ones take their ids, every one is unchanged again.
// On a refusal or a failure they stay as the window had them, for the user to save again.
// Inside the folder only: each module keeps its own statements, locks and messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"

namespace qor::ledrin::developments {

// A line's `Etat` in memory.
inline constexpr std::uint8_t kLigneNouvelle = 0;
inline constexpr std::uint8_t kLigneSupprimee = 1;
inline constexpr std::uint8_t kLigneModifiee = 2;
inline constexpr std::uint8_t kLigneInchangee = 3;

// What one kind of line needs to be saved. Every statement runs inside the save's transaction.
template <class Ligne>
struct EcritureParEtat {
    // The stored line's id; a line never stored has none above 0.
    std::int64_t Ligne::*id = nullptr;
    // Locks the holder of the lines: the message that refuses the save, or 0.
    std::function<int()> verrouiller;
    // The stored lines by a locking read, in the order the window read them.
    std::function<std::vector<Ligne>()> relire;
    // Whether a stored line is still the one the window read.
    std::function<bool(const Ligne&, const Ligne&)> meme;
    // Optional: the module's checks on the lines to save, then what must exist before the first line
    // is written; the message that refuses the save, or 0.
    std::function<int(const std::vector<Ligne>&)> preparer;
    // Writes a new line and returns its id.
    std::function<std::int64_t(const Ligne&)> inserer;
    // Deletes a stored line.
    std::function<void(const Ligne&)> supprimer;
    std::function<void(const Ligne&)> modifier;
    // Optional: what each line kept becomes once the save is committed.
    std::function<void(Ligne&)> apresEnregistrement;
};

// `Resultat` has `enregistre`, `message` (the refusal's number) and `texte` (its catalogue text).
template <class Resultat, class Ligne>
Resultat EnregistrerParEtat(TdmMain& dm, std::vector<Ligne>& lignes, const std::vector<Ligne>& lues,
                            const EcritureParEtat<Ligne>& e) {
    Resultat r;
    std::vector<std::int64_t> nouveaux(lignes.size(), 0);
    const auto refuser = [&](int message) {
        r.message = message;
        r.texte = dm.GetMessageTexte(message);
        return r;
    };
    try {
        TransactionGuard tg(dm);
        if (const int refus = e.verrouiller()) return refuser(refus);
        const std::vector<Ligne> stockees = e.relire();
        if (stockees.size() != lues.size() || !std::equal(stockees.begin(), stockees.end(), lues.begin(), e.meme))
            return refuser(240);
        if (e.preparer)
            if (const int refus = e.preparer(lignes)) return refuser(refus);
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            const Ligne& l = lignes[i];
            switch (l.Etat) {
                case kLigneNouvelle: nouveaux[i] = e.inserer(l); break;
                case kLigneSupprimee:
                    if (l.*e.id > 0) e.supprimer(l);
                    break;
                case kLigneModifiee: e.modifier(l); break;
                default: break;
            }
        }
        tg.Commit();
    } catch (const EConcurrence&) {
        return refuser(240);
    } catch (const db::DbConflict&) {
        return refuser(240);
    }
    std::vector<Ligne> restent;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        Ligne l = lignes[i];
        if (l.Etat == kLigneSupprimee) continue;
        if (l.Etat == kLigneNouvelle) l.*e.id = nouveaux[i];
        if (e.apresEnregistrement) e.apresEnregistrement(l);
        l.Etat = kLigneInchangee;
        restent.push_back(l);
    }
    lignes = std::move(restent);
    r.enregistre = true;
    return r;
}

}  // namespace qor::ledrin::developments
