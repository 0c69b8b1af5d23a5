#pragma once
// The clients of mémoires (CLIENTS_MEMOIRE), one file for every establishment. A client that some
// mémoire names (in any establishment) keeps his name and cannot be deleted. His turnover in the
// establishment: his mémoires there plus the differences of their corrections made there.
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenues {

struct TClient {
    std::int64_t id = -1;
    QString nom, adresse, codePostal, ville, telephone, telecopie, correspondant, reference, identifiant;
    bool temporaire = false, dematerialise = false;
    // Figures of the list (never stored): mémoires naming him anywhere, his turnover here (empty when
    // he has no mémoire here).
    int utilisation = 0;
    bool aChiffre = false;
    Currency chiffreAffaires;
};

struct TResultatClient {
    bool sauve = false;
    std::int64_t id = -1;
    QString message;
};

class TdmClients {
  public:
    TdmClients(TdmMain& dm, const SessionContext& session);

    // 0 every client, 1 permanent, 2 temporary; by name then id.
    // The list is read into tqGrilleVisu (CLIENT_MEMOIRE_ID first, for the list window) and Liste().
    void DefinirRequeteGrilleVisu(int selection);
    db::Query tqGrilleVisu;
    const std::vector<TClient>& Liste() const { return liste_; }
    // The printed list's rows into tqListeClients: the list's columns, selection and order.
    void PreparerEdition(int selection);
    db::Query tqListeClients;
    int courant = -1;
    std::int64_t GetIdCourant() const;
    void Positionner(std::int64_t id);
    // -1 list empty; 2 gone; 1 name, address, postal code, town or temporary flag changed; 0 equal.
    int InfosClientCourantInchangees();
    TClient Lire(std::int64_t id);

    std::int64_t AjouterClient(const TClient& c);
    void ModifierClient(const TClient& c);
    void SupprimerClient(std::int64_t id);
    bool GetNomClient(const QString& nom);
    bool ClientADesMemoires(std::int64_t id);
    Currency ChiffreAffaireClient(std::int64_t id);

    // The entry's checks in their order: empty when it may be saved. A duplicate name is a question
    // the dialog asks (see NomEnDouble), not a refusal.
    static QString ControlerSaisie(const TClient& c);
    // True when the typed name is another client's (in modification, only when it was changed).
    bool NomEnDouble(const TClient& c, const QString& nomLu);
    // When the dialog loads the client it modifies: what its save compares, under lock, with the
    // base (another workstation's change since is refused, never overwritten).
    void ChargerEmpreinte(std::int64_t id);
    TResultatClient Enregistrer(const TClient& c);
    TResultatClient Supprimer(std::int64_t id);

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::vector<TClient> liste_;
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;
};

}  // namespace qor::pilvo::revenues
