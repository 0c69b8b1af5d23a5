// The cheque slips' parameters. Every value is bound; the agency row is locked first so that two
// saves follow each other.
#include "ledrin/receipts/slips/slip_settings.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/receipts/slips/cheque_slips.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::slips {

namespace {
// Loads, checks and saves the limits and accounts of the four slip kinds, each kept as a row found
// by its kind and deposit account. The deposit account is never part of the caller's input for
// "BANC", "CARTE" and "CCP": it is looked up anew on loading and on saving, and only the Farpi one
// comes with the input. Saving runs the same static check a caller can run beforehand, then locks,
// writes kind by kind and commits last. An id of 0 stands throughout for "no account".
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }
}  // namespace

// The session context is copied, so later changes to the caller's object go unseen; the data
// module is held by reference and must outlive this object.
TdmParametresBordereaux::TdmParametresBordereaux(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// MAX without GROUP BY yields one row even when nothing matches, so a missing establishment and a
// NULL account both come back as 0.
std::int64_t TdmParametresBordereaux::depotTresor() {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT COALESCE(MAX(COMPTE_DEPOT_ID), 0) FROM ETABLISSEMENTS "
                                            "WHERE ETABLISSEMENT_ID = :e"),
                             {{QStringLiteral("e"), ctx_.etablissementId}});
}

std::int64_t TdmParametresBordereaux::depotCCP() {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT COALESCE(MAX(CCP_ID), 0) FROM AGENCES WHERE AGENCE_ID = :a"),
                             {{QStringLiteral("a"), ctx_.agence}});
}

// An inactive result means there is no row. Should several rows share the kind and deposit, the
// lowest id wins, so that repeated loads agree.
ParametreBordereau TdmParametresBordereaux::lire(const QString& type, std::int64_t depot) {
    ParametreBordereau r;
    // Without a deposit account the kind cannot have a row, so the query is spared; Charger relies
    // on this when an account id is 0.
    if (depot <= 0) return r;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COMPTE_CG_ID, NB_CHEQUES_MAX FROM BORDEREAUX_CHEQUES "
                                              "WHERE TYPE_BORDEREAU = :t AND COMPTE_DEPOT_ID = :d "
                                              "ORDER BY BORDEREAU_CHEQUE_ID LIMIT 1"),
                               {{QStringLiteral("t"), type}, {QStringLiteral("d"), I(depot)}});
    if (q->IsEmpty()) return r;
    r.actif = true;
    r.compteCgId = q->Fields(0).IsNull() ? 0 : q->Fields(0).AsLargeInt();
    // A NULL limit loads as 0, which Controler refuses for an active kind, so the user has to
    // enter one before saving.
    r.nbMax = q->Fields(1).IsNull() ? 0 : static_cast<int>(q->Fields(1).AsInteger());
    return r;
}

ParametresBordereaux TdmParametresBordereaux::Charger() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    ParametresBordereaux p;
    const std::int64_t tresor = depotTresor();
    p.tresor = lire(QStringLiteral("BANC"), tresor);
    p.carte = lire(QStringLiteral("CARTE"), tresor);
    p.ccp = lire(QStringLiteral("CCP"), depotCCP());
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT UPPER(TRIM(FARPI)), COALESCE(FARPI_ID, 0) FROM AGENCES "
                                              "WHERE AGENCE_ID = :a"),
                               {{QStringLiteral("a"), ctx_.agence}});
    if (!q->IsEmpty()) {
        p.supportFarpi = q->Fields(0).AsString() == QLatin1String("O");
        p.compteFarpiId = q->Fields(1).AsLargeInt();
    }
    // Read whatever FARPI says: with 'N' and an account still set, the row is loaded as active
    // although supportFarpi is false. Controler then ignores it.
    p.farpi = lire(QStringLiteral("FARPI"), p.compteFarpiId);
    return p;
}

std::vector<std::pair<std::int64_t, QString>> TdmParametresBordereaux::ComptesPaiement() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COMPTE_CG_ID, NUMERO FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e "
                                              "AND NUMERO LIKE '5%' ORDER BY NUMERO"),
                               {{QStringLiteral("e"), ctx_.etablissementId}});
    std::vector<std::pair<std::int64_t, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed());
    return r;
}

