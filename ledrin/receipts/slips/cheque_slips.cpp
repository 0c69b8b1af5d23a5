// Cheque remittance slips. Every value is bound; the kind chooses only among fixed statement parts.
#include "ledrin/receipts/slips/cheque_slips.h"

#include <QTime>

#include "framework/main_data_module.h"
#include "framework/user.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::slips {

namespace {

// The cast gives db::Value one fixed integer type, since std::int64_t is long on some platforms
// and long long on others.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The receipts of a kind reached from their payment account's parameter row, and the node they
// belong to: the agency whose postal (Farpi) account is the row's deposit account, or the
// establishment whose deposit account it is.
QString jointureNoeud(const QString& type) {
    // The fragment opens and closes with a space because callers glue it between "EC" and "WHERE"
    // or a further join. It needs the receipts aliased EC and :type bound by the caller, and it
    // brings in B and N. These are inner joins, so a receipt whose payment account has no
    // parameter row of the kind drops out of every statement built on it.
    QString j = QStringLiteral(
        " JOIN BORDEREAUX_CHEQUES B ON B.COMPTE_CG_ID = EC.COMPTE_CG_ID AND B.TYPE_BORDEREAU = :type ");
    if (type == QLatin1String("CCP"))
        j += QStringLiteral("JOIN AGENCES N ON N.CCP_ID = B.COMPTE_DEPOT_ID ");
    else if (type == QLatin1String("FARPI"))
        j += QStringLiteral("JOIN AGENCES N ON N.FARPI_ID = B.COMPTE_DEPOT_ID ");
    else
        j += QStringLiteral("JOIN ETABLISSEMENTS N ON N.COMPTE_DEPOT_ID = B.COMPTE_DEPOT_ID ");
    return j;
}
// The N alias is the one jointureNoeud sets up, and both must get the same kind: an agency column
// over the establishments join would name a column that is not there.
QString colonneNoeud(const QString& type) {
    return TypeAgence(type) ? QStringLiteral("N.AGENCE_ID") : QStringLiteral("N.ETABLISSEMENT_ID");
}
// These kinds are sorted by ORDRE_TRI and numbered by NumeroterCheques; the others go through
// NumeroterCCPCarte. The split is not that of TypeAgence: FARPI is in both, CCP only in the other,
// BANC only here.
bool typeCheques(const QString& type) { return type == QLatin1String("BANC") || type == QLatin1String("FARPI"); }

// A read that failed leaves its cause in the log, under the reading's own text and tag; the error
// then goes on to the caller.
template <class F>
auto journalise(TdmMain& dm, char niveau, const char* texte, const char* tag, F lire) -> decltype(lire()) {
    try {
        // The result type is taken from the callable itself, so one wrapper serves reads that
        // return vectors, numbers or booleans.
        return lire();
    } catch (const std::exception& e) {
        dm.Log(niveau, QString::fromUtf8(texte) + QLatin1Char('\n') + QString::fromUtf8(e.what()), QString::fromLatin1(tag));
        // A bare throw passes on the same exception object, so callers can still catch the derived
        // type, which throwing e would slice to std::exception.
        throw;
    }
}

}  // namespace

// For these kinds the node is an agency, so the parameters and fields named etablissementId carry
// an AGENCE_ID throughout this class.
bool TypeAgence(const QString& type) { return type == QLatin1String("CCP") || type == QLatin1String("FARPI"); }

// The case of the code does not matter: 'm' gives 5000 as 'M' does. An unknown or blank code gives
// zero, which EditionBordereaux takes as no split by amount.
Currency SeuilBordereau(QChar codeMetropole) {
    const QChar c = codeMetropole.toUpper();
    if (c == QLatin1Char('M') || c == QLatin1Char('D')) return Currency::fromUnits(5000);
    if (c == QLatin1Char('T')) return Currency::fromUnits(50000);
    return Currency();
}

// Fills slips in list order, opening the next number once the current one holds limite receipts.
// With plusHaut 7, limite 2 and five receipts the result is 8, 8, 9, 9, 10. limite must be at
// least 1: at 0 the first test already succeeds, so 8 is skipped and each receipt gets a number of
// its own.
std::vector<int> NumeroterCCPCarte(int plusHaut, int limite, std::size_t nombre) {
    std::vector<int> r;
    r.reserve(nombre);
    int numero = plusHaut + 1, compte = 1;
    for (std::size_t i = 0; i < nombre; ++i) {
        if (compte > limite) {
            compte = 1;
            ++numero;
        }
        r.push_back(numero);
        ++compte;
    }
    return r;
}

