// The awaiting payments' lookups for the detail windows, the read of an internal payment's awaiting
// part and the four printed lists.
#include <QStringList>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/awaiting_payments.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

// Builds SQL from shared join fragments, opens it on the main data module's connection and hands
// the rows over either as value structs or as an open query. The public list methods only supply a
// statement, its named values and a message; a private reader fills the structs by column
// position, so select order and struct order must agree. The printed lists go through one opener
// that puts the establishment filter into the assembled text. The fragments share the table
// aliases p, e, b, o, l, d, cp and cl, so they must be joined in an order that defines an alias
// before it is used. A failed read is reported and always leaves as an exception, never as an
// empty result.
QString L(const char* s) { return QString::fromUtf8(s); }
// Column indexes here count from 0, whereas the numbers in the ORDER BY clauses count from 1. A
// null becomes an empty string, so callers cannot tell the two apart.
QString texte(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); }
// A null key reads as 0, the same value the structs start with.
std::int64_t entier(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? 0 : q.Fields(i).AsLargeInt(); }

// The payments of an establishment kept in the general accounts, with the establishment's name.
const QString kPaiements = QStringLiteral(
    " FROM PAIEMENTS p JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID AND e.COMPTA_GENE = 'O' ");
// An internal payment: its beneficiary and its first budget operation (a replenishment payment
// carries a slip of them).
const QString kInterne = QStringLiteral(
    "JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
    "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID JOIN (SELECT PAIEMENT_ID, MIN(OPERATION_BUDGETAIRE_ID) AS "
    "OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID IS NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = "
    "p.PAIEMENT_ID JOIN OPERATIONS_BUDGETAIRES o ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID ");
// The awaiting lines of an internal payment, their recipient and accounts (a missing account prints
// empty).
const QString kLignes = QStringLiteral(
    "JOIN LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = p.PAIEMENT_ID AND l.DATE_VALIDATION IS NULL LEFT JOIN "
    "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID LEFT JOIN COMPTES_CG cp ON "
    "cp.COMPTE_CG_ID = l.COMPTE_CG_ID LEFT JOIN COMPTES_CG cl ON cl.COMPTE_CG_ID = o.COMPTE_LIAISON_PAIEMENT_ID ");
// The validation test sits in the inner join, so a validated payment drops out of the list
// altogether. The account is a left join: a payment whose account is still null stays listed, and
// the selects turn its number into an empty text. No b or d alias exists here, so destinataire()
// cannot be used with this fragment.
const QString kExternes = QStringLiteral(
    "JOIN PAIEMENTS_EXTERNES x ON x.PAIEMENT_ID = p.PAIEMENT_ID AND x.DATE_VALIDATION IS NULL LEFT JOIN COMPTES_CG cp "
    "ON cp.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID ");
// Only the join to the manual payment itself can remove a row. Beneficiary, recipient and both
// accounts are left joins, so a payment with one of them unset still prints, with an empty text in
// its place.
const QString kManuels = QStringLiteral(
    "JOIN PAIEMENTS_MANUELS m ON m.PAIEMENT_ID = p.PAIEMENT_ID AND m.DATE_VALIDATION IS NULL LEFT JOIN "
    "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN "
    "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID LEFT JOIN COMPTES_CG cp ON "
    "cp.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID LEFT JOIN COMPTES_CG cl ON cl.COMPTE_CG_ID = m.COMPTE_LIAISON_ID ");
// The recipient's name of a row of recipient type `type`: a recipient's, the beneficiary's, or the
// miscellaneous creditors for a pour ordre one.
QString destinataire(const QString& type) {
    // The argument is a column expression such as l.TYPE_DESTINATAIRE_ID, not a value, and it is
    // pasted into the SQL. The statement around it must define both b and d. A null or unknown
    // type falls to the ELSE branch and shows the beneficiary.
    return QStringLiteral("CASE %1 WHEN 'D' THEN COALESCE(d.RAISON_SOCIALE, '') WHEN 'O' THEN 'DIVERS CREANCIERS' ELSE "
                          "COALESCE(b.RAISON_SOCIALE, '') END")
        .arg(type);
}
// A mandate's reference is its budget reference, a replenishment line's its own.
const QString kReferenceInterne =
    QStringLiteral("IF(o.ECRCOD = 'MD', COALESCE(o.REFECRIT, ''), COALESCE(l.REFERENCE, ''))");

}  // namespace

