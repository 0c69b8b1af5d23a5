/*
 * Lists, reads and writes payments still awaiting validation, meaning that DATE_VALIDATION is
 * null, in three kinds marked by the origin codes I (paid by lines), E and M. The saving and
 * deleting methods open a TransactionGuard, reread the stored rows FOR UPDATE, compare them with
 * what the window had loaded where it is given, run the single-statement writers, then Commit and
 * return a TIssueEcriture. Those writers open no transaction themselves, so a caller chaining
 * several must hold one. Failures mostly go through echecLecture or echecEcriture, which log and
 * then throw, with lock waits coming out as EDBMAJDeadLock. Queries spanning establishments share
 * the condition that filtre builds from the user's own list.
 */
#include "ledrin/payments/awaiting_payments.h"

#include <algorithm>
#include <map>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/validation_in_progress.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

// The literals here hold accented French in UTF-8, so they are converted explicitly instead of
// through QLatin1String, which would garble the accents.
QString L(const char* s) { return QString::fromUtf8(s); }
// NULL becomes an empty string, so callers can trim and compare columns without testing for NULL
// first.
QString texte(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); }
// Ids of 0 or below mean "none" in memory and NULL in the tables: 42 is bound as 42, while 0 and
// -1 are bound as NULL. The readers do the reverse and turn NULL back into 0, so a stored row
// compares equal to what was loaded.
db::Value idOuNull(std::int64_t id) { return id > 0 ? db::Value(static_cast<long long>(id)) : db::Value(); }

// The payments the list may show: of an establishment kept in the general accounts.
const QString kPaiements = QStringLiteral(
    " FROM PAIEMENTS p JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID AND e.COMPTA_GENE = 'O' "
    "JOIN ORIGINES_PAIEMENTS op ON op.ORIGINE_ID = p.ORIGINE_ID ");
// One budget operation per internal payment (a replenishment payment carries a slip of them).
const QString kOperation = QStringLiteral(
    "JOIN (SELECT PAIEMENT_ID, MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES WHERE "
    "PAIEMENT_ID IS NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN OPERATIONS_BUDGETAIRES o "
    "ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID ");

}  // namespace

// The list of establishments kept here bounds what filtre lets through, and so what the list and
// the breakdown can show for this user.
TdmPaiementsEnAttente::TdmPaiementsEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

// "AND <colonne> IN (the user's establishments)" or "= the one asked", bound.
QString TdmPaiementsEnAttente::filtre(const QString& colonne, const QString& etablissement,
                                      db::NamedValues& v) const {
    // The requested establishment is looked up in the user's list rather than bound directly, so
    // asking for one outside that list selects nothing of it. With the list {A, B}, an empty
    // request keeps A and B, B keeps B alone, and C leaves the list empty.
    QStringList retenus;
    for (const QString& c : etablissements_)
        if (etablissement.isEmpty() || c == etablissement) retenus << c;
    // BoundList adds its values to v under names built from the prefix "e". The caller must
    // therefore bind v to the same statement, and may repeat the returned text in several UNION
    // branches because named parameters can recur.
    return QStringLiteral(" AND %1 IN (%2)").arg(colonne, db::BoundList(QStringLiteral("e"), retenus, v));
}

// Both paths throw, so control never comes back. That is why the readers can end on this call
// without returning a value after it.
void TdmPaiementsEnAttente::echecLecture(const QString& texte, const std::exception& e, const QString& operation) {
    // The server's own words go to the log only; the exception thrown below carries just the
    // program's sentence.
    dm_.Log('W', texte + QLatin1Char('\r') + QString::fromUtf8(e.what()), QStringLiteral("TdmPaiementsEnAttente.") + operation);
    // A locking read that waited past another user's lock keeps saying so to the save.
    if (AttenteVerrouEchouee(e)) throw EDBMAJDeadLock(texte);
    // The original exception type is lost here, so a caller further up can tell a lock wait from
    // another read failure only by the EDBMAJDeadLock thrown above.
    throw EQorError(texte);
}

// Must be called from inside a catch block, since it ends by rethrowing the exception being
// handled. Like echecLecture, it never returns.
void TdmPaiementsEnAttente::echecEcriture(const QString& texte, const std::exception& e, const QString& operation) {
    dm_.Log('W', texte + QLatin1Char('\r') + QString::fromUtf8(e.what()), QStringLiteral("TdmPaiementsEnAttente.") + operation);
    // A write stopped by another user's lock is replaced by message 240, which the saving methods
    // also use as their code for this case.
    if (dynamic_cast<const db::DbLockTimeout*>(&e)) throw EDBMAJDeadLock(dm_.GetMessageTexte(240));
    // A bare throw keeps the exception's original type and text, which throwing e would slice to
    // std::exception. Unlike echecLecture, the sentence in texte reaches only the log on this
    // path.
    throw;
}

