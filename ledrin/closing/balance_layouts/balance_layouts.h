#pragma once
// The custom balance layouts of an establishment (BALANCES, BALANCES_COMPTES): for each class 1 to 8,
// whether the printed balance of the general values lists every account (1), prints the class total
// alone (2), leaves the class out (3) or lists only the accounts chosen for it (4). The save checks
// again, inside its transaction and under locks, what the dialog checked: a code, a class printed, a
// code no other layout of the establishment holds, accounts of the establishment and of their class
// outside the inactive values, and a layout as the dialog read it.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"

namespace qor::ledrin::balance_layouts {

// An account offered for a selection: its id, its text "NUMERO - LIBELLE" and its rank when loaded.
struct TObjComptes {
    std::int64_t CompteId = 0;
    QString Texte;
    int Position = 0;
};
// One list per class (index 0 for class 1).
using ListesComptes = std::array<std::vector<TObjComptes>, 8>;
using ModesClasses = std::array<int, 8>;

// A layout as stored.
struct TBalancePerso {
    std::int64_t BalanceId = -1;
    QString Code;
    ModesClasses Modes{1, 1, 1, 1, 1, 1, 1, 1};
};

// What a save gives back: the layout's id when it was stored, else the message the user reads.
struct ResultatBalance {
    bool enregistre = false;
    std::int64_t id = -1;
    QString message;
};

class TdmBalancesPersos {
  public:
    // Owned by the list window, which hands it to its dialog.
    TdmBalancesPersos(TdmMain& dm, const SessionContext& etablissement);

    TdmMain& Main() { return dm_; }
    // The inactive-value root (the first root of the function "VALIN"; empty when none).
    const QString& RacineValeursInactives() const { return racine_; }

    // The establishment's layouts by code, read fresh (what other users committed).
    std::vector<TBalancePerso> Lister();
    // The layout `id` of the establishment as stored now; BalanceId -1 when there is none.
    TBalancePerso Lire(std::int64_t id);
    // The word the list shows for a class mode: "Comptes", "Classe", "-", "Sélection"; empty otherwise.
    static QString TexteMode(int mode);

    // Class by class, by number, the accounts offered that are (`selectionnes`) or are not in the
    // selection of layout `id`; -1: every account available and none selected.
    ListesComptes ChargerComptes(std::int64_t id, bool selectionnes);

    // Creates (`id` -1) or modifies layout `id`: the code (upper case), the eight modes, and the
    // accounts of each class in mode 4 (the other classes store none). `lu` is the layout as the
    // dialog read it and `luSelection` its selected accounts then; a layout changed or deleted
    // since is refused. Nothing is written when the save is refused.
    ResultatBalance Enregistrer(std::int64_t id, const QString& code, const ModesClasses& modes,
                                const ListesComptes& selection, const TBalancePerso& lu = {},
                                const ListesComptes& luSelection = {});
    // Deletes the layout and its accounts; false when it was no longer there.
    bool SupprimerBalance(std::int64_t id);

    // Runs between the save's checks and its writes (two-workstation tests).
    void SetSondeAvantEcriture(std::function<void()> sonde) { sonde_ = std::move(sonde); }

    static QString TexteCodeDuplique(const QString& code);

  private:
    TdmMain& dm_;
    SessionContext session_;
    QString racine_;
    std::function<void()> sonde_;
    db::Connection& connexion() { return dm_.MyConnection(); }
    void rafraichir();
};

}  // namespace qor::ledrin::balance_layouts
