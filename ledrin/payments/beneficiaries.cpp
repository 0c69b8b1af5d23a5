/*
 * Reads, checks and writes the beneficiaries of payments and their payees. RechercheBeneficiaire
 * loads one for a window, together with a fingerprint of its rows; EnregistrerBeneficiaire takes
 * both back and saves everything in one transaction, after locking the rows and comparing them
 * with that fingerprint. The Insert, Update and Delete methods each run one statement and open no
 * transaction of their own. Most failures go through echec, which logs and throws again, so the
 * methods that use it have no error value to return. The remaining queries answer questions about
 * duplicates, use in payments and turnover.
 */
#include "ledrin/payments/beneficiaries.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/validation_in_progress.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// A mode of 0 stands for no payment mode and is stored as null. The reads use a LEFT JOIN on
// MODES_PAIEMENTS, so such a row is still found.
db::Value mode(int m) { return m == 0 ? db::Value() : db::Value(m); }
QString ouiNon(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

// Gives one text per row of a query that selects the name first and the town second, as "NAME
// (TOWN)", or the name alone when the town is null or empty. The order of the query is kept.
QStringList nomsEtVilles(db::Query& q) {
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString ville = q.Fields(1).IsNull() ? QString() : q.Fields(1).AsString();
        r << (ville.isEmpty() ? q.Fields(0).AsString() : q.Fields(0).AsString() + QStringLiteral(" (") + ville +
                                                             QStringLiteral(")"));
    }
    return r;
}

}  // namespace

TdmBeneficiaire::TdmBeneficiaire(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Logs the failure; a row lock held too long is another user's change (message 240).
void TdmBeneficiaire::echec(const QString& texte, const std::exception& e, const QString& operation) {
    // `texte` must contain %1, which receives the exception's message. The failure is logged
    // before the type of the exception is looked at, so a lock wait leaves its trace as well.
    dm_.Log('W', texte.arg(QString::fromUtf8(e.what())), QStringLiteral("TdmBeneficiaire.") + operation);
    if (dynamic_cast<const db::DbLockTimeout*>(&e)) throw EDBMAJDeadLock(dm_.GetMessageTexte(240));
    // Throws the caught exception again with its own type, so echec may be called from inside a
    // catch block and nowhere else: with no exception in flight, this statement ends the program.
    // Since echec does not return, its callers need no return statement after it.
    throw;
}

// Highest number among the establishment's beneficiaries of origin 'C', or 0 when there is none.
// With `verrouiller` the rows read stay locked until the transaction ends, so another save that
// locks them waits before it works out its own number.
int TdmBeneficiaire::RetourneLastNo(const QString& etablissement, bool verrouiller) {
    std::unique_ptr<db::Query> q;
    try {
        q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT NUMERO FROM BENEFICIAIRES_PAIEMENTS WHERE ORIGINE = 'C' AND "
                           "ETABLISSEMENT_ID = :ETAB_ID") +
                (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
            {{QStringLiteral("ETAB_ID"), etablissement}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture du fichier bénéficiaire [%1]."), e, QStringLiteral("RetourneLastNo"));
    }
    int dernier = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        bool ok = false;
        // The first five characters are the number proper: 90001B and 90014A give 90001 and 90014,
        // hence 90014. The maximum is taken on integers, so the order of the rows is of no
        // importance. A value that does not convert stops the search with an error instead of
        // being skipped, as a skipped row could lead to a number already in use.
        const int n = q->Fields(0).AsString().left(5).toInt(&ok);
        if (!ok) throw EQorError(L("'%1' n'est pas une valeur entière valide").arg(q->Fields(0).AsString().left(5)));
        dernier = std::max(dernier, n);
    }
    return dernier;
}

// The two reads whose results make up the fingerprint of a beneficiary. The payees are read with
// every column and sorted by id, so that an unchanged set comes back in the same order. The
// columns of the beneficiary are listed by name: a new one has to be added here before a change to
// it can be noticed.
LecturesEnregistrement LecturesBeneficiaire(std::int64_t id) {
    const db::NamedValues v{{QStringLiteral("b"), static_cast<long long>(id)}};
    // Every column but the turnover with the authorising officer, which the validation of the
    // received entries moves while the window is open and which the save never writes.
    return {{QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, MODE_PAIEMENT_ID, LIBELLE, "
                            "RAISON_SOCIALE, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, DOMICILIATION, ORIGINE, RIB, IBAN, BIC, "
                            "SEPA FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :b"),
             v},
            {QStringLiteral("SELECT * FROM DESTINATAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :b ORDER BY "
                            "DESTINATAIRE_PAIEMENT_ID"),
             v}};
}

