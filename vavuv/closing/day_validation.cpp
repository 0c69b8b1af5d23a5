#include "vavuv/closing/day_validation.h"

#include <QDateTime>
#include <algorithm>
#include <map>
#include <set>

#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::vavuv::closing {

namespace {

QString N(const char* s) { return QString::fromLatin1(s); }

// One row of the receipts and expenses: an operation's lines of one nature, summed.
struct LignePiece {
    std::int64_t operation = 0, compteMoyen = 0, compteNature = 0, nature = 0;
    Currency montant;
    int genre = 0;  // 0 receipt, 1 expense
};

// One line of an other operation with what its group's entry needs.
struct LigneAutre {
    int groupe = 0;
    std::int64_t operation = 0, compteLigne = 0, compteMoyen = 0, ligne = 0;
    bool avecMoyen = false;
    Currency credit, debit;
    QString commun, numeroC, numeroD;
    std::int64_t compte() const { return compteLigne != 0 ? compteLigne : compteMoyen; }
};

// A receipt's or expense's line as read, with what finds its entry line.
struct LigneDocument {
    std::int64_t ligne = 0, operation = 0, nature = 0;
};

// Rows one statement of the validation writes at most: a day of many thousand documents goes in a
// few statements, each of a size the server takes at once.
constexpr int kLot = 500;

// Runs `debut`, then one `rangee` per row (its "?" the row's values in order) joined by `entre`,
// then `fin`, over `valeurs` (row after row), kLot rows a statement. The statement of a full lot is
// prepared once and run again with each lot's values, bound by position.
void parLots(db::Connection& c, const QString& debut, const QString& rangee, const QString& entre, const QString& fin,
             const std::vector<db::Value>& valeurs) {
    const int colonnes = static_cast<int>(rangee.count(QLatin1Char('?')));
    const int lignes = static_cast<int>(valeurs.size()) / colonnes;
    const auto texte = [&](int n) {
        QString sql = debut;
        int k = 0;
        for (int r = 0; r < n; ++r) {
            if (r > 0) sql += entre;
            for (const QChar ch : rangee) {
                if (ch == QLatin1Char('?')) sql += QStringLiteral(":v") + QString::number(k++);
                else sql += ch;
            }
        }
        return sql + fin;
    };
    std::unique_ptr<db::Query> plein, reste;
    for (int premiere = 0; premiere < lignes; premiere += kLot) {
        const int n = std::min(kLot, lignes - premiere);
        std::unique_ptr<db::Query>& q = n == kLot ? plein : reste;
        if (!q) {
            q = std::make_unique<db::Query>(&c, texte(n));
            q->Prepare();
        }
        const auto depart = valeurs.begin() + static_cast<std::ptrdiff_t>(premiere) * colonnes;
        q->SetParams(std::vector<db::Value>(depart, depart + static_cast<std::ptrdiff_t>(n) * colonnes));
        q->ExecSQL();
    }
}

}  // namespace

TdmAssistantValiJournee::TdmAssistantValiJournee(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie)
    : TdmRegiesMod(dm, ctx, regie) {}

TdmAssistantValiJournee::~TdmAssistantValiJournee() = default;

bool TdmAssistantValiJournee::existeEnAttente(bool verrou) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT OPERATION_VAVUV_ID FROM OPERATIONS_REGIES WHERE VAVUV_ID = :r AND JOURNEE_ID IS NULL") +
                          (verrou ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" LIMIT 1")),
                      {{N("r"), regie_.VAVUV_ID}});
}

bool TdmAssistantValiJournee::journeePosterieure(bool verrou) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT JOURNEE_ID FROM JOURNEES WHERE VAVUV_ID = :r AND DATE_JOURNEE > :fin") +
                          (verrou ? QStringLiteral(" LOCK IN SHARE MODE") : QStringLiteral(" LIMIT 1")),
                      {{N("r"), regie_.VAVUV_ID}, {N("fin"), QDateTime(ctx_.dateTravail, QTime(23, 59, 59))}});
}

