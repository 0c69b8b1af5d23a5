// The resolution of the received entries: each is tied to the establishment's services and accounts,
// and those that cannot stand are rejected at once ("RA") with their reason. Runs inside the
// reception's transaction; missing accounts are no error: the columns stay empty and the entry waits
// for the accountant.
#include <QHash>
#include <QSet>

#include "framework/main_data_module.h"
#include "ledrin/budget_exchange/entries/entries_plans.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "ledrin/budget_exchange/entries/entry_codes.h"
#include "ledrin/budget_exchange/entries/reception_values.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_query.h"

namespace qor::ledrin::budget_exchange {

namespace {

bool parmi(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

// Reads the current row only. An empty result and a null column both give nullopt; emptiness is
// tested first so that no field is read without a row.
std::optional<std::int64_t> idOuRien(db::Query& q, int colonne = 0) {
    if (q.IsEmpty() || q.Fields(colonne).IsNull()) return std::nullopt;
    return q.Fields(colonne).AsLargeInt();
}

}  // namespace

// Makes sure the service exists for the usage drawn from the entry code and is visible to the
// accountant, creating what is lacking. A service is two rows: a reference holding its code, and
// one SERVICES row per usage pointing to it. An entry without service code is left alone.
void TdmRecepEcritures::ControleService(const QString& code, const QString& servcode, const QString& chags) {
    if (servcode.isEmpty()) return;
    const QString usage = UtilisationService(code);
    // The usage is part of the key because the same service code may have to be registered once
    // for each usage: usage D and service 12 give "D|12".
    const QString cle = usage + QLatin1Char('|') + servcode;
    // Once registered in this reception a service stays so: the next entries of it need no look-up.
    if (servicesVus_.contains(cle)) return;
    db::Connection& c = dm_.MyConnection();
    auto service = db::OpenStatement(
        c,
        QStringLiteral("SELECT s.SERVICE_ID, s.VISIBLE_COMPTABLE FROM SERVICES s JOIN SERVICES_REFERENCES r "
                       "ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID WHERE r.CODE = :c AND s.UTILISATION = :u "
                       "AND r.ETABLISSEMENT_ID = :e ORDER BY s.SERVICE_ID LIMIT 1"),
        {{QStringLiteral("c"), servcode}, {QStringLiteral("u"), usage}, {QStringLiteral("e"), ctx_.etablissementId}});
    if (!service->IsEmpty()) {
        if (service->Fields(1).AsString() != QLatin1String("O"))
            db::Run(c, QStringLiteral("UPDATE SERVICES SET VISIBLE_COMPTABLE = 'O' WHERE SERVICE_ID = :s"),
                    {{QStringLiteral("s"), service->Fields(0).AsLargeInt()}});
    } else {
        // The reference may already exist for another usage, in which case only the SERVICES row
        // is added. The default of -1 stands for "no reference found".
        std::int64_t reference = db::ScalarInteger(
            c,
            QStringLiteral("SELECT SERVICE_REFERENCE_ID FROM SERVICES_REFERENCES WHERE CODE = :c AND "
                           "ETABLISSEMENT_ID = :e ORDER BY SERVICE_REFERENCE_ID LIMIT 1"),
            {{QStringLiteral("c"), servcode}, {QStringLiteral("e"), ctx_.etablissementId}}, -1);
        if (reference < 0) {
            // The id is drawn here because the SERVICES row inserted next must carry it. The
            // service type from chags is stored only on this path; an existing reference keeps the
            // type it has.
            reference = dm_.GetNewId();
            db::Run(c,
                    QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, TYPE_SERVICE, CODE, "
                                   "PREDEFINI, ETABLISSEMENT_ID, STOCK) VALUES (:id, :t, :c, 'N', :e, 'O')"),
                    {{QStringLiteral("id"), reference},
                     {QStringLiteral("t"), Nul(chags)},
                     {QStringLiteral("c"), servcode},
                     {QStringLiteral("e"), ctx_.etablissementId}});
        }
        db::Run(c,
                QStringLiteral("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, VISIBLE_COMPTABLE) "
                               "VALUES (:id, :r, :u, 'O')"),
                {{QStringLiteral("id"), dm_.GetNewId()}, {QStringLiteral("r"), reference}, {QStringLiteral("u"), usage}});
    }
    // Noted only once the statements have gone through, so a failure above does not leave the
    // service marked as registered.
    servicesVus_ << cle;
}

// Rejects a single entry, state and reason together. A reason already present is overwritten, so
// when several checks fail the last one to run decides what is stored.
void TdmRecepEcritures::Rejeter(std::int64_t id, const QString& raison) {
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RA', REJET = :r "
                           "WHERE OPERATION_BUDGETAIRE_ID = :id"),
            {{QStringLiteral("r"), raison}, {QStringLiteral("id"), id}});
}

