/*
 * Carries out a prepared direct-debit plan and returns the result in a ResultatExecution. The
 * lines are first totalled and, for a SEPA run, checked outside the transaction. One transaction
 * then launches or re-checks the due date, posts the accounting rows and registers the files,
 * whose contents wait in a WholeFileSet. The database commit comes before the file commit, so a
 * failure between the two leaves a posted run whose files a resumed run can produce again. The
 * posting helpers open no transaction of their own and count on the one held by
 * ExecuterPrelevement.
 */
#include "ledrin/direct_debits/sepa/run_execution.h"

#include <QDir>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/direct_debits/sepa/pain008.h"
#include "platform/db/db_error.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file_set.h"

#include <unordered_map>

namespace qor::ledrin::direct_debits::sepa {

using namespace qor::ledrin::direct_debits::run;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }

// The day's next file counter, under the installation's lock (the unique key on the day and counter
// refuses a duplicate in any case).
int prochainCompteur(TdmMain& dm, const QDate& jour) {
    // This row lock makes concurrent runs take turns. It lasts until the transaction ends, so the
    // caller must insert the file's row in the same transaction for the number to stay its own.
    db::Run(dm.MyConnection(), QStringLiteral("SELECT CONSTANTES_ID FROM CONSTANTES FOR UPDATE"));
    // A day without files gives 0 through COALESCE, hence counter 1; with counters 1 and 2 already
    // stored the result is 3.
    return static_cast<int>(db::ScalarInteger(dm.MyConnection(),
                                              QStringLiteral("SELECT COALESCE(MAX(INC_JOUR), 0) FROM FICHIERS_PRELEVEMENTS "
                                                             "WHERE DATE_FICHIER = :j FOR UPDATE"),
                                              {{QStringLiteral("j"), jour}})) + 1;
}

// The lines' mandates all carry a signature date (a first collection under a migrated mandate gets
// the settlement date from the run itself). The mandates are read in one statement, the lines then
// held to them in list order.
void controlerSignatures(TdmMain& dm, const std::vector<TLigneDebiteur>& lignes) {
    // Lines whose amount rounds to zero at two decimals, such as 0.004, are left out, and so are
    // sequences other than F, R and M. The same test picks the ids to read and the lines to judge,
    // so the two passes stay in step.
    const auto aControler = [](const TLigneDebiteur& l) {
        return l.aPrelever.rounded(2) != Currency() &&
               (l.sequence == QLatin1Char('F') || l.sequence == QLatin1Char('R') || l.sequence == QLatin1Char('M'));
    };
    // The defaults describe an unsigned mandate of unknown origin.
    struct Mandat {
        bool signe = false;
        QString origine;
    };
    // Each id goes in as a one-element row, which is why the query reads it with the path '$[0]'.
    // Ids are not deduplicated here.
    db::JsonRows cles;
    for (const TLigneDebiteur& l : lignes)
        if (aControler(l)) cles.Add({I(l.mandatFichierId)});
    // With nothing to check, no query is sent.
    if (cles.Empty()) return;
    std::unordered_map<std::int64_t, Mandat> mandats;
    // STRAIGHT_JOIN makes the server start from the short id list and look each mandate up,
    // instead of starting from the mandates table.
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT STRAIGHT_JOIN M.MANDAT_SEPA_ID, M.SIGNATURE, M.ORIGINE FROM JSON_TABLE(:ids, "
                                              "'$[*]' COLUMNS (ID BIGINT PATH '$[0]')) J JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                                              "J.ID"),
                               {{QStringLiteral("ids"), cles.Text()}});
    // A mandate shared by several lines comes back several times; try_emplace keeps the first copy
    // and ignores the rest. Only the presence of a signature date is kept, not the date.
    for (q->First(); !q->Eof(); q->Next())
        mandats.try_emplace(q->Fields(0).AsLargeInt(),
                            Mandat{!q->Fields(1).IsNull(), q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString()});
    // Going through the lines rather than the map makes the error name the first faulty debtor in
    // list order, whatever order the query returned.
    for (const TLigneDebiteur& l : lignes) {
        if (!aControler(l)) continue;
        const auto m = mandats.find(l.mandatFichierId);
        const bool trouve = m != mandats.end();
        // The exemption needs both marks: sequence M on the line and origin M on the mandate. A
        // line in sequence M whose mandate has another origin still needs a signature date, and a
        // mandate that was not found is refused in each case.
        const bool migre = l.sequence == QLatin1Char('M') && trouve && m->second.origine == QLatin1String("M");
        if (!migre && (!trouve || !m->second.signe))
            throw EQorError(L("Le mandat du débiteur %1 - %2 %3 n'a pas de date de signature : le prélèvement ne peut être "
                              "effectué.").arg(l.numero, l.nom, l.prenom));
    }
}

