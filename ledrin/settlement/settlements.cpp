/*
 * Reads, checks and writes the settlements of a deposit account: the tree of settlements, their
 * detail lists, the payments no settlement can take, and the creation of a settlement with its
 * stamps. A payment awaits while its REGLEMENT_ID is null, and a settlement id below zero asks for
 * the awaiting payments instead of a real settlement. Shared SQL fragments, filled with a table
 * alias, keep the count, the list and the stamping on the same payments. To settle, the order is
 * fixed: check for missing payment orders under lock, create the numbered row, stamp lines, manual
 * and external payments, then commit. Creation and stamping open no transaction themselves, so
 * their caller must hold one.
 */
#include "ledrin/settlement/settlements.h"

#include <QStringList>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/validation_in_progress.h"
#include "platform/db/db_error.h"

namespace qor::ledrin::settlement {

namespace {

// Accented French texts go through here, and so do texts chosen at run time such as kRaisons,
// which QStringLiteral cannot take since it needs a literal.
QString L(const char* s) { return QString::fromUtf8(s); }

// A check before a settlement that could not be read stops it: the server's words go to the log, the
// user reads 196, or 240 when the read waited past another workstation's lock.
[[noreturn]] void echecControle(TdmMain& dm, char niveau, const QString& texte, const std::exception& e,
                                const QString& operation) {
    // The log is written first because the exception thrown next carries just the numbered
    // message. Being noreturn, this lets a bool method end in its catch block without returning a
    // value.
    dm.Log(niveau, texte + QString::fromUtf8(e.what()), operation);
    if (payments::AttenteVerrouEchouee(e)) throw EDBMAJDeadLock(dm.GetMessageTexte(240));
    throw EQorError(dm.GetMessageTexte(196));
}

// Tests the account under the alias c, so a query using it must join COMPTES_CG as c. EXISTS
// rather than a join keeps an account having several matching function rows from repeating the
// payment and inflating counts and totals.
const QString kPmtd = QStringLiteral(
    "EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND f.FONCTION_ID = "
    "'PMTD')");
// The payments of a deposit account (those of every establishment using it).
const QString kDuCompte = QStringLiteral(
    "JOIN PAIEMENTS p ON p.PAIEMENT_ID = %1.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
    "p.ETABLISSEMENT_ID AND e.COMPTE_DEPOT_ID = :cd ");
// Validated, not settled, not deferred, not pour ordre.
const QString kAttente = QStringLiteral(
    "%1.DATE_VALIDATION IS NOT NULL AND %1.REGLEMENT_ID IS NULL AND %1.DIFFERER = 'N' AND "
    "COALESCE(%1.TYPE_DESTINATAIRE_ID, '') <> 'O' ");

// Starts at FROM so that each caller puts its own column list in front: the amount for the totals,
// the key for the detail list. The caller must bind :cd. MajLignesPaiements states the same
// conditions in its UPDATE; a change to one has to be made in the other, or the tree would show
// payments that the settlement does not take.
QString lignesEnAttente() {
    return QStringLiteral("FROM LIGNES_PAIEMENTS l ") + kDuCompte.arg(QStringLiteral("l")) +
           QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE ") + kAttente.arg(QStringLiteral("l")) +
           QStringLiteral("AND l.REGLEMENT = 'O' AND ") + kPmtd;
}
// Here the account tested is the payment account COMPTE_PAIEMENT_ID, and there is no REGLEMENT =
// 'O' condition as there is for lines. MajPaiementsManuels must keep the same conditions.
QString manuelsEnAttente() {
    return QStringLiteral("FROM PAIEMENTS_MANUELS m ") + kDuCompte.arg(QStringLiteral("m")) +
           QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID WHERE ") +
           kAttente.arg(QStringLiteral("m")) + QStringLiteral("AND ") + kPmtd;
}
// External payments are not filtered on the function of their account, so COMPTES_CG is not
// joined; a cancelled one is left out by ANNULE. MajPaiementsExternes must keep the same
// conditions.
QString externesEnAttente() {
    return QStringLiteral("FROM PAIEMENTS_EXTERNES x ") + kDuCompte.arg(QStringLiteral("x")) + QStringLiteral("WHERE ") +
           kAttente.arg(QStringLiteral("x")) + QStringLiteral("AND x.ANNULE = 'N'");
}

}  // namespace

// The awaiting node is known by its negative id, and its date and number are not shown. Settlement
// 12 of 3 May 2024 reads "n° 12 du 03/05/2024".
QString TNoeudReglement::Texte() const {
    if (reglementId < 0) return QStringLiteral("en attente");
    return L("n° %1 du %2").arg(numero).arg(date.date().toString(QStringLiteral("dd/MM/yyyy")));
}

TdmReglement::TdmReglement(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// The list of establishments is read in full first: the agency, then the others. Each one's
// settlements are then read and put under an awaiting node. An error is logged and thrown on, so a
// caller never gets half a tree.
std::vector<TNoeudEtablissement> TdmReglement::ConstruireArbre() {
    std::vector<TNoeudEtablissement> arbre;
    try {
        // One transaction covers all the reads of the tree. It is left without Commit because
        // nothing is written.
        TransactionGuard t(dm_);
        std::vector<std::pair<QString, int>> comptes;
        // A session without an agency uses its own establishment as the head of the tree.
        const QString agence = ctx_.agence.isEmpty() ? ctx_.etablissementId : ctx_.agence;
        const auto compteAgence = db::ScalarInteger(
            dm_.MyConnection(), QStringLiteral("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
            {{QStringLiteral("e"), ctx_.etablissementId}}, -1);
        comptes.emplace_back(agence, static_cast<int>(compteAgence));
        // The join on both the owner and COMPTE_DEPOT_ID keeps an establishment that owns the very
        // account it uses; one that pays through another's account gets no entry of its own. An
        // establishment that is its own agency is excluded, the head of the tree being already in
        // the list. COALESCE matters: without it a null AGENCE_ID would make the comparison null
        // and drop the row.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT e.ETABLISSEMENT_ID, d.COMPTE_DEPOT_ID FROM COMPTES_DEPOTS d JOIN "
                                                  "ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = d.ETABLISSEMENT_ID AND "
                                                  "e.COMPTE_DEPOT_ID = d.COMPTE_DEPOT_ID WHERE e.ETABLISSEMENT_ID <> "
                                                  "COALESCE(e.AGENCE_ID, '') ORDER BY e.ETABLISSEMENT_ID"));
        for (q->First(); !q->Eof(); q->Next()) comptes.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsInteger());
        for (const auto& [etablissement, compte] : comptes) {
            TNoeudEtablissement n;
            n.etablissementId = etablissement;
            auto r = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT REGLEMENT_ID, NUMERO, DATE_REGLEMENT, COMPTE_DEPOT_ID FROM "
                                                      "REGLEMENTS WHERE ETABLISSEMENT_ID = :e ORDER BY NUMERO DESC"),
                                       {{QStringLiteral("e"), etablissement}});
            // Without any settlement, the establishment appears only if something awaits on its
            // account. The awaiting payments are not queried here when a settlement exists, as the
            // node is then shown anyway.
            if (r->IsEmpty() && VisuDetailReglement(compte, -1).lignes == 0) continue;
            // The rows come by descending number, so the first one holds the last number given.
            // With 7, 6 and 5 this is 7; with no settlement it is 0.
            n.dernierNumero = r->IsEmpty() ? 0 : static_cast<int>(r->Fields(1).AsInteger());
            // The awaiting node always comes first, even if nothing awaits. Its id of -1 is what
            // VisuDetailReglement, LignesReglement and Texte recognise.
            n.reglements.push_back({-1, QDateTime::currentDateTime(), -1, compte});
            // Each settlement keeps the deposit account it was made on, which need not be the one
            // the establishment uses today.
            for (r->First(); !r->Eof(); r->Next())
                n.reglements.push_back({r->Fields(0).AsLargeInt(), r->Fields(2).AsDateTime(),
                                        static_cast<int>(r->Fields(1).AsInteger()),
                                        static_cast<int>(r->Fields(3).AsInteger())});
            arbre.push_back(std::move(n));
        }
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la création de l'arbre des règlements : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.ConstruireArbre"));
        throw;
    }
    return arbre;
}

