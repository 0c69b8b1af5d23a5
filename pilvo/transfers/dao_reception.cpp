// The reception of the accountant's DAO set: its checks, its DAO rows and the run that commits them
// before the flagged zip takes the received zip's place.
#include "pilvo/transfers/dao_reception.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <algorithm>
#include <memory>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "pilvo/transfers/flagged_zip.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"
#include "platform/file/whole_file.h"

namespace qor::pilvo::transfers {

namespace {

const QString kPrefixe = QStringLiteral("PILVO : ");
// Bound given to SauverAvecReprises. The inserting methods turn a lock timeout into EDBRetenter,
// the exception type that call is instantiated with; other errors keep their own type.
constexpr int kTentatives = 3;

using U = UsageChamp;

// C, N, D and L build one column of an expected layout, named after the dBase type letter they
// set. The usage says what the value must satisfy beyond its type; U::Valeur is the default for a
// column with no such rule.
ChampJeu C(const char* nom, int longueur, U usage = U::Valeur) {
    return {QString::fromLatin1(nom), 'C', longueur, 0, usage, {}, {}};
}
ChampJeu N(const char* nom, int longueur, int decimales = 0, U usage = U::Valeur) {
    return {QString::fromLatin1(nom), 'N', longueur, decimales, usage, {}, {}};
}
// A dBase date takes eight characters (YYYYMMDD) and a logical one, so these two need no length
// argument.
ChampJeu D(const char* nom) { return {QString::fromLatin1(nom), 'D', 8, 0, U::Valeur, {}, {}}; }
ChampJeu L(const char* nom) { return {QString::fromLatin1(nom), 'L', 1, 0, U::Valeur, {}, {}}; }

// The accountant's set as its program lays it out, and what each row must hold: every line of the
// establishment, each expense more than zero, the set numbered. The memo and the liquidation amount
// are checked when the set carries them (an older sender's set has neither).
std::vector<FichierJeu> jeuComptable(const dbf::DbfTable& fdepao) {
    std::vector<ChampJeu> champs{C("ETSNUM", 8, U::Etablissement), C("TYPDAO", 1),  C("SERVCODE", 6),
                                 C("NCMPTE", 10),  N("DEPMONT", 20, 4, U::MontantPositif),
                                 C("DEPNAT", 30), D("DEPDATE"), L("DEJA")};
    // FieldIndex is negative for an absent column. Adding the column to the layout only when the
    // table has it lets an older set pass, while a column that is present is still held to its
    // length and usage. This is why the layout is built from the opened table and not kept as a
    // constant like the cash office's.
    if (fdepao.FieldIndex(QStringLiteral("DEPMEMO")) >= 0) champs.push_back(C("DEPMEMO", 40));
    if (fdepao.FieldIndex(QStringLiteral("LIQMONT")) >= 0) champs.push_back(N("LIQMONT", 20, 4, U::Montant));
    return {{QStringLiteral("FDEPAO.DBF"), champs}, {QStringLiteral("QOR2742.DBF"), {N("ZETSTRDAO", 4, 0, U::Numero)}}};
}

// The cash office's set: its header of the exercise, its payees of the establishment, each expense
// more than zero (its set number, 1 to 999, is checked with the régie's).
const std::vector<FichierJeu>& jeuRegie() {
    static const std::vector<FichierJeu> f{
        {QStringLiteral("DEPTRE.DBF"),
         {N("ANEX", 4, 0, U::Exercice), N("REGNUM", 4), N("NTRCB", 4), C("SEPA", 1), C("REGREG", 40),
          C("IBAN", 34), C("BIC", 11), C("RIB", 30), L("REP")}},
        {QStringLiteral("TRDEP.DBF"),
         {C("ETSNUM", 8, U::Etablissement), L("DEJA"), C("FGRSOC", 30), C("C543", 10), N("DEPNUM", 6),
          N("DEPMONT", 20, 4, U::MontantPositif)}},
        {QStringLiteral("TRLDEP.DBF"),
         {N("DEPNUM", 6), C("SERVCODE", 6), C("C4NCMPTE", 10), N("DEPMNAT", 20, 4, U::MontantPositif),
          C("DEPLIB", 30), D("DEPDATE")}}};
    return f;
}

// What the cash office's set says of itself: each expense number once, every line under an expense of
// the set, every expense with its lines, and each expense's amount the sum of its lines (the DAO are
// made from the lines).
const CoherenceJeu& coherenceRegie() {
    // The three groups are the sums, the expenses that need lines, and the unique keys, all joined
    // on DEPNUM. For example, expense 7 with lines of 30.00 and 12.50 must carry a DEPMONT of
    // 42.50. lireRegie relies on the unique key, since it files the payees by expense number.
    static const CoherenceJeu c{
        {{QStringLiteral("TRDEP.DBF"), QStringLiteral("DEPMONT"), {QStringLiteral("DEPNUM")}, QStringLiteral("TRLDEP.DBF"),
          QStringLiteral("DEPMNAT"), {QStringLiteral("DEPNUM")}}},
        {{QStringLiteral("TRDEP.DBF"), {QStringLiteral("DEPNUM")}, QStringLiteral("TRLDEP.DBF"), {QStringLiteral("DEPNUM")}}},
        {{QStringLiteral("TRDEP.DBF"), {QStringLiteral("DEPNUM")}}}};
    return c;
}

}  // namespace

QString TypeTransfertDAOComptable() {
    return QStringLiteral("DAOCG");
}

// The same list serves to unzip the set, to check that its files are present and to build the
// flagged zip, so a name added here must exist in the set received.
const QStringList& FichiersDAOComptable() {
    static const QStringList f = {QStringLiteral("FDEPAO.DBF"), QStringLiteral("QOR2742.DBF")};
    return f;
}

// Also the head of the zip's name: controlerRegie looks for files that begin with this text, an
// underscore and the establishment part.
QString TypeTransfertDAORegie() {
    return QStringLiteral("REGDEP");
}

const QStringList& FichiersDAORegie() {
    static const QStringList f = {QStringLiteral("DEPTRE.DBF"), QStringLiteral("TRDEP.DBF"), QStringLiteral("TRLDEP.DBF")};
    return f;
}

// Joins the two codes for display. "ADM" and "6061" give "ADM - 6061"; when one is blank the other
// is returned alone, without the dash, and two blanks give an empty text.
QString ImputationDAO(const QString& servcode, const QString& compte) {
    const QString s = servcode.trimmed(), c = compte.trimmed();
    if (s.isEmpty()) return c;
    if (c.isEmpty()) return s;
    return s + QStringLiteral(" - ") + c;
}

// Reduces the received code to the three types stored. " d " becomes "D" and "r" becomes "R"; a
// blank or any other letter becomes "M", which InsereDAOsComptable charges to the creditors'
// supplier.
QString TypeDAORecue(const QString& typdao) {
    const QString t = typdao.trimmed().toUpper();
    return t == QLatin1String("D") || t == QLatin1String("R") ? t : QStringLiteral("M");
}

// The work folder is fixed here for the object's life. Controler unzips into it and Receptionner
// copies from it later, so its content must stay as it is between the two calls.
TdmAssistRecepDAO::TdmAssistRecepDAO(TdmMain& dm, const SessionContext& contexte)
    : TdmReceptions(dm, contexte), dossier_(dm.GetRepTransfertTemp()) {}

TdmAssistRecepDAO::~TdmAssistRecepDAO() = default;

// Loads the unzipped set into numero_ and lignes_, which Receptionner later stores without reading
// the files again. It starts from an empty list so that a second control does not add to the first
// one's rows.
void TdmAssistRecepDAO::lireLignes() {
    lignes_.clear();
    const QDir d(dossier_);
    {
        auto n = dbf::DbfTable::Open(d.filePath(QStringLiteral("QOR2742.DBF")));
        const int c = n->FieldIndex(QStringLiteral("ZETSTRDAO"));
        // The set number is taken from the first record. A missing column, an empty table and a
        // null value are refused alike, before AsInteger is called on them.
        if (c < 0 || n->RecordCount() == 0 || n->IsNull(0, c))
            throw ETransfertInvalide(QStringLiteral("Transfert incomplet, Consultez le journal de l'application."));
        numero_ = static_cast<int>(n->AsInteger(0, c));
    }
    auto t = dbf::DbfTable::Open(d.filePath(QStringLiteral("FDEPAO.DBF")));
    const auto champ = [&](const char* nom) { return t->FieldIndex(QString::fromLatin1(nom)); };
    // Reads a text column that may be absent or null: both give an empty string, so the optional
    // columns need no test of their own at each use.
    const auto texte = [&](int r, int c) { return c < 0 || t->IsNull(r, c) ? QString() : t->AsString(r, c).trimmed(); };
    const int etsnum = champ("ETSNUM"), typdao = champ("TYPDAO"), servcode = champ("SERVCODE"),
              ncmpte = champ("NCMPTE"), depmont = champ("DEPMONT"), depnat = champ("DEPNAT"),
              depmemo = champ("DEPMEMO"), depdate = champ("DEPDATE"), deja = champ("DEJA"),
              liqmont = champ("LIQMONT");
    // Only these four columns are indispensable here. The amount and the mark are read below by
    // index without a test for absence, and the establishment decides whose set it is; the other
    // columns fall back to empty values.
    if (etsnum < 0 || typdao < 0 || depmont < 0 || deja < 0)
        throw ETransfertInvalide(QStringLiteral("Transfert incomplet, Consultez le journal de l'application."));
    for (int r = 0; r < t->RecordCount(); ++r) {
        // A dBase record marked as deleted stays physically in the file and is counted by
        // RecordCount, so it has to be skipped by hand.
        if (t->IsDeleted(r)) continue;
        TDAORecue x;
        x.etsnum = texte(r, etsnum);
        x.typdao = texte(r, typdao);
        x.servcode = texte(r, servcode);
        x.ncmpte = texte(r, ncmpte);
        x.depnat = texte(r, depnat);
        x.depmemo = texte(r, depmemo);
        if (!t->IsNull(r, depmont)) x.depmont = t->AsCurrency(r, depmont);
        // Blank as the sender writes it: no liquidation amount.
        if (liqmont >= 0 && !t->IsNull(r, liqmont)) x.liqmont = t->AsCurrency(r, liqmont);
        if (depdate >= 0 && !t->IsNull(r, depdate)) x.depdate = t->AsDate(r, depdate);
        // A null mark counts as not yet received.
        x.deja = !t->IsNull(r, deja) && t->AsBoolean(r, deja);
        lignes_.push_back(x);
    }
}

// Lists the number and the object of the régies of the establishment that have an advance, by
// number. Number 0 is left out; controlerRegie gives a régie of 0 or less its own meaning, "any
// régie".
std::vector<TRegieDAO> TdmAssistRecepDAO::Rechercheregie() {
    std::vector<TRegieDAO> r;
    try {
        auto q = db::OpenStatement(
            Main().MyConnection(),
            QStringLiteral("SELECT h.NUMERO, h.OBJET FROM HABILITATIONS_REGIES h JOIN HABILITATIONS_REGIES_AVANCES a ON "
                           "a.HABILITATION_VAVUV_ID = h.HABILITATION_VAVUV_ID WHERE h.ETABLISSEMENT_ID = :E AND "
                           "h.VALIDATION_CLOTURE <> 'O' AND h.NUMERO <> 0 ORDER BY h.NUMERO"),
            {{QStringLiteral("E"), Contexte().etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsInteger(), q->Fields(1).IsNull() ? QString() : q->Fields(1).AsString()});
    } catch (const std::exception& e) {
        Main().Log('E',
                   kPrefixe + QStringLiteral("Erreur lors de la recherche des regies de l'établissement ") +
                       Contexte().etablissementId + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                   QStringLiteral("TdmAssistRecepDAO.Rechercheregie"));
        // Rows read before the failure are dropped, so the caller gets the whole list or an empty
        // one. The error goes to the log and is not raised.
        r.clear();
    }
    return r;
}

// Unzips and checks a set, and returns an empty message when it can be received. It also leaves in
// the object what Receptionner needs: the kind, the zip, the number and the rows. Receptionner
// repeats none of these checks, so it must follow an accepted control of the same object.
TControleDAO TdmAssistRecepDAO::Controler(const QString& dossierTransfert, int genre, int regie) {
    TControleDAO c;
    const SessionContext& ctx = Contexte();
    genre_ = genre;
    if (dossierTransfert.trimmed().isEmpty()) {
        c.message = QStringLiteral("Renseignez le dossier de transfert");
        return c;
    }
    if (genre == grRegie) return controlerRegie(dossierTransfert, regie);
    bool complet = true;
    try {
        zip_ = DezipTransfert(dossier_, dossierTransfert, TypeTransfertDAOComptable(),
                              PartieEtablissementTransfert(ctx.etablissementId), ctx.anneeExercice,
                              FichiersDAOComptable());
    } catch (const ETransfertIncomplet&) {
        // Not reported at once: an incomplete zip joins the test for missing files below, so both
        // cases end in the same log entry and the same message.
        complet = false;
    } catch (const ETransfertInvalide& e) {
        c.message = e.Message();
        return c;
    }
    if (!complet || !TdmTransferts::FichiersPresents(dossier_, FichiersDAOComptable())) {
        Main().Log('W',
                   kPrefixe + QStringLiteral("Réception des DAO : QOR2742.dbf ou Fdepao.dbf ne sont pas présents dans le "
                                             "fichier de transfert."),
                   QStringLiteral("TfrmAssistRecepDAO.ControlePage"));
        c.message = QStringLiteral("Transfert incomplet, Consultez le journal de l'application.");
        return c;
    }
    try {
        // Every value readable and laid out as it should before the set says whose it is.
        AttenduJeu valeurs = AttenduJeu::DuContexte(ctx);
        // With the ownership test off, a set from another establishment gets past this pass and is
        // refused by ControlerIdentite, with the message made for that case. The test is on again
        // in the second pass.
        valeurs.appartenance = false;
        // The table opened for the layout is a temporary that lives until this statement ends. The
        // layout copies the names and widths it needs and keeps no reference to the table.
        ControlerJeu(dossier_, jeuComptable(*dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("FDEPAO.DBF")))),
                     valeurs);
        lireLignes();
        IdentiteTransfert id;
        // A set without rows names no establishment; it is given the current one so that the
        // identity check can go on with the number.
        id.etablissement = lignes_.empty() ? ctx.etablissementId : lignes_.front().etsnum;
        // The accountant's set carries no exercise.
        id.exercice = ctx.anneeExercice;
        id.numero = numero_;
        id.dejaRecu = !lignes_.empty() && lignes_.front().deja;
        // A set that says otherwise further down is refused whole.
        for (const TDAORecue& l : lignes_) {
            // One foreign row is enough to change the identity. With ten rows of which only the
            // seventh belongs to another establishment, id.etablissement ends as the seventh's and
            // the set is judged as foreign. Likewise, a single marked row makes the whole set
            // already received.
            if (l.etsnum != ctx.etablissementId) id.etablissement = l.etsnum;
            if (l.deja) id.dejaRecu = true;
        }
        c.confirmerPrecedent = ControlerIdentite(id, QStringLiteral("AO")) == SuiteIdentite::ConfirmerPrecedent;
        // Tested after confirmerPrecedent has been assigned, which is why the handlers below put
        // it back to false: a refused set must not also ask for a confirmation.
        if (numero_ <= 0) throw ETransfertInvalide(QStringLiteral("Transfert incomplet, Consultez le journal de l'application."));
        // The whole set, row by row, before anything is stored.
        ControlerJeu(dossier_, jeuComptable(*dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("FDEPAO.DBF")))),
                     AttenduJeu::DuContexte(ctx));
    } catch (const ETransfertInvalide& e) {
        c.message = e.Message();
        c.confirmerPrecedent = false;
    } catch (const dbf::DbfError& e) {
        c.message = QString::fromUtf8(e.what());
        c.confirmerPrecedent = false;
    }
    return c;
}

