// The printed posting sheets of online receipts: the one posting-sheet print of the receipts with the
// online sheets' titles, columns and two more fields a line (receipt number, changed by the
// accounting officer).
#include "ledrin/online_payments/posting/posting_sheet_report.h"

#include "ledrin/receipts/posting/posting_sheet_print.h"

namespace qor::ledrin::online_posting {

using posting::TLigneFiche;
using posting::TModeleFiche;

// Nothing is sorted here: items print in the order received, so the grouping by account depends on
// the order the data module gave them.
std::unique_ptr<report::Report> CreerEtatFichesEcrituresTP(const TEntetePage& entete, const std::vector<TEditionFE>& items) {
    TModeleFiche modele;
    modele.titre = QStringLiteral("Aperçu avant impression des fiches d'écritures des télépaiements");
    modele.nomDocument = QStringLiteral("Fiches ecritures telepaiements");
    // Evaluated for the sheet being rendered, so a print holding several sheets shows the number
    // and date of the right one in each heading.
    modele.titreFiche = [](const report::RenderContext& c) {
        return QStringLiteral("FICHE D'ECRITURES DES TELEPAIEMENTS N° ") + c.text(QStringLiteral("FQE_NUM_FICHE")) +
               QStringLiteral(" AU ") + c.text(QStringLiteral("FQE_DATE_EDITION"));
    };
    // The two numbers of a column are its left edge and its width: each column starts where the
    // previous one ends (20 + 28 = 48, 48 + 26 = 74), up to 264 + 20 = 284. Widening one means
    // shifting those after it.
    modele.colonnes = {{"Date", "FQE_DATE_SAISIE_ENC", 0, 20},
                       {"Créance", "FQE_NUM_CREANCE", 20, 28},
                       {"N° cpte débit", "FQE_NUM_CPT_DEBIT", 48, 26},
                       {"N° cpte crédit", "FQE_NUM_CPT_CREDIT", 74, 26},
                       {"Montant", "FQE_MONTANT", 100, 30},
                       {"Référence", "FQE_REFERENCE", 130, 60},
                       {"Nom du tireur", "FQE_TIREUR", 190, 56},
                       {"N° Encais.", "NUM_ENCAIS", 246, 18},
                       {"Modif A.C.", "MODIF_AC", 264, 20}};
    modele.champsEnPlus = {QStringLiteral("NUM_ENCAIS"), QStringLiteral("MODIF_AC")};
    std::vector<TLigneFiche> lignes;
    lignes.reserve(items.size());
    for (const TEditionFE& i : items) {
        TLigneFiche l = posting::LigneFiche(i, 0);
        // Same order as `champsEnPlus`, number first. State "M" prints "Oui", any other state
        // "Non".
        l.enPlus = {QString::number(i.numeroEncaissement),
                    i.etat == QLatin1String("M") ? QStringLiteral("Oui") : QStringLiteral("Non")};
        lignes.push_back(std::move(l));
    }
    return posting::CreerEtatFicheComptable(entete, modele, lignes);
}

}  // namespace qor::ledrin::online_posting
