/*
 * Records an outside application's payment file in the database, once unless a repeat is asked
 * for. The methods serve a wizard's steps: the establishment is checked, the file is looked up
 * among those received, a payment account is offered, then Executer stores everything. Executer
 * checks the establishment and the file's marker again, so it doesn't depend on the earlier steps.
 * The record of the file and its payments share one transaction, and the file is marked on disk
 * after the commit.
 */
#include "ledrin/payments/external_reception.h"

#include <QDateTime>
#include <QFileInfo>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/validation_in_progress.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// A file another reception recorded first: told as it is, without the transaction's suffix.
class EDejaRecu : public EQorError {
  public:
    using EQorError::EQorError;
};

// Gives 1 for 0 and 100 for 2. A 64-bit integer holds powers of ten up to 18, so n must not go
// beyond that.
std::int64_t puissance10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

}  // namespace

// The list of establishments passed in is the one ExisteEtablissement accepts; a code outside it
// is refused whatever the database holds.
TdmReceptionExterne::TdmReceptionExterne(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

// The first letter of the stored code, in upper case, so "t" and "T" are the same zone. A blank or
// absent code counts as "M".
QChar TdmReceptionExterne::Zone() {
    const QString c = db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT CODE_METROPOLE FROM CONSTANTES LIMIT 1")).trimmed();
    return c.isEmpty() ? QLatin1Char('M') : c.at(0).toUpper();
}

// Zone "T" gives false whatever the SEPA setting, which is then not even read; elsewhere the
// setting must be exactly "O".
bool TdmReceptionExterne::ModeSEPA() {
    return Zone() != QLatin1Char('T') &&
           db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")).trimmed() == QLatin1String("O");
}

// The session's number of decimals is passed along as the fallback value.
int TdmReceptionExterne::NbDecimales() {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(), QStringLiteral("SELECT NB_DECIMALES FROM CONSTANTES LIMIT 1"),
                                              {}, ctx_.nbDecimales));
}

std::optional<TEtablissementFichier> TdmReceptionExterne::ExisteEtablissement(const QString& code) {
    // Checked before the database: a code the user has no access to gives the same empty result as
    // an unknown one.
    if (!etablissements_.contains(code)) return std::nullopt;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, COALESCE(PATRONYME, ''), ETAB_ID FROM ETABLISSEMENTS "
                                              "WHERE ETABLISSEMENT_ID = :e AND COMPTA_GENE = 'O'"),
                               {{QStringLiteral("e"), code}});
    if (q->IsEmpty()) return std::nullopt;
    return TEtablissementFichier{q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsInteger()};
}

// Both refusals, no access and not in general accounting, come out as one exception, whose wording
// depends on the file type alone.
TEtablissementFichier TdmReceptionExterne::ControlerEtablissement(const TPaiementsLus& lus) {
    const auto e = ExisteEtablissement(lus.etablissementId);
    if (!e)
        throw EFichierPaiements{lus.typeFichier == QLatin1String("XML")
                                    ? L("L'établissement n'est pas traité en comptabilité générale.")
                                    : L("La disquette de paiement n'appartient pas au groupement comptable.")};
    return *e;
}

// The marker read with the file answers without a query; otherwise the file's fingerprint is
// looked up. This is information for the user and not a lock: another workstation may record the
// file just after the answer, and it is the insert in Executer that settles that.
bool TdmReceptionExterne::DejaRecu(const TPaiementsLus& lus) {
    return lus.marque || db::Exists(dm_.MyConnection(),
                                    QStringLiteral("SELECT 1 FROM FICHIERS_PAIEMENTS_RECUS WHERE EMPREINTE = :h"),
                                    {{QStringLiteral("h"), QString::fromLatin1(lus.empreinte)}});
}

// Offers the accounts in use by the establishment whose reference account has the function PMECR,
// sorted by number. EXISTS tests the function without adding a row per match. A failure is logged,
// then passed on as the original database error.
std::vector<TComptePaiementFichier> TdmReceptionExterne::ListeComptePaiement(int etabId) {
    std::vector<TComptePaiementFichier> comptes;
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT c.COMPTE_CG_ID, c.NUMERO, COALESCE(c.LIBELLE, '') FROM COMPTES_CG c JOIN "
                           "COMPTES_MOUVEMENTES m ON m.COMPTE_CG_ID = c.COMPTE_CG_ID AND m.ETAB_ID = :n WHERE EXISTS "
                           "(SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID AND "
                           "f.FONCTION_ID = 'PMECR') ORDER BY c.NUMERO"),
            {{QStringLiteral("n"), etabId}});
        for (q->First(); !q->Eof(); q->Next())
            comptes.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString()});
    } catch (const db::DbError&) {
        dm_.Log('W', L("LEDRIN : Impossible de récupérer les comptes de paiements."),
                QStringLiteral("TfrmAssistRecepPaiements.ListeComptePaiement"));
        throw;
    }
    return comptes;
}

