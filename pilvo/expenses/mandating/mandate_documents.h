#pragma once
// The printed mandating document of one slip: the mandates (one per service and account, each on its
// own pages numbered from 1, five liquidation lines a page, "REPORT" from the second page, "TOTAL DU
// MANDAT" with the earlier totals on the last), the slip journal ("BORDEREAU JOURNAL DES MANDATS
// EMIS", one line per mandate, subtotals per service, "A REPORTER"/"REPORT" between pages, the A to E
// totals on the last) and the definitive liquidations on reversal mandates. A4 landscape.
//
// Every printed line, running total and carried amount is computed in code before the report is
// built (exact Currency), from the slip's rows as the mandating module prepares them; the three
// sections are laid out one after the other into one document, which is what the preview shows and
// what "printing completed" stands for.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "platform/db/connection.h"
#include "platform/report/data_source.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::pilvo::mandating {

// The establishment block at the top of every page of the document.
struct TBlocEtablissement {
    QString ministere, academie;
    QString code, nom, adresse1, adresse2, codePostal, ville;
    QString typeCollectivite, collectivite;
    QString ordonnateur, comptable;
    // The support establishment of a budget annex with separate accounts (empty code: none).
    QString supportCode, supportNom, supportLieu;  // its "postcode town"

    // Read from the base for the establishment of the context.
    static TBlocEtablissement Lire(db::Connection& connexion, const SessionContext& session);
    // The address lines under the name: line 2 empty gives "postcode town" its place and an empty last line.
    QStringList LignesAdresse() const;
};

// What the pages need of the year and of the establishment.
struct TParametresMandatement {
    TBlocEtablissement etablissement;
    int exercice = 0;
    bool exerciceCourant = true;  // CONSTANTES.EXERCICE is not "A"
    QDate dateTravail;
    QChar codeMetropole = QLatin1Char(' ');
    QString masqueMontant = QStringLiteral("0,.00");
    QString formatDate = QStringLiteral("dd/mm/yyyy");

    static TParametresMandatement De(db::Connection& connexion, const SessionContext& session,
                                     const QString& masqueMontant, const QString& formatDate);
    QString Date(const QDate& d) const;
};

// The reads the pages make while they are laid out (the mandating module's).
struct TLecturesMandatement {
    // Amount and pieces of the slips numbered below `noBordereau` on the service and account.
    std::function<std::pair<Currency, int>(int noBordereau, std::int64_t serviceId, std::int64_t compteId)>
        rappelAnterieur;
    // Definitive liquidations of the slip on a supplier, service code and account number.
    std::function<Currency(const QString& fournisseur, const QString& code, const QString& compte)>
        totalMontantExtourne;
    // What the slips up to this one realised on a reversal mandate.
    std::function<Currency(int noMandatExtourne)> resteExtourne;
};

// ---- rules of a printed line (pure) ----
// The year's documents are paid; an earlier year's slip printed after its end (or not printed yet)
// is a charge to pay.
bool EstPaiement(const TParametresMandatement& p, const QDate& dateEditionBordereau);
QString LibellePaiement(const TParametresMandatement& p, const QDate& dateEditionBordereau);
// A French RIB as bank, branch, account and key separated by blanks; as stored abroad ("E") and for
// the payment mode 99.
QString FormaterRibMandat(const QString& rib, QChar codeMetropole, int modePaiement);

// One liquidation line of a mandate, as printed.
struct TLigneMandat {
    int noBordereau = 0;
    int noMandat = 0;
    int noLiquidation = 0;
    int page = 1;               // within the mandate
    bool dernierePage = false;  // the mandate's last page
    QStringList creancier;      // creditor, bank details, Chorus or provisional label
    QStringList objet;          // reference, comment, invoice, reversal credit
    Currency montant;
    int pieces = 0;
    Currency reportMontant;  // carried in from the previous pages of the mandate
    int reportPieces = 0;
    Currency cumulMontant;  // the mandate up to the end of this line's page
    int cumulPieces = 0;
};

