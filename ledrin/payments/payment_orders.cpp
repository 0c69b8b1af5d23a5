/*
 * Numbers, records and reads back the orders that pay manual payments. An issuing run goes through
 * Editer: it takes the named lock, opens a transaction, reads the pending payments under row
 * locks, creates slips and orders, attaches the payments, has the result printed, and commits only
 * after that. A reprint follows the same path to the print lists but writes nothing. The screens
 * use the remaining methods: a tree, grids and the detail of one payment. The queries share SQL
 * fragments that must be joined in a fixed order, and the access filter adds its values to the
 * same list as the other parameters.
 */
#include "ledrin/payments/payment_orders.h"

#include <QCryptographicHash>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
QString texte(db::Dataset& q, const char* nom) {
    db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
// Null reads as 0, as in the next helper, so a caller can't tell a missing number from a stored
// zero.
int entier(db::Dataset& q, const char* nom) {
    db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? 0 : f.AsInteger();
}
// Null reads as 0, which the detail screen relies on: an order id of 0 there means that the
// payment is on no order yet.
std::int64_t grand(db::Dataset& q, const char* nom) {
    db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? 0 : f.AsLargeInt();
}

// A manual payment, its establishment, its liaison account with the function that gives rise to an
// order ("PMLOS" wins over "PMLON": it asks for the authorising officer's signature too), and its
// beneficiary and recipient.
const QString kPaiements = QStringLiteral(
    " FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID "
    "JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID "
    "JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_LIAISON_ID "
    "JOIN (SELECT COMPTE_REFERENCE_ID, MAX(FONCTION_ID) AS FONCTION FROM FONCTION_COMPTE WHERE FONCTION_ID IN "
    "('PMLOS', 'PMLON') GROUP BY COMPTE_REFERENCE_ID) f ON f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID "
    "LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID "
    "LEFT JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID ");
// A payment is pending once it is validated and while it has no order. The fragment opens the
// WHERE clause, so further conditions must start with AND, and it can't be combined with a second
// WHERE.
const QString kEnAttente = QStringLiteral(" WHERE m.ORDRE_PAIEMENT_ID IS NULL AND m.DATE_VALIDATION IS NOT NULL");
// These are joins, so the fragment goes after kPaiements and before the WHERE. As inner joins they
// drop the payments without an order and those whose slip has an origin other than 'OP'.
const QString kSurOrdre = QStringLiteral(
    " JOIN ORDRES_PAIEMENTS o ON o.ORDRE_PAIEMENT_ID = m.ORDRE_PAIEMENT_ID JOIN BORDEREAUX bd ON bd.BORDEREAU_ID = "
    "o.BORDEREAU_ID AND bd.ORIGINE = 'OP' ");
// The payee's name: the beneficiary, the recipient, or the miscellaneous creditors of a pour-ordre payment.
const QString kNom = QStringLiteral(
    "CASE m.TYPE_DESTINATAIRE_ID WHEN 'B' THEN COALESCE(b.RAISON_SOCIALE, '') WHEN 'D' THEN "
    "COALESCE(d.RAISON_SOCIALE, '') ELSE 'DIVERS CREANCIERS' END");
// Picks a column from the beneficiary or the recipient according to the payment's type. For
// example, RIB with '' gives b.RIB for type B, d.RIB for type D and an empty text otherwise. Both
// arguments become SQL text, so they must be constants of this code; the second is an SQL
// expression and brings its own quotes.
QString payee(const char* colonne, const char* pourOrdre) {
    return QStringLiteral("CASE m.TYPE_DESTINATAIRE_ID WHEN 'B' THEN b.%1 WHEN 'D' THEN d.%1 ELSE %2 END")
        .arg(QString::fromLatin1(colonne), QString::fromLatin1(pourOrdre));
}

const QString kTexteLecture = L("LEDRIN : Erreur lors de la récupération des données des paiements manuels : ");
const QString kTexteNumero = L("LEDRIN : Erreur lors de la construction de la requête de recherche du numéro d'ordre : ");
const QString kTexteBordereau = L("LEDRIN : Erreur lors de l'insertion des bordereaux : ");
const QString kTexteTotaux = L("LEDRIN : Erreur lors de la construction de la requête de recherche des totaux : ");
const QString kTexteDetail =
    L("LEDRIN : Erreur lors de la récupération des données du Détail des paiements manuels : ");

// The issuing lock: a named lock of this connection for its base, taken before the run's first read
// and released after its commit or rollback (a lost connection frees it too).
class VerrouEmission {
  public:
    // GET_LOCK answers 1 when the lock is obtained, 0 when the wait of :d seconds runs out and
    // null on an error, so only 1 counts as taken.
    VerrouEmission(db::Connection& c, int attente) : c_(c), nom_(TdmOrdresDePaiement::NomVerrouEmission(c.Params().database)) {
        pris_ = db::ScalarInteger(c_, QStringLiteral("SELECT GET_LOCK(:n, :d)"),
                                  {{QStringLiteral("n"), nom_},
                                   {QStringLiteral("d"), attente}}) == 1;
    }
    // Only a lock that was obtained is released. Exceptions stop here because the destructor may
    // run while another one is already on its way up, and a second would end the program.
    ~VerrouEmission() {
        if (!pris_) return;
        try {
            db::ScalarInteger(c_, QStringLiteral("SELECT RELEASE_LOCK(:n)"), {{QStringLiteral("n"), nom_}});
        } catch (...) {
            // A connection gone has freed the lock with it.
        }
    }
    // A copy would release the lock a second time, possibly while the run is still going on.
    VerrouEmission(const VerrouEmission&) = delete;
    VerrouEmission& operator=(const VerrouEmission&) = delete;
    bool pris() const { return pris_; }

  private:
    db::Connection& c_;
    // Kept from the constructor on, so that the release names exactly the lock that was taken.
    const QString nom_;
    bool pris_ = false;
};

}  // namespace

