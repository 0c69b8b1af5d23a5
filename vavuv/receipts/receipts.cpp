/*
 * Lists and prints the pending receipts of a cash office, those whose day is not validated, and
 * loads, saves or deletes one of them. Charger fills the receipt and its lines with current and
 * initial values and a fingerprint of the stored rows. Enregistrer and Supprimer pass through
 * Ecrire to private methods that open a transaction, lock the rows, refuse if these no longer
 * match the initial values, and then write the rows, the account movements and the receivables'
 * collected amounts together. After a save the current values become the initial ones, so the same
 * objects can be saved again.
 */
#include "vavuv/receipts/receipts.h"

#include <QFont>

#include "framework/amount_decimals.h"
#include "framework/column_length.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/report/report.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::vavuv::receipts {

using posting::kMoyenRecette;
using posting::kNatureRecette;

namespace {

// Zero stands for "none" in the structures: Charger reads a missing bank id as 0. Written back as
// it is, it would put 0 in a column that held NULL.
db::Value idOuNull(std::int64_t id) { return id > 0 ? db::Value(id) : db::Value(); }
// A line without a receivable must hold NULL and not an empty string: the history's look-up list
// of receivables takes the numbers that are not NULL.
db::Value texteOuNull(const QString& t) { return t.isEmpty() ? db::Value() : db::Value(t); }

// Shared by the list and the print; a number other than 1 or 2 sorts by receipt number. The
// print's groups by means rely on sort 1 starting with M.CODE, which brings the receipts of one
// means together.
QString ordre(int tri) {
    if (tri == 1) return QStringLiteral("M.CODE, R.NUMERO");
    if (tri == 2) return QStringLiteral("R.TIREUR, R.NUMERO");
    return QStringLiteral("R.NUMERO");
}

// The pending receipts' statement behind the list and the print: the receipts of the cash office
// whose day is not validated yet.
const QString kEnAttente = QStringLiteral(
    " FROM RECETTES_REGIES R JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID JOIN "
    "MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID WHERE R.VAVUV_ID = :r "
    "AND O.JOURNEE_ID IS NULL");

}  // namespace

TdmRecetteRegisseur::TdmRecetteRegisseur(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie)
    : posting::TdmRegiesMod(dm, ctx, regie) {}

TdmRecetteRegisseur::~TdmRecetteRegisseur() = default;

int TdmRecetteRegisseur::LongueurColonne(const QString& table, const QString& colonne) {
    // The qor:: prefix is needed: inside the class the bare name finds this method and not the
    // function of the namespace.
    return qor::LongueurColonne(dm_.MyConnection(), table, colonne);
}

// Adds the cash office as `r` in all cases, because the text it is appended to already uses :r; it
// must therefore run once per statement, on an empty `v`. Type 3 compares `montant`, types 1, 2
// and 4 compare `valeur`, and another type adds no condition, so that all the pending receipts are
// read.
QString TdmRecetteRegisseur::conditions(const FiltreRecettes& f, db::NamedValues& v) const {
    v.push_back({QStringLiteral("r"), regie_.VAVUV_ID});
    switch (f.type) {
        case 1:
            v.push_back({QStringLiteral("valeur"), f.valeur});
            return QStringLiteral(" AND M.CODE = :valeur");
        case 2:
            v.push_back({QStringLiteral("valeur"), f.valeur});
            return QStringLiteral(" AND R.TIREUR = :valeur");
        case 3:
            v.push_back({QStringLiteral("montant"), f.montant});
            return QStringLiteral(" AND R.MONTANT = :montant");
        case 4:
            v.push_back({QStringLiteral("valeur"), f.valeur});
            return QStringLiteral(" AND R.NUMERO_CHEQUE = :valeur");
        default:
            return QString();
    }
}

// The query stays with this object and the next call replaces it: a reference kept from an earlier
// call must not be used afterwards.
db::Query& TdmRecetteRegisseur::OuvrirListeRecettes(const FiltreRecettes& filtre) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::NamedValues v;
    // conditions fills `v` while this text is built, so the text is finished in a statement of its
    // own before `v` goes to OpenStatement. Inside one call C++ does not fix the order in which
    // arguments are evaluated, and `v` could be taken while still empty.
    const QString sql = QStringLiteral("SELECT R.RECETTE_REGIE_ID, R.NUMERO, R.TIREUR, R.MONTANT, M.CODE AS MOYEN_REGLEMENT, "
                                       "R.DATE_RECETTE, R.NUMERO_CHEQUE, R.BORDEREAU_CHEQUE_VAVUV_ID, M.VAVUV_COMPTE_ID, "
                                       "R.OPERATION_VAVUV_ID") +
                        kEnAttente + conditions(filtre, v) + QStringLiteral(" ORDER BY ") + ordre(filtre.tri);
    qrListe_ = db::OpenStatement(dm_.MyConnection(), sql, v);
    return *qrListe_;
}

// Returns pairs of the value to filter on and the text to show. The means have a label of their
// own; the drawer and the cheque number are given twice. The values come from the pending
// receipts, so one used only on validated receipts is not offered. Type 3, the amount, has no list
// and returns empty.
std::vector<std::pair<QString, QString>> TdmRecetteRegisseur::ValeursFiltre(int type) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    QString sql;
    if (type == 1)
        sql = QStringLiteral("SELECT DISTINCT M.CODE, COALESCE(M.LIBELLE, '')") + kEnAttente + QStringLiteral(" ORDER BY M.CODE");
    else if (type == 2)
        sql = QStringLiteral("SELECT DISTINCT R.TIREUR, R.TIREUR") + kEnAttente + QStringLiteral(" ORDER BY R.TIREUR");
    else if (type == 4)
        sql = QStringLiteral("SELECT DISTINCT R.NUMERO_CHEQUE, R.NUMERO_CHEQUE") + kEnAttente +
              QStringLiteral(" AND COALESCE(R.NUMERO_CHEQUE, '') <> '' ORDER BY R.NUMERO_CHEQUE");
    else
        return {};
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("r"), regie_.VAVUV_ID}});
    std::vector<std::pair<QString, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    return r;
}

// Takes the drawers of all the cash office's receipts, validated or not, unlike ValeursFiltre,
// which offers those of the pending ones. Empty and NULL names are dropped.
QStringList TdmRecetteRegisseur::Tireurs() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT TIREUR FROM RECETTES_REGIES WHERE VAVUV_ID = :r AND "
                                              "COALESCE(TIREUR, '') <> '' ORDER BY TIREUR"),
                               {{QStringLiteral("r"), regie_.VAVUV_ID}});
    QStringList r;
    for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
    return r;
}

