/*
 * Carries recovery orders from their entry to the receivables they become. TdmVisuRecouvrement
 * lists, checks and saves orders as long as they have no NUMERO; TdmRecouvrementDocuments::Editer
 * then numbers the waiting ones onto a new slip, and ValiderBordereau dates them and creates a
 * receivable with its first version for each. The stage of an order is read from its row: NUMERO
 * and BORDEREAU_ID are set by the print, DATE_VALIDATION by the validation. Writes run under a
 * TransactionGuard and commit last, so an exception or a refused print leaves the rows as they
 * were. The establishments given at construction bound what the listings return.
 */
#include "ledrin/receivables/recovery/recovery_orders.h"

#include "framework/bank_identifiers.h"
#include "framework/transaction_guard.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::recovery {

namespace {

// Accented texts are stored as UTF-8 narrow literals; read as Latin-1, each "é" would become two
// characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// A blank text is stored as NULL instead of an empty string, so a column has one form for "nothing
// entered": "  " gives NULL and " PARIS " gives "PARIS".
db::Value texteOuNul(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? db::Value() : db::Value(t);
}

// "E.ETABLISSEMENT_ID IN (:e0, :e1...)" with its bound values; never true for an empty list.
QString restriction(const QString& colonne, const QStringList& etablissements, db::NamedValues& valeurs) {
    // "IN ()" is a syntax error in MySQL, so an empty list needs a condition that is valid and
    // matches no row.
    if (etablissements.isEmpty()) return QStringLiteral("1 = 0");
    QStringList p;
    for (int i = 0; i < etablissements.size(); ++i) {
        // Two establishments on column X give "X IN (:etab0, :etab1)". The values are bound, while
        // the column name is pasted as SQL text and must come from the code. A caller adding its
        // own parameters has to avoid these names; the plain "etab" used by RemplitGrilleVisu does
        // not clash with "etab0".
        const QString nom = QStringLiteral("etab%1").arg(i);
        p << QLatin1Char(':') + nom;
        valeurs.push_back({nom, etablissements.at(i)});
    }
    return colonne + QStringLiteral(" IN (") + p.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Which failures of a step its log entry tells: all, all but the lock waits and duplicate keys (told
// by the window as another workstation's work), or only those that do not come from the server.
enum class Journal { Tout, SaufConflits, HorsServeur };

// One step of the documents' work under its operation's name: its failure is logged, then raised again.
template <class F>
auto etape(TdmMain& dm, char niveau, const char* texte, const char* operation, Journal quoi, F&& f) -> decltype(f()) {
    // The return type is that of f, so the same helper serves steps that give a value and steps
    // that give nothing.
    try {
        return f();
    } catch (const std::exception& e) {
        // Both forms of a conflict are looked for: the database layer's own exceptions, and the
        // ones `ecrire` turns them into when it runs inside a step.
        const bool conflit = dynamic_cast<const db::DbConflict*>(&e) || dynamic_cast<const db::DbDuplicateKey*>(&e) ||
                             dynamic_cast<const EDBMAJDeadLock*>(&e) || dynamic_cast<const EDBKeyViolation*>(&e);
        // A converted conflict counts as coming from the server too, so HorsServeur stays silent
        // on it whatever its base class is.
        const bool serveur = conflit || dynamic_cast<const db::DbError*>(&e);
        // A duplicate key is logged under Tout only; another DbError under Tout and SaufConflits;
        // an exception foreign to the database under all three. Nested steps each apply their own
        // rule, so one failure can be logged once per level, under different operation names.
        if (quoi == Journal::Tout || (quoi == Journal::SaufConflits && !conflit) ||
            (quoi == Journal::HorsServeur && !serveur))
            dm.Log(niveau, L(texte) + QString::fromUtf8(e.what()),
                   QStringLiteral("TdmRecouvrementDocuments.") + QLatin1String(operation));
        // A bare throw keeps the exception's real type, which the enclosing steps and
        // Enregistrer-style handlers choose on; throwing `e` would cut it down to std::exception.
        throw;
    }
}

// A write whose server refusals are told in the documents' words: `doublon` for a duplicate key,
// `verrou` for a lock held past the wait (nullptr lets it pass unchanged). `journal`, when given,
// logs the refusal first as `texte` + the server's message under the operation's name.
template <class F>
void ecrire(TdmMain& dm, const char* doublon, const char* verrou, const char* texte, const char* operation, F&& f) {
    // Without a text nothing is logged here, and the decision is left to the enclosing `etape`.
    const auto journaliser = [&](const db::DbError& e) {
        if (texte)
            dm.Log('W', L(texte) + QString::fromUtf8(e.what()),
                   QStringLiteral("TdmRecouvrementDocuments.") + QLatin1String(operation));
    };
    try {
        f();
    } catch (const db::DbDuplicateKey& e) {
        if (!doublon) throw;
        // Logged before the conversion, because the exception thrown next carries only the short
        // wording and the server's message would be lost.
        journaliser(e);
        throw EDBKeyViolation(L(doublon));
    } catch (const db::DbConflict& e) {
        if (!verrou) throw;
        // Same order as for the duplicate: the server's detail goes to the log, then the caller
        // gets the wording meant for the user.
        journaliser(e);
        throw EDBMAJDeadLock(L(verrou));
    }
}

// A slip's or an order's row of the documents' lists: id, establishment, number, date and amount, the
// first five columns of both queries.
LigneDetailDocuments ligneDocument(db::Query& q) {
    // Columns are read by position, so a query using this helper must keep these five first and in
    // this order. Extra columns may follow, as the account and the debtor do in `ordres`.
    LigneDetailDocuments l;
    l.id = q.Fields(0).AsLargeInt();
    l.etablissementId = q.Fields(1).AsString().trimmed();
    l.numero = q.Fields(2).AsInteger();
    // A NULL date leaves the field at its default value.
    if (!q.Fields(3).IsNull()) l.date = q.Fields(3).AsDate();
    l.montant = q.Fields(4).AsCurrency();
    return l;
}

}  // namespace

// An empty etablissementPrincipal means the slip's establishment stands on its own, and its name
// is printed alone. Otherwise main establishment A and annex B give "A, pour l'établissement: B".
QString DonneesBordereau::NomImprime() const {
    if (etablissementPrincipal.isEmpty()) return patronyme;
    return patronymePrincipal + L(", pour l'établissement: ") + patronyme;
}

// Follows the same test as NomImprime, but in the annex case the name comes after the identifier:
// main 1 and annex 2 named B give "1, pour l'établissement: 2 B".
QString DonneesBordereau::IdImprime() const {
    if (etablissementPrincipal.isEmpty()) return etablissementId;
    return etablissementPrincipal + L(", pour l'établissement: ") + etablissementId + QLatin1Char(' ') + patronyme;
}

// Builds the bank line of the printed slip. With `sepa` set, only the BIC and the IBAN are used
// and the RIB is ignored; without it, only the RIB is.
QString LigneTresor(const QString& libelle, const QString& rib, const QString& iban, const QString& bic, bool sepa) {
    if (sepa) return libelle + QStringLiteral("  -  BIC   ") + bic + QStringLiteral("      IBAN   ") + FormaterIBAN(iban);
    // Stored without blanks: printed as bank, branch, account and key; another form as it is.
    const QString stocke = NormaliserIdentifiantBancaire(rib);
    // 23 characters are 5 for the bank, 5 for the branch, 11 for the account and 2 for the key.
    // With any other length the text is printed as received, not in its normalised form.
    return libelle + QStringLiteral(" - ") + (stocke.size() == 23 ? FormaterRIB(stocke) : rib);
}

// ---- entry ----

TdmVisuRecouvrement::TdmVisuRecouvrement(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

// Lists the orders that can still be changed, those without a number, for establishments with
// COMPTA_GENE at 'O'. The account is reached by a LEFT JOIN, so an order whose account is not
// found stays in the list; the establishment by an inner one, since its flag decides.
std::vector<LigneOrdre> TdmVisuRecouvrement::RemplitGrilleVisu(int selection, const QString& etablissementId, int tri) {
    db::NamedValues v;
    QString sql = QStringLiteral(
        "SELECT O.ORDRE_RECOUVREMENT_ID, O.ETABLISSEMENT_ID, C.NUMERO, O.REFERENCE, O.MONTANT, O.DEBITEUR, "
        "O.NO_BORD_ORIGINE, O.NO_TITRE_ORIGINE, O.NB_PIECES, E.PATRONYME, O.RECETTE_EXTERNE, O.DATE_SAISIE "
        "FROM ORDRES_RECOUVREMENT O JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = O.ETABLISSEMENT_ID "
        "LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = O.COMPTE_CG_ID "
        "WHERE O.NUMERO IS NULL AND E.COMPTA_GENE = 'O' AND ") +
                  restriction(QStringLiteral("O.ETABLISSEMENT_ID"), etablissements_, v);
    // This condition is added to the restriction and does not replace it: an establishment outside
    // the user's list gives an empty grid, not that establishment's orders.
    if (selection == 1) {
        sql += QStringLiteral(" AND O.ETABLISSEMENT_ID = :etab");
        v.push_back({QStringLiteral("etab"), etablissementId});
    }
    // Any `tri` other than 1 sorts by entry date. Both sorts end with the order's id, so that rows
    // equal on the other keys keep the same place from one display to the next.
    sql += tri == 1 ? QStringLiteral(" ORDER BY O.ETABLISSEMENT_ID, C.NUMERO, O.ORDRE_RECOUVREMENT_ID")
                    : QStringLiteral(" ORDER BY O.DATE_SAISIE, O.ORDRE_RECOUVREMENT_ID");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<LigneOrdre> r;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneOrdre l;
        l.id = q->Fields(0).AsLargeInt();
        l.etablissementId = q->Fields(1).AsString().trimmed();
        l.compte = q->Fields(2).AsString().trimmed();
        l.reference = q->Fields(3).AsString();
        l.montant = q->Fields(4).AsCurrency();
        l.debiteur = q->Fields(5).AsString();
        l.noBordOrigine = q->Fields(6).AsInteger();
        l.noTitreOrigine = q->Fields(7).AsInteger();
        l.nbPieces = q->Fields(8).AsInteger();
        l.patronyme = q->Fields(9).AsString();
        l.recetteExterne = q->Fields(10).AsString();
        l.dateSaisie = q->Fields(11).AsDate();
        r.push_back(l);
    }
    return r;
}

// An account is offered when its reference account has the function 'PAR'. The joins are inner
// ones, so an account without a reference, or whose reference lacks that function, is left out.
std::vector<CompteLiaison> TdmVisuRecouvrement::RempirComboCptLiaisons(const QString& etablissementId) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE FROM COMPTES_CG C JOIN COMPTES_REFERENCES_PLAN R ON "
                           "R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID JOIN FONCTION_COMPTE F ON "
                           "F.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'PAR' "
                           "WHERE C.ETABLISSEMENT_ID = :e ORDER BY C.NUMERO"),
            {{QStringLiteral("e"), etablissementId}});
        std::vector<CompteLiaison> r;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString()});
        return r;
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : Erreur lors de la sélection des comptes de liaison !") + QLatin1Char('\r') +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRecouvrement.RempirComboCptLiaisons"));
        throw;
    }
}