// Gives the account id for a number, or nullopt when the number is empty or unknown. The current
// establishment's chart is loaded whole on first need, since many entries look into it; accounts
// of another establishment are fetched one number at a time. Both are kept in plans_, so an
// account opened after its look-up is not seen while plans_ lives.
std::optional<std::int64_t> TdmRecepEcritures::compteNumero(const QString& etablissement, const QString& numero) {
    if (numero.isEmpty()) return std::nullopt;
    if (!plans_) plans_ = std::make_unique<Plans>();
    if (etablissement != ctx_.etablissementId) {
        const QString cle = etablissement + QLatin1Char('|') + numero;
        if (!plans_->autres.contains(cle)) {
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e "
                                                      "AND NUMERO = :n"),
                                       {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}});
            // The number must name exactly one account; none or several are stored as nullopt,
            // which also spares a second query for the same number.
            plans_->autres.insert(cle, q->RecordCount() == 1 ? idOuRien(*q) : std::nullopt);
        }
        return plans_->autres.value(cle);
    }
    if (!plans_->lu) {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT NUMERO, COMPTE_CG_ID, COMPTE_LIAISON FROM COMPTES_CG "
                                                  "WHERE ETABLISSEMENT_ID = :e"),
                                   {{QStringLiteral("e"), ctx_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            plans_->comptes.insert(q->Fields(0).AsString(),
                                   {q->Fields(1).AsLargeInt(), idOuRien(*q, 2)});
        // Set only after the whole chart is read: if the loop raises, the next call reads it again
        // rather than trusting half a chart.
        plans_->lu = true;
    }
    const auto it = plans_->comptes.constFind(numero);
    if (it == plans_->comptes.constEnd()) return std::nullopt;
    return it->id;
}

// Gives the link account recorded on the current establishment's account. The call to compteNumero
// is more than a check: it creates plans_ and loads the chart, so plans_->comptes may be read only
// after it succeeds. The account may exist and still have no link account, which also gives
// nullopt.
std::optional<std::int64_t> TdmRecepEcritures::liaisonNumero(const QString& numero) {
    if (!compteNumero(ctx_.etablissementId, numero)) return std::nullopt;
    return plans_->comptes.value(numero).liaison;
}

// The reference chart is common to the establishments, so the number alone is the key. Negative
// answers are kept too.
bool TdmRecepEcritures::numeroDeReference(const QString& numero) {
    if (!plans_) plans_ = std::make_unique<Plans>();
    if (!plans_->reference.contains(numero))
        plans_->reference.insert(numero, db::Exists(dm_.MyConnection(),
                                                    QStringLiteral("SELECT 1 FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = :n"),
                                                    {{QStringLiteral("n"), numero}}));
    return plans_->reference.value(numero);
}

// Finds the account through its reference account's functions. With mouvementes, only accounts
// having a row in COMPTES_MOUVEMENTES for this establishment compete; without it, its whole chart
// does. LIMIT 2 is enough to tell one from several, and DISTINCT keeps an account with three
// movements from counting as three: it gives one row and is chosen, while two different accounts
// give two rows and neither is.
std::optional<std::int64_t> TdmRecepEcritures::compteFonctionUnique(const QString& fonction, bool mouvementes) {
    // Exactly one account carries the function, or none is chosen.
    const QString sql =
        mouvementes
            ? QStringLiteral("SELECT DISTINCT c.COMPTE_CG_ID FROM COMPTES_MOUVEMENTES m "
                             "JOIN ETABLISSEMENTS et ON et.ETAB_ID = m.ETAB_ID AND et.ETABLISSEMENT_ID = :e "
                             "JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_CG_ID "
                             "JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID "
                             "WHERE f.FONCTION_ID = :f LIMIT 2")
            : QStringLiteral("SELECT DISTINCT c.COMPTE_CG_ID FROM COMPTES_CG c "
                             "JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID "
                             "WHERE c.ETABLISSEMENT_ID = :e AND f.FONCTION_ID = :f LIMIT 2");
    auto q = db::OpenStatement(dm_.MyConnection(), sql,
                               {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("f"), fonction}});
    if (q->RecordCount() != 1) return std::nullopt;
    return idOuRien(*q);
}

