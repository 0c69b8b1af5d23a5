/*
 * Runs the SQL behind the choice of a cash office and keeps the chosen one in a single object
 * shared by the run. SelectVavuv gives the ids on offer, Charger turns one id into a filled
 * TVavuv, and selectTypeHabilVavuv works out separately which sides that office has. Its answer
 * has to be copied into the TVavuv by the caller, since Charger only carries over a type and
 * accounts already there. Two free functions derive an access level and a working date without
 * touching the database.
 */
#include "vavuv/shell/cash_offices.h"

#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/user.h"
#include "platform/db/statement.h"

namespace qor::vavuv {

namespace {

// The cash-office module of the rights model.
constexpr int kModule = 3;

// Correlated on A.PROFIL_ID, so a query that embeds this text must give ACCEDE the alias A and
// bind :module. EXISTS adds no extra rows, however many menu lines of the module the profile
// holds.
const QString kAccordeModule = QStringLiteral(
    "EXISTS (SELECT 1 FROM DONNE_ACCES DA JOIN LIGNES_MENUS LM ON LM.LIGNE_MENU_ID = DA.LIGNE_MENU_ID "
    "WHERE DA.PROFIL_ID = A.PROFIL_ID AND LM.MODULE_ID = :module)");

}  // namespace

// Built on the first call and handed out by reference, so a change made through it is seen by
// later callers.
TVavuv& RegieCourante() {
    static TVavuv regie;
    return regie;
}

// The data module is kept by reference and must outlive this object; the context is a copy.
TdmRegies::TdmRegies(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

std::vector<RegieOfferte> TdmRegies::SelectVavuv(int utilisateurId) {
    try {
        // The first half takes the unrestricted ACCEDE rows; the second follows a restriction to
        // its listed offices, which must still belong to the establishment of that same ACCEDE
        // row. UNION, unlike UNION ALL, keeps a single line for an office reached both ways. The
        // derived table T lets one ORDER BY sort the merged result.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT VAVUV_ID, REGISSEUR, ETABLISSEMENT_ID FROM ("
                           "SELECT R.VAVUV_ID, R.REGISSEUR, R.ETABLISSEMENT_ID FROM REGIES R "
                           "JOIN ACCEDE A ON A.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID AND A.RESTRICTION_VAVUV_ID IS NULL "
                           "WHERE A.UTILISATEUR_ID = :u AND R.CLOTUREE = 'N' AND ") +
                kAccordeModule +
                QStringLiteral(" UNION SELECT R.VAVUV_ID, R.REGISSEUR, R.ETABLISSEMENT_ID FROM ACCEDE A "
                               "JOIN PROFILS_POUR_REGIES P ON P.RESTRICTION_VAVUV_ID = A.RESTRICTION_VAVUV_ID "
                               "JOIN REGIES R ON R.VAVUV_ID = P.VAVUV_ID AND R.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID "
                               "WHERE A.UTILISATEUR_ID = :u AND R.CLOTUREE = 'N' AND ") +
                kAccordeModule + QStringLiteral(") T ORDER BY ETABLISSEMENT_ID, REGISSEUR"),
            {{QStringLiteral("u"), utilisateurId}, {QStringLiteral("module"), kModule}});
        std::vector<RegieOfferte> out;
        // Fields are read by position, so the outer SELECT and the member order of RegieOfferte
        // must change together.
        for (q->First(); !q->Eof(); q->Next())
            out.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsString(), q->Fields(2).AsString()});
        return out;
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("ZID : Erreur à la sélection des régies disponibles : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmMain.SelectVavuv"));
        // Rethrown after the log entry, so that a failed query is not mistaken for a user with no
        // cash office.
        throw;
    }
}

