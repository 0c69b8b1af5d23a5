/*
 * Lays a situation out as a flat list of printable lines, then builds a landscape report that
 * prints one detail band per line. Mise walks the ordered rows by part, then by nested groups, and
 * adds headings, amounts and totals as already formatted texts. CreerEtatSituation joins those
 * lines to the title, the presentation text and the footnotes, and CreerEtatLignes puts them in a
 * table whose columns the report's fields read by name. The kind of each line travels with it, and
 * a callback run before each band prints sets fonts, widths, heights and the rule from it.
 */
#include "pilvo/expense_situation/situation_reports.h"

#include <functional>

#include "platform/report/data_source.h"
#include "platform/text/formats.h"

namespace qor::pilvo::expense_situation {

using report::Band;
using report::BandKind;

namespace {

using Lignes = std::vector<LigneSituation>;
using It = Lignes::const_iterator;

// Indexed by Montant; titres() replaces the liquidations entry with the wording of the calling
// layout.
const char* const kTitresMontants[7] = {"CREDITS OUVERTS", "CHARGES BRUTES",        "REVERSEMENTS", "CHARGES NETTES",
                                        "ENGAGEMENTS EN COURS", "LIQUIDATIONS", "DISPONIBLE"};

// Fixes the iterator and callback types for the layouts below. Each group reaches f as one
// contiguous range, so the rows must already be ordered by the key, and by the outer keys first
// when calls are nested.
void parGroupe(It debut, It fin, const std::function<QString(const LigneSituation&)>& cle,
               const std::function<void(It, It)>& f) {
    ParGroupe(debut, fin, cle, f);
}

// Adds up the rows themselves rather than printed lines, so rows that a layout chooses not to list
// still count. An empty range gives seven zeros.
Montants somme(It debut, It fin) {
    Montants m{};
    for (It i = debut; i != fin; ++i) Cumuler(m, i->montants);
    return m;
}

// Gathers the printed lines of one situation. It keeps references to the situation and its
// options, so the situation must outlive it; only the amount mask is copied.
class Mise : public LignesEnPage {
  public:
    Mise(const Situation& s, const QString& masque) : s_(s), o_(s.options), masque_(masque) {}

