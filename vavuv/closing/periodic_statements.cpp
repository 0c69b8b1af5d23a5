/*
 * Builds its queries from the table and column names of a side, so that receipts and expenses
 * share the same code. The joins go from a document through its operation to its day, and the
 * day's period column decides which period a line belongs to. EditerReleves reads the chosen lines
 * into a table and lays out one page group per nature, while ConstruireArbre and
 * DefinirRequeteGrilleVisu fill the history's tree and grid. The cash office comes from regie_,
 * which filters all of these reads.
 */
#include "vavuv/closing/periodic_statements.h"

#include <QFont>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"

namespace qor::vavuv::closing {

namespace {

QString L(const char* t) { return QString::fromUtf8(t); }
QString N(const char* t) { return QString::fromLatin1(t); }
QString dateHeure(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

const NomsCote kRecettes{"PERIODES_RECETTES",       "PERIODE_RECETTE_ID", "RECETTES_REGIES",
                         "RECETTE_REGIE_ID",        "LIGNES_RECETTES_REGIES", "RECETTE_VAVUV_ID",
                         "NATURES_RECETTES_REGIES", "NATURE_RECETTE_VAVUV_ID", "DATE_RECETTE",
                         "REGIES_RECETTES"};
// The values are matched to NomsCote by position, so their order matters. Here the document's key
// and the line's link to it have the same name, whereas on the receipts side L.RECETTE_VAVUV_ID
// joins D.RECETTE_REGIE_ID.
const NomsCote kAvances{"PERIODES_AVANCES",        "PERIODE_AVANCE_ID", "DEPENSES_REGIES",
                        "DEPENSE_VAVUV_ID",        "LIGNES_DEPENSES_REGIES", "DEPENSE_VAVUV_ID",
                        "NATURES_DEPENSES_REGIES", "NATURE_DEPENSE_VAVUV_ID", "DATE_DEPENSE",
                        "REGIES_AVANCES"};

// The documents of the side on the days of the cash office (D, O, J), their lines (L) and natures (N).
QString depuisLignes(const NomsCote& n) {
    // All joins are inner, so a document line without a nature, or a document without a day, drops
    // out of the lists and sums alike. %6 is used twice because the nature key has the same name
    // in the lines and in the natures.
    return QStringLiteral(" FROM %1 D JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID"
                          " JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID"
                          " JOIN %2 L ON L.%3 = D.%4 JOIN %5 N ON N.%6 = L.%6")
        .arg(N(n.documents), N(n.lignes), N(n.lienLigne), N(n.cleDocument), N(n.natures), N(n.cleNature));
}

}  // namespace

// Any value other than cpAvances means receipts; EditerReleves makes the same test, so the names
// and the texts of a statement cannot come from different sides.
const NomsCote& Noms(int cote) { return cote == cpAvances ? kAvances : kRecettes; }

QString LibelleNoeud(const TNoeudReleves& n) {
    return L("N° ") + QString::number(n.numero) + QStringLiteral(" du ") + dateHeure(n.date);
}

// Each public reader starts with this, except DateDebutPeriode, which leaves it to its caller.
// EditerReleves therefore does not refresh again between reading the lines and reading the start
// date.
void TdmRelevesPeriodiques::instantane() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
}

// The returned text and the values added to v belong to the same statement: :PERIODE is bound only
// when the text contains it. A caller may append further conditions, since a WHERE clause is
// already open.
QString TdmRelevesPeriodiques::filtreJours(int cote, std::int64_t periode, db::NamedValues& v) const {
    v.push_back({QStringLiteral("REGIE"), regie_.VAVUV_ID});
    const QString cle = QStringLiteral("J.") + N(Noms(cote).clePeriode);
    // A day not yet attached to a period has a null key, so the annual case leaves it out.
    if (periode == kToutesPeriodes) return QStringLiteral(" WHERE J.VAVUV_ID = :REGIE AND ") + cle + QStringLiteral(" IS NOT NULL");
    v.push_back({QStringLiteral("PERIODE"), periode});
    return QStringLiteral(" WHERE J.VAVUV_ID = :REGIE AND ") + cle + QStringLiteral(" = :PERIODE");
}

std::vector<TLigneNature> TdmRelevesPeriodiques::ListerNatures(int cote, std::int64_t periode) {
    instantane();
    db::NamedValues v;
    // The joins give one row per document line; DISTINCT brings them back to one per nature.
    // Sorting by 1 sorts by the nature's key.
    const QString sql = QStringLiteral("SELECT DISTINCT N.%1, N.CODE, N.LIBELLE").arg(N(Noms(cote).cleNature)) +
                        depuisLignes(Noms(cote)) + filtreJours(cote, periode, v) + QStringLiteral(" ORDER BY 1");
    std::vector<TLigneNature> r;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed(), false});
    return r;
}

