/*
 * Defines the program-wide variables with their starting values, and saves and restores the number
 * and date conventions around the program's run. InitialiserGlobales records the conventions it
 * finds before changing any; FinaliserGlobales puts them back and empties the texts and the debtor
 * list. The object pointers are left as they are, since their owners are elsewhere.
 */
#include "framework/globals.h"

#include <clocale>
#include <optional>
#include <string>

#include "platform/text/formats.h"
#include "platform/text/french_locale.h"

namespace qor {

int AnneeExercice = 0;
int NbDecimales = 0;
QString MasqueMontant;
QDate DateTravail;
bool ExerciceCourant = false;
QChar CodeMetropole;
QString ExpressionEuro;
bool NomenclatureReference = false;
Currency SeuilMarches;
Currency MaxNatureDepense;
bool ModeSEPA = false;

QString RepTransfert;
QString RepTemporaire;
QString NomUtilisateur;

TUser* UtilisateurCourant = nullptr;
TEtablissement* EtablissementCourant = nullptr;
TEtablissements* EtablissementsAccessibles = nullptr;
TGlobalEuro* GlobalEuro = nullptr;
TServerLog* ServerLog = nullptr;

bool Majuscules = true;
std::vector<int> DebiteursSelectionnes;

QString FormatDateCourt = QStringLiteral("dd/mm/yyyy");
QChar SeparateurDate = QLatin1Char('/');
int DecimalesMonetaires = 2;

namespace {

struct Saved {
    NumberFormat numberFormat;
    std::string cNumericLocale;
    QString shortDateFormat;
    QChar dateSeparator;
    int currencyDecimals = 2;
};

std::optional<Saved>& saved() {
    static std::optional<Saved> s;
    return s;
}

}  // namespace

void InitialiserGlobales() {
    // Only the first call saves: a second one would record settings the program has already
    // changed as the ones to restore.
    if (!saved()) {
        Saved s;
        s.numberFormat = programNumberFormat();
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        // The text setlocale returns belongs to the C library and a later call may overwrite it,
        // so it is copied before LC_NUMERIC changes below.
        s.cNumericLocale = numeric ? numeric : "C";
        s.shortDateFormat = FormatDateCourt;
        s.dateSeparator = SeparateurDate;
        s.currencyDecimals = DecimalesMonetaires;
        saved() = s;
    }
    // The application object sets the C library's locale from the environment; number conversions
    // of the C library (and of the database client) must read and write the point.
    std::setlocale(LC_NUMERIC, "C");
    // French grouping whatever the machine's locale, and the point as decimal mark.
    programNumberFormat() = frenchNumberFormat();
    Majuscules = true;
}

void FinaliserGlobales() {
    // Without an earlier InitialiserGlobales nothing is restored and only the clearing below runs;
    // the reset lets a later start save afresh.
    if (saved()) {
        programNumberFormat() = saved()->numberFormat;
        std::setlocale(LC_NUMERIC, saved()->cNumericLocale.c_str());
        FormatDateCourt = saved()->shortDateFormat;
        SeparateurDate = saved()->dateSeparator;
        DecimalesMonetaires = saved()->currencyDecimals;
        saved().reset();
    }
    MasqueMontant.clear();
    ExpressionEuro.clear();
    RepTransfert.clear();
    RepTemporaire.clear();
    NomUtilisateur.clear();
    DebiteursSelectionnes.clear();
}

}  // namespace qor
