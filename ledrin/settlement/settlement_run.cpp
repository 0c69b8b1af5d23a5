// The settlement run with its file: the checks of the wizard's date and folder, then the settlement,
// its stamps and its file in one transaction, the file given its name only once the commit is done.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/settlement/bank_file_writer.h"
#include "ledrin/settlement/sepa_transfer_file.h"
#include "ledrin/settlement/settlements.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

bool TdmReglement::InstallationSepa() {
    return db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES LIMIT 1")) ==
           QLatin1String("O");
}

QString TdmReglement::ControleDateDossier(const QDate& date, const QString& dossier, bool sepa) {
    const QDate travail = ctx_.dateTravail.isValid() ? ctx_.dateTravail : QDate::currentDate();
    const int exercice = ctx_.anneeExercice ? ctx_.anneeExercice : travail.year();
    if (!date.isValid() || (date.year() != exercice && date.year() != exercice + 1))
        return L("La date de règlement doit appartenir à l'exercice courant (ou suivant).");
    if (date <= travail) return L("La date de règlement doit être postérieure à la date de travail.");
    if (sepa && date > travail.addDays(45))
        return L("La date de règlement ne doit pas être postérieure de plus de 45 jours à la date de travail.");
    const QChar statut = StatutCalendrierBDF(date);
    if (statut == QLatin1Char('F')) return L("La Banque de France est fermée ce jour là.");
    if (statut == QLatin1Char('I')) return L("A cette date nous ne savons pas si la Banque de France est ouverte.");
    if (statut != QLatin1Char('O')) return L("La Banque de France est fermée ce jour là.");
    if (dossier.isNull()) return QString();
    if (dossier.trimmed().isEmpty()) return L("Le répertoire n'a pas été saisi");
    if (!QFileInfo(dossier).isDir()) return dm_.GetMessageTexte(206);
    return QString();
}

TdmReglement::~TdmReglement() = default;

void TdmReglement::AnnulerReglement() { transaction_.reset(); }

void TdmReglement::DebuterReglement(const TDemandeReglement& d) {
    AnnulerReglement();
    const bool nouveau = d.reglement < 0;
    if (nouveau && ExisteOrdreNonEdite(d.compteDepot)) throw EQorError(dm_.GetMessageTexte(198));
    if (apresControles) apresControles();
    auto t = std::make_unique<TransactionGuard>(dm_);
    try {
        if (nouveau) {
            // Made again under lock: a manual payment validated meanwhile on another workstation, still
            // waiting for its payment order, is seen here (or waits for this settlement to end).
            if (ExisteOrdreNonEdite(d.compteDepot, true)) throw EQorError(dm_.GetMessageTexte(198));
            courant_ = CreerReglement(d.compteDepot, QDateTime(ctx_.dateTravail.isValid() ? ctx_.dateTravail
                                                                                          : QDate::currentDate(),
                                                               QTime(0, 0)));
            const int n = MajLignesPaiements(courant_.id, d.compteDepot) + MajPaiementsManuels(courant_.id, d.compteDepot) +
                          MajPaiementsExternes(courant_.id, d.compteDepot);
            if (n == 0) throw EQorError(L("Aucun paiement n'est à régler sur ce compte de dépôt."));
        } else {
            courant_ = {d.reglement, d.numero};
        }
    } catch (const db::DbConflict&) {
        throw EQorError(dm_.GetMessageTexte(240));
    } catch (const db::DbDuplicateKey&) {
        throw EQorError(dm_.GetMessageTexte(240));
    }
    demande_ = d;
    transaction_ = std::move(t);
}