// For a SACD, the establishment named for it in SACD_SANS_PJ, or the SACD itself when there is
// none; otherwise the current establishment. The advance-fund accounts of "RG" entries are looked
// up there.
QString TdmRecepEcritures::etablissementSupport() {
    if (!ctx_.EstSACD()) return ctx_.etablissementId;
    const QString support = db::ScalarString(
        dm_.MyConnection(), QStringLiteral("SELECT ETABLISSEMENT_ID FROM SACD_SANS_PJ WHERE SACD_ID = :e"),
        {{QStringLiteral("e"), ctx_.etablissementId}});
    return support.isEmpty() ? ctx_.etablissementId : support;
}

// Rejects with reason 'I' when the account number is known neither to the establishment's chart
// nor to the reference chart. The tests run in that order so the reference chart is queried only
// for numbers not opened here.
void TdmRecepEcritures::ControleCompteNature(const QString& ncmpte, std::optional<long long> fanum, const QString& code) {
    if (compteNumero(ctx_.etablissementId, ncmpte)) return;
    // Known to the reference chart, not opened here: the entry waits without account.
    if (numeroDeReference(ncmpte)) return;
    // Every entry of the same document in this reception goes with it; one without number matches none.
    if (!fanum) return;
    // The whole document falls, including lines whose own account is good: if one of three "MD"
    // lines numbered 120 has an unknown account, the three become 'RA'. The code is part of the
    // filter, so an "RC" document numbered 120 is untouched.
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RA', REJET = 'I' "
                           "WHERE RECEPTION_ID = :r AND ETSNUM = :e AND ECRCOD = :c AND FANUM = :f"),
            {{QStringLiteral("r"), receptionId_},
             {QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("c"), code},
             {QStringLiteral("f"), *fanum}});
}

// Checks that a correcting entry points to a document that still stands, and rejects it with
// reason 'R' otherwise. The code decides which codes may be its origin; a code outside these lists
// needs no origin and returns at once. liaison is an output, filled only for "MR" and "RR".
void TdmRecepEcritures::ControlePieceOrigine(std::int64_t id, const QString& code, std::optional<long long> fantnum,
                                             std::optional<std::int64_t>& liaison) {
    QStringList origines;
    if (parmi(code, {"RV", "MR"}))
        origines = {QStringLiteral("MD"), QStringLiteral("MR"), QStringLiteral("AO"), QStringLiteral("RG")};
    else if (parmi(code, {"AR", "RR"}))
        origines = {QStringLiteral("RC"), QStringLiteral("RR")};
    else if (code == QLatin1String("AM"))
        origines = {QStringLiteral("RM")};
    else if (code == QLatin1String("AE"))
        origines = {QStringLiteral("RE")};
    else
        return;
    // A reversal order or a reduction without origin number is taken as it is.
    if (parmi(code, {"RV", "AR", "AM"}) && !fantnum) return;
    // A missing origin number gets this far only for "MR", "RR" and "AE". It is searched as -1, so
    // the entry is rejected unless a document bears that number.
    db::NamedValues valeurs{{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("f"), fantnum.value_or(-1)}};
    QStringList marques;
    // Builds one named parameter per origin code, so the list in the SQL and the bound values stay
    // in step: "AR" gives ":o0, :o1" bound to "RC" and "RR".
    for (qsizetype i = 0; i < origines.size(); ++i) {
        marques << QStringLiteral(":o%1").arg(i);
        valeurs.push_back({QStringLiteral("o%1").arg(i), origines[i]});
    }
    // The search is not limited to this reception, so a document received earlier can be the
    // origin. Entries in state 'RA' or 'RC' do not count, nor do those whose state is null; an
    // origin rejected earlier in the same pass is therefore no longer found.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COMPTE_LIAISON_ID FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e "
                                              "AND ETAT_ECRITURE IS NOT NULL AND ETAT_ECRITURE NOT IN ('RA', 'RC') "
                                              "AND FANUM = :f AND ECRCOD IN (") +
                                   marques.join(QStringLiteral(", ")) +
                                   QStringLiteral(") ORDER BY OPERATION_BUDGETAIRE_ID LIMIT 1"),
                               valeurs);
    if (q->IsEmpty()) {
        Rejeter(id, QStringLiteral("R"));
        return;
    }
    // These two codes take over the link account of the document they correct. It may be empty
    // there, and then liaison stays empty.
    if (parmi(code, {"MR", "RR"})) liaison = idOuRien(*q);
}

