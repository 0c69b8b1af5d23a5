/*
 * Runs the SQL behind the tariff window: it lists the tariffs, fills the dialog's choices and
 * writes one tariff at a time. A tariff is addressed by establishment, quality and category
 * together. The list stays open in liste_ after OuvrirListe, and DeleteTarifPrelevt walks it again
 * to choose the row to stand on next; the other reads copy their rows out or return a yes or no.
 * The checks made for the dialog take no lock, so the writes test again inside their transaction.
 * A write returns an empty string once committed and a message when refused, while unexpected
 * errors are logged and thrown on.
 */
#include "ledrin/direct_debits/tariffs/tariffs.h"

#include "framework/amount_decimals.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::tariffs {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// An establishment the user may access (any, without a user).
const QString kAccede = QStringLiteral(
    "(:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u))");

// Reads columns by position, so the SELECT must give id, code, label when avecId is true and code,
// label when it is false. Without an id column the element keeps its default id of -1. An empty
// result gives an empty vector.
std::vector<ElementTarif> elements(db::Query& q, bool avecId) {
    std::vector<ElementTarif> r;
    for (q.First(); !q.Eof(); q.Next()) {
        ElementTarif e;
        if (avecId) {
            e.id = q.Fields(0).AsInteger();
            e.code = q.Fields(1).AsString();
            e.libelle = q.Fields(2).AsString();
        } else {
            e.code = q.Fields(0).AsString();
            e.libelle = q.Fields(1).AsString();
        }
        r.push_back(std::move(e));
    }
    return r;
}

}  // namespace

TdmVisuTarifsPrelvts::TdmVisuTarifsPrelvts(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Without a user the value is -1, which makes the ":u < 0" branch of kAccede true and lifts the
// restriction by establishment.
long long TdmVisuTarifsPrelvts::utilisateur() const { return ctx_.user ? ctx_.user->UtilisateurId() : -1; }

// The returned reference points into liste_, so the next call replaces the query and ends the life
// of the reference given before. If opening fails, the assignment is not reached and the former
// list stays in place.
db::Query& TdmVisuTarifsPrelvts::OuvrirListe(const QString& etablissement) {
    db::NamedValues v{{QStringLiteral("u"), utilisateur()}};
    // The order of the columns matters: DeleteTarifPrelevt reads TARIF_PRELEVEMENT_ID as field 8.
    // The LEFT JOINs keep a tariff whose quality or category row is not found, and the IF then
    // shows an empty category instead of NULL.
    QString sql = QStringLiteral(
        "SELECT T.ETABLISSEMENT_ID, T.QUALITE_ELEVE_ID, CONCAT(Q.QUALITE_ELEVE_ID, ' - ', Q.LIBELLE_LONG) AS QUALITE, "
        "IF(COALESCE(C.CODE, '') = '', '', CONCAT(C.CODE, ' - ', C.LIBELLE)) AS CATEGORIE, T.MONTANT, E.PATRONYME, "
        "E.CATEGORIE_REVENU, T.CATEGORIE_REVENU_ID, T.TARIF_PRELEVEMENT_ID, T.AUTO FROM TARIFS_PRELEVEMENTS T "
        "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID "
        "LEFT JOIN QUALITES_ELEVES Q ON Q.QUALITE_ELEVE_ID = T.QUALITE_ELEVE_ID "
        "LEFT JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = T.CATEGORIE_REVENU_ID "
        "WHERE UPPER(E.PRELEVEMENT) = 'O' AND ") + kAccede;
    // An empty establishment adds no filter and lists every one the user may access. The :e value
    // is bound only together with the condition that uses it.
    if (!etablissement.isEmpty()) {
        sql += QStringLiteral(" AND T.ETABLISSEMENT_ID = :e");
        v.push_back({QStringLiteral("e"), etablissement});
    }
    sql += QStringLiteral(" ORDER BY T.ETABLISSEMENT_ID, T.QUALITE_ELEVE_ID, C.CODE");
    liste_ = db::OpenStatement(dm_.MyConnection(), sql, v);
    return *liste_;
}

// The order of the tests decides: a null amount gives an empty text even when the flag is "O". A
// non-null amount of 0 flagged "O" gives "A saisir", and the same 0 flagged "N" is shown as an
// amount.
QString TdmVisuTarifsPrelvts::TexteMontant(bool nul, const QString& autoFlag, Currency montant) {
    if (nul) return {};
    if (autoFlag.trimmed() == QLatin1String("O")) return QStringLiteral("A saisir");
    return MontantToStr(montant);
}

std::vector<ElementTarif> TdmVisuTarifsPrelvts::SelectEtabs() {
    try {
        // kAccede refers to the alias E and the parameter :u, so a query that appends it must
        // provide both.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E WHERE UPPER(E.PRELEVEMENT) = 'O' "
                           "AND E.COMPTA_GENE = 'O' AND ") +
                kAccede + QStringLiteral(" ORDER BY IF(E.AGENCE_ID = E.ETABLISSEMENT_ID, 0, 1), E.ETABLISSEMENT_ID"),
            {{QStringLiteral("u"), utilisateur()}});
        return elements(*q, false);
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors la recherche des établissements utilisant les prélèvements auto [") +
                         e.text() + QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.SelectEtabs"));
        // Thrown on after logging, so that a failed read cannot pass for an empty list of
        // establishments.
        throw;
    }
}

