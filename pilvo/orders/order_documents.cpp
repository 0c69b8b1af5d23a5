/*
 * Turns the rows of order queries into printable documents and lists for three families of orders:
 * revenue, reduction and reversal. The Construire functions read rows through a small typed reader
 * and produce plain structures holding totals. The section builders then copy those structures
 * into table sources and lay out the bands, in millimetres, on landscape pages. The documents'
 * sections are rendered in a fixed order and joined into one, while the two lists come back as
 * single reports. Grouping for both lists goes through the same key and group functions, so the
 * rows must arrive already sorted by the requested keys.
 */
#include "pilvo/orders/order_documents.h"

#include <QDateTime>
#include <QFont>
#include <array>
#include <map>
#include <set>

#include "pilvo/orders/reduction/reduction_slips.h"
#include "pilvo/orders/revenue/revenue_slips.h"
#include "platform/report/dataset_source.h"
#include "platform/text/formats.h"

namespace qor::pilvo::orders {

using report::Band;
using report::BandEvent;
using report::BandKind;
using report::DataSource;
using report::TableDataSource;

namespace {

using T = QString;

// Typed access to a data source by column name. An absent column and a null cell both read as an
// empty value (empty text, zero or an invalid date), which lets the same builder accept queries
// that lack some columns. It keeps a reference, so the data source must outlive the reader; the
// builders here create it locally and drop it on return.
class Lecteur {
  public:
    explicit Lecteur(const DataSource& s) : s_(s) {}
    QString texte(int row, const char* nom) const {
        const int c = s_.columnIndex(T::fromLatin1(nom));
        return c < 0 || s_.isNull(row, c) ? QString() : s_.text(row, c).trimmed();
    }
    Currency montant(int row, const char* nom) const {
        const int c = s_.columnIndex(T::fromLatin1(nom));
        return c < 0 || s_.isNull(row, c) ? Currency() : s_.currency(row, c);
    }
    long long entier(int row, const char* nom) const {
        const int c = s_.columnIndex(T::fromLatin1(nom));
        return c < 0 || s_.isNull(row, c) ? 0 : s_.value(row, c).toLongLong();
    }
    // Accepts a date, a date with time, or text. Text is cut to its first ten characters before
    // the ISO parse, so "2024-03-15 08:30:00" gives 15 March 2024. Text that doesn't parse gives
    // an invalid date, as an empty cell does, and callers that test the year have to check
    // validity first.
    QDate date(int row, const char* nom) const {
        const int c = s_.columnIndex(T::fromLatin1(nom));
        if (c < 0 || s_.isNull(row, c)) return {};
        const QVariant v = s_.value(row, c);
        if (v.metaType() == QMetaType::fromType<QDate>()) return v.toDate();
        if (v.metaType() == QMetaType::fromType<QDateTime>()) return v.toDateTime().date();
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    int lignes() const { return s_.rowCount(); }
    // Tells an absent column from one that holds zero or null, which the reading methods can't do
    // since both come back as zero. The slip builder uses it to choose between a count supplied
    // for the slip and the order's own count: a supplied 0 must stay 0 and not fall back.
    bool a(const char* nom) const { return s_.columnIndex(T::fromLatin1(nom)) >= 0; }

  private:
    const DataSource& s_;
};

// Printable width in millimetres: the 297 mm of a landscape page less a 6.35 mm margin on either
// side, so 284.3. The margins set in nouvelEtat must stay in step with it, because last columns
// and rules are sized as kLargeur minus their start.
constexpr double kLargeur = 297.0 - 2 * 6.35;
// Height in millimetres of one line of text at the 8 point report font. Stacked lines are mostly
// placed 4 mm apart, which leaves 0.4 mm between them; a larger font would need both distances
// changed.
constexpr double kLigne = 3.6;

// Both endings begin with a space because they are appended straight after an order number. The
// singular one goes with a slip holding a single order number, the plural one with a range.
const QString kFinSingulier = QStringLiteral(
    " RENDU EXECUTOIRE CONFORMEMENT AUX DISPOSITIONS DE L'ARTICLE L 252A DU LIVRE DES PROCEDURES FISCALES ET DE "
    "L'ARTICLE R 421-68 DU CODE DE L'EDUCATION");
const QString kFinPluriel = QStringLiteral(
    " RENDUS EXECUTOIRES CONFORMEMENT AUX DISPOSITIONS DE L'ARTICLE L 252A DU LIVRE DES PROCEDURES FISCALES ET DE "
    "L'ARTICLE R 421-68 DU CODE DE L'EDUCATION");

// The reversal family prints as the reduction family does, but for its titles.
bool reduction(TFamilleOrdres f) { return f != TFamilleOrdres::Recette; }
// A reversal also satisfies reduction(), which is true for everything but revenue. Where the three
// families differ, the reversal test therefore has to come first, or be excluded explicitly,
// otherwise a reversal takes the reduction's wording.
bool reversement(TFamilleOrdres f) { return f == TFamilleOrdres::Reversement; }

// Common start of every section and list: landscape page, equal margins, 8 point font, and the
// working date as print date in place of the system's. The lists overwrite the title and document
// name afterwards. Sharing this setup matters to assembler, which takes the page setup of the
// first section for the whole document.
std::unique_ptr<report::Report> nouvelEtat(TFamilleOrdres f, const TParametresMandatement& p) {
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(reversement(f) ? T("Aperçu avant impression des documents de reversement")
                : reduction(f) ? T("Aperçu avant impression des documents des réductions de recettes")
                               : T("Aperçu avant impression des documents de recettes"));
    r->setDocumentName(reversement(f) ? T("Documents de reversements")
                       : reduction(f) ? T("Documents de reductions de recettes")
                                      : T("Documents des recettes"));
    QFont font = r->defaultFont();  // the report font, the same on every workstation
    font.setPointSizeF(8);
    r->setDefaultFont(font);
    r->setPrintDate(p.dateTravail);
    return r;
}

// Places fixed text in a box one line high, aligned to the top. The item is returned by reference
// so that a caller can go on to wrap it, stretch it or enlarge its rectangle; without that, longer
// text has just the one line's height.
report::TextItem& texte(Band& b, const QString& t, double x, double y, double w, bool gras = false,
                        Qt::Alignment a = Qt::AlignLeft) {
    auto& it = b.addText(t, QRectF(x, y, w, kLigne));
    it.setAlignment(a | Qt::AlignTop);
    if (gras) it.setBold(true);
    return it;
}

// Places a value read from the report's data source when the band prints. The column name must
// match one in the name list given to that report's TableDataSource. An optional format is applied
// to the raw value; columns already laid out as text pass none.
report::FieldItem& champ(Band& b, const char* colonne, double x, double y, double w, const QString& format = {},
                         Qt::Alignment a = Qt::AlignLeft) {
    auto& it = b.addField(T::fromLatin1(colonne), QRectF(x, y, w, kLigne), format);
    it.setAlignment(a | Qt::AlignTop);
    return it;
}

// The reject check box of a list row, ticked ("X" in its field "REJET") for a rejected order.
void caseRejet(Band& d, double x) {
    // The box starts 0.2 mm below the top of the letter's own rectangle and has the same 3 mm
    // width, so the centred "X" falls inside it. The empty box prints on every row the caller's
    // band produces, ticked or not.
    d.addBox(QRectF(x, 0.7, 3, 3), 0.2);
    champ(d, "REJET", x, 0.5, 3, {}, Qt::AlignHCenter).setBold(true);
}

// The establishment block at the top of every page; the statements of a reduction slip spell its
// labels in lower case.
double blocEtablissement(Band& b, TFamilleOrdres f, const TParametresMandatement& p, bool etat) {
    // Returns the first free height below the block, 33 mm, one under the closing rule at 32.
    // Callers place their titles and column heads relative to this value and add it to their
    // band's height, so moving the rule means changing the return value with it.
    const mandating::TBlocEtablissement& e = p.etablissement;
    // Lower-case labels need both a statement page and a family other than revenue. Passing etat
    // as true for a revenue statement therefore leaves its labels in capitals.
    const bool minuscules = etat && reduction(f);
    // A reversal's documents spell the ministry and both officers in capitals.
    const bool rev = reversement(f);
    const auto nom = [rev](const QString& s) { return rev ? s.toUpper() : s; };
    const double c2 = 38, d = 150, d2 = 200;
    texte(b, minuscules ? T("Ministère : ") : rev ? T("MINISTERE : ") : T("MINISTERE :"), 0, 0, 36, true);
    texte(b, reduction(f) && !rev ? T(" ") + e.ministere : nom(e.ministere), c2, 0, 110);
    texte(b, minuscules ? T("Académie :") : rev ? T("ACADEMIE : ") : T("ACADEMIE  :"), 0, 4, 36, true);
    texte(b, e.academie, c2, 4, 110);
    texte(b, minuscules ? T("Exercice :") : rev ? T("EXERCICE : ") : T("EXERCICE  :"), 0, 8, 36, true);
    texte(b, QString::number(p.exercice), c2, 8, 110);
    texte(b, minuscules ? T("Etablissement : ") : T("ETABLISSEMENT :"), 0, 12, 36, true);
    texte(b, e.code, c2, 12, 110, true);
    texte(b, e.nom, c2, 16, 110);
    const QStringList adresse = e.LignesAdresse();
    // Address lines start at 20 mm and step by 4. Three of them end at 28 + 3.6 = 31.6 mm, just
    // above the rule at 32; a fourth would start on the rule itself.
    for (int i = 0; i < adresse.size(); ++i) texte(b, adresse.at(i), c2, 20 + 4 * i, 110);
    texte(b, e.typeCollectivite + T(" : ") + e.collectivite, d, 0, kLargeur - d, true);
    // The reversal documents spell their officers' labels without the space before the colon.
    texte(b, reversement(f) ? T("ORDONNATEUR:") : T("ORDONNATEUR :"), d, 4, 48, true);
    texte(b, nom(e.ordonnateur), d2, 4, kLargeur - d2);
    texte(b, reversement(f) ? T("COMPTABLE ASSIGNATAIRE: ") : T("COMPTABLE ASSIGNATAIRE :"), d, 8, 48, true);
    texte(b, nom(e.comptable), d2, 8, kLargeur - d2);
    texte(b, T("PAGE :"), d, 12, 48, true);
    b.addSystem(report::SystemValue::PageNumber, QRectF(d2, 12, 20, kLigne)).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The supporting establishment prints only when it has a code. It shares the right-hand half
    // with the page number and occupies two lines, at 16 and 20 mm, beside the address and above
    // the rule.
    if (!e.supportCode.isEmpty()) {
        texte(b, T("Etablissement support :"), d, 16, 48, true);
        texte(b, e.supportCode + QLatin1Char(' ') + e.supportNom, d2, 16, kLargeur - d2);
        texte(b, e.supportLieu, d2, 20, kLargeur - d2);
    }
    b.addLine(QLineF(0, 32, kLargeur, 32), 0.3);
    return 33;
}

// Keeps an amount as a Currency inside the row instead of turning it into text, so that the report
// can still add the column up and apply the caller's amount mask to the field.
QVariant m(Currency c) { return QVariant::fromValue(c); }

// Joins the two halves of a budget line, so "ENS" and "7062" give "ENS - 7062". The separator is
// written even when one half is empty.
QString imputation(const QString& service, const QString& compte) {
    return service.trimmed() + T(" - ") + compte.trimmed();
}

// Renders the sections in the order given and appends their pages to one document. Page setup,
// title and name come from the first section, and later sections contribute pages alone. The
// reports are only read here, so the caller keeps them and can store them beside the joined
// result.
std::shared_ptr<report::Document> assembler(const std::vector<std::unique_ptr<report::Report>>& sections) {
    auto doc = std::make_shared<report::Document>();
    for (const auto& s : sections) {
        const auto d = s->render();
        // Testing the title as well as the page count matters when the first section renders no
        // page: its title has already been taken, so the next section doesn't replace it.
        if (doc->pageCount() == 0 && doc->title.isEmpty()) {
            doc->pageSetup = d->pageSetup;
            doc->title = d->title;
            doc->documentName = d->documentName;
        }
        mandating::AjouterPages(*doc, *d);
    }
    return doc;
}

// The columns of a slip's first row that carry its rejected and previous totals.
struct ColonnesCumuls {
    const char* rejets;
    const char* piecesRejets;
    const char* anterieurs;
    const char* piecesAnterieurs;
};

// Adds an order line to its slip: the first row also gives the slip's number, date and its rejected and
// previous totals; every line widens the slip's range of orders and adds to its totals.
void ajouterLigneBordereau(TBordereauOrdres& b, const Lecteur& l, int row, TLigneOrdre li, const ColonnesCumuls& c) {
    // Rejected and previous totals belong to the whole slip, so they are read once and not summed
    // over the rows. Setting both ends of the range from the first order is also needed: with a
    // zero left in premier, the minimum taken below would stay at zero for positive order numbers.
    if (row == 0) {
        b.noBordereau = li.noBordereau;
        b.dateEdition = li.emission;
        b.totalRejets = l.montant(row, c.rejets);
        b.piecesRejets = static_cast<int>(l.entier(row, c.piecesRejets));
        b.totalAnterieurs = l.montant(row, c.anterieurs);
        b.piecesAnterieurs = static_cast<int>(l.entier(row, c.piecesAnterieurs));
        b.premier = b.dernier = li.noOrdre;
    }
    // The range doesn't depend on the order of the rows. Orders 14, 12 and 15 give 12 to 15, and
    // an order repeated over several budget lines leaves it unchanged.
    b.premier = std::min(b.premier, li.noOrdre);
    b.dernier = std::max(b.dernier, li.noOrdre);
    b.totalBordereau += li.montant;
    b.piecesBordereau += li.piecesBordereau;
    // The line is moved last, once its number, amount and piece count have been read for the
    // totals. A statement using li must be placed above this one.
    b.lignes.push_back(std::move(li));
}

}  // namespace

// ---- rules ----

bool OrdresExecutoires(const TParametresMandatement& p, const QDate& dateEditionBordereau) {
    return p.exerciceCourant || (dateEditionBordereau.isValid() && dateEditionBordereau.year() <= p.exercice);
}

// The executoire flag changes the title for revenue alone; reversals and reductions return before
// it is consulted. The reversal test precedes the reduction test because reduction() is true for
// both.
QString TitreOrdre(TFamilleOrdres famille, bool executoire) {
    if (reversement(famille)) return T("ORDRE DE REVERSEMENT EXECUTOIRE");
    if (reduction(famille)) return T("ORDRE D'ANNULATION - REDUCTION DE RECETTES");
    return executoire ? T("ORDRE DE RECETTES EXECUTOIRE") : T("ORDRE DE RECETTES");
}

// Builds the closing sentence from the slip's range of order numbers. Equal ends give the
// singular, so 12 and 12 print "L' ORDRE DE RECETTES 12" with the singular ending, while 12 and 15
// print "LES ORDRES DE RECETTES 12 A 15" with the plural one. A revenue slip that isn't
// enforceable gets an empty sentence; the other two families get theirs whatever the flag says.
QString PhraseBordereau(TFamilleOrdres famille, bool executoire, int premier, int dernier) {
    if (reduction(famille)) {
        return T("ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT LIGNE A COMPRENANT ") +
               (premier != dernier ? T("LES ORDRES %1 A %2").arg(premier).arg(dernier) + kFinPluriel
                                   : T("L' ORDRE %1").arg(premier) + kFinSingulier);
    }
    if (!executoire) return {};
    return T("ARRETE LE PRESENT BORDEREAU A LA SOMME FIGURANT A LIGNE A, COMPRENANT ") +
           (premier != dernier ? T("LES ORDRES DE RECETTES %1 A %2").arg(premier).arg(dernier) + kFinPluriel
                               : T("L' ORDRE DE RECETTES %1").arg(premier) + kFinSingulier);
}

// Reads one row per order and budget line, in the query's order, into a slip. The first columns
// mean the same for both families, but from COLUMN17 on they differ, hence the branch in the loop.
// Without rows, the slip keeps its default values and an invalid edition date.
TBordereauOrdres ConstruireBordereauOrdres(const DataSource& ordres, TFamilleOrdres famille,
                                           const TParametresMandatement& p) {
    const Lecteur l(ordres);
    TBordereauOrdres b;
    b.famille = famille;
    for (int row = 0; row < l.lignes(); ++row) {
        TLigneOrdre li;
        li.debiteur = l.texte(row, "COLUMN1");
        li.emission = l.date(row, "COLUMN2");
        li.noBordereau = static_cast<int>(l.entier(row, "COLUMN3"));
        li.noOrdre = static_cast<int>(l.entier(row, "COLUMN4"));
        li.imputation = imputation(l.texte(row, "COLUMN5"), l.texte(row, "COLUMN6"));
        li.montant = l.montant(row, "COLUMN7");
        li.reference = l.texte(row, "COLUMN10");
        li.pieces = static_cast<int>(l.entier(row, "COLUMN11"));
        // An order spread over several budget lines counts its pieces on its first line only.
        li.piecesBordereau = l.a("PIECES_BORDEREAU") ? static_cast<int>(l.entier(row, "PIECES_BORDEREAU")) : li.pieces;
        // For a revenue order COLUMN17 is a flag, where "X" or "T" in either case marks an order
        // raised on an extourne, and the comment sits one column further. For the other families
        // COLUMN17 is the comment itself, so reading it as a flag would lose the comment.
        if (reduction(famille)) {
            li.commentaire = l.texte(row, "COLUMN17");
        } else {
            const QString o = l.texte(row, "COLUMN17").toUpper();
            li.surExtourne = o == T("X") || o == T("T");
            li.commentaire = l.texte(row, "COLUMN18");
        }
        ajouterLigneBordereau(b, l, row, std::move(li), {"COLUMN13", "COLUMN14", "COLUMN15", "COLUMN16"});
    }
    // Runs after the loop because the edition date comes from the first row.
    b.executoire = OrdresExecutoires(p, b.dateEdition);
    return b;
}

// Turns rows sorted by order into one statement per order, with a total and lines ready to print.
// For revenue, values repeated from the line above are blanked and a mémoire listed over several
// service rows is counted once. For the other families nothing is blanked and each row adds to the
// total. An order that came back later in the rows would open a second statement.
std::vector<TEtatRecapitulatif> ConstruireEtatsMemoires(const DataSource& rows, TFamilleOrdres famille) {
    const Lecteur l(rows);
    std::vector<TEtatRecapitulatif> etats;
    std::set<QString> comptees;
    TLigneEtat precedente;
    QString documentPrecedent;
    for (int row = 0; row < l.lignes(); ++row) {
        const int ordre = static_cast<int>(l.entier(row, "COLUMN1"));
        // A change of order resets everything remembered about the previous lines, so the first
        // line of each statement prints in full and the same mémoire can count again under another
        // order. The empty test comes first because back() needs at least one element.
        if (etats.empty() || etats.back().noOrdre != ordre) {
            etats.push_back({ordre, {}, Currency()});
            comptees.clear();
            precedente = TLigneEtat();
            documentPrecedent.clear();
        }
        TEtatRecapitulatif& e = etats.back();
        TLigneEtat li;
        li.noOrdre = ordre;
        li.numero = l.texte(row, "COLUMN2");
        // COLUMN3 is read twice, as a number and as text, because a null reads as 0 and would
        // otherwise add " - 0" to the number. A value of -1 also adds nothing. For a reduction, 45
        // with 2 gives "45 - 2", and 45 with either null or -1 stays "45".
        const long long second = l.entier(row, "COLUMN3");
        if (reduction(famille) && !l.texte(row, "COLUMN3").isEmpty() && second != -1)
            li.numero += T(" - ") + QString::number(second);
        // Keeps the full number apart from numero, which may be blanked below. The statement
        // groups a mémoire's lines by this field, so it must hold the same value on the lines
        // where the number no longer shows.
        li.memoire = li.numero;
        li.service = l.texte(row, "COLUMN4");
        li.compte = l.texte(row, "COLUMN5");
        li.montant = l.montant(row, "COLUMN7");
        li.tiers = l.texte(row, "COLUMN8");
        li.reference = l.texte(row, "COLUMN9");
        if (!reduction(famille)) {
            li.prestation = l.texte(row, "COLUMN10");
            li.nombre = l.texte(row, "COLUMN12");
            li.prixUnitaire = l.montant(row, "COLUMN11");
            li.montantPrestation = l.montant(row, "COLUMN13");
            li.avecPrestation = !li.prestation.isEmpty();
        }
        // A mémoire listing several services counts once; each correction of a mémoire is a document of
        // its own (the mémoire's number and the correction's), counted once too.
        const QString document = li.numero + QLatin1Char('|') + l.texte(row, "COLUMN3");
        if (reduction(famille) || comptees.insert(document).second) e.total += li.montant;
        TLigneEtat imprimee = li;
        // Each column is compared with the line above separately, so a service shared by two
        // mémoires shows once even though their numbers differ. The first line of a statement is
        // left whole, since it has nothing above it to repeat.
        if (!e.lignes.empty() && !reduction(famille)) {
            if (li.numero == precedente.numero) imprimee.numero.clear();
            if (li.service == precedente.service) imprimee.service.clear();
            if (li.compte == precedente.compte) imprimee.compte.clear();
            if (li.tiers == precedente.tiers) imprimee.tiers.clear();
            if (li.reference == precedente.reference) imprimee.reference.clear();
            // The amount is the mémoire's, not the line's: blanked on its own following lines only,
            // so that two mémoires of the same amount both show it.
            if (document == documentPrecedent) imprimee.montant = Currency();
        }
        // Remembers the complete line, not the blanked copy. With the blanked copy, the third of
        // three identical lines would be compared with empty text, and its values would print
        // again.
        precedente = li;
        documentPrecedent = document;
        e.lignes.push_back(std::move(imprimee));
    }
    return etats;
}

// Unlike the mémoires, each row here is a separate amount: all rows add to the order's total and
// every line prints in full. The second number is appended for any family unless it is empty or
// -1. Rows must be sorted by order, since a change of number starts a new statement.
std::vector<TEtatRecapitulatif> ConstruireEtatsExternes(const DataSource& rows, TFamilleOrdres) {
    const Lecteur l(rows);
    std::vector<TEtatRecapitulatif> etats;
    for (int row = 0; row < l.lignes(); ++row) {
        const int ordre = static_cast<int>(l.entier(row, "COLUMN1"));
        if (etats.empty() || etats.back().noOrdre != ordre) etats.push_back({ordre, {}, Currency()});
        TLigneEtat li;
        li.noOrdre = ordre;
        li.numero = l.texte(row, "COLUMN2");
        const QString second = l.texte(row, "COLUMN3");
        if (!second.isEmpty() && second != T("-1")) li.numero += T(" - ") + second;
        li.memoire = li.numero;
        li.service = l.texte(row, "COLUMN4");
        li.compte = l.texte(row, "COLUMN5");
        li.montant = l.montant(row, "COLUMN7");
        li.tiers = l.texte(row, "COLUMN8");
        li.commentaire = l.texte(row, "COLUMN9");
        etats.back().total += li.montant;
        etats.back().lignes.push_back(std::move(li));
    }
    return etats;
}

// Groups consecutive rows having the same RUPTURE value. The first row of a group carries debtor,
// budget line and slip number, and the following ones leave them empty so that they print once.
// The premiere flag is kept because those empty columns can no longer tell one group from the
// next.
std::vector<TLigneRecetteDefinitive> ConstruireRecettesDefinitives(const DataSource& rows, bool reedition,
                                                                   const std::function<Currency(int)>& realise) {
    const Lecteur l(rows);
    std::vector<TLigneRecetteDefinitive> lignes;
    QString rupture;
    for (int row = 0; row < l.lignes(); ++row) {
        TLigneRecetteDefinitive li;
        const QString r = l.texte(row, "RUPTURE");
        // The first row opens a group even when its RUPTURE is empty and so equals the initial
        // value of rupture.
        li.premiere = row == 0 || r != rupture;
        rupture = r;
        if (li.premiere) {
            li.debiteur = l.texte(row, "DEBITEUR");
            li.service = l.texte(row, "CHAPITRE");
            li.compte = l.texte(row, "COMPTE");
            li.bordereauOrdre = l.texte(row, "NO_BORDEREAU") + T(" - ") + l.texte(row, "NO_ORDRE");
        }
        li.montantDefinitif = l.montant(row, "MONTANT_TOT_DEF");
        li.noOrdreExt = static_cast<int>(l.entier(row, "NO_ORDRE_EXT"));
        li.refExt = l.texte(row, "REF_EXT");
        li.montantSurExtourne = l.montant(row, "MONTANT_REC_DEF");
        // A reprint works the remainder out afresh from the original amount: 1000.00 with 400.00
        // returned by realise for that order leaves 600.00. A first edition, or a call with an
        // empty function, takes MONTANT_RESTANT as the query gives it.
        li.reste = reedition && realise ? l.montant(row, "MONTANT_REC_EXT") - realise(li.noOrdreExt)
                                        : l.montant(row, "MONTANT_RESTANT");
        lignes.push_back(std::move(li));
    }
    return lignes;
}

// ---- sections ----

namespace {

// Lays out the orders themselves, one detail band per slip line. The values of each row are listed
// by position, so they must follow the order of the column names declared just below. The Chorus
// notice takes precedence over the extourne one, as both share a single field.
std::unique_ptr<report::Report> etatOrdres(const TBordereauOrdres& b, const TParametresMandatement& p) {
    auto r = nouvelEtat(b.famille, p);
    auto source = std::make_unique<TableDataSource>(QStringList{"DEBITEUR", "EMISSION", "BORDEREAU", "ORDRE",
                                                                "REFERENCE", "IMPUTATION", "MONTANT", "OBSERVATIONS",
                                                                "PIECES", "EXTOURNE"});
    // A reversal's credit-note number prints under its reference.
    for (const TLigneOrdre& li : b.lignes)
        source->addRow({li.debiteur, p.Date(li.emission), li.noBordereau, li.noOrdre,
                        li.avoir.isEmpty() ? li.reference : li.reference + QLatin1Char('\n') + li.avoir, li.imputation,
                        m(li.montant), li.commentaire, T("Pièce jointe : %1").arg(li.pieces),
                        li.chorus                                ? T("Ce créancier utilise Chorus Pro")
                        : li.surExtourne && !reduction(b.famille) ? T("Sur prévision d'extourne")
                                                                  : QString()});
    r->setDataSource(std::move(source));
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, b.famille, p, false);
    // The 23 mm under the establishment block hold the 6 mm title and the two rows of column heads
    // that start at y + 9 and y + 13.
    h.setHeight(y + 23);
    auto& titre = h.addText(TitreOrdre(b.famille, b.executoire), QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    titre.setPointSize(12);
    const double t = y + 9;
    // A reversal order heads its debtor and amount columns on two lines each.
    const bool rev = reversement(b.famille);
    if (rev) {
        texte(h, T("REFERENCE DU"), 0, t, 70, true);
        texte(h, T(" DEBITEUR"), 0, t + 4, 70, true);
    } else {
        texte(h, T("REFERENCES DU DEBITEUR"), 0, t, 70, true);
    }
    texte(h, T("REFERENCES DU TITRE"), 72, t, 120, true, Qt::AlignHCenter);
    // Each heading and each value wraps within its own column: a long reference (its column holds 60
    // characters) or a two-word heading never runs into its neighbour.
    const auto enColonne = [](report::TextualItem& it) -> report::TextualItem& {
        it.setWordWrap(true);
        it.setStretch(true);
        return it;
    };
    // A reversal order gives its edition date before its origin exercise, and its reference under the
    // title's heading alone.
    const double xExercice = rev ? 96 : 72, xEmission = rev ? 72 : 96;
    const char* const tetes[] = {rev ? "DATE EMISSION" : "EXERCICE ORIGINE", rev ? "EX ORIGINE" : "DATE EMISSION",
                                 "N° BORD.", "N° ORDRE", "REFERENCE"};
    // The heads sit every 24 mm from 72 and are 23 wide, which leaves 1 mm between them: 72, 96,
    // 120, 144 and 168. A reversal stops after four, so the reference column at 168 stays under
    // the general heading alone.
    for (int i = 0; i < (rev ? 4 : 5); ++i) enColonne(texte(h, T::fromUtf8(tetes[i]), 72 + 24.0 * i, t + 4, 23, true));
    texte(h, T("IMPUTATION"), 192, t, 30, true);
    if (rev) {
        texte(h, T("SOMME"), 222, t, 25, true, Qt::AlignRight);
        texte(h, T(" DUE"), 222, t + 4, 25, true, Qt::AlignRight);
    } else {
        texte(h, T("SOMME DUE"), 222, t, 25, true, Qt::AlignRight);
    }
    texte(h, T("OBSERVATIONS"), 250, t, kLargeur - 250, true);
    Band& d = r->addBand(BandKind::Detail);
    // The height is what puts each order on its own page. With A4's 210 mm, less 12.7 of margins,
    // 56 of header and 1 of footer, 140.3 mm remain: room for one band of 120 but not two.
    // Lowering it to 70 or less would let two orders share a page.
    d.setHeight(120);
    d.setBeforePrint([](BandEvent&) {});
    enColonne(champ(d, "DEBITEUR", 0, 2, 70));
    texte(d, QString::number(p.exercice), xExercice, 2, 24);
    champ(d, "EMISSION", xEmission, 2, 24);
    champ(d, "BORDEREAU", 120, 2, 24);
    champ(d, "ORDRE", 144, 2, 24);
    enColonne(champ(d, "REFERENCE", 168, 2, 23));
    enColonne(champ(d, "IMPUTATION", 192, 2, 29));
    champ(d, "MONTANT", 222, 2, 25, p.masqueMontant, Qt::AlignRight);
    enColonne(champ(d, "OBSERVATIONS", 250, 2, kLargeur - 250));
    // Below the values, clear of a reference wrapped over several lines.
    champ(d, "PIECES", 0, 22, 70);
    champ(d, "EXTOURNE", 72, 22, 96).setBold(true);
    // One page per order and imputation.
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.setHeight(1);
    return r;
}

// Lays out the slip that lists the orders: one row per line, a running subtotal at the foot of
// each page, then a summary with five lettered totals, the closing sentence and the officer's
// name. Piece counts come from piecesBordereau and not from the order's own count, so that they
// agree with the slip's total.
std::unique_ptr<report::Report> etatBordereau(const TBordereauOrdres& b, const TParametresMandatement& p) {
    auto r = nouvelEtat(b.famille, p);
    const bool red = reduction(b.famille);
    auto source = std::make_unique<TableDataSource>(QStringList{"EXERCICE", "BORDEREAU", "ORDRE", "DATE", "DEBITEUR",
                                                                "REFERENCE", "IMPUTATION", "PIECES", "MONTANT"});
    for (const TLigneOrdre& li : b.lignes)
        source->addRow({p.exercice, li.noBordereau, li.noOrdre, p.Date(li.emission), li.debiteur,
                        li.reference,
                        li.imputation, li.piecesBordereau, m(li.montant)});
    r->setDataSource(std::move(source));
    // These two sums feed the page footer and work on the raw column values, which is why amounts
    // and piece counts enter the source as numbers. The totals of the summary come from the slip
    // structure instead.
    r->addSum(T("cumul"), T("MONTANT"));
    r->addSum(T("cumulPJ"), T("PIECES"));
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, b.famille, p, false);
    h.setHeight(y + 18);
    auto& titre = h.addText(reversement(b.famille) ? T("BORDEREAU DES ORDRES DE REVERSEMENTS")
                            : red                  ? T("BORDEREAU DES ORDRES D'ANNULATION - REDUCTION DE RECETTES")
                                                   : T("BORDEREAU DES ORDRES DE RECETTES"),
                            QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    titre.setPointSize(12);
    texte(h, T("DATE :"), 200, y + 1, 15, true);
    texte(h, p.Date(p.dateTravail), 215, y + 1, 40);
    // The origin exercise's and the order number's titles take their room from the date's column.
    const double xs[] = {0, 21, 37, 54, 72, 140, 180, 215, 232};
    // Only a reduction slip calls its orders' reference their object, over their supporting pieces.
    const bool objet = red && !reversement(b.famille);
    const char* const tetes[] = {"EX. ORIGINE", "N° BORD.", "N° ORDRE", "DATE", "REFERENCES DES DEBITEURS",
                                 objet ? "OBJET" : "REFERENCE", "IMPUTATION", "NB P.J.", "SOMMES A RECOUVRER"};
    for (int i = 0; i < 9; ++i) texte(h, T::fromUtf8(tetes[i]), xs[i], y + 10, (i < 8 ? xs[i + 1] : kLargeur) - xs[i], true);
    if (objet) texte(h, T("(PIECES JUSTIFICATIVES)"), xs[5], y + 14, 42, true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"EXERCICE", "BORDEREAU", "ORDRE", "DATE", "DEBITEUR", "REFERENCE", "IMPUTATION", "PIECES"};
    // Stops at eight because the ninth column, the amount, needs a mask and right alignment and is
    // added after the loop. Each width is cut by 1 mm to keep neighbouring values apart.
    for (int i = 0; i < 8; ++i) {
        auto& f = champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
        // A long reference wraps whole within its column and the row grows to hold it.
        if (i == 5) {
            f.setWordWrap(true);
            f.setStretch(true);
        }
    }
    champ(d, "MONTANT", xs[8], 0.5, kLargeur - xs[8], p.masqueMontant, Qt::AlignRight);
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.setHeight(6);
    pied.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(pied, T("SOUS/TOTAL DU PRESENT BORDEREAU"), 72, 1.5, 100, true);
    texte(pied, T("A"), 172, 1.5, 8, true);
    auto& cumul = pied.addVariable(T("cumul"), report::VariableView::Current, QRectF(xs[8], 1.5, kLargeur - xs[8], kLigne),
                                   p.masqueMontant);
    cumul.setAlignment(Qt::AlignRight | Qt::AlignTop);
    pied.addVariable(T("cumulPJ"), report::VariableView::Current, QRectF(xs[7], 1.5, xs[8] - xs[7], kLigne), T("0"));

    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(60);
    // Each total has two wordings, one for revenue and one for the other families, chosen in the
    // loop below. The letters are those the closing sentence refers to, and A also labels the page
    // subtotal, so the rows can't be relettered on their own.
    const struct {
        const char* rec;
        const char* red;
        const char* lettre;
        Currency montant;
        int pieces;
    } totaux[] = {
        {"TOTAL DU PRESENT BORDEREAU ", "TOTAL DU PRESENT BORDEREAU", "A", b.totalBordereau, b.piecesBordereau},
        {"TOTAL DES BORDEREAUX ANTERIEURS ", "TOTAL DES BORDEREAUX ANTERIEURS", "B", b.totalAnterieurs, b.piecesAnterieurs},
        {"TOTAL GENERAL BORDEREAUX EMIS  ",
         reversement(b.famille) ? "TOTAL GENERAL DESBORDEREAUX EMIS" : "TOTAL GENERAL DES BORDEREAUX EMIS", "C",
         b.totalEmis(), b.piecesEmis()},
        {"TOTAL DES BORDEREAUX REJETES ", "TOTAL DES BORDEREAUX REJETES", "D", b.totalRejets, b.piecesRejets},
        {"TOTAL DES BORDEREAUX ADMIS ", "TOTAL DES BORDEREAUX ADMIS", "E", b.totalAdmis(), b.piecesEmis()},
    };
    s.addLine(QLineF(0, 1, kLargeur, 1), 0.3);
    // Five rows of 5 mm take ys from 3 to 28. The closing sentence then starts at 30 and its three
    // lines end at 40.8, clear of the officer's line at 44, and all of it fits the band's 60 mm.
    // Another total would shift everything below it by 5 mm.
    double ys = 3;
    for (const auto& t : totaux) {
        texte(s, T::fromLatin1(red ? t.red : t.rec), 72, ys, 100, true);
        texte(s, T::fromLatin1(t.lettre), 172, ys, 8, true);
        texte(s, QString::number(t.pieces), xs[7], ys, xs[8] - xs[7], true);
        texte(s, formatMask(t.montant, p.masqueMontant), xs[8], ys, kLargeur - xs[8], true, Qt::AlignRight);
        ys += 5;
    }
    auto& phrase = s.addMemo(b.phrase(), QRectF(0, ys + 2, kLargeur, 3 * kLigne));
    phrase.setWordWrap(true);
    phrase.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (red) {
        texte(s, T("L'ORDONNATEUR :"), 150, ys + 16, 31.5, true);
        texte(s, reversement(b.famille) ? p.etablissement.ordonnateur.toUpper() : p.etablissement.ordonnateur, 182,
              ys + 16, kLargeur - 182);
    } else {
        texte(s, T("L'ORDONNATEUR : ") + p.etablissement.ordonnateur, 150, ys + 16, kLargeur - 150, true);
    }
    return r;
}

// Builds either kind of summary statement, of mémoires or of external revenue, from the same
// structures. Each order starts a page and closes with its total. The memoires flag selects the
// detail text, the titles, the keeping together of a mémoire's lines and the rule at the foot of
// the pages.
std::unique_ptr<report::Report> etatRecap(const std::vector<TEtatRecapitulatif>& etats, TFamilleOrdres f, bool memoires,
                                          const TParametresMandatement& p) {
    auto r = nouvelEtat(f, p);
    const bool red = reduction(f);
    auto source = std::make_unique<TableDataSource>(QStringList{"ORDRE", "NUMERO", "SERVICE", "COMPTE", "TIERS",
                                                                "REFERENCE", "MONTANT", "PRESTATION", "TOTAL",
                                                                "MEMOIRE"});
    for (const TEtatRecapitulatif& e : etats)
        for (const TLigneEtat& li : e.lignes) {
            QString detail = memoires ? li.reference : li.commentaire;
            // Service details are appended to the reference as text, because the statement has no
            // columns for quantity, unit price or service amount. The field wraps, so the row
            // grows with them.
            if (li.avecPrestation)
                detail += T("  Prestation : ") + li.prestation + T("  Nombre : ") + li.nombre + T("  Prix Unitaire : ") +
                          formatMask(li.prixUnitaire, p.masqueMontant) + T("  Montant : ") +
                          formatMask(li.montantPrestation, p.masqueMontant);
            // A line with neither number nor amount is a further service of the mémoire above. Its
            // amount is passed as an empty value, as a zero Currency would go through the amount
            // mask. A numbered line whose amount really is zero still prints it.
            const bool blanc = li.numero.isEmpty() && li.montant.isZero();
            // The order's total is repeated on each of its rows so that the group footer can read
            // it from the current row. Families other than revenue print negative amounts whatever
            // sign was stored: 50.00 and -50.00 both come out as minus 50.00. The last column
            // joins order and mémoire, so one number under two orders makes two groups.
            source->addRow({e.noOrdre, li.numero, li.service, li.compte, li.tiers, detail,
                            blanc ? QVariant() : m(red ? -li.montant.abs() : li.montant), QString(),
                            memoires && !red ? formatMask(e.total, T("#.00")) : formatMask(red ? -e.total.abs() : e.total, p.masqueMontant),
                            QString::number(e.noOrdre) + QLatin1Char('/') + li.memoire});
        }
    r->setDataSource(std::move(source));
    // The order in which groups are added is their nesting, outermost first: order, then total,
    // then mémoire. Each order starts a page while the page numbers run on through the section.
    report::Group& g = r->addGroup(T("ordre"), T("ORDRE"));
    g.setNewPage(true);
    g.setResetPageNumbers(false);
    // A statement that runs over a page repeats its title and column heads.
    g.setReprintHeader(true);
    // The statement's total closes an inner group of the same order, so that the order's own footer,
    // which takes no room, prints once the total has found its page.
    report::Group& fin = r->addGroup(T("total"), T("ORDRE"));
    // The service lines of one mémoire are read together: a mémoire that would cross the page's end
    // starts the next page.
    if (memoires) r->addGroup(T("memoire"), T("MEMOIRE")).setKeepTogether(true);
    if (!memoires) {
        // A statement of external invoices that runs over a page closes each page but the one of its
        // total with a rule.
        const auto totalImprime = std::make_shared<bool>(false);
        // The flag is held through a shared pointer because both callbacks run at rendering, after
        // this function has returned. For a statement over two pages, the first page's footer
        // finds it false and draws the rule; the order's end on page two sets it, so that footer
        // hides the rule and clears the flag for the next order.
        g.footer().setBeforePrint([totalImprime](BandEvent&) { *totalImprime = true; });
        Band& regle = r->addBand(BandKind::PageFooter);
        regle.setHeight(1.5);
        regle.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
        regle.setBeforePrint([totalImprime](BandEvent& e) {
            e.band().setVisible(!*totalImprime);
            *totalImprime = false;
        });
    }
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, f, p, true);
    h.setHeight(y + 2);
    QString titre;
    // The current exercise alters only the revenue mémoire title, which then calls the order
    // enforceable. The reduction titles and both external ones are fixed.
    if (memoires) {
        titre = red ? T("ETAT RECAPITULATIF DES ANNULATIONS DE RECETTES MEMOIRES JOINT A L'ORDRE N°")
                    : p.exerciceCourant
                        ? T("ETAT RECAPITULATIF DES RECETTES MEMOIRES JOINT A L'ORDRE DE RECETTES EXECUTOIRE N°")
                        : T("           ETAT RECAPITULATIF DES RECETTES MEMOIRES JOINT A L'ORDRE DE RECETTES N°");
    } else {
        titre = red ? T("ETAT RECAPITULATIF DES ANNULATIONS DE RECETTES EXTERNES JOINT A L'ORDRE N°")
                    : T("ETAT RECAPITULATIF DES RECETTES EXTERNES JOINT A L'ORDRE DE RECETTES EXECUTOIRE N°");
    }
    Band& gh = g.header();
    gh.setHeight(12);
    auto& t = gh.addText(titre, QRectF(0, 0, 240, 5));
    t.setBold(true);
    champ(gh, "ORDRE", 242, 0, 30).setBold(true);
    const double xs[] = {0, 30, 60, 90, 150, 230};
    const QStringList tetes =
        memoires ? QStringList{T("NUMERO"), T("SERVICE"), T("COMPTE"), red ? T("NOM DU CLIENT") : T("REFERENCE CLIENT"),
                               red ? T("REFERENCE COMMANDE") : T("REFERENCE COMMANDE - PRESTATION"), T("MONTANT")}
                 : QStringList{T("NUMERO"), T("SERVICE"), T("COMPTE"), T("NOM DU DEBITEUR"), T("COMMENTAIRE"),
                               T("MONTANT")};
    // Six heads but five fields in the loop further down: the amount is added separately for its
    // mask and alignment. Heads sit in the group header, which is reprinted, and so come back on
    // each page of a long statement.
    for (int i = 0; i < 6; ++i) texte(gh, tetes.at(i), xs[i], 6, (i < 5 ? xs[i + 1] : kLargeur) - xs[i], true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"NUMERO", "SERVICE", "COMPTE", "TIERS", "REFERENCE"};
    for (int i = 0; i < 5; ++i) {
        auto& col = champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
        // A debtor, a comment or a service's quantity, unit price and amount wrap whole within the
        // column and the row grows to hold them.
        if (i >= 3) {
            col.setWordWrap(true);
            col.setStretch(true);
        }
    }
    champ(d, "MONTANT", xs[5], 0.5, kLargeur - xs[5], p.masqueMontant, Qt::AlignRight);
    Band& gf = fin.footer();
    gf.setHeight(6);
    gf.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(gf, T("TOTAL"), xs[4], 1.5, 40, true);
    champ(gf, "TOTAL", xs[5], 1.5, kLargeur - xs[5], {}, Qt::AlignRight).setBold(true);
    return r;
}

// Lays out definitive revenue set against extourne orders, with the lines of a debtor's budget
// line kept together under a thin rule. Only the amount charged on the extourne and the remainder
// are totalled at the end; the definitive amount has no total.
std::unique_ptr<report::Report> etatDefinitives(const std::vector<TLigneRecetteDefinitive>& lignes,
                                                const TParametresMandatement& p) {
    auto r = nouvelEtat(TFamilleOrdres::Recette, p);
    auto source = std::make_unique<TableDataSource>(QStringList{"DEBITEUR", "SERVICE", "COMPTE", "DEFINITIF", "NO_EXT",
                                                                "REF_EXT", "BORD_ORDRE", "SUR_EXTOURNE", "RESTE",
                                                                "GROUPE"});
    Currency totalExtourne, totalReste;
    int groupe = 0;
    for (const TLigneRecetteDefinitive& li : lignes) {
        // Numbers the groups from 1 using the premiere flag. The debtor and budget columns can't
        // serve as a key, since they are empty on all lines of a group but the first, and two
        // neighbouring groups may show the same debtor.
        if (li.premiere) ++groupe;
        source->addRow({li.debiteur, li.service, li.compte, m(li.montantDefinitif), li.noOrdreExt, li.refExt,
                        li.bordereauOrdre, m(li.montantSurExtourne), m(li.reste), groupe});
        totalExtourne += li.montantSurExtourne;
        totalReste += li.reste;
    }
    r->setDataSource(std::move(source));
    // The lines of one debtor's revenue on one budget line are read together: a group that would cross
    // the page's end starts the next page, under a rule.
    report::Group& g = r->addGroup(T("rupture"), T("GROUPE"));
    g.setKeepTogether(true);
    g.header().setHeight(0.6);
    g.header().addLine(QLineF(0, 0.3, kLargeur, 0.3), 0.1);
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, TFamilleOrdres::Recette, p, true);
    // The column heads wrap on up to three lines; their second heads come below them.
    const double y2 = y + 9 + 3 * kLigne;
    h.setHeight(y2 + 2 * kLigne + 1);
    auto& titre = h.addText(T("RECETTES DEFINITIVES SUR ORDRE DE RECETTES D'EXTOURNE"), QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    const double xs[] = {0, 50, 70, 90, 120, 145, 195, 225, 252};
    // texte() creates a box one line high, so the rectangle is replaced by one of nb lines.
    // Without that, a wrapped heading would have no room below its first line.
    const auto tete = [&h](const QString& t, double x, double yt, double w, int nb) {
        auto& it = texte(h, t, x, yt, w, true);
        it.setWordWrap(true);
        it.setRect(QRectF(x, yt, w, nb * kLigne));
    };
    tete(T("Débiteur"), xs[0], y + 9, 48, 3);
    tete(T("   Imputation          exercice en cours"), xs[1], y + 9, 40, 3);
    tete(T("Service     Compte"), xs[1], y2, 40, 2);
    tete(T("Montant de la recette définitive"), xs[3], y + 9, 30, 3);
    tete(T("Numéro de l'ordre d'extourne"), xs[4], y + 9, 25, 3);
    tete(T("Objet de l'ordre de recette d'extourne"), xs[5], y + 9, 50, 3);
    tete(T("Numéros de Bordereau, et d'ordre"), xs[6], y + 9, 30, 3);
    tete(T("(En période d'inventaire)"), xs[6], y2, 30, 2);
    tete(T("Montant liquidé sur prévision d'extourne"), xs[7], y + 9, 27, 3);
    tete(T("Reste à extourner"), xs[8], y + 9, kLargeur - xs[8], 3);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"DEBITEUR", "SERVICE", "COMPTE"};
    for (int i = 0; i < 3; ++i) {
        auto& f = champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
        // A long debtor wraps whole within its column and the row grows to hold it.
        if (i == 0) {
            f.setWordWrap(true);
            f.setStretch(true);
        }
    }
    champ(d, "DEFINITIF", xs[3], 0.5, 28, p.masqueMontant, Qt::AlignRight);
    champ(d, "NO_EXT", xs[4], 0.5, 24);
    auto& objet = champ(d, "REF_EXT", xs[5], 0.5, 48);
    objet.setWordWrap(true);
    objet.setStretch(true);
    champ(d, "BORD_ORDRE", xs[6], 0.5, 28);
    champ(d, "SUR_EXTOURNE", xs[7], 0.5, 26, p.masqueMontant, Qt::AlignRight);
    champ(d, "RESTE", xs[8], 0.5, kLargeur - xs[8], p.masqueMontant, Qt::AlignRight);
    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(7);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(s, T("Totaux"), 0, 1.5, 40, true);
    texte(s, formatMask(totalExtourne, p.masqueMontant), xs[7], 1.5, 26, true, Qt::AlignRight);
    texte(s, formatMask(totalReste, p.masqueMontant), xs[8], 1.5, kLargeur - xs[8], true, Qt::AlignRight);
    return r;
}

}  // namespace

