/*
 * Loads a cash office's authorisation settings into one ParametresHabilitation value and lays such
 * a value out as a printed document. Lire runs the queries through lireDonnees; Document takes the
 * value as a parameter and adds the cash office's details from regie_ and the year and working
 * date from ctx_. The document is driven by one flat list of rows, each stamped with its section
 * and layout: the section drives the page breaks and the heading, the layout decides which cells
 * of the single detail band show text.
 */
#include "vavuv/receptions/habilitation_parameters.h"

#include <map>

#include "framework/bank_identifiers.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/report/report_items.h"

namespace qor::vavuv::receptions {

// Both flags are tested together first, since each single test would also be true for a means
// authorised for both. A means with neither flag gives an empty text.
QString HabiliteGrille(const ParametresHabilitation::Moyen& m) {
    if (m.recettes && m.avances) return QStringLiteral("En Recettes et Avances");
    if (m.recettes) return QStringLiteral("En Recettes");
    if (m.avances) return QStringLiteral("En Avances");
    return QString();
}

// Only the wording for both flags differs from the grid's; the other cases stay in HabiliteGrille
// so that the two agree.
QString HabiliteEdition(const ParametresHabilitation::Moyen& m) {
    if (m.recettes && m.avances) return QStringLiteral("En Avances et Recettes");
    return HabiliteGrille(m);
}

ParametresHabilitation TdmParamHabilitation::Lire() {
    // A failing read is logged and passed on: the window tells it.
    try {
        return lireDonnees();
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("ZID : Erreur lors de la construction de la requête de recherche du code. ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmParamHabilitation.Lire"));
        // A bare throw keeps the type and content of the original exception, which "throw e" would
        // cut down to std::exception.
        throw;
    }
}

ParametresHabilitation TdmParamHabilitation::lireDonnees() {
    ParametresHabilitation p;
    auto& c = dm_.MyConnection();
    const db::NamedValues r{{QStringLiteral("r"), regie_.VAVUV_ID}};
    // A cash office without a row here keeps the values p was created with. Declaring q in the if
    // ends its life there, before the next statement is opened.
    if (auto q = db::OpenStatement(c, QStringLiteral("SELECT PERIODICITE_RECETTES, RECETTES_MOIS, ENCAISSE_MAX, FONDS_CAISSE_MAX "
                                                     "FROM REGIES_RECETTES WHERE VAVUV_ID = :r"), r);
        !q->IsEmpty()) {
        p.periodiciteRecettes = q->Fields(0).AsInteger();
        p.recettesMois = q->Fields(1).AsCurrency();
        p.encaisseMax = q->Fields(2).AsCurrency();
        p.fondsCaisse = q->Fields(3).AsCurrency();
    }
    if (auto q = db::OpenStatement(c, QStringLiteral("SELECT PERIODICITE_AVANCE, DEPENSES_MOIS, AVANCE, SERVICE_UNIQUE "
                                                     "FROM REGIES_AVANCES WHERE VAVUV_ID = :r"), r);
        !q->IsEmpty()) {
        p.periodiciteAvance = q->Fields(0).AsInteger();
        p.depensesMois = q->Fields(1).AsCurrency();
        p.avance = q->Fields(2).AsCurrency();
        p.serviceUnique = q->Fields(3).AsString().trimmed();
    }
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = :r "
                                                     "AND ACTIF = 'O' ORDER BY CODE"), r);
        for (q->First(); !q->Eof(); q->Next()) p.naturesRecettes.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), {}});
    }
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE, MONTANT_MAX FROM NATURES_DEPENSES_REGIES "
                                                     "WHERE VAVUV_ID = :r AND ACTIF = 'O' ORDER BY CODE"), r);
        for (q->First(); !q->Eof(); q->Next())
            p.naturesDepenses.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsCurrency()});
    }
    {
        // The two IS NOT NULL expressions come back as 1 or 0: a means counts for receipts or
        // advances when it is linked to that side, and may be linked to both. COALESCE lets a
        // missing text read as empty and a missing maximum as 0.
        auto q = db::OpenStatement(c, QStringLiteral("SELECT CODE, LIBELLE, VAVUV_RECETTE_ID IS NOT NULL, VAVUV_AVANCE_ID IS NOT NULL, "
                                                     "COALESCE(NB_CHEQUES_BORDEREAU, ''), COALESCE(MOYEN_REGLEMENT_REFERENCE_ID, ''), "
                                                     "COALESCE(RIB, ''), COALESCE(IBAN, ''), COALESCE(BIC, ''), COALESCE(MONTANT_MAX, 0) "
                                                     "FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = :r AND ACTIF = 'O' "
                                                     "ORDER BY CODE"), r);
        for (q->First(); !q->Eof(); q->Next()) {
            p.moyens.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsInteger() == 1,
                                q->Fields(3).AsInteger() == 1, q->Fields(4).AsString()});
            // The deposit account is taken from a means whose reference is DEPOTT and whose RIB is
            // filled in. If several qualify, the last by code wins, because each overwrites the
            // one before. The means is still listed among p.moyens.
            if (q->Fields(5).AsString().trimmed().compare(QLatin1String("DEPOTT"), Qt::CaseInsensitive) == 0 &&
                !q->Fields(6).AsString().trimmed().isEmpty()) {
                p.depot = true;
                p.depotRib = q->Fields(6).AsString().trimmed();
                p.depotIban = q->Fields(7).AsString().trimmed();
                p.depotBic = q->Fields(8).AsString().trimmed();
                p.depotMaximum = q->Fields(9).AsCurrency();
            }
        }
    }
    // This has to follow the loop, which may have set the flag. The account fields keep what was
    // read, so callers must test depot before using them, as Document does.
    if (regie_.typeHabilitation == 3) p.depot = false;
    return p;
}

