// The application parameters' writes: the current user's own password, stored as the suite's salted
// one-way hash in one transaction, and the stored hash the dialog checks a typed password against.
#pragma once

#include <QString>

namespace qor {
class TdmMain;
}

namespace qor::ledrin::parameters {

class TdmParamAppli {
  public:
    explicit TdmParamAppli(TdmMain& dm) : dm_(dm) {}

    // The user's stored hash; empty when he has none or the row is gone.
    QString MotDePasseStocke(int utilisateurId);
    // Stores the hash of `nouveau` (trimmed, at most kLongueurMaxMotDePasse characters: a longer
    // one is refused by an exception, never cut) for the user, in its own transaction; returns the
    // hash stored. Raises on any failure, nothing written.
    QString MajMotPasse(int utilisateurId, const QString& nouveau);

  private:
    TdmMain& dm_;
};

}  // namespace qor::ledrin::parameters
