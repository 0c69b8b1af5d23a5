/*
 * Drives the chart of accounts screens: it lists the reference plan or an establishment's own
 * accounts, checks and saves the dialogs' edits, validates the nomenclature and gathers the rows
 * to print. PreparerGrille builds the list query and keeps its text and selection value, so
 * OuvrirGrille, the current-row getters and both print methods depend on it having run first. A
 * dialog's load method takes a fingerprint of the rows it shows, and the matching Enregistrer
 * method compares that fingerprint inside its transaction before writing. The lower-level write
 * methods open no transaction of their own and turn chosen database errors into the chart's
 * exceptions. Once a save is committed, the fingerprint it re-read just before the commit replaces
 * the old one, so the same dialog can save again.
 */
#include "ledrin/ledger/chart_of_accounts.h"

#include <QSet>

#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/chart_helpers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

namespace {

// These two labels serve both as the choices ValeursSelection offers and as the value that comes
// back to PreparerGrille, which compares it with the first one. Changing the text in only one of
// those places would silently select the wrong accounts.
const QString kValeursGenerales = QStringLiteral("Valeurs générales");
const QString kValeursInactives = QStringLiteral("Valeurs inactives");

// Strips trailing white space only, so text read from padded columns compares and displays cleanly
// while any leading spaces stay.
QString droite(const QString& s) {
    QString r = s;
    while (!r.isEmpty() && r.back().isSpace()) r.chop(1);
    return r;
}

// Runs `f`, turning the server's errors the chart distinguishes into the chart's exceptions.
// The classes of server errors the chart explains (platform/db/db_error.h).
enum class Erreur { Doublon, Reference, Verrou };

// The class is recognized by the exception's dynamic type, so an error class derived from one of
// these three matches too. A DbError of another kind matches none and reaches the caller of
// avecCorrespondances unchanged.
bool estDe(const db::DbError& e, Erreur classe) {
    switch (classe) {
        case Erreur::Doublon: return dynamic_cast<const db::DbDuplicateKey*>(&e) != nullptr;
        case Erreur::Reference: return dynamic_cast<const db::DbForeignKey*>(&e) != nullptr;
        case Erreur::Verrou: return dynamic_cast<const db::DbLockTimeout*>(&e) != nullptr;
    }
    return false;
}

// Pairs a class of server error with the action that replaces it. `lever` is expected to throw: if
// it returned, the search would go on through the table and the original error would be rethrown
// at the end.
struct Correspondance {
    Erreur classe;
    std::function<void()> lever;
};

// Runs `f` and returns its result. A DbError is compared with the table in order and the first
// matching entry throws its replacement; without a match the original error goes on with its type
// intact. For example, a foreign key refusal in SupprimerCompte becomes EDBKeyViolation, while a
// lost connection passes through as it is.
template <class F>
auto avecCorrespondances(F&& f, std::initializer_list<Correspondance> table) {
    try {
        return f();
    } catch (const db::DbError& e) {
        for (const Correspondance& c : table)
            if (estDe(e, c.classe)) c.lever();
        // A bare rethrow keeps the error's dynamic type, which callers such as
        // CompteCourantEstUtilise and estDe rely on; throwing `e` would slice it down to DbError.
        throw;
    }
}

[[noreturn]] void leverDeadLock(const QString& texte) {
    throw EDBMAJDeadLock(texte);
}

// Inside the save's transaction: a change by another workstation since the dialog loaded its record
// takes the dialogs' path of a change by another user (their message, OK disabled); so does a save
// of a record the dialog did not load (`empreinte` null), which has nothing to compare.
void verifier(db::Connection& c, const EmpreinteEnregistrement* empreinte, const QString& texte) {
    // Only EEnregistrementModifie is translated. A database error during the comparison is not
    // taken for a change by another user and goes up as it is.
    try {
        EmpreinteEnregistrement::VerifierModification(c, empreinte);
    } catch (const EEnregistrementModifie&) {
        leverDeadLock(texte);
    }
}

// A reference's accounts of the establishment as its subdivision and assignment dialogs rewrite
// them; the online-payment flag, which the parameters dialogs keep and neither save writes, aside.
const char* const kColonnesComptes =
    "SELECT COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE, SUBDIVISION, COMPTE_LIAISON "
    "FROM COMPTES_CG WHERE ";

// The columns that name an account (COMPTES_CG.COMPTE_CG_ID) and cannot hold a foreign key to it:
// integers narrower than the account's id, or 0 kept for "none". The delete's foreign keys refuse an
// account any other row names; these are looked at before it.
struct ColonneCompte {
    const char* table;
    const char* colonne;
};
const ColonneCompte kColonnesSansCle[] = {
    {"ETABLISSEMENTS", "COMPTE_DIVERSES_DEP"},   {"ETABLISSEMENTS", "COMPTE_MENUES_DEP"},
    {"ETABLISSEMENTS", "COMPTE_SACD"},           {"ETABLISSEMENTS", "COMPTE_ETJUM_ID"},
    {"ETABLISSEMENTS", "COMPTE_LIAISON_ETJUM_ID"}, {"ETABLISSEMENTS", "COMPTE_PRLVT"},
    {"ETABLISSEMENTS", "COMPTE_REJET_PRLVT"},    {"ETABLISSEMENTS", "COMPTE_PAIEMENT"},
    {"ETABLISSEMENTS", "COMPTE_AVANCE"},         {"ETABLISSEMENTS", "COMPTE_REMBOURSEMENT"},
    {"SACD_SANS_PJ", "COMPTE_CG_ID"},            {"SACD_SANS_PJ", "COMPTE_LIAISON_ID"},
    {"ECRITURES_DAO", "COMPTE_CG_ID"},
};

// Whether a row names one of `comptes` through a column without a foreign key. A locking read, in
// the caller's transaction: a row another workstation has just written is seen, and one it would
// write now waits for the caller's end.
bool comptesNommesSansCle(db::Connection& c, const std::vector<std::int64_t>& comptes) {
    // Without accounts the list between the parentheses of IN would be empty, which is not valid
    // SQL. It also answers the usual case of a delete that has no row to remove.
    if (comptes.empty()) return false;
    db::NamedValues valeurs;
    // BoundList adds one parameter per account to `valeurs` and returns the matching placeholders.
    // The list is built once and serves the query of each column below.
    const QString liste = db::BoundList(QStringLiteral("C"), comptes, valeurs);
    for (const ColonneCompte& k : kColonnesSansCle)
        if (db::Exists(c,
                       QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (%3) LIMIT 1 LOCK IN SHARE MODE")
                           .arg(QLatin1String(k.table), QLatin1String(k.colonne), liste),
                       valeurs))
            return true;
    return false;
}

// The establishment's accounts of a reference that a delete of the chart would remove, locked.
std::vector<std::int64_t> comptesVises(db::Connection& c, const QString& filtre, const db::NamedValues& valeurs) {
    // The callers pass the same filter and values to this read and to their DELETE. The accounts
    // checked for uses are therefore those the delete will remove, and FOR UPDATE keeps other
    // workstations from changing them in between.
    std::vector<std::int64_t> ids;
    auto q = db::OpenStatement(c, QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ") + filtre +
                                      QStringLiteral(" FOR UPDATE"),
                               valeurs);
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsLargeInt());
    return ids;
}

}  // namespace