namespace {

// What a modification of the order compares: its whole row.
LecturesEnregistrement lecturesOrdre(std::int64_t id) {
    // Selecting all columns makes a change count even where the dialog has no field for it, such
    // as the NUMERO or BORDEREAU_ID written by a print.
    return {{QStringLiteral("SELECT * FROM ORDRES_RECOUVREMENT WHERE ORDRE_RECOUVREMENT_ID = :id"),
             {{QStringLiteral("id"), static_cast<long long>(id)}}}};
}

}  // namespace

// Gives nothing both for an unknown id and for an order of an establishment outside the list. The
// number is not tested here, so a printed order can be loaded; Enregistrer is what refuses to
// change it. `empreinte` may be null when the order is only to be read.
std::optional<SaisieOrdre> TdmVisuRecouvrement::GetAOrdreRecouvrement(std::int64_t id, EmpreinteEnregistrement* empreinte) {
    db::NamedValues v{{QStringLiteral("id"), static_cast<long long>(id)}};
    const QString sql =
        QStringLiteral("SELECT ETABLISSEMENT_ID, COMPTE_CG_ID, MONTANT, REFERENCE, NB_PIECES, NO_TITRE_ORIGINE, "
                       "NO_BORD_ORIGINE, RECETTE_EXTERNE, DEBITEUR, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE "
                       "FROM ORDRES_RECOUVREMENT WHERE ORDRE_RECOUVREMENT_ID = :id AND ") +
        restriction(QStringLiteral("ETABLISSEMENT_ID"), etablissements_, v);
    // Declared outside the try block so that the result outlives it: the handler covers the reads,
    // and the row is unpacked afterwards.
    std::unique_ptr<db::Query> q;
    try {
        // Taken before what the dialog shows: a change made in between is refused at the save.
        if (empreinte) empreinte->Charger(dm_.MyConnection(), lecturesOrdre(id));
        q = db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : Erreur lors de la sélection d'un ordre de recouvrement   !") + QLatin1Char('\r') +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRecouvrement.GetAOrdreRecouvrement"));
        throw;
    }
    if (q->IsEmpty()) return std::nullopt;
    SaisieOrdre s;
    s.etablissementId = q->Fields(0).AsString().trimmed();
    s.compteId = q->Fields(1).AsLargeInt();
    s.montant = q->Fields(2).AsCurrency();
    s.reference = q->Fields(3).AsString().trimmed();
    s.nbPieces = q->Fields(4).AsInteger();
    s.noTitreOrigine = q->Fields(5).AsInteger();
    s.noBordOrigine = q->Fields(6).AsInteger();
    // Only an exact "O" is true; Enregistrer writes back "O" or "N", never NULL.
    s.recetteExterne = q->Fields(7).AsString() == QLatin1String("O");
    s.debiteur = q->Fields(8).AsString().trimmed();
    s.adresse1 = q->Fields(9).AsString().trimmed();
    s.adresse2 = q->Fields(10).AsString().trimmed();
    s.codePostal = q->Fields(11).AsString().trimmed();
    s.ville = q->Fields(12).AsString().trimmed();
    return s;
}