// The base is part of the name because such locks are shared by the whole server: runs on two
// bases must not block each other. The prefix has 20 characters and the digest 32, which makes 52
// whatever the length of the base name.
QString TdmOrdresDePaiement::NomVerrouEmission(const QString& base) {
    // A lock name holds 64 characters at most, a base name as many: the base goes in as its digest.
    return QStringLiteral("qor_ordres_paiement_") +
           QString::fromLatin1(QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Md5).toHex());
}

TdmOrdresDePaiement::TdmOrdresDePaiement(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

// The text starts with AND, so the query must already have a WHERE; callers without a condition of
// their own write WHERE 1 = 1 first. The bound values go into v, which must be the list handed to
// the statement.
QString TdmOrdresDePaiement::filtre(const QString& colonne, db::NamedValues& v) const {
    return QStringLiteral(" AND %1 IN (%2)").arg(colonne, db::BoundList(QStringLiteral("acces"), etablissements_, v));
}

// The refresh is asked for only outside a transaction. Within one, the reads have to stay with the
// transaction that is already open.
void TdmOrdresDePaiement::lectureFraiche() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
}

// The bare throw passes on the exception being handled with its real type, so this may be called
// only from within a catch block; elsewhere it would end the program. The parameter e serves for
// the log text alone.
void TdmOrdresDePaiement::echec(const QString& texte, const std::exception& e, const QString& operation) {
    dm_.Log('I', texte + QString::fromUtf8(e.what()), QStringLiteral("TdmOrdresDePaiement.") + operation);
    throw;
}

// Turns database errors of a write into the ones the screens know: a duplicate key becomes
// EDBKeyViolation, a lock timeout or a deadlock becomes EDBMAJDeadLock, with the texts given by
// the caller. Other database errors go up unchanged, and the rest is logged and passed on by
// echec. Like echec, it must be called from a catch block.
void TdmOrdresDePaiement::echecEcriture(const QString& texte, const std::exception& e, const QString& operation,
                                        const QString& doublon, const QString& verrou) {
    if (dynamic_cast<const db::DbDuplicateKey*>(&e)) {
        dm_.Log('I', texte + doublon, QStringLiteral("TdmOrdresDePaiement.") + operation);
        throw EDBKeyViolation(doublon);
    }
    if (dynamic_cast<const db::DbLockTimeout*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e)) {
        dm_.Log('I', texte + verrou, QStringLiteral("TdmOrdresDePaiement.") + operation);
        throw EDBMAJDeadLock(verrou);
    }
    if (dynamic_cast<const db::DbError*>(&e)) throw;
    echec(texte, e, operation);
}

// Lists the pending payments of one establishment. The access filter applies as well as the chosen
// code, so an establishment outside the user's list gives an empty grid. Bank details come from
// the payment itself, not from the payee's record, and only for types B and D; others show POUR
// ORDRE instead of a bank.
std::unique_ptr<db::Query> TdmOrdresDePaiement::DefinirRequeteGrilleVisu(const QString& etablissement,
                                                                         const QString& tri) {
    try {
        lectureFraiche();
        db::NamedValues v{{QStringLiteral("e"), etablissement}};
        QString sql =
            QStringLiteral("SELECT m.PAIEMENT_ID, c.NUMERO, m.MONTANT, %1 AS DESTINATAIRE, COALESCE(m.REFERENCE, '') AS "
                           "REFERENCE, COALESCE(m.NB_PIECES, 0) AS NB_PIECES, m.DATE_VALIDATION, "
                           "CASE WHEN m.TYPE_DESTINATAIRE_ID IN ('B', 'D') THEN COALESCE(m.RIB, '') ELSE '' END AS RIB, "
                           "CASE WHEN m.TYPE_DESTINATAIRE_ID IN ('B', 'D') THEN COALESCE(m.DOMICILIATION, '') ELSE "
                           "'POUR ORDRE' END AS DOMICILIATION, COALESCE(%2, 0) AS MODE_PAIEMENT_ID, "
                           "CASE WHEN m.TYPE_DESTINATAIRE_ID IN ('B', 'D') THEN COALESCE(m.BIC, '') ELSE '' END AS BIC, "
                           "CASE WHEN m.TYPE_DESTINATAIRE_ID IN ('B', 'D') THEN COALESCE(m.IBAN, '') ELSE '' END AS IBAN, "
                           "CASE WHEN m.TYPE_DESTINATAIRE_ID IN ('B', 'D') THEN COALESCE(m.SEPA, 'N') ELSE 'N' END AS SEPA")
                .arg(kNom, payee("MODE_PAIEMENT_ID", "0")) +
            kPaiements + kEnAttente + QStringLiteral(" AND p.ETABLISSEMENT_ID = :e") +
            filtre(QStringLiteral("p.ETABLISSEMENT_ID"), v);
        // The payment id comes last to give equal rows a fixed order. With a value of tri other
        // than these two, no order is asked for.
        if (tri == QLatin1String("Date"))
            sql += QStringLiteral(" ORDER BY m.DATE_VALIDATION, DESTINATAIRE, m.PAIEMENT_ID");
        else if (tri == QLatin1String("Compte"))
            sql += QStringLiteral(" ORDER BY c.NUMERO, DESTINATAIRE, m.PAIEMENT_ID");
        return db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        echec(kTexteLecture, e, QStringLiteral("DefinirRequeteGrilleVisu"));
    }
}

