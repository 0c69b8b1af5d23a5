/*
 * Builds the three landscape prints of the catering service: the detailed calculation in up to
 * three tables, the evolution of the revenues, and the variation of the food credit. Each print
 * reads its page header, loads its own TdmSRH with the charges as stored, and turns the lines into
 * a Programme, a list of rows that each name a page, a kind and a column layout.
 * Programme::Rapport then makes one report of those rows, with a single detail band that takes a
 * new shape before each row. PreparerEditionSRH is the way in: it runs a control first and gives
 * no report when that control refuses.
 */
#include "pilvo/catering/prints/catering_prints.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "pilvo/catering/catering_service.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/text/formats.h"

namespace qor::pilvo::catering_prints {

using namespace qor::pilvo::catering;

namespace {

// Goes through UTF-8 because the labels hold accented letters, which a plain Latin-1 conversion of
// these literals would garble.
QString q(const char* t) { return QString::fromUtf8(t); }

// The header of the three prints: the establishment and its agency, its officers, and for a budget
// annex the main budget and the annex's activity.
struct Contexte {
    TEntetePage entete;
    QString ordonnateur, comptable;
    // Decides the wording of the header's centre column and, in the detailed calculation, the
    // number of the budget piece; it stays false when the header could not be read.
    bool annexe = false;
    QString etablissementPrincipal, nomPrincipal, activite;
};

// The identity block in three columns above the title: the ministry, the académie and the local
// authority; the establishment with its address (the lines below moving up into an empty one);
// the year, the officers and the page. Returns where the title goes.
double AjouterEnteteSRH(report::Band& b, const Contexte& c, double largeur) {
    const TEntetePage& e = c.entete;
    // On a page 277 wide the columns start at 0, 95 and 185; the first two are drawn 2 narrower
    // than their place, so that neighbouring texts do not touch.
    const double milieu = 95, droite = largeur - 92;
    // Writes one line every 4 units and returns the height just below the last one, so that the
    // tallest of the three columns can decide where the title goes.
    auto colonne = [&b](const QStringList& lignes, double x, double l) {
        double y = 0;
        for (const QString& t : lignes) {
            b.addText(t, QRectF(x, y, l, 4));
            y += 4;
        }
        return y;
    };
    QStringList gauche{q("MINISTERE : ") + e.ministere.toUpper(), q("Académie : ") + e.academie};
    if (!e.collectivite.isEmpty() || !e.libelleCollectivite.isEmpty())
        gauche << (e.collectivite + q(" : ") + e.libelleCollectivite).trimmed();
    // For a budget annex the main budget takes the establishment's place and the annex gets a line
    // of its own below; otherwise the establishment's own identifier stands here.
    QStringList centre{q("Etablissement : ") +
                       (c.annexe ? c.etablissementPrincipal + q(" - ") + c.nomPrincipal : e.etablissementId)};
    if (c.annexe) centre << q("Budget annexe : ") + e.etablissementId;
    centre << e.patronyme << e.adresse1;
    if (!e.adresse2.isEmpty()) centre << e.adresse2;
    centre << QStringList{e.codePostal, e.ville}.join(QLatin1Char(' ')).trimmed();
    if (c.annexe) centre << q("Activité : ") + c.activite;
    const QStringList droites{q("Exercice : ") + QString::number(e.exercice), q("ORDONNATEUR : ") + c.ordonnateur,
                              q("COMPTABLE ASSIGNATAIRE : ") + c.comptable};
    const double y = std::max({colonne(gauche, 0, milieu - 2), colonne(centre, milieu, droite - milieu - 2),
                               colonne(droites, droite, largeur - droite)});
    // The right column has three lines of 4, so it ends at 12 and the page number is its fourth
    // line, from 12 to 16.
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(droite, 12, largeur - droite, 4));
    page.setPrefix(q("Page n°"));
    // The page number is not counted by the column heights, hence the floor of 16: with short
    // columns the title still starts at 17, below the page number.
    return std::max(y, 16.0) + 1;
}

// ---- a print laid out as a program of lines ----
// Each line has its kind (T title, H heading, D detail, S total, B blank), a layout (the columns'
// places), its cells and which cells print in bold italic; a new page starts each table.
struct Colonne {
    double x, largeur;
    Qt::Alignment alignement;
};

// One row of the print as it will be stored in the report's data source. The cells follow the
// columns of the layout; missing cells print empty and missing marks count as not bold italic.
struct LigneEdition {
    // Rows with the same number share a page group; the number is a grouping value and not the
    // page number printed in the header, since a long table runs over several sheets.
    int page;
    QChar genre;
    // Index into Programme's list of layouts, as returned by Disposition or Grille.
    int disposition;
    QStringList cellules;
    QString gi;  // '1' per cell printed in bold italic
};

// Collects rows and layouts in print order. Layouts must be registered before the rows that use
// them, because a row holds just the index it was given.
class Programme {
  public:
    // Layout 0, one column over the full width, must exist from the start: titles and blank lines
    // refer to it by number.
    explicit Programme(double largeurPage) : largeur_(largeurPage) { dispositions_.push_back({{0, largeurPage, Qt::AlignLeft}}); }

    int Disposition(std::vector<Colonne> colonnes) {
        dispositions_.push_back(std::move(colonnes));
        return static_cast<int>(dispositions_.size()) - 1;
    }
    // Columns of equal width after the first ones given, up to the page's width.
    int Grille(std::vector<Colonne> premieres, int restantes, Qt::Alignment a = Qt::AlignRight) {
        // The equal columns begin at the right edge of the last given one. With fixed columns
        // ending at 123 on a page of 277, 154 is left, so 7 charges get 22 each. With no column to
        // add, the width is not computed, which avoids dividing by zero.
        double x = premieres.empty() ? 0 : premieres.back().x + premieres.back().largeur;
        const double l = restantes > 0 ? (largeur_ - x) / restantes : 0;
        for (int i = 0; i < restantes; ++i, x += l) premieres.push_back({x, l, a});
        return Disposition(std::move(premieres));
    }
    void Titre(const QString& t) { lignes_.push_back({page_, QLatin1Char('T'), 0, {t}, {}}); }
    void Ligne(QChar genre, int disposition, const QStringList& cellules, const QString& gi = {}) {
        lignes_.push_back({page_, genre, disposition, cellules, gi});
    }
    void Blanc() { lignes_.push_back({page_, QLatin1Char('B'), 0, {QString()}, {}}); }
    // Affects the rows added afterwards. A call that no row follows prints nothing, because no row
    // then carries the new number.
    void NouvellePage() { ++page_; }

