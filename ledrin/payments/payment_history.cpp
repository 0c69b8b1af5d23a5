/*
 * Lists the validated payments of a period for a search, as one UNION ALL of up to ten SELECTs,
 * one per part of kParties, all giving the same columns in the same order. requete binds the
 * search's values and adds each part's own condition and the establishments the user may access;
 * the result feeds either a paged grid or a full list, which the two extraction methods write out.
 * The Remplir methods supply the search's choices, whose kind letter conditionPartie and valeurs
 * then read. The reading methods refresh the snapshot unless a transaction is open, and on failure
 * log and rethrow through echec.
 */
#include "ledrin/payments/payment_history.h"

#include <set>

#include "framework/bank_identifiers.h"
#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The three families of payments and what each part reads from its own tables.
enum class Famille { Manuel, Mandat, Regie, Externe };

// One SELECT of the union. Payments of one family are split by type because the payee comes from
// another table, or is a fixed text, for each.
struct Partie {
    Famille famille;
    QChar type;  // 'B', 'D', 'O'; none for the external payments
    int rang;    // the part's number, part of the row's key
};

const Partie kParties[] = {
    {Famille::Manuel, QLatin1Char('B'), 1}, {Famille::Manuel, QLatin1Char('D'), 2}, {Famille::Manuel, QLatin1Char('O'), 3},
    {Famille::Mandat, QLatin1Char('B'), 4}, {Famille::Mandat, QLatin1Char('D'), 5}, {Famille::Mandat, QLatin1Char('O'), 6},
    {Famille::Regie, QLatin1Char('B'), 7},  {Famille::Regie, QLatin1Char('D'), 8},  {Famille::Regie, QLatin1Char('O'), 9},
    {Famille::Externe, QChar(), 10},
};

// The alias of the table that holds the part's amount, date and bank columns.
QString table(Famille f) {
    // The letter is also the alias fixed in the FROM of selectPartie; Mandat and Regie share l,
    // the payment lines.
    switch (f) {
        case Famille::Manuel: return QStringLiteral("m");
        case Famille::Externe: return QStringLiteral("x");
        default: return QStringLiteral("l");
    }
}

// The payee's name as the list shows it, and the name a payee search reads ("O" shows the
// miscellaneous creditors but is searched by its beneficiary).
QString payeAffiche(const Partie& p) {
    // Type "D" reads alias d, which selectPartie joins for that type alone. Missing names become
    // empty texts, so the column is never null for want of a payee.
    if (p.famille == Famille::Externe) return QStringLiteral("COALESCE(x.DESTINATAIRE, '')");
    if (p.type == QLatin1Char('D')) return QStringLiteral("COALESCE(d.RAISON_SOCIALE, '')");
    if (p.type == QLatin1Char('O')) return QStringLiteral("'DIVERS CREANCIERS'");
    return QStringLiteral("COALESCE(b.RAISON_SOCIALE, '')");
}
// Differs from payeAffiche for "O" alone: a search in the fixed text would match all such rows or
// none, so the beneficiary's name is read instead.
QString payeCherche(const Partie& p) {
    if (p.famille == Famille::Externe) return QStringLiteral("COALESCE(x.DESTINATAIRE, '')");
    if (p.type == QLatin1Char('D')) return QStringLiteral("COALESCE(d.RAISON_SOCIALE, '')");
    return QStringLiteral("COALESCE(b.RAISON_SOCIALE, '')");
}