// The root gets two branches. The pending one lists establishments only; the issued one goes down
// from establishment to slip to order. Both branches are present even when they have no children.
TNoeudArbre TdmOrdresDePaiement::ConstruireArbre() {
    TNoeudArbre racine{QStringLiteral("Les ordres de paiements"), {}, {}};
    const QDateTime maintenant = QDateTime::currentDateTime();
    racine.noeud.date = maintenant;
    TNoeudArbre attente{L("En attente d'édition"), {}, {}};
    attente.noeud.date = maintenant;
    TNoeudArbre edites{L("Edités"), {}, {}};
    edites.noeud.ordreId = 0;
    edites.noeud.date = maintenant;
    try {
        // Both queries sit in a single LectureCoherente call because a payment leaves the first
        // result and enters the second when its order is issued.
        dm_.LectureCoherente([&] {
            db::NamedValues v;
            // Built once and used in both queries, which therefore share the same bound values in
            // v.
            const QString f = filtre(QStringLiteral("p.ETABLISSEMENT_ID"), v);
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT DISTINCT p.ETABLISSEMENT_ID") + kPaiements + kEnAttente + f +
                                           QStringLiteral(" ORDER BY p.ETABLISSEMENT_ID"),
                                       v);
            for (q->First(); !q->Eof(); q->Next()) {
                TNoeudArbre n{QStringLiteral("Etablissement ") + texte(*q, "ETABLISSEMENT_ID"), {}, {}};
                n.noeud.etablissementId = texte(*q, "ETABLISSEMENT_ID");
                n.noeud.date = maintenant;
                attente.enfants.push_back(std::move(n));
            }
            auto r = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT DISTINCT o.ORDRE_PAIEMENT_ID, p.ETABLISSEMENT_ID, bd.BORDEREAU_ID, bd.NUMERO AS "
                               "NUMERO_BORDEREAU, bd.DATE_EDITION, o.NUMERO AS NUMERO_ORDRE") +
                    kPaiements + kSurOrdre + QStringLiteral(" WHERE 1 = 1") + f +
                    QStringLiteral(" ORDER BY p.ETABLISSEMENT_ID, bd.NUMERO DESC, o.NUMERO DESC"),
                v);
            // The tree is built in one pass by comparing a row with the last node added, which
            // works only with the sort above. For rows (E1, slip 5, order 9), (E1, slip 5, order
            // 8), (E1, slip 4, order 7), the first creates three levels, the second adds an order,
            // and the third adds a slip and an order.
            for (r->First(); !r->Eof(); r->Next()) {
                TNoeudOrdre n;
                n.ordreId = grand(*r, "ORDRE_PAIEMENT_ID");
                n.etablissementId = texte(*r, "ETABLISSEMENT_ID");
                n.bordereauId = grand(*r, "BORDEREAU_ID");
                n.numeroBordereau = entier(*r, "NUMERO_BORDEREAU");
                n.numeroOrdre = entier(*r, "NUMERO_ORDRE");
                n.date = QDateTime(r->FieldByName(QStringLiteral("DATE_EDITION")).AsDate(), QTime(0, 0));
                if (edites.enfants.empty() || edites.enfants.back().noeud.etablissementId != n.etablissementId) {
                    // The establishment node starts as a copy of its first row, and -1 in both
                    // numbers marks its level. It still carries the ids of that row, which are
                    // those of its highest slip and order, so they must not be taken for its own.
                    TNoeudArbre etab{QStringLiteral("Etablissement ") + n.etablissementId, n, {}};
                    etab.noeud.numeroBordereau = -1;
                    etab.noeud.numeroOrdre = -1;
                    edites.enfants.push_back(std::move(etab));
                }
                // Taken after the push above, since adding an establishment may move the vector's
                // elements and leave an earlier reference dangling.
                auto& slips = edites.enfants.back().enfants;
                if (slips.empty() || slips.back().noeud.bordereauId != n.bordereauId) {
                    const QString date = n.date.time() == QTime(0, 0) ? n.date.date().toString(QStringLiteral("dd/MM/yyyy"))
                                                                      : n.date.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
                    TNoeudArbre slip{L("N° ") + QString::number(n.numeroBordereau) + QStringLiteral(" du ") + date, n, {}};
                    // On a slip only the order number is -1; its slip number stays valid, which
                    // tells it apart from an establishment.
                    slip.noeud.numeroOrdre = -1;
                    slips.push_back(std::move(slip));
                }
                slips.back().enfants.push_back({QStringLiteral("Ordre ") + QString::number(n.numeroOrdre), n, {}});
            }
        });
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la création de l'arbre des paiements : "), e, QStringLiteral("ConstruireArbre"));
    }
    racine.enfants.push_back(std::move(attente));
    racine.enfants.push_back(std::move(edites));
    return racine;
}