// Counterpart of ConstruireBordereauOrdres for the reversal query, whose columns have descriptive
// names. It doesn't set executoire: for this family neither the order's title nor the closing
// sentence consults that flag. The credit-note number and the Chorus flag are read here and
// nowhere else in these builders.
TBordereauOrdres ConstruireBordereauReversements(const DataSource& ordres, const TParametresMandatement&) {
    const Lecteur l(ordres);
    TBordereauOrdres b;
    b.famille = TFamilleOrdres::Reversement;
    for (int row = 0; row < l.lignes(); ++row) {
        TLigneOrdre li;
        li.debiteur = l.texte(row, "RAISON_SOCIALE");
        li.emission = l.date(row, "DATE_EDITION");
        li.noBordereau = static_cast<int>(l.entier(row, "NO_BORDEREAU"));
        li.noOrdre = static_cast<int>(l.entier(row, "NO_ORDRE"));
        li.imputation = imputation(l.texte(row, "CODESERVICE"), l.texte(row, "COMPTE"));
        li.montant = l.montant(row, "MONTANT");
        li.reference = l.texte(row, "REFERENCE");
        li.avoir = l.texte(row, "NO_FACTURE");
        li.pieces = li.piecesBordereau = static_cast<int>(l.entier(row, "NB_PIECES"));  // one row per order
        li.chorus = l.texte(row, "DEMATERIALISE").toUpper() == T("O");
        li.commentaire = l.texte(row, "COMMENTAIRE");
        ajouterLigneBordereau(b, l, row, std::move(li), {"TOTAL_REJETS", "TOTAL_NB_PIECES_REJETS", "TOTAL_ANTERIEURS", "TOTAL_NB_PIECES_ANTERIEURS"});
    }
    return b;
}

