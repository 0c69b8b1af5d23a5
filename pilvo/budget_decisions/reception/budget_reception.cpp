/*
 * Receives a prepared budget, a zip archive of dBase files, into the accounting database.
 * CtrlReceptAutorise picks and unpacks the archive, checks it against the session and sets the
 * state that Receptionner relies on, so it must run first and succeed. Receptionner then writes in
 * one transaction, in order of dependence: establishment, reference lists, budget lines, catering,
 * jobs, and last the mark of a provisional or executory budget. A first reception rebuilds the
 * lists, a later executory one updates them. CreerLettre and CreerEtatBudget make the prints, the
 * second from the unpacked files, which must still be in the working folder.
 */
#include "pilvo/budget_decisions/reception/budget_reception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>

#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/transfers.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "framework/tools.h"
#include "pilvo/budget_decisions/decision_edition.h"
#include "platform/dbf/dbf_files.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::budget_reception {

namespace {

// Wraps an identifier as a query parameter. The explicit cast settles the type, as std::int64_t is
// long on some platforms and long long on others.
db::Value cle(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The place given to the log for the refusals of the check; the run logs under a tag of its own.
const QString kTag = QStringLiteral("TfrmAssistRecepPrepaBud.CtrlReceptAutorise");

// Stores a blank optional text as null, so that queries see it as absent and not as an empty
// value.
db::Value texteOuNull(const QString& t) { return t.isEmpty() ? db::Value() : db::Value(t); }

// Each budget line of the preparation once (service, domain, activity, account), with one credit: a
// second row would leave the line the last credit read. Each service once, by code and by code and
// use, as the base compares them (letter case aside). Only the files the archive holds are named.
CoherenceJeu coherencePrepaBud(const std::vector<FichierJeu>& presents) {
    const QStringList ligne{QStringLiteral("SERVNUM"), QStringLiteral("DOMNUM"), QStringLiteral("ACTINUM"),
                            QStringLiteral("NCMPTE")};
    const std::vector<UniciteJeu> cles{{QStringLiteral("FBREC.DBF"), ligne},
                                       {QStringLiteral("FBDEP.DBF"), ligne},
                                       {QStringLiteral("PC_SERV.DBF"), {QStringLiteral("SERVCODE")}, {}, {}, true},
                                       {QStringLiteral("FBSERV.DBF"), {QStringLiteral("SERVNUM"), QStringLiteral("SERVDR")}, {}, {}, true}};
    CoherenceJeu c;
    for (const UniciteJeu& u : cles)
        for (const FichierJeu& f : presents)
            if (f.nom == u.fichier) c.uniques.push_back(u);
    return c;
}

}  // namespace

// Builds the exact file name looked for in the chosen folder. mid(2, 2) keeps the last two digits
// of a four-digit year: establishment X1, 2024 and executory give Dravo_X1_Ex24_Exec.zip, and the
// provisional archive ends in _Prov.zip.
QString NomArchive(const QString& etablissement, int annee, bool executoire) {
    return QStringLiteral("Dravo_") + etablissement + QStringLiteral("_Ex") + QString::number(annee).mid(2, 2) +
           (executoire ? QStringLiteral("_Exec.zip") : QStringLiteral("_Prov.zip"));
}

// The table files of an archive. CtrlReceptAutorise checks those that are present, and
// FichiersExtraits builds on this list, so a file added to the exchange must be entered here to be
// unpacked, checked and cleared. The static list is built at the first call and handed out by
// reference.
const QStringList& FichiersPrepaBud() {
    static const QStringList f{
        QStringLiteral("PLAN.DBF"),       QStringLiteral("PLANC.DBF"),      QStringLiteral("PC_SERV.DBF"),
        QStringLiteral("PC_DOMAINE.DBF"), QStringLiteral("PC_ACTIVITE.DBF"), QStringLiteral("FBSERV.DBF"),
        QStringLiteral("FBREC.DBF"),      QStringLiteral("FBDEP.DBF"),      QStringLiteral("ETABLISSEMENTS.DBF"),
        QStringLiteral("BUD_ANNEXES.DBF"), QStringLiteral("PREPBUD.DBF"),   QStringLiteral("RUBRIQUE.DBF"),
        QStringLiteral("PREVISION.DBF"),  QStringLiteral("PROCEDURES.DBF"), QStringLiteral("FONCTIONS.DBF"),
        QStringLiteral("CATEGORIES.DBF"), QStringLiteral("EMP_FONC.DBF"),   QStringLiteral("EMP_EMP.DBF"),
        QStringLiteral("EMPLOIS.DBF"),    QStringLiteral("SRH.DBF"),        QStringLiteral("SRH_CF.DBF"),
        QStringLiteral("SRH_REC.DBF"),    QStringLiteral("SRH_RCF.DBF"),    QStringLiteral("SRH_DEP.DBF"),
        QStringLiteral("SRH_IMPD.DBF"),   QStringLiteral("SRH_IMPC.DBF")};
    return f;
}

// Serves both as the filter of the extraction and as the list of what SupprimerFichiers removes,
// so what one unpacks the other can clear.
const QStringList& FichiersExtraits() {
    // The job observations are the one memo the archive carries: its memo file comes with it.
    static const QStringList f = FichiersPrepaBud() + QStringList{QStringLiteral("EMP_EMP.DBT")};
    return f;
}

// Reads one field as trimmed text. A column that is missing throws a refusal naming it and its
// file, while a null value gives an empty text, so callers treat null and blank alike. The column
// is looked up by name at each call, and its position in the file does not matter.
QString Texte(const dbf::DbfTable& t, int record, const QString& champ) {
    const int i = t.FieldIndex(champ);
    if (i < 0)
        throw ERefusReception(QStringLiteral("Le champ %1 manque dans le fichier %2.")
                                  .arg(champ, QFileInfo(t.Path()).fileName()));
    return t.IsNull(record, i) ? QString() : t.AsString(record, i).trimmed();
}

namespace {

// The counterpart of Texte for amounts: a missing column throws, and a null value gives a default
// Currency that the callers add and store like any other amount.
Currency montant(const dbf::DbfTable& t, int record, const QString& champ) {
    const int i = t.FieldIndex(champ);
    if (i < 0)
        throw ERefusReception(QStringLiteral("Le champ %1 manque dans le fichier %2.")
                                  .arg(champ, QFileInfo(t.Path()).fileName()));
    return t.IsNull(record, i) ? Currency() : t.AsCurrency(record, i);
}

}  // namespace

TdmAssistRecepPrepaBud::TdmAssistRecepPrepaBud(TdmMain& dm, const SessionContext& session, const QString& dossierTravail)
    : dm_(dm), session_(session), travail_(dossierTravail) {
    // The shifts turn mebibytes into bytes: 64 << 20 allows 64 MiB for one file, and 256 << 20
    // allows 256 MiB for the whole archive. Decompresser hands these limits to the extraction, so
    // an archive that grows beyond them must have them raised here.
    limites.maxEntrySize = qint64(64) << 20;
    limites.maxTotalSize = qint64(256) << 20;
}

TdmAssistRecepPrepaBud::~TdmAssistRecepPrepaBud() = default;

// Opens a file of the working folder whatever the letter case of its name on disk. Absence throws,
// so a caller that can do without the file has to ask present first, as the catering and job steps
// do.
std::unique_ptr<dbf::DbfTable> TdmAssistRecepPrepaBud::ouvrir(const QString& fichier) const {
    const QString chemin = dbf::FindFileNoCase(travail_, fichier);
    if (chemin.isEmpty())
        throw ERefusReception(QStringLiteral("Le fichier %1 manque dans le transfert de préparation budgétaire.").arg(fichier));
    return dbf::DbfTable::Open(chemin);
}

bool TdmAssistRecepPrepaBud::present(const QString& fichier) const {
    return !dbf::FindFileNoCase(travail_, fichier).isEmpty();
}

// The message is shown before the log is tried, so a database that fails does not keep the user
// from reading it. A standard exception from the log stops here, which matters to Decompresser and
// CtrlReceptAutorise: they call this method from their own catch blocks, where a new exception
// would escape to their callers.
void TdmAssistRecepPrepaBud::refuser(const QString& message, const QString& log) {
    MessageDlgQOR(message, mtInformation, mbOKOnly, 0);
    try {
        dm_.Log('I', QStringLiteral("PILVO : ") + log, kTag);
    } catch (const std::exception&) {
        // the refusal stands without its log line
    }
}

// Leaves a line in the log without a message box and without touching the state of the check. A
// log that fails is passed over, as in refuser.
void TdmAssistRecepPrepaBud::NomenclatureRefusee() {
    try {
        dm_.Log('I',
                QStringLiteral("PILVO : Le type d'installation de préparation est incompatible avec celui de comptabilité "
                               "budgétaire"),
                QStringLiteral("TfrmAssistRecepPrepaBud.btNextClick"));
    } catch (const std::exception&) {
        // the answer stands without its log line
    }
}

// Clears the known files from the working folder and leaves anything else there alone. Names are
// matched without letter case, and the result of the removal is not looked at, so a file that is
// locked stays without an error.
void TdmAssistRecepPrepaBud::SupprimerFichiers() {
    QDir d(travail_);
    for (const QString& f : FichiersExtraits()) {
        const QString chemin = dbf::FindFileNoCase(travail_, f);
        if (!chemin.isEmpty()) QFile::remove(chemin);
    }
    Q_UNUSED(d);
}

// Clears the folder, then unpacks the listed files within the size limits. The clearing matters
// because absence has a meaning later on: an SRH.DBF left over from an earlier archive would be
// received as part of this one. After a failure the folder is cleared again, so no half of a set
// remains, and the refusal is shown here, so the caller just returns.
bool TdmAssistRecepPrepaBud::Decompresser(const QString& archive) {
    SupprimerFichiers();
    try {
        QDir().mkpath(travail_);
        zip::ExtractFiles(archive, travail_, QByteArray(), FichiersExtraits(), limites);
        return true;
    } catch (const std::exception& e) {
        SupprimerFichiers();
        refuser(QStringLiteral("Le transfert de préparation budgétaire ne peut pas être lu : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("Réception Préparation Budgétaire illisible pour ") + session_.etablissementId);
        return false;
    }
}

// Reads the first record of PREPBUD.DBF. The year is taken from the date ZTRANEX and stays empty
// when that date is null or invalid; CtrlReceptAutorise then refuses the archive, since an empty
// text differs from the session's year. ZTRRAUT is reduced to a mark: A when it holds something, a
// blank otherwise.
TEntetePrepaBud TdmAssistRecepPrepaBud::LireEntete() {
    auto t = ouvrir(QStringLiteral("PREPBUD.DBF"));
    TEntetePrepaBud e;
    if (t->RecordCount() < 1) throw ERefusReception(QStringLiteral("Le fichier PREPBUD.DBF est vide."));
    e.etablissement = Texte(*t, 0, QStringLiteral("ZTRETAB"));
    const int d = t->FieldIndex(QStringLiteral("ZTRANEX"));
    if (d < 0) throw ERefusReception(QStringLiteral("Le champ ZTRANEX manque dans le fichier PREPBUD.DBF."));
    const QDate date = t->IsNull(0, d) ? QDate() : t->AsDate(0, d);
    e.annee = date.isValid() ? QString::number(date.year()) : QString();
    e.resultatAC = Texte(*t, 0, QStringLiteral("ZTRRAUT")).isEmpty() ? QStringLiteral(" ") : QStringLiteral("A");
    // ZTRTYPE packs two values into one text: its first character becomes the nomenclature type
    // and its second the number of decimals. M2 gives M and 2. A text of one character leaves
    // decimales empty, and a first reception is then refused at the decimals test.
    const QString type = Texte(*t, 0, QStringLiteral("ZTRTYPE"));
    e.typeNomenclature = type.left(1);
    e.decimales = type.mid(1, 1);
    return e;
}

// toInt gives 0 for a text that is not a number. As 0 is none of the structures 1, 2 and 3, a
// first reception into an establishment of one of these structures refuses such an archive.
int TdmAssistRecepPrepaBud::LireTypeStructure() {
    auto t = ouvrir(QStringLiteral("ETABLISSEMENTS.DBF"));
    if (t->RecordCount() < 1) throw ERefusReception(QStringLiteral("Le fichier ETABLISSEMENTS.DBF est vide."));
    return Texte(*t, 0, QStringLiteral("TYPESTRUC")).toInt();
}

// ouvrir throws when the file is missing, and CtrlReceptAutorise calls this method for that
// effect, without using the answer.
bool TdmAssistRecepPrepaBud::PrevisionVide() { return ouvrir(QStringLiteral("PREVISION.DBF"))->RecordCount() == 0; }

// One budget line under any service of the establishment is enough to say that a budget was
// received. The check uses this to tell a first reception from a later one, and Receptionner asks
// again once it holds the lock.
bool TdmAssistRecepPrepaBud::ExisteImputations() {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN "
                                     "SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE "
                                     "SR.ETABLISSEMENT_ID = :ETAB"),
                      {{"ETAB", session_.etablissementId}});
}

// Gives the letter written by EnregistrerOperationBI, P or E. MAX brings the result down to a
// single value; should both letters be present among the initial operations, it gives P, which
// sorts after E.
QString TdmAssistRecepPrepaBud::EtatBudget() {
    return db::ScalarString(connexion(),
                            QStringLiteral("SELECT MAX(B.PROVISOIRE_EXECUTOIRE) FROM OPERATIONS O JOIN OPERATIONS_BI B ON "
                                           "B.OPERATION_ID = O.OPERATION_ID WHERE O.ETABLISSEMENT_ID = :ETAB AND "
                                           "O.ORIGINE = 'I'"),
                            {{"ETAB", session_.etablissementId}});
}

// Decides whether the folder's archive may be received. The state is reset first, so a refusal
// after an earlier success leaves nothing that Receptionner would accept. autorise_ turns true
// only at the two successful ends, and a failed test shows its message and returns at once, so the
// user sees one reason per call.
bool TdmAssistRecepPrepaBud::CtrlReceptAutorise(const QString& dossier) {
    type_ = TTypeArchive::Aucune;
    autorise_ = false;
    dm_.RafraichirInstantane();
    // Kept as a member because Receptionner compares it with what it finds under the lock.
    premiere_ = !ExisteImputations();
    const QString exec = QDir(dossier).filePath(NomArchive(session_.etablissementId, session_.anneeExercice, true));
    const QString prov = QDir(dossier).filePath(NomArchive(session_.etablissementId, session_.anneeExercice, false));
    QString archive;
    // The executory archive wins when the folder holds both; the provisional one is considered
    // only without it. The year and the establishment in the names come from the session, so an
    // archive of another year in the same folder is not picked up.
    if (QFileInfo(exec).isFile()) {
        archive = exec;
        type_ = TTypeArchive::Executoire;
    } else if (QFileInfo(prov).isFile()) {
        archive = prov;
        type_ = TTypeArchive::Provisoire;
    }
    if (type_ == TTypeArchive::Aucune) {
        refuser(QStringLiteral("Le répertoire ne contient pas le transfert de préparation budgétaire pour "
                               "l'établissement sélectionné."),
                QStringLiteral("Réception Préparation Budgétaire impossible pour ") + session_.etablissementId);
        return false;
    }
    // Decompresser has already shown its refusal, so none is added here. The type goes back to
    // none because no archive is left in the working folder.
    if (!Decompresser(archive)) {
        type_ = TTypeArchive::Aucune;
        return false;
    }
    try {
        // Every file of the set, each of its values readable as its type says and its texts without
        // control characters, before anything is read from it.
        std::vector<FichierJeu> jeu;
        // Only files found after the unpacking enter the set to check. One that is required but
        // absent is refused further on, when ouvrir is asked for it.
        for (const QString& f : FichiersPrepaBud())
            if (present(f)) jeu.push_back({f, {}, true});
        ControlerJeu(travail_, jeu, AttenduJeu::DuContexte(session_), coherencePrepaBud(jeu));
        entete_ = LireEntete();
        const int structure = LireTypeStructure();
        PrevisionVide();  // the file must be there
        auto etab = ouvrir(QStringLiteral("ETABLISSEMENTS.DBF"));
        const QString etabli = Texte(*etab, 0, QStringLiteral("ETABLI_ID"));
        // Both the header and the identity must be this establishment's: the run writes the identity
        // into the row of ETABLI_ID.
        if (entete_.etablissement != session_.etablissementId || etabli != session_.etablissementId) {
            refuser(QStringLiteral("La réception ne concerne pas cet établissement."),
                    QStringLiteral("Réception Préparation Budgétaire ne concerne pas l'établissement ") +
                        session_.etablissementId);
            return false;
        }
        // The annex pairs of a structured budget must be this establishment's too.
        auto annexesDeLEtablissement = [&] {
            // Other structures have no annex pairs to check, and the file is not opened for them.
            // A row passes when either code is the establishment's, as it may be the annex or the
            // principal budget. compare gives 0 on equality, so the condition below reads: neither
            // the one nor the other matches.
            if (structure != 2 && structure != 3) return true;
            auto annexes = ouvrir(QStringLiteral("BUD_ANNEXES.DBF"));
            for (int r = 0; r < annexes->RecordCount(); ++r) {
                if (annexes->IsDeleted(r)) continue;
                // Codes are compared as the base compares them, whatever their case.
                if (Texte(*annexes, r, QStringLiteral("ETAB_ID")).compare(session_.etablissementId, Qt::CaseInsensitive) &&
                    Texte(*annexes, r, QStringLiteral("ETABLI_ID")).compare(session_.etablissementId, Qt::CaseInsensitive)) {
                    refuser(QStringLiteral("La réception ne concerne pas cet établissement."),
                            QStringLiteral("Réception Préparation Budgétaire ne concerne pas l'établissement ") +
                                session_.etablissementId);
                    return false;
                }
            }
            return true;
        };
        if (entete_.annee != QString::number(session_.anneeExercice)) {
            refuser(QStringLiteral("La réception ne concerne pas cet exercice."),
                    QStringLiteral("Réception Préparation Budgétaire ne concerne pas l'exercice"));
            return false;
        }
        // A later reception is accepted only for an executory archive over a budget that is not
        // yet executory. It returns before the tests on decimals and structure, which apply to a
        // first reception.
        if (!premiere_) {
            if (type_ == TTypeArchive::Provisoire) {
                refuser(QStringLiteral("Le budget provisoire a déjà été réceptionné."),
                        QStringLiteral("Le budget provisoire a déjà été réceptionné "));
                return false;
            }
            if (EtatBudget() == QLatin1String("E")) {
                refuser(QStringLiteral("Le budget exécutoire a déjà été réceptionné."),
                        QStringLiteral("Le budget exécutoire a déjà été réceptionné "));
                return false;
            }
            // Assigns and returns in one step: the permission is given only if the annex rows
            // pass, and an exception thrown while they are read leaves it false.
            return autorise_ = annexesDeLEtablissement();
        }
        // Both sides are compared as text. The archive's side is a single character of ZTRTYPE, so
        // a session with 2 decimals needs exactly the character 2 there.
        if (entete_.decimales != QString::number(session_.nbDecimales)) {
            refuser(QStringLiteral("Le nombre de décimales de préparation est incompatible avec celui de comptabilité "
                                   "budgétaire."),
                    QStringLiteral("Le type d'installation de préparation est incompatible avec celui de comptabilité "
                                   "budgétaire"));
            return false;
        }
        QString type, declare;
        const int etabStructure = session_.typeStructure;
        // Structures 1 and 2 accept each other, and 3 accepts only itself. An archive of structure
        // 2 goes into an establishment of structure 1, while one of structure 3 is refused there
        // as an annex budget. type stays empty for an accepted pair, and the test below relies on
        // that.
        if ((etabStructure == 1 || etabStructure == 2) && structure != 1 && structure != 2) {
            type = QStringLiteral("Budget annexe");
            declare = etabStructure == 1 ? QStringLiteral("Budget principal") : QStringLiteral("Budget principal et annexes");
        } else if (etabStructure == 3 && structure != 3) {
            type = structure == 1 ? QStringLiteral("Budget principal") : QStringLiteral("Budget principal et annexes");
            declare = QStringLiteral("Budget annexe");
        }
        if (!type.isEmpty()) {
            const QString phrase = QStringLiteral("Impossible de réceptionner un budget de type ") + type +
                                   QStringLiteral(" dans un établissement déclaré ") + declare +
                                   QStringLiteral(" en comptabilité générale.");
            refuser(phrase, phrase);
            return false;
        }
        return autorise_ = annexesDeLEtablissement();
    } catch (const std::exception& e) {
        // A missing file or column, an unreadable value or a database error during the check ends
        // here as a refusal with its own text. autorise_ is still false, since it is assigned only
        // in the return statements.
        refuser(QString::fromUtf8(e.what()), QStringLiteral("Réception Préparation Budgétaire impossible pour ") +
                                                 session_.etablissementId);
        return false;
    }
}

// ---- the run ----

bool TdmAssistRecepPrepaBud::Receptionner() {
    // Tells a run that failed from one that did not start: the early return below leaves it false,
    // while both catch branches set it.
    erreurReception_ = false;
    if (!autorise_ || type_ == TTypeArchive::Aucune) return false;  // only an archive the checks accepted
    const QString tag = QStringLiteral("TfrmAssistRecepPrepaBud.btEndClick");
    try {
        // The writes below stand or fall together. Commit is reached only after the last step, and
        // an exception leaves the block before it, which matters because the rebuild begins by
        // deleting the existing lists.
        TransactionGuard t(dm_);
        // The establishment's row locked: a second reception waits here, then finds the lines.
        db::OpenStatement(connexion(),
                          QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB FOR "
                                         "UPDATE"),
                          {{"ETAB", session_.etablissementId}});
        // The situation is read again under the lock and must match what the check saw. lignes
        // says that budget lines exist and premiere_ that none did, so equal values mean a change
        // in between: true and true when another user has received a first budget meanwhile, false
        // and false when the lines have gone. An update is also refused if the budget became
        // executory in the meantime.
        const bool lignes = ExisteImputations();
        if (lignes == premiere_ || (lignes && EtatBudget() == QLatin1String("E")))
            throw ERefusReception(QStringLiteral("Le budget de l'établissement a été réceptionné par un autre utilisateur "
                                                 "entre-temps."));
        const bool executoire = type_ == TTypeArchive::Executoire;
        // The order of the steps counts. The establishment comes first because its EPCP flag and
        // its version open or close the procurement steps. The reference lists precede the budget
        // lines that look codes up in them, and the budget precedes the catering, which looks up
        // accounts that ReceptionnerLignes may just have created. A provisional archive does not
        // get here with lines present, so the update path is the executory one.
        ReceptionnerEtablissement(executoire && lignes);
        if (executoire && lignes)
            MettreAJourReferences();
        else
            ReceptionnerReferences();
        const std::int64_t operation = ReceptionnerBudget(executoire && lignes);
        ReceptionnerSRH();
        // Job tables and the result mark come with the executory budget only. For a provisional
        // one, the empty text below is stored as null.
        if (executoire) ReceptionnerEmplois();
        EnregistrerOperationBI(type_, operation, executoire ? entete_.resultatAC : QString());
        t.Commit();
        return true;
    } catch (const ERefusReception& e) {
        erreurReception_ = true;
        dm_.Log('E', QStringLiteral("PILVO : Erreur de réception du budget : ") + e.Message(), tag);
        MessageDlgQOR(QStringLiteral("Erreur de réception du budget.\r\n") + e.Message(), mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        // The text of a refusal is written for the user and shown in the branch above. Here the
        // detail goes to the log, and the message box keeps to the general sentence.
        erreurReception_ = true;
        dm_.Log('E', QStringLiteral("PILVO : Erreur de réception du budget : ") + QString::fromUtf8(e.what()), tag);
        MessageDlgQOR(QStringLiteral("Erreur de réception du budget."), mtWarning, mbOKOnly, 0);
    }
    return false;
}

// A first reception takes over the whole identity from the archive. An update changes only the
// EPCP flag, so an address or a name corrected since the first reception stays. The annex pairs
// are received in both cases when the structure is 2 or 3.
void TdmAssistRecepPrepaBud::ReceptionnerEtablissement(bool lignesExistent) {
    auto t = ouvrir(QStringLiteral("ETABLISSEMENTS.DBF"));
    if (t->RecordCount() < 1) throw ERefusReception(QStringLiteral("Le fichier ETABLISSEMENTS.DBF est vide."));
    auto f = [&](const char* champ) { return Texte(*t, 0, QString::fromLatin1(champ)); };
    const db::Value etab(session_.etablissementId);
    if (lignesExistent)
        db::Run(connexion(), QStringLiteral("UPDATE ETABLISSEMENTS SET EPCP = :EPCP WHERE ETABLISSEMENT_ID = :ETAB"),
                {{"EPCP", f("EPCP")}, {"ETAB", etab}});
    else
        ReceptionnerIdentite(*t);
    const int structure = f("TYPESTRUC").toInt();
    if (structure == 2 || structure == 3) ReceptionnerBudgetsAnnexes();
    // On an update the version moves on even if the archive's EPCP flag is not O; on a first
    // reception it is the flag that decides.
    if (f("EPCP") == QLatin1String("O") || lignesExistent) ReceptionnerVersion(lignesExistent);
}

// Leaves the establishment with a latest version in state V. Without a version, one is created
// under number 1. On an update, a latest version in state V is archived and a new one created
// after it. In the other cases the latest row is taken over and updated in place. FOR UPDATE keeps
// that row from changing until the transaction ends.
void TdmAssistRecepPrepaBud::ReceptionnerVersion(bool lignesExistent) {
    const db::Value etab(session_.etablissementId);
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT VERSION_EPCP_ID, ETAT FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :ETAB "
                                              "ORDER BY NUMERO DESC, VERSION_EPCP_ID DESC LIMIT 1 FOR UPDATE"),
                               {{"ETAB", etab}});
    const bool aucune = q->IsEmpty();
    const std::int64_t derniere = aucune ? -1 : q->Fields(0).AsLargeInt();
    const QString etat = aucune ? QString() : q->Fields(1).AsString();
    int numero = 1;
    bool archivee = false;
    if (lignesExistent) {
        // With versions 1 and 2 and the second in state V, version 2 becomes A and the new one
        // gets MAX + 1 = 3. A latest version in another state is not archived: its row is used
        // again and takes the next number.
        if (etat == QLatin1String("V")) {
            db::Run(connexion(), QStringLiteral("UPDATE VERSIONS_EPCP SET ETAT = 'A' WHERE VERSION_EPCP_ID = :ID"),
                    {{"ID", cle(derniere)}});
            archivee = true;
        }
        if (!aucune)
            numero = static_cast<int>(db::ScalarInteger(
                connexion(), QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :ETAB"),
                {{"ETAB", etab}}, 1));
    }
    const db::NamedValues valeurs{{"ETAB", etab}, {"NUM", numero}, {"DATE", session_.dateTravail}};
    std::int64_t version = derniere;
    // The insert and the update share the same named values and differ by the identifier: a new
    // one here, that of the latest row in the other branch.
    if (aucune || archivee) {
        version = nouvelId();
        db::NamedValues v = valeurs;
        v.push_back({"ID", cle(version)});
        db::Run(connexion(),
                QStringLiteral("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, NUMERO, DATE_VALIDATION, ETAT) "
                               "VALUES (:ID, :ETAB, :NUM, :DATE, 'V')"),
                v);
    } else {
        db::NamedValues v = valeurs;
        v.push_back({"ID", cle(version)});
        db::Run(connexion(),
                QStringLiteral("UPDATE VERSIONS_EPCP SET ETABLISSEMENT_ID = :ETAB, NUMERO = :NUM, DATE_VALIDATION = :DATE, "
                               "ETAT = 'V' WHERE VERSION_EPCP_ID = :ID"),
                v);
    }
    // The new version starts with the entries and thresholds of the one just archived.
    // ReceptionnerNomenclature then finds them and changes just what the archive changes. The
    // version's row must exist before these rows point at it, so this copy comes after the insert.
    if (archivee)
        db::Run(connexion(),
                QStringLiteral("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) "
                               "SELECT :NOUVELLE, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP FROM NOMENCLATURES_VERSIONS WHERE "
                               "VERSION_EPCP_ID = :ANCIENNE"),
                {{"NOUVELLE", cle(version)}, {"ANCIENNE", cle(derniere)}});
}