    std::unique_ptr<report::Report> Rapport(const QString& titre, const QString& document, const QString& apercu,
                                            const Contexte& contexte) const;

  private:
    double largeur_;
    int page_ = 0;
    std::vector<std::vector<Colonne>> dispositions_;
    std::vector<LigneEdition> lignes_;
};

// Lays every row, whatever its layout, in one table as wide as the widest layout, with the drawing
// instructions (kind, layout, marks) in columns beside the texts. The detail band reads them back
// to place each row.
std::unique_ptr<report::Report> Programme::Rapport(const QString& titre, const QString& document, const QString& apercu,
                                                   const Contexte& contexte) const {
    int n = 1;
    for (const auto& d : dispositions_) n = std::max(n, static_cast<int>(d.size()));
    QStringList colonnes{QStringLiteral("PAGE"), QStringLiteral("GENRE"), QStringLiteral("DISP"), QStringLiteral("GI")};
    for (int i = 0; i < n; ++i) colonnes << QStringLiteral("C%1").arg(i);
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    for (const LigneEdition& l : lignes_) {
        // The values must keep the order of the column names above: page, kind, layout, marks,
        // then the cells.
        std::vector<QVariant> c{l.page, QString(l.genre), l.disposition, l.gi};
        // value(i) gives an empty text past the end of the list, so a row with fewer cells than
        // the widest layout is padded here.
        for (int i = 0; i < n; ++i) c.push_back(l.cellules.value(i));
        source->addRow(std::move(c));
    }
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Landscape;
    // The side margins of 10 are what makes 277 the usable width of an A4 sheet of 297; changing
    // them means changing kLargeur too.
    r->pageSetup().margins = QMarginsF(10, 8, 10, 8);
    r->setTitle(apercu);
    r->setDocumentName(document);
    QFont f = r->defaultFont();
    f.setPointSizeF(7.5);
    r->setDefaultFont(f);
    r->setDataSource(std::move(source));
    report::Band& entetePage = r->addBand(report::BandKind::PageHeader);
    const double y = AjouterEnteteSRH(entetePage, contexte, largeur_);
    auto& t = entetePage.addText(titre, QRectF(0, y, largeur_, 6));
    t.setBold(true);
    t.setPointSize(11);
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Leaves 6 for the title and 2 of space before the first row.
    entetePage.setHeight(y + 8);
    report::Group& g = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    // A change of PAGE between two rows starts a new sheet, which is how NouvellePage takes
    // effect.
    g.setNewPage(true);
    report::Band& detail = r->addBand(report::BandKind::Detail);
    detail.setHeight(4.2);
    std::vector<report::FieldItem*> items;
    // The rectangles given here are placeholders; the handler below sets the real place of each
    // item before a row is printed.
    for (int i = 0; i < n; ++i) items.push_back(&detail.addField(QStringLiteral("C%1").arg(i), QRectF(0, 0.3, 10, 3.8)));
    // Copied for the handler, which runs when the report is printed: by then the Programme, a
    // local of the method that built the print, is gone.
    const auto dispositions = dispositions_;
    const double largeur = largeur_;
    // The same items serve for every row, so visibility, place, alignment, font and wrapping are
    // all set again each time; a property left out would keep the value of the row before.
    detail.setBeforePrint([items, dispositions, largeur, f](report::BandEvent& e) {
        const QString genres = e.text(QStringLiteral("GENRE"));
        const QChar genre = genres.isEmpty() ? QLatin1Char('D') : genres.at(0);
        const int d = e.value(QStringLiteral("DISP")).toInt();
        const QString gi = e.text(QStringLiteral("GI"));
        const auto& cols = dispositions.at(static_cast<std::size_t>(d));
        for (std::size_t i = 0; i < items.size(); ++i) {
            report::FieldItem* it = items[i];
            // Items beyond the row's own layout are hidden: a two-column row in a report of twelve
            // columns shows its first two items.
            if (i >= cols.size()) {
                it->setVisible(false);
                continue;
            }
            it->setVisible(true);
            // Keeps half a unit free on each side of the text: a column of 22 at 123 gives an item
            // of 21 at 123.5. The minimum of 1 keeps the width positive when many charges make the
            // columns very narrow.
            it->setRect(QRectF(cols[i].x + 0.5, 0.3, std::max(1.0, cols[i].largeur - 1), 3.8));
            it->setAlignment(cols[i].alignement | Qt::AlignVCenter);
            QFont fi = f;
            // The marks may be shorter than the row, or empty as for headings and totals, so the
            // length is checked before the character is read.
            const bool differe = static_cast<int>(i) < gi.size() && gi.at(static_cast<int>(i)) == QLatin1Char('1');
            fi.setItalic(differe);
            fi.setBold(differe || genre == QLatin1Char('H') || genre == QLatin1Char('S') || genre == QLatin1Char('T'));
            // Comes after the general placing because it replaces it: a title takes the full width
            // and is centred, whatever its layout says.
            if (genre == QLatin1Char('T')) {
                fi.setPointSizeF(9.5);
                it->setRect(QRectF(0, 0.3, largeur, 3.8));
                it->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            }
            it->setFont(fi);
            it->setBold(fi.bold());
            // Column heads (the charges' labels among them) wrap rather than overflow their column.
            const bool titreColonne = genre == QLatin1Char('H');
            it->setWordWrap(titreColonne);
            it->setStretch(titreColonne);
        }
    });
    return r;
}

// Builds the marks of a row, one character per cell from the first column on; the order of the
// conditions must therefore be the order of the cells.
QString gi(std::initializer_list<bool> differences) {
    QString r;
    for (bool b : differences) r += b ? QLatin1Char('1') : QLatin1Char('0');
    return r;
}

// ---- the figures ----

struct Libelles {
    // Labels by trimmed code for one establishment. If a code occurs in several rows, the last one
    // read gives the label.
    std::map<QString, QString> domaines, activites;
};

Libelles lireLibelles(db::Connection& c, const QString& etab) {
    Libelles l;
    auto d = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE FROM DOMAINES WHERE ETABLISSEMENT_ID = :E"), {{"E", etab}});
    for (d->First(); !d->Eof(); d->Next()) l.domaines[d->Fields(0).AsString().trimmed()] = d->Fields(1).AsString().trimmed();
    auto a = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE FROM ACTIVITES WHERE ETABLISSEMENT_ID = :E"), {{"E", etab}});
    for (a->First(); !a->Eof(); a->Next()) l.activites[a->Fields(0).AsString().trimmed()] = a->Fields(1).AsString().trimmed();
    return l;
}

// A code without a known label prints as the code itself, so the line still shows where it is
// charged.
QString libelle(const std::map<QString, QString>& m, const QString& code) {
    const auto i = m.find(code);
    return i == m.end() ? code : i->second;
}

// The share a revenue bears of one charge, exact.
Currency part(const TValeursRecRat& v, std::size_t k) {
    // A revenue with fewer shares than there are charges bears nothing of the remaining ones.
    if (k >= v.parts.size() || v.parts[k].Vide()) return {};
    const TPart& p = v.parts[k];
    // A rate applies to the revenue's amount, an amount per unit to its number and not to its
    // meals: 22.5 % of 1000 is 225, and 1.50 for a number of 40 is 60. The result is not rounded
    // to the session's decimals here; callers round it when they print or compare.
    return p.type == TypePart::Taux ? v.montant.multipliedBy(p.valeur).dividedBy(100) : p.valeur * v.nombre;
}

}  // namespace