// Opens the totals or rows that go with a node of the tree. Kinds 0 and 3 give the issued slips, 4
// those of one establishment; 1 gives the pending amounts per account, 2 those of one
// establishment; 5 gives a slip's orders and 6 an order's payments. An unknown kind returns null,
// so the caller must test the result.
std::unique_ptr<db::Query> TdmOrdresDePaiement::OuvrirDetailOrdres(int kind, const QString& etablissement,
                                                                   std::int64_t ordre, std::int64_t bordereau) {
    try {
        lectureFraiche();
        db::NamedValues v;
        const QString f = filtre(QStringLiteral("p.ETABLISSEMENT_ID"), v);
        QString sql;
        switch (kind) {
            case 0:
            case 3:
            case 4:
                sql = QStringLiteral("SELECT p.ETABLISSEMENT_ID, bd.NUMERO AS BORDEREAU, bd.DATE_EDITION AS DATE_EDITION, "
                                     "SUM(m.MONTANT) AS MONTANT") +
                      kPaiements + kSurOrdre + QStringLiteral(" WHERE 1 = 1") + f;
                // The value is bound only along with the condition that names it; the same holds
                // for kind 2 below.
                if (kind == 4) {
                    sql += QStringLiteral(" AND p.ETABLISSEMENT_ID = :e");
                    v.push_back({QStringLiteral("e"), etablissement});
                }
                // Slip numbers run separately for each establishment, so a number alone does not
                // identify a slip; the grouping also uses its id and the establishment. With this
                // sort, slips 12 of two establishments follow each other.
                sql += QStringLiteral(" GROUP BY p.ETABLISSEMENT_ID, bd.BORDEREAU_ID, bd.NUMERO, bd.DATE_EDITION ORDER BY "
                                      "bd.NUMERO DESC, p.ETABLISSEMENT_ID");
                break;
            case 1:
            case 2:
                // The empty BORDEREAU column stands in for the slip number that a pending payment
                // does not have yet.
                sql = QStringLiteral("SELECT p.ETABLISSEMENT_ID, '' AS BORDEREAU, c.NUMERO AS COMPTE, SUM(m.MONTANT) AS "
                                     "MONTANT") +
                      kPaiements + kEnAttente + f;
                if (kind == 2) {
                    sql += QStringLiteral(" AND p.ETABLISSEMENT_ID = :e");
                    v.push_back({QStringLiteral("e"), etablissement});
                }
                sql += QStringLiteral(" GROUP BY p.ETABLISSEMENT_ID, c.NUMERO ORDER BY p.ETABLISSEMENT_ID, c.NUMERO");
                break;
            case 5:
                // An order shows one line per account, with the amounts of its payments added up.
                sql = QStringLiteral("SELECT o.NUMERO AS ORDRE, c.NUMERO AS COMPTE, SUM(m.MONTANT) AS MONTANT") + kPaiements +
                      kSurOrdre + QStringLiteral(" WHERE bd.BORDEREAU_ID = :b") + f +
                      QStringLiteral(" GROUP BY o.NUMERO, c.NUMERO ORDER BY o.NUMERO DESC");
                v.push_back({QStringLiteral("b"), static_cast<long long>(bordereau)});
                break;
            case 6:
                sql = QStringLiteral("SELECT %1 AS DESTINATAIRE, m.MONTANT, COALESCE(m.REFERENCE, '') AS REFERENCE, "
                                     "m.PAIEMENT_ID")
                          .arg(kNom) +
                      kPaiements + kSurOrdre + QStringLiteral(" WHERE o.ORDRE_PAIEMENT_ID = :o") + f +
                      QStringLiteral(" ORDER BY DESTINATAIRE, m.MONTANT, REFERENCE");
                v.push_back({QStringLiteral("o"), static_cast<long long>(ordre)});
                break;
            default:
                return nullptr;
        }
        return db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la récupération des données détail des ordres de paiements : "), e,
              QStringLiteral("OuvrirDetailOrdres"));
    }
}

// Reads the payments to print and fills the two lists through preparerListeOrdre. When enAttente
// is true it takes the pending payments and also issues their orders, so a transaction must be
// open; otherwise it reads one existing slip with its stored numbers. Returns false, without
// touching the lists, when there is no row.
bool TdmOrdresDePaiement::ConstructionEtatOrdresDePaiement(bool enAttente, std::int64_t bordereau) {
    std::unique_ptr<db::Query> q;
    try {
        db::NamedValues v;
        // Eleven places are filled in two passes because one arg call takes nine texts at most:
        // the first fills %1 to %9, the second %10 and %11. The second pass scans the text already
        // inserted, so the fragments must contain no such marks. For pending payments the numbers
        // and ids are NULL, which keeps the same columns in both cases.
        QString sql =
            QStringLiteral(
                "SELECT p.ETABLISSEMENT_ID, e.PATRONYME, e.ADRESSE1, e.ADRESSE2, e.VILLE, e.CODE_POSTAL, c.NUMERO, "
                "c.LIBELLE, %1 AS NUMERO_ORDRE, %2 AS NUMERO_BORDEREAU, COALESCE(b.RAISON_SOCIALE, %3) AS BENEFICIAIRE, "
                "COALESCE(%4, '') AS RIB, %5 AS DESTINATAIRE, m.MONTANT, COALESCE(m.NB_PIECES, 0) AS NB_PIECES, "
                "m.REFERENCE, m.PAIEMENT_ID, f.FONCTION, e.COMPTABLE, e.CHEF_ETABLISSEMENT, %6 AS "
                "MODE_PAIEMENT_ID, c.COMPTE_CG_ID, %7 AS ORDRE_PAIEMENT_ID, %8 AS BORDEREAU_ID, COALESCE(%9, '') AS BIC, "
                "COALESCE(%10, '') AS IBAN, COALESCE(%11, 'N') AS SEPA, CASE WHEN es.ETABLISSEMENT_ID IS NULL THEN NULL "
                "ELSE CONCAT(es.ETABLISSEMENT_ID, ' - ', es.PATRONYME) END AS SUPPORT")
                .arg(enAttente ? QStringLiteral("NULL") : QStringLiteral("o.NUMERO"),
                     enAttente ? QStringLiteral("NULL") : QStringLiteral("bd.NUMERO"), kNom, payee("RIB", "''"), kNom,
                     payee("MODE_PAIEMENT_ID", "0"), enAttente ? QStringLiteral("NULL") : QStringLiteral("o.ORDRE_PAIEMENT_ID"),
                     enAttente ? QStringLiteral("NULL") : QStringLiteral("bd.BORDEREAU_ID"), payee("BIC", "''"))
                .arg(payee("IBAN", "''"), payee("SEPA", "'N'")) +
            kPaiements + (enAttente ? QString() : kSurOrdre) +
            QStringLiteral(" LEFT JOIN SACD_SANS_PJ s ON s.SACD_ID = p.ETABLISSEMENT_ID LEFT JOIN ETABLISSEMENTS es ON "
                           "es.ETABLISSEMENT_ID = s.ETABLISSEMENT_ID");
        if (enAttente) {
            sql += kEnAttente;
        } else {
            sql += QStringLiteral(" WHERE bd.BORDEREAU_ID = :b");
            v.push_back({QStringLiteral("b"), static_cast<long long>(bordereau)});
        }
        // The sort by establishment and then account is required, not cosmetic: preparerListeOrdre
        // starts slips and orders when these values change from one row to the next.
        sql += filtre(QStringLiteral("p.ETABLISSEMENT_ID"), v) +
               QStringLiteral(" ORDER BY p.ETABLISSEMENT_ID, c.NUMERO, DESTINATAIRE, m.PAIEMENT_ID");
        // The pending rows stay locked until the transaction ends, so that no other session can
        // change them or attach them to an order in between.
        if (enAttente) sql += QStringLiteral(" FOR UPDATE");
        q = db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la construction de la requête de l'état des ordres de paiement : "), e,
              QStringLiteral("ConstructionEtatOrdresDePaiement"));
    }
    // The test also protects the list building, which adds its last line without checking that a
    // row was read.
    if (q->IsEmpty()) return false;
    preparerListeOrdre(enAttente, *q);
    return true;
}