// ---- The detail windows' lists ----

std::vector<TLigneCompte> TdmPaiementsEnAttente::comptes(const QString& sql, const db::NamedValues& v,
                                                         const QString& message, const QString& operation) {
    // The statement must select key, number, label and state in that order, even when the state is
    // only a constant. The text parameter is called message here because a parameter named texte
    // would hide the helper function of that name used below.
    std::vector<TLigneCompte> r;
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({entier(*q, 0), texte(*q, 1).trimmed(), texte(*q, 2).trimmed(), texte(*q, 3)});
    } catch (const db::DbError& e) {
        // Logs under the public method's name, then rethrows the same exception, so the window
        // receives the database error itself and not a partly filled list.
        dm_.Log('W', message + QLatin1Char('\r') + QString::fromUtf8(e.what()), QStringLiteral("TdmPaiementsEnAttente.") + operation);
        throw;
    }
    return r;
}

// The two-column counterpart of comptes(): key first, then name. Names are kept as stored, without
// the trimming applied to account numbers and labels.
std::vector<TLigneTiers> TdmPaiementsEnAttente::tiers(const QString& sql, const db::NamedValues& v,
                                                      const QString& message, const QString& operation) {
    std::vector<TLigneTiers> r;
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        for (q->First(); !q->Eof(); q->Next()) r.push_back({entier(*q, 0), texte(*q, 1)});
    } catch (const db::DbError& e) {
        dm_.Log('W', message + QLatin1Char('\r') + QString::fromUtf8(e.what()), QStringLiteral("TdmPaiementsEnAttente.") + operation);
        throw;
    }
    return r;
}

// The function codes travel as one bound value, so the statement is the same for any number of
// them. With the codes A and B, :f is "A,B"; FIND_IN_SET gives 2 for an account function B and 0
// for C, which is left out. An empty list matches no account. A code must not contain a comma.
// EXISTS keeps an account to one row however many movements or matching functions it has.
std::vector<TLigneCompte> TdmPaiementsEnAttente::ListeComptePaiement(int etabId, const QStringList& fonctions) {
    // The constant '' fills the state column that comptes() reads at index 3.
    return comptes(QStringLiteral("SELECT c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE, '' FROM COMPTES_CG c WHERE EXISTS (SELECT 1 "
                                  "FROM COMPTES_MOUVEMENTES m WHERE m.COMPTE_CG_ID = c.COMPTE_CG_ID AND m.ETAB_ID = :n) "
                                  "AND EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = "
                                  "c.COMPTE_REFERENCE_ID AND FIND_IN_SET(f.FONCTION_ID, :f) > 0) ORDER BY c.NUMERO, "
                                  "c.COMPTE_CG_ID"),
                   {{QStringLiteral("n"), etabId}, {QStringLiteral("f"), fonctions.join(QLatin1Char(','))}},
                   L("LEDR : Erreur lors de la récupération des comptes de paiements."),
                   QStringLiteral("ListeComptePaiement"));
}

// The outer test admits the three functions, the inner one sets the state from PMLON and PMLOS
// alone. An account with only PMLPO gives NON; one with both PMLPO and PMLON gives OUI and still
// appears once. A function added to one list has to be considered for the other.
std::vector<TLigneCompte> TdmPaiementsEnAttente::ListeCompteLiaison(const QString& etablissement) {
    return comptes(QStringLiteral("SELECT c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE, IF(EXISTS (SELECT 1 FROM FONCTION_COMPTE f "
                                  "WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID IN ('PMLON', "
                                  "'PMLOS')), 'OUI', 'NON') FROM COMPTES_CG c WHERE c.ETABLISSEMENT_ID = :e AND EXISTS "
                                  "(SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID "
                                  "AND f.FONCTION_ID IN ('PMLPO', 'PMLON', 'PMLOS')) ORDER BY c.NUMERO, c.COMPTE_CG_ID"),
                   {{QStringLiteral("e"), etablissement}},
                   L("LEDR : Erreur lors de la récupération des comptes de liaison."), QStringLiteral("ListeCompteLiaison"));
}