// Tells whether the establishment follows public procurement. The inserting methods read it once
// before their loop, so all the rows of one attempt are marked under the same setting.
bool TdmAssistRecepDAO::suitMarche() {
    return db::ScalarString(Main().MyConnection(),
                            QStringLiteral("SELECT EPCP FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                            {{QStringLiteral("E"), Contexte().etablissementId}})
               .trimmed()
               .toUpper() == QLatin1String("O");
}

// The creditors' supplier the petty expenses are charged to, held until the commit so that it cannot
// be deleted under the new DAO.
std::int64_t TdmAssistRecepDAO::fournisseurDivers() {
    auto q = db::OpenStatement(Main().MyConnection(),
                               QStringLiteral("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE NUMERO = '00000A' LOCK IN SHARE MODE"));
    if (q->IsEmpty())
        throw EDBMAJImpossible(QStringLiteral("Le fournisseur n° 00000A (divers créanciers) est introuvable : les "
                                              "menues dépenses ne peuvent pas être réceptionnées."));
    return q->Fields(0).AsLargeInt();
}

// Finds the valid expense imputation of a service and account pair, or -1 when either code is
// empty or nothing matches. The service must belong to the establishment, be flagged STOCK and be
// used for expenses ('D'). If several match, the lowest id is taken, so the answer does not depend
// on the order in which the server reads the rows.
std::int64_t TdmAssistRecepDAO::imputation(const QString& servcode, const QString& compte) {
    if (servcode.isEmpty() || compte.isEmpty()) return -1;
    // A set's lines share few service and account pairs: each is looked up once per attempt.
    const auto cle = std::make_pair(servcode, compte);
    if (const auto trouve = imputations_.find(cle); trouve != imputations_.end()) return trouve->second;
    auto q = db::OpenStatement(
        Main().MyConnection(),
        QStringLiteral("SELECT I.IMPUTATION_ID FROM IMPUTATIONS I "
                       "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                       "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                       "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                       "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE I.VALIDE = 'O' AND SR.ETABLISSEMENT_ID = :E AND SR.CODE = :CODE AND SR.STOCK = 'O' "
                       "AND S.UTILISATION = 'D' AND CR.NUMERO = :COMPTE ORDER BY I.IMPUTATION_ID LIMIT 1"),
        {{QStringLiteral("E"), Contexte().etablissementId},
         {QStringLiteral("CODE"), servcode},
         {QStringLiteral("COMPTE"), compte}});
    const std::int64_t id = q->IsEmpty() ? -1 : q->Fields(0).AsLargeInt();
    // A failed search is kept too, as -1, so a pair unknown to the base is not queried again for
    // each line that carries it.
    imputations_.emplace(cle, id);
    return id;
}

// Stores one DAO for both kinds of set and, when the pair is known, its imputation. It relies on
// the caller for the transaction and for the reception row that RECEPTION_ID names. An invalid
// date is stored as NULL, and MARCHE is 'O' only when the establishment follows public procurement
// and the account is itself subject to it.
void TdmAssistRecepDAO::insererDAO(std::int64_t receptionId, const QString& type, const db::Value& fournisseur,
                                   Currency montant, const QString& nature, const QString& reference,
                                   const QString& commentaire, const QDate& date, const QString& servcode,
                                   const QString& compte, Currency liquidation, bool marche) {
    // Taken before the insert because the same id is used again by the row of DAO_IMPUTATIONS.
    const std::int64_t daoId = Main().GetNewId();
    db::Run(Main().MyConnection(),
            QStringLiteral("INSERT INTO DAO (DAO_ID, FOURNISSEUR_ID, EURO_ID, RECEPTION_ID, TYPE, MONTANT, NATURE, "
                           "REFERENCE, COMMENTAIRE, VALIDITE, REJET, DATE_SAISIE, SERVCODE, COMPTE, W_SERVICE_ID, "
                           "W_COMPTE_ID, MONTANT_LIQUIDATION, MARCHE) VALUES (:ID, :FOURNISSEUR, NULL, :RECEPTION, "
                           ":TYPE, :MONTANT, :NATURE, :REFERENCE, :COMMENTAIRE, 'I', 'N', :DATE, :SERVCODE, :COMPTE, -1, "
                           "-1, :LIQUIDATION, :MARCHE)"),
            {{QStringLiteral("ID"), daoId},
             {QStringLiteral("FOURNISSEUR"), fournisseur},
             {QStringLiteral("RECEPTION"), receptionId},
             {QStringLiteral("TYPE"), type},
             {QStringLiteral("MONTANT"), montant},
             {QStringLiteral("NATURE"), nature},
             {QStringLiteral("REFERENCE"), reference},
             {QStringLiteral("COMMENTAIRE"), commentaire},
             {QStringLiteral("DATE"), date.isValid() ? db::Value(date) : db::Value()},
             {QStringLiteral("SERVCODE"), servcode},
             {QStringLiteral("COMPTE"), compte},
             {QStringLiteral("LIQUIDATION"), liquidation},
             {QStringLiteral("MARCHE"), marche && CompteSoumisMarche(compte) ? QStringLiteral("O") : QStringLiteral("N")}});
    const std::int64_t imp = imputation(servcode, compte);
    // Without a matching imputation the DAO is stored all the same, with the received codes in
    // SERVCODE and COMPTE. Otherwise a single imputation carries the whole amount.
    if (imp != -1)
        db::Run(Main().MyConnection(),
                QStringLiteral("INSERT INTO DAO_IMPUTATIONS (DAO_IMPUTATION_ID, DAO_ID, IMPUTATION_ID, MONTANT) "
                               "VALUES (:ID, :DAO, :IMPUTATION, :MONTANT)"),
                {{QStringLiteral("ID"), Main().GetNewId()},
                 {QStringLiteral("DAO"), daoId},
                 {QStringLiteral("IMPUTATION"), imp},
                 {QStringLiteral("MONTANT"), montant}});
}

// Stores the rows read by lireLignes, in their order, under the given reception, and returns how
// many were inserted. Any exception leaves the method, so a count is returned only when every row
// went in.
int TdmAssistRecepDAO::InsereDAOsComptable(std::int64_t receptionId) {
    const QString tag = QStringLiteral("TdmAssistRecepDAO.InsereDAOComptable");
    int n = 0;
    try {
        const bool marche = suitMarche();
        std::int64_t divers = -1;
        for (const TDAORecue& l : lignes_) {
            const QString type = TypeDAORecue(l.typdao);
            // Stays a null value for the types "D" and "R", whose DAO are stored without a
            // supplier.
            db::Value fournisseur;
            if (type == QLatin1String("M")) {
                // Looked up at the first "M" row only and kept for the following ones. A set made
                // solely of "D" and "R" rows can therefore be received in a base that lacks
                // supplier 00000A.
                if (divers == -1) divers = fournisseurDivers();
                fournisseur = divers;
            }
            insererDAO(receptionId, type, fournisseur, l.depmont, l.depnat, QString(), l.depmemo, l.depdate,
                       l.servcode, l.ncmpte, type == QLatin1String("R") ? Currency() : l.liqmont, marche);
            ++n;
        }
    } catch (const db::DbLockTimeout& e) {
        Main().Log('E', kPrefixe + QStringLiteral("Erreur à la création d'une DAO du comptable %1").arg(QString::fromUtf8(e.what())),
                   tag);
        // The change of type is what matters: SauverAvecReprises is instantiated for EDBRetenter,
        // whereas the errors of the next handler are rethrown unchanged and end in Receptionner's
        // own handlers.
        throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    } catch (const db::DbError& e) {
        Main().Log('E', kPrefixe + QStringLiteral("Erreur à l'ajout d'une DAO ") + QString::fromUtf8(e.what()), tag);
        throw;
    }
    return n;
}

int TdmAssistRecepDAO::InsereDAOsRegisseur(std::int64_t receptionId, std::int64_t fournisseurId) {
    const QString tag = QStringLiteral("TdmAssistRecepDAO.InsereDAORegisseur");
    int n = 0;
    try {
        const bool marche = suitMarche();
        for (const TDepenseRegie& d : depenses_) {
            // Each line of an expense becomes its own DAO of type "R", all charged to the one
            // supplier that stands for the régisseur. The payee's name goes into the reference,
            // the line's label into the nature, and the line's amount serves both as the amount
            // and as the liquidation amount.
            insererDAO(receptionId, QStringLiteral("R"), fournisseurId, d.montant, d.deplib, d.fgrsoc, QString(), d.date,
                       d.servcode, d.compte, d.montant, marche);
            ++n;
        }
    } catch (const db::DbLockTimeout& e) {
        Main().Log('E', kPrefixe + QStringLiteral("Erreur à la création d'une DAO du régisseur %1").arg(QString::fromUtf8(e.what())),
                   tag);
        throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    } catch (const db::DbError& e) {
        Main().Log('E', kPrefixe + QStringLiteral("Erreur à l'ajout d'une DAO ") + QString::fromUtf8(e.what()), tag);
        throw;
    }
    return n;
}

// Builds the supplier name under which a régisseur is found again, so a change in its form would
// make FournisseurRegisseur miss the existing supplier and create another.
QString RaisonSocialeRegisseur(const QString& c543, const QString& regreg) {
    const QString compte = c543.trimmed();
    // The prefix (6), the space (1) and these 23 characters make 30. An account of 10 characters
    // leaves 13 for the name: 6 + 10 + 1 + 13 = 30. An account longer than 23 leaves none, and the
    // final cut to 30 shortens the account itself.
    const qsizetype reste = std::max<qsizetype>(0, 23 - compte.size());
    return (QStringLiteral("VAVUV ") + compte + QLatin1Char(' ') + regreg.left(reste)).left(30);
}

// Returns the régisseur's supplier, creating it when its name is unknown, and brings its account
// and bank details into line with the set. It reads regie_, so lireRegie must have run, and it
// works inside the transaction opened by Receptionner. What it creates or changes is noted in
// changements_ and in the log.
std::int64_t TdmAssistRecepDAO::FournisseurRegisseur() {
    changements_.clear();
    db::Connection& c = Main().MyConnection();
    const QString nom = RaisonSocialeRegisseur(regie_.c543, regie_.regreg);
    suppliers::TdmFournisseurs fournisseurs(Main(), Contexte());
    std::int64_t id = -1;
    {
        // FOR UPDATE keeps the row found locked until the transaction ends, since the same row is
        // updated further down. If several suppliers share the name, the one with the lowest id is
        // used.
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE RAISON_SOCIALE = :NOM "
                                                  "ORDER BY FOURNISSEUR_ID LIMIT 1 FOR UPDATE"),
                                   {{QStringLiteral("NOM"), nom}});
        if (!q->IsEmpty()) id = q->Fields(0).AsLargeInt();
    }
    if (id == -1) {
        suppliers::TFournisseur f;
        f.ModePaiementId = 8;
        f.RaisonSociale = nom;
        f.VavuvAvance = regie_.c543.trimmed();
        f.Alimentaire = QStringLiteral("N");
        f.Dematerialise = QStringLiteral("N");
        fournisseurs.ListeModePaiement();
        id = fournisseurs.InsereFournisseur(f);
        changements_ << QStringLiteral("Fournisseur créé : %1 (n° %2)").arg(nom, f.Numero);
        Main().Log('I', kPrefixe + changements_.back(), QStringLiteral("TdmAssistRecepDAO.FournisseurRegisseur"));
    }
    // Added only when it is missing, so a later set from the same régisseur does not insert it
    // again.
    if (!fournisseurs.TravailleAvecExiste(id)) fournisseurs.InsereFournisseurTravailleAvec(id, QString(), Currency::fromUnits(-1));

    // The bank details follow the set; what changes is logged with its old and new values.
    QString iban, bic, rib;
    if (regie_.sepa) {
        iban = regie_.iban.trimmed();
        bic = regie_.bic.trimmed();
    } else {
        iban = GarderAlphanumerique(regie_.rib);
    }
    const QString sepa = regie_.sepa ? QStringLiteral("O") : QStringLiteral("N");
    try {
        // NULL is read as an empty text so that a column never filled and an empty new value
        // compare equal and are not reported as a change. The five columns, the labels and the new
        // values are matched by position: all three must keep the same order.
        auto avant = db::OpenStatement(c,
                                       QStringLiteral("SELECT COALESCE(VAVUV_AVANCE, ''), COALESCE(SEPA, ''), "
                                                      "COALESCE(IBAN, ''), COALESCE(BIC, ''), COALESCE(RIB, '') FROM "
                                                      "FOURNISSEURS WHERE FOURNISSEUR_ID = :ID"),
                                       {{QStringLiteral("ID"), id}});
        const QStringList noms = {QStringLiteral("Compte"), QStringLiteral("SEPA"), QStringLiteral("IBAN"),
                                  QStringLiteral("BIC"), QStringLiteral("RIB")};
        const QStringList apres = {regie_.c543.trimmed(), sepa, iban, bic, rib};
        for (int i = 0; i < noms.size(); ++i) {
            const QString ancien = avant->IsEmpty() ? QString() : avant->Fields(i).AsString();
            // This test governs the messages only; the update below runs even when nothing
            // differs.
            if (ancien != apres[i]) {
                changements_ << QStringLiteral("%1 du régisseur : « %2 » remplacé par « %3 »").arg(noms[i], ancien, apres[i]);
                Main().Log('I', kPrefixe + changements_.back(), QStringLiteral("TdmAssistRecepDAO.FournisseurRegisseur"));
            }
        }
        // NULLIF turns an empty text back into NULL, the counterpart of the COALESCE in the
        // reading above.
        db::Run(c,
                QStringLiteral("UPDATE FOURNISSEURS SET VAVUV_AVANCE = :C543, SEPA = :SEPA, IBAN = NULLIF(:IBAN, ''), "
                               "BIC = NULLIF(:BIC, ''), RIB = NULLIF(:RIB, '') WHERE FOURNISSEUR_ID = :ID"),
                {{QStringLiteral("C543"), regie_.c543.trimmed()},
                 {QStringLiteral("SEPA"), sepa},
                 {QStringLiteral("IBAN"), iban},
                 {QStringLiteral("BIC"), bic},
                 {QStringLiteral("RIB"), rib},
                 {QStringLiteral("ID"), id}});
    } catch (const db::DbLockTimeout&) {
        throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    } catch (const db::DbError& e) {
        Main().Log('E',
                   kPrefixe + QStringLiteral("Echec à la mise à jour du compte du régisseur [") + QString::fromUtf8(e.what()) +
                       QStringLiteral("]."),
                   QStringLiteral("TdmAssistRecepDAO.FournisseurRegisseur"));
    }
    return id;
}

