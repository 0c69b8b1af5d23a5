#include "pilvo/orders/order_documents.h"

#include <QDateTime>
#include <QFont>
#include <map>
#include <set>

#include "pilvo/orders/reduction_slips.h"
#include "pilvo/orders/revenue_slips.h"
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
    QDate date(int row, const char* nom) const {
        const int c = s_.columnIndex(T::fromLatin1(nom));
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

constexpr double kLargeur = 297.0 - 2 * 6.35;
constexpr double kLigne = 3.6;

const QString kFinSingulier = QStringLiteral(
    " RENDU EXECUTOIRE CONFORMEMENT AUX DISPOSITIONS DE L'ARTICLE L 252A DU LIVRE DES PROCEDURES FISCALES ET DE "
    "L'ARTICLE R 421-68 DU CODE DE L'EDUCATION");
const QString kFinPluriel = QStringLiteral(
    " RENDUS EXECUTOIRES CONFORMEMENT AUX DISPOSITIONS DE L'ARTICLE L 252A DU LIVRE DES PROCEDURES FISCALES ET DE "
    "L'ARTICLE R 421-68 DU CODE DE L'EDUCATION");

// The reversal family prints as the reduction family does, but for its titles.
bool reduction(TFamilleOrdres f) { return f != TFamilleOrdres::Recette; }
bool reversement(TFamilleOrdres f) { return f == TFamilleOrdres::Reversement; }

std::unique_ptr<report::Report> nouvelEtat(TFamilleOrdres f, const TParametresMandatement& p) {
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(reversement(f) ? T("Aperçu avant impression des documents de reversement")
                : reduction(f) ? T("Aperçu avant impression des documents des réductions de recettes")
                               : T("Aperçu avant impression des documents de recettes"));
    r->setDocumentName(reversement(f) ? T("Documents de reversement")
                       : reduction(f) ? T("Documents de reductions de recettes")
                                      : T("Documents des recettes"));
    QFont font(T("Arial"));
    font.setPointSizeF(8);
    r->setDefaultFont(font);
    r->setPrintDate(p.dateTravail);
    return r;
}

report::TextItem& texte(Band& b, const QString& t, double x, double y, double w, bool gras = false,
                        Qt::Alignment a = Qt::AlignLeft) {
    auto& it = b.addText(t, QRectF(x, y, w, kLigne));
    it.setAlignment(a | Qt::AlignTop);
    if (gras) it.setBold(true);
    return it;
}

report::FieldItem& champ(Band& b, const char* colonne, double x, double y, double w, const QString& format = {},
                         Qt::Alignment a = Qt::AlignLeft) {
    auto& it = b.addField(T::fromLatin1(colonne), QRectF(x, y, w, kLigne), format);
    it.setAlignment(a | Qt::AlignTop);
    return it;
}

// The establishment block at the top of every page; the statements of a reduction slip spell its
// labels in lower case.
double blocEtablissement(Band& b, TFamilleOrdres f, const TParametresMandatement& p, bool etat) {
    const mandating::TBlocEtablissement& e = p.etablissement;
    const bool minuscules = etat && reduction(f);
    const double c2 = 38, d = 150, d2 = 200;
    texte(b, minuscules ? T("Ministère : ") : T("MINISTERE :"), 0, 0, 36, true);
    texte(b, reduction(f) ? T(" ") + e.ministere : e.ministere, c2, 0, 110);
    texte(b, minuscules ? T("Académie :") : T("ACADEMIE  :"), 0, 4, 36, true);
    texte(b, e.academie, c2, 4, 110);
    texte(b, minuscules ? T("Exercice :") : T("EXERCICE  :"), 0, 8, 36, true);
    texte(b, QString::number(p.exercice), c2, 8, 110);
    texte(b, minuscules ? T("Etablissement : ") : T("ETABLISSEMENT :"), 0, 12, 36, true);
    texte(b, e.code, c2, 12, 110, true);
    texte(b, e.nom, c2, 16, 110);
    const QStringList adresse = e.LignesAdresse();
    for (int i = 0; i < adresse.size(); ++i) texte(b, adresse.at(i), c2, 20 + 4 * i, 110);
    texte(b, e.typeCollectivite + T(" : ") + e.collectivite, d, 0, kLargeur - d, true);
    texte(b, T("ORDONNATEUR :"), d, 4, 48, true);
    texte(b, e.ordonnateur, d2, 4, kLargeur - d2);
    texte(b, T("COMPTABLE ASSIGNATAIRE :"), d, 8, 48, true);
    texte(b, e.comptable, d2, 8, kLargeur - d2);
    texte(b, T("PAGE :"), d, 12, 48, true);
    b.addSystem(report::SystemValue::PageNumber, QRectF(d2, 12, 20, kLigne)).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!e.supportCode.isEmpty()) {
        texte(b, T("Etablissement support :"), d, 16, 48, true);
        texte(b, e.supportCode + QLatin1Char(' ') + e.supportNom, d2, 16, kLargeur - d2);
        texte(b, e.supportLieu, d2, 20, kLargeur - d2);
    }
    b.addLine(QLineF(0, 32, kLargeur, 32), 0.3);
    return 33;
}