// With categories, a quality can carry one tariff for each category, so those already priced stay
// on offer and ExisteTarif has to judge the full combination. Without them, a priced quality is
// left out: if "2" has a tariff in the establishment, it is offered when categories is true and
// hidden when it is false. An empty establishment also skips that exclusion.
std::vector<ElementTarif> TdmVisuTarifsPrelvts::SelectQualiteSansTarif(const QString& etablissement, bool categories) {
    try {
        db::NamedValues v;
        QString sql = QStringLiteral("SELECT Q.QUALITE_ELEVE_ID, Q.LIBELLE_LONG FROM QUALITES_ELEVES Q WHERE "
                                     "Q.QUALITE_ELEVE_ID <> '9'");
        if (!etablissement.isEmpty() && !categories) {
            sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM TARIFS_PRELEVEMENTS T WHERE T.ETABLISSEMENT_ID = :e AND "
                                  "T.QUALITE_ELEVE_ID = Q.QUALITE_ELEVE_ID)");
            v.push_back({QStringLiteral("e"), etablissement});
        }
        auto q = db::OpenStatement(dm_.MyConnection(), sql + QStringLiteral(" ORDER BY Q.QUALITE_ELEVE_ID"), v);
        return elements(*q, false);
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors la recherche des qualités élèves [") + e.text() + QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.SelectQualiteSansTarif"));
        throw;
    }
}

// Returns the given quality itself, and only if the establishment already has a tariff for it,
// whatever the category. The test is EXISTS, the reverse of the one in SelectQualiteSansTarif,
// because here an existing tariff is being edited. Otherwise the result is empty.
std::vector<ElementTarif> TdmVisuTarifsPrelvts::SelectQualiteSansTarifUpdate(const QString& etablissement,
                                                                            const QString& qualite) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT Q.QUALITE_ELEVE_ID, Q.LIBELLE_LONG FROM QUALITES_ELEVES Q WHERE Q.QUALITE_ELEVE_ID = :q "
                           "AND EXISTS (SELECT 1 FROM TARIFS_PRELEVEMENTS T WHERE T.ETABLISSEMENT_ID = :e AND "
                           "T.QUALITE_ELEVE_ID = Q.QUALITE_ELEVE_ID)"),
            {{QStringLiteral("q"), qualite}, {QStringLiteral("e"), etablissement}});
        return elements(*q, false);
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors la recherche des qualités élèves non tarifées [") + e.text() +
                         QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.SelectQualiteSansTarifUpdate"));
        throw;
    }
}

std::vector<ElementTarif> TdmVisuTarifsPrelvts::SelectCategorie(const QString& etablissement) {
    try {
        // The :e <> '' test limits an empty establishment to the default categories, so rows
        // stored with an empty establishment are not picked up by it.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT CATEGORIE_REVENU_ID, CODE, LIBELLE FROM CATEGORIES_REVENUS WHERE DEFAUT = 'O' OR "
                           "(:e <> '' AND ETABLISSEMENT_ID = :e) ORDER BY IF(DEFAUT = 'O', 0, 1), CODE"),
            {{QStringLiteral("e"), etablissement}});
        return elements(*q, true);
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors la recherche des catégories de revenus de l'établissement [") + e.text() +
                         QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.SelectCategorie"));
        throw;
    }
}

// An empty establishment answers false without touching the database, and so does one that is not
// found.
bool TdmVisuTarifsPrelvts::UtiliseCategories(const QString& etablissement) {
    return !etablissement.isEmpty() &&
           db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND CATEGORIE_REVENU = 'O'"),
                      {{QStringLiteral("e"), etablissement}});
}