// Lays out a slip that is already built, as its orders followed by the slip itself, without any
// summary statement. The result keeps both the individual sections and the joined document.
TDocumentOrdres MettreEnPageBordereau(const TBordereauOrdres& b, const TParametresMandatement& p) {
    TDocumentOrdres doc;
    doc.sections.push_back(etatOrdres(b, p));
    doc.sections.push_back(etatBordereau(b, p));
    doc.document = assembler(doc.sections);
    return doc;
}

// Fixes the order of the printed file: orders, slip, mémoires, external revenue, then definitive
// revenue. The first two are present even without rows, while an empty source adds no section for
// the others. The definitives pointer may be null, and that section is also skipped for families
// other than revenue.
TDocumentOrdres MettreEnPageOrdres(TFamilleOrdres famille, const DataSource& ordres, const DataSource& memoires,
                                   const DataSource& externes, const DataSource* definitives,
                                   const TParametresMandatement& p, bool reedition,
                                   const std::function<Currency(int)>& realise) {
    TDocumentOrdres doc;
    const TBordereauOrdres b = ConstruireBordereauOrdres(ordres, famille, p);
    doc.sections.push_back(etatOrdres(b, p));
    doc.sections.push_back(etatBordereau(b, p));
    if (memoires.rowCount() > 0)
        doc.sections.push_back(etatRecap(ConstruireEtatsMemoires(memoires, famille), famille, true, p));
    if (externes.rowCount() > 0)
        doc.sections.push_back(etatRecap(ConstruireEtatsExternes(externes, famille), famille, false, p));
    if (definitives && definitives->rowCount() > 0 && !reduction(famille))
        doc.sections.push_back(etatDefinitives(ConstruireRecettesDefinitives(*definitives, reedition, realise), p));
    doc.document = assembler(doc.sections);
    return doc;
}

