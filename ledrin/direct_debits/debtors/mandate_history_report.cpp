/*
 * Lists the versions of debtors' mandates whose state is neither A nor N and lays them out as a
 * landscape report. LireHistoMandats reads them from the database into plain lines already in
 * print order, and CreerHistoMandats turns those lines into a report without touching the
 * database. The report groups by the debtor's printed text, so one debtor's versions must arrive
 * next to each other; the sort made by the first function is what brings them together.
 */
#include "ledrin/direct_debits/debtors/mandate_history_report.h"

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::debtors {

using report::Band;
using report::BandKind;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
// In Qt formats capital MM is the month; lower-case mm stands for minutes.
const QString kDate = QStringLiteral("dd/MM/yyyy");
QString texte(const db::Field& f) { return f.IsNull() ? QString() : f.AsString().trimmed(); }
}  // namespace

std::vector<LigneHistoMandat> LireHistoMandats(TdmMain& dm, const QString& etablissement,
                                               const std::vector<std::int64_t>& debiteurs, int tri) {
    db::NamedValues v{{QStringLiteral("e"), etablissement}};
    // A version with a null ETAT fails NOT IN as well, so it is left out like the states A and N.
    // AVANCE is given a name here so that the sort for tri 2 can use it.
    QString sql = QStringLiteral(
        "SELECT D.NUMERO, D.NOM, D.PRENOM, M.TITULAIRE_COMPTE, M.ETAT, M.RUM, M.IBAN, M.BIC, M.DATE_MAJ, M.SIGNATURE, "
        "D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE AS AVANCE, M.MANDAT_SEPA_ID FROM DEBITEURS D JOIN "
        "MANDATS_SEPA M ON M.DEBITEUR_ID = D.DEBITEUR_ID WHERE M.ETAT NOT IN ('A', 'N') AND D.ETABLISSEMENT_ID = :e");
    // InCondition adds the ids to v beside :e, so this must come before OpenStatement. With no ids
    // the clause is left out and the whole establishment is read.
    if (!debiteurs.empty()) sql += QStringLiteral(" AND ") + db::InCondition(QStringLiteral("D.DEBITEUR_ID"), QStringLiteral("d"), debiteurs, v);
    // Common tail of the three sorts: newest first, the higher id deciding between versions of the
    // same date.
    const QString recent = QStringLiteral("M.DATE_MAJ DESC, M.MANDAT_SEPA_ID DESC");
    // The debtor's id or number stands before the date so that two debtors of the same name, or
    // with the same advance, do not have their versions interleaved, which would split their
    // groups. A tri other than 0 and 2 sorts by number.
    sql += tri == 0   ? QStringLiteral(" ORDER BY D.NOM, D.PRENOM, D.DEBITEUR_ID, ") + recent
           : tri == 2 ? QStringLiteral(" ORDER BY AVANCE, D.NUMERO, ") + recent
                      : QStringLiteral(" ORDER BY D.NUMERO, ") + recent;
    auto q = db::OpenStatement(dm.MyConnection(), sql, v);
    std::vector<LigneHistoMandat> r;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneHistoMandat l;
        l.numero = texte(q->Fields(0));
        l.nom = texte(q->Fields(1));
        l.prenom = texte(q->Fields(2));
        l.titulaire = texte(q->Fields(3));
        l.etat = texte(q->Fields(4));
        l.rum = texte(q->Fields(5));
        l.iban = texte(q->Fields(6));
        l.bic = texte(q->Fields(7));
        l.dateMaj = q->Fields(8).IsNull() ? QDate() : q->Fields(8).AsDate();
        l.signature = q->Fields(9).IsNull() ? QDate() : q->Fields(9).AsDate();
        l.avance = q->Fields(10).AsCurrency();
        r.push_back(l);
    }
    return r;
}

std::unique_ptr<report::Report> CreerHistoMandats(const TEntetePage& entete, const QString& etablissement,
                                                  const QString& patronyme, const std::vector<LigneHistoMandat>& lignes) {
    // Cells go in by position: the rows added below must follow this list of names, and the fields
    // further down find their values by the same names. A null date gives an empty cell.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DEBITEUR"), QStringLiteral("DATE_MAJ"), QStringLiteral("ETAT"), QStringLiteral("RUM"),
                    QStringLiteral("TITULAIRE"), QStringLiteral("IBAN"), QStringLiteral("BIC"), QStringLiteral("SIGNATURE")});
    for (const auto& l : lignes)
        source->addRow({l.numero + QStringLiteral(" - ") + l.nom + QLatin1Char(' ') + l.prenom, l.dateMaj.toString(kDate), l.etat,
                        l.rum, l.titulaire, l.iban, l.bic, l.signature.toString(kDate)});
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression de l'historique des mandats"));
    r->setDocumentName(QStringLiteral("Debiteurs - Historique mandats"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("DEBITEURS : HISTORIQUES DES MANDATS"), QStringLiteral("Exercice : "),
                                TStyleEntete::AcademieDeNomVilleCode);
    h.addText(QStringLiteral("Etablissement : ") + etablissement + QStringLiteral(" - ") + patronyme, QRectF(0, 26, 160, 4))
        .setBold(true);
    const struct {
        const char *titre, *champ;
        double x, w;
    } colonnes[] = {{"Date", "DATE_MAJ", 0, 20},        {"(*)", "ETAT", 21, 8},          {"RUM", "RUM", 30, 70},
                    {"Titulaire", "TITULAIRE", 101, 50}, {"N° de compte", "IBAN", 152, 60}, {"Domiciliation", "BIC", 213, 25},
                    {"Signature", "SIGNATURE", 239, 20}};
    for (const auto& c : colonnes) h.addText(L(c.titre), QRectF(c.x, 32, c.w, 4)).setBold(true);
    // Leaves room for the column titles, which end at 32 + 4 = 36.
    h.setHeight(37);
    // The key is the printed text, number first, so debtors of the same name keep separate groups
    // as long as their numbers differ.
    report::Group& g = r->addGroup(QStringLiteral("debiteur"), QStringLiteral("DEBITEUR"));
    g.setKeepTogether(true);
    g.header().addField(QStringLiteral("DEBITEUR"), QRectF(0, 1, 150, 4)).setBold(true);
    g.header().setHeight(6);
    Band& d = r->addBand(BandKind::Detail);
    for (const auto& c : colonnes) d.addField(QString::fromLatin1(c.champ), QRectF(c.x, 0, c.w, 4));
    d.setHeight(5);
    Band& p = r->addBand(BandKind::PageFooter);
    p.addText(L("(*) C = Mandat Caduc, M = Mandat Modifié, R = Mandat Révoqué"), QRectF(0, 1, 200, 4));
    p.setHeight(6);
    return r;
}

}  // namespace qor::ledrin::direct_debits::debtors
