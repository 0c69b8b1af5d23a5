// Bank branches and towns. The two lists differ only by their table, their place column and their
// messages, so both run on the same few statements below; every value is bound, every write is
// under the guard.
#include "framework/bank_lists.h"

#include <QFont>
#include <memory>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"

namespace qor {

namespace {

// std::int64_t is long on some platforms and long long on others; the cast gives db::Value the
// same type on all of them.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// What sets one list apart from the other for the shared statements. The table and key names are
// pasted into the SQL text, since names cannot be bound, so they must stay constants. The key
// column carries the same name in the two receipt tables, which utilisee and affectee depend on.
struct Liste {
    const char* table;
    const char* cle;
    // Answer codes for three refusals: a deletion while receipts point to the row, a modification
    // while it is on a remittance slip, and a code that another row already has. For a branch
    // these are 220, 221 and 338.
    int utilisee, affectee, codePris;
};

constexpr Liste kAgences{"AGENCES_BANCAIRES", "AGENCE_BANCAIRE_ID", 220, 221, 338};
constexpr Liste kVilles{"VILLES_BANCAIRES", "VILLE_BANCAIRE_ID", 222, 223, 331};

QString T(const char* s) { return QString::fromLatin1(s); }

// A failed operation leaves, as an information entry, its text after the running program's prefix,
// then the cause; the tag names the module and the operation. The error goes on to the caller.
template <class F>
auto journalise(TdmMain& dm, const char* module, const char* operation, const char* texte, F faire)
    -> decltype(faire()) {
    // Refusals such as 219 or 240 are ordinary return values and pass through unlogged; only
    // exceptions leave an entry.
    try {
        return faire();
    } catch (const std::exception& e) {
        // The text and the cause are joined with nothing in between, so a separator has to be part
        // of the text itself. The texts hold accents and are read as UTF-8, while module and
        // operation names are plain ASCII.
        dm.Log('I', currentProgram().longLogPrefix + QString::fromUtf8(texte) + QString::fromUtf8(e.what()),
               QString::fromLatin1(module) + QLatin1Char('.') + QString::fromLatin1(operation));
        // A bare throw passes on the same exception object, so the caller can still catch it by
        // its exact type.
        throw;
    }
}
// First half of the log tag. The second half is given at each call and is not always the C++
// method name: Enregistrer logs as "TdmAgencesBancaires.MettreAJourAgenceBancaire".
constexpr const char* kModuleAgences = "TdmAgencesBancaires";
constexpr const char* kModuleVilles = "TdmVillesBancaires";
constexpr const char* kGrilleAgences =
    "Erreur lors de la construction de la requête de recherche des données "
    " pour l'alimentation de la grille de visualisation des agences bancaires";
constexpr const char* kDetailAgences =
    "Erreur lors de la construction de la requête de recherche des données "
    " pour l'alimentation de l'écran de détail des agences bancaires";
constexpr const char* kUtilisationAgence =
    "Erreur lors de la construction de la requête de recherche de l' "
    "utilisation de l'agence bancaire sélectionnée.";
constexpr const char* kSuppressionAgence = "Erreur lors de la suppression de l'agence bancaire sélectionnée : ";
constexpr const char* kGrilleVilles =
    "Erreur lors de la construction de la requête de recherche des données "
    " pour l'alimentation de la grille de visualisation des villes bancaires";
constexpr const char* kDetailVilles =
    "Erreur lors de la construction de la requête de recherche des données "
    " pour l'alimentation de l'écran de détail des villes bancaires";
constexpr const char* kUtilisationVille =
    "Erreur lors de la construction de la requête de recherche de l' "
    "utilisation de la ville bancaire sélectionnée.";
constexpr const char* kSuppressionVille = "Erreur lors de la suppression de la ville bancaire sélectionnée : ";
constexpr const char* kMiseAJourAgence = "Erreur lors de la mise à jour de l'agence bancaire sélectionnée : ";
constexpr const char* kMiseAJourVille = "Erreur lors de la mise à jour de la ville bancaire sélectionnée : ";
constexpr const char* kCode = "Erreur lors de la construction de la requête de recherche du code.";

// Called before the reads in this file so that they start from a refreshed snapshot. Inside a
// transaction it does nothing, which lets the same helpers serve both the screens and the checks
// made during a save or a deletion.
void frais(TdmMain& dm) {
    if (!dm.InTransaction()) dm.RafraichirInstantane();
}

// Used: an accounting receipt or a cash-office receipt points to it.
bool utilisee(TdmMain& dm, const Liste& l, std::int64_t id) {
    frais(dm);
    const QString c = T(l.cle);
    // UNION ALL with LIMIT 1 lets the search end at the first receipt found in either table. The
    // one bound :id serves both halves, and arg puts the key column in both places.
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_COMPTABLES WHERE %1 = :id UNION ALL "
                                     "SELECT 1 FROM RECETTES_REGIES WHERE %1 = :id LIMIT 1").arg(c),
                      {{QStringLiteral("id"), I(id)}});
}

