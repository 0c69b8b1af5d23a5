/*
 * Reads and writes an establishment's reference data (accounts, services, domains, activities,
 * purchase procedures) through one module shared by its users. The Ouvrir methods fill the list
 * queries; an Edite method reads one row for a dialog and keeps a fingerprint of it. The matching
 * Modifie method compares that fingerprint with the database, refuses an element in use, writes,
 * then rereads the row, and EnTransaction adopts the new fingerprint once the commit has passed.
 * Row locks taken on the way last only as long as the transaction, so the writes belong inside
 * EnTransaction or DansTransaction. The Nb methods count possible conflicts for the dialogs'
 * checks, and the Ajouter methods create an element in the caller's transaction or in one of their
 * own.
 */
#include "pilvo/references/references.h"

#include <mutex>

#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/statement.h"

namespace qor::pilvo::references {

namespace {

using db::NamedValues;
using db::Value;

// A blank or null character becomes an empty string, so that a flag left unset is not stored as a
// space.
QString texte(QChar c) { return c.isSpace() || c.isNull() ? QString() : QString(c); }

// The first character of the value followed by a blank, upper-cased: a blank for an empty value.
QChar drapeau(const QString& valeur) { return (valeur + QLatin1Char(' ')).at(0).toUpper(); }

// Display text of a yes/no column; a value other than "O" and "N" is shown unchanged.
QString ouiNon(const db::Field& f) {
    const QString v = f.AsString();
    if (v == QLatin1String("O")) return QStringLiteral("Oui");
    if (v == QLatin1String("N")) return QStringLiteral("Non");
    return v;
}

// Names that let SupprimeRestrictions run the same statements on any of the three restriction
// tables. The first three are inserted into the SQL text, so they must stay constants of the
// program.
struct Famille {
    const char* table;       // PROFILS_POUR_...
    const char* restriction; // RESTRICTION_..._ID
    const char* element;     // the element's column
    const char* log;
    const char* detail;
};

// Activite leaves the switch and takes the final return, so the function returns a value on every
// path.
Famille famille(Restriction r) {
    switch (r) {
        case Restriction::Service:
            return {"PROFILS_POUR_SERVICES", "RESTRICTION_SERVICE_ID", "SERVICE_ID",
                    "PILVO : Impossible de supprimer la restriction de service : ", "Suppression restriction service"};
        case Restriction::Domaine:
            return {"PROFILS_POUR_DOMAINES", "RESTRICTION_DOMAINE_ID", "DOMAINE_ID",
                    "PILVO : Impossible de supprimer la restriction de domaine : ", "Suppression restriction domaine"};
        case Restriction::Activite:
            break;
    }
    return {"PROFILS_POUR_ACTIVITES", "RESTRICTION_ACTIVITE_ID", "ACTIVITE_ID",
            "PILVO : Impossible de supprimer la restriction d'activité : ", "Suppression restriction activité"};
}

// Guards `partage`: without it two threads could both find it empty and each create a module.
std::mutex partageMutex;
// A weak pointer, so that the shared module lives only as long as somebody holds it; the next
// Acquerir after that builds a new one.
std::weak_ptr<TdmReferences> partage;

}  // namespace

// Being an EDBMAJImpossible, it is also caught by handlers written for any refused update.
EProceduresCompletes::EProceduresCompletes()
    : EDBMAJImpossible(QStringLiteral("Vous ne pouvez pas créer plus de 7 procédures d'achat")) {}

// The domain and procedure lists have a fixed SQL text given here. The accounts, services and
// activities get theirs on opening, since it depends on the selection.
TdmReferences::TdmReferences(TdmMain& dm, const SessionContext& session)
    : QueryComptes(NewQuery()),
      QueryServicesRef(NewQuery()),
      QueryDomaines(NewQuery(QStringLiteral(
          "select DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI from DOMAINES "
          "where ETABLISSEMENT_ID = :ETABLISSEMENT_ID Order by CODE"))),
      QueryActivites(NewQuery()),
      QueryProcAchat(NewQuery(QStringLiteral(
          "select PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, PREDEFINI from PROCEDURES_ACHATS "
          "where ETABLISSEMENT_ID = :ETABLISSEMENT_ID Order by LIBELLE_ABREGE"))),
      main_(dm),
      session_(session) {
    DataModuleCreate();
    // The queries are made before the module has a connection to give them, so it is set on all of
    // them here, ahead of any Ouvrir method.
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TdmReferences::~TdmReferences() { DataModuleDestroy(); }

// Returns the living module when it serves the same TdmMain object and the same establishment.
// Otherwise a new one takes its place in `partage`; holders of the former module keep it until
// they release it. For example, a window on establishment 1 keeps its module when another asks for
// establishment 2, and a later request for 1 then gets a new module.
std::shared_ptr<TdmReferences> TdmReferences::Acquerir(TdmMain& dm, const SessionContext& session) {
    std::lock_guard<std::mutex> verrou(partageMutex);
    std::shared_ptr<TdmReferences> module = partage.lock();
    if (!module || &module->main_ != &dm || module->session_.etablissementId != session.etablissementId) {
        module = std::make_shared<TdmReferences>(dm, session);
        partage = module;
    }
    return module;
}

// Number of holders of the module `partage` refers to at present, 0 when there is none. Holders of
// a module that has since been replaced are not counted.
long TdmReferences::Utilisateurs() {
    std::lock_guard<std::mutex> verrou(partageMutex);
    return partage.use_count();
}

void TdmReferences::logInfo(const QString& texte, const QString& detail) {
    main_.ServerLogClient().AddMsgInfo(texte, detail);
}

std::int64_t TdmReferences::NouvelId() { return main_.GetNewId(); }

// Runs `travail` in a transaction and commits only when it returns true. On false or on an
// exception Commit is not reached, and the fingerprint loaded by the dialog is left as it was, so
// the user can try again against the same starting state.
bool TdmReferences::EnTransaction(const std::function<bool()>& travail) {
    TransactionGuard transaction(main_, true);
    // An earlier run that threw after relire may have left the flag set; without this reset its
    // fingerprint could be adopted for work that was never committed.
    adopter_ = false;
    if (!travail()) return false;
    transaction.Commit();
    // Adopted only after the commit: a fingerprint of rows that were then rolled back would make
    // the next check compare with a state the database never kept.
    if (adopter_) empreinte_.Adopter(apres_);
    adopter_ = false;
    return true;
}

// Keeps the fingerprint of the row a dialog is about to edit. There is one slot for the whole
// module: loading a second element replaces the first, whose modification is then refused by
// verifier.
void TdmReferences::retenir(const QString& table, const QString& colonneId, std::int64_t id) {
    // SELECT * makes a change to any column count, including those the dialog does not show. The
    // table and column names go into the SQL text as they are, so callers pass literals; only the
    // id is bound.
    empreinte_.Charger(main_.MyConnection(), {{QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                                                   colonneId + QStringLiteral(" = :id"),
                                               {{QStringLiteral("id"), Value(id)}}}});
    empreinteTable_ = table;
    empreinteId_ = id;
}

// Called first in each Modifie method, before its own UPDATE changes the row being compared. The
// kept fingerprint counts only when both table and id match, since the same id may exist in two
// tables.
void TdmReferences::verifier(const QString& table, std::int64_t id) {
    // A reference the dialog did not load has nothing to compare: refused as a change by another user is.
    EmpreinteEnregistrement::VerifierModification(main_.MyConnection(),
                                                  table == empreinteTable_ && id == empreinteId_ ? &empreinte_ : nullptr);
}

// Called after the UPDATE, still inside the transaction, so that the row is read as this module
// has just written it. The result waits in `apres_` until EnTransaction has committed. Without
// this step a second OK in the same dialog would be compared with the row as it was before the
// first.
void TdmReferences::relire(const QString& table, std::int64_t id) {
    if (table != empreinteTable_ || id != empreinteId_) return;
    apres_ = empreinte_.Relire(main_.MyConnection());
    adopter_ = true;
}

// Joins a transaction already under way, whose owner then decides on the commit, or opens one for
// this work alone. This lets the Ajouter methods serve both a document being saved and an isolated
// creation.
bool TdmReferences::DansTransaction(const std::function<bool()>& travail) {
    if (main_.InTransaction()) return travail();
    return EnTransaction(travail);
}

void TdmReferences::Rafraichir() { main_.RafraichirInstantane(); }

// ---- lists ----

bool TdmReferences::Locate(db::Query& liste, const QString& colonneId, std::int64_t id) {
    // A closed list or a negative id, the mark for no element, answers false without a search.
    if (!liste.Active() || id < 0) return false;
    return liste.Locate(colonneId, Value(QString::number(id)));
}

// Moves to a row whose column starts with the typed text, whatever the case: "vi" reaches "Vie
// scolaire". Empty text is refused first, because it is the start of every value.
bool TdmReferences::Atteindre(db::Query& liste, const QString& colonne, const QString& debut) {
    if (!liste.Active() || debut.isEmpty()) return false;
    return liste.Locate(colonne, Value(debut), db::loCaseInsensitive | db::loPartialKey);
}

bool TdmReferences::BudgetInitialExiste() { return MainServices(main_, session_).ExisteBudgetInitial(); }

void TdmReferences::OuvrirComptes(int selection) {
    QString filtre;
    // Without an initial budget the revenue accounts are left out. IFNULL matters: for an account
    // with no use, a bare comparison would give NULL, and NOT NULL would drop the row although it
    // is not a revenue account.
    if (!BudgetInitialExiste()) filtre += QStringLiteral(" and not (IFNULL(CR.UTILISATION, '') = 'R')");
    // An account with no use set appears neither in 1 nor in 2, as it equals neither letter; it
    // shows in the full list, and in 3 when it is a capital account. When there is no initial
    // budget, selection 2 asks for 'R' and excludes 'R' at once, so the list is empty.
    switch (selection) {
        case 1: filtre += QStringLiteral(" and CR.UTILISATION = 'D' and CR.OPERATION_EN_CAPITAL = 'N'"); break;
        case 2: filtre += QStringLiteral(" and CR.UTILISATION = 'R' and CR.OPERATION_EN_CAPITAL = 'N'"); break;
        case 3: filtre += QStringLiteral(" and CR.OPERATION_EN_CAPITAL = 'O'"); break;
        default: break;
    }
    const QString colonnes = QStringLiteral(
        "CR.COMPTE_REFERENCE_ID, CR.NUMERO, CR.LIBELLE, CR.UTILISATION, CR.OPERATION_EN_CAPITAL, CR.ATTENUATION, ");
    QueryComptes.Close();
    // The first half takes the reference accounts this establishment has not opened and gives them
    // COMPTE_ID -1; the second takes those it has, with their real COMPTE_ID. The same filter ends
    // both halves, which is why the second has "Where 1 = 1" for the " and ..." to follow. "Order
    // By 2" sorts the whole union on its second column, NUMERO, so that column must keep its place
    // in `colonnes`.
    QueryComptes.SetSQL(QStringLiteral("Select Distinct ") + colonnes +
                        QStringLiteral("-1 AS COMPTE_ID From COMPTES_REFERENCES CR Left Join COMPTES C On "
                                       "CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID and C.ETABLISSEMENT_ID = :e1 "
                                       "Where C.COMPTE_ID is null") +
                        filtre + QStringLiteral(" Union Select Distinct ") + colonnes +
                        QStringLiteral("C.COMPTE_ID From COMPTES_REFERENCES CR Join COMPTES C On "
                                       "CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID and C.ETABLISSEMENT_ID = :e2 "
                                       "Where 1 = 1") +
                        filtre + QStringLiteral(" Order By 2"));
    db::Bind(QueryComptes, {{QStringLiteral("e1"), Value(Etablissement())}, {QStringLiteral("e2"), Value(Etablissement())}});
    // The handlers change what the list displays, and the printed list meets these texts too:
    // reference_reports.cpp therefore recognises both "O" and "Oui".
    QueryComptes.SetDisplayHandler(QStringLiteral("UTILISATION"), &MainServices::UtilisationGetText);
    QueryComptes.SetDisplayHandler(QStringLiteral("OPERATION_EN_CAPITAL"), ouiNon);
    QueryComptes.SetDisplayHandler(QStringLiteral("ATTENUATION"), ouiNon);
    QueryComptes.Open();
}

// Types 1, 2 and 3 keep one kind of service; any other value adds no condition and lists them all,
// grouped by type and then sorted by code.
void TdmReferences::OuvrirServicesRef(int type) {
    QString sql = QStringLiteral(
        "select SERVICE_REFERENCE_ID, CODE, LIBELLE, PREDEFINI, TYPE_SERVICE, ETABLISSEMENT_ID, STOCK "
        "from SERVICES_REFERENCES where ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
    if (type == 1) sql += QStringLiteral(" and TYPE_SERVICE = 'G'");
    if (type == 2) sql += QStringLiteral(" and TYPE_SERVICE = 'S'");
    if (type == 3) sql += QStringLiteral(" and TYPE_SERVICE = 'Z'");
    QueryServicesRef.Close();
    QueryServicesRef.SetSQL(sql + QStringLiteral(" Order by TYPE_SERVICE, CODE"));
    db::Bind(QueryServicesRef, {{QStringLiteral("ETABLISSEMENT_ID"), Value(Etablissement())}});
    QueryServicesRef.SetDisplayHandler(QStringLiteral("TYPE_SERVICE"), &MainServices::TypeServiceGetText);
    QueryServicesRef.Open();
}

// The SQL was fixed in the constructor, so reopening only binds the establishment again and
// rereads the rows.
void TdmReferences::OuvrirDomaines() {
    QueryDomaines.Close();
    db::Bind(QueryDomaines, {{QStringLiteral("ETABLISSEMENT_ID"), Value(Etablissement())}});
    QueryDomaines.Open();
}

// TYPE_CODE is the first character of the code, selected as a column of its own so that a display
// handler can turn it into text while CODE stays as stored.
void TdmReferences::OuvrirActivites(int type) {
    QString sql = QStringLiteral(
        "select ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, SUBDIVISION, PREDEFINI, UTILISATION, "
        "SUBSTRING(CODE,1,1) as TYPE_CODE from ACTIVITES where ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
    // The type is one more than the leading digit: type 2 gives LIKE '1%'. In the pattern only
    // "%1" is replaced by arg; the "%" after it stays as the SQL wildcard.
    if (type >= 1 && type <= 3) sql += QStringLiteral(" and CODE LIKE '%1%'").arg(type - 1);
    QueryActivites.Close();
    QueryActivites.SetSQL(sql + QStringLiteral(" Order by CODE"));
    db::Bind(QueryActivites, {{QStringLiteral("ETABLISSEMENT_ID"), Value(Etablissement())}});
    QueryActivites.SetDisplayHandler(QStringLiteral("TYPE_CODE"), &MainServices::CRFinancierGetText);
    QueryActivites.Open();
}

void TdmReferences::OuvrirProcAchats() {
    QueryProcAchat.Close();
    db::Bind(QueryProcAchat, {{QStringLiteral("ETABLISSEMENT_ID"), Value(Etablissement())}});
    QueryProcAchat.Open();
}

// ---- shared reads ----

int TdmReferences::compter(const QString& sql, const NamedValues& valeurs, const QString& logTexte,
                           const QString& logDetail) {
    // Shared by the Nb checks, which must not throw into a dialog: a failed query is logged and
    // answered by -1. A caller has to tell -1 (not known) from 0 (no conflict).
    try {
        return static_cast<int>(db::ScalarInteger(main_.MyConnection(), sql, valeurs));
    } catch (const std::exception&) {
        logInfo(logTexte, logDetail);
        return -1;
    }
}

TReferenceLue TdmReferences::lire(const QString& sql, std::int64_t id, const QString& logTexte,
                                  const QString& logDetail) {
    // Reads an element by position, so the SQL must select the code first and the label second. A
    // missing row is logged and returned with `existe` unset; a failing query, unlike in compter,
    // throws.
    TReferenceLue r;
    auto q = db::OpenStatement(main_.MyConnection(), sql, {{QStringLiteral("id"), Value(id)}});
    if (q->IsEmpty()) {
        main_.ServerLogClient().AddMsgError(logTexte, logDetail);
        return r;
    }
    r.existe = true;
    r.code = q->Fields(0).AsString();
    r.libelle = q->Fields(1).AsString();
    return r;
}

// ---- reference accounts ----

TCompteLu TdmReferences::SelectCompte(std::int64_t id) {
    // Read both to fill the dialog and, in ModifieCompte, to learn the stored values before the
    // UPDATE.
    TCompteLu c;
    auto q = db::OpenStatement(main_.MyConnection(),
                               QStringLiteral("SELECT LIBELLE, UTILISATION, OPERATION_EN_CAPITAL, ATTENUATION "
                                              "FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = :id"),
                               {{QStringLiteral("id"), Value(id)}});
    if (q->IsEmpty()) {
        main_.ServerLogClient().AddMsgError(
            QStringLiteral("PILVO : le compte n°\"%1\" est introuvable !").arg(id), QStringLiteral("TdmReferences.SelectCompte"));
        return c;
    }
    c.existe = true;
    c.libelle = q->Fields(0).AsString();
    // The flags become single upper-case characters, with a blank for an empty value, so they can
    // be compared directly with what drapeau makes of the dialog's choices.
    c.utilisation = drapeau(q->Fields(1).AsString());
    c.capital = drapeau(q->Fields(2).AsString());
    c.attenuation = drapeau(q->Fields(3).AsString());
    return c;
}

// The fingerprint is taken before the values are read: should the row change between the two, the
// later check refuses the save, instead of accepting one based on values the user never saw.
TCompteLu TdmReferences::EditeCompte(std::int64_t id) {
    retenir(QStringLiteral("COMPTES_REFERENCES"), QStringLiteral("COMPTE_REFERENCE_ID"), id);
    return SelectCompte(id);
}

// The new account belongs to no establishment: the row carries no ETABLISSEMENT_ID, and the link
// is made by COMPTES. RESERVE is always 'N' here.
void TdmReferences::InsereCompte(std::int64_t id, const QString& numero, const QString& libelle, QChar utilisation,
                                 QChar capital, QChar attenuation) {
    // An unset use is stored as a null Value rather than as an empty string; the list and the
    // print then treat it as both expenditure and revenue. The two other flags are stored as an
    // empty string when blank.
    const QString u = texte(utilisation);
    db::Run(main_.MyConnection(),
            QStringLiteral("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, "
                           "OPERATION_EN_CAPITAL, ATTENUATION, RESERVE) VALUES (:id, :numero, :libelle, :utilisation, "
                           ":capital, :attenuation, 'N')"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("numero"), Value(numero.trimmed())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("utilisation"), u.isEmpty() ? Value() : Value(u)},
             {QStringLiteral("capital"), Value(texte(capital))},
             {QStringLiteral("attenuation"), Value(texte(attenuation))}});
}

// The label, use and capital flag are compared with the stored row only for an account in use; an
// unused one may change freely. NUMERO is not among the updated columns, so an account keeps its
// number for life.
void TdmReferences::ModifieCompte(std::int64_t id, const QString& libelle, QChar utilisation, QChar capital,
                                  QChar attenuation) {
    verifier(QStringLiteral("COMPTES_REFERENCES"), id);
    // The dialog's flags go through texte and drapeau before the comparison, to take the same form
    // as the stored ones: an unset character gives "", then a blank, which equals the blank read
    // from an empty column. Without this an untouched empty use would count as a change.
    const TCompteLu avant = SelectCompte(id);
    // The row can have been deleted in the meantime; the UPDATE would then match nothing, so the
    // user is told to refresh instead.
    if (!avant.existe)
        throw EDBMAJImpossible(QStringLiteral("Le compte a été modifié par un autre utilisateur.\rPensez à rafraîchir les données."));
    // A used account keeps its label, use and capital flag: only the reduction flag may change.
    if (UtiliseCompte(id) && (avant.libelle != libelle.trimmed() || avant.utilisation != drapeau(texte(utilisation)) ||
                              avant.capital != drapeau(texte(capital))))
        throw EReferenceUtilisee(QStringLiteral("Le compte est utilisé : seul l'indicateur de rabais peut être modifié"));
    const QString u = texte(utilisation);
    db::Run(main_.MyConnection(),
            QStringLiteral("UPDATE COMPTES_REFERENCES SET LIBELLE = :libelle, UTILISATION = :utilisation, "
                           "OPERATION_EN_CAPITAL = :capital, ATTENUATION = :attenuation WHERE COMPTE_REFERENCE_ID = :id"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("utilisation"), u.isEmpty() ? Value() : Value(u)},
             {QStringLiteral("capital"), Value(texte(capital))},
             {QStringLiteral("attenuation"), Value(texte(attenuation))}});
    // Has to follow the UPDATE, or the old values would be kept as the new fingerprint.
    relire(QStringLiteral("COMPTES_REFERENCES"), id);
}

// Refused as soon as an account of any establishment is attached, even with no line charged to it.
// This is stricter than UtiliseCompte, which looks for such lines in this establishment only. FOR
// UPDATE holds the row that was found until the transaction ends.
void TdmReferences::SupprimeCompte(std::int64_t id) {
    if (db::Exists(main_.MyConnection(),
                   QStringLiteral("SELECT 1 FROM COMPTES WHERE COMPTE_REFERENCE_ID = :id LIMIT 1 FOR UPDATE"),
                   {{QStringLiteral("id"), Value(id)}}))
        throw EReferenceUtilisee(QStringLiteral("Le compte ne peut être supprimé car il est utilisé"));
    db::Run(main_.MyConnection(), QStringLiteral("DELETE FROM COMPTES_REFERENCES WHERE COMPTE_REFERENCE_ID = :id"),
            {{QStringLiteral("id"), Value(id)}});
}

// In use means that a line of IMPUTATIONS points to this establishment's account for the
// reference. A negative id, as for a reference not yet created, is never in use.
bool TdmReferences::UtiliseCompte(std::int64_t id) {
    if (id < 0) return false;
    return db::Exists(main_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                     "WHERE C.COMPTE_REFERENCE_ID = :id AND C.ETABLISSEMENT_ID = :e LIMIT 1"),
                      {{QStringLiteral("id"), Value(id)}, {QStringLiteral("e"), Value(Etablissement())}});
}

// ---- reference services ----

void TdmReferences::verrouillerEtablissement() {
    // The establishment's row is held until the transaction ends: a second writer waits here, then sees
    // what the first one committed.
    db::Exists(main_.MyConnection(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
               {{QStringLiteral("e"), Value(Etablissement())}});
}

// Throws when another service of the establishment has the trimmed code. The service's own id is
// left out, so saving it with its code unchanged is not a conflict; on insertion the new id
// matches no row and excludes nothing.
void TdmReferences::codeServiceLibre(std::int64_t id, const QString& code) {
    // The lock comes before the search, so that two users adding the same code go through this
    // test one after the other.
    verrouillerEtablissement();
    if (db::Exists(main_.MyConnection(),
                   QStringLiteral("SELECT 1 FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :e AND CODE = :code "
                                  "AND SERVICE_REFERENCE_ID <> :id LIMIT 1"),
                   {{QStringLiteral("e"), Value(Etablissement())},
                    {QStringLiteral("code"), Value(code.trimmed())},
                    {QStringLiteral("id"), Value(id)}}))
        throw EReferenceExistante(QStringLiteral("Le service \"%1\" existe déjà").arg(code.trimmed()));
}

// The dialog's uniqueness check ran outside this write, so the code is tested again here, under
// the establishment's lock.
void TdmReferences::InsereServiceRef(std::int64_t id, const QString& code, const QString& predefini,
                                     const QString& type, const QString& libelle, const QString& stock) {
    codeServiceLibre(id, code);
    db::Run(main_.MyConnection(),
            QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, CODE, PREDEFINI, TYPE_SERVICE, "
                           "ETABLISSEMENT_ID, LIBELLE, STOCK) VALUES (:id, :code, :predefini, :type, :e, :libelle, :stock)"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("code"), Value(code.trimmed())},
             {QStringLiteral("predefini"), Value(predefini)},
             {QStringLiteral("type"), Value(type)},
             {QStringLiteral("e"), Value(Etablissement())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("stock"), Value(stock)}});
}

