/*
 * Lists the re-imputations waiting for a certificate and the certificates already made, and prints
 * or reprints the latter. TdmReimputations::Parties supplies the SQL, given the columns and the
 * scope wanted. Editer is the one path that writes: in a single transaction it has
 * GenererCertificats create the certificates, reads them back through DefinirRequeteEdition, hands
 * the open query to the caller's print function and commits if that returns true. Reediter follows
 * the same path for existing ids, without the generation or the commit. Failures come back as an
 * IssueEdition and a message, not as exceptions.
 */
#include "pilvo/corrections/certificates/certificates.h"

#include <QStringList>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "pilvo/corrections/reimputations/reimputations.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::certificates {

using T = QString;
using reimputations::TdmReimputations;
using TPortee = TdmReimputations::TPortee;

namespace textes {
// These messages are function-local statics, built on first call, so they do not depend on the
// order in which global objects are initialised.
const QString& AucuneEnAttente() {
    static const QString t = T("Il n'y a aucune réimputation en attente d'édition.");
    return t;
}
// Shown for any of the four ways Editer can lose to another user: rows already taken,
// EConcurrence, a duplicate key or a database conflict.
const QString& AutreUtilisateur() {
    static const QString t = T("Impossible de générer un nouveau certificat de réimputation car un autre utilisateur est en "
                               "train de le faire. Pensez à rafraîchir votre affichage.");
    return t;
}
// For database errors, whose text goes to the log; Echec below covers the other exceptions.
const QString& EchecBase() {
    static const QString t = T("Impossible de générer un nouveau certificat de réimputation : consultez le Log pour avoir plus "
                               "de détails sur le problème rencontré.");
    return t;
}
const QString& Echec() {
    static const QString t = T("Impossible de générer un nouveau certificat de réimputation.");
    return t;
}
const QString& AucuneSelection() {
    static const QString t = T("Vous devez sélectionner au moins un certificat de réimputation à rééditer.");
    return t;
}
const QString& EchecReedition() {
    static const QString t = T("Impossible de réimprimer les certificats de réimputation sélectionnés.");
    return t;
}
}  // namespace textes

namespace {

// Another edition took the rows or the numbers first.
class EAutreEdition : public EQorError {
  public:
    using EQorError::EQorError;
};

// liste reads these columns by position, from 0 for COLUMN1 to 13 for SOMME, so adding or moving
// one means renumbering its Fields() calls. %1 is the certificate's id or the re-imputation's,
// depending on the list. :TYPE is not bound by the callers here: Parties has to fill it in.
const char* const kColonnesListe =
    "%1 AS COLUMN1, CE.NUMERO AS CNUMERO, :TYPE AS TYPE, B.NUMERO AS BNUMERO, M.NUMERO AS UNUMERO, I.SERVICE_ID, "
    "SR.CODE AS SRCODE, I.DOMAINE_ID, D.CODE AS DCODE, I.ACTIVITE_ID, A.CODE AS ACODE, I.COMPTE_ID, CR.NUMERO AS COREFNUMERO, "
    "SUM(X.MONTANT) AS SOMME";

// The print's columns; %1 the reference, %2 and %3 the creditor's or debtor's two parts.
const char* const kColonnesEdition =
    "CE.CERTIFICAT_REIMPUTATION_ID AS COLUMN1, :TYPE AS COLUMN2, B.NUMERO AS COLUMN3, M.NUMERO AS COLUMN4, "
    "B.DATE_EDITION AS COLUMN5, %1 AS COLUMN6, SR.CODE AS COLUMN7, CR.NUMERO AS COLUMN8, D.CODE AS COLUMN9, "
    "A.CODE AS COLUMN10, SR2.CODE AS COLUMN11, CR2.NUMERO AS COLUMN12, D2.CODE AS COLUMN13, A2.CODE AS COLUMN14, "
    "X.MONTANT AS COLUMN15, %2 AS COLUMN16, %3 AS COLUMN17, "
    "(SELECT CO.NUMERO FROM REIMPUTATIONS RO JOIN CERTIFICATS_REIMPUTATION CO ON CO.CERTIFICAT_REIMPUTATION_ID = "
    "RO.CERTIFICAT_REIMPUTATION_ID WHERE RO.REIMPUTATION_ID = S0.REIMPUTATION_ID) AS COLUMN18, "
    "(SELECT SUM(XX.MONTANT) FROM :RECUES XX WHERE XX.REIMPUTATION_ID = R.REIMPUTATION_ID) AS COLUMN19, "
    "CE.NUMERO AS CNUMERO, CE.DATE_EDITION AS CDATE, R.REIMPUTATION_ID AS RID, X.IMPUTATION_ID AS LIGNE_ID";

}  // namespace

