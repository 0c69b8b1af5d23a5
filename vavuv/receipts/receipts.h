#pragma once
// A régisseur's receipt: one drawer, one means of payment, one amount split into lines, each on a
// receipt nature and perhaps settling a received receivable. Saving posts the receipt to the account
// of its means and each line to the account of its nature, and moves the collected amount of the
// receivables concerned; deleting takes back exactly what saving posted. Every check that guards the
// write (the receipt and its stored lines as the user read them, pending, not on a cheque slip) is
// made again on the locked rows inside the transaction; the receipt's number is unique per cash
// office under a key, and a save that meets a number taken meanwhile takes the next.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/exceptions.h"
#include "framework/record_fingerprint.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::receipts {

// 240: what the user read was changed by another user; 280: the receipt is on a cheque slip.
class ERecetteRefusee : public EQorError {
  public:
    ERecetteRefusee(const QString& text, int numero) : EQorError(text), numero_(numero) {}
    int Numero() const { return numero_; }

  private:
    int numero_;
};

enum class EtatLigne { Nouvelle, Modifiee, Inchangee };

struct TLigneRecette {
    EtatLigne etat = EtatLigne::Nouvelle;
    bool recetteExterne = false;
    Currency montant, montantInitial;
    std::int64_t ligneRecetteId = -1, recetteId = 0;
    std::int64_t vavuvCompteId = 0, vavuvCompteIdInitial = 0;
    std::int64_t natureRecetteId = 0, natureRecetteIdInitiale = 0;
    QString code, numeroCreance, numeroCreanceInitial, reference;
};

struct TRecette {
    std::int64_t recetteId = 0, operationVavuvId = 0;
    Currency montant, montantInitial;
    std::int64_t agenceBancaireId = 0, villeBancaireId = 0, moyenReglementId = 0;
    std::int64_t vavuvCompteId = 0, vavuvCompteIdInitial = 0;
    int numero = 0;
    QString tireur, numeroCheque;
    bool bordereau = false;
    // What the dialog loaded of the stored receipt and its lines (nothing for a new one): its save
    // refuses (240) when anything of them changed on another workstation meanwhile.
    EmpreinteEnregistrement empreinte;
};

// The list's filter: kind 0 "Tout", 1 "Un moyen de règlement" (the means' code), 2 "Un tireur", 3 "Un
// montant", 4 "Un numéro de chèque"; sort 0 "Numéro de recette", 1 "Moyen de règlement", 2 "Tireur".
struct FiltreRecettes {
    int type = 0;
    QString valeur;
    Currency montant;
    int tri = 0;
};

// An active receipt means of the cash office, as the receipt dialog offers it.
struct MoyenRecette {
    std::int64_t id = 0, compte = 0;
    QString code, libelle, reference;  // reference: MOYEN_REGLEMENT_REFERENCE_ID ("CAISSE", "CBENC"...)
    bool editerBordereaux = false;
};

// An active receipt nature of the cash office.
struct NatureRecette {
    std::int64_t id = 0, compte = 0;
    QString code, libelle;
};

// A receivable a line may settle, its collected amount corrected by what the dialog is about to
// change on it (the edited stored line's and the removed lines' stored amounts taken off).
struct CreanceOfferte {
    QString numero, reference, trimestre, origine, code, libelle, debiteur, adresse1, adresse2, codePostal, ville;
    Currency montant, realise;
    std::int64_t natureId = 0, compteId = 0;
    // What is left to collect, never below zero.
    Currency Reste() const { return montant > realise ? montant - realise : Currency(); }
};

class TdmRecetteRegisseur : public posting::TdmRegiesMod {
  public:
    TdmRecetteRegisseur(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie);
    ~TdmRecetteRegisseur() override;

    // How many characters a text column of the receipts' tables holds (the entry takes no more).
    int LongueurColonne(const QString& table, const QString& colonne);

