/*
 * Keeps a cash office's pending operations, those whose JOURNEE_ID is still null, grouped by
 * operation group. A fixed table gives each group its references, and each reference ties one
 * amount column to a debited and a credited side. Reading folds the stored lines back into columns
 * through that table; writing goes the other way and turns the difference between entered and
 * stored amounts into lines and account movements. Controler answers the dialog without locks,
 * then Ajouter or Modifier locks the office row, reads again, repeats the hard limits and calls
 * appliquer inside one transaction. A deletion is a change to zero, and Document prints the rows
 * of the grid.
 */
#include "vavuv/operations/operations.h"

#include <algorithm>
#include <optional>
#include <set>

#include "framework/amount_decimals.h"
#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/report/report_items.h"

namespace qor::vavuv::operations {

using posting::ECompteVavuv;

// Returns a reference so that callers can add into a column, as ChargerGroupe and Modifier do. The
// default branch takes kAutre and also catches a value outside the enum, which would then land in
// MontantAutre.
Currency& TGroupeOperation::Montant(Colonne c) {
    switch (c) {
        case kCaisse: return MontantCaisse;
        case kDepot: return MontantDepot;
        case kCheque: return MontantCheque;
        case kCarte: return MontantCarte;
        case kChequeVacances: return MontantChequeVacances;
        default: return MontantAutre;
    }
}

// The cast drops const just to reuse the switch above; the amount is returned by value, so nothing
// is written through it.
Currency TGroupeOperation::Montant(Colonne c) const { return const_cast<TGroupeOperation*>(this)->Montant(c); }

// Relies on the Colonne values running from 0 to kNombreColonnes - 1 without a gap. A new column
// needs its own case in Montant, or the default branch makes MontantAutre count twice here.
Currency TGroupeOperation::Total() const {
    Currency t;
    for (int c = 0; c < kNombreColonnes; ++c) t += Montant(static_cast<Colonne>(c));
    return t;
}

namespace {

// A side names either a means of payment by its code or an account by its number. An empty code is
// what marks an account, and appliquer tests just that, so a side must not be built with both left
// blank.
Cote M(const char* code) { return Cote{QString::fromLatin1(code), 0}; }
Cote A(int compte) { return Cote{QString(), compte}; }
Cote Caisse() { return Cote{kReferenceCaisse, 0}; }

// A group that pays receipts back: one reference per column, means credited, 545 debited.
std::vector<ReferenceGroupe> reversement(int base) {
    // With base 240 this gives references 241, 243, 245 and 247, with base 610 it gives 611, 613,
    // 615 and 617. There is no card column: card receipts are first moved to the deposit account
    // by reference 512 and paid back from there.
    return {{base + 1, kCaisse, A(545), Caisse()},
            {base + 3, kDepot, A(545), M("DEPOTT")},
            {base + 5, kCheque, A(545), M("CBENC")},
            {base + 7, kChequeVacances, A(545), M("CHVAC")}};
}

// The account each reference code of a means of payment goes to.
int compteMoyen(const QString& code) {
    // CBENC and CCPENC share account 5112, so an account number cannot be turned back into a
    // single code.
    static const std::map<QString, int> comptes{{kReferenceCaisse, 531},      {QStringLiteral("DEPOTT"), 5151},
                                                {QStringLiteral("CBENC"), 5112}, {QStringLiteral("CCPENC"), 5112},
                                                {QStringLiteral("CHVAC"), 5113}, {QStringLiteral("CARREC"), 5115},
                                                {QStringLiteral("CARDEP"), 5159}};
    // An unknown code gives 0, which no entry of the map uses.
    const auto it = comptes.find(code);
    return it == comptes.end() ? 0 : it->second;
}

// Starts from the lines and ends inside the WHERE clause, so a caller puts its SELECT list before
// it, appends further AND conditions and binds :regie. The joins are inner ones: a pending
// operation that has no line is not returned.
const QString kLignesEnAttente = QStringLiteral(
    "FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A ON A.AUTRE_OPERATION_VAVUV_ID = "
    "L.AUTRE_OPERATION_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID "
    "JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = :regie AND O.JOURNEE_ID IS NULL");

// The text begins with AND and uses the alias G, so it fits only after a WHERE in a query that
// names the group table G. A type other than 0, 1 or 2 adds no restriction.
QString typeRestriction(int type) {
    switch (type) {
        case 0: return QStringLiteral(" AND G.TYPE_RR = 'O'");
        case 1: return QStringLiteral(" AND G.TYPE_RA = 'O'");
        case 2: return QStringLiteral(" AND G.TYPE_RRA = 'O'");
        default: return QString();
    }
}

// Gives the letter stored in ENC_DEC_INT. A direction other than 0 or 1 counts as internal, I.
QString sensDe(int direction) {
    return direction == 0 ? QStringLiteral("E") : direction == 1 ? QStringLiteral("D") : QStringLiteral("I");
}

}  // namespace

// Each row holds the group, its direction letter and its references as number, column, debited
// side, credited side; 24 and 61 add a companion group and its reference. In group 12, 100 in cash
// and 50 on deposit become reference 121, cash debited and 543 credited for 100, and reference
// 123, DEPOTT debited and 543 credited for 50. Within a group a column belongs to one reference at
// most, which is what lets stored lines be read back into the columns they came from.
const std::vector<DefinitionGroupe>& Groupes() {
    static const std::vector<DefinitionGroupe> groupes{
        {11, 'E', {{110, kCaisse, Caisse(), A(544)}}},
        {12, 'E', {{121, kCaisse, Caisse(), A(543)}, {123, kDepot, M("DEPOTT"), A(543)}}},
        {13, 'E', {{131, kCaisse, Caisse(), A(542)}, {133, kDepot, M("DEPOTT"), A(542)}}},
        {21, 'D', {{210, kCaisse, A(544), Caisse()}}},
        {22, 'D', {{221, kCaisse, A(543), Caisse()}, {223, kDepot, A(543), M("DEPOTT")}}},
        {24, 'D', reversement(240), 240, 249},
        {30, 'I', {{302, kDepot, Caisse(), M("DEPOTT")}}},
        {32, 'I', {{322, kCaisse, M("DEPOTT"), Caisse()}}},
        {33, 'I', {{330, kAutre, A(471), A(700)}}},
        {40, 'I', {{400, kAutre, A(600), A(470)}}},
        {41, 'I', {{410, kAutre, A(470), A(542)}}},
        {43, 'I', {{431, kCaisse, Caisse(), A(470)}, {433, kDepot, M("DEPOTT"), A(470)}, {435, kCarte, M("CARREC"), A(470)}}},
        {51, 'I', {{512, kCarte, M("DEPOTT"), M("CARREC")}}},
        {52, 'I', {{522, kCarte, M("CARDEP"), M("DEPOTT")}}},
        {53, 'I', {{531, kChequeVacances, M("DEPOTT"), M("CHVAC")}}},
        {61, 'I', reversement(610), 610, 619},
        {62, 'I', {{620, kAutre, A(542), A(600)}}},
    };
    return groupes;
}

// The pointer stays valid for the whole run, since the table is a static constant. Companions 240
// and 610 have no row of their own and give null, which the grid uses to leave them out.
const DefinitionGroupe* Definition(int groupe) {
    for (const DefinitionGroupe& g : Groupes())
        if (g.groupe == groupe) return &g;
    return nullptr;
}

// Picks the grid row to select once a group is gone: the one just before the first higher group.
// With rows 11, 13 and 21 left after deleting 12, the first higher row is 13 at index 1, so 0
// comes back. Without a higher group it is the last row, and for an empty list 0. The rows must be
// in ascending group order, as RemplirGrille returns them.
int LigneApresSuppression(const std::vector<TGroupeOperation>& lignes, int groupe) {
    for (std::size_t i = 0; i < lignes.size(); ++i)
        if (lignes[i].Groupe > groupe) return i == 0 ? 0 : static_cast<int>(i) - 1;
    return lignes.empty() ? 0 : static_cast<int>(lignes.size()) - 1;
}

// Returns -1 when the group has no row, unlike LigneApresSuppression, which gives 0 for an empty
// list.
int LigneDuGroupe(const std::vector<TGroupeOperation>& lignes, int groupe) {
    for (std::size_t i = 0; i < lignes.size(); ++i)
        if (lignes[i].Groupe == groupe) return static_cast<int>(i);
    return -1;
}

// Maps each reference code to one active means of the office, whether it is attached on the
// receipts side or the advance side. The office id is bound twice because the query uses two
// parameter names.
std::map<QString, TMR> TdmOperationsRegies::ListeMoyensReglement() {
    std::map<QString, TMR> moyens;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT MOYEN_REGLEMENT_VAVUV_ID, MOYEN_REGLEMENT_REFERENCE_ID FROM "
                                              "MOYENS_REGLEMENTS_REGIES WHERE ACTIF = 'O' AND (VAVUV_RECETTE_ID = :regie "
                                              "OR VAVUV_AVANCE_ID = :regie2) AND MOYEN_REGLEMENT_REFERENCE_ID IS NOT NULL "
                                              "ORDER BY MOYEN_REGLEMENT_REFERENCE_ID, MOYEN_REGLEMENT_VAVUV_ID"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("regie2"), regie_.VAVUV_ID}});
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->Fields(1).AsString();
        // Several active means can carry the same code. The query orders by code and then id, so
        // keeping the first one seen settles on the lowest id, and the choice is the same at each
        // call.
        if (!moyens.count(code)) moyens[code] = TMR{q->Fields(0).AsLargeInt(), code};
    }
    return moyens;
}

