/*
 * Takes a forecast set from its zip to the EPCP_CG table in two stages. Controler unzips and
 * checks the set and hands back either a refusal text or the header, the current version and the
 * sorted headings. Executer then writes that header and those headings through RecevoirPrevisions,
 * which compares the versions a second time because another user may have received a set in
 * between. The two DBF readers share the folder set by FixeCheminDBF, so that call has to come
 * before them. VersionActuelle needs only the database.
 */
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception.h"

#include <QDir>
#include <algorithm>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

namespace {

const QString kTag = QStringLiteral("TdmAssistRecepEPCP");
constexpr int kTentatives = 10;

// Looks a column up by name before any row is read. A missing column becomes an EQorError naming
// the field and the file, which Controler shows as a refusal, so no negative index reaches the row
// accessors.
int champ(const dbf::DbfTable& t, const QString& nom, const QString& fichier) {
    const int f = t.FieldIndex(nom);
    if (f < 0) throw EQorError(QStringLiteral("Le champ %1 est absent du fichier %2.").arg(nom, fichier));
    return f;
}

// The forecast set: its header of the establishment and year, its forecasts exact to the year's
// decimals, texts without control characters.
const std::vector<FichierJeu>& jeuEPCP() {
    // Shorthands for the layout table below: C describes a text column of width l, N a numeric one
    // of width l with d decimals. N("PREVU", 15, 2, ...) is thus 15 wide with 2 decimals.
    const auto C = [](const char* nom, int l, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'C', l, 0, u, {}, {}};
    };
    const auto N = [](const char* nom, int l, int d, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'N', l, d, u, {}, {}};
    };
    // Built on the first call and kept, so the reference returned stays valid for both control
    // passes.
    static const std::vector<FichierJeu> f{
        {QStringLiteral("EPCP.DBF"),
         {C("ETSNUM", 8, UsageChamp::Etablissement), N("EXERCICE", 4, 0, UsageChamp::Exercice),
          N("VERSION", 4, 0, UsageChamp::Numero), ChampJeu{QStringLiteral("DATE"), 'D', 8, 0, UsageChamp::Valeur, {}, {}}}},
        {QStringLiteral("PREVEPCP.DBF"),
         {C("CATEGORIE", 1), C("RUBRIQUE", 10), C("LIBELLE", 60), N("PREVU", 15, 2, UsageChamp::Montant)}}};
    return f;
}

}  // namespace

QString LibelleCategorieEPCP(const QString& categorie) {
    if (categorie == QLatin1String("F")) return QStringLiteral("Fournitures");
    if (categorie == QLatin1String("S")) return QStringLiteral("Services");
    if (categorie == QLatin1String("T")) return QStringLiteral("Travaux");
    return categorie;
}

TdmAssistRecepEPCP::TdmAssistRecepEPCP(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

EnteteEPCP TdmAssistRecepEPCP::LireEntete() const {
    const auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("EPCP.DBF")));
    const QString f = QStringLiteral("EPCP.DBF");
    const int etsnum = champ(*t, QStringLiteral("ETSNUM"), f), exercice = champ(*t, QStringLiteral("EXERCICE"), f),
              version = champ(*t, QStringLiteral("VERSION"), f), date = champ(*t, QStringLiteral("DATE"), f);
    EnteteEPCP e;
    // Only the first record not marked deleted counts. Without one, the header keeps its defaults
    // (empty etsnum, year and version 0), which cannot match a non-empty establishment id in
    // Controler.
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        e.etsnum = t->AsString(r, etsnum).trimmed();
        e.exercice = t->AsString(r, exercice).trimmed().toInt();
        e.version = t->AsString(r, version).trimmed().toInt();
        // A missing date is kept as an invalid QDate; the reception then stores an empty value and
        // the check print leaves the date blank.
        e.date = t->IsNull(r, date) ? QDate() : t->AsDate(r, date);
        break;
    }
    return e;
}

std::vector<PrevisionEPCP> TdmAssistRecepEPCP::OuvrirPrevisions() const {
    const auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("PREVEPCP.DBF")));
    const QString f = QStringLiteral("PREVEPCP.DBF");
    const int categorie = champ(*t, QStringLiteral("CATEGORIE"), f), rubrique = champ(*t, QStringLiteral("RUBRIQUE"), f),
              libelle = champ(*t, QStringLiteral("LIBELLE"), f), prevu = champ(*t, QStringLiteral("PREVU"), f);
    std::vector<PrevisionEPCP> r;
    for (int i = 0; i < t->RecordCount(); ++i) {
        if (t->IsDeleted(i)) continue;
        // The category is cut to one character, the form LibelleCategorieEPCP compares with, and a
        // null forecast counts as zero.
        r.push_back({t->AsString(i, categorie).trimmed().left(1), t->AsString(i, rubrique).trimmed(),
                     t->AsString(i, libelle).trimmed(), t->IsNull(i, prevu) ? Currency() : t->AsCurrency(i, prevu)});
    }
    // The check print starts a group at each change of category, so equal categories must be
    // adjacent. S/A2, F/B1, F/A9 become F/A9, F/B1, S/A2. Codes compare as text, which puts "A10"
    // before "A9", and rows equal on all three keys keep their file order.
    std::stable_sort(r.begin(), r.end(), [](const PrevisionEPCP& a, const PrevisionEPCP& b) {
        if (a.categorie != b.categorie) return a.categorie < b.categorie;
        if (a.rubrique != b.rubrique) return a.rubrique < b.rubrique;
        return a.prevu < b.prevu;
    });
    return r;
}

