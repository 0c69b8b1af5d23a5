/*
 * Gathers what the prints say of the establishment and the year, and lays it out as a page header
 * band. De, Courant and Lire each fill a TEntetePage, from a loaded establishment, the current one
 * or the base; all three take the year, working date and formats from the program's globals, which
 * must be set first. AjouterEntetePage then adds the band, lets the style choose one identity
 * layout, and places the title last, because its height depends on that layout. Positions are in
 * millimetres, with identity rows 5 mm apart.
 */
#include "framework/report_heading.h"

#include <QStringList>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"
#include "platform/text/formats.h"

namespace qor {

using report::Band;
using report::BandKind;

namespace {

// The year's settings every header carries.
void exerciceCourant(TEntetePage& e) {
    e.exercice = AnneeExercice;
    e.dateTravail = DateTravail;
    if (!FormatDateCourt.isEmpty()) e.formatDate = FormatDateCourt;
    e.masqueMontant = MasqueMontantEdition();
}

// The trimmed text of a column. NULL, which the outer joins of Lire give for a missing label,
// becomes an empty text, so the layouts only have to test isEmpty.
QString texte(db::Dataset& q, const char* colonne) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(colonne));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

}  // namespace

TEntetePage TEntetePage::De(const TEtablissement& etab) {
    TEntetePage e;
    // The trimming matters beyond looks: the layouts choose lines with isEmpty, so a region or
    // second address line holding only spaces would otherwise count as filled and print a bare
    // caption or a blank row.
    e.ministere = etab.LIB_MINISTERE.trimmed();
    e.academie = etab.LIB_ACADEMIE.trimmed();
    e.etablissementId = etab.ETABLISSEMENT_ID;
    e.patronyme = etab.PATRONYME.trimmed();
    e.adresse1 = etab.ADRESSE1.trimmed();
    e.adresse2 = etab.ADRESSE2.trimmed();
    e.codePostal = etab.CODE_POSTAL.trimmed();
    e.ville = etab.VILLE.trimmed();
    e.region = etab.LIB_REGION.trimmed();
    e.departement = etab.LIB_DEPARTEMENT.trimmed();
    e.collectivite = etab.COLLECTIVITE.trimmed();
    e.libelleCollectivite = etab.LIB_COLLECTIVITE.trimmed();
    exerciceCourant(e);
    return e;
}

TEntetePage TEntetePage::Courant() {
    if (EtablissementCourant) return De(*EtablissementCourant);
    TEntetePage e;
    exerciceCourant(e);
    return e;
}

