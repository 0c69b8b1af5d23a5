#pragma once
// The execution of a direct-debit run ("Terminer" of its wizard): every row of the run in one
// transaction (the due date launched, the advances, refunds and collections posted), then its SEPA
// files. Each file is written whole under a hidden name beside its target before the commit and put
// in place only once the commit went through: a refused commit, a failed check or a full disk leaves
// neither a row of the run nor a file. Each file draws the day's next counter (unique with the day)
// for its message identifier, and a second file of the same name in a day takes its counter in its
// name. A line to collect whose mandate has no signature date stops the run before anything is
// written, naming the debtor.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/run/records.h"

namespace qor::ledrin::direct_debits::sepa {

struct PlanPrelevement {
    run::TypeRun type = run::TypeRun::Avance;
    run::TEtabAPrelever etab;
    std::int64_t echeanceId = 0;
    QDate echeance, reglement;
    QString dossier;
    bool sepa = true;  // CONSTANTES.SEPA "O" outside the "T" zone
    std::vector<run::TLigneDebiteur> aPrelever, nonPreleves;
    // The allocation of an adjustment run.
    std::vector<run::Affectation> affectations;
    std::vector<std::pair<std::int64_t, Currency>> utilise;
    std::vector<run::TCreancesAPrelever> creancesAPrelever;
    Currency totalAffecte;
};

struct ResultatExecution {
    bool ok = false;
    QString message;       // the failure's message to show
    QStringList fichiers;  // the files put in place
};

// Runs the plan on the run's data module. `avantValidation` (tests) runs just before the commit.
ResultatExecution ExecuterPrelevement(run::TdmAssistPrelevement& dm, PlanPrelevement plan,
                                      const QDateTime& creation = QDateTime::currentDateTime(),
                                      const std::function<void()>& avantValidation = {});

}  // namespace qor::ledrin::direct_debits::sepa
