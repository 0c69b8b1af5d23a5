/*
 * Loads string lists into the dataset: columns are declared first, then each row's cells go in as
 * UTF-8, closed by AddRow.
 */
#include "framework/ui/text_rows_dataset.h"

namespace qor {

void TLignesTexte::Remplir(const QStringList& champs, const std::vector<QStringList>& lignes) {
    std::vector<db::ColumnInfo> colonnes;
    for (const QString& c : champs) {
        db::ColumnInfo colonne;
        colonne.name = c;
        colonnes.push_back(colonne);
    }
    BeginFill(std::move(colonnes));
    for (const QStringList& l : lignes) {
        for (int c = 0; c < champs.size(); ++c) {
            // A row shorter than `champs` is padded with empty cells; texts beyond its last column
            // are dropped.
            const QByteArray u = c < l.size() ? l.at(c).toUtf8() : QByteArray();
            AddCell(u.constData(), static_cast<std::size_t>(u.size()));
        }
        AddRow();
    }
    EndFill();
}

}  // namespace qor
