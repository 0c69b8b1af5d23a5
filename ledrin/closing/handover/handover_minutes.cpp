/*
 * Runs the checks that come before the handover minutes, builds their text and printed report, and
 * validates the handover. The printing path goes from Initialiser through
 * ControlerAvantImpression, ContenuPV and CreerEtatPVRemise to ApresImpression, which sets the
 * printed flag. The validation path goes from PreparerValidation, which repeats the checks and
 * adds the one on the group's members, to ValiderPassation, which writes the result under lock.
 * Both paths share passation_, the handover row last loaded, so it has to be loaded before the
 * checks or the content are asked for. The printed flag on that row links them: a failed check
 * clears it, and validation refuses without it.
 */
#include "ledrin/closing/handover/handover_minutes.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/text/formats.h"

namespace qor::ledrin::handover {

namespace {

// Names under which values are bound; they must match the :ETABLISSEMENT_ID and :AGENCE
// placeholders in the SQL. A query that embeds kGroupe has to bind kAgence, because the subquery
// carries its own :AGENCE.
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");
const QString kAgence = QStringLiteral("AGENCE");

// Put as a question by ControleRG00 for motives other than 'A'. A yes means the user wants to
// settle first, so it stops the check; a no lets it go on.
const QString kRegiesConseil = QStringLiteral(
    "La passation de service ne concernant pas une restructuration de l'agence comptable, il est conseillé de solder "
    "les régies.\r \r Voulez-vous solder les régies avant de poursuivre l'édition du PV de remise de service?");
// Shown for motive 'A', where open entries are not a matter of choice: the user is informed and
// the check fails.
const QString kRegiesRestructuration = QStringLiteral(
    "La passation de service concerne une restructuration de l'agence comptable.\r \rLes régies doivent être clôturées.");
const QString kErreurRegies = QStringLiteral("Une erreur est survenue lors du contrôle de la clôture des régies.");
const QString kErreurDocuments =
    QStringLiteral("Une erreur est survenue lors du contrôle des documents à éditer pour la passation.");
const QString kErreurAfcm =
    QStringLiteral("Une erreur est survenue lors du contrôle de l'inscription à l'AFCM de l'agence.");
const QString kErreurControles = QStringLiteral("Une erreur est survenue lors des contrôles du PV de remise de service.");
const QString kAfcm = QStringLiteral("Vous devez renseigner les informations de l'inscription AFCM.");
const QString kNonImprime = QStringLiteral("Vous devez éditer le PV de remise de service.");
const QString kErreurValidation = QStringLiteral("Une erreur est survenue lors de la validation du PV de remise de service.");
const QString kValidee = QStringLiteral("La validation du PV de remise de service est correctement effectuée.");

// Second text of a log entry: the exception's message followed by the name of the method that
// caught it. The user is shown the general French message instead, without this detail.
QString Detail(const std::exception& e, const char* tag) {
    return QString::fromUtf8(e.what()) + QLatin1Char(' ') + QString::fromLatin1(tag);
}

// The establishments of the agency that keep general accounts: those whose handovers make its group.
const QString kGroupe = QStringLiteral(
    "SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE AGENCE_ID = :AGENCE AND COMPTA_GENE = 'O'");

}  // namespace

// The dialogue callbacks are moved into the object, so the checks can ask, inform and warn without
// knowing the user interface behind them.
TdmPVRemiseService::TdmPVRemiseService(TdmMain& dm, const SessionContext& contexte, DialoguePV dialogue)
    : TdmPassationMod(dm, contexte), dialogue_(std::move(dialogue)) {}

// Reads without a lock and replaces passation_ whatever the outcome, so a false return also leaves
// it empty. Code that goes on to write must read again with the lock, as ValiderPassation and
// ApresImpression do.
bool TdmPVRemiseService::chargerPassation() {
    passation_ = SelectionnerInfoPassation(contexte_.etablissementId);
    return passation_.has_value();
}

// Gives 2 outside the agency, 0 for the agency under motive 'C', and 1 for the agency under
// another motive. Callers pass "result != 0" as etabSeul, so the agency-wide cash balance is used
// in case 0 and the establishment's own in cases 1 and 2.
int TdmPVRemiseService::PerimetreCaisse() {
    if (!contexte_.EstAgence()) return 2;
    return motif() == QLatin1Char('C') ? 0 : 1;
}

// Looks up the printable title of a document code such as "BALGE" among the PASSATION_ETAT
// parameters. The checks gather codes and turn them into titles when the message is composed.
QString TdmPVRemiseService::TitreEtat(const QString& code) {
    return db::ScalarString(connexion(),
                            QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'PASSATION_ETAT' AND "
                                           "PAR_CODE = :CODE"),
                            {{QStringLiteral("CODE"), code}})
        .trimmed();
}

// Passes when no row of HABILITATIONS_REGIES in scope still has VALIDATION_CLOTURE 'N'. With some
// left, motive 'A' fails outright, while other motives leave the decision to the user.
bool TdmPVRemiseService::ControleRG00() {
    try {
        const QString& etab = contexte_.etablissementId;
        std::int64_t n = 0;
        // The agency answers for its whole group, so one open row in a member establishment is
        // enough to hold up the agency's minutes.
        if (contexte_.EstAgence()) {
            n = db::ScalarInteger(connexion(),
                                  QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES H WHERE H.VALIDATION_CLOTURE = "
                                                 "'N' AND H.ETABLISSEMENT_ID IN (") +
                                      kGroupe + QLatin1Char(')'),
                                  {{kAgence, contexte_.agence}});
        } else {
            n = db::ScalarInteger(connexion(),
                                  QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = "
                                                 ":ETABLISSEMENT_ID AND VALIDATION_CLOTURE = 'N'"),
                                  {{kEtab, etab}});
            // The second count, over the budget annexes attached through SACD_SANS_PJ, is made
            // when the establishment itself has nothing open. The number serves just to tell zero
            // from non-zero, so one source with a hit is enough.
            if (n == 0)
                n = db::ScalarInteger(connexion(),
                                      QStringLiteral("SELECT COUNT(*) FROM HABILITATIONS_REGIES H JOIN SACD_SANS_PJ S ON "
                                                     "S.SACD_ID = H.ETABLISSEMENT_ID WHERE S.ETABLISSEMENT_ID = "
                                                     ":ETABLISSEMENT_ID AND H.VALIDATION_CLOTURE = 'N'"),
                                      {{kEtab, etab}});
        }
        if (n == 0) return true;
        // The answer is inverted: confirming means "settle them first", which returns false and
        // stops the minutes; declining returns true and the checks carry on.
        if (motif() != QLatin1Char('A')) return !dialogue_.confirmer(kRegiesConseil);
        dialogue_.informer(kRegiesRestructuration);
        return false;
    } catch (const std::exception& e) {
        // A check that could not be made is no check passed.
        dm_.Log('E', kErreurRegies, Detail(e, "TdmPVRemiseService.ControleRG00"));
        // The error is logged and shown here, and false is returned rather than the exception, so
        // ControlesValid treats it like a failed check and clears the printed flag.
        dialogue_.avertir(kErreurRegies);
        return false;
    }
}

