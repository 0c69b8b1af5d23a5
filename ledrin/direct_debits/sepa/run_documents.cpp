/*
 * Turns a collection plan into printable reports: the list of debtors to collect, the list of
 * those not collected, and for each sequence a slip of the collections and a transmission slip.
 * Each function fills a tabular data source from the plan, hands it to a new report and lays out
 * bands whose fields find their column by name. The two lists return null when they have no row,
 * while the two slips always return a report. The transmission slip repeats the file name and
 * reference composed in pain008.cpp, so the paper and the file must change together.
 */
#include "ledrin/direct_debits/sepa/run_documents.h"

#include "framework/bank_identifiers.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/sepa/pain008.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::sepa {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Only an adjustment run shows the quarter and the year; for the other types both arguments are
// ignored and the label of the type is used.
QString typeRun(const PlanPrelevement& p, int trimestre, int exercice) {
    return p.type == run::TypeRun::Ajustement ? QStringLiteral("AJUSTEMENT : Trimestre %1 - %2").arg(trimestre).arg(exercice)
                                              : run::LibelleRun(p.type);
}

}  // namespace

// With `differences` the list keeps only the lines whose amount to collect isn't the one in the
// schedule. The result is null when no line is left, so the caller must test it before using the
// report.
std::unique_ptr<report::Report> CreerListeAPrelever(const TEntetePage& entete, const PlanPrelevement& plan, int trimestre, int exercice,
                                                    bool differences) {
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DEBITEUR"), QStringLiteral("MAPRELEVER"), QStringLiteral("MCALCULE"),
                    QStringLiteral("MECHEANCIER"), QStringLiteral("TITULAIRE"), QStringLiteral("IBAN"), QStringLiteral("BIC")});
    Currency total;
    for (const auto& l : plan.aPrelever) {
        // The skip comes before the addition, so the total printed at the end covers the rows
        // listed and not the whole plan.
        if (differences && l.aPrelever == l.echeancier) continue;
        total += l.aPrelever;
        // The calculated and scheduled amounts are printed only where they tell something new.
        // With 50.00 to collect, a calculated 50.00 gives a blank and 48.00 is shown; a calculated
        // zero is shown even when the amount to collect is zero too. In the differences list the
        // scheduled amount is always filled, since equal ones were skipped above.
        source->addRow({l.numero + QLatin1Char(' ') + l.nom + QLatin1Char(' ') + l.prenom, MontantToStr(l.aPrelever),
                        l.calcule != l.aPrelever || l.calcule == Currency() ? MontantToStr(l.calcule) : QStringLiteral(" "),
                        l.echeancier != l.aPrelever ? MontantToStr(l.echeancier) : QStringLiteral(" "), l.titulaire,
                        FormaterIBAN(l.iban).trimmed(), l.bic});
    }
    // The test has to stand before the source is moved into the report, after which `source` is
    // empty.
    if (source->rowCount() == 0) return nullptr;
    auto r = std::make_unique<report::Report>();
    r->setTitle(differences ? L("Aperçu avant impression des prélèvements de montant différent du montant de l'échéancier")
                            : L("Aperçu avant impression des prélèvements à effectuer"));
    r->setDocumentName(differences ? QStringLiteral("Prelevements montants differents") : QStringLiteral("Prelevements a effectuer"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete,
                                differences ? QStringLiteral("PRELEVEMENTS A EFFECTUER\nDONT LE MONTANT EST DIFFERENT DU MONTANT "
                                                             "PREVU DANS L'ECHEANCIER")
                                            : QStringLiteral("PRELEVEMENTS A EFFECTUER"),
                                QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // The heading's title, added last, is framed for one line: the differences' title has two, the
    // establishment's line below leaves them the room.
    if (differences) {
        // This relies on the title still being the last item of the heading, so it must run before
        // any text is added to the band below. The new height of 12 replaces the one-line frame;
        // position and width stay.
        report::Item& titre = *h.items().back();
        titre.setRect(QRectF(titre.rect().topLeft(), QSizeF(titre.rect().width(), 12)));
    }
    h.addText(QStringLiteral("Etablissement : ") + plan.etab.code + QStringLiteral(" - ") + plan.etab.patronyme,
              QRectF(0, 30, 140, 4));
    h.addText(L("Echéance : ") + plan.echeance.toString(QStringLiteral("dd/MM/yyyy")), QRectF(0, 34, 80, 4));
    h.addText(typeRun(plan, trimestre, exercice), QRectF(80, 34, 80, 4));
    // Positions and widths are shared by the titles in the heading and the fields of the detail
    // band, which keeps them aligned. The columns follow each other without a gap, from 0 to 255 +
    // 25 = 280.
    const struct {
        const char* titre;
        double x, w;
    } colonnes[] = {{"Débiteur", 0, 70},           {"Montant à prélever", 70, 25}, {"Montant Calculé (si différent)", 95, 30},
                    {"Montant Echéancier (si différent)", 125, 30}, {"Titulaire du compte", 155, 45}, {"IBAN", 200, 55},
                    {"BIC", 255, 25}};
    // A title longer than its column takes two lines, the heading growing with it.
    for (const auto& c : colonnes) {
        auto& t = h.addText(L(c.titre), QRectF(c.x, 39, c.w, 4));
        t.setBold(true);
        t.setWordWrap(true);
        t.setStretch(true);
    }
    h.setHeight(44);
    Band& d = r->addBand(BandKind::Detail);
    // The names must exist in the data source and stand in the order of `colonnes`, because the
    // index picks the position. The loop runs over this array, so it may not be longer than
    // `colonnes`; both have seven entries.
    const char* champs[] = {"DEBITEUR", "MAPRELEVER", "MCALCULE", "MECHEANCIER", "TITULAIRE", "IBAN", "BIC"};
    for (std::size_t i = 0; i < std::size(champs); ++i)
        d.addField(QString::fromLatin1(champs[i]), QRectF(colonnes[i].x, 0, colonnes[i].w, 4));
    d.setHeight(4.5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(L("Total à Prélever : ") + MontantToStr(total), QRectF(0, 2, 120, 4)).setBold(true);
    s.setHeight(8);
    return r;
}

// Lists the debtors left out of the collection, without any filter on the amounts. Like the list
// to collect, it returns null when there is no row.
std::unique_ptr<report::Report> CreerListeNonPreleves(const TEntetePage& entete, const PlanPrelevement& plan, int trimestre,
                                                      int exercice) {
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DEBITEUR"), QStringLiteral("MCALCULE"), QStringLiteral("AREMBOURSER"),
                    QStringLiteral("TITULAIRE"), QStringLiteral("IBAN"), QStringLiteral("BIC")});
    Currency total;
    for (const auto& l : plan.nonPreleves) {
        // The total adds the refunds, although the rows print only "Oui" for them; the amount
        // column shows the calculated amount. A line with 12.00 to refund therefore shows "Oui"
        // and adds 12.00 to the total at the end.
        total += l.aRembourser;
        source->addRow({l.numero + QLatin1Char(' ') + l.nom + QLatin1Char(' ') + l.prenom, MontantToStr(l.calcule),
                        l.aRembourser != Currency() ? QStringLiteral("Oui") : QString(), l.titulaire,
                        FormaterIBAN(l.iban).trimmed(), l.bic});
    }
    if (source->rowCount() == 0) return nullptr;
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des débiteurs non prélevés"));
    r->setDocumentName(QStringLiteral("Debiteurs non preleves"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("DEBITEURS NON PRELEVES"), QStringLiteral("Exercice "),
                                TStyleEntete::AcademieDe);
    h.addText(QStringLiteral("Etablissement : ") + plan.etab.code + QStringLiteral(" - ") + plan.etab.patronyme, QRectF(0, 30, 140, 4));
    h.addText(L("Echéance : ") + plan.echeance.toString(QStringLiteral("dd/MM/yyyy")), QRectF(0, 34, 80, 4));
    // The adjustment heading is written directly, without looking at the type of the run as
    // typeRun does.
    h.addText(QStringLiteral("AJUSTEMENT : Trimestre %1 - %2").arg(trimestre).arg(exercice), QRectF(80, 34, 80, 4));
    // The same alignment rule as in the list to collect: titles and fields share these six
    // positions, and `champs` follows their order.
    const struct {
        const char* titre;
        double x, w;
    } colonnes[] = {{"Débiteur", 0, 80}, {"Avances - Reste dû", 80, 30}, {"A Rembourser", 110, 25},
                    {"Titulaire du compte", 135, 55}, {"IBAN", 190, 60}, {"BIC", 250, 30}};
    // A title longer than its column takes two lines, the heading growing with it.
    for (const auto& c : colonnes) {
        auto& t = h.addText(L(c.titre), QRectF(c.x, 39, c.w, 4));
        t.setBold(true);
        t.setWordWrap(true);
        t.setStretch(true);
    }
    h.setHeight(44);
    Band& d = r->addBand(BandKind::Detail);
    const char* champs[] = {"DEBITEUR", "MCALCULE", "AREMBOURSER", "TITULAIRE", "IBAN", "BIC"};
    for (std::size_t i = 0; i < std::size(champs); ++i)
        d.addField(QString::fromLatin1(champs[i]), QRectF(colonnes[i].x, 0, colonnes[i].w, 4));
    d.setHeight(4.5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(L("Total à Rembourser : ") + MontantToStr(total), QRectF(0, 2, 120, 4)).setBold(true);
    s.setHeight(8);
    return r;
}

// The slip of one sequence, with one row per holder collected. It returns a report even when no
// row is kept, so it isn't a sign that something was collected.
std::unique_ptr<report::Report> CreerBordereauPrelevements(const PlanPrelevement& plan, const run::TSequence& sequence,
                                                           const QDate& dateTravail) {
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("TITULAIRE"), QStringLiteral("BIC"), QStringLiteral("MONTANT"), QStringLiteral("IBAN"),
                    QStringLiteral("CORRESPIND")});
    for (const run::TLigneDebiteur* l : sequence.Lignes()) {
        // An amount that is zero once rounded to the cent gets no row: 0.004 is skipped, 0.01 is
        // kept.
        if (l->aPrelever.rounded(2) == Currency()) continue;
        // The last column joins the short name of the remitting establishment, the debtor's number
        // and the due date without separators; "ABC", "1234" and 5 February 2024 give
        // "ABC123405/02/2024".
        source->addRow({l->titulaire, l->bic, MontantToStr(l->aPrelever), FormaterIBAN(l->iban).trimmed(),
                        plan.etab.remettantAbrege + l->numero + plan.echeance.toString(QStringLiteral("dd/MM/yyyy"))});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant édition des documents du prélèvement"));
    r->setDocumentName(QStringLiteral("Bordereau des prelevements effectues"));
    r->setDataSource(std::move(source));
    Band& h = r->addBand(BandKind::PageHeader);
    h.addText(plan.etab.remettantAbrege.toUpper(), QRectF(0, 0, 90, 5)).setBold(true);
    h.addText(QStringLiteral("BORDEREAU TG *"), QRectF(90, 0, 50, 5));
    h.addText(dateTravail.toString(QStringLiteral("dd/MM/yyyy")), QRectF(150, 0, 40, 5));
    h.addText(QStringLiteral("BORDEREAU DES PRELEVEMENTS EFFECTUES"), QRectF(0, 7, 190, 6)).setBold(true);
    h.addText(L("Type de prélèvement SEPA : ") + sequence.Libelle(), QRectF(0, 14, 120, 5));
    // The titles start at 20 and are 9 high, so they end at 29, inside the heading height of 30
    // set below. These positions also place the detail fields, in the order of `champs`.
    const struct {
        const char* titre;
        double x, w;
    } colonnes[] = {{"Nom du titulaire", 0, 55}, {"BIC", 55, 25}, {"Montant", 80, 25}, {"IBAN", 105, 50},
                    {"Correspondance individuelle", 155, 40}};
    // "Correspondance individuelle" takes two lines in its column.
    for (const auto& c : colonnes) {
        auto& t = h.addText(L(c.titre), QRectF(c.x, 20, c.w, 9));
        t.setBold(true);
        t.setWordWrap(true);
    }
    h.setHeight(30);
    Band& d = r->addBand(BandKind::Detail);
    const char* champs[] = {"TITULAIRE", "BIC", "MONTANT", "IBAN", "CORRESPIND"};
    for (std::size_t i = 0; i < std::size(champs); ++i)
        d.addField(QString::fromLatin1(champs[i]), QRectF(colonnes[i].x, 0, colonnes[i].w, 4));
    d.setHeight(4.5);
    Band& s = r->addBand(BandKind::Summary);
    // The total is the sequence's own and isn't added up from the rows kept above.
    s.addText(QStringLiteral("** Total ** ") + MontantToStr(sequence.Total()), QRectF(60, 2, 80, 4)).setBold(true);
    s.setHeight(8);
    return r;
}

// A form rather than a table: labels on the left, values on the right, all placed by hand in a
// single detail band.
std::unique_ptr<report::Report> CreerBordereauTransmission(const TEntetePage& entete, const PlanPrelevement& plan,
                                                           const run::TSequence& sequence, const QDate& jour) {
    (void)entete;
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant édition des documents du prélèvement"));
    r->setDocumentName(QStringLiteral("Bordereau de transmission"));
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("X")});
    // A detail band is printed once per row of the source, so one empty row makes the form appear
    // exactly once. No field reads its value.
    source->addRow({QString()});
    r->setDataSource(std::move(source));
    Band& b = r->addBand(BandKind::Detail);
    const QString libelle = sequence.Libelle();
    const auto& e = plan.etab;
    // The order here is the order on paper, and an empty value makes the entry a full-width label.
    // NomFichier is called without a rank, so the name has no "_nnn" suffix. The number of
    // transactions is padded to 8 digits (12 gives "00000012") and the total to 17 characters. The
    // contact parts are joined and then trimmed, so that three empty parts count as no value.
    const std::pair<QString, QString> lignes[] = {
        {QStringLiteral("BORDEREAU DE TRANSMISSION D'UN FICHIER DE SDD"), QString()},
        {QStringLiteral("REMETTANT"), e.remettantCode + QStringLiteral(" - ") + e.remettantNom},
        {L("Remettant titulaire d'un Compte de Dépôts de Fonds"), QString()},
        {L("IBAN de l'établissement"), FormaterIBAN(e.ibanDepot).trimmed()},
        {QStringLiteral("ORGANISME DONNEUR D'ORDRE"), QString()},
        {QStringLiteral("DESTINATAIRE "), e.teneurLibelle + QStringLiteral("  ") + FormaterIBAN(e.teneurIban).trimmed()},
        {QStringLiteral("COMPTE BDF"), QString()},
        {QStringLiteral("IDENTIFIANT CREANCIER SEPA"), e.ics},
        {QStringLiteral("TYPE DE PRELEVEMENT SEPA"), libelle},
        {QStringLiteral("DATE DE REGLEMENT DES SDD"), plan.reglement.toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("FICHIER"), TdmPrelevementXML::NomFichier(libelle, e.remettantCode, jour)},
        {QStringLiteral("REFERENCE DE LA REMISE :"), e.ics + QLatin1Char('-') + plan.echeance.toString(QStringLiteral("yyyy-MM-dd")) + libelle},
        {QStringLiteral("TYPE D'OPERATION"), QStringLiteral("SDD")},
        {QStringLiteral("NOMBRE"), QString::number(sequence.Nombre()).rightJustified(8, QLatin1Char('0'))},
        {QStringLiteral("MONTANT CUMULE EN EUROS"), MontantToStr(sequence.Total()).rightJustified(17, QLatin1Char('0'))},
        {QStringLiteral("FICHIER REMIS LE :"), QString()},
        {QStringLiteral("SIGNATURE ET CACHET DU REMETTANT :"), QString()},
        {QStringLiteral("CONTACT"), QStringList{e.comptable, e.telephone, e.email}.join(QStringLiteral("  ")).trimmed()},
        {L("Date d'édition :"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("A CONSERVER PAR LES SERVICES DE LA DIRECTION GENERALE DES FINANCES PUBLIQUES"), QString()},
    };
    // `y` is both the position of the next line and, after the loop, the height of the band: 20
    // entries at a step of 7 give 140. An added entry enlarges the band by itself.
    double y = 0;
    for (const auto& [etiquette, valeur] : lignes) {
        // A label without a value has the whole line.
        auto& t = b.addText(etiquette, QRectF(0, y, valeur.isEmpty() ? 190 : 90, 5));
        t.setBold(true);
        if (!valeur.isEmpty()) b.addText(valeur, QRectF(90, y, 100, 5));
        y += 7;
    }
    b.setHeight(y);
    return r;
}

}  // namespace qor::ledrin::direct_debits::sepa
