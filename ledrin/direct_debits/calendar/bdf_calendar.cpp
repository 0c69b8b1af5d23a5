/*
 * Day statuses are read from and written to CALENDRIER_BDF on the connection of the TdmMain passed
 * in. The free functions query the table afresh at each call, and CalendrierBDFTable forwards to
 * them. For the window, InitListeOfDay loads the days into objects whose changes stay in memory
 * until UpdateDateCal stores them, while UpdateGroupeDateCal gives one status to a whole list.
 * Both open a transaction per day, let ecrireStatut check the due dates and write, and commit only
 * when it returns true.
 */
#include "ledrin/direct_debits/calendar/bdf_calendar.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::calendar {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

const char* const kJours[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
const char* const kMois[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                             "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

}  // namespace

QChar GetStatutJourBDF(TdmMain& dm, const QDate& date) {
    const QString s = db::ScalarString(dm.MyConnection(),
                                       QStringLiteral("SELECT STATUT FROM CALENDRIER_BDF WHERE DATE_BDF = :d"),
                                       {{QStringLiteral("d"), date}})
                          .trimmed();
    // A missing row and a blank status both come back as an empty string, so both count as
    // undetermined.
    return s.isEmpty() ? QLatin1Char('I') : s.at(0);
}

// Only rows that exist are tested: a date without a row does not count here, although
// GetStatutJourBDF answers 'I' for it. BETWEEN needs its lower bound first, hence the min and max.
bool ExisteJoursInconnus(TdmMain& dm, const QDate& debut, const QDate& fin) {
    return db::Exists(dm.MyConnection(),
                      QStringLiteral("SELECT 1 FROM CALENDRIER_BDF WHERE STATUT = 'I' AND DATE_BDF BETWEEN :a AND :b"),
                      {{QStringLiteral("a"), std::min(debut, fin)}, {QStringLiteral("b"), std::max(debut, fin)}});
}

QDate RetrancherJoursOuvres(TdmMain& dm, int n, const QDate& date) {
    // The rows from the date back to the calendar's start, newest first: stepping back a row at a time.
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT DATE_BDF, STATUT FROM CALENDRIER_BDF WHERE DATE_BDF <= :d "
                                              "ORDER BY DATE_BDF DESC"),
                               {{QStringLiteral("d"), date}});
    q->First();
    // The query accepts any row up to the date, so the first one must be compared with it: without
    // a row of its own, the count would start from an earlier day.
    if (q->Eof() || q->Fields(0).AsDate() != date || q->Fields(1).AsString().trimmed() == QLatin1String("I"))
        return {};
    // Only an "O" row advances the counter; closed days are stepped over. From Monday 15 January
    // 2018 with n = 2, a closed Sunday and Saturday leave it at 1, an open Friday makes it 2 and
    // an open Thursday 3, which ends the loop on Thursday the 11th. With n = 0 the date itself is
    // returned, even when closed.
    for (int compteur = 1; compteur <= n;) {
        q->Next();
        if (q->Eof()) return {};
        const QString statut = q->Fields(1).AsString().trimmed();
        if (statut == QLatin1String("I")) return {};
        if (statut == QLatin1String("O")) ++compteur;
    }
    return q->Fields(0).AsDate();
}

bool CalendrierBDFTable::ExisteJoursInconnus(const QDate& fin, const QDate& debut) {
    // The interface takes the end before the start, the free function the reverse. The calendar::
    // prefix is needed because the member of the same name hides the free function.
    return calendar::ExisteJoursInconnus(dm_, debut, fin);
}

QDate CalendrierBDFTable::RetrancherJoursOuvres(int n, const QDate& date) {
    return calendar::RetrancherJoursOuvres(dm_, n, date);
}

// ---- one day ----

TObjetDayCal::TObjetDayCal(const QDate& date, const QString& statut) : date_(date) {
    const QString s = statut.trimmed();
    // Any text other than "F" or "I" is taken as open, an empty one included. The day is not
    // marked changed by loading.
    statut_ = s == QLatin1String("F") ? Ferme : s == QLatin1String("I") ? Inconnu : Ouvre;
}

void TObjetDayCal::SetStatut(Statut s) {
    // The mark is never taken back: a day set to closed and then to open again still counts as
    // changed.
    if (s != statut_) modifie_ = true;
    statut_ = s;
}

// Qt numbers days from 1 (Monday) to 7 and months from 1 to 12, hence the - 1. The date must be
// valid: an invalid one gives 0, an index before the array.
QString TObjetDayCal::JourSemaine() const { return L(kJours[date_.dayOfWeek() - 1]); }
QString TObjetDayCal::Mois() const { return L(kMois[date_.month() - 1]); }

QString TObjetDayCal::LibelleStatut() const {
    switch (statut_) {
    case Ferme: return L("Fermé");
    case Inconnu: return QStringLiteral("Inconnu");
    default: return L("Ouvré");
    }
}

QString TObjetDayCal::Lettre(Statut s) {
    return s == Ferme ? QStringLiteral("F") : s == Inconnu ? QStringLiteral("I") : QStringLiteral("O");
}

// ---- the window's data module ----