// Chooses the link account by entry code: from the entry's own account, from the account number
// c543, or by way of the advance-fund table. Other codes give nullopt here; "MR" and "RR" receive
// theirs later, from ControlePieceOrigine.
std::optional<std::int64_t> TdmRecepEcritures::CompteLiaison(const QString& code, const QString& c543,
                                                             const QString& ncmpte) {
    db::Connection& c = dm_.MyConnection();
    if (parmi(code, {"MD", "AO", "RC", "RM"})) {
        // Outside the current financial year an "RC" entry does not use its own account's link: it
        // takes the account of function CPNF with the lowest id, whatever ncmpte holds. The result
        // is kept in plans_ for the next entries.
        if (!ctx_.exerciceCourant && code == QLatin1String("RC")) {
            if (!plans_) plans_ = std::make_unique<Plans>();
            if (!plans_->cpnf) {
                auto q = db::OpenStatement(c,
                                           QStringLiteral("SELECT DISTINCT c.COMPTE_CG_ID FROM COMPTES_CG c "
                                                          "JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = "
                                                          "c.COMPTE_REFERENCE_ID WHERE c.ETABLISSEMENT_ID = :e AND "
                                                          "f.FONCTION_ID = 'CPNF' ORDER BY c.COMPTE_CG_ID LIMIT 1"),
                                           {{QStringLiteral("e"), ctx_.etablissementId}});
                plans_->cpnf = idOuRien(*q);
            }
            return *plans_->cpnf;
        }
        return liaisonNumero(ncmpte);
    }
    if (parmi(code, {"RX", "MX", "RE", "AE"})) return compteNumero(ctx_.etablissementId, c543);
    if (code == QLatin1String("RG")) {
        // Two steps: c543 gives the authorised account in the supporting establishment, then that
        // account leads to the follow-up account returned here. Failing either, the entry has no
        // link account.
        const std::optional<std::int64_t> habilitation = compteNumero(etablissementSupport(), c543);
        if (!habilitation) return std::nullopt;
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT COMPTE_SUIVI_ID FROM HABILITATIONS_REGIES_AVANCES WHERE "
                                                  "COMPTE_HABILITATION_ID = :h ORDER BY HABILITATION_VAVUV_ID LIMIT 1"),
                                   {{QStringLiteral("h"), static_cast<long long>(*habilitation)}});
        return idOuRien(*q);
    }
    return std::nullopt;
}