// One part's SELECT, FROM and the WHERE every search shares (type, period, class 4 left out); the
// search's own condition and the establishments follow.
QString selectPartie(const Partie& p) {
    const QString t = table(p.famille);
    // UNION ALL pairs columns by position, so the three branches below must give the same columns
    // in the same order; LignesHistorique also reads them by position. A column added to one
    // branch needs its counterpart in the others.
    QString s = QStringLiteral("SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, %1.DATE_VALIDATION, %1.MONTANT, ").arg(t);
    switch (p.famille) {
        case Famille::Manuel:
            // The outer joins keep a payment whose beneficiary, account or order is missing: texts
            // then come out empty and the order and slip numbers as -1.
            s += QStringLiteral(
                "COALESCE(m.REFERENCE, '') AS REFERENCE, COALESCE(b.RAISON_SOCIALE, '') AS BENEFICIAIRE, %1 AS "
                "DESTINATAIRE, e.PATRONYME, COALESCE(cp.NUMERO, '') AS COMPTE_PAIEMENT, COALESCE(cl.NUMERO, '') AS "
                "COMPTE_LIAISON, '' AS REFECRIT, COALESCE(op.NUMERO, -1) AS ORDREPAIEMENT, COALESCE(bd.NUMERO, -1) AS "
                "BORDEREAU, '' AS NO_FACTURE, %2 AS PARTIE, m.PAIEMENT_MANUEL_ID AS LIGNE FROM PAIEMENTS p JOIN "
                "PAIEMENTS_MANUELS m ON m.PAIEMENT_ID = p.PAIEMENT_ID LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON "
                "b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID ")
                     .arg(payeAffiche(p))
                     .arg(p.rang);
            if (p.type == QLatin1Char('D'))
                s += QStringLiteral("LEFT JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = "
                                    "m.DESTINATAIRE_PAIEMENT_ID ");
            s += QStringLiteral(
                "LEFT JOIN COMPTES_CG cp ON cp.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID LEFT JOIN COMPTES_CG cl ON "
                "cl.COMPTE_CG_ID = m.COMPTE_LIAISON_ID LEFT JOIN ORDRES_PAIEMENTS op ON op.ORDRE_PAIEMENT_ID = "
                "m.ORDRE_PAIEMENT_ID LEFT JOIN BORDEREAUX bd ON bd.BORDEREAU_ID = op.BORDEREAU_ID ");
            break;
        case Famille::Mandat:
        case Famille::Regie:
            // A row stands for a payment line, not a payment: one payment with three lines gives
            // three rows. The operation is narrowed to a single one by the MIN subselect, or each
            // line would be repeated once per operation.
            s += QStringLiteral(
                "COALESCE(l.REFERENCE, '') AS REFERENCE, COALESCE(b.RAISON_SOCIALE, '') AS BENEFICIAIRE, %1 AS "
                "DESTINATAIRE, e.PATRONYME, COALESCE(cp.NUMERO, '') AS COMPTE_PAIEMENT, COALESCE(cl.NUMERO, '') AS "
                "COMPTE_LIAISON, %2 AS REFECRIT, -1 AS ORDREPAIEMENT, -1 AS BORDEREAU, COALESCE(o.NO_FACTURE, '') AS "
                "NO_FACTURE, %3 AS PARTIE, l.LIGNE_PAIEMENT_ID AS LIGNE FROM PAIEMENTS p JOIN LIGNES_PAIEMENTS l ON "
                "l.PAIEMENT_ID = p.PAIEMENT_ID JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID "
                // A replenishment's payment carries a slip of operations: its first one speaks for it.
                "JOIN OPERATIONS_BUDGETAIRES o ON o.OPERATION_BUDGETAIRE_ID = (SELECT MIN(o2.OPERATION_BUDGETAIRE_ID) "
                "FROM OPERATIONS_BUDGETAIRES o2 WHERE o2.PAIEMENT_ID = p.PAIEMENT_ID) LEFT JOIN "
                "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID ")
                     .arg(payeAffiche(p),
                          p.famille == Famille::Mandat ? QStringLiteral("COALESCE(o.REFECRIT, '')") : QStringLiteral("''"))
                     .arg(p.rang);
            if (p.type == QLatin1Char('D'))
                s += QStringLiteral("LEFT JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = "
                                    "l.DESTINATAIRE_PAIEMENT_ID ");
            s += QStringLiteral("LEFT JOIN COMPTES_CG cp ON cp.COMPTE_CG_ID = l.COMPTE_CG_ID LEFT JOIN COMPTES_CG cl ON "
                                "cl.COMPTE_CG_ID = o.COMPTE_LIAISON_PAIEMENT_ID ");
            break;
        case Famille::Externe:
            // External payments name their payee in a text of their own, shown both as beneficiary
            // and as recipient. They give no COMPTE_LIAISON, REFECRIT, order, slip or invoice, so
            // constants hold those places.
            s += QStringLiteral(
                     "COALESCE(x.REFERENCE_1, '') AS REFERENCE, COALESCE(x.DESTINATAIRE, '') AS BENEFICIAIRE, "
                     "COALESCE(x.DESTINATAIRE, '') AS DESTINATAIRE, e.PATRONYME, COALESCE(cp.NUMERO, '') AS "
                     "COMPTE_PAIEMENT, '' AS COMPTE_LIAISON, '' AS REFECRIT, -1 AS ORDREPAIEMENT, -1 AS BORDEREAU, '' AS "
                     "NO_FACTURE, %1 AS PARTIE, x.PAIEMENT_EXTERNE_ID AS LIGNE FROM PAIEMENTS p JOIN PAIEMENTS_EXTERNES x "
                     "ON x.PAIEMENT_ID = p.PAIEMENT_ID LEFT JOIN COMPTES_CG cp ON cp.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID ")
                     .arg(p.rang);
            break;
    }
    // The period is half-open: valeurs binds DATE_FIN to the day after the last one, so any time
    // of that last day is inside. The class is the account's own, else the first character of its
    // number, else an empty text; without that last default, a payment with no account would
    // compare to null and be lost.
    s += QStringLiteral("JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID WHERE %1.DATE_VALIDATION >= "
                        ":DATE_DEBUT AND %1.DATE_VALIDATION < :DATE_FIN AND COALESCE(cp.CLASSE, LEFT(cp.NUMERO, 1), '') "
                        "<> '4'")
             .arg(t);
    // Mandat and Regie read the same tables, so the operation's code is what keeps a line from
    // appearing in both.
    if (p.famille == Famille::Mandat) s += QStringLiteral(" AND o.ECRCOD = 'MD'");
    if (p.famille == Famille::Regie) s += QStringLiteral(" AND o.ECRCOD = 'RG'");
    if (p.famille != Famille::Externe) s += QStringLiteral(" AND %1.TYPE_DESTINATAIRE_ID = '%2'").arg(t, p.type);
    return s;
}