QVariant m(Currency c) { return QVariant::fromValue(c); }

QString imputation(const QString& service, const QString& compte) {
    return service.trimmed() + T(" - ") + compte.trimmed();
}

std::shared_ptr<report::Document> assembler(const std::vector<std::unique_ptr<report::Report>>& sections) {
    auto doc = std::make_shared<report::Document>();
    for (const auto& s : sections) {
        const auto d = s->render();
        if (doc->pageCount() == 0 && doc->title.isEmpty()) {
            doc->pageSetup = d->pageSetup;
            doc->title = d->title;
            doc->documentName = d->documentName;
        }
        mandating::AjouterPages(*doc, *d);
    }
    return doc;
}

}  // namespace

// ---- rules ----

bool OrdresExecutoires(const TParametresMandatement& p, const QDate& dateEditionBordereau) {
    return p.exerciceCourant || (dateEditionBordereau.isValid() && dateEditionBordereau.year() <= p.exercice);
}

QString TitreOrdre(TFamilleOrdres famille, bool executoire) {
    if (reversement(famille)) return T("ORDRE DE REVERSEMENT EXECUTOIRE");
    if (reduction(famille)) return T("ORDRE D'ANNULATION - REDUCTION DE RECETTES");
    return executoire ? T("ORDRE DE RECETTES EXECUTOIRE") : T("ORDRE DE RECETTES");
}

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
        if (reduction(famille)) {
            li.commentaire = l.texte(row, "COLUMN17");
        } else {
            const QString o = l.texte(row, "COLUMN17").toUpper();
            li.surExtourne = o == T("X") || o == T("T");
            li.commentaire = l.texte(row, "COLUMN18");
        }
        if (row == 0) {
            b.noBordereau = li.noBordereau;
            b.dateEdition = li.emission;
            b.totalRejets = l.montant(row, "COLUMN13");
            b.piecesRejets = static_cast<int>(l.entier(row, "COLUMN14"));
            b.totalAnterieurs = l.montant(row, "COLUMN15");
            b.piecesAnterieurs = static_cast<int>(l.entier(row, "COLUMN16"));
            b.premier = b.dernier = li.noOrdre;
        }
        b.premier = std::min(b.premier, li.noOrdre);
        b.dernier = std::max(b.dernier, li.noOrdre);
        b.totalBordereau += li.montant;
        b.piecesBordereau += li.pieces;
        b.lignes.push_back(std::move(li));
    }
    b.executoire = OrdresExecutoires(p, b.dateEdition);
    return b;
}