VersionEPCP TdmAssistRecepEPCP::VersionActuelle() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NUM_VERSION_EPCP_CG, DATE_VERSION_EPCP_CG FROM ETABLISSEMENTS "
                                              "WHERE ETABLISSEMENT_ID = :e"),
                               {{QStringLiteral("e"), ctx_.etablissementId}});
    VersionEPCP v;
    if (q->IsEmpty()) return v;
    // A null number reads as 0, like an establishment that has no row, so a first set numbered 1
    // is accepted. The date is looked at only when a version has been received.
    v.numero = q->Fields(0).IsNull() ? 0 : q->Fields(0).AsInteger();
    if (v.numero > 0 && !q->Fields(1).IsNull()) v.date = q->Fields(1).AsDate();
    return v;
}

// Stops at the first refusal, leaving the later fields of the result at their defaults, so callers
// must test refus before using the rest. Nothing is written to the database here.
TdmAssistRecepEPCP::Controle TdmAssistRecepEPCP::Controler(TdmReceptions& receptions, const QString& dossierTransfert,
                                                           const QString& dossierTravail) {
    Controle c;
    if (dossierTransfert.trimmed().isEmpty()) {
        c.refus = QStringLiteral("Veuillez renseigner le dossier de transfert.");
        return c;
    }
    try {
        // The kind, the establishment part, the year and the expected file names tell the kit
        // which zip to take; what it rejects comes back as the refusal text.
        receptions.DezipTransfert(dossierTravail, dossierTransfert, Genre,
                                  PartieEtablissementTransfert(ctx_.etablissementId), ctx_.anneeExercice, Fichiers());
    } catch (const ETransfertInvalide& e) {
        c.refus = e.Message();
        return c;
    }
    QStringList manquants;
    // The files are tested one at a time so that the journal can name the absent ones, while the
    // user gets a general message pointing to it.
    for (const QString& f : Fichiers())
        if (!TdmTransferts::FichiersPresents(dossierTravail, {f})) manquants << f;
    if (!manquants.isEmpty()) {
        dm_.Log('I', QStringLiteral("LEDRIN : fichiers absents du transfert : ") + manquants.join(QStringLiteral(", ")),
                QStringLiteral("TfrmAssistRecepEPCP.TrouveFichiersTransfert"));
        c.refus = QStringLiteral("Transfert incomplet, Consultez le journal de l'application.");
        return c;
    }
    // Must come before the control and the readers below, which all work on dossier_.
    FixeCheminDBF(dossierTravail);
    try {
        // Every value readable and laid out as it should before the set says whose it is.
        AttenduJeu valeurs = AttenduJeu::DuContexte(ctx_);
        // With this check off in the first pass, a set of another establishment or year reaches
        // the comparisons below and gets their precise wording.
        valeurs.appartenance = false;
        ControlerJeu(dossier_, jeuEPCP(), valeurs);
        c.entete = LireEntete();
        // LireEntete has trimmed its side already; trimming the context's id too keeps padding
        // from causing a refusal.
        if (c.entete.etsnum != ctx_.etablissementId.trimmed()) {
            c.refus = QStringLiteral("Le transfert ne concerne pas cet établissement.");
            return c;
        }
        if (c.entete.exercice != ctx_.anneeExercice) {
            c.refus = QStringLiteral("Le transfert ne concerne pas l'exercice en cours.");
            return c;
        }
        c.actuelle = VersionActuelle();
        // With version 3 recorded, sets 2 and 3 are refused and 4 passes. Set 5 passes as well,
        // but nonConsecutive() is then true (5 - 3 = 2) and the user has to confirm.
        if (c.actuelle.numero >= c.entete.version) {
            c.refus = QStringLiteral("Version déjà réceptionnée.");
            return c;
        }
        // The whole set, row by row, before anything is stored.
        ControlerJeu(dossier_, jeuEPCP(), AttenduJeu::DuContexte(ctx_));
        c.previsions = OuvrirPrevisions();
    } catch (const EQorError& e) {
        c.refus = e.Message();
        return c;
    } catch (const dbf::DbfError& e) {
        c.refus = QString::fromUtf8(e.what());
        return c;
    }
    // An empty set must not go further: RecevoirPrevisions would reset every PREVU to 0 and have
    // nothing to write in its place.
    if (c.previsions.empty()) c.refus = QStringLiteral("Le fichier de transfert est vide !.");
    return c;
}