// The id column of the part's beneficiary.
QString beneficiaireId(const Partie& p) {
    // Not to be called for the external part, whose SELECT has neither alias; conditionPartie
    // tests for it first.
    return p.famille == Famille::Manuel ? QStringLiteral("m.BENEFICIAIRE_PAIEMENT_ID")
                                        : QStringLiteral("po.BENEFICIAIRE_PAIEMENT_ID");
}

// The search's own condition on one part: empty when the part takes no row of it ("-" marks it).
QString conditionPartie(const Partie& p, const TCriteresHisto& c) {
    // An empty text adds no condition and keeps the whole part; "-" makes requete leave the part
    // out. The placeholders used here must be those valeurs binds for the same search.
    const bool externe = p.famille == Famille::Externe;
    const QString t = table(p.famille);
    switch (c.recherche) {
        case rhEtablissement: return QStringLiteral(" AND p.ETABLISSEMENT_ID = :ETAB");
        case rhBeneficiaire:
            if (c.choix.genre == QLatin1Char('T')) return QString();
            // External payments hold no beneficiary id, so they are matched by the exact name of
            // the choice.
            return externe ? QStringLiteral(" AND x.DESTINATAIRE = :NOM")
                           : QStringLiteral(" AND %1 = :ID").arg(beneficiaireId(p));
        case rhDestinataire: {
            // A choice of recipient 42 keeps parts 2, 5 and 8 by id, a beneficiary keeps 1, 3, 4,
            // 6, 7 and 9, and an external name none of these. Part 10 is kept in each case, by
            // name.
            const QChar g = c.choix.genre;
            if (g == QLatin1Char('T')) return QString();
            if (externe) return QStringLiteral(" AND x.DESTINATAIRE = :NOM");
            // A recipient's payments are the "D" parts', a beneficiary's the others'.
            if (g == QLatin1Char('E')) return QStringLiteral("-");
            if (g == QLatin1Char('D'))
                return p.type == QLatin1Char('D') ? QStringLiteral(" AND %1.DESTINATAIRE_PAIEMENT_ID = :ID").arg(t)
                                                  : QStringLiteral("-");
            return p.type == QLatin1Char('D') ? QStringLiteral("-")
                                              : QStringLiteral(" AND %1 = :ID").arg(beneficiaireId(p));
        }
        case rhMontant: return QStringLiteral(" AND %1.MONTANT = :MONTANT").arg(t);
        case rhMotBeneficiaire:
            if (externe) return QStringLiteral("-");
            return QStringLiteral(" AND ") + db::LikeCondition(QStringLiteral("UPPER(COALESCE(b.RAISON_SOCIALE, ''))"),
                                                               QStringLiteral("MOT"));
        case rhMotDestinataire:
            return QStringLiteral(" AND ") +
                   db::LikeCondition(QStringLiteral("UPPER(%1)").arg(payeCherche(p)), QStringLiteral("MOT"));
        case rhMotFacture:
            // Invoice numbers are read from the budget operations, joined in parts 4 to 9 alone.
            if (p.famille != Famille::Mandat && p.famille != Famille::Regie) return QStringLiteral("-");
            return QStringLiteral(" AND ") +
                   db::LikeCondition(QStringLiteral("UPPER(COALESCE(o.NO_FACTURE, ''))"), QStringLiteral("MOT"));
        case rhCompte:
            // No account chosen means all of them; valeurs makes the same test and then binds
            // nothing.
            if (c.texte.isEmpty()) return QString();
            return QStringLiteral(" AND (%1.RIB = :RIB OR %1.IBAN = :IBAN OR %1.IBAN = :RIB)").arg(t);
        // An unknown kind leaves out every part, and requete then returns an empty text.
        default: return QStringLiteral("-");
    }
}

