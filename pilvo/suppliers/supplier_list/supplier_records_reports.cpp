/*
 * Builds the four supplier printouts: records, one-line list, overall amounts and history of
 * operations. Creer first runs the supplier query for the list's selection; the chosen builder
 * then walks that query, copies each supplier into text rows of a TableDataSource, and lays out
 * bands that read those rows by column name. In the record and history printouts the GENRE column
 * decides which detail band shows a row. The supplier query belongs to the edition object, while
 * the tiers and history queries are shared ones of the data module, so they are closed and
 * reopened as suppliers go by.
 */
#include "pilvo/suppliers/supplier_list/supplier_records_reports.h"

#include <QStringList>
#include <algorithm>
#include <unordered_map>

#include "framework/main_queries.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "platform/report/data_source.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::suppliers;

namespace qor::pilvo::supplier_list {

using report::Band;
using report::BandKind;

// ---------------------------------------------------------------- what is printed

QString FormaterRibEdition(const QString& rib, QChar metropole, int modePaiement) {
    // A metropole code of E or payment mode 99 returns the account exactly as stored, with no
    // grouping.
    if (metropole == QLatin1Char('E') || modePaiement == 99) return rib;
    QStringList parties;
    int debut = 0;
    // A 23-character RIB comes out in groups of 5, 5, 11 and 2. A shorter one stops where its text
    // ends: 12 characters give 5, 5 and 2, and an empty one gives an empty string.
    for (int longueur : {5, 5, 11, 2}) {
        if (debut >= rib.size()) break;
        parties << rib.mid(debut, longueur);
        debut += longueur;
    }
    // Characters beyond the 23rd are kept as one last group rather than dropped, so 25 characters
    // end with an extra group of 2.
    if (debut < rib.size()) parties << rib.mid(debut);
    return parties.join(QLatin1Char(' '));
}

// Cuts the text every four characters, the last group taking what is left: 27 characters give six
// groups of 4 and one of 3. An empty IBAN gives an empty string, which joindre then leaves out of
// a bank cell.
QString FormaterIbanEdition(const QString& iban) {
    QStringList groupes;
    for (int i = 0; i < iban.size(); i += 4) groupes << iban.mid(i, 4);
    return groupes.join(QLatin1Char(' '));
}

// Tests the chosen rows exactly as SelectionImpression does, so the label agrees with the rows
// queried. Asking for the chosen rows when none is chosen falls through to the label of the list's
// own kind. Kinds without a label give an empty string, and ajouterSelection then prints no line.
QString LibelleSelection(const TabSelectionFournisseurs& tab, bool seulementSelectionnes, const QString& texte) {
    if (seulementSelectionnes && ASelectionnes(tab)) return QStringLiteral("Fournisseurs sélectionnés");
    switch (SelectionDe(tab)) {
        case sfEtablissement: return QStringLiteral("Fournisseurs de l'établissement");
        case sfNonMouvementes: return QStringLiteral("Fournisseurs non mouvementés");
        case sfAlimentaires: return QStringLiteral("Fournisseurs de denrées alimentaires");
        case sfMot: return QStringLiteral("Sélection sur le mot : ") + texte;
        // Ends with a colon because the conditions themselves follow on the lines below, from
        // MemoConditions.
        case sfAvancee: return QStringLiteral("Sélection avancée :");
        default: return QString();
    }
}

namespace {

// Usable widths of the two orientations, in the report's units. The full-width tables are laid out
// to end exactly on them, such as 168 + 22 = 190 for the overall operations, so a column made
// wider must take its room from the others.
constexpr double kPortrait = 190;
constexpr double kPaysage = 277;

// NULL and blank text both come back as an empty string, so callers need only isEmpty. Use nul
// where a missing value must be told from a blank one.
QString texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

// A NULL amount counts as zero, so it can be added to a total or compared without a test of its
// own.
Currency montant(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? Currency() : f.AsCurrency();
}

bool nul(db::Dataset& q, const char* champ) { return q.FieldByName(QString::fromLatin1(champ)).IsNull(); }

QString date(db::Dataset& q, const char* champ) {
    return MainQueries::ChampDateGetText(q.FieldByName(QString::fromLatin1(champ)));
}

// Empty parts are skipped together with their separator: a town without a postal code prints with
// no leading space, and a missing second address line leaves no gap. An inner call that yields
// nothing disappears from the outer one in the same way.
QString joindre(const QStringList& parties, QChar separateur = QLatin1Char(' ')) {
    QStringList pleines;
    for (const QString& p : parties)
        if (!p.isEmpty()) pleines << p;
    return pleines.join(separateur);
}

// The amounts of one supplier row of the print's supplier query.
struct Montants {
    // The first four are read from the query as they are; net and exercice are derived from them
    // by montants.
    Currency engagEnCours, engagExercice, liquideEnCours, reversements, net, exercice;
};

Montants montants(db::Dataset& q) {
    Montants m;
    m.engagEnCours = montant(q, "ENGAG_ENCOURS");
    m.engagExercice = montant(q, "ENGAG_EXERCICE");
    m.liquideEnCours = montant(q, "LIQUIDE_EN_COURS");
    m.reversements = montant(q, "SUMMONTANT");
    // Order matters here: net comes from ENGAG_PLUS_LIQUIDE and the commitments in progress, and
    // the next line builds exercice on that net and the repayments.
    m.net = LiquideNet(montant(q, "ENGAG_PLUS_LIQUIDE"), m.engagEnCours);
    m.exercice = LiquideExercice(m.net, m.reversements);
    return m;
}

// The report's common frame: page format, font, the prints' one page header (widened on a landscape
// page) and the title.
std::unique_ptr<report::Report> nouveau(const QString& titre, const QString& apercu, bool paysage,
                                        const TEntetePage& entete, Band*& haut) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    // The record printout passes an empty title, because each supplier heads his own record; the
    // document still needs a name, so a general one is used.
    r->setDocumentName(titre.isEmpty() ? QStringLiteral("Fournisseurs") : titre);
    r->pageSetup().orientation = paysage ? report::Orientation::Landscape : report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(8, 8, 8, 8);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    // haut is handed back as a plain pointer to a band the report owns. It stays usable after the
    // unique_ptr is returned, for as long as the report itself lives.
    haut = &AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice : "), TStyleEntete::AcademieDeNomVilleCode);
    if (paysage) {
        // The shared header is laid out for the portrait width. Narrow items on the right move by
        // 277 - 190 = 87, so one that ended at 190 ends at 277, and items at least 190 wide
        // stretch to the whole page. An item that meets neither test keeps its place.
        for (auto& item : haut->items()) {
            QRectF place = item->rect();
            if (place.left() >= 140 && place.width() <= 60)
                place.moveLeft(place.left() + kPaysage - kPortrait);
            else if (place.width() >= kPortrait)
                place.setWidth(kPaysage);
            item->setRect(place);
        }
    }
    return r;
}

// The selection line and, for an advanced selection, its conditions under the title.
double ajouterSelection(Band& haut, double largeur, const QString& ligne, const QString& memo) {
    // The selection starts just below the header's title. The function returns the first free
    // height, from which the callers place their column headings: 21.5 when there is nothing to
    // print, and 26 after a selection line alone.
    double y = 21.5;
    if (!ligne.isEmpty()) {
        auto& t = haut.addText(ligne, QRectF(0, y, largeur, 4));
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        y += 4.5;
    }
    if (!memo.isEmpty()) {
        auto& m = haut.addMemo(memo, QRectF(10, y, largeur - 20, 4));
        m.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Each line of the memo takes 4.5. A selection line followed by three conditions on three
        // lines gives 21.5 + 4.5 + 13.5 = 39.5, and the headings move down by as much.
        y += 4.5 * (memo.count(QLatin1Char('\n')) + 1);
    }
    return y;
}

// One column of a table: the data source column it reads, its heading, its left edge and its
// width. Headings and fields are both placed from the same entry, which keeps them aligned.
struct Colonne {
    QString champ;
    QString titre;
    double x, largeur;
    Qt::Alignment alignement;
};

// A heading spans the untitled columns after it (the parts of a budget line under "Imputation").
void ajouterTitres(Band& b, const std::vector<Colonne>& colonnes, double y, double hauteur, double points = 0) {
    for (size_t i = 0; i < colonnes.size(); ++i) {
        const Colonne& c = colonnes[i];
        if (c.titre.isEmpty()) continue;
        double largeur = c.largeur;
        // Under "Imputation" in the commitments section, 14 is followed by two untitled columns of
        // 16, so the heading is 46 wide, less the 0.5 gap. The search stops at the next titled
        // column.
        for (size_t j = i + 1; j < colonnes.size() && colonnes[j].titre.isEmpty(); ++j) largeur += colonnes[j].largeur;
        auto& t = b.addText(c.titre, QRectF(c.x, y, largeur - 0.5, hauteur));
        t.setBold(true);
        t.setWordWrap(true);
        // Zero keeps the report's default size; the crowded tables pass a smaller one.
        if (points > 0) t.setPointSize(points);
        t.setAlignment(c.alignement | Qt::AlignTop);
    }
}

// The returned pointers follow the order of the columns, so champs[i] is the field of colonnes[i].
// The print handlers rely on this to set bold or hide a cell by its index. The fields belong to
// the band, not to the vector.
std::vector<report::FieldItem*> ajouterChamps(Band& b, const std::vector<Colonne>& colonnes) {
    std::vector<report::FieldItem*> champs;
    for (const Colonne& c : colonnes) {
        auto& f = b.addField(c.champ, QRectF(c.x, 0.5, c.largeur - 0.5, 3.5));
        f.setWordWrap(true);
        f.setStretch(true);
        f.setAlignment(c.alignement | Qt::AlignTop);
        champs.push_back(&f);
    }
    return champs;
}

// A band printed only for the rows of one kind.
void pourGenre(Band& b, const QString& genre) {
    // The handler is called while the report prints, after this function has returned, so it keeps
    // its own copy of the kind. The test runs again for each row, which also brings back a band
    // hidden for the row before.
    b.setBeforePrint([genre](report::BandEvent& e) { e.band().setVisible(e.text(QStringLiteral("GENRE")) == genre); });
}

}  // namespace