// A NULL label is read as empty text, and surrounding blanks are dropped.
QString TdmOperationsRegies::LibelleGroupe(int groupe) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT COALESCE(LIBELLE, '') FROM GROUPES_OPERATIONS_REGIES_REF WHERE "
                                           "GROUPE_OPERATION_VAVUV_REF_ID = :g"),
                            {{QStringLiteral("g"), groupe}})
        .trimmed();
}

// Lists the groups that can still be created in this direction. The query drops a group that
// already has a pending operation, since Ajouter accepts one per group, and a group whose
// references are all 249 or 619, the companion references that appliquer writes by itself. The
// loop then removes groups that the office's active means cannot serve.
std::vector<std::pair<int, QString>> TdmOperationsRegies::GroupesOfferts(int direction, bool finDePeriode) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT G.GROUPE_OPERATION_VAVUV_REF_ID, G.LIBELLE FROM GROUPES_OPERATIONS_REGIES_REF G WHERE "
                       "EXISTS (SELECT 1 FROM OPERATIONS_REGIES_REFERENCES R WHERE R.GROUPE_OPERATION_VAVUV_REF_ID = "
                       "G.GROUPE_OPERATION_VAVUV_REF_ID AND R.OPERATION_VAVUV_REFERENCE_ID NOT IN (249, 619)) "
                       "AND G.GROUPE_OPERATION_VAVUV_REF_ID NOT IN (10, 20) AND G.ENC_DEC_INT = :sens "
                       "AND G.FIN_DE_PERIODE = :fin AND NOT EXISTS (SELECT 1 FROM OPERATIONS_REGIES O JOIN TYPE_OP_REG T "
                       "ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = :regie AND O.JOURNEE_ID IS NULL "
                       "AND T.GROUPE_OPERATION_VAVUV_REF_ID = G.GROUPE_OPERATION_VAVUV_REF_ID)") +
            typeRestriction(regie_.typeHabilitation) + QStringLiteral(" ORDER BY G.GROUPE_OPERATION_VAVUV_REF_ID"),
        {{QStringLiteral("sens"), sensDe(direction)},
         {QStringLiteral("fin"), finDePeriode ? QStringLiteral("O") : QStringLiteral("N")},
         {QStringLiteral("regie"), regie_.VAVUV_ID}});
    const auto moyens = ListeMoyensReglement();
    const auto a = [&](const char* code) { return moyens.count(QString::fromLatin1(code)) > 0; };
    const bool caisse = moyens.count(kReferenceCaisse) > 0;
    std::vector<std::pair<int, QString>> offerts;
    for (q->First(); !q->Eof(); q->Next()) {
        const int g = q->Fields(0).AsInteger();
        // Groups 30 and 32 move money between cash and the deposit account, and a new line needs
        // its means active or appliquer throws. Leaving the group out here spares the user an
        // entry that could not be saved.
        if ((g == 30 || g == 32) && !(caisse && a("DEPOTT"))) continue;
        if (g == 53 && !a("DEPOTT")) continue;
        if (g == 51 && !(a("CARREC") && a("DEPOTT"))) continue;
        if (g == 52 && !(a("CARDEP") && a("DEPOTT"))) continue;
        // The reference table may hold groups that have no posting rule here; without a definition
        // there would be no lines to write.
        if (!Definition(g)) continue;
        offerts.emplace_back(g, q->Fields(1).AsString());
    }
    return offerts;
}