bool TdmAssistantValiJournee::ControlerPrealables() {
    if (!existeEnAttente(false)) {
        dm_.GetMessage(607);
        return false;
    }
    if (journeePosterieure(false)) {
        dm_.GetMessage(608);
        return false;
    }
    if (regie_.typeHabilitation != 1) {
        // The deposit account's balance is its debit less its credit (money at the bank); a means
        // without a maximum sets no ceiling.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT C.DEBIT - C.CREDIT, M.MONTANT_MAX FROM REGIES_COMPTES C JOIN MOYENS_REGLEMENTS_REGIES M ON "
                           "M.VAVUV_COMPTE_ID = C.VAVUV_COMPTE_ID AND M.ACTIF = 'O' WHERE C.VAVUV_ID = :r AND "
                           "M.MOYEN_REGLEMENT_REFERENCE_ID IN ('DEPOTE', 'DEPOTT', 'DEPOTC') ORDER BY "
                           "FIELD(M.MOYEN_REGLEMENT_REFERENCE_ID, 'DEPOTE', 'DEPOTT', 'DEPOTC'), M.MOYEN_REGLEMENT_VAVUV_ID LIMIT 1"),
            {{N("r"), regie_.VAVUV_ID}});
        if (!q->IsEmpty() && !q->Fields(1).IsNull() && q->Fields(0).AsCurrency() >= q->Fields(1).AsCurrency() &&
            dm_.GetMessage(609) != mrYes)
            return false;
    }
    return true;
}

void TdmAssistantValiJournee::verrouillerRegie() {
    try {
        // A validation of the same cash office open on another workstation holds this row until it
        // ends; waiting for the user there to finish is no use: he is told at once after a short wait.
        db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :r FOR UPDATE WAIT 5"),
                {{N("r"), regie_.VAVUV_ID}});
    } catch (const db::DbLockTimeout&) {
        throw EValidationRefusee(QStringLiteral("La régie est en cours de validation ou de saisie sur un autre poste. "
                                                "Veuillez recommencer plus tard."),
                                 0);
    }
}

void TdmAssistantValiJournee::Preparer() {
    Ecrire(QStringLiteral("TfrmAssistantValiJournee.Create"), [&]() -> void {
        if (transaction_) return;
        if (!dm_.InTransaction()) transaction_ = std::make_unique<TransactionGuard>(dm_, true);
        try {
            verrouillerRegie();
            if (avantEcriture_) avantEcriture_();
            if (!existeEnAttente(true)) throw EValidationRefusee(dm_.GetMessageTexte(607), 607);
            if (journeePosterieure(true)) throw EValidationRefusee(dm_.GetMessageTexte(608), 608);
            ValiderJournee();
        } catch (...) {
            transaction_.reset();
            journeeId_ = 0;
            numeroJournee_ = 0;
            throw;
        }
    });
}

int TdmAssistantValiJournee::ValiderJournee() {
    moment_ = QDateTime(ctx_.dateTravail, QTime::currentTime());
    RenumeroterPieces();
    GenererEcritures();
    return CreerJournee();
}