// On a remittance slip: an accounting receipt on a numbered slip, or a cash-office receipt on one of
// the cash office's cheque slips.
bool affectee(TdmMain& dm, const Liste& l, std::int64_t id) {
    frais(dm);
    const QString c = T(l.cle);
    // NUMERO_BORDEREAU > 0 leaves out both zero and NULL, and the inner join leaves out
    // cash-office receipts without a slip. Whatever this finds, utilisee finds too, but not the
    // reverse: a row with receipts that are on no slip can still be modified, though not deleted.
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_COMPTABLES WHERE %1 = :id AND NUMERO_BORDEREAU > 0 "
                                     "UNION ALL SELECT 1 FROM RECETTES_REGIES R JOIN BORDEREAUX_CHEQUES_REGIES B "
                                     "ON B.BORDEREAU_CHEQUE_VAVUV_ID = R.BORDEREAU_CHEQUE_VAVUV_ID WHERE R.%1 = :id LIMIT 1")
                          .arg(c),
                      {{QStringLiteral("id"), I(id)}});
}

// Both sides are compared trimmed and in capitals, so " ab1 " clashes with a stored "AB1". The
// row's own id is excluded, which lets a modification keep its code; a new row passes 0.
bool codePris(TdmMain& dm, const Liste& l, std::int64_t id, const QString& code) {
    frais(dm);
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM %1 WHERE UPPER(TRIM(CODE)) = :code AND %2 <> :id").arg(T(l.table), T(l.cle)),
                      {{QStringLiteral("code"), code.trimmed().toUpper()}, {QStringLiteral("id"), I(id)}});
}

