/*
 * Turns the collections of one due date, already read by the caller, into a landscape report. A
 * single pass over the rows formats their cells as text and sums the amounts; the bands are then
 * laid out over those cells, which the detail band picks up by field name. Establishment, due date
 * and column titles sit in the heading band, while the total and the note on the reject mark close
 * the report.
 */
#include "ledrin/direct_debits/history/debit_history_report.h"

#include "framework/bank_identifiers.h"
#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::history {

using report::Band;
using report::BandKind;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The rows are not checked against `etablissement` and `reglement`, which are printed as given.
// With no rows the heading, total and note are still built.
std::unique_ptr<report::Report> CreerEtatPrelevements(const TEntetePage& entete, const QString& etablissement,
                                                      const QString& nom, const QDate& reglement,
                                                      const std::vector<LigneHistorique>& lignes) {
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("ETAB"), QStringLiteral("DEBITEUR"), QStringLiteral("M_PRELEVE"), QStringLiteral("TITULAIRE"),
                    QStringLiteral("DOMI_BIC"), QStringLiteral("RIB_IBAN"), QStringLiteral("REJET"), QStringLiteral("RUM")});
    Currency total;
    const QString etab = etablissement + QStringLiteral(" - ") + nom;
    for (const LigneHistorique& l : lignes) {
        // The mandate decides how an account is formatted: with a `mandatId` above 0 it is an
        // IBAN, otherwise a RIB. An empty account skips both formatters.
        const QString compte = l.compte.isEmpty() ? QString() : l.mandatId > 0 ? FormaterIBAN(l.compte) : FormaterRIB(l.compte);
        // Only "A" becomes "AV"; another non-empty mark, such as "P", becomes "AP".
        const QString rejet = l.rejet.isEmpty() ? QString() : l.rejet == QLatin1String("A") ? QStringLiteral("AV") : QStringLiteral("AP");
        // The cells follow the order of the column names given to the source. Amounts become text
        // here, so the total is summed from `l.montant`.
        source->addRow({etab, l.debiteur, MontantToStr(l.montant), l.titulaire, l.domiciliation, compte, rejet, l.rum});
        total += l.montant;
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des prélèvements effectués"));
    r->setDocumentName(QStringLiteral("Historique prelevements"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("PRELEVEMENTS EFFECTUES"), QStringLiteral("Exercice : "),
                                TStyleEntete::AcademieDeNomVilleCode);
    h.addText(QStringLiteral("ETABLISSEMENT : ") + etab, QRectF(0, 30, 140, 4)).setBold(true);
    h.addText(L("ECHEANCE : ") + reglement.toString(QStringLiteral("dd/MM/yyyy")), QRectF(150, 30, 80, 4)).setBold(true);
    // One table places both titles and fields, which keeps them aligned: "Montant" runs from 60 to
    // 80 and "Titulaire" starts at 82. Each `champ` must be a column name of the source. The title
    // "1" points to note (1) of the summary.
    const struct {
        const char *titre, *champ;
        double x, w;
    } colonnes[] = {{"Débiteur", "DEBITEUR", 0, 60},          {"Montant", "M_PRELEVE", 60, 20},     {"Titulaire", "TITULAIRE", 82, 50},
                    {"Domiciliation", "DOMI_BIC", 132, 25},  {"N° de compte", "RIB_IBAN", 157, 55}, {"1", "REJET", 212, 8},
                    {"RUM", "RUM", 220, 60}};
    for (const auto& c : colonnes) h.addText(L(c.titre), QRectF(c.x, 36, c.w, 4)).setBold(true);
    // The titles end at 36 + 4 = 40, just inside this height.
    h.setHeight(41);
    Band& d = r->addBand(BandKind::Detail);
    for (const auto& c : colonnes) d.addField(QString::fromLatin1(c.champ), QRectF(c.x, 0, c.w, 4));
    d.setHeight(6.5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(QStringLiteral("Total : ") + MontantToStr(total), QRectF(0, 2, 100, 4)).setBold(true);
    s.addText(L("(1) \"AV\" si le prélèvement a été rejeté avant la date de règlement"), QRectF(0, 8, 200, 4));
    s.addText(L("      \"AP\" si le prélèvement a été rejeté après la date de règlement"), QRectF(0, 12, 200, 4));
    s.setHeight(18);
    return r;
}

}  // namespace qor::ledrin::direct_debits::history