void TdmAssistantValiJournee::RenumeroterPieces() {
    struct Piece {
        const char* table;
        const char* cle;
    };
    for (const Piece& p : {Piece{"RECETTES_REGIES", "RECETTE_REGIE_ID"}, Piece{"DEPENSES_REGIES", "DEPENSE_VAVUV_ID"}}) {
        const QString table = QLatin1String(p.table), cle = QLatin1String(p.cle);
        auto attente = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT P.%2, P.NUMERO FROM %1 P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "P.OPERATION_VAVUV_ID WHERE P.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL ORDER BY P.NUMERO, P.%2 FOR UPDATE")
                .arg(table, cle),
            {{N("r"), regie_.VAVUV_ID}});
        if (attente->IsEmpty()) continue;
        const std::int64_t dernier = db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(MAX(P.NUMERO), 0) FROM %1 P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "P.OPERATION_VAVUV_ID WHERE P.VAVUV_ID = :r AND O.JOURNEE_ID IS NOT NULL LOCK IN SHARE MODE")
                .arg(table),
            {{N("r"), regie_.VAVUV_ID}});
        // Each pending document takes the last validated number plus its rank in the provisional
        // order; the numbers that move, and those they move to.
        std::vector<std::int64_t> ids;
        std::set<std::int64_t> quittes, pris;
        std::int64_t rang = 0;
        for (attente->First(); !attente->Eof(); attente->Next()) {
            ids.push_back(attente->Fields(0).AsLargeInt());
            const std::int64_t provisoire = attente->Fields(1).AsLargeInt(), definitif = dernier + ++rang;
            if (provisoire == definitif) continue;
            quittes.insert(provisoire);
            pris.insert(definitif);
        }
        if (pris.empty()) continue;  // every pending document already bears its number
        const bool croises = std::any_of(pris.begin(), pris.end(), [&](std::int64_t n) { return quittes.count(n) != 0; });
        if (!croises) {
            // No number taken is one still to be left: under the cash office's unique key the
            // documents may move in any order, each straight to its number.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE %1 P JOIN (SELECT Q.%2 AS ID, ROW_NUMBER() OVER (ORDER BY Q.NUMERO, Q.%2) AS RANG "
                                   "FROM %1 Q JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = Q.OPERATION_VAVUV_ID WHERE "
                                   "Q.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL) X ON X.ID = P.%2 SET P.NUMERO = :dernier + X.RANG "
                                   "WHERE P.NUMERO <> :dernier + X.RANG")
                        .arg(table, cle),
                    {{N("r"), regie_.VAVUV_ID}, {N("dernier"), static_cast<long long>(dernier)}});
            continue;
        }
        // The provisional numbers step aside first (each to its opposite), so that no final number
        // meets a provisional one still in place under the cash office's unique key, whatever gaps
        // the provisional numbers left.
        db::NamedValues v{{N("r"), regie_.VAVUV_ID}};
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE %1 SET NUMERO = -ABS(NUMERO) - 1 WHERE VAVUV_ID = :r AND %2 IN (%3)")
                    .arg(table, cle, db::BoundList(N("id"), ids, v)),
                v);
        // Then each takes the last validated number plus its rank, in their provisional order (now
        // the reverse of their stepped-aside numbers).
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE %1 P JOIN (SELECT %2 AS ID, ROW_NUMBER() OVER (ORDER BY NUMERO DESC, %2) AS RANG FROM %1 "
                               "WHERE VAVUV_ID = :r AND NUMERO < 0) X ON X.ID = P.%2 SET P.NUMERO = :dernier + X.RANG")
                    .arg(table, cle),
                {{N("r"), regie_.VAVUV_ID}, {N("dernier"), static_cast<long long>(dernier)}});
    }
}

