#include "ledrin/receivables/reception/reception_report.h"

namespace qor::ledrin::receivables_reception {

using report::Band;
using report::BandKind;
using report::VariableView;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
QVariant montant(Currency c) { return QVariant::fromValue(c); }

void entetePage(report::Report& r, const TEntetePage& entete, const QString& titre, const QString& sousTitre,
                double largeur) {
    Band& b = r.addBand(BandKind::PageHeader);
    b.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    b.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(largeur - 50, 0, 50, 4));
    b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4));
    b.addText(entete.Etablissement(), QRectF(31, 5, 130, 4));
    b.addText(QStringLiteral("le : ") + entete.DateTravailTexte(), QRectF(largeur - 50, 5, 50, 4));
    b.addText(QStringLiteral("Page n°"), QRectF(largeur - 50, 10, 14, 4));
    b.addSystem(report::SystemValue::PageNumber, QRectF(largeur - 36, 10, 20, 4));
    auto& t = b.addText(titre, QRectF(0, 16, largeur, 6));
    t.setAlignment(Qt::AlignHCenter);
    t.setBold(true);
    t.setPointSize(11);
    double hauteur = 24;
    if (!sousTitre.isEmpty()) {
        b.addText(sousTitre, QRectF(0, 23, largeur, 5)).setAlignment(Qt::AlignHCenter);
        hauteur = 29;
    }
    b.setHeight(hauteur);
}

struct Colonne {
    QString titre, champ;
    double w;
    bool montant = false;
};

std::unique_ptr<report::Report> tableau(const report::TableDataSource& lignes, const TEntetePage& entete,
                                        const QString& titre, const QString& sousTitre, const std::vector<Colonne>& cols,
                                        bool paysage, const QString& document, const QString& total,
                                        const QString& champTotal) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(document);
    r->pageSetup().orientation = paysage ? report::Orientation::Landscape : report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    const double largeur = paysage ? 284 : 197;
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    entetePage(*r, entete, titre, sousTitre, largeur);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0, xTotal = 0, wTotal = 0;
    for (const Colonne& c : cols) {
        auto& t = titres.addText(c.titre, QRectF(x, 0, c.w, 8));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        auto& f = ligne.addField(c.champ, QRectF(x + 0.5, 0, c.w - 1, 4.5), c.montant ? masque : QString());
        if (c.montant) f.setAlignment(Qt::AlignRight);
        if (c.champ == champTotal) {
            xTotal = x;
            wTotal = c.w;
        }
        x += c.w;
    }
    titres.setHeight(9);
    ligne.setHeight(5);
    r->addSum(QStringLiteral("total"), champTotal);
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    resume.addText(total, QRectF(0, 1.5, 40, 4.5)).setBold(true);
    resume.addVariable(QStringLiteral("total"), VariableView::Current, QRectF(xTotal + 0.5, 1.5, wTotal - 1, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(7);
    return r;
}

}  // namespace

std::unique_ptr<report::TableDataSource> PreparerVisuCreances(const TdmAssistRecepCreance& dm, int mode, int genre) {
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        "V_ETABLISSEMENT_ID", "V_COLONNE2", "V_MONTANT", "V_REFERENCE", "V_DEBITEUR", "V_COMPTE", "V_TYPE_CREANCE",
        "V_FACTURE", "V_AVOIR"});
    for (const auto& e : dm.Liste()) {
        if (mode == 1 && (!e.Existe || (genre == Eleves && e.TypeCreance != QLatin1String("C")))) continue;
        if (mode == 2 && !e.AutreElementFinancier) continue;
        QString col2, type;
        const bool voyage = !e.Creance.Nature.isEmpty();
        switch (genre) {
            case Eleves:
                col2 = QString::number(e.Creance.Exercice) +
                       (voyage ? QString() : QStringLiteral(" - ") + QString::number(e.Creance.TrimestreID));
                type = voyage ? QStringLiteral("Voyage")
                       : e.TypeCreance == QLatin1String("R") ? (mode == 1 ? QString() : QStringLiteral("Reconstatation"))
                                                             : QStringLiteral("Constatation");
                break;
            case RecettesExternes:
                col2 = e.Creance.DateValidation.toString(QStringLiteral("dd/MM/yyyy"));
                type = e.Avoir >= 1 ? QStringLiteral("Avoir") : QString();
                break;
            case Memoires:
                col2 = e.Creance.DateCreance.toString(QStringLiteral("dd/MM/yyyy"));
                type = e.TypeCreance == QLatin1String("R") ? QStringLiteral("Rectificatif") : QString();
                break;
            default: col2 = e.Creance.DateValidation.toString(QStringLiteral("dd/MM/yyyy"));
        }
        // A credit note is shown, and counted, as what it takes off.
        const Currency m = type == QLatin1String("Avoir") ? -e.Version.MONTANT_TOTAL() : e.Version.MONTANT_TOTAL();
        t->addRow({e.Creance.EtablissementID, col2, montant(m), e.Version.REFERENCE(), e.Version.DEBITEUR(),
                   e.Creance.CompteReceptionne, type, e.Facture.isEmpty() ? e.NumeroMemoire : e.Facture,
                   e.Avoir > 0 ? QVariant(QString::number(e.Avoir)) : QVariant(QString())});
    }
    return t;
}

