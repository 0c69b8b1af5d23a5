#pragma once
// The anticipated supply orders carried from one exercise to the next (kind "APPRO"). In exercise N
// the establishment's anticipated orders (ANTICIPE "O", and "T" those already sent) are written as
// FTRAPPRO, FAPPRO, FLAPPRO, FIBAPPRO and, for an establishment that follows public procurement,
// FMARCHES, and the orders not sent yet become "T". In exercise N+1 the set is received as received
// anticipated orders (APPROV_RECEPT with its lines and budget lines), each checked against this
// exercise's parameters: one that misses a series, supplier, recipient, message, delivery point,
// service code, article, allowed service or budget line is stored with VALIDE "N".
//
// The reception runs in one journalled transaction, serialised per establishment, that checks again
// that the establishment has no received order yet: two users receiving at once store each order
// once, the second is refused. An order whose series' numbering is full is neither stored nor its
// lines; it is named in the result.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class TdmReceptions;
}  // namespace qor

namespace qor::pilvo::supply_orders {

class Tdmapprovisionnement;

QString TypeTransfertAppro();
// The files of the set: FMARCHES.DBF too for an establishment that follows public procurement.
QStringList FichiersAppro(bool avecMarches);

// One received order line.
struct TLigneApproRecue {
    std::int64_t artId = 0;
    QString libelle, reference, unite, observ;
    Currency quantite, remise, prixunit, txTva, montant, montantHT, montantTVA, prixuttc, prixurem;
};

struct TImputationApproRecue {
    QString service, domaine, activite;
    Currency montant;
};

// One received order, as FAPPRO and its lines give it.
struct TApproRecu {
    std::int64_t approId = 0;
    int serieId = 0;
    QString numero;
    int fourId = 0, destId = 0, messId = 0, ptLivrId = 0;
    int cservId = 0;  // 0: none (or the field absent from an older set)
    QString bon, estime, emporte, paye, reference, confirme, marche;
    QDate datedit;
    std::vector<TLigneApproRecue> lignes;
    std::vector<TImputationApproRecue> imputations;
    // The checks against this exercise: empty when valid, else what is missing ("Fournisseur"...).
    QString manque;
    // The budget line (index in `imputations`) whose service or line the checks refused; -1 for none.
    int imputationRefusee = -1;
};

class TdmApprovisionnementsAnticipes {
  public:
    TdmApprovisionnementsAnticipes(TdmMain& dm, const SessionContext& session);
    ~TdmApprovisionnementsAnticipes();
    TdmApprovisionnementsAnticipes(const TdmApprovisionnementsAnticipes&) = delete;
    TdmApprovisionnementsAnticipes& operator=(const TdmApprovisionnementsAnticipes&) = delete;

    // The establishment follows public procurement (EPCP "O").
    bool SuitCommandePublique();

    // What a received order names, as this exercise knows it: the series code, the supplier's name, the
    // recipient's, delivery point's, message's and catalogue article's labels; empty for an id of 0 or less, "Inconnu"
    // (or `inconnu`) when this exercise has no such row.
    enum class ParametreRecu { Serie, Fournisseur, Destinataire, PointLivraison, Message, Article };
    QString LibelleRecu(ParametreRecu quoi, std::int64_t id, const QString& inconnu = QStringLiteral("Inconnu"));

    // ---- sending (exercise N) ----
    // Inside the caller's transaction: the set's files written into `dossier` from the anticipated
    // orders ("O" and "T"), then "O" becomes "T". Raises on any failure.
    void EcrireFichiersTransfert(const QString& dossier);
    // The sending in one journalled transaction: 0 when written, -1 on a failure (logged, rolled back,
    // the files removed).
    int Transferer(const QString& dossier);

    // ---- reception (exercise N+1) ----
    // The activity-level budget line of those codes in the establishment; -1 when there is none.
    std::int64_t GetImputationId(const QString& service, const QString& domaine, const QString& activite);
    // Inside the caller's transaction: a received order in its series, numbered after the largest
    // received number of the series; -1 (nothing inserted) when the series' numbering is full. The
    // insert is the order module's (InsererApprovisionnement), in its received mode.
    std::int64_t AjouterApprovisionnementRecep(const TApproRecu& appro, bool valide);

    struct Controle {
        QString refus;
        bool marchesPresent = false;
        bool avecCserv = false;
        std::vector<TApproRecu> appros;
    };
    // The folder page: the set of the previous exercise unzipped into the work folder, its files, its
    // establishment and exercise, at least one order; each order read and checked.
    Controle Controler(TdmReceptions& receptions, const QString& dossierTransfert, const QString& dossierTravail);

    struct Resultat {
        int recus = 0;
        QStringList seriesPleines;  // the orders left out, "<series> - <number>"
        bool messageMarches = false;
    };
    // The reception in its own journalled transactions (three attempts on a lock time-out). EQorError
    // "Les approvisionnements anticipés ont déjà été réceptionnés." when the establishment already has
    // received orders.
    Resultat Receptionner(const Controle& controle);

    // ---- reintegration (exercise N+1, the awaiting window's validation) ----
    // Inside the caller's transaction: the establishment's received copies locked first; each one
    // accepted ('O') becomes an order of the year (ANTICIPE "R", numbered in its series, its article
    // lines matched to the catalogue or added to it, its budget lines found by their codes, its market
    // split); then every received row of the establishment is deleted, 'N' and 'R' ones too. False when
    // there is no received copy any more (another user reintegrated them). A received budget line that
    // matches no budget line of this exercise, or a series whose numbering is full, raises EDBRemonter
    // naming the order; a concurrent change EDBRetenter.
    bool Parcours_appro_recept(Tdmapprovisionnement& appro, Tdmapprovisionnement& recu);

    enum class IssueValidation { Validee, DejaFaite, Arretee, Epuisee };
    struct ResultatValidation {
        IssueValidation issue = IssueValidation::Epuisee;
        QString message;  // what the window tells, warning or information
    };
    // The validation of the received orders: the reintegration committed, at most three attempts on
    // a concurrent change; rolled back on every other outcome.
    ResultatValidation ValiderAttente();

  private:
    TdmMain& dm_;
    SessionContext session_;

    // The lookups of one run, each asked once (series, suppliers, articles... repeat from order to order).
    std::map<QString, bool> existences_;
    // Fresh identifiers drawn in blocks for the orders, lines and budget lines of a reception.
    std::vector<std::int64_t> identifiants_;
    std::size_t prochainIdentifiant_ = 0;
    void tirerIdentifiants(std::size_t nombre);
    // During a reception only (its transaction holds the establishment's and the series' locks):
    // the procurement setting read once, the next number of each series numbered so far, the
    // budget lines found.
    bool enReception_ = false;
    int commandePublique_ = -1;  // -1 not read yet
    std::map<int, int> numeros_;
    std::map<QString, std::int64_t> imputations_;
    bool commandePublique();
    std::int64_t imputation(const QString& service, const QString& domaine, const QString& activite);
    std::int64_t identifiant();
    void verifier(TApproRecu& a);
    Resultat recevoir(const Controle& controle);
};

}  // namespace qor::pilvo::supply_orders

namespace qor::pilvo::supply_orders {

// The reception wizard's data module: the services above seen from the reception.
class TdmAssistRecepApproAnt : public TdmApprovisionnementsAnticipes {
  public:
    using TdmApprovisionnementsAnticipes::TdmApprovisionnementsAnticipes;
};

}  // namespace qor::pilvo::supply_orders
