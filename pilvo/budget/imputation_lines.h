#pragma once
// A document's split over budget lines and its overrun checks: `TUneLigneImputation` one share of the
// document on one budget line, `TImputationList` the document's lines, grouped by domain, with the
// whole-document check run before a save, and `TDepassementBudget` the reader of available credit.
//
// The whole-document check is the guard of the save and fails closed: when the credit cannot be
// read (a database error), the user is told and the document is not saved. The single-line check of
// the line dialogs stays advisory: an error there accepts the line, the document check follows.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "framework/items.h"
#include "pilvo/budget/available_credit.h"
#include "pilvo/budget/reference_data.h"
#include "platform/text/currency.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::budget {

class TUneLigneImputation : public TItemUpdatable {
  public:
    int ImputationId() const { return imputationId_; }
    int ServiceId() const { return serviceId_; }
    int DomaineId() const { return domaineId_; }
    int ActiviteId() const { return activiteId_; }
    Currency Montant() const { return montant_; }
    Currency MontantDisponible() const { return montantDisponible_; }
    Currency Disponible() const { return disponible_; }
    void SetImputationId(int v) { SetTracked(imputationId_, v); }
    void SetServiceId(int v) { SetTracked(serviceId_, v); }
    void SetDomaineId(int v) { SetTracked(domaineId_, v); }
    void SetActiviteId(int v) { SetTracked(activiteId_, v); }
    void SetMontant(Currency v) { SetTracked(montant_, v); }
    void SetMontantDisponible(Currency v) { SetTracked(montantDisponible_, v); }
    void SetDisponible(Currency v) { SetTracked(disponible_, v); }

    // Plain fields.
    int compteId = -1;      // the reference account's id for the reimputations
    int documentId = -1;    // -1: not yet stored
    QString codeService, codeDomaine, codeActivite, codeCompte;
    Currency montantReimpute, montantReverse;

    // The line's amount against the amounts of the picked levels (service credits, domain and
    // activity availability). A SPECIAL user is not tested. Advisory: an error accepts the line.
    bool ControleDisponible(const TReferenceDatas& reference, bool utilisateurSpecial) const;

    void Assign(const TItem& source) override;

  private:
    int imputationId_ = -1, serviceId_ = -1, domaineId_ = -1, activiteId_ = -1;
    Currency montant_, montantDisponible_, disponible_;
};

struct TInfoContDomaine {
    int domaineId = -1;
    QString codeDomaine;
    int premier = 0, dernier = 0;
    Currency total;
};

// Reader and tester of available credit, on the connection it is given.
class TDepassementBudget {
  public:
    enum Genre : unsigned char { Depense = 0, Recette = 1 };

    explicit TDepassementBudget(db::Connection& connexion) : connexion_(connexion) {}

    Genre genre = Depense;
    Currency creditsService;
    Currency montantDisponible;
    bool depassement = true;
    bool serviceTrouve = false;
    bool disponibleTrouve = false;

    void Reset() {
        creditsService = Currency();
        montantDisponible = Currency();
    }
    // Reads the service credits (when asked) and the availability of the service, of the service
    // and domain, or of the service, domain and activity (expense side, all accounts), or of one
    // exact budget line (revenue side). Ids below 0 mean "not chosen". Errors go to the caller.
    // Every read is a locking one (FOR UPDATE) on the service row and on the budget lines it sums:
    // it reads the last committed counters, waiting for a save still at work on them, and inside a
    // save's transaction the rows stay locked until that save ends, so two users cannot both spend
    // the same credit. The service row is always read first: two saves on one service queue there.
    void LireDisponible(int service, int domaine, int activite, int compte, bool lireService);
    bool ControleDepense(int service, int domaine, int activite, int compte, Currency montant);
    bool ControleDepenseModif(int service, int domaine, int activite, int compte, Currency montantService,
                              Currency montantLigne);

  private:
    db::Connection& connexion_;
};

// The question put to a user allowed to go past the credit: the overrun's message, then by how much
// the document goes past it, so that OK is given knowing the amount.
QString QuestionDepassement(const QString& message, Currency depassement);

class TImputationList : public TItemUpdatableList {
  public:
    explicit TImputationList(db::Connection& connexion);

    TUneLigneImputation& AddLigne();
    TUneLigneImputation& GetLigne(int index) const { return Item<TUneLigneImputation>(index); }
    Currency GetTotal() const;
    Currency TotalDomaine(int domaineId) const;
    Currency TotalActivite(int domaineId, int activiteId) const;
    bool ExisteDomaineActivite(int activiteId, int domaineId) const;
    int ChercherLigne(const QString& service, const QString& domaine, const QString& activite,
                      const QString& compte, bool ignorerCompte) const;
    void CopierVers(TImputationList& autre) const;
    // Takes the line out without destroying it: the caller owns it now.
    std::unique_ptr<TUneLigneImputation> RetirerLigne(const TUneLigneImputation& ligne);
    // Puts the line at the index and hands back the one that was there.
    std::unique_ptr<TUneLigneImputation> RemplacerLigne(int index, std::unique_ptr<TUneLigneImputation> ligne);
    void SetTypeDocument(unsigned char type);
    unsigned char TypeDocument() const { return typeDocument_; }
    void RegrouperParDomaine();
    const std::vector<TInfoContDomaine>& Groupes() const { return groupes_; }

    // True when the document must not be saved: an overrun refused (or, for a SPECIAL user, not
    // confirmed), or the credit could not be checked. Needs at least one line and the previous lines.
    // A save runs it inside its transaction, on the list's connection, at each of its attempts.
    bool ControleDepassement();

    void DoChange() {
        if (OnChange) OnChange(*this);
    }
    void Changed() { DoChange(); }

    // The lines as stored before the current edit (not owned; an empty list for a new document).
    TImputationList* lignesPrecedentes = nullptr;
    bool utilisateurSpecial = false;
    int serieId = -1;
    int comptePreselectionneId = -1;
    QString codeComptePreselectionne;
    int servicePreselectionneId = -1;
    int engagementId = -1;
    Currency montantDocument;
    bool verrouCompte = false, verrouService = false;
    std::function<void(TImputationList&)> OnChange;
    TDepassementBudget& Depassement() { return *depassement_; }

  private:
    std::vector<TInfoContDomaine> groupes_;
    std::unique_ptr<TDepassementBudget> depassement_;
    unsigned char typeDocument_ = 0;

    bool controler();
    void construireGroupes();
};

}  // namespace qor::pilvo::budget
