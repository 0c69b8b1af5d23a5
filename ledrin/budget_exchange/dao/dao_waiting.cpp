// The waiting DAO: their list, the choices of the detail dialog and the saves, each save locking the
// DAO and reading its transfer again so that a DAO another user just sent is never changed.
#include "ledrin/budget_exchange/dao/dao_waiting.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_refusals.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

namespace {
const QString kPrefixe = QStringLiteral("LEDRIN : ");

QString TexteTransfereeAilleurs() {
    return QStringLiteral(
        "Impossible de modifier cette DAO car elle a été transférée par un autre utilisateur. Pensez à rafraîchir "
        "votre affichage.");
}
}  // namespace

// Must be given the exception while it is still being handled, as both callers do with
// std::current_exception. A lock wait is tested first and replaces the caller's text altogether; a
// known refusal is added to that text on a second line.
QString TdmDAOenAttente::TexteEchec(std::exception_ptr erreur, const QString& texte) const {
    // The server's own words go to the journal only; a wait for another workstation's lock is told
    // as such, so that the user knows trying again later may succeed.
    if (EstAttenteDeVerrou(erreur)) return dm_.GetMessageTexte(240);
    const QString raison = RaisonRefus(erreur);
    return raison.isEmpty() ? texte : texte + QLatin1Char('\n') + raison;
}

// A petty DAO needs both an account and a nature, a miscellaneous one only an account. With
// account 12 and a nature of two spaces, "M" gives "A modifier" and "D" gives "OK". The filters of
// SelectionnerDAO express the same rule in SQL and have to change with it.
QString EtatDAO(const QString& type, std::int64_t compteId, const QString& nature) {
    const bool ok = compteId > 0 && (type.trimmed() != QLatin1String("M") || !nature.trimmed().isEmpty());
    return ok ? QStringLiteral("OK") : QStringLiteral("A modifier");
}