std::vector<TEtatRecapitulatif> ConstruireEtatsMemoires(const DataSource& rows, TFamilleOrdres famille) {
    const Lecteur l(rows);
    std::vector<TEtatRecapitulatif> etats;
    std::set<QString> comptees;
    TLigneEtat precedente;
    for (int row = 0; row < l.lignes(); ++row) {
        const int ordre = static_cast<int>(l.entier(row, "COLUMN1"));
        if (etats.empty() || etats.back().noOrdre != ordre) {
            etats.push_back({ordre, {}, Currency()});
            comptees.clear();
            precedente = TLigneEtat();
        }
        TEtatRecapitulatif& e = etats.back();
        TLigneEtat li;
        li.noOrdre = ordre;
        li.numero = l.texte(row, "COLUMN2");
        const long long second = l.entier(row, "COLUMN3");
        if (reduction(famille) && !l.texte(row, "COLUMN3").isEmpty() && second != -1)
            li.numero += T(" - ") + QString::number(second);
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
        // A mémoire listing several services counts once.
        if (reduction(famille) || comptees.insert(li.numero).second) e.total += li.montant;
        TLigneEtat imprimee = li;
        if (!e.lignes.empty() && !reduction(famille)) {
            if (li.numero == precedente.numero) imprimee.numero.clear();
            if (li.service == precedente.service) imprimee.service.clear();
            if (li.compte == precedente.compte) imprimee.compte.clear();
            if (li.tiers == precedente.tiers) imprimee.tiers.clear();
            if (li.reference == precedente.reference) imprimee.reference.clear();
            if (li.numero == precedente.numero && li.montant == precedente.montant) imprimee.montant = Currency();
        }
        precedente = li;
        e.lignes.push_back(std::move(imprimee));
    }
    return etats;
}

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

std::vector<TLigneRecetteDefinitive> ConstruireRecettesDefinitives(const DataSource& rows, bool reedition,
                                                                   const std::function<Currency(int)>& realise) {
    const Lecteur l(rows);
    std::vector<TLigneRecetteDefinitive> lignes;
    QString rupture;
    for (int row = 0; row < l.lignes(); ++row) {
        TLigneRecetteDefinitive li;
        const QString r = l.texte(row, "RUPTURE");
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
        li.reste = reedition && realise ? l.montant(row, "MONTANT_REC_EXT") - realise(li.noOrdreExt)
                                        : l.montant(row, "MONTANT_RESTANT");
        lignes.push_back(std::move(li));
    }
    return lignes;
}

// ---- sections ----

