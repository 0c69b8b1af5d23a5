/*
 * Takes expenses from commitment to settlement by calling the application's own modules, first on
 * the authorising officer's workstation, then on the accountant's. The first half commits,
 * liquidates, mandates, prints and zips the entries into a folder; the second half receives that
 * folder, confirms and validates the entries, then receives, validates and settles the payments.
 * The steps share no object: they hand on ids, numbers and folders, and otherwise find in the
 * database what earlier steps saved, so their order matters. Where a step checks its outcome, a
 * refusal becomes an EQorError.
 */
#include "road/support/expense_road.h"

#include <QDir>
#include <QStringList>

#include "framework/receptions.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/payments/payment_reception.h"
#include "ledrin/settlement/payment_validation.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/commitments/commitments.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/expenses/mandating/mandate_documents.h"
#include "pilvo/transfers/entries_set.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

namespace qor::road {

namespace {

// Decodes the literal as UTF-8 so that the accents of the messages survive, and gives a QString on
// which arg() can be called.
QString L(const char* texte) { return QString::fromUtf8(texte); }

// The expense's lines as the imputation grid holds them once the user chose each budget line.
void RemplirLignes(db::Connection& c, pilvo::budget::TImputationList& lignes, const Depense& d) {
    for (const LigneDepense& l : d.lignes) {
        // The account taken is the COMPTE_REFERENCE_ID of the line's account, not its COMPTE_ID.
        // The columns are read by position below, so the SELECT order and the Fields indexes must
        // change together.
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, C.COMPTE_REFERENCE_ID "
                                                  "FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                                  "WHERE I.IMPUTATION_ID = :I"),
                                   {{QStringLiteral("I"), l.imputation}});
        // An unknown budget line stops the whole expense here, before a line without service,
        // domain or account can enter the grid.
        if (q->Eof())
            throw EQorError(L("Ligne budgétaire %1 inconnue (%2)").arg(l.imputation).arg(d.numero));
        // Held by reference: the setters must fill the line AddLigne returned, and a copy would
        // lose the values.
        auto& x = lignes.AddLigne();
        x.SetImputationId(l.imputation);
        x.SetServiceId(static_cast<int>(q->Fields(0).AsInteger()));
        x.SetDomaineId(static_cast<int>(q->Fields(1).AsInteger()));
        x.SetActiviteId(static_cast<int>(q->Fields(2).AsInteger()));
        x.compteId = static_cast<int>(q->Fields(3).AsInteger());
        x.SetMontant(l.montant);
    }
}

// The account a combo of the waiting entry's window shows first: the one it selects, else its first.
std::int64_t Choisir(const ledrin::budget_exchange::TdmVisuEcritureAttente::ListeComptes& l) {
    // The -1 marks an empty list and avoids reading a first element that isn't there; Confirmer
    // rejects it with its "<= 0" test.
    if (l.comptes.empty()) return -1;
    // A negative selection falls back to the first account: selection 2 gives the third id,
    // selection -1 gives the id at index 0.
    return l.comptes[static_cast<std::size_t>(l.selection >= 0 ? l.selection : 0)].id;
}

}  // namespace

// Sums the same amounts that RemplirLignes puts in the grid, so the total Liquider passes agrees
// with its lines: 100.00 and 20.50 give 120.50. An expense without lines gives a default Currency.
Currency Depense::Total() const {
    Currency total;
    for (const LigneDepense& l : lignes) total += l.montant;
    return total;
}

// Returns one id per expense in the order received: ids[i] belongs to depenses[i], the pairing
// Liquider relies on.
std::vector<std::int64_t> Engager(Poste& ordonnateur, const std::vector<Depense>& depenses) {
    ordonnateur.Activer();
    auto& p = ordonnateur.C();
    pilvo::commitments::TdmEngagements engagements(ordonnateur.Dm(), ordonnateur.Context());
    std::vector<std::int64_t> ids;
    ids.reserve(depenses.size());
    for (const Depense& d : depenses) {
        // Both lists are made anew for each expense, so no line carries over to the next one. The
        // second stays empty: these commitments are passed without earlier lines.
        pilvo::budget::TImputationList lignes(p), precedentes(p);
        RemplirLignes(p, lignes, d);
        pilvo::commitments::TSaisieEngagement s;
        s.numero = d.numero;
        s.reference = d.reference;
        s.fournisseurId = d.fournisseurId;
        const auto r = engagements.Enregistrer(s, nullptr, lignes, precedentes);
        if (r.issue != pilvo::commitments::IssueEngagement::Enregistre)
            throw EQorError(L("Engagement %1 non enregistré : %2").arg(d.numero, r.message));
        // The id is read back by number within the establishment, so a number must designate a
        // single commitment there.
        const std::int64_t id =
            db::ScalarInteger(p, QStringLiteral("SELECT ENGAGEMENT_ID FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N"),
                              {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("N"), d.numero}});
        if (id <= 0) throw EQorError(L("Engagement %1 introuvable après son enregistrement").arg(d.numero));
        ids.push_back(id);
    }
    return ids;
}

