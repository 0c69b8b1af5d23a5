#pragma once
// The reminder and litigation letters already edited for one receivable, read only: each step with
// its edition date, for the receivable's current, uncancelled version.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace qor {
class TdmMain;
}

namespace qor::ledrin::receivables {

struct EditionRelance {
    QDate dateEcheance;  // the version's delay, else the receivable's date
    QString etape;
    QDate dateEdition;
};

class TdmRelancesContentieux {
  public:
    explicit TdmRelancesContentieux(TdmMain& dm) : dm_(dm) {}
    // By due date then edition date; empty when none (or the receivable is cancelled).
    std::vector<EditionRelance> RelanceContentieux(std::int64_t creanceId);
    const QString& DerniereErreur() const { return erreur_; }

  private:
    TdmMain& dm_;
    QString erreur_;
};

}  // namespace qor::ledrin::receivables