void TdmAssistantValiJournee::GenererEcritures() {
    auto& c = dm_.MyConnection();
    const db::NamedValues r{{N("r"), regie_.VAVUV_ID}};

    // List A: the receipts' and expenses' lines, read under lock and summed per operation, means
    // account, nature account and nature; each document line kept with its operation and nature.
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>, LignePiece> pieces;
    std::vector<LigneDocument> documents[2];
    const QString lecture[] = {
        QStringLiteral("SELECT P.OPERATION_VAVUV_ID, M.VAVUV_COMPTE_ID, N.VAVUV_COMPTE_ID, L.NATURE_RECETTE_VAVUV_ID, L.MONTANT, "
                       "L.LIGNE_RECETTE_VAVUV_ID "
                       "FROM RECETTES_REGIES P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = P.OPERATION_VAVUV_ID "
                       "JOIN LIGNES_RECETTES_REGIES L ON L.RECETTE_VAVUV_ID = P.RECETTE_REGIE_ID "
                       "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = P.MOYEN_REGLEMENT_VAVUV_ID "
                       "JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = L.NATURE_RECETTE_VAVUV_ID "
                       "WHERE O.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL LOCK IN SHARE MODE"),
        QStringLiteral("SELECT P.OPERATION_VAVUV_ID, M.VAVUV_COMPTE_ID, N.VAVUV_COMPTE_ID, L.NATURE_DEPENSE_VAVUV_ID, L.MONTANT, "
                       "L.LIGNE_DEPENSE_VAVUV_ID "
                       "FROM DEPENSES_REGIES P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = P.OPERATION_VAVUV_ID "
                       "JOIN LIGNES_DEPENSES_REGIES L ON L.DEPENSE_VAVUV_ID = P.DEPENSE_VAVUV_ID "
                       "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = P.MOYEN_REGLEMENT_VAVUV_ID "
                       "JOIN NATURES_DEPENSES_REGIES N ON N.NATURE_DEPENSE_VAVUV_ID = L.NATURE_DEPENSE_VAVUV_ID "
                       "WHERE O.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL LOCK IN SHARE MODE")};
    for (int genre = 0; genre < 2; ++genre) {
        auto q = db::OpenStatement(c, lecture[genre], r);
        for (q->First(); !q->Eof(); q->Next()) {
            LignePiece l;
            l.operation = q->Fields(0).AsLargeInt();
            l.compteMoyen = q->Fields(1).IsNull() ? 0 : q->Fields(1).AsLargeInt();
            l.compteNature = q->Fields(2).AsLargeInt();
            l.nature = q->Fields(3).AsLargeInt();
            l.genre = genre;
            auto [it, neuf] = pieces.try_emplace({l.operation, l.compteNature, l.nature, l.compteMoyen}, l);
            if (!neuf) it->second.montant += q->Fields(4).AsCurrency();
            else it->second.montant = q->Fields(4).AsCurrency();
            documents[genre].push_back({q->Fields(5).AsLargeInt(), l.operation, l.nature});
        }
    }
    std::vector<LignePiece> a;
    for (auto& [cle, l] : pieces) a.push_back(l);  // by operation, then nature account, then nature

    // List B: the other operations' lines with their group and reference.
    std::vector<LigneAutre> b;
    {
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT T.GROUPE_OPERATION_VAVUV_REF_ID, A.OPERATION_VAVUV_ID, COALESCE(L.VAVUV_COMPTE_ID, 0), "
                           "COALESCE(M.VAVUV_COMPTE_ID, 0), L.MONTANT_CREDIT, L.MONTANT_DEBIT, G.CPT_COMMUN, R.NUMERO_C, "
                           "R.NUMERO_D, L.LIGNE_AUTRE_OPERATION_ID, L.MOYEN_REGLEMENT_VAVUV_ID IS NOT NULL "
                           "FROM LIGNES_AUTRES_OPERATIONS L JOIN AUTRES_OPERATIONS_REGIES A ON A.AUTRE_OPERATION_VAVUV_ID = "
                           "L.AUTRE_OPERATION_VAVUV_ID JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID "
                           "JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                           "JOIN GROUPES_OPERATIONS_REGIES_REF G ON G.GROUPE_OPERATION_VAVUV_REF_ID = T.GROUPE_OPERATION_VAVUV_REF_ID "
                           "JOIN OPERATIONS_REGIES_REFERENCES R ON R.OPERATION_VAVUV_REFERENCE_ID = T.OPERATION_VAVUV_REFERENCE_ID "
                           "LEFT JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = L.MOYEN_REGLEMENT_VAVUV_ID "
                           "WHERE O.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL "
                           "ORDER BY T.GROUPE_OPERATION_VAVUV_REF_ID, A.OPERATION_VAVUV_ID, L.LIGNE_AUTRE_OPERATION_ID "
                           "LOCK IN SHARE MODE"),
            r);
        for (q->First(); !q->Eof(); q->Next()) {
            LigneAutre l;
            l.groupe = static_cast<int>(q->Fields(0).AsInteger());
            l.operation = q->Fields(1).AsLargeInt();
            l.compteLigne = q->Fields(2).AsLargeInt();
            l.compteMoyen = q->Fields(3).AsLargeInt();
            l.credit = q->Fields(4).AsCurrency();
            l.debit = q->Fields(5).AsCurrency();
            l.commun = q->Fields(6).AsString().trimmed();
            l.numeroC = q->Fields(7).AsString().trimmed();
            l.numeroD = q->Fields(8).AsString().trimmed();
            l.ligne = q->Fields(9).AsLargeInt();
            l.avecMoyen = q->Fields(10).AsInteger() != 0;
            b.push_back(l);
        }
    }

    // The entries and their lines are built whole before anything is written; their ids are
    // places in one block of identifiers drawn afterwards, taken in the order they are made (an
    // entry before its lines), so that they grow in that order.
    struct Ecriture {
        std::int64_t id = 0, operation = 0;
    };
    std::vector<Ecriture> ecritures;
    std::vector<TLigneEcriture> lignes;
    std::int64_t places = 0;
    // The entry line each document line goes with: per operation and nature for receipts and
    // expenses, per line for the other operations (the last one given counts).
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> liensPieces[2];
    std::map<std::int64_t, std::int64_t> liensAutres;

    const auto nouvelleEcriture = [&](std::int64_t operation) {
        ecritures.push_back({places++, operation});
        return ecritures.back().id;
    };
    const auto ligne = [&](std::int64_t ecriture, std::int64_t compte, const QString& ref) -> TLigneEcriture& {
        TLigneEcriture l;
        l.ligneId = places++;
        l.ecritureId = ecriture;
        l.compteId = compte;
        l.reference = ref;
        lignes.push_back(l);
        return lignes.back();
    };

    // A receipt: per nature account, debit lines on the means account, then the credit line on the
    // nature account. An expense: the debit line on the nature account first, then the credit lines
    // on the means account.
    auto piece = [&](std::size_t& i) {
        const std::int64_t op = a[i].operation;
        const bool recette = a[i].genre == 0;
        const QString ref = recette ? QStringLiteral("Recettes") : QStringLiteral("Dépenses");
        while (i < a.size() && a[i].operation == op) {
            const std::int64_t compteNature = a[i].compteNature;
            const std::int64_t ecriture = nouvelleEcriture(op);
            std::size_t total = 0;
            if (!recette) {
                total = lignes.size();
                ligne(ecriture, compteNature, ref).total = true;
            }
            Currency somme;
            for (; i < a.size() && a[i].operation == op && a[i].compteNature == compteNature; ++i) {
                if (a[i].compteMoyen == 0)
                    throw EValidationRefusee(QStringLiteral("Le moyen de règlement de l'opération %1 n'a pas de compte.").arg(op), 0);
                TLigneEcriture& l = ligne(ecriture, a[i].compteMoyen, ref);
                (recette ? l.debit : l.credit) = a[i].montant;
                somme += a[i].montant;
                liensPieces[a[i].genre][{a[i].operation, a[i].nature}] = l.ligneId;
            }
            if (recette) {
                TLigneEcriture& t = ligne(ecriture, compteNature, ref);
                t.total = true;
                t.credit = somme;
            } else {
                lignes[total].debit = somme;
            }
        }
    };

    // A group of other operations: one entry, its common account on the side the group names.
    auto groupe = [&](std::size_t& i) {
        const std::size_t debut = i;
        const int g = b[i].groupe;
        while (i < b.size() && b[i].groupe == g) ++i;
        const LigneAutre& premiere = b[debut];
        const LigneAutre& derniere = b[i - 1];
        const QString ref = QStringLiteral("Op. diverses");
        const bool communDebit = premiere.commun == QLatin1String("D");
        // A group that names no side, or whose common account the cash office lacks, cannot make a
        // balanced entry: the validation stops and says which group.
        if (!communDebit && premiere.commun != QLatin1String("C"))
            throw EValidationRefusee(QStringLiteral("Le groupe d'opérations %1 n'indique pas le sens de son compte commun : la "
                                                    "journée ne peut pas être validée.")
                                         .arg(g),
                                     0);
        const QString numero = communDebit ? premiere.numeroD : premiere.numeroC;
        bool ok = false;
        const int n = numero.toInt(&ok);
        const std::int64_t commun = ok ? CompteDeNumero(n) : 0;
        if (commun == 0)
            throw EValidationRefusee(QStringLiteral("Le compte %1, compte commun du groupe d'opérations %2, n'existe pas pour la "
                                                    "régie : la journée ne peut pas être validée.")
                                         .arg(numero.isEmpty() ? QStringLiteral("(aucun)") : numero)
                                         .arg(g),
                                     0);
        const std::int64_t ecriture = nouvelleEcriture(premiere.operation);
        const std::size_t premiereLigne = lignes.size();
        Currency somme;
        if (communDebit) {
            ligne(ecriture, commun, ref).total = true;
            if (premiere.avecMoyen) liensAutres[premiere.ligne] = lignes.back().ligneId;
            for (std::size_t k = debut; k < i; ++k) {
                if (b[k].credit == Currency()) continue;
                TLigneEcriture& l = ligne(ecriture, b[k].compte(), ref);
                l.credit = b[k].credit;
                somme += b[k].credit;
                liensAutres[b[k].ligne] = l.ligneId;
            }
            lignes[premiereLigne].debit = somme;
        } else {
            for (std::size_t k = debut; k < i; ++k) {
                if (b[k].debit == Currency()) continue;
                TLigneEcriture& l = ligne(ecriture, b[k].compte(), ref);
                l.debit = b[k].debit;
                somme += b[k].debit;
                liensAutres[b[k].ligne] = l.ligneId;
            }
            TLigneEcriture& t = ligne(ecriture, commun, ref);
            t.total = true;
            t.credit = somme;
            if (derniere.avecMoyen && derniere.debit == Currency()) liensAutres[derniere.ligne] = t.ligneId;
        }
    };

    std::size_t ia = 0, ib = 0;
    while (ia < a.size() || ib < b.size()) {
        if (ib < b.size() && (ia >= a.size() || b[ib].operation < a[ia].operation)) groupe(ib);
        else piece(ia);
    }
    if (ecritures.empty()) return;

    const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, static_cast<int>(places));
    const auto id = [&](std::int64_t place) { return static_cast<long long>(ids[static_cast<std::size_t>(place)]); };
    // The entries are numbered on from the cash office's last one, by operation and then in the
    // order they were made.
    std::int64_t numero = db::ScalarInteger(
        c, QStringLiteral("SELECT COALESCE(MAX(NUMERO_ECRITURE), 0) FROM ECRITURES_REGIES WHERE VAVUV_ID = :r AND "
                          "NUMERO_ECRITURE <> -1 FOR UPDATE"),
        r);
    std::stable_sort(ecritures.begin(), ecritures.end(), [](const Ecriture& x, const Ecriture& y) { return x.operation < y.operation; });
    std::vector<db::Value> v;
    v.reserve(ecritures.size() * 5);
    for (const Ecriture& e : ecritures) {
        v.emplace_back(id(e.id));
        v.emplace_back(regie_.VAVUV_ID);
        v.emplace_back(static_cast<long long>(e.operation));
        v.emplace_back(static_cast<long long>(++numero));
        v.emplace_back(moment_);
    }
    parLots(c,
            QStringLiteral("INSERT INTO ECRITURES_REGIES (ECRITURE_VAVUV_ID, VAVUV_ID, OPERATION_VAVUV_ID, NUMERO_ECRITURE, "
                           "DATE_ECRITURE) VALUES "),
            QStringLiteral("(?, ?, ?, ?, ?)"), QStringLiteral(", "), QString(), v);

    // The lines, numbered from 1 within their entry in the order they were made.
    v.clear();
    v.reserve(lignes.size() * 7);
    std::int64_t ecriture = -1;
    int numeroLigne = 0;
    for (const TLigneEcriture& l : lignes) {
        numeroLigne = l.ecritureId == ecriture ? numeroLigne + 1 : 1;
        ecriture = l.ecritureId;
        v.emplace_back(id(l.ligneId));
        v.emplace_back(id(l.ecritureId));
        v.emplace_back(static_cast<long long>(l.compteId));
        v.emplace_back(numeroLigne);
        v.emplace_back(l.reference);
        v.emplace_back(l.debit ? db::Value(*l.debit) : db::Value());
        v.emplace_back(l.credit ? db::Value(*l.credit) : db::Value());
    }
    parLots(c,
            QStringLiteral("INSERT INTO LIGNES_ECRITURES_REGIES (LIGNE_ECRITURE_VAVUV_ID, ECRITURE_VAVUV_ID, VAVUV_COMPTE_ID, "
                           "NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) VALUES "),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"), QStringLiteral(", "), QString(), v);

    // Every document line carries the entry line made of it, by the document line's key.
    const auto lier = [&](const QString& table, const QString& cle, const std::map<std::int64_t, std::int64_t>& liens) {
        std::vector<db::Value> w;
        w.reserve(liens.size() * 2);
        for (const auto& [ligneDocument, place] : liens) {
            w.emplace_back(static_cast<long long>(ligneDocument));
            w.emplace_back(id(place));
        }
        parLots(c, QStringLiteral("UPDATE %1 L JOIN (").arg(table), QStringLiteral("SELECT CAST(? AS SIGNED) AS ID, CAST(? AS SIGNED) AS LE"),
                QStringLiteral(" UNION ALL "), QStringLiteral(") X ON X.ID = L.%1 SET L.LIGNE_ECRITURE_VAVUV_ID = X.LE").arg(cle), w);
    };
    const char* const tablesPieces[2][2] = {{"LIGNES_RECETTES_REGIES", "LIGNE_RECETTE_VAVUV_ID"},
                                            {"LIGNES_DEPENSES_REGIES", "LIGNE_DEPENSE_VAVUV_ID"}};
    for (int genre = 0; genre < 2; ++genre) {
        std::map<std::int64_t, std::int64_t> liens;
        for (const LigneDocument& d : documents[genre]) {
            const auto it = liensPieces[genre].find({d.operation, d.nature});
            if (it != liensPieces[genre].end()) liens[d.ligne] = it->second;
        }
        lier(QLatin1String(tablesPieces[genre][0]), QLatin1String(tablesPieces[genre][1]), liens);
    }
    lier(QStringLiteral("LIGNES_AUTRES_OPERATIONS"), QStringLiteral("LIGNE_AUTRE_OPERATION_ID"), liensAutres);
}

