#pragma once
// The data module of the cash-office authorisations: it reads one authorisation into its business
// object with its parts, means of payment and natures, the lists the detail window offers, and saves
// an authorisation whole (its régisseurs, row, parts, deposit account, means, natures and the
// requests of the official documents it calls for) in one transaction. The save takes the
// establishment's row with a locking read first, so two workstations creating or changing
// authorisations of one establishment check the régisseur one after the other.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/business_objects_cash_office.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "ledrin/cash_office_rights/entry_checks.h"

namespace qor {
class TdmMain;
namespace db {
class Connection;
}
}  // namespace qor

namespace qor::ledrin::cash_office_rights {

// The official documents of a cash office (DOCUMENTS_REGIES' numbers).
enum DocumentVavuv {
    docCreationRecettes = 10,
    docCreationAvances = 11,
    docCreationMixte = 12,
    docOuvertureCompteTresor = 21,
    docNomination = 30,
    docAccreditation = 40,
    docCautionnement = 50,
    docRemiseMutation = 70,
    docRemiseFin = 71,
    docCertificatLiberatoire = 80,
};

// What a save did: 0 done; otherwise a catalogue message (229 changed by another user, 249 read-only
// access, 72 transferred, 39/40/41/303/304 régisseur taken) or a text of its own. Nothing is written
// when it is not done.
struct Enregistrement {
    Enregistrement() = default;
    Enregistrement(int m, QString t, bool e = false) : message(m), texte(std::move(t)), erreur(e) {}
    int message = 0;
    QString texte;
    bool Ok() const { return message == 0 && texte.isEmpty(); }
    // The message is an error of the base (a deletion the server refused), told with its catalogue kind.
    bool erreur = false;
    // Done, and still to be told: what could not be tidied up (a régisseur row the server kept).
    std::vector<int> avis;
};

// Which part a deletion removes: the whole authorisation, or one side of a mixed one.
enum PorteeSuppression { psTout = 3, psAvances = 1, psRecettes = 2 };

// One side's authorisation account at the closing: its number, label and the totals of its entry
// lines in the establishment (an account without lines, or no account, is balanced).
struct SoldeRegie {
    QString numero, libelle;
    Currency debit, credit;
    bool Solde() const { return debit == credit; }
};
struct SoldesCloture {
    SoldeRegie recettes, avances;
};
// 0 when every side of the type is balanced; otherwise 66 (receipts), 67 (advances) or 68 (both
// sides of a mixed authorisation are needed).
int ControlerSoldes(const QString& type, const SoldesCloture& soldes);

class TdmVisuHabilitation {
  public:
    TdmVisuHabilitation(TdmMain& dm, const SessionContext& ctx);
    // The main data module it reads through (its dialogs read through it too).
    TdmMain& Main() const { return dm_; }

    // The open authorisations of the establishment for the list window (all establishments when
    // empty), of one type label when `libelleType` is given: HABILITATION_VAVUV_ID, NOM (the
    // régisseur), OBJET, LIBELLE (the type), DUREE, TRANSFERE, and TRANSFERE_TEXTE ("Oui"/"Non") shown.
    void InitialiserGrilleVisu(const QString& etablissementId, const QString& libelleType);
    db::Query qrGrilleVisu;
    // The closing list: the transferred open authorisations and the closed ones not validated yet, of
    // the establishment (all when empty): HABILITATION_VAVUV_ID, NOM, OBJET, LIBELLE, DATE_CLOTURE,
    // TRANSFERE, VALIDATION_CLOTURE.
    void InitialiserGrilleCloture(const QString& etablissementId);
    // The types' labels, in their order.
    QStringList LibellesTypes();

    // The surety and indemnity scale, by indemnity. False when it could not be read: logged, the scale
    // left empty; the caller tells message 1.
    bool GetRegCompt(TChap2Art4_Vs& bareme);
    // The authorisation with its parts, usable means and natures; false when it no longer exists.
    bool Charger(std::int64_t id, THabilVavuv& habilitation);
    void GetTypeHabils(TTypeHabils& types);
    // The establishment's accounts with a function of a side ("RGREC", "RECRG", "RGAVA", "DEPRG"),
    // by number, each marked used when a part of another authorisation holds it.
    std::vector<CompteRegie> GetCptCG(const THabilVavuv& habilitation);
    // The establishment's services the advances may be restricted to (not revenue-only), by reference.
    void GetServices(const QString& etablissementId, TServices& services);
    // Every régisseur but those who are the régisseur of another authorisation of the establishment.
    // False when they could not be read: logged, the list left empty; the caller tells message 3.
    bool GetRegisseurs(const THabilVavuv& habilitation, TRegisseurs& regisseurs);
    // Some régisseur has this name (letter case ignored).
    bool IsRegExistant(const QString& nom);
    // The type of an authorisation of the establishment, other than this one, whose régisseur has
    // this name; empty when none.
    // `verrou`: a locking read, which sees what was committed since the transaction's snapshot.
    QString TypeRegisseurUtilise(const THabilVavuv& habilitation, const QString& nom, bool verrou = false);
    // Exactly one deposit account has this RIB (an empty RIB: none).
    bool IsCompteDepotExistant(const QString& rib, bool verrou = false);
    // The state of a document's request ("A", "E", "R"), empty when none.
    QString EtatDocument(std::int64_t habilitationId, int document);