TdmCertificats::TdmCertificats(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// Read once and kept, so an instance serves one establishment: a later change of
// session_.etablissementId would not be seen here. When no row is found the result is -1, which
// also means "not read yet", so the next call queries again.
int TdmCertificats::EtabId() {
    if (etabId_ < 0)
        etabId_ = static_cast<int>(db::ScalarInteger(dm_.MyConnection(), T("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                                     {{T("E"), session_.etablissementId}}, -1));
    return etabId_;
}

QString TdmCertificats::requeteListe(bool certifiees) {
    // The restrictions are default-built: no limits of the current user are passed on to these
    // lists.
    TdmReimputations r(dm_, session_, reimputations::TRestrictionsUtilisateur{});
    const QString colonnes = T(kColonnesListe).arg(certifiees ? T("CE.CERTIFICAT_REIMPUTATION_ID") : T("R.REIMPUTATION_ID"));
    // The certificate's id and number are handed over as extra columns because the list selects
    // them beside a SUM, and SQL wants such columns grouped.
    return r.Parties(0, colonnes, false, QString(), certifiees ? TPortee::Certifiees : TPortee::EnAttenteCertificat,
                     T(", CE.CERTIFICAT_REIMPUTATION_ID, CE.NUMERO"));
}

void TdmCertificats::DefinirRequeteGrilleVisu(db::PagedQuery& q, bool certifiees) {
    q.Close();
    // Pending rows have no certificate number yet, so they are ordered by type instead. Ending on
    // COLUMN1, an id, keeps rows with equal first keys in a fixed order from one page to the next.
    q.SetSQL(requeteListe(certifiees), certifiees ? std::vector<db::OrderKey>{{T("CNUMERO"), true}, {T("COLUMN1")}}
                                                  : std::vector<db::OrderKey>{{T("TYPE")}, {T("COLUMN1")}});
    // The parameters can be set only once SetSQL has given the query its text, and must be set
    // before Open. EID is the numeric key and ETAB the establishment's code.
    q.ParamByName(T("EID")).SetValue(EtabId());
    q.ParamByName(T("ETAB")).SetValue(session_.etablissementId);
    q.Open();
}

// Serves both public lists. An error is logged and gives an empty list, so the caller cannot tell
// it from having nothing to show.
std::vector<TLigneCertificat> TdmCertificats::liste(bool certifiees) {
    QString sql = requeteListe(certifiees);
    if (certifiees) sql += T(" ORDER BY CNUMERO DESC, TYPE, BNUMERO");
    std::vector<TLigneCertificat> l;
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{T("EID"), EtabId()}, {T("ETAB"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneCertificat c;
            c.id = q->Fields(0).AsLargeInt();
            // A pending re-imputation gets 0, which no certificate numbered here can have, since
            // GetNouveauNumero starts at 1.
            c.numero = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsInteger();
            c.type = q->Fields(2).AsInteger();
            c.bordereau = q->Fields(3).AsString();
            c.piece = q->Fields(4).AsString();
            c.codeService = q->Fields(6).AsString().trimmed();
            c.codeDomaine = q->Fields(8).AsString().trimmed();
            c.codeActivite = q->Fields(10).AsString().trimmed();
            c.numeroCompte = q->Fields(12).AsString().trimmed();
            c.somme = q->Fields(13).AsCurrency();
            l.push_back(c);
        }
    } catch (const std::exception&) {
        if (certifiees)
            dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur lors de la recherche des certificats de réimputation de l'établissement ") +
                                                  session_.etablissementId,
                                              T("TdmCertificats.VoirListeCertificats"));
        else
            dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur lors de la recherche des réimputations en attente de l'établissement ") +
                                                  session_.etablissementId,
                                              T("TdmCertificats.VoirListeReimputationsEnAttente"));
        // Drops the rows read before the error, so a partial list is never returned.
        l.clear();
    }
    return l;
}

// The LEFT JOIN keeps an establishment that has no local authority; kind and name are then empty
// and the report leaves their line blank. The support field is not filled here. An unknown
// establishment gives empty fields throughout.
TSignataires TdmCertificats::LireSignataires() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               T("SELECT E.CHEF_ETABLISSEMENT, E.COMPTABLE, C.COLLECTIVITE, C.LIBELLE FROM ETABLISSEMENTS E "
                                 "LEFT JOIN COLLECTIVITES C ON C.COLLECTIVITE_ID = E.COLLECTIVITE_ID WHERE E.ETABLISSEMENT_ID = :E"),
                               {{T("E"), session_.etablissementId}});
    if (q->Eof()) return {};
    TSignataires s;
    s.ordonnateur = q->Fields(0).AsString().trimmed();
    s.comptable = q->Fields(1).AsString().trimmed();
    s.typeCollectivite = q->Fields(2).AsString().trimmed();
    s.collectivite = q->Fields(3).AsString().trimmed();
    return s;
}

