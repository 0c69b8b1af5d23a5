/*
 * Receives a zip of reversal documents and turns it into reversal mandates and revenue orders.
 * Controler unpacks and checks the set and reads its records; ChargerExtourne opens a transaction
 * and matches them to suppliers, services and accounts; the user then refuses lines or changes
 * accounts; Enregistrer writes the documents, and Terminer marks the files, commits and installs
 * the marked zip. One transaction spans loading to Terminer, so services and accounts created
 * while matching disappear with it if the reception is dropped. A record, its line and its DBF row
 * share one position, the line's id being that position plus one.
 */
#include "pilvo/transfers/reversals/reversal_reception.h"

#include <QDir>
#include <QFile>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/report/report.h"
#include "pilvo/transfers/flagged_zip.h"
#include "pilvo/transfers/reversals/reversal_documents.h"

namespace qor::pilvo::reversals {

namespace {

const QString kPrefixe = QStringLiteral("PILVO : ");
// Shown when a write meets a duplicate key or a conflict, as erreurEcriture decides.
const QString kConcurrent = QStringLiteral("Un autre utilisateur est en train d'effectuer la même réception");
// Shown when the wait for the establishment's numbering row times out, before the reception's own
// row is written.
const QString kReceptionEnCours = QStringLiteral(
    "Un autre utilisateur enregistre une réception d'extournes de l'établissement.\r\nVeuillez réessayer dans un instant.");

// Gives the usage letter by which services and accounts are looked up. Any code but MD yields R,
// which is sound for lines because ChargerExtourne refuses a set holding a code other than MD or
// RC.
QString Genre(const QString& ecrcod) {
    return ecrcod == QLatin1String("MD") ? QStringLiteral("D") : QStringLiteral("R");
}

// A slip or order number of the set as an integer; null when blank. Anything else is no number.
db::Value EntierOuNul(const QString& texte) {
    const QString t = texte.trimmed();
    if (t.isEmpty()) return db::Value();
    bool ok = false;
    // toInt also fails on a number too large for an int, so an overflow is refused like text. For
    // example " 00012 " gives 12, a blank gives null and "12A" throws.
    const int n = t.toInt(&ok);
    if (!ok) throw EDBMAJImpossible(QStringLiteral("Le numéro « %1 » du fichier d'extourne n'est pas un nombre.").arg(t));
    return n;
}

}  // namespace

QString TypeTransfertExtourne() {
    return QStringLiteral("EXTOURNE");
}

// The same names bound what is extracted, what goes into the marked copy and what the destructor
// deletes, so a change here affects all three.
const QStringList& FichiersExtourne() {
    static const QStringList f = {QStringLiteral("TRPREV.DBF"), QStringLiteral("TREXTOUR.DBF")};
    return f;
}

// A line starts as A or AM depending on whether an account was found, becomes M when the user
// picks an account and R when the user refuses it. An unknown code gives an empty label.
QString LibelleEtat(const QString& etat) {
    if (etat == QLatin1String("A")) return QStringLiteral("Admis");
    if (etat == QLatin1String("AM")) return QStringLiteral("A modifier");
    if (etat == QLatin1String("M")) return QStringLiteral("Modifié");
    if (etat == QLatin1String("R")) return QStringLiteral("Non admis");
    return {};
}

namespace {

// The reversal set as general accounting lays it out: every forecast line of the set's
// establishment, its header of the year before, amounts exact to the year's decimals, texts without
// control characters, the set numbered.
const std::vector<FichierJeu>& jeuExtourne() {
    const auto C = [](const char* nom, int l, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'C', l, 0, u, {}, {}};
    };
    const auto N = [](const char* nom, int l, int d = 0, UsageChamp u = UsageChamp::Valeur) {
        return ChampJeu{QString::fromLatin1(nom), 'N', l, d, u, {}, {}};
    };
    // Static, so the layout is built once and the returned reference stays valid. DEJA is written
    // out in full because the two helpers make only character and numeric fields. It is the mark
    // MajTransfert sets on received rows.
    static const std::vector<FichierJeu> f{
        {QStringLiteral("TREXTOUR.DBF"),
         {C("ETSNUM", 8, UsageChamp::Etablissement), N("EXERCICE", 4, 0, UsageChamp::Exercice),
          N("TREXTOUR", 4, 0, UsageChamp::Numero)}},
        {QStringLiteral("TRPREV.DBF"),
         {C("ETSNUM", 8, UsageChamp::Etablissement), C("SERVCODE", 6), C("NCMPTE", 10), C("EXNCMPTE", 10),
          N("MONTANT", 20, 4, UsageChamp::Montant), C("FGRSOC", 30), C("FGNUM", 5), C("FGADR1", 40), C("FGADR2", 40),
          C("FGCDP", 5), C("FGVIL", 30), C("FGDOMI", 30), C("FGRIB", 30), C("FGSEPA", 1), C("FGBIC", 11),
          C("FGIBAN", 34), N("MODPAI", 4), C("FGCONT", 30), C("FGTEL", 20), C("FGFAX", 20), C("FGLIB", 60),
          C("ECRCOD", 2), C("TRREF", 40), C("FANUM", 5), C("BORD", 4), C("NORD", 5),
          ChampJeu{QStringLiteral("DEJA"), 'L', 1, 0, UsageChamp::Valeur, {}, {}}}}};
    return f;
}

}  // namespace

TdmAssistRecepExtourne::TdmAssistRecepExtourne(TdmMain& dm, const SessionContext& contexte)
    : TdmReceptions(dm, contexte), dossier_(dm.GetRepTransfertTemp()), fournisseurs_(dm, contexte) {}

// The transaction goes first, so a reception left uncommitted is rolled back, and the extracted
// files are then removed from the work folder.
TdmAssistRecepExtourne::~TdmAssistRecepExtourne() {
    transaction_.reset();
    TdmTransferts::SupprimeFichiers(dossier_, FichiersExtourne());
}

// Queries here run on the main module's connection, the module on which ChargerExtourne opens its
// TransactionGuard.
db::Connection& TdmAssistRecepExtourne::conn() {
    return Main().MyConnection();
}