// Gathers awaiting payments without going through the deposit account, then looks for the first
// missing link between their establishment and a usable account. The result has one entry per
// blocked establishment, with the count and total of its payments; an establishment with nothing
// missing is absent.
std::vector<TdmReglement::Ecartes> TdmReglement::PaiementsEcartes() {
    // The awaiting payments of every establishment, whatever its deposit account.
    const QString sansCompte = QStringLiteral("JOIN PAIEMENTS p ON p.PAIEMENT_ID = %1.PAIEMENT_ID ");
    // kDuCompte cannot serve here: its inner join on the deposit account would lose precisely the
    // establishments that have none. The other conditions repeat those of the awaiting selections
    // and must follow them. The first SELECT names the columns ETAB and MONTANT for the whole
    // union, and the outer query relies on both names.
    const QString enAttente =
        QStringLiteral("SELECT p.ETABLISSEMENT_ID AS ETAB, l.MONTANT FROM LIGNES_PAIEMENTS l ") +
        sansCompte.arg(QStringLiteral("l")) + QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE ") +
        kAttente.arg(QStringLiteral("l")) + QStringLiteral("AND l.REGLEMENT = 'O' AND ") + kPmtd +
        QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, m.MONTANT FROM PAIEMENTS_MANUELS m ") +
        sansCompte.arg(QStringLiteral("m")) +
        QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID WHERE ") +
        kAttente.arg(QStringLiteral("m")) + QStringLiteral("AND ") + kPmtd +
        QStringLiteral(" UNION ALL SELECT p.ETABLISSEMENT_ID, x.MONTANT FROM PAIEMENTS_EXTERNES x ") +
        sansCompte.arg(QStringLiteral("x")) + QStringLiteral("WHERE ") + kAttente.arg(QStringLiteral("x")) +
        QStringLiteral("AND x.ANNULE = 'N'");
    // The LEFT JOINs keep an establishment whose account or account holder is missing, and CASE
    // stops at the first gap. An account whose holder has no IBAN and which also lacks its
    // GUICHET_BDF gives 3, not 4; the second gap shows up once the first is filled. RAISON depends
    // on the establishment alone, so grouping by it does not split an establishment. The :ag test
    // keeps the agency itself and the establishments attached to it.
    const QString sql =
        QStringLiteral("SELECT e.ETABLISSEMENT_ID, COALESCE(e.PATRONYME, ''), CASE WHEN cd.COMPTE_DEPOT_ID IS NULL THEN 1 "
                       "WHEN t.TENEUR_ID IS NULL THEN 2 WHEN COALESCE(TRIM(t.CODIQUE), '') = '' OR "
                       "COALESCE(TRIM(t.IBAN), '') = '' THEN 3 WHEN COALESCE(TRIM(cd.GUICHET_BDF), '') = '' OR "
                       "COALESCE(TRIM(cd.REMETTANT_BDF), '') = '' THEN 4 ELSE 0 END AS RAISON, COUNT(*), "
                       "SUM(a.MONTANT) FROM (") +
        enAttente +
        QStringLiteral(") a JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = a.ETAB LEFT JOIN COMPTES_DEPOTS cd ON "
                       "cd.COMPTE_DEPOT_ID = e.COMPTE_DEPOT_ID LEFT JOIN TENEURS_COMPTES t ON t.TENEUR_ID = cd.TENEUR_ID "
                       "WHERE :ag IN (e.ETABLISSEMENT_ID, COALESCE(e.AGENCE_ID, '')) GROUP BY e.ETABLISSEMENT_ID, "
                       "e.PATRONYME, RAISON HAVING RAISON > 0 ORDER BY e.ETABLISSEMENT_ID");
    // The position in this table is the RAISON number of the CASE above, so the two must be
    // changed together. Position 0 is empty, because HAVING already removes the rows with nothing
    // missing.
    static const char* const kRaisons[] = {
        "", "l'établissement n'a pas de compte de dépôt", "son compte de dépôt n'a pas de teneur de compte",
        "le codique ou l'IBAN du teneur de compte manque",
        "les codes Banque de France (guichet, remettant) du compte de dépôt manquent"};
    std::vector<Ecartes> r;
    try {
        TransactionGuard lecture(dm_);
        const QString agence = ctx_.agence.isEmpty() ? ctx_.etablissementId : ctx_.agence;
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("ag"), agence}});
        for (q->First(); !q->Eof(); q->Next()) {
            Ecartes e;
            e.etablissementId = q->Fields(0).AsString();
            e.patronyme = q->Fields(1).AsString().trimmed();
            const int raison = static_cast<int>(q->Fields(2).AsInteger());
            // A number outside 0 to 4 falls back on the empty text instead of reading past the
            // table.
            e.raison = L(kRaisons[raison < 0 || raison > 4 ? 0 : raison]);
            e.nombre = static_cast<int>(q->Fields(3).AsInteger());
            e.total = q->Fields(4).AsCurrency();
            r.push_back(e);
        }
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la lecture des paiements que le règlement ne peut reprendre : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.PaiementsEcartes"));
        throw;
    }
    return r;
}

