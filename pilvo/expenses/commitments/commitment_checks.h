#pragma once
// What the commitment dialog checks before it saves, and what it checks of a budget line as it is
// entered, without any widget: each check answers its message (empty when it passes) and the field
// the dialog puts the focus back in. The first failing check wins, in the dialog's order.
#include <QString>
#include <cstdint>

#include "pilvo/budget/imputation_lines.h"
#include "pilvo/market/market_split.h"
#include "platform/text/currency.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::commitments {

enum class ChampEngagement { Aucun, Numero, Fournisseur, Montant, Service, Domaine, Activite };

struct ControleEngagement {
    QString message;
    ChampEngagement focus = ChampEngagement::Aucun;
    bool depassement = false;  // the message is the overrun, which a SPECIAL user may go past
    Currency montantDepassement{};  // by how much, for an overrun
    bool Accepte() const { return message.isEmpty(); }
};

// A number typed by hand may not hold a dash (the supply orders' commitments do).
ControleEngagement ControlerNumero(const QString& numero);

struct SaisieAControler {
    bool creation = true;
    QString numero;
    std::int64_t fournisseurId = -1;  // -1: none chosen
    Currency montant;
    const budget::TImputationList* lignes = nullptr;
    bool marche = false;  // the market box is ticked
    const market::TAffectationMarche* split = nullptr;
};

// The checks of OK, in order: number given, no dash (creation), a supplier, an amount above zero
// (creation), the lines' total equal to the amount, at least one line, the split's total equal to the
// amount (market box ticked), and a reserved activity used by all the lines or none. Reads the
// compatibility table for the last one.
ControleEngagement ControlerSaisie(db::Connection& c, const SaisieAControler& s);

struct LigneAControler {
    QString codeService, codeDomaine, codeActivite;  // empty: not chosen
    Currency montant;
    const budget::TImputationList* lignes = nullptr;
    int indexEdite = -1;  // the line being changed (-1 for a new one): it does not count as a duplicate
    // What the picked budget line still offers, the line's earlier amount added back when it is
    // changed; looked at only when `controlerCredit` is set.
    Currency disponible;
    bool controlerCredit = false;
};

// A line entered in the picker: service, domain and activity chosen, an amount above zero, not the
// codes of another line of the commitment, and within the budget line's available credit.
ControleEngagement ControlerLigne(const LigneAControler& l);

// What a new line proposes: what the lines do not cover yet of the amount, 0 when they cover it.
Currency MontantPropose(Currency montantEngagement, const budget::TImputationList& lignes);

}  // namespace qor::pilvo::commitments