// Expects ordresTri in ascending order, as attente returns it; the change of place is looked for
// only once. With depart 3, limite 2 and orders 1, 1, 1, 2, 3 the numbers are 4, 4, 5, 6, 6: the
// third cheque overflows slip 4, the fourth leaves slip 5 although it has room, and orders 2 and 3
// share slip 6.
std::vector<int> NumeroterCheques(int depart, int limite, const std::vector<int>& ordresTri, int* dernier) {
    std::vector<int> r;
    r.reserve(ordresTri.size());
    int numero = depart + 1, compte = 1;
    // Starting from the first cheque's own order keeps a list that begins at 2 or more from
    // skipping a number at once. The empty case is tested first because front() on an empty vector
    // is undefined.
    int lieu = ordresTri.empty() ? 1 : ordresTri.front();
    for (int ordre : ordresTri) {
        // Métropole and DOM cheques never share a slip with TOM or foreign ones.
        if (compte > limite || (lieu == 1 && ordre >= 2)) {
            compte = 1;
            ++numero;
            // Once this holds 2 or more, the place test can no longer succeed and only the limit
            // opens new slips.
            lieu = ordre;
        }
        r.push_back(numero);
        ++compte;
    }
    // An empty list hands back depart unchanged, so a run that chains two calls leaves no gap in
    // the numbers.
    if (dernier) *dernier = r.empty() ? depart : r.back();
    return r;
}

// Year 2024 and slip 37 give "20240037". Four digits is a minimum width: slip 12345 is printed
// whole, as "202412345".
QString NumeroBordereauImprime(int annee, int numero) {
    return QString::number(annee) + QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0'));
}

TdmBordereaux::TdmBordereaux(TdmMain& dm, const SessionContext& ctx, QStringList etablissementsUtilisateur)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissementsUtilisateur)) {
    // The code and the threshold are read once here and then serve every list and run of this
    // object, so a later change in CONSTANTES is not seen by it.
    const QString code = db::ScalarString(dm_.MyConnection(),
                                          QStringLiteral("SELECT CODE_METROPOLE FROM CONSTANTES ORDER BY CONSTANTES_ID LIMIT 1"));
    // A blank code becomes a space, as at(0) needs at least one character; the space then leads to
    // a zero threshold.
    codeMetropole_ = code.trimmed().isEmpty() ? QLatin1Char(' ') : code.trimmed().at(0).toUpper();
    seuil_ = SeuilBordereau(codeMetropole_);
}

// A session without a user counts as allowed to write. With a user, only the exact level
// fmReadWrite passes.
bool TdmBordereaux::droitEcriture() const {
    return !ctx_.user || ctx_.user->GetNiveauAcces(QStringLiteral("ActionEncBordereaux")) == fmReadWrite;
}

std::vector<TBordereauCheque> TdmBordereaux::ChargerParametres() {
    return journalise(dm_, 'W', "LEDR : Echec à la lecture des paramètres de l'agence comptable.",
                      "TdmBordereaux.IsSupportFarpi", [&] {
        // The snapshot is renewed only outside a transaction; inside one, the read stays with what
        // that transaction sees.
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        // The postal and Farpi rows are on the agency's own accounts, which no establishment holds as its
        // deposit account: they are the agency's.
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT E.ETABLISSEMENT_ID AS ETAB_ID, B.TYPE_BORDEREAU, B.COMPTE_CG_ID, B.NB_CHEQUES_MAX FROM BORDEREAUX_CHEQUES B "
            "JOIN ETABLISSEMENTS E ON E.COMPTE_DEPOT_ID = B.COMPTE_DEPOT_ID "
            "UNION ALL SELECT A.AGENCE_ID, B.TYPE_BORDEREAU, B.COMPTE_CG_ID, B.NB_CHEQUES_MAX FROM BORDEREAUX_CHEQUES B "
            "JOIN AGENCES A ON (B.TYPE_BORDEREAU = 'CCP' AND A.CCP_ID = B.COMPTE_DEPOT_ID) "
            "OR (B.TYPE_BORDEREAU = 'FARPI' AND A.FARPI_ID = B.COMPTE_DEPOT_ID) "
            "WHERE NOT EXISTS (SELECT 1 FROM ETABLISSEMENTS E2 WHERE E2.COMPTE_DEPOT_ID = B.COMPTE_DEPOT_ID) "
            "ORDER BY 1, 2"));
        std::vector<TBordereauCheque> r;
        // The first field is an establishment or an agency according to the half of the union the
        // row came from. A null account or maximum is returned as 0, and a maximum of 0 is one
        // that LimiteBordereau refuses.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString().trimmed(),
                         q->Fields(2).IsNull() ? 0 : q->Fields(2).AsLargeInt(),
                         q->Fields(3).IsNull() ? 0 : static_cast<int>(q->Fields(3).AsInteger())});
        return r;
    });
}