// Saves the beneficiary and its payees together and reports the outcome as a value: Refus with a
// message number when a rule forbids the save, Erreur when something failed, Fait with the id once
// committed. The order counts: lock, check, write the beneficiary, write the payees, read the new
// state, commit. A refusal returns before Commit.
TIssueEcriture TdmBeneficiaire::EnregistrerBeneficiaire(TBeneficiaire& b,
                                                        const TEnregistrementBeneficiaire& e) {
    const QString supprime = L("Le bénéficiaire vient d'être supprimé par un autre utilisateur");
    try {
        TransactionGuard t(dm_);
        const auto& liste = b.Destinataires();
        // One name per establishment, checked again under the lock of the establishment's
        // beneficiaries: another workstation may have saved the same name since the window's check.
        db::OpenStatement(dm_.MyConnection(),
                          QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                         "ETABLISSEMENT_ID = :e FOR UPDATE"),
                          {{QStringLiteral("e"), b.etablissement_id()}});
        // Despite its name, RaisonUniquePourEtab answers true when another beneficiary already
        // bears the name, hence the refusal on true. A creation passes 0, since it has no row of
        // its own to leave out of the search; an update passes its id so as not to collide with
        // itself.
        if (RaisonUniquePourEtab(e.creation ? 0 : b.beneficiaire_paiement_id(), b.raison_sociale(), b.etablissement_id()))
            return TIssueEcriture::Refus(96);
        if (e.creation) {
            // The number follows from the highest one stored, read with the rows locked, so it has
            // to be worked out inside this transaction. An empty result means no further number
            // can be given, and the save is refused with 95 before an id is drawn.
            b.Setnumero(TBeneficiaire::NumeroSuivant(RetourneLastNo(b.etablissement_id(), true)));
            if (b.numero().isEmpty()) return TIssueEcriture::Refus(95);
            // The id is set on the object before the insert because the payees below are written
            // with it. If the save fails afterwards the object keeps that id, which is why the
            // code tells a creation by e.creation and not by an id of 0.
            b.Setbeneficiaire_paiement_id(dm_.GetNewId());
            InsertBenef(b.beneficiaire_paiement_id(), b.mode_paiement_id(), QStringLiteral("C"),
                        b.etablissement_id(), b.numero(), b.raison_sociale(), b.adresse1(), b.adresse2(),
                        b.code_postal(), b.ville(), b.rib(), b.domiciliation(), b.iban(), b.bic(), b.SEPA());
        } else {
            // By id: a number such as 90001B recurs from one establishment to the next.
            const auto stocke = VerrouillerBeneficiaire(b.beneficiaire_paiement_id());
            if (!stocke) throw EQorError(supprime);
            // The establishment and the name as loaded must still be those stored. This is checked
            // under the row's lock, so neither can change between the comparison and the commit.
            if (stocke->etablissement != e.etablissementCharge || stocke->raisonSociale != e.raisonChargee)
                return TIssueEcriture::Refus(240);
            // Its row and its payees as the window loaded them: the payees are written from the
            // window's list, so a payee another workstation added, changed or removed would be undone.
            // Without what the window loaded there is nothing to compare: refused, never written blind.
            try {
                EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(), e.empreinte);
            } catch (const EEnregistrementModifie&) {
                return TIssueEcriture::Refus(240);
            }
            // The beneficiary's row is written just when it was modified itself; a change limited
            // to the payees skips the update and goes straight to the loop. An update that touches
            // no row is reported as a deletion by another user.
            if (b.Etat() == isModified &&
                !UpdateBenef(b.beneficiaire_paiement_id(), b.mode_paiement_id(), b.etablissement_id(),
                             b.raison_sociale(), b.adresse1(), b.adresse2(), b.code_postal(), b.ville(),
                             b.rib(), b.domiciliation(), b.iban(), b.bic(), b.SEPA()))
                throw EQorError(supprime);
        }
        // The state of each payee decides its statement, and one in none of the states tested is
        // left alone. In a creation nothing is stored yet: a payee marked deleted is skipped, and
        // the others are inserted whatever their state. With one new, one modified and one deleted
        // payee, an update runs one insert, one update and one delete.
        for (int i = 0; i < liste.Count(); ++i) {
            auto& d = liste.GetDestinataire(i);
            if (d.Etat() == isDeleted) {
                if (!e.creation) DeleteDest(d.destinataire_paiement_id());
            } else if (e.creation || d.Etat() == isNew) {
                // The id is drawn here, just before the insert, since InsertDest reads it from the
                // payee itself.
                d.Setdestinataire_paiement_id(dm_.GetNewId());
                InsertDest(d, b.beneficiaire_paiement_id());
            } else if (d.Etat() == isModified) {
                UpdateDest(d);
            }
        }
        // Reads the rows again after the writes but before the commit, while the locks still keep
        // others out, so the new fingerprint holds this save and nothing later.
        const QByteArray apres = e.creation ? QByteArray() : e.empreinte->Relire(dm_.MyConnection());
        t.Commit();
        // Adopted after the commit: if the commit fails, the window keeps the fingerprint of what
        // is really stored. With the new one in place, a second save from the same window is not
        // taken for someone else's change.
        if (!e.creation) e.empreinte->Adopter(apres);
        return TIssueEcriture::Fait(b.beneficiaire_paiement_id());
    } catch (const std::exception& x) {
        // The errors thrown above, the deleted beneficiary included, end here and become a result,
        // so the caller does not have to catch them. A statement that failed in one of the methods
        // below has then been logged twice, once by echec under its own name and once here for the
        // whole save.
        const QString texte = QString::fromUtf8(x.what());
        dm_.Log('W', L("LEDR : Erreur lors de la mise à jour du bénéficiaire  [%1]").arg(texte),
                QStringLiteral("TdmBeneficiaire.EnregistrerBeneficiaire"));
        // A row another user kept locked past the wait says so (240) before the 249.
        return TIssueEcriture::Erreur(texte, AttenteVerrouEchouee(x) ? 240 : 0);
    }
}

