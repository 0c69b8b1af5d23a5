/*
 * Opens the previous year's base beside the new one, reserves it, checks that the two years follow
 * each other, and copies the settings, establishments, users and payment modes across. Ouvrir
 * drives the opening in a fixed order and records each step in an EtatOuverture, from which
 * LibelleAccueil picks the message to show. Two locks guard the previous base: a MySQL named lock
 * tied to the connection, and an application flag stored in PIECES_VURE that outlives it. The
 * copies share MaxIdCopie, which gathers the highest identifier met, and depend on typeBase_ and
 * codeMetropole_ having been read beforehand. The rest prepares the printed lists and runs the
 * blocking and informative checks.
 */
#include "torvane/rollover/year_rollover.h"

#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "platform/config/settings_store.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "torvane/rollover/pending_reports.h"
#include "torvane/rollover/reversal_list.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/supplier_lists.h"
#include "torvane/shell/administration.h"
#include "torvane/shell/torvane_program.h"

namespace qor::torvane::rollover {

namespace {

const QString kPrefixe = QStringLiteral("TORVANE : ");
const QString kTagAlias = QStringLiteral("TdmAssistBasculement.CreationOldAliasBDE");

QString texte(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The fixed control value of the currency settings, the same in every new base.
const Currency kEuroCle = Currency::fromRaw(65596);  // 6.5596

}  // namespace

// Builds the connection settings of the previous year from the installation's INI file, starting
// from the current ones. Nothing is thrown for an incomplete file: the result is empty and raison
// holds the text to log. For annee 2025 the sections looked at end in 2024.
std::optional<db::ConnectionParams> LireParametresAnterieurs(const config::IniFile& ini, const db::ConnectionParams& courant,
                                                             int annee, QString& raison) {
    const QString an = QString::number(annee - 1);
    const QString srv = QStringLiteral("SRV");
    const QString valeur = QStringLiteral("INI_ADMIN_%1").arg(annee);
    // One server entry among the three program sections is enough to accept the file as describing
    // that year. The ADMIN section is not part of this test, so a file holding only ADMIN is
    // refused here.
    if (!ini.ValueExists(QStringLiteral("PILVO") + an, srv) && !ini.ValueExists(QStringLiteral("LEDRIN") + an, srv) &&
        !ini.ValueExists(QStringLiteral("RADEV") + an, srv)) {
        raison = kPrefixe + QStringLiteral("Installation incomplète : le fichier d'initialisation désigné par la clef de "
                                           "registre \"%1\" n'est pas correct pour le basculement.")
                                .arg(valeur);
        return std::nullopt;
    }
    // ADMIN takes precedence and RADEV is the fallback. The variable section must follow the
    // server that was kept, because the port is read from the same section below.
    QString section = QStringLiteral("ADMIN") + an;
    QString serveur = ini.ReadString(section, srv).trimmed();
    if (serveur.isEmpty()) {
        section = QStringLiteral("RADEV") + an;
        serveur = ini.ReadString(section, srv).trimmed();
    }
    if (serveur.isEmpty()) {
        raison = kPrefixe + QStringLiteral("Installation incomplète pour le basculement : aucun serveur spécifié dans le "
                                           "fichier d'initialisation désigné par la clef de registre \"%1\".")
                                .arg(valeur);
        return std::nullopt;
    }
    // Only the host, socket and port are replaced; everything else comes from
    // ParametresExerciceAnterieur. The socket is cleared so that a local socket of the current
    // base cannot take the place of the host just read. Without a PORT entry, MySQL's usual 3306
    // applies.
    db::ConnectionParams p = ParametresExerciceAnterieur(courant, annee);
    p.host = serveur;
    p.unixSocket.clear();
    p.port = static_cast<unsigned>(ini.ReadInteger(section, QStringLiteral("PORT"), 3306));
    return p;
}

// MySQL limits a lock name to 64 characters: the prefix takes 16, which leaves 48 for the base
// name. Taking and releasing the lock must both go through this function, or the names would
// differ. Named locks are shared by the whole server, hence the base name in it.
QString NomVerrouBasculement(const QString& base) { return QStringLiteral("qor_basculement_") + base.left(48); }

// The tests follow the order of the steps in Ouvrir, so the first flag still false names the step
// that stopped the opening. InitTerminee comes first because it is false only when the final
// readings failed, after all the other flags were set.
QString LibelleAccueil(const EtatOuverture& e) {
    if (!e.InitTerminee)
        return QStringLiteral("Une erreur est survenue lors de l'initialisation de l'assistant. Le basculement ne peut pas "
                              "avoir lieu !");
    if (!e.Connecte)
        return QStringLiteral("Impossible de se connecter à la base de données de l'exercice antérieur. Le basculement ne "
                              "peut pas avoir lieu !");
    if (!e.BaseSeule)
        return QStringLiteral("D'autres utilisateurs travaillent sur la base de données de l'exercice antérieur. Le "
                              "basculement ne peut pas avoir lieu !");
    if (!e.BaseInitialisee)
        return QStringLiteral("La base de l'ancien exercice n'est pas initialisée. Le basculement ne peut donc pas avoir "
                              "lieu !");
    if (!e.ExerciceAttendu) return LibelleExercices(e);
    if (!e.BaseVerrouillee)
        return QStringLiteral("Impossible de verrouiller la base de données de l'exercice antérieur. Le basculement ne peut "
                              "pas avoir lieu !");
    return QStringLiteral("Cet assistant va vous guider pour effectuer le basculement comptable.");
}

// Gives the reason why the two years do not fit, or an empty text when they do. Its three cases
// mirror the condition of ExerciceAttendu in ControleExercices; a condition added there needs a
// message here, otherwise the refusal would be logged and thrown without a reason.
QString LibelleExercices(const EtatOuverture& e) {
    const QString nouvelle = QString::number(e.AnneeNouvelle), anterieure = QString::number(e.AnneeAnterieure);
    if (e.NouvelleBasculee)
        return QStringLiteral("Le basculement vers l'exercice %1 a déjà été effectué. Le basculement ne peut pas avoir lieu !")
            .arg(nouvelle);
    if (e.AnneeAnterieure != e.AnneeNouvelle - 1)
        return QStringLiteral("La base de l'exercice antérieur est celle de l'exercice %1 : le basculement vers l'exercice %2 "
                              "demande la base de l'exercice %3. Le basculement ne peut pas avoir lieu !")
            .arg(anterieure, nouvelle, QString::number(e.AnneeNouvelle - 1));
    if (e.AnterieureCloturee)
        return QStringLiteral("La base de l'exercice %1 est déjà celle d'un exercice antérieur : le basculement vers "
                              "l'exercice %2 ne peut pas avoir lieu !")
            .arg(anterieure, nouvelle);
    return {};
}

// Reads the year and state of both bases and accepts only a new base not yet changed over, a
// previous base not yet marked 'A', and consecutive years. With 2025 in the new base, 2024 passes
// while 2023 and 2025 are refused.
bool TdmAssistBasculement::ControleExercices(EtatOuverture& e) {
    const auto lire = [](db::Connection& c, int& annee, QString& etat, const QString& colonne, bool pourMaj) {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT ANNEE_EXERCICE, UPPER(TRIM(%1)) FROM CONSTANTES ORDER BY "
                                                     "CONSTANTES_ID LIMIT 1%2")
                                          .arg(colonne, pourMaj ? QStringLiteral(" FOR UPDATE") : QString()));
        if (q->IsEmpty()) return false;
        annee = q->Fields(0).AsInteger();
        etat = q->Fields(1).AsString();
        return true;
    };
    // Inside a transaction the settings row of the new base is read FOR UPDATE, so a second change
    // of year doing the same waits until the first one ends and then sees its A_BASCULER. Outside
    // a transaction such a lock would be pointless, as it would not last beyond the statement.
    const bool pourMaj = Nouvelle().InTransaction();
    QString aBasculer, exercice;
    // When the new base has no settings row, the year comes from the program's own settings and
    // aBasculer stays empty, which does not count as already changed over.
    if (!lire(Nouvelle(), e.AnneeNouvelle, aBasculer, QStringLiteral("A_BASCULER"), pourMaj)) e.AnneeNouvelle = Specificites().annee;
    e.NouvelleBasculee = aBasculer == QLatin1String("N");
    lire(*ancienne_, e.AnneeAnterieure, exercice, QStringLiteral("EXERCICE"), false);
    e.AnterieureCloturee = exercice == QLatin1String("A");
    e.ExerciceAttendu = !e.NouvelleBasculee && !e.AnterieureCloturee && e.AnneeAnterieure == e.AnneeNouvelle - 1;
    if (!e.ExerciceAttendu)
        log('I', kPrefixe + LibelleExercices(e), QStringLiteral("TdmAssistBasculement.ControleExercices"));
    return e.ExerciceAttendu;
}

