#pragma once
// What a window loaded of one record, so that its save never silently overwrites what another
// workstation changed meanwhile. The journal protocol only sees changes made while the saving
// transaction is open; a window stays open for minutes, so its save compares what it loaded with
// what the base holds now, read under lock inside the save's own transaction, and refuses when they
// differ, writing nothing.
//
// The comparison is a digest (SHA-256) of every column of every row a list of reads returns: the
// record's row and the child rows the save rewrites (pupils, lines, mandates...). A digest rather than
// a change counter on each table: it needs no column nor trigger on the tables, so it also sees a
// change made by a trigger, another program, a received set or a year base older than this version,
// and it compares exactly what the window shows, no writer having to remember to count.
#include <QByteArray>
#include <QString>
#include <vector>

#include "framework/exceptions.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace qor {

// One read of a record: a SELECT without a locking clause, with a fixed ORDER BY when it may return
// several rows; the check inside the save adds FOR UPDATE.
struct LectureEnregistrement {
    QString sql;
    db::NamedValues valeurs;
};
using LecturesEnregistrement = std::vector<LectureEnregistrement>;

// The record changed (or was deleted) on another workstation since the window loaded it. The text is
// the module's own where it has one, the catalogue's 229 otherwise.
class EEnregistrementModifie : public EDBMAJImpossible {
public:
    EEnregistrementModifie();
    explicit EEnregistrementModifie(const QString& text) : EDBMAJImpossible(text) {}
    // Catalogue message 229.
    static const QString& Texte();
};

class EmpreinteEnregistrement {
public:
    EmpreinteEnregistrement() = default;

    // The digest of what the reads return now; `verrou` adds FOR UPDATE to each (inside a transaction).
    static QByteArray Lire(db::Connection& c, const LecturesEnregistrement& lectures, bool verrou);

    // When the window loads the record: remembers the reads and what they return (no lock).
    void Charger(db::Connection& c, LecturesEnregistrement lectures);
    // Inside a modification's transaction, before its first write: reads again under lock and raises
    // EEnregistrementModifie (with `message`, or 229 when empty) when anything differs. Nothing loaded
    // is refused the same way: a modify path that forgot to load would otherwise overwrite whatever
    // another workstation wrote. A new record has nothing to compare: its save does not call this.
    void Verifier(db::Connection& c, const QString& message = QString()) const;
    // The same check where the save is handed what the window loaded, or nothing (`chargee` null:
    // none given, or the one held is another record's): refused as a change is, never skipped.
    static void VerifierModification(db::Connection& c, const EmpreinteEnregistrement* chargee,
                                     const QString& message = QString());
    // Inside the save's transaction, after its writes: what the window holds once the commit
    // succeeds; give it to Adopter after the commit, so that a second save compares with it.
    QByteArray Relire(db::Connection& c) const;
    void Adopter(const QByteArray& empreinte) { empreinte_ = empreinte; }

    bool Chargee() const { return !lectures_.empty(); }
    void Oublier() {
        lectures_.clear();
        empreinte_.clear();
    }
    const QByteArray& Valeur() const { return empreinte_; }

private:
    LecturesEnregistrement lectures_;
    QByteArray empreinte_;
};

}  // namespace qor