// The result is true while the order has not been printed, meaning that it may still be changed.
// An id without a row gives true as well, because no numbered row is found; in Enregistrer the
// count of written rows then catches it.
bool TdmVisuRecouvrement::VerifSiDocOREdite(std::int64_t id) {
    // A locking read inside a transaction: a print under way elsewhere is waited for.
    const QString verrou = dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString();
    try {
        return !db::Exists(dm_.MyConnection(),
                           QStringLiteral("SELECT 1 FROM ORDRES_RECOUVREMENT WHERE ORDRE_RECOUVREMENT_ID = :id AND "
                                          "NUMERO IS NOT NULL") + verrou,
                           {{QStringLiteral("id"), static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        // Logged, then raised: a print under way elsewhere is told as such by the save.
        dm_.Log('W', L("LEDRIN : Erreur lors de la vérification si l'ordre de recouvrement a été édité  !") + QLatin1Char('\r') +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRecouvrement.VerifSiDocOREdite"));
        // The handler does not answer true or false after a failure: taking an unreadable order
        // for an unprinted one would let the save go on.
        throw;
    }
}

// Returns the message number of the first rule broken, or 0 when the entry can be saved. The order
// of the tests decides what the user is told: with an empty reference and 1000 documents the
// answer is 300, and 290 comes only once the reference is filled in.
int TdmVisuRecouvrement::Controler(const SaisieOrdre& s, const std::vector<std::int64_t>& comptesOfferts) const {
    if (s.etablissementId.isEmpty() || !etablissements_.contains(s.etablissementId)) return 45;
    // The account must be among those offered, not merely exist: an id kept from another
    // establishment's list is refused like a missing one.
    if (s.compteId <= 0 || std::find(comptesOfferts.begin(), comptesOfferts.end(), s.compteId) == comptesOfferts.end())
        return 158;
    if (s.montant <= Currency()) return 161;
    if (s.reference.trimmed().isEmpty()) return 300;
    // Both ends are accepted: 0 and 999 pass, -1 and 1000 do not.
    if (s.nbPieces < 0 || s.nbPieces > 999) return 290;
    if (s.noTitreOrigine <= 0) return 284;
    if (s.noBordOrigine <= 0) return 285;
    if (s.debiteur.trimmed().isEmpty()) return 286;
    // One of the two address lines is enough, whichever it is.
    if (s.adresse1.trimmed().isEmpty() && s.adresse2.trimmed().isEmpty()) return 287;
    // The length is measured after trimming: " 75002 " passes with five characters, "750021" is
    // refused. Shorter codes pass, and digits are not required.
    if (s.codePostal.trimmed().isEmpty() || s.codePostal.trimmed().size() > 5) return 288;
    if (s.ville.trimmed().isEmpty()) return 289;
    return 0;
}

// Creates, modifies or deletes one order in a single transaction and returns its id. `id` is
// ignored for a creation, which draws its own. A modification needs a non-null `empreinte`, as its
// methods are called on it after the write; the other two modes do not use it.
std::int64_t TdmVisuRecouvrement::Enregistrer(Mode mode, std::int64_t id, const SaisieOrdre& s,
                                              EmpreinteEnregistrement* empreinte) {
    TransactionGuard trans(dm_);
    try {
        // A deletion writes no amount, so its decimals are not checked.
        if (mode != Mode::Suppression) ControlerDecimales(s.montant, ctx_, QStringLiteral("Montant"));
        // Comes before the comparison with the loaded row: a print changes the row too, and the
        // user should be told that the order was printed, not just that it changed.
        if (mode != Mode::Creation && !VerifSiDocOREdite(id)) throw EOrdreEdite(dm_.GetMessageTexte(319));
        // The order as the dialog loaded it, read again under lock (the check above holds its row):
        // another workstation's change since would be undone.
        if (mode == Mode::Modification) EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(), empreinte);
        // Values common to the insert and the update; each branch copies them and adds what it
        // alone names. The update leaves ETABLISSEMENT_ID out, so an order cannot change
        // establishment. The date is the working date even for a modification: an order entered on
        // the 1st and modified on the 5th is then numbered by Editer after one entered on the 3rd.
        const db::NamedValues valeurs{
            {QStringLiteral("compte"), static_cast<long long>(s.compteId)},
            {QStringLiteral("montant"), s.montant},
            {QStringLiteral("reference"), texteOuNul(s.reference)},
            {QStringLiteral("pieces"), s.nbPieces},
            {QStringLiteral("titre"), s.noTitreOrigine},
            {QStringLiteral("bord"), s.noBordOrigine},
            {QStringLiteral("externe"), s.recetteExterne ? QStringLiteral("O") : QStringLiteral("N")},
            {QStringLiteral("debiteur"), texteOuNul(s.debiteur)},
            {QStringLiteral("adresse1"), texteOuNul(s.adresse1)},
            {QStringLiteral("adresse2"), texteOuNul(s.adresse2)},
            {QStringLiteral("cp"), texteOuNul(s.codePostal)},
            {QStringLiteral("ville"), texteOuNul(s.ville.trimmed().toUpper())},
            {QStringLiteral("date"), ctx_.dateTravail},
        };
        if (mode == Mode::Creation) {
            // Drawn inside the transaction and put into the parameter itself, so the common return
            // at the end serves the three modes.
            id = dm_.GetNewId();
            db::NamedValues v = valeurs;
            v.push_back({QStringLiteral("id"), static_cast<long long>(id)});
            v.push_back({QStringLiteral("etab"), s.etablissementId});
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO ORDRES_RECOUVREMENT (ORDRE_RECOUVREMENT_ID, ETABLISSEMENT_ID, COMPTE_CG_ID, "
                                   "MONTANT, REFERENCE, NB_PIECES, NO_TITRE_ORIGINE, NO_BORD_ORIGINE, RECETTE_EXTERNE, "
                                   "DEBITEUR, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, DATE_SAISIE) VALUES (:id, :etab, "
                                   ":compte, :montant, :reference, :pieces, :titre, :bord, :externe, :debiteur, :adresse1, "
                                   ":adresse2, :cp, :ville, :date)"),
                    v);
        } else if (mode == Mode::Modification) {
            db::NamedValues v = valeurs;
            v.push_back({QStringLiteral("id"), static_cast<long long>(id)});
            // The condition on the number keeps a printed order as printed, whatever happened before.
            if (db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE ORDRES_RECOUVREMENT SET COMPTE_CG_ID = :compte, MONTANT = :montant, "
                                       "REFERENCE = :reference, NB_PIECES = :pieces, NO_TITRE_ORIGINE = :titre, "
                                       "NO_BORD_ORIGINE = :bord, RECETTE_EXTERNE = :externe, DEBITEUR = :debiteur, "
                                       "ADRESSE_1 = :adresse1, ADRESSE_2 = :adresse2, CODE_POSTAL = :cp, VILLE = :ville, "
                                       "DATE_SAISIE = :date WHERE ORDRE_RECOUVREMENT_ID = :id AND NUMERO IS NULL"),
                        v) != 1)
                throw EOrdreEdite(dm_.GetMessageTexte(319));
        } else {
            // Declared outside the inner try so that the count is judged after it. The exception
            // for zero rows is thus not logged as a failed deletion.
            int supprimes = 0;
            try {
                supprimes = db::Run(dm_.MyConnection(),
                                    QStringLiteral("DELETE FROM ORDRES_RECOUVREMENT WHERE ORDRE_RECOUVREMENT_ID = :id AND "
                                                   "NUMERO IS NULL"),
                                    {{QStringLiteral("id"), static_cast<long long>(id)}});
            } catch (const db::DbError& e) {
                dm_.Log('W', L("LEDRIN : Impossible de supprimer l'ordre de recouvrement ! : ") + QString::fromUtf8(e.what()),
                        QStringLiteral("TdmVisuRecouvrement.DeleteAOrdreRecouvrement"));
                throw;
            }
            // Zero rows means that the order was numbered or has disappeared; both cases give
            // message 319.
            if (supprimes != 1) throw EOrdreEdite(dm_.GetMessageTexte(319));
        }
        // Read back before the commit, while the transaction still holds the row, so the reading
        // is of this save and not of a later one. It is adopted only once the commit has
        // succeeded: if the commit fails, the caller keeps the state it had loaded.
        const QByteArray apres = mode == Mode::Modification ? empreinte->Relire(dm_.MyConnection()) : QByteArray();
        trans.Commit();
        if (mode == Mode::Modification) empreinte->Adopter(apres);
        return id;
    } catch (const db::DbDuplicateKey& e) {
        dm_.Log('E', L("LEDRIN : Impossible d'insérer un nouvel ordre de recouvrement ! : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRecouvrement.InsertAOrdreRecouvrement"));
        // Callers get the application's exception type with a readable text; the server's message
        // stays in the log.
        throw EDBKeyViolation(L("Ordre de recouvrement dupliqué !"));
    } catch (const db::DbConflict& e) {
        if (mode == Mode::Creation)
            dm_.Log('E', L("LEDRIN : Impossible d'insérer un nel ordre de recouvrement ! : ") + QString::fromUtf8(e.what()),
                    QStringLiteral("TdmVisuRecouvrement.InsertAOrdreRecouvrement"));
        else
            dm_.Log('W', L("LEDRIN : Erreur lors de la modification de l'ordre de recouvrement !") + QString::fromUtf8(e.what()),
                    QStringLiteral("TdmVisuRecouvrement.UpdateAOrdreRecouvrement"));
        throw EDBMAJDeadLock(mode == Mode::Creation ? L("Ordre de recouvrement modifié par un tiers !")
                                                    : L("Ordre de recouvrement modifié par un tiers"));
    }
}

