#pragma once
// The reception of the budget program's entries set (kind "ECRIT"): its eight dBase files, read from
// the work folder where the set was unzipped, become the automatic entries of general accounting
// (`OPERATIONS_BUDGETAIRES`) with the suppliers, third parties, invoices for services and external
// revenues that come with them, in one journalled transaction. While the entries are stored each is
// tied to the establishment's accounts and services, and the entries that cannot stand are rejected
// at once ("RA" with a one-letter reason).
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
class TdmReceptions;
namespace dbf {
class TQueryDBF;
}
}  // namespace qor

namespace qor::ledrin::budget_exchange {

// The files of an entries set, in the order they are written.
const QStringList& FichiersEcritures();

struct EnteteTransfert {
    QString etsnum;  // the sending establishment
    int exercice = 0;
    int numero = 0;
    QDate date;
};

// What a reception did, for its last page.
struct BilanReception {
    int ecritures = 0;
    int rejetees = 0;              // rejected on reception ("RA")
    int fournisseurs = 0;          // supplier rows of the set
    int coordonneesModifiees = 0;  // known suppliers and third parties whose bank details the set changed
    bool zipMarque = false;        // the flagged zip took the received one's place
};

class TdmRecepEcritures {
  public:
    // Origin of the entries sets in RECEPTIONS.
    static const QString kOrigine;
    // Texts the wizard keeps as they are when a reception fails.
    static const QString kAutreUtilisateur;  // "Un autre utilisateur est en train d'effectuer la réception."
    static const QString kMarquageImpossible;  // "Marquage du transfert impossible."

    TdmRecepEcritures(TdmMain& dm, const SessionContext& ctx);
    ~TdmRecepEcritures();
    TdmRecepEcritures(const TdmRecepEcritures&) = delete;
    TdmRecepEcritures& operator=(const TdmRecepEcritures&) = delete;

    const SessionContext& Contexte() const { return ctx_; }

    // ---- before the reception ----
    bool ExisteEcrituresEnAttente();
    bool ExisteRejetsNonTranferes();
    // Points every set query at the work folder.
    void FixeCheminDBF(const QString& dossier);
    const QString& CheminDBF() const { return dossier_; }
    // Reads EXERCICE and NUMERO; keeps the number and date for the reception and the report.
    EnteteTransfert LireEnteteTransfert();
    const EnteteTransfert& Entete() const { return entete_; }
    bool TransfertDejaReceptionne(int numero);
    // The greatest number received from the budget program; 0 when none.
    int TransfertPrecedent();
    bool ExisteEcritures();
    // The agency's standing choice of paying received mandates by treasury disk.
    bool DisquetteBDF();
    void MajDisquetteBDF(const QString& lettre);

    // The folder page's warning: "Il reste des écritures en attente non traitées et des rejets non
    // transférés." or either half; empty when there is neither.
    QString Avertissement();
    // The disk choice of the check page, by the installation's zone and the kind of base.
    struct ChoixDisquette {
        bool visible = true;
        bool coche = false;
    };
    ChoixDisquette ChoixDisquetteTresor();

    // The entries of the set in file order (for the check report).
    std::unique_ptr<dbf::TQueryDBF> LireEcrituresDuFichier();

    // The checks of the first page, in order: the one zip of the kind in the transfer folder, unzipped
    // into the work folder (exactly the set's files, each a sound dBase table with the fields read);
    // the set's establishment, year and number. `refus` tells why the set cannot be received;
    // `question` asks whether to receive a set out of order.
    struct ControleTransfert {
        QString refus;
        QString question;
    };
    ControleTransfert OuvrirTransfert(TdmReceptions& receptions, const QString& dossierTransfert,
                                      const QString& dossierTravail);
    // The received zip OuvrirTransfert found.
    const QString& Zip() const { return zip_; }

    // ---- the reception ----
    struct Options {
        bool disquette = false;         // pay the mandates by treasury disk
        bool changerDisquette = false;  // write the choice to the agency
        // Run first inside the reception's transaction (tests let another workstation work meanwhile).
        std::function<void()> auDebut;
    };
    // The whole reception in one transaction: the RECEPTIONS row, the storing steps below, the flag in
    // the work copy of TRECRI and the flagged copy of the zip, then the commit; the flagged copy takes
    // the zip's place only once committed. On failure nothing is stored, the zip stays as received,
    // and an EQorError is raised whose text is "Erreur lors de la réception." unless it tells a
    // concurrent reception or a flagging failure.
    BilanReception Receptionner(TdmReceptions& receptions, const Options& options);

    // ---- the storing steps (inside the reception's transaction) ----
    // The current reception.
    std::int64_t Reception() const { return receptionId_; }
    void creFournisseur();
    void creTier();
    void creEcritures(const QString& lettreDisquette);
    void creMemoires();
    void creRecettesExternes();
    const BilanReception& Bilan() const { return bilan_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QString dossier_;
    QString zip_;
    EnteteTransfert entete_;
    std::int64_t receptionId_ = 0;
    BilanReception bilan_;
    // The mandates' payment account, searched once per reception.
    std::optional<std::optional<std::int64_t>> comptePMECR_;
    // Services registered in this reception: "use|code".
    QStringList servicesVus_;
    // What the resolution reads of the charts, read once per reception (the charts do not change
    // while it runs).
    struct Plans;
    std::unique_ptr<Plans> plans_;
    // New identifiers drawn in one block.
    std::vector<std::int64_t> identifiants(int n);

    std::unique_ptr<dbf::TQueryDBF> ouvrir(const QString& fichier);
    // Whether an operation of the establishment meets the condition (a constant of this class); a failed
    // read is logged where it happened and passed on.
    bool existeOperation(const QString& condition, const QString& ou);
    void noterChangementsBancaires(const QString& qui, const QStringList& colonnes, const QStringList& anciennes,
                                   const QStringList& nouvelles);

    // Resolution and automatic rejection (entries_resolution.cpp).
    void ControleService(const QString& code, const QString& servcode, const QString& chags);
    void PasseResolution();
    void ControleCompteNature(const QString& ncmpte, std::optional<long long> fanum, const QString& code);
    bool numeroDeReference(const QString& numero);
    void ControlePieceOrigine(std::int64_t id, const QString& code, std::optional<long long> fantnum,
                              std::optional<std::int64_t>& liaison);
    std::optional<std::int64_t> CompteLiaison(const QString& code, const QString& c543, const QString& ncmpte);
    std::optional<std::int64_t> ComptePaiement(const QString& code, const QString& servcode, const QString& typdao,
                                               const QString& etsnum, const QString& fgnum, const QString& ftrsoc,
                                               const QString& c543);
    void DrapeauxPaiement(const QString& lettreDisquette);
    void ControleLignesExtourne();
    void ControleRecettesExternes(const std::vector<std::pair<std::int64_t, std::int64_t>>& lignes);
    void Rejeter(std::int64_t id, const QString& raison);
    std::optional<std::int64_t> compteNumero(const QString& etablissement, const QString& numero);
    std::optional<std::int64_t> liaisonNumero(const QString& numero);
    std::optional<std::int64_t> compteFonctionUnique(const QString& fonction, bool mouvementes);
    QString etablissementSupport();
};

}  // namespace qor::ledrin::budget_exchange