std::optional<QDateTime> TdmRelevesPeriodiques::DateDebutPeriode(int cote, std::int64_t periode) {
    const NomsCote& n = Noms(cote);
    auto p = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NUMERO_PERIODE, DATE_PERIODE FROM %1 WHERE %2 = :P AND VAVUV_ID = :R")
                                   .arg(N(n.periodes), N(n.clePeriode)),
                               {{QStringLiteral("P"), periode}, {QStringLiteral("R"), regie_.VAVUV_ID}});
    if (p->IsEmpty()) return std::nullopt;
    const int numero = p->Fields(0).AsInteger();
    const QDateTime date = p->Fields(1).AsDateTime();
    // Period 3 starts at the DATE_PERIODE of period 2. For period 1 the query looks for number 0,
    // normally finds nothing and falls through to the habilitation.
    auto avant = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DATE_PERIODE FROM %1 WHERE VAVUV_ID = :R AND NUMERO_PERIODE = :N")
                                       .arg(N(n.periodes)),
                                   {{QStringLiteral("R"), regie_.VAVUV_ID}, {QStringLiteral("N"), numero - 1}});
    if (!avant->IsEmpty()) return avant->Fields(0).AsDateTime();
    auto reception = db::OpenStatement(
        dm_.MyConnection(), QStringLiteral("SELECT DATE_RECEPTION FROM %1 WHERE VAVUV_ID = :R").arg(N(n.habilitation)),
        {{QStringLiteral("R"), regie_.VAVUV_ID}});
    if (reception->IsEmpty() || reception->Fields(0).IsNull()) return std::nullopt;
    const QDateTime debut = reception->Fields(0).AsDateTime();
    if (debut > date) return std::nullopt;
    return debut;
}

