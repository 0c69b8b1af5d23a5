/*
 * Lists, loads, saves and deletes an establishment's customised balances: a code, a print mode for
 * each of the classes 1 to 8 and, for the classes in selection, the accounts chosen. A caller
 * reads a balance and its accounts, then hands that reading back with the new entry; the save
 * compares it with the rows it has locked and refuses if they differ. Refusals come back as a
 * message in the result, while unexpected errors are logged and thrown again. The account root
 * read at construction filters the accounts offered and is applied again when they are saved.
 */
#include "ledrin/closing/balance_layouts/balance_layouts.h"

#include <algorithm>
#include <set>

#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::balance_layouts {

namespace {

// The name of a bound parameter, written :ETAB in the queries; its value comes from the session.
const QString kEtab = QStringLiteral("ETAB");

// Removes trailing spaces and keeps leading ones: " AB  " gives " AB". A null field gives an empty
// string.
QString TexteDroit(const db::Field& f) {
    QString s = f.IsNull() ? QString() : f.AsString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

// Gathers the accounts of the eight lists into one set, so that two selections compare equal
// whatever the order of their accounts.
std::set<std::int64_t> Ids(const ListesComptes& listes) {
    std::set<std::int64_t> ids;
    for (const auto& l : listes)
        for (const TObjComptes& c : l) ids.insert(c.CompteId);
    return ids;
}

}  // namespace

// The root is read once and kept for the life of the module. If several are attached to the
// function, the lowest RACINE_ID wins; an empty root means that no account is filtered out.
TdmBalancesPersos::TdmBalancesPersos(TdmMain& dm, const SessionContext& etablissement)
    : dm_(dm), session_(etablissement) {
    racine_ = db::ScalarString(connexion(),
                               QStringLiteral("SELECT R.RACINE FROM RACINES R JOIN FONCTION_RACINE F ON F.RACINE_ID = "
                                              "R.RACINE_ID WHERE F.FONCTION_ID = 'VALIN' ORDER BY R.RACINE_ID LIMIT 1"))
                  .trimmed();
}

// Renews the read snapshot so that a list shows what other workstations have committed. Within an
// open transaction the snapshot is left as it is.
void TdmBalancesPersos::rafraichir() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
}

// Mode 3, shown as a dash, is a class left out of the print; mode 4 prints the accounts chosen. A
// value outside 1 to 4 has no text here, though the save turns it into 1.
QString TdmBalancesPersos::TexteMode(int mode) {
    switch (mode) {
        case 1: return QStringLiteral("Comptes");
        case 2: return QStringLiteral("Classe");
        case 3: return QStringLiteral("-");
        case 4: return QStringLiteral("Sélection");
        default: return QString();
    }
}

QString TdmBalancesPersos::TexteCodeDuplique(const QString& code) {
    return QStringLiteral("Le code de balance personnalisée : ") + code +
           QStringLiteral(" est déjà utilisé. Utilisez un autre code ou annulez la saisie.");
}

std::vector<TBalancePerso> TdmBalancesPersos::Lister() {
    rafraichir();
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT BALANCE_ID, CODE, CLASSE_1, CLASSE_2, CLASSE_3, CLASSE_4, CLASSE_5, "
                                              "CLASSE_6, CLASSE_7, CLASSE_8 FROM BALANCES WHERE ETABLISSEMENT_ID = :ETAB "
                                              "ORDER BY CODE"),
                               {{kEtab, session_.etablissementId}});
    std::vector<TBalancePerso> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TBalancePerso b;
        b.BalanceId = q->Fields(0).AsLargeInt();
        b.Code = TexteDroit(q->Fields(1));
        // Columns 2 to 9 hold CLASSE_1 to CLASSE_8, so class n is found at index n - 1 of Modes.
        for (int i = 0; i < 8; ++i) b.Modes[static_cast<std::size_t>(i)] = q->Fields(2 + i).AsInteger();
        r.push_back(b);
    }
    return r;
}

// Goes through Lister, so a balance of another establishment is not found. An unknown id gives a
// default TBalancePerso, which the caller has to tell apart by its BalanceId.
TBalancePerso TdmBalancesPersos::Lire(std::int64_t id) {
    for (const TBalancePerso& b : Lister())
        if (b.BalanceId == id) return b;
    return {};
}

