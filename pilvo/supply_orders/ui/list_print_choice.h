#pragma once
// What the supply-order lists' "Imprimer" asks and shows: the print-choice dialog shared with the
// expense lists ("Informations générales", "Informations sur les articles", "Informations sur les
// marchés" for the flags offered) and the report's maximised preview. Tests answer the choice and
// take the report in place of the preview.
#include <QString>
#include <functional>

#include "platform/report/report.h"

class QWidget;

namespace qor::pilvo::supply_orders {

// Flags of the kinds a list can print: 1 general, 2 articles, 4 markets.
inline constexpr int kFlagGeneral = 1, kFlagArticles = 2, kFlagMarches = 4;

// Answers the choice instead of the dialog: the caption, the flags offered; returns mrOk or mrCancel
// and sets the kind (0, 1, 2) on mrOk. Empty: the dialog.
using ReponseChoixImpression = std::function<int(const QString& caption, int flags, int& kind)>;
ReponseChoixImpression SetReponseChoixImpression(ReponseChoixImpression reponse);
// "Impression des approvisionnements" (help context 3231) offering `flags`; mrOk sets `kind`.
int ChoixImpressionAppro(int flags, int& kind);

// Takes the report instead of the preview. Empty: the preview window.
using ApercuListe = std::function<void(report::Report&)>;
ApercuListe SetApercuListeAppros(ApercuListe apercu);
void ApercuListeAppros(report::Report& r, QWidget* parent);

}  // namespace qor::pilvo::supply_orders