// Uses the same order as the locked read in ReceptionnerVersion, so both mean the same row. -1 is
// the default when the establishment has no version, and SuitPrevisionAchats tests for it.
std::int64_t TdmAssistRecepPrepaBud::DerniereVersion() {
    return db::ScalarInteger(connexion(),
                             QStringLiteral("SELECT VERSION_EPCP_ID FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :ETAB ORDER BY "
                                            "NUMERO DESC, VERSION_EPCP_ID DESC LIMIT 1"),
                             {{"ETAB", session_.etablissementId}}, -1);
}

// Opens or closes the procurement steps: headings, procedures and entries are received only if the
// stored EPCP flag is O and a version exists. It reads the database and not the archive, so
// ReceptionnerEtablissement must have run before.
bool TdmAssistRecepPrepaBud::SuitPrevisionAchats() {
    return db::ScalarString(connexion(), QStringLiteral("SELECT EPCP FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
                            {{"ETAB", session_.etablissementId}}) == QLatin1String("O") &&
           DerniereVersion() != -1;
}

// MIN settles on the lowest identifier if a code is there twice. An aggregate without GROUP BY
// gives one row even when nothing matches, with a null in it, so the caller tests for an
// identifier above 0.
std::int64_t TdmAssistRecepPrepaBud::GetRubriqueMarche(const QString& code) {
    return db::ScalarInteger(connexion(),
                             QStringLiteral("SELECT MIN(RUBRIQUE_MARCHE_ID) FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = "
                                            ":ETAB AND CODE = :CODE"),
                             {{"ETAB", session_.etablissementId}, {"CODE", code}}, -1);
}

// Removes the headings that no entry uses, then adds those of the archive that are missing. A
// heading with an entry must stay, because the entry points at it, and it keeps its label and
// category. After a rebuild the list is already empty, so the file fills it; a code repeated there
// in another letter case is taken at its first row only.
void TdmAssistRecepPrepaBud::ReceptionnerRubriques() {
    if (!SuitPrevisionAchats()) return;
    const db::NamedValues etab{{"ETAB", session_.etablissementId}};
    db::Run(connexion(),
            QStringLiteral("DELETE FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :ETAB AND NOT EXISTS (SELECT 1 FROM "
                           "NOMENCLATURES_MARCHES N WHERE N.RUBRIQUE_MARCHE_ID = RUBRIQUES_MARCHES.RUBRIQUE_MARCHE_ID)"),
            etab);
    auto t = ouvrir(QStringLiteral("RUBRIQUE.DBF"));
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        const QString code = Texte(*t, r, QStringLiteral("CODE"));
        if (db::Exists(connexion(),
                       QStringLiteral("SELECT 1 FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :ETAB AND UPPER(CODE) = "
                                      "UPPER(:CODE)"),
                       {{"ETAB", session_.etablissementId}, {"CODE", code}}))
            continue;  // an existing heading is left as it is
        // A blank category is entered as F. ReceptionnerNomenclature reads the category again from
        // the file, without this default.
        const QString categorie = Texte(*t, r, QStringLiteral("CATEGORIE")).left(1);
        db::Run(connexion(),
                QStringLiteral("INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) "
                               "VALUES (:ID, :ETAB, :CODE, :LIB, :CAT)"),
                {{"ID", cle(nouvelId())},
                 {"ETAB", session_.etablissementId},
                 {"CODE", code},
                 {"LIB", Texte(*t, r, QStringLiteral("LIBELLE")).left(30)},
                 {"CAT", categorie.isEmpty() ? QStringLiteral("F") : categorie}});
    }
}