// All the queries are created on the data module's connection, so they take part in whatever
// transaction the module has open. `dm` is kept by reference and must outlive this object.
TdmPlanComptable::TdmPlanComptable(TdmMain& dm, const SessionContext& etablissement)
    : dm_(dm), session_(etablissement) {
    db::Connection* c = &dm_.MyConnection();
    for (auto* q :
         {&tqGrilleVisu_, &tqTravail_, &tqMAJ_, &tqInfosCompte_, &tqRacines_, &tqComptes_, &tqEdition_})
        *q = std::make_unique<db::Query>(c);
    tqInfosCompte_->SetSQL(
        QStringLiteral("SELECT NUMERO, LIBELLE FROM COMPTES_REFERENCES_PLAN "
                       "WHERE COMPTE_REFERENCE_ID = :COMPTE_REFERENCE_ID"));
    // Plain accounts show their number once: the subdivision column stays blank on them.
    db::Query* grille = tqGrilleVisu_.get();
    // The handler is stored in the query it reads, so the raw pointer it captures is used only
    // while that query is alive. With parent 4111 and number 4111 it shows a blank; with parent
    // 4111 and number 41112 it shows 41112. Only the displayed text changes: AsString still gives
    // the number.
    tqGrilleVisu_->SetDisplayHandler(QStringLiteral("NUMERO_FILS"), [grille](const db::Field& f) {
        const QString fils = droite(f.AsString());
        const db::Field* pere = grille->FindField(QStringLiteral("NUMERO_PERE"));
        return pere && droite(pere->AsString()) == fils ? QString() : fils;
    });
}

TdmPlanComptable::~TdmPlanComptable() = default;

// ---- list and navigation --------------------------------------------------------------------------

void TdmPlanComptable::PreparerGrille(int selection, const QString& valeur, bool valide) {
    // `valide_` decides which column names the getters, Positionner, Atteindre and ColonnesGrille
    // use, so it must change together with the query text built below.
    valide_ = valide;
    valeurSelection_.reset();
    QString condition;
    if (selection == 1) {
        // The selection is a prefix of the reference number: "6" keeps 6061 and 65 but not 706.
        // Comparing with LEFT rather than LIKE leaves "%" and "_" without special meaning. The
        // test is on the reference's number, so a subdivision follows its parent.
        condition = QStringLiteral("LEFT(CRP.NUMERO, CHAR_LENGTH(:SELECTION)) = :SELECTION");
        valeurSelection_ = valeur;
    } else if (selection == 2) {
        // Accounts carrying the VALIN function are the inactive values. The general values are all
        // the others, hence the NOT put in front of the same condition. This selection has no
        // parameter, so `valeurSelection_` stays empty.
        condition = QStringLiteral(
            "EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
            "CRP.COMPTE_REFERENCE_ID AND UPPER(F.FONCTION_ID) = 'VALIN')");
        if (valeur == kValeursGenerales) condition.prepend(QStringLiteral("NOT "));
    }
    if (!valide) {
        // The free plan lists the reference accounts themselves, so here COMPTE_ID is a
        // reference's id. In the validated plan below COMPTE_ID is the establishment's own account
        // and the reference has its own column.
        sqlGrille_ = QStringLiteral(
            "SELECT CRP.COMPTE_REFERENCE_ID AS COMPTE_ID, CRP.NUMERO, CRP.LIBELLE "
            "FROM COMPTES_REFERENCES_PLAN CRP");
        if (!condition.isEmpty()) sqlGrille_ += QStringLiteral(" WHERE ") + condition;
        sqlGrille_ += QStringLiteral(" ORDER BY CRP.NUMERO");
    } else {
        // The link to the assigned account is a LEFT JOIN because most columns must still show
        // when COMPTE_LIAISON is null; an inner join would drop each account without an assignment
        // from the list.
        sqlGrille_ = QStringLiteral(
            "SELECT CCG.COMPTE_CG_ID AS COMPTE_ID, CCG.COMPTE_REFERENCE_ID, CRP.NUMERO AS NUMERO_PERE, "
            "CCG.NUMERO AS NUMERO_FILS, CCG.LIBELLE, LIAISON.NUMERO AS NUMERO_LIAISON, "
            "UPPER(CCG.SUBDIVISION) AS SUBDIVISION, CRP.LIBELLE AS LIBELLE_PERE "
            "FROM COMPTES_CG CCG "
            "JOIN COMPTES_REFERENCES_PLAN CRP ON CRP.COMPTE_REFERENCE_ID = CCG.COMPTE_REFERENCE_ID "
            "LEFT JOIN COMPTES_CG LIAISON ON CCG.COMPTE_LIAISON = LIAISON.COMPTE_CG_ID "
            "WHERE CCG.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
        if (!condition.isEmpty()) sqlGrille_ += QStringLiteral(" AND ") + condition;
        sqlGrille_ += QStringLiteral(" ORDER BY CRP.NUMERO, CCG.NUMERO");
    }
    tqGrilleVisu_->Close();
    // The text is set and bound but not opened here; OuvrirGrille does that. `sqlGrille_` is kept
    // so that a print runs the same selection and order on a query of its own.
    tqGrilleVisu_->SetSQL(sqlGrille_);
    lierGrille(*tqGrilleVisu_);
}

// Binds only the parameters the text contains, as they depend on the last PreparerGrille: the free
// plan has no ETABLISSEMENT_ID, and SELECTION exists only for a selection by number. It serves
// both the list and the print query.
void TdmPlanComptable::lierGrille(db::Query& q) {
    if (q.FindParam(QStringLiteral("ETABLISSEMENT_ID"))) db::Bind(q, {{"ETABLISSEMENT_ID", session_.etablissementId}});
    if (valeurSelection_ && q.FindParam(QStringLiteral("SELECTION")))
        db::Bind(q, {{"SELECTION", *valeurSelection_}});
}

// Closing first makes this a refresh as well: the rows are read again with the text and values
// PreparerGrille left.
void TdmPlanComptable::OuvrirGrille() {
    tqGrilleVisu_->Close();
    tqGrilleVisu_->Open();
}

// The columns come in the order of the SELECT lists in PreparerGrille, three for the free plan and
// eight for the validated one. Those given `false` and no title still have to be in the query,
// since the getters and CompteCourantEstSubdivision read some of them by name.
std::vector<TColonneGrille> TdmPlanComptable::ColonnesGrille() const {
    using C = TColonneGrille;
    if (!valide_)
        return {{QStringLiteral("COMPTE_ID"), QString(), false, C::Gauche},
                {QStringLiteral("NUMERO"), QStringLiteral("N° Compte"), true, C::Gauche},
                {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), true, C::Gauche}};
    return {{QStringLiteral("COMPTE_ID"), QString(), false, C::Gauche},
            {QStringLiteral("COMPTE_REFERENCE_ID"), QString(), false, C::Gauche},
            {QStringLiteral("NUMERO_PERE"), QStringLiteral("Compte"), true, C::Gauche},
            {QStringLiteral("NUMERO_FILS"), QStringLiteral("Subdivision"), true, C::Gauche},
            {QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), true, C::Gauche},
            {QStringLiteral("NUMERO_LIAISON"), QStringLiteral("Compte d'affectation"), true, C::Centre},
            {QStringLiteral("SUBDIVISION"), QString(), false, C::Gauche},
            {QStringLiteral("LIBELLE_PERE"), QString(), false, C::Gauche}};
}

bool TdmPlanComptable::listeOuverteNonVide() const {
    return tqGrilleVisu_->Active() && !tqGrilleVisu_->IsEmpty();
}

// Returns the establishment's account in the validated plan but the reference account in the free
// plan, and -1 when the list is closed or empty. Use GetIdReferenceCourant where a reference is
// needed in both modes.
std::int64_t TdmPlanComptable::GetIdCompteCourant() {
    if (!listeOuverteNonVide()) return -1;
    return tqGrilleVisu_->FieldByName(QStringLiteral("COMPTE_ID")).AsLargeInt();
}

// Several rows can give the same result in the validated plan, since the subdivisions of an
// account share its reference.
std::int64_t TdmPlanComptable::GetIdReferenceCourant() {
    if (!listeOuverteNonVide()) return -1;
    return tqGrilleVisu_
        ->FieldByName(valide_ ? QStringLiteral("COMPTE_REFERENCE_ID") : QStringLiteral("COMPTE_ID"))
        .AsLargeInt();
}