// The answer holds only for the moment of the read: another user can add the same tariff before
// the insert, which is why InsertTarifPrelevt also handles a duplicate key.
bool TdmVisuTarifsPrelvts::ExisteTarif(const QString& etablissement, const QString& qualite, int categorie) {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e AND "
                                         "QUALITE_ELEVE_ID = :q AND CATEGORIE_REVENU_ID = :c"),
                          {{QStringLiteral("e"), etablissement}, {QStringLiteral("q"), qualite}, {QStringLiteral("c"), categorie}});
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors la recherche d'un tarif existant [") + e.text() + QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.ExisteTarif"));
        throw;
    }
}

// A plain read without a lock, good for an early warning only. DeleteTarifPrelevt repeats the same
// condition with FOR UPDATE before it removes anything.
bool TdmVisuTarifsPrelvts::IsTarifUtilise(const TCurrentIDs& t) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ELEVES WHERE ETABLISSEMENT_ID = :e AND QUALITE_ELEVE_ID = :q AND "
                                     "CATEGORIE_REVENU_ID = :c"),
                      {{QStringLiteral("e"), t.etablissement}, {QStringLiteral("q"), t.qualite}, {QStringLiteral("c"), t.categorie}});
}

QString TdmVisuTarifsPrelvts::InsertTarifPrelevt(const QString& etablissement, const QString& qualite, Currency montant,
                                                 int categorie) {
    try {
        TransactionGuard trans(dm_);
        // Runs before the INSERT, so an amount with decimals that are not allowed leaves by its
        // own exception with nothing written.
        ControlerDecimales(montant, ctx_, QStringLiteral("Montant"));
        // AUTO is set to 'N' because the amount has been entered by hand; TexteMontant would show
        // "A saisir" instead of the amount for an 'O'.
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO TARIFS_PRELEVEMENTS (TARIF_PRELEVEMENT_ID, ETABLISSEMENT_ID, QUALITE_ELEVE_ID, "
                               "CATEGORIE_REVENU_ID, MONTANT, AUTO) VALUES (:id, :e, :q, :c, :m, 'N')"),
                {{QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("q"), qualite},
                 {QStringLiteral("c"), categorie},
                 {QStringLiteral("m"), montant}});
        trans.Commit();
    } catch (const db::DbDuplicateKey&) {
        // Made meanwhile by another user: the dialog's own check, given by the key.
        return L("Ce tarif existe déjà dans l'établissement. Veuillez corriger votre saisie.");
    } catch (const EMontantDecimales& e) {
        // An amount refused for its decimals is an input error: the user gets the message and
        // nothing is logged. This handler and the duplicate one must stay ahead of std::exception,
        // since the first handler that matches is taken.
        return e.Message();
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors l'enregistrement du tarif de prélèvement élève [") +
                         QString::fromUtf8(e.what()) + QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.InsertTarifPrelevt"));
        throw;
    }
    return {};
}