// ---- documents ----

TdmRecouvrementDocuments::TdmRecouvrementDocuments(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

// An order with a slip but no validation date lies between Editer and ValiderBordereau. One such
// order is enough for true. Inside a transaction the read takes locks, so the answer also waits
// for a validation under way.
bool TdmRecouvrementDocuments::ExisteEditionAValider(const QString& etablissementId) {
    const QString verrou = dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString();
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ORDRES_RECOUVREMENT WHERE ETABLISSEMENT_ID = :e AND BORDEREAU_ID IS NOT "
                                     "NULL AND DATE_VALIDATION IS NULL LIMIT 1") + verrou,
                      {{QStringLiteral("e"), etablissementId}});
}

// Locks the waiting orders, numbers them on a new slip, has it printed, and commits only if the
// print succeeded. Nothing is returned for an establishment outside the list, a slip still to
// validate, no waiting order, or a print that was not made. Of these only the pending slip sets
// `refus`, to 430; the others leave it at 0. `refus` may be null.
std::optional<EditionBordereau> TdmRecouvrementDocuments::Editer(
    const QString& etablissementId, const std::function<bool(const EditionBordereau&)>& imprimer, int* refus) {
    if (refus) *refus = 0;
    if (!etablissements_.contains(etablissementId)) return std::nullopt;
    TransactionGuard trans(dm_);
    auto& cx = dm_.MyConnection();
    const db::NamedValues etab{{QStringLiteral("e"), etablissementId}};
    // Filled in entry-date order, then by id; this sequence is the one in which numbers are given
    // below.
    std::vector<std::int64_t> ids;
    bool aValider = false;
    etape(dm_, 'I', "LEDRIN : Erreur lors de la construction de la requête de l'état des ordres de paiement : ",
          "ConstructionEtatOrdresDePaiement", Journal::SaufConflits, [&] {
              // The waiting orders, locked: a save elsewhere waits for the print to end, and then finds
              // them numbered.
              auto q = db::OpenStatement(cx,
                                         QStringLiteral("SELECT ORDRE_RECOUVREMENT_ID FROM ORDRES_RECOUVREMENT WHERE "
                                                        "ETABLISSEMENT_ID = :e AND BORDEREAU_ID IS NULL AND NUMERO IS NULL "
                                                        "ORDER BY DATE_SAISIE, ORDRE_RECOUVREMENT_ID FOR UPDATE"),
                                         etab);
              for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsLargeInt());
              aValider = ExisteEditionAValider(etablissementId);
          });
    // Tested before the empty list: an establishment with a slip to validate and no waiting order
    // gets refusal 430, not a silent empty result.
    if (aValider) {
        if (refus) *refus = 430;
        return std::nullopt;
    }
    if (ids.empty()) return std::nullopt;
    EditionBordereau b;
    b.etablissementId = etablissementId;
    b.dateEdition = ctx_.dateTravail;
    etape(dm_, 'I', "LEDRIN : Erreur lors de la préparation du bordereau de recouvrement : ", "preparerListeOrdre",
          Journal::SaufConflits, [&] {
              // Slip numbers run per establishment among slips of origin 'OR': if the highest is
              // 7, the new slip is 8. The search is a step of its own inside the preparation, so a
              // failure other than a conflict is logged at both levels.
              b.numeroBordereau =
                  etape(dm_, 'I', "LEDRIN : Erreur lors de la construction de la requête de recherche du numéro de bordereau : ",
                        "RechercherNumeroBordereau", Journal::Tout, [&] {
                            return static_cast<int>(db::ScalarInteger(
                                cx, QStringLiteral("SELECT MAX(NUMERO) FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :e AND ORIGINE = 'OR'"),
                                etab));
                        }) +
                  1;
              // The logging is shared between levels. A server error other than a conflict is
              // silent here and logged by the enclosing step; a conflict is logged by neither and
              // reaches the caller in its converted form.
              etape(dm_, 'I', "LEDRIN : Erreur lors de l'insertion des bordereaux : ", "InsertBordereau", Journal::HorsServeur, [&] {
                  b.bordereauId = dm_.GetNewId();
                  ecrire(dm_, "Bordereau dupliqué", "Bordereau modifié par un tiers", nullptr, "InsertBordereau", [&] {
                      db::Run(cx,
                              QStringLiteral("INSERT INTO BORDEREAUX (BORDEREAU_ID, ORIGINE, NUMERO, ETABLISSEMENT_ID, DATE_EDITION, "
                                             "TOTAL_REJETS, TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_NB_PIECES_REJETS) "
                                             "VALUES (:id, 'OR', :n, :e, :d, NULL, NULL, NULL, NULL)"),
                              {{QStringLiteral("id"), static_cast<long long>(b.bordereauId)},
                               {QStringLiteral("n"), b.numeroBordereau},
                               {QStringLiteral("e"), etablissementId},
                               {QStringLiteral("d"), ctx_.dateTravail}});
                  });
              });
              // Starts from the highest order number of the establishment over all its slips, not
              // from 1 for each slip. If it is 41, three waiting orders become 42, 43 and 44,
              // because the loop increments before it writes.
              int numero = etape(
                  dm_, 'I', "LEDRIN : Erreur lors de la construction de la requête de recherche du numéro d'ordre de recouvrement : ",
                  "GetNumeroOR", Journal::Tout, [&] {
                      return static_cast<int>(db::ScalarInteger(
                          cx, QStringLiteral("SELECT MAX(NUMERO) FROM ORDRES_RECOUVREMENT WHERE ETABLISSEMENT_ID = :e"), etab));
                  });
              for (const std::int64_t id : ids) {
                  ++numero;
                  ecrire(dm_, nullptr, "Ordre de recouvrement modifié par un tiers",
                         "LEDRIN : Erreur lors de la modification de l'ordre de recouvrement !", "UpdateOrdreRecouvBordereauID",
                         [&] {
                             // The ids were read under lock in this same transaction, so these
                             // rows have not been numbered by another workstation since.
                             db::Run(cx,
                                     QStringLiteral("UPDATE ORDRES_RECOUVREMENT SET BORDEREAU_ID = :b, NUMERO = :n WHERE "
                                                    "ORDRE_RECOUVREMENT_ID = :id AND NUMERO IS NULL"),
                                     {{QStringLiteral("b"), static_cast<long long>(b.bordereauId)},
                                      {QStringLiteral("n"), numero},
                                      {QStringLiteral("id"), static_cast<long long>(id)}});
                         });
                  // The two lists run in parallel: numeros[i] is the number just given to
                  // ordres[i].
                  b.ordres.push_back(id);
                  b.numeros.push_back(numero);
              }
          });
    // The callback runs before the commit, so it has to read the slip through this same
    // connection, where the new rows are already visible. The locks are held for as long as the
    // print lasts.
    if (!imprimer(b)) return std::nullopt;  // the guard rolls back: nothing numbered
    trans.Commit();
    return b;
}