// Same check, but as a hard stop: the refusal becomes an exception carrying the user's message. It
// has to run before BasculerConstantes, which sets A_BASCULER to 'N' and moves the year, after
// which the check refuses.
void TdmAssistBasculement::ExigerExercices() {
    EtatOuverture e;
    if (!ControleExercices(e)) throw EDBRemonter(LibelleExercices(e));
}

// Takes the steps one by one and returns at the first that fails, leaving its flag false. An
// exception does not escape: it is logged, and the flags reached so far tell the caller how far
// the opening went. On success vuren holds what RestaurerVUREN needs later.
EtatOuverture TdmAssistBasculement::Ouvrir(QStringList& vuren) {
    EtatOuverture e;
    // True from the start, so that an early return shows the message of its own step rather than
    // the general initialisation error. It drops to false only around the three final readings.
    e.InitTerminee = true;
    try {
        e.Connecte = Connexion();
        if (!e.Connecte) return e;
        // Reserved first: of two wizards opened at once, one goes on and the other leaves the base.
        if (!ReserverBase()) {
            // BaseSeule is still false here, so the user reads that others are working on the
            // base, which is what a refused reservation means.
            ancienne_->Close();
            return e;
        }
        e.BaseSeule = BaseOLDLibre();
        if (!e.BaseSeule) return e;
        e.BaseInitialisee = TestInit();
        if (!e.BaseInitialisee) return e;
        // Only last year's current base opens into this one, and only while this one waits.
        if (!ControleExercices(e)) return e;
        // Has to precede SauveVUREN: the lock is written in a transaction of its own, and
        // SauveVUREN may leave one open, in which case StartTransOLD would throw.
        e.BaseVerrouillee = verrouilleBase(true);
        if (!e.BaseVerrouillee) return e;
        e.InitTerminee = false;
        // The type must be read before SauveVUREN sets the accounting flags of the VUREN
        // establishments to 'N'. Read afterwards on the same connection, a base whose only general
        // accounts belong to such an establishment would no longer count as having any.
        TypeDeBase();
        LectureMetro();
        SauveVUREN(vuren);
        e.InitTerminee = true;
    } catch (const std::exception& ex) {
        log('E', kPrefixe + texte(ex), QStringLiteral("TfrmAssistBasculement.Create"));
    }
    return e;
}

// Takes the server lock without waiting: GET_LOCK with a timeout of 0 answers 1 when obtained and
// 0 at once when another session holds it. Calling it again is harmless, since verrouServeur_
// short-circuits it; Ouvrir relies on this, as verrouilleBase asks for the same reservation a
// second time.
bool TdmAssistBasculement::ReserverBase() {
    if (verrouServeur_) return true;
    if (db::ScalarInteger(*ancienne_, QStringLiteral("SELECT GET_LOCK(:n, 0)"),
                          {{QStringLiteral("n"), NomVerrouBasculement(ancienne_->Params().database)}}) != 1) {
        log('I', kPrefixe + QStringLiteral("Un autre basculement est en cours sur la base de l'exercice antérieur."),
            QStringLiteral("TdmAssistBasculement.ReserverBase"));
        return false;
    }
    verrouServeur_ = true;
    return true;
}

TdmAssistBasculement::TdmAssistBasculement(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session), ancienne_(std::make_unique<db::Connection>()) {}

// The order matters. An open transaction is rolled back first, which also undoes uncommitted
// changes to the VUREN flags, because verrouilleBase needs to start its own. Unlocking then
// releases the server lock too, so the last call only acts when the base was reserved but never
// locked. Exceptions are caught since a destructor must not let them out.
TdmAssistBasculement::~TdmAssistBasculement() {
    try {
        RollbackOLD();
        if (verrouillee_) verrouilleBase(false);
        libererVerrouServeur();
    } catch (const std::exception& e) {
        log('E', texte(e) + QStringLiteral(" TdmAssistBasculement.Destroy"), QStringLiteral("TdmAssistBasculement.Destroy"));
    }
}

void TdmAssistBasculement::log(char niveau, const QString& t, const QString& tag) const { dm_.Log(niveau, t, tag); }