// The search's values, bound by name.
void valeurs(const TCriteresHisto& c, db::NamedValues& v) {
    v.push_back({QStringLiteral("DATE_DEBUT"), c.debut});
    v.push_back({QStringLiteral("DATE_FIN"), c.fin.addDays(1)});
    switch (c.recherche) {
        case rhEtablissement: v.push_back({QStringLiteral("ETAB"), c.etablissement}); break;
        case rhBeneficiaire:
        case rhDestinataire:
            if (c.choix.genre == QLatin1Char('T')) break;
            // The name is bound for each of these choices, because the external part compares it.
            // The id is not bound for an external name, since a recipient search then leaves out
            // the parts that would use it; the beneficiaries' list offers no such name.
            v.push_back({QStringLiteral("NOM"), c.choix.nom});
            if (c.choix.genre != QLatin1Char('E')) v.push_back({QStringLiteral("ID"), static_cast<long long>(c.choix.id)});
            break;
        case rhMontant: v.push_back({QStringLiteral("MONTANT"), c.montant}); break;
        case rhMotBeneficiaire:
        case rhMotDestinataire:
        case rhMotFacture:
            v.push_back({QStringLiteral("MOT"), db::LikePattern(c.texte.toUpper(), db::LikeMatch::Contains)});
            break;
        case rhCompte: {
            if (c.texte.isEmpty()) break;
            // An IBAN (it starts with a letter) also finds the French RIB it holds, and a RIB its IBAN.
            const bool iban = c.texte.at(0).isLetter();
            // The first four characters of an IBAN are its country code and check digits: FR76
            // followed by 23 characters gives those 23 as the RIB.
            v.push_back({QStringLiteral("IBAN"), iban ? c.texte : CalculerIBAN(c.texte)});
            v.push_back({QStringLiteral("RIB"), iban ? c.texte.mid(4) : c.texte});
            break;
        }
        default: break;
    }
}

// The list's order: kind 0 by amount when asked, every other one chronologically; the part and its
// line make each row's key.
std::vector<db::OrderKey> ordre(const TCriteresHisto& c) {
    // The sort by amount applies to the establishment search alone; tri is ignored for the others.
    // The last three keys identify a row, so rows with equal dates and references keep one fixed
    // order from page to page.
    if (c.recherche == rhEtablissement && c.tri == 1)
        return {{QStringLiteral("ETABLISSEMENT_ID")}, {QStringLiteral("MONTANT")}, {QStringLiteral("PAIEMENT_ID")},
                {QStringLiteral("PARTIE")}, {QStringLiteral("LIGNE")}};
    return {{QStringLiteral("ETABLISSEMENT_ID")}, {QStringLiteral("DATE_VALIDATION")}, {QStringLiteral("REFERENCE")},
            {QStringLiteral("PAIEMENT_ID")}, {QStringLiteral("PARTIE")}, {QStringLiteral("LIGNE")}};
}

}  // namespace

TDmHistoPaiements::TDmHistoPaiements(TdmMain& dm, QStringList etablissements)
    : dm_(dm), etablissements_(std::move(etablissements)) {}

// Adds the allowed codes to v and returns a clause starting with AND, so it must follow a WHERE.
// Call it once per statement and repeat its text in each part: the parts then share the same bound
// names.
QString TDmHistoPaiements::acces(const QString& colonne, db::NamedValues& v) const {
    return QStringLiteral(" AND %1 IN (%2)").arg(colonne, db::BoundList(QStringLiteral("ACCES"), etablissements_, v));
}

// To be called only inside a catch block: the bare throw passes on the exception being handled
// with its own type, and would end the program if there were none. Callers count on it not
// returning; RechercherDateDebut has no return after it.
void TDmHistoPaiements::echec(const QString& texte, const std::exception& e, const QString& operation) {
    dm_.Log('I', texte + QString::fromUtf8(e.what()), operation);
    throw;
}

