#pragma once
// A list that a data module hands as values (rows worked out in C++) shown in a list template's
// grid: one text row per value, in the given order, read by the grid like any query. Column 0 holds
// the row's identifier, as the templates' row helpers expect.
#include <QStringList>
#include <vector>

#include "platform/db/dataset.h"

namespace qor {

class TLignesTexte : public db::Dataset {
  public:
    // Replaces the rows: `champs` names the columns, each row gives one text per column.
    void Remplir(const QStringList& champs, const std::vector<QStringList>& lignes);
};

}  // namespace qor
