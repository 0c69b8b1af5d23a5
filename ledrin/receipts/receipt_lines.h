#pragma once
// What the line window of a receipt (or of a "pour ordre" receipt) reads: the receivables a line may
// settle with what is still to realise on each, counting back what the document's own stored lines
// already counted, and the liaison accounts a line may credit. It writes nothing.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/receipts/receipts.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::receipts {

// One receivable offered to a line.
struct CreanceOfferte {
    std::int64_t creanceId = 0, compteId = 0;
    QString numero, compteNumero, reference, origine, etablissementId;
    QString debiteur, adresse1, adresse2, codePostal, ville;
    QString okPourPrelever;  // "O-FRSCO" for a school fee paid by direct debit; empty otherwise
    QDate dateCreance, debutPrelev;
    int trimestreId = 0, exercice = 0;
    // The recovery order of a revenue order (origin '2'), and its external-revenue flag ('O'/'N').
    std::int64_t ordreRecouvrementId = 0;
    QString recetteExterneOrdre;
    Currency montantRealise;  // what other documents counted
    Currency montantTotal;
    Currency ResteARealiser() const { return montantTotal - montantRealise; }
    // "Créance soumise à prélèvement".
    bool SoumisePrelevement() const {
        return origine != QLatin1String("4") && okPourPrelever == QLatin1String("O-FRSCO") &&
               (!debutPrelev.isValid() || !dateCreance.isValid() || debutPrelev <= dateCreance);
    }
};

// The receivable of a line as its window shows it.
struct CreanceLigne {
    QString numero, reference, origine;
    std::int64_t versionId = 0, ordreRecouvrementId = 0;
    QString recetteExterneOrdre;  // 'O', 'N' or empty when no recovery order
};

class TdmLignesEncaissement {
  public:
    TdmLignesEncaissement(TdmMain& dm, const SessionContext& ctx);

    std::optional<CreanceLigne> RechercherDonneesDetail(std::int64_t creanceId);
    // The receivables of the establishment a line may settle: not fully realised and not used by
    // another line of the document, or the edited line's own, or one a queued deleted line was on
    // (and no other line uses). `numerosDocument`: the receivable numbers of the document's lines
    // (the edited line's included); `ligneEditee`: null for a new line. By reference, then number.
    std::vector<CreanceOfferte> RechercherDonneesDetailCreances(bool pourOrdre, std::int64_t compteId,
                                                               const std::vector<LigneEncaissement>& aSupprimer,
                                                               const QStringList& numerosDocument,
                                                               const LigneEncaissement* ligneEditee,
                                                               const QString& etablissementId);
    // The accounts of the establishment a line may credit: "ENCET" ("ENCAG" for the agency's own
    // establishment), with "TPET" ("TPAG") too for a "pour ordre" line; by number.
    std::vector<ElementListe> RechercherCompteLiaison(const QString& etablissementId, bool pourOrdre);
    bool ControlerExistanceCreance(std::int64_t ligneId);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::receipts