QString TDmHistoPaiements::requete(const TCriteresHisto& c, db::NamedValues& v) const {
    valeurs(c, v);
    const QString etabs = acces(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    QStringList parties;
    for (const Partie& p : kParties) {
        const QString condition = conditionPartie(p, c);
        if (condition == QLatin1String("-")) continue;
        parties << selectPartie(p) + condition + etabs;
    }
    return parties.join(QStringLiteral(" UNION ALL "));
}

QDate TDmHistoPaiements::RechercherDateDebut(const QDate& jourTravail) {
    try {
        // The snapshot is refreshed outside a transaction only; an open one keeps the view it has.
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString etabs = acces(QStringLiteral("p.ETABLISSEMENT_ID"), v);
        QStringList parties;
        // Each table gives its earliest date and the outer MIN takes the earliest of the three.
        // Null dates and the day 0001-01-01 itself fail the comparison. The class 4 filter of the
        // list is not applied, so the date found may come before the first row listed.
        for (const char* t : {"PAIEMENTS_MANUELS", "PAIEMENTS_EXTERNES", "LIGNES_PAIEMENTS"})
            parties << QStringLiteral("SELECT MIN(t.DATE_VALIDATION) AS D FROM %1 t JOIN PAIEMENTS p ON p.PAIEMENT_ID = "
                                      "t.PAIEMENT_ID WHERE t.DATE_VALIDATION > '0001-01-01'")
                               .arg(QString::fromLatin1(t)) +
                           etabs;
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT MIN(D) FROM (") + parties.join(QStringLiteral(" UNION ALL ")) +
                                       QStringLiteral(") t"),
                                   v);
        // With no dated payment the MIN is null, which gives no valid date, and the working day
        // passed in is returned.
        const QDate d = q->Fields(0).AsDate();
        return d.isValid() ? d : jourTravail;
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la construction de la requête de recherche de la 1ère date de validation : "), e,
              QStringLiteral("TDmHistoPaiements.RechercherDateDebut"));
    }
}

std::vector<TObjComboEtab> TDmHistoPaiements::RemplirComboEtabsYCExtrait() {
    std::vector<TObjComboEtab> r;
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString etabs = acces(QStringLiteral("e.ETABLISSEMENT_ID"), v);
        // One payment of any kind is enough, validated or not. Establishments whose code equals
        // their AGENCE_ID come first, then the others, each group by code.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT e.ETABLISSEMENT_ID, e.PATRONYME FROM ETABLISSEMENTS e WHERE EXISTS (SELECT 1 FROM "
                           "PAIEMENTS p WHERE p.ETABLISSEMENT_ID = e.ETABLISSEMENT_ID)") +
                etabs +
                QStringLiteral(" ORDER BY CASE WHEN e.ETABLISSEMENT_ID = e.AGENCE_ID THEN 0 ELSE 1 END, "
                               "e.ETABLISSEMENT_ID"),
            v);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString id = q->Fields(0).AsString().trimmed();
            r.push_back({id, id + QStringLiteral(" - ") + q->Fields(1).AsString().trimmed()});
        }
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la recherche des établissements pour la liste de recherche : "), e,
              QStringLiteral("TDmMain.RemplirComboEtabsYCExtrait"));
    }
    return r;
}

