// What every handover document shares: the handover under way of an establishment and the printed
// flag of each statutory document on its PASSATIONS row, the sums of ledger movements per account
// filtered by function, number prefix or authorisation, the balance rules, and the checks that compare
// developments, cash counts and inventories with the ledger.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
}
}  // namespace qor

namespace qor::ledrin::handover {

// The statutory documents and the printed flag each one sets.
enum TDocumentPassation {
    dpBalanceInactive = 0,
    dpBalanceGenerale = 1,
    dpPVCaisse = 2,
    dpPVRemise = 3,
    dpConcordance = 4,
    dpInventaire = 5,
    dpDeveloppement = 6,
    dpDeveloppementTitres = 7,
};

// The Tag a report carries for its document kind, and back (0 or 10 and more: the general balance).
int TagDuDocument(TDocumentPassation document);
TDocumentPassation DocumentDuTag(int tag);
// The header band's Tag: 0 for a handover document, 1 for an ordinary one.
int TagEntete(int occasion);
// 0 debit balance, 1 credit balance, 2 signed (debit minus credit), any other 0.
Currency CalculerSolde(int typeSolde, Currency debit, Currency credit);

// The handover under way of an establishment.
struct TPassation {
    std::int64_t passationId = 0;
    QString etablissementId;
    QChar motif;  // 'C', 'A', 'O'
    QDateTime dateRemiseService;
    QDate dateJustifInventaire, dateDevCptTitres;
    QString comptableEntrant, gradeEntrant, gradeSortant, avancement;
    // Mandate, its slip, reversal order, its slip, revenue order, its slip, cancellation, its slip.
    std::optional<int> derniers[8];
    std::optional<int> anneeAcademie, anneeCollectivite, anneeJuge, anneeEtat;
    // The printed flags: general and inactive balances, inventory, cash minutes, concordance, minutes.
    QString balanceGenerale, balanceInactive, inventaire, pvCaisse, concordance, pvRemise;
};

// How the accounts of a movement sum are chosen.
enum class TypeSelection { Compte = 0, Fonction = 1, Prefixe = 2, PasPrefixe = 3, Autorisation = 4, Tous = 5 };

// The further conditions a caller may add: a fixed list, never text.
enum class ClauseMouvements {
    Aucune,
    ValeursGenerales,  // the reference account lacks the function "VALIN"
    ValeursInactives,  // it has it
};

struct MouvementCompte {
    std::int64_t compteId = 0;
    QString numero, libelle;
    Currency debit, credit;
    bool subdivision = false;
    QString libelleReference;
    std::int64_t referenceId = 0;
    QString numeroReference;
};

// The tables whose last number the handover parameters propose and the minutes print.
enum class TableNumero {
    Mandats,              // through their slip
    OrdresReversement,
    OrdresRecettes,
    OrdresAnnulRecettes,
    OrdresPaiements,
    Bordereaux,           // by the slip kind given
};

class TdmPassationMod {
  public:
    TdmPassationMod(TdmMain& dm, const SessionContext& contexte);
    virtual ~TdmPassationMod() = default;

    TdmMain& Main() { return dm_; }
    const SessionContext& Contexte() const { return contexte_; }

    // The handover under way of the establishment (VALIDEE and PASS_GRP_TERM "N"); none when absent.
    // `verrouiller`: read under lock (inside a write's transaction).
    std::optional<TPassation> SelectionnerInfoPassation(const QString& etab, bool verrouiller = false);
    // Sets the document's flag on the establishment's handover under way (kinds 0 to 5; others nothing).
    void MajFlagEdition(TDocumentPassation document, bool edite, const QString& etab);

    // One row per account of `etab` having ledger lines, ordered by number. `origine`: only the lines
    // of that entry origin.
    std::vector<MouvementCompte> SelectionnerMouvements(TypeSelection type, const QString& etab,
                                                        const QString& valeur, const QString& origine = {},
                                                        ClauseMouvements clause = ClauseMouvements::Aucune);

    bool ExisteValeursGenerales(const QString& etab);
    bool ExisteValeursInactives(const QString& etab);
    bool ExisteComptesClasse3(const QString& etab);

    // Developments (titles: of the inactive-value title accounts).
    std::int64_t IdDeveloppement(std::int64_t compteId, bool titres);
    Currency SoldeDeveloppement(std::int64_t compteId);
    Currency MontantDeveloppementTitres(std::int64_t compteId);
    bool ControlerDeveloppement(std::int64_t compteId, const QString& etab, bool titres);
    void MajEditeDeveloppement(std::int64_t compteId, bool titres, bool edite);
    // Deletes a development's lines, then the development (title development when `titres`).
    void SupprimerDeveloppement(bool titres, std::int64_t id);
    // 1 complete, 0 complete with a case to report, -1 a development missing or disagreeing. Both
    // write EDITE "N" on a disagreeing development: the caller runs them inside its transaction.
    int ControlerDeveloppementsSoldes(const QString& etab);
    int ControlerDeveloppementsTitres(const QString& etab);

    // The cash counted for the current establishment: notes 'B', coins 'P', or both (a null char).
    Currency MontantPVCaisse(QChar billetPiece = QChar());
    // The signed balance of the "CAISS" accounts: of `etab` alone (0 for a budget annex), or of
    // every establishment of the agency that is not a budget annex.
    Currency SoldeCaisse(bool etabSeul, const QString& etab);
    Currency SoldeCaisseAgence(bool etabSeul, const QString& etab, QChar mode);
    Currency SoldeTresorerie();
    bool ControlerPVCaisse(bool etabSeul);

    Currency MontantInventaire(const QString& etab, QChar typeJustif);
    Currency MontantTotalInventaire(const QString& etab);

    // The highest NUMERO of the table for the current establishment, thirteen blanks when none.
    // `origine`: the slip kind ("MD", "RV", "RC", "AR", "OP") for TableNumero::Bordereaux.
    QString DernierNumero(TableNumero table, const QString& origine = {});

    // Whether the establishment is the agency's own.
    bool EstAgence(const QString& etab);
    int TypeStructure(const QString& etab);

  protected:
    db::Connection& connexion();
    TdmMain& dm_;
    SessionContext contexte_;

  private:
    Currency soldeFonction(const QString& etab, const QString& fonction);
};

}  // namespace qor::ledrin::handover