// The caller's object is replaced only when a row is found; otherwise it stays as it was. Database
// errors pass straight through, with no log entry made here.
bool TdmRegies::Charger(int vavuvId, TVavuv& r) {
    // When COMPTA_GENE is 'O' the academy is that of the establishment's agency (AG, then AA),
    // falling back to the establishment's own, then to an empty string. The LEFT JOINs let an
    // establishment without agency or academy still load.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT R.VAVUV_ID, R.NUMERO, R.DATE_HABILITATION, R.DATE_DEB_HABILITATION, R.DATE_FIN_HABILITATION, "
                       "R.DUREE, R.OBJET, R.REGISSEUR, R.SUPPLEANT, R.CAUTION, R.INDEMNITE, R.CLOTUREE, "
                       "R.ETABLISSEMENT_ID, E.PATRONYME, E.VILLE, E.COMPTA_GENE, E.COMPTA_BUD, "
                       "COALESCE(CASE WHEN E.COMPTA_GENE = 'O' THEN AA.LIBELLE END, A.LIBELLE, '') AS ACADEMIE "
                       "FROM REGIES R JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID "
                       "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = E.ACADEMIE_ID "
                       "LEFT JOIN ETABLISSEMENTS AG ON AG.ETABLISSEMENT_ID = E.AGENCE_ID "
                       "LEFT JOIN ACADEMIES AA ON AA.ACADEMIE_ID = AG.ACADEMIE_ID WHERE R.VAVUV_ID = :id"),
        {{QStringLiteral("id"), vavuvId}});
    if (q->IsEmpty()) return false;
    const auto f = [&](const char* n) -> db::Field& { return q->FieldByName(QString::fromLatin1(n)); };
    // Filled apart from r because r's old id is still needed below. Reloading office 12 over 12
    // keeps its type and accounts; loading 15 over 12 resets them to 3, a single space and an
    // empty string.
    TVavuv v;
    v.VAVUV_ID = f("VAVUV_ID").AsInteger();
    v.NUMERO = f("NUMERO").AsInteger();
    v.DATE_HABILITATION = f("DATE_HABILITATION").AsDate();
    v.DATE_DEB_HABILITATION = f("DATE_DEB_HABILITATION").AsDate();
    v.DATE_FIN_HABILITATION = f("DATE_FIN_HABILITATION").AsDate();
    v.DUREE = f("DUREE").AsInteger();
    v.OBJET = f("OBJET").AsString();
    v.REGISSEUR = f("REGISSEUR").AsString();
    v.SUPPLEANT = f("SUPPLEANT").AsString();
    v.CAUTION = f("CAUTION").AsCurrency();
    v.INDEMNITE = f("INDEMNITE").AsCurrency();
    v.cloturee = f("CLOTUREE").AsString().trimmed() == QLatin1String("O");
    v.ETABLISSEMENT_ID = f("ETABLISSEMENT_ID").AsString();
    v.PATRONYME = f("PATRONYME").AsString();
    v.VILLE = f("VILLE").AsString();
    v.comptaGenerale = f("COMPTA_GENE").AsString() == QLatin1String("O");
    v.comptaBudgetaire = f("COMPTA_BUD").AsString() == QLatin1String("O");
    v.academie = f("ACADEMIE").AsString();
    // The type and the accounts are the authorisation's, read by selectTypeHabilVavuv.
    v.typeHabilitation = r.VAVUV_ID == vavuvId ? r.typeHabilitation : 3;
    v.compteAvance = r.VAVUV_ID == vavuvId ? r.compteAvance : QStringLiteral(" ");
    v.compteRecette = r.VAVUV_ID == vavuvId ? r.compteRecette : QString();
    r = v;
    return true;
}