// Stores the set accepted by Controler, prepares the flagged zip before the commit, and lets
// ReceptionSauvee finish once the save has ended. Marking or copying can fail, and done inside the
// transaction such a failure still cancels the rows. Every handled failure comes out as Refusee
// with a message.
TResultatReceptionDAO TdmAssistRecepDAO::Receptionner() {
    TResultatReceptionDAO resultat;
    std::unique_ptr<TCopieMarquee> copie;
    std::unique_ptr<QTemporaryDir> marque;
    const QString tag = QStringLiteral("TfrmAssistRecepDAO.Executer");
    int tentative = 0;
    try {
        const ResultatSauvegarde s = SauverAvecReprises<EDBRetenter>(
            Main(), kTentatives,
            [&] {
                // Each attempt starts from nothing: the zip copy and the marked folder of the
                // previous one are released, copy first. The change messages and the cached
                // imputations are emptied as well, since they describe what an abandoned
                // transaction had read or written.
                ++tentative;
                copie.reset();
                marque.reset();
                changements_.clear();
                imputations_.clear();
                if (genre_ == grRegie) {
                    // The supplier comes first because every DAO of the set names it, then the
                    // reception, whose id the DAO rows carry.
                    const std::int64_t fournisseur = FournisseurRegisseur();
                    resultat.receptionId = InsereReception(QStringLiteral("RG"), QString(), regie_.Numero());
                    resultat.dao = InsereDAOsRegisseur(resultat.receptionId, fournisseur);
                } else {
                    resultat.receptionId = InsereReception(QStringLiteral("AO"), QString(), numero_);
                    resultat.dao = InsereDAOsComptable(resultat.receptionId);
                }
                // Optional hook, called with the attempt's number (1 for the first) after the rows
                // are inserted and before the files are marked, while the transaction is still
                // open.
                if (pendant_) pendant_(tentative);
                // The mark is set on a copy of the set, so that the work folder keeps the set as
                // received for another attempt; the flagged zip waits beside the received one.
                try {
                    // QTemporaryDir deletes its folder when it is destroyed, so the marked files
                    // disappear with `marque`, at the next attempt or on leaving the method.
                    marque = std::make_unique<QTemporaryDir>();
                    const QStringList& fichiers = genre_ == grRegie ? FichiersDAORegie() : FichiersDAOComptable();
                    for (const QString& f : fichiers)
                        file::CopyWholeFile(QDir(dossier_).filePath(f), QDir(marque->path()).filePath(f));
                    // DEJA is the column that lireLignes and lireRegie read as the
                    // already-received mark: once the flagged zip is in place, a new control of it
                    // is refused.
                    TdmTransferts::MarquerRecu(marque->path(),
                                               genre_ == grRegie ? QStringLiteral("TRDEP.DBF") : QStringLiteral("FDEPAO.DBF"),
                                               QStringLiteral("DEJA"));
                    copie = std::make_unique<TCopieMarquee>(zip_, marque->path(), fichiers);
                } catch (const std::exception& e) {
                    Main().Log('E', kPrefixe + QStringLiteral("Réception des DAO : ") + QString::fromUtf8(e.what()), tag);
                    // The cause goes to the log and the user gets a single text. Leaving the body
                    // by an exception also prevents the rows inserted above from being kept
                    // without a flagged zip.
                    throw ETransfertInvalide(QStringLiteral("Marquage du transfert impossible. "));
                }
            },
            [&](const QString& texte) { Main().Log('E', texte, tag); });
        // `copie` still belongs to this method and is only lent here. When the answer is false,
        // control falls through to the refusal below with the message filled by this call.
        if (ReceptionSauvee(Main(), s, copie.get(), zip_, tag, resultat.zipMarque, resultat.message)) {
            resultat.issue = TIssueReceptionDAO::Receptionnee;
            return resultat;
        }
    } catch (const EQorError& e) {
        resultat.message = e.Message();
    } catch (const db::DbError& e) {
        resultat.message = QString::fromUtf8(e.what());
    }
    resultat.issue = TIssueReceptionDAO::Refusee;
    // Both fields may have been filled by an attempt that was then undone, so they are cleared: a
    // refused result must not show the id of a reception that does not exist.
    resultat.receptionId = 0;
    resultat.dao = 0;
    return resultat;
}


