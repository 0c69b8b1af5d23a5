/*
 * Receives a folder of dBase pay files into the base in two steps. ControlerDossier reads and
 * checks the files and keeps the records and two digests in the object; Receptionner then stores
 * those records, so it must follow a successful check on the same object. The content digest,
 * stored with the reception, recognises a transfer received before, and the file digest detects a
 * file that changed since its check. Faulty records are not dropped: they are stored as rejected,
 * with letters that tell why. Once the base is saved, a copy marked "R" replaces the source file.
 */
#include "pilvo/external/payroll/pay_reception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/program_description.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/file/whole_file_set.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) {
    return QString::fromUtf8(s);
}

// Used by the early check and by the insert refused on its unique key, so the user reads the same
// words in both cases.
const QString kDejaRecu = QStringLiteral("Transfert déjà réceptionné.");

const QString kFichierChange =
    QStringLiteral("Le fichier pfcgf.dbf a changé depuis son contrôle : le transfert n'est pas réceptionné. "
                   "Recommencez la réception.");

// The digest of a file's bytes; empty when it cannot be read.
QByteArray EmpreinteOctets(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Even a file without content has a 32-byte digest, so an empty result stands for a failed
    // read alone.
    if (!h.addData(&f)) return {};
    return h.result();
}

// One insert of the reception: a wait on another user's rows becomes a new attempt; any other refusal
// of the base is logged with the step's words and goes up.
template <class F>
void ExecuteQuery(TdmMain& dm, const QString& message, F&& executer) {
    try {
        executer();
    } catch (const db::DbConflict&) {
        // EDBRetenter is the type SauverAvecReprises is given for new attempts. Letting the
        // conflict fall into the general handler would log it as a refusal.
        throw EDBRetenter(T("Mise à jour de la base impossible"));
    } catch (const db::DbError& e) {
        dm.ServerLogClient().AddMsgInfo(T("PILVO : ") + message, e.text() + T("(TdmAssistRecepLiqExt.ExecuteQuery"));
        throw;
    }
}

// The file of that bare name in the folder, whatever its letter case; empty when none.
QString Trouver(const QString& dossier, const QString& nom) {
    // On a case-sensitive file system "PFCGF.DBF" would not be found under the name "pfcgf.dbf".
    // The name is therefore compared with the folder's entries, and the path returned keeps the
    // real spelling.
    for (const QString& f : QDir(dossier).entryList(QDir::Files))
        if (f.compare(nom, Qt::CaseInsensitive) == 0) return QDir(dossier).filePath(f);
    return {};
}
}  // namespace

// Counts the amounts up to the first zero: 120, 35, 0, 0, 0 gives 2. The bound is tested first so
// that five filled amounts do not read past the array.
int TPayeExterne::NombreLignes() const {
    int n = 0;
    while (n < 5 && !montants[n].isZero()) ++n;
    return n;
}

// A five-character number gets a leading zero, "12345" becoming "012345"; other lengths pass
// unchanged. The supplier lookup and the stored number both use this form.
QString TPayeExterne::NumeroFournisseur() const {
    return fournisseur.size() == 5 ? QStringLiteral("0") + fournisseur : fournisseur;
}

// Reads year, month and day as two digits each, in this century: "240315" is 15 March 2024. Blank
// text is accepted and gives an invalid QDate with `ok` true, so callers must look at `ok` to tell
// a missing date from a wrong one. "240230" has six digits but no such day, so `ok` is false.
QDate DatePaye(const QString& texte, bool& ok) {
    const QString t = texte.trimmed();
    ok = true;
    if (t.isEmpty()) return {};
    bool chiffres = t.size() == 6;
    for (QChar c : t) chiffres = chiffres && c.isDigit();
    const QDate d =
        chiffres ? QDate(2000 + t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt()) : QDate();
    ok = d.isValid();
    return d;
}

TdmAssistRecepLiqExt::TdmAssistRecepLiqExt(TdmMain& dm, const SessionContext& contexte)
    : TdmReceptions(dm, contexte) {}
TdmAssistRecepLiqExt::~TdmAssistRecepLiqExt() = default;