std::map<int, Currency> TdmOperationsRegies::lireStocke(int groupe, bool verrou, Rangees* rangees) {
    const DefinitionGroupe* g = Definition(groupe);
    std::map<int, Currency> stocke;
    // An empty map is also the answer when the group has no pending line, so callers treat both
    // cases alike.
    if (!g) return stocke;
    // Every line of the group's pending operation, whatever its means' state: a deletion takes back all.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT T.OPERATION_VAVUV_REFERENCE_ID, L.MONTANT_DEBIT, A.AUTRE_OPERATION_VAVUV_ID, "
                                              "A.OPERATION_VAVUV_ID ") +
                                   kLignesEnAttente +
                                   QStringLiteral(" AND T.GROUPE_OPERATION_VAVUV_REF_ID IN (:g, :c) ORDER BY L.LIGNE_AUTRE_OPERATION_ID") +
                                   (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID},
                                {QStringLiteral("g"), groupe},
                                {QStringLiteral("c"), g->compagnon > 0 ? g->compagnon : groupe}});
    for (q->First(); !q->Eof(); q->Next()) {
        const int reference = q->Fields(0).AsInteger();
        stocke[reference] += q->Fields(1).AsCurrency();
        if (rangees) {
            // A reference's first row, as the writes take it.
            const std::pair<std::int64_t, std::int64_t> r{q->Fields(2).AsLargeInt(), q->Fields(3).AsLargeInt()};
            // The rows arrive in line id order, which need not be the order of the operation rows,
            // so the lowest row id is found by comparison.
            const auto it = rangees->find(reference);
            if (it == rangees->end() || r.first < it->second.first) (*rangees)[reference] = r;
        }
    }
    return stocke;
}

// The ids are kept by account number because one save asks for the same ones repeatedly: group 24
// debits 545 for each of its four references and credits it once more for the companion.
std::int64_t TdmOperationsRegies::compte(int numero) {
    const auto it = comptes_.find(numero);
    if (it != comptes_.end()) return it->second;
    // The id is returned even when it is not positive, so a missing account is looked up again at
    // the next call.
    const std::int64_t id = CompteDeNumero(numero);
    // Only a found account is kept: one the reception creates later is read then.
    if (id > 0) comptes_[numero] = id;
    return id;
}

// Loads a group's pending amounts by column, with its label and paying party. Groupe is set to -1
// when nothing is pending, which callers detect with Groupe > 0. With edition set it also fills
// empreinte, which Modifier verifies before it writes.
TGroupeOperation TdmOperationsRegies::ChargerGroupe(int groupe, bool edition) {
    TGroupeOperation o;
    o.Groupe = groupe;
    const DefinitionGroupe* g = Definition(groupe);
    const auto stocke = lireStocke(groupe, false);
    if (!g || stocke.empty()) {
        o.Groupe = -1;
        return o;
    }
    // Walks the group's own references and so passes over the companion's amount. With 100 paid
    // back in cash, group 24 stores 100 under 241 and 100 again under 249; taking both would
    // double the total.
    for (const ReferenceGroupe& r : g->references) {
        const auto it = stocke.find(r.reference);
        if (it != stocke.end()) o.Montant(r.colonne) += it->second;
    }
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT LIBELLE, PARTIE_VERSANTE FROM GROUPES_OPERATIONS_REGIES_REF WHERE "
                                              "GROUPE_OPERATION_VAVUV_REF_ID = :g"),
                               {{QStringLiteral("g"), groupe}});
    // A group missing from the reference table still loads with its amounts, just without texts.
    if (!q->IsEmpty()) {
        o.Libelle = q->Fields(0).AsString();
        o.PartieVersante = q->Fields(1).AsString();
    }
    if (edition) {
        // Every pending row and line of the group and its companion, in the snapshot of the amounts:
        // a line moved between two means, or the group deleted and entered again, on another
        // workstation is seen by the save even when each column still adds up the same.
        const db::NamedValues v{{QStringLiteral("regie"), regie_.VAVUV_ID},
                                {QStringLiteral("g"), groupe},
                                {QStringLiteral("c"), g->compagnon > 0 ? g->compagnon : groupe}};
        // Begins with a JOIN on the alias O, so the SELECT placed before it must already have
        // brought in OPERATIONS_REGIES under that name.
        const QString duGroupe = QStringLiteral(
            "JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = :regie AND O.JOURNEE_ID IS "
            "NULL AND T.GROUPE_OPERATION_VAVUV_REF_ID IN (:g, :c)");
        // Operations, their detail rows and their lines are each read in id order, so unchanged
        // rows come back in the same sequence when Modifier has them verified.
        o.empreinte.Charger(
            dm_.MyConnection(),
            {{QStringLiteral("SELECT O.* FROM OPERATIONS_REGIES O ") + duGroupe + QStringLiteral(" ORDER BY O.OPERATION_VAVUV_ID"), v},
             {QStringLiteral("SELECT A.* FROM AUTRES_OPERATIONS_REGIES A JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                             "A.OPERATION_VAVUV_ID ") +
                  duGroupe + QStringLiteral(" ORDER BY A.AUTRE_OPERATION_VAVUV_ID"),
              v},
             {QStringLiteral("SELECT L.* ") + kLignesEnAttente +
                  QStringLiteral(" AND T.GROUPE_OPERATION_VAVUV_REF_ID IN (:g, :c) ORDER BY L.LIGNE_AUTRE_OPERATION_ID"),
              v}});
    }
    return o;
}

// Finds the groups that have a pending operation in this direction, end-of-period ones left out,
// then loads them one at a time in ascending order, the order LigneApresSuppression counts on.
std::vector<TGroupeOperation> TdmOperationsRegies::RemplirGrille(int direction) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT T.GROUPE_OPERATION_VAVUV_REF_ID FROM OPERATIONS_REGIES O JOIN "
                                              "TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID JOIN "
                                              "GROUPES_OPERATIONS_REGIES_REF G ON G.GROUPE_OPERATION_VAVUV_REF_ID = "
                                              "T.GROUPE_OPERATION_VAVUV_REF_ID WHERE O.VAVUV_ID = :regie AND O.JOURNEE_ID IS NULL "
                                              "AND G.ENC_DEC_INT = :sens AND G.FIN_DE_PERIODE = 'N'") +
                                   typeRestriction(regie_.typeHabilitation) +
                                   QStringLiteral(" ORDER BY T.GROUPE_OPERATION_VAVUV_REF_ID"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("sens"), sensDe(direction)}});
    std::vector<TGroupeOperation> lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        const int g = q->Fields(0).AsInteger();
        if (!Definition(g)) continue;  // a companion is shown with its group
        TGroupeOperation o = ChargerGroupe(g);
        // A group can be listed and still load as -1: its operation may have no line, or another
        // workstation may have removed it between the two reads.
        if (o.Groupe > 0) lignes.push_back(o);
    }
    // The result is never empty: a blank row stands in when nothing is pending, so the size of the
    // list does not tell whether there are operations.
    if (lignes.empty()) lignes.push_back(TGroupeOperation{});
    return lignes;
}

