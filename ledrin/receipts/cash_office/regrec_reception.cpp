// The reception of a cash office's receipts. Every value of the set reaches SQL as a bound
// parameter, the dBase statements included; the writes run in one transaction.
#include "ledrin/receipts/cash_office/regrec_reception.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "framework/user.h"
#include "ledrin/receipts/cash_office/receivable_numbers.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_query.h"
#include "platform/report/data_source.h"
#include "framework/tools.h"

namespace qor::ledrin::cash_office {

namespace {

// Runs a statement of many rows' values, bound in the order its placeholders come (a name looked up
// per value would cost a search through thousands of names for each); a value out of its place is
// refused rather than bound to another column.
void executerEnOrdre(db::Connection& c, const QString& sql, const db::NamedValues& valeurs) {
    db::Query q(&c, sql);
    // The count is compared first, so the index into valeurs below can't run past its end. With 8
    // placeholders a row, a batch of 200 rows has to bring exactly 1600 values, and one value too
    // few stops here before anything is bound.
    if (q.ParamCount() != static_cast<int>(valeurs.size())) throw std::logic_error("Valeurs et paramètres en nombre différent.");
    for (int i = 0; i < q.ParamCount(); ++i) {
        const db::NamedValue& v = valeurs[static_cast<std::size_t>(i)];
        // Placeholder names carry their row's number (:m0, :m1), so the comparison catches a
        // swapped column as well as a value that slipped into the next row. A caller that reorders
        // its column list must reorder its push_back calls to match.
        if (q.Params(i).Name().compare(v.name, Qt::CaseInsensitive) != 0) throw std::logic_error("Valeur hors de sa place.");
        q.Params(i).SetValue(v.value);
    }
    q.ExecSQL();
}


// Gives an id one definite type before it becomes a db::Value: std::int64_t is plain long on some
// platforms and long long on others.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// A null field and a blank one both come back empty, and trimming drops the padding of fixed-width
// dBase text. The equality tests on establishment, account and codes, and the isEmpty tests on
// CANUM and CRCL4, rely on this.
QString texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}

// A null amount reads as a default Currency, so it can be summed without a test at each use.
Currency montant(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? Currency() : f.AsCurrency();
}

// Null reads as 0, which callers can't tell from a stored 0. Where absence matters it is carried
// separately, as reference_.presente does for the REFTRE.DBF record.
int entier(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
}

// The cash office's receipts set as its program lays it out: every receipt and line more than zero
// and exact to the year's decimals, every number and date readable, texts without control characters,
// the set numbered. Whose establishment each row names is told by the transfer check (message 364).
const std::vector<FichierJeu>& jeuRegrec() {
    // C and N shorten the table below: C describes a text field by name and width, N a numeric one
    // with its width, decimals and use. The use marks which amounts have to be positive and which
    // field holds the set's number.
    const auto C = [](const char* nom, int l) { return ChampJeu{QString::fromLatin1(nom), 'C', l, 0, UsageChamp::Valeur, {}, {}}; };
    const auto N = [](const char* nom, int l, int d = 0, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'N', l, d, u, {}, {}};
    };
    // Built on the first call and kept for the life of the program, which is what lets the
    // function return a reference.
    static const std::vector<FichierJeu> f{
        {QStringLiteral("TRENC.DBF"),
         {C("ETSNUM", 8), C("C545", 10), N("CRNUM", 5), N("CRTOT", 19, 3, UsageChamp::MontantPositif), C("CRCL5", 7),
          C("CRRESP", 30), C("CRADMIS", 1), C("CRNCHEQ", 15)}},
        {QStringLiteral("TRLENC.DBF"),
         {C("ETSNUM", 8), C("C545", 10), N("CRNUM", 5), C("CANUM", 13), C("CATRIM", 1),
          ChampJeu{QStringLiteral("CRDATE"), 'D', 8, 0, UsageChamp::Valeur, {}, {}},
          N("CRMONT", 19, 3, UsageChamp::MontantPositif), C("CRREF", 30), C("CRCL4", 7), C("CREXT", 1)}},
        {QStringLiteral("REFTRE.DBF"),
         {N("XTREANEX", 4), N("XTRENATP", 19, 3, UsageChamp::Montant), N("XTRENTRE", 5, 0, UsageChamp::Numero)}}};
    return f;
}

// What the receipts set says of itself: each receipt number once, every line under a receipt of the
// set, every receipt with its lines and the sum of them, and the control total the sum of the receipts.
const CoherenceJeu& coherenceRegrec() {
    const QString trenc = QStringLiteral("TRENC.DBF"), trlenc = QStringLiteral("TRLENC.DBF");
    const QStringList crnum{QStringLiteral("CRNUM")};
    // The three groups are, in order, the sums, the links and the unique keys. The first sum is
    // taken per CRNUM; the second has empty keys, so it covers the whole file: receipts of 100.000
    // and 50.250 need an XTRENATP of 150.250. The link runs from lines to receipts by CRNUM, and
    // the last entry allows a CRNUM once in TRENC.DBF.
    static const CoherenceJeu c{
        {{trenc, QStringLiteral("CRTOT"), crnum, trlenc, QStringLiteral("CRMONT"), crnum},
         {QStringLiteral("REFTRE.DBF"), QStringLiteral("XTRENATP"), {}, trenc, QStringLiteral("CRTOT"), {}}},
        {{trenc, crnum, trlenc, crnum}},
        {{trenc, crnum}}};
    return c;
}

}  // namespace

