/*
 * Turns the per-account rows into printable lists. Each builder formats its rows as text, adds a
 * total line computed by Totaux, and passes title, columns and lines to CreerListeLignes. The
 * headings, the row cells and the totals a, b, c are matched by position alone, so a column moved
 * in one place must be moved in the others.
 */
#include "pilvo/corrections/cumuls/cumul_reports.h"

#include "framework/tools.h"
#include "pilvo/shell/list_report.h"
#include "platform/text/formats.h"

namespace qor::pilvo::cumuls {

using T = QString;

namespace {

// Each column starts where the one before ends: 34, then 74, 114 and 154, for a full width of 194.
// A line break in a heading splits it over two lines.
std::vector<TColonneListe> colonnes(const QString& a, const QString& b, const QString& c) {
    return {{T("COMPTE"), 0, 34, Qt::AlignLeft},        {a, 34, 40, Qt::AlignRight}, {b, 74, 40, Qt::AlignRight},
            {c, 114, 40, Qt::AlignRight},                {T("MONTANT NET"), 154, 40, Qt::AlignRight}};
}

// unCompte chooses the singular title and is not deduced from the rows, so the caller must pass it
// in step with the filter used.
TListeImprimee liste(bool depenses, bool unCompte) {
    TListeImprimee l;
    const QString nature = depenses ? T("DEPENSES") : T("RECETTES");
    l.titre = (unCompte ? T("CUMUL DES OPERATIONS DU COMPTE DE %1 PAR NATURE") : T("CUMUL DES OPERATIONS DES COMPTES DE %1 PAR NATURE"))
                  .arg(nature);
    l.apercu = depenses ? T("Aperçu avant impression du cumul des opérations des comptes de dépenses")
                        : T("Aperçu avant impression du cumul des opérations des comptes de recettes");
    l.document = depenses ? T("Cumul des opérations par compte de dépenses") : T("Cumul des opérations par compte de recettes");
    l.style = TStyleEntete::AcademieDe;
    return l;
}

// Takes the caller's formatter so that the totals are written like the rows above them.
TLigneListe total(const TTotauxCumul& t, const std::function<QString(Currency)>& texte) {
    TLigneListe l{{T("TOTAL"), texte(t.a), texte(t.b), texte(t.c), texte(t.net)}, true, true};
    return l;
}

}  // namespace

std::unique_ptr<report::Report> CreerCumulDepenses(const std::vector<TLigneCumulDepenses>& lignes, bool unCompte,
                                                   const TEntetePage& entete) {
    // An empty sum prints as 0.
    const auto texte = [](Currency c) { return MontantToStr(c); };
    std::vector<TLigneListe> l;
    for (const auto& x : lignes)
        l.push_back({{x.compte, texte(x.mandats.value_or(Currency())), texte(x.mandatsExtourne.value_or(Currency())),
                      texte(x.reversements.value_or(Currency())), texte(x.MontantNet())}});
    // Added even when there are no rows; the list then ends with a total of zeros.
    l.push_back(total(Totaux(lignes), texte));
    return CreerListeLignes(liste(true, unCompte), colonnes(T("MANDATS"), T("MANDATS\nEXTOURNE"), T("REVERSEMENTS")), l, entete);
}

std::unique_ptr<report::Report> CreerCumulRecettes(const std::vector<TLigneCumulRecettes>& lignes, bool unCompte,
                                                   const TEntetePage& entete) {
    const QString masque = entete.masqueMontant;
    const auto texte = [masque](Currency c) { return formatMask(c, masque); };
    std::vector<TLigneListe> l;
    // Unlike the expense side, the net is the figure carried by the row and is not recomputed from
    // the three sums.
    for (const auto& x : lignes)
        l.push_back({{x.compte, texte(x.recettes.value_or(Currency())), texte(x.recettesExtourne.value_or(Currency())),
                      texte(x.reductions.value_or(Currency())), texte(x.montantNet)}});
    l.push_back(total(Totaux(lignes), texte));
    return CreerListeLignes(liste(false, unCompte), colonnes(T("RECETTES"), T("RECETTES\nEXTOURNE"), T("REDUCTIONS")), l, entete);
}

}  // namespace qor::pilvo::cumuls
