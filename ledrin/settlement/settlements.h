#pragma once
// The settlements: per deposit account, the validated payments that the settlement pays by transfer
// (not deferred, not pour ordre, on a payment account of function "PMTD" for internal lines and manual
// payments) gathered under a number counted per establishment owning the account, and stamped with it.
// The tree of settlements, the detail reads, the checks made before a settlement, the Banque de France
// calendar and the run itself, in one journalled transaction.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class TransactionGuard;
}

namespace qor::ledrin::settlement {
struct TLigneVirement;
}

namespace qor::ledrin::settlement {

struct TNoeudReglement {
    std::int64_t reglementId = -1;  // -1: the payments awaiting settlement
    QDateTime date;
    int numero = -1;
    int compteDepotId = 0;
    QString Texte() const;
};

struct TNoeudEtablissement {
    QString etablissementId;
    int dernierNumero = 0;
    std::vector<TNoeudReglement> reglements;  // "en attente" first, then by number descending
};

// What the settlement documents print of the deposit account, its holder, the establishment and
// the agency's postal account, right-trimmed. The 23-character RIBs are the stored ones without
// their separators (abroad: as stored).
struct TContexteBDF {
    QString guichet, remettant, rib, rib23, iban, libelle, compensation;
    QString teneurLibelle, teneurIban, teneurCodique;
    QString etablissementId, patronyme, patronymeAbrege;
    QString comptable, telephone, email, libelleComptable;  // the accounting officer's
    QString ccpRib, ccpRib23, ccpLibelle, ccpEmetteur;
};

// One payment of the bank file as the slips and transfer orders show it, with the class it is
// settled in.
struct TRgltBRE {
    QString origine, etablissementId, patronyme, patronymeAbrege, numeroMandat;
    int classementSurPlace = 0, classementExterne = 0, classement = 0;
    QString libelleSurPlace, libelleExterne, libelleClassement;
    QString beneficiaire, destinataire, rib, domiciliation, ville, reference, reference2, bic, iban;
    Currency montant;
};

// A payment of the lists the bank file does not carry (Treasury cheques, transfers abroad or outside
// SEPA, payments on an account that is not a Treasury one), with its payment account.
struct TLigneListe {
    QString etablissementId, patronyme, reference, rib, destinataire, origine;
    Currency montant;
    std::int64_t compteId = 0;
    QString compteNumero, compteLibelle, beneficiaire, modeLibelle, bic, iban;
    std::int64_t cle = 0;
};

// A payment of the slip of other payments: paid outside the file and outside the bank classes
// (a mode of class 2, a replenishment or an outside payment without bank account).
struct TAutrePaiement {
    QString etablissementId, patronyme, reference, reference2, beneficiaire, origine, bic, iban;
    Currency montant;
    std::int64_t cle = 0;
};

// A payment of a settlement's node (or of the awaiting ones), as the window's grid and its list show
// it; with its settlement for an establishment's node.
struct TLigneDetailReglement {
    QString etablissementId, patronyme, compteNumero, compteLibelle, reference, destinataire, beneficiaire;
    QString rib, domiciliation, iban, bic, sepa;
    int modePaiement = 0;
    int numeroVirement = 0;  // 0: none
    int reglementNumero = 0;
    QDateTime date;
    Currency montant;
};

// A settlement of the list of all settlements.
struct TReglementListe {
    QString etablissementId;
    int numero = 0;
    QDateTime date;
};

// How a settlement pays: the SEPA credit-transfer file, the Banque de France 240-character file, or
// paper orders only (no file).
enum class TModeReglement { Sepa, Bdf, Papier };

struct TDemandeReglement {
    int compteDepot = 0;
    std::int64_t reglement = -1;  // a redo: the settlement's id and number; -1 a new settlement
    int numero = 0;
    TModeReglement mode = TModeReglement::Sepa;
    QDate presentation;
    QString dossier;  // where the file goes (file modes)
};

class TdmReglement {
  public:
    TdmReglement(TdmMain& dm, const SessionContext& ctx);
    ~TdmReglement();