// No entry gives an empty string without the heading, so a caller can test the result to know
// whether there is anything to show.
QString TdmReglement::TexteEcartes(const std::vector<Ecartes>& ecartes) const {
    QStringList lignes;
    // The strings are passed in one call of arg, which replaces them in a single pass: a "%1"
    // inside a name stays as it is. The "s" is added from two payments on: "1 paiement", "2
    // paiements".
    for (const Ecartes& e : ecartes)
        lignes << L("%1 %2 : %3 paiement%4 (%5) : %6.")
                      .arg(e.etablissementId, e.patronyme, QString::number(e.nombre), e.nombre > 1 ? L("s") : QString(),
                           e.total.toString(ctx_.nbDecimales), e.raison);
    if (lignes.isEmpty()) return {};
    return L("Paiements validés qu'un règlement ne peut pas payer :\n") + lignes.join(QLatin1Char('\n'));
}

// With a negative settlement the awaiting payments of compteDepot are counted; otherwise the
// settlement's stamps alone decide and compteDepot is not used.
TdmReglement::Detail TdmReglement::VisuDetailReglement(int compteDepot, std::int64_t reglement) {
    Detail d;
    try {
        std::unique_ptr<db::Query> q;
        if (reglement < 0)
            q = db::OpenStatement(dm_.MyConnection(),
                                  QStringLiteral("SELECT l.MONTANT ") + lignesEnAttente() +
                                      QStringLiteral(" UNION ALL SELECT m.MONTANT ") + manuelsEnAttente() +
                                      QStringLiteral(" UNION ALL SELECT x.MONTANT ") + externesEnAttente(),
                                  {{QStringLiteral("cd"), compteDepot}});
        else
            q = db::OpenStatement(dm_.MyConnection(),
                                  QStringLiteral("SELECT MONTANT FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID = :r UNION ALL "
                                                 "SELECT MONTANT FROM PAIEMENTS_MANUELS WHERE REGLEMENT_ID = :r UNION ALL "
                                                 "SELECT MONTANT FROM PAIEMENTS_EXTERNES WHERE REGLEMENT_ID = :r"),
                                  {{QStringLiteral("r"), static_cast<long long>(reglement)}});
        // Each row is one payment, and UNION ALL is what makes this count right. Two payments of
        // 100.00 must give 2 rows and 200.00; a plain UNION would merge them into one row of
        // 100.00.
        for (q->First(); !q->Eof(); q->Next()) {
            ++d.lignes;
            d.total += q->Fields(0).AsCurrency();
        }
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la récupération des données détail d'un règlement : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.VisuDetailReglement"));
        throw;
    }
    return d;
}