// Returns true or throws; there is no false to test. The account kept depends on `sepa`: when it
// is true the RIB is stored empty whatever was passed, while the IBAN and the BIC are stored as
// given in both cases.
bool TdmBeneficiaire::InsertBenef(std::int64_t id, int modePaiement, const QString& origine,
                                  const QString& etablissement, const QString& numero, const QString& raisonSociale,
                                  const QString& adresse1, const QString& adresse2, const QString& codePostal,
                                  const QString& ville, const QString& rib, const QString& domiciliation,
                                  const QString& iban, const QString& bic, bool sepa) {
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, "
                               "MODE_PAIEMENT_ID, NUMERO, RAISON_SOCIALE, DOMICILIATION, RIB, ADRESSE1, ADRESSE2, "
                               "CODE_POSTAL, VILLE, ORIGINE, SEPA, IBAN, BIC) VALUES (:BenefID, :EtabId, "
                               ":ModePaiement, :Numero, :RaisonSociale, :Domiciliation, :Rib, :Adresse1, :Adresse2, "
                               ":CodePostal, :Ville, :Origine, :Sepa, :Iban, :Bic)"),
                {{QStringLiteral("BenefID"), static_cast<long long>(id)},
                 {QStringLiteral("EtabId"), etablissement},
                 {QStringLiteral("ModePaiement"), mode(modePaiement)},
                 {QStringLiteral("Numero"), numero},
                 {QStringLiteral("RaisonSociale"), raisonSociale.toUpper()},
                 {QStringLiteral("Domiciliation"), domiciliation},
                 {QStringLiteral("Rib"), sepa ? QString() : rib},
                 {QStringLiteral("Adresse1"), adresse1},
                 {QStringLiteral("Adresse2"), adresse2},
                 {QStringLiteral("CodePostal"), codePostal},
                 {QStringLiteral("Ville"), ville},
                 {QStringLiteral("Origine"), origine},
                 {QStringLiteral("Sepa"), ouiNon(sepa)},
                 {QStringLiteral("Iban"), iban},
                 {QStringLiteral("Bic"), bic}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à l'insertion du bénéficiaire ") + raisonSociale + QStringLiteral(" [%1]."), e,
              QStringLiteral("InsertBenef"));
    }
    return true;
}

