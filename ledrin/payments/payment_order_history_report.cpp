#include "ledrin/payments/payment_order_history_report.h"

#include <map>
#include <tuple>

#include "framework/tools.h"
#include "platform/db/query.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::payments {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
QString t(db::Query& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); }
constexpr int kLignesParPage = 34;

}  // namespace

std::unique_ptr<report::Report> CreerHistoriqueOrdres(TdmHistoOrdresPaiement& dm, const TEntetePage& entete,
                                                      const QString& etablissement, std::int64_t compte) {
    auto q = dm.RechercheReportHistoOrdres(etablissement, compte);
    if (q->IsEmpty()) return nullptr;
    const auto nbOrdres = dm.RecupereNbOrdreParCompte(etablissement, compte);
    // The recapitulation of each establishment, as lines of text with their totals.
    std::map<QString, std::pair<QString, QString>> recap;
    {
        auto r = dm.RechercheReportHistoOrdresRecap(etablissement, compte);
        std::map<QString, std::tuple<Currency, int, int>> totaux;
        for (r->First(); !r->Eof(); r->Next()) {
            const QString e = t(*r, 0);
            recap[e].first += QStringLiteral("%1  %2  %3  %4  %5\n")
                                  .arg(t(*r, 2), t(*r, 3), MontantToStr(r->Fields(4).AsCurrency()), t(*r, 5), t(*r, 6));
            auto& [m, o, p] = totaux[e];
            m += r->Fields(4).AsCurrency();
            o += r->Fields(5).AsInteger();
            p += r->Fields(6).AsInteger();
        }
        for (const auto& [e, v] : totaux)
            recap[e].second = QStringLiteral("TOTAL DU RECAPITULATIF  %1  %2  %3")
                                  .arg(MontantToStr(std::get<0>(v)))
                                  .arg(std::get<1>(v))
                                  .arg(std::get<2>(v));
    }
    auto lignes = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("ETAB"), QStringLiteral("COMPTE"), QStringLiteral("PAGE"), QStringLiteral("ETAB_TEXTE"),
        QStringLiteral("COMPTE_TEXTE"), QStringLiteral("ORDRE"), QStringLiteral("BORDEREAU"), QStringLiteral("DATE"),
        QStringLiteral("MONTANT"), QStringLiteral("MONTANT_V"), QStringLiteral("PIECES"), QStringLiteral("REFERENCE"),
        QStringLiteral("NB_ORDRES"), QStringLiteral("RECAP"), QStringLiteral("RECAP_TOTAL")});
    QString cle;
    int n = 0, page = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString e = t(*q, 2);
        const std::int64_t c = q->Fields(8).AsLargeInt();
        const QString k = e + QLatin1Char('|') + QString::number(c);
        if (k != cle || n == kLignesParPage) {
            ++page;
            n = 0;
            cle = k;
        }
        ++n;
        const auto nb = nbOrdres.find(c);
        lignes->addRow({e, QString::number(c), page, e + QLatin1Char(' ') + t(*q, 11) + QLatin1Char(' ') + t(*q, 10),
                        QStringLiteral("Compte : ") + t(*q, 12) + QStringLiteral(" - ") + t(*q, 9), t(*q, 4), t(*q, 3),
                        entete.Date(q->Fields(1).AsDate()), MontantToStr(q->Fields(5).AsCurrency()),
                        QVariant::fromValue(q->Fields(5).AsCurrency()), q->Fields(6).AsInteger(), t(*q, 7),
                        nb == nbOrdres.end() ? 0 : nb->second, recap[e].first + recap[e].second, recap[e].second});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression de l'historique des ordres de paiement"));
    r->setDocumentName(QStringLiteral("Historique des ordres de paiement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(lignes));
    auto& ge = r->addGroup(QStringLiteral("ETAB"), QStringLiteral("ETAB"));
    ge.header().setVisible(false);
    auto& gc = r->addGroup(QStringLiteral("COMPTE"), QStringLiteral("COMPTE"));
    gc.header().setVisible(false);
    auto& gp = r->addGroup(QStringLiteral("PAGE"), QStringLiteral("PAGE"));
    gp.setNewPage(true);
    Band& h = gp.header();
    h.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 0, 30, 4)).setBold(true);
    h.addField(QStringLiteral("ETAB_TEXTE"), QRectF(30, 0, 150, 4));
    h.addField(QStringLiteral("COMPTE_TEXTE"), QRectF(0, 5, 180, 4));
    auto& titre = h.addText(QStringLiteral("HISTORIQUE DES ORDRES DE PAIEMENT"), QRectF(0, 10, 277, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter);
    h.addText(L("Académie de ") + entete.academie, QRectF(190, 0, 87, 4));
    h.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(190, 4, 87, 4));
    h.addText(QStringLiteral("Edité le : ") + entete.DateTravailTexte(), QRectF(190, 8, 87, 4));
    h.addText(L("Page n°"), QRectF(190, 12, 14, 4));
    h.addSystem(report::SystemValue::PageNumber, QRectF(204, 12, 20, 4));
    const struct {
        const char* titre;
        const char* champ;
        double x, l;
    } cols[] = {{"Numéro d'ordre", "ORDRE", 0, 30},       {"Numéro de bordereau", "BORDEREAU", 30, 37},
                {"Date d'édition", "DATE", 67, 30},       {"Montant", "MONTANT", 97, 35},
                {"Nombre de pièces jointes", "PIECES", 132, 43}, {"Référence", "REFERENCE", 175, 102}};
    Band& d = r->addBand(BandKind::Detail);
    for (const auto& c : cols) {
        auto& ti = h.addText(L(c.titre), QRectF(c.x, 18, c.l, 5));
        ti.setBold(true);
        ti.setFrame(report::Frame::all());
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.l - 1, 4));
        if (QLatin1String(c.champ) == QLatin1String("MONTANT")) f.setAlignment(Qt::AlignRight);
    }
    h.setHeight(24);
    d.setHeight(4.5);
    r->addSum(QStringLiteral("compte_m"), QStringLiteral("MONTANT_V")).resetOnGroup(QStringLiteral("COMPTE"));
    r->addSum(QStringLiteral("compte_p"), QStringLiteral("PIECES")).resetOnGroup(QStringLiteral("COMPTE"));
    Band& fc = gc.footer();
    fc.addText(QStringLiteral("TOTAUX"), QRectF(0, 1, 60, 4)).setBold(true);
    fc.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
          return MontantToStr(c.variable(QStringLiteral("compte_m")));
      }, QRectF(95.5, 1, 34, 4))
        .setAlignment(Qt::AlignRight);
    fc.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
          return QString::number(c.variable(QStringLiteral("compte_p")).raw() / 10000);
      }, QRectF(130.5, 1, 39, 4));
    fc.addField(QStringLiteral("NB_ORDRES"), QRectF(170.5, 1, 60, 4)).setSuffix(QStringLiteral(" ordre(s)"));
    fc.setHeight(6);
    // The establishment's recapitulation per liaison account, after its last account.
    Band& fe = ge.footer();
    auto& rt = fe.addText(QStringLiteral("RECAPITULATIF DES ORDRES DE PAIEMENT"), QRectF(0, 0, 277, 6));
    rt.setBold(true);
    rt.setAlignment(Qt::AlignHCenter);
    fe.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 7, 30, 4)).setBold(true);
    fe.addField(QStringLiteral("ETAB_TEXTE"), QRectF(30, 7, 150, 4));
    fe.addText(L("Compte  Libellé  Montant  Nombre d'ordres  Nombre de pièces justificatives"), QRectF(0, 13, 277, 4))
        .setBold(true);
    auto& m = fe.addField(QStringLiteral("RECAP"), QRectF(0, 18, 277, 4));
    m.setWordWrap(true);
    m.setStretch(true);
    fe.setHeight(23);
    return r;
}

}  // namespace qor::ledrin::payments