// Logs the failed write, then always leaves by an exception. Callers rely on that: the id they
// return after their try block is reached only when the insert succeeded.
void TdmAssistRecepExtourne::erreurEcriture(const std::exception& e, const QString& prefixe, const QString& tag) {
    Main().Log('E', kPrefixe + prefixe + QString::fromUtf8(e.what()), tag);
    // The same rows written by another user receiving the same set: its key, or its lock past the wait.
    if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbConflict*>(&e))
        throw EDBMAJImpossible(kConcurrent);
    // Rethrows the exception being handled with its real type, not the base type of the parameter.
    // It therefore has to run inside a catch block; with no exception in flight the program would
    // terminate.
    throw;
}

// Reads each row of TRPREV.DBF into a record, rows already received included. None may be skipped,
// because MajTransfert later finds the row to mark from the record's position. The list is emptied
// first so that checking a second zip does not add to the first.
void TdmAssistRecepExtourne::lireEnregistrements() {
    enregistrements_.clear();
    auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("TRPREV.DBF")));
    const auto champ = [&](const char* nom) { return t->FieldIndex(QString::fromLatin1(nom)); };
    // These column indexes pair by position with the targets listed in the loop below. A field
    // added or moved in one list must be added or moved at the same place in the other, or texts
    // land in the wrong members.
    const int c[] = {champ("ETSNUM"), champ("SERVCODE"), champ("NCMPTE"), champ("EXNCMPTE"), champ("FGRSOC"),
                     champ("FGNUM"),  champ("FGADR1"),   champ("FGADR2"), champ("FGCDP"),    champ("FGVIL"),
                     champ("FGDOMI"), champ("FGRIB"),    champ("FGSEPA"), champ("FGBIC"),    champ("FGIBAN"),
                     champ("FGCONT"), champ("FGTEL"),    champ("FGFAX"),  champ("FGLIB"),    champ("ECRCOD"),
                     champ("TRREF"),  champ("FANUM"),    champ("BORD"),   champ("NORD")};
    const int montant = champ("MONTANT"), modpai = champ("MODPAI"), deja = champ("DEJA");
    for (int r = 0; r < t->RecordCount(); ++r) {
        TPrevisionnel p;
        QString* cibles[] = {&p.etsnum, &p.servcode, &p.ncmpte, &p.exncmpte, &p.fgrsoc, &p.fgnum, &p.fgadr1, &p.fgadr2,
                             &p.fgcdp,  &p.fgvil,    &p.fgdomi, &p.fgrib,    &p.fgsepa, &p.fgbic, &p.fgiban, &p.fgcont,
                             &p.fgtel,  &p.fgfax,    &p.fglib,  &p.ecrcod,   &p.trref,  &p.fanum, &p.bord,   &p.nord};
        // A negative index stands for an absent column. Absent and null values are skipped,
        // leaving the member at its default.
        for (std::size_t i = 0; i < std::size(c); ++i)
            if (c[i] >= 0 && !t->IsNull(r, c[i])) *cibles[i] = t->AsString(r, c[i]).trimmed();
        if (montant >= 0 && !t->IsNull(r, montant)) p.montant = t->AsCurrency(r, montant);
        if (modpai >= 0 && !t->IsNull(r, modpai)) p.modpai = static_cast<int>(t->AsInteger(r, modpai));
        // Without the column, or with a null in it, the record counts as not yet received.
        p.deja = deja >= 0 && !t->IsNull(r, deja) && t->AsBoolean(r, deja);
        enregistrements_.push_back(std::move(p));
    }
}