std::vector<TLigneCertificat> TdmCertificats::VoirListeReimputationsEnAttente() { return liste(false); }
std::vector<TLigneCertificat> TdmCertificats::VoirListeCertificats() { return liste(true); }

// Gives 1 when the establishment has no certificate, and 42 when its highest number is 41. Nothing
// is reserved: two sessions can read the same number, and the unique key decides between them at
// the INSERT.
int TdmCertificats::GetNouveauNumero() {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              T("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM CERTIFICATS_REIMPUTATION WHERE ETABLISSEMENT_ID = :E"),
                                              {{T("E"), session_.etablissementId}}, 1));
}

// Makes one certificate for each pending re-imputation and returns the new ids in the same order.
// It opens no transaction of its own, and an exception halfway leaves earlier rows written, so the
// caller must hold one that it can roll back.
std::vector<std::int64_t> TdmCertificats::GenererCertificats() {
    std::vector<std::int64_t> attente;
    {
        // The ids are read in full and the statement is released at the end of this block, before
        // the loop changes the same table. A row whose BUDGETAIRE is null is not selected, since
        // SQL's <> is not true for null.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   T("SELECT REIMPUTATION_ID FROM REIMPUTATIONS WHERE ETAB_ID = :EID AND CERTIFICAT_REIMPUTATION_ID "
                                     "IS NULL AND NUMERO IS NULL AND BUDGETAIRE <> 'O' ORDER BY REIMPUTATION_ID"),
                                   {{T("EID"), EtabId()}});
        for (q->First(); !q->Eof(); q->Next()) attente.push_back(q->Fields(0).AsLargeInt());
    }
    std::vector<std::int64_t> ids;
    if (attente.empty()) return ids;
    // Read once, then counted up locally: with 41 as the highest number, three pending rows get
    // 42, 43 and 44 in the order of their ids.
    int numero = GetNouveauNumero();
    for (std::int64_t r : attente) {
        const std::int64_t id = dm_.GetNewId();
        // The unique key on the number: a second edition waits here on the first's rows, then is refused.
        db::Run(dm_.MyConnection(),
                T("INSERT INTO CERTIFICATS_REIMPUTATION (CERTIFICAT_REIMPUTATION_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION) "
                  "VALUES (:ID, :E, :N, :D)"),
                {{T("ID"), static_cast<long long>(id)}, {T("E"), session_.etablissementId}, {T("N"), numero++}, {T("D"), session_.dateTravail}});
        // Repeats the conditions of the first SELECT, because another edition may have taken the
        // row since. No row updated then means it is lost, and the exception undoes the whole
        // batch, including certificates already inserted for other rows.
        const std::int64_t n = db::Run(dm_.MyConnection(),
                                       T("UPDATE REIMPUTATIONS SET CERTIFICAT_REIMPUTATION_ID = :C WHERE REIMPUTATION_ID = :R AND "
                                         "CERTIFICAT_REIMPUTATION_ID IS NULL AND NUMERO IS NULL"),
                                       {{T("C"), static_cast<long long>(id)}, {T("R"), static_cast<long long>(r)}});
        if (n != 1) throw EAutreEdition(textes::AutreUtilisateur());
        ids.push_back(id);
    }
    return ids;
}

// Prepares the query but leaves Open to the caller. Both callers turn away an empty list of ids
// beforehand.
void TdmCertificats::DefinirRequeteEdition(db::Query& q, const std::vector<std::int64_t>& ids) {
    TdmReimputations r(dm_, session_, reimputations::TRestrictionsUtilisateur{});
    db::NamedValues v{{T("EID"), EtabId()}, {T("ETAB"), session_.etablissementId}};
    // BoundList also receives v, so it must run before Bind. The three parts share this one filter
    // and its parameter names, so the ids are bound once for the whole union.
    const QString filtre = T(" AND R.CERTIFICAT_REIMPUTATION_ID IN (") + db::BoundList(T("CID"), ids, v) + T(")");
    // The reference of the operation: the liquidation's, the revenue entry's, none for an external
    // invoice. The creditor is the supplier followed by the liquidation's payee when it has one; the
    // debtor the revenue's, followed by the entry's reference.
    const QString fournisseur = T("(SELECT F.RAISON_SOCIALE FROM FOURNISSEURS F WHERE F.FOURNISSEUR_ID = L.FOURNISSEUR_ID)");
    // An absent payee becomes an empty string, so the footer's second part is never null for an
    // expense.
    const QString tiers = T("COALESCE((SELECT TI.RAISON_SOCIALE FROM TIERS TI WHERE TI.TIERS_ID = L.TIERS_ID), '')");
    // The three parts use one column template, which keeps their columns aligned as a union
    // requires. UNION ALL matters: a plain UNION would merge identical rows.
    const QStringList parts{
        r.Parties(1, T(kColonnesEdition).arg(T("L.REFERENCE"), fournisseur, tiers), true, filtre, TPortee::Certifiees),
        r.Parties(3, T(kColonnesEdition).arg(T("RS.REFERENCE"), T("RS.DEBITEUR"), T("RS.REFERENCE")), true, filtre, TPortee::Certifiees),
        r.Parties(4, T(kColonnesEdition).arg(T("''"), T("FX.DEBITEUR"), T("''")), true, filtre, TPortee::Certifiees),
    };
    q.Close();
    // CNUMERO comes first because the report starts a new certificate whenever it changes. Within
    // one, lines follow the new service and account, and LIGNE_ID settles ties so that a reprint
    // keeps the same order.
    q.SetSQL(parts.join(T(" UNION ALL ")) + T(" ORDER BY CNUMERO, RID, COLUMN11, COLUMN12, LIGNE_ID"));
    db::Bind(q, v);
}