// Walks the sorted rows once and fills ordres_ with one entry per payment and bordereaux_ with one
// line per order. Suppose an establishment's last slip is 7 and its last order 20, with two
// pending payments on one account and one on another: the run creates slip 8 with orders 21 and
// 22, leaving three entries in ordres_ and two lines in bordereaux_.
void TdmOrdresDePaiement::preparerListeOrdre(bool enAttente, db::Query& q) {
    ordres_.clear();
    bordereaux_.clear();
    try {
        TEditionBord ligne;
        QString etablissement;
        std::int64_t compte = -1, bordereau = 0, ordre = 0;
        int numeroBordereau = 0, numeroOrdre = 0;
        bool premiere = true;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString etab = texte(q, "ETABLISSEMENT_ID");
            if (enAttente && (premiere || etab != etablissement)) {
                // Highest number plus one holds only while a single run is issuing, which the lock
                // taken by Editer ensures. Two runs reading the same maximum would give the same
                // number.
                numeroBordereau = RechercherNumeroBordereau(etab) + 1;
                bordereau = InsertBordereau(etab, numeroBordereau);
            }
            const std::int64_t c = grand(q, "COMPTE_CG_ID");
            if (premiere || c != compte) {
                if (enAttente) {
                    // The order inserted for the previous account is already visible to this read
                    // within the transaction, so the next account gets the following number.
                    numeroOrdre = RechercherNumeroOrdre(etab) + 1;
                    ordre = InsertOrdre(bordereau, numeroOrdre);
                }
                // The line of the finished order is stored when the next account begins, then
                // replaced by a fresh one so that its amount and signature don't carry over.
                if (!premiere) bordereaux_.push_back(ligne);
                ligne = TEditionBord{};
            }
            etablissement = etab;
            compte = c;
            premiere = false;
            const std::int64_t paiement = grand(q, "PAIEMENT_ID");
            // Attached while walking the rows, after the order itself has been inserted, so the id
            // written to the payment refers to an existing row.
            if (enAttente) AffecterOrdre(paiement, ordre);
            TPMEditionOrdre o;
            o.paiementId = paiement;
            // In an issuing run the ids and numbers come from the rows just inserted, since the
            // query returned NULL for them; in a reprint they come from the query.
            o.ordreId = enAttente ? ordre : grand(q, "ORDRE_PAIEMENT_ID");
            o.bordereauId = enAttente ? bordereau : grand(q, "BORDEREAU_ID");
            o.numeroOrdre = enAttente ? numeroOrdre : entier(q, "NUMERO_ORDRE");
            o.numeroBordereau = enAttente ? numeroBordereau : entier(q, "NUMERO_BORDEREAU");
            o.compteNumero = texte(q, "NUMERO");
            o.compteLibelle = texte(q, "LIBELLE");
            o.nomDestinataire = texte(q, "DESTINATAIRE");
            o.rib = RibRegroupe(texte(q, "RIB"), texte(q, "MODE_PAIEMENT_ID"), ctx_.codeMetropole);
            o.bic = texte(q, "BIC");
            o.iban = IbanRegroupe(texte(q, "IBAN"));
            o.sepa = texte(q, "SEPA");
            o.nomBeneficiaire = texte(q, "BENEFICIAIRE");
            o.montant = q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
            o.nbPieces = entier(q, "NB_PIECES");
            o.reference = texte(q, "REFERENCE");
            o.fonction = texte(q, "FONCTION");
            o.comptable = texte(q, "COMPTABLE");
            o.chefEtablissement = texte(q, "CHEF_ETABLISSEMENT");
            o.etablissementId = etab;
            o.patronyme = texte(q, "PATRONYME");
            o.adresse1 = texte(q, "ADRESSE1");
            o.adresse2 = texte(q, "ADRESSE2");
            o.ville = texte(q, "VILLE");
            o.codePostal = texte(q, "CODE_POSTAL");
            o.support = texte(q, "SUPPORT");
            ligne.etablissementId = etab;
            ligne.bordereauId = o.bordereauId;
            ligne.numeroBordereau = o.numeroBordereau;
            ligne.ordreId = o.ordreId;
            ligne.numeroOrdre = o.numeroOrdre;
            ligne.compteNumero = o.compteNumero;
            ligne.montant += o.montant;
            // The query keeps the greater of the two function codes, and PMLOS sorts after PMLON,
            // so an account that has both asks for the signature. Once set, the flag stays for the
            // whole order.
            if (o.fonction == QLatin1String("PMLOS")) ligne.signature = true;
            ordres_.push_back(std::move(o));
        }
        // The last order has no following account to trigger its storage, so it is added here. An
        // empty query would add a blank line, which the caller's IsEmpty test prevents.
        bordereaux_.push_back(ligne);
    } catch (const EQorError&) {
        // Errors of this type go up as they are, without the second log entry that echec would
        // write.
        throw;
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la préparation des ordres de paiements : "), e, QStringLiteral("preparerListeOrdre"));
    }
}