// Matches procedures by their short label, letter case aside. One that exists takes the archive's
// label and keeps its PREDEFINI mark. On a rebuild this covers the predefined procedures inserted
// just before, which therefore stay marked O. A new one with a blank mark gets N.
void TdmAssistRecepPrepaBud::ReceptionnerProcedures() {
    if (!SuitPrevisionAchats()) return;
    auto t = ouvrir(QStringLiteral("PROCEDURES.DBF"));
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        const QString code = Texte(*t, r, QStringLiteral("CODE")), libelle = Texte(*t, r, QStringLiteral("LIBELLE")).left(60);
        const std::int64_t id = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT MIN(PROCEDURE_ACHAT_ID) FROM PROCEDURES_ACHATS WHERE ETABLISSEMENT_ID = :ETAB AND "
                           "UPPER(LIBELLE_ABREGE) = UPPER(:CODE)"),
            {{"ETAB", session_.etablissementId}, {"CODE", code}}, -1);
        if (id > 0) {
            db::Run(connexion(), QStringLiteral("UPDATE PROCEDURES_ACHATS SET LIBELLE = :LIB WHERE PROCEDURE_ACHAT_ID = :ID"),
                    {{"LIB", libelle}, {"ID", cle(id)}});
            continue;
        }
        const QString pdef = Texte(*t, r, QStringLiteral("PREDEFINI")).left(1);
        db::Run(connexion(),
                QStringLiteral("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE, "
                               "PREDEFINI) VALUES (:ID, :ETAB, :CODE, :LIB, :PDEF)"),
                {{"ID", cle(nouvelId())},
                 {"ETAB", session_.etablissementId},
                 {"CODE", code},
                 {"LIB", libelle},
                 {"PDEF", pdef.isEmpty() ? QStringLiteral("N") : pdef}});
    }
}

// Finds the procedure whose range holds the amount. The range includes its minimum and excludes
// its maximum, and a null maximum leaves it open: with ranges from 0 to 1000 and from 1000 upward,
// an amount of 1000 falls into the second. If ranges overlap, the lowest minimum wins.
QString TdmAssistRecepPrepaBud::ProcedureDesSeuils(int annee, const QString& categorie, const Currency& seuil) {
    return db::ScalarString(connexion(),
                            QStringLiteral("SELECT PROCEDURE_ACHAT FROM PROCEDURES_CATEGORIES WHERE ANNEE = :A AND CATEGORIE = "
                                           ":C AND MONTANT_MIN <= :S AND (MONTANT_MAX IS NULL OR MONTANT_MAX > :S) ORDER BY "
                                           "MONTANT_MIN, PROCEDURE_CATEGORIE_ID LIMIT 1"),
                            {{"A", annee}, {"C", categorie}, {"S", seuil}});
}

// Turns each forecast row into an entry, that is a heading with a procedure, and gives it a
// threshold in the latest version. Headings and procedures must have been received before: both
// are looked up in the database, and the whole reception stops if one of them is missing.
void TdmAssistRecepPrepaBud::ReceptionnerNomenclature() {
    if (!SuitPrevisionAchats()) return;
    const std::int64_t version = DerniereVersion();
    const int exercice = session_.anneeExercice;
    // Last year's thresholds are what tells a derived procedure from a chosen one. Without any for
    // that year, the archive's procedure is taken as it stands.
    const bool seuilsPrecedents = db::Exists(
        connexion(), QStringLiteral("SELECT 1 FROM PROCEDURES_CATEGORIES WHERE ANNEE = :A"), {{"A", exercice - 1}});
    // The forecast joined with its headings: a line whose heading the archive lacks is left out.
    std::map<QString, QString> categories;
    auto rub = ouvrir(QStringLiteral("RUBRIQUE.DBF"));
    // emplace keeps the first category when a code comes twice. The map compares codes exactly, so
    // CODE_RUB has to match the heading's letter case as well, or its forecast line is left out.
    for (int r = 0; r < rub->RecordCount(); ++r)
        if (!rub->IsDeleted(r))
            categories.emplace(Texte(*rub, r, QStringLiteral("CODE")), Texte(*rub, r, QStringLiteral("CATEGORIE")).left(1));
    auto t = ouvrir(QStringLiteral("PREVISION.DBF"));
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        const QString rubrique = Texte(*t, r, QStringLiteral("CODE_RUB"));
        const auto cat = categories.find(rubrique);
        if (cat == categories.end()) continue;
        const QString prevue = Texte(*t, r, QStringLiteral("PROC_ACHAT"));
        const Currency seuil = montant(*t, r, QStringLiteral("SEUIL_EPCP"));
        QString procedure = prevue;
        if (seuilsPrecedents) {
            // A procedure the preparation merely took from last year's thresholds follows this year's;
            // one chosen against them stays.
            const QString p1 = ProcedureDesSeuils(exercice - 1, cat->second, seuil);
            // Say last year's table gives X for this threshold. If the archive has X too,
            // procedure stays empty and this year's table decides. If the archive has Y, it was
            // chosen: Y is kept when the establishment has such a procedure, and otherwise this
            // year's table decides as well.
            procedure.clear();
            if (p1 != prevue &&
                db::Exists(connexion(),
                           QStringLiteral("SELECT 1 FROM PROCEDURES_ACHATS WHERE ETABLISSEMENT_ID = :ETAB AND LIBELLE_ABREGE = "
                                          ":P"),
                           {{"ETAB", session_.etablissementId}, {"P", prevue}}))
                procedure = prevue;
            if (procedure.isEmpty()) procedure = ProcedureDesSeuils(exercice, cat->second, seuil);
        }
        const std::int64_t procedureId = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT MIN(PROCEDURE_ACHAT_ID) FROM PROCEDURES_ACHATS WHERE ETABLISSEMENT_ID = :ETAB AND "
                           "LIBELLE_ABREGE = :P"),
            {{"ETAB", session_.etablissementId}, {"P", procedure}}, -1);
        const std::int64_t rubriqueId = GetRubriqueMarche(rubrique);
        // A forecast line needs both: an entry without its procedure or heading cannot be kept.
        if (procedureId <= 0)
            throw ERefusReception(QStringLiteral("La procédure d'achat \"%1\" de la rubrique %2 est inconnue de "
                                                 "l'établissement.")
                                      .arg(procedure, rubrique));
        if (rubriqueId <= 0) throw ERefusReception(QStringLiteral("La rubrique %1 est inconnue de l'établissement.").arg(rubrique));
        const db::NamedValues cleNom{{"R", cle(rubriqueId)}, {"P", cle(procedureId)}, {"V", cle(version)}};
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT N.NOMENCLATURE_MARCHE_ID, V.SEUIL_EPCP FROM NOMENCLATURES_MARCHES N "
                                                  "JOIN NOMENCLATURES_VERSIONS V ON V.NOMENCLATURE_MARCHE_ID = "
                                                  "N.NOMENCLATURE_MARCHE_ID AND V.VERSION_EPCP_ID = :V WHERE "
                                                  "N.RUBRIQUE_MARCHE_ID = :R AND N.PROCEDURE_ACHAT_ID = :P"),
                                   cleNom);
        // The entry already belongs to this version, for instance copied from the archived one.
        // Its threshold is written only when it differs, and no second row is made.
        if (!q->IsEmpty()) {
            if (q->Fields(1).AsCurrency() != seuil)
                db::Run(connexion(),
                        QStringLiteral("UPDATE NOMENCLATURES_VERSIONS SET SEUIL_EPCP = :S WHERE VERSION_EPCP_ID = :V AND "
                                       "NOMENCLATURE_MARCHE_ID = :N"),
                        {{"S", seuil}, {"V", cle(version)}, {"N", cle(q->Fields(0).AsLargeInt())}});
            continue;
        }
        // The pair is unique: one the version does not hold yet is entered into it, not doubled.
        std::int64_t nomenclature = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT MIN(NOMENCLATURE_MARCHE_ID) FROM NOMENCLATURES_MARCHES WHERE RUBRIQUE_MARCHE_ID = :R AND "
                           "PROCEDURE_ACHAT_ID = :P"),
            {{"R", cle(rubriqueId)}, {"P", cle(procedureId)}}, -1);
        // An entry is shared between versions, while its threshold is held per version. That is
        // why the entry is created only if the pair is new, but the row in NOMENCLATURES_VERSIONS
        // is inserted in both cases.
        if (nomenclature <= 0) {
            nomenclature = nouvelId();
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, "
                                   "RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID) VALUES (:ID, :ETAB, :R, :P)"),
                    {{"ID", cle(nomenclature)}, {"ETAB", session_.etablissementId}, {"R", cle(rubriqueId)}, {"P", cle(procedureId)}});
        }
        db::Run(connexion(),
                QStringLiteral("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, SEUIL_EPCP) VALUES "
                               "(:V, :N, :S)"),
                {{"V", cle(version)}, {"N", cle(nomenclature)}, {"S", seuil}});
    }
}

// Copies the archive's identity into the establishment's row. A text that is blank in the archive
// replaces the stored one. The academy is the exception: COALESCE keeps the stored identifier when
// the name is unknown, whereas the ministry and the authority become null when the archive names
// none.
void TdmAssistRecepPrepaBud::ReceptionnerIdentite(const dbf::DbfTable& t) {
    auto f = [&](const char* champ) { return Texte(t, 0, QString::fromLatin1(champ)); };
    const db::Value etab(session_.etablissementId);
    // The academy is only looked up, while the two calls after it may insert a row. All three run
    // before the update, which needs their identifiers.
    const QString academie = GetAcademie(f("LIBACADEM"));
    const std::int64_t ministere = GetMinistere(f("NOMMINIST"));
    const std::int64_t collectivite = GetCollectivite(f("COLLECRAT"), f("LIBCOLRAT"));
    db::Run(connexion(),
            QStringLiteral("UPDATE ETABLISSEMENTS SET PATRONYME = :PATRONYME, ADRESSE1 = :ADRESSE1, ADRESSE2 = :ADRESSE2, "
                           "CODE_POSTAL = :CP, VILLE = :VILLE, TELEPHONE = :TEL, TELECOPIE = :FAX, EMAIL = :EMAIL, "
                           "EPCP = :EPCP, CHEF_ETABLISSEMENT = :CHEF, COMPTABLE = :COMPTABLE, LIBELLE_COMPTABLE = :LIBCOMPT, "
                           "TYPE_STRUCTURE = :STRUCT, PAIEMENT_EX_ANT = 'E', TYPE_SRH = :SRH, "
                           "ACADEMIE_ID = COALESCE(:ACAD, ACADEMIE_ID), MINISTERE_ID = :MIN, COLLECTIVITE_ID = :COLL "
                           "WHERE ETABLISSEMENT_ID = :ETAB"),
            {{"PATRONYME", f("PATRONYME")},
             {"ADRESSE1", f("ADRESSE1")},
             {"ADRESSE2", f("ADRESSE2")},
             {"CP", f("CODE_POST")},
             {"VILLE", f("VILLE")},
             {"TEL", f("TELEPHONE")},
             {"FAX", f("TELECOPIE")},
             {"EMAIL", f("EMAIL")},
             {"EPCP", f("EPCP")},
             {"CHEF", f("NCHEFETAB")},
             {"COMPTABLE", f("NOMAGCOMP")},
             {"LIBCOMPT", f("LIBAGCOMP")},
             {"STRUCT", f("TYPESTRUC").toInt()},
             {"SRH", f("TYPANNEXE") == QLatin1String("SRH") ? QStringLiteral("O") : QStringLiteral("N")},
             {"ACAD", texteOuNull(academie)},
             {"MIN", ministere > 0 ? cle(ministere) : db::Value()},
             {"COLL", collectivite > 0 ? cle(collectivite) : db::Value()},
             {"ETAB", etab}});
}

