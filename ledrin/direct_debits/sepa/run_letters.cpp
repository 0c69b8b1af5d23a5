/*
 * Builds the refund letters and the information letters of a run as printable reports. Each of the
 * two builders filters the plan's lines, writes the full text of a letter for each line kept and
 * stores it as a row of a five-column table; a shared layout then prints the rows. The sender's
 * details are read separately from the database and passed in. A builder returns null when no line
 * calls for a letter, so callers must test the result.
 */
#include "ledrin/direct_debits/sepa/run_letters.h"

#include "framework/bank_identifiers.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::sepa {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// An invalid date gives an empty string, which would leave a gap in the sentence around it.
QString jour(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Builds the address block, one item per line. A blank second address line is dropped, and
// trimming the joined pairs removes the stray space when a first name or postal code is missing.
QString destinataire(const run::TLigneDebiteur& l) {
    QStringList a{(l.nom + QLatin1Char(' ') + l.prenom).trimmed(), l.adresse1.trimmed()};
    if (!l.adresse2.trimmed().isEmpty()) a << l.adresse2.trimmed();
    a << (l.codePostal + QLatin1Char(' ') + l.ville).trimmed();
    return a.join(QLatin1Char('\n'));
}

// One page per row: the sender, the school, the addressee, the place and date, the body (its
// placeholders already replaced), the references and the signature.
std::unique_ptr<report::Report> lettres(const ExpediteurLettres& x, const QDate& dateTravail, const QString& apercu,
                                        const QString& document, std::unique_ptr<report::TableDataSource> source) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    // The report takes ownership of the rows; the field names used below must match the columns
    // declared in source().
    r->setDataSource(std::move(source));
    // The group breaks on the debtor's number and starts a new page, so one letter per page relies
    // on successive rows having different numbers.
    report::Group& g = r->addGroup(QStringLiteral("LETTRE"), QStringLiteral("NUMDEBITEUR"));
    g.setNewPage(true);
    Band& h = g.header();
    // Rectangles are left, top, width and height. The blocks are stacked without overlap: the body
    // runs from 82 to 172, the references from 175 to 210 and the signature from 215 to 227,
    // inside a band 230 high. A longer text needs the blocks below it moved and the height raised.
    h.addText(x.Bloc(), QRectF(0, 0, 110, 32)).setWordWrap(true);
    h.addText(QStringLiteral("Etablissement de scolarisation :"), QRectF(0, 34, 60, 5)).setBold(true);
    h.addField(QStringLiteral("ETABLISSEMENT"), QRectF(60, 34, 130, 5));
    h.addField(QStringLiteral("DESTINATAIRE"), QRectF(110, 45, 80, 22)).setWordWrap(true);
    h.addText(QStringLiteral("A ") + x.ville + QStringLiteral(", le ") + jour(dateTravail), QRectF(110, 70, 80, 5));
    h.addField(QStringLiteral("CORPS"), QRectF(0, 82, 190, 90)).setWordWrap(true);
    h.addField(QStringLiteral("REFERENCES"), QRectF(0, 175, 190, 35)).setWordWrap(true);
    h.addText(QStringLiteral("L'Agent Comptable\n") + x.comptable, QRectF(120, 215, 70, 12)).setWordWrap(true);
    h.setHeight(230);
    return r;
}

// The column order is also the order of the values in each addRow call of both builders; a change
// here must be made there too.
std::unique_ptr<report::TableDataSource> source() {
    return std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("NUMDEBITEUR"), QStringLiteral("ETABLISSEMENT"),
                                                                 QStringLiteral("DESTINATAIRE"), QStringLiteral("CORPS"),
                                                                 QStringLiteral("REFERENCES")});
}

}  // namespace

// Builds the sender's block and leaves out blank optional items with their labels. Telephone and
// fax share a line: the comma appears when both exist, and the line disappears when neither does.
QString ExpediteurLettres::Bloc() const {
    QStringList b{QStringLiteral("Agence Comptable :"), nom, adresse1};
    if (!adresse2.trimmed().isEmpty()) b << adresse2;
    b << (codePostal + QLatin1Char(' ') + ville).trimmed();
    QStringList t;
    if (!telephone.trimmed().isEmpty()) t << L("Tél : ") + telephone;
    if (!fax.trimmed().isEmpty()) t << L("Télécopie : ") + fax;
    if (!t.isEmpty()) b << t.join(QStringLiteral(", "));
    if (!email.trimmed().isEmpty()) b << QStringLiteral("Mail : ") + email;
    return b.join(QLatin1Char('\n'));
}