// Gives either the accounts the balance names or those it does not, from the same query with or
// without NOT, so an account falls in one of the two results. The lists are arranged by class,
// class 1 at index 0.
ListesComptes TdmBalancesPersos::ChargerComptes(std::int64_t id, bool selectionnes) {
    rafraichir();
    ListesComptes listes;
    // -1 stands for a balance not yet created: it has no chosen account, so no query is needed.
    // The accounts not chosen are still read for it.
    if (selectionnes && id == -1) return listes;
    db::NamedValues v{{kEtab, session_.etablissementId}, {QStringLiteral("B"), id}};
    QString sql = QStringLiteral(
        "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, C.CLASSE FROM COMPTES_CG C WHERE C.ETABLISSEMENT_ID = :ETAB "
        "AND C.CLASSE IN ('1', '2', '3', '4', '5', '6', '7', '8') ");
    // Accounts whose number starts with the root are left out; the last argument of LikeCondition
    // reverses the condition.
    if (!racine_.isEmpty()) {
        v.push_back({QStringLiteral("RACINE"), db::LikePattern(racine_, db::LikeMatch::StartsWith)});
        sql += QStringLiteral("AND ") + db::LikeCondition(QStringLiteral("C.NUMERO"), QStringLiteral("RACINE"), true) +
               QStringLiteral(" ");
    }
    sql += QStringLiteral("AND ") + QString::fromLatin1(selectionnes ? "" : "NOT ") +
           QStringLiteral("EXISTS (SELECT 1 FROM BALANCES_COMPTES S WHERE S.BALANCE_ID = :B AND S.COMPTE_CG_ID = "
                          "C.COMPTE_CG_ID) ORDER BY C.NUMERO");
    auto q = db::OpenStatement(connexion(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        const int classe = TexteDroit(q->Fields(3)).toInt();
        // The query admits classes '1' to '8' only, which keeps the index between 0 and 7: an
        // account of class 6 goes to index 5.
        auto& liste = listes[static_cast<std::size_t>(classe - 1)];
        // The third value is the account's rank in its list, counted from 0. As the query sorts by
        // number, the ranks follow that order.
        liste.push_back({q->Fields(0).AsLargeInt(),
                         TexteDroit(q->Fields(1)).trimmed() + QStringLiteral(" - ") + TexteDroit(q->Fields(2)),
                         static_cast<int>(liste.size())});
    }
    return listes;
}

// Creates a balance when id is -1, otherwise replaces the modes and accounts of an existing one,
// whose stored code is left as it is. lu and luSelection are what the caller had read before the
// entry; a creation does not look at them.
ResultatBalance TdmBalancesPersos::Enregistrer(std::int64_t id, const QString& codeSaisi, const ModesClasses& modes,
                                               const ListesComptes& selection, const TBalancePerso& lu,
                                               const ListesComptes& luSelection) {
    ResultatBalance r;
    // Kept apart because id receives the new key during a creation, and the handler at the end
    // still has to know which operation failed.
    const bool creation = id == -1;
    // Every refusal leaves through here, with enregistre not set. Inside the transaction, the
    // return also leaves the guard without a Commit.
    const auto refuser = [&r](const QString& message) {
        r.message = message;
        return r;
    };
    // All that follows uses this form, the length and the duplicate search included: " ab1 " is
    // treated as "AB1".
    const QString code = codeSaisi.trimmed().toUpper();
    // The dialog's checks, made again here: the write depends on them.
    if (code.isEmpty()) return refuser(QStringLiteral("Vous devez renseigner le code de la balance."));
    if (code.size() > 10) return refuser(QStringLiteral("Le code de la balance ne doit pas dépasser 10 caractères."));
    // At least one class must have a mode other than 3, or the balance would print nothing.
    if (std::all_of(modes.begin(), modes.end(), [](int m) { return m == 3; }))
        return refuser(QStringLiteral("Au moins une classe doit être éditée."));
    ModesClasses stockes = modes;
    std::vector<std::pair<int, std::int64_t>> comptes;  // (class, account) of the classes in selection
    for (std::size_t i = 0; i < 8; ++i) {
        // An unknown mode, such as 0 or 5, becomes 1, so the table receives values from 1 to 4
        // only. The modes received are left untouched; the corrected copy is what is written.
        if (stockes[i] < 1 || stockes[i] > 4) stockes[i] = 1;
        // A selection left empty prints every account of its class.
        if (stockes[i] == 4 && selection[i].empty()) stockes[i] = 1;
        if (stockes[i] != 4) continue;
        // i counts from 0 and classes from 1: the accounts at index 5 are noted as class 6,
        // against which they are checked below.
        for (const TObjComptes& c : selection[i]) comptes.push_back({static_cast<int>(i) + 1, c.CompteId});
    }
    try {
        // The guard lives inside the try block, so it is already destroyed when one of the outer
        // handlers logs or returns.
        TransactionGuard tg(dm_);
        // The establishment locked first: two workstations saving its layouts take turns, and the
        // second reads what the first committed.
        if (!db::Exists(connexion(),
                        QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB FOR UPDATE"),
                        {{kEtab, session_.etablissementId}}))
            return refuser(EConcurrence::Texte());
        // Used by position in the search for a duplicate code. That search leaves out the
        // balance's own id; for a creation the id is still -1 at that point.
        const db::NamedValues cle{{kEtab, session_.etablissementId}, {QStringLiteral("CODE"), code}};
        if (id != -1) {
            // The layout as the dialog read it, locked: a change or a deletion since is not overwritten.
            auto b = db::OpenStatement(connexion(),
                                       QStringLiteral("SELECT CODE, CLASSE_1, CLASSE_2, CLASSE_3, CLASSE_4, CLASSE_5, "
                                                      "CLASSE_6, CLASSE_7, CLASSE_8 FROM BALANCES WHERE BALANCE_ID = :B "
                                                      "AND ETABLISSEMENT_ID = :ETAB FOR UPDATE"),
                                       {{QStringLiteral("B"), id}, {kEtab, session_.etablissementId}});
            if (b->IsEmpty()) return refuser(EConcurrence::Texte());
            // The reading must first be that of this balance. The loop then stops at the first
            // class that differs; its columns start at 1 because column 0 is the code.
            bool identique = lu.BalanceId == id;
            for (int i = 0; i < 8 && identique; ++i)
                identique = b->Fields(1 + i).AsInteger() == lu.Modes[static_cast<std::size_t>(i)];
            if (identique) {
                std::set<std::int64_t> stockees;
                auto s = db::OpenStatement(connexion(),
                                           QStringLiteral("SELECT COMPTE_CG_ID FROM BALANCES_COMPTES WHERE BALANCE_ID = :B "
                                                          "FOR UPDATE"),
                                           {{QStringLiteral("B"), id}});
                for (s->First(); !s->Eof(); s->Next()) stockees.insert(s->Fields(0).AsLargeInt());
                // The accounts are compared as sets: one added or removed by another workstation
                // is enough to refuse, even when the eight modes are unchanged.
                identique = stockees == Ids(luSelection);
            }
            if (!identique) return refuser(EConcurrence::Texte());
        }
        // The code, by a locking read of the establishment's key: a layout saved meanwhile by another
        // workstation with this code is found here (an insertion not yet committed is waited for).
        if (db::Exists(connexion(),
                       QStringLiteral("SELECT 1 FROM BALANCES WHERE ETABLISSEMENT_ID = :ETAB AND CODE = :CODE AND "
                                      "BALANCE_ID <> :B FOR UPDATE"),
                       {cle[0], cle[1], {QStringLiteral("B"), id}}))
            return refuser(TexteCodeDuplique(code));
        // The accounts: of the establishment, of their class, outside the inactive values, locked
        // so that none is deleted before the layout names it.
        for (const auto& [classe, compte] : comptes) {
            // The class is bound as text, like the quoted classes in ChargerComptes. Requiring it
            // here refuses an account that has changed class since it was chosen.
            db::NamedValues v{{kEtab, session_.etablissementId},
                              {QStringLiteral("C"), compte},
                              {QStringLiteral("CLASSE"), QString::number(classe)}};
            QString sql = QStringLiteral("SELECT 1 FROM COMPTES_CG WHERE COMPTE_CG_ID = :C AND ETABLISSEMENT_ID = :ETAB "
                                         "AND CLASSE = :CLASSE");
            // The same exclusion as in ChargerComptes, repeated because an account may have been
            // renumbered since the lists were loaded.
            if (!racine_.isEmpty()) {
                v.push_back({QStringLiteral("RACINE"), db::LikePattern(racine_, db::LikeMatch::StartsWith)});
                sql += QStringLiteral(" AND ") + db::LikeCondition(QStringLiteral("NUMERO"), QStringLiteral("RACINE"), true);
            }
            // The shared lock lets other transactions lock the same account for reading but holds
            // back its change or deletion until this one ends.
            if (!db::Exists(connexion(), sql + QStringLiteral(" LOCK IN SHARE MODE"), v))
                return refuser(QStringLiteral("Un compte sélectionné n'existe plus ou ne peut figurer dans cette "
                                              "balance. Veuillez re-essayer."));
        }
        // Optional hook, called with the checks done, the locks held and nothing written yet.
        if (sonde_) sonde_();

        // Builds the names M1 to M8 from the index, to match the parameters of colonnes. The
        // insertion and the update share that fragment, so a change to one side has to be carried
        // to the other.
        db::NamedValues valeurs{{kEtab, session_.etablissementId}};
        for (std::size_t i = 0; i < 8; ++i)
            valeurs.push_back({QStringLiteral("M%1").arg(i + 1), stockes[i]});
        const QString colonnes = QStringLiteral("CLASSE_1 = :M1, CLASSE_2 = :M2, CLASSE_3 = :M3, CLASSE_4 = :M4, "
                                                "CLASSE_5 = :M5, CLASSE_6 = :M6, CLASSE_7 = :M7, CLASSE_8 = :M8");
        if (id == -1) {
            try {
                id = dm_.GetNewId();
                valeurs.push_back({QStringLiteral("B"), id});
                valeurs.push_back({QStringLiteral("CODE"), code});
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO BALANCES SET BALANCE_ID = :B, ETABLISSEMENT_ID = :ETAB, CODE = :CODE, ") +
                            colonnes,
                        valeurs);
            } catch (const db::DbDuplicateKey& e) {
                // The unique key has the last word if the earlier search let a duplicate through:
                // the user gets the same message as from that search, and the event is logged as
                // information.
                dm_.Log('I',
                        QStringLiteral("LEDRIN : Erreur à la création d'une balance personnalisée : ") +
                            QString::fromUtf8(e.what()),
                        QStringLiteral("TdmBalances.AjouterBalance"));
                return refuser(TexteCodeDuplique(code));
            }
        } else {
            valeurs.push_back({QStringLiteral("B"), id});
            db::Run(connexion(),
                    QStringLiteral("UPDATE BALANCES SET ") + colonnes +
                        QStringLiteral(" WHERE BALANCE_ID = :B AND ETABLISSEMENT_ID = :ETAB"),
                    valeurs);
            // The accounts are replaced as a whole: the old rows go, then those in comptes are
            // inserted. A class no longer in selection therefore loses its accounts.
            db::Run(connexion(), QStringLiteral("DELETE FROM BALANCES_COMPTES WHERE BALANCE_ID = :B"),
                    {{QStringLiteral("B"), id}});
        }
        for (const auto& [classe, compte] : comptes)
            db::Run(connexion(), QStringLiteral("INSERT INTO BALANCES_COMPTES (BALANCE_ID, COMPTE_CG_ID) VALUES (:B, :C)"),
                    {{QStringLiteral("B"), id}, {QStringLiteral("C"), compte}});
        // The result is marked as saved after this line only, so enregistre is never true for a
        // transaction that was not committed.
        tg.Commit();
    } catch (const db::DbDuplicateKey&) {
        // The specific handlers come before std::exception, which would otherwise catch them too:
        // a duplicate or a conflict ends as a refusal the user can read, not as an error.
        return refuser(TexteCodeDuplique(code));
    } catch (const EConcurrence&) {
        return refuser(EConcurrence::Texte());
    } catch (const db::DbConflict&) {
        return refuser(EConcurrence::Texte());
    } catch (const std::exception& e) {
        // Logged as 'I' for a creation and 'E' for a modification, then thrown again with its
        // original type for the caller to handle.
        if (creation)
            dm_.Log('I', QStringLiteral("LEDRIN : Erreur à la création d'une balance personnalisée : ") + QString::fromUtf8(e.what()),
                    QStringLiteral("TdmBalances.AjouterBalance"));
        else
            dm_.Log('E', QStringLiteral("LEDRIN : Erreur à la modification d'une balance ") + QString::fromUtf8(e.what()),
                    QStringLiteral("TdmBalances.ModifierBalance"));
        throw;
    }
    r.enregistre = true;
    r.id = id;
    return r;
}

// Returns false, with nothing deleted, when the balance no longer exists or belongs to another
// establishment. Errors are not caught here and go up to the caller.
bool TdmBalancesPersos::SupprimerBalance(std::int64_t id) {
    TransactionGuard tg(dm_);
    if (!db::Exists(connexion(),
                    QStringLiteral("SELECT 1 FROM BALANCES WHERE BALANCE_ID = :B AND ETABLISSEMENT_ID = :ETAB FOR UPDATE"),
                    {{QStringLiteral("B"), id}, {kEtab, session_.etablissementId}}))
        return false;
    // The account rows go before the balance they refer to. The establishment need not be repeated
    // in these deletions: the row just locked has already been checked for it.
    db::Run(connexion(), QStringLiteral("DELETE FROM BALANCES_COMPTES WHERE BALANCE_ID = :B"), {{QStringLiteral("B"), id}});
    db::Run(connexion(), QStringLiteral("DELETE FROM BALANCES WHERE BALANCE_ID = :B"), {{QStringLiteral("B"), id}});
    tg.Commit();
    return true;
}

}  // namespace qor::ledrin::balance_layouts
