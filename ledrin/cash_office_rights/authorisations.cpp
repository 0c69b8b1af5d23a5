/*
 * Reads and saves the authorisations of an establishment's régies: the grids and lists the windows
 * show, one authorisation with all its parts, and its creation, modification, change of régisseur,
 * closing and deletion. The saves go through executer, which tests the right, locks the
 * establishment and then the authorisation, compares the stored rows with the fingerprint kept in
 * empreintes_, runs the work and commits. The work refuses by throwing Refuse; the caller then
 * gets a message number or a text, and the object gets back its identifiers. An existing
 * authorisation must therefore have been read by Charger, or saved, through the same module object
 * before it can be saved.
 */
#include "ledrin/cash_office_rights/authorisations.h"
#include "ledrin/cash_office_rights/nature_checks.h"

#include <QStringList>

#include "framework/amount_decimals.h"
#include "framework/business_objects_rows.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::cash_office_rights {

namespace {

using db::Value;
// The right tested when a save names no action. Cloturer and ValiderCloture pass kActionCloture
// instead, so that closing can be granted separately from ordinary changes.
const QString kAction = QStringLiteral("ActionHabilitation");
const QString kActionCloture = QStringLiteral("ActionCloture");

// Turns an object's id into a value to bind: '' and "-1" (no row yet) become SQL NULL, so an
// optional link such as the deputy or the deposit account is stored empty instead of pointing to a
// row that does not exist. Example: " 42 " gives 42, "-1" gives NULL.
Value idOuNull(const QString& id) {
    const QString t = id.trimmed();
    return t.isEmpty() || t == QLatin1String("-1") ? Value() : Value(t.toLongLong());
}
Value dateOuNull(QDate d) { return d.isValid() ? Value(d) : Value(); }
// An empty id converts to 0 and "-1" to -1, so before the insert the conditions of the form "other
// than :h" compare with one of these instead of with the id of a row. Once ecrireLigne has given
// the object its id, the same call returns the real one, which is why it is evaluated anew at each
// use.
std::int64_t idDe(const THabilVavuv& h) { return h.ID().toLongLong(); }

// What a save gives the object, taken back when it fails.
struct Identifiants {
    // These are values that Muter, enregistrerRegisseurs, ecrireCompteDepot and ecrireLigne
    // overwrite while the transaction is still open. Without the copy, a second attempt after a
    // rollback would carry ids of rows that were never committed, and would update them instead of
    // inserting them.
    QString habilitation, regisseur, nomRegisseur, precedent, nomPrecedent, suppleant, depot;
    bool aCreer = false;
    TItemState etat = isNew;
    explicit Identifiants(const THabilVavuv& h)
        : habilitation(h.ID()), regisseur(h.Regisseur().ID()), nomRegisseur(h.Regisseur().NOM()),
          precedent(h.RegisseurPrecedent().ID()), nomPrecedent(h.RegisseurPrecedent().NOM()),
          suppleant(h.Suppleant().ID()), depot(h.CompteDepot().ID()), aCreer(h.CompteDepot().ACreer()), etat(h.Etat()) {}
    // The id is put back after the name and the state after everything else, so that the saved id
    // and state are what remains, whatever the other setters do to the object on the way.
    void Restaurer(THabilVavuv& h) const {
        h.SetID(habilitation);
        h.Regisseur().SetNOM(nomRegisseur);
        h.Regisseur().SetID(regisseur);
        h.RegisseurPrecedent().SetNOM(nomPrecedent);
        h.RegisseurPrecedent().SetID(precedent);
        h.Suppleant().SetID(suppleant);
        h.CompteDepot().SetID(depot);
        h.CompteDepot().SetACreer(aCreer);
        h.SetEtat(etat);
    }
};

// Refused inside the save: the transaction is rolled back with this outcome.
struct Refuse {
    // A number from the message catalogue, or 0 with a text ready to show. executer returns it to
    // its caller unchanged.
    Enregistrement resultat;
};

}  // namespace

