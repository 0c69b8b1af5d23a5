#include "ledrin/parameters/agency_store.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/chart_helpers.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::parameters {

namespace {

const QString k240 = QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne "
                                    "peuvent pas être sauvegardées.");

db::Value Id(std::int64_t id) { return id <= 0 ? db::Value() : db::Value(static_cast<long long>(id)); }
db::Value Texte(const QString& t) {
    QString v = t;
    while (v.endsWith(QLatin1Char(' '))) v.chop(1);
    return v.isEmpty() ? db::Value() : db::Value(v);
}
QString On(bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); }

ResultatParam Refus(int numero, const QString& message) {
    ResultatParam r;
    r.numeroMessage = numero;
    r.message = message;
    return r;
}

std::int64_t Entier(db::Connection& c, const QString& sql, const db::NamedValues& v) {
    auto q = db::OpenStatement(c, sql, v);
    return q->IsEmpty() || q->Fields(0).IsNull() ? 0 : q->Fields(0).AsLargeInt();
}

// One slip setting: 1 insert, 2 update, 3 delete, on the rows of `type` and `depot`.
void MAJBordereauxChq(TdmMain& dm, int mode, const ReglageBordereau& r, std::int64_t depot, const QString& type) {
    db::Connection& c = dm.MyConnection();
    if (mode == 1)
        db::Run(c, QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, "
                                  "NB_CHEQUES_MAX, COMPTE_CG_ID) VALUES (:ID, :D, :T, :N, :G)"),
                {{QStringLiteral("ID"), dm.GetNewId()},
                 {QStringLiteral("D"), Id(depot)},
                 {QStringLiteral("T"), type},
                 {QStringLiteral("N"), r.nbMax},
                 {QStringLiteral("G"), Id(r.compteCgId)}});
    else if (mode == 2)
        db::Run(c, QStringLiteral("UPDATE BORDEREAUX_CHEQUES SET NB_CHEQUES_MAX = :N, COMPTE_CG_ID = :G WHERE "
                                  "TYPE_BORDEREAU = :T AND COMPTE_DEPOT_ID = :D"),
                {{QStringLiteral("N"), r.nbMax}, {QStringLiteral("G"), Id(r.compteCgId)}, {QStringLiteral("T"), type},
                 {QStringLiteral("D"), Id(depot)}});
    else
        db::Run(c, QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = :T AND COMPTE_DEPOT_ID = :D"),
                {{QStringLiteral("T"), type}, {QStringLiteral("D"), Id(depot)}});
}

// Ticked and none loaded: created; ticked and loaded: updated; unticked and loaded: deleted.
void ReglerBordereau(TdmMain& dm, const ReglageBordereau& r, bool charge, std::int64_t depot, const QString& type) {
    if (r.coche) MAJBordereauxChq(dm, charge ? 2 : 1, r, depot, type);
    else if (charge) MAJBordereauxChq(dm, 3, r, depot, type);
}

// The Treasury deposit account and its keeper; returns the account's id.
std::int64_t MAJComptesDEPOTS(TdmMain& dm, const QString& etablissement, bool nouveau, std::int64_t actuel,
                              const CompteTresor& t, const QString& ics) {
    db::Connection& c = dm.MyConnection();
    const bool nouveauTeneur = t.teneurId <= 0;
    const std::int64_t teneur = nouveauTeneur ? dm.GetNewId() : t.teneurId;
    const db::NamedValues vt{{QStringLiteral("ID"), teneur},
                             {QStringLiteral("L"), t.teneurLibelle},
                             {QStringLiteral("C"), Texte(t.teneurCodique)},
                             {QStringLiteral("I"), Texte(t.teneurIban)}};
    if (nouveauTeneur)
        db::Run(c, QStringLiteral("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (:ID, :L, :C, :I)"), vt);
    else
        db::Run(c, QStringLiteral("UPDATE TENEURS_COMPTES SET LIBELLE = :L, CODIQUE = :C, IBAN = :I WHERE TENEUR_ID = :ID"), vt);
    const std::int64_t id = nouveau ? dm.GetNewId() : actuel;
    db::NamedValues v{{QStringLiteral("ID"), id},
                            {QStringLiteral("TI"), t.titulaire},
                            {QStringLiteral("CO"), t.compensation},
                            {QStringLiteral("GU"), t.guichet},
                            {QStringLiteral("RE"), t.remettant},
                            {QStringLiteral("ICS"), ics},
                            {QStringLiteral("IBAN"), Texte(t.iban)},
                            {QStringLiteral("BIC"), Texte(t.bic)},
                            {QStringLiteral("TE"), teneur}};
    if (nouveau) {
        // The RIB is written with a new account only: an account's RIB never changes.
        v.push_back({QStringLiteral("RIB"), t.rib});
        v.push_back({QStringLiteral("E"), etablissement});
        db::Run(c, QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, TITULAIRE, COMPENSATION_BDF, GUICHET_BDF, "
                                  "REMETTANT_BDF, ICS, CCP_TRESOR, ETABLISSEMENT_ID, IBAN, BIC, TENEUR_ID) VALUES (:ID, :RIB, "
                                  ":TI, :CO, :GU, :RE, :ICS, 'T', :E, :IBAN, :BIC, :TE)"),
                v);
    } else
        db::Run(c, QStringLiteral("UPDATE COMPTES_DEPOTS SET TITULAIRE = :TI, COMPENSATION_BDF = :CO, GUICHET_BDF = :GU, "
                                  "REMETTANT_BDF = :RE, ICS = :ICS, IBAN = :IBAN, BIC = :BIC, TENEUR_ID = :TE WHERE "
                                  "COMPTE_DEPOT_ID = :ID"),
                v);
    return id;
}