// Runs the four queries of a revenue slip and lays them out. Preparation comes before opening, and
// the queries stay open until the document is built because the sources read from them. Closing
// them afterwards is possible since each section has copied its rows into a table of its own.
TDocumentOrdres MettreEnPageBordereauRecettes(TdmBordereauxRecette& dm, std::int64_t bordereauId,
                                              const TParametresMandatement& p, bool reedition) {
    dm.PreparerEditionBordereau(bordereauId);
    db::Query* qs[] = {&dm.tqEditionOrdre, &dm.tqEditionEtatRecap, &dm.tqEditionEtatRecapConv, &dm.tqEditionRecDef};
    for (db::Query* q : qs) q->Open();
    const report::DatasetSource o(dm.tqEditionOrdre), me(dm.tqEditionEtatRecap), ex(dm.tqEditionEtatRecapConv),
        de(dm.tqEditionRecDef);
    // The callback captures dm by reference and is called while the definitive lines are being
    // built, within this statement. It is used for a reprint only; a first edition takes the
    // remainder from the query.
    TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, o, me, ex, &de, p, reedition,
                                             [&dm](int numero) { return dm.ResteExtourne(numero); });
    for (db::Query* q : qs) q->Close();
    return doc;
}

// Same sequence as for revenue, with three queries. A reduction has no definitive revenue, so it
// passes a null source, and with it no reprint flag and an empty function, which nothing would
// call.
TDocumentOrdres MettreEnPageBordereauReductions(TdmBordereauxReduction& dm, std::int64_t bordereauId,
                                                const TParametresMandatement& p) {
    dm.PreparerEditionBordereau(bordereauId);
    db::Query* qs[] = {&dm.tqEditionOrdre, &dm.tqEditionEtatRecap, &dm.tqEditionEtatRecapConv};
    for (db::Query* q : qs) q->Open();
    const report::DatasetSource o(dm.tqEditionOrdre), me(dm.tqEditionEtatRecap), ex(dm.tqEditionEtatRecapConv);
    TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Reduction, o, me, ex, nullptr, p, false, {});
    for (db::Query* q : qs) q->Close();
    return doc;
}