TdmReglement::Issue TdmReglement::TerminerReglement(const QDate& presentation, const QString& dossier) {
    if (!transaction_) throw EQorError(dm_.GetMessageTexte(196));
    // The guard leaves the module whatever happens: committed, or rolled back on the way out.
    const std::unique_ptr<TransactionGuard> t = std::move(transaction_);
    const TDemandeReglement& d = demande_;
    const bool nouveau = d.reglement < 0;
    const bool fichier = d.mode != TModeReglement::Papier;
    const QString abandon = QStringLiteral("\r") + L("Le règlement n'est pas effectué");
    // The file is written beside its final place, under a name no bank program picks up, so that a
    // rename after the commit puts it there whole; a failure before leaves nothing in the folder.
    std::unique_ptr<QTemporaryDir> provisoire;
    if (fichier) {
        if (dossier.trimmed().isEmpty() || !QFileInfo(dossier).isDir()) throw EQorError(dm_.GetMessageTexte(206) + abandon);
        provisoire = std::make_unique<QTemporaryDir>(QDir(dossier).filePath(QStringLiteral(".reglement-XXXXXX")));
        if (!provisoire->isValid()) throw EQorError(L("Impossible d'écrire dans le répertoire ") + dossier + abandon);
    }
    Issue issue;
    issue.reglement = courant_;
    QString ecrit;
    try {
        const QString etablissement = proprietaire(d.compteDepot);
        if (d.mode == TModeReglement::Sepa) {
            TEnteteVirements entete;
            entete.dateReglement = presentation;
            entete.creation = QDateTime::currentDateTime();
            entete.numeroReglement = courant_.numero;
            entete.etablissementId = etablissement;
            entete.patronyme = db::ScalarString(
                dm_.MyConnection(), QStringLiteral("SELECT PATRONYME FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                {{QStringLiteral("e"), etablissement}});
            TdmReglementXML xml(dm_, ctx_);
            ecrit = xml.FichierReglement(d.compteDepot, courant_.id, nouveau, provisoire->path(), entete);
        } else if (d.mode == TModeReglement::Bdf) {
            if (!InfoBDFOK(1, d.compteDepot, etablissement)) throw EQorError(dm_.GetMessageTexte(200));
            auto q = SelectPaiementsDisquette(d.compteDepot, courant_.id, true);
            const std::vector<TLigneBDF> lignes = LignesBDF(*q);
            if (!lignes.empty()) {
                TEmetteurBDF emetteur;
                emetteur.guichet = contexte_.guichet;
                emetteur.remettant = contexte_.remettant;
                emetteur.rib23 = contexte_.rib23;
                emetteur.patronymeAbrege = contexte_.patronymeAbrege;
                emetteur.zone = ctx_.codeMetropole;
                ecrit = QDir(provisoire->path()).filePath(etablissement + QStringLiteral(".BDF"));
                GenereDisquetteBDF(dm_, lignes, ecrit, emetteur, presentation);
            }
        }
        // The folder must still be there for the file to follow the commit.
        if (fichier && !QFileInfo(dossier).isDir()) throw EQorError(dm_.GetMessageTexte(206) + abandon);
        t->Commit();
    } catch (const db::DbConflict&) {
        throw EQorError(dm_.GetMessageTexte(240));
    } catch (const db::DbDuplicateKey&) {
        throw EQorError(dm_.GetMessageTexte(240));
    } catch (const EConcurrence&) {
        throw EQorError(dm_.GetMessageTexte(240));
    } catch (const file::FileWriteError& e) {
        // Nothing settled: the transaction is rolled back and the temporary folder removed with what
        // it held. The user is told the file by its own name, not the temporary one.
        const QString final = QDir(dossier).filePath(QFileInfo(e.path()).fileName());
        throw EQorError(file::FileWriteError(e.kind(), final, e.reason()).text() + abandon);
    }
    if (!ecrit.isEmpty()) {
        const QString final = QDir(dossier).filePath(QFileInfo(ecrit).fileName());
        // A redo replaces the file of the same name.
        if (QFileInfo::exists(final)) QFile::remove(final);
        if (QFile::rename(ecrit, final)) {
            issue.fichier = final;
        } else {
            issue.avertissement = L("Le règlement n°%1 est enregistré, mais son fichier n'a pas pu être placé sous le "
                                    "nom %2. Refaites ce règlement pour écrire son fichier à nouveau.")
                                      .arg(issue.reglement.numero)
                                      .arg(final);
            dm_.Log('W', issue.avertissement, QStringLiteral("TdmReglement.TerminerReglement"));
        }
    }
    return issue;
}

TdmReglement::Issue TdmReglement::ExecuterReglement(const TDemandeReglement& d) {
    if (d.mode != TModeReglement::Papier && (d.dossier.trimmed().isEmpty() || !QFileInfo(d.dossier).isDir()))
        throw EQorError(dm_.GetMessageTexte(206) + QStringLiteral("\r") + L("Le règlement n'est pas effectué"));
    DebuterReglement(d);
    return TerminerReglement(d.presentation, d.dossier);
}

}  // namespace qor::ledrin::settlement
