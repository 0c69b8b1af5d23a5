#pragma once
// The administration program's services on the main data module: its own connection start (a base
// waiting for its change of year is Torvane's normal business, not a refusal), the administrator's
// login and password change, the test that nobody else works on a base, the three maintenance
// operations of the main menu and the read-only tests the main window's rule reads.
#include <QString>
#include <chrono>
#include <functional>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/connection.h"

namespace qor::torvane {

// Each wrong administrator password makes the next try wait: 1 s, then twice as long each time,
// 30 s at most; a right password ends the penalty. The wait itself is injected, so that tests
// measure it and the window can keep painting while it waits.
class DelaiEssais {
public:
    using Attente = std::function<void(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds kPremier{1000};
    static constexpr std::chrono::milliseconds kMaximum{30000};

    DelaiEssais();
    void SetAttente(Attente attente) { attente_ = std::move(attente); }
    // Waits the delay the previous failures earned (nothing after a success).
    void AvantEssai();
    void Echec();
    void Succes() { delai_ = std::chrono::milliseconds{0}; }
    std::chrono::milliseconds Delai() const { return delai_; }

private:
    Attente attente_;
    std::chrono::milliseconds delai_{0};
};

// The administrator's entry in the password-change dialog, checked before anything is written.
enum class SaisieMotDePasse { Valide, AncienInvalide, ConfirmationDifferente, TropLong };
SaisieMotDePasse VerifierSaisieMotDePasse(const QString& ancien, const QString& nouveau, const QString& confirmation,
                                          const QString& motDePasseConnexion);
QString MessageSaisieMotDePasse(SaisieMotDePasse saisie);

// The connection parameters of the previous year's base: its name and its application account take
// the year before ("qor2018" -> "qor2017", "QORUSER2018" -> "QORUSER2017"), the rest is kept.
db::ConnectionParams ParametresExerciceAnterieur(const db::ConnectionParams& courant, int annee);

// Test seam: the maintenance account and secret file of every administration module made from now
// on, the ones the program's own code makes included (empty: "KlvInst" and the installation's
// SECRET_MAINT file). Tests give their own account on the shared test server.
void SetMaintenanceParDefaut(const QString& compte, const QString& cheminSecret);

class TdmAdministration {
public:
    // Reads the maintenance password from the owner-only file named by the installation; "ERREUR"
    // when it is missing, empty or open to others.
    using LecteurSecret = std::function<QString(const QString& path)>;

    TdmAdministration(TdmMain& dm, const SessionContext& session);

    TdmMain& Main() { return dm_; }

    // ---- connection ----
    // Settings, connection and start checks; false ends the program (the user has been told,
    // except for a missing base or a refused account: see BaseExiste).
    bool Connecter();
    bool Connecte() const { return connecte_; }
    // False until the server accepted the connection (the window then asks for the base's
    // initialisation).
    bool BaseExiste() const { return baseExiste_; }

    // ---- the administrator ----
    // True when `typed` is the password of the administrator row (id 0, "TORVANE"); checked on the
    // previous year's base while the change of year waits (EInitBase when that base is missing).
    // Every failure is logged and delays the next try.
    bool VerifAdministrateur(const QString& typed);
    DelaiEssais& Delai() { return delai_; }
    const QString& MotDePasseConnexion() const { return motDePasse_; }
    // Stores the new password in its own transaction and tells the user; false when it failed.
    bool ChangePassword(const QString& nouveau);
    // The OK of the password-change dialog: the entry is checked first (its warning shown, nothing
    // written), then the password is changed. The result says which edit to empty, if any.
    SaisieMotDePasse ValiderChangement(const QString& ancien, const QString& nouveau, const QString& confirmation,
                                       bool& change);

    // ---- other connections ----
    // True when no connection but `c` itself works on `c`'s database (a closed `c` counts every
    // connection), read from the process list of the main connection's server through the
    // maintenance account, which sees every account's sessions. Raises when the maintenance
    // connection cannot be opened (its secret missing, its login refused).
    bool JeSuisSeul(db::Connection& c);
    bool JeSuisSeulBase();

    // ---- maintenance ----
    // Clears the user counters, the processing flags and the application lock when nobody else
    // works on the base; true when done.
    bool LiberationReseau();
    bool Classe4();
    // The base update, run as the maintenance account; raises
    // on failure. The application's connection is back in every case. Besides the versioned changes,
    // it brings the application account's rights to what the programs use (GrantApplicationAccount).
    void MAJBase();
    bool VersionAppliquee(const QString& version);

    // ---- read-only tests ----
    bool EstBascule();
    bool ExisteEtabCompta(QChar kind);
    bool ExisteComptesClasse4AReparer();
    bool ExisteSacdCompta();
    bool ExisteGretaCompta();
    bool ExisteConstantes();
    bool ExisteEtablissements();
    bool IsCodeMetropoleE();
    bool LireAgenceComptable(QString& agenceId);

    // ---- the maintenance account ----
    // The main connection's server and base as the maintenance account, with the password its
    // owner-only file holds: the only code that reads the secret. EQorError naming the settings key
    // when the file is missing, empty or open to others.
    db::ConnectionParams ParametresMaintenance();
    void SetLecteurSecret(LecteurSecret lecteur) { lecteurSecret_ = std::move(lecteur); }
    // The maintenance account ("KlvInst"); tests use one of their own on the shared test server.
    void SetCompteMaintenance(const QString& compte) { compteMaintenance_ = compte; }
    // The owner-only file of the maintenance password: key SECRET_MAINT of the installation's section.
    QString CheminSecretMaintenance() const;
    void SetCheminSecretMaintenance(const QString& chemin) { cheminSecret_ = chemin; }

    // Test seam: runs inside ChangePassword's transaction, before its write.
    void SetPendantChangement(std::function<void()> f) { pendantChangement_ = std::move(f); }

private:
    TdmMain& dm_;
    const SessionContext& session_;
    DelaiEssais delai_;
    QString motDePasse_;
    bool connecte_ = false;
    bool baseExiste_ = false;
    LecteurSecret lecteurSecret_ = DefaultLecteurSecret();
    static LecteurSecret DefaultLecteurSecret();
    QString compteMaintenance_;
    QString cheminSecret_;
    std::function<void()> pendantChangement_;

    db::Connection& conn() { return dm_.MyConnection(); }
    bool existe(const QString& sql);
    void log(char level, const QString& text, const QString& tag);
    void lireConstantes();
    bool motDePasseValide(db::Connection& c, const QString& typed);
    class Forme;
    // Brings the base to the shape of the suite's schema text: what is missing is added, nothing dropped.
    void majForme();
    void majLignesMandats(bool colonneAjoutee);
    void majRegistresTransferts();
    void majCumulsServices();
    // The payment rows validated before each kept its run's moment get it from their payment.
    void majMomentsValidation(const std::function<bool(const QString&)>& existe);
    // The bank identifiers a base kept as they were typed, rewritten in their one stored form.
    void majIdentifiantsBancaires(const std::function<bool(const QString&)>& existe);
    void majVersion152();
    void majDroitsApplication(const QString& compte);
};

}  // namespace qor::torvane