bool TdmBordereaux::IsSupportFarpi() {
    return journalise(dm_, 'W', "LEDR : Echec à la lecture du support de l'agence comptable.",
                      "TdmBordereaux.IsSupportFarpi", [&] {
        // Only the agency with the lowest id decides. Case and surrounding blanks are ignored, so
        // " o " counts as yes; any other text is no.
        return db::ScalarString(dm_.MyConnection(),
                                QStringLiteral("SELECT UPPER(TRIM(FARPI)) FROM AGENCES ORDER BY AGENCE_ID LIMIT 1")) ==
               QLatin1String("O");
    });
}

std::vector<NoeudBordereaux> TdmBordereaux::ConstruireArbre(const QString& type) {
    return journalise(dm_, 'E', "LEDRIN : Erreur lors de la création de l'arbre des bordereaux chèques.",
                      "TdmBordereaux.ConstruireArbre", [&] {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        // The OR must stay in parentheses, because restriction() may append an AND after it;
        // without them the establishment filter would bind to the second condition alone.
        QString sql = QStringLiteral("SELECT ") + colonneNoeud(type) +
                      QStringLiteral(" AS NOEUD, EC.DATE_EDITION FROM ENCAISSEMENTS_COMPTABLES EC") + jointureNoeud(type) +
                      QStringLiteral("WHERE (EC.BORDEREAU = 'O' OR EC.DATE_EDITION IS NOT NULL)");
        db::NamedValues v{{QStringLiteral("type"), type}};
        // This call also adds the :u values to v, so it has to come before the statement is
        // opened.
        sql += restriction(colonneNoeud(type), v);
        sql += QStringLiteral(" GROUP BY NOEUD, EC.DATE_EDITION ORDER BY NOEUD, EC.DATE_EDITION DESC");
        auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
        std::vector<NoeudBordereaux> r;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString e = q->Fields(0).AsString();
            // Comparing with the last node alone is enough because the rows are sorted by node. A
            // row with a null date stands for waiting receipts: it creates the node but adds no
            // edition. Rows (E1, d2), (E1, d1), (E1, null), (E2, null) give E1 with d2 and d1,
            // then E2 with none.
            if (r.empty() || r.back().etablissementId != e) r.push_back({e, {}});
            if (!q->Fields(1).IsNull()) r.back().editions.push_back(q->Fields(1).AsDateTime());
        }
        return r;
    });
}

std::vector<LigneBordereau> TdmBordereaux::ChargerGrilleDetail(const QString& type, const QString& etablissementId,
                                                               const std::optional<QDateTime>& edition, Currency* total) {
    db::NamedValues v;
    QString condition;
    // With an edition the list is that run's receipts, whatever their BORDEREAU flag; without one
    // it is the flagged receipts still waiting for a run.
    if (edition) {
        condition = QStringLiteral("AND EC.DATE_EDITION = :d ");
        v.push_back({QStringLiteral("d"), *edition});
    } else {
        condition = QStringLiteral("AND EC.DATE_EDITION IS NULL AND EC.BORDEREAU = 'O' ");
    }
    QString ordre;
    // Under code 'D' the threshold is left out of the sort, in step with the run, which numbers
    // those cheques in a single pass without splitting them by amount.
    if (typeCheques(type))
        ordre = codeMetropole_ == QLatin1Char('D') ? QStringLiteral("ORDER BY ORDRE_TRI, EC.NUMERO")
                                                   : QStringLiteral("ORDER BY SEUIL, ORDRE_TRI, EC.NUMERO");
    else
        ordre = QStringLiteral("ORDER BY SEUIL, EC.NUMERO");
    return lignes(type, etablissementId, condition, ordre, std::move(v), total);
}