std::vector<std::pair<std::int64_t, QString>> TdmParametresBordereaux::ComptesDepot() {
    // A blank IBAN is turned into NULL so that the RIB takes its place; an account with neither is
    // still listed, with an empty text. Enregistrer applies the same owner condition to the Farpi
    // account.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COMPTE_DEPOT_ID, COALESCE(NULLIF(TRIM(IBAN), ''), TRIM(RIB), '') "
                                              "FROM COMPTES_DEPOTS WHERE ETABLISSEMENT_ID = :a ORDER BY COMPTE_DEPOT_ID"),
                               {{QStringLiteral("a"), ctx_.agence}});
    std::vector<std::pair<std::int64_t, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsString());
    return r;
}

// Works on the input alone, without the database, so the existence of the deposit accounts is left
// to Enregistrer. The order of the tests decides which refusal is shown when several apply.
std::optional<RefusBordereaux> TdmParametresBordereaux::Controler(const ParametresBordereaux& p) {
    using C = ChampBordereau;
    struct Regle {
        const ParametreBordereau& b;
        const char *compte, *nb;
        C champCompte, champNb;
        int plafond;
    };
    // The ceiling differs by kind: a limit of 201 is refused for the treasury slips (200) but
    // accepted for cards and CCP (10000).
    const Regle regles[] = {
        {p.ccp, "Vous devez renseigner le compte CCP correspondant. ",
         "Le nombre maximum de chèques par bordereau CCP doit être saisi", C::CompteCCP, C::NbCCP, kNbMaxAutres},
        {p.tresor, "Vous devez renseigner le compte Trésor correspondant. ",
         "Le nombre maximum de chèques par bordereau Trésor doit être saisi", C::CompteTresor, C::NbTresor,
         kNbMaxTresor},
        {p.carte, "Vous devez renseigner le compte Carte correspondant. ",
         "Le nombre maximum par bordereau Carte Bancaire doit être saisi", C::CompteCarte, C::NbCarte, kNbMaxAutres},
    };
    for (const Regle& r : regles) {
        // An unticked kind may carry any leftover account or limit, since saving deletes its row.
        if (!r.b.actif) continue;
        if (r.b.compteCgId <= 0) return RefusBordereaux{QString::fromUtf8(r.compte), r.champCompte};
        if (r.b.nbMax <= 0 || r.b.nbMax > r.plafond) return RefusBordereaux{QString::fromUtf8(r.nb), r.champNb};
    }
    // One payment account goes on one kind of slip only.
    const QString differents = QStringLiteral("Vous devez saisir des comptes de bordereaux chèques différents");
    // Both kinds must be active: two unticked ones usually both hold account 0 and would otherwise
    // count as a clash.
    auto meme = [](const ParametreBordereau& a, const ParametreBordereau& b) {
        return a.actif && b.actif && a.compteCgId == b.compteCgId;
    };
    if (meme(p.carte, p.ccp) || meme(p.carte, p.tresor)) return RefusBordereaux{differents, C::CompteCarte};
    if (meme(p.ccp, p.tresor)) return RefusBordereaux{differents, C::CompteCCP};
    if (p.supportFarpi) {
        const QString farpi = QStringLiteral("Vous devez renseigner les informations du compte Farpi.");
        if (p.compteFarpiId <= 0) return RefusBordereaux{farpi, C::DepotFarpi};
        if (!p.farpi.actif || p.farpi.compteCgId <= 0) return RefusBordereaux{farpi, C::CompteFarpi};
        if (p.farpi.nbMax <= 0 || p.farpi.nbMax > kNbMaxAutres) return RefusBordereaux{farpi, C::NbFarpi};
        if (meme(p.farpi, p.tresor) || meme(p.farpi, p.carte) || meme(p.farpi, p.ccp))
            return RefusBordereaux{differents, C::CompteFarpi};
    }
    return std::nullopt;
}

