/*
 * Receives a zipped set of DBF tables from the budget program into the database, in two stages.
 * OuvrirTransfert unpacks the set, checks its header, identity and contents, and keeps the zip's
 * path in zip_ only when nothing refuses it. Receptionner requires that path, checks the work
 * files again, then stores suppliers, third parties, entries, memoirs and external receipts from a
 * callback run by TdmReceptions. The stages share the work folder, the header and the summary, and
 * the rows written carry the current reception's identifier. Entries must be stored before the
 * memoirs and external receipts, which look up the entry they belong to.
 */
#include "ledrin/budget_exchange/entries/entries_reception.h"

#include <QDir>
#include <QFileInfo>

#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/budget_exchange/entries/entries_plans.h"
#include "ledrin/budget_exchange/entries/entry_codes.h"
#include "ledrin/budget_exchange/entries/reception_values.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::budget_exchange {

// The origin under which these receptions are recorded in RECEPTIONS. The duplicate check and the
// previous-number lookup filter on it, so it must stay equal to the one given to
// ReceptionTransfert.
const QString TdmRecepEcritures::kOrigine = QStringLiteral("OB");
// This text is more than a message: it is passed down as messageConcurrent, and Receptionner
// compares the caught error's text with it to recognise the conflict.
const QString TdmRecepEcritures::kAutreUtilisateur =
    QStringLiteral("Un autre utilisateur est en train d'effectuer la réception.");
const QString TdmRecepEcritures::kMarquageImpossible = QStringLiteral("Marquage du transfert impossible.");

namespace {

const QString kLectureOperations = QStringLiteral("LEDRIN : erreur lors de la lecture des opérations budgétaires");
const QString kLectureReceptions = QStringLiteral("LEDRIN : erreur à la lecture des réceptions");

// The row inserted under its drawn identifier; false, with nothing written, when its key is already
// there (a supplier or payee received before, updated in place by the caller).
template <class Insertion>
bool insererSiNouveau(Insertion& insertion, const db::NamedValues& valeurs, std::int64_t id) {
    db::Bind(insertion, valeurs);
    // The identifier is bound apart from `valeurs`, so the callers can reuse the same list for
    // their UPDATE, which has no ID parameter. Only a duplicate key is turned into false; other
    // errors go through.
    insertion.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
    try {
        insertion.ExecSQL();
        return true;
    } catch (const db::DbDuplicateKey&) {
        return false;
    }
}

// A read of the base whose failure is logged (its level, its message followed by the server's, where it
// happened) before it reaches the caller unchanged.
template <class F>
auto lireEnJournalisant(const TdmMain& dm, char niveau, const QString& message, const QString& ou, F&& lire) {
    try {
        return lire();
    } catch (const std::exception& e) {
        // Nothing is put between the message and the server's text, which is why the callers end
        // their message with a space.
        dm.Log(niveau, message + QString::fromUtf8(e.what()), ou);
        throw;
    }
}

using U = UsageChamp;

// These short builders keep the table of expected files readable. The usage defaults to a plain
// value; the other usages ask for a further check of the field's content. The two last members
// stay empty here and are filled by MontantDepense.
ChampJeu C(const char* nom, int longueur, U usage = U::Valeur) {
    return {QString::fromLatin1(nom), 'C', longueur, 0, usage, {}, {}};
}
ChampJeu N(const char* nom, int longueur, int decimales = 0, U usage = U::Valeur) {
    return {QString::fromLatin1(nom), 'N', longueur, decimales, usage, {}, {}};
}
ChampJeu D(const char* nom) { return {QString::fromLatin1(nom), 'D', 8, 0, U::Valeur, {}, {}}; }
ChampJeu L(const char* nom) { return {QString::fromLatin1(nom), 'L', 1, 0, U::Valeur, {}, {}}; }
// The amount of an expense (a mandate, an expense before authorisation, a régisseur's expense) is
// more than zero; the other codes' amounts may be of either sign.
ChampJeu MontantDepense(const char* nom) {
    // The positive-amount rule is conditional: it names the field to look at, ECRCOD, and the
    // codes it holds for. An MD row of -50 is therefore covered by the rule, while the same amount
    // under another code is not.
    return {QString::fromLatin1(nom), 'N', 20, 4, U::MontantPositif, QStringLiteral("ECRCOD"),
            {QStringLiteral("MD"), QStringLiteral("AO"), QStringLiteral("RG")}};
}

// Each file of the set and the fields the reception reads in it, laid out as the budget program
// writes them: a set whose file lacks one, lays it out otherwise or holds a row that is not of the
// establishment and year, is refused before anything is stored.
const std::vector<FichierJeu>& fichiersAttendus() {
    // The one description of the set. FichiersEcritures takes its names from here, so a file added
    // to this list is also asked of the unzip step and of the reception, without a second list to
    // maintain.
    static const std::vector<FichierJeu> fichiers{
        {QStringLiteral("NUMERO.DBF"), {C("ETSNUM", 8, U::Etablissement), N("ZETSTRANS", 4, 0, U::Numero), D("ZDATE")}},
        {QStringLiteral("EXERCICE.DBF"), {N("ZEXERCICE", 4, 0, U::Exercice)}},
        {QStringLiteral("TRECRI.DBF"),
         {C("ETSNUM", 8, U::Etablissement), C("SERVCODE", 6), C("NCMPTE", 10), MontantDepense("MONTANT"),
          C("REFECRIT", 30), C("FGNUM", 6), C("FGDOMI", 30), C("FGVIL", 30), C("FGRIB", 30), C("FGSEPA", 1),
          C("FGBIC", 11), C("FGIBAN", 34), C("FGRSOC", 30), N("MODPAI", 4), C("ECRCOD", 2), C("TYPDAO", 1),
          C("TRREF", 40), N("FANUM", 11), N("FGHFAC", 20, 4, U::Montant), C("FTRSOC", 30), C("FTRIB", 30),
          C("FTSEPA", 1), C("FTBIC", 11), C("FTIBAN", 34), C("FTDOMI", 30), C("BORD", 4), C("NORD", 5),
          N("FANTNUM", 11), C("FRNCERT", 5), C("C543", 10), C("CHAGS", 1), C("DEMAT", 1), C("NO_FACTURE", 40),
          L("DEJA")}},
        {QStringLiteral("TRLECRI.DBF"),
         {C("ETSNUM", 8, U::Etablissement), N("MONTANT", 20, 4, U::Montant), C("REFECRIT", 30), C("ECRCOD", 2),
          N("FANUM", 11), C("NORD", 5), N("FANTNUM", 11), C("DEPASSE", 1)}},
        {QStringLiteral("TRGEFO.DBF"),
         {C("ETSNUM", 8, U::Etablissement), C("FGNUM", 6), C("FGRSOC", 30), C("FGADR1", 30), C("FGADR2", 30),
          C("FGCDP", 5), C("FGVIL", 30), C("FGCONT", 30), C("FGTEL", 20), D("FGDATE"), N("MODPAI", 4),
          C("FGDOMI", 30), C("FGLIB", 60), C("FGCLE", 1), C("FGFAX", 20), C("FGSEPA", 1), C("FGBIC", 11),
          C("FGRIB", 30), C("FGIBAN", 34)}},
        {QStringLiteral("TRLGEFO.DBF"),
         {C("ETSNUM", 8, U::Etablissement), C("FGNUM", 6), C("FTRSOC", 30), C("FTVIL", 30), N("MODPAI", 4),
          C("FTDOMI", 30), C("FTRIB", 30), C("FTSEPA", 1), C("FTBIC", 11), C("FTIBAN", 34)}},
        {QStringLiteral("RCMEMO.DBF"),
         {C("ETSNUM", 8, U::Etablissement), C("BORD", 4), C("NORD", 5), C("FMNUM", 7), C("FMNAT", 1), D("FMDATE"),
          N("FMMONT", 20, 4, U::Montant), C("FCNOM", 30), C("FCADR", 30), C("FCCDP", 5), C("FCVILLE", 30),
          C("FMCDREF", 30)}},
        {QStringLiteral("FRECEXT.DBF"),
         {C("ETSNUM", 8, U::Etablissement), C("REBORD", 4), C("REORDRE", 5), C("REFACTN", 13), N("REAVOIR", 11),
          C("RESERV", 6), C("REDOM", 6), C("REACT", 9), C("RECL7", 10), C("RECL4", 10),
          N("REMONT", 20, 4, U::Montant), C("REDEB", 40), C("READR", 30), C("RECDP", 5), C("REVIL", 32),
          C("REEXT", 1)}},
    };
    return fichiers;
}

// Each supplier of the set once, and each of its third parties once under it: the reception stores
// them by these keys, and a second row would overwrite the first one's bank details.
const CoherenceJeu& coherenceEcritures() {
    // The keys match the ones creFournisseur and creTier update by. ETSNUM is not repeated in
    // them, as the field is already tied to the establishment by its usage.
    static const CoherenceJeu c{{},
                                {},
                                {{QStringLiteral("TRGEFO.DBF"), {QStringLiteral("FGNUM")}},
                                 {QStringLiteral("TRLGEFO.DBF"), {QStringLiteral("FGNUM"), QStringLiteral("FTRSOC")}}}};
    return c;
}

}  // namespace

