#pragma once
// The expenses an advance cash office pays out of its advance: each expense is an operation of group
// 20 credited to its means of payment's account by its total, each of its lines debited to its
// nature's account; suppliers are shared by every cash office of the base. The save checks again,
// inside its transaction and on locked rows, what the dialog checked for comfort: the advance still
// available (555), the card limit and the natures' ceilings, and that nobody changed the expense
// meanwhile (240); it numbers the expense under the cash office's unique key.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/text/currency.h"
#include "framework/record_fingerprint.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::expenses {

// The expense being saved.
struct TDepense {
    std::int64_t DEPENSE_VAVUV_ID = 0;
    std::int64_t OPERATION_VAVUV_ID = 0;
    std::int64_t FOURNISSEUR_VAVUV_ID = 0;
    std::int64_t MOYEN_REGLEMENT_VAVUV_ID = 0;
    std::int64_t moyenCharge = 0;
    Currency MONTANT;
    Currency montantCharge;
    QDateTime DATE_DEPENSE;
    int NUMERO = 0;  // given by the save
    // What the dialog loaded of the stored expense and its lines (nothing for a new one): its save
    // refuses (240) when anything of them changed on another workstation meanwhile.
    EmpreinteEnregistrement empreinte;
};

// One line held by the expense dialog; `code` is its key (a nature at most once among the lines
// not removed).
struct TLignedepense {
    enum Etat : std::uint8_t { kNouvelle = 0, kSupprimee = 1, kModifiee = 2, kInchangee = 3 };
    std::uint8_t etat = kNouvelle;
    QString code;
    Currency montant;
    Currency montantCharge;
    QString reference;
    QString service;
    std::int64_t LIGNE_DEPENSE_VAVUV_ID = -1;
    std::int64_t NATURE_DEPENSE_VAVUV_ID = 0;
    std::int64_t natureCharge = 0;
};
using Lignes = std::vector<TLignedepense>;

// One row of the pending expenses' list.
struct DepenseListee {
    std::int64_t DEPENSE_VAVUV_ID = 0;
    int NUMERO = 0;
    QString RAISON_SOCIALE;
    Currency MONTANT;
    QString codeMoyen;
    QDateTime DATE_DEPENSE;
    QString libelleMoyen;
    std::int64_t compteMoyen = 0;
    std::int64_t MOYEN_REGLEMENT_VAVUV_ID = 0;
    std::int64_t OPERATION_VAVUV_ID = 0;
};

struct Fournisseur {
    std::int64_t id = 0;
    QString raisonSociale, adresse, codePostal, ville;
};

struct MoyenSaisie {
    std::int64_t id = 0;
    QString code, libelle;
    std::int64_t compte = 0;
    QString reference;
};

struct NatureOfferte {
    std::int64_t id = 0;
    QString code, libelle;
    std::int64_t compte = 0;
    Currency montantMax;
};

// The outcome of a check: message 0 and an empty text when it passes; otherwise the catalogue
// number (0 for the card limit's own warning) and the text to show.
struct Refus {
    int message = 0;
    QString texte;
    bool Accepte() const { return message == 0 && texte.isEmpty(); }
};

// The card limit per operation by geographic code: "M" and "D" 5 000, "T" 600 000, else 0.
Currency LimiteCarte(QChar codeGeographique);
// What a new line proposes: the expense's amount less its lines not removed, never below 0.
Currency MontantPropose(Currency montant, const std::vector<TLignedepense>& lignes);

class TdmdepenseRegisseur : public posting::TdmRegiesMod {
  public:
    using TdmRegiesMod::TdmRegiesMod;

    // The pending expenses of the cash office: selection 0 all, 1 a means code, 2 a supplier's name,
    // 3 a total; sort 0 number, 1 means then number, 2 supplier then number.
    std::vector<DepenseListee> ChargerDepenses(int selection, int tri, Currency montant, const QString& valeur);
    // The expense if it is still pending; false otherwise.
    bool ChercherDepense(std::int64_t id, DepenseListee* trouvee = nullptr);
    // The lines of the expense as saved, by nature code, each unchanged.
    Lignes ChargerLignes(std::int64_t depense);
    // The listed expense opened for modification or view, in the current snapshot: `ligne` takes
    // its stored values when it is still pending, `d` what the save needs (ids, means and amount as
    // loaded, the fingerprint of the expense and its lines); returns its lines.
    Lignes ChargerDepense(DepenseListee& ligne, TDepense& d);

