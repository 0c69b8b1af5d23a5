#pragma once
// What the classic imputation panel reads of the chapter-based budget: the chapters, accounts and
// management codes it offers on each side, the credit still available (expense side) or still to
// collect (revenue side) on each level, and the look-ups from the chosen items to a budget line.
// Plain queries on a connection, no widgets, so the lists and amounts are tested headless. Every
// value (establishment, identifiers, codes, user) is a bound parameter. Where several lines share
// a chapter, an account and a management code, the smallest identifier is the line, so the same
// choice always gives the same line.
#include <QString>
#include <optional>
#include <vector>

#include "platform/text/currency.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::chapters {

enum TDepenseRecette { Depense, Recette };
// The kind of document the panel serves; every window of the program uses tLiquidInt.
enum TModeUtilisation { tLiquidInt, tLiqExtournes, tRecExtournes };

// One line of a panel list: its text "code - label" and what the item carries. Expense chapters,
// accounts and codes: `id` is the chapter, account or code identifier and `montant` its available
// credit. Revenue accounts and codes: `id` is the account reference or code identifier, `montant`
// 0. Revenue chapters: `id` is the reference chapter's identifier, `code` its code ("70") and
// `codeService` its upper-cased service code.
struct TElementPanel {
    QString texte;
    int id = -1;
    Currency montant;
    QString code;
    QString codeService;
};
using TListePanel = std::vector<TElementPanel>;

// What narrows the lists, in the order the chapter list applies it.
struct TFiltresPanel {
    QString etablissementId;
    int utilisateurRestreint = -1;  // the user whose chapter restriction applies; -1: none
    int serieId = -1;               // the series whose allowed chapters apply; -1: none
    bool attenuation = false;       // only attenuation accounts (and the class heading)
    bool opCapital = false;         // no capital-operation accounts
};

// A budget line of the chapter structure; -1 for what it lacks.
struct TLigneChapitre {
    int imputationId = -1;
    int chapitreId = -1;
    int compteId = -1;
    int codeGestionId = -1;
};

// 'A' for the establishment types "G" and "A" (either case), 'C' for any other.
QChar LettreTypeEtablissement(QChar type);
// True when the text is made of digits only (a chapter code such as "70" names a class prefix).
bool EstNombreEntier(const QString& code);
// True when the first '.' of the text is its second character (a class heading such as "7. - ...").
bool EstClasseGlobale(const QString& texte);

class TRequetesPanelImputation {
  public:
    explicit TRequetesPanelImputation(db::Connection& connexion) : c_(connexion) {}

    // ---- expense side ----
    // The establishment's expense chapters that have an open line.
    TListePanel ChapitresDepense(const TFiltresPanel& f) const;
    // The accounts of a chapter's open lines, each with the credit available over them.
    TListePanel ComptesDepense(int chapitreId, const TFiltresPanel& f) const;
    // The management codes of the open lines of a chapter and account, each with its line's credit
    // (lines without a code are not listed).
    TListePanel CodesGestionDepense(int chapitreId, int compteId) const;
    // The reference accounts an owner may offer for a chapter beyond those of its lines (class
    // headings left out).
    TListePanel ComptesPossiblesDepense(int chapitreId, QChar lettreType, const TFiltresPanel& f) const;

    // ---- revenue side ----
    // Every national revenue chapter, under the establishment chapter's label when there is one.
    TListePanel ChapitresRecette(const TFiltresPanel& f) const;
    // The reference accounts a revenue chapter may use (its class prefix, its section, the class
    // heading "7.").
    TListePanel ComptesRecette(const TElementPanel& chapitre, QChar lettreType, const TFiltresPanel& f) const;
    // Every management code of the establishment.
    TListePanel CodesGestionEtablissement(const QString& etablissementId) const;
    // The establishment's revenue chapter of a reference chapter, -1 when there is none.
    int ChapitreRecetteId(const QString& etablissementId, int chapitreReferenceId) const;
    // The establishment's account of a reference account, -1 when there is none.
    int CompteId(const QString& etablissementId, int compteReferenceId) const;
    // Still to collect: on the first revenue chapter of that reference having a budget line, over
    // the lines of a chapter and account, on one line; nothing when there is no such row or sum.
    std::optional<Currency> ARecouvrerChapitre(const QString& etablissementId, int chapitreReferenceId) const;
    std::optional<Currency> ARecouvrerCompte(int chapitreId, int compteId) const;
    std::optional<Currency> ARecouvrerLigne(int chapitreId, int compteId, int codeGestionId) const;
    // True when a line of the chapter and account carries a management code.
    bool CompteAvecCodesGestion(int chapitreId, int compteId) const;

    // ---- both sides ----
    // The line with that chapter, account and management code (-1: without code), whether open or
    // not; -1 when there is none.
    int ImputationId(int chapitreId, int compteId, int codeGestionId) const;
    // A line's chapter, account and code; nothing when the line does not exist.
    std::optional<TLigneChapitre> LireImputation(int imputationId) const;
    // The reference chapter of a chapter and the reference account of an account; -1 when none.
    int ChapitreReferenceId(int chapitreId) const;
    int CompteReferenceId(int compteId) const;

  private:
    db::Connection& c_;
};

}  // namespace qor::pilvo::chapters
