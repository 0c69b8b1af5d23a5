/*
 * Extracts the history of debtors' SEPA mandates to a DBF table or an XML document.
 * PreparerExtraction runs the debtor list's own statement, joined to the mandate rows, and copies
 * the result into lignes_. Extraire then writes those rows without querying again, so it must
 * follow a preparation and gives the data as it stood then. Both formats take the accounting year
 * from the session context and write dates as short text.
 */
#include "ledrin/direct_debits/debtors/mandate_history.h"

#include "framework/exceptions.h"
#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "ledrin/direct_debits/debtors/debtors.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::direct_debits::debtors {

namespace {

// A NULL column gives an empty string, and padding blanks are trimmed, so the exports need no NULL
// test.
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
// NULL becomes an invalid QDate, which DateCourte later turns into empty text.
QDate date(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QDate() : f.AsDate();
}

}  // namespace

TdmExtractDebiteurs::TdmExtractDebiteurs(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Always 8 characters or none, which fits the 'C' 8 date columns of the DBF: 5 March 2024 gives
// "05/03/24". The century is not kept.
QString TdmExtractDebiteurs::DateCourte(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString(); }

// An empty `ids` adds no restriction: every debtor of the selection is taken, not none.
void TdmExtractDebiteurs::PreparerExtraction(const QString& etablissement, int selection, const QString& valeur, int tri,
                                             const std::vector<std::int64_t>& ids) {
    etablissement_ = etablissement;
    RequeteListe r = ComposerListe(etablissement, selection, valeur, tri);
    // The text is appended directly, so the condition from ComposerListe must be non-empty and end
    // with a blank. Rows in any other state, such as "A", stay out.
    QString condition = r.condition + QStringLiteral("AND H.ETAT IN ('C', 'R', 'M') ");
    // The ids are bound through r.valeurs, so this has to come before the statement is opened with
    // those values.
    if (!ids.empty()) condition += QStringLiteral("AND ") + db::InCondition(QStringLiteral("D.DEBITEUR_ID"), QStringLiteral("id"), ids, r.valeurs) + QLatin1Char(' ');
    // The inner join yields one row per mandate version: a debtor with three matching versions
    // gives three rows, one with none gives no row. The list's order comes first, then the newest
    // version, the id settling equal dates.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT ") + r.colonnes +
            QStringLiteral(", H.DATE_MANDAT_SEPA, H.DATE_MAJ, H.ETAT, H.RUM, H.TITULAIRE_COMPTE AS H_TITULAIRE, H.IBAN AS H_IBAN, "
                           "H.BIC AS H_BIC, H.SIGNATURE FROM ") +
            r.jointures + QStringLiteral(" JOIN MANDATS_SEPA H ON H.DEBITEUR_ID = D.DEBITEUR_ID WHERE ") + condition +
            QStringLiteral("ORDER BY ") + r.ordre + QStringLiteral(", H.DATE_MANDAT_SEPA DESC, H.MANDAT_SEPA_ID DESC"),
        r.valeurs);
    // A second preparation replaces the earlier rows instead of adding to them.
    lignes_.clear();
    for (q->First(); !q->Eof(); q->Next()) {
        HistoriqueMandat h;
        h.etablissement = texte(*q, "ETABLISSEMENT_ID");
        h.numero = texte(*q, "NUMERO");
        h.nom = texte(*q, "NOM");
        h.prenom = texte(*q, "PRENOM");
        h.creation = date(*q, "DATE_MANDAT_SEPA");
        h.histo = date(*q, "DATE_MAJ");
        h.signature = date(*q, "SIGNATURE");
        h.motif = texte(*q, "ETAT");
        h.rum = texte(*q, "RUM");
        h.titulaire = texte(*q, "H_TITULAIRE");
        h.iban = texte(*q, "H_IBAN");
        h.bic = texte(*q, "H_BIC");
        lignes_.push_back(h);
    }
}

