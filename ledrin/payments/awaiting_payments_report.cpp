/*
 * Turns the awaiting payments into a printable report in two steps that have to agree.
 * LignesDocument fetches the data of the chosen document and fills a table with finished cells,
 * already blanked or ticked; CreerDocument then lays out the page header, the establishment group,
 * the detail line and the sums over that table. Both take their columns from colonnes(), so the
 * cells of a row must be added in that order, after the two leading ones, ETAB and PATRONYME. The
 * report works on the address of the table, which therefore has to outlive it.
 */
#include "ledrin/payments/awaiting_payments_report.h"

#include "framework/tools.h"
#include "ledrin/payments/report_rules.h"
#include "platform/db/query.h"

namespace qor::ledrin::payments {

using report::Band;
using report::BandKind;

namespace {

// Null becomes an empty string and surrounding blanks go, so the one-letter codes below can be
// compared directly: a padded "O " still equals "O", and a null flag simply fails the comparison.
QString texte(db::Query& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); }
QString coche(bool b) { return b ? QStringLiteral("X") : QString(); }

// One printed column: its heading, the table field it shows, its width and whether it holds an
// amount. `montant` brings the mask and the right alignment, and also keeps the column from being
// drawn as a check box.
struct Colonne {
    QString titre, champ;
    double largeur;
    bool montant;
};

// An unknown or empty code gives an empty text, so the raw code does not reach the paper.
QString motifTexte(const QString& code) {
    if (code == QLatin1String("CO")) return QStringLiteral("Compensation du comptable");
    if (code == QLatin1String("OP")) return QStringLiteral("Opposition");
    if (code == QLatin1String("CA")) return QString::fromUtf8("Cession de créance");
    return QString();
}

// "A modifier", "Modifié", "Cpte modifié" or nothing for an internal payment's payee.
QString etatDestinataire(TdmPaiementsEnAttente& dm, std::int64_t paiement, const QString& ecrcod,
                         const QString& aModifier) {
    if (ecrcod != QLatin1String("MD")) return QString();
    // The answers 1 and 2 win over the flag: a payee already changed says how it was changed,
    // whatever `aModifier` holds. With another answer the flag decides alone, "O" giving "A
    // modifier" and anything else an empty text.
    const int etat = dm.DestAModifier(paiement);
    if (etat == 1) return QString::fromUtf8("Modifié");
    if (etat == 2) return QString::fromUtf8("Cpte modifié");
    return aModifier == QLatin1String("O") ? QStringLiteral("A modifier") : QString();
}

// The one description of the columns: champs() names the table's fields from it, and CreerDocument
// places headings, cells and totals by adding up its widths. A column added, removed or moved here
// needs the same change in the matching addRow of LignesDocument, where cells go by position. The
// widths stay within the 284 given to the page title; the widest document, the internal list, adds
// up to 276.
std::vector<Colonne> colonnes(TDocumentAttente d) {
    const auto L = [](const char* s) { return QString::fromUtf8(s); };
    switch (d) {
        case TDocumentAttente::Globale:
            return {{L("Référence"), "REFERENCE", 40, false},        {L("Bénéficiaire"), "BENEFICIAIRE", 42, false},
                    {L("Montant"), "MONTANT", 26, true},            {L("Compte de liaison"), "LIAISON", 20, false},
                    {L("Destinataire"), "DESTINATAIRE", 42, false}, {L("Compte de paiement"), "PAIEMENT", 20, false},
                    {L("Annulé"), "ANNULE", 14, false},             {L("Dest. à modifier"), "A_MODIFIER", 18, false},
                    {L("Règlt. non auto."), "NON_AUTO", 18, false}, {L("Externe"), "EXTERNE", 14, false},
                    {L("Différé"), "DIFFERE", 14, false}};
        case TDocumentAttente::Internes:
            return {{L("Référence"), "REFERENCE", 36, false},        {L("Bénéficiaire"), "BENEFICIAIRE", 36, false},
                    {L("Montant total"), "TOTAL", 24, true},        {L("Compte de liaison"), "LIAISON", 18, false},
                    {L("Etat destinataire"), "ETAT", 20, false},    {L("Motif"), "MOTIF", 32, false},
                    {L("Destinataire"), "DESTINATAIRE", 36, false}, {L("Montant"), "MONTANT", 24, true},
                    {L("Compte de paiement"), "PAIEMENT", 18, false}, {L("Règlt. non auto."), "NON_AUTO", 18, false},
                    {L("Différé"), "DIFFERE", 14, false}};
        case TDocumentAttente::Externes:
            return {{L("Référence"), "REFERENCE", 50, false},      {L("Montant"), "MONTANT", 28, true},
                    {L("Montant initial"), "INITIAL", 28, true},  {L("Annulé"), "ANNULE", 16, false},
                    {L("Etat Destinataire"), "ETAT", 26, false},  {L("Destinataire"), "DESTINATAIRE", 60, false},
                    {L("Compte de paiement"), "PAIEMENT", 24, false}, {L("Différé"), "DIFFERE", 16, false}};
        case TDocumentAttente::Manuels:
            return {{L("Référence"), "REFERENCE", 46, false},        {L("Bénéficiaire"), "BENEFICIAIRE", 46, false},
                    {L("Montant"), "MONTANT", 28, true},            {L("Compte de liaison"), "LIAISON", 22, false},
                    {L("Destinataire"), "DESTINATAIRE", 46, false}, {L("Compte de paiement"), "PAIEMENT", 22, false},
                    {L("Ordre de paiemt."), "ORDRE", 22, false},    {L("Nb. de pièces"), "PIECES", 20, false},
                    {L("Différé"), "DIFFERE", 16, false}};
        case TDocumentAttente::Ventilation:
            return {{L("Type"), "TYPE", 30, false},               {L("Nombre"), "NOMBRE", 20, false},
                    {L("Virement"), "VIREMENT", 34, true},        {L("Divers"), "DIVERS", 34, true},
                    {L("Non automatisés"), "NON_AUTO", 34, true}, {L("Différés"), "DIFFERES", 34, true},
                    {L("Pour Ordre"), "POUR_ORDRE", 34, true}};
    }
    return {};
}

// The flags' columns print a check box, ticked ("X") on the value given.
bool estCoche(const Colonne& c) {
    static const QStringList drapeaux{QStringLiteral("ANNULE"), QStringLiteral("A_MODIFIER"), QStringLiteral("NON_AUTO"),
                                      QStringLiteral("EXTERNE"), QStringLiteral("DIFFERE"), QStringLiteral("ORDRE")};
    // The amount test is needed because NON_AUTO has two uses: a flag in the global and internal
    // lists, an amount in the ventilation, where a check box would hide the figure.
    return !c.montant && drapeaux.contains(c.champ);
}

QStringList champs(TDocumentAttente d) {
    // These two fields feed the group header and have no column of their own. They shift the rest,
    // so the first entry of colonnes() is field 2 of the table, counting from 0.
    QStringList c{QStringLiteral("ETAB"), QStringLiteral("PATRONYME")};
    for (const auto& k : colonnes(d)) c << k.champ;
    // The global list decides at print time which lines repeat their payment's first line.
    if (d == TDocumentAttente::Globale) c << QStringLiteral("PAIEMENT");
    return c;
}

// Where the payment of the row printing was already printed above on the same page; the first row
// of each page counts as new, so that a payment carried over names itself again.
struct TSuitePaiement {
    const report::TableDataSource* lignes;
    int colonne;
    int page = -1, premier = -1;  // the page being printed and its first row
    // Several columns ask about the same row, so repeated calls must agree: the first call on a
    // page records its row, the next ones find the page unchanged. If a page starts at row 20,
    // that row answers false even when its value equals that of row 19, and row 21 answers true
    // when it equals row 20. Testing r > 0 first keeps r - 1 inside the table.
    bool suite(const report::RenderContext& c) {
        const int r = c.row();
        if (c.pageIndex() != page) {
            page = c.pageIndex();
            premier = r;
        }
        return r > 0 && r != premier && lignes->value(r, colonne) == lignes->value(r - 1, colonne);
    }
};

}  // namespace