// Concerns the agency alone, since its validation closes the handovers of the group together. A
// member, or an opening (motive 'O'), passes at once. It catches nothing itself: Controles and
// ValiderPassation each handle its exceptions in their own way.
bool TdmPVRemiseService::ControleRG01() {
    if (!contexte_.EstAgence() || motif() == QLatin1Char('O')) return true;
    // Every other establishment of the group must have exactly one validated handover not yet closed.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME, (SELECT COUNT(*) FROM PASSATIONS P WHERE "
                       "P.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND P.VALIDEE = 'O' AND P.PASS_GRP_TERM = 'N' AND "
                       "P.MOTIF IN ('C', 'A')) FROM ETABLISSEMENTS E WHERE E.AGENCE_ID = :AGENCE AND E.COMPTA_GENE = "
                       "'O' AND E.ETABLISSEMENT_ID <> :AGENCE2 ORDER BY E.ETABLISSEMENT_ID"),
        {{kAgence, contexte_.agence}, {QStringLiteral("AGENCE2"), contexte_.agence}});
    // The message is built while the rows are read, so that one warning names every establishment
    // still to be validated instead of stopping at the first.
    QString texte = QStringLiteral("La passation de service des établissements jumelés suivants doit être validée :");
    bool manque = false;
    for (q->First(); !q->Eof(); q->Next()) {
        // The test is for exactly 1. A count of 0 means the member has not validated its handover
        // yet; a count of 2 would mean two validated handovers still open, and that is refused as
        // well.
        if (q->Fields(2).AsInteger() == 1) continue;
        manque = true;
        texte += QStringLiteral("\r   * ") + q->Fields(0).AsString().trimmed() + QStringLiteral(" - ") +
                 q->Fields(1).AsString().trimmed();
    }
    if (manque) dialogue_.avertir(texte);
    return !manque;
}

// Answers whether nothing is left to print, so an establishment without developments gets true.
// Accounts without ledger lines are ignored in both variants. For titles, a single development
// with EDITE 'N' is enough to fail.
bool TdmPVRemiseService::VerifierDeveloppementsEdites(const QString& etab, bool titres) {
    if (titres)
        return !db::Exists(connexion(),
                           QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS_TITRES D JOIN COMPTES_CG C ON C.COMPTE_CG_ID = "
                                          "D.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND D.EDITE = 'N' "
                                          "AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = "
                                          "C.COMPTE_CG_ID) LIMIT 1"),
                           {{kEtab, etab}});
    // An unprinted development counts if its account has the authorisation SJUST without ZJUST and
    // its lines do not balance. Lines of 100 debit and 100 credit add up to equal sums and need no
    // printing; lines of 100 debit and 40 credit do. Lines whose own debit equals their credit are
    // dropped by the join, which leaves the comparison of the sums unchanged.
    return !db::Exists(
        connexion(),
        QStringLiteral("SELECT 1 FROM DEVELOPPEMENTS D JOIN COMPTES_CG C ON C.COMPTE_CG_ID = D.COMPTE_CG_ID JOIN "
                       "LIGNES_DEVELOPPEMENTS L ON L.DEVELOPPEMENT_ID = D.DEVELOPPEMENT_ID AND L.DEBIT <> L.CREDIT "
                       "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND D.EDITE = 'N' AND EXISTS (SELECT 1 FROM "
                       "LIGNES_ECRITURES LE WHERE LE.COMPTE_CG_ID = C.COMPTE_CG_ID) AND EXISTS (SELECT 1 FROM "
                       "AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = "
                       "'SJUST') AND NOT EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
                       "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'ZJUST') GROUP BY D.DEVELOPPEMENT_ID HAVING "
                       "SUM(L.DEBIT) <> SUM(L.CREDIT) LIMIT 1"),
        {{kEtab, etab}});
}

// Gathers the codes of the documents still to be printed and passes when there are none.
// passation_ must be loaded, as its flags are read directly. The development checks may write
// EDITE 'N', so the call belongs inside a transaction that the caller commits even when the answer
// is no.
bool TdmPVRemiseService::ControleRG02() {
    if (motif() == QLatin1Char('O')) return true;
    try {
        const QString& etab = contexte_.etablissementId;
        // With codeMetropole 'E' the inventory, the cash minutes and the concordance statement are
        // not asked for; balances and developments still are.
        const bool etranger = contexte_.codeMetropole == QLatin1Char('E');
        // Whatever differs from "O" counts as not printed, an empty flag included.
        const auto non = [](const QString& flag) { return flag != QLatin1String("O"); };
        QStringList manquants;
        // A balance is required just where there is something to put in it: an establishment
        // without inactive values is not asked for BALIN, even though its flag was never set. The
        // next two tests follow the same idea.
        if (ExisteValeursGenerales(etab) && non(passation_->balanceGenerale)) manquants << QStringLiteral("BALGE");
        if (ExisteValeursInactives(etab) && non(passation_->balanceInactive)) manquants << QStringLiteral("BALIN");
        if (ExisteComptesClasse3(etab) && !etranger && non(passation_->inventaire)) manquants << QStringLiteral("INVAP");
        // Here the name covers no more than "not a budget annex"; the motive is tested separately
        // on the next line. In ContenuPV the variable of the same name already includes the agency
        // and motive 'A'.
        const bool caissePropre = !contexte_.EstSACD();
        if (!etranger && (contexte_.EstAgence() || (caissePropre && motif() == QLatin1Char('A'))) &&
            (non(passation_->pvCaisse) || !ControlerPVCaisse(PerimetreCaisse() != 0)))
            manquants << QStringLiteral("PVCAI");
        if (!etranger && non(passation_->concordance)) manquants << QStringLiteral("CONCO");
        // The order matters: ControlerDeveloppementsSoldes may set a disagreeing development back
        // to unprinted, and the print check has to see that. A result of 0, complete but with a
        // case to report, also asks for the document. When the first test already fails, the
        // second is skipped, since the code would be added once anyway.
        if (ControlerDeveloppementsSoldes(etab) != 1 || !VerifierDeveloppementsEdites(etab, false))
            manquants << QStringLiteral("DEVCP");
        if (ControlerDeveloppementsTitres(etab) != 1 || !VerifierDeveloppementsEdites(etab, true))
            manquants << QStringLiteral("DEVCT");
        if (manquants.isEmpty()) return true;
        QString texte = QStringLiteral("Les documents suivants sont à éditer :");
        for (const QString& code : manquants) texte += QStringLiteral("\r   - ") + TitreEtat(code);
        // Kept apart on the message so that the line breaks before "valeurs inactives" read well.
        texte.replace(QStringLiteral("de valeurs inactives"),
                      QStringLiteral("de ") + QString(5, QChar(0x00A0)) + QStringLiteral("valeurs inactives"));
        // The user gets one message with the full list, because the tests above collect codes
        // instead of returning at the first gap.
        dialogue_.avertir(texte);
        return false;
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurDocuments, Detail(e, "TdmPVRemiseService.ControleRG02"));
        dialogue_.avertir(kErreurDocuments);
        return false;
    }
}