TdmDAOenAttente::TdmDAOenAttente(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

db::Connection& TdmDAOenAttente::conn() {
    return dm_.MyConnection();
}

void TdmDAOenAttente::log(char niveau, const QString& texte, const QString& tag) const {
    dm_.Log(niveau, kPrefixe + texte, tag);
}

// Returns one element per positive credit line, so the same ecritureId can appear more than once,
// and a DAO without such a line is not listed. A state other than dsAModifier or dsOK adds no
// filter.
std::vector<TDAOenAttente> TdmDAOenAttente::SelectionnerDAO(QChar type, int etat) {
    QString sql = QStringLiteral(
        "SELECT D.ECRITURE_ID, COALESCE(D.COMPTE_CG_ID, 0), D.MENUE_DIVERSE, D.NATURE, D.SERVICE, SR.CODE, "
        "D.COMMENTAIRE, E.DATE_SAISIE, E.DATE_VALIDATION, L.CREDIT, CN.NUMERO, CP.NUMERO, CP.LIBELLE "
        "FROM ECRITURES_DAO D JOIN ECRITURES E ON E.ECRITURE_ID = D.ECRITURE_ID "
        "JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = D.ECRITURE_ID AND L.CREDIT > 0 "
        "LEFT JOIN COMPTES_CG CN ON CN.COMPTE_CG_ID = D.COMPTE_CG_ID "
        "LEFT JOIN COMPTES_CG CP ON CP.COMPTE_CG_ID = L.COMPTE_CG_ID "
        "LEFT JOIN SERVICES S ON S.SERVICE_ID = D.SERVICE "
        "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
        "WHERE E.ETABLISSEMENT_ID = :ETAB AND D.MENUE_DIVERSE = :TYPE AND D.TRANSFERT_CG_ID IS NULL ");
    // A blank nature counts as none, as the state shown says.
    const QString sansNature = QStringLiteral("(D.MENUE_DIVERSE = 'M' AND TRIM(COALESCE(D.NATURE, '')) = '')");
    // The two conditions are exact opposites, so a DAO falls in one list or the other. A null
    // account is named in the first and fails the "> 0" of the second; the COALESCE keeps the
    // nature test from being null, which NOT would leave null and so drop the row.
    if (etat == dsAModifier)
        sql += QStringLiteral("AND (D.COMPTE_CG_ID IS NULL OR D.COMPTE_CG_ID <= 0 OR ") + sansNature +
               QStringLiteral(") ");
    else if (etat == dsOK)
        sql += QStringLiteral("AND D.COMPTE_CG_ID > 0 AND NOT ") + sansNature + QLatin1Char(' ');
    sql += QStringLiteral("ORDER BY E.DATE_SAISIE, D.ECRITURE_ID, L.NUMERO_LIGNE, L.LIGNE_ECRITURE_ID");
    auto q = db::OpenStatement(conn(), sql,
                               {{QStringLiteral("ETAB"), session_.etablissementId},
                                {QStringLiteral("TYPE"), QString(type)}});
    std::vector<TDAOenAttente> r;
    // The columns are read by position: one inserted in the middle of the SELECT shifts all the
    // indexes after it.
    for (q->First(); !q->Eof(); q->Next()) {
        TDAOenAttente d;
        d.ecritureId = q->Fields(0).AsLargeInt();
        d.compteCgId = q->Fields(1).AsLargeInt();
        d.type = q->Fields(2).AsString().trimmed();
        d.nature = q->Fields(3).AsString();
        // -1 stands for no service in memory; MajDAO turns it back into a null when saving.
        d.service = q->Fields(4).IsNull() ? -1 : q->Fields(4).AsInteger();
        d.serviceCode = q->Fields(5).AsString();
        d.commentaire = q->Fields(6).AsString();
        d.dateSaisie = q->Fields(7).IsNull() ? QDate() : q->Fields(7).AsDate();
        d.dateValidation = q->Fields(8).IsNull() ? QDate() : q->Fields(8).AsDate();
        d.credit = q->Fields(9).AsCurrency();
        d.numCompteNature = q->Fields(10).AsString();
        d.numComptePaiement = q->Fields(11).AsString();
        d.libComptePaiement = q->Fields(12).AsString();
        r.push_back(d);
    }
    return r;
}

// A failure is logged and gives an empty list, so the caller cannot tell it from an establishment
// without services. Rows read before the failure are dropped, so that a partial list is not shown
// as complete.
std::vector<TServiceDAO> TdmDAOenAttente::ChargerServices() {
    std::vector<TServiceDAO> r;
    try {
        auto q = db::OpenStatement(
            conn(),
            QStringLiteral("SELECT S.SERVICE_ID, S.SERVICE_REFERENCE_ID, SR.CODE, SR.LIBELLE FROM SERVICES S JOIN "
                           "SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE "
                           "SR.ETABLISSEMENT_ID = :ETAB AND S.UTILISATION = 'D' AND S.VISIBLE_COMPTABLE = 'O' AND "
                           "COALESCE(SR.TYPE_SERVICE, '') <> 'Z' ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE"),
            {{QStringLiteral("ETAB"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsInteger(), q->Fields(2).AsString(),
                         q->Fields(3).AsString()});
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur à l'ouverture de la requête qrServices"),
            QStringLiteral("TdmDAOenAttente.ChargerServices ") + QString::fromUtf8(e.what()));
        r.clear();
    }
    return r;
}

std::vector<TCompteDAO> TdmDAOenAttente::ChargerComptes(const QString& texte) {
    std::vector<TCompteDAO> r;
    // The search stays within the accounts starting with 6 and uses at most two characters of the
    // text: "6064" searches "60", "6" searches "6", and "512" or an empty text falls back to "6".
    const QString debut = texte.startsWith(QLatin1Char('6')) ? texte.left(2) : QStringLiteral("6");
    try {
        auto q = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT COMPTE_CG_ID, NUMERO, LIBELLE FROM COMPTES_CG WHERE "
                                                  "ETABLISSEMENT_ID = :ETAB AND NUMERO LIKE CONCAT(:DEBUT, '%') "
                                                  "ORDER BY NUMERO"),
                                   {{QStringLiteral("ETAB"), session_.etablissementId},
                                    {QStringLiteral("DEBUT"), debut}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString()});
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur à l'ouverture de la requête qrComptes"),
            QStringLiteral("TdmDAOenAttente.ChargerComptes ") + QString::fromUtf8(e.what()));
        // As for the services, an error gives an empty list and not the rows read so far.
        r.clear();
    }
    return r;
}