const QStringList& FichiersEcritures() {
    static const QStringList noms = [] {
        QStringList l;
        for (const FichierJeu& f : fichiersAttendus()) l << f.nom;
        return l;
    }();
    return noms;
}

TdmRecepEcritures::TdmRecepEcritures(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}
// Defined here, where entries_plans.h has completed the Plans type, so that destroying plans_ sees
// the whole structure.
TdmRecepEcritures::~TdmRecepEcritures() = default;

// ---- before the reception ----

bool TdmRecepEcritures::existeOperation(const QString& condition, const QString& ou) {
    // The condition is joined to the SQL text as it stands, so it must be a fixed fragment from
    // the code, as in both callers, and never a value from outside. The establishment goes through
    // a parameter. LIMIT 1 stops at the first match, since only existence matters.
    return lireEnJournalisant(dm_, 'W', kLectureOperations + QStringLiteral(" "), ou, [&] {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ") + condition +
                              QStringLiteral(" LIMIT 1"),
                          {{QStringLiteral("e"), ctx_.etablissementId}});
    });
}

bool TdmRecepEcritures::ExisteEcrituresEnAttente() {
    // The outer parentheses are needed because the fragment follows an AND. Without them the OR
    // would also match blank states of other establishments. Both forms of "no state" are
    // accepted, NULL and blank.
    return existeOperation(QStringLiteral("(ETAT_ECRITURE IS NULL OR TRIM(ETAT_ECRITURE) = '')"),
                           QStringLiteral("TdmRecepEcritures.ExisteEcrituresEnAttente"));
}

bool TdmRecepEcritures::ExisteRejetsNonTranferes() {
    return existeOperation(QStringLiteral("ETAT_ECRITURE IN ('RA', 'RC') AND TRANSFERT_CG_ID IS NULL"),
                           QStringLiteral("TdmRecepEcritures.ExisteRejetsNonTranferes"));
}

// Must be called before anything that goes through ouvrir, which looks for the tables in this
// folder. OuvrirTransfert does it just after unpacking.
void TdmRecepEcritures::FixeCheminDBF(const QString& dossier) {
    dossier_ = dossier;
}

// Takes the table's name without extension and returns an open query owned by the caller; the
// table stays in use for as long as the caller keeps it. The name is put in lower case, so
// "TRECRI" reads trecri.dbf.
std::unique_ptr<dbf::TQueryDBF> TdmRecepEcritures::ouvrir(const QString& fichier) {
    auto q = std::make_unique<dbf::TQueryDBF>();
    q->SetTablePath(dossier_);
    q->SetSQL(QStringLiteral("select * from ") + fichier.toLower() + QStringLiteral(".dbf"));
    q->Open();
    return q;
}

EnteteTransfert TdmRecepEcritures::LireEnteteTransfert() {
    // The header's files are read once their layout is checked; whose establishment and year the set
    // is for is told afterwards, by the identity checks.
    const std::vector<FichierJeu> entete = {
        {QStringLiteral("NUMERO.DBF"), {C("ETSNUM", 8), N("ZETSTRANS", 4), D("ZDATE")}},
        {QStringLiteral("EXERCICE.DBF"), {N("ZEXERCICE", 4)}}};
    // Only the two header files are checked at this point, and with plain usages. A set meant for
    // another establishment thus gets as far as OuvrirTransfert's own test, which can refuse it
    // with a precise message.
    ControlerJeu(dossier_, entete, AttenduJeu::DuContexte(ctx_));
    EnteteTransfert e;
    {
        // Each query lives in its own block, so the first table is released before the second is
        // opened.
        auto q = ouvrir(QStringLiteral("EXERCICE"));
        if (q->IsEmpty()) throw EQorError(QStringLiteral("Le fichier EXERCICE.DBF du transfert est vide."));
        e.exercice = q->FieldByName(QStringLiteral("ZEXERCICE")).AsInteger();
    }
    {
        auto q = ouvrir(QStringLiteral("NUMERO"));
        if (q->IsEmpty()) throw EQorError(QStringLiteral("Le fichier NUMERO.DBF du transfert est vide."));
        e.etsnum = Texte(*q, "ETSNUM");
        e.numero = q->FieldByName(QStringLiteral("ZETSTRANS")).AsInteger();
        e.date = q->FieldByName(QStringLiteral("ZDATE")).IsNull() ? QDate()
                                                                    : q->FieldByName(QStringLiteral("ZDATE")).AsDate();
    }
    // Stored only once both files have been read: an exception on the way leaves the previous
    // header in place. OuvrirTransfert, Receptionner and the log of bank changes use this copy.
    entete_ = e;
    return e;
}

// A transfer is identified by establishment, origin and number together, so the same number under
// another origin or establishment does not count as received.
bool TdmRecepEcritures::TransfertDejaReceptionne(int numero) {
    return lireEnJournalisant(dm_, 'E', kLectureReceptions + QStringLiteral(" "),
                              QStringLiteral("UdmRecepEcritures.TransfertDejaReceptionne"), [&] {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :e AND ORIGINE = :o "
                                         "AND NUMERO = :n"),
                          {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("o"), kOrigine},
                           {QStringLiteral("n"), numero}});
    });
}

