/*
 * Builds and previews the three documents of a payment validation: the list of modified payments,
 * the accountant's certificates and the creditor statements. Each Imprimer method reads plain row
 * structures, passes them to a Creer function that lays out a report, and hands that report to the
 * caller's preview callback. An invalid run date selects the payments still awaiting validation, a
 * valid one the rows stored under that run. Rows and bands meet through column names, and the
 * groups rely on rows that belong together being adjacent, so a query's order, the table columns
 * and the fields have to change together.
 */
#include "ledrin/settlement/validation_reports.h"

#include <map>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "ledrin/settlement/payee_sql.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::settlement {

using report::Band;
using report::BandKind;

namespace {

// Decodes the literal as UTF-8 whatever the locale, which the accented French texts need. Pure
// ASCII texts use QStringLiteral directly.
QString L(const char* s) { return QString::fromUtf8(s); }
// NULL becomes an empty string, so an isEmpty test covers both a missing and a blank value.
// Trailing blanks go as well, which lets a padded code such as "OP  " equal "OP" in the
// comparisons on codes; leading blanks stay.
QString texte(db::Dataset& q, int i) {
    if (q.Fields(i).IsNull()) return QString();
    QString t = q.Fields(i).AsString();
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}
// NULL reads as 0. For a payment mode this has an effect later: FormaterRib leaves a RIB unspaced
// when the mode is 0.
int entier(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? 0 : q.Fields(i).AsInteger(); }
// Wraps the amount as a typed value rather than a text, so the table holds a Currency and the
// display mask is applied by the field that shows it.
QVariant M(Currency c) { return QVariant::fromValue(c); }

// The statements' texts of a reason code.
QString motifCertificat(const QString& code) {
    if (code == QLatin1String("OP")) return QStringLiteral("Opposition (1)");
    if (code == QLatin1String("CA")) return L("Cession de créances");
    if (code == QLatin1String("CO")) return QStringLiteral("Compensation du comptable");
    // The fallback takes in every other code, the empty one included. External payments arrive
    // with an empty code from ConstructionEtatCertificat and so print this text.
    return L("Modification du N° de compte");
}
// Differs from motifCertificat in two ways: an unknown code gives an empty cell instead of a
// default reason, and "Opposition" has no "(1)" because the list prints no note for it to point
// to.
QString motifListe(const QString& code) {
    if (code == QLatin1String("CO")) return QStringLiteral("Compensation du comptable");
    if (code == QLatin1String("OP")) return QStringLiteral("Opposition");
    if (code == QLatin1String("CA")) return L("Cession de créance");
    return QString();
}
// The false case must stay empty: the heading of the creditor statement tests the text of ORDRES
// for emptiness to decide whether to print its mention of payment orders.
QString coche(bool b) { return b ? QStringLiteral("X") : QString(); }

// A bank account as the documents show it: IBAN and BIC of a SEPA one, else its RIB.
QString compteBancaire(bool sepa, const QString& rib, const QString& iban, const QString& bic, int mode,
                       const QString& metropole) {
    // The RIB is used when the account is not SEPA and a RIB is present. A non-SEPA account with
    // an empty RIB therefore falls through to the IBAN and BIC form.
    if (!sepa && !rib.isEmpty()) return FormaterRib(rib, mode, metropole);
    return QStringLiteral("IBAN : ") + FormaterIban(iban) + QStringLiteral("   BIC : ") + bic;
}

// Stores the new report in the caller's pointer and returns a reference to that same object, so
// the reference is valid just as long as the pointer keeps it. Landscape and 7 point are the
// common defaults; CreerEtatCertificat replaces both afterwards.
report::Report& nouveauDocument(std::unique_ptr<report::Report>& r, const QString& titre, const QString& nom) {
    r = std::make_unique<report::Report>();
    r->setTitle(titre);
    r->setDocumentName(nom);
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    return *r;
}

// One column of a modification list. The field name has to exist in the table given to
// ajouterListe, the widths add up from left to right, and the amount flag turns on both the mask
// and right alignment.
struct Colonne {
    QString titre, champ;
    double largeur;
    bool montant;
};

// One list of the modifications as a sub-report of the summary: its title, a group per establishment
// with its column titles and total, the grand total and a closing sentence.
void ajouterListe(report::Report& r, const QString& titre, const std::vector<Colonne>& colonnes,
                  std::shared_ptr<report::TableDataSource> lignes, const QString& conclusion, const QString& masque) {
    // Each call adds a Summary band of its own to the parent report, so the internal and the
    // external list stand one after the other, each with its own columns and totals.
    Band& porteur = r.addBand(BandKind::Summary);
    auto& sous = porteur.addSubReport(0);
    report::Report& s = sous.report();
    // The callback holds a share of the table because the report is rendered long after this
    // function has returned. The child receives a bare pointer, so the captured share is what
    // keeps the rows alive.
    sous.setBeforeRun([lignes](report::Report& child, const report::RenderContext&) { child.setDataSource(lignes.get()); });
    Band& t = s.addBand(BandKind::Title);
    auto& tt = t.addText(titre, QRectF(0, 2, 284, 6));
    tt.setBold(true);
    tt.setPointSize(11);
    tt.setAlignment(Qt::AlignHCenter);
    t.setHeight(10);
    // The group follows the value of ETAB from row to row and nothing sorts the rows here, so the
    // caller has to supply the rows of one establishment together.
    auto& groupe = s.addGroup(QStringLiteral("ETAB"), QStringLiteral("ETAB"));
    groupe.setKeepTogether(true);
    Band& gh = groupe.header();
    gh.addText(L("Etablissement n° "), QRectF(0, 0, 30, 4.5)).setBold(true);
    gh.addField(QStringLiteral("ETAB"), QRectF(30, 0, 20, 4.5)).setBold(true);
    gh.addField(QStringLiteral("PATRONYME"), QRectF(51, 0, 120, 4.5)).setBold(true);
    Band& ligne = s.addBand(BandKind::Detail);
    // During the loop x is the left edge of the next column; afterwards it is the full table width
    // and gives the length of the rules above the totals.
    double x = 0, xMontant = 0, lMontant = 0;
    for (const auto& c : colonnes) {
        auto& e = gh.addText(c.titre, QRectF(x, 5, c.largeur, 7));
        e.setBold(true);
        e.setFrame(report::Frame::all());
        // The value is inset by 0.5 on each side of its framed title. In the internal list TOTAL
        // starts at 34 + 36 = 70 and is 22 wide, so its field starts at 70.5 and is 21 wide.
        auto& f = ligne.addField(c.champ, QRectF(x + 0.5, 0, c.largeur - 1, 4.5), c.montant ? masque : QString());
        if (c.montant) f.setAlignment(Qt::AlignRight);
        // Remembers where the summed column lies so that both totals line up under it. In the
        // internal list the eight columns before it add up to 188, which puts the totals at 188.5.
        // The column list must contain a MONTANT field, since both sums and their positions depend
        // on it.
        if (c.champ == QLatin1String("MONTANT")) {
            xMontant = x;
            lMontant = c.largeur;
        }
        x += c.largeur;
    }
    gh.setHeight(13);
    ligne.setHeight(5);
    // Two sums run over the same field: "g" restarts with each establishment, "t" runs through the
    // whole list. Amounts of 100 and 50 for one establishment and 30 for the next give group
    // totals of 150 and 30 and a grand total of 180.
    s.addSum(QStringLiteral("g"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("ETAB"));
    s.addSum(QStringLiteral("t"), QStringLiteral("MONTANT"));
    Band& pied = groupe.footer();
    pied.addLine(QLineF(0, 0.5, x, 0.5));
    pied.addText(QStringLiteral("Total "), QRectF(0, 1, 12, 4.5)).setBold(true);
    pied.addField(QStringLiteral("ETAB"), QRectF(12, 1, 24, 4.5)).setBold(true);
    pied.addVariable(QStringLiteral("g"), report::VariableView::Current, QRectF(xMontant + 0.5, 1, lMontant - 1, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    pied.setHeight(7);
    Band& resume = s.addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    resume.addText(L("Total général"), QRectF(0, 1, 30, 4.5)).setBold(true);
    resume.addVariable(QStringLiteral("t"), report::VariableView::Current, QRectF(xMontant + 0.5, 1, lMontant - 1, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    if (!conclusion.isEmpty()) resume.addText(conclusion, QRectF(0, 8, 284, 4.5));
    // The closing sentence starts at 8 and is 4.5 high, so the band needs 13 to hold it. Without a
    // sentence, 7 covers the total line, which ends at 5.5.
    resume.setHeight(conclusion.isEmpty() ? 7 : 13);
}

}  // namespace

// Spaces a 23-character RIB as 5, 5, 11 and 2 characters: "12345678901234567890123" becomes "12345
// 67890 12345678901 23". It comes back unchanged when the length differs, when the mode is 0 or
// 99, or when the code starts with E in either case. External payments are read with mode 0, so
// their RIBs print without spaces.
QString FormaterRib(const QString& rib, int modePaiement, const QString& codeMetropole) {
    const bool etranger = codeMetropole.trimmed().startsWith(QLatin1Char('E'), Qt::CaseInsensitive);
    if (etranger || modePaiement == 0 || modePaiement == 99 || rib.size() != 23) return rib;
    return rib.mid(0, 5) + QLatin1Char(' ') + rib.mid(5, 5) + QLatin1Char(' ') + rib.mid(10, 11) + QLatin1Char(' ') +
           rib.mid(21, 2);
}

// Cuts the text into blocks of four, the last one taking what remains: 27 characters give six
// blocks of four and one of three. The input is expected without spaces, since existing ones would
// be counted as characters. An empty IBAN stays empty.
QString FormaterIban(const QString& iban) {
    QStringList blocs;
    for (qsizetype i = 0; i < iban.size(); i += 4) blocs << iban.mid(i, 4);
    return blocs.join(QLatin1Char(' '));
}

// Puts the internal and external lists into one document, whose name tells which of them it holds.
// With both lists empty it would carry the external name and no list at all;
// ImprimerListeModifications returns before that can happen.
std::unique_ptr<report::Report> CreerListeModifications(const std::vector<TLignePaiementModifie>& internes,
                                                        const std::vector<TPaiementExterneModifie>& externes,
                                                        const TEntetePage& entete) {
    std::unique_ptr<report::Report> document;
    const QString nom = !internes.empty() && !externes.empty() ? L("Paiements Internes/Externes modifiés")
                        : !internes.empty()                    ? L("Paiements Internes modifiés")
                                                               : L("Paiements Externes modifiés");
    report::Report& r = nouveauDocument(document, L("Aperçu avant impression des paiements modifiés"), nom);
    AjouterEntetePage(r, entete, QString(), QStringLiteral("Exercice : "), TStyleEntete::EtatAdresse);
    // The page header data may bring its own amount mask; an empty one falls back to the common
    // editing mask. The other two documents choose theirs in the same way.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    if (!internes.empty()) {
        auto t = std::make_shared<report::TableDataSource>(
            QStringList{"ETAB", "PATRONYME", "REFERENCE", "BENEF", "TOTAL", "LIAISON", "DEST", "PAIEMENT", "NON_AUTO",
                        "DIFFERE", "MONTANT", "ETAT", "MOTIF"});
        // Compares each line with the one before it, so the lines of a payment must be adjacent.
        // Payments 7, 7, 9 show their shared cells on the first and third line; in the order 7, 9,
        // 7 they would show on all three. The start value -1 makes the first line count as new as
        // long as no payment has that key.
        std::int64_t precedent = -1;
        for (const auto& l : internes) {
            // Only the first line of a payment shows what its lines share.
            const bool premiere = l.paiement != precedent;
            precedent = l.paiement;
            // Values are matched to the column names by position, so their order must follow the
            // list above. On the later lines of a payment the total is an empty QVariant rather
            // than a zero amount, which would read as a real total.
            t->addRow({l.etablissement, l.patronyme, premiere ? l.reference : QString(),
                       premiere ? l.beneficiaire : QString(), premiere ? M(l.totalPaiement) : QVariant(),
                       premiere ? l.compteLiaison : QString(), l.destinataire, l.comptePaiement,
                       coche(l.reglement == QLatin1String("N")), coche(l.differer == QLatin1String("O")), M(l.montant),
                       l.etat, motifListe(l.motif)});
        }
        // The widths add up to 268, which stays within the 284 used for the centred title. MONTANT
        // is the amount of the line and is summed; TOTAL repeats the payment's amount and is left
        // out of the sums.
        ajouterListe(r, QStringLiteral("PAIEMENTS INTERNES MODIFIES"),
                     {{L("Référence"), "REFERENCE", 34, false},
                      {L("Bénéficiaire"), "BENEF", 36, false},
                      {L("Montant total"), "TOTAL", 22, true},
                      {L("Compte liaison"), "LIAISON", 16, false},
                      {L("Destinataire"), "DEST", 36, false},
                      {L("Compte paiement"), "PAIEMENT", 16, false},
                      {L("Règlt. non auto."), "NON_AUTO", 16, false},
                      {L("Différé"), "DIFFERE", 12, false},
                      {L("Montant"), "MONTANT", 22, true},
                      {L("Etat destinataire"), "ETAT", 22, false},
                      {L("Motif"), "MOTIF", 36, false}},
                     t, QString(), masque);
    }
    // Tested independently of the internal list, so a run with both kinds prints both lists,
    // internal first.
    if (!externes.empty()) {
        auto t = std::make_shared<report::TableDataSource>(QStringList{"ETAB", "PATRONYME", "REFERENCE", "MONTANT",
                                                                       "INITIAL", "DEST", "PAIEMENT", "ANNULE",
                                                                       "DIFFERE", "ETAT", "BENEF"});
        // An external payment takes exactly one row here, so no cells have to be blanked. The
        // beneficiary column receives the initial recipient, while DEST holds the current one.
        for (const auto& x : externes)
            t->addRow({x.etablissement, x.patronyme, x.reference, M(x.montant), M(x.montantInitial), x.destinataire,
                       x.comptePaiement, coche(x.annule == QLatin1String("O")), coche(x.differer == QLatin1String("O")),
                       x.etat, x.destinataireInitial});
        // Only this list ends with a closing sentence; the internal one passes an empty text,
        // which also shortens its summary band.
        ajouterListe(r, QStringLiteral("PAIEMENTS EXTERNES MODIFIES"),
                     {{L("Référence"), "REFERENCE", 40, false},
                      {L("Montant"), "MONTANT", 26, true},
                      {L("Montant initial"), "INITIAL", 26, true},
                      {L("Destinataire"), "DEST", 50, false},
                      {L("Compte de paiement"), "PAIEMENT", 22, false},
                      {L("Annulé"), "ANNULE", 14, false},
                      {L("Différé"), "DIFFERE", 14, false},
                      {L("Etat Destinataire"), "ETAT", 24, false},
                      {L("Bénéficiaire"), "BENEF", 50, false}},
                     t,
                     L("Suite à une modification de montant d'un paiement issu d'une application externe, pensez à "
                       "passer les écritures correspondantes."),
                     masque);
    }
    return document;
}

// Lays out one certificate per payment: a heading with the payee and amount as ordered, one detail
// block per row with the new payee, and a footer with signature and notes. Rows of a payment must
// be adjacent, as the groups break on a key that contains the payment.
std::unique_ptr<report::Report> CreerEtatCertificat(const std::vector<TLigneCertificat>& lignes, const TEntetePage& entete,
                                                    const TContexteValidation& contexte) {
    std::unique_ptr<report::Report> document;
    report::Report& r = nouveauDocument(document, L("Aperçu avant impression des certificats du comptable"),
                                        QStringLiteral("Certificats du comptable"));
    // These settings have to come after nouveauDocument, which has just set landscape and a 7
    // point font.
    r.pageSetup().orientation = report::Orientation::Portrait;
    QFont police = r.defaultFont();
    police.setPointSizeF(9);
    r.setDefaultFont(police);
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"CLE", "ETAB", "ANNEXE", "PATRONYME", "ADRESSE1", "ADRESSE2", "ADRESSE3", "NUMERO", "ORDONNE",
                    "ORDONNE_COMPTE", "CERTIFIE", "NOUVEAU", "NOUVEAU_COMPTE", "MONTANT", "MOTIF", "DATE", "NOTE",
                    "REFERENCE"});
    for (const auto& l : lignes) {
        // Rows still awaiting validation have no validation date and are dated with the working
        // date of the page header. Rows of a past run keep their own date, so a reprint shows the
        // day of validation.
        const QDate date = l.dateValidation.isValid() ? l.dateValidation : entete.dateTravail;
        // The address moves up into an empty second line.
        QStringList adresse{l.adresse1};
        if (!l.adresse2.isEmpty()) adresse << l.adresse2;
        // Trimming removes the blank left over when the postcode or the town is missing. With an
        // empty second line, "3 rue A", "31000" and "TOULOUSE" give "3 rue A", "31000 TOULOUSE"
        // and one empty text; the padding matters because three entries are read by index below.
        adresse << QStringList{l.codePostal, l.ville}.join(QLatin1Char(' ')).trimmed();
        while (adresse.size() < 3) adresse << QString();
        // An annex without documents is certified under its supporting establishment's code and name.
        const bool annexe = !l.supportId.isEmpty();
        // The key joins the first address line and the payment, for example "3 rue A/42". It
        // begins with the address because the query sorts by that column first; the payment number
        // keeps two payments of the same establishment on separate certificates.
        t->addRow({QStringLiteral("%1/%2").arg(l.adresse1).arg(l.paiement),
                   annexe ? l.supportId + QLatin1Char(' ') + l.supportPatronyme : l.etablissement,
                   annexe ? QStringLiteral("Budget annexe :") : QString(), l.patronyme, adresse[0], adresse[1], adresse[2],
                   QString::number(l.numero), l.ordonne,
                   compteBancaire(l.ordonneSepa, l.ordonneRib, l.ordonneIban, l.ordonneBic, l.ordonneMode, contexte.codeMetropole),
                   M(l.montantCertifie), l.nouveau,
                   compteBancaire(l.sepa, l.rib, l.iban, l.bic, l.mode, contexte.codeMetropole), M(l.montant),
                   motifCertificat(l.motif), entete.Date(date),
                   l.motif == QLatin1String("OP")
                       ? L("(1) Pour une opposition, (article 37 du décret 2012-1246 du 7 novembre 2012) le passage en "
                           "comptabilité par un compte d'opposition est obligatoire : 4017 / 4047 / 427 / 4667")
                       : QString(),
                   l.reference});
    }
    // The report takes over the table here, unlike the shared tables of the sub-reports, so no row
    // can be added through t after this point.
    r.setDataSource(std::move(t));
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    // Each payment's certificate starts a page under the identity block of the payment's
    // establishment; a certificate running over a page repeats the block, not the certificate's heading.
    auto& page = r.addGroup(QStringLiteral("PAGE"), QStringLiteral("CLE"));
    page.setNewPage(true);
    page.setReprintHeader(true);
    Band& ih = page.header();
    // A region takes precedence over a department, and either one replaces the general label. If
    // all three are empty, the line is not created.
    QString collectivite = entete.libelleCollectivite;
    if (!entete.region.isEmpty())
        collectivite = QStringLiteral("REGION : ") + entete.region;
    else if (!entete.departement.isEmpty())
        collectivite = QStringLiteral("DEPARTEMENT : ") + entete.departement;
    ih.addText(QStringLiteral("Ministère : ") + entete.ministere, QRectF(0, 0, 60, 4.5));
    ih.addText(QStringLiteral("Académie : ") + entete.academie, QRectF(0, 5, 60, 4.5));
    if (!collectivite.isEmpty()) ih.addText(collectivite, QRectF(0, 10, 60, 4.5));
    ih.addText(QStringLiteral("Etablissement  : "), QRectF(62, 0, 27, 4.5));
    ih.addField(QStringLiteral("ETAB"), QRectF(89, 0, 60, 4.5));
    ih.addField(QStringLiteral("ANNEXE"), QRectF(62, 5, 27, 4.5));
    ih.addField(QStringLiteral("PATRONYME"), QRectF(89, 5, 60, 4.5));
    ih.addField(QStringLiteral("ADRESSE1"), QRectF(89, 10, 60, 4.5));
    ih.addField(QStringLiteral("ADRESSE2"), QRectF(89, 15, 60, 4.5));
    ih.addField(QStringLiteral("ADRESSE3"), QRectF(89, 20, 60, 4.5));
    ih.addText(QStringLiteral("Exercice : ") + QString::number(entete.exercice), QRectF(150, 0, 47, 4.5))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    ih.addText(QStringLiteral("Edité le : ") + entete.DateTravailTexte(), QRectF(150, 5, 47, 4.5))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto& numeroPage = ih.addSystem(report::SystemValue::PageNumber, QRectF(150, 10, 47, 4.5));
    numeroPage.setPrefix(QStringLiteral("Page : "));
    numeroPage.setAlignment(Qt::AlignRight | Qt::AlignTop);
    ih.setHeight(27);
    // Uses the same key as the page group, so both open and close on the same rows. Two groups are
    // needed because only the outer one may repeat its header on a continuation page.
    auto& groupe = r.addGroup(QStringLiteral("CERTIFICAT"), QStringLiteral("CLE"));
    Band& gh = groupe.header();
    auto& titre = gh.addText(L("CERTIFICAT DU COMPTABLE N°"), QRectF(40, 0, 90, 7));
    titre.setBold(true);
    titre.setPointSize(12);
    gh.addField(QStringLiteral("NUMERO"), QRectF(130, 0, 30, 7)).setBold(true);
    gh.addMemo(L("L'Agent comptable soussigné certifie, afin de rendre le règlement libératoire, avoir modifié le "
                 "bénéficiaire du paiement ordonnancé au nom de :"),
               QRectF(0, 12, 190, 10))
        .setWordWrap(true);
    gh.addField(QStringLiteral("ORDONNE"), QRectF(10, 23, 180, 5)).setBold(true);
    gh.addField(QStringLiteral("ORDONNE_COMPTE"), QRectF(10, 28, 180, 5));
    gh.addText(QStringLiteral("Pour un montant de : "), QRectF(0, 35, 40, 5));
    // This is the amount certified for the ordered payee, whereas MONTANT in the detail band
    // belongs to one new payee. A payment split over several lines shows one heading and several
    // detail amounts.
    gh.addField(QStringLiteral("CERTIFIE"), QRectF(40, 35, 40, 5), masque);
    gh.addText(QStringLiteral("au profit de : "), QRectF(0, 43, 40, 5));
    gh.setHeight(50);
    Band& detail = r.addBand(BandKind::Detail);
    detail.addField(QStringLiteral("NOUVEAU"), QRectF(10, 0, 180, 5)).setBold(true);
    detail.addField(QStringLiteral("NOUVEAU_COMPTE"), QRectF(10, 5, 180, 5));
    detail.addText(QStringLiteral("Pour un montant de : "), QRectF(10, 10, 40, 5));
    detail.addField(QStringLiteral("MONTANT"), QRectF(50, 10, 40, 5), masque);
    detail.addText(QStringLiteral("Motif de cette modification : "), QRectF(10, 15, 50, 5));
    detail.addField(QStringLiteral("MOTIF"), QRectF(60, 15, 130, 5));
    detail.setHeight(22);
    Band& pied = groupe.footer();
    pied.addText(QStringLiteral("Fait à ") + contexte.villeEtablissement, QRectF(110, 2, 80, 5));
    // Computed while rendering, because the date comes from the row and differs between
    // certificates, while the town above it is the same for the whole document.
    pied.addComputed([](const report::RenderContext& c) -> report::ComputedValue { return QStringLiteral("Le ") + c.text(QStringLiteral("DATE")); },
                     QRectF(110, 7, 80, 5));
    pied.addText(QStringLiteral("L'Agent comptable,"), QRectF(110, 12, 80, 5));
    pied.addText(contexte.comptable, QRectF(110, 17, 80, 5));
    // Carries the text that the "(1)" of "Opposition (1)" refers to. The table leaves it empty for
    // the other reasons.
    pied.addField(QStringLiteral("NOTE"), QRectF(0, 26, 190, 10)).setWordWrap(true);
    pied.addText(L("1 exemplaire transmis pour information à l'Ordonnateur."), QRectF(0, 37, 190, 5));
    pied.addComputed(
            [](const report::RenderContext& c) -> report::ComputedValue {
                const QString ref = c.text(QStringLiteral("REFERENCE"));
                // External payments are selected with the reference '0', so both this value and an
                // empty one drop the sentence about attaching the certificate to the payment
                // order.
                if (ref.isEmpty() || ref == QLatin1String("0")) return QString();
                return L("Ce document doit être joint au mandat et se substitue  aux annotations règlementaires portées "
                         "sur le mandat ( ") +
                       ref + QStringLiteral(" ).");
            },
            QRectF(0, 43, 190, 10))
        .setWordWrap(true);
    pied.setHeight(54);
    return document;
}

// Prints two levels from one set of rows: a detail page per establishment and account, built from
// the rows whose account has a function, and a recapitulation per establishment that adds up all
// rows. The rows must come sorted by establishment and then account.
std::unique_ptr<report::Report> CreerEtatDecompte(const std::vector<TLigneDecompte>& lignes, const TEntetePage& entete,
                                                  const TContexteValidation& contexte) {
    std::unique_ptr<report::Report> document;
    report::Report& r = nouveauDocument(document, L("Aperçu avant impression des états de décompte"),
                                        L("Etats de décompte"));
    AjouterEntetePage(r, entete, QString(), QStringLiteral("Exercice : "), TStyleEntete::EtatAdresse);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    auto t = std::make_unique<report::TableDataSource>(QStringList{"ETAB", "PATRONYME", "ORDRES", "COMPTE", "LIBELLE",
                                                                   "CREANCIER", "BANQUE", "REFERENCE", "MONTANT", "DATE"});
    // The recapitulation per liaison account of each establishment.
    auto recap = std::make_shared<std::map<QString, std::shared_ptr<report::TableDataSource>>>();
    // Establishment, then account number, then the account's label and running total. A std::map
    // keeps the accounts in ascending text order, so the recapitulation needs no sorting of its
    // own.
    std::map<QString, std::map<QString, std::pair<QString, Currency>>> sommes;
    std::map<QString, bool> ordres;
    std::map<QString, std::pair<QString, QDate>> recapEntete;  // the establishment's name and its first row's date
    for (const auto& l : lignes) {
        // The first row of an establishment decides for all of its rows, even when that row has no
        // function and is skipped further down.
        if (!ordres.count(l.etablissement)) ordres[l.etablissement] = l.ordresPaiement;
        // The first access creates the entry with a default amount, then each row adds to it: 100
        // and 50 on the same account give 150. The label is overwritten each time, so the last
        // row's label stays.
        auto& s = sommes[l.etablissement][l.compteNumero];
        s.first = l.compteLibelle;
        s.second += l.montant;
        const QDate date = l.dateValidation.isValid() ? l.dateValidation : entete.dateTravail;
        if (!recapEntete.count(l.etablissement)) recapEntete[l.etablissement] = {l.patronyme, date};
        // This must stay below the sums: a row without a function is missing from the detail pages
        // but still counts in the recapitulation. An establishment with nothing but such rows has
        // no row in the main table, so no group opens for it and its recapitulation is not
        // printed.
        if (!l.avecFonction) continue;
        // Here the SEPA flag alone decides, without the check for an empty RIB made in
        // compteBancaire. A non-SEPA row prints its bank text and then its RIB; a row of type 'O'
        // arrives with "POUR ORDRE" and an empty RIB and so shows just that text.
        const QString banque = l.sepa ? QStringLiteral("IBAN : ") + FormaterIban(l.iban) + QStringLiteral("  BIC : ") + l.bic
                                      : l.domiciliation + QStringLiteral("  ") + FormaterRib(l.rib, l.mode, contexte.codeMetropole);
        t->addRow({l.etablissement, l.patronyme, coche(ordres[l.etablissement]), l.compteNumero, l.compteLibelle,
                   l.creancier, banque, l.reference, M(l.montant), entete.Date(date)});
    }
    // Turns the sums into one small table per establishment, which the sub-report looks up by name
    // while rendering.
    for (const auto& [etab, comptes] : sommes) {
        auto s = std::make_shared<report::TableDataSource>(
            QStringList{"ETAB", "PATRONYME", "COMPTE", "LIBELLE", "MONTANT", "DATE"});
        // The entry is sure to exist, since the loop above fills this map and the sums for the
        // same establishments. Its date is that of the establishment's first row and applies to
        // every line of the recapitulation.
        const auto& [patronyme, date] = recapEntete[etab];
        for (const auto& [numero, v] : comptes) s->addRow({etab, patronyme, numero, v.first, M(v.second), entete.Date(date)});
        (*recap)[etab] = s;
    }
    auto& ge = r.addGroup(QStringLiteral("ETAB"), QStringLiteral("ETAB"));
    ge.setNewPage(true);
    Band& eh = ge.header();
    auto& titre = eh.addText(QStringLiteral("DECOMPTE DES PAIEMENTS AUX CREANCIERS"), QRectF(0, 0, 284, 6));
    titre.setBold(true);
    titre.setPointSize(11);
    titre.setAlignment(Qt::AlignHCenter);
    eh.addText(QStringLiteral("POUR L'ETABLISSEMENT :"), QRectF(60, 7, 50, 5)).setBold(true);
    eh.addField(QStringLiteral("ETAB"), QRectF(110, 7, 20, 5)).setBold(true);
    eh.addField(QStringLiteral("PATRONYME"), QRectF(131, 7, 120, 5)).setBold(true);
    // ORDRES holds "X" or nothing, so an empty text means that the payments are not justified by
    // payment orders and the line stays blank.
    eh.addComputed(
          [](const report::RenderContext& c) -> report::ComputedValue {
              return c.text(QStringLiteral("ORDRES")).isEmpty() ? QString() : QStringLiteral("JUSTIFIES PAR ORDRES DE PAIEMENT");
          },
          QRectF(0, 13, 284, 5))
        .setAlignment(Qt::AlignHCenter);
    eh.setHeight(19);
    auto& gc = r.addGroup(QStringLiteral("COMPTE"), QStringLiteral("COMPTE"));
    // Each account starts its own page, as each establishment does through the outer group.
    gc.setNewPage(true);
    Band& ch = gc.header();
    ch.addText(QStringLiteral("Compte : "), QRectF(0, 0, 16, 5)).setBold(true);
    ch.addField(QStringLiteral("COMPTE"), QRectF(16, 0, 20, 5)).setBold(true);
    ch.addField(QStringLiteral("LIBELLE"), QRectF(37, 0, 120, 5)).setBold(true);
    const std::vector<std::pair<QString, QRectF>> titres{{L("Identification du créancier / Compte à créditer"), {0, 6, 150, 6}},
                                                          {L("Référence"), {150, 6, 84, 6}},
                                                          {QStringLiteral("Montant"), {234, 6, 50, 6}}};
    for (const auto& [texteTitre, rect] : titres) {
        auto& e = ch.addText(texteTitre, rect);
        e.setBold(true);
        e.setFrame(report::Frame::all());
    }
    ch.setHeight(13);
    Band& d = r.addBand(BandKind::Detail);
    d.addField(QStringLiteral("CREANCIER"), QRectF(1, 0, 148, 4.5));
    d.addField(QStringLiteral("BANQUE"), QRectF(1, 4.5, 148, 4.5));
    d.addField(QStringLiteral("REFERENCE"), QRectF(151, 0, 82, 4.5));
    d.addField(QStringLiteral("MONTANT"), QRectF(235, 0, 48, 4.5), masque).setAlignment(Qt::AlignRight);
    d.setHeight(10);
    // The sum is called "compte" in lower case, the group it restarts on "COMPTE". The footer
    // variable refers to the sum by its own name, so the two spellings are not interchangeable.
    r.addSum(QStringLiteral("compte"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("COMPTE"));
    Band& cf = gc.footer();
    cf.addLine(QLineF(0, 0.5, 284, 0.5));
    cf.addText(QStringLiteral("TOTAL"), QRectF(150, 1, 20, 5)).setBold(true);
    cf.addText(QStringLiteral("Compte : "), QRectF(170, 1, 16, 5)).setBold(true);
    cf.addField(QStringLiteral("COMPTE"), QRectF(186, 1, 30, 5)).setBold(true);
    cf.addVariable(QStringLiteral("compte"), report::VariableView::Current, QRectF(235, 1, 48, 5), masque)
        .setAlignment(Qt::AlignRight);
    cf.addText(QStringLiteral("Fait à ") + contexte.villeAgence, QRectF(180, 9, 100, 5));
    cf.addComputed([](const report::RenderContext& c) -> report::ComputedValue { return QStringLiteral("Le ") + c.text(QStringLiteral("DATE")); },
                   QRectF(180, 14, 100, 5));
    cf.setHeight(20);
    // The establishment's recapitulation, on its own page.
    Band& ef = ge.footer();
    // The sub-report sits in the footer of the establishment group, so it comes once per
    // establishment, after the last of its accounts.
    auto& sous = ef.addSubReport(0);
    // Runs before each recapitulation and picks the table by the ETAB text of the parent's current
    // row. The captured share keeps all the tables alive after this function returns; the child
    // itself gets a bare pointer, or null if the establishment has no table.
    sous.setBeforeRun([recap](report::Report& child, const report::RenderContext& master) {
        const auto it = recap->find(master.text(QStringLiteral("ETAB")));
        child.setDataSource(it == recap->end() ? nullptr : it->second.get());
    });
    report::Report& s = sous.report();
    Band& st = s.addBand(BandKind::Title);
    auto& sTitre = st.addText(QStringLiteral("RECAPITULATIF PAR COMPTE"), QRectF(0, 4, 284, 6));
    sTitre.setBold(true);
    sTitre.setPointSize(11);
    sTitre.setAlignment(Qt::AlignHCenter);
    st.setHeight(10);
    // The recapitulation holds one establishment: its group heading names it over the column titles.
    Band& sg = s.addGroup(QStringLiteral("ETAB"), QStringLiteral("ETAB")).header();
    sg.addText(QStringLiteral("POUR L'ETABLISSEMENT :"), QRectF(60, 0, 50, 5)).setBold(true);
    sg.addField(QStringLiteral("ETAB"), QRectF(110, 0, 20, 5)).setBold(true);
    sg.addField(QStringLiteral("PATRONYME"), QRectF(131, 0, 120, 5)).setBold(true);
    auto& a = sg.addText(QStringLiteral("Total du compte"), QRectF(40, 7, 150, 6));
    a.setBold(true);
    a.setFrame(report::Frame::all());
    auto& b = sg.addText(QStringLiteral("Montant"), QRectF(190, 7, 50, 6));
    b.setBold(true);
    b.setFrame(report::Frame::all());
    sg.setHeight(14);
    Band& sd = s.addBand(BandKind::Detail);
    sd.addField(QStringLiteral("COMPTE"), QRectF(41, 0, 30, 4.5));
    sd.addField(QStringLiteral("LIBELLE"), QRectF(72, 0, 117, 4.5));
    sd.addField(QStringLiteral("MONTANT"), QRectF(191, 0, 48, 4.5), masque).setAlignment(Qt::AlignRight);
    sd.setHeight(5);
    // Needs no reset on a group, because the table given to the child holds a single
    // establishment.
    s.addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& ss = s.addBand(BandKind::Summary);
    ss.addLine(QLineF(40, 0.5, 240, 0.5));
    ss.addText(QStringLiteral("TOTAL"), QRectF(41, 1, 30, 5)).setBold(true);
    ss.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(191, 1, 48, 5), masque)
        .setAlignment(Qt::AlignRight);
    ss.addText(QStringLiteral("Fait à ") + contexte.villeAgence, QRectF(180, 9, 100, 5));
    ss.addComputed([](const report::RenderContext& c) -> report::ComputedValue { return QStringLiteral("Le ") + c.text(QStringLiteral("DATE")); },
                   QRectF(180, 14, 100, 5));
    ss.setHeight(20);
    // Ownership of the detail rows passes to the report as the last step; the recapitulation
    // tables stay with the callback above.
    r.setDataSource(std::move(t));
    return document;
}

// ---- the data module's document operations ----

std::vector<TLigneCertificat> TdmValidationPaiements::ConstructionEtatCertificat(const QDateTime& run) {
    // An invalid date means the validation still in preparation, a valid one a past run. The
    // choice decides which conditions the query gets and whether the parameter :run exists at all.
    const bool attente = !run.isValid();
    db::NamedValues v;
    if (!attente) v.push_back({QStringLiteral("run"), run});
    // One fragment serves both halves of the UNION, with a single set of parameters. The texts
    // joined to it have no blank at the seams, as in "AND" before it and "UNION ALL" after it, so
    // the fragment must supply its own separators.
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    // The first seven columns of both halves; %1 is the alias of the table that holds the
    // certificate number, l for internal lines and x for external payments. A missing number reads
    // as 0.
    const QString etab = QStringLiteral(
        "p.ETABLISSEMENT_ID, e.PATRONYME, e.ADRESSE1, e.ADRESSE2, e.CODE_POSTAL, e.VILLE, COALESCE(%1.NUMERO_CERTIFICAT, 0), ");
    // Closes the select list with two support columns and opens the FROM clause. These come
    // through LEFT JOINs: an establishment without a supporting one gives NULL, which texte turns
    // into an empty supportId, and CreerEtatCertificat then prints the establishment itself.
    const QString support = QStringLiteral(
        "s.ETABLISSEMENT_ID, se.PATRONYME FROM %1 JOIN PAIEMENTS p ON p.PAIEMENT_ID = %2.PAIEMENT_ID JOIN ETABLISSEMENTS e "
        "ON e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID LEFT JOIN SACD_SANS_PJ s ON s.SACD_ID = p.ETABLISSEMENT_ID LEFT JOIN "
        "ETABLISSEMENTS se ON se.ETABLISSEMENT_ID = s.ETABLISSEMENT_ID ");
    // Before validation the certificate condition decides which lines belong here. For a past run
    // the stored number decides, so a reprint finds the lines that were numbered whatever their
    // accounts contain now.
    const QString interneEtat =
        attente
            ? QStringLiteral("l.DATE_VALIDATION IS NULL AND l.DIFFERER = 'N' AND ") + SqlConditionCertificat()
            : QStringLiteral("l.DATE_HEURE_VALIDATION = :run AND COALESCE(l.NUMERO_CERTIFICAT, 0) <> 0");
    // A pending external payment qualifies when its BIC or IBAN differs from the initial one; a
    // change of name or RIB alone does not select it. COALESCE makes NULL and '' equal, so a BIC
    // that went from NULL to '' is no change.
    const QString externeEtat =
        attente
            ? QStringLiteral(
                  "x.DATE_VALIDATION IS NULL AND x.DIFFERER = 'N' AND x.ANNULE = 'N' AND (NOT "
                  "(COALESCE(x.BIC, '') <=> COALESCE(x.BIC_INITIAL, '')) OR NOT (COALESCE(x.IBAN, '') <=> "
                  "COALESCE(x.IBAN_INITIAL, '')))")
            : QStringLiteral("x.DATE_HEURE_VALIDATION = :run AND COALESCE(x.NUMERO_CERTIFICAT, 0) <> 0");
    std::vector<TLigneCertificat> r;
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT ") + etab.arg(QStringLiteral("l")) + SqlOrdonne("RSOC") +
                QStringLiteral(", ") + SqlOrdonne("RIB") + QStringLiteral(", ") + SqlOrdonne("IBAN") +
                QStringLiteral(", ") + SqlOrdonne("BIC") + QStringLiteral(", ") + SqlOrdonne("SEPA") +
                QStringLiteral(", o.MODPAI, IF(o.ECRCOD = 'RG', l.MONTANT, o.MONTANT), ") + kSqlNomCourant +
                QStringLiteral(
                    ", l.RIB, l.IBAN, l.BIC, l.SEPA, l.MODE_PAIEMENT_ID, l.MONTANT, l.MOTIF, IF(o.ECRCOD = "
                    "'RG', o.BORD, o.REFECRIT), p.PAIEMENT_ID, l.DATE_HEURE_VALIDATION, "
                    "l.LIGNE_PAIEMENT_ID, ") +
                support.arg(QStringLiteral("LIGNES_PAIEMENTS l"), QStringLiteral("l")) +
                QStringLiteral(
                    "JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = l.PAIEMENT_ID JOIN (SELECT PAIEMENT_ID, "
                    "MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE "
                    "PAIEMENT_ID "
                    "IS NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN "
                    "OPERATIONS_BUDGETAIRES o ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID LEFT JOIN "
                    "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID "
                    "LEFT "
                    "JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = "
                    "l.DESTINATAIRE_PAIEMENT_ID "
                    "WHERE ") +
                interneEtat + QStringLiteral(" AND") + in + QStringLiteral("UNION ALL SELECT ") +
                etab.arg(QStringLiteral("x")) +
                QStringLiteral(
                    "x.DESTINATAIRE_INITIAL, x.RIB_INITIAL, x.IBAN_INITIAL, x.BIC_INITIAL, x.SEPA_INITIAL, "
                    "0, "
                    "x.MONTANT, x.DESTINATAIRE, x.RIB, x.IBAN, x.BIC, x.SEPA, 0, x.MONTANT, '', '0', "
                    "p.PAIEMENT_ID, x.DATE_HEURE_VALIDATION, 0, ") +
                support.arg(QStringLiteral("PAIEMENTS_EXTERNES x"), QStringLiteral("x")) +
                QStringLiteral("WHERE ") + externeEtat + QStringLiteral(" AND") + in +
                QStringLiteral("ORDER BY 3, 7, 24, 26"),
            v);
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneCertificat c;
            c.etablissement = texte(*q, 0);
            c.patronyme = texte(*q, 1);
            c.adresse1 = texte(*q, 2);
            c.adresse2 = texte(*q, 3);
            c.codePostal = texte(*q, 4);
            c.ville = texte(*q, 5);
            c.numero = entier(*q, 6);
            // Taken as stored, without the trimming of trailing blanks that texte applies to the
            // other texts.
            c.ordonne = q->Fields(7).IsNull() ? QString() : q->Fields(7).AsString();
            c.ordonneRib = texte(*q, 8);
            c.ordonneIban = texte(*q, 9);
            c.ordonneBic = texte(*q, 10);
            // Only 'O' counts as SEPA; NULL or another value gives false and leads to the RIB form
            // when a RIB is present.
            c.ordonneSepa = texte(*q, 11) == QLatin1String("O");
            c.ordonneMode = entier(*q, 12);
            c.montantCertifie = q->Fields(13).AsCurrency();
            c.nouveau = texte(*q, 14);
            c.rib = texte(*q, 15);
            c.iban = texte(*q, 16);
            c.bic = texte(*q, 17);
            c.sepa = texte(*q, 18) == QLatin1String("O");
            c.mode = entier(*q, 19);
            c.montant = q->Fields(20).AsCurrency();
            c.motif = texte(*q, 21);
            c.reference = texte(*q, 22);
            c.paiement = q->Fields(23).AsLargeInt();
            // Stays an invalid date for pending rows, which makes CreerEtatCertificat fall back to
            // the working date.
            c.dateValidation = q->Fields(24).IsNull() ? QDate() : q->Fields(24).AsDateTime().date();
            c.ligne = q->Fields(25).AsLargeInt();
            c.supportId = texte(*q, 26);
            c.supportPatronyme = texte(*q, 27);
            r.push_back(c);
        }
    } catch (const std::exception& e) {
        // Logs the failed query and passes the exception on. ImprimerEtatCertificat catches it
        // again, adds its own entry and takes back the pending numbers.
        dm_.Log('I', L("LEDRIN : Erreur lors de la construction de la requête de l'état de certificat : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.ConstructionEtatCertificat"));
        throw;
    }
    return r;
}

