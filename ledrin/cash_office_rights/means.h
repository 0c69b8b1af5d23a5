#pragma once
// What the payment-means dialog reads from the base (TdmVisuMoyensReglement): the establishment's
// accounts that may carry a means of payment, with their functions and the side each is authorised
// for, the deposit accounts no other authorisation or establishment holds, what a typed RIB is in the
// base, and the account holders. It also chooses, from the authorisation's means in memory, the
// accounts the dialog offers on one side. It writes nothing: the authorisation's save does.
#include <QString>
#include <QStringList>
#include <vector>

#include "ledrin/cash_office_rights/means_checks.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class THabilVavuv;
class TMoyenReglement;
}

namespace qor::ledrin::cash_office_rights {

// An account that may carry a means: one per account and side code ("MRRRC" receipts, "MRRAV"
// advances).
struct CompteOffert {
    QString id, numero, libelle, autorisation;
    QStringList fonctions;
    bool utiliseAilleurs = false;  // a usable means of another authorisation holds it
    QString Ligne() const { return numero + QStringLiteral(" - ") + libelle; }
    bool A(const char* f) const { return fonctions.contains(QLatin1String(f)); }
    bool Depot() const { return A("DEPCC") || A("DEPTR"); }
};

struct DepotLibre {
    QString id, rib, iban, bic, libelle, teneur;
    QChar ccpTresor;
    Currency maximum;
    int teneurId = 0;
};

struct Teneur {
    int id = 0;
    QString libelle;
    bool predefini = false;  // delivered with the suite (PREDEFINI "O"): its title is not retyped
};

class TdmVisuMoyensReglement {
  public:
    explicit TdmVisuMoyensReglement(TdmMain& dm) : dm_(dm) {}
    // The establishment's accounts authorised for a side, by number, each with its functions.
    std::vector<CompteOffert> ComptesMoyens(const QString& etablissementId, long long habilitationId);
    // The deposit accounts that are neither another authorisation's nor an establishment's, by RIB.
    std::vector<DepotLibre> ComptesDepotLibres(long long habilitationId);
    // What a typed RIB is in the base for a means whose account has `fonctionDepot` ("DEPCC"/"DEPTR").
    RibConnu EtatRib(const QString& rib, long long habilitationId, const QString& fonctionDepot);
    std::vector<Teneur> Teneurs();
    // The holder of the establishment's own deposit account (0 when none).
    int TeneurEtablissement(const QString& etablissementId);

  private:
    TdmMain& dm_;
};

// The accounts offered on `cote` for the means `edite` (null in creation): those of the side not yet
// held by a usable means of the same side, no second account of a kind an authorisation holds once
// (cash and deposit per side, cheques, cards, postal), the edited means' own account, and in a mixed
// authorisation the other side's cash and deposit accounts, which the two sides may share.
std::vector<const CompteOffert*> ComptesProposes(const std::vector<CompteOffert>& comptes, const THabilVavuv& h,
                                                 const QString& cote, const TMoyenReglement* edite);

// The means of the authorisation as the checks see them (the edited one left out).
std::vector<AutreMoyen> AutresMoyens(const THabilVavuv& h, const TMoyenReglement* edite);

}  // namespace qor::ledrin::cash_office_rights