// Rebuilds the description of a validated slip for another print, without writing anything. The
// joins keep only orders with a validation date, so a slip still to validate gives no row and
// nothing is returned, just like an unknown slip or one outside the establishments.
std::optional<EditionBordereau> TdmRecouvrementDocuments::Reediter(std::int64_t bordereauId) {
    db::NamedValues v{{QStringLiteral("b"), static_cast<long long>(bordereauId)}};
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT B.NUMERO, B.DATE_EDITION, B.ETABLISSEMENT_ID, O.ORDRE_RECOUVREMENT_ID, "
                                              "O.NUMERO FROM BORDEREAUX B JOIN ORDRES_RECOUVREMENT O ON O.BORDEREAU_ID = "
                                              "B.BORDEREAU_ID WHERE B.BORDEREAU_ID = :b AND B.ORIGINE = 'OR' AND "
                                              "O.DATE_VALIDATION IS NOT NULL AND ") +
                                   restriction(QStringLiteral("B.ETABLISSEMENT_ID"), etablissements_, v) +
                                   QStringLiteral(" ORDER BY O.NUMERO"),
                               v);
    if (q->IsEmpty()) return std::nullopt;
    EditionBordereau b;
    b.bordereauId = bordereauId;
    q->First();
    b.numeroBordereau = q->Fields(0).AsInteger();
    b.dateEdition = q->Fields(1).AsDate();
    b.etablissementId = q->Fields(2).AsString().trimmed();
    // Starts on the current row, the one that gave the heading: calling Next() first would lose
    // the first order. Slip columns repeat on each row, so one reading of them was enough.
    for (; !q->Eof(); q->Next()) {
        b.ordres.push_back(q->Fields(3).AsLargeInt());
        b.numeros.push_back(q->Fields(4).AsInteger());
    }
    return b;
}

