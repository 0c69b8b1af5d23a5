/*
 * Turns a built situation into rows of texts and amounts, then writes them as XML or as a dBase
 * table. Both writers go through LignesExtraction, so the same texts and available credits reach
 * the two formats; they differ in how an amount, an absent credit and the reversal mark are
 * written. The rows must come in the situation's order, because an available credit depends on a
 * carry from the rows before it. A std::exception ends in a message to the user and a result code
 * telling the caller how far the work got.
 */
#include "pilvo/expense_situation/situation_extraction.h"

#include <memory>

#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"

namespace qor::pilvo::expense_situation {

namespace {

const QString kSucces = QStringLiteral("La situation des dépenses engagées a été extraite avec succès.");
const QString kImpossible = QStringLiteral("Création du fichier impossible. Extraction non effectuée");
const QString kDisque = QStringLiteral("Espace disque insuffisant");

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// The dBase columns, in the file's order.
struct Champ {
    const char* nom;
    char type;
    int largeur, decimales;
};
// The dBase writer fills these columns by index, from 0 to 13, and repeats the text widths when it
// cuts the values, so moving or resizing a column means changing those calls too.
constexpr Champ kChamps[] = {{"ETAB.", 'C', 8, 0},       {"EXERCICE", 'N', 15, 0}, {"SERVICE", 'C', 49, 0},
                             {"DOMAINE", 'C', 49, 0},    {"ACTIVITE", 'C', 52, 0}, {"COMPTE", 'C', 43, 0},
                             {"BUDGET", 'N', 15, 3},     {"CH.BRUTES", 'N', 15, 3}, {"REVERST", 'N', 15, 3},
                             {"CH.NETTES", 'N', 15, 3},  {"ENGAGT", 'N', 15, 3},   {"LIQUID", 'N', 15, 3},
                             {"DISPONIBLE", 'N', 15, 3}, {"EXTOURNE", 'C', 1, 0}};

// Indexed by Montant from mBudgetise (0) to mLiquidations (5); the available credit can be absent
// and is written apart.
const char* const kElements[] = {"CREDITS_OUVERTS", "CHARGES_BRUTES", "REVERSEMENTS", "CHARGES_NETTES",
                                 "ENGAGEMENTS_EN_COURS", "LIQUIDATIONS_EXERCICE"};

bool vide(const QString& s) { return s.trimmed().isEmpty(); }

// A text column takes what fits its width.
QString colonne(const QString& texte, int largeur) { return texte.left(largeur); }

}  // namespace

QString TexteMontantExtraction(Currency c) {
    QString t = c.toString(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), programNumberFormat().decimalSeparator);
}

std::vector<LigneExtraite> LignesExtraction(const Situation& s) {
    const OptionsSituation& o = s.options;
    const bool parActivite = o.presentation == Presentation::Activite;
    const bool parDomaine = o.presentation == Presentation::Domaine;
    std::vector<LigneExtraite> out;
    Currency report;
    QString ligneReport;
    for (const LigneSituation& l : s.lignes) {
        LigneExtraite e;
        e.service = l.slib;
        // The domain stays blank when the rows are not split by it, that is by activity without
        // the second level or with accounts only; the activity follows the mirrored rule.
        if (!((parActivite && !o.avecDomaine) || o.comptesUniquement) && !l.dcode.isEmpty())
            e.domaine = l.dcode + QLatin1Char(' ') + l.domaineLibelle;
        if (!((parDomaine && !o.avecActivite) || o.comptesUniquement) && !l.acode.isEmpty())
            e.activite = l.acode + QLatin1Char(' ') + l.activiteLibelle;
        e.compte = l.clib;
        e.montants = l.montants;
        e.extourne = l.sextourne;
        // What an account recorded reaches only the part without account of its own budget line.
        const QString ligne = l.sextourne + QLatin1Char('\x1f') + l.scode + QLatin1Char('\x1f') + l.dcode +
                              QLatin1Char('\x1f') + l.acode;
        // The separators keep neighbouring codes from running together ("A" + "BC" against "AB" +
        // "C"), and make the key non-empty, so the first row always starts a fresh carry.
        if (ligne != ligneReport) {
            report = Currency();
            ligneReport = ligne;
        }
        const bool avecCompte = l.compte != QLatin1String("NULL") && !vide(l.compte);
        if (avecCompte) {
            // With 200 gross, 50 reversed and 30 liquidated, an account adds -200 + 50 - 30 =
            // -180; a following part without account whose own figure is 1000 then shows 820.
            report += -l.montants[mChargesBrutes] + l.montants[mReversements] - l.montants[mLiquidations];
        }
        if (!l.clib.isEmpty() && !vide(l.clib)) {
            e.disponible.reset();
        } else {
            e.disponible = l.montants[mDisponible] + report;
            // Cleared once used, so that a second row of the same budget line would not deduct the
            // same accounts again.
            report = Currency();
        }
        out.push_back(std::move(e));
    }
    return out;
}