// In this table the cash office is matched through VAVUV_RECETTE_ID, where the receipts and the
// natures use VAVUV_ID.
std::vector<MoyenRecette> TdmRecetteRegisseur::MoyensActifs() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT MOYEN_REGLEMENT_VAVUV_ID, CODE, COALESCE(LIBELLE, ''), EDITER_BORDEREAUX, "
                                              "COALESCE(MOYEN_REGLEMENT_REFERENCE_ID, ''), VAVUV_COMPTE_ID FROM "
                                              "MOYENS_REGLEMENTS_REGIES WHERE VAVUV_RECETTE_ID = :r AND ACTIF = 'O' ORDER BY CODE"),
                               {{QStringLiteral("r"), regie_.VAVUV_ID}});
    std::vector<MoyenRecette> r;
    for (q->First(); !q->Eof(); q->Next()) {
        MoyenRecette m;
        m.id = q->Fields(0).AsLargeInt();
        m.code = q->Fields(1).AsString().trimmed();
        m.libelle = q->Fields(2).AsString().trimmed();
        m.editerBordereaux = q->Fields(3).AsString() == QLatin1String("O");
        m.reference = q->Fields(4).AsString().trimmed();
        m.compte = q->Fields(5).AsLargeInt();
        r.push_back(std::move(m));
    }
    return r;
}

std::vector<NatureRecette> TdmRecetteRegisseur::NaturesActives() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NATURE_RECETTE_VAVUV_ID, CODE, COALESCE(LIBELLE, ''), VAVUV_COMPTE_ID FROM "
                                              "NATURES_RECETTES_REGIES WHERE VAVUV_ID = :r AND ACTIF = 'O' ORDER BY CODE"),
                               {{QStringLiteral("r"), regie_.VAVUV_ID}});
    std::vector<NatureRecette> r;
    // The values are given as id, account, code and label, so field 3, the account, is passed in
    // second place.
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(3).AsLargeInt(), q->Fields(1).AsString().trimmed(),
                     q->Fields(2).AsString().trimmed()});
    return r;
}

// False has two causes: the receipt is already on a cheque slip, or it no longer exists. The
// answer may be out of date by the time of a write, so controlerRecette tests the slip again under
// lock.
bool TdmRecetteRegisseur::RecetteHorsBordereau(std::int64_t recetteId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM RECETTES_REGIES WHERE RECETTE_REGIE_ID = :id AND BORDEREAU_CHEQUE_VAVUV_ID IS NULL"),
                      {{QStringLiteral("id"), recetteId}});
}

// Reads without locking, so true tells only how the line stood at that moment. The save makes the
// same comparison again, with a lock, through controlerLigne.
bool TdmRecetteRegisseur::LigneInchangee(const TLigneRecette& l) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    return ligneInchangee(l, false);
}

// Lists the receivables that the edited line may choose. `edite` is the index of that line in
// `lignes`; outside the vector, as with -1, `ligne` is null and no line is treated as edited. The
// receivables of the other lines are left out, and the collected amounts are given as if the
// edited line and the removed ones had not been stored.
std::vector<CreanceOfferte> TdmRecetteRegisseur::OuvrirCreances(const std::vector<TLigneRecette>& lignes, int edite,
                                                                const std::vector<TLigneRecette>& supprimees) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const TLigneRecette* ligne =
        edite >= 0 && edite < static_cast<int>(lignes.size()) ? &lignes[static_cast<std::size_t>(edite)] : nullptr;
    QStringList exclues;
    for (int i = 0; i < static_cast<int>(lignes.size()); ++i) {
        const QString& n = lignes[static_cast<std::size_t>(i)].numeroCreance;
        // A number borne by both the edited line and another one is not excluded, otherwise the
        // edited line would lose its own receivable from its list.
        if (i != edite && !n.isEmpty() && (!ligne || n != ligne->numeroCreance)) exclues << n;
    }
    db::NamedValues v{{QStringLiteral("r"), regie_.VAVUV_ID}};
    QString sql = QStringLiteral(
        "SELECT C.NUMERO, COALESCE(C.REFERENCE, ''), C.MONTANT_REALISE, C.MONTANT, COALESCE(C.TRIMESTRE, '0'), C.ORIGINE, "
        "N.NATURE_RECETTE_VAVUV_ID, N.CODE, COALESCE(N.LIBELLE, ''), N.VAVUV_COMPTE_ID, COALESCE(C.DEBITEUR, ''), "
        "COALESCE(C.ADRESSE_1, ''), COALESCE(C.ADRESSE_2, ''), COALESCE(C.CODE_POSTAL, ''), COALESCE(C.VILLE, '') FROM "
        "CREANCES_REGIES C JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = C.NATURE_RECETTE_VAVUV_ID WHERE "
        "C.VAVUV_ID = :r");
    // InCondition adds the excluded numbers to `v`, so it has to run before the query is opened.
    if (!exclues.isEmpty()) sql += QStringLiteral(" AND NOT ") + db::InCondition(QStringLiteral("C.NUMERO"), QStringLiteral("x"), exclues, v);
    auto q = db::OpenStatement(dm_.MyConnection(), sql + QStringLiteral(" ORDER BY C.REFERENCE, C.NUMERO"), v);
    // What the dialog is about to take back from a receivable is not counted as collected.
    const auto correction = [&](const QString& numero) {
        // Works on the initial amounts, those added to the receivable when the lines were stored.
        // For a receivable of 100 with 60 collected, 40 of them by the edited line, the correction
        // is 40: the dialog sees 20 collected and 80 left, even if the line's amount has been
        // retyped since. An edited line that is not stored yet has added nothing, hence the test
        // on its id.
        Currency c;
        if (ligne && ligne->ligneRecetteId > 0 && ligne->numeroCreanceInitial == numero) c += ligne->montantInitial;
        for (const TLigneRecette& s : supprimees)
            if (s.numeroCreanceInitial == numero) c += s.montantInitial;
        return c;
    };
    std::vector<CreanceOfferte> r;
    bool stockeeTrouvee = false;
    for (q->First(); !q->Eof(); q->Next()) {
        CreanceOfferte c;
        c.numero = q->Fields(0).AsString();
        c.reference = q->Fields(1).AsString();
        c.montant = q->Fields(3).AsCurrency();
        c.realise = q->Fields(2).AsCurrency() - correction(c.numero);
        c.trimestre = q->Fields(4).AsString();
        c.origine = q->Fields(5).AsString();
        c.natureId = q->Fields(6).AsLargeInt();
        c.code = q->Fields(7).AsString();
        c.libelle = q->Fields(8).AsString();
        c.compteId = q->Fields(9).AsLargeInt();
        c.debiteur = q->Fields(10).AsString();
        c.adresse1 = q->Fields(11).AsString();
        c.adresse2 = q->Fields(12).AsString();
        c.codePostal = q->Fields(13).AsString();
        c.ville = q->Fields(14).AsString();
        // Tested before the next line moves `c` away, after which its number can no longer be
        // relied on.
        if (ligne && c.numero == ligne->numeroCreanceInitial) stockeeTrouvee = true;
        r.push_back(std::move(c));
    }
    if (ligne && ligne->ligneRecetteId > 0 && !ligne->numeroCreanceInitial.isEmpty() && !stockeeTrouvee) {
        // The receivable went with a new reception: the line still shows it, with nothing left.
        CreanceOfferte c;
        c.numero = ligne->numeroCreanceInitial;
        c.reference = ligne->reference;
        c.montant = c.realise = ligne->montantInitial;
        c.trimestre = QStringLiteral("0");
        c.origine = QStringLiteral("0");
        c.natureId = ligne->natureRecetteIdInitiale;
        c.compteId = ligne->vavuvCompteIdInitial;
        c.code = ligne->code;
        // The stored line carries no label, so it is looked up among the active natures; it stays
        // empty when the nature is no longer active.
        for (const NatureRecette& n : NaturesActives())
            if (n.id == c.natureId) c.libelle = n.libelle;
        r.push_back(std::move(c));
    }
    return r;
}

