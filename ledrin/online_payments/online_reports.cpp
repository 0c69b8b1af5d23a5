/*
 * Turns online payment data into printable lists in two steps: a Preparer function flattens
 * records or query rows into a TableDataSource, and the matching Editer function lays out a
 * landscape report over that table. The two halves meet only through column names written as
 * strings, so renaming a column means changing both. The report receives the address of the table
 * and does not own it, so the caller must keep the table alive while the report uses it. Amounts
 * stay typed in the table and get their display mask in the layout, which also lets the report sum
 * them.
 */
#include "ledrin/online_payments/online_reports.h"

#include "framework/main_data_module.h"
#include "ledrin/online_payments/pending_receipts.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::online_payments {

using report::Band;
using report::BandKind;

// Values follow the order of the column list, since addRow takes them by position. The date
// becomes text here, with hours and minutes, while the amount stays a Currency inside a QVariant
// so that the report can mask and total it.
std::unique_ptr<report::TableDataSource> PreparerEncaissementsRecus(const TdmAssistRecepEncTP& dm) {
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"ETAB", "ENC_ID", "DATE_ENC", "MONTANT", "TIREUR", "NUM_CREANCE", "OBJET"});
    for (const EncaissementTP& e : dm.Encaissements())
        t->addRow({e.etab, e.encId, e.dateEnc.toString(QStringLiteral("dd/MM/yyyy HH:mm")), QVariant::fromValue(e.montant),
                   e.tireur, e.numCreance, e.objet});
    return t;
}