ResultatExtraction ExtractionDepensesExecute(TdmMain& dm, const Situation& s, const QString& etablissement,
                                             int exercice, const QString& fichier) {
    try {
        ExtractionDocument document(ExtractionEnvelope::ForModule(QStringLiteral("PILVO"), etablissement, exercice),
                                    QStringLiteral("SITUATION DES DEPENSES ENGAGEES"),
                                    QStringLiteral("DEPENSES_ENGAGES"));
        // The rows are computed inside the try, so a failure there is reported like a failed
        // write, and Save is reached only once every row is in.
        for (const LigneExtraite& l : LignesExtraction(s)) {
            ExtractionElement d = document.List().Add(QStringLiteral("DEPENSE"));
            d.AddText(QStringLiteral("SERVICE"), l.service);
            d.AddText(QStringLiteral("DOMAINE"), l.domaine);
            d.AddText(QStringLiteral("ACTIVITE"), l.activite);
            d.AddText(QStringLiteral("COMPTE"), l.compte);
            for (int i = 0; i < 6; ++i)
                d.AddText(QString::fromLatin1(kElements[i]), TexteMontantExtraction(l.montants[static_cast<size_t>(i)]));
            // An empty text, not "0", keeps an account's row distinct from a line whose credit is
            // used up.
            d.AddText(QStringLiteral("DISPONIBLE"), l.disponible ? TexteMontantExtraction(*l.disponible) : QString());
            d.AddText(QStringLiteral("EXTOURNE"),
                      l.extourne == QLatin1String("N") ? QStringLiteral("Non") : QStringLiteral("Oui"));
        }
        document.Save(fichier);
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // The failure is recognised by its exact text alone: this message gives the disk-space
        // notice without a log entry, any other is logged. Rewording it where it is thrown would
        // change the branch.
        if (texte == QStringLiteral("Erreur d'écriture dans le flux")) {
            avertir(kDisque);
        } else {
            avertir(kImpossible);
            dm.Log('W', QStringLiteral("PILVO : ") + texte,
                   QStringLiteral("TfrmSituationDepensesEngagees.ExtractionDepensesExecute"));
        }
        return ResultatExtraction::Echouee;
    }
    MessageDlgQOR(kSucces, mtInformation, mbOKOnly, 0);
    return ResultatExtraction::Ecrite;
}

ResultatExtraction ExtractionDepensesDbfExecute(TdmMain& dm, const Situation& s, const QString& etablissement,
                                                int exercice, const QString& fichier) {
    // Declared outside both try blocks because the first defines the table and the second fills
    // it; that split is what separates Refusee from Echouee.
    std::unique_ptr<dbf::DbfTable> table;
    try {
        std::vector<dbf::DbfField> champs;
        for (const Champ& c : kChamps) champs.push_back({QString::fromLatin1(c.nom), c.type, c.largeur, c.decimales});
        table = std::make_unique<dbf::DbfTable>(champs, dbf::DbfLevel::DBase4);
    } catch (const std::exception& e) {
        avertir(kImpossible + QLatin1Char('.'));
        dm.Log('W', QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
               QStringLiteral("TfrmSituationDepensesEngagees.btExtraireClick"));
        return ResultatExtraction::Refusee;
    }
    try {
        for (const LigneExtraite& l : LignesExtraction(s)) {
            const int r = table->AppendRecord();
            table->SetString(r, 0, colonne(etablissement, 8));
            table->SetInteger(r, 1, exercice);
            table->SetString(r, 2, colonne(l.service, 49));
            table->SetString(r, 3, colonne(l.domaine, 49));
            table->SetString(r, 4, colonne(l.activite, 52));
            table->SetString(r, 5, colonne(l.compte, 43));
            for (int i = 0; i < 6; ++i) table->SetCurrency(r, 6 + i, l.montants[static_cast<size_t>(i)]);
            // A numeric column takes zero for an absent credit, so here an account's row reads
            // like a line with nothing left, unlike in the XML.
            table->SetCurrency(r, 12, l.disponible.value_or(Currency()));
            table->SetString(r, 13, l.extourne);
        }
        table->Save(CheminTableDbf(fichier));
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        if (texte == QLatin1String("Fichier DBF invalide.")) {
            avertir(kDisque);
        } else {
            avertir(kImpossible);
            dm.Log('W', QStringLiteral("PILVO : ") + texte,
                   QStringLiteral("TfrmSituationDepensesEngagees.ExtractionDepensesDbfExecute"));
        }
        return ResultatExtraction::Echouee;
    }
    MessageDlgQOR(kSucces, mtInformation, mbOKOnly, 0);
    return ResultatExtraction::Ecrite;
}

}  // namespace qor::pilvo::expense_situation