// Finds a ministry by its label, letter case aside, or creates one. The row carries no
// establishment, so a ministry added here is open to the others too. -1 tells ReceptionnerIdentite
// to store null.
std::int64_t TdmAssistRecepPrepaBud::GetMinistere(const QString& libelle) {
    // A blank name says nothing: no ministry is invented for it.
    if (libelle.trimmed().isEmpty()) return -1;
    const std::int64_t id = db::ScalarInteger(
        connexion(), QStringLiteral("SELECT MIN(MINISTERE_ID) FROM MINISTERE WHERE UPPER(LIBELLE) = UPPER(:L)"),
        {{"L", libelle}}, -1);
    if (id > 0) return id;
    const std::int64_t nouveau = nouvelId();
    db::Run(connexion(), QStringLiteral("INSERT INTO MINISTERE (MINISTERE_ID, LIBELLE, LIBELLE_ABREGE) VALUES (:ID, :L, :A)"),
            {{"ID", cle(nouveau)}, {"L", libelle.left(30)}, {"A", libelle.left(7)}});
    return nouveau;
}

// Replaces four spellings of region names by those that the authorities and regions are searched
// under, and gives other labels back unchanged. The comparison is exact, letter case included:
// CORSE becomes COLL. TERRITORIALE DE CORSE, while Corse stays as it is.
QString CorrigerRegion(const QString& libelle) {
    static const std::pair<const char*, const char*> kCorrections[] = {
        {"MIDI PYRENNEES", "MIDI PYRENEES"},
        {"CHAMPAGNE ARDENNES", "CHAMPAGNE ARDENNE"},
        {"CORSE", "COLL. TERRITORIALE DE CORSE"},
        {"PROVENCE COTE D'AZUR", "PROVENCE ALPES COTE D'AZUR"}};
    for (const auto& [avant, apres] : kCorrections)
        if (libelle == QLatin1String(avant)) return QString::fromLatin1(apres);
    return libelle;
}

// An authority is known by its kind and its label together, so one label can stand for a region
// and for a department. An existing row is used as it is; only a new one is tied to its region or
// department, and it is stored without that tie when the label is not found there. With either
// text blank the result is -1 and the establishment gets no authority.
std::int64_t TdmAssistRecepPrepaBud::GetCollectivite(const QString& genre, const QString& libelleArchive) {
    if (genre.trimmed().isEmpty() || libelleArchive.trimmed().isEmpty()) return -1;
    const QString libelle = genre == QLatin1String("REGION") ? CorrigerRegion(libelleArchive) : libelleArchive;
    const std::int64_t id = db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT MIN(COLLECTIVITE_ID) FROM COLLECTIVITES WHERE COLLECTIVITE = :K AND LIBELLE = :L"),
        {{"K", genre}, {"L", libelle}}, -1);
    if (id > 0) return id;
    db::Value region, departement;
    if (genre == QLatin1String("REGION")) {
        const std::int64_t r = db::ScalarInteger(
            connexion(), QStringLiteral("SELECT MIN(REGION_ID) FROM REGIONS WHERE UPPER(LIBELLE) = UPPER(:L)"),
            {{"L", libelle}}, -1);
        // Region 0 counts as found here; the default -1 alone means that there is none.
        if (r >= 0) region = cle(r);
    } else if (genre == QLatin1String("DEPARTEMENT")) {
        const QString d = db::ScalarString(
            connexion(), QStringLiteral("SELECT MIN(DEPARTEMENT_ID) FROM DEPARTEMENTS WHERE UPPER(LIBELLE) = UPPER(:L)"),
            {{"L", libelle}});
        if (!d.isEmpty()) departement = db::Value(d);
    }
    const std::int64_t nouveau = nouvelId();
    db::Run(connexion(),
            QStringLiteral("INSERT INTO COLLECTIVITES (COLLECTIVITE_ID, COLLECTIVITE, LIBELLE, REGION_ID, DEPARTEMENT_ID) "
                           "VALUES (:ID, :K, :L, :R, :D)"),
            {{"ID", cle(nouveau)}, {"K", genre}, {"L", libelle}, {"R", region}, {"D", departement}});
    return nouveau;
}

QString TdmAssistRecepPrepaBud::GetAcademie(const QString& libelle) {
    return db::ScalarString(connexion(),
                            QStringLiteral("SELECT MIN(ACADEMIE_ID) FROM ACADEMIES WHERE UPPER(LIBELLE) = UPPER(:L)"),
                            {{"L", libelle}});
}

// Rows are known by the pair of annex and principal budget, letter case aside. A pair that exists
// has its activity and the principal's name refreshed, with a blank text stored as null, and a new
// pair is inserted. CtrlReceptAutorise has already made sure that the rows concern this
// establishment.
void TdmAssistRecepPrepaBud::ReceptionnerBudgetsAnnexes() {
    auto t = ouvrir(QStringLiteral("BUD_ANNEXES.DBF"));
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        const QString annexe = Texte(*t, r, QStringLiteral("ETAB_ID")), principal = Texte(*t, r, QStringLiteral("ETABLI_ID"));
        const db::NamedValues valeurs{{"A", annexe},
                                      {"P", principal},
                                      {"CODE", texteOuNull(Texte(*t, r, QStringLiteral("ACTICODE")))},
                                      {"LIB", texteOuNull(Texte(*t, r, QStringLiteral("ACTILIB")))},
                                      {"PAT", texteOuNull(Texte(*t, r, QStringLiteral("PATRONYME")))}};
        const bool existe = db::Exists(connexion(),
                                       QStringLiteral("SELECT 1 FROM BUDGETS_ANNEXES WHERE UPPER(BUDGET_ANNEXE) = UPPER(:A) AND "
                                                      "UPPER(BUDGET_PRINCIPAL) = UPPER(:P)"),
                                       {{"A", annexe}, {"P", principal}});
        if (existe)
            db::Run(connexion(),
                    QStringLiteral("UPDATE BUDGETS_ANNEXES SET ACTIVITE_CODE = :CODE, ACTIVITE_LIBELLE = :LIB, "
                                   "PATRONYME_PRINCIPAL = :PAT WHERE UPPER(BUDGET_ANNEXE) = UPPER(:A) AND "
                                   "UPPER(BUDGET_PRINCIPAL) = UPPER(:P)"),
                    valeurs);
        else
            // An annex already tied to another principal budget is refused by the key: the whole
            // reception then stops rather than moving it.
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO BUDGETS_ANNEXES (BUDGET_ANNEXE, BUDGET_PRINCIPAL, ACTIVITE_CODE, "
                                   "ACTIVITE_LIBELLE, PATRONYME_PRINCIPAL) VALUES (:A, :P, :CODE, :LIB, :PAT)"),
                    valeurs);
    }
}

// Domains and activities have the same shape, so one routine serves both, and the flag picks the
// file, the table and the column names. These names come from the literals below, which is why
// they can be placed in the SQL text; the archive's values are bound as parameters.
void TdmAssistRecepPrepaBud::upsertDomaines(bool activites) {
    auto t = ouvrir(activites ? QStringLiteral("PC_ACTIVITE.DBF") : QStringLiteral("PC_DOMAINE.DBF"));
    const QString table = activites ? QStringLiteral("ACTIVITES") : QStringLiteral("DOMAINES");
    const QString idCol = activites ? QStringLiteral("ACTIVITE_ID") : QStringLiteral("DOMAINE_ID");
    const QString code = activites ? QStringLiteral("ACTICODE") : QStringLiteral("DOMCODE");
    const QString lib = activites ? QStringLiteral("ACTILIB") : QStringLiteral("DOMLIB");
    const QString pdef = activites ? QStringLiteral("ACTIPDEF") : QStringLiteral("DOMPDEF");
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        const QString c = Texte(*t, r, code);
        const std::int64_t existant = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT MIN(%1) FROM %2 WHERE ETABLISSEMENT_ID = :ETAB AND UPPER(CODE) = UPPER(:CODE)").arg(idCol, table),
            {{"ETAB", session_.etablissementId}, {"CODE", c}}, -1);
        // A code the establishment already has takes just the new label. Its use, its reserve and
        // its PREDEFINI mark stay, so an update does not undo them.
        if (existant > 0) {
            db::Run(connexion(), QStringLiteral("UPDATE %1 SET LIBELLE = :LIB WHERE %2 = :ID").arg(table, idCol),
                    {{"LIB", Texte(*t, r, lib)}, {"ID", cle(existant)}});
            continue;
        }
        db::NamedValues v{{"ID", cle(nouvelId())},
                          {"ETAB", session_.etablissementId},
                          {"CODE", c},
                          {"LIB", Texte(*t, r, lib)},
                          {"PDEF", Texte(*t, r, pdef).left(1).isEmpty() ? QStringLiteral("N") : Texte(*t, r, pdef).left(1)},
                          {"UTIL", texteOuNull(Texte(*t, r, QStringLiteral("TYPE_UTIL")).left(1))},
                          {"RES", texteOuNull(Texte(*t, r, QStringLiteral("RESERVE")).left(1))}};
        QString colonnes = QStringLiteral("%1, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI, UTILISATION, RESERVE").arg(idCol);
        QString valeurs = QStringLiteral(":ID, :ETAB, :CODE, :LIB, :PDEF, :UTIL, :RES");
        // SUBDIVISION is written for activities only. Its column, its placeholder and its value
        // have to be added together, or the statement no longer matches its parameters.
        if (activites) {
            colonnes += QStringLiteral(", SUBDIVISION");
            valeurs += QStringLiteral(", :SUB");
            const QString sub = Texte(*t, r, QStringLiteral("ACTISUBDIV")).left(1);
            v.push_back({"SUB", sub.isEmpty() ? QStringLiteral("N") : sub});
        }
        db::Run(connexion(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, colonnes, valeurs), v);
    }
}

// Completes the establishment's list with the shared reference codes, marked as predefined. It has
// to run after upsertDomaines: the archive's rows are then in place, and their labels and marks
// win over those of the reference with the same code.
void TdmAssistRecepPrepaBud::DupliquerReferences(bool activites) {
    const QString table = activites ? QStringLiteral("ACTIVITES") : QStringLiteral("DOMAINES");
    const QString idCol = activites ? QStringLiteral("ACTIVITE_ID") : QStringLiteral("DOMAINE_ID");
    auto q = db::OpenStatement(connexion(), QStringLiteral("SELECT CODE, LIBELLE, UTILISATION, RESERVE FROM %1_REFERENCES ORDER BY "
                                                           "CODE")
                                                .arg(table));
    struct Reference {
        QString code, libelle;
        db::Value utilisation, reserve;
    };
    // The references are copied into memory before the inserts, so reading them is over when other
    // statements run on the same connection. Null uses and reserves are kept as null and do not
    // become empty texts.
    std::vector<Reference> references;
    for (q->First(); !q->Eof(); q->Next())
        references.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(),
                              q->Fields(2).IsNull() ? db::Value() : db::Value(q->Fields(2).AsString()),
                              q->Fields(3).IsNull() ? db::Value() : db::Value(q->Fields(3).AsString())});
    for (const Reference& ref : references) {
        // A code the establishment already has (the archive's own, whatever its case) stays as it is.
        if (db::Exists(connexion(),
                       QStringLiteral("SELECT 1 FROM %1 WHERE ETABLISSEMENT_ID = :ETAB AND UPPER(CODE) = UPPER(:CODE)").arg(table),
                       {{"ETAB", session_.etablissementId}, {"CODE", ref.code}}))
            continue;
        QString colonnes = QStringLiteral("%1, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE, PREDEFINI").arg(idCol);
        QString valeurs = QStringLiteral(":ID, :ETAB, :CODE, :LIB, :UTIL, :RES, 'O'");
        if (activites) {
            colonnes += QStringLiteral(", SUBDIVISION");
            valeurs += QStringLiteral(", 'N'");
        }
        db::Run(connexion(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, colonnes, valeurs),
                {{"ID", cle(nouvelId())},
                 {"ETAB", session_.etablissementId},
                 {"CODE", ref.code},
                 {"LIB", ref.libelle},
                 {"UTIL", ref.utilisation},
                 {"RES", ref.reserve}});
    }
}

// The rebuild, taken when the establishment has no budget line yet. That condition is what allows
// the services to be emptied, since budget lines point at them. The deletes go from the dependent
// rows to those they depend on; in another order, the joins would no longer find the rows left
// behind.
void TdmAssistRecepPrepaBud::ReceptionnerReferences() {
    const db::NamedValues etab{{"ETAB", session_.etablissementId}};
    // The procurement lists are rebuilt from the archive: the entries' thresholds, the entries,
    // the headings, then (below) the services and the procedures.
    db::Run(connexion(),
            QStringLiteral("DELETE V FROM NOMENCLATURES_VERSIONS V JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = "
                           "V.NOMENCLATURE_MARCHE_ID JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID "
                           "WHERE R.ETABLISSEMENT_ID = :ETAB"),
            etab);
    db::Run(connexion(),
            QStringLiteral("DELETE N FROM NOMENCLATURES_MARCHES N JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = "
                           "N.RUBRIQUE_MARCHE_ID WHERE R.ETABLISSEMENT_ID = :ETAB"),
            etab);
    db::Run(connexion(), QStringLiteral("DELETE FROM RUBRIQUES_MARCHES WHERE ETABLISSEMENT_ID = :ETAB"), etab);
    db::Run(connexion(),
            QStringLiteral("DELETE S FROM SERVICES S JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
                           "S.SERVICE_REFERENCE_ID WHERE SR.ETABLISSEMENT_ID = :ETAB"),
            etab);
    db::Run(connexion(), QStringLiteral("DELETE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :ETAB"), etab);
    db::Run(connexion(), QStringLiteral("DELETE FROM PROCEDURES_ACHATS WHERE ETABLISSEMENT_ID = :ETAB"), etab);
    auto serv = ouvrir(QStringLiteral("PC_SERV.DBF"));
    // Keeps the identifiers just created, so that the rows of FBSERV.DBF, read next, find their
    // service without a query and whatever the letter case.
    std::map<QString, std::int64_t> services;  // upper-cased code -> reference
    for (int r = 0; r < serv->RecordCount(); ++r) {
        if (serv->IsDeleted(r)) continue;
        // ORDRE takes the row's place in the file, r + 1. If the second of three rows is deleted,
        // the others get 1 and 3: a gap, but the same order.
        const std::int64_t id = nouvelId();
        const QString code = Texte(*serv, r, QStringLiteral("SERVCODE"));
        const QString pdef = Texte(*serv, r, QStringLiteral("SERVPDEF")).left(1), stock = Texte(*serv, r, QStringLiteral("SERVSTOC")).left(1);
        db::Run(connexion(),
                QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, PREDEFINI, "
                               "TYPE_SERVICE, LIBELLE, STOCK, ORDRE) VALUES (:ID, :ETAB, :CODE, :PDEF, :TYPE, :LIB, :STOCK, "
                               ":ORDRE)"),
                {{"ID", cle(id)},
                 {"ETAB", session_.etablissementId},
                 {"CODE", code},
                 {"PDEF", pdef.isEmpty() ? QStringLiteral("N") : pdef},
                 {"TYPE", Texte(*serv, r, QStringLiteral("SERVGS"))},
                 {"LIB", Texte(*serv, r, QStringLiteral("SERVLIB"))},
                 {"STOCK", stock.isEmpty() ? QStringLiteral("N") : stock},
                 {"ORDRE", r + 1}});
        services[code.toUpper()] = id;
    }
    auto fb = ouvrir(QStringLiteral("FBSERV.DBF"));
    for (int r = 0; r < fb->RecordCount(); ++r) {
        if (fb->IsDeleted(r)) continue;
        const auto it = services.find(Texte(*fb, r, QStringLiteral("SERVNUM")).toUpper());
        if (it == services.end()) continue;  // a service the list does not hold
        db::Run(connexion(),
                QStringLiteral("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (:ID, :REF, :U)"),
                {{"ID", cle(nouvelId())}, {"REF", cle(it->second)}, {"U", Texte(*fb, r, QStringLiteral("SERVDR")).left(1)}});
    }
    // For domains and activities the archive's rows go in first, and the references fill in what
    // is missing. Accounts and headings follow, then the procedures, and the entries come last
    // because each needs its heading and its procedure.
    upsertDomaines(false);
    DupliquerReferences(false);
    upsertDomaines(true);
    DupliquerReferences(true);
    ReceptionnerComptes(false);
    ReceptionnerRubriques();
    // The procedures were all deleted above, so the predefined ones go in without a search. They
    // must precede the archive's, for ReceptionnerProcedures then finds them and changes their
    // label instead of adding a second row.
    if (SuitPrevisionAchats()) {
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT LIBELLE_ABREGE, LIBELLE FROM PROCEDURES_ACHATS_REFERENCES ORDER BY "
                                                  "PROCEDURE_ACHAT_REFERENCE_ID"));
        std::vector<std::pair<QString, QString>> references;
        for (q->First(); !q->Eof(); q->Next()) references.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
        for (const auto& [abrege, libelle] : references)
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, "
                                   "LIBELLE, PREDEFINI) VALUES (:ID, :ETAB, :A, :L, 'O')"),
                    {{"ID", cle(nouvelId())}, {"ETAB", session_.etablissementId}, {"A", abrege}, {"L", libelle}});
    }
    ReceptionnerProcedures();
    ReceptionnerNomenclature();
}

