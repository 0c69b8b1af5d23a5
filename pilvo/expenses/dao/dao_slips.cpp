/*
 * Reads expenses and slips and puts the waiting expenses on a new numbered slip. depenses is the
 * one reader of expense lines, used for the waiting list, an existing slip and the creation of a
 * slip. Editer does the locking, reading, numbering, attachment and print inside one transaction
 * and commits only at the end. The list methods log a failure and throw it on, the tree logs it
 * and returns what it has, and Editer turns database errors into a result for the user.
 */
#include "pilvo/expenses/dao/dao_slips.h"

#include <set>

#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"

namespace qor::pilvo::dao {

using T = QString;

namespace textes {
const QString& AucuneDepenseEnAttente() {
    static const QString t = T("Il n'y a aucune dépense en attente d'édition.");
    return t;
}
const QString& AutreUtilisateurBordereau() {
    static const QString t = T("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne "
                               "peuvent pas être sauvegardées.\rVeuillez rafraîchir votre affichage");
    return t;
}
const QString& LectureSeuleBordereau() {
    static const QString t = T("Vous n'avez pas le droit d'éditer un bordereau.");
    return t;
}
QString EchecBordereau(const QString& origine) {
    return origine == QLatin1String("RG") ? T("Erreur à la génération d'un nouveau bordereau de dépenses régisseur ")
                                          : T("Erreur à la génération d'un nouveau bordereau de menues dépenses ");
}
}  // namespace textes

namespace {

// The waiting expenses of a type: reception confirmed and of the establishment, not rejected, on no slip.
const char* const kEnAttente =
    " D.TYPE = :TYPE AND R.CONFIRME = 'O' AND R.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND D.VALIDITE <> 'R' "
    "AND D.BORDEREAU_ID IS NULL";

// One row per imputation line. A budget line without domain or activity, an expense without
// supplier, are listed all the same: a slip never leaves behind an expense it did not show.
const char* const kDepenses =
    "SELECT D.DAO_ID, SR.CODE AS SCODE, DO.CODE AS DCODE, A.CODE AS ACODE, CR.NUMERO AS COMPTE, "
    "F.RAISON_SOCIALE, DI.MONTANT, D.NATURE, D.DATE_SAISIE, D.TYPE "
    "FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID "
    "JOIN DAO_IMPUTATIONS DI ON DI.DAO_ID = D.DAO_ID "
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = DI.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN DOMAINES DO ON DO.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = D.FOURNISSEUR_ID WHERE ";

// Service comes before account because LignesBordereau breaks its subtotals in that order. The
// closing ids give lines that are otherwise equal a fixed order, so a reprint lists them in the
// same sequence.
const char* const kOrdre =
    " ORDER BY COALESCE(SR.TYPE_SERVICE, ''), SR.ORDRE, CR.NUMERO, DO.CODE, A.CODE, D.DAO_ID, DI.DAO_IMPUTATION_ID";

QString texte(const db::Field& f) { return f.IsNull() ? QString() : f.AsString(); }

}  // namespace

// Slips carry a two-letter origin while DAO.TYPE is compared with one letter; the waiting filter
// and the lock need the second form. Anything but RG counts as M.
QString TypeDeLOrigine(const QString& origine) { return origine == QLatin1String("RG") ? T("R") : T("M"); }

TdmBordereauxDAO::TdmBordereauxDAO(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// Joins condition to the query text as it stands, so it must be fixed SQL using the aliases D and
// R, with values passed by name through valeurs. One entry comes back per imputation line: a DAO
// split over two budget lines gives two entries with the same daoId, each with its own amount.
std::vector<TDepenseDAO> TdmBordereauxDAO::depenses(const QString& condition, const db::NamedValues& valeurs) {
    auto q = db::OpenStatement(dm_.MyConnection(), T(kDepenses) + condition + T(kOrdre), valeurs);
    std::vector<TDepenseDAO> out;
    for (q->First(); !q->Eof(); q->Next()) {
        // Fields are read by position, in the order of the SELECT in kDepenses; inserting a column
        // there shifts the indexes here. regisseur receives the supplier's name.
        TDepenseDAO d;
        d.daoId = static_cast<int>(q->Fields(0).AsInteger());
        d.codeService = texte(q->Fields(1));
        d.codeDomaine = texte(q->Fields(2));
        d.codeActivite = texte(q->Fields(3));
        d.compte = texte(q->Fields(4));
        d.regisseur = texte(q->Fields(5));
        d.montant = q->Fields(6).AsCurrency();
        d.nature = texte(q->Fields(7));
        if (!q->Fields(8).IsNull()) d.dateSaisie = q->Fields(8).AsDate();
        d.type = texte(q->Fields(9));
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<TDepenseDAO> TdmBordereauxDAO::VoirListeDepensesEnAttente(const QString& origine) {
    try {
        return depenses(T(kEnAttente), {{T("TYPE"), TypeDeLOrigine(origine)}, {T("ETABLISSEMENT_ID"), session_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de la recherche des dépenses en attente d'édition ") +
                                             session_.etablissementId + T(" ") + QString::fromUtf8(e.what()),
                                         T("TdmBordereauxDAO.VoirListeDepensesEnAttente"));
        throw;
    }
}

// The establishment is tested as well as the slip, so the id of another establishment's slip gives
// an empty list.
std::vector<TDepenseDAO> TdmBordereauxDAO::VoirListeDepensesBordereau(std::int64_t bordereauId) {
    try {
        return depenses(T(" D.BORDEREAU_ID = :Bordereau_id AND R.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                        {{T("Bordereau_id"), static_cast<long long>(bordereauId)}, {T("ETABLISSEMENT_ID"), session_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de la recherche des dépenses d'un bordereau ") +
                                             session_.etablissementId + T(" ") + QString::fromUtf8(e.what()),
                                         T("TdmBordereauxDAO.VoirListeDepensesBordereau"));
        throw;
    }
}

// The amount comes from a subquery on DAO, so a slip without expenses is still listed, and an
// expense split over several budget lines counts once.
std::vector<TBordereauDAO> TdmBordereauxDAO::VoirListeBordereaux(const QString& origine) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            T("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_MANDATEMENT, B.DATE_EDITION, "
              "(SELECT SUM(D.MONTANT) FROM DAO D WHERE D.BORDEREAU_ID = B.BORDEREAU_ID) AS MONTANT "
              "FROM BORDEREAUX B WHERE B.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND UPPER(B.ORIGINE) = :ORIGINE "
              "ORDER BY B.NUMERO DESC"),
            {{T("ETABLISSEMENT_ID"), session_.etablissementId}, {T("ORIGINE"), origine.toUpper()}});
        std::vector<TBordereauDAO> out;
        for (q->First(); !q->Eof(); q->Next()) {
            TBordereauDAO b;
            b.id = q->Fields(0).AsLargeInt();
            b.numero = static_cast<int>(q->Fields(1).AsInteger());
            if (!q->Fields(2).IsNull()) b.dateMandatement = q->Fields(2).AsDate();
            if (!q->Fields(3).IsNull()) b.dateEdition = q->Fields(3).AsDate();
            b.montant = q->Fields(4).AsCurrency();
            out.push_back(b);
        }
        return out;
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de la recherche des bordereaux de l'établissement ") +
                                             session_.etablissementId + T(" ") + QString::fromUtf8(e.what()),
                                         T("TdmBordereauxDAO.VoirListeBordereaux"));
        throw;
    }
}

TArbreBordereaux TdmBordereauxDAO::ConstruireArbreBordereaux(const QString& origine) {
    TArbreBordereaux a;
    a.racine = origine == QLatin1String("MN") ? T("Bordereaux des Menues Dépenses") : T("Bordereaux des Dépenses Régisseur");
    // The waiting node has -1 in place of a slip id and is added before the database is read, so
    // it is there even when the query fails.
    a.enfants.push_back({-1, Currency(), T("En attente d'édition")});
    try {
        // The whole list is read before the first slip node is added; a failed read therefore
        // leaves the waiting node alone, not half the slips.
        for (const TBordereauDAO& b : VoirListeBordereaux(origine)) {
            a.enfants.push_back({b.id, b.montant,
                                 T(" %1 du %2").arg(b.numero).arg(b.dateMandatement.toString(QStringLiteral("dd/MM/yyyy"))) +
                                     (b.dateEdition.isValid() ? T(" (Edité)") : T(" (A éditer)"))});
        }
    } catch (const std::exception&) {
        // Told to the log only: the tree shows what it could build.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur lors de la création de l'arbre des bordereaux"),
                                         T("TdmBordereauxReversement.ConstruireArbreBordereaux"));
    }
    return a;
}

// Numbers run separately per establishment and origin, from 1: no slip gives 0 + 1, a highest
// number of 7 gives 8. Nothing is reserved, so two users can compute the same number; the insert
// in Editer then fails on the unique key.
int TdmBordereauxDAO::ProchainNumero(const QString& origine) {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              T("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :E "
                                                "AND ORIGINE = :O"),
                                              {{T("E"), session_.etablissementId}, {T("O"), origine}}, 1));
}