// ---------------------------------------------------------------- the print

TEditionFournisseurs::TEditionFournisseurs(TdmFournisseurs& dm, const TabSelectionFournisseurs& tab,
                                           const QString& texte, const ConditionList& conditions)
    : dm_(dm), tab_(tab), texte_(texte), conditions_(conditions), fournisseurs_(dm.NewQuery()) {}

// An exception leaving a destructor would end the program, so a failure to close the supplier
// query is swallowed. FermerImpression stands after the try block so that the module's print
// queries are dealt with even when that close failed.
TEditionFournisseurs::~TEditionFournisseurs() {
    try {
        fournisseurs_.Close();
    } catch (...) {
    }
    dm_.FermerImpression();
}

// Fills fournisseurs_, the query the four builders walk, so it has to run before any of them. Its
// result is the data module's; Creer takes false as having nothing to build.
bool TEditionFournisseurs::SelectionnerFournisseurs(bool seulementSelectionnes) {
    return dm_.SelectionFournisseurs(SelectionImpression(tab_, texte_, conditions_, seulementSelectionnes),
                                     fournisseurs_);
}

QString TEditionFournisseurs::LibelleSelection(bool seulementSelectionnes) const {
    // The full name is needed because the member hides the free function of the same name inside
    // the class.
    return qor::pilvo::supplier_list::LibelleSelection(tab_, seulementSelectionnes, texte_);
}

QString TEditionFournisseurs::MemoConditions() const {
    // Only an advanced selection has conditions to describe; any other kind gives an empty memo,
    // which takes no room in the header.
    if (SelectionDe(tab_) != sfAvancee) return QString();
    // The operators are built on the first call and shared by the later ones.
    static const OperateurList operateurs = CreerOperateurs();
    return LibelleConditions(conditions_, dm_.Criteres(), operateurs);
}

// The record and line printouts share the general title through the default case.
QString TEditionFournisseurs::Apercu(int liste) {
    switch (liste) {
        case liOperationsGlobales: return QStringLiteral("Aperçu avant impression des fournisseurs (opérations globales)");
        case liHistorique: return QStringLiteral("Aperçu avant impression des fournisseurs (historique des opérations)");
        default: return QStringLiteral("Aperçu avant impression des fournisseurs");
    }
}

// Returns nullptr when the selection fails, so the caller must test the result before printing;
// otherwise the caller owns the report. The builders copy all they need into the report's own data
// source, so printing no longer depends on the position of a query. A list number without a case
// of its own gives the records.
std::unique_ptr<report::Report> TEditionFournisseurs::Creer(const OptionsImpressionFournisseurs& o,
                                                            const TEntetePage& entete) {
    if (!SelectionnerFournisseurs(o.seulementSelectionnes)) return nullptr;
    switch (o.liste) {
        case liLignes: return creerLignes(o, entete);
        case liOperationsGlobales: return creerGlobales(o, entete);
        case liHistorique: return creerHistorique(entete);
        default: return creerFiches(o, entete);
    }
}

// ---------------------------------------------------------------- printout 0: one record per supplier

