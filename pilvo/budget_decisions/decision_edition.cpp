/*
 * Prints the budget amending decisions and the letter to the accounting officer. Each piece is
 * built as rows of text whose first cell is a page key; CreerDocument turns the finished list into
 * a report and imprimer tells whether it was printed. EditerDBM sends votes to editerVote and the
 * other three types to editerInfo: both let calculer fill chiffres_, lay out the pieces from it,
 * then have gestion record a first printing. Order counts: chiffres_ and numeros_ must be set
 * before the rows are built, and the edition is recorded only after a completed print.
 */
#include "pilvo/budget_decisions/decision_edition.h"

#include <QFont>

#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report_output.h"

namespace qor::pilvo::budget_decisions {

using report::Band;
using report::BandKind;

namespace {

// std::int64_t is plain long on some platforms, which could leave the choice of db::Value
// constructor open; the cast settles it on long long.
db::Value cle(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The order is a contract: cell n of a row goes into column n here, and the report's fields then
// find it by name. A row may be shorter, as CreerDocument fills the rest with empty text; moving a
// name means moving the cells in the pieces and in lignesB10 too.
const QStringList kColonnes{QStringLiteral("PAGE"), QStringLiteral("TEXTE"), QStringLiteral("C1"),
                            QStringLiteral("C2"),   QStringLiteral("C3"),    QStringLiteral("C4"),
                            QStringLiteral("C5"),   QStringLiteral("C6"),    QStringLiteral("AUTORITES"),
                            QStringLiteral("ENTETE1"), QStringLiteral("ENTETE2"), QStringLiteral("ENTETE3"),
                            QStringLiteral("OPERATION")};
// The columns of a row: the nine printed in the body, then the page heading of its piece (B10 has
// one on each of its pages) and the block it is kept with on one page.
constexpr int kColonnesCorps = 9;
// Nine body columns plus the three ENTETE ones put OPERATION at index 12; a column added before it
// has to move this number too.
constexpr int kColonneOperation = 12;

// The budget forecasts (B8.2, B9.1 and their second pages) keep two empty columns on the right for
// the control authorities' own figures; their heading rows carry the frame's caption.
const QString kCadreAutorites = QStringLiteral("Cadre reservé aux Autorités de Contrôle");
// A prefix test, so that "B8.2-2" is recognised like "B8.2". Both detail bands of CreerDocument
// ask it, one for yes and the other for no, which is what makes a row print in one band and not in
// two.
bool piecePrevisions(const QString& page) {
    return page.startsWith(QLatin1String("B8.2")) || page.startsWith(QLatin1String("B9.1"));
}

// The change a line brings to its budget line: receiving lines and emitting lines of a "plus" code
// add, emitting lines of a "minus" code take off.
const QString kVariation = QStringLiteral(
    "CASE WHEN L.SENS = 'R' THEN L.MONTANT WHEN CO.EMETTEUR_PLUS_MOINS = 'P' THEN L.MONTANT "
    "WHEN CO.EMETTEUR_PLUS_MOINS = 'M' THEN -L.MONTANT ELSE 0 END");

// Expects the query to have named its LIGNES_OPERATIONS table L, and brings the aliases the
// conditions below are written with. Domain, activity and account are left joins because a budget
// line may lack them: an inner join would drop such a line from the sums.
const QString kLigneBudgetaire = QStringLiteral(
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN DOMAINES DO ON DO.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ");

// Budget lines of calculated charges and of calculated revenues (the non-cash items of the CAF).
const QString kChargesCalculees = QStringLiteral(
    "S.UTILISATION = 'D' AND DO.CODE = 'OP-SPE' AND SR.TYPE_SERVICE IN ('G', 'S') AND "
    "(A.CODE LIKE '0AMOR%' OR A.CODE LIKE '0PROV%' OR A.CODE LIKE '0SINV%')");
// A budget line without an account has a null NUMERO, matches none of the patterns and so stays
// out. Accounts in 775 are in kAlienation as well: a disposal lowers the non-cash balance here and
// is also shown apart as a resource.
const QString kProduitsCalcules = QStringLiteral(
    "S.UTILISATION = 'R' AND (CR.NUMERO LIKE '775%' OR CR.NUMERO LIKE '776%' OR CR.NUMERO LIKE '777%' OR "
    "CR.NUMERO LIKE '78%')");
// BETWEEN compares the first three characters as text: account 1318 counts through "131" and 138
// is still in, while 139 is out.
const QString kSubventions = QStringLiteral(
    "S.UTILISATION = 'R' AND SR.TYPE_SERVICE = 'Z' AND (CR.NUMERO LIKE '102%' OR CR.NUMERO LIKE '103%' OR "
    "LEFT(CR.NUMERO, 3) BETWEEN '131' AND '138')");
const QString kAlienation = QStringLiteral("S.UTILISATION = 'R' AND CR.NUMERO LIKE '775%'");

QString montant(Currency c) { return MontantToStr(c); }

// The page of the letter's movement list.
const QString kPageMouvements = QStringLiteral("2");

// "0." followed by the exercise's zeros, for a side of the financing table given as zero.
QString zeroTexte(int decimales) { return QStringLiteral("0.") + QString(std::max(decimales, 0), QLatin1Char('0')); }

}  // namespace

// Resources (grants, CAF, disposals) minus uses (capital spending with its changes, IAF). The
// total t goes to one side only, as CAF when zero or more and with its sign turned as IAF
// otherwise. Grants 500, CAF 200 and spending 600 + 300 give 700 - 900 = -200, which pieceB83
// prints as 200 drawn from the working capital.
Currency TChiffresEdition::variationFdr(bool vote) const {
    const Currency t = cafTotal(vote);
    const Currency caf = t >= Currency() ? t : Currency(), iaf = t < Currency() ? -t : Currency();
    return (subventionsTotal() + caf + alienation) - (capD + capPropD + iaf);
}

// Built from the changes alone, not from the totals variationFdr uses. With 100 of new grants, 50
// on the result, 20 non-cash and 400 of new capital spending, the sum is -230 and the proposal
// 230; when the changes cover the spending the sign turns and the result is held at zero.
Currency TChiffresEdition::prelevementPropose() const {
    const Currency p = -(alienation + variationSubventions + resultatVariation() + variationNonCash - capPropD);
    return p < Currency() ? Currency() : p;
}

TdmDBMEdition::TdmDBMEdition(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {
    // The default preview renders just when headless settings are given. Otherwise it does
    // nothing, no completed print is signalled, and imprimer answers false.
    apercu_ = [](report::Report& r) {
        if (const auto s = report::headless()) report::runHeadless(r, *r.render(), *s);
    };
}

// Turns the rows into a landscape report with three nested groups: page key, page heading,
// operation block. Groups break where the value changes from one row to the next, so callers have
// to push the rows of a page next to each other and in printing order.
std::unique_ptr<report::Report> TdmDBMEdition::CreerDocument(const QString& nom, const std::vector<QStringList>& lignes) {
    auto source = std::make_unique<report::TableDataSource>(kColonnes);
    for (std::size_t n = 0; n < lignes.size(); ++n) {
        const QStringList& l = lignes[n];
        std::vector<QVariant> cellules;
        // Cells past the row's end become empty text, which the visibility tests below rely on;
        // cells beyond the thirteen columns are dropped.
        for (int i = 0; i < kColonnes.size(); ++i) cellules.emplace_back(i < l.size() ? l.at(i) : QString());
        // A row of no block is a block of its own: it moves to the next page only when it does not fit.
        if (cellules[kColonneOperation].toString().isEmpty())
            cellules[kColonneOperation] = QStringLiteral("#") + QString::number(n);
        source->addRow(std::move(cellules));
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression"));
    r->setDocumentName(nom);
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(8, 8, 8, 8);
    QFont police = r->defaultFont();  // the report font, the same on every workstation
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    // Each new PAGE key begins a sheet. That is how a piece gets its second page: pieceB82 merely
    // changes the key from "B8.2" to "B8.2-2".
    report::Group& page = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    page.setNewPage(true);
    // The development by operations and the letter's movement list may run over several pages: each
    // of their pages says its number, counted from the piece's first page.
    page.setResetPageNumbers(true);
    page.setReprintHeader(true);
    Band& numero = page.header();
    numero.setHeight(5);
    numero.addText(QStringLiteral("Page n°"), QRectF(245, 0, 15, 4.2)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    numero.addSystem(report::SystemValue::PageNumber, QRectF(261, 0, 12, 4.2)).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    numero.setBeforePrint([](report::BandEvent& e) {
        const QString piece = e.text(QStringLiteral("PAGE"));
        e.band().setVisible(piece == QLatin1String("B10") || piece == kPageMouvements);
    });
    // The page heading of a piece that has one, on each of its pages below the page number.
    report::Group& heading = r->addGroup(QStringLiteral("entete"), QStringLiteral("ENTETE1"));
    heading.setReprintHeader(true);
    Band& titres = heading.header();
    titres.setHeight(3 * 4.6);
    for (int i = 0; i < 3; ++i)
        titres.addField(QStringLiteral("ENTETE%1").arg(i + 1), QRectF(0, 0.3 + i * 4.6, 200, 4.2))
            .setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Only lignesB10 fills ENTETE1, so this band shows for B10 and stays hidden for the rest.
    titres.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(!e.text(QStringLiteral("ENTETE1")).isEmpty()); });
    // An operation's block (its heading rows and its lines) is not split across two pages.
    r->addGroup(QStringLiteral("operation"), QStringLiteral("OPERATION")).setKeepTogether(true);
    // First of two detail bands: each row is offered to both, and the tests made before printing
    // pick the one that shows.
    Band& detail = r->addBand(BandKind::Detail);
    detail.setHeight(4.6);
    // Within the landscape body (281 mm): the text, then six columns as wide as a heading such as
    // "Modification présentées".
    const double texte = 77, colonne = 34;
    detail.addField(QStringLiteral("TEXTE"), QRectF(0, 0.3, texte, 4.2))
        .setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 6; ++i)
        detail.addField(QStringLiteral("C%1").arg(i + 1), QRectF(texte + i * colonne, 0.3, colonne, 4.2))
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
    detail.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(!piecePrevisions(e.text(QStringLiteral("PAGE")))); });
    // The forecasts: the same text and six columns, narrower, then the authorities' two columns,
    // framed and left empty. Their long headings wrap within their columns.
    Band& previsions = r->addBand(BandKind::Detail);
    previsions.setHeight(4.6);
    // 57 + 6 x 28 = 225 is where the authorities' frame begins; its two columns of 28 bring the
    // width to 281 again.
    const double texteP = 57, colonneP = 28, autorites = texteP + 6 * colonneP;
    auto& libelle = previsions.addField(QStringLiteral("TEXTE"), QRectF(0, 0.3, texteP, 4.2));
    libelle.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    libelle.setWordWrap(true);
    // A wrapped label needs more than the field's 4.2 mm; stretching lets field and band grow, and
    // the frames drawn further down follow because they stretch with the band.
    libelle.setStretch(true);
    for (int i = 0; i < 6; ++i) {
        auto& f = previsions.addField(QStringLiteral("C%1").arg(i + 1), QRectF(texteP + i * colonneP, 0.3, colonneP - 1, 4.2));
        f.setAlignment(Qt::AlignRight | Qt::AlignTop);
        f.setWordWrap(true);
        f.setStretch(true);
    }
    auto& cadre = previsions.addField(QStringLiteral("AUTORITES"), QRectF(autorites + 1, 0.3, 2 * colonneP - 2, 4.2));
    cadre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cadre.setWordWrap(true);
    cadre.setStretch(true);
    // The caption's row frames both columns as one; a row of figures frames each; a title row none.
    report::BoxItem& entete = previsions.addBox(QRectF(autorites, 0, 2 * colonneP, 4.6));
    entete.setStretchWithBand(true);
    report::BoxItem* colonnes[2];
    for (int i = 0; i < 2; ++i) {
        colonnes[i] = &previsions.addBox(QRectF(autorites + i * colonneP, 0, colonneP, 4.6));
        colonnes[i]->setStretchWithBand(true);
    }
    // The handler runs while the report is rendered, after this function has returned. The array
    // of pointers is therefore copied into it, and entete refers to the band's own box, not to a
    // local object.
    previsions.setBeforePrint([&entete, colonnes](report::BandEvent& e) {
        e.band().setVisible(piecePrevisions(e.text(QStringLiteral("PAGE"))));
        // A caption in AUTORITES wins: the row of column headings has both it and a C1 text, and
        // takes the single frame. A row such as "Résultat prévisionnel" has C1 and no caption, so
        // it gets two empty frames; a title has neither.
        const bool legende = !e.text(QStringLiteral("AUTORITES")).isEmpty();
        const bool chiffres = !legende && !e.text(QStringLiteral("C1")).isEmpty();
        entete.setVisible(legende);
        for (report::BoxItem* b : colonnes) b->setVisible(chiffres);
    });
    return r;
}

// True only when the report signalled a completed print; a preview closed without printing, or no
// preview at all, gives false, and the callers then skip recording the edition. The slot writes to
// a local variable, so apercu_ must be finished with printing before it returns.
bool TdmDBMEdition::imprimer(report::Report& r) {
    bool imprime = false;
    QObject::connect(&r, &report::Report::printingCompleted, [&imprime] { imprime = true; });
    if (apercu_) apercu_(r);
    return imprime;
}

// ---- The letter to the accounting officer ----

bool TdmDBMEdition::EditerLettre(TDBMGestion& gestion, const TDBMInfos& infos, const QDate& date, int numero) {
    // Cleared first, so an exception on the way does not leave the answer of an earlier letter
    // standing.
    lettreImprimee_ = false;
    const int type = infos.type;
    const QString n = QString::number(numero), annee = QString::number(session_.anneeExercice);
    auto e = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, "
                                              "LIBELLE_COMPTABLE, CHEF_ETABLISSEMENT FROM ETABLISSEMENTS WHERE "
                                              "ETABLISSEMENT_ID = :ETAB"),
                               {{"ETAB", session_.etablissementId}});
    auto champ = [&](const char* nom) { return e->IsEmpty() ? QString() : e->FieldByName(nom).AsString(); };
    const QString jour = date.toString(QStringLiteral("dd/MM/yyyy"));
    std::vector<QStringList> l;
    // Amounts follow the text, so the first one lands in C1; a caller that wants C5 has to pass
    // four empty texts before it.
    auto page = [&](const QString& p, const QString& texte, const QStringList& montants = {}) {
        l.push_back(QStringList{p, texte} + montants);
    };
    page(QStringLiteral("1"), QStringLiteral("ETABLISSEMENT : ") + champ("ETABLISSEMENT_ID"));
    page(QStringLiteral("1"), champ("PATRONYME"));
    page(QStringLiteral("1"), champ("ADRESSE1"));
    page(QStringLiteral("1"), champ("ADRESSE2"));
    page(QStringLiteral("1"), champ("CODE_POSTAL") + QLatin1Char(' ') + champ("VILLE"));
    page(QStringLiteral("1"), QStringLiteral("Le ") + jour);
    page(QStringLiteral("1"), QStringLiteral("Le Chef d'établissement"));
    page(QStringLiteral("1"), QStringLiteral("à"));
    page(QStringLiteral("1"), champ("LIBELLE_COMPTABLE"));
    QString objet, executoire;
    // This wording marks the number with _ and the year with 9999; both are put in when the lines
    // are added to page 1. Type 3 replaces the whole list and fills in its year itself, while the
    // last case replaces just the second line and keeps the marks.
    QStringList corps{QStringLiteral("                    Conformément aux dispositions de  l'article R 421-60  du code de "
                                     "l'éducation, j'ai"),
                      QStringLiteral("l'honneur de vous transmettre la décision budgétaire modificative N°_ pour "
                                     "l'exercice 9999, et les"),
                      QStringLiteral("pièces justificatives la concernant. ")};
    // The last case serves type 4 and any value other than 1, 2 and 3. The wording makes a type 2
    // decision enforceable from the letter's date and the others at once.
    switch (type) {
    case 1:
        objet = QStringLiteral("OBJET : Décision budgétaire modificative présentée pour information au conseil "
                               "d'administration.");
        executoire = QStringLiteral("La décision budgétaire modificative N° %1 est immédiatement exécutoire.").arg(n);
        break;
    case 2:
        objet = QStringLiteral("OBJET : Décision budgétaire modificative soumise au vote du conseil d'administration.");
        executoire = QStringLiteral("La décision budgétaire modificative N° %1 est exécutoire à compter du %2").arg(n, jour);
        break;
    case 3:
        objet = QStringLiteral("OBJET : Inscription d'office.");
        corps = QStringList{QStringLiteral("              Conformément aux dispositions de l'article R 421-60 du code de "
                                           "l'éducation, "),
                            QStringLiteral("   j'ai l'honneur de vous transmettre une inscription d'office pour "
                                           "l'exercice %1.")
                                .arg(annee),
                            QString()};
        executoire = QStringLiteral("Cette inscription d'office du %1 est immédiatement exécutoire.").arg(jour);
        break;
    default:
        objet = QStringLiteral("OBJET : Décision de l'ordonnateur présentée pour information au conseil "
                               "d'administration.");
        corps[1] = QStringLiteral("l'honneur de vous transmettre la décision de l'ordonnateur N°_ pour l'exercice 9999 "
                                  "et les");
        executoire = QStringLiteral("La décision de l'ordonnateur N° %1 est immédiatement exécutoire.").arg(n);
        break;
    }
    page(QStringLiteral("1"), objet);
    // Each line is copied because replace changes it in place. With number 4, "N°_" becomes "N°4".
    for (QString c : corps) page(QStringLiteral("1"), c.replace(QLatin1Char('_'), n).replace(QStringLiteral("9999"), annee));
    page(QStringLiteral("1"), executoire);
    page(QStringLiteral("1"), QStringLiteral("Le Chef d'établissement,"));
    page(QStringLiteral("1"), champ("CHEF_ETABLISSEMENT"));

    // A vote gets the movement list only when RESULTAT_AC_GLOBAL is P; the other types have it in
    // every case. The code is trimmed, so blanks around it do not matter.
    const bool partiel = type == 2 && infos.RESULTAT_AC_GLOBAL.trimmed() == QLatin1String("P");
    if (type != 2 || partiel) {
        const QString p = kPageMouvements;
        page(p, QStringLiteral("ETABLISSEMENT : ") + champ("ETABLISSEMENT_ID") + QStringLiteral(" ") + champ("PATRONYME"));
        page(p, QStringLiteral("Le ") + jour);
        page(p, type == 3   ? QStringLiteral("LISTE DES MOUVEMENTS DE L'INSCRIPTION D'OFFICE")
                : type == 4 ? QStringLiteral("LISTE DES MOUVEMENTS DE LA DECISION DE L'ORDONNATEUR N° %1").arg(n)
                            : QStringLiteral("LISTE DES MOUVEMENTS DE LA DECISION BUDGETAIRE MODIFICATIVE N° %1").arg(n));
        page(p, type == 2   ? QStringLiteral("PRESENTEE POUR VOTE AU CONSEIL D'ADMINISTRATION")
                : type == 3 ? QString()
                            : QStringLiteral("PRESENTEE POUR INFORMATION AU CONSEIL D'ADMINISTRATION"));
        page(p, QStringLiteral("EXERCICE ") + annee);
        if (type == 2)
            page(p, QStringLiteral("Liste produite suite à la prise en compte des modifications demandées par les "
                                   "Autorités de Contrôle."));
        // Four empty texts put the two headings in C5 and C6, the same cells the loop below fills
        // with the amounts.
        page(p,
             (type == 3 ? QStringLiteral("I.Office exécutoire au") : QStringLiteral("DBM exécutoire au")) +
                 QStringLiteral(" - N° op. - N° ligne - Référence - Ligne budgétaire - Type et libellé opération"),
             {QString(), QString(), QString(), QString(), QStringLiteral("Ouvertures crédits"),
              QStringLiteral("Prévisions recettes")});
        // gestion's own tqLignes is opened and moved here, then closed after the loop, so whatever
        // it held before the letter is gone afterwards.
        gestion.OuvrirLignesEnAttente(gestion.tqLignes, type, numero, infos.RESULTAT_AC_GLOBAL);
        db::Query& q = gestion.tqLignes;
        for (q.First(); !q.Eof(); q.Next()) {
            // A line carries its amount in CREDIT or, when that is null, in RECETTE. The test is
            // for null and not for zero, so a credit of zero is still taken from CREDIT.
            Currency m = q.FieldByName("CREDIT").IsNull() ? q.FieldByName("RECETTE").AsCurrency()
                                                          : q.FieldByName("CREDIT").AsCurrency();
            // An emitting line of a "minus" code takes money away: 150 is printed as -150.
            if (q.FieldByName("SENS").AsString() == QLatin1String("E") &&
                q.FieldByName("EMETTEUR_PLUS_MOINS").AsString() == QLatin1String("M"))
                m = -m;
            const bool depense = q.FieldByName("UTILISATION").AsString() == QLatin1String("D");
            // The first line of an operation carries the date, the reference and the type label;
            // the next ones give just the operation number, the line number and the budget line,
            // as in "5 - 2 - " followed by the budget line.
            const bool premiere = q.FieldByName("NUMERO_LIGNE").AsInteger() == 1;
            page(p,
                 (premiere ? jour + QStringLiteral(" - ") : QString()) + q.FieldByName("NUMERO_OPERATION").AsString() +
                     QStringLiteral(" - ") +
                     q.FieldByName("NUMERO_LIGNE").AsString() + QStringLiteral(" - ") +
                     (premiere ? q.FieldByName("REFERENCE").AsString() + QStringLiteral(" - ") : QString()) +
                     q.FieldByName("IMPUTATION").AsString() +
                     (premiere ? QStringLiteral(" - ") + q.FieldByName("TYPE_LIBELLE").AsString() : QString()),
                 {QString(), QString(), QString(), QString(), depense ? montant(m) : QString(),
                  depense ? QString() : montant(m)});
        }
        q.Close();
    }
    auto r = CreerDocument(QStringLiteral("DBM - Lettre agent comptable"), l);
    lettreImprimee_ = imprimer(*r);
    return lettreImprimee_;
}