namespace {

std::unique_ptr<report::Report> etatOrdres(const TBordereauOrdres& b, const TParametresMandatement& p) {
    auto r = nouvelEtat(b.famille, p);
    auto source = std::make_unique<TableDataSource>(QStringList{"DEBITEUR", "EMISSION", "BORDEREAU", "ORDRE",
                                                                "REFERENCE", "IMPUTATION", "MONTANT", "OBSERVATIONS",
                                                                "PIECES", "EXTOURNE"});
    for (const TLigneOrdre& li : b.lignes)
        source->addRow({li.debiteur, p.Date(li.emission), li.noBordereau, li.noOrdre, li.reference, li.imputation,
                        m(li.montant), li.commentaire, T("Pièce jointe : %1").arg(li.pieces),
                        li.chorus                                ? T("Ce créancier utilise Chorus Pro")
                        : li.surExtourne && !reduction(b.famille) ? T("Sur prévision d'extourne")
                                                                  : QString()});
    r->setDataSource(std::move(source));
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, b.famille, p, false);
    h.setHeight(y + 20);
    auto& titre = h.addText(TitreOrdre(b.famille, b.executoire), QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    titre.setPointSize(12);
    const double t = y + 9;
    texte(h, T("REFERENCES DU DEBITEUR"), 0, t, 70, true);
    texte(h, T("REFERENCES DU TITRE"), 72, t, 120, true, Qt::AlignHCenter);
    const char* const tetes[] = {"EXERCICE ORIGINE", "DATE EMISSION", "N° BORD.", "N° ORDRE", "REFERENCE"};
    for (int i = 0; i < 5; ++i) texte(h, T::fromUtf8(tetes[i]), 72 + 24.0 * i, t + 4, 24, true);
    texte(h, T("IMPUTATION"), 192, t, 30, true);
    texte(h, T("SOMME DUE"), 222, t, 25, true, Qt::AlignRight);
    texte(h, T("OBSERVATIONS"), 250, t, kLargeur - 250, true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(120);
    d.setBeforePrint([](BandEvent&) {});
    champ(d, "DEBITEUR", 0, 2, 70);
    texte(d, QString::number(p.exercice), 72, 2, 24);
    champ(d, "EMISSION", 96, 2, 24);
    champ(d, "BORDEREAU", 120, 2, 24);
    champ(d, "ORDRE", 144, 2, 24);
    champ(d, "REFERENCE", 168, 2, 24);
    champ(d, "IMPUTATION", 192, 2, 30);
    champ(d, "MONTANT", 222, 2, 25, p.masqueMontant, Qt::AlignRight);
    champ(d, "OBSERVATIONS", 250, 2, kLargeur - 250);
    champ(d, "PIECES", 0, 10, 70);
    champ(d, "EXTOURNE", 72, 10, 100).setBold(true);
    // One page per order and imputation.
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.setHeight(1);
    return r;
}

std::unique_ptr<report::Report> etatBordereau(const TBordereauOrdres& b, const TParametresMandatement& p) {
    auto r = nouvelEtat(b.famille, p);
    const bool red = reduction(b.famille);
    auto source = std::make_unique<TableDataSource>(QStringList{"EXERCICE", "BORDEREAU", "ORDRE", "DATE", "DEBITEUR",
                                                                "REFERENCE", "IMPUTATION", "PIECES", "MONTANT"});
    for (const TLigneOrdre& li : b.lignes)
        source->addRow({p.exercice, li.noBordereau, li.noOrdre, p.Date(li.emission), li.debiteur, li.reference,
                        li.imputation, li.pieces, m(li.montant)});
    r->setDataSource(std::move(source));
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
    const double xs[] = {0, 20, 36, 52, 72, 140, 180, 215, 232};
    const char* const tetes[] = {"EX. ORIGINE", "N° BORD.", "N° ORDRE", "DATE", "REFERENCES DES DEBITEURS",
                                 red ? "OBJET" : "REFERENCE", "IMPUTATION", "NB P.J.", "SOMMES A RECOUVRER"};
    for (int i = 0; i < 9; ++i) texte(h, T::fromUtf8(tetes[i]), xs[i], y + 10, (i < 8 ? xs[i + 1] : kLargeur) - xs[i], true);
    if (red && !reversement(b.famille)) texte(h, T("(PIECES JUSTIFICATIVES)"), xs[5], y + 14, 40, true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"EXERCICE", "BORDEREAU", "ORDRE", "DATE", "DEBITEUR", "REFERENCE", "IMPUTATION", "PIECES"};
    for (int i = 0; i < 8; ++i) champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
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
        texte(s, T("L'ORDONNATEUR :"), 150, ys + 16, 30, true);
        texte(s, p.etablissement.ordonnateur, 182, ys + 16, kLargeur - 182);
    } else {
        texte(s, T("L'ORDONNATEUR : ") + p.etablissement.ordonnateur, 150, ys + 16, kLargeur - 150, true);
    }
    return r;
}

std::unique_ptr<report::Report> etatRecap(const std::vector<TEtatRecapitulatif>& etats, TFamilleOrdres f, bool memoires,
                                          const TParametresMandatement& p) {
    auto r = nouvelEtat(f, p);
    const bool red = reduction(f);
    auto source = std::make_unique<TableDataSource>(QStringList{"ORDRE", "NUMERO", "SERVICE", "COMPTE", "TIERS",
                                                                "REFERENCE", "MONTANT", "PRESTATION", "TOTAL"});
    for (const TEtatRecapitulatif& e : etats)
        for (const TLigneEtat& li : e.lignes) {
            QString detail = memoires ? li.reference : li.commentaire;
            if (li.avecPrestation)
                detail += T("  Prestation : ") + li.prestation + T("  Nombre : ") + li.nombre + T("  Prix Unitaire : ") +
                          formatMask(li.prixUnitaire, p.masqueMontant) + T("  Montant : ") +
                          formatMask(li.montantPrestation, p.masqueMontant);
            const bool blanc = li.numero.isEmpty() && li.montant.isZero();
            source->addRow({e.noOrdre, li.numero, li.service, li.compte, li.tiers, detail,
                            blanc ? QVariant() : m(red ? -li.montant.abs() : li.montant),
                            memoires && !red ? formatMask(e.total, T("#.00")) : formatMask(red ? -e.total.abs() : e.total, p.masqueMontant)});
        }
    r->setDataSource(std::move(source));
    report::Group& g = r->addGroup(T("ordre"), T("ORDRE"));
    g.setNewPage(true);
    g.setResetPageNumbers(false);
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, f, p, true);
    h.setHeight(y + 2);
    QString titre;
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
    for (int i = 0; i < 6; ++i) texte(gh, tetes.at(i), xs[i], 6, (i < 5 ? xs[i + 1] : kLargeur) - xs[i], true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"NUMERO", "SERVICE", "COMPTE", "TIERS", "REFERENCE"};
    for (int i = 0; i < 5; ++i) champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
    champ(d, "MONTANT", xs[5], 0.5, kLargeur - xs[5], p.masqueMontant, Qt::AlignRight);
    Band& gf = g.footer();
    gf.setHeight(6);
    gf.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(gf, T("TOTAL"), xs[4], 1.5, 40, true);
    champ(gf, "TOTAL", xs[5], 1.5, kLargeur - xs[5], {}, Qt::AlignRight).setBold(true);
    return r;
}