std::unique_ptr<report::Report> TEditionFournisseurs::creerFiches(const OptionsImpressionFournisseurs& o,
                                                                  const TEntetePage& entete) {
    // These settings hold for the establishment, not for one supplier, so they are read once
    // before the loop.
    const bool sepaActif = dm_.SepaActif();
    const QChar metropole = dm_.CodeMetropole();
    const QString masque = entete.masqueMontant;
    // Each printed line is two label and value pairs, L1 V1 and L2 V2, whatever it describes.
    // GENRE is T for the supplier's title, L for an ordinary line, U for the usage line and S for
    // the heading of his tiers. FOURNISSEUR_ID is not printed; it groups the rows of one record.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("FOURNISSEUR_ID"), QStringLiteral("GENRE"), QStringLiteral("L1"),
                    QStringLiteral("V1"), QStringLiteral("L2"), QStringLiteral("V2")});
    db::Query& q = fournisseurs_;
    // Prepared once, before the loop; each supplier then only changes the parameter and reopens
    // the query.
    if (o.tiers) dm_.ListeTiersImpression();
    db::Query& tiers = dm_.qrListeTiers;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::int64_t id = q.FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsLargeInt();
        // Adds the supplier's id to each row, without which the row would fall outside his group.
        // Values left out become empty cells.
        const auto ligne = [&](const QString& genre, const QString& l1, const QString& v1, const QString& l2 = {},
                               const QString& v2 = {}) {
            source->addRow({static_cast<qlonglong>(id), genre, l1, v1, l2, v2});
        };
        const QString nom = texte(q, "RAISON_SOCIALE");
        ligne(QStringLiteral("T"), QStringLiteral("FOURNISSEUR ") + nom, QString());
        ligne(QStringLiteral("L"), QStringLiteral("Numéro :"), texte(q, "FNUMERO"), QStringLiteral("Mode de paiement :"),
              texte(q, "MLIBELLE"));
        ligne(QStringLiteral("L"), QStringLiteral("Adresse :"), texte(q, "ADRESSE1"), QStringLiteral("Téléphone :"),
              texte(q, "TELEPHONE"));
        ligne(QStringLiteral("L"), QString(), texte(q, "ADRESSE2"), QStringLiteral("Télécopie :"), texte(q, "TELECOPIE"));
        ligne(QStringLiteral("L"), QString(), joindre({texte(q, "CODE_POSTAL"), texte(q, "VILLE")}),
              QStringLiteral("Email :"), texte(q, "EMAIL"));
        // -1 stands for a missing payment mode, so it can't be taken for mode 99, which would
        // leave the RIB ungrouped.
        const int mode = nul(q, "MODE_PAIEMENT") ? -1 : q.FieldByName(QStringLiteral("MODE_PAIEMENT")).AsInteger();
        // The record trades the IBAN for the RIB only for a supplier marked non-SEPA ("N"); the line
        // printout gives the RIB to every supplier not marked SEPA.
        if (!sepaActif && texte(q, "SEPA") == QLatin1String("N")) {
            ligne(QStringLiteral("L"), QStringLiteral("R.I.B. :"), FormaterRibEdition(texte(q, "RIB"), metropole, mode),
                  QStringLiteral("Domiciliation :"), texte(q, "DOMICILIATION"));
        } else {
            // Reached when SEPA is active, whatever the supplier's mark, and otherwise for any
            // mark but N, a blank one included.
            ligne(QStringLiteral("L"), QStringLiteral("I.B.A.N. :"), FormaterIbanEdition(texte(q, "IBAN")),
                  QStringLiteral("B.I.C. :"), texte(q, "BIC"));
            ligne(QStringLiteral("L"), QStringLiteral("Identifiant      :"), texte(q, "IDENTIFIANT"),
                  QStringLiteral("Dématérialise :"), texte(q, "DEMATERIALISE"));
        }
        // The count serves twice: for the Oui or Non of the record, and further down to avoid
        // running the tiers query for a supplier who has none.
        const bool aTiers = q.FieldByName(QStringLiteral("NBFOURNISSEUR")).AsInteger() > 0;
        ligne(QStringLiteral("L"), QStringLiteral("Personne à contacter :"), texte(q, "CONTACT"),
              QStringLiteral("Denrées alimentaires :"), texte(q, "ALIMENTAIRE"));
        ligne(QStringLiteral("L"), QStringLiteral("Commentaires :"), texte(q, "COMMENTAIRE"), QStringLiteral("Tiers :"),
              aTiers ? QStringLiteral("Oui") : QStringLiteral("Non"));
        const Montants m = montants(q);
        QString usage;
        // One usage is printed, the first that applies: liquidation, then commitment, then
        // repayment. A supplier with both a liquidation and a commitment is therefore shown as
        // used in liquidation, and the second lookup is not made for him.
        if (dm_.FournisseurEnLiquidation(id))
            usage = QStringLiteral("Fournisseur utilisé en liquidation");
        else if (dm_.FournisseurEnEngagement(id))
            usage = QStringLiteral("Fournisseur utilisé en engagement");
        else if (m.reversements > Currency())
            usage = QStringLiteral("Fournisseur utilisé en reversement");
        else
            usage = QStringLiteral("Fournisseur non utilisé");
        ligne(QStringLiteral("U"), usage, QString());
        // Commitments and liquidations in progress follow the amount mask of the page header,
        // while the net, the year's liquidations and the repayments go through MontantToStr.
        if (o.operationsEtablissement) {
            ligne(QStringLiteral("L"), QStringLiteral("Engagements en cours"), formatMask(m.engagEnCours, masque),
                  QStringLiteral("de l'exercice"), formatMask(m.engagExercice, masque));
            ligne(QStringLiteral("L"), QStringLiteral("Liquidations en cours"), formatMask(m.liquideEnCours, masque),
                  QStringLiteral("de l'exercice"), MontantToStr(m.exercice));
            ligne(QStringLiteral("L"), QStringLiteral("Liquidé net"), MontantToStr(m.net), QStringLiteral("Reversements"),
                  MontantToStr(m.reversements));
            ligne(QStringLiteral("L"), QStringLiteral("Référence client :"), texte(q, "REFERENCE_CLIENT"));
        }
        // Both the option and an actual tiers are required, so the heading never stands above an
        // empty list on the strength of the option alone.
        if (o.tiers && aTiers) {
            ligne(QStringLiteral("S"), QStringLiteral("TIERS DU FOURNISSEUR ") + nom, QString());
            // The query may still be open on the previous supplier. It is closed before the
            // parameter changes, so that Open runs it again for this id.
            tiers.Close();
            tiers.ParamByName(QStringLiteral("FOURNISSEUR_ID")).SetAsInteger(id);
            tiers.Open();
            for (tiers.First(); !tiers.Eof(); tiers.Next()) {
                ligne(QStringLiteral("L"), QStringLiteral("Nom :"), texte(tiers, "RAISON_SOCIALE"), QStringLiteral("Ville :"),
                      texte(tiers, "VILLE"));
                ligne(QStringLiteral("L"), QStringLiteral("Mode de paiement :"), texte(tiers, "LIBELLET"));
                // Same convention as for the supplier: -1 when the tiers has no payment mode.
                const int modeTiers =
                    nul(tiers, "MODEPAIEMENT") ? -1 : tiers.FieldByName(QStringLiteral("MODEPAIEMENT")).AsInteger();
                if (!sepaActif && texte(tiers, "SEPA") == QLatin1String("N"))
                    ligne(QStringLiteral("L"), QStringLiteral("R.I.B. :"),
                          FormaterRibEdition(texte(tiers, "RIB"), metropole, modeTiers), QStringLiteral("Domiciliation :"),
                          texte(tiers, "DOMICILIATION"));
                else
                    ligne(QStringLiteral("L"), QStringLiteral("I.B.A.N. :"), FormaterIbanEdition(texte(tiers, "IBAN")),
                          QStringLiteral("B.I.C. :"), texte(tiers, "BIC"));
            }
            tiers.Close();
        }
    }

    Band* haut = nullptr;
    // No title is passed here, as the T row of each supplier serves as the heading of his record.
    auto r = nouveau(QString(), Apercu(liFiches), false, entete, haut);
    haut->setHeight(22);
    r->setDataSource(std::move(source));
    // Grouping works because the loop adds all the rows of a supplier one after the other, his
    // tiers included. The group is asked to stay on one page, and its footer draws the rule that
    // separates two records.
    report::Group& g = r->addGroup(QStringLiteral("FOURNISSEUR"), QStringLiteral("FOURNISSEUR_ID"));
    g.setKeepTogether(true);
    g.footer().setHeight(4);
    g.footer().addLine(QLineF(0, 2, kPortrait, 2));

    // Four detail bands follow, one for each GENRE. Each row is offered to them all, and pourGenre
    // leaves only the matching one visible; a new kind of row needs its own band or it won't
    // print.
    Band& titre = r->addBand(BandKind::Detail);
    auto& nom = titre.addField(QStringLiteral("L1"), QRectF(0, 1, kPortrait, 5));
    nom.setBold(true);
    nom.setPointSize(9);
    pourGenre(titre, QStringLiteral("T"));

    Band& tiersTitre = r->addBand(BandKind::Detail);
    auto& t = tiersTitre.addField(QStringLiteral("L1"), QRectF(10, 1.5, kPortrait - 10, 4));
    t.setBold(true);
    pourGenre(tiersTitre, QStringLiteral("S"));

    Band& usage = r->addBand(BandKind::Detail);
    auto& u = usage.addField(QStringLiteral("L1"), QRectF(0, 0.5, kPortrait, 4));
    u.setBold(true);
    pourGenre(usage, QStringLiteral("U"));

    Band& ligne = r->addBand(BandKind::Detail);
    // The pairs take 0 to 104 and 106 to 190, the whole portrait width. The columns have no
    // headings, since the labels are part of the rows.
    for (const Colonne& c : std::vector<Colonne>{{QStringLiteral("L1"), {}, 0, 34, Qt::AlignLeft},
                                                 {QStringLiteral("V1"), {}, 34, 70, Qt::AlignLeft},
                                                 {QStringLiteral("L2"), {}, 106, 32, Qt::AlignLeft},
                                                 {QStringLiteral("V2"), {}, 138, 52, Qt::AlignLeft}}) {
        auto& f = ligne.addField(c.champ, QRectF(c.x, 0.25, c.largeur - 0.5, 3.5));
        f.setWordWrap(true);
        f.setStretch(true);
    }
    pourGenre(ligne, QStringLiteral("L"));
    return r;
}