// Results of an earlier check are cleared first, so that they cannot be received under the new
// folder. Refusals come back as a text in the result instead of an exception, and the digests are
// set only once the whole file has been read.
TControlePaye TdmAssistRecepLiqExt::ControlerDossier(const QString& saisie) {
    payes_.clear();
    empreinte_.clear();
    empreinteFichier_.clear();
    TControlePaye c;
    const QString dossier = saisie.trimmed();
    if (dossier.isEmpty()) return {T("Renseignez le dossier de transfert"), false};
    dossier_ = dossier.endsWith(QLatin1Char('/')) ? dossier : dossier + QLatin1Char('/');
    const QString pfcgf = Trouver(dossier_, QStringLiteral("pfcgf.dbf")),
                  pfc = Trouver(dossier_, QStringLiteral("pfc.dbf"));
    if (pfcgf.isEmpty() || pfc.isEmpty())
        return {T("Les fichiers à réceptionner sont introuvables en ") + dossier_, false};
    // Digest of the content, fed value by value while reading, unlike `octets`, which covers the
    // raw file. It leaves out the `farv` field, so marking the file as received does not change
    // it.
    QCryptographicHash empreinte(QCryptographicHash::Sha256);
    // The bytes read are the bytes hashed: the digest is taken before the file is read and again after.
    const QByteArray octets = EmpreinteOctets(pfcgf);
    bool marque = false;
    try {
        auto entete = dbf::DbfTable::Open(pfc);
        const int fEts = entete->FieldIndex(QStringLiteral("zretsno")),
                  fEx = entete->FieldIndex(QStringLiteral("zexercice"));
        // The record count is tested here because the values below are read from record 0.
        if (fEts < 0 || fEx < 0 || entete->RecordCount() == 0)
            return {T("Le fichier pfc.dbf ne porte pas l'établissement et l'exercice du transfert."), false};
        const QString etab = entete->AsString(0, fEts).trimmed();
        const QString exercice = entete->AsString(0, fEx).trimmed();
        if (etab != Contexte().etablissementId.trimmed())
            return {T("Le transfert ne concerne pas cet établissement."), false};
        // The year is compared as a number, and text that is not a number counts as 0.
        if (exercice.toInt() != Contexte().anneeExercice)
            return {T("Le transfert ne concerne pas cet exercice."), false};
        // The separator bytes keep neighbouring values apart: without them "12" then "3" would
        // hash like "1" then "23". Changing them or the order of the values would make transfers
        // already stored unrecognisable.
        empreinte.addData(etab.toUtf8() + '\x1f' + exercice.toUtf8() + '\x1e');

        auto t = dbf::DbfTable::Open(pfcgf);
        // A missing field throws, and the handler below turns that into the refusal text. All the
        // names are looked up before the first record, so the loop can use the indexes without
        // testing them.
        auto champ = [&](const QString& nom) {
            const int f = t->FieldIndex(nom);
            if (f < 0) throw EQorError(T("Le fichier pfcgf.dbf n'a pas de champ ") + nom + QLatin1Char('.'));
            return f;
        };
        const int fFarv = champ(QStringLiteral("farv"));
        const int fChct = champ(QStringLiteral("fachct")), fRef = champ(QStringLiteral("faref")),
                  fFou = champ(QStringLiteral("fafou")), fPie = champ(QStringLiteral("fanbpie")),
                  fDate = champ(QStringLiteral("fadate")), fCp = champ(QStringLiteral("facp")),
                  fCi = champ(QStringLiteral("faci")), fCl5 = champ(QStringLiteral("facl5")),
                  fCl4 = champ(QStringLiteral("facl4"));
        int fMont[5], fAct[5];
        for (int k = 0; k < 5; ++k) {
            fMont[k] = champ(QStringLiteral("famont%1").arg(k + 1));
            fAct[k] = champ(QStringLiteral("faact%1").arg(k + 1));
        }
        for (int r = 0; r < t->RecordCount(); ++r) {
            if (t->IsDeleted(r)) continue;
            // The number shown is the position in the file counted from 1, deleted records
            // included, so that the user can find the record there.
            const QString ligne = QString::number(r + 1);
            TPayeExterne p;
            auto texte = [&](int f) { return t->AsString(r, f).trimmed(); };
            // Kept with its surrounding blanks, unlike the text fields that go through `texte`.
            p.chapitreCompte = t->AsString(r, fChct);
            p.reference = texte(fRef);
            p.fournisseur = texte(fFou);
            p.partielle = texte(fCp);
            p.origine = texte(fCi);
            p.compteReglement = texte(fCl5);
            p.compteLiaison = texte(fCl4);
            for (int k = 0; k < 5; ++k) {
                // A null amount becomes zero, which is where NombreLignes stops counting. Catching
                // here lets the refusal name the amount and the record; the outer handler knows
                // neither.
                try {
                    p.montants[k] = t->IsNull(r, fMont[k]) ? Currency() : t->AsCurrency(r, fMont[k]);
                } catch (const std::exception&) {
                    return {T("Le montant %1 de la liquidation n° %2 est illisible.").arg(k + 1).arg(ligne),
                            false};
                }
                p.codesGestion[k] = texte(fAct[k]);
            }
            const QString pieces = texte(fPie);
            bool ok = true;
            // A blank count means 0 and leaves `ok` true. Otherwise toInt sets it, and a negative
            // number is refused as well.
            p.nbPieces = pieces.isEmpty() ? 0 : pieces.toInt(&ok);
            if (!ok || p.nbPieces < 0)
                return {T("Le nombre de pièces de la liquidation n° %1 est illisible.").arg(ligne), false};
            p.date = DatePaye(texte(fDate), ok);
            if (!ok)
                return {T("La date de la liquidation n° %1 est invalide : %2.").arg(ligne, texte(fDate)),
                        false};
            // The received mark is read from the first record that is not deleted: `payes_` is
            // still empty at that point.
            if (payes_.empty()) marque = t->AsString(r, fFarv).trimmed() == QLatin1String("R");
            // Raw bytes are hashed, not the trimmed or converted values. Fields that the reception
            // does not use count too, so a difference in one of them makes another transfer.
            for (int f = 0; f < t->FieldCount(); ++f)
                if (f != fFarv) {
                    const std::string_view v = t->Raw(r, f);
                    empreinte.addData(QByteArrayView(v.data(), static_cast<qsizetype>(v.size())));
                    empreinte.addData(QByteArrayView("\x1f", 1));
                }
            empreinte.addData(QByteArrayView("\x1e", 1));
            payes_.push_back(std::move(p));
        }
    } catch (const EQorError& e) {
        payes_.clear();
        return {e.Message(), false};
    } catch (const std::exception& e) {
        payes_.clear();
        return {QString::fromUtf8(e.what()), false};
    }
    if (payes_.empty()) return {T("Le transfert est vide."), false};
    // An empty digest is tested apart, because two failed reads would compare equal.
    if (octets.isEmpty() || EmpreinteOctets(pfcgf) != octets) {
        payes_.clear();
        return {kFichierChange, false};
    }
    empreinteFichier_ = octets;
    empreinte_ = QString::fromLatin1(empreinte.result().toHex());
    // This gives an early answer, but two workstations can both pass it. The unique key met by the
    // insert in Receptionner decides between them.
    if (db::Exists(
            Main().MyConnection(),
            T("SELECT 1 FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND ORIGINE = 'PY' AND EMPREINTE = :D"),
            {{QStringLiteral("E"), Contexte().etablissementId}, {QStringLiteral("D"), empreinte_}})) {
        payes_.clear();
        return {kDejaRecu, false};
    }
    // A mark in the file whose digest is not in the base does not refuse the transfer; it is
    // reported to the caller for confirmation.
    c.confirmerDejaRecu = marque;
    return c;
}