// Each side is detected by the presence of its row: advances alone give 1, receipts alone 0, both
// 2, neither the default 3. The advances are read first because the receipts step needs them to
// choose between 0 and 2. An office with both rows but no means of payment answers type 2 with
// recue false, so the type must be read together with recue.
TypeHabilitation TdmRegies::selectTypeHabilVavuv(int id) {
    try {
        TypeHabilitation t;
        const bool moyens = db::Exists(
            dm_.MyConnection(),
            QStringLiteral("SELECT 1 FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_AVANCE_ID = :id OR VAVUV_RECETTE_ID = :id"),
            {{QStringLiteral("id"), id}});
        auto a = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT COMPTE_VAVUV_AVANCE FROM REGIES_AVANCES WHERE VAVUV_ID = :id"),
                                   {{QStringLiteral("id"), id}});
        const bool avances = !a->IsEmpty();
        if (avances) {
            t.type = 1;
            t.compteAvance = a->Fields(0).AsString();
        }
        auto r = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT COMPTE_VAVUV_RECETTE FROM REGIES_RECETTES WHERE VAVUV_ID = :id"),
                                   {{QStringLiteral("id"), id}});
        const bool recettes = !r->IsEmpty();
        if (recettes) {
            t.compteRecette = r->Fields(0).AsString();
            t.type = avances ? 2 : 0;
        }
        t.recue = moyens && (avances || recettes);
        return t;
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("ZID : Erreur à la vérification de l'habilitation pour la régie sélectionnée : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmMain.selectTypeHabilVavuv"));
        throw;
    }
}

// Only active means attached on the receipts side count; those linked through VAVUV_AVANCE_ID are
// not looked at.
bool TdmRegies::ExisteMoyenReglementBordereau(int id) {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_RECETTE_ID = :id "
                                         "AND EDITER_BORDEREAUX = 'O' AND ACTIF = 'O'"),
                          {{QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("ZID : Erreur à la vérification des moyens de règlements pour la régie sélectionnée : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmMain.ExisteMoyenReglementBordereau"));
        throw;
    }
}

// Tests the two amounts, not the balance: an account with 50 in debit and 50 in credit counts as
// moved.
bool TdmRegies::existeCompteMouvementer(int id) {
    try {
        return db::Exists(
            dm_.MyConnection(),
            QStringLiteral("SELECT 1 FROM REGIES_COMPTES WHERE VAVUV_ID = :id AND (CREDIT <> 0 OR DEBIT <> 0)"),
            {{QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("ZID : Erreur à la lecture des comptes mouvementés de la régie : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmMain.existeCompteMouvementer"));
        throw;
    }
}

// Only 'O' marks the period as over; an empty flag or any other value reads as still open.
bool TdmRegies::PeriodeRecettesNonDepassee(int id) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT PERIODE_DEPASSEE FROM REGIES_RECETTES WHERE VAVUV_ID = :id"),
                            {{QStringLiteral("id"), id}})
               .trimmed() != QLatin1String("O");
}

bool TdmRegies::PeriodeAvancesNonDepassee(int id) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT PERIODE_DEPASSEE FROM REGIES_AVANCES WHERE VAVUV_ID = :id"),
                            {{QStringLiteral("id"), id}})
               .trimmed() != QLatin1String("O");
}

// The first right whose name matches, ignoring case, decides; later ones of the same name are not
// reached.
TFormMode NiveauAccesVavuv(const TUser* user, const QString& action) {
    if (!user) return fmReadOnly;
    for (const TUser::Droit& d : user->Droits()) {
        if (d.name.compare(action, Qt::CaseInsensitive) != 0) continue;
        if (d.niveau == 0) return fmReadOnly;
        if (d.niveau == 1) return fmReadWrite;
        return fmNone;
    }
    return fmReadOnly;
}

// Only the first letter of the state counts, in either case. The date is capped but never raised:
// for 2018, 10/03/2019 becomes 31/12/2018 with "C" and 28/02/2019 otherwise, while 20/12/2017
// comes back unchanged. The leap test is on the following year, where that February lies: 2019
// gives 29/02/2020.
QDate DateDeTravailVavuv(const QDate& today, int annee, const QString& etat) {
    const QDate fin = etat.trimmed().toUpper().startsWith(QLatin1Char('C'))
                          ? QDate(annee, 12, 31)
                          : QDate(annee + 1, 2, QDate::isLeapYear(annee + 1) ? 29 : 28);
    return today < fin ? today : fin;
}

}  // namespace qor::vavuv