// The establishment and the SACD it supports.
const QString kEtSesSacd = QStringLiteral("(SELECT :E UNION SELECT SACD_ID FROM SACD_SUPPORTS WHERE SUPPORT_ID = :E)");

}  // namespace

bool IcsVide(const QString& ics) {
    return ics.mid(2, 2).trimmed().isEmpty() && ics.mid(7, 6).trimmed().isEmpty();
}

TdmParamAgence::TdmParamAgence(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

ParamAgenceCharge TdmParamAgence::Charger() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    db::Connection& c = dm_.MyConnection();
    ParamAgenceCharge p;
    p.etablissementId = contexte_.etablissementId;
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT E.AGENCE_ID, E.TYPE_STRUCTURE, E.COMPTE_DEPOT_ID, D.RIB, A.CCP_ID, P.RIB, "
                                              "E.PRELEVEMENT, E.TELEPAIEMENT, E.CATEGORIE_REVENU, E.COLLECTIVITE_ID FROM "
                                              "ETABLISSEMENTS E LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                              "E.COMPTE_DEPOT_ID LEFT JOIN AGENCES A ON A.AGENCE_ID = E.AGENCE_ID LEFT JOIN "
                                              "COMPTES_DEPOTS P ON P.COMPTE_DEPOT_ID = A.CCP_ID WHERE E.ETABLISSEMENT_ID = :E"),
                               {{QStringLiteral("E"), p.etablissementId}});
    if (q->IsEmpty()) return p;
    const auto texte = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    const auto entier = [&](int i) { return q->Fields(i).IsNull() ? std::int64_t(0) : q->Fields(i).AsLargeInt(); };
    p.agenceId = texte(0);
    p.typeStructure = static_cast<int>(entier(1));
    p.compteDepotId = entier(2);
    p.ribTresor = texte(3);
    p.ccpId = entier(4);
    p.ribCcp = texte(5);
    p.prelevement = texte(6) == QLatin1String("O");
    p.telepaiement = texte(7) == QLatin1String("O");
    p.categorieRevenu = texte(8) == QLatin1String("O");
    p.collectiviteId = entier(9);
    const auto bordereau = [&](const char* type, std::int64_t depot) {
        return depot > 0 && db::Exists(c, QStringLiteral("SELECT 1 FROM BORDEREAUX_CHEQUES WHERE TYPE_BORDEREAU = :T AND "
                                                         "COMPTE_DEPOT_ID = :D"),
                                       {{QStringLiteral("T"), QString::fromLatin1(type)}, {QStringLiteral("D"), depot}});
    };
    p.bordereauBanc = bordereau("BANC", p.compteDepotId);
    p.bordereauCarte = bordereau("CARTE", p.compteDepotId);
    p.bordereauCcp = bordereau("CCP", p.ccpId);
    p.comptesLiaison = ChargerComptesTelepaiement(dm_, p.etablissementId);
    p.echeances = ChargerEcheances(dm_, p.etablissementId, contexte_.anneeExercice);
    return p;
}

