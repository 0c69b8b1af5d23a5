// The reception of the rejections set: checks, the rejections and what they undo, the re-created
// invoices for services, and the run committed only once its slips are printed.
#include "pilvo/transfers/rejections_reception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/server_refusals.h"
#include "framework/transfers.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/revenues/memoires.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/flagged_zip.h"
#include "pilvo/transfers/rejection_slips.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"
#include "platform/file/whole_file.h"

namespace qor::pilvo::transfers {

namespace {

// Heads the texts this code sends to the log itself; the messages meant for the user go without
// it.
const QString kPrefixe = QStringLiteral("PILVO : ");

// For plain ASCII literals such as codes and column names: a UTF-8 accent read as Latin-1 would
// become two wrong characters, so accented texts go through QStringLiteral or fromUtf8.
QString L(const char* s) {
    return QString::fromLatin1(s);
}

// The attempts of a reception met by another user's locks.
constexpr int kTentatives = 3;

// The origins a rejection may carry.
bool OrigineConnue(const QString& c) {
    // The match is exact and case-sensitive. It works on codes that lireRejets has already trimmed
    // and put in upper case, so "md" in the set arrives here as "MD".
    static const QStringList codes = {L("MD"), L("AO"), L("RG"), L("RV"), L("RC"), L("RM"), L("RE"),
                                      L("AR"), L("AM"), L("AE"), L("MR"), L("RR"), L("MX"), L("RX")};
    return codes.contains(c);
}

// An integer read from part of a reference text, blanks around it ignored; -1 when none.
int Entier(const QString& texte) {
    // The whole text must be a number: "  412 " gives 412, while "412A" gives -1, where
    // NumeroDansReference would still return 412. Callers that compare two results must test for
    // -1 first, or two unreadable texts would pass as equal.
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Raised inside the transaction when the preview was closed without printing.
class ENonImprime : public std::runtime_error {
  public:
    // As a std::exception it would also be taken by any general handler, so wherever both are
    // caught the handler for this type has to stand first. Its text is not shown: Receptionner
    // turns the exception into the outcome NonImprimee.
    ENonImprime() : std::runtime_error("non imprimé") {}
};

// The rejections set as the accountant's program lays it out: every rejection of the establishment,
// amounts exact to the year's decimals, texts without control characters, the set numbered.
const std::vector<FichierJeu>& jeuRejets() {
    // Builds a text column; the usage defaults to a plain value. N below does the same for numeric
    // columns, with decimals. The logical column "deja" fits neither and is therefore spelled out
    // in the table.
    const auto C = [](const char* nom, int l, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{L(nom), 'C', l, 0, u, {}, {}};
    };
    const auto N = [](const char* nom, int l, int d = 0, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{L(nom), 'N', l, d, u, {}, {}};
    };
    // Names and widths must follow the columns lireRejets looks up: that method tolerates most
    // absent columns by leaving their values empty, and ControlerJeu is handed this layout for the
    // row by row check. Adding a column to be read means adding it in both places.
    static const std::vector<FichierJeu> f{
        {QStringLiteral("TRREFUS.DBF"),
         {C("etsnum", 8, UsageChamp::Etablissement), C("servcode", 6), C("ncmpte", 10),
          N("montant", 20, 4, UsageChamp::Montant), C("refecrit", 30), C("refuse", 1), C("ecrcod", 2), N("fanum", 11),
          ChampJeu{L("deja"), 'L', 1, 0, UsageChamp::Valeur, {}, {}}, C("bord", 4), C("nord", 5), C("frncert", 5),
          C("ordvarec", 1), C("comm_rejet", 60)}},
        {QStringLiteral("NUMERO.DBF"), {N("zetstrans", 4, 0, UsageChamp::Numero)}},
        {QStringLiteral("EXERCICE.DBF"), {N("zexercice", 4, 0, UsageChamp::Exercice)}}};
    return f;
}

// Each rejected document once: a second rejection of one document is refused by the base halfway
// through the reception. The rows of a re-imputation certificate (MR, RR) are its lines, one
// rejection for them all, and are not compared.
const CoherenceJeu& coherenceRejets() {
    // The key holds the origin beside the liquidation number and the reference, so an MD row and
    // an RG row with the same number are two different documents. The list of origins at the end
    // limits which rows are compared; a new origin rejected one document per row belongs in it.
    static const CoherenceJeu c{{},
                                {},
                                {{QStringLiteral("TRREFUS.DBF"),
                                  {L("ecrcod"), L("fanum"), L("refecrit")},
                                  L("ecrcod"),
                                  {QStringLiteral("MD"), QStringLiteral("AO"), QStringLiteral("RG"), QStringLiteral("RV"),
                                   QStringLiteral("RC"), QStringLiteral("RM"), QStringLiteral("RE"), QStringLiteral("AR"),
                                   QStringLiteral("AM"), QStringLiteral("AE")}}}};
    return c;
}

}  // namespace

QString TypeTransfertRejets() {
    return QStringLiteral("REJET");
}

// One list serves the unzip, the presence test, the copy made for flagging and the flagged zip. A
// name added here becomes a file that a received set must contain to be accepted.
const QStringList& FichiersRejets() {
    static const QStringList f = {QStringLiteral("TRREFUS.DBF"), QStringLiteral("NUMERO.DBF"),
                                  QStringLiteral("EXERCICE.DBF")};
    return f;
}

// The position counts from 1 and the text is read from there to its end, not over a fixed width.
// With debut 21 and "  345 X" from the 21st character on, the blanks are trimmed, three digits are
// counted and 345 is returned. A reference that is too short, or has no digit there, gives 0, as
// does a number too large for an int.
int NumeroDansReference(const QString& refecrit, int debut) {
    const QString reste = refecrit.mid(debut - 1).trimmed();
    qsizetype n = 0;
    while (n < reste.size() && reste.at(n).isDigit()) ++n;
    return n == 0 ? 0 : reste.left(n).toInt();
}

// The set is unzipped into, and read back from, the main module's temporary transfer folder, so
// its contents are those of the last set unzipped there.
TdmAssistRecepRejets::TdmAssistRecepRejets(TdmMain& dm, const SessionContext& contexte)
    : TdmReceptions(dm, contexte), dossier_(dm.GetRepTransfertTemp()) {}

TdmAssistRecepRejets::~TdmAssistRecepRejets() = default;

// Loads the unzipped set into rejets_, numero_ and exercice_, replacing what an earlier set left.
// It reads the work folder and not the zip, so DezipTransfert must have run before. Nothing is
// judged here beyond the presence of four key columns; Controler does the rest.
void TdmAssistRecepRejets::lireRejets() {
    rejets_.clear();
    const QDir d(dossier_);
    auto t = dbf::DbfTable::Open(d.filePath(QStringLiteral("TRREFUS.DBF")));
    const auto champ = [&](const char* nom) { return t->FieldIndex(L(nom)); };
    // An absent column and a null value both come out as an empty text, so the optional columns
    // need no test of their own in the loop.
    const auto texte = [&](int r, int c) { return c < 0 || t->IsNull(r, c) ? QString() : t->AsString(r, c).trimmed(); };
    const int etsnum = champ("etsnum"), servcode = champ("servcode"), ncmpte = champ("ncmpte"),
              montant = champ("montant"), ecrcod = champ("ecrcod"), refecrit = champ("refecrit"),
              ordvarec = champ("ordvarec"), refuse = champ("refuse"), comm = champ("comm_rejet"),
              fanum = champ("fanum"), frncert = champ("frncert"), bord = champ("bord"), nord = champ("nord"),
              deja = champ("deja");
    // Without these four the set can be neither identified nor dispatched by origin. The test also
    // protects the loop, which reads "deja" with no check on its column index.
    if (etsnum < 0 || ecrcod < 0 || refecrit < 0 || deja < 0)
        throw ETransfertInvalide(QStringLiteral("Transfert incomplet, Consultez le journal de l'application."));
    for (int r = 0; r < t->RecordCount(); ++r) {
        // A DBF file keeps its deleted records, only marked, until it is packed; they must not be
        // received as rejections.
        if (t->IsDeleted(r)) continue;
        TRejetRecu x;
        x.etsnum = texte(r, etsnum);
        x.servcode = texte(r, servcode);
        x.ncmpte = texte(r, ncmpte);
        // Put in upper case once here, because the later comparisons with "MD", "RV" and the
        // others are case-sensitive.
        x.ecrcod = texte(r, ecrcod).toUpper();
        // The reference keeps its inner blanks: the numbers sit at fixed places.
        x.refecrit = refecrit < 0 || t->IsNull(r, refecrit) ? QString() : t->AsString(r, refecrit);
        x.ordvarec = texte(r, ordvarec);
        x.refuse = texte(r, refuse);
        x.commRejet = texte(r, comm);
        x.frncert = texte(r, frncert);
        x.bord = texte(r, bord);
        x.nord = texte(r, nord);
        if (montant >= 0 && !t->IsNull(r, montant)) x.montant = t->AsCurrency(r, montant);
        if (fanum >= 0 && !t->IsNull(r, fanum)) x.fanum = t->AsInteger(r, fanum);
        // A null flag counts as not yet received.
        x.deja = !t->IsNull(r, deja) && t->AsBoolean(r, deja);
        rejets_.push_back(x);
    }
    // Reads the single value of a one-record file. An empty file, an absent column or a null value
    // gives 0, which then goes to the identity check as the number or the year of the set.
    auto lire = [&](const QString& fichier, const char* nom) {
        auto f = dbf::DbfTable::Open(d.filePath(fichier));
        const int c = f->FieldIndex(L(nom));
        return f->RecordCount() > 0 && c >= 0 && !f->IsNull(0, c) ? static_cast<int>(f->AsInteger(0, c)) : 0;
    };
    numero_ = lire(QStringLiteral("NUMERO.DBF"), "zetstrans");
    exercice_ = lire(QStringLiteral("EXERCICE.DBF"), "zexercice");
}

// Checks a set in order: unzip, presence of the files, reading, identity, rows, origins, then the
// pending market reassignments. An empty message means that it passed. It leaves zip_, rejets_,
// numero_ and exercice_ filled, and Receptionner works from those without reading the set again,
// so it must follow a successful call of this method on the same object.
TControleRejets TdmAssistRecepRejets::Controler(const QString& dossierTransfert) {
    TControleRejets c;
    const SessionContext& ctx = Contexte();
    if (dossierTransfert.trimmed().isEmpty()) {
        c.message = QStringLiteral("Renseignez le dossier de transfert");
        return c;
    }
    // Incompleteness can show in two ways, through the exception of the unzip or through a file
    // not found afterwards. Both are brought to the same log entry and the same message, whereas
    // an invalid set is reported in the words of its own exception.
    bool complet = true;
    try {
        zip_ = DezipTransfert(dossier_, dossierTransfert, TypeTransfertRejets(),
                              PartieEtablissementTransfert(ctx.etablissementId), ctx.anneeExercice, FichiersRejets());
    } catch (const ETransfertIncomplet&) {
        complet = false;
    } catch (const ETransfertInvalide& e) {
        c.message = e.Message();
        return c;
    }
    if (!complet || !TdmTransferts::FichiersPresents(dossier_, FichiersRejets())) {
        Main().Log('W',
                   kPrefixe + QStringLiteral("Réception des rejets : TRREFUS.DBF, EXERCICE.DBF ou NUMERO.DBF ne sont "
                                             "pas présents dans le fichier de transfert."),
                   QStringLiteral("TfrmAssistRecepREjets.IsFichiersTransfertTrouves"));
        c.message = QStringLiteral("Transfert incomplet, Consultez le journal de l'application.");
        return c;
    }
    try {
        lireRejets();
        IdentiteTransfert id;
        // The first row speaks for the set until the loop below has gone through the others. A set
        // without rows has an empty establishment and counts as not yet received.
        id.etablissement = rejets_.empty() ? QString() : rejets_.front().etsnum;
        id.exercice = exercice_;
        id.numero = numero_;
        id.dejaRecu = !rejets_.empty() && rejets_.front().deja;
        // Every record must be of this establishment, of a known origin and not flagged already: a set
        // that says otherwise further down is refused whole.
        for (const TRejetRecu& r : rejets_) {
            // One foreign row is enough: its establishment replaces that of the first row. With
            // 500 rows of this establishment and a last one of another, the identity check
            // receives the other one and not the 500.
            if (r.etsnum != ctx.etablissementId) id.etablissement = r.etsnum;
            if (r.deja) id.dejaRecu = true;
        }
        // A set whose predecessor needs confirming is not refused: the caller gets the flag and
        // the checks go on. The code RJ is the one InsereReception later stores the reception
        // under, so the two must stay the same.
        c.confirmerPrecedent = ControlerIdentite(id, QStringLiteral("RJ")) == SuiteIdentite::ConfirmerPrecedent;
        // The whole set, row by row, before anything is stored.
        ControlerJeu(dossier_, jeuRejets(), AttenduJeu::DuContexte(ctx), coherenceRejets());
        // TraiterRejets inserts the rejection before it looks at the origin, so an unknown code
        // would leave a rejection tied to no document. It has to be stopped here, before anything
        // is written.
        for (const TRejetRecu& r : rejets_)
            if (!OrigineConnue(r.ecrcod))
                throw ETransfertInvalide(QStringLiteral("Origine de rejet inconnue : « %1 » (%2).").arg(r.ecrcod, r.refecrit.trimmed()));
    } catch (const ETransfertInvalide& e) {
        c.message = e.Message();
        // The question about the previous set may already have been raised when a later check
        // fails. It is withdrawn, so that the caller does not ask for a confirmation of a refused
        // set.
        c.confirmerPrecedent = false;
        return c;
    } catch (const dbf::DbfError& e) {
        c.message = QString::fromUtf8(e.what());
        return c;
    }
    const bool epcp = db::ScalarString(Main().MyConnection(),
                                       QStringLiteral("SELECT EPCP FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                       {{QStringLiteral("E"), ctx.etablissementId}}) == QLatin1String("O");
    if (epcp) {
        // Only an MD row makes the pending reassignments matter. A set without one goes through,
        // and the table is then not even queried, since the second half of the condition is not
        // evaluated.
        bool mandat = false;
        for (const TRejetRecu& r : rejets_) mandat = mandat || r.ecrcod == QLatin1String("MD");
        if (mandat && db::Exists(Main().MyConnection(),
                                 QStringLiteral("SELECT 1 FROM REAFFECTATIONS WHERE ETABLISSEMENT_ID = :E AND "
                                                "DATE_VALIDATION IS NULL"),
                                 {{QStringLiteral("E"), ctx.etablissementId}})) {
            c.message = QStringLiteral("Vous devez valider les réaffectations de marché en cours.");
            c.confirmerPrecedent = false;
        }
    }
    return c;
}

// Runs one write statement and returns the number of rows it touched. Failures are sorted by what
// can be done next: a lock timeout or a deadlock becomes EDBRetenter, which starts the reception
// again, and the server's refusal of a second rejection becomes a final message for the user. The
// failure is logged before the sorting, so an attempt that is later repeated with success still
// leaves its entry.
std::int64_t TdmAssistRecepRejets::ExecuteQuery(const QString& sql, const db::NamedValues& valeurs,
                                                const QString& message) {
    try {
        return db::Run(Main().MyConnection(), sql, valeurs);
    } catch (const db::DbError& e) {
        const QString texte = QString::fromUtf8(e.what());
        Main().Log('E', kPrefixe + message, texte + QStringLiteral(" TdmAssistRecepRejets.ExecuteQuery"));
        if (dynamic_cast<const db::DbLockTimeout*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e))
            throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
        // This refusal is recognised only by the name inside the server's error text. If the name
        // changes in the database, the user gets the general refusal instead of this message.
        if (texte.toUpper().contains(QLatin1String("EXCEPT_DEJA_REJETE")))
            throw EDBMAJImpossible(QStringLiteral("Rejets déjà réceptionnés."));
        // Rethrown as it is, so that Receptionner still receives a DbError and can look for a
        // readable refusal in it.
        throw;
    }
}

// Ties a rejected document to its rejection. The table name and the condition are joined into the
// statement as text, so callers must pass fixed strings and leave the values to the parameters.
// The condition has to use :E and :N. One call may mark several rows, as it does for the
// re-imputations of a certificate.
void TdmAssistRecepRejets::marquer(const char* table, const QString& condition, std::int64_t numero,
                                   std::int64_t rejet, const QString& message, const QString& reference) {
    db::NamedValues v = {{QStringLiteral("REJET"), rejet},
                         {QStringLiteral("E"), Contexte().etablissementId},
                         {QStringLiteral("N"), numero}};
    // The establishment is bound a second time only when the condition names :E2, which keeps the
    // values in step with the placeholders of the statement.
    if (condition.contains(QLatin1String(":E2"))) v.push_back({QStringLiteral("E2"), Contexte().etablissementId});
    const std::int64_t n =
        ExecuteQuery(QStringLiteral("UPDATE %1 SET REJET_ID = :REJET WHERE ").arg(L(table)) + condition, v, message);
    // The rejection number is newly drawn, so a row that matches is also a row that changes, and
    // zero means that no such document exists. The exception is not one that is retried: it ends
    // the whole reception, and the rejections already written in this transaction go with it.
    if (n == 0)
        // A rejection of a document this base does not hold: the set is not this base's.
        throw EDBMAJImpossible(QStringLiteral("Pièce rejetée introuvable : %1").arg(reference.trimmed()));
}

// Undoes the budget re-imputations that depend on a rejected document. The candidates are all read
// first, by a path that depends on genre: M for a mandate, V for a reversal order, R or E for a
// revenue order, DI or RI for a certificate. Each is then either marked with the rejection, when
// it has been issued, or deleted with the lines it created. The key is the document's number as
// text; documents are found by number within the establishment.
void TdmAssistRecepRejets::reimputations(const QString& genre, const QString& cle, std::int64_t rejet) {
    const QString etab = Contexte().etablissementId;
    // Chooses the side of the books: revenue lines for R, E and RI, liquidation lines for M, V and
    // DI. Both the chain of a certificate and the deletions at the end depend on it, so a new
    // genre on the revenue side must be added here.
    const bool recette = genre == QLatin1String("R") || genre == QLatin1String("E") || genre == QLatin1String("RI");
    std::vector<std::pair<std::int64_t, bool>> candidats;  // id, issued
    const QString lecture = QStringLiteral("Lecture des réimputations budgétaires à rejeter");
    // Returns the complete list before anything is changed, so the updates and deletions below do
    // not disturb a reading in progress. A re-imputation counts as issued once its NUMERO is
    // filled.
    const auto lire = [&](const QString& sql, const db::NamedValues& v) {
        try {
            auto q = db::OpenStatement(Main().MyConnection(), sql, v);
            std::vector<std::pair<std::int64_t, bool>> ids;
            for (q->First(); !q->Eof(); q->Next())
                ids.emplace_back(q->Fields(0).AsLargeInt(), !q->Fields(1).IsNull());
            return ids;
        } catch (const db::DbError& e) {
            Main().Log('E', kPrefixe + lecture, QString::fromUtf8(e.what()) + QStringLiteral(" TdmAssistRecepRejets.ExecuteQuery"));
            if (dynamic_cast<const db::DbConflict*>(&e)) throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
            throw;
        }
    };
    // Several lines of one document can lead to the same re-imputation. DISTINCT keeps it once, so
    // that it is not updated or deleted again for each line.
    const QString tete = QStringLiteral("SELECT DISTINCT R.REIMPUTATION_ID, R.NUMERO FROM REIMPUTATIONS R ");
    // Completes the four direct searches, whose text ends in AND. Re-imputations that already
    // carry a rejection stay out, so they keep the rejection they were first given.
    const QString libres = QStringLiteral(" R.BUDGETAIRE = 'O' AND R.REJET_ID IS NULL ");
    const db::NamedValues v = {{QStringLiteral("E"), etab}, {QStringLiteral("K"), Entier(cle)}};
    // Goes from the mandate to its liquidations, then to the lines of these that a re-imputation
    // created.
    if (genre == QLatin1String("M")) {
        candidats = lire(tete + QStringLiteral("JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.REIMPUTATION_ID = R.REIMPUTATION_ID "
                                               "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                                               "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                                               "WHERE M.ETABLISSEMENT_ID = :E AND M.NUMERO = :K AND") + libres,
                         v);
    } else if (genre == QLatin1String("V")) {
        candidats = lire(tete + QStringLiteral("JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.REIMPUTATION_ID = R.REIMPUTATION_ID "
                                               "JOIN REVERSEMENTS RV ON RV.LIQUIDATION_IMPUTATION_ID = LI.LIQUIDATION_IMPUTATION_ID "
                                               "JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = RV.ORDRE_REVERSEMENT_ID "
                                               "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                                               "WHERE B.ETABLISSEMENT_ID = :E AND O.NUMERO = :K AND") + libres,
                         v);
    } else if (genre == QLatin1String("R")) {
        // Used for RC and RM orders, reached through the revenues entered on them. The E branch
        // below serves RE orders, reached through their external invoices; the rest of the path is
        // the same.
        candidats = lire(tete + QStringLiteral("JOIN RECETTES_IMPUTATIONS RI ON RI.REIMPUTATION_ID = R.REIMPUTATION_ID "
                                               "JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
                                               "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID "
                                               "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                                               "WHERE B.ETABLISSEMENT_ID = :E AND O.NUMERO = :K AND") + libres,
                         v);
    } else if (genre == QLatin1String("E")) {
        candidats = lire(tete + QStringLiteral("JOIN RECETTES_IMPUTATIONS RI ON RI.REIMPUTATION_ID = R.REIMPUTATION_ID "
                                               "JOIN FACTURES_EXT FE ON FE.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
                                               "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = FE.ORDRE_RECETTES_ID "
                                               "JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
                                               "WHERE B.ETABLISSEMENT_ID = :E AND O.NUMERO = :K AND") + libres,
                         v);
    } else {
        // The chain of later re-imputations of what the certificate's re-imputation created: each link
        // visited once, even when the lines loop back.
        const auto depart = lire(QStringLiteral("SELECT R.REIMPUTATION_ID, R.NUMERO FROM REIMPUTATIONS R JOIN "
                                                "CERTIFICATS_REIMPUTATION C ON C.CERTIFICAT_REIMPUTATION_ID = "
                                                "R.CERTIFICAT_REIMPUTATION_ID WHERE C.ETABLISSEMENT_ID = :E AND "
                                                "C.NUMERO = :K ORDER BY R.REIMPUTATION_ID LIMIT 1"),
                                 v);
        // A certificate without any re-imputation has no chain to follow.
        if (depart.empty()) return;
        // The starting re-imputation is noted as visited at once and never becomes a candidate:
        // TraiterRejets has already marked it with the rest of its certificate.
        std::set<std::int64_t> vus = {depart.front().first};
        std::vector<std::int64_t> afaire = {depart.front().first};
        const QString suivant =
            recette ? QStringLiteral("SELECT R.REIMPUTATION_ID, R.NUMERO, R.BUDGETAIRE, R.REJET_ID FROM REIMPUTATIONS R "
                                     "JOIN RECETTES_IMPUTATIONS X ON X.RECETTE_IMPUTATION_ID = R.RECETTE_IMPUTATION_ID "
                                     "WHERE X.REIMPUTATION_ID = :C ORDER BY R.REIMPUTATION_ID")
                    : QStringLiteral("SELECT R.REIMPUTATION_ID, R.NUMERO, R.BUDGETAIRE, R.REJET_ID FROM REIMPUTATIONS R "
                                     "JOIN LIQUIDATIONS_IMPUTATIONS X ON X.LIQUIDATION_IMPUTATION_ID = "
                                     "R.LIQUIDATION_IMPUTATION_ID WHERE X.REIMPUTATION_ID = :C ORDER BY R.REIMPUTATION_ID");
        // Takes one re-imputation at a time and looks for those that re-imputed a line it had
        // created. Say 10 created a line that 11 moved, and 11 a line that 12 moved: 10 leads to
        // 11, 11 leads to 12, and the loop ends when nothing is left to follow.
        while (!afaire.empty()) {
            const std::int64_t courant = afaire.back();
            afaire.pop_back();
            auto q = db::OpenStatement(Main().MyConnection(), suivant, {{QStringLiteral("C"), courant}});
            for (q->First(); !q->Eof(); q->Next()) {
                const std::int64_t id = q->Fields(0).AsLargeInt();
                if (!vus.insert(id).second) continue;
                afaire.push_back(id);
                // The filter decides what is undone, not what is followed. If 11 is not budgetary,
                // or is rejected already, it is left alone, but it was put on the list just before
                // and 12 behind it is still reached.
                if (q->Fields(2).AsString() == QLatin1String("O") && q->Fields(3).IsNull())
                    candidats.emplace_back(id, !q->Fields(1).IsNull());
            }
        }
    }
    // An issued re-imputation has a number and must stay on record, so it only receives the
    // rejection. One not yet issued disappears. The two member flags remember which of these
    // happened during the current attempt.
    for (const auto& [id, emise] : candidats) {
        if (emise) {
            ExecuteQuery(QStringLiteral("UPDATE REIMPUTATIONS SET REJET_ID = :REJET WHERE REIMPUTATION_ID = :ID"),
                         {{QStringLiteral("REJET"), rejet}, {QStringLiteral("ID"), id}},
                         QStringLiteral("Modification Rejet de réimputation budgétaire impossible"));
            reimputationsRejetees_ = true;
        } else {
            reimputationsSupprimees_ = true;
            // The lines go before the re-imputation that created them, so that no line is left
            // naming a re-imputation that is gone. The table must be the one the candidates were
            // found through, hence the same test on recette.
            ExecuteQuery(recette ? QStringLiteral("DELETE FROM RECETTES_IMPUTATIONS WHERE REIMPUTATION_ID = :ID")
                                 : QStringLiteral("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID = :ID"),
                         {{QStringLiteral("ID"), id}},
                         QStringLiteral("Suppression de la recettes imputation budgétaire impossible"));
            ExecuteQuery(QStringLiteral("DELETE FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :ID"), {{QStringLiteral("ID"), id}},
                         QStringLiteral("Suppression de la réimputation budgétaire impossible"));
        }
    }
}

// What a rejected mandate gave back to the procurement forecast: when its liquidation was charged to
// the nomenclature, each of its procurement lines raises the rejected-mandate total of its entry.
void TdmAssistRecepRejets::compteursMandat(std::int64_t numeroLiquidation) {
    // Serves MD, AO and RG rejections alike. An assignment that was handed on to a reassignment
    // has DONNE_A_REAFFECTATION_ID filled, so both queries look only at the current one.
    const db::NamedValues v = {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("N"), numeroLiquidation}};
    try {
        auto a = db::OpenStatement(Main().MyConnection(),
                                   QStringLiteral("SELECT A.MARCHE FROM LIQUIDATIONS L JOIN LIQUIDATIONS_AFFECTATIONS A ON "
                                                  "A.LIQUIDATION_ID = L.LIQUIDATION_ID WHERE L.ETABLISSEMENT_ID = :E AND "
                                                  "L.NUMERO = :N AND A.DONNE_A_REAFFECTATION_ID IS NULL ORDER BY "
                                                  "A.LIQUIDATION_AFFECTATION_ID LIMIT 1"),
                                   v);
        // No current assignment, or one whose MARCHE is not O, means that nothing was charged to
        // the nomenclature and no total has to move.
        if (a->IsEmpty() || a->Fields(0).AsString() != QLatin1String("O")) return;
        auto q = db::OpenStatement(
            Main().MyConnection(),
            QStringLiteral("SELECT N.RUBRIQUE_MARCHE_ID, N.PROCEDURE_ACHAT_ID, S.EPCP, S.MONTANT FROM LIQUIDATIONS L "
                           "JOIN LIQUIDATIONS_AFFECTATIONS A ON A.LIQUIDATION_ID = L.LIQUIDATION_ID "
                           "JOIN LIQUIDATION_SUR_MARCHE S ON S.LIQUIDATION_AFFECTATION_ID = A.LIQUIDATION_AFFECTATION_ID "
                           "JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = S.NOMENCLATURE_MARCHE_ID "
                           "WHERE L.ETABLISSEMENT_ID = :E AND L.NUMERO = :N AND A.DONNE_A_REAFFECTATION_ID IS NULL "
                           "ORDER BY A.LIQUIDATION_AFFECTATION_ID, S.NOMENCLATURE_MARCHE_ID, S.EPCP"),
            v);
        if (q->IsEmpty()) return;
        market::TdmAffectationMarche& marche = market::TdmAffectationMarche::ObtenirInstance(Main(), Contexte());
        // Gives the instance back on every way out of the block, including an exception from
        // IncrementerCumul. It is declared right after the instance is obtained, so that nothing
        // can fail in between.
        struct Liberer {
            market::TdmAffectationMarche* m;
            ~Liberer() { market::TdmAffectationMarche::LibererInstance(m); }
        } liberer{&marche};
        // Each line adds its own amount to the total of its heading and procedure, and its EPCP
        // value picks the column. Lines of 100 and 50 on the same entry and column therefore raise
        // it by 150 in two steps.
        for (q->First(); !q->Eof(); q->Next())
            marche.IncrementerCumul(q->Fields(0).AsLargeInt(), q->Fields(1).AsLargeInt(),
                                    market::ColonneCumul(market::CumulMarche::RejetMandat, q->Fields(2).AsString()),
                                    q->Fields(3).AsCurrency());
    } catch (const db::DbConflict& e) {
        Main().Log('E', kPrefixe + QStringLiteral("Rejet de mandat impossible"),
                   QString::fromUtf8(e.what()) + QStringLiteral(" TdmAssistRecepRejets.ExecuteQuery"));
        // These reads and increments do not pass through ExecuteQuery, so a conflict has to be
        // turned here into the exception that restarts the reception. Other errors go up
        // unchanged.
        throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    }
}

// What a rejected reversal gave back: when it was charged to the procurement nomenclature, each of its
// lines raises the rejected-reversal total of its entry; whatever its flag, the procurement lines of
// the liquidation it reversed (their current assignment, of the same entry and forecast flag) no
// longer count it as reversed. Both are relative updates, so another user's moves of the same totals
// stand.
void TdmAssistRecepRejets::compteursReversement(int numeroOrdre) {
    // Handles each reversal of the order in turn, as one order can carry several. For each there
    // are two independent steps: raising the rejected total, then taking the reversal off the
    // lines of the liquidation.
    const db::NamedValues v = {{QStringLiteral("E"), Contexte().etablissementId},
                               {QStringLiteral("E2"), Contexte().etablissementId},
                               {QStringLiteral("N"), numeroOrdre}};
    const QString reversement = QStringLiteral(
        "SELECT R.REVERSEMENT_ID, R.MARCHE, R.LIQUIDATION_IMPUTATION_ID FROM REVERSEMENTS R "
        "JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = R.ORDRE_REVERSEMENT_ID "
        "WHERE R.ETABLISSEMENT_ID = :E AND O.NUMERO = :N AND O.BORDEREAU_ID IN (SELECT BORDEREAU_ID FROM BORDEREAUX "
        "WHERE ETABLISSEMENT_ID = :E2) ORDER BY R.REVERSEMENT_ID");
    try {
        auto r = db::OpenStatement(Main().MyConnection(), reversement, v);
        for (r->First(); !r->Eof(); r->Next()) {
            const std::int64_t id = r->Fields(0).AsLargeInt();
            // The flag governs this first step only. The update further down runs for unflagged
            // reversals too, so the two must not be merged under one condition.
            if (r->Fields(1).AsString() == QLatin1String("O")) {
                auto q = db::OpenStatement(
                    Main().MyConnection(),
                    QStringLiteral("SELECT N.RUBRIQUE_MARCHE_ID, N.PROCEDURE_ACHAT_ID, S.EPCP, S.MONTANT FROM "
                                   "REVERSEMENT_SUR_MARCHE S JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = "
                                   "S.NOMENCLATURE_MARCHE_ID WHERE S.REVERSEMENT_ID = :R ORDER BY S.NOMENCLATURE_MARCHE_ID"),
                    {{QStringLiteral("R"), id}});
                if (!q->IsEmpty()) {
                    market::TdmAffectationMarche& marche = market::TdmAffectationMarche::ObtenirInstance(Main(), Contexte());
                    struct Liberer {
                        market::TdmAffectationMarche* m;
                        ~Liberer() { market::TdmAffectationMarche::LibererInstance(m); }
                    } liberer{&marche};
                    for (q->First(); !q->Eof(); q->Next())
                        marche.IncrementerCumul(q->Fields(0).AsLargeInt(), q->Fields(1).AsLargeInt(),
                                                market::ColonneCumul(market::CumulMarche::RejetRev, q->Fields(2).AsString()),
                                                q->Fields(3).AsCurrency());
                }
            }
            // A reversal tied to no liquidation line has nothing to be taken off; the loop goes on
            // with the next one.
            if (r->Fields(2).IsNull()) continue;
            // With 300 counted as reversed on a procurement line and a rejected reversal of 120 on
            // the same entry, REVERSE falls to 180. The operator <=> also matches when EPCP is
            // null on both sides, where a plain equality would leave the line out and its total
            // unchanged.
            ExecuteQuery(QStringLiteral(
                             "UPDATE LIQUIDATION_SUR_MARCHE S "
                             "JOIN LIQUIDATIONS_AFFECTATIONS A ON A.LIQUIDATION_AFFECTATION_ID = S.LIQUIDATION_AFFECTATION_ID "
                             "JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = A.LIQUIDATION_ID "
                             "JOIN REVERSEMENT_SUR_MARCHE RS ON RS.NOMENCLATURE_MARCHE_ID = S.NOMENCLATURE_MARCHE_ID "
                             "AND RS.EPCP <=> S.EPCP "
                             "SET S.REVERSE = S.REVERSE - RS.MONTANT "
                             "WHERE LI.LIQUIDATION_IMPUTATION_ID = :LI AND RS.REVERSEMENT_ID = :R "
                             "AND A.DONNE_A_REAFFECTATION_ID IS NULL"),
                         {{QStringLiteral("LI"), r->Fields(2).AsLargeInt()}, {QStringLiteral("R"), id}},
                         QStringLiteral("Rejet de reversement impossible"));
        }
    } catch (const db::DbConflict& e) {
        Main().Log('E', kPrefixe + QStringLiteral("Rejet de reversement impossible"),
                   QString::fromUtf8(e.what()) + QStringLiteral(" TdmAssistRecepRejets.ExecuteQuery"));
        throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    }
}

// The comparison is exact after trimming, and an unlisted code gives an empty label. The codes are
// those of OrigineConnue, so an origin added there needs its label here for the preview.
QString OrigineRejetRecu(const QString& ecrcod) {
    // The set's own words for its entries, as the accountant sent them (the slips name some otherwise).
    // The reversal documents are never sent back rejected; should one come, it is named all the same.
    static const std::pair<const char*, const char*> libelles[] = {
        {"MD", "Liquidation interne"},
        {"AO", "Dépenses avant Ordo."},
        {"RG", "Dépense Régisseur"},
        {"RV", "Reversement"},
        {"RC", "Recettes"},
        {"RE", "Recettes externes"},
        {"RM", "Recettes mémoires"},
        {"AR", "Annulation de Recettes"},
        {"AE", "Annulation de Recettes externes"},
        {"AM", "Annulation de Recettes mémoires"},
        {"MR", "Reimputation Mandat"},
        {"RR", "Reimputation Recettes"},
        {"MX", "Mandats d'extourne"},
        {"RX", "Recettes d'extourne"}};
    const QString code = ecrcod.trimmed();
    // The labels contain accents and are UTF-8 in the source, hence fromUtf8; the codes are plain
    // ASCII.
    for (const auto& [c, l] : libelles)
        if (code == QLatin1String(c)) return QString::fromUtf8(l);
    return {};
}

// Gives one row per record received, in the order of the set: service, account, amount, reference,
// reason and origin. The lines of a re-imputation certificate therefore appear one by one,
// although TraiterRejets makes a single rejection of them. It uses the rows Controler loaded and
// is empty before that.
std::vector<std::array<QString, 6>> TdmAssistRecepRejets::LignesVisualisation() {
    // The reasons are read once into a map instead of being queried for each rejection. Keys are
    // trimmed on both sides, so padding in the database does not prevent a match.
    std::map<QString, QString> motifs;
    auto q = db::OpenStatement(Main().MyConnection(), QStringLiteral("SELECT MOTIF_REJET_ID, LIBELLE FROM MOTIFS_REJETS"));
    for (q->First(); !q->Eof(); q->Next()) motifs[q->Fields(0).AsString().trimmed()] = q->Fields(1).AsString();
    std::vector<std::array<QString, 6>> lignes;
    for (const TRejetRecu& r : rejets_) {
        const auto m = motifs.find(r.refuse.trimmed());
        // A code that the table does not know and a reason with a blank label are shown the same
        // way.
        const QString motif = m == motifs.end() || m->second.trimmed().isEmpty() ? QStringLiteral("Autre motif")
                                                                                : m->second.trimmed();
        lignes.push_back({r.servcode, r.ncmpte, TdmModeleModule::FormatMontant(r.montant), r.refecrit.trimmed(), motif,
                          OrigineRejetRecu(r.ecrcod)});
    }
    return lignes;
}

// Stores one rejection per rejected document, then marks the document, moves the procurement
// totals and undoes the dependent re-imputations. It must run inside the reception's transaction,
// since a failure halfway leaves earlier rows written. The result tells whether an RM rejection
// was met, in which case Receptionner calls RecreerMemoires.
bool TdmAssistRecepRejets::TraiterRejets(std::int64_t receptionId) {
    bool memoires = false;
    const TRejetRecu* precedent = nullptr;
    // An order's number is looked up together with its slip, which must belong to the
    // establishment too. This is the condition that needs the second binding :E2 in marquer.
    const QString surBordereau = QStringLiteral(
        "ETABLISSEMENT_ID = :E AND NUMERO = :N AND BORDEREAU_ID IN (SELECT BORDEREAU_ID FROM BORDEREAUX WHERE "
        "ETABLISSEMENT_ID = :E2)");
    for (const TRejetRecu& r : rejets_) {
        const bool certificat = r.ecrcod == QLatin1String("MR") || r.ecrcod == QLatin1String("RR");
        // Only neighbouring rows are compared, so the lines of a certificate must follow one
        // another in the set. Rows MR 7, MR 7, MR 8 give two rejections; RR 8 after MR 8 would
        // start a third, because the origin counts as well.
        const bool memeCertificat = certificat && precedent && precedent->ecrcod == r.ecrcod &&
                                    precedent->frncert == r.frncert;
        // Moved on before the skip, so the next row is compared with the one just before it. The
        // pointer stays valid because rejets_ is not changed during the loop.
        precedent = &r;
        if (memeCertificat) continue;
        const std::int64_t rejet = Main().GetNewId();
        // The rejection has to exist before marquer writes its number on the document.
        ExecuteQuery(QStringLiteral("INSERT INTO REJETS (REJET_ID, RECEPTION_ID, MOTIF, MOTIF_REJET_ID, ORIGINE_ECRITURE, "
                                    "COMMENTAIRE_REJET) VALUES (:ID, :RECEPTION, :MOTIF, :CODE, :ORIGINE, :COMMENTAIRE)"),
                     {{QStringLiteral("ID"), rejet},
                      {QStringLiteral("RECEPTION"), receptionId},
                      {QStringLiteral("MOTIF"), r.refuse},
                      {QStringLiteral("CODE"), r.refuse.left(1)},
                      {QStringLiteral("ORIGINE"), r.ecrcod},
                      {QStringLiteral("COMMENTAIRE"), r.commRejet}},
                     QStringLiteral("Insertion du rejet impossible"));
        const QString& c = r.ecrcod;
        // Reads the order number from the 21st character of the reference. The reversal, reduction
        // and most revenue branches use it; mandates, RM orders and certificates take their number
        // elsewhere.
        const int ordre = NumeroDansReference(r.refecrit, 21);
        if (c == QLatin1String("MD") || c == QLatin1String("AO") || c == QLatin1String("RG")) {
            // These three are found by the liquidation number of the row and not by the reference.
            // The re-imputations are then searched by mandate number, which comes from nord: the
            // two numbers are not interchangeable.
            marquer("LIQUIDATIONS", QStringLiteral("ETABLISSEMENT_ID = :E AND NUMERO = :N"), r.fanum, rejet,
                    QStringLiteral("Rejet de mandat impossible"), r.refecrit);
            compteursMandat(r.fanum);
            reimputations(QStringLiteral("M"), r.nord, rejet);
        } else if (c == QLatin1String("RV")) {
            marquer("ORDRES_REVERSEMENT", surBordereau, ordre, rejet, QStringLiteral("Rejet de reversement impossible"),
                    r.refecrit);
            // The order is the one the reference names: a reversal's row carries no liquidation number.
            compteursReversement(ordre);
            reimputations(QStringLiteral("V"), QString::number(ordre), rejet);
        } else if (c == QLatin1String("RC") || c == QLatin1String("RM") || c == QLatin1String("RE")) {
            // In an RM reference the number fills characters 20 to 25, one place earlier than in
            // the others, and is read at that fixed width. "   412" there gives 412.
            // RecreerMemoires reads the same six characters and must stay in step.
            const int numero = c == QLatin1String("RM") ? Entier(r.refecrit.mid(19, 6)) : ordre;
            marquer("ORDRES_RECETTES", surBordereau, numero, rejet, QStringLiteral("Rejet de recette impossible"),
                    r.refecrit);
            reimputations(c == QLatin1String("RE") ? QStringLiteral("E") : QStringLiteral("R"), QString::number(numero),
                          rejet);
            if (c == QLatin1String("RM")) memoires = true;
        } else if (c == QLatin1String("AR") || c == QLatin1String("AM") || c == QLatin1String("AE")) {
            // A reduction order is only marked: no procurement total and no re-imputation is
            // touched for it.
            marquer("ORDRES_ANNUL_RECETTES", surBordereau, ordre, rejet,
                    QStringLiteral("Rejet de reduction de recette impossible"), r.refecrit);
        } else if (certificat) {
            // The certificate number starts at the 25th character. The update marks all the
            // re-imputations of the certificate at once, which is why its further rows can be
            // skipped above.
            const int numero = NumeroDansReference(r.refecrit, 25);
            marquer("REIMPUTATIONS",
                    QStringLiteral("CERTIFICAT_REIMPUTATION_ID IN (SELECT CERTIFICAT_REIMPUTATION_ID FROM "
                                   "CERTIFICATS_REIMPUTATION WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N)"),
                    numero, rejet, QStringLiteral("Rejet de reimputation impossible"), r.refecrit);
            // DI follows the chain through liquidation lines and RI through revenue lines. The
            // call comes after marquer, so the certificate's own re-imputations already carry the
            // rejection and are left out of the candidates.
            reimputations(c == QLatin1String("MR") ? QStringLiteral("DI") : QStringLiteral("RI"), QString::number(numero),
                          rejet);
        }
    }
    return memoires;
}

// Issues again the invoices of each rejected RM order, every one found on it. It looks the order
// up by number on its slip, and the new invoices belong to the same transaction as the rejection
// that causes them.
void TdmAssistRecepRejets::RecreerMemoires() {
    const QString etab = Contexte().etablissementId;
    for (const TRejetRecu& r : rejets_) {
        if (r.ecrcod != QLatin1String("RM")) continue;
        const int bord = Entier(r.refecrit.mid(9, 4));
        const int ordre = Entier(r.refecrit.mid(19, 6));
        // The slip number in characters 10 to 13 and the order number in characters 20 to 25 must
        // agree with the bord and nord columns. They are compared as integers, so "  12" and
        // "0012" agree. If a number cannot be read or differs, no invoice is made for that row,
        // while its rejection stands.
        if (bord < 0 || ordre < 0 || bord != Entier(r.bord) || ordre != Entier(r.nord)) continue;
        std::vector<std::int64_t> anciens;
        try {
            auto q = db::OpenStatement(
                Main().MyConnection(),
                QStringLiteral("SELECT M.MEMOIRE_ID FROM MEMOIRES M JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = "
                               "M.ORDRE_RECETTES_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE "
                               "M.ETABLISSEMENT_ID = :E AND B.ETABLISSEMENT_ID = :E2 AND O.NUMERO = :N AND B.NUMERO = :B "
                               "ORDER BY M.MEMOIRE_ID"),
                {{QStringLiteral("E"), etab}, {QStringLiteral("E2"), etab}, {QStringLiteral("N"), ordre},
                 {QStringLiteral("B"), bord}});
            // The identifiers are gathered first because recreerMemoire adds rows to the very
            // table being read.
            for (q->First(); !q->Eof(); q->Next()) anciens.push_back(q->Fields(0).AsLargeInt());
        } catch (const db::DbError& e) {
            Main().Log('E', kPrefixe + QStringLiteral("Lecture du mémoire rejeté impossible"), QString::fromUtf8(e.what()));
            if (dynamic_cast<const db::DbConflict*>(&e)) throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
            throw;
        }
        for (std::int64_t m : anciens) recreerMemoire(m);
    }
}

// A new invoice for services made as the mémoires' own module makes one, in this reception's
// transaction: the rejected one's client, code, service, budget line, amount and order reference
// under a new number, awaiting edition, with the same services at their catalogue cost.
void TdmAssistRecepRejets::recreerMemoire(std::int64_t memoire) {
    // Copies the header of the old invoice, loads its lines and hands both to AjouterMemoire. The
    // rejected invoice is only read here; its lines come from ChargerLignes under its old
    // identifier.
    revenues::TSaisieMemoire saisie;
    revenues::TImputationMemoire imputation;
    {
        auto q = db::OpenStatement(Main().MyConnection(),
                                   QStringLiteral("SELECT CLIENT_MEMOIRE_ID, COMMANDE, SERVICE, CODE, MONTANT, IMPUTATION_ID "
                                                  "FROM MEMOIRES WHERE MEMOIRE_ID = :ANCIEN"),
                                   {{QStringLiteral("ANCIEN"), memoire}});
        if (q->IsEmpty()) return;
        // A null client is passed on as -1, and so is a null budget line below, instead of the 0
        // that could be taken for an identifier.
        saisie.clientId = q->Fields(0).IsNull() ? -1 : q->Fields(0).AsLargeInt();
        saisie.commande = q->Fields(1).AsString();
        saisie.service = q->Fields(2).AsString();
        saisie.code = q->Fields(3).AsString();
        saisie.total = q->Fields(4).AsCurrency();
        imputation.imputationId = q->Fields(5).IsNull() ? -1 : q->Fields(5).AsInteger();
    }
    // The whole establishment: the reception is not bound by a user's restrictions.
    revenues::TdmMemoires memoires(Main(), Contexte(), revenues::TRestrictionsUtilisateur{});
    std::vector<revenues::TLigneMemoire> lignes;
    try {
        lignes = memoires.ChargerLignes(memoire);
    } catch (const db::DbError& e) {
        Main().Log('E', kPrefixe + QStringLiteral("Lecture des prestations mémoires rejetées impossible"),
                   QString::fromUtf8(e.what()));
        if (dynamic_cast<const db::DbConflict*>(&e)) throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
        throw;
    }
    try {
        memoires.AjouterMemoire(imputation, saisie, &lignes);
    } catch (const EDBMAJCumul& e) {
        // Another user's mémoire took the number, or a lock was lost: the reception starts again.
        Main().Log('W', kPrefixe + QString::fromUtf8(e.what()), QStringLiteral("TdmAssistRecepRejets.RecreerMemoires"));
        // The message of the module is kept in the log, as a warning only, since the next attempt
        // normally draws another number.
        throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    }
}

// Runs the whole reception and reports one of three outcomes: received, not printed or refused.
// Storing, printing and flagging happen inside one retried transaction, so a failure in any of
// them leaves no reception behind. It relies on what Controler loaded. An empty imprimer skips the
// printing and the reception goes on.
TResultatReceptionRejets TdmAssistRecepRejets::Receptionner(const std::function<bool(std::int64_t)>& imprimer) {
    TResultatReceptionRejets resultat;
    // Both live outside the transaction body because ReceptionSauvee still needs the flagged copy
    // once the transaction has ended.
    std::unique_ptr<TCopieMarquee> copie;
    std::unique_ptr<QTemporaryDir> marque;
    bool nonImprime = false;
    bool bordereauxEnErreur = false;  // logged in the reception's words already
    const QString tag = QStringLiteral("TfrmAssistRecepRejets.btEditionClick");
    try {
        const ResultatSauvegarde s = SauverAvecReprises<EDBRetenter>(
            Main(), kTentatives,
            [&] {
                // The body starts from the beginning at each attempt, so what the previous one
                // left outside the database must be dropped by hand: the flagged copy, its folder
                // and the two re-imputation flags. The reception number is simply overwritten.
                // Printing is part of the body and can therefore take place again.
                copie.reset();
                marque.reset();
                reimputationsSupprimees_ = reimputationsRejetees_ = false;
                resultat.receptionId = InsereReception(QStringLiteral("RJ"), QString(), numero_);
                // The invoices are made again only after every rejection of the set is stored, and
                // only when the set held an RM row.
                if (TraiterRejets(resultat.receptionId)) RecreerMemoires();
                // The slips, then the flag on the set: a failure of either ends the run in the
                // reception's own words (a lock met on the way is tried again as any other).
                try {
                    // Printing comes before the commit, since closing the preview must undo
                    // everything. The exception is what makes the transaction roll back; a plain
                    // return would let it be saved.
                    if (imprimer && !imprimer(resultat.receptionId)) {
                        nonImprime = true;
                        throw ENonImprime();
                    }
                    // The flag is set on a copy of the set, so that the work folder keeps the set as
                    // received for another attempt; the flagged zip waits beside the received one.
                    try {
                        marque = std::make_unique<QTemporaryDir>();
                        for (const QString& f : FichiersRejets())
                            file::CopyWholeFile(QDir(dossier_).filePath(f), QDir(marque->path()).filePath(f));
                        TdmTransferts::MarquerRecu(marque->path(), QStringLiteral("TRREFUS.DBF"), QStringLiteral("deja"));
                        copie = std::make_unique<TCopieMarquee>(zip_, marque->path(), FichiersRejets());
                    } catch (const std::exception&) {
                        throw ETransfertInvalide(QStringLiteral("Marquage du transfert impossible. "));
                    }
                } catch (const ENonImprime&) {
                    // This handler and the next must precede the general one, which would log a
                    // closed preview or a lock as an error in the slips and set
                    // bordereauxEnErreur.
                    throw;
                } catch (const EDBRetenter&) {
                    throw;
                } catch (const db::DbConflict&) {
                    // The retry loop is built on EDBRetenter, so a conflict met while printing or
                    // flagging is converted to be tried again like those of the earlier steps.
                    throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
                } catch (const std::exception& e) {
                    // Tells the two outer places that log failures that this one is already
                    // written, so that it does not appear twice.
                    bordereauxEnErreur = true;
                    Main().Log('E', kPrefixe + QStringLiteral("Erreur à la génération des nouveaux bordereaux des rejets ") +
                                        QString::fromUtf8(e.what()),
                               tag);
                    throw;
                }
            },
            [&](const QString& texte) {
                // A closed preview is a choice of the user and leaves no error in the log; a slip
                // failure has its entry already.
                if (!nonImprime && !bordereauxEnErreur) Main().Log('E', texte, tag);
            });
        // When this returns false, the run goes on to the common refusal at the end, with the
        // message it was given to fill.
        if (ReceptionSauvee(Main(), s, copie.get(), zip_, tag, resultat.zipMarque, resultat.message)) {
            resultat.issue = TIssueReceptionRejets::Receptionnee;
            return resultat;
        }
    } catch (const ENonImprime&) {
        resultat.issue = TIssueReceptionRejets::NonImprimee;
        // The number drawn in the transaction was rolled back with it, so the caller must not
        // receive it.
        resultat.receptionId = 0;
        return resultat;
    } catch (const EQorError& e) {
        resultat.message = e.Message();
    } catch (const db::DbError& e) {
        // The server's words go to the log; the user reads what the base refused, in the program's.
        if (!bordereauxEnErreur)
            Main().Log('E', kPrefixe + QStringLiteral("Réception des rejets impossible : ") + QString::fromUtf8(e.what()),
                       tag);
        // A refusal the program can put into words is shown as such. Otherwise the user gets the
        // general sentence, and the server's own text stays in the log.
        const QString refus = TexteRefusServeur(e);
        resultat.message = refus.isEmpty() ? QStringLiteral("Mise à jour de la base impossible") : refus;
    }
    // Every failure other than a closed preview ends here, with its message set above and no
    // reception number.
    resultat.issue = TIssueReceptionRejets::Refusee;
    resultat.receptionId = 0;
    return resultat;
}

}  // namespace qor::pilvo::transfers