TdmVisuHabilitation::TdmVisuHabilitation(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Everything here runs on the main data module's connection, the one the TransactionGuard of
// executer works on. A helper that opened a connection of its own would write outside the
// transaction and wait on the locks executer holds.
db::Connection& TdmVisuHabilitation::c() { return dm_.MyConnection(); }

// An empty action stands for kAction. With a user in the context the level must be equal to
// fmReadWrite; another level refuses the save.
bool TdmVisuHabilitation::droitEcriture(const QString& action) const {
    return !ctx_.user || ctx_.user->GetNiveauAcces(action.isEmpty() ? kAction : action) == fmReadWrite;
}

// ---- reads ----

void TdmVisuHabilitation::InitialiserGrilleVisu(const QString& etablissementId, const QString& libelleType) {
    // Lists the authorisations that have no closing date. As soon as Cloturer sets DATE_CLOTURE
    // the row leaves this grid and is found in InitialiserGrilleCloture. Both filters are
    // optional: an empty establishment or type adds no condition, and a given one is bound, not
    // written into the text.
    QString sql = QStringLiteral(
        "SELECT H.HABILITATION_VAVUV_ID, R.NOM, H.OBJET, T.LIBELLE, H.DUREE, H.TRANSFERE, "
        "CASE H.TRANSFERE WHEN 'O' THEN 'Oui' ELSE 'Non' END AS TRANSFERE_TEXTE FROM HABILITATIONS_REGIES H "
        "JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
        "JOIN TYPE_HABILITATIONS T ON T.TYPE_HABILITATION_ID = H.TYPE_HABILITATION_ID WHERE H.DATE_CLOTURE IS NULL");
    db::NamedValues v;
    if (!etablissementId.isEmpty()) {
        sql += QStringLiteral(" AND H.ETABLISSEMENT_ID = :ETABLISSEMENT");
        v.push_back({QStringLiteral("ETABLISSEMENT"), etablissementId});
    }
    if (!libelleType.isEmpty()) {
        sql += QStringLiteral(" AND T.LIBELLE = :LIBELLE_TYPE");
        v.push_back({QStringLiteral("LIBELLE_TYPE"), libelleType});
    }
    sql += QStringLiteral(" ORDER BY H.NUMERO, H.HABILITATION_VAVUV_ID");
    // The snapshot is renewed outside a transaction, so that the grid does not show an old view of
    // the data. Inside one it is left alone, and the read keeps the view the transaction already
    // has.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // One query object serves both grids, so opening either replaces the rows of the other. It is
    // closed before its connection and text are changed.
    qrGrilleVisu.Close();
    qrGrilleVisu.SetConnection(&c());
    qrGrilleVisu.SetSQL(sql);
    db::Bind(qrGrilleVisu, v);
    qrGrilleVisu.Open();
}

// Lists what still has a closing step ahead. A transferred authorisation without a closing date
// appears here and in the other grid too; after Cloturer it appears here alone; after
// ValiderCloture in neither. VALIDATION_CLOTURE must hold a value, since "<> 'O'" is not true for
// NULL: ecrireLigne inserts 'N' for that.
void TdmVisuHabilitation::InitialiserGrilleCloture(const QString& etablissementId) {
    QString sql = QStringLiteral(
        "SELECT H.HABILITATION_VAVUV_ID, R.NOM, H.OBJET, T.LIBELLE, H.DATE_CLOTURE, H.TRANSFERE, H.VALIDATION_CLOTURE "
        "FROM HABILITATIONS_REGIES H JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
        "JOIN TYPE_HABILITATIONS T ON T.TYPE_HABILITATION_ID = H.TYPE_HABILITATION_ID "
        "WHERE ((H.DATE_CLOTURE IS NULL AND H.TRANSFERE = 'O') OR (H.DATE_CLOTURE IS NOT NULL AND H.VALIDATION_CLOTURE <> 'O'))");
    db::NamedValues v;
    if (!etablissementId.isEmpty()) {
        sql += QStringLiteral(" AND H.ETABLISSEMENT_ID = :ETABLISSEMENT");
        v.push_back({QStringLiteral("ETABLISSEMENT"), etablissementId});
    }
    sql += QStringLiteral(" ORDER BY H.NUMERO, H.HABILITATION_VAVUV_ID");
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    qrGrilleVisu.Close();
    qrGrilleVisu.SetConnection(&c());
    qrGrilleVisu.SetSQL(sql);
    db::Bind(qrGrilleVisu, v);
    qrGrilleVisu.Open();
}

QStringList TdmVisuHabilitation::LibellesTypes() {
    // The list still opens without its types: the combo keeps "L'ensemble" alone and the failure is logged.
    try {
        QStringList l;
        auto q = db::OpenStatement(c(), QStringLiteral("SELECT LIBELLE FROM TYPE_HABILITATIONS ORDER BY LIBELLE"));
        for (q->First(); !q->Eof(); q->Next()) l << q->Fields(0).AsString().trimmed();
        return l;
    } catch (const std::exception&) {
        dm_.Log('I', QString::fromUtf8("LEDRIN : impossible de remplir la Combo de sélection dans VisuHabilitation"),
                QStringLiteral("TdmVisuHabilitation.RemplirValeursSelection"));
        return {};
    }
}

namespace {

// A read that fails is logged with the server's words; the user is told the catalogue's message.
// The suite's own errors (a refusal, a lock that timed out) go on as they are.
template <typename F>
auto lire(TdmMain& dm, const char* journal, const char* tag, int message, F&& f) {
    try {
        // The result type follows the callable, void included, so one wrapper serves the reads
        // that fill a parameter (GetTypeHabils, GetServices) and those that return a value. A
        // plain "not found", such as the false of Charger, is a normal result and is not logged.
        return f();
    } catch (const EQorError&) {
        // This handler stays before the general one: an error that already carries its message for
        // the user must not be replaced by the catalogue text of this particular read.
        throw;
    } catch (const std::exception& e) {
        dm.Log('W', QString::fromUtf8(journal) + QLatin1Char(' ') + QString::fromUtf8(e.what()),
               QString::fromLatin1(tag));
        throw EQorError(dm.GetMessageTexte(message));
    }
}

}  // namespace

// Reads the scale from which surety and indemnity are worked out, in increasing order of
// indemnity. On a failure of the server the scale is emptied, so that a partly filled one is not
// used, and false is returned; executer then refuses the save with message 1, and the next save
// tries the read again because the count is back to zero.
bool TdmVisuHabilitation::GetRegCompt(TChap2Art4_Vs& bareme) {
    try {
        dm_.RafraichirInstantane();
        auto q = db::OpenStatement(c(), QStringLiteral(
            "SELECT CAUTION_INDEMNITE_ID, MMAX_RA_DEB, MMAX_RA_FIN, MMOY_RC_DEB, MMOY_RC_FIN, MTOT_RA_DEB, MTOT_RA_FIN, "
            "MONTANT_CAU, MONTANT_IND FROM CAUTION_INDEMNITE ORDER BY MONTANT_IND, CAUTION_INDEMNITE_ID"));
        bareme.Load(*q);
        return true;
    } catch (const EQorError&) {
        throw;
    } catch (const std::exception& e) {
        dm_.Log('W', QString::fromUtf8("LEDRIN : Impossible de lire le tableau de règlementation comptable ! ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHabilitation.GetRegCompt"));
        bareme.Clear();
        return false;
    }
}

// Fills the object from several reads made one after the other on a snapshot renewed once at the
// start, then records the fingerprint that executer will compare with. A new column that the save
// writes generally has to be added in three places: here, in lectures and in the statement that
// writes it.
bool TdmVisuHabilitation::Charger(std::int64_t id, THabilVavuv& h) {
    return lire(dm_, "LEDRIN : Impossible de lire l'habilitation de régie !", "TdmVisuHabilitation.GetHabilReg", 2, [&] {
        dm_.RafraichirInstantane();
        const db::NamedValues v{{QStringLiteral("h"), static_cast<long long>(id)}};
        auto q = db::OpenStatement(c(), QStringLiteral(
            "SELECT H.HABILITATION_VAVUV_ID, H.ETABLISSEMENT_ID, H.COMPTE_DEPOT_ID, H.REGISSEUR_ID, R.NOM AS RNOM, "
            "R.GRADE AS RGRADE, H.REGISSEUR_SUPPLEANT_ID, S.NOM AS RSUPLNOM, S.GRADE AS RSUPLGRADE, "
            "H.REGISSEUR_PRECEDENT_ID, P.NOM AS RPRECNOM, P.GRADE AS RPRECGRADE, H.NUMERO, H.DUREE, "
            "H.DATE_DEB_HABILITATION, H.DATE_FIN_HABILITATION, H.OBJET, H.DATE_HABILITATION, H.TRANSFERE, "
            "H.DATE_ACCORD_TPG, H.VALIDATION_CLOTURE, H.DATE_CLOTURE, H.INDEMNITE, H.CAUTION, H.DATE_MUTATION, "
            "H.TYPE_HABILITATION_ID, T.LIBELLE AS TH_LIBELLE, D.RIB, D.LIBELLE, D.DOMICILIATION, D.CCP_TRESOR, "
            "D.MONTANT_MAX, D.TENEUR, D.ACCORD_TPG, D.IBAN, D.BIC FROM HABILITATIONS_REGIES H "
            "JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
            "JOIN TYPE_HABILITATIONS T ON T.TYPE_HABILITATION_ID = H.TYPE_HABILITATION_ID "
            "LEFT JOIN REGISSEURS S ON S.REGISSEUR_ID = H.REGISSEUR_SUPPLEANT_ID "
            "LEFT JOIN REGISSEURS P ON P.REGISSEUR_ID = H.REGISSEUR_PRECEDENT_ID "
            "LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = H.COMPTE_DEPOT_ID WHERE H.HABILITATION_VAVUV_ID = :h"), v);
        // No row means that the id is unknown, or that its régisseur or type is missing, since
        // both are inner joins. The object has not been touched at this point. The deputy, the
        // previous régisseur and the deposit account are outer joins because their links may be
        // NULL.
        if (q->RecordCount() != 1) return false;
        h.Load(*q);
        auto r = db::OpenStatement(c(), QStringLiteral(
            "SELECT COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, PERIODICITE_JUSTIF, ENCAISSE_MAX, FONDS_CAISSE_MAX, "
            "RECETTES_MENSUELLES FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID = :h"), v);
        // Which parts exist depends on the type: ecrireParties writes a receipts row unless the
        // authorisation is for advances alone, and an advances row unless it is for receipts
        // alone. A missing row is therefore normal and simply leaves that part as it was.
        if (!r->IsEmpty()) h.LoadVavuvRecette(*r);
        auto a = db::OpenStatement(c(), QStringLiteral(
            "SELECT A.COMPTE_HABILITATION_ID, A.COMPTE_SUIVI_ID, A.PERIODICITE_JUSTIFS, A.DEPENSES_MENSUELLES, A.AVANCE, "
            "A.SERVICE_REFERENCE_ID, S.CODE AS SERVICE_CODE FROM HABILITATIONS_REGIES_AVANCES A "
            "LEFT JOIN SERVICES_REFERENCES S ON S.SERVICE_REFERENCE_ID = A.SERVICE_REFERENCE_ID "
            "WHERE A.HABILITATION_VAVUV_ID = :h"), v);
        if (!a->IsEmpty()) h.LoadVavuvAvance(*a);
        // The join on the functions of the account gives one row for each function, so a means
        // whose account has two functions comes twice. The order keeps the rows of one means next
        // to each other. Means withdrawn by ecrireMoyens (UTILISABLE 'N') stay in the table but
        // are not loaded.
        auto m = db::OpenStatement(c(), QStringLiteral(
            "SELECT M.MOYEN_REGLEMENT_ID, M.COMPTE_CG_ID, M.HABILITATION_VAVUV_ID, M.CODE, M.LIBELLE, M.UTILISABLE, "
            "M.TRANSFERE, M.BORDEREAU, M.NB_CHEQUES_BORDEREAU, M.AVANCE_RECETTE, C.NUMERO AS NUMERO_CG, "
            "C.LIBELLE AS LIBELLE_CG, F.FONCTION_ID FROM MOYENS_REGLEMENT M "
            "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID "
            "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
            "WHERE M.HABILITATION_VAVUV_ID = :h AND M.UTILISABLE = 'O' ORDER BY M.CODE, M.MOYEN_REGLEMENT_ID, F.FONCTION_ID"), v);
        h.MoyenReglements().Load(*m);
        // One text for both tables: %1 is the key column, %2 an extra column (the maximum, for
        // expenses), %3 the table and %4 the authorisation the account must have. A nature whose
        // account lacks that authorisation in AUTORISE_COMPTE is not loaded, since the join is an
        // inner one.
        const QString natures = QStringLiteral(
            "SELECT N.%1, N.HABILITATION_VAVUV_ID, N.COMPTE_CG_ID, N.TRANSFERE, N.CODE, N.UTILISABLE, N.LIBELLE%2, "
            "C.NUMERO AS NUMERO_CG, C.LIBELLE AS LIBELLE_CG, A.AUTORISATION_ID FROM %3 N "
            "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID "
            "JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = '%4' "
            "WHERE N.HABILITATION_VAVUV_ID = :h AND N.UTILISABLE = 'O' ORDER BY N.CODE");
        auto nr = db::OpenStatement(
            c(), natures.arg(QStringLiteral("NATURE_RECETTE_ID"), QString(), QStringLiteral("NATURES_RECETTES"),
                             QStringLiteral("RRAG")), v);
        h.NaturesRecettes().Load(*nr);
        auto nd = db::OpenStatement(
            c(), natures.arg(QStringLiteral("NATURE_DEPENSE_ID"), QStringLiteral(", N.MONTANT_MAX"),
                             QStringLiteral("NATURES_DEPENSES"), QStringLiteral("RGDEP")), v);
        h.NaturesDepenses().Load(*nd);
        // Taken last, under the id executer looks up later. Without an entry here, a save of an
        // existing authorisation is refused with 229, even if nobody else has changed it.
        empreintes_[id].Charger(c(), lectures(id));
        return true;
    });
}

void TdmVisuHabilitation::GetTypeHabils(TTypeHabils& types) {
    lire(dm_, "LEDRIN : Impossible de lire les types d'habilitations !", "TdmVisuHabilitation.GetTypeHabils", 54, [&] {
        auto q = db::OpenStatement(c(), QStringLiteral(
            "SELECT TYPE_HABILITATION_ID, LIBELLE FROM TYPE_HABILITATIONS ORDER BY LIBELLE"));
        types.Load(*q);
    });
}

// Gives the régie accounts of the establishment, each with its functions and a flag telling
// whether another authorisation holds it. The flag helps the choice on screen; Enregistrer checks
// again under lock, because another workstation may take the account between this read and the
// save.
std::vector<CompteRegie> TdmVisuHabilitation::GetCptCG(const THabilVavuv& h) {
    return lire(dm_, "LEDRIN : Impossible de lire les comptes d'habilitation !", "TdmVisuHabilitation.GetCptCG", 6, [&] {
        // The accounts the parts of the other open authorisations hold, gathered once.
        QStringList tenus;
        db::NamedValues v{{QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID}};
        int n = 0;
        // Two tables by two columns give four SELECTs joined by UNION ALL, with the placeholders
        // h1 to h4 all bound to this authorisation's id. An account is held as a régie account or
        // as a follow-up account, on either side, until the closing of its authorisation is
        // validated.
        for (const char* table : {"HABILITATIONS_REGIES_RECETTES", "HABILITATIONS_REGIES_AVANCES"})
            for (const char* colonne : {"COMPTE_HABILITATION_ID", "COMPTE_SUIVI_ID"}) {
                const QString p = QStringLiteral("h%1").arg(++n);
                tenus << QStringLiteral("SELECT P.%1 AS COMPTE_CG_ID FROM %2 P JOIN HABILITATIONS_REGIES H ON "
                                        "H.HABILITATION_VAVUV_ID = P.HABILITATION_VAVUV_ID WHERE H.HABILITATION_VAVUV_ID <> :%3 "
                                        "AND H.VALIDATION_CLOTURE <> 'O' AND P.%1 IS NOT NULL")
                             .arg(QLatin1String(colonne), QLatin1String(table), p);
                v.push_back({p, static_cast<long long>(idDe(h))});
            }
        // DISTINCT in the subquery keeps an account held several times from multiplying the rows
        // of the outer query. "IS NOT NULL" comes back as 1 or 0, hence the reading of UTILISE as
        // an integer.
        auto q = db::OpenStatement(c(), QStringLiteral(
            "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, F.FONCTION_ID, U.COMPTE_CG_ID IS NOT NULL AS UTILISE "
            "FROM COMPTES_CG C JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
            "LEFT JOIN (SELECT DISTINCT COMPTE_CG_ID FROM (%1) T) U ON U.COMPTE_CG_ID = C.COMPTE_CG_ID "
            "WHERE C.ETABLISSEMENT_ID = :e AND F.FONCTION_ID IN ('RGREC', 'RECRG', 'RGAVA', 'DEPRG') "
            "ORDER BY C.NUMERO, C.COMPTE_CG_ID, F.FONCTION_ID").arg(tenus.join(QStringLiteral(" UNION ALL "))), v);
        std::vector<CompteRegie> out;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString id = q->Fields(0).AsString().trimmed();
            // The rows of one account follow each other thanks to the ORDER BY, so a change of id
            // is enough to start a new entry. Example: an account with RGREC and RECRG gives two
            // rows, the first creating the entry and both adding their function to it. Without the
            // order the same account would appear twice.
            if (out.empty() || out.back().id != id)
                out.push_back({id, q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed(), {},
                               q->Fields(4).AsInteger() != 0});
            out.back().fonctions << q->Fields(3).AsString().trimmed();
        }
        return out;
    });
}

// Leaves out a reference service as soon as one of its SERVICES rows has the use 'R'. A reference
// service that has no SERVICES row at all is kept.
void TdmVisuHabilitation::GetServices(const QString& etablissementId, TServices& services) {
    lire(dm_, "LEDRIN : Impossible de lire les services !", "TdmVisuHabilitation.GetServices", 13, [&] {
        auto q = db::OpenStatement(c(), QStringLiteral(
            "SELECT SR.SERVICE_REFERENCE_ID, SR.LIBELLE, '' AS UTILISATION, SR.CODE FROM SERVICES_REFERENCES SR "
            "WHERE SR.ETABLISSEMENT_ID = :e AND NOT EXISTS (SELECT 1 FROM SERVICES S WHERE "
            "S.SERVICE_REFERENCE_ID = SR.SERVICE_REFERENCE_ID AND S.UTILISATION = 'R') ORDER BY SR.SERVICE_REFERENCE_ID"),
            {{QStringLiteral("e"), etablissementId}});
        services.Load(*q);
    });
}

// Gives the régisseurs who can be chosen: those who are not the main régisseur of another
// authorisation of this establishment. Being a deputy or a previous régisseur does not exclude
// anyone, while a closed authorisation still does. The authorisation being edited is set aside, so
// its own régisseur stays in the list. On a failure the list is emptied and false returned.
bool TdmVisuHabilitation::GetRegisseurs(const THabilVavuv& h, TRegisseurs& regisseurs) {
    try {
        auto q = db::OpenStatement(c(), QStringLiteral(
            "SELECT DISTINCT R.REGISSEUR_ID, R.NOM, R.GRADE FROM REGISSEURS R WHERE NOT EXISTS (SELECT 1 FROM "
            "HABILITATIONS_REGIES H WHERE H.REGISSEUR_ID = R.REGISSEUR_ID AND H.ETABLISSEMENT_ID = :e "
            "AND H.HABILITATION_VAVUV_ID <> :h) ORDER BY R.REGISSEUR_ID, R.NOM, R.GRADE"),
            {{QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID}, {QStringLiteral("h"), static_cast<long long>(idDe(h))}});
        regisseurs.Load(*q);
        return true;
    } catch (const EQorError&) {
        throw;
    } catch (const std::exception& e) {
        dm_.Log('W', QString::fromUtf8("LEDRIN : Erreur lors de la sélection des régisseurs ! ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHabilitation.GetRegisseurs"));
        regisseurs.Clear();
        return false;
    }
}

