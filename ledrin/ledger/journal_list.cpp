/*
 * Lists the journalised entry lines of one establishment, general values only, for a grid, a
 * printed report, a structured extraction and a DBF table. One SQL statement, built from the kind
 * of selection, feeds all four outputs. RefreshData stores the selection and its value, and ouvrir
 * reapplies them to whichever query is being opened, so printing and extraction follow the
 * selection last given to the grid. RefreshData therefore has to come before the other outputs.
 * Each use has its own query object, which lets a print or an extraction run without moving the
 * grid's current row.
 */
#include "ledrin/ledger/journal_list.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <vector>

#include "framework/extraction_writer.h"
#include "framework/globals.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/dataset_source.h"
#include "platform/text/formats.h"

namespace qor::ledrin::ledger {

namespace {

const QString kSucces = QStringLiteral("Les journaux généraux ont été extraits avec succès.");
const QString kImpossible = QStringLiteral("Création du fichier impossible. Extraction non effectuée.");

// Falls back to dd/mm/yyyy when no short date format has been set.
QString texteDate(const QDate& d) {
    return formatDate(d, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt);
}
// A null amount stays empty text rather than becoming a zero, so the unused side of a line can be
// told from a real 0.
QString montant(const db::Field& f) {
    return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
}

}  // namespace

// The position of each item is its selection number: the order must stay that of the conditions in
// ConstruireRequeteListe, where for example index 2 filters on the journal and index 7 on the
// amount.
QStringList ItemsSelectionListe() {
    return {QStringLiteral("Tout"),
            QStringLiteral("Une origine"),
            QStringLiteral("Un n° de journal"),
            QStringLiteral("Un n° d'écriture"),
            QStringLiteral("Un compte en débit"),
            QStringLiteral("Un compte en crédit"),
            QStringLiteral("Un compte en débit ou crédit"),
            QStringLiteral("Un montant")};
}

TdmListeJournaux::TdmListeJournaux(TdmMain& dm, const SessionContext& etablissement)
    : dm_(dm), session_(etablissement) {
    // All three queries share the module's connection but are opened and closed separately.
    for (auto* q : {&tqGrilleVisu_, &qrEdition_, &qrExtraction_})
        *q = std::make_unique<db::Query>(&dm_.MyConnection());
    // Only the grid query gets display handlers; the report and the extractions format dates and
    // amounts themselves.
    tqGrilleVisu_->SetDisplayHandler(QStringLiteral("date_J"), &MainQueries::ChampDateGetText);
    tqGrilleVisu_->SetDisplayHandler(QStringLiteral("debit"), &MainQueries::ChampMontantGetText);
    tqGrilleVisu_->SetDisplayHandler(QStringLiteral("credit"), &MainQueries::ChampMontantGetText);
}

// Returns the full statement for a selection. Except for "Tout", it holds a :VALEUR parameter that
// the caller must bind. The inner join on JOURNAUX_GENERAUX leaves out entries not yet attached to
// a journal.
QString TdmListeJournaux::ConstruireRequeteListe(int selection) {
    // Indexed by the selection number. A line counts as a debit when its CREDIT is null and as a
    // credit when its DEBIT is null, so the test is on null and not on zero. The trailing space of
    // each condition separates it from ORDER BY.
    static const char* const conditions[] = {
        "",
        "AND E.ORIGINE = :VALEUR ",
        "AND J.JOURNAL_GENERAL_ID = :VALEUR ",
        "AND E.ECRITURE_ID = :VALEUR ",
        "AND L.COMPTE_CG_ID = :VALEUR AND L.CREDIT IS NULL ",
        "AND L.COMPTE_CG_ID = :VALEUR AND L.DEBIT IS NULL ",
        "AND L.COMPTE_CG_ID = :VALEUR ",
        "AND (L.DEBIT = :VALEUR OR L.CREDIT = :VALEUR) ",
    };
    // An unknown selection falls back to the whole list; without this test it would index outside
    // the array.
    const int i = selection >= slTout && selection <= slMontant ? selection : slTout;
    return QStringLiteral(
               "SELECT J.NUMERO_JOURNAL AS numero_journal, E.NUMERO_ECRITURE AS numero_ecriture, "
               "L.NUMERO_LIGNE AS numero_ligne, E.DATE_VALIDATION AS date_J, C.NUMERO AS numero_compte, "
               "L.REFERENCE AS reference, L.DEBIT AS debit, L.CREDIT AS credit, L.LIGNE_ECRITURE_ID AS "
               "ligne_ecriture_id "
               "FROM LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
               "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
               "JOIN JOURNAUX_GENERAUX J ON J.JOURNAL_GENERAL_ID = E.JOURNAL_GENERAL_ID "
               "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = 'G' ") +
           QString::fromLatin1(conditions[i]) +
           QStringLiteral("ORDER BY E.NUMERO_ECRITURE, E.ECRITURE_ID, L.NUMERO_LIGNE");
}

// Each item pairs the value to bind to :VALEUR with the text to show. The result is empty for the
// whole list and for an amount, which have no list to choose from.
std::vector<TValeurSelection> TdmListeJournaux::RemplirValeursSelection(int selection) {
    std::vector<TValeurSelection> valeurs;
    // Origins are a fixed set of codes and need no query. The codes are compared with E.ORIGINE,
    // so they must match what the entries store.
    if (selection == slOrigine) {
        return {{"OC", QStringLiteral("Opérations courantes")},
                {"BE", QStringLiteral("Bilans d'entrée")},
                {"OR", QStringLiteral("Ecritures automatiques d'ordonnancement")},
                {"PT", QStringLiteral("Ecritures automatiques de paiement")},
                {"EN", QStringLiteral("Ecritures automatiques d'encaissements")}};
    }
    // Same joins and same filter as the list itself, so a value offered here has at least one line
    // behind it when it is chosen.
    const QString base = QStringLiteral(
        "FROM LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
        "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
        "JOIN JOURNAUX_GENERAUX J ON J.JOURNAL_GENERAL_ID = E.JOURNAL_GENERAL_ID "
        "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = 'G' ");
    QString sql;
    switch (selection) {
        case slJournal:
            sql = QStringLiteral("SELECT DISTINCT J.JOURNAL_GENERAL_ID, J.NUMERO_JOURNAL ") + base +
                  QStringLiteral("ORDER BY J.NUMERO_JOURNAL");
            break;
        case slEcriture:
            sql = QStringLiteral("SELECT DISTINCT E.ECRITURE_ID, E.NUMERO_ECRITURE ") + base +
                  QStringLiteral("ORDER BY E.NUMERO_ECRITURE");
            break;
        case slCompteDebit:
        case slCompteCredit:
        case slCompte:
            // The bare account number is selected as a third column because a DISTINCT query may
            // sort only on selected expressions. The loop below reads just the first two. The side
            // conditions repeat those of the list, so an account used only in credit is not
            // offered for the debit selection.
            sql = QStringLiteral(
                      "SELECT DISTINCT C.COMPTE_CG_ID, CONCAT(C.NUMERO, ' - ', C.LIBELLE), C.NUMERO ") +
                  base +
                  (selection == slCompteDebit    ? QStringLiteral("AND L.CREDIT IS NULL ")
                   : selection == slCompteCredit ? QStringLiteral("AND L.DEBIT IS NULL ")
                                                 : QString()) +
                  QStringLiteral("ORDER BY C.NUMERO");
            break;
        default:
            return valeurs;
    }
    // A database error is logged and not passed on; the caller gets the values read before it,
    // possibly none.
    try {
        auto q = db::NewStatement(dm_.MyConnection(), sql, {{"ETABLISSEMENT_ID", session_.etablissementId}});
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            valeurs.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    } catch (const std::exception&) {
        dm_.Log('I',
                QStringLiteral("LEDRIN : Impossible de remplir la Combo de sélection dans VisuListeJournaux"),
                QStringLiteral("TdmJournal.RemplirValeursSelection"));
    }
    return valeurs;
}

// Shared by the grid, the report and both extractions. It closes the query before replacing its
// SQL, and errors go to the caller.
void TdmListeJournaux::ouvrir(db::Query& q) {
    q.Close();
    q.SetSQL(ConstruireRequeteListe(selection_));
    q.ParamByName(QStringLiteral("ETABLISSEMENT_ID")).SetAsString(session_.etablissementId);
    // The statement for the whole list has no :VALEUR, so the parameter is looked up and bound
    // only if it exists.
    if (db::Param* p = q.FindParam(QStringLiteral("VALEUR"))) p->SetValue(valeur_);
    q.Open();
}

void TdmListeJournaux::RefreshData(int selection, const db::Value& valeur) {
    // The key of the current line has to be read now, since reopening the query loses the
    // position. -1 means that there was no current line.
    long long ligne = -1;
    if (tqGrilleVisu_->Active() && !tqGrilleVisu_->IsEmpty())
        ligne = tqGrilleVisu_->FieldByName(QStringLiteral("ligne_ecriture_id")).AsLargeInt();
    // Stored for later calls too: the report and the extractions read selection_ and valeur_
    // through ouvrir. For the whole list and for an amount the value is kept as received, even
    // when null.
    selection_ = selection;
    // Without a chosen value, a value that matches no row.
    valeur_ = selection != slTout && selection != slMontant && valeur.isNull()
                  ? db::Value(QStringLiteral("-1"))
                  : valeur;
    ouvrir(*tqGrilleVisu_);
    // Goes back to the same line by its key, not its row number, as the new selection may place it
    // elsewhere or no longer contain it.
    if (ligne != -1) tqGrilleVisu_->Locate(QStringLiteral("ligne_ecriture_id"), db::Value(ligne));
}

// The report reads its rows from qrEdition_, which stays open on return. Another call reopens that
// same query, so finish with the earlier report first. A failure to open is not caught here.
std::unique_ptr<report::Report> TdmListeJournaux::CreerEtatListe(const QString& ligneSelection,
                                                                 const TEntetePage& entete) {
    ouvrir(*qrEdition_);
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la liste des journaux généraux"));
    r->setDocumentName(QStringLiteral("Liste des journaux generaux"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(*qrEdition_));
    const QString masque = MasqueMontantEdition();
    constexpr double x[] = {0, 20, 42, 62, 84, 136, 163, 190};
    // Eight edges give seven columns, so i runs from 0 to 6; column 4 is 136 - 84 = 52 mm wide.
    auto colonne = [&](int i, double y) { return QRectF(x[i], y, x[i + 1] - x[i], 4); };

    report::Band& tete = AjouterEntetePage(*r, entete, QStringLiteral("LISTE DES JOURNAUX GENERAUX"));
    // The selection text and the column titles are added to the heading's own band, so they print
    // wherever the heading does.
    tete.addText(ligneSelection, QRectF(0, 22, 190, 4));
    const QStringList titres{"N° Journal", "Date",          "N° Ecriture",   "Compte",
                             "Référence",  "Montant débit", "Montant crédit"};
    for (int i = 0; i < 7; ++i) {
        auto& t = tete.addText(titres[i], colonne(i, 28));
        t.setBold(true);
        // Columns 5 and 6 hold the amounts, which are right-aligned in the lines below as well.
        if (i >= 5) t.setAlignment(Qt::AlignRight);
    }
    tete.addLine(QLineF(0, 33, 190, 33));
    tete.setHeight(34);

    // The value of a column on the row before (null on the first row).
    const auto precedente = [](const report::RenderContext& c, const QString& nom) {
        const report::DataSource* s = c.source();
        // Row 0 gives a null value instead of reading row -1.
        return c.row() <= 0 ? QVariant() : s->value(c.row() - 1, s->columnIndex(nom));
    };
    // Page index of every row printed, so that a row knows whether it opens its page.
    auto pages = std::make_shared<std::vector<int>>();
    // Records the page of the current row, then compares it with the page of the row before. If
    // row 30 is on page 0 and row 31 on page 1, row 31 opens its page. The vector is shared
    // because the lambda is copied into the report and outlives this function.
    const auto enTete = [pages](const report::RenderContext& c) {
        const auto row = static_cast<size_t>(c.row());
        // New slots hold -1, a page index no row has, so a row whose predecessor was not recorded
        // counts as the top of a page.
        if (pages->size() <= row) pages->resize(row + 1, -1);
        (*pages)[row] = c.pageIndex();
        return row == 0 || (*pages)[row - 1] != c.pageIndex();
    };

    report::Band& ligne = r->addBand(report::BandKind::Detail);
    // The journal number when it changes, and again at the top of a page.
    ligne.addField(QStringLiteral("numero_journal"), colonne(0, 0)).setSuppressRepeated(true);
    // The date whenever the journal changes, otherwise only when it changes.
    ligne.addComputed(
        [entete, precedente](const report::RenderContext& c) {
            const QVariant date = c.value(QStringLiteral("date_J"));
            // Unlike the journal and entry numbers, an unchanged date is not repeated at the top
            // of a page.
            const bool imprimee = c.row() <= 0 ||
                                  precedente(c, QStringLiteral("numero_journal")) !=
                                      c.value(QStringLiteral("numero_journal")) ||
                                  precedente(c, QStringLiteral("date_J")) != date;
            return report::ComputedValue{imprimee ? entete.Date(date.toDate()) : QString()};
        },
        colonne(1, 0));
    // The entry number when it changes, and again at the top of a page; the line number always.
    ligne.addComputed(
        [precedente, enTete](const report::RenderContext& c) {
            const QString numero = c.text(QStringLiteral("numero_ecriture"));
            // enTete must stay first: || stops at the first true operand, and a row that skipped
            // the call would leave no page recorded, making the next row look like the top of a
            // page. With entry 12 running over a page break, its lines print as "12.1", ".2", then
            // "12.3" on the new page.
            const bool imprime =
                enTete(c) || precedente(c, QStringLiteral("numero_ecriture")).toString() != numero ||
                precedente(c, QStringLiteral("numero_journal")) != c.value(QStringLiteral("numero_journal"));
            return report::ComputedValue{(imprime ? numero : QString()) + QLatin1Char('.') +
                                         c.text(QStringLiteral("numero_ligne"))};
        },
        colonne(2, 0));
    ligne.addField(QStringLiteral("numero_compte"), colonne(3, 0));
    auto& reference = ligne.addField(QStringLiteral("reference"), colonne(4, 0));
    // A long reference wraps and stretches the line instead of being cut at the column width.
    reference.setWordWrap(true);
    reference.setStretch(true);
    ligne.addField(QStringLiteral("debit"), colonne(5, 0), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("credit"), colonne(6, 0), masque).setAlignment(Qt::AlignRight);
    ligne.setHeight(4.5);

    // The rule closing each entry (the same entry number may follow under another journal).
    report::Band& filet = r->addBand(report::BandKind::Detail);
    filet.addLine(QLineF(0, 0.5, 190, 0.5));
    filet.setHeight(1.5);
    // This second detail band follows each row and shows itself only when the entry ends there.
    // For rows in entries 12, 12, 13 it is hidden after the first and shown after the second and
    // third.
    filet.setBeforePrint([](report::BandEvent& e) {
        const report::DataSource* s = e.source();
        const int suivante = e.row() + 1;
        // The last row always closes its entry. Setting fin here also stops the loop from reading
        // a row past the end, since !fin is tested before the values.
        bool fin = suivante >= s->rowCount();
        for (const QString& nom : {QStringLiteral("numero_journal"), QStringLiteral("numero_ecriture")}) {
            const int i = s->columnIndex(nom);
            if (!fin && s->value(suivante, i) != s->value(e.row(), i)) fin = true;
        }
        e.band().setVisible(fin);
    });

    // These totals are summed by the report from the rows it prints, so they follow the selection.
    // On a debit-account selection, where each line has a null credit, the credit total has
    // nothing to add up.
    r->addSum(QStringLiteral("totalDebit"), QStringLiteral("debit"));
    r->addSum(QStringLiteral("totalCredit"), QStringLiteral("credit"));
    report::Band& fin = r->addBand(report::BandKind::Summary);
    fin.addLine(QLineF(0, 0.5, 190, 0.5));
    fin.addText(QStringLiteral("Total débit"), colonne(4, 2)).setBold(true);
    fin.addVariable(QStringLiteral("totalDebit"), report::VariableView::Current, colonne(5, 2), masque)
        .setAlignment(Qt::AlignRight);
    fin.addText(QStringLiteral("Total crédit"), colonne(4, 7)).setBold(true);
    fin.addVariable(QStringLiteral("totalCredit"), report::VariableView::Current, colonne(6, 7), masque)
        .setAlignment(Qt::AlignRight);
    fin.setHeight(12);
    return r;
}

// Writes the list as nested journals, entries and lines. Returns true only once the file is saved;
// a failure is shown to the user and gives false rather than an exception.
bool TdmListeJournaux::Extraction(const QString& fichier) {
    try {
        ouvrir(*qrExtraction_);
        db::Query& q = *qrExtraction_;
        ExtractionDocument document(ExtractionEnvelope::ForModule(currentProgram().name, session_.etablissementId, session_.anneeExercice),
                                    QStringLiteral("LISTE DES JOURNAUX GENERAUX"), QStringLiteral("JOURNAUX"));
        // A new JOURNAL when the journal number changes, a new ECRITURE when the entry number changes
        // or a journal starts (the same entry number may follow under another journal).
        std::optional<ExtractionElement> ecritures, ecriture;
        QString journal, numeroEcriture;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString j = q.FieldByName(QStringLiteral("numero_journal")).AsString();
            const QString e = q.FieldByName(QStringLiteral("numero_ecriture")).AsString();
            // The empty optional marks the first row. Comparing numbers alone would miss it if the
            // first journal number were an empty text, equal to the initial value of journal.
            const bool nouveauJournal = !ecritures || j != journal;
            if (nouveauJournal) {
                ExtractionElement element = document.List().Add(QStringLiteral("JOURNAL"));
                element.SetAttribute(QStringLiteral("NUMERO_JOURNAL"), j);
                // The journal's date is taken from the validation date of the first line met for
                // it.
                element.AddText(QStringLiteral("DATE_JOURNAL"),
                                texteDate(q.FieldByName(QStringLiteral("date_J")).AsDate()));
                ecritures = element.Add(QStringLiteral("ECRITURES"));
            }
            // Testing nouveauJournal here puts an entry under the right journal even when its
            // number is unchanged: rows (1, 12), (1, 12), (2, 12) give one ECRITURE 12 with two
            // lines in journal 1 and another in journal 2. The first row always passes through
            // both blocks, so ecritures and ecriture are set before they are used.
            if (nouveauJournal || e != numeroEcriture) {
                ecriture = ecritures->Add(QStringLiteral("ECRITURE"));
                ecriture->SetAttribute(QStringLiteral("NUMERO_ECRITURE"), e);
            }
            journal = j;
            numeroEcriture = e;
            ExtractionElement ligne = ecriture->Add(QStringLiteral("LIGNE_ECRITURE"));
            ligne.SetAttribute(QStringLiteral("NUMERO_LIGNE"), q.FieldByName(QStringLiteral("numero_ligne")).AsString());
            ligne.AddText(QStringLiteral("COMPTE"), q.FieldByName(QStringLiteral("numero_compte")).AsString());
            ligne.AddText(QStringLiteral("REFERENCE"), q.FieldByName(QStringLiteral("reference")).AsString());
            ligne.AddText(QStringLiteral("MONTANT_DEBIT"), montant(q.FieldByName(QStringLiteral("debit"))));
            ligne.AddText(QStringLiteral("MONTANT_CREDIT"), montant(q.FieldByName(QStringLiteral("credit"))));
        }
        qrExtraction_->Close();
        // Saving comes after the whole read, so an error on a row leaves through the catch before
        // Save is called.
        document.Save(fichier);
    } catch (const std::exception& e) {
        qrExtraction_->Close();
        const QString texte = QString::fromUtf8(e.what());
        // The kind of failure is known only by its message, so this text must stay identical to
        // the one raised while writing. A full disk is reported without a log line; other errors
        // are also logged.
        if (texte.trimmed() == QStringLiteral("Erreur d'écriture dans le flux")) {
            MessageDlgQOR(QStringLiteral("Espace disque insuffisant"), mtWarning, mbOKOnly, 0);
        } else {
            MessageDlgQOR(kImpossible, mtWarning, mbOKOnly, 0);
            dm_.Log('W', QStringLiteral("LEDRIN : ") + texte, QStringLiteral("TdmJournal.Extraction"));
        }
        return false;
    }
    MessageDlgQOR(kSucces, mtInformation, mbOKOnly, 0);
    return true;
}

// Same rows as Extraction, written flat: one record per entry line, with the establishment, year
// and journal repeated on each. Errors are handled the same way.
bool TdmListeJournaux::ExtractionDbf(const QString& fichier) {
    try {
        // The numeric indexes used below are positions in this list, so inserting or moving a
        // field means renumbering the Set calls. DBF field names are limited to ten characters.
        dbf::DbfTable table({{"ETABLIS", 'C', 8, 0},
                             {"EXERCICE", 'N', 15, 0},
                             {"NUMERO", 'N', 15, 0},
                             {"DATE", 'D', 8, 0},
                             {"ECRITURE", 'N', 15, 0},
                             {"LIGNE", 'N', 15, 0},
                             {"COMPTE", 'C', 10, 0},
                             {"REFERENCE", 'C', 30, 0},
                             {"DEBIT", 'N', 15, 3},
                             {"CREDIT", 'N', 15, 3}},
                            dbf::DbfLevel::DBase4);
        ouvrir(*qrExtraction_);
        db::Query& q = *qrExtraction_;
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = table.AppendRecord();
            table.SetString(r, 0, session_.etablissementId);
            table.SetInteger(r, 1, session_.anneeExercice);
            table.SetInteger(r, 2, q.FieldByName(QStringLiteral("numero_journal")).AsLargeInt());
            table.SetDate(r, 3, q.FieldByName(QStringLiteral("date_J")).AsDate());
            table.SetInteger(r, 4, q.FieldByName(QStringLiteral("numero_ecriture")).AsLargeInt());
            table.SetInteger(r, 5, q.FieldByName(QStringLiteral("numero_ligne")).AsLargeInt());
            table.SetString(r, 6, q.FieldByName(QStringLiteral("numero_compte")).AsString());
            table.SetString(r, 7, q.FieldByName(QStringLiteral("reference")).AsString());
            // Fields 8 and 9 are the debit and the credit, hence 8 + c.
            for (int c = 0; c < 2; ++c) {
                const db::Field& m =
                    q.FieldByName(c == 0 ? QStringLiteral("debit") : QStringLiteral("credit"));
                // A null side is stored as null, not 0, which keeps the distinction the selections
                // rely on.
                if (m.IsNull())
                    table.SetNull(r, 8 + c);
                else
                    table.SetCurrency(r, 8 + c, m.AsCurrency());
            }
        }
        qrExtraction_->Close();
        // The path written is the one CheminTableDbf derives from the requested name.
        table.Save(CheminTableDbf(fichier));
    } catch (const std::exception& e) {
        qrExtraction_->Close();
        const QString texte = QString::fromUtf8(e.what());
        // The DBF writer is recognised by its own message, different from the one tested in
        // Extraction, but the user sees the same warning.
        if (texte.trimmed() == QStringLiteral("Fichier DBF invalide.")) {
            MessageDlgQOR(QStringLiteral("Espace disque insuffisant"), mtWarning, mbOKOnly, 0);
        } else {
            MessageDlgQOR(kImpossible, mtWarning, mbOKOnly, 0);
            dm_.Log('W', QStringLiteral("LEDRIN : ") + texte, QStringLiteral("TdmJournal.ExtractionDbf"));
        }
        return false;
    }
    MessageDlgQOR(kSucces, mtInformation, mbOKOnly, 0);
    return true;
}

}  // namespace qor::ledrin::ledger