// Finds the INI file through the system settings and derives from it the previous year's
// connection and the root folders of the two programs, with "TMP" as the default root. The roots
// are read even when no connection could be worked out. False means parametres_ is empty or the
// reading failed; the reason is in the log.
bool TdmAssistBasculement::CreationOldAliasBDE() {
    const auto& prog = currentProgram();
    try {
        config::SettingsStore system(config::SettingsStore::SystemStorePath());
        system.OpenKey(prog.registryRoot, false);
        const config::IniFile ini(system.ReadString(prog.installIniValue));
        QString raison;
        parametres_ = LireParametresAnterieurs(ini, dm_.ConnectionParams(), Specificites().annee, raison);
        if (!parametres_) log('I', raison, kTagAlias);
        const QString an = QString::number(Specificites().annee - 1);
        racinePilvo_ = ini.ReadString(QStringLiteral("PILVO") + an, QStringLiteral("TMP"));
        racineLedrin_ = ini.ReadString(QStringLiteral("LEDRIN") + an, QStringLiteral("TMP"));
        return parametres_.has_value();
    } catch (const std::exception& e) {
        log('I', kPrefixe + texte(e), kTagAlias);
        return false;
    }
}

// Starts from a closed connection and looks up the settings only the first time, since parametres_
// is kept between calls. A failure is logged and answered with false, never thrown, so that Ouvrir
// can show its own message.
bool TdmAssistBasculement::Connexion() {
    ancienne_->Close();
    if (!parametres_ && !CreationOldAliasBDE()) return false;
    try {
        ancienne_->Open(*parametres_);
        log('I', kPrefixe + QStringLiteral("Base de l'exercice antérieur connectée"),
            QStringLiteral("TdmAssistBasculement.Connexion"));
        return true;
    } catch (const std::exception& e) {
        log('I', QStringLiteral("Connexion à la BD de l'exercice antérieur impossible -> ") + texte(e),
            QStringLiteral("TdmAssistBasculement.Connexion"));
        return false;
    }
}

bool TdmAssistBasculement::Connecte() const { return ancienne_->Connected(); }

bool TdmAssistBasculement::BaseOLDLibre() {
    // The previous base's own server and account: the base may live elsewhere than the new one.
    TdmAdministration admin(dm_, session_);
    if (admin.JeSuisSeul(*ancienne_)) return true;
    log('I', kPrefixe + QStringLiteral("D'autres utilisateurs travaillent sur la base de l'exercice antérieur."),
        QStringLiteral("TdmAssistBasculement.BaseOLDLibre"));
    return false;
}

bool TdmAssistBasculement::TestInit() {
    try {
        // A single settings row is enough for the base to count as initialised. A failing query is
        // logged and passed on, so it is not mistaken for an empty table.
        return db::Exists(*ancienne_, QStringLiteral("SELECT 1 FROM CONSTANTES"));
    } catch (const std::exception& e) {
        log('E', texte(e) + QStringLiteral(" TdmAssistBasculement.TestInit"), QStringLiteral("TdmAssistBasculement.TestInit"));
        throw;
    }
}

// Sets or clears the application flag on every row of PIECES_VURE in a short transaction of its
// own, so no other may be open on the previous base. False comes back only when another wizard
// holds the server lock; a database error is rolled back and thrown.
bool TdmAssistBasculement::verrouilleBase(bool verrou) {
    const QString tag = QStringLiteral("TdmAssistBasculement.verrouilleBase");
    try {
        if (verrou) {
            if (avantVerrou_) avantVerrou_();
            // One wizard at a time on a base; the server lock goes with this connection if it dies.
            if (!ReserverBase()) return false;
        }
        StartTransOLD();
        db::Run(*ancienne_, QStringLiteral("UPDATE PIECES_VURE SET VERROU_APPLI = :v"),
                {{QStringLiteral("v"), verrou ? QStringLiteral("O") : QStringLiteral("N")}});
        CommitTransOLD();
        // Recorded only after the commit, so the destructor never tries to clear a flag that was
        // not written. When unlocking, the server lock goes last: until then no other wizard can
        // reserve the base while the flag is still set.
        verrouillee_ = verrou;
        if (!verrou) libererVerrouServeur();
        return true;
    } catch (const std::exception& e) {
        log('E', texte(e) + QStringLiteral(" ") + tag, tag);
        RollbackOLD();
        throw;
    }
}

// Clears an application flag left by a wizard that stopped without unlocking. It acts only if the
// new base still waits for its change of year, the flag is set, no wizard holds the server lock
// and nobody else is working on the base. True means a flag was really cleared; a refused
// condition or an error gives false.
bool TdmAssistBasculement::LeverVerrouAbandonne() {
    const QString tag = QStringLiteral("TdmAssistBasculement.LeverVerrouAbandonne");
    try {
        if (!db::Exists(Nouvelle(), QStringLiteral("SELECT 1 FROM CONSTANTES WHERE UPPER(TRIM(A_BASCULER)) = 'O'"))) return false;
        if (!Connexion()) return false;
        if (!db::Exists(*ancienne_, QStringLiteral("SELECT 1 FROM PIECES_VURE WHERE UPPER(TRIM(VERROU_APPLI)) = 'O'"))) {
            ancienne_->Close();
            return false;
        }
        // A wizard alive somewhere holds its server lock: its application lock is its own.
        if (!ReserverBase()) {
            ancienne_->Close();
            return false;
        }
        if (!BaseOLDLibre()) {
            libererVerrouServeur();
            ancienne_->Close();
            return false;
        }
        // Clears the flag and releases the server lock together, so only the connection is left to
        // close.
        verrouilleBase(false);
        log('I', kPrefixe + QStringLiteral("Verrou laissé par un assistant de basculement interrompu levé sur la base de "
                                           "l'exercice antérieur ") + ancienne_->Params().database,
            tag);
        ancienne_->Close();
        return true;
    } catch (const std::exception& e) {
        log('E', kPrefixe + QStringLiteral("Verrou de la base de l'exercice antérieur non levé : ") + texte(e), tag);
        try {
            libererVerrouServeur();
        } catch (const std::exception&) {
        }
        return false;
    }
}

void TdmAssistBasculement::libererVerrouServeur() {
    if (!verrouServeur_) return;
    // Cleared before the query, so a failing release is not tried again by the destructor. On a
    // closed connection there is nothing to release, because MySQL frees named locks when their
    // session ends.
    verrouServeur_ = false;
    if (ancienne_->Connected())
        db::ScalarInteger(*ancienne_, QStringLiteral("SELECT RELEASE_LOCK(:n)"),
                          {{QStringLiteral("n"), NomVerrouBasculement(ancienne_->Params().database)}});
}