// Looks for the name in all the establishments, without regard to case or outer spaces. It tells
// that a row exists, not that the person holds an authorisation: that is what TypeRegisseurUtilise
// answers.
bool TdmVisuHabilitation::IsRegExistant(const QString& nom) {
    return lire(dm_, "LEDRIN : Erreur lors de la vérification de l'existance du régisseur !", "TdmVisuHabilitation.IsRegExistant", 38, [&] {
        return db::Exists(c(), QStringLiteral("SELECT 1 FROM REGISSEURS WHERE UPPER(NOM) = UPPER(:n)"),
                          {{QStringLiteral("n"), nom.trimmed()}});
    });
}

// Returns the type (RR, RA or RRA) of the other authorisation of this establishment held by a
// régisseur of that name, or an empty string when there is none; with several, the lowest id
// decides. With `verrou` the row found is locked, which has an effect only inside a transaction,
// as in Enregistrer and Muter.
QString TdmVisuHabilitation::TypeRegisseurUtilise(const THabilVavuv& h, const QString& nom, bool verrou) {
    return lire(dm_, "LEDRIN : Impossible de lire les régisseurs déjà en régie !", "TdmVisuHabilitation.IsRegisseurUtiliseTypeReg", 17,
                [&] { return db::ScalarString(c(), QStringLiteral(
        "SELECT H.TYPE_HABILITATION_ID FROM HABILITATIONS_REGIES H JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
        "WHERE H.ETABLISSEMENT_ID = :e AND H.HABILITATION_VAVUV_ID <> :h AND UPPER(R.NOM) = UPPER(:n) "
        "ORDER BY H.HABILITATION_VAVUV_ID LIMIT 1") + (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID},
         {QStringLiteral("h"), static_cast<long long>(idDe(h))},
         {QStringLiteral("n"), nom.trimmed()}}); });
}

