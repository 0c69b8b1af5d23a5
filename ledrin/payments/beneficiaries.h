#pragma once
// The beneficiaries of payments and their payees: numbering of the ones the general accounts create,
// their writes, the checks the beneficiary windows make before saving or deleting, and the turnovers
// shown for a beneficiary. No operation opens or closes a transaction: the callers do.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/business_objects_payments.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "ledrin/payments/write_outcome.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

// A payment mode as the beneficiary windows list it: "id - label".
struct TModePaiementLigne {
    int id = 0;
    QString libelle;
    int classementSurPlace = 0;
    QString Texte() const { return QString::number(id) + QStringLiteral(" - ") + libelle; }
};

// An input mask (QLineEdit's syntax, every character optional) and the value's length.
struct TMasque {
    QString masque;
    int longueur = 0;
};

// How a beneficiary's detail window saves it: a creation, or the modification of the beneficiary it
// loaded with that establishment and name, and what RechercheBeneficiaire took of its row and payees
// (brought up to date by a successful save).
struct TEnregistrementBeneficiaire {
    bool creation = false;
    QString etablissementCharge, raisonChargee;
    EmpreinteEnregistrement* empreinte = nullptr;
};

// What a save of the beneficiary rewrites: its row and its payees.
LecturesEnregistrement LecturesBeneficiaire(std::int64_t id);

class TdmBeneficiaire {
  public:
    TdmBeneficiaire(TdmMain& dm, const SessionContext& ctx);

    // Saves the beneficiary and its payees as its detail window checked them, in a journalled
    // transaction of its own. A creation gets its key, its number (the establishment's next, read
    // under lock; refused with 95 when none is left) and its payees' keys. A modification locks the
    // stored row first: failed (logged, nothing written) when another user deleted it, refused with
    // 240 when another changed its establishment or name, or (with the window's `empreinte`) anything
    // of its row or its payees, since the window loaded it.
    TIssueEcriture EnregistrerBeneficiaire(TBeneficiaire& b, const TEnregistrementBeneficiaire& e);

    // The greatest of the first five digits of the establishment's numbers of origin "C"; 0 when none.
    // With `verrouiller` those rows stay locked until the end of the caller's transaction, so that two
    // creations at once cannot take the same number.
    int RetourneLastNo(const QString& etablissement, bool verrouiller = false);
    // One row; the name in capitals, a mode 0 stored as null, no RIB under SEPA; CA_ORDO not written.
    bool InsertBenef(std::int64_t id, int modePaiement, const QString& origine, const QString& etablissement,
                     const QString& numero, const QString& raisonSociale, const QString& adresse1,
                     const QString& adresse2, const QString& codePostal, const QString& ville, const QString& rib,
                     const QString& domiciliation, const QString& iban, const QString& bic, bool sepa);
    // The same rules, the name as passed; number, origin and turnover never change. False when no row
    // has this id any more (another user deleted it).
    bool UpdateBenef(std::int64_t id, int modePaiement, const QString& etablissement, const QString& raisonSociale,
                     const QString& adresse1, const QString& adresse2, const QString& codePostal,
                     const QString& ville, const QString& rib, const QString& domiciliation, const QString& iban,
                     const QString& bic, bool sepa);
    void InsertDest(const TDestinataire& d, std::int64_t beneficiaire);
    void UpdateDest(const TDestinataire& d);
    void DeleteDest(std::int64_t id);
    bool DeleteBenef(std::int64_t id);

    // The beneficiary and its payees, loaded (null when it does not exist); `empreinte` (the window
    // that will save it) receives what its save compares, read before the rest.
    std::unique_ptr<TBeneficiaire> RechercheBeneficiaire(std::int64_t id, EmpreinteEnregistrement* empreinte = nullptr);
    // The stored establishment and name of the beneficiary of that id, its row locked until the end of
    // the caller's transaction; none when another user deleted it. A number recurs across
    // establishments, so a save finds its row by id only.
    struct EtatStocke {
        QString etablissement, raisonSociale;
    };
    std::optional<EtatStocke> VerrouillerBeneficiaire(std::int64_t id);
    // Any beneficiary's id of that number, in any establishment; 0.
    std::int64_t RetourneIdBenef(const QString& numero);