TEntetePage TEntetePage::Lire(db::Connection& connexion, const QString& etablissement) {
    TEntetePage e;
    // The code is kept before the query and is also its parameter: when no row answers, the header
    // still prints the code, with the other establishment texts empty.
    e.etablissementId = etablissement.trimmed();
    // An attached establishment prints its agency's ministry and académie, as everywhere else.
    auto q = db::OpenStatement(
        connexion,
        QStringLiteral("SELECT E.PATRONYME, E.ADRESSE1, E.ADRESSE2, E.CODE_POSTAL, E.VILLE, "
                       "C.COLLECTIVITE, C.LIBELLE AS LIB_COLLECTIVITE, R.LIBELLE AS LIB_REGION, D.LIBELLE AS LIB_DEPARTEMENT, "
                       "A.LIBELLE AS LIB_ACADEMIE, M.LIBELLE AS LIB_MINISTERE "
                       "FROM ETABLISSEMENTS E "
                       "LEFT JOIN ETABLISSEMENTS AG ON AG.ETABLISSEMENT_ID = E.AGENCE_ID "
                       "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = CASE WHEN AG.ETABLISSEMENT_ID IS NULL THEN E.ACADEMIE_ID ELSE AG.ACADEMIE_ID END "
                       "LEFT JOIN MINISTERE M ON M.MINISTERE_ID = CASE WHEN AG.ETABLISSEMENT_ID IS NULL THEN E.MINISTERE_ID ELSE AG.MINISTERE_ID END "
                       "LEFT JOIN COLLECTIVITES C ON C.COLLECTIVITE_ID = E.COLLECTIVITE_ID "
                       "LEFT JOIN REGIONS R ON R.REGION_ID = C.REGION_ID "
                       "LEFT JOIN DEPARTEMENTS D ON D.DEPARTEMENT_ID = C.DEPARTEMENT_ID "
                       "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
        {{QStringLiteral("ETABLISSEMENT_ID"), e.etablissementId}});
    // The CASE tests the agency row the join found, not AGENCE_ID: an AGENCE_ID matching no
    // establishment falls back to the establishment's own académie and ministry. Once the agency
    // row exists its ids are used even when NULL, and the label is then empty.
    if (!q->IsEmpty()) {
        e.patronyme = texte(*q, "PATRONYME");
        e.adresse1 = texte(*q, "ADRESSE1");
        e.adresse2 = texte(*q, "ADRESSE2");
        e.codePostal = texte(*q, "CODE_POSTAL");
        e.ville = texte(*q, "VILLE");
        e.collectivite = texte(*q, "COLLECTIVITE");
        e.libelleCollectivite = texte(*q, "LIB_COLLECTIVITE");
        e.region = texte(*q, "LIB_REGION");
        e.departement = texte(*q, "LIB_DEPARTEMENT");
        e.academie = texte(*q, "LIB_ACADEMIE");
        e.ministere = texte(*q, "LIB_MINISTERE");
    }
    exerciceCourant(e);
    return e;
}

QString TEntetePage::Etablissement() const {
    // simplified() removes the double space an empty part would leave: code "0123", no name and
    // town "LYON" give "0123 LYON". Runs of spaces inside the name are reduced to one as well.
    return QStringList{etablissementId, patronyme, ville}.join(QLatin1Char(' ')).simplified();
}

QString TEntetePage::Date(const QDate& date) const {
    // The qualifier is required: inside this struct the plain name formatDate is the QString
    // member, which hides the function.
    return qor::formatDate(date, formatDate);
}

std::unique_ptr<report::Report> NouvelleListePaysage(db::Dataset& lignes, const QString& titreApercu,
                                                     const QString& document) {
    // The report comes back with its page, font and data source set but no band; the caller adds
    // the header and the columns. The page must be set up by then, because several header styles
    // read its width.
    auto r = std::make_unique<report::Report>();
    r->setTitle(titreApercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    return r;
}

QString TexteDateExercice(const QDate& date) {
    return formatDate(date, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt);
}

QString MasqueMontantEdition() {
    return MasqueMontant.isEmpty() ? QStringLiteral("0,.00") : MasqueMontant;
}

namespace {

report::TextItem& texteDroite(Band& b, const QString& texte, const QRectF& place) {
    auto& t = b.addText(texte, place);
    t.setAlignment(Qt::AlignRight | Qt::AlignTop);
    return t;
}

// The printable width of the report's page.
double largeurUtile(const report::Report& r) {
    // A page 210 mm wide with 10 mm margins gives 190. The layouts turn this into fixed positions
    // as they run, so page size, orientation and margins must be set before AjouterEntetePage; a
    // later change does not move the items.
    const report::PageSetup& p = r.pageSetup();
    return p.size().width() - p.margins.left() - p.margins.right();
}

// The lines below the establishment's name: its two address lines and its postcode and town, the
// town line moving up into the second line's place when that one is empty.
QStringList lignesAdresse(const TEntetePage& entete) {
    // The first line stays in the list even when empty, so the town never takes its place. The
    // result has two lines, or three with a second address line, and the title's height in
    // AjouterEntetePage relies on that limit.
    QStringList lignes{entete.adresse1};
    if (!entete.adresse2.isEmpty()) lignes << entete.adresse2;
    lignes << QStringList{entete.codePostal, entete.ville}.join(QLatin1Char(' ')).trimmed();
    return lignes;
}

// The statements' block, spread over the printable width of the page.
void identiteEtat(const report::Report& r, Band& b, const TEntetePage& entete) {
    const double largeur = largeurUtile(r);
    // The middle column is 90 mm wide and centred; the right one takes the last 60 mm. For a
    // printable width of 277, milieu is 138.5 - 45 = 93.5, the middle column ends at 183.5 and the
    // right one starts at 217.
    const double milieu = largeur / 2 - 45;
    b.addText(QStringLiteral("Ministère : ") + entete.ministere.toUpper(), QRectF(0, 0, milieu - 2, 4.5));
    // The local authority is named by its region when it has one, else by its département.
    const QString collectivite = !entete.region.isEmpty() ? QStringLiteral("Région : ") + entete.region
                                                          : QStringLiteral("Département : ") + entete.departement;
    b.addText(collectivite, QRectF(0, 5, milieu - 2, 4.5));
    b.addText(QStringLiteral("Académie : ") + entete.academie, QRectF(0, 10, milieu - 2, 4.5));
    b.addText(QStringLiteral("Etablissement : ") + entete.etablissementId, QRectF(milieu, 0, 90, 4.5));
    b.addText(entete.patronyme, QRectF(milieu + 26, 5, 64, 4.5));
    b.addText(entete.ville, QRectF(milieu + 26, 10, 64, 4.5));
    texteDroite(b, QStringLiteral("Exercice : ") + QString::number(entete.exercice), QRectF(largeur - 60, 0, 60, 4.5));
    texteDroite(b, QStringLiteral("Edité le : ") + entete.DateTravailTexte(), QRectF(largeur - 60, 5, 60, 4.5));
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(largeur - 60, 10, 60, 4.5));
    page.setPrefix(QStringLiteral("Page : "));
    page.setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// The statements' full block: the local authority by its region, else its département, else its
// label, else nothing; the establishment with its address.
void identiteEtatAdresse(const report::Report& r, Band& b, const TEntetePage& entete, bool capitales) {
    const double largeur = largeurUtile(r);
    const double milieu = largeur / 2 - 45;
    b.addText(QStringLiteral("Ministère : ") + entete.ministere, QRectF(0, 0, milieu - 2, 4.5));
    b.addText(QStringLiteral("Académie : ") + entete.academie, QRectF(0, 5, milieu - 2, 4.5));
    // The label is the starting value and prints without a caption; a region replaces it, or
    // failing that a département. `capitales` changes these two captions and nothing else in the
    // block.
    QString collectivite = entete.libelleCollectivite;
    if (!entete.region.isEmpty())
        collectivite = (capitales ? QStringLiteral("REGION : ") : QStringLiteral("Région : ")) + entete.region;
    else if (!entete.departement.isEmpty())
        collectivite =
            (capitales ? QStringLiteral("DEPARTEMENT : ") : QStringLiteral("Département : ")) + entete.departement;
    if (!collectivite.isEmpty()) b.addText(collectivite, QRectF(0, 10, milieu - 2, 4.5));
    b.addText(QStringLiteral("Etablissement : ") + entete.etablissementId, QRectF(milieu, 0, 90, 4.5));
    double y = 5;
    // The code has the row at 0, so the name starts at 5. With both address lines the rows fall at
    // 5, 10, 15 and 20, the last ending at 24.5, just above the title at 26.
    for (const QString& ligne : QStringList{entete.patronyme} + lignesAdresse(entete)) {
        b.addText(ligne, QRectF(milieu + 26, y, 64, 4.5));
        y += 5;
    }
    texteDroite(b, QStringLiteral("Exercice : ") + QString::number(entete.exercice), QRectF(largeur - 60, 0, 60, 4.5));
    texteDroite(b, QStringLiteral("Edité le : ") + entete.DateTravailTexte(), QRectF(largeur - 60, 5, 60, 4.5));
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(largeur - 60, 10, 60, 4.5));
    page.setPrefix(QStringLiteral("Page : "));
    page.setAlignment(Qt::AlignRight | Qt::AlignTop);
}

report::SystemItem& numeroPage(Band& b, const QRectF& place) {
    auto& page = b.addSystem(report::SystemValue::PageNumber, place);
    page.setPrefix(QStringLiteral("Page n°"));
    page.setAlignment(Qt::AlignRight | Qt::AlignTop);
    return page;
}

// "Académie de " over the year, the establishment's code, name and town below one another.
void identiteBloc(Band& b, const TEntetePage& entete, const QString& exercice) {
    // Columns at 0, 70, 100 and 150 fill a fixed width of 190 mm; this layout does not read the
    // page, so it does not spread on a wider one.
    b.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 70, 4.5));
    // The caption is joined to the year as it stands, so it must bring its own separator:
    // "Exercice " and 2024 give "Exercice 2024".
    b.addText(exercice + QString::number(entete.exercice), QRectF(0, 5, 70, 4.5));
    b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(70, 0, 30, 4.5));
    b.addText(entete.etablissementId, QRectF(100, 0, 50, 4.5));
    b.addText(entete.patronyme, QRectF(100, 5, 50, 4.5));
    b.addText(entete.ville, QRectF(100, 10, 50, 4.5));
    numeroPage(b, QRectF(150, 0, 40, 4.5));
    texteDroite(b, QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(150, 5, 40, 4.5));
}

