#pragma once
// The print of the calendar's listed days ("CALENDRIER BANQUE DE FRANCE"): the period, then one line
// per day with "Oui" under its status, 37 days a page, each page closed by a rule.
#include <QDate>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/calendar/bdf_calendar.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::calendar {

// The date as the print shows it: weekday, day of the month and month name ("Lundi 4 juin").
QString DateImprimee(const TObjetDayCal& jour);

std::unique_ptr<report::Report> CreerEtatCalendrier(const TEntetePage& entete, const QDate& debut, const QDate& fin,
                                                    const std::vector<TObjetDayCal>& jours);

}  // namespace qor::ledrin::direct_debits::calendar