// Returns the budget line's id, or -1 when none matches. An empty management code matches lines
// without a code, through the left join and COALESCE. If several lines match, the lowest id is
// taken, so the answer is stable.
int TdmAssistRecepLiqExt::ligneBudgetaire(const QString& chapitre, const QString& compte,
                                          const QString& codeGestion) {
    return static_cast<int>(
        db::ScalarInteger(Main().MyConnection(),
                          T("SELECT I.IMPUTATION_ID FROM IMPUTATIONS I JOIN CHAPITRES CH ON CH.CHAPITRE_ID = "
                            "I.CHAPITRE_ID JOIN CHAPITRES_REFERENCES CHR "
                            "ON CHR.CHAPITRE_REFERENCE_ID = CH.CHAPITRE_REFERENCE_ID JOIN COMPTES CP ON "
                            "CP.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES "
                            "CR ON CR.COMPTE_REFERENCE_ID = CP.COMPTE_REFERENCE_ID LEFT JOIN CODES_GESTIONS "
                            "CG ON CG.CODE_GESTION_ID = I.CODE_GESTION_ID "
                            "WHERE CH.ETABLISSEMENT_ID = :E AND CHR.CODE = :CH AND CR.NUMERO = :C AND "
                            "COALESCE(CG.CODE_GESTION, '') = :G "
                            "ORDER BY I.IMPUTATION_ID LIMIT 1"),
                          {{QStringLiteral("E"), Contexte().etablissementId},
                           {QStringLiteral("CH"), chapitre},
                           {QStringLiteral("C"), compte},
                           {QStringLiteral("G"), codeGestion}},
                          -1));
}