// The order counts: first the change by another user, then the use, then the code. A user with an
// outdated dialog is thus told to refresh rather than that the service is in use. The type and the
// stock flag are not touched.
void TdmReferences::ModifieServiceRef(std::int64_t id, const QString& code, const QString& libelle) {
    verifier(QStringLiteral("SERVICES_REFERENCES"), id);
    if (UtiliseServiceRef(id)) throw EReferenceUtilisee(QStringLiteral("Le service est utilisé"));
    codeServiceLibre(id, code);
    db::Run(main_.MyConnection(),
            QStringLiteral("UPDATE SERVICES_REFERENCES SET CODE = :code, LIBELLE = :libelle "
                           "WHERE SERVICE_REFERENCE_ID = :id AND ETABLISSEMENT_ID = :e"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("code"), Value(code.trimmed())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("e"), Value(Etablissement())}});
    relire(QStringLiteral("SERVICES_REFERENCES"), id);
}

// The condition on the establishment keeps an id of another one from being deleted.
void TdmReferences::SupprimeServiceRef(std::int64_t id) {
    if (UtiliseServiceRef(id)) throw EReferenceUtilisee(QStringLiteral("Le service est utilisé"));
    db::Run(main_.MyConnection(),
            QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = :id AND ETABLISSEMENT_ID = :e"),
            {{QStringLiteral("id"), Value(id)}, {QStringLiteral("e"), Value(Etablissement())}});
}

