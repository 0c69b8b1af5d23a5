#pragma once
// What a reception reads once of the establishment's charts (internal to the reception's files).
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

#include "ledrin/budget_exchange/entries/entries_reception.h"

namespace qor::ledrin::budget_exchange {

struct TdmRecepEcritures::Plans {
    bool lu = false;
    struct Compte {
        std::int64_t id = 0;
        std::optional<std::int64_t> liaison;
    };
    QHash<QString, Compte> comptes;               // the establishment's accounts by number
    QHash<QString, bool> reference;               // numbers looked up in the reference chart
    QHash<QString, std::optional<std::int64_t>> autres;  // "establishment|number" of another establishment
    std::optional<std::optional<std::int64_t>> menues, diverses, cpnf;
};

}  // namespace qor::ledrin::budget_exchange