// ---------------------------------------------------------------- printout 1: one line per supplier

std::unique_ptr<report::Report> TEditionFournisseurs::creerLignes(const OptionsImpressionFournisseurs& o,
                                                                  const TEntetePage& entete) {
    const bool sepaActif = dm_.SepaActif();
    const QChar metropole = dm_.CodeMetropole();
    // Each column starts where the one before ends, and the last ends at 258 + 19 = 277, the
    // landscape width. Changing one width means moving the columns to its right. The data source
    // takes its column names from this same list, in this order.
    const std::vector<Colonne> colonnes{
        {QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), 0, 12, Qt::AlignLeft},
        {QStringLiteral("RAISON"), QStringLiteral("RAISON SOCIALE"), 12, 33, Qt::AlignLeft},
        {QStringLiteral("ADRESSE"), QStringLiteral("ADRESSE"), 45, 33.5, Qt::AlignLeft},
        {QStringLiteral("ALIMENTAIRE"), QStringLiteral("FOUR. DENREES  ALIMENT."), 78.5, 11.5, Qt::AlignHCenter},
        {QStringLiteral("TELEPHONE"), QStringLiteral("TELEPHONE"), 90, 16, Qt::AlignLeft},
        {QStringLiteral("TELECOPIE"), QStringLiteral("TELECOPIE"), 106, 16, Qt::AlignLeft},
        // The e-mail gives "DEMATERIALISE" the room it needs.
        {QStringLiteral("EMAIL"), QStringLiteral("EMAIL"), 122, 22, Qt::AlignLeft},
        {QStringLiteral("MODE"), QStringLiteral("MODE DE PAIEMENT"), 144, 18, Qt::AlignLeft},
        {QStringLiteral("BANQUE"), QStringLiteral("Coordonnées Bancaires "), 162, 52, Qt::AlignLeft},
        {QStringLiteral("DATES"), QStringLiteral("DATES de M.A.J. Mandat. "), 214, 15, Qt::AlignHCenter},
        {QStringLiteral("TIERS"), QStringLiteral("TIERS"), 229, 8, Qt::AlignHCenter},
        {QStringLiteral("IDENTIFIANT"), QStringLiteral("IDENTIFIANT"), 237, 21, Qt::AlignLeft},
        {QStringLiteral("DEMAT"), QStringLiteral("DEMATERIALISE"), 258, 19, Qt::AlignHCenter},
    };
    // Two columns that are not printed come first. FNUMERO repeats the number because a tiers row
    // leaves the visible NUMERO blank, yet must still fall in its supplier's group.
    QStringList noms{QStringLiteral("FNUMERO"), QStringLiteral("GENRE")};
    for (const Colonne& c : colonnes) noms << c.champ;
    auto source = std::make_unique<report::TableDataSource>(noms);
    db::Query& q = fournisseurs_;
    if (o.tiers) dm_.ListeTiersImpression();
    db::Query& tiers = dm_.qrListeTiers;
    for (q.First(); !q.Eof(); q.Next()) {
        const std::int64_t id = q.FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsLargeInt();
        const QString numero = texte(q, "FNUMERO");
        const int mode = nul(q, "MODE_PAIEMENT") ? -1 : q.FieldByName(QStringLiteral("MODE_PAIEMENT")).AsInteger();
        const QString sepa = texte(q, "SEPA");
        // The cell can hold up to four lines. When SEPA is inactive, a supplier marked O gets IBAN
        // and B.I.C., then RIB and domiciliation, and one with another mark gets only the last
        // two. When SEPA is active, only IBAN and B.I.C. are given. Blank parts are dropped when
        // the list is joined.
        QStringList banque;
        if (sepaActif || sepa == QLatin1String("O"))
            banque << FormaterIbanEdition(texte(q, "IBAN")) << texte(q, "BIC");
        if (!sepaActif)
            banque << FormaterRibEdition(texte(q, "RIB"), metropole, mode) << texte(q, "DOMICILIATION");
        const bool aTiers = q.FieldByName(QStringLiteral("NBFOURNISSEUR")).AsInteger() > 0;
        // The values must follow the order of noms: number, kind, then the thirteen columns. F
        // marks the supplier's own row, P the row of one of his tiers.
        source->addRow({numero, QStringLiteral("F"), numero, texte(q, "RAISON_SOCIALE"),
                        joindre({texte(q, "ADRESSE1"), texte(q, "ADRESSE2"),
                                 joindre({texte(q, "CODE_POSTAL"), texte(q, "VILLE")})},
                                QLatin1Char('\n')),
                        texte(q, "ALIMENTAIRE"), texte(q, "TELEPHONE"), texte(q, "TELECOPIE"), texte(q, "EMAIL"),
                        texte(q, "MLIBELLE"), joindre(banque, QLatin1Char('\n')),
                        date(q, "DATE_MAJ") + QLatin1Char('\n') + date(q, "DATE_MANDAT"),
                        aTiers ? QStringLiteral("Oui") : QStringLiteral("Non"), texte(q, "IDENTIFIANT"),
                        texte(q, "DEMATERIALISE")});
        // The supplier's row is already added at this point, so skipping to the next one only
        // leaves out the tiers.
        if (!(o.tiers && aTiers)) continue;
        tiers.Close();
        tiers.ParamByName(QStringLiteral("FOURNISSEUR_ID")).SetAsInteger(id);
        tiers.Open();
        for (tiers.First(); !tiers.Eof(); tiers.Next()) {
            const int modeTiers = nul(tiers, "MODEPAIEMENT") ? -1 : tiers.FieldByName(QStringLiteral("MODEPAIEMENT")).AsInteger();
            // A tiers follows the rule of the record printout, with the RIB only for a mark of N,
            // and never shows both accounts as a supplier's row can.
            const QString b = !sepaActif && texte(tiers, "SEPA") == QLatin1String("N")
                                  ? joindre({FormaterRibEdition(texte(tiers, "RIB"), metropole, modeTiers),
                                             texte(tiers, "DOMICILIATION")},
                                            QLatin1Char('\n'))
                                  : joindre({FormaterIbanEdition(texte(tiers, "IBAN")), texte(tiers, "BIC")},
                                            QLatin1Char('\n'));
            // The number stays blank under the supplier's, and the town takes the address column.
            // The row stops at the bank details, so dates, tiers, identifier and DEMATERIALISE get
            // no value.
            source->addRow({numero, QStringLiteral("P"), QString(), QStringLiteral("Tiers : ") + texte(tiers, "RAISON_SOCIALE"),
                            texte(tiers, "VILLE"), QString(), QString(), QString(), QString(), texte(tiers, "LIBELLET"), b});
        }
        tiers.Close();
    }

    Band* haut = nullptr;
    auto r = nouveau(QStringLiteral("LISTE DES FOURNISSEURS"), Apercu(liLignes), true, entete, haut);
    // Everything below is placed from y, so the header grows with the selection text. Without any,
    // y is 21.5, the rule falls at 31 and the band is 32 high.
    const double y = ajouterSelection(*haut, kPaysage, LibelleSelection(o.seulementSelectionnes), MemoConditions());
    ajouterTitres(*haut, colonnes, y + 1, 8, 5.5);
    haut->addLine(QLineF(0, y + 9.5, kPaysage, y + 9.5));
    haut->setHeight(y + 10.5);
    r->setDataSource(std::move(source));
    // Rows of this printout don't carry the supplier's id, so the number holds a supplier and his
    // tiers together.
    report::Group& g = r->addGroup(QStringLiteral("FOURNISSEUR"), QStringLiteral("FNUMERO"));
    g.setKeepTogether(true);
    g.footer().setHeight(1.5);
    g.footer().addLine(QLineF(0, 0.75, kPaysage, 0.75), 0.1);
    Band& ligne = r->addBand(BandKind::Detail);
    auto champs = ajouterChamps(ligne, colonnes);
    // The same field objects print row after row, so the weight is set again for each one. Index 1
    // is RAISON: the name is bold on a supplier's row and plain on a tiers row. The vector is
    // copied into the handler, which runs after this function has returned.
    ligne.setBeforePrint([champs](report::BandEvent& e) {
        const bool tiersLigne = e.text(QStringLiteral("GENRE")) == QLatin1String("P");
        for (auto* c : champs) c->setBold(false);
        champs[1]->setBold(!tiersLigne);
    });
    return r;
}

