#include "framework/establishment_choice.h"

#include <QRegularExpression>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/data_module.h"
#include "framework/program_log.h"
#include "platform/db/statement.h"
#include "framework/transaction_guard.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

const QString kProposesSql = QStringLiteral(
    "SELECT DISTINCT E.ETABLISSEMENT_ID, E.PATRONYME, "
    "CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID THEN 1 ELSE 2 END AS GROUPE "
    "FROM ETABLISSEMENTS E "
    "JOIN ACCEDE A ON A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID "
    "JOIN PROFILS P ON P.PROFIL_ID = A.PROFIL_ID "
    "JOIN DONNE_ACCES D ON D.PROFIL_ID = P.PROFIL_ID "
    "JOIN LIGNES_MENUS L ON L.LIGNE_MENU_ID = D.LIGNE_MENU_ID "
    "JOIN MODULES M ON M.MODULE_ID = L.MODULE_ID "
    "WHERE A.UTILISATEUR_ID = :utilisateur AND M.MODULE_ID = :module AND E.%1 = 'O' "
    "ORDER BY %2E.ETABLISSEMENT_ID");

// "Ledrin" from "LEDRIN": the program's name as its log entries spell it.
QString programName() {
    const QString name = currentProgram().name;
    return name.left(1) + name.mid(1).toLower();
}

}  // namespace

std::vector<EtablissementPropose> EtablissementsProposes(int utilisateurId) {
    std::vector<EtablissementPropose> list;
    // The flag column and the order come from the running program's description, never from a user.
    const QString ordre = currentProgram().establishmentsByCode ? QString() : QStringLiteral("GROUPE, ");
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), kProposesSql.arg(establishmentFlagColumn(), ordre),
                               {{QStringLiteral("utilisateur"), utilisateurId},
                                {QStringLiteral("module"), currentProgram().moduleNumber}});
    for (q->First(); !q->Eof(); q->Next())
        list.push_back(
            {q->Fields(0).AsString().trimmed(), q->Fields(1).IsNull() ? QString() : q->Fields(1).AsString()});
    return list;
}

QString TexteEtablissementPropose(const EtablissementPropose& e) {
    return e.id + QLatin1Char('-') + e.patronyme;
}

QString IdentifiantDuTexte(const QString& comboText) {
    const qsizetype dash = comboText.indexOf(QLatin1Char('-'));
    return (dash < 0 ? comboText : comboText.left(dash)).trimmed();
}

bool ExisteUtilisateurVure(const QString& etablissementId) {
    // An annex without documents of its own is worked on through its support establishment.
    auto support = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT ETABLISSEMENT_ID FROM SACD_SANS_PJ WHERE SACD_ID = :e"),
                             {{QStringLiteral("e"), etablissementId}});
    const QString s = support->IsEmpty() ? etablissementId : support->Fields(0).AsString().trimmed();
    return db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral(
            "SELECT 1 FROM ETABLISSEMENTS WHERE NB_UTIL_VURE > 0 AND (ETABLISSEMENT_ID = :s "
            "OR ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :s)) "
            "LIMIT 1"),
        {{QStringLiteral("s"), s}});
}

bool MajCompteurUtilisateurs(TdmMain& dm, const QString& etablissementId, int sens) {
    // The column is the running program's own; it comes from its description, never from a user, and
    // a column name cannot be a bound parameter: it is checked to be a plain name before it is used.
    const QString column = currentProgram().userCounterColumn;
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (!plainName.match(column).hasMatch()) return false;
    const QString sql =
        sens > 0 ? QStringLiteral("UPDATE ETABLISSEMENTS SET %1 = %1 + 1 WHERE ETABLISSEMENT_ID = :e").arg(column)
                 : QStringLiteral("UPDATE ETABLISSEMENTS SET %1 = %1 - 1 WHERE ETABLISSEMENT_ID = :e AND %1 > 0")
                       .arg(column);
    if (dm.InTransaction()) return db::Run(TdmModeleModule::RequiredConnection(), sql, {{QStringLiteral("e"), etablissementId}}) > 0;
    // A counter of users is not a document: other users' changes never conflict with it.
    TransactionGuard transaction(dm, false);
    const bool changed = db::Run(TdmModeleModule::RequiredConnection(), sql, {{QStringLiteral("e"), etablissementId}}) > 0;
    transaction.Commit();
    return changed;
}