// IMPUTATIONS points to SERVICES, not to the reference, so the search goes through the services
// made from it. It has no condition on the establishment, and id 0 is answered without a query.
bool TdmReferences::UtiliseServiceRef(std::int64_t id) {
    if (id == 0) return false;
    return db::Exists(main_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                     "WHERE S.SERVICE_REFERENCE_ID = :id LIMIT 1"),
                      {{QStringLiteral("id"), Value(id)}});
}

// Fingerprint first, values next, in the same order and for the same reason as EditeCompte.
TReferenceLue TdmReferences::EditeServiceRef(std::int64_t id) {
    retenir(QStringLiteral("SERVICES_REFERENCES"), QStringLiteral("SERVICE_REFERENCE_ID"), id);
    return lire(QStringLiteral("SELECT CODE, LIBELLE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = :id"), id,
                QStringLiteral("PILVO : le service n°\"%1\" est introuvable !").arg(id),
                QStringLiteral("TdmReferences.EditeServiceRef"));
}

// Counts every service with this code, the edited one included: during a modification it makes
// sense only once the code differs from the one received.
int TdmReferences::NbCodeServiceRef(const QString& code) {
    return compter(QStringLiteral("SELECT COUNT(*) FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :e AND CODE = :code"),
                   {{QStringLiteral("e"), Value(Etablissement())}, {QStringLiteral("code"), Value(code)}},
                   QStringLiteral("PILVO : Impossible de contrôler l'unicité du code du service : ") + code,
                   QStringLiteral("Contrôle du service"));
}