std::vector<LigneBordereau> TdmBordereaux::ChargerGrilleEditees(const QString& type, const QString& etablissementId,
                                                                Currency* total) {
    // Here both the flag and a date are required, and the newest run comes first, so each run's
    // receipts stand together in the grid.
    return lignes(type, etablissementId, QStringLiteral("AND EC.BORDEREAU = 'O' AND EC.DATE_EDITION IS NOT NULL "),
                  typeCheques(type) ? QStringLiteral("ORDER BY EC.DATE_EDITION DESC, SEUIL, ORDRE_TRI, EC.NUMERO")
                                    : QStringLiteral("ORDER BY EC.DATE_EDITION DESC, SEUIL, EC.NUMERO"),
                  {}, total);
}

// The common reader behind both grids. condition and ordre go into the statement as text, so they
// may hold only fixed parts, with their values in v. condition must end with a space, and its
// placeholders must not reuse :type, :seuil or :e, which are added here.
std::vector<LigneBordereau> TdmBordereaux::lignes(const QString& type, const QString& etablissementId,
                                                  const QString& condition, const QString& ordre, db::NamedValues v,
                                                  Currency* total) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // The columns are read below by position, so a change in the select list must be carried to
    // the Fields indexes. With a threshold of 5000, 4999.99 gives SEUIL 0 and 5000 gives 1. The
    // left joins keep a receipt without a known branch or town, with ORDRE_TRI taken as 1; attente
    // joins strictly, so such a cheque is listed here but gets no number.
    const QString sql = QStringLiteral(
        "SELECT EC.ENCAISSEMENT_COMPTABLE_ID, EC.NUMERO, EC.NUMERO_BORDEREAU, "
        "CASE WHEN EC.MONTANT < :seuil THEN 0 ELSE 1 END AS SEUIL, COALESCE(A.ORDRE_TRI, 1) AS ORDRE_TRI, A.LIBELLE, "
        "V.LIBELLE, EC.TIREUR, A.CODE_METROPOLE, EC.NUMERO_CHEQUE, EC.MONTANT, EC.DATE_EDITION "
        "FROM ENCAISSEMENTS_COMPTABLES EC") + jointureNoeud(type) + QStringLiteral(
        "LEFT JOIN AGENCES_BANCAIRES A ON A.AGENCE_BANCAIRE_ID = EC.AGENCE_BANCAIRE_ID "
        "LEFT JOIN VILLES_BANCAIRES V ON V.VILLE_BANCAIRE_ID = EC.VILLE_BANCAIRE_ID WHERE ") +
        colonneNoeud(type) + QStringLiteral(" = :e ") + condition + ordre;
    v.push_back({QStringLiteral("type"), type});
    v.push_back({QStringLiteral("seuil"), seuil_});
    v.push_back({QStringLiteral("e"), etablissementId});
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<LigneBordereau> r;
    Currency somme;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneBordereau l;
        l.id = q->Fields(0).AsLargeInt();
        l.numero = static_cast<int>(q->Fields(1).AsInteger());
        l.numeroBordereau = q->Fields(2).IsNull() ? 0 : static_cast<int>(q->Fields(2).AsInteger());
        l.seuil = static_cast<int>(q->Fields(3).AsInteger());
        l.ordreTri = static_cast<int>(q->Fields(4).AsInteger());
        l.agence = q->Fields(5).AsString().trimmed();
        l.ville = q->Fields(6).AsString().trimmed();
        l.tireur = q->Fields(7).AsString().trimmed();
        l.codeMetropole = q->Fields(8).AsString().trimmed();
        l.numeroCheque = q->Fields(9).AsString().trimmed();
        l.montant = q->Fields(10).AsCurrency();
        if (!q->Fields(11).IsNull()) l.dateEdition = q->Fields(11).AsDateTime();
        // Summing while reading keeps the total equal to the rows returned; no rows gives zero.
        somme = somme + l.montant;
        r.push_back(std::move(l));
    }
    if (total) *total = somme;
    return r;
}