std::unique_ptr<report::Report> etatDefinitives(const std::vector<TLigneRecetteDefinitive>& lignes,
                                                const TParametresMandatement& p) {
    auto r = nouvelEtat(TFamilleOrdres::Recette, p);
    auto source = std::make_unique<TableDataSource>(QStringList{"DEBITEUR", "SERVICE", "COMPTE", "DEFINITIF", "NO_EXT",
                                                                "REF_EXT", "BORD_ORDRE", "SUR_EXTOURNE", "RESTE"});
    Currency totalExtourne, totalReste;
    for (const TLigneRecetteDefinitive& li : lignes) {
        source->addRow({li.debiteur, li.service, li.compte, m(li.montantDefinitif), li.noOrdreExt, li.refExt,
                        li.bordereauOrdre, m(li.montantSurExtourne), m(li.reste)});
        totalExtourne += li.montantSurExtourne;
        totalReste += li.reste;
    }
    r->setDataSource(std::move(source));
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, TFamilleOrdres::Recette, p, true);
    h.setHeight(y + 18);
    auto& titre = h.addText(T("RECETTES DEFINITIVES SUR ORDRE DE RECETTES D'EXTOURNE"), QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    const double xs[] = {0, 50, 70, 90, 120, 145, 195, 225, 252};
    texte(h, T("Débiteur"), xs[0], y + 9, 48, true);
    texte(h, T("   Imputation          exercice en cours"), xs[1], y + 9, 40, true);
    texte(h, T("Service     Compte"), xs[1], y + 13, 40, true);
    texte(h, T("Montant de la recette définitive"), xs[3], y + 9, 30, true);
    texte(h, T("Numéro de l'ordre d'extourne"), xs[4], y + 9, 25, true);
    texte(h, T("Objet de l'ordre de recette d'extourne"), xs[5], y + 9, 50, true);
    texte(h, T("Numéros de Bordereau, et d'ordre"), xs[6], y + 9, 30, true);
    texte(h, T("(En période d'inventaire)"), xs[6], y + 13, 30, true);
    texte(h, T("Montant liquidé sur prévision d'extourne"), xs[7], y + 9, 27, true);
    texte(h, T("Reste à extourner"), xs[8], y + 9, kLargeur - xs[8], true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"DEBITEUR", "SERVICE", "COMPTE"};
    for (int i = 0; i < 3; ++i) champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
    champ(d, "DEFINITIF", xs[3], 0.5, 28, p.masqueMontant, Qt::AlignRight);
    champ(d, "NO_EXT", xs[4], 0.5, 24);
    champ(d, "REF_EXT", xs[5], 0.5, 48);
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
        const QString avoir = l.texte(row, "NO_FACTURE");
        li.reference = avoir.isEmpty() ? l.texte(row, "REFERENCE") : l.texte(row, "REFERENCE") + T(" / ") + avoir;
        li.pieces = static_cast<int>(l.entier(row, "NB_PIECES"));
        li.chorus = l.texte(row, "DEMATERIALISE").toUpper() == T("O");
        li.commentaire = l.texte(row, "COMMENTAIRE");
        if (row == 0) {
            b.noBordereau = li.noBordereau;
            b.dateEdition = li.emission;
            b.totalRejets = l.montant(row, "TOTAL_REJETS");
            b.piecesRejets = static_cast<int>(l.entier(row, "TOTAL_NB_PIECES_REJETS"));
            b.totalAnterieurs = l.montant(row, "TOTAL_ANTERIEURS");
            b.piecesAnterieurs = static_cast<int>(l.entier(row, "TOTAL_NB_PIECES_ANTERIEURS"));
            b.premier = b.dernier = li.noOrdre;
        }
        b.premier = std::min(b.premier, li.noOrdre);
        b.dernier = std::max(b.dernier, li.noOrdre);
        b.totalBordereau += li.montant;
        b.piecesBordereau += li.pieces;
        b.lignes.push_back(std::move(li));
    }
    return b;
}