// Returns an empty string when the set is accepted, otherwise the message to show. Acceptance
// leaves the records, the year, the number and the origin of the set in the members that the later
// steps use. The checks run from the file itself to its owner, its year and its sequence, so a
// later check can rely on the earlier ones.
QString TdmAssistRecepExtourne::Controler(const QString& zip, const TQuestionsExtourne& questions) {
    if (zip.trimmed().isEmpty()) return QStringLiteral("Choisissez le fichier à réceptionner.");
    // With no callback supplied the answer is no, so a doubtful set is refused rather than
    // accepted silently.
    const auto confirmer = [&](const QString& q) { return questions.confirmer && questions.confirmer(q); };
    try {
        // Only the two files of the set are written to the work folder, whatever else the zip holds.
        TdmTransferts::DezipTransfert(dossier_, zip, FichiersExtourne());
    } catch (const std::exception&) {
        Main().Log('W',
                   kPrefixe + QStringLiteral("Réception Extourne: trprev.dbf ou trextour.dbf ne sont pas présents dans "
                                             "le fichier de transfert."),
                   QStringLiteral("TfrmAssistRecepExtourne.IsFichiersTransfertTrouves"));
        return QStringLiteral("Transfert incomplet, Consultez le journal de l'application.");
    }
    // Kept because Terminer builds the marked copy from this same zip.
    zip_ = zip;
    QString etab;
    // Every value readable and laid out as it should before the set says whose it is.
    AttenduJeu attendu = AttenduJeu::DuContexte(Contexte());
    // The owner is still unknown at this point, so this first pass leaves out the belonging check;
    // the second pass below turns it on with the values read from the header.
    attendu.appartenance = false;
    try {
        ControlerJeu(dossier_, jeuExtourne(), attendu);
    } catch (const ETransfertInvalide& e) {
        return e.Message();
    }
    try {
        auto t = dbf::DbfTable::Open(QDir(dossier_).filePath(QStringLiteral("TREXTOUR.DBF")));
        if (t->RecordCount() > 0) {
            etab = t->AsString(0, t->FieldIndex(QStringLiteral("ETSNUM"))).trimmed();
            exercice_ = static_cast<int>(t->AsInteger(0, t->FieldIndex(QStringLiteral("EXERCICE"))));
            numero_ = static_cast<int>(t->AsInteger(0, t->FieldIndex(QStringLiteral("TREXTOUR"))));
        }
        lireEnregistrements();
    } catch (const std::exception& e) {
        Main().Log('E', QStringLiteral("PILVO : Impossible de lire les fichiers TRPREV.dbf  ou TREXTOUR.dbf"),
                   QString::fromUtf8(e.what()) + QStringLiteral("(TdmAssistRecepExtourne.InfosTransfert)"));
        return QStringLiteral("Une erreur est survenue à la lecture des fichiers de transfert : consultez le journal "
                              "de l'application et transmettez ce message au centre d'assistance.");
    }
    // A set from another establishment is not refused outright: the user may confirm it.
    if (etab != Contexte().etablissementId &&
        !confirmer(QStringLiteral("Vous effectuez la réception d'un fichier de l'établissement ") + etab +
                   QStringLiteral(" différent de l'établissement courant dans lequel vous travaillez. Confirmez-vous "
                                  "cette réception ? ")))
        return QStringLiteral("Le transfert ne concerne pas cet établissement.");
    // The origin may differ from the session's establishment. It identifies the set in the
    // reception's row, the sequence check and the printed list, while the documents are written
    // under the session's establishment.
    etabOrigine_ = etab;
    // The set carries the year before the one worked in: a set of year N passes only when the
    // session is on N + 1 and that year is the current one.
    if (exercice_ + 1 != Contexte().anneeExercice || !Contexte().exerciceCourant)
        return QStringLiteral("Ce transfert ne concerne pas la période d'inventaire.");
    // Tested before the check for sets already received, since all_of is true on an empty range
    // and would give the wrong message.
    if (enregistrements_.empty()) return QStringLiteral("Le transfert est vide.");
    // Every row of the set is of the establishment and the year its header names.
    attendu.etablissement = etab;
    attendu.exercice = exercice_;
    attendu.appartenance = true;
    try {
        ControlerJeu(dossier_, jeuExtourne(), attendu);
    } catch (const ETransfertInvalide& e) {
        return e.Message();
    }
    // Refused only when no record is left to receive. A set received in part goes on, its marked
    // records being passed over later.
    if (std::all_of(enregistrements_.begin(), enregistrements_.end(), [](const TPrevisionnel& p) { return p.deja; }))
        return QStringLiteral("Le transfert est déjà réceptionné.");
    // Asks when a number was skipped. If the last one received is 3, a set numbered 5 gives 3 + 1
    // < 5 and raises the question; number 4 does not.
    if (DernierNumeroReception(QStringLiteral("EX"), etabOrigine_) + 1 < numero_ &&
        !confirmer(QStringLiteral("Le précédent transfert n'a pas été réceptionné. Confirmez-vous cette réception ? ")))
        return QStringLiteral("Réception abandonnée.");
    return {};
}

// Looks up a reference service of the session's establishment by code. The caller reads zero or
// less as not found.
int TdmAssistRecepExtourne::referenceServiceDe(const QString& code) {
    return static_cast<int>(db::ScalarInteger(conn(),
                                              QStringLiteral("SELECT SERVICE_REFERENCE_ID FROM SERVICES_REFERENCES WHERE "
                                                             "ETABLISSEMENT_ID = :E AND CODE = :C ORDER BY "
                                                             "SERVICE_REFERENCE_ID LIMIT 1"),
                                              {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("C"), code}},
                                              0));
}

// Finds the service for a record's code and usage, or a substitute, creating the substitute when
// the establishment has only its reference. The flag becomes true only when the record's own
// service was found, which tells determinerLigne whether looking among that service's imputations
// makes sense.
int TdmAssistRecepExtourne::DetermineService(const QString& code, const QString& genre, bool& trouve) {
    const QString sql = QStringLiteral(
        "SELECT S.SERVICE_ID FROM SERVICES S JOIN SERVICES_REFERENCES R ON R.SERVICE_REFERENCE_ID = "
        "S.SERVICE_REFERENCE_ID WHERE R.ETABLISSEMENT_ID = :E AND R.CODE = :C AND S.UTILISATION = :U "
        "ORDER BY S.SERVICE_ID LIMIT 1");
    const auto chercher = [&](const QString& c) {
        return static_cast<int>(db::ScalarInteger(
            conn(), sql,
            {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("C"), c}, {QStringLiteral("U"), genre}}, 0));
    };
    trouve = false;
    if (const int id = chercher(code); id > 0) {
        trouve = true;
        return id;
    }
    // The substitute is ALO, except that OPC stays OPC and that a structure of type 3 takes its
    // first service of type G. OPC must keep its code, because the choice of account and the right
    // to modify it both depend on it.
    QString repli = QStringLiteral("ALO");
    if (code == QLatin1String("OPC"))
        repli = code;
    else if (Contexte().typeStructure == 3)
        repli = db::ScalarString(conn(),
                                 QStringLiteral("SELECT CODE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :E AND "
                                                "TYPE_SERVICE = 'G' ORDER BY SERVICE_REFERENCE_ID LIMIT 1"),
                                 {{QStringLiteral("E"), Contexte().etablissementId}});
    if (const int id = chercher(repli); id > 0) return id;
    const int reference = referenceServiceDe(repli);
    // A service row needs a reference to point to, so without one the matching stops with an
    // exception instead of leaving the line without a service.
    if (reference <= 0) throw EDBMAJImpossible(QStringLiteral("Le service %1 n'existe pas dans cet exercice.").arg(repli));
    const int id = static_cast<int>(Main().GetNewId());
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (:I, :R, :U)"),
                {{QStringLiteral("I"), id}, {QStringLiteral("R"), reference}, {QStringLiteral("U"), genre}});
    } catch (const db::DbError& e) {
        erreurEcriture(e, QStringLiteral("Erreur à la création d'un Service : "), QStringLiteral("DetermineService"));
    }
    return id;
}