// Chooses the payment account. "RG" uses c543 in the supporting establishment, "AO" one of two
// accounts set on the establishment according to typdao, and "MD" an account found by function,
// which depends on the financial year. Other codes have none.
std::optional<std::int64_t> TdmRecepEcritures::ComptePaiement(const QString& code, const QString& servcode,
                                                              const QString& typdao, const QString& etsnum,
                                                              const QString& fgnum, const QString& ftrsoc,
                                                              const QString& c543) {
    db::Connection& c = dm_.MyConnection();
    if (code == QLatin1String("RG")) return compteNumero(etablissementSupport(), c543);
    if (code == QLatin1String("AO")) {
        if (typdao != QLatin1String("M") && typdao != QLatin1String("D")) return std::nullopt;
        if (!plans_) plans_ = std::make_unique<Plans>();
        // Both accounts come from the same row and are filled together, so testing the first tells
        // whether the second has been read.
        if (!plans_->menues) {
            auto q = db::OpenStatement(c,
                                       QStringLiteral("SELECT COMPTE_MENUES_DEP, COMPTE_DIVERSES_DEP FROM ETABLISSEMENTS "
                                                      "WHERE ETABLISSEMENT_ID = :e"),
                                       {{QStringLiteral("e"), ctx_.etablissementId}});
            plans_->menues = idOuRien(*q, 0);
            plans_->diverses = idOuRien(*q, 1);
        }
        return typdao == QLatin1String("M") ? *plans_->menues : *plans_->diverses;
    }
    if (code != QLatin1String("MD")) return std::nullopt;
    if (ctx_.exerciceCourant) {
        // This search does not depend on the entry, so its result is kept for the following ones,
        // including the case where no single account was found.
        if (!comptePMECR_) comptePMECR_ = compteFonctionUnique(QStringLiteral("PMECR"), true);
        return *comptePMECR_;
    }
    auto tiers = db::OpenStatement(c,
                                   QStringLiteral("SELECT MODPAI FROM TIERS_RECEPTIONNES WHERE ETSNUM = :e AND "
                                                  "FGNUM = :f AND FTRSOC = :t"),
                                   {{QStringLiteral("e"), etsnum}, {QStringLiteral("f"), fgnum}, {QStringLiteral("t"), ftrsoc}});
    // Only a stored payment mode of 8 leaves the entry without payment account. An unknown third
    // party or a null mode goes on to the search by function.
    if (!tiers->IsEmpty() && !tiers->Fields(0).IsNull() && tiers->Fields(0).AsInteger() == 8) return std::nullopt;
    // The type is read through a SERVICES row of usage 'D', so the service must already be
    // registered for that usage to be recognised as type "Z". Without it, FFNP is used.
    const QString typeService = db::ScalarString(
        c,
        QStringLiteral("SELECT r.TYPE_SERVICE FROM SERVICES_REFERENCES r JOIN SERVICES s ON s.SERVICE_REFERENCE_ID = "
                       "r.SERVICE_REFERENCE_ID AND s.UTILISATION = 'D' WHERE r.CODE = :c AND r.ETABLISSEMENT_ID = :e "
                       "ORDER BY s.SERVICE_ID LIMIT 1"),
        {{QStringLiteral("c"), servcode}, {QStringLiteral("e"), ctx_.etablissementId}});
    return compteFonctionUnique(typeService == QLatin1String("Z") ? QStringLiteral("FFNPI") : QStringLiteral("FFNP"),
                                false);
}

// Walks the reception's entries by ascending id and applies to each the account check, then the
// origin check. The order carries meaning: if an "MD" document is rejected for its account, a
// later "MR" pointing to it no longer finds its origin and is rejected in turn. Entries already
// rejected are still checked, so for an entry failing both checks the origin's reason 'R' replaces
// 'I'.
void TdmRecepEcritures::PasseResolution() {
    // The accounts were found as each entry was stored (they depend on no other entry); what remains
    // depends on the entries before it: the rejections of a document, the corrections' origins.
    db::Connection& c = dm_.MyConnection();
    auto entrees = db::OpenStatement(
        c,
        QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID, ECRCOD, NCMPTE, FANUM, FANTNUM FROM OPERATIONS_BUDGETAIRES "
                       "WHERE RECEPTION_ID = :r ORDER BY OPERATION_BUDGETAIRE_ID"),
        {{QStringLiteral("r"), receptionId_}});
    for (entrees->First(); !entrees->Eof(); entrees->Next()) {
        const std::int64_t id = entrees->Fields(0).AsLargeInt();
        const QString code = Texte(*entrees, "ECRCOD");
        ControleCompteNature(Texte(*entrees, "NCMPTE"), Entier(*entrees, "FANUM"), code);
        // Declared inside the loop so that one entry's link account never passes to the next.
        std::optional<std::int64_t> liaison;
        ControlePieceOrigine(id, code, Entier(*entrees, "FANTNUM"), liaison);
        // Written only when an origin supplied one; otherwise the link account stored with the
        // entry is kept.
        if (liaison)
            db::Run(c,
                    QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_LIAISON_ID = :l "
                                   "WHERE OPERATION_BUDGETAIRE_ID = :id"),
                    {{QStringLiteral("l"), static_cast<long long>(*liaison)}, {QStringLiteral("id"), static_cast<long long>(id)}});
    }
}