// The used amounts are updated even when nothing was allocated; the order is created only for a
// positive total.
void posterAffectations(TdmAssistPrelevement& dm, const PlanPrelevement& p) {
    dm.MajUtilisesDebiteurs(p.utilise);
    if (p.totalAffecte > Currency())
        dm.CreEncOrdre(p.etab, p.echeanceId, p.totalAffecte,
                       QStringLiteral("PRELEVEMENT ECH. DU ") + p.echeance.toString(QStringLiteral("dd/MM/yyyy")), p.affectations);
}

// Writes a collection row and a payment for each debtor to refund, then one ledger entry for them
// all: refunds of 12.50 and 7.50 give two of each and a single entry of 20.00. Outside SEPA the
// mandate is -1 and the settlement date null.
void posterRemboursements(TdmAssistPrelevement& dm, const PlanPrelevement& p) {
    Currency total;
    for (const TLigneDebiteur& l : p.nonPreleves) {
        if (l.aRembourser <= Currency()) continue;
        dm.MajRembourseDebiteur(l.debiteurId, l.aRembourser);
        dm.InserePrelevement(l.debiteurId, p.echeanceId, p.sepa ? l.mandatId : -1, l.calcule, Currency(), l.aRembourser,
                             QChar(), p.sepa ? p.reglement : QDate(), QString(), QString(), QString());
        dm.InsertPaiement(l, p.etab);
        total += l.aRembourser;
    }
    if (total > Currency())
        dm.GenereEcriture(p.etab.code, p.etab.compteAvance, p.etab.compteRemboursement, total,
                          QStringLiteral("REMB. PREL. ECH. DU ") + p.echeance.toString(QStringLiteral("dd/MM/yyyy")));
}

// Records the collections, then posts their total in one of two ways: an adjustment goes through a
// receipt detailed by receivable, another run through ledger entries. The total is the caller's
// sum of rounded lines, not recomputed here.
void posterPrelevements(TdmAssistPrelevement& dm, PlanPrelevement& p, Currency total) {
    const bool ajustement = p.type == TypeRun::Ajustement;
    const QString reference = QStringLiteral("PRELEVEMENT ECH. DU ") + p.echeance.toString(QStringLiteral("dd/MM/yyyy"));
    std::vector<TCreancesAPrelever> lignesRecu;
    std::vector<NouveauPrelevement> prelevements;
    // The receivables of each debtor in their order (oldest first), found once for every line.
    std::unordered_map<std::int64_t, std::vector<const TCreancesAPrelever*>> creances;
    // The map holds pointers into the plan's vector, so that vector must not grow or be reordered
    // while they are in use.
    if (ajustement)
        for (const auto& c : p.creancesAPrelever) creances[c.debiteurId].push_back(&c);
    for (const TLigneDebiteur& l : p.aPrelever) {
        if (l.aPrelever != Currency()) {
            // A SEPA row carries the mandate and sequence, the others the holder, bank details and
            // domiciliation; the unused side is filled with -1 or empty values.
            prelevements.push_back({l.debiteurId, p.sepa ? l.mandatId : -1, l.calcule, l.aPrelever,
                                    p.sepa ? l.sequence : QChar(), p.sepa ? QString() : l.titulaire,
                                    p.sepa ? QString() : l.rib, p.sepa ? QString() : l.domiciliation});
            if (ajustement && l.aPrelever > Currency()) {
                // The amount spread over the debtor's receivables, oldest first.
                Currency reste = l.aPrelever;
                const auto siennes = creances.find(l.debiteurId);
                // A debtor without receivables keeps the collection row added above but brings no
                // line to the receipt.
                if (siennes == creances.end()) continue;
                // With 100 to spread over receivables of 60, 30 and 50, the lines are 60, 30 and
                // 10. The remainder goes 100, 40, 10, then -40, because the full receivable is
                // subtracted; the test on zero or less therefore ends the loop.
                for (const TCreancesAPrelever* c : siennes->second) {
                    if (reste <= Currency()) break;
                    lignesRecu.push_back({c->debiteurId, c->creanceId, std::min(c->montant, reste)});
                    reste -= c->montant;
                }
            }
        }
    }
    dm.EnregistrePrelevements(p.echeanceId, ajustement, p.sepa ? p.reglement : QDate(), prelevements);
    if (ajustement) {
        // The receipt's lines count in their receivables' realised amounts (the receipts' writer).
        dm.CreEncaissement(p.etab, p.echeanceId, total, reference, lignesRecu);
        return;
    }
    // When another establishment remits the collection, the total passes through two sets of
    // books: the remitter's, between its collection and liaison accounts, then the establishment's
    // own, between the TRSRV account and the advance account. Otherwise one entry joins the
    // collection and advance accounts directly.
    if (!p.etab.remettantCode.isEmpty() && p.etab.remettantCode != p.etab.code) {
        dm.GenereEcriture(p.etab.remettantCode, p.etab.comptePrelevement, p.etab.compteLiaison, total, reference);
        dm.GenereEcriture(p.etab.code, dm.GetCompteIdFonction(QStringLiteral("TRSRV"), p.etab.code), p.etab.compteAvance, total,
                          reference);
    } else {
        dm.GenereEcriture(p.etab.code, p.etab.comptePrelevement, p.etab.compteAvance, total, reference);
    }
}