// True when nothing is waiting to be printed, and so also for an establishment without entries. An
// entry counts as printed in the journal once it has a JOURNAL_GENERAL_ID; with `fiches`, the test
// is made on its lines, each of which needs a FICHE_DE_COMPTE_ID. `valeurs` is matched against the
// VALEURS column, with 'G' or 'I' from ControleRG03.
bool TdmPVRemiseService::verifierEditionComptableEffectuee(const QString& etab, QChar valeurs, bool fiches) {
    return !db::Exists(connexion(),
                       fiches ? QStringLiteral("SELECT 1 FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = "
                                               "E.ECRITURE_ID WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS "
                                               "= :V AND L.FICHE_DE_COMPTE_ID IS NULL LIMIT 1")
                              : QStringLiteral("SELECT 1 FROM ECRITURES WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                                               "VALEURS = :V AND JOURNAL_GENERAL_ID IS NULL LIMIT 1"),
                       {{kEtab, etab}, {QStringLiteral("V"), QString(valeurs)}});
}

// A reminder that blocks nothing: it returns no verdict. The two kinds of values and the two kinds
// of books give four tests, and the warning lists the titles of those that failed.
void TdmPVRemiseService::ControleRG03() {
    const QString& etab = contexte_.etablissementId;
    QStringList codes;
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('G'), false)) codes << QStringLiteral("JRNVG");
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('I'), false)) codes << QStringLiteral("JRNVI");
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('G'), true)) codes << QStringLiteral("FCPVG");
    if (!verifierEditionComptableEffectuee(etab, QLatin1Char('I'), true)) codes << QStringLiteral("FCPVI");
    if (codes.isEmpty()) return;
    QString texte = QStringLiteral("Pensez à éditer les documents comptables : ");
    for (const QString& c : codes) texte += QStringLiteral("\r   - ") + TitreEtat(c);
    dialogue_.avertir(texte);
}

// Fails when the agency's row exists but its NO_AFCM is null or blank. The number is printed in
// the second part of the minutes, in the sentence on the incoming accountant's guarantee.
bool TdmPVRemiseService::ControleRG04() {
    try {
        auto q = db::OpenStatement(connexion(), QStringLiteral("SELECT NO_AFCM FROM AGENCES WHERE AGENCE_ID = :AGENCE"),
                                   {{kAgence, contexte_.agence}});
        if (!q->IsEmpty() && (q->Fields(0).IsNull() || q->Fields(0).AsString().trimmed().isEmpty())) {
            dialogue_.avertir(kAfcm);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurAfcm, Detail(e, "TdmPVRemiseService.ControleRG04"));
        dialogue_.avertir(kErreurAfcm);
        return false;
    }
}

// The checks needed for printing, in an order that stops at the first refusal, so the user deals
// with one obstacle at a time. The reminder of ControleRG03 comes last and just when the others
// pass. Expects passation_ to be loaded and a transaction to be open, since it may write flags.
bool TdmPVRemiseService::ControlesValid() {
    bool ok = false;
    try {
        ok = ControleRG00() && ControleRG02() && ControleRG04();
        // ControleRG03 does not catch its own errors. If it throws, the handler below turns the
        // result to false, although its findings would not have blocked anything.
        if (ok) ControleRG03();
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurControles, Detail(e, "TdmPVRemiseService.ControlesValid"));
        dialogue_.avertir(kErreurControles);
        ok = false;
    }
    // Minutes printed earlier lose their printed flag as soon as a check fails, so
    // PreparerValidation will ask for them to be printed again. The write stands outside the try
    // block: if it fails, the exception reaches the caller.
    if (!ok) MajFlagEdition(dpPVRemise, false, contexte_.etablissementId);
    return ok;
}

// The fuller set used before validation: the group's members first, then the printing checks.
// Printing calls ControlesValid directly, so the agency can print its minutes while members are
// still unvalidated, but cannot validate them.
bool TdmPVRemiseService::Controles() {
    bool rg01 = false;
    try {
        rg01 = ControleRG01();
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurControles, Detail(e, "TdmPVRemiseService.Controles"));
        dialogue_.avertir(kErreurControles);
    }
    // Covers both a refusal and an exception in ControleRG01. ControlesValid is not reached in
    // that case, so the flag has to be cleared here.
    if (!rg01) {
        MajFlagEdition(dpPVRemise, false, contexte_.etablissementId);
        return false;
    }
    return ControlesValid();
}

// Adds up the debit balances of the accounts whose number begins with 2, leaving out those
// beginning with 27. An account 2154 with 500 debit and 100 credit adds 400, while an account 275
// adds nothing. Each account is balanced on its own before being added.
Currency TdmPVRemiseService::ValeurPatrimoine() {
    Currency total;
    for (const MouvementCompte& m : SelectionnerMouvements(TypeSelection::Prefixe, contexte_.etablissementId, QStringLiteral("2")))
        if (!m.numero.startsWith(QLatin1String("27"))) total += CalculerSolde(0, m.debit, m.credit);
    return total;
}

namespace {

// The printed flags the minutes depend on, in a fixed order so that two snapshots can be compared
// as lists. The flag of the minutes themselves is left out, because it is the one ApresImpression
// is about to set.
QStringList FlagsDocuments(const TPassation& p) {
    return {p.balanceGenerale, p.balanceInactive, p.inventaire, p.pvCaisse, p.concordance};
}

}  // namespace

// First half of printing: runs the checks and remembers the document flags they were passed with.
// ApresImpression compares against that snapshot once the paper is out, because no lock is held
// while the user looks at the preview.
bool TdmPVRemiseService::ControlerAvantImpression() {
    // Cleared first, so that a refusal cannot leave the snapshot of an earlier run behind for
    // ApresImpression.
    flagsControles_.reset();
    TransactionGuard tg(dm_);
    if (!chargerPassation()) return false;
    const bool ok = ControlesValid();
    if (ok) {
        // As the checks left them (a check may send a development's flag back).
        chargerPassation();
        if (passation_) flagsControles_ = FlagsDocuments(*passation_);
    }
    // Committed on refusal too: the flags that the checks sent back to "not printed" must survive
    // even though printing does not go ahead.
    tg.Commit();
    return ok;
}