// An unknown establishment gives a sender with default fields, not an error.
ExpediteurLettres LireExpediteurLettres(db::Connection& connexion, const QString& etablissement) {
    auto q = db::OpenStatement(connexion,
                               QStringLiteral("SELECT PATRONYME, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, TELEPHONE, TELECOPIE, EMAIL, "
                                              "COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                               {{QStringLiteral("e"), etablissement}});
    ExpediteurLettres x;
    if (q->IsEmpty()) return x;
    // Null columns become empty strings and the others are trimmed.
    const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    // The values are assigned by position, so the SELECT list and the members of ExpediteurLettres
    // must keep the same order.
    x = {t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8)};
    return x;
}

// Writes to the debtors of the plan's not-collected list who are owed a refund. The pupils' text
// comes from the callback, called once for each letter kept.
std::unique_ptr<report::Report> CreerLettresRemboursement(const ExpediteurLettres& x, const PlanPrelevement& plan,
                                                          const QDate& dateTravail, const ElevesDebiteur& eleves) {
    auto s = source();
    for (const run::TLigneDebiteur& l : plan.nonPreleves) {
        // An amount that rounds to zero at two decimals, such as 0.004, gets no letter.
        if (ArrondirMontant(2, l.aRembourser) == Currency()) continue;
        const QString corps =
            L("Madame, Monsieur,\n\nVous avez choisi le prélèvement automatique pour régler les sommes dont vous êtes redevable "
              "au titre de la restauration et/ou d'hébergement de votre (vos) enfant(s) scolarisé(s) dans l'établissement "
              "indiqué ci-dessus.\n\n") +
            eleves(l.debiteurId) +
            L("\n\nJe vous informe que nous allons procéder prochainement au remboursement d'une somme  de ") +
            MontantToStr(l.aRembourser) +
            L(" euros pour le motif suivant : régularisation des frais de restauration et/ou d'hébergement au ") +
            jour(plan.echeance) + L(".\n\nCette somme fera l'objet d'un virement sur votre compte courant :\n") + l.titulaire +
            QStringLiteral("\nBIC : ") + l.bic + QStringLiteral("\nIBAN : ") + FormaterIBAN(l.iban);
        // The closing formula stands in this block because the body ends with the bank account to
        // be credited; the information letter has it in its body instead.
        const QString references = L("Références :\nICS : ") + plan.etab.ics + QStringLiteral("\nRUM : ") + l.rum +
                                   L("\n\nMes services sont à votre disposition pour toute information complémentaire.\n\nJe "
                                     "vous prie d'agréer, Madame, Monsieur, l'expression de mes salutations distinguées.");
        s->addRow({l.numero, plan.etab.patronyme, destinataire(l), corps, references});
    }
    // Tested before the rows are moved into the report, since the pointer is empty afterwards.
    if (s->rowCount() == 0) return nullptr;
    return lettres(x, dateTravail, L("Aperçu avant impression des lettres de remboursement"),
                   QStringLiteral("Lettres de remboursement"), std::move(s));
}

// Writes to the debtors whose next collection departs from their schedule, in either direction: 45
// to collect against 50 planned gives a letter quoting both amounts, 50 against 50 gives none.
std::unique_ptr<report::Report> CreerLettresInformation(const ExpediteurLettres& x, const PlanPrelevement& plan,
                                                        const QDate& dateTravail, const ElevesDebiteur& eleves) {
    auto s = source();
    for (const run::TLigneDebiteur& l : plan.aPrelever) {
        // The amounts are compared as they stand, without rounding.
        if (l.aPrelever == l.echeancier) continue;
        // The schedule's amount is named only when it differs from the amount collected.
        const QString initial = L("initialement prévu à ") + MontantToStr(l.echeancier) +
                                L(" euros dans l'échéancier qui vous a été adressé en début de période, ");
        // The date announced is the settlement date, when the collection takes place, whereas the
        // refund letter quotes the due date.
        const QString corps =
            L("Madame, Monsieur,\n\nVous avez choisi le prélèvement automatique pour régler les sommes dont vous êtes redevable "
              "au titre de la restauration et/ou de l'hébergement de votre (vos) enfant(s) scolarisé(s) dans l'établissement "
              "indiqué ci-dessus.\n\n") +
            eleves(l.debiteurId) +
            L("\n\nJe vous informe que le montant de votre prochain prélèvement au titre de la restauration et/ou de "
              "l'hébergement de votre(vos) enfant(s) scolarisé(s) dans l'établissement : ") +
            plan.etab.patronyme + QStringLiteral(", ") + initial + QStringLiteral("sera de ") + MontantToStr(l.aPrelever) +
            L(" euros.\n\nCe prélèvement aura lieu le ") + jour(plan.reglement) +
            L(".\n\nMes services sont à votre disposition pour toute information complémentaire.\n\nJe vous prie d'agréer, "
              "Madame, Monsieur, l'expression de mes salutations distinguées.");
        const QString references = L("Références :\nICS : ") + plan.etab.ics + QStringLiteral("\nRUM : ") + l.rum;
        s->addRow({l.numero, plan.etab.patronyme, destinataire(l), corps, references});
    }
    // A run that follows the schedule for each debtor ends here without a report.
    if (s->rowCount() == 0) return nullptr;
    return lettres(x, dateTravail, L("Aperçu avant impression des lettres d'information"),
                   QStringLiteral("Lettres d'information"), std::move(s));
}

}  // namespace qor::ledrin::direct_debits::sepa
