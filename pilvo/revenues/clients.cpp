/*
 * Reads the clients of mémoires with their use count and turnover, checks what was typed, and
 * adds, changes or deletes a client inside a save loop that can try again. One SELECT text feeds
 * the list, the printed list and the single-client read; the list and its index courant are the
 * state that the row-based methods share. To change a client, ChargerEmpreinte must run first,
 * because Enregistrer compares the base with that fingerprint before it writes. The plain writes
 * throw EDBMAJCumul for a conflict, the type the loop is built on, and EDBMAJImpossible for a
 * refusal. Enregistrer and Supprimer then turn the loop's outcome into a TResultatClient.
 */
#include "pilvo/revenues/clients.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::pilvo::revenues {

namespace {

using T = QString;

// The text ends just after the FROM clause, with a blank, so that callers can append their own
// WHERE and ORDER BY. UTILISATION counts mémoires of all establishments, while both sums are
// limited to one: :E1 and :E2 must both be bound to the session's establishment. The sums are
// subqueries rather than joins, so a client with two mémoires and three corrections stays one row
// and no amount is counted twice.
const char* const kColonnes =
    "SELECT C.CLIENT_MEMOIRE_ID, C.NOM, C.ADRESSE, C.CODE_POSTAL, C.VILLE, C.TEMPORAIRE, C.TELEPHONE, C.TELECOPIE, "
    "C.CORRESPONDANT, C.REFERENCE, C.DEMATERIALISE, C.IDENTIFIANT, "
    "(SELECT COUNT(*) FROM MEMOIRES U WHERE U.CLIENT_MEMOIRE_ID = C.CLIENT_MEMOIRE_ID) AS UTILISATION, "
    "(SELECT SUM(M.MONTANT) FROM MEMOIRES M WHERE M.CLIENT_MEMOIRE_ID = C.CLIENT_MEMOIRE_ID "
    "AND M.ETABLISSEMENT_ID = :E1) AS caMemoire, "
    "(SELECT SUM(R.MONTANT) FROM RECTIFS_MEMOIRE R JOIN MEMOIRES M2 ON M2.MEMOIRE_ID = R.MEMOIRE_ID "
    "WHERE M2.CLIENT_MEMOIRE_ID = C.CLIENT_MEMOIRE_ID AND R.ETABLISSEMENT_ID = :E2) AS caRectificatif "
    "FROM CLIENTS_MEMOIRE C ";

// Expects the cursor on a row of kColonnes, since the fields are found by the names selected
// there.
TClient lire(db::Query& q) {
    TClient c;
    c.id = q.FieldByName(T("CLIENT_MEMOIRE_ID")).AsLargeInt();
    c.nom = q.FieldByName(T("NOM")).AsString();
    c.adresse = q.FieldByName(T("ADRESSE")).AsString();
    c.codePostal = q.FieldByName(T("CODE_POSTAL")).AsString();
    c.ville = q.FieldByName(T("VILLE")).AsString();
    c.temporaire = q.FieldByName(T("TEMPORAIRE")).AsString().trimmed().toUpper() == T("O");
    c.telephone = q.FieldByName(T("TELEPHONE")).AsString();
    c.telecopie = q.FieldByName(T("TELECOPIE")).AsString();
    c.correspondant = q.FieldByName(T("CORRESPONDANT")).AsString();
    c.reference = q.FieldByName(T("REFERENCE")).AsString();
    c.dematerialise = q.FieldByName(T("DEMATERIALISE")).AsString().trimmed().toUpper() == T("O");
    c.identifiant = q.FieldByName(T("IDENTIFIANT")).AsString();
    c.utilisation = q.FieldByName(T("UTILISATION")).AsInteger();
    // SUM gives NULL when there is no row to add, so NULL tells "no mémoire here" apart from
    // mémoires that add up to zero. With mémoires of 100 and 50 and a correction of -20, aChiffre
    // is true and the turnover is 130.
    c.aChiffre = !q.FieldByName(T("caMemoire")).IsNull();
    c.chiffreAffaires = q.FieldByName(T("caMemoire")).AsCurrency() + q.FieldByName(T("caRectificatif")).AsCurrency();
    return c;
}

// Shared by the INSERT and the UPDATE so that both store the same form; the caller adds :ID. Name
// and town are put in capitals (" Dupont " becomes "DUPONT"), which GetNomClient's comparison
// relies on; the other texts are just trimmed. The flags become 'O' or 'N', as lire reads them
// back.
db::NamedValues valeurs(const TClient& c) {
    return {{T("N"), c.nom.trimmed().toUpper()},
            {T("A"), c.adresse.trimmed()},
            {T("CP"), c.codePostal.trimmed()},
            {T("V"), c.ville.trimmed().toUpper()},
            {T("TEL"), c.telephone.trimmed()},
            {T("FAX"), c.telecopie.trimmed()},
            {T("COR"), c.correspondant.trimmed()},
            {T("REF"), c.reference.trimmed()},
            {T("TMP"), c.temporaire ? T("O") : T("N")},
            {T("DEM"), c.dematerialise ? T("O") : T("N")},
            {T("IDT"), c.identifiant.trimmed()}};
}

// Runs a write and turns database errors into the two exceptions the callers work with. Handlers
// are tried in order, so the specific ones must stay above DbError.
template <class F>
void ecrire(TdmMain& dm, const char* quoi, F&& f) {
    try {
        f();
    } catch (const db::DbConflict&) {
        // A conflict may clear by itself, hence the type that Enregistrer and Supprimer hand to
        // the save loop as the one to try again.
        throw EDBMAJCumul(T("Client modifié (ou supprimé) par un autre utilisateur"));
    } catch (const db::DbConnectionLost&) {
        // A lost connection goes up unchanged, so that it isn't reported as a refused update.
        throw;
    } catch (const db::DbError& e) {
        dm.ServerLogClient().AddMsgInfo(T("PILVO : Erreur ") + QString::fromUtf8(quoi) + T(" d'un client - ") +
                                            QString::fromUtf8(e.what()),
                                        T("TdmClients"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
}

}  // namespace

TdmClients::TdmClients(TdmMain& dm, const SessionContext& session)
    : tqGrilleVisu(&dm.MyConnection()), tqListeClients(&dm.MyConnection()), dm_(dm), session_(session) {}

// Fills the query for printing and leaves the list and the current row alone. A selection other
// than 1 or 2 adds no WHERE.
void TdmClients::PreparerEdition(int selection) {
    QString where;
    if (selection == 1) where = T("WHERE C.TEMPORAIRE = 'N' ");
    if (selection == 2) where = T("WHERE C.TEMPORAIRE = 'O' ");
    tqListeClients.Close();
    tqListeClients.SetSQL(T::fromLatin1(kColonnes) + where + T("ORDER BY C.NOM, C.CLIENT_MEMOIRE_ID"));
    db::Bind(tqListeClients, {{T("E1"), session_.etablissementId}, {T("E2"), session_.etablissementId}});
    tqListeClients.Open();
}

void TdmClients::DefinirRequeteGrilleVisu(int selection) {
    QString where;
    if (selection == 1) where = T("WHERE C.TEMPORAIRE = 'N' ");
    if (selection == 2) where = T("WHERE C.TEMPORAIRE = 'O' ");
    // The current id has to be taken before the list is emptied; afterwards the index would point
    // to nothing.
    const std::int64_t garde = GetIdCourant();
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(T::fromLatin1(kColonnes) + where + T("ORDER BY C.NOM, C.CLIENT_MEMOIRE_ID"));
    db::Bind(tqGrilleVisu, {{T("E1"), session_.etablissementId}, {T("E2"), session_.etablissementId}});
    tqGrilleVisu.Open();
    liste_.clear();
    for (tqGrilleVisu.First(); !tqGrilleVisu.Eof(); tqGrilleVisu.Next()) liste_.push_back(lire(tqGrilleVisu));
    // The loop leaves the cursor at the end, and the list window reads this same query.
    tqGrilleVisu.First();
    courant = liste_.empty() ? -1 : 0;
    // Goes back to the client that was current. If the new selection leaves him out, the first row
    // becomes current.
    Positionner(garde);
}

// Gives -1 when the index is outside the list, the same value as the id of an unset TClient.
std::int64_t TdmClients::GetIdCourant() const {
    if (courant < 0 || courant >= static_cast<int>(liste_.size())) return -1;
    return liste_[static_cast<std::size_t>(courant)].id;
}

// Falls back to the first row when the id is absent, and to -1 on an empty list. With ids 5, 8, 9,
// asking for 8 gives index 1 and asking for 7 gives index 0.
void TdmClients::Positionner(std::int64_t id) {
    const auto it = std::find_if(liste_.begin(), liste_.end(), [id](const TClient& c) { return c.id == id; });
    courant = it != liste_.end() ? static_cast<int>(it - liste_.begin()) : (liste_.empty() ? -1 : 0);
}

// Reads from the base, not from the list. A client who is gone comes back as a default TClient, so
// callers test for id -1.
TClient TdmClients::Lire(std::int64_t id) {
    auto q = db::OpenStatement(dm_.MyConnection(), T::fromLatin1(kColonnes) + T("WHERE C.CLIENT_MEMOIRE_ID = :ID"),
                               {{T("E1"), session_.etablissementId}, {T("E2"), session_.etablissementId}, {T("ID"), id}});
    return q->IsEmpty() ? TClient() : lire(*q);
}

// Rereads the current client and compares five fields with the list row. A new telephone number
// therefore still gives 0, and blanks around a text don't count as a change.
int TdmClients::InfosClientCourantInchangees() {
    if (courant < 0 || courant >= static_cast<int>(liste_.size())) return -1;
    const TClient& l = liste_[static_cast<std::size_t>(courant)];
    const TClient f = Lire(l.id);
    if (f.id == -1) return 2;
    return f.nom.trimmed() == l.nom.trimmed() && f.adresse.trimmed() == l.adresse.trimmed() &&
                   f.codePostal.trimmed() == l.codePostal.trimmed() && f.ville.trimmed() == l.ville.trimmed() &&
                   f.temporaire == l.temporaire
               ? 0
               : 1;
}

// Returns the id drawn before the insert, as the caller has no other way to learn it. No check of
// the entry is made here.
std::int64_t TdmClients::AjouterClient(const TClient& c) {
    const std::int64_t id = dm_.GetNewId();
    db::NamedValues v = valeurs(c);
    v.push_back({T("ID"), id});
    ecrire(dm_, "à la création", [&] {
        db::Run(dm_.MyConnection(),
                T("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, TELEPHONE, TELECOPIE, "
                  "CORRESPONDANT, REFERENCE, TEMPORAIRE, DEMATERIALISE, IDENTIFIANT) "
                  "VALUES (:ID, :N, :A, :CP, :V, :TEL, :FAX, :COR, :REF, :TMP, :DEM, :IDT)"),
                v);
    });
    return id;
}

void TdmClients::ModifierClient(const TClient& c) {
    db::NamedValues v = valeurs(c);
    v.push_back({T("ID"), c.id});
    std::int64_t n = 0;
    ecrire(dm_, "à la modification", [&] {
        n = db::Run(dm_.MyConnection(),
                    T("UPDATE CLIENTS_MEMOIRE SET NOM = :N, ADRESSE = :A, CODE_POSTAL = :CP, VILLE = :V, TELEPHONE = :TEL, "
                      "TELECOPIE = :FAX, CORRESPONDANT = :COR, REFERENCE = :REF, TEMPORAIRE = :TMP, DEMATERIALISE = :DEM, "
                      "IDENTIFIANT = :IDT WHERE CLIENT_MEMOIRE_ID = :ID"),
                    v);
    });
    // No row updated is taken to mean the client is gone. It is thrown outside ecrire and as a
    // refusal, since another attempt would not bring the row back.
    if (n == 0) throw EDBMAJImpossible(T("Client supprimé par un autre utilisateur"));
}

void TdmClients::SupprimerClient(std::int64_t id) {
    std::int64_t n = 0;
    ecrire(dm_, "à la suppression", [&] {
        // Never a client some mémoire names, even one another user just wrote (a locking read).
        if (db::Exists(dm_.MyConnection(), T("SELECT 1 FROM MEMOIRES WHERE CLIENT_MEMOIRE_ID = :ID LOCK IN SHARE MODE"),
                       {{T("ID"), id}}))
            return;
        n = db::Run(dm_.MyConnection(), T("DELETE FROM CLIENTS_MEMOIRE WHERE CLIENT_MEMOIRE_ID = :ID"), {{T("ID"), id}});
    });
    // The early return above leaves n at 0, so a client still in use and one already deleted end
    // in the same refusal.
    if (n == 0) throw EDBMAJImpossible(T("Client supprimé par un autre utilisateur ou utilisé"));
    const auto it = std::find_if(liste_.begin(), liste_.end(), [id](const TClient& c) { return c.id == id; });
    if (it != liste_.end()) {
        // The neighbour's id is noted before erase, which invalidates the iterators. With ids 5,
        // 8, 9, deleting 8 selects 9 and deleting 9 selects 8; deleting the last one left gives
        // -1.
        std::int64_t suivant = -1;
        if (std::next(it) != liste_.end())
            suivant = std::next(it)->id;
        else if (it != liste_.begin())
            suivant = std::prev(it)->id;
        liste_.erase(it);
        Positionner(suivant);
    }
}

// Tells whether a client bears this name, ignoring case and outer blanks. It would also find the
// client being edited, which NomEnDouble has to rule out.
bool TdmClients::GetNomClient(const QString& nom) {
    return db::Exists(dm_.MyConnection(), T("SELECT 1 FROM CLIENTS_MEMOIRE WHERE UPPER(NOM) = :N"),
                      {{T("N"), nom.trimmed().toUpper()}});
}

bool TdmClients::ClientADesMemoires(std::int64_t id) {
    return db::Exists(dm_.MyConnection(), T("SELECT 1 FROM MEMOIRES WHERE CLIENT_MEMOIRE_ID = :ID"), {{T("ID"), id}});
}

// Gives zero both for a client without mémoires here and for an unknown id, because Lire then
// returns aChiffre false.
Currency TdmClients::ChiffreAffaireClient(std::int64_t id) {
    const TClient c = Lire(id);
    return c.aChiffre ? c.chiffreAffaires : Currency();
}

QString TdmClients::ControlerSaisie(const TClient& c) {
    if (c.nom.trimmed().isEmpty()) return T("La saisie du nom du client est obligatoire");
    if (c.adresse.trimmed().isEmpty()) return T("La saisie de l'adresse du client est obligatoire");
    if (c.codePostal.trimmed().isEmpty()) return T("La saisie du code postal est obligatoire");
    if (c.ville.trimmed().isEmpty()) return T("La saisie de la ville est obligatoire");
    if (c.reference.trimmed().isEmpty()) return T("La saisie de la référence du client est obligatoire");
    // The identifier is required just for a client whose dematerialised flag is set.
    if (c.dematerialise && c.identifiant.trimmed().isEmpty())
        return T("La saisie de l'identifiant client est obligatoire si la dématérialisation est cochée.");
    return {};
}

bool TdmClients::NomEnDouble(const TClient& c, const QString& nomLu) {
    // nomLu is the name as it was loaded. An unchanged name would match the client's own row, so
    // it is not looked up; a new client has a negative id and goes straight to the lookup.
    if (c.id >= 0 && c.nom == nomLu) return false;
    return GetNomClient(c.nom);
}

void TdmClients::ChargerEmpreinte(std::int64_t id) {
    empreinte_.Charger(dm_.MyConnection(),
                       {{T("SELECT * FROM CLIENTS_MEMOIRE WHERE CLIENT_MEMOIRE_ID = :ID"), {{T("ID"), id}}}});
    // Noted after the read has succeeded: Enregistrer trusts the fingerprint for this id alone.
    empreinteId_ = id;
}

// The body may run more than once, so it starts from c each time and keeps its working copy local.
TResultatClient TdmClients::Enregistrer(const TClient& c) {
    TResultatClient r;
    std::int64_t id = c.id;
    const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            if (c.id < 0) {
                id = AjouterClient(c);
                return;
            }
            // A client the dialog did not load has nothing to compare: refused as a change is.
            EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(), empreinteId_ == c.id ? &empreinte_ : nullptr);
            // c can't be altered, and the stored name must replace the typed one while the other
            // fields are still saved.
            TClient ecrit = c;
            // A client some mémoire names keeps his name.
            if (ClientADesMemoires(c.id)) {
                const TClient stocke = Lire(c.id);
                if (stocke.id == -1) throw EDBMAJImpossible(T("Client supprimé par un autre utilisateur"));
                ecrit.nom = stocke.nom;
            }
            ModifierClient(ecrit);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailClient.ValiderSaisie")); });
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.sauve = true;
        r.id = id;
        Positionner(id);
    } else {
        r.message = TexteEchecSauvegarde(s);
    }
    return r;
}

TResultatClient TdmClients::Supprimer(std::int64_t id) {
    TResultatClient r;
    const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3, [&] { SupprimerClient(id); },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmVisuClients.Delete")); });
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.sauve = true;
    } else {
        // One text for every failure, whether the client is in use, gone or locked.
        r.message = T("Impossible de supprimer ce client. Veuillez rafraîchir votre affichage");
    }
    return r;
}

}  // namespace qor::pilvo::revenues
