// The lists the change-of-year wizard shows and the user answers on: the cash-office authorisations
// by closing state, the receipt natures whose account the new year subdivides, and the subdivided
// link accounts of receivables.
#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// The authorisations of the general accounts' establishments with their holder, and the closing
// state of a cash office of the same number run on this base (null: none here).
std::vector<THabilVavuv> habilitations(db::Connection& ancienne, bool valideesCloturees,
                                       const std::function<bool(const QString&, std::int64_t)>& garder) {
    std::vector<THabilVavuv> r;
    // MAX folds the cash offices sharing the establishment and number into one state: 'O' wins
    // over 'N', and the subquery yields null when there is none. MySQL sorts nulls first, so
    // sorting on column 5 gives the authorisations without a local state, then the 'N' ones, then
    // the 'O' ones, each group by establishment and holder.
    auto q = db::OpenStatement(
        ancienne,
        QStringLiteral("SELECT H.HABILITATION_VAVUV_ID, H.ETABLISSEMENT_ID, R.NOM, H.NUMERO, "
                       "(SELECT MAX(G.CLOTUREE) FROM REGIES G WHERE G.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID AND "
                       "G.NUMERO = H.NUMERO) AS CLOTUREE FROM HABILITATIONS_REGIES H JOIN ETABLISSEMENTS E ON "
                       "E.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' JOIN REGISSEURS R ON "
                       "R.REGISSEUR_ID = H.REGISSEUR_ID WHERE H.VALIDATION_CLOTURE = :v ORDER BY 5, 2, 3"),
        {{QStringLiteral("v"), valideesCloturees ? QStringLiteral("O") : QStringLiteral("N")}});
    for (q->First(); !q->Eof(); q->Next()) {
        // The filter gets the establishment as read, before Droite, because AMemeImplantation
        // binds it as a key in its own query.
        if (!garder(q->Fields(1).AsString(), q->Fields(3).AsLargeInt())) continue;
        THabilVavuv h;
        h.Id = q->Fields(0).AsString();
        h.Etablissement = Droite(q->Fields(1).AsString());
        h.Regisseur = Droite(q->Fields(2).AsString());
        // Three outcomes: "Non" when the subquery gave null, "N" for a local cash office not
        // closed, "O" for whatever else is stored. The null test has to come first, since the last
        // branch takes everything that is not "N". HabilRegiesC tells the cases apart by text
        // length, so a new state must keep "Non" as the only one of three letters.
        h.Etat = q->Fields(4).IsNull() ? QStringLiteral("Non")
                 : Droite(q->Fields(4).AsString()) == QLatin1String("N") ? QStringLiteral("N")
                                                                       : QStringLiteral("O");
        r.push_back(h);
    }
    return r;
}

}  // namespace