// The key ends the sort so that beneficiaries of the same name keep a fixed order from one opening
// to the next.
std::vector<TLigneTiers> TdmPaiementsEnAttente::ListeBenef(const QString& etablissement) {
    return tiers(QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                "ETABLISSEMENT_ID = :e ORDER BY RAISON_SOCIALE, BENEFICIAIRE_PAIEMENT_ID"),
                 {{QStringLiteral("e"), etablissement}}, L("LEDR : Erreur lors de la récupération des bénéficiaires."),
                 QStringLiteral("ListeBenef"));
}

// Recipients hang on a beneficiary, not on an establishment, so the list has to be read again
// whenever the chosen beneficiary changes.
std::vector<TLigneTiers> TdmPaiementsEnAttente::ListeDest(std::int64_t beneficiaire) {
    return tiers(QStringLiteral("SELECT DESTINATAIRE_PAIEMENT_ID, RAISON_SOCIALE FROM DESTINATAIRES_PAIEMENTS WHERE "
                                "BENEFICIAIRE_PAIEMENT_ID = :b ORDER BY RAISON_SOCIALE, DESTINATAIRE_PAIEMENT_ID"),
                 {{QStringLiteral("b"), static_cast<long long>(beneficiaire)}},
                 L("LEDR : Erreur lors de la récupération des destinataires."), QStringLiteral("ListeDest"));
}

QString TdmPaiementsEnAttente::RechercheNumeroBenef(std::int64_t beneficiaire) {
    try {
        return db::ScalarString(dm_.MyConnection(),
                                QStringLiteral("SELECT NUMERO FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :b"),
                                {{QStringLiteral("b"), static_cast<long long>(beneficiaire)}});
    } catch (const std::exception& e) {
        // echecLecture is declared noreturn, which is why no value is returned after the catch. An
        // empty result therefore means that no number was found, and not that the read failed.
        echecLecture(L("LEDR : Echec à la récupération du numéro du bénéficiaire."), e,
                     QStringLiteral("RechercheNumeroBenef"));
    }
}

// One reader serves beneficiaries and recipients because both tables carry the same bank columns.
// Table and key names cannot be bound as values, so they are put into the text, while the id is
// bound.
std::optional<TCoordonneesBancaires> TdmPaiementsEnAttente::coordonnees(const QString& table, const QString& cle,
                                                                        std::int64_t id, const QString& message,
                                                                        const QString& operation) {
    try {
        // `table` and `cle` are this module's own names.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT t.MODE_PAIEMENT_ID, mp.LIBELLE, t.RIB, t.DOMICILIATION, t.SEPA, "
                                                  "t.IBAN, t.BIC FROM %1 t LEFT JOIN MODES_PAIEMENTS mp ON "
                                                  "mp.MODE_PAIEMENT_ID = t.MODE_PAIEMENT_ID WHERE t.%2 = :id")
                                       .arg(table, cle),
                                   {{QStringLiteral("id"), static_cast<long long>(id)}});
        // No row gives nullopt, which differs from a row whose bank data is blank: that one gives
        // a struct of empty texts. The settlement mode is a left join, so a row without a mode is
        // still found, with mode 0 and an empty label.
        if (q->IsEmpty()) return std::nullopt;
        // Positional initialisation: the order follows the fields of TCoordonneesBancaires. Five
        // of them are consecutive strings, so a swap in the select would compile and silently
        // exchange, say, IBAN and BIC.
        return TCoordonneesBancaires{static_cast<int>(entier(*q, 0)), texte(*q, 1), texte(*q, 2), texte(*q, 3),
                                     texte(*q, 4), texte(*q, 5), texte(*q, 6)};
    } catch (const db::DbError& e) {
        echecLecture(message, e, operation);
    }
}

std::optional<TCoordonneesBancaires> TdmPaiementsEnAttente::CoordonneesBancairesBenef(std::int64_t beneficiaire) {
    return coordonnees(QStringLiteral("BENEFICIAIRES_PAIEMENTS"), QStringLiteral("BENEFICIAIRE_PAIEMENT_ID"), beneficiaire,
                       L("LEDR : Echec à la lecture des coordonnées bancaires du bénéficiaire."),
                       QStringLiteral("CoordonneesBancairesBenef"));
}

