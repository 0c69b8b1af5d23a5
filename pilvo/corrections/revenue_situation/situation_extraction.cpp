/*
 * Writes the rows of a prepared revenue situation to a file other tools can read, as XML or as a
 * dBase table. Both writers take their rows from LignesExtraction, so the two formats carry the
 * same columns in the same order. Each fills its document first and saves once at the end, inside
 * a try block that turns a failure into a message and a result code.
 */
#include "pilvo/corrections/revenue_situation/situation_extraction.h"

#include <memory>

#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "platform/dbf/dbf_table.h"

namespace qor::pilvo::revenue_situation {

using T = QString;

namespace {

const QString kImpossible = T("Création du fichier impossible. Extraction non effectuée");

struct Champ {
    const char* nom;
    char type;
    int largeur, decimales;
};
// ExtractionRecettesDbfExecute addresses these columns by position: 0 to 5 for the texts and the
// year, 6 to 12 for the figures in Montant order, 13 for the reversal mark. Moving one means
// renumbering there. A dBase field name holds at most 10 characters, which REC.BRUTES fills. In N
// 15,3 the point and decimals count in the width, leaving 11 characters for the sign and whole
// part.
constexpr Champ kChamps[] = {{"ETAB.", 'C', 8, 0},       {"EXERCICE", 'N', 15, 0},  {"SERVICE", 'C', 49, 0},
                             {"DOMAINE", 'C', 49, 0},    {"ACTIVITE", 'C', 52, 0},  {"COMPTE", 'C', 43, 0},
                             {"BUDGET", 'N', 15, 3},     {"REC.BRUTES", 'N', 15, 3}, {"ANNUL.REC", 'N', 15, 3},
                             {"REC.NETTES", 'N', 15, 3}, {"LIQUID", 'N', 15, 3},    {"MS.VALUES", 'N', 15, 3},
                             {"PLS.VALUES", 'N', 15, 3}, {"EXTOURNE", 'C', 1, 0}};

// Read with the same index as the amounts, so the order must stay that of Montant.
const char* const kElements[] = {"PREVISIONS_NETTES", "RECETTES_BRUTES", "ANNULATIONS_RECETTES", "RECETTES_NETTES",
                                 "LIQUIDATIONS",      "MOINS_VALUES",    "PLUS_VALUE"};

}  // namespace

ExtractionEnvelope EnveloppeExtraction(const QString& etablissement, int exercice) {
    ExtractionEnvelope e = ExtractionEnvelope::ForModule(T("PILVO"), etablissement, exercice);
    e.shortDateFormat = T("dd/mm/yyyy");
    e.longTimeFormat = T("hh:nn:ss");
    return e;
}

// Rounds before formatting: with 2 decimals, 1234.567 gives "1234.57" and 5 gives "5.00".
QString TexteMontant(Currency montant, int decimales) { return montant.rounded(decimales).toString(decimales); }

// The cases are told apart by the exact text of the error, so a change in the writers' wording
// would send a full disk to the general message. The full-disk case returns before the log call
// and is not logged.
void SignalerEchecExtraction(TdmMain& dm, const QString& erreur, const QString& impossible, const QString& tag) {
    const QString texte = erreur.trimmed();
    // The writers' texts for a full disk: the XML stream's and the dBase table's.
    if (texte == T("Erreur d'écriture dans le flux") || texte == T("Fichier DBF invalide.")) {
        MessageDlgQOR(T("Espace disque insuffisant"), mtWarning, mbOKOnly, 0);
        return;
    }
    MessageDlgQOR(impossible, mtWarning, mbOKOnly, 0);
    dm.Log('W', T("PILVO : ") + texte, tag);
}

std::vector<LigneExtraite> LignesExtraction(const Situation& s) {
    const OptionsSituation& o = s.options;
    const bool sansDomaine = o.presentation == Presentation::Activite && !o.avecDomaine;
    const bool sansActivite = o.presentation == Presentation::Domaine && !o.avecActivite;
    std::vector<LigneExtraite> out;
    for (const LigneSituation& l : s.lignes) {
        LigneExtraite e;
        e.service = l.slib;
        // When code and label are both empty this still gives a single space, whereas a
        // presentation without the domain detail leaves the text empty.
        if (!sansDomaine) e.domaine = l.dcode + QLatin1Char(' ') + l.dlib;
        if (!sansActivite) e.activite = l.acode + QLatin1Char(' ') + l.alib;
        e.compte = l.clib;
        e.montants = l.montants;
        e.extourne = l.sextourne;
        out.push_back(std::move(e));
    }
    return out;
}

ResultatExtraction ExtractionRecettesExecute(TdmMain& dm, const Situation& s, const QString& etablissement, int exercice,
                                             int decimales, const QString& fichier) {
    try {
        ExtractionDocument document(EnveloppeExtraction(etablissement, exercice),
                                    T("SITUATION DES RECETTES"), T("RECETTES"));
        for (const LigneExtraite& l : LignesExtraction(s)) {
            ExtractionElement r = document.List().Add(T("RECETTE"));
            r.AddText(T("SERVICE"), l.service);
            r.AddText(T("DOMAINE"), l.domaine);
            r.AddText(T("ACTIVITE"), l.activite);
            // The no-break space is added for the XML only; the dBase column gets the account text
            // without it.
            r.AddText(T("COMPTE"), l.compte + QChar(0x00A0));
            for (int i = 0; i < 7; ++i)
                r.AddText(QString::fromLatin1(kElements[i]), TexteMontant(l.montants[static_cast<size_t>(i)], decimales));
            r.AddText(T("EXTOURNE"), l.extourne);
        }
        document.Save(fichier);
    } catch (const std::exception& e) {
        // The message is decoded as UTF-8 because it is compared with an accented text; a wrong
        // decoding would hide a full disk.
        SignalerEchecExtraction(dm, QString::fromUtf8(e.what()), kImpossible, T("TfrmSituationRecettes.ExtractionRecettesExecute"));
        return ResultatExtraction::Echouee;
    }
    MessageDlgQOR(T("La situation des recettes a été extraite avec succès."), mtInformation, mbOKOnly, 0);
    return ResultatExtraction::Ecrite;
}

ResultatExtraction ExtractionRecettesDbfExecute(TdmMain& dm, const Situation& s, const QString& etablissement, int exercice,
                                                const QString& fichier) {
    std::unique_ptr<dbf::DbfTable> table;
    try {
        std::vector<dbf::DbfField> champs;
        for (const Champ& c : kChamps) champs.push_back({QString::fromLatin1(c.nom), c.type, c.largeur, c.decimales});
        table = std::make_unique<dbf::DbfTable>(champs, dbf::DbfLevel::DBase4);
    } catch (const std::exception& e) {
        // Defining the table touches no file yet, so this branch skips the full-disk test and
        // answers Refusee rather than Echouee.
        MessageDlgQOR(kImpossible + QLatin1Char('.'), mtWarning, mbOKOnly, 0);
        dm.Log('W', T("PILVO : ") + QString::fromUtf8(e.what()), T("TfrmSituationRecettes.btExtraireClick"));
        return ResultatExtraction::Refusee;
    }
    try {
        for (const LigneExtraite& l : LignesExtraction(s)) {
            const int r = table->AppendRecord();
            // A text longer than its column is cut to it.
            table->SetString(r, 0, etablissement.left(8));
            table->SetInteger(r, 1, exercice);
            // The cut lengths repeat the widths in kChamps; change both together.
            table->SetString(r, 2, l.service.left(49));
            table->SetString(r, 3, l.domaine.left(49));
            table->SetString(r, 4, l.activite.left(52));
            table->SetString(r, 5, l.compte.left(43));
            // Amounts go in unformatted: there is no decimals parameter here, the columns being
            // declared with three whatever the year uses.
            for (int i = 0; i < 7; ++i) table->SetCurrency(r, 6 + i, l.montants[static_cast<size_t>(i)]);
            table->SetString(r, 13, l.extourne);
        }
        table->Save(CheminTableDbf(fichier));
    } catch (const std::exception& e) {
        SignalerEchecExtraction(dm, QString::fromUtf8(e.what()), kImpossible,
                                T("TfrmSituationRecettes.ExtractionRecettesDbfExecute"));
        return ResultatExtraction::Echouee;
    }
    MessageDlgQOR(T("La situation des recettes été extraite avec succès."), mtInformation, mbOKOnly, 0);
    return ResultatExtraction::Ecrite;
}

}  // namespace qor::pilvo::revenue_situation