// ---- the cash offices' sets ----

void TdmAssistRecepDAO::lireRegie() {
    regie_ = TEnteteRegie{};
    depenses_.clear();
    const QDir d(dossier_);
    const auto ouvrir = [&](const char* f) { return dbf::DbfTable::Open(d.filePath(QString::fromLatin1(f))); };
    const auto incomplet = [] {
        return ETransfertInvalide(QStringLiteral("Transfert incomplet, Consultez le journal de l'application."));
    };
    {
        auto t = ouvrir("DEPTRE.DBF");
        const auto champ = [&](const char* n) { return t->FieldIndex(QString::fromLatin1(n)); };
        const int anex = champ("ANEX"), regnum = champ("REGNUM"), ntrcb = champ("NTRCB"), sepa = champ("SEPA"),
                  regreg = champ("REGREG"), iban = champ("IBAN"), bic = champ("BIC"), rib = champ("RIB"),
                  rep = champ("REP");
        if (anex < 0 || regnum < 0 || ntrcb < 0 || t->RecordCount() == 0) throw incomplet();
        const auto texte = [&](int c) { return c < 0 || t->IsNull(0, c) ? QString() : t->AsString(0, c).trimmed(); };
        // An absent or null number reads as 0. For the régie and set numbers, that 0 is then
        // refused by the range check in controlerRegie.
        const auto entier = [&](int c) { return c < 0 || t->IsNull(0, c) ? 0 : static_cast<int>(t->AsInteger(0, c)); };
        regie_.exercice = entier(anex);
        regie_.regnum = entier(regnum);
        regie_.ntrcb = entier(ntrcb);
        regie_.sepa = texte(sepa).toUpper() == QLatin1String("O");
        // The régisseur's name keeps its inner blanks: its head goes into the supplier's name.
        regie_.regreg = regreg < 0 || t->IsNull(0, regreg) ? QString() : t->AsString(0, regreg).trimmed();
        regie_.iban = texte(iban);
        regie_.bic = texte(bic);
        regie_.rib = texte(rib);
        regie_.reprise = rep >= 0 && !t->IsNull(0, rep) && t->AsBoolean(0, rep);
    }
    // Payee names by expense number, needed only while the lines are read.
    std::map<std::int64_t, QString> payes;
    {
        auto t = ouvrir("TRDEP.DBF");
        const auto champ = [&](const char* n) { return t->FieldIndex(QString::fromLatin1(n)); };
        const int etsnum = champ("ETSNUM"), deja = champ("DEJA"), fgrsoc = champ("FGRSOC"), c543 = champ("C543"),
                  depnum = champ("DEPNUM");
        if (etsnum < 0 || deja < 0 || depnum < 0) throw incomplet();
        bool premier = true;
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            const auto texte = [&](int c) { return c < 0 || t->IsNull(r, c) ? QString() : t->AsString(r, c).trimmed(); };
            const QString etab = texte(etsnum);
            const bool marque = !t->IsNull(r, deja) && t->AsBoolean(r, deja);
            // The first live row gives the establishment, the mark and the régisseur's account;
            // the account is not looked at again on the following rows.
            if (premier) {
                regie_.etsnum = etab;
                regie_.deja = marque;
                regie_.c543 = texte(c543);
                premier = false;
            }
            // A set that says otherwise further down is refused whole.
            if (etab != Contexte().etablissementId) regie_.etsnum = etab;
            if (marque) regie_.deja = true;
            if (!t->IsNull(r, depnum)) payes[t->AsInteger(r, depnum)] = texte(fgrsoc);
        }
        // Still true when the table is empty or holds nothing but deleted records: without a payee
        // there is nothing to attach the lines to.
        if (premier) throw incomplet();
    }
    auto t = ouvrir("TRLDEP.DBF");
    const auto champ = [&](const char* n) { return t->FieldIndex(QString::fromLatin1(n)); };
    const int depnum = champ("DEPNUM"), servcode = champ("SERVCODE"), compte = champ("C4NCMPTE"),
              montant = champ("DEPMNAT"), deplib = champ("DEPLIB"), depdate = champ("DEPDATE");
    if (depnum < 0 || montant < 0) throw incomplet();
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        const auto texte = [&](int c) { return c < 0 || t->IsNull(r, c) ? QString() : t->AsString(r, c).trimmed(); };
        TDepenseRegie x;
        x.servcode = texte(servcode);
        x.compte = texte(compte);
        x.deplib = texte(deplib);
        if (!t->IsNull(r, montant)) x.montant = t->AsCurrency(r, montant);
        if (depdate >= 0 && !t->IsNull(r, depdate)) x.date = t->AsDate(r, depdate);
        // A line without an expense number is treated like one whose number is unknown. The
        // message counts the lines kept so far plus one, so deleted records are not counted: after
        // two lines read, the refused one is reported as 3.
        const auto p = t->IsNull(r, depnum) ? payes.end() : payes.find(t->AsInteger(r, depnum));
        if (p == payes.end())
            throw ETransfertInvalide(QStringLiteral("Dépense du régisseur introuvable pour la ligne %1 du transfert.")
                                         .arg(depenses_.size() + 1));
        x.fgrsoc = p->second;
        depenses_.push_back(x);
    }
}