// The key must be DESTINATAIRE_PAIEMENT_ID: this table also has a BENEFICIAIRE_PAIEMENT_ID column,
// which would match all the recipients of one beneficiary.
std::optional<TCoordonneesBancaires> TdmPaiementsEnAttente::CoordonneesBancairesDest(std::int64_t destinataire) {
    return coordonnees(QStringLiteral("DESTINATAIRES_PAIEMENTS"), QStringLiteral("DESTINATAIRE_PAIEMENT_ID"), destinataire,
                       L("LEDR : Echec à la lecture des coordonnées bancaires du destinataire."),
                       QStringLiteral("CoordonneesBancairesDest"));
}

// ---- One internal payment ----

std::vector<TPaiementInterne> TdmPaiementsEnAttente::RecherchePaiementInterne(std::int64_t paiement) {
    // The values must be complete before the statement is opened: filtre() receives v by reference
    // and may add its own to :p. The empty establishment asks for all those the user may access.
    // Both halves of the union reuse the same filter text and the same named values.
    db::NamedValues v{{QStringLiteral("p"), static_cast<long long>(paiement)}};
    const QString f = filtre(QStringLiteral("p.ETABLISSEMENT_ID"), QString(), v);
    // An operation without liaison account gives no row.
    const QString source = kPaiements + kInterne +
                           QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = o.COMPTE_LIAISON_PAIEMENT_ID JOIN "
                                          "LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = p.PAIEMENT_ID AND l.DATE_VALIDATION IS "
                                          "NULL WHERE p.PAIEMENT_ID = :p") +
                           f;
    // Shared by both halves so that their columns stay aligned: %1 is the reference, %2 the amount
    // and %3 the sort key. The key is column 11, used by ORDER BY and not read into the struct.
    const QString colonnes = QStringLiteral(
        "p.ETABLISSEMENT_ID, e.PATRONYME, %1, %2, c.NUMERO AS COMPTE_LIAISON, c.LIBELLE AS LIBELLE_COMPTE_LIAISON, "
        "o.COMPTE_LIAISON_PAIEMENT_ID, b.BENEFICIAIRE_PAIEMENT_ID, b.NUMERO AS NUMERO_BENEF, b.RAISON_SOCIALE, %3 AS CLE");
    std::vector<TPaiementInterne> r;
    try {
        // The joined operation has a single ECRCOD, so at most one half returns rows. Awaiting
        // lines of 100.00 and 50.00 give one row of 150.00 for MD, but two rows in line key order
        // for RG. The GROUP BY matters beyond the sum: without it, SUM over no awaiting line would
        // still produce one row holding a null amount, and the payment would look as if it were
        // still waiting.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT ") +
                colonnes.arg(QStringLiteral("COALESCE(o.REFECRIT, '')"), QStringLiteral("SUM(l.MONTANT)"),
                             QStringLiteral("0")) +
                source +
                QStringLiteral(" AND o.ECRCOD = 'MD' GROUP BY p.ETABLISSEMENT_ID, e.PATRONYME, o.REFECRIT, c.NUMERO, "
                               "c.LIBELLE, o.COMPTE_LIAISON_PAIEMENT_ID, b.BENEFICIAIRE_PAIEMENT_ID, b.NUMERO, "
                               "b.RAISON_SOCIALE UNION ALL SELECT ") +
                colonnes.arg(QStringLiteral("COALESCE(l.REFERENCE, '')"), QStringLiteral("l.MONTANT"),
                             QStringLiteral("l.LIGNE_PAIEMENT_ID")) +
                source + QStringLiteral(" AND o.ECRCOD = 'RG' ORDER BY 11"),
            v);
        // Fields 0 to 9 fill the struct in declaration order, so a new column belongs after them
        // or needs both sides changed together.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({texte(*q, 0), texte(*q, 1), texte(*q, 2), q->Fields(3).AsCurrency(), texte(*q, 4),
                         texte(*q, 5), entier(*q, 6), entier(*q, 7), texte(*q, 8), texte(*q, 9)});
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture du paiement interne."), e, QStringLiteral("RecherchePaiementInterne"));
    }
    return r;
}

// ---- The printed lists ----