// An empty RIB is not looked up, since accounts still waiting for their bank details all have it.
// The count runs over a derived table so that FOR UPDATE applies to the rows themselves and not to
// an aggregate. A failure is logged and thrown again with its own type, which the handlers of
// executer tell apart.
bool TdmVisuHabilitation::IsCompteDepotExistant(const QString& rib, bool verrou) {
    if (rib.isEmpty()) return false;
    try {
        return db::ScalarInteger(c(), QStringLiteral("SELECT COUNT(*) FROM (SELECT COMPTE_DEPOT_ID FROM COMPTES_DEPOTS WHERE RIB = :r%1) D")
                                          .arg(verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                                 {{QStringLiteral("r"), rib}}) == 1;
    } catch (const EQorError&) {
        throw;
    } catch (const std::exception& e) {
        dm_.Log('W', QString::fromUtf8("LEDRIN : Erreur lors de la vérification de l'existance du RIB ! ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHabilitation.IsCompteDepotExistant"));
        throw;
    }
}

// The reads that make up the fingerprint. Charger and executer both use this list, so that they
// compare like with like. A column that is not selected here can change on another workstation
// without being noticed. Reads that may return several rows are ordered by key, otherwise the same
// data in another order would pass for a change. Unlike Charger, the means and natures are read
// with the withdrawn ones included.
LecturesEnregistrement TdmVisuHabilitation::lectures(std::int64_t id) {
    const db::NamedValues v{{QStringLiteral("h"), static_cast<long long>(id)}};
    return {
        {QStringLiteral("SELECT ETABLISSEMENT_ID, TYPE_HABILITATION_ID, COMPTE_DEPOT_ID, REGISSEUR_ID, REGISSEUR_SUPPLEANT_ID, "
                        "REGISSEUR_PRECEDENT_ID, NUMERO, DUREE, DATE_DEB_HABILITATION, DATE_FIN_HABILITATION, OBJET, TRANSFERE, "
                        "DATE_ACCORD_TPG, VALIDATION_CLOTURE, DATE_CLOTURE, INDEMNITE, CAUTION, DATE_MUTATION FROM "
                        "HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = :h"),
         v},
        {QStringLiteral("SELECT COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, PERIODICITE_JUSTIF, ENCAISSE_MAX, FONDS_CAISSE_MAX, "
                        "RECETTES_MENSUELLES FROM HABILITATIONS_REGIES_RECETTES WHERE HABILITATION_VAVUV_ID = :h"),
         v},
        {QStringLiteral("SELECT COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, PERIODICITE_JUSTIFS, SERVICE_REFERENCE_ID, "
                        "DEPENSES_MENSUELLES, AVANCE FROM HABILITATIONS_REGIES_AVANCES WHERE HABILITATION_VAVUV_ID = :h"),
         v},
        {QStringLiteral("SELECT MOYEN_REGLEMENT_ID, COMPTE_CG_ID, CODE, LIBELLE, UTILISABLE, TRANSFERE, BORDEREAU, "
                        "NB_CHEQUES_BORDEREAU, AVANCE_RECETTE FROM MOYENS_REGLEMENT WHERE HABILITATION_VAVUV_ID = :h ORDER BY "
                        "MOYEN_REGLEMENT_ID"),
         v},
        {QStringLiteral("SELECT NATURE_RECETTE_ID, COMPTE_CG_ID, CODE, LIBELLE, UTILISABLE, TRANSFERE FROM NATURES_RECETTES "
                        "WHERE HABILITATION_VAVUV_ID = :h ORDER BY NATURE_RECETTE_ID"),
         v},
        {QStringLiteral("SELECT NATURE_DEPENSE_ID, COMPTE_CG_ID, CODE, LIBELLE, UTILISABLE, TRANSFERE, MONTANT_MAX FROM "
                        "NATURES_DEPENSES WHERE HABILITATION_VAVUV_ID = :h ORDER BY NATURE_DEPENSE_ID"),
         v},
        {QStringLiteral("SELECT R.REGISSEUR_ID, R.NOM, R.GRADE FROM REGISSEURS R JOIN HABILITATIONS_REGIES H ON R.REGISSEUR_ID "
                        "IN (H.REGISSEUR_ID, H.REGISSEUR_SUPPLEANT_ID) WHERE H.HABILITATION_VAVUV_ID = :h ORDER BY "
                        "R.REGISSEUR_ID"),
         v},
    };
}

// State of the request for a document, empty when none exists. majDocuments relies on 'E' for a
// document already printed and sets 'R' for one that has to wait.
QString TdmVisuHabilitation::EtatDocument(std::int64_t habilitationId, int document) {
    return db::ScalarString(c(), QStringLiteral(
        "SELECT ETAT_ID FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = :h AND DOCUMENT_VAVUV_ID = :d"),
        {{QStringLiteral("h"), static_cast<long long>(habilitationId)}, {QStringLiteral("d"), document}});
}

// ---- the save ----

Enregistrement TdmVisuHabilitation::executer(THabilVavuv& h, bool existante, const std::function<void()>& travail,
                                             const QString& action) {
    // Frame common to all the saves. The right is tested before the object or the database is
    // touched, so this refusal has nothing to undo.
    if (!droitEcriture(action)) return {249, {}};
    // Surety and indemnity are written as the scale gives them: never from a missing scale.
    if (!h.Bareme()) {
        // The scale is read once and kept in the module, then lent to the object by pointer:
        // bareme_ must live as long as the objects that received it. An object that already has a
        // scale keeps its own.
        if (bareme_.Count() == 0 && !GetRegCompt(bareme_)) return {1, {}, true};
        h.SetBareme(&bareme_);
    }
    // Copied before the transaction opens, hence before the work can change anything. The handlers
    // below use it on failure; a successful save keeps the new ids.
    const Identifiants avant(h);
    // Notices gathered by a former save that failed must not be shown with this one.
    avisApres_.clear();
    try {
        // The guard is destroyed while an exception leaves the block, before the handlers run.
        // Whatever is thrown below without reaching Commit is therefore rolled back first, and the
        // object restored afterwards.
        TransactionGuard trans(dm_);
        // Authorisations of one establishment are saved one at a time: the checks made under this
        // lock see what the other workstation committed.
        if (!db::Exists(c(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
                        {{QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID}}))
            throw Refuse{{99, {}}};
        // The locks are taken in the same order in all the saves: establishment first,
        // authorisation next. Two saves of one establishment thus queue at the first lock instead
        // of each holding what the other waits for.
        if (existante) {
            if (!db::Exists(c(), QStringLiteral("SELECT 1 FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = :h FOR UPDATE"),
                            {{QStringLiteral("h"), static_cast<long long>(idDe(h))}}))
                throw Refuse{{229, {}}};
            // Another workstation saved it since this one read it: its changes would be lost. One
            // this window never read has nothing to compare: refused the same way.
            const auto lue = empreintes_.find(idDe(h));
            try {
                EmpreinteEnregistrement::VerifierModification(c(), lue != empreintes_.end() ? &lue->second : nullptr);
            } catch (const EEnregistrementModifie&) {
                throw Refuse{{229, {}}};
            }
        }
        // The work has no result to return: it throws Refuse to stop, and adds to avisApres_ what
        // should be told after a success. On a creation it also gives the object its id, so idDe
        // must be called again from here on and not remembered from above.
        travail();
        // What the save leaves, read under lock before the commit: the next save from this window
        // compares with it. A deleted authorisation leaves nothing to compare.
        const bool reste = db::Exists(c(), QStringLiteral("SELECT 1 FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID = :h"),
                                      {{QStringLiteral("h"), static_cast<long long>(idDe(h))}});
        // Built aside and stored after the commit. If Commit throws, empreintes_ still describes
        // what was there before, and the next save compares with the right state.
        EmpreinteEnregistrement apres;
        if (reste) {
            apres.Charger(c(), lectures(idDe(h)));
            apres.Adopter(apres.Relire(c()));
        }
        trans.Commit();
        if (reste)
            empreintes_[idDe(h)] = std::move(apres);
        else
            empreintes_.erase(idDe(h));
        Enregistrement fait;
        fait.avis = std::move(avisApres_);
        return fait;
    } catch (const Refuse& r) {
        avant.Restaurer(h);
        return r.resultat;
    } catch (const EConcurrence&) {
        // Losing a race is answered in one way: a concurrent change, a deadlock and a lock
        // conflict give the same number 229 as a row found modified. A duplicate key has a number
        // of its own, 384.
        avant.Restaurer(h);
        return {229, {}};
    } catch (const EDBMAJDeadLock&) {
        avant.Restaurer(h);
        return {229, {}};
    } catch (const db::DbConflict&) {
        avant.Restaurer(h);
        return {229, {}};
    } catch (const db::DbDuplicateKey&) {
        avant.Restaurer(h);
        return {384, {}};
    } catch (...) {
        // Anything else goes on to the caller as an exception, but with the object already
        // restored, so that the window can keep it open and try again.
        avant.Restaurer(h);
        throw;
    }
}

// Creation, modification and deletion share this path: the checks first, then the hook
// apresControles, then the writes. `portee` matters for a deletion alone, and there for a mixed
// authorisation.
Enregistrement TdmVisuHabilitation::Enregistrer(THabilVavuv& h, int mode, int portee) {
    // Whatever is not marked 'N' has begun its life in the cash office and cannot be deleted. Once
    // TRANSFERE is 'O', Cloturer and ValiderCloture are the way to end it.
    if (mode == mdSuppression && h.TRANSFERE() != QLatin1Char('N')) return {72, {}};
    return executer(h, mode != mdCreation, [&] {
        if (mode == mdCreation || mode == mdModification) {
            // The amounts of both parts are checked whatever the type. Natures marked deleted are
            // passed over, since they will not be written and a wrong amount on them should not
            // block the save. The exception is turned into Refuse so that the user reads the
            // message of the field concerned.
            try {
                ControlerDecimales(h.Recette().RECETTES_MENSUELLES(), ctx_, QStringLiteral("Montant moyen mensuel des recettes"));
                ControlerDecimales(h.Recette().ENCAISSE_MAX(), ctx_, QStringLiteral("Montant encaisse maximum"));
                ControlerDecimales(h.Recette().FONDS_CAISSE_MAX(), ctx_, QStringLiteral("Fonds de caisse maximum"));
                ControlerDecimales(h.Avance().DEPENSES_MENSUELLES(), ctx_, QStringLiteral("Montant moyen mensuel des dépenses"));
                ControlerDecimales(h.Avance().AVANCE(), ctx_, QStringLiteral("Montant de l'avance"));
                for (int i = 0; i < h.NaturesDepenses().Count(); ++i)
                    if (h.NaturesDepenses().Nature(i).Etat() != isDeleted)
                        ControlerDecimales(h.NaturesDepenses().Nature(i).MONTANT_MAX(), ctx_, QStringLiteral("Maximum autorisé"));
                ControlerDecimales(h.CompteDepot().MONTANT_MAX(), ctx_, QStringLiteral("Maximum autorisé"));
            } catch (const EMontantDecimales& e) {
                throw Refuse{{0, e.Message()}};
            }
            // The cash office receives a nature's code and label in fields of their own width.
            const auto longueurs = [](auto& natures) {
                for (int i = 0; i < natures.Count(); ++i)
                    if (natures.Nature(i).Etat() != isDeleted)
                        if (const QString refus = RefusLongueurNature(natures.Nature(i).CODE(), natures.Nature(i).LIBELLE());
                            !refus.isEmpty())
                            throw Refuse{{0, refus}};
            };
            longueurs(h.NaturesRecettes());
            longueurs(h.NaturesDepenses());
            // A régisseur left as he was loaded is not checked again. A new one is, by a locking
            // read, and the message depends on the types of both authorisations. The comparison
            // needs RegisseurInitial to hold the value read from the database, not what the window
            // shows.
            const bool change = mode == mdCreation || h.Regisseur().ID() != h.RegisseurInitial().ID();
            if (change) {
                const QString pris = TypeRegisseurUtilise(h, h.Regisseur().NOM(), true);
                if (!pris.isEmpty()) throw Refuse{{MessageRegisseurUtilise(h.Type().ID(), pris), {}}};
            }
            // This concerns an account that is still to be created (flag set and id "-1") when at
            // least one means of payment needs a deposit account. An account that already has its
            // row is not compared with itself.
            if (h.MoyenReglements().ExisteDepot() && h.CompteDepot().ACreer() &&
                h.CompteDepot().ID() == QLatin1String("-1") && IsCompteDepotExistant(h.CompteDepot().RIB(), true))
                throw Refuse{{0, QStringLiteral("Compte de dépôt %1 déjà créé pour une autre régie. Veuillez le modifier.")
                                     .arg(h.CompteDepot().RIB())}};
        }
        if ((mode == mdCreation || mode == mdModification) && h.TRANSFERE() != QLatin1Char('O')) {
            // One régie account per authorisation: checked again under the establishment's lock, by a
            // locking read, which sees what the other workstation committed while this one waited.
            QStringList ids;
            // Receipts alone gives two accounts to check, advances alone the two others, and a
            // mixed authorisation all four. The side the type does not cover is left out, because
            // it may still hold accounts chosen before the type was changed. Accounts not filled
            // in are skipped by the idOuNull test in the loop.
            if (!h.IsVavuvAvances()) ids << h.Recette().CompteHabilitation().ID() << h.Recette().CompteSuivi().ID();
            if (!h.IsVavuvRecettes()) ids << h.Avance().CompteHabilitation().ID() << h.Avance().CompteSuivi().ID();
            for (const QString& compte : ids)
                if (!idOuNull(compte).isNull() &&
                    db::Exists(c(), QStringLiteral(
                        "SELECT 1 FROM HABILITATIONS_REGIES H "
                        "LEFT JOIN HABILITATIONS_REGIES_RECETTES R ON R.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
                        "LEFT JOIN HABILITATIONS_REGIES_AVANCES A ON A.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
                        "WHERE H.HABILITATION_VAVUV_ID <> :h AND H.VALIDATION_CLOTURE <> 'O' AND :c IN "
                        "(R.COMPTE_HABILITATION_ID, R.COMPTE_SUIVI_ID, A.COMPTE_HABILITATION_ID, A.COMPTE_SUIVI_ID) "
                        "LIMIT 1 FOR UPDATE"),
                        {{QStringLiteral("h"), static_cast<long long>(idDe(h))}, {QStringLiteral("c"), idOuNull(compte)}}))
                    throw Refuse{{11, {}}};
        }
        // Optional hook, run for deletions too, at the point where the locks are held and the
        // checks passed but no row has been written yet. What it throws goes through the handlers
        // of executer and rolls the save back.
        if (apresControles) apresControles();

        if (mode == mdSuppression) {
            supprimer(h, portee);
        } else {
            const bool creation = mode == mdCreation;
            // majDocuments reads this state to tell a creation from a modification. A deletion
            // sets its own in supprimer.
            h.SetEtat(creation ? isNew : isModified);
            if (creation) {
                // Drawn after the checks, so that a creation they refuse does not ask for a
                // number. A number equal to kNumeroMaximum is still accepted, the next one is
                // refused; the test comes before the conversion to int.
                const std::int64_t numero = db::ScalarInteger(c(), QStringLiteral("SELECT GEN_ID_vavuv() AS ID"));
                if (numero > kNumeroMaximum)
                    throw Refuse{{0, QStringLiteral("Le nombre maximum de %1 habilitations de régie est atteint : "
                                                    "aucune habilitation ne peut plus être créée.").arg(kNumeroMaximum)}};
                h.SetNUMERO(static_cast<int>(numero));
            }
            // Noted here because ecrireCompteDepot clears the flag. The order of the writes
            // follows the ids: the deposit account and the régisseurs come first since ecrireLigne
            // stores their ids, then the row itself, whose id is needed by the parts, means,
            // natures and documents.
            const bool depotACreer = h.CompteDepot().ACreer();
            ecrireCompteDepot(h, creation);
            enregistrerRegisseurs(h);
            ecrireLigne(h, creation);
            ecrireParties(h, creation);
            ecrireMoyens(h);
            ecrireNatures(h);
            majDocuments(h, psTout, depotACreer);
            // These clean-ups come after ecrireLigne. Before it, the row would still refer to the
            // former régisseur or account, and the tests for a remaining use would keep them for
            // no reason.
            if (!creation) {
                if (h.RegisseurInitial().ID() != h.Regisseur().ID())
                    supprimerRegisseurSiLibre(h.RegisseurInitial().ID(), idDe(h), 298);
                if (h.SuppleantInitial().ID() != h.Suppleant().ID())
                    supprimerRegisseurSiLibre(h.SuppleantInitial().ID(), idDe(h), 299);
                // The account given up goes unless it holds bank details.
                if (!h.CompteDepotInitial().ID().isEmpty() && h.CompteDepotInitial().ID() != h.CompteDepot().ID())
                    db::Run(c(), QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :d AND "
                                                "COALESCE(RIB, '') = '' AND NOT EXISTS (SELECT 1 FROM HABILITATIONS_REGIES "
                                                "WHERE COMPTE_DEPOT_ID = :d2)"),
                            {{QStringLiteral("d"), idOuNull(h.CompteDepotInitial().ID())},
                             {QStringLiteral("d2"), idOuNull(h.CompteDepotInitial().ID())}});
            }
        }
    });
}

Enregistrement TdmVisuHabilitation::Muter(THabilVavuv& h, const QString& nouveau, const QString& grade, QDate date,
                                          const QString& choisi) {
    // The name is stored trimmed and in upper case. `choisi` is the id of a régisseur picked from
    // the list, and is empty when the name was typed.
    const QString nom = nouveau.trimmed().toUpper();
    if (!date.isValid() || date < ctx_.dateTravail) return {225, {}};
    if (nom.isEmpty()) return {226, {}};
    if (grade.trimmed().isEmpty()) return {24, {}};
    // A typed name is compared with the present one without regard to case and outer spaces, a
    // chosen régisseur by his id. Someone with the same name but another row can therefore
    // succeed, provided he is picked from the list.
    if (choisi.isEmpty() ? nom == h.Regisseur().NOM().trimmed().toUpper() : choisi == h.Regisseur().ID()) return {241, {}};
    return executer(h, true, [&] {
        // A chosen régisseur is known by his row, a typed name by the name: either is refused when it
        // already holds another authorisation of the establishment.
        const bool pris = choisi.isEmpty()
            ? !TypeRegisseurUtilise(h, nom, true).isEmpty()
            : db::ScalarInteger(c(), QStringLiteral("SELECT COUNT(*) FROM (SELECT HABILITATION_VAVUV_ID FROM HABILITATIONS_REGIES "
                                                    "WHERE ETABLISSEMENT_ID = :e AND HABILITATION_VAVUV_ID <> :h AND REGISSEUR_ID = :r "
                                                    "FOR UPDATE) P"),
                                {{QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID},
                                 {QStringLiteral("h"), static_cast<long long>(idDe(h))},
                                 {QStringLiteral("r"), choisi.toLongLong()}}) > 0;
        if (pris) throw Refuse{{227, {}}};
        // The outgoing régisseur becomes the previous one.
        h.RegisseurPrecedent().SetID(h.Regisseur().ID());
        // Must come before the two lines below, which overwrite the present régisseur: the other
        // way round, the newcomer would be recorded as his own predecessor.
        h.RegisseurPrecedent().SetNOM(h.Regisseur().NOM());
        h.Regisseur().SetNOM(nom);
        // "-1" together with the new régisseur flag makes enregistrerRegisseurs insert a row, even
        // if a namesake exists. With a chosen id the flag is off and his existing row is used.
        h.Regisseur().SetID(choisi.isEmpty() ? QStringLiteral("-1") : choisi);
        h.SetNouveauRegisseur(choisi.isEmpty());
        h.Regisseur().SetGRADE(grade.trimmed());
        h.SetDATE_MUTATION(date);
        h.SetEtat(isModified);
        // Comes before ecrireLigne, which stores the id that this call leaves in the object.
        enregistrerRegisseurs(h);
        ecrireLigne(h, false);
        const std::int64_t id = idDe(h);
        // A change of régisseur asks for these documents whatever their present state, printed or
        // not. majDocuments is not called here: it compares with the initial values of an edit,
        // while a change of régisseur has a fixed list, extended when there is a deposit account
        // or a surety.
        demander(id, docNomination);
        if (h.MoyenReglements().ExisteDepot()) demander(id, docAccreditation);
        if (h.GetCaution() > Currency()) {
            demander(id, docCautionnement);
            demander(id, docCertificatLiberatoire);
        }
        demander(id, docRemiseMutation);
    });
}

// First step of the closing. It can be repeated to change the date as long as the closing is not
// validated. The date may go from the working date itself to 31 December of the financial year,
// both included.
Enregistrement TdmVisuHabilitation::Cloturer(THabilVavuv& h, QDate date) {
    if (h.TRANSFERE() != QLatin1Char('O') || h.VALIDATION_CLOTURE() == QLatin1Char('O')) return {63, {}};
    if (!date.isValid() || date < ctx_.dateTravail) return {58, {}};
    if (date > QDate(ctx_.anneeExercice, 12, 31))
        return {0, QStringLiteral("La date de clôture de régie doit appartenir à l'exercice")};
    return executer(h, true, [&] {
        // The row alone receives the date. The object keeps the one it had, and ValiderCloture
        // tests the date of the object, so the authorisation has to be loaded again between the
        // two steps.
        const db::NamedValues v{{QStringLiteral("h"), static_cast<long long>(idDe(h))}};
        db::Run(c(), QStringLiteral("UPDATE HABILITATIONS_REGIES SET DATE_CLOTURE = :d WHERE HABILITATION_VAVUV_ID = :h"),
                {{QStringLiteral("d"), date}, {QStringLiteral("h"), static_cast<long long>(idDe(h))}});
        // The cash office can no longer use them.
        for (const char* t : {"NATURES_RECETTES", "NATURES_DEPENSES", "MOYENS_REGLEMENT"})
            db::Run(c(), QStringLiteral("UPDATE %1 SET UTILISABLE = 'N' WHERE HABILITATION_VAVUV_ID = :h").arg(QLatin1String(t)), v);
        demander(idDe(h), docRemiseFin);
        if (h.GetCaution() > Currency()) demander(idDe(h), docCertificatLiberatoire);
    }, kActionCloture);
}

// Returns 0 when the closing may go on, otherwise the number of the message to show. A mixed
// authorisation needs both sides balanced: with the receipts balanced and the advances not, it
// gives 68, where RA alone gives 67. The side a type does not have is not looked at.
int ControlerSoldes(const QString& type, const SoldesCloture& s) {
    if (type == QLatin1String("RR")) return s.recettes.Solde() ? 0 : 66;
    if (type == QLatin1String("RA")) return s.avances.Solde() ? 0 : 67;
    if (type == QLatin1String("RRA")) return s.recettes.Solde() && s.avances.Solde() ? 0 : 68;
    return 0;
}

// Counts the printed documents among the two listed. ValiderCloture compares the result with the
// number expected for this authorisation. With `verrou` the rows counted are locked, so their
// state cannot change before the commit.
int TdmVisuHabilitation::DocumentsClotureImprimes(const THabilVavuv& h, bool verrou) {
    return static_cast<int>(db::ScalarInteger(c(), QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT DOCUMENT_VAVUV_ID FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = :h AND "
        "DOCUMENT_VAVUV_ID IN (71, 80) AND ETAT_ID = 'E'%1) D").arg(verrou ? QStringLiteral(" FOR UPDATE") : QString()),
        {{QStringLiteral("h"), static_cast<long long>(idDe(h))}}));
}