QString TdmVisuTarifsPrelvts::UpdateTarifPrelevt(const QString& etablissement, const QString& qualite, Currency montant,
                                                 int categorie, const std::optional<Currency>& charge) {
    try {
        TransactionGuard trans(dm_);
        ControlerDecimales(montant, ctx_, QStringLiteral("Montant"));
        const db::NamedValues cle{{QStringLiteral("e"), etablissement},
                                  {QStringLiteral("q"), qualite},
                                  {QStringLiteral("c"), categorie}};
        // What the window showed, compared under lock: another workstation's change is never overwritten.
        auto lu = db::OpenStatement(dm_.MyConnection(),
                                    QStringLiteral("SELECT MONTANT FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e AND "
                                                   "QUALITE_ELEVE_ID = :q AND CATEGORIE_REVENU_ID = :c FOR UPDATE"),
                                    cle);
        // This return and the one for a changed amount leave before the UPDATE and the Commit, so
        // a refusal writes nothing.
        if (lu->IsEmpty()) return L("Le tarif a été supprimé par un autre utilisateur.");
        // A NULL amount becomes an empty optional, which keeps "not yet entered" apart from an
        // amount of 0.
        const std::optional<Currency> stocke =
            lu->Fields(0).IsNull() ? std::nullopt : std::optional<Currency>(lu->Fields(0).AsCurrency());
        // Closes the read before the UPDATE uses the same connection. The row lock belongs to the
        // transaction, not to the query, so it still covers the write.
        lu.reset();
        // Two empty optionals are equal, and an empty one differs from any amount. Shown 30 and
        // stored 30 goes on; shown 30 and stored 35 is refused, as is shown empty and stored 0.
        if (stocke != charge) return EEnregistrementModifie::Texte();
        // Entering an amount also clears the AUTO flag, so a tariff that was waiting for its
        // amount stops showing "A saisir".
        const auto n = db::Run(dm_.MyConnection(),
                               QStringLiteral("UPDATE TARIFS_PRELEVEMENTS SET MONTANT = :m, AUTO = 'N' WHERE "
                                              "ETABLISSEMENT_ID = :e AND QUALITE_ELEVE_ID = :q AND CATEGORIE_REVENU_ID = :c"),
                               {{QStringLiteral("m"), montant},
                                {QStringLiteral("e"), etablissement},
                                {QStringLiteral("q"), qualite},
                                {QStringLiteral("c"), categorie}});
        if (n == 0) return L("Le tarif a été supprimé par un autre utilisateur.");
        trans.Commit();
    } catch (const EMontantDecimales& e) {
        return e.Message();
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors la modification du tarif de prélèvement élève [") +
                         QString::fromUtf8(e.what()) + QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.UpdateTarifPrelevt"));
        throw;
    }
    return {};
}

QString TdmVisuTarifsPrelvts::DeleteTarifPrelevt(TCurrentIDs& courant) {
    // The row the list moves to: the next one, the previous one after the last.
    std::int64_t suivant = -1;
    // The neighbour is sought before the deletion, while the row can still be found in the list.
    // With ids 5, 8, 9, deleting 8 gives 9 and deleting 9 gives 8. With no open list, or a tariff
    // absent from it, the result stays -1. The walk moves the cursor of liste_, which callers of
    // Liste() share.
    if (liste_) {
        for (liste_->First(); !liste_->Eof(); liste_->Next()) {
            if (liste_->Fields(8).AsLargeInt() != courant.TARIF_PRELEVEMENT_ID) continue;
            liste_->Next();
            if (liste_->Eof()) {
                // The deleted row was the last, so the cursor comes back from the end and steps
                // one row up. In a list of one row there is nothing above: the Bof test, or the
                // comparison of ids, keeps -1.
                liste_->Last();
                liste_->Prior();
                if (!liste_->Bof() && liste_->Fields(8).AsLargeInt() != courant.TARIF_PRELEVEMENT_ID)
                    suivant = liste_->Fields(8).AsLargeInt();
            } else {
                suivant = liste_->Fields(8).AsLargeInt();
            }
            break;
        }
    }
    try {
        TransactionGuard trans(dm_);
        // The pupils priced by the tariff, under lock: a pupil given this quality and category meanwhile
        // waits for the deletion, or the deletion sees him.
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ELEVES WHERE ETABLISSEMENT_ID = :e AND QUALITE_ELEVE_ID = :q AND "
                                      "CATEGORIE_REVENU_ID = :c FOR UPDATE"),
                       {{QStringLiteral("e"), courant.etablissement},
                        {QStringLiteral("q"), courant.qualite},
                        {QStringLiteral("c"), courant.categorie}}))
            return L("Tarification utilisée pour un élève, elle ne peut pas être supprimée !");
        // The row is chosen by establishment, quality and category, while the walk above used
        // TARIF_PRELEVEMENT_ID, so courant must hold all four for the same tariff. The number of
        // rows removed is not looked at: a tariff already gone counts as deleted.
        db::Run(dm_.MyConnection(),
                QStringLiteral("DELETE FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e AND QUALITE_ELEVE_ID = :q AND "
                               "CATEGORIE_REVENU_ID = :c"),
                {{QStringLiteral("e"), courant.etablissement},
                 {QStringLiteral("q"), courant.qualite},
                 {QStringLiteral("c"), courant.categorie}});
        trans.Commit();
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors la suppression du tarif de prélèvement élève [") +
                         QString::fromUtf8(e.what()) + QStringLiteral("]."),
                QStringLiteral("TdmVisuTarifsPrelvts.DeleteTarifPrelevt"));
        throw;
    }
    // Set only after the Commit, so a refusal or an exception leaves courant on its tariff. Only
    // the id moves; the establishment, quality, category and amount still describe the deleted row
    // until the caller reloads them.
    courant.TARIF_PRELEVEMENT_ID = suivant;
    return {};
}

}  // namespace qor::ledrin::direct_debits::tariffs