// A closed list gives the text "ERREUR" and an open list without rows an empty string, so a caller
// can tell the two apart.
QString TdmPlanComptable::GetNumeroCourant() {
    if (!tqGrilleVisu_->Active()) return QStringLiteral("ERREUR");
    if (tqGrilleVisu_->IsEmpty()) return QString();
    return droite(
        tqGrilleVisu_->FieldByName(valide_ ? QStringLiteral("NUMERO_FILS") : QStringLiteral("NUMERO"))
            .AsString());
}

// `id` is a reference's id in both modes. In the validated plan several subdivisions can carry it,
// so the search identifies the reference and not one particular subdivision.
void TdmPlanComptable::Positionner(std::int64_t id) {
    if (!tqGrilleVisu_->Active()) return;
    tqGrilleVisu_->Locate(valide_ ? QStringLiteral("COMPTE_REFERENCE_ID") : QStringLiteral("COMPTE_ID"),
                          db::Value(static_cast<long long>(id)));
}

// Moves to the first row whose number begins with the typed text, in list order; without a match
// the current row does not move.
void TdmPlanComptable::Atteindre(const QString& texte) {
    if (!listeOuverteNonVide()) return;
    const QString champ = valide_ ? QStringLiteral("NUMERO_FILS") : QStringLiteral("NUMERO");
    const int colonne = tqGrilleVisu_->FieldByName(champ).Index();
    for (int r = 0; r < tqGrilleVisu_->RecordCount(); ++r)
        if (tqGrilleVisu_->CellText(r, colonne).startsWith(texte, Qt::CaseInsensitive)) {
            // Rows are counted from 0 by CellText and from 1 by SetRecNo, hence the +1.
            tqGrilleVisu_->SetRecNo(r + 1);
            return;
        }
}

// Gives the values to offer for a selection kind. By number, the validated plan offers the classes
// the establishment really has and the free plan the fixed digits 1 to 8. Another kind gives an
// empty list. A failed read is logged and not thrown, so the window still opens, with whatever
// values were read before the failure.
QStringList TdmPlanComptable::ValeursSelection(int selection) {
    QStringList out;
    if (selection == 1 && valide_) {
        try {
            auto q = db::NewStatement(connexion(),
                             QStringLiteral("SELECT DISTINCT CLASSE FROM COMPTES_CG WHERE ETABLISSEMENT_ID = "
                                            ":ETABLISSEMENT_ID AND CLASSE IS NOT NULL ORDER BY CLASSE"),
                             {{"ETABLISSEMENT_ID", session_.etablissementId}});
            q->Open();
            for (q->First(); !q->Eof(); q->Next()) out << q->Fields(0).AsString();
        } catch (const std::exception&) {
            dm_.Log(
                'I',
                QStringLiteral("LEDR : Impossible de remplir la Combo de sélection dans VisuPlanComptable"),
                QStringLiteral("TdmPlanComptable.RemplirValeursSelection"));
        }
    } else if (selection == 1) {
        for (char c = '1'; c <= '8'; ++c) out << QString(QLatin1Char(c));
    } else if (selection == 2) {
        out << kValeursGenerales << kValeursInactives;
    }
    return out;
}

// Returns -1 without a current row, 2 when the reference has been deleted, 1 when its stored label
// differs from the one in the list, and 0 when they agree. Besides answering, it loads the
// fingerprint EnregistrerCompte compares, so it has to run before an existing account is edited.
int TdmPlanComptable::InfosCompteCourantInchangees() {
    if (!listeOuverteNonVide()) return -1;
    tqInfosCompte_->Close();
    db::Bind(*tqInfosCompte_, {{"COMPTE_REFERENCE_ID", static_cast<long long>(GetIdReferenceCourant())}});
    tqInfosCompte_->Open();
    if (tqInfosCompte_->IsEmpty()) return 2;
    // The dialog goes on with the freshly read values: its save compares with them.
    compteCharge_ = GetIdReferenceCourant();
    empreinteCompte_.Charger(connexion(), {{QStringLiteral("SELECT * FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = :ID"),
                                            {{QStringLiteral("ID"), static_cast<long long>(compteCharge_)}}}});
    // Both labels are trimmed, so padding alone does not count as a change.
    const QString stocke = tqInfosCompte_->FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
    const QString liste = tqGrilleVisu_->FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
    return stocke != liste ? 1 : 0;
}

// ---- free plan ------------------------------------------------------------------------------------

std::int64_t TdmPlanComptable::AjouterCompte(const QString& numero, const QString& libelle) {
    // The id is drawn before the insert because it is also the return value, which lets the caller
    // find the new row again. A duplicate number is left to the table's key to detect, so two
    // workstations adding the same number at once cannot both succeed.
    const std::int64_t id = dm_.GetNewId();
    avecCorrespondances(
        [&] {
            return db::Run(
                connexion(),
                QStringLiteral("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, "
                               "TYPE_ETABLISSEMENT) VALUES (:ID, :NUMERO, :LIBELLE, 'A')"),
                {{"ID", static_cast<long long>(id)}, {"NUMERO", numero}, {"LIBELLE", libelle}});
        },
        {{Erreur::Doublon, [] { throw EDBKeyViolation(msg::NumeroDuplique); }},
         {Erreur::Verrou, [] { leverDeadLock(msg::CompteModifieTiers); }}});
    return id;
}

std::int64_t TdmPlanComptable::ModifierCompte(const QString& libelle) {
    // Acts on the reference of the current row and changes only its label; the number of an
    // existing account is not written.
    const std::int64_t id = GetIdReferenceCourant();
    const std::int64_t n = avecCorrespondances(
        [&] {
            return db::Run(connexion(),
                            QStringLiteral("UPDATE COMPTES_REFERENCES_PLAN SET LIBELLE = :LIBELLE "
                                           "WHERE COMPTE_REFERENCE_ID = :ID"),
                            {{"LIBELLE", libelle}, {"ID", static_cast<long long>(id)}});
        },
        {{Erreur::Verrou, [] { leverDeadLock(msg::CompteModifieTiers); }}});
    // The account was deleted meanwhile: saying it was changed would be false.
    if (n == 0) leverDeadLock(msg::CompteModifieTiers);
    return id;
}

void TdmPlanComptable::SupprimerCompte(std::int64_t id) {
    // The foreign keys decide whether the reference may go: a row that still names it makes the
    // server refuse, and this becomes the "already used" message.
    avecCorrespondances(
        [&] {
            return db::Run(
                connexion(),
                QStringLiteral("DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = :ID"),
                {{"ID", static_cast<long long>(id)}});
        },
        {{Erreur::Reference, [] { throw EDBKeyViolation(msg::CompteDejaUtilise); }},
         {Erreur::Verrou, [] { leverDeadLock(msg::CompteModifieTiers); }}});
    // The list is not read again here, so the cursor would stay on the row just deleted. It moves
    // to the next row, or to the previous one when the deleted row was the last: on row 5 of 5 it
    // goes to 4, on row 2 of 5 to 3.
    if (listeOuverteNonVide()) {
        if (tqGrilleVisu_->RecNo() >= tqGrilleVisu_->RecordCount())
            tqGrilleVisu_->Prior();
        else
            tqGrilleVisu_->Next();
    }
}

// ---- validated plan -------------------------------------------------------------------------------

