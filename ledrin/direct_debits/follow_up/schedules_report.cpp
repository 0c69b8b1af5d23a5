// The schedule letters.
#include "framework/tools.h"
#include "ledrin/direct_debits/follow_up/schedules.h"
#include "platform/db/statement.h"
#include "framework/main_data_module.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::follow_up {

using report::Band;
using report::BandKind;

namespace {
// Decodes the accented French literals as UTF-8; QString::fromLatin1 would garble every "é" and
// "ç" in the letter.
QString L(const char* s) { return QString::fromUtf8(s); }
// Reads a column as trimmed text, with NULL as an empty string, so a column from an unmatched LEFT
// JOIN simply prints as nothing.
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
}  // namespace

// Finds the sender in two reads: first the support establishment, if there is one, then the names,
// ICS and agency of whichever establishment was retained. Both the deposit account and the agency
// come from that one, so an SACD's letter shows its support's ICS and accountant.
ExpediteurEcheancier TdmAssistEcheanciers::LireExpediteur(const QString& etablissement) {
    // An SACD writes under its support establishment.
    const QString support = db::ScalarString(dm_.MyConnection(),
                                             QStringLiteral("SELECT S.SUPPORT_ID FROM SACD_SUPPORTS S JOIN ETABLISSEMENTS E ON "
                                                            "E.ETABLISSEMENT_ID = S.SACD_ID WHERE S.SACD_ID = :e AND E.TYPE_STRUCTURE = 3"),
                                             {{QStringLiteral("e"), etablissement}})
                                .trimmed();
    // LEFT JOINs keep the establishment's row when it has no deposit account or no agency; only
    // the matching fields then come back empty. A_NOM, A_TEL, A_FAX and A_MAIL rename the agency's
    // columns, which would otherwise share their names with the establishment's.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT E.PATRONYME, E.TELEPHONE, E.TELECOPIE, E.EMAIL, CD.ICS, A.PATRONYME AS A_NOM, A.ADRESSE1, A.ADRESSE2, "
                       "A.CODE_POSTAL, A.VILLE, A.COMPTABLE, A.TELEPHONE AS A_TEL, A.TELECOPIE AS A_FAX, A.EMAIL AS A_MAIL FROM "
                       "ETABLISSEMENTS E LEFT JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID LEFT JOIN "
                       "ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = E.AGENCE_ID WHERE E.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), support.isEmpty() ? etablissement : support}});
    ExpediteurEcheancier x;
    // An unknown code gives a sender with every field empty rather than an error.
    if (q->IsEmpty()) return x;
    x.etablissement = texte(*q, "PATRONYME");
    x.telephone = texte(*q, "TELEPHONE");
    x.fax = texte(*q, "TELECOPIE");
    x.email = texte(*q, "EMAIL");
    x.ics = texte(*q, "ICS");
    x.agence = texte(*q, "A_NOM");
    x.adresse1 = texte(*q, "ADRESSE1");
    x.adresse2 = texte(*q, "ADRESSE2");
    x.codePostal = texte(*q, "CODE_POSTAL");
    x.ville = texte(*q, "VILLE");
    x.comptable = texte(*q, "COMPTABLE");
    x.agenceTelephone = texte(*q, "A_TEL");
    x.agenceFax = texte(*q, "A_FAX");
    x.agenceEmail = texte(*q, "A_MAIL");
    return x;
}