bool existe(TdmMain& dm, const Liste& l, std::int64_t id) {
    frais(dm);
    return db::Exists(dm.MyConnection(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :id").arg(T(l.table), T(l.cle)),
                      {{QStringLiteral("id"), I(id)}});
}

// Answers 0 when the dialog may open. Existence is tested first, so a vanished row gives 219 even
// for viewing, and the slip matters only for a modification.
int ouverture(TdmMain& dm, const Liste& l, std::int64_t id, bool modification) {
    if (!existe(dm, l, id)) return 219;
    if (modification && affectee(dm, l, id)) return l.affectee;
    return 0;
}

// What a save of the row compares: the whole row.
LecturesEnregistrement lectures(const Liste& l, std::int64_t id) {
    // SELECT * also covers columns the dialog does not show, such as a branch's ORDRE_TRI, so a
    // change to one of those counts as a change of the row.
    return {{QStringLiteral("SELECT * FROM %1 WHERE %2 = :id").arg(T(l.table), T(l.cle)), {{QStringLiteral("id"), I(id)}}}};
}

// Inserts or updates one row; `colonnes` and `valeurs` beyond CODE and LIBELLE (the branch's place).
// `empreinte`: what the dialog loaded of the row it modifies.
int enregistrer(TdmMain& dm, const Liste& l, std::int64_t& id, const QString& code, const QString& libelle,
                const QString& extraSet, const QString& extraCols, const QString& extraVals, db::NamedValues extra,
                EmpreinteEnregistrement* empreinte) {
    const QString c = code.trimmed().toUpper();
    const QString lib = libelle.trimmed().toUpper();
    // The refusals come in a fixed order, before the transaction opens: empty code 81, code taken,
    // empty label 134. When both fields are empty the user hears about the code first.
    if (c.isEmpty()) return 81;
    // This early test gives the usual answer without a failed write. It cannot see a code inserted
    // just afterwards, which the duplicate-key handler below turns into the same answer.
    if (codePris(dm, l, id, c)) return l.codePris;
    if (lib.isEmpty()) return 134;
    // extra was passed by value, so adding the common parameters leaves the caller's list alone.
    // For a branch it already holds :lieu and :tri.
    extra.push_back({QStringLiteral("code"), c});
    extra.push_back({QStringLiteral("lib"), lib});
    try {
        // The refusals inside this block return before Commit is reached, so they must not be
        // moved after it.
        TransactionGuard trans(dm);
        if (id == 0) {
            const std::int64_t nouveau = dm.GetNewId();
            extra.push_back({QStringLiteral("id"), I(nouveau)});
            // extraCols and extraVals start with their own comma. Left empty, as for towns, they
            // give a valid "(VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (:id, :code, :lib)".
            db::Run(dm.MyConnection(),
                    QStringLiteral("INSERT INTO %1 (%2, CODE, LIBELLE%3) VALUES (:id, :code, :lib%4)")
                        .arg(T(l.table), T(l.cle), extraCols, extraVals),
                    extra);
            trans.Commit();
            // The caller's id changes only once the commit has succeeded. After a failed insert it
            // is still 0, so a second try is again an insert and not an update of a row that does
            // not exist.
            id = nouveau;
        } else {
            extra.push_back({QStringLiteral("id"), I(id)});
            // The row as the dialog loaded it, under lock: gone, or changed by another user meanwhile
            // (whose change this save would undo), nothing is written.
            if (!db::Exists(dm.MyConnection(),
                            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :id FOR UPDATE").arg(T(l.table), T(l.cle)),
                            {{QStringLiteral("id"), I(id)}}))
                return 219;
            // Without what the dialog loaded there is nothing to compare: refused, never written blind.
            try {
                // Runs after the FOR UPDATE above: with the row locked, nobody can change it
                // between this comparison and the UPDATE.
                EmpreinteEnregistrement::VerifierModification(dm.MyConnection(), empreinte);
            } catch (const EEnregistrementModifie&) {
                return 229;
            }
            // A modification may change the code too: only while the row is on no slip.
            if (affectee(dm, l, id)) return l.affectee;
            // Zero updated rows does not by itself mean that the row is gone, because some
            // databases count only rows whose values really changed. Saving the same values again
            // must succeed, so 219 is returned only if existe also finds nothing.
            if (db::Run(dm.MyConnection(),
                        QStringLiteral("UPDATE %1 SET CODE = :code, LIBELLE = :lib%3 WHERE %2 = :id")
                            .arg(T(l.table), T(l.cle), extraSet),
                        extra) == 0 &&
                !existe(dm, l, id))
                return 219;
            // Read again before the commit, while the row is still locked, so that the new
            // fingerprint describes this save and not a later one by someone else. It is adopted
            // only after the commit: if that fails, the dialog keeps the fingerprint of what is
            // really stored.
            const QByteArray apres = empreinte ? empreinte->Relire(dm.MyConnection()) : QByteArray();
            trans.Commit();
            if (empreinte) empreinte->Adopter(apres);
        }
    } catch (const db::DbDuplicateKey&) {
        // Another user gave the code meanwhile.
        return l.codePris;
    } catch (const EConcurrence&) {
        return 240;
    } catch (const db::DbConflict&) {
        // The commit lies inside the try block, so a conflict raised at that moment gets the same
        // answer. Other database errors are not caught here and go up to journalise.
        return 240;
    }
    return 0;
}

int supprimer(TdmMain& dm, const Liste& l, std::int64_t id) {
    try {
        // The row is locked first and its receipts are looked up afterwards, in the same
        // transaction as the DELETE, so the answer and the deletion belong together.
        TransactionGuard trans(dm);
        // Checked again inside the transaction: a receipt recorded meanwhile on it keeps it.
        if (!db::Exists(dm.MyConnection(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :id FOR UPDATE").arg(T(l.table), T(l.cle)),
                        {{QStringLiteral("id"), I(id)}}))
            return 219;
        if (utilisee(dm, l, id)) return l.utilisee;
        db::Run(dm.MyConnection(), QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(T(l.table), T(l.cle)),
                {{QStringLiteral("id"), I(id)}});
        trans.Commit();
    } catch (const db::DbForeignKey&) {
        // The last barrier: if the database still finds a reference that utilisee did not, its
        // foreign key refuses the DELETE and the user gets the same answer as for a receipt found
        // beforehand.
        return l.utilisee;
    } catch (const EConcurrence&) {
        return 240;
    } catch (const db::DbConflict&) {
        return 240;
    }
    return 0;
}

// The user is tested before the level is read, as the context may hold none; in that case the
// answer is true. Otherwise the level for the action must be exactly fmReadWrite.
bool ecriture(const SessionContext& ctx, const char* action) {
    return !ctx.user || ctx.user->GetNiveauAcces(QString::fromLatin1(action)) == fmReadWrite;
}

}  // namespace

// Rank stored with a branch at each save: M and D share rank 1, T has 2, and the rest, including E
// and an empty place, has 3.
int OrdreTri(const QString& lieu) {
    const QString l = lieu.trimmed().toUpper();
    if (l == QLatin1String("M") || l == QLatin1String("D")) return 1;
    if (l == QLatin1String("T")) return 2;
    return 3;
}

// An unknown code is returned trimmed but otherwise as stored, so that a printed list shows it
// instead of a blank.
QString LibelleLieu(const QString& lieu) {
    const QString l = lieu.trimmed().toUpper();
    if (l == QLatin1String("M")) return QString::fromUtf8("Métropole");
    if (l == QLatin1String("D")) return QStringLiteral("DOM");
    if (l == QLatin1String("T")) return QStringLiteral("TOM");
    if (l == QLatin1String("E")) return QStringLiteral("Etranger");
    return lieu.trimmed();
}

// ---- branches ----

TdmAgencesBancaires::TdmAgencesBancaires(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

bool TdmAgencesBancaires::droitEcriture() const { return ecriture(ctx_, "ActionAgencesBancaires"); }

std::vector<AgenceBancaire> TdmAgencesBancaires::DefinirRequeteGrilleVisu(int selection) {
    // Opening and reading both happen inside the lambda, so that an error on the first row or on a
    // later one is logged alike.
    return journalise(dm_, kModuleAgences, "DefinirRequeteGrilleVisu", kGrilleAgences, [&] {
        frais(dm_);
        static const char* const lieux[] = {"", "M", "D", "T", "E"};
        db::NamedValues v;
        QString sql = QStringLiteral("SELECT AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE AS LIEU FROM AGENCES_BANCAIRES");
        // Positions 1 to 4 pick the place, so 3 lists the branches marked "T". Other values, 0
        // included, add no condition and list them all.
        if (selection >= 1 && selection <= 4) {
            sql += QStringLiteral(" WHERE CODE_METROPOLE = :lieu");
            v.push_back({QStringLiteral("lieu"), QString::fromLatin1(lieux[selection])});
        }
        auto q = db::OpenStatement(dm_.MyConnection(), sql + QStringLiteral(" ORDER BY LIBELLE, CODE"), v);
        std::vector<AgenceBancaire> r;
        // Fields are read by position and fill the struct in its member order, so a column added
        // to the SELECT must go at the end or the numbers here must follow.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed(),
                         q->Fields(3).AsString().trimmed()});
        return r;
    });
}

