#include "vavuv/closing/end_of_period.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file.h"

namespace qor::vavuv::closing {

namespace {

QString L(const char* t) { return QString::fromUtf8(t); }
QString N(const char* t) { return QString::fromLatin1(t); }

// A period number on the advances side travels to the budget program as number + 1000 × the cash
// office's number: above 999 it would take the next cash office's numbers.
constexpr int kMaxPeriodesAvances = 999;

}  // namespace

TdmAssistFinPeriode::TdmAssistFinPeriode(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie)
    : TdmRegiesMod(dm, ctx, regie),
      operations_(std::make_unique<operations::TdmOperationsRegies>(dm, ctx, regie)),
      releves_(std::make_unique<TdmRelevesPeriodiques>(dm, ctx, regie)),
      transferts_(std::make_unique<TdmHistoTransfert>(dm, ctx, regie)) {}

TdmAssistFinPeriode::~TdmAssistFinPeriode() = default;

template <class F>
auto TdmAssistFinPeriode::regle(const char* libelle, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        dm_.Log('I',
                L("ZID : Erreur lors de la construction de la requête de controle de la règle de gestion ") +
                    QLatin1String(libelle) + QStringLiteral(". ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistFinPeriode"));
        throw;
    }
}

void TdmAssistFinPeriode::instantane() {
    // The checks read the committed state: a closing under way here is undone first.
    Abandonner();
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
}

bool TdmAssistFinPeriode::RG01_AttenteValidationJournee(int cote) {
    return regle("0.1", [&] {
        instantane();
        return !db::Exists(dm_.MyConnection(),
                           QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES O JOIN %1 D ON D.OPERATION_VAVUV_ID = "
                                          "O.OPERATION_VAVUV_ID WHERE O.VAVUV_ID = :R AND O.JOURNEE_ID IS NULL")
                               .arg(N(Noms(cote).documents)),
                           {{QStringLiteral("R"), regie_.VAVUV_ID}});
    });
}

namespace {
// The other operations waiting for a day, the side's own end-of-period groups aside.
QString autresEnAttente(int cote) {
    return QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES O JOIN AUTRES_OPERATIONS_REGIES A ON A.OPERATION_VAVUV_ID = "
                          "O.OPERATION_VAVUV_ID JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                          "WHERE O.VAVUV_ID = :R AND O.JOURNEE_ID IS NULL AND T.GROUPE_OPERATION_VAVUV_REF_ID NOT IN (%1)")
        .arg(cote == cpAvances ? QStringLiteral("61, 610") : QStringLiteral("62"));
}
}  // namespace

bool TdmAssistFinPeriode::RG02_AutresOperations(int cote) {
    return regle("0.2", [&] {
        instantane();
        return !db::Exists(dm_.MyConnection(), autresEnAttente(cote), {{QStringLiteral("R"), regie_.VAVUV_ID}});
    });
}

bool TdmAssistFinPeriode::RG03_AttenteJournal(int cote) {
    return regle("0.3", [&] {
        instantane();
        return !db::Exists(dm_.MyConnection(),
                           QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES O JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID "
                                          "WHERE O.VAVUV_ID = :R AND J.%1 IS NULL AND O.JOURNAL_GENERAL_VAVUV_ID IS NULL")
                               .arg(N(Noms(cote).clePeriode)),
                           {{QStringLiteral("R"), regie_.VAVUV_ID}});
    });
}

bool TdmAssistFinPeriode::RG04_PeriodeAttente(int cote) {
    return regle("0.4", [&] {
        instantane();
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM JOURNEES J JOIN OPERATIONS_REGIES O ON O.JOURNEE_ID = J.JOURNEE_ID "
                                         "JOIN %1 D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE J.VAVUV_ID = :R AND "
                                         "J.%2 IS NULL")
                              .arg(N(Noms(cote).documents), N(Noms(cote).clePeriode)),
                          {{QStringLiteral("R"), regie_.VAVUV_ID}});
    });
}

Currency TdmAssistFinPeriode::solde(int numero) {
    // A locking read: inside the closing's transaction, the latest committed balance.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DEBIT - CREDIT FROM REGIES_COMPTES WHERE VAVUV_ID = :R AND NUMERO = :N") +
                                   (transaction_ ? QStringLiteral(" LOCK IN SHARE MODE") : QString()),
                               {{QStringLiteral("R"), regie_.VAVUV_ID}, {QStringLiteral("N"), numero}});
    Currency s;
    for (q->First(); !q->Eof(); q->Next()) s += q->Fields(0).AsCurrency();
    return s;
}

