/*
 * Reads, for one establishment, the figures that account for its direct debit advances: five
 * totals, and for each total the list of rows behind it. SelectEtablissement gives the
 * establishments the session's user may choose from, and the identifier of one of them feeds
 * Calculer. Calculer fills one Justification inside a single LectureCoherente call, totals first,
 * then lists. Shared FROM/WHERE fragments keep a total and its list on the same rows, so a filter
 * changed in a fragment reaches both. Statements run through protege, which turns a database
 * failure into an EQorError with French text.
 */
#include "ledrin/direct_debits/advances/justification.h"

#include <string_view>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/user.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::advances {

namespace {

// A NULL column becomes an empty string and other values lose their surrounding blanks, so callers
// can't tell NULL from blank.
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
// NULL gives a default Currency, so an amount never has to be tested for NULL by the caller.
Currency montant(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? Currency() : f.AsCurrency();
}
// NULL gives an invalid QDate; test with isValid() before formatting or comparing.
QDate date(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QDate() : f.AsDate();
}

// The year's advance collections of the establishment not rejected.
const QString kPrelevements = QStringLiteral(
    "FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID JOIN "
    "DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID LEFT JOIN REJETS_PRELEVEMENTS R ON R.PRELEVEMENT_ID = P.PRELEVEMENT_ID "
    "WHERE EP.ETABLISSEMENT_ID = :e AND EP.AVANCE_AJUST = 'AV' AND YEAR(EP.DATE_LANCEMENT) = :x AND P.M_PRELEVE > 0 AND "
    "R.AVANT_APRES_DDR IS NULL");
// Counterpart of the fragment above for 'AJ' due dates: same year and establishment parameters,
// but it tests M_REMBOURSE and does not look at rejections.
const QString kRemboursements = QStringLiteral(
    "FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID JOIN "
    "DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID WHERE EP.ETABLISSEMENT_ID = :e AND EP.AVANCE_AJUST = 'AJ' AND "
    "YEAR(EP.DATE_LANCEMENT) = :x AND P.M_REMBOURSE > 0");
// The receipt lines of school fees settled from an advance of the establishment: of its due dates'
// "pour ordre" receipts or on its receivables, each line once.
const QString kEncaissements = QStringLiteral(
    "FROM LIGNES_ENCAISSEMENTS LE JOIN TROP_PERCUS TP ON TP.TROP_PERCU_ID = LE.TROP_PERCU_ID JOIN CREANCES C ON "
    "C.CREANCE_ID = LE.CREANCE_ID JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND "
    "V.ANNULEE = 'N' JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = "
    "G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO' LEFT JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = "
    "TP.ECHEANCE_PRELEVEMENT_ID WHERE C.EN_ATTENTE = 'N' AND C.ORIGINE = '1' AND (EP.ETABLISSEMENT_ID = :e OR "
    "C.ETABLISSEMENT_ID = :e)");
// Balance of one debtor, e.g. 100 brought forward + 300 paid - 250 used - 50 released = 100. The
// text has no parentheses: it works inside SUM(...) and before a comparison because + and - bind
// tighter than >, but a multiplication or a preceding minus would need them. The table alias must
// be D. If one of the four columns is NULL the result is NULL, and a > test then drops the debtor.
const QString kSolde = QStringLiteral("D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE");

// A read that fails is logged with the server's words; the caller gets the failure in the program's.
template <typename F>
auto protege(TdmMain& dm, const char* echec, const char* operation, F&& f) {
    try {
        // The return also compiles when f returns nothing, which the list reader relies on.
        return f();
    } catch (const EQorError&) {
        // An EQorError already carries the program's own text, so it passes unchanged and unlogged
        // here. This handler has to stay ahead of the std::exception one to keep that text from
        // being replaced.
        throw;
    } catch (const std::exception& e) {
        dm.Log('W', QString::fromUtf8(echec) + QStringLiteral("\r") + QString::fromUtf8(e.what()),
               QStringLiteral("TdmAssistJustification.") + QString::fromLatin1(operation));
        throw EQorError(QString::fromUtf8(echec));
    }
}

const char* const kEchecTotaux = "LEDRIN : Echec à la lecture des Totaux.";
const char* const kEchecListes = "LEDRIN : Echec à la lecture des Listes.";

}  // namespace