// Builds up to four SELECTs of twelve matching columns and joins them with UNION ALL. origine must
// be empty for the three kinds together, or I, E or M for one; another value would add no SELECT
// at all. The query is returned open, owned by the caller.
std::unique_ptr<db::PagedQuery> TdmPaiementsEnAttente::QueryPaiementsEnAttente(const QString& etablissement,
                                                                               const QString& origine) {
    db::NamedValues v;
    // Built once and appended to each branch, so the establishment parameters are bound a single
    // time for the whole union.
    const QString f = filtre(QStringLiteral("p.ETABLISSEMENT_ID"), etablissement, v);
    QStringList parties;
    // Internal payments take two branches according to the ECRCOD of their budget operation. MD
    // gives one row per payment, with its awaiting lines summed; RG gives one row per awaiting
    // line. A payment with two awaiting lines of 60 and 40 is thus one row of 100 under MD, and
    // two rows under RG.
    if (origine.isEmpty() || origine == QLatin1String("I")) {
        parties << QStringLiteral(
                       "SELECT l.PAIEMENT_ID, p.ETABLISSEMENT_ID, CONCAT(COALESCE(o.REFECRIT, ''), '          ') AS "
                       "REFERENCE, b.RAISON_SOCIALE AS BENEFICIAIRE, SUM(l.MONTANT) AS MONTANT, op.LIBELLE AS ORIGINE, "
                       "COALESCE(o.DESTINATAIRE_A_MODIFIER, '') AS DEST_A_MODIFIER, o.ECRCOD, "
                       "COALESCE(o.RECONSTITUTION_AVANCE, '') AS RECONSTITUTION, MAX(l.DIFFERER) AS DIFFERE, "
                       "'N' AS ANNULE, 0 AS CLE") +
                       kPaiements +
                       QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN "
                                      "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = "
                                      "po.BENEFICIAIRE_PAIEMENT_ID ") +
                       kOperation +
                       QStringLiteral("JOIN LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = p.PAIEMENT_ID AND l.DATE_VALIDATION "
                                      "IS NULL WHERE o.ECRCOD = 'MD'") +
                       f +
                       QStringLiteral(" GROUP BY l.PAIEMENT_ID, p.ETABLISSEMENT_ID, o.REFECRIT, b.RAISON_SOCIALE, "
                                      "op.LIBELLE, o.DESTINATAIRE_A_MODIFIER, o.ECRCOD, o.RECONSTITUTION_AVANCE")
                << QStringLiteral(
                       "SELECT l.PAIEMENT_ID, p.ETABLISSEMENT_ID, COALESCE(l.REFERENCE, '') AS REFERENCE, b.RAISON_SOCIALE "
                       "AS BENEFICIAIRE, l.MONTANT, op.LIBELLE AS ORIGINE, COALESCE(o.DESTINATAIRE_A_MODIFIER, '') AS "
                       "DEST_A_MODIFIER, o.ECRCOD, COALESCE(o.RECONSTITUTION_AVANCE, '') AS RECONSTITUTION, "
                       "l.DIFFERER AS DIFFERE, 'N' AS ANNULE, l.LIGNE_PAIEMENT_ID AS CLE") +
                       kPaiements +
                       QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN "
                                      "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = "
                                      "po.BENEFICIAIRE_PAIEMENT_ID ") +
                       kOperation +
                       QStringLiteral("JOIN LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = p.PAIEMENT_ID AND l.DATE_VALIDATION "
                                      "IS NULL WHERE o.ECRCOD = 'RG'") +
                       f;
    }
    // The empty strings and the 0 stand in for columns that only internal payments have, because
    // the branches of a UNION must agree in number and order of columns. Cancelled payments stay
    // in this list, with ANNULE telling them apart.
    if (origine.isEmpty() || origine == QLatin1String("E"))
        parties << QStringLiteral("SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, COALESCE(x.REFERENCE_1, '') AS REFERENCE, "
                                  "COALESCE(x.DESTINATAIRE, '') AS BENEFICIAIRE, x.MONTANT, op.LIBELLE AS ORIGINE, '' AS "
                                  "DEST_A_MODIFIER, '' AS ECRCOD, '' AS RECONSTITUTION, x.DIFFERER AS DIFFERE, "
                                  "x.ANNULE, 0 AS CLE") +
                       kPaiements +
                       QStringLiteral("JOIN PAIEMENTS_EXTERNES x ON x.PAIEMENT_ID = p.PAIEMENT_ID WHERE "
                                      "x.DATE_VALIDATION IS NULL") +
                       f;
    // The beneficiary is reached by a LEFT JOIN, so a manual payment without one still appears,
    // with an empty name.
    if (origine.isEmpty() || origine == QLatin1String("M"))
        parties << QStringLiteral("SELECT p.PAIEMENT_ID, p.ETABLISSEMENT_ID, COALESCE(m.REFERENCE, '') AS REFERENCE, "
                                  "COALESCE(b.RAISON_SOCIALE, '') AS BENEFICIAIRE, m.MONTANT, op.LIBELLE AS ORIGINE, '' "
                                  "AS DEST_A_MODIFIER, '' AS ECRCOD, '' AS RECONSTITUTION, m.DIFFERER AS DIFFERE, '' AS "
                                  "ANNULE, 0 AS CLE") +
                       kPaiements +
                       QStringLiteral("JOIN PAIEMENTS_MANUELS m ON m.PAIEMENT_ID = p.PAIEMENT_ID LEFT JOIN "
                                      "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = "
                                      "m.BENEFICIAIRE_PAIEMENT_ID WHERE m.DATE_VALIDATION IS NULL") +
                       f;
    auto q = std::make_unique<db::PagedQuery>(&dm_.MyConnection());
    // UNION ALL rather than UNION, since two RG lines may look alike in much of what is shown and
    // must both remain. The four columns given with the SQL tell rows apart: lines of one RG
    // payment share the first three, and CLE, the line id there and 0 elsewhere, separates them.
    q->SetSQL(parties.join(QStringLiteral(" UNION ALL ")),
              {{QStringLiteral("ETABLISSEMENT_ID")}, {QStringLiteral("BENEFICIAIRE")}, {QStringLiteral("PAIEMENT_ID")},
               {QStringLiteral("CLE")}});
    // The filter was written before the query object existed, so its values are bound by name
    // here, before Open.
    for (const auto& [nom, valeur] : v) q->ParamByName(nom).SetValue(valeur);
    try {
        q->Open();
    } catch (const db::DbError& e) {
        // One kind shown: its own words and operation in the log.
        const char* texte = origine == QLatin1String("I")   ? "LEDR : Echec à la lecture des paiements internes."
                            : origine == QLatin1String("E") ? "LEDR : Echec à la lecture des paiements externes."
                            : origine == QLatin1String("M") ? "LEDR : Echec à la lecture des paiements manuels."
                                                            : "LEDR : Echec à la lecture des paiements en attente.";
        const char* operation = origine == QLatin1String("I")   ? "visuPaiementsInternes"
                                : origine == QLatin1String("E") ? "visuPaiementsExternes"
                                : origine == QLatin1String("M") ? "visuPaiementsManuels"
                                                                : "visuPaiementsEnAttente";
        // echecLecture throws, so the return below is reached only with a query that opened.
        echecLecture(L(texte), e, QString::fromLatin1(operation));
    }
    return q;
}

// origine is the label from ORIGINES_PAIEMENTS, such as "Externe", not the one-letter code that
// QueryPaiementsEnAttente takes. Cancelled wins over deferred: an external row with both flags at
// O reads "Annulé". The cancelled flag is ignored for the other origins.
QString TdmPaiementsEnAttente::EtatTexte(const QString& origine, const QString& differe, const QString& annule) {
    const QString o = origine.trimmed();
    if (o == QLatin1String("Externe") && annule == QLatin1String("O")) return L("Annulé");
    return differe == QLatin1String("O") ? L("Différé") : QString();
}

// Works on a row of the list, with origine as the label. It may query the database for each row it
// is given: MD internal rows go through DestAModifier and external rows through DestEstModifie,
// while the rest are answered from the arguments.
QString TdmPaiementsEnAttente::DestinataireTexte(std::int64_t paiement, const QString& origine, const QString& ecrcod,
                                                 const QString& aModifier) {
    const QString o = origine.trimmed();
    if (o == QLatin1String("Interne")) {
        if (ecrcod != QLatin1String("MD")) return QString();
        // The comparison with the stored recipient comes before the flag, so a recipient already
        // changed reads as modified even while DESTINATAIRE_A_MODIFIER is still O.
        if (DestAModifier(paiement) != 0) return L("Destinataire modifié");
        return aModifier == QLatin1String("O") ? L("Destinataire à modifier") : QString();
    }
    // DestEstModifie answers 3, not 0, when nothing changed.
    if (o == QLatin1String("Externe")) return DestEstModifie(paiement) == 3 ? QString() : L("Destinataire modifié");
    return QString();
}

// Compares the recipient written in the budget operations with the one the payment's lines now
// point to. Returns 0 when they agree, 1 when a name differs and 2 when bank details differ; the
// first difference met ends the search. Each line is paired with each operation of the payment.
int TdmPaiementsEnAttente::DestAModifier(std::int64_t paiement) {
    // Columns 0 to 4 and 5 to 9 are two sets in the same order: name, RIB, IBAN, BIC, SEPA.
    // Columns 10 to 13, added by each branch, are the current name, RIB, IBAN and BIC. The index
    // arithmetic below depends on this order.
    const QString colonnes = QStringLiteral(
        "SELECT o.FTRSOC, o.FTRIB, o.FTIBAN, o.FTBIC, o.FTSEPA, o.FGRSOC, o.FGRIB, o.FGIBAN, o.FGBIC, o.FGSEPA, ");
    const QString source = QStringLiteral(
        " FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = l.PAIEMENT_ID JOIN "
        "OPERATIONS_BUDGETAIRES o ON o.PAIEMENT_ID = l.PAIEMENT_ID ");
    try {
        // One branch per type of recipient: D reads the line's own recipient, B the payment's
        // beneficiary, and O has no record, so fixed values take its place. An O line therefore
        // agrees only if the operation names DIVERS CREANCIERS and the bank details compared are
        // blank.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            colonnes + QStringLiteral("d.RAISON_SOCIALE, d.RIB, d.IBAN, d.BIC") + source +
                QStringLiteral("JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID "
                               "WHERE l.PAIEMENT_ID = :p AND l.TYPE_DESTINATAIRE_ID = 'D' UNION ALL ") +
                colonnes + QStringLiteral("b.RAISON_SOCIALE, b.RIB, b.IBAN, b.BIC") + source +
                QStringLiteral("JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID "
                               "WHERE l.PAIEMENT_ID = :p AND l.TYPE_DESTINATAIRE_ID = 'B' UNION ALL ") +
                colonnes + QStringLiteral("'DIVERS CREANCIERS', '', '', ''") + source +
                QStringLiteral("WHERE l.PAIEMENT_ID = :p AND l.TYPE_DESTINATAIRE_ID = 'O'"),
            {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        for (q->First(); !q->Eof(); q->Next()) {
            // The FT set is used when its name is filled, the FG set otherwise. With FTRSOC blank,
            // base is 5, so the name is read in column 5, the IBAN in 7, the BIC in 8 and the SEPA
            // flag in 9.
            const int base = texte(*q, 0).trimmed().isEmpty() ? 5 : 0;
            if (texte(*q, base).trimmed() != texte(*q, 10).trimmed()) return 1;
            const QString sepa = texte(*q, base + 4).trimmed();
            // The SEPA flag chooses which details count: IBAN and BIC for O, RIB for N. With
            // another value, the name alone has been compared.
            if (sepa == QLatin1String("O")) {
                if (texte(*q, base + 2).trimmed() != texte(*q, 12).trimmed()) return 2;
                if (texte(*q, base + 3).trimmed() != texte(*q, 13).trimmed()) return 2;
            } else if (sepa == QLatin1String("N")) {
                if (texte(*q, base + 1).trimmed() != texte(*q, 11).trimmed()) return 2;
            }
        }
        return 0;
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture des destinataires à modifier."), e, QStringLiteral("DestAModifier"));
    }
}

// Returns 1 when the BIC or the IBAN differs from its initial value and 3 otherwise, which
// includes a payment that is not found. COALESCE makes NULL and an empty string equal, so filling
// a NULL with an empty string is no change. The name and the RIB play no part in the answer.
int TdmPaiementsEnAttente::DestEstModifie(std::int64_t paiement) {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = :p AND (NOT "
                                         "(COALESCE(BIC, '') <=> COALESCE(BIC_INITIAL, '')) OR NOT (COALESCE(IBAN, '') "
                                         "<=> COALESCE(IBAN_INITIAL, '')))"),
                          {{QStringLiteral("p"), static_cast<long long>(paiement)}})
                   ? 1
                   : 3;
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture des destinataires à modifier."), e, QStringLiteral("DestEstModifie"));
    }
}