// Writes neither the number nor the origin, which stay as they were at creation, nor the turnover
// CA_ORDO. As in the insert, a SEPA beneficiary has its RIB emptied, so turning SEPA on erases the
// RIB stored before.
bool TdmBeneficiaire::UpdateBenef(std::int64_t id, int modePaiement, const QString& etablissement,
                                  const QString& raisonSociale, const QString& adresse1, const QString& adresse2,
                                  const QString& codePostal, const QString& ville, const QString& rib,
                                  const QString& domiciliation, const QString& iban, const QString& bic, bool sepa) {
    try {
        // False means that no row has this id any more; the caller turns that into its message
        // about a deleted beneficiary. A failing statement throws instead.
        return db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE BENEFICIAIRES_PAIEMENTS SET ETABLISSEMENT_ID = :EtabId, MODE_PAIEMENT_ID = "
                               ":ModePaiement, RAISON_SOCIALE = :RaisonSociale, DOMICILIATION = :Domiciliation, RIB = "
                               ":Rib, ADRESSE1 = :Adresse1, ADRESSE2 = :Adresse2, CODE_POSTAL = :CodePostal, VILLE = "
                               ":Ville, SEPA = :Sepa, IBAN = :Iban, BIC = :Bic WHERE BENEFICIAIRE_PAIEMENT_ID = :BenefId"),
                {{QStringLiteral("BenefId"), static_cast<long long>(id)},
                 {QStringLiteral("EtabId"), etablissement},
                 {QStringLiteral("ModePaiement"), mode(modePaiement)},
                 {QStringLiteral("RaisonSociale"), raisonSociale},
                 {QStringLiteral("Domiciliation"), domiciliation},
                 {QStringLiteral("Rib"), sepa ? QString() : rib},
                 {QStringLiteral("Adresse1"), adresse1},
                 {QStringLiteral("Adresse2"), adresse2},
                 {QStringLiteral("CodePostal"), codePostal},
                 {QStringLiteral("Ville"), ville},
                 {QStringLiteral("Sepa"), ouiNon(sepa)},
                 {QStringLiteral("Iban"), iban},
                 {QStringLiteral("Bic"), bic}}) > 0;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la modification du bénéficiaire ") + raisonSociale + QStringLiteral(" [%1]."), e,
              QStringLiteral("UpdateBenef"));
    }
}

// The owner is passed apart from the payee because in a creation its id has just been drawn. The
// beneficiary's row is inserted first, so the id written here already refers to a row of the same
// transaction.
void TdmBeneficiaire::InsertDest(const TDestinataire& d, std::int64_t beneficiaire) {
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, "
                               "MODE_PAIEMENT_ID, RAISON_SOCIALE, VILLE, RIB, DOMICILIATION, SEPA, IBAN, BIC) VALUES "
                               "(:DestID, :BenefID, :Mode, :Raison, :Ville, :Rib, :Domi, :Sepa, :Iban, :Bic)"),
                {{QStringLiteral("DestID"), static_cast<long long>(d.destinataire_paiement_id())},
                 {QStringLiteral("BenefID"), static_cast<long long>(beneficiaire)},
                 {QStringLiteral("Mode"), mode(d.mode_paiement_id())},
                 {QStringLiteral("Raison"), d.raison_sociale()},
                 {QStringLiteral("Ville"), d.ville()},
                 {QStringLiteral("Rib"), d.SEPA() ? QString() : d.rib()},
                 {QStringLiteral("Domi"), d.domiciliation()},
                 {QStringLiteral("Sepa"), ouiNon(d.SEPA())},
                 {QStringLiteral("Iban"), d.iban()},
                 {QStringLiteral("Bic"), d.bic()}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à l'insertion du destinataire ") + d.raison_sociale() + QStringLiteral(" [%1]."), e,
              QStringLiteral("InsertDest"));
    }
}