// The payments are stored all together or not at all: anything thrown before the commit leaves the
// block without committing. A file already received is refused with message 50, either by its
// marker before the transaction or by the duplicate key inside it.
TResultatReception TdmReceptionExterne::Executer(const TPaiementsLus& lus, std::int64_t comptePaiement, bool retraiter) {
    const TEtablissementFichier etab = ControlerEtablissement(lus);
    const bool sepa = lus.typeFichier == QLatin1String("XML");
    // A marked file is refused here before any write. A file that lost its marker, for example on
    // a fresh copy, gets past this test and is stopped by the insert below.
    if (lus.marque && !retraiter) throw EQorError(dm_.GetMessageTexte(50));
    TResultatReception r;
    try {
        TransactionGuard t(dm_);
        const QString empreinte = QString::fromLatin1(lus.empreinte);
        // A repeat takes the next rank under lock; an ordinary reception takes rank 1, which the unique
        // key keeps for the first workstation to commit.
        const int rang = retraiter ? static_cast<int>(db::ScalarInteger(
                                         dm_.MyConnection(),
                                         QStringLiteral("SELECT COALESCE(MAX(RECEPTION), 0) FROM FICHIERS_PAIEMENTS_RECUS "
                                                        "WHERE EMPREINTE = :h FOR UPDATE"),
                                         {{QStringLiteral("h"), empreinte}})) + 1
                                   : 1;
        // Ranks already recorded as 1 and 2 make a repeat 3; with none recorded, 0 + 1 gives 1.
        // The file's record is inserted before its payments, so that a duplicate is found before
        // any payment is written.
        try {
            // The last 255 characters of the path are kept, so a long path loses its beginning and
            // not the file's name. The number of payments stored is the number read, including
            // those set aside further down. An absent message identifier is stored as null.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO FICHIERS_PAIEMENTS_RECUS (FICHIER_PAIEMENT_RECU_ID, EMPREINTE, RECEPTION, "
                                   "ETABLISSEMENT_ID, MSG_ID, NOM_FICHIER, NOMBRE_PAIEMENTS, DATE_RECEPTION) VALUES (:id, :h, "
                                   ":r, :e, :m, :f, :n, :d)"),
                    {{QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())},
                     {QStringLiteral("h"), empreinte},
                     {QStringLiteral("r"), rang},
                     {QStringLiteral("e"), etab.etablissementId},
                     {QStringLiteral("m"), lus.msgId.isEmpty() ? db::Value() : db::Value(lus.msgId)},
                     {QStringLiteral("f"), lus.fichier.right(255)},
                     {QStringLiteral("n"), static_cast<int>(lus.Nombre())},
                     {QStringLiteral("d"), QDateTime::currentDateTime()}});
        } catch (const db::DbDuplicateKey&) {
            // Thrown as an application error, not as a database one, so the handlers at the end
            // don't replace its text with their general message.
            throw EDejaRecu(dm_.GetMessageTexte(50));
        }
        // Both statements are prepared once and bound again for each payment.
        auto insPaiement = db::NewStatement(dm_.MyConnection(),
                                            QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, "
                                                           "ETAB_ID) VALUES (:id, :e, 'E', :n)"));
        // Amount, bank details and payee are written twice from the same parameter: the current
        // value and the initial one start out equal, and the initial columns keep what the file
        // said if the others change later.
        auto insExterne = db::NewStatement(
            dm_.MyConnection(),
            QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, MONTANT_INITIAL, "
                           "DOMICILIATION, DOMICILIATION_INITIALE, RIB, RIB_INITIAL, SEPA, SEPA_INITIAL, REFERENCE_1, "
                           "REFERENCE_2, DESTINATAIRE, DESTINATAIRE_INITIAL, IBAN, IBAN_INITIAL, BIC, BIC_INITIAL, ANNULE, "
                           "DIFFERER, COMPTE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID) VALUES (:id, :id, :m, :m, :dom, :dom, :rib, "
                           ":rib, :s, :s, :r1, :r2, :nom, :nom, :iban, :iban, :bic, :bic, 'N', 'N', :c, 'B')"));
        // The decimals are read from the database once, ahead of the loop, and not at all for XML,
        // whose amounts carry their own decimal point.
        const std::int64_t diviseur = sepa ? 1 : puissance10(NbDecimales());
        for (qsizetype i = 0; i < lus.Nombre(); ++i) {
            // With 2 decimals, "12345" is stored as 123.45. Text that can't be read becomes zero
            // and is set aside by the next test.
            Currency montant = sepa ? Currency::parseDecimal(lus.montants[i]).value_or(Currency())
                                    : Currency::fromUnits(lus.montants[i].toLongLong()).dividedBy(diviseur);
            // Zero and negative amounts are counted and skipped before an identifier is taken. A
            // file of 10 payments with 2 at zero ends with 8 received and 2 set aside.
            if (montant <= Currency()) {
                ++r.ecartes;
                continue;
            }
            const std::int64_t id = dm_.GetNewId();
            // The general payment row goes in first because the external one refers to it; the two
            // rows share the same identifier.
            db::Bind(*insPaiement, {{QStringLiteral("id"), static_cast<long long>(id)},
                                    {QStringLiteral("e"), etab.etablissementId},
                                    {QStringLiteral("n"), etab.etabId}});
            insPaiement->ExecSQL();
            // The references are cut to 30 characters before being trimmed, so spaces left at the
            // cut are removed as well.
            db::Bind(*insExterne, {{QStringLiteral("id"), static_cast<long long>(id)},
                                   {QStringLiteral("m"), montant},
                                   {QStringLiteral("dom"), lus.domiciliations[i].trimmed()},
                                   {QStringLiteral("rib"), lus.ribs[i].trimmed()},
                                   {QStringLiteral("s"), sepa ? QStringLiteral("O") : QStringLiteral("N")},
                                   {QStringLiteral("r1"), lus.reference1[i].left(30).trimmed()},
                                   {QStringLiteral("r2"), lus.reference2[i].left(30).trimmed()},
                                   {QStringLiteral("nom"), lus.noms[i].trimmed()},
                                   {QStringLiteral("iban"), lus.ibans[i]},
                                   {QStringLiteral("bic"), lus.bics[i]},
                                   {QStringLiteral("c"), static_cast<long long>(comptePaiement)}});
            insExterne->ExecSQL();
            ++r.recus;
        }
        // An optional hook that runs when every row is written but not yet committed; if it
        // throws, nothing of the reception is kept.
        if (avantValidation) avantValidation();
        t.Commit();
    } catch (const db::DbLockTimeout& e) {
        // The guard belongs to the try block, so it has already been destroyed when the handler
        // runs, and the check for a validation under way is made outside the failed transaction.
        // This handler must stay ahead of the one for DbError, since the first match is taken.
        dm_.Log('W', L("LEDR : Erreur lors de la réception des paiements externes ") + e.text(),
                QStringLiteral("TfrmAssistRecepPaiements.Executer"));
        // Kept waiting by a validation under way: the user is told so.
        const QString motif = MotifValidationEnCours(dm_, {etab.etablissementId});
        // An empty reason means that no validation explains the wait, and the general message
        // about another user's changes is used.
        if (!motif.isEmpty()) throw EQorError(motif);
        throw EQorError(L("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent "
                          "pas être sauvegardées.\rVeuillez réessayer la réception "));
    } catch (const db::DbError& e) {
        // The database's own text goes to the log, and the user gets a short message without it.
        dm_.Log('W', L("LEDR : Erreur lors de la réception des paiements externes ") + e.text(),
                QStringLiteral("TfrmAssistRecepPaiements.Executer"));
        throw EQorError(L("Erreur lors de la réception des paiements externes "));
    }
    // Any other failure keeps its own text: the wizard says the transaction was not made.
    // The file is known by its record from now on; the marker only spares a reader the lookup.
    const QString dossier = QFileInfo(lus.fichier).absolutePath();
    // Comes after the commit, so that a failed reception never leaves a file marked as received.
    // XML is marked on the file itself, the other type on its folder. The result is handed back to
    // the caller, and a marking that fails doesn't undo the reception.
    r.marque = sepa ? MarquerFichierXML(lus.fichier) : MarquerDossier(dossier);
    dm_.Log('I', L("LEDR : La réception des paiements externes est terminée."), QStringLiteral("TfrmAssistRecepPaiements.Executer"));
    return r;
}

}  // namespace qor::ledrin::payments