QString TdmBordereaux::restriction(const QString& colonne, db::NamedValues& v) const {
    // A user with no establishment list sees every node, as no condition is added.
    if (etablissements_.isEmpty()) return {};
    QStringList noms;
    for (int i = 0; i < etablissements_.size(); ++i) {
        // Only the placeholder names enter the text. Two establishments on N.ETABLISSEMENT_ID give
        // " AND N.ETABLISSEMENT_ID IN (:u0,:u1)". There is no trailing space, so what follows must
        // begin with one.
        noms << QStringLiteral(":u%1").arg(i);
        v.push_back({QStringLiteral("u%1").arg(i), etablissements_[i]});
    }
    return QStringLiteral(" AND ") + colonne + QStringLiteral(" IN (") + noms.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::vector<TotalEdition> TdmBordereaux::TotauxEditions(const QString& type, Currency* total) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::NamedValues v{{QStringLiteral("type"), type}};
    QString sql;
    // The agency kinds reach their node through today's parameter rows and sort by run first; the
    // others use the account stored on the receipts and sort by establishment first. There, a run
    // that used two deposit accounts of one establishment gives two rows.
    if (TypeAgence(type)) {
        sql = QStringLiteral("SELECT N.AGENCE_ID, EC.DATE_EDITION, SUM(EC.MONTANT), NULL FROM ENCAISSEMENTS_COMPTABLES EC") +
              jointureNoeud(type) + QStringLiteral("WHERE EC.BORDEREAU = 'O' AND EC.DATE_EDITION IS NOT NULL") +
              restriction(QStringLiteral("N.AGENCE_ID"), v) +
              QStringLiteral(" GROUP BY N.AGENCE_ID, EC.DATE_EDITION ORDER BY EC.DATE_EDITION DESC, N.AGENCE_ID");
    } else {
        // By the deposit account the run wrote on its receipts, and that account's owner.
        sql = QStringLiteral(
                  "SELECT D.ETABLISSEMENT_ID, EC.DATE_EDITION, SUM(EC.MONTANT), EC.COMPTE_DEPOT_ID "
                  "FROM ENCAISSEMENTS_COMPTABLES EC JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = EC.COMPTE_DEPOT_ID "
                  "WHERE EC.TYPE_BORDEREAU = :type AND EC.DATE_EDITION IS NOT NULL") +
              restriction(QStringLiteral("D.ETABLISSEMENT_ID"), v) +
              QStringLiteral(" GROUP BY EC.COMPTE_DEPOT_ID, D.ETABLISSEMENT_ID, EC.DATE_EDITION "
                             "ORDER BY D.ETABLISSEMENT_ID, EC.DATE_EDITION DESC");
    }
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<TotalEdition> r;
    Currency somme;
    for (q->First(); !q->Eof(); q->Next()) {
        TotalEdition t;
        t.etablissementId = q->Fields(0).AsString().trimmed();
        t.dateEdition = q->Fields(1).AsDateTime();
        t.montant = q->Fields(2).AsCurrency();
        // Agency rows select a literal NULL in this column, so their account is always 0.
        t.compteDepotId = q->Fields(3).IsNull() ? 0 : q->Fields(3).AsLargeInt();
        somme = somme + t.montant;
        r.push_back(std::move(t));
    }
    if (total) *total = somme;
    return r;
}

int TdmBordereaux::NumeroBordMax(const QString& type, const QString& etablissementId) {
    return journalise(dm_, 'E', "LEDR : erreur à la lecture du numéro maximum du bordereau. ",
                      "TdmBordereaux.NumeroBordMax", [&] {
        // The display reading takes no lock; only a run asks for one.
        return numeroBordMax(type, etablissementId, false);
    });
}

int TdmBordereaux::numeroBordMax(const QString& type, const QString& etablissementId, bool verrou) {
    // A run reads what the last run committed, not its own snapshot.
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(MAX(EC.NUMERO_BORDEREAU), 0) FROM ENCAISSEMENTS_COMPTABLES EC") + jointureNoeud(type) +
            QStringLiteral("WHERE ") + colonneNoeud(type) + QStringLiteral(" = :e") +
            (verrou ? QStringLiteral(" LOCK IN SHARE MODE") : QString()),
        {{QStringLiteral("type"), type}, {QStringLiteral("e"), etablissementId}}));
}

int TdmBordereaux::LimiteBordereau(const QString& type, const QString& etablissementId) {
    // When several payment accounts of the node have a row of this kind, the smallest maximum
    // wins: 30 and 20 give 20. MIN without GROUP BY returns one row even with no match, so a
    // missing parameter shows up as a null.
    QString sql = QStringLiteral("SELECT MIN(B.NB_CHEQUES_MAX) FROM BORDEREAUX_CHEQUES B ");
    if (type == QLatin1String("CCP")) sql += QStringLiteral("JOIN AGENCES N ON N.CCP_ID = B.COMPTE_DEPOT_ID ");
    else if (type == QLatin1String("FARPI")) sql += QStringLiteral("JOIN AGENCES N ON N.FARPI_ID = B.COMPTE_DEPOT_ID ");
    else sql += QStringLiteral("JOIN ETABLISSEMENTS N ON N.COMPTE_DEPOT_ID = B.COMPTE_DEPOT_ID ");
    sql += QStringLiteral("WHERE B.TYPE_BORDEREAU = :type AND ") + colonneNoeud(type) + QStringLiteral(" = :e");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("type"), type}, {QStringLiteral("e"), etablissementId}});
    // Without a parameter row every receipt would start a slip of its own: the run is refused.
    if (q->IsEmpty() || q->Fields(0).IsNull() || q->Fields(0).AsInteger() <= 0)
        throw EBordereau(QString::fromUtf8("Le nombre maximum de chèques par bordereau « %1 » n'est pas paramétré pour "
                                           "l'établissement %2 : l'édition est impossible.")
                             .arg(type, etablissementId));
    return static_cast<int>(q->Fields(0).AsInteger());
}

