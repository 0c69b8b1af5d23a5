#pragma once
// The recovery of the opening balances ("bilan d'entrée"): the previous year's closing balances of an
// establishment, prepared outside the suite as a zip "BILANSRT_<establishment>_<year − 1>*.zip" holding
// Etablis.DBF and Bilans.DBF, become up to four draft entries of the general journal. Each balance
// line is matched to an account of the establishment's chart through the reference chart's roots (and
// the reference that replaces a renumbered root this year, COMPTE_EX_ANT), the amounts are gathered
// per account and side, and each side of the general and inactive values is balanced on the
// establishment's account of function "BLOUV" (general) or "PCHAR" (inactive).
//
// The recovery runs once per establishment: the check that no opening line exists yet is made again
// inside the writing transaction, after the establishment's row is locked, so that two users who
// both saw the action enabled cannot both write.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

// One balance line kept for the entries: the previous year's number, the side ("C"/"D"), the amount
// and the matched account.
struct TNoeudRBE {
    QString ncmpte;
    QString solde;
    Currency montant;
    std::int64_t compteId = 0;
};
using ListeNoeudsRBE = std::vector<TNoeudRBE>;

// What a recovery gives back: an empty refusal on success (the entries written), else the text the
// window shows (nothing stored).
struct ResultatRBE {
    QString refus;
    int ecritures = 0;  // entries written
    bool avertissement = false;  // a check the user can fix (missing files, another set): a warning
};

class TdmTransfertRBE {
  public:
    static inline const QString FichierEtablis = QStringLiteral("Etablis.DBF");
    static inline const QString FichierBilans = QStringLiteral("Bilans.DBF");
    static inline const QString Reference = QStringLiteral("BILAN D'ENTREE");
    // The transfer file list of the set.
    static QStringList FichiersBilans() { return {FichierEtablis, FichierBilans}; }

    TdmTransfertRBE(TdmMain& dm, const SessionContext& ctx);

    // The zip name's beginning: "BILANSRT_" establishment "_" the year before the working year.
    QString MotifZip() const;
    // The default folder: the previous year's transfer root (the current one when the installation
    // names none) + "/TRANSF/" + establishment + "/BILANSRT".
    QString DossierParDefaut(const QString& racinePrecedente, const QString& racineCourante) const;

    void FixeFichiers(const QString& dossierTravail);
    // The first zip of the pattern in `dossierTransfert` (names in order, letter case ignored)
    // extracted into the work folder: only the set's two files, through the transfer kit, which
    // refuses a zip holding anything else (qor::ETransfertInvalide). False when there is no such zip.
    bool DezipBilans(const QString& dossierTransfert);
    bool FichiersPresents() const;
    bool ControleEtablissement() const;
    bool ControleExcercice() const;

    // The balance lines that match an account of the establishment, in file order.
    void TraitementBilanDBF(ListeNoeudsRBE& noeuds);
    // False for "890" and "863"; true when a root of the number exists for which the establishment
    // holds an account (of the root's reference, or of the reference replacing it).
    bool ControleRacineNCMPTE(const QString& numero);
    // The account the number stands for this year; no value for "###" (none or no single one).
    std::optional<std::int64_t> RecuperationCOMPTE_CG_ID(const QString& numero);
    // Writes the entries of the nodes (caller's transaction); the number of entries written.
    // EQorError when a side needs the BLOUV or PCHAR account the establishment lacks.
    int GenerationEcritureRBE(const ListeNoeudsRBE& noeuds);
    // One node per account (amounts added), accounts in ascending text order of their id.
    static ListeNoeudsRBE RegrouperParCompte(const ListeNoeudsRBE& noeuds);
    static Currency TotalMontants(const ListeNoeudsRBE& noeuds);

    // True while the establishment has no opening line on an account outside classes 5, 185, 890 and
    // 863; `verrouiller` reads the committed rows under a share lock (inside a transaction).
    bool RepriseBilansPossible(bool verrouiller = false);

    // The whole recovery after the file checks, in one journalled transaction serialised per
    // establishment: re-check, matching, entries, commit. Database errors roll back and go up.
    ResultatRBE Recuperer();
    // The same inside the caller's transaction (the establishment row locked first).
    ResultatRBE RecupererDansTransaction();

    // The whole window's run: zip, files, establishment and year checks, then Recuperer.
    ResultatRBE Executer(const QString& dossierTransfert);

  private:
    struct Racine {
        std::int64_t id = 0;
        std::optional<std::int64_t> exAnt;
    };
    struct CompteEtab {
        std::int64_t id = 0;
        QString numero;
        std::int64_t reference = 0;
    };
    void chargerPlan();
    void lirePlan();
    std::optional<std::pair<QString, Racine>> racine(const QString& numero);
    QString derniereValeur(const QString& fichier, const QString& champ) const;
    std::int64_t compteFonction(const QString& fonction);
    int creerEcriture(QChar valeurs, std::int64_t& ecriture);

    TdmMain& dm_;
    SessionContext ctx_;
    QString travail_;
    bool planCharge_ = false;
    std::map<QString, Racine> racines_;              // reference number -> root
    std::map<std::int64_t, QString> numeroReference_;  // reference id -> number
    std::map<std::int64_t, std::vector<CompteEtab>> comptes_;  // reference id -> establishment accounts
    std::map<std::int64_t, std::int64_t> referenceCompte_;   // account id -> reference id
    std::vector<std::int64_t> valin_;                // references of inactive values
};

}  // namespace qor::ledrin::budget_exchange
