#include "pilvo/expenses/mandating/mandate_list_reports.h"

#include <QDateTime>

#include "platform/text/formats.h"

namespace qor::pilvo {

using report::Band;
using report::BandEvent;
using report::BandKind;
using report::DataSource;
using report::TableDataSource;

namespace {

constexpr double kLargeur = 297.0 - 2 * 6.35;
constexpr double kLigne = 3.2;

class Lecteur {
  public:
    explicit Lecteur(const DataSource& s) : s_(s) {}
    QString texte(int row, const char* nom) const {
        const int c = s_.columnIndex(QString::fromLatin1(nom));
        return c < 0 || s_.isNull(row, c) ? QString() : s_.text(row, c).trimmed();
    }
    Currency montant(int row, const char* nom) const {
        const int c = s_.columnIndex(QString::fromLatin1(nom));
        return c < 0 ? Currency() : s_.currency(row, c);
    }
    bool vrai(int row, const char* nom) const {
        const QString t = texte(row, nom);
        return !t.isEmpty() && t != QLatin1String("0");
    }
    QDate date(int row, const char* nom) const {
        const int c = s_.columnIndex(QString::fromLatin1(nom));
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

QString parentheses(const QString& montant) { return QStringLiteral("( ") + montant + QStringLiteral(" )"); }

std::unique_ptr<report::Report> nouvelEtat(const QString& titre, const QString& nom, const TParametresMandatement& p) {
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(titre);
    r->setDocumentName(nom);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(7);
    r->setDefaultFont(f);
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

report::FieldItem& champ(Band& b, const QString& colonne, double x, double y, double w,
                         Qt::Alignment a = Qt::AlignLeft) {
    auto& it = b.addField(colonne, QRectF(x, y, w, kLigne));
    it.setAlignment(a | Qt::AlignTop);
    return it;
}

// The heading of both lists: establishment, page, year, academy, title, date, criterion line.
Band& entete(report::Report& r, const TParametresMandatement& p, const QString& titre, const QString& date,
             const QString& critere, bool collectivite) {
    const TBlocEtablissement& e = p.etablissement;
    Band& b = r.addBand(BandKind::PageHeader);
    b.setHeight(24);
    texte(b, QStringLiteral("ETABLISSEMENT :"), 0, 0, 26, true);
    texte(b, (e.code + QLatin1Char(' ') + e.nom + QLatin1Char(' ') + e.ville).simplified(), 26, 0, 150);
    texte(b, QStringLiteral("PAGE :"), 240, 0, 14, true);
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(254, 0, 30, kLigne));
    page.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texte(b, QStringLiteral("EXERCICE :"), 0, 4, 26, true);
    texte(b, QString::number(p.exercice), 26, 4, 40);
    texte(b, QStringLiteral("ACADEMIE DE"), 0, 8, 26, true);
    texte(b, e.academie, 26, 8, 120);
    if (collectivite) texte(b, e.typeCollectivite + QStringLiteral("  : ") + e.collectivite, 0, 12, 200);
    auto& t = b.addText(titre, QRectF(0, 12, kLargeur, 5));
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t.setBold(true);
    t.setPointSize(11);
    texte(b, date, 230, 12, 54, false, Qt::AlignRight);
    texte(b, critere, 0, 17.5, kLargeur);
    return b;
}

void titres(Band& b, double y, const std::vector<std::pair<QString, std::pair<double, double>>>& colonnes) {
    b.addLine(QLineF(0, y, kLargeur, y), 0.3);
    for (const auto& [titre, x] : colonnes) {
        auto& it = b.addMemo(titre, QRectF(x.first, y + 0.5, x.second - x.first, 2 * kLigne));
        it.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        it.setBold(true);
        it.setWordWrap(true);
    }
    b.addLine(QLineF(0, y + 7, kLargeur, y + 7), 0.3);
}

// A group of the list closing with "TOTAL", its key and the sum of its counted amounts.
void groupe(report::Report& r, const QString& nom, const QString& cle, const QString& variable, const QString& valeur,
            const QString& masque, double xMontant, double wMontant) {
    auto& g = r.addGroup(nom, cle);
    r.addSum(variable, valeur).resetOnGroup(nom);
    Band& f = g.footer();
    f.setHeight(5);
    texte(f, QStringLiteral("TOTAL"), 60, 0.8, 20, true);
    auto& k = f.addField(cle + QStringLiteral("_TEXTE"), QRectF(80, 0.8, xMontant - 82, kLigne));
    k.setBold(true);
    auto& v = f.addVariable(variable, report::VariableView::Current, QRectF(xMontant, 0.8, wMontant, kLigne), masque);
    v.setAlignment(Qt::AlignRight | Qt::AlignTop);
    v.setBold(true);
    f.addLine(QLineF(xMontant, 0.3, xMontant + wMontant, 0.3), 0.2);
}

}  // namespace

// ---- the mandate list ----

QString TLigneListeMandat::TexteMontant(const QString& masque) const {
    const QString t = formatMask(montant, masque);
    return rejete ? parentheses(t) : t;
}

QString TLigneListeMandat::TexteReimpute(const QString& masque) const {
    const QString t = formatMask(montantReimpute, masque);
    return rejete ? parentheses(t) : t;
}

std::vector<TLigneListeMandat> LignesListeMandats(const DataSource& source, const TParametresMandatement& p) {
    const Lecteur l(source);
    std::vector<TLigneListeMandat> lignes;
    for (int row = 0; row < l.lignes(); ++row) {
        TLigneListeMandat li;
        li.rejete = l.vrai(row, "Rejet") || l.vrai(row, "RejetReimp");
        li.bordereau = l.texte(row, "NO_BORDEREAU");
        li.mandat = l.texte(row, "NO_MANDAT");
        li.service = l.texte(row, "CODESRV");
        li.domaine = l.texte(row, "CODEDOM");
        li.activite = l.texte(row, "CODEACT");
        li.compte = l.texte(row, "COMPTE");
        li.fournisseur = l.texte(row, "FOURNISSEUR");
        li.tiers = l.texte(row, "TIERS");
        li.montant = l.montant(row, "MONTANT_EFFECTIF");
        li.montantReimpute = l.montant(row, "MONTANT_REIMPUTE");
        li.date = p.Date(l.date(row, "DATE_MANDATEMENT"));
        const bool reimputation = !l.texte(row, "REIMPUTATION_ID").isEmpty();
        if (reimputation) {
            // A reimputation row names its kind in place of the reference and the comment.
            li.reference = l.texte(row, "REIMPBUD").toUpper() == QLatin1String("O") ? QStringLiteral("REIMPUT. BUDG.")
                                                                                     : QStringLiteral("CERT.REIMPUT.");
            li.pieces = QStringLiteral("0");
        } else {
            li.reference = l.texte(row, "REFERENCE");
            li.commentaire = l.texte(row, "COMMENTAIRE");
            li.pieces = l.texte(row, "NB_PIECES");
        }
        if (p.exerciceCourant) li.facture = l.texte(row, "NO_FACTURE");
        li.engagement = l.texte(row, "NO_ENGAGEMENT");
        li.origine = l.texte(row, "ORIGINE");
        li.liquidation = l.texte(row, "NUMEROLIQUIDATION");
        lignes.push_back(std::move(li));
    }
    return lignes;
}

std::unique_ptr<report::Report> CreerEtatListeMandats(const DataSource& source, const TParametresMandatement& p,
                                                      int tri, const QString& critere) {
    auto r = nouvelEtat(QStringLiteral("Aperçu avant impression de la liste des mandats"),
                        QStringLiteral("Liste des mandats"), p);
    const QString& masque = p.masqueMontant;
    auto table = std::make_unique<TableDataSource>(QStringList{
        "GENRE", "R", "BORD", "MDT", "SERVICE", "DOMAINE", "ACTIVITE", "COMPTE", "FOURNISSEUR", "MONTANT", "DATE", "OBJET",
        "PJ", "ENGAG", "ORI", "LIQ", "VALEUR", "SRV", "SRV_TEXTE", "SRVCPT", "SRVCPT_TEXTE", "CPT", "CPT_TEXTE", "FRS",
        "FRS_TEXTE", "ORIG", "ORIG_TEXTE"});
    Currency total;
    for (const TLigneListeMandat& li : LignesListeMandats(source, p)) {
        const Currency compte = li.rejete ? Currency() : li.montant;
        total += compte;
        QStringList fournisseur{li.fournisseur};
        if (!li.tiers.isEmpty()) fournisseur << QStringLiteral("(") + li.tiers + QStringLiteral(")");
        QStringList objet{li.reference, li.commentaire};
        if (!li.facture.isEmpty()) objet << li.facture;
        const std::vector<QVariant> cles{li.service, li.service, li.service + QLatin1Char('|') + li.compte,
                                         li.service + QStringLiteral(" ") + li.compte, li.compte, li.compte,
                                         li.fournisseur, li.fournisseur, li.origine, li.origine};
        std::vector<QVariant> ligne{QStringLiteral("L"), li.rejete ? QStringLiteral("X") : QString(), li.bordereau,
                                    li.mandat, li.service, li.domaine, li.activite, li.compte,
                                    fournisseur.join(QLatin1Char('\n')), li.TexteMontant(masque), li.date,
                                    objet.join(QLatin1Char('\n')), li.pieces, li.engagement, li.origine,
                                    li.liquidation, QVariant::fromValue(compte)};
        ligne.insert(ligne.end(), cles.begin(), cles.end());
        table->addRow(ligne);
        if (!li.montantReimpute.isZero()) {
            std::vector<QVariant> reimp{QStringLiteral("R"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                        QVariant(), QVariant(), QStringLiteral("REIMPUTATION"),
                                        li.TexteReimpute(masque), QVariant(), QVariant(), QVariant(), QVariant(),
                                        QVariant(), QVariant(), QVariant::fromValue(Currency())};
            reimp.insert(reimp.end(), cles.begin(), cles.end());
            table->addRow(reimp);
        }
    }
    r->setDataSource(std::move(table));

    // Columns (mm).
    const double xR = 0, xBord = 5, xMdt = 14, xSrv = 23, xDom = 40, xAct = 56, xCpt = 74, xFrs = 90, xMnt = 140,
                 xDate = 166, xObj = 183, xPj = 238, xEng = 246, xOri = 261, xLiq = 270, wMnt = 24;
    Band& h = entete(*r, p, QStringLiteral("LISTE DES MANDATS"), QStringLiteral("Edité le ") + p.Date(p.dateTravail),
                     critere, true);
    h.setHeight(32);
    titres(h, 23.5,
           {{QStringLiteral("R."), {xR, xBord}},
            {QStringLiteral("BORD"), {xBord, xMdt}},
            {QStringLiteral("MDT"), {xMdt, xSrv}},
            {QStringLiteral("SERVICE"), {xSrv, xDom}},
            {QStringLiteral("DOMAINE"), {xDom, xAct}},
            {QStringLiteral("ACTIVITE"), {xAct, xCpt}},
            {QStringLiteral("COMPTE"), {xCpt, xFrs}},
            {QStringLiteral("FOURNISSEUR (TIERS)"), {xFrs, xMnt}},
            {QStringLiteral("MONTANT"), {xMnt, xDate}},
            {QStringLiteral("DATE"), {xDate, xObj}},
            {QStringLiteral("REFERENCE / COMMENTAIRE / N° de facture"), {xObj, xPj}},
            {QStringLiteral("P.J."), {xPj, xEng}},
            {QStringLiteral("ENGAG"), {xEng, xOri}},
            {QStringLiteral("ORI(1)"), {xOri, xLiq}},
            {QStringLiteral("LIQ."), {xLiq, kLargeur}}});

    // The groups of the sort chosen.
    switch (tri) {
        case 1:
            groupe(*r, QStringLiteral("SRV"), QStringLiteral("SRV"), QStringLiteral("tSrv"), QStringLiteral("VALEUR"),
                   masque, xMnt, wMnt);
            groupe(*r, QStringLiteral("SRVCPT"), QStringLiteral("SRVCPT"), QStringLiteral("tSrvCpt"),
                   QStringLiteral("VALEUR"), masque, xMnt, wMnt);
            break;
        case 2:
            groupe(*r, QStringLiteral("CPT"), QStringLiteral("CPT"), QStringLiteral("tCpt"), QStringLiteral("VALEUR"),
                   masque, xMnt, wMnt);
            break;
        case 3:
            groupe(*r, QStringLiteral("FRS"), QStringLiteral("FRS"), QStringLiteral("tFrs"), QStringLiteral("VALEUR"),
                   masque, xMnt, wMnt);
            break;
        case 6:
            groupe(*r, QStringLiteral("ORIG"), QStringLiteral("ORIG"), QStringLiteral("tOrig"), QStringLiteral("VALEUR"),
                   masque, xMnt, wMnt);
            break;
        default: break;
    }

    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(3 * kLigne + 0.6);
    auto& boite = d.addBox(QRectF(xR + 1, 0.7, 2.6, 2.6), 0.2);
    boite.setName(QStringLiteral("boite"));
    auto& coche = champ(d, QStringLiteral("R"), xR + 0.9, 0.3, 3, Qt::AlignHCenter);
    coche.setName(QStringLiteral("coche"));
    champ(d, QStringLiteral("BORD"), xBord, 0.3, xMdt - xBord, Qt::AlignHCenter);
    champ(d, QStringLiteral("MDT"), xMdt, 0.3, xSrv - xMdt, Qt::AlignHCenter);
    champ(d, QStringLiteral("SERVICE"), xSrv, 0.3, xDom - xSrv, Qt::AlignHCenter);
    champ(d, QStringLiteral("DOMAINE"), xDom, 0.3, xAct - xDom, Qt::AlignHCenter);
    champ(d, QStringLiteral("ACTIVITE"), xAct, 0.3, xCpt - xAct, Qt::AlignHCenter);
    champ(d, QStringLiteral("COMPTE"), xCpt, 0.3, xFrs - xCpt, Qt::AlignHCenter);
    auto& frs = d.addField(QStringLiteral("FOURNISSEUR"), QRectF(xFrs, 0.3, xMnt - xFrs - 1, 2 * kLigne));
    frs.setWordWrap(true);
    champ(d, QStringLiteral("MONTANT"), xMnt, 0.3, wMnt, Qt::AlignRight);
    champ(d, QStringLiteral("DATE"), xDate, 0.3, xObj - xDate, Qt::AlignHCenter);
    auto& obj = d.addField(QStringLiteral("OBJET"), QRectF(xObj, 0.3, xPj - xObj - 1, 3 * kLigne));
    obj.setWordWrap(true);
    champ(d, QStringLiteral("PJ"), xPj, 0.3, xEng - xPj, Qt::AlignHCenter);
    champ(d, QStringLiteral("ENGAG"), xEng, 0.3, xOri - xEng, Qt::AlignHCenter);
    champ(d, QStringLiteral("ORI"), xOri, 0.3, xLiq - xOri, Qt::AlignHCenter);
    champ(d, QStringLiteral("LIQ"), xLiq, 0.3, kLargeur - xLiq, Qt::AlignHCenter);
    d.setBeforePrint([](BandEvent& e) {
        const bool ligne = e.value(QStringLiteral("GENRE")).toString() == QLatin1String("L");
        e.band().setHeight(ligne ? 3 * kLigne + 0.6 : kLigne + 0.4);
        e.band().findItem(QStringLiteral("boite"))->setVisible(ligne);
    });

    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(14);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(s, QStringLiteral("TOTAL"), 60, 1.5, 20, true);
    texte(s, formatMask(total, masque), xMnt, 1.5, wMnt, true, Qt::AlignRight);
    if (tri == 0 || tri == 4 || tri == 5) s.addLine(QLineF(0, 6, kLargeur, 6), 0.3);
    texte(s,
          QStringLiteral("(1) ORIGINE :   I = Interne (hors extourne)    M = Menues dépenses    D = Diverses dépenses     "
                         "R = Dépenses Régisseur      X = Sur Extourne"),
          0, 8, kLargeur);
    return r;
}

// ---- the market-assignment list ----

std::vector<TLigneAffectation> LignesAffectations(const DataSource& source, const TParametresMandatement& p) {
    const Lecteur l(source);
    std::vector<TLigneAffectation> lignes;
    QString precedente;
    for (int row = 0; row < l.lignes(); ++row) {
        TLigneAffectation li;
        li.rejete = l.vrai(row, "Rejet");
        const QString liquidation = l.texte(row, "NUMEROLIQUIDATION");
        li.premiere = row == 0 || liquidation != precedente;
        precedente = liquidation;
        li.bordereau = l.texte(row, "NO_BORDEREAU");
        li.mandat = l.texte(row, "NO_MANDAT");
        li.service = l.texte(row, "CODESRV");
        li.compte = l.texte(row, "COMPTE");
        li.fournisseur = l.texte(row, "FOURNISSEUR");
        li.liquidation = liquidation;
        li.date = p.Date(l.date(row, "DATE_MANDATEMENT"));
        li.reference = l.texte(row, "REFERENCE");
        li.reaffectation = l.texte(row, "NUMERO");
        const QString c = l.texte(row, "CATEGORIE").toUpper();
        li.categorie = c == QLatin1String("F")   ? QStringLiteral("Fournitures")
                       : c == QLatin1String("S") ? QStringLiteral("Services")
                       : c == QLatin1String("T") ? QStringLiteral("Travaux")
                                                 : QString();
        li.codeRubrique = l.texte(row, "CodeRubrique");
        li.rubrique = (li.codeRubrique + QStringLiteral(" ") + l.texte(row, "LibRubrique")).trimmed();
        li.procedure = l.texte(row, "LibProcedure");
        li.epa = l.texte(row, "EPCP");
        li.montant = l.montant(row, "MontantMarche");
        lignes.push_back(std::move(li));
    }
    return lignes;
}

std::unique_ptr<report::Report> CreerEtatAffectationsMarche(const DataSource& source, const TParametresMandatement& p,
                                                            int tri, const QString& critere, bool apresBordereau) {
    auto r = nouvelEtat(QStringLiteral("Aperçu avant impression des affectations des mandats à la nomenclature des marchés"),
                        QStringLiteral("Mandats - affectations de marches"), p);
    const QString& masque = p.masqueMontant;
    const bool colonneR = !apresBordereau;
    auto table = std::make_unique<TableDataSource>(QStringList{
        "R", "BORD", "MDT", "SRV", "COMPTE", "FOURNISSEUR", "LIQ", "DATE", "REFERENCE", "REAF", "CAT", "RUBRIQUE",
        "PROCEDURE", "EPA", "MONTANT", "VALEUR", "VALEUR_SRV", "GSRV", "GSRV_TEXTE", "GSRVCPT", "GSRVCPT_TEXTE", "GCPT",
        "GCPT_TEXTE", "GFRS", "GFRS_TEXTE", "GCAT", "GCAT_TEXTE", "GRUB", "GRUB_TEXTE", "GPROC", "GPROC_TEXTE"});
    Currency total;
    for (const TLigneAffectation& li : LignesAffectations(source, p)) {
        // Rejected rows stay out of the service totals always, out of the others only when the
        // column "R." says they are rejected.
        const Currency valeur = li.rejete && colonneR ? Currency() : li.montant;
        const Currency valeurService = li.rejete ? Currency() : li.montant;
        total += valeur;
        const QString montant = formatMask(li.montant, masque);
        const QString reaf = li.reaffectation.isEmpty()          ? QString()
                             : li.reaffectation == QLatin1String("0") ? QStringLiteral("0")
                                                                       : li.reaffectation;
        table->addRow({li.rejete ? QStringLiteral("X") : QString(), li.premiere ? li.bordereau : QString(),
                       li.premiere ? li.mandat : QString(), li.premiere ? li.service : QString(),
                       li.premiere ? li.compte : QString(), li.premiere ? li.fournisseur : QString(),
                       li.premiere ? li.liquidation : QString(), li.premiere ? li.date : QString(),
                       li.premiere ? li.reference : QString(), reaf, li.categorie, li.rubrique, li.procedure, li.epa,
                       li.rejete && colonneR ? parentheses(montant) : montant, QVariant::fromValue(valeur),
                       QVariant::fromValue(valeurService), li.service, li.service,
                       li.service + QLatin1Char('|') + li.compte, li.service + QStringLiteral(" ") + li.compte,
                       li.compte, li.compte, li.fournisseur, li.fournisseur, li.categorie, li.categorie,
                       li.codeRubrique, li.rubrique, li.procedure, li.procedure});
    }
    r->setDataSource(std::move(table));

    const double xR = 0, xBord = 5, xMdt = 15, xSrv = 25, xCpt = 40, xFrs = 55, xLiq = 100, xDate = 112, xRef = 128,
                 xReaf = 165, xCat = 178, xRub = 196, xProc = 236, xEpa = 256, xMnt = 264, wMnt = kLargeur - xMnt;
    Band& h = entete(*r, p, QStringLiteral("AFFECTATION DES MANDATS A LA NOMENCLATURE DES MARCHES"),
                     QStringLiteral("Le ") + p.Date(p.dateTravail), critere, false);
    h.setHeight(32);
    std::vector<std::pair<QString, std::pair<double, double>>> colonnes;
    if (colonneR) colonnes.push_back({QStringLiteral("R."), {xR, xBord}});
    colonnes.insert(colonnes.end(), {{QStringLiteral("BORD."), {xBord, xMdt}},
                                     {QStringLiteral("MDT"), {xMdt, xSrv}},
                                     {QStringLiteral("SERV."), {xSrv, xCpt}},
                                     {QStringLiteral("COMPTE"), {xCpt, xFrs}},
                                     {QStringLiteral("FOURNISSEUR"), {xFrs, xLiq}},
                                     {QStringLiteral("LIQ."), {xLiq, xDate}},
                                     {QStringLiteral("DATE"), {xDate, xRef}},
                                     {QStringLiteral("REFERENCES"), {xRef, xReaf}}});
    // After a slip the category takes the place of "REAF".
    if (colonneR) {
        colonnes.push_back({QStringLiteral("REAF"), {xReaf, xCat}});
        colonnes.push_back({QStringLiteral("CAT."), {xCat, xRub}});
    } else {
        colonnes.push_back({QStringLiteral(" CATEGORIE"), {xReaf, xRub}});
    }
    colonnes.insert(colonnes.end(), {{QStringLiteral("RUBRIQUE"), {xRub, xProc}},
                                     {QStringLiteral("PROCEDURE"), {xProc, xEpa}},
                                     {QStringLiteral("EPA"), {xEpa, xMnt}},
                                     {QStringLiteral("MONTANT"), {xMnt, kLargeur}}});
    titres(h, 23.5, colonnes);

    switch (tri) {
        case 1:
            groupe(*r, QStringLiteral("GSRV"), QStringLiteral("GSRV"), QStringLiteral("tSrv"),
                   QStringLiteral("VALEUR_SRV"), masque, xMnt, wMnt);
            groupe(*r, QStringLiteral("GSRVCPT"), QStringLiteral("GSRVCPT"), QStringLiteral("tSrvCpt"),
                   QStringLiteral("VALEUR"), masque, xMnt, wMnt);
            break;
        case 2: groupe(*r, QStringLiteral("GCPT"), QStringLiteral("GCPT"), QStringLiteral("tCpt"), QStringLiteral("VALEUR"), masque, xMnt, wMnt); break;
        case 3: groupe(*r, QStringLiteral("GFRS"), QStringLiteral("GFRS"), QStringLiteral("tFrs"), QStringLiteral("VALEUR"), masque, xMnt, wMnt); break;
        case 5: groupe(*r, QStringLiteral("GCAT"), QStringLiteral("GCAT"), QStringLiteral("tCat"), QStringLiteral("VALEUR"), masque, xMnt, wMnt); break;
        case 6: groupe(*r, QStringLiteral("GRUB"), QStringLiteral("GRUB"), QStringLiteral("tRub"), QStringLiteral("VALEUR"), masque, xMnt, wMnt); break;
        case 7: groupe(*r, QStringLiteral("GPROC"), QStringLiteral("GPROC"), QStringLiteral("tProc"), QStringLiteral("VALEUR"), masque, xMnt, wMnt); break;
        default: break;
    }

    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(kLigne + 0.6);
    if (colonneR) {
        d.addBox(QRectF(xR + 1, 0.5, 2.6, 2.6), 0.2);
        champ(d, QStringLiteral("R"), xR + 0.9, 0.2, 3, Qt::AlignHCenter);
    }
    champ(d, QStringLiteral("BORD"), xBord, 0.3, xMdt - xBord, Qt::AlignHCenter);
    champ(d, QStringLiteral("MDT"), xMdt, 0.3, xSrv - xMdt, Qt::AlignHCenter);
    champ(d, QStringLiteral("SRV"), xSrv, 0.3, xCpt - xSrv, Qt::AlignHCenter);
    champ(d, QStringLiteral("COMPTE"), xCpt, 0.3, xFrs - xCpt, Qt::AlignHCenter);
    champ(d, QStringLiteral("FOURNISSEUR"), xFrs, 0.3, xLiq - xFrs - 1);
    champ(d, QStringLiteral("LIQ"), xLiq, 0.3, xDate - xLiq, Qt::AlignHCenter);
    champ(d, QStringLiteral("DATE"), xDate, 0.3, xRef - xDate, Qt::AlignHCenter);
    champ(d, QStringLiteral("REFERENCE"), xRef, 0.3, xReaf - xRef - 1);
    if (colonneR) {
        champ(d, QStringLiteral("REAF"), xReaf, 0.3, xCat - xReaf, Qt::AlignHCenter);
        champ(d, QStringLiteral("CAT"), xCat, 0.3, xRub - xCat);
    } else {
        champ(d, QStringLiteral("CAT"), xReaf, 0.3, xRub - xReaf);
    }
    champ(d, QStringLiteral("RUBRIQUE"), xRub, 0.3, xProc - xRub - 1);
    champ(d, QStringLiteral("PROCEDURE"), xProc, 0.3, xEpa - xProc, Qt::AlignHCenter);
    champ(d, QStringLiteral("EPA"), xEpa, 0.3, xMnt - xEpa, Qt::AlignHCenter);
    champ(d, QStringLiteral("MONTANT"), xMnt, 0.3, wMnt, Qt::AlignRight);

    Band& s = r->addBand(BandKind::Summary);
    s.setHeight(colonneR ? 10 : 6);
    s.addLine(QLineF(0, 0.5, kLargeur, 0.5), 0.3);
    texte(s, QStringLiteral("TOTAL"), 60, 1.5, 20, true);
    texte(s, formatMask(total, masque), xMnt - 20, 1.5, wMnt + 20, true, Qt::AlignRight);
    if (colonneR)
        texte(s, QStringLiteral("Colonne REAF : 0 si réaffectation saisie et non éditée, sinon le n° de la réaffectation"),
              0, 6, kLargeur);
    return r;
}

}  // namespace qor::pilvo