Currency TdmAssistFinPeriode::RG05_RecetteIndeterminee() {
    return regle("0.5", [&] {
        instantane();
        return solde(471);
    });
}

int TdmAssistFinPeriode::ControlerPremierePage(int cote) {
    if (!RG01_AttenteValidationJournee(cote)) return cote == cpAvances ? 590 : 589;
    if (!RG02_AutresOperations(cote)) return 591;
    if (!RG04_PeriodeAttente(cote)) return 593;
    if (cote != cpAvances && !RG05_RecetteIndeterminee().isZero()) return 594;
    if (!RG03_AttenteJournal(cote)) return 592;
    return 0;
}

void TdmAssistFinPeriode::verrouiller() {
    try {
        // A closing or a day validation of the cash office open on another workstation holds this
        // row until it ends: its user is told after a short wait rather than left waiting.
        db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :r FOR UPDATE WAIT 5"),
                          {{QStringLiteral("r"), regie_.VAVUV_ID}});
    } catch (const db::DbLockTimeout&) {
        throw EFinPeriodeRefusee(L("La régie est en cours de fin de période ou de validation de journée sur un autre poste. "
                                   "Veuillez recommencer plus tard."),
                                 0);
    }
}

int TdmAssistFinPeriode::RechercherNumeroPeriodesMax(int cote) {
    try {
        return static_cast<int>(db::ScalarInteger(
                   dm_.MyConnection(),
                   QStringLiteral("SELECT COALESCE(MAX(NUMERO_PERIODE), 0) FROM %1 WHERE VAVUV_ID = :R FOR UPDATE")
                       .arg(N(Noms(cote).periodes)),
                   {{QStringLiteral("R"), regie_.VAVUV_ID}})) +
               1;
    } catch (const std::exception& e) {
        dm_.Log('I',
                L("ZID : Erreur lors de la construction de la requete de recherche du numéro de période.") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistFinPeriode.RechercherNumeroPeriodesMax"));
        throw;
    }
}

std::int64_t TdmAssistFinPeriode::InsererPeriodesJournees(int cote) {
    const NomsCote& n = Noms(cote);
    const int numero = RechercherNumeroPeriodesMax(cote);
    if (cote == cpAvances && numero > kMaxPeriodesAvances)
        throw EFinPeriodeRefusee(L("La régie a atteint le nombre maximal de périodes d'avances (999) : "
                                   "la fin de période n'est pas effectuée."),
                                 0);
    try {
        const std::int64_t id = dm_.GetNewId();
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO %1 (%2, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE) VALUES (:ID, :R, :N, :D)")
                    .arg(N(n.periodes), N(n.clePeriode)),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("R"), regie_.VAVUV_ID},
                 {QStringLiteral("N"), numero},
                 {QStringLiteral("D"), QDateTime(ctx_.dateTravail, QTime::currentTime())}});
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE JOURNEES SET %1 = :ID WHERE VAVUV_ID = :R AND %1 IS NULL").arg(N(n.clePeriode)),
                {{QStringLiteral("ID"), id}, {QStringLiteral("R"), regie_.VAVUV_ID}});
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE %1 SET PERIODE_DEPASSEE = 'N' WHERE VAVUV_ID = :R").arg(N(n.habilitation)),
                {{QStringLiteral("R"), regie_.VAVUV_ID}});
        numero_ = numero;
        return id;
    } catch (const std::exception& e) {
        dm_.Log('I',
                L("ZID : Erreur lors des insertions dans les tables PERIODES_RECETTES, PERIODES_AVANCES et JOURNEES.") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistFinPeriode.InsererPeriodesJournees"));
        throw;
    }
}