// The update, taken when an executory budget replaces a provisional one. Existing budget lines
// point at the services, domains and activities, so these are changed in place or added to, and
// none is removed. Services are matched by code, letter case aside, and an existing one takes only
// its new label.
void TdmAssistRecepPrepaBud::MettreAJourReferences() {
    auto serv = ouvrir(QStringLiteral("PC_SERV.DBF"));
    for (int r = 0; r < serv->RecordCount(); ++r) {
        if (serv->IsDeleted(r)) continue;
        const QString code = Texte(*serv, r, QStringLiteral("SERVCODE"));
        const std::int64_t id = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT MIN(SERVICE_REFERENCE_ID) FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :ETAB AND "
                           "UPPER(CODE) = UPPER(:CODE)"),
            {{"ETAB", session_.etablissementId}, {"CODE", code}}, -1);
        if (id > 0) {
            db::Run(connexion(), QStringLiteral("UPDATE SERVICES_REFERENCES SET LIBELLE = :LIB WHERE SERVICE_REFERENCE_ID = :ID"),
                    {{"LIB", Texte(*serv, r, QStringLiteral("SERVLIB"))}, {"ID", cle(id)}});
        } else {
            const QString pdef = Texte(*serv, r, QStringLiteral("SERVPDEF")).left(1),
                          stock = Texte(*serv, r, QStringLiteral("SERVSTOC")).left(1);
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, PREDEFINI, "
                                   "TYPE_SERVICE, LIBELLE, STOCK) VALUES (:ID, :ETAB, :CODE, :PDEF, :TYPE, :LIB, :STOCK)"),
                    {{"ID", cle(nouvelId())},
                     {"ETAB", session_.etablissementId},
                     {"CODE", code},
                     {"PDEF", pdef.isEmpty() ? QStringLiteral("N") : pdef},
                     {"TYPE", Texte(*serv, r, QStringLiteral("SERVGS"))},
                     {"LIB", Texte(*serv, r, QStringLiteral("SERVLIB"))},
                     {"STOCK", stock.isEmpty() ? QStringLiteral("N") : stock}});
        }
    }
    auto fb = ouvrir(QStringLiteral("FBSERV.DBF"));
    for (int r = 0; r < fb->RecordCount(); ++r) {
        if (fb->IsDeleted(r)) continue;
        const QString code = Texte(*fb, r, QStringLiteral("SERVNUM")), sens = Texte(*fb, r, QStringLiteral("SERVDR")).left(1);
        const std::int64_t ref = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT MIN(SERVICE_REFERENCE_ID) FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :ETAB AND "
                           "CODE = :CODE"),
            {{"ETAB", session_.etablissementId}, {"CODE", code}}, -1);
        // The rebuild skips a budget service that the list does not hold; here it stops the
        // reception.
        if (ref <= 0) throw ERefusReception(QStringLiteral("Impossible de trouver le service %1").arg(code));
        // A service has a row for each use, so code and use are tested together: one that had only
        // expenses gets a second row when the archive brings it revenue.
        if (!db::Exists(connexion(),
                        QStringLiteral("SELECT 1 FROM SERVICES WHERE SERVICE_REFERENCE_ID = :REF AND UTILISATION = :U"),
                        {{"REF", cle(ref)}, {"U", sens}}))
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (:ID, :REF, "
                                   ":U)"),
                    {{"ID", cle(nouvelId())}, {"REF", cle(ref)}, {"U", sens}});
    }
    upsertDomaines(false);
    upsertDomaines(true);
    ReceptionnerComptes(true);
    ReceptionnerRubriques();
    ReceptionnerProcedures();
    ReceptionnerNomenclature();
    // The accounts no budget line uses go; one another row still needs stays.
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT C.COMPTE_ID FROM COMPTES C WHERE C.ETABLISSEMENT_ID = :ETAB AND NOT EXISTS "
                                              "(SELECT 1 FROM IMPUTATIONS I WHERE I.COMPTE_ID = C.COMPTE_ID)"),
                               {{"ETAB", session_.etablissementId}});
    // The identifiers are collected first, so that the query is not walked while its own table
    // loses rows.
    std::vector<std::int64_t> comptes;
    for (q->First(); !q->Eof(); q->Next()) comptes.push_back(q->Fields(0).AsLargeInt());
    for (std::int64_t id : comptes) {
        // Each account is tried by itself. A foreign key that holds one back concerns that account
        // alone, and the loop goes on. Other errors are not caught here and stop the whole
        // reception.
        try {
            db::Run(connexion(), QStringLiteral("DELETE FROM COMPTES WHERE COMPTE_ID = :ID"), {{"ID", cle(id)}});
        } catch (const db::DbForeignKey&) {
            // still referenced elsewhere: it stays
        }
    }
}

// Receives the archive's chart into COMPTES_REFERENCES, which the establishments share, and only
// when the constant NOMENCLATURE_REFERENCE is N. Otherwise the chart stays as it is, and
// ReceptionnerLignes refuses a revenue line whose account is not in it. With maj false the unused
// revenue accounts are cleared out first; MettreAJourReferences passes true and does a clearing of
// its own at its end.
void TdmAssistRecepPrepaBud::ReceptionnerComptes(bool maj) {
    if (db::ScalarString(connexion(), QStringLiteral("SELECT MIN(NOMENCLATURE_REFERENCE) FROM CONSTANTES")) != QLatin1String("N"))
        return;
    if (!maj) {
        // Only this establishment's revenue accounts that no budget line uses go; a reference goes
        // when no establishment keeps an account of it, and a delete another row still needs is left.
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT C.COMPTE_ID FROM COMPTES C JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                           "C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :ETAB AND CR.UTILISATION = 'R' AND NOT EXISTS "
                           "(SELECT 1 FROM IMPUTATIONS I WHERE I.COMPTE_ID = C.COMPTE_ID)"),
            {{"ETAB", session_.etablissementId}});
        std::vector<std::int64_t> comptes;
        for (q->First(); !q->Eof(); q->Next()) comptes.push_back(q->Fields(0).AsLargeInt());
        for (std::int64_t id : comptes) {
            try {
                db::Run(connexion(), QStringLiteral("DELETE FROM COMPTES WHERE COMPTE_ID = :ID AND ETABLISSEMENT_ID = :ETAB"),
                        {{"ID", cle(id)}, {"ETAB", session_.etablissementId}});
            } catch (const db::DbForeignKey&) {
                // still referenced elsewhere: it stays
            }
        }
        // Then the shared revenue reference accounts no establishment keeps an account of (the
        // archive's chart brings back those it lists); another establishment's accounts are never
        // touched by this one's reception.
        db::Run(connexion(),
                QStringLiteral("DELETE CR FROM COMPTES_REFERENCES CR WHERE CR.UTILISATION = 'R' "
                               "AND NOT EXISTS (SELECT 1 FROM COMPTES C WHERE C.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID) "
                               "AND NOT EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID) "
                               "AND NOT EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = CR.COMPTE_REFERENCE_ID)"));
    }
    // The file decides how a new account is marked: revenue for PLAN.DBF, capital operation for
    // PLANC.DBF. An account that exists takes only the new label. A new number listed in both
    // files therefore keeps the marks of PLAN.DBF, read first, and ends with the label of
    // PLANC.DBF.
    for (const char* fichier : {"PLAN.DBF", "PLANC.DBF"}) {
        const bool capital = QLatin1String(fichier) == QLatin1String("PLANC.DBF");
        auto t = ouvrir(QString::fromLatin1(fichier));
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            const QString numero = Texte(*t, r, QStringLiteral("NCMPTE"));
            if (numero.isEmpty()) continue;
            const QString libelle = Texte(*t, r, QStringLiteral("LCMPTE")).left(30);
            const std::int64_t id = db::ScalarInteger(
                connexion(), QStringLiteral("SELECT MIN(COMPTE_REFERENCE_ID) FROM COMPTES_REFERENCES WHERE NUMERO = :N"),
                {{"N", numero}}, -1);
            if (id > 0) {
                db::Run(connexion(), QStringLiteral("UPDATE COMPTES_REFERENCES SET LIBELLE = :L WHERE COMPTE_REFERENCE_ID = :ID"),
                        {{"L", libelle}, {"ID", cle(id)}});
                continue;
            }
            const QString reserve = Texte(*t, r, QStringLiteral("RESERVE")).left(1);
            db::Run(connexion(),
                    QStringLiteral("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, "
                                   "RESERVE, OPERATION_EN_CAPITAL) VALUES (:ID, :N, :L, :U, :R, :CAP)"),
                    {{"ID", cle(nouvelId())},
                     {"N", numero},
                     {"L", libelle},
                     {"U", capital ? QString() : QStringLiteral("R")},
                     {"R", reserve.isEmpty() ? QStringLiteral("N") : reserve},
                     {"CAP", capital ? QStringLiteral("O") : QStringLiteral("N")}});
        }
    }
}

// Tells whether a budget line has to survive when the initial budget is replaced: either the usage
// test finds it in use, or an operation other than an initial budget has a line on it. The helper
// is created at the first call and kept, so the loop over the budget's lines does not build one
// for each.
bool TdmAssistRecepPrepaBud::LigneUtilisee(std::int64_t imputation) {
    if (!utilisation_) utilisation_ = std::make_unique<budget_decisions::TUtilisationImputation>(connexion());
    if (utilisation_->Utilisee(imputation)) return true;
    // A decision's line counts: its operation would lose its budget line.
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM LIGNES_OPERATIONS L JOIN OPERATIONS O ON O.OPERATION_ID = L.OPERATION_ID "
                                     "WHERE L.IMPUTATION_ID = :ID AND O.ORIGINE <> 'I'"),
                      {{"ID", cle(imputation)}});
}

// Writes the initial budget and gives back its operation, which EnregistrerOperationBI then marks.
// A first reception creates the operation. An update uses the existing one again and takes its old
// amounts out before the files are read, so a line that the new archive no longer holds ends at 0
// or disappears.
std::int64_t TdmAssistRecepPrepaBud::ReceptionnerBudget(bool lignesExistent) {
    std::int64_t operation = -1;
    if (lignesExistent) {
        operation = db::ScalarInteger(connexion(),
                                      QStringLiteral("SELECT MIN(OPERATION_ID) FROM OPERATIONS WHERE ETABLISSEMENT_ID = :ETAB "
                                                     "AND ORIGINE = 'I'"),
                                      {{"ETAB", session_.etablissementId}}, -1);
        if (operation <= 0) throw ERefusReception(QStringLiteral("Le budget initial de l'établissement est introuvable."));
        // Only the initial budget's own lines are reset: what decisions brought stays on the lines.
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT L.IMPUTATION_ID, L.MONTANT FROM LIGNES_OPERATIONS L WHERE "
                                                  "L.OPERATION_ID = :OP"),
                                   {{"OP", cle(operation)}});
        // The lines are read in full before the loop, which changes and deletes rows of the same
        // table.
        std::vector<std::pair<std::int64_t, Currency>> lignes;
        for (q->First(); !q->Eof(); q->Next()) lignes.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsCurrency());
        for (const auto& [imputation, ancien] : lignes) {
            if (LigneUtilisee(imputation)) {
                // A line in use stays, with its initial amount set to 0 and taken off BUDGETISE.
                // With 1000.00 from the initial budget and 200.00 from a decision, BUDGETISE goes
                // from 1200.00 to 200.00, and the decision's share is untouched.
                db::Run(connexion(),
                        QStringLiteral("UPDATE LIGNES_OPERATIONS SET MONTANT = 0 WHERE OPERATION_ID = :OP AND IMPUTATION_ID = :IMP"),
                        {{"OP", cle(operation)}, {"IMP", cle(imputation)}});
                db::Run(connexion(), QStringLiteral("UPDATE IMPUTATIONS SET BUDGETISE = BUDGETISE - :M WHERE IMPUTATION_ID = :IMP"),
                        {{"M", ancien}, {"IMP", cle(imputation)}});
            } else {
                // A line that nothing uses goes altogether. The operation's line is deleted before
                // the budget line it points at.
                db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP AND IMPUTATION_ID = :IMP"),
                        {{"OP", cle(operation)}, {"IMP", cle(imputation)}});
                db::Run(connexion(), QStringLiteral("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID = :IMP"), {{"IMP", cle(imputation)}});
            }
        }
    } else {
        operation = nouvelId();
        db::Run(connexion(),
                QStringLiteral("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, DATE_SAISIE, ORIGINE) VALUES (:ID, "
                               ":ETAB, :DATE, 'I')"),
                {{"ID", cle(operation)}, {"ETAB", session_.etablissementId}, {"DATE", QDate::currentDate()}});
    }
    // Both calls write into the same operation. Each loads its own lookup maps, so the expenses
    // see the accounts that the revenue has just created.
    ReceptionnerLignes(QStringLiteral("FBREC.DBF"), QStringLiteral("R"), true, lignesExistent, operation);
    ReceptionnerLignes(QStringLiteral("FBDEP.DBF"), QStringLiteral("D"), false, lignesExistent, operation);
    return operation;
}

