#pragma once
// The records of a direct-debit run and the rules that need no database: the creditor side
// (TEtabAPrelever), one line per debtor (TLigneDebiteur), the lines of one file (TSequence), the parts
// of receivables a collection settles (TCreancesAPrelever), the allocation of the debtors' advances to
// their receivables in an adjustment run, the sequence rule and the lapse limit of a mandate.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/text/currency.h"

namespace qor::ledrin::direct_debits::run {

enum class TypeRun { Avance, Ajustement, Reprise };
// "AVANCE", "AJUSTEMENT", "REPRISE".
QString LibelleRun(TypeRun t);

struct TEtabAPrelever {
    QString code;
    int etabId = 0;
    QString patronyme, patronymeAbrege;
    QString remettantCode, remettantAbrege, remettantNom;  // the establishment holding the deposit account
    QString comptable, telephone, email;                   // the agency's
    QString teneurLibelle, codique, teneurIban;
    Currency minimum;
    QString remettantBdf, guichetBdf, ribDepot, ibanDepot;  // RIB and IBAN without blanks
    QString ics, creancier;
    std::int64_t comptePrelevement = 0, compteAvance = 0, compteRemboursement = 0, comptePaiement = 0;
    int compteDepotId = 0;
    std::int64_t compteLiaison = 0;
    std::int64_t compteRejet = 0;    // the receivables of adjustment rejects
    QString lettreEncaissements;      // the establishment's receipt letter
};

struct TLigneDebiteur {
    std::int64_t debiteurId = 0;
    QString numero, nom, prenom;
    Currency echeancier, calcule, aPrelever, aRembourser;
    QString titulaire, rib, domiciliation, iban, bic;
    QString adresse1, adresse2, codePostal, ville;
    std::int64_t mandatId = 0;        // the debtor's current mandate (0: none)
    std::int64_t mandatFichierId = 0; // the mandate whose signature the file carries (a resumed line's recorded one)
    std::int64_t dernierPrelevement = -1;  // the debtor's last collection, -1 when none
    QString rum;
    QChar sequence;                   // 'F', 'R', 'M' or null
};

// The lines of one file, kept sorted by name (30 characters, blank-filled) then first name, case blind.
class TSequence {
  public:
    explicit TSequence(QChar code);
    QChar Code() const { return code_; }
    QString Libelle() const;  // "FRST" for 'F', "RCUR" otherwise
    int Nombre() const { return nombre_; }
    Currency Total() const { return total_; }
    const std::vector<TLigneDebiteur*>& Lignes() const { return lignes_; }
    // The line added (and the list sorted again) when its amount to collect is positive, removed
    // otherwise; then Recalculer.
    void MajLigne(TLigneDebiteur* ligne);
    void Recalculer();
    static QString CleTri(const TLigneDebiteur& l);

  private:
    friend class Sequences;
    // The lines in the order of their sort keys, equal keys kept in their order; each key built once.
    void Trier();
    QChar code_;
    int nombre_ = 0;
    Currency total_;
    std::vector<TLigneDebiteur*> lignes_;
};

// The sequences of a run by code ('M' counted as 'F'); a sequence left without lines is dropped.
class Sequences {
  public:
    void MajLigne(TLigneDebiteur* ligne);
    // MajLigne of each line in turn, the same sequences in the same order; on sequences still empty,
    // each sequence is sorted once instead of once a line.
    void MajLignes(std::vector<TLigneDebiteur>& lignes);
    void Nettoyer();
    const std::map<QChar, TSequence>& Toutes() const { return sequences_; }
    const TSequence* Trouver(QChar code) const;
    void Vider() { sequences_.clear(); }

  private:
    std::map<QChar, TSequence> sequences_;
};

struct TCreancesAPrelever {
    std::int64_t debiteurId = 0, creanceId = 0;
    Currency montant;
};

// An adjustment run's input: the debtors and their open school-fee receivables, both in the debtors'
// order (name, first name, number), the receivables of a debtor by date.
struct DebiteurAjustement {
    TLigneDebiteur ligne;
    Currency avancesExAnt, verse, utilise, degage;
    bool okPourPrelever = false;
};
struct CreanceAjustement {
    std::int64_t creanceId = 0, debiteurId = 0;
    Currency total, realise;
};
struct Affectation {
    std::int64_t creanceId = 0;
    Currency montant;
};
struct ResultatAjustement {
    std::vector<TLigneDebiteur> aPrelever, nonPreleves;
    std::vector<Affectation> affectations;                        // of the advances, in order
    std::vector<std::pair<std::int64_t, Currency>> utilise;       // advance used per debtor
    std::vector<TCreancesAPrelever> creancesAPrelever;
    Currency totalAffecte;
};
// `avancement`, when given, is told after each debtor (the wizard's gauge).
ResultatAjustement AffecterAvances(const std::vector<DebiteurAjustement>& debiteurs,
                                   const std::vector<CreanceAjustement>& creances, Currency minimum,
                                   const std::function<void()>& avancement = {});

// The debtor's bank changed: for a French IBAN the bank code (5 characters from the 5th) differs,
// otherwise the BIC.
bool ChangementBanque(const QString& ibanPrecedent, const QString& bicPrecedent, const QString& iban, const QString& bic);
// The sequence code: without a previous collection 'F' for a signed mandate, 'M' for a migrated one,
// null otherwise; with one, 'F' when the reference or the bank changed, else 'R'.
struct EtatSequence {
    bool existe = true;
    bool precedent = false;
    QString origine, rum, iban, bic;
    QString rumPrecedent, ibanPrecedent, bicPrecedent;
};
QChar TypeSequence(const EtatSequence& e);
// The last use on or before which a mandate lapses for a due date: 14 months back (day clipped), minus
// one day.
QDate LimiteCaducite(const QDate& echeance);

// The change of the amount to collect in the amount dialog: the message of a refusal, empty when
// accepted; `question` is set when the amount, below the minimum, needs the user's confirmation.
QString ControlerMontantAPrelever(bool ajustement, Currency montant, Currency calcule, Currency minimum,
                                  bool& question);

}  // namespace qor::ledrin::direct_debits::run
