// The lists of modifications the validation documents read: the internal lines whose payee is not
// the ordered one or whose payment is split, and the corrected or cancelled external payments.
#include <map>
#include <set>

#include "framework/main_data_module.h"
#include "ledrin/settlement/payment_validation.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// A null becomes an empty string, so callers compare without testing for null. Trailing blanks are
// kept.
QString brut(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); }
// Removes trailing white space only: "AB  " gives "AB", while leading blanks stay.
QString droite(const QString& t) {
    QString r = t;
    while (!r.isEmpty() && r.back().isSpace()) r.chop(1);
    return r;
}
QString texte(db::Dataset& q, int i) { return droite(brut(q, i)); }

// A payee's name and bank account: IBAN and BIC when it is a SEPA one, else its RIB.
struct Payee {
    QString nom, compte, bic;
};
// The SEPA mark must be exactly "O"; any other value, null included, falls back to the RIB with an
// empty BIC. A payee moved from a RIB to an IBAN therefore differs in compte and shows as an
// account change.
Payee payee(const QString& nom, const QString& sepa, const QString& rib, const QString& iban, const QString& bic) {
    return sepa == QLatin1String("O") ? Payee{nom, iban, bic} : Payee{nom, rib, QString()};
}

}  // namespace

// Lists the internal lines that differ from what was ordered, pending ones when run is invalid,
// else those validated at that moment. One query reads the candidate lines, two more the split
// payments and the totals, then the loop classifies each line or drops it.
std::vector<TLignePaiementModifie> TdmValidationPaiements::prepareListePIModif(const QDateTime& run) {
    std::vector<TLignePaiementModifie> liste;
    const bool attente = !run.isValid();
    db::NamedValues v;
    // Only the condition for a past run names :run, so the value is bound only then.
    if (!attente) v.push_back({QStringLiteral("run"), run});
    const QString etabs = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    // The split query has no :run and needs a value list without it. Its condition text still
    // comes from the first call to dans, so both calls must name their parameters alike.
    db::NamedValues seulementEtablissements;
    dans(QStringLiteral("p.ETABLISSEMENT_ID"), seulementEtablissements);
    const QString etat = attente ? QStringLiteral("l.DATE_VALIDATION IS NULL")
                                 : QStringLiteral("l.DATE_HEURE_VALIDATION = :run");
    // The subquery keeps the lowest budget operation of a payment: with operations 7 and 9 it is
    // joined to 7 alone, and its lines are not doubled. The inner joins drop a payment without a
    // PAIEMENTS_ORDO row or an operation; the left joins keep a line without its own payee or
    // account.
    const QString source = QStringLiteral(
        " FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = l.PAIEMENT_ID JOIN ETABLISSEMENTS e ON "
        "e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN "
        "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID JOIN (SELECT PAIEMENT_ID, "
        "MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS NOT NULL GROUP BY "
        "PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN OPERATIONS_BUDGETAIRES o ON o.OPERATION_BUDGETAIRE_ID = "
        "u.OPERATION_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID "
        "LEFT JOIN COMPTES_CG cp ON cp.COMPTE_CG_ID = l.COMPTE_CG_ID LEFT JOIN COMPTES_CG cl ON cl.COMPTE_CG_ID = "
        "o.COMPTE_LIAISON_PAIEMENT_ID WHERE ");
    std::set<std::int64_t> ventiles;
    std::map<std::int64_t, Currency> totaux;
    const QString operation = QStringLiteral("TdmValidationPaiements.prepareListePIModif");
    try {
        // The loop reads the columns by position, counted from 0, so inserting one shifts all
        // those after it. Deferred lines are left out of the pending list only.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT l.PAIEMENT_ID, l.LIGNE_PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, o.REFECRIT, "
                           "b.RAISON_SOCIALE, b.RIB, l.MONTANT, d.RAISON_SOCIALE, d.RIB, l.MOTIF, l.DIFFERER, l.REGLEMENT, "
                           "cp.NUMERO, cl.NUMERO, o.FTRSOC, o.FTRIB, o.FTIBAN, o.FTBIC, o.FTSEPA, o.FGRSOC, o.FGRIB, "
                           "o.FGIBAN, o.FGBIC, o.FGSEPA, l.TYPE_DESTINATAIRE_ID, b.SEPA, b.IBAN, b.BIC, d.SEPA, d.IBAN, "
                           "d.BIC") +
                source + etat + (attente ? QStringLiteral(" AND l.DIFFERER = 'N'") : QString()) + QStringLiteral(" AND") +
                etabs + QStringLiteral("ORDER BY p.ETABLISSEMENT_ID, l.PAIEMENT_ID, l.LIGNE_PAIEMENT_ID"),
            v);
        if (q->IsEmpty()) return liste;
        // The split payments (more than one line, whatever their state) and each payment's total of
        // the lines in the list's state.
        auto s = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT l.PAIEMENT_ID FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON "
                                                  "p.PAIEMENT_ID = l.PAIEMENT_ID WHERE") +
                                       etabs + QStringLiteral("GROUP BY l.PAIEMENT_ID HAVING COUNT(*) > 1"),
                                   seulementEtablissements);
        // A payment with one validated and one pending line counts as split in both lists.
        for (s->First(); !s->Eof(); s->Next()) ventiles.insert(s->Fields(0).AsLargeInt());
        s = db::OpenStatement(dm_.MyConnection(),
                              QStringLiteral("SELECT l.PAIEMENT_ID, SUM(l.MONTANT) FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p "
                                             "ON p.PAIEMENT_ID = l.PAIEMENT_ID WHERE ") +
                                  etat + QStringLiteral(" AND") + etabs + QStringLiteral("GROUP BY l.PAIEMENT_ID"),
                              v);
        // DIFFERER is not tested in this sum: with pending lines of 60 and 40, the second
        // deferred, the listed line of 60 carries a total of 100.
        for (s->First(); !s->Eof(); s->Next()) totaux[s->Fields(0).AsLargeInt()] = s->Fields(1).AsCurrency();
        std::int64_t precedente = -1;
        for (q->First(); !q->Eof(); q->Next()) {
            const std::int64_t ligne = q->Fields(1).AsLargeInt();
            // The joins may return a line more than once. The sort puts such rows side by side, so
            // comparing with the previous identifier is enough to keep the first.
            if (ligne == precedente) continue;
            precedente = ligne;
            const QString type = brut(*q, 25);
            Payee actuel;
            // "B" takes the payment's own payee and "D" the one set on the line; any other type
            // has a fixed name and no account.
            if (type == QLatin1String("B"))
                actuel = payee(texte(*q, 5), brut(*q, 26), texte(*q, 6), texte(*q, 27), texte(*q, 28));
            else if (type == QLatin1String("D"))
                actuel = payee(texte(*q, 8), brut(*q, 29), texte(*q, 9), texte(*q, 30), texte(*q, 31));
            else
                actuel = {QStringLiteral("DIVERS CREANCIERS"), QString(), QString()};
            const bool tiers = !brut(*q, 15).trimmed().isEmpty();
            // Both blocks have the same order: name, RIB, IBAN, BIC, SEPA mark. With o = 20 the
            // name is field 20 and the mark field 24; with o = 15 they are 15 and 19.
            const int o = tiers ? 15 : 20;  // the substitute, else the supplier
            const Payee ordonne = payee(brut(*q, o), brut(*q, o + 4), texte(*q, o + 1), texte(*q, o + 2), texte(*q, o + 3));
            TLignePaiementModifie l;
            l.paiement = q->Fields(0).AsLargeInt();
            l.ligne = ligne;
            l.etablissement = texte(*q, 2);
            l.patronyme = texte(*q, 3);
            l.reference = texte(*q, 4);
            l.beneficiaire = texte(*q, 5);
            l.destinataire = actuel.nom;
            l.montant = q->Fields(7).AsCurrency();
            l.motif = texte(*q, 10);
            l.differer = brut(*q, 11);
            l.reglement = brut(*q, 12);
            l.comptePaiement = texte(*q, 13);
            l.compteLiaison = texte(*q, 14);
            l.totalPaiement = totaux[l.paiement];
            // The first difference found names the state. In a split payment, a line to the
            // ordered payee on another account is thus "Cpte Modifié", and one on the same account
            // "Modifié". Without any difference or split the line is skipped.
            if (actuel.nom != ordonne.nom)
                l.etat = L("Modifié");
            else if (actuel.compte != ordonne.compte || actuel.bic != ordonne.bic)
                l.etat = L("Cpte Modifié");
            else if (ventiles.count(l.paiement) != 0)
                l.etat = L("Modifié");
            else
                continue;
            liste.push_back(std::move(l));
        }
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : erreur lors de la  préparation des paiements internes modifiés : ") + e.text(), operation);
        throw;
    }
    return liste;
}

