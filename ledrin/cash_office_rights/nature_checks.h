#pragma once
// The OK button's checks of the receipt-nature and expense-nature dialogs, in their order (account,
// code, label, maximum), and the accounts the expense dialog offers. The checks that need the base
// (an account used by another authorisation, a code withdrawn) come as answers the dialog's data
// module gave; the one that guards the write is made again when the authorisation is saved.
#include <QString>
#include <functional>
#include <vector>

#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office_rights {

enum class GenreNature { Recette, Depense };

// An account the dialog may offer: its number and whether it holds the nature kind's authorisation.
struct CompteNature {
    QString numero;
    bool autorise = false;
};

// Another nature of the authorisation's list.
struct AutreNature {
    QString code, numeroCompte;
    bool utilisable = true, supprimee = false;
};

struct SaisieNature {
    GenreNature genre = GenreNature::Recette;
    bool ajout = true;
    QString numeroCompte, code, libelle, maximum;
    // What the nature held before this entry (empty for a new one).
    QString codeActuel, numeroCompteActuel;
};

struct ResultatNature {
    int message = 0;  // 0: accepted
    QString texte;    // a message that has no number in the catalogue
    bool Ok() const { return message == 0 && texte.isEmpty(); }
};

// `compteUtiliseAilleurs(numero)`: the account is a usable nature's of another authorisation;
// `codeSupprime(code)`: a withdrawn nature of that kind, of any authorisation, holds the code.
ResultatNature ControlerNature(const SaisieNature& s, const std::vector<CompteNature>& comptes,
                               const std::vector<AutreNature>& autres, Currency maximumAutorise,
                               const std::function<bool(const QString&)>& compteUtiliseAilleurs,
                               const std::function<bool(const QString&)>& codeSupprime);

// The expense dialog's accounts: abroad (zone "E") a service code starting with "6" keeps only the
// accounts whose number starts with it.
std::vector<CompteNature> ComptesOfferts(const std::vector<CompteNature>& comptes, const QString& zone,
                                         const QString& service);

// The base's answers for the checks above, read on the module's connection.
// An account of the establishment a nature may be posted to.
struct CompteCandidat {
    QString id, numero, libelle;
};

class TdmNaturesDepRec {
  public:
    explicit TdmNaturesDepRec(TdmMain& dm) : dm_(dm) {}
    // The establishment's accounts holding the kind's authorisation ("RRAG" receipts, "RGDEP"
    // expenses), by number.
    std::vector<CompteCandidat> ComptesAutorises(GenreNature genre, const QString& etablissementId);
    bool IsNatureSupprimee(GenreNature genre, const QString& code);
    // A usable nature of another authorisation is posted to that account of the establishment.
    bool CompteUtilise(GenreNature genre, const QString& etablissementId, const QString& numero, long long habilitationId);

  private:
    TdmMain& dm_;
};

}  // namespace qor::ledrin::cash_office_rights
