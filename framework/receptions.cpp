/*
 * Takes a transfer set from its zip to a committed RECEPTIONS row, and numbers the rows of
 * TRANSFERTS_CG. The extraction gives the zip path that Receptionner later needs, and the identity
 * checks read the register that InsereReception writes to. Those checks take no lock, so a set
 * that passes them can still be refused at the insert, where a duplicate key or a lock conflict
 * becomes EDBMAJDeadLock. The session context given at construction supplies the establishment,
 * exercise and working date throughout.
 */
#include "framework/receptions.h"

#include <QDir>

#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor {

namespace {

// These tags go into the detail of the log entries and tell which operation wrote them; the last
// serves for a marking failure both before and after the commit.
const QString kTagInsere = QStringLiteral("TdmReception.InsereReception");
const QString kTagRecherche = QStringLiteral("TdmReception.RechercheReception");
const QString kTagTransfert = QStringLiteral("TdmReception.InsereTransfert");
const QString kTagMarquage = QStringLiteral("TdmReceptions.Receptionner");

// The condition on the sending establishment, when the caller names one.
QString conditionEtabOrigine(const QString& etabOrigine) {
    return etabOrigine.isEmpty() ? QString() : QStringLiteral(" AND ETAB_ORIGINE = :ETAB_ORIGINE");
}

}  // namespace

// The context is copied, so a later change to the caller's does not reach this object; the data
// module is held by reference and must outlive it.
TdmReceptions::TdmReceptions(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

TdmReceptions::~TdmReceptions() = default;

void TdmReceptions::journal(char niveau, const QString& texte, const QString& detail) const {
    dm_.Log(niveau, currentProgram().longLogPrefix + texte, detail);
}

QString TdmReceptions::DezipTransfert(const QString& dossierTravail, const QString& dossierTransfert,
                                      const QString& genre, const QString& partie, int exercice,
                                      const QStringList& fichiers) {
    // The emptiness test runs on the normalised folder, so a blank entry is refused here and does
    // not go on to the search.
    const QString dossier = NormaliserDossierTransfert(dossierTransfert);
    if (dossier.isEmpty()) throw ETransfertInvalide(QStringLiteral("Veuillez renseigner le dossier de transfert."));
    const QStringList zips = TdmTransferts::ZipsDuGenre(dossier, genre, partie, exercice);
    if (zips.isEmpty())
        throw ETransfertInvalide(QStringLiteral("Le fichier de transfert est introuvable en %1.").arg(dossier));
    // With several candidates nothing tells which one is meant, so none is extracted and the work
    // folder is left as it was.
    if (zips.size() > 1)
        throw ETransfertInvalide(QStringLiteral("Il existe plusieurs fichiers de transfert en %1.").arg(dossier));
    const QString zip = QDir(dossier).filePath(zips.front());
    TdmTransferts::DezipTransfert(dossierTravail, zip, fichiers);
    return zip;
}

int TdmReceptions::DernierNumeroReception(const QString& origine, const QString& etabOrigine) {
    db::NamedValues values{{QStringLiteral("ETAB"), contexte_.etablissementId}, {QStringLiteral("ORIGINE"), origine}};
    // The value is bound under the same test that adds :ETAB_ORIGINE to the SQL; the two must
    // change together, or a parameter and its value no longer match.
    if (!etabOrigine.isEmpty()) values.push_back({QStringLiteral("ETAB_ORIGINE"), etabOrigine});
    // MAX gives null when no row matches, and the last argument turns that into 0, so the first
    // expected number is 1.
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT MAX(NUMERO) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = :ORIGINE") +
            conditionEtabOrigine(etabOrigine),
        values, 0));
}

