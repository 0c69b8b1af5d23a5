// The carry-over of the balance developments to the next exercise: the previous exercise's base sends
// its development lines as the set "DVPSOLDE" (DVPSOLDE.DBF and ETABLIS.DBF, zipped under
// "DVPSOLDE_<establishment>_<yy>.zip"); the new exercise's base receives it once, before its first
// development, placing each line on the account that now carries it (renumbered or a subdivision),
// and prints the lines it cannot place for manual entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "framework/exceptions.h"
#include "framework/report_heading.h"
#include "ledrin/closing/developments/balance_developments.h"
#include "ledrin/ledger/general_journal.h"

namespace qor::ledrin::developments {

inline const QString kGenreDvpSolde = QStringLiteral("DVPSOLDE");
// The set's two files, as the transfer catalogue names them.
const QStringList& FichiersDvpSolde();

// A reception refused with a message for the user; nothing was stored.
class EReceptionDev : public EQorError {
  public:
    using EQorError::EQorError;
};

// One development line as sent.
struct LigneTransfertDev {
    std::int64_t compteId = 0;
    QString numeroCompte, libelleCompte;
    int annee = 0;
    int numeroOperation = 0;  // 0 when the line has none
    QString libelle;
    Currency debit, credit;
    std::int64_t ligneId = 0;
    QString numeroPere;    // the account's reference-plan number
    QString numeroReprise; // the reference-plan number the account is renumbered to; empty when none
    QString subdivision;   // 'N' for an account that is not a subdivision
};

// One received line and where it goes.
struct LigneReceptionDev {
    QString numero;   // the target account (the sent number when not taken over)
    QString libelle;  // the target's label, or the sent one
    Currency debitCompte, creditCompte;
    int annee = 0;
    QString operation;
    Currency debit, credit;
    bool recuperer = false;
    int numeroOperation = 0;
};

// Where a line goes: taken over on `cible`, or not.
struct RepriseDev {
    bool recuperer = false;
    QString cible;
};
// The take-over rules of one sent line. `sub(x)`: the SUBDIVISION of the receiving establishment's
// account numbered x ("" when none); `disparu(x)`: no reference-plan account numbered x.
RepriseDev DeciderReprise(const QString& ncmpte, const QString& ncmpteAnt, const QString& ncmptePere,
                          const QString& subdiv, const std::function<QString(const QString&)>& sub,
                          const std::function<bool(const QString&)>& disparu);

struct ResultatRecuperation {
    int developpements = 0, lignes = 0;
    // Lines whose target account was gone at insertion: not written, to enter by hand.
    std::vector<LigneReceptionDev> nonRecuperees;
};

// The folder where last year's workstation wrote the set: the installation's temporary folder with its
// last four characters (the exercise year) made the previous year's, then the kind's standard folder.
// Empty when there is no temporary folder.
QString DossierTransfertPrecedent(const QString& repTemporaire, const QString& etablissement, int exercice);

class TdmDevSoldeReport {
  public:
    TdmDevSoldeReport(TdmMain& dm, const SessionContext& contexte, TdmEtatDevSoldeCompte& developpements);

    // ---- sending (previous exercise's base) ----
    // One row per development line of the accounts to develop, by account id then debit.
    std::vector<LigneTransfertDev> SelectionnerTransfert();
    // Writes DVPSOLDE.DBF (dBase IV) and ETABLIS.DBF into `dossier`, each whole or not at all.
    void Transfert(const QString& dossier, const std::vector<LigneTransfertDev>& lignes);
    // The whole sending into `destination`: the files written in the work folder `travail`, zipped
    // under the set's name (no number), the work files removed. False when the zip could not be made.
    bool Envoyer(const QString& travail, const QString& destination);
    // "DVPSOLDE_" establishment "_" yy ".zip" of the sending exercise.
    QString NomZip(int exercice) const;

    // ---- reception (current exercise's base) ----
    // The zip of the previous exercise in `dossier`, exactly the set's two files extracted into
    // `travail`, the whole set checked (layout, widths, exact amounts, no control character), then
    // its establishment and exercise, then the take-over of each line. EReceptionDev with the
    // message; ETransfertInvalide for a zip that is not a set of the kind.
    std::vector<LigneReceptionDev> ControlerReception(const QString& dossier, const QString& travail);
    // The set's establishment and exercise (ETABLIS.DBF in `travail`).
    std::pair<QString, int> LireEtablis(const QString& travail);
    std::vector<LigneReceptionDev> ChargerReception(const QString& travail);
    // Writes the lines taken over in one transaction, the establishment locked: refused (EReceptionDev)
    // when the establishment has a development by then (another workstation received the set or
    // began entering). The lines of one target account, whatever account they came from, go under
    // one development.
    ResultatRecuperation Recuperer(const std::vector<LigneReceptionDev>& lignes);
    // The lines not taken over, printed; false with "Tous les états de développements peuvent être
    // récupérés, rien à imprimer" in `message` when there is none.
    bool EditerNonRecuperes(const std::vector<LigneReceptionDev>& lignes, const TEntetePage& entete,
                            const ledger::TApercu& apercu, QString* message = nullptr);

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    TdmEtatDevSoldeCompte& dev_;
};

}  // namespace qor::ledrin::developments
