// Identifiers drawn in blocks: many ids of TdmMain::GetNewId()'s generator in one call to the server.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

class TdmMain;

// `nombre` new identifiers (none when nombre <= 0), increasing, drawn from the generator GetNewId()
// uses, in the connection's current transaction: unique across workstations exactly as single draws
// are, and never handed out again even if the transaction is rolled back. One round trip per
// million identifiers.
std::vector<std::int64_t> NouveauxIdentifiants(TdmMain& dm, int nombre);

}  // namespace qor