int TdmBordereauxDAO::NumeroBordereau(std::int64_t bordereauId) {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(), T("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B"),
                                              {{T("B"), static_cast<long long>(bordereauId)}}, 0));
}

std::pair<QString, QString> TdmBordereauxDAO::LireSignataires() {
    auto q = db::OpenStatement(dm_.MyConnection(), T("SELECT CHEF_ETABLISSEMENT, COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                               {{T("E"), session_.etablissementId}});
    if (q->Eof()) return {};
    return {texte(q->Fields(0)).trimmed(), texte(q->Fields(1)).trimmed()};
}

// Runs the whole creation of a slip. Each return before Commit leaves the guard uncommitted, which
// undoes the insert and the updates. Errors that are not database errors, for instance one thrown
// by imprimer, are not caught here and reach the caller, also without a commit.
TResultatBordereau TdmBordereauxDAO::Editer(const QString& origine, int niveauAcces, const TImpressionBordereau& imprimer) {
    if (niveauAcces < 3) return {IssueBordereau::Refuse, textes::LectureSeuleBordereau()};
    const QString detail = T("TfrmVisuBordereauxDAO.ActionEditionBordereauExecute");
    try {
        TransactionGuard tx(dm_);
        // The expenses shown are the expenses put on the slip. Their DAO rows alone are locked (never
        // the budget lines, which other users go on charging), without waiting: rows another user is
        // putting on a slip refuse at once.
        std::set<int> ids;
        {
            // This condition repeats kEnAttente, and the two must change together. The reception
            // is tested in a subquery, not joined, so that the lock bears on DAO only.
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       T("SELECT D.DAO_ID FROM DAO D WHERE D.TYPE = :TYPE AND D.VALIDITE <> 'R' AND "
                                         "D.BORDEREAU_ID IS NULL AND D.RECEPTION_ID IN (SELECT R.RECEPTION_ID FROM RECEPTIONS R "
                                         "WHERE R.CONFIRME = 'O' AND R.ETABLISSEMENT_ID = :ETABLISSEMENT_ID) FOR UPDATE NOWAIT"),
                                       {{T("TYPE"), TypeDeLOrigine(origine)}, {T("ETABLISSEMENT_ID"), session_.etablissementId}});
            for (q->First(); !q->Eof(); q->Next()) ids.insert(static_cast<int>(q->Fields(0).AsInteger()));
        }
        std::vector<TDepenseDAO> lues;
        // An expense that became waiting after the lock was taken is left for a later slip: with 4
        // and 5 locked, a read that returns 4, 5 and 6 keeps 4 and 5.
        for (TDepenseDAO& d : depenses(T(kEnAttente), {{T("TYPE"), TypeDeLOrigine(origine)},
                                                       {T("ETABLISSEMENT_ID"), session_.etablissementId}}))
            if (ids.count(d.daoId)) lues.push_back(std::move(d));
        // Tested before an id and a number are taken.
        if (lues.empty()) return {IssueBordereau::Aucune, textes::AucuneDepenseEnAttente()};
        // Optional hook, called between the reading of the expenses and the first write.
        if (sonde_) sonde_();
        const std::int64_t id = dm_.GetNewId();
        const int numero = ProchainNumero(origine);
        // The unique key on (establishment, origin, number) stops two slips of one number.
        db::Run(dm_.MyConnection(),
                T("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, DATE_EDITION, DATE_MANDATEMENT) "
                  "VALUES (:ID, :E, :N, :O, :D, :D)"),
                {{T("ID"), static_cast<long long>(id)}, {T("E"), session_.etablissementId}, {T("N"), numero},
                 {T("O"), origine}, {T("D"), session_.dateTravail}});
        // ids is rebuilt from the lines actually kept, since a locked DAO without imputation lines
        // is not in the list and must not go on the slip. The set also reduces a DAO of several
        // lines to one update; a second one would find BORDEREAU_ID filled, change 0 rows and
        // refuse the slip.
        ids.clear();
        for (const TDepenseDAO& d : lues) ids.insert(d.daoId);
        for (int dao : ids) {
            const std::int64_t n = db::Run(dm_.MyConnection(),
                                           T("UPDATE DAO SET BORDEREAU_ID = :B WHERE DAO_ID = :D AND BORDEREAU_ID IS NULL"),
                                           {{T("B"), static_cast<long long>(id)}, {T("D"), dao}});
            if (n != 1) return {IssueBordereau::Refuse, textes::AutreUtilisateurBordereau()};
        }
        // The transaction stays open while the user looks at the preview: the slip is kept only
        // when the print completed.
        if (!imprimer(numero, lues)) return {IssueBordereau::NonImprime, QString(), id, numero};
        tx.Commit();
        return {IssueBordereau::Edite, QString(), id, numero};
    } catch (const db::DbConflict& e) {
        // A conflict or a duplicate key is treated as another user having been faster, so the
        // message asks for a refresh. These two handlers must stay above the one for DbError, the
        // general case.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : ") + textes::EchecBordereau(origine) + e.text(), detail);
        return {IssueBordereau::Refuse, textes::AutreUtilisateurBordereau()};
    } catch (const db::DbDuplicateKey& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : ") + textes::EchecBordereau(origine) + e.text(), detail);
        return {IssueBordereau::Refuse, textes::AutreUtilisateurBordereau()};
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : ") + textes::EchecBordereau(origine) + e.text(), detail);
        return {IssueBordereau::Echec, textes::EchecBordereau(origine)};
    }
}

// No handler here: errors reach the caller. Edite means only that the callback reported a
// completed print; the slip's edition date is not touched.
TResultatBordereau TdmBordereauxDAO::Reediter(std::int64_t bordereauId, const TImpressionBordereau& imprimer) {
    // Read inside a transaction that is always rolled back: a reprint writes nothing.
    TransactionGuard tx(dm_);
    const int numero = NumeroBordereau(bordereauId);
    const bool imprime = imprimer(numero, VoirListeDepensesBordereau(bordereauId));
    return {imprime ? IssueBordereau::Edite : IssueBordereau::NonImprime, QString(), bordereauId, numero};
}

}  // namespace qor::pilvo::dao