// Combines the flags over all establishments, so the type describes the base and not one
// establishment: one with budget accounts only and another with general accounts only give
// kLesDeux. It also sets regiesExistent_, on which the cash-office checks depend.
int TdmAssistBasculement::TypeDeBase() {
    try {
        bool bud = false, gen = false;
        auto q = db::OpenStatement(*ancienne_, QStringLiteral("SELECT COMPTA_BUD, COMPTA_GENE FROM ETABLISSEMENTS"));
        for (q->First(); !q->Eof(); q->Next()) {
            bud = bud || Droite(q->Fields(0).AsString()) == QLatin1String("O");
            gen = gen || Droite(q->Fields(1).AsString()) == QLatin1String("O");
        }
        regiesExistent_ = db::Exists(*ancienne_, QStringLiteral("SELECT 1 FROM REGIES"));
        typeBase_ = gen ? (bud ? kLesDeux : kComptaGenerale) : (bud ? kComptaBudgetaire : kAucune);
        return typeBase_;
    } catch (const std::exception& e) {
        log('E', kPrefixe + QStringLiteral("erreur à la recherche du type de base. \r") + texte(e),
            QStringLiteral("TdmAssistBasculement.TypeDeBase"));
        throw;
    }
}

void TdmAssistBasculement::LectureMetro() {
    try {
        const QString code = db::ScalarString(*ancienne_, QStringLiteral("SELECT CODE_METROPOLE FROM CONSTANTES"));
        // An empty code becomes a null character, which matches no letter; BasculerModesPaiements
        // then uses the LIBELLE_METROPOLE labels.
        codeMetropole_ = code.isEmpty() ? QChar() : code.at(0);
    } catch (const std::exception&) {
        log('E', QStringLiteral("Code métropole non renseigné TdmAssistBasculement.LectureMetro"),
            QStringLiteral("TdmAssistBasculement.LectureMetro"));
        throw;
    }
}

// Remembers the accounting flags of the VUREN establishments, then sets them to 'N' so that
// filters on those flags leave these establishments out. When there are any, the transaction is
// still open on return: the caller must commit it or roll it back. With none, no transaction is
// started.
void TdmAssistBasculement::SauveVUREN(QStringList& liste) {
    try {
        liste.clear();
        auto q = db::OpenStatement(
            *ancienne_, QStringLiteral("SELECT ETABLISSEMENT_ID, COMPTA_BUD, COMPTA_GENE FROM ETABLISSEMENTS WHERE VUREN = 'O'"));
        // Fixed layout: the identifier padded or cut to 8 characters, then the budget flag at
        // position 8 and the general flag at position 9. "E12" with 'O' and 'N' becomes E12, five
        // spaces, ON. RestaurerVUREN cuts at the same positions, so both must change together and
        // each flag must be exactly one character.
        for (q->First(); !q->Eof(); q->Next())
            liste << Droite(q->Fields(0).AsString()).leftJustified(8, QLatin1Char(' '), true) +
                         Droite(q->Fields(1).AsString()) + Droite(q->Fields(2).AsString());
        if (liste.isEmpty()) return;
        StartTransOLD();
        db::Run(*ancienne_, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = 'N', COMPTA_GENE = 'N' WHERE VUREN = 'O'"));
    } catch (const std::exception& e) {
        log('E', texte(e) + QStringLiteral(" TdmAssistBasculement.SauveVUREN"), QStringLiteral("TdmAssistBasculement.SauveVUREN"));
        throw;
    }
}

// Writes the saved flags back by the positions SauveVUREN used. It neither opens nor commits a
// transaction, so it joins whichever one the caller has open; an empty list does nothing.
void TdmAssistBasculement::RestaurerVUREN(const QStringList& liste) {
    for (const QString& e : liste)
        db::Run(*ancienne_,
                QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTA_BUD = :PILVO, COMPTA_GENE = :LEDRIN WHERE ETABLISSEMENT_ID = :ETAB"),
                {{QStringLiteral("PILVO"), e.mid(8, 1)},
                 {QStringLiteral("LEDRIN"), e.mid(9, 1)},
                 {QStringLiteral("ETAB"), Droite(e.left(8))}});
}

bool TdmAssistBasculement::TransactionOLDOuverte() const { return ancienne_->Connected() && ancienne_->InTransaction(); }

void TdmAssistBasculement::StartTransOLD() {
    // Refusing a second start keeps a step from silently joining a transaction that another one
    // would commit or roll back. CommitTransOLD and RollbackOLD, by contrast, do nothing when none
    // is open, so cleanup code can call them freely.
    if (TransactionOLDOuverte()) throw EQorError(QStringLiteral("Transaction déjà ouverte !"));
    ancienne_->StartTransaction();
}

void TdmAssistBasculement::CommitTransOLD() {
    if (TransactionOLDOuverte()) ancienne_->Commit();
}

void TdmAssistBasculement::RollbackOLD() {
    if (TransactionOLDOuverte()) ancienne_->Rollback();
}

// The namespace qualifier is required: inside the class the bare name finds this member, which
// takes no argument and hides the free function.
void TdmAssistBasculement::MarquerExerciceAnterieur() { rollover::MarquerExerciceAnterieur(*ancienne_); }

// Marks the base as a past year. ControleExercices reads EXERCICE 'A' as a refusal, so the same
// base cannot be carried over twice. It must run after BasculerConstantes: turning
// NOMENCLATURE_REFERENCE from 'R' into 'O' beforehand would make the new base receive 'O' and be
// locked on it. The three updates belong in one transaction, which the caller supplies.
void MarquerExerciceAnterieur(db::Connection& ancienne) {
    db::Run(ancienne, QStringLiteral("UPDATE CONSTANTES SET EXERCICE = 'A'"));
    db::Run(ancienne, QStringLiteral("UPDATE CONSTANTES SET NOMENCLATURE_REFERENCE = 'O' WHERE NOMENCLATURE_REFERENCE = 'R'"));
    db::Run(ancienne, QStringLiteral("UPDATE ETABLISSEMENTS SET PAIEMENT_EX_ANT = 'E'"));
}

// Makes the identifier table start above everything copied. With MaxIdCopie at 5000 and courant at
// 5000 or less, 5001 is inserted; with courant at 5001 nothing is needed. It has to come after the
// last copy, once MaxIdCopie is final.
void TdmAssistBasculement::InitialiserGenIdentifiant(std::int64_t courant) {
    if (MaxIdCopie < courant) return;
    db::Run(Nouvelle(), QStringLiteral("INSERT INTO gen_identifiant (ID) VALUES (:id)"),
            {{QStringLiteral("id"), static_cast<long long>(MaxIdCopie + 1)}});
}

// ---- common copies ----

QString TdmAssistBasculement::filtreEtablissements(const QString& a) const {
    // The argument is the alias of ETABLISSEMENTS in the caller's query. The parentheses around
    // the OR keep the condition whole if it is joined to others with AND. Without a known type
    // everything passes, so TypeDeBase has to run first for the filter to mean anything.
    switch (typeBase_) {
    case kComptaGenerale: return a + QStringLiteral(".COMPTA_GENE = 'O'");
    case kComptaBudgetaire: return a + QStringLiteral(".COMPTA_BUD = 'O'");
    case kLesDeux: return QStringLiteral("(%1.COMPTA_GENE = 'O' OR %1.COMPTA_BUD = 'O')").arg(a);
    default: return QStringLiteral("1 = 1");
    }
}

// Establishments and users go in before the access rows that refer to them. The order is not
// merely tidy: the access copy skips rows whose parent is missing, so a wrong order would lose
// accesses without an error.
void TdmAssistBasculement::BasculerDonneesCommunes() {
    BasculerConstantes();
    BasculerEtablissements();
    BasculerUtilisateurs();
    BasculerModesPaiements();
}

void TdmAssistBasculement::BasculerConstantes() {
    auto q = db::OpenStatement(*ancienne_, QStringLiteral(
        "SELECT CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, CODE_METROPOLE, SEPA, EURO_DATE_1, EURO_DATE_2, "
        "ANNEE_EXERCICE, NB_DECIMALES, MAX_NATURE_DEPENSE, FORMAT_DATE FROM CONSTANTES"));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nomenclature = q->Fields(2).AsString();
        const QString metropole = q->Fields(3).AsString();
        // The new base already has its settings row, so it is updated rather than inserted. The
        // year moves forward by one, 2024 giving 2025, and A_BASCULER becomes 'N', which is what
        // makes ControleExercices refuse a second change of year.
        db::Run(Nouvelle(),
                QStringLiteral("UPDATE CONSTANTES SET EXPRESSION_EURO_ID = :euro, NOMENCLATURE_REFERENCE = :nomenc, "
                               "NOMENCLATURE_VERROUILLEE = COALESCE(:verrou, NOMENCLATURE_VERROUILLEE), CODE_METROPOLE = :metro, "
                               "SEPA = :sepa, EURO_DATE_1 = :d1, EURO_DATE_2 = :d2, EURO_DATE_3 = :d3, EURO_CLE = :cle, "
                               "ANNEE_EXERCICE = :annee, EXERCICE = 'C', A_BASCULER = 'N', NB_DECIMALES = :dec, "
                               "seuil_marches = :seuil, MAX_NATURE_DEPENSE = :maxnat, FORMAT_DATE = :fmt"),
                {{QStringLiteral("euro"), ValeurChamp(q->Fields(1))},
                 {QStringLiteral("nomenc"), Droite(nomenclature)},
                 {QStringLiteral("verrou"), nomenclature.trimmed().toUpper() == QLatin1String("O")
                                                ? db::Value(QStringLiteral("O"))
                                                : db::Value()},
                 {QStringLiteral("metro"), Droite(metropole)},
                 {QStringLiteral("sepa"), q->Fields(4).AsString()},
                 {QStringLiteral("d1"), ValeurChamp(q->Fields(5))},
                 {QStringLiteral("d2"), ValeurChamp(q->Fields(6))},
                 {QStringLiteral("d3"), QDate(2002, 2, 17)},
                 {QStringLiteral("cle"), kEuroCle},
                 {QStringLiteral("annee"), q->Fields(7).AsInteger() + 1},
                 {QStringLiteral("dec"), q->Fields(8).AsInteger()},
                 {QStringLiteral("seuil"), Currency::fromUnits(999999999)},
                 {QStringLiteral("maxnat"), Droite(metropole) == QLatin1String("E") ? q->Fields(9).AsCurrency()
                                                                                     : Currency::fromUnits(1500)},
                 {QStringLiteral("fmt"), Droite(q->Fields(10).AsString())}});
        // The settings identifier is not written to the new base, yet it still counts towards the
        // highest identifier.
        MaxIdCopie = std::max<std::int64_t>(MaxIdCopie, q->Fields(0).AsLargeInt());
    }
}