// Counts the predefined services whose whole code begins the given one. With a predefined "AB",
// the code "AB12" is cut to its first 2 characters, "AB", and matches, while "A" does not.
// `idExclu` leaves one service out of the count, and -1 leaves out none.
int TdmReferences::NbRacineCodeServiceRef(std::int64_t idExclu, const QString& code) {
    return compter(QStringLiteral("SELECT COUNT(*) FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :e "
                                  "AND PREDEFINI = 'O' AND (:exclu = -1 OR SERVICE_REFERENCE_ID <> :exclu) "
                                  "AND TRIM(CODE) = LEFT(:code, CHAR_LENGTH(TRIM(CODE)))"),
                   {{QStringLiteral("e"), Value(Etablissement())},
                    {QStringLiteral("exclu"), Value(idExclu)},
                    {QStringLiteral("code"), Value(code)}},
                   QStringLiteral("PILVO : Impossible de contrôler la racine du code du service : ") + code,
                   QStringLiteral("Contrôle du service"));
}

// ---- domains ----

void TdmReferences::CreerDomaine(std::int64_t id, const QString& code, const QString& libelle,
                                 const QString& predefini) {
    // Neither the code nor the label is tested here; AjouterDomaineSaisi tests the label before it
    // calls this.
    db::Run(main_.MyConnection(),
            // A domain the user creates is reserved to no kind of line: the budget-line picker offers it
            // at once (only the reference data's predefined domains carry a reservation).
            QStringLiteral("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI, RESERVE) "
                           "VALUES (:id, :e, :code, :libelle, :predefini, 'N')"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("e"), Value(Etablissement())},
             {QStringLiteral("code"), Value(code.trimmed())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("predefini"), Value(predefini)}});
}

