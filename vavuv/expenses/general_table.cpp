/*
 * Works out the cash office's overall position and lays out two printed documents. Lire gathers
 * account balances, period dates and planned amounts into a TableauGeneral; the arithmetic on that
 * structure compares what the office received with where the money now stands, and the first
 * Document prints the figures with the resulting control line. The receipts side and the advances
 * side each count only when their montre flag is set, which Lire decides from the office's
 * typeHabilitation. The second Document is independent of those figures: it produces blank sheets
 * to be filled in by hand, one page per data row.
 */
#include "vavuv/expenses/general_table.h"

#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/report/report_items.h"

namespace qor::vavuv::expenses {

using namespace report;

namespace {

Currency absolu(Currency c) { return c < Currency() ? -c : c; }

}  // namespace

// The receipts side brings its float and its receipts not yet regularised, the advances side the
// advance received. A side not shown contributes zero, so the same formula serves an office
// holding one side or both.
Currency TableauGeneral::Ressources() const {
    return (recettes.montre ? recettes.recu + recettes.nonRegularise : Currency()) + (avances.montre ? avances.recu : Currency());
}

// Expenses already paid but not yet regularised count as a use of the advance, since that money
// has left the cash and the account. For example, an advance of 1 000 with 300 spent, 200 in cash
// and 500 in the account gives 300 + 200 + 500 = 1 000, equal to Ressources.
Currency TableauGeneral::Emplois() const {
    return caisse + compteCourant + avisAttendus + (avances.montre ? avances.nonRegularise : Currency());
}

// The gap is given without its sign: resources of 1 000 against uses of 950 or of 1 050 both give
// 50.
Currency TableauGeneral::Regularisation() const { return absolu(Emplois() - Ressources()); }

QString TableauGeneral::LigneControle() const {
    if (Equilibre()) return QStringLiteral("OK");
    return QStringLiteral("OK avec régularisation") + QString(19, QLatin1Char(' ')) + MontantToStr(Regularisation());
}

// Returns a signed amount, debit less credit; Lire decides which results lose their sign. A name
// other than the three tested here gives zero rather than an error.
Currency TdmTableauGeneral::GetDisponibilite(const QString& quoi) {
    // Reads the account behind the active means of payment carrying this reference, the one with
    // the lowest id if there are several. The boolean separates "no such means" from "a means
    // whose balance is zero", which the amount alone could not tell.
    const auto solde = [&](const QString& reference) -> std::pair<bool, Currency> {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT C.DEBIT - C.CREDIT FROM MOYENS_REGLEMENTS_REGIES M JOIN REGIES_COMPTES C "
                                                  "ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID WHERE M.VAVUV_ID = :regie AND "
                                                  "M.ACTIF = 'O' AND M.MOYEN_REGLEMENT_REFERENCE_ID = :ref "
                                                  "ORDER BY M.MOYEN_REGLEMENT_VAVUV_ID LIMIT 1"),
                                   {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("ref"), reference}});
        if (q->IsEmpty()) return {false, Currency()};
        return {true, q->Fields(0).AsCurrency()};
    };
    if (quoi == QLatin1String("Caisse")) return solde(QStringLiteral("NUMER")).second;
    if (quoi == QLatin1String("CompteCourant")) {
        // The first of these references that the office has wins, even with a zero balance: if
        // DEPOTE exists at 0 and DEPOTT at 80, the result is 0. The order of the list is therefore
        // part of the rule.
        for (const char* r : {"DEPOTE", "DEPOTT", "DEPOTC"}) {
            const auto s = solde(QString::fromLatin1(r));
            if (s.first) return s.second;
        }
        return Currency();
    }
    if (quoi == QLatin1String("AvisAttendus")) {
        // The cheques of either account share 5112: counted once.
        Currency avis = solde(QStringLiteral("CCPENC")).second;
        // The second reference is read only when the first gives zero, so a shared balance of 120
        // stays 120 instead of becoming 240. The test is on the amount here, not on whether the
        // means exists.
        if (avis == Currency()) avis = solde(QStringLiteral("CBENC")).second;
        for (const char* r : {"CARREC", "CARDEP", "CHVAC"}) avis += solde(QString::fromLatin1(r)).second;
        return avis;
    }
    return Currency();
}