// Returns the id of the stored reception, or throws when nothing was saved. `flagEcrit` tells
// whether the file was marked too: an id with `flagEcrit` false means the reception is in the base
// but the file was left as it was.
std::int64_t TdmAssistRecepLiqExt::Receptionner(bool& flagEcrit) {
    flagEcrit = false;
    if (payes_.empty()) throw EDBMAJImpossible(T("Le transfert est vide."));
    db::Connection& c = Main().MyConnection();
    const QString e = Contexte().etablissementId;
    // If the file has disappeared since the check, the path is empty and so is its digest. The
    // comparison inside the save then refuses the reception.
    const QString pfcgf = Trouver(dossier_, QStringLiteral("pfcgf.dbf"));
    // Declared outside the save because the copy is prepared inside it and put in place after the
    // commit. A new attempt replaces the copy of the previous one.
    std::unique_ptr<file::WholeFileSet> marque;
    std::int64_t reception = 0;
    // The body can run again after a conflict, so it starts from `payes_` without changing it and
    // takes new ids on each run.
    const ResultatSauvegarde r = SauverAvecReprises<EDBRetenter>(
        Main(), 3,
        [&] {
            // The row carries the files' digest from its insertion: a second user inserting the same
            // digest waits on this row's unique key, then is refused.
            reception = Main().GetNewId();
            try {
                db::Run(c,
                        T("INSERT INTO RECEPTIONS (RECEPTION_ID, NUMERO, DATE_RECEPTION, CONFIRME, "
                          "ETABLISSEMENT_ID, ORIGINE, "
                          "ETAB_ORIGINE, EMPREINTE) VALUES (:ID, :ID2, :D, 'N', :E, 'PY', '', :EMP)"),
                        {{QStringLiteral("ID"), reception},
                         {QStringLiteral("ID2"), reception},
                         {QStringLiteral("D"), Contexte().dateTravail},
                         {QStringLiteral("E"), e},
                         {QStringLiteral("EMP"), empreinte_}});
            } catch (const db::DbDuplicateKey&) {
                throw EDBMAJImpossible(kDejaRecu);
            }
            // Optional hook, run while the reception row is inserted but not yet committed.
            if (apresReception_) apresReception_();
            for (const TPayeExterne& p : payes_) {
                const int n = p.NombreLignes();
                // `codes` and `lignes` run parallel to the amounts: index k is the same line in
                // each, and -1 means no budget line was found.
                std::vector<QString> codes(static_cast<size_t>(n));
                std::vector<int> lignes(static_cast<size_t>(n), -1);
                bool rejet = false;
                for (int k = 0; k < n; ++k) {
                    lignes[static_cast<size_t>(k)] =
                        ligneBudgetaire(p.Chapitre(), p.Compte(), p.codesGestion[k]);
                    // The letters add up: a negative amount on an unknown budget line gives "IM".
                    // EditionLiqExt turns them into text, so a new letter needs its wording there.
                    if (lignes[static_cast<size_t>(k)] < 0) codes[static_cast<size_t>(k)] += QLatin1Char('I');
                    if (p.montants[k] < Currency()) codes[static_cast<size_t>(k)] += QLatin1Char('M');
                    // One faulty line rejects the whole record, but the loop goes on so that the
                    // other lines get their letters too.
                    rejet = rejet || !codes[static_cast<size_t>(k)].isEmpty();
                }
                const std::int64_t fournisseur = db::ScalarInteger(
                    c, T("SELECT FOURNISSEUR_ID FROM FOURNISSEURS WHERE NUMERO = :N LIMIT 1"),
                    {{QStringLiteral("N"), p.NumeroFournisseur()}}, -1);
                // Letters for the record itself. With an unknown supplier, `partielle` "T" and
                // `origine` "P", the result is "F" and the record is stored with REJET 'O'. The
                // supplier id is then null, and the number received is kept for the list.
                QString erreurs;
                if (fournisseur < 0) erreurs += QLatin1Char('F');
                if (p.partielle != QLatin1String("T")) erreurs += QLatin1Char('T');
                if (p.origine != QLatin1String("P")) erreurs += QLatin1Char('O');
                rejet = rejet || !erreurs.isEmpty();
                const std::int64_t id = Main().GetNewId();
                // The record goes in before its amount lines, which refer to it by `id`.
                ExecuteQuery(Main(), T("Erreur à la création d'une liquidation externe."), [&] { db::Run(c,
                        T("INSERT INTO PAYES (PAYE_ID, FOURNISSEUR_ID, NUMERO_FOURNISSEUR, RECEPTION_ID, "
                          "REFERENCE, COMPTE_REGLEMENT, "
                          "COMPTE_LIAISON, PARTIELLE, ORIGINE, NB_PIECES, ERREURS, REJET, DATE_SAISIE) "
                          "VALUES (:ID, :F, :NF, :R, :REF, "
                          ":CL5, :CL4, :CP, :CI, :NB, :ERR, :REJ, :D)"),
                        {{QStringLiteral("ID"), id},
                         {QStringLiteral("F"), fournisseur < 0 ? db::Value() : db::Value(fournisseur)},
                         {QStringLiteral("NF"), p.NumeroFournisseur()},
                         {QStringLiteral("R"), reception},
                         {QStringLiteral("REF"), p.reference},
                         {QStringLiteral("CL5"), p.compteReglement},
                         {QStringLiteral("CL4"), p.compteLiaison},
                         {QStringLiteral("CP"), p.partielle},
                         {QStringLiteral("CI"), p.origine},
                         {QStringLiteral("NB"), p.nbPieces},
                         {QStringLiteral("ERR"), erreurs},
                         {QStringLiteral("REJ"), rejet ? QStringLiteral("O") : QStringLiteral("N")},
                         {QStringLiteral("D"), p.date.isValid() ? db::Value(p.date) : db::Value()}}); });
                // A class heading ("6.") waits for the user's nature account.
                const bool rubrique = p.Compte().size() >= 2 && p.Compte().at(1) == QLatin1Char('.');
                for (int k = 0; k < n; ++k) {
                    const int ligne = lignes[static_cast<size_t>(k)];
                    // The account stays null when the budget line is unknown, when a class heading
                    // was received, or when the lookup finds nothing. For "6." the character at
                    // index 1 is the dot, so no lookup is made.
                    const std::int64_t compte =
                        ligne < 0 || rubrique
                            ? -1
                            : db::ScalarInteger(c,
                                                T("SELECT CP.COMPTE_ID FROM COMPTES CP JOIN "
                                                  "COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                                                  "CP.COMPTE_REFERENCE_ID WHERE CP.ETABLISSEMENT_ID = :E AND "
                                                  "CR.NUMERO = :N LIMIT 1"),
                                                {{QStringLiteral("E"), e}, {QStringLiteral("N"), p.Compte()}},
                                                -1);
                    ExecuteQuery(Main(), T("Erreur à la création d'une liquidation externe (imputation)."), [&] { db::Run(c,
                            T("INSERT INTO PAYES_IMPUTATIONS (PAYE_IMPUTATION_ID, PAYE_ID, IMPUTATION_ID, "
                              "COMPTE_ID, MONTANT, ERREURS, "
                              "CHAPITRE, COMPTE, CODE_GESTION) VALUES (:ID, :P, :I, :C, :M, :ERR, :CH, :CO, "
                              ":CG)"),
                            {{QStringLiteral("ID"), Main().GetNewId()},
                             {QStringLiteral("P"), id},
                             {QStringLiteral("I"), ligne < 0 ? db::Value() : db::Value(ligne)},
                             {QStringLiteral("C"), compte < 0 ? db::Value() : db::Value(compte)},
                             {QStringLiteral("M"), p.montants[k]},
                             {QStringLiteral("ERR"), codes[static_cast<size_t>(k)]},
                             {QStringLiteral("CH"), p.Chapitre()},
                             {QStringLiteral("CO"), p.Compte()},
                             {QStringLiteral("CG"), p.codesGestion[k]}}); });
                }
            }
            // The flagged copy, whole beside the file, before the commit; it takes the file's place after.
            // It is made of the checked bytes only: a file changed since refuses the whole reception.
            if (EmpreinteOctets(pfcgf) != empreinteFichier_) throw EDBMAJImpossible(kFichierChange);
            marque = std::make_unique<file::WholeFileSet>();
            // The digest is compared on both sides of the opening. A single test before it would
            // miss a file replaced between the test and the read.
            auto t = dbf::DbfTable::Open(pfcgf);
            if (EmpreinteOctets(pfcgf) != empreinteFichier_) throw EDBMAJImpossible(kFichierChange);
            // The index needs no test: the file has the same bytes as at the check, which refuses
            // a file without this field.
            const int fFarv = t->FieldIndex(QStringLiteral("farv"));
            for (int k = 0; k < t->RecordCount(); ++k) t->SetString(k, fFarv, QStringLiteral("R"));
            t->Save(marque->add(pfcgf));
        },
        [this](const QString& texte) {
            Main().Log('E', texte, QStringLiteral("TdmAssistRecepLiqExt.Receptionner"));
        });
    if (r.issue != IssueSauvegarde::Sauvee) {
        // The base kept nothing, so the prepared copy is dropped without being put in place and
        // the source file stays unmarked.
        marque.reset();
        throw EDBMAJImpossible(r.issue == IssueSauvegarde::Epuisee
                                   ? T("Base en cours de modifications. Veuillez re-essayer ultérieurement. ")
                                   : (r.message.isEmpty() ? TexteEchecSauvegarde(r) : r.message));
    }
    // The reception is committed from here on, so a failure to mark the file is logged as a
    // warning and the id is still returned. Throwing would announce a failure for a transfer that
    // is in the base, and a second try would be refused as already received.
    try {
        if (avantMarquage_) avantMarquage_();
        // The mark goes only onto the bytes that were received: a file put in their place meanwhile
        // keeps its own content.
        if (EmpreinteOctets(pfcgf) != empreinteFichier_) {
            marque.reset();
            Main().Log('W',
                       currentProgram().longLogPrefix +
                           T("Marquage des liquidations externes reçues impossible : le fichier pfcgf.dbf a changé "
                             "depuis son contrôle."),
                       QStringLiteral("TdmAssistRecepLiqExt.Receptionner"));
            return reception;
        }
        marque->commit();
        // Set after the commit, so an exception there leaves it false.
        flagEcrit = true;
    } catch (const std::exception& ex) {
        Main().Log('W',
                   currentProgram().longLogPrefix +
                       T("Marquage des liquidations externes reçues impossible : ") +
                       QString::fromUtf8(ex.what()),
                   QStringLiteral("TdmAssistRecepLiqExt.Receptionner"));
    }
    return reception;
}

}  // namespace qor::pilvo::external