std::vector<TLigneSubdivision> TdmPlanComptable::ChargerSubdivisions(std::int64_t referenceId) {
    std::vector<TLigneSubdivision> lignes;
    try {
        tqTravail_->Close();
        tqTravail_->SetSQL(QStringLiteral(
            "SELECT COMPTE_CG_ID, NUMERO, LIBELLE FROM COMPTES_CG WHERE COMPTE_REFERENCE_ID = :REFERENCE "
            "AND ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND UPPER(SUBDIVISION) = 'O' ORDER BY NUMERO, "
            "LIBELLE"));
        db::Bind(*tqTravail_,
             {{"REFERENCE", static_cast<long long>(referenceId)}, {"ETABLISSEMENT_ID", session_.etablissementId}});
        tqTravail_->Open();
        for (tqTravail_->First(); !tqTravail_->Eof(); tqTravail_->Next())
            lignes.push_back({tqTravail_->Fields(0).AsLargeInt(), droite(tqTravail_->Fields(1).AsString()),
                              droite(tqTravail_->Fields(2).AsString())});
        const db::NamedValues v{{QStringLiteral("R"), static_cast<long long>(referenceId)},
                                {QStringLiteral("E"), session_.etablissementId}};
        // The fingerprint covers more than the returned lines: the reference row and all the
        // establishment's accounts of that reference, plain or subdivided. A change to any of them
        // by another user stops the save. Ordering by id keeps the rows in the same sequence from
        // one reading to the next.
        empreinteSubdivisions_.Charger(
            connexion(),
            {{QStringLiteral("SELECT * FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = :R"),
              {{QStringLiteral("R"), static_cast<long long>(referenceId)}}},
             {QLatin1String(kColonnesComptes) +
                  QStringLiteral("COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E ORDER BY COMPTE_CG_ID"),
              v}});
        // Set once the fingerprint has been loaded; the save compares it with its own reference to
        // know whether the fingerprint applies.
        referenceSubdivisions_ = referenceId;
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("LEDR : Erreur à la lecture des subdivisions d'un compte"),
                QStringLiteral("TdmPlanComptable.ChargerSubdivisions"));
        throw;
    }
    return lignes;
}

// Looks only at subdivisions of this reference in the session's establishment, so a plain account
// with the same number does not count. MemoriserSubdivision chooses between update and insert from
// the answer.
bool TdmPlanComptable::SubdivisionExiste(std::int64_t referenceId, const QString& numero) {
    return db::Exists(
        connexion(),
        QStringLiteral(
            "SELECT 1 FROM COMPTES_CG WHERE COMPTE_REFERENCE_ID = :REFERENCE AND ETABLISSEMENT_ID = "
            ":ETABLISSEMENT_ID AND NUMERO = :NUMERO AND UPPER(SUBDIVISION) = 'O'"),
        {{"REFERENCE", static_cast<long long>(referenceId)},
         {"ETABLISSEMENT_ID", session_.etablissementId},
         {"NUMERO", numero}});
}

void TdmPlanComptable::SupprimerSubdivisionsRetirees(std::int64_t referenceId,
                                                     const QStringList& numerosGardes) {
    // Deletes the subdivisions whose number is not in `numerosGardes`. With 41111 and 41112 stored
    // and only 41111 kept, 41112 goes. An empty list adds no NOT IN condition, so every
    // subdivision of the reference goes.
    QString filtre = QStringLiteral(
        "COMPTE_REFERENCE_ID = :REFERENCE AND ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND UPPER(SUBDIVISION) = 'O'");
    db::NamedValues valeurs{{QStringLiteral("REFERENCE"), static_cast<long long>(referenceId)},
                            {QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId}};
    if (!numerosGardes.isEmpty())
        filtre += QStringLiteral(" AND NUMERO NOT IN (") + db::BoundList(QStringLiteral("N"), numerosGardes, valeurs) +
                  QLatin1Char(')');
    avecCorrespondances(
        [&] {
            // This check comes before the DELETE because the server would accept removing an
            // account named only by a column without a foreign key, leaving that column pointing
            // at nothing. The foreign keys cover the other uses, through the Reference entry
            // below.
            if (comptesNommesSansCle(connexion(), comptesVises(connexion(), filtre, valeurs)))
                throw EDBMAJFilsUtilise();
            return db::Run(connexion(), QStringLiteral("DELETE FROM COMPTES_CG WHERE ") + filtre, valeurs);
        },
        {{Erreur::Reference, [] { throw EDBMAJFilsUtilise(); }},
         {Erreur::Verrou, [] { leverDeadLock(msg::SubdivisionModifieeTiers); }}});
}

// Removes the establishment's plain account ('N') of the reference, not the reference itself, to
// make room for its subdivisions. It is refused when the account is in use. When the account was
// already subdivided there is no such row and nothing happens.
void TdmPlanComptable::SupprimerComptePere(std::int64_t referenceId) {
    const QString filtre = QStringLiteral(
        "COMPTE_REFERENCE_ID = :REFERENCE AND ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND UPPER(SUBDIVISION) = 'N'");
    const db::NamedValues valeurs{{QStringLiteral("REFERENCE"), static_cast<long long>(referenceId)},
                                  {QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId}};
    avecCorrespondances(
        [&] {
            if (comptesNommesSansCle(connexion(), comptesVises(connexion(), filtre, valeurs)))
                throw EDBMAJPereUtilise();
            return db::Run(connexion(), QStringLiteral("DELETE FROM COMPTES_CG WHERE ") + filtre, valeurs);
        },
        {{Erreur::Reference, [] { throw EDBMAJPereUtilise(); }},
         {Erreur::Verrou, [] { leverDeadLock(msg::ComptePereModifieTiers); }}});
}

void TdmPlanComptable::MemoriserSubdivision(std::int64_t referenceId, const TLigneSubdivision& ligne) {
    // An existing subdivision keeps its id and gets only a new label, so the rows that refer to it
    // stay valid. A new one is inserted with an id of its own.
    if (SubdivisionExiste(referenceId, ligne.Numero)) {
        avecCorrespondances(
            [&] {
                return db::Run(
                    connexion(),
                    QStringLiteral("UPDATE COMPTES_CG SET LIBELLE = :LIBELLE WHERE ETABLISSEMENT_ID = "
                                   ":ETABLISSEMENT_ID AND NUMERO = :NUMERO"),
                    {{"LIBELLE", ligne.Libelle}, {"ETABLISSEMENT_ID", session_.etablissementId}, {"NUMERO", ligne.Numero}});
            },
            {{Erreur::Verrou, [] { leverDeadLock(msg::CompteModifieTiers); }}});
        return;
    }
    try {
        // The class is the first character of the number, so 41112 goes into class 4. The insert
        // leaves COMPTE_LIAISON out: an assignment is made separately, through
        // EnregistrerAffectation.
        db::Run(connexion(),
                 QStringLiteral(
                     "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                     "LIBELLE, SUBDIVISION, CLASSE) VALUES (:ID, :ETABLISSEMENT_ID, :REFERENCE, :NUMERO, "
                     ":LIBELLE, 'O', LEFT(:NUMERO, 1))"),
                 {{"ID", static_cast<long long>(dm_.GetNewId())},
                  {"ETABLISSEMENT_ID", session_.etablissementId},
                  {"REFERENCE", static_cast<long long>(referenceId)},
                  {"NUMERO", ligne.Numero},
                  {"LIBELLE", ligne.Libelle}});
    } catch (const std::exception& e) {
        dm_.Log('E',
                QStringLiteral("LEDR : Erreur à l'enregistrement des subdivisions d'un compte => ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmPlanComptable.MemoriserSubdivision"));
        throw;
    }
}

// Copies the number and label of the reference into a plain account of the establishment. A
// reference that no longer exists selects no row, so nothing is inserted and no error is raised.
void TdmPlanComptable::CreerCompteNonSubdivise(std::int64_t referenceId) {
    try {
        db::Run(
            connexion(),
            QStringLiteral(
                "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                "LIBELLE, SUBDIVISION, CLASSE) SELECT :ID, :ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, "
                "RTRIM(LIBELLE), 'N', LEFT(NUMERO, 1) FROM COMPTES_REFERENCES_PLAN "
                "WHERE COMPTE_REFERENCE_ID = :REFERENCE"),
            {{"ID", static_cast<long long>(dm_.GetNewId())},
             {"ETABLISSEMENT_ID", session_.etablissementId},
             {"REFERENCE", static_cast<long long>(referenceId)}});
    } catch (const db::DbDuplicateKey&) {
        // the plain account is there already
    }
}