// The column widths add up to 284, which fits the 284.3 mm left on a 297 mm wide A4 landscape page
// after two margins of 6.35. Widening one column therefore means narrowing another.
std::unique_ptr<report::Report> EditerEncaissementsRecus(const report::TableDataSource& lignes, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(QStringLiteral("Reception encaissements télépaiements"));
    r->setTitle(QStringLiteral("Aperçu/Impression des encaissements de télépaiement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    AjouterEntetePage(*r, entete,
                      QStringLiteral("LISTE DES ENCAISSEMENTS DU TELEPAIEMENT RECEPTIONNES au ") + entete.DateTravailTexte(),
                      QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // The heading may impose an amount mask; when it is empty the common edition mask is used. The
    // same mask serves the detail column and the total, so both print alike.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    // One table describes each column once and drives both its title and its detail field, which
    // keeps the two bands aligned. The flag marks amounts, which get the mask and right alignment.
    struct Colonne {
        const char* titre;
        const char* champ;
        double w;
        bool montant;
    };
    const Colonne cols[] = {{"Etablissement", "ETAB", 25, false}, {"Numéro", "ENC_ID", 20, false},
                            {"Date", "DATE_ENC", 30, false},      {"Montant", "MONTANT", 28, true},
                            {"Partie versante", "TIREUR", 62, false}, {"Créance", "NUM_CREANCE", 40, false},
                            {"Objet", "OBJET", 79, false}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0, xMontant = 0;
    for (const Colonne& c : cols) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(x, 0, c.w, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        // The field is inset by 0.5 on each side of its title frame, so a column of width 28 gives
        // a field of 27 and text doesn't touch the neighbouring column.
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(x + 0.5, 0, c.w - 1, 4.5),
                                 c.montant ? masque : QString());
        if (c.montant) {
            f.setAlignment(Qt::AlignRight);
            // Kept so the total can sit under its column. The three columns before it measure 25,
            // 20 and 30, so it is 75 here. With a second amount column this would hold the
            // position of the last one.
            xMontant = x;
        }
        x += c.w;
    }
    titres.setHeight(6);
    ligne.setHeight(5);
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& resume = r->addBand(BandKind::Summary);
    // After the loop x is the sum of the widths, so the rule spans the whole table.
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    resume.addText(QStringLiteral("Total général"), QRectF(0, 1.5, 40, 4.5)).setBold(true);
    // Same offset and width as the amount field above, 75.5 and 28 - 1 = 27, so the total's digits
    // line up with the column. The width is written by hand and must follow a change of the
    // column's.
    resume.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(xMontant + 0.5, 1.5, 27, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(7);
    return r;
}

// Both dates are included in the period, as BETWEEN keeps its bounds. The choice of order only
// selects one of two fixed ORDER BY endings; the establishment and the dates are bound as
// parameters.
std::unique_ptr<report::TableDataSource> PreparerListeEncaissements(TdmMain& dm, const QString& etablissement,
                                                                    const QDate& debut, const QDate& fin, bool parTireur) {
    // The loop below reads the result by position, from 0 for the receipt identifier to 11 for its
    // state, so inserting a column in the middle of this SELECT shifts the indexes used there. The
    // LEFT JOINs keep a receipt whose account, lines or receivable are missing, with nulls in
    // those columns.
    auto q = db::OpenStatement(
        dm.MyConnection(),
        QStringLiteral("SELECT R.ENCAISSEMENT_TP_ID, R.NUMERO, R.TIREUR, R.DATE_SAISIE, R.MONTANT, G.NUMERO AS COMPTE_PAIEMENT, "
                       "C.NUMERO AS NUMCREANCE, C.TRIMESTRE_ID AS TRIM, GL.NUMERO AS COMPTE_LIAISON, L.MONTANT AS MONTANTLIGNE, "
                       "L.REFERENCE, R.ETAT FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS E ON E.ETAB_ID = R.ETAB_ID "
                       "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = R.COMPTE_CG_ID "
                       "LEFT JOIN LIGNES_ENCAISSEMENTS L ON L.ENCAISSEMENT_TP_ID = R.ENCAISSEMENT_TP_ID "
                       "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID LEFT JOIN COMPTES_CG GL ON GL.COMPTE_CG_ID = "
                       "L.COMPTE_CG_ID WHERE E.ETABLISSEMENT_ID = :E AND R.DATE_VALIDATION IS NULL AND R.DATE_SAISIE "
                       "BETWEEN :D AND :F ORDER BY ") +
            (parTireur ? QStringLiteral("R.TIREUR, R.NUMERO, L.LIGNE_ENCAISSEMENT_ID")
                       : QStringLiteral("R.NUMERO, L.LIGNE_ENCAISSEMENT_ID")),
        {{QStringLiteral("E"), etablissement}, {QStringLiteral("D"), debut}, {QStringLiteral("F"), fin}});
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"RECU", "NUMERO", "DATE_SAISIE", "MONTANT", "COMPTE_PAIEMENT", "TIREUR", "NUMCREANCE", "TRIM",
                    "COMPTE_LIAISON", "MONTANTLIGNE", "REFERENCE", "ETAT", "MONTANT_RECU"});
    // The first line of a receipt is found by comparing with the previous row only, so the rows of
    // one receipt must be adjacent. The ORDER BY provides this by sorting on the receipt number
    // before the line. The initial -1 stands for "no previous receipt".
    std::int64_t precedent = -1;
    const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString(); };
    for (; !q->Eof(); q->Next()) {
        const std::int64_t id = q->Fields(0).AsLargeInt();
        const bool premiere = id != precedent;  // a receipt's own columns print, and count, on its first line
        precedent = id;
        const Currency montant = q->Fields(4).AsCurrency();
        // A receipt of 100 with lines of 60 and 40 gives two rows: MONTANT is 100 then blank,
        // MONTANTLIGNE is 60 then 40, and MONTANT_RECU is 100 then 0. The last column is not
        // printed; it exists so that a plain sum yields 100 and not 200. A null line amount stays
        // blank and is not shown as zero.
        t->addRow({QString::number(id), premiere ? texte(1) : QString(),
                   premiere ? TexteDateExercice(q->Fields(3).AsDate()) : QString(),
                   premiere ? QVariant::fromValue(montant) : QVariant(), premiere ? texte(5) : QString(),
                   premiere ? texte(2) : QString(), texte(6), texte(7), texte(8),
                   q->Fields(9).IsNull() ? QVariant() : QVariant::fromValue(q->Fields(9).AsCurrency()), texte(10),
                   premiere ? LibelleEtat(texte(11)) : QString(), QVariant::fromValue(premiere ? montant : Currency())});
    }
    return t;
}

