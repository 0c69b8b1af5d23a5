#pragma once
// Cheque remittance slips: receipts "A éditer" wait until a run gives each waiting receipt of one
// kind a slip number, the run's date and time, the kind and the deposit account. A run reads the
// highest number and writes its receipts in one transaction, kept open until its slips were printed
// (`EditionBordereaux`); an abandoned run leaves every receipt waiting.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/exceptions.h"
#include "framework/session_context.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::slips {

// The kinds of slip, each on its tab: "CCP" and "FARPI" belong to the accounting agency, "BANC" and
// "CARTE" to one establishment.
inline const QStringList& TypesBordereau() {
    static const QStringList t{QStringLiteral("CCP"), QStringLiteral("BANC"), QStringLiteral("CARTE"),
                               QStringLiteral("FARPI")};
    return t;
}
bool TypeAgence(const QString& type);

// One parameter row as seen from one establishment whose deposit account is the row's.
struct TBordereauCheque {
    QString EtablissementId, TypeBordereau;
    std::int64_t CompteCgId = 0;
    int NbChequesMax = 0;
};

// The amount threshold by the year's metropole code: 5000 for 'M' and 'D', 50000 for 'T', none
// (0) otherwise.
Currency SeuilBordereau(QChar codeMetropole);

// The numbering of a run, apart from the base. `limite`: most receipts on one slip.
// "CCP" and "CARTE": one numbering from `plusHaut` + 1, a new slip each `limite` receipts.
std::vector<int> NumeroterCCPCarte(int plusHaut, int limite, std::size_t nombre);
// "BANC" and "FARPI", one side of the threshold, receipts by place (`ordresTri`: 1 Métropole and DOM,
// 2 TOM, 3 abroad) then number: a new slip each `limite` receipts, and when a slip of place 1 meets
// a receipt of place 2 or more. `dernier` receives the last number used (`depart` when none).
std::vector<int> NumeroterCheques(int depart, int limite, const std::vector<int>& ordresTri, int* dernier);

// The slip number as printed: the working date's year, then the number padded to four digits
// (2018 and 7: "20180007"; 2018 and 12345: "201812345").
QString NumeroBordereauImprime(int annee, int numero);

// The deposit account a slip names.
struct CoordonneesDepot {
    std::int64_t id = 0;
    QString rib, bic, iban;
};

// A tree node: an establishment (or the agency) with its runs, newest first.
struct NoeudBordereaux {
    QString etablissementId;
    std::vector<QDateTime> editions;
};

// A receipt of a node's list.
struct LigneBordereau {
    std::int64_t id = 0;
    int numero = 0, numeroBordereau = 0, seuil = 0, ordreTri = 0;
    QString agence, ville, tireur, codeMetropole, numeroCheque;
    Currency montant;
    QDateTime dateEdition;
};

// The total of one run of the kind, as the root node lists them.
struct TotalEdition {
    QString etablissementId;
    QDateTime dateEdition;
    Currency montant;
    std::int64_t compteDepotId = 0;  // the receipts' deposit account ("BANC" and "CARTE")
};

// A run's refusal shown to the user as it is.
class EBordereau : public EQorError {
  public:
    using EQorError::EQorError;
};

class TdmBordereaux {
  public:
    // `etablissementsUtilisateur`: the user's establishments (empty: no restriction); the agency's
    // slips are the agency's whoever lists them.
    TdmBordereaux(TdmMain& dm, const SessionContext& ctx, QStringList etablissementsUtilisateur = {});

    QChar CodeMetropole() const { return codeMetropole_; }
    Currency Seuil() const { return seuil_; }

    std::vector<TBordereauCheque> ChargerParametres();
    bool IsSupportFarpi();
    // The tree of one kind on a snapshot read afresh.
    std::vector<NoeudBordereaux> ConstruireArbre(const QString& type);
    // A node's receipts: `edition` null for the waiting ones. The total is their sum.
    std::vector<LigneBordereau> ChargerGrilleDetail(const QString& type, const QString& etablissementId,
                                                    const std::optional<QDateTime>& edition, Currency* total = nullptr);
    // The printed receipts of an establishment (or of the agency), newest run first.
    std::vector<LigneBordereau> ChargerGrilleEditees(const QString& type, const QString& etablissementId,
                                                     Currency* total = nullptr);
    // The runs of the kind with their totals: "BANC" and "CARTE" by deposit account's owner, then
    // newest first; "CCP" and "FARPI" by the agency, newest first. The total is their sum.
    std::vector<TotalEdition> TotauxEditions(const QString& type, Currency* total = nullptr);
    // The highest slip number of the kind for the node; 0 when none.
    int NumeroBordMax(const QString& type, const QString& etablissementId);
    // The most receipts on one slip of the kind for the node; refuses (EBordereau naming the
    // establishment) when the kind has no parameter row for it.
    int LimiteBordereau(const QString& type, const QString& etablissementId);
    // The node's deposit account; 0 when none.
    std::int64_t CompteDepot(const QString& type, const QString& etablissementId);
    // The deposit account of a slip: the node's for a first run (`edition` null), the one the run's
    // receipts were given for a reprint; nullopt when it has no RIB or could not be read (logged).
    std::optional<CoordonneesDepot> RIBBordereau(const QString& type, const QString& etablissementId,
                                                 const std::optional<QDateTime>& edition);
    // A run's receipts in print order (slip number, then place or threshold side, then number).
    std::vector<LigneBordereau> LignesImpression(const QString& type, const QString& etablissementId,
                                                 const QDateTime& edition);

    TdmMain& Main() const { return dm_; }
    const SessionContext& Session() const { return ctx_; }

  private:
    friend class EditionBordereaux;
    std::optional<CoordonneesDepot> ribBordereau(const QString& type, const QString& etablissementId,
                                                 const std::optional<QDateTime>& edition);
    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
    QChar codeMetropole_;
    Currency seuil_;

    bool droitEcriture() const;
    int numeroBordMax(const QString& type, const QString& etablissementId, bool verrou);
    // The waiting receipts of a run in numbering order, locked: (id, place).
    // The receipts of a node under `condition`, in `ordre`.
    std::vector<LigneBordereau> lignes(const QString& type, const QString& etablissementId, const QString& condition,
                                       const QString& ordre, db::NamedValues v, Currency* total);
    // " AND <column> IN (...)" over the user's establishments, empty without restriction.
    QString restriction(const QString& colonne, db::NamedValues& v) const;
    std::vector<std::pair<std::int64_t, int>> attente(const QString& type, const QString& etablissementId,
                                                      int cote);
    void affecter(const std::vector<std::int64_t>& ids, int numero, const QDateTime& edition, const QString& type,
                  std::int64_t depot);
};

// One run of one kind for one node, held in its transaction from "Editer" to "Terminer": the kind's
// parameter rows are locked first, so two runs of one kind follow each other and never give one
// number twice. Nothing is kept unless `Terminer` is called, once the slips were printed.
class EditionBordereaux {
  public:
    EditionBordereaux(TdmBordereaux& dm, const QString& type, const QString& etablissementId);
    EditionBordereaux(const EditionBordereaux&) = delete;
    EditionBordereaux& operator=(const EditionBordereaux&) = delete;

    const QDateTime& DateEdition() const { return edition_; }
    int Premier() const { return premier_; }
    int Dernier() const { return dernier_; }
    int Nombre() const { return nombre_; }
    // Commits the run.
    void Terminer();

  private:
    TdmBordereaux& dm_;
    TransactionGuard trans_;
    QDateTime edition_;
    int premier_ = 0, dernier_ = 0, nombre_ = 0;
};

}  // namespace qor::ledrin::slips