TDocumentOrdres MettreEnPageBordereau(const TBordereauOrdres& b, const TParametresMandatement& p) {
    TDocumentOrdres doc;
    doc.sections.push_back(etatOrdres(b, p));
    doc.sections.push_back(etatBordereau(b, p));
    doc.document = assembler(doc.sections);
    return doc;
}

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

TDocumentOrdres MettreEnPageBordereauRecettes(TdmBordereauxRecette& dm, std::int64_t bordereauId,
                                              const TParametresMandatement& p, bool reedition) {
    dm.PreparerEditionBordereau(bordereauId);
    db::Query* qs[] = {&dm.tqEditionOrdre, &dm.tqEditionEtatRecap, &dm.tqEditionEtatRecapConv, &dm.tqEditionRecDef};
    for (db::Query* q : qs) q->Open();
    const report::DatasetSource o(dm.tqEditionOrdre), me(dm.tqEditionEtatRecap), ex(dm.tqEditionEtatRecapConv),
        de(dm.tqEditionRecDef);
    TDocumentOrdres doc = MettreEnPageOrdres(TFamilleOrdres::Recette, o, me, ex, &de, p, reedition,
                                             [&dm](int numero) { return dm.ResteExtourne(numero); });
    for (db::Query* q : qs) q->Close();
    return doc;
}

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