std::vector<TObjComboHisto> TDmHistoPaiements::RemplirCombo(bool destinataires) {
    // Kind "T" stands for no restriction: conditionPartie returns an empty text for it and valeurs
    // binds no name.
    std::vector<TObjComboHisto> r{{0, QStringLiteral("Tous"), QStringLiteral("Tous"), QLatin1Char('T')}};
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString etabs = acces(QStringLiteral("p.ETABLISSEMENT_ID"), v);
        // Each source gives: kind, id, name, the establishment shown.
        const QString manuels = QStringLiteral(
            " FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
            "b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID ");
        // Both fragments end with a blank and give the beneficiary as b, so the SELECTs and
        // conditions below can be joined to either; only the alias of the payment table differs,
        // passed as t. The inner join leaves out payments with no beneficiary.
        const QString lignes = QStringLiteral(
            " FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = l.PAIEMENT_ID JOIN PAIEMENTS_ORDO po ON "
            "po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = "
            "po.BENEFICIAIRE_PAIEMENT_ID ");
        QStringList parties;
        if (!destinataires) {
            for (const auto& [from, t] : {std::pair{manuels, QStringLiteral("m")}, std::pair{lignes, QStringLiteral("l")}})
                parties << QStringLiteral("SELECT 'B' AS G, b.BENEFICIAIRE_PAIEMENT_ID AS ID, b.RAISON_SOCIALE AS NOM, "
                                          "COALESCE(b.ETABLISSEMENT_ID, '') AS ETAB") +
                               from + QStringLiteral("WHERE %1.DATE_VALIDATION IS NOT NULL").arg(t) + etabs;
        } else {
            // Split as the search splits it: "D" lines give the recipient, all the others their
            // beneficiary. The later SELECTs need no aliases, as a union takes its column names
            // from the first.
            for (const auto& [from, t] : {std::pair{manuels, QStringLiteral("m")}, std::pair{lignes, QStringLiteral("l")}}) {
                parties << QStringLiteral("SELECT 'D' AS G, d.DESTINATAIRE_PAIEMENT_ID AS ID, d.RAISON_SOCIALE AS NOM, "
                                          "COALESCE(b.ETABLISSEMENT_ID, '') AS ETAB") +
                               from +
                               QStringLiteral("JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = "
                                              "%1.DESTINATAIRE_PAIEMENT_ID WHERE %1.DATE_VALIDATION IS NOT NULL AND "
                                              "%1.TYPE_DESTINATAIRE_ID = 'D'")
                                   .arg(t) +
                               etabs;
                parties << QStringLiteral("SELECT 'B', b.BENEFICIAIRE_PAIEMENT_ID, b.RAISON_SOCIALE, "
                                          "COALESCE(b.ETABLISSEMENT_ID, '')") +
                               from +
                               QStringLiteral("WHERE %1.DATE_VALIDATION IS NOT NULL AND COALESCE(%1.TYPE_DESTINATAIRE_ID, "
                                              "'') <> 'D'")
                                   .arg(t) +
                               etabs;
            }
            // External names have no id, so 0 fills the place, and the establishment is the
            // payment's own. One name used by two establishments gives two entries.
            parties << QStringLiteral("SELECT 'E', 0, x.DESTINATAIRE, p.ETABLISSEMENT_ID FROM PAIEMENTS_EXTERNES x JOIN "
                                      "PAIEMENTS p ON p.PAIEMENT_ID = x.PAIEMENT_ID WHERE x.DATE_VALIDATION IS NOT NULL "
                                      "AND COALESCE(x.DESTINATAIRE, '') <> ''") +
                           etabs;
        }
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT G, ID, NOM, ETAB FROM (") +
                                       parties.join(QStringLiteral(" UNION ALL ")) +
                                       QStringLiteral(") t ORDER BY NOM, ETAB, G, ID"),
                                   v);
        for (q->First(); !q->Eof(); q->Next()) {
            TObjComboHisto o;
            o.genre = q->Fields(0).AsString().at(0);
            o.id = q->Fields(1).AsLargeInt();
            // Kept as stored, untrimmed, because the search compares it with x.DESTINATAIRE; the
            // trimmed form is for display only.
            o.nom = q->Fields(2).AsString();
            o.texte = o.nom.trimmed() + QStringLiteral(" - ") + q->Fields(3).AsString().trimmed();
            r.push_back(o);
        }
        // A beneficiary's or recipient's entry already finds the external payments made out to its
        // name: an external name that is also theirs is not listed a second time.
        std::set<QString> noms;
        // All the names are gathered before anything is erased, since the sort may put an external
        // entry ahead of the beneficiary of the same name. The comparison is exact, so a name in
        // other capitals stays listed.
        for (const TObjComboHisto& o : r)
            if (o.genre != QLatin1Char('E')) noms.insert(o.nom);
        std::erase_if(r, [&](const TObjComboHisto& o) { return o.genre == QLatin1Char('E') && noms.count(o.nom); });
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la recherche des bénéficiaires ou des destinataires pour la liste de "
                "recherche : "),
              e, QStringLiteral("TDmHistoPaiements.RemplirCombo"));
    }
    return r;
}