    // The agency's deposit account (the current establishment's), then each establishment owning its
    // own account, by code; an establishment with neither settlement nor awaiting payment has no node.
    std::vector<TNoeudEtablissement> ConstruireArbre();
    // The awaiting payments of a deposit account (-1) or those of a settlement: rows and total.
    struct Detail {
        int lignes = 0;
        Currency total;
    };
    Detail VisuDetailReglement(int compteDepot, std::int64_t reglement);
    // The validated payments awaiting settlement of the agency's establishments that a settlement
    // cannot pay as they stand, by establishment, with what is missing (the first of: a deposit
    // account, its account holder, the holder's codique and IBAN, the account's Banque de France
    // branch and remitter codes).
    struct Ecartes {
        QString etablissementId, patronyme, raison;
        int nombre = 0;
        Currency total;
    };
    std::vector<Ecartes> PaiementsEcartes();
    // "0750002B COLLEGE X : 2 paiements (150.00) : ..." one line each; '' when none.
    QString TexteEcartes(const std::vector<Ecartes>& ecartes) const;
    // The payments settled by the settlements of the deposit accounts the establishment owns.
    Detail VisuDetailEtablissement(const QString& etablissement);
    // The rows of the same: by establishment, payment account, reference.
    std::vector<TLigneDetailReglement> LignesReglement(int compteDepot, std::int64_t reglement);
    std::vector<TLigneDetailReglement> LignesEtablissement(const QString& etablissement);
    // Every settlement, by owner then number descending.
    std::vector<TReglementListe> VisuReglements();

    // The installation's zone letter and whether it settles in SEPA.
    QChar Zone() const { return ctx_.codeMetropole; }
    bool NomenclatureReference() const { return ctx_.nomenclatureReference; }
    bool InstallationSepa();

    // The checks before a settlement. A read that fails stops the settlement (EQorError: message 196,
    // or 240 when it waited past another workstation's lock).
    // `verrouiller`: inside the settlement's transaction, the manual payments read are locked until it
    // ends, so that none validated meanwhile escapes the check.
    bool ExisteOrdreNonEdite(int compteDepot, bool verrouiller = false);
    bool ExistePtsAttenteValidation(int compteDepot);
    bool InfoTeneurOK(const QString& etablissement);
    // A payment to settle (any deposit account) whose mode lacks one of its two settlement classes.
    bool ExisteClassRgltVide();
    // A payment to settle (-1, any deposit account) or of the settlement, of a postal-transfer mode.
    bool ExisteRgltCCP(std::int64_t reglement);
    // Loads the documents' context (Contexte()). Kind 1: the Banque de France branch and remitter codes
    // are given (or the installation works in SEPA); kind 2: also the agency's postal account. False,
    // logged, when the read fails.
    bool InfoBDFOK(int genre, int compteDepot, const QString& etablissement);
    const TContexteBDF& Contexte() const { return contexte_; }
    bool ReglAvantSEPA(std::int64_t reglement);
    // 'O' open, 'F' closed (also for a day without a row), 'I' not known.
    QChar StatutCalendrierBDF(const QDate& date);

    // In the caller's transaction: the owner's last number read under lock, the settlement inserted
    // with the next one; its id and number.
    struct Reglement {
        std::int64_t id = 0;
        int numero = 0;
    };
    Reglement CreerReglement(int compteDepot, const QDateTime& date);
    int MajLignesPaiements(std::int64_t reglement, int compteDepot);
    int MajPaiementsManuels(std::int64_t reglement, int compteDepot);
    int MajPaiementsExternes(std::int64_t reglement, int compteDepot);

    // A new settlement of the deposit account: the checks, then, in one journalled transaction, the
    // payment orders' check again under lock, the settlement and the stamping of its payments,
    // committed. EQorError with the text to show.
    Reglement Executer(int compteDepot);

    // The checks of the presentation date and of the folder (`dossier` null: paper orders, not
    // asked): the text to show, empty when they pass. The folder is never emptied.
    QString ControleDateDossier(const QDate& date, const QString& dossier, bool sepa);