// ---- The editions ----

Currency TdmDBMEdition::GetCAFIAFRappel(std::int64_t dbmId) {
    // Reads back the non-cash balance stored by the first printing, for calculer's later ones. A
    // database error is logged with its context and thrown again, so no figures are built on an
    // amount that could not be read.
    try {
        return db::ScalarCurrency(connexion(), QStringLiteral("SELECT CAF_IAF_RAPPEL FROM DBM WHERE DBM_ID = :ID"),
                                  {{"ID", cle(dbmId)}});
    } catch (const db::DbError& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la recherche pour la B8.3  - ") + e.text(),
                QStringLiteral("TdmDBMEdition.GetCAFIAFRappel"));
        throw;
    }
}

// Errors are handled as in the function above. Both amounts are read by position, so the order of
// the SELECT must stay that of the two outputs. With no such decision both are set to zero; if the
// query fails they keep what they had.
void TdmDBMEdition::GetOPINV_ALIENRESSOURCES(std::int64_t dbmId, Currency& opInv, Currency& alien) {
    try {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT OP_INV_RESSOURCES, ALIEN_RESSOURCES FROM DBM WHERE DBM_ID = :ID"),
                                   {{"ID", cle(dbmId)}});
        opInv = q->IsEmpty() ? Currency() : q->Fields(0).AsCurrency();
        alien = q->IsEmpty() ? Currency() : q->Fields(1).AsCurrency();
    } catch (const db::DbError& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur lors de la recherche pour la B8.3  - ") + e.text(),
                QStringLiteral("TdmDBMEdition.GetOPINV_ALIENRESSOURCES"));
        throw;
    }
}