// Expects a real deposit id and the caller's transaction. With an id of 0, lire would report no
// row and the insert branch would run.
void TdmParametresBordereaux::ecrire(const QString& type, std::int64_t depot, const ParametreBordereau& p) {
    const db::NamedValues cle{{QStringLiteral("t"), type}, {QStringLiteral("d"), I(depot)}};
    if (!p.actif) {
        db::Run(dm_.MyConnection(),
                QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = :t AND COMPTE_DEPOT_ID = :d"), cle);
        return;
    }
    db::NamedValues v = cle;
    v.push_back({QStringLiteral("c"), I(p.compteCgId)});
    v.push_back({QStringLiteral("n"), p.nbMax});
    // The row is looked up first so that an existing one keeps its id; a new id is drawn only for
    // an insert.
    if (lire(type, depot).actif) {
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET COMPTE_CG_ID = :c, NB_CHEQUES_MAX = :n "
                               "WHERE TYPE_BORDEREAU = :t AND COMPTE_DEPOT_ID = :d"),
                v);
    } else {
        v.push_back({QStringLiteral("id"), I(dm_.GetNewId())});
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_CG_ID, TYPE_BORDEREAU, "
                               "NB_CHEQUES_MAX, COMPTE_DEPOT_ID) VALUES (:id, :c, :t, :n, :d)"),
                v);
    }
}

void TdmParametresBordereaux::Enregistrer(const ParametresBordereaux& p) {
    // Checked before the transaction opens, so refused input takes no lock. Only the text travels
    // in the exception; a caller wanting the field to focus calls Controler itself.
    if (auto refus = Controler(p)) throw EBordereau(refus->message);
    TransactionGuard trans(dm_);
    const db::NamedValues agence{{QStringLiteral("a"), ctx_.agence}};
    auto verrou = db::OpenStatement(
        dm_.MyConnection(), QStringLiteral("SELECT COALESCE(FARPI_ID, 0) FROM AGENCES WHERE AGENCE_ID = :a FOR UPDATE"),
        agence);
    if (verrou->IsEmpty()) throw EBordereau(QStringLiteral("L'agence comptable %1 est introuvable.").arg(ctx_.agence));
    // Must be read before the final UPDATE overwrites it. Going from Farpi account 991 to 992,
    // this 991 is what finds the old "FARPI" row to delete, before the one under 992 is written.
    const std::int64_t ancienFarpi = verrou->Fields(0).AsLargeInt();
    const std::int64_t tresor = depotTresor();
    const QString rib = QStringLiteral("Le R.I.B. doit être renseigné dans les paramètres de l'agence comptable.");
    // A missing treasury account matters only if a kind needs it; with both unticked the save goes
    // on and there is nothing to delete.
    if ((p.tresor.actif || p.carte.actif) && tresor <= 0) throw EBordereau(rib);
    if (tresor > 0) {
        ecrire(QStringLiteral("BANC"), tresor, p.tresor);
        ecrire(QStringLiteral("CARTE"), tresor, p.carte);
    }
    const std::int64_t ccp = depotCCP();
    if (p.ccp.actif && ccp <= 0) throw EBordereau(rib);
    if (ccp > 0) ecrire(QStringLiteral("CCP"), ccp, p.ccp);
    // A Farpi account given up or replaced takes its slips with it.
    if (ancienFarpi > 0 && (!p.supportFarpi || ancienFarpi != p.compteFarpiId))
        ecrire(QStringLiteral("FARPI"), ancienFarpi, ParametreBordereau{});
    if (p.supportFarpi) {
        // The id comes from the input, so it must be an existing account of this agency before a
        // row is attached to it.
        if (!db::Exists(dm_.MyConnection(),
                        QStringLiteral("SELECT 1 FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :d AND ETABLISSEMENT_ID = :a"),
                        {{QStringLiteral("d"), I(p.compteFarpiId)}, {QStringLiteral("a"), ctx_.agence}}))
            throw EBordereau(QStringLiteral("Vous devez renseigner les informations du compte Farpi."));
        ecrire(QStringLiteral("FARPI"), p.compteFarpiId, p.farpi);
    }
    db::NamedValues v = agence;
    v.push_back({QStringLiteral("f"), p.supportFarpi ? QStringLiteral("O") : QStringLiteral("N")});
    // With Farpi off, the input's account id is dropped rather than stored beside 'N'.
    v.push_back({QStringLiteral("d"), p.supportFarpi ? db::Value(static_cast<long long>(p.compteFarpiId)) : db::Value()});
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE AGENCES SET FARPI = :f, FARPI_ID = :d WHERE AGENCE_ID = :a"), v);
    // Every throw above leaves before this point, so a late refusal, such as the Farpi one, does
    // not keep the "BANC" or "CCP" rows already written.
    trans.Commit();
}

}  // namespace qor::ledrin::slips