// Checks in turn that the row is still the one loaded, that no line uses it and that a new label
// is free, then writes.
void TdmReferences::ModifieDomaine(std::int64_t id, const QString& code, const QString& libelle) {
    verifier(QStringLiteral("DOMAINES"), id);
    if (utiliseSousVerrou(QStringLiteral("DOMAINE_ID"), id))
        throw EReferenceUtilisee(QStringLiteral("Le domaine est utilisé"));
    // The stored label is read again because the method receives only the new one.
    const QString avant = db::ScalarString(main_.MyConnection(),
                                           QStringLiteral("SELECT LIBELLE FROM DOMAINES WHERE DOMAINE_ID = :id"),
                                           {{QStringLiteral("id"), Value(id)}});
    // The label is tested only when it really changes, apart from blanks at the ends. A domain
    // whose label already has a double can thus still get a new code.
    if (avant.trimmed() != libelle.trimmed()) libelleDomaineLibre(id, libelle);
    // PREDEFINI = 'N' belongs to the condition, so a predefined domain is left as it is even when
    // its id is passed.
    db::Run(main_.MyConnection(),
            QStringLiteral("UPDATE DOMAINES SET CODE = :code, LIBELLE = :libelle WHERE DOMAINE_ID = :id "
                           "AND ETABLISSEMENT_ID = :e AND PREDEFINI = 'N'"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("code"), Value(code.trimmed())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("e"), Value(Etablissement())}});
    relire(QStringLiteral("DOMAINES"), id);
}

// The use is tested with a locking read just before the DELETE, in the same transaction, and a
// predefined domain does not match the DELETE.
void TdmReferences::SupprimeDomaine(std::int64_t id) {
    if (utiliseSousVerrou(QStringLiteral("DOMAINE_ID"), id))
        throw EReferenceUtilisee(QStringLiteral("Le domaine est utilisé"));
    db::Run(main_.MyConnection(),
            QStringLiteral("DELETE FROM DOMAINES WHERE DOMAINE_ID = :id AND ETABLISSEMENT_ID = :e AND PREDEFINI = 'N'"),
            {{QStringLiteral("id"), Value(id)}, {QStringLiteral("e"), Value(Etablissement())}});
}

// A type of its own, so that a caller can tell a duplicate label from other key violations and
// send the user back to that field.
ELibelleExistant::ELibelleExistant()
    : EDBKeyViolation(QStringLiteral("Le libellé que vous avez saisi est déjà existant")) {}

// Case-blind: both sides are upper-cased, so "Vie scolaire" conflicts with "VIE SCOLAIRE". Leaving
// out the domain's own id allows a label to change only in case.
void TdmReferences::libelleDomaineLibre(std::int64_t id, const QString& libelle) {
    verrouillerEtablissement();
    // A locking read sees the latest committed rows rather than the transaction's snapshot, which
    // may date from before the wait on the establishment's row.
    if (db::Exists(main_.MyConnection(),
                   QStringLiteral("SELECT 1 FROM DOMAINES WHERE ETABLISSEMENT_ID = :e AND UPPER(LIBELLE) = :libelle "
                                  "AND DOMAINE_ID <> :id LIMIT 1 LOCK IN SHARE MODE"),
                   {{QStringLiteral("e"), Value(Etablissement())},
                    {QStringLiteral("libelle"), Value(libelle.trimmed().toUpper())},
                    {QStringLiteral("id"), Value(id)}}))
        throw ELibelleExistant();
}

// The variant for writes: the locking read sees lines committed after the transaction's snapshot
// was taken, and holds the one it finds until the end. `colonne` goes into the SQL text, so it
// must be a literal such as DOMAINE_ID.
bool TdmReferences::utiliseSousVerrou(const QString& colonne, std::int64_t id) {
    if (id == 0) return false;
    return db::Exists(main_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM IMPUTATIONS WHERE ") + colonne +
                          QStringLiteral(" = :id LIMIT 1 LOCK IN SHARE MODE"),
                      {{QStringLiteral("id"), Value(id)}});
}

// A plain read without a lock, whose answer may be out of date a moment later; ModifieDomaine and
// SupprimeDomaine rely on utiliseSousVerrou instead.
bool TdmReferences::UtiliseDomaine(std::int64_t id) {
    if (id == 0) return false;
    return db::Exists(main_.MyConnection(), QStringLiteral("SELECT 1 FROM IMPUTATIONS WHERE DOMAINE_ID = :id LIMIT 1"),
                      {{QStringLiteral("id"), Value(id)}});
}