int TdmAssistantValiJournee::CreerJournee() {
    auto& c = dm_.MyConnection();
    numeroJournee_ = static_cast<int>(db::ScalarInteger(
                         c, QStringLiteral("SELECT COALESCE(MAX(NUMERO_JOURNEE), 0) FROM JOURNEES WHERE VAVUV_ID = :r FOR UPDATE"),
                         {{N("r"), regie_.VAVUV_ID}})) +
                     1;
    journeeId_ = dm_.GetNewId();
    if (!moment_.isValid()) moment_ = QDateTime(ctx_.dateTravail, QTime::currentTime());
    db::Run(c,
            QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, DATE_JOURNEE, NUMERO_JOURNEE, VAVUV_ID, PERIODE_AVANCE_ID, "
                           "PERIODE_RECETTE_ID, JD_EDITE) VALUES (:id, :date, :n, :r, NULL, NULL, 'O')"),
            {{N("id"), static_cast<long long>(journeeId_)},
             {N("date"), moment_},
             {N("n"), numeroJournee_},
             {N("r"), regie_.VAVUV_ID}});
    db::Run(c, QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = :j WHERE VAVUV_ID = :r AND JOURNEE_ID IS NULL"),
            {{N("j"), static_cast<long long>(journeeId_)}, {N("r"), regie_.VAVUV_ID}});
    return numeroJournee_;
}

