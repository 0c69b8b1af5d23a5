#pragma once
// The procurement nomenclature an expense document is split over: an entry is a procurement heading
// crossed with a purchase procedure (NOMENCLATURES_MARCHES), created on first use and attached to the
// current forecast versions with a zero threshold. Each entry keeps fourteen running totals in seven
// pairs, "_epcp" for lines on the forecast and "_non_prevu" for the others, which the document modules
// raise and lower through IncrementerCumul and DecrementerCumul. A total only ever changes by a
// relative update on the server (column = column + amount), so two users raising the same total at
// once both count; the column is one of the fourteen names below, never a text from elsewhere.
//
// The threshold of an entry is its amount in the validated forecast version; what remains of it is
// that amount less what the forecast lines already used (GetResteSeuil).
#include <QString>
#include <cstdint>
#include <stdexcept>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor::pilvo::market {

// A running-total column name that is not one of the fourteen: a programming error, refused before
// any statement is written.
class EColonneCumulInconnue : public std::invalid_argument {
  public:
    explicit EColonneCumulInconnue(const QString& colonne);
};

// The seven pairs of running totals.
enum class CumulMarche { Engage, Liquide, Mandate, Reverse, RejetMandat, RejetRev, Reaffecte };

// The column of a pair for a line's forecast flag: "O" the "_epcp" one, anything else "_non_prevu".
QString ColonneCumul(CumulMarche cumul, const QString& epcp);
// The column as the statements write it (upper case) when `colonne` is one of the fourteen, letter
// case ignored; EColonneCumulInconnue otherwise.
QString ColonneCumulAutorisee(const QString& colonne);

// The forecast totals of an entry that its remaining threshold counts.
struct TCumulsEpcp {
    Currency seuil, engage, liquide, mandate, reverse, rejetMandat, rejetRev, reaffecte;
    // What the forecast still allows: the threshold less what was committed, liquidated and mandated,
    // plus what came back (reversals, rejected mandates, amounts moved away), less rejected reversals.
    Currency Reste() const {
        return seuil - engage - liquide - mandate + reverse + rejetMandat - rejetRev + reaffecte;
    }
};

class TdmAffectationMarche : public TCDataModule {
  public:
    TdmAffectationMarche(TdmMain& dm, const SessionContext& session);
    ~TdmAffectationMarche() override;

    // The instance the windows and document modules of a session share. The first call creates it;
    // each call adds one user. A call for another main data module or establishment makes a new shared
    // instance (the one still held elsewhere is freed when its holders release it).
    static TdmAffectationMarche& ObtenirInstance(TdmMain& dm, const SessionContext& session);
    // Nothing for null; for an instance ObtenirInstance gave, one user less, freed with the last (also
    // once another establishment's instance has replaced it as the shared one); any other instance
    // (built with new) is freed at once.
    static void LibererInstance(TdmAffectationMarche* instance);
    // The users of the shared instance (0 when there is none).
    static int Utilisateurs();

    TdmMain& Main() { return main_; }
    const SessionContext& Session() const { return session_; }
    // The connected user's profile may exceed a forecast threshold (after confirming).
    bool UtilisateurSpecial() const;

    db::Query& qrRubriques;
    db::Query& qrProcedures;

    // The establishment's headings (RUBRIQUE_MARCHE_ID, CODE, LIBELLE) by code, and its procedures
    // (PROCEDURE_ACHAT_ID, LIBELLE_ABREGE, LIBELLE) by id: every one, whatever the heading.
    void OuvrirRubriques(const QString& etablissementId);
    void OuvrirProcedures(const QString& etablissementId);