TdmSRHImp::TdmSRHImp(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

namespace {

Contexte lireEntete(TdmMain& dm, const SessionContext& s);

// The header of the three prints; when it cannot be read the user is told, the log says why, and the
// print goes on with what it has.
Contexte lireContexte(TdmMain& dm, const SessionContext& s) {
    try {
        return lireEntete(dm, s);
    } catch (const db::DbConnectionLost&) {
        // A lost connection goes on to the caller and does not become a partial header, as the
        // figures of the print need the same connection.
        throw;
    } catch (const db::DbError& e) {
        dm.ServerLogClient().AddMsgError(q("DRAVO : Erreur de récupération des informations de l'entête"),
                                         QString::fromUtf8(e.what()) + q(" TdmSRHImp.LireEntete"));
        MessageDlgQOR(q("Erreurs, consulter le log."), mtError, mbOKOnly, 0);
        // What the session knows is enough to identify the print. The officers stay blank and the
        // annex mark false, so the piece is then named as for a main budget.
        Contexte c;
        c.entete.etablissementId = s.etablissementId;
        c.entete.exercice = s.anneeExercice;
        c.entete.dateTravail = s.dateTravail;
        return c;
    }
}

Contexte lireEntete(TdmMain& dm, const SessionContext& s) {
    Contexte c;
    c.entete = TEntetePage::Lire(dm.MyConnection(), s.etablissementId);
    c.entete.exercice = s.anneeExercice;
    c.entete.dateTravail = s.dateTravail;
    // The left join keeps the establishment's row when it has no annex record; the three fields of
    // the main budget are then empty.
    auto e = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT E.CHEF_ETABLISSEMENT, E.COMPTABLE, E.TYPE_STRUCTURE, B.BUDGET_PRINCIPAL, "
                                              "B.PATRONYME_PRINCIPAL, B.ACTIVITE_LIBELLE FROM ETABLISSEMENTS E LEFT JOIN "
                                              "BUDGETS_ANNEXES B ON B.BUDGET_ANNEXE = E.ETABLISSEMENT_ID WHERE "
                                              "E.ETABLISSEMENT_ID = :E"),
                               {{"E", s.etablissementId}});
    // Without an establishment row the header keeps its identity and year, and the officers and
    // annex fields keep their defaults.
    if (e->IsEmpty()) return c;
    // Either source is enough: the structure type stored in the base or the one held by the
    // session.
    c.annexe = e->Fields(2).AsInteger() == 3 || s.typeStructure == 3;
    c.ordonnateur = e->Fields(0).AsString().trimmed();
    c.comptable = e->Fields(1).AsString().trimmed();
    c.etablissementPrincipal = e->Fields(3).AsString().trimmed();
    c.nomPrincipal = e->Fields(4).AsString().trimmed();
    c.activite = e->Fields(5).AsString().trimmed();
    return c;
}

constexpr double kLargeur = 277;  // landscape A4 less the margins

}  // namespace