// Finds the payee by its own id and leaves its beneficiary unchanged. The number of rows touched
// is not looked at: EnregistrerBeneficiaire has compared the stored payees with the loaded ones
// before it comes here.
void TdmBeneficiaire::UpdateDest(const TDestinataire& d) {
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE DESTINATAIRES_PAIEMENTS SET RAISON_SOCIALE = :Raison, VILLE = :Ville, "
                               "MODE_PAIEMENT_ID = :Mode, RIB = :Rib, DOMICILIATION = :Domi, SEPA = :Sepa, IBAN = "
                               ":Iban, BIC = :Bic WHERE DESTINATAIRE_PAIEMENT_ID = :DestID"),
                {{QStringLiteral("DestID"), static_cast<long long>(d.destinataire_paiement_id())},
                 {QStringLiteral("Mode"), mode(d.mode_paiement_id())},
                 {QStringLiteral("Raison"), d.raison_sociale()},
                 {QStringLiteral("Ville"), d.ville()},
                 {QStringLiteral("Rib"), d.SEPA() ? QString() : d.rib()},
                 {QStringLiteral("Domi"), d.domiciliation()},
                 {QStringLiteral("Sepa"), ouiNon(d.SEPA())},
                 {QStringLiteral("Iban"), d.iban()},
                 {QStringLiteral("Bic"), d.bic()}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la modification du destinataire ") + d.raison_sociale() + QStringLiteral(" [%1]."), e,
              QStringLiteral("UpdateDest"));
    }
}

// An id that matches no row is not an error: the statement then deletes nothing and the method
// returns normally.
void TdmBeneficiaire::DeleteDest(std::int64_t id) {
    try {
        db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM DESTINATAIRES_PAIEMENTS WHERE DESTINATAIRE_PAIEMENT_ID = :DestID"),
                {{QStringLiteral("DestID"), static_cast<long long>(id)}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la destruction du destinataire  [%1]."), e, QStringLiteral("DeleteDest"));
    }
}

// Returns true as soon as the statement has run, even if no row had this id, so true does not
// prove that something was deleted.
bool TdmBeneficiaire::DeleteBenef(std::int64_t id) {
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("DELETE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :BenefID"),
                {{QStringLiteral("BenefID"), static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        // Does not go through echec: a database error is replaced by an EQorError carrying the
        // very text that was logged. The caller therefore receives neither the original exception
        // nor message 240, and an exception of another kind passes through without being logged
        // here.
        const QString texte = L("LEDR : Echec à la destruction du bénéficiaire  [%1].").arg(e.text());
        dm_.Log('W', texte, QStringLiteral("TdmBeneficiaire.DeleteBenef"));
        throw EQorError(texte);
    }
    return true;
}

// Loads a beneficiary and its payees, or returns null when the id has no row. `empreinte` is
// optional: a caller that means to save later passes one and hands it back to
// EnregistrerBeneficiaire, a caller that just reads can pass null.
std::unique_ptr<TBeneficiaire> TdmBeneficiaire::RechercheBeneficiaire(std::int64_t id, EmpreinteEnregistrement* empreinte) {
    // The log names the read that failed: the beneficiary's row, or its payees.
    const char* lecture = "LEDR : Echec à la lecture du fichier bénéficiaire [%1].";
    try {
        // Taken before what the window shows: a change made in between is refused at the save rather
        // than missed.
        if (empreinte) empreinte->Charger(dm_.MyConnection(), LecturesBeneficiaire(id));
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT BP.BENEFICIAIRE_PAIEMENT_ID, BP.ETABLISSEMENT_ID, BP.MODE_PAIEMENT_ID, MP.LIBELLE, "
                           "BP.RAISON_SOCIALE, BP.ADRESSE1, BP.ADRESSE2, BP.CODE_POSTAL, BP.VILLE, BP.RIB, "
                           "BP.DOMICILIATION, BP.ORIGINE, BP.CA_ORDO, BP.NUMERO, BP.SEPA, BP.IBAN, BP.BIC FROM "
                           "BENEFICIAIRES_PAIEMENTS BP LEFT JOIN MODES_PAIEMENTS MP ON MP.MODE_PAIEMENT_ID = "
                           "BP.MODE_PAIEMENT_ID WHERE BP.BENEFICIAIRE_PAIEMENT_ID = :BenefId"),
            {{QStringLiteral("BenefId"), static_cast<long long>(id)}});
        // Tested before the object is created and before the payees are read, so a missing
        // beneficiary costs no second query. The fingerprint, when asked for, has been loaded by
        // then.
        if (q->IsEmpty()) return nullptr;
        auto b = std::make_unique<TBeneficiaire>();
        q->First();
        b->Load(*q);
        // Moved on before the second query is opened, so the catch below reports the read that was
        // really under way.
        lecture = "LEDR : Echec à la lecture des destinataires [%1].";
        auto d = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT DP.DESTINATAIRE_PAIEMENT_ID, DP.MODE_PAIEMENT_ID, MP.LIBELLE, DP.RAISON_SOCIALE, "
                           "DP.VILLE, DP.RIB, DP.DOMICILIATION, DP.SEPA, DP.IBAN, DP.BIC FROM DESTINATAIRES_PAIEMENTS "
                           "DP LEFT JOIN MODES_PAIEMENTS MP ON MP.MODE_PAIEMENT_ID = DP.MODE_PAIEMENT_ID WHERE "
                           "DP.BENEFICIAIRE_PAIEMENT_ID = :BENEFICIAIRE_ID ORDER BY DP.RAISON_SOCIALE"),
            {{QStringLiteral("BENEFICIAIRE_ID"), static_cast<long long>(id)}});
        d->First();
        // The payees come sorted by name, whereas the fingerprint sorts them by id: a renamed
        // payee may change place in this list without disturbing the comparison.
        b->Destinataires().Load(*d);
        return b;
    } catch (const std::exception& e) {
        echec(L(lecture), e, QStringLiteral("RechercheBeneficiaire"));
    }
}