// Dates each order of the slip still to validate and creates its receivable and version 1, all in
// one transaction. Returns how many orders were validated; 0 covers an unknown slip as well as one
// with nothing left to validate. A failure on the third order also undoes the first two.
int TdmRecouvrementDocuments::ValiderBordereau(std::int64_t bordereauId) {
    TransactionGuard trans(dm_);
    auto& cx = dm_.MyConnection();
    db::NamedValues v{{QStringLiteral("b"), static_cast<long long>(bordereauId)}};
    // Checked without the establishment restriction; that one applies below, where the orders are
    // read, so a slip outside the list ends with no order and 0.
    const bool existe = etape(dm_, 'I', "LEDRIN : Erreur lors de la recherche du bordereau à valider ! : ", "GetABordereau",
                              Journal::Tout, [&] {
                                  return db::Exists(cx,
                                                    QStringLiteral("SELECT 1 FROM BORDEREAUX WHERE BORDEREAU_ID = :b AND "
                                                                   "ORIGINE = 'OR'"),
                                                    {{QStringLiteral("b"), static_cast<long long>(bordereauId)}});
                              });
    if (!existe) return 0;
    // The braces in push_back below fill these fields in declaration order, not in column order:
    // column 2 goes to `compte` before column 1 to `etab`, and `montant`, column 3, comes after
    // `ville`. As seven neighbouring fields are all strings, swapping two of them would compile
    // and mix up the data.
    struct Ordre {
        std::int64_t id, compte;
        QString etab, reference, debiteur, adresse1, adresse2, cp, ville;
        Currency montant;
        int numero, bordereau;
    };
    std::vector<Ordre> ordres;
    etape(dm_, 'W', "LEDRIN : Erreur lors de la recherche des ordres de recouvrement à valider !", "GetOrdresRecouvAVlider",
          Journal::Tout, [&] {
              // The orders to validate, read once under lock: a second validation of the slip waits,
              // then finds none left.
              auto q = db::OpenStatement(
                  cx,
                  QStringLiteral("SELECT O.ORDRE_RECOUVREMENT_ID, O.ETABLISSEMENT_ID, O.COMPTE_CG_ID, O.MONTANT, O.REFERENCE, "
                                 "O.DEBITEUR, O.ADRESSE_1, O.ADRESSE_2, O.CODE_POSTAL, O.VILLE, O.NUMERO, B.NUMERO FROM "
                                 "ORDRES_RECOUVREMENT O JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE "
                                 "O.BORDEREAU_ID = :b AND B.ORIGINE = 'OR' AND O.DATE_VALIDATION IS NULL AND O.NUMERO IS NOT "
                                 "NULL AND ") +
                      restriction(QStringLiteral("O.ETABLISSEMENT_ID"), etablissements_, v) +
                      QStringLiteral(" ORDER BY O.NUMERO FOR UPDATE"),
                  v);
              // The rows are copied out before any writing, so the loop that follows runs its own
              // statements without depending on this query.
              for (q->First(); !q->Eof(); q->Next())
                  ordres.push_back({q->Fields(0).AsLargeInt(), q->Fields(2).AsLargeInt(), q->Fields(1).AsString().trimmed(),
                                    q->Fields(4).AsString(), q->Fields(5).AsString(), q->Fields(6).AsString(),
                                    q->Fields(7).AsString(), q->Fields(8).AsString(), q->Fields(9).AsString(),
                                    q->Fields(3).AsCurrency(), q->Fields(10).AsInteger(), q->Fields(11).AsInteger()});
          });
    receivables::TdmCreances creances(dm_, ctx_);
    int valides = 0;
    for (const Ordre& o : ordres) {
        int dates = 0;
        ecrire(dm_, nullptr, "Ordre de recouvrement modifié par un tiers",
               "LEDRIN : Erreur lors de la modification de l'ordre de recouvrement !", "UpdateAOrdreRecouvrement", [&] {
                   dates = db::Run(cx,
                                   QStringLiteral("UPDATE ORDRES_RECOUVREMENT SET DATE_VALIDATION = :d WHERE "
                                                  "ORDRE_RECOUVREMENT_ID = :id AND DATE_VALIDATION IS NULL"),
                                   {{QStringLiteral("d"), ctx_.dateTravail}, {QStringLiteral("id"), static_cast<long long>(o.id)}});
               });
        // Only the call that really set the date goes on. An order dated in the meantime is passed
        // over, which keeps it from getting a second receivable.
        if (dates != 1) continue;
        // One series of entry numbers with the hand entries (read under lock).
        const int noSaisie = etape(dm_, 'W', "LEDRIN : Erreur lors de la recherche du dernier numéro saisi de créance !",
                                   "GetDerNumCreanceSaisi", Journal::Tout, [&] { return creances.DernierNoSaisi(); }) +
                             1;
        // The "2" built into the number is the same value the INSERT below puts in ORIGINE, so the
        // two must change together.
        const QString numero = receivables::TdmCreances::NumeroCreance(ctx_.anneeExercice, creances.EtabLEncaisse(o.etab),
                                                                       QStringLiteral("2"), noSaisie, 0);
        const std::int64_t creanceId = dm_.GetNewId();
        ecrire(dm_, "Version de créance dupliquée !", "Créance modifiée par un tiers",
               "LEDRIN : Impossible d'insérer une nouvelle créance ! : ", "InsertACreance", [&] {
                   // The receivable keeps the link to its order and the numbering, but not the
                   // amount or the debtor: these go into the version, and MONTANT_REALISE starts
                   // at 0.
                   db::Run(cx,
                           QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ORDRE_RECOUVREMENT_ID, NUMERO, DATE_CREANCE, "
                                          "TRIMESTRE_ID, ORIGINE, EN_ATTENTE, ETABLISSEMENT_ID, EXERCICE, NUMERO_SAISIE, "
                                          "BORDEREAU, ORDRE, MONTANT_REALISE) VALUES (:id, :ordre, :numero, :d, NULL, '2', "
                                          "'N', :e, :x, :saisie, :bord, :no, 0)"),
                           {{QStringLiteral("id"), static_cast<long long>(creanceId)},
                            {QStringLiteral("ordre"), static_cast<long long>(o.id)},
                            {QStringLiteral("numero"), numero},
                            {QStringLiteral("d"), ctx_.dateTravail},
                            {QStringLiteral("e"), o.etab},
                            {QStringLiteral("x"), ctx_.anneeExercice},
                            {QStringLiteral("saisie"), noSaisie},
                            {QStringLiteral("bord"), static_cast<long long>(bordereauId)},
                            {QStringLiteral("no"), o.numero}});
               });
        // The version comes after the receivable because it refers to creanceId.
        const std::int64_t versionId = dm_.GetNewId();
        ecrire(dm_, "Version de créance dupliquée !", "Version de créance modifiée par un tiers",
               "LEDRIN : Impossible d'insérer une nouvelle version créance ! : ", "InsertAVersionCreance", [&] {
                   // Version 1 is neither cancelled nor archived. Its amount, account and debtor
                   // are copied from the order as read under lock, with blank texts stored as
                   // NULL.
                   db::Run(cx,
                           QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, "
                                          "ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL, REFERENCE, DEBITEUR, ADRESSE_1, "
                                          "ADRESSE_2, CODE_POSTAL, VILLE, NO_VERSION) VALUES (:id, :creance, :compte, 'N', "
                                          "'N', :d, :montant, :reference, :debiteur, :a1, :a2, :cp, :ville, 1)"),
                           {{QStringLiteral("id"), static_cast<long long>(versionId)},
                            {QStringLiteral("creance"), static_cast<long long>(creanceId)},
                            {QStringLiteral("compte"), static_cast<long long>(o.compte)},
                            {QStringLiteral("d"), ctx_.dateTravail},
                            {QStringLiteral("montant"), o.montant},
                            {QStringLiteral("reference"), texteOuNul(o.reference)},
                            {QStringLiteral("debiteur"), texteOuNul(o.debiteur)},
                            {QStringLiteral("a1"), texteOuNul(o.adresse1)},
                            {QStringLiteral("a2"), texteOuNul(o.adresse2)},
                            {QStringLiteral("cp"), texteOuNul(o.cp)},
                            {QStringLiteral("ville"), texteOuNul(o.ville)}});
               });
        // Counted once the date, the receivable and the version are all written, so the result
        // never includes an order done halfway.
        ++valides;
    }
    if (valides == 0) return 0;  // the guard rolls back
    trans.Commit();
    return valides;
}

// Returns a flat list from which a tree can be built: one row per establishment that has orders,
// followed by one row per slip. Establishment rows have -1 as slip id and number, and the state
// 'ATT' when an order has no slip yet, else 'NOA'. For a slip, MAX(DATE_VALIDATION IS NULL) is 0
// only if all its orders are dated: flags 0, 1, 0 give 1, hence 'AVA', while 0, 0, 0 give 'VAL'.
std::vector<NoeudDocuments> TdmRecouvrementDocuments::ConstruireArbre() {
    try {
        db::NamedValues v;
        // The text goes into both halves of the UNION while its values are bound once, the named
        // parameters being shared. Calling `restriction` a second time would add the same names
        // again.
        const QString etabs = restriction(QStringLiteral("E.ETABLISSEMENT_ID"), etablissements_, v);
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT E.ETABLISSEMENT_ID AS ETAB, E.PATRONYME, -1, -1 AS NUM, NULL, "
                           "IF(EXISTS(SELECT 1 FROM ORDRES_RECOUVREMENT O WHERE O.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND "
                           "O.BORDEREAU_ID IS NULL), 'ATT', 'NOA') AS ETAT, 0 AS TRI, NULL FROM ETABLISSEMENTS E WHERE "
                           "E.COMPTA_GENE = 'O' AND ") +
                etabs +
                QStringLiteral(" AND EXISTS(SELECT 1 FROM ORDRES_RECOUVREMENT O WHERE O.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID) "
                               "UNION ALL SELECT E.ETABLISSEMENT_ID, E.PATRONYME, B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION, "
                               "IF(MAX(O.DATE_VALIDATION IS NULL) = 0, 'VAL', 'AVA'), 1, MIN(O.DATE_SAISIE) FROM BORDEREAUX B "
                               "JOIN ETABLISSEMENTS E ON "
                               "E.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID JOIN ORDRES_RECOUVREMENT O ON O.BORDEREAU_ID = "
                               "B.BORDEREAU_ID WHERE B.ORIGINE = 'OR' AND E.COMPTA_GENE = 'O' AND ") +
                etabs +
                QStringLiteral(" GROUP BY E.ETABLISSEMENT_ID, E.PATRONYME, B.BORDEREAU_ID, B.NUMERO, B.DATE_EDITION "
                               // Slips to validate before validated ones, each kind by number descending.
                               "ORDER BY ETAB, TRI, ETAT, NUM DESC"),
            v);
        // The reader can rely on the sort: TRI puts each establishment's row (0) before its slips
        // (1), and 'AVA' comes before 'VAL' simply by alphabet. Renaming these states would change
        // the order of the display.
        std::vector<NoeudDocuments> r;
        for (q->First(); !q->Eof(); q->Next()) {
            NoeudDocuments n;
            n.etablissementId = q->Fields(0).AsString().trimmed();
            n.patronyme = q->Fields(1).AsString().trimmed();
            n.bordereauId = q->Fields(2).AsLargeInt();
            n.numero = q->Fields(3).AsInteger();
            n.dateEdition = q->Fields(4).AsDate();
            n.etat = q->Fields(5).AsString();
            // Establishment rows have NULL here, and their entry date stays at its default; a slip
            // gets the earliest entry date among its orders.
            if (!q->Fields(7).IsNull()) n.dateSaisie = q->Fields(7).AsDate();
            r.push_back(n);
        }
        return r;
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la création de l'arbre des bordereaux : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmRecouvrementDocuments.ConstruireArbre"));
        throw;
    }
}

