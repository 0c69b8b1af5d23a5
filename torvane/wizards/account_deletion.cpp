/*
 * Deletes one establishment's financial statement from the base and, when the establishment keeps
 * no budget accounts, its imported database file too. The caller sets Etablissement and Dossier,
 * may run the two checks, then starts the deletion, which tests again that nobody else is
 * connected. A file cannot be rolled back as rows can, so it is renamed before the commit, and
 * then either removed or given its name back.
 */
#include "torvane/wizards/account_deletion.h"

#include <QDir>
#include <QFile>

#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::torvane::wizards {

// The root may end with a slash or not: cleanPath folds doubled slashes and drops the last one,
// and the return adds it back. Root "/data/" and code " 075A " give "/data/vure/075a/".
QString DossierVureEtablissement(const QString& racine, const QString& etablissement) {
    QString d = QDir::cleanPath(racine.trimmed() + QStringLiteral("/vure/") + etablissement.trimmed().toLower());
    return d + QLatin1Char('/');
}

TdmAssistSuppCompteFin::TdmAssistSuppCompteFin(TdmMain& dm, const SessionContext& session)
    : dm_(dm),
      admin_(dm, session),
      qrEtablissements_(&dm.MyConnection(),
                        QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E WHERE E.COMPTA_GENE = 'O' "
                                       "AND EXISTS (SELECT 1 FROM COMPTES_FINANCIERS F WHERE F.ETABLISSEMENT_ID = "
                                       "E.ETABLISSEMENT_ID) ORDER BY E.ETABLISSEMENT_ID")) {}

TdmAssistSuppCompteFin::~TdmAssistSuppCompteFin() = default;

db::Query& TdmAssistSuppCompteFin::ListeEtablissements() {
    // Closed first so that each call runs the query again. The caller gets the member itself, and
    // a later call resets the rows it is reading.
    qrEtablissements_.Close();
    qrEtablissements_.Open();
    return qrEtablissements_;
}

bool TdmAssistSuppCompteFin::PersonneConnecte() {
    if (admin_.JeSuisSeulBase()) return true;
    dm_.GetMessage(717);
    return false;
}

bool TdmAssistSuppCompteFin::PiecesGlobalesEditees() {
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM PIECES_VURE P JOIN EDITES_PIECES X ON X.PIECE_VURE_ID = P.PIECES_VURE_ID "
                                      "AND X.EDITEE = 'N' JOIN COMPTES_FINANCIERS F ON F.COMPTE_FINANCIER_ID = "
                                      "X.COMPTE_FINANCIER_ID WHERE P.EDITION_GLOBALE <> 0 AND F.ETABLISSEMENT_ID = :e"),
                       {{QStringLiteral("e"), Etablissement}});
}

// Runs inside the caller's transaction and does not commit. Any failure is rethrown as
// EDBRemonter, with message 719 in front of the cause.
void TdmAssistSuppCompteFin::SupprimerDonnees() {
    db::Connection& c = dm_.MyConnection();
    try {
        // FOR UPDATE holds the statement's row until the transaction ends. With several statements
        // the lowest id is taken; with none the id is 0.
        const std::int64_t id = db::ScalarInteger(
            c,
            QStringLiteral("SELECT COMPTE_FINANCIER_ID FROM COMPTES_FINANCIERS WHERE ETABLISSEMENT_ID = :e "
                           "ORDER BY COMPTE_FINANCIER_ID LIMIT 1 FOR UPDATE"),
            {{QStringLiteral("e"), Etablissement}}, 0);
        const db::NamedValues v{{QStringLiteral("id"), static_cast<long long>(id)}};
        db::Run(c, QStringLiteral("DELETE FROM LOGEMENTS WHERE COMPTE_FINANCIER_ID = :id"), v);
        db::Run(c, QStringLiteral("DELETE FROM CLOTURE_EXERCICE_SERV_SPE WHERE COMPTE_FINANCIER_ID = :id"), v);
        // The lines are found through their parent entries, so they must go before
        // ECRITURES_SOLDES is emptied; afterwards the join would match nothing.
        db::Run(c,
                QStringLiteral("DELETE L FROM LIGNES_ECRITURES_SOLDES L JOIN ECRITURES_SOLDES S ON S.ECRITURE_SOLDE_ID = "
                               "L.ECRITURE_SOLDE_ID WHERE S.COMPTE_FINANCIER_ID = :id"),
                v);
        db::Run(c, QStringLiteral("DELETE FROM ECRITURES_SOLDES WHERE COMPTE_FINANCIER_ID = :id"), v);
        db::Run(c, QStringLiteral("DELETE FROM EDITES_PIECES WHERE COMPTE_FINANCIER_ID = :id"), v);
        // Last, once the rows that carry its id are gone.
        db::Run(c, QStringLiteral("DELETE FROM COMPTES_FINANCIERS WHERE COMPTE_FINANCIER_ID = :id"), v);
    } catch (const std::exception& e) {
        throw EDBRemonter(dm_.GetMessageTexte(719) + QString::fromUtf8(e.what()));
    }
}

void TdmAssistSuppCompteFin::SupprimerCompteFinancier() {
    TransactionGuard transaction(dm_, true);
    if (!admin_.JeSuisSeulBase()) throw EDBRemonter(dm_.GetMessageTexte(717));
    SupprimerDonnees();
    // The imported database of an establishment without budget accounts, put aside until the rows
    // are committed.
    const bool sansBudget =
        db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT COMPTA_BUD FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                         {{QStringLiteral("e"), Etablissement}})
            .trimmed()
            .toUpper() == QLatin1String("N");
    const QString dossier = Dossier;  // its code already in lower case; the root as the settings name it
    const QString base = QDir(dossier).filePath(kBaseVureImportee);
    const QString aCote = base + QStringLiteral(".suppression");
    bool misDeCote = false;
    if (sansBudget && !Dossier.isEmpty() && QFile::exists(base)) {
        // QFile::rename does not overwrite, so a put-aside file left by an interrupted run would
        // make the next line fail.
        QFile::remove(aCote);
        if (!QFile::rename(base, aCote)) throw EDBRemonter(dm_.GetMessageTexte(720) + base);
        misDeCote = true;
    }
    try {
        if (avantValidation) avantValidation();
        transaction.Commit();
    } catch (...) {
        // The commit did not go through, so the file takes back its name beside the rows that are
        // still there.
        if (misDeCote) QFile::rename(aCote, base);
        throw;
    }
    // Only now is the deletion final; before the commit the file could still be needed.
    if (misDeCote) QFile::remove(aCote);
    // The folder goes when it can; what it still holds keeps it.
    if (sansBudget && !Dossier.isEmpty() && QDir(dossier).exists()) QDir().rmdir(dossier);
}

}  // namespace qor::torvane::wizards
