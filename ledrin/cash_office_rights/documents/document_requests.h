#pragma once
// The official documents requested for an authorisation, as the documents window lists them: each
// with its caption and state ("A" to print, "E" printed, "R" waiting for the deposit account's bank
// details, which cannot be printed yet). A document becomes printed only once the printer took it
// whole (the report's printingCompleted), never on a preview closed; the authorisation may be sent to
// the cash-office program once every request is printed.
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/cash_office_rights/documents/authorisation_sheet.h"
#include "ledrin/cash_office_rights/documents/document_texts.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office_rights {

struct DemandeDocument {
    int document = 0;
    QString libelle, etat;
    bool Imprimable() const { return etat == QLatin1String("A") || etat == QLatin1String("E"); }
};

// The caption of a document in the documents window ("Arrêté de création", "Nomination du
// régisseur "...); empty for a number outside the list.
QString LibelleDocument(int document);

// One line of the régisseurs' list: a régisseur and the authorisation he holds (closed ones too).
struct LigneRegisseur {
    std::int64_t regisseurId = 0, habilitationId = 0;
    QString nom;
};

// The authorisation the window shows: its object, type and label, whether it is closed, and whether
// it holds what its type needs (means and the natures of its sides) to be sent.
struct EnteteDocuments {
    QString objet, type, libelleType;
    bool cloturee = false, complete = false;
};

class TdmDocumentsVavuv {
  public:
    TdmDocumentsVavuv(TdmMain& dm, const SessionContext& ctx);
    // The régisseurs of the establishment's authorisations, by name.
    std::vector<LigneRegisseur> Regisseurs(const QString& etablissementId);
    // Empty when the authorisation is not one of the establishment's.
    std::optional<EnteteDocuments> Entete(std::int64_t habilitationId, const QString& etablissementId);
    // Everything the authorisation's documents print.
    DonneesDocuments Donnees(std::int64_t habilitationId);
    // What the authorisation sheet prints (surety and indemnity as the scale gives them today); none
    // when the authorisation is gone.
    std::optional<FicheHabilitation> Fiche(std::int64_t habilitationId);
    // The state labels of ETAT_DOCUMENT, by state.
    QString LibelleEtat(const QString& etat);
    // The authorisation's requests, by document number.
    std::vector<DemandeDocument> Demandes(std::int64_t habilitationId);
    // After the printer took them whole: the printable requests among `documents` become "E", in one
    // transaction; the number of requests marked.
    int MarquerImprimes(std::int64_t habilitationId, const std::vector<int>& documents);
    // Every request printed (and at least one): the sending may be offered.
    bool ToutImprime(std::int64_t habilitationId);

  private:
    TdmMain& dm_;
    std::map<QString, QString> etats_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::cash_office_rights