std::unique_ptr<report::Report> TdmRelevesPeriodiques::EditerReleves(int cote, std::int64_t periode,
                                                                     const std::vector<TLigneNature>& natures,
                                                                     const QString& titreObservations) {
    using namespace report;
    instantane();
    const NomsCote& n = Noms(cote);
    const bool recettes = cote != cpAvances;
    db::NamedValues v;
    // Both sides return nine columns in the same order, so the reading loop needs no branch for
    // positions: 4 feeds COLONNE3 (claim number or service), 5 the reference, 6 the payer, 7 the
    // amount and 8 the day number. %3 stands for two columns, and on the expenses side the second
    // is an empty literal that holds the payer's place.
    QString sql = QStringLiteral("SELECT N.CODE, N.LIBELLE, D.NUMERO, D.%1, %2, %3, L.MONTANT, J.NUMERO_JOURNEE")
                      .arg(N(n.dateDocument),
                           recettes ? QStringLiteral("COALESCE(L.NUMERO_CREANCE, '')") : QStringLiteral("L.SERVICE"),
                           recettes ? QStringLiteral("L.REFERENCE, D.TIREUR") : QStringLiteral("L.LIBELLE, ''")) +
                  depuisLignes(n) + filtreJours(cote, periode, v);
    // With nothing ticked the IN clause is left out and the statement covers all natures. Two
    // ticked natures give IN (:NAT0, :NAT1), each identifier bound as a value.
    QStringList choisies;
    for (const TLigneNature& l : natures)
        if (l.selection) choisies << QString::number(l.id);
    if (!choisies.isEmpty()) {
        QStringList noms;
        for (int i = 0; i < choisies.size(); ++i) {
            noms << QStringLiteral(":NAT%1").arg(i);
            v.push_back({QStringLiteral("NAT%1").arg(i), choisies[i].toLongLong()});
        }
        sql += QStringLiteral(" AND N.%1 IN (").arg(N(n.cleNature)) + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // The nature code must lead the order: the report breaks its group whenever NATURE changes, so
    // scattered rows would print several partial statements of one nature. The line key then keeps
    // a document's lines in a fixed order.
    sql += QStringLiteral(" ORDER BY N.CODE, D.NUMERO, L.%1").arg(recettes ? QStringLiteral("LIGNE_RECETTE_VAVUV_ID")
                                                                           : QStringLiteral("LIGNE_DEPENSE_VAVUV_ID"));
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    if (q->IsEmpty()) throw EQorError(kRienAImprimer);

    QString sousTitre;
    if (periode == kToutesPeriodes) {
        sousTitre = QStringLiteral("RELEVE ANNUEL");
    } else if (const auto debut = DateDebutPeriode(cote, periode)) {
        sousTitre = QStringLiteral("PERIODE DEBUTEE LE ") + dateHeure(*debut);
    } else {
        sousTitre = QStringLiteral("PREMIERE PERIODE ");
    }
    const QString compte = recettes ? regie_.compteRecette.trimmed() : regie_.compteAvance.trimmed();
    auto source = std::make_unique<TableDataSource>(
        QStringList{QStringLiteral("NATURE"), QStringLiteral("TITRE"), QStringLiteral("NUMERO"), QStringLiteral("DATE"),
                    QStringLiteral("COLONNE3"), QStringLiteral("REFERENCE"), QStringLiteral("TIREUR"), QStringLiteral("MONTANT"),
                    QStringLiteral("OBSERVATIONS")});
    // TITRE is the same on all rows of a nature because the group header takes it from a row.
    // MONTANT stays a Currency so that the report can sum it. With account 512 and day 7, a
    // receipt's last column reads ENC.ZID 512  JD. N° 7.
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->Fields(0).AsString().trimmed();
        source->addRow({code,
                        (recettes ? QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE RECETTES ")
                                  : QStringLiteral("RELEVE PERIODIQUE POUR LA NATURE DE DEPENSES ")) +
                            code + QStringLiteral(" - ") + q->Fields(1).AsString().trimmed(),
                        q->Fields(2).AsInteger(),
                        q->Fields(3).IsNull() ? QString() : q->Fields(3).AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                        q->Fields(4).AsString(), q->Fields(5).AsString(), q->Fields(6).AsString(),
                        QVariant::fromValue(q->Fields(7).AsCurrency()),
                        (recettes ? QStringLiteral("ENC.ZID ") : QStringLiteral("DEP.ZID ")) + compte +
                            L("  JD. N° ") + QString::number(q->Fields(8).AsInteger())});
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(L("Aperçu avant impression des relevés périodiques."));
    rep->setDocumentName(QStringLiteral("Releves periodiques"));
    rep->pageSetup().orientation = Orientation::Landscape;
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    // The page header without a title: each nature's title heads its own pages.
    PreparerDocument(*rep, QString());
    constexpr double h = 4.5;
    struct Colonne {
        QString titre;
        const char* champ;
        double x, w;
        bool montant;
    };
    // Both layouts put MONTANT at 180 to 210 and end at 282, which lets the footer place its total
    // once for both sides. The expenses have no payer column and give its width to the reference:
    // 78 + 102 = 180.
    std::vector<Colonne> cols;
    if (recettes)
        cols = {{QStringLiteral("N°\nENCAISSEMENT"), "NUMERO", 0, 26, false},
                {QStringLiteral("DATE"), "DATE", 26, 22, false},
                {QStringLiteral("N°\nCREANCE"), "COLONNE3", 48, 28, false},
                {QStringLiteral("REFERENCE"), "REFERENCE", 76, 54, false},
                {QStringLiteral("TIREUR"), "TIREUR", 130, 50, false},
                {QStringLiteral("MONTANT"), "MONTANT", 180, 30, true},
                {titreObservations, "OBSERVATIONS", 210, 72, false}};
    else
        cols = {{QStringLiteral("N°\nDECAISSEMENT"), "NUMERO", 0, 26, false},
                {QStringLiteral("DATE"), "DATE", 26, 22, false},
                {QStringLiteral("SERVICE"), "COLONNE3", 48, 30, false},
                {QStringLiteral("REFERENCE"), "REFERENCE", 78, 102, false},
                {QStringLiteral("MONTANT"), "MONTANT", 180, 30, true},
                {titreObservations, "OBSERVATIONS", 210, 72, false}};
    // Each nature is printed as a document of its own: a new page, page numbers starting again,
    // and the title and headings repeated on its following pages.
    Group& nature = rep->addGroup(QStringLiteral("nature"), QStringLiteral("NATURE"));
    nature.setNewPage(true);
    nature.setResetPageNumbers(true);
    nature.setReprintHeader(true);
    Band& tete = nature.header();
    tete.addField(QStringLiteral("TITRE"), QRectF(0, 0, 282, h)).setAlignment(Qt::AlignHCenter);
    tete.addText(sousTitre, QRectF(0, 2 * h, 282, h)).setAlignment(Qt::AlignHCenter);
    const double y = 3 * h + 2;
    for (const Colonne& c : cols) {
        auto& t = tete.addText(c.titre, QRectF(c.x, y, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
    }
    tete.setHeight(y + 9);
    Band& ligne = rep->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        const QString champ = QString::fromLatin1(c.champ);
        // The amount is formatted when the line is rendered, after this function has returned, so
        // the lambda keeps its own copy of the column name.
        if (c.montant)
            ligne.addComputed([champ](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.currency(champ)); },
                              QRectF(c.x, 0, c.w - 1, h))
                .setAlignment(Qt::AlignRight);
        else
            ligne.addField(champ, QRectF(c.x + 0.5, 0, c.w - 1, h));
    }
    ligne.setHeight(h + 0.5);
    // The footer finds this sum again by its name; without the reset a nature would print its own
    // total plus those before it.
    rep->addSum(QStringLiteral("totalNature"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("nature"));
    Band& pied = nature.footer();
    pied.addLine(QLineF(150, 0.5, 210, 0.5), 0.4);
    pied.addText(QStringLiteral("TOTAL"), QRectF(150, 1.5, 30, h)).setBold(true);
    pied.addComputed([](const RenderContext& ctx) -> ComputedValue {
            const Currency t = ctx.variable(QStringLiteral("totalNature"));
            return t.isZero() ? QString() : MontantToStr(t);
        },
                     QRectF(180, 1.5, 29, h))
        .setAlignment(Qt::AlignRight);
    pied.addText(QStringLiteral("A ") + regie_.VILLE.trimmed() + QStringLiteral(", le ") +
                     ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")),
                 QRectF(180, 3 * h, 102, h));
    pied.addText(L("Le Régisseur"), QRectF(180, 4 * h + 1, 102, h));
    pied.addText(regie_.REGISSEUR.trimmed(), QRectF(180, 5 * h + 2, 102, h));
    pied.setHeight(6 * h + 3);
    return rep;
}

std::vector<TNoeudReleves> TdmRelevesPeriodiques::ConstruireArbre(int cote) {
    try {
        instantane();
        const NomsCote& n = Noms(cote);
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT %1, NUMERO_PERIODE, DATE_PERIODE FROM %2 WHERE VAVUV_ID = :R "
                                                  "ORDER BY NUMERO_PERIODE DESC")
                                       .arg(N(n.clePeriode), N(n.periodes)),
                                   {{QStringLiteral("R"), regie_.VAVUV_ID}});
        std::vector<TNoeudReleves> r;
        for (q->First(); !q->Eof(); q->Next()) {
            const int numero = q->Fields(1).AsInteger();
            // Rows come sorted by number, so equal numbers are neighbours and comparing with the
            // last node is enough to keep one node per number.
            if (!r.empty() && r.back().numero == numero) continue;
            r.push_back({q->Fields(0).AsLargeInt(), numero, q->Fields(2).AsDateTime()});
        }
        return r;
    } catch (const std::exception& e) {
        dm_.Log('E', L("ZID : Erreur lors de la création de l'arbre des relevés périodiques : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmRelevesPeriodiques.ConstruireArbre"));
        throw;
    }
}