namespace {

// Gives -1 when there is no such row, 1 while it awaits validation and 0 once it is validated. The
// SQL must select DATE_VALIDATION first and name its parameter :id.
int etat(db::Connection& c, const QString& sql, std::int64_t id) {
    auto q = db::OpenStatement(c, sql, {{QStringLiteral("id"), static_cast<long long>(id)}});
    if (q->IsEmpty()) return -1;
    return q->Fields(0).IsNull() ? 1 : 0;
}

}  // namespace

// Answers with the codes of etat. The read takes no lock, so the state may change right
// afterwards; the saving methods test it again under a lock before they write.
int TdmPaiementsEnAttente::RecherchePaiementExterne(std::int64_t paiement) {
    try {
        return etat(dm_.MyConnection(), QStringLiteral("SELECT DATE_VALIDATION FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = :id"),
                    paiement);
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture du paiement externe."), e, QStringLiteral("RecherchePaiementExterne"));
    }
}

// Same codes as etat: -1 absent, 0 validated, 1 awaiting.
int TdmPaiementsEnAttente::RecherchePaiementManuel(std::int64_t paiement) {
    try {
        return etat(dm_.MyConnection(), QStringLiteral("SELECT DATE_VALIDATION FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = :id"),
                    paiement);
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture du paiement manuel."), e, QStringLiteral("RecherchePaiementManuel"));
    }
}

// Takes the id of a line, not of a payment, because an internal payment is validated line by line
// and may hold both validated and awaiting lines.
int TdmPaiementsEnAttente::RechercheLignePaiement(std::int64_t ligne) {
    try {
        return etat(dm_.MyConnection(),
                    QStringLiteral("SELECT DATE_VALIDATION FROM LIGNES_PAIEMENTS WHERE LIGNE_PAIEMENT_ID = :id"), ligne);
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture de la ligne de paiement."), e, QStringLiteral("RechercheLignePaiement"));
    }
}

// Validated lines are left out: with lines of 100 validated, 60 and 40 awaiting, the result is
// 100, not 200.
Currency TdmPaiementsEnAttente::MontantPaiement(std::int64_t paiement) {
    try {
        return db::ScalarCurrency(dm_.MyConnection(),
                                  QStringLiteral("SELECT SUM(MONTANT) FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID = :p AND "
                                                 "DATE_VALIDATION IS NULL"),
                                  {{QStringLiteral("p"), static_cast<long long>(paiement)}});
    } catch (const std::exception& e) {
        echecLecture(L("LEDR : Echec à la lecture du montant total du paiement."), e, QStringLiteral("MontantPaiement"));
    }
}

// Loads the awaiting lines for editing, sorted by line id. A failed read is logged and yields an
// empty list instead of throwing, unlike the other readers here.
std::vector<std::unique_ptr<TLignePaiement>> TdmPaiementsEnAttente::ListeLignesPaiements(std::int64_t paiement) {
    std::vector<std::unique_ptr<TLignePaiement>> r;
    // These thirteen columns are 0 to 12 in each branch, and the six that depend on the type of
    // recipient follow as 13 to 18. Adding or moving one means renumbering the reads below and
    // keeping the three branches alike.
    const QString communes = QStringLiteral(
        "l.LIGNE_PAIEMENT_ID, l.PAIEMENT_ID, COALESCE(l.DESTINATAIRE_PAIEMENT_ID, 0), po.BENEFICIAIRE_PAIEMENT_ID, "
        "b.NUMERO, l.TYPE_DESTINATAIRE_ID, l.MONTANT, l.COMPTE_CG_ID, c.NUMERO AS NUMERO_COMPTE, l.REFERENCE, "
        "l.DIFFERER, l.REGLEMENT, l.MOTIF, ");
    const QString source = QStringLiteral(
        " FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = l.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b "
        "ON b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
        "l.COMPTE_CG_ID ");
    const QString condition = QStringLiteral(" l.PAIEMENT_ID = :p AND l.DATE_VALIDATION IS NULL AND l.TYPE_DESTINATAIRE_ID = ");
    try {
        // The identity and bank details come from the line's recipient for D and from the
        // payment's beneficiary for B. For O they are the fixed name POUR ORDRE, blank details and
        // mode 0, with the SEPA flag still taken from the beneficiary. ORDER BY 1 sorts the whole
        // union, not just the last branch.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT ") + communes +
                QStringLiteral("d.RAISON_SOCIALE, d.RIB, COALESCE(d.MODE_PAIEMENT_ID, 0), d.IBAN, d.BIC, d.SEPA") + source +
                QStringLiteral("JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID "
                               "WHERE") +
                condition + QStringLiteral("'D' UNION ALL SELECT ") + communes +
                QStringLiteral("b.RAISON_SOCIALE, b.RIB, COALESCE(b.MODE_PAIEMENT_ID, 0), b.IBAN, b.BIC, b.SEPA") + source +
                QStringLiteral("WHERE") + condition + QStringLiteral("'B' UNION ALL SELECT ") + communes +
                QStringLiteral("'POUR ORDRE', '', 0, '', '', b.SEPA") + source + QStringLiteral("WHERE") + condition +
                QStringLiteral("'O' ORDER BY 1"),
            {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        for (q->First(); !q->Eof(); q->Next()) {
            auto l = std::make_unique<TLignePaiement>();
            l->SetLIGNE_PAIEMENT_ID(q->Fields(0).AsLargeInt());
            l->SetPAIEMENT_ID(q->Fields(1).AsLargeInt());
            l->SetDESTINATAIRE_PAIEMENT_ID(q->Fields(2).AsLargeInt());
            l->SetBENEFICIAIRE_PAIEMENT_ID(q->Fields(3).AsLargeInt());
            l->SetNumeroBeneficiaire(texte(*q, 4));
            l->SetTYPE_DESTINATAIRE_ID(texte(*q, 5));
            l->SetMONTANT(q->Fields(6).AsCurrency());
            l->SetCOMPTE_CG_ID(q->Fields(7).AsLargeInt());
            l->SetNumeroCompte(texte(*q, 8));
            l->SetREFERENCE(texte(*q, 9));
            l->SetDIFFERER(texte(*q, 10));
            l->SetREGLEMENT(texte(*q, 11));
            l->SetMOTIF(texte(*q, 12));
            l->SetRAISON_SOCIALE(texte(*q, 13));
            l->SetRIB(texte(*q, 14));
            l->SetMODE_PAIEMENT_ID(static_cast<int>(q->Fields(15).AsInteger()));
            l->SetIBAN(texte(*q, 16));
            l->SetBIC(texte(*q, 17));
            l->SetSEPA(texte(*q, 18));
            // Set once the fields are filled. EnregistrerPaiementInterne writes only lines marked
            // isNew or isModified, so a line the user leaves alone causes no write.
            l->SetEtat(isUnchanged);
            r.push_back(std::move(l));
        }
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDR : Erreur à la lecture des lignes de paiements") + QLatin1Char('\r') + QString::fromUtf8(e.what()),
                QStringLiteral("TdmPaiementsEnAttente.ListeLignesPaiements"));
        // Lines already read are dropped, so the caller never gets part of a payment as if it were
        // the whole.
        r.clear();
    }
    return r;
}