namespace {

// A failed reading is logged under the step it broke, then passed on: the dialog shows what it could fill.
template <class F>
void journaliser(const TdmMain& dm, const char* texte, const char* tag, F&& lire) {
    try {
        lire();
    } catch (const std::exception& e) {
        dm.Log('I', QString::fromUtf8(texte) + QString::fromUtf8(e.what()), QString::fromLatin1(tag));
        throw;
    }
}

const char* const kDates = "ZID : Erreur lors de la construction de la requête de recherche des dates de régularisation.";
const char* const kFonds =
    "ZID : Erreur lors de la construction de la requête de recherche du fonds de caisse et des avances.";

}  // namespace

// The type of the office selects the sides: 0 receipts, 1 advances, 2 both. The caution and the
// three availabilities are read whatever the type, and before the steps that journaliser covers.
TableauGeneral TdmTableauGeneral::Lire() {
    TableauGeneral t;
    t.cautionnement = absolu(regie_.CAUTION);
    t.caisse = absolu(GetDisponibilite(QStringLiteral("Caisse")));
    t.compteCourant = absolu(GetDisponibilite(QStringLiteral("CompteCourant")));
    t.avisAttendus = GetDisponibilite(QStringLiteral("AvisAttendus"));
    const int type = regie_.typeHabilitation;
    const db::NamedValues v{{QStringLiteral("regie"), regie_.VAVUV_ID}};
    // Runs a query whose single parameter is the office's id and takes its first column; an office
    // without a row in the table has a planned amount of zero.
    const auto prevu = [&](const QString& sql) {
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        return q->IsEmpty() ? Currency() : q->Fields(0).AsCurrency();
    };
    using posting::CoteSaisie;
    using posting::TPeriodeCote;
    if (type == 0 || type == 2) {
        // Set together with the figures because Ressources and the printed document use this flag,
        // not the type, to know whether the side counts.
        t.recettes.montre = true;
        journaliser(dm_, kDates, "TdmTableauGeneral.RechercherDonneesDatesRegul", [&] {
            const TPeriodeCote p = LirePeriode(CoteSaisie::Recettes);
            t.recettes.derniere = p.derniere;
            t.recettes.prochaine = p.Prochaine();
            t.recettes.prevu = absolu(prevu(QStringLiteral("SELECT FONDS_CAISSE_MAX FROM REGIES_RECETTES WHERE VAVUV_ID = :regie")));
        });
        journaliser(dm_, kFonds, "TdmTableauGeneral.RechercherDonneesFondsCaisseAvance", [&] {
            t.recettes.recu = absolu(GetSoldeCompte(544, 2));
            // The two balances are added before the sign is dropped, so opposite signs offset each
            // other: -80 and 30 give 50, not 110.
            t.recettes.nonRegularise = absolu(GetSoldeCompte(700, 2) + GetSoldeCompte(471, 2));
        });
    }
    if (type == 1 || type == 2) {
        t.avances.montre = true;
        journaliser(dm_, kDates, "TdmTableauGeneral.RechercherDonneesDatesRegul", [&] {
            const TPeriodeCote p = LirePeriode(CoteSaisie::Avances);
            t.avances.derniere = p.derniere;
            t.avances.prochaine = p.Prochaine();
            t.avances.prevu = absolu(prevu(QStringLiteral("SELECT AVANCE FROM REGIES_AVANCES WHERE VAVUV_ID = :regie")));
        });
        journaliser(dm_, kFonds, "TdmTableauGeneral.RechercherDonneesFondsCaisseAvance", [&] {
            t.avances.recu = absolu(GetSoldeCompte(543, 2));
            t.avances.nonRegularise = absolu(GetSoldeCompte(600, 2));
        });
    }
    return t;
}

