#include "framework/id_blocks.h"

#include <algorithm>
#include <stdexcept>

#include "framework/main_data_module.h"
#include "platform/db/query.h"

namespace qor {

std::vector<std::int64_t> NouveauxIdentifiants(TdmMain& dm, int nombre) {
    constexpr int kParAppel = 1000000;  // what the server's routine draws at most at once
    std::vector<std::int64_t> ids;
    if (nombre <= 0) return ids;
    ids.reserve(static_cast<std::size_t>(nombre));
    db::Query q(&dm.MyConnection(), QStringLiteral("CALL gen_ids(:n)"));
    for (int reste = nombre; reste > 0;) {
        const int n = std::min(reste, kParAppel);
        q.Close();
        q.ParamByName(QStringLiteral("n")).SetAsInteger(n);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsLargeInt());
        q.Close();
        reste -= n;
        // A short answer would hand the caller ids it never drew: refuse it whole.
        if (ids.size() != static_cast<std::size_t>(nombre - reste))
            throw std::runtime_error("Tirage des identifiants incomplet.");
    }
    return ids;
}

}  // namespace qor