// The establishment is printed exactly as passed and is not checked against the rows, so the
// caller must give the one used to prepare the table.
std::unique_ptr<report::Report> EditerListeEncaissements(const report::TableDataSource& lignes, const TEntetePage& entete,
                                                         const QString& etablissement) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(QStringLiteral("Encaissements télépaiement en attente"));
    r->setTitle(QStringLiteral("Aperçu/Impression des encaissements de télépaiement en attente"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    Band& entetePage = AjouterEntetePage(*r, entete, QStringLiteral("LISTES DES ENCAISSEMENTS DE TELEPAIEMENT EN ATTENTE"),
                                         QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // The text goes at the current bottom of the page heading, and the band is then enlarged by 5
    // to hold it. The height has to be read for the position before it is changed.
    entetePage.addText(QStringLiteral("Etablissement :    ") + etablissement, QRectF(0, entetePage.height(), 150, 4.5));
    entetePage.setHeight(entetePage.height() + 5);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    struct Colonne {
        const char* titre;
        const char* champ;
        double w;
        bool montant;
    };
    const Colonne cols[] = {{"Num.", "NUMERO", 14, false},         {"Date", "DATE_SAISIE", 20, false},
                            {"Montant Total", "MONTANT", 24, true}, {"Compte de paiement", "COMPTE_PAIEMENT", 22, false},
                            {"Partie versante", "TIREUR", 44, false}, {"Numéro de creance", "NUMCREANCE", 30, false},
                            {"Trim.", "TRIM", 10, false},          {"Compte de Liaison", "COMPTE_LIAISON", 22, false},
                            {"Montant", "MONTANTLIGNE", 24, true},  {"Référence", "REFERENCE", 50, false},
                            {"Etat", "ETAT", 20, false}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0, xMontant = 0;
    for (const Colonne& c : cols) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(x, 0, c.w, 8));
        t.setWordWrap(true);
        t.setBold(true);
        t.setFrame(report::Frame::all());
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(x + 0.5, 0, c.w - 1, 4.5), c.montant ? masque : QString());
        if (c.montant) f.setAlignment(Qt::AlignRight);
        // Two columns carry the amount flag here, the receipt's and the line's, so the position
        // for the total is chosen by field name. It is 14 + 20 = 34, under the receipt amount.
        if (QLatin1String(c.champ) == QLatin1String("MONTANT")) xMontant = x;
        x += c.w;
    }
    titres.setHeight(9);
    ligne.setHeight(5);
    // Sums the hidden column that is zero on a receipt's further lines, although the result prints
    // under MONTANT.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT_RECU"));
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    resume.addText(QStringLiteral("Total général"), QRectF(0, 1.5, 30, 4.5)).setBold(true);
    resume.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(xMontant + 0.5, 1.5, 23, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(7);
    return r;
}

// Rows keep the order in which Creances returns them; nothing is sorted here, although the report
// groups on establishment and account.
std::unique_ptr<report::TableDataSource> PreparerListeCreances(TdmCreancesTP& dm, const QString& etablissement) {
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"ETABLISSEMENT", "NUMEROCOMPTE", "ORIGINE", "NUMERO", "NUMERO_ELEVE", "ANNEE", "CONSTATATION",
                    "MONTANT_TOTAL", "REFERENCE", "DEBITEUR", "OBJET", "DATE_TRIM", "LIMITE", "MONTANT_RESTE", "PRELEV"});
    for (const CreanceTP& c : dm.Creances(etablissement)) {
        const int annee = dm.AnneeScolaireCreance(c);
        // The first value joins identifier and name because it serves both as group key and as
        // printed heading. A school year of 0 means unknown and prints blank, as does an absent
        // constatation. The term is appended to the date only when present, for instance " T2".
        // The last column shows "O" or "N" for the answer of CreanceSoumisePrelev.
        t->addRow({c.etablissementId + QStringLiteral(" ") + c.patronyme, c.numeroCompte, c.origine, c.numero, c.numeroEleve,
                   annee == 0 ? QString() : QString::number(annee),
                   c.constatation ? QString::number(*c.constatation) : QString(), QVariant::fromValue(c.montantTotal),
                   c.reference, c.debiteur, c.objet,
                   TexteDateExercice(c.dateCreance) + (c.trimestre ? QStringLiteral(" T%1").arg(*c.trimestre) : QString()),
                   TexteDateExercice(c.limite), QVariant::fromValue(c.montantReste),
                   dm.CreanceSoumisePrelev(c.etablissementId, c.fraisScolaires(), c.creanceId) ? QStringLiteral("O")
                                                                                             : QStringLiteral("N")});
    }
    return t;
}