// ---------------------------------------------------------------- printout 2: overall operations

std::unique_ptr<report::Report> TEditionFournisseurs::creerGlobales(const OptionsImpressionFournisseurs& o,
                                                                    const TEntetePage& entete) {
    const QString masque = entete.masqueMontant;
    // The columns end at 168 + 22 = 190, the portrait width. "En Cours" and "De l'exercice" each
    // appear twice, so only the headings added above them tell commitments from liquidations.
    const std::vector<Colonne> colonnes{
        {QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), 0, 14, Qt::AlignLeft},
        {QStringLiteral("RAISON"), QStringLiteral("RAISON SOCIALE"), 14, 51.5, Qt::AlignLeft},
        {QStringLiteral("ENG_COURS"), QStringLiteral("En Cours"), 65.5, 20, Qt::AlignRight},
        {QStringLiteral("ENG_EXERCICE"), QStringLiteral("De l'exercice"), 85.5, 20, Qt::AlignRight},
        {QStringLiteral("LIQ_COURS"), QStringLiteral("En Cours"), 105.5, 20, Qt::AlignRight},
        {QStringLiteral("LIQ_EXERCICE"), QStringLiteral("De l'exercice"), 125.5, 20, Qt::AlignRight},
        {QStringLiteral("REVERSEMENTS"), QStringLiteral("REVERSEMENTS"), 145.5, 22.5, Qt::AlignRight},
        {QStringLiteral("NET"), QStringLiteral("LIQUIDE NET"), 168, 22, Qt::AlignRight},
    };
    QStringList noms;
    for (const Colonne& c : colonnes) noms << c.champ;
    auto source = std::make_unique<report::TableDataSource>(noms);
    // Amounts that go through this print blank when zero; the other three leave the case of zero
    // to the mask.
    const auto calcule = [](Currency c) { return c.isZero() ? QString() : MontantToStr(c); };
    db::Query& q = fournisseurs_;
    for (q.First(); !q.Eof(); q.Next()) {
        const Montants m = montants(q);
        // The cells follow the order of colonnes, from which the source took its names. There is
        // no GENRE here, as one band prints one row per supplier.
        source->addRow({texte(q, "FNUMERO"), texte(q, "RAISON_SOCIALE"), formatMask(m.engagEnCours, masque),
                        formatMask(m.engagExercice, masque), formatMask(m.liquideEnCours, masque), calcule(m.exercice),
                        calcule(m.reversements), calcule(m.net)});
    }

    Band* haut = nullptr;
    auto r = nouveau(QStringLiteral("Fournisseurs - Opérations globales"), Apercu(liOperationsGlobales), false, entete,
                     haut);
    const double y = ajouterSelection(*haut, kPortrait, LibelleSelection(o.seulementSelectionnes), MemoConditions());
    // Each upper heading is centred over a pair of columns 20 wide: 66 to 106 lies over the
    // commitments, which run from 65.5 to 105.5, and 106 to 146 over the liquidations. They stand
    // 4 above the column headings, which start at y + 5.
    for (const auto& [texteTitre, x] : std::vector<std::pair<QString, double>>{{QStringLiteral("ENGAGEMENTS"), 66},
                                                                                {QStringLiteral("LIQUIDATIONS"), 106}}) {
        auto& t = haut->addText(texteTitre, QRectF(x, y + 1, 40, 4));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    ajouterTitres(*haut, colonnes, y + 5, 4, 6.5);
    haut->addLine(QLineF(0, y + 9.5, kPortrait, y + 9.5));
    haut->setHeight(y + 10.5);
    r->setDataSource(std::move(source));
    Band& ligne = r->addBand(BandKind::Detail);
    ajouterChamps(ligne, colonnes);
    return r;
}

// ---------------------------------------------------------------- printout 3: history of operations

namespace {

// The sections of the history, each with its rows' kind letters: heading "H", line "L", total "T".
enum Section { seEngagements = 0, seAttente = 1, seMandatees = 2, seReversements = 3 };

// Describes the table of one section. creerHistorique builds its bands from it, and the functions
// that write the rows fill the cells by position. Inserting a column therefore shifts repetees,
// montant and imputation here, and also the cell list of the matching function below.
struct DefinitionSection {
    QString titre;
    std::vector<Colonne> colonnes;  // over the cells C0, C1...
    std::vector<int> repetees;      // the cells a line of the same document prints only once per page
    int montant;                    // the cell of the amount (the total prints under it)
    // The cells of the line's imputation (service, account, domain, activity). A document's lines may
    // stand on different budget lines: a line whose imputation differs from the line above prints its
    // imputation whole, even when it repeats the document.
    std::vector<int> imputation;
};

// The index gives the name of the cell read: c(7, ...) reads C7. It has to equal the column's
// position in its section, because the field pointers are found by that same number.
Colonne c(int i, const char* titre, double x, double largeur, Qt::Alignment a = Qt::AlignLeft) {
    return {QStringLiteral("C%1").arg(i), QString::fromUtf8(titre), x, largeur, a};
}

const std::vector<DefinitionSection>& sections() {
    // The order is that of the Section values, because a section's number is used as the index
    // here and also ends the GENRE of its rows. The list is built on first use and then shared.
    static const std::vector<DefinitionSection> s{
        {QStringLiteral("Engagements en cours"),
         {c(0, "Numéro", 0, 16), c(1, "Imputation", 16, 14), c(2, "", 30, 16), c(3, "", 46, 16),
          c(4, "Date", 62, 18, Qt::AlignHCenter), c(5, "Référence", 80, 80), c(6, "Origine", 160, 16),
          c(7, "Montant", 176, 26, Qt::AlignRight)},
         {0, 1, 3, 4, 5, 6},
         7,
         {1, 2, 3}},
        {QStringLiteral("Liquidations en attente "),
         {c(0, "Numéro", 0, 12.2), c(1, "Tiers", 12.2, 35.8), c(2, "ModePaiement", 48, 24), c(3, "Engag.", 72, 12),
          c(4, "Imputation", 84, 12), c(5, "", 96, 14), c(6, "", 110, 14), c(7, "", 124, 14),
          c(8, "Montant", 138, 24, Qt::AlignRight), c(9, "Date", 163, 16, Qt::AlignHCenter), c(10, "Référence", 179, 56),
          c(11, "(1)", 235, 8, Qt::AlignHCenter), c(12, "P.J.", 243, 10, Qt::AlignHCenter),
          c(13, "Origine", 253, 14, Qt::AlignHCenter)},
         {0, 1, 2, 3, 4, 5, 9, 10, 12, 13},
         8,
         {4, 5, 6, 7}},
        {QStringLiteral("Liquidations mandatées"),
         {c(0, "Bord.", 0, 10), c(1, "Mandat", 10, 12), c(2, "Tiers", 22, 33), c(3, "Engag.", 55, 12), c(4, "Liq.", 67, 10),
          c(5, "Imputation", 77, 12), c(6, "", 89, 14), c(7, "", 103, 14), c(8, "", 117, 14),
          c(9, "Montant", 131, 24, Qt::AlignRight), c(10, "Date", 156, 16, Qt::AlignHCenter), c(11, "Référence", 172, 62),
          c(12, "P.J.", 234, 10, Qt::AlignHCenter), c(13, "Origine", 244, 14, Qt::AlignHCenter),
          c(14, "Rejet", 258, 19, Qt::AlignHCenter)},
         {0, 1, 2, 3, 4, 5, 6, 10, 12, 13},
         9,
         {5, 6, 7, 8}},
        {QStringLiteral("Reversements "),
         {c(0, "Imputation", 0, 14), c(1, "", 14, 14), c(2, "", 28, 14), c(3, "", 42, 14),
          c(4, "Montant", 56, 24, Qt::AlignRight), c(5, "Date", 81, 16, Qt::AlignHCenter), c(6, "Références", 97, 70),
          c(7, "P.J.", 167, 10, Qt::AlignHCenter), c(8, "Bord.", 177, 12, Qt::AlignHCenter),
          c(9, "Ordre", 189, 12, Qt::AlignHCenter), c(10, "Edité le", 201, 18, Qt::AlignHCenter),
          c(11, "Rejet", 219, 20, Qt::AlignHCenter)},
         {},
         4,
         {0, 1, 2, 3}},
    };
    return s;
}

// The width of the largest section, the paid liquidations with cells C0 to C14. Rows of the other
// sections are filled up to it, and a sixteenth column would need it raised.
constexpr int kCellules = 15;

const QString kLegendeOrigine = QStringLiteral("ORIGINE = I : Interne, M ou D : DAO Comptable, R : Dépense régisseur");
const QString kLegendeRejet = QStringLiteral("REJET = I : Mauvaise imputation, D : Dépassement de crédit, A : Autre motif");

// The rows of the history report for one supplier.
class Historique {
  public:
    // The source is held by reference and must outlive this object. One is made for each supplier,
    // since his id and name go on each of his rows: the first for the group, the second for its
    // heading.
    Historique(report::TableDataSource& source, std::int64_t id, const QString& nom, const QString& masque)
        : source_(source), id_(id), nom_(nom), masque_(masque) {}