    // The dialog's checks, in their order; `modification` counts only the change of amount against
    // the advance. The save makes them again inside its transaction.
    Refus ControlerDepense(const TDepense& d, const Lignes& lignes, bool modification);
    // Creation (DEPENSE_VAVUV_ID 0) or modification of `d` with its lines, in one transaction: the
    // checks again on locked rows, then the writes and postings. On success `d` holds its ids and
    // number and every saved line is unchanged (a removed one stays removed). A refusal raises
    // ECompteVavuv with its message (the base as before); a change by another user to the means,
    // amount or lines, EConcurrence (240), to anything else of the expense or its lines since it was
    // loaded, EEnregistrementModifie with the same text;
    // the advances' period exceeded, EPeriodeDepassee; a day validated after the working date, 608's
    // text; another workstation holding the cash office past the wait, ERegieOccupee.
    void Enregistrer(TDepense& d, Lignes& lignes);
    // Deletes the pending expense with its lines and postings, taking back the amounts stored (read
    // under lock). EConcurrence with message 543 when it is no longer pending.
    void SupprimerDepense(std::int64_t id);

    Currency SoldeDisponibleAvance();  // 543's credit balance less 600's debit balance, both floored
    QString GetServiceUnique();
    std::int64_t GetCompteMoyenReglement(std::int64_t moyen);
    std::int64_t GetCompteNature(std::int64_t nature);
    Currency GetMontantMaxNature(std::int64_t nature);
    bool EstCarte(std::int64_t moyen);
    bool EstCaisse(std::int64_t moyen);

    // The natures offered to a line: the active natures whose code no other line not removed uses,
    // plus, for a modified line, its own (even inactive).
    std::vector<NatureOfferte> PreparerNatures(const Lignes& lignes, const QString& code, bool modification);
    std::vector<MoyenSaisie> MoyensSaisie();
    std::vector<Fournisseur> Fournisseurs();
    std::vector<QString> FournisseursEnAttente();
    std::vector<std::pair<QString, QString>> MoyensEnAttente();

    // "LISTE DES DEPENSES EN ATTENTE AU <date>": one line per expense line of the selection, the
    // expense's own columns on its first line only, a sub-total per means with sort 1, "Total
    // général" counting each expense once. An empty selection prints nothing: EQorError saying so.
    std::unique_ptr<report::Report> DocumentDepenses(int selection, int tri, Currency montant, const QString& valeur);

    bool FournisseurUtilise(std::int64_t fournisseur);
    // The supplier as its detail dialog opens on it (false when gone), with the fingerprint of its
    // row: its modification then refuses (240) when another workstation changed it meanwhile.
    bool ChargerFournisseur(std::int64_t id, Fournisseur& f);
    // The supplier dialog's checks: 551 empty name, 552 the name of another supplier (ignoring case).
    Refus ControlerFournisseur(std::int64_t id, const QString& nom);
    // Mode 0 creates (returns the new id), 1 modifies, 2 writes nothing. A modification needs
    // `ecriture` (read-write on the expenses); a used supplier keeps its name. Each change is logged.
    std::int64_t EnregistrerFournisseur(int mode, std::int64_t id, const Fournisseur& f, bool ecriture);

    // Called inside the save's transaction once its checks passed, before its first write (the
    // two-workstation tests hold the save there).
    std::function<void()> avantEcriture;

  private:
    EmpreinteEnregistrement empreinteFournisseur_;
    std::int64_t fournisseurCharge_ = -1;
    void enregistrer(TDepense& d, Lignes& lignes);
    void supprimerDepense(std::int64_t id);
    void verifierInchangee(TDepense& d, const Lignes& lignes);
    void ecrireLignes(const TDepense& d, Lignes& lignes);
    int numeroSuivant();
};

}  // namespace qor::vavuv::expenses
