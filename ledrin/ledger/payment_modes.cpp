/*
 * Keeps the table of payment modes: lists it, loads one mode for a dialog, adds, changes or
 * deletes a mode and feeds the printed form. The queries are built once by the constructor on the
 * main data module's connection, so the readers close and rebind the one they reuse. A change
 * relies on the fingerprint taken when the mode was loaded, which ModifierModePaiement has
 * verified before it writes. The writes do not commit by themselves: EnTransaction is there to
 * wrap them. Only modes whose STANDARD is 'N' and that ModeEstUtilise does not find in use can be
 * changed or deleted.
 */
#include "ledrin/ledger/payment_modes.h"

#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"

namespace qor::ledrin::ledger {

namespace {

bool dansPilvo() {
    return currentProgram().name == QLatin1String("PILVO");
}

}  // namespace

int AideListeModesPaiement() {
    return dansPilvo() ? 140 : 120;
}

int AideDetailModePaiement() {
    return dansPilvo() ? 141 : 121;
}

namespace {

// A classement of 0 means none and is bound as null, so no row is stored pointing at an identifier
// 0. The LEFT JOINs of the reads still return such a mode, with a null label.
db::Value idOrNull(int id) {
    return id == 0 ? db::Value() : db::Value(id);
}

}  // namespace

// Both refusals derive from EDBMAJImpossible, so a handler of that base catches them together,
// while a window can still tell them apart by type.
EModePaiementModifie::EModePaiementModifie()
    : EDBMAJImpossible(QStringLiteral("Le mode de paiement a été modifié par un autre utilisateur")) {}

EModePaiementUtilise::EModePaiementUtilise()
    : EDBMAJImpossible(QStringLiteral("Le mode de paiement ne peut être supprimé car il est utilisé")) {}

TdmModesPaiement::TdmModesPaiement(TdmMain& dm, const SessionContext& session)
    : qrGrilleVisu(NewQuery(QStringLiteral(
          "SELECT MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_EXTERNE, CLASSEMENT_SUR_PLACE, STANDARD "
          "FROM MODES_PAIEMENTS ORDER BY MODE_PAIEMENT_ID"))),
      qrEdition(NewQuery(QStringLiteral(
          "SELECT M.MODE_PAIEMENT_ID AS Mode_Paiement_id, M.LIBELLE AS Libelle, "
          "M.CLASSEMENT_SUR_PLACE AS classement_sur_place, P.LIBELLE AS libelleP, "
          "M.CLASSEMENT_EXTERNE AS classement_externe, E.LIBELLE AS LibelleE "
          "FROM MODES_PAIEMENTS M "
          "LEFT JOIN CLASSEMENTS_REGLEMENTS E ON E.CLASSEMENT_REGLEMENT_ID = M.CLASSEMENT_EXTERNE "
          "LEFT JOIN CLASSEMENTS_REGLEMENTS P ON P.CLASSEMENT_REGLEMENT_ID = M.CLASSEMENT_SUR_PLACE "
          "ORDER BY M.MODE_PAIEMENT_ID"))),
      qrPrint(NewQuery()),
      qrAddModePaiement(NewQuery(QStringLiteral(
          "INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE, "
          "STANDARD) VALUES (:code, :libelle, :surPlace, :externe, :standard)"))),
      qrModifyModePaiement(NewQuery(
          QStringLiteral("UPDATE MODES_PAIEMENTS SET LIBELLE = :libelle, CLASSEMENT_SUR_PLACE = :surPlace, "
                         "CLASSEMENT_EXTERNE = :externe WHERE MODE_PAIEMENT_ID = :code AND STANDARD = 'N'"))),
      qrDeleteModePaiement(NewQuery(
          QStringLiteral("DELETE FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = :code AND STANDARD = 'N'"))),
      qrCountUtilisationModePaiement(NewQuery(QStringLiteral(
          "SELECT COUNT(*) FROM ("
          "SELECT LIGNE_PAIEMENT_ID AS ID FROM LIGNES_PAIEMENTS WHERE MODE_PAIEMENT_ID = :code "
          "AND DATE_VALIDATION IS NOT NULL AND REGLEMENT_ID IS NOT NULL AND DIFFERER = 'N' AND REGLEMENT = "
          "'O' "
          "AND RIB IS NOT NULL AND RIB <> '' "
          "UNION SELECT PAIEMENT_MANUEL_ID FROM PAIEMENTS_MANUELS WHERE MODE_PAIEMENT_ID = :code "
          "AND DATE_VALIDATION IS NOT NULL AND REGLEMENT_ID IS NOT NULL AND DIFFERER = 'N' "
          "AND RIB IS NOT NULL AND RIB <> '') U"))),
      qrModePaiementChoisi(NewQuery(QStringLiteral(
          "SELECT M.MODE_PAIEMENT_ID, M.LIBELLE, M.CLASSEMENT_EXTERNE, E.LIBELLE AS LIBELLE_EXTERNE, "
          "M.CLASSEMENT_SUR_PLACE, P.LIBELLE AS LIBELLE_SUR_PLACE, M.STANDARD "
          "FROM MODES_PAIEMENTS M "
          "LEFT JOIN CLASSEMENTS_REGLEMENTS E ON E.CLASSEMENT_REGLEMENT_ID = M.CLASSEMENT_EXTERNE "
          "LEFT JOIN CLASSEMENTS_REGLEMENTS P ON P.CLASSEMENT_REGLEMENT_ID = M.CLASSEMENT_SUR_PLACE "
          "WHERE M.MODE_PAIEMENT_ID = :code"))),
      qrClassement(NewQuery(QStringLiteral("SELECT CLASSEMENT_REGLEMENT_ID, LIBELLE FROM "
                                           "CLASSEMENTS_REGLEMENTS ORDER BY CLASSEMENT_REGLEMENT_ID"))),
      qrExistModePaiement(NewQuery(QStringLiteral(
          "SELECT A.AGENCE_ID FROM AGENCES A JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = A.CCP_ID "
          "WHERE CD.LIBELLE = :Libelle_Ccp"))),
      session_(session),
      main_(dm) {
    DataModuleCreate();
    // The connection has to be in place before the Prepare calls below, which need it to reach the
    // server.
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
    // qrPrint is left out of this list because it has no statement until OuvrirImpression gives it
    // one. A new query with a fixed text belongs here.
    for (db::Query* q :
         {&qrGrilleVisu, &qrEdition, &qrAddModePaiement, &qrModifyModePaiement, &qrDeleteModePaiement,
          &qrCountUtilisationModePaiement, &qrModePaiementChoisi, &qrClassement, &qrExistModePaiement})
        q->Prepare();
}

TdmModesPaiement::~TdmModesPaiement() {
    DataModuleDestroy();
}

// Without a reference nomenclature editing is open whatever the code; with one, only the codes 'T'
// and 'E' open it. A reference nomenclature with code 'M', for instance, gives false.
bool TdmModesPaiement::EditionOuverte() const {
    return !session_.nomenclatureReference || session_.codeMetropole == QLatin1Char('T') ||
           session_.codeMetropole == QLatin1Char('E');
}

// ---- the list ----

void TdmModesPaiement::OuvrirGrille() {
    // Closing first makes the open run the statement again, so rows added or removed since the
    // last read show up. The position in the list is not kept: Positionner finds a line again.
    qrGrilleVisu.Close();
    qrGrilleVisu.Open();
}

bool TdmModesPaiement::Positionner(int code) {
    if (!qrGrilleVisu.Active()) return false;
    return qrGrilleVisu.Locate(QStringLiteral("MODE_PAIEMENT_ID"), db::Value(QString::number(code)),
                               db::loCaseInsensitive | db::loPartialKey);
}

// A list that was never opened counts as empty. The order of the tests matters, as IsEmpty is
// asked of an open query only, and the readers of the current line below rely on this before
// touching a field.
bool TdmModesPaiement::GrilleVide() {
    return !qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty();
}

// 0 cannot be confused with a mode entered here, since checkSaisie accepts 1 to 99 only; it means
// that there is no current line.
int TdmModesPaiement::CodeCourant() {
    return GrilleVide() ? 0 : qrGrilleVisu.FieldByName(QStringLiteral("MODE_PAIEMENT_ID")).AsInteger();
}

QString TdmModesPaiement::LibelleCourant() {
    return GrilleVide() ? QString() : qrGrilleVisu.FieldByName(QStringLiteral("LIBELLE")).AsString();
}

int TdmModesPaiement::ExterneCourant() {
    return GrilleVide() ? 0 : qrGrilleVisu.FieldByName(QStringLiteral("CLASSEMENT_EXTERNE")).AsInteger();
}

int TdmModesPaiement::SurPlaceCourant() {
    return GrilleVide() ? 0 : qrGrilleVisu.FieldByName(QStringLiteral("CLASSEMENT_SUR_PLACE")).AsInteger();
}

QString TdmModesPaiement::StandardCourant() {
    return GrilleVide() ? QString() : qrGrilleVisu.FieldByName(QStringLiteral("STANDARD")).AsString();
}

// ---- reads ----

bool TdmModesPaiement::ModeEstUtilise(int code) {
    // 0 is what CodeCourant gives on an empty list, so it is answered without a query.
    if (code == 0) return false;
    // Closes the query on every way out, including an exception from the open. The result is
    // computed before the destructor runs, so the field is still readable at the return.
    struct Closer {
        db::Query& q;
        ~Closer() { q.Close(); }
    } closer{qrCountUtilisationModePaiement};
    qrCountUtilisationModePaiement.Close();
    qrCountUtilisationModePaiement.ParamByName(QStringLiteral("code")).SetAsInteger(code);
    qrCountUtilisationModePaiement.Open();
    // Counts validated payments, automatic or manual, that have a settlement and a bank identity
    // and are not deferred; others leave the mode unused. UNION merges equal identifiers coming
    // from the two tables, so the figure may be lower than the number of payments: 7 in both
    // counts once. Only its being above zero is meaningful.
    return qrCountUtilisationModePaiement.Fields(0).AsInteger() > 0;
}

// True when an agency's CCP_ID leads to a deposit account bearing this label. The inner join drops
// agencies without such an account.
bool TdmModesPaiement::LibelleEstCompteCCP(const QString& libelle) {
    qrExistModePaiement.Close();
    qrExistModePaiement.ParamByName(QStringLiteral("Libelle_Ccp")).SetAsString(libelle);
    qrExistModePaiement.Open();
    const bool found = !qrExistModePaiement.IsEmpty();
    qrExistModePaiement.Close();
    return found;
}

TModePaiementStocke TdmModesPaiement::ChargerModePaiement(int code) {
    TModePaiementStocke m;
    qrModePaiementChoisi.Close();
    qrModePaiementChoisi.ParamByName(QStringLiteral("code")).SetAsInteger(code);
    qrModePaiementChoisi.Open();
    // An unknown code is not an error: existe is set only when a row was read, so callers must
    // test it before using the other fields.
    if (!qrModePaiementChoisi.IsEmpty()) {
        db::Query& q = qrModePaiementChoisi;
        m.existe = true;
        m.libelle = q.FieldByName(QStringLiteral("LIBELLE")).AsString();
        m.externe = q.FieldByName(QStringLiteral("CLASSEMENT_EXTERNE")).AsInteger();
        m.libelleExterne = q.FieldByName(QStringLiteral("LIBELLE_EXTERNE")).AsString();
        m.surPlace = q.FieldByName(QStringLiteral("CLASSEMENT_SUR_PLACE")).AsInteger();
        m.libelleSurPlace = q.FieldByName(QStringLiteral("LIBELLE_SUR_PLACE")).AsString();
        m.standard = q.FieldByName(QStringLiteral("STANDARD")).AsString();
    }
    qrModePaiementChoisi.Close();
    return m;
}

TModePaiementStocke TdmModesPaiement::ChargerModePaiement(int code, EmpreinteEnregistrement& empreinte) {
    // The fingerprint is taken before the values are read. If another user writes between the two,
    // the dialog shows newer values with an older fingerprint and the later check refuses the
    // change; in the reverse order that write would go unnoticed. It covers the mode's own
    // columns, not the classement labels.
    empreinte.Charger(main_.MyConnection(),
                      {{QStringLiteral("SELECT MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE, "
                                       "STANDARD FROM MODES_PAIEMENTS WHERE MODE_PAIEMENT_ID = :code"),
                        {{QStringLiteral("code"), db::Value(code)}}}});
    return ChargerModePaiement(code);
}

std::vector<TClassementReglement> TdmModesPaiement::Classements() {
    std::vector<TClassementReglement> out;
    qrClassement.Close();
    qrClassement.Open();
    for (qrClassement.First(); !qrClassement.Eof(); qrClassement.Next())
        out.push_back({qrClassement.Fields(0).AsInteger(), qrClassement.Fields(1).AsString()});
    qrClassement.Close();
    return out;
}

// ---- writes ----

void TdmModesPaiement::checkSaisie(int code, const QString& libelle) {
    // Both bounds are accepted: 1 and 99 pass, 0 and 100 are refused.
    if (code < 1 || code > 99)
        throw EQorError(QStringLiteral("Le code du mode de paiement doit être compris entre 1 et 99"));
    // The trimming serves the test only: a label of spaces is refused, but one with spaces around
    // it is stored as typed.
    if (libelle.trimmed().isEmpty())
        throw EQorError(QStringLiteral("Vous devez renseigner le libellé du mode de paiement"));
}

void TdmModesPaiement::AjouterModePaiement(int code, int surPlace, const QString& libelle, int externe) {
    checkSaisie(code, libelle);
    qrAddModePaiement.ParamByName(QStringLiteral("code")).SetAsInteger(code);
    qrAddModePaiement.ParamByName(QStringLiteral("libelle")).SetAsString(libelle);
    qrAddModePaiement.ParamByName(QStringLiteral("surPlace")).SetValue(idOrNull(surPlace));
    qrAddModePaiement.ParamByName(QStringLiteral("externe")).SetValue(idOrNull(externe));
    // The 'N' keeps the new mode editable, since the UPDATE and DELETE statements both filter on
    // it.
    qrAddModePaiement.ParamByName(QStringLiteral("standard")).SetAsString(QStringLiteral("N"));
    qrAddModePaiement.ExecSQL();
}

void TdmModesPaiement::ModifierModePaiement(int code, int surPlace, const QString& libelle, int externe,
                                            const EmpreinteEnregistrement* chargee) {
    // The input is checked first, so a bad code or label is refused before any row is held.
    checkSaisie(code, libelle);
    // The mode's row held until the commit: it must still be what the dialog showed.
    EmpreinteEnregistrement::VerifierModification(main_.MyConnection(), chargee);
    // Read again after the verification, so that the tests below bear on the stored row and not on
    // what the list showed.
    const TModePaiementStocke stocke = ChargerModePaiement(code);
    // A mode that has vanished, is standard or has come into use meanwhile gets the same
    // exception, so the window has a single case to handle.
    if (!stocke.existe || stocke.standard != QLatin1String("N") || ModeEstUtilise(code))
        throw EModePaiementModifie();
    qrModifyModePaiement.ParamByName(QStringLiteral("code")).SetAsInteger(code);
    qrModifyModePaiement.ParamByName(QStringLiteral("libelle")).SetAsString(libelle);
    qrModifyModePaiement.ParamByName(QStringLiteral("surPlace")).SetValue(idOrNull(surPlace));
    qrModifyModePaiement.ParamByName(QStringLiteral("externe")).SetValue(idOrNull(externe));
    // The statement repeats the STANDARD = 'N' condition, so no row touched means that the mode is
    // no longer one that may be changed.
    if (qrModifyModePaiement.ExecSQL() == 0) throw EModePaiementModifie();
}

void TdmModesPaiement::SupprimerModePaiement(int code) {
    const TModePaiementStocke stocke = ChargerModePaiement(code);
    if (!stocke.existe) return;  // already gone: nothing left to delete
    // A standard mode is refused with the same exception as one in use. This must precede the
    // DELETE, whose own condition covers STANDARD but not the payments.
    if (stocke.standard != QLatin1String("N") || ModeEstUtilise(code)) throw EModePaiementUtilise();
    qrDeleteModePaiement.ParamByName(QStringLiteral("code")).SetAsInteger(code);
    qrDeleteModePaiement.ExecSQL();
}

// ---- print ----

void TdmModesPaiement::OuvrirImpression() {
    qrPrint.Close();
    // The printed form reads through qrPrint with the text of qrEdition, which stays the one place
    // where that statement is written. The query is closed before its text is replaced.
    qrPrint.SetSQL(qrEdition.SQL());
    qrPrint.Open();
}

void TdmModesPaiement::FermerImpression() {
    qrPrint.Close();
    // The text is dropped as well, so the next printing has to go through OuvrirImpression again.
    qrPrint.SetSQL(QString());
}

bool TdmModesPaiement::EnTransaction(const std::function<bool()>& travail) {
    // The guard lives as long as this call. If the work returns false or throws, Commit is never
    // reached and the guard is destroyed uncommitted; the exception goes on to the caller.
    TransactionGuard transaction(main_, true);
    if (!travail()) return false;
    transaction.Commit();
    return true;
}

}  // namespace qor::ledrin::ledger