// Sets the payment columns of the reception's "MD" and "RG" entries in one statement. The state is
// not tested, so rejected entries receive them as well.
void TdmRecepEcritures::DrapeauxPaiement(const QString& lettreDisquette) {
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET DISQUETTE_BDF = :d, PAIEMENT_A_DIFFERER = 'N', "
                           "DESTINATAIRE_A_MODIFIER = 'N', RECONSTITUTION_AVANCE = 'N' WHERE RECEPTION_ID = :r "
                           "AND ETSNUM = :e AND ECRCOD IN ('MD', 'RG')"),
            {{QStringLiteral("d"), lettreDisquette},
             {QStringLiteral("r"), receptionId_},
             {QStringLiteral("e"), ctx_.etablissementId}});
}

// Applies the set's reversal lines to the entries they belong to. Each line must find its reversal
// entry, "RX" by NORD for an "RC" line and "MX" by FANTNUM for the others. If it is found, the
// line's amount is added to the entry; if not, the entry is rejected with reason 'R'.
void TdmRecepEcritures::ControleLignesExtourne() {
    auto lignes = ouvrir(QStringLiteral("TRLECRI"));
    db::Connection& c = dm_.MyConnection();
    const QString e = ctx_.etablissementId;
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        // Only lines marked exactly "N" are handled; an empty mark is skipped like any other
        // value.
        if (Texte(*lignes, "DEPASSE") != QLatin1String("N")) continue;
        const QString code = Texte(*lignes, "ECRCOD");
        const QString refecrit = Texte(*lignes, "REFECRIT");
        const std::optional<long long> fanum = Entier(*lignes, "FANUM");
        const bool mandat = code == QLatin1String("MD");
        // Reversal lines bear on entries of any reception and any state.
        const bool trouvee =
            code == QLatin1String("RC")
                ? db::Exists(c,
                             QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD = 'RX' "
                                            "AND NORD = :n LIMIT 1"),
                             {{QStringLiteral("e"), e}, {QStringLiteral("n"), Texte(*lignes, "NORD")}})
                : db::Exists(c,
                             QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD = 'MX' "
                                            "AND FANUM = :f LIMIT 1"),
                             {{QStringLiteral("e"), e}, {QStringLiteral("f"), Valeur(Entier(*lignes, "FANTNUM"))}});
        db::NamedValues valeurs{{QStringLiteral("e"), e}, {QStringLiteral("ref"), refecrit}};
        QString filtre;
        // For "MD" the reference is narrowed by the document number, so only entries bearing both
        // are touched.
        if (mandat) {
            filtre = QStringLiteral(" AND FANUM = :f");
            valeurs.push_back({QStringLiteral("f"), Valeur(fanum)});
        }
        // For a code other than "MD" the filter is still empty here, so the rejection reaches the
        // establishment's entries with this REFECRIT whatever their code.
        if (!trouvee) {
            db::Run(c,
                    QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RA', REJET = 'R' "
                                   "WHERE ETSNUM = :e AND REFECRIT = :ref") + filtre,
                    valeurs);
            continue;
        }
        // The amount is aimed more narrowly than the rejection: outside "MD" it goes only to "RC"
        // entries of this reference.
        if (!mandat) filtre = QStringLiteral(" AND ECRCOD = 'RC'");
        valeurs.push_back({QStringLiteral("m"), Montant(*lignes, "MONTANT")});
        // Amounts add up over the lines: 100 then 50 on the same entry give 150. A second run on
        // the same set would therefore count them twice, and the column must not be null
        // beforehand, since null plus an amount stays null in SQL.
        db::Run(c,
                QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET MONTANT_SUR_EXTOURNE = MONTANT_SUR_EXTOURNE + :m "
                               "WHERE ETSNUM = :e AND REFECRIT = :ref") + filtre,
                valeurs);
    }
}