// Fourteen columns need 276 of the width, hence a font of 7 where the other two lists use 8.
std::unique_ptr<report::Report> EditerListeCreances(const report::TableDataSource& lignes, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(QStringLiteral("Creances avant transfert télépaiement"));
    r->setTitle(QStringLiteral("Aperçu/Impression des créances par régisseur"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    AjouterEntetePage(*r, entete, QStringLiteral("CREANCES DU TELEPAIEMENT"), QStringLiteral("Exercice "),
                      TStyleEntete::AcademieDe);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    struct Colonne {
        const char* titre;
        const char* champ;
        double w;
        bool montant;
    };
    const Colonne cols[] = {{"Compte de liaison", "NUMEROCOMPTE", 18, false},
                            {"Orig.", "ORIGINE", 8, false},
                            {"Numéro de creance", "NUMERO", 24, false},
                            {"Identif. élève", "NUMERO_ELEVE", 14, false},
                            {"Année Scol", "ANNEE", 12, false},
                            {"N° Const", "CONSTATATION", 12, false},
                            {"Montant global de la créance", "MONTANT_TOTAL", 22, true},
                            {"Référence", "REFERENCE", 34, false},
                            {"Responsable", "DEBITEUR", 34, false},
                            {"Nature", "OBJET", 26, false},
                            {"Date Trim", "DATE_TRIM", 22, false},
                            {"Date limite", "LIMITE", 18, false},
                            {"Reste à réaliser", "MONTANT_RESTE", 22, true},
                            {"Prelev", "PRELEV", 10, false}};
    double x = 0, xTotal = 0, xReste = 0;
    // The establishment group is added before the account group, which makes it the outer one. The
    // names given here are the ones the sums below use to reset, so they must stay identical.
    report::Group& etab = r->addGroup(QStringLiteral("etab"), QStringLiteral("ETABLISSEMENT"));
    report::Group& compte = r->addGroup(QStringLiteral("compte"), QStringLiteral("NUMEROCOMPTE"));
    etab.header().addText(QStringLiteral("Etablissement"), QRectF(0, 0, 25, 4.5)).setBold(true);
    etab.header().addField(QStringLiteral("ETABLISSEMENT"), QRectF(26, 0, 150, 4.5));
    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // Titles are placed in the establishment header, not in a column header band, so they come
        // again with each establishment. They start at 5 to leave room for the name above and end
        // at 13, inside the header height of 14 set after the loop.
        auto& t = etab.header().addText(QString::fromUtf8(c.titre), QRectF(x, 5, c.w, 8));
        t.setWordWrap(true);
        t.setBold(true);
        t.setFrame(report::Frame::all());
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(x + 0.5, 0, c.w - 1, 4.5), c.montant ? masque : QString());
        if (c.montant) f.setAlignment(Qt::AlignRight);
        if (QLatin1String(c.champ) == QLatin1String("MONTANT_TOTAL")) xTotal = x;
        if (QLatin1String(c.champ) == QLatin1String("MONTANT_RESTE")) xReste = x;
        x += c.w;
    }
    etab.header().setHeight(14);
    ligne.setHeight(5);
    // Lays out one total line, shared by both group footers and the final summary. It captures the
    // column positions by reference, so it has to be called after the loop that computes them. The
    // suffix must match a pair of sums declared below: "_etab" reads total_etab and reste_etab. An
    // empty label field leaves out the group's value, as for the general total.
    const auto totaux = [&](Band& b, const QString& libelle, const QString& champLibelle, const QString& suffixe) {
        b.addLine(QLineF(0, 0.5, x, 0.5));
        b.addText(libelle, QRectF(0, 1.5, 40, 4.5)).setBold(true);
        if (!champLibelle.isEmpty()) b.addField(champLibelle, QRectF(41, 1.5, 60, 4.5));
        b.addVariable(QStringLiteral("total") + suffixe, report::VariableView::Current, QRectF(xTotal + 0.5, 1.5, 21, 4.5),
                      masque)
            .setAlignment(Qt::AlignRight);
        b.addVariable(QStringLiteral("reste") + suffixe, report::VariableView::Current, QRectF(xReste + 0.5, 1.5, 21, 4.5),
                      masque)
            .setAlignment(Qt::AlignRight);
        b.setHeight(7);
    };
    // The same two columns are summed at three levels. The suffixed sums restart with their group,
    // while the pair without suffix has no reset and runs to the end of the report.
    r->addSum(QStringLiteral("total_etab"), QStringLiteral("MONTANT_TOTAL")).resetOnGroup(QStringLiteral("etab"));
    r->addSum(QStringLiteral("reste_etab"), QStringLiteral("MONTANT_RESTE")).resetOnGroup(QStringLiteral("etab"));
    r->addSum(QStringLiteral("total_compte"), QStringLiteral("MONTANT_TOTAL")).resetOnGroup(QStringLiteral("compte"));
    r->addSum(QStringLiteral("reste_compte"), QStringLiteral("MONTANT_RESTE")).resetOnGroup(QStringLiteral("compte"));
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT_TOTAL"));
    r->addSum(QStringLiteral("reste"), QStringLiteral("MONTANT_RESTE"));
    totaux(compte.footer(), QStringLiteral("Total compte de liaison"), QStringLiteral("NUMEROCOMPTE"), QStringLiteral("_compte"));
    totaux(etab.footer(), QStringLiteral("Total établissement"), QStringLiteral("ETABLISSEMENT"), QStringLiteral("_etab"));
    totaux(r->addBand(BandKind::Summary), QStringLiteral("Total général"), QString(), QString());
    return r;
}

}  // namespace qor::ledrin::online_payments