    // GENRE joins the kind letter and the section number, so a line of the paid liquidations is
    // "L2" and only that section's line band shows it. cle names the document the row belongs to;
    // when it is empty, the row is never treated as a repeat.
    void ligne(int section, const QString& genre, const QString& cle, const std::vector<QString>& cellules) {
        std::vector<QVariant> row{static_cast<qlonglong>(id_), nom_, QStringLiteral("%1%2").arg(genre).arg(section), cle};
        // Cells not supplied become null values, so that each row has the same length; cells past
        // the fifteenth would be left out.
        for (int i = 0; i < kCellules; ++i)
            row.push_back(i < static_cast<int>(cellules.size()) ? QVariant(cellules[static_cast<size_t>(i)]) : QVariant());
        source_.addRow(std::move(row));
    }
    void titre(int section) { ligne(section, QStringLiteral("H"), {}, {}); }
    void total(int section, Currency t) {
        std::vector<QString> cellules(static_cast<size_t>(kCellules));
        // The total goes in the cell that holds the section's amounts, C9 for the paid
        // liquidations, where the total band looks for it.
        cellules[static_cast<size_t>(sections()[static_cast<size_t>(section)].montant)] = formatMask(t, masque_);
        ligne(section, QStringLiteral("T"), {}, cellules);
    }
    // Legends are written under section 0 whichever section they follow, because a single band
    // prints all of the "G0" rows. The text goes in C0, the only cell that band reads; the "N0"
    // message works the same way.
    void legende(const QString& texte) { ligne(0, QStringLiteral("G"), {}, {texte}); }
    void aucune() { ligne(0, QStringLiteral("N"), {}, {QStringLiteral("Aucune opération pour ce fournisseur")}); }
    QString fmt(Currency c) const { return formatMask(c, masque_); }