void TdmAssistantValiJournee::MarquerJourneeSansJournal(int numeroJournee) {
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE JOURNEES SET JD_EDITE = 'N' WHERE NUMERO_JOURNEE = :n AND VAVUV_ID = :r"),
            {{N("n"), numeroJournee}, {N("r"), regie_.VAVUV_ID}});
}

bool TdmAssistantValiJournee::PeriodiciteRespectee(Cote cote) {
    auto& c = dm_.MyConnection();
    const bool avances = cote == Cote::Avances;
    const QString lettre(QChar(static_cast<char>(cote)));
    if (!db::Exists(c,
                    QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES O JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = "
                                   "O.OPERATION_VAVUV_ID JOIN GROUPES_OPERATIONS_REGIES_REF G ON G.GROUPE_OPERATION_VAVUV_REF_ID = "
                                   "T.GROUPE_OPERATION_VAVUV_REF_ID WHERE O.JOURNEE_ID = :j AND G.ENC_DEC_INT = :s"),
                    {{N("j"), static_cast<long long>(journeeId_)}, {N("s"), lettre}}))
        return true;
    auto premier = db::OpenStatement(
        c,
        QStringLiteral("SELECT J.DATE_JOURNEE FROM JOURNEES J WHERE J.VAVUV_ID = :r AND J.%1 IS NULL AND EXISTS (SELECT 1 FROM "
                       "%2 P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = P.OPERATION_VAVUV_ID WHERE O.JOURNEE_ID = "
                       "J.JOURNEE_ID) ORDER BY J.NUMERO_JOURNEE LIMIT 1")
            .arg(avances ? QStringLiteral("PERIODE_AVANCE_ID") : QStringLiteral("PERIODE_RECETTE_ID"),
                 avances ? QStringLiteral("DEPENSES_REGIES") : QStringLiteral("RECETTES_REGIES")),
        {{N("r"), regie_.VAVUV_ID}});
    if (premier->IsEmpty()) return true;
    const QDate f = premier->Fields(0).AsDateTime().date();
    // The side's period runs from its last closing (its reception before the first one).
    const posting::TPeriodeCote p = LirePeriode(avances ? posting::CoteSaisie::Avances : posting::CoteSaisie::Recettes);
    if (!p.existe) return true;
    const QDate fin = p.Prochaine();
    const QDate reference = fin.isValid() && f < fin ? fin : f.addDays(p.periodicite);
    return reference > ctx_.dateTravail;
}

