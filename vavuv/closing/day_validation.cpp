#include "vavuv/closing/day_validation.h"

#include <QDateTime>
#include <algorithm>
#include <map>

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
            NumeroterEcritures();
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
            QStringLiteral("SELECT P.%2 FROM %1 P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = P.OPERATION_VAVUV_ID "
                           "WHERE P.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL ORDER BY P.NUMERO, P.%2 FOR UPDATE")
                .arg(table, cle),
            {{N("r"), regie_.VAVUV_ID}});
        if (attente->IsEmpty()) continue;
        const std::int64_t dernier = db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(MAX(P.NUMERO), 0) FROM %1 P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "P.OPERATION_VAVUV_ID WHERE P.VAVUV_ID = :r AND O.JOURNEE_ID IS NOT NULL LOCK IN SHARE MODE")
                .arg(table),
            {{N("r"), regie_.VAVUV_ID}});
        std::vector<std::int64_t> ids;
        for (attente->First(); !attente->Eof(); attente->Next()) ids.push_back(attente->Fields(0).AsLargeInt());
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

std::int64_t TdmAssistantValiJournee::nouvelleEcriture(std::int64_t operation) {
    const std::int64_t id = dm_.GetNewId();
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO ECRITURES_REGIES (ECRITURE_VAVUV_ID, VAVUV_ID, OPERATION_VAVUV_ID, NUMERO_ECRITURE, "
                           "DATE_ECRITURE) VALUES (:id, :r, :op, -1, :date)"),
            {{N("id"), static_cast<long long>(id)},
             {N("r"), regie_.VAVUV_ID},
             {N("op"), static_cast<long long>(operation)},
             {N("date"), moment_}});
    return id;
}

void TdmAssistantValiJournee::inserer(std::vector<TLigneEcriture>& lignes) {
    // The entry's lines in one statement, numbered in their order.
    QStringList valeurs;
    db::NamedValues v;
    int numero = 0;
    for (const TLigneEcriture& l : lignes) {
        const QString k = QString::number(numero++);
        valeurs << QStringLiteral("(:id%1, :e%1, :c%1, %2, :ref%1, :d%1, :cr%1)").arg(k).arg(numero);
        v.push_back({N("id") + k, static_cast<long long>(l.ligneId)});
        v.push_back({N("e") + k, static_cast<long long>(l.ecritureId)});
        v.push_back({N("c") + k, static_cast<long long>(l.compteId)});
        v.push_back({N("ref") + k, l.reference});
        v.push_back({N("d") + k, l.debit ? db::Value(*l.debit) : db::Value()});
        v.push_back({N("cr") + k, l.credit ? db::Value(*l.credit) : db::Value()});
    }
    if (!valeurs.isEmpty())
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO LIGNES_ECRITURES_REGIES (LIGNE_ECRITURE_VAVUV_ID, ECRITURE_VAVUV_ID, VAVUV_COMPTE_ID, "
                               "NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) VALUES ") +
                    valeurs.join(QStringLiteral(", ")),
                v);
    lignes.clear();
}