// Reads the two values the save compares and locks the row at the same time. The lock lasts as
// long as the transaction, so the method serves its purpose inside one. An empty optional means
// the beneficiary no longer exists, which differs from a row whose two columns are null and come
// back as empty strings.
std::optional<TdmBeneficiaire::EtatStocke> TdmBeneficiaire::VerrouillerBeneficiaire(std::int64_t id) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT ETABLISSEMENT_ID, RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS "
                                                  "WHERE BENEFICIAIRE_PAIEMENT_ID = :BenefId FOR UPDATE"),
                                   {{QStringLiteral("BenefId"), static_cast<long long>(id)}});
        if (q->IsEmpty()) return std::nullopt;
        q->First();
        // The establishment is trimmed and the name is not, so a name that differs from the loaded
        // one by a trailing space counts as changed.
        return EtatStocke{q->Fields(0).IsNull() ? QString() : q->Fields(0).AsString().trimmed(),
                          q->Fields(1).IsNull() ? QString() : q->Fields(1).AsString()};
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture du fichier bénéficiaire [%1]."), e,
              QStringLiteral("VerrouillerBeneficiaire"));
    }
}

// A number can exist in several establishments and the search is not limited to one of them: the
// lowest id wins. If 90001B belongs to the beneficiaries 12 and 57, the answer is 12.
std::int64_t TdmBeneficiaire::RetourneIdBenef(const QString& numero) {
    try {
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                                "NUMERO = :Numero ORDER BY BENEFICIAIRE_PAIEMENT_ID LIMIT 1"),
                                 {{QStringLiteral("Numero"), numero}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des données [%1]."), e, QStringLiteral("RetourneIdBenef"));
    }
}

// True when a beneficiary of the establishment other than `id` already has this name, false when
// the name is free. This is the reverse of what the method's name suggests, so callers must refuse
// on true.
bool TdmBeneficiaire::RaisonUniquePourEtab(std::int64_t id, const QString& raisonSociale,
                                           const QString& etablissement) {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                         "RAISON_SOCIALE = :Raison AND ETABLISSEMENT_ID = :Etablissement AND "
                                         "BENEFICIAIRE_PAIEMENT_ID <> :BenefID"),
                          {{QStringLiteral("Raison"), raisonSociale},
                           {QStringLiteral("Etablissement"), etablissement},
                           {QStringLiteral("BenefID"), static_cast<long long>(id)}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des bénéficiaires [%1]."), e, QStringLiteral("RaisonUniquePourEtab"));
    }
}

