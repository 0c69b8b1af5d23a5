// The printed posting sheets of online receipts; the rows come sorted, so each group is a run of rows.
#include "ledrin/online_payments/posting/posting_sheet_report.h"

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::online_posting {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

std::unique_ptr<report::Report> CreerEtatFichesEcrituresTP(const TEntetePage& entete, const std::vector<TEditionFE>& items) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des fiches d'écritures des télépaiements"));
    r->setDocumentName(QStringLiteral("Fiches ecritures telepaiements"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    auto lignes = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("FQE_FICHE_ID"), QStringLiteral("FQE_NUM_FICHE"), QStringLiteral("FQE_TYPE_FICHE"),
        QStringLiteral("FQE_ETAB_ID"), QStringLiteral("FQE_PATRONYME_ETAB"), QStringLiteral("FQE_VILLE_ETAB"),
        QStringLiteral("FQE_DATE_EDITION"), QStringLiteral("FQE_DATE_SAISIE_ENC"), QStringLiteral("FQE_NUM_CREANCE"),
        QStringLiteral("FQE_CPT_DEBIT_ID"), QStringLiteral("FQE_NUM_CPT_DEBIT"), QStringLiteral("FQE_CPT_CREDIT_ID"),
        QStringLiteral("FQE_NUM_CPT_CREDIT"), QStringLiteral("FQE_MONTANT"), QStringLiteral("FQE_REFERENCE"),
        QStringLiteral("FQE_TIREUR"), QStringLiteral("CLE_DEBIT"), QStringLiteral("CLE_CREDIT"), QStringLiteral("NUM_ENCAIS"),
        QStringLiteral("MODIF_AC")});
    for (const TEditionFE& i : items) {
        const QString fiche = QString::number(i.fiche);
        lignes->addRow({fiche, i.numeroFiche, 0, i.etablissement, i.patronyme, i.ville,
                        entete.Date(i.dateEdition), entete.Date(i.dateSaisie), i.creance, QString::number(i.debitId),
                        i.debit, QString::number(i.creditId), i.credit, QVariant::fromValue(i.montant), i.reference,
                        i.tireur, fiche + QLatin1Char('/') + QString::number(i.debitId),
                        fiche + QLatin1Char('/') + QString::number(i.debitId) + QLatin1Char('/') +
                            QString::number(i.creditId),
                        QString::number(i.numeroEncaissement),
                        i.etat == QLatin1String("M") ? QStringLiteral("Oui") : QStringLiteral("Non")});
    }
    r->setDataSource(std::move(lignes));
    constexpr double slot = 5;
    auto montant = [](const QString& variable) {
        return [variable](const RenderContext& c) -> ComputedValue { return MontantToStr(c.variable(variable)); };
    };

    report::Group& fiche = r->addGroup(QStringLiteral("fiche"), QStringLiteral("FQE_FICHE_ID"));
    fiche.setNewPage(true);
    fiche.setResetPageNumbers(true);
    fiche.setReprintHeader(true);
    r->addSum(QStringLiteral("TOTAL_FICHE"), QStringLiteral("FQE_MONTANT")).resetOnGroup(QStringLiteral("fiche"));
    Band& tete = fiche.header();
    auto& titre = tete.addComputed(
        [](const RenderContext& c) -> ComputedValue {
            return QStringLiteral("FICHE D'ECRITURES DES TELEPAIEMENTS N° ") + c.text(QStringLiteral("FQE_NUM_FICHE")) +
                   QStringLiteral(" AU ") + c.text(QStringLiteral("FQE_DATE_EDITION"));
        },
        QRectF(0, 0, 284, 7));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    tete.addText(QString::fromUtf8("Académie de ") + entete.academie, QRectF(0, 9, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(0, 14, 120, 4));
    tete.addComputed(
        [](const RenderContext& c) -> ComputedValue {
            return QStringLiteral("ETABLISSEMENT : ") + c.text(QStringLiteral("FQE_ETAB_ID")) + QLatin1Char(' ') +
                   c.text(QStringLiteral("FQE_PATRONYME_ETAB")) + QLatin1Char(' ') + c.text(QStringLiteral("FQE_VILLE_ETAB"));
        },
        QRectF(120, 9, 120, 4));
    tete.addComputed([](const RenderContext& c) -> ComputedValue {
        return QString::fromUtf8("Page n° ") + QString::number(c.pageNumber());
    }, QRectF(244, 9, 40, 4)).setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(244, 14, 40, 4)).setAlignment(Qt::AlignRight);
    struct Colonne {
        const char* titre;
        const char* champ;
        double x, w;
    };
    const Colonne cols[] = {{"Date", "FQE_DATE_SAISIE_ENC", 0, 20},
                            {"Créance", "FQE_NUM_CREANCE", 20, 28},
                            {"N° cpte débit", "FQE_NUM_CPT_DEBIT", 48, 26},
                            {"N° cpte crédit", "FQE_NUM_CPT_CREDIT", 74, 26},
                            {"Montant", "FQE_MONTANT", 100, 30},
                            {"Référence", "FQE_REFERENCE", 130, 60},
                            {"Nom du tireur", "FQE_TIREUR", 190, 56},
                            {"N° Encais.", "NUM_ENCAIS", 246, 18},
                            {"Modif A.C.", "MODIF_AC", 264, 20}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 21, c.w, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(27);

    report::Group& debit = r->addGroup(QStringLiteral("debit"), QStringLiteral("CLE_DEBIT"));
    r->addSum(QStringLiteral("TOTAL_DEBIT"), QStringLiteral("FQE_MONTANT")).resetOnGroup(QStringLiteral("debit"));
    report::Group& credit = r->addGroup(QStringLiteral("credit"), QStringLiteral("CLE_CREDIT"));
    r->addSum(QStringLiteral("TOTAL_CREDIT"), QStringLiteral("FQE_MONTANT")).resetOnGroup(QStringLiteral("credit"));

    Band& detail = r->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        const QString champ = QString::fromLatin1(c.champ);
        // A millimetre inside its column on each side, so that an amount never runs into the reference.
        const QRectF cellule(c.x + 1, 0, c.w - 2, slot);
        if (champ == QLatin1String("FQE_MONTANT"))
            detail.addComputed([](const RenderContext& x) -> ComputedValue {
                return MontantToStr(x.currency(QStringLiteral("FQE_MONTANT")));
            }, cellule).setAlignment(Qt::AlignRight);
        else
            detail.addField(champ, cellule);
    }
    detail.setHeight(slot);

    Band& sousTotal = credit.footer();
    sousTotal.addComputed([](const RenderContext& c) -> ComputedValue {
        return QStringLiteral("SOUS-TOTAL ") + c.text(QStringLiteral("FQE_NUM_CPT_DEBIT")) + QStringLiteral(" / ") +
               c.text(QStringLiteral("FQE_NUM_CPT_CREDIT"));
    }, QRectF(20, 0, 80, slot)).setBold(true);
    sousTotal.addComputed(montant(QStringLiteral("TOTAL_CREDIT")), QRectF(101, 0, 28, slot)).setAlignment(Qt::AlignRight);
    sousTotal.setHeight(slot);
    Band& total = debit.footer();
    total.addComputed([](const RenderContext& c) -> ComputedValue {
        return QStringLiteral("TOTAL ") + c.text(QStringLiteral("FQE_NUM_CPT_DEBIT"));
    }, QRectF(20, 0, 80, slot)).setBold(true);
    total.addComputed(montant(QStringLiteral("TOTAL_DEBIT")), QRectF(101, 0, 28, slot)).setAlignment(Qt::AlignRight);
    total.setHeight(slot + 1);
    Band& pied = fiche.footer();
    pied.addText(QStringLiteral("TOTAL ETABLISSEMENT"), QRectF(20, 1, 80, slot)).setBold(true);
    pied.addComputed(montant(QStringLiteral("TOTAL_FICHE")), QRectF(101, 1, 28, slot)).setAlignment(Qt::AlignRight);
    pied.setHeight(1 + slot);
    return r;
}

}  // namespace qor::ledrin::online_posting