// Replaces the fingerprint held before, whichever table it came from, then reads the code and the
// label.
TReferenceLue TdmReferences::EditeDomaine(std::int64_t id) {
    retenir(QStringLiteral("DOMAINES"), QStringLiteral("DOMAINE_ID"), id);
    return lire(QStringLiteral("SELECT CODE, LIBELLE FROM DOMAINES WHERE DOMAINE_ID = :id"), id,
                QStringLiteral("PILVO : le domaine n°\"%1\" est introuvable !").arg(id),
                QStringLiteral("TdmReferences.EditeDomaine"));
}

// An exact match on the code as passed, without trimming. The answer is -1 when the count could
// not be made.
int TdmReferences::NbCodeDomaine(const QString& code) {
    return compter(QStringLiteral("SELECT COUNT(*) FROM DOMAINES WHERE ETABLISSEMENT_ID = :e AND CODE = :code"),
                   {{QStringLiteral("e"), Value(Etablissement())}, {QStringLiteral("code"), Value(code)}},
                   QStringLiteral("PILVO : Impossible de contrôler l'unicité du code du domaine : ") + code,
                   QStringLiteral("Contrôle du domaine"));
}

// The same prefix rule as for services: the length compared is that of each predefined code, so
// roots of different lengths can live side by side.
int TdmReferences::NbRacineCodeDomaine(std::int64_t idExclu, const QString& code) {
    return compter(QStringLiteral("SELECT COUNT(*) FROM DOMAINES WHERE ETABLISSEMENT_ID = :e AND PREDEFINI = 'O' "
                                  "AND (:exclu = -1 OR DOMAINE_ID <> :exclu) "
                                  "AND TRIM(CODE) = LEFT(:code, CHAR_LENGTH(TRIM(CODE)))"),
                   {{QStringLiteral("e"), Value(Etablissement())},
                    {QStringLiteral("exclu"), Value(idExclu)},
                    {QStringLiteral("code"), Value(code)}},
                   QStringLiteral("PILVO : Impossible de contrôler la racine du code du domaine : ") + code,
                   QStringLiteral("Contrôle du domaine"));
}

// The case is removed on both sides, by UPPER in the database and toUpper here. The edited domain
// counts itself if it already has this label.
int TdmReferences::NbLibelleDomaine(const QString& libelle) {
    return compter(QStringLiteral("SELECT COUNT(*) FROM DOMAINES WHERE ETABLISSEMENT_ID = :e AND UPPER(LIBELLE) = :libelle"),
                   {{QStringLiteral("e"), Value(Etablissement())}, {QStringLiteral("libelle"), Value(libelle.toUpper())}},
                   QStringLiteral("PILVO : Impossible de contrôler l'unicité du libellé du domaine : ") + libelle,
                   QStringLiteral("Contrôle du domaine"));
}

// ---- activities ----

void TdmReferences::CreerActivite(std::int64_t id, const QString& code, const QString& libelle,
                                  const QString& subdivision, const QString& predefini, const QString& utilisation) {
    // Trimmed once for both uses, the root search and the stored code: a leading blank would shift
    // the five characters of the root.
    const QString c = code.trimmed();
    // An activity the user creates is reserved to nothing, as a created domain is; a subdivision takes
    // its root's reservation and section.
    Value reserve(QStringLiteral("N")), section;
    // The letter is accepted in either case here and again at the INSERT, which stores only "O" or
    // "N".
    if (subdivision.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0) {
        // A subdivision starts with no reservation instead of 'N'; it stays null when the root is
        // not found or has none itself.
        reserve = Value();
        // The root is the activity whose whole code equals the first five characters: "0CAP-X1"
        // looks for "0CAP-". It must belong to the same establishment.
        auto racine = db::OpenStatement(main_.MyConnection(),
                                        QStringLiteral("SELECT RESERVE, SECTION FROM ACTIVITES WHERE CODE = :racine "
                                                       "AND ETABLISSEMENT_ID = :e"),
                                        {{QStringLiteral("racine"), Value(c.left(5))},
                                         {QStringLiteral("e"), Value(Etablissement())}});
        // Null fields are passed over so that they stay null in the new row instead of being
        // copied as empty strings.
        if (!racine->IsEmpty()) {
            if (!racine->Fields(0).IsNull()) reserve = Value(racine->Fields(0).AsString());
            if (!racine->Fields(1).IsNull()) section = Value(racine->Fields(1).AsString());
        }
    }
    db::Run(main_.MyConnection(),
            QStringLiteral("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, SUBDIVISION, PREDEFINI, "
                           "UTILISATION, RESERVE, SECTION) VALUES (:id, :e, :code, :libelle, :subdivision, :predefini, "
                           ":utilisation, :reserve, :section)"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("e"), Value(Etablissement())},
             {QStringLiteral("code"), Value(c)},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("subdivision"), Value(subdivision.toUpper() == QLatin1String("O") ? QStringLiteral("O")
                                                                                               : QStringLiteral("N"))},
             {QStringLiteral("predefini"), Value(predefini)},
             {QStringLiteral("utilisation"), utilisation.isEmpty() ? Value() : Value(utilisation)},
             {QStringLiteral("reserve"), reserve},
             {QStringLiteral("section"), section}});
}

// The use is tested under lock because a document may be charged to the activity while its dialog
// is open. A predefined activity does not match the UPDATE, and the subdivision flag and the use
// keep their values.
void TdmReferences::ModifieActivite(std::int64_t id, const QString& code, const QString& libelle) {
    verifier(QStringLiteral("ACTIVITES"), id);
    if (utiliseSousVerrou(QStringLiteral("ACTIVITE_ID"), id))
        throw EReferenceUtilisee(QStringLiteral("L'activité est utilisée"));
    db::Run(main_.MyConnection(),
            QStringLiteral("UPDATE ACTIVITES SET CODE = :code, LIBELLE = :libelle WHERE ACTIVITE_ID = :id "
                           "AND ETABLISSEMENT_ID = :e AND PREDEFINI = 'N'"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("code"), Value(code.trimmed())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("e"), Value(Etablissement())}});
    relire(QStringLiteral("ACTIVITES"), id);
}

// Two separate barriers: an activity in use throws, while a predefined one simply does not match
// the DELETE.
void TdmReferences::SupprimeActivite(std::int64_t id) {
    if (utiliseSousVerrou(QStringLiteral("ACTIVITE_ID"), id))
        throw EReferenceUtilisee(QStringLiteral("L'activité est utilisée"));
    db::Run(main_.MyConnection(),
            QStringLiteral("DELETE FROM ACTIVITES WHERE ACTIVITE_ID = :id AND ETABLISSEMENT_ID = :e AND PREDEFINI = 'N'"),
            {{QStringLiteral("id"), Value(id)}, {QStringLiteral("e"), Value(Etablissement())}});
}