// Writes one budget line, and one line of the initial operation, for each row of the file. Codes
// become identifiers through maps loaded once, which compare exactly, letter case included. An
// unknown service stops the reception, while a domain or activity that is not found is stored as
// null on the line.
void TdmAssistRecepPrepaBud::ReceptionnerLignes(const QString& fichier, const QString& sens, bool recette, bool maj,
                                                std::int64_t operation) {
    const db::NamedValues etab{{"ETAB", session_.etablissementId}};
    // Each query must select the code first and the identifier second. If a code comes twice, the
    // last identifier read is the one kept.
    auto carte = [&](const QString& sql) {
        std::map<QString, std::int64_t> m;
        auto q = db::OpenStatement(connexion(), sql, etab);
        for (q->First(); !q->Eof(); q->Next()) m[q->Fields(0).AsString()] = q->Fields(1).AsLargeInt();
        return m;
    };
    auto domaines = carte(QStringLiteral("SELECT CODE, DOMAINE_ID FROM DOMAINES WHERE ETABLISSEMENT_ID = :ETAB"));
    auto activites = carte(QStringLiteral("SELECT CODE, ACTIVITE_ID FROM ACTIVITES WHERE ETABLISSEMENT_ID = :ETAB"));
    auto comptes = carte(QStringLiteral("SELECT CR.NUMERO, C.COMPTE_ID FROM COMPTES C JOIN COMPTES_REFERENCES CR ON "
                                        "CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :ETAB"));
    // The use is part of the search, because one service code has a SERVICE_ID for revenue and
    // another for expenses. The wrong one would book the line on the other side of the budget.
    auto services = carte(QStringLiteral("SELECT SR.CODE, S.SERVICE_ID FROM SERVICES S JOIN SERVICES_REFERENCES SR ON "
                                         "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE SR.ETABLISSEMENT_ID = :ETAB "
                                         "AND S.UTILISATION = '") +
                          (recette ? QStringLiteral("R") : QStringLiteral("D")) + QLatin1Char('\''));
    auto id = [](const std::map<QString, std::int64_t>& m, const QString& code) {
        const auto it = m.find(code);
        return it == m.end() ? db::Value() : db::Value(static_cast<long long>(it->second));
    };
    auto t = ouvrir(fichier);
    for (int r = 0; r < t->RecordCount(); ++r) {
        if (t->IsDeleted(r)) continue;
        const QString numero = Texte(*t, r, QStringLiteral("NCMPTE"));
        // A revenue line must have its account in the shared chart, or the reception stops. The
        // establishment's own account is created when it is first needed and entered into the map,
        // so that a later row with the same number uses it and does not create another.
        if (recette) {
            const std::int64_t ref = db::ScalarInteger(
                connexion(), QStringLiteral("SELECT MIN(COMPTE_REFERENCE_ID) FROM COMPTES_REFERENCES WHERE NUMERO = :N"),
                {{"N", numero}}, -1);
            if (ref <= 0) throw ERefusReception(QStringLiteral("Le compte %1 n'est pas référencé.").arg(numero));
            if (comptes.find(numero) == comptes.end()) {
                const std::int64_t c = nouvelId();
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (:ID, "
                                       ":REF, :ETAB)"),
                        {{"ID", cle(c)}, {"REF", cle(ref)}, {"ETAB", session_.etablissementId}});
                comptes[numero] = c;
            }
        }
        const QString service = Texte(*t, r, QStringLiteral("SERVNUM"));
        const auto s = services.find(service);
        if (s == services.end())
            throw ERefusReception(QStringLiteral("Impossible de trouver le service %1 (%2)")
                                      .arg(service, recette ? QStringLiteral("recettes") : QStringLiteral("dépenses")));
        const db::Value domaine = id(domaines, Texte(*t, r, QStringLiteral("DOMNUM")));
        const db::Value activite = id(activites, Texte(*t, r, QStringLiteral("ACTINUM")));
        const db::Value compte = numero.isEmpty() ? db::Value() : id(comptes, numero);
        const Currency budm = montant(*t, r, QStringLiteral("BUDM"));
        // On an update the line may already exist; it is found by service, domain, activity and
        // account. <=> is MySQL's equality that also holds between two nulls: with a plain = a
        // line without an account would not be found, and a second one would be inserted beside
        // it.
        if (maj) {
            const std::int64_t existante = db::ScalarInteger(
                connexion(),
                QStringLiteral("SELECT MIN(IMPUTATION_ID) FROM IMPUTATIONS WHERE SERVICE_ID = :S AND DOMAINE_ID <=> :D AND "
                               "ACTIVITE_ID <=> :A AND COMPTE_ID <=> :C"),
                {{"S", cle(s->second)}, {"D", domaine}, {"A", activite}, {"C", compte}}, -1);
            if (existante > 0) {
                // Reset to 0 (or removed) before: the line takes the new amount on top of the decisions'.
                const Currency ancien = db::ScalarCurrency(
                    connexion(),
                    QStringLiteral("SELECT SUM(MONTANT) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP AND IMPUTATION_ID = :IMP"),
                    {{"OP", cle(operation)}, {"IMP", cle(existante)}});
                // What the operation now holds on this line is taken off before the new amount
                // goes on, so the result is right whether or not the line was reset. With
                // BUDGETISE at 200.00 after the reset, an old amount of 0 and a new one of
                // 1100.00, it becomes 1300.00.
                db::Run(connexion(), QStringLiteral("UPDATE IMPUTATIONS SET BUDGETISE = BUDGETISE - :A + :N WHERE IMPUTATION_ID = :IMP"),
                        {{"A", ancien}, {"N", budm}, {"IMP", cle(existante)}});
                // The operation's line is there when the reset kept it at 0. It is missing when
                // the budget line was brought by a decision alone, and is then inserted.
                if (db::Exists(connexion(),
                               QStringLiteral("SELECT 1 FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP AND IMPUTATION_ID = :IMP"),
                               {{"OP", cle(operation)}, {"IMP", cle(existante)}}))
                    db::Run(connexion(),
                            QStringLiteral("UPDATE LIGNES_OPERATIONS SET MONTANT = :N WHERE OPERATION_ID = :OP AND "
                                           "IMPUTATION_ID = :IMP"),
                            {{"N", budm}, {"OP", cle(operation)}, {"IMP", cle(existante)}});
                else
                    db::Run(connexion(),
                            QStringLiteral("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, "
                                           "NUMERO, SENS, MONTANT, RAPPEL) VALUES (:LID, :OP, :IMP, :IMP, 'R', :N, 0)"),
                            {{"LID", cle(nouvelId())}, {"OP", cle(operation)}, {"IMP", cle(existante)}, {"N", budm}});
                continue;
            }
        }
        // BUDGETISE and the operation's line start from the same amount, the file's BUDM, which is
        // what a later update relies on when it takes the old amount off again. NUMERO takes the
        // identifier of the budget line.
        const std::int64_t imputation = nouvelId();
        db::Run(connexion(),
                QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, "
                               "BUDGETISE, VALIDE) VALUES (:ID, :S, :D, :A, :C, :B, 'O')"),
                {{"ID", cle(imputation)}, {"S", cle(s->second)}, {"D", domaine}, {"A", activite}, {"C", compte}, {"B", budm}});
        db::Run(connexion(),
                QStringLiteral("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, NUMERO, SENS, "
                               "MONTANT, RAPPEL) VALUES (:LID, :OP, :IMP, :IMP, 'R', :B, 0)"),
                {{"LID", cle(nouvelId())}, {"OP", cle(operation)}, {"IMP", cle(imputation)}, {"B", budm}});
    }
    Q_UNUSED(sens);
}

// Records the state that EtatBudget reads: once it is E, the check and the run both refuse another
// reception. With a key on OPERATION_ID, the one statement serves both cases: it inserts at the
// first reception, and turns P into E when the executory budget follows on the same operation.
void TdmAssistRecepPrepaBud::EnregistrerOperationBI(TTypeArchive type, std::int64_t operation, const QString& resultatAC) {
    const QString etat = type == TTypeArchive::Executoire ? QStringLiteral("E") : QStringLiteral("P");
    db::Run(connexion(),
            QStringLiteral("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE, RESULTAT_AC) VALUES (:OP, :ETAT, "
                           ":RES) ON DUPLICATE KEY UPDATE PROVISOIRE_EXECUTOIRE = VALUES(PROVISOIRE_EXECUTOIRE), "
                           "RESULTAT_AC = VALUES(RESULTAT_AC)"),
            {{"OP", cle(operation)}, {"ETAT", etat}, {"RES", texteOuNull(resultatAC.trimmed())}});
}

// ---- catering ----