// What a line adds to any total of a list. A rejected line counts for nothing though it still
// prints; a reduction or reversal adds its amount; a revenue line adds its net, reimputation
// included. Group totals and the general total both go through here, which keeps them in
// agreement.
Currency TListeOrdres::Ligne::Apport(TFamilleOrdres famille) const {
    if (rejete) return {};
    return reduction(famille) ? montant : net;
}

// Reads the rows of a list in the query's order. The sort number is stored, not applied: the rows
// must already be in that order for the groups to come out right. The first eight columns read are
// common, after which revenue and the other families number theirs differently.
TListeOrdres ConstruireListeOrdres(const DataSource& rows, TFamilleOrdres famille, int tri) {
    const Lecteur l(rows);
    const bool red = reduction(famille);
    const bool avecNet = rows.columnIndex(T("MONTANT_REIMPUT")) >= 0;
    TListeOrdres liste;
    liste.tri = tri;
    for (int row = 0; row < l.lignes(); ++row) {
        TListeOrdres::Ligne li;
        li.noBordereau = static_cast<int>(l.entier(row, "COLUMN3"));
        li.noOrdre = static_cast<int>(l.entier(row, "COLUMN4"));
        li.service = l.texte(row, "COLUMN5");
        li.domaine = l.texte(row, "COLUMN6");
        li.activite = l.texte(row, "COLUMN7");
        li.compte = l.texte(row, "COLUMN8");
        li.debiteur = l.texte(row, "COLUMN9");
        li.montant = l.montant(row, "COLUMN10");
        if (red) {
            li.date = l.date(row, "COLUMN11");
            li.reference = l.texte(row, "COLUMN12");
            li.pieces = static_cast<int>(l.entier(row, "COLUMN13"));
            li.rejete = l.entier(row, "COLUMN14") != 0;
            li.origine = l.texte(row, "COLUMN15");
            li.net = li.montant;
        } else {
            li.reimpute = l.montant(row, "COLUMN11");
            // The query's own net is used when it has that column. Otherwise the net is the amount
            // plus the reimputation, so 500.00 with a reimputation of -200.00 gives 300.00. The
            // column's presence is tested once before the loop, as a missing column would read as
            // zero and wipe out the totals.
            li.net = avecNet ? l.montant(row, "MONTANT_REIMPUT") : li.montant + li.reimpute;
            li.montantOrdre = l.montant(row, "MONTANT");
            li.reimputation = l.entier(row, "COLUMN13") != 0;
            li.date = l.date(row, "COLUMN14");
            li.reference = l.texte(row, "COLUMN15");
            li.pieces = static_cast<int>(l.entier(row, "COLUMN16"));
            li.rejete = l.entier(row, "COLUMN18") > 0;
            li.origine = l.texte(row, "COLUMN19").toUpper();
            li.certificat = l.texte(row, "COLUMN20").toUpper() == T("N");
        }
        liste.total += li.Apport(famille);
        liste.lignes.push_back(std::move(li));
    }
    return liste;
}