// Names the other beneficiaries of the same establishment that hold the account `compte`; an empty
// list means there is none. `id` is left out so that a stored beneficiary does not find itself.
QStringList TdmBeneficiaire::BeneficiairesDeMemeRib(std::int64_t id, const QString& etablissement,
                                                    const QString& compte, const QString& genre) {
    // Just the exact text "R.I.B." selects the RIB column; any other text searches the IBAN. A
    // column name cannot be a bound parameter, so it is put into the statement as text, and it
    // comes from these two constants alone. The account itself is bound.
    const QString colonne = genre == QLatin1String("R.I.B.") ? QStringLiteral("RIB") : QStringLiteral("IBAN");
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT RAISON_SOCIALE, VILLE FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                                  "BENEFICIAIRE_PAIEMENT_ID <> :BenefId AND %1 = :Rib AND "
                                                  "ETABLISSEMENT_ID = :EtabId ORDER BY RAISON_SOCIALE")
                                       .arg(colonne),
                                   {{QStringLiteral("BenefId"), static_cast<long long>(id)},
                                    {QStringLiteral("Rib"), compte},
                                    {QStringLiteral("EtabId"), etablissement}});
        return nomsEtVilles(*q);
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des bénéficiaires de même numéro de compte [%1]."), e,
              QStringLiteral("BeneficiairesDeMemeRib"));
    }
}

// The same search among the payees of one beneficiary: two beneficiaries may share an account
// without either showing up here. The column is chosen from `genre` as in BeneficiairesDeMemeRib.
QStringList TdmBeneficiaire::DestinatairesDeMemeRib(std::int64_t destinataire, std::int64_t beneficiaire,
                                                    const QString& compte, const QString& genre) {
    const QString colonne = genre == QLatin1String("R.I.B.") ? QStringLiteral("RIB") : QStringLiteral("IBAN");
    // A new payee (id 0) is compared with every payee of the beneficiary.
    const QString sql = QStringLiteral("SELECT RAISON_SOCIALE, VILLE FROM DESTINATAIRES_PAIEMENTS WHERE %1 = :Rib AND "
                                       "BENEFICIAIRE_PAIEMENT_ID = :BenefId AND (:DestId = 0 OR "
                                       "DESTINATAIRE_PAIEMENT_ID <> :DestId) ")
                            .arg(colonne);
    const db::NamedValues v{{QStringLiteral("Rib"), compte},
                            {QStringLiteral("BenefId"), static_cast<long long>(beneficiaire)},
                            {QStringLiteral("DestId"), static_cast<long long>(destinataire)}};
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), sql + QStringLiteral("ORDER BY RAISON_SOCIALE"), v);
        return nomsEtVilles(*q);
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des destinataires de même compte [%1]."), e,
              QStringLiteral("DestinatairesDeMemeRib"));
    }
}

