#pragma once
// The data side of the establishment choice: the establishments offered to the user, the choice
// itself, the per-establishment counters of users on a previous year's base, the emptying of the
// chart-of-accounts work tables, and the direct-debit due-date alert.
#include <QDate>
#include <QString>
#include <vector>

namespace qor {

class TdmMain;
class TEtablissement;

struct EtablissementPropose {
    QString id;
    QString patronyme;
};

// The establishments kept in the running program's accounting where the user has rights in its
// module: by identifier, or agencies first, then the others, each group by identifier, as the
// program's description says.
std::vector<EtablissementPropose> EtablissementsProposes(int utilisateurId);
// The combo text of an establishment: identifier, "-" (no blanks) and name.
QString TexteEtablissementPropose(const EtablissementPropose& e);
// The identifier a combo text names: the text before its first "-", trimmed.
QString IdentifiantDuTexte(const QString& comboText);

// True when the annual financial statement program is in use on the establishment: on its support
// establishment when it is a budget annex without documents, or on any annex of that support.
bool ExisteUtilisateurVure(const QString& etablissementId);

// Adds 1 to the establishment's count of the running program's users (sens > 0), or takes 1 away while
// it is above 0; true when a row changed. Nothing for a program that keeps no count.
bool MajCompteurUtilisateurs(TdmMain& dm, const QString& etablissementId, int sens);
// On a previous year's base, moves the user from one establishment's count to the other's when the
// establishment changed; nothing otherwise.
void ChangerCompteurUtilisateurs(TdmMain& dm, const QString& ancien, const QString& nouveau);

// The OK button of the choice: refuses (with the program's warning) an establishment of a previous
// year's base whose financial statement is in use; otherwise makes it the current establishment and logs the
// choice. True when the establishment was loaded.
bool ValiderChoixEtablissement(const QString& comboText, TEtablissement& courant);

// When the chart of accounts is neither the reference one nor locked, empties the account
// authorisations, functions and balance equalities in one transaction; a failure is rolled back
// silently.
void ViderTablesNomenclature(TdmMain& dm);

// The Banque de France calendar, as the direct-debit run keeps it.
class CalendrierBDF {
  public:
    virtual ~CalendrierBDF() = default;
    // True when a day of undetermined status lies between the two dates.
    virtual bool ExisteJoursInconnus(const QDate& fin, const QDate& debut) = 0;
    // The date reached by going back n open days from `date`; an invalid date when an undetermined
    // day or the start of the calendar comes first.
    virtual QDate RetrancherJoursOuvres(int n, const QDate& date) = 0;
};

// The direct-debit due-date alert of an establishment: one warning per due date not yet launched
// whose presentation time has come (7 open days before it); special users may silence a due date.
// `aujourdhui` is today's date. Errors roll the transaction back and go to the caller.
void AlerteEcheancesPrelevement(TdmMain& dm, CalendrierBDF& calendrier, const TEtablissement& etablissement,
                                bool utilisateurSpecial, const QDate& aujourdhui);

}  // namespace qor