GrilleReleves TdmRelevesPeriodiques::DefinirRequeteGrilleVisu(int niveau, int cote, std::int64_t periode) {
    try {
        instantane();
        const NomsCote& n = Noms(cote);
        GrilleReleves g;
        // The root ignores periode and leaves total at zero. The sum is a subquery so that a
        // period without documents keeps its row, where an inner join would drop it.
        if (niveau == 0) {
            // Each period with the sum of its documents (none when it holds none).
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT P.%1, P.NUMERO_PERIODE, P.DATE_PERIODE, (SELECT SUM(D.MONTANT) FROM %2 D JOIN "
                               "OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID JOIN JOURNEES J ON "
                               "J.JOURNEE_ID = O.JOURNEE_ID WHERE J.%1 = P.%1) FROM %3 P WHERE P.VAVUV_ID = :R "
                               "ORDER BY P.NUMERO_PERIODE DESC")
                    .arg(N(n.clePeriode), N(n.documents), N(n.periodes)),
                {{QStringLiteral("R"), regie_.VAVUV_ID}});
            for (q->First(); !q->Eof(); q->Next()) {
                LigneGrilleReleves l;
                l.periodeId = q->Fields(0).AsLargeInt();
                l.numero = q->Fields(1).AsInteger();
                l.date = q->Fields(2).AsDateTime();
                // SUM over no rows is null; leaving montant unset keeps a period without documents
                // distinct from one whose documents add up to zero.
                if (!q->Fields(3).IsNull()) l.montant = q->Fields(3).AsCurrency();
                g.lignes.push_back(l);
            }
            return g;
        }
        db::NamedValues v;
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT N.CODE, MIN(N.LIBELLE), SUM(L.MONTANT)") + depuisLignes(n) +
                                       filtreJours(cote, periode, v) + QStringLiteral(" GROUP BY N.CODE ORDER BY N.CODE"),
                                   v);
        // Natures are grouped by code, so two that share a code make one row, labelled with
        // whichever label sorts first. Amounts of 30 and 12 give two rows and a total of 42.
        for (q->First(); !q->Eof(); q->Next()) {
            LigneGrilleReleves l;
            l.periodeId = periode;
            l.code = q->Fields(0).AsString().trimmed();
            l.libelle = q->Fields(1).AsString().trimmed();
            l.montant = q->Fields(2).AsCurrency();
            g.total += *l.montant;
            g.lignes.push_back(l);
        }
        return g;
    } catch (const std::exception& e) {
        dm_.Log('I', L("ZID : Erreur lors de la récupération des données des relevés périodiques : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmRelevesPeriodiques.DefinirRequeteGrilleVisu"));
        throw;
    }
}

}  // namespace qor::vavuv::closing