void TdmAssistantValiJournee::GenererEcritures() {
    auto& c = dm_.MyConnection();
    const db::NamedValues r{{N("r"), regie_.VAVUV_ID}};

    // List A: the receipts' and expenses' lines, read under lock and summed per operation, means
    // account, nature account and nature.
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>, LignePiece> pieces;
    const QString lecture[] = {
        QStringLiteral("SELECT P.OPERATION_VAVUV_ID, M.VAVUV_COMPTE_ID, N.VAVUV_COMPTE_ID, L.NATURE_RECETTE_VAVUV_ID, L.MONTANT "
                       "FROM RECETTES_REGIES P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = P.OPERATION_VAVUV_ID "
                       "JOIN LIGNES_RECETTES_REGIES L ON L.RECETTE_VAVUV_ID = P.RECETTE_REGIE_ID "
                       "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = P.MOYEN_REGLEMENT_VAVUV_ID "
                       "JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = L.NATURE_RECETTE_VAVUV_ID "
                       "WHERE O.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL LOCK IN SHARE MODE"),
        QStringLiteral("SELECT P.OPERATION_VAVUV_ID, M.VAVUV_COMPTE_ID, N.VAVUV_COMPTE_ID, L.NATURE_DEPENSE_VAVUV_ID, L.MONTANT "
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

    auto lierPiece = [&](const LignePiece& p, std::int64_t ligneEcriture) {
        if (p.genre == 0)
            db::Run(c,
                    QStringLiteral("UPDATE LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES P ON P.RECETTE_REGIE_ID = "
                                   "L.RECETTE_VAVUV_ID SET L.LIGNE_ECRITURE_VAVUV_ID = :le WHERE P.OPERATION_VAVUV_ID = :op "
                                   "AND L.NATURE_RECETTE_VAVUV_ID = :nat"),
                    {{N("le"), static_cast<long long>(ligneEcriture)},
                     {N("op"), static_cast<long long>(p.operation)},
                     {N("nat"), static_cast<long long>(p.nature)}});
        else
            db::Run(c,
                    QStringLiteral("UPDATE LIGNES_DEPENSES_REGIES L JOIN DEPENSES_REGIES P ON P.DEPENSE_VAVUV_ID = "
                                   "L.DEPENSE_VAVUV_ID SET L.LIGNE_ECRITURE_VAVUV_ID = :le WHERE P.OPERATION_VAVUV_ID = :op "
                                   "AND L.NATURE_DEPENSE_VAVUV_ID = :nat"),
                    {{N("le"), static_cast<long long>(ligneEcriture)},
                     {N("op"), static_cast<long long>(p.operation)},
                     {N("nat"), static_cast<long long>(p.nature)}});
    };
    auto lierAutre = [&](std::int64_t ligneAutre, std::int64_t ligneEcriture) {
        db::Run(c, QStringLiteral("UPDATE LIGNES_AUTRES_OPERATIONS SET LIGNE_ECRITURE_VAVUV_ID = :le WHERE LIGNE_AUTRE_OPERATION_ID = :id"),
                {{N("le"), static_cast<long long>(ligneEcriture)}, {N("id"), static_cast<long long>(ligneAutre)}});
    };

    std::vector<TLigneEcriture> lignes;
    auto ligne = [&](std::int64_t ecriture, std::int64_t compte, const QString& ref) -> TLigneEcriture& {
        TLigneEcriture l;
        l.ligneId = dm_.GetNewId();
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
                lierPiece(a[i], l.ligneId);
            }
            if (recette) {
                TLigneEcriture& t = ligne(ecriture, compteNature, ref);
                t.total = true;
                t.credit = somme;
            } else {
                lignes[total].debit = somme;
            }
            inserer(lignes);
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
        Currency somme;
        if (communDebit) {
            ligne(ecriture, commun, ref).total = true;
            const std::int64_t ligneCommune = lignes.back().ligneId;
            if (premiere.avecMoyen) lierAutre(premiere.ligne, ligneCommune);
            for (std::size_t k = debut; k < i; ++k) {
                if (b[k].credit == Currency()) continue;
                TLigneEcriture& l = ligne(ecriture, b[k].compte(), ref);
                l.credit = b[k].credit;
                somme += b[k].credit;
                lierAutre(b[k].ligne, l.ligneId);
            }
            lignes.front().debit = somme;
        } else {
            for (std::size_t k = debut; k < i; ++k) {
                if (b[k].debit == Currency()) continue;
                TLigneEcriture& l = ligne(ecriture, b[k].compte(), ref);
                l.debit = b[k].debit;
                somme += b[k].debit;
                lierAutre(b[k].ligne, l.ligneId);
            }
            TLigneEcriture& t = ligne(ecriture, commun, ref);
            t.total = true;
            t.credit = somme;
            if (derniere.avecMoyen && derniere.debit == Currency()) lierAutre(derniere.ligne, t.ligneId);
        }
        inserer(lignes);
    };

    std::size_t ia = 0, ib = 0;
    while (ia < a.size() || ib < b.size()) {
        if (ib < b.size() && (ia >= a.size() || b[ib].operation < a[ia].operation)) groupe(ib);
        else piece(ia);
    }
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

void TdmAssistantValiJournee::NumeroterEcritures() {
    auto& c = dm_.MyConnection();
    const db::NamedValues r{{N("r"), regie_.VAVUV_ID}};
    std::int64_t numero = db::ScalarInteger(
        c, QStringLiteral("SELECT COALESCE(MAX(NUMERO_ECRITURE), 0) FROM ECRITURES_REGIES WHERE VAVUV_ID = :r AND "
                          "NUMERO_ECRITURE <> -1 FOR UPDATE"),
        r);
    db::Run(c,
            QStringLiteral("UPDATE ECRITURES_REGIES E JOIN (SELECT ECRITURE_VAVUV_ID AS ID, ROW_NUMBER() OVER (ORDER BY "
                           "OPERATION_VAVUV_ID, ECRITURE_VAVUV_ID) AS RANG FROM ECRITURES_REGIES WHERE VAVUV_ID = :r AND "
                           "NUMERO_ECRITURE = -1) X ON X.ID = E.ECRITURE_VAVUV_ID SET E.NUMERO_ECRITURE = :dernier + X.RANG"),
            {{N("r"), regie_.VAVUV_ID}, {N("dernier"), static_cast<long long>(numero)}});
}

void TdmAssistantValiJournee::MarquerJourneeSansJournal(int numeroJournee) {
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE JOURNEES SET JD_EDITE = 'N' WHERE NUMERO_JOURNEE = :n AND VAVUV_ID = :r"),
            {{N("n"), numeroJournee}, {N("r"), regie_.VAVUV_ID}});
}

QDate TdmAssistantValiJournee::dateDernierePeriode(Cote cote) {
    // The end of period is not recorded yet: the last period of a side is the side's reception (none
    // for a side the cash office has not received).
    auto q = db::OpenStatement(dm_.MyConnection(),
                               cote == Cote::Avances ? QStringLiteral("SELECT DATE_RECEPTION FROM REGIES_AVANCES WHERE VAVUV_ID = :r")
                                                     : QStringLiteral("SELECT DATE_RECEPTION FROM REGIES_RECETTES WHERE VAVUV_ID = :r"),
                               {{N("r"), regie_.VAVUV_ID}});
    return q->IsEmpty() || q->Fields(0).IsNull() ? QDate() : q->Fields(0).AsDate();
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
    const QDate s = dateDernierePeriode(cote);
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
    auto p = db::OpenStatement(c,
                               avances ? QStringLiteral("SELECT PERIODICITE_AVANCE FROM REGIES_AVANCES WHERE VAVUV_ID = :r")
                                       : QStringLiteral("SELECT PERIODICITE_RECETTES FROM REGIES_RECETTES WHERE VAVUV_ID = :r"),
                               {{N("r"), regie_.VAVUV_ID}});
    if (p->IsEmpty()) return true;
    const int jours = static_cast<int>(p->Fields(0).AsInteger());
    const QDate reference = s.isValid() && f < s.addDays(jours) ? s.addDays(jours) : f.addDays(jours);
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
        dm_.GetLog(610, dm_.GetMessageTexte(610), QStringLiteral("TfrmAssistantValiJournee.Executer"));
        return issue;
    });
}

void TdmAssistantValiJournee::Abandonner() {
    transaction_.reset();
    journeeId_ = 0;
    numeroJournee_ = 0;
}

}  // namespace qor::vavuv::closing