// Builds the letters from a flat table with one row per due date. The recipient, pupils and bank
// details are repeated on each row of a debtor, because the group's header and footer take their
// fields from the rows. A debtor without lines adds no row and so gets no letter.
std::unique_ptr<report::Report> CreerEcheanciers(const ExpediteurEcheancier& x, const QDate& dateTravail,
                                                 const std::vector<EcheancierDebiteur>& debiteurs) {
    // Thirty-three blanks push the following lines of the sender's block to the right, under the
    // agency's name; the width goes with the "Agence comptable : " label in front of it.
    const QString blancs(33, QLatin1Char(' '));
    QString adresseAgence = x.adresse1;
    if (!x.adresse1.isEmpty() && !x.adresse2.isEmpty()) adresseAgence += QLatin1Char('\n') + blancs + x.adresse2;
    const QString expediteur = L("Agence comptable : ") + x.agence + QLatin1Char('\n') + blancs + adresseAgence + QLatin1Char('\n') +
                               blancs + x.codePostal + QLatin1Char(' ') + x.ville + QLatin1Char('\n') + blancs + L("Tél. : ") +
                               x.agenceTelephone + QStringLiteral(", Fax : ") + x.agenceFax + QLatin1Char('\n') + blancs +
                               QStringLiteral("Mail : ") + x.agenceEmail + QStringLiteral(" \nEtablissement de scolarisation : ") +
                               x.etablissement + L("\nIdentifiant Créancier SEPA : ") + x.ics;
    // The order of these columns is the order of the values in addRow below; a column added or
    // moved here has to be moved there too.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DEBITEUR_ID"), QStringLiteral("DESTINATAIRE"), QStringLiteral("ELEVES"), QStringLiteral("COORDONNEES"),
                    QStringLiteral("DATE"), QStringLiteral("MONTANT"), QStringLiteral("MARQUE")});
    for (const EcheancierDebiteur& d : debiteurs) {
        QString adresse = d.adresse1;
        if (!d.adresse1.isEmpty() && !d.adresse2.isEmpty()) adresse += QLatin1Char('\n') + d.adresse2;
        const QString destinataire = d.nom + QLatin1Char(' ') + d.prenom + QLatin1Char('\n') + adresse + QLatin1Char('\n') +
                                     d.codePostal + QLatin1Char(' ') + d.ville;
        // The service to contact is the establishment, with its own telephone, fax and mail,
        // whereas the sender's block above carries the agency's.
        const QString coordonnees = L("Vos coordonnées :\nRéférence Unique de Mandat : ") + d.rum + QStringLiteral("\nTitulaire : ") +
                                    d.titulaire + QStringLiteral("\nIBAN : ") + d.iban + QStringLiteral("\nBIC : ") + d.bic +
                                    L("\nPour tout renseignement concernant le prélèvement, s'adresser au service gestionnaire de ") +
                                    x.etablissement + L(" : Tél. : ") + x.telephone + QStringLiteral(", Fax : ") + x.fax +
                                    QStringLiteral(", Mail : ") + x.email + QLatin1Char('.');
        // A debtor's rows are added one after the other, in the order of his lines. The group
        // breaks on DEBITEUR_ID, so rows of one debtor scattered among others would split his
        // letter.
        for (const LigneEcheancier& l : d.lignes)
            source->addRow({QString::number(d.debiteurId), destinataire, d.eleves.join(QLatin1Char('\n')), coordonnees,
                            l.reglement.toString(QStringLiteral("dd/MM/yyyy")), MontantToStr(l.montant), l.Marque()});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des échéanciers de prélèvement automatique"));
    r->setDocumentName(QStringLiteral("Echeanciers prelevement automatique"));
    // The source is moved into the report, so every row has to be added before this point.
    r->setDataSource(std::move(source));
    report::Group& g = r->addGroup(QStringLiteral("DEBITEUR"), QStringLiteral("DEBITEUR_ID"));
    // Each debtor starts on a new page, which makes one letter per page as long as his due dates
    // fit between header and footer.
    g.setNewPage(true);
    Band& h = g.header();
    // Place and date stand at the top right; the date is the working date received from the
    // caller, not the system's.
    h.addText(QStringLiteral("A ") + x.ville + QStringLiteral(", le ") + dateTravail.toString(QStringLiteral("dd/MM/yyyy")),
              QRectF(110, 0, 80, 5));
    h.addText(expediteur, QRectF(0, 8, 190, 40)).setWordWrap(true);
    h.addField(QStringLiteral("DESTINATAIRE"), QRectF(110, 50, 80, 20)).setWordWrap(true);
    h.addText(L("Madame, Monsieur\n\nVous avez choisi le prélèvement automatique pour régler les sommes dont vous êtes redevable au "
                "titre de la restauration et/ou de l'hébergement  de votre (vos) enfant(s) scolarisé(s) dans l'établissement : ") +
                  x.etablissement + QStringLiteral(" . "),
              QRectF(0, 75, 190, 20))
        .setWordWrap(true);
    h.addField(QStringLiteral("ELEVES"), QRectF(5, 96, 185, 15)).setWordWrap(true);
    h.addText(L("Sauf changement dont nous vous préviendrons, les prélèvements seront effectués selon l'échéancier suivant :"),
              QRectF(0, 113, 190, 5));
    // The two headings take x = 30 and x = 60, the same positions as the DATE and MONTANT fields
    // of the detail band; they have to move together.
    h.addText(QStringLiteral("Date"), QRectF(30, 119, 30, 5)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(60, 119, 30, 5)).setBold(true);
    // The lowest texts, the column headings, start at 119 and are 5 high, ending at 124; 125
    // leaves the due dates to begin just under them.
    h.setHeight(125);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("DATE"), QRectF(30, 0, 30, 5));
    d.addField(QStringLiteral("MONTANT"), QRectF(60, 0, 30, 5)).setAlignment(Qt::AlignRight);
    // Empty on an ordinary line and "(*)" on an adjustment one; the note at the foot of the letter
    // explains the mark.
    d.addField(QStringLiteral("MARQUE"), QRectF(92, 0, 10, 5));
    d.setHeight(5);
    Band& f = g.footer();
    f.addText(L("Je vous prie d'agréer, Madame, Monsieur l'expression de mes salutations distinguées."), QRectF(0, 5, 190, 5));
    f.addText(QStringLiteral("L'Agent comptable,\n") + x.comptable, QRectF(120, 12, 70, 10)).setWordWrap(true);
    f.addField(QStringLiteral("COORDONNEES"), QRectF(0, 25, 190, 30)).setWordWrap(true);
    // This note is printed on every letter, including one where no line carries the mark.
    f.addText(L("(*)  Reste dû de la période : Le montant ajusté vous sera communiqué en temps voulu, s'il est différent de celui "
                "indiqué dans le présent échéancier. "),
              QRectF(0, 57, 190, 10))
        .setWordWrap(true);
    // The note above starts at 57 and is 10 high, ending at 67, so 68 holds it whole.
    f.setHeight(68);
    return r;
}

}  // namespace qor::ledrin::direct_debits::follow_up