std::vector<TCompteHisto> TDmHistoPaiements::RemplirComboComptes(QChar zone) {
    std::vector<TCompteHisto> r;
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString etabs = acces(QStringLiteral("p.ETABLISSEMENT_ID"), v);
        QStringList parties;
        for (const char* t : {"PAIEMENTS_MANUELS", "LIGNES_PAIEMENTS", "PAIEMENTS_EXTERNES"}) {
            // External payments carry no payment mode: their RIB is formatted.
            const QString mode = QLatin1String(t) == QLatin1String("PAIEMENTS_EXTERNES") ? QStringLiteral("0")
                                                                                        : QStringLiteral("COALESCE(t.MODE_PAIEMENT_ID, 0)");
            // The number is the IBAN for a SEPA payment and the RIB for another; rows whose SEPA
            // mark is neither "O" nor "N" are left out.
            parties << QStringLiteral("SELECT CASE WHEN t.SEPA = 'O' THEN t.IBAN ELSE t.RIB END AS NUMERO, "
                                      "CASE WHEN t.SEPA = 'O' THEN 'O' ELSE 'N' END AS SEPA, %1 AS MODE FROM %2 t JOIN "
                                      "PAIEMENTS p ON p.PAIEMENT_ID = t.PAIEMENT_ID WHERE t.DATE_VALIDATION IS NOT NULL "
                                      "AND COALESCE(t.SEPA, '') IN ('O', 'N')")
                               .arg(mode, QString::fromLatin1(t)) +
                           etabs;
        }
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT NUMERO, SEPA, MODE FROM (") +
                                       parties.join(QStringLiteral(" UNION ALL ")) +
                                       QStringLiteral(") t WHERE COALESCE(NUMERO, '') <> '' ORDER BY NUMERO, SEPA, MODE"),
                                   v);
        // The rows come sorted by number, SEPA mark and mode, and the first one wins: a number
        // under modes 0 and 99 keeps the text made for mode 0.
        std::set<QString> vus;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString numero = q->Fields(0).AsString().trimmed();
            const bool sepa = q->Fields(1).AsString() == QLatin1String("O");
            // In zone "E", or under mode 99, a number that is not SEPA is shown as stored instead
            // of being laid out as a RIB.
            const bool tel = zone == QLatin1Char('E') || q->Fields(2).AsInteger() == 99;
            const QString texte = sepa ? FormaterIBAN(numero).trimmed() : tel ? numero : FormaterRIB(numero);
            // One entry per number: the same number under another mode is the same account.
            if (!vus.insert(numero).second) continue;
            r.push_back({numero, texte});
        }
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la recherche des bénéficiaires ou des destinataires pour la liste de "
                "recherche : "),
              e, QStringLiteral("TDmHistoPaiements.RemplirCombo"));
    }
    return r;
}

std::unique_ptr<db::PagedQuery> TDmHistoPaiements::DefinirRequeteGrilleVisuPaiements(const TCriteresHisto& c) {
    auto q = std::make_unique<db::PagedQuery>(&dm_.MyConnection());
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        // requete fills v while the statement is set, so the loop over v must come after; the
        // order goes in as separate keys, not as part of the text. The query is returned open.
        q->SetSQL(requete(c, v), ordre(c));
        for (const auto& [nom, valeur] : v) q->ParamByName(nom).SetValue(valeur);
        q->Open();
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
                "de la grille de visualisation des paiements"),
              e, QStringLiteral("TDmHistoPaiements.DefinirRequeteGrilleVisuPaiements"));
    }
    return q;
}

std::vector<TLigneHistoPaiement> TDmHistoPaiements::LignesHistorique(const TCriteresHisto& c) {
    std::vector<TLigneHistoPaiement> r;
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString union_ = requete(c, v);
        QStringList tri;
        // The grid's own query and order, read whole. Only the column name of each key goes into
        // the ORDER BY.
        for (const db::OrderKey& k : ordre(c)) tri << k.column;
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT * FROM (") + union_ + QStringLiteral(") h ORDER BY ") +
                                       tri.join(QStringLiteral(", ")),
                                   v);
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneHistoPaiement l;
            // The ch positions must follow the column order of selectPartie, as SELECT * passes it
            // on unchanged. PARTIE and LIGNE serve the sort and are not copied.
            l.paiementId = q->Fields(chPaiement).AsLargeInt();
            l.etablissement = q->Fields(chEtablissement).AsString().trimmed();
            l.validation = q->Fields(chValidation).AsDate();
            l.montant = q->Fields(chMontant).AsCurrency();
            l.reference = q->Fields(chReference).AsString().trimmed();
            l.beneficiaire = q->Fields(chBeneficiaire).AsString().trimmed();
            l.destinataire = q->Fields(chDestinataire).AsString().trimmed();
            l.patronyme = q->Fields(chPatronyme).AsString().trimmed();
            l.comptePaiement = q->Fields(chComptePaiement).AsString().trimmed();
            l.compteLiaison = q->Fields(chCompteLiaison).AsString().trimmed();
            l.refEcrit = q->Fields(chRefEcrit).AsString().trimmed();
            // -1 means no order or no slip; only manual payments can have one.
            l.ordre = q->Fields(chOrdre).AsInteger();
            l.bordereau = q->Fields(chBordereau).AsInteger();
            l.noFacture = q->Fields(chFacture).AsString().trimmed();
            r.push_back(std::move(l));
        }
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation "
                "de la grille de visualisation des paiements"),
              e, QStringLiteral("TDmHistoPaiements.DefinirRequeteGrilleVisuPaiements"));
    }
    return r;
}