void TdmAssistFinPeriode::recontroler(int cote) {
    // The rules again, on the latest committed rows and on the period just written: what another
    // workstation validated or entered since the first page's checks is seen here.
    const NomsCote& n = Noms(cote);
    const auto existe = [&](const QString& sql) {
        const db::NamedValues v = sql.contains(QLatin1String(":P"))
                                      ? db::NamedValues{{QStringLiteral("R"), regie_.VAVUV_ID}, {QStringLiteral("P"), periodeId_}}
                                      : db::NamedValues{{QStringLiteral("R"), regie_.VAVUV_ID}};
        return db::Exists(dm_.MyConnection(), sql + QStringLiteral(" LIMIT 1 LOCK IN SHARE MODE"), v);
    };
    if (existe(QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES O JOIN %1 D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                              "WHERE O.VAVUV_ID = :R AND O.JOURNEE_ID IS NULL")
                   .arg(N(n.documents))))
        throw EFinPeriodeRefusee(dm_.GetMessageTexte(cote == cpAvances ? 590 : 589), cote == cpAvances ? 590 : 589);
    if (existe(autresEnAttente(cote)))
        throw EFinPeriodeRefusee(dm_.GetMessageTexte(591), 591);
    if (!existe(QStringLiteral("SELECT 1 FROM JOURNEES J JOIN OPERATIONS_REGIES O ON O.JOURNEE_ID = J.JOURNEE_ID JOIN %1 D ON "
                               "D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE J.VAVUV_ID = :R AND J.%2 = :P")
                    .arg(N(n.documents), N(n.clePeriode))))
        throw EFinPeriodeRefusee(dm_.GetMessageTexte(593), 593);
    if (cote != cpAvances && !solde(471).isZero()) throw EFinPeriodeRefusee(dm_.GetMessageTexte(594), 594);
    if (existe(QStringLiteral("SELECT 1 FROM OPERATIONS_REGIES O JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID WHERE "
                              "O.VAVUV_ID = :R AND J.%1 = :P AND O.JOURNAL_GENERAL_VAVUV_ID IS NULL")
                   .arg(N(n.clePeriode))))
        throw EFinPeriodeRefusee(dm_.GetMessageTexte(592), 592);
}

void TdmAssistFinPeriode::Ouvrir(int cote) {
    Ecrire(QStringLiteral("TfrmAssistFinPeriode.btNextClick"), [&]() -> void {
        const int refus = ControlerPremierePage(cote);
        if (refus != 0) throw EFinPeriodeRefusee(dm_.GetMessageTexte(refus), refus);
        ControlerPrecedentTransfert(cote);
        if (avantEcriture_) avantEcriture_();
        if (dm_.InTransaction()) throw EQorError(L("Une transaction est déjà ouverte : la fin de période n'est pas effectuée."));
        transaction_ = std::make_unique<TransactionGuard>(dm_, true);
        try {
            cote_ = cote;
            verrouiller();
            periodeId_ = InsererPeriodesJournees(cote);
            recontroler(cote);
            regularise_ = false;
            regularisation_ = operations::TGroupeOperation();
        } catch (...) {
            Abandonner();
            throw;
        }
    });
}

Currency TdmAssistFinPeriode::RG1_DonneesRegularisation(int cote) {
    return regle("1", [&] { return solde(cote == cpAvances ? 600 : 700); });
}

void TdmAssistFinPeriode::Regulariser(const operations::TGroupeOperation& saisi) {
    Ecrire(QStringLiteral("TfrmAssistFinPeriode.Regulariser"), [&]() -> void {
        if (!transaction_) throw EQorError(L("La fin de période n'est pas ouverte."));
        operations::TGroupeOperation g = saisi;
        g.Groupe = GroupeRegularisation(cote_);
        // Written into the closing's transaction: undone with it.
        if (regularise_)
            operations_->Modifier(g, regularisation_);
        else
            operations_->Ajouter(g);
        // What is now stored, read back as a window loads it to change it (its fingerprint too): the
        // next regularisation of this closing modifies what this one wrote.
        regularisation_ = operations_->ChargerGroupe(g.Groupe, true);
        regularise_ = true;
    });
}

bool TdmAssistFinPeriode::ControlePrecedentTransfert(int numero, int cote) {
    return regle("8.2 ", [&] { return !transferts_->TransfertRecu(numero, cote); });
}

void TdmAssistFinPeriode::ControlerPrecedentTransfert(int cote) {
    // Read before the closing's transaction opens: a reception recorded meanwhile by the receiver is
    // seen at the next attempt, and the receiver's register is never held locked by a closing.
    const bool recettes = cote != cpAvances;
    if ((recettes && !regie_.comptaGenerale) || (!recettes && !regie_.comptaBudgetaire)) return;
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const int numero = static_cast<int>(db::ScalarInteger(
                           dm_.MyConnection(),
                           QStringLiteral("SELECT COALESCE(MAX(NUMERO_PERIODE), 0) FROM %1 WHERE VAVUV_ID = :R").arg(N(Noms(cote).periodes)),
                           {{QStringLiteral("R"), regie_.VAVUV_ID}})) +
                       1;
    if (numero <= 1) return;
    const int precedent = recettes ? numero - 1 : numero - 1 + 1000 * regie_.NUMERO;
    if (ControlePrecedentTransfert(precedent, cote)) throw EFinPeriodeRefusee(dm_.GetMessageTexte(37), 37);
}