    // Saves the authorisation in the window's mode (creation, modification or deletion of `portee`).
    // The régisseur, the number and the deposit account's RIB are checked again inside the
    // transaction. On any refusal or failure nothing stays written and the object gets back the
    // identifiers the save gave it, so that the user can correct and save again.
    Enregistrement Enregistrer(THabilVavuv& habilitation, int mode, int portee = psTout);

    // The change of régisseur on `date` (225 before the working date, 226 no name, 24 no grade, 241
    // the current one, 227 taken in the establishment): the outgoing one becomes the previous one;
    // documents 30, 40 (with a deposit means), 50 and 80 (with a surety) and 70 requested.
    // choisi: the id of the candidate chosen in the list; empty for a name typed by hand, which makes
    // a new régisseur even when another of that name exists.
    Enregistrement Muter(THabilVavuv& h, const QString& nouveau, const QString& grade, QDate date,
                         const QString& choisi = {});
    // The closing date of a transferred authorisation (63 otherwise, 58 before the working date,
    // refused beyond the exercise): its natures and means withdrawn, documents 71 and, with a surety,
    // 80 requested.
    Enregistrement Cloturer(THabilVavuv& h, QDate date);
    // The closing validated (62 without a closing date) once its documents are printed (65: 71, and
    // 80 with a surety) and its side accounts balanced (66, 67, 68), both checked again under lock:
    // the deposit account is freed for another authorisation.
    Enregistrement ValiderCloture(THabilVavuv& h);
    // The printed closing documents (71, 80) of the authorisation, and how many it needs.
    int DocumentsClotureImprimes(const THabilVavuv& h, bool verrou = false);
    static int DocumentsClotureAttendus(const THabilVavuv& h) { return h.GetCaution().isZero() ? 1 : 2; }
    // Each side's authorisation account and its totals, chosen by the part it belongs to.
    SoldesCloture GetSoldesCloture(const THabilVavuv& h, bool verrou = false);

    // Tests: runs inside the save, after its checks and before its first write.
    std::function<void()> apresControles;

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    db::Connection& c();
    // What each authorisation was when this module loaded it (its row, parts, means and natures),
    // so that a save over a copy another workstation changed since is refused.
    std::map<std::int64_t, EmpreinteEnregistrement> empreintes_;
    // The scale given to an authorisation saved without one.
    TChap2Art4_Vs bareme_;
    // What the save in progress has still to tell once it is committed.
    std::vector<int> avisApres_;
    static LecturesEnregistrement lectures(std::int64_t id);
    bool droitEcriture(const QString& action) const;

    // Runs `travail` in one transaction after taking the establishment (and, for an existing
    // authorisation, its row, refused when another workstation changed it since it was read).
    // `action`: the menu action whose access the write needs (the authorisations' by default).
    Enregistrement executer(THabilVavuv& h, bool existante, const std::function<void()>& travail,
                            const QString& action = QString());
    void enregistrerRegisseurs(THabilVavuv& h);
    void ecrireLigne(THabilVavuv& h, bool insertion);
    void ecrireParties(THabilVavuv& h, bool creation);
    void ecrireCompteDepot(THabilVavuv& h, bool creation);
    void ecrireMoyens(THabilVavuv& h);
    void ecrireNatures(THabilVavuv& h);
    // `depotACreer`: the deposit account was to be created, as the user left it before the save.
    void majDocuments(THabilVavuv& h, int portee, bool depotACreer = false);
    void supprimer(THabilVavuv& h, int portee);
    // `message`: what the user is told, the save going on, when the server keeps the row.
    void supprimerRegisseurSiLibre(const QString& id, std::int64_t habilitationId, int message);
    // Runs one deletion of `supprimer`; a refusal of the server is logged and ends the save with `message`.
    void supprimerOuRefuser(const QString& journal, int message, const std::function<void()>& suppression);
    void demander(std::int64_t habilitation, int document, const QString& etat = QStringLiteral("A"));
    void retirer(std::int64_t habilitation, int document);
};

}  // namespace qor::ledrin::cash_office_rights
