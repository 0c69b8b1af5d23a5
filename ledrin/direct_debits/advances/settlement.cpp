/*
 * Applies an establishment's remaining advances to unpaid receivables and posts the result as one
 * receipt. CalculerSolde reads the debtors and the receivables and leaves the sharing out to
 * run::AffecterAvances; it writes nothing, so it can also serve as a preview. Executer checks the
 * advance account, takes the flag, then repeats the calculation under lock in a transaction and
 * posts through run_. The flag is taken before the transaction opens and let go after it has
 * ended.
 */
#include "ledrin/direct_debits/advances/settlement.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::advances {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

QString messageFlag() {
    return L("Un traitement est en cours de réalisation pour l'établissement et ne vous permet pas d'exécuter cette "
             "transaction. Veuillez ré-essayer.");
}

}  // namespace

// run_ is built on the same data module as this class, the one on which Executer opens its
// transaction.
TdmAssistSoldeAvances::TdmAssistSoldeAvances(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx), run_(dm, ctx) {}

std::vector<run::EtablissementRun> TdmAssistSoldeAvances::OuvrirEtablissements() { return run_.OuvrirEtablissements(); }

SoldeAvances TdmAssistSoldeAvances::CalculerSolde(const QString& etablissement, bool verrou) {
    // Row locks last until the transaction ends, so `verrou` only protects the figures when the
    // caller has one open. The suffix goes after ORDER BY in both queries.
    const QString bloque = verrou ? QStringLiteral(" FOR UPDATE") : QString();
    std::vector<run::DebiteurAjustement> debiteurs;
    // Only a remainder above zero is read: 15 + 100 - 60 - 0 leaves 55 and qualifies, 100 - 100
    // does not.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT D.DEBITEUR_ID, D.AVANCES_EX_ANT, D.VERSE, D.UTILISE, D.DEGAGE FROM DEBITEURS D "
                                              "WHERE D.ETABLISSEMENT_ID = :e AND D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE "
                                              "> 0 ORDER BY D.NOM, D.PRENOM, D.NUMERO") +
                                   bloque,
                               {{QStringLiteral("e"), etablissement}});
    for (q->First(); !q->Eof(); q->Next()) {
        run::DebiteurAjustement d;
        d.ligne.debiteurId = q->Fields(0).AsLargeInt();
        d.avancesExAnt = q->Fields(1).AsCurrency();
        d.verse = q->Fields(2).AsCurrency();
        d.utilise = q->Fields(3).AsCurrency();
        d.degage = q->Fields(4).AsCurrency();
        debiteurs.push_back(d);
    }
    // The unpaid school fees of each debtor's pupils, in the debtors' order then by date.
    std::vector<run::CreanceAjustement> creances;
    // Repeats the condition on the remaining advance, so no receivable comes back for a debtor the
    // first query left out. Only the debtor is tied to `:e`: the receivable follows the pupil's
    // establishment. The version must be neither archived nor cancelled, and a debtor's
    // DEBUT_PRELEV, when set, leaves out older receivables.
    auto c = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT C.CREANCE_ID, D.DEBITEUR_ID, V.MONTANT_TOTAL, C.MONTANT_REALISE FROM DEBITEURS D JOIN ELEVES EL ON "
                       "EL.DEBITEUR_ID = D.DEBITEUR_ID JOIN CREANCES C ON C.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID AND "
                       "C.NUMERO_ELEVE = EL.NUMERO JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                       "AND V.ANNULEE = 'N' JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID JOIN FONCTION_COMPTE F ON "
                       "F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO' JOIN ETABLISSEMENTS E ON "
                       "E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' WHERE D.ETABLISSEMENT_ID = :e AND "
                       "D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE > 0 AND C.ORIGINE = '1' AND C.EN_ATTENTE = 'N' AND "
                       "C.MONTANT_REALISE < V.MONTANT_TOTAL AND (D.DEBUT_PRELEV IS NULL OR C.DATE_CREANCE >= D.DEBUT_PRELEV) "
                       "ORDER BY D.NOM, D.PRENOM, D.NUMERO, C.DATE_CREANCE, C.CREANCE_ID") +
            bloque,
        {{QStringLiteral("e"), etablissement}});
    // Filled by position, so the order of the SELECT's columns must not change alone.
    for (c->First(); !c->Eof(); c->Next())
        creances.push_back({c->Fields(0).AsLargeInt(), c->Fields(1).AsLargeInt(), c->Fields(2).AsCurrency(),
                            c->Fields(3).AsCurrency()});
    // Both lists come in the same order of debtors, with the receivables by date, which is what
    // serves the oldest first: an advance of 100 against 60 then 70 gives 60 and 40.
    const run::ResultatAjustement r = run::AffecterAvances(debiteurs, creances, Currency());
    SoldeAvances s;
    s.creances = r.affectations;
    s.debiteurs = r.utilise;
    s.total = r.totalAffecte;
    return s;
}