// Returns the message to show; with no rows it does so before any file is touched. Format 0 is
// DBF, any other value XML.
QString TdmExtractDebiteurs::Extraire(const QString& fichier, int format) {
    if (lignes_.empty()) return QString::fromUtf8("Il n'y a pas d'historique de mandat à extraire.");
    try {
        if (format == 0)
            ExporterDBF(fichier);
        else
            ExporterXML(fichier);
    } catch (const std::exception& e) {
        // The cause is logged here because the EQorError raised next carries only a general text.
        dm_.Log('W', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuCreances.ActionExtraireExecute"));
        throw EQorError(QString::fromUtf8("Création du fichier impossible. Extraction non effectuée."));
    }
    return QString::fromUtf8("L'historique de mandat a été extrait avec succès.");
}

void TdmExtractDebiteurs::ExporterDBF(const QString& fichier) {
    using F = dbf::DbfField;
    // The positions in this list are the column indexes 0 to 12 used below, and each width matches
    // a left() there; change them together.
    dbf::DbfTable t({F{QStringLiteral("EXERCICE"), 'N', 15, 0}, F{QStringLiteral("ETABLI"), 'C', 8, 0},
                     F{QStringLiteral("DEBNUM"), 'C', 6, 0}, F{QStringLiteral("DEBNOM"), 'C', 30, 0},
                     F{QStringLiteral("DEBPRENOM"), 'C', 30, 0}, F{QStringLiteral("HDT_CREAT"), 'C', 8, 0},
                     F{QStringLiteral("HDT_HISTO"), 'C', 8, 0}, F{QStringLiteral("HMOTIF"), 'C', 1, 0},
                     F{QStringLiteral("HRUM"), 'C', 33, 0}, F{QStringLiteral("HTITULAIRE"), 'C', 30, 0},
                     F{QStringLiteral("HCOMPTE"), 'C', 34, 0}, F{QStringLiteral("HDOMI"), 'C', 11, 0},
                     F{QStringLiteral("HDSIGN"), 'C', 8, 0}},
                    dbf::DbfLevel::DBase4);
    for (const HistoriqueMandat& h : lignes_) {
        const int r = t.AppendRecord();
        t.SetInteger(r, 0, ctx_.anneeExercice);
        // Text is cut to its column's width: a 35-character name keeps its first 30. The XML
        // export writes the same values uncut.
        t.SetString(r, 1, h.etablissement.left(8));
        t.SetString(r, 2, h.numero.left(6));
        t.SetString(r, 3, h.nom.left(30));
        t.SetString(r, 4, h.prenom.left(30));
        t.SetString(r, 5, DateCourte(h.creation));
        t.SetString(r, 6, DateCourte(h.histo));
        t.SetString(r, 7, h.motif.left(1));
        t.SetString(r, 8, h.rum.left(33));
        t.SetString(r, 9, h.titulaire.left(30));
        t.SetString(r, 10, h.iban.left(34));
        t.SetString(r, 11, h.bic.left(11));
        t.SetString(r, 12, DateCourte(h.signature));
    }
    // Written whole, or nothing is left at the path.
    t.Save(CheminTableDbf(fichier));
}

void TdmExtractDebiteurs::ExporterXML(const QString& fichier) {
    // Establishment and year go once into the envelope, not into each entry; the establishment is
    // the one requested in PreparerExtraction, whereas the DBF takes it from each row.
    ExtractionDocument doc(ExtractionEnvelope::ForModule(QStringLiteral("LEDRIN"), etablissement_, ctx_.anneeExercice),
                           QStringLiteral("MANDATSEPA"), QStringLiteral("HISTORIQUE_MANDATS_SEPA"));
    for (const HistoriqueMandat& h : lignes_) {
        ExtractionElement e = doc.List().Add(QStringLiteral("HISTORIQUE"));
        e.AddText(QStringLiteral("NUMERO_DEBITEUR"), h.numero);
        e.AddText(QStringLiteral("NOM_DEBITEUR"), h.nom);
        e.AddText(QStringLiteral("PRENOM_DEBITEUR"), h.prenom);
        e.AddText(QStringLiteral("DATE_CREATION"), DateCourte(h.creation));
        e.AddText(QStringLiteral("DATE_HISTO"), DateCourte(h.histo));
        e.AddText(QStringLiteral("MOTIF_HISTO"), h.motif);
        e.AddText(QStringLiteral("RUM"), h.rum);
        e.AddText(QStringLiteral("TITULAIRE"), h.titulaire);
        e.AddText(QStringLiteral("COMPTE"), h.iban);
        e.AddText(QStringLiteral("DOMICILIATION"), h.bic);
        e.AddText(QStringLiteral("DATE_SIGNATURE"), DateCourte(h.signature));
    }
    // A standard exception raised here or while building the document reaches the catch in
    // Extraire.
    doc.Save(fichier);
}

}  // namespace qor::ledrin::direct_debits::debtors