// Takes the fingerprint of the accounts an assignment will change, with one read per account in
// the given order. The list is kept because EnregistrerAffectation accepts the fingerprint only
// for an identical list; the same ids in another order count as not loaded.
void TdmPlanComptable::ChargerAffectation(const std::vector<std::int64_t>& comptes) {
    LecturesEnregistrement lectures;
    for (std::int64_t id : comptes)
        lectures.push_back({QLatin1String(kColonnesComptes) + QStringLiteral("COMPTE_CG_ID = :ID AND ETABLISSEMENT_ID = :E"),
                            {{QStringLiteral("ID"), static_cast<long long>(id)}, {QStringLiteral("E"), session_.etablissementId}}});
    empreinteAffectation_.Charger(connexion(), std::move(lectures));
    comptesAffectation_ = comptes;
}

// Gives all the accounts the same assigned account, or clears it when `liaison` is empty, since a
// default Value is bound as null. It checks nothing itself: EnregistrerAffectation has already
// verified the classes and the target.
void TdmPlanComptable::AffecterComptes(const std::vector<std::int64_t>& comptes,
                                       std::optional<std::int64_t> liaison) {
    db::Query q(&connexion(),
                QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = :LIAISON WHERE COMPTE_CG_ID = :ID "
                               "AND ETABLISSEMENT_ID = :ETABLISSEMENT_ID"));
    db::Bind(q, {{"LIAISON", liaison ? db::Value(static_cast<long long>(*liaison)) : db::Value()},
             {"ETABLISSEMENT_ID", session_.etablissementId}});
    // The link and the establishment were bound once above; only the id changes from one execution
    // to the next.
    for (std::int64_t id : comptes) {
        db::Bind(q, {{"ID", static_cast<long long>(id)}});
        avecCorrespondances([&] { return q.ExecSQL(); },
                            {{Erreur::Verrou, [] { leverDeadLock(msg::CompteModifieTiers); }}});
    }
}

namespace {

// Authorizations that make an account a possible target: LIAIM for class 6, LIAIR for class 7,
// either one otherwise. The result goes straight into the SQL text, which is possible because it
// is one of three constants and never contains `classe`. ComptesAffectation and
// EnregistrerAffectation share it, so the list offered and the check at save follow the same rule.
QString codesAffectation(const QString& classe) {
    if (classe == QLatin1String("6")) return QStringLiteral("'LIAIM'");
    if (classe == QLatin1String("7")) return QStringLiteral("'LIAIR'");
    return QStringLiteral("'LIAIM', 'LIAIR'");
}

}  // namespace

// Offers the accounts as "number - label" with their id. DISTINCT is needed because an account
// whose reference has both LIAIM and LIAIR would otherwise come out twice when both codes are
// accepted. A failed read is logged and gives the lines read so far.
std::vector<TLigneCompteAffectation> TdmPlanComptable::ComptesAffectation(const QString& classe) {
    std::vector<TLigneCompteAffectation> out;
    try {
        auto q = db::NewStatement(
            connexion(),
            QStringLiteral("SELECT DISTINCT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE FROM COMPTES_CG C "
                           "JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                           "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND UPPER(A.AUTORISATION_ID) IN (") +
                codesAffectation(classe) + QStringLiteral(") ORDER BY C.NUMERO, C.LIBELLE"),
            {{"ETABLISSEMENT_ID", session_.etablissementId}});
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            out.push_back(
                {droite(q->Fields(1).AsString()) + QStringLiteral(" - ") + droite(q->Fields(2).AsString()),
                 q->Fields(0).AsLargeInt()});
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("PILVO : Impossible de remplir la Combo des comptes d'affectation"),
                QStringLiteral("TdmPlanComptable.RemplirComboComptesAffectation"));
    }
    return out;
}

// Both lists are appended to, not cleared, so the caller passes them empty.
void TdmPlanComptable::ChargerFonctionsAutorisations(std::int64_t referenceId, QStringList& fonctions,
                                                     QStringList& autorisations) {
    const auto lire = [&](const QString& sql, QStringList& out) {
        auto q = db::NewStatement(connexion(), sql, {{"REFERENCE", static_cast<long long>(referenceId)}});
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) out << droite(q->Fields(0).AsString());
    };
    lire(QStringLiteral("SELECT FONCTION_ID FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID = :REFERENCE"),
         fonctions);
    lire(QStringLiteral("SELECT AUTORISATION_ID FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID = :REFERENCE"),
         autorisations);
}

// An authorization is stored as a root plus a suffix. For the root "CRE", "CREET" is enough for
// everyone, while "CREAG" counts only when `siege` is true.
bool TdmPlanComptable::AutorisationPaire(const QStringList& autorisations, const QString& racine, bool siege) {
    return autorisations.contains(racine + QStringLiteral("ET")) ||
           (siege && autorisations.contains(racine + QStringLiteral("AG")));
}

// ---- rules ----------------------------------------------------------------------------------------

bool TdmPlanComptable::IsBudgetPrincipal() {
    try {
        const std::int64_t type = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ID"),
            {{"ID", session_.etablissementId}}, 0);
        return type == 1 || type == 2;
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("LEDR : Erreur à la vérification de IsBudgetPrincipal"),
                QStringLiteral("TdmPlanComptable.IsBudgetPrincipal"));
        throw;
    }
}

// Tests whether a reference carries a code, whatever its case. The table and column names are
// inserted into the SQL text because names cannot be bound, so they must stay constants of the
// code as they are in the callers here; the code itself is bound.
bool TdmPlanComptable::aCode(const char* table, const char* colonne, std::int64_t referenceId,
                             const QString& code) {
    return db::Exists(
        connexion(),
        QStringLiteral("SELECT 1 FROM %1 WHERE COMPTE_REFERENCE_ID = :REFERENCE AND UPPER(%2) = UPPER(:CODE)")
            .arg(QString::fromLatin1(table), QString::fromLatin1(colonne)),
        {{"REFERENCE", static_cast<long long>(referenceId)}, {"CODE", code}});
}

bool TdmPlanComptable::IsAutorisationType(const QString& code) {
    try {
        // Without a current row the reference is -1, and the answer then depends on no account
        // carrying that id.
        return aCode("AUTORISE_COMPTE", "AUTORISATION_ID", GetIdReferenceCourant(), code);
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("LEDR : Erreur à la vérification de IsAutorisationType"),
                QStringLiteral("TdmPlanComptable.IsAutorisationType"));
        throw;
    }
}

bool TdmPlanComptable::IsFonctionType(const QString& code) {
    try {
        return aCode("FONCTION_COMPTE", "FONCTION_ID", GetIdReferenceCourant(), code);
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("LEDR : Erreur à la vérification de IsFonctionType"),
                QStringLiteral("TdmPlanComptable.IsFonctionType"));
        throw;
    }
}

bool TdmPlanComptable::CompteCourantSubdivisable() {
    return CompteSubdivisable(GetIdReferenceCourant());
}

// NSUB forbids subdivision outright. Otherwise an account without the INTET function may be
// subdivided, and one with it only by a main budget. The order matters: an account with both NSUB
// and INTET is refused even for a main budget.
bool TdmPlanComptable::CompteSubdivisable(std::int64_t referenceId) {
    if (aCode("AUTORISE_COMPTE", "AUTORISATION_ID", referenceId, QStringLiteral("NSUB"))) return false;
    return !aCode("FONCTION_COMPTE", "FONCTION_ID", referenceId, QStringLiteral("INTET")) ||
           IsBudgetPrincipal();
}