// The mixed-case block, spread over the printable width of the page.
void identiteEtablissement(const report::Report& r, Band& b, const TEntetePage& entete, const QString& exercice) {
    const double largeur = largeurUtile(r);
    const double milieu = largeur / 2 - 45;
    b.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, milieu - 2, 4.5));
    b.addText(exercice + QString::number(entete.exercice), QRectF(0, 5, milieu - 2, 4.5));
    b.addText(QStringLiteral("Etablissement :"), QRectF(milieu, 0, 26, 4.5));
    double y = 0;
    // Code, name and town sit at 0, 5 and 10, beside the caption. An empty one still takes its
    // row.
    for (const QString& ligne : {entete.etablissementId, entete.patronyme, entete.ville}) {
        b.addText(ligne, QRectF(milieu + 26, y, 64, 4.5));
        y += 5;
    }
    numeroPage(b, QRectF(largeur - 60, 0, 60, 4.5));
    texteDroite(b, QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(largeur - 60, 5, 60, 4.5));
}

// "Académie de : ", the year, the establishment's code and name over its address.
void identiteAdresse(Band& b, const TEntetePage& entete, const QString& exercice) {
    b.addText(QStringLiteral("Académie de : ") + entete.academie, QRectF(0, 0, 140, 4.5));
    texteDroite(b, exercice + QString::number(entete.exercice), QRectF(140, 0, 50, 4.5));
    b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4.5));
    double y = 5;
    // Code and name share the first row, which keeps the block to four rows at most, from 5 to
    // 24.5, above the title at 26.
    for (const QString& ligne :
         QStringList{QStringList{entete.etablissementId, entete.patronyme}.join(QLatin1Char(' ')).simplified()} +
             lignesAdresse(entete)) {
        b.addText(ligne, QRectF(30, y, 120, 4.5));
        y += 5;
    }
    numeroPage(b, QRectF(150, 5, 40, 4.5));
    texteDroite(b, QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(150, 10, 40, 4.5));
}

}  // namespace