Currency TdmOperationsRegies::GetAvance() {
    return db::ScalarCurrency(dm_.MyConnection(), QStringLiteral("SELECT AVANCE FROM REGIES_AVANCES WHERE VAVUV_ID = :regie"),
                              {{QStringLiteral("regie"), regie_.VAVUV_ID}});
}

Currency TdmOperationsRegies::GetFondsCaisseMax() {
    return db::ScalarCurrency(dm_.MyConnection(),
                              QStringLiteral("SELECT FONDS_CAISSE_MAX FROM REGIES_RECETTES WHERE VAVUV_ID = :regie"),
                              {{QStringLiteral("regie"), regie_.VAVUV_ID}});
}

// The sign is turned so that Controler can add the entered change of group 12, which credits 543,
// and compare the sum with GetAvance.
Currency TdmOperationsRegies::GetSoldeAvance() { return -GetSoldeCompte(543, 2); }

// Adds up the debit postings made under group 10, with no condition on JOURNEE_ID, so receipts
// count whether or not their day is closed. No posting gives 0 rather than NULL.
Currency TdmOperationsRegies::recettesSaisies(int compte) {
    // What the receipts posted to the means account.
    return db::ScalarCurrency(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(SUM(E.MONTANT), 0) FROM ECRITURES_COMPTES_REGIES E JOIN REGIES_COMPTES C ON "
                       "C.VAVUV_COMPTE_ID = E.VAVUV_COMPTE_ID JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = E.OPERATION_VAVUV_ID "
                       "WHERE C.VAVUV_ID = :regie AND C.NUMERO = :n AND E.SENS = 'D' AND T.GROUPE_OPERATION_VAVUV_REF_ID = 10"),
        {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("n"), compte}});
}

// Reaches the account through the means on the line, as a line with a means carries no account of
// its own. The 545 side of a payback has no means and so drops out of the join. Passing the same
// reference twice, as for 512, does not count it twice.
Currency TdmOperationsRegies::recettesReversees(int compte, int reference1, int reference2) {
    // The credit lines of the means on that account under the two references, pending or validated.
    return db::ScalarCurrency(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(SUM(L.MONTANT_CREDIT), 0) FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A "
                       "ON A.AUTRE_OPERATION_VAVUV_ID = L.AUTRE_OPERATION_VAVUV_ID JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = "
                       "A.OPERATION_VAVUV_ID JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = "
                       "L.MOYEN_REGLEMENT_VAVUV_ID JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID WHERE "
                       "C.VAVUV_ID = :regie AND C.NUMERO = :n AND T.OPERATION_VAVUV_REFERENCE_ID IN (:r1, :r2)"),
        {{QStringLiteral("regie"), regie_.VAVUV_ID},
         {QStringLiteral("n"), compte},
         {QStringLiteral("r1"), reference1},
         {QStringLiteral("r2"), reference2}});
}

// With 500 received in cash, 200 paid back under 241 and 100 under 611, 200 remains to be paid
// back.
Currency TdmOperationsRegies::RecettesAReverser(int compte, int reference1, int reference2) {
    return recettesSaisies(compte) - recettesReversees(compte, reference1, reference2);
}

// Works out, for each column of the payback dialog, what is left to pay back and the balance of
// its account. Columns whose means is not active keep their initial, hidden state; cash is filled
// without such a test.
FiguresReversement TdmOperationsRegies::Figures() {
    // 24 and 61 pay back through the same pairs of references (241 and 611, ...).
    const auto moyens = ListeMoyensReglement();
    const auto a = [&](const char* code) { return moyens.count(QString::fromLatin1(code)) > 0; };
    FiguresReversement f{};
    // One reference number from each of the two payback groups goes in, so a payback under 24
    // lowers what 61 may still pay back, and the reverse.
    const auto remplir = [&](Colonne c, int compte, int r1, int r2) {
        f[c].visible = true;
        f[c].aReverser = RecettesAReverser(compte, r1, r2);
        f[c].solde = GetSoldeCompte(compte, 2);
    };
    remplir(kCaisse, 531, 241, 611);
    if (a("DEPOTT")) {
        remplir(kDepot, 5151, 243, 613);
        // The card column shows as soon as DEPOTT is active, while its figures are filled only
        // when CARREC is active too.
        f[kCarte].visible = true;
        if (a("CARREC")) {
            // With 300 received by card and 120 moved to the deposit account under 512, the card
            // column has 180 left and the deposit column gains 120. Reference 512 serves for both
            // parameters since a single one moves card receipts. The addition must come after the
            // deposit column is filled, because remplir assigns the figure.
            remplir(kCarte, 5115, 512, 512);
            // The card receipts already moved to the deposit account are paid back from there.
            f[kDepot].aReverser += recettesReversees(5115, 512, 512);
        }
    }
    if (a("CBENC")) remplir(kCheque, 5112, 245, 615);
    if (a("CHVAC")) remplir(kChequeVacances, 5113, 247, 617);
    return f;
}

// The companion debits 700 by the group's total, so the stored operation has already lowered that
// balance. Adding its total back gives the room a change has: balance 300 and stored total 200
// allow up to 500.
Currency TdmOperationsRegies::Limite(const TGroupeOperation& stocke) {
    return GetSoldeCompte(700, 1) + (stocke.Groupe > 0 ? stocke.Total() : Currency());
}