// Lists the external payments of a run, or the pending ones when run is invalid: those kept but
// changed in amount, BIC or IBAN, and those cancelled.
std::vector<TPaiementExterneModifie> TdmValidationPaiements::SelectListeModifExterne(const QDateTime& run) {
    std::vector<TPaiementExterneModifie> liste;
    const bool attente = !run.isValid();
    db::NamedValues v;
    if (!attente) v.push_back({QStringLiteral("run"), run});
    const QString etabs = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    const QString etat = attente ? QStringLiteral("x.DATE_VALIDATION IS NULL")
                                 : QStringLiteral("x.DATE_HEURE_VALIDATION = :run");
    // %1 is the amount column. Sharing this text gives both halves of the union the same columns
    // in the same order.
    const QString colonnes = QStringLiteral(
        "SELECT x.PAIEMENT_ID, x.DESTINATAIRE, %1, x.MONTANT_INITIAL, x.RIB, x.RIB_INITIAL, x.DOMICILIATION, "
        "x.DOMICILIATION_INITIALE, x.REFERENCE_1, x.ANNULE, x.DIFFERER, p.ETABLISSEMENT_ID, e.PATRONYME, c.NUMERO, "
        "x.TYPE_DESTINATAIRE_ID, x.BIC, x.BIC_INITIAL, x.IBAN, x.IBAN_INITIAL, x.DESTINATAIRE_INITIAL FROM "
        "PAIEMENTS_EXTERNES x JOIN PAIEMENTS p ON p.PAIEMENT_ID = x.PAIEMENT_ID JOIN ETABLISSEMENTS e ON "
        "e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID LEFT JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID WHERE ");
    try {
        // ANNULE is 'N' in one half and 'O' in the other, so UNION ALL brings no duplicates.
        // COALESCE is needed because a plain <> against a null is never true. Cancelled payments
        // come with an amount of 0, deferred or not. ORDER BY 12, 1 counts from 1: column 12 is
        // the establishment, read below as field 11.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            colonnes.arg(QStringLiteral("x.MONTANT")) + etat + QStringLiteral(" AND") + etabs +
                (attente ? QStringLiteral("AND x.DIFFERER = 'N' ") : QString()) +
                QStringLiteral("AND x.ANNULE = 'N' AND (x.MONTANT <> x.MONTANT_INITIAL OR COALESCE(x.BIC, '') <> "
                               "COALESCE(x.BIC_INITIAL, '') OR COALESCE(x.IBAN, '') <> COALESCE(x.IBAN_INITIAL, '')) "
                               "UNION ALL ") +
                colonnes.arg(QStringLiteral("0")) + etat + QStringLiteral(" AND") + etabs +
                QStringLiteral("AND x.ANNULE = 'O' ORDER BY 12, 1"),
            v);
        for (q->First(); !q->Eof(); q->Next()) {
            TPaiementExterneModifie x;
            x.paiement = q->Fields(0).AsLargeInt();
            x.destinataire = texte(*q, 1);
            x.montant = q->Fields(2).AsCurrency();
            x.montantInitial = q->Fields(3).AsCurrency();
            x.rib = texte(*q, 4);
            x.ribInitial = texte(*q, 5);
            x.domiciliation = texte(*q, 6);
            x.domiciliationInitiale = texte(*q, 7);
            x.reference = texte(*q, 8);
            x.annule = brut(*q, 9);
            x.differer = brut(*q, 10);
            x.etablissement = texte(*q, 11);
            x.patronyme = texte(*q, 12);
            x.comptePaiement = texte(*q, 13);
            x.typeDestinataire = brut(*q, 14);
            x.bic = texte(*q, 15);
            x.bicInitial = texte(*q, 16);
            x.iban = texte(*q, 17);
            x.ibanInitial = texte(*q, 18);
            x.destinataireInitial = texte(*q, 19);
            // With a type other than "O", a payment changed in its amount alone keeps an empty
            // etat.
            if (x.typeDestinataire == QLatin1String("O"))
                x.etat = L("Modifié");
            else if (x.rib.trimmed() != x.ribInitial.trimmed() || x.bic.trimmed() != x.bicInitial.trimmed() ||
                     x.iban.trimmed() != x.ibanInitial.trimmed())
                x.etat = L("Cpte modifié");
            liste.push_back(std::move(x));
        }
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : erreur lors de la sélection des paiements externes modifiés : ") + e.text(),
                QStringLiteral("TdmValidationPaiements.SelectListeModifExterne"));
        // Raised again so that a failed query cannot pass for an empty list, on which the wizard
        // would hide the page.
        throw;
    }
    return liste;
}

}  // namespace qor::ledrin::settlement