// Loads a pending receipt for editing. `compte` and `montant` are the account and amount the
// caller holds, and they are part of the WHERE: a receipt deleted, validated, or changed in either
// of them is simply not found. False is then returned, with `r` and `lignes` as they were.
bool TdmRecetteRegisseur::Charger(std::int64_t recetteId, std::int64_t compte, Currency montant, TRecette& r,
                                  std::vector<TLigneRecette>& lignes) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT R.NUMERO, R.TIREUR, R.MOYEN_REGLEMENT_VAVUV_ID, R.BORDEREAU, COALESCE(R.VILLE_BANCAIRE_ID, 0), "
                       "COALESCE(R.AGENCE_BANCAIRE_ID, 0), M.VAVUV_COMPTE_ID, R.NUMERO_CHEQUE, R.OPERATION_VAVUV_ID FROM "
                       "RECETTES_REGIES R JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID JOIN "
                       "MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID WHERE "
                       "R.RECETTE_REGIE_ID = :id AND R.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL AND M.VAVUV_COMPTE_ID = :compte AND "
                       "R.MONTANT = :montant"),
        {{QStringLiteral("id"), recetteId}, {QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("compte"), compte},
         {QStringLiteral("montant"), montant}});
    if (q->IsEmpty()) return false;
    // Reset before filling, because the amount is added up from the lines below and would
    // otherwise start from that of the receipt loaded before.
    r = TRecette();
    r.recetteId = recetteId;
    r.numero = static_cast<int>(q->Fields(0).AsInteger());
    r.tireur = q->Fields(1).AsString();
    r.moyenReglementId = q->Fields(2).AsLargeInt();
    r.bordereau = q->Fields(3).AsString() == QLatin1String("O");
    r.villeBancaireId = q->Fields(4).AsLargeInt();
    r.agenceBancaireId = q->Fields(5).AsLargeInt();
    r.vavuvCompteId = r.vavuvCompteIdInitial = q->Fields(6).AsLargeInt();
    r.numeroCheque = q->Fields(7).AsString();
    r.operationVavuvId = q->Fields(8).AsLargeInt();
    lignes.clear();
    // The nature is an outer join, so that a line whose nature is not found still loads, with an
    // empty code and account 0, and the sum of the lines stays complete.
    auto l = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT L.LIGNE_RECETTE_VAVUV_ID, COALESCE(L.NUMERO_CREANCE, ''), COALESCE(N.CODE, ''), "
                       "L.NATURE_RECETTE_VAVUV_ID, COALESCE(N.VAVUV_COMPTE_ID, 0), L.REFERENCE, L.MONTANT, L.RECETTE_EXTERNE FROM "
                       "LIGNES_RECETTES_REGIES L LEFT JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = "
                       "L.NATURE_RECETTE_VAVUV_ID WHERE L.RECETTE_VAVUV_ID = :id ORDER BY N.CODE, L.LIGNE_RECETTE_VAVUV_ID"),
        {{QStringLiteral("id"), recetteId}});
    for (l->First(); !l->Eof(); l->Next()) {
        TLigneRecette x;
        x.etat = EtatLigne::Inchangee;
        x.ligneRecetteId = l->Fields(0).AsLargeInt();
        x.recetteId = recetteId;
        // The values that the save compares or moves are kept twice. The current one is what the
        // dialog edits; the initial one is what the database holds. enregistrer needs the second
        // to check the row, to find the difference to post, and to know which account or
        // receivable must give an amount back.
        x.numeroCreance = x.numeroCreanceInitial = l->Fields(1).AsString();
        x.code = l->Fields(2).AsString();
        x.natureRecetteId = x.natureRecetteIdInitiale = l->Fields(3).AsLargeInt();
        x.vavuvCompteId = x.vavuvCompteIdInitial = l->Fields(4).AsLargeInt();
        x.reference = l->Fields(5).AsString();
        x.montant = x.montantInitial = l->Fields(6).AsCurrency();
        x.recetteExterne = l->Fields(7).AsString() == QLatin1String("O");
        r.montant += x.montant;
        lignes.push_back(std::move(x));
    }
    // This is the stored amount, since the query above matched on it, while r.montant is the sum
    // of the lines. controlerRecette compares the row with this one.
    r.montantInitial = montant;
    // The whole receipt row and its lines, in the same snapshot: a drawer, a cheque number or a line
    // another workstation changed since is seen by the save, not only the amount and the account.
    const db::NamedValues v{{QStringLiteral("id"), recetteId}};
    // The lines are read in the order of their ids, so that the same rows come in the same order
    // each time; otherwise an unchanged receipt could look changed.
    r.empreinte.Charger(dm_.MyConnection(),
                        {{QStringLiteral("SELECT * FROM RECETTES_REGIES WHERE RECETTE_REGIE_ID = :id"), v},
                         {QStringLiteral("SELECT * FROM LIGNES_RECETTES_REGIES WHERE RECETTE_VAVUV_ID = :id ORDER BY "
                                         "LIGNE_RECETTE_VAVUV_ID"),
                          v}});
    return true;
}