namespace {

// The detail lists' orders: by transfer number (none while awaiting), establishment, payment account,
// amount, payee and reference; an establishment's settled payments by settlement, newest first.
const QString kOrdreDetail = QStringLiteral("14, 1, 3, 17, 6, 5");
// The numbers are column positions in the SELECT of selectionDetail: 15 the settlement number, 1
// the establishment, 3 the payment account, 17 the amount, 6 the payee, 5 the reference; 14 in the
// other order is the transfer number. A column inserted or moved there shifts them without any SQL
// error.
const QString kOrdreEtablissement = QStringLiteral("15 DESC, 1, 3, 17, 6, 5");

// The rows of the payments that `filtre` keeps (one text per kind: lines, manual, external), with
// their establishment, payment account, payee and beneficiary, and their settlement.
QString selectionDetail(const QString& lignes, const QString& manuels, const QString& externes,
                        const QString& ordre = kOrdreDetail) {
    // REGLEMENTS is joined on the left because an awaiting payment has no settlement; an inner
    // join would empty the awaiting list.
    const QString commun = QStringLiteral(
        "JOIN PAIEMENTS p ON p.PAIEMENT_ID = %1.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
        "p.ETABLISSEMENT_ID LEFT JOIN REGLEMENTS r ON r.REGLEMENT_ID = %1.REGLEMENT_ID ");
    // Type 'D' takes the name from the payee table d, and any other type, null included, takes the
    // beneficiary's. Lines and manual payments must therefore both join tables under the aliases d
    // and b.
    const QString payee = QStringLiteral("IF(%1.TYPE_DESTINATAIRE_ID = 'D', d.RAISON_SOCIALE, b.RAISON_SOCIALE)");
    // Seventeen columns, in the order in which lireDetail reads them: position n here is field n-1
    // there, so the amount, 17th, is field 16. The three SELECTs of the union share this one
    // template, which keeps their columns aligned.
    const QString colonnes = QStringLiteral(
        "SELECT p.ETABLISSEMENT_ID, e.PATRONYME, COALESCE(c.NUMERO, ''), COALESCE(c.LIBELLE, ''), COALESCE(%1.%2, ''), "
        "COALESCE(%3, ''), COALESCE(%4, ''), COALESCE(%1.RIB, ''), COALESCE(%1.DOMICILIATION, ''), "
        "COALESCE(%1.IBAN, ''), COALESCE(%1.BIC, ''), COALESCE(%1.SEPA, 'N'), %5, COALESCE(%1.NUMERO_VIREMENT, 0), "
        "COALESCE(r.NUMERO, 0), r.DATE_REGLEMENT, %1.MONTANT ");
    // The parts are filled with aliases l, m and x, and the final ORDER BY sorts the union as a
    // whole. A line finds its beneficiary through PAIEMENTS_ORDO, a manual payment holds the key
    // itself, and an external payment has just a name in DESTINATAIRE, used as payee and
    // beneficiary, with payment mode 0. The payee table and the accounts are joined on the left,
    // so a payment lacking either is still listed.
    return colonnes.arg(QStringLiteral("l"), QStringLiteral("REFERENCE"), payee.arg(QStringLiteral("l")),
                        QStringLiteral("b.RAISON_SOCIALE"), QStringLiteral("COALESCE(l.MODE_PAIEMENT_ID, 0)")) +
           QStringLiteral("FROM LIGNES_PAIEMENTS l ") + commun.arg(QStringLiteral("l")) +
           QStringLiteral("JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = p.PAIEMENT_ID JOIN BENEFICIAIRES_PAIEMENTS b ON "
                          "b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN DESTINATAIRES_PAIEMENTS d ON "
                          "d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID LEFT JOIN COMPTES_CG c ON "
                          "c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE ") +
           lignes + QStringLiteral(" UNION ALL ") +
           colonnes.arg(QStringLiteral("m"), QStringLiteral("REFERENCE"), payee.arg(QStringLiteral("m")),
                        QStringLiteral("b.RAISON_SOCIALE"), QStringLiteral("COALESCE(m.MODE_PAIEMENT_ID, 0)")) +
           QStringLiteral("FROM PAIEMENTS_MANUELS m ") + commun.arg(QStringLiteral("m")) +
           QStringLiteral("JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT "
                          "JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID LEFT "
                          "JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID WHERE ") +
           manuels + QStringLiteral(" UNION ALL ") +
           colonnes.arg(QStringLiteral("x"), QStringLiteral("REFERENCE_1"), QStringLiteral("x.DESTINATAIRE"),
                        QStringLiteral("x.DESTINATAIRE"), QStringLiteral("0")) +
           QStringLiteral("FROM PAIEMENTS_EXTERNES x ") + commun.arg(QStringLiteral("x")) +
           QStringLiteral("LEFT JOIN COMPTES_CG c ON c.COMPTE_CG_ID = x.COMPTE_PAIEMENT_ID WHERE ") + externes +
           QStringLiteral(" ORDER BY ") + ordre;
}

// Reads by position the rows that selectionDetail produces; the indexes follow its column order
// and have to move with it.
std::vector<TLigneDetailReglement> lireDetail(db::Dataset& q) {
    std::vector<TLigneDetailReglement> r;
    const auto t = [&q](int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); };
    for (q.First(); !q.Eof(); q.Next()) {
        TLigneDetailReglement l;
        l.etablissementId = t(0);
        l.patronyme = t(1);
        l.compteNumero = t(2);
        l.compteLibelle = t(3);
        l.reference = t(4);
        l.destinataire = t(5);
        l.beneficiaire = t(6);
        l.rib = t(7);
        l.domiciliation = t(8);
        l.iban = t(9);
        l.bic = t(10);
        l.sepa = t(11);
        // No null test is needed for these three numbers: the SQL already turns a null into 0. A
        // transfer or settlement number of 0 thus means there is none.
        l.modePaiement = static_cast<int>(q.Fields(12).AsInteger());
        l.numeroVirement = static_cast<int>(q.Fields(13).AsInteger());
        l.reglementNumero = static_cast<int>(q.Fields(14).AsInteger());
        // The settlement date is the one column after the texts tested for null, since an awaiting
        // payment has no settlement to take it from; the date then keeps its initial value.
        if (!q.Fields(15).IsNull()) l.date = q.Fields(15).AsDateTime();
        l.montant = q.Fields(16).AsCurrency();
        r.push_back(std::move(l));
    }
    return r;
}

}  // namespace