// An unknown establishment gives an empty heading rather than an error.
TdmOrdresDePaiement::TEntete TdmOrdresDePaiement::RecupEntEtab(const QString& etablissement) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT PATRONYME, VILLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                   {{QStringLiteral("e"), etablissement}});
        if (q->IsEmpty()) return {};
        return {texte(*q, "PATRONYME"), texte(*q, "VILLE")};
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la construction de la requête de recherche de l'entête établissement : "), e,
              QStringLiteral("RecupEntEtab"));
    }
}

// The maximum is taken over the establishment's 'OP' slips together, so order numbers run on from
// one slip to the next and don't restart at 1. The caller adds one.
int TdmOrdresDePaiement::RechercherNumeroOrdre(const QString& etablissement) {
    try {
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT MAX(o.NUMERO) FROM ORDRES_PAIEMENTS o JOIN BORDEREAUX bd ON bd.BORDEREAU_ID = "
                           "o.BORDEREAU_ID AND bd.ORIGINE = 'OP' WHERE bd.ETABLISSEMENT_ID = :e"),
            {{QStringLiteral("e"), etablissement}}));
    } catch (const std::exception& e) {
        echec(kTexteNumero, e, QStringLiteral("RechercherNumeroOrdre"));
    }
}

// Only slips of origin 'OP' count, so slips of another origin in the same table do not affect this
// numbering.
int TdmOrdresDePaiement::RechercherNumeroBordereau(const QString& etablissement) {
    try {
        return static_cast<int>(
            db::ScalarInteger(dm_.MyConnection(),
                              QStringLiteral("SELECT MAX(NUMERO) FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :e AND ORIGINE = 'OP'"),
                              {{QStringLiteral("e"), etablissement}}));
    } catch (const std::exception& e) {
        echec(kTexteNumero, e, QStringLiteral("RechercherNumeroBordereau"));
    }
}

// The slip is dated with the session's working date, not the computer's clock. The origin 'OP' is
// what makes it visible to the numbering and to the queries on issued orders. Returns the new id,
// which the orders need.
std::int64_t TdmOrdresDePaiement::InsertBordereau(const QString& etablissement, int numero) {
    try {
        const std::int64_t id = dm_.GetNewId();
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO BORDEREAUX (BORDEREAU_ID, ETABLISSEMENT_ID, NUMERO, DATE_EDITION, ORIGINE) "
                               "VALUES (:id, :e, :n, :d, 'OP')"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("n"), numero},
                 {QStringLiteral("d"), ctx_.dateTravail}});
        return id;
    } catch (const std::exception& e) {
        echecEcriture(kTexteBordereau, e, QStringLiteral("InsertBordereau"), L("Bordereau dupliqué"),
                      L("Bordereau modifié par un tiers"));
    }
}

// The slip must have been inserted first, as its id is stored in the order. The establishment is
// not stored here; it is found through the slip.
std::int64_t TdmOrdresDePaiement::InsertOrdre(std::int64_t bordereau, int numero) {
    try {
        const std::int64_t id = dm_.GetNewId();
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO ORDRES_PAIEMENTS (ORDRE_PAIEMENT_ID, BORDEREAU_ID, NUMERO) VALUES (:id, :b, :n)"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("b"), static_cast<long long>(bordereau)},
                 {QStringLiteral("n"), numero}});
        return id;
    } catch (const std::exception& e) {
        echecEcriture(L("LEDRIN : Erreur lors de l'insertion des ordres de paiements : "), e, QStringLiteral("InsertOrdre"),
                      L("Ordre de paiement dupliqué"), L("Ordre modifié par un tiers"));
    }
}