// The ventilation is built from the module's figures and returns early; the four lists walk a
// query whose columns are read by position. Those positions change from one query to the next:
// column 6 is the payee in the global and manual lists, the line's amount in the internal one and
// the cancellation flag in the external one.
std::unique_ptr<report::TableDataSource> LignesDocument(TdmPaiementsEnAttente& dm, TDocumentAttente document,
                                                        const QString& etablissement, bool sepa) {
    auto t = std::make_unique<report::TableDataSource>(champs(document));
    const auto M = [](Currency c) { return QVariant::fromValue(c); };
    if (document == TDocumentAttente::Ventilation) {
        for (const auto& v : dm.Ventilation(etablissement)) {
            // Each entry gives three rows under one establishment, whose identifier comes from the
            // internal figures or, when that is empty, from the external ones.
            const QString etab = v.internes.EtablissementId.isEmpty() ? v.externes.EtablissementId : v.internes.EtablissementId;
            t->addRow({etab, QString(), QStringLiteral("Interne"), v.internes.Nombre, M(v.internes.Disquette),
                       M(v.internes.Divers), M(v.internes.NonAutomatise), M(v.internes.Differes), M(v.internes.PourOrdre)});
            // An empty QVariant, here and in the manual row, means the column does not apply; a
            // zero amount would read as a figure.
            t->addRow({etab, QString(), QStringLiteral("Externe"), v.externes.Nombre, M(v.externes.Disquette),
                       M(v.externes.Divers), QVariant(), M(v.externes.Differes), M(v.externes.PourOrdre)});
            t->addRow({etab, QString(), QStringLiteral("Manuel"), v.manuels.Nombre, M(v.manuels.Disquette),
                       M(v.manuels.Divers), QVariant(), M(v.manuels.Differes), M(v.manuels.PourOrdre)});
        }
        return t;
    }
    std::unique_ptr<db::Query> q;
    switch (document) {
        case TDocumentAttente::Globale: q = dm.ImpressionGlobale(etablissement); break;
        case TDocumentAttente::Internes: q = dm.ImpressionPaiementsInternes(etablissement); break;
        case TDocumentAttente::Externes: q = dm.ImpressionPaiementsExternes(etablissement); break;
        default: q = dm.ImpressionPaiementsManuels(etablissement); break;
    }
    // Compared with the row just before and no further, so the lines of one payment have to follow
    // each other in the query: ids 7, 7, 9 give false, true, false. The start value -1 lets the
    // first row open a payment.
    std::int64_t precedent = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t id = q->Fields(0).AsLargeInt();
        // The later lines of one payment leave what they share with the first blank.
        const bool suite = id == precedent;
        precedent = id;
        const QString etab = texte(*q, 1), patronyme = texte(*q, 2);
        switch (document) {
            case TDocumentAttente::Globale: {
                // DestAModifier stands last in the condition so that it is called just for
                // internal lines of code MD flagged "O". Its answer must be 0 for the tick: a
                // payee already changed (1 or 2) no longer gets one.
                const bool interne = texte(*q, 7) == QLatin1String("I");
                const bool aModifier = interne && texte(*q, 9) == QLatin1String("MD") &&
                                       texte(*q, 8) == QLatin1String("O") && dm.DestAModifier(id) == 0;
                t->addRow({etab, patronyme, texte(*q, 3), texte(*q, 4), M(q->Fields(5).AsCurrency()), texte(*q, 15),
                           texte(*q, 6), texte(*q, 14), coche(texte(*q, 12) == QLatin1String("O")), coche(aModifier),
                           coche(texte(*q, 13) == QLatin1String("N")), coche(texte(*q, 7) == QLatin1String("E")),
                           coche(texte(*q, 11) == QLatin1String("O")), QString::number(id)});
                break;
            }
            case TDocumentAttente::Internes: {
                const QString etat = etatDestinataire(dm, id, texte(*q, 9), texte(*q, 8));
                // The state is recognised by its printed wording, so these two texts must stay
                // identical to those of etatDestinataire. The reason is printed for a payee
                // already changed; "A modifier" leaves it blank.
                const bool modifie = etat == QString::fromUtf8("Modifié") || etat == QString::fromUtf8("Cpte modifié");
                // TOTAL belongs to the payment and is fetched on its first line, MONTANT to the
                // line. A payment of 100 in lines of 60 and 40 prints 100 then a blank under the
                // total, and 60 then 40 under the amount, which is why the sums can run on
                // MONTANT.
                t->addRow({etab, patronyme, suite ? QString() : texte(*q, 3), suite ? QString() : texte(*q, 4),
                           suite ? QVariant() : M(dm.MontantPaiement(id)), suite ? QString() : texte(*q, 14), etat,
                           modifie ? motifTexte(texte(*q, 10)) : QString(), texte(*q, 7), M(q->Fields(6).AsCurrency()),
                           texte(*q, 13), coche(texte(*q, 12) == QLatin1String("N")),
                           coche(texte(*q, 11) == QLatin1String("O"))});
                break;
            }
            case TDocumentAttente::Externes: {
                const bool annule = texte(*q, 6) == QLatin1String("O");
                const Currency montant = annule ? Currency() : q->Fields(4).AsCurrency();
                const Currency initial = q->Fields(5).AsCurrency();
                // Chooses which pair of accounts is compared: columns 12 and 13 when the
                // installation's setting and the row's own flag both say SEPA, columns 9 and 10
                // otherwise. The flag in column 7 is tested first, so a changed payee reads
                // "Modifié" even if the accounts differ too.
                const bool iban = sepa && texte(*q, 14) == QLatin1String("O");
                QString etat;
                if (texte(*q, 7) == QLatin1String("O"))
                    etat = QString::fromUtf8("Modifié");
                else if (iban ? texte(*q, 12) != texte(*q, 13) : texte(*q, 9) != texte(*q, 10))
                    etat = QString::fromUtf8("Cpte modifié");
                // The initial amount is shown for a cancelled payment or when it differs from the
                // current one as formatted text. 100 brought down to 80 prints 80 and 100; 100
                // left unchanged prints 100 and a blank.
                t->addRow({etab, patronyme, texte(*q, 3), M(montant),
                           annule || MontantToStr(initial) != MontantToStr(montant) ? M(initial) : QVariant(),
                           coche(annule), etat, texte(*q, 8), texte(*q, 11), coche(texte(*q, 15) == QLatin1String("O"))});
                break;
            }
            default:
                // The pay order tick is worked out by the module from column 11, not read from a
                // flag. A null number of pieces becomes 0, so the column that CreerDocument sums
                // holds a number on each row.
                t->addRow({etab, patronyme, texte(*q, 3), texte(*q, 4), M(q->Fields(5).AsCurrency()), texte(*q, 10),
                           texte(*q, 6), texte(*q, 9), coche(dm.DonneLieuAOrdrePaiement(q->Fields(11).AsLargeInt())),
                           q->Fields(7).IsNull() ? 0 : q->Fields(7).AsInteger(), coche(texte(*q, 8) == QLatin1String("O"))});
                break;
        }
    }
    return t;
}

