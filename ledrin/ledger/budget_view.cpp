/*
 * Builds the SQL for the budget list, its printed form and the service combo from one shared FROM
 * and WHERE text, so all three draw on the same services. selectText adds the filter and the
 * order, then bind supplies the values that this filter needs; both must get the same selection.
 * The two prepare methods stop there, and opening the query is left to the caller. The row methods
 * work on the list's current row and check first that the list is open.
 */
#include "ledrin/ledger/budget_view.h"

#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_queries.h"
#include "framework/program_log.h"

namespace qor::ledrin::ledger {

namespace {

// The services of the establishment that the general accounts see and that have a budget or movements.
const char* const kServices =
    "FROM SERVICES S JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "WHERE SR.ETABLISSEMENT_ID = :etablissement AND S.VISIBLE_COMPTABLE = 'O' "
    "AND (S.CREDITS_COMPTABLE <> 0 OR S.MOUVEMENTS_COMPTABLE <> 0) ";
// Shared by the list and the combo, so both show the services in the same order.
const char* const kOrdreListe = "ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE";


}  // namespace


TdmVisuBudget::TdmVisuBudget(const QString& etablissement)
    : qrGrilleVisu(NewQuery()),
      qrTravail(NewQuery(QStringLiteral("SELECT S.SERVICE_ID, SR.CODE, S.UTILISATION, SR.LIBELLE ") +
                         QLatin1String(kServices) + QLatin1String(kOrdreListe))),
      qrEditionBudget(NewQuery()),
      etablissement_(etablissement) {
    DataModuleCreate();
    // The grid shows code and use in one cell: a stored code "ADM " with use "D" appears as "ADM -
    // Dépenses". Only the display changes, so searches on CODE still work on the stored value.
    const auto texteCode = [this](const db::Field& f) {
        return f.AsString().trimmed() + QStringLiteral(" - ") +
               UtilisationAffichee(qrGrilleVisu.FieldByName(QStringLiteral("UTILISATION")).AsString());
    };
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("CODE"), texteCode);
    for (const char* f : {"CREDITS_COMPTABLE", "MOUVEMENTS_COMPTABLE", "DISPONIBLE"})
        qrGrilleVisu.SetDisplayHandler(QString::fromLatin1(f), &MainQueries::ChampMontantGetText);
}

TdmVisuBudget::~TdmVisuBudget() {
    DataModuleDestroy();
}

// Trimming and upper-casing serve the comparison only: " d " gives "Dépenses", but an unknown "x "
// comes back unchanged, blank included.
QString TdmVisuBudget::UtilisationAffichee(const QString& utilisation) {
    const QString u = utilisation.trimmed().toUpper();
    if (u == QLatin1String("D")) return QStringLiteral("Dépenses");
    if (u == QLatin1String("R")) return QStringLiteral("Recettes");
    if (u.isEmpty()) return QStringLiteral("Recettes et dépenses");
    return utilisation;
}

// DISPONIBLE is computed by the database for each row: a budget of 1000 with movements of 250
// leaves 750, and movements above the budget give a negative amount. sbTout and unlisted selection
// values add no filter.
QString TdmVisuBudget::selectText(int selection, bool edition) const {
    QString sql = QStringLiteral(
                      "SELECT S.SERVICE_ID, SR.CODE, S.UTILISATION, SR.LIBELLE, S.CREDITS_COMPTABLE, "
                      "S.MOUVEMENTS_COMPTABLE, S.CREDITS_COMPTABLE - S.MOUVEMENTS_COMPTABLE AS DISPONIBLE ") +
                  QLatin1String(kServices);
    switch (selection) {
        case sbDepenses:
            sql += QStringLiteral("AND S.UTILISATION = 'D' ");
            break;
        case sbRecettes:
            sql += QStringLiteral("AND S.UTILISATION = 'R' ");
            break;
        case sbUnService:
            sql += QStringLiteral("AND S.SERVICE_ID = :service ");
            break;
        default:
            break;
    }
    // The printed budget starts a new group when UTILISATION changes, so it must be the first sort
    // key. Sorted as the list is, rows D, R, D would print as three groups instead of two.
    sql += edition ? QStringLiteral("ORDER BY S.UTILISATION, SR.TYPE_SERVICE, SR.ORDRE, SR.CODE")
                   : QLatin1String(kOrdreListe);
    return sql;
}

