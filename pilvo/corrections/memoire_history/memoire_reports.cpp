/*
 * Turns the lines of a history selection into a printed list, an XML file or a dBase table,
 * without querying anything itself. LignesHistorique lays the lines out as rows of ten cells,
 * which CreerHistoriqueMemoires hands to the list report with the matching columns. The two
 * extractions walk the same lines and use the data module only to report a failure. The print and
 * the XML detect a new document by comparing neighbouring lines, so the lines of one document must
 * arrive next to each other; the dBase table has no such need.
 */
#include "pilvo/corrections/memoire_history/memoire_reports.h"

#include <memory>

#include "framework/extraction_writer.h"
#include "framework/message_dialog.h"
#include "pilvo/corrections/revenue_situation/situation_extraction.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"

namespace qor::pilvo::memoire_history {

using T = QString;

namespace {

// Built once, on the first call. The order is the cell order of LignesHistorique, so a column
// added or moved here must be moved there too. Each column begins where the previous one ends, up
// to 256 + 25 = 281; widening one means shifting all those after it.
const std::vector<TColonneListe>& colonnes() {
    static const std::vector<TColonneListe> c{
        {T("Rejet"), 0, 10, Qt::AlignHCenter}, {T("Numero"), 10, 18},       {T("Imputation"), 28, 52},
        {T("Client"), 80, 40},                 {T("Commande\nService"), 120, 30}, {T("Date"), 150, 20, Qt::AlignHCenter},
        {T("Prestations"), 170, 50},           {T("Cout unitaire"), 220, 22, Qt::AlignRight},
        {T("Nombre"), 242, 14, Qt::AlignRight}, {T("Montant"), 256, 25, Qt::AlignRight}};
    return c;
}

// A correction number of zero marks a mémoire, which is shown by its own number alone.
QString numero(int m, int r) { return r == 0 ? QString::number(m) : QStringLiteral("%1 - %2").arg(m).arg(r); }

// Writes a quantity with up to four decimals and no padding: 2.5000 gives "2.5".
QString nombre(Currency n) {
    QString t = n.toString(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    // The zeros stop at the decimal point, which goes last: 10.0000 becomes "10." and then "10".
    // Asking for four decimals is what protects the zeros of the whole part, since the point halts
    // the loop before them.
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

const QString kSucces = T("Les mémoires ont été extraits avec succès.");

}  // namespace

// Gives one row per line and a closing total row per document; an empty selection gives no rows.
// The outer loop does not advance the index itself: the inner one does, and it takes at least one
// line because the first always matches itself.
std::vector<TLigneListe> LignesHistorique(const std::vector<TLigneEditionMemoire>& lignes, bool totalDesLignes, int decimales,
                                          const QString& masque, const TEntetePage& entete) {
    std::vector<TLigneListe> out;
    size_t i = 0;
    while (i < lignes.size()) {
        // Stays on the document's first line while the index moves on, so the total row can still
        // read the document's values after the inner loop.
        const TLigneEditionMemoire& doc = lignes[i];
        Currency total;
        bool premiere = true;
        // The type is compared as well as the id because mémoires and corrections are numbered
        // separately, so one of each may carry the same id.
        for (; i < lignes.size() && lignes[i].memoireId == doc.memoireId && lignes[i].type == doc.type; ++i) {
            const TLigneEditionMemoire& l = lignes[i];
            // Rounded before being added, so that the total agrees with the amounts printed above
            // it: with two decimals, three lines of 0.333 total 0.99, not 1.00.
            const Currency montant = l.montant.rounded(decimales);
            total += montant;
            TLigneListe x;
            x.cellules.assign(10, QString());
            if (premiere) {
                x.cellules[0] = l.rejete ? T("X") : QString();
                x.cellules[1] = numero(l.mnumero, l.rmnumero);
                x.cellules[2] = QStringList{l.srcode, l.dcode, l.acode, l.cnumero}.join(QLatin1Char(' '));
                x.cellules[3] = l.nom;
                x.cellules[4] = l.commande;
                x.cellules[5] = entete.Date(l.dateSaisie);
            }
            x.cellules[6] = l.prestation;
            // A line without a unit cost prints its name only, and one with a cost but a zero
            // quantity prints "0" and no amount. In both cases the amount has already been counted
            // in the total.
            if (!l.coutUnitaire.isZero()) {
                x.cellules[7] = formatMask(l.coutUnitaire, masque);
                x.cellules[8] = nombre(l.nombre);
                if (!l.nombre.isZero()) x.cellules[9] = formatMask(montant, masque);
            }
            // Set on the first row of a document only, so it marks where each document begins.
            x.filet = premiere;
            premiere = false;
            out.push_back(std::move(x));
        }
        TLigneListe pied;
        pied.cellules.assign(10, QString());
        // The fifth column serves twice, as its two-line title says: the order reference on the
        // first row, the service reference on the total row.
        pied.cellules[4] = doc.refService;
        pied.cellules[8] = T("Total :");
        // With a selection on "Repas", a mémoire of 1 x 100 + 10 x 5 has one line left: the sum
        // gives 50, the stored amount 150.
        pied.cellules[9] = formatMask(totalDesLignes ? total : doc.montantMemoire.rounded(decimales), masque);
        pied.gras = true;
        out.push_back(std::move(pied));
    }
    return out;
}

// The amount mask comes from the page heading, while the number of decimals used for rounding is
// passed separately; the two have to agree for the printed total to match its lines.
std::unique_ptr<report::Report> CreerHistoriqueMemoires(const std::vector<TLigneEditionMemoire>& lignes, const QString& ligneSelection,
                                                        bool totalDesLignes, int decimales, const TEntetePage& entete) {
    TListeImprimee l;
    l.titre = T("Historique des mémoires et des rectificatifs");
    l.sousTitre = ligneSelection;
    l.apercu = T("Aperçu avant impression de l'historique des mémoires");
    l.document = T("Historique memoires");
    l.paysage = true;
    l.exercice = T("EXERCICE :");
    l.style = TStyleEntete::AcademieDe;
    const std::vector<TLigneListe> x = LignesHistorique(lignes, totalDesLignes, decimales, entete.masqueMontant, entete);
    return CreerListeLignes(l, colonnes(), x, entete);
}

// Writes nested elements, opening a document whenever the pair of numbers changes: lines (12, 0),
// (12, 0), (12, 1) give two documents, the mémoire 12 and its first correction.
ResultatExtractionMemoires ExtractionXML(TdmMain& dm, const std::vector<TLigneEditionMemoire>& lignes, const QString& etablissement,
                                         int exercice, int decimales, const QString& fichier) {
    using revenue_situation::TexteMontant;
    try {
        ExtractionDocument document(revenue_situation::EnveloppeExtraction(etablissement, exercice), T("MEMOIRES"), T("MEMOIRES"));
        // Only a starting value, as the element needs a parent to be built from; the first line
        // replaces it before anything is added to it.
        ExtractionElement prestations(document.List());
        // No document carries the pair -1, -1, so the first line opens one.
        int m = -1, r = -1;
        for (const TLigneEditionMemoire& l : lignes) {
            if (l.mnumero != m || l.rmnumero != r) {
                m = l.mnumero;
                r = l.rmnumero;
                ExtractionElement doc = document.List().Add(T("MEMOIRE"));
                doc.SetAttribute(T("NUMERO"), QString::number(l.mnumero));
                doc.SetAttribute(T("RECTIFICATIF"), QString::number(l.rmnumero));
                doc.AddText(T("SERVICE"), l.srcode);
                doc.AddText(T("DOMAINE"), l.dcode);
                doc.AddText(T("ACTIVITE"), l.acode);
                // A no-break space follows the account number, so a reader of the file must strip
                // it before comparing the value.
                doc.AddText(T("CNUMERO"), l.cnumero + QChar(0x00A0));
                doc.AddText(T("CLIENT"), l.nom);
                doc.AddText(T("DATE_SAISIE"), l.dateSaisie.toString(T("dd/MM/yyyy")));
                doc.AddText(T("COMMANDE"), l.commande);
                doc.AddText(T("REFSERVICE"), l.refService);
                doc.AddText(T("MONTANTMEMOIRE"), TexteMontant(l.montantMemoire, decimales));
                doc.AddText(T("REJET"), l.rejete ? T("O") : QString());
                prestations = doc.Add(T("PRESTATIONS"));
            }
            ExtractionElement p = prestations.Add(T("PRESTATION"));
            p.SetAttribute(T("NOM"), l.prestation);
            p.AddText(T("COUT_UNITAIRE"), TexteMontant(l.coutUnitaire, decimales));
            p.AddText(T("NOMBRE"), nombre(l.nombre));
            p.AddText(T("MONTANT"), TexteMontant(l.montant, decimales));
        }
        document.Save(fichier);
    } catch (const std::exception& e) {
        // Building the document and saving it are both covered, so an exception from either ends
        // here with one report and the failure result, and the success message is not shown.
        revenue_situation::SignalerEchecExtraction(dm, QString::fromUtf8(e.what()),
                                                   T("Création de fichier impossible.Extraction non effectuée"),
                                                   T("TdmHistMemoires.ExtractionXML"));
        return ResultatExtractionMemoires::Echouee;
    }
    MessageDlgQOR(kSucces, mtInformation, mbOKOnly, 0);
    return ResultatExtractionMemoires::Ecrite;
}

// Writes a flat table in which the document's values are repeated on each of its lines. MONTANTMEM
// must therefore not be summed over records: a mémoire of 150 with two lines would count for 300.
ResultatExtractionMemoires ExtractionDBF(TdmMain& dm, const std::vector<TLigneEditionMemoire>& lignes, const QString& etablissement,
                                         int exercice, const QString& fichier) {
    struct Champ {
        const char* nom;
        char type;
        int largeur, decimales;
    };
    // The position of a field here is the column index used by the setters below, from 0 to 17, so
    // an insertion shifts all the later ones. dBase limits field names to ten characters, which
    // PRESTATION and MONTANTMEM already fill.
    static constexpr Champ kChamps[] = {{"ETABLIS", 'C', 8, 0},    {"EXERCICE", 'N', 15, 0},   {"MNUMERO", 'C', 6, 0},
                                        {"RECTIF", 'C', 6, 0},     {"SERVICE", 'C', 6, 0},     {"DOMAINE", 'C', 6, 0},
                                        {"ACTIVITE", 'C', 9, 0},   {"COMPTE", 'C', 10, 0},     {"CLIENT", 'C', 40, 0},
                                        {"DATE", 'D', 8, 0},       {"COMMANDE", 'C', 15, 0},   {"REFSERVICE", 'C', 15, 0},
                                        {"MONTANT", 'N', 15, 3},   {"PRESTATION", 'C', 40, 0}, {"COUTUNIT", 'N', 15, 3},
                                        {"NOMBRE", 'N', 15, 0},    {"MONTANTMEM", 'N', 15, 3}, {"REJET", 'C', 1, 0}};
    try {
        std::vector<dbf::DbfField> champs;
        for (const Champ& c : kChamps) champs.push_back({QString::fromLatin1(c.nom), c.type, c.largeur, c.decimales});
        dbf::DbfTable table(champs, dbf::DbfLevel::DBase4);
        for (const TLigneEditionMemoire& l : lignes) {
            const int r = table.AppendRecord();
            // A text longer than its column is cut to it.
            table.SetString(r, 0, etablissement.left(8));
            // The widths passed to the cuts repeat those of the field table and must change with
            // them.
            table.SetInteger(r, 1, exercice);
            table.SetString(r, 2, QString::number(l.mnumero).left(6));
            table.SetString(r, 3, QString::number(l.rmnumero).left(6));
            table.SetString(r, 4, l.srcode.left(6));
            table.SetString(r, 5, l.dcode.left(6));
            table.SetString(r, 6, l.acode.left(9));
            table.SetString(r, 7, l.cnumero.left(10));
            table.SetString(r, 8, l.nom.left(40));
            // An invalid date leaves the field unset in the new record.
            if (l.dateSaisie.isValid()) table.SetDate(r, 9, l.dateSaisie);
            table.SetString(r, 10, l.commande.left(15));
            table.SetString(r, 11, l.refService.left(15));
            table.SetCurrency(r, 12, l.montant);
            table.SetString(r, 13, l.prestation.left(40));
            table.SetCurrency(r, 14, l.coutUnitaire);
            // The column has no decimals, so the quantity is rounded to a whole number, 2.4
            // becoming 2, whereas the XML keeps up to four decimals.
            table.SetInteger(r, 15, l.nombre.rounded(0).toString(0).toLongLong());
            table.SetCurrency(r, 16, l.montantMemoire);
            table.SetString(r, 17, l.rejete ? T("O") : QString());
        }
        table.Save(CheminTableDbf(fichier));
    } catch (const std::exception& e) {
        revenue_situation::SignalerEchecExtraction(dm, QString::fromUtf8(e.what()),
                                                   T("Création de fichier impossible.Extraction non effectuée"),
                                                   T("TdmHistMemoires.ExtractionDBF"));
        return ResultatExtractionMemoires::Echouee;
    }
    // Placed after the try block, so the message appears only once the save has returned without
    // an exception.
    MessageDlgQOR(kSucces, mtInformation, mbOKOnly, 0);
    return ResultatExtractionMemoires::Ecrite;
}

}  // namespace qor::pilvo::memoire_history