// The files that make up a set, handed to TCopieMarquee when EnregistrerReception rebuilds the
// zip. A file added to the set belongs both here and in jeuRegrec, which describes its fields.
const QStringList& FichiersRegrec() {
    static const QStringList f{QStringLiteral("REFTRE.DBF"), QStringLiteral("TRENC.DBF"), QStringLiteral("TRLENC.DBF")};
    return f;
}

TdmAssistRecepRecettesRegiss::TdmAssistRecepRecettesRegiss(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Adds up the receipts' own totals, not their lines, for whatever set ChargerTransfert last
// loaded.
Currency TdmAssistRecepRecettesRegiss::TotalRecus() const {
    Currency t;
    for (const auto& r : recus_) t += r.crtot;
    return t;
}

// Relies on the creanceId that RapprocherCreances leaves on each line, so the matching has to run
// first. A receivable that was found but is closed or has too little left is not listed, since its
// id is positive. INDETER lines are passed over because the matching doesn't look up an id for
// them. A number carried by several lines is named once, in the order first met.
QString TdmAssistRecepRecettesRegiss::AvisCreancesInconnues() const {
    QStringList inconnues;
    for (const auto& r : recus_)
        for (const auto& l : r.lignes)
            if (!l.canum.isEmpty() && l.creanceId <= 0 && l.crcl4 != QLatin1String("INDETER") && !inconnues.contains(l.canum))
                inconnues << l.canum;
    if (inconnues.isEmpty()) return {};
    return inconnues.size() == 1
               ? QStringLiteral("Créance inconnue de la comptabilité générale : %1. Les lignes qui la portent sont à corriger.")
                     .arg(inconnues.front())
               : QStringLiteral("Créances inconnues de la comptabilité générale : %1. Les lignes qui les portent sont à corriger.")
                     .arg(inconnues.join(QStringLiteral(", ")));
}

int TdmAssistRecepRecettesRegiss::CompterEncaissementsNonValides(std::int64_t regisseurId, const QString& etablissementId) {
    // The refresh is done only outside a transaction; inside one the count keeps to the view of
    // the data that the transaction already has.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Counts receipts without a validation date over every authorisation this cash officer holds
    // at the establishment, not just the one kept in habilitationId_.
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(), QStringLiteral(
        "SELECT COUNT(*) FROM ENCAISSEMENTS_VAVUV E JOIN RECEPTIONS_VAVUV R ON R.RECEPTION_VAVUV_ID = E.RECEPTION_VAVUV_ID "
        "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
        "WHERE H.REGISSEUR_ID = :r AND H.ETABLISSEMENT_ID = :e AND E.DATE_VALIDATION IS NULL"),
        {{QStringLiteral("r"), I(regisseurId)}, {QStringLiteral("e"), etablissementId}}));
}

// The highest journal number plus one, over all the authorisations of this cash officer at the
// establishment. With journals up to 4 it gives 5; with none, COALESCE turns the null maximum into
// 0 and the result is 1. Nothing is reserved by the call: the number is merely compared with the
// set's own.
int TdmAssistRecepRecettesRegiss::NumeroJournalSuivant(std::int64_t regisseurId, const QString& etablissementId) {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(), QStringLiteral(
        "SELECT COALESCE(MAX(R.NUMERO_JOURNAL), 0) + 1 FROM RECEPTIONS_VAVUV R "
        "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = R.HABILITATION_VAVUV_ID "
        "WHERE H.REGISSEUR_ID = :r AND H.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("r"), I(regisseurId)}, {QStringLiteral("e"), etablissementId}}));
}

// Looks the cash office's number up by the officer's name, either through the authorisations or
// directly in REGIES, as parHabilitation says.
int TdmAssistRecepRecettesRegiss::NumVavuvSurPlace(const QString& etablissementId, const QString& regisseur,
                                                   bool parHabilitation) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   parHabilitation
                                       ? QStringLiteral("SELECT H.NUMERO FROM HABILITATIONS_REGIES H JOIN REGISSEURS R "
                                                        "ON R.REGISSEUR_ID = H.REGISSEUR_ID WHERE H.ETABLISSEMENT_ID = :e "
                                                        "AND R.NOM = :n")
                                       : QStringLiteral("SELECT NUMERO FROM REGIES WHERE ETABLISSEMENT_ID = :e AND REGISSEUR = :n"),
                                   {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), regisseur}});
        // A number is returned only when exactly one row matches. No row and several rows both
        // give -1, so two authorisations under one name are never settled by picking one of them.
        return q->RecordCount() == 1 ? static_cast<int>(q->Fields(0).AsInteger()) : -1;
    } catch (const std::exception&) {
        dm_.Log('I', QStringLiteral("LEDRIN : Erreur lors de la recherche de la régie dans la base !"),
                QStringLiteral("TdmAssistRecepRecettesRegiss.NumVavuvSurPlace"));
        // Rethrown after logging, so that a failed query reaches the caller as an exception and
        // isn't mistaken for the -1 of a search without a single answer.
        throw;
    }
}