std::optional<AgenceBancaire> TdmAgencesBancaires::RechercherDonneesDetail(std::int64_t id, EmpreinteEnregistrement* empreinte) {
    using R = std::optional<AgenceBancaire>;
    // The return type is spelled out because the lambda returns either std::nullopt or a filled
    // struct, from which the compiler could not deduce a single type.
    return journalise(dm_, kModuleAgences, "RechercherDonneesDetail", kDetailAgences, [&]() -> R {
        frais(dm_);
        // Taken before what the dialog shows: a change made in between is refused at the save.
        if (empreinte) empreinte->Charger(dm_.MyConnection(), lectures(kAgences, id));
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE FROM AGENCES_BANCAIRES WHERE AGENCE_BANCAIRE_ID = :id"),
            {{QStringLiteral("id"), I(id)}});
        // An empty optional tells the caller that the row no longer exists; a database error
        // arrives as an exception instead.
        if (q->IsEmpty()) return std::nullopt;
        return AgenceBancaire{id, q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed(),
                              q->Fields(3).AsString().trimmed()};
    });
}

bool TdmAgencesBancaires::RechercherUtilisationAgence(std::int64_t id) {
    return journalise(dm_, kModuleAgences, "RechercherUtilisationAgence", kUtilisationAgence,
                      [&] { return utilisee(dm_, kAgences, id); });
}
bool TdmAgencesBancaires::RechercherAffectationAgence(std::int64_t id) {
    // Shares its message with the usage search above; only the operation name in the tag tells the
    // two apart in the log.
    return journalise(dm_, kModuleAgences, "RechercherAffectationAgence", kUtilisationAgence,
                      [&] { return affectee(dm_, kAgences, id); });
}
bool TdmAgencesBancaires::RechercherExistanceCode(std::int64_t id, const QString& code) {
    return journalise(dm_, kModuleAgences, "RechercherExistanceCode", kCode, [&] {
        return codePris(dm_, kAgences, id, code);
    });
}
// An answer for the moment the dialog opens. Enregistrer checks existence and slips again under
// lock, because either may change while the dialog is on screen.
int TdmAgencesBancaires::ControlerOuverture(std::int64_t id, bool modification) {
    return ouverture(dm_, kAgences, id, modification);
}

