#pragma once
// The annex statements: for one establishment served by the accounting post, one liaison account and
// one period of receipt dates, the sums collected ("ETAT DES SOMMES PERCUES AU COMPTE ..."). A posted
// line (FICHE_ETAB_ID set) waits for a statement until one is printed with it; then it stays printed
// and can be printed again. Lines of the three kinds of receipts count alike: accounting, régisseur
// and online-payment receipts.
//
// Printing a new statement runs in one transaction: the lines are read and marked by their ids, the
// statement is shown, and the transaction is committed only once the statement went to the printer;
// a preview closed without printing rolls it back. A reprint writes nothing.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::ledrin::annex {

// An entry of a drop-down list: the id and the text shown.
struct Choix {
    std::int64_t id = 0;
    QString code;  // the establishment code or the account number
    QString texte;
};

// A row of the grid of lines awaiting a statement (one establishment, one liaison account).
struct LigneAttente {
    std::int64_t ligneId = 0;
    QString etablissementId, numeroCreance, reference, recetteExterne, compteHabilitation;
    int numeroEncaissement = 0, numeroJournal = 0;
    QDate dateSaisie;
    Currency montant;
};

// What the detail of a waiting line shows.
struct DetailAttente {
    QString etablissementId, patronyme, numeroCreance, recetteExterne;
    int numeroEncaissement = 0, numeroJournal = 0;
    QDate dateSaisie;
    QString compteLiaison, libelleLiaison, comptePaiement, libellePaiement, reference;
    QString compteHabilitation, libelleHabilitation;
    Currency montant;
    QString zoneLibre;
    bool regie = false;
    bool creance() const { return !numeroCreance.isEmpty(); }
};

// "Oui" for 'O', "Non" for 'N' (case and trailing blanks ignored), anything else unchanged.
QString TexteRecetteExterne(const QString& valeur);
// The "Régie" column: the authorisation account, " - JD N° " and the journal when there is one.
QString TexteRegie(const QString& compte, int numeroJournal);

class TdmEtatsAnnexesAttente {
public:
    TdmEtatsAnnexesAttente(TdmMain& dm, const SessionContext& contexte);
    ~TdmEtatsAnnexesAttente();

    // The grid's lines as DefinirRequeteGrilleVisu left them: the line id first, the date, the amount,
    // "Recette externe" and "Régie" shown as the list shows them.
    db::Query qrGrilleVisu;

    // The establishments having posted lines awaiting a statement, overpayments left out: the agency
    // first, then by code.
    std::vector<Choix> RechercherEtablissements(const QString& agence);
    // The liaison accounts of the establishment's posted waiting lines (overpayments left out), by number.
    std::vector<Choix> RechercherCompteLiaison(const QString& etablissementId);
    // The waiting lines of the posted receipts of the establishment on that account (none without one),
    // also left open in qrGrilleVisu.
    std::vector<LigneAttente> DefinirRequeteGrilleVisu(const QString& etablissementId, std::optional<std::int64_t> compteId);
    // The line while it still waits; nullopt once printed or deleted. `empreinte` (the dialog that
    // will store its free text) receives what that save compares, read first.
    std::optional<DetailAttente> RechercherDonneesDetail(std::int64_t ligneId, EmpreinteEnregistrement* empreinte = nullptr);
    // Stores the free text (at most 30 characters) in its own transaction; the line keeps waiting.
    // The line as `empreinte` holds it, compared under lock: printed, deleted or given another text by
    // another workstation since (or never loaded), EEnregistrementModifie and nothing written. Brought
    // up to date once written.
    bool MettreAJourZoneLibre(std::int64_t ligneId, const QString& texte, EmpreinteEnregistrement& empreinte);

private:
    TdmMain& dm_;
    SessionContext contexte_;
};

// A row of the documents' grids.
struct LigneDocument {
    QString etablissementId, compteLiaison;
    int numeroEncaissement = 0;
    Currency montant;
    std::int64_t ligneId = 0, encaissementId = 0;
};

// An establishment of the tree and whether it has printed lines ("Edité " node).
struct EtablissementArbre {
    QString etablissementId;
    bool edite = false;
};

// A row of the statement.
struct LigneEtat {
    QDate dateSaisie;
    QString tireur;
    Currency montant;
    QString zoneLibre, reference;
    std::int64_t ligneId = 0, encaissementId = 0;
};

// What the print dialog asks for.
struct DemandeEtatAnnexe {
    bool attente = true;  // a first print of waiting lines; false: a reprint of printed lines
    QString etablissementId;
    QString titreColonne;  // the observation column's title
    QDate debut, fin;
    std::optional<std::int64_t> compteId;
    QString compteTexte;  // the account as the dialog shows it
};

// The dialog's checks in order: 158 no account, 210 end before start, 348 start before 1 January of
// the exercise, 349 end after the working date. 0 when the request may be printed.
int ControlerDemande(const DemandeEtatAnnexe& d, int exercice, const QDate& dateTravail);

enum class ResultatEdition {
    Vide,        // nothing in the period: 390 (first print) or 391 (reprint), nothing printed
    NonImprime,  // the preview was closed without printing: nothing changed
    Imprime,     // printed; a first print's lines are marked printed
};

class TdmEtatsAnnexesDocs {
public:
    TdmEtatsAnnexesDocs(TdmMain& dm, const SessionContext& contexte);

    // The establishments having waiting or printed posted lines, by code.
    std::vector<EtablissementArbre> ConstruireArbre();
    // Level 0: the establishment and account pairs of the printed lines. Levels 1 and 2: the
    // establishment's printed lines, or its waiting ones (level 2 with `attente`); `total` their sum.
    std::vector<LigneDocument> DefinirRequeteGrilleVisu(int niveau, const QString& etablissementId, Currency& total,
                                                        bool attente);
    // The establishment's liaison accounts carrying waiting lines other than overpayments, or printed lines.
    std::vector<Choix> RechercherCompteLiaison(const QString& etablissementId, bool attente);
    // The statement's lines: waiting or printed, of the establishment and account, dated start to end.
    std::vector<LigneEtat> RechercherDonneesReport(const QString& etablissementId, std::int64_t compteId, const QDate& debut,
                                                   const QDate& fin, bool attente);

    // Prints one statement. `apercu` shows the report (the preview, or a PDF in a test); the report's
    // printingCompleted() says it went out. A first print reads and marks its lines in one transaction
    // committed after that signal; otherwise it is rolled back. Another user's print of the same lines
    // meanwhile raises EDBMAJDeadLock "Etats annexes modifiée par un tiers", nothing kept.
    ResultatEdition EditerEtatAnnexe(const DemandeEtatAnnexe& d, const std::function<void(report::Report&)>& apercu);

private:
    TdmMain& dm_;
    SessionContext contexte_;
};

// "ETAT DES SOMMES PERCUES" for one establishment (its code, name, town, authorising officer), the
// accounting officer of the login establishment, the account text, the period and the lines.
struct DonneesEtat {
    QString academie, etablissementId, patronyme, ville, chef, comptable;
    int exercice = 0;
    QDate dateTravail;
    QString compteTexte, titreColonne;
    QDate debut, fin;
    std::vector<LigneEtat> lignes;
};
std::unique_ptr<report::Report> CreerEtatSommesPercues(const DonneesEtat& d);

}  // namespace qor::ledrin::annex