// Gives the highest number recorded, not the latest in time. OuvrirTransfert compares it with the
// new number minus one to spot a gap.
int TdmRecepEcritures::TransfertPrecedent() {
    return lireEnJournalisant(dm_, 'E', kLectureReceptions + QStringLiteral(" "),
                              QStringLiteral("UdmRecepEcritures.TransfertPrecedent"), [&] {
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT MAX(NUMERO) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :e AND ORIGINE = :o"),
            {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("o"), kOrigine}}));
    });
}

bool TdmRecepEcritures::ExisteEcritures() {
    return !ouvrir(QStringLiteral("TRECRI"))->IsEmpty();
}

// The caller owns the returned query and reads the entries directly from the work folder, so the
// folder must have been set and must stay in place while it is read.
std::unique_ptr<dbf::TQueryDBF> TdmRecepEcritures::LireEcrituresDuFichier() {
    return ouvrir(QStringLiteral("TRECRI"));
}

// Empty when there is nothing to report, which a caller can take as no warning. With both
// conditions the text reads "Il reste des écritures en attente non traitées et des rejets non
// transférés."; with one, the " et " is left out.
QString TdmRecepEcritures::Avertissement() {
    const bool attente = ExisteEcrituresEnAttente();
    const bool rejets = ExisteRejetsNonTranferes();
    if (!attente && !rejets) return {};
    QString texte = QStringLiteral("Il reste ");
    if (attente) texte += QStringLiteral("des écritures en attente non traitées");
    if (attente && rejets) texte += QStringLiteral(" et ");
    if (rejets) texte += QStringLiteral("des rejets non transférés");
    return texte + QStringLiteral(".");
}

TdmRecepEcritures::ChoixDisquette TdmRecepEcritures::ChoixDisquetteTresor() {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT CODE_METROPOLE, EXERCICE FROM CONSTANTES LIMIT 1"));
    const QString zone = q->IsEmpty() ? QString() : q->Fields(0).AsString().trimmed();
    const bool anterieur = !q->IsEmpty() && q->Fields(1).AsString().trimmed() == QLatin1String("A");
    // Tested before the zone, so that "A" in EXERCICE settles the answer whatever CODE_METROPOLE
    // holds.
    if (anterieur) return {false, false};
    if (zone == QLatin1String("M") || zone == QLatin1String("D")) return {false, true};
    // The one zone whose answer depends on the agency's stored setting; the others are decided
    // without reading AGENCES.
    if (zone == QLatin1String("T")) return {true, DisquetteBDF()};
    if (zone == QLatin1String("E")) return {false, false};
    // Reached for a zone outside the four letters, and also when CONSTANTES has no row, since the
    // zone is then empty.
    return {true, false};
}

// Exactly "O" means yes; another value in the column means no. MajDisquetteBDF writes the same
// column, and its caller gives it "O" or "N".
bool TdmRecepEcritures::DisquetteBDF() {
    return lireEnJournalisant(dm_, 'E', QStringLiteral("LEDRIN : erreur à la lecture de l'agence "),
                              QStringLiteral("UdmRecepEcritures.DisquetteBDF"), [&] {
        return db::ScalarString(dm_.MyConnection(),
                                QStringLiteral("SELECT DISQUETTE_BDF FROM AGENCES WHERE AGENCE_ID = :a"),
                                {{QStringLiteral("a"), ctx_.agence}}) == QLatin1String("O");
    });
}

void TdmRecepEcritures::MajDisquetteBDF(const QString& lettre) {
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE AGENCES SET DISQUETTE_BDF = :l WHERE AGENCE_ID = :a"),
            {{QStringLiteral("l"), lettre}, {QStringLiteral("a"), ctx_.agence}});
}

// ---- the checks of the first page ----

TdmRecepEcritures::ControleTransfert TdmRecepEcritures::OuvrirTransfert(TdmReceptions& receptions,
                                                                       const QString& dossierTransfert,
                                                                       const QString& dossierTravail) {
    ControleTransfert r;
    // Cleared before any check, so that a refused transfer cannot leave the path of one accepted
    // earlier for Receptionner to use.
    zip_.clear();
    QString zip;
    try {
        // The file list given to the unzip step is the list checked below, so the set is unpacked
        // and controlled by the same definition.
        zip = receptions.DezipTransfert(dossierTravail, dossierTransfert, QStringLiteral("ECRIT"),
                                        PartieEtablissementTransfert(ctx_.etablissementId), ctx_.anneeExercice,
                                        FichiersEcritures());
        FixeCheminDBF(dossierTravail);
        LireEnteteTransfert();
        // Establishment and year are compared before the full check. The full check covers them
        // too, but here the user gets one clear sentence instead of an error about a row.
        if (entete_.etsnum != ctx_.etablissementId) {
            r.refus = QStringLiteral("Le transfert ne concerne pas cet établissement.");
        } else if (entete_.exercice != ctx_.anneeExercice) {
            r.refus = QStringLiteral("Le transfert ne concerne pas l'exercice en cours.");
        } else {
            // The whole set is checked before anything is stored: a damaged table, a field laid out
            // otherwise, a row of another establishment or year, an amount that cannot be taken as
            // it is, a text with a control character, each refuses it here, named.
            ControlerJeu(dossier_, fichiersAttendus(), AttenduJeu::DuContexte(ctx_), coherenceEcritures());
            // Two independent signs of an earlier reception: the record in this base, then the
            // DEJA flag in the file itself. The flag is read only when the base knows nothing, and
            // a flag that gives no answer counts as not received.
            if (TransfertDejaReceptionne(entete_.numero) ||
                TdmTransferts::EstRecu(dossier_, QStringLiteral("TRECRI.DBF"), QStringLiteral("DEJA")).value_or(false)) {
                // A set flagged received was received, here or on another base: it is not taken twice.
                r.refus = QStringLiteral("Ce transfert a déjà été réceptionné.");
            } else if (const int precedent = TransfertPrecedent(); precedent != entete_.numero - 1) {
                // A break in the numbering is a question and not a refusal. If the last transfer
                // received was 4, number 6 asks for confirmation and number 5 passes without a
                // word.
                r.question =
                    QStringLiteral("Ce transfert est le n°%1 alors que le précédent transfert réceptionné était le n°%2.")
                        .arg(entete_.numero)
                        .arg(precedent) +
                    QStringLiteral("\n\nEtes-vous vraiment sûr de vouloir effectuer cette réception ?");
            }
        }
    } catch (const EQorError& e) {
        // Errors of these three kinds become the reason shown for the refusal, so the page can
        // carry on with another file. Other exceptions are not caught here and reach the caller.
        r.refus = e.Message();
    } catch (const dbf::DbfError& e) {
        r.refus = QString::fromUtf8(e.what());
    } catch (const db::DatasetError& e) {
        r.refus = QString::fromUtf8(e.what());
    }
    // Keeping the path is what authorises Receptionner. A pending question does not prevent it, so
    // the caller has to obtain the answer before starting the reception.
    if (r.refus.isEmpty()) zip_ = zip;
    return r;
}

// ---- the reception ----