Band& AjouterEntetePage(report::Report& r, const TEntetePage& entete, const QString& titre,
                        const QString& exercice, TStyleEntete style) {
    Band& b = r.addBand(BandKind::PageHeader);
    b.setHeight(24);
    // These defaults suit the fixed layouts: 190 mm wide, with three rows at 0, 5 and 10 ending at
    // 14.5, above a title at 15. Layouts spread over the page replace the width, those with the
    // address replace the height.
    double largeurTitre = 190;
    double hautTitre = 15;
    switch (style) {
    case TStyleEntete::Etat:
        // The statements' layouts write their own "Exercice : " and ignore the `exercice` caption.
        identiteEtat(r, b, entete);
        largeurTitre = largeurUtile(r);
        break;
    case TStyleEntete::EtatAdresse:
    case TStyleEntete::EtatPassation:
        identiteEtatAdresse(r, b, entete, style == TStyleEntete::EtatAdresse);
        largeurTitre = largeurUtile(r);
        hautTitre = 26;
        break;
    case TStyleEntete::AcademieDeBloc:
        identiteBloc(b, entete, exercice);
        break;
    case TStyleEntete::AcademieDeEtablissement:
        identiteEtablissement(r, b, entete, exercice);
        largeurTitre = largeurUtile(r);
        break;
    case TStyleEntete::AcademieDeAdresse:
        identiteAdresse(b, entete, exercice);
        hautTitre = 26;
        break;
    case TStyleEntete::Capitales:
        b.addText(QStringLiteral("ACADEMIE : ") + entete.academie, QRectF(0, 0, 140, 4.5));
        texteDroite(b, exercice + QString::number(entete.exercice), QRectF(140, 0, 50, 4.5));
        b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4.5));
        b.addText(entete.Etablissement(), QRectF(30, 5, 120, 4.5));
        // numeroPage has already set "Page n°"; this second setPrefix replaces it.
        numeroPage(b, QRectF(150, 5, 40, 4.5)).setPrefix(QStringLiteral("PAGE : "));
        texteDroite(b, QStringLiteral("DATE : ") + entete.DateTravailTexte(), QRectF(150, 10, 40, 4.5));
        break;
    case TStyleEntete::Standard:
    case TStyleEntete::AcademieDe:
    case TStyleEntete::AcademieDeNomVilleCode: {
        const bool academieDe = style != TStyleEntete::Standard;
        b.addText((academieDe ? QStringLiteral("Académie de ") : QStringLiteral("Académie : ")) + entete.academie,
                  QRectF(0, 0, 140, 4.5));
        texteDroite(b, exercice + QString::number(entete.exercice), QRectF(140, 0, 50, 4.5));
        b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4.5));
        const QString etablissement =
            style == TStyleEntete::AcademieDeNomVilleCode
                ? QStringList{entete.patronyme, entete.ville, entete.etablissementId}.join(QLatin1Char(' ')).simplified()
                : entete.Etablissement();
        b.addText(etablissement, QRectF(30, 5, 120, 4.5));
        numeroPage(b, QRectF(150, 5, 40, 4.5));
        texteDroite(b, QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(150, 10, 40, 4.5));
        break;
    }
    }
    // A title at 26, 6 mm high, ends at 32 and needs more than the 24 mm set above: 26 + 7 = 33. A
    // title at 15 ends at 21 and keeps 24. Items a caller adds below the title have to allow for
    // this difference.
    if (hautTitre > 15) b.setHeight(hautTitre + 7);
    auto& t = b.addText(titre, QRectF(0, hautTitre, largeurTitre, 6));
    t.setBold(true);
    t.setPointSize(11);
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return b;
}

}  // namespace qor