// Writes two members of chiffres_ and leaves the rest, so calculer has to call it after storing
// its own result: the other way round the assignment would wipe both amounts. A missing row reads
// as zero, which EditerDBM takes for not entered.
void TdmDBMEdition::lireFondsRoulement() {
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT COMPTE_FINANCIER, PRELEV_AUTORISE FROM FONDS_ROULEMENT WHERE "
                                              "ETABLISSEMENT_ID = :ETAB"),
                               {{"ETAB", session_.etablissementId}});
    chiffres_.compteFinancier = q->IsEmpty() ? Currency() : q->Fields(0).AsCurrency();
    chiffres_.prelevAutorise = q->IsEmpty() ? Currency() : q->Fields(1).AsCurrency();
}

// Run before a first printing writes anything. The first check refuses outright; the second merely
// asks, and any answer but yes stops the printing. Callers turn false into the return value 2.
bool TdmDBMEdition::controlesVote(TDBMGestion& gestion) {
    if (gestion.ExisteVoteNonValide(true)) {
        MessageDlgQOR(QStringLiteral("Vous avez une DBM pour vote non validée."), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (gestion.ExisteVoteNonValide(false) &&
        MessageDlgQOR(QStringLiteral("Il existe une DBM pour vote non validée, donc sans impact sur le budget, l'édition "
                                     "qui va être effectuée ne la prend pas en compte dans les rappels, voulez-vous "
                                     "continuer ?"),
                      mtWarning, mbYesNo, 0) != mrYes)
        return false;
    return true;
}

// Gathers the figures the pieces print. cleDecisions is a grouping id for types 1 and 4 and a
// decision id for 2 and 3, whereas dbmId names the one decision whose stored amounts are read. The
// work is done on a local copy, so a query that fails before the assignment leaves chiffres_ as it
// was.
void TdmDBMEdition::calculer(int type, std::int64_t cleDecisions, bool premiere, std::int64_t dbmId, bool vote) {
    TChiffresEdition c;
    const bool parRegroupement = type == 1 || type == 4;
    const QString decisions = parRegroupement ? QStringLiteral("D.REGROUPEMENT_DBM_INFO_ID = :CLE")
                                              : QStringLiteral("D.DBM_ID = :CLE");
    // A left join: a service without a snapshot still gives a row, with zero as its amount before
    // the decisions.
    const QString instantane =
        parRegroupement ? QStringLiteral("LEFT JOIN HISTORISE_SERVICES_INFO H ON H.SERVICE_ID = S.SERVICE_ID AND "
                                         "H.REGROUPEMENT_DBM_INFO_ID = :CLE ")
                        : QStringLiteral("LEFT JOIN HISTORISE_SERVICES_VOTE H ON H.SERVICE_ID = S.SERVICE_ID AND "
                                         "H.DBM_ID = :CLE ");
    // :CLE stands in two places of the query, the snapshot and the decisions, and both take this
    // one value.
    const db::NamedValues v{{"CLE", cle(cleDecisions)}, {"ETAB", session_.etablissementId}};
    // One row per service: its snapshot credits and the change the printed decisions bring.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT SR.CODE, SR.LIBELLE, SR.TYPE_SERVICE, SR.ORDRE, S.UTILISATION, COALESCE(H.CREDITS, 0) AS AVANT, "
                       "COALESCE(P.DELTA, 0) AS DELTA FROM SERVICES S JOIN SERVICES_REFERENCES SR ON "
                       "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID ") +
            instantane +
            QStringLiteral("LEFT JOIN (SELECT I.SERVICE_ID, SUM(") + kVariation +
            QStringLiteral(") AS DELTA FROM LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                           "JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID JOIN DBM D ON D.DBM_ID = OD.DBM_ID "
                           "JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID WHERE ") +
            decisions +
            QStringLiteral(" GROUP BY I.SERVICE_ID) P ON P.SERVICE_ID = S.SERVICE_ID WHERE SR.ETABLISSEMENT_ID = :ETAB "
                           "ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE"),
        v);
    // A service code can come twice, once for spending and once for revenue. The rows are merged
    // into one entry because the ORDER BY puts them side by side: a D row of 1000 with a change of
    // 200 and an R row of 300 become depenses 1000, propD 200 and recettes 300 of one
    // TServiceEdite.
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->FieldByName("CODE").AsString();
        if (c.services.empty() || c.services.back().code != code) {
            TServiceEdite s;
            s.code = code;
            s.libelle = q->FieldByName("LIBELLE").AsString();
            s.typeService = q->FieldByName("TYPE_SERVICE").AsString();
            s.ordre = q->FieldByName("ORDRE").AsInteger();
            c.services.push_back(s);
        }
        // Taken after the push_back, which may move the vector's elements and would leave an
        // earlier reference dangling.
        TServiceEdite& s = c.services.back();
        if (q->FieldByName("UTILISATION").AsString() == QLatin1String("D")) {
            s.depenses += q->FieldByName("AVANT").AsCurrency();
            s.propD += q->FieldByName("DELTA").AsCurrency();
        } else {
            s.recettes += q->FieldByName("AVANT").AsCurrency();
            s.propR += q->FieldByName("DELTA").AsCurrency();
        }
    }
    // Done before the layout, so that pieceB81 and pieceB82 can treat each entry as a printed row
    // and compare it with its neighbour. The four amounts are tested one by one: a service whose
    // 100 is taken off entirely (100 and -100) stays.
    std::erase_if(c.services, [](const TServiceEdite& s) {
        return s.depenses.isZero() && s.recettes.isZero() && s.propD.isZero() && s.propR.isZero();
    });
    for (const TServiceEdite& s : c.services) {
        (s.capital() ? c.capD : c.fonctD) += s.depenses;
        (s.capital() ? c.capR : c.fonctR) += s.recettes;
        (s.capital() ? c.capPropD : c.fonctPropD) += s.propD;
        (s.capital() ? c.capPropR : c.fonctPropR) += s.propR;
    }
    // Sums the current budget of the whole establishment for one family of lines. The condition is
    // appended after AND and written with the aliases S, SR, DO, A and CR, so any OR in it needs
    // its own brackets, as in the constants above.
    auto budget = [&](const QString& condition) {
        return db::ScalarCurrency(connexion(),
                                  QStringLiteral("SELECT SUM(I.BUDGETISE) FROM IMPUTATIONS I JOIN SERVICES S ON "
                                                 "S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                                                 "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN DOMAINES DO "
                                                 "ON DO.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID "
                                                 "= I.ACTIVITE_ID LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID LEFT "
                                                 "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                                                 "C.COMPTE_REFERENCE_ID WHERE SR.ETABLISSEMENT_ID = :ETAB AND ") +
                                      condition,
                                  {{"ETAB", session_.etablissementId}});
    };
    // Sums the change brought by the printed decisions alone, with kVariation's signs: receiving
    // 100, emitting 40 under a "plus" code and 30 under a "minus" code make 100 + 40 - 30 = 110.
    // enPlus is added as it stands and has to begin with its own AND.
    auto variation = [&](const QString& condition, const QString& enPlus) {
        return db::ScalarCurrency(connexion(),
                                  QStringLiteral("SELECT SUM(") + kVariation +
                                      QStringLiteral(") FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON "
                                                     "OD.OPERATION_ID = L.OPERATION_ID JOIN DBM D ON D.DBM_ID = OD.DBM_ID "
                                                     "JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = "
                                                     "OD.CODE_OPERATION_ID ") +
                                      kLigneBudgetaire + QStringLiteral("WHERE ") + decisions + QStringLiteral(" AND ") +
                                      condition + enPlus,
                                  {{"CLE", cle(cleDecisions)}});
    };
    // Calculated charges add to the balance and calculated revenues reduce it: changes of 300 and
    // 120 give 180.
    c.variationNonCash = variation(kChargesCalculees, QString()) - variation(kProduitsCalcules, QString());
    // The grants' change counts only while the vote DBM is not applied and still counts.
    c.variationSubventions =
        vote ? variation(kSubventions, QStringLiteral(" AND D.DATE_VALIDATION IS NULL AND ") + CompteLigne(QStringLiteral("D")))
             : Currency();
    // A first printing works from the budget as it is now, and these three amounts are then stored
    // through MajEditions. Later printings read them back: the budget may have moved since, and a
    // fresh sum would no longer agree with the first print.
    if (premiere) {
        c.soldeNonCash = budget(kChargesCalculees) - budget(kProduitsCalcules);
        c.subventions = budget(kSubventions);
        c.alienation = variation(kAlienation, QString());
    } else {
        c.soldeNonCash = GetCAFIAFRappel(dbmId);
        GetOPINV_ALIENRESSOURCES(dbmId, c.subventions, c.alienation);
    }
    chiffres_ = c;
    lireFondsRoulement();
}