// The update applies only while the payment has no order, so an order already given is never
// overwritten.
void TdmOrdresDePaiement::AffecterOrdre(std::int64_t paiement, std::int64_t ordre) {
    std::int64_t n = 0;
    try {
        n = db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE PAIEMENTS_MANUELS SET ORDRE_PAIEMENT_ID = :o WHERE PAIEMENT_ID = :p AND "
                                   "ORDRE_PAIEMENT_ID IS NULL"),
                    {{QStringLiteral("o"), static_cast<long long>(ordre)}, {QStringLiteral("p"), static_cast<long long>(paiement)}});
    } catch (const std::exception& e) {
        echecEcriture(kTexteBordereau, e, QStringLiteral("AffecterOrdre"), L("Ordre de paiement dupliqué"),
                      L("Ordre de paiement modifié par un tiers"));
    }
    // No row changed means that the payment has gone or already has an order. The exception leaves
    // Editer before its commit, so the run is not recorded in part.
    if (n != 1) {
        dm_.Log('I', kTexteBordereau + L("Ordre de paiement modifié par un tiers"),
                QStringLiteral("TdmOrdresDePaiement.AffecterOrdre"));
        throw EDBMAJDeadLock(L("Ordre de paiement modifié par un tiers"));
    }
}

// Adds up what earlier slips carried for one account, so the current slip is left out. With slips
// 1, 2 and 3 at 100, 50 and 30, asking for slip 3 gives 150. The sums return one row even when
// nothing matches, and COALESCE makes it 0, so no test for an empty result is needed.
TTotauxAnterieurs TdmOrdresDePaiement::RechercheTotauxOrdres(const QString& etablissement, int numeroBordereau,
                                                             const QString& compteNumero) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT COALESCE(SUM(m.MONTANT), 0), COALESCE(SUM(m.NB_PIECES), 0)") +
                                       kPaiements + kSurOrdre +
                                       QStringLiteral(" WHERE p.ETABLISSEMENT_ID = :e AND c.NUMERO = :c AND bd.NUMERO < :n"),
                                   {{QStringLiteral("e"), etablissement},
                                    {QStringLiteral("c"), compteNumero},
                                    {QStringLiteral("n"), numeroBordereau}});
        return {q->Fields(0).AsCurrency(), q->Fields(1).AsInteger()};
    } catch (const std::exception& e) {
        echec(kTexteTotaux, e, QStringLiteral("RechercheTotauxOrdres"));
    }
}

// The same carried-forward total as above, but over the establishment's accounts together and
// without the number of documents.
Currency TdmOrdresDePaiement::RechercheTotauxBordereau(const QString& etablissement, int numeroBordereau) {
    try {
        return db::ScalarCurrency(dm_.MyConnection(),
                                  QStringLiteral("SELECT COALESCE(SUM(m.MONTANT), 0)") + kPaiements + kSurOrdre +
                                      QStringLiteral(" WHERE p.ETABLISSEMENT_ID = :e AND bd.NUMERO < :n"),
                                  {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numeroBordereau}});
    } catch (const std::exception& e) {
        echec(kTexteTotaux, e, QStringLiteral("RechercheTotauxBordereau"));
    }
}

// Loads one payment into detail_ and returns true only if it is on no order yet. False covers two
// cases that detail_ tells apart: it is empty when the payment was not found, and filled when the
// payment already has an order. The outer joins keep a payment without an account, payee or order,
// which the shared fragment would drop.
bool TdmOrdresDePaiement::DefinirRequeteEcranDetail(std::int64_t paiement) {
    // Cleared before the read, so that a failure or an unknown payment doesn't leave the previous
    // payment's data in place.
    detail_.reset();
    try {
        lectureFraiche();
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT m.PAIEMENT_ID, p.ETABLISSEMENT_ID, e.PATRONYME, bd.NUMERO AS NUMERO_BORDEREAU, "
                           "bd.DATE_EDITION, m.MONTANT, o.NUMERO AS NUMERO_ORDRE, c.NUMERO, c.LIBELLE, %1 AS DESTINATAIRE, "
                           "m.REFERENCE, COALESCE(m.NB_PIECES, 0) AS NB_PIECES, m.ORDRE_PAIEMENT_ID FROM PAIEMENTS_MANUELS m "
                           "JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID JOIN ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = "
                           "p.ETABLISSEMENT_ID LEFT JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_LIAISON_ID LEFT JOIN "
                           "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN "
                           "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID LEFT JOIN "
                           "ORDRES_PAIEMENTS o ON o.ORDRE_PAIEMENT_ID = m.ORDRE_PAIEMENT_ID LEFT JOIN BORDEREAUX bd ON "
                           "bd.BORDEREAU_ID = o.BORDEREAU_ID WHERE m.PAIEMENT_ID = :p")
                .arg(kNom),
            {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        if (q->IsEmpty()) return false;
        TDetailOrdre d;
        d.paiementId = paiement;
        d.etablissementId = texte(*q, "ETABLISSEMENT_ID");
        d.patronyme = texte(*q, "PATRONYME");
        // Read as texts, so that a payment without an order shows blanks and not 0.
        d.numeroBordereau = texte(*q, "NUMERO_BORDEREAU");
        d.numeroOrdre = texte(*q, "NUMERO_ORDRE");
        d.dateEdition = q->FieldByName(QStringLiteral("DATE_EDITION")).IsNull()
                            ? QDate()
                            : q->FieldByName(QStringLiteral("DATE_EDITION")).AsDate();
        d.montant = q->FieldByName(QStringLiteral("MONTANT")).AsCurrency();
        d.compteNumero = texte(*q, "NUMERO");
        d.compteLibelle = texte(*q, "LIBELLE");
        d.destinataire = texte(*q, "DESTINATAIRE");
        d.reference = texte(*q, "REFERENCE");
        d.nbPieces = entier(*q, "NB_PIECES");
        d.ordreId = grand(*q, "ORDRE_PAIEMENT_ID");
        detail_ = d;
        return d.ordreId == 0;
    } catch (const std::exception& e) {
        echec(kTexteDetail, e, QStringLiteral("DefinirRequeteEcranDetail"));
    }
}