std::vector<TLigneDecompte> TdmValidationPaiements::ConstructionEtatDecompte(const QDateTime& run) {
    const bool attente = !run.isValid();
    db::NamedValues v;
    if (!attente) v.push_back({QStringLiteral("run"), run});
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    // Pending rows are those not yet validated and not deferred. For a past run the run's date and
    // time alone identify the rows.
    const QString etat = attente ? QStringLiteral("m.DATE_VALIDATION IS NULL AND m.DIFFERER = 'N'")
                                 : QStringLiteral("m.DATE_HEURE_VALIDATION = :run");
    std::vector<TLigneDecompte> r;
    try {
        // Type 'B' takes the name from the beneficiaries, 'D' from the recipients, and the rest
        // read "DIVERS CREANCIERS". Type 'O' also replaces the bank with "POUR ORDRE", empties the
        // RIB and sets the mode to 0. The subquery returns the lowest function of the account, or
        // NULL if it has none. The order by establishment, account number and payment is the one
        // the groups of CreerEtatDecompte depend on.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT p.ETABLISSEMENT_ID, e.PATRONYME, CASE m.TYPE_DESTINATAIRE_ID WHEN 'B' THEN "
                "b.RAISON_SOCIALE WHEN "
                "'D' THEN d.RAISON_SOCIALE ELSE 'DIVERS CREANCIERS' END, IF(m.TYPE_DESTINATAIRE_ID = 'O', "
                "'POUR ORDRE', "
                "m.DOMICILIATION), IF(m.TYPE_DESTINATAIRE_ID = 'O', '', m.RIB), m.IBAN, m.BIC, m.SEPA, "
                "IF(m.TYPE_DESTINATAIRE_ID = 'O', 0, m.MODE_PAIEMENT_ID), m.MONTANT, m.REFERENCE, "
                "p.PAIEMENT_ID, "
                "c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE, m.DATE_HEURE_VALIDATION, (SELECT MIN(f.FONCTION_ID) "
                "FROM FONCTION_COMPTE f "
                "WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID) FROM PAIEMENTS_MANUELS m JOIN "
                "PAIEMENTS p ON "
                "p.PAIEMENT_ID = m.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
                "p.ETABLISSEMENT_ID JOIN "
                "COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_LIAISON_ID LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON "
                "b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d "
                "ON "
                "d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID WHERE ") +
                etat + QStringLiteral(" AND") + in + QStringLiteral("ORDER BY 1, c.NUMERO, p.PAIEMENT_ID"),
            v);
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneDecompte l;
            l.etablissement = texte(*q, 0);
            l.patronyme = texte(*q, 1);
            l.creancier = texte(*q, 2);
            l.domiciliation = texte(*q, 3);
            l.rib = texte(*q, 4);
            l.iban = texte(*q, 5);
            l.bic = texte(*q, 6);
            l.sepa = texte(*q, 7) == QLatin1String("O");
            l.mode = entier(*q, 8);
            l.montant = q->Fields(9).AsCurrency();
            l.reference = texte(*q, 10);
            l.paiement = q->Fields(11).AsLargeInt();
            l.compteId = q->Fields(12).AsLargeInt();
            l.compteNumero = texte(*q, 13);
            l.compteLibelle = texte(*q, 14);
            l.dateValidation = q->Fields(15).IsNull() ? QDate() : q->Fields(15).AsDateTime().date();
            const QString fonction = texte(*q, 16);
            // An account without a function gives NULL and so an empty text. Its rows are still
            // returned, because the recapitulation needs their amounts.
            l.avecFonction = !fonction.isEmpty();
            // Compares the one function the subquery returned, so an account with several
            // functions is judged by the lowest of them.
            l.ordresPaiement = fonction == QLatin1String("PMLON") || fonction == QLatin1String("PMLOS");
            r.push_back(l);
        }
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la construction de la requête de l'état de décompte : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.ConstructionEtatDecompte"));
        throw;
    }
    return r;
}