namespace {
// Declared ahead of its definition because lignesB10 needs it; the unnamed namespaces of a source
// file are one and the same, so this is the function defined further down.
std::unique_ptr<db::Query> lireIdentite(db::Connection& c, const SessionContext& session);
}  // namespace

// Builds B10 complete with page heading and block cells, unlike the other pieces, whose rows stop
// at the body and are filled up by CreerDocument. vote and autorites choose the dates and numbers
// printed above each operation.
std::vector<QStringList> TdmDBMEdition::lignesB10(int type, std::int64_t cleDecisions, bool vote, bool autorites) {
    const bool parRegroupement = type == 1 || type == 4;
    // Decisions, operations and lines come in number order, so the rows of an operation are
    // adjacent and a change of key is enough to start a new block. The left join on the operation
    // codes keeps the lines of an operation whose code is not found.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT D.NUMERO AS NUMDBM, D.TYPE, D.DATE_VALIDATION, D.DATE_RESULTAT_CA, O.REFERENCE, O.DATE_SAISIE, "
                       "OD.NUMERO AS NUMOPERATION, OD.CODE_OPERATION_ID, CO.LIBELLE AS LIBCODE, L.NUMERO AS NUMLIGNE, "
                       "L.SENS, L.MONTANT, L.RAPPEL, CO.EMETTEUR_PLUS_MOINS, S.UTILISATION, SR.CODE AS SCODE, "
                       "SR.LIBELLE AS SLIB, DO.CODE AS DCODE, DO.LIBELLE AS DLIB, A.CODE AS ACODE, A.LIBELLE AS ALIB, "
                       "CR.NUMERO AS COMPTE, CR.LIBELLE AS CLIB "
                       "FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                       "JOIN OPERATIONS O ON O.OPERATION_ID = OD.OPERATION_ID JOIN DBM D ON D.DBM_ID = OD.DBM_ID "
                       "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID ") +
            kLigneBudgetaire + QStringLiteral("WHERE ") +
            (parRegroupement ? QStringLiteral("D.REGROUPEMENT_DBM_INFO_ID = :CLE") : QStringLiteral("D.DBM_ID = :CLE")) +
            QStringLiteral(" ORDER BY D.NUMERO, OD.NUMERO, L.NUMERO"),
        {{"CLE", cle(cleDecisions)}});
    const QString p = QStringLiteral("B10");
    std::vector<QStringList> l;
    const QString annee = QString::number(session_.anneeExercice);
    // The page heading, printed at the top of each of the piece's pages.
    QStringList enteteB10{QStringLiteral("EXERCICE %1 - Edition du %2")
                           .arg(annee, session_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")))};
    // The heading has room for three lines: the edition line, the piece (not for type 4) and the
    // document (types 1 and 2). The list is then filled up to three, because cells are found by
    // position and a short one would shift OPERATION.
    if (type != 4) enteteB10 << QStringLiteral("Pièce B10");
    if (type == 1 || type == 2) enteteB10 << (vote ? QStringLiteral("DBM VOTE") : QStringLiteral("DBM INFO"));
    while (enteteB10.size() < 3) enteteB10 << QString();
    {
        // An annex budget names itself, its principal budget and its activity.
        auto e = lireIdentite(connexion(), session_);
        // BUDGET_PRINCIPAL comes through a left join on BUDGETS_ANNEXES, so null means that the
        // establishment has no record as an annex budget.
        if (!e->IsEmpty() && !e->FieldByName("BUDGET_PRINCIPAL").IsNull()) {
            auto champ = [&](const char* nom) { return e->FieldByName(nom).AsString().trimmed(); };
            l.push_back({p, QStringLiteral("Budget annexe : ") + (session_.etablissementId + QLatin1Char(' ') + champ("PATRONYME")).trimmed()});
            l.push_back({p, champ("BUDGET_PRINCIPAL") + QStringLiteral(" - ") + champ("PATRONYME_PRINCIPAL")});
            l.push_back({p, QStringLiteral("Activité : ") + champ("ACTIVITE_LIBELLE")});
        }
    }
    QDate dateIO;
    // The date comes from the first row; with no line it stays a null date, which prints as empty
    // text.
    if (type == 3 && !q->IsEmpty()) dateIO = q->FieldByName("DATE_VALIDATION").AsDate();
    l.push_back({p, type == 2   ? QStringLiteral("Développement des décisions budgétaires modificatives par opérations soumise "
                                                 "au vote du conseil d'administration")
                    : type == 1 ? QStringLiteral("Développement des décisions budgétaires modificatives par opérations présentées "
                                                 "pour information au conseil d'administration")
                    : type == 3 ? QStringLiteral("Inscription d'office du %1").arg(dateIO.toString(QStringLiteral("dd/MM/yyyy")))
                                : QStringLiteral("Développement des décisions budgétaires modificatives par opérations "
                                                 "(décisions de l'ordonnateur)")});
    QString operation;
    // Runs parallel to l, one block key per row. Title rows have an empty key, which CreerDocument
    // replaces with one of their own.
    std::vector<QString> blocs(l.size());  // the title rows belong to no operation
    for (q->First(); !q->Eof(); q->Next()) {
        // Decision and operation number together: operation 1 of decision 3 is "3/1" and that of
        // decision 4 is "4/1", two separate blocks. The slash also keeps a key from being empty,
        // so the first row opens a block.
        const QString cleOp = q->FieldByName("NUMDBM").AsString() + QLatin1Char('/') + q->FieldByName("NUMOPERATION").AsString();
        if (cleOp != operation) {
            operation = cleOp;
            QString entete;
            // The decision number is left out on an office entry and on the board's copy of a
            // vote, which comes before the authorities' edition gives the decision its number.
            if (type != 3 && (!vote || autorites))
                entete = (q->FieldByName("CODE_OPERATION_ID").AsInteger() == 11 ? QStringLiteral("DO n°")
                                                                                 : QStringLiteral("D.B.M. n°")) +
                         q->FieldByName("NUMDBM").AsString() + QStringLiteral("  ");
            // Three dates for three cases: a vote shows the date of the board's result to the
            // authorities and the entry date on the board's copy; the rest show the validation
            // date as that of execution.
            if (vote)
                entete += autorites ? QStringLiteral("Date résultat du CA : ") +
                                          q->FieldByName("DATE_RESULTAT_CA").AsDate().toString(QStringLiteral("dd/MM/yyyy"))
                                    : QStringLiteral("Date de saisie : ") +
                                          q->FieldByName("DATE_SAISIE").AsDate().toString(QStringLiteral("dd/MM/yyyy"));
            else
                entete += (type == 3 ? QStringLiteral("I.O. Exécutoire au ") : QStringLiteral("Exécutoire au ")) +
                          q->FieldByName("DATE_VALIDATION").AsDate().toString(QStringLiteral("dd/MM/yyyy"));
            l.push_back({p, entete});
            l.push_back({p, QStringLiteral("Réf : ") + q->FieldByName("REFERENCE").AsString() + QStringLiteral("  Opération n°") +
                                q->FieldByName("NUMOPERATION").AsString()});
            if (type != 4)
                l.push_back({p, QStringLiteral("Type opération : ") + q->FieldByName("CODE_OPERATION_ID").AsString() +
                                    QStringLiteral(" - ") + q->FieldByName("LIBCODE").AsString()});
            // Two heading rows: this one names the sides over C1 and C4, the next puts recall,
            // change and total under each.
            l.push_back({p, QStringLiteral("N° Ligne - Service - Domaine - Activité - Compte - Libellé"),
                         QStringLiteral("Ouvertures de crédits"), QString(), QString(), QStringLiteral("Prévisions de recettes")});
            l.push_back({p, QString(), QStringLiteral("Rappels"), QStringLiteral("Modifications"), QStringLiteral("Totaux"),
                         QStringLiteral("Rappels"), QStringLiteral("Modifications"), QStringLiteral("Totaux")});
        }
        // The sign follows kVariation's rule for "minus" codes. With a recall of 1000, an emitting
        // 150 becomes -150 and the total 850.
        Currency m = q->FieldByName("MONTANT").AsCurrency();
        if (q->FieldByName("SENS").AsString() == QLatin1String("E") &&
            q->FieldByName("EMETTEUR_PLUS_MOINS").AsString() == QLatin1String("M"))
            m = -m;
        const Currency rappel = q->FieldByName("RAPPEL").AsCurrency();
        const QStringList montants{montant(rappel), montant(m), montant(rappel + m)};
        // Spending fills C1 to C3; a revenue line puts three empty texts first, which moves its
        // amounts to C4 to C6.
        const bool depense = q->FieldByName("UTILISATION").AsString() == QLatin1String("D");
        // The line's block: its number, service and amounts, then its domain, activity and account
        // each with its label on a row of its own (a missing one takes no row).
        l.push_back(QStringList{p, q->FieldByName("NUMLIGNE").AsString() + QStringLiteral(" - ") +
                                       q->FieldByName("SCODE").AsString() + QStringLiteral(" - ") +
                                       q->FieldByName("SLIB").AsString()} +
                    (depense ? montants : QStringList{QString(), QString(), QString()} + montants));
        // Pairs each code column with its label column. The code decides whether the row is
        // printed, so a label without a code is not shown.
        for (const auto& [code, libelle] : {std::pair{"DCODE", "DLIB"}, std::pair{"ACODE", "ALIB"}, std::pair{"COMPTE", "CLIB"}})
            if (!q->FieldByName(code).IsNull() && !q->FieldByName(code).AsString().isEmpty())
                l.push_back({p, QStringLiteral("      ") + q->FieldByName(code).AsString() + QStringLiteral(" - ") +
                                    q->FieldByName(libelle).AsString()});
        // The rows just added (the operation's heading, the line's block) belong to its block.
        blocs.resize(l.size(), operation);
    }
    // The body must have its nine cells before the heading and the block are added, or these would
    // land in the wrong columns. A title of 2 cells gets 7 empty ones, then 3 heading lines, then
    // its key: 13 in all.
    for (std::size_t i = 0; i < l.size(); ++i) {
        QStringList& ligne = l[i];
        while (ligne.size() < kColonnesCorps) ligne << QString();
        ligne << enteteB10 << blocs[i];
    }
    return l;
}

// Returns 1 once printed and 2 when the user gives up or nothing is printed. Edition 1 is the
// authorities' copy, any other value the board's; for types other than 2 it merely selects which
// printing state is read.
int TdmDBMEdition::EditerDBM(TDBMGestion& gestion, TDBMInfos& infos, int edition) {
    const int type = infos.type;
    if (type < 1 || type > 4) throw EQorError(QStringLiteral("Type inconnu, impossible d'imprimer."));
    // Asked before editerVote writes anything, so a refusal changes nothing. The first wording
    // needs both amounts to be zero; if one is filled in, the plain confirmation is shown. The
    // values read here serve the question alone, since calculer reads them afresh.
    if (type == 2) {
        lireFondsRoulement();
        const bool vide = chiffres_.compteFinancier.isZero() && chiffres_.prelevAutorise.isZero();
        const QString question =
            vide ? QStringLiteral("Le montant du fonds de roulement au dernier compte financier arrêté n'est pas saisi. \r\n"
                                  "Le montant des prélèvements déjà autorisés n'est pas saisi. \r\n Voulez-vous continuer ?")
                 : QStringLiteral("Avez-vous validé le fonds de roulement et les derniers prélèvements déjà autorisés ?");
        if (MessageDlgQOR(question, mtInformation, mbYesNo, 0) != mrYes) return 2;
    }
    const bool autorites = edition == 1;
    // A state never filled in counts as N, which editerVote and editerInfo take as a first
    // printing.
    QString etat = (autorites ? infos.EDITION_AC : infos.EDITION_CA).trimmed();
    if (etat.isEmpty()) etat = QStringLiteral("N");
    return type == 2 ? editerVote(gestion, infos, autorites, etat) : editerInfo(gestion, infos, etat);
}

namespace {

// The establishment as the decision prints name it: ministry, academy, local authority, and for an
// annex budget its principal budget and activity.
std::unique_ptr<db::Query> lireIdentite(db::Connection& c, const SessionContext& session) {
    // The joins are left ones, so an establishment with no ministry, academy, local authority or
    // annex record is still found. The principal budget's name comes from its own establishment
    // row and, failing that, from the name kept with the annex.
    return db::OpenStatement(
        c,
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.CHEF_ETABLISSEMENT, E.COMPTABLE, E.TELEPHONE, E.ADRESSE1, "
                       "E.ADRESSE2, E.CODE_POSTAL, E.VILLE, M.LIBELLE AS NOM_MINISTERE, A.LIBELLE AS LIBELLE_ACADEMIE, "
                       "CO.COLLECTIVITE AS COLL, CO.LIBELLE AS LIB_RAT, BA.BUDGET_PRINCIPAL, "
                       "COALESCE(P.PATRONYME, BA.PATRONYME_PRINCIPAL) AS PATRONYME_PRINCIPAL, BA.ACTIVITE_LIBELLE "
                       "FROM ETABLISSEMENTS E LEFT JOIN MINISTERE M ON M.MINISTERE_ID = E.MINISTERE_ID "
                       "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = E.ACADEMIE_ID "
                       "LEFT JOIN COLLECTIVITES CO ON CO.COLLECTIVITE_ID = E.COLLECTIVITE_ID "
                       "LEFT JOIN BUDGETS_ANNEXES BA ON BA.BUDGET_ANNEXE = E.ETABLISSEMENT_ID "
                       "LEFT JOIN ETABLISSEMENTS P ON P.ETABLISSEMENT_ID = BA.BUDGET_PRINCIPAL WHERE E.ETABLISSEMENT_ID = :ETAB"),
        {{"ETAB", session.etablissementId}});
}

// The cover page's identity block: ministry, academy, exercise, the establishment (or the annex
// budget with its principal establishment and activity), its local authority, head and telephone.
void blocIdentite(db::Connection& c, const SessionContext& session, const QString& p, std::vector<QStringList>& l) {
    auto e = lireIdentite(c, session);
    auto champ = [&](const char* nom) { return e->IsEmpty() ? QString() : e->FieldByName(nom).AsString(); };
    l.push_back({p, QStringLiteral("MINISTERE : ") + champ("NOM_MINISTERE")});
    l.push_back({p, QStringLiteral("Académie : ") + champ("LIBELLE_ACADEMIE")});
    l.push_back({p, QStringLiteral("Exercice : ") + QString::number(session.anneeExercice)});
    const QString identite = session.etablissementId + QLatin1Char(' ') + champ("PATRONYME");
    if (!e->IsEmpty() && !e->FieldByName("BUDGET_PRINCIPAL").IsNull()) {
        l.push_back({p, QStringLiteral("Budget Annexe  : ") + identite});
        l.push_back({p, champ("BUDGET_PRINCIPAL") + QStringLiteral(" - ") + champ("PATRONYME_PRINCIPAL")});
        l.push_back({p, champ("ACTIVITE_LIBELLE")});
    } else {
        l.push_back({p, QStringLiteral("Etablissement : ") + identite});
    }
    if (!champ("COLL").isEmpty() || !champ("LIB_RAT").isEmpty())
        l.push_back({p, champ("COLL") + QStringLiteral(" : ") + champ("LIB_RAT")});
    l.push_back({p, champ("CHEF_ETABLISSEMENT") + QStringLiteral(", chef d'établissement")});
    l.push_back({p, QStringLiteral("Téléphone : ") + champ("TELEPHONE")});
}

// The header every piece B8.x and B9.x carries above its label: the ministry, académie and year, the
// authorising officer and the accounting officer, the establishment with its address (or, for an annex
// budget, the annex, its principal budget and its activity), the local authority; then, under the
// piece's label, the document's ("DBM VOTE", "DBM INFO"; none for an office entry).
void entetesPieces(db::Connection& c, const SessionContext& session, const QString& document, std::vector<QStringList>& l) {
    // Works on the finished rows instead of asking each piece to write its header, so it must run
    // after the pieces are built, and once only: a second run would find the labels again and add
    // the header twice. Rows of other keys, such as the cover, the letters and B10, pass through
    // unchanged.
    auto e = lireIdentite(c, session);
    auto champ = [&](const char* nom) { return e->IsEmpty() ? QString() : e->FieldByName(nom).AsString().trimmed(); };
    QStringList entete{QStringLiteral("MINISTERE : ") + champ("NOM_MINISTERE"), QStringLiteral("Académie : ") + champ("LIBELLE_ACADEMIE"),
                       QStringLiteral("Exercice : ") + QString::number(session.anneeExercice),
                       QStringLiteral("Ordonnateur : ") + champ("CHEF_ETABLISSEMENT"),
                       QStringLiteral("Comptable assignataire : ") + champ("COMPTABLE")};
    const QString identite = (session.etablissementId + QLatin1Char(' ') + champ("PATRONYME")).trimmed();
    if (!e->IsEmpty() && !e->FieldByName("BUDGET_PRINCIPAL").IsNull()) {
        entete << QStringLiteral("Budget annexe : ") + identite
               << champ("BUDGET_PRINCIPAL") + QStringLiteral(" - ") + champ("PATRONYME_PRINCIPAL")
               << QStringLiteral("Activité : ") + champ("ACTIVITE_LIBELLE");
    } else {
        entete << QStringLiteral("Etablissement : ") + identite;
    }
    // A missing postcode and town leave a single blank, which trimmed() makes empty, so that line
    // is dropped like an empty address.
    for (const QString& a : {champ("ADRESSE1"), champ("ADRESSE2"), (champ("CODE_POSTAL") + QLatin1Char(' ') + champ("VILLE")).trimmed()})
        if (!a.isEmpty()) entete << a;
    if (!champ("COLL").isEmpty() || !champ("LIB_RAT").isEmpty()) entete << champ("COLL") + QStringLiteral(" : ") + champ("LIB_RAT");
    static const QStringList pieces{QStringLiteral("B8.1"), QStringLiteral("B8.2"), QStringLiteral("B8.3"), QStringLiteral("B9.1"),
                                    QStringLiteral("B9.2")};
    std::vector<QStringList> r;
    r.reserve(l.size());
    for (QStringList& ligne : l) {
        // A piece's label, on its first page or on a continuation page ("B8.2-2") given one.
        const QString piece = ligne.isEmpty() ? QString() : ligne.at(0).section(QLatin1Char('-'), 0, 0);
        // Cutting "B8.2-2" at the hyphen gives "B8.2", so a continuation page matches when it has
        // the row "Pièce B8.2"; without that row it gets no header. A title set before the label,
        // as editerVote does, stays above the header.
        const bool label = ligne.size() > 1 && pieces.contains(piece) && ligne.at(1) == QStringLiteral("Pièce ") + piece;
        if (label)
            for (const QString& t : entete) r.push_back({ligne.at(0), t});
        // Copied before the row is moved away on the next line.
        const QString p = label ? ligne.at(0) : QString();
        r.push_back(std::move(ligne));
        if (label && !document.isEmpty()) r.push_back({p, document});
    }
    l = std::move(r);
}

QString libelleNumeros(TDBMGestion& gestion, std::int64_t cleDecisions, int type, QDate& dateResultatCA,
                       const QString& resultatCA) {
    QString numeros;
    // Fills both the numbers and the board's date through references. The mark for a refused
    // decision becomes part of the text, so it follows the numbers into the titles and letters
    // that use them.
    gestion.GetNumerosDBM(cleDecisions, type, numeros, dateResultatCA);
    if (resultatCA.trimmed() == QLatin1String("R")) numeros += QStringLiteral(" (Refusée)");
    return numeros;
}

// B8.1: the services' totals after the decisions with the subtotals of the operating section.
void pieceB81(std::vector<QStringList>& l, const TChiffresEdition& c, bool sacd) {
    // Lists each service with its totals after the decisions and closes the groups by looking one
    // entry ahead, which works because calculer sorts the services by type. gD and gR run over one
    // type, sD and sR over the whole operating section.
    const QString p = QStringLiteral("B8.1");
    l.push_back({p, QStringLiteral("Pièce B8.1")});
    l.push_back({p, QString(), QStringLiteral("OUVERTURES DE CREDITS"), QStringLiteral("PRÉVISIONS DE RECETTES"),
                 QStringLiteral("DIFFÉRENCE RECETTES-DÉPENSES")});
    QString titre;
    Currency gD, gR, sD, sR;
    bool totalSection = false;
    auto sousTotal = [&](const QString& typeService) {
        if (sacd) return;
        l.push_back({p, typeService == QLatin1String("G") ? QStringLiteral("Total services généraux (1)")
                                                          : QStringLiteral("Total services spéciaux (2)"),
                     montant(gD), montant(gR), montant(gR - gD)});
        gD = gR = Currency();
    };
    for (std::size_t i = 0; i < c.services.size(); ++i) {
        const TServiceEdite& s = c.services[i];
        const QString t = s.capital() ? QStringLiteral("SECTION OPERATIONS EN CAPITAL") : QStringLiteral("SECTION DE FONCTIONNEMENT");
        // Assigning inside the row both prints the section title and remembers it, so it is not
        // repeated for the section's next services.
        if (t != titre) l.push_back({p, titre = t});
        const Currency credits = s.totalDepenses(), recettes = s.totalRecettes();
        // With neither side above zero the difference is left blank; 1000 of credits and 1200 of
        // revenue give 200.
        const bool delta = credits > Currency() || recettes > Currency();
        l.push_back({p, s.libelle, montant(credits), montant(recettes), delta ? montant(recettes - credits) : QString()});
        if (s.capital()) continue;
        gD += credits;
        gR += recettes;
        sD += credits;
        sR += recettes;
        // fin is true at the last operating service, whether the list ends there or a capital one
        // follows. The size test has to come first, and fin has to be tested before the next type
        // is read, or the last entry would look past the end of the vector.
        const bool fin = i + 1 == c.services.size() || c.services[i + 1].capital();
        if (fin || c.services[i + 1].typeService != s.typeService) sousTotal(s.typeService);
        if (fin && !totalSection && !sacd) {
            l.push_back({p, QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT (1) + (2)"), montant(sD), montant(sR),
                         montant(sR - sD)});
            totalSection = true;
        }
    }
}

// B8.2 / B9.1: the budget forecasts by section, the result and the CAF.
void pieceB82(std::vector<QStringList>& l, const TChiffresEdition& c, bool vote, const QString& piece,
              const QString& titreVariation, bool sacd) {
    // A row of figures has six amounts: recall, change and total for spending, then for revenue.
    // The services go under the piece's own page key, and the rows from the section total down
    // under the key with "-2".
    const QString p = piece;
    l.push_back({p, QStringLiteral("Pièce ") + piece});
    l.push_back({p, QStringLiteral("PREVISIONS BUDGETAIRES")});
    l.push_back({p, QStringLiteral("SECTION DE FONCTIONNEMENT"),
                 QStringLiteral("Rappel des crédits ouverts (Budget initial + DBM exécutoires)"), titreVariation,
                 QStringLiteral("Total des crédits ouverts"),
                 QStringLiteral("Rappel des recettes admises (Budget initial + DBM exécutoires)"), titreVariation,
                 QStringLiteral("Total des prévisions de recettes"), kCadreAutorites});
    auto six = [](Currency d, Currency pd, Currency r, Currency pr) {
        return QStringList{montant(d), montant(pd), montant(d + pd), montant(r), montant(pr), montant(r + pr)};
    };
    // The operating services by type, each type closed by its footer (none for an SACD).
    Currency d, pd, r, pr;
    int fonctionnement = 0;
    for (std::size_t i = 0; i < c.services.size(); ++i) {
        const TServiceEdite& s = c.services[i];
        if (s.capital()) continue;
        ++fonctionnement;
        l.push_back(QStringList{p, s.libelle} + six(s.depenses, s.propD, s.recettes, s.propR));
        d += s.depenses;
        pd += s.propD;
        r += s.recettes;
        pr += s.propR;
        // The size test guards the readings of the next entry. A type is closed at the end of the
        // list, before a capital service, or when the next service has another type.
        const bool finType = i + 1 == c.services.size() || c.services[i + 1].capital() ||
                             c.services[i + 1].typeService != s.typeService;
        if (!finType) continue;
        if (!sacd)
            l.push_back(QStringList{p, s.typeService == QLatin1String("G") ? QStringLiteral("Total services généraux (1)")
                                                                            : QStringLiteral("Total services spéciaux (2)")} +
                        six(d, pd, r, pr));
        // The next type starts from zero; the section total further down therefore comes from the
        // totals of calculer and not from these sums.
        d = pd = r = pr = Currency();
    }
    // The new key starts a page, and still begins with the piece's name, so piecePrevisions gives
    // it the same band.
    const QString p2 = piece + QStringLiteral("-2");
    // A long list of operating services leaves the capital page its own heading.
    if (fonctionnement > 7) l.push_back({p2, QStringLiteral("Pièce ") + piece});
    if (!sacd)
        l.push_back(QStringList{p2, QStringLiteral("TOTAL SECTION DE FONCTIONNEMENT (1) + (2)")} +
                    six(c.fonctD, c.fonctPropD, c.fonctR, c.fonctPropR));
    // Recall, change and total stand in C1 to C3; the revenue side stays empty.
    l.push_back({p2, QStringLiteral("Résultat prévisionnel"), montant(c.resultatRappel()), montant(c.resultatVariation()),
                 montant(c.resultatTotal())});
    l.push_back({p2, QStringLiteral("CAF ou IAF"), montant(c.cafRappel(vote)), montant(c.cafVariation()),
                 montant(c.cafTotal(vote))});
    // C1 is empty here, but the row still gets the caption's frame, since the handler in
    // CreerDocument looks at AUTORITES first.
    l.push_back({p2, QStringLiteral("SECTION OPERATIONS EN CAPITAL"), QString(),
                 QStringLiteral("Proposition du chef d'établissement soumises au vote du CA"), QString(), QString(),
                 QString(), QString(), kCadreAutorites});
    l.push_back(QStringList{p2, QStringLiteral("OPERATIONS EN CAPITAL")} + six(c.capD, c.capPropD, c.capR, c.capPropR));
    l.push_back(QStringList{p2, QStringLiteral("Total dépenses et recettes inscrites au budget")} +
                six(c.fonctD + c.capD, c.fonctPropD + c.capPropD, c.fonctR + c.capR, c.fonctPropR + c.capPropR));
}

// B8.3 / B9.2: the financing table and the working capital.
void pieceB83(std::vector<QStringList>& l, const TChiffresEdition& c, bool vote, const QString& piece, int decimales) {
    // Lays out a table of uses (C1) and resources (C2) that has to balance: the change in working
    // capital is put on whichever side is short.
    const QString p = piece;
    // A zero amount prints as "0." followed by as many zeros as the exercise has decimals, "0.00"
    // for 2; other amounts go through montant.
    auto cote = [&](Currency m) { return m.isZero() ? zeroTexte(decimales) : montant(m); };
    l.push_back({p, QStringLiteral("Pièce ") + piece});
    l.push_back({p, QStringLiteral("Tableau prévisonnel de financement")});
    l.push_back({p, QStringLiteral("Rappel de la section de fonctionnement"), QStringLiteral("Dépenses"),
                 QStringLiteral("Recettes")});
    l.push_back({p, QStringLiteral("Section de fonctionnement"), montant(c.fonctD + c.fonctPropD),
                 montant(c.fonctR + c.fonctPropR)});
    l.push_back({p, QStringLiteral("Résultat prévisionnel "), montant(c.resultatTotal())});
    l.push_back({p, QString(), QStringLiteral("Emplois"), QStringLiteral("Ressources")});
    const Currency a = c.capD + c.capPropD, g = c.subventionsTotal();
    l.push_back({p, QStringLiteral("Opérations d'investissement"), cote(a), g.isZero() ? QString() : montant(g)});
    const Currency t = c.cafTotal(vote);
    // Zero counts as CAF. An IAF is negative, so it is turned into a positive amount and goes with
    // the uses, while a CAF goes with the resources.
    const bool caf = t >= Currency();
    l.push_back({p, caf ? QStringLiteral("CAF") : QStringLiteral("IAF"), caf ? zeroTexte(decimales) : montant(-t),
                 caf ? cote(t) : zeroTexte(decimales)});
    l.push_back({p, QStringLiteral("Aliénation ou cessions immobilières"), QString(), cote(c.alienation)});
    // Spending 900, grants 500 and CAF 200 give w = -200: 200 is drawn as a resource and both
    // totals are 900, for 500 + 200 + 200 = 900. With w at zero or more the surplus stands among
    // the uses and the common total is that of the resources. That is why one expression serves
    // for both columns.
    const Currency w = c.variationFdr(vote);
    const Currency cafPart = caf ? t : Currency(), iafPart = caf ? Currency() : -t;
    if (w >= Currency()) {
        l.push_back({p, QStringLiteral("Augmentation du fonds de roulement"), cote(w), zeroTexte(decimales)});
        l.push_back({p, QStringLiteral("Total "), montant(g + cafPart + c.alienation), montant(g + cafPart + c.alienation)});
    } else {
        l.push_back({p, QStringLiteral("Prélèvements sur fonds de roulement"), zeroTexte(decimales), cote(-w)});
        l.push_back({p, QStringLiteral("Total "), montant(a + iafPart), montant(a + iafPart)});
    }
    l.push_back({p, QStringLiteral("Montant du fonds de roulement")});
    l.push_back({p, QStringLiteral("Montant au dernier compte financier"), montant(c.compteFinancier)});
    l.push_back({p, QStringLiteral("Prélèvements déjà autorisés"), montant(c.prelevAutorise)});
    l.push_back({p, QStringLiteral("Prélèvement proposé"), montant(c.prelevementPropose())});
    l.push_back({p, QStringLiteral("FDR estimé"), montant(c.fdrEstime())});
}

}  // namespace

