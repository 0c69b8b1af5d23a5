// The history of the receivables sent to the online-payment service: each version sent with the
// transfer that last carried it (every transfer when the selection is on a transfer), narrowed by
// establishment, liaison account, transfer, reference, debtor, pupil, settlement or an advanced
// selection ("HISTOENC"); a receivable's detail with every transfer of its versions; the print. It
// only reads: lists start from the latest committed data, every chosen or typed value is a bound
// parameter, and nothing of an establishment the user may not access is listed or offered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "framework/advanced_selection.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::transfer_history {

enum SelectionTP {
    stTout = 0,
    stEtablissement,
    stCompteLiaison,
    stTransfert,
    stReference,
    stResponsable,
    stEleve,
    stSoldees,
    stAvancee
};
QStringList LibellesSelections();
QStringList LibellesTris();
// "ELEVE", "RECETTE", "REVERSEMENT", "RECETTE EXTERNE", "RECETTE MEMOIRE"; empty otherwise.
QString LibelleOrigine(const QString& code);

struct CriteresHistoTP {
    int selection = stTout;
    QString valeur;         // the search value: an establishment, an account or transfer id, a text, "Oui"/"Non"
    QString etablissement;  // the establishment chosen with an account or a transfer
    int tri = 0;
    ConditionList conditions;  // the advanced selection
};

struct LigneHistoTP {
    std::int64_t creanceId = 0, versionId = 0, transfertId = 0;
    QString numero, etablissement, origine, numeroCompte, reference, debiteur, transfert;
    Currency montantTotal, resteARealiser;
    QString numeroEleve, nature, anneeScolaire, origineCode;
    int constatation = 0, trimestre = 0;
};

struct ElementRecherche {
    QString valeur, texte;
};

struct DetailCreanceTP {
    std::int64_t creanceId = 0;
    QString numero, anneeScolaire, origine, etablissement, compte, reference, division, numeroEleve, nature;
    int trimestre = 0, constatation = 0;
    Currency montantTotal, resteARealiser;
    QDateTime datePaiement;
    QString debiteur, adresse1, adresse2, codePostal, ville;
    bool prelevement = false;  // "Prélèvement automatique"
};

struct TransfertVersionTP {
    int numero = 0;
    QDateTime date;  // the send's working date and time of day
    Currency montant, resteARealiser;
    int constatation = 0;
    QDate datePaiement;
    QString prelevement, nature;
};

class TdmHistoCreancesTP {
  public:
    TdmHistoCreancesTP(TdmMain& dm, const SessionContext& ctx);

    // The list a page at a time, for the window.
    db::PagedQuery& OuvrirListe(const CriteresHistoTP& criteres);
    // The same rows read whole (print, tests) and their totals' sum.
    std::vector<LigneHistoTP> Lignes(const CriteresHistoTP& criteres, Currency* total = nullptr);

    // ---- search lists, kept to the user's establishments ----
    std::vector<ElementRecherche> RechercherListeEtabsTP();
    std::vector<ElementRecherche> RechercherListeEtabsTPTransfert();
    std::vector<ElementRecherche> RechercherListeCptesLiaisonTP(const QString& etablissement);
    std::vector<ElementRecherche> RechercherListeTransfertsTP(const QString& etablissement);
    // The distinct references (stReference), debtors (stResponsable) or pupils (stEleve) sent.
    QStringList RechercherListeReferences(int selection);

    std::optional<DetailCreanceTP> RechercheCreanceTP(std::int64_t creanceId);
    std::vector<TransfertVersionTP> RechercherVersionsCreance(std::int64_t creanceId);

    // The advanced selection "HISTOENC": its criteria (value lists kept to the user's
    // establishments) and operators.
    const CritereList& Criteres() const { return criteres_; }
    const OperateurList& Operateurs() const { return operateurs_; }
    // The readable conditions, for the print.
    QString LibelleSelection(const ConditionList& conditions) const;

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    CritereList criteres_;
    OperateurList operateurs_;
    std::unique_ptr<db::PagedQuery> liste_;
    QString requete(const CriteresHistoTP& c, db::NamedValues& v) const;
    QString acces() const;
};

std::vector<db::OrderKey> OrdreTri(int tri);

// "HISTORIQUE DES TRANSFERTS DE CREANCES" over the rows; `sousTitre` the selection's subtitle, or
// with `avancee` "Sélection avancée :" and the readable conditions.
std::unique_ptr<report::Report> CreerEtatHistoCreancesTP(const TEntetePage& entete, const std::vector<LigneHistoTP>& lignes,
                                                         const QString& sousTitre, bool avancee, Currency total);

}  // namespace qor::ledrin::transfer_history