// Second half of printing: marks the minutes as printed, provided they really were and the
// documents they rest on still have the flags seen by the checks. A preview closed without
// printing changes nothing.
void TdmPVRemiseService::ApresImpression(bool imprime) {
    if (!imprime) return;
    TransactionGuard tg(dm_);
    if (flagsControles_) {
        // Read again under lock: a document sent back to print since the checks makes these minutes
        // stale, and they do not count as printed.
        const auto p = SelectionnerInfoPassation(contexte_.etablissementId, true);
        if (!p || FlagsDocuments(*p) != *flagsControles_) {
            dialogue_.avertir(QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                             "utilisateur et ne peuvent pas être sauvegardées."));
            // Leaves without committing, so the printed flag is not set and the minutes have to be
            // printed again before validation.
            return;
        }
    }
    // Written in the same transaction as the locked read above, so the flags cannot change between
    // the comparison and this update.
    MajFlagEdition(dpPVRemise, true, contexte_.etablissementId);
    tg.Commit();
}

// Decides how the validation screen opens. A read-only user gets LectureSeule before the database
// is touched; otherwise the result tells apart no handover under way, minutes not printed, a
// refused check, and an open screen. Nothing decided here is relied on later: ValiderPassation
// reads the row again under lock.
OuvertureValidation TdmAssistPVRemiseService::PreparerValidation(bool lectureEcriture) {
    if (!lectureEcriture) return OuvertureValidation::LectureSeule;
    dm_.RafraichirInstantane();
    TransactionGuard tg(dm_);
    if (!chargerPassation()) return OuvertureValidation::SansPassation;
    // Tested before the checks, which are pointless while the minutes still have to be printed.
    if (passation_->pvRemise != QLatin1String("O")) {
        dialogue_.avertir(kNonImprime);
        return OuvertureValidation::NonImprime;
    }
    const bool ok = Controles();
    // A flag the checks sent back is kept.
    tg.Commit();
    return ok ? OuvertureValidation::Ouverte : OuvertureValidation::Refusee;
}

// Validates in one transaction: lock the group, read the handover again, update the rows, commit.
// Exceptions caught here are logged and turned into a message, so the caller looks at `validee`
// rather than catching. A return before the commit leaves the handover as it was.
ResultatValidationPV TdmAssistPVRemiseService::ValiderPassation() {
    ResultatValidationPV r;
    const QString& etab = contexte_.etablissementId;
    try {
        TransactionGuard tg(dm_);
        // The group's handovers, locked: a member's minutes printed or validated meanwhile are seen.
        db::Exists(connexion(),
                   QStringLiteral("SELECT 1 FROM PASSATIONS WHERE PASS_GRP_TERM = 'N' AND ETABLISSEMENT_ID IN (") + kGroupe +
                       QStringLiteral(") FOR UPDATE"),
                   {{kAgence, contexte_.agence}});
        // A hook called, when set, between taking the locks and reading the handover again, which
        // is the point where concurrent changes matter.
        if (sonde) sonde();
        // The copy loaded when the screen opened may be out of date. This read replaces it, and
        // the tests below rely on the new one. A handover validated in the meantime is no longer
        // under way, so it is refused here instead of being validated twice.
        passation_ = SelectionnerInfoPassation(etab, true);
        if (!passation_ || passation_->pvRemise != QLatin1String("O")) {
            r.message = kNonImprime;
            return r;
        }
        // The motive and the kind of establishment choose the update. An opening is validated and
        // closed at once; a member is validated but stays open (PASS_GRP_TERM 'N') until the
        // agency validates; the agency closes the whole group. ControleRG01 depends on that middle
        // state, as it counts handovers that are validated and not yet closed.
        const QChar m = motif();
        if (m == QLatin1Char('O')) {
            db::Run(connexion(),
                    QStringLiteral("UPDATE PASSATIONS SET VALIDEE = 'O', PASS_GRP_TERM = 'O' WHERE ETABLISSEMENT_ID = "
                                   ":ETABLISSEMENT_ID AND PASS_GRP_TERM = 'N'"),
                    {{kEtab, etab}});
        } else if (!contexte_.EstAgence()) {
            db::Run(connexion(),
                    QStringLiteral("UPDATE PASSATIONS SET VALIDEE = 'O' WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                                   "PASS_GRP_TERM = 'N'"),
                    {{kEtab, etab}});
        } else {
            // The group's members must still be validated, now that nobody can change them.
            if (!ControleRG01()) {
                r.message = QStringLiteral("La passation de service des établissements jumelés doit être validée.");
                return r;
            }
            // One statement validates the agency's own handover and closes those of its members.
            // PASS_GRP_TERM = 'N' keeps handovers closed in earlier rounds out of the update.
            db::Run(connexion(),
                    QStringLiteral("UPDATE PASSATIONS SET VALIDEE = 'O', PASS_GRP_TERM = 'O' WHERE PASS_GRP_TERM = 'N' "
                                   "AND ETABLISSEMENT_ID IN (") +
                        kGroupe + QLatin1Char(')'),
                    {{kAgence, contexte_.agence}});
        }
        // Motive 'C' alone changes the accountant, and for this establishment alone. It shares the
        // transaction, so the new name and the validated handover are saved together or not at
        // all.
        if (m == QLatin1Char('C'))
            db::Run(connexion(),
                    QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTABLE = :C WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                    {{QStringLiteral("C"), passation_->comptableEntrant}, {kEtab, etab}});
        // Success is logged and reported after the commit, so an update that failed to commit is
        // not announced as done.
        tg.Commit();
        dm_.Log('U', kValidee, QStringLiteral("TfrmAssistValidPVdeRemise.Executer"));
        r.validee = true;
        r.message = kValidee;
    } catch (const std::exception& e) {
        dm_.Log('E', kErreurValidation, Detail(e, "TfrmAssistValidPVdeRemise.Executer"));
        r.message = kErreurValidation;
    }
    return r;
}

}  // namespace qor::ledrin::handover

