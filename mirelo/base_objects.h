#pragma once
// The stored objects of a base (routines, triggers, views) as the server shows them, judged against
// the suite's own, and the move of a loaded base's content under another name: tables renamed across
// databases in one statement, the objects made again from their definitions.
#include <QString>
#include <QStringList>
#include <vector>

#include "mirelo/archive_format.h"
#include "platform/db/connection.h"

namespace qor::mirelo {

// Keeps the connection's current database: taken when made, set again when it ends (the
// maintenance connection reads the server's own tables without naming their base).
class GardeBaseCourante {
  public:
    explicit GardeBaseCourante(db::Connection& cx);
    ~GardeBaseCourante();
    GardeBaseCourante(const GardeBaseCourante&) = delete;
    GardeBaseCourante& operator=(const GardeBaseCourante&) = delete;

  private:
    db::Connection& cx_;
    QString base_;
};

struct ObjetBase {
    enum class Type { Procedure, Fonction, Declencheur, Vue };
    Type type = Type::Procedure;
    QString nom;
    QString definisseur;  // as the server shows it: "name@host"
    bool securiteDefinisseur = true;  // SQL SECURITY DEFINER (a trigger always runs as its definer)
    QString creation;     // the server's CREATE text
    QString sqlMode;      // the session mode the object was made under
    QString table;        // a trigger's table
    // The character set its text was sent in and the collation of its literals: an object is made
    // again under them, as the dump made it.
    QString jeuClient, collationConnexion;
};

// The routines, triggers (in their firing order) and views of `base`.
std::vector<ObjetBase> LireObjets(db::Connection& cx, const QString& base);

// Takes the triggers of `table` off `base`, in their firing order: each one's definition is read,
// then it is dropped and appended to `otes`. Raises the first failure (`otes` then holds those
// already dropped).
void OterDeclencheursTable(db::Connection& cx, const QString& base, const QString& table, std::vector<ObjetBase>& otes);

// Why the objects loaded into `base` may not be restored, empty when they may: each one is either the
// suite's own object of that name, text for text (`suite`, read from `baseSuite`, a base made from
// db/), or the same, definer and text, as the base being replaced holds (`actuels`, read from
// `baseActuelle`: bringing it back gives nobody a right he did not have), or one that can never act
// with more rights than the base's account: defined by that account, a routine running with its
// caller's rights, no dynamic SQL.
QString ObjetsRefuses(const std::vector<ObjetBase>& charges, const QString& base, const std::vector<ObjetBase>& suite,
                      const QString& baseSuite, const Compte& compte, const std::vector<ObjetBase>& actuels = {},
                      const QString& baseActuelle = {});

// Puts the tables, sequences, routines, triggers and views of `essai` under `base`, whole: the old
// base's tables go aside into `attente` in the same statement that brings the new ones in, so `base`
// holds one whole set of tables at every moment; its objects are then made again. On any failure the
// old content is put back and the error raised. Afterwards `attente` holds the old tables (the
// caller drops it) and `essai` only what did not move; returns the tables of `essai` that had
// triggers (see SupprimerEssai). With `routinesEnLatin1` (the dump of a 5.0 server, whose routines
// carry no character set), the routines are made in latin1 with the collation latin1_general_ci.
// `objetsEssai`, when given, are the objects of `essai` as LireObjets read them (not read again).
QStringList RemplacerBase(db::Connection& cx, const QString& essai, const QString& base, const QString& attente,
                          bool routinesEnLatin1 = false, const std::vector<ObjetBase>* objetsEssai = nullptr);

// The tables and sequences of `base`.
QStringList TablesBase(db::Connection& cx, const QString& base);

// Drops the trial base, whether its tables moved out or a failed check or load left them there. The
// server may have left, beside a table to which the load added a second trigger, a copy of that
// table's trigger file, which DROP DATABASE stops on: the tables that had triggers (those still in
// the base when the drop begins, and `tablesDeclencheurs`, those that moved out) are made again
// under their names with two triggers each, which makes the server write and remove that copy
// itself, then the base is dropped. False when an empty folder stays (logged by the caller).
bool SupprimerEssai(db::Connection& cx, const QString& essai, const QStringList& tablesDeclencheurs);

// A restore's load runs first `DebutChargement(essai)`: it takes a lock named after its trial base
// (`VerrouChargement`) and holds it until its session ends, so the lock's holder is the load's session
// and no other. A base's name never says whose a session is: the server lists a session under every
// base its statement reads in passing (a query of information_schema.TRIGGERS, whatever base it asks
// for, is listed under each base whose triggers it reads), and every program's update or check of a
// base reads there.
QString VerrouChargement(const QString& essai);
QByteArray DebutChargement(const QString& essai);

// Ends what a load whose client died still runs on the server before its trial base is dropped: the
// session that holds the trial base's load lock, never another, whatever its account or its base.
// Waits until the server has let it go, up to `attenteMs` (a loaded server can take well over ten
// seconds to end a killed statement); returns how many are still there (0 or 1).
int TerminerSessionsEssai(db::Connection& cx, const QString& essai, int attenteMs = 120000);

}  // namespace qor::mirelo