// Finds the account of the open, transferred revenue authorisation and, as a side effect, keeps
// its id in habilitationId_. ControlerMoyensReglement, ControlerNatures and EnregistrerReception
// all use that id, so this has to run before them, which ControlerTransfert sees to. When several
// rows match, the one with the lowest authorisation id is taken.
QString TdmAssistRecepRecettesRegiss::LireCompteHabilitation(std::int64_t regisseurId, const QString& etablissementId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT H.HABILITATION_VAVUV_ID, G.NUMERO FROM HABILITATIONS_REGIES H "
        "JOIN HABILITATIONS_REGIES_RECETTES HR ON HR.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = HR.COMPTE_HABILITATION_ID "
        "WHERE H.REGISSEUR_ID = :r AND H.ETABLISSEMENT_ID = :e AND H.TYPE_HABILITATION_ID IN ('RR', 'RRA') "
        "AND H.TRANSFERE = 'O' AND H.VALIDATION_CLOTURE = 'N' ORDER BY H.HABILITATION_VAVUV_ID"),
        {{QStringLiteral("r"), I(regisseurId)}, {QStringLiteral("e"), etablissementId}});
    // Reset before the empty test, so that a search without result doesn't leave the id and
    // account of a previously chosen cash office behind.
    habilitationId_ = 0;
    compteHabilitation_.clear();
    if (q->IsEmpty()) return {};
    habilitationId_ = q->Fields(0).AsLargeInt();
    compteHabilitation_ = q->Fields(1).AsString().trimmed();
    return compteHabilitation_;
}

// Loads a set from the work folder into recus_ and reference_, which the checks, the matching and
// the recording then work on. Database ids and accounts are not filled here; the later steps add
// them to the same objects.
void TdmAssistRecepRecettesRegiss::ChargerTransfert(const QString& dossierTravail) {
    // Emptied before the check, which may throw: after a refused set, nothing of the one loaded
    // earlier remains to be checked or recorded.
    recus_.clear();
    reference_ = {};
    // The whole set is checked before it is read: a fault is told on the page, naming it.
    ControlerJeu(dossierTravail, jeuRegrec(), AttenduJeu::DuContexte(ctx_), coherenceRegrec());
    dbf::TQueryDBF enc;
    enc.SetTablePath(dossierTravail);
    enc.SetSQL(QStringLiteral("select * from trenc.dbf order by crnum"));
    enc.Open();
    // Receipt number to position in recus_. Positions are kept rather than pointers because
    // push_back may move the vector's elements while it grows.
    std::map<int, std::size_t> parNumero;
    for (enc.First(); !enc.Eof(); enc.Next()) {
        RecuRegrec r;
        r.etsnum = texte(enc, "ETSNUM");
        r.c545 = texte(enc, "C545");
        r.crnum = entier(enc, "CRNUM");
        r.crtot = montant(enc, "CRTOT");
        r.crcl5 = texte(enc, "CRCL5");
        r.crresp = texte(enc, "CRRESP");
        r.cradmis = texte(enc, "CRADMIS");
        r.crncheq = texte(enc, "CRNCHEQ");
        // Done before the push_back, when size() is still the position the receipt is about to
        // take: the first receipt gets 0, the second 1.
        parNumero.emplace(r.crnum, recus_.size());
        recus_.push_back(std::move(r));
    }
    enc.Close();
    // The lines read once, in file order, each given to its receipt by number (a file read per
    // receipt would read the whole file again for each one); a line of no receipt is dropped.
    dbf::TQueryDBF lignes;
    lignes.SetTablePath(dossierTravail);
    lignes.SetSQL(QStringLiteral("select * from trlenc.dbf"));
    lignes.Open();
    for (lignes.First(); !lignes.Eof(); lignes.Next()) {
        const auto recu = parNumero.find(entier(lignes, "CRNUM"));
        if (recu == parNumero.end()) continue;
        RecuRegrec& r = recus_[recu->second];
        LigneRegrec l;
        l.etsnum = texte(lignes, "ETSNUM");
        l.c545 = texte(lignes, "C545");
        // The number comes from the receipt found, which is the one the line was matched on.
        l.crnum = r.crnum;
        l.canum = texte(lignes, "CANUM");
        l.catrim = texte(lignes, "CATRIM");
        // A null date leaves crdate as constructed; the listing and the insert both test isValid()
        // before using a date.
        if (!lignes.FieldByName(QStringLiteral("CRDATE")).IsNull()) l.crdate = lignes.FieldByName(QStringLiteral("CRDATE")).AsDate();
        l.crmont = montant(lignes, "CRMONT");
        l.crref = texte(lignes, "CRREF");
        l.crcl4 = texte(lignes, "CRCL4");
        l.crext = texte(lignes, "CREXT");
        // Overwritten by each line, so the receipt ends up with the date of its last line in file
        // order. EnregistrerReception stores it as DATE_SAISIE. It is set before the move below,
        // after which l must not be read.
        r.dateSaisie = l.crdate;
        r.lignes.push_back(std::move(l));
    }
    lignes.Close();
    dbf::TQueryDBF ref;
    ref.SetTablePath(dossierTravail);
    ref.SetSQL(QStringLiteral("select * from reftre.dbf"));
    ref.Open();
    // Several records: the last one counts.
    for (ref.First(); !ref.Eof(); ref.Next()) {
        reference_.presente = true;
        reference_.exercice = entier(ref, "XTREANEX");
        reference_.total = montant(ref, "XTRENATP");
        reference_.numero = entier(ref, "XTRENTRE");
    }
    ref.Close();
}