// The argument chooses the tables: 1 prints Table 3 alone, 2 prints Tables 1 and 2, and 3 prints
// all of them. The totals are worked out in every case, since Tables 2 and 3 both use them.
std::unique_ptr<report::Report> TdmSRHImp::CalculSRH(int tables) {
    const Contexte ctx = lireContexte(dm_, session_);
    TdmSRH srh(dm_, session_);
    // Without the calculation the charges keep their stored amounts, while the shares are computed
    // again below; chargeImprimee reconciles the two.
    srh.Charger(false);
    const int n = session_.nbDecimales;
    auto mt = [n](Currency c) { return formatAmount(c, n); };
    // Leaves an exact zero blank, to keep the wide grids readable, and rounds before formatting;
    // mt prints zeros and is used where a figure must appear.
    auto mtBlanc = [n](Currency c) { return c.isZero() ? QString() : formatAmount(ArrondirMontant(n, c), n); };
    const auto& charges = srh.ListeCharges();
    const int nc = static_cast<int>(charges.size());
    const Libelles libs = lireLibelles(dm_.MyConnection(), session_.etablissementId);
    Programme p(kLargeur);
    QStringList libChg;
    for (const TChargeRepartie& c : charges) libChg << c.libelle;

    // The k-th shared charge's amount as printed: the shares' sum brought to the stored amount.
    std::map<std::int64_t, std::pair<Currency, Currency>> chargeImprimee;  // id -> (working, budget)
    // Shares are summed unrounded over all revenues, so the rounded sum can miss the stored
    // charge, and the gap is then taken off. With 2 decimals, shares of 100.004 round to 100.00;
    // against a stored 100.01 the sum becomes 100.014 and prints as 100.01. The budget copy goes
    // through the same steps, over the lines that have one.
    for (std::size_t k = 0; k < charges.size(); ++k) {
        Currency s, b;
        for (const TLigneRecRat& l : srh.RecettesRationnaires()) {
            s += part(l.v, k);
            if (l.b) b += part(*l.b, k);
        }
        // Both stay zero when the charge has no line in the charges' table, or no budget copy for
        // the second; the sum is then brought down to zero.
        Currency m, bm;
        for (const TLigneDep& d : srh.Charges())
            if (d.idDep == -charges[k].id) {
                m = d.v.montant;
                bm = d.b ? d.b->montant : Currency();
            }
        if (ArrondirMontant(n, s) != m) s = s - (ArrondirMontant(n, s) - m);
        if (ArrondirMontant(n, b) != bm) b = b - (ArrondirMontant(n, b) - bm);
        chargeImprimee[charges[k].id] = {ArrondirMontant(n, s), ArrondirMontant(n, b)};
    }
    // Shared charges take the reconciled amount, found under the positive charge identifier
    // whereas idDep holds it negated. Other charges are absent from the map and keep their stored
    // amount, with zero for a missing budget copy.
    auto montantCharge = [&](const TLigneDep& d, bool budget) {
        const auto i = chargeImprimee.find(-d.idDep);
        if (i != chargeImprimee.end()) return budget ? i->second.second : i->second.first;
        return budget ? (d.b ? d.b->montant : Currency()) : d.v.montant;
    };
    // The share as Table 1 prints it. It also serves to compare the two copies, so a change of
    // kind shows (20 as a rate carries a percent sign, 20 per unit does not) but a difference too
    // small to print does not.
    auto texteSlot = [&](const TValeursRecRat& v, std::size_t k) {
        if (k >= v.parts.size() || v.parts[k].Vide()) return QString();
        return v.parts[k].type == TypePart::Taux ? formatAmount(v.parts[k].valeur, 2) + q("%") : mt(v.parts[k].valeur);
    };

    if (tables >= 2) {
        p.Titre(q("Tableau 1"));
        p.Titre(q("Constantes de l'établissement pour le fonctionnement de la restauration et de l'internat"));
        const int d1 = p.Grille({{0, 55, Qt::AlignLeft}, {55, 18, Qt::AlignHCenter}, {73, 20, Qt::AlignHCenter},
                                 {93, 18, Qt::AlignHCenter}, {111, 12, Qt::AlignRight}},
                                nc);
        // The headings span the columns below: 55 to 123 covers domain, activity, account and
        // days, and the rest covers the charges. The limits must follow those of the grid above.
        const int dTitres = p.Disposition({{0, 55, Qt::AlignLeft}, {55, 68, Qt::AlignHCenter}, {123, kLargeur - 123, Qt::AlignHCenter}});
        p.Ligne(QLatin1Char('H'), dTitres,
                {q("RECETTES"), q("Imputation budgétaire"), q("Charges de fonctionnement / Reversements - Assiette de calcul")});
        // Empty at first, so that the first revenue prints a heading. The loop expects the lines
        // of one type to follow one another; otherwise a heading would be repeated.
        QString type;
        for (const TLigneRecRat& l : srh.RecettesRationnaires()) {
            if (l.v.typeRecette != type) {
                type = l.v.typeRecette;
                p.Ligne(QLatin1Char('H'), d1,
                        QStringList{type == QLatin1String("E") ? q("Elèves") : q("Convives"), q("Domaine"), q("Activité"),
                                    q("Compte"), q("Nb Jo.")} +
                            libChg);
            }
            QStringList c{l.v.libelle, l.v.domaine, l.v.activite, l.v.compte, l.v.nbJours ? QString::number(l.v.nbJours) : QString()};
            // A cell is marked when its value differs from the budget copy, and a line without a
            // copy is marked throughout. Testing the copy first in each condition is also what
            // keeps an absent copy from being read.
            QString g = gi({!l.b || l.b->libelle != l.v.libelle, !l.b || l.b->domaine != l.v.domaine,
                            !l.b || l.b->activite != l.v.activite, !l.b || l.b->compte != l.v.compte,
                            !l.b || l.b->nbJours != l.v.nbJours});
            for (std::size_t k = 0; k < charges.size(); ++k) {
                c << texteSlot(l.v, k);
                // Adds one mark for each charge cell just added, so marks and cells stay aligned
                // after the five fixed columns.
                g += (!l.b || texteSlot(*l.b, k) != texteSlot(l.v, k)) ? QLatin1Char('1') : QLatin1Char('0');
            }
            p.Ligne(QLatin1Char('D'), d1, c, g);
        }
        p.Blanc();
        const int d1a = p.Disposition({{0, 55, Qt::AlignLeft}, {55, 18, Qt::AlignHCenter}, {73, 20, Qt::AlignHCenter},
                                       {93, 18, Qt::AlignHCenter}});
        p.Ligne(QLatin1Char('H'), dTitres, {q("AUTRES RECETTES"), q("Imputation budgétaire")});
        // Two passes over the same table, first the revenues assigned to the food credit and then
        // the others. Each heading waits for the first line of its group, so an empty group leaves
        // no trace.
        for (const bool cn : {true, false}) {
            bool entete = false;
            for (const TLigneRecAut& l : srh.AutresRecettes()) {
                if (l.v.credNou.startsWith(QLatin1Char('O')) != cn) continue;
                if (!entete) {
                    p.Ligne(QLatin1Char('H'), d1a, {cn ? q("Affectées au CN") : q("Non affectées au CN"), q("Domaine"),
                                                   q("Activité"), q("Compte")});
                    entete = true;
                }
                p.Ligne(QLatin1Char('D'), d1a, {l.v.libelle, l.v.domaine, l.v.activite, l.v.compte},
                        gi({!l.b || l.b->libelle != l.v.libelle, !l.b || l.b->domaine != l.v.domaine,
                            !l.b || l.b->activite != l.v.activite, !l.b || l.b->compte != l.v.compte}));
            }
        }
        p.Blanc();
        p.Ligne(QLatin1Char('H'), dTitres, {q("DEPENSES"), q("Imputation budgétaire")});
        p.Ligne(QLatin1Char('H'), d1a, {QString(), q("Domaine"), q("Activité")});
        // An expense gives one row per imputation, its label repeated; an expense without any does
        // not appear here. The label is compared with the expense's own budget copy, the domain
        // and activity with the imputation's.
        for (const auto* table : {&srh.Charges(), &srh.AutresDepenses()})
            for (const TLigneDep& d : *table)
                for (int i : srh.ImputationsDe(d.idDep)) {
                    const TLigneImp& im = srh.Imputations()[static_cast<std::size_t>(i)];
                    p.Ligne(QLatin1Char('D'), d1a, {d.v.libelle, im.v.domaine, im.v.activite},
                            gi({!d.b || d.b->libelle != d.v.libelle, !im.b || im.b->domaine != im.v.domaine,
                                !im.b || im.b->activite != im.v.activite}));
                }
        p.NouvellePage();
    }

    // Totals shared by Tables 2 and 3.
    Currency totalRat, totalAutres, totalDepenses;
    std::int64_t repas = 0;
    for (const TLigneRecRat& l : srh.RecettesRationnaires()) {
        totalRat += l.v.montant;
        repas += l.v.Repas();
    }
    for (const TLigneRecAut& l : srh.AutresRecettes()) totalAutres += l.v.montant;
    // Uses the printed amounts of the charges, so that the total agrees with the lines shown above
    // it.
    for (const TLigneDep& d : srh.Charges()) totalDepenses += montantCharge(d, false);
    for (const TLigneDep& d : srh.AutresDepenses()) totalDepenses += d.v.montant;
    // All revenues, of pupils, guests and others; the food credit and the average cost both start
    // from it.
    const Currency T = totalRat + totalAutres;

    if (tables != 1) {
        p.Titre(q("Tableau 2"));
        p.Titre(q("Calcul détaillé des recettes et des dépenses"));
        const int d2 = p.Grille({{0, 55, Qt::AlignLeft}, {55, 16, Qt::AlignRight}, {71, 18, Qt::AlignRight}, {89, 24, Qt::AlignRight},
                                 {113, 16, Qt::AlignRight}},
                                nc);
        const int dTitres = p.Disposition({{0, 55, Qt::AlignLeft}, {55, 74, Qt::AlignHCenter}, {129, kLargeur - 129, Qt::AlignHCenter}});
        p.Ligne(QLatin1Char('H'), dTitres, {q("RECETTES"), QString(), q("Montant des charges de fonctionnement et des reversements")});
        std::vector<Currency> partsGroupe(charges.size()), partsTotal(charges.size());
        Currency mtGroupe;
        std::int64_t repasGroupe = 0;
        QString type;
        // Prints the foot of the current group from the running sums. They are added unrounded and
        // rounded here once, so a foot can differ slightly from the sum of the rounded cells above
        // it.
        auto piedGroupe = [&] {
            QStringList c{q("Total"), QString(), QString(), mt(mtGroupe), QString::number(repasGroupe)};
            for (Currency s : partsGroupe) c << mtBlanc(s);
            p.Ligne(QLatin1Char('S'), d2, c);
        };
        for (const TLigneRecRat& l : srh.RecettesRationnaires()) {
            if (l.v.typeRecette != type) {
                // The foot of the previous type has to go out before the sums are cleared for the
                // next one; the empty type means that no group has been opened yet.
                if (!type.isEmpty()) piedGroupe();
                type = l.v.typeRecette;
                std::fill(partsGroupe.begin(), partsGroupe.end(), Currency());
                mtGroupe = Currency();
                repasGroupe = 0;
                p.Ligne(QLatin1Char('H'), d2,
                        QStringList{type == QLatin1String("E") ? q("Elèves") : q("Convives"), q("Nbre"), q("Tarif"), q("Total"),
                                    q("Nb rep")} +
                            libChg);
            }
            QStringList c{l.v.libelle, QString::number(l.v.nombre), mtBlanc(l.v.prixUnit), mtBlanc(l.v.montant),
                          QString::number(l.v.Repas())};
            QString g = gi({!l.b || l.b->libelle != l.v.libelle, !l.b || l.b->nombre != l.v.nombre,
                            !l.b || l.b->prixUnit != l.v.prixUnit, !l.b || l.b->montant != l.v.montant,
                            !l.b || l.b->Repas() != l.v.Repas()});
            for (std::size_t k = 0; k < charges.size(); ++k) {
                const Currency s = part(l.v, k);
                partsGroupe[k] += s;
                partsTotal[k] += s;
                c << mtBlanc(s);
                // Compares the shares as rounded for print: with 2 decimals, 33.333 and 33.334
                // both show 33.33 and are not marked.
                g += (!l.b || ArrondirMontant(n, part(*l.b, k)) != ArrondirMontant(n, s)) ? QLatin1Char('1') : QLatin1Char('0');
            }
            mtGroupe += l.v.montant;
            repasGroupe += l.v.Repas();
            p.Ligne(QLatin1Char('D'), d2, c, g);
        }
        // The loop closes a group when the next one starts, so the last group is closed here;
        // without any revenue there is none to close.
        if (!type.isEmpty()) piedGroupe();
        {
            QStringList c{q("Total général"), QString(), QString(), mt(totalRat), QString::number(repas)};
            // Each share column's grand total is the amount its charge prints below.
            for (const TChargeRepartie& ch : charges) c << mtBlanc(chargeImprimee[ch.id].first);
            p.Ligne(QLatin1Char('S'), d2, c);
        }
        p.Blanc();
        const int d2a = p.Disposition({{0, 89, Qt::AlignLeft}, {89, 24, Qt::AlignRight}});
        for (const bool cn : {true, false}) {
            // Declared inside the pass, so each group of other revenues starts its total from
            // zero.
            Currency t;
            bool entete = false;
            for (const TLigneRecAut& l : srh.AutresRecettes()) {
                if (l.v.credNou.startsWith(QLatin1Char('O')) != cn) continue;
                if (!entete) {
                    p.Ligne(QLatin1Char('H'), d2a,
                            {cn ? q("Autres recettes affectées au CN") : q("Autres recettes non affectées au CN"), q("Montant")});
                    entete = true;
                }
                p.Ligne(QLatin1Char('D'), d2a, {l.v.libelle, mt(l.v.montant)},
                        gi({!l.b || l.b->libelle != l.v.libelle, !l.b || l.b->montant != l.v.montant}));
                t += l.v.montant;
            }
            if (entete) p.Ligne(QLatin1Char('S'), d2a, {q("Total général"), mt(t)});
        }
        p.Ligne(QLatin1Char('S'), d2a, {q("Total général des prévisions de recettes"), mt(T)});
        p.Blanc();
        p.Ligne(QLatin1Char('H'), d2a, {q("DEPENSES"), q("Montant")});
        for (const TLigneDep& d : srh.Charges())
            p.Ligne(QLatin1Char('D'), d2a, {d.v.libelle, mt(montantCharge(d, false))},
                    gi({!d.b || d.b->libelle != d.v.libelle, !d.b || montantCharge(d, true) != montantCharge(d, false)}));
        for (const TLigneDep& d : srh.AutresDepenses())
            p.Ligne(QLatin1Char('D'), d2a, {d.v.libelle, mt(d.v.montant)},
                    gi({!d.b || d.b->libelle != d.v.libelle, !d.b || d.b->montant != d.v.montant}));
        p.Ligne(QLatin1Char('S'), d2a, {q("Total général"), mt(totalDepenses)});
        p.Ligne(QLatin1Char('S'), d2a, {q("Dépenses hors crédit nourriture"), mt(totalDepenses)});
        // The food credit is what the revenues leave once the charges and other expenses are paid:
        // 120000 of revenues less 45000 of expenses gives 75000. It comes out negative when the
        // expenses exceed the revenues.
        p.Ligne(QLatin1Char('S'), d2a, {q("Dépenses crédit nourriture"), mt(T - totalDepenses)});
        // All revenues over all meals: 120000 for 30000 meals gives 4. Without any meal the cost
        // prints as zero, since the division would have no divisor.
        p.Ligne(QLatin1Char('S'), d2a,
                {q("Coût unitaire moyen restauration/hébergement"), mt(repas > 0 ? ArrondirMontant(n, T.dividedBy(repas)) : Currency())});
        p.NouvellePage();
    }

    if (tables == 1 || tables == 3) {
        p.Titre(q("Tableau 3"));
        p.Titre(q("Budget du Service Restauration Hébergement"));
        // Credits by domain and activity of the working imputations; forecasts by domain, activity and account.
        std::map<std::tuple<QString, QString, QString, QString>, Currency> credits;  // (domain label, activity label, d, a)
        // The map's order is the print order: labels come first in the key, so lines are sorted by
        // domain and activity label. The codes follow so that two codes with the same label keep
        // separate lines.
        for (const TLigneImp& im : srh.Imputations())
            credits[{libelle(libs.domaines, im.v.domaine), libelle(libs.activites, im.v.activite), im.v.domaine, im.v.activite}] +=
                im.v.montant;
        std::map<std::tuple<QString, QString, QString>, Currency> prevision;
        auto prevoir = [&](const QString& d, const QString& a, const QString& c, Currency m) {
            // Keyed by what is printed, labels and account: revenues that show the same three are
            // added into one line.
            prevision[{libelle(libs.domaines, d), libelle(libs.activites, a), c}] += m;
        };
        for (const TLigneRecRat& l : srh.RecettesRationnaires()) prevoir(l.v.domaine, l.v.activite, l.v.compte, l.v.montant);
        for (const TLigneRecAut& l : srh.AutresRecettes()) prevoir(l.v.domaine, l.v.activite, l.v.compte, l.v.montant);
        std::vector<QStringList> gauche, droite;
        Currency totalCredits;
        for (const auto& [k, m] : credits) {
            gauche.push_back({std::get<0>(k), std::get<1>(k), mtBlanc(m)});
            totalCredits += m;
        }
        // The food credit closes the left side: it is the difference between all revenues and the
        // distributed credits, so the left column adds up to T, the total printed under it.
        gauche.push_back({q("Crédit nourriture"), QString(), mtBlanc(T - totalCredits)});
        Currency totalPrev;
        for (const auto& [k, m] : prevision) {
            droite.push_back({std::get<0>(k), std::get<1>(k), std::get<2>(k), mtBlanc(m)});
            totalPrev += m;
        }
        const int d3 = p.Disposition({{0, 45, Qt::AlignLeft},
                                      {45, 50, Qt::AlignLeft},
                                      {95, 33, Qt::AlignRight},
                                      {138, 40, Qt::AlignLeft},
                                      {178, 45, Qt::AlignLeft},
                                      {223, 20, Qt::AlignHCenter},
                                      {243, 34, Qt::AlignRight}});
        const int dTitres = p.Disposition({{0, 128, Qt::AlignHCenter}, {138, 139, Qt::AlignHCenter}});
        p.Ligne(QLatin1Char('H'), dTitres, {q("Ouvertures de crédits"), q("Prévisions de recettes")});
        p.Ligne(QLatin1Char('H'), d3, {q("Domaines"), q("Activités"), q("Montant"), q("Domaines"), q("Activités"), q("Compte"),
                                       q("Montant")});
        // The two lists are independent and merely share rows, so the loop runs to the length of
        // the longer one.
        for (std::size_t i = 0; i < std::max(gauche.size(), droite.size()); ++i) {
            // The three blanks matter when the left list is the shorter: without them the right
            // side's cells would slide into the left columns.
            QStringList c = i < gauche.size() ? gauche[i] : QStringList{QString(), QString(), QString()};
            c += i < droite.size() ? droite[i] : QStringList{QString(), QString(), QString(), QString()};
            p.Ligne(QLatin1Char('D'), d3, c);
        }
        // Both totals are sums of the same revenues, T from the totals above and totalPrev from
        // the grouped forecasts, so they agree.
        p.Ligne(QLatin1Char('S'), d3, {q("Total général"), QString(), mt(T), q("Total général"), QString(), QString(), mt(totalPrev)});
    }
    const QString piece = ctx.annexe ? q("B3.1.1") : q("B4.1.1");
    return p.Rapport(q("CALCUL DETAILLE DU SERVICE RESTAURATION HEBERGEMENT"), q("Calcul detaille du SRH"),
                     q("Aperçu de la pièce ") + piece, ctx);
}