BilanReception TdmRecepEcritures::Receptionner(TdmReceptions& receptions, const Options& options) {
    // The object can serve several receptions, so the summary, the services already seen and the
    // cached accounts and charts are dropped first. Results kept from an earlier run could
    // otherwise be applied to this one.
    bilan_ = {};
    comptePMECR_.reset();
    servicesVus_.clear();
    plans_.reset();
    // No path means that no transfer has been accepted since the last success or refusal, so
    // nothing is attempted.
    if (zip_.isEmpty()) throw EQorError(QStringLiteral("Erreur lors de la réception."));
    // The work files are what the first page checked, or the reception stops before its first write.
    ControlerJeu(dossier_, fichiersAttendus(), AttenduJeu::DuContexte(ctx_), coherenceEcritures());
    ReceptionTransfert r;
    r.zip = zip_;
    r.dossierTravail = dossier_;
    r.fichiers = FichiersEcritures();
    // The file and field that mark a set as received are the same pair OuvrirTransfert reads
    // through EstRecu. Changing one without the other would stop the flag from being recognised.
    r.fichierMarque = QStringLiteral("TRECRI.DBF");
    r.champMarque = QStringLiteral("DEJA");
    r.origine = kOrigine;
    r.numero = entete_.numero;
    r.messageConcurrent = kAutreUtilisateur;
    const QString lettre = options.disquette ? QStringLiteral("O") : QStringLiteral("N");
    // Tells the handler below whether the failure came before or after the end of the writing
    // steps. It is set as the last act of the callback.
    bool enregistre = false;
    try {
        const ResultatReception resultat = receptions.Receptionner(r, [&](std::int64_t id) {
            // Set before the steps, since the rows they write carry it and porteur searches the
            // entries by it.
            receptionId_ = id;
            if (options.auDebut) options.auDebut();
            if (options.changerDisquette) MajDisquetteBDF(lettre);
            // The order matters from creEcritures on: creMemoires and creRecettesExternes attach
            // their rows to entries of this reception and skip those whose entry is not found. Run
            // earlier, they would find none and store nothing.
            creFournisseur();
            creTier();
            creEcritures(lettre);
            creMemoires();
            creRecettesExternes();
            // Counted in the base once all the steps have run, so that a rejection recorded by the
            // last of them is included.
            bilan_.rejetees = static_cast<int>(db::ScalarInteger(
                dm_.MyConnection(),
                QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE RECEPTION_ID = :r "
                               "AND ETAT_ECRITURE = 'RA'"),
                {{QStringLiteral("r"), id}}));
            enregistre = true;
        });
        // A zip that could not be marked does not undo the reception: the summary reports it and a
        // warning is logged with the path.
        bilan_.zipMarque = resultat.zipMarque;
        if (!resultat.zipMarque)
            dm_.Log('W', QStringLiteral("LEDRIN : ") + kMarquageImpossible + QStringLiteral(" ") + zip_,
                    QStringLiteral("TfrmAssistRecepEcritures.Executer"));
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what());
        // The exact cause goes to the log here, because the exceptions thrown below carry general
        // messages.
        dm_.Log('I', QStringLiteral("LEDRIN : ") + texte, QStringLiteral("TfrmAssistRecepEcritures.Executer"));
        receptionId_ = 0;
        // The conflict is recognised by its text and gets its own exception type, so the caller
        // can tell it from an ordinary failure.
        if (texte == kAutreUtilisateur) throw EDBMAJDeadLock(texte);
        // Everything was stored but the flagged copy could not be written beside the zip.
        if (enregistre && dynamic_cast<const ETransfertInvalide*>(&e)) throw EDBMAJImpossible(kMarquageImpossible);
        // On a failure zip_ is left as it was, so the user can try again without reopening the
        // transfer.
        throw EQorError(QStringLiteral("Erreur lors de la réception."));
    }
    // After a success the path is dropped: a second call on the same object stops at the first
    // guard until another transfer has been opened.
    zip_.clear();
    return bilan_;
}

// The three lists run in parallel: position i must name the same detail in each, and all must have
// the same length. Each differing value gives a log line with the old and the new text.
void TdmRecepEcritures::noterChangementsBancaires(const QString& qui, const QStringList& colonnes,
                                                  const QStringList& anciennes, const QStringList& nouvelles) {
    const auto cite = [](const QString& v) {
        // An empty value is spelled out as "(vide)", so that a detail added or removed stays
        // readable in the log.
        return v.isEmpty() ? QStringLiteral("(vide)") : QStringLiteral("« ") + v + QStringLiteral(" »");
    };
    bool change = false;
    for (qsizetype i = 0; i < colonnes.size(); ++i) {
        if (anciennes[i] == nouvelles[i]) continue;
        change = true;
        dm_.Log('W',
                QStringLiteral("LEDRIN : Réception des écritures n° %1 : %2, %3 %4 remplacé par %5")
                    .arg(entete_.numero)
                    .arg(qui, colonnes[i], cite(anciennes[i]), cite(nouvelles[i])),
                QStringLiteral("TdmRecepEcritures.creFournisseur"));
    }
    // Counts suppliers and third parties, not details: a changed RIB and BIC write two log lines
    // but add one here.
    if (change) ++bilan_.coordonneesModifiees;
}