// Gives the rows behind a tree node, under the same convention as VisuDetailReglement: a negative
// settlement reads the awaiting payments of the account, otherwise compteDepot plays no part.
std::vector<TLigneDetailReglement> TdmReglement::LignesReglement(int compteDepot, std::int64_t reglement) {
    try {
        if (reglement < 0) {
            // The same rows as the node's count: those the awaiting selections keep.
            const auto parmi = [](const QString& cle, const QString& alias, const QString& source) {
                // For the lines this gives "l.LIGNE_PAIEMENT_ID IN (SELECT l.LIGNE_PAIEMENT_ID
                // FROM LIGNES_PAIEMENTS l ...)". Inside the parentheses l, p, e and c name the
                // subquery's own tables and hide those of the outer query, so the awaiting
                // selection can be reused unchanged.
                return QStringLiteral("%1.%2 IN (SELECT %1.%2 ").arg(alias, cle) + source + QStringLiteral(")");
            };
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                selectionDetail(parmi(QStringLiteral("LIGNE_PAIEMENT_ID"), QStringLiteral("l"), lignesEnAttente()),
                                parmi(QStringLiteral("PAIEMENT_MANUEL_ID"), QStringLiteral("m"), manuelsEnAttente()),
                                parmi(QStringLiteral("PAIEMENT_EXTERNE_ID"), QStringLiteral("x"), externesEnAttente())),
                {{QStringLiteral("cd"), compteDepot}});
            return lireDetail(*q);
        }
        // The single parameter :r serves the three parts of the union.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   selectionDetail(QStringLiteral("l.REGLEMENT_ID = :r"), QStringLiteral("m.REGLEMENT_ID = :r"),
                                                   QStringLiteral("x.REGLEMENT_ID = :r")),
                                   {{QStringLiteral("r"), static_cast<long long>(reglement)}});
        return lireDetail(*q);
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la récupération des données détail d'un règlement : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.VisuDetailReglement"));
        throw;
    }
}

