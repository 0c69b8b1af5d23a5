#pragma once
// The validation of the purchase forecast: the establishment's versions as the validation window shows
// them (in preparation, the validated one, the archived ones), the lines of a version, and the
// validation itself, which turns the version in preparation into the validated one with the next
// number and archives the one it replaces.
//
// The validation re-reads, with locking reads inside its transaction, the version to validate (it must
// still be in preparation), the validated one and the numbers already given, and dates the version at
// the moment it is validated: two users validating at once, or a user working from a stale tree, never
// leave two validated versions nor give one number twice (the server's keys refuse it as well).
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"
#include "platform/db/query.h"

namespace qor::pilvo::procurement_forecast {

// One version as the tree shows it.
struct TVersionEpcp {
    std::int64_t id = -1;
    int numero = 0;
    QDate dateValidation;
    QString etat;  // "P", "V", "A"
};

enum class IssueValidation { Validee, Refusee, Echouee };

struct ResultatValidation {
    IssueValidation issue = IssueValidation::Echouee;
    int numero = 0;    // the number given, when validated
    QString message;   // why not, when refused or failed
    bool delaiDepasse = false;  // a row lock waited too long (the catalogue's message 240 first)
};

class TdmValidationEpcp : public TCDataModule {
  public:
    TdmValidationEpcp(TdmMain& dm, const SessionContext& session);
    ~TdmValidationEpcp() override;

    db::Query& qrVersions;
    db::Query& qrVersionsHistorisees;
    db::Query& qrGrilleVisu;

    // Every version of the establishment, highest number first, read on one fresh snapshot. A failure
    // is logged and raised.
    std::vector<TVersionEpcp> ConstruireArbre();
    // The versions (VERSION_EPCP_ID, ETAT, NUMERO, DATE_VALIDATION; newest first) and the archived ones.
    void DefinirVersions();
    void DefinirVersionsHistorisees();
    // The lines of a version (CATEGORIE, RUBRIQUE "CODE - LIBELLE", LIBELLE, LIBELLE_ABREGE, SEUIL_EPCP); unless `mode` is "T"
    // only those with a forecast amount.
    void DefinirRequeteGrilleVisu(std::int64_t version, const QString& mode);
    // The statement of a version's lines for the forecast statement (COLUMN1..COLUMN5, COLUMN11).
    TRequeteLignes DefinirRequeteEdition(const QString& type) const;

    // Validates the version in preparation `version` (see above); `maintenant` gives the date.
    ResultatValidation ValiderVersion(std::int64_t version,
                                      const std::function<QDate()>& maintenant = [] { return QDate::currentDate(); });

    static QString EtatTexte(const QString& etat);
    static QString NumeroTexte(int numero);

  private:
    TdmMain& main_;
    SessionContext session_;
    db::Connection& c() { return main_.MyConnection(); }
};

}  // namespace qor::pilvo::procurement_forecast