int TdmAgencesBancaires::Enregistrer(AgenceBancaire& a, EmpreinteEnregistrement* empreinte) {
    // The right is checked before journalise and before any database work, so a refusal for lack
    // of it leaves no log entry.
    if (!droitEcriture()) return 249;
    // Only the first letter is kept, in capitals: " dom" is stored as "D". The same value feeds
    // the SQL, the sort rank and the struct handed back.
    const QString lieu = a.lieu.trimmed().toUpper().left(1);
    const int r = journalise(dm_, kModuleAgences, "MettreAJourAgenceBancaire", kMiseAJourAgence, [&] {
        // An empty place is bound as a default db::Value() and not as empty text, and OrdreTri
        // gives it rank 3. The fragments begin with a comma because enregistrer sets them right
        // after LIBELLE.
        return enregistrer(dm_, kAgences, a.id, a.code, a.libelle,
                           QStringLiteral(", CODE_METROPOLE = :lieu, ORDRE_TRI = :tri"),
                           QStringLiteral(", CODE_METROPOLE, ORDRE_TRI"), QStringLiteral(", :lieu, :tri"),
                           {{QStringLiteral("lieu"), lieu.isEmpty() ? db::Value() : db::Value(lieu)},
                            {QStringLiteral("tri"), OrdreTri(lieu)}},
                           empreinte);
    });
    // On success the struct takes the form that was stored, so that the dialog shows it without
    // reading the row again. After a refusal it keeps what the user typed. A new id has already
    // been set through the reference.
    if (r == 0) {
        a.code = a.code.trimmed().toUpper();
        a.libelle = a.libelle.trimmed().toUpper();
        a.lieu = lieu;
    }
    return r;
}

int TdmAgencesBancaires::Supprimer(std::int64_t id) {
    if (!droitEcriture()) return 249;
    return journalise(dm_, kModuleAgences, "SupprimerAgenceBancaire", kSuppressionAgence,
                      [&] { return supprimer(dm_, kAgences, id); });
}

// ---- towns ----

TdmVillesBancaires::TdmVillesBancaires(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

bool TdmVillesBancaires::droitEcriture() const { return ecriture(ctx_, "ActionVillesBancaires"); }

std::vector<VilleBancaire> TdmVillesBancaires::DefinirRequeteGrilleVisu() {
    return journalise(dm_, kModuleVilles, "DefinirRequeteGrilleVisu", kGrilleVilles, [&] {
        frais(dm_);
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT VILLE_BANCAIRE_ID, CODE, LIBELLE FROM VILLES_BANCAIRES ORDER BY LIBELLE, CODE"));
        std::vector<VilleBancaire> r;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
        return r;
    });
}

std::optional<VilleBancaire> TdmVillesBancaires::RechercherDonneesDetail(std::int64_t id, EmpreinteEnregistrement* empreinte) {
    using R = std::optional<VilleBancaire>;
    return journalise(dm_, kModuleVilles, "RechercherDonneesDetail", kDetailVilles, [&]() -> R {
        frais(dm_);
        // Must stay ahead of the query below. In the reverse order, a change made in between would
        // be in the fingerprint but not on screen, and saving would silently overwrite it.
        if (empreinte) empreinte->Charger(dm_.MyConnection(), lectures(kVilles, id));
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT VILLE_BANCAIRE_ID, CODE, LIBELLE FROM VILLES_BANCAIRES WHERE VILLE_BANCAIRE_ID = :id"),
            {{QStringLiteral("id"), I(id)}});
        if (q->IsEmpty()) return std::nullopt;
        return VilleBancaire{id, q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()};
    });
}