ResultatSolde TdmAssistSoldeAvances::Executer(const QString& etablissement, const std::function<void()>& avantValidation) {
    ResultatSolde r;
    const run::TEtabAPrelever etab = run_.OuvrirEtabAPrelever(etablissement);
    // Tested before the flag is taken, so this way out has nothing to release.
    if (etab.compteAvance <= 0) {
        r.resultat = L("Solde des avances impossible");
        r.detail = L("Le compte d'avances de l'établissement n'est pas renseigné dans ses paramètres de prélèvement : "
                     "aucune avance n'a été soldée.");
        return r;
    }
    // Said as it is: nothing was settled while another holds the flag.
    if (dm_.ExisteFlag(etablissement, QStringLiteral("E")) || !run_.PoserFlag(etablissement)) {
        // If the flag already exists, PoserFlag is not even tried; either way there is none of
        // ours to release, and `effectue` stays false.
        r.resultat = messageFlag();
        r.detail = L("Le solde des avances n'a pas été effectué : aucun encaissement pour ordre n'a été généré.");
        return r;
    }
    try {
        {
            // The inner block ends the guard before LibererFlag, so nobody else gets the flag
            // while the transaction is still open. With nothing to apply, the block is left
            // without a commit.
            TransactionGuard trans(dm_);
            // Calculated again here instead of trusting a preview, whose figures may have changed
            // since.
            const SoldeAvances s = CalculerSolde(etablissement, true);
            if (!s.Vide()) {
                for (const auto& [debiteur, montant] : s.debiteurs) run_.MajUtiliseDeb(debiteur, montant);
                if (s.total > Currency())
                    r.numero = run_.CreEncOrdre(etab, 0, s.total,
                                                QStringLiteral("SOLDE DES AVANCES DU ") +
                                                    ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")),
                                                s.creances);
                // An exception thrown here skips the commit and goes through the handler below.
                if (avantValidation) avantValidation();
                trans.Commit();
            }
        }
        run_.LibererFlag(etablissement);
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : Erreur lors du traitement du solde des avances des avances : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TfrmAssistSoldeAvances.Executer"));
        // A failure to release is swallowed so that it cannot replace the first error, which the
        // final `throw` passes on to the caller.
        try {
            run_.LibererFlag(etablissement);
        } catch (...) {
            // The flag of a connection that ends is taken back by the next one who asks.
        }
        throw;
    }
    // Also reached when nothing could be applied: the number is then 0 and the detail says so.
    r.effectue = true;
    r.resultat = L("Solde des avances correctement terminé");
    r.detail = r.numero > 0 ? L("L'encaissement pour ordre n° ") + QString::number(r.numero) + L(" a été généré.")
                            : L("Aucune avance ne peut-être attribuée à une créance pour cet établissement : pas "
                                "d'encaissement pour ordre généré");
    return r;
}

}  // namespace qor::ledrin::direct_debits::advances
