// The four extractions of the detailed list: general (one record per liquidation line) and
// procurement (one record per split line), each as an XML file in the suite's envelope (UTF-16) or as
// a dBase table. In XML the account number is followed by a no-break space so that a spreadsheet
// keeps it as text; the dBase field holds the number alone.
#include <QGuiApplication>
#include <QCursor>

#include "framework/extraction_writer.h"
#include "framework/globals.h"
#include "framework/tools.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"

namespace qor::pilvo::liquidations {

namespace {

// Extraire returns one of these three texts with its success flag. kDisque answers the two failure
// messages it recognises; other caught failures give kImpossible and a log entry.
const QString kSucces = QStringLiteral("Les liquidations ont été extraites avec succès.");
const QString kDisque = QStringLiteral("Espace disque insuffisant");
const QString kImpossible = QStringLiteral("Création de fichier impossible.Extraction non effectuée");
const QChar kEspaceInsecable(0x00A0);

// One dBase column as the static tables below list it, in the order DbfField takes its values. The
// width is written again in the colonne() call that fills the column, so the two have to change
// together.
struct Champ {
    const char* nom;
    char type;
    int largeur, decimales;
};

QString texte(db::Dataset& q, const char* nom) { return q.FieldByName(QString::fromLatin1(nom)).AsString(); }

// A text cut to its dBase field.
QString colonne(const QString& t, int largeur) { return t.left(largeur); }

// An invalid date gives an empty text, so the XML element is still written, without a value. The
// day/month/year pattern serves only when FormatDateCourt is empty.
QString dateCourte(const QDate& d) {
    if (!d.isValid()) return QString();
    return formatDate(d, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt);
}

// The bank data of a row: the payee's link when the liquidation names a payee, else the supplier's.
struct Banque {
    QString rib, iban, bic;
    int mode = 0;
};

// The test on RaisonSocialeTiers decides for the four values together. A payee without a RIB
// therefore gives an empty RIB, not the supplier's, and identifiers of two different parties are
// not mixed in one record.
Banque banque(db::Dataset& q) {
    const bool tiers = !q.FieldByName(QStringLiteral("RaisonSocialeTiers")).IsNull();
    Banque b;
    b.rib = texte(q, tiers ? "RibTiers" : "RibFour");
    b.iban = texte(q, tiers ? "IBANTiers" : "IBANFour");
    b.bic = texte(q, tiers ? "BICTiers" : "BICFour");
    b.mode = q.FieldByName(QString::fromLatin1(tiers ? "ModePaiementTiers" : "ModePaiementFournisseur")).AsInteger();
    return b;
}

QString ribExtrait(const Banque& b) {
    // A payment mode 99 keeps its identifier as stored.
    return b.mode == 99 ? b.rib : TdmLiquidations::FormaterRIB(b.rib);
}

}  // namespace

// Cuts at fixed places, 5, 5, 11 and 2 characters: "12345678901234567890123" becomes "12345 67890
// 12345678901 23". Characters after the 23rd are dropped. A shorter value keeps the three
// separators, so "12345" comes out followed by three blanks; a blank one gives an empty text.
QString TdmLiquidations::FormaterRIB(const QString& rib) {
    const QString r = rib.trimmed();
    if (r.isEmpty()) return QString();
    return r.mid(0, 5) + QLatin1Char(' ') + r.mid(5, 5) + QLatin1Char(' ') + r.mid(10, 11) + QLatin1Char(' ') +
           r.mid(21, 2);
}

// Outer blanks are trimmed but inner ones are not removed, so the groups fall right only for an
// IBAN stored without them. A blank value returns empty here, before the grouping, which would
// otherwise give eight separators.
QString TdmLiquidations::FormaterIBANExtraction(const QString& iban) {
    const QString i = iban.trimmed();
    if (i.isEmpty()) return QString();
    // Nine groups at fixed places, empty ones kept: a 27-character IBAN ends with two blanks.
    QStringList groupes;
    // Eight groups of four cover positions 0 to 31 and the last group takes 32 and 33. With 27
    // characters that makes six full groups, one of three and two empty ones: 35 characters with
    // the eight separators.
    for (int debut = 0; debut < 32; debut += 4) groupes << i.mid(debut, 4);
    groupes << i.mid(32, 2);
    return groupes.join(QLatin1Char(' '));
}

// ---- XML ----

void TdmLiquidations::ExtractionGeneExecute(const QString& fileName) {
    // The dataset belongs to the data module and is not opened here: it must already hold the
    // general list. The loop rewinds it and leaves it at its end.
    db::Dataset& q = qrListeLiquidations;
    // The RIB is written only for this codeMetropole. The same test stands in the two general
    // dBase methods, so the formats offer the same data.
    const bool ribEcrit = session_.codeMetropole == QLatin1Char('T');
    ExtractionDocument document(
        ExtractionEnvelope::ForModule(QStringLiteral("PILVO"), session_.etablissementId, session_.anneeExercice),
        QStringLiteral("LIQUIDATIONS"), QStringLiteral("LIQUIDATIONS"));
    // A liquidation with three lines gives three elements with the same NUMERO. MONTANT is the
    // amount of the line, while MONTANT_TOTAL repeats the amount of the whole liquidation, so
    // adding up MONTANT_TOTAL would count it three times.
    for (q.First(); !q.Eof(); q.Next()) {
        ExtractionElement e = document.List().Add(QStringLiteral("LIQUIDATION"));
        e.SetAttribute(QStringLiteral("NUMERO"), texte(q, "NumeroLiquidation"));
        const Banque b = banque(q);
        e.AddText(QStringLiteral("FOURNISSEUR"), texte(q, "RaisonSocialeFour"));
        e.AddText(QStringLiteral("TIERS"), texte(q, "RaisonSocialeTiers"));
        if (ribEcrit) e.AddText(QStringLiteral("RIB"), ribExtrait(b));
        e.AddText(QStringLiteral("IBAN"), FormaterIBANExtraction(b.iban));
        e.AddText(QStringLiteral("BIC"), b.bic);
        e.AddText(QStringLiteral("ENGAGEMENT"), texte(q, "NumEngagement"));
        e.AddText(QStringLiteral("SERVICE"), texte(q, "Service"));
        e.AddText(QStringLiteral("DOMAINE"), texte(q, "Domaine"));
        e.AddText(QStringLiteral("ACTIVITE"), texte(q, "Activite"));
        e.AddText(QStringLiteral("COMPTE"), texte(q, "compte") + kEspaceInsecable);
        e.AddText(QStringLiteral("MONTANT"), MontantToStr(q.FieldByName(QStringLiteral("montant")).AsCurrency()));
        e.AddText(QStringLiteral("DATE"), dateCourte(q.FieldByName(QStringLiteral("DateLiquidation")).AsDate()));
        e.AddText(QStringLiteral("REFERENCE"), texte(q, "Reference"));
        e.AddText(QStringLiteral("PARTIELLE"), texte(q, "Partielle"));
        e.AddText(QStringLiteral("NBPJ"), texte(q, "NbPieces"));
        e.AddText(QStringLiteral("ORIGINE"), texte(q, "OrigineLib"));
        e.AddText(QStringLiteral("MONTANT_TOTAL"),
                  MontantToStr(q.FieldByName(QStringLiteral("MontantLiquidation")).AsCurrency()));
    }
    // The file name is first used here, once the document holds its last row: a failure while
    // reading the rows comes before any writing under that name.
    document.Save(fileName);
}

void TdmLiquidations::ExtractionMarcheExecute(const QString& fileName) {
    // Same dataset as the general extraction, but it must have been opened with the procurement
    // columns, such as CodeRubrique, LibProcedure, EPCP and MontantMarche.
    db::Dataset& q = qrListeLiquidations;
    ExtractionDocument document(
        ExtractionEnvelope::ForModule(QStringLiteral("PILVO"), session_.etablissementId, session_.anneeExercice),
        QStringLiteral("LIQUIDATIONS"), QStringLiteral("LIQUIDATIONS"));
    for (q.First(); !q.Eof(); q.Next()) {
        ExtractionElement e = document.List().Add(QStringLiteral("LIQUIDATION"));
        e.SetAttribute(QStringLiteral("NUMERO"), texte(q, "NumeroLiquidation"));
        e.AddText(QStringLiteral("FOURNISSEUR"), texte(q, "RaisonSocialeFour"));
        e.AddText(QStringLiteral("ENGAGEMENT"), texte(q, "NumEngagement"));
        e.AddText(QStringLiteral("SERVICE"), texte(q, "Service"));
        e.AddText(QStringLiteral("COMPTE"), texte(q, "Compte") + kEspaceInsecable);
        // The amount is looked up under the column name Column5, here and in
        // ExtractionMarcheDbfExecute; the query behind the dataset has to keep that name.
        e.AddText(QStringLiteral("MONTANT"), MontantToStr(q.FieldByName(QStringLiteral("Column5")).AsCurrency()));
        e.AddText(QStringLiteral("DATE"), dateCourte(q.FieldByName(QStringLiteral("DateLiquidation")).AsDate()));
        e.AddText(QStringLiteral("REFERENCE"), texte(q, "Reference"));
        e.AddText(QStringLiteral("PARTIELLE"), texte(q, "Partielle"));
        e.AddText(QStringLiteral("CODE_RUBRIQUE"), texte(q, "CodeRubrique"));
        e.AddText(QStringLiteral("RUBRIQUE"), texte(q, "LibRubrique"));
        e.AddText(QStringLiteral("PROCEDURE"), texte(q, "LibProcedure"));
        // Only the exact value "O" gives OUI; anything else, an empty field included, gives NON.
        e.AddText(QStringLiteral("EPA"),
                  texte(q, "EPCP") == QLatin1String("O") ? QStringLiteral("OUI") : QStringLiteral("NON"));
        e.AddText(QStringLiteral("MONTANT_MARCHE"),
                  MontantToStr(q.FieldByName(QStringLiteral("MontantMarche")).AsCurrency()));
    }
    document.Save(fileName);
}

// ---- dBase ----

void TdmLiquidations::CreerStructureDbfGene(const QString& fileName) {
    std::vector<dbf::DbfField> champs;
    // Must be the same test as in ExtractionGeneDbfExecute, which fills the columns by position.
    // If only one of them counted the RIB, the values after TIERS would land one column off.
    const bool ribEcrit = session_.codeMetropole == QLatin1Char('T');
    // The columns are in two tables so that the optional RIB can go between TIERS and IBAN. A
    // dBase field name holds at most ten characters, which FOURNISSEUR or MONTANT_TOTAL of the XML
    // would exceed.
    static const Champ kAvant[] = {{"ETABLIS", 'C', 8, 0},  {"EXERCICE", 'N', 15, 0}, {"NUMERO", 'N', 15, 0},
                                   {"FOURNIS", 'C', 30, 0}, {"TIERS", 'C', 30, 0}};
    static const Champ kApres[] = {{"IBAN", 'C', 40, 0},      {"BIC", 'C', 11, 0},      {"ENGAGT", 'C', 7, 0},
                                   {"SERVICE", 'C', 6, 0},    {"DOMAINE", 'C', 6, 0},   {"ACTIVITE", 'C', 9, 0},
                                   {"COMPTE", 'C', 10, 0},    {"MONTANT", 'N', 15, 3},  {"DATE", 'D', 8, 0},
                                   {"REFERENCE", 'C', 40, 0}, {"PARTIELLE", 'C', 1, 0}, {"NBPJ", 'N', 15, 0},
                                   {"ORIGINE", 'C', 30, 0},   {"MTTOTAL", 'N', 15, 3}};
    for (const Champ& c : kAvant) champs.push_back({QString::fromLatin1(c.nom), c.type, c.largeur, c.decimales});
    if (ribEcrit) champs.push_back({QStringLiteral("RIB"), 'C', 30, 0});
    for (const Champ& c : kApres) champs.push_back({QString::fromLatin1(c.nom), c.type, c.largeur, c.decimales});
    // The empty table and its path wait in the object until ExtractionGeneDbfExecute fills and
    // saves them. A table left from an earlier call is replaced.
    tbDest_ = std::make_unique<dbf::DbfTable>(champs, dbf::DbfLevel::DBase4);
    dbfChemin_ = CheminTableDbf(fileName);
}

void TdmLiquidations::ExtractionGeneDbfExecute() {
    // The structure has to be created first. Extraire compares this message word for word, so it
    // cannot be reworded here alone.
    if (!tbDest_) throw dbf::DbfError(QStringLiteral("Fichier DBF invalide."));
    dbf::DbfTable& t = *tbDest_;
    db::Dataset& q = qrListeLiquidations;
    const bool ribEcrit = session_.codeMetropole == QLatin1Char('T');
    for (q.First(); !q.Eof(); q.Next()) {
        const int r = t.AppendRecord();
        const Banque b = banque(q);
        // A running index, because the RIB shifts what follows: position 5 is the RIB when it is
        // written and the IBAN otherwise. The calls below must keep the column order of
        // CreerStructureDbfGene.
        int f = 0;
        t.SetString(r, f++, colonne(session_.etablissementId, 8));
        t.SetInteger(r, f++, session_.anneeExercice);
        t.SetInteger(r, f++, q.FieldByName(QStringLiteral("NumeroLiquidation")).AsLargeInt());
        t.SetString(r, f++, colonne(texte(q, "RaisonSocialeFour"), 30));
        t.SetString(r, f++, colonne(texte(q, "RaisonSocialeTiers"), 30));
        if (ribEcrit) t.SetString(r, f++, colonne(ribExtrait(b), 30));
        t.SetString(r, f++, colonne(FormaterIBANExtraction(b.iban), 40));
        t.SetString(r, f++, colonne(b.bic, 11));
        t.SetString(r, f++, colonne(texte(q, "NumEngagement"), 7));
        t.SetString(r, f++, colonne(texte(q, "Service"), 6));
        t.SetString(r, f++, colonne(texte(q, "Domaine"), 6));
        t.SetString(r, f++, colonne(texte(q, "Activite"), 9));
        t.SetString(r, f++, colonne(texte(q, "compte"), 10));
        t.SetCurrency(r, f++, q.FieldByName(QStringLiteral("montant")).AsCurrency());
        const QDate d = q.FieldByName(QStringLiteral("DateLiquidation")).AsDate();
        if (d.isValid()) t.SetDate(r, f, d);
        // Advanced outside the test: a row without a valid date leaves DATE unset, and the
        // reference still goes into its own column.
        ++f;
        t.SetString(r, f++, colonne(texte(q, "Reference"), 40));
        t.SetString(r, f++, colonne(texte(q, "Partielle"), 1));
        t.SetInteger(r, f++, q.FieldByName(QStringLiteral("NbPieces")).AsInteger());
        t.SetString(r, f++, colonne(texte(q, "OrigineLib"), 30));
        t.SetCurrency(r, f++, q.FieldByName(QStringLiteral("MontantLiquidation")).AsCurrency());
    }
    t.Save(dbfChemin_);
    // Dropped once saved, so that another fill without a new structure throws instead of adding
    // the same rows again.
    tbDest_.reset();
}

void TdmLiquidations::CreerStructureDbfMarche(const QString& fileName) {
    // Sixteen columns with none optional, which lets ExtractionMarcheDbfExecute use literal
    // positions 0 to 15. Inserting a column here means renumbering the calls there.
    static const Champ kChamps[] = {
        {"ETABLIS", 'C', 8, 0},    {"EXERCICE", 'N', 15, 0},   {"NUMERO", 'N', 15, 0},   {"FOURNIS", 'C', 40, 0},
        {"ENGAGT", 'C', 7, 0},     {"SERVICE", 'C', 6, 0},     {"COMPTE", 'C', 10, 0},   {"MONTANT", 'N', 15, 3},
        {"DATE", 'D', 8, 0},       {"REFERENCE", 'C', 40, 0},  {"PARTIELLE", 'C', 1, 0}, {"C.RUBRIQUE", 'C', 8, 0},
        {"RUBRIQUE", 'C', 30, 0},  {"PROCEDURE", 'C', 60, 0},  {"EPA", 'C', 10, 0},      {"MONTANTEPA", 'N', 15, 3}};
    std::vector<dbf::DbfField> champs;
    for (const Champ& c : kChamps) champs.push_back({QString::fromLatin1(c.nom), c.type, c.largeur, c.decimales});
    tbDest_ = std::make_unique<dbf::DbfTable>(champs, dbf::DbfLevel::DBase4);
    dbfChemin_ = CheminTableDbf(fileName);
}

void TdmLiquidations::ExtractionMarcheDbfExecute() {
    if (!tbDest_) throw dbf::DbfError(QStringLiteral("Fichier DBF invalide."));
    dbf::DbfTable& t = *tbDest_;
    db::Dataset& q = qrListeLiquidations;
    for (q.First(); !q.Eof(); q.Next()) {
        const int r = t.AppendRecord();
        t.SetString(r, 0, colonne(session_.etablissementId, 8));
        t.SetInteger(r, 1, session_.anneeExercice);
        t.SetInteger(r, 2, q.FieldByName(QStringLiteral("NumeroLiquidation")).AsLargeInt());
        t.SetString(r, 3, colonne(texte(q, "RaisonSocialeFour"), 40));
        t.SetString(r, 4, colonne(texte(q, "NumEngagement"), 7));
        t.SetString(r, 5, colonne(texte(q, "Service"), 6));
        t.SetString(r, 6, colonne(texte(q, "Compte"), 10));
        t.SetCurrency(r, 7, q.FieldByName(QStringLiteral("Column5")).AsCurrency());
        const QDate d = q.FieldByName(QStringLiteral("DateLiquidation")).AsDate();
        // With literal positions an invalid date just leaves column 8 unset.
        if (d.isValid()) t.SetDate(r, 8, d);
        t.SetString(r, 9, colonne(texte(q, "Reference"), 40));
        t.SetString(r, 10, colonne(texte(q, "Partielle"), 1));
        t.SetString(r, 11, colonne(texte(q, "CodeRubrique"), 8));
        t.SetString(r, 12, colonne(texte(q, "LibRubrique"), 30));
        t.SetString(r, 13, colonne(texte(q, "LibProcedure"), 60));
        t.SetString(r, 14, texte(q, "EPCP") == QLatin1String("O") ? QStringLiteral("OUI") : QStringLiteral("NON"));
        t.SetCurrency(r, 15, q.FieldByName(QStringLiteral("MontantMarche")).AsCurrency());
    }
    t.Save(dbfChemin_);
    tbDest_.reset();
}

// Runs one of the four extractions and turns a std::exception into a result, so the caller reads
// the outcome from the flag and the text. The dBase branches create the structure before filling
// it, as the fill methods require.
ResultatExtraction TdmLiquidations::Extraire(const QString& fileName, bool xml, bool marche) {
    const char* tag = xml ? (marche ? "TdmLiquidations.ExtractionMarcheExecute" : "TdmLiquidations.ExtractionGeneExecute")
                          : (marche ? "TdmLiquidations.ExtractionMarcheDbfExecute"
                                    : "TdmLiquidations.ExtractionGeneDbfExecute");
    // The wait cursor needs a QGuiApplication; under a plain QCoreApplication, or with no
    // application object, the cast gives null and the cursor calls are skipped.
    const bool curseur = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (curseur) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ResultatExtraction r;
    try {
        if (xml && marche)
            ExtractionMarcheExecute(fileName);
        else if (xml)
            ExtractionGeneExecute(fileName);
        else if (marche) {
            CreerStructureDbfMarche(fileName);
            ExtractionMarcheDbfExecute();
        } else {
            CreerStructureDbfGene(fileName);
            ExtractionGeneDbfExecute();
        }
        r = {true, kSucces};
    } catch (const std::exception& e) {
        // A failure may come between creation and saving; the half-filled table is dropped here.
        tbDest_.reset();
        const QString t = QString::fromUtf8(e.what()).trimmed();
        // The cause is recognised by its exact text, after trimming. These two messages are
        // answered without a log entry; others are logged with the tag of the method that was
        // running.
        if (t == QStringLiteral("Erreur d'écriture dans le flux") || t == QLatin1String("Fichier DBF invalide.")) {
            r = {false, kDisque};
        } else {
            r = {false, kImpossible};
            Journaliser('W', QStringLiteral("PILVO : ") + t, QString::fromLatin1(tag));
        }
    }
    // Reached after a success and after a caught failure alike, so the cursor pushed above is
    // popped once.
    if (curseur) QGuiApplication::restoreOverrideCursor();
    return r;
}

}  // namespace qor::pilvo::liquidations