// Returns an empty Controle when the entry can be saved. A result whose third field is true is a
// question: the caller may ask the user and call again with confirme, which skips that test and
// keeps the refusals. Nothing is locked here, so these answers can be out of date by the time of
// the save; controlerLimites repeats the limits of groups 11, 24 and 61 under lock.
Controle TdmOperationsRegies::Controler(const TGroupeOperation& saisi, const TGroupeOperation& stocke, bool creation,
                                        bool confirme) {
    const auto refus = [&](int n, Colonne focus) { return Controle{n, dm_.GetMessageTexte(n), false, focus}; };
    const int g = saisi.Groupe;
    const DefinitionGroupe* def = Definition(g);
    if (g <= 0 || !def) return refus(572, kCaisse);
    // What the entry changes compared with the stored amount: stored 100 and entered 150 give 50.
    // The account balances already include the stored 100, so adding the full entry would count it
    // twice.
    const auto delta = [&](Colonne c) { return saisi.Montant(c) - (creation ? Currency() : stocke.Montant(c)); };
    switch (g) {
        case 11:
            // The maximum is held against the whole entered amount, not against its change.
            if (saisi.MontantCaisse > GetFondsCaisseMax()) return refus(619, kCaisse);
            if (saisi.MontantCaisse == Currency()) return refus(573, kCaisse);
            return {};
        case 12:
            // With an advance of 1000, a balance of 900 and cash raised from 100 to 250, 900 + 150
            // exceeds 1000 and the user is asked. The zero test below still runs once the question
            // is confirmed.
            if (!confirme && GetAvance() < GetSoldeAvance() + delta(kCaisse) + delta(kDepot))
                return Controle{599, dm_.GetMessageTexte(599), true, kCaisse};
            if (saisi.MontantCaisse + saisi.MontantDepot == Currency()) return refus(573, kCaisse);
            return {};
        case 24:
        case 61: {
            if (!confirme) {
                // Against the figures the dialog shows: the receipts to pay back plus what this
                // operation already paid back.
                const FiguresReversement figures = Figures();
                // The card column is left out because neither payback group has a card reference.
                // If 200 remains to be paid back and this operation already paid 100, up to 300
                // passes without a question.
                for (const Colonne c : {kCaisse, kDepot, kCheque, kChequeVacances}) {
                    const Currency aReverser = figures[c].aReverser + (creation ? Currency() : stocke.Montant(c));
                    if (saisi.Montant(c) > aReverser)
                        return Controle{0, QStringLiteral("Des reversements sont supérieurs aux recettes à reverser, vérifier les montants."),
                                        true, kCaisse};
                }
            }
            // These are the four columns that the references of 24 and 61 write, so the sum equals
            // the total appliquer gives the companion to debit from 700.
            const Currency somme =
                saisi.MontantCaisse + saisi.MontantDepot + saisi.MontantCheque + saisi.MontantChequeVacances;
            if (Limite(creation ? TGroupeOperation{} : stocke) < somme) return refus(588, kCaisse);
            if (somme == Currency()) return refus(573, kCaisse);
            return {};
        }
        case 30:
        case 32:
        case 51:
        case 52:
        case 53: {
            // Each of these transfer groups has a single reference, so its column is the one
            // amount to test and the one to put the focus on.
            const Colonne c = def->references.front().colonne;
            if (saisi.Montant(c) == Currency()) return refus(578, c);
            return {};
        }
        // One non-zero column among the group's references is enough: group 43 passes with a card
        // amount alone. When all are zero, the focus goes to the other-amount column if the group
        // uses it, else to cash.
        default: {
            for (const ReferenceGroupe& r : def->references)
                if (saisi.Montant(r.colonne) != Currency()) return {};
            return refus(573, def->references.front().colonne == kAutre ? kAutre : kCaisse);
        }
    }
}

// Throws where Controler would return a refusal, because the save can no longer put a question to
// the user. It needs an open transaction: the lock on account 700 must hold from this test until
// appliquer has debited the account.
void TdmOperationsRegies::controlerLimites(const TGroupeOperation& saisi, const TGroupeOperation& stocke) {
    // On the locked rows of this transaction: the cash float maximum, the receipts account.
    if (saisi.Groupe == 11 && saisi.MontantCaisse > GetFondsCaisseMax())
        throw ECompteVavuv(dm_.GetMessageTexte(619), 619);
    if (saisi.Groupe == 24 || saisi.Groupe == 61) {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DEBIT, CREDIT FROM REGIES_COMPTES WHERE VAVUV_ID = :regie AND "
                                                  "NUMERO = 700 ORDER BY VAVUV_COMPTE_ID LIMIT 1 FOR UPDATE"),
                                   {{QStringLiteral("regie"), regie_.VAVUV_ID}});
        // An office without a 700 account counts as having a zero balance, so a positive payback
        // is refused on creation. CREDIT is passed before DEBIT, and the sense 1 is the one Limite
        // uses.
        const Currency solde = q->IsEmpty() ? Currency()
                                            : CalculerSolde(1, q->Fields(1).AsCurrency(), q->Fields(0).AsCurrency());
        const Currency somme =
            saisi.MontantCaisse + saisi.MontantDepot + saisi.MontantCheque + saisi.MontantChequeVacances;
        // The same sum as Limite, but on the locked row, with the stored total added back so that
        // a change is not charged twice.
        if (solde + (stocke.Groupe > 0 ? stocke.Total() : Currency()) < somme)
            throw ECompteVavuv(dm_.GetMessageTexte(588), 588);
    }
}