std::unique_ptr<report::Report> TdmSRHImp::EvolutionRecettes() {
    const Contexte ctx = lireContexte(dm_, session_);
    TdmSRH srh(dm_, session_);
    srh.Charger(false);
    const int n = session_.nbDecimales;
    // A zero is left blank in the lines, while the totals call formatAmount directly and show it.
    auto mt = [n](Currency c) { return c.isZero() ? QString() : formatAmount(c, n); };
    Programme p(kLargeur);
    const int d = p.Disposition({{0, 85, Qt::AlignLeft},
                                 {85, 32, Qt::AlignRight},
                                 {117, 32, Qt::AlignRight},
                                 {149, 32, Qt::AlignRight},
                                 {181, 32, Qt::AlignRight},
                                 {213, 32, Qt::AlignRight},
                                 {245, 32, Qt::AlignRight}});
    const int dTitres = p.Disposition({{0, 85, Qt::AlignLeft}, {85, 96, Qt::AlignHCenter}, {181, 96, Qt::AlignHCenter}});
    p.Ligne(QLatin1Char('H'), dTitres, {QString(), q("Données du budget initial"), q("Evolution des données")});
    p.Ligne(QLatin1Char('H'), d, {QString(), q("Prix unitaire"), q("Variable"), q("Calcul"), q("Prix unitaire"), q("Variable"),
                                  q("Calcul")});
    Currency bTotal, total;
    // One row comparing the budget copy, in the three left figures, with the working copy on the
    // right. Marks fall on the working figures that differ; the label and the budget figures are
    // not marked.
    auto ligne = [&](const QString& lib, Currency bpu, Currency bnb, Currency bmt, Currency pu, Currency nb, Currency m) {
        p.Ligne(QLatin1Char('D'), d, {lib, mt(bpu), mt(bnb), mt(bmt), mt(pu), mt(nb), mt(m)},
                gi({false, false, false, false, pu != bpu, nb != bnb, m != bmt}));
    };
    Currency bGroupe, groupe;
    // Prints the group's total, carries it to the grand total and clears it, in that order. It
    // must be called once after each group, or the group's amounts would be missing from the grand
    // total and run into the next one.
    auto pied = [&] {
        p.Ligne(QLatin1Char('S'), d, {q("Total"), QString(), QString(), formatAmount(bGroupe, n), QString(), QString(),
                                      formatAmount(groupe, n)});
        bTotal += bGroupe;
        total += groupe;
        bGroupe = groupe = Currency();
    };
    if (!srh.RecettesRationnaires().empty()) {
        p.Ligne(QLatin1Char('H'), d, {q("Elèves et convives"), QString(), q("nombre"), q("total"), QString(), q("nombre"), q("Total")});
        for (const TLigneRecRat& l : srh.RecettesRationnaires()) {
            TValeursRecRat b;  // a line without budget copy: its values 0
            b.nbRepasJour = 0;
            if (l.b) b = *l.b;
            // Numbers are turned into Currency so that they go through the same formatting and
            // comparison as the amounts. For a line without a budget copy the comparison is with
            // zero, so each working figure other than zero is marked.
            ligne(l.v.libelle, b.prixUnit, Currency::fromUnits(b.nombre), b.montant, l.v.prixUnit, Currency::fromUnits(l.v.nombre),
                  l.v.montant);
            bGroupe += b.montant;
            groupe += l.v.montant;
        }
        pied();
    }
    if (!srh.AutresRecettes().empty()) {
        p.Ligne(QLatin1Char('H'), d, {q("Diverses autres recettes")});
        for (const TLigneRecAut& l : srh.AutresRecettes()) {
            const Currency bm = l.b ? l.b->montant : Currency();
            // These revenues have no number of their own: the amount stands as unit price with a
            // quantity of 1. The budget quantity is 1 when there is a copy whose amount is not
            // negative, and otherwise 0, which prints blank.
            const Currency bnb = l.b && bm >= Currency() ? Currency::fromUnits(1) : Currency();
            ligne(l.v.libelle, bm, bnb, bm, l.v.montant, Currency::fromUnits(1), l.v.montant);
            bGroupe += bm;
            groupe += l.v.montant;
        }
        pied();
    }
    p.Ligne(QLatin1Char('S'), d, {q("Total recettes"), QString(), QString(), formatAmount(bTotal, n), QString(), QString(),
                                  formatAmount(total, n)});
    return p.Rapport(q("EVOLUTION DES RECETTES"), q("Evolution des recettes"), q("Aperçu de l'évolution des recettes"), ctx);
}