// Tries to insert each supplier and falls back on an update when its key exists. The summary
// counts both cases. Bank details are compared with the stored ones on the update path alone, a
// new supplier having nothing to compare with.
void TdmRecepEcritures::creFournisseur() {
    auto q = ouvrir(QStringLiteral("TRGEFO"));
    db::Connection& c = dm_.MyConnection();
    auto insertion = db::NewStatement(
        c, QStringLiteral("INSERT INTO FOURNISSEURS_RECEPTIONNES (FOURNISSEUR_RECEPTIONNE_ID, ETSNUM, FGNUM, "
                          "RECEPTION_ID, FGRSOC, FGADR1, FGADR2, FGCDP, FGVIL, FGCONT, FGTEL, FGDATE, MODPAI, FGDOMI, "
                          "FGRIB, FGLIB, FGCLE, FGFAX, SEPA, BIC, IBAN) VALUES (:ID, :ETSNUM, :FGNUM, :RECEPTION_ID, "
                          ":FGRSOC, :FGADR1, :FGADR2, :FGCDP, :FGVIL, :FGCONT, :FGTEL, :FGDATE, :MODPAI, :FGDOMI, "
                          ":FGRIB, :FGLIB, :FGCLE, :FGFAX, :SEPA, :BIC, :IBAN)"));
    // One identifier per row is drawn before the loop, to avoid a round trip for each supplier.
    // Those of suppliers that turn out to be known stay unused, which leaves gaps in the sequence.
    const std::vector<std::int64_t> ids = identifiants(q->RecordCount());
    int rang = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        // Advanced at the top of the loop, so that the `continue` after an insertion cannot leave
        // the rank behind the file's row.
        ++rang;
        const QString etsnum = Texte(*q, "ETSNUM"), fgnum = Texte(*q, "FGNUM");
        const bool sepa = Texte(*q, "FGSEPA") == QLatin1String("O");
        // A supplier flagged "O" for SEPA is stored without a RIB. On insertion the IBAN does the
        // reverse and is kept for that flag alone, so a new supplier has one kind of account or
        // the other.
        const QString rib = sepa ? QString() : LettresEtChiffres(Texte(*q, "FGRIB"));
        const QString iban = Texte(*q, "FGIBAN");
        db::NamedValues valeurs{{QStringLiteral("ETSNUM"), etsnum},
                                {QStringLiteral("FGNUM"), fgnum},
                                {QStringLiteral("RECEPTION_ID"), receptionId_},
                                {QStringLiteral("FGRSOC"), TexteOuNul(*q, "FGRSOC")},
                                {QStringLiteral("FGADR1"), TexteOuNul(*q, "FGADR1")},
                                {QStringLiteral("FGADR2"), TexteOuNul(*q, "FGADR2")},
                                {QStringLiteral("FGCDP"), TexteOuNul(*q, "FGCDP")},
                                {QStringLiteral("FGVIL"), TexteOuNul(*q, "FGVIL")},
                                {QStringLiteral("FGCONT"), TexteOuNul(*q, "FGCONT")},
                                {QStringLiteral("FGTEL"), TexteOuNul(*q, "FGTEL")},
                                {QStringLiteral("FGDATE"), DateOuNul(*q, "FGDATE")},
                                {QStringLiteral("MODPAI"), EntierOuNul(*q, "MODPAI")},
                                {QStringLiteral("FGDOMI"), TexteOuNul(*q, "FGDOMI")},
                                {QStringLiteral("FGRIB"), Nul(rib)},
                                {QStringLiteral("FGLIB"), TexteOuNul(*q, "FGLIB")},
                                {QStringLiteral("FGCLE"), TexteOuNul(*q, "FGCLE")},
                                {QStringLiteral("FGFAX"), TexteOuNul(*q, "FGFAX")},
                                {QStringLiteral("SEPA"), TexteOuNul(*q, "FGSEPA")},
                                {QStringLiteral("BIC"), TexteOuNul(*q, "FGBIC")},
                                {QStringLiteral("IBAN"), sepa ? Nul(iban) : db::Value()}};
        try {
            ++bilan_.fournisseurs;
            if (insererSiNouveau(*insertion, valeurs, ids[static_cast<size_t>(rang)])) continue;
            // A supplier already received is updated in place, from the file; its bank details as
            // they were are read first, so that every change is logged with both values.
            auto avant = db::OpenStatement(c,
                                           QStringLiteral("SELECT FGDOMI, FGRIB, SEPA, BIC, IBAN FROM "
                                                          "FOURNISSEURS_RECEPTIONNES WHERE ETSNUM = :e AND FGNUM = :f "
                                                          "FOR UPDATE"),
                                           {{QStringLiteral("e"), etsnum}, {QStringLiteral("f"), fgnum}});
            // On the update the IBAN always takes the file's.
            for (auto& v : valeurs)
                if (v.name == QLatin1String("IBAN")) v.value = Nul(iban);
            // Read FOR UPDATE just above, so within a transaction the row stays locked and the
            // values logged are the ones being replaced. The order must match `nouvelles` and the
            // labels passed to noterChangementsBancaires.
            const QStringList anciennes{Colonne(*avant, "FGDOMI"), Colonne(*avant, "FGRIB"), Colonne(*avant, "SEPA"),
                                        Colonne(*avant, "BIC"), Colonne(*avant, "IBAN")};
            // Uses the same prepared RIB and IBAN as the update. Comparing the file's raw RIB
            // would report a change for a mere difference of spacing.
            const QStringList nouvelles{Texte(*q, "FGDOMI"), rib, Texte(*q, "FGSEPA"), Texte(*q, "FGBIC"), iban};
            db::Run(c,
                    QStringLiteral("UPDATE FOURNISSEURS_RECEPTIONNES SET RECEPTION_ID = :RECEPTION_ID, FGRSOC = :FGRSOC, "
                                   "FGADR1 = :FGADR1, FGADR2 = :FGADR2, FGCDP = :FGCDP, FGVIL = :FGVIL, FGCONT = :FGCONT, "
                                   "FGTEL = :FGTEL, FGDATE = :FGDATE, MODPAI = :MODPAI, FGDOMI = :FGDOMI, FGRIB = :FGRIB, "
                                   "FGLIB = :FGLIB, FGCLE = :FGCLE, FGFAX = :FGFAX, SEPA = :SEPA, BIC = :BIC, IBAN = :IBAN "
                                   "WHERE ETSNUM = :ETSNUM AND FGNUM = :FGNUM"),
                    valeurs);
            // Called after the update has succeeded, so a failed update does not announce a change
            // that was not written.
            noterChangementsBancaires(QStringLiteral("fournisseur %1 %2").arg(etsnum, fgnum),
                                      {QStringLiteral("domiciliation"), QStringLiteral("RIB"), QStringLiteral("SEPA"),
                                       QStringLiteral("BIC"), QStringLiteral("IBAN")},
                                      anciennes, nouvelles);
        } catch (const std::exception& e) {
            // The log names the supplier at fault, then the exception goes on: one bad row stops
            // the whole reception rather than being skipped.
            dm_.Log('W',
                    QStringLiteral("LEDR : Erreur à la récepion du fournisseur : %1 %2%3")
                        .arg(etsnum, fgnum, QString::fromUtf8(e.what())),
                    QStringLiteral("TdmRecepEcritures.creFournisseur "));
            throw;
        }
    }
}

