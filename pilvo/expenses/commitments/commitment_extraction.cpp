/*
 * Turns the rows of an opened print query into an XML or dBase file with renamed columns.
 * ExtraireEngagements picks the mapping text for the information kind and format,
 * ListeCorrespondance cuts it into pairs, and the writer of the chosen format receives those pairs
 * with the dataset. The query has to be open beforehand, since nothing here opens it. A failed
 * write ends in a warning and a false result, while other errors travel on to the caller.
 */
#include "pilvo/expenses/commitments/commitment_extraction.h"

#include "framework/message_dialog.h"

namespace qor::pilvo::commitments {

const QString& CorrespondanceEngagements(int infoEdition, bool xml) {
    static const QString generale = QStringLiteral(
        "ETABLISSEMENT_ID=ETAB.;EXERCICE=EXERCICE;NUMEROENGAGEMENT=NUMERO;NUMEROFOURNISSEUR=N_FOURN;"
        "CODE_SERVICE=SERVICE;CODE_DOMAINE=DOMAINE;CODE_ACTIVITE=ACTIVITE;RAISON_SOCIALE=FOURNIS;"
        "MONTANT=MONTANT;MTTOTAL=MTTOTAL;DATE_SAISIE=DATE;REFERENCE=REFERENCE;ORIGINE=ORIGINE");
    static const QString marcheDbf = QStringLiteral(
        "ETABLISSEMENT_ID=ETAB;EXERCICE=EXERCICE;NUMEROENGAGEMENT=NUMERO;NUMEROFOURNISSEUR=N_FOURN;"
        "RAISON_SOCIALE=FOURNIS;MTTOTAL=MTTOTAL;MONTANT=MONTANT;CODERUBRIQUE=C.RUBRIQUE;LIBRUBRIQUE=RUBRIQUE;"
        "CODE_SERVICE=SERVICE;LIBPROCEDURE=PROCEDURE;EPCP=EPCP;MONTANTMARCHE=MONTANTEPC;");
    static const QString marcheXml = QStringLiteral(
        "NUMEROENGAGEMENT=NUMEROENGAGEMENT;NUMEROFOURNISSEUR=NUMEROFOURNISSEUR;RAISON_SOCIALE=RAISON_SOCIALE;"
        "MTTOTAL=MTTOTAL;MONTANT=MONTANT;CODERUBRIQUE=C.CODERUBRIQUE;LIBRUBRIQUE=LIBRUBRIQUE;CODE_SERVICE=SERVICE;"
        "LIBPROCEDURE=LIBPROCEDURE;EPCP=EPCP;MONTANTMARCHE=MONTANTEPC;");
    // Kind 2 alone has one mapping per format; another kind gets the general one, for XML as well.
    if (infoEdition != 2) return generale;
    return xml ? marcheXml : marcheDbf;
}

QStringList ListeCorrespondance(const QString& correspondance) {
    QStringList paires;
    // The market mappings end with a semicolon; skipping empty parts keeps that from adding an
    // empty pair.
    for (const QString& p : correspondance.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (p.contains(QLatin1Char('='))) paires << p.trimmed();
    return paires;
}

bool ExtraireEngagements(db::Dataset& edition, int infoEdition, bool xml, const QString& fichier,
                         const ExtractionEnvelope& enveloppe) {
    if (!edition.Active() || edition.IsEmpty()) return false;
    const QStringList paires = ListeCorrespondance(CorrespondanceEngagements(infoEdition, xml));
    try {
        if (xml) return ExportXML(fichier, QStringLiteral("ENGAGEMENTS"), edition, paires, {}, enveloppe);
        return ExportDBF(fichier, edition, {}, paires);
    } catch (const std::exception& e) {
        // The writers' failed write: the disk refused the file, which was not left behind. Any other
        // failure goes on to the application-wide handler.
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // The two write failures are recognised by their message text, so these strings must match
        // the writers' wording exactly; a reworded message would be rethrown instead of shown.
        if (texte != QStringLiteral("Erreur d'écriture dans le flux") && texte != QLatin1String("Fichier DBF invalide."))
            throw;
        MessageDlgQOR(QStringLiteral("Espace disque insuffisant"), mtWarning, mbOKOnly, 0);
        return false;
    }
}

}  // namespace qor::pilvo::commitments