// With verrouiller, FOR UPDATE locks the rows read and returns their latest committed state; the
// lock lasts as long as the transaction, so the caller must already have one open. No value means
// that the payment does not exist.
std::optional<TPaiementManuelLu> TdmPaiementsEnAttente::LirePaiementManuel(std::int64_t paiement, bool verrouiller) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT p.ETABLISSEMENT_ID, m.DATE_VALIDATION, m.MONTANT, m.REFERENCE, "
                           "m.BENEFICIAIRE_PAIEMENT_ID, m.DESTINATAIRE_PAIEMENT_ID, m.TYPE_DESTINATAIRE_ID, "
                           "m.COMPTE_PAIEMENT_ID, m.COMPTE_LIAISON_ID, m.NB_PIECES, m.DIFFERER FROM PAIEMENTS_MANUELS m "
                           "JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID WHERE m.PAIEMENT_ID = :p") +
                (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
            {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        if (q->IsEmpty()) return std::nullopt;
        q->First();
        const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString(); };
        // NULL ids come back as 0, the counterpart of idOuNull when writing.
        const auto n = [&](int i) { return q->Fields(i).IsNull() ? 0 : q->Fields(i).AsLargeInt(); };
        TPaiementManuelLu r;
        r.etablissement = t(0).trimmed();
        r.valide = !q->Fields(1).IsNull();
        r.p.montant = q->Fields(2).AsCurrency();
        r.p.reference = t(3);
        r.p.beneficiaire = n(4);
        r.p.destinataire = n(5);
        r.p.typeDestinataire = t(6);
        r.p.comptePaiement = n(7);
        r.p.compteLiaison = n(8);
        r.p.nbPieces = static_cast<int>(n(9));
        // A blank flag is read as N, so a row holding NULL and one holding N compare equal when
        // EnregistrerPaiementManuel looks for changes.
        r.p.differer = t(10).isEmpty() ? QStringLiteral("N") : t(10);
        return r;
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture du paiement manuel."), e, QStringLiteral("LirePaiementManuel"));
    }
}

// Writes the parent row, with origin M fixed in the SQL. It goes in before InsertPaiementManuel,
// and SupprPaiementManuel removes the two in the opposite order. The result is true or an
// exception, never false.
bool TdmPaiementsEnAttente::InsertPaiement(std::int64_t paiement, const QString& etablissement, int etabId) {
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (:p, :e, "
                               "'M', :n)"),
                {{QStringLiteral("p"), static_cast<long long>(paiement)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("n"), etabId}});
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à l\"insertion du paiement."), e, QStringLiteral("InsertPaiement"));
    }
    return true;
}

namespace {

// Names the values once for both the INSERT and the UPDATE of PAIEMENTS_MANUELS, so a new column
// needs its value here and its name in both statements.
db::NamedValues valeursManuel(std::int64_t paiement, const TPaiementManuel& p) {
    return {{QStringLiteral("p"), static_cast<long long>(paiement)},
            {QStringLiteral("m"), p.montant},
            {QStringLiteral("ref"), p.reference},
            {QStringLiteral("b"), idOuNull(p.beneficiaire)},
            {QStringLiteral("d"), idOuNull(p.destinataire)},
            {QStringLiteral("t"), p.typeDestinataire},
            {QStringLiteral("cp"), idOuNull(p.comptePaiement)},
            {QStringLiteral("cl"), idOuNull(p.compteLiaison)},
            {QStringLiteral("n"), p.nbPieces},
            {QStringLiteral("diff"), p.differer}};
}

}  // namespace

// The detail row takes the payment's id as its own key too: :p fills both PAIEMENT_MANUEL_ID and
// PAIEMENT_ID.
bool TdmPaiementsEnAttente::InsertPaiementManuel(std::int64_t paiement, const TPaiementManuel& p) {
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                               "BENEFICIAIRE_PAIEMENT_ID, DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, "
                               "COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, NB_PIECES, DIFFERER) VALUES (:p, :p, :m, :ref, :b, "
                               ":d, :t, :cp, :cl, :n, :diff)"),
                valeursManuel(paiement, p));
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à l\"insertion du paiement."), e, QStringLiteral("InsertPaiementManuel"));
    }
    return true;
}

// False means that no awaiting row was updated, and in that case the establishment is left
// untouched as well. The validation test sits in the WHERE clause, so a validated payment cannot
// be altered even by a caller that did not check first.
bool TdmPaiementsEnAttente::UpdatePaiementManuel(std::int64_t paiement, const TPaiementManuel& p,
                                                 const QString& ancienEtablissement, const QString& nouvelEtablissement) {
    try {
        if (db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE PAIEMENTS_MANUELS SET MONTANT = :m, REFERENCE = :ref, BENEFICIAIRE_PAIEMENT_ID = "
                                   ":b, DESTINATAIRE_PAIEMENT_ID = :d, TYPE_DESTINATAIRE_ID = :t, COMPTE_PAIEMENT_ID = :cp, "
                                   "COMPTE_LIAISON_ID = :cl, NB_PIECES = :n, DIFFERER = :diff WHERE PAIEMENT_ID = :p AND "
                                   "DATE_VALIDATION IS NULL"),
                    valeursManuel(paiement, p)) == 0)
            return false;
        // The establishment is stored in the parent row with its numeric ETAB_ID. The two change
        // together, the number being looked up from the new code, so they cannot drift apart.
        if (ancienEtablissement != nouvelEtablissement)
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE PAIEMENTS SET ETABLISSEMENT_ID = :e, ETAB_ID = (SELECT ETAB_ID FROM "
                                   "ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e) WHERE PAIEMENT_ID = :p"),
                    {{QStringLiteral("e"), nouvelEtablissement}, {QStringLiteral("p"), static_cast<long long>(paiement)}});
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la modification du paiement."), e, QStringLiteral("UpdatePaiementManuel"));
    }
    return true;
}

// The detail row goes first because it alone carries DATE_VALIDATION: if it is validated or gone,
// false is returned before the parent row is touched. Both deletions need the caller's
// transaction, or a failure of the second would leave a parent without its detail.
bool TdmPaiementsEnAttente::SupprPaiementManuel(std::int64_t paiement) {
    const db::NamedValues v{{QStringLiteral("p"), static_cast<long long>(paiement)}};
    try {
        if (db::Run(dm_.MyConnection(),
                    QStringLiteral("DELETE FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = :p AND DATE_VALIDATION IS NULL"),
                    v) == 0)
            return false;
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la destruction du paiement manuel."), e, QStringLiteral("SupprPaiementManuel"));
    }
    try {
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM PAIEMENTS WHERE PAIEMENT_ID = :p"), v);
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la destruction du paiement."), e, QStringLiteral("SupprPaiementManuel"));
    }
    return true;
}

// Creates the payment when e.paiement is 0 and modifies it otherwise. Refus reports a conflict
// found by the checks, Erreur an exception, and Fait carries the payment's id, which the caller
// needs after a creation. Exceptions of the std family do not leave the method.
TIssueEcriture TdmPaiementsEnAttente::EnregistrerPaiementManuel(const TEnregistrementManuel& e,
                                                                bool journaliser) {
    try {
        TransactionGuard t(dm_);
        std::int64_t id = e.paiement;
        if (id == 0) {
            id = dm_.GetNewId();
            InsertPaiement(id, e.etablissement, e.etabId);
            InsertPaiementManuel(id, e.p);
        } else {
            // Locking before comparing is what makes the check hold: no one else can change or
            // validate the row between this read and the update.
            const auto lu = LirePaiementManuel(id, true);
            if (!lu) throw EQorError(L("Le paiement vient d'être supprimé par un autre utilisateur"));
            // Changed on another workstation since the window loaded it: nothing is overwritten.
            if (!lu->valide && e.charge && (lu->p != *e.charge || lu->etablissement != e.ancienEtablissement))
                return TIssueEcriture::Refus(240);
            // Reached with a validated row, or with one matching what was loaded. For example,
            // loaded at 100 and stored at 120 while awaiting, the payment has already been refused
            // with 240; if it was validated at 120, the user is told here that it was validated.
            if (lu->valide || !UpdatePaiementManuel(id, e.p, e.ancienEtablissement, e.etablissement))
                throw EQorError(L("Le paiement vient d'être validé par un autre utilisateur"));
        }
        // The returns and throws above skip this line, so nothing is committed by them.
        t.Commit();
        return TIssueEcriture::Fait(id);
    } catch (const std::exception& x) {
        const QString texte = QString::fromUtf8(x.what());
        // Logged under the dialog's OK, the step the user took.
        if (journaliser)
            dm_.Log('W', QStringLiteral("LEDR\r") + texte,
                    QStringLiteral("TfrmDetailPaiementManuel.btOKClick"));
        // Kept waiting by a validation under way: the user is told so.
        if (AttenteVerrouEchouee(x)) {
            // Both establishments are asked about, as a payment being moved can be held up by a
            // validation on either side.
            const QString motif = MotifValidationEnCours(dm_, {e.etablissement, e.ancienEtablissement});
            if (!motif.isEmpty()) return TIssueEcriture::Refus(0, motif);
        }
        // When no validation explains the wait, the lock is still reported by code 240; other
        // failures carry 0 and their text alone.
        return TIssueEcriture::Erreur(texte, AttenteVerrouEchouee(x) ? 240 : 0);
    }
}