// Without a sending establishment the search spans all of them and several rows may match; the
// ordering then makes the result the lowest RECEPTION_ID. A database error is logged and passed
// on, never turned into -1, which would read as "not yet received".
std::int64_t TdmReceptions::RechercheReception(const QString& origine, int numero, const QString& etabOrigine) {
    db::NamedValues values{{QStringLiteral("ETAB"), contexte_.etablissementId},
                           {QStringLiteral("ORIGINE"), origine},
                           {QStringLiteral("NUMERO"), numero}};
    if (!etabOrigine.isEmpty()) values.push_back({QStringLiteral("ETAB_ORIGINE"), etabOrigine});
    try {
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT RECEPTION_ID FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :ETAB "
                                                "AND ORIGINE = :ORIGINE AND NUMERO = :NUMERO") +
                                     conditionEtabOrigine(etabOrigine) + QStringLiteral(" ORDER BY RECEPTION_ID LIMIT 1"),
                                 values, -1);
    } catch (const db::DbError& e) {
        journal('I', QStringLiteral("Erreur lors de la recherche d'une réception : ") + QString::fromUtf8(e.what()),
                kTagRecherche);
        throw;
    }
}

SuiteIdentite TdmReceptions::ControlerIdentite(const IdentiteTransfert& identite, const QString& origine,
                                               const QString& etabOrigine, const TextesIdentite& textes,
                                               bool toutEcartDemande) {
    // Both sides go through the same function, so that the identifiers are compared in the same
    // form.
    if (PartieEtablissementTransfert(identite.etablissement) != PartieEtablissementTransfert(contexte_.etablissementId))
        throw ETransfertInvalide(textes.autreEtablissement);
    if (identite.exercice != contexte_.anneeExercice) throw ETransfertInvalide(textes.autreExercice);
    if (identite.dejaRecu) throw ETransfertInvalide(textes.dejaRecu);
    // An unnumbered set, or one without an origin, cannot be looked up in the register, so its
    // flag, tested just above, is the only sign that it was already received.
    if (identite.numero == 0 || origine.isEmpty()) return SuiteIdentite::Recevoir;
    if (RechercheReception(origine, identite.numero, etabOrigine) != -1) throw ETransfertInvalide(textes.dejaRecu);
    const int suivant = DernierNumeroReception(origine, etabOrigine) + 1;
    // If the last number received is 4, 5 is expected: 5 is received at once and 7 asks first. A 3
    // that is missing from the register is received without a question, unless toutEcartDemande is
    // set. On an empty register 1 is expected, so 2 asks.
    if (identite.numero > suivant || (toutEcartDemande && identite.numero != suivant))
        return SuiteIdentite::ConfirmerPrecedent;
    return SuiteIdentite::Recevoir;
}

// Opens no transaction itself: the row lasts only if the caller commits. A throw from one handler
// is not caught by the handlers beside it, so EDBMAJDeadLock goes straight to the caller, and the
// database's own message is kept in the log alone.
std::int64_t TdmReceptions::InsereReception(const QString& origine, const QString& etabOrigine, int numero,
                                            const QString& messageConcurrent) {
    const std::int64_t id = dm_.GetNewId();
    // With -1 the number is the row's own id: for a new id of 5012, NUMERO is 5012 as well.
    const std::int64_t n = numero == -1 ? id : numero;
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, NUMERO, DATE_RECEPTION, CONFIRME, ETABLISSEMENT_ID, "
                               "ORIGINE, ETAB_ORIGINE) VALUES (:ID, :NUMERO, :DATE_RECEPTION, 'N', :ETAB, :ORIGINE, "
                               ":ETAB_ORIGINE)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("NUMERO"), n},
                 {QStringLiteral("DATE_RECEPTION"), contexte_.dateTravail},
                 {QStringLiteral("ETAB"), contexte_.etablissementId},
                 {QStringLiteral("ORIGINE"), origine},
                 {QStringLiteral("ETAB_ORIGINE"), etabOrigine}});
    } catch (const db::DbDuplicateKey& e) {
        journal('I', QStringLiteral("Erreur à la création d'une réception : ") + QString::fromUtf8(e.what()), kTagInsere);
        throw EDBMAJDeadLock(messageConcurrent);
    } catch (const db::DbConflict& e) {
        // The other user's row is still uncommitted past the wait: the same set, being received.
        journal('I', QStringLiteral("Erreur à la création d'une réception : ") + QString::fromUtf8(e.what()), kTagInsere);
        throw EDBMAJDeadLock(messageConcurrent);
    } catch (const db::DbError& e) {
        journal('I', QStringLiteral("Erreur à la création d'une réception : ") + QString::fromUtf8(e.what()), kTagInsere);
        throw;
    }
    return id;
}