// Must run inside the transaction that writes: FOR UPDATE holds the rows until it ends, so what is
// checked here stays true up to the commit.
void TdmRecetteRegisseur::controlerRecette(std::int64_t recetteId, std::int64_t compte, Currency montant) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT R.MONTANT, M.VAVUV_COMPTE_ID, O.JOURNEE_ID, R.BORDEREAU_CHEQUE_VAVUV_ID FROM RECETTES_REGIES R "
                       "JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID JOIN MOYENS_REGLEMENTS_REGIES M "
                       "ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID WHERE R.RECETTE_REGIE_ID = :id AND R.VAVUV_ID = :r "
                       "FOR UPDATE"),
        {{QStringLiteral("id"), recetteId}, {QStringLiteral("r"), regie_.VAVUV_ID}});
    // A missing receipt, a day now set, another amount and another account on the means all give
    // message 240. The cheque slip is tested second, with message 280, so a receipt that is both
    // changed and on a slip is refused for the change.
    if (q->IsEmpty() || !q->Fields(2).IsNull() || q->Fields(0).AsCurrency() != montant || q->Fields(1).AsLargeInt() != compte)
        throw ERecetteRefusee(dm_.GetMessageTexte(240), 240);
    if (!q->Fields(3).IsNull()) throw ERecetteRefusee(dm_.GetMessageTexte(280), 280);
}

// Tells whether the stored line still has its initial values. A line on a receivable is matched by
// amount and number, without its nature; a line without one must still have no number and the same
// nature. A deleted line gives false. With `verrou` the row is also locked, which is of use only
// within a transaction.
bool TdmRecetteRegisseur::ligneInchangee(const TLigneRecette& l, bool verrou) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT MONTANT, COALESCE(NUMERO_CREANCE, ''), NATURE_RECETTE_VAVUV_ID FROM "
                                              "LIGNES_RECETTES_REGIES WHERE LIGNE_RECETTE_VAVUV_ID = :id") +
                                   (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("id"), l.ligneRecetteId}});
    return !q->IsEmpty() && q->Fields(0).AsCurrency() == l.montantInitial &&
           (l.numeroCreanceInitial.isEmpty()
                ? q->Fields(1).AsString().isEmpty() && q->Fields(2).AsLargeInt() == l.natureRecetteIdInitiale
                : q->Fields(1).AsString() == l.numeroCreanceInitial);
}

// Locks the row as well as comparing it, so the line cannot change between this check and the
// writes that follow in the same transaction.
void TdmRecetteRegisseur::controlerLigne(const TLigneRecette& l) {
    if (!ligneInchangee(l, true)) throw ERecetteRefusee(dm_.GetMessageTexte(240), 240);
}

// Expects the operation's id and the amount to be set already. The receipt's id is taken here,
// before the insertion.
void TdmRecetteRegisseur::inserer(TRecette& r) {
    r.recetteId = dm_.GetNewId();
    // The bank is stored when the receipt is marked for a slip and both ids are known; one id
    // without the other is written as two NULLs.
    const bool banque = r.bordereau && r.agenceBancaireId > 0 && r.villeBancaireId > 0;
    // With 41 as the highest number, 42 is tried first; a cash office without receipts starts at
    // 1.
    int numero = static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                                    QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM RECETTES_REGIES "
                                                                   "WHERE VAVUV_ID = :r"),
                                                    {{QStringLiteral("r"), regie_.VAVUV_ID}}));
    // Another workstation may have taken the number meanwhile: the key refuses it, the next is tried.
    for (int essai = 0;; ++essai) {
        try {
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT, "
                                   "TIREUR, DATE_RECETTE, MOYEN_REGLEMENT_VAVUV_ID, BORDEREAU, AGENCE_BANCAIRE_ID, VILLE_BANCAIRE_ID, "
                                   "NUMERO_CHEQUE) VALUES (:id, :op, :r, :numero, :montant, :tireur, :date, :moyen, :bord, :agence, "
                                   ":ville, :cheque)"),
                    {{QStringLiteral("id"), r.recetteId},
                     {QStringLiteral("op"), r.operationVavuvId},
                     {QStringLiteral("r"), regie_.VAVUV_ID},
                     {QStringLiteral("numero"), numero},
                     {QStringLiteral("montant"), r.montant},
                     {QStringLiteral("tireur"), r.tireur.left(30)},
                     {QStringLiteral("date"), ctx_.dateTravail},
                     {QStringLiteral("moyen"), r.moyenReglementId},
                     {QStringLiteral("bord"), r.bordereau ? QStringLiteral("O") : QStringLiteral("N")},
                     {QStringLiteral("agence"), banque ? idOuNull(r.agenceBancaireId) : db::Value()},
                     {QStringLiteral("ville"), banque ? idOuNull(r.villeBancaireId) : db::Value()},
                     {QStringLiteral("cheque"), r.numeroCheque.left(15)}});
            // Set once the row is in, since the number stored may not be the first one tried.
            r.numero = numero;
            return;
        } catch (const db::DbDuplicateKey&) {
            // Attempts are counted from 0, so the 101st refusal in a row is thrown on. The
            // receipt's id stays the same from one attempt to the next, and the number alone
            // moves, from 42 to 43 and so on.
            if (essai >= 100) throw;
            ++numero;
        }
    }
}

// Moves a receivable's collected amount by `montant`, negative to take back. With `utilisee` the
// flag is set outright; without it the remaining lines are looked for, so the caller must have
// deleted or rewritten its own line first, or the flag would stay at 'O'. A receivable that no
// longer exists is refused for a positive amount only: adding 50 throws, taking 50 back passes, so
// a receipt whose receivable is gone can still be deleted.
void TdmRecetteRegisseur::majCreance(const QString& numero, bool utilisee, Currency montant) {
    // Lines without a receivable come here too, so the callers need not test for them.
    if (numero.isEmpty()) return;
    const db::NamedValues v{{QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("n"), numero}, {QStringLiteral("m"), montant}};
    // The collected amount moves relatively and the used flag follows the lines: two receipts on one
    // receivable both count, and the change journal takes both as a counter's moves, so neither
    // commit refuses the other (the flag's recount reads the lines committed meanwhile).
    const QString flag = utilisee
        ? QStringLiteral("'O'")
        : QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = "
                         "L.RECETTE_VAVUV_ID WHERE R.VAVUV_ID = C.VAVUV_ID AND L.NUMERO_CREANCE = C.NUMERO) THEN 'O' ELSE 'N' END");
    // The variable belongs to the connection and a rollback does not undo it, so it is cleared
    // after a failure as well as after a success. Left at 1 it would still be set for the later
    // writes of this connection.
    db::Run(dm_.MyConnection(), QStringLiteral("SET @qor_journal_cumul = 1"));
    std::int64_t n = 0;
    try {
        n = db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE CREANCES_REGIES C SET C.MONTANT_REALISE = C.MONTANT_REALISE + :m, C.UTILISEE = %1 WHERE "
                                   "C.VAVUV_ID = :r AND C.NUMERO = :n").arg(flag),
                    v);
    } catch (...) {
        db::Run(dm_.MyConnection(), QStringLiteral("SET @qor_journal_cumul = NULL"));
        throw;
    }
    db::Run(dm_.MyConnection(), QStringLiteral("SET @qor_journal_cumul = NULL"));
    // A receivable replaced by a reception meanwhile takes no new line.
    if (n == 0 && utilisee && montant > Currency())
        throw ERecetteRefusee(QStringLiteral("La créance ") + numero +
                                  QStringLiteral(" n'existe plus : les créances ont été réceptionnées à nouveau."),
                              0);
}