// Subdivision is compulsory for a reference with SUB, and for one with INTET when the session's
// structure type is 1. This is narrower than IsBudgetPrincipal: type 2 may subdivide an INTET
// account but is not obliged to.
bool TdmPlanComptable::CompteEstASubdivisionObligatoire(std::int64_t referenceId) {
    try {
        if (aCode("AUTORISE_COMPTE", "AUTORISATION_ID", referenceId, QStringLiteral("SUB"))) return true;
        return session_.typeStructure == 1 &&
               aCode("FONCTION_COMPTE", "FONCTION_ID", referenceId, QStringLiteral("INTET"));
    } catch (const std::exception&) {
        dm_.Log('I',
                QStringLiteral("LEDR : Erreur à la vérification de la subdivision obligatoire d'un compte"),
                QStringLiteral("TdmPlanComptable.CompteEstASubdivisionObligatoire"));
        throw;
    }
}

// The class comes from the parent's number, which only the validated plan's query has. In the free
// plan the result is empty, which also makes CompteCourantAffectable false.
QString TdmPlanComptable::ClasseCompteCourant() {
    if (!listeOuverteNonVide()) return QString();
    const db::Field* pere = tqGrilleVisu_->FindField(QStringLiteral("NUMERO_PERE"));
    return pere ? pere->AsString().left(1) : QString();
}

bool TdmPlanComptable::CompteCourantAffectable() {
    const QString classe = ClasseCompteCourant();
    // Only classes 1, 2, 6 and 7 can be assigned. The empty test is needed because
    // QString::contains finds an empty string in any text.
    return !classe.isEmpty() && QStringLiteral("1267").contains(classe);
}

bool TdmPlanComptable::CompteCourantEstSubdivision() {
    if (!listeOuverteNonVide()) return false;
    const db::Field* s = tqGrilleVisu_->FindField(QStringLiteral("SUBDIVISION"));
    return s && s->AsString().trimmed() == QLatin1String("O");
}