std::unique_ptr<report::Report> TdmParamHabilitation::Document(const ParametresHabilitation& p, bool sepa) {
    using namespace report;
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QStringLiteral("Aperçu avant impression des paramètres d'habilitation."));
    r->setDocumentName(QStringLiteral("Paramètres habilitation"));
    const QString date = ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy"));
    const QString dateHabilitation =
        regie_.DATE_HABILITATION.isValid() ? regie_.DATE_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    // The general page carries the cash office's page header; each section after it starts a page of
    // its own under its own heading, numbered from 1.
    PreparerDocument(*r, QStringLiteral("CONSTANTES DE LA VAVUV AU ") + date);
    for (Band* b : r->bands(BandKind::PageHeader)) b->setFirstPageOnly(true);
    // 20 is the sum of the left and right margins set above, so a page 210 wide leaves 190 for
    // printing. The widths below are derived from it.
    const double largeur = r->pageSetup().size().width() - 20;

    // One row per printed line: its section, the layout it takes (0 label and value, 1 code and
    // label, 2 code, label and amount, 3 the means' four columns, 4 a bold line) and its texts.
    auto source = std::make_unique<TableDataSource>(QStringList{QStringLiteral("SECTION"), QStringLiteral("TITRE"),
                                                                QStringLiteral("GENRE"), QStringLiteral("A"), QStringLiteral("B"),
                                                                QStringLiteral("C"), QStringLiteral("D")});
    int section = 0;
    QString titre;
    // section and titre are captured by reference: each row takes the values they hold at the time
    // of the call. Both must therefore be set before the first row of a section is added.
    const auto ligne = [&](int genre, const QString& a, const QString& b = QString(), const QString& c = QString(),
                           const QString& d = QString()) { source->addRow({section, titre, genre, a, b, c, d}); };
    ligne(0, QStringLiteral("Etablissement"), regie_.ETABLISSEMENT_ID + QStringLiteral(" - ") + regie_.PATRONYME);
    ligne(0, QStringLiteral("Régisseur"), regie_.REGISSEUR);
    ligne(0, QStringLiteral("Objet"), regie_.OBJET);
    ligne(0, QStringLiteral("Suppléant"), regie_.SUPPLEANT);
    ligne(0, QStringLiteral("Date habilitation"), dateHabilitation);
    // A duration of exactly 365 prints as permanent; any other prints with its two dates.
    if (regie_.DUREE == 365)
        ligne(0, QStringLiteral("Durée"), QStringLiteral("Permanente"));
    else
        ligne(0, QStringLiteral("Durée"),
              QStringLiteral("Temporaire du ") + regie_.DATE_DEB_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" au ") + regie_.DATE_FIN_HABILITATION.toString(QStringLiteral("dd/MM/yyyy")));
    ligne(0, QStringLiteral("Caution"), MontantToStr(regie_.CAUTION));
    ligne(0, QStringLiteral("Indemnité"), MontantToStr(regie_.INDEMNITE));
    const int type = regie_.typeHabilitation;
    // Type 0 prints this section, type 1 the advances one, type 2 both, and any other type
    // neither. Section numbers follow what is printed: the means' section is 3 for type 2, 2 for
    // types 0 and 1, and 1 otherwise. Only 0, the general page, has a fixed meaning.
    if (type == 0 || type == 2) {
        ++section;
        titre = QStringLiteral("VAVUV DE RECETTES AU ") + date;
        ligne(0, QStringLiteral("Périodicité des justificatifs"), QString::number(p.periodiciteRecettes) + QStringLiteral(" jours"));
        ligne(0, QStringLiteral("Montant moyen mensuel des recettes"), MontantToStr(p.recettesMois));
        ligne(0, QStringLiteral("Montant encaisse maximum"), MontantToStr(p.encaisseMax));
        ligne(0, QStringLiteral("Fonds de caisse"), MontantToStr(p.fondsCaisse));
        // Column headings are ordinary rows with the same layout as the data under them, which
        // keeps the two aligned.
        ligne(1, QStringLiteral("Code"), QStringLiteral("Libellé"));
        for (const auto& n : p.naturesRecettes) ligne(1, n.code, n.libelle);
    }
    if (type == 1 || type == 2) {
        ++section;
        titre = QStringLiteral("VAVUV D'AVANCES AU ") + date;
        ligne(0, QStringLiteral("Périodicité des justificatifs"), QString::number(p.periodiciteAvance) + QStringLiteral(" jours"));
        ligne(0, QStringLiteral("Montant moyen mensuel des dépenses"), MontantToStr(p.depensesMois));
        ligne(0, QStringLiteral("Montant de l'avance"), MontantToStr(p.avance));
        ligne(0, QStringLiteral("Service autorisé"), p.serviceUnique.isEmpty() ? QStringLiteral("Tous") : p.serviceUnique);
        ligne(2, QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Montant Maximum"));
        for (const auto& n : p.naturesDepenses) ligne(2, n.code, n.libelle, MontantToStr(n.maximum));
    }
    ++section;
    titre = QStringLiteral("MOYENS DE REGLEMENTS AU ") + date;
    if (p.depot) {
        ligne(4, QStringLiteral("Compte de dépôt TRESOR "));
        ligne(0, QStringLiteral("N° de compte"), sepa ? FormaterIBAN(p.depotIban) + QStringLiteral("   ") + p.depotBic : p.depotRib);
        ligne(0, QStringLiteral("Maximum autorisé"), MontantToStr(p.depotMaximum));
    }
    ligne(3, QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Habilité"), QStringLiteral("Nombre de chèques par Bordereau"));
    for (const auto& m : p.moyens) ligne(3, m.code, m.libelle, HabiliteEdition(m), m.nbCheques);
    // Ownership passes to the report here and leaves source null, so ligne must not be called
    // after this point.
    r->setDataSource(std::move(source));

    // The group breaks when SECTION changes from one row to the next, so the rows must stay in
    // section order, as they were added above.
    Group& g = r->addGroup(QStringLiteral("section"), QStringLiteral("SECTION"));
    g.setNewPage(true);
    g.setResetPageNumbers(true);
    g.setReprintHeader(true);
    Band& tete = g.header();
    const auto texte = [&](const QString& t, double x, double y, double w, bool gras = false) -> TextItem& {
        auto& item = tete.add<TextItem>(t, QRectF(x, y, w, 5));
        item.setBold(gras);
        return item;
    };
    texte(QStringLiteral("Académie de ") + regie_.academie, 0, 0, largeur * 0.6, true);
    texte(QStringLiteral("EXERCICE"), largeur * 0.7, 0, 25, true);
    texte(QString::number(ctx_.anneeExercice), largeur * 0.7 + 25, 0, 20);
    texte(QStringLiteral("ETABLISSEMENT : ") + regie_.ETABLISSEMENT_ID + QLatin1Char(' ') + regie_.PATRONYME + QLatin1Char(' ') +
              regie_.VILLE,
          0, 6, largeur * 0.7);
    texte(QStringLiteral("VAVUV          :") + QLatin1Char(' ') + CompteEntete(regie_), 0, 12, largeur * 0.7);
    texte(QStringLiteral("REGISSEUR : ") + regie_.REGISSEUR, 0, 18, largeur * 0.7);
    texte(QStringLiteral("PAGE : "), largeur * 0.7, 18, 15);
    tete.add<SystemItem>(SystemValue::PageNumber, QRectF(largeur * 0.7 + 15, 18, 15, 5));
    texte(QStringLiteral("Objet : ") + regie_.OBJET, 0, 24, largeur * 0.7);
    texte(QStringLiteral("Date habilitation : ") + dateHabilitation, 0, 30, largeur * 0.7);
    // The title is read from the current row, unlike the fixed texts above it, because it changes
    // with the section.
    auto& titreSection = tete.addField(QStringLiteral("TITRE"), QRectF(0, 38, largeur, 6));
    titreSection.setBold(true);
    titreSection.setAlignment(Qt::AlignHCenter);
    // The lowest item, the title, ends at 38 + 6 = 44, so 46 holds the whole heading. An item
    // placed lower needs a greater height.
    tete.setHeight(46);
    // The general page's heading is the page header's.
    tete.setBeforePrint([](BandEvent& e) { e.band().setVisible(e.value(QStringLiteral("SECTION")).toInt() != 0); });

    Band& detail = r->addBand(BandKind::Detail);
    detail.setHeight(6);
    struct Place {
        int genre;
        const char* champ;
        double x, w;
        bool droite, gras;
    };
    // The cells of the five layouts lie over one another in the same band, and the row's GENRE
    // picks which are filled. With largeur at 190, a layout 2 row has its code from 0 to 28, its
    // label from 30 to 130 and its amount from 135 to 190, aligned right.
    const Place places[] = {{0, "A", 0, 68, false, false},   {0, "B", 70, largeur - 70, false, false},
                            {1, "A", 0, 28, false, false},   {1, "B", 30, largeur - 30, false, false},
                            {2, "A", 0, 28, false, false},   {2, "B", 30, 100, false, false},
                            {2, "C", 135, largeur - 135, true, false},
                            {3, "A", 0, 23, false, false},   {3, "B", 25, 63, false, false},
                            {3, "C", 90, 48, false, false},  {3, "D", 140, largeur - 140, false, false},
                            {4, "A", 0, largeur, false, true}};
    for (const Place& pl : places) {
        // Copied into locals that the function below captures by value: it runs when the report is
        // rendered, after places and the loop variable are gone.
        const int genre = pl.genre;
        const QString champ = QString::fromLatin1(pl.champ);
        auto& item = detail.addComputed(
            [genre, champ](const RenderContext& ctx) -> ComputedValue {
                return ctx.value(QStringLiteral("GENRE")).toInt() == genre ? ctx.text(champ) : QString();
            },
            QRectF(pl.x, 0, pl.w, 5));
        if (pl.droite) item.setAlignment(Qt::AlignRight);
        item.setBold(pl.gras);
    }
    return r;
}

}  // namespace qor::vavuv::receptions