// Lists the slips with the total of their orders, for one establishment or, with an empty
// identifier, for all those of the list. The amounts are summed per slip, so the GROUP BY has to
// name the other four columns.
std::vector<LigneDetailDocuments> TdmRecouvrementDocuments::Bordereaux(const QString& etablissementId) {
    try {
        db::NamedValues v;
        QString sql = QStringLiteral(
                          "SELECT B.BORDEREAU_ID, B.ETABLISSEMENT_ID, B.NUMERO, B.DATE_EDITION, COALESCE(SUM(O.MONTANT), 0) "
                          "FROM BORDEREAUX B JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID LEFT JOIN "
                          "ORDRES_RECOUVREMENT O ON O.BORDEREAU_ID = B.BORDEREAU_ID AND O.ETABLISSEMENT_ID = "
                          "B.ETABLISSEMENT_ID WHERE B.ORIGINE = 'OR' AND E.COMPTA_GENE = 'O' AND ") +
                      restriction(QStringLiteral("B.ETABLISSEMENT_ID"), etablissements_, v);
        // The LEFT JOIN alone keeps a slip without orders, with a total of 0. For a single
        // establishment the added test on the order's id removes such slips.
        if (!etablissementId.isEmpty()) {
            sql += QStringLiteral(" AND B.ETABLISSEMENT_ID = :e AND O.ORDRE_RECOUVREMENT_ID IS NOT NULL");
            v.push_back({QStringLiteral("e"), etablissementId});
        }
        sql += QStringLiteral(" GROUP BY B.BORDEREAU_ID, B.ETABLISSEMENT_ID, B.NUMERO, B.DATE_EDITION ORDER BY "
                              "B.ETABLISSEMENT_ID, B.NUMERO");
        dm_.RafraichirInstantane();
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        std::vector<LigneDetailDocuments> r;
        for (q->First(); !q->Eof(); q->Next()) {
            LigneDetailDocuments l = ligneDocument(*q);
            r.push_back(l);
        }
        return r;
    } catch (const std::exception& e) {
        // The three grid readings of this class log under the same operation name and text, so the
        // log does not tell which of them failed.
        dm_.Log('E', L("LEDRIN : Erreur lors de la récupération des informations de la grille : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmRecouvrementDocuments.SelectVisuDetail"));
        throw;
    }
}

namespace {

// Common reading for the two order grids. `condition` and `ordre` are pasted as SQL text, so they
// must be built from literals, with the values passed in `v`. An order not yet printed has no
// number and shows 0. The date here is the order's entry date, whereas Bordereaux puts the slip's
// print date in the same field.
std::vector<LigneDetailDocuments> ordres(db::Connection& cx, const QString& condition, const QString& ordre,
                                         const db::NamedValues& v) {
    auto q = db::OpenStatement(cx,
                               QStringLiteral("SELECT O.ORDRE_RECOUVREMENT_ID, O.ETABLISSEMENT_ID, COALESCE(O.NUMERO, 0), "
                                              "O.DATE_SAISIE, O.MONTANT, COALESCE(C.NUMERO, ''), COALESCE(O.DEBITEUR, '') "
                                              "FROM ORDRES_RECOUVREMENT O LEFT JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                                              "O.COMPTE_CG_ID WHERE ") +
                                   condition + QStringLiteral(" ORDER BY ") + ordre,
                               v);
    std::vector<LigneDetailDocuments> r;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneDetailDocuments l = ligneDocument(*q);
        l.compte = q->Fields(5).AsString().trimmed();
        l.debiteur = q->Fields(6).AsString();
        r.push_back(l);
    }
    return r;
}

}  // namespace

// Waiting means without a slip. The requested establishment must also be in the user's list: both
// conditions apply, so another one gives an empty grid.
std::vector<LigneDetailDocuments> TdmRecouvrementDocuments::OrdresEnAttente(const QString& etablissementId) {
    try {
        db::NamedValues v{{QStringLiteral("e"), etablissementId}};
        // This statement also completes `v`: `restriction` appends its bound values while the text
        // is built, so it must run before `v` is handed to the query.
        const QString c = QStringLiteral("O.ETABLISSEMENT_ID = :e AND O.BORDEREAU_ID IS NULL AND ") +
                          restriction(QStringLiteral("O.ETABLISSEMENT_ID"), etablissements_, v);
        dm_.RafraichirInstantane();
        return ordres(dm_.MyConnection(), c, QStringLiteral("O.DATE_SAISIE, O.ORDRE_RECOUVREMENT_ID"), v);
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors de la récupération des informations de la grille : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmRecouvrementDocuments.SelectVisuDetail"));
        throw;
    }
}