// Gives the settled payments alone: an awaiting one has a null REGLEMENT_ID, which IN never
// matches.
std::vector<TLigneDetailReglement> TdmReglement::LignesEtablissement(const QString& etablissement) {
    // The establishment is matched as owner of the settlement's deposit account, not as the
    // payment's own. Payments of other establishments made through that account are therefore
    // listed too, which is why the rows also carry their establishment. The alias r2 avoids
    // confusion with the r joined by selectionDetail.
    const QString regle = QStringLiteral(
        "%1.REGLEMENT_ID IN (SELECT r2.REGLEMENT_ID FROM REGLEMENTS r2 JOIN COMPTES_DEPOTS cd ON cd.COMPTE_DEPOT_ID = "
        "r2.COMPTE_DEPOT_ID WHERE cd.ETABLISSEMENT_ID = :e)");
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   selectionDetail(regle.arg(QStringLiteral("l")), regle.arg(QStringLiteral("m")),
                                                   regle.arg(QStringLiteral("x")), kOrdreEtablissement),
                                   {{QStringLiteral("e"), etablissement}});
        return lireDetail(*q);
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la récupération des données détail d'un règlement : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.VisuDetailEtablissement"));
        throw;
    }
}

// A manual payment whose liaison account calls for a payment order cannot be settled without it.
bool TdmReglement::ExisteOrdreNonEdite(int compteDepot, bool verrouiller) {
    // A settlement calls this twice: first without lock, to refuse early, then with verrouiller
    // inside its transaction, where the answer still holds at commit. The locking form is of use
    // only within an open transaction, as its locks end with it.
    try {
        // Under lock the manual payments are read as last committed and locked until the settlement
        // ends, so that another workstation's validation of one waits for it; the other tables are
        // read in subqueries, which the locking read leaves unlocked.
        if (verrouiller)
            return db::Exists(
                dm_.MyConnection(),
                QStringLiteral("SELECT 1 FROM PAIEMENTS_MANUELS m WHERE m.PAIEMENT_ID IN (SELECT p.PAIEMENT_ID FROM PAIEMENTS "
                               "p JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID AND e.COMPTE_DEPOT_ID = "
                               ":cd) AND m.COMPTE_PAIEMENT_ID IN (SELECT c.COMPTE_CG_ID FROM COMPTES_CG c WHERE c.CLASSE = "
                               "'5') AND m.COMPTE_LIAISON_ID IN (SELECT cl.COMPTE_CG_ID FROM COMPTES_CG cl JOIN "
                               "FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = cl.COMPTE_REFERENCE_ID AND f.FONCTION_ID IN "
                               "('PMLON', 'PMLOS')) AND ") +
                    kAttente.arg(QStringLiteral("m")) + QStringLiteral("AND m.ORDRE_PAIEMENT_ID IS NULL FOR UPDATE"),
                {{QStringLiteral("cd"), compteDepot}});
        // The plain read states with joins what the locking one states with subqueries, and both
        // must keep the same payments. For example, a validated manual payment on a class 5
        // account, with a PMLON liaison account and no ORDRE_PAIEMENT_ID, gives true; once the
        // order is attached it no longer counts.
        return db::Exists(
            dm_.MyConnection(),
            QStringLiteral("SELECT 1 FROM PAIEMENTS_MANUELS m ") + kDuCompte.arg(QStringLiteral("m")) +
                QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID AND c.CLASSE = '5' JOIN "
                               "COMPTES_CG cl ON cl.COMPTE_CG_ID = m.COMPTE_LIAISON_ID WHERE ") +
                kAttente.arg(QStringLiteral("m")) +
                QStringLiteral("AND m.ORDRE_PAIEMENT_ID IS NULL AND EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE "
                               "f.COMPTE_REFERENCE_ID = cl.COMPTE_REFERENCE_ID AND f.FONCTION_ID IN ('PMLON', 'PMLOS')) "
                               "LIMIT 1"),
            {{QStringLiteral("cd"), compteDepot}});
    } catch (const std::exception& e) {
        echecControle(dm_, 'I', L("LEDRIN : Erreur lors de la vérification des ordres de paiements non édités : "), e,
                      QStringLiteral("TdmReglement.ExisteOrdreNonEdite"));
    }
}

// Looks for payments that would be left out of a settlement because they are not validated yet.
bool TdmReglement::ExistePtsAttenteValidation(int compteDepot) {
    // The same conditions as kAttente except for the validation date, which must be null here.
    const QString attente = QStringLiteral(
        "%1.DATE_VALIDATION IS NULL AND %1.REGLEMENT_ID IS NULL AND %1.DIFFERER = 'N' AND "
        "COALESCE(%1.TYPE_DESTINATAIRE_ID, '') <> 'O' ");
    try {
        // Lines and manual payments are kept by account class 5, not by the PMTD function used for
        // awaiting payments; external ones have no account test. The closing LIMIT 1 applies to
        // the whole union, since one row of any kind is enough.
        return db::Exists(
            dm_.MyConnection(),
            QStringLiteral("SELECT 1 FROM LIGNES_PAIEMENTS l ") + kDuCompte.arg(QStringLiteral("l")) +
                QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID AND c.CLASSE = '5' WHERE ") +
                attente.arg(QStringLiteral("l")) + QStringLiteral("AND l.REGLEMENT = 'O' UNION ALL SELECT 1 FROM "
                                                                  "PAIEMENTS_MANUELS m ") +
                kDuCompte.arg(QStringLiteral("m")) +
                QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID AND c.CLASSE = '5' WHERE ") +
                attente.arg(QStringLiteral("m")) + QStringLiteral("UNION ALL SELECT 1 FROM PAIEMENTS_EXTERNES x ") +
                kDuCompte.arg(QStringLiteral("x")) + QStringLiteral("WHERE ") + attente.arg(QStringLiteral("x")) +
                QStringLiteral("AND x.ANNULE = 'N' LIMIT 1"),
            {{QStringLiteral("cd"), compteDepot}});
    } catch (const std::exception& e) {
        echecControle(dm_, 'E', L("LEDRIN : erreur lors de la vérification des paiements en attente : "), e,
                      QStringLiteral("TdmReglement.ExistePtsAttenteValidation"));
    }
}

