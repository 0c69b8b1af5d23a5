#pragma once
// The OK button's checks of the receipt-nature and expense-nature dialogs, in their order (account,
// code, label, maximum), and the accounts the expense dialog offers. The checks that need the base
// (an account a saved nature of the authorisation already uses, a code withdrawn) come as answers the
// dialog's data module gave; the widths are checked again when the authorisation is saved.
#include <QString>
#include <functional>
#include <vector>

#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office_rights {

enum class GenreNature { Recette, Depense };

// A nature's code and label as the cash office receives them (the HABILREG set's fields).
inline constexpr int kLongueurCodeNature = 7;
inline constexpr int kLongueurLibelleNature = 30;
// Why a code or label is too long for them, in the user's words; empty when both fit.
QString RefusLongueurNature(const QString& code, const QString& libelle);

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

// The field of the nature dialog a refusal sends the user back to.
enum class ChampNature { Aucun, Compte, Code, Libelle, Maximum };

struct ResultatNature {
    int message = 0;  // 0: accepted
    QString texte;    // a message that has no number in the catalogue
    ChampNature champ = ChampNature::Aucun;
    bool Ok() const { return message == 0 && texte.isEmpty(); }
};

// `compteUtiliseAilleurs(numero)`: the account is already a usable nature's of the authorisation as
// saved (another authorisation may post its natures to the same account);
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
    // Exactly one usable nature of the authorisation, as saved, is posted to that account of the
    // establishment (a new authorisation: -1, none).
    bool CompteUtilise(GenreNature genre, const QString& etablissementId, const QString& numero, long long habilitationId);

  private:
    TdmMain& dm_;
};

}  // namespace qor::ledrin::cash_office_rights