void TdmRecetteRegisseur::Enregistrer(TRecette& r, std::vector<TLigneRecette>& lignes, const std::vector<TLigneRecette>& supprimees) {
    Ecrire(QStringLiteral("frmDetailSaisieRecette.modify"), [&] { enregistrer(r, lignes, supprimees); });
}

void TdmRecetteRegisseur::Supprimer(std::int64_t recetteId, std::int64_t compte, Currency montant) {
    Ecrire(QStringLiteral("frmVisuRecetRegissSaisie.Delete"), [&] { supprimer(recetteId, compte, montant); });
}

// Writes everything in one transaction, in this order: the checks and their locks, the receipt,
// the new and modified lines, the removed lines, the fingerprint, the commit. The lines need the
// receipt's id and its operation, so the receipt is written before them.
void TdmRecetteRegisseur::enregistrer(TRecette& r, std::vector<TLigneRecette>& lignes, const std::vector<TLigneRecette>& supprimees) {
    // Ids, states and the receipt's number change during the save. Working on copies, a refused
    // save does not leave the caller with a new line bearing an id that was not stored.
    TRecette travail = r;
    std::vector<TLigneRecette> lignesTravail = lignes;
    TransactionGuard t(dm_);
    for (const TLigneRecette& l : lignesTravail) ControlerDecimales(l.montant, ctx_, QStringLiteral("Montant de la ligne"));
    if (avantEcriture_) avantEcriture_();
    // What the list's opening checked, again on the committed rows: a period found exceeded, or a
    // day validated past the working date, on another workstation meanwhile refuses the receipt.
    ControlerPeriodeOuverte(posting::CoteSaisie::Recettes);
    ControlerDateTravail();
    const bool nouvelle = travail.recetteId <= 0;
    if (!nouvelle) {
        // The receipt is locked before its lines, the same order as in supprimer, so that two
        // workstations on one receipt wait for each other instead of each holding what the other
        // needs.
        controlerRecette(travail.recetteId, travail.vavuvCompteIdInitial, travail.montantInitial);
        for (const TLigneRecette& l : lignesTravail)
            if (l.etat != EtatLigne::Nouvelle) controlerLigne(l);
        // Removed lines are checked like the kept ones: their initial amounts are about to be
        // taken back from accounts and receivables, which is right only if the database still
        // holds those amounts.
        for (const TLigneRecette& l : supprimees) controlerLigne(l);
        // Anything else of the receipt or its lines changed since the dialog loaded them (its
        // drawer, cheque number, bank, a line added): the same refusal, nothing written.
        travail.empreinte.Verifier(dm_.MyConnection(), dm_.GetMessageTexte(240));
    }
    // The receipt's amount is recomputed from the lines, whatever the caller put in it, so that
    // the movements on the means and on the natures come from the same figures.
    Currency total;
    for (const TLigneRecette& l : lignesTravail) total += l.montant;
    travail.montant = total;
    if (nouvelle) {
        // The operation comes first because the receipt's row stores its id, and the movements of
        // the receipt and its lines then carry it.
        travail.operationVavuvId = CreerOperation(10, 100, travail.moyenReglementId);
        inserer(travail);
        MouvementerCompte(travail.vavuvCompteId, kMoyenRecette, travail.montant, travail.operationVavuvId);
    } else {
        const bool banque = travail.bordereau && travail.agenceBancaireId > 0 && travail.villeBancaireId > 0;
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE RECETTES_REGIES SET MONTANT = :montant, TIREUR = :tireur, BORDEREAU = :bord, VILLE_BANCAIRE_ID = "
                               ":ville, AGENCE_BANCAIRE_ID = :agence, DATE_RECETTE = :date, NUMERO_CHEQUE = :cheque WHERE "
                               "RECETTE_REGIE_ID = :id"),
                {{QStringLiteral("montant"), travail.montant},
                 {QStringLiteral("tireur"), travail.tireur.left(30)},
                 {QStringLiteral("bord"), travail.bordereau ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("ville"), banque ? idOuNull(travail.villeBancaireId) : db::Value()},
                 {QStringLiteral("agence"), banque ? idOuNull(travail.agenceBancaireId) : db::Value()},
                 {QStringLiteral("date"), ctx_.dateTravail},
                 {QStringLiteral("cheque"), travail.numeroCheque.left(15)},
                 {QStringLiteral("id"), travail.recetteId}});
        if (travail.vavuvCompteId == travail.vavuvCompteIdInitial) {
            // Only the difference is posted: a receipt going from 50 to 70 moves the account by
            // 20.
            MouvementerCompte(travail.vavuvCompteId, kMoyenRecette, travail.montant - travail.montantInitial, travail.operationVavuvId);
        } else {
            MouvementerCompte(travail.vavuvCompteIdInitial, kMoyenRecette, Currency() - travail.montantInitial, travail.operationVavuvId);
            MouvementerCompte(travail.vavuvCompteId, kMoyenRecette, travail.montant, travail.operationVavuvId);
        }
    }
    // Finds the id that the line stores next to the receivable's number. An empty number gives
    // NULL without a query, and idOuNull does the same for an id of 0.
    const auto creanceId = [&](const QString& numero) -> db::Value {
        if (numero.isEmpty()) return db::Value();
        const std::int64_t id = db::ScalarInteger(dm_.MyConnection(),
                                                  QStringLiteral("SELECT CREANCE_VAVUV_ID FROM CREANCES_REGIES WHERE VAVUV_ID = :r AND "
                                                                 "NUMERO = :n"),
                                                  {{QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("n"), numero}});
        return idOuNull(id);
    };
    for (TLigneRecette& l : lignesTravail) {
        // Set before the unchanged lines are skipped, so that those bear the receipt's id as well.
        l.recetteId = travail.recetteId;
        if (l.etat == EtatLigne::Inchangee) continue;
        // A new line keeps its id, so that a second save from the same dialog finds it stored.
        if (l.etat == EtatLigne::Nouvelle) l.ligneRecetteId = dm_.GetNewId();
        // Built once a new line has received its id, since the same values serve the insertion and
        // the update.
        const db::NamedValues v{{QStringLiteral("recette"), l.recetteId},
                                {QStringLiteral("nature"), l.natureRecetteId},
                                {QStringLiteral("numero"), texteOuNull(l.numeroCreance)},
                                {QStringLiteral("creance"), creanceId(l.numeroCreance)},
                                {QStringLiteral("montant"), l.montant},
                                {QStringLiteral("ext"), l.recetteExterne ? QStringLiteral("O") : QStringLiteral("N")},
                                {QStringLiteral("ref"), l.reference.left(30)},
                                {QStringLiteral("id"), l.ligneRecetteId}};
        if (l.etat == EtatLigne::Nouvelle) {
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO LIGNES_RECETTES_REGIES (LIGNE_RECETTE_VAVUV_ID, RECETTE_VAVUV_ID, NATURE_RECETTE_VAVUV_ID, "
                                   "NUMERO_CREANCE, CREANCE_VAVUV_ID, MONTANT, RECETTE_EXTERNE, REFERENCE) VALUES (:id, :recette, "
                                   ":nature, :numero, :creance, :montant, :ext, :ref)"),
                    v);
            MouvementerCompte(l.vavuvCompteId, kNatureRecette, l.montant - l.montantInitial, travail.operationVavuvId);
            majCreance(l.numeroCreance, true, l.montant);
            continue;
        }
        // Has to come before the calls to majCreance below, whose recount of an abandoned
        // receivable reads the stored lines.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE LIGNES_RECETTES_REGIES SET RECETTE_VAVUV_ID = :recette, NATURE_RECETTE_VAVUV_ID = :nature, "
                               "NUMERO_CREANCE = :numero, CREANCE_VAVUV_ID = :creance, MONTANT = :montant, RECETTE_EXTERNE = :ext, "
                               "REFERENCE = :ref WHERE LIGNE_RECETTE_VAVUV_ID = :id"),
                v);
        // When the line moves to another account, the old one gives back the initial amount and
        // the new one takes the whole new amount: 30 on the first changed to 45 on the second
        // posts -30 and +45. On one account a single movement of 15 is enough.
        if (l.vavuvCompteId == l.vavuvCompteIdInitial) {
            MouvementerCompte(l.vavuvCompteId, kNatureRecette, l.montant - l.montantInitial, travail.operationVavuvId);
        } else {
            MouvementerCompte(l.vavuvCompteIdInitial, kNatureRecette, Currency() - l.montantInitial, travail.operationVavuvId);
            MouvementerCompte(l.vavuvCompteId, kNatureRecette, l.montant, travail.operationVavuvId);
        }
        // A change of receivable works the same way: the old one loses the initial amount and has
        // its flag recounted, the new one gains the new amount. Where the line had no receivable,
        // or has none now, majCreance returns at once for the empty number.
        if (l.numeroCreance != l.numeroCreanceInitial) {
            majCreance(l.numeroCreanceInitial, false, Currency() - l.montantInitial);
            majCreance(l.numeroCreance, true, l.montant);
        } else {
            // An amount lowered from 45 to 30 passes -15 with the flag set to 'O', since the line
            // still uses the receivable.
            majCreance(l.numeroCreance, true, l.montant - l.montantInitial);
        }
    }
    // Taken back with the initial values, whatever the dialog changed in the line before removing
    // it. The row is deleted first, so that the recount in majCreance no longer finds it.
    for (const TLigneRecette& l : supprimees) {
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM LIGNES_RECETTES_REGIES WHERE LIGNE_RECETTE_VAVUV_ID = :id"),
                {{QStringLiteral("id"), l.ligneRecetteId}});
        MouvementerCompte(l.vavuvCompteIdInitial, kNatureRecette, Currency() - l.montantInitial, travail.operationVavuvId);
        majCreance(l.numeroCreanceInitial, false, Currency() - l.montantInitial);
    }
    // A new receipt read nothing when loaded and reads nothing here.
    const QByteArray apres = travail.empreinte.Relire(dm_.MyConnection());
    // The fingerprint was read just above, while this transaction still holds its rows. Read after
    // the commit, it could take in a change made by another workstation and hide it from the next
    // save.
    t.Commit();
    travail.empreinte.Adopter(apres);
    // What is stored is what the dialog holds now.
    for (TLigneRecette& l : lignesTravail) {
        // Without this, a second save from the same dialog would insert the new lines again and
        // post the same differences twice.
        l.etat = EtatLigne::Inchangee;
        l.montantInitial = l.montant;
        l.numeroCreanceInitial = l.numeroCreance;
        l.natureRecetteIdInitiale = l.natureRecetteId;
        l.vavuvCompteIdInitial = l.vavuvCompteId;
    }
    travail.montantInitial = travail.montant;
    travail.vavuvCompteIdInitial = travail.vavuvCompteId;
    // Reached after the commit; until here the caller's receipt and lines have not been touched.
    r = travail;
    lignes = lignesTravail;
}