// For information only, without a lock; id 0 means no activity and is never in use.
bool TdmReferences::UtiliseActivite(std::int64_t id) {
    if (id == 0) return false;
    return db::Exists(main_.MyConnection(), QStringLiteral("SELECT 1 FROM IMPUTATIONS WHERE ACTIVITE_ID = :id LIMIT 1"),
                      {{QStringLiteral("id"), Value(id)}});
}

// The fingerprint kept here is the one ModifieActivite will ask for under the same table name.
TReferenceLue TdmReferences::EditeActivite(std::int64_t id) {
    retenir(QStringLiteral("ACTIVITES"), QStringLiteral("ACTIVITE_ID"), id);
    return lire(QStringLiteral("SELECT CODE, LIBELLE FROM ACTIVITES WHERE ACTIVITE_ID = :id"), id,
                QStringLiteral("PILVO : l'activité n°\"%1\" est introuvable !").arg(id),
                QStringLiteral("TdmReferences.EditeActivite"));
}

int TdmReferences::NbCodeActivite(const QString& code) {
    return compter(QStringLiteral("SELECT COUNT(*) FROM ACTIVITES WHERE ETABLISSEMENT_ID = :e AND CODE = :code"),
                   {{QStringLiteral("e"), Value(Etablissement())}, {QStringLiteral("code"), Value(code)}},
                   QStringLiteral("PILVO : Impossible de contrôler l'unicité du code de l'activité : ") + code,
                   QStringLiteral("Contrôle de l'activité"));
}

// Unlike services and domains, the root has a fixed length of five characters: "0CAP-X1" matches
// every predefined activity whose code starts with "0CAP-", however long that code is.
int TdmReferences::NbRacineCodeActivite(std::int64_t idExclu, const QString& code) {
    return compter(QStringLiteral("SELECT COUNT(*) FROM ACTIVITES WHERE ETABLISSEMENT_ID = :e AND PREDEFINI = 'O' "
                                  "AND (:exclu = -1 OR ACTIVITE_ID <> :exclu) AND LEFT(CODE, 5) = LEFT(:code, 5)"),
                   {{QStringLiteral("e"), Value(Etablissement())},
                    {QStringLiteral("exclu"), Value(idExclu)},
                    {QStringLiteral("code"), Value(code)}},
                   QStringLiteral("PILVO : Impossible de contrôler la racine du code d'activité : ") + code,
                   QStringLiteral("Contrôle de l'activité"));
}

// Finds a predefined activity with the same first five characters and hands over its UTILISATION.
// On false `utilisation` is left untouched, so the caller's value stands.
bool TdmReferences::GetActiviteRacine(const QString& code, QString& utilisation) {
    // A code shorter than five characters cannot contain a whole root, so the database is not
    // asked.
    if (code.size() < 5) return false;
    auto q = db::OpenStatement(main_.MyConnection(),
                               QStringLiteral("SELECT UTILISATION FROM ACTIVITES WHERE ETABLISSEMENT_ID = :e "
                                              "AND PREDEFINI = 'O' AND LEFT(CODE, 5) = LEFT(:code, 5) LIMIT 1"),
                               {{QStringLiteral("e"), Value(Etablissement())}, {QStringLiteral("code"), Value(code)}});
    if (q->IsEmpty()) return false;
    utilisation = q->Fields(0).AsString();
    return true;
}

// ---- creations on the fly ----

std::int64_t TdmReferences::AjouterDomaine(const QString& code, const QString& libelle) {
    // The id is drawn inside the transaction and returned to the caller, so that a document can
    // refer to the new domain at once. The label is not tested here, and an exception from the
    // creation passes through to the caller.
    std::int64_t id = -1;
    DansTransaction([&] {
        id = NouvelId();
        CreerDomaine(id, code, libelle, QStringLiteral("N"));
        return true;
    });
    return id;
}

// Same as AjouterDomaine, with the label tested first; a label already present throws
// ELibelleExistant before an id is drawn.
std::int64_t TdmReferences::AjouterDomaineSaisi(const QString& code, const QString& libelle) {
    std::int64_t id = -1;
    DansTransaction([&] {
        // There is no row to leave out yet, hence -1. The lock taken by this call lasts to the end
        // of the transaction, so another user's test waits until this domain is committed.
        libelleDomaineLibre(-1, libelle);
        id = NouvelId();
        CreerDomaine(id, code, libelle, QStringLiteral("N"));
        return true;
    });
    return id;
}

// The activity is created as not predefined, which is what lets ModifieActivite and
// SupprimeActivite act on it later.
std::int64_t TdmReferences::AjouterActivite(const QString& code, const QString& libelle, const QString& subdivision,
                                            const QString& utilisation) {
    std::int64_t id = -1;
    DansTransaction([&] {
        id = NouvelId();
        CreerActivite(id, code, libelle, subdivision, QStringLiteral("N"), utilisation);
        return true;
    });
    return id;
}

// ---- purchase procedures ----

void TdmReferences::CreerProcAchat(std::int64_t id, const QString& code, const QString& libelle,
                                   const QString& predefini) {
    // A second creator waits here and then counts the procedure the first one added.
    verrouillerEtablissement();
    // The limit covers all the procedures of the establishment, predefined ones included. With the
    // maximum already reached the creation throws and nothing is inserted.
    if (NbProcAchats() >= kMaxProceduresAchats) throw EProceduresCompletes();
    db::Run(main_.MyConnection(),
            QStringLiteral("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, "
                           "PREDEFINI) VALUES (:id, :e, :code, :libelle, :predefini)"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("e"), Value(Etablissement())},
             {QStringLiteral("code"), Value(code.trimmed())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("predefini"), Value(predefini)}});
}

// Follows the sequence of the other Modifie methods; the value called code here is written to
// LIBELLE_ABREGE.
void TdmReferences::ModifieProcAchat(std::int64_t id, const QString& code, const QString& libelle) {
    verifier(QStringLiteral("PROCEDURES_ACHATS"), id);
    if (UtiliseProcAchat(id)) throw EReferenceUtilisee(QStringLiteral("La procédure d'achat est utilisée"));
    db::Run(main_.MyConnection(),
            QStringLiteral("UPDATE PROCEDURES_ACHATS SET LIBELLE_ABREGE = :code, LIBELLE = :libelle "
                           "WHERE PROCEDURE_ACHAT_ID = :id AND ETABLISSEMENT_ID = :e AND PREDEFINI = 'N'"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("code"), Value(code.trimmed())},
             {QStringLiteral("libelle"), Value(libelle.trimmed())},
             {QStringLiteral("e"), Value(Etablissement())}});
    relire(QStringLiteral("PROCEDURES_ACHATS"), id);
}