std::int64_t TdmBordereaux::CompteDepot(const QString& type, const QString& etablissementId) {
    QString sql;
    if (type == QLatin1String("CCP")) sql = QStringLiteral("SELECT CCP_ID FROM AGENCES WHERE AGENCE_ID = :e");
    else if (type == QLatin1String("FARPI")) sql = QStringLiteral("SELECT FARPI_ID FROM AGENCES WHERE AGENCE_ID = :e");
    else sql = QStringLiteral("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("e"), etablissementId}});
    // Zero means no account: affecter then stores a null, and ribBordereau returns nothing.
    return q->IsEmpty() || q->Fields(0).IsNull() ? 0 : q->Fields(0).AsLargeInt();
}

std::optional<CoordonneesDepot> TdmBordereaux::RIBBordereau(const QString& type, const QString& etablissementId,
                                                            const std::optional<QDateTime>& edition) {
    try {
        // The caller gets the same empty result for a failed read as for an account without a RIB;
        // only the log tells them apart.
        return ribBordereau(type, etablissementId, edition);
    } catch (const std::exception& e) {
        // Without the agency's parameters the slip has no RIB to print.
        dm_.Log('E', QString::fromUtf8("LEDR : erreur à la lecture des paramètres de l'agence. ") + QLatin1Char('\n') +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmBordereaux.RIBBordereau"));
        return std::nullopt;
    }
}

std::optional<CoordonneesDepot> TdmBordereaux::ribBordereau(const QString& type, const QString& etablissementId,
                                                            const std::optional<QDateTime>& edition) {
    std::int64_t id = 0;
    // A slip not yet run shows the node's present account. For a past run the account comes from
    // its receipts, so a reprint follows what the run wrote and not the node's current setting.
    if (!edition) {
        id = CompteDepot(type, etablissementId);
    } else {
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT MIN(EC.COMPTE_DEPOT_ID) FROM ENCAISSEMENTS_COMPTABLES EC") + jointureNoeud(type) +
            QStringLiteral("WHERE ") + colonneNoeud(type) + QStringLiteral(" = :e AND EC.DATE_EDITION = :d"),
            {{QStringLiteral("type"), type}, {QStringLiteral("e"), etablissementId}, {QStringLiteral("d"), *edition}});
        if (!q->IsEmpty() && !q->Fields(0).IsNull()) id = q->Fields(0).AsLargeInt();
    }
    if (id == 0) return std::nullopt;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT RIB, BIC, IBAN FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :id"),
                               {{QStringLiteral("id"), I(id)}});
    // A blank RIB counts as no coordinates at all, while BIC and IBAN may come back empty.
    if (q->IsEmpty() || q->Fields(0).AsString().trimmed().isEmpty()) return std::nullopt;
    return CoordonneesDepot{id, q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(),
                            q->Fields(2).AsString().trimmed()};
}