// Takes back what the receipt had posted. For a receipt of 50 with lines of 30 and 20, -50 goes to
// the means' account and -30 and -20 to the natures' accounts, and the receivables of those lines
// lose 30 and 20. The rows go from the lines up to the operation, so that a row is deleted after
// those that carry its id.
void TdmRecetteRegisseur::supprimer(std::int64_t recetteId, std::int64_t compte, Currency montant) {
    TransactionGuard t(dm_);
    if (avantEcriture_) avantEcriture_();
    // Confirms under lock that `compte` and `montant` are what the database holds, since the
    // movement below uses them as they stand.
    controlerRecette(recetteId, compte, montant);
    // Read while the receipt's row still exists, as the operation's id is taken from it.
    const std::int64_t operation = db::ScalarInteger(
        dm_.MyConnection(), QStringLiteral("SELECT OPERATION_VAVUV_ID FROM RECETTES_REGIES WHERE RECETTE_REGIE_ID = :id"),
        {{QStringLiteral("id"), recetteId}});
    MouvementerCompte(compte, kMoyenRecette, Currency() - montant, operation);
    struct LigneStockee {
        std::int64_t id, compte;
        QString numero;
        Currency montant;
    };
    std::vector<LigneStockee> lignes;
    {
        // The block ends the query before the loop below sends other statements on the same
        // connection, which is why the rows are first copied to `lignes`. They come from the
        // database and not from the caller, so a line added by another workstation is taken back
        // too.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT L.LIGNE_RECETTE_VAVUV_ID, COALESCE(N.VAVUV_COMPTE_ID, 0), COALESCE(L.NUMERO_CREANCE, ''), L.MONTANT "
                           "FROM LIGNES_RECETTES_REGIES L LEFT JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = "
                           "L.NATURE_RECETTE_VAVUV_ID WHERE L.RECETTE_VAVUV_ID = :id ORDER BY N.CODE, L.LIGNE_RECETTE_VAVUV_ID FOR UPDATE"),
            {{QStringLiteral("id"), recetteId}});
        for (q->First(); !q->Eof(); q->Next())
            lignes.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsLargeInt(), q->Fields(2).AsString(), q->Fields(3).AsCurrency()});
    }
    for (const LigneStockee& l : lignes) {
        // Goes before majCreance for the sake of its recount. When two lines of the receipt are on
        // one receivable, the first recount still finds the second line and keeps 'O'; the last
        // one gives 'N' if no other receipt uses the receivable.
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM LIGNES_RECETTES_REGIES WHERE LIGNE_RECETTE_VAVUV_ID = :id"),
                {{QStringLiteral("id"), l.id}});
        majCreance(l.numero, false, Currency() - l.montant);
        MouvementerCompte(l.compte, kNatureRecette, Currency() - l.montant, operation);
    }
    // Kept until the lines are gone: the recount in majCreance joins a line to its receipt, and
    // would miss the remaining lines without this row.
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM RECETTES_REGIES WHERE RECETTE_REGIE_ID = :id"), {{QStringLiteral("id"), recetteId}});
    // Every posting of the receipt was taken back above: its postings add up to nothing on each
    // account and go with their operation.
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM ECRITURES_COMPTES_REGIES WHERE OPERATION_VAVUV_ID = :op"),
            {{QStringLiteral("op"), operation}});
    // Comes after the receipt and the postings, which both carry the operation's id.
    SupprimerOperation(operation);
    t.Commit();
}