  private:
    report::TableDataSource& source_;
    std::int64_t id_;
    QString nom_;
    QString masque_;
};

// The rows of one supplier in a history query: all of them when the query was opened on him, his
// own run when it was opened on every supplier.
struct Plage {
    // Positions count from 0 and fin is excluded: debut 2 and fin 5 cover three rows, which are
    // records 3, 4 and 5 for SetRecNo. The default values make an empty range, the case of a
    // supplier with no operation.
    int debut = 0, fin = 0;
    bool vide() const { return debut >= fin; }
};

// The runs of each supplier in a query opened on every supplier (ordered by supplier first).
std::unordered_map<std::int64_t, Plage> plages(db::Query& q) {
    std::unordered_map<std::int64_t, Plage> out;
    // One pass notes where each supplier's run starts and ends. Rows for suppliers 7, 7 and 9 give
    // 0 to 2 for 7 and 2 to 3 for 9. The rows must come grouped by supplier: fin simply moves to
    // the latest row seen, so a scattered supplier would take in the rows of those between.
    const int n = q.RecordCount();
    for (int r = 0; r < n; ++r) {
        q.SetRecNo(r + 1);
        const std::int64_t id = q.FieldByName(QStringLiteral("FOURNISSEUR_HISTORIQUE")).AsLargeInt();
        auto [it, nouveau] = out.try_emplace(id, Plage{r, r + 1});
        // try_emplace leaves an existing entry as it is, so debut keeps the first row and only fin
        // moves.
        if (!nouveau) it->second.fin = r + 1;
    }
    return out;
}

void engagements(Historique& h, db::Query& q, Plage p) {
    // An empty section leaves no trace, neither heading nor total.
    if (p.vide()) return;
    h.titre(seEngagements);
    Currency total;
    for (int rang = p.debut; rang < p.fin; ++rang) {
        q.SetRecNo(rang + 1);
        // Lines of the same commitment share this key, which lets the line band blank the values
        // they repeat. The full values are written here all the same, as only printing knows where
        // a page starts.
        h.ligne(seEngagements, QStringLiteral("L"), QStringLiteral("E") + texte(q, "ENGAGEMENT_ID"),
                {texte(q, "NUMERO"), texte(q, "CODESERVICE"), texte(q, "CODEDOMAINE"), texte(q, "CODEACTIVITE"),
                 date(q, "DATE_SAISIE"), texte(q, "REFERENCE"), nul(q, "ORIGINE") ? QString() : QStringLiteral("Approv."),
                 h.fmt(montant(q, "MONTANT"))});
        total += montant(q, "MONTANT");
    }
    h.total(seEngagements, total);
}

QString tiersDe(db::Query& q) { return texte(q, "RAISONSOCIALETIERS"); }

// When the row names a tiers, the payment mode shown is the one in MODEPAIEMENTT; otherwise it is
// the one in MODEPAIEMENT.
QString modeDe(db::Query& q) {
    return nul(q, "RAISONSOCIALETIERS") ? texte(q, "MODEPAIEMENT") : texte(q, "MODEPAIEMENTT");
}

void attente(Historique& h, db::Query& q, Plage p) {
    if (p.vide()) return;
    h.titre(seAttente);
    Currency total;
    for (int rang = p.debut; rang < p.fin; ++rang) {
        q.SetRecNo(rang + 1);
        h.ligne(seAttente, QStringLiteral("L"), QStringLiteral("L") + texte(q, "LIQUIDATION_ID"),
                {texte(q, "NUMERO"), tiersDe(q), modeDe(q), texte(q, "NUMEROENGAGEMENT"), texte(q, "CODESERVICE"),
                 texte(q, "NUMEROCOMPTE"), texte(q, "CODEDOMAINE"), texte(q, "CODEACTIVITE"), h.fmt(montant(q, "MONTANT")),
                 date(q, "DATE_SAISIE"), texte(q, "REFERENCE"),
                 texte(q, "PARTIELLE") == QLatin1String("O") ? QStringLiteral("O") : QString(), texte(q, "NB_PIECES"),
                 texte(q, "ORIGINE")});
        total += montant(q, "MONTANT");
    }
    h.total(seAttente, total);
    // The legends are added after the total, and only for a section that has rows, so a supplier
    // without pending liquidations doesn't get them.
    h.legende(QStringLiteral("(1) : O = Liquidation partielle"));
    h.legende(kLegendeOrigine);
}

void mandatees(Historique& h, db::Query& q, Plage p) {
    if (p.vide()) return;
    h.titre(seMandatees);
    Currency total;
    // The id of the row above, used to print the reference once per liquidation. This is done here
    // because the reference cell, C11, is not among the repeated cells of the section: on a
    // reimputation line it carries a text of its own that must stay visible.
    QString precedente;
    for (int rang = p.debut; rang < p.fin; ++rang) {
        q.SetRecNo(rang + 1);
        const QString liquidation = texte(q, "LIQUIDATION_ID");
        // A line partly moved by a reimputation, or the line a reimputation created, names it.
        const bool reimputee = !nul(q, "REIMPUTATION_ID");
        const bool creeeParReimputation = !nul(q, "REIMPUTATIONLIGNE");
        // A line partly moved has the certificate and number in its own columns; any other line
        // looks in the columns ending in LIGNE, which concern the reimputation that created it.
        const QString certificat = texte(q, reimputee ? "NUMEROCERTIFICAT" : "NUMEROCERTIFICATLIGNE");
        const QString numero = texte(q, reimputee ? "NUMEROREIMPUTATION" : "NUMEROREIMPUTATIONLIGNE");
        QString reference;
        // An ordinary line gives its reference, blank when it continues the same liquidation. A
        // reimputation line names the certificate if there is one, otherwise the reimputation
        // number, and stays blank if neither is filled.
        if (!reimputee && !creeeParReimputation)
            reference = liquidation == precedente ? QString() : texte(q, "REFERENCE");
        else if (!certificat.isEmpty())
            reference = QStringLiteral("Certificat de réimputation n° ") + certificat;
        else if (!numero.isEmpty())
            reference = QStringLiteral("Réimputation Budgétaire n° ") + numero;
        const bool rejetLiquidation = !nul(q, "REJETLIQUIDATION");
        QString rejet = texte(q, "MOTIFREJET");
        // Marks a rejected liquidation that has no reason letter, so that the column doesn't read
        // as if it had been accepted.
        if (rejet.isEmpty() && rejetLiquidation) rejet = QStringLiteral("X");
        h.ligne(seMandatees, QStringLiteral("L"), QStringLiteral("L") + liquidation,
                {texte(q, "NUMEROBORDEREAU"), texte(q, "NUMEROMANDAT"), tiersDe(q), texte(q, "NUMEROENGAGEMENT"),
                 texte(q, "NUMERO"), texte(q, "CODESERVICE"), texte(q, "NUMEROCOMPTE"), texte(q, "CODEDOMAINE"),
                 texte(q, "CODEACTIVITE"), h.fmt(montant(q, "MONTANT")), date(q, "DATE_SAISIE"), reference,
                 texte(q, "NB_PIECES"), texte(q, "ORIGINE"), rejet});
        // The moved amount gets a row of its own right under the line, with cells 9 and 11
        // matching the amount and reference columns. Its kind is R, so the same line band prints
        // it, and its key is empty.
        if (reimputee && !montant(q, "MONTANTREIMPUTATION").isZero()) {
            std::vector<QString> r(static_cast<size_t>(kCellules));
            r[11] = QStringLiteral("REIMPUTATION");
            r[9] = h.fmt(montant(q, "MONTANTREIMPUTATION"));
            h.ligne(seMandatees, QStringLiteral("R"), {}, r);
        }
        // Updated on reimputation lines too, so an ordinary line that follows one of the same
        // liquidation still omits the reference.
        precedente = liquidation;
        // The total adds MONTANT_EFFECTIF, not the MONTANT printed on the line, so it can differ
        // from the sum of the column. A line is left out only when both the liquidation and the
        // reimputation are rejected; one rejection alone still counts.
        if (!(rejetLiquidation && !nul(q, "REJETREIMPUTATION"))) total += montant(q, "MONTANT_EFFECTIF");
    }
    h.total(seMandatees, total);
    h.legende(kLegendeRejet);
    h.legende(kLegendeOrigine);
}

void reversements(Historique& h, db::Query& q, Plage p) {
    if (p.vide()) return;
    h.titre(seReversements);
    Currency total;
    for (int rang = p.debut; rang < p.fin; ++rang) {
        q.SetRecNo(rang + 1);
        const bool ordreRejete = !nul(q, "REJETORDRE");
        QString rejet = texte(q, "MOTIFREJET");
        if (rejet.isEmpty() && ordreRejete) rejet = QStringLiteral("X");
        // The key is empty, so each repayment prints in full; the section's list of repeated cells
        // is empty as well.
        h.ligne(seReversements, QStringLiteral("L"), {},
                {texte(q, "CODESERVICE"), texte(q, "CODEDOMAINE"), texte(q, "CODEACTIVITE"), texte(q, "NUMEROCOMPTE"),
                 h.fmt(montant(q, "MONTANT")), date(q, "DATE_SAISIE"), texte(q, "REFERENCE"), texte(q, "NB_PIECES"),
                 texte(q, "NUMEROBORDEREAU"), texte(q, "NUMEROORDRE"), date(q, "DATE_EDITION"), rejet});
        // A rejected order stays listed with its mark but doesn't count: 100 accepted and 50
        // rejected give a total of 100.
        if (!ordreRejete) total += montant(q, "MONTANT");
    }
    h.total(seReversements, total);
    h.legende(kLegendeRejet);
}

// What the line bands remember to print a document's repeated values once per page.
struct Repetition {
    QString cle;
    // No page has this index, so the first line can't pass for a repeat.
    int page = -1;
    QString imputation;  // the imputation cells of the last line printed
};

}  // namespace

