/*
 * Reads, numbers, saves and deletes supply orders, each made of a header, article lines, budget
 * lines and, for an order on a market, a split over market nomenclature entries. The flag given to
 * the constructor picks one of two parallel sets of tables, ordinary orders or received copies,
 * and the SQL is assembled from those names. A dialog goes through
 * InfosApprovisionnementCourantInchangees, which takes a fingerprint of the stored order, and
 * later EnregistrerApprovisionnement, which compares that fingerprint under lock before it writes.
 * The single-table write methods open no transaction and turn database errors into EDBMAJCumul,
 * worth another attempt, or EDBMAJImpossible, a final refusal. Cumulative market amounts must be
 * given back before the header changes or goes, because the header's ANTICIPE letter tells whether
 * they were counted.
 */
#include "pilvo/supply_orders/supply_orders.h"
#include "pilvo/supply_orders/order_insert.h"

#include <QSet>
#include <algorithm>

#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/db_error.h"

using namespace qor::pilvo::market;
using namespace qor::pilvo::budget;

namespace qor::pilvo::supply_orders {

namespace {

// Number of attempts handed to SauverAvecReprises, for the save and for the deletion alike.
constexpr int kTentatives = 3;

// The tables hold yes/no columns as the letters O and N, so every boolean passes through here
// before it is bound.
QString lettre(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

// An id handed as text: "-1", "NULL", an empty text (and, where `zero` says so, "0") stand for none
// and reach the server as a null; anything else as the integer it reads.
db::Value idOuNull(const QString& texte, bool zeroAucun = false) {
    // Trimmed first, so " -1 " counts as none just as "-1" does. Without zeroAucun, "0" goes on to
    // be bound as the integer 0.
    const QString t = texte.trimmed();
    if (t.isEmpty() || t == QLatin1String("-1") || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ||
        (zeroAucun && t == QLatin1String("0")))
        return db::Value();
    bool ok = false;
    // A text that is not a whole number, or one too large for 64 bits, leaves ok false and ends as
    // a null: "42" binds 42, "4x" binds null.
    const long long v = t.toLongLong(&ok);
    return ok ? db::Value(v) : db::Value();
}

QString message(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

TMontantsArticle CalculerMontantsArticle(const TLigneArticle& l, int decimales) {
    // (1 − R/100) and (1 + T/100) as four-decimal factors.
    const Currency remise = Currency::fromUnits(1) - l.remise.dividedBy(100);
    const Currency tva = Currency::fromUnits(1) + l.tauxTva.dividedBy(100);
    const Currency prixRemise = l.prixUnitaire.multipliedBy(remise);
    // The line total starts from the undiscounted price and the quantity, not from the rounded
    // unit price, so a unit rounding is not multiplied by the quantity.
    const Currency ht = l.quantite.multipliedBy(l.prixUnitaire).multipliedBy(remise);
    TMontantsArticle m;
    m.montantHT = ArrondirMontant(decimales, ht);
    m.montant = ArrondirMontant(decimales, ht.multipliedBy(tva));
    // Taken as the difference of the two rounded amounts, so that the stored amounts add up
    // exactly. With 3.33 before tax at 20 %, the total 3.996 rounds to 4.00 and the tax is 0.67.
    m.montantTVA = m.montant - m.montantHT;
    // Rounded on its own, so this unit price times the quantity may differ from the line total: 3
    // units at 1.11 with 20 % give 1.33 each, hence 3.99, against a total of 4.00.
    m.prixUnitaireTTC = ArrondirMontant(decimales, prixRemise.multipliedBy(tva));
    m.prixUnitaireRemise = ArrondirMontant(decimales, prixRemise);
    return m;
}

// Sets up the module for one kind of order for its whole life: recu is fixed here and decides the
// tables, the joins and the branches of the write methods. The queries receive the address of dm's
// connection, so dm must outlive this object.
Tdmapprovisionnement::Tdmapprovisionnement(TdmMain& dm, const SessionContext& session, bool recu)
    : tqGrilleVisuAppros(&dm.MyConnection()),
      tqListeApprovisionnements(NewQuery()),
      tqInfos(NewQuery()),
      qrInfosMarche(NewQuery()),
      tqGrilleVisuArticles(&dm.MyConnection()),
      tqGrilleVisuParam(NewQuery()),
      dm_(dm),
      session_(session),
      recu_(recu),
      affectation_(dm, session) {
    DataModuleCreate();
    // The two grid queries got their connection in the initializer list; the ones held in queries_
    // get theirs here, before anything opens them.
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
    // From here on the SQL is built from these names. The two sets of tables are not identical in
    // columns, which is why some statements also test recu_ to add or swap columns.
    tAppro_ = recu ? QStringLiteral("APPROV_RECEPT") : QStringLiteral("APPROVISIONNEMENTS");
    tArticles_ = recu ? QStringLiteral("APPROV_ART_RECEPT") : QStringLiteral("APPROVISIONNEMENTS_ARTICLES");
    tImputations_ = recu ? QStringLiteral("APPROV_IMPUT_RECEPT") : QStringLiteral("APPROV_IMPUTATIONS");
    tMarche_ = recu ? QStringLiteral("APPROV_SUR_MARCHE_RECEPT") : QStringLiteral("APPROV_SUR_MARCHE");
    // A received copy may have a null series or supplier. An inner join would make such a copy
    // vanish from the reads, so the outer join is used for it; an ordinary order is read with its
    // series and supplier required.
    jointureSerie_ = recu ? QStringLiteral("LEFT OUTER JOIN SERIES") : QStringLiteral("JOIN SERIES");
    jointureFournisseur_ = recu ? QStringLiteral("LEFT OUTER JOIN FOURNISSEURS") : QStringLiteral("JOIN FOURNISSEURS");
    // Without a user in the session the restrictions keep the values they had at construction;
    // nothing is loaded for them.
    if (session_.user) {
        const TRestrictions r =
            TRestrictions::Charger(connexion(), session_.user->UtilisateurId(), session_.etablissementId);
        SetRestrictions(r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId());
    }
    // Read once at construction and kept, so a change made later in the base is not reflected in
    // this field.
    approsTransferes = ExisteApprosTransferes();
}

// The open datasets are closed before DataModuleDestroy runs.
Tdmapprovisionnement::~Tdmapprovisionnement() {
    tqGrilleVisuAppros.Close();
    tqGrilleVisuArticles.Close();
    FermerDataSets();
    DataModuleDestroy();
}

void Tdmapprovisionnement::SetRestrictions(int service, int domaine, int activite) {
    restrictionService_ = service;
    restrictionDomaine_ = domaine;
    restrictionActivite_ = activite;
}

void Tdmapprovisionnement::log(const QString& texte, const QString& tag) const { dm_.Log('I', texte, tag); }

// Tells whether the establishment's EPCP column holds O, whatever its case or surrounding blanks.
// The saves and the deletion ask it before they touch the market split, and each call queries the
// base again.
bool Tdmapprovisionnement::EtablissementSuitMarche() {
    return db::ScalarString(connexion(), QStringLiteral("SELECT EPCP FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                            {{QStringLiteral("E"), session_.etablissementId}})
               .trimmed()
               .toUpper() == QLatin1String("O");
}

// ---- numbering ----

QString NumeroSuivantSerie(db::Connection& connexion, const QString& serieId, bool anticipe, bool recu) {
    // The series arrives as text and becomes an integer or a null. This function touches no
    // member, only the connection it is given, and must run inside the caller's transaction: the
    // row lock below has no lasting effect otherwise.
    const db::NamedValues v{{QStringLiteral("SERIE_ID"), idOuNull(serieId)}};
    // The series row is locked first: a second user numbering in the series waits here until the
    // first one's transaction ends, then reads the number it wrote.
    db::Exists(connexion, QStringLiteral("SELECT SERIE_ID FROM SERIES WHERE SERIE_ID = :SERIE_ID FOR UPDATE"), v);
    // Three counters exist for a series: received copies, anticipated orders ('O'), and ordinary
    // together with reintegrated orders ('N' and 'R'). An anticipated order and an ordinary one
    // can therefore both bear number 5 in the same series.
    QString sql;
    if (recu)
        sql = QStringLiteral("SELECT MAX(CAST(NUMERO AS SIGNED)) FROM APPROV_RECEPT WHERE SERIE_ID = :SERIE_ID "
                             "AND ANTICIPE IN ('R', 'N') FOR UPDATE");
    else if (anticipe)
        sql = QStringLiteral("SELECT MAX(CAST(NUMERO AS SIGNED)) FROM APPROVISIONNEMENTS WHERE SERIE_ID = :SERIE_ID "
                             "AND ANTICIPE = 'O' FOR UPDATE");
    else
        sql = QStringLiteral("SELECT MAX(CAST(NUMERO AS SIGNED)) FROM APPROVISIONNEMENTS WHERE SERIE_ID = :SERIE_ID "
                             "AND ANTICIPE IN ('N', 'R') FOR UPDATE");
    // The cast compares numbers and not text, where "9" would rank above "10". FOR UPDATE makes
    // the read see the latest committed rows instead of an older snapshot of the transaction,
    // which matters after waiting for the series lock.
    auto q = db::OpenStatement(connexion, sql, v);
    // MAX over no row yields one row holding a null, so an unused counter starts at 1.
    if (q->IsEmpty() || q->Fields(0).IsNull()) return QStringLiteral("1");
    const std::int64_t plusHaut = q->Fields(0).AsLargeInt();
    // Numbers stop at 999: a highest of 998 gives "999", a highest of 999 gives "-1", which
    // callers must test as "series full". Only the highest number counts, so gaps are not filled:
    // with 5 and 7 in use the next one is 8.
    if (plusHaut >= 999) return QStringLiteral("-1");
    return QString::number(plusHaut + 1);
}

QString Tdmapprovisionnement::NumeroSuivant(const QString& serieId, bool anticipe, bool recu) {
    return NumeroSuivantSerie(connexion(), serieId, anticipe, recu);
}

// ---- writes ----

bool Tdmapprovisionnement::noSansCumul(bool anticipe) const {
    // An anticipated order belongs to the next year: it never counts on this year's nomenclature,
    // whatever the date, since its removal (only 'N' and 'R' orders give their amounts back) and its
    // modification treat it so. Every other order counts.
    return anticipe;
}

// Inserts the header alone, into the table chosen by recu, and returns its id, or -1 without
// writing when the series has no number left. Articles, budget lines and market split are the
// caller's to add in the same transaction. A caller that has already drawn a number or an id
// passes them in numeroTire and idTire; an empty text and a value of 0 or less mean that they are
// drawn here.
std::int64_t InsererApprovisionnement(TdmMain& dm, const SessionContext& session, const TApprovisionnement& a,
                                      bool recu, const QString& numeroTire, std::int64_t idTire) {
    const QString numero =
        numeroTire.isEmpty() ? NumeroSuivantSerie(dm.MyConnection(), a.serie, a.anticipe, recu) : numeroTire;
    // Tested before GetNewId, so a full series does not use up an id.
    if (numero == QLatin1String("-1")) return -1;
    const std::int64_t id = idTire > 0 ? idTire : dm.GetNewId();
    const QString table = recu ? QStringLiteral("APPROV_RECEPT") : QStringLiteral("APPROVISIONNEMENTS");
    // Column list and value list go by position: a column added to one needs its parameter at the
    // same place in the other, and an entry in the named values below.
    QString colonnes = QStringLiteral(
        "APPROVISIONNEMENT_ID, NUMERO, OPERATION_ID, SERIE_ID, REFERENCE, BON, ANTICIPE, ESTIME, EMPORTE, PAYE, "
        "FOURNISSEUR_ID, POINT_LIVRAISON_ID, MESSAGE_ID, DESTINATAIRE_ID, CODESERVICE_ID, MODELE, MARCHE, "
        "DATE_EDITION, CONFIRME");
    QString valeurs = QStringLiteral(
        ":ID, :NUMERO, :OPERATION_ID, :SERIE_ID, :REFERENCE, :BON, :ANTICIPE, :ESTIME, :EMPORTE, :PAYE, "
        ":FOURNISSEUR_ID, :POINT_LIVRAISON_ID, :MESSAGE_ID, :DESTINATAIRE_ID, :CODESERVICE_ID, :MODELE, :MARCHE, "
        ":DATE_EDITION, :CONFIRME");
    // A received copy has its own key column, filled with the same value as APPROVISIONNEMENT_ID,
    // plus its validation letter and its establishment. The parameter :ID therefore appears twice
    // in that statement.
    if (recu) {
        colonnes += QStringLiteral(", APPROV_RECEPT_ID, VALIDE, ETABLISSEMENT_ID");
        valeurs += QStringLiteral(", :ID, :VALIDE, :ETABLISSEMENT_ID");
    }
    // Reintegration wins over anticipation: with a.recu set the letter is R whatever a.anticipe
    // says. This field of the order is distinct from the recu parameter, which chooses the table.
    const QString anticipe = a.recu ? QStringLiteral("R") : lettre(a.anticipe);
    const bool marche = a.marche.trimmed() == QLatin1String("O");
    // Absent links are bound as nulls and not as -1. CODESERVICE_ID is the one id here for which
    // "0" also means none, and the supplier is null for any negative value. The edition date and
    // the confirmation are written only when editionConnue is set.
    db::NamedValues v{{QStringLiteral("ID"), static_cast<long long>(id)},
                      {QStringLiteral("NUMERO"), numero},
                      {QStringLiteral("OPERATION_ID"), idOuNull(a.operation)},
                      {QStringLiteral("SERIE_ID"), idOuNull(a.serie)},
                      {QStringLiteral("REFERENCE"), a.reference},
                      {QStringLiteral("BON"), lettre(a.bon)},
                      {QStringLiteral("ANTICIPE"), anticipe},
                      {QStringLiteral("ESTIME"), lettre(a.estime)},
                      {QStringLiteral("EMPORTE"), lettre(a.emporte)},
                      {QStringLiteral("PAYE"), lettre(a.paye)},
                      {QStringLiteral("FOURNISSEUR_ID"),
                       a.fournisseur < 0 ? db::Value() : db::Value(static_cast<long long>(a.fournisseur))},
                      {QStringLiteral("POINT_LIVRAISON_ID"), idOuNull(a.pointLivraison)},
                      {QStringLiteral("MESSAGE_ID"), idOuNull(a.message)},
                      {QStringLiteral("DESTINATAIRE_ID"), idOuNull(a.destinataire)},
                      {QStringLiteral("CODESERVICE_ID"), idOuNull(a.codeService, true)},
                      {QStringLiteral("MODELE"), lettre(a.modele)},
                      {QStringLiteral("MARCHE"), lettre(marche)},
                      {QStringLiteral("DATE_EDITION"), a.editionConnue ? db::Value(a.dateEdition) : db::Value()},
                      {QStringLiteral("CONFIRME"),
                       a.editionConnue && !a.confirme.isEmpty() ? db::Value(a.confirme) : db::Value()}};
    if (recu) {
        // A received copy that brings no validation letter starts as N.
        v.push_back({QStringLiteral("VALIDE"), a.valide.isEmpty() ? QStringLiteral("N") : a.valide});
        v.push_back({QStringLiteral("ETABLISSEMENT_ID"), session.etablissementId});
    }
    // Conflicts and duplicate keys become EDBMAJCumul, which lets the whole save be attempted
    // again; any other database error is logged and becomes EDBMAJImpossible. The general DbError
    // handler has to stay last, or it would swallow the specific ones.
    try {
        db::Run(dm.MyConnection(),
                QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + colonnes + QStringLiteral(") VALUES (") +
                    valeurs + QStringLiteral(")"),
                v);
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbDuplicateKey&) {
        // Another user took the number meanwhile (the lock makes it rare): the next attempt reads again.
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbError& e) {
        dm.Log('I', QStringLiteral("PILVO : Erreur à la création d'un approvisionnement de réception : ") + message(e),
                QStringLiteral("Tdmapprovisionnement.AjouterApprovisionnementRecep"));
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
    return id;
}

// Creates an order's header and then its market split. Returns -1, with nothing written, when the
// series is full. The split is added only if the order is marked as on a market, carries an
// allocation, and the establishment follows markets.
std::int64_t Tdmapprovisionnement::AjouterApprovisionnementRecep(const TApprovisionnement& a, bool recu) {
    const std::int64_t id = InsererApprovisionnement(dm_, session_, a, recu);
    if (id < 0) return id;
    const bool marche = a.marche.trimmed() == QLatin1String("O");
    if (marche && a.affectation && EtablissementSuitMarche())
        AjoutAffectationsMarche(*a.affectation, id, noSansCumul(a.anticipe), recu);
    return id;
}

// Rewrites the header and market split of a stored order; the caller replaces article and budget
// lines itself. It returns false when a needed number is not available, and by then the old split
// is already deleted, so the caller must abandon the transaction, as EnregistrerApprovisionnement
// does by throwing. EstConfirme comes first because it also locks the row for the rest of the
// work.
bool Tdmapprovisionnement::ModifierApprovisionnement(std::int64_t id, bool garderR, const TApprovisionnement& a) {
    if (EstConfirme(id)) throw EDBMAJImpossible(QStringLiteral("L'appro a été édité/validé"));
    // Read before MajRegroupId sets REGROUP_ID to null for the group further down.
    const std::int64_t groupe = RecupRegroupoId(id);
    const bool marche = a.marche.trimmed() == QLatin1String("O");
    // The kind the order has in the base, not the one the dialog shows (on the last day of the
    // exercise every order is shown anticipated): the split gives back what that kind counted, and
    // a reintegrated order stays reintegrated.
    QString avant;
    // Kept because an ordinary order's series is not changed by this method: a new number for it
    // must come from the series it has in the base.
    QString serieStockee;
    {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT ANTICIPE, SERIE_ID FROM ") + tAppro_ +
                                       QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID FOR UPDATE"),
                                   {{QStringLiteral("ID"), static_cast<long long>(id)}});
        // The row can have gone since the dialog read it; no later attempt would bring it back, so
        // the refusal is final.
        if (q->IsEmpty()) throw EDBMAJImpossible(QStringLiteral("Approvisionnement supprimé par un autre utilisateur"));
        avant = q->Fields(0).AsString().trimmed().toUpper();
        serieStockee = q->Fields(1).AsString();
    }
    // A stored R stays R even if the dialog says anticipated. Otherwise the dialog decides: a
    // stored N with a.anticipe set becomes O, and a stored O without it becomes N.
    const QString apres = (garderR || avant == QLatin1String("R")) ? QStringLiteral("R") : lettre(a.anticipe);
    // Must precede the UPDATE: the removal reads ANTICIPE from the header to know whether the
    // amounts were counted. For an order going from N to O, it still sees N and gives the amounts
    // back, and the new split then adds none. It does not depend on the marche value either, so an
    // order taken off the market loses its old split.
    if (EtablissementSuitMarche()) SupprimerAffectationsMarche(id, !recu_);
    // Each counter numbers its own orders: an order that moves between the ordinary and the
    // anticipated counter takes the next number of its new one, since its old number may already
    // be another order's there.
    const auto compteur = [](const QString& k) {
        // Both N and R map to counter 2, so a change between them keeps the number, while N to O
        // draws a new one. Any other letter, T for instance, maps to 0, differs from both counters
        // and so draws a number too.
        return k == QLatin1String("O") ? 1 : (k == QLatin1String("N") || k == QLatin1String("R")) ? 2 : 0;
    };
    QString nouveauNumero;
    if (!recu_ && compteur(apres) != compteur(avant)) {
        nouveauNumero = NumeroSuivantSerie(connexion(), serieStockee, apres == QLatin1String("O"), false);
        if (nouveauNumero == QLatin1String("-1")) return false;
    }
    // A received copy moved to another series takes that series' next received number: its own may
    // already be another copy's there (the numbers are given again at the reintegration anyway).
    if (recu_ && compteur(apres) == 2 && !a.serie.trimmed().isEmpty() &&
        a.serie.trimmed().toLongLong() != serieStockee.trimmed().toLongLong()) {
        // The two series were compared as integers, so " 7" and "7" are the same series and keep
        // the number. A copy that had no series reads as 0 and takes a number from the one it is
        // given.
        nouveauNumero = NumeroSuivantSerie(connexion(), a.serie, false, true);
        if (nouveauNumero == QLatin1String("-1")) return false;
    }
    // Columns common to both tables come first; the branches below append the ones that depend on
    // the kind of order, and the WHERE clause is added last. Each appended column must bring its
    // parameter into v.
    QString sql = QStringLiteral("UPDATE ") + tAppro_ +
                  QStringLiteral(" SET BON = :BON, ANTICIPE = :ANTICIPE, REFERENCE = :REFERENCE, "
                                 "DESTINATAIRE_ID = :DESTINATAIRE_ID, POINT_LIVRAISON_ID = :POINT_LIVRAISON_ID, "
                                 "OPERATION_ID = :OPERATION_ID, MESSAGE_ID = :MESSAGE_ID, CODESERVICE_ID = :CODESERVICE_ID, "
                                 "ESTIME = :ESTIME, EMPORTE = :EMPORTE, PAYE = :PAYE, MODELE = :MODELE, MARCHE = :MARCHE");
    db::NamedValues v{{QStringLiteral("BON"), lettre(a.bon)},
                      {QStringLiteral("ANTICIPE"), apres},
                      {QStringLiteral("REFERENCE"), a.reference},
                      {QStringLiteral("DESTINATAIRE_ID"), idOuNull(a.destinataire)},
                      {QStringLiteral("POINT_LIVRAISON_ID"), idOuNull(a.pointLivraison)},
                      {QStringLiteral("OPERATION_ID"), idOuNull(a.operation)},
                      {QStringLiteral("MESSAGE_ID"), idOuNull(a.message)},
                      {QStringLiteral("CODESERVICE_ID"), idOuNull(a.codeService, true)},
                      {QStringLiteral("ESTIME"), lettre(a.estime)},
                      {QStringLiteral("EMPORTE"), lettre(a.emporte)},
                      {QStringLiteral("PAYE"), lettre(a.paye)},
                      {QStringLiteral("MODELE"), lettre(a.modele)},
                      {QStringLiteral("MARCHE"), lettre(marche)},
                      {QStringLiteral("ID"), static_cast<long long>(id)}};
    // Series and supplier can be changed on a received copy only, and saving it marks it as
    // validated with the letter O.
    if (recu_) {
        sql += QStringLiteral(", SERIE_ID = :SERIE_ID, FOURNISSEUR_ID = :FOURNISSEUR_ID, VALIDE = 'O'");
        v.push_back({QStringLiteral("SERIE_ID"), idOuNull(a.serie)});
        v.push_back({QStringLiteral("FOURNISSEUR_ID"),
                     a.fournisseur < 0 ? db::Value() : db::Value(static_cast<long long>(a.fournisseur))});
    } else {
        // The content has changed, so the record of the former printing is wiped and the order
        // counts as not edited.
        sql += QStringLiteral(", DATE_EDITION = NULL, CONFIRME = NULL");
    }
    // With no new number drawn the column is left out of the statement and the stored number
    // stays.
    if (!nouveauNumero.isEmpty()) {
        sql += QStringLiteral(", NUMERO = :NUMERO");
        v.push_back({QStringLiteral("NUMERO"), nouveauNumero});
    }
    sql += QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID");
    try {
        db::Run(connexion(), sql, v);
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbDuplicateKey&) {
        // Another user took the number meanwhile (the series lock makes it rare): the next attempt
        // reads again.
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbError& e) {
        log(QStringLiteral("PILVO : Erreur à la MAJ d'un approvisionnement"),
            QStringLiteral("Tdmapprovisionnement.ModifierApprovisionnement"));
        (void)e;
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
    // Every order printed on the same form has to be printed again. The group is the stored one:
    // the header may have been read before another user printed the order.
    if (!recu_) MajRegroupId(groupe != 0 ? groupe : a.regroupId);
    // The new split counts as the kind now stored counts: ordinary and reintegrated orders do, so
    // their removal gives back exactly what was added.
    const bool sansCumul = apres == QLatin1String("O") || apres == QLatin1String("T");
    if (marche && a.affectation && EtablissementSuitMarche()) AjoutAffectationsMarche(*a.affectation, id, sansCumul, recu_);
    return true;
}

// Breaks up a print group: its orders lose their group, edition date and confirmation. An order
// confirmed with O is left as it is. The explicit null test is needed because in SQL a null
// CONFIRME compared with 'O' is neither true nor false and the row would be skipped.
void Tdmapprovisionnement::MajRegroupId(std::int64_t regroupId) {
    // Zero stands for "in no group".
    if (regroupId == 0) return;
    try {
        db::Run(connexion(),
                QStringLiteral("UPDATE ") + tAppro_ +
                    QStringLiteral(" SET REGROUP_ID = NULL, DATE_EDITION = NULL, CONFIRME = NULL "
                                   "WHERE REGROUP_ID = :G AND (CONFIRME IS NULL OR CONFIRME <> 'O')"),
                {{QStringLiteral("G"), static_cast<long long>(regroupId)}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbError& e) {
        log(QStringLiteral("PILVO : Erreur à la modification l'approvisionnement : ") + message(e),
            QStringLiteral("TdmApprovisionnement.MajRegroupId"));
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
}

// Deletes an order from the bottom up: market split, articles, budget lines, then the header. The
// split has to go while the header is still there, since its removal joins the header to read
// ANTICIPE. This method does not check the confirmation; SupprimerApprovisionnementAvecReprises
// does so before calling it.
void Tdmapprovisionnement::SupprimerApprovisionnement(std::int64_t id) {
    if (EtablissementSuitMarche()) SupprimerAffectationsMarche(id, !recu_);
    SupprimerArticlesAppro(id);
    SupprimerImputationsAppro(id);
    try {
        db::Run(connexion(), QStringLiteral("DELETE FROM ") + tAppro_ + QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(QStringLiteral("Suppression impossible : Deadlock"));
    } catch (const db::DbError& e) {
        log(QStringLiteral("PILVO : Erreur à la suppression d'un approvisionnement"),
            QStringLiteral("Tdmapprovisionnement.SupprimerApprovisionnement"));
        (void)e;
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
}

// Adds article lines without removing any, so a modification calls SupprimerArticlesAppro first,
// or the lines would be doubled. An empty list writes nothing.
void Tdmapprovisionnement::AjouterArticlesAppro(std::int64_t id, const std::vector<TLigneArticle>& lignes) {
    const QString sql = QStringLiteral("INSERT INTO ") + tArticles_ +
                        QStringLiteral(" (APPROVISIONNEMENT_ARTICLE_ID, APPROVISIONNEMENT_ID, ARTICLE_ID, LIBELLE, REFERENCE, "
                                       "UNITE, QUANTITE, REMISE, OBSERVATION, PRIX_UNITAIRE, TAUX_TVA, MONTANT, MONTANT_HT, "
                                       "MONTANT_TVA, PRIX_UNITAIRE_TTC, PRIX_UNITAIRE_REMISE) VALUES (:LID, :ID, :ARTICLE_ID, "
                                       ":LIBELLE, :REFERENCE, :UNITE, :QUANTITE, :REMISE, :OBSERVATION, :PRIX, :TAUX, "
                                       ":MONTANT, :HT, :TVA, :TTC, :REM)");
    for (const TLigneArticle& l : lignes) {
        // The stored amounts are always recomputed here from quantity, price, discount and VAT,
        // with the session's number of decimals; TLigneArticle brings only the inputs.
        const TMontantsArticle m = CalculerMontantsArticle(l, session_.nbDecimales);
        try {
            // A negative articleId marks a line with no catalogue article: the link is null and
            // the line lives by its own label, reference and unit.
            db::Run(connexion(), sql,
                    {{QStringLiteral("LID"), static_cast<long long>(dm_.GetNewId())},
                     {QStringLiteral("ID"), static_cast<long long>(id)},
                     {QStringLiteral("ARTICLE_ID"), l.articleId < 0 ? db::Value() : db::Value(l.articleId)},
                     {QStringLiteral("LIBELLE"), l.libelle},
                     {QStringLiteral("REFERENCE"), l.reference},
                     {QStringLiteral("UNITE"), l.unite},
                     {QStringLiteral("QUANTITE"), l.quantite},
                     {QStringLiteral("REMISE"), l.remise},
                     {QStringLiteral("OBSERVATION"), l.observation},
                     {QStringLiteral("PRIX"), l.prixUnitaire},
                     {QStringLiteral("TAUX"), l.tauxTva},
                     {QStringLiteral("MONTANT"), m.montant},
                     {QStringLiteral("HT"), m.montantHT},
                     {QStringLiteral("TVA"), m.montantTVA},
                     {QStringLiteral("TTC"), m.prixUnitaireTTC},
                     {QStringLiteral("REM"), m.prixUnitaireRemise}});
        } catch (const db::DbForeignKey&) {
            // A foreign key error means that the order or the article is gone, which another
            // attempt cannot mend, hence the final exception. The other database errors lead to a
            // new attempt.
            throw EDBMAJImpossible(QStringLiteral("Appro ou article supprimé par un autre utilisateur"));
        } catch (const db::DbError&) {
            throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        }
    }
}

void Tdmapprovisionnement::SupprimerArticlesAppro(std::int64_t id) {
    try {
        db::Run(connexion(), QStringLiteral("DELETE FROM ") + tArticles_ + QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    }
}

// Adds the budget lines of an order. The list is checked for duplicates in full before the first
// insertion, so a refusal comes before any line is written.
void Tdmapprovisionnement::AjouterImputationsAppro(std::int64_t id, const TImputationList& lignes) {
    QString sql = QStringLiteral("INSERT INTO ") + tImputations_ +
                  QStringLiteral(" (APPRO_IMPUTATION_ID, APPROVISIONNEMENT_ID, IMPUTATION_ID, MONTANT");
    // Received copies also store the service, domain and activity codes, because their line may
    // have no IMPUTATION_ID in this base and would otherwise lose its identity.
    sql += recu_ ? QStringLiteral(", SERVICE, DOMAINE, ACTIVITE) VALUES (:LID, :ID, :IMP, :MONTANT, :S, :D, :A)")
                 : QStringLiteral(") VALUES (:LID, :ID, :IMP, :MONTANT)");
    // An order holds a budget line once: its commitment, at the validation, holds each line once.
    QSet<QString> vues;
    for (int i = 0; i < lignes.Count(); ++i) {
        const TUneLigneImputation& l = lignes.GetLigne(i);
        // A known line is identified by its id, an unknown one by its three codes, for example
        // "S1|D2|A3". The bar keeps the parts apart, so "AB" with "C" is not taken for "A" with
        // "BC", and also keeps a code key from equalling a plain id.
        const QString cle = l.ImputationId() >= 0 ? QString::number(l.ImputationId())
                                                  : l.codeService.trimmed() + QLatin1Char('|') + l.codeDomaine.trimmed() +
                                                        QLatin1Char('|') + l.codeActivite.trimmed();
        if (vues.contains(cle))
            throw EDBMAJImpossible(QStringLiteral("Une même ligne budgétaire ne peut figurer qu'une fois dans un "
                                                  "approvisionnement."));
        vues.insert(cle);
    }
    for (int i = 0; i < lignes.Count(); ++i) {
        const TUneLigneImputation& l = lignes.GetLigne(i);
        db::NamedValues v{{QStringLiteral("LID"), static_cast<long long>(dm_.GetNewId())},
                          {QStringLiteral("ID"), static_cast<long long>(id)},
                          {QStringLiteral("IMP"), l.ImputationId() < 0 ? db::Value() : db::Value(l.ImputationId())},
                          {QStringLiteral("MONTANT"), l.Montant()}};
        if (recu_) {
            v.push_back({QStringLiteral("S"), l.codeService});
            v.push_back({QStringLiteral("D"), l.codeDomaine});
            v.push_back({QStringLiteral("A"), l.codeActivite});
        }
        try {
            db::Run(connexion(), sql, v);
        } catch (const db::DbForeignKey&) {
            throw EDBMAJImpossible(QStringLiteral("Appro ou ligne d'imputation supprimé par un autre utilisateur"));
        } catch (const db::DbError&) {
            throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        }
    }
}

void Tdmapprovisionnement::SupprimerImputationsAppro(std::int64_t id) {
    try {
        db::Run(connexion(), QStringLiteral("DELETE FROM ") + tImputations_ + QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Suppression d'imputations d'appro impossible"));
    }
}

// Writes one market link for each line of the allocation and, for an order that counts, adds the
// line's amount to the cumulative amount of its nomenclature entry. What is added here must be
// what SupprimerAffectationsMarche later gives back, so sansCumul has to agree with the ANTICIPE
// letter stored in the header.
void Tdmapprovisionnement::AjoutAffectationsMarche(const TAffectationMarche& affectation, std::int64_t id,
                                                   bool sansCumul, bool recu) {
    TdmAffectationMarche& am = *affectation_;
    for (int i = 0; i < affectation.Count(); ++i) {
        const TLigneAffectationMarche& l = affectation.GetLigne(i);
        std::int64_t nomenclature = -1;
        try {
            // Nothing is added to a cumulative amount in this branch. An ordinary order still
            // needs an entry to link to and creates it if the pair has none, while a received copy
            // only looks one up.
            if (sansCumul || recu) {
                nomenclature = am.GetNomenclature(l.RubriqueMarcheId(), l.ProcedureAchatId());
                if (nomenclature == -1 && !recu) nomenclature = am.InsertNomenclature(l.RubriqueMarcheId(), l.ProcedureAchatId());
            } else {
                // The addition also returns the entry's id for the link. The EPCP value of the
                // line selects which committed-amount column receives it, and the removal picks
                // its column by the same rule.
                nomenclature = am.IncrementerCumul(l.RubriqueMarcheId(), l.ProcedureAchatId(),
                                                   ColonneCumul(CumulMarche::Engage, l.EPCP()), l.Montant());
            }
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        } catch (const db::DbDuplicateKey&) {
            // Another user created the pair's entry at the same moment: the next attempt finds it.
            throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        } catch (const db::DbError&) {
            throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
        }
        // A line of the year without its entry would leave the split short of its amount: the save
        // is tried again rather than written without it.
        if (nomenclature == -1 && !recu) throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        try {
            // The received link keeps the heading and the procedure themselves beside the
            // nomenclature id, so the pair stays readable when the lookup found no entry.
            if (recu)
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO APPROV_SUR_MARCHE_RECEPT (NOMENCLATURE_MARCHE_ID, APPROVISIONNEMENT_ID, "
                                       "EPCP, MONTANT, RUBRIQUE_ID, PROC_ID) VALUES (:N, :ID, :EPCP, :MONTANT, :R, :P)"),
                        {{QStringLiteral("N"), static_cast<long long>(nomenclature)},
                         {QStringLiteral("ID"), static_cast<long long>(id)},
                         {QStringLiteral("EPCP"), l.EPCP()},
                         {QStringLiteral("MONTANT"), l.Montant()},
                         {QStringLiteral("R"), static_cast<long long>(l.RubriqueMarcheId())},
                         {QStringLiteral("P"), static_cast<long long>(l.ProcedureAchatId())}});
            else
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO APPROV_SUR_MARCHE (NOMENCLATURE_MARCHE_ID, APPROVISIONNEMENT_ID, EPCP, "
                                       "MONTANT) VALUES (:N, :ID, :EPCP, :MONTANT)"),
                        {{QStringLiteral("N"), static_cast<long long>(nomenclature)},
                         {QStringLiteral("ID"), static_cast<long long>(id)},
                         {QStringLiteral("EPCP"), l.EPCP()},
                         {QStringLiteral("MONTANT"), l.Montant()}});
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
        } catch (const db::DbError& e) {
            log(QStringLiteral("PILVO : Erreur à la création d'un approvisionnement sur marché : ") + message(e),
                QStringLiteral("TdmEngagements.AjoutAffectationsMarche"));
            // A repeated link is reported with its own exception type;
            // EnregistrerApprovisionnement turns it into a final refusal with the same text
            // instead of trying again. The test works because the handler receives the error by
            // reference and keeps its real type.
            if (dynamic_cast<const db::DbDuplicateKey*>(&e))
                throw EDBKeyViolation(QStringLiteral("Numéro de nomenclature dupliqué pour l'établissement"));
            throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
        }
    }
}

// Opens the market split of an order in qrInfosMarche and leaves it open for the caller; an id of
// -1 means the current order of the grid. Each row also carries the header's ANTICIPE, on which
// the removal relies.
void Tdmapprovisionnement::OuvrirInfosMarche(std::int64_t id) {
    // For received copies heading and procedure come from the link itself, for ordinary orders
    // from the nomenclature entry. The left join keeps a link whose entry does not exist.
    const QString rubrique = recu_ ? QStringLiteral("L.RUBRIQUE_ID") : QStringLiteral("N.RUBRIQUE_MARCHE_ID");
    const QString procedure = recu_ ? QStringLiteral("L.PROC_ID") : QStringLiteral("N.PROCEDURE_ACHAT_ID");
    qrInfosMarche.Close();
    qrInfosMarche.SetSQL(QStringLiteral("SELECT L.NOMENCLATURE_MARCHE_ID AS nomenclature_marche_id, L.EPCP AS epcp, "
                                        "L.MONTANT AS montant, ") +
                         rubrique + QStringLiteral(" AS rubrique_marche_id, ") + procedure +
                         QStringLiteral(" AS procedure_achat_id, A.ANTICIPE AS Anticipe FROM ") + tMarche_ +
                         QStringLiteral(" L LEFT JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = "
                                        "L.NOMENCLATURE_MARCHE_ID JOIN ") +
                         tAppro_ +
                         QStringLiteral(" A ON A.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID "
                                        "WHERE L.APPROVISIONNEMENT_ID = :Approvisionnement_id ORDER BY 1, 2"));
    db::Bind(qrInfosMarche, {{QStringLiteral("Approvisionnement_id"),
                              static_cast<long long>(id == -1 ? GetApproCourant() : id)}});
    qrInfosMarche.Open();
}

// Deletes the market links of an order and, if asked, first takes their amounts off the committed
// totals. Received copies never added anything, so nothing is taken off for them even when
// decrementer is true.
void Tdmapprovisionnement::SupprimerAffectationsMarche(std::int64_t id, bool decrementer) {
    OuvrirInfosMarche(id);
    if (decrementer && !recu_) {
        for (qrInfosMarche.First(); !qrInfosMarche.Eof(); qrInfosMarche.Next()) {
            const QString anticipe = qrInfosMarche.FieldByName(QStringLiteral("Anticipe")).AsString().toUpper();
            // Only N and R orders were counted when written. An N order with links of 300 and 200
            // gives back 300 and 200; an O order goes through the loop and gives back nothing.
            if (anticipe != QLatin1String("N") && anticipe != QLatin1String("R")) continue;
            const QString epcp = qrInfosMarche.FieldByName(QStringLiteral("epcp")).AsString();
            try {
                affectation_->DecrementerCumul(qrInfosMarche.FieldByName(QStringLiteral("nomenclature_marche_id")).AsLargeInt(),
                                               ColonneCumul(CumulMarche::Engage, epcp),
                                               qrInfosMarche.FieldByName(QStringLiteral("montant")).AsCurrency());
            } catch (const db::DbConflict&) {
                throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
            } catch (const db::DbError&) {
                // The links never go while their amounts still count: the save stops.
                throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
            }
        }
    }
    // The links hold the amounts to give back, so they are deleted only once the loop is through.
    try {
        db::Run(connexion(), QStringLiteral("DELETE FROM ") + tMarche_ + QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de la BD impossible"));
    }
}

// ---- whole saves ----

const QString& Tdmapprovisionnement::TexteModifieParAutre() {
    // A function-local static, built at the first call and kept to the end of the program, so the
    // returned reference stays valid.
    static const QString t = QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
        "sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}

// Saves a whole order, new when id is -1, in up to kTentatives attempts. Each attempt runs the
// caller's checks, refuses a confirmed order, compares the fingerprint, writes the header, then
// replaces the article and budget lines. The outcome is in r.resultat, and the flags in the result
// tell the dialog why a save was refused.
Tdmapprovisionnement::TResultatAppro Tdmapprovisionnement::EnregistrerApprovisionnement(
    std::int64_t id, const TApprovisionnement& a, const std::vector<TLigneArticle>& articles,
    const TImputationList& imputations, bool garderR, const std::function<bool()>& controles) {
    TResultatAppro r;
    QByteArray apres;  // what the commit leaves of the order the dialog loaded
    r.resultat = SauverAvecReprises<EDBMAJCumul>(
        dm_, kTentatives,
        [&] {
            // The body may run several times, so the flags are reset at each attempt: a reason
            // noted by an earlier one must not survive into the final result.
            r.seriePleine = false;
            r.valide = false;
            r.refuse = false;
            // A copy for this attempt. The creation overwrites it with the new id; if id itself
            // were changed, a second attempt would try to modify an order that the failed first
            // one never left behind.
            std::int64_t cible = id;
            // The checks run again at each attempt, since the data they look at may have changed
            // in between. An empty function means no checks.
            if (controles && !controles()) {
                r.refuse = true;
                throw EDBMAJImpossible(QStringLiteral("Approvisionnement refusé par les contrôles."));
            }
            if (cible != -1 && EstConfirme(cible)) {
                r.valide = true;
                throw EDBMAJImpossible(QStringLiteral("L'appro a été édité/validé"));
            }
            // What the dialog loaded, compared under lock: another user's save meanwhile is not
            // overwritten.
            // One the dialog did not load has nothing to compare: refused the same way.
            if (cible != -1)
                EmpreinteEnregistrement::VerifierModification(connexion(), cible == empreinteId_ ? &empreinte_ : nullptr,
                                                              TexteModifieParAutre());
            try {
                if (cible == -1) {
                    cible = AjouterApprovisionnementRecep(a, recu_);
                    // Throwing, rather than returning, is what makes the attempt fail as a whole;
                    // seriePleine then lets the dialog tell this case from other refusals.
                    if (cible == -1) {
                        r.seriePleine = true;
                        throw EDBMAJImpossible(QStringLiteral("La série est pleine : plus de numéro disponible."));
                    }
                } else {
                    if (!ModifierApprovisionnement(cible, garderR, a)) {
                        r.seriePleine = true;
                        throw EDBMAJImpossible(QStringLiteral("La série est pleine : plus de numéro disponible."));
                    }
                    // Lines are not matched one by one: the old ones are removed and the given
                    // lists written in their place, with new line ids.
                    SupprimerArticlesAppro(cible);
                    SupprimerImputationsAppro(cible);
                }
                AjouterArticlesAppro(cible, articles);
                // With an empty list the order ends up with no budget line, since the old ones
                // were deleted just above.
                if (imputations.Count() > 0) AjouterImputationsAppro(cible, imputations);
            } catch (const EDBKeyViolation& e) {
                // Converted because EDBKeyViolation is local to the market split, while the
                // callers of a save deal with EDBMAJImpossible.
                throw EDBMAJImpossible(e.Message());
            }
            r.id = cible;
            // Reread as the last step of the attempt, when every write is done, so the reading
            // includes the new lines.
            if (id != -1 && id == empreinteId_) apres = empreinte_.Relire(connexion());
        },
        [this](const QString& texte) { log(texte, QStringLiteral("Tdmapprovisionnement.EnregistrerApprovisionnement")); });
    // The new fingerprint replaces the old one only after a successful save. The dialog can then
    // save again without being refused for its own change, and after a failure it is still
    // compared with what it first loaded.
    if (r.resultat.issue == IssueSauvegarde::Sauvee && id != -1 && id == empreinteId_) empreinte_.Adopter(apres);
    if (r.resultat.issue != IssueSauvegarde::Sauvee) r.id = r.seriePleine ? -1 : r.id;
    return r;
}

// Switches a received copy between rejected and not rejected: R becomes N, and anything else, null
// and O included, becomes R. A copy at O that is rejected and then restored therefore ends at N
// and has to be validated again.
bool Tdmapprovisionnement::BasculerRejetRecu(std::int64_t id) {
    TransactionGuard transaction(dm_);
    const long long n = db::Run(connexion(),
                                QStringLiteral("UPDATE APPROV_RECEPT SET VALIDE = CASE WHEN UPPER(VALIDE) = 'R' THEN 'N' "
                                               "ELSE 'R' END WHERE APPROVISIONNEMENT_ID = :ID AND ETABLISSEMENT_ID = :E"),
                                {{QStringLiteral("ID"), static_cast<long long>(id)},
                                 {QStringLiteral("E"), session_.etablissementId}});
    transaction.Commit();
    // The switch changes the letter of any row it finds, so a count of zero means that no copy
    // with this id exists for the establishment.
    return n > 0;
}

ResultatSauvegarde Tdmapprovisionnement::SupprimerApprovisionnementAvecReprises(std::int64_t id) {
    return SauverAvecReprises<EDBMAJCumul>(
        dm_, kTentatives,
        [&] {
            // Checked inside the attempt and under lock, so a confirmation that arrives between
            // two attempts is noticed.
            if (EstConfirme(id)) throw EDBMAJImpossible(QStringLiteral("L'appro a été édité/validé"));
            SupprimerApprovisionnement(id);
        },
        // The order list's deletion runs these attempts: its log names the list's action.
        [this](const QString& texte) { log(texte, QStringLiteral("TfrmVisuAppros.Delete")); });
}

// ---- reading one order ----

std::vector<TLigneArticle> Tdmapprovisionnement::RemplirListeArticlesAppro(std::int64_t id) {
    // Reads an order's article lines, the current order's when id is -1. The computed amounts are
    // not read, since AjouterArticlesAppro works them out again. A read error is logged and not
    // passed on, so an empty or short result does not prove that the order has no more lines.
    std::vector<TLigneArticle> lignes;
    try {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT L.ARTICLE_ID, AR.ARTICLE_ID AS CATALOGUE, L.LIBELLE, L.QUANTITE, L.PRIX_UNITAIRE, "
                           "L.REMISE, L.TAUX_TVA, L.OBSERVATION, L.REFERENCE, L.UNITE FROM ") +
                tArticles_ +
                QStringLiteral(" L LEFT JOIN ARTICLES AR ON AR.ARTICLE_ID = L.ARTICLE_ID "
                               "WHERE L.APPROVISIONNEMENT_ID = :ID ORDER BY L.APPROVISIONNEMENT_ARTICLE_ID"),
            {{QStringLiteral("ID"), static_cast<long long>(id == -1 ? GetApproCourant() : id)}});
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneArticle l;
            // The id is taken from the catalogue side of the left join. A line whose article is no
            // longer in ARTICLES gets -1, although its own ARTICLE_ID may be filled, and is
            // treated as a line without article when saved.
            l.articleId = q->FieldByName(QStringLiteral("CATALOGUE")).IsNull()
                              ? -1
                              : q->FieldByName(QStringLiteral("CATALOGUE")).AsInteger();
            l.libelle = q->FieldByName(QStringLiteral("LIBELLE")).AsString();
            l.quantite = q->FieldByName(QStringLiteral("QUANTITE")).AsCurrency();
            l.prixUnitaire = q->FieldByName(QStringLiteral("PRIX_UNITAIRE")).AsCurrency();
            l.remise = q->FieldByName(QStringLiteral("REMISE")).AsCurrency();
            l.tauxTva = q->FieldByName(QStringLiteral("TAUX_TVA")).AsCurrency();
            l.observation = q->FieldByName(QStringLiteral("OBSERVATION")).AsString();
            l.reference = q->FieldByName(QStringLiteral("REFERENCE")).AsString();
            l.unite = q->FieldByName(QStringLiteral("UNITE")).AsString();
            lignes.push_back(l);
        }
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Impossible de remplir la ListView des articles d'un appro"),
            QStringLiteral("Tdmapprovisionnement.RemplirListeArticlesAppro"));
    }
    return lignes;
}

// Replaces the content of the given list with the order's budget lines, sorted by service, domain
// and activity code. Errors are logged and not passed on; the list then holds what was read before
// the failure.
void Tdmapprovisionnement::RemplirListeImputationsAppro(TImputationList& lignes, std::int64_t id) {
    lignes.Clear();
    try {
        // Resolved once, inside the try, so the query and the documentId of every line refer to
        // the same order.
        const std::int64_t appro = id == -1 ? GetApproCourant() : id;
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT AI.IMPUTATION_ID, AI.MONTANT, S.SERVICE_ID, SR.CODE AS SCODE, D.DOMAINE_ID, "
                           "D.CODE AS DCODE, AC.ACTIVITE_ID, AC.CODE AS ACODE FROM ") +
                tImputations_ +
                QStringLiteral(" AI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
                               "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                               "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                               "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                               "JOIN ACTIVITES AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID "
                               "WHERE AI.APPROVISIONNEMENT_ID = :APPROV_ID ORDER BY SR.CODE, D.CODE, AC.CODE"),
            {{QStringLiteral("APPROV_ID"), static_cast<long long>(appro)}});
        for (q->First(); !q->Eof(); q->Next()) {
            TUneLigneImputation& l = lignes.AddLigne();
            l.documentId = static_cast<int>(appro);
            l.SetImputationId(q->FieldByName(QStringLiteral("IMPUTATION_ID")).AsInteger());
            l.SetServiceId(q->FieldByName(QStringLiteral("SERVICE_ID")).AsInteger());
            l.SetDomaineId(q->FieldByName(QStringLiteral("DOMAINE_ID")).AsInteger());
            l.SetActiviteId(q->FieldByName(QStringLiteral("ACTIVITE_ID")).AsInteger());
            l.codeService = q->FieldByName(QStringLiteral("SCODE")).AsString();
            l.codeDomaine = q->FieldByName(QStringLiteral("DCODE")).AsString();
            l.codeActivite = q->FieldByName(QStringLiteral("ACODE")).AsString();
            l.SetMontant(q->FieldByName(QStringLiteral("MONTANT")).AsCurrency());
            // Costs one more query for each line; the figure is the budget state at the time of
            // reading.
            l.SetDisponible(GetDisponible(l.ServiceId(), l.DomaineId(), l.ActiviteId()));
        }
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Impossible de remplir la ListView des imputations d'un appro"),
            QStringLiteral("Tdmapprovisionnement.RemplirListeImputationsAppro"));
    }
}

// What remains to spend on a service, domain and activity: budget, less gross charges, less
// commitments and settlements in progress, plus repayments. With 1000, 200, 100, 50 and 30 the
// result is 680. Each sum has its own COALESCE, because a single null term would make the whole
// expression null; with no matching row the result is 0.
Currency Tdmapprovisionnement::GetDisponible(int service, int domaine, int activite) {
    return db::ScalarCurrency(
        connexion(),
        QStringLiteral("SELECT COALESCE(SUM(BUDGETISE), 0) - COALESCE(SUM(CHARGES_BRUTES), 0) - "
                       "COALESCE(SUM(ENGAGEMENTS_EN_COURS), 0) - COALESCE(SUM(LIQUIDATIONS_EN_COURS), 0) + "
                       "COALESCE(SUM(REVERSEMENTS), 0) FROM IMPUTATIONS WHERE SERVICE_ID = :S AND DOMAINE_ID = :D "
                       "AND ACTIVITE_ID = :A"),
        {{QStringLiteral("S"), service}, {QStringLiteral("D"), domaine}, {QStringLiteral("A"), activite}});
}

namespace {
// Header columns shared by the two queries on tqInfos. They assume the alias A for the order table
// and S for SERIES, so a query using them must declare both.
const char* const kColonnesEntete =
    "A.REFERENCE, UPPER(A.CONFIRME) AS CONFIRME, A.BON, A.ESTIME, A.EMPORTE, UPPER(A.PAYE) AS PAYE, A.FOURNISSEUR_ID, "
    "A.SERIE_ID, A.DESTINATAIRE_ID, A.CODESERVICE_ID, A.POINT_LIVRAISON_ID, A.OPERATION_ID, A.MESSAGE_ID, A.ANTICIPE, "
    "A.MODELE, A.MARCHE, A.NUMERO, A.DATE_EDITION, S.CODE AS CODESERIE";
}

// Loads the header and the article total of an order into tqInfos and leaves it open for the
// caller to read. An order without article lines is found too, unlike in
// InfosApprovisionnementCourantInchangees. Errors are logged and thrown again.
void Tdmapprovisionnement::InitInfosModele(std::int64_t id) {
    try {
        tqInfos.Close();
        tqInfos.SetSQL(QStringLiteral("SELECT ") + QString::fromLatin1(kColonnesEntete) +
                       QStringLiteral(", (SELECT SUM(L.MONTANT) FROM ") + tArticles_ +
                       QStringLiteral(" L WHERE L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) AS MONTANT_ART FROM ") +
                       tAppro_ + QStringLiteral(" A ") + jointureSerie_ +
                       QStringLiteral(" S ON S.SERIE_ID = A.SERIE_ID WHERE A.APPROVISIONNEMENT_ID = :ID"));
        db::Bind(tqInfos, {{QStringLiteral("ID"), static_cast<long long>(id)}});
        tqInfos.Open();
    } catch (const std::exception&) {
        log(QStringLiteral("Pilvo : Erreur à la lecture des infos d'un modèle d'approvisionnement"),
            QStringLiteral("Tdmapprovisionnement.InitInfosModele"));
        throw;
    }
}

// Compares the row shown in the grid with the base and prepares a later save by taking the order's
// fingerprint. Returns -1 with no current row, 0 when nothing moved, 1 when reference or amounts
// differ, 2 when the order is gone or has no article line, and 3 when it is confirmed. The header
// stays open in tqInfos.
int Tdmapprovisionnement::InfosApprovisionnementCourantInchangees() {
    if (!tqGrilleVisuAppros.Active() || tqGrilleVisuAppros.IsEmpty()) return -1;
    const std::int64_t id = GetApproCourant();
    // Taken before the reads the dialog shows: a change in between is refused at the save, never missed.
    const db::NamedValues cle{{QStringLiteral("ID"), static_cast<long long>(id)}};
    const QString ou = QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID");
    // The fingerprint covers the header and all three kinds of lines. The ORDER BY clauses matter:
    // rows returned in another order would make unchanged data look modified. The market table is
    // sorted by the columns available in each of the two tables.
    empreinte_.Charger(
        connexion(),
        {{QStringLiteral("SELECT * FROM ") + tAppro_ + ou, cle},
         {QStringLiteral("SELECT * FROM ") + tArticles_ + ou + QStringLiteral(" ORDER BY APPROVISIONNEMENT_ARTICLE_ID"), cle},
         {QStringLiteral("SELECT * FROM ") + tImputations_ + ou + QStringLiteral(" ORDER BY APPRO_IMPUTATION_ID"), cle},
         {QStringLiteral("SELECT * FROM ") + tMarche_ + ou +
              (recu_ ? QStringLiteral(" ORDER BY APPROV_SUR_MARCHE_RECEPT_ID")
                     : QStringLiteral(" ORDER BY NOMENCLATURE_MARCHE_ID, EPCP")),
          cle}});
    // EnregistrerApprovisionnement uses the fingerprint only for the order with this id, so the
    // two fields must be set together.
    empreinteId_ = id;
    try {
        tqInfos.Close();
        tqInfos.SetSQL(QStringLiteral("SELECT ") + QString::fromLatin1(kColonnesEntete) +
                       QStringLiteral(", (SELECT SUM(L.MONTANT) FROM ") + tArticles_ +
                       QStringLiteral(" L WHERE L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) AS MONTANT_ART, "
                                      "(SELECT SUM(I.MONTANT) FROM ") +
                       tImputations_ +
                       QStringLiteral(" I WHERE I.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) AS MONTANT_IMP FROM ") +
                       tAppro_ + QStringLiteral(" A ") + jointureSerie_ +
                       QStringLiteral(" S ON S.SERIE_ID = A.SERIE_ID WHERE A.APPROVISIONNEMENT_ID = :ID AND EXISTS "
                                      "(SELECT 1 FROM ") +
                       tArticles_ + QStringLiteral(" L2 WHERE L2.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID)"));
        db::Bind(tqInfos, {{QStringLiteral("ID"), static_cast<long long>(id)}});
        tqInfos.Open();
    } catch (const std::exception&) {
        log(QStringLiteral("Pilvo : Erreur à la lecture des infos d'un approvisionnement"),
            QStringLiteral("Tdmapprovisionnement.InfosApprovisionnementCourantInchangees"));
        throw;
    }
    // The EXISTS clause makes an order without article lines give an empty result, the same as a
    // deleted order.
    if (tqInfos.IsEmpty()) return 2;
    if (tqInfos.FieldByName(QStringLiteral("CONFIRME")).AsString() == QLatin1String("O")) return 3;
    const bool reference = tqInfos.FieldByName(QStringLiteral("REFERENCE")).AsString().trimmed() ==
                           tqGrilleVisuAppros.FieldByName(QStringLiteral("REFERENCE")).AsString().trimmed();
    const bool articles = tqInfos.FieldByName(QStringLiteral("MONTANT_ART")).AsCurrency() ==
                          tqGrilleVisuAppros.FieldByName(QStringLiteral("MONTANT_ART")).AsCurrency();
    // A zero budget amount in the grid is accepted without comparison, so budget lines added
    // meanwhile to such an order are not seen here; the fingerprint check at the save covers them.
    const Currency imp = tqGrilleVisuAppros.FieldByName(QStringLiteral("MONTANT_IMP")).AsCurrency();
    const bool imputations = imp.isZero() || tqInfos.FieldByName(QStringLiteral("MONTANT_IMP")).AsCurrency() == imp;
    return reference && articles && imputations ? 0 : 1;
}

// ---- checks ----

bool Tdmapprovisionnement::EstConfirme(std::int64_t id) {
    try {
        // A locking read: a validation at work on the order is waited for, not overtaken.
        return db::ScalarString(connexion(),
                                QStringLiteral("SELECT UPPER(CONFIRME) FROM ") + tAppro_ +
                                    QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID FOR UPDATE"),
                                {{QStringLiteral("ID"), static_cast<long long>(id)}}) == QLatin1String("O");
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Erreur à la vérification de la confirmation d'un approvisionnement"),
            QStringLiteral("Tdmapprovisionnement.EstConfirme"));
        throw;
    }
}

// Reads the print group of an order without taking a lock; in ModifierApprovisionnement the row is
// already locked by EstConfirme.
std::int64_t Tdmapprovisionnement::RecupRegroupoId(std::int64_t id) {
    try {
        return db::ScalarInteger(connexion(),
                                 QStringLiteral("SELECT REGROUP_ID FROM ") + tAppro_ +
                                     QStringLiteral(" WHERE APPROVISIONNEMENT_ID = :ID"),
                                 {{QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Erreur à la vérification de la confirmation d'un approvisionnement"),
            QStringLiteral("Tdmapprovisionnement.RecupRegroupoId"));
        throw;
    }
}

// Looks for at least one order of the series not yet confirmed. A null CONFIRME counts as waiting
// and needs its own test, since a comparison with null is never true. A failed read throws instead
// of answering, so it cannot pass for "none waiting".
bool Tdmapprovisionnement::ExisteApprosEnAttente(std::int64_t serieId) {
    try {
        return db::Exists(connexion(),
                          QStringLiteral("SELECT 1 FROM ") + tAppro_ +
                              QStringLiteral(" WHERE SERIE_ID = :S AND (CONFIRME IS NULL OR UPPER(CONFIRME) <> 'O') LIMIT 1"),
                          {{QStringLiteral("S"), static_cast<long long>(serieId)}});
    } catch (const std::exception& e) {
        dm_.Log('E',
                QStringLiteral("PILVO : Erreur à la vérification de l'existence d'approvisionnementss  - ") + message(e),
                QStringLiteral("Tdmapprovisionnement.ExisteApprosEnAttente"));
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
}

bool Tdmapprovisionnement::ExisteApprosTransferes() {
    // For the current exercise the answer is false without a query. Otherwise it looks for one
    // order with the letter T in a series of the establishment.
    if (session_.exerciceCourant) return false;
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                                     "WHERE A.ANTICIPE = 'T' AND S.ETABLISSEMENT_ID = :E LIMIT 1"),
                      {{QStringLiteral("E"), session_.etablissementId}});
}

// Lists the codes of the services allowed to use a series, sorted and without repeats.
QStringList Tdmapprovisionnement::ServicesAutorisesSerie(std::int64_t serieId) {
    QStringList codes;
    try {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT DISTINCT SR.CODE FROM AUTORISE_LES_SERVICES ALS JOIN SERVICES S "
                                                  "ON S.SERVICE_ID = ALS.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                                                  "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE ALS.SERIE_ID = :S "
                                                  "AND SR.ETABLISSEMENT_ID = :E ORDER BY SR.CODE"),
                                   {{QStringLiteral("S"), static_cast<long long>(serieId)},
                                    {QStringLiteral("E"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) codes << q->Fields(0).AsString().trimmed();
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Erreur de recherche de services autorisés à la série sélectionnée."),
            QStringLiteral("TfrmDetailAppro.cbSeriesChange"));
        // A list cut short by an error would look like a complete one, so it is emptied. The
        // caller therefore gets the same empty list for a failed read and for a series with no
        // service.
        codes.clear();
    }
    return codes;
}

// True when each budget line's service is allowed for the list's series; the first one that is not
// ends the check. Services are matched by code within the establishment, not by id. An empty list
// passes. Unlike ServicesAutorisesSerie, a read error is thrown again, because here it would
// decide whether a save is accepted.
bool Tdmapprovisionnement::controleservices(const TImputationList& lignes) {
    try {
        for (int i = 0; i < lignes.Count(); ++i) {
            if (!db::Exists(connexion(),
                            QStringLiteral("SELECT 1 FROM AUTORISE_LES_SERVICES ALS JOIN SERVICES S ON S.SERVICE_ID = "
                                           "ALS.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
                                           "S.SERVICE_REFERENCE_ID WHERE ALS.SERIE_ID = :SERIE AND SR.CODE = :CODE "
                                           "AND SR.ETABLISSEMENT_ID = :E"),
                            {{QStringLiteral("SERIE"), lignes.serieId},
                             {QStringLiteral("CODE"), lignes.GetLigne(i).codeService},
                             {QStringLiteral("E"), session_.etablissementId}}))
                return false;
        }
        return true;
    } catch (const std::exception&) {
        log(QStringLiteral("Erreur en lecture des autorisations de service."),
            QStringLiteral("TdmApprovisionnement.controleservices"));
        throw;
    }
}

// Looks in both order tables whatever kind this module was built for, since either can refer to
// the code. The second query runs only if the first finds nothing.
bool Tdmapprovisionnement::CodeServiceUtiliseAppro(std::int64_t codeServiceId) {
    try {
        const db::NamedValues v{{QStringLiteral("C"), static_cast<long long>(codeServiceId)}};
        return db::Exists(connexion(), QStringLiteral("SELECT 1 FROM APPROVISIONNEMENTS WHERE CODESERVICE_ID = :C LIMIT 1"), v) ||
               db::Exists(connexion(), QStringLiteral("SELECT 1 FROM APPROV_RECEPT WHERE CODESERVICE_ID = :C LIMIT 1"), v);
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Erreur à la lecture du code service d'un approvisionnement."),
            QStringLiteral("Tdmapprovisionnement.CodeServiceUtiliseAppro"));
        throw;
    }
}

// Compares the number of distinct labels on the lines with the number of ARTICLES rows that bear
// one of them, and reports an anomaly when they differ. With lines "ink", "pen" and "pen" there
// are two labels: two rows found give false, one gives true.
bool Tdmapprovisionnement::ArticlesApproAnticipeAnomalie(const std::vector<TLigneArticle>& lignes) {
    QStringList libelles;
    for (const TLigneArticle& l : lignes) libelles << l.libelle;
    libelles.sort();
    // Without this, a label used on two lines would be expected twice while the query finds its
    // row once.
    libelles.removeDuplicates();
    // No line means no anomaly, and it also avoids an empty IN list, which is not valid SQL.
    if (libelles.isEmpty()) return false;
    QStringList marques;
    db::NamedValues v;
    for (int i = 0; i < libelles.size(); ++i) {
        // One numbered parameter per label, :L0, :L1 and so on, with the same name in the text and
        // in the values. The labels are bound and never pasted into the SQL, so quotes in them do
        // no harm.
        marques << QStringLiteral(":L%1").arg(i);
        v.push_back({QStringLiteral("L%1").arg(i), libelles[i]});
    }
    try {
        return db::ScalarInteger(connexion(),
                                 QStringLiteral("SELECT COUNT(*) FROM ARTICLES WHERE LIBELLE IN (") +
                                     marques.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                 v) != libelles.size();
    } catch (const std::exception&) {
        log(QStringLiteral("PILVO : Erreur à la lecture des articles d'un approvisionnement."),
            QStringLiteral("Tdmapprovisionnement.ArticlesApproAnticipeAnomalie"));
        throw;
    }
}

}  // namespace qor::pilvo::supply_orders