void TdmVisuBudget::bind(db::Query& q, int selection, int serviceId) const {
    q.ParamByName(QStringLiteral("etablissement")).SetAsString(etablissement_);
    // The :service parameter exists only in the sbUnService statement, so this test must match the
    // case in selectText, and bind must run after SetSQL.
    if (selection == sbUnService) q.ParamByName(QStringLiteral("service")).SetAsInteger(serviceId);
}

void TdmVisuBudget::PreparerGrille(int selection, int serviceId) {
    qrGrilleVisu.Close();
    qrGrilleVisu.SetSQL(selectText(selection, false));
    bind(qrGrilleVisu, selection, serviceId);
}

// Despite the name, this calls no Open: it replaces the statement and its values, and the query
// has to be opened before the report reads it.
void TdmVisuBudget::OuvrirEditionBudget(int selection, int serviceId) {
    qrEditionBudget.Close();
    qrEditionBudget.SetSQL(selectText(selection, true));
    bind(qrEditionBudget, selection, serviceId);
}

void TdmVisuBudget::RemplirValeursSelection(
    int selection, const std::function<void(const QString& texte, int serviceId)>& ajouter) {
    if (selection != sbUnService) return;
    // The callback runs inside the try as well, so a std::exception thrown by `ajouter` also ends
    // the filling and is logged rather than passed on.
    try {
        qrTravail.Close();
        qrTravail.ParamByName(QStringLiteral("etablissement")).SetAsString(etablissement_);
        qrTravail.Open();
        for (qrTravail.First(); !qrTravail.Eof(); qrTravail.Next()) {
            const QString texte =
                qrTravail.FieldByName(QStringLiteral("CODE")).AsString().trimmed() + QLatin1Char(' ') +
                qrTravail.FieldByName(QStringLiteral("UTILISATION")).AsString().trimmed() +
                QStringLiteral(" - ") + qrTravail.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
            ajouter(texte, qrTravail.FieldByName(QStringLiteral("SERVICE_ID")).AsInteger());
        }
        qrTravail.Close();
    } catch (const std::exception&) {
        ProgramLog('I',
                   QStringLiteral("LEDRIN : impossible de remplir la Combo de sélection dans VisuBudget"),
                   QStringLiteral("TdmVisuBudget.RemplirValeursSelection"));
        // The failure may have come in the middle of the loop, with the query still open.
        qrTravail.Close();
    }
}

int TdmVisuBudget::GetServiceCourant() {
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return -1;
    return qrGrilleVisu.FieldByName(QStringLiteral("SERVICE_ID")).AsInteger();
}

// Together with GetServiceCourant this keeps the user's row across a reload: read the id, reopen
// the list, then pass the id back. The -1 of an empty list matches no service row and so leads to
// the first one.
void TdmVisuBudget::PositionnerService(int serviceId) {
    if (!qrGrilleVisu.Active()) return;
    if (!qrGrilleVisu.Locate(QStringLiteral("SERVICE_ID"), db::Value(serviceId))) qrGrilleVisu.First();
}

bool TdmVisuBudget::Atteindre(const QString& debutCode) {
    // An empty text is refused before the search, so the current row stays where it is. With "ad",
    // the search can stop on "ADM".
    if (!qrGrilleVisu.Active() || debutCode.isEmpty()) return false;
    return qrGrilleVisu.Locate(QStringLiteral("CODE"), db::Value(debutCode),
                               db::loCaseInsensitive | db::loPartialKey);
}

// Returns a copy of the row's values, which stays valid when the list moves or closes. Unlike
// GetServiceCourant, it has no value to stand for "no row", so it throws.
TInfosService TdmVisuBudget::InfosServiceCourant() {
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty())
        throw EQorError(QStringLiteral("Aucun service n'est sélectionné"));
    TInfosService s;
    s.code = qrGrilleVisu.FieldByName(QStringLiteral("CODE")).AsString().trimmed();
    s.libelle = qrGrilleVisu.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed();
    s.utilisation = qrGrilleVisu.FieldByName(QStringLiteral("UTILISATION")).AsString().trimmed();
    s.credits = qrGrilleVisu.FieldByName(QStringLiteral("CREDITS_COMPTABLE")).AsCurrency();
    s.mouvements = qrGrilleVisu.FieldByName(QStringLiteral("MOUVEMENTS_COMPTABLE")).AsCurrency();
    s.disponible = qrGrilleVisu.FieldByName(QStringLiteral("DISPONIBLE")).AsCurrency();
    return s;
}

}  // namespace qor::ledrin::ledger