// Returns the waiting receipts as pairs of id and place order, in the order they are to be
// numbered. cote 0 takes those below the threshold, a positive one those at or above it, and a
// negative one takes all. It must run inside the transaction that updates them, since the row
// locks end with it.
std::vector<std::pair<std::int64_t, int>> TdmBordereaux::attente(const QString& type, const QString& etablissementId,
                                                                 int cote) {
    QString sql = QStringLiteral("SELECT EC.ENCAISSEMENT_COMPTABLE_ID, ");
    sql += typeCheques(type) ? QStringLiteral("A.ORDRE_TRI") : QStringLiteral("1");
    sql += QStringLiteral(" FROM ENCAISSEMENTS_COMPTABLES EC") + jointureNoeud(type);
    // A cheque is numbered only with the branch and the town its slip prints.
    if (typeCheques(type))
        sql += QStringLiteral("JOIN AGENCES_BANCAIRES A ON A.AGENCE_BANCAIRE_ID = EC.AGENCE_BANCAIRE_ID "
                              "JOIN VILLES_BANCAIRES V ON V.VILLE_BANCAIRE_ID = EC.VILLE_BANCAIRE_ID ");
    sql += QStringLiteral("WHERE ") + colonneNoeud(type) +
           QStringLiteral(" = :e AND EC.BORDEREAU = 'O' AND EC.DATE_EDITION IS NULL ");
    db::NamedValues v{{QStringLiteral("type"), type}, {QStringLiteral("e"), etablissementId}};
    if (cote >= 0) {
        sql += cote == 0 ? QStringLiteral("AND EC.MONTANT < :seuil ") : QStringLiteral("AND EC.MONTANT >= :seuil ");
        v.push_back({QStringLiteral("seuil"), seuil_});
    }
    // Cheques come by ascending place, which NumeroterCheques relies on. The other kinds sort
    // small amounts first under a placeholder of their own, as :seuil is not bound when cote is
    // negative.
    sql += typeCheques(type) ? QStringLiteral("ORDER BY A.ORDRE_TRI, EC.NUMERO")
                             : QStringLiteral("ORDER BY CASE WHEN EC.MONTANT < :s2 THEN 0 ELSE 1 END, EC.NUMERO");
    if (!typeCheques(type)) v.push_back({QStringLiteral("s2"), seuil_});
    // The locks keep another session from changing these receipts between this read and the update
    // in affecter.
    sql += QStringLiteral(" FOR UPDATE");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<std::pair<std::int64_t, int>> r;
    // A null order counts as 1, as it does in the grids.
    for (q->First(); !q->Eof(); q->Next())
        r.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).IsNull() ? 1 : static_cast<int>(q->Fields(1).AsInteger()));
    return r;
}

// ids must not be empty, as "IN ()" is not valid SQL; the run passes blocks of at least one
// receipt. A depot of 0 is written as null.
void TdmBordereaux::affecter(const std::vector<std::int64_t>& ids, int numero, const QDateTime& edition,
                             const QString& type, std::int64_t depot) {
    // One statement per slip: its receipts by id, every id bound.
    db::NamedValues v{{QStringLiteral("n"), db::Value(static_cast<long long>(numero))}, {QStringLiteral("d"), edition},
                      {QStringLiteral("t"), type}, {QStringLiteral("c"), depot ? I(depot) : db::Value()}};
    QStringList noms;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        noms << QStringLiteral(":i%1").arg(i);
        v.push_back({QStringLiteral("i%1").arg(i), I(ids[i])});
    }
    const std::int64_t n = db::Run(dm_.MyConnection(), QStringLiteral(
        "UPDATE ENCAISSEMENTS_COMPTABLES SET NUMERO_BORDEREAU = :n, DATE_EDITION = :d, TYPE_BORDEREAU = :t, "
        "COMPTE_DEPOT_ID = :c WHERE DATE_EDITION IS NULL AND ENCAISSEMENT_COMPTABLE_ID IN (") +
        noms.join(QLatin1Char(',')) + QLatin1Char(')'), v);
    // The update skips receipts that already have a date, so a lower count means one was dated or
    // removed in the meantime. The exception leaves the run's constructor before any commit.
    if (n != static_cast<std::int64_t>(ids.size())) throw EConcurrence();
}

std::vector<LigneBordereau> TdmBordereaux::LignesImpression(const QString& type, const QString& etablissementId,
                                                            const QDateTime& edition) {
    auto lignes = ChargerGrilleDetail(type, etablissementId, edition);
    // The grid sorts by threshold or place first; printing needs each slip's rows together, so the
    // slip number leads here. Within a slip, cheques follow their place and the other kinds their
    // side of the threshold, then the receipt number.
    std::stable_sort(lignes.begin(), lignes.end(), [&](const LigneBordereau& a, const LigneBordereau& b) {
        if (a.numeroBordereau != b.numeroBordereau) return a.numeroBordereau < b.numeroBordereau;
        const int pa = typeCheques(type) ? a.ordreTri : a.seuil, pb = typeCheques(type) ? b.ordreTri : b.seuil;
        if (pa != pb) return pa < pb;
        return a.numero < b.numero;
    });
    return lignes;
}

