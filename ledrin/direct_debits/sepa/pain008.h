#pragma once
// The SEPA Core direct-debit file of one sequence of a run (pain.008.001.02): one group header, one
// payment-information block, one transaction per line. Every value goes through the checks of
// ledrin/payments/sepa_values.h; a value that fails stops the document (EQorError naming the debtor
// or the establishment and the field) and nothing is written. The file itself is written by the run's execution (run_execution.h).
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "framework/session_context.h"
#include "ledrin/direct_debits/run/records.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::sepa {

// What an amendment of a line carries.
struct ModificationsMandat {
    bool creancier = false, iban = false, bic = false;
    QString creancierPrecedent, ibanPrecedent, bicPrecedent;
    bool changementBanque = false;
    // The indicator: some change, but a BIC corrected within the same French bank is none.
    bool Indicateur() const { return creancier || iban || (bic && changementBanque); }
};

class TdmPrelevementXML {
  public:
    TdmPrelevementXML(TdmMain& dm, const SessionContext& ctx);

    // "200475AC-DFT-SDD-" + yy + day of the year + "-" + the day's file counter + "-F" + the first 7
    // characters of the remitting establishment's code: 35 characters with an 8-character code.
    static QString MsgId(const QDateTime& creation, int compteur, const QString& remettant);
    // "Prelev_FRST_<code>_yyyyMMdd.xml" ("/", " " and ":" removed); a counter above 1 is added as
    // "_nnn" before the extension, so that a second file of the day never takes the first one's name.
    static QString NomFichier(const QString& libelle, const QString& remettant, const QDate& jour, int rang = 1);

    // The mandate's signature date; invalid when none.
    QDate GetDateSignature(std::int64_t mandatId);
    // The changes since the line's previous collection `precedent` (-1: none).
    ModificationsMandat GetModificationsMandat(std::int64_t precedent, const QString& bic, const QString& iban,
                                               const QString& creancier);

    // A line to collect holds for a bank: a sequence, an amount to the cent above zero, a mandate
    // reference, a holder name left after the SEPA character filter, an IBAN with its check digits and
    // a BIC. A refusal (EQorError) names the debtor and the field. The run checks every line with it
    // before it writes anything; the document checks them again.
    static void ControlerLigne(const run::TLigneDebiteur& ligne);
    // The document of one sequence. `compteur`: the day's file counter of its message identifier.
    QByteArray DocumentXML(const run::TSequence& sequence, const run::TEtabAPrelever& creancier,
                           const QDate& reglement, const QDate& echeance, const QDateTime& creation, int compteur);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::direct_debits::sepa