std::unique_ptr<report::Report> CreerDocument(TDocumentAttente document, const report::TableDataSource& lignes,
                                              const TEntetePage& entete) {
    // Indexed by the value of the enum, so the titles must keep the order of TDocumentAttente, 0
    // to 4, and a new document needs its title here.
    static const char* const titres[] = {"PAIEMENTS EN ATTENTE DE VALIDATION",
                                         "PAIEMENTS INTERNES EN ATTENTE DE VALIDATION",
                                         "PAIEMENTS EXTERNES EN ATTENTE DE VALIDATION",
                                         "PAIEMENTS MANUELS EN ATTENTE DE VALIDATION",
                                         "VENTILATION DES PAIEMENTS EN ATTENTE DE VALIDATION"};
    const bool ventilation = document == TDocumentAttente::Ventilation;
    auto r = std::make_unique<report::Report>();
    r->setTitle(ventilation ? QString::fromUtf8("Aperçu/Impression de la ventilation des paiements en attente")
                            : QString::fromUtf8("Aperçu/Impression des paiements en attente"));
    r->setDocumentName(QStringLiteral("Paiements en attente"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    constexpr double largeur = 284;
    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QString::fromUtf8("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(230, 0, 54, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4));
    tete.addText(entete.Etablissement(), QRectF(31, 5, 150, 4));
    tete.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(230, 5, 54, 4));
    tete.addText(QString::fromUtf8("Page n°"), QRectF(230, 10, 14, 4));
    tete.addSystem(report::SystemValue::PageNumber, QRectF(244, 10, 20, 4));
    auto& titre = tete.addText(QString::fromUtf8(titres[static_cast<int>(document)]), QRectF(0, 16, largeur, 6));
    titre.setAlignment(Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(11);
    tete.setHeight(24);
    const auto cols = colonnes(document);
    auto& groupe = r->addGroup(QStringLiteral("ETAB"), QStringLiteral("ETAB"));
    Band& gh = groupe.header();
    gh.addText(ventilation ? QStringLiteral("Etablissement") : QString::fromUtf8("Etablissement n° "), QRectF(0, 0, 30, 4.5))
        .setBold(true);
    gh.addField(QStringLiteral("ETAB"), QRectF(30, 0, 20, 4.5)).setBold(true);
    if (!ventilation) gh.addField(QStringLiteral("PATRONYME"), QRectF(51, 0, 120, 4.5)).setBold(true);
    // The ventilation's titles sit under two headings: the transfers (type, count, file, other) and
    // the payments set apart (not automated, deferred, pour ordre).
    const double hautTitres = ventilation ? 10 : 5;
    if (ventilation) {
        double gauche = 0, milieu = 0;
        // `milieu` receives the first four columns and `gauche` the last three: 30 + 20 + 34 + 34
        // = 118 and 3 x 34 = 102. The second heading thus starts at 118 and ends at 220, the right
        // edge of the table.
        for (std::size_t i = 0; i < cols.size(); ++i) (i < 4 ? milieu : gauche) += cols[i].largeur;
        auto& v = gh.addText(QStringLiteral("Virements"), QRectF(0, 5, milieu, 5));
        auto& p = gh.addText(QStringLiteral("Paiements"), QRectF(milieu, 5, gauche, 5));
        for (auto* t : {&v, &p}) {
            t->setBold(true);
            t->setAlignment(Qt::AlignHCenter);
            t->setFrame(report::Frame::all());
        }
    }
    double x = 0;
    Band& ligne = r->addBand(BandKind::Detail);
    // One state for the three computed columns, held by shared_ptr because their functions run at
    // rendering, after this method has returned. It stays null for the other documents, which then
    // print these columns as plain fields or check boxes.
    std::shared_ptr<TSuitePaiement> suite;
    if (document == TDocumentAttente::Globale)
        suite = std::make_shared<TSuitePaiement>(TSuitePaiement{&lignes, static_cast<int>(champs(document).indexOf(QStringLiteral("PAIEMENT")))});
    for (const auto& c : cols) {
        auto& t = gh.addText(c.titre, QRectF(x, hautTitres, c.largeur, 7));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setWordWrap(true);  // "Compte de paiement" and its like take two lines in their narrow columns
        const QRectF place(x + 0.5, 0, c.largeur - 1, 4.5);
        // x moves on before the branches below, which is why the check box goes back by c.largeur
        // while `place` was computed beforehand. After the loop x is the full width of the table,
        // used for the rules.
        x += c.largeur;
        // A payment's later lines leave its reference, beneficiary and liaison account blank.
        if (suite && (c.champ == QLatin1String("REFERENCE") || c.champ == QLatin1String("BENEFICIAIRE") ||
                      c.champ == QLatin1String("LIAISON"))) {
            ligne.addComputed([suite, champ = c.champ](const report::RenderContext& ctx) -> report::ComputedValue {
                return suite->suite(ctx) ? QString() : ctx.text(champ);
            }, place);
            continue;
        }
        if (estCoche(c)) {
            CaseACocher(ligne, c.champ, x - c.largeur, c.largeur);
            continue;
        }
        auto& f = ligne.addField(c.champ, place, c.montant ? masque : QString());
        if (c.montant) f.setAlignment(Qt::AlignRight);
    }
    // The titles are 7 high from hautTitres, so 8 leaves a gap of 1 before the rows: 13 in all for
    // the lists, 18 for the ventilation.
    gh.setHeight(hautTitres + 8);
    ligne.setHeight(5);
    // The lists rule the 21st row of each page, where the paper forms expect it.
    if (!ventilation) RegleApresLignesDeLaPage(ligne, x, 20);
    // The sums: the amount (the line's in the internal list) and the pieces; every amount of the
    // ventilation and its count.
    QStringList sommes;
    if (ventilation)
        sommes = {QStringLiteral("NOMBRE"), QStringLiteral("VIREMENT"), QStringLiteral("DIVERS"),
                  QStringLiteral("NON_AUTO"), QStringLiteral("DIFFERES"), QStringLiteral("POUR_ORDRE")};
    else
        sommes << QStringLiteral("MONTANT");
    if (document == TDocumentAttente::Manuels) sommes << QStringLiteral("PIECES");
    Band& pied = groupe.footer();
    Band& resume = r->addBand(BandKind::Summary);
    if (!ventilation) {
        pied.addText(QStringLiteral("Total "), QRectF(0, 1, 12, 4.5)).setBold(true);
        pied.addField(QStringLiteral("ETAB"), QRectF(12, 1, 24, 4.5)).setBold(true);
    }
    resume.addText(ventilation ? QStringLiteral("Totaux") : QString::fromUtf8("Total général"), QRectF(0, 1, 30, 4.5))
        .setBold(true);
    for (const QString& s : sommes) {
        // Finds the left edge of the summed column by adding the widths before it, so a total
        // stands under its own figures. For PIECES that is 46 + 46 + 28 + 22 + 46 + 22 + 22 = 232,
        // and the total goes at 232.5 with a width of 19.
        double gauche = 0;
        const Colonne* col = nullptr;
        for (const auto& c : cols) {
            if (c.champ == s) {
                col = &c;
                break;
            }
            gauche += c.largeur;
        }
        if (!col) continue;
        const bool entier = s == QLatin1String("NOMBRE") || s == QLatin1String("PIECES");
        const QString fmt = entier ? QStringLiteral("0") : masque;
        if (!ventilation) {
            // Two sums run on the same field: "g_" starts again with each establishment and prints
            // in its footer, "t_" has no reset and gives the grand total in the summary.
            r->addSum(QStringLiteral("g_") + s, s).resetOnGroup(QStringLiteral("ETAB"));
            pied.addVariable(QStringLiteral("g_") + s, report::VariableView::Current,
                             QRectF(gauche + 0.5, 1, col->largeur - 1, 4.5), fmt)
                .setAlignment(Qt::AlignRight);
        }
        r->addSum(QStringLiteral("t_") + s, s);
        resume.addVariable(QStringLiteral("t_") + s, report::VariableView::Current,
                           QRectF(gauche + 0.5, 1, col->largeur - 1, 4.5), fmt)
            .setAlignment(Qt::AlignRight);
    }
    pied.addLine(QLineF(0, 0.5, x, 0.5));
    // The ventilation has no total per establishment, so its footer shrinks to the height of the
    // rule.
    pied.setHeight(ventilation ? 1 : 7);
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    resume.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::payments