void TdmAssistRecepPrepaBud::ReceptionnerSRH() {
    // Each catering file is optional, and its block runs only if it was unpacked. srh stays at -1
    // without SRH.DBF, and the other rows are then written without an owner. The order of the
    // blocks counts: charges and revenue come before the links between them, and expenses and
    // charges before their imputations, since the later blocks find the earlier rows by label.
    std::int64_t srh = -1;
    if (present(QStringLiteral("SRH.DBF"))) {
        srh = db::ScalarInteger(connexion(), QStringLiteral("SELECT MIN(SRH_ID) FROM SRH WHERE UPPER(ETABLISSEMENT_ID) = UPPER(:ETAB)"),
                                {{"ETAB", session_.etablissementId}}, -1);
        if (srh <= 0) {
            srh = nouvelId();
            db::Run(connexion(), QStringLiteral("INSERT INTO SRH (SRH_ID, ETABLISSEMENT_ID) VALUES (:ID, :ETAB)"),
                    {{"ID", cle(srh)}, {"ETAB", session_.etablissementId}});
        }
        auto t = ouvrir(QStringLiteral("SRH.DBF"));
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            db::NamedValues v{{"ID", cle(srh)}, {"CALC", texteOuNull(Texte(*t, r, QStringLiteral("CALC_CNMPR")).left(1))}};
            // A catering window opened before this reception may not save over what it brings.
            QStringList sets{QStringLiteral("CALC_CNMPR = :CALC"), QStringLiteral("VERSION_SAISIE = VERSION_SAISIE + 1")};
            // The seven fields CHG_FCT1 to CHG_FCT7 fill TYPE_CHGFCT1 to TYPE_CHGFCT7, each
            // through a parameter of its own, T1 to T7. A blank one is stored as null.
            for (int k = 1; k <= 7; ++k) {
                const QString nom = QStringLiteral("T%1").arg(k);
                sets << QStringLiteral("TYPE_CHGFCT%1 = :%2").arg(k).arg(nom);
                v.push_back({nom, texteOuNull(Texte(*t, r, QStringLiteral("CHG_FCT%1").arg(k)))});
            }
            db::Run(connexion(), QStringLiteral("UPDATE SRH SET %1 WHERE SRH_ID = :ID").arg(sets.join(QStringLiteral(", "))), v);
        }
    }
    // The queries below need a real null, not -1. They compare it with <=>, so rows received
    // without an owner are found again as well.
    const db::Value srhId = srh > 0 ? cle(srh) : db::Value();
    auto idCode = [&](const QString& table, const QString& colonne, const QString& code) {
        // An empty code is not searched for, and an unknown one also gives null. What null means
        // is left to the caller: the revenue leaves the column out, the imputations store the
        // null.
        if (code.isEmpty()) return db::Value();
        const std::int64_t id = db::ScalarInteger(
            connexion(), QStringLiteral("SELECT MIN(%1) FROM %2 WHERE ETABLISSEMENT_ID = :ETAB AND CODE = :CODE").arg(colonne, table),
            {{"ETAB", session_.etablissementId}, {"CODE", code}}, -1);
        return id > 0 ? cle(id) : db::Value();
    };
    // One row per copy, found by its key (the owner, the rank, the copy) and updated, or created.
    auto ecrire = [&](const QString& table, const QString& idCol, const QString& proprio, const db::Value& proprioId,
                      const QString& rangCol, int rang, const QString& dravo, const db::NamedValues& valeurs) {
        // The names in valeurs serve both as columns of the table and as parameters of the
        // statement. They must therefore be real column names and must differ from ID, PROPRIO,
        // RANG and DRAVO, which this routine adds itself.
        const std::int64_t existant = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 <=> :PROPRIO AND %4 = :RANG AND DRAVO = :DRAVO")
                .arg(idCol, table, proprio, rangCol),
            {{"PROPRIO", proprioId}, {"RANG", rang}, {"DRAVO", dravo}}, -1);
        QStringList colonnes;
        for (const auto& v : valeurs) colonnes << v.name;
        db::NamedValues v = valeurs;
        if (existant > 0) {
            QStringList sets;
            // For the names LIBELLE and MONTANT this gives LIBELLE = :LIBELLE, MONTANT = :MONTANT.
            // Columns that valeurs does not name keep what the row holds.
            for (const QString& c : colonnes) sets << c + QStringLiteral(" = :") + c;
            v.push_back({"ID", cle(existant)});
            db::Run(connexion(), QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :ID").arg(table, sets.join(QStringLiteral(", ")), idCol),
                    v);
            return existant;
        }
        const std::int64_t id = nouvelId();
        v.push_back({"ID", cle(id)});
        v.push_back({"PROPRIO", proprioId});
        v.push_back({"RANG", rang});
        v.push_back({"DRAVO", dravo});
        // The columns are joined a second time with a colon before each name, and the colon in
        // front of %6 serves the first: LIBELLE and MONTANT give :LIBELLE, :MONTANT. Both lists
        // come from the same names and so stay in step.
        db::Run(connexion(),
                QStringLiteral("INSERT INTO %1 (%2, %3, %4, DRAVO, %5) VALUES (:ID, :PROPRIO, :RANG, :DRAVO, :%6)")
                    .arg(table, idCol, proprio, rangCol, colonnes.join(QStringLiteral(", ")),
                         colonnes.join(QStringLiteral(", :"))),
                v);
        return id;
    };
    // Each catering row is written twice, with DRAVO at O and at N. The searches by label further
    // down read the N copy, so both must be written before the next file is received.
    const QString copies[] = {QStringLiteral("O"), QStringLiteral("N")};
    if (present(QStringLiteral("SRH_CF.DBF"))) {
        auto t = ouvrir(QStringLiteral("SRH_CF.DBF"));
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            // The word in TYPE_CF becomes a number: GLOBAL gives 2, TAUXMONT gives 1, and any
            // other text gives 0. The rank of a charge is the file's own INDEX_CHG, whereas the
            // other catering files are ranked by counting their rows.
            const QString type = Texte(*t, r, QStringLiteral("TYPE_CF"));
            for (const QString& dravo : copies)
                ecrire(QStringLiteral("SRH_CHGFCT"), QStringLiteral("SRH_CHGFCT_ID"), QStringLiteral("SRH_ID"), srhId,
                       QStringLiteral("INDEX_CHG"), Texte(*t, r, QStringLiteral("INDEX_CHG")).toInt(), dravo,
                       {{"LIBELLE", Texte(*t, r, QStringLiteral("LIBELLE"))},
                        {"TYPE_CHGFCT", type == QLatin1String("GLOBAL") ? 2 : type == QLatin1String("TAUXMONT") ? 1 : 0},
                        {"MONTANT", montant(*t, r, QStringLiteral("MONTANT"))}});
        }
    }
    if (present(QStringLiteral("SRH_REC.DBF"))) {
        auto t = ouvrir(QStringLiteral("SRH_REC.DBF"));
        // Counts the rows that are not deleted, so the ranks run 1, 2, 3 without gaps. A row is
        // found again at the next reception by this rank, not by its label: if the file's order
        // changes, the stored rows take over each other's values.
        int rang = 0;
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            ++rang;
            const QString compte = Texte(*t, r, QStringLiteral("COMPTE_ID"));
            // The file gives an account number, which is looked up among this establishment's
            // accounts through the shared chart. The budget lines are already written at this
            // point, so the accounts they created are found too.
            const std::int64_t c = compte.isEmpty()
                                       ? -1
                                       : db::ScalarInteger(connexion(),
                                                           QStringLiteral("SELECT MIN(C.COMPTE_ID) FROM COMPTES C JOIN COMPTES_REFERENCES "
                                                                          "CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                                                          "WHERE C.ETABLISSEMENT_ID = :ETAB AND CR.NUMERO = :N"),
                                                           {{"ETAB", session_.etablissementId}, {"N", compte}}, -1);
            db::NamedValues valeurs{{"LIBELLE", Texte(*t, r, QStringLiteral("LIBELLE"))},
                        // The kind ("E", "C", "A") and the food-credit mark ("O", "N") are letters.
                        {"TYPE_RECETTE", texteOuNull(Texte(*t, r, QStringLiteral("TYPE_REC")).trimmed().toUpper().left(1))},
                        {"CREDNOU", texteOuNull(Texte(*t, r, QStringLiteral("CREDNOU")).trimmed().toUpper().left(1))},
                        {"NBRJOURS", Texte(*t, r, QStringLiteral("NBRJOURS")).toInt()},
                        {"NBRREPASJOUR", Texte(*t, r, QStringLiteral("NBRREPASJO")).toInt()},
                        {"NOMBRE", Texte(*t, r, QStringLiteral("NOMBRE")).toInt()},
                        {"PRIXUNIT", montant(*t, r, QStringLiteral("PRIXUNIT"))},
                        {"MONTANT", montant(*t, r, QStringLiteral("MONTANT"))}};
            // A domain, activity or account not found leaves what the row holds (null on a new row).
            const db::Value domaine = idCode(QStringLiteral("DOMAINES"), QStringLiteral("DOMAINE_ID"),
                                             Texte(*t, r, QStringLiteral("DOMAINE")));
            const db::Value activite = idCode(QStringLiteral("ACTIVITES"), QStringLiteral("ACTIVITE_ID"),
                                              Texte(*t, r, QStringLiteral("ACTIVITE")));
            if (!domaine.isNull()) valeurs.push_back({"DOMAINE_ID", domaine});
            if (!activite.isNull()) valeurs.push_back({"ACTIVITE_ID", activite});
            if (c > 0) valeurs.push_back({"COMPTE_ID", cle(c)});
            for (const QString& dravo : copies)
                ecrire(QStringLiteral("SRH_RECETTES"), QStringLiteral("SRH_RECETTE_ID"), QStringLiteral("SRH_ID"), srhId,
                       QStringLiteral("INDEX_ID"), rang, dravo, valeurs);
        }
    }
    if (present(QStringLiteral("SRH_RCF.DBF"))) {
        auto t = ouvrir(QStringLiteral("SRH_RCF.DBF"));
        // Finds the N copy with this label under the same catering record, and gives null when
        // there is none. If two rows bear the label, the lowest identifier is taken.
        auto travail = [&](const QString& table, const QString& idCol, const QString& libelle) {
            const std::int64_t id = db::ScalarInteger(
                connexion(),
                QStringLiteral("SELECT MIN(%1) FROM %2 WHERE LIBELLE = :L AND DRAVO = 'N' AND SRH_ID <=> :SRH").arg(idCol, table),
                {{"L", libelle}, {"SRH", srhId}}, -1);
            return id > 0 ? cle(id) : db::Value();
        };
        int rang = 0;
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            ++rang;
            // Both copies share the working revenue and charge.
            const db::Value recette = travail(QStringLiteral("SRH_RECETTES"), QStringLiteral("SRH_RECETTE_ID"),
                                              Texte(*t, r, QStringLiteral("RECETTE")));
            const db::Value charge = travail(QStringLiteral("SRH_CHGFCT"), QStringLiteral("SRH_CHGFCT_ID"),
                                             Texte(*t, r, QStringLiteral("CHARGE")));
            const Currency mt = montant(*t, r, QStringLiteral("MONTANT")), taux = montant(*t, r, QStringLiteral("TAUX"));
            for (const QString& dravo : copies) {
                // This row has two owners, a revenue and a charge, while ecrire handles one. The
                // same rule is therefore written out here: search by the full key with <=>, as
                // either owner may be null, then update the amounts or insert.
                const db::NamedValues cleLigne{{"REC", recette}, {"CHG", charge}, {"RANG", rang}, {"DRAVO", dravo}};
                const std::int64_t existant = db::ScalarInteger(
                    connexion(),
                    QStringLiteral("SELECT MIN(SRH_RECETTE_CHGFCT_ID) FROM SRH_RECETTES_CHGFCT WHERE SRH_RECETTE_ID <=> :REC "
                                   "AND SRH_CHGFCT_ID <=> :CHG AND INDEX_ID = :RANG AND DRAVO = :DRAVO"),
                    cleLigne, -1);
                if (existant > 0) {
                    db::Run(connexion(),
                            QStringLiteral("UPDATE SRH_RECETTES_CHGFCT SET MONTANT = :M, TAUX = :T WHERE SRH_RECETTE_CHGFCT_ID "
                                           "= :ID"),
                            {{"M", mt}, {"T", taux}, {"ID", cle(existant)}});
                    continue;
                }
                db::NamedValues v = cleLigne;
                v.push_back({"ID", cle(nouvelId())});
                v.push_back({"M", mt});
                v.push_back({"T", taux});
                db::Run(connexion(),
                        QStringLiteral("INSERT INTO SRH_RECETTES_CHGFCT (SRH_RECETTE_CHGFCT_ID, SRH_RECETTE_ID, SRH_CHGFCT_ID, "
                                       "MONTANT, TAUX, INDEX_ID, DRAVO) VALUES (:ID, :REC, :CHG, :M, :T, :RANG, :DRAVO)"),
                        v);
            }
        }
    }
    if (present(QStringLiteral("SRH_DEP.DBF"))) {
        auto t = ouvrir(QStringLiteral("SRH_DEP.DBF"));
        int rang = 0;
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            ++rang;
            for (const QString& dravo : copies)
                ecrire(QStringLiteral("SRH_DEPENSES"), QStringLiteral("SRH_DEPENSE_ID"), QStringLiteral("SRH_ID"), srhId,
                       QStringLiteral("INDEX_ID"), rang, dravo,
                       {{"LIBELLE", Texte(*t, r, QStringLiteral("LIBELLE"))}, {"MONTANT", montant(*t, r, QStringLiteral("MONTANT"))}});
        }
    }
    // The imputations of the expenses and of the charges, linked to the working copy of their owner.
    const struct {
        // For each file, the table that holds the owner of its rows. idCol and proprio have equal
        // values but different parts: the first is read in the owner's table, the second is the
        // column of SRH_IMPUTATIONS that points at it.
        const char* fichier;
        const char* table;
        const char* idCol;
        const char* proprio;
    } imputations[] = {{"SRH_IMPD.DBF", "SRH_DEPENSES", "SRH_DEPENSE_ID", "SRH_DEPENSE_ID"},
                       {"SRH_IMPC.DBF", "SRH_CHGFCT", "SRH_CHGFCT_ID", "SRH_CHGFCT_ID"}};
    for (const auto& k : imputations) {
        if (!present(QString::fromLatin1(k.fichier))) continue;
        auto t = ouvrir(QString::fromLatin1(k.fichier));
        int rang = 0;
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            ++rang;
            // The owner is found by its label in the N copy, and both copies of the imputation are
            // tied to that one row. If the label is unknown, the imputation is still written,
            // without an owner.
            const std::int64_t proprio = db::ScalarInteger(
                connexion(),
                QStringLiteral("SELECT MIN(%1) FROM %2 WHERE LIBELLE = :L AND DRAVO = 'N' AND SRH_ID <=> :SRH")
                    .arg(QString::fromLatin1(k.idCol), QString::fromLatin1(k.table)),
                {{"L", Texte(*t, r, QStringLiteral("LIBELLE"))}, {"SRH", srhId}}, -1);
            for (const QString& dravo : copies)
                ecrire(QStringLiteral("SRH_IMPUTATIONS"), QStringLiteral("SRH_IMPUTATION_ID"), QString::fromLatin1(k.proprio),
                       proprio > 0 ? cle(proprio) : db::Value(), QStringLiteral("INDEX_ID"), rang, dravo,
                       {{"DOMAINE_ID", idCode(QStringLiteral("DOMAINES"), QStringLiteral("DOMAINE_ID"),
                                              Texte(*t, r, QStringLiteral("DOMAINE")))},
                        {"ACTIVITE_ID", idCode(QStringLiteral("ACTIVITES"), QStringLiteral("ACTIVITE_ID"),
                                               Texte(*t, r, QStringLiteral("ACTIVITE")))},
                        {"MONTANT", montant(*t, r, QStringLiteral("MONTANT"))}});
        }
    }
}

// ---- the job tables ----

void TdmAssistRecepPrepaBud::ReceptionnerEmplois() {
    // Describes the job files as data: where the rows of each go, and which field fills which
    // column. The two names differ in one place: in EMPLOIS.DBF the field LIBELLE fills the column
    // CATEGORIE.
    struct Table {
        const char* fichier;
        const char* table;
        std::vector<std::pair<const char*, const char*>> colonnes;  // column <- field
    };
    const Table tables[] = {{"FONCTIONS.DBF", "FONCTIONS_EMPLOYEUR", {{"EMPLOYEUR", "EMPLOYEUR"}, {"LIBELLE", "LIBELLE"}}},
                            {"CATEGORIES.DBF",
                             "CATEGORIES_EMPLOI",
                             {{"FONCTION", "FONCTION"}, {"LIBELLE", "LIBELLE"}, {"PREDEFINI", "PREDEFINI"}}},
                            {"EMP_FONC.DBF", "EMPLOIS_FONCTION", {{"FONCTION", "FONCTION"}, {"MONTANT", "MONTANT"}}},
                            {"EMP_EMP.DBF", "EMPLOIS_EMPLOYEUR", {{"EMPLOYEUR", "EMPLOYEUR"}, {"MONTANT", "MONTANT"}, {"OBS", "OBS"}}},
                            {"EMPLOIS.DBF",
                             "EMPLOIS",
                             {{"FONCTION", "FONCTION"}, {"CATEGORIE", "LIBELLE"}, {"NOMBRE", "NOMBRE"}}}};
    for (const Table& k : tables) {
        if (!present(QString::fromLatin1(k.fichier))) continue;
        auto t = ouvrir(QString::fromLatin1(k.fichier));
        QStringList colonnes{QStringLiteral("ETABLISSEMENT_ID")}, valeurs{QStringLiteral(":ETAB")};
        std::vector<int> champs;
        for (const auto& [colonne, champ] : k.colonnes) {
            // The fields are resolved once per file, before the first insert, so a missing one
            // stops the reception even when the file has no rows. champs runs parallel to
            // k.colonnes, and the loop over the rows uses one index for both.
            const int i = t->FieldIndex(QString::fromLatin1(champ));
            if (i < 0)
                throw ERefusReception(QStringLiteral("Le champ %1 manque dans le fichier %2.")
                                          .arg(QString::fromLatin1(champ), QString::fromLatin1(k.fichier)));
            champs.push_back(i);
            colonnes << QString::fromLatin1(colonne);
            valeurs << QStringLiteral(":") + QString::fromLatin1(colonne);
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(QString::fromLatin1(k.table), colonnes.join(QStringLiteral(", ")),
                                     valeurs.join(QStringLiteral(", ")));
        // Rows are inserted without a search for existing ones. This step belongs to the executory
        // reception, and once the budget is marked E the run accepts no other that would add them
        // a second time.
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            db::NamedValues v{{"ETAB", session_.etablissementId}};
            for (std::size_t c = 0; c < champs.size(); ++c) {
                const int i = champs[c];
                // The dBase type of the field decides the value. N and F are numbers and go
                // through Currency, counts such as NOMBRE included; a null one becomes a default
                // Currency, while a null of another type stays null. Ordinary texts are trimmed,
                // memo texts are not.
                const char type = t->Field(i).type;
                const QString nom = QString::fromLatin1(k.colonnes[c].first);
                if (t->IsNull(r, i))
                    v.push_back({nom, (type == 'N' || type == 'F') ? db::Value(Currency()) : db::Value()});
                else if (type == 'N' || type == 'F')
                    v.push_back({nom, t->AsCurrency(r, i)});
                else if (type == 'M')
                    v.push_back({nom, t->AsString(r, i)});  // the memo kept as it was written
                else
                    v.push_back({nom, t->AsString(r, i).trimmed()});
            }
            db::Run(connexion(), sql, v);
        }
    }
}

// ---- the prints ----