    // `jusqua`: the amounts printed (the others blank); `positifs`: only the amounts above zero.
    void montants(const Montants& m, int jusqua = 7, bool positifs = false) {
        // Writes into the line added last, so an ajouter() call must come first; with no line yet,
        // back() would be undefined behaviour.
        LigneEdition& l = lignes.back();
        for (int i = 0; i < jusqua; ++i) {
            const Currency c = m[static_cast<size_t>(i)];
            // A skipped amount leaves its cell as it was, so a zero is not printed as a figure.
            // With `positifs`, a credit of -50 is left out as well.
            if (c.isZero() || (positifs && c < Currency())) continue;
            l.montants[static_cast<size_t>(i)] = formatMask(c, masque_);
        }
    }
    void titres(const QString& t1, const QString& t2, const QString& t3, const QString& liquidations) {
        ajouter(LigneEdition::Titres, t1, t2, t3, true);
        LigneEdition& l = lignes.back();
        for (int i = 0; i < 7; ++i) l.montants[static_cast<size_t>(i)] = QString::fromUtf8(kTitresMontants[i]);
        // Must follow the loop, which has just filled this cell with the default heading.
        l.montants[mLiquidations] = liquidations;
    }
    void total(const QString& t1, const Montants& m, const QString& t2 = {}, bool positifs = false) {
        ajouter(LigneEdition::Total, t1, t2, {}, true);
        montants(m, 7, positifs);
    }
    // Each part (the year's, then the reversal) on pages of its own.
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

// Nests service type, service, domain and activity, with the accounts innermost. Accounts only
// drops the domain and activity levels, and the totals by type are kept for the whole set of
// services.
void Mise::situationService() {
    const bool comptes = o_.avecComptes || o_.comptesUniquement;
    const bool ligneBudgetaire = o_.presentation == Presentation::LigneBudgetaire;
    const bool ensemble = o_.selection == Selection::Ensemble && !ligneBudgetaire;
    parParties([&](It debutPartie, It finPartie) {
        bool speciaux = false;
        // Looked up before any group is laid out, because the general services must know whether
        // special services follow before deciding to print the section total.
        for (It i = debutPartie; i != finPartie; ++i) speciaux = speciaux || i->typeService == QLatin1String("S");
        Montants section{};
        bool premierService = true;
        parGroupe(debutPartie, finPartie, [](const LigneSituation& l) { return l.typeService; }, [&](It dt, It ft) {
            parGroupe(dt, ft, [](const LigneSituation& l) { return l.scode; }, [&](It ds, It fs) {
                // The first service of a part is exempt, otherwise the part would open with a
                // needless break. The flag is local to the part, so the reversal part starts again
                // with its own first service.
                if (o_.sautPage && !ligneBudgetaire && !premierService) nouvellePage();
                premierService = false;
                ajouter(LigneEdition::Groupe, QStringLiteral("SERVICE : ") + ds->slib, {}, {}, true);
                titres(QStringLiteral("DOMAINES"), QStringLiteral("ACTIVITES"),
                       comptes ? QStringLiteral("COMPTES") : QString(), QStringLiteral("LIQUIDATIONS EXERCICE"));
                // Lists the account rows of a range, which is a whole service with accounts only
                // and a single activity otherwise. The part without account is skipped as a line,
                // but its amounts remain in the sums taken over the same range.
                const auto rangees = [&](It d, It f) {
                    for (It r = d; r != f; ++r) {
                        if (r->compte == QLatin1String("NULL")) continue;
                        ajouter(LigneEdition::Ligne, {}, {}, r->compte);
                        // Stops before mDisponible, so six amounts are printed: the available
                        // credit belongs to the budget line and appears on the activity, domain
                        // and total lines.
                        montants(r->montants, mDisponible);
                    }
                };
                if (o_.comptesUniquement) {
                    rangees(ds, fs);
                } else {
                    parGroupe(ds, fs, [](const LigneSituation& l) { return l.dcode; }, [&](It dd, It fd) {
                        // The domain's label is printed as it stands while the activity's code is
                        // put before its label. What the labels hold depends on the query, so this
                        // composition cannot be copied blindly to another layout.
                        ajouter(LigneEdition::Entete, dd->dlib, {}, {}, true);
                        // For a budget line the domain is only a heading, and the amounts appear
                        // from the activity down.
                        if (!ligneBudgetaire) montants(somme(dd, fd));
                        parGroupe(dd, fd, [](const LigneSituation& l) { return l.acode; }, [&](It da, It fa) {
                            ajouter(LigneEdition::Entete, {}, da->acode + QLatin1Char(' ') + da->alib);
                            montants(somme(da, fa));
                            if (comptes) rangees(da, fa);
                        });
                    });
                }
                total(QStringLiteral("TOTAL"), somme(ds, fs));
            });
            const QString type = dt->typeService;
            // This return leaves only the current type's group. Other types, such as capital
            // operations, get no subtotal, yet their rows still count in the general total.
            if (!ensemble || (type != QLatin1String("G") && type != QLatin1String("S"))) return;
            const Montants sommeType = somme(dt, ft);
            total(type == QLatin1String("G") ? QStringLiteral("TOTAL SERVICES GENERAUX")
                                             : QStringLiteral("TOTAL SERVICES SPECIAUX"),
                  sommeType);
            Cumuler(section, sommeType);
            // The section total closes after the special services, or after the general ones when
            // the part has no special services. With 100 for G and 40 for S, nothing is printed
            // after G and 140 after S; with G alone, 100 follows at once. This needs G to come
            // before S in the rows.
            if (type == QLatin1String("S") || !speciaux) {
                // The only total asking for positive amounts alone, so a negative section figure
                // is left blank here while the totals by type show theirs.
                total(QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT"), section, {}, true);
                section = {};
            }
        });
        if (ensemble) {
            total(QStringLiteral("TOTAL GENERAL"), somme(debutPartie, finPartie));
            section = {};
        }
    });
}

// Prints one line per row without summing by service, so the rows must already hold one service
// each. The part's column titles come once, above all the types.
void Mise::recapService() {
    parParties([&](It dp, It fp) {
        titres(QStringLiteral("SERVICES"), {}, {}, QStringLiteral("LIQUIDATIONS"));
        parGroupe(dp, fp, [](const LigneSituation& l) { return l.typeService; }, [&](It dt, It ft) {
            const QString type = dt->typeService;
            const QString nom = type == QLatin1String("G")   ? QStringLiteral("SERVICES GENERAUX")
                                : type == QLatin1String("S") ? QStringLiteral("SERVICES SPECIAUX")
                                : type == QLatin1String("Z") ? QStringLiteral("OPERATIONS EN CAPITAL")
                                                             : QString();
            ajouter(LigneEdition::Groupe, nom, {}, {}, true);
            for (It r = dt; r != ft; ++r) {
                ajouter(LigneEdition::Ligne, r->slib);
                montants(r->montants);
            }
            // Only general and special services get a subtotal, with their heading repeated in the
            // second column; rows of another type are counted in the general total alone.
            if (type == QLatin1String("G") || type == QLatin1String("S")) total(QStringLiteral("TOTAL"), somme(dt, ft), nom);
        });
        total(QStringLiteral("TOTAL GENERAL"), somme(dp, fp));
    });
}

// One layout serves both presentations: the first level is the activity or the domain, the second
// is the services, and the optional third is the other of the two. `parActivite` must choose the
// key, the heading and the detail text alike, or the lines would be grouped by one code and
// labelled with the other.
void Mise::situationDomaineActivite() {
    const bool parActivite = o_.presentation == Presentation::Activite;
    const bool second = parActivite ? o_.avecDomaine : o_.avecActivite;
    parParties([&](It dp, It fp) {
        bool premier = true;
        parGroupe(dp, fp, [parActivite](const LigneSituation& l) { return parActivite ? l.acode : l.dcode; },
                  [&](It dg, It fg) {
                      if (o_.sautPage && !premier) nouvellePage();
                      premier = false;
                      ajouter(LigneEdition::Groupe,
                              parActivite ? QStringLiteral("Activité : ") + dg->acode + QLatin1Char(' ') + dg->alib
                                          : QStringLiteral("Domaine : ") + dg->dcode + QLatin1Char(' ') + dg->dlib,
                              {}, {}, true);
                      titres(QStringLiteral("SERVICES"),
                             second ? (parActivite ? QStringLiteral("DOMAINES") : QStringLiteral("ACTIVITES")) : QString(),
                             {}, QStringLiteral("LIQUIDATIONS"));
                      parGroupe(dg, fg, [](const LigneSituation& l) { return l.scode; }, [&](It ds, It fs) {
                          // The service line is bold only when detail lines follow it, to stand
                          // out from them.
                          ajouter(LigneEdition::Entete, ds->slib, {}, {}, second);
                          montants(somme(ds, fs));
                          // Ends this service only; the total of the activity or domain is added
                          // after all its services.
                          if (!second) return;
                          for (It r = ds; r != fs; ++r) {
                              ajouter(LigneEdition::Ligne, {},
                                      parActivite ? r->dcode + QLatin1Char(' ') + r->dlib
                                                  : r->acode + QLatin1Char(' ') + r->alib);
                              montants(r->montants);
                          }
                      });
                      total(QStringLiteral("TOTAL"), somme(dg, fg));
                  });
    });
}

void Mise::recapDomaineActivite() {
    const bool parActivite = o_.presentation == Presentation::Activite;
    parParties([&](It dp, It fp) {
        titres(parActivite ? QStringLiteral("ACTIVITES") : QStringLiteral("DOMAINES"), {}, {}, QStringLiteral("LIQUIDATIONS"));
        for (It r = dp; r != fp; ++r) {
            // The label alone is printed, whereas the detailed layout puts the code before it, so
            // the rows of this recapitulation must carry in their label all that is to be read.
            ajouter(LigneEdition::Ligne, parActivite ? r->alib : r->dlib);
            montants(r->montants);
        }
        total(QStringLiteral("TOTAL"), somme(dp, fp));
    });
}

// Column geometry (mm) of a landscape page with 10 mm margins: three texts, then the seven amounts.
constexpr double kX[3] = {0, 56, 106};
constexpr double kL[3] = {56, 50, 24};
constexpr double kXMontants = 130;
constexpr double kLMontant = 21;
// The texts end at 106 + 24 = 130, where the amounts start, and seven amounts of 21 bring the edge
// to 130 + 147 = 277. Changing one width means shifting the others to keep that sum.
constexpr double kLargeurPage = 277;

}  // namespace

QString TitreSituation(const Situation& s) {
    const OptionsSituation& o = s.options;
    const bool activite = o.presentation == Presentation::Activite;
    switch (s.type) {
        case TypeSituation::Service:
            return o.presentation == Presentation::LigneBudgetaire
                       ? QStringLiteral("SITUATION DES DEPENSES ENGAGEES POUR UNE LIGNE BUDGETAIRE")
                       : QStringLiteral("SITUATION DES DEPENSES ENGAGEES PAR SERVICE");
        case TypeSituation::RecapService:
            return QStringLiteral("RECAPITULATIF DE LA SITUATION DES DEPENSES ENGAGEES PAR SERVICE");
        case TypeSituation::DomaineActivite:
            if (o.selection == Selection::UnElement)
                return activite ? QStringLiteral("SITUATION DES DEPENSES ENGAGEES POUR UNE ACTIVITE")
                                : QStringLiteral("SITUATION DES DEPENSES ENGAGEES POUR UN DOMAINE");
            return activite ? QStringLiteral("SITUATION DES DEPENSES ENGAGEES PAR ACTIVITE")
                            : QStringLiteral("SITUATION DES DEPENSES ENGAGEES PAR DOMAINE");
        case TypeSituation::RecapDomaineActivite:
            return activite ? QStringLiteral("RECAPITULATIF DE LA SITUATION DES DEPENSES ENGAGEES PAR ACTIVITE")
                            : QStringLiteral("RECAPITULATIF DE LA SITUATION DES DEPENSES ENGAGEES PAR DOMAINE");
    }
    // Reached only by a value outside the enumeration, since the four types return above.
    return {};
}

// Describes the options in one sentence for the detailed situations. A recapitulation gets an
// empty text, and the report then leaves out the presentation line.
QString PresentationSituation(const Situation& s) {
    const OptionsSituation& o = s.options;
    QString t;
    if (s.type == TypeSituation::Service) {
        t = o.presentation == Presentation::LigneBudgetaire ? QStringLiteral("Présentée par ligne budgétaire")
                                                           : QStringLiteral("Présentée par service");
        if (o.avecComptes) t += QStringLiteral(", avec comptes");
        else if (o.comptesUniquement) t += QStringLiteral(", avec comptes uniquement");
        t += o.selection == Selection::UnElement ? QStringLiteral(", pour un élément : ") + o.texteElement
                                                 : QStringLiteral(", pour l'ensemble");
    } else if (s.type == TypeSituation::DomaineActivite) {
        if (o.presentation == Presentation::Activite) {
            t = QStringLiteral("Présentée par activité");
            if (o.avecDomaine) t += QStringLiteral(", avec domaines");
        } else {
            t = QStringLiteral("Présentée par domaine");
            if (o.avecActivite) t += QStringLiteral(", avec activités");
        }
        // The code is shown trimmed and in capitals. The whole set adds nothing here, while the
        // presentation by service spells it out.
        if (o.selection == Selection::CommencantPar)
            t += QStringLiteral(", pour des éléments commençant par : ") + o.code.trimmed().toUpper();
        else if (o.selection == Selection::Contenant)
            t += QStringLiteral(", pour des éléments contenant : ") + o.code.trimmed().toUpper();
        else if (o.selection == Selection::UnElement)
            t += QStringLiteral(", pour un élément : ") + o.texteElement;
    }
    return t;
}

// The three cases on pending liquidations exclude one another, so they give one note at most, and
// the supply orders may add a second. When nothing is pending the list is empty and the report
// gets no footer.
QStringList NotesSituation(const Situation& s, const DocumentsEnAttente& a) {
    QStringList notes;
    if (a.dao && !a.reimputations) {
        notes << (s.type == TypeSituation::RecapService
                      ? QStringLiteral("Les liquidations en attente prennent en comte les Dépenses Avant Ordonnancement "
                                       "non validées.")
                      : QStringLiteral("Les liquidations en attente prennent en compte les Dépenses Avant "
                                       "Ordonnancement non validées."));
    } else if (a.dao && a.reimputations) {
        notes << QStringLiteral(
            "Les liquidations en attente prennent en compte les DAO non validées et les réimputations non éditées.");
    } else if (a.reimputations) {
        notes << QStringLiteral("Les liquidations en attente prennent en compte les réimputations non éditées.");
    }
    // Left out for the situation by service with accounts only; the other situations,
    // recapitulations included, keep it whenever supply orders are pending.
    if (a.appros && !(s.type == TypeSituation::Service && s.options.comptesUniquement))
        notes << QStringLiteral("Les engagements en cours prennent en compte les approvisionnements non édités et non "
                                "validés.");
    return notes;
}

QString ApercuSituation(const Situation& s) {
    switch (s.type) {
        case TypeSituation::RecapService:
            return QStringLiteral("Aperçu/Impression du récapitulatif de la situation des dépenses engagées par service");
        case TypeSituation::RecapDomaineActivite:
            return QStringLiteral("Aperçu/Impression du récapitulatif de la situation des dépenses engagées");
        default:
            return QStringLiteral("Aperçu/Impression de la situation des dépenses engagées");
    }
}

std::vector<LigneEdition> LignesEdition(const Situation& s, const QString& masque) {
    Mise m(s, masque);
    return LignesDuDocument(m, s.type);
}

std::unique_ptr<report::Report> CreerEtatSituation(const Situation& s, const DocumentsEnAttente& attente,
                                                   const TEntetePage& entete) {
    // Every line first: nothing is built when one cannot be computed.
    const std::vector<LigneEdition> lignes = LignesEdition(s, entete.masqueMontant);
    // The type, not the selection, decides the document name, so it agrees with the rows actually
    // built.
    const bool recap = s.type == TypeSituation::RecapService || s.type == TypeSituation::RecapDomaineActivite;
    return CreerEtatLignes(lignes, TitreSituation(s), PresentationSituation(s), NotesSituation(s, attente), ApercuSituation(s),
                           recap ? QStringLiteral("Récapitulatif de la situation des dépenses engagées")
                                 : QStringLiteral("Situation des dépenses engagées"),
                           entete);
}

// Takes finished lines and texts and knows nothing of the situation, so another document made of
// the same kind of lines can use it. The lines are copied into the report's table.
std::unique_ptr<report::Report> CreerEtatLignes(const std::vector<LigneEdition>& lignes, const QString& titre,
                                                const QString& presentation, const QStringList& notes, const QString& apercu,
                                                const QString& document, const TEntetePage& entete) {
    // The fields and the callback below look these names up, and the cells of each row are added
    // in this same order; a column inserted here needs its cell at the same place.
    QStringList colonnes{QStringLiteral("PAGE"), QStringLiteral("GENRE"), QStringLiteral("T1"), QStringLiteral("T2"),
                         QStringLiteral("T3"), QStringLiteral("GRAS")};
    for (int i = 0; i < 7; ++i) colonnes << QStringLiteral("M%1").arg(i);
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    for (const LigneEdition& l : lignes) {
        // The kind is stored as a one-character text and the bold mark as 1 or 0, the forms the
        // callback reads back.
        std::vector<QVariant> cellules{l.page, QString(QLatin1Char(l.genre)), l.t1, l.t2, l.t3, l.gras ? 1 : 0};
        for (const QString& m : l.montants) cellules.push_back(m);
        source->addRow(std::move(cellules));
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(10, 10, 10, 10);
    QFont police = r->defaultFont();
    police.setPointSizeF(7.5);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));