// Expects the ids as Engager returned them for the same expenses, in the same order; they are
// matched by index alone.
std::vector<std::int64_t> Liquider(Poste& ordonnateur, const std::vector<Depense>& depenses,
                                   const std::vector<std::int64_t>& engagements) {
    ordonnateur.Activer();
    auto& p = ordonnateur.C();
    pilvo::liquidations::TdmLiquidations liquidations(ordonnateur.Dm(), ordonnateur.Context());
    std::vector<std::int64_t> ids;
    ids.reserve(depenses.size());
    for (std::size_t i = 0; i < depenses.size(); ++i) {
        const Depense& d = depenses[i];
        pilvo::budget::TImputationList lignes(p);
        RemplirLignes(p, lignes, d);
        pilvo::liquidations::TObjLiquidation o(liquidations);
        // at() throws if there are fewer ids than expenses, where [] would read past the end. The
        // object receives the address of the grid, which is declared before it and therefore
        // destroyed after it.
        o.Renseigner(-1, -1, QStringLiteral("I"), engagements.at(i), QStringLiteral("T"), d.fournisseurId, -1, d.Total(), 2,
                     d.reference, QString(), QString(), QString(), QString(), Currency(), QString(), Currency(),
                     QStringLiteral("N"), nullptr, &lignes, d.facture, QStringLiteral("N"));
        // Filled by Enregistrer. Starting at -1 lets the test below also refuse a save that
        // reports success without giving an id.
        std::int64_t id = -1;
        const auto r = liquidations.Enregistrer(o, true, id);
        if (r.issue != pilvo::IssueSauvegarde::Sauvee || id <= 0)
            throw EQorError(L("Liquidation %1 non enregistrée : %2").arg(d.facture, r.message));
        ids.push_back(id);
    }
    return ids;
}

// Takes no list of liquidations: the choice of what to mandate is left to the module, given kJour
// for both arguments instead of the current date. A returned result always has the issue Cree.
pilvo::mandating::TResultatMandatement Mandater(Poste& ordonnateur) {
    ordonnateur.Activer();
    pilvo::mandating::TdmMandatement mandatement(ordonnateur.Dm(), ordonnateur.Context());
    const auto r = mandatement.Mandater(kJour, kJour);
    if (r.issue != pilvo::mandating::TIssueMandatement::Cree) throw EQorError(L("Mandatement impossible : ") + r.message);
    return r;
}

QString ImprimerBordereau(Poste& ordonnateur, std::int64_t bordereauId, const QString& dossier) {
    ordonnateur.Activer();
    pilvo::mandating::TdmMandatement mandatement(ordonnateur.Dm(), ordonnateur.Context());
    // The headless settings belong to the report module, not to this call, so the previous ones
    // are kept to be put back after printing.
    const auto avant = report::headless();
    report::setHeadless(report::HeadlessSettings{dossier, true});
    QString pdf;
    const auto param = pilvo::mandating::TParametresMandatement::De(ordonnateur.C(), ordonnateur.Context(),
                                                                   QStringLiteral("0,.00"), QStringLiteral("dd/mm/yyyy"));
    pilvo::mandating::TResultatImpression r;
    try {
        r = pilvo::mandating::ImprimerDocumentBordereau(
            mandatement, bordereauId, pilvo::mandating::TTypeImpression::Ensemble, param,
            [&](report::Report& principal, std::shared_ptr<const report::Document> doc) {
                // Runs in place of an interactive output and uses the settings installed above. If
                // the callback is never called, pdf stays empty and the final test reports the
                // failure.
                pdf = report::runHeadless(principal, *doc, *report::headless());
            });
    } catch (...) {
        // Put back before rethrowing, otherwise later reports would still go headless to this
        // folder.
        report::setHeadless(avant);
        throw;
    }
    report::setHeadless(avant);
    if (r.issue != pilvo::mandating::TIssueImpression::Imprime || pdf.isEmpty())
        throw EQorError(L("Bordereau non imprimé : ") + r.message);
    return pdf;
}

