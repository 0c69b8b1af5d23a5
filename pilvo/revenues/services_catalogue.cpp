/*
 * Lists, prints, checks and saves the catalogue of billed services. SelectionnerPrestations fills
 * liste_, and courant is an index into it, kept by PositionnerPrestation. Enregistrer and
 * Supprimer give SauverAvecReprises a lambda that calls the plain write methods, which turn
 * database errors into the exceptions the save expects. Rewriting a service needs ChargerEmpreinte
 * first, for the same id. The turnover SQL exists twice, for one service and for the printed list,
 * and both must count alike.
 */
#include "pilvo/revenues/services_catalogue.h"

#include <algorithm>

#include "framework/amount_decimals.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "pilvo/revenues/memoires.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::pilvo::revenues {

namespace {

using T = QString;

// Reads by column name, so a query passed here must select the five columns of kColonnes. The flag
// is true for 'O' in either case, with or without blanks around it; other text reads as permanent.
TPrestation lire(db::Query& q) {
    TPrestation p;
    p.id = q.FieldByName(T("PRESTATION_ID")).AsLargeInt();
    p.nom = q.FieldByName(T("NOM")).AsString();
    p.coutUnitaire = q.FieldByName(T("COUT_UNITAIRE")).AsCurrency();
    p.conditionnement = q.FieldByName(T("CONDITIONNEMENT")).AsString();
    p.temporaire = q.FieldByName(T("TEMPORAIRE")).AsString().trimmed().toUpper() == T("O");
    return p;
}

const char* const kColonnes = "SELECT PRESTATION_ID, NOM, COUT_UNITAIRE, CONDITIONNEMENT, TEMPORAIRE FROM PRESTATIONS ";

}  // namespace

// Rounds once, on the finished product: 2.75 times 1.5 gives 4.125, so 4.13 with two decimals. It
// checks no range; ControlerSaisie is what bounds the product of a line.
Currency MontantLigne(Currency coutUnitaire, Currency quantite, int decimales) {
    return coutUnitaire.multipliedBy(quantite).rounded(decimales);
}

// The queries take the connection from the parameter dm because they are declared, and so built,
// before dm_. The data module is held by reference and must outlive this object; the session is a
// copy.
TdmPrestations::TdmPrestations(TdmMain& dm, const SessionContext& session)
    : tqGrilleVisu(&dm.MyConnection()), tqListePrestations(&dm.MyConnection()), dm_(dm), session_(session) {}

// A mémoire counts in one half of the sum or the other: its own lines while it has no correction,
// else those of its last correction. UTILISEE has no establishment filter, so a service billed
// elsewhere can show 'O' with a quantity of 0.
void TdmPrestations::PreparerEdition(int selection) {
    QString where;
    if (selection == 1) where = T("WHERE P.TEMPORAIRE = 'N' ");
    if (selection == 2) where = T("WHERE P.TEMPORAIRE = 'O' ");
    tqListePrestations.Close();
    // The turnover's quantities as ChiffreAffairePrestation counts them, for every service at once.
    tqListePrestations.SetSQL(
        T("SELECT P.PRESTATION_ID, P.NOM, P.CONDITIONNEMENT, P.COUT_UNITAIRE, P.TEMPORAIRE, "
          "COALESCE((SELECT SUM(MP.NOMBRE) FROM MEMOIRES_PRESTATIONS MP JOIN MEMOIRES M ON M.MEMOIRE_ID = MP.MEMOIRE_ID "
          "WHERE MP.PRESTATION_ID = P.PRESTATION_ID AND M.ETABLISSEMENT_ID = :E1 "
          "AND NOT EXISTS (SELECT 1 FROM RECTIFS_MEMOIRE R WHERE R.MEMOIRE_ID = M.MEMOIRE_ID)), 0) + "
          "COALESCE((SELECT SUM(RP.NOMBRE) FROM RECTIFS_PRESTATIONS RP "
          "JOIN RECTIFS_MEMOIRE R ON R.RECTIFS_MEMOIRE_ID = RP.RECTIFS_MEMOIRE_ID "
          "WHERE RP.PRESTATION_ID = P.PRESTATION_ID AND R.ETABLISSEMENT_ID = :E2 "
          "AND R.NUMERO = (SELECT MAX(R2.NUMERO) FROM RECTIFS_MEMOIRE R2 WHERE R2.MEMOIRE_ID = R.MEMOIRE_ID)), 0) AS QUANTITE, "
          "CASE WHEN EXISTS (SELECT 1 FROM MEMOIRES_PRESTATIONS U WHERE U.PRESTATION_ID = P.PRESTATION_ID) "
          "OR EXISTS (SELECT 1 FROM RECTIFS_PRESTATIONS V WHERE V.PRESTATION_ID = P.PRESTATION_ID) THEN 'O' ELSE 'N' END "
          "AS UTILISEE FROM PRESTATIONS P ") +
        where + T("ORDER BY P.NOM"));
    db::Bind(tqListePrestations, {{T("E1"), session_.etablissementId}, {T("E2"), session_.etablissementId}});
    tqListePrestations.Open();
}