    Band& haut = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    for (auto& item : haut.items()) {
        // The shared header is laid out for a portrait page: its right column moves to the landscape edge.
        QRectF place = item->rect();
        // The shift is 277 - 190 = 87: an item at 140 with a width of 50 moves to 227 and ends at
        // the 277 edge. Full-width items are stretched instead, and anything else keeps its place.
        if (place.left() >= 140 && place.width() <= 60) place.moveLeft(place.left() + 87);
        else if (place.width() >= 190) place.setWidth(kLargeurPage);
        item->setRect(place);
    }
    if (!presentation.isEmpty()) {
        // Sits from 21.5 to 26, inside the height of 28 set below, so it depends on the shared
        // header leaving that strip free.
        auto& p = haut.addText(presentation, QRectF(0, 21.5, kLargeurPage, 4.5));
        p.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    haut.setHeight(28);

    // Each page key starts a new page.
    report::Group& page = r->addGroup(QStringLiteral("PAGE"), QStringLiteral("PAGE"));
    page.setNewPage(true);

    Band& ligne = r->addBand(BandKind::Detail);
    std::vector<report::TextualItem*> textes, montants;
    for (int i = 0; i < 3; ++i) {
        auto& t = ligne.addField(QStringLiteral("T%1").arg(i + 1), QRectF(kX[i], 0.5, kL[i] - 1, 4));
        t.setWordWrap(true);
        textes.push_back(&t);
    }
    for (int i = 0; i < 7; ++i) {
        auto& m = ligne.addField(QStringLiteral("M%1").arg(i), QRectF(kXMontants + i * kLMontant, 0.5, kLMontant - 0.5, 4));
        m.setAlignment(Qt::AlignRight | Qt::AlignTop);
        m.setWordWrap(true);
        montants.push_back(&m);
    }
    auto& filet = ligne.addLine(QLineF(0, 0, kLargeurPage, 0));
    // The two vectors are locals and are captured by value, but they hold pointers to the band's
    // items, as `filet` refers to one; those items must live as long as the callback can run. The
    // same items print every line, so each property is set both ways, or the look of a title line
    // would stay on the next one.
    ligne.setBeforePrint([textes, montants, &filet](report::BandEvent& e) {
        const QChar genre = e.text(QStringLiteral("GENRE")).at(0);
        const bool gras = e.text(QStringLiteral("GRAS")) == QLatin1String("1");
        const bool titres = genre == QLatin1Char(LigneEdition::Titres);
        // A group's heading runs across the page.
        const bool travers = genre == QLatin1Char(LigneEdition::Groupe) || genre == QLatin1Char(LigneEdition::Extourne);
        // A text runs over the columns that are empty after it.
        const bool vides[3] = {false, e.text(QStringLiteral("T2")).isEmpty(), e.text(QStringLiteral("T3")).isEmpty()};
        // The extension stops at the first filled column. With T2 empty and T3 filled, T1 runs to
        // 106; with both empty it runs to 130, just short of the amounts, and T2 alone also
        // reaches 130.
        for (int i = 0; i < 3; ++i) {
            double fin = kX[i] + kL[i];
            for (int j = i + 1; j < 3 && vides[j]; ++j) fin = kX[j] + kL[j];
            // Overrides the column limits, so a heading also covers the width of the amounts,
            // which its line leaves blank.
            if (travers) fin = kLargeurPage;
            textes[static_cast<size_t>(i)]->setBold(gras);
            textes[static_cast<size_t>(i)]->setRect(QRectF(kX[i], 0.5, fin - kX[i] - 1, titres ? 6.5 : 4));
        }
        for (auto* m : montants) {
            m->setBold(gras);
            // Smaller type and a taller cell leave room for long titles such as "ENGAGEMENTS EN
            // COURS" to wrap within 20.5 mm.
            m->setPointSize(titres ? 6 : 7.5);
            m->setAlignment(titres ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignRight | Qt::AlignTop);
            QRectF place = m->rect();
            place.setHeight(titres ? 6.5 : 4);
            m->setRect(place);
        }
        // Headings and totals are ruled above.
        filet.setVisible(titres || genre == QLatin1Char(LigneEdition::Total));
        e.band().setHeight(titres ? 7.5 : travers ? 6 : 5);
    });

    // The footer's height follows the notes, 4.5 for each plus 1: two notes are placed at 0 and
    // 4.5 and give a height of 10.
    if (!notes.isEmpty()) {
        Band& bas = r->addBand(BandKind::PageFooter);
        double y = 0;
        for (const QString& n : notes) {
            bas.addText(n, QRectF(0, y, kLargeurPage, 4));
            y += 4.5;
        }
        bas.setHeight(y + 1);
    }
    return r;
}

}  // namespace qor::pilvo::expense_situation