// Prints the figures as `t` holds them, without reading the balances again, while the heading
// takes the working date current at the time of the call.
std::unique_ptr<Report> TdmTableauGeneral::Document(const TableauGeneral& t) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QStringLiteral("Aperçu avant impression du tableau général."));
    r->setDocumentName(QStringLiteral("Tableau general"));
    PreparerDocument(*r, QStringLiteral("SITUATION A LA DATE DU : ") + ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")));
    // Writes one label and its right-aligned value, then moves `y` down by 6 through the
    // reference, so the order of the calls is the order on the page.
    const auto ligne = [](Band& b, double& y, const QString& libelle, const QString& valeur) {
        b.add<TextItem>(libelle, QRectF(10, y, 90, 5));
        b.add<TextItem>(valeur, QRectF(100, y, 50, 5)).setAlignment(Qt::AlignRight);
        y += 6;
    };
    // An invalid date, such as one never set, prints as an empty value.
    const auto date = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    // The regions stand 0.5, 2.75 and 5 inches down the body of the page, in the order printed.
    constexpr double kPouce = 25.4;
    r->addBand(BandKind::Summary).setHeight(0.5 * kPouce);
    // Each side has a band of its own, 2.25 inches or 57.15 mm high. Its five lines start at 10
    // and step by 6, ending at 40, which leaves room for about two more before the band's height
    // has to change.
    const auto cote = [&](const QString& titre, const CoteTableau& c, bool recettes) {
        Band& b = r->addBand(BandKind::Summary);
        b.setHeight(2.25 * kPouce);
        double y = 2;
        b.add<TextItem>(titre, QRectF(0, y, 190, 6)).setBold(true);
        y += 8;
        ligne(b, y, QStringLiteral("Dernière régularisation"), date(c.derniere));
        ligne(b, y, QStringLiteral("Prochaine régularisation avant le"), date(c.prochaine));
        ligne(b, y, recettes ? QStringLiteral("Fonds de caisse prévu") : QStringLiteral("Avance prévue"), MontantToStr(c.prevu));
        ligne(b, y, recettes ? QStringLiteral("Fonds de caisse reçu") : QStringLiteral("Avance reçue"), MontantToStr(c.recu));
        ligne(b, y, recettes ? QStringLiteral("Recettes non régularisées") : QStringLiteral("Dépenses non régularisées"),
              MontantToStr(c.nonRegularise));
    };
    if (t.recettes.montre) cote(QStringLiteral("VAVUV DE RECETTES"), t.recettes, true);
    if (t.avances.montre) cote(QStringLiteral("VAVUV D'AVANCES"), t.avances, false);
    Band& b = r->addBand(BandKind::Summary);
    double y = 2;
    b.add<TextItem>(QStringLiteral("DISPONIBILITES"), QRectF(0, y, 190, 6)).setBold(true);
    y += 8;
    ligne(b, y, QStringLiteral("Cautionnement "), MontantToStr(t.cautionnement));
    ligne(b, y, QStringLiteral("Caisse"), MontantToStr(t.caisse));
    ligne(b, y, QStringLiteral("Compte Courant"), MontantToStr(t.compteCourant));
    ligne(b, y, QStringLiteral("Avis Attendus"), MontantToStr(t.avisAttendus));
    y += 2;
    // The control line is the figures' own, never read back from their printed text.
    b.add<TextItem>(QStringLiteral("Contrôle      : ") + t.LigneControle(), QRectF(10, y, 180, 5));
    return r;
}

namespace {

// The wording of one kind of sheet. The numbers in brackets in the column titles refer to the
// notes, so both lists must be renumbered together.
struct Feuille {
    QString titre;
    QStringList colonnes;
    std::vector<double> largeurs;
    QStringList notes;
};

// Both sheets are static, built once on the first call, so the returned reference stays valid
// after the function ends; the items that render later depend on this.
const Feuille& feuille(bool recettes) {
    static const Feuille r{QStringLiteral("RECETTES"),
                           {QStringLiteral("DATE\n(1)"), QStringLiteral("PARTIE VERSANTE\n(2)"), QStringLiteral("OBJET\n(3)"),
                            QStringLiteral("MODE\nENCAISSEMENT\n(4)"), QStringLiteral("MONTANT")},
                           {25, 50, 55, 30, 30},
                           {QStringLiteral("(1) Respecter l'ordre chronologique des opérations."),
                            QStringLiteral("(2) Nom de la partie versante."), QStringLiteral("(3) Objet de l'encaissement."),
                            QStringLiteral("(4) Indiquer ESPECES ou CHEQUE ou CARTE BANCAIRE ou VIREMENT ou CHEQUE VACANCES.")}};
    static const Feuille d{
        QStringLiteral("DEPENSES"),
        {QStringLiteral("DATE\n(1)"), QStringLiteral("OBJET\n(2)"), QStringLiteral("FOURNISSEUR\n(3)"),
         QStringLiteral("PIECE\nJUSTIFICATIVE\n(4)"), QStringLiteral("MODE\nPAIEMENT\n(5)"), QStringLiteral("MONTANT")},
        {22, 45, 40, 30, 25, 28},
        {QStringLiteral("(1) Respecter l'ordre chronologique des opérations."),
         QStringLiteral("(2) Indiquer l'objet de chaque dépense. Utiliser une ligne par nature de dépense."),
         QStringLiteral("(3) Nom du fournisseur. Eventuellement ville et pays si voyage à l'étranger."),
         QStringLiteral("(4) N° de la facture ou du ticket de caisse. ATTENTION, ces pièces doivent être remises à l'agent "
                        "comptable pour que le remboursement soit effectué."),
         QStringLiteral("(5) Indiquer ESPECES ou CHEQUE ou CARTE BANCAIRE.")}};
    return recettes ? r : d;
}

}  // namespace