// Adds up the debits and credits of the régie account of each side. ValiderCloture calls it with
// `verrou`, inside its transaction; without it, and outside a transaction, the snapshot is renewed
// first so that the totals are recent.
SoldesCloture TdmVisuHabilitation::GetSoldesCloture(const THabilVavuv& h, bool verrou) {
    if (!verrou && !dm_.InTransaction()) dm_.RafraichirInstantane();
    SoldesCloture s;
    // Each side from its own part: never guessed from the order of the account numbers.
    for (auto [table, solde] : {std::pair{QStringLiteral("HABILITATIONS_REGIES_RECETTES"), &s.recettes},
                                std::pair{QStringLiteral("HABILITATIONS_REGIES_AVANCES"), &s.avances}}) {
        auto q = db::OpenStatement(c(), QStringLiteral(
            "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, C.ETABLISSEMENT_ID FROM %1 P JOIN COMPTES_CG C "
            "ON C.COMPTE_CG_ID = P.COMPTE_HABILITATION_ID WHERE P.HABILITATION_VAVUV_ID = :h").arg(table),
            {{QStringLiteral("h"), static_cast<long long>(idDe(h))}});
        // A type without this side has no row here. Its totals stay at their initial value, and
        // ControlerSoldes does not consult them for that type.
        if (q->IsEmpty()) continue;
        solde->numero = q->Fields(1).AsString().trimmed();
        solde->libelle = q->Fields(2).AsString().trimmed();
        // Locked, the lines read cannot change nor new ones come until the validation commits.
        auto t = db::OpenStatement(c(), QStringLiteral(
            "SELECT L.DEBIT, L.CREDIT FROM LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
            "WHERE L.COMPTE_CG_ID = :c AND E.ETABLISSEMENT_ID = :e%1").arg(verrou ? QStringLiteral(" FOR UPDATE") : QString()),
            {{QStringLiteral("c"), q->Fields(0).AsString().trimmed().toLongLong()},
             {QStringLiteral("e"), q->Fields(3).AsString().trimmed()}});
        // The lines are fetched and added here rather than by SUM in the query, so that FOR UPDATE
        // bears on the lines that make up the total.
        for (t->First(); !t->Eof(); t->Next()) {
            solde->debit = solde->debit + t->Fields(0).AsCurrency();
            solde->credit = solde->credit + t->Fields(1).AsCurrency();
        }
    }
    return s;
}

// Last step of the closing. Validation takes the authorisation out of both grids, frees its
// accounts for others (GetCptCG and Enregistrer ignore validated closings) and detaches the
// deposit account, whose own row is not deleted.
Enregistrement TdmVisuHabilitation::ValiderCloture(THabilVavuv& h) {
    if (!h.DATE_CLOTURE().isValid()) return {62, {}};
    return executer(h, true, [&] {
        const long long id = idDe(h);
        // The closing documents must be printed first, and the régie accounts balanced.
        if (DocumentsClotureImprimes(h, true) < DocumentsClotureAttendus(h)) throw Refuse{{65, {}}};
        // 0 means balanced and skips the branch; another value is the message itself. The balances
        // are read under lock, so that no posting can slip in between this test and the commit.
        if (const int m = ControlerSoldes(h.Type().ID(), GetSoldesCloture(h, true))) throw Refuse{{m, {}}};
        db::Run(c(), QStringLiteral("UPDATE HABILITATIONS_REGIES SET VALIDATION_CLOTURE = 'O', COMPTE_DEPOT_ID = NULL "
                                    "WHERE HABILITATION_VAVUV_ID = :h"),
                {{QStringLiteral("h"), id}});
    }, kActionCloture);
}

// Makes sure that the main régisseur and the deputy have a row, and puts its id in the object for
// ecrireLigne. The two are not treated alike: the main one follows his id and the new régisseur
// flag, the deputy is looked up by his name each time.
void TdmVisuHabilitation::enregistrerRegisseurs(THabilVavuv& h) {
    TRegisseur& r = h.Regisseur();
    const bool inconnu = r.ID().isEmpty() || r.ID() == QLatin1String("-1");
    // Three cases. With the flag set, a row is inserted without any search. With no known id but
    // no flag, the name is searched: a match is reused and receives the grade, otherwise a row is
    // inserted. With a known id, the grade is updated if the régisseur was modified.
    if (h.NouveauRegisseur() || inconnu) {
        // A new régisseur is a row of his own: a namesake serving elsewhere keeps his row and grade.
        const QString existant = h.NouveauRegisseur() ? QString() : db::ScalarString(c(), QStringLiteral(
            "SELECT REGISSEUR_ID FROM REGISSEURS WHERE UPPER(NOM) = UPPER(:n) ORDER BY REGISSEUR_ID LIMIT 1"),
            {{QStringLiteral("n"), r.NOM().trimmed()}});
        if (!existant.isEmpty()) {
            r.SetID(existant);
            db::Run(c(), QStringLiteral("UPDATE REGISSEURS SET GRADE = :g WHERE REGISSEUR_ID = :r"),
                    {{QStringLiteral("g"), r.GRADE()}, {QStringLiteral("r"), existant.toLongLong()}});
        } else {
            const std::int64_t id = dm_.GetNewId();
            db::Run(c(), QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (:r, :n, :g)"),
                    {{QStringLiteral("r"), static_cast<long long>(id)}, {QStringLiteral("n"), r.NOM().trimmed()},
                     {QStringLiteral("g"), r.GRADE()}});
            r.SetID(QString::number(id));
        }
    } else if (r.Etat() == isModified) {
        // The grade alone is written. The name of an existing row is not changed here, because
        // other authorisations may refer to the same person.
        db::Run(c(), QStringLiteral("UPDATE REGISSEURS SET GRADE = :g WHERE REGISSEUR_ID = :r"),
                {{QStringLiteral("g"), r.GRADE()}, {QStringLiteral("r"), r.ID().toLongLong()}});
    }
    TRegisseur& s = h.Suppleant();
    // An emptied name removes the deputy: the id becomes '' and ecrireLigne stores NULL. Otherwise
    // the id already in the object is not trusted, since the user may have typed another name over
    // it; the lowest id with that name is taken, its grade left as stored.
    if (s.NOM().trimmed().isEmpty()) {
        s.SetID(QString());
    } else {
        QString existant;
        try {
            existant = db::ScalarString(c(), QStringLiteral(
                "SELECT REGISSEUR_ID FROM REGISSEURS WHERE UPPER(NOM) = UPPER(:n) ORDER BY REGISSEUR_ID LIMIT 1"),
                {{QStringLiteral("n"), s.NOM().trimmed()}});
        } catch (const EQorError&) {
            throw;
        } catch (const std::exception& e) {
            dm_.Log('I', QString::fromUtf8("LEDRIN : Erreur lors de la récupération de l'identifiant d'un régisseur ! ") +
                             QString::fromUtf8(e.what()),
                    QStringLiteral("TdmVisuHabilitation.GetRegisseurID"));
            throw;
        }
        if (!existant.isEmpty()) {
            s.SetID(existant);
        } else {
            const std::int64_t id = dm_.GetNewId();
            db::Run(c(), QStringLiteral("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM, GRADE) VALUES (:r, :n, :g)"),
                    {{QStringLiteral("r"), static_cast<long long>(id)}, {QStringLiteral("n"), s.NOM().trimmed()},
                     {QStringLiteral("g"), s.GRADE()}});
            s.SetID(QString::number(id));
        }
    }
}

void TdmVisuHabilitation::ecrireLigne(THabilVavuv& h, bool insertion) {
    // Called before the values are gathered, because it also recomputes the surety and indemnity
    // bound below. Read earlier, they could belong to the former amounts.
    const int duree = h.GetDuree();
    const bool permanente = duree == THabilVavuv::kPermanent;
    // The id is set first since idDe, used in the values just below and in all the later writes of
    // the save, takes it from the object.
    if (insertion) h.SetID(QString::number(dm_.GetNewId()));
    // One set of values for both statements, which use the same placeholders: a column added to
    // one needs its value here and its place in the other. On an insertion the previous régisseur,
    // the agreement date and the date of change are forced to NULL and the transfer to 'N',
    // whatever the object holds. A permanent authorisation stores DateSansPeriode as both its
    // bounds and the working date as its own date; otherwise that date is the start of the period.
    db::NamedValues v{
        {QStringLiteral("h"), static_cast<long long>(idDe(h))},
        {QStringLiteral("e"), h.Etablissement().ETABLISSEMENT_ID},
        {QStringLiteral("d"), idOuNull(h.CompteDepot().ID())},
        {QStringLiteral("r"), idOuNull(h.Regisseur().ID())},
        {QStringLiteral("s"), idOuNull(h.Suppleant().ID())},
        {QStringLiteral("p"), insertion ? Value() : idOuNull(h.RegisseurPrecedent().ID())},
        {QStringLiteral("n"), h.NUMERO()},
        {QStringLiteral("du"), duree},
        {QStringLiteral("dd"), permanente ? Value(THabilVavuv::DateSansPeriode()) : dateOuNull(h.DATE_DEB_HABILITATION())},
        {QStringLiteral("df"), permanente ? Value(THabilVavuv::DateSansPeriode()) : dateOuNull(h.DATE_FIN_HABILITATION())},
        {QStringLiteral("o"), h.OBJET()},
        {QStringLiteral("dh"), permanente || !h.DATE_DEB_HABILITATION().isValid() ? Value(ctx_.dateTravail)
                                                                                   : Value(h.DATE_DEB_HABILITATION())},
        {QStringLiteral("tr"), insertion ? QStringLiteral("N") : QString(h.TRANSFERE())},
        {QStringLiteral("tpg"), insertion ? Value() : dateOuNull(h.DATE_ACCORD_TPG())},
        {QStringLiteral("i"), h.GetIndemnite()},
        {QStringLiteral("c"), h.GetCaution()},
        {QStringLiteral("m"), insertion ? Value() : dateOuNull(h.DATE_MUTATION())},
        {QStringLiteral("t"), h.Type().ID()},
    };
    // The insertion sets the closing columns to 'N' and NULL. The update does not mention them, so
    // that an ordinary save cannot undo what Cloturer and ValiderCloture wrote.
    if (insertion)
        db::Run(c(), QStringLiteral(
            "INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, COMPTE_DEPOT_ID, REGISSEUR_ID, "
            "REGISSEUR_SUPPLEANT_ID, REGISSEUR_PRECEDENT_ID, NUMERO, DUREE, DATE_DEB_HABILITATION, DATE_FIN_HABILITATION, "
            "OBJET, DATE_HABILITATION, TRANSFERE, DATE_ACCORD_TPG, VALIDATION_CLOTURE, DATE_CLOTURE, INDEMNITE, CAUTION, "
            "DATE_MUTATION, TYPE_HABILITATION_ID) VALUES (:h, :e, :d, :r, :s, :p, :n, :du, :dd, :df, :o, :dh, :tr, :tpg, "
            "'N', NULL, :i, :c, :m, :t)"), v);
    else
        db::Run(c(), QStringLiteral(
            "UPDATE HABILITATIONS_REGIES SET ETABLISSEMENT_ID = :e, COMPTE_DEPOT_ID = :d, REGISSEUR_ID = :r, "
            "REGISSEUR_SUPPLEANT_ID = :s, REGISSEUR_PRECEDENT_ID = :p, NUMERO = :n, DUREE = :du, "
            "DATE_DEB_HABILITATION = :dd, DATE_FIN_HABILITATION = :df, OBJET = :o, DATE_HABILITATION = :dh, "
            "TRANSFERE = :tr, DATE_ACCORD_TPG = :tpg, INDEMNITE = :i, CAUTION = :c, DATE_MUTATION = :m, "
            "TYPE_HABILITATION_ID = :t WHERE HABILITATION_VAVUV_ID = :h"), v);
}