TContexteValidation TdmValidationPaiements::ContexteDocuments() {
    TContexteValidation c;
    // The LEFT JOIN keeps the establishment's row when it has no agency, and MAX reduces
    // CONSTANTES to a single value so that the subquery fits in one column.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT e.VILLE, a.VILLE, e.COMPTABLE, (SELECT MAX(CODE_METROPOLE) FROM CONSTANTES) FROM "
                       "ETABLISSEMENTS e LEFT JOIN ETABLISSEMENTS a ON a.ETABLISSEMENT_ID = e.AGENCE_ID WHERE "
                       "e.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), ctx_.etablissementId}});
    // If the establishment is not found, the structure goes back with its default values and no
    // error is raised.
    if (!q->Eof()) {
        c.villeEtablissement = texte(*q, 0);
        // The agency's town falls back to the establishment's when it is NULL, so the line above
        // has to be filled first. A town that is empty but not NULL is kept as it is.
        c.villeAgence = q->Fields(1).IsNull() ? c.villeEtablissement : texte(*q, 1);
        c.comptable = texte(*q, 2);
        c.codeMetropole = texte(*q, 3);
    }
    return c;
}

namespace {

// Previews a document and tells whether the engine finished printing it during this very call.
TImpression apercevoir(report::Report& r, const TApercuValidation& apercu) {
    bool imprime = false;
    // The lambda writes to a local variable by reference, so the connection must end before this
    // function returns. Both ways out cut it: the catch block when the preview throws, the line
    // after it otherwise.
    const auto lien = QObject::connect(&r, &report::Report::printingCompleted, [&imprime] { imprime = true; });
    try {
        apercu(r);
    } catch (...) {
        QObject::disconnect(lien);
        throw;
    }
    QObject::disconnect(lien);
    // A printing that completes after the callback has returned is no longer noticed and counts as
    // not printed.
    return imprime ? TImpression::Imprime : TImpression::NonImprime;
}

}  // namespace