// A kind is printed only if it is both requested and permitted for the office's type; when neither
// remains, the data source has no rows. The number of copies is brought into range, not refused: 0
// becomes 1 and 1 500 becomes 999.
std::unique_ptr<Report> TdmDocumentsdeSaisie::Document(bool recettes, bool depenses, int exemplaires) {
    const int type = regie_.typeHabilitation;
    recettes = recettes && RecettesPermises(type);
    depenses = depenses && DepensesPermises(type);
    exemplaires = std::clamp(exemplaires, 1, 999);
    auto source = std::make_unique<TableDataSource>(QStringList{QStringLiteral("FEUILLE"), QStringLiteral("SORTE")});
    int n = 0;
    for (int e = 0; e < exemplaires; ++e) {
        // `n` runs across both kinds so that every row has its own FEUILLE value, which the
        // grouping below turns into a page of its own. Two copies of both kinds give 0 R, 1 D, 2
        // R, 3 D: complete sets one after the other.
        if (recettes) source->addRow({QString::number(n++), QStringLiteral("R")});
        if (depenses) source->addRow({QString::number(n++), QStringLiteral("D")});
    }
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QStringLiteral("Aperçu avant impression des documents de saisie."));
    r->setDocumentName(QStringLiteral("Documents de saisie"));
    PreparerDocument(*r, QStringLiteral("FICHE DE SAISIE MANUELLE"));
    r->setDataSource(std::move(source));
    r->addGroup(QStringLiteral("feuille"), QStringLiteral("FEUILLE")).setNewPage(true);
    Band& b = r->addBand(BandKind::Detail);
    // Picks the sheet from the row being rendered, which lets a single detail band serve both
    // kinds.
    const auto de = [](const RenderContext& c) -> const Feuille& {
        return feuille(c.text(QStringLiteral("SORTE")) == QLatin1String("R"));
    };
    // The inner lambda runs when the report is rendered, after this function has returned. It must
    // hold `f` and `de` by value; capturing them by reference would leave them dangling.
    const auto calcul = [&](std::function<QString(const Feuille&)> f, QRectF rect) -> TextualItem& {
        return b.add<ComputedItem>([f, de](const RenderContext& c) { return ComputedValue(f(de(c))); }, rect);
    };
    calcul([](const Feuille& f) { return f.titre; }, QRectF(0, 2, 190, 6)).setAlignment(Qt::AlignHCenter);
    const double haut = 12, hauteurLigne = 7;
    // Six slots of 31.6 fill 189.6 of the 190 available. The receipts sheet has five columns, so
    // its sixth slot yields an empty text; the bound check is what prevents reading past the list.
    for (int i = 0; i < 6; ++i) {
        calcul(
            [i](const Feuille& f) { return i < f.colonnes.size() ? f.colonnes[i] : QString(); },
            QRectF(i * 31.6, haut, 31, 14))
            .setAlignment(Qt::AlignHCenter);
    }
    double y = haut + 16;
    b.add<TextItem>(QStringLiteral("Report page précédente"), QRectF(2, y, 120, 5));
    const int lignes = 20;
    // Draws 22 rules, from 27 to 174 in steps of 7, which enclose 21 rows: the one carried over
    // from the previous page and 20 blank ones.
    for (int i = 0; i <= lignes + 1; ++i) b.add<LineItem>(QLineF(0, y - 1 + i * hauteurLigne, 190, y - 1 + i * hauteurLigne), 0.2);
    // Moves past the same 21 rows, from 28 to 175, so the total stands just under the last rule. A
    // change to `lignes` shifts the grid and everything below it together.
    y += (lignes + 1) * hauteurLigne;
    b.add<TextItem>(QStringLiteral("TOTAL (ou à reporter)"), QRectF(2, y, 120, 5));
    y += 8;
    // Five slots cover the longer list of notes, that of the expenses; the receipts sheet has four
    // and leaves the last one empty.
    for (int i = 0; i < 5; ++i) {
        calcul([i](const Feuille& f) { return i < f.notes.size() ? f.notes[i] : QString(); }, QRectF(0, y, 190, 5))
            .setWordWrap(true);
        y += 6;
    }
    b.add<TextItem>(QStringLiteral("PAGE         /         "), QRectF(140, y + 2, 50, 5));
    return r;
}

}  // namespace qor::vavuv::expenses