// `valides` chooses between dated and undated orders. On a slip whose orders are all still to
// validate, true gives an empty list and false gives them all.
std::vector<LigneDetailDocuments> TdmRecouvrementDocuments::OrdresDuBordereau(const QString& etablissementId,
                                                                           std::int64_t bordereauId, bool valides) {
    try {
        db::NamedValues v{{QStringLiteral("e"), etablissementId}, {QStringLiteral("b"), static_cast<long long>(bordereauId)}};
        const QString c = QStringLiteral("O.ETABLISSEMENT_ID = :e AND O.BORDEREAU_ID = :b AND O.DATE_VALIDATION IS ") +
                          (valides ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")) + QStringLiteral(" AND ") +
                          restriction(QStringLiteral("O.ETABLISSEMENT_ID"), etablissements_, v);
        dm_.RafraichirInstantane();
        return ordres(dm_.MyConnection(), c, QStringLiteral("O.ORDRE_RECOUVREMENT_ID"), v);
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors de la récupération des informations de la grille : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmRecouvrementDocuments.SelectVisuDetail"));
        throw;
    }
}


// Gathers in one structure all that the printed slip shows: heading, orders, ministry and bank
// details, main establishment and earlier totals. Validation is not tested, so a slip just
// numbered by Editer can be read through the same connection before its commit. Nothing is
// returned for an unknown slip or one outside the establishments.
std::optional<DonneesBordereau> TdmRecouvrementDocuments::LireBordereau(std::int64_t bordereauId) {
    auto& cx = dm_.MyConnection();
    db::NamedValues v{{QStringLiteral("b"), static_cast<long long>(bordereauId)}};
    auto tete = db::OpenStatement(cx,
                                  QStringLiteral("SELECT B.NUMERO, B.DATE_EDITION, B.ETABLISSEMENT_ID, E.PATRONYME, E.ADRESSE1, "
                                                 "E.ADRESSE2, E.CODE_POSTAL, E.VILLE, E.CHEF_ETABLISSEMENT FROM BORDEREAUX B "
                                                 "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID "
                                                 "WHERE B.BORDEREAU_ID = :b AND B.ORIGINE = 'OR' AND ") +
                                      restriction(QStringLiteral("B.ETABLISSEMENT_ID"), etablissements_, v),
                                  v);
    if (tete->IsEmpty()) return std::nullopt;
    DonneesBordereau d;
    d.numeroBordereau = tete->Fields(0).AsInteger();
    d.dateEdition = tete->Fields(1).AsDate();
    d.etablissementId = tete->Fields(2).AsString().trimmed();
    d.patronyme = tete->Fields(3).AsString().trimmed();
    d.adresse1 = tete->Fields(4).AsString().trimmed();
    d.adresse2 = tete->Fields(5).AsString().trimmed();
    d.codePostal = tete->Fields(6).AsString().trimmed();
    d.ville = tete->Fields(7).AsString().trimmed();
    d.chefEtablissement = tete->Fields(8).AsString().trimmed();
    d.exercice = ctx_.anneeExercice;
    // The sort by number is needed beyond the print: the first line must hold the slip's lowest
    // number, from which the earlier total is computed below.
    auto q = db::OpenStatement(cx,
                               QStringLiteral("SELECT O.ORDRE_RECOUVREMENT_ID, O.NUMERO, O.NB_PIECES, O.DEBITEUR, C.NUMERO, "
                                              "O.REFERENCE, O.MONTANT, O.NO_BORD_ORIGINE, O.NO_TITRE_ORIGINE, O.ADRESSE_1, "
                                              "O.ADRESSE_2, O.CODE_POSTAL, O.VILLE FROM ORDRES_RECOUVREMENT O LEFT JOIN COMPTES_CG C ON "
                                              "C.COMPTE_CG_ID = O.COMPTE_CG_ID WHERE O.BORDEREAU_ID = :b ORDER BY O.NUMERO"),
                               {{QStringLiteral("b"), static_cast<long long>(bordereauId)}});
    for (q->First(); !q->Eof(); q->Next()) {
        LigneBordereau l;
        l.id = q->Fields(0).AsLargeInt();
        l.numero = q->Fields(1).AsInteger();
        l.nbPieces = q->Fields(2).AsInteger();
        l.debiteur = q->Fields(3).AsString().trimmed();
        l.compte = q->Fields(4).AsString().trimmed();
        l.reference = q->Fields(5).AsString().trimmed();
        l.montant = q->Fields(6).AsCurrency();
        l.noBordOrigine = q->Fields(7).AsInteger();
        l.noTitreOrigine = q->Fields(8).AsInteger();
        l.adresse1 = q->Fields(9).AsString().trimmed();
        l.adresse2 = q->Fields(10).AsString().trimmed();
        l.codePostal = q->Fields(11).AsString().trimmed();
        l.ville = q->Fields(12).AsString().trimmed();
        d.lignes.push_back(l);
    }
    // Everything hangs from the establishment by LEFT JOINs, so a missing ministry, agency or
    // deposit account does not lose the rest. The agency is itself a row of ETABLISSEMENTS, joined
    // a second time as A.
    auto plus = db::OpenStatement(
        cx,
        QStringLiteral("SELECT M.LIBELLE, M.LIBELLE_ABREGE, A.LIBELLE_COMPTABLE, A.COMPTABLE, T.LIBELLE, D.RIB, D.IBAN, D.BIC, "
                       "(SELECT SEPA FROM CONSTANTES LIMIT 1) FROM ETABLISSEMENTS E LEFT JOIN MINISTERE M ON "
                       "M.MINISTERE_ID = E.MINISTERE_ID LEFT JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = E.AGENCE_ID "
                       "LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID LEFT JOIN TENEURS_COMPTES T ON "
                       "T.TENEUR_ID = D.TENEUR_ID WHERE E.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), d.etablissementId}});
    if (!plus->IsEmpty()) {
        d.ministere = plus->Fields(0).AsString().trimmed();
        d.ministereAbrege = plus->Fields(1).AsString().trimmed();
        d.libelleComptable = plus->Fields(2).AsString().trimmed();
        d.comptable = plus->Fields(3).AsString().trimmed();
        // The last column is the general SEPA setting, read by a subquery; a value beginning with
        // "O" makes LigneTresor print BIC and IBAN, anything else the RIB.
        d.ligneTresor = LigneTresor(plus->Fields(4).AsString().trimmed(), plus->Fields(5).AsString().trimmed(),
                                    plus->Fields(6).AsString().trimmed(), plus->Fields(7).AsString().trimmed(),
                                    plus->Fields(8).AsString().trimmed().startsWith(QLatin1Char('O')));
    }
    // A budget annex is printed under its main establishment's name.
    auto principal = db::OpenStatement(cx,
                                       QStringLiteral("SELECT S.ETABLISSEMENT_ID, P.PATRONYME FROM SACD_SANS_PJ S JOIN "
                                                      "ETABLISSEMENTS P ON P.ETABLISSEMENT_ID = S.ETABLISSEMENT_ID WHERE "
                                                      "S.SACD_ID = :e AND S.ETABLISSEMENT_ID <> S.SACD_ID"),
                                       {{QStringLiteral("e"), d.etablissementId}});
    // Without a row the two fields stay empty, which is what NomImprime and IdImprime test to
    // print the establishment alone. The query leaves out a row linking an establishment to
    // itself.
    if (!principal->IsEmpty()) {
        d.etablissementPrincipal = principal->Fields(0).AsString().trimmed();
        d.patronymePrincipal = principal->Fields(1).AsString().trimmed();
    }
    // The limit is the number of the slip's first order; an empty slip binds 0, since front() may
    // not be called on an empty vector.
    const db::NamedValues avant{{QStringLiteral("e"), d.etablissementId},
                                {QStringLiteral("n"), d.lignes.empty() ? 0 : d.lignes.front().numero}};
    const db::NamedValues anterieurs{{QStringLiteral("e"), d.etablissementId}, {QStringLiteral("nb"), d.numeroBordereau}};
    // Sums the establishment's numbered orders that come before this slip: if its orders are 42 to
    // 44, those numbered below 42. It goes by order number, while the next total goes by slip
    // number.
    d.avant = etape(dm_, 'I', "LEDRIN : Erreur lors de la recherche du total des ordres de recouvrement précédents : ",
                    "GetDerMontantReport", Journal::Tout, [&] {
                        return db::ScalarCurrency(cx,
                                                  QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM ORDRES_RECOUVREMENT "
                                                                 "WHERE ETABLISSEMENT_ID = :e AND NUMERO IS NOT NULL AND "
                                                                 "NUMERO < :n"),
                                                  avant);
                    });
    etape(dm_, 'I', "LEDRIN : Erreur lors de la recherche du total des bordereaux précédents : ", "GetTotalBordPrec",
          Journal::Tout, [&] {
              // For slip 8 this covers slips of origin 'OR' numbered below 8, with their documents
              // counted as well. An aggregate without GROUP BY returns exactly one row even when
              // nothing matches, so no empty test is needed, and COALESCE turns the NULL sums into
              // 0.
              auto a = db::OpenStatement(cx,
                                         QStringLiteral("SELECT COALESCE(SUM(O.MONTANT), 0), COALESCE(SUM(O.NB_PIECES), 0) FROM "
                                                        "ORDRES_RECOUVREMENT O JOIN BORDEREAUX B ON B.BORDEREAU_ID = "
                                                        "O.BORDEREAU_ID WHERE O.ETABLISSEMENT_ID = :e AND B.ORIGINE = 'OR' "
                                                        "AND B.NUMERO < :nb"),
                                         anterieurs);
              d.anterieurs = a->Fields(0).AsCurrency();
              d.piecesAnterieures = a->Fields(1).AsInteger();
          });
    return d;
}

}  // namespace qor::ledrin::recovery