// A procedure is removed only when no nomenclature refers to it and it is not predefined.
void TdmReferences::SupprimeProcAchat(std::int64_t id) {
    if (UtiliseProcAchat(id)) throw EReferenceUtilisee(QStringLiteral("La procédure d'achat est utilisée"));
    db::Run(main_.MyConnection(),
            QStringLiteral("DELETE FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID = :id AND ETABLISSEMENT_ID = :e "
                           "AND PREDEFINI = 'N'"),
            {{QStringLiteral("id"), Value(id)}, {QStringLiteral("e"), Value(Etablissement())}});
}

// Procedures are referred to by NOMENCLATURES_MARCHES, not by IMPUTATIONS as the other references
// are.
bool TdmReferences::UtiliseProcAchat(std::int64_t id) {
    if (id == 0) return false;
    return db::Exists(main_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM NOMENCLATURES_MARCHES WHERE PROCEDURE_ACHAT_ID = :id LIMIT 1"),
                      {{QStringLiteral("id"), Value(id)}});
}

// LIBELLE_ABREGE is selected first because lire takes the first column as the code.
TReferenceLue TdmReferences::EditeProcAchat(std::int64_t id) {
    retenir(QStringLiteral("PROCEDURES_ACHATS"), QStringLiteral("PROCEDURE_ACHAT_ID"), id);
    return lire(QStringLiteral("SELECT LIBELLE_ABREGE, LIBELLE FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID = :id"), id,
                QStringLiteral("PILVO : la Procédure Achat n°\"%1\" est introuvable !").arg(id),
                QStringLiteral("TdmReferences.EditeProcAchat"));
}

// Does not go through compter: a failure must throw here, since an answer of -1 would pass the
// limit test in CreerProcAchat as if there were room.
int TdmReferences::NbProcAchats() {
    return static_cast<int>(db::ScalarInteger(main_.MyConnection(),
                                              QStringLiteral("SELECT COUNT(*) FROM PROCEDURES_ACHATS WHERE ETABLISSEMENT_ID = :e"),
                                              {{QStringLiteral("e"), Value(Etablissement())}}));
}

// Compares LIBELLE_ABREGE exactly as passed; -1 means that the count failed, not that the code is
// free.
int TdmReferences::NbCodeProcAchat(const QString& code) {
    return compter(QStringLiteral("SELECT COUNT(PROCEDURE_ACHAT_ID) FROM PROCEDURES_ACHATS PA "
                                  "WHERE PA.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND PA.LIBELLE_ABREGE = :CODE"),
                   {{QStringLiteral("ETABLISSEMENT_ID"), Value(Etablissement())}, {QStringLiteral("CODE"), Value(code)}},
                   QStringLiteral("DRAVO : Impossible de contrôler l'unicité du code de la procédure : ") + code,
                   QStringLiteral("Contrôle de la procédure"));
}

// Case-blind like the domain labels, and limited to the establishment.
int TdmReferences::NbLibelleProcAchat(const QString& libelle) {
    return compter(QStringLiteral("SELECT COUNT(PA.PROCEDURE_ACHAT_ID) FROM PROCEDURES_ACHATS PA "
                                  "WHERE PA.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND UPPER(PA.LIBELLE) = :LIBELLE"),
                   {{QStringLiteral("ETABLISSEMENT_ID"), Value(Etablissement())},
                    {QStringLiteral("LIBELLE"), Value(libelle.toUpper())}},
                   QStringLiteral("DRAVO : Impossible de contrôler l'unicité du libellé de la procédure : ") + libelle,
                   QStringLiteral("Contrôle de la procédure"));
}

// ---- restrictions ----

void TdmReferences::SupprimeRestrictions(Restriction r, std::int64_t id) {
    // Takes an element out of the restriction lists of this establishment's users, then detaches
    // the users whose list has become empty. Lists that no user of the establishment refers to are
    // not touched.
    const Famille f = famille(r);
    const QString table = QString::fromLatin1(f.table), restriction = QString::fromLatin1(f.restriction),
                  element = QString::fromLatin1(f.element);
    try {
        // One pair per list and user: a list shared by two users comes back twice. FOR UPDATE
        // holds the rows until the transaction ends, so that neither the lists nor their
        // assignment change during the work.
        auto paires = db::OpenStatement(
            main_.MyConnection(),
            QStringLiteral("SELECT P.%1, A.UTILISATEUR_ID FROM %2 P JOIN ACCEDE A ON A.%1 = P.%1 "
                           "WHERE A.ETABLISSEMENT_ID = :e AND P.%3 = :id FOR UPDATE")
                .arg(restriction, table, element),
            {{QStringLiteral("e"), Value(Etablissement())}, {QStringLiteral("id"), Value(id)}});
        // The pairs are copied first because the loop below deletes from the very table this query
        // reads.
        std::vector<std::pair<std::int64_t, std::int64_t>> liste;
        for (paires->First(); !paires->Eof(); paires->Next())
            liste.emplace_back(paires->Fields(0).AsInteger(), paires->Fields(1).AsInteger());
        // For a list shared by two users the second pass deletes nothing more, but it still counts
        // what is left, and so detaches the second user as well.
        for (const auto& [restrictionId, utilisateur] : liste) {
            db::Run(main_.MyConnection(),
                    QStringLiteral("DELETE FROM %1 WHERE %2 = :id AND %3 = :r").arg(table, element, restriction),
                    {{QStringLiteral("id"), Value(id)}, {QStringLiteral("r"), Value(restrictionId)}});
            // What is left of this user's list, read now for him: a list another user shares and that
            // still names other elements stays his restriction.
            const std::int64_t reste =
                db::ScalarInteger(main_.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :r").arg(table, restriction),
                                  {{QStringLiteral("r"), Value(restrictionId)}});
            // If list 5 names elements 10 and 11, removing 10 leaves one row and the user keeps
            // the list; if it named only 10, the count is 0 and his column is set to NULL. The
            // last condition clears it only while it still points to this list.
            if (reste == 0)
                db::Run(main_.MyConnection(),
                        QStringLiteral("UPDATE ACCEDE SET %1 = NULL WHERE ETABLISSEMENT_ID = :e AND UTILISATEUR_ID = :u "
                                       "AND %1 = :r")
                            .arg(restriction),
                        {{QStringLiteral("e"), Value(Etablissement())},
                         {QStringLiteral("u"), Value(utilisateur)},
                         {QStringLiteral("r"), Value(restrictionId)}});
        }
    } catch (const std::exception&) {
        // Logged and then thrown again, so that the caller's transaction is not committed with
        // part of the restrictions removed. The texts are read as UTF-8 because they contain
        // accents, while the table and column names are plain ASCII.
        logInfo(QString::fromUtf8(f.log) + QString::number(id), QString::fromUtf8(f.detail));
        throw;
    }
}

}  // namespace qor::pilvo::references