namespace qor::ledrin::handover {

using namespace report;

// Lays the sections out on landscape pages. Each line of text becomes one row of the data source,
// and the number of tabs in it decides which of the detail fields show it, so ContenuPV controls
// the layout through its strings alone.
std::unique_ptr<Report> CreerEtatPVRemise(const std::vector<SectionPV>& sections, const TEntetePage& entete) {
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setTitle(QStringLiteral("Aperçu avant impression des documents de PV de remise de service."));
    r->setDocumentName(QStringLiteral("PV de remise de service"));
    r->setPrintDate(entete.dateTravail);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    // These column names are the ones the group, the header fields and the detail fields ask for
    // below; a renamed column has to be changed there too.
    auto source = std::make_unique<TableDataSource>(QStringList{"section", "entete", "piece", "ligne"});
    // Sections are numbered because their headings are not unique: the annex and the second part
    // of the minutes share the same heading and the same piece number. Grouping on the heading
    // would run them together on one page. A section without lines adds no row and so does not
    // appear.
    int n = 0;
    for (const SectionPV& s : sections) {
        ++n;
        for (const QString& l : s.lignes) source->addRow({n, s.entete, s.piece, l});
    }
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QString(), QStringLiteral("Exercice : "), TStyleEntete::EtatPassation);
    (void)h;
    Group& g = r->addGroup(QStringLiteral("section"), QStringLiteral("section"));
    // Every section starts on a page of its own.
    g.setNewPage(true);
    g.header().setHeight(12);
    auto& titre = g.header().addField(QStringLiteral("entete"), QRectF(40, 0, 204, 5));
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titre.setBold(true);
    auto& piece = g.header().addComputed(
        [](const RenderContext& c) { return ComputedValue(QStringLiteral("PIECE N° : ") + c.text(QStringLiteral("piece"))); },
        QRectF(234, 0, 50, 5));
    piece.setAlignment(Qt::AlignRight | Qt::AlignTop);
    // A line is a paragraph; "label\tamount" a table row (the amount right-aligned in its column);
    // "\t\tblock\tblock\tblock" blocks side by side, centred (signatures, centred titles).
    const auto partie = [](const RenderContext& c, int i) {
        // Returns an empty string when the line has fewer parts than asked for, so short lines
        // need no test of their own.
        return c.text(QStringLiteral("ligne")).split(QLatin1Char('\t')).value(i);
    };
    // Counts the tabs: 0 is a paragraph, 1 a table row, 2 or more a row of blocks. Text meant as a
    // paragraph must therefore contain no tab, and a table row keeps its single tab even when its
    // amount is empty.
    const auto genre = [](const RenderContext& c) { return c.text(QStringLiteral("ligne")).count(QLatin1Char('\t')); };
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(5);
    // The three kinds of field lie on top of each other in the same band and each returns an empty
    // string for the kinds it does not serve. This one takes paragraphs whole and the labels of
    // table rows.
    auto& ligne = d.addComputed(
        [genre, partie](const RenderContext& c) {
            return ComputedValue(genre(c) == 0 ? c.text(QStringLiteral("ligne")) : genre(c) == 1 ? partie(c, 0) : QString());
        },
        QRectF(0, 0, 284, 5));
    // Long paragraphs, such as the sentence naming those present, take more than one printed line
    // from a single row.
    ligne.setWordWrap(true);
    auto& montant = d.addComputed(
        [genre, partie](const RenderContext& c) { return ComputedValue(genre(c) == 1 ? partie(c, 1) : QString()); },
        QRectF(150, 0, 60, 5));
    montant.setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Three blocks of 94.7 come to 284.1, the width of the full line. The two leading tabs leave
    // parts 0 and 1 empty, so block b is found in part 2 + b. For a row starting "\t\t\t", part 2
    // is empty and the text falls in the middle block, which is how titles are centred.
    for (int b = 0; b < 3; ++b) {
        auto& bloc = d.addComputed(
            [genre, partie, b](const RenderContext& c) { return ComputedValue(genre(c) >= 2 ? partie(c, 2 + b) : QString()); },
            QRectF(b * 94.7, 0, 94.7, 5));
        bloc.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    return r;
}

namespace {

// A line of the minutes' tables: its label and, right-aligned in the amount column, its amount.
QString Tableau(const QString& libelle, const QString& montant) { return libelle + QLatin1Char('\t') + montant; }
// A row of signature blocks, side by side.
QString Signatures(const QStringList& blocs) { return QLatin1String("\t\t") + blocs.join(QLatin1Char('\t')); }

}  // namespace

// Composes the minutes as plain text from the loaded handover, the ledger and the establishment's
// data. An opening gives two sections; other motives give four, with the annex and the
// administrative certificate added. Without a loaded handover the list is empty. Run it inside one
// consistent read, as Initialiser does, since its amounts come from many separate queries.
std::vector<SectionPV> TdmPVRemiseService::ContenuPV() {
    std::vector<SectionPV> r;
    if (!passation_) return r;
    const QString& etab = contexte_.etablissementId;
    const QChar motifPV = motif();
    const bool ouverture = motifPV == QLatin1Char('O');
    auto a = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT REPRESENTANT_TPG, INSCRIT_AFCM, NO_AFCM, DATE_AFCM, GARANTIE_AFCM, "
                                              "CAUTION FROM AGENCES WHERE AGENCE_ID = :AGENCE"),
                               {{kAgence, contexte_.agence}});
    // Reads a column of the agency by its place in the SELECT; a missing row, a null or blanks all
    // give an empty string. Inserting a column in the query shifts the indexes used below.
    const auto txt = [&](int i) { return a->IsEmpty() || a->Fields(i).IsNull() ? QString() : a->Fields(i).AsString().trimmed(); };
    const QString representant = txt(0);
    const bool afcm = txt(1) == QLatin1String("O");
    // The guarantee comes from GARANTIE_AFCM when the agency is registered and from CAUTION
    // otherwise. A missing row or a null gives zero, which is later printed as a blank space.
    const Currency garantie = a->IsEmpty() ? Currency()
                              : afcm       ? (a->Fields(4).IsNull() ? Currency() : a->Fields(4).AsCurrency())
                                           : (a->Fields(5).IsNull() ? Currency() : a->Fields(5).AsCurrency());
    const QString dateAfcm = afcm && !a->IsEmpty() && !a->Fields(3).IsNull()
                                 ? a->Fields(3).AsDate().toString(QStringLiteral("dd/MM/yyyy"))
                                 : QString();
    // The accountant is taken from the agency's row, the other columns from the establishment's
    // own, because a member's outgoing accountant is the agency's. For motive 'C', the agency's
    // validation overwrites that name with the incoming one.
    auto e = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT (SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :AGENCE), "
                                              "CHEF_ETABLISSEMENT, VILLE, PATRONYME, COMPTA_BUD FROM ETABLISSEMENTS WHERE "
                                              "ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                               {{kAgence, contexte_.agence}, {kEtab, etab}});
    const auto et = [&](int i) { return e->IsEmpty() || e->Fields(i).IsNull() ? QString() : e->Fields(i).AsString().trimmed(); };
    // Sorting on the comparison puts the row of the current year first; if there is none, another
    // year's row is used instead of nothing. The answer just chooses the title given to the
    // representative in the opening sentence.
    const bool sepa = db::ScalarString(connexion(),
                                       QStringLiteral("SELECT SEPA FROM CONSTANTES ORDER BY ANNEE_EXERCICE = :A DESC LIMIT 1"),
                                       {{QStringLiteral("A"), contexte_.anneeExercice}})
                          .trimmed()
                          .startsWith(QLatin1Char('O'));
    // An opening has no outgoing accountant. The slashes fill his place wherever the name is
    // printed, and the grade is left empty.
    const QString sortant = ouverture ? QStringLiteral("///////////////") : et(0);
    const QString gradeSortant = ouverture ? QString() : passation_->gradeSortant;
    const QString entrant = passation_->comptableEntrant;
    const QString chef = et(1), ville = et(2);
    const QString date = passation_->dateRemiseService.date().toString(QStringLiteral("dd/MM/yyyy"));
    // The minute is padded to two digits and the hour is not, so five past nine reads "9 H 05".
    const QString heure = QStringLiteral("%1 H %2")
                              .arg(passation_->dateRemiseService.time().hour())
                              .arg(passation_->dateRemiseService.time().minute(), 2, 10, QLatin1Char('0'));
    const QString masque = MasqueMontantEdition();
    const auto montant = [&](Currency c) { return formatMask(c, masque); };
    // Prints nothing for a zero amount, where `montant` prints the zero. The table uses one or the
    // other depending on whether an empty cell or an explicit zero is wanted.
    const auto siNonNul = [&](Currency c) { return c.isZero() ? QString() : montant(c); };

    // The cash the establishment holds itself: the agency's own, or a member's for a change of map
    // (never a budget annex's).
    const bool agence = contexte_.EstAgence();
    // Decides which figures are the establishment's own: it governs the treasury account, the
    // values to be cashed and the source of the payments in progress, as well as the cash. A
    // budget annex gets false unless it is itself the agency.
    const bool caissePropre = agence || (motifPV == QLatin1Char('A') && !contexte_.EstSACD());
    const auto mouvements = [&](const char* fonction) {
        return SelectionnerMouvements(TypeSelection::Fonction, etab, QString::fromLatin1(fonction));
    };
    // The accounts of a function taken together: their debit and credit sums.
    const auto ensemble = [&](const char* fonction, Currency& debit, Currency& credit) {
        for (const MouvementCompte& m : mouvements(fonction)) {
            debit += m.debit;
            credit += m.credit;
        }
    };
    const int perimetre = PerimetreCaisse();
    // Zero for a member that holds no cash of its own. Otherwise the agency under motive 'C' asks
    // for the wider balance and the remaining cases for the establishment's alone.
    const Currency caisse = perimetre == 2 && !caissePropre ? Currency()
                                                            : SoldeCaisseAgence(perimetre != 0, etab, motifPV);
    // Here each account is balanced first and the balances are added, unlike `ensemble`, which
    // adds the debits and credits of the accounts before one balance is drawn.
    Currency tresor;
    for (const MouvementCompte& m : mouvements("DEPTR")) tresor += CalculerSolde(0, m.debit, m.credit);
    Currency dValen, cValen, dVirfd, cVirfd, dPmecr, cPmecr, dTrsrv, cTrsrv;
    ensemble("VALEN", dValen, cValen);
    ensemble("VIRFD", dVirfd, cVirfd);
    ensemble("PMECR", dPmecr, cPmecr);
    ensemble("TRSRV", dTrsrv, cTrsrv);
    // VIRFD is used twice: its debit balance belongs with the values to be cashed, its credit
    // balance with the payments in progress just below.
    const Currency valeursEncaissement = CalculerSolde(0, dValen, cValen) + CalculerSolde(0, dVirfd, cVirfd);
    // An establishment without its own cash shows the credit balance of TRSRV instead of PMECR and
    // VIRFD.
    const Currency reglements = caissePropre ? CalculerSolde(1, dPmecr, cPmecr) + CalculerSolde(1, dVirfd, cVirfd)
                                             : CalculerSolde(1, dTrsrv, cTrsrv);
    // Adds cash, treasury and values to be cashed. Payments in progress have their own line in the
    // table and are not part of this sum.
    const Currency total = caisse + (caissePropre ? tresor + valeursEncaissement : Currency());

    // The last numbers: from the base when the budget is kept here, else as the parameters gave them.
    const bool budget = et(4) == QLatin1String("O");
    // The index i follows the order of TPassation::derniers, where each number is followed by that
    // of its slip: 0 and 1 for mandates, 2 and 3 for reversal orders, and so on. With the budget
    // kept here, the number is read from the tables and trimmed, so "none" comes out empty;
    // otherwise a number that was not entered leaves thirteen blanks.
    const auto numero = [&](int i, TableNumero table, const char* origine) {
        if (budget) return DernierNumero(table, QString::fromLatin1(origine)).trimmed();
        return passation_->derniers[i] ? QString::number(*passation_->derniers[i]) : QString(13, QLatin1Char(' '));
    };
    const QString mandat = numero(0, TableNumero::Mandats, ""), bordMandat = numero(1, TableNumero::Bordereaux, "MD");
    const QString reversement = numero(2, TableNumero::OrdresReversement, ""),
                  bordReversement = numero(3, TableNumero::Bordereaux, "RV");
    const QString recette = numero(4, TableNumero::OrdresRecettes, ""), bordRecette = numero(5, TableNumero::Bordereaux, "RC");
    const QString annulation = numero(6, TableNumero::OrdresAnnulRecettes, ""),
                  bordAnnulation = numero(7, TableNumero::Bordereaux, "AR");
    // Payment orders have no place among the handover parameters, so they are read from the tables
    // whether or not the budget is kept here.
    const QString ordrePaiement = DernierNumero(TableNumero::OrdresPaiements).trimmed(),
                  bordPaiement = DernierNumero(TableNumero::Bordereaux, QStringLiteral("OP")).trimmed();

    // First section: who hands over to whom, then the title of an opening or the table of the
    // situation. The order in which lines are added is the order in which they are printed.
    SectionPV premiere{QStringLiteral("PROCES-VERBAL DE REMISE DE SERVICE CONSTATANT"), QStringLiteral("21"), {}};
    premiere.lignes << QStringLiteral("1 - La situation des services confiés à : ") + sortant;
    if (!ouverture)
        premiere.lignes << QStringLiteral("        Grade : ") + gradeSortant << QStringLiteral("        Agent comptable sortant");
    premiere.lignes << QStringLiteral("2 - De la remise de ces services à : ") + entrant
                    << QStringLiteral("        Grade : ") + passation_->gradeEntrant
                    << QStringLiteral("        Agent comptable entrant");
    premiere.lignes << QStringLiteral("        Le ") + date + QStringLiteral(" à ") + heure + QStringLiteral(" nous soussignés ") +
                           chef + QStringLiteral(" ou son représentant avons procédé à la remise de service de : ") +
                           (ouverture ? sortant + QStringLiteral(" à ") + entrant
                                      : sortant + QStringLiteral(", agent comptable sortant à ") + entrant) +
                           QStringLiteral(", agent comptable entrant, en présence de ") + representant +
                           (sepa ? QStringLiteral(", représentant le directeur régional ou départemental des finances "
                                                  "publiques.")
                                 : QStringLiteral(", représentant le Trésorier-Payeur général."));
    if (ouverture) {
        // Three tabs before the text and one after put it in the middle block, which centres it on
        // the page.
        premiere.lignes << QStringLiteral("\t\t\tOUVERTURE DU POSTE COMPTABLE\t");
    } else {
        premiere.lignes << QStringLiteral("     Après nous avoir fait remettre les livres, états, documents et pièces "
                                          "comptables, ainsi que les espèces et valeurs détenues par le comptable sortant, "
                                          "avons vérifié la balance, certifié les états de développement de solde des "
                                          "comptes annexés au présent procès-verbal et avons reconnu les disponibilités de "
                                          "l'établissement :");
        if (agence) premiere.lignes << QString();
    }
    if (!ouverture) {
        premiere.lignes << QStringLiteral("SITUATION DES SERVICES");
        // Tells a cell that does not apply apart from one that is merely empty because its amount
        // is zero.
        const QString sansObjet = QStringLiteral("Sans objet");
        const bool billets = agence || (caissePropre && motifPV == QLatin1Char('A'));
        premiere.lignes << Tableau(QStringLiteral("Compte de caisse"), siNonNul(SoldeTresorerie()))
                        << Tableau(QStringLiteral("Caisse"), contexte_.EstSACD() ? sansObjet : siNonNul(caisse))
                        << Tableau(QStringLiteral("        Billets de banque"),
                                   billets ? montant(MontantPVCaisse(QLatin1Char('B'))) : sansObjet)
                        << Tableau(QStringLiteral("        Pièces de monnaie"),
                                   billets ? montant(MontantPVCaisse(QLatin1Char('P'))) : sansObjet)
                        << Tableau(QStringLiteral("Compte Trésor"), caissePropre ? siNonNul(tresor) : sansObjet)
                        << Tableau(QStringLiteral("Valeurs à l'encaissement"),
                                   caissePropre ? siNonNul(valeursEncaissement) : QString())
                        << Tableau(QStringLiteral("Règlement en cours de traitement"), siNonNul(reglements))
                        << Tableau(QStringLiteral("Total"), montant(total));
        Currency dP, cP, dC, cC;
        // The presence of accounts is tested apart from their balance: accounts that balance to
        // zero print an explicit zero, while having no such account leaves the cell empty.
        const bool portefeuille = !mouvements("TVALP").empty(), correspondant = !mouvements("TVALC").empty();
        ensemble("TVALP", dP, cP);
        ensemble("TVALC", dC, cC);
        premiere.lignes << Tableau(QStringLiteral("Valeurs inactives en portefeuille"),
                                   portefeuille ? montant(CalculerSolde(2, dP, cP)) : QString())
                        << Tableau(QStringLiteral("Valeurs inactives chez le correspondant"),
                                   correspondant ? montant(CalculerSolde(2, dC, cC)) : QString());
    }
    r.push_back(premiere);

    // The annex serves to reconcile the printed balances with the situation on the actual day. Its
    // lines for unrecorded operations and final balances are left empty on purpose, as those
    // figures are not known to the ledger.
    if (!ouverture) {
        const QString vide;
        r.push_back({QStringLiteral("PROCES-VERBAL DE REMISE DE SERVICE"), QStringLiteral("21"),
                     {QStringLiteral("ANNEXE A LA SITUATION DES SERVICES"),
                      QStringLiteral("Les soldes portés sur le procès-verbal de remise de service correspondent à la "
                                     "balance de remise de service."),
                      QStringLiteral("Si des relevés  de compte trésor sont parvenus à l'établissement entre la date "
                                     "d'édition et la date effective de la remise d'une part, et si la caisse est modifiée "
                                     "d'autre part, il est nécessaire de faire un état de concordance entre ces soldes du "
                                     "modèle :"),
                      Tableau(QStringLiteral("Solde de la balance du compte 5151"), caissePropre ? montant(tresor) : vide),
                      Tableau(QStringLiteral("Opérations non enregistrées dans la comptabilité "), vide),
                      Tableau(QStringLiteral("Solde lors de la remise de service"), vide),
                      Tableau(QStringLiteral("Solde de la balance du compte de caisse"), caissePropre ? montant(caisse) : vide),
                      Tableau(QStringLiteral("Opérations non enregistrées dans la comptabilité "), vide),
                      Tableau(QStringLiteral("Solde lors de la remise de service"), vide)}});
    }

    // Keeps a gap of n blanks in the sentence when there is no amount, so the text around it does
    // not close up. An inventory of zero leaves 26 blanks before the comma that follows.
    const auto ouBlancs = [](const QString& t, int n) { return t.isEmpty() ? QString(n, QLatin1Char(' ')) : t; };
    const Currency inventaire = MontantTotalInventaire(etab), patrimoine = ValeurPatrimoine();
    SectionPV seconde{QStringLiteral("PROCES-VERBAL DE REMISE DE SERVICE"), QStringLiteral("21"), {}};
    // The amounts and names are set into running sentences, each of which must stay free of tabs
    // to be printed as a paragraph. The numbers for the authorising officer's payment orders are
    // left blank, since no value is read for them.
    seconde.lignes << QStringLiteral("De l'inventaire des denrées et marchandises existant en magasin, il ressort qu'à ce "
                                     "jour, la valeur des approvisionnements de toute nature s'élève à ") +
                          ouBlancs(siNonNul(inventaire), 26) +
                          QStringLiteral(", et que la valeur du patrimoine est, d'après les comptes du bilan, estimée à ") +
                          ouBlancs(siNonNul(patrimoine), 26) + QStringLiteral("(valeur brute).")
                   << QStringLiteral("\t\t\tREMISE DE SERVICES\t")
                   << entrant + QStringLiteral(", nouvel agent comptable, nous ayant justifié de sa nomination et de sa "
                                               "prestation de serment et présenté l'extrait d'inscription n° ") +
                          txt(2) + QStringLiteral(" délivré le ") + dateAfcm +
                          QStringLiteral(" constatant que l'A.F.C.M. consent à substituer sa garantie pour une somme de ") +
                          ouBlancs(siNonNul(garantie), 13) + QStringLiteral(" au cautionnement d'égale somme, avons remis à ") +
                          entrant + QStringLiteral(", les livres, états, pièces, etc... relatifs aux dits services.")
                   << QStringLiteral("Après cette remise, ") + entrant +
                          QStringLiteral(", a déclaré,  prendre en charge, sous la réserve déterminée de l'article 21 du "
                                         "décret n° 2008-228 du 5 mars 2008 modifié, tous les éléments de la comptabilité "
                                         "ainsi que les denrées et marchandises existant en magasin et le matériel inscrit "
                                         "à l'inventaire.")
                   << QStringLiteral("OBSERVATIONS")
                   << QStringLiteral("- Les écritures de dépenses sont arrêtées au mandat n° ") + mandat +
                          QStringLiteral(" bordereau n° ") + bordMandat
                   << QStringLiteral("- Les écritures de reversement sont arrêtées à l'ordre de reversement n° ") +
                          reversement + QStringLiteral(" bordereau n° ") + bordReversement
                   << QStringLiteral("- Les écritures de recettes sont arrêtées à l'ordre de recette n° ") + recette +
                          QStringLiteral(" bordereau n° ") + bordRecette
                   << QStringLiteral("- Les écritures d'annulation ou de réductions de recettes sont arrêtées à l'ordre "
                                     "d'annulation-réduction de recettes n° ") +
                          annulation + QStringLiteral(" bordereau n° ") + bordAnnulation
                   << QStringLiteral("- Les ordres de paiement de l'ordonnateur sont arrêtés au n°               "
                                     "bordereau n°              ")
                   << QStringLiteral("- Les ordres de paiement du comptable sont arrêtés au n° ") + ordrePaiement +
                          QStringLiteral(" bordereau n° ") + bordPaiement
                   << QStringLiteral("- La situation des dépenses engagées est présentée dans le tableau ci-joint")
                   << QStringLiteral("- Les opérations d'intégration du patrimoine sont effectuées à la date : ") +
                          passation_->avancement;
    // A year that was not entered gives an empty string, so the label is still printed with
    // nothing after it.
    const auto annee = [](const std::optional<int>& x) { return x ? QString::number(*x) : QString(); };
    seconde.lignes << QStringLiteral("- Compte financier présenté ")
                   << QStringLiteral("        à l'autorité académique : ") + annee(passation_->anneeAcademie)
                   << QStringLiteral("        à la collectivité territoriale de rattachement : ") +
                          annee(passation_->anneeCollectivite)
                   << QStringLiteral("        au juge des comptes ou au pôle d'apurement administratif : ") +
                          annee(passation_->anneeJuge);
    // The signature blocks: the head of establishment, the outgoing and the incoming accountants, the
    // representative; an opening signs only the head and the incoming accountant.
    seconde.lignes << QString() << QStringLiteral("Fait à ") + ville + QStringLiteral(", le ") + date;
    // Signatures are built as parallel rows of three blocks: role, note, then name. A name must
    // keep the same position as its role in the rows above; an empty string holds the place of a
    // block with nothing to show.
    if (ouverture) {
        seconde.lignes << Signatures({QStringLiteral("L'Ordonnateur,"), QStringLiteral("Le Comptable entrant,"), QString()})
                       << Signatures({QStringLiteral("(ou son représentant)"), QString(), QString()})
                       << Signatures({chef, entrant, QString()});
    } else {
        seconde.lignes << Signatures({QStringLiteral("L'Ordonnateur,"), QStringLiteral("Le Comptable sortant,"),
                                      QStringLiteral("Le Comptable entrant,")})
                       << Signatures({QStringLiteral("(ou son représentant)"), QStringLiteral("(ou son représentant)"),
                                      QString()})
                       << Signatures({chef, sortant, entrant}) << QString()
                       << Signatures({QString(), QStringLiteral("Le représentant du directeur des finances publiques,"),
                                      QString()})
                       << Signatures({QString(), representant, QString()});
    }
    r.push_back(seconde);

    // An opening has no outgoing accountant whose service could be certified, so the certificate
    // is left out.
    if (!ouverture) {
        r.push_back({QStringLiteral("ATTESTATION ADMINISTRATIVE"), QStringLiteral("22"),
                     {QStringLiteral("Vu le procès-verbal de remise de service du ") + date,
                      QStringLiteral("        Le chef d'établissement soussigné, ordonnateur des dépenses et des recettes "
                                     "du ") + et(3),
                      QStringLiteral("estime que ") + sortant + QStringLiteral(", ") + gradeSortant +
                          QStringLiteral(", agent comptable sortant (1) :"),
                      QStringLiteral("        - a satisfait à ses obligations réglementaires de comptable public"),
                      QStringLiteral("        - n'a pas satisfait à ses obligations réglementaires de comptable public (2)"),
                      QString(),
                      Signatures({QString(), QString(), QStringLiteral("Fait à ") + ville + QStringLiteral(", le ") + date}),
                      Signatures({QString(), QString(), QStringLiteral("L'Ordonnateur,(3)")}),
                      Signatures({QString(), QString(), chef}),
                      QString(),
                      QStringLiteral("(1) Rayer la mention inutile ci-après"),
                      QStringLiteral("(2) Dans l'hypothèse où l'agent n'a pas satisfait à ses obligations, établir un "
                                     "certificat de carence"),
                      QStringLiteral("(3) Indiquer la qualité du signataire")}});
    }
    return r;
}

// Runs the whole printing: checks, consistent read, preview, printed flag. False means that the
// checks refused and nothing was shown. True means that the preview took place, whether or not
// anything was printed; `imprime` tells that apart and may be null.
bool TdmPVRemiseService::Initialiser(const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime) {
    if (imprime) *imprime = false;
    if (!ControlerAvantImpression()) return false;
    std::vector<SectionPV> sections;
    // The handover is loaded again inside the consistent read, so that the flags, names and
    // amounts in the minutes belong to the same state of the data. The transaction of the checks
    // is already closed by now.
    dm_.LectureCoherente([&] {
        chargerPassation();
        sections = ContenuPV();
    });
    auto etat = CreerEtatPVRemise(sections, entete);
    bool fait = false;
    // `fait` is a local captured by reference and the report is owned here, so the preview must be
    // finished with both when `apercu` returns. A signal arriving later would not be counted.
    QObject::connect(etat.get(), &Report::printingCompleted, [&fait] { fait = true; });
    apercu(*etat);
    // Reports that printing was completed, not that the flag was set: ApresImpression may still
    // refuse it if a document was sent back to print in the meantime.
    if (imprime) *imprime = fait;
    ApresImpression(fait);
    return true;
}

}  // namespace qor::ledrin::handover