namespace {

// The values a list can be grouped on. ServiceCompte joins both parts so that an inner footer
// names its service as well as its account.
enum class Cle { Service, ServiceCompte, Domaine, Activite, Compte, Date, Debiteur };

// The keys of the groups a sort makes, outermost first. The reversal window numbers its sorts its
// own way.
std::vector<Cle> clesListe(TFamilleOrdres famille, int tri) {
    if (reversement(famille)) {
        switch (tri) {
            case 8: return {Cle::Service, Cle::ServiceCompte};
            case 2: return {Cle::Debiteur};
            case 6: return {Cle::Compte};
            default: return {};
        }
    }
    switch (tri) {
        case 1: return {Cle::Service, Cle::ServiceCompte};
        case 2: return {Cle::Domaine};
        case 3: return {Cle::Activite};
        case 4: return {Cle::Compte};
        case 5: return {Cle::Date};
        case 6: return {Cle::Debiteur};
        default: return {};
    }
}

// The group's key as its footer prints it; equal keys make one group.
QString cle(Cle c, const TListeOrdres::Ligne& li) {
    switch (c) {
        case Cle::Service: return li.service;
        case Cle::ServiceCompte: return li.service + T("   ") + li.compte;
        case Cle::Domaine: return li.domaine;
        case Cle::Activite: return li.activite;
        case Cle::Compte: return li.compte;
        case Cle::Date: return li.date.toString(T("dd/MM/yyyy"));
        case Cle::Debiteur: return li.debiteur;
    }
    return {};
}

}  // namespace

// Number of nested groups for a sort, from 0 to 2. The lists use it to create as many footers as
// colonnesGroupes fills in.
int NiveauxListe(TFamilleOrdres famille, int tri) { return static_cast<int>(clesListe(famille, tri).size()); }

// Walks the sorted lines once, keeping the open groups as a stack with the outermost at the
// bottom. For sort 1 and lines A/10, A/20, B/20, the closed groups come out as A/10, A/20, A,
// B/20, B, inner ones before the group that holds them. Keys are compared with the line just
// before, so a key that returns later makes a new group.
std::vector<TGroupeListe> GroupesListeOrdres(const TListeOrdres& liste, TFamilleOrdres famille) {
    const std::vector<Cle> cles = clesListe(famille, liste.tri);
    std::vector<TGroupeListe> groupes;
    std::vector<TGroupeListe> ouverts;
    const int n = static_cast<int>(liste.lignes.size());
    for (int i = 0; i < n; ++i) {
        const TListeOrdres::Ligne& li = liste.lignes[static_cast<size_t>(i)];
        // The outermost level whose key changes closes that group and every group inside it.
        size_t rupture = ouverts.size();
        // Stops at the first difference from the outside in. When none is found, rupture keeps the
        // stack's size and nothing closes; on the very first line the stack is empty and the loop
        // doesn't run.
        for (size_t k = 0; k < ouverts.size(); ++k)
            if (ouverts[k].libelle != cle(cles[k], li)) {
                rupture = k;
                break;
            }
        // Closes from the innermost outwards until the changed level itself is gone. The inner
        // groups have to go even if their own key is unchanged, because they belong to the outer
        // group that is ending.
        while (ouverts.size() > rupture) {
            groupes.push_back(ouverts.back());
            ouverts.pop_back();
        }
        // Reopens the levels just closed, or all of them on the first line, starting at this line
        // with a zero total. The loop below then adds the line's share, so the share mustn't be
        // added here too.
        for (size_t k = ouverts.size(); k < cles.size(); ++k)
            ouverts.push_back({static_cast<int>(k), cle(cles[k], li), i, i, Currency()});
        // Each line counts once at every open level. A rejected line still extends its groups, so
        // that it prints inside them, but its share is zero.
        for (TGroupeListe& g : ouverts) {
            g.derniere = i;
            g.total += li.Apport(famille);
        }
    }
    // The last line has no following key change to close its groups, so those still open are
    // closed here, innermost first. An empty list has none.
    while (!ouverts.empty()) {
        groupes.push_back(ouverts.back());
        ouverts.pop_back();
    }
    return groupes;
}