// Returns 0 when the set may be received, a message number when it is refused, or -1 with the
// wording in texteRefus. The tests run from the broadest to the most specific and the first
// failure ends them: establishment (364), account (365), reference record and year (366), set
// already marked (368). texteRefus is written only for -1.
int TdmAssistRecepRecettesRegiss::ControlerTransfert(const QString& etablissementId, std::int64_t regisseurId, int exercice,
                                                     bool& precedentManquant, QString& texteRefus) {
    precedentManquant = false;
    if (recus_.empty()) {
        texteRefus = QStringLiteral("Ce transfert ne contient aucun encaissement.");
        return -1;
    }
    // Every record of the set, receipts and lines, must name the chosen establishment and cash office.
    for (const auto& r : recus_) {
        if (r.etsnum != etablissementId) return 364;
        for (const auto& l : r.lignes)
            if (l.etsnum != etablissementId) return 364;
    }
    // Also sets habilitationId_ for the steps that follow, so this call is needed even apart from
    // the account comparison.
    const QString compte = LireCompteHabilitation(regisseurId, etablissementId);
    for (const auto& r : recus_) {
        // An empty account means no open authorisation was found, and it refuses the set outright.
        // Without that test, rows whose C545 is blank would compare equal to it.
        if (compte.isEmpty() || r.c545 != compte) return 365;
        for (const auto& l : r.lignes)
            if (l.c545 != compte) return 365;
    }
    if (!reference_.presente || reference_.exercice != exercice) return 366;
    // R is the mark EnregistrerReception writes on every receipt once the rows are stored, so a
    // set brought back after its reception is recognised here. One marked receipt is enough to
    // refuse the whole set.
    for (const auto& r : recus_)
        if (r.cradmis == QLatin1String("R")) return 368;
    // Not a refusal: the function still returns 0 and leaves the decision to the caller. If the
    // last journal recorded is 4, a set numbered 5 leaves the flag false, while one numbered 7
    // sets it, as does any other number than 5.
    precedentManquant = NumeroJournalSuivant(regisseurId, etablissementId) != reference_.numero;
    return 0;
}

// Gives each receipt the general ledger account of its payment method and stops at the first code
// unknown to the authorisation, returned in codeRefuse. Receipts handled before that one keep the
// account they were given. Needs habilitationId_, hence ControlerTransfert first.
bool TdmAssistRecepRecettesRegiss::ControlerMoyensReglement(QString& codeRefuse) {
    std::map<QString, std::int64_t> lus;  // each code read once
    for (auto& r : recus_) {
        if (const auto lu = lus.find(r.crcl5); lu != lus.end()) {
            r.compteCgId = lu->second;
            continue;
        }
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT COMPTE_CG_ID FROM MOYENS_REGLEMENT WHERE CODE = :c AND HABILITATION_VAVUV_ID = :h AND TRANSFERE = 'O' "
            "ORDER BY MOYEN_REGLEMENT_ID"),
            {{QStringLiteral("c"), r.crcl5}, {QStringLiteral("h"), I(habilitationId_)}});
        if (q->IsEmpty()) {
            codeRefuse = r.crcl5;
            return false;
        }
        // The lowest MOYEN_REGLEMENT_ID wins when a code has several rows, so the same set gets
        // the same account at each run.
        r.compteCgId = q->Fields(0).AsLargeInt();
        lus.emplace(r.crcl5, r.compteCgId);
    }
    return true;
}

// Same approach as for payment methods, but on the lines. Every line needs a known nature, even
// one that carries a receivable number, although EnregistrerReception stores the account only for
// lines without a number.
bool TdmAssistRecepRecettesRegiss::ControlerNatures(QString& codeRefuse) {
    std::map<QString, std::int64_t> lus;  // each code read once
    for (auto& r : recus_)
        for (auto& l : r.lignes) {
            if (l.crcl4.isEmpty()) {
                // Here codeRefuse comes back empty, so a caller has to go by the return value, not
                // by whether a code was given.
                codeRefuse = l.crcl4;
                return false;
            }
            // INDETER stands for no row of NATURES_RECETTES, so it is let through without an
            // account; RapprocherCreances later gives such a line the state R.
            if (l.crcl4 == QLatin1String("INDETER")) continue;
            if (const auto lu = lus.find(l.crcl4); lu != lus.end()) {
                l.compteCgId = lu->second;
                continue;
            }
            auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
                "SELECT COMPTE_CG_ID FROM NATURES_RECETTES WHERE CODE = :c AND HABILITATION_VAVUV_ID = :h AND TRANSFERE = 'O' "
                "ORDER BY NATURE_RECETTE_ID"),
                {{QStringLiteral("c"), l.crcl4}, {QStringLiteral("h"), I(habilitationId_)}});
            if (q->IsEmpty()) {
                codeRefuse = l.crcl4;
                return false;
            }
            l.compteCgId = q->Fields(0).AsLargeInt();
            lus.emplace(l.crcl4, l.compteCgId);
        }
    return true;
}