void TdmVisuHabilitation::ecrireParties(THabilVavuv& h, bool creation) {
    const long long id = idDe(h);
    const bool recettes = !h.IsVavuvAvances(), avances = !h.IsVavuvRecettes();
    const TVavuvRecette& r = h.Recette();
    // The row is written when the part was modified, and also when the type changed: going from RA
    // to RRA needs a receipts row even if its fields were not touched. Since such a row may or may
    // not exist already, one statement inserts or updates; this depends on a unique key on
    // HABILITATION_VAVUV_ID.
    if (recettes && (creation || r.Etat() == isModified || h.TypeInitial().ID() != h.Type().ID()))
        db::Run(c(), QStringLiteral(
            "INSERT INTO HABILITATIONS_REGIES_RECETTES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, "
            "ENCAISSE_MAX, FONDS_CAISSE_MAX, RECETTES_MENSUELLES, PERIODICITE_JUSTIF) VALUES (:h, :ch, :cs, :em, :fc, :rm, :pj) "
            "ON DUPLICATE KEY UPDATE COMPTE_HABILITATION_ID = VALUES(COMPTE_HABILITATION_ID), "
            "COMPTE_SUIVI_ID = VALUES(COMPTE_SUIVI_ID), ENCAISSE_MAX = VALUES(ENCAISSE_MAX), "
            "FONDS_CAISSE_MAX = VALUES(FONDS_CAISSE_MAX), RECETTES_MENSUELLES = VALUES(RECETTES_MENSUELLES), "
            "PERIODICITE_JUSTIF = VALUES(PERIODICITE_JUSTIF)"),
            {{QStringLiteral("h"), id}, {QStringLiteral("ch"), idOuNull(r.CompteHabilitation().ID())},
             {QStringLiteral("cs"), idOuNull(r.CompteSuivi().ID())}, {QStringLiteral("em"), r.ENCAISSE_MAX()},
             {QStringLiteral("fc"), r.FONDS_CAISSE_MAX()}, {QStringLiteral("rm"), r.RECETTES_MENSUELLES()},
             {QStringLiteral("pj"), r.PERIODICITE_JUSTIF()}});
    const TVavuvAvance& a = h.Avance();
    // Same rule as for the receipts. Note the column names: PERIODICITE_JUSTIFS in this table,
    // PERIODICITE_JUSTIF in the receipts one.
    if (avances && (creation || a.Etat() == isModified || h.TypeInitial().ID() != h.Type().ID()))
        db::Run(c(), QStringLiteral(
            "INSERT INTO HABILITATIONS_REGIES_AVANCES (HABILITATION_VAVUV_ID, COMPTE_HABILITATION_ID, COMPTE_SUIVI_ID, "
            "SERVICE_REFERENCE_ID, DEPENSES_MENSUELLES, AVANCE, PERIODICITE_JUSTIFS) VALUES (:h, :ch, :cs, :s, :dm, :a, :pj) "
            "ON DUPLICATE KEY UPDATE COMPTE_HABILITATION_ID = VALUES(COMPTE_HABILITATION_ID), "
            "COMPTE_SUIVI_ID = VALUES(COMPTE_SUIVI_ID), SERVICE_REFERENCE_ID = VALUES(SERVICE_REFERENCE_ID), "
            "DEPENSES_MENSUELLES = VALUES(DEPENSES_MENSUELLES), AVANCE = VALUES(AVANCE), "
            "PERIODICITE_JUSTIFS = VALUES(PERIODICITE_JUSTIFS)"),
            {{QStringLiteral("h"), id}, {QStringLiteral("ch"), idOuNull(a.CompteHabilitation().ID())},
             {QStringLiteral("cs"), idOuNull(a.CompteSuivi().ID())}, {QStringLiteral("s"), idOuNull(a.Service().ID())},
             {QStringLiteral("dm"), a.DEPENSES_MENSUELLES()}, {QStringLiteral("a"), a.AVANCE()},
             {QStringLiteral("pj"), a.PERIODICITE_JUSTIFS()}});
}

void TdmVisuHabilitation::ecrireCompteDepot(THabilVavuv& h, bool creation) {
    TCompteDepot& d = h.CompteDepot();
    // Without a means of payment that needs it, no account is written. On a creation the account
    // prepared by the window is forgotten, flag and id together, so that the row is stored without
    // one.
    if (!h.MoyenReglements().ExisteDepot()) {
        if (creation && d.ACreer()) {
            d.SetACreer(false);
            d.SetID(QString());
        }
        return;
    }
    // "-1" with the flag is an account to insert; any other is updated if it was modified. A
    // choice of another existing account without changes to it writes nothing here: ecrireLigne
    // stores the link.
    const bool nouveau = d.ACreer() && d.ID() == QLatin1String("-1");
    if (!nouveau && d.Etat() != isModified) return;
    // Its holder: a new row unless the account names one.
    long long teneur = d.TENEUR_ID();
    // Both 0 and -1 stand for no holder yet. The holder is written before the account, because the
    // account stores his id; an existing holder is renamed when a name is given, and an empty name
    // leaves his own alone.
    if (teneur == 0 || teneur == -1) {
        teneur = dm_.GetNewId();
        db::Run(c(), QStringLiteral("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE) VALUES (:t, :l)"),
                {{QStringLiteral("t"), teneur}, {QStringLiteral("l"), d.TENEUR()}});
    } else if (!d.TENEUR().isEmpty()) {
        db::Run(c(), QStringLiteral("UPDATE TENEURS_COMPTES SET LIBELLE = :l WHERE TENEUR_ID = :t"),
                {{QStringLiteral("t"), teneur}, {QStringLiteral("l"), d.TENEUR()}});
    }
    // Clearing the flag and setting the id makes the object agree with the new row. If the save
    // fails later, Identifiants puts both back, so the next attempt inserts the account again.
    if (nouveau) {
        const std::int64_t id = dm_.GetNewId();
        d.SetID(QString::number(id));
        d.SetACreer(false);
        db::Run(c(), QStringLiteral(
            "INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB, LIBELLE, DOMICILIATION, CCP_TRESOR, MONTANT_MAX, TENEUR, "
            "ACCORD_TPG, IBAN, BIC, TENEUR_ID) VALUES (:d, :rib, :l, ' ', :ct, :m, :t, :a, :iban, :bic, :tid)"),
            {{QStringLiteral("d"), static_cast<long long>(id)}, {QStringLiteral("rib"), d.RIB()},
             {QStringLiteral("l"), d.LIBELLE()}, {QStringLiteral("ct"), QString(d.CCP_TRESOR())},
             {QStringLiteral("m"), d.MONTANT_MAX()}, {QStringLiteral("t"), d.TENEUR()},
             {QStringLiteral("a"), QString(d.ACCORD_TPG())}, {QStringLiteral("iban"), d.IBAN()},
             {QStringLiteral("bic"), d.BIC()}, {QStringLiteral("tid"), teneur}});
    } else {
        // The update leaves RIB, IBAN, BIC, CCP_TRESOR and ACCORD_TPG as they are stored, so a
        // change of these fields in the object is not saved by this path.
        db::Run(c(), QStringLiteral(
            "UPDATE COMPTES_DEPOTS SET LIBELLE = :l, DOMICILIATION = ' ', MONTANT_MAX = :m, TENEUR = :t, TENEUR_ID = :tid "
            "WHERE COMPTE_DEPOT_ID = :d"),
            {{QStringLiteral("d"), idOuNull(d.ID())}, {QStringLiteral("l"), d.LIBELLE()},
             {QStringLiteral("m"), d.MONTANT_MAX()}, {QStringLiteral("t"), d.TENEUR()}, {QStringLiteral("tid"), teneur}});
    }
}

void TdmVisuHabilitation::ecrireMoyens(THabilVavuv& h) {
    // The state of each means decides: deleted, new or modified ones are written, the others left
    // alone. For a deletion, supprimer first marks the means to remove and then calls this same
    // method.
    TMoyenReglements& moyens = h.MoyenReglements();
    for (int i = 0; i < moyens.Count(); ++i) {
        TMoyenReglement& m = moyens.Moyen(i);
        const long long compte = m.Compte() ? m.Compte()->ID().toLongLong() : 0;
        if (m.Etat() == isDeleted) {
            // Added and removed in the same edit: it was never stored, so there is nothing to
            // delete.
            if (m.ID().isEmpty()) continue;
            // A means the cash office already received keeps its code: it is only withdrawn.
            if (m.TRANSFERE() == QLatin1String("O"))
                db::Run(c(), QStringLiteral("UPDATE MOYENS_REGLEMENT SET UTILISABLE = 'N' WHERE MOYEN_REGLEMENT_ID = :m"),
                        {{QStringLiteral("m"), m.ID().toLongLong()}});
            else
                db::Run(c(), QStringLiteral("DELETE FROM MOYENS_REGLEMENT WHERE MOYEN_REGLEMENT_ID = :m"),
                        {{QStringLiteral("m"), m.ID().toLongLong()}});
        } else if (m.Etat() == isNew) {
            // A new means starts usable and not transferred, whatever the object says, and an
            // empty BORDEREAU is stored as 'N'. The generated id goes into the row and is not
            // given back to the object.
            db::Run(c(), QStringLiteral(
                "INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, COMPTE_CG_ID, HABILITATION_VAVUV_ID, CODE, LIBELLE, "
                "UTILISABLE, TRANSFERE, BORDEREAU, NB_CHEQUES_BORDEREAU, AVANCE_RECETTE) VALUES "
                "(:m, :c, :h, :code, :l, 'O', 'N', :b, :nb, :ar)"),
                {{QStringLiteral("m"), static_cast<long long>(dm_.GetNewId())}, {QStringLiteral("c"), compte},
                 {QStringLiteral("h"), static_cast<long long>(idDe(h))}, {QStringLiteral("code"), m.CODE()},
                 {QStringLiteral("l"), m.LIBELLE()},
                 {QStringLiteral("b"), m.BORDEREAU().isEmpty() ? QStringLiteral("N") : m.BORDEREAU()},
                 {QStringLiteral("nb"), m.NB_CHEQUES_BORDEREAU()}, {QStringLiteral("ar"), m.AVANCE_RECETTE()}});
        } else if (m.Etat() == isModified) {
            // The account is not among the columns updated: changing it takes a deletion and a new
            // means.
            db::Run(c(), QStringLiteral(
                "UPDATE MOYENS_REGLEMENT SET CODE = :code, LIBELLE = :l, UTILISABLE = :u, TRANSFERE = :t, BORDEREAU = :b, "
                "NB_CHEQUES_BORDEREAU = :nb, AVANCE_RECETTE = :ar WHERE MOYEN_REGLEMENT_ID = :m"),
                {{QStringLiteral("m"), m.ID().toLongLong()}, {QStringLiteral("code"), m.CODE()},
                 {QStringLiteral("l"), m.LIBELLE()}, {QStringLiteral("u"), m.UTILISABLE()},
                 {QStringLiteral("t"), m.TRANSFERE()}, {QStringLiteral("b"), m.BORDEREAU()},
                 {QStringLiteral("nb"), m.NB_CHEQUES_BORDEREAU()}, {QStringLiteral("ar"), m.AVANCE_RECETTE()}});
        }
    }
}