ResultatReception TdmReceptions::Receptionner(const ReceptionTransfert& reception,
                                              const std::function<void(std::int64_t)>& enregistrer) {
    ResultatReception resultat;
    // Declared outside the guard's block because the copy is made inside the transaction but
    // installed after it has ended.
    std::unique_ptr<TCopieMarquee> copie;
    {
        TransactionGuard guard(dm_);
        // The row goes in first, so a set being registered by someone else is refused before the
        // kind's own inserts run, and those have the id to refer to.
        resultat.receptionId =
            InsereReception(reception.origine, reception.etabOrigine, reception.numero, reception.messageConcurrent);
        if (enregistrer) enregistrer(resultat.receptionId);
        // The flagged copy is written before the commit, so that a folder that takes no file stops the
        // reception whole; it is put in place of the zip only after the commit.
        try {
            // The flag must be set in the extracted file before the copy is built, since the copy
            // is zipped from the work folder. With no main file named, the set is zipped back
            // without a flag.
            if (!reception.fichierMarque.isEmpty())
                TdmTransferts::MarquerRecu(reception.dossierTravail, reception.fichierMarque, reception.champMarque);
            copie = std::make_unique<TCopieMarquee>(reception.zip, reception.dossierTravail, reception.fichiers);
        } catch (const std::exception& e) {
            journal('W', QStringLiteral("Marquage du transfert impossible : ") + QString::fromUtf8(e.what()), kTagMarquage);
            // The precise cause goes only to the log; the throw leaves the block before Commit, so
            // the inserts are undone.
            throw ETransfertInvalide(QStringLiteral("Marquage du transfert impossible."));
        }
        guard.Commit();
    }
    resultat.zipMarque = copie->Installer();
    // The rows are already committed here, so a failure is logged and reported in the result; an
    // exception would make a stored reception look refused.
    if (!resultat.zipMarque)
        journal('W', QStringLiteral("Marquage du transfert impossible : ") + reception.zip, kTagMarquage);
    return resultat;
}

int TdmReceptions::DernierNumeroTransfert(const QString& origine) {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT MAX(NUMERO) FROM TRANSFERTS_CG WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = :ORIGINE"),
        {{QStringLiteral("ETAB"), contexte_.etablissementId}, {QStringLiteral("ORIGINE"), origine}}, 0));
}

// Two users may read the same greatest number, say 12, and both try 13; the one whose insert meets
// a duplicate key or a lock conflict gets EDBMAJDeadLock. The caller's numero is set before the
// insert, so after an exception it holds a number that was not registered.
std::int64_t TdmReceptions::InsereTransfert(const QString& origine, int& numero, const QDate& date) {
    numero = DernierNumeroTransfert(origine) + 1;
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, "
                               "DATE_TRANSFERT) VALUES (:ID, :ETAB, :ORIGINE, :NUMERO, :DATE_TRANSFERT)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("ETAB"), contexte_.etablissementId},
                 {QStringLiteral("ORIGINE"), origine},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("DATE_TRANSFERT"), date}});
    } catch (const db::DbDuplicateKey& e) {
        journal('I', QStringLiteral("Erreur à la création du transfert : ") + QString::fromUtf8(e.what()), kTagTransfert);
        throw EDBMAJDeadLock(QStringLiteral("Un autre utilisateur est en train d'effectuer un transfert"));
    } catch (const db::DbConflict& e) {
        journal('I', QStringLiteral("Erreur à la création du transfert : ") + QString::fromUtf8(e.what()), kTagTransfert);
        throw EDBMAJDeadLock(QStringLiteral("Un autre utilisateur est en train d'effectuer un transfert"));
    } catch (const db::DbError& e) {
        journal('I', QStringLiteral("Erreur à la création du transfert : ") + QString::fromUtf8(e.what()), kTagTransfert);
        throw;
    }
    return id;
}

}  // namespace qor
