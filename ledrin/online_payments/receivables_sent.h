// The receivables families may pay online, sent to the exchange service: the selection of one
// establishment's qualifying receivables, the "qor-creances" document, and the send recorded as a
// transfer of origin 'TP' committed only once the service has reported the task "REUSSI".
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "framework/session_context.h"
#include "ledrin/online_payments/synchro.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::online_payments {

// Amounts as the service reads them: shortest decimal form, French comma, whatever the locale.
QString MontantTP(Currency montant);

struct CreanceTP {
    std::int64_t creanceId = 0, versionId = 0, compteId = 0;
    QString etablissementId, numero, numeroEleve, anneeScolaire, reference, debiteur, patronyme, numeroCompte, objet,
        origine;
    std::optional<int> constatation, trimestre, exercice;
    Currency montantTotal, montantRealise, montantReste;
    std::optional<Currency> montantTP;  // online payments recorded under its number, none when absent
    QDate dateCreance, limite;
    bool fraisScolaires() const { return objet == QLatin1String("Frais Scolaires"); }
};

// An establishment a wizard offers: "ETABLISSEMENT_ID - PATRONYME" as the combo shows it.
struct EtablissementTP {
    QString id, patronyme;
    QString Libelle() const { return id + QStringLiteral(" - ") + patronyme; }
};

// The establishments `utilisateurId` may open that use online payment: for the send, those that
// keep general accounts; for the reception, those that are not an annex with separate accounts.
// Ordered by identifier.
enum class UsageTP { Envoi, Reception };
std::vector<EtablissementTP> EtablissementsTP(TdmMain& dm, int utilisateurId, UsageTP usage);

struct ResultatEnvoi {
    bool succes = false;
    QString erreur;   // shown to the user on a failed send
    int numero = 0;   // the transfer's number once recorded
    int creances = 0;
};

class TdmCreancesTP {
public:
    TdmCreancesTP(TdmMain& dm, const SessionContext& contexte, const TSynchroParams& params);

    std::vector<CreanceTP> Creances(const QString& etablissement);
    int CompterCreances(const QString& etablissement);
    bool ExisteCreancesTPEnAttente();

    bool DateInferieureTrim1();
    bool isPelevement(const QString& etablissement);
    bool CreanceSoumisePrelev(const QString& etablissement, bool fraisScolaires, std::int64_t creanceId);
    // The receivable's school year; a present year that is not a number raises.
    int AnneeScolaireCreance(const CreanceTP& c);

    // The document's lines, for `creances` of `etablissement`, stamped `horodatage`.
    QStringList Document(const QString& etablissement, const std::vector<CreanceTP>& creances,
                         const QDateTime& horodatage);

    // Builds, records and sends. `progres`(position, maximum, label) and `pendant` (window events
    // while the worker runs) may be empty. `avantEnvoi` runs once the transfer rows are written, just
    // before the exchange starts (tests hold a second user there).
    ResultatEnvoi TransfertXML(const QString& etablissement,
                               const std::function<void(int, int, const QString&)>& progres = {},
                               const std::function<void()>& pendant = {},
                               const std::function<void()>& avantEnvoi = {});

    // Set when the window waiting for the exchange is closed: the exchange stops at once.
    std::atomic<bool> arret{false};
    TSynchroDelais delais;
    const TSynchroParams& Params() const { return params_; }

private:
    TdmMain& dm_;
    SessionContext contexte_;
    TSynchroParams params_;
    // The direct-debit switch of one establishment, read once per document.
    std::optional<std::pair<QString, bool>> prelevement_;
    bool Prelevement(const QString& etablissement);
};

}  // namespace qor::ledrin::online_payments