void TdmVisuHabilitation::ecrireNatures(THabilVavuv& h) {
    const long long hid = idDe(h);
    // One function for both tables. `maximum` also serves as the marker of the expense side: when
    // it is null there is no MONTANT_MAX column, and a refused deletion gives message 135 instead
    // of 136.
    const auto ecrire = [&](TNatureRegie& n, const QString& table, const QString& cle, const Currency* maximum) {
        const long long compte = n.Compte() ? n.Compte()->ID().toLongLong() : 0;
        if (n.Etat() == isDeleted) {
            if (n.ID().isEmpty()) return;
            // A nature the cash office already has is withdrawn and its row kept, so what refers
            // to it stays valid. Another one is deleted; if the server refuses, supprimerOuRefuser
            // cancels the whole save with the message.
            if (n.TRANSFERE() == QLatin1Char('O'))
                db::Run(c(), QStringLiteral("UPDATE %1 SET UTILISABLE = 'N' WHERE %2 = :n").arg(table, cle),
                        {{QStringLiteral("n"), n.ID().toLongLong()}});
            else
                supprimerOuRefuser(maximum ? QString::fromUtf8("LEDRIN : Impossible de supprimer la nature de dépenses ! ")
                                           : QString::fromUtf8("LEDRIN : Impossible de supprimer la nature de recettes ! : "),
                                   maximum ? 136 : 135, [&] {
                                       db::Run(c(), QStringLiteral("DELETE FROM %1 WHERE %2 = :n").arg(table, cle),
                                               {{QStringLiteral("n"), n.ID().toLongLong()}});
                                   });
        } else if (n.Etat() == isNew) {
            db::NamedValues v{{QStringLiteral("n"), static_cast<long long>(dm_.GetNewId())},
                              {QStringLiteral("h"), hid},
                              {QStringLiteral("c"), compte},
                              {QStringLiteral("code"), n.CODE()},
                              {QStringLiteral("l"), n.LIBELLE()}};
            if (maximum) v.push_back({QStringLiteral("mx"), *maximum});
            // For a receipt, %3 and %4 are empty and the statement has five bound values. For an
            // expense they become ", MONTANT_MAX" and ", :mx", matching the sixth value added
            // above. The three must change together.
            db::Run(c(), QStringLiteral("INSERT INTO %1 (%2, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE, LIBELLE, TRANSFERE, "
                                        "UTILISABLE%3) VALUES (:n, :h, :c, :code, :l, 'N', 'O'%4)")
                             .arg(table, cle, maximum ? QStringLiteral(", MONTANT_MAX") : QString(),
                                  maximum ? QStringLiteral(", :mx") : QString()), v);
        } else if (n.Etat() == isModified) {
            db::NamedValues v{{QStringLiteral("n"), n.ID().toLongLong()},
                              {QStringLiteral("code"), n.CODE()},
                              {QStringLiteral("l"), n.LIBELLE()}};
            if (maximum) v.push_back({QStringLiteral("mx"), *maximum});
            // arg() replaces by number and not by position, so %3 may stand before %2 in the text.
            // TRANSFERE and UTILISABLE are not updated here, unlike for the means of payment.
            db::Run(c(), QStringLiteral("UPDATE %1 SET CODE = :code, LIBELLE = :l%3 WHERE %2 = :n")
                             .arg(table, cle, maximum ? QStringLiteral(", MONTANT_MAX = :mx") : QString()), v);
        }
    };
    // Each side keeps the natures of its own kind only.
    TNaturesRecettes& recettes = h.NaturesRecettes();
    // The type is tested in the loop condition: for an authorisation of advances alone nothing is
    // written on this side, not even the deletions. supprimer relies on its later clean-up of the
    // whole table for what is left.
    for (int i = 0; i < recettes.Count() && !h.IsVavuvAvances(); ++i)
        ecrire(recettes.Nature(i), QStringLiteral("NATURES_RECETTES"), QStringLiteral("NATURE_RECETTE_ID"), nullptr);
    TNaturesDepenses& depenses = h.NaturesDepenses();
    for (int i = 0; i < depenses.Count() && !h.IsVavuvRecettes(); ++i) {
        const Currency maximum = depenses.Nature(i).MONTANT_MAX();
        ecrire(depenses.Nature(i), QStringLiteral("NATURES_DEPENSES"), QStringLiteral("NATURE_DEPENSE_ID"), &maximum);
    }
}

// ---- the requests of the official documents ----

void TdmVisuHabilitation::demander(std::int64_t habilitation, int document, const QString& etat) {
    // One request per authorisation and document: asking again only sets its state.
    db::Run(c(), QStringLiteral(
        "INSERT INTO EDITION_DOC_VAVUV (EDITION_DOC_VAVUV_ID, HABILITATION_VAVUV_ID, DOCUMENT_VAVUV_ID, ETAT_ID) "
        "VALUES (:id, :h, :d, :e) ON DUPLICATE KEY UPDATE ETAT_ID = VALUES(ETAT_ID)"),
        {{QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())},
         {QStringLiteral("h"), static_cast<long long>(habilitation)},
         {QStringLiteral("d"), document},
         {QStringLiteral("e"), etat}});
}

// Removes the request whatever its state, printed or not. When there is none the statement deletes
// nothing, so callers need not test first.
void TdmVisuHabilitation::retirer(std::int64_t habilitation, int document) {
    db::Run(c(), QStringLiteral("DELETE FROM EDITION_DOC_VAVUV WHERE HABILITATION_VAVUV_ID = :h AND DOCUMENT_VAVUV_ID = :d"),
            {{QStringLiteral("h"), static_cast<long long>(habilitation)}, {QStringLiteral("d"), document}});
}

// Compares the object with the values it was loaded with, and asks for or withdraws each official
// document. It must run after the row is written, since it needs the id, and with the state of the
// object set, since that tells creation, modification and deletion apart. For a deletion, `portee`
// names the side removed: with psAvances the receipts remain.
void TdmVisuHabilitation::majDocuments(THabilVavuv& h, int portee, bool depotACreer) {
    const std::int64_t id = idDe(h);
    const bool creation = h.Etat() == isNew, suppression = h.Etat() == isDeleted;
    const QString type = h.Type().ID();
    const bool typeChange = h.Type().ID() != h.TypeInitial().ID();
    const int docType = type == QLatin1String("RR") ? docCreationRecettes
                        : type == QLatin1String("RA") ? docCreationAvances : docCreationMixte;
    const TCompteDepot& depot = h.CompteDepot();
    const bool depotChange = depot.ID() != h.CompteDepotInitial().ID() ||
                             depot.MONTANT_MAX() != h.CompteDepotInitial().MONTANT_MAX();
    const int duree = h.GetDuree();  // also recomputes surety and indemnity
    // A previous duration of 0 means that none is known, and does not count as a change. Example:
    // from 0 to 3 is no change, from 2 to 3 is one.
    const bool dureeChange = duree != h.DureePrecedente() && h.DureePrecedente() != 0;

    // The creation order.
    if (creation || (!suppression && typeChange)) {
        // From RR to RRA both single orders are withdrawn and the mixed one requested. From RRA to
        // RR the mixed one goes. From RR to RA the receipts order stays on record and the advances
        // order is added: between single types nothing but the mixed order is withdrawn. On a
        // creation the two other orders are withdrawn in all cases.
        for (const int d : {docCreationRecettes, docCreationAvances, docCreationMixte})
            if (d != docType && (creation || d == docCreationMixte || docType == docCreationMixte)) retirer(id, d);
        demander(id, docType);
    } else if (!suppression) {
        // Two conditions are needed to ask for the order again: a part covered by the type is
        // marked modified, and something among the natures, the ceiling or advance, the duration
        // and the deposit account differs from what was loaded. A change of another field of the
        // part, such as the monthly receipts, does not ask for it by itself.
        const bool recettes = h.Recette().Etat() == isModified, avances = h.Avance().Etat() == isModified;
        const bool encaisse = h.Recette().ENCAISSE_MAX() != h.Recette().EncaisseMaxInitial();
        const bool avance = h.Avance().AVANCE() != h.Avance().AvanceInitiale();
        bool demande = false;
        if (recettes && type == QLatin1String("RR"))
            demande = h.NaturesRecettes().HasChanges() || encaisse || dureeChange || depotChange;
        else if (avances && type == QLatin1String("RA"))
            demande = h.NaturesDepenses().HasChanges() || avance || dureeChange || depotChange;
        else if ((recettes || avances) && type == QLatin1String("RRA"))
            demande = h.NaturesRecettes().HasChanges() || h.NaturesDepenses().HasChanges() || encaisse || avance ||
                      dureeChange || depotChange;
        if (demande) demander(id, docType);
    } else {
        // The mixed order goes in all cases. After a partial deletion the side that remains
        // receives its own order, as if it had been created alone.
        retirer(id, docCreationMixte);
        if (portee == psTout) {
            retirer(id, docCreationRecettes);
            retirer(id, docCreationAvances);
        } else if (portee == psAvances) {
            retirer(id, docCreationAvances);
            demander(id, docCreationRecettes);
        } else {
            retirer(id, docCreationRecettes);
            demander(id, docCreationAvances);
        }
    }

    // The opening of a Treasury account (never abroad).
    const TMoyenReglements& moyens = h.MoyenReglements();
    // Complete means here that the account has a real id and a label. An account just inserted by
    // ecrireCompteDepot with no label has an id and is still incomplete.
    const bool complet = !depot.ID().isEmpty() && depot.ID() != QLatin1String("-1") && !depot.LIBELLE().isEmpty();
    if (ctx_.codeMetropole != QLatin1Char('E')) {
        if (moyens.ExisteDepot() && !suppression) {
            // While the account is incomplete and its opening is wanted, the document is requested
            // if the deposit means has the DEPTR function and withdrawn if not. Once the account
            // is complete the request has no object and goes. Incomplete with no opening wanted,
            // the request is left as it stands.
            if (!complet && h.OuvertureCompteDepot()) {
                const TMoyenReglement* m = moyens.GetDepot();
                if (m && m->HasFonctionDEPTR())
                    demander(id, docOuvertureCompteTresor);
                else
                    retirer(id, docOuvertureCompteTresor);
            } else if (complet) {
                retirer(id, docOuvertureCompteTresor);
            }
        } else if (!suppression || portee == psTout || (portee == psAvances && !moyens.ExisteDEPTRRecettes()) ||
                   (portee == psRecettes && !moyens.ExisteDEPTRAvances())) {
            // Reached when no means needs a deposit account any more, or on a deletion. For a
            // partial one the request goes if the side that remains has no DEPTR means: with
            // psAvances, the receipts side is examined.
            retirer(id, docOuvertureCompteTresor);
        }
    }

    // The appointment of the régisseur: printed again after a change of what it states.
    const bool nominationImprimee = EtatDocument(id, docNomination) == QLatin1String("E");
    // An order that is requested but not printed yet stays requested, so the tests below ask again
    // for one already printed ('E'). A creation asks for it without looking at the state.
    if (creation) {
        demander(id, docNomination);
    } else if (suppression) {
        // After a partial deletion the régisseur remains in office, so the appointment is not
        // withdrawn; if it was printed it is asked for again, since the type it refers to has
        // changed.
        if (portee == psTout)
            retirer(id, docNomination);
        else if (nominationImprimee)
            demander(id, docNomination);
    } else if ((typeChange || h.Suppleant().NOM() != h.SuppleantInitial().NOM() ||
                h.GetCaution() != h.CautionInitiale() || h.GetIndemnite() != h.IndemniteInitiale()) &&
               nominationImprimee) {
        demander(id, docNomination);
    }

    // The accreditation: waits ("R") while the deposit account has no bank details. A new cash office's
    // account to be opened has been given its id by the save: whether it was to be created is what the
    // user left before it (`depotACreer`).
    if (moyens.ExisteDepot()) {
        const bool suppleantChange = h.Suppleant().NOM() != h.SuppleantInitial().NOM();
        bool attente = false, demande = false;
        if (creation) {
            // Example: a new cash office with an account to open. The save has given it an id, but
            // its label is empty, so `complet` is false and depotACreer true: the accreditation
            // waits. With an existing account that has its label, it is requested at once.
            attente = !complet && (depotACreer || depot.ID().isEmpty() || depot.ID() == QLatin1String("-1"));
            demande = complet;
        } else if (!suppression) {
            attente = !complet && h.OuvertureCompteDepot();
            demande = complet && depot.ID() != h.CompteDepotInitial().ID();
        }
        // A new deputy: requested again, or waiting while the account has no bank details.
        if (suppleantChange) {
            demande = demande || complet;
            attente = attente || !complet;
        }
        // The two cannot both hold: waiting needs an incomplete account and a request a complete
        // one. When neither holds, the present request keeps its state.
        if (attente)
            demander(id, docAccreditation, QStringLiteral("R"));
        else if (demande)
            demander(id, docAccreditation);
    }
    // No deposit account means nothing to accredit. A partial deletion keeps the request as long
    // as a deposit means remains in the object.
    if (!moyens.ExisteDepot() || (suppression && portee == psTout)) retirer(id, docAccreditation);

    // The surety order.
    const Currency caution = h.GetCaution();
    // Requested on a creation and whenever the amount differs from the one loaded: from 0 to 300,
    // or from 300 to 460. With an amount unchanged, a change of type asks for it again if it had
    // been printed. When the surety falls to 0 the request is withdrawn just below.
    if (!suppression && caution > Currency() &&
        (creation || caution != h.CautionInitiale() || h.CautionInitiale() == Currency()))
        demander(id, docCautionnement);
    else if (!suppression && typeChange && caution > Currency() &&
             EtatDocument(id, docCautionnement) == QLatin1String("E"))
        demander(id, docCautionnement);
    if (caution == Currency() || (suppression && portee == psTout)) retirer(id, docCautionnement);

    if (suppression && portee == psTout)
        for (const int d : {docRemiseMutation, docRemiseFin, docCertificatLiberatoire}) retirer(id, d);
}