    // "code - label" of a heading (" - " when it does not exist); the short label of a procedure
    // (empty when it does not exist).
    QString GetLibelleRubrique(std::int64_t rubriqueId);
    QString GetLibelleProcedure(std::int64_t procedureId);
    // -1 when the establishment has no heading of that code.
    std::int64_t GetRubriqueId(const QString& etablissementId, const QString& code);
    // The entry of the pair; -1 when there is none.
    std::int64_t GetNomenclature(std::int64_t rubriqueId, std::int64_t procedureId);
    // A new entry of the pair in the heading's establishment, totals at zero; -1 on failure (logged).
    std::int64_t InsertNomenclature(std::int64_t rubriqueId, std::int64_t procedureId);
    // Attaches the entry to the establishment's validated version, then to its version in
    // preparation, each with a zero threshold; an entry already there stays as it is.
    void AffectVersionsCourantes(std::int64_t nomenclatureId);

    // The running total; -1 when the entry does not exist.
    Currency GetCumul(std::int64_t nomenclatureId, const QString& colonne);
    // Adds the amount to the total of the pair, creating the entry (in both current versions) when
    // needed: the entry's id, -1 when it cannot be created (nothing written then). Inside the
    // caller's transaction; a failed update is logged and raised.
    std::int64_t IncrementerCumul(std::int64_t rubriqueId, std::int64_t procedureId, const QString& colonne,
                                  Currency montant);
    void DecrementerCumul(std::int64_t nomenclatureId, const QString& colonne, Currency montant);

    // The forecast totals of the pair in the validated version; none when the pair has no line there.
    bool LireCumulsEpcp(std::int64_t rubriqueId, std::int64_t procedureId, TCumulsEpcp& cumuls);
    // What the validated forecast still allows the pair; 0 when the pair is not in it.
    Currency GetResteSeuil(std::int64_t rubriqueId, std::int64_t procedureId);
    // The forecast line of the pair that one document already holds ("A" supply order, "E" commitment,
    // "D" expense paid before authorisation, "L" liquidation); 0 when none or for another letter.
    Currency GetMontantDepense(const QString& type, std::int64_t documentId, std::int64_t rubriqueId,
                               std::int64_t procedureId);
    // The remaining threshold, plus what the document already holds on the pair when it is being
    // modified (a type and an id other than -1): its earlier amount is given back before the new one
    // is counted.
    Currency GetDisponibleSeuil(std::int64_t rubriqueId, std::int64_t procedureId, std::int64_t documentId,
                                const QString& type);

  private:
    TdmMain& main_;
    SessionContext session_;

    void logWarning(const QString& text, const QString& tag);
    std::int64_t nomenclatureCourante(std::int64_t rubriqueId, std::int64_t procedureId);
};

// The account-number rule alone: compared as text, numbers from "63" up to (not including) "69"
// refuse a split, except those starting with "6511"; an empty number refuses it too.
bool NumeroCompteAutoriseMarche(const QString& numero);
// May a document on this account (COMPTES.COMPTE_ID), or on this reference account
// (COMPTES_REFERENCES.COMPTE_REFERENCE_ID), carry a split: the rule above on the reference account's
// number; false for -1 and for an account without number.
bool CompteAutoriseMarche(db::Connection& connection, std::int64_t compteId);
bool CompteReferenceAutoriseMarche(db::Connection& connection, std::int64_t compteReferenceId);

// Holds the shared module for a scope (a dialog, a document module): obtained when built, released
// when it goes, on every path.
class TInstanceAffectationMarche {
  public:
    TInstanceAffectationMarche(TdmMain& dm, const SessionContext& session)
        : dm_(&TdmAffectationMarche::ObtenirInstance(dm, session)) {}
    ~TInstanceAffectationMarche() { TdmAffectationMarche::LibererInstance(dm_); }
    TInstanceAffectationMarche(const TInstanceAffectationMarche&) = delete;
    TInstanceAffectationMarche& operator=(const TInstanceAffectationMarche&) = delete;

    TdmAffectationMarche& operator*() const { return *dm_; }
    TdmAffectationMarche* operator->() const { return dm_; }

  private:
    TdmAffectationMarche* dm_;
};

}  // namespace qor::pilvo::market