// The mandate's header and last footer.
struct TMandat {
    int noBordereau = 0;
    int noMandat = 0;
    QDate dateEdition;  // the slip's print date, null when not printed yet
    QString service, compte;  // "code - label", "number - label"
    Currency montant;
    int pieces = 0;
    Currency anterieurMontant;  // the earlier slips on its service and account
    int anterieurPieces = 0;
    std::vector<TLigneMandat> lignes;
};

// The mandates of the slip from its rows (ordered by mandate, then liquidation): five lines a page.
std::vector<TMandat> ConstruireMandats(const report::DataSource& lignes, const TParametresMandatement& p,
                                       const TLecturesMandatement& lectures);

// One line of the slip journal: an account line, or a service's subtotal.
struct TLigneJournal {
    bool sousTotal = false;
    int noMandat = 0;
    QString service, compte;
    Currency montant;
};

struct TBordereauJournal {
    int noBordereau = 0;
    QDate dateEdition;
    std::vector<TLigneJournal> lignes;
    Currency totalBordereau;   // A
    Currency totalAnterieurs;  // B
    Currency totalRejets;      // D
    Currency totalEmis() const { return totalBordereau + totalAnterieurs; }  // C = A + B
    Currency totalAdmis() const { return totalEmis() - totalRejets; }        // E = C - D
};

TBordereauJournal ConstruireBordereauJournal(const report::DataSource& lignes);

// One line of the definitive liquidations on reversal mandates.
struct TLigneLiqDef {
    bool premiere = false;  // the first line of its supplier, service and account
    QString fournisseur, service, compte, bordereauMandat;
    Currency montantGroupe;  // first line only
    int noMandatExt = 0;
    QString refExt;
    Currency montantLiqDef;
    Currency reste;
};

std::vector<TLigneLiqDef> ConstruireLiquidationsDefinitives(const report::DataSource& lignes,
                                                            const TLecturesMandatement& lectures,
                                                            bool mandatsDejaEdites);

// The three sections as reports.
std::unique_ptr<report::Report> CreerEtatMandats(const std::vector<TMandat>& mandats, const TParametresMandatement& p);
std::unique_ptr<report::Report> CreerEtatBordereauJournal(const TBordereauJournal& journal,
                                                          const TParametresMandatement& p);
std::unique_ptr<report::Report> CreerEtatLiquidationsDefinitives(const std::vector<TLigneLiqDef>& lignes,
                                                                 const QDate& dateEdition,
                                                                 const TParametresMandatement& p);

// The document "Mandatement" of one printing choice, laid out: its sections (the first one's
// printingCompleted() is the document's) and their pages one after the other.
struct TDocumentMandatement {
    std::vector<std::unique_ptr<report::Report>> sections;
    std::shared_ptr<report::Document> document;
    report::Report& Principal() const { return *sections.front(); }
};

// `mandats` and `liquidationsDefinitives` are the slip's prepared rows; the definitive liquidations
// go with the mandates only, when there are any; "Bordereau" alone prints the journal alone.
TDocumentMandatement MettreEnPageMandatement(const report::DataSource& mandats,
                                             const report::DataSource& liquidationsDefinitives,
                                             const TParametresMandatement& p, const TLecturesMandatement& lectures,
                                             TTypeImpression choix, bool mandatsDejaEdites);

// Appends the pages of `from` to `into` (fonts and images carried over, numberings kept apart).
void AjouterPages(report::Document& into, const report::Document& from);

// ---- printing a slip ----

// Shows the laid-out document (the preview, or the headless folder); its principal report's
// printingCompleted() tells that it was printed.
using TApercuMandatement = std::function<void(report::Report& principal, std::shared_ptr<const report::Document> document)>;

// The document of one printing, over the slip's rows the module prepared (opened here) and its reads.
TDocumentMandatement MettreEnPageBordereau(TdmMandatement& dm, const TParametresMandatement& p, TTypeImpression type,
                                           bool mandatsDejaEdites);

// One printing of the slip: the module's transaction and marks around the document, committed only
// when the document reached a printer or a file.
TResultatImpression ImprimerDocumentBordereau(TdmMandatement& dm, std::int64_t bordereauId, TTypeImpression type,
                                              const TParametresMandatement& p, const TApercuMandatement& apercu);

}  // namespace qor::pilvo::mandating