    // Another beneficiary of the establishment has exactly this name.
    bool RaisonUniquePourEtab(std::int64_t id, const QString& raisonSociale, const QString& etablissement);
    // "name (town)" of the other beneficiaries of the establishment, or of the beneficiary's other
    // payees, holding this account: a RIB for the kind "R.I.B.", else an IBAN.
    QStringList BeneficiairesDeMemeRib(std::int64_t id, const QString& etablissement, const QString& compte,
                                       const QString& genre);
    QStringList DestinatairesDeMemeRib(std::int64_t destinataire, std::int64_t beneficiaire, const QString& compte,
                                       const QString& genre);
    // A payment refers to it: kind "B" a beneficiary in any way, "RIB" a beneficiary paid itself,
    // "D" a payee.
    bool ExisteEnPaiement(std::int64_t id, const QString& genre);

    // The turnovers of a beneficiary in an establishment: with the authorising officer (as received),
    // without it on the accounts of function "OPART" and on the others, and their sum.
    struct ChiffresAffaires {
        Currency avecOrdonnateur, sansOrdonnateur443, sansOrdonnateurAutres;
        Currency Global() const { return avecOrdonnateur + sansOrdonnateur443 + sansOrdonnateurAutres; }
    };
    Currency CASansOrdoPourCptes443(std::int64_t beneficiaire, const QString& etablissement);
    Currency CASansOrdoPourAutresCptes(std::int64_t beneficiaire, const QString& etablissement);
    ChiffresAffaires ChiffreAffaires(std::int64_t beneficiaire, const QString& etablissement);

    // The beneficiaries' list of establishments kept in the general accounts, 11 columns: id,
    // establishment, NUMERO, RAISON_SOCIALE, the mode's LIBELLE, DOMICILIATION, RIB, MODE_PAIEMENT_ID,
    // SEPA, BIC, IBAN. `selection` 2: those with a turnover with the authorising officer; 3: those paid
    // by manual payments; else all; `etablissement` empty for every establishment. `tri` 1 by number,
    // else by name.
    std::unique_ptr<db::Query> ExecReqGrilleVisu(const QString& etablissement, int selection, int tri);
    // The printed list, the same rows with PATRONYME, the address and the turnover; with the payees,
    // one row per payee (one for a beneficiary without any) carrying the payee's name, town, IBAN, BIC,
    // RIB, DOMICILIATION, mode and its label, SEPA.
    std::unique_ptr<db::Query> BenefPourPrint(const QString& etablissement, int selection, int tri,
                                              bool avecDestinataires);
    std::vector<TModePaiementLigne> ListeModePaiement();
    // The mode is a postal transfer (same-place class 3 or elsewhere class 4).
    bool ModePaiementTypeCCP(int modePaiement);
    // The payees' names of every beneficiary.
    QStringList ListeRaisonSociale();
    // The RIB as shown: unchanged abroad (`zone` "E") or for the mode 99, else in its four parts.
    static QString FormaterRibSelonMode(const QString& rib, int modePaiement, QChar zone);
    // The masks of the bank account edits: 30 letters or digits, or, unless abroad or mode 99 (-1: no
    // mode chosen), bank, branch, account and key; an IBAN's 34 in groups of four. The text kept is
    // the edit's reduced to its letters and digits.
    static TMasque MasqueRib(int modePaiement, QChar zone);
    static TMasque MasqueIban();

    // The list and its print keep to these establishments (the user's); never called: every one.
    void RestreindreEtablissements(QStringList etablissements) { accessibles_ = std::move(etablissements); }
    // Deletes the beneficiary and its payees in one transaction. Refused with 93 when a payment uses it
    // (or it is the miscellaneous creditors "00000A"), with 94 when another user deleted it. A failure
    // is logged and its `texte` is what the user is told (another user holding it named as such).
    TIssueEcriture SupprimerBeneficiaire(std::int64_t id);

  private:
    QString clauseSelection(const QString& etablissement, int selection, db::NamedValues& v) const;
    std::optional<QStringList> accessibles_;
    [[noreturn]] void echec(const QString& texte, const std::exception& e, const QString& operation);

    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::payments