TListeOrdres ConstruireListeOrdres(const DataSource& rows, TFamilleOrdres famille) {
    const Lecteur l(rows);
    TListeOrdres liste;
    for (int row = 0; row < l.lignes(); ++row) {
        TListeOrdres::Ligne li;
        li.noBordereau = static_cast<int>(l.entier(row, "COLUMN3"));
        li.noOrdre = static_cast<int>(l.entier(row, "COLUMN4"));
        li.service = l.texte(row, "COLUMN5");
        li.compte = l.texte(row, "COLUMN8");
        li.debiteur = l.texte(row, "COLUMN9");
        li.montant = l.montant(row, "COLUMN10");
        li.rejete = l.entier(row, reduction(famille) ? "COLUMN14" : "COLUMN18") >= 1;
        if (!li.rejete) liste.total += li.montant;
        liste.lignes.push_back(std::move(li));
    }
    return liste;
}

std::unique_ptr<report::Report> CreerListeOrdres(const TListeOrdres& liste, TFamilleOrdres famille,
                                                 const QString& ligneCritere, const TParametresMandatement& p) {
    auto r = nouvelEtat(famille, p);
    r->setDocumentName(reversement(famille) ? T("Liste des ordres de reversement")
                       : reduction(famille) ? T("Liste des ordres de reductions de recettes")
                                            : T("Liste des ordres de recettes"));
    auto source = std::make_unique<TableDataSource>(
        QStringList{"REJET", "BORDEREAU", "ORDRE", "SERVICE", "COMPTE", "DEBITEUR", "MONTANT"});
    for (const TListeOrdres::Ligne& li : liste.lignes)
        source->addRow({li.rejete ? T("R") : QString(), li.noBordereau, li.noOrdre, li.service, li.compte, li.debiteur,
                        m(li.montant)});
    r->setDataSource(std::move(source));
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, famille, p, false);
    h.setHeight(y + 16);
    auto& titre = h.addText(reversement(famille) ? T("LISTE DES ORDRES DE REVERSEMENTS")
                            : reduction(famille) ? T("LISTE DES ORDRES DE REDUCTIONS DE RECETTES")
                                                 : T("LISTE DES ORDRES DE RECETTES"),
                            QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    texte(h, ligneCritere, 0, y + 6, kLargeur);
    const double xs[] = {0, 10, 35, 60, 85, 115, 230};
    const char* const tetes[] = {"Rejet", "Bordereau", "Ordre", "Service", "Compte", "Débiteur", "Montant"};
    for (int i = 0; i < 7; ++i)
        texte(h, T::fromUtf8(tetes[i]), xs[i], y + 11, (i < 6 ? xs[i + 1] : kLargeur) - xs[i], true,
              i == 6 ? Qt::AlignRight : Qt::AlignLeft);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"REJET", "BORDEREAU", "ORDRE", "SERVICE", "COMPTE", "DEBITEUR"};
    for (int i = 0; i < 6; ++i) champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
    champ(d, "MONTANT", xs[6], 0.5, kLargeur - xs[6], p.masqueMontant, Qt::AlignRight);
    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(7);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(s, T("Total (hors ordres rejetés)"), xs[5], 1.5, 80, true);
    texte(s, formatMask(liste.total, p.masqueMontant), xs[6], 1.5, kLargeur - xs[6], true, Qt::AlignRight);
    return r;
}

TListeMarcheReversements ConstruireListeMarcheReversements(const DataSource& rows) {
    const Lecteur l(rows);
    TListeMarcheReversements liste;
    for (int row = 0; row < l.lignes(); ++row) {
        TListeMarcheReversements::Ligne li;
        li.noBordereau = static_cast<int>(l.entier(row, "NO_BORDEREAU"));
        li.noOrdre = static_cast<int>(l.entier(row, "NO_ORDRE"));
        li.service = l.texte(row, "CODESERVICE");
        li.compte = l.texte(row, "COMPTE");
        li.debiteur = l.texte(row, "DEBITEUR");
        const QString c = l.texte(row, "CATEGORIE");
        li.categorie = c == T("F") ? T("Fournitures") : c == T("S") ? T("Services") : c == T("T") ? T("Travaux") : QString();
        li.rubrique = l.texte(row, "CODERUBRIQUE") + T(" ") + l.texte(row, "LIBELLERUBRIQUE");
        li.procedure = l.texte(row, "LIBELLE_ABREGE");
        li.epa = l.texte(row, "EPCP");
        li.montant = l.montant(row, "MontantMarche");
        li.rejete = l.entier(row, "REJET_ID") != 0;
        if (!li.rejete) liste.total += li.montant;
        liste.lignes.push_back(std::move(li));
    }
    return liste;
}