// Gives the bank of the drawer's latest receipt marked for a slip in the given cash offices, the
// highest receipt id counting as the latest. On false `agence` and `ville` are left as they were;
// on true either may be 0, when it is stored as NULL.
bool TdmRecetteRegisseur::DernierChequeTireur(const QString& tireur, const std::vector<int>& regies, std::int64_t& agence,
                                              std::int64_t& ville) {
    std::vector<std::int64_t> ids(regies.begin(), regies.end());
    db::NamedValues v{{QStringLiteral("tireur"), tireur}};
    // Run before the query is opened because it adds the cash offices to `v`.
    const QString dans = db::InCondition(QStringLiteral("VAVUV_ID"), QStringLiteral("regie"), ids, v);
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COALESCE(AGENCE_BANCAIRE_ID, 0), COALESCE(VILLE_BANCAIRE_ID, 0) FROM RECETTES_REGIES "
                                              "WHERE TIREUR = :tireur AND BORDEREAU = 'O' AND ") +
                                   dans + QStringLiteral(" ORDER BY RECETTE_REGIE_ID DESC LIMIT 1"),
                               v);
    if (q->IsEmpty()) return false;
    agence = q->Fields(0).AsLargeInt();
    ville = q->Fields(1).AsLargeInt();
    return true;
}

// Prints without a filter, sorted by means with subtotals or by number, through the version that
// takes a filter.
std::unique_ptr<report::Report> TdmRecetteRegisseur::ImprimerRecettesEnAttente(bool parMoyen, const QString& sousTitre) {
    FiltreRecettes f;
    f.tri = parMoyen ? 1 : 0;
    return ImprimerRecettesEnAttente(f, sousTitre);
}

// The amount is taken from the filter and formatted here, while the means and the drawer show
// `valeur`. A filter on a cheque number gives an empty text, as does no filter.
QString TdmRecetteRegisseur::SousTitre(const FiltreRecettes& f, const QString& valeur) {
    if (f.type == 1) return QStringLiteral("Moyen de règlement ") + valeur;
    if (f.type == 2) return QStringLiteral("Tireur ") + valeur;
    if (f.type == 3) return QStringLiteral("Montant ") + MontantToStr(f.montant);
    return QString();
}

