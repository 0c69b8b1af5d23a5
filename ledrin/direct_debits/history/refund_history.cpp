/*
 * Reads the refunds for the tree, the grid and the print. Each statement is put together around
 * the same FROM and WHERE text, so all of them share one definition of a refund and one access
 * test; a method adds its columns in front and its further conditions, grouping and order behind.
 * The tree and the summed grid rows keep to the launch year of the session, whereas the refunds of
 * a single date and the print do not.
 */
#include "ledrin/direct_debits/history/refund_history.h"

#include "framework/main_data_module.h"
#include "framework/user.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::history {

namespace {

// The refunds of adjustment due dates of the establishments the user may access.
const QString kRemboursements = QStringLiteral(
    "FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
    "JOIN DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = EP.ETABLISSEMENT_ID "
    "WHERE EP.AVANCE_AJUST = 'AJ' AND P.M_REMBOURSE > 0 AND EP.DATE_LANCEMENT IS NOT NULL AND (:u < 0 OR EXISTS (SELECT 1 "
    "FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u)) ");

}  // namespace

// `dm` is held by reference and must outlive this object; the context is copied, so a year changed
// later in the caller's own context is not seen here.
TdmVisuHistoRemboursements::TdmVisuHistoRemboursements(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// The result is flat: one element per establishment and settlement date, with the elements of an
// establishment side by side. Two due dates of one establishment with the same settlement date
// give a single element.
std::vector<TNoeudRembst> TdmVisuHistoRemboursements::ConstruireArbre() {
    std::vector<TNoeudRembst> r;
    try {
        dm_.LectureCoherente([&] {
            // The year is that of the launch, not of the settlement: a due date launched in
            // December 2023 and settled in January 2024 belongs to 2023. Without a user, `u` is
            // -1, which lifts the access test.
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT EP.ETABLISSEMENT_ID, EP.DATE_REGLEMENT, E.PATRONYME ") + kRemboursements +
                                           QStringLiteral("AND YEAR(EP.DATE_LANCEMENT) = :x GROUP BY EP.ETABLISSEMENT_ID, "
                                                          "EP.DATE_REGLEMENT, E.PATRONYME ORDER BY EP.ETABLISSEMENT_ID, "
                                                          "EP.DATE_REGLEMENT DESC"),
                                       {{QStringLiteral("u"), ctx_.user ? ctx_.user->UtilisateurId() : -1},
                                        {QStringLiteral("x"), ctx_.anneeExercice}});
            for (q->First(); !q->Eof(); q->Next())
                r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString().trimmed(),
                             q->Fields(1).AsDate()});
        });
    } catch (const std::exception& e) {
        // The failure is logged and passed on, so the caller gets the exception and not a partly
        // filled list.
        dm_.Log('I', QString::fromUtf8("LEDRIN : Erreur lors de la création de l'arbre des remboursements en attente : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuHistoRemboursements.ConstruireArbre"));
        throw;
    }
    return r;
}

// `reglement` only counts at level 2, and `etablissement` has no effect at level 0.
std::vector<LigneRemboursement> TdmVisuHistoRemboursements::RemplirGrille(const QString& etablissement, int niveau,
                                                                          const QDate& reglement, Currency& total) {
    std::vector<LigneRemboursement> r;
    // Reset before the query, so a total left from an earlier call does not remain when there are
    // no rows or the statement fails.
    total = Currency();
    const db::Value u(ctx_.user ? ctx_.user->UtilisateurId() : -1);
    std::unique_ptr<db::Query> q;
    if (niveau == 2) {
        // Refunds are not grouped here, so a debtor refunded twice on the date gives two rows.
        // COALESCE matters because CONCAT gives NULL as soon as one argument is NULL, and a
        // missing first name would then lose the number and name too.
        q = db::OpenStatement(dm_.MyConnection(),
                              QStringLiteral("SELECT EP.ETABLISSEMENT_ID, CONCAT(D.NUMERO, ' - ', D.NOM, ' ', COALESCE(D.PRENOM, '')), "
                                             "EP.DATE_REGLEMENT, P.M_REMBOURSE ") +
                                  kRemboursements +
                                  QStringLiteral("AND EP.ETABLISSEMENT_ID = :e AND EP.DATE_REGLEMENT = :d ORDER BY D.NOM, "
                                                 "D.PRENOM, D.NUMERO"),
                              {{QStringLiteral("u"), u}, {QStringLiteral("e"), etablissement}, {QStringLiteral("d"), reglement}});
    } else {
        // The empty second column keeps the positions of the other select, so one loop reads both.
        // Refunds of 10 and 15 on the same date come back as one row of 25.
        q = db::OpenStatement(dm_.MyConnection(),
                              QStringLiteral("SELECT EP.ETABLISSEMENT_ID, '', EP.DATE_REGLEMENT, SUM(P.M_REMBOURSE) ") +
                                  kRemboursements +
                                  QStringLiteral("AND YEAR(EP.DATE_LANCEMENT) = :x AND (:niveau = 0 OR EP.ETABLISSEMENT_ID = :e) "
                                                 "GROUP BY EP.ETABLISSEMENT_ID, EP.DATE_REGLEMENT ORDER BY EP.ETABLISSEMENT_ID, "
                                                 "EP.DATE_REGLEMENT DESC"),
                              {{QStringLiteral("u"), u},
                               {QStringLiteral("x"), ctx_.anneeExercice},
                               {QStringLiteral("niveau"), niveau},
                               {QStringLiteral("e"), etablissement}});
    }
    for (q->First(); !q->Eof(); q->Next()) {
        LigneRemboursement l{q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsDate(),
                             q->Fields(3).AsCurrency()};
        total += l.montant;
        r.push_back(l);
    }
    return r;
}

std::vector<LigneRemboursement> TdmVisuHistoRemboursements::Imprimer(const QString& etablissement, int niveau,
                                                                      const QDate& reglement) {
    // Level 1 takes each dated settlement of the establishment; another level must match `d`. An
    // invalid date is bound as null, which equals nothing in SQL, so outside level 1 it gives no
    // rows.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT EP.ETABLISSEMENT_ID, CONCAT(D.NUMERO, ' - ', D.NOM, ' ', COALESCE(D.PRENOM, '')), EP.DATE_REGLEMENT, "
                       "P.M_REMBOURSE ") +
            kRemboursements +
            QStringLiteral("AND EP.ETABLISSEMENT_ID = :e AND EP.DATE_REGLEMENT IS NOT NULL AND (:niveau = 1 OR EP.DATE_REGLEMENT = "
                           ":d) ORDER BY EP.ETABLISSEMENT_ID, EP.DATE_REGLEMENT DESC, D.NOM, D.PRENOM, D.NUMERO"),
        {{QStringLiteral("u"), db::Value(ctx_.user ? ctx_.user->UtilisateurId() : -1)},
         {QStringLiteral("e"), etablissement},
         {QStringLiteral("niveau"), niveau},
         {QStringLiteral("d"), reglement.isValid() ? db::Value(reglement) : db::Value()}});
    std::vector<LigneRemboursement> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsDate(),
                     q->Fields(3).AsCurrency()});
    return r;
}

}  // namespace qor::ledrin::direct_debits::history