// Checks external revenue rows, given as pairs of row id and entry id, both already stored. AVOIR
// 0 is the invoice itself, 1 and above its successive credit notes. Reasons given are 'P' for a
// credit note without invoice, 'T' for a document already held from another reception, and 'M' for
// a gap in the credit notes. The tests read the current rejection reasons, so rejections from
// other checks must be written before this runs.
void TdmRecepEcritures::ControleRecettesExternes(const std::vector<std::pair<std::int64_t, std::int64_t>>& lignes) {
    db::Connection& c = dm_.MyConnection();
    const db::Value etab(ctx_.etablissementId), annee(ctx_.anneeExercice);
    // A row is live when its entry stands (no rejection reason).
    const QString vivantes = QStringLiteral(
        "SELECT 1 FROM RECETTES_EXT_RECEPTIONNEES x JOIN OPERATIONS_BUDGETAIRES o ON o.OPERATION_BUDGETAIRE_ID = "
        "x.OPERATION_BUDGETAIRE_ID WHERE x.ETABLISSEMENT_ID = :e AND x.EXERCICE = :y AND x.FACTURE = :f ");
    for (const auto& [ligne, operation] : lignes) {
        auto row = db::OpenStatement(c,
                                     QStringLiteral("SELECT FACTURE, AVOIR FROM RECETTES_EXT_RECEPTIONNEES "
                                                    "WHERE RECETTE_EXT_RECEPT_ID = :id"),
                                     {{QStringLiteral("id"), static_cast<long long>(ligne)}});
        const QString facture = row->Fields(0).AsString();
        const std::int64_t avoir = row->Fields(1).AsLargeInt();
        const db::NamedValues cle{{QStringLiteral("e"), etab}, {QStringLiteral("y"), annee}, {QStringLiteral("f"), facture}};
        if (avoir != 0) {
            // Looks at the rows alone, not at their entries: an invoice that was received but
            // rejected still counts as present here.
            if (!db::Exists(c,
                            QStringLiteral("SELECT 1 FROM RECETTES_EXT_RECEPTIONNEES WHERE ETABLISSEMENT_ID = :e AND "
                                           "EXERCICE = :y AND FACTURE = :f AND AVOIR = 0 LIMIT 1"),
                            cle)) {
                Rejeter(operation, QStringLiteral("P"));
                continue;
            }
            // An invoice whose documents were partly rejected and partly kept: the credit note is left to
            // the accountant, clear of any automatic rejection.
            if (db::Exists(c, vivantes + QStringLiteral("AND o.REJET = '' LIMIT 1"), cle) &&
                db::Exists(c, vivantes + QStringLiteral("AND o.REJET <> '' LIMIT 1"), cle)) {
                db::Run(c,
                        QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = '', REJET = '' "
                                       "WHERE OPERATION_BUDGETAIRE_ID = :id"),
                        {{QStringLiteral("id"), static_cast<long long>(operation)}});
                continue;
            }
        }
        db::NamedValues avecAvoir = cle;
        avecAvoir.push_back({QStringLiteral("a"), static_cast<long long>(avoir)});
        avecAvoir.push_back({QStringLiteral("r"), static_cast<long long>(receptionId_)});
        // Rows of the present reception are left out, because one document may span several
        // entries: two rows of invoice F7 received together do not clash, while F7 still standing
        // from an earlier reception does.
        if (db::Exists(c, vivantes + QStringLiteral("AND x.AVOIR = :a AND o.REJET = '' AND o.RECEPTION_ID <> :r LIMIT 1"),
                       avecAvoir)) {
            Rejeter(operation, QStringLiteral("T"));
            continue;
        }
        // Credit note 1 has no predecessor to check; number 3 needs a standing number 2, from any
        // reception. As rejections take effect at once, a number 2 rejected earlier in the list
        // brings down number 3 too, so the order of the pairs matters.
        if (avoir >= 2) {
            db::NamedValues precedent = cle;
            precedent.push_back({QStringLiteral("a"), static_cast<long long>(avoir - 1)});
            if (!db::Exists(c, vivantes + QStringLiteral("AND x.AVOIR = :a AND o.REJET = '' LIMIT 1"), precedent))
                Rejeter(operation, QStringLiteral("M"));
        }
    }
}

}  // namespace qor::ledrin::budget_exchange