// Returns the establishment's account for a reference account and inserts one only if none exists.
// Several lines can therefore resolve to the same reference and share one account row.
int TdmAssistRecepExtourne::insererCompte(int compteReferenceId) {
    const int existant = static_cast<int>(
        db::ScalarInteger(conn(),
                          QStringLiteral("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E"),
                          {{QStringLiteral("R"), compteReferenceId}, {QStringLiteral("E"), Contexte().etablissementId}}, 0));
    if (existant > 0) return existant;
    const int id = static_cast<int>(Main().GetNewId());
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (:I, :R, :E)"),
                {{QStringLiteral("I"), id}, {QStringLiteral("R"), compteReferenceId}, {QStringLiteral("E"), Contexte().etablissementId}});
    } catch (const db::DbError& e) {
        erreurEcriture(e, QStringLiteral("Erreur à la création d'un compte : "), QStringLiteral("DetermineCompte"));
    }
    return id;
}

int TdmAssistRecepExtourne::CompteDeReference(int compteReferenceId) {
    return insererCompte(compteReferenceId);
}

// Looks first for an account the establishment already has under this number, whatever its usage,
// then for a reference of the right usage from which to create one. Gives -1 when both fail.
int TdmAssistRecepExtourne::DetermineCompte(const QString& numero, const QString& genre) {
    const int existant = static_cast<int>(db::ScalarInteger(
        conn(),
        QStringLiteral("SELECT C.COMPTE_ID FROM COMPTES C JOIN COMPTES_REFERENCES R ON R.COMPTE_REFERENCE_ID = "
                       "C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :E AND R.NUMERO = :N LIMIT 1"),
        {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("N"), numero}}, 0));
    if (existant > 0) return existant;
    const int reference = static_cast<int>(
        db::ScalarInteger(conn(),
                          QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES WHERE NUMERO = :N AND UTILISATION = :U"),
                          {{QStringLiteral("N"), numero}, {QStringLiteral("U"), genre}}, 0));
    return reference > 0 ? insererCompte(reference) : -1;
}

// Last resort when the record's number led to no account. OPC keeps the number and looks for a
// reference without usage; other services fall back to 671 for genre D and 771 for genre R. A
// mandate on account 6257 outside OPC thus ends on 671. Gives -1 when that reference is missing
// too.
int TdmAssistRecepExtourne::DetermineCompteNonReference(const QString& genre, const QString& service,
                                                        const QString& numero) {
    const bool opc = service == QLatin1String("OPC");
    const QString n = opc ? numero : (genre == QLatin1String("D") ? QStringLiteral("671") : QStringLiteral("771"));
    const QString sql = opc ? QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES WHERE NUMERO = :N AND "
                                             "COALESCE(UTILISATION, '') = ''")
                            : QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES WHERE NUMERO = :N AND "
                                             "UTILISATION = :U");
    db::NamedValues v{{QStringLiteral("N"), n}};
    // Bound only for the query that names it, since the OPC query has no such parameter.
    if (!opc) v.push_back({QStringLiteral("U"), genre});
    const int reference = static_cast<int>(db::ScalarInteger(conn(), sql, v, 0));
    return reference > 0 ? insererCompte(reference) : -1;
}

// Fills in a line's service, account and state from its record. The line must already have its id
// and document code, because the id leads to the record and the code gives the usage.
void TdmAssistRecepExtourne::determinerLigne(TLigneExtourne& l) {
    const QString genre = Genre(l.ecrcod);
    const TPrevisionnel& p = enregistrements_[static_cast<std::size_t>(l.id - 1)];
    bool trouve = false;
    l.serviceId = DetermineService(p.servcode, genre, trouve);
    // Read back from the database because the service may be the substitute. The last account
    // search tests this code, not the one in the file.
    l.service = db::ScalarString(conn(),
                                 QStringLiteral("SELECT R.CODE FROM SERVICES S JOIN SERVICES_REFERENCES R ON "
                                                "R.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE S.SERVICE_ID = :S"),
                                 {{QStringLiteral("S"), l.serviceId}});
    int compte = -1;
    // An account already budgeted on the record's own service is preferred. With a substitute
    // service this search is skipped and the general ones below decide.
    if (trouve)
        compte = static_cast<int>(db::ScalarInteger(
            conn(),
            QStringLiteral("SELECT C.COMPTE_ID FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN "
                           "COMPTES_REFERENCES R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE I.SERVICE_ID = :S "
                           "AND R.NUMERO = :N AND (COALESCE(R.UTILISATION, '') = '' OR R.UTILISATION = :U) LIMIT 1"),
            {{QStringLiteral("S"), l.serviceId}, {QStringLiteral("N"), p.ncmpte}, {QStringLiteral("U"), genre}}, 0));
    // The searches go from the most specific to the most general, and each runs only if those
    // before it found nothing.
    if (compte <= 0) compte = DetermineCompte(p.ncmpte, genre);
    if (compte <= 0) compte = DetermineCompteNonReference(genre, l.service, p.ncmpte);
    if (compte > 0) {
        l.compteId = compte;
        l.compte = db::ScalarString(conn(),
                                    QStringLiteral("SELECT R.NUMERO FROM COMPTES C JOIN COMPTES_REFERENCES R ON "
                                                   "R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE C.COMPTE_ID = :C"),
                                    {{QStringLiteral("C"), compte}});
        l.etat = QStringLiteral("A");
    } else {
        // No account was found: the line keeps the file's number for display, and its AM state
        // makes PeutContinuer answer false until the line is changed or refused.
        l.compteId = -1;
        l.compte = p.ncmpte;
        l.etat = QStringLiteral("AM");
    }
    l.compteRec = l.compte;
    // The state to which BasculerRefus returns when a refusal is undone.
    l.etatOld = l.etat;
    l.etatLib = LibelleEtat(l.etat);
}