// Tells whether a payment refers to `id`, whose meaning depends on `genre`. "B" looks for any
// payment of the beneficiary, "RIB" just for those paid to the beneficiary itself (recipient type
// 'B'), and any other value takes `id` for a payee's. The spelling matters: "R.I.B.", as used by
// the duplicate searches, would fall into the payee case here.
bool TdmBeneficiaire::ExisteEnPaiement(std::int64_t id, const QString& genre) {
    // Both kinds of payment are searched in each case. A manual payment carries its recipient in
    // its own row, the others in LIGNES_PAIEMENTS, which is why the "RIB" case joins the lines:
    // one line of type 'B' is enough for the payment to count.
    QString sql;
    if (genre == QLatin1String("B"))
        sql = QStringLiteral("SELECT PM.PAIEMENT_ID FROM PAIEMENTS_MANUELS PM WHERE PM.BENEFICIAIRE_PAIEMENT_ID = :id "
                             "UNION SELECT PO.PAIEMENT_ID FROM PAIEMENTS_ORDO PO WHERE PO.BENEFICIAIRE_PAIEMENT_ID = :id");
    else if (genre == QLatin1String("RIB"))
        sql = QStringLiteral("SELECT PM.PAIEMENT_ID FROM PAIEMENTS_MANUELS PM WHERE PM.BENEFICIAIRE_PAIEMENT_ID = :id "
                             "AND PM.TYPE_DESTINATAIRE_ID = 'B' UNION SELECT PO.PAIEMENT_ID FROM PAIEMENTS_ORDO PO "
                             "JOIN LIGNES_PAIEMENTS LP ON LP.PAIEMENT_ID = PO.PAIEMENT_ID AND "
                             "LP.TYPE_DESTINATAIRE_ID = 'B' WHERE PO.BENEFICIAIRE_PAIEMENT_ID = :id");
    else
        sql = QStringLiteral("SELECT PM.PAIEMENT_ID FROM PAIEMENTS_MANUELS PM WHERE PM.DESTINATAIRE_PAIEMENT_ID = :id "
                             "UNION SELECT LP.PAIEMENT_ID FROM LIGNES_PAIEMENTS LP WHERE LP.DESTINATAIRE_PAIEMENT_ID = :id");
    try {
        return db::Exists(dm_.MyConnection(), sql, {{QStringLiteral("id"), static_cast<long long>(id)}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des destinataires existant en paiement[%1]."), e,
              QStringLiteral("ExisteEnPaiement"));
    }
}

// Adds up the manual payments whose liaison account has the function 'OPART'; the account number
// itself is not tested. The establishment is that of the liaison account, not that of the
// beneficiary. EXISTS is used instead of a join so that an account with several matching function
// rows does not count its payments more than once.
Currency TdmBeneficiaire::CASansOrdoPourCptes443(std::int64_t beneficiaire, const QString& etablissement) {
    try {
        return db::ScalarCurrency(
            dm_.MyConnection(),
            QStringLiteral("SELECT SUM(PM.MONTANT) AS MONTANT_TOTAL FROM PAIEMENTS_MANUELS PM JOIN COMPTES_CG CC ON "
                           "PM.COMPTE_LIAISON_ID = CC.COMPTE_CG_ID WHERE CC.ETABLISSEMENT_ID = :Etab AND "
                           "PM.BENEFICIAIRE_PAIEMENT_ID = :Benef AND EXISTS (SELECT 1 FROM FONCTION_COMPTE FC WHERE "
                           "FC.COMPTE_REFERENCE_ID = CC.COMPTE_REFERENCE_ID AND FC.FONCTION_ID = 'OPART')"),
            {{QStringLiteral("Etab"), etablissement}, {QStringLiteral("Benef"), static_cast<long long>(beneficiaire)}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture du fichier CASansOrdoCptes443 [%1]."), e,
              QStringLiteral("CASansOrdoPourCptes443"));
    }
}

// The complement of CASansOrdoPourCptes443: same tables and filters, with the function test
// reversed. A manual payment counted there is not counted here, so the two sums can be added
// without overlap. A change to the filters of one has to be made in the other, or payments would
// be lost or counted twice.
Currency TdmBeneficiaire::CASansOrdoPourAutresCptes(std::int64_t beneficiaire, const QString& etablissement) {
    try {
        return db::ScalarCurrency(
            dm_.MyConnection(),
            QStringLiteral("SELECT SUM(PM.MONTANT) AS MONTANT_TOTAL FROM PAIEMENTS_MANUELS PM JOIN COMPTES_CG CC ON "
                           "PM.COMPTE_LIAISON_ID = CC.COMPTE_CG_ID WHERE CC.ETABLISSEMENT_ID = :Etab AND "
                           "PM.BENEFICIAIRE_PAIEMENT_ID = :Benef AND NOT EXISTS (SELECT 1 FROM FONCTION_COMPTE FC "
                           "WHERE FC.COMPTE_REFERENCE_ID = CC.COMPTE_REFERENCE_ID AND FC.FONCTION_ID = 'OPART')"),
            {{QStringLiteral("Etab"), etablissement}, {QStringLiteral("Benef"), static_cast<long long>(beneficiaire)}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture du fichier CASansOrdoPourAutresCptes [%1]."), e,
              QStringLiteral("CASansOrdoPourAutresCptes"));
    }
}

// Gathers the three turnover figures. The one with the authorising officer is read ready-made from
// the beneficiary's row; the other two are summed from the manual payments at each call.
// `etablissement` limits those two sums and plays no part in the first figure.
TdmBeneficiaire::ChiffresAffaires TdmBeneficiaire::ChiffreAffaires(std::int64_t beneficiaire,
                                                                   const QString& etablissement) {
    ChiffresAffaires c;
    // Read without a try block, so a failure of this query reaches the caller with no entry in the
    // log, unlike a failure of the two sums that follow.
    c.avecOrdonnateur = db::ScalarCurrency(
        dm_.MyConnection(),
        QStringLiteral("SELECT CA_ORDO FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :b"),
        {{QStringLiteral("b"), static_cast<long long>(beneficiaire)}});
    c.sansOrdonnateur443 = CASansOrdoPourCptes443(beneficiaire, etablissement);
    c.sansOrdonnateurAutres = CASansOrdoPourAutresCptes(beneficiaire, etablissement);
    return c;
}

}  // namespace qor::ledrin::payments