namespace {

// One column of a list: its heading, the field below it, its left edge and its width in
// millimetres. A null champ marks a heading whose values are placed by hand, such as IMPUTATION,
// which spans four fields.
struct ColonneListe {
    const char* tete;
    const char* champ;
    double x, w;
    Qt::Alignment a = Qt::AlignLeft;
};

// The page head of a list: title, establishment, date and page, then the selection (the advanced
// selection's conditions one per line, the head growing with them); the column heads follow in a
// band of their own, on every page.
void enteteListe(report::Report& r, const QString& titre, const QString& ligneCritere, const TParametresMandatement& p,
                 const std::vector<ColonneListe>& colonnes, const std::optional<QString>& collectivite,
                 bool reversements) {
    Band& h = r.addBand(BandKind::PageHeader);
    const mandating::TBlocEtablissement& e = p.etablissement;
    auto& t = h.addText(titre, QRectF(0, 0, kLargeur, 6));
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t.setBold(true);
    t.setPointSize(12);
    texte(h, T("Ministère : "), 0, 8, 24, true);
    texte(h, e.ministere, 24, 8, 120);
    texte(h, T("Académie :"), 0, 12, 24, true);
    texte(h, e.academie, 24, 12, 120);
    texte(h, T("Exercice :"), 0, 16, 24, true);
    texte(h, QString::number(p.exercice), 24, 16, 120);
    texte(h, T("Etablissement : "), 150, 8, 26, true);
    texte(h, e.code + T("  ") + e.nom, 176, 8, kLargeur - 176);
    // The reversals' list always prints both address lines, a blank second one included.
    const QStringList adresse =
        reversements ? QStringList{e.adresse1, e.adresse2, (e.codePostal + QLatin1Char(' ') + e.ville).trimmed()}
                     : e.LignesAdresse();
    for (int i = 0; i < adresse.size(); ++i) texte(h, adresse.at(i), 176, 12 + 4 * i, kLargeur - 176);
    // Three cases: no value prints the establishment's own collectivity if it has one, a text
    // prints in its place, and a value that is present but empty prints nothing. Testing only for
    // empty text would merge the first case with the last.
    if (collectivite) {
        if (!collectivite->isEmpty()) texte(h, *collectivite, 150, 24, kLargeur - 150, true);
    } else if (!e.collectivite.isEmpty() || !e.typeCollectivite.isEmpty()) {
        texte(h, e.typeCollectivite + (reversements ? T("  : ") : T(" : ")) + e.collectivite, 150, 24, kLargeur - 150, true);
    }
    texte(h, (reversements ? T("Edité le ") : T("Edité le : ")) + p.Date(p.dateTravail), 0, 24, 60);
    texte(h, T("Page : "), 0, 28, 12);
    h.addSystem(report::SystemValue::PageNumber, QRectF(12, 28, 20, kLigne)).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The memo sits at the bottom of the head, at 33 mm, with nothing beneath it, so that it can
    // grow without covering anything. Its first line ends at 36.6 mm, within the initial 37.
    h.addMemo(ligneCritere, QRectF(0, 33, kLargeur, kLigne)).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h.setHeight(37);
    Band& c = r.addBand(BandKind::ColumnHeader);
    c.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    for (const ColonneListe& col : colonnes) texte(c, T::fromUtf8(col.tete), col.x, 1.5, col.w, true, col.a);
    c.addLine(QLineF(0, 6, kLargeur, 6), 0.3);
    c.setHeight(6.5);
}

// Each line's group columns, G0, LIB0, TOT0, G1, LIB1, TOT1: the number of its group at each level,
// the footer's "TOTAL" and key, and the group's total. A footer prints over its group's last line and
// so reads its own.
std::vector<std::vector<QVariant>> colonnesGroupes(const TListeOrdres& liste, TFamilleOrdres famille,
                                                   const TParametresMandatement& p) {
    const std::vector<Cle> cles = clesListe(famille, liste.tri);
    // Six values a line, three per level, and so no more than two levels. A line outside any group
    // keeps 0 and empty texts.
    std::vector<std::vector<QVariant>> r(liste.lignes.size(), {0, QString(), QString(), 0, QString(), QString()});
    int numero = 0;
    for (const TGroupeListe& g : GroupesListeOrdres(liste, famille)) {
        // Numbers run across both levels in the order the groups close. For lines A/10, A/20, B/20
        // the groups A/10, A/20, A, B/20, B get 1 to 5, so the lines hold G0 = 3, 3, 5 and G1 = 1,
        // 2, 4. A fresh number for each group lets the report see a break without comparing the
        // key texts itself.
        ++numero;
        const size_t k = static_cast<size_t>(g.niveau) * 3;
        for (int i = g.premiere; i <= g.derniere; ++i) {
            std::vector<QVariant>& v = r[static_cast<size_t>(i)];
            v[k] = numero;
            v[k + 1] = T("TOTAL   ") + cle(cles[static_cast<size_t>(g.niveau)], liste.lignes[static_cast<size_t>(i)]);
            v[k + 2] = formatMask(g.total, p.masqueMontant);
        }
    }
    return r;
}

// Must list the names in the same order as the values colonnesGroupes builds, since both lists
// append the two blindly after their own columns.
const QStringList kColonnesGroupes{"G0", "LIB0", "TOT0", "G1", "LIB1", "TOT1"};

// Adds one group per level, G0 first and therefore outermost, each with a footer that reads the
// key and total from the row. The total goes under the amount column and the key gets what lies
// between xTotal and 2 mm before it.
void piedsGroupes(report::Report& r, int niveaux, double xTotal, double xMontant, double wMontant) {
    for (int k = 0; k < niveaux; ++k) {
        report::Group& g = r.addGroup(T("G%1").arg(k), T("G%1").arg(k));
        Band& f = g.footer();
        f.setHeight(5.5);
        f.addLine(QLineF(xTotal, 0.3, kLargeur, 0.3), 0.2);
        champ(f, k == 0 ? "LIB0" : "LIB1", xTotal, 1, xMontant - xTotal - 2).setBold(true);
        champ(f, k == 0 ? "TOT0" : "TOT1", xMontant, 1, wMontant, {}, Qt::AlignRight).setBold(true);
    }
}

// Amounts in the lists are text because a rejected one prints between parentheses, which a numeric
// mask can't add. With blancSiNul a zero gives empty text, even on a rejected line, so no empty
// parentheses appear.
QString montantListe(Currency c, bool rejete, bool blancSiNul, const QString& masque) {
    if (blancSiNul && c == Currency()) return {};
    const QString t = formatMask(c, masque);
    return rejete ? T("( ") + t + T(" )") : t;
}

}  // namespace

// Picks one line for the head of a list, in order of precedence: region, then department, then the
// bare type. Text made only of spaces counts as empty, and if all three are empty the result is
// empty too.
QString LigneCollectivite(const QString& region, const QString& departement, const QString& type) {
    if (!region.trimmed().isEmpty()) return T("REGION : ") + region.trimmed();
    if (!departement.trimmed().isEmpty()) return T("DEPARTEMENT : ") + departement.trimmed();
    return type.trimmed();
}

// Builds the printed list for any of the three families. The family decides the columns, the
// wording and where totals sit, while the grouping and the source are common. Each order takes one
// detail row, followed by a second row for a reimputation or a credit note when there is one.
std::unique_ptr<report::Report> CreerListeOrdres(const TListeOrdres& liste, TFamilleOrdres famille,
                                                 const QString& ligneCritere, const TParametresMandatement& p) {
    const bool rev = reversement(famille), red = reduction(famille) && !rev, rec = !reduction(famille);
    auto r = nouvelEtat(famille, p);
    r->setTitle(rev   ? T("Aperçu avant impression de la liste des ordres de reversements")
                : red ? T("Aperçu avant impression de la liste des ordres d'annulations de recettes")
                      : T("Aperçu avant impression de la liste des ordres de recettes"));
    r->setDocumentName(rev   ? T("Liste des ordres de reversement")
                       : red ? T("Liste des reductions de recettes")
                             : T("Liste des ordres de recettes"));
    std::vector<ColonneListe> colonnes;
    const char* montant = "MONTANT";
    double xTotal = 0;  // where the group footers print their key
    if (rec) {
        // "ORDRE", "MONTANT REC." and "ORIG(1)" take the room their titles need from the gaps beside them.
        colonnes = {{"REJET", nullptr, 0, 10.5},      {"BORD.", "BORDEREAU", 10.5, 11}, {"ORDRE", "ORDRE", 21.5, 11.5},
                    {"IMPUTATION", nullptr, 33, 54}, {"DEBITEUR", "DEBITEUR", 88, 54},
                    {"MONTANT REC.", "MONTANT_REC", 142.5, 25.5, Qt::AlignRight},
                    {"DATE", "DATE", 171, 18},       {"REFERENCE", "REFERENCE", 190, 40}, {"P.J.", "PIECES", 231, 10},
                    {"ORIG(1)", "ORIGINE", 241, 13.2}, {"MONTANT", "MONTANT", 254, kLargeur - 254, Qt::AlignRight}};
        xTotal = 88;
    } else if (red) {
        colonnes = {{"REJET", nullptr, 0, 11},    {"BORD.", "BORDEREAU", 11, 11},   {"ORDRE", "ORDRE", 22, 11},
                    {"SERVICE", "SERVICE", 33, 14}, {"COMPTE", "COMPTE", 47, 16},   {"DEBITEUR", "DEBITEUR", 63, 60},
                    {"MONTANT", "MONTANT", 124, 26, Qt::AlignRight},
                    {"DATE", "DATE", 153, 18},     {"REFERENCE", "REFERENCE", 172, 44}, {"P.J.", "PIECES", 217, 10},
                    {"ORIG(1)", "ORIGINE", 228, 12}, {"DOMAINE", "DOMAINE", 241, 20},
                    {"ACTIVITE", "ACTIVITE", 262, kLargeur - 262}};
        xTotal = 63;
    } else {
        colonnes = {{"BORD.", "BORDEREAU", 0, 12},     {"ORDRE", "ORDRE", 12, 12},     {"SERVICE", "SERVICE", 24, 14},
                    {"COMPTE", "COMPTE", 38, 15},      {"DOMAINE", "DOMAINE", 53, 16}, {"ACTIVITE", "ACTIVITE", 69, 16},
                    {"DEBITEUR", "DEBITEUR", 85, 60},  {"MONTANT", "MONTANT", 146, 26, Qt::AlignRight},
                    {"DATE", "DATE", 175, 18},         {"REFERENCE", "REFERENCE", 194, 55}, {"P.J.", "PIECES", 250, 10},
                    {"R.", nullptr, 262, kLargeur - 262}};
        xTotal = 85;
    }
    // Looks the amount column up in the chosen layout so that group footers and the general total
    // align under it. That gives 254 for revenue, 124 for reductions and 146 for reversals.
    // MONTANT_REC is another name and isn't matched.
    double xMontant = 0, wMontant = 0;
    for (const ColonneListe& c : colonnes)
        if (c.champ && QLatin1String(c.champ) == QLatin1String(montant)) xMontant = c.x, wMontant = c.w;
    const double xRejet = rev ? 264 : 3;

    // Every value is laid out as text here.
    const int niveaux = NiveauxListe(famille, liste.tri);
    const std::vector<std::vector<QVariant>> groupes = colonnesGroupes(liste, famille, p);
    const QStringList noms = QStringList{"REJET", "BORDEREAU", "ORDRE", "SERVICE", "DOMAINE", "ACTIVITE", "COMPTE",
                                         "DEBITEUR", "MONTANT_REC", "DATE", "REFERENCE", "PIECES", "ORIGINE", "MONTANT",
                                         "SECOND", "SECOND_MONTANT"} +
                             kColonnesGroupes;
    auto source = std::make_unique<TableDataSource>(noms);
    for (size_t i = 0; i < liste.lignes.size(); ++i) {
        const TListeOrdres::Ligne& li = liste.lignes[i];
        QString reference = li.reference, pieces = QString::number(li.pieces), origine = li.origine;
        QString second, secondMontant;
        // A revenue line that is itself a reimputation shows no pieces and a fixed text in place
        // of its reference. Its origin shows "E" if it was "E", and "I" for any other value. These
        // changes touch the printed copies and leave the list as it was.
        if (rec && li.reimputation) {
            pieces = T("0");
            reference = li.certificat ? T("CERT. REIMPUT.") : T("REIMPUT. BUDG.");
            origine = li.origine == T("E") ? T("E") : T("I");
        }
        // Fills the second row of a revenue line. The amount carries the same parentheses as the
        // main one on a rejected line, and the row appears because SECOND is no longer empty.
        if (rec && li.reimpute != Currency()) {
            second = T("REIMPUTATION");
            secondMontant = montantListe(li.reimpute, li.rejete, false, p.masqueMontant);
        }
        if (rev && p.exerciceCourant && !li.avoir.trimmed().isEmpty()) second = li.avoir.trimmed();
        // The values must follow the order of noms, whose names the fields use. The general amount
        // is blanked when zero for revenue only; the other families print their zero.
        std::vector<QVariant> v{li.rejete ? T("X") : QString(),
                       li.noBordereau,
                       li.noOrdre,
                       li.service,
                       li.domaine,
                       li.activite,
                       li.compte,
                       li.debiteur,
                       montantListe(li.montantOrdre, li.rejete, true, p.masqueMontant),
                       p.Date(li.date),
                       reference,
                       pieces,
                       origine,
                       montantListe(li.montant, li.rejete, rec, p.masqueMontant),
                       second,
                       secondMontant};
        v.insert(v.end(), groupes[i].begin(), groupes[i].end());
        source->addRow(v);
    }
    r->setDataSource(std::move(source));

    enteteListe(*r,
                rev   ? T("LISTE DES ORDRES DE REVERSEMENTS")
                : red ? T("LISTE DES ORDRES D'ANNULATION - REDUCTION DE RECETTES")
                      : T("LISTE DES ORDRES DE RECETTES"),
                ligneCritere, p, colonnes, rev ? std::nullopt : liste.collectivite, rev);

    piedsGroupes(*r, niveaux, xTotal, xMontant, wMontant);

    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    if (rec) {
        // Four fields share the 54 mm under the single IMPUTATION heading: they start at 33, 45,
        // 57 and 71 and end at 87, just before the debtor at 88.
        champ(d, "SERVICE", 33, 0.5, 12);
        champ(d, "DOMAINE", 45, 0.5, 12);
        champ(d, "ACTIVITE", 57, 0.5, 14);
        champ(d, "COMPTE", 71, 0.5, 16);
    }
    for (const ColonneListe& c : colonnes)
        if (c.champ) champ(d, c.champ, c.x, 0.5, c.w - 1, {}, c.a);
    caseRejet(d, xRejet);
    // The reimputation of a revenue line, or the credit note of a reversal, on a line of its own.
    Band& d2 = r->addBand(BandKind::Detail);
    d2.setHeight(4);
    // Decided row by row from the current data, so a line with neither reimputation nor credit
    // note leaves this band hidden.
    d2.setBeforePrint([](BandEvent& e) { e.band().setVisible(!e.text(T("SECOND")).isEmpty()); });
    champ(d2, "SECOND", rev ? 194.0 : xTotal, 0, rev ? 55.0 : 50.0);
    champ(d2, "SECOND_MONTANT", xMontant, 0, wMontant - 1, {}, Qt::AlignRight);
    if (rev) {
        Band& sep = r->addBand(BandKind::Detail);
        sep.setHeight(0.6);
        sep.addLine(QLineF(0, 0.3, kLargeur, 0.3), 0.1);
    }

    Currency total;
    // Uses the same share as the groups, so the general total equals the sum of the outermost
    // group totals: rejected lines count for zero and revenue lines for their net.
    for (const TListeOrdres::Ligne& li : liste.lignes) total += li.Apport(famille);
    Band& s = r->addBand(BandKind::Summary);
    // Revenue and reductions need 13 mm for the legend at 8 mm, which ends at 11.6. A reversal has
    // no legend, and its total ends at 5.1 mm.
    s.setHeight(rev ? 7 : 13);
    s.addLine(QLineF(niveaux == 0 ? 0 : xTotal, 0.5, kLargeur, 0.5), 0.3);
    texte(s, T("TOTAL"), xTotal, 1.5, 40, true);
    texte(s, formatMask(total, p.masqueMontant), xMontant, 1.5, wMontant - 1, true, Qt::AlignRight);
    if (rec)
        texte(s, T("(1) ORIGINE :   I = Saisie (hors Extourne)     X = Saisie (sur Extourne)     M = Mémoires    "
                   "E = Externe (hors Extourne)     T = Externe (sur Extourne)"),
              0, 8, kLargeur);
    else if (red)
        texte(s, T("(1) ORIGINE :   I = Saisie    M = Mémoires   "), 0, 8, kLargeur);
    return r;
}