    // The pending receipts of the cash office for the list window: RECETTE_REGIE_ID, NUMERO, TIREUR,
    // MONTANT, MOYEN_REGLEMENT (the means' code), DATE_RECETTE, NUMERO_CHEQUE, then
    // BORDEREAU_CHEQUE_VAVUV_ID, VAVUV_COMPTE_ID (the means' account), OPERATION_VAVUV_ID. Every value
    // bound.
    db::Query& OuvrirListeRecettes(const FiltreRecettes& filtre);
    // The values the filter offers: kind 1 the means used by pending receipts (code, label), 2 their
    // drawers, 4 their cheque numbers (not empty); sorted.
    std::vector<std::pair<QString, QString>> ValeursFiltre(int type);
    // The drawers of every receipt of the cash office, sorted.
    QStringList Tireurs();
    std::vector<MoyenRecette> MoyensActifs();
    std::vector<NatureRecette> NaturesActives();
    // True while the receipt is on no cheque slip.
    bool RecetteHorsBordereau(std::int64_t recetteId);
    // The stored line is as the dialog read it (amount, and receivable or nature).
    bool LigneInchangee(const TLigneRecette& ligne);
    // The receivables offered to the line `edite` of `lignes` (-1: a new line): every receivable of
    // the cash office but those another line of the receipt holds; the edited line's own always; a
    // stored line whose receivable is gone gets a row of its own (nothing left to collect). Ordered
    // by reference, then number.
    std::vector<CreanceOfferte> OuvrirCreances(const std::vector<TLigneRecette>& lignes, int edite,
                                               const std::vector<TLigneRecette>& supprimees);
    // The last line entered, from which a new line starts.
    TLigneRecette DerniereLigne;

    // Loads a pending receipt as listed (its means' account and amount); false when it is gone,
    // validated or changed since.
    bool Charger(std::int64_t recetteId, std::int64_t compte, Currency montant, TRecette& recette,
                 std::vector<TLigneRecette>& lignes);
    // Saves a new receipt (recetteId 0) or a loaded one with the dialog's lines and the stored lines
    // it removed, in one transaction; the receipt gets its id and number. Raises (nothing written):
    // EPeriodeDepassee when the receipts' period is exceeded, 608's text when a day later than the
    // working date is validated, ERegieOccupee when another workstation holds the cash office.
    void Enregistrer(TRecette& recette, std::vector<TLigneRecette>& lignes, const std::vector<TLigneRecette>& supprimees);
    // Deletes a pending receipt as listed, with its lines, postings and receivable amounts.
    void Supprimer(std::int64_t recetteId, std::int64_t compte, Currency montant);

    // The bank agency and town of the drawer's latest receipt for a slip, looked for only in the cash
    // offices the user may open (`regies`, as the cash-office choice offers them: a drawer's bank is
    // never learnt from a cash office the user has no access to); false when there is none.
    bool DernierChequeTireur(const QString& tireur, const std::vector<int>& regies, std::int64_t& agence, std::int64_t& ville);

    // The pending receipts' list, one line per receipt line, "RECETTES EN ATTENTE au <date>": by
    // number, or grouped by means of payment with a total per means; each receipt's amount is
    // printed and counted on its first line only. EQorError "Aucune recette à imprimer." when there
    // is none.
    std::unique_ptr<report::Report> ImprimerRecettesEnAttente(bool parMoyen, const QString& sousTitre = QString());
    // The same over the list's filter and sort (grouped by means for the sort by means).
    std::unique_ptr<report::Report> ImprimerRecettesEnAttente(const FiltreRecettes& filtre, const QString& sousTitre);
    // The print's subtitle: "Moyen de règlement ", "Tireur " followed by the value shown, "Montant "
    // and the amount; nothing for the other kinds.
    static QString SousTitre(const FiltreRecettes& filtre, const QString& valeurAffichee);

    // Testing: runs inside the writing transaction, before its own checks.
    void SetAvantEcriture(std::function<void()> hook) { avantEcriture_ = std::move(hook); }

  private:
    std::function<void()> avantEcriture_;
    std::unique_ptr<db::Query> qrListe_;
    void enregistrer(TRecette& recette, std::vector<TLigneRecette>& lignes, const std::vector<TLigneRecette>& supprimees);
    void supprimer(std::int64_t recetteId, std::int64_t compte, Currency montant);
    QString conditions(const FiltreRecettes& f, db::NamedValues& v) const;
    bool ligneInchangee(const TLigneRecette& l, bool verrou);
    void controlerRecette(std::int64_t recetteId, std::int64_t compte, Currency montant);
    void controlerLigne(const TLigneRecette& l);
    void inserer(TRecette& r);
    void majCreance(const QString& numero, bool utilisee, Currency montant);
};

}  // namespace qor::vavuv::receipts