TdmAssistJustification::TdmAssistJustification(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// An establishment is offered when it has general accounting and an advance account (the inner
// join drops it otherwise), and either collects by direct debit or, with PRELEVEMENT at 'N', still
// has at least one debtor.
std::vector<EtablissementJustification> TdmAssistJustification::SelectEtablissement() {
    return protege(dm_, "LEDRIN : Echec à la lecture des établissements.", "SelectEtablissement", [&] {
        // The parameter u is the user's identifier, or -1 when the session has no user. With -1
        // the test :u < 0 is true and the ACCEDE restriction does not apply; with 12, only
        // establishments linked to user 12 in ACCEDE remain.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, E.PATRONYME, G.NUMERO, G.LIBELLE FROM ETABLISSEMENTS E JOIN COMPTES_CG "
                           "G ON G.COMPTE_CG_ID = E.COMPTE_AVANCE WHERE E.COMPTA_GENE = 'O' AND (UPPER(E.PRELEVEMENT) = 'O' OR "
                           "(E.PRELEVEMENT = 'N' AND EXISTS (SELECT 1 FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = "
                           "E.ETABLISSEMENT_ID))) AND (:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = "
                           "E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u)) ORDER BY E.ETABLISSEMENT_ID"),
            {{QStringLiteral("u"), ctx_.user ? ctx_.user->UtilisateurId() : -1}});
        std::vector<EtablissementJustification> r;
        // The braces fill EtablissementJustification by position, so these four values must follow
        // the order of its members; the last two describe the advance account, not the
        // establishment.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({texte(*q, "ETABLISSEMENT_ID"), texte(*q, "PATRONYME"), texte(*q, "NUMERO"), texte(*q, "LIBELLE")});
        return r;
    });
}