TImpression TdmValidationPaiements::ImprimerListeModifications(const QDateTime& run, const TEntetePage& entete,
                                                               const TApercuValidation& apercu) {
    // Both lists are read before the try block, so an error raised here reaches the caller without
    // the log entry written below.
    const auto internes = prepareListePIModif(run);
    const auto externes = SelectListeModifExterne(run);
    // With nothing modified, no document is created and the preview is not called.
    if (internes.empty() && externes.empty()) return TImpression::Aucun;
    try {
        auto r = CreerListeModifications(internes, externes, entete);
        // The report is destroyed when this method returns, so the preview callback must finish
        // with it during the call and keep no reference to it.
        return apercevoir(*r, apercu);
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDR : Echec à l'impression de la liste des modifications.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.ImprimerListeModifications"));
        throw;
    }
}

TImpression TdmValidationPaiements::ImprimerEtatCertificat(const QDateTime& run, const TEntetePage& entete,
                                                           const TApercuValidation& apercu) {
    const bool attente = !run.isValid();
    try {
        if (attente) {
            // Numbering writes to the database and must be undone if the document fails, so it
            // requires the transaction of the validation under way. Without one, the exception
            // goes to the catch block below like any other failure.
            if (!transaction_) throw EQorError(dm_.GetMessageTexte(196));
            // Comes before the query, which reads the certificate numbers back. A past run skips
            // this step and shows the numbers stored with it.
            NumeroterCertificats();
        }
        const auto lignes = ConstructionEtatCertificat(run);
        // The transaction is not ended here or after the preview; on these paths it stays open for
        // the rest of the validation.
        if (lignes.empty()) return TImpression::Aucun;
        auto r = CreerEtatCertificat(lignes, entete, ContexteDocuments());
        return apercevoir(*r, apercu);
    } catch (const std::exception& e) {
        // The numbers given are taken back with the run's transaction.
        if (attente) AnnulerValidation();
        dm_.Log('I', L("LEDRIN : Erreur lors de la construction de l'état de certificat : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.ImprimerEtatCertificat"));
        return TImpression::NonImprime;
    }
}

TImpression TdmValidationPaiements::ImprimerEtatDecompte(const QDateTime& run, const TEntetePage& entete,
                                                         const TApercuValidation& apercu) {
    try {
        const auto lignes = ConstructionEtatDecompte(run);
        bool aImprimer = false;
        // At least one row with a function is needed, because those rows alone make up the detail
        // pages and open the groups. All rows are passed on nevertheless: of three rows with one
        // function, one is printed in detail and all three count in the recapitulation.
        for (const auto& l : lignes) aImprimer = aImprimer || l.avecFonction;
        if (!aImprimer) return TImpression::Aucun;
        auto r = CreerEtatDecompte(lignes, entete, ContexteDocuments());
        return apercevoir(*r, apercu);
    } catch (const std::exception& e) {
        // A failure while reading the rows has already been logged by ConstructionEtatDecompte and
        // gets a second entry here before it goes on to the caller.
        dm_.Log('I', L("LEDRIN : Erreur lors de la construction de l'état de décompte : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.ImprimerEtatDecompte"));
        throw;
    }
}

}  // namespace qor::ledrin::settlement