// Matches the records and builds the lines, leaving the transaction open on success for the steps
// that follow. Returns false with a message for a refusal. Each failure path drops the transaction
// and the lines, so no half-loaded list remains.
bool TdmAssistRecepExtourne::ChargerExtourne() {
    message_.clear();
    // Ends the previous transaction before a new one starts. Assigning the new guard alone would
    // construct it while the old one still existed.
    transaction_.reset();
    lignes_.clear();
    try {
        transaction_ = std::make_unique<TransactionGuard>(Main());
        // The budget structure the documents go to: refused before anything is written without it.
        const auto id = [&](const char* table, const char* colonne, const char* code) {
            return static_cast<int>(db::ScalarInteger(
                conn(),
                QStringLiteral("SELECT %1 FROM %2 WHERE ETABLISSEMENT_ID = :E AND CODE = :C")
                    .arg(QString::fromLatin1(colonne), QString::fromLatin1(table)),
                {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("C"), QString::fromLatin1(code)}}, 0));
        };
        domaine_ = id("DOMAINES", "DOMAINE_ID", "OP-N-1");
        activiteCap_ = id("ACTIVITES", "ACTIVITE_ID", "0CAP-");
        activitePar_ = id("ACTIVITES", "ACTIVITE_ID", "0PAR-");
        const std::pair<int, const char*> structure[] = {
            {domaine_, "le domaine \"OP-N-1\""}, {activiteCap_, "l'activité \"0CAP-\""}, {activitePar_, "l'activité \"0PAR-\""}};
        for (const auto& [valeur, nom] : structure)
            if (valeur <= 0) {
                message_ = QStringLiteral("Réception de l'extourne impossible : %1 n'existe pas dans cet exercice.")
                               .arg(QString::fromUtf8(nom));
                transaction_.reset();
                return false;
            }
        // Called before the loop, which matches each mandate's supplier through this object.
        fournisseurs_.ChargerFournisseurs();
        for (std::size_t i = 0; i < enregistrements_.size(); ++i) {
            const TPrevisionnel& p = enregistrements_[i];
            // Tested before the received mark is looked at, so a single wrong code refuses the
            // whole set even when it sits on a record already received.
            if (p.ecrcod != QLatin1String("MD") && p.ecrcod != QLatin1String("RC")) {
                message_ = QStringLiteral("Le fichier contient des lignes ou le type d'extourne n'est pas renseigné : MD "
                                          "ou RC !");
                transaction_.reset();
                lignes_.clear();
                return false;
            }
            TLigneExtourne l;
            l.ecrcod = p.ecrcod;
            l.ecrcodLib = p.ecrcod == QLatin1String("MD") ? QStringLiteral("Mandat") : QStringLiteral("Recette");
            l.raisonSociale = p.fgrsoc;
            l.montant = p.montant;
            l.deja = p.deja;
            // Ids start at 1, so the record and the DBF row are found at id - 1.
            l.id = static_cast<int>(i) + 1;
            l.serviceRec = p.servcode;
            // A record already received is neither matched nor proposed: it is not shown.
            if (!p.deja) {
                // Only mandates are matched to a supplier. A revenue order stores its debtor as
                // the plain name from the file.
                if (p.ecrcod == QLatin1String("MD")) {
                    TFournisseurRecu r{p.fgrsoc, p.fgrib, p.fgiban, p.fgbic,  p.fgsepa, p.fgtel, p.fgfax,
                                       p.fgvil,  p.fgcdp, p.fgadr2, p.fgadr1, p.fgdomi, p.fgcont, p.fglib,
                                       p.modpai};
                    l.fournisseurId = fournisseurs_.DetermineFournisseur(r, l.raisonSociale);
                }
                determinerLigne(l);
            }
            // Lines of received records are added too. ReceptionExtourne pairs lines and records
            // by index, and leaving some out would shift the rest.
            lignes_.push_back(std::move(l));
        }
        return true;
    } catch (const EQorError& e) {
        message_ = e.Message();
        transaction_.reset();
        lignes_.clear();
        return false;
    } catch (...) {
        // Other exceptions get the same cleanup and then go on to the caller, with no message set
        // here.
        transaction_.reset();
        lignes_.clear();
        throw;
    }
}

// The pointers refer into the line vector, so they become invalid once ChargerExtourne or
// Recharger rebuilds it.
std::vector<const TLigneExtourne*> TdmAssistRecepExtourne::Lignes() const {
    std::vector<const TLigneExtourne*> v;
    for (const auto& l : lignes_)
        if (!l.deja) v.push_back(&l);
    return v;
}

// Gives null for an unknown id and also for a record already received, so callers cannot change a
// hidden line.
TLigneExtourne* TdmAssistRecepExtourne::Ligne(int id) {
    for (auto& l : lignes_)
        if (l.id == id && !l.deja) return &l;
    return nullptr;
}

// Refuses a line or undoes the refusal. A line in AM goes to R and back to AM, so undoing a
// refusal does not admit a line that still lacks an account.
void TdmAssistRecepExtourne::BasculerRefus(int id) {
    TLigneExtourne* l = Ligne(id);
    if (!l) return;
    l->etat = l->etat == QLatin1String("R") ? l->etatOld : QStringLiteral("R");
    l->etatLib = LibelleEtat(l->etat);
}

// Only an OPC line that lacks an account, or whose account the user already changed, may be
// modified. A refused line has to be restored first, because its state is then R.
bool TdmAssistRecepExtourne::ModificationComptePossible(int id) const {
    for (const auto& l : lignes_)
        if (l.id == id && !l.deja)
            return l.service == QLatin1String("OPC") && (l.etat == QLatin1String("M") || l.etat == QLatin1String("AM"));
    return false;
}

// Does nothing when the line may not be modified. Otherwise the chosen number must exist among the
// reference accounts, and the establishment's account is created if needed within the open
// transaction.
void TdmAssistRecepExtourne::ModifierCompte(int id, const QString& numero) {
    if (!ModificationComptePossible(id)) return;
    const int reference = static_cast<int>(db::ScalarInteger(
        conn(), QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES WHERE NUMERO = :N ORDER BY COMPTE_REFERENCE_ID LIMIT 1"),
        {{QStringLiteral("N"), numero}}, 0));
    if (reference <= 0) throw EDBMAJImpossible(QStringLiteral("Vous devez sélectionner un compte avant de valider."));
    // Cannot be null here: the test at the top found a line with this id that is not yet received.
    TLigneExtourne* l = Ligne(id);
    l->compteId = insererCompte(reference);
    l->compte = numero;
    // Both states are set so that refusing the line and then restoring it brings back M and not
    // the earlier AM.
    l->etat = l->etatOld = QStringLiteral("M");
    l->etatLib = LibelleEtat(l->etat);
}