// Follows creFournisseur, with a key of three parts: establishment, supplier and the third party's
// name. The bank details are treated differently: the RIB and the IBAN are both taken from the
// file whatever the SEPA flag says. A changed name is seen as another third party and inserted.
void TdmRecepEcritures::creTier() {
    auto q = ouvrir(QStringLiteral("TRLGEFO"));
    db::Connection& c = dm_.MyConnection();
    auto insertion = db::NewStatement(
        c, QStringLiteral("INSERT INTO TIERS_RECEPTIONNES (TIERS_RECEPTIONNE_ID, ETSNUM, FGNUM, RECEPTION_ID, FTRSOC, "
                          "FTRIB, FTDOMI, FTVIL, MODPAI, SEPA, BIC, IBAN) VALUES (:ID, :ETSNUM, :FGNUM, :RECEPTION_ID, "
                          ":FTRSOC, :FTRIB, :FTDOMI, :FTVIL, :MODPAI, :SEPA, :BIC, :IBAN)"));
    const QString lecture = QStringLiteral("SELECT FTRIB, FTDOMI, SEPA, BIC, IBAN FROM TIERS_RECEPTIONNES "
                                           "WHERE ETSNUM = :e AND FGNUM = :f AND FTRSOC = :t FOR UPDATE");
    const std::vector<std::int64_t> ids = identifiants(q->RecordCount());
    int rang = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        ++rang;
        const QString etsnum = Texte(*q, "ETSNUM"), fgnum = Texte(*q, "FGNUM"), ftrsoc = Texte(*q, "FTRSOC");
        // Prepared once, for the stored value and for the comparison with the old one, so that
        // both use the same form.
        const QString rib = LettresEtChiffres(Texte(*q, "FTRIB"));
        db::NamedValues valeurs{{QStringLiteral("ETSNUM"), etsnum},
                                {QStringLiteral("FGNUM"), fgnum},
                                {QStringLiteral("FTRSOC"), ftrsoc},
                                {QStringLiteral("RECEPTION_ID"), receptionId_},
                                {QStringLiteral("FTRIB"), Nul(rib)},
                                {QStringLiteral("FTDOMI"), TexteOuNul(*q, "FTDOMI")},
                                {QStringLiteral("FTVIL"), TexteOuNul(*q, "FTVIL")},
                                {QStringLiteral("MODPAI"), EntierOuNul(*q, "MODPAI")},
                                {QStringLiteral("SEPA"), TexteOuNul(*q, "FTSEPA")},
                                {QStringLiteral("BIC"), TexteOuNul(*q, "FTBIC")},
                                {QStringLiteral("IBAN"), TexteOuNul(*q, "FTIBAN")}};
        // Kept apart from `valeurs` because the read uses short parameter names, while the
        // insertion and the update share the long ones.
        const db::NamedValues cle{{QStringLiteral("e"), etsnum}, {QStringLiteral("f"), fgnum},
                                  {QStringLiteral("t"), ftrsoc}};
        try {
            if (insererSiNouveau(*insertion, valeurs, ids[static_cast<size_t>(rang)])) continue;
            // Known: updated in place below.
            auto avant = db::OpenStatement(c, lecture, cle);
            // The RIB comes before the bank's address here, the reverse of the supplier's lists.
            // The labels below follow this order, and a swap would log a value under the wrong
            // name.
            const QStringList anciennes{Colonne(*avant, "FTRIB"), Colonne(*avant, "FTDOMI"), Colonne(*avant, "SEPA"),
                                        Colonne(*avant, "BIC"), Colonne(*avant, "IBAN")};
            const QStringList nouvelles{rib, Texte(*q, "FTDOMI"), Texte(*q, "FTSEPA"), Texte(*q, "FTBIC"),
                                        Texte(*q, "FTIBAN")};
            db::Run(c,
                    QStringLiteral("UPDATE TIERS_RECEPTIONNES SET RECEPTION_ID = :RECEPTION_ID, FTRIB = :FTRIB, "
                                   "FTDOMI = :FTDOMI, FTVIL = :FTVIL, MODPAI = :MODPAI, SEPA = :SEPA, BIC = :BIC, "
                                   "IBAN = :IBAN WHERE ETSNUM = :ETSNUM AND FGNUM = :FGNUM AND FTRSOC = :FTRSOC"),
                    valeurs);
            noterChangementsBancaires(QStringLiteral("tiers %1 %2 %3").arg(etsnum, fgnum, ftrsoc),
                                      {QStringLiteral("RIB"), QStringLiteral("domiciliation"), QStringLiteral("SEPA"),
                                       QStringLiteral("BIC"), QStringLiteral("IBAN")},
                                      anciennes, nouvelles);
        } catch (const std::exception& e) {
            dm_.Log('W',
                    QStringLiteral("LEDR : Erreur à la récepion du tiers : %1 %2%3")
                        .arg(fgnum, ftrsoc, QString::fromUtf8(e.what())),
                    QStringLiteral("TdmRecepEcritures.creTier "));
            throw;
        }
    }
}

// Returns exactly n identifiers in increasing order of rank, or none when n is zero or less.
// Callers index the result by the row's position in the file.
std::vector<std::int64_t> TdmRecepEcritures::identifiants(int n) {
    // The server hands the rows of one INSERT ... SELECT consecutive auto-increment values (the
    // increment apart) unless its lock mode is "interleaved" (2): then each is drawn alone.
    std::vector<std::int64_t> ids;
    if (n <= 0) return ids;
    ids.reserve(static_cast<size_t>(n));
    db::Connection& c = dm_.MyConnection();
    auto mode = db::OpenStatement(c, QStringLiteral("SELECT @@innodb_autoinc_lock_mode, @@auto_increment_increment"));
    // The step between two values is a server setting. A value that is not positive is replaced by
    // 1, so the computed identifiers cannot repeat.
    const std::int64_t pas = mode->Fields(1).AsLargeInt() > 0 ? mode->Fields(1).AsLargeInt() : 1;
    if (mode->Fields(0).AsInteger() == 2) {
        // In this mode other sessions' values may fall between those of one statement, so the
        // range cannot be deduced from its first value. This costs one draw per row.
        for (int i = 0; i < n; ++i) ids.push_back(dm_.GetNewId());
        return ids;
    }
    // seq_1_to_N is a virtual table of MariaDB's sequence engine that yields N rows, so one
    // statement draws the whole range. The count is an int, and only digits enter the SQL text.
    db::Query q(&c, QStringLiteral("INSERT INTO gen_identifiant (ID) SELECT NULL FROM seq_1_to_%1").arg(n));
    q.ExecSQL();
    const auto premier = static_cast<std::int64_t>(q.LastInsertId());
    // LastInsertId gives the first value of a multi-row insert, and the others follow by the step:
    // first 501, step 2 and three rows give 501, 503 and 505.
    for (int i = 0; i < n; ++i) ids.push_back(premier + i * pas);
    return ids;
}