// Makes one data row per receipt line. The outer joins keep a receipt without lines, which prints
// once with a line amount of 0. The sort is completed by receipt id, nature and line id, so that
// the rows of one receipt follow each other; the first-line test below depends on it.
std::unique_ptr<report::Report> TdmRecetteRegisseur::ImprimerRecettesEnAttente(const FiltreRecettes& filtre, const QString& sousTitre) {
    using namespace report;
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Subtotals by means exist with sort 1 alone, the sort that brings equal codes together.
    const bool parMoyen = filtre.tri == 1;
    db::NamedValues valeurs;
    // Run in its own statement because it fills `valeurs`, which the next call receives.
    const QString filtreSql = conditions(filtre, valeurs);
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT R.RECETTE_REGIE_ID, R.NUMERO, R.DATE_RECETTE, R.MONTANT, M.CODE, R.TIREUR, R.NUMERO_CHEQUE, "
                       "COALESCE(L.NUMERO_CREANCE, ''), COALESCE(N.CODE, ''), COALESCE(L.MONTANT, 0), COALESCE(L.REFERENCE, ''), "
                       "COALESCE(L.RECETTE_EXTERNE, 'N') FROM RECETTES_REGIES R JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                       "R.OPERATION_VAVUV_ID JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = "
                       "R.MOYEN_REGLEMENT_VAVUV_ID LEFT JOIN LIGNES_RECETTES_REGIES L ON L.RECETTE_VAVUV_ID = R.RECETTE_REGIE_ID "
                       "LEFT JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = L.NATURE_RECETTE_VAVUV_ID WHERE "
                       "R.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL") +
            filtreSql + QStringLiteral(" ORDER BY ") + ordre(filtre.tri) + QStringLiteral(", R.RECETTE_REGIE_ID, N.CODE, L.LIGNE_RECETTE_VAVUV_ID"),
        valeurs);
    // Nothing to print is said as such.
    if (q->IsEmpty()) throw EQorError(QStringLiteral("Aucune recette à imprimer."));
    auto source = std::make_unique<TableDataSource>(
        QStringList{QStringLiteral("NUMERO"), QStringLiteral("DATE"), QStringLiteral("TOTAL"), QStringLiteral("MOYEN"),
                    QStringLiteral("TIREUR"), QStringLiteral("CHEQUE"), QStringLiteral("CREANCE"), QStringLiteral("TRIM"),
                    QStringLiteral("NATURE"), QStringLiteral("MONTANT"), QStringLiteral("REFERENCE"), QStringLiteral("EXTERNE"),
                    QStringLiteral("MOYEN_GROUPE")});
    // Stored receipts have ids above 0, so -1 makes the first row count as the start of a receipt.
    std::int64_t precedente = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const bool premiere = q->Fields(0).AsLargeInt() != precedente;
        precedente = q->Fields(0).AsLargeInt();
        const QString creance = q->Fields(7).AsString();
        // The thirteenth character of the receivable's number, empty when the number is shorter;
        // the column shows it for 1, 2 or 3 and stays blank otherwise.
        const QString trim = creance.mid(12, 1);
        // Blanks the receipt's own columns after its first line. A receipt of 50 with lines of 30
        // and 20 gives 50 and then a null in TOTAL, so the sum is 50 and not 100.
        const auto seul = [&](const QVariant& v) { return premiere ? v : QVariant(); };
        // The means goes in twice: MOYEN is blank after the receipt's first line, while
        // MOYEN_GROUPE is filled on each row, since a blank there would break the group in the
        // middle of a receipt.
        source->addRow({seul(q->Fields(1).AsInteger()),
                        seul(q->Fields(2).IsNull() ? QString() : q->Fields(2).AsDate().toString(QStringLiteral("dd/MM/yyyy"))),
                        seul(QVariant::fromValue(q->Fields(3).AsCurrency())), seul(q->Fields(4).AsString()), seul(q->Fields(5).AsString()),
                        seul(q->Fields(6).AsString()), creance,
                        trim == QLatin1String("1") || trim == QLatin1String("2") || trim == QLatin1String("3") ? trim : QString(),
                        q->Fields(8).AsString(), QVariant::fromValue(q->Fields(9).AsCurrency()), q->Fields(10).AsString(),
                        q->Fields(11).AsString() == QLatin1String("O") ? QStringLiteral("Oui") : QString(), q->Fields(4).AsString()});
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(QStringLiteral("Aperçu/Impression des recettes saisies"));
    rep->setDocumentName(QStringLiteral("Recettes regisseur en attente"));
    rep->pageSetup().orientation = Orientation::Landscape;
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    PreparerDocument(*rep, QStringLiteral("RECETTES EN ATTENTE au ") + ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")));
    constexpr double h = 4.5;
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool montant;
    };
    // Headings on two lines where one would not hold them.
    const Colonne cols[] = {{"Num.", "NUMERO", 0, 12, false},        {"Date", "DATE", 12, 20, false},
                            {"Montant Total", "TOTAL", 32, 26, true}, {"Moyen de\nrèglement", "MOYEN", 58, 22, false},
                            {"Tireur", "TIREUR", 80, 44, false},      {"Numéro de\nchèque", "CHEQUE", 124, 26, false},
                            {"Créance", "CREANCE", 150, 26, false},   {"Trim.", "TRIM", 176, 10, false},
                            {"Nature de\nrecettes", "NATURE", 186, 22, false}, {"Montant", "MONTANT", 208, 24, true},
                            {"Référence", "REFERENCE", 232, 38, false}, {"Rec.\nExt.", "EXTERNE", 270, 12, false}};
    Band& tete = rep->addBand(BandKind::PageHeader);
    double y = 0;
    // The subtitle keeps its place even when empty, so the headings start at 5.5 in all cases and
    // the band is 14.5 high.
    tete.addText(sousTitre, QRectF(0, 0, 282, h)).setAlignment(Qt::AlignHCenter);
    y = h + 1;
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
    }
    tete.setHeight(y + 9);
    Band& ligne = rep->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // The lambda below takes this by value because it runs at rendering, after the loop has
        // ended.
        const QString champ = QString::fromLatin1(c.champ);
        if (c.montant)
            ligne.addComputed([champ](const RenderContext& ctx) -> ComputedValue {
                     // TOTAL is null on the later lines of a receipt; the test leaves the cell
                     // empty instead of printing an amount there.
                     return ctx.isNull(champ) ? QString() : MontantToStr(ctx.currency(champ));
                 },
                 QRectF(c.x, 0, c.w - 1, h))
                .setAlignment(Qt::AlignRight);
        else
            ligne.addField(champ, QRectF(c.x + 0.5, 0, c.w - 1, h));
    }
    ligne.setHeight(h + 0.5);
    // A receipt's amount sits on its first line only: the sums count each receipt once.
    const auto total = [&](Band& b, const QString& libelle, const QString& variable) {
        // Drawn over the Montant Total column, 32 to 58. The sum under it ends at 32 + 25 = 57,
        // level with the amounts of the rows (32 + 26 - 1).
        b.addLine(QLineF(32, 0.5, 58, 0.5), 0.4);
        // An empty `libelle` marks the footer of a means, whose label is made from the group's
        // code; the summary passes its own text. This lambda and the next copy what they use, as
        // they run at rendering, after `total` has returned.
        b.addComputed([libelle](const RenderContext& ctx) -> ComputedValue {
                 return libelle.isEmpty() ? QStringLiteral("Total ") + ctx.text(QStringLiteral("MOYEN_GROUPE")) : libelle;
             },
             QRectF(0, 1.5, 32, h))
            .setBold(true);
        b.addComputed([variable](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.variable(variable)); },
                      QRectF(32, 1.5, 25, h))
            .setAlignment(Qt::AlignRight);
        b.setHeight(h + 3);
    };
    rep->addSum(QStringLiteral("totalGeneral"), QStringLiteral("TOTAL"));
    if (parMoyen) {
        // The sum starts again with the group of the same name, "moyen", declared on the next
        // line; the two names must stay alike, or the subtotals would run on from one means to the
        // next.
        rep->addSum(QStringLiteral("totalMoyen"), QStringLiteral("TOTAL")).resetOnGroup(QStringLiteral("moyen"));
        Group& moyen = rep->addGroup(QStringLiteral("moyen"), QStringLiteral("MOYEN_GROUPE"));
        // The group is there for its footer; the means already shows on the rows.
        moyen.header().setVisible(false);
        total(moyen.footer(), QString(), QStringLiteral("totalMoyen"));
    }
    total(rep->addBand(BandKind::Summary), QStringLiteral("Total général"), QStringLiteral("totalGeneral"));
    return rep;
}

}  // namespace qor::vavuv::receipts