std::unique_ptr<db::Query> TdmPaiementsEnAttente::impression(const QString& sql, const QString& etablissement,
                                                             const QString& message, const QString& operation) {
    // The filter text replaces each %F in the statement, three times for the global list and once
    // for the others, while its values are bound by name a single time. The marker must follow a
    // complete WHERE condition, since the filter continues it. The replacement works on a copy
    // because QString::replace changes the string in place.
    try {
        db::NamedValues v;
        const QString f = filtre(QStringLiteral("p.ETABLISSEMENT_ID"), etablissement, v);
        QString texteSql = sql;
        return db::OpenStatement(dm_.MyConnection(), texteSql.replace(QStringLiteral("%F"), f), v);
    } catch (const std::exception& e) {
        // Covers building the filter as well as opening the query. It does not return, so the
        // caller gets either an open query or an exception, never a null pointer.
        echecLecture(message, e, operation);
    }
}

std::unique_ptr<db::Query> TdmPaiementsEnAttente::ImpressionGlobale(const QString& etablissement) {
    // The three selects must keep the same 17 columns in the same order: the union pairs them by
    // position and takes the names from the first. Kinds lacking a value send a constant, such as
    // 'O' for the settlement. External rows put their recipient in column 5 as well, so they sort
    // among the beneficiaries. Column 17 is the line key that fixes the order of one payment's
    // lines; it is 0 for the other kinds. A cancelled external payment of 250.00 shows 0.
    const QString sql =
        QStringLiteral("SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, ") + kReferenceInterne +
        QStringLiteral(" AS REFERENCE, b.RAISON_SOCIALE AS BENEFICIAIRE, l.MONTANT, ") +
        destinataire(QStringLiteral("l.TYPE_DESTINATAIRE_ID")) +
        QStringLiteral(" AS DESTINATAIRE, p.ORIGINE_ID, COALESCE(o.DESTINATAIRE_A_MODIFIER, '') AS "
                       "DESTINATAIRE_A_MODIFIER, o.ECRCOD, COALESCE(o.RECONSTITUTION_AVANCE, '') AS RECONSTITUTION_AVANCE, "
                       "l.DIFFERER, 'N' AS ANNULE, l.REGLEMENT, COALESCE(cp.NUMERO, '') AS COMPTE_PAIEMENT, "
                       "COALESCE(cl.NUMERO, '') AS COMPTE_LIAISON, l.LIGNE_PAIEMENT_ID AS CLE") +
        kPaiements + kInterne + kLignes + QStringLiteral("WHERE o.ECRCOD IN ('MD', 'RG') %F") +
        QStringLiteral(" UNION ALL SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(x.REFERENCE_1, ''), "
                       "COALESCE(x.DESTINATAIRE, ''), IF(x.ANNULE = 'O', 0, x.MONTANT), COALESCE(x.DESTINATAIRE, ''), "
                       "p.ORIGINE_ID, '', '', '', x.DIFFERER, x.ANNULE, 'O', COALESCE(cp.NUMERO, ''), '', 0") +
        kPaiements + kExternes + QStringLiteral("WHERE 1 = 1 %F") +
        QStringLiteral(" UNION ALL SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(m.REFERENCE, ''), "
                       "COALESCE(b.RAISON_SOCIALE, ''), m.MONTANT, ") +
        destinataire(QStringLiteral("m.TYPE_DESTINATAIRE_ID")) +
        QStringLiteral(", p.ORIGINE_ID, '', '', '', m.DIFFERER, '', 'O', COALESCE(cp.NUMERO, ''), COALESCE(cl.NUMERO, ''), 0") +
        kPaiements + kManuels + QStringLiteral("WHERE 1 = 1 %F ORDER BY 2, 5, 1, 17");
    return impression(sql, etablissement, L("LEDR : Echec à la lecture des données consernant les paiements en attente."),
                      QStringLiteral("ImpressionGlobale"));
}