void TdmPrestations::SelectionnerPrestations(int selection) {
    QString where;
    if (selection == 1) where = T("WHERE TEMPORAIRE = 'N' ");
    if (selection == 2) where = T("WHERE TEMPORAIRE = 'O' ");
    // Taken before liste_ is cleared: courant is an index, and after the reload it could point at
    // another service or past the end.
    const std::int64_t garde = IdPrestationCourante();
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(T::fromLatin1(kColonnes) + where + T("ORDER BY NOM"));
    tqGrilleVisu.Open();
    liste_.clear();
    for (tqGrilleVisu.First(); !tqGrilleVisu.Eof(); tqGrilleVisu.Next()) liste_.push_back(lire(tqGrilleVisu));
    tqGrilleVisu.First();
    courant = liste_.empty() ? -1 : 0;
    PositionnerPrestation(garde);
}

// courant is public, so both ends of its range are checked. The result -1 is also the id an absent
// service carries.
std::int64_t TdmPrestations::IdPrestationCourante() const {
    if (courant < 0 || courant >= static_cast<int>(liste_.size())) return -1;
    return liste_[static_cast<std::size_t>(courant)].id;
}

// An id missing from liste_ selects the first row, or gives -1 when the list is empty.
// SelectionnerPrestations relies on this: coming from a temporary service, selection 1 ends on the
// first permanent one.
void TdmPrestations::PositionnerPrestation(std::int64_t id) {
    const auto it = std::find_if(liste_.begin(), liste_.end(), [id](const TPrestation& p) { return p.id == id; });
    courant = it != liste_.end() ? static_cast<int>(it - liste_.begin()) : (liste_.empty() ? -1 : 0);
}

// Compares the row in liste_ with a fresh read and leaves liste_ as it is. Cost is not compared: a
// change of cost alone gives 0, with the new cost in Infos().
int TdmPrestations::InfosPrestationCourantInchangees() {
    if (courant < 0 || courant >= static_cast<int>(liste_.size())) return -1;
    const TPrestation& l = liste_[static_cast<std::size_t>(courant)];
    try {
        const TPrestation f = RechercheMemoirePrestation(l.id);
        if (f.id == -1) return 2;
        infos_ = f;
        return f.nom.trimmed() == l.nom.trimmed() && f.conditionnement.trimmed() == l.conditionnement.trimmed() &&
                       f.temporaire == l.temporaire
                   ? 0
                   : 1;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des infos d'une prestation"),
                                         QString::fromUtf8(e.what()) + T(" TdmPrestations.InfosPrestationCourantInchangees"));
        throw;
    }
}

// An id of -1 means the row is missing, not that the read failed: a database error is logged and
// thrown on.
TPrestation TdmPrestations::RechercheMemoirePrestation(std::int64_t id) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), T::fromLatin1(kColonnes) + T("WHERE PRESTATION_ID = :ID"),
                                   {{T("ID"), id}});
        return q->IsEmpty() ? TPrestation() : lire(*q);
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la recherche d'une prestation - ") + QString::fromUtf8(e.what()),
                                         T("TdmPrestations.RechercheMemoirePrestation"));
        throw;
    }
}

