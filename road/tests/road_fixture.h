#pragma once
// What both roads' tests share beside their workstations (road/support/workstation.h: a fresh
// demonstration base of the year 2018, its reference data, its chart, its suppliers and budget, one
// workstation per program, each with its own connection): the books check and the figures of each stop
// written to the log as a small table.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "db/testing/printers.h"
#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/session_context.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"
#include "road/support/workstation.h"

namespace qor::road {

// The figures of one stop, as "what: value" rows, compared and written to the log.
class Etape {
  public:
    explicit Etape(QString nom) : nom_(std::move(nom)) {}
    void Ajouter(const QString& quoi, const QString& valeur) { lignes_.emplace_back(quoi, valeur); }
    void Ajouter(const QString& quoi, Currency montant) { Ajouter(quoi, montant.toString(2)); }
    // Writes the table to the test's log.
    void Ecrire() const;

  private:
    QString nom_;
    std::vector<std::pair<QString, QString>> lignes_;
};

// The books check on the base; every broken invariant fails the test under the stop's name.
void VerifierLivres(db::Connection& c, const QString& etape);

// Single values read on a connection; values are bound.
Currency Montant(db::Connection& c, const QString& sql, const db::NamedValues& valeurs = {});
QString Texte(db::Connection& c, const QString& sql, const db::NamedValues& valeurs = {});
long long Entier(db::Connection& c, const QString& sql, const db::NamedValues& valeurs = {});
Currency Euros(const char* texte);

// The balance (debit minus credit) of a general account of the agency, over its entry lines.
Currency SoldeCompte(db::Connection& c, const QString& numero);

// Kills a connection from an administrator's one and waits until the server has ended it.
void Tuer(int connectionId);

// The PDF's pages as pdftotext reads them (layout kept).
QStringList PagesPdf(const QString& pdf);

// The balance (debit minus credit) of every general account of the agency that has entry lines.
std::map<QString, Currency> Soldes(db::Connection& c);

// Holds, from another connection, every row of `table` and the gaps between them: the writer that
// reaches the table waits there, in the middle of its transaction, until the hold is released.
class Verrou {
  public:
    Verrou(const QString& base, const QString& table, const QString& id);
    ~Verrou();
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;
    // True once the connection has been held for a second in one statement on the table (what it
    // waits for, as the server shows it, goes to `etat`); false when `fini` comes first.
    bool Attendu(int connectionId, const std::atomic<bool>& fini, QString& etat);

  private:
    db::Connection c_;
    QString table_;
};

// What each account moved between two readings of `Soldes`: the accounts whose balance changed.
std::map<QString, Currency> Mouvements(const std::map<QString, Currency>& avant, const std::map<QString, Currency>& apres);

// A step interrupted on the workstation's connection: `pas` runs in a thread while `table` is held
// by another connection; once it has waited there for a second inside its transaction, its
// connection is killed and the thread joined.
struct Interruption {
    bool attendu = false;  // the step reached the table and was killed there
    bool echec = false;    // the step raised (`raison`: what)
    QString raison, etat;  // `etat`: what it waited for, as the server showed it
};
Interruption Interrompre(const QString& base, const QString& table, const QString& id, Poste& poste,
                         const std::function<void()>& pas);

}  // namespace qor::road