// One row per awaiting line. For a mandate, column 6 repeats the whole operation: 100.00 split
// into lines of 60.00 and 40.00 prints 100.00 twice, so totals must be taken from column 7. For a
// replenishment both columns carry the line amount, because the joined operation is only the first
// of its slip and its amount would not stand for the line.
std::unique_ptr<db::Query> TdmPaiementsEnAttente::ImpressionPaiementsInternes(const QString& etablissement) {
    const QString sql =
        QStringLiteral("SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, ") + kReferenceInterne +
        QStringLiteral(" AS REFERENCE, b.RAISON_SOCIALE AS BENEFICIAIRE, IF(o.ECRCOD = 'MD', o.MONTANT, l.MONTANT) AS "
                       "MONTANT_OPERATION, l.MONTANT, ") +
        destinataire(QStringLiteral("l.TYPE_DESTINATAIRE_ID")) +
        QStringLiteral(" AS DESTINATAIRE, COALESCE(o.DESTINATAIRE_A_MODIFIER, '') AS DESTINATAIRE_A_MODIFIER, o.ECRCOD, "
                       "COALESCE(l.MOTIF, '') AS MOTIF, l.DIFFERER, l.REGLEMENT, COALESCE(cp.NUMERO, '') AS "
                       "COMPTE_PAIEMENT, COALESCE(cl.NUMERO, '') AS COMPTE_LIAISON, l.LIGNE_PAIEMENT_ID") +
        kPaiements + kInterne + kLignes + QStringLiteral("WHERE o.ECRCOD IN ('MD', 'RG') %F ORDER BY 2, 5, 1, 16");
    return impression(sql, etablissement, L("LEDR : Echec à la lecture des données consernant les paiements internes."),
                      QStringLiteral("ImpressionPaiementsInternes"));
}

// Sorted on column 9, the recipient, because column 5 is the amount here. Cancelling zeroes only
// MONTANT; MONTANT_INITIAL still shows what was received.
std::unique_ptr<db::Query> TdmPaiementsEnAttente::ImpressionPaiementsExternes(const QString& etablissement) {
    const QString sql =
        QStringLiteral("SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(x.REFERENCE_1, '') AS REFERENCE_1, "
                       "IF(x.ANNULE = 'O', 0, x.MONTANT) AS MONTANT, x.MONTANT_INITIAL, x.ANNULE, x.TYPE_DESTINATAIRE_ID, "
                       "COALESCE(x.DESTINATAIRE, '') AS DESTINATAIRE, COALESCE(x.RIB, '') AS RIB, COALESCE(x.RIB_INITIAL, "
                       "'') AS RIB_INITIAL, COALESCE(cp.NUMERO, '') AS COMPTE_PAIEMENT, COALESCE(x.IBAN, '') AS IBAN, "
                       "COALESCE(x.IBAN_INITIAL, '') AS IBAN_INITIAL, x.SEPA, x.DIFFERER") +
        kPaiements + kExternes + QStringLiteral("WHERE 1 = 1 %F ORDER BY 2, 9, 1");
    return impression(sql, etablissement, L("LEDR : Echec à la lecture des données consernant les paiements externes."),
                      QStringLiteral("ImpressionPAiementsExternes"));
}

// A payment without a beneficiary has an empty name in column 5 and so comes first within its
// establishment. COMPTE_LIAISON_ID is selected as stored, so unlike the account number beside it,
// it can be null for the reader of the query.
std::unique_ptr<db::Query> TdmPaiementsEnAttente::ImpressionPaiementsManuels(const QString& etablissement) {
    const QString sql =
        QStringLiteral("SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(m.REFERENCE, '') AS REFERENCE, "
                       "COALESCE(b.RAISON_SOCIALE, '') AS BENEFICIAIRE, m.MONTANT, ") +
        destinataire(QStringLiteral("m.TYPE_DESTINATAIRE_ID")) +
        QStringLiteral(" AS DESTINATAIRE, COALESCE(m.NB_PIECES, 0) AS NB_PIECES, m.DIFFERER, COALESCE(cp.NUMERO, '') AS "
                       "COMPTE_PAIEMENT, COALESCE(cl.NUMERO, '') AS COMPTE_LIAISON, m.COMPTE_LIAISON_ID") +
        kPaiements + kManuels + QStringLiteral("WHERE 1 = 1 %F ORDER BY 2, 5, 1");
    return impression(sql, etablissement, L("LEDR : Echec à la lecture des données consernant les paiements manuels."),
                      QStringLiteral("ImpressionPaiementsManuels"));
}

}  // namespace qor::ledrin::payments