// The locked read separates the two refusals, 127 for a payment that is gone and 131 for one
// already validated. No comparison with loaded values is made, since a deletion overwrites
// nothing.
TIssueEcriture TdmPaiementsEnAttente::SupprimerPaiementManuel(std::int64_t paiement) {
    try {
        TransactionGuard t(dm_);
        const auto lu = LirePaiementManuel(paiement, true);
        if (!lu) return TIssueEcriture::Refus(127);
        if (lu->valide) return TIssueEcriture::Refus(131);
        // The row is locked and known to await by now, so a false result is unexpected; it is
        // thrown so that Commit is not reached.
        if (!SupprPaiementManuel(paiement)) throw EQorError(dm_.GetMessageTexte(131));
        t.Commit();
        return TIssueEcriture::Fait();
    } catch (const std::exception& e) {
        return TIssueEcriture::Erreur(QString::fromUtf8(e.what()));
    }
}

// Follows the same order as EnregistrerPaiementManuel: lock, compare, write, commit. External
// payments are not created here, so a missing row is an error.
TIssueEcriture TdmPaiementsEnAttente::EnregistrerPaiementExterne(std::int64_t paiement,
                                                                 const TCorrectionExterne& c) {
    try {
        TransactionGuard t(dm_);
        const auto x = LirePaiementExterne(paiement, true);
        if (!x) throw EQorError(L("Le paiement vient d'être supprimé par un autre utilisateur"));
        // Changed (or cancelled) on another workstation since the window loaded it.
        if (!x->valide && c.charge && !(*x == *c.charge)) return TIssueEcriture::Refus(240);
        // garderDestinataire is passed as false, so the recipient and its bank details are written
        // again with the amount. The initial columns are not touched, which lets DestEstModifie
        // detect the correction later.
        if (x->valide || !UpdatePaiementExt(paiement, c.comptePaiement, false, c.montant, c.destinataire,
                                            c.compte, c.banque, c.typeDestinataire, c.differer, c.reference))
            throw EQorError(L("Le paiement vient d'être validé par un autre utilisateur"));
        t.Commit();
        return TIssueEcriture::Fait();
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what());
        dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour du paiement : ") + texte,
                QStringLiteral("TfrmDetailPaiementExterne.btOKClick"));
        return TIssueEcriture::Erreur(texte, AttenteVerrouEchouee(e) ? 240 : 0);
    }
}

// Records two ordered reads through the empreinte object, against which a save can later be
// checked. ORDER BY matters: without it the same rows could come back in another order and look
// like a change. A column made editable in the window belongs in these SELECTs too.
void TdmPaiementsEnAttente::ChargerEmpreinteInterne(std::int64_t paiement, EmpreinteEnregistrement& empreinte) {
    const db::NamedValues v{{QStringLiteral("p"), static_cast<long long>(paiement)}};
    // What the window lets the user change: the awaiting lines' own columns and the flag.
    empreinte.Charger(dm_.MyConnection(),
                      {{QStringLiteral("SELECT LIGNE_PAIEMENT_ID, COMPTE_CG_ID, MONTANT, REFERENCE, TYPE_DESTINATAIRE_ID, "
                                       "DESTINATAIRE_PAIEMENT_ID, MOTIF, REGLEMENT, DIFFERER FROM LIGNES_PAIEMENTS WHERE "
                                       "PAIEMENT_ID = :p AND DATE_VALIDATION IS NULL ORDER BY LIGNE_PAIEMENT_ID"),
                        v},
                       {QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID, DESTINATAIRE_A_MODIFIER FROM OPERATIONS_BUDGETAIRES "
                                       "WHERE PAIEMENT_ID = :p ORDER BY OPERATION_BUDGETAIRE_ID"),
                        v}});
}

// Saves the new split of an internal payment's awaiting lines. The checks come first, then inserts
// and updates, deletions, the control of the total, and the flag last. A failure at any step is
// thrown, so Commit is skipped and the lines are not left half split.
TIssueEcriture TdmPaiementsEnAttente::EnregistrerPaiementInterne(std::int64_t paiement,
                                                                 const TModificationsInterne& m) {
    try {
        TransactionGuard t(dm_);
        const auto valide = [] {
            return EQorError(L("Le paiement vient d'être validé par un autre utilisateur"));
        };
        const auto modifie = [] {
            return EQorError(L("Le paiement vient d'être modifié par un autre utilisateur"));
        };
        // Locks the payment's lines for the rest of the transaction. None left awaiting is taken
        // to mean that they were validated meanwhile.
        const auto avant = LignesEnAttenteVerrouillees(paiement);
        if (avant.empty()) throw valide();
        // What the window read is what is stored: another user's split meanwhile is not added to
        // this one.
        if (!m.lues.empty()) {
            auto lues = m.lues;
            std::sort(lues.begin(), lues.end());
            if (lues != avant) throw modifie();
        }
        // What the window loaded of the lines and the flag; nothing loaded has nothing to compare and
        // is refused the same way.
        EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(), m.empreinte,
                                                      L("Le paiement vient d'être modifié par un autre utilisateur"));
        // The awaiting total is taken before anything is written, as the reference for the control
        // at the end.
        Currency total;
        for (const auto& [id, montant] : avant) total += montant;
        for (TLignePaiement* l : m.lignes) {
            if (l->Etat() == isNew) {
                // The id is set in the caller's own object, because the INSERT reads it from
                // there; it stays set even if the save fails later.
                l->SetLIGNE_PAIEMENT_ID(dm_.GetNewId());
                InsertLignePaiement(*l);
            } else if (l->Etat() == isModified && !UpdateLignePaiement(*l)) {
                throw valide();
            }
        }
        for (const std::int64_t id : m.supprimees)
            if (!DeleteLignePaiement(id)) throw valide();
        // The lines saved still pay exactly what awaited, read again under the same locks.
        Currency apres;
        for (const auto& [id, montant] : LignesEnAttenteVerrouillees(paiement)) apres += montant;
        // A split may move money between lines but not change the sum. One awaiting line of 100
        // turned into 60 and 40 passes; 60 and 30 give 90, and the exception prevents the commit.
        if (apres != total) throw modifie();
        // The flag is optional: when the caller gives none, the stored one stays as it is.
        if (m.destinataireAModifier) UpdateOperationsBudgetaires(paiement, *m.destinataireAModifier);
        t.Commit();
        return TIssueEcriture::Fait();
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what());
        dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour du paiement : ") + texte,
                QStringLiteral("TfrmDetailPaiementInterne.btOKClick"));
        // A line's write that waited past the server's lock time-out says so (240) before the 249.
        return TIssueEcriture::Erreur(texte, dynamic_cast<const EDBMAJDeadLock*>(&e) ? 240 : 0);
    }
}

