#pragma once
// The program-wide counters that keep the procurement windows apart: the open procurement windows
// (the market-heading list, the forecast's entry, documents and validation windows), the open entry
// windows and the open documents windows. While any procurement window is open the main window's
// establishment parameters ("ActionParamEtablissement") stay disabled, also across a recomputation
// of the menus.
namespace qor::pilvo::procurement_forecast {

extern int NbFenetresEPCP;
extern int NbSaisiesEPCP;
extern int NbDocumentsEPCP;

// One procurement window more or less (never below zero); the establishment action follows.
void OuvertureFenetreEPCP();
void FermetureFenetreEPCP();
// Disables the running main window's action while a procurement window is open.
void AppliquerParamEtablissement();

}  // namespace qor::pilvo::procurement_forecast