// The callback gets an open dataset and must finish with it before returning. False means the user
// did not print: the new certificates are then given up and their numbers become free again.
TResultatEdition TdmCertificats::Editer(const std::function<bool(db::Dataset&)>& imprimer) {
    const QString detail = T("TfrmVisuCertificats.ActionEditionCertificatsExecute");
    try {
        // Leaving this block in any way other than through Commit rolls back, which is what the
        // early returns and the handlers below rely on.
        TransactionGuard tx(dm_);
        const std::vector<std::int64_t> ids = GenererCertificats();
        if (ids.empty()) return {IssueEdition::Aucune, textes::AucuneEnAttente(), {}};
        db::Query q(&dm_.MyConnection());
        DefinirRequeteEdition(q, ids);
        q.Open();
        // The transaction stays open while the user looks at the preview: the numbers are kept only
        // when the print completed.
        if (!imprimer(q)) return {IssueEdition::NonImprimee, QString(), {}};
        // The query is closed while its transaction is still open, then the numbers become final.
        q.Close();
        tx.Commit();
        return {IssueEdition::Editee, QString(), ids};
    } catch (const EAutreEdition&) {
        // C++ takes the first handler that matches, so these refusals stand above the general
        // ones; otherwise a mere collision between users could be logged and reported as a
        // failure.
        return {IssueEdition::Refusee, textes::AutreUtilisateur(), {}};
    } catch (const EConcurrence&) {
        return {IssueEdition::Refusee, textes::AutreUtilisateur(), {}};
    } catch (const db::DbDuplicateKey&) {
        return {IssueEdition::Refusee, textes::AutreUtilisateur(), {}};
    } catch (const db::DbConflict&) {
        return {IssueEdition::Refusee, textes::AutreUtilisateur(), {}};
    } catch (const db::DbError& e) {
        // The database's own text goes to the log only; the user gets a message that points there.
        dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur à la génération d'un nouveau certificat de réimputation : ") + e.text(), detail);
        return {IssueEdition::Echec, textes::EchecBase(), {}};
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur à la génération d'un nouveau certificat de réimputation"), detail);
        return {IssueEdition::Echec, textes::Echec(), {}};
    }
}

// Takes the ids of certificates that already have their numbers. An empty selection is answered
// before any transaction is opened.
TResultatEdition TdmCertificats::Reediter(const std::vector<std::int64_t>& ids, const std::function<bool(db::Dataset&)>& imprimer) {
    if (ids.empty()) return {IssueEdition::Aucune, textes::AucuneSelection(), {}};
    try {
        // Read inside a transaction that is always rolled back: a reprint writes nothing.
        TransactionGuard tx(dm_);
        db::Query q(&dm_.MyConnection());
        DefinirRequeteEdition(q, ids);
        q.Open();
        const bool imprime = imprimer(q);
        // Unlike Editer, the ids are returned even when nothing was printed, since these
        // certificates exist either way.
        return {imprime ? IssueEdition::Editee : IssueEdition::NonImprimee, QString(), ids};
    } catch (const std::exception&) {
        // One handler is enough here: with no numbers to take, there is no collision with another
        // user to tell apart.
        dm_.ServerLogClient().AddMsgError(T("PILVO : Erreur à la réimpression des certificats de réimputation sélectionnés"),
                                          T("TfrmVisuCertificats.ActionReEditionExecute"));
        return {IssueEdition::Echec, textes::EchecReedition(), {}};
    }
}

}  // namespace qor::pilvo::certificates
