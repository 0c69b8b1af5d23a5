#pragma once
// The four printed documents of the committed-expense situation: the situation by service or by
// budget line, its recapitulation by service, the situation by domain or activity and its
// recapitulation. A4 landscape, the suite's page header, the amounts blank when zero. Every line of a
// document, its totals included, is computed before the report is built: a computation that fails
// leaves nothing to print.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/expense_situation/expense_situation.h"
#include "platform/report/report.h"

namespace qor::pilvo::expense_situation {

// One printed line.
struct LigneEdition {
    enum Genre : char {
        Extourne = 'E',  // the heading of the reversal part
        Titres = 'H',    // the column headings
        Groupe = 'G',    // a group's heading without amounts (service, domain, service type)
        Entete = 'A',    // a group's heading with its sums (domain, activity, service within a domain)
        Ligne = 'R',     // a row
        Total = 'T',
    };
    Genre genre = Ligne;
    QString t1, t2, t3;
    std::array<QString, 7> montants;  // as printed (blank when zero)
    bool gras = false;
    int page = 0;  // a new value starts a new page
};

// Calls `f(debut, fin)` on each run of consecutive rows with the same `cle(row)`: the groups of a
// situation already in its order.
template <class It, class Cle, class F>
void ParGroupe(It debut, It fin, const Cle& cle, const F& f) {
    while (debut != fin) {
        It suite = debut;
        const auto k = cle(*debut);
        while (suite != fin && cle(*suite) == k) ++suite;
        f(debut, suite);
        debut = suite;
    }
}

// The printed lines of a situation being laid out: each line keeps the page it falls on, and each
// part of the rows (the year's, then the reversal headed "EXTOURNE") starts pages of its own. The
// revenue situation lays out its prints with it too.
class LignesEnPage {
  public:
    std::vector<LigneEdition> lignes;

    void nouvellePage() { ++page_; }

    void ajouter(LigneEdition::Genre g, const QString& t1, const QString& t2 = {}, const QString& t3 = {},
                 bool gras = false) {
        LigneEdition l;
        l.genre = g;
        l.t1 = t1;
        l.t2 = t2;
        l.t3 = t3;
        l.gras = gras;
        l.page = page_;
        lignes.push_back(std::move(l));
    }

    // Calls `f(debut, fin)` on each part of `rangees` (already in its order), each on a new page.
    template <class Rangees, class F>
    void parParties(const Rangees& rangees, const F& f) {
        using Rangee = typename Rangees::value_type;
        ParGroupe(rangees.begin(), rangees.end(), [](const Rangee& l) { return l.sextourne; }, [&](auto d, auto fin) {
            nouvellePage();
            if (d->Extourne()) ajouter(LigneEdition::Extourne, QStringLiteral("EXTOURNE"), {}, {}, true);
            f(d, fin);
        });
    }

  private:
    int page_ = 0;
};

// The lines of the situation's document, laid out by `mise` (a `LignesEnPage` with the four
// layouts) after the situation's type; the revenue situation's types have the same four names.
template <class Mise, class Type>
std::vector<LigneEdition> LignesDuDocument(Mise& mise, Type type) {
    switch (type) {
        case Type::Service:
            mise.situationService();
            break;
        case Type::RecapService:
            mise.recapService();
            break;
        case Type::DomaineActivite:
            mise.situationDomaineActivite();
            break;
        case Type::RecapDomaineActivite:
            mise.recapDomaineActivite();
            break;
    }
    return std::move(mise.lignes);
}

// The titles, presentation line and footnotes the dialog sets before printing.
QString TitreSituation(const Situation& situation);
QString PresentationSituation(const Situation& situation);
QStringList NotesSituation(const Situation& situation, const DocumentsEnAttente& attente);
QString ApercuSituation(const Situation& situation);

// Every line of the document, in order.
std::vector<LigneEdition> LignesEdition(const Situation& situation, const QString& masque);

std::unique_ptr<report::Report> CreerEtatSituation(const Situation& situation, const DocumentsEnAttente& attente,
                                                   const TEntetePage& entete);

// The landscape document of a situation's printed lines: the page header with the title and the
// presentation line, one band over the lines (a new page at each new page key), the footnotes at the
// foot of every page. The revenue situation prints its own lines through it.
std::unique_ptr<report::Report> CreerEtatLignes(const std::vector<LigneEdition>& lignes, const QString& titre,
                                                const QString& presentation, const QStringList& notes, const QString& apercu,
                                                const QString& document, const TEntetePage& entete);

}  // namespace qor::pilvo::expense_situation
