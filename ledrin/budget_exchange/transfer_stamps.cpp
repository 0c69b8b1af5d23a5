#include "ledrin/budget_exchange/transfer_stamps.h"

#include <QStringList>
#include <algorithm>

#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

std::int64_t TamponnerTransfert(db::Connection& connexion, const QString& table, const QString& colonneId,
                                std::int64_t transfertId, const std::vector<std::int64_t>& ids) {
    constexpr std::size_t kParBloc = 500;
    std::int64_t faites = 0;
    for (std::size_t debut = 0; debut < ids.size(); debut += kParBloc) {
        db::NamedValues v = {{QStringLiteral("T"), transfertId}};
        QStringList marques;
        for (std::size_t i = debut; i < std::min(ids.size(), debut + kParBloc); ++i) {
            const QString nom = QStringLiteral("I%1").arg(i - debut);
            marques << QLatin1Char(':') + nom;
            v.push_back({nom, ids[i]});
        }
        faites += db::Run(connexion,
                          QStringLiteral("UPDATE %1 SET TRANSFERT_CG_ID = :T WHERE TRANSFERT_CG_ID IS NULL AND %2 IN (%3)")
                              .arg(table, colonneId, marques.join(QStringLiteral(", "))),
                          v);
    }
    return faites;
}

}  // namespace qor::ledrin::budget_exchange