// Ministries and local authorities are copied first because the establishment rows carry their
// identifiers. The ministries already in the new base are deleted beforehand and replaced by those
// of the previous year.
void TdmAssistBasculement::BasculerEtablissements() {
    db::Run(Nouvelle(), QStringLiteral("DELETE FROM MINISTERE"));
    Copie ministere;
    ministere.table = QStringLiteral("MINISTERE");
    ministere.colonnes = {QStringLiteral("MINISTERE_ID"), QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE_ABREGE")};
    ministere.source = QStringLiteral("SELECT MINISTERE_ID, LIBELLE, LIBELLE_ABREGE FROM MINISTERE");
    ministere.identifiant = QStringLiteral("MINISTERE_ID");
    Copier(*ancienne_, Nouvelle(), ministere, MaxIdCopie);

    Copie collectivites;
    collectivites.table = QStringLiteral("COLLECTIVITES");
    collectivites.colonnes = {QStringLiteral("COLLECTIVITE_ID"), QStringLiteral("REGION_ID"), QStringLiteral("DEPARTEMENT_ID"),
                              QStringLiteral("COLLECTIVITE"), QStringLiteral("LIBELLE")};
    collectivites.source = QStringLiteral(
        "SELECT COLLECTIVITE_ID, REGION_ID, DEPARTEMENT_ID, COLLECTIVITE, LIBELLE FROM COLLECTIVITES");
    collectivites.identifiant = QStringLiteral("COLLECTIVITE_ID");
    collectivites.blancsGardes = {QStringLiteral("LIBELLE")};
    // Moves an authority to its regrouped region. If REGROUPEMENT_REGIONS maps 12 to 40, the row
    // gets region 40 and that region's label; without a mapping it keeps 12, and the label is
    // still reread from the new base. A row without a region is left untouched.
    collectivites.avant = [this](Ligne& l) {
        if (l[QStringLiteral("REGION_ID")].isNull()) return true;
        const std::int64_t ancien = l.Entier(QStringLiteral("REGION_ID"));
        const std::int64_t region = db::ScalarInteger(
            Nouvelle(), QStringLiteral("SELECT NOUVEL_ID FROM REGROUPEMENT_REGIONS WHERE ANCIEN_ID = :ANCIEN_ID"),
            {{QStringLiteral("ANCIEN_ID"), static_cast<long long>(ancien)}}, ancien);
        l[QStringLiteral("REGION_ID")] = db::Value(static_cast<long long>(region));
        l[QStringLiteral("LIBELLE")] = db::Value(db::ScalarString(
            Nouvelle(), QStringLiteral("SELECT LIBELLE FROM REGIONS WHERE REGION_ID = :REGION_ID"),
            {{QStringLiteral("REGION_ID"), static_cast<long long>(region)}}));
        return true;
    };
    Copier(*ancienne_, Nouvelle(), collectivites, MaxIdCopie);

    Copie etabs;
    etabs.table = QStringLiteral("ETABLISSEMENTS");
    etabs.colonnes = QStringLiteral(
        "ETABLISSEMENT_ID ETAB_ID ACADEMIE_ID MINISTERE_ID COLLECTIVITE_ID PATRONYME GESTIONNAIRE CHEF_ETABLISSEMENT "
        "COMPTABLE LIBELLE_COMPTABLE DOMICILIATION RIB BIC IBAN ADRESSE1 ADRESSE2 CODE_POSTAL VILLE TELEPHONE TELECOPIE "
        "EMAIL COMPTA_BUD COMPTA_GENE NB_FACTURES ALERTE_PRELEV CATEGORIE_REVENU ENCAISSEMENTS PATRONYME_ABREGE "
        "PAIEMENT_EX_ANT LETTRE_ENCAISSEMENTS EPCP SIRET PRELEVEMENT GESTION_GLOBALISEE TYPE_STRUCTURE STAT_JURIDIQUE "
        "TYPE_SRH").split(QLatin1Char(' '));
    QStringList choisies;
    for (const QString& c : etabs.colonnes) choisies << QStringLiteral("E.") + c;
    etabs.source = QStringLiteral("SELECT %1 FROM ETABLISSEMENTS E WHERE %2 ORDER BY E.ETABLISSEMENT_ID")
                       .arg(choisies.join(QStringLiteral(", ")), filtreEtablissements(QStringLiteral("E")));
    // The numeric ETAB_ID is the identifier followed here, since ETABLISSEMENT_ID is handled as
    // text.
    etabs.identifiant = QStringLiteral("ETAB_ID");
    etabs.blancsGardes = {QStringLiteral("SIRET"), QStringLiteral("PRELEVEMENT"), QStringLiteral("TYPE_SRH"),
                          QStringLiteral("CATEGORIE_REVENU")};
    etabs.avant = [](Ligne& l) {
        // Whatever the previous year held, the new establishment starts at 'E', the same value
        // MarquerExerciceAnterieur writes in the old base.
        l[QStringLiteral("PAIEMENT_EX_ANT")] = db::Value(QStringLiteral("E"));
        return true;
    };
    Copier(*ancienne_, Nouvelle(), etabs, MaxIdCopie);
}

void TdmAssistBasculement::BasculerUtilisateurs() {
    // MySQL error codes: 1062 is a duplicate key and 1452 a missing foreign key parent. Access
    // rows and menu rights failing for either reason are skipped, for instance when their user or
    // profile was not copied; other errors still stop the copy.
    const std::set<unsigned> doublonOuParent{1062, 1452};
    Copie users;
    users.table = QStringLiteral("UTILISATEURS");
    users.colonnes = {QStringLiteral("UTILISATEUR_ID"), QStringLiteral("NOM"), QStringLiteral("MOT_DE_PASSE")};
    users.source = QStringLiteral("SELECT UTILISATEUR_ID, NOM, MOT_DE_PASSE FROM UTILISATEURS ORDER BY UTILISATEUR_ID");
    users.identifiant = QStringLiteral("UTILISATEUR_ID");
    users.blancsGardes = {QStringLiteral("MOT_DE_PASSE")};
    // A row whose identifier or name the new base holds already (the administrator's) stays as it is.
    users.ignorees = {1062};
    users.avant = [](Ligne& l) {
        l[QStringLiteral("NOM")] = db::Value(l.Texte(QStringLiteral("NOM")).toUpper());
        return true;
    };
    users.parLots = true;
    Copier(*ancienne_, Nouvelle(), users, MaxIdCopie);

    // Numbers the profiles without a label as sans_nom_1, sans_nom_2 and so on, in identifier
    // order. The callback holds it by reference, so it must live until the copy is over.
    int sansNom = 0;
    Copie profils;
    profils.table = QStringLiteral("PROFILS");
    profils.colonnes = {QStringLiteral("PROFIL_ID"), QStringLiteral("LIBELLE"), QStringLiteral("PREDEFINI"),
                        QStringLiteral("SPECIAL")};
    profils.source = QStringLiteral(
        "SELECT PROFIL_ID, LIBELLE, PREDEFINI, SPECIAL FROM PROFILS WHERE UPPER(PREDEFINI) <> 'O' ORDER BY PROFIL_ID");
    profils.identifiant = QStringLiteral("PROFIL_ID");
    profils.ignorees = {1062};
    profils.avant = [&sansNom](Ligne& l) {
        if (l.Texte(QStringLiteral("LIBELLE")).trimmed().isEmpty())
            l[QStringLiteral("LIBELLE")] = db::Value(QStringLiteral("sans_nom_%1").arg(++sansNom));
        return true;
    };
    Copier(*ancienne_, Nouvelle(), profils, MaxIdCopie);

    // An access restricted in the previous year stays restricted: its sets' heads are carried with
    // their identifiers and without their members (which name the previous year's services,
    // domains, activities, chapters and cash offices), so the access sees nothing until the
    // administrator fills them again.
    accesRestreints_.clear();
    struct Ensemble {
        const char* colonne;
        const char* tete;  // head table, or nullptr when the set has no head row
    };
    // Static, so the callbacks below can use it without capturing it. The same table supplies the
    // extra columns of the access copy, so a set added here is selected, carried and reported
    // together.
    static const Ensemble ensembles[] = {{"RESTRICTION_SERVICE_ID", "RESTRICTIONS_SERVICES"},
                                         {"RESTRICTION_DOMAINE_ID", "RESTRICTIONS_DOMAINES"},
                                         {"RESTRICTION_ACTIVITE_ID", "RESTRICTIONS_ACTIVITES"},
                                         {"RESTRICTION_CHAPITRE_ID", nullptr},
                                         {"RESTRICTION_VAVUV_ID", "RESTRICTIONS_REGIES"}};
    Copie accede;
    accede.table = QStringLiteral("ACCEDE");
    accede.colonnes = {QStringLiteral("UTILISATEUR_ID"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("PROFIL_ID")};
    for (const Ensemble& e : ensembles) accede.colonnes << QString::fromLatin1(e.colonne);
    QStringList choisies;
    for (const QString& c : accede.colonnes) choisies << QStringLiteral("A.") + c;
    accede.source = QStringLiteral("SELECT %1 FROM ACCEDE A JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID "
                                   "WHERE %2 "
                                   "ORDER BY A.UTILISATEUR_ID, A.ETABLISSEMENT_ID")
                        .arg(choisies.join(QStringLiteral(", ")), filtreEtablissements(QStringLiteral("E")));
    accede.ignorees = doublonOuParent;
    accede.avant = [this](Ligne& l) {
        for (const Ensemble& e : ensembles) {
            const QString c = QString::fromLatin1(e.colonne);
            if (l[c].isNull()) continue;
            const std::int64_t id = l.Entier(c);
            // Raised before the test on the head table, so that the chapter sets, which have no
            // head row, also reserve their identifiers.
            MaxIdCopie = std::max(MaxIdCopie, id);
            if (!e.tete) continue;
            try {
                db::Run(Nouvelle(), QStringLiteral("INSERT INTO %1 (%2) VALUES (:id)").arg(QString::fromLatin1(e.tete), c),
                        {{QStringLiteral("id"), static_cast<long long>(id)}});
            } catch (const db::DbDuplicateKey&) {
                // The head is there already: the sets are never shared, but a row run twice meets it.
            }
        }
        return true;
    };
    accede.apres = [this](const Ligne& l, bool inseree) {
        // A row skipped as a duplicate or for a missing parent gives no access in the new base, so
        // it is not reported as restricted.
        if (!inseree) return;
        bool restreint = false;
        // The row is constant here, so each value is found through its column's position. The
        // columns were added from the same table above, hence indexOf cannot answer -1.
        for (const Ensemble& e : ensembles)
            restreint = restreint || !l.valeurs.at(static_cast<std::size_t>(l.colonnes.indexOf(QString::fromLatin1(e.colonne))))
                                         .isNull();
        if (restreint) accesRestreints_ << l.Texte(QStringLiteral("ETABLISSEMENT_ID")) + QLatin1Char(':') +
                                               QString::number(l.Entier(QStringLiteral("UTILISATEUR_ID")));
    };
    accede.parLots = true;
    Copier(*ancienne_, Nouvelle(), accede, MaxIdCopie);
    // Names of the restricted users, for the final page and the log.
    QStringList noms;
    // The keys gathered during the copy look like "E12:345": the part before the colon is the
    // establishment, the rest the user's identifier. They are then replaced by "NAME (E12)", so
    // accesRestreints_ ends up holding display texts and no longer keys.
    for (const QString& cle : accesRestreints_) {
        const QString etab = cle.section(QLatin1Char(':'), 0, 0);
        const long long id = cle.section(QLatin1Char(':'), 1).toLongLong();
        noms << QStringLiteral("%1 (%2)").arg(
                    db::ScalarString(Nouvelle(), QStringLiteral("SELECT NOM FROM UTILISATEURS WHERE UTILISATEUR_ID = :id"),
                                     {{QStringLiteral("id"), id}}),
                    etab);
    }
    accesRestreints_ = noms;
    if (!noms.isEmpty())
        log('I', kPrefixe + QStringLiteral("Accès restreints reconduits sans leurs éléments, à compléter : ") +
                     noms.join(QStringLiteral(", ")),
            QStringLiteral("TdmAssistBasculement.BasculerUtilisateurs"));

    // Copied after the profiles it refers to. Predefined profiles are left out of both copies, so
    // their rights in the new base are not overwritten.
    Copie droits;
    droits.table = QStringLiteral("DONNE_ACCES");
    droits.colonnes = {QStringLiteral("PROFIL_ID"), QStringLiteral("LIGNE_MENU_ID"), QStringLiteral("NIVEAU_ACCES")};
    droits.source = QStringLiteral("SELECT D.PROFIL_ID, D.LIGNE_MENU_ID, D.NIVEAU_ACCES FROM DONNE_ACCES D "
                                   "JOIN PROFILS P ON P.PROFIL_ID = D.PROFIL_ID WHERE P.PREDEFINI = 'N' "
                                   "ORDER BY D.PROFIL_ID, D.LIGNE_MENU_ID");
    droits.ignorees = doublonOuParent;
    droits.parLots = true;
    Copier(*ancienne_, Nouvelle(), droits, MaxIdCopie);
}

void TdmAssistBasculement::BasculerModesPaiements() {
    db::Run(Nouvelle(), QStringLiteral("DELETE FROM MODES_PAIEMENTS"));
    Copie modes;
    modes.table = QStringLiteral("MODES_PAIEMENTS");
    modes.colonnes = {QStringLiteral("MODE_PAIEMENT_ID"), QStringLiteral("LIBELLE"), QStringLiteral("CLASSEMENT_SUR_PLACE"),
                      QStringLiteral("CLASSEMENT_EXTERNE"), QStringLiteral("STANDARD")};
    modes.source = QStringLiteral("SELECT MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE, STANDARD "
                                  "FROM MODES_PAIEMENTS ORDER BY MODE_PAIEMENT_ID");
    modes.identifiant = QStringLiteral("MODE_PAIEMENT_ID");
    Copier(*ancienne_, Nouvelle(), modes, MaxIdCopie);
    // The code 'T' selects the LIBELLE_TOM labels, any other code or none the LIBELLE_METROPOLE
    // ones. COALESCE keeps the present label where the chosen column is null. LectureMetro must
    // have run before.
    db::Run(Nouvelle(), codeMetropole_ == QLatin1Char('T')
                            ? QStringLiteral("UPDATE CLASSEMENTS_REGLEMENTS SET LIBELLE = COALESCE(LIBELLE_TOM, LIBELLE)")
                            : QStringLiteral("UPDATE CLASSEMENTS_REGLEMENTS SET LIBELLE = COALESCE(LIBELLE_METROPOLE, LIBELLE)"));
}

// ---- unrealised reversal orders ----

bool TdmAssistBasculement::PreparerListesExtourne() {
    // Both queries are opened together, which is why EditionExtourne tests only the first before
    // using the two. The answer is true as soon as either list has a row.
    tqEditionListeMandatsExtourne_ = RequeteMandatsExtourne(*ancienne_);
    tqEditionListeRecettesExtourne_ = RequeteRecettesExtourne(*ancienne_);
    return MandatsExtourne() || RecettesExtourne();
}

bool TdmAssistBasculement::MandatsExtourne() const {
    return tqEditionListeMandatsExtourne_ && !tqEditionListeMandatsExtourne_->IsEmpty();
}

bool TdmAssistBasculement::RecettesExtourne() const {
    return tqEditionListeRecettesExtourne_ && !tqEditionListeRecettesExtourne_->IsEmpty();
}

report::Report& TdmAssistBasculement::EditionExtourne() {
    if (!tqEditionListeMandatsExtourne_) PreparerListesExtourne();
    // The former report is dropped before the new one is built on the same queries. The reference
    // returned stays valid until the next call or the end of this object.
    listeExtourne_.reset();
    listeExtourne_ = CreerListeExtourne(*tqEditionListeMandatsExtourne_, *tqEditionListeRecettesExtourne_, EnteteAnterieure(),
                                        MasqueMontantAnterieur(*ancienne_));
    return *listeExtourne_;
}

// Heads the lists with details of the previous base: the academy of the first establishment by
// identifier and that base's own year. This applies even to the lists without IBAN, whose rows
// come from the new base.
TEntetePage TdmAssistBasculement::EnteteAnterieure() {
    TEntetePage entete;
    entete.academie = db::ScalarString(*ancienne_, QStringLiteral("SELECT AC.LIBELLE FROM ETABLISSEMENTS E JOIN ACADEMIES AC "
                                                                  "ON AC.ACADEMIE_ID = E.ACADEMIE_ID ORDER BY E.ETABLISSEMENT_ID"));
    entete.exercice = static_cast<int>(db::ScalarInteger(*ancienne_, QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES")));
    entete.dateTravail = QDate::currentDate();
    return entete;
}

// ---- the supplier lists ----

bool TdmAssistBasculement::PreparerListeFournisseursMemeCompte() {
    // The report goes before the query it was built on is replaced.
    listeFournisseurs_.reset();
    tqEditionListeFournisseurs_ = RequeteFournisseursMemeCompte(*ancienne_);
    return !tqEditionListeFournisseurs_->IsEmpty();
}

report::Report& TdmAssistBasculement::EditionFournisseursMemeCompte() {
    if (!tqEditionListeFournisseurs_) PreparerListeFournisseursMemeCompte();
    listeFournisseurs_.reset();
    listeFournisseurs_ = CreerListeFournisseursMemeCompte(*tqEditionListeFournisseurs_, EnteteAnterieure());
    return *listeFournisseurs_;
}

// Reads the new base, so the suppliers must have been copied there for the list to mean anything.
// A failure is logged and answered like an empty list; only the query pointer, still null after a
// failed first reading, shows the difference.
bool TdmAssistBasculement::GetFournisseursSansIban() {
    try {
        listeSansIbanF_.reset();
        tqSansIBANF_ = RequeteFournisseursSansIban(Nouvelle());
        return !tqSansIBANF_->IsEmpty();
    } catch (const std::exception& e) {
        log('E', QString::fromUtf8(e.what()), QStringLiteral("TdmAssistBasculement.GetFournisseursSansIban"));
        return false;
    }
}

bool TdmAssistBasculement::GetBeneficiairesSansIban() {
    try {
        listeSansIbanB_.reset();
        tqSansIBANB_ = RequeteBeneficiairesSansIban(Nouvelle());
        return !tqSansIBANB_->IsEmpty();
    } catch (const std::exception& e) {
        log('E', QString::fromUtf8(e.what()), QStringLiteral("TdmAssistBasculement.GetBeneficiairesSansIban"));
        return false;
    }
}

// An empty list also makes GetFournisseursSansIban answer false, so the pointer is tested again
// after the call: with no supplier to show, the empty list is still printed, and the exception is
// kept for a reading that failed.
report::Report& TdmAssistBasculement::EditionFournisseursNonSepa() {
    if (!tqSansIBANF_ && !GetFournisseursSansIban() && !tqSansIBANF_)
        throw EQorError(QStringLiteral("La liste n'a pas pu être lue."));
    listeSansIbanF_ = CreerListeFournisseursNonSepa(*tqSansIBANF_, EnteteAnterieure());
    return *listeSansIbanF_;
}

// Same double test as for the suppliers: false from the reading may just mean an empty list, and
// only a pointer still null is an error.
report::Report& TdmAssistBasculement::EditionBeneficiairesNonSepa() {
    if (!tqSansIBANB_ && !GetBeneficiairesSansIban() && !tqSansIBANB_)
        throw EQorError(QStringLiteral("La liste n'a pas pu être lue."));
    listeSansIbanB_ = CreerListeBeneficiairesNonSepa(*tqSansIBANB_, EnteteAnterieure());
    return *listeSansIbanB_;
}

// ---- the checks before the change ----

ContexteControles TdmAssistBasculement::ContexteDesControles() {
    ContexteControles x;
    x.ancienne = ancienne_.get();
    x.exerciceAnterieur = Specificites().annee - 1;
    x.racinePilvo = racinePilvo_;
    x.racineLedrin = racineLedrin_;
    x.dossierTravail = dm_.GetRepTransfertTemp();
    x.codeMetropole = codeMetropole_;
    return x;
}

bool TdmAssistBasculement::ExecuterControles(SectionControle section, bool bloquant,
                                             const std::function<void(ContexteControles&)>& habil) {
    ContexteControles x = ContexteDesControles();
    // Lets the caller adjust the context of this run only; it is rebuilt for each call.
    if (habil) habil(x);
    bool trouve = false;
    for (const ControleBasculement& c : TableControles()) {
        if (c.section != section || c.bloquant != bloquant) continue;
        try {
            // Executer stands on the left of the OR on purpose: the other way round, the first
            // check that finds something would keep the following ones from running and from
            // filling their results.
            trouve = controles_.Executer(x, c.code) || trouve;
        } catch (const std::exception& e) {
            // A blocking check that cannot run must not pass for one that found nothing, so its
            // error is reported and thrown on.
            if (bloquant) {
                dm_.GererErreur(e, kTexteErreur, MessageJournal(762), QStringLiteral("TdmAssistBasculementLedrin.Controle") + c.code);
                throw;
            }
            // A check that only informs does not hold the change back.
            dm_.GererErreur(e, MessageAffiche(759), MessageJournal(762), QStringLiteral("TdmAssistBasculementLedrin.ControlesNonBloquants"));
            return false;
        }
        for (const QString& a : controles_.Resultat(c.code).avis) log('W', kPrefixe + a, QStringLiteral("TdmAssistBasculement.Controles"));
    }
    return trouve;
}

// A base with general accounts only has no budget to check, so nothing runs and nothing is found.
// Any other type, kAucune included, goes through the budget checks.
bool TdmAssistBasculement::ControlesBloquantsPilvo(int type) {
    if (type == kComptaGenerale) return false;
    return ExecuterControles(SectionControle::ComptaBudgetaire, true);
}

bool TdmAssistBasculement::ControlesNonBloquantsPilvo(int type) {
    if (type == kComptaGenerale) return false;
    return ExecuterControles(SectionControle::ComptaBudgetaire, false);
}

// Relies on TypeDeBase having set regiesExistent_. Without a cash office in the previous base the
// checks are not run at all, and the answer is that nothing was found.
bool TdmAssistBasculement::ControlesBloquantsRegies() {
    return regiesExistent_ && ExecuterControles(SectionControle::Regies, true);
}

bool TdmAssistBasculement::ControlesNonBloquantsRegies() {
    return regiesExistent_ && ExecuterControles(SectionControle::Regies, false);
}

}  // namespace qor::torvane::rollover