// Uses a statement of its own, so tqGrilleVisu, liste_ and courant stay as they were.
std::vector<TPrestation> TdmPrestations::PrestationsAuChoix(const std::vector<std::int64_t>& exclus) {
    std::vector<TPrestation> l;
    auto q = db::OpenStatement(dm_.MyConnection(), T::fromLatin1(kColonnes) + T("ORDER BY NOM"));
    for (q->First(); !q->Eof(); q->Next()) {
        TPrestation p = lire(*q);
        if (std::find(exclus.begin(), exclus.end(), p.id) == exclus.end()) l.push_back(p);
    }
    return l;
}

std::int64_t TdmPrestations::AjouterPrestation(const TPrestation& p) {
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(dm_.MyConnection(),
                T("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE, CONDITIONNEMENT, TEMPORAIRE) "
                  "VALUES (:ID, :N, :C, :P, :T)"),
                {{T("ID"), id},
                 {T("N"), p.nom.trimmed()},
                 {T("C"), p.coutUnitaire},
                 {T("P"), p.conditionnement.trimmed()},
                 {T("T"), p.temporaire ? T("O") : T("N")}});
    } catch (const db::DbDuplicateKey&) {
        // Enregistrer catches this type outside its save loop and turns it into the message about
        // a name in use.
        throw EDBKeyViolation(T("Nom de prestation dupliqué"));
    } catch (const db::DbConflict&) {
        // SauverAvecReprises is instantiated with this type in Enregistrer and Supprimer, so a
        // conflict must leave here as this exception to be treated as one.
        throw EDBMAJCumul(T("Prestation modifiée (ou supprimée) par un autre utilisateur"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la création d'une prestation - ") + QString::fromUtf8(e.what()),
                                         T("TdmPrestations.AjouterPrestation"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    PositionnerPrestation(id);
    return id;
}

// Writes p as given, apart from trimming. The rule that a used service keeps its name and cost is
// applied by Enregistrer before it calls this.
void TdmPrestations::ModifierPrestation(const TPrestation& p) {
    std::int64_t n = 0;
    try {
        n = db::Run(dm_.MyConnection(),
                    T("UPDATE PRESTATIONS SET NOM = :N, COUT_UNITAIRE = :C, CONDITIONNEMENT = :P, TEMPORAIRE = :T "
                      "WHERE PRESTATION_ID = :ID"),
                    {{T("N"), p.nom.trimmed()},
                     {T("C"), p.coutUnitaire},
                     {T("P"), p.conditionnement.trimmed()},
                     {T("T"), p.temporaire ? T("O") : T("N")},
                     {T("ID"), p.id}});
    } catch (const db::DbDuplicateKey&) {
        throw EDBKeyViolation(T("Nom de prestation dupliqué"));
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Prestation modifiée (ou supprimée) par un autre utilisateur"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la MAJ d'une prestation - ") + QString::fromUtf8(e.what()),
                                         T("TdmPrestations.ModifierPrestation"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    if (n == 0) throw EDBMAJImpossible(T("Prestation supprimée par un autre utilisateur"));
}

void TdmPrestations::SupprimerPrestation(std::int64_t id) {
    std::int64_t n = 0;
    try {
        n = db::Run(dm_.MyConnection(), T("DELETE FROM PRESTATIONS WHERE PRESTATION_ID = :ID"), {{T("ID"), id}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Prestation modifiée (ou supprimée) par un autre utilisateur"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        // A line of a mémoire or correction refers to it (the foreign keys): it stays.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la suppression d'une prestation - ") + QString::fromUtf8(e.what()),
                                         T("TdmPrestations.SupprimerPrestation"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    if (n == 0) throw EDBMAJImpossible(T("Prestation supprimée par un autre utilisateur"));
    const auto it = std::find_if(liste_.begin(), liste_.end(), [id](const TPrestation& p) { return p.id == id; });
    if (it != liste_.end()) {
        // The neighbour's id is read before erase, which invalidates the iterators. From services
        // 4, 7, 9, deleting 7 selects 9 and deleting 9 selects 7; deleting a lone service leaves
        // courant at -1.
        std::int64_t suivant = -1;
        if (std::next(it) != liste_.end())
            suivant = std::next(it)->id;
        else if (it != liste_.begin())
            suivant = std::prev(it)->id;
        liste_.erase(it);
        PositionnerPrestation(suivant);
    }
}

// There is no establishment filter: one line anywhere makes the service used, since the catalogue
// is shared. LIMIT 1 applies to the whole union, as one row settles the answer.
bool TdmPrestations::PrestationADesMemoiresOuDesRectificatifs(std::int64_t id) {
    return db::Exists(dm_.MyConnection(),
                      T("SELECT 1 FROM MEMOIRES_PRESTATIONS WHERE PRESTATION_ID = :A UNION ALL "
                        "SELECT 1 FROM RECTIFS_PRESTATIONS WHERE PRESTATION_ID = :B LIMIT 1"),
                      {{T("A"), id}, {T("B"), id}});
}

// SUM over no rows is NULL and would make the whole addition NULL, hence a COALESCE on each half.
// A mémoire with 2 units gives 2; once its corrections 1 and 2 bill 5 and 3, the result is 0 + 3 =
// 3. The last correction is sought per mémoire, not per service, so a service missing from it
// counts 0 even if an earlier correction billed it.
Currency TdmPrestations::ChiffreAffairePrestation(std::int64_t id) {
    return db::ScalarCurrency(
        dm_.MyConnection(),
        T("SELECT COALESCE((SELECT SUM(MP.NOMBRE) FROM MEMOIRES_PRESTATIONS MP JOIN MEMOIRES M ON M.MEMOIRE_ID = MP.MEMOIRE_ID "
          "WHERE MP.PRESTATION_ID = :P1 AND M.ETABLISSEMENT_ID = :E1 "
          "AND NOT EXISTS (SELECT 1 FROM RECTIFS_MEMOIRE R WHERE R.MEMOIRE_ID = M.MEMOIRE_ID)), 0) + "
          "COALESCE((SELECT SUM(RP.NOMBRE) FROM RECTIFS_PRESTATIONS RP "
          "JOIN RECTIFS_MEMOIRE R ON R.RECTIFS_MEMOIRE_ID = RP.RECTIFS_MEMOIRE_ID "
          "WHERE RP.PRESTATION_ID = :P2 AND R.ETABLISSEMENT_ID = :E2 "
          "AND R.NUMERO = (SELECT MAX(R2.NUMERO) FROM RECTIFS_MEMOIRE R2 WHERE R2.MEMOIRE_ID = R.MEMOIRE_ID)), 0)"),
        {{T("P1"), id}, {T("E1"), session_.etablissementId}, {T("P2"), id}, {T("E2"), session_.etablissementId}});
}

// The first refusal is returned, in the order name, cost, quantity, amount. When ligne is false
// the quantity is not looked at.
QString TdmPrestations::ControlerSaisie(const TPrestation& p, bool ligne, Currency quantite) {
    if (p.nom.trimmed().isEmpty()) return T("La saisie du nom de la prestation est obligatoire");
    if (p.coutUnitaire < Currency()) return T("Le cout unitaire de la prestation doit être positif ou nul");
    if (ligne) {
        if (const QString refus = RefusNombrePrestation(quantite); !refus.isEmpty()) return refus;
        // The product is tested in floating point before it is ever made in Currency, against the
        // largest amount the base stores (DECIMAL(15,4)).
        const Currency limite = Currency::fromRaw(999999999999999LL);
        if (!quantite.isZero() && !p.coutUnitaire.isZero()) {
            // Both raw values carry the scale, so the product is divided by kScale twice to
            // compare plain amounts. 99999999 times 99999999 is about 1e16, above the limit of
            // 99999999999.9999, and its raw product would not fit in 64 bits.
            const long double produit = static_cast<long double>(p.coutUnitaire.raw()) *
                                        static_cast<long double>(quantite.raw()) / Currency::kScale / Currency::kScale;
            if (produit > static_cast<long double>(limite.raw()) / Currency::kScale) return T("Montant trop grand");
        }
    }
    return {};
}

// SELECT * brings the whole row into the fingerprint, cost included. empreinteId_ records whose it
// is: after loading service 5, a save of service 7 does not match and passes a null pointer to the
// check.
void TdmPrestations::ChargerEmpreinte(std::int64_t id) {
    empreinte_.Charger(dm_.MyConnection(), {{T("SELECT * FROM PRESTATIONS WHERE PRESTATION_ID = :ID"), {{T("ID"), id}}}});
    empreinteId_ = id;
}

TResultatPrestation TdmPrestations::Enregistrer(const TPrestation& p) {
    TResultatPrestation r;
    // The cost is bounded as typed: zero or positive, with no more decimals than the year's.
    r.message = ControlerSaisie(p, false, Currency());
    // Skipped after a first refusal, so that its message is not overwritten.
    if (r.message.isEmpty()) {
        try {
            ControlerDecimales(p.coutUnitaire, session_, T("Coût unitaire"));
        } catch (const EMontantDecimales& e) {
            r.message = e.Message();
        }
    }
    if (!r.message.isEmpty()) return r;
    bool duplique = false;
    std::int64_t id = p.id;
    ResultatSauvegarde s;
    try {
        s = SauverAvecReprises<EDBMAJCumul>(
            dm_, 3,
            [&] {
                // The lambda may run again after a conflict, so each attempt rereads the base and
                // rebuilds what it writes. A creation has no earlier row to compare and returns
                // early, leaving its new id in the captured variable.
                if (p.id < 0) {
                    id = AjouterPrestation(p);
                    return;
                }
                // A service the dialog did not load has nothing to compare: refused as a change is.
                EmpreinteEnregistrement::VerifierModification(dm_.MyConnection(), empreinteId_ == p.id ? &empreinte_ : nullptr);
                TPrestation ecrite = p;
                // A used service keeps its name and cost, whatever the dialog sends.
                if (PrestationADesMemoiresOuDesRectificatifs(p.id)) {
                    const TPrestation stockee = RechercheMemoirePrestation(p.id);
                    if (stockee.id == -1) throw EDBMAJImpossible(T("Prestation supprimée par un autre utilisateur"));
                    ecrite.nom = stockee.nom;
                    ecrite.coutUnitaire = stockee.coutUnitaire;
                }
                ModifierPrestation(ecrite);
            },
            [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailPrestation.ValiderSaisie")); });
    } catch (const EDBKeyViolation&) {
        duplique = true;
    }
    // The duplicate-name exception leaves SauverAvecReprises by unwinding, so a transaction may
    // still be open here; it is closed before the dialog gets its answer.
    if (dm_.InTransaction()) dm_.Rollback();
    if (duplique) {
        r.message = T("Le nom de prestation \"") + p.nom.trimmed() +
                    T("\" est déjà utilisé. Utilisez un autre nom ou annulez la saisie.");
        return r;
    }
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.sauvee = true;
        r.id = id;
        PositionnerPrestation(id);
        return r;
    }
    r.message = TexteEchecSauvegarde(s);
    // A failed save disables OK, unlike a bad entry or a name in use, which the user can correct
    // by typing.
    r.desactiver = true;
    return r;
}

TResultatPrestation TdmPrestations::Supprimer(std::int64_t id) {
    TResultatPrestation r;
    const ResultatSauvegarde s = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // Repeated on each attempt, inside the transaction. The text thrown here is not what
            // the caller receives: a refusal comes back with the general message below.
            if (PrestationADesMemoiresOuDesRectificatifs(id)) throw EDBMAJImpossible(T("Prestation utilisée"));
            SupprimerPrestation(id);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmVisuPrestations.Delete")); });
    if (s.issue == IssueSauvegarde::Sauvee) {
        r.sauvee = true;
        return r;
    }
    r.message = T("Impossible de supprimer cette prestation. Veuillez rafraîchir votre affichage");
    return r;
}

}  // namespace qor::pilvo::revenues