// ---- deletion ----

namespace {

// A part of the authorisation deleted, and what a refusal of the server logs and tells.
struct SuppressionPartie {
    // The table name goes into the text of the DELETE, as a name cannot be bound, so it must come
    // from the constants below and not from data.
    const char* table;
    const char* journal;
    int message;
};
constexpr SuppressionPartie kSuppressionRecettes{
    "HABILITATIONS_REGIES_RECETTES", "LEDRIN : Impossible de supprimer l'habilitation de régie de recettes ! : ", 69};
constexpr SuppressionPartie kSuppressionAvances{
    "HABILITATIONS_REGIES_AVANCES", "LEDRIN : Impossible de supprimer l'habilitation de régie d'avance ! : ", 70};
constexpr SuppressionPartie kSuppressionHabilitation{
    "HABILITATIONS_REGIES", "LEDRIN : Impossible de supprimer l'habilitation de régie de recettes ! : ", 71};

}  // namespace

// Deletes a régisseur that no authorisation names any more, in any of the three roles. The
// condition covers this authorisation as well as the others: a régisseur replaced here may remain
// as its previous one, and is then kept. Callers must first have updated or deleted the row, or it
// would still count as a use. Empty and "-1" ids are ignored.
void TdmVisuHabilitation::supprimerRegisseurSiLibre(const QString& id, std::int64_t habilitationId, int message) {
    if (id.isEmpty() || id == QLatin1String("-1")) return;
    const long long r = id.toLongLong();
    try {
        const bool utilise = db::Exists(c(), QStringLiteral(
            "SELECT 1 FROM HABILITATIONS_REGIES WHERE (HABILITATION_VAVUV_ID <> :h AND (REGISSEUR_ID = :r OR "
            "REGISSEUR_SUPPLEANT_ID = :r2 OR REGISSEUR_PRECEDENT_ID = :r3)) OR (HABILITATION_VAVUV_ID = :h2 AND "
            "(REGISSEUR_ID = :r4 OR REGISSEUR_SUPPLEANT_ID = :r5 OR REGISSEUR_PRECEDENT_ID = :r6)) LIMIT 1 FOR UPDATE"),
            {{QStringLiteral("h"), static_cast<long long>(habilitationId)}, {QStringLiteral("h2"), static_cast<long long>(habilitationId)},
             {QStringLiteral("r"), r}, {QStringLiteral("r2"), r}, {QStringLiteral("r3"), r},
             {QStringLiteral("r4"), r}, {QStringLiteral("r5"), r}, {QStringLiteral("r6"), r}});
        if (!utilise)
            db::Run(c(), QStringLiteral("DELETE FROM REGISSEURS WHERE REGISSEUR_ID = :r"), {{QStringLiteral("r"), r}});
    } catch (const db::DbConflict&) {
        // A conflict or a lost connection concerns the whole transaction, not this statement
        // alone, so it must not be reduced to a notice: the save has to stop.
        throw;
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        // The server undid this statement only: the row stays, the rest of the save goes on.
        dm_.Log('W', QString::fromUtf8("LEDRIN : Erreur lors de la suppression du régisseur ! : ") + e.text(),
                QStringLiteral("TdmVisuHabilitation.DeleteARegisseur"));
        avisApres_.push_back(message);
    }
}

// Counterpart of supprimerRegisseurSiLibre for what must not be left behind. There, a refusal by
// the server becomes a notice and the save goes on; here it becomes Refuse, and everything done
// since the start of the transaction is undone.
void TdmVisuHabilitation::supprimerOuRefuser(const QString& journal, int message, const std::function<void()>& suppression) {
    try {
        suppression();
    } catch (const db::DbConflict&) {
        throw;
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.Log('W', journal + e.text(), QString());
        throw Refuse{{message, {}, true}};
    }
}

void TdmVisuHabilitation::supprimer(THabilVavuv& h, int portee) {
    const long long id = idDe(h);
    const auto supprimerPartie = [this](const SuppressionPartie& p, const db::NamedValues& v) {
        supprimerOuRefuser(QString::fromUtf8(p.journal), p.message, [&] {
            db::Run(c(), QStringLiteral("DELETE FROM %1 WHERE HABILITATION_VAVUV_ID = :h").arg(QLatin1String(p.table)), v);
        });
    };
    // The type as loaded decides, not the one the window may have changed since. Whatever scope
    // was asked, an authorisation with one side is deleted entirely, since nothing would remain of
    // it.
    const bool mixte = h.TypeInitial().ID() == QLatin1String("RRA");
    if (!mixte) portee = psTout;
    const bool sansAvances = portee == psTout || portee == psAvances;
    const bool sansRecettes = portee == psTout || portee == psRecettes;
    // The means of the side removed: a mixed one stays on the other side.
    TMoyenReglements& moyens = h.MoyenReglements();
    for (int i = 0; i < moyens.Count(); ++i) {
        TMoyenReglement& m = moyens.Moyen(i);
        if (m.ID().isEmpty()) continue;
        const QString cote = m.AVANCE_RECETTE();
        // Example with psAvances: a means marked RA is deleted, one marked RRA becomes RR, and one
        // marked RR is left alone. With psTout all the stored means are deleted.
        const bool retire = portee == psTout || cote == (portee == psAvances ? QLatin1String("RA") : QLatin1String("RR"));
        if (retire) {
            // Only marked here; ecrireMoyens then deletes the row, or withdraws it if the cash
            // office already has it.
            m.SetEtat(isDeleted);
        } else if (cote == QLatin1String("RRA")) {
            const QString reste = portee == psAvances ? QStringLiteral("RR") : QStringLiteral("RA");
            db::Run(c(), QStringLiteral("UPDATE MOYENS_REGLEMENT SET AVANCE_RECETTE = :a WHERE MOYEN_REGLEMENT_ID = :m"),
                    {{QStringLiteral("a"), reste}, {QStringLiteral("m"), m.ID().toLongLong()}});
        }
    }
    if (sansRecettes) h.NaturesRecettes().SupprimerTout();
    if (sansAvances) h.NaturesDepenses().SupprimerTout();
    // Written before the type of the object is changed further down. ecrireNatures skips the side
    // the type does not cover, so with the type already reduced to RR the expense natures would
    // not be removed.
    ecrireMoyens(h);
    ecrireNatures(h);
    const db::NamedValues v{{QStringLiteral("h"), id}};
    if (portee == psTout) {
        // Puts the object in its deleted state before majDocuments, which takes its branches for a
        // deletion from that state.
        h.Delete();
        majDocuments(h, portee);
        // Anything left of it (documents printed, withdrawn means and natures) goes with it.
        for (const char* table : {"EDITION_DOC_VAVUV", "MOYENS_REGLEMENT", "NATURES_RECETTES", "NATURES_DEPENSES"})
            db::Run(c(), QStringLiteral("DELETE FROM %1 WHERE HABILITATION_VAVUV_ID = :h").arg(QLatin1String(table)), v);
        // The parts go before the authorisation they refer to, and the régisseurs after it,
        // because supprimerRegisseurSiLibre would otherwise find them still in use. If the server
        // refuses one of the three, the whole deletion is undone with the message of that part.
        supprimerPartie(kSuppressionRecettes, v);
        supprimerPartie(kSuppressionAvances, v);
        supprimerPartie(kSuppressionHabilitation, v);
        supprimerRegisseurSiLibre(h.Regisseur().ID(), id, 298);
        supprimerRegisseurSiLibre(h.Suppleant().ID(), id, 299);
        // The same rule as for an account given up in Enregistrer: it is removed if it has no RIB
        // and no other authorisation uses it. An account with its bank details stays available.
        if (!h.CompteDepotInitial().ID().isEmpty())
            db::Run(c(), QStringLiteral("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = :d AND COALESCE(RIB, '') = '' "
                                        "AND NOT EXISTS (SELECT 1 FROM HABILITATIONS_REGIES WHERE COMPTE_DEPOT_ID = :d2)"),
                    {{QStringLiteral("d"), idOuNull(h.CompteDepotInitial().ID())},
                     {QStringLiteral("d2"), idOuNull(h.CompteDepotInitial().ID())}});
        return;
    }
    // A state for the time of majDocuments alone, so that it takes the branches for a deletion
    // limited to `portee`. The authorisation itself remains, hence the return to isModified below.
    h.SetEtat(isDeleted);
    majDocuments(h, portee);
    if (portee == psAvances) {
        supprimerPartie(kSuppressionAvances, v);
        // The type and the amount of the removed side are changed before GetDuree is called, so
        // that the surety and indemnity are worked out on what remains and not on the former
        // total.
        h.Type().SetID(QStringLiteral("RR"));
        h.Avance().SetAVANCE(Currency());
    } else {
        supprimerPartie(kSuppressionRecettes, v);
        h.Type().SetID(QStringLiteral("RA"));
        h.Recette().SetRECETTES_MENSUELLES(Currency());
    }
    h.SetEtat(isModified);
    h.GetDuree();  // the surety and indemnity of what remains
    // Three columns are written, not the whole row through ecrireLigne: other changes the user may
    // have made in the window before deleting a side are not saved along with it.
    db::Run(c(), QStringLiteral("UPDATE HABILITATIONS_REGIES SET TYPE_HABILITATION_ID = :t, CAUTION = :c, INDEMNITE = :i "
                                "WHERE HABILITATION_VAVUV_ID = :h"),
            {{QStringLiteral("t"), h.Type().ID()}, {QStringLiteral("c"), h.GetCaution()},
             {QStringLiteral("i"), h.GetIndemnite()}, {QStringLiteral("h"), id}});
}

}  // namespace qor::ledrin::cash_office_rights
