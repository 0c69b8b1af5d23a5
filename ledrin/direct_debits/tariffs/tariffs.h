#pragma once
// The direct-debit tariffs (TARIFS_PRELEVEMENTS): the advance a pupil of a quality and income
// category pays at each advance due date, one per establishment, quality and category. The data
// module of the window "Tarification des prélèvements": the list, the establishments, qualities and
// categories its dialog offers, and the writes, each in a transaction of its own that checks again
// what the dialog checked (the unique key for a second tariff, a locking read of the pupils for a
// deletion). No widgets.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::tariffs {

// The tariff the list stands on, kept across a refresh.
struct TCurrentIDs {
    std::int64_t TARIF_PRELEVEMENT_ID = -1;
    QString etablissement, qualite;
    int categorie = -1;
    bool categoriesRevenu = false;
    // What the list shows of it, for the dialog that opens it: the establishment's name and the
    // amount (none for a tariff the pupils import made, still to be entered).
    QString nomEtablissement;
    std::optional<Currency> montant;
    void Init() { *this = TCurrentIDs(); }
};

struct ElementTarif {
    QString code, libelle;
    int id = -1;
};

class TdmVisuTarifsPrelvts {
  public:
    TdmVisuTarifsPrelvts(TdmMain& dm, const SessionContext& ctx);

    // Columns: ETABLISSEMENT_ID, QUALITE_ELEVE_ID, QUALITE, CATEGORIE, MONTANT, PATRONYME,
    // CATEGORIE_REVENU, CATEGORIE_REVENU_ID, TARIF_PRELEVEMENT_ID, AUTO; by establishment, quality
    // code, category code. Only the establishments the user may access.
    db::Query& OuvrirListe(const QString& etablissement = QString());
    db::Query& Liste() { return *liste_; }
    // What the "Montant" column shows: empty for none, "A saisir" for an amount still to enter.
    static QString TexteMontant(bool nul, const QString& autoFlag, Currency montant);

    // The establishments taking part in direct debit and keeping general accounting that the user
    // may access: agencies first, then the others, each by identifier (code, name).
    std::vector<ElementTarif> SelectEtabs();
    // The qualities other than "9" offered for a new tariff (code, long label).
    std::vector<ElementTarif> SelectQualiteSansTarif(const QString& etablissement, bool categoriesRevenu);
    std::vector<ElementTarif> SelectQualiteSansTarifUpdate(const QString& etablissement, const QString& qualite);
    // The default category, then the establishment's own by code (id, code, label).
    std::vector<ElementTarif> SelectCategorie(const QString& etablissement);
    // The establishment uses income categories (CATEGORIE_REVENU "O").
    bool UtiliseCategories(const QString& etablissement);
    bool ExisteTarif(const QString& etablissement, const QString& qualite, int categorie);
    bool IsTarifUtilise(const TCurrentIDs& t);

    // Each in its own transaction; the message of a refusal, empty when done.
    QString InsertTarifPrelevt(const QString& etablissement, const QString& qualite, Currency montant, int categorie);
    // `charge`: the amount the window showed when it opened the tariff (none: still to be entered);
    // compared under lock with the stored one, a change by another workstation refused with 229.
    QString UpdateTarifPrelevt(const QString& etablissement, const QString& qualite, Currency montant, int categorie,
                               const std::optional<Currency>& charge);
    // Deletes the tariff unless a pupil uses it (checked under lock) and moves `courant` to the next row
    // of the list (the previous one when it was the last).
    QString DeleteTarifPrelevt(TCurrentIDs& courant);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    std::unique_ptr<db::Query> liste_;
    long long utilisateur() const;
};

}  // namespace qor::ledrin::direct_debits::tariffs