// Brings each reference from its stored amount to the entered one, and touches nothing that did
// not change. A creation passes an empty stocke and null rangees. The order is lines first, then
// account movements, then removal of the references that fell to zero. The caller holds the
// transaction and the lock on the office row, and it commits.
void TdmOperationsRegies::appliquer(const DefinitionGroupe& g, const TGroupeOperation& saisi,
                                    const std::map<int, Currency>& stocke, const Rangees* rangees) {
    const auto moyens = ListeMoyensReglement();
    using Mouvement = posting::TMouvementCompte;
    std::vector<Mouvement> mouvements;
    std::vector<std::int64_t> aSupprimer;
    // The reference lines, then the companion's, which carries the total of the group's columns.
    std::vector<std::pair<ReferenceGroupe, Currency>> cibles;
    Currency total;
    for (const ReferenceGroupe& r : g.references) {
        cibles.emplace_back(r, saisi.Montant(r.colonne));
        total += saisi.Montant(r.colonne);
    }
    // For 100 in cash and 50 in cheques, group 24 writes 241 for 100, 245 for 50 and 249 for 150,
    // which debits 700 and credits 545. Account 545 is thus debited and credited by 150 and ends
    // where it began.
    if (g.compagnon > 0) cibles.emplace_back(ReferenceGroupe{g.referenceCompagnon, kAutre, A(700), A(545)}, total);
    for (const auto& [r, nouveau] : cibles) {
        const auto it = stocke.find(r.reference);
        const Currency ancien = it == stocke.end() ? Currency() : it->second;
        // An untouched column is skipped here, which also means that a creation writes no row for
        // a column left at zero.
        if (nouveau == ancien) continue;
        const Currency d = nouveau - ancien;
        // The accounts by number; a means line's account is its means' reference account.
        const auto compteCote = [&](const Cote& c) { return compte(c.moyen.isEmpty() ? c.compte : compteMoyen(c.moyen)); };
        // A new line needs its means active: never one side posted without the other. Lines already
        // written keep their means, active or not.
        const auto moyen = [&](const Cote& c) -> std::int64_t {
            // 0 says that the side is an account; the line then stores the account id instead of a
            // means.
            if (c.moyen.isEmpty()) return 0;
            const auto m = moyens.find(c.moyen);
            if (m == moyens.end())
                throw ECompteVavuv(QStringLiteral("Le moyen de règlement %1 n'est pas actif pour la régie : l'opération n'est "
                                                  "pas enregistrée.")
                                       .arg(c.moyen),
                                   0);
            return m->second.MoyenReglementID;
        };
        // Both accounts are needed even for lines already written, since the movements below are
        // posted by account id.
        const std::int64_t compteDebit = compteCote(r.debit), compteCredit = compteCote(r.credit);
        // The reference's pending row: none in a creation; in a change, the one the locked read found
        // (else sought, for a row left without lines).
        std::int64_t autre = 0, operation = 0;
        if (rangees) {
            // The locked read goes through the lines, so it cannot see a row that has none; the
            // query in the else branch starts from the operation row itself.
            const auto trouvee = rangees->find(r.reference);
            if (trouvee != rangees->end()) {
                std::tie(autre, operation) = trouvee->second;
            } else {
                auto q = db::OpenStatement(
                    dm_.MyConnection(),
                    QStringLiteral("SELECT A.AUTRE_OPERATION_VAVUV_ID, A.OPERATION_VAVUV_ID FROM AUTRES_OPERATIONS_REGIES A JOIN "
                                   "OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID JOIN TYPE_OP_REG T ON "
                                   "T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = :regie AND O.JOURNEE_ID IS "
                                   "NULL AND T.OPERATION_VAVUV_REFERENCE_ID = :r ORDER BY A.AUTRE_OPERATION_VAVUV_ID LIMIT 1"),
                    {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("r"), r.reference}});
                if (!q->IsEmpty()) {
                    autre = q->Fields(0).AsLargeInt();
                    operation = q->Fields(1).AsLargeInt();
                }
            }
        }
        if (autre == 0) {
            // The companion's reference is filed under its own group, 249 under 240, so the grid
            // finds no definition for it and does not show it as a separate operation.
            operation = CreerOperation(r.reference == g.referenceCompagnon ? g.compagnon : g.groupe, r.reference, 0);
            // The row and its two lines take their ids in one draw.
            const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, 3);
            autre = ids[0];
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO AUTRES_OPERATIONS_REGIES (AUTRE_OPERATION_VAVUV_ID, OPERATION_VAVUV_ID) "
                                   "VALUES (:a, :o)"),
                    {{QStringLiteral("a"), static_cast<long long>(autre)}, {QStringLiteral("o"), static_cast<long long>(operation)}});
            const QString insertion = QStringLiteral(
                "INSERT INTO LIGNES_AUTRES_OPERATIONS (LIGNE_AUTRE_OPERATION_ID, AUTRE_OPERATION_VAVUV_ID, "
                "MOYEN_REGLEMENT_VAVUV_ID, VAVUV_COMPTE_ID, MONTANT_DEBIT, MONTANT_CREDIT) VALUES (:id, :a, :m, :c, :d, :cr)");
            // ids[0] went to the row, so the debit line takes ids[1] and the credit line ids[2].
            // The draw of three covers exactly these two calls to ligne.
            std::size_t suivant = 1;
            // Fills either the means or the account and leaves the other NULL. A means line's
            // account is then found through the means, as recettesReversees does.
            const auto ligne = [&](std::int64_t idMoyen, std::int64_t idCompte, Currency debit, Currency credit) {
                db::Run(dm_.MyConnection(), insertion,
                        {{QStringLiteral("id"), static_cast<long long>(ids[suivant++])},
                         {QStringLiteral("a"), static_cast<long long>(autre)},
                         {QStringLiteral("m"), idMoyen > 0 ? db::Value(static_cast<long long>(idMoyen)) : db::Value()},
                         {QStringLiteral("c"), idMoyen > 0 ? db::Value() : db::Value(static_cast<long long>(idCompte))},
                         {QStringLiteral("d"), debit},
                         {QStringLiteral("cr"), credit}});
            };
            // A means that is not active throws from moyen, before the caller reaches its Commit.
            ligne(moyen(r.debit), compteDebit, d, Currency());
            ligne(moyen(r.credit), compteCredit, Currency(), d);
        } else {
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE LIGNES_AUTRES_OPERATIONS SET MONTANT_DEBIT = MONTANT_DEBIT + :d WHERE "
                                   "AUTRE_OPERATION_VAVUV_ID = :a AND MONTANT_DEBIT <> 0"),
                    {{QStringLiteral("d"), d}, {QStringLiteral("a"), static_cast<long long>(autre)}});
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE LIGNES_AUTRES_OPERATIONS SET MONTANT_CREDIT = MONTANT_CREDIT + :d WHERE "
                                   "AUTRE_OPERATION_VAVUV_ID = :a AND MONTANT_CREDIT <> 0"),
                    {{QStringLiteral("d"), d}, {QStringLiteral("a"), static_cast<long long>(autre)}});
        }
        // Both sides move by the same signed difference, so the posting stays balanced whether the
        // amount rises or falls. The movement type tells a means side from a plain account side.
        mouvements.push_back({compteDebit, r.debit.moyen.isEmpty() ? posting::kCompteDebit : posting::kMoyenDebit, d, operation});
        mouvements.push_back(
            {compteCredit, r.credit.moyen.isEmpty() ? posting::kCompteCredit : posting::kMoyenCredit, d, operation});
        // Cannot happen in a creation: there the old amount is zero too, and the loop has already
        // moved on to the next reference.
        if (nouveau == Currency()) aSupprimer.push_back(operation);
    }
    // Takings back first (debits, then credits), then additions (credits, then debits): an account
    // moved on both sides (545) never passes through a balance against its sense on the way.
    const auto rang = [](const Mouvement& m) {
        // Raising group 24's cash by 50 credits 545 through the companion, rank 2, before the
        // payback debits it, rank 3. Lowering it by 40 takes back the debit first, rank 0, then
        // the credit, rank 1.
        const bool debit = posting::MouvementDebit(m.type);
        if (m.montant < Currency()) return debit ? 0 : 1;
        return debit ? 3 : 2;
    };
    // The stable sort keeps movements of equal rank in the order of the references.
    std::stable_sort(mouvements.begin(), mouvements.end(),
                     [&](const Mouvement& a, const Mouvement& b) { return rang(a) < rang(b); });
    // One locked read, one update and one insert for the whole group, checked in that order.
    MouvementerComptes(mouvements);
    // A reference back to 0 loses its lines and operation; its postings net to nothing and go with it.
    // Each table in one statement for every such reference.
    if (!aSupprimer.empty()) {
        // The first argument must end with WHERE; InCondition supplies the condition and puts its
        // values into v, which the statement then binds.
        const auto supprimer = [&](const QString& debut, const QString& colonne) {
            db::NamedValues v;
            const QString condition = db::InCondition(colonne, QStringLiteral("o"), aSupprimer, v);
            db::Run(dm_.MyConnection(), debut + condition, v);
        };
        // The order matters: this statement finds the lines through AUTRES_OPERATIONS_REGIES, so
        // it must run before that table's rows are deleted.
        supprimer(QStringLiteral("DELETE L FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A ON "
                                 "A.AUTRE_OPERATION_VAVUV_ID = L.AUTRE_OPERATION_VAVUV_ID WHERE "),
                  QStringLiteral("A.OPERATION_VAVUV_ID"));
        supprimer(QStringLiteral("DELETE FROM AUTRES_OPERATIONS_REGIES WHERE "), QStringLiteral("OPERATION_VAVUV_ID"));
        // Runs after MouvementerComptes, which has already corrected the account balances;
        // deleting the postings sooner would leave behind those written for the taking back.
        supprimer(QStringLiteral("DELETE FROM ECRITURES_COMPTES_REGIES WHERE "), QStringLiteral("OPERATION_VAVUV_ID"));
        // The operation itself goes last, once the rows that carry its id are gone from the three
        // tables above.
        for (std::int64_t operation : aSupprimer) SupprimerOperation(operation);
    }
}