namespace {

// The columns of a stored entry, in the order of the values of each row.
const QStringList& colonnesEcriture() {
    // Forty names, whose order is a contract with the `ligne` vector in creEcritures. Values are
    // bound by position, so a column added, removed or moved here needs the same change there, or
    // amounts and texts would land in the wrong columns.
    static const QStringList c{
        "RECEPTION_ID", "OPERATION_BUDGETAIRE_ID", "ETSNUM", "SERVCODE", "NCMPTE", "MONTANT", "REFECRIT", "FGNUM",
        "FGDOMI", "FGVIL", "FGRIB", "FGSEPA", "FGBIC", "FGIBAN", "FGRSOC", "MODPAI", "ECRCOD", "TYPDAO", "TRREF",
        "FANUM", "FGHFAC", "FTRSOC", "FTRIB", "FTSEPA", "FTBIC", "FTIBAN", "FTDOMI", "BORD", "NORD", "FANTNUM",
        "FRNCERT", "C543", "MONTANT_SUR_EXTOURNE", "ETAT_ECRITURE", "REJET", "DEMATERIALISE", "NO_FACTURE",
        "COMPTE_PRISE_EN_CHARGE_ID", "COMPTE_LIAISON_ID", "COMPTE_PAIEMENT_ID"};
    return c;
}

bool parmiCodes(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

}  // namespace

// Stores the entries in batches, then runs the passes that need them all in the base. The file is
// read twice: once to register the services, once to build the rows with their accounts.
void TdmRecepEcritures::creEcritures(const QString& lettreDisquette) {
    auto q = ouvrir(QStringLiteral("TRECRI"));
    db::Connection& c = dm_.MyConnection();
    // Each entry's service first: a service the set brings is known when the accounts are chosen.
    for (q->First(); !q->Eof(); q->Next())
        ControleService(Texte(*q, "ECRCOD"), Texte(*q, "SERVCODE"), Texte(*q, "CHAGS"));

    const std::vector<std::int64_t> ids = identifiants(q->RecordCount());
    const QStringList& colonnes = colonnesEcriture();
    const int n = static_cast<int>(colonnes.size());
    // A full batch carries 100 rows of 40 values, 4000 parameters in one statement. That is far
    // below the 65535 placeholders a MySQL or MariaDB prepared statement accepts, a limit to keep
    // in mind when adding columns or raising this number.
    constexpr int kLot = 100;
    const auto requete = [&](int lignes) {
        QString sql = QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (") + colonnes.join(QStringLiteral(", ")) +
                      QStringLiteral(") VALUES ");
        for (int r = 0; r < lignes; ++r) {
            sql += r > 0 ? QStringLiteral(", (") : QStringLiteral("(");
            // Parameters are numbered across the whole statement: with 40 columns the first row
            // uses V0 to V39 and the second starts at V40. Each name is unique and their order is
            // that of the values.
            for (int k = 0; k < n; ++k)
                sql += (k > 0 ? QStringLiteral(", :V") : QStringLiteral(":V")) + QString::number(r * n + k);
            sql += QLatin1Char(')');
        }
        auto insertion = std::make_unique<db::Query>(&c, sql);
        insertion->Prepare();
        return insertion;
    };
    // The statement for full batches is prepared at the first one and reused for the next. A
    // shorter batch has its own text and is prepared for that single use.
    std::unique_ptr<db::Query> plein;
    // The values by position, row after row (thousands of names would be matched one by one).
    std::vector<db::Value> valeurs;
    int lignes = 0;
    // Writes the buffered rows and empties the buffer. For 250 entries it runs twice with 100 rows
    // and once with 50. For 200, the call after the loop finds nothing and returns, which avoids
    // an INSERT without rows.
    const auto ecrire = [&] {
        if (lignes == 0) return;
        std::unique_ptr<db::Query> reste;
        db::Query* insertion = nullptr;
        if (lignes == kLot) {
            if (!plein) plein = requete(kLot);
            insertion = plein.get();
        } else {
            reste = requete(lignes);
            insertion = reste.get();
        }
        // The values are matched to the placeholders by position, so `valeurs` must hold exactly
        // `lignes` times the number of columns.
        insertion->SetParams(valeurs);
        insertion->ExecSQL();
        valeurs.clear();
        lignes = 0;
    };
    int rang = 0;
    for (q->First(); !q->Eof(); q->Next(), ++rang) {
        const QString code = Texte(*q, "ECRCOD");
        // Read with TexteBrut because NumeroDocument works on this form; the stored column takes
        // the usual text further down.
        const QString refecrit = TexteBrut(*q, "REFECRIT");
        const QString nord = Texte(*q, "NORD");
        const QString ncmpte = Texte(*q, "NCMPTE");
        const QString c543 = Texte(*q, "C543");
        // For these four codes the electronic flag and the invoice number are kept. The other
        // codes store NULL in both columns, even if the file has a value there.
        const bool facture = parmiCodes(code, {"MD", "MX", "RV", "AO"});
        // The accounts depend on the entry alone: the nature account, the link account (MR and RR take
        // theirs from their origin in the pass below) and the payment account.
        const std::optional<std::int64_t> nature = compteNumero(ctx_.etablissementId, ncmpte);
        std::optional<std::int64_t> liaison, paiement;
        // The five codes listed leave the link account empty at this stage; the other codes get it
        // at once from the code, the C543 account and the nature account.
        if (!parmiCodes(code, {"RV", "AR", "AM", "MR", "RR"})) liaison = CompteLiaison(code, c543, ncmpte);
        const std::optional<long long> modpai = Entier(*q, "MODPAI");
        // AO and RG get a payment account in every case, MD unless its payment mode is 8. A
        // missing mode is read as 0, so an MD without one gets an account too.
        if (parmiCodes(code, {"AO", "RG"}) || (code == QLatin1String("MD") && modpai.value_or(0) != 8))
            paiement = ComptePaiement(code, Texte(*q, "SERVCODE"), Texte(*q, "TYPDAO"), Texte(*q, "ETSNUM"),
                                      Texte(*q, "FGNUM"), Texte(*q, "FTRSOC"), c543);
        const auto id = [](const std::optional<std::int64_t>& v) {
            return v ? db::Value(static_cast<long long>(*v)) : db::Value();
        };
        // One value per column, in the order of colonnesEcriture. The document and origin numbers
        // are not copied from FANUM and FANTNUM as they stand: NumeroDocument and NumeroOrigine
        // derive them from the code and the order number as well.
        const std::vector<db::Value> ligne{
            static_cast<long long>(receptionId_), static_cast<long long>(ids[static_cast<size_t>(rang)]),
            Texte(*q, "ETSNUM"), TexteOuNul(*q, "SERVCODE"), Nul(ncmpte), Montant(*q, "MONTANT"),
            TexteOuNul(*q, "REFECRIT"), TexteOuNul(*q, "FGNUM"), TexteOuNul(*q, "FGDOMI"), TexteOuNul(*q, "FGVIL"),
            Nul(LettresEtChiffres(Texte(*q, "FGRIB"))), TexteOuNul(*q, "FGSEPA"), TexteOuNul(*q, "FGBIC"),
            TexteOuNul(*q, "FGIBAN"), TexteOuNul(*q, "FGRSOC"), Valeur(modpai), Nul(code), TexteOuNul(*q, "TYPDAO"),
            TexteOuNul(*q, "TRREF"), Valeur(NumeroDocument(code, refecrit, nord, Entier(*q, "FANUM"))),
            Montant(*q, "FGHFAC"), TexteOuNul(*q, "FTRSOC"), Nul(LettresEtChiffres(Texte(*q, "FTRIB"))),
            TexteOuNul(*q, "FTSEPA"), TexteOuNul(*q, "FTBIC"), TexteOuNul(*q, "FTIBAN"), TexteOuNul(*q, "FTDOMI"),
            TexteOuNul(*q, "BORD"), Nul(nord), Valeur(NumeroOrigine(code, nord, Entier(*q, "FANTNUM"))),
            TexteOuNul(*q, "FRNCERT"), Nul(c543), Currency(), QString(""), QString(""),
            facture ? TexteOuNul(*q, "DEMAT") : db::Value(), facture ? TexteOuNul(*q, "NO_FACTURE") : db::Value(),
            id(nature), id(liaison), id(paiement)};
        valeurs.insert(valeurs.end(), ligne.begin(), ligne.end());
        ++bilan_.ecritures;
        // The row is counted only after its values are in the buffer, so `ecrire` sees matching
        // numbers. The write empties the buffer, which keeps the memory used to one batch.
        if (++lignes == kLot) ecrire();
    }
    // Has to precede the passes below: up to 99 entries may still be in memory alone, and a pass
    // over the stored entries would miss them.
    ecrire();
    // This pass gives the MR and RR entries the link account of their origin, which may be another
    // entry of the same file. It therefore needs all of them stored, and not just those read so
    // far.
    PasseResolution();
    DrapeauxPaiement(lettreDisquette);
    ControleLignesExtourne();
}

namespace {

// The entry of the current reception that carries a document: same establishment, slip and order, and
// the code the document's nature gives; the first one when several match.
std::optional<std::int64_t> porteur(db::Connection& c, std::int64_t reception, const QString& etsnum,
                                    const QString& bord, const QString& nord, const QString& code) {
    // The null-safe operator <=> is needed because creEcritures stores a blank BORD or NORD as
    // NULL. With a plain equals sign, NULL would match nothing and such a document would lose its
    // entry. The search is limited to this reception, so the same slip and order received earlier
    // do not interfere.
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES "
                                              "WHERE RECEPTION_ID = :r AND ETSNUM = :e AND BORD <=> :b AND NORD <=> :n "
                                              "AND ECRCOD = :c ORDER BY OPERATION_BUDGETAIRE_ID LIMIT 1"),
                               {{QStringLiteral("r"), reception},
                                {QStringLiteral("e"), etsnum},
                                {QStringLiteral("b"), Nul(bord)},
                                {QStringLiteral("n"), Nul(nord)},
                                {QStringLiteral("c"), code}});
    // No match is an ordinary result, returned as an empty optional; both callers then skip the
    // document.
    if (q->IsEmpty()) return std::nullopt;
    return q->Fields(0).AsLargeInt();
}

}  // namespace