bool TdmReglement::InfoTeneurOK(const QString& etablissement) {
    // If the establishment owns several deposit accounts, the one with the lowest id is checked.
    // The inner join gives no row when there is no account or when the account has no holder, and
    // both cases answer false.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT t.LIBELLE, t.CODIQUE, t.IBAN FROM COMPTES_DEPOTS d JOIN "
                                              "TENEURS_COMPTES t ON t.TENEUR_ID = d.TENEUR_ID WHERE d.ETABLISSEMENT_ID = "
                                              ":e ORDER BY d.COMPTE_DEPOT_ID LIMIT 1"),
                               {{QStringLiteral("e"), etablissement}});
    if (q->IsEmpty()) return false;
    const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    // A wrong IBAN key is refused here, before any paper of the settlement is printed, rather than by
    // the file writer at the very end.
    return !t(0).isEmpty() && t(1).size() == 7 && ControleIBAN(t(2), true);
}

// Compares two ids, not dates: the settlement counts as earlier when its id is below the smallest
// account holder id. If that one is 5000, settlement 4200 gives true and settlement 5000 gives
// false. The answer makes sense only as long as the ids of both tables rise together.
bool TdmReglement::ReglAvantSEPA(std::int64_t reglement) {
    try {
        return reglement < db::ScalarInteger(dm_.MyConnection(), QStringLiteral("SELECT MIN(TENEUR_ID) FROM TENEURS_COMPTES"));
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la reprise du règlement : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReglement.ReglAvantSEPA"));
        throw;
    }
}

// Gives the first character of the day's status. ControleDateDossier accepts 'O' alone and has its
// own message for 'I'.
QChar TdmReglement::StatutCalendrierBDF(const QDate& date) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT STATUT FROM CALENDRIER_BDF WHERE DATE_BDF = :d"),
                               {{QStringLiteral("d"), date}});
    // A day absent from the calendar counts as closed, so settlement dates are refused beyond the
    // period that has been filled in.
    if (q->IsEmpty()) return QLatin1Char('F');
    const QString s = q->Fields(0).IsNull() ? QString() : q->Fields(0).AsString();
    // A row with a null or empty status gives a blank, which also ends as a refusal in
    // ControleDateDossier.
    return s.isEmpty() ? QLatin1Char(' ') : s.at(0);
}

// The owner of the account is the establishment under which settlements are numbered; it can
// differ from the establishments whose payments are settled. An account without an owner stops the
// settlement, as there would be no series to number it in.
QString TdmReglement::proprietaire(int compteDepot) {
    const QString e = db::ScalarString(dm_.MyConnection(),
                                       QStringLiteral("SELECT ETABLISSEMENT_ID FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :cd"),
                                       {{QStringLiteral("cd"), compteDepot}});
    if (e.isEmpty()) throw EQorError(L("Le compte de dépôt %1 n'a pas d'établissement.").arg(compteDepot));
    return e;
}

// The number follows the owner's last one, read under lock in this transaction: another user's
// settlement of an account of the same owner waits for this one's end, then reads its number.
TdmReglement::Reglement TdmReglement::CreerReglement(int compteDepot, const QDateTime& date) {
    Reglement r;
    try {
        const QString etablissement = proprietaire(compteDepot);
        // With a last number of 41 this gives 42, and with no settlement yet COALESCE gives 0,
        // hence 1. The lock lasts until the caller's transaction ends; outside one, two users
        // could read the same last number.
        r.numero = static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                                      QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM REGLEMENTS "
                                                                     "WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
                                                      {{QStringLiteral("e"), etablissement}})) +
                   1;
        r.id = dm_.GetNewId();
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO REGLEMENTS (REGLEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_REGLEMENT, "
                               "COMPTE_DEPOT_ID) VALUES (:id, :e, :n, :d, :cd)"),
                {{QStringLiteral("id"), static_cast<long long>(r.id)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("n"), r.numero},
                 {QStringLiteral("d"), date},
                 {QStringLiteral("cd"), compteDepot}});
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors l'insertion du règlement : ") + e.text(),
                QStringLiteral("TdmReglement.CreerReglement"));
        // Thrown on with its own type, which lets Executer and DebuterReglement tell a conflict or
        // a duplicate key from other errors and answer with message 240.
        throw;
    }
    return r;
}