// Works in two stages: the entries are written as DBF files in one folder, then zipped into the
// other under the set's number. The DBF path has to be fixed before Transferer runs.
EnvoiEcritures Envoyer(Poste& ordonnateur, const QString& dossierDbf, const QString& dossierTransfert) {
    ordonnateur.Activer();
    pilvo::transfers::TdmTransfertEcritures ecriture(ordonnateur.Dm(), ordonnateur.Context());
    ecriture.FixerCheminDBF(dossierDbf);
    const auto r = ecriture.Transferer(-1);
    if (r.issue != pilvo::transfers::TIssueTransfert::Effectue) throw EQorError(L("Transfert impossible : ") + r.message);
    TdmTransferts transferts(ordonnateur.Dm(), ordonnateur.Context());
    if (!transferts.ZipTransfert(dossierDbf, dossierTransfert + QStringLiteral("/"), pilvo::transfers::FichiersEcritures(),
                                 r.numero, kEtablissement, QStringLiteral("ECRIT")))
        throw EQorError(L("Le jeu d'écritures %1 n'a pas été zippé").arg(r.numero));
    // The zip's name is found by listing the folder, which must therefore hold no other file
    // beforehand: one unrelated file makes the count 2 and stops here. Subfolders are not counted.
    const QStringList zips = QDir(dossierTransfert).entryList(QDir::Files);
    if (zips.size() != 1) throw EQorError(L("Le dossier de transfert tient %1 fichiers").arg(zips.size()));
    return {r.numero, QDir(dossierTransfert).filePath(zips.front())};
}

// Reads the folder Envoyer filled, not the path of its zip. OuvrirTransfert comes first and shares
// the same receptions object with Receptionner; a refusal ends the call before the reception
// starts.
ledrin::budget_exchange::BilanReception Recevoir(Poste& comptable, const QString& dossierTransfert,
                                                 const QString& travail) {
    comptable.Activer();
    TdmReceptions receptions(comptable.Dm(), comptable.Context());
    ledrin::budget_exchange::TdmRecepEcritures reception(comptable.Dm(), comptable.Context());
    const auto controle = reception.OuvrirTransfert(receptions, dossierTransfert, travail);
    if (!controle.refus.isEmpty()) throw EQorError(controle.refus);
    return reception.Receptionner(receptions, {});
}

// Plays the accountant's part in the waiting entries' window for each mandate of the bordereau.
// Returns the number recorded, which is 0 without an error when the bordereau has no 'MD'
// operation, so the caller should compare it with the number expected.
int Confirmer(Poste& comptable, int numeroBordereau) {
    comptable.Activer();
    auto& g = comptable.C();
    ledrin::budget_exchange::TdmVisuEcritureAttente attente(comptable.Dm(), comptable.Context());
    std::vector<std::int64_t> ids;
    auto q = db::OpenStatement(g,
                               QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES "
                                              "WHERE ECRCOD = 'MD' AND BORD = :B ORDER BY NORD"),
                               {{QStringLiteral("B"), QString::number(numeroBordereau)}});
    // The ids are all collected before the first mandate is recorded, so the reading doesn't
    // overlap the writes of the loop below.
    for (; !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsInteger());
    int enregistres = 0;
    for (const std::int64_t id : ids) {
        // Makes this operation the current one, on which Courante and EnregistrerMandat then work;
        // it must come first in each round.
        if (!attente.ChargerOperation(id)) throw EQorError(L("Mandat reçu %1 introuvable").arg(id));
        const auto o = attente.Courante();
        if (!o.nature.has_value()) throw EQorError(L("Mandat %1 sans compte de nature").arg(o.refecrit));
        // An account already on the operation wins. Otherwise the list is built around the account
        // proposed for ncmpte, and Choisir takes what the window would show first.
        const std::int64_t liaison =
            o.liaison ? *o.liaison
                      : Choisir(attente.ComptesLiaison(o.ecrcod, attente.CompteLiaisonPropose(o.ncmpte), QString()));
        const std::int64_t paiement = o.paiement ? *o.paiement : Choisir(attente.ComptesPaiement(false, QString()));
        if (liaison <= 0 || paiement <= 0)
            throw EQorError(L("Mandat %1 sans compte de liaison ou de paiement à choisir").arg(o.refecrit));
        if (attente.EnregistrerMandat(*o.nature, liaison, false, false, false, QString(), QStringLiteral("OK"), QString(),
                                      paiement) != ledrin::budget_exchange::TdmVisuEcritureAttente::Resultat::Enregistre)
            throw EQorError(L("Mandat %1 non enregistré").arg(o.refecrit));
        ++enregistres;
    }
    return enregistres;
}

