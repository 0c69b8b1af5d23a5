// The printed daily receipt sheets: the one posting-sheet print with the daily sheets' titles and
// columns; the "pour ordre" sheet (type 1) is titled apart.
#include "ledrin/receipts/posting/daily_sheets_report.h"

#include "ledrin/receipts/posting/posting_sheet_print.h"

namespace qor::ledrin::posting {

// Fills a sheet model and hands it, with one row per item, to CreerEtatFicheComptable, which
// builds the report. Rows keep the order of `items`, as nothing here sorts or groups them. An
// empty `items` still reaches that call, with no rows.
std::unique_ptr<report::Report> CreerEtatFichesQuotidiennes(const TEntetePage& entete,
                                                            const std::vector<TEditionFQE>& items) {
    TModeleFiche modele;
    modele.titre = QString::fromUtf8("Aperçu avant impression des F.Q.E");
    modele.nomDocument = QStringLiteral("Fiches quotidiennes encaissement");
    modele.titreFiche = [](const report::RenderContext& c) {
        if (c.value(QStringLiteral("FQE_TYPE_FICHE")).toInt() == 1)
            return QStringLiteral("FICHE QUOTIDIENNE POUR ORDRE  AU ") + c.text(QStringLiteral("FQE_DATE_EDITION"));
        return QString::fromUtf8("FICHE QUOTIDIENNE D'ENCAISSEMENT N° ") + c.text(QStringLiteral("FQE_NUM_FICHE")) +
               QStringLiteral(" AU ") + c.text(QStringLiteral("FQE_DATE_EDITION"));
    };
    // Title, field, left edge and width: a column starts where the one before it ends, 0 + 22 = 22
    // for the second, and the last ends at 214 + 70 = 284. Widening one means shifting those after
    // it.
    modele.colonnes = {{"Date", "FQE_DATE_SAISIE_ENC", 0, 22},
                       {"Créance", "FQE_NUM_CREANCE", 22, 30},
                       {"N° cpte débit", "FQE_NUM_CPT_DEBIT", 52, 30},
                       {"N° cpte crédit", "FQE_NUM_CPT_CREDIT", 82, 30},
                       {"Montant", "FQE_MONTANT", 112, 32},
                       {"Référence", "FQE_REFERENCE", 144, 70},
                       {"Nom du tireur", "FQE_TIREUR", 214, 70}};
    std::vector<TLigneFiche> lignes;
    lignes.reserve(items.size());
    for (const TEditionFQE& i : items) lignes.push_back(LigneFiche(i, i.pourOrdre));
    return CreerEtatFicheComptable(entete, modele, lignes);
}

}  // namespace qor::ledrin::posting