TdmVisuCalendrier::TdmVisuCalendrier(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

bool TdmVisuCalendrier::InitListeOfDay(std::vector<TObjetDayCal>& jours) {
    jours.clear();
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DATE_BDF, STATUT FROM CALENDRIER_BDF ORDER BY DATE_BDF"));
        jours.reserve(static_cast<std::size_t>(q->RecordCount()));
        for (q->First(); !q->Eof(); q->Next()) jours.emplace_back(q->Fields(0).AsDate(), q->Fields(1).AsString());
    } catch (const db::DbError& e) {
        dm_.Log('W', L("LEDRIN : Erreur lors la recherche des jours ouvrés banque de France") + e.text(),
                QStringLiteral("TdmVisuCalendrier.InitListeOfDay"));
        // The list may be partly filled when a read fails midway, so the error goes on to the
        // caller rather than passing for a short calendar.
        throw;
    }
    return !jours.empty();
}

bool TdmVisuCalendrier::ExisteDatePrel(const QDate& date) {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS WHERE DATE_REGLEMENT = :d"),
                          {{QStringLiteral("d"), date}});
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Echec lors de la vérification si date de prélèvement [") + e.text() + L("]."),
                QStringLiteral("TdmVisuCalendrier.ExisteDatePrel"));
        throw;
    }
}

bool TdmVisuCalendrier::ecrireStatut(const QDate& date, TObjetDayCal::Statut statut, bool& echeance) {
    // The due dates of the day under a locking read: a due date entered meanwhile on that day waits
    // for this transaction, or this read waits for it.
    echeance = db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS WHERE DATE_REGLEMENT = :d FOR UPDATE"),
                          {{QStringLiteral("d"), date}});
    if (apresControle) apresControle();
    // The caller learns of the due date through echeance whatever the status asked for; only a
    // closing is refused because of it. On false nothing has been written and the caller skips its
    // commit.
    if (statut == TObjetDayCal::Ferme && echeance) return false;
    db::Run(dm_.MyConnection(), QStringLiteral("UPDATE CALENDRIER_BDF SET STATUT = :s WHERE DATE_BDF = :d"),
            {{QStringLiteral("s"), TObjetDayCal::Lettre(statut)}, {QStringLiteral("d"), date}});
    return true;
}

QString TdmVisuCalendrier::UpdateDateCal(const TObjetDayCal& jour) {
    bool echeance = false;
    try {
        TransactionGuard trans(dm_);
        const bool ecrit = ecrireStatut(jour.Date(), jour.GetStatut(), echeance);
        if (ecrit) trans.Commit();
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Echec à la mise à jour du calendrier BDF [") + QString::fromUtf8(e.what()) + L("]."),
                QStringLiteral("TdmVisuCalendrier.UpdateDateCal"));
        throw;
    }
    if (!echeance) return {};
    // For a closing the message means the write was refused; for "Inconnu" the status has been
    // stored and the message only informs. Reopening a day needs no message.
    return jour.GetStatut() == TObjetDayCal::Ferme ? L("Une échéance existe pour cette date, le jour ne peut être fermé !")
           : jour.GetStatut() == TObjetDayCal::Inconnu ? L("Une échéance existe pour cette date !")
                                                        : QString();
}

QString TdmVisuCalendrier::UpdateGroupeDateCal(const std::vector<TObjetDayCal>& jours, TObjetDayCal::Statut statut) {
    bool note = false;
    // The status written is the parameter, not the one each object holds. When three days are
    // closed and the second has a due date, the first and third are committed, the second stays as
    // it was, and one message is returned.
    for (const TObjetDayCal& jour : jours) {
        bool echeance = false;
        try {
            TransactionGuard trans(dm_);
            if (ecrireStatut(jour.Date(), statut, echeance)) trans.Commit();
        } catch (const std::exception& e) {
            // The remaining days are still processed.
            dm_.Log('E', L("LEDRIN : Echec à la mise à jour du calendrier BDF [") + QString::fromUtf8(e.what()) + L("]."),
                    QStringLiteral("TdmVisuCalendrier.UpdateGroupeDateCal"));
        }
        note = note || echeance;
    }
    if (!note) return {};
    if (statut == TObjetDayCal::Ferme)
        return L("Une échéance existe pour une ou plusieurs date(s),\rles jours concernés n'ont pas été fermés !");
    if (statut == TObjetDayCal::Inconnu) return L("Une échéance existe pour une ou plusieurs date(s) !");
    return {};
}

QDate TdmVisuCalendrier::SelectMAXDate() {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT MAX(DATE_BDF) FROM CALENDRIER_BDF"));
        // MAX over an empty table still yields one row, holding NULL, so testing for an empty
        // result alone would not be enough.
        return q->IsEmpty() || q->Fields(0).IsNull() ? QDate() : q->Fields(0).AsDate();
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Echec lors de la recherche du dernier jour du calendrier [") + e.text() + L("]."),
                QStringLiteral("TdmVisuCalendrier.SelectMAXDate"));
        // Unlike the reads above, a failure is not raised again: the caller gets the same invalid
        // date as for an empty calendar.
        return {};
    }
}

QDate TdmVisuCalendrier::SelectMINDate() {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT MIN(DATE_BDF) FROM CALENDRIER_BDF"));
        return q->IsEmpty() || q->Fields(0).IsNull() ? QDate() : q->Fields(0).AsDate();
    } catch (const db::DbError& e) {
        dm_.Log('E', L("LEDRIN : Echec lors de la recherche du premier jour du calendrier [") + e.text() + L("]."),
                QStringLiteral("TdmVisuCalendrier.SelectMINDate"));
        return {};
    }
}

}  // namespace qor::ledrin::direct_debits::calendar