// Proposes the reference accounts that share the first character of the given number: 6257 lists
// the accounts starting with 6. Each pair holds the number and a display text made of number and
// label.
std::vector<std::pair<QString, QString>> TdmAssistRecepExtourne::ComptesProposes(const QString& debut) {
    std::vector<std::pair<QString, QString>> v;
    auto q = db::OpenStatement(conn(),
                               QStringLiteral("SELECT NUMERO, LIBELLE FROM COMPTES_REFERENCES WHERE NUMERO LIKE CONCAT(:D, "
                                              "'%') ORDER BY NUMERO"),
                               {{QStringLiteral("D"), debut.left(1)}});
    for (q->First(); !q->Eof(); q->Next())
        v.emplace_back(q->Fields(0).AsString(), q->Fields(0).AsString() + QStringLiteral(" - ") + q->Fields(1).AsString());
    return v;
}

// A refused line does not block, its state being R, so the user can either choose an account or
// refuse the line. With no pending line the answer is true.
bool TdmAssistRecepExtourne::PeutContinuer() const {
    for (const auto& l : lignes_)
        if (!l.deja && l.etat == QLatin1String("AM")) return false;
    return true;
}

// Finds or creates the budget line made of service, account, domain and activity. The domain and
// activity ids come from ChargerExtourne, which refuses the set if one of them is missing, so it
// must have succeeded first.
int TdmAssistRecepExtourne::DetermineImputation(int serviceId, int compteId, const QString& genre) {
    const int activite = genre == QLatin1String("D") ? activiteCap_ : activitePar_;
    const db::NamedValues v{{QStringLiteral("S"), serviceId},
                            {QStringLiteral("C"), compteId},
                            {QStringLiteral("D"), domaine_},
                            {QStringLiteral("A"), activite}};
    const int existant = static_cast<int>(db::ScalarInteger(
        conn(),
        QStringLiteral("SELECT IMPUTATION_ID FROM IMPUTATIONS WHERE SERVICE_ID = :S AND COMPTE_ID = :C AND DOMAINE_ID = :D "
                       "AND ACTIVITE_ID = :A ORDER BY IMPUTATION_ID LIMIT 1"),
        v, 0));
    if (existant > 0) return existant;
    const int id = static_cast<int>(Main().GetNewId());
    // The insert takes the values of the search plus the new id, which keeps the row created
    // identical to the one looked for.
    db::NamedValues w = v;
    w.push_back({QStringLiteral("I"), id});
    try {
        db::Run(conn(),
                QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, DOMAINE_ID, ACTIVITE_ID, VALIDE) "
                               "VALUES (:I, :S, :C, :D, :A, 'O')"),
                w);
    } catch (const db::DbError& e) {
        erreurEcriture(e, QStringLiteral("Erreur à la création d'une imputation : "), QStringLiteral("DetermineImputation"));
    }
    return id;
}

// The addition is done by the database on the stored amount, so records sharing a budget line
// accumulate: 100 and then 50 raise it by 150. It also sets VALIDE to O on a line that existed
// before.
void TdmAssistRecepExtourne::MAJImputation(int imputationId, Currency montant) {
    try {
        db::Run(conn(),
                QStringLiteral("UPDATE IMPUTATIONS SET VALIDE = 'O', BUDGETISE_EXTOURNE = BUDGETISE_EXTOURNE + :M WHERE "
                               "IMPUTATION_ID = :I"),
                {{QStringLiteral("M"), montant}, {QStringLiteral("I"), imputationId}});
    } catch (const db::DbError& e) {
        erreurEcriture(e, QStringLiteral("Erreur à la Mise à jour d'une imputation : "), QStringLiteral("MAJImputation"));
    }
}

// Next document number for the establishment in the given table: 42 after a highest number of 41,
// and 1 when there is none. The reception row supplies the establishment used in the filter.
int TdmAssistRecepExtourne::nouveauNumero(const char* table) {
    // A locking read: under the establishment's lock (ReceptionExtourne), it sees the numbers another
    // reception committed while this one waited, which the reception's older snapshot does not.
    return static_cast<int>(db::ScalarInteger(
               conn(),
               QStringLiteral("SELECT COALESCE(MAX(X.NUMERO), 0) FROM %1 X JOIN RECEPTIONS R ON R.RECEPTION_ID = "
                              "X.RECEPTION_ID WHERE R.ETABLISSEMENT_ID = :E LOCK IN SHARE MODE")
                   .arg(QString::fromLatin1(table)),
               {{QStringLiteral("E"), Contexte().etablissementId}}, 0)) +
           1;
}

void TdmAssistRecepExtourne::verrouillerEtablissement() {
    // The reversal documents are numbered under the lock of the establishment's numbering row (made
    // by its first reception, the write locking it either way): two receptions of the establishment
    // at once queue for it, the second numbering after the first's documents. Taken before the
    // reception's own row is written, so that the first, reading the receptions, never waits for the
    // second's.
    db::Run(conn(), QStringLiteral("INSERT INTO NUMEROTATION_EXTOURNES (ETABLISSEMENT_ID) VALUES (:E) "
                                   "ON DUPLICATE KEY UPDATE ETABLISSEMENT_ID = ETABLISSEMENT_ID"),
            {{QStringLiteral("E"), Contexte().etablissementId}});
}