// Prints a vote in one of two editions. The board's first printing creates the decision, attaches
// its operations and takes the snapshot of the services; the authorities' first printing gives it
// a number if it has none. A later printing of either skips these steps and lays out the stored
// amounts again.
int TdmDBMEdition::editerVote(TDBMGestion& gestion, TDBMInfos& infos, bool autorites, const QString& etat) {
    const bool premiere = etat == QLatin1String("N");
    const QString resultatCA = infos.RESULTAT_CA_GLOBAL.trimmed();
    bool recalcul = false;
    QString entreVotes;
    int nbEntreVotes = 0;
    if (autorites) {
        if (premiere) {
            // M replaces the snapshot: the old one has to go before the services are recorded
            // again, and the recalls are updated after that. The stored amounts no longer fit,
            // which is why recalcul is set and calculer works them out afresh.
            if (resultatCA == QLatin1String("M")) {
                gestion.SupprimerHistoriqueVote(infos.DBM_ID);
                gestion.HistoriserServices(2, infos.DBM_ID);
                gestion.MajRappelsDBM(infos.DBM_ID);
                recalcul = true;
            }
            // A negative number means not numbered yet. A highest number of 7 gives 8, and one
            // below zero counts as 0 and gives 1. infos is updated along with the database, so the
            // caller sees the new number.
            if (infos.NUMERO < 0) {
                infos.NUMERO = std::max(gestion.GetMaxNumeroDBM(false), 0) + 1;
                gestion.SetNumeroDBM(infos.DBM_ID, infos.NUMERO);
            }
        }
        // entreVotes gets the numbers as text, and the count chooses between singular and plural
        // in the letters below.
        nbEntreVotes = gestion.GetDBMInfoEntreVotes(infos.DBM_ID, entreVotes);
    } else if (premiere) {
        // The controls come before the insertion, so a refusal leaves no new decision behind. The
        // steps after it need the new id, and infos.DBM_ID takes it over because the numbers, the
        // figures and B10 are read by it further down.
        if (!controlesVote(gestion)) return 2;
        const std::int64_t id = gestion.InsereDBM(-1, 2, -1);
        gestion.AttacherOperations(id, 2, false);
        gestion.HistoriserServices(2, id);
        gestion.MajRappelsDBM(id);
        infos.DBM_ID = id;
        recalcul = true;
    }
    // Has to follow the numbering above, or the titles of a newly numbered decision would not show
    // its number.
    numeros_ = libelleNumeros(gestion, infos.DBM_ID, 2, dateResultatCA_, resultatCA);
    // recalcul is passed, not premiere. An authorities' first printing that did not redo the
    // snapshot therefore reads the amounts stored by the board's printing and shows the same ones.
    calculer(2, infos.DBM_ID, recalcul, infos.DBM_ID, true);

    std::vector<QStringList> l;
    const QString titre = autorites ? QStringLiteral("Décision budgétaire modificative soumise au vote du conseil "
                                                     "d'administration n°%1")
                                          .arg(numeros_)
                                    : QStringLiteral("Décision budgétaire modificative soumise au vote du conseil "
                                                     "d'administration");
    if (autorites) {
        blocIdentite(connexion(), session_, QStringLiteral("0"), l);
        l.push_back({QStringLiteral("0"), QStringLiteral("DECISION BUDGETAIRE MODIFICATIVE N° %1").arg(numeros_)});
        l.push_back({QStringLiteral("0"), QStringLiteral("Présentée pour vote au Conseil d'administration")});
    }
    // Remembers where B8.1 begins: the title is then inserted there, after the cover if there is
    // one and above the piece's label.
    const std::size_t couverture = l.size();
    pieceB81(l, chiffres_, session_.EstSACD());
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(couverture), {QStringLiteral("B8.1"), titre});
    // The board's copy and a refused decision show the head's proposal; the authorities' copy of
    // any other shows the board's vote.
    const QString variation = !autorites || resultatCA == QLatin1String("R")
                                  ? QStringLiteral("Proposition du chef d'établissement")
                                  : QStringLiteral("Vote du conseil d'Administration");
    // Every vote piece tells what is submitted to the board.
    l.push_back({QStringLiteral("B8.2"), titre});
    pieceB82(l, chiffres_, true, QStringLiteral("B8.2"), variation, session_.EstSACD());
    l.push_back({QStringLiteral("B8.3"), titre});
    pieceB83(l, chiffres_, true, QStringLiteral("B8.3"), session_.nbDecimales);
    // Adds three letters that differ in their page key alone ("T2", "T1", "T0"), which puts each
    // on a page of its own.
    if (session_.codeMetropole == QLatin1Char('T')) {
        const QDate jour = gestion.DateSaisie();
        auto e = lireIdentite(connexion(), session_);
        auto champ = [&](const char* nom) { return e->IsEmpty() ? QString() : e->FieldByName(nom).AsString().trimmed(); };
        QStringList etablissement{QStringLiteral("Etablissement : ") +
                                  (session_.etablissementId + QLatin1Char(' ') + champ("PATRONYME")).trimmed()};
        for (const QString& a : {champ("ADRESSE1"), champ("ADRESSE2"), (champ("CODE_POSTAL") + QLatin1Char(' ') + champ("VILLE")).trimmed()})
            if (!a.isEmpty()) etablissement << a;
        for (const char* destinataire : {"2", "1", "0"}) {
            const QString p = QStringLiteral("T") + QLatin1String(destinataire);
            for (const QString& ligne : etablissement) l.push_back({p, ligne});
            l.push_back({p, QStringLiteral("Le Chef d'établissement")});
            l.push_back({p, QStringLiteral("Le %1").arg(jour.toString(QStringLiteral("dd/MM/yyyy")))});
            l.push_back({p, QStringLiteral("à")});
            l.push_back({p, QStringLiteral("OBJET : Transmission d'une décision modificative au budget de l'exercice %1.")
                                .arg(session_.anneeExercice)});
            l.push_back({p, QStringLiteral("          J'ai l'honneur de vous transmettre la décision budgétaire")});
            l.push_back({p, QStringLiteral("modificative n° ") + numeros_ +
                                QStringLiteral(" soumise au vote du conseil d'administration")});
            l.push_back({p, QStringLiteral("au cours de la séance du %1.").arg(dateResultatCA_.toString(QStringLiteral("dd/MM/yyyy")))});
            // When the count is 0 this paragraph and the matching enclosure line are both left
            // out, so letter and enclosures agree.
            if (nbEntreVotes == 1) {
                l.push_back({p, QStringLiteral("          Vous trouverez également, ci-joint, la décision budgétaire")});
                l.push_back({p, QStringLiteral("modificative présentée pour information au conseil d'administration")});
                l.push_back({p, QStringLiteral("sous le numéro ") + entreVotes + QLatin1Char('.')});
            } else if (nbEntreVotes > 1) {
                l.push_back({p, QStringLiteral("          Vous trouverez également, ci-joint, les décisions budgétaires")});
                l.push_back({p, QStringLiteral("modificatives présentées pour information au conseil d'administration")});
                l.push_back({p, QStringLiteral("sous les numéros ") + entreVotes + QLatin1Char('.')});
            }
            l.push_back({p, QStringLiteral("          Pièces jointes :")});
            l.push_back({p, QStringLiteral("          - Décision budgétaire modificative n° ") + numeros_ + QLatin1Char('.')});
            l.push_back({p, QStringLiteral("          - Développement de la Décision budgétaire modificative n° ") + numeros_ +
                                QLatin1Char('.')});
            if (nbEntreVotes == 1)
                l.push_back({p, QStringLiteral("          - Développement de la décision budgétaire modificative présentée "
                                               "pour information, numéro ") +
                                    entreVotes + QLatin1Char('.')});
            else if (nbEntreVotes > 1)
                l.push_back({p, QStringLiteral("          - Développement des décisions budgétaires modificatives présentées "
                                               "pour information, numéros ") +
                                    entreVotes + QLatin1Char('.')});
            l.push_back({p, QStringLiteral("Le Chef d'établissement,")});
            l.push_back({p, champ("CHEF_ETABLISSEMENT")});
            l.push_back({p, QStringLiteral("Décision budgétaire modificative soumise au vote du conseil d'administration "
                                           "numéro ") +
                                numeros_ + QStringLiteral(" reçue le")});
        }
    }
    for (QStringList& ligne : lignesB10(2, infos.DBM_ID, true, autorites)) l.push_back(std::move(ligne));
    entetesPieces(connexion(), session_, QStringLiteral("DBM VOTE"), l);
    auto r = CreerDocument(autorites ? QStringLiteral("DBM pour vote - Edition autorités")
                                     : QStringLiteral("DBM pour vote - Edition CA"),
                           l);
    if (!imprimer(*r)) return 2;
    // A print given up has already returned, so the state is recorded only for paper that came
    // out. The three amounts go in with it, and later printings read them through GetCAFIAFRappel
    // and GetOPINV_ALIENRESSOURCES.
    if (premiere) {
        const TMontantsEdition montants{chiffres_.soldeNonCash, chiffres_.subventions, chiffres_.alienation};
        const int n = autorites ? gestion.MajEditions(QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("O"),
                                                      QStringLiteral("N"), &montants, infos.DBM_ID, 2)
                                : gestion.MajEditions(QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"),
                                                      QStringLiteral("N"), &montants, -1, 2);
        // A count below 1 means that no decision was updated: its state was no longer the one this
        // printing started from, hence the message about another user.
        if (n < 1)
            throw EEditionDBM(QStringLiteral("L'édition n'a pas pu être enregistrée : la DBM a été éditée par un autre "
                                             "utilisateur."));
    }
    return 1;
}