// Answers by trying the delete in a transaction of its own, which is rolled back on each path out,
// success included. Being in use is the foreign key refusal or a match in a column without a key.
// It therefore needs a moment when the data module has no work in progress. The free plan gives
// false without a test.
bool TdmPlanComptable::CompteCourantEstUtilise() {
    if (!valide_ || !listeOuverteNonVide()) return false;
    const std::int64_t id = GetIdCompteCourant();
    // The foreign keys know the other rows that refer to an account: look at the columns without
    // one, then try the delete, always roll back.
    dm_.StartTrans(true);
    bool utilise = false;
    try {
        utilise = comptesNommesSansCle(connexion(), {id});
        if (!utilise)
            db::Run(connexion(), QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID = :ID"),
                    {{"ID", static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        // A foreign key refusal is the answer sought, not a failure. Other errors, such as a lock
        // timeout, say nothing about use, so they are logged and thrown after the rollback.
        if (estDe(e, Erreur::Reference)) {
            utilise = true;
        } else {
            dm_.Log(
                'E',
                QStringLiteral("LEDR : Erreur à la vérification de l'utilisation d'un compte => ") + e.text(),
                QStringLiteral("TdmPlanComptable.CompteCourantEstUtilise"));
            dm_.Rollback();
            throw;
        }
    } catch (...) {
        dm_.Rollback();
        throw;
    }
    dm_.Rollback();
    return utilise;
}

// Returns the reason for refusal, or an empty string when the number is acceptable. Under parent
// 4111, 4112 has another root, 4111 is the parent itself, 41110000001 has 11 characters where 10
// are allowed, and 41112 passes. `numeroPere` must come without trailing spaces, as
// numeroReference returns it, or the prefix test would fail.
QString TdmPlanComptable::ControlerNumeroSubdivision(const QString& numeroPere, const QString& numero) {
    const QString n = numero.trimmed();
    if (!n.startsWith(numeroPere)) return msg::SubdivisionMemeRacine(numeroPere);
    if (n == numeroPere) return msg::SubdivisionDifferente(numeroPere);
    if (n.size() > 10) return msg::NumeroTropLong;
    return QString();
}

// ---- validation and print -------------------------------------------------------------------------

bool TdmPlanComptable::ExisteComptesMemeRacine() {
    return db::ScalarInteger(
               connexion(),
               QStringLiteral("SELECT COUNT(*) FROM COMPTES_REFERENCES_PLAN CRP WHERE EXISTS (SELECT 1 FROM "
                              "COMPTES_REFERENCES_PLAN CRP2 WHERE CHAR_LENGTH(CRP2.NUMERO) > "
                              "CHAR_LENGTH(CRP.NUMERO) AND LEFT(CRP2.NUMERO, CHAR_LENGTH(CRP.NUMERO)) = "
                              "CRP.NUMERO)")) > 0;
}

void TdmPlanComptable::ValiderNomenclatures() {
    avecCorrespondances(
        [&] {
            // The flag is set first because the account creation and the rebuild below do their
            // work only on a validated nomenclature, and they read it in this same transaction. If
            // a later step fails, the flag must be undone with the rest, so the caller must hold
            // the transaction.
            db::Run(connexion(), QStringLiteral("UPDATE CONSTANTES SET NOMENCLATURE_VERROUILLEE = 'O'"));
            InitFonctionCompte();
            InitCompteVavuv();
            CreerComptesCG(dm_, session_, IsBudgetPrincipal());
            InitComptesMouvementes(dm_, session_, QLatin1Char('T'));
            return 0;
        },
        {{Erreur::Verrou, [] { leverDeadLock(msg::NomenclaturesModifieesTiers); }},
         {Erreur::Doublon, [] { leverDeadLock(msg::NomenclaturesModifieesTiers); }}});
}

// Spreads the codes defined on number roots over the reference accounts: each account beginning
// with a root receives that root's functions and authorizations. With root 41 carrying PAIMT,
// accounts 4111 and 416 each get a PAIMT row.
void TdmPlanComptable::InitFonctionCompte() {
    tqRacines_->Close();
    tqRacines_->SetSQL(
        QStringLiteral("SELECT RACINE_ID, RACINE, RACINE_EXCEPTION_1, RACINE_EXCEPTION_2 FROM RACINES "
                       "ORDER BY RACINE_ID"));
    tqRacines_->Open();
    db::Query codes(&connexion());
    db::Query inserer(&connexion());
    const auto lierPaires = [&](const QString& racine, const QStringList& exclus, const QString& sqlCodes,
                                const QString& sqlInsert, const QString& libelleLog) {
        codes.Close();
        codes.SetSQL(sqlCodes);
        db::Bind(codes, {{"RACINE_ID", static_cast<long long>(tqRacines_->Fields(0).AsLargeInt())}});
        codes.Open();
        // A root without codes has nothing to spread, so the search for its accounts is skipped.
        if (codes.IsEmpty()) return;
        tqComptes_->Close();
        tqComptes_->SetSQL(
            QStringLiteral("SELECT COMPTE_REFERENCE_ID, NUMERO FROM COMPTES_REFERENCES_PLAN "
                           "WHERE LEFT(NUMERO, CHAR_LENGTH(:RACINE)) = :RACINE ORDER BY NUMERO"));
        db::Bind(*tqComptes_, {{"RACINE", racine}});
        tqComptes_->Open();
        inserer.SetSQL(sqlInsert);
        for (tqComptes_->First(); !tqComptes_->Eof(); tqComptes_->Next()) {
            // An exception is compared with the whole number, not as a root: excluding 4111 leaves
            // 41112 included.
            if (exclus.contains(tqComptes_->Fields(1).AsString().trimmed())) continue;
            // The codes are gone through again from the first for each account, so this query must
            // stay open and be repositionable during the whole loop over the accounts.
            for (codes.First(); !codes.Eof(); codes.Next()) {
                const QString code = codes.Fields(0).AsString();
                try {
                    db::Bind(inserer, {{"REFERENCE", static_cast<long long>(tqComptes_->Fields(0).AsLargeInt())},
                                   {"CODE", code}});
                    inserer.ExecSQL();
                } catch (const db::DbError& e) {
                    dm_.Log('I', libelleLog + code + QLatin1Char(' ') + racine + QLatin1Char(' ') + e.text(),
                            QStringLiteral("TdmPlanComptable.InitFonctionCompte"));
                    // Two roots can give the same code to the same account: 41 and 411 both reach
                    // 4111. The second insert then meets the existing row, which is logged and
                    // passed over; any other error stops the validation.
                    if (!estDe(e, Erreur::Doublon)) throw;
                }
            }
        }
    };
    for (tqRacines_->First(); !tqRacines_->Eof(); tqRacines_->Next()) {
        const QString racine = tqRacines_->Fields(1).AsString();
        QStringList exclus;
        for (int i : {2, 3})
            if (!tqRacines_->Fields(i).IsNull() && !tqRacines_->Fields(i).AsString().trimmed().isEmpty())
                exclus << tqRacines_->Fields(i).AsString().trimmed();
        // The root's exceptions apply to the authorizations only. Functions are given an empty
        // exclusion list and reach all the accounts under the root.
        lierPaires(
            racine, {},
            QStringLiteral("SELECT FONCTION_ID FROM FONCTION_RACINE WHERE RACINE_ID = :RACINE_ID"),
            QStringLiteral(
                "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (:REFERENCE, :CODE)"),
            QStringLiteral("LEDRIN : Table Fonction_compte "));
        lierPaires(
            racine, exclus,
            QStringLiteral("SELECT AUTORISATION_ID FROM AUTORISE_RACINE WHERE RACINE_ID = :RACINE_ID"),
            QStringLiteral(
                "INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (:REFERENCE, "
                ":CODE)"),
            QStringLiteral("LEDRIN : Table autorise_compte "));
    }
}

// Copies each root's COMPTE_VAVUV_ID to the reference accounts that begin with the root. The roots
// are applied in RACINE_ID order, so where two overlap the later one wins: if 41 comes before 411,
// account 4111 ends with the value of 411.
void TdmPlanComptable::InitCompteVavuv() {
    auto racines = db::NewStatement(connexion(),
                           QStringLiteral("SELECT RACINE, COMPTE_VAVUV_ID FROM RACINES WHERE COMPTE_VAVUV_ID "
                                          "IS NOT NULL ORDER BY RACINE_ID"));
    racines->Open();
    db::Query maj(&connexion(), QStringLiteral("UPDATE COMPTES_REFERENCES_PLAN SET COMPTE_VAVUV_ID = :VAVUV "
                                               "WHERE LEFT(NUMERO, CHAR_LENGTH(:RACINE)) = :RACINE"));
    for (racines->First(); !racines->Eof(); racines->Next()) {
        db::Bind(maj, {{"VAVUV", static_cast<long long>(racines->Fields(1).AsLargeInt())},
                   {"RACINE", racines->Fields(0).AsString().trimmed()}});
        maj.ExecSQL();
    }
}

// Runs the list's current query on a separate Query object, so the print has the same selection
// and order without moving the cursor on screen. PreparerGrille must have run, as the text comes
// from it.
void TdmPlanComptable::PreparerEditionNomenclatureLibre() {
    tqEdition_->Close();
    tqEdition_->SetSQL(sqlGrille_);
    lierGrille(*tqEdition_);
    tqEdition_->Open();
}

// Fills parallel lists with one entry per account in each, so that index i describes the same
// account in all of them; a column added later must also append on each pass. PreparerGrille must
// have been called for the validated plan, because the columns read here exist only in that query.
TEditionNomenclature TdmPlanComptable::PreparerEditionNomenclatureValidee() {
    TEditionNomenclature ed;
    tqEdition_->Close();
    tqEdition_->SetSQL(sqlGrille_);
    lierGrille(*tqEdition_);
    tqEdition_->Open();
    const auto ouiNon = [](bool b) { return b ? QStringLiteral("OUI") : QStringLiteral("-"); };
    // For an agency the "AG" authorizations count as well as the "ET" ones; see AutorisationPaire.
    const bool agence = session_.EstAgence();
    for (tqEdition_->First(); !tqEdition_->Eof(); tqEdition_->Next()) {
        // Declared inside the loop because ChargerFonctionsAutorisations appends: lists kept from
        // one account to the next would add up their codes.
        QStringList f, a;
        ChargerFonctionsAutorisations(
            tqEdition_->FieldByName(QStringLiteral("COMPTE_REFERENCE_ID")).AsLargeInt(), f, a);
        const auto paire = [&](const char* racine) {
            return ouiNon(AutorisationPaire(a, QString::fromLatin1(racine), agence));
        };
        const bool liaisonSansOrdre = f.contains(QStringLiteral("PMLPO"));
        const bool liaisonAvecOrdre =
            f.contains(QStringLiteral("PMLON")) || f.contains(QStringLiteral("PMLOS"));
        ed.numeros << droite(tqEdition_->FieldByName(QStringLiteral("NUMERO_FILS")).AsString());
        ed.libelles << droite(tqEdition_->FieldByName(QStringLiteral("LIBELLE")).AsString());
        ed.affectations << droite(tqEdition_->FieldByName(QStringLiteral("NUMERO_LIAISON")).AsString());
        ed.paiements << ouiNon(f.contains(QStringLiteral("PAIMT")));
        // PMLPO, PMLON or PMLOS makes the account a link account. The next column says OUI only
        // for one of the last two without PMLPO. An account with PMLPO and PMLON thus prints OUI
        // for the link and "-" for the order.
        ed.liaisons << ouiNon(liaisonSansOrdre || liaisonAvecOrdre);
        ed.ordresPaiement << ouiNon(liaisonAvecOrdre && !liaisonSansOrdre);
        ed.creances << paire("CRE");
        ed.encaissements << paire("ENC");
        ed.tropPercus << paire("TP");
        ed.regiesRecettes << paire("RR");
    }
    return ed;
}

// ---- the windows' writes --------------------------------------------------------------------------

std::int64_t TdmPlanComptable::EnregistrerCompte(int mode, const QString& numero, const QString& libelle) {
    if (mode == 0 && numero.trimmed().isEmpty()) throw ESaisieInvalide(msg::NumeroObligatoire);
    if (libelle.trimmed().isEmpty()) throw ESaisieInvalide(msg::LibelleObligatoire);
    if (mode == 0 && numero.size() > 10) throw ESaisieInvalide(msg::NumeroTropLong);
    if (libelle.size() > 30) throw ESaisieInvalide(msg::LibelleTropLong);
    TransactionGuard transaction(dm_);
    // Tested inside the transaction because another workstation may have validated the plan since
    // the dialog was opened; from then on the reference accounts can no longer be edited here.
    if (IsNomenclatureVerrouillee(dm_)) throw ENomenclatureValidee(msg::NomenclaturesValideesSaisie);
    // Compared when the dialog loaded the account it saves.
    const bool charge = mode != 0;
    // If the current row is not the one the dialog loaded, a null fingerprint is passed and the
    // save is refused instead of being compared with another account's values.
    if (charge)
        verifier(connexion(), compteCharge_ == GetIdReferenceCourant() ? &empreinteCompte_ : nullptr, msg::CompteModifieTiers);
    const std::int64_t id = mode == 0 ? AjouterCompte(numero, libelle) : ModifierCompte(libelle);
    // The new fingerprint is read before the commit, while it still describes this save; read
    // afterwards, it could take in another user's change and hide it from the next comparison. It
    // is adopted only after the commit, so a failed commit leaves the old one in place.
    const QByteArray apres = charge ? empreinteCompte_.Relire(connexion()) : QByteArray();
    transaction.Commit();
    if (charge) empreinteCompte_.Adopter(apres);
    return id;
}

void TdmPlanComptable::SupprimerCompteCourant() {
    // The number is read before anything else, for the refusal message. Without a current row the
    // id is -1 and the method returns without opening a transaction.
    const QString numero = GetNumeroCourant();
    const std::int64_t id = GetIdReferenceCourant();
    if (id < 0) return;
    TransactionGuard transaction(dm_);
    if (IsNomenclatureVerrouillee(dm_))
        throw ENomenclatureValidee(msg::NomenclaturesValideesSuppression + numero + QLatin1Char('.'));
    SupprimerCompte(id);
    transaction.Commit();
}

// Returns false when the plan is already validated, throws EComptesMemeRacine when one number is
// the root of another, and returns true once everything is committed. The work is all or nothing:
// the flag, the codes and the accounts are committed together.
bool TdmPlanComptable::ValiderPlan() {
    TransactionGuard transaction(dm_);
    if (IsNomenclatureVerrouillee(dm_)) return false;
    // Checked inside the transaction: an account added meanwhile by another user counts.
    if (ExisteComptesMemeRacine()) throw EComptesMemeRacine();
    ValiderNomenclatures();
    transaction.Commit();
    return true;
}

QString TdmPlanComptable::numeroReference(std::int64_t referenceId) {
    auto q = db::NewStatement(connexion(),
                     QStringLiteral("SELECT NUMERO FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = "
                                    ":REFERENCE"),
                     {{"REFERENCE", static_cast<long long>(referenceId)}});
    q->Open();
    // The reference was there when the dialog opened, so its absence means that another user
    // deleted it, and it is reported as such.
    if (q->IsEmpty()) throw EDBMAJDeadLock(msg::CompteModifieTiers);
    return droite(q->Fields(0).AsString());
}

void TdmPlanComptable::EnregistrerSubdivisions(std::int64_t referenceId,
                                               const std::vector<TLigneSubdivision>& lignes, bool modifie) {
    // An empty list means going back to a plain account, which a reference with compulsory
    // subdivision does not allow.
    if (lignes.empty() && CompteEstASubdivisionObligatoire(referenceId)) throw ESubdivisionObligatoire();
    const QString pere = numeroReference(referenceId);
    std::vector<TLigneSubdivision> propres;
    QSet<QString> vus;
    QStringList gardes;
    // All the lines are checked and trimmed before the first write. Numbers are compared without
    // regard to case, so "4111a" and "4111A" are duplicates. Afterwards a line is recognized by
    // its number and not by its ID: changing a number amounts to deleting one account and creating
    // another.
    for (const TLigneSubdivision& l : lignes) {
        TLigneSubdivision p{l.ID, l.Numero.trimmed(), l.Libelle.trimmed()};
        const QString refus = ControlerNumeroSubdivision(pere, p.Numero);
        if (!refus.isEmpty()) throw ESaisieInvalide(refus);
        if (p.Libelle.size() > 30) throw ESaisieInvalide(msg::LibelleTropLong);
        if (vus.contains(p.Numero.toUpper())) throw ESaisieInvalide(msg::SubdivisionExisteDeja);
        vus.insert(p.Numero.toUpper());
        gardes << p.Numero;
        propres.push_back(p);
    }
    TransactionGuard transaction(dm_);
    verifier(connexion(), referenceSubdivisions_ == referenceId ? &empreinteSubdivisions_ : nullptr,
             msg::SubdivisionModifieeTiers);
    if (!propres.empty() && !CompteSubdivisable(referenceId))
        throw ESaisieInvalide(msg::CompteNonSubdivisable);
    SupprimerSubdivisionsRetirees(referenceId, gardes);
    if (!propres.empty()) {
        SupprimerComptePere(referenceId);
        for (const TLigneSubdivision& l : propres) MemoriserSubdivision(referenceId, l);
    } else {
        // With no line left, the reference needs an account of its own again in the establishment,
        // since its subdivisions have just been deleted.
        CreerCompteNonSubdivise(referenceId);
    }
    // The accounts that may be moved are rebuilt after the changes so that they take in the new
    // ones, and only when the caller reports a modification. A budget annex rebuilds its own list;
    // another establishment also rebuilds those of the annexes it supports.
    if (modifie) InitComptesMouvementes(dm_, session_, session_.EstSACD() ? QLatin1Char('C') : QLatin1Char('P'));
    const QByteArray apres = empreinteSubdivisions_.Relire(connexion());
    transaction.Commit();
    empreinteSubdivisions_.Adopter(apres);
}

// Finds the class that decides which targets suit all the accounts together. Accounts of classes 6
// and 2 give "6", classes 1 and 2 give an empty string, which accepts either kind of target, and 6
// with 7 is refused because no target suits both.
QString TdmPlanComptable::ClasseAffectation(const std::vector<std::int64_t>& comptes) {
    bool six = false, sept = false;
    for (std::int64_t id : comptes) {
        auto q = db::NewStatement(
            connexion(),
            QStringLiteral("SELECT LEFT(CRP.NUMERO, 1) FROM COMPTES_CG C JOIN COMPTES_REFERENCES_PLAN CRP ON "
                           "CRP.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = :ID AND "
                           "C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
            {{"ID", static_cast<long long>(id)}, {"ETABLISSEMENT_ID", session_.etablissementId}});
        q->Open();
        const QString classe = q->IsEmpty() ? QString() : q->Fields(0).AsString();
        // The class is empty for an account that no longer exists or belongs to another
        // establishment, so such an id is refused here along with the classes that cannot be
        // assigned.
        if (classe.isEmpty() || !QStringLiteral("1267").contains(classe))
            throw ESaisieInvalide(msg::AffectationMultipleImpossible);
        six = six || classe == QLatin1String("6");
        sept = sept || classe == QLatin1String("7");
    }
    if (six && sept) throw ESaisieInvalide(msg::AucuneAffectationCommune);
    return six ? QStringLiteral("6") : sept ? QStringLiteral("7") : QString();
}

void TdmPlanComptable::EnregistrerAffectation(const std::vector<std::int64_t>& comptes,
                                              std::optional<std::int64_t> liaison) {
    // Without accounts there is nothing to save, and no transaction is opened.
    if (comptes.empty()) return;
    TransactionGuard transaction(dm_);
    verifier(connexion(), comptesAffectation_ == comptes ? &empreinteAffectation_ : nullptr, msg::CompteModifieTiers);
    // Runs even when `liaison` is empty, so clearing an assignment is subject to the same limits
    // on classes as setting one.
    const QString classe = ClasseAffectation(comptes);
    // The target is checked again at the save, with the codes used to fill the list: it must
    // belong to the establishment and still carry the authorization. A class 6 account therefore
    // cannot be assigned to one that has only LIAIR.
    if (liaison &&
        !db::Exists(connexion(),
                QStringLiteral("SELECT 1 FROM COMPTES_CG C JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = "
                               "C.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = :ID AND C.ETABLISSEMENT_ID = "
                               ":ETABLISSEMENT_ID AND UPPER(A.AUTORISATION_ID) IN (") +
                    codesAffectation(classe) + QLatin1Char(')'),
                {{"ID", static_cast<long long>(*liaison)}, {"ETABLISSEMENT_ID", session_.etablissementId}}))
        throw ESaisieInvalide(msg::AffectationInterdite);
    AffecterComptes(comptes, liaison);
    // As in the other saves, the fingerprint is read before the commit and adopted after it, so a
    // second save from the same dialog compares with what this one wrote.
    const QByteArray apres = empreinteAffectation_.Relire(connexion());
    transaction.Commit();
    empreinteAffectation_.Adopter(apres);
}

}  // namespace qor::ledrin::ledger