bool TdmVillesBancaires::RechercherUtilisationVille(std::int64_t id) {
    return journalise(dm_, kModuleVilles, "RechercherUtilisationVille", kUtilisationVille,
                      [&] { return utilisee(dm_, kVilles, id); });
}
bool TdmVillesBancaires::RechercherAffectationVille(std::int64_t id) {
    return journalise(dm_, kModuleVilles, "RechercherAffectationVille", kUtilisationVille,
                      [&] { return affectee(dm_, kVilles, id); });
}
bool TdmVillesBancaires::RechercherExistanceCode(std::int64_t id, const QString& code) {
    return journalise(dm_, kModuleVilles, "RechercherExistanceCode", kCode, [&] {
        return codePris(dm_, kVilles, id, code);
    });
}
int TdmVillesBancaires::ControlerOuverture(std::int64_t id, bool modification) {
    return ouverture(dm_, kVilles, id, modification);
}

int TdmVillesBancaires::Enregistrer(VilleBancaire& v, EmpreinteEnregistrement* empreinte) {
    if (!droitEcriture()) return 249;
    // Towns have no column beyond code and label, so the SQL fragments and the extra parameters
    // are empty.
    const int r = journalise(dm_, kModuleVilles, "MettreAJourVilleBancaire", kMiseAJourVille,
                             [&] { return enregistrer(dm_, kVilles, v.id, v.code, v.libelle, {}, {}, {}, {}, empreinte); });
    if (r == 0) {
        v.code = v.code.trimmed().toUpper();
        v.libelle = v.libelle.trimmed().toUpper();
    }
    return r;
}

int TdmVillesBancaires::Supprimer(std::int64_t id) {
    if (!droitEcriture()) return 249;
    return journalise(dm_, kModuleVilles, "SupprimerVilleBancaire", kSuppressionVille,
                      [&] { return supprimer(dm_, kVilles, id); });
}

// ---- printed lists ----

std::unique_ptr<db::Query> RechercherDonneesReportAgences(TdmMain& dm, int selection) {
    // Unlike the grid methods, the two report searches hand back the open query itself. The caller
    // owns it and passes it on to the report by reference.
    frais(dm);
    static const char* const lieux[] = {"", "M", "D", "T", "E"};
    db::NamedValues v;
    // The report finds its columns by name, so CODE, LIBELLE and the alias LIEU must stay as
    // etatListe spells them.
    QString sql = QStringLiteral("SELECT AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE AS LIEU FROM AGENCES_BANCAIRES");
    // Same filter and order as the grid, so that one selection prints the rows it shows.
    if (selection >= 1 && selection <= 4) {
        sql += QStringLiteral(" WHERE CODE_METROPOLE = :lieu");
        v.push_back({QStringLiteral("lieu"), QString::fromLatin1(lieux[selection])});
    }
    return db::OpenStatement(dm.MyConnection(), sql + QStringLiteral(" ORDER BY LIBELLE, CODE"), v);
}

std::unique_ptr<db::Query> RechercherDonneesReportVilles(TdmMain& dm) {
    frais(dm);
    return db::OpenStatement(dm.MyConnection(), QStringLiteral(
        "SELECT VILLE_BANCAIRE_ID, CODE, LIBELLE FROM VILLES_BANCAIRES ORDER BY LIBELLE, CODE"));
}