namespace {

// The caller's transaction when one is open (the end-of-period wizard's), else one of its own.
class Transaction {
  public:
    // Whether a transaction is already open is settled once, at construction. guard_ stays empty
    // when the caller has one.
    explicit Transaction(TdmMain& dm) {
        if (!dm.InTransaction()) guard_.emplace(dm);
    }
    void Commit() {
        // Inside a caller's transaction this does nothing: the writes stay pending until that
        // caller commits, and they are lost if it rolls back.
        if (guard_) guard_->Commit();
    }

  private:
    std::optional<TransactionGuard> guard_;
};

// Checks all the columns, including those the group has no reference for.
void controlerDecimales(const TGroupeOperation& o, const SessionContext& ctx) {
    for (int c = 0; c < kNombreColonnes; ++c)
        ControlerDecimales(o.Montant(static_cast<Colonne>(c)), ctx, QStringLiteral("Montant de l'opération"));
}

}  // namespace

// Creates a group's operation. The locks are taken in the same order as in Modifier, office row
// first, so two saves on one office wait for each other there.
void TdmOperationsRegies::Ajouter(const TGroupeOperation& saisi) {
    Ecrire(QStringLiteral("TfrmDetailOperationVavuv.Ajouter"), [&]() -> void {
        const DefinitionGroupe* g = Definition(saisi.Groupe);
        if (!g) throw ECompteVavuv(dm_.GetMessageTexte(572), 572);
        Transaction t(dm_);
        controlerDecimales(saisi, ctx_);
        // The cash office's row serialises the creations: the second of two users creating one group
        // finds the first one's operation and is told.
        db::Run(dm_.MyConnection(), QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :regie FOR UPDATE"),
                {{QStringLiteral("regie"), regie_.VAVUV_ID}});
        // Looks for the operation itself, not its lines, so an operation left without lines also
        // blocks a second creation.
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES O JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = "
                                      "O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = :regie AND O.JOURNEE_ID IS NULL AND "
                                      "T.GROUPE_OPERATION_VAVUV_REF_ID = :g FOR UPDATE"),
                       {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("g"), saisi.Groupe}}))
            throw EConcurrence(dm_.GetMessageTexte(240));
        // A blank stored operation is passed, so nothing is added back to the balance of 700.
        controlerLimites(saisi, TGroupeOperation{});
        // An optional hook, called inside the transaction after the checks and before the first
        // write of the operation.
        if (avantEcriture) avantEcriture();
        // The empty map makes each entered amount count as new, and the null pointer tells
        // appliquer not to look for existing rows.
        appliquer(*g, saisi, {}, nullptr);
        t.Commit();
    });
}

// saisi holds the amounts wanted and charge the operation as the dialog loaded it. The save goes
// through only if the database still matches charge; the differences are then computed from the
// locked amounts just read.
void TdmOperationsRegies::Modifier(const TGroupeOperation& saisi, const TGroupeOperation& charge) {
    Ecrire(QStringLiteral("TfrmDetailOperationVavuv.Modifier"), [&]() -> void {
        // A charge that found nothing carries -1, which has no definition, so it ends here with
        // the concurrency message.
        const DefinitionGroupe* g = Definition(charge.Groupe);
        if (!g) throw EConcurrence(dm_.GetMessageTexte(618));
        Transaction t(dm_);
        controlerDecimales(saisi, ctx_);
        db::Run(dm_.MyConnection(), QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :regie FOR UPDATE"),
                {{QStringLiteral("regie"), regie_.VAVUV_ID}});
        Rangees rangees;
        const auto stocke = lireStocke(charge.Groupe, true, &rangees);
        // No line is left: since the load, the operation was deleted or is no longer pending.
        if (stocke.empty()) throw EConcurrence(dm_.GetMessageTexte(618));
        TGroupeOperation relu;
        relu.Groupe = charge.Groupe;
        // Folds the locked amounts into columns as ChargerGroupe does, so that the two records can
        // be compared column by column.
        for (const ReferenceGroupe& r : g->references) {
            const auto it = stocke.find(r.reference);
            if (it != stocke.end()) relu.Montant(r.colonne) += it->second;
        }
        // Compares each column and not the total, since 100 moved from cash to deposit on another
        // workstation would leave the total equal.
        for (int c = 0; c < kNombreColonnes; ++c)
            if (relu.Montant(static_cast<Colonne>(c)) != charge.Montant(static_cast<Colonne>(c)))
                throw EConcurrence(dm_.GetMessageTexte(240));
        // The dialog closes once its save went through, so a second save never starts from what
        // this one leaves: nothing to adopt afterwards.
        charge.empreinte.Verifier(dm_.MyConnection(), dm_.GetMessageTexte(240));
        TGroupeOperation cible = saisi;
        // The group comes from the loaded operation, so whatever number saisi carries cannot send
        // the change to another group.
        cible.Groupe = charge.Groupe;
        controlerLimites(cible, relu);
        if (avantEcriture) avantEcriture();
        // stocke still holds the companion's amount, which relu leaves out, so appliquer can work
        // out the companion's change as well.
        appliquer(*g, cible, stocke, &rangees);
        t.Commit();
    });
}

