#pragma once
// The establishments the year's base serves and their cash offices (régies). TdmEtablissements reads
// the lists of the establishment windows and writes the rows with their consequences (the "DIVERS
// CREANCIERS" payee, the general-ledger accounts, the receipt letter, the cash-office accounts, the
// users' accesses and cash-office authorisations). Its writes run inside the editing transaction
// the establishment dialog holds (OuvrirEdition ... ValiderEdition / AnnulerEdition) or inside
// EnTransaction; a refusal the user must read is an EDBRemonter carrying its text.
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/query.h"

namespace qor::torvane {
class TdmAdministration;
}  // namespace qor::torvane

namespace qor::torvane::establishments {

// The check of an establishment code: 8 characters, the first seven read as digits (letters by
// their place in the alphabet modulo 9: A and J give 1...), the eighth the letter of that number
// modulo 23 in "ABCDEFGHJKLMNPRSTUVWXYZ". Characters after the eighth are not looked at.
bool NumeroValide(const QString& code);

struct TEtablissement {
    bool existe = false;
    QString code, patronyme;
    int typeStructure = 0;
    bool comptaBud = false, comptaGene = false;
    bool regies = false;
};

struct TRegie {
    int id = 0;
    QString regisseur;
};

class TdmEtablissements {
public:
    TdmEtablissements(TdmMain& dm, const SessionContext& session);
    ~TdmEtablissements();

    // ---- transactions ----
    // The establishment dialog's transaction: opened when it opens (and again after a refused save),
    // committed by OK, rolled back by Cancel or a refusal; a transaction still open is rolled back
    // when the module goes.
    void OuvrirEdition();
    void ValiderEdition();
    void AnnulerEdition();
    bool EditionOuverte() const;
    bool EnTransaction(const std::function<bool()>& travail);

    // ---- lists ----
    // qrGrilleVisu: ETABLISSEMENT_ID, PATRONYME, TYPE_STRUCTURE, C_BUD, C_GEN, REGIES ("Oui"/"Non").
    db::Query qrGrilleVisu;
    // qrGrilleVisuRegies: VAVUV_ID (hidden), REGISSEUR.
    db::Query qrGrilleVisuRegies;
    void OuvrirGrille();
    void OuvrirGrilleRegies(const QString& code);
    TEtablissement LireEtablissement(const QString& code);
    // The dialog loads the establishment it modifies: what its save and its cash-office writes
    // compare with, refusing (EEnregistrementModifie, 229) when another workstation changed it.
    TEtablissement ChargerEtablissement(const QString& code);
    // A dialog that opens forgets what an earlier one loaded; a creation holds what it wrote once
    // AjouterEtablissement is done, and a write for an establishment not loaded is refused (229).
    void OublierEtablissement();
    std::vector<TRegie> Regies(const QString& code);

    // ---- reads ----
    bool ExisteConstantes();
    // The agency's establishment code, empty when there is none.
    QString AgenceComptable();
    bool PasDeRegisseur(const QString& code);
    // Another cash office of the establishment bears that name (in modification, other than `vavuvId`).
    bool RegMemeNom(bool creation, const QString& code, const QString& nom, int vavuvId);
    bool VavuvSansHabilitation(int vavuvId);
    bool ExisteTransfertCG(const QString& code, const QString& origine);
    bool ATravailleEnBudgetaire(const QString& code);
    bool ATravailleEnGenerale(const QString& code);
    bool AVavuvAyantTravaille(const QString& code);

    // ---- writes ----
    void AjoutNumEtab(const QString& code);
    QString AjouterEtablissement(const QString& code, const QString& nom, bool bud, bool gen);
    void ModifierEtablissement(const QString& code, const QString& nom, bool genChange, bool gen, bool bud);
    // Empty when deleted; otherwise the refusal to show (nothing written).
    QString SupprimerEtablissement(const QString& code);
    void EffacerComptesCG(const QString& code);
    void CreerDiversCreancier(const QString& code);
    void SupprimerDiversCreancier(const QString& code);
    int AjoutRegisseur(const QString& code, const QString& nom);
    void CreerComptesVavuv(int vavuvId);
    void ModifRegisseur(int vavuvId, const QString& nom);
    void SupprimerRegisseur(int vavuvId);
    void EffacerVavuvComptes(int vavuvId);
    void EffacerAutorisationVavuv(int vavuvId);
    // A new cash office with its accounts.
    int CreerRegie(const QString& code, const QString& nom);
    // A cash office that never worked, with its accounts and authorisations (EDBRemonter otherwise).
    void SupprimerRegie(int vavuvId);
    // The cash-office dialog's change of a keeper's name.
    void RenommerRegie(int vavuvId, const QString& nom);

    TdmMain& Main() { return dm_; }

private:
    // What ChargerEtablissement and a creation remember of the establishment.
    void memoriser(const QString& code);
    TdmMain& dm_;
    SessionContext session_;
    std::unique_ptr<TdmAdministration> admin_;
    bool edition_ = false;
    // The establishment's row as this dialog shows and writes it and its cash offices, as loaded or
    // as this dialog's own writes left them (their rows stay locked until the dialog's commit).
    EmpreinteEnregistrement empreinte_;
    QString chargee_;
    QByteArray valideeEmpreinte_;  // as last committed: what a rolled-back edit goes back to
    // Checks the record before a write of the dialog, then adopts what the write left.
    template <class F>
    auto ecrireFiche(const QString& code, F&& ecrire) -> decltype(ecrire());

    db::Connection& conn() { return dm_.MyConnection(); }
    void log(const QString& text, const std::exception& e, const QString& operation);
    void modifierEtablissement(const QString& code, const QString& nom, bool genChange, bool gen, bool bud);
    QString lettreSuivante(const QString& code, bool creation);
    bool exists(const QString& sql, const QString& code);
};

}  // namespace qor::torvane::establishments