bool TdmParamAgence::VerifCreances() {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM CREANCES WHERE ORIGINE = '1' AND EXERCICE = :A"),
                       {{QStringLiteral("A"), contexte_.anneeExercice}});
}

bool TdmParamAgence::ControlUnicRIBTresor(const QString& rib) {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                      "E.COMPTE_DEPOT_ID WHERE COALESCE(E.TYPE_STRUCTURE, 0) <> 3 AND E.ETABLISSEMENT_ID "
                                      "<> :E AND D.RIB = :R AND COALESCE(E.COMPTE_SACD, 1) <> 0"),
                       {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("R"), rib}});
}

bool TdmParamAgence::ExistePrelevement() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM PRELEVEMENTS P JOIN DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID WHERE "
                                     "D.ETABLISSEMENT_ID = :E"),
                      {{QStringLiteral("E"), contexte_.etablissementId}});
}

bool TdmParamAgence::ExisteDebiteurAutorise() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM DEBITEURS WHERE ETABLISSEMENT_ID = :E AND OK_POUR_PRELEVER = 'O'"),
                      {{QStringLiteral("E"), contexte_.etablissementId}});
}

bool TdmParamAgence::ExisteEtabSRH(const QString& agence) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM SACD_SANS_PJ S JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = S.SACD_ID "
                                     "WHERE S.ETABLISSEMENT_ID = :A AND E.TYPE_SRH = 'O' AND E.COMPTA_GENE = 'O'"),
                      {{QStringLiteral("A"), agence}});
}

bool TdmParamAgence::VerifEncaissement() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_TP R JOIN ETABLISSEMENTS E ON E.ETAB_ID = R.ETAB_ID WHERE "
                                     "R.DATE_VALIDATION IS NULL AND E.ETABLISSEMENT_ID IN ") +
                          kEtSesSacd,
                      {{QStringLiteral("E"), contexte_.etablissementId}});
}

bool TdmParamAgence::VerifTransfert() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM TRANSFERTS_CG WHERE ORIGINE = 'TP' AND ETABLISSEMENT_ID IN ") + kEtSesSacd,
                      {{QStringLiteral("E"), contexte_.etablissementId}});
}