std::unique_ptr<report::Report> TdmAssistRecepPrepaBud::CreerLettre() {
    // The standard sentence is built only when no body is set, and is then kept in the member. A
    // text already there is printed as it stands, and after the first letter a change of the
    // working date no longer changes the body.
    if (corpsLettre_.isEmpty())
        corpsLettre_ = QStringLiteral("          Conformément aux dispositions de l'article R421-59 du code de l'éducation, j'ai "
                                      "l'honneur de vous transmettre le budget exécutoire de l'établissement pour l'exercice ") +
                       QString::number(session_.anneeExercice) + QStringLiteral(" à la date du ") +
                       session_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.');
    auto e = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT PATRONYME, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, COMPTABLE, "
                                              "CHEF_ETABLISSEMENT FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
                               {{"ETAB", session_.etablissementId}});
    // Without a row for the establishment, each field gives an empty text and the letter is still
    // produced.
    auto f = [&](const char* nom) { return e->IsEmpty() ? QString() : e->FieldByName(nom).AsString(); };
    const QString p = QStringLiteral("1");
    std::vector<QStringList> l{{p, QStringLiteral("ETABLISSEMENT : ") + session_.etablissementId},
                               {p, f("PATRONYME")},
                               {p, f("ADRESSE1")},
                               {p, f("ADRESSE2")},
                               {p, f("CODE_POSTAL")},
                               {p, f("VILLE")},
                               {p, QStringLiteral("Le ") + session_.dateTravail.toString(QStringLiteral("dd/MM/yyyy"))},
                               {p, QStringLiteral("Le Chef d'établissement")},
                               {p, QStringLiteral("à")},
                               {p, f("COMPTABLE")},
                               {p, QStringLiteral("OBJET : Budget de l'établissement")},
                               {p, corpsLettre_},
                               {p, QStringLiteral("Le Chef d'établissement,")},
                               {p, f("CHEF_ETABLISSEMENT")}};
    auto r = budget_decisions::TdmDBMEdition::CreerDocument(QStringLiteral("BI - Lettre agent comptable"), l);
    r->setTitle(QStringLiteral("Aperçu avant impression de la lettre à l'agent comptable"));
    return r;
}

// Hands the letter to the caller's preview and learns from the report's signal whether it was
// printed. The handler writes to a local variable by reference, so apercu must not return before
// the printing is over: a signal sent later would reach a variable that no longer exists.
bool TdmAssistRecepPrepaBud::ImprimerLettre(const std::function<void(report::Report&)>& apercu) {
    auto r = CreerLettre();
    bool imprime = false;
    QObject::connect(r.get(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
    apercu(*r);
    // Goes from false to true and not back: opening the preview again and closing it without
    // printing does not undo an earlier print.
    lettreImprimee_ = lettreImprimee_ || imprime;
    return imprime;
}

// Prints the budget lines straight from the unpacked files, so it does not need the reception to
// have run; from the database it takes just the establishment's name. The rows are copied into a
// table in memory in the order of the files. The groups break when their key changes, so the rows
// of a service have to stand together in the file.
std::unique_ptr<report::Report> TdmAssistRecepPrepaBud::CreerEtatBudget() {
    using report::Band;
    using report::BandKind;
    using report::ComputedValue;
    using report::RenderContext;
    auto etab = ouvrir(QStringLiteral("ETABLISSEMENTS.DBF"));
    auto f = [&](const char* nom) { return etab->RecordCount() ? Texte(*etab, 0, QString::fromLatin1(nom)) : QString(); };
    const QString nom = db::ScalarString(connexion(),
                                         QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB"),
                                         {{"ETAB", session_.etablissementId}})
                            .trimmed();

    // One row per budget line, expenses first; whether its service, domain and activity differ from
    // the line before is known here, the page breaks only while printing.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("SENS"), QStringLiteral("CLE_SERVICE"), QStringLiteral("SERVICE"), QStringLiteral("DOMAINE"),
                    QStringLiteral("ACTIVITE"), QStringLiteral("COMPTE"), QStringLiteral("MONTANT"),
                    QStringLiteral("NOUVEAU_SERVICE"), QStringLiteral("NOUVEAU_DOMAINE"), QStringLiteral("NOUVELLE_ACTIVITE")});
    // The key joins the side and the service code, as in D|ADM and R|ADM. Without the side, a
    // service that closes the expenses and opens the revenue would have the same key on both
    // sides.
    for (const char* sens : {"D", "R"}) {
        const bool recette = QLatin1String(sens) == QLatin1String("R");
        auto t = ouvrir(recette ? QStringLiteral("FBREC.DBF") : QStringLiteral("FBDEP.DBF"));
        QString service, domaine, activite;
        bool premiere = true;
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            const QString s = Texte(*t, r, QStringLiteral("SERVNUM")), d = Texte(*t, r, QStringLiteral("DOMNUM")),
                          a = Texte(*t, r, QStringLiteral("ACTINUM"));
            // A change passes down to the finer codes: after A, 1, x a row with B, 1, x is new on
            // all three levels, and a row with A, 2, x is new in domain and activity. The first
            // row of each side counts as new whatever its codes are.
            const bool ns = premiere || s != service, nd = ns || d != domaine, na = nd || a != activite;
            auto oui = [](bool b) { return b ? QStringLiteral("O") : QStringLiteral("N"); };
            source->addRow({QString::fromLatin1(sens), QString::fromLatin1(sens) + QLatin1Char('|') + s, s, d, a,
                            recette ? Texte(*t, r, QStringLiteral("NCMPTE")) : QString(),
                            QVariant::fromValue(montant(*t, r, QStringLiteral("BUDM"))), oui(ns), oui(nd), oui(na)});
            service = s;
            domaine = d;
            activite = a;
            premiere = false;
        }
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des lignes budgétaires"));
    r->setDocumentName(QStringLiteral("Budget initial receptionne"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(8, 8, 8, 8);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    constexpr double largeur = 194, h = 4.2;

    // The header of every page.
    Band& tete = r->addBand(BandKind::PageHeader);
    auto texte = [&](const QString& t, double x, double y, double w) -> report::TextItem& {
        return tete.addText(t, QRectF(x, y, w, h));
    };
    // The two labels are left out with their values when the archive names none, but the positions
    // are fixed, so the lines below do not move up.
    if (!f("NOMMINIST").isEmpty()) {
        texte(QStringLiteral("Ministère :"), 0, 0, 20).setBold(true);
        texte(f("NOMMINIST"), 20, 0, 110);
    }
    if (!f("LIBACADEM").isEmpty()) {
        texte(QStringLiteral("Académie :"), 0, 4.5, 20).setBold(true);
        texte(f("LIBACADEM"), 20, 4.5, 110);
    }
    texte(QStringLiteral("Exercice : ") + QString::number(session_.anneeExercice), 0, 9, 60).setBold(true);
    texte(QStringLiteral("Edité le :"), 150, 0, 18);
    texte(session_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")), 168, 0, 26);
    texte(QStringLiteral("Page :"), 150, 4.5, 18);
    tete.addSystem(report::SystemValue::PageNumber, QRectF(168, 4.5, 26, h)).setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texte((QStringLiteral("Etablissement : ") + session_.etablissementId + QLatin1Char(' ') + nom).trimmed(), 0, 15, 134);
    // The address moves down with the lines it has: the town stands at 28.5 with a second address
    // line, and at 24 without one. Even the longer form ends at 28.5 + 4.2 = 32.7, just above the
    // authority at 33.
    double y = 19.5;
    texte(f("ADRESSE1"), 24, y, 110);
    y += 4.5;
    if (!f("ADRESSE2").isEmpty()) {
        texte(f("ADRESSE2"), 24, y, 110);
        y += 4.5;
    }
    texte((f("CODE_POST") + QLatin1Char(' ') + f("VILLE")).trimmed(), 24, y, 110);
    texte(f("COLLECRAT") + QStringLiteral(" : "), 0, 33, 40).setBold(true);
    texte(f("LIBCOLRAT"), 0, 37.5, 110);
    auto& titre = texte(QStringLiteral("BUDGET EN COURS DE RECEPTION"), 0, 43, largeur);
    titre.setBold(true);
    titre.setPointSize(11);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    tete.setHeight(50);

    // The columns: on the expenses' side no account, the three other codes wider.
    struct Colonnes {
        // Left edges of the columns, with fin as the right edge of the last one. The width of a
        // column is the next edge less its own.
        double service, domaine, activite, compte, montant, fin;
    };
    auto colonnes = [](bool recette) {
        // On the expenses' side the account and the amount both start at 136, so the account has
        // no width and is hidden, and the three codes get 45, 45 and 46 instead of 34 each. The
        // amount runs from 136 to 176 on both sides, which is why the totals can have fixed
        // positions.
        return recette ? Colonnes{0, 34, 68, 102, 136, 176} : Colonnes{0, 45, 90, 136, 136, 176};
    };
    report::Group& sens = r->addGroup(QStringLiteral("sens"), QStringLiteral("SENS"));
    // Expenses and revenue start on pages of their own, and the header returns on the pages that
    // follow, so the column titles stay above the rows.
    sens.setNewPage(true);
    sens.setReprintHeader(true);
    Band& entete = sens.header();
    auto& cote = entete.addComputed(
        [](const RenderContext& ctx) -> ComputedValue {
            return ctx.text(QStringLiteral("SENS")) == QLatin1String("R") ? QStringLiteral("Prévisions de recettes")
                                                                          : QStringLiteral("Ouvertures de crédits");
        },
        QRectF(0, 0, 176, h));
    cote.setBold(true);
    cote.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto titreColonne = [&](const QString& t) -> report::TextItem& {
        // The left edge and the width are placeholders; the callback set below gives each title
        // its real rectangle.
        auto& c = entete.addText(t, QRectF(0, 5, 10, 5));
        c.setBold(true);
        c.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        c.setFrame(report::Frame::all());
        return c;
    };
    report::TextItem* tService = &titreColonne(QStringLiteral("Service"));
    report::TextItem* tDomaine = &titreColonne(QStringLiteral("Domaine"));
    report::TextItem* tActivite = &titreColonne(QStringLiteral("Activité"));
    report::TextItem* tCompte = &titreColonne(QStringLiteral("Compte"));
    report::TextItem* tMontant = &titreColonne(QStringLiteral("Montant du Budget"));
    entete.setHeight(11);
    // Places the titles for the side being printed, just before the header is printed. It captures
    // by value because this method has returned by then. The pointers lead to items that belong to
    // the report's own header band, so they last as long as the callback.
    entete.setBeforePrint([=](report::BandEvent& e) {
        const Colonnes c = colonnes(e.text(QStringLiteral("SENS")) == QLatin1String("R"));
        tService->setRect(QRectF(c.service, 5, c.domaine - c.service, 5));
        tDomaine->setRect(QRectF(c.domaine, 5, c.activite - c.domaine, 5));
        tActivite->setRect(QRectF(c.activite, 5, c.compte - c.activite, 5));
        tCompte->setRect(QRectF(c.compte, 5, c.montant - c.compte, 5));
        tCompte->setVisible(c.montant > c.compte);
        tMontant->setRect(QRectF(c.montant, 5, c.fin - c.montant, 5));
    });
    // The sum restarts with the group of the same name, so the general total is that of one side,
    // expenses or revenue, and not of the two together.
    r->addSum(QStringLiteral("sens"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("sens"));
    auto& general = sens.footer();
    general.addLine(QLineF(0, 0.5, 176, 0.5));
    general.addText(QStringLiteral("TOTAL GENERAL"), QRectF(0, 1.5, 100, h)).setBold(true);
    general
        .addComputed([](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.variable(QStringLiteral("sens"))); },
                     QRectF(136, 1.5, 39, h))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    general.setHeight(h + 2);

    // Groups on the joined key but prints the plain SERVICE code in the total line. The sum
    // declared here restarts with each service, beside the one kept for the whole side.
    report::Group& services = r->addGroup(QStringLiteral("service"), QStringLiteral("CLE_SERVICE"));
    services.setKeepTogether(true);
    r->addSum(QStringLiteral("service"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("service"));
    auto& pied = services.footer();
    pied.addComputed([](const RenderContext& ctx) -> ComputedValue {
            return QStringLiteral("Total ") + ctx.text(QStringLiteral("SERVICE"));
        },
        QRectF(0, 0.5, 100, h))
        .setBold(true);
    pied.addComputed([](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.variable(QStringLiteral("service"))); },
                     QRectF(136, 0.5, 39, h))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    pied.setHeight(h + 2);

    // A code is left out where the line before has it (with the codes before it), except on the
    // first line of a page. The first row printed on each page is noted as the rows are laid out.
    auto premieres = std::make_shared<std::map<int, int>>();
    // The three code columns share one map through the shared pointer, which also keeps it alive
    // once this method has returned. The column names are copied into the lambda as texts for the
    // same reason.
    auto code = [premieres](const char* colonne, const char* nouveau) {
        return [premieres, colonne = QString::fromLatin1(colonne), nouveau = QString::fromLatin1(nouveau)](
                   const RenderContext& ctx) -> ComputedValue {
            // emplace stores the row only if the page has none yet, so the first cell laid out on
            // a page settles it and the others read it back. If page 0 ends with row 39, row 40 is
            // entered for page 1 and prints its three codes there, even where its own marks say N.
            const auto [premiere, inseree] = premieres->emplace(ctx.pageIndex(), ctx.row());
            (void)inseree;
            const bool haut = premiere->second == ctx.row();
            return haut || ctx.text(nouveau) == QLatin1String("O") ? ctx.text(colonne) : QString();
        };
    };
    Band& ligne = r->addBand(BandKind::Detail);
    // The widths of 10 are placeholders here as well; the band's callback sets the real ones row
    // by row.
    report::ComputedItem* cService = &ligne.addComputed(code("SERVICE", "NOUVEAU_SERVICE"), QRectF(0, 0, 10, h));
    report::ComputedItem* cDomaine = &ligne.addComputed(code("DOMAINE", "NOUVEAU_DOMAINE"), QRectF(0, 0, 10, h));
    report::ComputedItem* cActivite = &ligne.addComputed(code("ACTIVITE", "NOUVELLE_ACTIVITE"), QRectF(0, 0, 10, h));
    report::FieldItem* cCompte = &ligne.addField(QStringLiteral("COMPTE"), QRectF(0, 0, 10, h));
    ligne
        .addComputed([](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.currency(QStringLiteral("MONTANT"))); },
                     QRectF(136, 0, 39, h))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(h + 0.3);
    // Follows the columns of the titles, with a space of 1 on the left. On the expenses' side the
    // account's width would come to 136 - 136 - 1 = -1; the lower bound of 1 keeps the rectangle
    // valid although the item is hidden.
    ligne.setBeforePrint([=](report::BandEvent& e) {
        const Colonnes c = colonnes(e.text(QStringLiteral("SENS")) == QLatin1String("R"));
        cService->setRect(QRectF(c.service + 1, 0, c.domaine - c.service - 1, h));
        cDomaine->setRect(QRectF(c.domaine + 1, 0, c.activite - c.domaine - 1, h));
        cActivite->setRect(QRectF(c.activite + 1, 0, c.compte - c.activite - 1, h));
        cCompte->setRect(QRectF(c.compte + 1, 0, std::max(1.0, c.montant - c.compte - 1), h));
        cCompte->setVisible(c.montant > c.compte);
    });
    return r;
}

}  // namespace qor::pilvo::budget_reception
