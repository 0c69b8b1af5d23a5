#pragma once
// The histories of documents that left on a printed slip: mandates (one row a liquidation), revenue
// orders, reversements (of reversement orders) and revenue-reduction orders. Read only, but for the
// number of supporting documents of one document: changing it moves the parent document's counter
// (a mandate's or a reversement order's NB_PIECES) and the running total TOTAL_NB_PIECES_ANTERIEURS
// of every later slip of the same origin and establishment, by the difference, in one transaction.
// The update locks the document before it reads its stored number, and refuses when that number is
// no longer the one the user saw: two users on one document never both move the later slips.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/paged_query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::histories {

enum class TMembre { Mandats, Recettes, Reversements, Reductions };

// One document re-read for the detail dialog.
struct TDocumentHistorique {
    std::int64_t id = -1;
    int sorte = 0;  // revenues and reductions: the source kind of the row
    QString bordereau, numero, service, compte, reference;
    int nbPieces = 0;
    Currency montant;
};

enum class IssueMaj { Sauvee, Refusee, Impossible };
struct TResultatMaj {
    IssueMaj issue = IssueMaj::Impossible;
    QString message;
};

// One line of a feuillet: the rows of the print query, in their order (service, account, ...).
struct TLigneFeuillet {
    QString codeService, libelleService, compte, libelleCompte;
    QDate date;
    QString numero, bordereau, reference;
    Currency montant, montantRejet;
    int pieces = 0;
    bool rejet = false;
    int sorte = 1;        // mandates: 1 a liquidation, 2 a certificate's issuing side, 3 its receiving side;
                          // revenues: the six kinds of the query; others 1
    int nbDocuments = 0;  // what the line adds to "NOMBRE ORDRES" (revenues, reversements, reductions)
    int nbCertificats = 0;
};

class TdmHistorique {
  public:
    TdmHistorique(TdmMain& dm, const SessionContext& session, TMembre membre);
    virtual ~TdmHistorique() = default;

    TMembre Membre() const { return membre_; }
    // The list: selection 0 everything, 1 one service (`code`: a service code for mandates, a service
    // id for the others; "-1" lists nothing).
    void DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& code);
    // Selection 1: the services offered, "code - libellé" with their identifier.
    std::vector<std::pair<QString, QString>> RemplirValeursSelection(int selection);
    // The document against the base: 2 gone, 1 its number of supporting documents is no longer
    // `nbListe`, 0 unchanged. `doc` receives what is stored.
    int InfosCourantInchangees(std::int64_t id, int sorte, int nbListe, TDocumentHistorique& doc);
    // Stores `n` as the document's number and propagates the difference; refused when the stored
    // number is no longer `nbListe` (another user changed it), impossible when the document or its
    // slip is gone or the base fails (logged).
    TResultatMaj MajNbPieces(std::int64_t id, int nbListe, int n);
    // The feuillet's rows, within the list's selection.
    std::vector<TLigneFeuillet> Edition(int selection, const QString& code);

    // For the two-workstation tests: runs between the locking read and the writes.
    void SetSondeAvantEcriture(std::function<void()> sonde) { sonde_ = std::move(sonde); }

    const QString& NomClasse() const;

  private:
    TdmMain& dm_;
    SessionContext session_;
    TMembre membre_;
    std::function<void()> sonde_;
};

class TdmHistoMandats : public TdmHistorique {
  public:
    TdmHistoMandats(TdmMain& dm, const SessionContext& session) : TdmHistorique(dm, session, TMembre::Mandats) {}
};
class TdmHistoRecettes : public TdmHistorique {
  public:
    TdmHistoRecettes(TdmMain& dm, const SessionContext& session) : TdmHistorique(dm, session, TMembre::Recettes) {}
};
class TdmHistoReversements : public TdmHistorique {
  public:
    TdmHistoReversements(TdmMain& dm, const SessionContext& session) : TdmHistorique(dm, session, TMembre::Reversements) {}
};
class TdmHistoReductions : public TdmHistorique {
  public:
    TdmHistoReductions(TdmMain& dm, const SessionContext& session) : TdmHistorique(dm, session, TMembre::Reductions) {}
};

namespace textes {
// The dialog's warning when another user changed the number meanwhile.
const QString& ModifieParAutre();
}  // namespace textes

}  // namespace qor::pilvo::histories