// Decides the state of each line and receipt, A or R, and ties lines to their receivables. It
// works in three passes: reset, reading of the receivables, judgement in the order of the set.
// With verrouiller the rows read are locked, which makes sense only inside the transaction that
// goes on to update them.
void TdmAssistRecepRecettesRegiss::RapprocherCreances(const QString& etablissementId, bool verrouiller) {
    for (auto& r : recus_) {
        // The same set is matched more than once, for the printed list and again when it is
        // recorded. Without the reset, an R or a receivable id from an earlier run would survive
        // even if the receivable had changed since.
        r.etat = QStringLiteral("A");
        for (auto& l : r.lignes) {
            l.etat = QStringLiteral("A");
            l.creanceId = -1;
            l.origine.clear();
        }
    }
    // The set's receivables of the establishment, read by bound numbers a few hundred at a time; of
    // two receivables with one number, the first.
    struct Trouvee {
        std::int64_t id = 0;
        QString origine;
        bool ouverte = false;
        Currency reste;
    };
    std::map<QString, Trouvee> trouvees;
    QStringList numeros;
    std::set<QString> vus;  // each number sought once, without a scan of those kept so far
    for (const auto& r : recus_)
        for (const auto& l : r.lignes)
            if (!l.canum.isEmpty() && vus.insert(l.canum).second) numeros << l.canum;
    constexpr int kParLot = 500;
    // With 1200 distinct numbers the batches hold 500, 500 and 200. A set without any receivable
    // number makes no query at all.
    for (int debut = 0; debut < numeros.size(); debut += kParLot) {
        db::NamedValues v{{QStringLiteral("e"), etablissementId}};
        // The condition and its values are made together: v already holds the establishment, and
        // the whole of it is bound to the query below.
        const QString parNumero = NumerosCreancesLies(QStringLiteral("n"), numeros.mid(debut, kParLot), v);
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT C.NUMERO, C.CREANCE_ID, C.ORIGINE, V.MONTANT_TOTAL - C.MONTANT_REALISE, V.ANNULEE, C.EN_ATTENTE, "
            "V.CREANCE_ID FROM CREANCES C LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
            "WHERE C.ETABLISSEMENT_ID = :e AND ") + parNumero + QStringLiteral(" ORDER BY C.CREANCE_ID") +
                (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()), v);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString numero = q->Fields(0).AsString().trimmed();
            // Rows come in order of CREANCE_ID, so the one kept for a number is the lowest id.
            if (trouvees.count(numero)) continue;
            Trouvee t;
            t.id = q->Fields(1).AsLargeInt();
            t.origine = q->Fields(2).AsString().trimmed();
            // The LEFT JOIN keeps a receivable that has no current version. Its V.CREANCE_ID is
            // then null and it counts as known but not open: lines on it get its id and the state
            // R, and AvisCreancesInconnues doesn't report it.
            t.ouverte = !q->Fields(6).IsNull() && q->Fields(4).AsString() == QLatin1String("N") &&
                        q->Fields(5).AsString() == QLatin1String("N");
            t.reste = q->Fields(3).IsNull() ? Currency() : q->Fields(3).AsCurrency();
            trouvees.emplace(numero, std::move(t));
        }
    }
    // What the set's lines carrying a receivable number put on it, from the set's first line up to
    // the one judged, whether or not the earlier ones were admitted: the set's total on a receivable
    // never passes what remains.
    std::map<QString, Currency> cumul;
    for (auto& r : recus_)
        for (auto& l : r.lignes) {
            // Added before any test, so even an INDETER line or a refused one takes up room on its
            // receivable. With 100 remaining and lines of 60, 50 and 30, the running sums are 60,
            // 110 and 140: the first is admitted, the other two are not, although 30 alone would
            // have fitted.
            if (!l.canum.isEmpty()) cumul[l.canum] += l.crmont;
            if (l.crcl4 == QLatin1String("INDETER")) {
                // One refused line is enough to put the whole receipt in state R. Its other lines
                // keep their own state.
                l.etat = r.etat = QStringLiteral("R");
                continue;
            }
            // A line without a receivable number has nothing to be matched with and stays in state
            // A, to be booked on the account of its nature.
            if (l.canum.isEmpty()) continue;
            bool admis = false;
            if (const auto t = trouvees.find(l.canum); t != trouvees.end()) {
                l.creanceId = t->second.id;
                l.origine = t->second.origine;
                // A sum equal to what remains is admitted, so a receivable can be settled exactly.
                // The id and origin are kept even when the line is refused.
                admis = t->second.ouverte && cumul[l.canum] <= t->second.reste;
            }
            if (!admis) l.etat = r.etat = QStringLiteral("R");
        }
}