// Gives the highest number already received from a régie. Each régie owns the numbers between its
// thousand and the next: régie 12 has 12001 to 12999, both limits being excluded. With no
// reception yet the result is 12000, so the set expected next is 12001. The base is computed on 64
// bits before it is bound.
int TdmAssistRecepDAO::DernierNumeroVavuv(int regnum) {
    const std::int64_t base = static_cast<std::int64_t>(regnum) * 1000;
    return static_cast<int>(db::ScalarInteger(
        Main().MyConnection(),
        QStringLiteral("SELECT COALESCE(MAX(NUMERO), :BASE) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND ORIGINE = "
                       "'RG' AND NUMERO > :BAS AND NUMERO < :HAUT"),
        {{QStringLiteral("BASE"), base},
         {QStringLiteral("E"), Contexte().etablissementId},
         {QStringLiteral("BAS"), base},
         {QStringLiteral("HAUT"), base + 1000}}));
}

// The cash office's counterpart of the checks in Controler, which calls it after setting genre_. A
// régie of 0 or less means that the caller names none and that the folder must settle it.
TControleDAO TdmAssistRecepDAO::controlerRegie(const QString& dossierTransfert, int regie) {
    TControleDAO c;
    const SessionContext& ctx = Contexte();
    const QString etab = PartieEtablissementTransfert(ctx.etablissementId);
    bool complet = true;
    try {
        int numeroRegie = regie;
        if (numeroRegie <= 0) {
            // Any régie's set: the régie is read from the one zip's name.
            const QString yy = AnneeCourteTransfert(ctx.anneeExercice);
            const QString tete = TypeTransfertDAORegie() + QLatin1Char('_') + etab + QStringLiteral("_R");
            const QStringList zips =
                QDir(NormaliserDossierTransfert(dossierTransfert)).entryList(QDir::Files).filter(QRegularExpression(
                    QStringLiteral("^%1(\\d+)_%2.*\\.zip$").arg(QRegularExpression::escape(tete), yy),
                    QRegularExpression::CaseInsensitiveOption));
            // The number is used only when exactly one zip fits; with none or several it stays as
            // it was given. After the head, a name that continues with "12_24" gives "12", hence
            // régie 12.
            if (zips.size() == 1)
                numeroRegie = zips.front().mid(tete.size()).section(QLatin1Char('_'), 0, 0).toInt();
        }
        zip_ = DezipTransfert(dossier_, dossierTransfert, TypeTransfertDAORegie(),
                              PartieEtablissementRegie(ctx.etablissementId, std::max(numeroRegie, 0)), ctx.anneeExercice,
                              FichiersDAORegie());
    } catch (const ETransfertIncomplet&) {
        complet = false;
    } catch (const ETransfertInvalide& e) {
        c.message = e.Message();
        return c;
    }
    if (!complet || !TdmTransferts::FichiersPresents(dossier_, FichiersDAORegie())) {
        Main().Log('W',
                   kPrefixe + QStringLiteral("Réception dépenses régisseur: DEPTRE.DBF, TRDEP.DBF ou TRLDEP.DBF ne sont pas "
                                             "présents dans le fichier de transfert."),
                   QStringLiteral("TfrmAssistRecepDAO.ControlePage"));
        c.message = QStringLiteral("Transfert incomplet, Consultez le journal de l'application.");
        return c;
    }
    try {
        // Every value readable and laid out as it should before the set says whose it is.
        AttenduJeu valeurs = AttenduJeu::DuContexte(ctx);
        valeurs.appartenance = false;
        // The coherence between the files is checked in this pass, before lireRegie joins them;
        // the second pass below repeats only the layout and value checks, this time with the
        // ownership test on.
        ControlerJeu(dossier_, jeuRegie(), valeurs, coherenceRegie());
        lireRegie();
        const TextesIdentite textes;
        // The first mismatch decides the message: establishment, then exercise, then the received
        // mark. Both establishments are compared in the form used in the zip's name.
        if (PartieEtablissementTransfert(regie_.etsnum) != etab) throw ETransfertInvalide(textes.autreEtablissement);
        if (regie_.exercice != ctx.anneeExercice) throw ETransfertInvalide(textes.autreExercice);
        if (regie_.deja) throw ETransfertInvalide(textes.dejaRecu);
        // Régie × 1000 + set number: a set number outside 1 to 999 would take another set's number.
        if (regie_.ntrcb < 1 || regie_.ntrcb > 999 || regie_.regnum < 1 || regie_.regnum > 999999)
            throw ETransfertInvalide(
                QStringLiteral("Le numéro de transfert de la régie (%1) doit être compris entre 1 et 999 : le transfert "
                               "ne peut pas être réceptionné.")
                    .arg(regie_.ntrcb));
        ControlerJeu(dossier_, jeuRegie(), AttenduJeu::DuContexte(ctx));
        // Computed only after the range check, because outside 1 to 999 the result could fall
        // among another régie's numbers.
        numero_ = regie_.Numero();
        // Complements the DEJA mark: a second, unmarked copy of a set already stored is recognised
        // by its number in the receptions.
        if (RechercheReception(QStringLiteral("RG"), numero_) != -1) throw ETransfertInvalide(textes.dejaRecu);
        // Asks for a confirmation when numbers are skipped. If 12003 is the last one received,
        // 12004 passes without a question and 12005 asks, since 12005 > 12004. A lower number that
        // was not yet received passes without a question too.
        c.confirmerPrecedent = numero_ > DernierNumeroVavuv(regie_.regnum) + 1;
    } catch (const ETransfertInvalide& e) {
        c.message = e.Message();
        c.confirmerPrecedent = false;
    } catch (const dbf::DbfError& e) {
        c.message = QString::fromUtf8(e.what());
        c.confirmerPrecedent = false;
    }
    // The SEPA setting must agree, whatever the other checks said.
    const bool sepaBase = db::ScalarString(Main().MyConnection(),
                                           QStringLiteral("SELECT COALESCE(MAX(SEPA), 'N') FROM CONSTANTES")) ==
                          QLatin1String("O");
    // Compared only when no earlier check has left a message, so the first reason for refusal is
    // the one shown. Without any row in CONSTANTES the base counts as 'N', and a single 'O' among
    // several rows is enough for 'O', because MAX takes the later letter.
    if (c.message.isEmpty() && regie_.sepa != sepaBase) {
        c.message = QStringLiteral(
            "L'information SEPA de la Comptabilité budgétaire et de la Régie ne sont pas compatibles. Revoir la saisie "
            "dans le module administration et éventuellement refaire le transfert des dépenses du régisseur.");
        c.confirmerPrecedent = false;
    }
    return c;
}

}  // namespace qor::pilvo::transfers