// Writes one PAIEMENT element per row and saves the document at the end. Order and slip numbers
// are not exported.
void TDmHistoPaiements::ExtractionExecute(const QString& fichier, const std::vector<TLigneHistoPaiement>& lignes,
                                          int exercice) {
    ExtractionEnvelope env = ExtractionEnvelope::Current();
    env.module = QStringLiteral("LEDRIN");
    env.exercise = exercice;
    env.order = EnvelopeOrder::Module;
    ExtractionDocument doc(env, QStringLiteral("HISTORIQUE DES PAIEMENTS"), QStringLiteral("PAIEMENTS"));
    const QString an = QString::number(exercice);
    for (const TLigneHistoPaiement& l : lignes) {
        ExtractionElement e = doc.List().Add(QStringLiteral("PAIEMENT"));
        e.AddText(QStringLiteral("EXERCICE"), an);
        e.AddText(QStringLiteral("ETABLIS"), l.etablissement);
        e.AddText(QStringLiteral("DATEVALID"), l.validation.toString(QStringLiteral("dd/MM/yyyy")));
        // REFERENCE takes refEcrit, which the query fills for Mandat rows alone, and the payment's
        // own reference goes to REF_PMT. ExtractionDbfExecute makes the same choice.
        e.AddText(QStringLiteral("REFERENCE"), l.refEcrit);
        e.AddText(QStringLiteral("REF_PMT"), l.reference);
        e.AddText(QStringLiteral("NO_FACTURE"), l.noFacture);
        e.AddText(QStringLiteral("MONTANT"), MontantToStr(l.montant));
        e.AddText(QStringLiteral("BENEF."), l.beneficiaire);
        e.AddText(QStringLiteral("DEST."), l.destinataire);
        e.AddText(QStringLiteral("CPTEPAI"), l.comptePaiement);
        e.AddText(QStringLiteral("CPTELIA"), l.compteLiaison);
    }
    doc.Save(fichier);
}

void TDmHistoPaiements::ExtractionDbfExecute(const QString& fichier, const std::vector<TLigneHistoPaiement>& lignes,
                                             int exercice) {
    using F = dbf::DbfField;
    // The column numbers used below are the places in this list, so a field inserted here shifts
    // all that follow it.
    dbf::DbfTable t({F{QStringLiteral("EXERCICE"), 'N', 15, 0}, F{QStringLiteral("ETABLIS"), 'C', 8, 0},
                     F{QStringLiteral("DATEVALID"), 'D', 8, 0}, F{QStringLiteral("REFERENCE"), 'C', 30, 0},
                     F{QStringLiteral("REF_PMT"), 'C', 40, 0}, F{QStringLiteral("NO_FACTURE"), 'C', 40, 0},
                     F{QStringLiteral("MONTANT"), 'F', 15, 3}, F{QStringLiteral("BENEF."), 'C', 30, 0},
                     F{QStringLiteral("DEST."), 'C', 30, 0}, F{QStringLiteral("CPTEPAI"), 'C', 10, 0},
                     F{QStringLiteral("CPTELIA"), 'C', 10, 0}},
                    dbf::DbfLevel::DBase4);
    for (const TLigneHistoPaiement& l : lignes) {
        const int r = t.AppendRecord();
        t.SetInteger(r, 0, exercice);
        // Texts are cut to the width declared for their field: a payment reference of 45
        // characters keeps its first 40.
        t.SetString(r, 1, l.etablissement.left(8));
        if (l.validation.isValid()) t.SetDate(r, 2, l.validation);
        t.SetString(r, 3, l.refEcrit.left(30));
        t.SetString(r, 4, l.reference.left(40));
        t.SetString(r, 5, l.noFacture.left(40));
        t.SetCurrency(r, 6, l.montant);
        t.SetString(r, 7, l.beneficiaire.left(30));
        t.SetString(r, 8, l.destinataire.left(30));
        t.SetString(r, 9, l.comptePaiement.left(10));
        t.SetString(r, 10, l.compteLiaison.left(10));
    }
    // Written whole, or nothing is left at the path.
    t.Save(CheminTableDbf(fichier));
}

}  // namespace qor::ledrin::payments