    // The settlement run, in one journalled transaction held from the documents to "Terminer":
    // DebuterReglement creates a new settlement with the next number (read under lock, so that the
    // documents print the number that is stored) and stamps its payments (a redo keeps its own);
    // TerminerReglement writes its file under a temporary name in the chosen folder, commits, and only
    // then renames the file to its own name, so that a failed commit leaves no file. A folder missing
    // at that moment refuses the run. EQorError with the text to show, nothing stored (the transaction
    // rolled back). When the rename fails after the commit, `avertissement` says so: the settlement
    // stands and may be redone to write its file again.
    struct Issue {
        Reglement reglement;
        QString fichier;
        QString avertissement;
    };
    void DebuterReglement(const TDemandeReglement& demande);
    // Runs between the checks DebuterReglement makes before its transaction and that transaction
    // (tests let another workstation write there).
    std::function<void()> apresControles;
    bool ReglementEnCours() const { return transaction_ != nullptr; }
    const Reglement& ReglementCourant() const { return courant_; }
    void AnnulerReglement();
    Issue TerminerReglement(const QDate& presentation, const QString& dossier);
    Issue ExecuterReglement(const TDemandeReglement& demande);

    // The payments of the bank file: the deposit account's due ones (`reglement` -1) or the
    // settlement's, on an account of function "PMECR" (`fichier`) or "RGLMT" (paper orders); 20
    // columns: PATRONYME, PATRONYME_ABREGE, reference, second reference, MONTANT, RIB, DOMICILIATION,
    // payee, ORIGINE_ID, the mode's two classes, ETABLISSEMENT_ID, REFECRIT, payee's town,
    // beneficiary, the two classes' labels, the row's key, BIC, IBAN; by reference, amount, RIB.
    std::unique_ptr<db::Query> SelectPaiementsDisquette(int compteDepot, std::int64_t reglement, bool fichier);
    // The other payments of the deposit account's due ones (`reglement` -1) or of the settlement, on
    // an account of function "PMECR" (`fichier`) or "RGLMT": every line with its own amount, two
    // equal lines of a split mandate kept apart, so that the slip totals what it pays; by reference,
    // amount, key.
    std::vector<TAutrePaiement> SelectAutresPaiements(int compteDepot, std::int64_t reglement, bool fichier);
    // The lists beside the bank file, by establishment, payment account and key; a payment the bank
    // file (or the paper orders) carries is never also in them. Treasury cheques: a mode of class 8,
    // account "PMECR"; abroad (outside SEPA): a mode of class 99, account of the mode's function;
    // not Treasury: a payment account of function "PMTD" without the mode's function.
    std::vector<TLigneListe> SelectChqTresor(int compteDepot, std::int64_t reglement);
    std::vector<TLigneListe> SelectVirementEtranger(int compteDepot, std::int64_t reglement, bool fichier);
    std::vector<TLigneListe> SelectReglementNonTresor(int compteDepot, std::int64_t reglement, bool fichier);
    // The SEPA file's transfers of the deposit account's due payments (-1) or of the settlement.
    std::vector<TLigneVirement> SelectPaiementsXML(int compteDepot, std::int64_t reglement);
    // The establishment's name (empty when unknown).
    QString Patronyme(const QString& etablissement);
    // Whether the current establishment's agency settles by file (zone "T" chooses with it).
    bool DisquetteBDF();

    // The bank file's payments in the order of the slips: by class, bank code, (beneficiary,) payee.
    // Reads the RIBs to compare from the context InfoBDFOK loaded. Each amount is the one the file
    // pays (MontantRegle), so that the slips add what the file does.
    std::vector<TRgltBRE> ChargerListeBRE(bool parBeneficiaire, int compteDepot, std::int64_t reglement, bool fichier);
    // The class a payment is settled in: a bank transfer in or out of the deposit account's banking
    // place (by branch code), a postal one by the postal centre, else its mode's same-place class.
    static void Classer(TRgltBRE& r, const QString& rib23Depot, const QString& rib23Ccp);
    // A stored RIB without its separators; abroad (`zone` "E") as stored.
    static QString Rib23(const QString& rib, QChar zone);

  private:
    QString proprietaire(int compteDepot);
    std::vector<TLigneListe> liste(int classe, int compteDepot, std::int64_t reglement, bool fichier,
                                   const QString& erreur, const QString& etiquette);
    std::unique_ptr<TransactionGuard> transaction_;
    TDemandeReglement demande_;
    Reglement courant_;
    TContexteBDF contexte_;

    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::settlement