// Prints types 1, 3 and 4. Type 4 consists of B10 alone; the others have a cover, B9.1 and, when
// an operation calls for it, B9.2. Unlike a vote, no decision is created here: a first printing
// stores amounts and states once the paper is out.
int TdmDBMEdition::editerInfo(TDBMGestion& gestion, TDBMInfos& infos, const QString& etat) {
    const int type = infos.type;
    const bool premiere = etat == QLatin1String("N");
    if (premiere && type != 3 && !controlesVote(gestion)) return 2;
    const std::int64_t cleDecisions = type == 3 ? infos.DBM_ID : infos.REGROUPEMENT_DBM_INFO_ID;
    numeros_ = libelleNumeros(gestion, cleDecisions, type, dateResultatCA_, QString());
    // The amounts kept by the first edition are on each decision of the key; the first one answers.
    const std::int64_t premierDbm =
        type == 3 ? infos.DBM_ID
                  : db::ScalarInteger(connexion(),
                                      QStringLiteral("SELECT MIN(DBM_ID) FROM DBM WHERE REGROUPEMENT_DBM_INFO_ID = :CLE"),
                                      {{"CLE", cle(cleDecisions)}});
    // vote is false, so the grants' change stays zero. On a reprint the stored amounts come from
    // premierDbm, for a grouping the decision with the lowest id.
    calculer(type, cleDecisions, premiere, premierDbm, false);

    std::vector<QStringList> l;
    if (type != 4) {
        const QString c0 = QStringLiteral("0");
        const int premier = gestion.PremierNumero(), dernier = gestion.DernierNumero();
        const bool plusieurs = premier != dernier;
        QDate validation;
        // A group of several decisions has no single date: jour is then empty and the cover refers
        // to B10, where each operation shows its own.
        if (type == 3 || !plusieurs)
        {
            auto d = db::OpenStatement(connexion(), QStringLiteral("SELECT DATE_VALIDATION FROM DBM WHERE DBM_ID = :ID"),
                                       {{"ID", cle(premierDbm)}});
            if (!d->IsEmpty() && !d->Fields(0).IsNull()) validation = d->Fields(0).AsDate();
        }
        const QString jour = validation.toString(QStringLiteral("dd/MM/yyyy"));
        blocIdentite(connexion(), session_, c0, l);
        if (type == 3) {
            l.push_back({c0, QStringLiteral("INSCRIPTION D'OFFICE DU %1.").arg(jour)});
            l.push_back({c0, QStringLiteral("Cette décision est exécutoire à compter du :")});
            l.push_back({c0, jour});
        } else if (!plusieurs) {
            l.push_back({c0, QStringLiteral("DECISION BUDGETAIRE MODIFICATIVE N° %1").arg(numeros_)});
            l.push_back({c0, QStringLiteral("Présentée pour information au Conseil d'administration")});
            l.push_back({c0, QStringLiteral("Cette décision est exécutoire à compter du :")});
            l.push_back({c0, jour});
        } else {
            l.push_back({c0, QStringLiteral("DECISIONS BUDGETAIRES MODIFICATIVES N° %1 à %2").arg(premier).arg(dernier)});
            l.push_back({c0, QStringLiteral("Présentées pour information au Conseil d'administration")});
            l.push_back({c0, QStringLiteral("Ces décisions sont exécutoires aux dates indiquées sur la pièce B10")});
        }
        // The information titles stand on two lines: what the pieces are, then their numbers.
        const QString pourInformation = QStringLiteral("Décisions budgétaires modificatives pour information");
        const QString numeros = plusieurs ? QStringLiteral("Regroupées du n° %1 à n° %2").arg(premier).arg(dernier)
                                          : QStringLiteral("n° %1").arg(premier);
        if (type == 3) {
            l.push_back({QStringLiteral("B9.1"), QStringLiteral("Inscription d'office du %1").arg(jour)});
        } else {
            l.push_back({QStringLiteral("B9.1"), pourInformation});
            l.push_back({QStringLiteral("B9.1"), numeros});
        }
        pieceB82(l, chiffres_, false, QStringLiteral("B9.1"), QStringLiteral("Modification présentées"),
                 session_.EstSACD());
        // B9.2 is printed when the decisions hold an operation of code 293, or when an office
        // entry holds one whose code has INFO_VOTE at V. The second query is run for type 3 only.
        const bool op293 = db::Exists(connexion(),
                                      QStringLiteral("SELECT 1 FROM OPERATIONS_DBM OD JOIN DBM D ON D.DBM_ID = OD.DBM_ID "
                                                     "WHERE ") +
                                          (type == 3 ? QStringLiteral("D.DBM_ID = :CLE") : QStringLiteral("D.REGROUPEMENT_DBM_INFO_ID = :CLE")) +
                                          QStringLiteral(" AND OD.CODE_OPERATION_ID = 293"),
                                      {{"CLE", cle(cleDecisions)}});
        const bool typeVote =
            type == 3 && db::Exists(connexion(),
                                    QStringLiteral("SELECT 1 FROM OPERATIONS_DBM OD JOIN CODES_OPERATIONS CO ON "
                                                   "CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID WHERE OD.DBM_ID = :CLE AND "
                                                   "CO.INFO_VOTE = 'V'"),
                                    {{"CLE", cle(cleDecisions)}});
        if (op293 || typeVote) {
            if (type == 3) {
                l.push_back({QStringLiteral("B9.2"), QStringLiteral("Inscription d'office du %1").arg(jour)});
            } else {
                l.push_back({QStringLiteral("B9.2"), pourInformation});
                l.push_back({QStringLiteral("B9.2"), plusieurs ? numeros : QStringLiteral("n°%1").arg(premier)});
            }
            pieceB83(l, chiffres_, false, QStringLiteral("B9.2"), session_.nbDecimales);
        }
    }
    // Run before the B10 rows are added, in the other order from editerVote; the result is the
    // same, as those rows are not touched.
    entetesPieces(connexion(), session_, type == 3 ? QString() : QStringLiteral("DBM INFO"), l);
    for (QStringList& ligne : lignesB10(type, cleDecisions, false, false)) l.push_back(std::move(ligne));
    auto r = CreerDocument(type == 1   ? QStringLiteral("DBM pour information")
                           : type == 4 ? QStringLiteral("Décisions de l'ordonnateur")
                                       : QStringLiteral("DBM - Inscription d'office"),
                           l);
    if (!imprimer(*r)) return 2;
    if (premiere) {
        const TMontantsEdition montants{chiffres_.soldeNonCash, chiffres_.subventions, chiffres_.alienation};
        int n = 0;
        // The calls before the last one pass no amounts and their results are ignored. Only the
        // last stores the figures, for the printed decision or its grouping, and its count tells
        // whether the edition was recorded.
        if (type == 3) {
            gestion.MajEditions(QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"), nullptr,
                                -1, 3);
            n = gestion.MajEditions(QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
                                    &montants, infos.DBM_ID, 3);
        } else {
            gestion.MajEditionRegroupements(QStringLiteral("A"), QStringLiteral("O"), type);
            gestion.MajEditionRegroupements(QStringLiteral("O"), QStringLiteral("N"), type);
            gestion.MajEditions(QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"), nullptr,
                                -1, type);
            n = gestion.MajEditions(QStringLiteral("O"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
                                    &montants, -1, type, cleDecisions);
        }
        if (n < 1)
            throw EEditionDBM(QStringLiteral("L'édition n'a pas pu être enregistrée : les décisions ont été éditées par un "
                                             "autre utilisateur."));
    }
    return 1;
}

}  // namespace qor::pilvo::budget_decisions