// Writes the count without comparing or committing; EnregistrerNbPieces does both around it.
void TdmOrdresDePaiement::MajNbPiecesJointes(std::int64_t paiement, int nbPieces) {
    try {
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE PAIEMENTS_MANUELS SET NB_PIECES = :n WHERE PAIEMENT_ID = :p"),
                {{QStringLiteral("n"), nbPieces}, {QStringLiteral("p"), static_cast<long long>(paiement)}});
    } catch (const std::exception& e) {
        echec(kTexteDetail, e, QStringLiteral("MajNbPiecesJointes"));
    }
}

// Saves the number of documents, and when lu is given, only if the stored number is still the one
// the caller read. If the screen read 2 and another user has since saved 3, the call throws and 3
// stays. Without lu the new number replaces the stored one unconditionally.
void TdmOrdresDePaiement::EnregistrerNbPieces(std::int64_t paiement, int nbPieces, std::optional<int> lu) {
    TransactionGuard t(dm_);
    if (lu) {
        // FOR UPDATE holds the row between the comparison and the update, otherwise another
        // session could write in between. A null count compares as 0.
        const auto stocke = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(NB_PIECES, 0) FROM PAIEMENTS_MANUELS WHERE PAIEMENT_ID = :p FOR UPDATE"),
            {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        if (!stocke->IsEmpty()) stocke->First();
        // A payment that no longer exists is treated like a changed one. The throw comes before
        // the update, so nothing is written.
        if (stocke->IsEmpty() || stocke->Fields(0).AsInteger() != *lu) {
            dm_.Log('I', L("LEDRIN : Nombre de pièces modifié par un autre utilisateur."),
                    QStringLiteral("TdmOrdresDePaiement.EnregistrerNbPieces"));
            throw EEnregistrementModifie(dm_.GetMessageTexte(240));
        }
    }
    MajNbPiecesJointes(paiement, nbPieces);
    t.Commit();
}

// A bordereau of 0 or more reprints that slip; a negative one issues orders for the pending
// payments. The callback prints from the lists prepared just before and returns whether the
// printing took place.
TdmOrdresDePaiement::TResultatEdition TdmOrdresDePaiement::Editer(std::int64_t bordereau,
                                                                  const std::function<bool()>& imprimer) {
    if (bordereau >= 0) {
        // A reprint only reads, so it needs neither the lock nor a transaction, and the slip keeps
        // its numbers.
        lectureFraiche();
        if (!ConstructionEtatOrdresDePaiement(false, bordereau)) return TResultatEdition::RienAEditer;
        return imprimer() ? TResultatEdition::Imprime : TResultatEdition::NonImprime;
    }
    // The lock comes first, so that the run's snapshot is taken after the run before it committed.
    VerrouEmission verrou(dm_.MyConnection(), attenteVerrou_);
    // Stopping before the transaction opens means that no number has been read or written yet, as
    // the message tells the user.
    if (!verrou.pris())
        throw EQorError(L("Une édition des ordres de paiement est en cours sur un autre poste : rien n'a été "
                          "numéroté ni imprimé. Réessayez quand elle sera terminée."));
    // Declared after the lock, so it is destroyed before it: the transaction is over by the time
    // another run can obtain the lock and read the highest numbers.
    TransactionGuard t(dm_);
    if (!ConstructionEtatOrdresDePaiement(true, -1)) return TResultatEdition::RienAEditer;
    // Printing takes place between the numbering and the commit. If it is refused or throws, the
    // commit is not reached and the numbers remain free for the next run.
    if (!imprimer()) return TResultatEdition::NonImprime;
    try {
        t.Commit();
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la construction de l'état des ordres de paiements : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmOrdresDePaiement.Editer"));
        // The paper already exists at this point, so a failed commit can't be passed over in
        // silence: the user must be told that the printed numbers are void.
        throw EQorError(L("L'enregistrement des ordres de paiement a échoué : les ordres de paiement et les "
                          "bordereaux imprimés ne sont pas valables, détruisez-les. Aucun numéro n'a été utilisé.\r") +
                        QString::fromUtf8(e.what()));
    }
    return TResultatEdition::Imprime;
}

// Groups a bank account identifier as 5, 5, 11 and 2 characters: 12345678901234567890123 becomes
// 12345 67890 12345678901 23. It expects 23 characters. The text is returned unchanged when it is
// empty, in zone E, and when the payment mode is empty or 99.
QString TdmOrdresDePaiement::RibRegroupe(const QString& rib, const QString& mode, QChar zone) {
    if (zone == QLatin1Char('E') || mode.isEmpty() || mode == QLatin1String("99") || rib.isEmpty()) return rib;
    return rib.mid(0, 5) + QLatin1Char(' ') + rib.mid(5, 5) + QLatin1Char(' ') + rib.mid(10, 11) + QLatin1Char(' ') +
           rib.mid(21, 2);
}

QString TdmOrdresDePaiement::IbanRegroupe(const QString& iban) {
    if (iban.isEmpty()) return iban;
    QStringList morceaux;
    // Groups of four up to 34 characters, the longest an IBAN can be, so the group starting at 32
    // has only two. A 27-character IBAN gives six groups of four and one of three.
    for (int i = 0; i < 34 && i < iban.size(); i += 4) morceaux << iban.mid(i, i == 32 ? 2 : 4);
    return morceaux.join(QLatin1Char(' '));
}

}  // namespace qor::ledrin::payments