std::unique_ptr<report::Report> CreerListeMarcheReversements(const TListeMarcheReversements& liste,
                                                             const QString& ligneCritere, bool avecBordereau,
                                                             const TParametresMandatement& p) {
    auto r = nouvelEtat(TFamilleOrdres::Reversement, p);
    r->setTitle(T("Aperçu avant impression des affectations des reversements à la nomenclature des marchés"));
    r->setDocumentName(T("Ordres de reversement - affectations de marches"));
    auto source = std::make_unique<TableDataSource>(QStringList{"BORDEREAU", "ORDRE", "SERVICE", "COMPTE", "DEBITEUR",
                                                                "REJET", "CATEGORIE", "RUBRIQUE", "PROCEDURE", "EPA",
                                                                "MONTANT"});
    for (const TListeMarcheReversements::Ligne& li : liste.lignes) {
        const QString montant = formatMask(li.montant, p.masqueMontant);
        source->addRow({li.noBordereau, li.noOrdre, li.service, li.compte, li.debiteur,
                        li.rejete && !avecBordereau ? T("X") : QString(), li.categorie, li.rubrique, li.procedure, li.epa,
                        li.rejete && !avecBordereau ? T("( ") + montant + T(" )") : montant});
    }
    r->setDataSource(std::move(source));
    Band& h = r->addBand(BandKind::PageHeader);
    const double y = blocEtablissement(h, TFamilleOrdres::Reversement, p, false);
    h.setHeight(y + 16);
    auto& titre = h.addText(T("AFFECTATION DES REVERSEMENTS A LA NOMENCLATURE DES MARCHES"), QRectF(0, y + 1, kLargeur, 6));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    texte(h, T("Le ") + p.Date(p.dateTravail), 230, y + 1, kLargeur - 230);
    texte(h, ligneCritere, 0, y + 6, kLargeur);
    const double xs[] = {0, 14, 28, 44, 62, 112, 120, 145, 200, 225, 240};
    const char* const tetes[] = {"N° Bord", "N° Ordre", "SERVICE",   "COMPTE", "DEBITEUR", "R.",
                                 "CATEGORIE", "RUBRIQUE", "PROCEDURE", "EPA",    "MONTANT"};
    for (int i = 0; i < 11; ++i) {
        if (i == 5 && avecBordereau) continue;
        texte(h, T::fromUtf8(tetes[i]), xs[i], y + 11, (i < 10 ? xs[i + 1] : kLargeur) - xs[i], true,
              i == 10 ? Qt::AlignRight : Qt::AlignLeft);
    }
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4.5);
    const char* const cols[] = {"BORDEREAU", "ORDRE", "SERVICE", "COMPTE", "DEBITEUR", "REJET",
                                "CATEGORIE", "RUBRIQUE", "PROCEDURE", "EPA"};
    for (int i = 0; i < 10; ++i)
        if (i != 5 || !avecBordereau) champ(d, cols[i], xs[i], 0.5, xs[i + 1] - xs[i] - 1);
    champ(d, "MONTANT", xs[10], 0.5, kLargeur - xs[10], {}, Qt::AlignRight);
    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(7);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(s, T("TOTAL"), xs[8], 1.5, 40, true);
    texte(s, formatMask(liste.total, p.masqueMontant), xs[10], 1.5, kLargeur - xs[10], true, Qt::AlignRight);
    return r;
}

}  // namespace qor::pilvo::orders