void TdmAssistantValiJournee::MarquerPeriodeDepassee(Cote cote) {
    db::Run(dm_.MyConnection(),
            cote == Cote::Avances ? QStringLiteral("UPDATE REGIES_AVANCES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = :r")
                                  : QStringLiteral("UPDATE REGIES_RECETTES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = :r"),
            {{N("r"), regie_.VAVUV_ID}});
}

TIssueValidation TdmAssistantValiJournee::Terminer() {
    return Ecrire(QStringLiteral("TfrmAssistantValiJournee.Executer"), [&]() -> TIssueValidation {
        if (!transaction_) throw EQorError(QStringLiteral("La validation de journée n'a pas été préparée."));
        TIssueValidation issue;
        try {
            if (!PeriodiciteRespectee(Cote::Avances)) {
                issue.avancesDepassees = true;
                MarquerPeriodeDepassee(Cote::Avances);
            }
            if (!PeriodiciteRespectee(Cote::Recettes)) {
                issue.recettesDepassees = true;
                MarquerPeriodeDepassee(Cote::Recettes);
            }
            transaction_->Commit();
        } catch (...) {
            transaction_.reset();
            throw;
        }
        transaction_.reset();
        // The wizard logs the validation done (610) once it has shown it.
        return issue;
    });
}

void TdmAssistantValiJournee::Abandonner() {
    transaction_.reset();
    journeeId_ = 0;
    numeroJournee_ = 0;
}

}  // namespace qor::vavuv::closing