// The comparison is strict: with credits of 500 and movements of 420, 80 remain, so an amount of
// 80 gives false and 80.01 gives true. An unknown service or a failed read also gives false, so a
// false answer does not prove that the credits are there.
bool TdmDAOenAttente::CreditsInsuffisants(int serviceId, Currency montant) {
    try {
        auto q = db::OpenStatement(conn(),
                                   QStringLiteral("SELECT CREDITS_COMPTABLE, MOUVEMENTS_COMPTABLE FROM SERVICES "
                                                  "WHERE SERVICE_ID = :ID"),
                                   {{QStringLiteral("ID"), serviceId}});
        if (q->IsEmpty()) return false;
        return q->Fields(0).AsCurrency() - q->Fields(1).AsCurrency() < montant;
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur à la lecture de la table des services"),
            QStringLiteral("TdmDAOenAttente.CreditsInsuffisants ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Takes no lock, so the answer may be out of date as soon as it is returned; the saves rely on
// VerrouillerEnAttente instead. A DAO that no longer exists gives false here.
bool TdmDAOenAttente::EstTransferee(std::int64_t ecritureId) {
    return db::Exists(conn(),
                      QStringLiteral("SELECT 1 FROM ECRITURES_DAO WHERE ECRITURE_ID = :ID AND TRANSFERT_CG_ID IS "
                                     "NOT NULL"),
                      {{QStringLiteral("ID"), ecritureId}});
}

// Checks neither the transfer nor the digest and does not commit: Enregistrer does this around the
// call, and another caller would have to do the same. The error is raised again after logging so
// that the caller's transaction is not committed.
void TdmDAOenAttente::MajDAO(std::int64_t ecritureId, const QString& nature, int serviceId, std::int64_t compteId,
                             const QString& commentaire) {
    try {
        // The nature is cut to 30 characters and the comment to 40, the widths of DEPNAT and
        // DEPMEMO in the file sent, so what is saved here fits there whole.
        db::Run(conn(),
                QStringLiteral("UPDATE ECRITURES_DAO SET NATURE = :NATURE, SERVICE = :SERVICE, COMPTE_CG_ID = "
                               ":COMPTE, COMMENTAIRE = :COMMENTAIRE WHERE ECRITURE_ID = :ID"),
                {{QStringLiteral("NATURE"), nature.left(30)},
                 {QStringLiteral("SERVICE"), serviceId == -1 ? db::Value() : db::Value(serviceId)},
                 {QStringLiteral("COMPTE"), compteId},
                 {QStringLiteral("COMMENTAIRE"), commentaire.left(40)},
                 {QStringLiteral("ID"), ecritureId}});
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur en modification de l'écriture ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmDAOenAttente.MajDAO"));
        throw;
    }
}

// Removes the DAO row alone; this statement does not touch the entry it belongs to. Like MajDAO,
// it leaves the lock, the transfer check and the commit to its caller.
void TdmDAOenAttente::SupprimeDAO(std::int64_t ecritureId) {
    try {
        db::Run(conn(), QStringLiteral("DELETE FROM ECRITURES_DAO WHERE ECRITURE_ID = :ID"),
                {{QStringLiteral("ID"), ecritureId}});
    } catch (const std::exception& e) {
        log('E', QStringLiteral("erreur lors de la suppression de l'écriture ") + QString::fromUtf8(e.what()),
            QStringLiteral("TdmDAOenAttente.SupprimeDAO"));
        throw;
    }
}

namespace {
// Locks the DAO and tells whether it is still waiting (false: sent, or gone).
bool VerrouillerEnAttente(db::Connection& c, std::int64_t ecritureId) {
    // The lock lasts only as long as the transaction, so this has to be called under a
    // TransactionGuard that also covers the write. If a sending holds the row, the call waits for
    // it to end and then sees its stamp.
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT TRANSFERT_CG_ID FROM ECRITURES_DAO WHERE ECRITURE_ID = :ID "
                                              "FOR UPDATE"),
                               {{QStringLiteral("ID"), ecritureId}});
    // The test for an empty result comes first, as there is no field to read when the DAO is gone.
    return !q->IsEmpty() && q->Fields(0).IsNull();
}
}  // namespace

// Only dao.ecritureId is read from the caller. When the DAO no longer exists, false is returned
// and dao keeps its old values. The kind, dates, amount and payment account are not refreshed.
bool TdmDAOenAttente::Recharger(TDAOenAttente& dao, EmpreinteEnregistrement& empreinte) {
    const db::NamedValues id{{QStringLiteral("ID"), dao.ecritureId}};
    // One transaction, never committed, so that the fields shown and the digest are one view.
    TransactionGuard vue(dm_, false);
    auto q = db::OpenStatement(conn(),
                               QStringLiteral("SELECT D.NATURE, D.SERVICE, SR.CODE, COALESCE(D.COMPTE_CG_ID, 0), "
                                              "CN.NUMERO, D.COMMENTAIRE FROM ECRITURES_DAO D "
                                              "LEFT JOIN COMPTES_CG CN ON CN.COMPTE_CG_ID = D.COMPTE_CG_ID "
                                              "LEFT JOIN SERVICES S ON S.SERVICE_ID = D.SERVICE "
                                              "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
                                              "S.SERVICE_REFERENCE_ID WHERE D.ECRITURE_ID = :ID"),
                               id);
    // The digest also covers the kind and the transfer id, which are not among the fields reloaded
    // here. It has to be taken in the same transaction as the query above: a change falling
    // between the two would be in the digest but not on screen, and Enregistrer would then
    // overwrite it unnoticed.
    empreinte.Charger(conn(), {{QStringLiteral("SELECT ECRITURE_ID, MENUE_DIVERSE, NATURE, SERVICE, COMPTE_CG_ID, "
                                               "COMMENTAIRE, TRANSFERT_CG_ID FROM ECRITURES_DAO WHERE ECRITURE_ID = :ID"),
                                id}});
    if (q->IsEmpty()) return false;
    dao.nature = q->Fields(0).AsString();
    dao.service = q->Fields(1).IsNull() ? -1 : q->Fields(1).AsInteger();
    dao.serviceCode = q->Fields(2).AsString();
    dao.compteCgId = q->Fields(3).AsLargeInt();
    dao.numCompteNature = q->Fields(4).AsString();
    dao.commentaire = q->Fields(5).AsString();
    return true;
}

// Goes through lock, digest check, write and commit in that order. With the lock taken first, the
// row cannot change between the check and the write. Every outcome comes back in the result, with
// a message for each one except success.
TResultatSaisieDAO TdmDAOenAttente::Enregistrer(std::int64_t ecritureId, const QString& nature, int serviceId,
                                               std::int64_t compteId, const QString& commentaire,
                                               const EmpreinteEnregistrement& empreinte) {
    TResultatSaisieDAO r;
    try {
        TransactionGuard garde(dm_);
        if (!VerrouillerEnAttente(conn(), ecritureId)) {
            r.issue = TIssueSaisieDAO::Transferee;
            r.message = TexteTransfereeAilleurs();
            return r;  // rolled back by the guard
        }
        // Caught on its own so that a record changed since it was loaded is reported as Modifiee
        // with the exception's message. Another error raised by the check goes on to the outer
        // handler and becomes Echec. The return leaves the guard uncommitted, so nothing is
        // written.
        try {
            empreinte.Verifier(conn());
        } catch (const EEnregistrementModifie& e) {
            r.issue = TIssueSaisieDAO::Modifiee;
            r.message = e.Message();
            return r;
        }
        MajDAO(ecritureId, nature, serviceId, compteId, commentaire);
        garde.Commit();
        // Set only once the commit has gone through; if the commit raises, the handler below
        // reports Echec.
        r.issue = TIssueSaisieDAO::Enregistree;
    } catch (const std::exception& e) {
        r.issue = TIssueSaisieDAO::Echec;
        log('E', QString::fromUtf8(e.what()), QStringLiteral("TfrmDetailDAOenAttente.ValiderSaisie"));
        r.message = TexteEchec(std::current_exception(),
                               QStringLiteral("L'enregistrement de la DAO n'a pas été effectué."));
    }
    return r;
}

// An empty text means the DAO was deleted; otherwise the text is what the user is to be told. No
// digest is checked, so a DAO whose fields were changed by someone else is still deleted, provided
// it is waiting.
QString TdmDAOenAttente::Supprimer(std::int64_t ecritureId) {
    try {
        TransactionGuard garde(dm_);
        // Also taken when the DAO is already gone, as VerrouillerEnAttente gives false in both
        // cases. The guard is left without a commit.
        if (!VerrouillerEnAttente(conn(), ecritureId))
            return QStringLiteral(
                "Un transfert d'écriture a été effectué, vous ne pouvez donc pas supprimer l'écriture.");
        SupprimeDAO(ecritureId);
        garde.Commit();
        return {};
    } catch (const std::exception& e) {
        // Reported: the DAO is still in the list and the user must know it was not deleted.
        log('E', QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuDAOenAttente.Delete"));
        // The exception's own text has gone to the journal just above; the user gets this
        // sentence, followed by a reason when the refusal is a known one, or the lock message in
        // its place.
        return TexteEchec(std::current_exception(), QStringLiteral("La suppression de la DAO n'a pas été effectuée."));
    }
}

}  // namespace qor::ledrin::budget_exchange