// Writes a document for each record neither received nor refused, and adds its amount to its
// budget line. Failures leave as exceptions, so the returned 1 tells nothing more. It does not
// commit.
int TdmAssistRecepExtourne::ReceptionExtourne(std::int64_t receptionId) {
    aMarquer_.clear();
    choix_.clear();
    // The numbers read next depend on this lock. Enregistrer has already taken it, and asking
    // again for a row lock held by the same transaction does not wait.
    verrouillerEtablissement();
    // Mandates and revenue orders are numbered separately. Each start is read once and then
    // counted up in memory, which is valid because the lock keeps other receptions of the
    // establishment from numbering meanwhile.
    int numeroMandat = nouveauNumero("MANDATS_EXTOURNES");
    int numeroRecette = nouveauNumero("RECETTES_EXTOURNES");
    for (std::size_t i = 0; i < enregistrements_.size(); ++i) {
        const TPrevisionnel& p = enregistrements_[i];
        if (p.deja) continue;
        // The record's own line, paired by position: lines already received never shift the pairing.
        TLigneExtourne& l = lignes_[i];
        // Recorded for refused lines as well, so that RestaurerChoix can put the refusal back
        // after a failure.
        choix_[l.id] = {l.etat, l.compte};
        // Leaves before a number is used, so refusals make no gap: starting at 42, three mandates
        // with the second refused take 42 and 43.
        if (l.etat == QLatin1String("R")) continue;
        // Lists the rows MajTransfert will mark; refused ones are absent and stay receivable.
        aMarquer_.push_back(l.id);
        const QString genre = Genre(l.ecrcod);
        const int imputation = DetermineImputation(l.serviceId, l.compteId, genre);
        MAJImputation(imputation, p.montant);
        const std::int64_t id = Main().GetNewId();
        try {
            if (l.ecrcod == QLatin1String("MD")) {
                db::Run(conn(),
                        QStringLiteral("INSERT INTO MANDATS_EXTOURNES (MANDAT_EXTOURNE_ID, ETABLISSEMENT_ID, RECEPTION_ID, "
                                       "FOURNISSEUR_ID, COMPTE_ID, IMPUTATION_ID, NUMERO, MONTANT, REFERENCE, SERVCODE, "
                                       "COMPTE, COMPTE_CAP, NO_MANDAT, NO_BORDEREAU, NO_LIQUIDATION, MONTANT_REALISE) VALUES "
                                       "(:ID, :E, :R, :F, :C, :I, :N, :M, :REF, :S, :CP, :CAP, :NM, :NB, :NL, 0)"),
                        {{QStringLiteral("ID"), id},
                         {QStringLiteral("E"), Contexte().etablissementId},
                         {QStringLiteral("R"), receptionId},
                         {QStringLiteral("F"), l.fournisseurId > 0 ? db::Value(static_cast<long long>(l.fournisseurId)) : db::Value()},
                         {QStringLiteral("C"), l.compteId},
                         {QStringLiteral("I"), imputation},
                         {QStringLiteral("N"), numeroMandat++},
                         {QStringLiteral("M"), p.montant},
                         {QStringLiteral("REF"), p.trref},
                         {QStringLiteral("S"), l.serviceRec},
                         {QStringLiteral("CP"), l.compte},
                         {QStringLiteral("CAP"), p.exncmpte},
                         {QStringLiteral("NM"), EntierOuNul(p.nord)},
                         {QStringLiteral("NB"), EntierOuNul(p.bord)},
                         {QStringLiteral("NL"), EntierOuNul(p.fanum)}});
                // Such a mandate has just been stored with a null supplier. Its link to the
                // provisional supplier id is handed over here, and Terminer calls MAJFourMandat
                // before it commits.
                if (l.fournisseurId <= 0) fournisseurs_.AttribuerMandat(l.fournisseurId, id);
            } else {
                // The debtor's name goes into the row itself, so no supplier link has to be made
                // afterwards.
                db::Run(conn(),
                        QStringLiteral("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, RECEPTION_ID, "
                                       "COMPTE_ID, IMPUTATION_ID, NUMERO, MONTANT, DEBITEUR, REFERENCE, SERVCODE, COMPTE, "
                                       "COMPTE_PAR, NO_ORDRE, NO_BORDEREAU, MONTANT_REALISE) VALUES (:ID, :E, :R, :C, :I, :N, "
                                       ":M, :D, :REF, :S, :CP, :PAR, :NO, :NB, 0)"),
                        {{QStringLiteral("ID"), id},
                         {QStringLiteral("E"), Contexte().etablissementId},
                         {QStringLiteral("R"), receptionId},
                         {QStringLiteral("C"), l.compteId},
                         {QStringLiteral("I"), imputation},
                         {QStringLiteral("N"), numeroRecette++},
                         {QStringLiteral("M"), p.montant},
                         {QStringLiteral("D"), p.fgrsoc},
                         {QStringLiteral("REF"), p.trref},
                         {QStringLiteral("S"), l.serviceRec},
                         {QStringLiteral("CP"), l.compte},
                         {QStringLiteral("PAR"), p.exncmpte},
                         {QStringLiteral("NO"), EntierOuNul(p.nord)},
                         {QStringLiteral("NB"), EntierOuNul(p.bord)}});
            }
        } catch (const db::DbError& e) {
            erreurEcriture(e,
                           l.ecrcod == QLatin1String("MD") ? QStringLiteral("Erreur à la création d'un mandat d'extourne: ")
                                                           : QStringLiteral("Erreur à la création d'un ordre de recette "
                                                                            "d'extourne: "),
                           l.ecrcod == QLatin1String("MD") ? QStringLiteral("InsereMandatExtourne")
                                                           : QStringLiteral("InsereRecetteExtourne"));
        }
    }
    return 1;
}

// Records the reception and its documents in the transaction opened by ChargerExtourne, without
// committing: Terminer does that. On failure the transaction is gone, and Recharger has to rebuild
// the lines before another attempt.
void TdmAssistRecepExtourne::Enregistrer() {
    if (!transaction_) throw EDBMAJImpossible(QStringLiteral("La réception n'est pas chargée."));
    // The user's choices, kept for the list loaded again should the recording fail.
    for (const auto& l : lignes_)
        if (!l.deja) choix_[l.id] = {l.etat, l.compte};
    try {
        // The inner block turns only a timeout on the numbering row into the message asking to try
        // again. Errors from the later writes pass through the outer handler unchanged.
        try {
            verrouillerEtablissement();
        } catch (const db::DbLockTimeout&) {
            // Another workstation is recording a reception of this establishment and holds its
            // numbering row: this one is no fault of the file, and can be recorded once it is done.
            throw EConcurrence(kReceptionEnCours);
        }
        // The row comes before the documents because they carry its id, and after the lock so that
        // receptions queue in the right order.
        receptionId_ = InsereReception(QStringLiteral("EX"), etabOrigine_, numero_);
        ReceptionExtourne(receptionId_);
    } catch (...) {
        // Nothing of a failed recording survives; the list is loaded again to go on.
        transaction_.reset();
        // Zero means nothing is recorded, and Terminer refuses to run in that state.
        receptionId_ = 0;
        throw;
    }
}

