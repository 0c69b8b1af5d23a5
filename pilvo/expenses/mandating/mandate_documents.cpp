/*
 * Turns the prepared rows of a slip into printable reports and joins their pages into one
 * document. Each section takes two steps: a Construire function reads the rows by column name into
 * plain structs with totals worked out, then a CreerEtat function lays those structs out in bands.
 * MettreEnPageMandatement picks the sections and their order, and assembler copies the rendered
 * pages together through AjouterPages. MettreEnPageBordereau feeds it from two queries that must
 * stay open until it returns. Rows must arrive already grouped by mandate, service and break key,
 * because the groupings compare neighbouring rows only.
 */
#include "pilvo/expenses/mandating/mandate_documents.h"

#include <QDateTime>
#include <QRegularExpression>
#include <map>

#include "framework/bank_identifiers.h"
#include "platform/report/dataset_source.h"
#include "pilvo/shell/establishment.h"
#include "platform/text/formats.h"

namespace qor::pilvo::mandating {

using report::Band;
using report::BandEvent;
using report::BandKind;
using report::DataSource;
using report::RenderContext;
using report::TableDataSource;

namespace {

// ---- reading the prepared rows by column name ----
class Lecteur {
  public:
    // Holds a reference and copies nothing, so the source must outlive the reader and keep its
    // rows available while it is in use.
    explicit Lecteur(const DataSource& s) : s_(s) {}
    // Gives a negative index for a column the source doesn't have. The typed readers below test
    // for it and return an empty value, so a dataset lacking a column still prints, with a blank
    // or a zero in its place.
    int colonne(const char* nom) const { return s_.columnIndex(QString::fromLatin1(nom)); }
    QString texte(int row, const char* nom) const {
        const int c = colonne(nom);
        return c < 0 || s_.isNull(row, c) ? QString() : s_.text(row, c).trimmed();
    }
    Currency montant(int row, const char* nom) const {
        const int c = colonne(nom);
        return c < 0 ? Currency() : s_.currency(row, c);
    }
    // A missing column and a null both read as 0, so callers can't tell them from a real zero.
    // Callers that need an int narrow the result themselves.
    long long entier(int row, const char* nom) const {
        const int c = colonne(nom);
        if (c < 0 || s_.isNull(row, c)) return 0;
        return s_.value(row, c).toLongLong();
    }
    // Accepts a date, a date and time, or text, since the column's type depends on the source.
    // Text is cut to its first ten characters before parsing, so "2024-03-15 00:00:00" gives 15
    // March 2024. Null or unreadable values give an invalid date, which the layouts replace with
    // the working date.
    QDate date(int row, const char* nom) const {
        const int c = colonne(nom);
        if (c < 0 || s_.isNull(row, c)) return {};
        const QVariant v = s_.value(row, c);
        if (v.metaType() == QMetaType::fromType<QDate>()) return v.toDate();
        if (v.metaType() == QMetaType::fromType<QDateTime>()) return v.toDateTime().date();
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    int lignes() const { return s_.rowCount(); }

  private:
    const DataSource& s_;
};

// Wraps the amount as a Currency instead of text, so the table cell keeps its type and the field's
// mask formats it only when it is printed.
QVariant montant(Currency c) { return QVariant::fromValue(c); }

// Code "A1" with label "Cantine" gives "A1 - Cantine"; without a label the code stands alone, with
// no dangling dash.
QString libelle(const QString& code, const QString& intitule) {
    return intitule.isEmpty() ? code : code + QStringLiteral(" - ") + intitule;
}

// 297 less two margins of 6.35 gives 284.3 mm. The margins set in nouvelEtat must change together
// with this figure, or the rules and right-hand columns no longer end at the margin.
constexpr double kLargeur = 297.0 - 2 * 6.35;  // landscape body width (mm)
constexpr double kLigne = 3.6;                   // a line of 8-point text

// Common base of the three reports. They need the same page setup because assembler keeps only the
// first section's setup for the whole document.
std::unique_ptr<report::Report> nouvelEtat(const QString& titre, const QString& nom, const TParametresMandatement& p) {
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(titre);
    r->setDocumentName(nom);
    QFont f = r->defaultFont();  // the report font, the same on every workstation
    f.setPointSizeF(8);
    r->setDefaultFont(f);
    r->setPrintDate(p.dateTravail);
    return r;
}

// Places a fixed text in a box exactly one 8-point line high. A caller that raises the point size
// must also enlarge the box with setRect. The returned reference lets the caller name or restyle
// the item after it is placed.
report::TextItem& texte(Band& b, const QString& t, double x, double y, double w, bool gras = false,
                        Qt::Alignment a = Qt::AlignLeft) {
    auto& it = b.addText(t, QRectF(x, y, w, kLigne));
    it.setAlignment(a | Qt::AlignTop);
    if (gras) it.setBold(true);
    return it;
}

// The counterpart of texte for a value taken from the current row. The column name must be one of
// those listed in the report's TableDataSource, and an empty format applies no mask.
report::FieldItem& champ(Band& b, const QString& colonne, double x, double y, double w, const QString& format = {},
                         Qt::Alignment a = Qt::AlignLeft) {
    auto& it = b.addField(colonne, QRectF(x, y, w, kLigne), format);
    it.setAlignment(a | Qt::AlignTop);
    return it;
}

// The establishment block: left the ministry, academy, year and establishment, right the local
// authority, the authorising officer, the accountant, the page and the support establishment.
void ajouterBlocEtablissement(report::Report& r, const TParametresMandatement& p) {
    const TBlocEtablissement& e = p.etablissement;
    Band& b = r.addBand(BandKind::PageHeader);
    b.setHeight(31);
    // The right labels as wide as their longest, "COMPTABLE ASSIGNATAIRE" in bold, and clear of their colons.
    const double c2 = 36, d = 148, d2 = 196, wd = d2 - 2 - d;
    texte(b, QStringLiteral("MINISTERE"), 0, 0, 33, true);
    texte(b, QStringLiteral(":"), 33, 0, 3);
    texte(b, e.ministere, c2, 0, 110);
    texte(b, QStringLiteral("ACADEMIE"), 0, 4, 33, true);
    texte(b, e.academie, c2, 4, 110);
    texte(b, QStringLiteral("EXERCICE"), 0, 8, 33, true);
    texte(b, QString::number(p.exercice), c2, 8, 110);
    texte(b, QStringLiteral("ETABLISSEMENT"), 0, 12, 33, true);
    texte(b, QStringLiteral(":"), 33, 12, 3);
    texte(b, e.code, c2, 12, 110, true);
    texte(b, e.nom, c2, 16, 110);
    const QStringList adresse = e.LignesAdresse();
    // LignesAdresse returns three entries in both of its cases, so these lines fall at 20, 24 and
    // 28 mm. A fourth would start at 32, below the closing rule and outside the 31 mm band.
    for (int i = 0; i < adresse.size(); ++i) texte(b, adresse.at(i), c2, 20 + 4 * i, 110);

    texte(b, e.typeCollectivite + QStringLiteral("  :"), d, 0, 46, true);
    texte(b, e.collectivite, d, 4, kLargeur - d);
    texte(b, QStringLiteral("ORDONNATEUR"), d, 8, wd, true);
    texte(b, QStringLiteral(":"), d2 - 2, 8, 2);
    texte(b, e.ordonnateur, d2, 8, kLargeur - d2);
    texte(b, QStringLiteral("COMPTABLE ASSIGNATAIRE "), d, 12, wd, true);
    texte(b, QStringLiteral(":"), d2 - 2, 12, 2);
    texte(b, e.comptable, d2, 12, kLargeur - d2);
    texte(b, QStringLiteral("PAGE :"), d, 16, wd, true);
    // A system value and not a column: the engine supplies the number. In the mandates report it
    // restarts with each mandate, because the MANDAT group there resets page numbers.
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(d2, 16, 20, kLigne));
    page.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // An empty support code means there is no support establishment to show; Lire fills the three
    // support fields together or not at all.
    if (!e.supportCode.isEmpty()) {
        texte(b, QStringLiteral("Etablissement support : "), d, 20, wd, true);
        texte(b, e.supportCode + QLatin1Char(' ') + e.supportNom, d2, 20, kLargeur - d2);
        texte(b, e.supportLieu, d2, 24, kLargeur - d2);
    }
    b.addLine(QLineF(0, 29.5, kLargeur, 29.5), 0.3);
}

// Pages of one document as its own reports laid them out, one after another.
std::shared_ptr<report::Document> assembler(const std::vector<std::unique_ptr<report::Report>>& sections) {
    auto doc = std::make_shared<report::Document>();
    for (const auto& s : sections) {
        const auto d = s->render();
        // True for the first section only: from then on the title is set, so later sections add
        // pages without replacing the page setup or the names.
        if (doc->pageCount() == 0 && doc->title.isEmpty()) {
            doc->pageSetup = d->pageSetup;
            doc->title = d->title;
            doc->documentName = d->documentName;
        }
        AjouterPages(*doc, *d);
    }
    return doc;
}

}  // namespace

// ---- establishment block ----

TBlocEtablissement TBlocEtablissement::Lire(db::Connection& connexion, const SessionContext& session) {
    TBlocEtablissement b;
    // The code comes from the session, so it is printed even when the establishment's record isn't
    // found. In that case the other fields stay blank and the header still lays out.
    b.code = session.etablissementId;
    const auto e = ChargerEtablissement(connexion, session.etablissementId);
    if (!e) return b;
    b.nom = e->patronyme.trimmed();
    b.adresse1 = e->adresse1.trimmed();
    b.adresse2 = e->adresse2.trimmed();
    b.codePostal = e->codePostal.trimmed();
    b.ville = e->ville.trimmed();
    b.ordonnateur = e->chefEtablissement.trimmed();
    b.comptable = e->comptable.trimmed();
    b.typeCollectivite = e->collectivite.trimmed();
    b.collectivite = e->collectiviteLibelle.trimmed();
    b.academie = e->academieLibelle.trimmed();
    b.ministere = e->ministereLibelle.trimmed();
    // The support establishment is kept only for structure type 3 with a support code present. For
    // other types a code left in the record is ignored and the header prints no support lines.
    if (e->typeStructure == 3 && !e->support.isEmpty()) {
        b.supportCode = e->support;
        b.supportNom = e->supportPatronyme.trimmed();
        b.supportLieu = e->supportLieu.trimmed();
    }
    return b;
}

// Gives three entries whether or not there is a second address line: "1 rue X", "75001 Paris" and
// an empty string, or "1 rue X", "Bat. B" and "75001 Paris". The blank goes last so that the town
// closes up under the street.
QStringList TBlocEtablissement::LignesAdresse() const {
    const QString cpVille = (codePostal + QLatin1Char(' ') + ville).trimmed();
    if (adresse2.isEmpty()) return {adresse1, cpVille, QString()};
    return {adresse1, adresse2, cpVille};
}

TParametresMandatement TParametresMandatement::De(db::Connection& connexion, const SessionContext& session,
                                                  const QString& masqueMontant, const QString& formatDate) {
    // An empty mask or date format leaves the struct's own default in place, so a caller without a
    // preference passes an empty string.
    TParametresMandatement p;
    p.etablissement = TBlocEtablissement::Lire(connexion, session);
    p.exercice = session.anneeExercice;
    p.exerciceCourant = session.exerciceCourant;
    p.dateTravail = session.dateTravail;
    p.codeMetropole = session.codeMetropole;
    if (!masqueMontant.isEmpty()) p.masqueMontant = masqueMontant;
    if (!formatDate.isEmpty()) p.formatDate = formatDate;
    return p;
}

QString TParametresMandatement::Date(const QDate& d) const { return qor::formatDate(d, formatDate); }

// ---- rules ----

bool EstPaiement(const TParametresMandatement& p, const QDate& dateEditionBordereau) {
    // In the current year everything counts as payment, whatever the date. For another year the
    // slip must be dated no later than that year: with year 2023, a slip of 20 December 2023 is a
    // payment and one of 15 January 2024 is a charge to pay. A missing date also gives a charge to
    // pay. ConstruireMandats uses this to choose the creditor's lines, and LibellePaiement the
    // printed wording.
    return p.exerciceCourant || (dateEditionBordereau.isValid() && dateEditionBordereau.year() <= p.exercice);
}

QString LibellePaiement(const TParametresMandatement& p, const QDate& dateEditionBordereau) {
    return EstPaiement(p, dateEditionBordereau) ? QStringLiteral("PAIEMENT") : QStringLiteral("CHARGES A PAYER");
}

QString FormaterRibMandat(const QString& rib, QChar codeMetropole, int modePaiement) {
    // These two cases return the identifier exactly as received, untrimmed and ungrouped, because
    // the 5-5-11-2 split below doesn't apply to them.
    if (codeMetropole.toUpper() == QLatin1Char('E') || modePaiement == 99) return rib;
    const QString r = rib.trimmed();
    // Groups 23 characters as 5, 5, 11 and 2: "12345678901234567890123" becomes "12345 67890
    // 12345678901 23". mid() returns an empty string past the end, so a short value doesn't fail;
    // the final trim removes the separators left by its missing groups.
    return QStringList{r.mid(0, 5), r.mid(5, 5), r.mid(10, 11), r.mid(21, 2)}.join(QLatin1Char(' ')).trimmed();
}

// ---- mandates ----

std::vector<TMandat> ConstruireMandats(const DataSource& source, const TParametresMandatement& p,
                                       const TLecturesMandatement& lectures) {
    // Works in two passes. The first turns each row into a line and opens a mandate when the
    // number changes; the second fills in the carried amounts, which need each page's final total
    // and so can't be known while the rows are still being read.
    const Lecteur l(source);
    std::vector<TMandat> mandats;
    constexpr int kLignesParPage = 5;
    for (int row = 0; row < l.lignes(); ++row) {
        const int noMandat = static_cast<int>(l.entier(row, "NO_MANDAT"));
        // Only the last mandate is compared, so the rows of one mandate must follow one another.
        // If they were split, the same number would give two mandates, each with partial totals.
        if (mandats.empty() || mandats.back().noMandat != noMandat) {
            TMandat m;
            m.noBordereau = static_cast<int>(l.entier(row, "NO_BORDEREAU"));
            m.noMandat = noMandat;
            m.dateEdition = l.date(row, "DATE_EDITION");
            m.service = libelle(l.texte(row, "CODE"), l.texte(row, "INTITULE_SERVICE"));
            m.compte = libelle(l.texte(row, "COMPTE"), l.texte(row, "INTITULE_COMPTE"));
            // The reader is optional; without it the earlier amounts keep their defaults. It runs
            // once per mandate, with the service and account of the mandate's first row, which
            // therefore stand for the whole mandate.
            if (lectures.rappelAnterieur) {
                const auto [montant, pieces] =
                    lectures.rappelAnterieur(m.noBordereau, l.entier(row, "SERVICE_ID"), l.entier(row, "COMPTE_ID"));
                m.anterieurMontant = montant;
                m.anterieurPieces = pieces;
            }
            mandats.push_back(std::move(m));
        }
        // Taken after the possible push_back, since growing the vector can move its elements. The
        // reference must not be kept beyond this row.
        TMandat& m = mandats.back();
        TLigneMandat li;
        li.noBordereau = m.noBordereau;
        li.noMandat = noMandat;
        li.noLiquidation = static_cast<int>(l.entier(row, "NO_LIQUIDATION"));
        li.montant = l.montant(row, "MONTANT");
        li.pieces = static_cast<int>(l.entier(row, "NB_PIECES"));

        // The creditor: the payee for the supplier's account, or the supplier.
        const QString tiers = l.texte(row, "TIERS");
        const QString fournisseur = l.texte(row, "FOURNISSEUR");
        const QString creancier = tiers.isEmpty() ? fournisseur : tiers;
        li.creancier << creancier;
        // With a payee "DURAND" and a supplier "ACME", the creditor's first two lines read
        // "DURAND" and "(pour le compte de ACME)". Without a payee only the supplier is shown.
        if (!tiers.isEmpty()) li.creancier << QStringLiteral("(pour le compte de ") + fournisseur + QLatin1Char(')');
        const int mode = static_cast<int>(l.entier(row, "MODE_PAIEMENT"));
        // A payment shows how the creditor is paid, and exactly one of three forms is used: origin
        // R prints "Pour ordre" and no bank details, a creditor not flagged O for SEPA gets the
        // RIB and the bank's name, and the others get the IBAN and BIC. The origin is tested
        // first, so it wins over the SEPA flag.
        if (EstPaiement(p, m.dateEdition)) {
            if (l.texte(row, "ORIGINE").toUpper() == QLatin1String("R")) {
                li.creancier << QStringLiteral("Pour ordre");
            } else if (l.texte(row, "SEPA").toUpper() != QLatin1String("O")) {
                li.creancier << FormaterRibMandat(l.texte(row, "RIB"), p.codeMetropole, mode) + QStringLiteral("   ") +
                                    l.texte(row, "DOMICILIATION");
            } else {
                li.creancier << FormaterIBAN(l.texte(row, "IBAN")).trimmed() + QStringLiteral("   ") +
                                    l.texte(row, "BIC");
            }
            if (p.exerciceCourant && l.texte(row, "DEMATERIALISE").toUpper() == QLatin1String("O"))
                li.creancier << QStringLiteral("Ce créancier utilise Chorus Pro");
        } else if (mode != 8 && creancier != QLatin1String("DIVERS CREANCIERS")) {
            li.creancier << QStringLiteral("Liquidation provisoire prestations certifiées réalisées au 31 décembre ") +
                                QString::number(p.exercice);
        }

        // Both entries go in even when empty, so a missing reference leaves a blank first line and
        // the comment keeps its place on the second. The invoice number and the last mention are
        // added only when they apply.
        li.objet << l.texte(row, "REFERENCE") << l.texte(row, "COMMENTAIRE");
        const QString facture = l.texte(row, "NO_FACTURE");
        if (!facture.isEmpty() && p.exerciceCourant) li.objet << facture;
        if (l.texte(row, "ORIGINE") == QLatin1String("X")) li.objet << QStringLiteral("Sur crédit d'extourne");

        const int index = static_cast<int>(m.lignes.size());
        // Integer division makes pages of five, counted from 1: index 4 gives 4 / 5 + 1 = 1 and
        // index 5 gives 2.
        li.page = index / kLignesParPage + 1;
        m.montant += li.montant;
        m.pieces += li.pieces;
        m.lignes.push_back(std::move(li));
    }
    // Carried amounts: what the previous pages held, and the mandate up to each page's end.
    for (TMandat& m : mandats) {
        Currency cumul;
        int pieces = 0;
        // Each line overwrites its page's entry, so what remains is the running total at the
        // page's last line. With seven lines of 100, page 1 ends at 500 and page 2 at 700.
        std::map<int, std::pair<Currency, int>> finPage;
        for (const TLigneMandat& li : m.lignes) {
            cumul += li.montant;
            pieces += li.pieces;
            finPage[li.page] = {cumul, pieces};
        }
        const int derniere = m.lignes.empty() ? 1 : m.lignes.back().page;
        for (TLigneMandat& li : m.lignes) {
            li.dernierePage = li.page == derniere;
            std::tie(li.cumulMontant, li.cumulPieces) = finPage[li.page];
            if (li.page > 1) std::tie(li.reportMontant, li.reportPieces) = finPage[li.page - 1];
        }
    }
    return mandats;
}

std::unique_ptr<report::Report> CreerEtatMandats(const std::vector<TMandat>& mandats, const TParametresMandatement& p) {
    // Lays out one table row per mandate line inside two nested groups, mandate then page. Values
    // belonging to the mandate or the page are repeated on each row, because the group bands read
    // them from the row at hand and do no adding up themselves.
    auto r = nouvelEtat(QStringLiteral("Aperçu avant impression du mandatement"), QStringLiteral("Mandatement"), p);
    // addRow below fills these columns by position. A column added, removed or moved here needs
    // the same change in the row, or the values shift under the wrong names.
    auto source = std::make_unique<TableDataSource>(QStringList{
        "NO_MANDAT", "PAGE_CLE", "PAGE", "DERNIERE", "SERVICE", "COMPTE", "DATE", "NO_BORDEREAU", "CREANCIER",
        "MONTANT", "PIECES", "OBJET", "REPORT_MONTANT", "REPORT_PIECES", "CUMUL_MONTANT", "CUMUL_PIECES",
        "ANT_MONTANT", "ANT_PIECES", "GEN_MONTANT", "GEN_PIECES", "PAIEMENT"});
    for (const TMandat& m : mandats) {
        for (const TLigneMandat& li : m.lignes) {
            // The page key joins mandate and page, as in "12-1". The page number alone wouldn't
            // do: two one-page mandates in a row would both have 1, and a group on it would see no
            // change between them.
            source->addRow({m.noMandat, QStringLiteral("%1-%2").arg(m.noMandat).arg(li.page), li.page,
                            li.dernierePage ? 1 : 0, m.service, m.compte,
                            p.Date(m.dateEdition.isValid() ? m.dateEdition : p.dateTravail), m.noBordereau,
                            li.creancier.join(QLatin1Char('\n')), montant(li.montant), li.pieces,
                            li.objet.join(QLatin1Char('\n')), montant(li.reportMontant), li.reportPieces,
                            montant(li.cumulMontant), li.cumulPieces, montant(m.anterieurMontant), m.anterieurPieces,
                            montant(m.montant + m.anterieurMontant), m.pieces + m.anterieurPieces,
                            LibellePaiement(p, m.dateEdition)});
        }
    }
    r->setDataSource(std::move(source));
    ajouterBlocEtablissement(*r, p);

    // Columns (mm): creditor, net sum, pieces, object.
    const double xMontant = 111, wMontant = 47, xPieces = 160, wPieces = 22, xObjet = 186;
    const QString& masque = p.masqueMontant;

    auto& mandat = r->addGroup(QStringLiteral("MANDAT"), QStringLiteral("NO_MANDAT"));
    // The numbering restarts with each mandate, so the "PAGE :" of the establishment block counts
    // within the mandate and not over the whole print.
    mandat.setResetPageNumbers(true);
    // The mandate's own bands print nothing: an empty band would count as the page's first body
    // line and push the mandate's first page one page further.
    mandat.header().setVisible(false);
    mandat.footer().setVisible(false);
    auto& page = r->addGroup(QStringLiteral("PAGE"), QStringLiteral("PAGE_CLE"));
    // The page break comes from the key computed in ConstruireMandats and not from the space left
    // on the sheet. This keeps the printed pages in step with the carried amounts.
    page.setNewPage(true);

    Band& h = page.header();
    h.setHeight(30);
    auto& titre = h.addText(QStringLiteral("MANDATEMENT COLLECTIF"), QRectF(0, 0, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    titre.setPointSize(12);
    texte(h, QStringLiteral("SERVICE"), 0, 7, 20, true);
    texte(h, QStringLiteral(":"), 20, 7, 3);
    champ(h, QStringLiteral("SERVICE"), 23, 7, 150);
    texte(h, QStringLiteral("COMPTE"), 0, 11, 20, true);
    texte(h, QStringLiteral(":"), 20, 11, 3);
    champ(h, QStringLiteral("COMPTE"), 23, 11, 150);
    texte(h, QStringLiteral("DATE"), 196, 7, 36, true);
    texte(h, QStringLiteral(":"), 232, 7, 3);
    champ(h, QStringLiteral("DATE"), 236, 7, 48);
    texte(h, QStringLiteral("BORDEREAU N°"), 196, 11, 36, true);
    texte(h, QStringLiteral(":"), 232, 11, 3);
    champ(h, QStringLiteral("NO_BORDEREAU"), 236, 11, 48);
    texte(h, QStringLiteral("N° D'ORDRE"), 196, 15, 36, true);
    texte(h, QStringLiteral(":"), 232, 15, 3);
    champ(h, QStringLiteral("NO_MANDAT"), 236, 15, 48);
    // Column headings, then the amount brought forward from the mandate's previous pages.
    const double yt = 19.5;
    h.addLine(QLineF(0, yt, kLargeur, yt), 0.3);
    // Heading boxes are two lines high and wrap, since several titles are wider than their column.
    // The rule drawn 8 mm below the first one closes them: 0.5 + 2 x 3.6 = 7.7 mm.
    auto titreColonne = [&h, yt](const QString& t, double x, double w) {
        auto& it = h.addMemo(t, QRectF(x, yt + 0.5, w, 2 * kLigne));
        it.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        it.setBold(true);
        it.setWordWrap(true);
    };
    titreColonne(QStringLiteral("NOM ET REFERENCES BANCAIRES DES CREANCIERS"), 0, 110);
    titreColonne(QStringLiteral("SOMMES NETTES REVENANT AUX CREANCIERS"), xMontant, wMontant);
    titreColonne(QStringLiteral("PIECES JOINTES"), xPieces, wPieces);
    titreColonne(QStringLiteral("OBJET DE LA DEPENSE"), xObjet, kLargeur - xObjet);
    h.addLine(QLineF(0, yt + 8, kLargeur, yt + 8), 0.3);
    auto& report = texte(h, QStringLiteral("REPORT"), 0, yt + 8.5, 110, true);
    report.setName(QStringLiteral("report"));
    auto& reportMontant = champ(h, QStringLiteral("REPORT_MONTANT"), xMontant, yt + 8.5, wMontant, masque, Qt::AlignRight);
    reportMontant.setName(QStringLiteral("reportMontant"));
    auto& reportPieces = champ(h, QStringLiteral("REPORT_PIECES"), xPieces, yt + 8.5, wPieces, {}, Qt::AlignHCenter);
    reportPieces.setName(QStringLiteral("reportPieces"));
    // The amount brought forward appears from the mandate's second page on. The test reads the
    // PAGE column, which is the page within the mandate. The three names must match those given
    // with setName just above, as the items are looked up by name.
    h.setBeforePrint([](BandEvent& e) {
        const bool suite = e.value(QStringLiteral("PAGE")).toInt() > 1;
        for (const char* nom : {"report", "reportMontant", "reportPieces"})
            e.band().findItem(QString::fromLatin1(nom))->setVisible(suite);
    });

    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(19.5);
    // The box is 18.5 mm high and holds five lines of 3.6. ConstruireMandats gives at most four
    // entries for the creditor and four for the object, so one more line is left for text that
    // wraps.
    auto& creancier = d.addField(QStringLiteral("CREANCIER"), QRectF(0, 0.5, 110, 18.5));
    creancier.setWordWrap(true);
    champ(d, QStringLiteral("MONTANT"), xMontant, 0.5, wMontant, masque, Qt::AlignRight);
    champ(d, QStringLiteral("PIECES"), xPieces, 0.5, wPieces, {}, Qt::AlignHCenter);
    auto& objet = d.addField(QStringLiteral("OBJET"), QRectF(xObjet, 0.5, kLargeur - xObjet, 18.5));
    objet.setWordWrap(true);
    d.addLine(QLineF(0, 19.4, kLargeur, 19.4), 0.1);

    // The page's total; the mandate's last page adds the earlier slips and the year's total.
    Band& f = page.footer();
    f.setHeight(21);
    f.addLine(QLineF(0, 0, kLargeur, 0), 0.3);
    auto& total = texte(f, QStringLiteral("TOTAL"), 0, 1, 110, true);
    total.setName(QStringLiteral("total"));
    // The footer prints the mandate's running total up to this page's end, not the page's own sum.
    // It equals the REPORT of the next page and, on the last page, the total of the mandate.
    champ(f, QStringLiteral("CUMUL_MONTANT"), xMontant, 1, wMontant, masque, Qt::AlignRight).setBold(true);
    champ(f, QStringLiteral("CUMUL_PIECES"), xPieces, 1, wPieces, {}, Qt::AlignHCenter).setBold(true);
    // Collects the items reserved for the mandate's last page, so that a single loop can show or
    // hide them. They belong to the footer band; this list only points to them, and an item added
    // to the closing block must be added here too.
    std::vector<report::Item*> fin;
    fin.push_back(&texte(f, QStringLiteral("TOTAL DES MANDATEMENTS ANTERIEURS "), 0, 6, 110));
    fin.push_back(&champ(f, QStringLiteral("ANT_MONTANT"), xMontant, 6, wMontant, masque, Qt::AlignRight));
    fin.push_back(&champ(f, QStringLiteral("ANT_PIECES"), xPieces, 6, wPieces, {}, Qt::AlignHCenter));
    fin.push_back(&texte(f, QStringLiteral("TOTAL GENERAL DEPUIS LE 1ER JANVIER "), 0, 10, 110, true));
    fin.push_back(&champ(f, QStringLiteral("GEN_MONTANT"), xMontant, 10, wMontant, masque, Qt::AlignRight));
    fin.push_back(&champ(f, QStringLiteral("GEN_PIECES"), xPieces, 10, wPieces, {}, Qt::AlignHCenter));
    auto& paiement = f.addField(QStringLiteral("PAIEMENT"), QRectF(xObjet, 6, kLargeur - xObjet, 6));
    paiement.setBold(true);
    paiement.setPointSize(11);
    paiement.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fin.push_back(&paiement);
    // Runs before each page footer, and sets both states each time because the same items serve
    // for all pages: a label changed to "TOTAL DU MANDAT" or a line shown for one mandate must be
    // put back for the next mandate's first page.
    f.setBeforePrint([fin](BandEvent& e) {
        const bool derniere = e.value(QStringLiteral("DERNIERE")).toInt() == 1;
        e.band().findItem(QStringLiteral("total"))->setVisible(true);
        static_cast<report::TextItem*>(e.band().findItem(QStringLiteral("total")))
            ->setText(derniere ? QStringLiteral("TOTAL DU MANDAT") : QStringLiteral("TOTAL"));
        for (report::Item* it : fin) it->setVisible(derniere);
    });
    return r;
}

// ---- slip journal ----

TBordereauJournal ConstruireBordereauJournal(const DataSource& source) {
    const Lecteur l(source);
    // Reads the rows once and writes journal lines in print order, with a subtotal line after each
    // service. The mandate's number printed on a line is that of the first row merged into it.
    TBordereauJournal j;
    QString service;
    Currency sousTotal;
    // A null service means that no service has been opened yet, so the first row doesn't produce
    // an empty subtotal ahead of itself.
    auto fermerService = [&] {
        if (service.isNull()) return;
        TLigneJournal st;
        st.sousTotal = true;
        st.service = service;
        st.montant = sousTotal;
        j.lignes.push_back(st);
    };
    for (int row = 0; row < l.lignes(); ++row) {
        // The slip's number, date and earlier totals are read from the first row alone. Without
        // rows the journal keeps its defaults.
        if (row == 0) {
            j.noBordereau = static_cast<int>(l.entier(row, "NO_BORDEREAU"));
            j.dateEdition = l.date(row, "DATE_EDITION");
            j.totalAnterieurs = l.montant(row, "TOTAL_ANTERIEURS");
            j.totalRejets = l.montant(row, "TOTAL_REJETS");
        }
        const QString code = l.texte(row, "CODE");
        const QString compte = l.texte(row, "COMPTE");
        const int noMandat = static_cast<int>(l.entier(row, "NO_MANDAT"));
        const Currency m = l.montant(row, "MONTANT");
        j.totalBordereau += m;
        // The previous service is closed before its code and sum are replaced, because the
        // subtotal line is built from both. Rows of one service must be contiguous, or the service
        // gets several partial subtotals.
        if (service.isNull() || code != service) {
            fermerService();
            service = code;
            sousTotal = Currency();
        }
        sousTotal += m;
        // A row with the same service and account as the line just written is added to it. Rows of
        // 100 and 50 on one account give a single line of 150. The subtotal test keeps amounts
        // from being added to a subtotal line, whose service could otherwise be compared.
        if (!j.lignes.empty() && !j.lignes.back().sousTotal && j.lignes.back().service == code &&
            j.lignes.back().compte == compte) {
            j.lignes.back().montant += m;
            continue;
        }
        TLigneJournal li;
        li.noMandat = noMandat;
        li.service = code;
        li.compte = compte;
        li.montant = m;
        j.lignes.push_back(li);
    }
    // A subtotal is otherwise written only when the next service begins, so the last one has to be
    // closed here.
    fermerService();
    return j;
}

std::unique_ptr<report::Report> CreerEtatBordereauJournal(const TBordereauJournal& j, const TParametresMandatement& p) {
    auto r = nouvelEtat(QStringLiteral("Aperçu avant impression du mandatement"), QStringLiteral("Mandatement"), p);
    auto source = std::make_unique<TableDataSource>(
        QStringList{"NO_MANDAT", "SERVICE", "COMPTE", "MONTANT", "SOUS_TOTAL", "A_REPORTER"});
    for (const TLigneJournal& li : j.lignes) {
        if (li.sousTotal) {
            // A_REPORTER feeds the carried-forward sum, and subtotal lines put zero in it. Lines
            // of 100 and 50 followed by their subtotal carry 150; with the subtotal counted as
            // well, the sum would be 300. The empty cells leave the other columns blank on that
            // line.
            source->addRow({QVariant(), li.service, QVariant(), QVariant(), montant(li.montant), montant(Currency())});
        } else {
            source->addRow({li.noMandat, li.service, li.compte, montant(li.montant), QVariant(), montant(li.montant)});
        }
    }
    r->setDataSource(std::move(source));
    // The running sum behind both carried amounts: the page header shows its value on entering the
    // page and the page footer its value on leaving it, so one page's "A REPORTER" is the next
    // page's "REPORT".
    r->addSum(QStringLiteral("cumul"), QStringLiteral("A_REPORTER"));
    const QString& masque = p.masqueMontant;
    ajouterBlocEtablissement(*r, p);

    const double xMandat = 0, xService = 50, xCompte = 90, xMontant = 140, xSous = 200, w = 50;
    Band& h = r->addBand(BandKind::PageHeader);
    h.setHeight(29);
    auto& titre = h.addText(QStringLiteral("BORDEREAU JOURNAL DES MANDATS EMIS"), QRectF(0, 0, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    titre.setPointSize(12);
    texte(h, QStringLiteral("DATE :"), 0, 7, 30, true);
    texte(h, p.Date(j.dateEdition.isValid() ? j.dateEdition : p.dateTravail), 30, 7, 60);
    texte(h, QStringLiteral("BORDEREAU N° :"), 196, 7, 36, true);
    texte(h, QString::number(j.noBordereau), 236, 7, 48);
    h.addLine(QLineF(0, 12, kLargeur, 12), 0.3);
    auto colonne = [&h](const QString& t, double x, double y, double larg) {
        auto& it = h.addMemo(t, QRectF(x, y, larg, 2 * kLigne));
        it.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        it.setBold(true);
        it.setWordWrap(true);
    };
    colonne(QStringLiteral("NUMERO MANDAT"), xMandat, 13, 45);
    colonne(QStringLiteral("IMPUTATION"), xService, 12.5, xMontant - xService);
    colonne(QStringLiteral("SERVICE"), xService, 16.5, 40);
    colonne(QStringLiteral("COMPTE"), xCompte, 16.5, 40);
    colonne(QStringLiteral("MONTANT DES MANDATEMENTS"), xMontant, 13, w + 5);
    colonne(QStringLiteral("SOUS-TOTAL PAR SERVICE"), xSous, 13, w + 5);
    h.addLine(QLineF(0, 21, kLargeur, 21), 0.3);
    auto& report = texte(h, QStringLiteral("REPORT"), 0, 22, 45, true);
    report.setName(QStringLiteral("report"));
    auto& reportMontant =
        h.addVariable(QStringLiteral("cumul"), report::VariableView::CarriedIn, QRectF(xMontant, 22, w, kLigne), masque);
    reportMontant.setAlignment(Qt::AlignRight | Qt::AlignTop);
    reportMontant.setName(QStringLiteral("reportMontant"));
    // Nothing is brought forward on the first page, so the label and the amount are hidden there
    // together.
    h.setBeforePrint([](BandEvent& e) {
        const bool suite = e.pageNumber() > 1;
        e.band().findItem(QStringLiteral("report"))->setVisible(suite);
        e.band().findItem(QStringLiteral("reportMontant"))->setVisible(suite);
    });

    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(5);
    champ(d, QStringLiteral("NO_MANDAT"), xMandat, 0.5, 45, {}, Qt::AlignHCenter);
    champ(d, QStringLiteral("SERVICE"), xService, 0.5, 40, {}, Qt::AlignHCenter);
    champ(d, QStringLiteral("COMPTE"), xCompte, 0.5, 40, {}, Qt::AlignHCenter);
    champ(d, QStringLiteral("MONTANT"), xMontant, 0.5, w, masque, Qt::AlignRight);
    champ(d, QStringLiteral("SOUS_TOTAL"), xSous, 0.5, w, masque, Qt::AlignRight).setBold(true);

    Band& pied = r->addBand(BandKind::PageFooter);
    pied.setHeight(6);
    auto& aReporter = texte(pied, QStringLiteral("A REPORTER"), 0, 1, 60, true);
    aReporter.setName(QStringLiteral("aReporter"));
    auto& aReporterMontant = pied.addVariable(QStringLiteral("cumul"), report::VariableView::CarriedOut,
                                              QRectF(xMontant, 1, w, kLigne), masque);
    aReporterMontant.setAlignment(Qt::AlignRight | Qt::AlignTop);
    aReporterMontant.setBold(true);
    aReporterMontant.setName(QStringLiteral("aReporterMontant"));
    // On the last page the totals of the summary band take over, so there is nothing to carry to a
    // further page.
    pied.setBeforePrint([](BandEvent& e) {
        const bool suite = !e.isLastPage();
        e.band().findItem(QStringLiteral("aReporter"))->setVisible(suite);
        e.band().findItem(QStringLiteral("aReporterMontant"))->setVisible(suite);
    });

    // The slip's totals, and the authorising officer's statement beside them.
    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(32);
    s.addLine(QLineF(0, 1, kLargeur, 1), 0.3);
    // The letters are part of the document's wording: the statement beside the totals refers to
    // "LIGNE A", so the slip's own total must keep that letter if the list is rearranged.
    const struct {
        const char* titre;
        const char* lettre;
        Currency montant;
    } totaux[] = {{"TOTAL DU BORDEREAU ", "A", j.totalBordereau},
                  {"TOTAL DES BORDEREAUX ANTERIEURS ", "B", j.totalAnterieurs},
                  {"TOTAL DES BORDEREAUX EMIS ", "C", j.totalEmis()},
                  {"TOTAL DES BORDEREAUX DES REJETS ", "D", j.totalRejets},
                  {"TOTAL DES BORDEREAUX ADMIS ", "E", j.totalAdmis()}};
    double y = 3;
    for (const auto& t : totaux) {
        texte(s, QString::fromUtf8(t.titre), 0, y, 90, true);
        texte(s, QString::fromLatin1(t.lettre), 92, y, 8, true, Qt::AlignHCenter);
        // These amounts come from the journal struct and not from a row, so they are formatted
        // here, with the same mask as the fields of the detail lines.
        texte(s, formatMask(t.montant, masque), xMontant - 40, y, w + 40, true, Qt::AlignRight);
        y += 5;
    }
    // The statement stands in the right margin's column, each sentence on two lines so that none
    // runs past the margin; the 11-point title has a box as tall as its letters.
    auto& paiement = texte(s, LibellePaiement(p, j.dateEdition), xSous, 2, kLargeur - xSous, true, Qt::AlignHCenter);
    paiement.setPointSize(11);
    paiement.setRect(QRectF(xSous, 2, kLargeur - xSous, 5.5));
    const double xDeclaration = xSous - 5, wDeclaration = kLargeur - xDeclaration;
    texte(s, QStringLiteral("ARRETE LE PRESENT BORDEREAU A LA SOMME"), xDeclaration, 8.5, wDeclaration);
    texte(s, QStringLiteral("FIGURANT LIGNE A."), xDeclaration, 8.5 + kLigne, wDeclaration);
    texte(s, QStringLiteral("L'ORDONNATEUR SOUSSIGNE CERTIFIE"), xDeclaration, 16, wDeclaration);
    texte(s, QStringLiteral("LE SERVICE FAIT."), xDeclaration, 16 + kLigne, wDeclaration);
    texte(s, QStringLiteral("L'ORDONNATEUR :"), xDeclaration, 24.5, 31.5, true);
    texte(s, p.etablissement.ordonnateur, xDeclaration + 32, 24.5, wDeclaration - 32);
    return r;
}

// ---- definitive liquidations on reversal mandates ----

std::vector<TLigneLiqDef> ConstruireLiquidationsDefinitives(const DataSource& source,
                                                            const TLecturesMandatement& lectures,
                                                            bool mandatsDejaEdites) {
    const Lecteur l(source);
    std::vector<TLigneLiqDef> lignes;
    // Holds the raw values of the previous row. They are kept apart from the output line, whose
    // fields may have been blanked: comparing with a blank would make a repeated value reappear on
    // every second line.
    QString rupture, fournisseur, service, compte, bordereau, mandat;
    for (int row = 0; row < l.lignes(); ++row) {
        TLigneLiqDef li;
        const QString r = l.texte(row, "RUPTURE");
        const QString f = l.texte(row, "FOURNISSEUR"), c = l.texte(row, "CODE"), a = l.texte(row, "COMPTE");
        const QString b = l.texte(row, "NO_BORDEREAU"), m = l.texte(row, "NO_MANDAT");
        // The first row opens a group even when its break key is empty; after that only a change
        // of key does.
        li.premiere = row == 0 || r != rupture;
        if (li.premiere) {
            li.fournisseur = f;
            li.service = c;
            li.compte = a;
            li.bordereauMandat = b + QStringLiteral(" - ") + m;
            // The group's amount is asked for once, with the supplier, service and account of its
            // first line. The other lines keep the default amount, which the layout leaves
            // unprinted.
            if (lectures.totalMontantExtourne) li.montantGroupe = lectures.totalMontantExtourne(f, c, a);
        } else {
            // Following lines of a group repeat only what changed.
            li.fournisseur = f == fournisseur ? QString() : f;
            li.service = c == service ? QString() : c;
            li.compte = a == compte ? QString() : a;
            // After slip 4 and mandate 17, a row with 4 and 18 shows "18", one with 5 and 18 shows
            // "5 18", and one with 4 and 17 shows nothing. The trim removes the separating space
            // when either side is blank.
            li.bordereauMandat = (b == bordereau ? QString() : b) + QLatin1Char(' ') + (m == mandat ? QString() : m);
            li.bordereauMandat = li.bordereauMandat.trimmed();
        }
        rupture = r;
        fournisseur = f;
        service = c;
        compte = a;
        bordereau = b;
        mandat = m;
        li.noMandatExt = static_cast<int>(l.entier(row, "NO_MANDAT_EXT"));
        li.refExt = l.texte(row, "REF_EXT");
        li.montantLiqDef = l.montant(row, "MONTANT_LIQ_DEF");
        // Two sources for the last column. When the mandates have already been issued, it is the
        // reversal mandate's amount less what resteExtourne returns for its number: 1000 with 300
        // returned gives 700, and without a reader the full 1000 stays. Otherwise the row already
        // holds the figure.
        if (mandatsDejaEdites) {
            li.reste = l.montant(row, "MONTANT_MANDAT_EXT") -
                       (lectures.resteExtourne ? lectures.resteExtourne(li.noMandatExt) : Currency());
        } else {
            li.reste = l.montant(row, "MONTANT_RESTANT");
        }
        lignes.push_back(li);
    }
    return lignes;
}

std::unique_ptr<report::Report> CreerEtatLiquidationsDefinitives(const std::vector<TLigneLiqDef>& lignes,
                                                                 const QDate& dateEdition,
                                                                 const TParametresMandatement& p) {
    auto r = nouvelEtat(QStringLiteral("Aperçu avant impression du mandatement"), QStringLiteral("Mandatement"), p);
    auto source = std::make_unique<TableDataSource>(
        QStringList{"GROUPE", "PREMIERE", "FOURNISSEUR", "SERVICE", "COMPTE", "MONTANT_GROUPE", "NO_MANDAT_EXT",
                    "REF_EXT", "BORD_MANDAT", "MONTANT_LIQ_DEF", "RESTE"});
    int groupe = 0;
    Currency totalLiq, totalReste;
    for (const TLigneLiqDef& li : lignes) {
        // Numbers the groups from the premiere flag, since the lines no longer carry the break
        // key. Consecutive groups therefore always have different numbers, which is what the
        // RUPTURE group needs to separate them.
        if (li.premiere) ++groupe;
        source->addRow({groupe, li.premiere ? 1 : 0, li.fournisseur, li.service, li.compte,
                        li.premiere ? montant(li.montantGroupe) : QVariant(), li.noMandatExt, li.refExt,
                        li.bordereauMandat, montant(li.montantLiqDef), montant(li.reste)});
        totalLiq += li.montantLiqDef;
        totalReste += li.reste;
    }
    r->setDataSource(std::move(source));
    ajouterBlocEtablissement(*r, p);
    const QString& masque = p.masqueMontant;

    // Columns (mm).
    const double x[] = {0, 58, 82, 108, 138, 164, 202, 236, kLargeur};
    Band& h = r->addBand(BandKind::PageHeader);
    h.setHeight(26);
    auto& titre = h.addText(QStringLiteral("LIQUIDATIONS DEFINITIVES SUR MANDAT D'EXTOURNE"), QRectF(0, 0, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    titre.setPointSize(12);
    texte(h, QStringLiteral("DATE :"), 0, 7, 30, true);
    texte(h, p.Date(dateEdition.isValid() ? dateEdition : p.dateTravail), 30, 7, 60);
    h.addLine(QLineF(0, 12, kLargeur, 12), 0.3);
    auto colonne = [&h](const QString& t, double x0, double x1) {
        auto& it = h.addMemo(t, QRectF(x0, 12.5, x1 - x0, 3 * kLigne));
        it.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        it.setBold(true);
        it.setWordWrap(true);
    };
    colonne(QStringLiteral("Fournisseur"), x[0], x[1]);
    colonne(QStringLiteral("   Imputation          exercice en cours\nService     Compte"), x[1], x[3]);
    colonne(QStringLiteral("Montant de la liquidation définitive"), x[3], x[4]);
    colonne(QStringLiteral("Numéro de mandat d'extourne"), x[4], x[5]);
    colonne(QStringLiteral("Objet du mandat d'extourne"), x[5], x[6]);
    colonne(QStringLiteral("Numéros de Bordereau, et de Mandat \n(En période d'inventaire)"), x[6], x[7]);
    colonne(QStringLiteral("Montant liquidé sur crédit d'extourne"), x[7], (x[7] + x[8]) / 2);
    colonne(QStringLiteral("Reste à extourner"), (x[7] + x[8]) / 2, x[8]);
    h.addLine(QLineF(0, 25.5, kLargeur, 25.5), 0.3);

    auto& g = r->addGroup(QStringLiteral("RUPTURE"), QStringLiteral("GROUPE"));
    // The group has no bands filled here; it serves to keep the lines of one break together on a
    // page.
    g.setKeepTogether(true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(5);
    auto& regle = d.addLine(QLineF(0, 0.2, kLargeur, 0.2), 0.1);
    regle.setName(QStringLiteral("regle"));
    champ(d, QStringLiteral("FOURNISSEUR"), x[0], 0.8, x[1] - x[0]);
    champ(d, QStringLiteral("SERVICE"), x[1], 0.8, 22, {}, Qt::AlignHCenter);
    champ(d, QStringLiteral("COMPTE"), x[2], 0.8, x[3] - x[2], {}, Qt::AlignHCenter);
    champ(d, QStringLiteral("MONTANT_GROUPE"), x[3], 0.8, x[4] - x[3] - 2, masque, Qt::AlignRight);
    champ(d, QStringLiteral("NO_MANDAT_EXT"), x[4], 0.8, x[5] - x[4], {}, Qt::AlignHCenter);
    champ(d, QStringLiteral("REF_EXT"), x[5], 0.8, x[6] - x[5]);
    champ(d, QStringLiteral("BORD_MANDAT"), x[6], 0.8, x[7] - x[6], {}, Qt::AlignHCenter);
    const double mid = (x[7] + x[8]) / 2;
    champ(d, QStringLiteral("MONTANT_LIQ_DEF"), x[7], 0.8, mid - x[7] - 2, masque, Qt::AlignRight);
    champ(d, QStringLiteral("RESTE"), mid, 0.8, x[8] - mid, masque, Qt::AlignRight);
    // The thin rule is drawn above the first line of each group only, which sets the groups apart
    // without a header band.
    d.setBeforePrint([](BandEvent& e) {
        e.band().findItem(QStringLiteral("regle"))->setVisible(e.value(QStringLiteral("PREMIERE")).toInt() == 1);
    });

    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(7);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(s, QStringLiteral("Totaux"), x[0], 1.5, 40, true);
    // The totals were added up while the table was filled, and are placed at the same edges and
    // right alignment as the two columns they close.
    texte(s, formatMask(totalLiq, masque), x[7], 1.5, mid - x[7] - 2, true, Qt::AlignRight);
    texte(s, formatMask(totalReste, masque), mid, 1.5, x[8] - mid, true, Qt::AlignRight);
    return r;
}

// ---- the document ----

void AjouterPages(report::Document& into, const report::Document& from) {
    // Numberings already used in the target are counted first, so that those of the added pages
    // start after them. With 0, 1 and 2 present, the newcomer's 0 becomes 3. Without this shift,
    // pages of two sections would appear to belong to the same page count.
    int numberings = 0;
    for (const report::Page& pg : into.pages()) numberings = std::max(numberings, pg.numbering + 1);
    // Elements refer to fonts and images by their index in their own document. These two tables
    // translate the source's indexes into the target's, and must be complete before the first page
    // is copied.
    std::vector<int> fonts;
    for (const QFont& f : from.fonts()) fonts.push_back(into.fontIndex(f));
    std::vector<int> images;
    for (const QImage& i : from.images()) images.push_back(into.addImage(i));
    for (int i = 0; i < from.pageCount(); ++i) {
        const report::Page& src = from.page(i);
        report::Page& dst = into.addPage();
        dst.number = src.number;
        dst.numbering = numberings + src.numbering;
        dst.elements = src.elements;
        for (report::Element& e : dst.elements) {
            // Only text elements have their font index translated, and a negative image index
            // means that the element has no image. The at() calls throw on an index outside the
            // source's tables instead of reading past them.
            if (e.kind == report::Element::Kind::Text) e.font = static_cast<std::int16_t>(fonts.at(static_cast<size_t>(e.font)));
            if (e.image >= 0) e.image = images.at(static_cast<size_t>(e.image));
        }
    }
}

TDocumentMandatement MettreEnPageMandatement(const DataSource& mandats, const DataSource& liquidationsDefinitives,
                                             const TParametresMandatement& p, const TLecturesMandatement& lectures,
                                             TTypeImpression choix, bool mandatsDejaEdites) {
    TDocumentMandatement doc;
    // Two separate tests and not an either-or: a choice that is neither Bordereau nor Mandats
    // passes both and prints all the sections.
    if (choix != TTypeImpression::Bordereau) {
        doc.sections.push_back(CreerEtatMandats(ConstruireMandats(mandats, p, lectures), p));
        if (liquidationsDefinitives.rowCount() > 0) {
            const Lecteur l(mandats);
            // The definitive liquidations take their date from the first mandate row. Without one
            // the date is invalid and their heading shows the working date.
            const QDate dateEdition = l.lignes() > 0 ? l.date(0, "DATE_EDITION") : QDate();
            doc.sections.push_back(CreerEtatLiquidationsDefinitives(
                ConstruireLiquidationsDefinitives(liquidationsDefinitives, lectures, mandatsDejaEdites), dateEdition, p));
        }
    }
    if (choix != TTypeImpression::Mandats) {
        // The journal closes the document: after the mandates and their definitive liquidations.
        doc.sections.push_back(CreerEtatBordereauJournal(ConstruireBordereauJournal(mandats), p));
    }
    // The rendered document is returned together with the reports it came from, because the
    // preview needs both: ImprimerDocumentBordereau passes on the principal report and the joined
    // pages.
    doc.document = assembler(doc.sections);
    return doc;
}

// ---- printing a slip ----

TDocumentMandatement MettreEnPageBordereau(TdmMandatement& dm, const TParametresMandatement& p, TTypeImpression type,
                                           bool mandatsDejaEdites) {
    // The two queries belong to dm and are opened as dm has prepared them; no parameter is set
    // here. They must therefore already point to the slip wanted.
    db::Query& mandats = dm.tqEditionMandats();
    db::Query& definitives = dm.tqEditionLiqDef();
    mandats.Open();
    definitives.Open();
    const report::DatasetSource sourceMandats(mandats);
    const report::DatasetSource sourceDefinitives(definitives);
    TLecturesMandatement lectures;
    // Adapts the out-parameters of CalculerRappelAnterieur to the pair that ConstruireMandats
    // expects. Like the two readers below, it captures dm by reference and is used only during
    // this call.
    lectures.rappelAnterieur = [&dm](int numero, std::int64_t service, std::int64_t compte) {
        Currency montant;
        int pieces = 0;
        dm.CalculerRappelAnterieur(numero, service, compte, montant, pieces);
        return std::pair{montant, pieces};
    };
    lectures.totalMontantExtourne = [&dm](const QString& f, const QString& c, const QString& a) {
        return dm.GetTotalMontantExtourne(f, c, a);
    };
    lectures.resteExtourne = [&dm](int numero) { return dm.GetResteExtourne(numero); };
    // Every line is computed before the sections are built: the rows may close afterwards.
    TDocumentMandatement doc =
        MettreEnPageMandatement(sourceMandats, sourceDefinitives, p, lectures, type, mandatsDejaEdites);
    mandats.Close();
    definitives.Close();
    return doc;
}

TResultatImpression ImprimerDocumentBordereau(TdmMandatement& dm, std::int64_t bordereauId, TTypeImpression type,
                                              const TParametresMandatement& p, const TApercuMandatement& apercu) {
    // The layout runs inside the callback because dm decides when it is called and tells it
    // whether the mandates were already issued. The callback's result tells dm whether the
    // document was really printed.
    return dm.ImprimerBordereau(bordereauId, type, [&](bool mandatsDejaEdites) {
        TDocumentMandatement doc = MettreEnPageBordereau(dm, p, type, mandatsDejaEdites);
        bool imprime = false;
        // The flag is a local that is returned as soon as apercu comes back, so the preview must
        // block until the user has finished. Closing it without printing leaves the flag false.
        // The connection must be made before apercu is called, or the signal would be missed.
        QObject::connect(&doc.Principal(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
        apercu(doc.Principal(), doc.document);
        return imprime;
    });
}

}  // namespace qor::pilvo::mandating
