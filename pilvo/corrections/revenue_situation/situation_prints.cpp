/*
 * Lays a revenue situation out as printable lines and builds the report from them. Mise has one
 * layout for each situation type; a layout walks the rows in groups, adds a line with ajouter,
 * then fills the figures of the line just added. LignesEdition runs a Mise over the situation, and
 * CreerEtatSituation joins the result to the title, presentation line, preview caption and
 * document name. Nothing is sorted here: the rows must arrive ordered by part, then by the group
 * keys of the layout.
 */
#include "pilvo/corrections/revenue_situation/situation_prints.h"

#include <functional>

#include "platform/text/formats.h"

namespace qor::pilvo::revenue_situation {

namespace {

using Lignes = std::vector<LigneSituation>;
using It = Lignes::const_iterator;
using T = QString;

using Titres = const char* const[7];
// The figure headings: the situation by service, the one by domain or activity, and the two
// recapitulations each have their own wording.
Titres kTitres = {"PREVISIONS\nRECETTES", "RECETTES\nBRUTES", "ANNULATIONS\nRECETTES", "RECETTES\nNETTES",
                  "LIQUIDATIONS DE\nRECETTES EN COURS", "MOINS VALUES", "PLUS VALUES"};
// Each set holds seven texts in Montant order, because titres puts figures[i] over column i. The
// array type of exactly seven keeps that loop in bounds.
Titres kTitresDomaineActivite = {"PREVISIONS\nRECETTES", "RECETTES  BRUTES", "ANNULATIONS\nDE RECETTES",
                                 "RECETTES\nNETTES", "LIQUIDATIONS DE\nRECETTES EN COURS", "MOINS VALUES",
                                 "PLUS VALUES"};
Titres kTitresRecapitulatif = {"PREVISIONS\nRECETTES", "RECETTES BRUTES", "ANNULATIONS\nRECETTES",
                               "RECETTES\nNETTES", "LIQUIDATIONS\nDE RECETTES\nEN COURS", "MOINS VALUES",
                               "PLUS VALUES"};

// Hands f the begin and end of each group, so a callback can read the key from the group's first
// row and group again inside the range. A range can only cover adjacent rows, which is why the
// rows must come sorted on the key.
void parGroupe(It debut, It fin, const std::function<QString(const LigneSituation&)>& cle, const std::function<void(It, It)>& f) {
    expense_situation::ParGroupe(debut, fin, cle, f);
}

// Starts from zeros, so an empty range gives seven zeros. The same rows feed the totals of every
// level, from activity up to the whole part.
Montants somme(It debut, It fin) {
    Montants m{};
    for (It i = debut; i != fin; ++i) Cumuler(m, i->montants);
    return m;
}

// Keeps references to the situation and its options, so it must not outlive the situation it was
// built from; the mask is copied.
class Mise : public expense_situation::LignesEnPage {
  public:
    Mise(const Situation& s, const QString& masque) : s_(s), o_(s.options), masque_(masque) {}

    // `depuis`: the first figure printed; `positifs`: only those above zero; `zeros`: zeros printed.
    void montants(const Montants& m, int depuis = 0, bool positifs = false, bool zeros = false) {
        // Writes into the last line added, so ajouter must come first; on an empty list back()
        // would be undefined.
        LigneEdition& l = lignes.back();
        for (int i = depuis; i < 7; ++i) {
            const Currency c = m[static_cast<size_t>(i)];
            // By default zeros are left out and negatives are printed. With positifs, of 120, 0
            // and -30 only 120 prints. With zeros alone, all three print; positifs wins when both
            // are set.
            if ((c.isZero() && !zeros) || (positifs && !(Currency() < c))) continue;
            l.montants[static_cast<size_t>(i)] = formatMask(c, masque_);
        }
    }
    void titres(Titres& figures, const QString& t1, const QString& t2 = {}, const QString& t3 = {}) {
        ajouter(LigneEdition::Titres, t1, t2, t3, true);
        for (int i = 0; i < 7; ++i) lignes.back().montants[static_cast<size_t>(i)] = QString::fromUtf8(figures[i]);
    }
    void total(const QString& t1, const Montants& m, bool positifs = false, bool zeros = false) {
        ajouter(LigneEdition::Total, t1, {}, {}, true);
        montants(m, 0, positifs, zeros);
    }
    // Each part on pages of its own, the reversal part headed "EXTOURNE".
    void parParties(const std::function<void(It, It)>& f) { LignesEnPage::parParties(s_.lignes, f); }