ResultatParam TdmParamAgence::Enregistrer(const ParamAgenceCharge& charge, SaisieParamAgence& s) {
    db::Connection& c = dm_.MyConnection();
    const QString etab = charge.etablissementId;
    const QString ics = IcsVide(s.tresor.ics) ? QString() : s.tresor.ics;
    bool prelevement = s.prelevement;
    if (prelevement && ics.isEmpty()) {
        // A blank ICS gives up direct debit, but only once the user said so.
        if (!s.sansIcsConfirme)
            return Refus(0, QStringLiteral("L'ICS n'est pas renseigné : le prélèvement automatique ne peut pas être "
                                           "conservé sans votre confirmation."));
        prelevement = false;
    }

    // The ministry is written before the save's transaction: it stays when the save fails.
    std::int64_t ministere = -1;
    if (!s.ministereLibelle.trimmed().isEmpty()) {
        TransactionGuard tm(dm_);
        auto q = db::OpenStatement(c, QStringLiteral("SELECT MINISTERE_ID, LIBELLE_ABREGE FROM MINISTERE WHERE LIBELLE = :L "
                                                     "FOR UPDATE"),
                                   {{QStringLiteral("L"), s.ministereLibelle.trimmed()}});
        if (!q->IsEmpty()) {
            ministere = q->Fields(0).AsLargeInt();
            if (q->Fields(1).AsString() != s.ministereAbrege)
                db::Run(c, QStringLiteral("UPDATE MINISTERE SET LIBELLE_ABREGE = :A WHERE MINISTERE_ID = :M"),
                        {{QStringLiteral("A"), s.ministereAbrege}, {QStringLiteral("M"), ministere}});
        } else {
            ministere = Entier(c, QStringLiteral("SELECT COALESCE(MAX(MINISTERE_ID), 0) + 1 FROM MINISTERE"), {});
            db::Run(c, QStringLiteral("INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (:M, :L, :A)"),
                    {{QStringLiteral("M"), ministere},
                     {QStringLiteral("L"), s.ministereLibelle.trimmed()},
                     {QStringLiteral("A"), s.ministereAbrege}});
        }
        tm.Commit();
    }
    const QString academie =
        s.academieLibelle.trimmed().isEmpty()
            ? QString()
            : db::ScalarString(c, QStringLiteral("SELECT ACADEMIE_ID FROM ACADEMIES WHERE LIBELLE = :L"),
                               {{QStringLiteral("L"), s.academieLibelle.trimmed()}});

    TransactionGuard tg(dm_);
    // What the dialog loaded, read again under lock: another user's save since refuses this one whole.
    auto lu = db::OpenStatement(c,
                                QStringLiteral("SELECT E.COMPTE_DEPOT_ID, D.RIB, A.CCP_ID, P.RIB, E.TYPE_STRUCTURE FROM "
                                               "ETABLISSEMENTS E LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                               "E.COMPTE_DEPOT_ID LEFT JOIN AGENCES A ON A.AGENCE_ID = E.AGENCE_ID LEFT JOIN "
                                               "COMPTES_DEPOTS P ON P.COMPTE_DEPOT_ID = A.CCP_ID WHERE E.ETABLISSEMENT_ID = :E "
                                               "FOR UPDATE"),
                                {{QStringLiteral("E"), etab}});
    if (lu->IsEmpty()) return Refus(240, k240);
    const auto texte = [&](int i) { return lu->Fields(i).IsNull() ? QString() : lu->Fields(i).AsString().trimmed(); };
    const auto entier = [&](int i) { return lu->Fields(i).IsNull() ? std::int64_t(0) : lu->Fields(i).AsLargeInt(); };
    if (entier(0) != charge.compteDepotId || texte(1) != charge.ribTresor || entier(2) != charge.ccpId ||
        texte(3) != charge.ribCcp)
        return Refus(240, k240);
    const int typeStructure = static_cast<int>(entier(4));
    const bool nouveauRib = s.tresor.rib.trimmed() != charge.ribTresor;
    if (nouveauRib && !ControlUnicRIBTresor(s.tresor.rib.trimmed()))
        return Refus(0, QStringLiteral("Ce RIB  est utilisé par un autre établissement ."));
    if (!s.telepaiement && charge.telepaiement && VerifEncaissement())
        return Refus(882, QStringLiteral("Vous devez traiter les encaissements du télépaiement en attente avant de pouvoir "
                                         "désélectionner le télépaiement."));

    // 3. The Treasury account.
    std::int64_t depot = charge.compteDepotId;
    if (nouveauRib) {
        // The former account's slips go first, then every establishment on it moves to the new one.
        if (charge.compteDepotId > 0) {
            MAJBordereauxChq(dm_, 3, {}, charge.compteDepotId, QStringLiteral("BANC"));
            MAJBordereauxChq(dm_, 3, {}, charge.compteDepotId, QStringLiteral("CARTE"));
        }
        CompteTresor t = s.tresor;
        t.rib = t.rib.trimmed();
        depot = MAJComptesDEPOTS(dm_, etab, true, 0, t, ics);
        if (charge.compteDepotId > 0) {
            db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = :N WHERE COMPTE_DEPOT_ID = :A"),
                    {{QStringLiteral("N"), depot}, {QStringLiteral("A"), charge.compteDepotId}});
            db::Run(c, QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :A AND NOT EXISTS (SELECT 1 FROM "
                                      "AGENCES WHERE CCP_ID = :A)"),
                    {{QStringLiteral("A"), charge.compteDepotId}});
        }
        if (s.banc.coche) MAJBordereauxChq(dm_, 1, s.banc, depot, QStringLiteral("BANC"));
        if (s.carte.coche) MAJBordereauxChq(dm_, 1, s.carte, depot, QStringLiteral("CARTE"));
    } else if (depot > 0) {
        MAJComptesDEPOTS(dm_, etab, false, depot, s.tresor, ics);
        ReglerBordereau(dm_, s.banc, charge.bordereauBanc, depot, QStringLiteral("BANC"));
        ReglerBordereau(dm_, s.carte, charge.bordereauCarte, depot, QStringLiteral("CARTE"));
    }
    Etape(3);

    // 4. The collectivity.
    std::int64_t collectivite = charge.collectiviteId;
    if (s.collectiviteEditable) {
        const bool nouvelle = collectivite <= 0;
        if (nouvelle) collectivite = Entier(c, QStringLiteral("SELECT COALESCE(MAX(COLLECTIVITE_ID), 0) + 1 FROM COLLECTIVITES"), {});
        using K = SaisieParamAgence::Collectivite;
        const db::NamedValues v{
            {QStringLiteral("ID"), collectivite},
            {QStringLiteral("R"), s.collectivite == K::Region ? db::Value(s.collectiviteId.toLongLong()) : db::Value()},
            {QStringLiteral("D"), s.collectivite == K::Departement ? db::Value(s.collectiviteId) : db::Value()},
            {QStringLiteral("K"), s.collectivite == K::Region        ? QStringLiteral("REGION")
                                  : s.collectivite == K::Departement ? QStringLiteral("DEPARTEMENT")
                                                                     : s.collectiviteType},
            {QStringLiteral("L"), s.collectiviteLibelle}};
        if (nouvelle)
            db::Run(c, QStringLiteral("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, REGION_ID, DEPARTEMENT_ID, COLLECTIVITE, "
                                      "LIBELLE) VALUES (:ID, :R, :D, :K, :L)"),
                    v);
        else
            db::Run(c, QStringLiteral("UPDATE COLLECTIVITES SET REGION_ID = :R, DEPARTEMENT_ID = :D, COLLECTIVITE = :K, "
                                      "LIBELLE = :L WHERE COLLECTIVITE_ID = :ID"),
                    v);
    }
    Etape(4);

    // 6. The establishment's row; direct debit off withdraws every debtor's authorisation.
    QString sql = QStringLiteral(
        "UPDATE ETABLISSEMENTS SET PATRONYME = :PAT, ADRESSE1 = :A1, ADRESSE2 = :A2, CODE_POSTAL = :CP, VILLE = :V, "
        "TELEPHONE = :TEL, TELECOPIE = :FAX, EMAIL = :MEL, PATRONYME_ABREGE = :PA, CHEF_ETABLISSEMENT = :CHEF, COMPTABLE = "
        ":CPT, LIBELLE_COMPTABLE = :LC, PAIEMENT_EX_ANT = :PEA, MINISTERE_ID = :MIN, ACADEMIE_ID = :ACA, COMPTE_DIVERSES_DEP "
        "= :CDD, COMPTE_MENUES_DEP = :CMD, COMPTE_DEPOT_ID = :DEP, PRELEVEMENT = :PRE, COMPTE_AVANCE = :CAV, "
        "COMPTE_REMBOURSEMENT = :CRE, COMPTE_PRLVT = :CPR, COMPTE_REJET_PRLVT = :CRJ, COMPTE_PAIEMENT = :CPA, "
        "PRELEVEMENT_MIN = :PMIN, TELEPAIEMENT = :TP, COMPTE_TP_ID = :CTP, GESTION_GLOBALISEE = :GG, TYPE_STRUCTURE = :TS, "
        "ALERTE_PRELEV = :AL, CATEGORIE_REVENU = :CAT, TYPE_SRH = 'N'");
    db::NamedValues ve{{QStringLiteral("PAT"), s.patronyme},
             {QStringLiteral("A1"), s.adresse1},
             {QStringLiteral("A2"), s.adresse2},
             {QStringLiteral("CP"), s.codePostal},
             {QStringLiteral("V"), s.ville},
             {QStringLiteral("TEL"), s.telephone},
             {QStringLiteral("FAX"), s.telecopie},
             {QStringLiteral("MEL"), s.email},
             {QStringLiteral("PA"), s.patronymeAbrege},
             {QStringLiteral("CHEF"), s.chefEtablissement},
             {QStringLiteral("CPT"), s.comptable},
             {QStringLiteral("LC"), s.libelleComptable},
             {QStringLiteral("PEA"), s.methodeExtourne ? QStringLiteral("E") : QStringLiteral("O")},
             {QStringLiteral("MIN"), Id(ministere)},
             {QStringLiteral("ACA"), academie.isEmpty() ? db::Value() : db::Value(academie)},
             {QStringLiteral("CDD"), Id(s.compteDiverses)},
             {QStringLiteral("CMD"), Id(s.compteMenues)},
             {QStringLiteral("DEP"), Id(depot)},
             {QStringLiteral("PRE"), On(prelevement)},
             {QStringLiteral("CAV"), Id(s.compteAvance)},
             {QStringLiteral("CRE"), prelevement ? Id(s.compteRemboursement) : db::Value()},
             {QStringLiteral("CPR"), prelevement ? Id(s.comptePrelevement) : db::Value()},
             {QStringLiteral("CRJ"), prelevement ? Id(s.compteRejet) : db::Value()},
             {QStringLiteral("CPA"), prelevement ? Id(s.comptePaiement) : db::Value()},
             {QStringLiteral("PMIN"), prelevement ? s.prelevementMin : Currency()},
             // The column is NOT NULL: online payment off is "N", without an account.
             {QStringLiteral("TP"), On(s.telepaiement)},
             {QStringLiteral("CTP"), s.telepaiement ? Id(s.compteTp) : db::Value()},
             {QStringLiteral("GG"), On(s.gestionGlobalisee)},
             {QStringLiteral("TS"), typeStructure == 2 ? 2 : 1},
             {QStringLiteral("AL"), On(s.alertePrelevement)},
             {QStringLiteral("CAT"), On(s.categorieRevenu)},
             {QStringLiteral("E"), etab}};
    if (s.collectiviteEditable && collectivite != 0) {
        sql += QStringLiteral(", COLLECTIVITE_ID = :COL");
        ve.push_back({QStringLiteral("COL"), collectivite});
    }
    sql += QStringLiteral(" WHERE ETABLISSEMENT_ID = :E");
    db::Run(c, sql, ve);
    if (!prelevement)
        db::Run(c, QStringLiteral("UPDATE DEBITEURS SET OK_POUR_PRELEVER = 'N' WHERE ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("E"), etab}});
    Etape(6);

    // 7. The due dates, with direct debit; one a run used meanwhile refuses the save.
    if (prelevement && !InsererEcheance(dm_, etab, s.echeances)) return Refus(0, kEcheanceLancee);
    Etape(7);

    // 8. The liaison accounts.
    ResultatParam r;
    if (s.telepaiement) r.comptesLiaisonModifies = MajComptesTelepaiement(dm_, etab, true, s.comptesLiaison);
    else if (charge.telepaiement) MajComptesTelepaiement(dm_, etab, false, s.comptesLiaison);
    Etape(8);

    // 9. Revenue categories given up: every pupil back to the default category.
    if (charge.categorieRevenu && !s.categorieRevenu) {
        const std::int64_t defaut =
            Entier(c, QStringLiteral("SELECT CATEGORIE_REVENU_ID FROM CATEGORIES_REVENUS WHERE DEFAUT = 'O' LIMIT 1"), {});
        const db::NamedValues v{{QStringLiteral("E"), etab}, {QStringLiteral("D"), defaut}};
        db::Run(c, QStringLiteral("UPDATE DEBITEURS SET MONTANT_ECHEANCIER = 0, DATE_ECHEANCIER = NULL WHERE DEBITEUR_ID IN "
                                  "(SELECT DEBITEUR_ID FROM ELEVES WHERE ETABLISSEMENT_ID = :E AND "
                                  "COALESCE(CATEGORIE_REVENU_ID, -1) <> :D)"),
                v);
        db::Run(c, QStringLiteral("UPDATE ELEVES SET CATEGORIE_REVENU_ID = :D WHERE ETABLISSEMENT_ID = :E"), v);
        db::Run(c, QStringLiteral("DELETE FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :E AND CATEGORIE_REVENU_ID <> :D"),
                v);
        db::Run(c, QStringLiteral("DELETE FROM CATEGORIES_REVENUS WHERE ETABLISSEMENT_ID = :E"), {{QStringLiteral("E"), etab}});
    }
    Etape(9);

    // 10. The chart, once the nomenclature is locked.
    if (ledger::IsNomenclatureVerrouillee(dm_)) {
        SessionContext ctx = contexte_;
        ctx.etablissementId = etab;
        if (!db::Exists(c, QStringLiteral("SELECT 1 FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E"), {{QStringLiteral("E"), etab}}))
            ledger::CreerComptesCG(dm_, ctx, true);
        const bool aRefaire =
            !db::Exists(c, QStringLiteral("SELECT 1 FROM COMPTES_MOUVEMENTES M JOIN ETABLISSEMENTS E ON E.ETAB_ID = M.ETAB_ID "
                                          "WHERE E.ETABLISSEMENT_ID = :E"),
                        {{QStringLiteral("E"), etab}}) ||
            db::Exists(c, QStringLiteral("SELECT 1 FROM COMPTES_MOUVEMENTES M JOIN ETABLISSEMENTS X ON X.ETAB_ID = M.ETAB_ID "
                                         "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = M.COMPTE_CG_ID JOIN ETABLISSEMENTS E ON "
                                         "E.ETABLISSEMENT_ID = G.ETABLISSEMENT_ID WHERE X.ETABLISSEMENT_ID = :E AND "
                                         "E.COMPTA_GENE = 'N'"),
                       {{QStringLiteral("E"), etab}});
        if (aRefaire) ledger::InitComptesMouvementes(dm_, ctx, QLatin1Char('P'));
    }
    Etape(10);

    // 11-12. The agency's postal account; its "CCP" slips are that account's only.
    std::int64_t ccp = charge.ccpId;
    const QString ribCcp = s.ribCcp.trimmed();
    if (ribCcp != charge.ribCcp) {
        if (charge.ccpId > 0) {
            MAJBordereauxChq(dm_, 3, {}, charge.ccpId, QStringLiteral("CCP"));
            db::Run(c, QStringLiteral("UPDATE AGENCES SET CCP_ID = NULL WHERE CCP_ID = :A"), {{QStringLiteral("A"), charge.ccpId}});
            db::Run(c, QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :A AND NOT EXISTS (SELECT 1 FROM "
                                      "ETABLISSEMENTS WHERE COMPTE_DEPOT_ID = :A)"),
                    {{QStringLiteral("A"), charge.ccpId}});
        }
        ccp = 0;
        if (!ribCcp.isEmpty()) {
            ccp = dm_.GetNewId();
            db::Run(c, QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, LIBELLE, EMETTEUR, CCP_TRESOR, "
                                      "ETABLISSEMENT_ID) VALUES (:ID, :R, :L, :EM, 'C', :E)"),
                    {{QStringLiteral("ID"), ccp},
                     {QStringLiteral("R"), ribCcp},
                     {QStringLiteral("L"), s.libelleCcp},
                     {QStringLiteral("EM"), s.emetteurCcp},
                     {QStringLiteral("E"), etab}});
            if (s.ccp.coche) MAJBordereauxChq(dm_, 1, s.ccp, ccp, QStringLiteral("CCP"));
        }
    } else if (ccp > 0) {
        db::Run(c, QStringLiteral("UPDATE COMPTES_DEPOTS SET LIBELLE = :L, EMETTEUR = :EM WHERE COMPTE_DEPOT_ID = :ID"),
                {{QStringLiteral("L"), s.libelleCcp}, {QStringLiteral("EM"), s.emetteurCcp}, {QStringLiteral("ID"), ccp}});
        ReglerBordereau(dm_, s.ccp, charge.bordereauCcp, ccp, QStringLiteral("CCP"));
    }
    db::Run(c, QStringLiteral("UPDATE AGENCES SET CCP_ID = :C WHERE AGENCE_ID = :A"),
            {{QStringLiteral("C"), Id(ccp)}, {QStringLiteral("A"), charge.agenceId}});
    Etape(12);

    // 13. The quarters.
    for (int t = 0; t < 3; ++t) {
        if (!s.debutTrimestre[static_cast<std::size_t>(t)].isValid()) continue;
        const db::NamedValues v{{QStringLiteral("T"), t + 1},
                                {QStringLiteral("D"), s.debutTrimestre[static_cast<std::size_t>(t)]},
                                {QStringLiteral("R"), s.rangTrimestre[static_cast<std::size_t>(t)]}};
        if (db::Exists(c, QStringLiteral("SELECT 1 FROM TRIMESTRES WHERE TRIMESTRE_ID = :T FOR UPDATE"),
                       {{QStringLiteral("T"), t + 1}}))
            db::Run(c, QStringLiteral("UPDATE TRIMESTRES SET DEBUT = :D, RANG = :R WHERE TRIMESTRE_ID = :T"), v);
        else
            db::Run(c, QStringLiteral("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT, RANG) VALUES (:T, :D, :R)"), v);
    }
    Etape(13);
    tg.Commit();
    s.comptesLiaison.Enregistree();
    if (prelevement) s.echeances.Enregistree();
    r.enregistre = true;
    return r;
}

}  // namespace qor::ledrin::parameters