// Reads the assignments of reversals to procurement categories and keeps two totals: one without
// the rejected lines and one of every line. Which of them prints is decided later, by whether the
// list is made for a slip.
TListeMarcheReversements ConstruireListeMarcheReversements(const DataSource& rows) {
    const Lecteur l(rows);
    TListeMarcheReversements liste;
    for (int row = 0; row < l.lignes(); ++row) {
        TListeMarcheReversements::Ligne li;
        li.noBordereau = static_cast<int>(l.entier(row, "NO_BORDEREAU"));
        li.noOrdre = static_cast<int>(l.entier(row, "NO_ORDRE"));
        li.service = l.texte(row, "CODESERVICE");
        li.compte = l.texte(row, "COMPTE");
        li.date = l.date(row, "DATE_REVERSEMENT");
        li.references = l.texte(row, "REFERENCE");
        li.debiteur = l.texte(row, "DEBITEUR");
        const QString c = l.texte(row, "CATEGORIE");
        // The codes F, S and T become words, and any other code leaves the category empty instead
        // of printing the raw letter.
        li.categorie = c == T("F") ? T("Fournitures") : c == T("S") ? T("Services") : c == T("T") ? T("Travaux") : QString();
        li.rubrique = l.texte(row, "CODERUBRIQUE") + T(" ") + l.texte(row, "LIBELLERUBRIQUE");
        li.procedure = l.texte(row, "LIBELLE_ABREGE");
        li.epa = l.texte(row, "EPCP");
        li.montant = l.montant(row, "MontantMarche");
        li.rejete = l.entier(row, "REJET_ID") != 0;
        if (!li.rejete) liste.total += li.montant;
        liste.totalTout += li.montant;
        liste.lignes.push_back(std::move(li));
    }
    return liste;
}

// Prints the assignments with the establishment block of the reversal documents and the grouping
// of the order lists. With avecBordereau the marks of rejection all disappear together: the column
// head, the tick box, the "X" and the parentheses around amounts.
std::unique_ptr<report::Report> CreerListeMarcheReversements(const TListeMarcheReversements& liste,
                                                             const QString& ligneCritere, bool avecBordereau,
                                                             const TParametresMandatement& p) {
    auto r = nouvelEtat(TFamilleOrdres::Reversement, p);
    r->setTitle(T("Aperçu avant impression des affectations des reversements à la nomenclature des marchés"));
    r->setDocumentName(T("Ordres de reversement - affectations de marches"));
    // The groups of the sort, over the lines' shares; a rejected line adds to no group.
    TListeOrdres parts;
    parts.tri = liste.tri;
    // Copies each line into the form the grouping functions expect, one for one and in the same
    // order, so that groupes[i] below belongs to line i. Service, account and debtor are enough as
    // keys, because the reversal sorts group on nothing else; a new sort on another value would
    // need its field copied too.
    for (const TListeMarcheReversements::Ligne& li : liste.lignes) {
        TListeOrdres::Ligne l;
        l.service = li.service;
        l.compte = li.compte;
        l.debiteur = li.debiteur;
        l.montant = l.net = li.montant;
        l.rejete = li.rejete;
        parts.lignes.push_back(std::move(l));
    }
    const int niveaux = NiveauxListe(TFamilleOrdres::Reversement, liste.tri);
    const std::vector<std::vector<QVariant>> groupes = colonnesGroupes(parts, TFamilleOrdres::Reversement, p);
    auto source = std::make_unique<TableDataSource>(QStringList{"BORDEREAU", "ORDRE", "SERVICE", "COMPTE", "DATE",
                                                                "REFERENCES", "DEBITEUR", "REJET", "CATEGORIE",
                                                                "RUBRIQUE", "PROCEDURE", "EPA", "MONTANT"} +
                                                    kColonnesGroupes);
    for (size_t i = 0; i < liste.lignes.size(); ++i) {
        const TListeMarcheReversements::Ligne& li = liste.lignes[i];
        const QString montant = formatMask(li.montant, p.masqueMontant);
        std::vector<QVariant> v{li.noBordereau, li.noOrdre, li.service, li.compte, p.Date(li.date), li.references,
                                li.debiteur, li.rejete && !avecBordereau ? T("X") : QString(), li.categorie, li.rubrique,
                                li.procedure, li.epa, li.rejete && !avecBordereau ? T("( ") + montant + T(" )") : montant};
        v.insert(v.end(), groupes[i].begin(), groupes[i].end());
        source->addRow(v);
    }
    r->setDataSource(std::move(source));
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, TFamilleOrdres::Reversement, p, false);
    h.setHeight(y + 6 + kLigne);
    auto& titre = h.addText(T("AFFECTATION DES REVERSEMENTS A LA NOMENCLATURE DES MARCHES"), QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    texte(h, T("Le ") + p.Date(p.dateTravail), 230, y + 1, kLargeur - 230);
    // An advanced selection tells one condition a line: the head grows by the lines it has and the
    // column heads follow below it.
    h.addMemo(ligneCritere, QRectF(0, y + 6, kLargeur, kLigne)).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Band& c = r->addBand(BandKind::ColumnHeader);
    c.setHeight(6.4);
    // "N° Ordre" whole in its 16 mm; the reject column, 7 mm, is the eighth.
    const double xs[] = {0, 14, 30, 45, 60, 78, 108, 146, 153, 175, 220, 243, 254};
    const char* const tetes[] = {"N° Bord",  "N° Ordre", "SERVICE",   "COMPTE", "DATE", "REFERENCES", "DEBITEUR",
                                 "R.",       "CATEGORIE", "RUBRIQUE", "PROCEDURE", "EPA", "MONTANT"};
    // Positions of the two special columns in the three parallel arrays. Inserting a column before
    // either of them means changing these constants along with the arrays.
    constexpr int kRejet = 7, kMontant = 12;
    for (int i = 0; i <= kMontant; ++i) {
        // Leaves the 7 mm of the reject column blank rather than closing the gap, so all other
        // columns keep their place with or without a slip.
        if (i == kRejet && avecBordereau) continue;
        texte(c, T::fromUtf8(tetes[i]), xs[i], 1.4, (i < kMontant ? xs[i + 1] : kLargeur) - xs[i], true,
              i == kMontant ? Qt::AlignRight : Qt::AlignLeft);
    }
    piedsGroupes(*r, niveaux, xs[6], xs[kMontant], kLargeur - xs[kMontant]);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"BORDEREAU", "ORDRE",     "SERVICE",  "COMPTE",    "DATE", "REFERENCES",
                                "DEBITEUR",  "REJET",     "CATEGORIE", "RUBRIQUE", "PROCEDURE", "EPA"};
    for (int i = 0; i < kMontant; ++i) {
        if (i == kRejet) {
            // The box starts at 146 + 2 = 148 mm and is 3 wide, which centres it in the 7 mm
            // column.
            if (!avecBordereau) caseRejet(d, xs[i] + 2);
        } else {
            champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
        }
    }
    champ(d, "MONTANT", xs[kMontant], 0.5, kLargeur - xs[kMontant], {}, Qt::AlignRight);
    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(7);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(s, T("TOTAL"), xs[10], 1.5, 40, true);
    // With a slip the reject column is hidden, and the general total is that of every line printed.
    texte(s, formatMask(avecBordereau ? liste.totalTout : liste.total, p.masqueMontant), xs[kMontant], 1.5,
          kLargeur - xs[kMontant], true, Qt::AlignRight);
    return r;
}

}  // namespace qor::pilvo::orders