QString TdmAssistFinPeriode::DossierParDefaut(const QString& racine) const {
    if (cote_ != cpAvances && regie_.comptaGenerale)
        return DossierStandardRegie(racine, regie_.ETABLISSEMENT_ID.trimmed(), regie_.NUMERO, QStringLiteral("REGREC"));
    if (cote_ == cpAvances && regie_.comptaBudgetaire)
        return DossierStandardRegie(racine, regie_.ETABLISSEMENT_ID.trimmed(), regie_.NUMERO, QStringLiteral("REGDEP"));
    return QString();
}

ControleDossier TdmAssistFinPeriode::ControlerDossier(const QString& saisi, const std::function<bool(const QString&)>& creer) {
    ControleDossier c;
    c.dossier = NormaliserDossierTransfert(saisi);
    if (c.dossier.isEmpty()) {
        c.message = QStringLiteral("Vous devez renseigner le dossier de transfert");
        return c;
    }
    // A diskette drive's letter is a folder like any other: it is never erased.
    if (!QFileInfo(c.dossier).isDir()) {
        const QString question = L("Dossier de transfert introuvable : ") + c.dossier + QStringLiteral("\rVoulez-vous le créer ?");
        if (creer && creer(question) && QDir().mkpath(c.dossier)) {
            c.etat = EtatDossier::Cree;
            return c;
        }
        c.message = L("Dossier de transfert introuvable : ") + c.dossier;
        return c;
    }
    // The write test takes a name of its own: a user's file is never touched.
    const QString essai = QDir(c.dossier).filePath(QStringLiteral(".qor-essai-") + QUuid::createUuid().toString(QUuid::Id128));
    try {
        file::WriteWholeFile(essai, {QByteArrayView("essai")});
    } catch (const file::FileWriteError&) {
        c.message = L("Ecriture sur le dossier de transfert impossible.");
        return c;
    }
    QFile::remove(essai);
    c.etat = EtatDossier::Accepte;
    return c;
}

void TdmAssistFinPeriode::Terminer() {
    Ecrire(QStringLiteral("TfrmAssistFinPeriode.Executer"), [&]() -> void {
        if (!transaction_) throw EQorError(L("La fin de période n'est pas ouverte."));
        try {
            transaction_->Commit();
        } catch (const EConcurrence&) {
            // Refused for another workstation's change: the server rolled it back, no period stays.
            Abandonner();
            throw;
        } catch (...) {
            GarderSiOuverte();
            throw;
        }
        transaction_.reset();
    });
}

TdmAssistFinPeriode::ResultatEnvoi TdmAssistFinPeriode::Terminer(const QString& dossier) {
    return Ecrire(QStringLiteral("TfrmAssistFinPeriode.Executer"), [&]() -> TdmAssistFinPeriode::ResultatEnvoi {
        if (!transaction_) throw EQorError(L("La fin de période n'est pas ouverte."));
        std::unique_ptr<TEnvoiTransfert> envoi;
        try {
            envoi = transferts_->Preparer(periodeId_, cote_, true, dossier);
        } catch (const EQorError& e) {
            // The set refused or not written (the folder, a set waiting in it, the disk): the
            // transfer is not made and the closing is rolled back.
            const QString raison = e.Message();
            dm_.Log('W', L("Transfert non effectué : ") + raison, QStringLiteral("TdmAssistFinPeriode.Terminer"));
            Abandonner();
            throw EFinPeriodeRefusee(L("Transfert non effectué. Consultez le journal de l'application") + QLatin1Char('\r') + raison, 0);
        } catch (...) {
            // The base failed while the set was read (a row held elsewhere past its wait): "Terminer"
            // may be tried again on the same closing.
            GarderSiOuverte();
            throw;
        }
        // Refused, the commit rolls back and raises: the set, still under its hidden name, goes with it.
        Terminer();
        ResultatEnvoi r;
        r.compteRendu = envoi->CompteRendu();
        if (!transferts_->Installer(*envoi)) {
            r.place = false;
            r.message = L("La fin de période est effectuée, mais son transfert n'est pas dans le dossier de transfert : ") +
                        transferts_->DernierMessage() +
                        L("\rEffectuez de nouveau le transfert de la période depuis l'historique des transferts.");
        }
        return r;
    });
}

void TdmAssistFinPeriode::GarderSiOuverte() {
    // The regularisation and the prints stay with the transaction, as long as the server still holds
    // it; one it ended itself (a deadlock, a lost connection) is not pretended open.
    if (transaction_ && !dm_.InTransaction()) Abandonner();
}

void TdmAssistFinPeriode::Abandonner() {
    transaction_.reset();
    periodeId_ = 0;
    numero_ = 0;
    regularise_ = false;
}

}  // namespace qor::vavuv::closing