    void situationService();
    void recapService();
    void situationDomaineActivite();
    void recapDomaineActivite();

  private:
    const Situation& s_;
    const OptionsSituation& o_;
    QString masque_;
};

void Mise::situationService() {
    const bool ligneBudgetaire = o_.presentation == Presentation::LigneBudgetaire;
    const bool ensemble = o_.selection == Selection::Ensemble && !ligneBudgetaire;
    parParties([&](It dp, It fp) {
        bool speciaux = false;
        // Worked out before the groups are walked, because the total after the general services
        // depends on whether special services follow in the same part.
        for (It i = dp; i != fp; ++i) speciaux = speciaux || i->typeService == QLatin1String("S");
        Montants section{};
        bool premier = true;
        parGroupe(dp, fp, [](const LigneSituation& l) { return l.typeService; }, [&](It dt, It ft) {
            parGroupe(dt, ft, [](const LigneSituation& l) { return l.scode; }, [&](It ds, It fs) {
                // The flag covers the whole part, across service types, so a change of type also
                // breaks the page while the part's first service does not leave a blank one.
                if (o_.sautPage && !ligneBudgetaire && !premier) nouvellePage();
                premier = false;
                ajouter(LigneEdition::Groupe, T("SERVICE : ") + ds->slib, {}, {}, true);
                titres(kTitres, T("DOMAINES"), T("ACTIVITES"), T("COMPTES"));
                const auto comptes = [&](It d, It f) {
                    for (It r = d; r != f; ++r) {
                        // By service an empty account prints no line; by budget line every line prints.
                        if (r->compte.isEmpty() && !ligneBudgetaire) continue;
                        ajouter(LigneEdition::Ligne, {}, {}, r->compte);
                        montants(r->montants);
                    }
                };
                // With accounts only, the service's rows are printed straight through in their
                // order, with no domain or activity lines between them.
                if (o_.comptesUniquement) {
                    comptes(ds, fs);
                } else {
                    parGroupe(ds, fs, [](const LigneSituation& l) { return l.dcode; }, [&](It dd, It fd) {
                        ajouter(LigneEdition::Entete, dd->dcode, {}, {}, true);
                        // By budget line the domain line starts at mMoins and shows only its
                        // shortfall and surplus; by service it shows all seven figures.
                        montants(somme(dd, fd), ligneBudgetaire ? mMoins : 0);
                        parGroupe(dd, fd, [](const LigneSituation& l) { return l.acode; }, [&](It da, It fa) {
                            ajouter(LigneEdition::Entete, {}, da->acode + QLatin1Char(' ') + da->alib);
                            montants(somme(da, fa));
                            comptes(da, fa);
                        });
                    });
                }
                // Sums every row of the service, including those with an empty account that
                // printed no line, so the total may differ from the sum of the account lines above
                // it.
                total(T("TOTAL"), somme(ds, fs));
            });
            const QString type = dt->typeService;
            // This return leaves only the current type's callback; the next type is still printed,
            // and these rows still count in the general total.
            if (!ensemble || (type != QLatin1String("G") && type != QLatin1String("S"))) return;
            const Montants sommeType = somme(dt, ft);
            total(type == QLatin1String("G") ? T("TOTAL SERVICES GENERAUX") : T("TOTAL SERVICES SPECIAUX"), sommeType);
            Cumuler(section, sommeType);
            // The section total waits for the special services when there are some. With 1000 for
            // G and 200 for S, G prints its own 1000, then S prints 200 followed by a section
            // total of 1200. Without S, the section total of 1000 comes right after G. This relies
            // on G being sorted before S.
            if (type == QLatin1String("S") || !speciaux) {
                total(T("TOTAL SECTION DE FONCTIONNEMENT"), section, true);
                section = {};
            }
        });
        // Taken over the part's own range, so the year's amounts and the reversal amounts each get
        // a general total and are never added together.
        total(T("TOTAL GENERAL"), somme(dp, fp));
    });
}

void Mise::recapService() {
    parParties([&](It dp, It fp) {
        titres(kTitresRecapitulatif, T("SERVICES"));
        parGroupe(dp, fp, [](const LigneSituation& l) { return l.typeService; }, [&](It dt, It ft) {
            const QString type = dt->typeService;
            const bool fonctionnement = type == QLatin1String("G") || type == QLatin1String("S");
            // Any type other than G or S falls under the capital operations heading. It gets no
            // subtotal of its own, but its rows count in the general total.
            const QString nom = type == QLatin1String("G")   ? T("SERVICES GENERAUX")
                                : type == QLatin1String("S") ? T("SERVICES SPECIAUX")
                                                             : T("OPERATIONS EN CAPITAL");
            ajouter(LigneEdition::Groupe, nom, {}, {}, true);
            for (It r = dt; r != ft; ++r) {
                ajouter(LigneEdition::Ligne, r->slib);
                montants(r->montants);
            }
            if (fonctionnement) total(nom, somme(dt, ft));
        });
        total(T("TOTAL GENERAL"), somme(dp, fp));
    });
}

void Mise::situationDomaineActivite() {
    const bool parActivite = o_.presentation == Presentation::Activite;
    // Only the option matching the presentation is read: avecDomaine by activity, avecActivite by
    // domain. The other one has no effect here.
    const bool detail = parActivite ? o_.avecDomaine : o_.avecActivite;
    parParties([&](It dp, It fp) {
        bool premier = true;
        parGroupe(dp, fp, [parActivite](const LigneSituation& l) { return parActivite ? l.acode : l.dcode; }, [&](It dg, It fg) {
            if (o_.sautPage && !premier) nouvellePage();
            premier = false;
            ajouter(LigneEdition::Groupe,
                    parActivite ? T("Activité : ") + dg->acode + QLatin1Char(' ') + dg->alib
                                : T("Domaine : ") + dg->dcode + QLatin1Char(' ') + dg->dlib,
                    {}, {}, true);
            titres(kTitresDomaineActivite, T("SERVICES"), detail ? (parActivite ? T("DOMAINES") : T("ACTIVITES")) : QString(),
                   detail ? T("COMPTES") : QString());
            parGroupe(dg, fg, [](const LigneSituation& l) { return l.scode; }, [&](It ds, It fs) {
                // The service's totals for the key, its shortfall and surplus line by line.
                ajouter(LigneEdition::Entete, ds->slib, {}, {}, detail);
                // Read from the first row alone, since each row carries the service's totals for
                // the key. Summing them over the rows would count a service with three rows three
                // times.
                montants(ds->totauxDA);
                if (!detail) return;
                parGroupe(ds, fs, [parActivite](const LigneSituation& l) { return parActivite ? l.dcode : l.acode; },
                          [&](It da, It fa) {
                              ajouter(LigneEdition::Entete, {},
                                      parActivite ? da->dcode + QLatin1Char(' ') + da->dlib : da->acode + QLatin1Char(' ') + da->alib);
                              montants(somme(da, fa));
                              for (It r = da; r != fa; ++r) {
                                  ajouter(LigneEdition::Ligne, {}, {}, r->compte);
                                  montants(r->montants);
                              }
                          });
            });
            // Uses the rows' own amounts, not totauxDA, so each row counts once whether or not the
            // detail was printed. No general total follows the last key.
            total(T("TOTAL :"), somme(dg, fg));
        });
    });
}

void Mise::recapDomaineActivite() {
    const bool parActivite = o_.presentation == Presentation::Activite;
    // The parts follow one another on the same pages.
    nouvellePage();
    // Grouped directly instead of through parParties, which would put the reversal part on pages
    // of its own. Testing the first row for the reversal is enough, as the group key is that very
    // mark.
    parGroupe(s_.lignes.begin(), s_.lignes.end(), [](const LigneSituation& l) { return l.sextourne; }, [&](It dp, It fp) {
        if (dp->Extourne()) ajouter(LigneEdition::Extourne, T("EXTOURNE"), {}, {}, true);
        titres(kTitresRecapitulatif, parActivite ? T("ACTIVITES") : T("DOMAINES"));
        for (It r = dp; r != fp; ++r) {
            ajouter(LigneEdition::Ligne, parActivite ? r->alib : r->dlib);
            montants(r->montants);
        }
        // The last argument makes zeros print, so every figure of this total is filled, even where
        // the lines above leave theirs blank.
        total(T("TOTAL"), somme(dp, fp), false, true);
    });
}

}  // namespace

// Only the choice of a single element changes a domain or activity title; the "starting with" and
// "containing" selections keep the general one and show in the presentation line.
QString TitreSituation(const Situation& s) {
    const bool activite = s.options.presentation == Presentation::Activite;
    switch (s.type) {
        case TypeSituation::Service:
            return s.options.presentation == Presentation::LigneBudgetaire ? T("SITUATION DES RECETTES POUR UNE LIGNE BUDGETAIRE")
                                                                           : T("SITUATION DES RECETTES PAR SERVICE");
        case TypeSituation::RecapService:
            return T("RECAPITULATIF DE LA SITUATION DES RECETTES PAR SERVICE");
        case TypeSituation::DomaineActivite:
            if (s.options.selection == Selection::UnElement)
                return activite ? T("SITUATION DES RECETTES POUR UNE ACTIVITE") : T("SITUATION DES RECETTES POUR UN DOMAINE");
            return activite ? T("SITUATION DES RECETTES PAR ACTIVITE") : T("SITUATION DES RECETTES PAR DOMAINE");
        case TypeSituation::RecapDomaineActivite:
            return activite ? T("RECAPITULATIF DE LA SITUATION DES RECETTES PAR ACTIVITE")
                            : T("RECAPITULATIF DE LA SITUATION DES RECETTES PAR DOMAINE");
    }
    return {};
}

// Gives an empty text for both recapitulations. By budget line the element is named whatever the
// selection; by service, any selection other than a single element reads as the whole.
QString PresentationSituation(const Situation& s) {
    const OptionsSituation& o = s.options;
    QString t;
    if (s.type == TypeSituation::Service) {
        if (o.presentation == Presentation::LigneBudgetaire)
            return T("Présentée par ligne budgétaire, pour un élément : ") + o.texteElement;
        t = T("Présentée par service");
        if (o.comptesUniquement) t += T(", avec comptes uniquement");
        return t + (o.selection == Selection::UnElement ? T(", pour un élément : ") + o.texteElement : T(", pour l'ensemble"));
    }
    if (s.type != TypeSituation::DomaineActivite) return {};
    if (o.presentation == Presentation::Activite) {
        t = T("Présentée par activité");
        if (o.avecDomaine) t += T(", avec domaines et comptes");
    } else {
        t = T("Présentée par domaine");
        if (o.avecActivite) t += T(", avec activités et comptes");
    }
    // The code is cleaned as it is for the selection, so " ab " prints as AB. Other selections add
    // nothing to the line.
    if (o.selection == Selection::CommencantPar) t += T(", pour des éléments commençant par : ") + o.code.trimmed().toUpper();
    else if (o.selection == Selection::Contenant) t += T(", pour des éléments contenant : ") + o.code.trimmed().toUpper();
    else if (o.selection == Selection::UnElement) t += T(", pour un élément : ") + o.texteElement;
    return t;
}

// Both detailed situations share the default caption; only the recapitulations have their own.
QString ApercuSituation(const Situation& s) {
    switch (s.type) {
        case TypeSituation::RecapService:
            return T("Aperçu/Impression du récapitulatif de la situation des recettes par service");
        case TypeSituation::RecapDomaineActivite:
            return s.options.presentation == Presentation::Activite
                       ? T("Aperçu/Impression du récapitulatif de la situation des recettes par activité")
                       : T("Aperçu/Impression du récapitulatif de la situation des recettes par domaine");
        default:
            return T("Aperçu/Impression des situations des recettes");
    }
}

QString DocumentSituation(const Situation& s) {
    switch (s.type) {
        case TypeSituation::Service:
            return T("Situation des recettes");
        case TypeSituation::RecapService:
            return T("Recapitulatif situation des recettes");
        case TypeSituation::DomaineActivite:
            return T("Situation des recettes par domaines/activités");
        case TypeSituation::RecapDomaineActivite:
            return T("Récapitulatif situation des recettes par domaines/activités");
    }
    return {};
}

// The Mise lives for this call only, which keeps its references to s valid while the lines are
// built.
std::vector<LigneEdition> LignesEdition(const Situation& s, const QString& masque) {
    Mise m(s, masque);
    return expense_situation::LignesDuDocument(m, s.type);
}

// The amount mask comes from the page header settings, so the figures are already formatted text
// when the report receives them.
std::unique_ptr<report::Report> CreerEtatSituation(const Situation& s, const TEntetePage& entete) {
    return expense_situation::CreerEtatLignes(LignesEdition(s, entete.masqueMontant), TitreSituation(s), PresentationSituation(s),
                                              {}, ApercuSituation(s), DocumentSituation(s), entete);
}

}  // namespace qor::pilvo::revenue_situation