// Stamps the awaiting lines in one UPDATE and returns how many were taken; the caller adds up the
// three counts to know whether there was anything to settle. As the REGLEMENT_ID IS NULL condition
// is part of the UPDATE, a line already in a settlement is never moved to another.
int TdmReglement::MajLignesPaiements(std::int64_t reglement, int compteDepot) {
    try {
        // The selection is written out again instead of using lignesEnAttente, because UPDATE
        // wants SET between the joins and WHERE.
        return static_cast<int>(db::Run(dm_.MyConnection(),
                                        QStringLiteral("UPDATE LIGNES_PAIEMENTS l ") + kDuCompte.arg(QStringLiteral("l")) +
                                            QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID SET "
                                                           "l.REGLEMENT_ID = :r WHERE ") +
                                            kAttente.arg(QStringLiteral("l")) + QStringLiteral("AND l.REGLEMENT = 'O' AND ") +
                                            kPmtd,
                                        {{QStringLiteral("r"), static_cast<long long>(reglement)},
                                         {QStringLiteral("cd"), compteDepot}}));
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour des lignes de paiements : ") + e.text(),
                QStringLiteral("TdmReglement.MajLignesPaiements"));
        throw;
    }
}

// Does not look for missing payment orders itself: ExisteOrdreNonEdite must have been called under
// lock in the same transaction, or a payment still waiting for its order would be stamped.
int TdmReglement::MajPaiementsManuels(std::int64_t reglement, int compteDepot) {
    try {
        return static_cast<int>(db::Run(dm_.MyConnection(),
                                        QStringLiteral("UPDATE PAIEMENTS_MANUELS m ") + kDuCompte.arg(QStringLiteral("m")) +
                                            QStringLiteral("JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID SET "
                                                           "m.REGLEMENT_ID = :r WHERE ") +
                                            kAttente.arg(QStringLiteral("m")) + QStringLiteral("AND ") + kPmtd,
                                        {{QStringLiteral("r"), static_cast<long long>(reglement)},
                                         {QStringLiteral("cd"), compteDepot}}));
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour des paiements manuels : ") + e.text(),
                QStringLiteral("TdmReglement.MajPaiementsManuels"));
        throw;
    }
}

// Like externesEnAttente, takes the external payments that are not cancelled, whatever their
// account.
int TdmReglement::MajPaiementsExternes(std::int64_t reglement, int compteDepot) {
    try {
        return static_cast<int>(db::Run(dm_.MyConnection(),
                                        QStringLiteral("UPDATE PAIEMENTS_EXTERNES x ") + kDuCompte.arg(QStringLiteral("x")) +
                                            QStringLiteral("SET x.REGLEMENT_ID = :r WHERE ") +
                                            kAttente.arg(QStringLiteral("x")) + QStringLiteral("AND x.ANNULE = 'N'"),
                                        {{QStringLiteral("r"), static_cast<long long>(reglement)},
                                         {QStringLiteral("cd"), compteDepot}}));
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour des paiements externes : ") + e.text(),
                QStringLiteral("TdmReglement.MajPaiementsExternes"));
        throw;
    }
}

// Makes a whole settlement in one call, without a file. DebuterReglement follows the same steps
// but keeps its transaction open for TerminerReglement, so a change to the sequence here concerns
// both.
TdmReglement::Reglement TdmReglement::Executer(int compteDepot) {
    // Refuses the common case before a transaction is opened and any row is locked.
    if (ExisteOrdreNonEdite(compteDepot)) throw EQorError(dm_.GetMessageTexte(198));
    try {
        // Any exception before Commit rolls back the settlement row and the stamps together, so
        // neither a settlement without payments nor a used number remains.
        TransactionGuard t(dm_);
        // Must come before the stamping, since the check looks at payments with a null
        // REGLEMENT_ID and would find none of them afterwards.
        if (ExisteOrdreNonEdite(compteDepot, true)) throw EQorError(dm_.GetMessageTexte(198));
        // The settlement bears the session's working date at midnight, or today's date if the
        // session has none.
        const Reglement r = CreerReglement(compteDepot, QDateTime(ctx_.dateTravail.isValid() ? ctx_.dateTravail
                                                                                            : QDate::currentDate(),
                                                                 QTime(0, 0)));
        // The order in which the three updates run does not matter, each one writing to a
        // different table.
        const int n = MajLignesPaiements(r.id, compteDepot) + MajPaiementsManuels(r.id, compteDepot) +
                      MajPaiementsExternes(r.id, compteDepot);
        // The count is known only once the settlement row exists; throwing here undoes that row
        // too.
        if (n == 0) throw EQorError(L("Aucun paiement n'est à régler sur ce compte de dépôt."));
        t.Commit();
        return r;
    } catch (const db::DbConflict&) {
        // The guard, declared inside the try block, is already destroyed when this handler runs,
        // so the transaction is over before the message is read.
        throw EQorError(dm_.GetMessageTexte(240));
    } catch (const db::DbDuplicateKey&) {
        throw EQorError(dm_.GetMessageTexte(240));
    }
}

}  // namespace qor::ledrin::settlement