std::unique_ptr<report::Report> EditerVisuCreances(const report::TableDataSource& lignes, int mode, int genre,
                                                   const TEntetePage& entete) {
    static const char* const sujets[] = {"", "ELEVES", "RECETTES", "REVERSEMENTS", "RECETTES EXTERNES", "", "RECETTES MEMOIRES"};
    const QString sujet = QString::fromLatin1(genre >= 1 && genre <= 6 ? sujets[genre] : "");
    const QString titre = mode == 2   ? QStringLiteral("CREANCES ELEVES NON TRAITEES (AUTRES ELEMENTS FINANCIERS)")
                          : mode == 1 ? QStringLiteral("CREANCES %1 NON TRAITEES (DEJA EXISTANTES)").arg(sujet)
                                      : QStringLiteral("CREANCES %1 RECEPTIONNEES").arg(sujet);
    std::vector<Colonne> cols{{QStringLiteral("Etablissement"), QStringLiteral("V_ETABLISSEMENT_ID"), 24}};
    QString sousTitre;
    if (genre == Eleves) {
        sousTitre = mode == 0 ? QStringLiteral("FRAIS SCOLAIRES") : QString();
        cols.insert(cols.end(), {{L("Année - Trimestre"), QStringLiteral("V_COLONNE2"), 30},
                                 {L("Montant de la créance"), QStringLiteral("V_MONTANT"), 32, true},
                                 {L("Référence"), QStringLiteral("V_REFERENCE"), 60},
                                 {L("Responsable"), QStringLiteral("V_DEBITEUR"), 60},
                                 {L("Compte de créance"), QStringLiteral("V_COMPTE"), 28},
                                 {L("Type"), QStringLiteral("V_TYPE_CREANCE"), 30}});
    } else if (genre == RecettesExternes && mode == 0) {
        cols.insert(cols.end(), {{L("Facture"), QStringLiteral("V_FACTURE"), 34},
                                 {L("Avoir"), QStringLiteral("V_AVOIR"), 16},
                                 {L("Montant"), QStringLiteral("V_MONTANT"), 32, true},
                                 {L("Débiteur"), QStringLiteral("V_DEBITEUR"), 80},
                                 {L("Compte de créance"), QStringLiteral("V_COMPTE"), 28}});
    } else {
        cols.insert(cols.end(), {{L("Date"), QStringLiteral("V_COLONNE2"), 24},
                                 {L("Montant"), QStringLiteral("V_MONTANT"), 32, true},
                                 {L("Référence"), QStringLiteral("V_REFERENCE"), 70},
                                 {L("Débiteur"), QStringLiteral("V_DEBITEUR"), 70},
                                 {L("Compte de créance"), QStringLiteral("V_COMPTE"), 28},
                                 {L("Type"), QStringLiteral("V_TYPE_CREANCE"), 30}});
    }
    return tableau(lignes, entete, titre, sousTitre, cols, true,
                   mode == 1 ? QStringLiteral("Creances deja existantes") : QStringLiteral("Reception creances"),
                   QStringLiteral("Total"), QStringLiteral("V_MONTANT"));
}

std::unique_ptr<report::TableDataSource> PreparerTropPercus(const TdmAssistRecepCreance& dm, int) {
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        "TP_ETABLISSEMENT_ID", "TP_ELEVE", "TP_MONTANT_ANCIENNE_CREANCE", "TP_ENCAISSEMENT", "TP_RECONSTATATION",
        "TP_TROP_PERCU", "TP_DEBITEUR", "TP_CREANCE", "TP_FACTURE"});
    for (const auto& e : dm.Liste()) {
        if (e.TropPercu <= Currency()) continue;
        t->addRow({e.Creance.EtablissementID, e.Version.REFERENCE(),
                   montant(e.AnnuleeExistante ? Currency() : e.MontantExistant), montant(e.RealiseExistant),
                   montant(e.Version.MONTANT_TOTAL()), montant(e.TropPercu), e.Version.DEBITEUR(), e.Creance.Numero,
                   e.Facture + QStringLiteral(" - ") + QString::number(e.Avoir)});
    }
    return t;
}

std::unique_ptr<report::Report> EditerTropPercus(const report::TableDataSource& lignes, int genre, const TEntetePage& entete) {
    std::vector<Colonne> cols;
    QString titre;
    if (genre == Eleves) {
        titre = QStringLiteral("TROP-PERCUS ELEVES");
        cols = {{L("Etablissement"), QStringLiteral("TP_ETABLISSEMENT_ID"), 24},
                {L("Nom Elève"), QStringLiteral("TP_ELEVE"), 53},
                {L("Ancienne Créance"), QStringLiteral("TP_MONTANT_ANCIENNE_CREANCE"), 30, true},
                {L("Encaissement"), QStringLiteral("TP_ENCAISSEMENT"), 30, true},
                {L("Reconstatation"), QStringLiteral("TP_RECONSTATATION"), 30, true},
                {L("Trop-perçu"), QStringLiteral("TP_TROP_PERCU"), 30, true}};
    } else if (genre == RecettesExternes) {
        titre = QStringLiteral("TROP-PERCUS DES CREANCES RECETTES EXTERNES");
        cols = {{L("Facture - Avoir"), QStringLiteral("TP_FACTURE"), 45},
                {L("Débiteur"), QStringLiteral("TP_DEBITEUR"), 70},
                {L("Trop Perçu"), QStringLiteral("TP_TROP_PERCU"), 32, true},
                {L("N° Créance"), QStringLiteral("TP_CREANCE"), 40}};
    } else {
        titre = QStringLiteral("TROP-PERCUS RECETTES MEMOIRES");
        cols = {{L("Débiteur"), QStringLiteral("TP_DEBITEUR"), 80},
                {L("Trop Perçu"), QStringLiteral("TP_TROP_PERCU"), 32, true},
                {L("Créance"), QStringLiteral("TP_CREANCE"), 40}};
    }
    return tableau(lignes, entete, titre, QString(), cols, false, QStringLiteral("Reception trop percu"),
                   QStringLiteral("TOTAL "), QStringLiteral("TP_TROP_PERCU"));
}

}  // namespace qor::ledrin::receivables_reception