// The whole run happens in this constructor, inside trans_, which is opened before the body
// starts. Any exception therefore leaves an uncommitted transaction and no object on which
// Terminer could be called.
EditionBordereaux::EditionBordereaux(TdmBordereaux& dm, const QString& type, const QString& etablissementId)
    : dm_(dm), trans_(dm.dm_) {
    if (!dm_.droitEcriture())
        throw EBordereau(dm_.dm_.GetMessageTexte(249));
    // The rows of the next read are not used, only the locks it takes. They cover every node of
    // the kind, and must come before the highest number is read: otherwise two runs could start
    // from the same maximum and give out the same slip numbers.
    auto& c = dm_.dm_.MyConnection();
    // The kind's parameter rows locked: a second run of the kind waits for this one.
    db::OpenStatement(c, QStringLiteral("SELECT BORDEREAU_CHEQUE_ID FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = :t ORDER BY "
                              "BORDEREAU_CHEQUE_ID FOR UPDATE"),
            {{QStringLiteral("t"), type}});
    // A missing limit stops the run here, before any receipt is changed.
    const int limite = dm_.LimiteBordereau(type, etablissementId);
    const std::int64_t depot = dm_.CompteDepot(type, etablissementId);
    const int plusHaut = dm_.numeroBordMax(type, etablissementId, true);
    // The run's date and time identify it: one second after the kind's latest run at least.
    edition_ = QDateTime(dm_.ctx_.dateTravail.isValid() ? dm_.ctx_.dateTravail : QDate::currentDate(),
                         QTime::currentTime());
    // The time is cut to the whole second, 14:05:09.730 becoming 14:05:09. ChargerGrilleDetail
    // later finds the run by equality on DATE_EDITION, so the value kept here must be the one
    // stored.
    edition_ = edition_.addMSecs(-edition_.time().msec());
    auto q = db::OpenStatement(c, QStringLiteral("SELECT MAX(DATE_EDITION) FROM ENCAISSEMENTS_COMPTABLES WHERE TYPE_BORDEREAU = :t "
                                                 "LOCK IN SHARE MODE"),
                               {{QStringLiteral("t"), type}});
    // If the latest run is at 10:00:00 and this one falls in the same second, it takes 10:00:01.
    // With a working date before the latest run's, the edition also moves to one second after that
    // run, even onto another day.
    if (!q->IsEmpty() && !q->Fields(0).IsNull() && q->Fields(0).AsDateTime() >= edition_)
        edition_ = q->Fields(0).AsDateTime().addSecs(1);
    // When nothing is waiting, dernier_ stays one below premier_, which marks an empty range.
    premier_ = plusHaut + 1;
    dernier_ = plusHaut;
    // Numbers one side of the threshold, starting after depart, and returns the last number used
    // so that a second pass can carry on from it.
    auto numeroter = [&](int cote, int depart) {
        const auto recus = dm_.attente(type, etablissementId, cote);
        std::vector<int> numeros;
        int dernier = depart;
        if (typeCheques(type)) {
            std::vector<int> ordres;
            for (const auto& r : recus) ordres.push_back(r.second);
            numeros = NumeroterCheques(depart, limite, ordres, &dernier);
        } else {
            numeros = NumeroterCCPCarte(depart, limite, recus.size());
            if (!numeros.empty()) dernier = numeros.back();
        }
        // Equal numbers are always adjacent, so each inner loop gathers one whole slip and moves i
        // on by at least one. Numbers 4, 4, 5 lead to two updates, with two receipts and then one.
        for (std::size_t i = 0; i < recus.size();) {
            std::vector<std::int64_t> bloc;
            const int numero = numeros[i];
            for (; i < recus.size() && numeros[i] == numero; ++i) bloc.push_back(recus[i].first);
            dm_.affecter(bloc, numero, edition_, type, depot);
        }
        // Added up and not assigned, as a run may call this twice.
        nombre_ += static_cast<int>(recus.size());
        return dernier;
    };
    // Cheques below the threshold are numbered first and the rest afterwards, so no slip mixes the
    // two sides. The inner call runs first: from plusHaut 3, if the small amounts fill slips 4 and
    // 5, the large ones start at 6. Code 'D', a zero threshold and the other kinds take one pass,
    // where a slip may hold both.
    if (typeCheques(type) && dm_.codeMetropole_ != QLatin1Char('D') && dm_.seuil_ != Currency())
        dernier_ = numeroter(1, numeroter(0, plusHaut));
    else
        dernier_ = numeroter(-1, plusHaut);
}

// The numbers and dates written by the constructor are kept only once this is called.
void EditionBordereaux::Terminer() { trans_.Commit(); }

}  // namespace qor::ledrin::slips
