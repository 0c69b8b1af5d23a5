#pragma once
// The transfer of a cash office's receivables (the CREANCES set: FCAREG.DBF, FLCAREG.DBF,
// CADATE.DBF): the open receivables whose account is a revenue nature of the régisseur's
// authorisation, without those collected by direct debit, written as dBase IV files and zipped into
// the cash office's transfer folder. Nothing is written to the base: a transfer can be repeated and
// always sends the current state. No widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office {

// One row of the list to send.
struct CreanceTransferee {
    std::int64_t creanceId = 0;
    QString natureRecette, origine, facture, numero, reference, debiteur, adresse1, adresse2, codePostal, ville;
    int trimestre = 0;
    QDate dateCreance;
    Currency montantTotal, montantRealise;
};

// What the CADATE record names: the authorisation, even when no receivable is sent.
struct HabilitationTransfert {
    QString etablissementId, compteHabilitation;
    QDate dateHabilitation;
    int numero = -1;
};

const QStringList& FichiersCreances();

// The realised part credited to each row of the list: it runs along the rows of one receivable
// (starting from its MONTANT_REALISE), each row taking at most its own total. What FLCAREG.DBF sends
// and what the printed list shows as already collected.
std::vector<Currency> CreditsLignes(const std::vector<CreanceTransferee>& liste);

// The printed list of what is sent, before the transfer: one line per row, the total on a
// receivable's first row only, "Reste à réaliser" the row's total less its credit; a total per
// nature and "Total établissement", each the sum of the printed lines. The rows are copied.
std::unique_ptr<report::Report> CreerListeCreances(const std::vector<CreanceTransferee>& liste, const TEntetePage& entete,
                                                   const QString& regisseur);

class TdmTransfertCreances {
  public:
    TdmTransfertCreances(TdmMain& dm, const SessionContext& ctx);

    // The user's establishments keeping receipts with a transferred receipt authorisation still open
    // (the agency first); the régisseurs of such authorisations of one establishment.
    std::vector<std::pair<QString, QString>> RechercherEtablissements();
    std::vector<std::pair<std::int64_t, QString>> RechercherRegisseurs(const QString& etablissementId);
    // The transferable receivables, direct debits not left out.
    int CompterCreances(const QString& etablissementId, std::int64_t regisseurId);
    // The list to send, by nature code, reference, then receivable.
    std::vector<CreanceTransferee> OuvrirListeCreances(const QString& etablissementId, std::int64_t regisseurId);
    std::optional<HabilitationTransfert> LireHabilitation(const QString& etablissementId, std::int64_t regisseurId);
    int GetNumeroVavuv(std::int64_t regisseurId, const QString& etablissementId);
    // True when exactly one REGIES row has that establishment and number.
    bool AMemeImplantation(const QString& etablissementId, int numero);
    // The printed list of what a transfer would send now, under the establishment's own header.
    std::unique_ptr<report::Report> ListeAvantTransfert(const QString& etablissementId, std::int64_t regisseurId,
                                                       const QString& nomRegisseur);
    // Writes the three files into the folder (each made anew).
    static void GenererFichiers(const QString& dossier, const std::vector<CreanceTransferee>& liste,
                                const HabilitationTransfert& habilitation, const QDate& dateTravail);
    // The whole transfer into `destination`: the files written in the work folder, zipped under
    // "CREANCES_<establishment>_R<n>_<yy>.zip" in place of the earlier zips of that cash office; false
    // (nothing left in the work folder) when the set could not be written or zipped.
    bool Transferer(const QString& etablissementId, std::int64_t regisseurId, const QString& dossierTravail,
                    const QString& destination);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::cash_office