void TdmRecepEcritures::creMemoires() {
    auto q = ouvrir(QStringLiteral("RCMEMO"));
    db::Connection& c = dm_.MyConnection();
    auto insertion = db::NewStatement(
        c, QStringLiteral("INSERT INTO MEMOIRES_RECEPTIONNES (MEMOIRE_RECEPT_ID, OPERATION_BUDGETAIRE_ID, "
                          "ETABLISSEMENT_ID, NUMERO, NATURE, `DATE`, MONTANT, CLIENT, ADRESSE, CODE_POSTAL, VILLE, "
                          "REFERENCE) VALUES (:ID, :OP, :ETSNUM, :FMNUM, :FMNAT, :FMDATE, :FMMONT, :FCNOM, :FCADR, "
                          ":FCCDP, :FCVILLE, :FMCDREF)"));
    for (q->First(); !q->Eof(); q->Next()) {
        // A missing amount becomes zero, is stored as zero, and counts as not positive in the
        // choice of the code below.
        const Currency montant = q->FieldByName(QStringLiteral("FMMONT")).IsNull()
                                     ? Currency()
                                     : q->FieldByName(QStringLiteral("FMMONT")).AsCurrency();
        // The code to look for depends on the memoir's nature and on whether its amount is above
        // zero, so two memoirs with the same slip and order can belong to different entries.
        const std::optional<std::int64_t> op =
            porteur(c, receptionId_, Texte(*q, "ETSNUM"), Texte(*q, "BORD"), Texte(*q, "NORD"),
                    CodePorteurMemoire(Texte(*q, "FMNAT"), montant > Currency()));
        // A memoir whose entry is not in this reception is left out without an error. The test
        // comes before the insertion is bound, so no identifier is drawn for it.
        if (!op) continue;
        db::Bind(*insertion, {{QStringLiteral("ID"), dm_.GetNewId()},
                              {QStringLiteral("OP"), *op},
                              {QStringLiteral("ETSNUM"), Texte(*q, "ETSNUM")},
                              {QStringLiteral("FMNUM"), TexteOuNul(*q, "FMNUM")},
                              {QStringLiteral("FMNAT"), TexteOuNul(*q, "FMNAT")},
                              {QStringLiteral("FMDATE"), DateOuNul(*q, "FMDATE")},
                              {QStringLiteral("FMMONT"), montant},
                              {QStringLiteral("FCNOM"), TexteOuNul(*q, "FCNOM")},
                              {QStringLiteral("FCADR"), TexteOuNul(*q, "FCADR")},
                              {QStringLiteral("FCCDP"), TexteOuNul(*q, "FCCDP")},
                              {QStringLiteral("FCVILLE"), TexteOuNul(*q, "FCVILLE")},
                              {QStringLiteral("FMCDREF"), TexteOuNul(*q, "FMCDREF")}});
        insertion->ExecSQL();
    }
}

// Stores the external receipts one by one, each tied to its entry, and remembers the pairs for a
// check over the whole set at the end.
void TdmRecepEcritures::creRecettesExternes() {
    auto q = ouvrir(QStringLiteral("FRECEXT"));
    db::Connection& c = dm_.MyConnection();
    auto insertion = db::NewStatement(
        c, QStringLiteral("INSERT INTO RECETTES_EXT_RECEPTIONNEES (RECETTE_EXT_RECEPT_ID, OPERATION_BUDGETAIRE_ID, "
                          "ETABLISSEMENT_ID, FACTURE, AVOIR, SERVICE, DOMAINE, ACTIVITE, COMPTE_CL7, COMPTE_CL4, "
                          "MONTANT, DEBITEUR, ADRESSE, CODE_POSTAL, VILLE, EXTOURNE, EXERCICE) VALUES (:ID, :OP, "
                          ":ETSNUM, :REFACTN, :REAVOIR, :RESERV, :REDOM, :REACT, :RECL7, :RECL4, :REMONT, :REDEB, "
                          ":READR, :RECDP, :REVIL, :REEXT, :EXERCICE)"));
    // (row id, carrying entry) in file order, for the checks once all are stored.
    std::vector<std::pair<std::int64_t, std::int64_t>> lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        // A missing credit-note number is read as 0. The same value chooses the code of the entry
        // to look for and goes into the AVOIR column, so the two agree.
        const long long avoir = Entier(*q, "REAVOIR").value_or(0);
        const std::optional<std::int64_t> op = porteur(c, receptionId_, Texte(*q, "ETSNUM"), Texte(*q, "REBORD"),
                                                       Texte(*q, "REORDRE"), CodePorteurRecetteExterne(avoir));
        // As with the memoirs, a receipt without its entry is skipped, and it does not appear in
        // the list checked below.
        if (!op) continue;
        // Drawn into a variable rather than in the binding, because the identifier is needed again
        // for the list of pairs.
        const std::int64_t id = dm_.GetNewId();
        // The year comes from the session, as the file has no column for it; the set's year was
        // compared with the session's when the transfer was opened.
        db::Bind(*insertion, {{QStringLiteral("ID"), id},
                              {QStringLiteral("OP"), *op},
                              {QStringLiteral("ETSNUM"), Texte(*q, "ETSNUM")},
                              {QStringLiteral("REFACTN"), Texte(*q, "REFACTN")},
                              {QStringLiteral("REAVOIR"), avoir},
                              {QStringLiteral("RESERV"), TexteOuNul(*q, "RESERV")},
                              {QStringLiteral("REDOM"), TexteOuNul(*q, "REDOM")},
                              {QStringLiteral("REACT"), TexteOuNul(*q, "REACT")},
                              {QStringLiteral("RECL7"), TexteOuNul(*q, "RECL7")},
                              {QStringLiteral("RECL4"), TexteOuNul(*q, "RECL4")},
                              {QStringLiteral("REMONT"), Montant(*q, "REMONT")},
                              {QStringLiteral("REDEB"), TexteOuNul(*q, "REDEB")},
                              {QStringLiteral("READR"), TexteOuNul(*q, "READR")},
                              {QStringLiteral("RECDP"), TexteOuNul(*q, "RECDP")},
                              {QStringLiteral("REVIL"), TexteOuNul(*q, "REVIL")},
                              {QStringLiteral("REEXT"), TexteOuNul(*q, "REEXT")},
                              {QStringLiteral("EXERCICE"), ctx_.anneeExercice}});
        insertion->ExecSQL();
        lignes.emplace_back(id, *op);
    }
    // Called once after the loop, so the checks can see all the receipts of an entry together. The
    // list may be empty when the file had no usable row.
    ControleRecettesExternes(lignes);
}

}  // namespace qor::ledrin::budget_exchange
