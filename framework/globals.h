#pragma once
// Program-wide state, touched from the user-interface thread only: the settings of the financial
// year (loaded from CONSTANTES by the main data module), the local folders, the login name, and the
// program-wide objects. The objects are owned by whoever creates them (the main data module owns
// the log client, the main window the others); these pointers only publish them.
#include <QChar>
#include <QDate>
#include <QString>
#include <vector>

#include "platform/text/currency.h"

namespace qor {

class TUser;
class TEtablissement;
class TEtablissements;
class TGlobalEuro;
class TServerLog;

// Settings of the financial year.
extern int AnneeExercice;
extern int NbDecimales;
extern QString MasqueMontant;
extern QDate DateTravail;     // the working date
extern bool ExerciceCourant;  // false on the base of a previous exercise
extern QChar CodeMetropole;   // a blank when CONSTANTES leaves it empty
extern QString ExpressionEuro;
extern bool NomenclatureReference;
extern Currency SeuilMarches;  // public-procurement threshold
extern Currency MaxNatureDepense;
extern bool ModeSEPA;

// Folders: root of the transfer sets (installation settings) and the local temporary work folder.
extern QString RepTransfert;
extern QString RepTemporaire;

// The login name: the last user read from the per-user ini file, then the one who logged in.
// The password typed at login is never kept in a program-wide variable.
extern QString NomUtilisateur;

// Program-wide objects (not owned here).
extern TUser* UtilisateurCourant;
extern TEtablissement* EtablissementCourant;
extern TEtablissements* EtablissementsAccessibles;
extern TGlobalEuro* GlobalEuro;
extern TServerLog* ServerLog;

// List windows turn a to z typed into their search boxes into A to Z.
extern bool Majuscules;
// Debtors chosen in the debtor list before printing.
extern std::vector<int> DebiteursSelectionnes;

// Date conventions set from CONSTANTES.FORMAT_DATE by the main data module ("dd/mm/yyyy" pictures).
extern QString FormatDateCourt;
extern QChar SeparateurDate;
// Decimals of amounts in the formatting routines (NbDecimales once CONSTANTES is read).
extern int DecimalesMonetaires;

// At program start, before any window (after the application object exists): every conversion
// between numbers and text uses "." as decimal separator, the regional thousands separator is
// kept, and the settings that the program changes while it runs are saved.
void InitialiserGlobales();
// At program end: the saved settings are put back and the values above are released.
void FinaliserGlobales();

}  // namespace qor