// Stores the loaded set and returns 0, 368 when a unique key already exists, or 400 when the set
// couldn't be marked; other errors are thrown on. The earlier checks must have passed, because
// habilitationId_ and the accounts on receipts and lines come from them. The order is matching,
// reception, receipts, lines, realised amounts, marking of the files, commit, and last the
// replacement of the zip.
int TdmAssistRecepRecettesRegiss::EnregistrerReception(const QString& etablissementId, const QString& dossierTravail,
                                                       const QString& zip) {
    try {
        TransactionGuard trans(dm_);
        auto& c = dm_.MyConnection();
        // The wizard's matching was for the printed list; what is stored is judged here, on the
        // receivables as committed and locked until this reception commits.
        RapprocherCreances(etablissementId, true);
        const std::int64_t etabId = db::ScalarInteger(c, QStringLiteral("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                                      {{QStringLiteral("e"), etablissementId}});
        // Every id the set needs (its reception, each receipt and line) drawn at once.
        std::size_t besoin = 1;
        // One for the reception, then one for each receipt and each of its lines. Two receipts
        // with 3 and 1 lines need 1 + 4 + 2 = 7 ids. The loop that consumes them walks the same
        // vectors, so prochain reaches the end exactly; a new kind of row has to be counted here
        // too.
        for (const auto& r : recus_) besoin += 1 + r.lignes.size();
        const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, static_cast<int>(besoin));
        auto prochain = ids.begin();
        const std::int64_t reception = *prochain++;
        db::Run(c, QStringLiteral("INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL, "
                                  "TOTAL_JOURNAL, DATE_RECEPTION) VALUES (:r, :h, :n, :t, :d)"),
                {{QStringLiteral("r"), I(reception)}, {QStringLiteral("h"), I(habilitationId_)},
                 {QStringLiteral("n"), reference_.numero}, {QStringLiteral("t"), reference_.total},
                 {QStringLiteral("d"), ctx_.dateTravail.isValid() ? db::Value(ctx_.dateTravail.toString(Qt::ISODate)) : db::Value()}});
        constexpr int kParLot = 200;
        // The receipts too, each batch written before the lines that point to it.
        QStringList recus;
        db::NamedValues valeursRecus;
        const auto ecrireRecus = [&] {
            // An empty batch would leave VALUES with nothing after it, which isn't valid SQL. This
            // also lets the closing calls be made without a test.
            if (recus.isEmpty()) return;
            executerEnOrdre(c, QStringLiteral("INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, "
                                      "COMPTE_CG_ID, DATE_SAISIE, ETAT, MONTANT, NUMERO, TIREUR, NUMERO_CHEQUE) VALUES ") +
                           recus.join(QLatin1Char(',')), valeursRecus);
            recus.clear();
            valeursRecus.clear();
        };
        // The lines go a few hundred a statement.
        QStringList lignes;
        db::NamedValues valeurs;
        // Amount to add per receivable, summed over the whole set while the lines are prepared and
        // written once at the end.
        std::map<std::int64_t, Currency> realises;
        const auto ecrireLignes = [&] {
            if (lignes.isEmpty()) return;
            // Receipts still waiting go out first, however few they are: a full batch of lines may
            // belong to receipts whose own batch hasn't reached 200.
            ecrireRecus();
            executerEnOrdre(c, QStringLiteral("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_VAVUV_ID, ETAT, "
                                      "MONTANT, CREANCE_ID, COMPTE_CG_ID, REFERENCE, RECETTE_EXTERNE) VALUES ") +
                           lignes.join(QLatin1Char(',')), valeurs);
            lignes.clear();
            valeurs.clear();
        };
        for (const auto& r : recus_) {
            const std::int64_t recu = *prochain++;
            // Position in the current batch, which starts again at 0 after each write. It keeps
            // placeholder names distinct within a statement.
            const QString k = QString::number(recus.size());
            // arg() replaces every %1 of the row at once. The placeholders stand in the order of
            // the column list in ecrireRecus, and the ten push_back calls below must keep to it or
            // executerEnOrdre throws.
            recus.push_back(QStringLiteral("(:id%1, :r%1, :etab%1, :g%1, :d%1, :etat%1, :m%1, :n%1, :t%1, :ch%1)").arg(k));
            valeursRecus.push_back({QStringLiteral("id") + k, I(recu)});
            valeursRecus.push_back({QStringLiteral("r") + k, I(reception)});
            valeursRecus.push_back({QStringLiteral("etab") + k, I(etabId)});
            // Without an account the column is left null rather than given an id that matches no
            // account.
            valeursRecus.push_back({QStringLiteral("g") + k, r.compteCgId > 0 ? I(r.compteCgId) : db::Value()});
            valeursRecus.push_back({QStringLiteral("d") + k, r.dateSaisie.isValid() ? db::Value(r.dateSaisie.toString(Qt::ISODate)) : db::Value()});
            valeursRecus.push_back({QStringLiteral("etat") + k, r.etat});
            valeursRecus.push_back({QStringLiteral("m") + k, r.crtot});
            valeursRecus.push_back({QStringLiteral("n") + k, r.crnum});
            valeursRecus.push_back({QStringLiteral("t") + k, r.crresp.left(60)});
            valeursRecus.push_back({QStringLiteral("ch") + k, r.crncheq.left(15)});
            if (recus.size() == kParLot) ecrireRecus();
            for (const auto& l : r.lignes) {
                const bool avecNumero = !l.canum.isEmpty();
                // The line's own state counts here, not its receipt's. In a receipt set to R by
                // one line, another line in state A still adds its amount to its receivable.
                if (avecNumero && l.etat == QLatin1String("A") && l.creanceId > 0) realises[l.creanceId] += l.crmont;
                const QString n = QString::number(lignes.size());
                lignes.push_back(QStringLiteral("(:l%1, :e%1, :s%1, :m%1, :c%1, :g%1, :ref%1, :x%1)").arg(n));
                valeurs.push_back({QStringLiteral("l") + n, I(*prochain++)});
                valeurs.push_back({QStringLiteral("e") + n, I(recu)});
                valeurs.push_back({QStringLiteral("s") + n, l.etat});
                valeurs.push_back({QStringLiteral("m") + n, l.crmont});
                // A line points either to a receivable or to an account, never both. With a
                // receivable number that wasn't found, both columns are null and the reference
                // kept below is what identifies the line.
                valeurs.push_back({QStringLiteral("c") + n, avecNumero && l.creanceId > 0 ? I(l.creanceId) : db::Value()});
                valeurs.push_back({QStringLiteral("g") + n, !avecNumero && l.compteCgId > 0 ? I(l.compteCgId) : db::Value()});
                // A line whose receivable is unknown keeps the set's reference, for whoever corrects it.
                valeurs.push_back({QStringLiteral("ref") + n, avecNumero && l.creanceId > 0 ? db::Value() : db::Value(l.crref)});
                // For a line with a receivable number the flag comes from the receivable's origin,
                // O for origin 4 and N for anything else, including an unknown receivable, whose
                // origin is empty. CREXT is read only for lines without a number.
                valeurs.push_back({QStringLiteral("x") + n, avecNumero ? (l.origine == QLatin1String("4") ? QStringLiteral("O") : QStringLiteral("N"))
                                                                       : (l.crext == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("N"))});
                if (lignes.size() == kParLot) ecrireLignes();
            }
        }
        // Writes what is left of the last batches. The receipts need their own call because
        // ecrireLignes returns at once, without writing them, when no line is waiting.
        ecrireRecus();
        ecrireLignes();
        // Each receivable's realised amount grows by what the set's admitted lines put on it, a few
        // hundred receivables a statement.
        QStringList lot;
        db::NamedValues v;
        const auto ecrireRealises = [&] {
            if (lot.isEmpty()) return;
            // The batch becomes a small derived table of ids and amounts joined to CREANCES. Each
            // receivable may appear in it once only, since a joined row is updated a single time;
            // the map ensures this by having summed first, so lines of 60 and 40 make one row of
            // 100. The amount is added to the stored one, which RapprocherCreances locked earlier
            // in this transaction.
            executerEnOrdre(c, QStringLiteral("UPDATE CREANCES C JOIN (") + lot.join(QStringLiteral(" UNION ALL ")) +
                           QStringLiteral(") X ON X.ID = C.CREANCE_ID SET C.MONTANT_REALISE = C.MONTANT_REALISE + X.M"), v);
            lot.clear();
            v.clear();
        };
        for (const auto& [creance, somme] : realises) {
            const QString n = QString::number(lot.size());
            lot << QStringLiteral("SELECT :c%1 AS ID, :m%1 AS M").arg(n);
            v.push_back({QStringLiteral("c") + n, I(creance)});
            v.push_back({QStringLiteral("m") + n, somme});
            if (lot.size() == kParLot) ecrireRealises();
        }
        ecrireRealises();
        // The set flagged in the work folder and in a copy of its zip, which replaces the zip only
        // once the rows are committed.
        dbf::TQueryDBF marque;
        marque.SetTablePath(dossierTravail);
        // Every receipt is marked, whatever its state: it is the set that has been received, and
        // ControlerTransfert will refuse it from now on.
        marque.SetSQL(QStringLiteral("update trenc.dbf set cradmis = :R"));
        marque.ParamByName(QStringLiteral("R")).SetValue(db::Value(QStringLiteral("R")));
        marque.Actualiser();
        dbf::TQueryDBF relu;
        relu.SetTablePath(dossierTravail);
        // The null test is needed because a comparison with null is not true in SQL: an unmarked
        // receipt with an empty CRADMIS would otherwise go uncounted.
        relu.SetSQL(QStringLiteral("select count(*) as N from trenc.dbf where cradmis <> :R or cradmis is null"));
        relu.ParamByName(QStringLiteral("R")).SetValue(db::Value(QStringLiteral("R")));
        relu.Open();
        // Leaves before the commit, so a set whose marking didn't take is not recorded as
        // received.
        if (relu.Fields(0).AsInteger() != 0) return 400;
        relu.Close();
        std::unique_ptr<TCopieMarquee> copie;
        try {
            // Built while the transaction is still open, so that a zip which can't be copied ends
            // the reception with 400 instead of leaving committed rows beside an unmarked set.
            copie = std::make_unique<TCopieMarquee>(zip, dossierTravail, FichiersRegrec());
        } catch (const ETransfertInvalide&) {
            return 400;
        }
        trans.Commit();
        // The rows are committed by now, so a failed replacement is logged as a warning and the
        // function still returns 0.
        if (!copie->Installer())
            dm_.Log('W', QStringLiteral("Problème d'écriture sur les fichiers de réception."), QStringLiteral("EnregistrerReception"));
    } catch (const db::DbDuplicateKey&) {
        // The same answer as for a set already marked.
        return 368;
    }
    return 0;
}

// Lays the set out as a landscape list with one printed row per line. The states and ids found by
// the matching are not shown; the function works only from the receipts passed in.
std::unique_ptr<report::Report> CreerListeReception(const std::vector<RecuRegrec>& recus, const ReferenceRegrec& reference,
                                                    const TEntetePage& entete, const QString& etablissement,
                                                    const QString& regisseur) {
    using report::Band;
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("RANG"), QStringLiteral("CRNUM"), QStringLiteral("CRDATE"), QStringLiteral("CRTOT"),
                    QStringLiteral("CRCL5"), QStringLiteral("CRRESP"), QStringLiteral("CANUM"), QStringLiteral("CATRIM"),
                    QStringLiteral("CRCL4"), QStringLiteral("CRMONT"), QStringLiteral("CRREF"), QStringLiteral("CRNCHEQ")});
    Currency total;
    for (const RecuRegrec& r : recus) {
        // Summed per receipt, outside the loop over lines: a receipt of 100 with three lines makes
        // three rows but counts 100 once.
        total += r.crtot;
        // The first six cells, in the order of the column names above. RANG tells the detail band
        // which row opens a receipt; the date at index 2 is left empty and filled from the line.
        const auto recu = [&r](int rang) {
            return std::vector<QVariant>{rang, r.crnum, QVariant(), QVariant::fromValue(r.crtot), r.crcl5, r.crresp};
        };
        if (r.lignes.empty()) {
            source->addRow(recu(1));
            continue;
        }
        int rang = 0;
        for (const LigneRegrec& l : r.lignes) {
            auto cellules = recu(++rang);
            cellules[2] = l.crdate;
            const QString trim = l.catrim.trimmed();
            // Completes the row to the twelve declared columns, so the order has to follow their
            // list. A quarter of 0 is printed as a blank.
            cellules.insert(cellules.end(), {l.canum, trim == QLatin1String("0") ? QString() : trim, l.crcl4,
                                             QVariant::fromValue(l.crmont), l.crref, r.crncheq});
            source->addRow(std::move(cellules));
        }
    }

    auto rep = std::make_unique<report::Report>();
    rep->setTitle(QString::fromUtf8("Aperçu/Impression des encaissements de régisseur réceptionnés"));
    rep->setDocumentName(QStringLiteral("Encaissements receptionnes"));
    rep->pageSetup().orientation = report::Orientation::Landscape;
    rep->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    // Total width of the table: the last column starts at 256 and is 28 wide, which makes 284.
    constexpr double largeur = 284, h = 4.5;
    Band& tete = AjouterEntetePage(*rep, entete,
                                   QStringLiteral("LISTE DES ENCAISSEMENTS RECEPTIONNES AU ") + entete.DateTravailTexte(),
                                   QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    tete.addText(QStringLiteral("Etablissement"), QRectF(0, 24, 24, h)).setBold(true);
    tete.addText(etablissement, QRectF(24, 24, 110, h));
    tete.addText(QString::fromUtf8("Régisseur"), QRectF(0, 24 + h, 24, h)).setBold(true);
    tete.addText(regisseur, QRectF(24, 24 + h, 110, h));
    tete.addText(QStringLiteral("Journal n° %1").arg(reference.numero), QRectF(140, 24, 60, h)).setBold(true);
    tete.addText(QStringLiteral("Exercice %1").arg(reference.exercice), QRectF(140, 24 + h, 60, h));
    struct Colonne {
        const char* titre;
        double x, w;
    };
    // Each column starts where the previous one ends, for instance 30 + 24 = 54. The detail band
    // below repeats these positions by hand, so moving a column means changing both places.
    const Colonne cols[] = {{"Num.", 0, 12},      {"Date", 12, 18},         {"Montant total", 30, 24},
                            {"Moyen de règlement", 54, 22}, {"Partie\nversante", 76, 46}, {"Créance", 122, 26},
                            {"Trim.", 148, 8},    {"Nature de recettes", 156, 24}, {"Montant", 180, 24},
                            {"Référence", 204, 52}, {"N° Chèque", 256, 28}};
    // Below the two lines of text that start at 24: 24 + 2 × 4.5 + 2 = 35. The titles are 8 high,
    // and the band's height of 44 leaves 1 under them.
    const double yTitres = 24 + 2 * h + 2;
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, yTitres, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(yTitres + 9);

    // A receipt's own columns print on its first line only.
    auto premiere = [](const QString& colonne) {
        // The column name is captured by value because the function returned is called at
        // rendering time, long after this argument is gone.
        return [colonne](const RenderContext& ctx) -> ComputedValue {
            return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? ctx.text(colonne).trimmed() : QString();
        };
    };
    Band& ligne = rep->addBand(BandKind::Detail);
    // Right-aligned cells are 1 narrower than their column, 11 of 12 here and 23 of 24 for the
    // amounts, so that figures don't touch the column to their right.
    ligne.addComputed(premiere(QStringLiteral("CRNUM")), QRectF(0, 0, 11, h)).setAlignment(Qt::AlignRight);
    ligne.addComputed(
        [entete](const RenderContext& ctx) -> ComputedValue {
            const QDate d = ctx.value(QStringLiteral("CRDATE")).toDate();
            return d.isValid() ? entete.Date(d) : QString();
        },
        QRectF(12, 0, 18, h));
    ligne.addComputed(
             [](const RenderContext& ctx) -> ComputedValue {
                 // Same rule as premiere, written out because the amount has to go through
                 // MontantToStr instead of being printed as plain text.
                 return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? MontantToStr(ctx.currency(QStringLiteral("CRTOT")))
                                                                        : QString();
             },
             QRectF(30, 0, 23, h))
        .setAlignment(Qt::AlignRight);
    ligne.addComputed(premiere(QStringLiteral("CRCL5")), QRectF(54, 0, 22, h));
    ligne.addComputed(premiere(QStringLiteral("CRRESP")), QRectF(76, 0, 46, h));
    ligne.addField(QStringLiteral("CANUM"), QRectF(122, 0, 26, h));
    ligne.addField(QStringLiteral("CATRIM"), QRectF(148, 0, 8, h));
    ligne.addField(QStringLiteral("CRCL4"), QRectF(156, 0, 24, h));
    ligne.addComputed(
             [](const RenderContext& ctx) -> ComputedValue {
                 // A null amount, as opposed to a zero one, prints as a blank.
                 return ctx.isNull(QStringLiteral("CRMONT")) ? QString()
                            : MontantToStr(ctx.currency(QStringLiteral("CRMONT")));
             },
             QRectF(180, 0, 23, h))
        .setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("CRREF"), QRectF(204, 0, 52, h));
    ligne.addComputed(premiere(QStringLiteral("CRNCHEQ")), QRectF(256, 0, 28, h));
    ligne.setHeight(h + 0.5);

    Band& resume = rep->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, largeur, 0.5), 0.4);
    resume.addText(QString::fromUtf8("Total général"), QRectF(0, 1.5, 29, h)).setBold(true);
    // Same position and width as the receipt totals in the detail band, so the grand total lines
    // up under them.
    resume.addText(MontantToStr(total), QRectF(30, 1.5, 23, h)).setAlignment(Qt::AlignRight);
    resume.setHeight(h + 3);
    return rep;
}

}  // namespace qor::ledrin::cash_office