std::unique_ptr<report::Report> TEditionFournisseurs::creerHistorique(const TEntetePage& entete) {
    // These four names and the cells C0 to C14 must keep the order in which Historique::ligne
    // fills a row.
    QStringList noms{QStringLiteral("FOURNISSEUR_ID"), QStringLiteral("NOM"), QStringLiteral("GENRE"), QStringLiteral("CLE")};
    for (int i = 0; i < kCellules; ++i) noms << QStringLiteral("C%1").arg(i);
    auto source = std::make_unique<report::TableDataSource>(noms);
    // The history shows the budget lines the user may see: his restrictions, read once.
    const SessionContext& session = dm_.Session();
    // A negative ProfilId is taken to mean that no restrictions have been read yet. They are
    // loaded only if there is a user and an open connection, and before the history queries are
    // prepared below.
    if (session.user && dm_.Restrictions().ProfilId() < 0 && TdmModeleModule::MainConnection())
        dm_.SetRestrictions(TRestrictions::Charger(*TdmModeleModule::MainConnection(), session.user->UtilisateurId(),
                                                   session.etablissementId));
    // Many suppliers: each query is read once for every supplier of the establishment, instead of
    // once per supplier (2 000 suppliers took half a minute).
    db::Query& q = fournisseurs_;
    // The count must be strictly above the threshold; at the threshold itself the queries are
    // still opened supplier by supplier. The same flag goes to the four preparations, and then
    // decides how the rows are found.
    const bool groupe = q.RecordCount() > SeuilHistoriqueGroupe;
    dm_.ListeEngagementsEnCours(groupe);
    dm_.ListeLiquidationsEnCours(groupe);
    dm_.ListeLiquidationsMandatees(groupe);
    dm_.ListeReversements(groupe);
    // The order is that of the Section values. index and p use the same positions, so entry 2 is
    // the paid liquidations in all three.
    db::Query* requetes[] = {&dm_.qrListeEngCours, &dm_.qrListeLiqCours, &dm_.qrListeLiqMandat, &dm_.qrListeRev};
    std::unordered_map<std::int64_t, Plage> index[4];
    if (groupe) {
        dm_.OuvrirHistoriqueTous();
        // The ranges are taken right after opening, and hold as long as these queries stay open.
        // The loop then jumps to the rows by record number, whatever order the suppliers come in.
        for (int i = 0; i < 4; ++i) index[i] = plages(*requetes[i]);
    }
    for (q.First(); !q.Eof(); q.Next()) {
        const std::int64_t id = q.FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsLargeInt();
        if (!groupe) dm_.OuvrirHistorique(id);
        Plage p[4];
        for (int i = 0; i < 4; ++i) {
            if (!groupe) {
                // The queries were just opened for this supplier alone, so his range is the whole
                // result.
                p[i] = Plage{0, requetes[i]->RecordCount()};
            } else if (const auto it = index[i].find(id); it != index[i].end()) {
                // A supplier missing from the index keeps the default empty range.
                p[i] = it->second;
            }
        }
        Historique h(*source, id, texte(q, "RAISON_SOCIALE"), entete.masqueMontant);
        // The message replaces the sections only when all four are empty, so that a supplier
        // without operations still gets his page.
        if (p[0].vide() && p[1].vide() && p[2].vide() && p[3].vide()) {
            h.aucune();
        } else {
            engagements(h, dm_.qrListeEngCours, p[0]);
            attente(h, dm_.qrListeLiqCours, p[1]);
            mandatees(h, dm_.qrListeLiqMandat, p[2]);
            reversements(h, dm_.qrListeRev, p[3]);
        }
    }
    // The source now holds all the rows, so the shared queries are released before the layout
    // rather than when the edition ends. The destructor makes the same call again.
    dm_.FermerImpression();

    Band* haut = nullptr;
    auto r = nouveau(QStringLiteral("HISTORIQUE DES OPERATIONS"), Apercu(liHistorique), true, entete, haut);
    haut->setHeight(22);
    r->setDataSource(std::move(source));
    report::Group& g = r->addGroup(QStringLiteral("FOURNISSEUR"), QStringLiteral("FOURNISSEUR_ID"));
    // Each supplier starts on a new page, and his name is printed again at the top when his
    // history runs over several pages.
    g.setNewPage(true);
    g.setReprintHeader(true);
    g.header().setHeight(8);
    auto& fournisseur = g.header().addField(QStringLiteral("NOM"), QRectF(0, 1, kPaysage, 5));
    fournisseur.setPrefix(QStringLiteral("Fournisseur : "));
    fournisseur.setBold(true);
    fournisseur.setPointSize(9);

    // The handlers run after this function has returned, so they share ownership of this state.
    // One object serves all the sections, which lets the heading of one erase what the lines of
    // another left behind.
    auto repetition = std::make_shared<Repetition>();
    for (int s = 0; s < static_cast<int>(sections().size()); ++s) {
        const DefinitionSection& d = sections()[static_cast<size_t>(s)];
        // Each section gets three bands, for its heading, its lines and its total, twelve in all.
        // The supplier's rows already come in printing order; the bands only pick out their own
        // kind.
        Band& titre = r->addBand(BandKind::Detail);
        auto& t = titre.addText(d.titre, QRectF(0, 2, kPaysage, 4.5));
        t.setBold(true);
        t.setPointSize(8);
        ajouterTitres(titre, d.colonnes, 7, 4);
        titre.addLine(QLineF(0, 11.5, kPaysage, 11.5));
        titre.setHeight(12);
        const QString genreTitre = QStringLiteral("H%1").arg(s);
        titre.setBeforePrint([genreTitre, repetition](report::BandEvent& e) {
            const bool visible = e.text(QStringLiteral("GENRE")) == genreTitre;
            e.band().setVisible(visible);
            // Only a heading that prints clears the key. This handler also runs for the ordinary
            // rows, and clearing it each time would make each line look like the first of its
            // document.
            if (visible) repetition->cle.clear();
        });

        Band& ligne = r->addBand(BandKind::Detail);
        auto champs = ajouterChamps(ligne, d.colonnes);
        const QString genreLigne = QStringLiteral("L%1").arg(s);
        const QString genreReimputation = QStringLiteral("R%1").arg(s);
        // The handler takes copies of the section's lists and shares only repetition. It serves
        // both the lines and the reimputation rows, which use the same columns.
        ligne.setBeforePrint([champs, genreLigne, genreReimputation, repetees = d.repetees,
                              cellulesImputation = d.imputation, colonnes = d.colonnes, repetition](report::BandEvent& e) {
            const QString genre = e.text(QStringLiteral("GENRE"));
            const bool estLigne = genre == genreLigne;
            e.band().setVisible(estLigne || genre == genreReimputation);
            // Leaves before the memory is touched: the line bands of the other sections also see
            // this row, and must not overwrite what the right one remembers.
            if (!e.band().isVisible()) return;
            const QString cle = e.text(QStringLiteral("CLE"));
            QStringList imputation;
            for (int i : cellulesImputation) imputation << e.text(colonnes[static_cast<size_t>(i)].champ);
            const QString imputationLigne = imputation.join(QLatin1Char('|'));
            // A repeat needs the same key, not empty, on the same page. The first line of a new
            // page therefore prints whole, even in the middle of a document.
            const bool repetee = estLigne && !cle.isEmpty() && cle == repetition->cle && e.pageIndex() == repetition->page;
            const bool memeImputation = imputationLigne == repetition->imputation;
            // The fields are reused from row to row, so those hidden for the previous line are
            // shown again first.
            for (auto* f : champs) f->setVisible(true);
            // With the same imputation, all the repeated cells are hidden. With a different one,
            // its cells stay: a second line of a commitment on another activity hides number,
            // date, reference and origin (cells 0, 4, 5 and 6), but prints cells 1 and 3 as well
            // as cell 2, which is never hidden.
            if (repetee)
                for (int i : repetees)
                    if (memeImputation || std::find(cellulesImputation.begin(), cellulesImputation.end(), i) ==
                                              cellulesImputation.end())
                        champs[static_cast<size_t>(i)]->setVisible(false);
            // After a reimputation line, the next line of the same liquidation prints whole again.
            repetition->cle = estLigne ? cle : QString();
            // The comparison is with the line just above, not with the first of the document, so a
            // return to an earlier budget line prints in full too.
            repetition->imputation = estLigne ? imputationLigne : QString();
            repetition->page = e.pageIndex();
        });

        Band& total = r->addBand(BandKind::Detail);
        const Colonne& colonneMontant = d.colonnes[static_cast<size_t>(d.montant)];
        // The label takes the 20 to the left of the amount column: for the repayments, whose
        // amount starts at 56, it runs from 36 to 55.5. An amount column placed before 20 would
        // push it off the page.
        auto& libelle = total.addText(QStringLiteral("Total :"), QRectF(colonneMontant.x - 20, 0.5, 19.5, 4));
        libelle.setBold(true);
        libelle.setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto& somme = total.addField(colonneMontant.champ, QRectF(colonneMontant.x, 0.5, colonneMontant.largeur - 0.5, 4));
        somme.setBold(true);
        somme.setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The rule is drawn across the amount column alone, just above the sum.
        total.addLine(QLineF(colonneMontant.x, 0.25, colonneMontant.x + colonneMontant.largeur, 0.25));
        total.setHeight(5);
        pourGenre(total, QStringLiteral("T%1").arg(s));
    }
    // One band serves the legends of all the sections, since each of them is written as "G0", and
    // gives C0 the full width.
    Band& legende = r->addBand(BandKind::Detail);
    legende.addField(QStringLiteral("C0"), QRectF(0, 0.25, kPaysage, 3.5));
    pourGenre(legende, QStringLiteral("G0"));
    Band& aucune = r->addBand(BandKind::Detail);
    auto& a = aucune.addField(QStringLiteral("C0"), QRectF(0, 3, kPaysage, 5));
    a.setBold(true);
    pourGenre(aucune, QStringLiteral("N0"));
    return r;
}

}  // namespace qor::pilvo::supplier_list