// Returns false when no awaiting row was updated. With garderDestinataire, the name and bank
// columns are left out of the statement, though the type of recipient is still written.
bool TdmPaiementsEnAttente::UpdatePaiementExt(std::int64_t paiement, std::int64_t comptePaiement,
                                              bool garderDestinataire, Currency montant, const QString& destinataire,
                                              const QString& compte, const QString& banque,
                                              const QString& typeDestinataire, const QString& differer,
                                              const QString& reference) {
    try {
        QString bancaires;
        if (!garderDestinataire) {
            // SEPA must be on both in the general constants and on the payment itself. compte and
            // banque then go to IBAN and BIC, and otherwise to RIB and DOMICILIATION; the pair not
            // chosen keeps its stored values.
            const bool sepa =
                db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")) ==
                    QLatin1String("O") &&
                db::ScalarString(dm_.MyConnection(),
                                 QStringLiteral("SELECT SEPA FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = :p"),
                                 {{QStringLiteral("p"), static_cast<long long>(paiement)}}) == QLatin1String("O");
            bancaires = sepa ? QStringLiteral("DESTINATAIRE = :dest, IBAN = :compte, BIC = :banque, ")
                             : QStringLiteral("DESTINATAIRE = :dest, RIB = :compte, DOMICILIATION = :banque, ");
        }
        // A negative account is stored as NULL, which fits the -1 that ComptePMECR gives when it
        // finds none.
        db::NamedValues v{{QStringLiteral("p"), static_cast<long long>(paiement)},
                          {QStringLiteral("t"), typeDestinataire},
                          {QStringLiteral("m"), montant},
                          {QStringLiteral("ref"), reference},
                          {QStringLiteral("diff"), differer},
                          {QStringLiteral("cp"), comptePaiement < 0 ? db::Value() : db::Value(static_cast<long long>(comptePaiement))}};
        // These three values are bound only when the statement names them, under the same
        // condition as the text built above.
        if (!garderDestinataire) {
            v.push_back({QStringLiteral("dest"), destinataire});
            v.push_back({QStringLiteral("compte"), compte});
            v.push_back({QStringLiteral("banque"), banque});
        }
        return db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE PAIEMENTS_EXTERNES SET ") + bancaires +
                    QStringLiteral("TYPE_DESTINATAIRE_ID = :t, MONTANT = :m, REFERENCE_1 = :ref, DIFFERER = :diff, "
                                   "COMPTE_PAIEMENT_ID = :cp WHERE PAIEMENT_ID = :p AND DATE_VALIDATION IS NULL"),
                v) > 0;
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la modification du paiement."), e, QStringLiteral("UpdatePaiementExt"));
    }
}

// Works like LirePaiementManuel: no value if the payment is missing, and a lock on request that
// needs an open transaction. The establishment is reached by a LEFT JOIN, so its absence costs
// only the name, not the payment.
std::optional<TPaiementExterne> TdmPaiementsEnAttente::LirePaiementExterne(std::int64_t paiement, bool verrouiller) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT p.ETABLISSEMENT_ID, e.PATRONYME, x.DATE_VALIDATION, x.REFERENCE_1, x.MONTANT, "
                           "x.MONTANT_INITIAL, x.TYPE_DESTINATAIRE_ID, x.DESTINATAIRE, x.RIB, x.IBAN, x.BIC, x.SEPA, "
                           "x.DOMICILIATION, x.DIFFERER, x.COMPTE_PAIEMENT_ID, x.DESTINATAIRE_INITIAL, x.RIB_INITIAL, "
                           "x.IBAN_INITIAL, x.BIC_INITIAL, x.DOMICILIATION_INITIALE, x.ANNULE FROM PAIEMENTS_EXTERNES x "
                           "JOIN PAIEMENTS p ON p.PAIEMENT_ID = x.PAIEMENT_ID LEFT JOIN ETABLISSEMENTS e ON "
                           "e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID WHERE x.PAIEMENT_ID = :p") +
                (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
            {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        if (q->IsEmpty()) return std::nullopt;
        q->First();
        // Fields are read by position, 0 to 20 in the order of the SELECT, so a column added in
        // the middle shifts the ones after it.
        const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString(); };
        TPaiementExterne x;
        x.etablissement = t(0).trimmed();
        x.patronyme = t(1).trimmed();
        x.valide = !q->Fields(2).IsNull();
        x.reference = t(3);
        x.montant = q->Fields(4).AsCurrency();
        x.montantInitial = q->Fields(5).AsCurrency();
        x.typeDestinataire = t(6);
        x.destinataire = t(7);
        x.rib = t(8);
        x.iban = t(9);
        x.bic = t(10);
        x.sepa = t(11);
        x.domiciliation = t(12);
        x.differer = t(13);
        x.comptePaiement = q->Fields(14).IsNull() ? 0 : q->Fields(14).AsLargeInt();
        x.destinataireInitial = t(15);
        x.ribInitial = t(16);
        x.ibanInitial = t(17);
        x.bicInitial = t(18);
        x.domiciliationInitiale = t(19);
        x.annule = t(20);
        return x;
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Echec à la lecture du paiement externe."), e, QStringLiteral("LirePaiementExterne"));
    }
}

namespace {

// Shared by the INSERT and the UPDATE of a line. The recipient id is kept only for type D, so a
// line switched from D to B or O loses its old recipient instead of keeping a stale link. Blank
// REGLEMENT and DIFFERER flags are stored as N.
db::NamedValues valeursLigne(const TLignePaiement& l) {
    return {{QStringLiteral("id"), static_cast<long long>(l.LIGNE_PAIEMENT_ID())},
            {QStringLiteral("m"), l.MONTANT()},
            {QStringLiteral("ref"), l.REFERENCE()},
            {QStringLiteral("d"), l.TYPE_DESTINATAIRE_ID() == QLatin1String("D") ? idOuNull(l.DESTINATAIRE_PAIEMENT_ID())
                                                                                  : db::Value()},
            {QStringLiteral("t"), l.TYPE_DESTINATAIRE_ID()},
            {QStringLiteral("c"), idOuNull(l.COMPTE_CG_ID())},
            {QStringLiteral("motif"), l.MOTIF()},
            {QStringLiteral("regl"), l.REGLEMENT().isEmpty() ? QStringLiteral("N") : l.REGLEMENT()},
            {QStringLiteral("diff"), l.DIFFERER().isEmpty() ? QStringLiteral("N") : l.DIFFERER()}};
}

}  // namespace

// Locks the payment's lines, validated ones included, and returns how many still await. Failures
// go to echecEcriture although this is a read, because it opens a write: a lock time-out then
// reaches the caller as EDBMAJDeadLock.
int TdmPaiementsEnAttente::VerrouillerLignesEnAttente(std::int64_t paiement) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT LIGNE_PAIEMENT_ID, DATE_VALIDATION FROM LIGNES_PAIEMENTS WHERE "
                                                  "PAIEMENT_ID = :p FOR UPDATE"),
                                   {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        int n = 0;
        for (q->First(); !q->Eof(); q->Next())
            if (q->Fields(1).IsNull()) ++n;
        return n;
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la lecture des lignes de paiement."), e,
                      QStringLiteral("VerrouillerLignesEnAttente"));
    }
}

// Gives the id and amount of each awaiting line under lock. The order by id is part of the
// contract, since EnregistrerPaiementInterne compares the result with a sorted copy. Validated
// lines are skipped while reading, not in the WHERE clause, so they are locked too.
std::vector<std::pair<std::int64_t, Currency>> TdmPaiementsEnAttente::LignesEnAttenteVerrouillees(std::int64_t paiement) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT LIGNE_PAIEMENT_ID, MONTANT, DATE_VALIDATION FROM LIGNES_PAIEMENTS "
                                                  "WHERE PAIEMENT_ID = :p ORDER BY LIGNE_PAIEMENT_ID FOR UPDATE"),
                                   {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        std::vector<std::pair<std::int64_t, Currency>> lignes;
        for (q->First(); !q->Eof(); q->Next())
            if (q->Fields(2).IsNull()) lignes.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsCurrency());
        return lignes;
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la lecture des lignes de paiement."), e,
                      QStringLiteral("LignesEnAttenteVerrouillees"));
    }
}

// The line must already have its id and its PAIEMENT_ID. The payment id is added here because
// valeursLigne serves the UPDATE too, which has no :p.
bool TdmPaiementsEnAttente::InsertLignePaiement(const TLignePaiement& l) {
    auto v = valeursLigne(l);
    v.push_back({QStringLiteral("p"), static_cast<long long>(l.PAIEMENT_ID())});
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                               "DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_CG_ID, MOTIF, REGLEMENT, DIFFERER) "
                               "VALUES (:id, :p, :m, :ref, :d, :t, :c, :motif, :regl, :diff)"),
                v);
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à l\"insertion de la ligne de paiement."), e, QStringLiteral("InsertLignePaiement"));
    }
    return true;
}