// Builds the landscape list of pending operations for one direction from the rows it is given,
// without reading the database for amounts. It throws when no row is printable, so a returned
// report has at least one line.
std::unique_ptr<report::Report> TdmOperationsRegies::Document(int direction, const std::vector<TGroupeOperation>& lignes) {
    using namespace report;
    const QStringList colonnes{QStringLiteral("OPERATION"),        QStringLiteral("PARTIE_VERSANTE"),
                               QStringLiteral("MONTANT_CAISSE"),   QStringLiteral("MONTANT_DEPOT"),
                               QStringLiteral("MONTANT_CHEQUEBC"), QStringLiteral("MONTANT_CARTE"),
                               QStringLiteral("MONTANT_CHEQUEVAC"), QStringLiteral("MONTANT_AUTRE")};
    auto source = std::make_unique<TableDataSource>(colonnes);
    // Must follow the order of the six amount names in colonnes, because a row's cells are matched
    // to the columns by position.
    const Colonne ordre[] = {kCaisse, kDepot, kCheque, kCarte, kChequeVacances, kAutre};
    for (const TGroupeOperation& o : lignes) {
        // A row without a positive group number is not an operation. If there are no others, the
        // source stays empty and the test below refuses to print.
        if (o.Groupe <= 0) continue;
        std::vector<QVariant> cellules{QString::number(o.Groupe) + QStringLiteral(" - ") + o.Libelle, o.PartieVersante};
        // A zero amount is printed as a blank cell, not as 0.
        for (Colonne c : ordre) cellules.push_back(o.Montant(c) == Currency() ? QString() : MontantToStr(o.Montant(c)));
        source->addRow(cellules);
    }
    if (source->rowCount() == 0) throw EQorError(QStringLiteral("Aucune opération en attente : il n'y a rien à imprimer."));
    static const char* const titres[] = {"VERSEMENTS DE L'AGENT COMPTABLE", "VERSEMENTS A L'AGENT COMPTABLE",
                                         "MOUVEMENTS INTERNES"};
    static const char* const documents[] = {"Versement de l'agent comptable", "Versement a l'agent comptable",
                                            "Mouvements internes"};
    static const char* const apercus[] = {"Aperçu avant impression des versements de l'agent comptable",
                                          "Aperçu avant impression des versements à l'agent comptable",
                                          "Aperçu avant impression des mouvements internes"};
    // Keeps the index within the three texts of each array: -1 becomes 0 and 5 becomes 2.
    const int d = std::clamp(direction, 0, 2);
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QString::fromUtf8(apercus[d]));
    r->setDocumentName(QString::fromUtf8(documents[d]));
    PreparerDocument(*r, QString::fromUtf8(titres[d]));
    // The source is handed over here, so the row count has to be tested before this point.
    r->setDataSource(std::move(source));
    Band& titre = r->addBand(BandKind::Title);
    titre.add<TextItem>(QStringLiteral("LISTE DES OPERATIONS EN ATTENTE AU ") +
                            ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")),
                        QRectF(0, 0, 277, 5))
        .setAlignment(Qt::AlignHCenter);
    // The widths add up to 261, which fits in the 277 given to the title. They, the headings and
    // colonnes are read with the same index, so a new column must be added to all three, to the
    // cells above and to the loop's limit.
    const double largeurs[] = {74, 57, 22, 22, 22, 22, 21, 21};
    const QString entetes[] = {QStringLiteral("OPERATION"),
                               QStringLiteral("PARTIE VERSANTE"),
                               QStringLiteral("MONTANT CAISSE"),
                               QStringLiteral("MONTANT\nCOMPTE DEPOT"),
                               QStringLiteral("MONTANT\nCHEQUES BANCAIRES"),
                               QStringLiteral("MONTANT CARTE BANCAIRE"),
                               QStringLiteral("MONTANT\nCHEQUES VACANCES"),
                               QStringLiteral("MONTANT NON AFFECTE\nPAR MOYEN DE REGLEMENT")};
    Band& h = r->addBand(BandKind::ColumnHeader);
    Band& b = r->addBand(BandKind::Detail);
    double x = 0;
    // x is the running left edge: the first column starts at 0, the second at 74, the third at
    // 131. Taking 1 off each width leaves a gap between neighbours.
    for (int i = 0; i < 8; ++i) {
        auto& t = h.add<TextItem>(entetes[i], QRectF(x, 1, largeurs[i] - 1, 10));
        t.setWordWrap(true);
        t.setFont(QFont(QStringLiteral("DejaVu Sans Condensed"), 7));
        const QString col = colonnes[i];
        // The column name is captured by value, because the function can be called when the report
        // is rendered, long after this loop's variable is gone.
        auto& c = b.add<ComputedItem>([col](const RenderContext& ctx) { return ComputedValue(ctx.text(col)); },
                                      QRectF(x, 0.5, largeurs[i] - 1, 5));
        // The first two columns hold text; from index 2 on they are amounts, aligned right
        // together with their headings.
        if (i >= 2) {
            t.setAlignment(Qt::AlignRight);
            c.setAlignment(Qt::AlignRight);
        }
        x += largeurs[i];
    }
    return r;
}

// With all amounts at zero, each stored reference, the companion's included, falls back to 0, so
// appliquer reverses its movements and deletes its rows. Going through Modifier means a deletion
// is also refused when the operation has changed since it was loaded.
void TdmOperationsRegies::Supprimer(const TGroupeOperation& charge) {
    TGroupeOperation zero;
    zero.Groupe = charge.Groupe;
    Modifier(zero, charge);
}

}  // namespace qor::vavuv::operations