// Hands back the text of Executer unchanged and does not interpret it; judging the outcome is up
// to the caller.
QString ValiderEcritures(Poste& comptable) {
    comptable.Activer();
    ledrin::budget_exchange::TdmValidationEcritureAuto validation(comptable.Dm(), comptable.Context());
    return validation.Executer();
}

void RecevoirPaiements(Poste& comptable) {
    comptable.Activer();
    const QStringList etablissements{kEtablissement};
    ledrin::payments::TdmAssistRecepPaiements reception(comptable.Dm(), comptable.Context(), etablissements);
    std::vector<ledrin::payments::TLigneRegroupement> grille;
    // Fills the grid that Executer receives next, unchanged, as if the user had accepted the
    // proposed grouping. Both calls must get the same establishments.
    reception.ChargerFournisRegroup(grille, etablissements);
    reception.Executer(etablissements, grille);
}

// Copies the supplier's IBAN and BIC over those of the beneficiaries with the same NUMERO, only
// for payments tied to this bordereau's mandates. The payments must already be in PAIEMENTS_ORDO
// and linked to the operations; otherwise no row matches and the call ends without an error.
void CompleterIbanBeneficiaires(Poste& comptable, int numeroBordereau) {
    TransactionGuard transaction(comptable.Dm());
    db::Run(comptable.C(),
            QStringLiteral("UPDATE BENEFICIAIRES_PAIEMENTS b JOIN FOURNISSEURS f ON f.NUMERO = b.NUMERO SET b.SEPA = 'O', "
                           "b.IBAN = f.IBAN, b.BIC = f.BIC WHERE b.ETABLISSEMENT_ID = :E AND b.BENEFICIAIRE_PAIEMENT_ID IN "
                           "(SELECT po.BENEFICIAIRE_PAIEMENT_ID FROM PAIEMENTS_ORDO po JOIN OPERATIONS_BUDGETAIRES o "
                           "ON o.PAIEMENT_ID = po.PAIEMENT_ID WHERE o.ECRCOD = 'MD' AND o.BORD = :B)"),
            {{QStringLiteral("E"), kEtablissement}, {QStringLiteral("B"), QString::number(numeroBordereau)}});
    transaction.Commit();
}

QDateTime ValiderPaiements(Poste& comptable) {
    comptable.Activer();
    ledrin::settlement::TdmValidationPaiements validation(comptable.Dm(), comptable.Context(), QStringList{kEtablissement});
    const QDateTime run = validation.Executer();
    // An invalid date is how Executer's result shows that nothing was validated, so the caller
    // only ever receives a usable one.
    if (!run.isValid()) throw EQorError(L("La validation des paiements n'a rien validé"));
    return run;
}

void ParametrerReglementSepa(Poste& comptable) {
    auto& g = comptable.C();
    const db::NamedValues e{{QStringLiteral("E"), kEtablissement}};
    TransactionGuard transaction(comptable.Dm());
    // IGNORE skips a row whose key already exists, so a repeated call does not fail on it. If the
    // establishment has no account '5120', the SELECT is empty and nothing is inserted, without an
    // error.
    db::Run(g, QStringLiteral("INSERT IGNORE INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT "
                              "COMPTE_REFERENCE_ID, 'PMECR' FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E AND NUMERO = '5120'"),
            e);
    transaction.Commit();
}

// Returns the issue as it is, without throwing on a refusal: the caller must test it.
ledrin::settlement::TdmReglement::Issue Regler(Poste& comptable, const QString& dossier) {
    comptable.Activer();
    ledrin::settlement::TdmReglement reglement(comptable.Dm(), comptable.Context());
    ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = ledrin::settlement::TModeReglement::Sepa;
    // The day after kJour by the calendar: the 31st of March gives the 1st of April.
    d.presentation = kJour.addDays(1);
    d.dossier = dossier;
    return reglement.ExecuterReglement(d);
}

}  // namespace qor::road