// False means that no awaiting line with this id was updated, which the caller reports as a
// validation by someone else. The payment a line belongs to is never changed.
bool TdmPaiementsEnAttente::UpdateLignePaiement(const TLignePaiement& l) {
    try {
        return db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE LIGNES_PAIEMENTS SET MONTANT = :m, REFERENCE = :ref, DESTINATAIRE_PAIEMENT_ID = :d, "
                               "TYPE_DESTINATAIRE_ID = :t, COMPTE_CG_ID = :c, MOTIF = :motif, REGLEMENT = :regl, "
                               "DIFFERER = :diff WHERE LIGNE_PAIEMENT_ID = :id AND DATE_VALIDATION IS NULL"),
                valeursLigne(l)) > 0;
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la modification de la ligne de paiement ") +
                          QString::number(l.LIGNE_PAIEMENT_ID()) + QLatin1Char('.'),
                      e, QStringLiteral("UpdateLignePaiement"));
    }
}

// Deletes an awaiting line only; a validated or missing one gives false, and the caller decides
// what that means.
bool TdmPaiementsEnAttente::DeleteLignePaiement(std::int64_t ligne) {
    try {
        return db::Run(dm_.MyConnection(),
                       QStringLiteral("DELETE FROM LIGNES_PAIEMENTS WHERE LIGNE_PAIEMENT_ID = :id AND DATE_VALIDATION IS "
                                      "NULL"),
                       {{QStringLiteral("id"), static_cast<long long>(ligne)}}) > 0;
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la suppression de la ligne de paiement ") + QString::number(ligne) +
                          QLatin1Char('.'),
                      e, QStringLiteral("DeleteLignePaiement"));
    }
}

// Sets the flag on each operation tied to the payment, not just the lowest-numbered one that the
// list reads. The result is true even when no operation matches.
bool TdmPaiementsEnAttente::UpdateOperationsBudgetaires(std::int64_t paiement, bool aModifier) {
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET DESTINATAIRE_A_MODIFIER = :a WHERE PAIEMENT_ID = :p"),
                {{QStringLiteral("a"), aModifier ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("p"), static_cast<long long>(paiement)}});
    } catch (const std::exception& e) {
        echecEcriture(L("LEDR : Echec à la modification de l'opération budgétaire ") + QString::number(paiement) +
                          QLatin1Char('.'),
                      e, QStringLiteral("UpdateOperationsBudgetaires"));
    }
    return true;
}

// Sets ANNULE to O to cancel and to N to restore. The payment is not deleted: it stays in the
// list, where EtatTexte marks it, but Ventilation leaves it out of its totals. Success is silent
// and failure is thrown, unlike the methods that return a TIssueEcriture.
void TdmPaiementsEnAttente::AnnulerRappelerPaiementExt(std::int64_t paiement, bool annuler) {
    const db::NamedValues v{{QStringLiteral("p"), static_cast<long long>(paiement)}};
    try {
        TransactionGuard t(dm_);
        // Read under the row's lock: a validation or deletion committed meanwhile is seen here.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DATE_VALIDATION FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = :p "
                                                  "FOR UPDATE"),
                                   v);
        // Two distinct messages: 130 when the payment no longer exists and 131 when it has been
        // validated.
        if (q->IsEmpty()) throw EQorError(dm_.GetMessageTexte(130));
        if (!q->Fields(0).IsNull()) throw EQorError(dm_.GetMessageTexte(131));
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE PAIEMENTS_EXTERNES SET ANNULE = :a WHERE PAIEMENT_ID = :p AND DATE_VALIDATION IS NULL"),
                {{QStringLiteral("a"), annuler ? QStringLiteral("O") : QStringLiteral("N")}, v[0]});
        t.Commit();
    } catch (const db::DbError& e) {
        // The log keeps the server's words; the user reads the program's, and a wait for another
        // workstation's lock is told as such.
        const QString texte = L("LEDR : Echec à la mise à jour du paiement externe.");
        dm_.Log('W', texte + QLatin1Char('\r') + e.text(), QStringLiteral("TdmPaiementsEnAttente.AnnulerRappelerPaiementExt"));
        if (AttenteVerrouEchouee(e)) throw EDBMAJDeadLock(texte + QLatin1Char('\r') + dm_.GetMessageTexte(240));
        throw EQorError(texte);
    }
}

// True when the account's reference account has one of the functions or holds the authorisation.
// fonctions is a comma-separated list for FIND_IN_SET and must have no spaces: "PMLON,PMLOS"
// matches either code, while "PMLON, PMLOS" would miss the second. Database errors are left to the
// callers.
bool TdmPaiementsEnAttente::fonction(std::int64_t compte, const QString& fonctions, const QString& autorisation) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM COMPTES_CG c WHERE c.COMPTE_CG_ID = :c AND (EXISTS (SELECT 1 FROM "
                                     "FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND "
                                     "FIND_IN_SET(f.FONCTION_ID, :f) > 0) OR EXISTS (SELECT 1 FROM AUTORISE_COMPTE a WHERE "
                                     "a.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND a.AUTORISATION_ID = :a))"),
                      {{QStringLiteral("c"), static_cast<long long>(compte)},
                       {QStringLiteral("f"), fonctions},
                       {QStringLiteral("a"), autorisation}});
}

// Proposes the recipient from the payment's first budget operation, the one with the lowest id.
// Without an operation, the result is a default-built Destinataire.
TdmPaiementsEnAttente::Destinataire TdmPaiementsEnAttente::DestinataireParDefaut(std::int64_t paiement) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT o.FTRSOC, o.FGRSOC, o.COMPTE_PAIEMENT_ID, po.BENEFICIAIRE_PAIEMENT_ID "
                                              "FROM OPERATIONS_BUDGETAIRES o JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = "
                                              "o.PAIEMENT_ID WHERE o.PAIEMENT_ID = :p ORDER BY o.OPERATION_BUDGETAIRE_ID "
                                              "LIMIT 1"),
                               {{QStringLiteral("p"), static_cast<long long>(paiement)}});
    Destinataire d;
    if (q->IsEmpty()) return d;
    // As in DestAModifier, the FT name is preferred and the FG name is the fallback. Which of the
    // two was filled also decides between types D and B below.
    const QString tiers = texte(*q, 0).trimmed();
    d.nom = tiers.isEmpty() ? texte(*q, 1) : texte(*q, 0);
    d.beneficiaire = q->Fields(3).AsLargeInt();
    // The name is tested first, so the account is looked up only when the name has not settled the
    // question and an account is present.
    const bool pourOrdre = d.nom.trimmed().toUpper() == QLatin1String("DIVERS CREANCIERS") ||
                           (!q->Fields(2).IsNull() && IsComptePourOrdre(q->Fields(2).AsLargeInt()));
    // Pour ordre comes before the other two types: an operation with a filled FTRSOC gives O if
    // its account is pour ordre, and D otherwise. With FTRSOC blank and an ordinary account, the
    // type is B.
    d.type = pourOrdre ? QStringLiteral("O") : tiers.isEmpty() ? QStringLiteral("B") : QStringLiteral("D");
    return d;
}

// Relies on the function PMECR, the same one that ComptePMECR and Ventilation look for, so the
// three must change together.
bool TdmPaiementsEnAttente::IsCompteTresor(std::int64_t compte) {
    try {
        return fonction(compte, QStringLiteral("PMECR"));
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Erreur lors de la récupération du compte de paiement."), e, QStringLiteral("IsCompteTresor"));
    }
}

bool TdmPaiementsEnAttente::IsComptePMTD(std::int64_t compte) {
    try {
        return fonction(compte, QStringLiteral("PMTD"));
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Erreur lors de la récupération du compte de paiement(PMTD)."), e,
                     QStringLiteral("IsCompteTresor"));
    }
}

// Database errors pass through unlogged here, unlike in the neighbouring tests on accounts, so
// DestinataireParDefaut lets them through as well.
bool TdmPaiementsEnAttente::IsComptePourOrdre(std::int64_t compte) {
    return fonction(compte, QStringLiteral("VIRFD"), QStringLiteral("VIRCO"));
}