namespace {

std::unique_ptr<report::Report> etatListe(db::Dataset& donnees, const TEntetePage& entete, const QString& document,
                                          const QString& titre, const QString& apercu, bool lieu) {
    using report::Band;
    using report::BandKind;
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // The source is built on the caller's dataset, which the report does not take over; it has to
    // stay open until the report has been rendered.
    r->setDataSource(std::make_unique<report::DatasetSource>(donnees));
    constexpr double h = 4.5;
    Band& tete = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    struct Colonne {
        const char* titre;
        double x, w;
    };
    // Each column starts where the one before it ends, and both layouts finish at 165: 45 + 90 +
    // 30 with the place, 45 + 120 without it.
    const Colonne cols[] = {{"Code", 20, 25}, {"Libellé", 45, lieu ? 90.0 : 120.0}, {"Lieu", 135, 30}};
    for (int i = 0; i < (lieu ? 3 : 2); ++i) {
        auto& t = tete.addText(QString::fromUtf8(cols[i].titre), QRectF(cols[i].x, 25, cols[i].w, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(32);
    // 57 ruled rows fill a page under its heading; the 57th closes the page's table with its rule.
    constexpr double hLigne = 4.4;
    // Tied to the row height and the heading: 57 * 4.4 = 250.8, plus 32 makes 282.8. A change to
    // either height, the margins or the paper calls for a new count, or the closing rule falls on
    // the wrong row.
    constexpr int kLignesParPage = 57;
    Band& ligne = r->addBand(BandKind::Detail);
    // The text starts 1 to the right of the column line and its width is 1 less, so it ends on the
    // next line: 21 + 24 = 45 and 46 + 89 = 135.
    ligne.addField(QStringLiteral("CODE"), QRectF(21, 0.2, 24, h - 0.5));
    ligne.addField(QStringLiteral("LIBELLE"), QRectF(46, 0.2, lieu ? 89 : 119, h - 0.5));
    if (lieu)
        ligne.addComputed(
            [](const report::RenderContext& ctx) -> report::ComputedValue { return LibelleLieu(ctx.text(QStringLiteral("LIEU"))); },
            QRectF(136, 0.2, 29, h - 0.5));
    constexpr double fin = 165;
    // Each row draws its own piece of the vertical lines over its full height, and the pieces join
    // down the page. The positions repeat the column edges of the heading and must move with them.
    for (double x : lieu ? std::vector<double>{20, 45, 135, fin} : std::vector<double>{20, 45, fin})
        ligne.addLine(QLineF(x, 0, x, hLigne));
    // Drawn with each row but made visible only by the callback below, which keeps a reference to
    // this line; the line must therefore stay in the band as long as the callback can run.
    auto& regle = ligne.addLine(QLineF(20, hLigne, fin, hLigne));
    ligne.setHeight(hLigne);
    struct Compte {
        // Page -1 matches no real page, so the first row printed starts a fresh count.
        int page = -1, lignes = 0;
    };
    // Shared with the callback, which runs while the report is rendered, long after this function
    // and its locals are gone.
    auto compte = std::make_shared<Compte>();
    ligne.setBeforePrint([compte, &regle](report::BandEvent& e) {
        if (e.pageIndex() != compte->page) {
            compte->page = e.pageIndex();
            compte->lignes = 0;
        }
        // The counter goes up before the comparison: rows 1 to 56 of a page hide the rule and row
        // 57 shows it. With 60 rows, the 58th starts the next page and counts as 1 again.
        regle.setVisible(++compte->lignes == kLignesParPage);
    });
    // Closes the table under the last row, wherever on the page the list ends.
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(20, 0.3, 165, 0.3));
    resume.setHeight(1);
    return r;
}

}  // namespace

std::unique_ptr<report::Report> CreerEtatAgences(db::Dataset& donnees, const TEntetePage& entete) {
    return etatListe(donnees, entete, QStringLiteral("Agences bancaires"), QStringLiteral("AGENCES BANCAIRES"),
                     QStringLiteral("Aperçu avant impression de la liste des agences bancaires"), true);
}

// The last argument also keeps the detail rows from asking for LIEU, a column that the towns query
// does not return.
std::unique_ptr<report::Report> CreerEtatVilles(db::Dataset& donnees, const TEntetePage& entete) {
    return etatListe(donnees, entete, QStringLiteral("Villes bancaires"), QStringLiteral("VILLES BANCAIRES"),
                     QStringLiteral("Aperçu avant impression de la liste des villes bancaires"), false);
}

}  // namespace qor
