#pragma once
// The SEPA credit-transfer file of a settlement (pain.001.001.03): the lines it pays, the daily file
// counter, the transfer numbers and the file itself. Every value goes through the checks of
// sepa_values.h, every IBAN's check digits are checked and every amount must be at least one cent once
// rounded; a value that fails stops the file (EQorError, nothing written).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::settlement {

// One transfer of the file, as the settlement's lines give it.
struct TLigneVirement {
    QString codique, libelle, ibanTc;   // the deposit account's holder
    QString etablissementId;            // the line's establishment
    std::int64_t paiementId = 0, id = 0;
    int numeroVirement = 0;
    QString patronyme;                  // the line's establishment's name
    QString ibanCd;                     // the deposit account's IBAN
    QString bicDest, ibanDest, raisonDest, raisonBenef;
    QString reference;                  // 30 characters (61 for an external payment: both references)
    QString reference2;                 // an external payment's second reference, trimmed, for the papers
    Currency montant;                   // rounded to the cent: what the transfer pays
    QChar tp;                           // 'I' internal line, 'M' manual payment, 'E' external payment
    QString etabIdSup, patroSup;        // the supporting establishment of a supported one, else empty
};

// What a file needs besides its lines.
struct TEnteteVirements {
    int compteur = 1;                   // rank of the file in its day
    QDate dateReglement;
    QDateTime creation;
    int numeroReglement = 0;
    QString etablissementId, patronyme; // the settling establishment
};

class TdmReglementXML {
  public:
    // The eight characters that open every message identifier: the installation's setting
    // (CONSTANTES.IDENTIFIANT_EMETTEUR), this one when it is blank.
    static const QString kIdentifiantEmetteur;

    TdmReglementXML(TdmMain& dm, const SessionContext& ctx);

    // The lines the file pays: the deposit account's validated lines awaiting settlement (`reglement`
    // negative) or those of the settlement, on a payment account of function "PMECR", ordered by the
    // deposit account's IBAN, kind, supporting establishment, payee and beneficiary.
    std::vector<TLigneVirement> SelectPaiementsXML(int compteDepot, std::int64_t reglement);
    // How many transfers the file owes for the same selection, counted even when the deposit account
    // has no account holder (whose code and IBAN the file needs): more than SelectPaiementsXML gives
    // means the file would leave payments out.
    int NombrePaiementsDus(int compteDepot, std::int64_t reglement);

    // In the caller's transaction. The largest counter of the day, read under the installation's lock so
    // that two workstations making files at once draw distinct counters (the unique key on day and
    // counter refuses a duplicate in any case).
    int DernierIncJour(const QDate& jour);
    void MajIncJour(std::int64_t reglement, int compteur, const QDate& jour);
    // The next counter of the day, recorded on the settlement.
    int ProchainIncJour(std::int64_t reglement, const QDate& jour);
    // Numbers the lines 1..n in their order, on their own rows.
    void MajNumerosVirement(std::vector<TLigneVirement>& lignes);

    // The installation's issuer identifier.
    QString IdentifiantEmetteur();

    // Writes the file in `dossier` and returns its path. An existing file of that name is replaced by a
    // complete new one; a failed check (EQorError) or write (file::FileWriteError, a full disk
    // included) leaves no new file. Each transfer pays its amount rounded to the cent, and the control
    // sum adds those.
    static QString GenereFichierXML(const QString& dossier, const std::vector<TLigneVirement>& lignes,
                                    const TEnteteVirements& entete,
                                    const QString& emetteur = kIdentifiantEmetteur);
    // The file's bytes (the same document).
    static QByteArray DocumentXML(const std::vector<TLigneVirement>& lignes, const TEnteteVirements& entete,
                                  const QString& emetteur = kIdentifiantEmetteur);
    static QString NomFichierXML(const TEnteteVirements& entete);
    static QString MsgId(const TEnteteVirements& entete, const QString& emetteur = kIdentifiantEmetteur);

    // The whole step of a settlement's file, in the caller's transaction: its lines, its counter,
    // for a new settlement its transfer numbers, then the file under the installation's issuer
    // identifier. Empty path and nothing changed when
    // the settlement pays no line; refused when it owes transfers the file cannot carry (no account
    // holder on the deposit account).
    QString FichierReglement(int compteDepot, std::int64_t reglement, bool nouveau, const QString& dossier,
                             TEnteteVirements entete);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::settlement