// Turns a failure into the text shown to the user. Conflicts, duplicate keys and lock timeouts
// share one message, an EQorError shows its own text, and anything else gets a general message
// while the caller logs the detail.
QString messageEchec(const std::exception& e) {
    if (dynamic_cast<const EConcurrence*>(&e) || dynamic_cast<const db::DbDuplicateKey*>(&e) ||
        dynamic_cast<const db::DbLockTimeout*>(&e))
        return L("Les informations que vous manipulez ont été modifiées par un autre utilisateur.");
    if (dynamic_cast<const EQorError*>(&e)) return QString::fromUtf8(e.what());
    return L("Execution du prélèvement impossible. Consultez le journal de l'application pour en savoir plus. ");
}

}  // namespace

// The plan is taken by value, so changes made to its lines here do not reach the caller.
// Exceptions derived from std::exception are turned into a result, which the caller must examine.
ResultatExecution ExecuterPrelevement(TdmAssistPrelevement& dm, PlanPrelevement p, const QDateTime& creation,
                                      const std::function<void()>& avantValidation) {
    ResultatExecution r;
    TdmMain& main = dm.Main();
    try {
        Currency total;
        // Each line is rounded before it is added, so the total matches the cents of the single
        // lines: two lines of 10.004 give 20.00, where rounding their sum would give 20.01.
        for (const TLigneDebiteur& l : p.aPrelever) total += l.aPrelever.rounded(2);
        if (p.sepa && total != Currency()) {
            // A line the file could not carry would be posted collected and never presented: every
            // line to collect is held to the bank's rules before anything is written.
            for (const TLigneDebiteur& l : p.aPrelever)
                if (l.aPrelever != Currency()) TdmPrelevementXML::ControlerLigne(l);
            controlerSignatures(main, p.aPrelever);
        }

        // Both are declared outside the transaction's block because they are used after it closes.
        file::WholeFileSet fichiers;
        QStringList noms;
        {
            TransactionGuard trans(main);
            // A resumed run already has its rows, so the due date is not launched a second time.
            if (p.type != TypeRun::Reprise) {
                dm.EcheanceLancee(p.echeanceId, p.etab.creancier, p.sepa);
                dm.MajICSUtilise(p.etab.compteDepotId);
            } else {
                // The files of a resumed run would present a collection already rejected: the run's rows
                // are read under lock (a reject entered meanwhile is waited for) and one reject refuses it.
                db::OpenStatement(main.MyConnection(),
                                  QStringLiteral("SELECT PRELEVEMENT_ID FROM PRELEVEMENTS WHERE ECHEANCE_PRELEVEMENT_ID = :e FOR UPDATE"),
                                  {{QStringLiteral("e"), I(p.echeanceId)}});
                // A locking read sees the latest committed rows instead of an older snapshot, so a
                // reject committed while the previous query waited is found.
                if (db::Exists(main.MyConnection(),
                               QStringLiteral("SELECT 1 FROM PRELEVEMENTS WHERE ECHEANCE_PRELEVEMENT_ID = :e AND REJET = 'O' "
                                              "LOCK IN SHARE MODE"),
                               {{QStringLiteral("e"), I(p.echeanceId)}}))
                    throw EQorError(L("Un prélèvement de cette échéance a été rejeté : sa reprise n'est plus possible."));
            }
            // Placed before the test on the total: an adjustment may have advances or refunds to
            // post with nothing to collect.
            if (p.type == TypeRun::Ajustement) {
                posterAffectations(dm, p);
                posterRemboursements(dm, p);
            }
            if (total != Currency()) {
                // A resumed run skips the posting and goes straight to its files.
                if (p.type != TypeRun::Reprise) posterPrelevements(dm, p, total);
                if (p.sepa) {
                    Sequences sequences;
                    sequences.MajLignes(p.aPrelever);
                    sequences.Nettoyer();
                    TdmPrelevementXML xml(main, dm.Session());
                    QString dossier = p.dossier;
                    if (!dossier.endsWith(QLatin1Char('/')) && !dossier.endsWith(QLatin1Char('\\'))) dossier += QLatin1Char('/');
                    // F comes before R, each with its own file. A sequence that is absent or has
                    // no positive total draws no counter.
                    for (const QChar code : {QLatin1Char('F'), QLatin1Char('R')}) {
                        const TSequence* s = sequences.Trouver(code);
                        if (!s || s->Total() <= Currency()) continue;
                        // Drawn inside the loop, after the previous file's row was inserted: if
                        // the day stands at 4, the first file takes 5 and the second 6.
                        const int compteur = prochainCompteur(main, creation.date());
                        // A second file of the day under the same name takes its counter in its name.
                        QString nom = TdmPrelevementXML::NomFichier(s->Libelle(), p.etab.remettantCode, creation.date());
                        // Both places are searched, since a registered file may no longer be in
                        // the folder and a file in the folder may not be registered.
                        const bool pris = QFile::exists(dossier + nom) ||
                                          db::Exists(main.MyConnection(),
                                                     QStringLiteral("SELECT 1 FROM FICHIERS_PRELEVEMENTS WHERE DATE_FICHIER = :j "
                                                                    "AND NOM_FICHIER = :n"),
                                                     {{QStringLiteral("j"), creation.date()}, {QStringLiteral("n"), nom}});
                        if (pris) nom = TdmPrelevementXML::NomFichier(s->Libelle(), p.etab.remettantCode, creation.date(), compteur);
                        // The document receives the counter even when the file name does without
                        // it.
                        const QByteArray document = xml.DocumentXML(*s, p.etab, p.reglement, p.echeance, creation, compteur);
                        db::Run(main.MyConnection(),
                                QStringLiteral("INSERT INTO FICHIERS_PRELEVEMENTS (FICHIER_PRELEVEMENT_ID, DATE_FICHIER, INC_JOUR, "
                                               "ECHEANCE_PRELEVEMENT_ID, TYPE_SEQUENCE, NOM_FICHIER) VALUES (:id, :j, :c, :e, :s, :n)"),
                                {{QStringLiteral("id"), I(main.GetNewId())}, {QStringLiteral("j"), creation.date()},
                                 {QStringLiteral("c"), compteur}, {QStringLiteral("e"), I(p.echeanceId)},
                                 {QStringLiteral("s"), s->Libelle()}, {QStringLiteral("n"), nom}});
                        fichiers.write(dossier + nom, {document});
                        noms << dossier + nom;
                    }
                }
            }
            // An exception thrown by this hook leaves the block before the commit and is reported
            // as a failed run.
            if (avantValidation) avantValidation();
            trans.Commit();
        }
        // Committed: the files take their names.
        try {
            fichiers.commit();
        } catch (const std::exception& e) {
            main.Log('W', L("LEDR : Erreur à l'execution du prélèvement : ") + QString::fromUtf8(e.what()),
                     QStringLiteral("TfrmAssistPrelevement.Executer "));
            // The rows are committed at this point, so the run counts as done; letting the outer
            // handler answer would report it as impossible. The message is filled although ok is
            // true, and the file list stays empty.
            r.ok = true;
            r.message = L("Le prélèvement est enregistré mais ses fichiers n'ont pu être écrits : ") +
                        QString::fromUtf8(e.what()) + L("\rEffectuez une reprise du prélèvement.");
            return r;
        }
        r.ok = true;
        // Names are handed over only once the files are in place.
        r.fichiers = noms;
    } catch (const std::exception& e) {
        main.Log('W', L("LEDR : Erreur à l'execution du prélèvement : ") + QString::fromUtf8(e.what()),
                 QStringLiteral("TfrmAssistPrelevement.Executer "));
        r.ok = false;
        r.message = messageEchec(e);
    }
    return r;
}

}  // namespace qor::ledrin::direct_debits::sepa