// Rebuilds the list after a failed recording. The matching has to be redone, because services and
// accounts created in the lost transaction no longer exist and the old ids would point to nothing.
// Gives false when loading refuses the set.
bool TdmAssistRecepExtourne::Recharger() {
    const auto choix = choix_;
    transaction_.reset();
    if (!ChargerExtourne()) return false;
    choix_ = choix;
    RestaurerChoix();
    return true;
}

// Puts the user's choices back on freshly matched lines, found again by id, which is stable
// because it is the record's position. Only R and M are restored, since A and AM come from the new
// matching.
void TdmAssistRecepExtourne::RestaurerChoix() {
    for (auto& l : lignes_) {
        if (l.deja) continue;
        auto it = choix_.find(l.id);
        if (it == choix_.end()) continue;
        const auto& [etat, compte] = it->second;
        if (etat != QLatin1String("R") && etat != QLatin1String("M")) continue;
        l.etat = etat;
        l.etatLib = LibelleEtat(etat);
        if (etat == QLatin1String("M")) {
            const int reference = static_cast<int>(db::ScalarInteger(
                conn(),
                QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES WHERE NUMERO = :N ORDER BY "
                               "COMPTE_REFERENCE_ID LIMIT 1"),
                {{QStringLiteral("N"), compte}}, 0));
            if (reference > 0) {
                l.compte = compte;
                // The account is looked up or created again, because the row made for the first
                // choice may have gone with the rollback.
                l.compteId = insererCompte(reference);
                // Keeps M as the state to return to if the line is refused and then restored.
                l.etatOld = etat;
            }
        }
    }
}

// Marks the received rows in the extracted TRPREV.DBF. The user's zip is not touched here;
// Terminer installs the marked copy after the commit.
void TdmAssistRecepExtourne::MajTransfert() {
    // Only the admitted records, by their position: a refused record of the same document stays
    // receivable elsewhere.
    try {
        const QString chemin = QDir(dossier_).filePath(QStringLiteral("TRPREV.DBF"));
        auto t = dbf::DbfTable::Open(chemin);
        const int deja = t->FieldIndex(QStringLiteral("DEJA"));
        for (int id : aMarquer_) t->SetBoolean(id - 1, deja, true);
        t->Save(chemin);
    } catch (const std::exception& e) {
        Main().Log('E',
                   kPrefixe + QStringLiteral("Erreur à lors de la Mise à jour des fichiers réceptionnés ") +
                       QString::fromUtf8(e.what()),
                   QStringLiteral("TdmAssistRecepExtourne.MajTransfert"));
        throw EDBMAJImpossible(QStringLiteral("Impossible de marquer les enregistrements réceptionnés"));
    }
}

// Completes a recorded reception. What can fail is done before the commit, while a rollback can
// still undo the documents. An empty result means that the zip was marked too; otherwise the text
// warns that the reception is committed but its zip is not marked.
QString TdmAssistRecepExtourne::Terminer() {
    if (!transaction_ || receptionId_ == 0) throw EDBMAJImpossible(QStringLiteral("La réception n'est pas enregistrée."));
    try {
        MajTransfert();
        fournisseurs_.MAJFourMandat();
        // Built after MajTransfert, so that the work files it is given already carry the marks.
        TCopieMarquee copie(zip_, dossier_, FichiersExtourne());
        // An optional step run just before the commit. An exception from it rolls the reception
        // back like any other failure here.
        if (avantValidation_) avantValidation_();
        transaction_->Commit();
        transaction_.reset();
        Main().Log('I',
                   QStringLiteral("PILVO : La prise en charge des mandats et ordres de recettes d'extourne a été "
                                  "correctement effectuée"),
                   QStringLiteral("TfrmAssistRecepExtourne.Executer"));
        // Installed only after the commit, so the zip is not marked as received for documents that
        // were then rolled back. A failure at this point can no longer undo the reception, hence a
        // warning and not an exception.
        if (copie.Installer()) return QString();
        const QString avertissement = transfers::TexteZipNonMarque(zip_);
        Main().Log('W', kPrefixe + QStringLiteral("Zip du transfert impossible : ") + avertissement,
                   QStringLiteral("TfrmAssistRecepExtourne.Executer"));
        return avertissement;
    } catch (...) {
        // Does nothing if the commit has already gone through, the guard having been released
        // right after it.
        transaction_.reset();
        throw;
    }
}

// Prints the documents of the set last checked. Supplier names come through a callback that
// captures this object, so the callback must not be called after the object is destroyed.
std::vector<std::unique_ptr<report::Report>> TdmAssistRecepExtourne::EditerListe() {
    return DocumentsExtourne(Main(), Contexte(), numero_, etabOrigine_,
                             [this](std::int64_t mandat) { return fournisseurs_.RaisonSocialeMandat(mandat); });
}

// Takes the number and the origin from the caller instead of the set last checked, so a given
// reception can be printed by its own keys.
std::vector<std::unique_ptr<report::Report>> TdmAssistRecepExtourne::EditerListe(int numero,
                                                                                const QString& etabOrigine) {
    return DocumentsExtourne(Main(), Contexte(), numero, etabOrigine,
                             [this](std::int64_t mandat) { return fournisseurs_.RaisonSocialeMandat(mandat); });
}

// Rolls back what was matched or recorded but not committed. The lines stay in memory, but
// Enregistrer refuses to run until ChargerExtourne has opened a new transaction.
void TdmAssistRecepExtourne::Abandonner() {
    transaction_.reset();
    receptionId_ = 0;
}

}  // namespace qor::pilvo::reversals
