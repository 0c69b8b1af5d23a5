#pragma once
// The one print of a posting sheet, which the daily receipt sheets and the online receipts' sheets
// share: every sheet from a new page with its own page numbers, its lines by debit account ("TOTAL")
// and by pair of accounts ("SOUS-TOTAL"), "TOTAL ETABLISSEMENT" at its foot; A4 landscape. What
// differs between the two sheets (titles, columns, a few more fields per line) is the model's.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::ledrin::posting {

// One column of the sheet: its title, the line's field it shows, its left edge and width (mm).
struct TColonneFiche {
    const char* titre;
    const char* champ;
    double x, w;
};

struct TModeleFiche {
    QString titre;        // the preview's
    QString nomDocument;  // the print job's
    // The sheet's title line, from the fields of its first line (FQE_NUM_FICHE, FQE_TYPE_FICHE,
    // FQE_DATE_EDITION...).
    std::function<QString(const report::RenderContext&)> titreFiche;
    // From left to right; the totals' labels start under the second column and end at "FQE_MONTANT",
    // their amounts stand under "FQE_MONTANT".
    std::vector<TColonneFiche> colonnes;
    // Fields a line carries after the common ones, in `TLigneFiche::enPlus`'s order.
    QStringList champsEnPlus;
};

// A line of a sheet; the lines come sorted by sheet, debit and credit account.
struct TLigneFiche {
    std::int64_t fiche = 0;
    int numeroFiche = 0;
    int typeFiche = 0;
    QString etablissement, patronyme, ville;
    QDate dateEdition, dateSaisie;
    QString creance;
    std::int64_t debitId = 0, creditId = 0;
    QString debit, credit;
    Currency montant;
    QString reference, tireur;
    std::vector<QVariant> enPlus;
};

// The common fields of a sheet's line, from either sheet's item.
template <class Item>
TLigneFiche LigneFiche(const Item& i, int typeFiche) {
    return TLigneFiche{i.fiche,       i.numeroFiche, typeFiche,   i.etablissement, i.patronyme, i.ville,
                       i.dateEdition, i.dateSaisie,  i.creance,   i.debitId,       i.creditId,  i.debit,
                       i.credit,      i.montant,     i.reference, i.tireur,        {}};
}

// `entete`: the establishment chosen at login (academy, year, working date).
std::unique_ptr<report::Report> CreerEtatFicheComptable(const TEntetePage& entete, const TModeleFiche& modele,
                                                        const std::vector<TLigneFiche>& lignes);

}  // namespace qor::ledrin::posting
