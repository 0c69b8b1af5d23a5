#pragma once
// The periodic statements: nature by nature, the receipt lines or the expense lines of one closed
// period of the cash office, or of every closed period of the side (the annual statement), each
// nature on pages of its own with its total and the régisseur's signature; and their history, the
// side's periods as a tree with their totals by nature. Nothing here writes. Outside a transaction
// every read starts from the latest committed data; inside the end of period's, it sees the period
// being closed.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::vavuv::closing {

// The side of a period: its receipts or its advances (expenses).
enum CotePeriode : int { cpRecettes = 0, cpAvances = 1 };
// Every closed period of the side.
inline constexpr std::int64_t kToutesPeriodes = -1;

// The tables and columns of one side, from which every query of the side is composed.
struct NomsCote {
    const char* periodes;       // PERIODES_RECETTES
    const char* clePeriode;     // PERIODE_RECETTE_ID (in the periods and in JOURNEES)
    const char* documents;      // RECETTES_REGIES
    const char* cleDocument;    // RECETTE_REGIE_ID
    const char* lignes;         // LIGNES_RECETTES_REGIES
    const char* lienLigne;      // RECETTE_VAVUV_ID: the line's document
    const char* natures;        // NATURES_RECETTES_REGIES
    const char* cleNature;      // NATURE_RECETTE_VAVUV_ID
    const char* dateDocument;   // DATE_RECETTE
    const char* habilitation;   // REGIES_RECETTES: its DATE_RECEPTION
};
const NomsCote& Noms(int cote);

// A nature offered by the choice dialog.
struct TLigneNature {
    std::int64_t id = 0;
    QString code, libelle;
    bool selection = false;
};

// A period of the history tree.
struct TNoeudReleves {
    std::int64_t periodeId = 0;
    int numero = 0;
    QDateTime date;
};

// A row of the history grid: at the root one period (number, date, the sum of its documents, none
// when it holds none); at a period one nature (code, label, the sum of its lines).
struct LigneGrilleReleves {
    std::int64_t periodeId = 0;
    int numero = 0;
    QDateTime date;
    QString code, libelle;
    std::optional<Currency> montant;
};
struct GrilleReleves {
    std::vector<LigneGrilleReleves> lignes;
    Currency total;  // at a period: the sum of its natures
};

// "N° <number> du <date and time>".
QString LibelleNoeud(const TNoeudReleves& n);

class TdmRelevesPeriodiques : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;

    // The natures with a line on a document of a day of the period (of any closed period of the side
    // for kToutesPeriodes), by identifier, none selected.
    std::vector<TLigneNature> ListerNatures(int cote, std::int64_t periode);
    // When the period started: the date of the side's period numbered one less; for the first, the
    // habilitation's reception, none when that is later than the period itself.
    std::optional<QDateTime> DateDebutPeriode(int cote, std::int64_t periode);
    // The statement of the period, of the natures selected in `natures` (every nature when none is).
    // EQorError kRienAImprimer when it has no line.
    std::unique_ptr<report::Report> EditerReleves(int cote, std::int64_t periode, const std::vector<TLigneNature>& natures,
                                                  const QString& titreObservations);
    static inline const QString kRienAImprimer = QStringLiteral("Aucune ligne à imprimer pour ce relevé.");

    // The side's periods, highest number first.
    std::vector<TNoeudReleves> ConstruireArbre(int cote);
    // The grid of the root (niveau 0: the periods) or of a period (niveau 1: its natures).
    GrilleReleves DefinirRequeteGrilleVisu(int niveau, int cote, std::int64_t periode);

  private:
    void instantane();
    QString filtreJours(int cote, std::int64_t periode, db::NamedValues& v) const;
};

}  // namespace qor::vavuv::closing