std::unique_ptr<report::Report> TdmSRHImp::VariationCreditNourriture() {
    const Contexte ctx = lireContexte(dm_, session_);
    TdmSRH srh(dm_, session_);
    srh.Charger(false);
    const int n = session_.nbDecimales;
    const Libelles libs = lireLibelles(dm_.MyConnection(), session_.etablissementId);
    // The catering service's budget lines, by side: the first service of each side counts.
    struct Ligne {
        QString domaine, activite, compte;
        Currency realise;
        // Set once a forecast has taken the line; the lines left unset are added afterwards as
        // realised without forecast.
        bool vue = false;
    };
    // Reads one side of the service, "R" for revenues or "D" for expenses. The second argument is
    // SQL put into the query as it stands, so it must remain a fixed expression from the code,
    // never a value entered by a user.
    auto lignes = [&](const char* utilisation, const QString& realise) {
        std::vector<Ligne> r;
        auto q2 = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(D.CODE, ''), COALESCE(A.CODE, ''), COALESCE(CR.NUMERO, ''), ") + realise +
                QStringLiteral(" FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR "
                               "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN DOMAINES D ON D.DOMAINE_ID = "
                               "I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN COMPTES C ON "
                               "C.COMPTE_ID = I.COMPTE_ID LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                               "C.COMPTE_REFERENCE_ID WHERE SR.CODE = 'SRH' AND SR.ETABLISSEMENT_ID = :E AND S.UTILISATION "
                               "= :U AND S.SERVICE_ID = (SELECT MIN(S2.SERVICE_ID) FROM SERVICES S2 JOIN "
                               "SERVICES_REFERENCES SR2 ON SR2.SERVICE_REFERENCE_ID = S2.SERVICE_REFERENCE_ID WHERE "
                               "SR2.CODE = 'SRH' AND SR2.ETABLISSEMENT_ID = :E AND S2.UTILISATION = :U)"),
            {{"E", session_.etablissementId}, {"U", QString::fromLatin1(utilisation)}});
        for (q2->First(); !q2->Eof(); q2->Next())
            r.push_back({q2->Fields(0).AsString().trimmed(), q2->Fields(1).AsString().trimmed(), q2->Fields(2).AsString().trimmed(),
                         q2->Fields(3).AsCurrency()});
        return r;
    };
    // Revenues realised, pending ones included and cancelled ones taken off: 1000 + 200 - 50 gives
    // 1150.
    std::vector<Ligne> recettes = lignes("R", QStringLiteral("I.RECETTES_BRUTES + I.RECETTES_EN_COURS - I.ANNULATIONS_RECETTES"));
    // Expenses realised, less what was paid back, plus commitments and settlements in progress:
    // 800 - 30 + 100 + 40 gives 910.
    std::vector<Ligne> depenses =
        lignes("D", QStringLiteral("I.CHARGES_BRUTES - I.REVERSEMENTS + I.ENGAGEMENTS_EN_COURS + I.LIQUIDATIONS_EN_COURS"));
    struct Var {
        QString dLib, aLib, compte;
        Currency bud, real;
    };
    // Grouped by codes, not labels, because the realised lines are matched on codes; labels are
    // looked up just for the print.
    std::map<std::tuple<QString, QString, QString>, Currency> prevR;
    for (const TLigneRecRat& l : srh.RecettesRationnaires()) prevR[{l.v.domaine, l.v.activite, l.v.compte}] += l.v.montant;
    for (const TLigneRecAut& l : srh.AutresRecettes()) prevR[{l.v.domaine, l.v.activite, l.v.compte}] += l.v.montant;
    std::vector<Var> vr;
    for (const auto& [k, m] : prevR) {
        Var v{libelle(libs.domaines, std::get<0>(k)), libelle(libs.activites, std::get<1>(k)), std::get<2>(k), m, {}};
        // Several realised lines may share the same three codes, so they are added up. The keys of
        // the map are distinct, so a realised line is counted under one forecast at most.
        for (Ligne& l : recettes)
            if (l.domaine == std::get<0>(k) && l.activite == std::get<1>(k) && l.compte == std::get<2>(k)) {
                v.real += l.realise;
                l.vue = true;
            }
        vr.push_back(v);
    }
    // Must follow the loop above, which sets the marks. These lines have a forecast of zero, so
    // their whole realised amount shows as a variation.
    for (const Ligne& l : recettes)
        if (!l.vue) vr.push_back({libelle(libs.domaines, l.domaine), libelle(libs.activites, l.activite), l.compte, {}, l.realise});
    std::sort(vr.begin(), vr.end(), [](const Var& a, const Var& b) {
        return std::tie(a.compte, a.dLib, a.aLib) < std::tie(b.compte, b.dLib, b.aLib);
    });
    std::map<std::pair<QString, QString>, Currency> prevD;
    for (const TLigneImp& im : srh.Imputations()) prevD[{im.v.domaine, im.v.activite}] += im.v.montant;
    std::vector<Var> vd;
    Currency netDepenses;
    // Takes in every realised expense, also those whose domain and activity appear in no
    // imputation; that remainder is what the food credit line receives.
    for (const Ligne& l : depenses) netDepenses += l.realise;
    for (const auto& [k, m] : prevD) {
        Var v{libelle(libs.domaines, k.first), libelle(libs.activites, k.second), QString(), m, {}};
        // Expenses are compared on domain and activity alone, as the imputations carry no account;
        // all accounts of a pair are added together.
        for (const Ligne& l : depenses)
            if (l.domaine == k.first && l.activite == k.second) v.real += l.realise;
        vd.push_back(v);
    }
    std::sort(vd.begin(), vd.end(), [](const Var& a, const Var& b) { return std::tie(a.dLib, a.aLib) < std::tie(b.dLib, b.aLib); });

    Programme p(kLargeur);
    const int d = p.Disposition({{0, 70, Qt::AlignLeft},
                                 {70, 70, Qt::AlignLeft},
                                 {140, 22, Qt::AlignHCenter},
                                 {162, 38, Qt::AlignRight},
                                 {200, 38, Qt::AlignRight},
                                 {238, 39, Qt::AlignRight}});
    auto mt = [n](Currency c) { return formatAmount(c, n); };
    // Prints one side with its total. With credit set it adds the food credit before the total,
    // working it out from the forecast revenues in vr, which must be complete by then.
    auto groupe = [&](const QString& titre, const std::vector<Var>& v, bool credit) {
        p.Ligne(QLatin1Char('H'), d, {titre});
        p.Ligne(QLatin1Char('H'), d, {q("Domaines"), q("Activités"), q("PCG"), q("Prévisions budgétaires"),
                                      q("Réalisations budgétaires"), q("Variations constatées")});
        Currency tb, tr;
        for (const Var& x : v) {
            p.Ligne(QLatin1Char('D'), d, {x.dLib, x.aLib, x.compte, mt(x.bud), mt(x.real), mt(x.real - x.bud)},
                    gi({false, false, false, false, x.real != x.bud, false}));
            tb += x.bud;
            tr += x.real;
        }
        if (credit) {
            Currency recB, recR;
            for (const Var& x : vr) recB += x.bud;
            Q_UNUSED(recR);
            p.Ligne(QLatin1Char('D'), d, {QString()});
            // The remainder on both sides: revenues forecast at 120000 with 45000 distributed
            // leave 75000, and expenses of 90000 with 40000 matched leave 50000, a variation of
            // -25000.
            const Currency bud = recB - tb, real = netDepenses - tr;
            p.Ligne(QLatin1Char('D'), d, {q("Crédit Nourriture"), QString(), QString(), mt(bud), mt(real), mt(real - bud)},
                    gi({false, false, false, false, real != bud, false}));
            // Brings the remainder into the total, which thus ends at the forecast revenues on one
            // side and all the realised expenses on the other, 120000 and 90000 in the same
            // example.
            tb += bud;
            tr += real;
        }
        p.Ligne(QLatin1Char('S'), d, {q("Total"), QString(), QString(), mt(tb), mt(tr), mt(tr - tb)});
        p.Blanc();
    };
    groupe(q("Recettes"), vr, false);
    groupe(q("Dépenses"), vd, true);
    return p.Rapport(q("VARIATION DU CREDIT NOURRITURE"), q("Variation du Credit Nourriture"),
                     q("Aperçu de la Variation du Crédit Nourriture"), ctx);
}

std::unique_ptr<report::Report> PreparerEditionSRH(TEditionSRH edition, TdmMain& dm, const SessionContext& session) {
    // The control runs before anything is loaded for the print. The caller must expect a null
    // pointer and then show nothing.
    if (!MainServices(dm, session).ControleRecetteDepenseSRH()) return nullptr;
    // Can be a local: the report returned holds its own copies of the rows and layouts.
    TdmSRHImp imp(dm, session);
    switch (edition) {
        case TEditionSRH::CalculDetaille: return imp.CalculSRH(3);
        case TEditionSRH::EvolutionRecettes: return imp.EvolutionRecettes();
        case TEditionSRH::VariationCreditNourriture: return imp.VariationCreditNourriture();
    }
    // Reached only for a value outside the three listed; it gives the same null result as a
    // refused control.
    return nullptr;
}

}  // namespace qor::pilvo::catering_prints