// Totals and lists are computed by separate SQL statements and are not compared with each other
// here. A failed read throws, so no partly filled result is returned.
Justification TdmAssistJustification::Calculer(const QString& etablissement) {
    Justification j;
    // Two parameter sets: e for the statements that don't filter on a year, ex for those on
    // PRELEVEMENTS, whose fragments also use :x. A fragment that gains or loses :x needs its
    // callers switched to the matching set.
    const db::NamedValues e{{QStringLiteral("e"), etablissement}};
    const db::NamedValues ex{{QStringLiteral("e"), etablissement}, {QStringLiteral("x"), ctx_.anneeExercice}};
    // One reader serves the five lists although their columns differ: each optional column is
    // probed with FindField, and a member whose column is absent keeps its default. Adding a
    // column to a query therefore takes effect only if its alias matches a name tested here. Rows
    // are appended in the query's order.
    auto lire = [&](const char* operation, const QString& sql, const db::NamedValues& v, std::vector<LigneJustification>& liste) {
        // The direct debits' list has its own failure text.
        const char* echec = std::string_view(operation) == "ListePrelevement" ? "LEDRIN : Echec à la lecture des listes." : kEchecListes;
        protege(dm_, echec, operation, [&] {
            auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
            for (q->First(); !q->Eof(); q->Next()) {
                LigneJustification l;
                if (q->FindField(QStringLiteral("DATE_REGLEMENT"))) l.date = date(*q, "DATE_REGLEMENT");
                // Both date columns feed the same member; DATE_SAISIE would win if a query
                // selected the two.
                if (q->FindField(QStringLiteral("DATE_SAISIE"))) l.date = date(*q, "DATE_SAISIE");
                l.validation = q->FindField(QStringLiteral("DATE_VALIDATION")) ? date(*q, "DATE_VALIDATION") : QDate();
                if (q->FindField(QStringLiteral("NUMERO"))) l.numero = texte(*q, "NUMERO");
                if (q->FindField(QStringLiteral("NOM"))) l.nom = texte(*q, "NOM");
                if (q->FindField(QStringLiteral("PRENOM"))) l.prenom = texte(*q, "PRENOM");
                if (q->FindField(QStringLiteral("REFERENCE"))) l.reference = texte(*q, "REFERENCE");
                if (q->FindField(QStringLiteral("NUMCREANCE"))) l.creance = texte(*q, "NUMCREANCE");
                if (q->FindField(QStringLiteral("ENCAISSEMENT"))) l.encaissement = static_cast<int>(q->FieldByName(QStringLiteral("ENCAISSEMENT")).AsInteger());
                if (q->FindField(QStringLiteral("MONTANT_ECHEANCIER"))) l.echeancier = montant(*q, "MONTANT_ECHEANCIER");
                if (q->FindField(QStringLiteral("OK_POUR_PRELEVER"))) l.okPourPrelever = texte(*q, "OK_POUR_PRELEVER");
                // The one column read without a probe: every list query has to expose its amount
                // under the alias MONTANT.
                l.montant = montant(*q, "MONTANT");
                liste.push_back(l);
            }
        });
    };
    // The sums passed here are wrapped in COALESCE(..., 0), so an establishment with no matching
    // row gives 0 rather than NULL.
    auto somme = [&](const char* operation, const QString& sql, const db::NamedValues& v) {
        return protege(dm_, kEchecTotaux, operation, [&] { return db::ScalarCurrency(dm_.MyConnection(), sql, v); });
    };
    // Ten statements read the same tables one after another; keep them all inside this one call,
    // since a total and its list are meant to describe the same state of the data.
    dm_.LectureCoherente([&] {
        j.soldeExAnt = somme("CalculSoldeExAnt",
                             QStringLiteral("SELECT COALESCE(SUM(AVANCES_EX_ANT), 0) FROM DEBITEURS WHERE ETABLISSEMENT_ID = :e"), e);
        // The LEFT JOIN on rejections with its IS NULL test keeps collections that have no
        // rejection row, and also those whose rejection has no AVANT_APRES_DDR.
        j.prelevement = somme("CalculPrelevement", QStringLiteral("SELECT COALESCE(SUM(P.M_PRELEVE), 0) ") + kPrelevements, ex);
        j.remboursement =
            somme("CalculRemboursement", QStringLiteral("SELECT COALESCE(SUM(P.M_REMBOURSE), 0) ") + kRemboursements, ex);
        // The joins can return a receipt line several times, so duplicates are removed before
        // summing. The line's identifier must stay in the DISTINCT: two lines of 50, each returned
        // twice, give 100, whereas DISTINCT on the amount alone would give 50 and no DISTINCT 200.
        j.encaissement = somme("CalculEncaissement",
                               QStringLiteral("SELECT COALESCE(SUM(LE.MONTANT), 0) FROM (SELECT DISTINCT LE.LIGNE_ENCAISSEMENT_ID, "
                                              "LE.MONTANT ") +
                                   kEncaissements + QStringLiteral(") LE"),
                               e);
        // Only positive balances are added, so a debtor at -30 does not reduce another's 100: the
        // total is 100, not 70.
        j.totav = somme("CalculAvance",
                        QStringLiteral("SELECT COALESCE(SUM(") + kSolde +
                            QStringLiteral("), 0) FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = :e AND ") + kSolde +
                            QStringLiteral(" > 0"),
                        e);
        // Negative amounts are listed too, as they count in the total; leaving out zeros does not
        // change the sum.
        lire("ListeSoldeExAnt",
             QStringLiteral("SELECT NUMERO, NOM, PRENOM, AVANCES_EX_ANT AS MONTANT FROM DEBITEURS WHERE ETABLISSEMENT_ID = :e AND "
                            "AVANCES_EX_ANT <> 0 ORDER BY NOM, PRENOM, NUMERO"),
             e, j.listeSoldeExAnt);
        lire("ListePrelevement",
             QStringLiteral("SELECT EP.DATE_REGLEMENT, D.NUMERO, D.NOM, D.PRENOM, P.M_PRELEVE AS MONTANT ") + kPrelevements +
                 QStringLiteral(" ORDER BY EP.DATE_REGLEMENT, D.NOM, D.PRENOM"),
             ex, j.listePrelevement);
        // LIGNE_ENCAISSEMENT_ID is selected but not read by lire: it keeps two distinct lines with
        // the same reference, receivable and amount from merging under DISTINCT. TP.NUMERO is
        // aliased ENCAISSEMENT, so it goes to that member and numero stays at its default.
        lire("ListeEncaissement",
             QStringLiteral("SELECT DISTINCT TP.DATE_SAISIE, LE.REFERENCE, C.NUMERO AS NUMCREANCE, LE.MONTANT AS MONTANT, TP.NUMERO "
                            "AS ENCAISSEMENT, TP.DATE_VALIDATION, LE.LIGNE_ENCAISSEMENT_ID ") +
                 kEncaissements + QStringLiteral(" ORDER BY ENCAISSEMENT, LE.REFERENCE, NUMCREANCE"),
             e, j.listeEncaissement);
        lire("ListeRemboursement",
             QStringLiteral("SELECT EP.DATE_REGLEMENT, D.NUMERO, D.NOM, D.PRENOM, P.M_REMBOURSE AS MONTANT ") + kRemboursements +
                 QStringLiteral(" ORDER BY EP.DATE_REGLEMENT, D.NOM, D.PRENOM"),
             ex, j.listeRemboursement);
        // The threshold here is 0.009, so a balance of 0.01 is listed and one of 0.005 is not,
        // while the total above tests > 0.
        lire("ListeAvance",
             QStringLiteral("SELECT D.NUMERO, D.NOM, D.PRENOM, D.MONTANT_ECHEANCIER, D.OK_POUR_PRELEVER, ") + kSolde +
                 QStringLiteral(" AS MONTANT FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = :e AND ") + kSolde +
                 QStringLiteral(" > 0.009 ORDER BY D.NOM, D.PRENOM, D.NUMERO"),
             e, j.listeAvance);
    });
    return j;
}

}  // namespace qor::ledrin::direct_debits::advances