// True when the previous year's base itself holds a cash office with this establishment and
// number. HabilRegiesB negates it to keep only the authorisations whose office is absent here.
bool TdmAssistBasculementLedrin::AMemeImplantation(const QString& etablissement, std::int64_t numero) {
    return db::Exists(ConnexionPour(QStringLiteral("qrMemeImplantationOLD")),
                      QStringLiteral("SELECT 1 FROM REGIES WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                      {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), static_cast<long long>(numero)}});
}

// Lists the authorisations that have a closing date, whether or not that closing has been
// validated; HabilRegiesB and HabilRegiesC instead select on the validation flag and ignore the
// date. The answer tells whether there is anything to show.
bool TdmAssistBasculementLedrin::HabilRegiesA(std::vector<THabilVavuv>& liste) {
    liste.clear();
    auto q = db::OpenStatement(
        ConnexionPour(QStringLiteral("qrHabilRegiesAOLD")),
        QStringLiteral("SELECT H.HABILITATION_VAVUV_ID, H.ETABLISSEMENT_ID, R.NOM, H.VALIDATION_CLOTURE FROM "
                       "HABILITATIONS_REGIES H JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = H.ETABLISSEMENT_ID AND "
                       "E.COMPTA_GENE = 'O' JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID WHERE H.DATE_CLOTURE IS "
                       "NOT NULL ORDER BY H.ETABLISSEMENT_ID, R.NOM"));
    for (q->First(); !q->Eof(); q->Next()) {
        THabilVavuv h;
        h.Id = q->Fields(0).AsString();
        h.Etablissement = Droite(q->Fields(1).AsString());
        h.Regisseur = Droite(q->Fields(2).AsString());
        // The flag is trimmed and upper-cased before the test, so " o" counts as "Oui"; an empty
        // or different value reads as "Non".
        h.Etat = q->Fields(3).AsString().trimmed().toUpper() == QLatin1String("O") ? QStringLiteral("Oui") : QStringLiteral("Non");
        liste.push_back(h);
    }
    return !liste.empty();
}

bool TdmAssistBasculementLedrin::HabilRegiesB(std::vector<THabilVavuv>& liste) {
    // A cash office run on this very base closes its own period: only those run elsewhere are asked.
    liste = habilitations(ConnexionPour(QStringLiteral("qrHabilRegiesOLD")), false,
                          [this](const QString& e, std::int64_t n) { return !AMemeImplantation(e, n); });
    return !liste.empty();
}

// Shows the authorisations whose closing is validated, without any filter on where the office is
// run, and regroups them by the state that habilitations worked out.
bool TdmAssistBasculementLedrin::HabilRegiesC(std::vector<THabilVavuv>& liste) {
    const std::vector<THabilVavuv> lues =
        habilitations(ConnexionPour(QStringLiteral("qrHabilRegiesOLD")), true, [](const QString&, std::int64_t) { return true; });
    // The user's answers first (in reverse order of reading), then the states this base knows.
    liste.clear();
    std::vector<THabilVavuv> autres;
    for (const THabilVavuv& h : lues) {
        // Inserting at the front reverses the reading order, while the others keep theirs. Rows
        // read as Non(1), Non(2), N(3), O(4) come out as 2, 1, 3, 4.
        if (h.Etat.size() == 3)
            liste.insert(liste.begin(), h);
        else
            autres.push_back(h);
    }
    liste.insert(liste.end(), autres.begin(), autres.end());
    return !lues.empty();
}

// Finds the receipt natures tied to a class 4 account that is not subdivided and whose reference
// account lacks the CREAG authorisation. Id carries the identifier of the receipt nature here, not
// that of the authorisation as in the other lists, so an answer must be written back to a
// different table.
bool TdmAssistBasculementLedrin::HabilRegiesD(std::vector<THabilVavuv>& liste) {
    auto q = db::OpenStatement(
        ConnexionPour(QStringLiteral("qrHabilRegiesDOLD")),
        QStringLiteral("SELECT N.NATURE_RECETTE_ID, H.ETABLISSEMENT_ID, R.NOM, C.NUMERO FROM NATURES_RECETTES N "
                       "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = N.HABILITATION_VAVUV_ID "
                       "JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
                       "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID "
                       "JOIN COMPTES_REFERENCES_PLAN P ON P.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE C.SUBDIVISION = 'N' AND C.CLASSE = '4' AND NOT EXISTS (SELECT 1 FROM AUTORISE_COMPTE A "
                       "WHERE A.COMPTE_REFERENCE_ID = P.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'CREAG') "
                       "ORDER BY H.ETABLISSEMENT_ID, R.NOM, N.NATURE_RECETTE_ID"));
    for (q->First(); !q->Eof(); q->Next()) {
        THabilVavuv h;
        h.Id = q->Fields(0).AsString();
        h.Etablissement = Droite(q->Fields(1).AsString());
        h.Regisseur = Droite(q->Fields(2).AsString());
        h.Compte = Droite(q->Fields(3).AsString());
        // The state is not read from the base: each nature starts at "Non", and is visible, until
        // it is answered.
        h.Etat = QStringLiteral("Non");
        h.Visible = true;
        liste.push_back(h);
    }
    return !liste.empty();
}

// Pairs each subdivided account used by an unarchived receivable version with the account that
// COMPTE_EX_ANT names for it. DISTINCT reduces three receivables of one establishment on the same
// account to a single row, and the inner join on X leaves out accounts that have no such
// counterpart.
bool TdmAssistBasculementLedrin::CreancesCptSubdivise(std::vector<TCptesSubdivises>& liste) {
    liste.clear();
    auto q = db::OpenStatement(
        ConnexionPour(QStringLiteral("qrCreancesCptSubdiviseOLD")),
        QStringLiteral("SELECT DISTINCT C.ETABLISSEMENT_ID, P.NUMERO, P.COMPTE_REFERENCE_ID, X.NUMERO, X.COMPTE_REFERENCE_ID "
                       "FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND "
                       "E.COMPTA_GENE = 'O' JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                       "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID AND G.SUBDIVISION = 'O' "
                       "JOIN COMPTES_REFERENCES_PLAN P ON P.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
                       "JOIN COMPTES_REFERENCES_PLAN X ON X.COMPTE_REFERENCE_ID = P.COMPTE_EX_ANT "
                       "ORDER BY C.ETABLISSEMENT_ID, P.NUMERO"));
    for (q->First(); !q->Eof(); q->Next()) {
        TCptesSubdivises s;
        s.Etablissement = Droite(q->Fields(0).AsString());
        s.CompteExEnCours = Droite(q->Fields(1).AsString());
        s.CompteExEnCoursId = q->Fields(2).AsLargeInt();
        s.CompteExAnt = Droite(q->Fields(3).AsString());
        s.CompteExAntId = q->Fields(4).AsLargeInt();
        liste.push_back(s);
    }
    return !liste.empty();
}

}  // namespace qor::torvane::rollover