void ChangerCompteurUtilisateurs(TdmMain& dm, const QString& ancien, const QString& nouveau) {
    if (ExerciceCourant || ancien == nouveau) return;
    if (!ancien.isEmpty()) MajCompteurUtilisateurs(dm, ancien, -1);
    if (!nouveau.isEmpty()) MajCompteurUtilisateurs(dm, nouveau, +1);
}

bool ValiderChoixEtablissement(const QString& comboText, TEtablissement& courant) {
    const QString id = IdentifiantDuTexte(comboText);
    if (!ExerciceCourant && ExisteUtilisateurVure(id)) {
        const QString& refus = currentProgram().establishmentRefusal;
        MessageDlgQOR(refus.isEmpty() ? QStringLiteral("Le Compte Financier est en cours d'exécution sur cet établissement. \r\n"
                                                       "Pour accéder à la Comptabilité Générale de cet établissement, vous "
                                                       "devez sortir du Compte Financier.")
                                      : refus,
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    courant.Load(id);
    ProgramLog('I',
               programName() + QStringLiteral(" : sélection de l'établissement \"") + id + QLatin1Char('"'),
               comboText);
    return true;
}

void ViderTablesNomenclature(TdmMain& dm) {
    MainQueries queries(dm);
    if (queries.IsNomenclatureVerrouillee()) return;
    try {
        TransactionGuard transaction(dm);
        for (TableVidable t : {TableVidable::AutoriseCompte, TableVidable::FonctionCompte,
                               TableVidable::EgalitesCredits, TableVidable::EgalitesDebits})
            queries.ViderTable(t);
        transaction.Commit();
    } catch (const std::exception&) {
        // Left for the next choice; the work tables are rebuilt when the chart is validated.
    }
    if (dm.InTransaction()) dm.Rollback();
}

void AlerteEcheancesPrelevement(TdmMain& dm, CalendrierBDF& calendrier, const TEtablissement& etablissement,
                                bool utilisateurSpecial, const QDate& aujourdhui) {
    if (calendrier.ExisteJoursInconnus(QDate(AnneeExercice, 12, 31), QDate(AnneeExercice, 1, 1))) {
        MessageDlgQOR(QStringLiteral("Vous devez compléter le calendrier."), mtWarning, mbOKOnly, 0);
        return;
    }
    TransactionGuard transaction(dm);
    auto echeances = db::OpenStatement(TdmModeleModule::RequiredConnection(), 
        QStringLiteral(
            "SELECT ECHEANCE_PRELEVEMENT_ID, DATE_REGLEMENT FROM ECHEANCES_PRELEVEMENTS "
            "WHERE ETABLISSEMENT_ID = :e AND (STOP_ALERTE = 'N' OR STOP_ALERTE IS NULL) "
            "AND DATE_LANCEMENT IS NULL AND YEAR(DATE_REGLEMENT) <= :annee ORDER BY DATE_REGLEMENT"),
        {{QStringLiteral("e"), etablissement.ETABLISSEMENT_ID}, {QStringLiteral("annee"), AnneeExercice}});
    if (echeances->IsEmpty()) return;  // the guard rolls back
    const QString caseACocher =
        utilisateurSpecial ? QStringLiteral("Ne plus afficher ce message pour ce prélèvement") : QString();
    for (echeances->First(); !echeances->Eof(); echeances->Next()) {
        const QDate reglement = echeances->Fields(1).AsDate();
        const QDate presentation = calendrier.RetrancherJoursOuvres(7, reglement);
        // An unknown presentation date is past: the alert shows.
        if (presentation.isValid() && aujourdhui < presentation) continue;
        const QDate limite = calendrier.RetrancherJoursOuvres(3, reglement);
        const QStringList lines = {
            QStringLiteral("Prélèvements à effectuer pour l'établissement ") +
                etablissement.ETABLISSEMENT_ID + QLatin1Char(' ') + etablissement.PATRONYME,
            QString(),
            QStringLiteral("Date d'échéance : ") + formatDate(reglement, FormatDateCourt),
            QStringLiteral("Date limite de présentation du prélèvement : ") +
                (limite.isValid() ? formatDate(limite, FormatDateCourt) : QString()),
        };
        bool stop = false;
        MessageDlgListeQOR(lines, mtWarning, mbOKOnly, 0, caseACocher, stop);
        if (stop)
            db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET STOP_ALERTE = 'O' WHERE "
                                     "ECHEANCE_PRELEVEMENT_ID = :id"),
                      {{QStringLiteral("id"), echeances->Fields(0).AsLargeInt()}});
    }
    transaction.Commit();
}

}  // namespace qor