// Either of the two functions is enough for the linking account to qualify.
bool TdmPaiementsEnAttente::DonneLieuAOrdrePaiement(std::int64_t compteLiaison) {
    try {
        return fonction(compteLiaison, QStringLiteral("PMLON,PMLOS"));
    } catch (const db::DbError& e) {
        echecLecture(L("LEDR : Erreur lors de la récupération du compte de liaison."), e,
                     QStringLiteral("DonneLieuAOrdrePaiement"));
    }
}

// Among the PMECR accounts listed in COMPTES_MOUVEMENTES for this ETAB_ID, takes the one with the
// lowest number, so the choice is the same at each call. Returns -1 if there is none.
std::int64_t TdmPaiementsEnAttente::ComptePMECR(int etabId) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT c.COMPTE_CG_ID FROM COMPTES_CG c JOIN COMPTES_MOUVEMENTES m ON "
                                            "m.COMPTE_CG_ID = c.COMPTE_CG_ID AND m.ETAB_ID = :n JOIN FONCTION_COMPTE f ON "
                                            "f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = 'PMECR' "
                                            "ORDER BY c.NUMERO LIMIT 1"),
                             {{QStringLiteral("n"), etabId}}, -1);
}

// Returns -1 for an unknown establishment, which the caller should test before using the number in
// InsertPaiement.
int TdmPaiementsEnAttente::GetEtabId(const QString& etablissement) {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(), QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), etablissement}}, -1));
}

// Splits a RIB into groups of 5, 5, 11 and 2 characters: 12345678901234567890123 becomes "12345
// 67890 12345678901 23". Zone E and mode 99 have no such layout and are returned as they are, cut
// to 30 characters. A blank RIB in the split form gives three spaces, not an empty string.
QString TdmPaiementsEnAttente::FormaterRIB(const QString& rib, int modePaiement, QChar zone) {
    const QString r = rib.left(30);
    if (zone == QLatin1Char('E') || modePaiement == 99) return r;
    return r.mid(0, 5) + QLatin1Char(' ') + r.mid(5, 5) + QLatin1Char(' ') + r.mid(10, 11) + QLatin1Char(' ') +
           r.mid(21, 2);
}

QString TdmPaiementsEnAttente::FormaterIBAN(const QString& iban) {
    QStringList morceaux;
    // Nine pieces cover the 34 characters an IBAN may have: eight of 4 and a last one of 2. A
    // shorter IBAN leaves empty pieces that are still joined, so one of 27 characters ends with
    // two trailing spaces.
    for (int i = 0; i < 34; i += 4) morceaux << iban.mid(i, i == 32 ? 2 : 4);
    return morceaux.join(QLatin1Char(' '));
}

// Each awaiting row counts once, in the first way that takes it: deferred, pour ordre (nobody, or
// mode 8), not automated, by transfer file (a treasury account, mode neither 6 nor 99), otherwise.
std::vector<TVentilationEtablissement> TdmPaiementsEnAttente::Ventilation(const QString& etablissement) {
    db::NamedValues v;
    const QString f = filtre(QStringLiteral("p.ETABLISSEMENT_ID"), etablissement, v);
    // Completed with the account column of each kind before it enters a SELECT, where it yields 1
    // or 0 in column 7.
    const QString tresor = QStringLiteral(
        "EXISTS (SELECT 1 FROM COMPTES_CG c JOIN FONCTION_COMPTE fc ON fc.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID "
        "AND fc.FONCTION_ID = 'PMECR' WHERE c.COMPTE_CG_ID = %1)");
    std::vector<TVentilationEtablissement> r;
    try {
        // The three branches share nine columns, 0 to 8: establishment, payment, origin, type,
        // deferred flag, settlement flag, amount, treasury test and payment mode. External rows
        // have no settlement flag and mode 0, so they are never counted as not automated.
        // Cancelled external payments are excluded.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT p.ETABLISSEMENT_ID, p.PAIEMENT_ID, p.ORIGINE_ID, l.TYPE_DESTINATAIRE_ID, l.DIFFERER, "
                           "l.REGLEMENT, l.MONTANT, %1, COALESCE(CASE l.TYPE_DESTINATAIRE_ID WHEN 'B' THEN "
                           "b.MODE_PAIEMENT_ID WHEN 'D' THEN d.MODE_PAIEMENT_ID END, 0)")
                    .arg(tresor.arg(QStringLiteral("l.COMPTE_CG_ID"))) +
                kPaiements +
                QStringLiteral("JOIN LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = p.PAIEMENT_ID JOIN PAIEMENTS_ORDO po ON "
                               "po.PAIEMENT_ID = p.PAIEMENT_ID LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON "
                               "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS "
                               "d ON d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID WHERE l.DATE_VALIDATION IS "
                               "NULL") +
                f +
                QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, p.PAIEMENT_ID, p.ORIGINE_ID, x.TYPE_DESTINATAIRE_ID, "
                               "x.DIFFERER, '', x.MONTANT, %1, 0")
                    .arg(tresor.arg(QStringLiteral("x.COMPTE_PAIEMENT_ID"))) +
                kPaiements +
                QStringLiteral("JOIN PAIEMENTS_EXTERNES x ON x.PAIEMENT_ID = p.PAIEMENT_ID WHERE x.DATE_VALIDATION IS "
                               "NULL AND x.ANNULE = 'N'") +
                f +
                QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, p.PAIEMENT_ID, p.ORIGINE_ID, m.TYPE_DESTINATAIRE_ID, "
                               "m.DIFFERER, '', m.MONTANT, %1, COALESCE(CASE m.TYPE_DESTINATAIRE_ID WHEN 'B' THEN "
                               "b.MODE_PAIEMENT_ID WHEN 'D' THEN d.MODE_PAIEMENT_ID END, 0)")
                    .arg(tresor.arg(QStringLiteral("m.COMPTE_PAIEMENT_ID"))) +
                kPaiements +
                QStringLiteral("JOIN PAIEMENTS_MANUELS m ON m.PAIEMENT_ID = p.PAIEMENT_ID LEFT JOIN "
                               "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT "
                               "JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID "
                               "WHERE m.DATE_VALIDATION IS NULL") +
                f + QStringLiteral(" ORDER BY 1, 3, 2"),
            v);
        QString precedent;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString etab = texte(*q, 0).trimmed();
            // A new entry starts whenever the establishment changes, which works only because the
            // query sorts by establishment first. An establishment with no awaiting payment gets
            // no entry.
            if (r.empty() || etab != precedent) {
                precedent = etab;
                r.emplace_back();
                r.back().externes.EtablissementId = r.back().internes.EtablissementId =
                    r.back().manuels.EtablissementId = etab;
            }
            const QString origine = texte(*q, 2);
            TVentilation* cible = origine == QLatin1String("E")   ? &r.back().externes
                                  : origine == QLatin1String("I") ? &r.back().internes
                                  : origine == QLatin1String("M") ? &r.back().manuels
                                                                  : nullptr;
            // A row of another origin is not counted, though its establishment already has its
            // entry.
            if (!cible) continue;
            // Counts rows, so an internal payment with three awaiting lines adds three.
            ++cible->Nombre;
            const QString type = texte(*q, 3);
            const int mode = static_cast<int>(q->Fields(8).AsInteger());
            const Currency montant = q->Fields(6).AsCurrency();
            // The order of the tests decides where an amount goes. A B line in mode 8 goes to
            // PourOrdre, but to Differes if it is also deferred. In mode 2 with a treasury account
            // and REGLEMENT at O it goes to Disquette, and in mode 6 to Divers. The five sums
            // together equal the amount of the rows counted.
            if (texte(*q, 4) == QLatin1String("O"))
                cible->Differes += montant;
            else if (type == QLatin1String("O") || mode == 8)
                cible->PourOrdre += montant;
            else if (texte(*q, 5) == QLatin1String("N"))
                cible->NonAutomatise += montant;
            else if (mode != 6 && mode != 99 && q->Fields(7).AsInteger() != 0)
                cible->Disquette += montant;
            else
                cible->Divers += montant;
        }
    } catch (const std::exception& e) {
        // Ends by throwing, so a breakdown read only in part is never returned.
        echecLecture(L("LEDR : Echec à la lecture des données consernant la ventilation des paiements en attente."), e,
                     QStringLiteral("Ventilation"));
    }
    return r;
}

}  // namespace qor::ledrin::payments
