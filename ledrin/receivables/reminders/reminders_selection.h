#pragma once
// The reminders and litigation wizard's data: the receivables due for a step (friendly reminder 1,
// notice before legal action 2, authorisation 4, bailiff 5), the date a notice was sent outside
// the suite (step 3), and the steps recorded once the document was printed.
#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/receivables/reminders/reminder_prints.h"

namespace qor::ledrin::reminders {

inline constexpr int kMaxCreancesRelancees = 2000;

struct LigneRelance {
    std::int64_t creanceId = 0;
    QDate dateEcheance, dateEnvoiAvis;
    int etape = 0;  // the highest step recorded, 0 when none
    CreanceRelancee impression;
};

struct CriteresRelance {
    bool enAttente = true;  // "En attente": not printed yet for the step; else "Edité"
    int genre = 1;
    QString etablissementId, origine;
    std::int64_t compteId = 0;
    QDate debut, fin;
};

// A line of a criteria list: the value kept and the text shown.
struct ChoixCritere {
    QString valeur, texte;
};

class TdmAssistEditRelancesContentieux {
  public:
    // `etablissements`: the user's; a criterion outside them selects nothing.
    TdmAssistEditRelancesContentieux(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

    // The criteria's lists: the user's establishments kept in general accounts that take receipts
    // (agencies first, "id - name"), the receivable origins (code, label), and the establishment's
    // liaison accounts allowed for receivables (id, "number - label"; at an agency those allowed
    // there too).
    std::vector<ChoixCritere> Etablissements();
    std::vector<ChoixCritere> Origines();
    std::vector<ChoixCritere> ComptesLiaison(const QString& etablissementId);
    // Who signs the documents of an establishment and the account the debtors pay to.
    Signataire ChargerSignataire(const QString& etablissementId);
    TdmMain& Main() { return dm_; }
    const SessionContext& Contexte() const { return ctx_; }

    std::vector<LigneRelance> RechercherCreances(const CriteresRelance& c);
    // What the letters print, read again for the picked lines (in their order) so that a debtor's
    // address changed since the list was built prints as it is now; the sum due stays the listed one.
    // A line whose receivable has no live version any more (cancelled meanwhile) leaves `lignes`.
    std::vector<CreanceRelancee> RelireCreances(std::vector<LigneRelance>& lignes);
    // The date a notice before legal action was sent outside the suite: its step-3 row, made or moved.
    void MajDateEnvoiAvis(std::int64_t creanceId, QDate date);
    // Whether the establishment has the deposit account its documents tell the debtors to pay.
    bool CompteDepotDefini(const QString& etablissementId);
    // Shows the document (`imprimer` answers whether it went out), nothing for an establishment
    // without deposit account; then, for "En attente", one step
    // row per receivable (the template for step 1) in one transaction. False (nothing recorded) when
    // the print did not go out. More than kMaxCreancesRelancees receivables are refused before.
    // A step is recorded once per receivable (a unique key): a step another user recorded in the
    // meantime is left as it is, the others recorded.
    bool Editer(const CriteresRelance& c, std::int64_t lettreId, const std::vector<LigneRelance>& lignes,
                const std::function<bool()>& imprimer);
    // Runs inside the recording's transaction, between the reading of the steps already recorded and
    // the inserts (tests put another workstation's print there).
    void SetApresLecture(std::function<void()> f) { apresLecture_ = std::move(f); }

  private:
    std::function<void()> apresLecture_;
    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
};

}  // namespace qor::ledrin::reminders