// The row lock taken by FOR UPDATE lasts until the caller's transaction ends. It therefore covers
// the version test, the forecast and the recording of the new version, and would protect nothing
// outside a transaction.
void TdmAssistRecepEPCP::RecevoirPrevisions(const EnteteEPCP& entete, const std::vector<PrevisionEPCP>& previsions) {
    db::Connection& cx = dm_.MyConnection();
    const db::NamedValues etab{{QStringLiteral("e"), ctx_.etablissementId}};
    // Two users receiving at once: the second waits here, then finds the version recorded.
    const int actuelle = static_cast<int>(db::ScalarInteger(
        cx, QStringLiteral("SELECT NUM_VERSION_EPCP_CG FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"), etab));
    if (actuelle >= entete.version) throw EQorError(QStringLiteral("Version déjà réceptionnée."));
    // Only logs. The handlers that call it rethrow with a bare throw, which keeps the error's
    // type; Executer relies on this to recognise a DbLockTimeout.
    const auto journal = [&](const QString& texte, const std::exception& e) {
        dm_.Log('I', texte + QLatin1Char(' ') + QString::fromUtf8(e.what()), kTag);
    };
    try {
        // The rows are reset, not deleted: a heading absent from the new set stays in the table
        // with its MANDATE. One at PREVU 500 and MANDATE 200 becomes 0 and 200, which the view
        // shows as -200 available.
        db::Run(cx, QStringLiteral("UPDATE EPCP_CG SET PREVU = 0 WHERE ETABLISSEMENT_ID = :e"), etab);
        for (const PrevisionEPCP& p : previsions) {
            const db::NamedValues v{{QStringLiteral("e"), ctx_.etablissementId},
                                    {QStringLiteral("r"), p.rubrique},
                                    {QStringLiteral("l"), p.libelle},
                                    {QStringLiteral("p"), p.prevu}};
            // The row count decides between update and insertion: above 0 the heading exists and
            // the loop moves on, otherwise it is inserted below. The match is on establishment and
            // RUBRIQUE.
            if (db::Run(cx, QStringLiteral("UPDATE EPCP_CG SET PREVU = :p, LIBELLE = :l WHERE ETABLISSEMENT_ID = :e AND "
                                           "RUBRIQUE = :r"),
                        v) > 0)
                continue;
            try {
                // A new id is drawn only for a heading that has no row yet. A failure is logged
                // here with its own text, then again by the outer handler as it passes through.
                db::Run(cx,
                        QStringLiteral("INSERT INTO EPCP_CG (EPCP_CG_ID, ETABLISSEMENT_ID, RUBRIQUE, LIBELLE, CATEGORIE, "
                                       "PREVU) VALUES (:id, :e, :r, :l, :c, :p)"),
                        {{QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())},
                         {QStringLiteral("e"), ctx_.etablissementId},
                         {QStringLiteral("r"), p.rubrique},
                         {QStringLiteral("l"), p.libelle},
                         {QStringLiteral("c"), p.categorie},
                         {QStringLiteral("p"), p.prevu}});
            } catch (const db::DbError& e) {
                journal(QStringLiteral("LEDRIN : insertion dans la table EPCP_CG impossible."), e);
                throw;
            }
        }
    } catch (const db::DbError& e) {
        journal(QStringLiteral("LEDRIN : mise à jour dans la table EPCP_CG impossible."), e);
        throw;
    }
    try {
        // Written in the same transaction as the headings, so the new version number is never
        // committed without its forecast.
        db::Run(cx,
                QStringLiteral("UPDATE ETABLISSEMENTS SET EPCP_CG = 'O', NUM_VERSION_EPCP_CG = :v, "
                               "DATE_VERSION_EPCP_CG = :d WHERE ETABLISSEMENT_ID = :e"),
                {{QStringLiteral("v"), entete.version},
                 {QStringLiteral("d"), entete.date.isValid() ? db::Value(entete.date) : db::Value()},
                 {QStringLiteral("e"), ctx_.etablissementId}});
    } catch (const db::DbError& e) {
        journal(QStringLiteral("LEDRIN : mise à jour dans la table ETABLISSEMENTS impossible."), e);
        throw;
    }
}

void TdmAssistRecepEPCP::Executer(const EnteteEPCP& entete, const std::vector<PrevisionEPCP>& previsions) {
    // The guard is created inside the loop because each attempt needs its own transaction. Only a
    // lock time-out leads to another turn; a version refusal leaves at once.
    for (int tentative = 0; tentative < kTentatives; ++tentative) {
        TransactionGuard t(dm_);
        try {
            RecevoirPrevisions(entete, previsions);
        } catch (const db::DbLockTimeout&) {
            continue;  // rolled back by the guard; a new transaction starts
        }
        // Outside the try block, so an error raised by the commit itself goes up and is not
        // retried.
        t.Commit();
        return;
    }
    throw EDBMAJImpossible(QStringLiteral("Base en cours de modifications. Veuillez réessayer ultérieurement. "));
}

}  // namespace qor::ledrin::budget_exchange
