#pragma once
// The Banque de France calendar (CALENDRIER_BDF): one status per day, "O" open, "F" closed, "I" not
// known. The open-day arithmetic the direct-debit runs and the due-date alert use, and the data
// module of the window "Calendrier Banque de France", which changes the days' statuses (a day on
// which a direct-debit due date settles is never closed). No widgets.
#include <QChar>
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

#include "framework/establishment_choice.h"
#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::calendar {

// The status of the day, 'I' when the calendar has no row for it.
QChar GetStatutJourBDF(TdmMain& dm, const QDate& date);
// True when a day of status 'I' lies between the two dates (both included, in either order).
bool ExisteJoursInconnus(TdmMain& dm, const QDate& debut, const QDate& fin);
// The n-th open day before `date`, counted on the calendar's rows: an invalid date when `date` has no
// row or is undetermined, when an undetermined day comes first, or when the calendar starts first.
QDate RetrancherJoursOuvres(TdmMain& dm, int n, const QDate& date);

// The calendar the shell's due-date alert reads.
class CalendrierBDFTable : public CalendrierBDF {
  public:
    explicit CalendrierBDFTable(TdmMain& dm) : dm_(dm) {}
    bool ExisteJoursInconnus(const QDate& fin, const QDate& debut) override;
    QDate RetrancherJoursOuvres(int n, const QDate& date) override;

  private:
    TdmMain& dm_;
};

// One day in memory.
class TObjetDayCal {
  public:
    enum Statut { Ouvre = 0, Ferme = 1, Inconnu = 2 };
    TObjetDayCal(const QDate& date, const QString& statut);
    const QDate& Date() const { return date_; }
    Statut GetStatut() const { return statut_; }
    // A different status marks the day changed.
    void SetStatut(Statut s);
    bool Modifie() const { return modifie_; }
    QString JourSemaine() const;  // "Lundi" ... "Dimanche"
    int JourMois() const { return date_.day(); }
    QString Mois() const;         // "janvier" ... "décembre"
    int Annee() const { return date_.year(); }
    QString LibelleStatut() const;  // "Ouvré", "Fermé", "Inconnu"
    static QString Lettre(Statut s);

  private:
    QDate date_;
    Statut statut_ = Ouvre;
    bool modifie_ = false;
};

class TdmVisuCalendrier {
  public:
    TdmVisuCalendrier(TdmMain& dm, const SessionContext& ctx);

    // Every day of the calendar, by date; true when there is one.
    bool InitListeOfDay(std::vector<TObjetDayCal>& jours);
    // True when a direct-debit due date of any establishment settles that day (a failed read is
    // logged and raised: never taken for "no due date").
    bool ExisteDatePrel(const QDate& date);
    // Stores the day's status in a transaction of its own; the message to show (empty when none). A
    // closing is refused when a due date settles that day, checked again under lock in the write's
    // transaction.
    QString UpdateDateCal(const TObjetDayCal& jour);
    // Every day of the list to `statut`, each in its own transaction; the closing leaves the days
    // carrying a due date as they were. The one message to show at the end (empty when none).
    QString UpdateGroupeDateCal(const std::vector<TObjetDayCal>& jours, TObjetDayCal::Statut statut);
    // The calendar's last and first day; invalid on error (logged) or for an empty calendar.
    QDate SelectMAXDate();
    QDate SelectMINDate();

    // Hook for the two-workstation tests: runs between the due-date check and the status write.
    std::function<void()> apresControle;

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    // In the caller's transaction: true when the day was written.
    bool ecrireStatut(const QDate& date, TObjetDayCal::Statut statut, bool& echeance);
};

}  // namespace qor::ledrin::direct_debits::calendar
