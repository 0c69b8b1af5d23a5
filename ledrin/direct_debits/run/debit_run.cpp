/*
 * Reads what a direct debit run needs from MySQL and writes what the run leaves behind:
 * collections, mandate use, debtor balances, receipts, ledger entries and refunds. The reading
 * methods copy rows into plain structs, and the writing methods take ids, amounts and structs of
 * the same kinds back. The methods share the connection in dm_ and the session in ctx_, whose
 * working date stamps the new documents. PoserFlag, LibererFlag and ControleCaduciteMandat open
 * and commit their own transactions. The run's writes open none themselves and rely on row locks,
 * so the caller must hold one transaction around them, starting with EcheanceLancee, which refuses
 * a due date already launched. A failed write is logged and thrown again, so that the caller can
 * give up the whole transaction.
 */
#include "ledrin/direct_debits/run/debit_run.h"

#include "framework/business_objects_payments.h"
#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/user.h"
#include "ledrin/direct_debits/calendar/bdf_calendar.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/payments/beneficiaries.h"
#include "ledrin/receipts/receipts.h"
#include "platform/db/db_error.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"

#include <unordered_map>

namespace qor::ledrin::direct_debits::run {

namespace {

// The messages hold French accents, so the literals are read as UTF-8; column and operation names
// are plain ASCII and go through Latin-1.
QString L(const char* s) { return QString::fromUtf8(s); }
// std::int64_t is long on some platforms and long long on others; the cast fixes one type, so the
// same db::Value constructor is chosen everywhere.
db::Value I(std::int64_t v) { return db::Value(static_cast<long long>(v)); }
// Zero or a negative id means "none" and is written as NULL. It mirrors entier, which reads a NULL
// id as 0, so an absent mandate stays absent when a line is read and then stored.
db::Value idOuNul(std::int64_t v) { return v > 0 ? I(v) : db::Value(); }
// A NULL column and a blank one both come out empty, so callers need a single test.
QString texte(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString().trimmed();
}
// A NULL amount counts as zero, which lets callers add and compare without a test.
Currency montant(db::Dataset& q, const char* nom) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? Currency() : f.AsCurrency();
}
// The last argument is what NULL reads as: 0 by default, or -1 where the caller needs the "no
// collection" value that DernierPrelevement returns.
std::int64_t entier(db::Dataset& q, const char* nom, std::int64_t nul = 0) {
    const auto& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? nul : f.AsLargeInt();
}
// Takes its argument by value because QString::remove edits in place; "12 34 56" gives "123456"
// and the caller's string is untouched.
QString sansBlancs(QString t) { return t.remove(QLatin1Char(' ')); }

// Logs a failed write as the run's warning, then lets it go up.
template <class F>
auto journalise(TdmMain& dm, const char* texteLog, const char* operation, F&& f) {
    try {
        // Whatever the callable returns is passed through, so the same wrapper serves methods that
        // return an id, a flag, a count or nothing of use.
        return f();
    } catch (const std::exception& e) {
        // The operation is the name the log shows, not necessarily the calling method:
        // EnregistrePrelevements logs its steps under InserePrelevement and MajAvanceDebiteur.
        dm.Log('W', L("LEDRIN : ") + L(texteLog) + QString::fromUtf8(e.what()),
               QStringLiteral("TdmAssistPrelevement.") + QString::fromLatin1(operation));
        // A bare throw keeps the exception's own type, so an EQorError thrown inside the callable
        // reaches the user's side as an EQorError and not as a plain std::exception.
        throw;
    }
}

// Access filter to be spliced into a WHERE clause. The query must name ETABLISSEMENTS as E and
// bind :u; a negative :u turns the filter off, any other value keeps the establishments that
// ACCEDE grants to that user.
const QString kAccede = QStringLiteral(
    "(:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u))");

// The debtor's identity, address and current mandate.
const QString kDebiteur = QStringLiteral(
    "D.DEBITEUR_ID, D.NUMERO, D.NOM, D.PRENOM, D.ADRESSE_1, D.ADRESSE_2, D.CODE_POSTAL, D.VILLE, D.TITULAIRE_COMPTE, "
    "D.RIB, D.DOMICILIATION, D.MONTANT_ECHEANCIER, D.MANDAT_SEPA_ID, M.IBAN, M.BIC, M.RUM ");
// Needs DEBITEURS under the alias D. The number comes last so that namesakes keep a steady order,
// and the leading space lets it follow any clause.
const QString kOrdre = QStringLiteral(" ORDER BY D.NOM, D.PRENOM, D.NUMERO");

}  // namespace

TdmAssistPrelevement::TdmAssistPrelevement(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// Reads the row under the cursor without moving it. The columns are found by name, so a query that
// feeds it must deliver every name read here, from whichever table suits it: kDebiteur takes the
// account holder from the debtor, LignesReprise takes it from the mandate. The amounts to collect,
// the last collection and the sequence are left to the callers.
TLigneDebiteur TdmAssistPrelevement::ligneDe(db::Dataset& q) {
    TLigneDebiteur l;
    l.debiteurId = entier(q, "DEBITEUR_ID");
    l.numero = texte(q, "NUMERO");
    l.nom = texte(q, "NOM");
    l.prenom = texte(q, "PRENOM");
    l.adresse1 = texte(q, "ADRESSE_1");
    l.adresse2 = texte(q, "ADRESSE_2");
    l.codePostal = texte(q, "CODE_POSTAL");
    l.ville = texte(q, "VILLE");
    l.titulaire = texte(q, "TITULAIRE_COMPTE");
    l.rib = texte(q, "RIB");
    l.domiciliation = texte(q, "DOMICILIATION");
    l.echeancier = montant(q, "MONTANT_ECHEANCIER");
    // Both ids start as the debtor's current mandate. LignesReprise then replaces mandatFichierId
    // alone, since a stored collection may have used an earlier mandate.
    l.mandatId = l.mandatFichierId = entier(q, "MANDAT_SEPA_ID");
    l.iban = texte(q, "IBAN");
    l.bic = texte(q, "BIC");
    l.rum = texte(q, "RUM");
    return l;
}

// Lists the establishments that have both direct debit and general accounting switched on and that
// the user may open. A session without a user passes -1, which lifts the access filter of kAccede.
std::vector<EtablissementRun> TdmAssistPrelevement::OuvrirEtablissements() {
    // The IF sorts establishments that are their own agency first (0 before 1), then the others by
    // code.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.ETAB_ID FROM ETABLISSEMENTS E WHERE "
                                              "E.PRELEVEMENT = 'O' AND E.COMPTA_GENE = 'O' AND ") +
                                   kAccede +
                                   QStringLiteral(" ORDER BY IF(E.AGENCE_ID = E.ETABLISSEMENT_ID, 0, 1), E.ETABLISSEMENT_ID"),
                               {{QStringLiteral("u"), ctx_.user ? ctx_.user->UtilisateurId() : -1}});
    std::vector<EtablissementRun> r;
    // Fields are read by position, so the order of the SELECT list and that of the struct's
    // members must change together.
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsInteger()});
    return r;
}

// Lists the due dates still waiting, earliest settlement first. EcheanceLancee fills
// DATE_LANCEMENT, so a launched due date no longer appears here once its transaction is committed.
std::vector<EcheanceRun> TdmAssistPrelevement::OuvrirEcheances(const QString& etablissement) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ECHEANCE_PRELEVEMENT_ID, DATE_REGLEMENT, TRIMESTRE, EXERCICE FROM "
                                              "ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e AND DATE_LANCEMENT IS NULL "
                                              "ORDER BY DATE_REGLEMENT"),
                               {{QStringLiteral("e"), etablissement}});
    std::vector<EcheanceRun> r;
    // A due date may have no quarter or no year; 0 stands for either one.
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsDate(), q->Fields(2).IsNull() ? 0 : q->Fields(2).AsInteger(),
                     q->Fields(3).IsNull() ? 0 : q->Fields(3).AsInteger()});
    return r;
}

bool TdmAssistPrelevement::ExisteJoursInconnus(const QDate& debut, const QDate& fin) {
    return calendar::ExisteJoursInconnus(dm_, debut, fin);
}
QDate TdmAssistPrelevement::RetrancherJoursOuvres(int n, const QDate& date) {
    return calendar::RetrancherJoursOuvres(dm_, n, date);
}
QChar TdmAssistPrelevement::GetStatutJourBDF(const QDate& date) { return calendar::GetStatutJourBDF(dm_, date); }

// Looks for a student of a collectable debtor whose quality and category have no tariff row, or
// only one marked AUTO. The LEFT JOIN to the tariffs leaves NULL where nothing matches, and a
// student without a category matches nothing, since NULL equals no value. Only the first case in
// order is returned, so the caller must ask again after each correction.
QString TdmAssistPrelevement::GetTarifManquant(const QString& etablissement) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT EL.QUALITE_ELEVE_ID, COALESCE(C.CODE, '') FROM ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = "
                       "EL.DEBITEUR_ID LEFT JOIN CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID "
                       "LEFT JOIN TARIFS_PRELEVEMENTS T ON T.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID AND T.QUALITE_ELEVE_ID = "
                       "EL.QUALITE_ELEVE_ID AND T.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE EL.ETABLISSEMENT_ID = :e "
                       "AND D.OK_POUR_PRELEVER = 'O' AND COALESCE(EL.QUALITE_ELEVE_ID, '') <> '9' AND "
                       "(T.TARIF_PRELEVEMENT_ID IS NULL OR T.AUTO = 'O') ORDER BY EL.QUALITE_ELEVE_ID, C.CODE LIMIT 1"),
        {{QStringLiteral("e"), etablissement}});
    // "XX" is the answer when no tariff is missing; callers must compare with it and not test for
    // an empty string.
    if (q->IsEmpty()) return QStringLiteral("XX");
    // The code is a COALESCE without an alias, so it is read by position. A student of quality Q
    // without a category gives "Q - ", with nothing after the dash.
    return texte(*q, "QUALITE_ELEVE_ID") + QStringLiteral(" - ") + q->Fields(1).AsString();
}

// Checks a settlement date in a fixed order: the refusals return at once, then a warning may be
// set, then a question may take its place. Only a date that passes every refusal can reach the
// last two.
ControleDateReglement TdmAssistPrelevement::ControlerDateReglement(const QDate& reglement, const QDate& echeance) {
    ControleDateReglement c;
    // Worked out before any test, so the presentation date, three working days before settlement,
    // comes back with every outcome, refusals included.
    c.presentation = RetrancherJoursOuvres(3, reglement);
    // Captures c by reference and returns a copy, so a refusal also carries the presentation date
    // computed above.
    const auto refus = [&](const char* m) {
        c.genre = ControleDateReglement::Refusee;
        c.message = L(m);
        return c;
    };
    if (GetStatutJourBDF(reglement) != QLatin1Char('O'))
        return refus("La date de règlement doit être un jour ouvré de la Banque de France.");
    // An invalid date means that the calendar could not supply the working days to count back.
    // This must be tested before the comparison with the working date further down, which makes
    // sense only for a valid date.
    if (!c.presentation.isValid())
        return refus("La date de présentation ne peut être calculée. Veuillez compléter le calendrier Banque de France.");
    // The limit counts calendar days and includes the 45th: from a working date of 1 March, 15
    // April is accepted and 16 April refused.
    if (reglement > ctx_.dateTravail.addDays(45))
        return refus("La date de règlement ne doit pas être postérieure de plus de 45 jours calendaires de la date de travail.");
    if (reglement != echeance) {
        c.genre = ControleDateReglement::Avertissement;
        // The text is stored twice on purpose: message may be overwritten by the question below,
        // while avertissement keeps the warning for the caller to show as well.
        c.message = c.avertissement =
            L("Vous avez choisi une date de règlement différente de la date d'échéance : vous devez prendre vos "
              "dispositions afin de pouvoir faire face aux obligations réglementaires liées aux dates d'échéances.");
    }
    // The comparison is strict, so a presentation date equal to the working date is still in time;
    // one day earlier raises the question.
    if (c.presentation < ctx_.dateTravail) {
        // Asked after the warning above, which stays to be told, when both apply.
        c.genre = ControleDateReglement::Question;
        c.message = L("La date limite de présentation correspondant à la date de règlement est dépassée. \rVoulez-vous "
                      "modifier la date de règlement ?");
    }
    return c;
}

// True as soon as one row of CONSTANTES has SEPA set to 'O', whatever its case or surrounding
// spaces, and a CODE_METROPOLE that does not start with 'T'. A NULL code makes the comparison
// NULL, so that row does not count.
bool TdmAssistPrelevement::ModeSepa() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM CONSTANTES WHERE UPPER(TRIM(SEPA)) = 'O' AND LEFT(CODE_METROPOLE, 1) <> 'T'"));
}

// All three accounts must be filled; an unknown establishment also gives false. Ask this before
// the run: OuvrirEtabAPrelever reads a NULL account as 0, and the receipt and payment inserts
// write the id they are given without a further test.
bool TdmAssistPrelevement::ComptesPrelevementRenseignes(const QString& etablissement) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND COMPTE_PRLVT IS NOT NULL "
                                     "AND COMPTE_REJET_PRLVT IS NOT NULL AND COMPTE_PAIEMENT IS NOT NULL"),
                      {{QStringLiteral("e"), etablissement}});
}

// Becomes true once EcheanceLancee has stored SEPA = 'O' on any due date of the establishment;
// launches made outside SEPA do not count.
bool TdmAssistPrelevement::IsPrelevementPrecedent(const QString& etablissement) {
    return journalise(dm_, "Erreur lors de la recherche d'un prélèvement précédent : ", "IsPrelevementPrecedent", [&] {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e AND SEPA = 'O'"),
                          {{QStringLiteral("e"), etablissement}});
    });
}

// Gathers in one row the establishment, its deposit account, and the people and institutions
// around them. R is the establishment that owns the deposit account and may differ from E, the one
// collected for; A is the agency of E, and T keeps the deposit account.
TEtabAPrelever TdmAssistPrelevement::OuvrirEtabAPrelever(const QString& etablissement) {
    // LEFT JOINs throughout, so an establishment with no deposit account or agency still gives a
    // row, with those members empty or zero.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.ETAB_ID, E.PATRONYME, E.PATRONYME_ABREGE, R.ETABLISSEMENT_ID AS R_CODE, "
                       "R.PATRONYME_ABREGE AS R_ABREGE, R.PATRONYME AS R_NOM, A.COMPTABLE, A.TELEPHONE, A.EMAIL, "
                       "T.LIBELLE AS T_LIBELLE, T.CODIQUE, T.IBAN AS T_IBAN, E.PRELEVEMENT_MIN, CD.REMETTANT_BDF, "
                       "CD.GUICHET_BDF, CD.RIB AS CD_RIB, CD.IBAN AS CD_IBAN, CD.ICS, CD.TITULAIRE, E.COMPTE_PRLVT, "
                       "E.COMPTE_AVANCE, E.COMPTE_REMBOURSEMENT, E.COMPTE_PAIEMENT, E.COMPTE_DEPOT_ID, E.COMPTE_ETJUM_ID, E.COMPTE_REJET_PRLVT, E.LETTRE_ENCAISSEMENTS "
                       "FROM ETABLISSEMENTS E LEFT JOIN COMPTES_DEPOTS CD ON CD.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
                       "LEFT JOIN ETABLISSEMENTS R ON R.ETABLISSEMENT_ID = CD.ETABLISSEMENT_ID "
                       "LEFT JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = E.AGENCE_ID "
                       "LEFT JOIN TENEURS_COMPTES T ON T.TENEUR_ID = CD.TENEUR_ID WHERE E.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), etablissement}});
    TEtabAPrelever t;
    // An unknown establishment gives a default struct; the empty code is how the caller can tell.
    if (q->IsEmpty()) return t;
    t.code = texte(*q, "ETABLISSEMENT_ID");
    t.etabId = static_cast<int>(entier(*q, "ETAB_ID"));
    t.patronyme = texte(*q, "PATRONYME");
    t.patronymeAbrege = texte(*q, "PATRONYME_ABREGE");
    t.remettantCode = texte(*q, "R_CODE");
    t.remettantAbrege = texte(*q, "R_ABREGE");
    t.remettantNom = texte(*q, "R_NOM");
    t.comptable = texte(*q, "COMPTABLE");
    t.telephone = texte(*q, "TELEPHONE");
    t.email = texte(*q, "EMAIL");
    t.teneurLibelle = texte(*q, "T_LIBELLE");
    t.codique = texte(*q, "CODIQUE");
    // The bank identifiers may be stored in spaced groups; they are joined up here so that what
    // uses them gets plain characters. The same is done for the deposit RIB and IBAN below.
    t.teneurIban = sansBlancs(texte(*q, "T_IBAN"));
    t.minimum = montant(*q, "PRELEVEMENT_MIN");
    t.remettantBdf = texte(*q, "REMETTANT_BDF");
    t.guichetBdf = texte(*q, "GUICHET_BDF");
    t.ribDepot = sansBlancs(texte(*q, "CD_RIB"));
    t.ibanDepot = sansBlancs(texte(*q, "CD_IBAN"));
    t.ics = texte(*q, "ICS");
    t.creancier = texte(*q, "TITULAIRE");
    t.comptePrelevement = entier(*q, "COMPTE_PRLVT");
    t.compteAvance = entier(*q, "COMPTE_AVANCE");
    t.compteRemboursement = entier(*q, "COMPTE_REMBOURSEMENT");
    t.comptePaiement = entier(*q, "COMPTE_PAIEMENT");
    t.compteDepotId = static_cast<int>(entier(*q, "COMPTE_DEPOT_ID"));
    t.compteLiaison = entier(*q, "COMPTE_ETJUM_ID");
    t.compteRejet = entier(*q, "COMPTE_REJET_PRLVT");
    t.lettreEncaissements = texte(*q, "LETTRE_ENCAISSEMENTS");
    return t;
}

// Finds the debtor's latest collection by settlement date, not by id, because due dates need not
// be recorded in date order: collection 10 settled in May comes before collection 12 settled in
// April. The id only breaks ties. Gives -1 when nothing has ever been collected.
std::int64_t TdmAssistPrelevement::DernierPrelevement(std::int64_t debiteurId) {
    // A refund collects nothing: the sequence rule and the amendments look at the last collection.
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT P.PRELEVEMENT_ID FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON "
                                            "EP.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID WHERE P.DEBITEUR_ID = :d "
                                            "AND P.M_PRELEVE > 0 ORDER BY EP.DATE_REGLEMENT DESC, P.PRELEVEMENT_ID DESC "
                                            "LIMIT 1"),
                             {{QStringLiteral("d"), I(debiteurId)}}, -1);
}

// Collects the facts and leaves the decision to TypeSequence: the current mandate's origin,
// reference and bank details beside those of the mandate used by the last collection. Call it
// before the new collection is stored, otherwise that collection would be found as the last one
// and compared with itself.
QChar TdmAssistPrelevement::GetTypeSequenceDebiteur(std::int64_t debiteurId) {
    return journalise(dm_, "Erreur lors de récupération des informations du débiteur : ", "GetTypeSequenceDebiteur", [&] {
        EtatSequence e;
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT M.ORIGINE, M.RUM, M.BIC, M.IBAN FROM DEBITEURS D LEFT JOIN MANDATS_SEPA "
                                                  "M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = :d"),
                                   {{QStringLiteral("d"), I(debiteurId)}});
        // An unknown debtor is not an error here: TypeSequence is told so through existe and still
        // gives the answer.
        if (q->IsEmpty()) {
            e.existe = false;
            return TypeSequence(e);
        }
        e.origine = texte(*q, "ORIGINE");
        e.rum = texte(*q, "RUM");
        e.bic = texte(*q, "BIC");
        e.iban = texte(*q, "IBAN");
        const std::int64_t dernier = DernierPrelevement(debiteurId);
        // The previous fields are filled only when a collection exists; DernierPrelevement's -1
        // leaves precedent at its default.
        if (dernier > 0) {
            e.precedent = true;
            // The LEFT JOIN keeps a row for a collection stored without a mandate; its reference,
            // BIC and IBAN then read as empty.
            auto p = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT M.RUM, M.BIC, M.IBAN FROM PRELEVEMENTS P LEFT JOIN MANDATS_SEPA M ON "
                                                      "M.MANDAT_SEPA_ID = P.MANDAT_SEPA_ID WHERE P.PRELEVEMENT_ID = :p"),
                                       {{QStringLiteral("p"), I(dernier)}});
            e.rumPrecedent = texte(*p, "RUM");
            e.bicPrecedent = texte(*p, "BIC");
            e.ibanPrecedent = texte(*p, "IBAN");
        }
        return TypeSequence(e);
    });
}

// Builds the lines of an advance: for each collectable debtor, the sum of the tariffs of the
// students attached to it in the same establishment. Students at 45.00 and 30.00 give one line of
// 75.00. A student without a tariff adds nothing and raises no error, so GetTarifManquant has to
// be asked first.
std::vector<TLigneDebiteur> TdmAssistPrelevement::LignesAvance(const QString& etablissement) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT ") + kDebiteur +
            QStringLiteral(", (SELECT COALESCE(SUM(T.MONTANT), 0) FROM ELEVES EL JOIN TARIFS_PRELEVEMENTS T ON "
                           "T.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID AND T.QUALITE_ELEVE_ID = EL.QUALITE_ELEVE_ID AND "
                           "T.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE EL.DEBITEUR_ID = D.DEBITEUR_ID AND "
                           "EL.ETABLISSEMENT_ID = D.ETABLISSEMENT_ID) AS SOMME FROM DEBITEURS D LEFT JOIN MANDATS_SEPA M ON "
                           "M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.ETABLISSEMENT_ID = :e AND D.OK_POUR_PRELEVER = 'O'") +
            kOrdre,
        {{QStringLiteral("e"), etablissement}});
    std::vector<TLigneDebiteur> r;
    for (q->First(); !q->Eof(); q->Next()) {
        const Currency somme = montant(*q, "SOMME");
        // The subquery turns "no tariff at all" into 0, and such debtors get no line.
        if (somme == Currency()) continue;
        TLigneDebiteur l = ligneDe(*q);
        // The amount to collect starts equal to the computed one; both are kept because both are
        // stored with the collection.
        l.calcule = l.aPrelever = somme;
        l.dernierPrelevement = DernierPrelevement(l.debiteurId);
        l.sequence = GetTypeSequenceDebiteur(l.debiteurId);
        r.push_back(std::move(l));
    }
    return r;
}

// When several due dates share the establishment and the settlement date, the lowest id is taken,
// so repeated calls give the same answer.
std::int64_t TdmAssistPrelevement::GetEcheanceId(const QString& etablissement, const QDate& reglement) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT ECHEANCE_PRELEVEMENT_ID FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :e AND "
                                            "DATE_REGLEMENT = :d ORDER BY ECHEANCE_PRELEVEMENT_ID LIMIT 1"),
                             {{QStringLiteral("e"), etablissement}, {QStringLiteral("d"), reglement}});
}

// Rebuilds the lines of a run from the stored collections. Name, address and schedule are the
// debtor's present ones, while the amounts, RIB, bank address, sequence and mandate details are
// those recorded. Rows with nothing collected, such as pure refunds, are left out.
std::vector<TLigneDebiteur> TdmAssistPrelevement::LignesReprise(const QString& etablissement, const QDate& echeance) {
    // kDebiteur does not fit here: the holder must come from the mandate and the RIB from the
    // collection. MANDAT_SEPA_ID stays the debtor's current mandate, and the recorded one travels
    // as MANDAT_ENREGISTRE.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT D.DEBITEUR_ID, D.NUMERO, D.NOM, D.PRENOM, D.ADRESSE_1, D.ADRESSE_2, D.CODE_POSTAL, D.VILLE, "
                       "D.MONTANT_ECHEANCIER, D.MANDAT_SEPA_ID, D.PRELEVEMENT_AVDER_ID, M.TITULAIRE_COMPTE, M.IBAN, M.BIC, "
                       "M.RUM, P.MANDAT_SEPA_ID AS MANDAT_ENREGISTRE, P.RIB, P.DOMICILIATION, P.M_CALCULE, P.M_PRELEVE, "
                       "P.TYPE_SEQUENCE FROM PRELEVEMENTS P JOIN ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = "
                       "P.ECHEANCE_PRELEVEMENT_ID JOIN DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID LEFT JOIN MANDATS_SEPA M "
                       "ON M.MANDAT_SEPA_ID = P.MANDAT_SEPA_ID WHERE EP.ETABLISSEMENT_ID = :e AND EP.DATE_REGLEMENT = :d AND "
                       "P.M_PRELEVE <> 0") +
            kOrdre,
        {{QStringLiteral("e"), etablissement}, {QStringLiteral("d"), echeance}});
    std::vector<TLigneDebiteur> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneDebiteur l = ligneDe(*q);
        // The file carries the mandate the collection used, with its signature date.
        l.mandatFichierId = entier(*q, "MANDAT_ENREGISTRE");
        l.calcule = montant(*q, "M_CALCULE");
        l.aPrelever = montant(*q, "M_PRELEVE");
        // The collection being read again has itself become the debtor's last one, so the previous
        // one is found in the "before last" column. This holds as long as no later collection has
        // been stored for the debtor. NULL reads as -1, as DernierPrelevement would answer.
        l.dernierPrelevement = entier(*q, "PRELEVEMENT_AVDER_ID", -1);
        const QString s = texte(*q, "TYPE_SEQUENCE");
        // An empty text has no first character to take, so it becomes a null QChar, which the
        // writers store as an empty sequence.
        l.sequence = s.isEmpty() ? QChar() : s.at(0);
        r.push_back(std::move(l));
    }
    return r;
}

// Fills two lists for an adjustment run: the debtors with their balances, and the unpaid
// receivables that may be collected from them. They are linked by the debtor's id.
void TdmAssistPrelevement::DonneesAjustement(const QString& etablissement, int trimestreId, int exercice,
                                             std::vector<DebiteurAjustement>& debiteurs,
                                             std::vector<CreanceAjustement>& creances) {
    // Cleared first, so a caller may pass vectors already used for another quarter without mixing
    // the two.
    debiteurs.clear();
    creances.clear();
    // Shared by both queries, so every receivable read belongs to a debtor of the first list.
    // Besides collectable debtors it keeps those with money left: 100 brought forward + 50 paid -
    // 120 used - 0 released leaves 30, which may be applied or refunded. Both queries must use the
    // alias D and bind :e.
    const QString condition = QStringLiteral(
        "D.ETABLISSEMENT_ID = :e AND (D.OK_POUR_PRELEVER = 'O' OR D.AVANCES_EX_ANT + D.VERSE - D.UTILISE - D.DEGAGE > 0)");
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ") + kDebiteur +
                                   QStringLiteral(", D.AVANCES_EX_ANT, D.VERSE, D.UTILISE, D.DEGAGE, D.OK_POUR_PRELEVER FROM "
                                                  "DEBITEURS D LEFT JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID "
                                                  "WHERE ") +
                                   condition + kOrdre,
                               {{QStringLiteral("e"), etablissement}});
    for (q->First(); !q->Eof(); q->Next()) {
        DebiteurAjustement d;
        d.ligne = ligneDe(*q);
        // The old-style account details are dropped for adjustments, so these lines carry the IBAN
        // and BIC alone.
        d.ligne.rib.clear();
        d.ligne.domiciliation.clear();
        d.avancesExAnt = montant(*q, "AVANCES_EX_ANT");
        d.verse = montant(*q, "VERSE");
        d.utilise = montant(*q, "UTILISE");
        d.degage = montant(*q, "DEGAGE");
        d.okPourPrelever = texte(*q, "OK_POUR_PRELEVER") == QLatin1String("O");
        d.ligne.dernierPrelevement = DernierPrelevement(d.ligne.debiteurId);
        d.ligne.sequence = GetTypeSequenceDebiteur(d.ligne.debiteurId);
        debiteurs.push_back(std::move(d));
    }
    // Quarters are compared by rank, because their ids say nothing of their order in the year.
    const int rang = static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(), QStringLiteral("SELECT RANG FROM TRIMESTRES WHERE TRIMESTRE_ID = :t"), {{QStringLiteral("t"), trimestreId}}));
    // Takes the current, uncancelled version of each receivable that is not fully realised,
    // restricted to accounts of function 'FRSCO' and to dates from the debtor's start of
    // collection. With year 2024 and rank 2, all 2023 receivables qualify, and those of 2024 in
    // ranks 1 and 2, but not in rank 3. A receivable of the same year without a quarter has a NULL
    // rank and is left out; one of an earlier year is kept.
    auto c = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT C.CREANCE_ID, D.DEBITEUR_ID, V.MONTANT_TOTAL, C.MONTANT_REALISE FROM CREANCES C JOIN "
                       "VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' JOIN ELEVES "
                       "EL ON EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE JOIN DEBITEURS D ON "
                       "D.DEBITEUR_ID = EL.DEBITEUR_ID JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID JOIN "
                       "FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO' "
                       "LEFT JOIN TRIMESTRES T ON T.TRIMESTRE_ID = C.TRIMESTRE_ID WHERE C.ETABLISSEMENT_ID = :e AND ") +
            condition +
            QStringLiteral(" AND C.EN_ATTENTE = 'N' AND C.ORIGINE = '1' AND C.MONTANT_REALISE < V.MONTANT_TOTAL AND "
                           "(D.DEBUT_PRELEV IS NULL OR D.DEBUT_PRELEV <= C.DATE_CREANCE) AND (C.EXERCICE < :x OR "
                           "(C.EXERCICE = :x AND T.RANG <= :r)) ORDER BY D.NOM, D.PRENOM, D.NUMERO, C.DATE_CREANCE, "
                           "C.CREANCE_ID"),
        {{QStringLiteral("e"), etablissement}, {QStringLiteral("x"), exercice}, {QStringLiteral("r"), rang}});
    // The rows follow the debtors' order, then the oldest receivable first, so a caller walking
    // the list settles old debts before recent ones.
    for (c->First(); !c->Eof(); c->Next())
        creances.push_back({c->Fields(0).AsLargeInt(), c->Fields(1).AsLargeInt(), c->Fields(2).AsCurrency(),
                            c->Fields(3).AsCurrency()});
}

// Gives one text line per student, joined by CRLF without a trailing one; a debtor without
// students gives an empty text.
QString TdmAssistPrelevement::GetElevesDebiteur(std::int64_t debiteurId) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT EL.NOM, EL.PRENOM, Q.LIBELLE_LONG, C.CODE, E.CATEGORIE_REVENU FROM ELEVES "
                                              "EL JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = EL.ETABLISSEMENT_ID LEFT JOIN "
                                              "QUALITES_ELEVES Q ON Q.QUALITE_ELEVE_ID = EL.QUALITE_ELEVE_ID LEFT JOIN "
                                              "CATEGORIES_REVENUS C ON C.CATEGORIE_REVENU_ID = EL.CATEGORIE_REVENU_ID WHERE "
                                              "EL.DEBITEUR_ID = :d ORDER BY EL.NOM, EL.PRENOM"),
                               {{QStringLiteral("d"), I(debiteurId)}});
    QStringList lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        QString l = texte(*q, "NOM") + QLatin1Char(' ') + texte(*q, "PRENOM") + QStringLiteral(" : ") + texte(*q, "LIBELLE_LONG");
        // The category appears only where the establishment works with income categories;
        // elsewhere the code would tell the reader nothing.
        if (texte(*q, "CATEGORIE_REVENU") == QLatin1String("O")) l += L(", Catégorie : ") + texte(*q, "CODE");
        lignes << l;
    }
    return lignes.join(QStringLiteral("\r\n"));
}

// Takes the establishment's 'E' flag for the length of the run. It has its own transaction because
// other connections see the flag only once it is committed, and it must be visible while the run's
// long transaction is still open.
bool TdmAssistPrelevement::PoserFlag(const QString& etablissement) {
    TransactionGuard trans(dm_);
    // Returning here leaves the guard without a commit, so nothing of a refused attempt is kept.
    if (!dm_.PoserFlag(etablissement, QStringLiteral("E"))) return false;
    trans.Commit();
    return true;
}

void TdmAssistPrelevement::LibererFlag(const QString& etablissement) {
    TransactionGuard trans(dm_);
    // The establishment and the letter must be those given to PoserFlag, or the flag taken there
    // stays set.
    dm_.LibererFlag(etablissement, QStringLiteral("E"));
    trans.Commit();
}

// Retires the mandates unused since the limit and gives each debtor a fresh one to be signed. It
// returns the number replaced. Run it before LignesAvance: the debtors it touches lose
// OK_POUR_PRELEVER and so drop out of the lines to collect.
int TdmAssistPrelevement::ControleCaduciteMandat(const QString& etablissement, const QDate& echeance) {
    return journalise(dm_, "Erreur lors de la mise à jour de la caducité des mandats : ", "ControleCaduciteMandat", [&] {
        const QDate limite = LimiteCaducite(echeance);
        // This first read takes no lock and only lists candidates. A mandate never used has a NULL
        // DATE_UTILISATION, which no comparison matches, so it does not lapse here.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT D.DEBITEUR_ID, M.MANDAT_SEPA_ID FROM DEBITEURS D JOIN MANDATS_SEPA M ON "
                                                  "M.MANDAT_SEPA_ID = D.MANDAT_SEPA_ID WHERE D.ETABLISSEMENT_ID = :e AND M.ETAT = "
                                                  "'A' AND M.DATE_UTILISATION <= :l"),
                                   {{QStringLiteral("e"), etablissement}, {QStringLiteral("l"), limite}});
        int n = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            const std::int64_t debiteur = q->Fields(0).AsLargeInt(), mandat = q->Fields(1).AsLargeInt();
            // One transaction per debtor keeps the locks short, and a failure on the third leaves
            // the first two replaced. When the check below finds the mandate changed in the
            // meantime, the loop goes on, the guard ends without a commit and the debtor is not
            // counted.
            TransactionGuard trans(dm_);
            // Still the debtor's mandate in force, still unused since the limit: read again under lock.
            if (!db::Exists(dm_.MyConnection(),
                            QStringLiteral("SELECT 1 FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                                           "D.MANDAT_SEPA_ID WHERE D.DEBITEUR_ID = :d AND M.MANDAT_SEPA_ID = :m AND M.ETAT = 'A' "
                                           "AND M.DATE_UTILISATION <= :l FOR UPDATE"),
                            {{QStringLiteral("d"), I(debiteur)}, {QStringLiteral("m"), I(mandat)}, {QStringLiteral("l"), limite}}))
                continue;
            const db::Value jour(ctx_.dateTravail);
            // The old mandate is kept in state 'C' and not deleted, because past collections still
            // refer to it.
            db::Run(dm_.MyConnection(), QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'C', DATE_MAJ = :j WHERE MANDAT_SEPA_ID = :m"),
                    {{QStringLiteral("j"), jour}, {QStringLiteral("m"), I(mandat)}});
            const std::int64_t nouveau = dm_.GetNewId();
            // Copies only the holder and the bank details from the old row. The reference, origin,
            // signature and last use are not copied, since they belong to the lapsed mandate.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, DATE_MANDAT_SEPA, ETAT, TITULAIRE_COMPTE, "
                                   "IBAN, BIC, DATE_MAJ) SELECT :n, DEBITEUR_ID, :j, 'N', TITULAIRE_COMPTE, IBAN, BIC, :j FROM "
                                   "MANDATS_SEPA WHERE MANDAT_SEPA_ID = :m"),
                    {{QStringLiteral("n"), I(nouveau)}, {QStringLiteral("j"), jour}, {QStringLiteral("m"), I(mandat)}});
            // The debtor now points at the unsigned mandate, so collection is switched off in the
            // same statement; no one can see the new mandate with collection still allowed.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE DEBITEURS SET OK_POUR_PRELEVER = 'N', MANDAT_SEPA_ID = :n WHERE DEBITEUR_ID = :d"),
                    {{QStringLiteral("n"), I(nouveau)}, {QStringLiteral("d"), I(debiteur)}});
            trans.Commit();
            ++n;
        }
        return n;
    });
}

// ---- the run's writes ----

void TdmAssistPrelevement::EcheanceLancee(std::int64_t echeanceId, const QString& creancier, bool sepa) {
    // Goes first among the run's writes. The row lock lasts as long as the caller's transaction: a
    // second run on the same due date waits here, then reads the date the first one stored and is
    // refused. Without an open transaction the lock would be gone before the update.
    journalise(dm_, "Erreur lors de la mise à jour de la date de lancement de l'échéance) : ", "EcheanceLancee", [&] {
        // A due date is launched once: under lock, still waiting.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DATE_LANCEMENT FROM ECHEANCES_PRELEVEMENTS WHERE "
                                                  "ECHEANCE_PRELEVEMENT_ID = :id FOR UPDATE"),
                                   {{QStringLiteral("id"), I(echeanceId)}});
        // A due date that no longer exists is refused with the same message as one already
        // launched. Being thrown inside the wrapper, the refusal is also logged.
        if (q->IsEmpty() || !q->Fields(0).IsNull())
            throw EQorError(L("L'échéance a déjà été prélevée par un autre utilisateur."));
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = :j, SEPA = :s, CREANCIER = :c WHERE "
                               "ECHEANCE_PRELEVEMENT_ID = :id"),
                {{QStringLiteral("j"), ctx_.dateTravail}, {QStringLiteral("s"), sepa ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("c"), creancier}, {QStringLiteral("id"), I(echeanceId)}});
        return 0;
    });
}

// Records that the deposit account's creditor identifier has been used. Setting the same value
// again changes nothing, so it can be repeated at each run.
void TdmAssistPrelevement::MajICSUtilise(int compteDepot) {
    journalise(dm_, "Erreur lors de la mise à jour de l'ICS utilisé dans Comptes_Depots : ", "MajICSUtilise", [&] {
        return db::Run(dm_.MyConnection(), QStringLiteral("UPDATE COMPTES_DEPOTS SET ICS_UTILISE = 'O' WHERE COMPTE_DEPOT_ID = :c"),
                       {{QStringLiteral("c"), compteDepot}});
    });
}

// An advance raises VERSE alone, so 40.00 collected adds 40.00 to what the debtor has available.
// An adjustment pays receivables at once: VERSE and UTILISE both rise by 40.00 and the available
// balance stays as it was. The additions are made in SQL, so two workstations cannot overwrite
// each other's total.
void TdmAssistPrelevement::MajAvanceDebiteur(std::int64_t debiteurId, bool ajustement, Currency m) {
    journalise(dm_, "Erreur lors de la mise à jour de l'avance des débiteurs : ", "MajAvanceDebiteur", [&] {
        return db::Run(dm_.MyConnection(),
                       ajustement ? QStringLiteral("UPDATE DEBITEURS SET VERSE = VERSE + :m, UTILISE = UTILISE + :m WHERE "
                                                   "DEBITEUR_ID = :d")
                                  : QStringLiteral("UPDATE DEBITEURS SET VERSE = VERSE + :m WHERE DEBITEUR_ID = :d"),
                       {{QStringLiteral("m"), m}, {QStringLiteral("d"), I(debiteurId)}});
    });
}

// Handles its own exception because the message names the debtor, while journalise takes a fixed
// text. It counts money already paid in as used, which lowers the available balance.
void TdmAssistPrelevement::MajUtiliseDeb(std::int64_t debiteurId, Currency m) {
    const QString t = L("Erreur lors de la mise à jour du montant utilise pour le débiteur : ") + QString::number(debiteurId);
    try {
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET UTILISE = UTILISE + :m WHERE DEBITEUR_ID = :d"),
                {{QStringLiteral("m"), m}, {QStringLiteral("d"), I(debiteurId)}});
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : ") + t + QString::fromUtf8(e.what()), QStringLiteral("TdmAssistPrelevement.MajUtiliseDeb"));
        throw;
    }
}

// A refund raises DEGAGE and leaves VERSE alone: the money was received and then released, so 30
// available less a refund of 30 leaves 0.
void TdmAssistPrelevement::MajRembourseDebiteur(std::int64_t debiteurId, Currency m) {
    const QString t = L("Erreur lors de la mise à jour du montant rembourse pour le débiteur : ") + QString::number(debiteurId);
    try {
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE DEBITEURS SET DEGAGE = DEGAGE + :m WHERE DEBITEUR_ID = :d"),
                {{QStringLiteral("m"), m}, {QStringLiteral("d"), I(debiteurId)}});
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : ") + t + QString::fromUtf8(e.what()), QStringLiteral("TdmAssistPrelevement.MajRembourseDebiteur"));
        throw;
    }
}

// Stores a single collection or refund, marks the mandate as used and moves the debtor's last two
// collections along. The balances are not touched here; MajAvanceDebiteur and MajRembourseDebiteur
// do that. EnregistrePrelevements applies the same rules to a whole list, so a change to one must
// be made in the other.
std::int64_t TdmAssistPrelevement::InserePrelevement(std::int64_t debiteurId, std::int64_t echeanceId, std::int64_t mandatId,
                                                     Currency calcule, Currency preleve, Currency rembourse, QChar sequence,
                                                     const QDate& reglement, const QString& titulaire, const QString& rib,
                                                     const QString& domiciliation) {
    return journalise(dm_, "Erreur lors de l'insertion d'un prélèvement) : ", "InserePrelevement", [&] {
        const std::int64_t id = dm_.GetNewId();
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, MANDAT_SEPA_ID, "
                               "M_CALCULE, M_PRELEVE, M_REMBOURSE, TYPE_SEQUENCE, TITULAIRE, RIB, DOMICILIATION) VALUES (:id, :d, "
                               ":e, :m, :c, :p, :r, :s, :t, :rib, :dom)"),
                {{QStringLiteral("id"), I(id)}, {QStringLiteral("d"), I(debiteurId)}, {QStringLiteral("e"), I(echeanceId)},
                 {QStringLiteral("m"), idOuNul(mandatId)}, {QStringLiteral("c"), calcule}, {QStringLiteral("p"), preleve},
                 {QStringLiteral("r"), rembourse},
                 {QStringLiteral("s"), sequence.isNull() ? QString() : QString(sequence)},
                 {QStringLiteral("t"), titulaire}, {QStringLiteral("rib"), rib}, {QStringLiteral("dom"), domiciliation}});
        // A refund is no use of the mandate: only a collection keeps it alive.
        if (mandatId > 0 && preleve > Currency()) {
            // The signature date is replaced only when both the sequence and the mandate's origin
            // are 'M'; otherwise it keeps its value. An invalid settlement date is written as
            // NULL.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE MANDATS_SEPA SET DATE_UTILISATION = :r, SIGNATURE = IF(:s = 'M' AND ORIGINE = 'M', "
                                   ":r, SIGNATURE) WHERE MANDAT_SEPA_ID = :m"),
                    {{QStringLiteral("r"), reglement.isValid() ? db::Value(reglement) : db::Value()},
                     {QStringLiteral("s"), sequence.isNull() ? QString() : QString(sequence)},
                     {QStringLiteral("m"), I(mandatId)}});
        }
        // The order of the assignments matters: in a single-table UPDATE MySQL runs them from left
        // to right, each seeing the values already set. With 12 as the last collection and 20 as
        // the new one, the columns become 12 and 20; the other way round, both would be 20.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE DEBITEURS SET PRELEVEMENT_AVDER_ID = PRELEVEMENT_DER_ID, PRELEVEMENT_DER_ID = :p WHERE "
                               "DEBITEUR_ID = :d"),
                {{QStringLiteral("p"), I(id)}, {QStringLiteral("d"), I(debiteurId)}});
        return id;
    });
}

// Batch form of InserePrelevement and MajAvanceDebiteur together: a few statements for the list in
// place of several per line. The ids returned follow the order of lignes, so ids[k] is the
// collection of lignes[k].
std::vector<std::int64_t> TdmAssistPrelevement::EnregistrePrelevements(std::int64_t echeanceId, bool ajustement,
                                                                       const QDate& reglement,
                                                                       const std::vector<NouveauPrelevement>& lignes) {
    std::vector<std::int64_t> ids;
    // Leaves before any id is drawn or any empty list is sent to the server.
    if (lignes.empty()) return ids;
    // The ids drawn in one block, in list order, as the line after line draws gave them.
    ids = journalise(dm_, "Erreur lors de l'insertion d'un prélèvement) : ", "InserePrelevement",
                     [&] { return NouveauxIdentifiants(dm_, static_cast<int>(lignes.size())); });
    // The debtors' last collection, read under lock: the row it becomes the one before last of.
    db::JsonRows debiteurs;
    // Each row is an array even with a single value, because the JSON_TABLE below reads its
    // columns by position with '$[0]'.
    for (const auto& l : lignes) debiteurs.Add({I(l.debiteurId)});
    std::unordered_map<std::int64_t, db::Value> derniers;
    // The old last collection is read beforehand because a multi-table UPDATE does not promise the
    // order of its assignments, so the shift made in InserePrelevement cannot be relied on in the
    // final statement. STRAIGHT_JOIN makes MySQL start from the list and look up the debtors,
    // which keeps the locks to the debtors concerned.
    journalise(dm_, "Erreur lors de la mise à jour de l'avance des débiteurs : ", "MajAvanceDebiteur", [&] {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT STRAIGHT_JOIN D.DEBITEUR_ID, D.PRELEVEMENT_DER_ID FROM JSON_TABLE(:ids, "
                                                  "'$[*]' COLUMNS (ID BIGINT PATH '$[0]')) J JOIN DEBITEURS D ON D.DEBITEUR_ID = "
                                                  "J.ID FOR UPDATE"),
                                   {{QStringLiteral("ids"), debiteurs.Text()}});
        // A NULL last collection is kept as a NULL value, so a first collection leaves the "before
        // last" column empty.
        for (q->First(); !q->Eof(); q->Next())
            derniers.try_emplace(q->Fields(0).AsLargeInt(),
                                 q->Fields(1).IsNull() ? db::Value() : I(q->Fields(1).AsLargeInt()));
        return 0;
    });
    db::JsonRows rangs, comptes;
    // A mandate used twice takes the signature once if either line asks for it.
    std::vector<std::int64_t> mandats;
    // The map holds whether a mandate takes the signature date, and the vector beside it keeps the
    // order of first use. Two lines on mandate 8, one of sequence 'M' and one not, give a single
    // row for 8 marked 'M'.
    std::unordered_map<std::int64_t, bool> migres;
    for (std::size_t k = 0; k < lignes.size(); ++k) {
        const NouveauPrelevement& l = lignes[k];
        // The order of these values is the contract with the paths '$[0]' to '$[8]' of the insert
        // below; moving one means moving the other.
        rangs.Add({I(ids[k]), I(l.debiteurId), idOuNul(l.mandatId), l.calcule, l.preleve,
                   l.sequence.isNull() ? QString() : QString(l.sequence), l.titulaire, l.rib, l.domiciliation});
        const auto d = derniers.find(l.debiteurId);
        // Read below as debtor, addition to VERSE, addition to UTILISE, before-last and last
        // collection. A line of 40.00 gives 40.00 and 40.00 for an adjustment, 40.00 and 0 for an
        // advance, as in MajAvanceDebiteur.
        comptes.Add({I(l.debiteurId), l.preleve, ajustement ? l.preleve : Currency(), d == derniers.end() ? db::Value() : d->second,
                     I(ids[k])});
        // A refund is no use of the mandate: only a collection keeps it alive.
        if (l.mandatId > 0 && l.preleve > Currency()) {
            // nouveau is true only at the first sight of a mandate, so each one enters the vector
            // once, while its flag can still turn true on a later line.
            const auto [m, nouveau] = migres.try_emplace(l.mandatId, false);
            if (nouveau) mandats.push_back(l.mandatId);
            m->second = m->second || l.sequence == QLatin1Char('M');
        }
    }
    journalise(dm_, "Erreur lors de l'insertion d'un prélèvement) : ", "InserePrelevement", [&] {
        // M_REMBOURSE is a fixed 0, so refunds have to go through InserePrelevement. The amounts
        // are read as DECIMAL(30,4), which keeps them exact, and an absent mandate stays NULL.
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, MANDAT_SEPA_ID, "
                               "M_CALCULE, M_PRELEVE, M_REMBOURSE, TYPE_SEQUENCE, TITULAIRE, RIB, DOMICILIATION) SELECT J.ID, J.D, "
                               ":e, J.M, J.C, J.P, 0, J.S, J.T, J.RIB, J.DOM FROM JSON_TABLE(:lignes, '$[*]' COLUMNS (ID BIGINT "
                               "PATH '$[0]', D BIGINT PATH '$[1]', M BIGINT PATH '$[2]', C DECIMAL(30,4) PATH '$[3]', P "
                               "DECIMAL(30,4) PATH '$[4]', S VARCHAR(100) PATH '$[5]', T VARCHAR(4000) PATH '$[6]', RIB "
                               "VARCHAR(4000) PATH '$[7]', DOM VARCHAR(4000) PATH '$[8]')) J"),
                {{QStringLiteral("e"), I(echeanceId)}, {QStringLiteral("lignes"), rangs.Text()}});
        // A list holding no positive collection under a mandate has nothing to mark, and the
        // update is left out.
        if (!mandats.empty()) {
            db::JsonRows m;
            for (const auto id : mandats) m.Add({I(id), migres.at(id) ? QStringLiteral("M") : QString()});
            // Same rule as in InserePrelevement. For a mandate that is not marked, the comparison
            // with 'M' fails whether the value arrives as empty or as NULL, so the signature is
            // kept.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE MANDATS_SEPA M JOIN JSON_TABLE(:m, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', S "
                                   "VARCHAR(1) PATH '$[1]')) J ON M.MANDAT_SEPA_ID = J.ID SET M.DATE_UTILISATION = :r, "
                                   "M.SIGNATURE = IF(J.S = 'M' AND M.ORIGINE = 'M', :r, M.SIGNATURE)"),
                    {{QStringLiteral("m"), m.Text()}, {QStringLiteral("r"), reglement.isValid() ? db::Value(reglement) : db::Value()}});
        }
        return 0;
    });
    // MySQL changes a matched row once in a multi-table UPDATE, however many joined rows it has,
    // so the list must hold one line per debtor for the additions to be complete.
    journalise(dm_, "Erreur lors de la mise à jour de l'avance des débiteurs : ", "MajAvanceDebiteur", [&] {
        // Every value set is the debtor's own or the batch's: none depends on the order of the assignments.
        return db::Run(dm_.MyConnection(),
                       QStringLiteral("UPDATE DEBITEURS D JOIN JSON_TABLE(:d, '$[*]' COLUMNS (ID BIGINT PATH '$[0]', V "
                                      "DECIMAL(30,4) PATH '$[1]', U DECIMAL(30,4) PATH '$[2]', AV BIGINT PATH '$[3]', DER BIGINT "
                                      "PATH '$[4]')) J ON D.DEBITEUR_ID = J.ID SET D.VERSE = D.VERSE + J.V, D.UTILISE = "
                                      "D.UTILISE + J.U, D.PRELEVEMENT_AVDER_ID = J.AV, D.PRELEVEMENT_DER_ID = J.DER"),
                       {{QStringLiteral("d"), comptes.Text()}});
    });
    return ids;
}

// Batch form of MajUtiliseDeb, which may name the same debtor several times. The amounts are
// summed per debtor first, because the joined update would otherwise apply only one of them: (5,
// 10.00) and (5, 15.00) raise UTILISE of debtor 5 by 25.00.
void TdmAssistPrelevement::MajUtilisesDebiteurs(const std::vector<std::pair<std::int64_t, Currency>>& utilises) {
    if (utilises.empty()) return;
    db::JsonRows montants;
    for (const auto& [debiteur, m] : utilises) montants.Add({I(debiteur), m});
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE DEBITEURS D JOIN (SELECT J.ID, SUM(J.M) AS M FROM JSON_TABLE(:m, '$[*]' COLUMNS (ID BIGINT "
                               "PATH '$[0]', M DECIMAL(30,4) PATH '$[1]')) J GROUP BY J.ID) S ON D.DEBITEUR_ID = S.ID SET "
                               "D.UTILISE = D.UTILISE + S.M"),
                {{QStringLiteral("m"), montants.Text()}});
    } catch (const std::exception& e) {
        // Logged under the single-debtor method's name, but without a debtor number, since the
        // statement covers them all.
        dm_.Log('W', L("LEDRIN : Erreur lors de la mise à jour du montant utilise pour le débiteur : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistPrelevement.MajUtiliseDeb"));
        throw;
    }
}

namespace {

// What a receipt line takes of its receivable's current version.
struct VersionCourante {
    std::int64_t compte = 0;
    QString reference, numero;
};

// The lines of a receipt or "pour ordre" receipt through the receipts' writer, which counts them in
// their receivables' realised amounts under lock; each line then names the debtor it collects from.
// The receivables' current versions are read in one statement, the lines then built in list order.
void ecrireLignes(TdmMain& dm, bool pourOrdre, std::int64_t document, std::int64_t compte,
                  const std::vector<std::pair<std::int64_t, Currency>>& parts) {
    // Only positive parts are looked up, by the same test as in the loop that builds the lines, so
    // a missing version found there is a real absence and not a receivable left out here.
    db::JsonRows cles;
    for (const auto& [creance, m] : parts)
        if (m > Currency()) cles.Add({I(creance)});
    std::unordered_map<std::int64_t, VersionCourante> versions;
    if (!cles.Empty()) {
        auto v = db::OpenStatement(dm.MyConnection(),
                                   QStringLiteral("SELECT STRAIGHT_JOIN C.CREANCE_ID, V.COMPTE_CG_ID, V.REFERENCE, C.NUMERO FROM "
                                                  "JSON_TABLE(:ids, '$[*]' COLUMNS (ID BIGINT PATH '$[0]')) J JOIN CREANCES C ON "
                                                  "C.CREANCE_ID = J.ID JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND "
                                                  "V.ARCHIVE = 'N' AND V.ANNULEE = 'N'"),
                                   {{QStringLiteral("ids"), cles.Text()}});
        // A receivable listed in two parts comes back twice from the join; try_emplace keeps the
        // first copy, and both lines then use it.
        for (v->First(); !v->Eof(); v->Next())
            versions.try_emplace(v->Fields(0).AsLargeInt(),
                                 VersionCourante{v->Fields(1).AsLargeInt(), v->Fields(2).IsNull() ? QString() : v->Fields(2).AsString(),
                                                 v->Fields(3).IsNull() ? QString() : v->Fields(3).AsString()});
    }
    receipts::EditionLignes edition;
    for (const auto& [creance, m] : parts) {
        // A part of zero or less makes no line and so cannot fail for lack of a version.
        if (m <= Currency()) continue;
        // Without a current, uncancelled version there is no account to book the line on. The
        // whole document is given up, because dropping the line would leave its total short.
        const auto v = versions.find(creance);
        if (v == versions.end())
            throw EQorError(L("Erreur lors de la création de la ligne d'encaissement sur la créance : ") +
                            QString::number(creance));
        receipts::LigneEncaissement l;
        l.SetCreanceID(creance);
        l.SetCompteCGID(v->second.compte);
        l.SetReference(v->second.reference);
        l.SetNumeroCreance(v->second.numero);
        l.SetMontant(m);
        edition.Ajouter(std::move(l));
    }
    // The lines must be written before the update that follows, which finds them again through the
    // document's id. The document is a "pour ordre" receipt or an ordinary one according to
    // pourOrdre, and this also selects the linking column there.
    const receipts::Resultat r = receipts::EcrireLignesDocument(dm, pourOrdre, document, compte, edition);
    // The result comes back as a value and has to be turned into an exception for the run to stop.
    // Its own text is preferred, and the general message is used only when there is none.
    if (!r.Ok())
        throw EQorError(!r.texte.isEmpty() ? r.texte : dm.GetMessageTexte(r.message));
    // The debtor of each line, set in one statement for the document.
    db::Run(dm.MyConnection(),
            QStringLiteral("UPDATE LIGNES_ENCAISSEMENTS L JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID JOIN ELEVES EL ON "
                           "EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE SET L.DEBITEUR_ID = "
                           "EL.DEBITEUR_ID WHERE L.") +
                (pourOrdre ? QStringLiteral("TROP_PERCU_ID") : QStringLiteral("ENCAISSEMENT_COMPTABLE_ID")) +
                QStringLiteral(" = :d"),
            {{QStringLiteral("d"), I(document)}});
}

}  // namespace

// Creates the receipt of an adjustment run, header first and then its lines, and returns its id.
// The amount m is stored as given and is not compared with the sum of lignes, so the caller must
// pass matching figures.
std::int64_t TdmAssistPrelevement::CreEncaissement(const TEtabAPrelever& etab, std::int64_t echeanceId, Currency m,
                                                   const QString& reference, const std::vector<TCreancesAPrelever>& lignes) {
    return journalise(dm_, "Erreur lors de la création de l'encaissement d'ajustement ", "CreEncaissement", [&] {
        // The receipts' numbering: under the lock of their numbering row, the highest + 1, the unique
        // key refusing a number another workstation took.
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO NUMEROTATION_ENCAISSEMENTS (CLE) VALUES (1) ON DUPLICATE KEY UPDATE CLE = CLE"));
        // The locking read sees the latest committed numbers, where a plain one could answer from
        // the transaction's older snapshot. With 118 as the highest the receipt gets 119; with an
        // empty table, 1.
        const auto numero = db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM ENCAISSEMENTS_COMPTABLES "
                                                             "LOCK IN SHARE MODE")) + 1;
        const std::int64_t id = dm_.GetNewId();
        // The reference is cut to 30 characters to become the payer. The number drawn above is
        // protected until the caller's transaction ends, as the numbering row stays locked until
        // then.
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID, "
                               "MONTANT, TIREUR, DATE_SAISIE, ECHEANCE_PRELEVEMENT_ID) VALUES (:id, :n, :etab, :c, :m, :t, :d, :e)"),
                {{QStringLiteral("id"), I(id)}, {QStringLiteral("n"), static_cast<long long>(numero)},
                 {QStringLiteral("etab"), etab.etabId}, {QStringLiteral("c"), I(etab.comptePrelevement)},
                 {QStringLiteral("m"), m}, {QStringLiteral("t"), reference.left(30)}, {QStringLiteral("d"), ctx_.dateTravail},
                 {QStringLiteral("e"), I(echeanceId)}});
        std::vector<std::pair<std::int64_t, Currency>> parts;
        // Reduces the run's own structs to pairs of receivable and amount, the common form that
        // lets ecrireLignes serve both kinds of receipt.
        for (const auto& l : lignes) parts.push_back({l.creanceId, l.montant});
        ecrireLignes(dm_, false, id, etab.comptePrelevement, parts);
        return id;
    });
}

// Creates the "pour ordre" receipt that applies advances to receivables. It returns the receipt's
// number within the establishment, not its id as CreEncaissement does.
int TdmAssistPrelevement::CreEncOrdre(const TEtabAPrelever& etab, std::int64_t echeanceId, Currency total,
                                      const QString& reference, const std::vector<Affectation>& affectations) {
    return journalise(dm_, "Erreur lors de la création de l'encaissement pour ordre : ", "CreEncOrdre", [&] {
        // Numbered per establishment under the unique key; the establishment's row locked first so that
        // two runs queue.
        db::Run(dm_.MyConnection(), QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
                {{QStringLiteral("e"), etab.code}});
        // The locking read counts numbers committed by a run that held the establishment's row
        // just before, which the transaction's snapshot might not show. An establishment without
        // such receipts starts at 1.
        const int numero = static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                                              QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM TROP_PERCUS "
                                                                             "WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
                                                              {{QStringLiteral("e"), etab.code}})) + 1;
        const std::int64_t id = dm_.GetNewId();
        // The payer may take 60 characters here. The due date is optional: an id of 0 is stored as
        // NULL.
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, COMPTE_CG_ID, "
                               "DATE_SAISIE, ECHEANCE_PRELEVEMENT_ID) VALUES (:id, :e, :n, :m, :t, :c, :d, :ech)"),
                {{QStringLiteral("id"), I(id)}, {QStringLiteral("e"), etab.code}, {QStringLiteral("n"), numero},
                 {QStringLiteral("m"), total}, {QStringLiteral("t"), reference.left(60)},
                 {QStringLiteral("c"), I(etab.compteAvance)}, {QStringLiteral("d"), ctx_.dateTravail},
                 {QStringLiteral("ech"), idOuNul(echeanceId)}});
        std::vector<std::pair<std::int64_t, Currency>> parts;
        for (const auto& a : affectations) parts.push_back({a.creanceId, a.montant});
        // Header and lines use the same advance account, since the money comes from what the
        // debtors have already paid in.
        ecrireLignes(dm_, true, id, etab.compteAvance, parts);
        return numero;
    });
}

// Writes a two-line ledger entry of m from the credit account to the debit account, in the books
// of the given establishment, and returns its id.
std::int64_t TdmAssistPrelevement::GenereEcriture(const QString& etablissement, std::int64_t debit, std::int64_t credit,
                                                  Currency m, const QString& reference) {
    // TdmEcritures takes its establishment from the session, so it gets a copy with the
    // establishment replaced; the run's own session stays as it was.
    SessionContext autre = ctx_;
    autre.etablissementId = etablissement;
    ledger::TdmEcritures ecritures(dm_, autre);
    std::int64_t ecriture = 0;
    try {
        // The entry takes the highest draft number plus one, so this belongs inside the caller's
        // transaction like the other writes.
        ecriture = ecritures.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("EN"),
                                           ecritures.GetMaxNumeroBrouillard(QLatin1Char('G')) + 1);
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : Erreur lors de l'insertion de l'écriture : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistPrelevement.GenereEcriture"));
        throw;
    }
    try {
        // The two lines carry the same amount, which keeps the entry balanced; the flag is false
        // for the debited account and true for the credited one, and the last argument gives their
        // rank.
        ecritures.CreerLigne(ecriture, debit, false, m, reference.left(30), 1);
        ecritures.CreerLigne(ecriture, credit, true, m, reference.left(30), 2);
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : Erreur lors de l'insertion de l'écriture (débit) : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistPrelevement.GenereEcriture"));
        throw;
    }
    return ecriture;
}

// Accounts are tied to a function through their reference account, so several accounts may fit;
// the lowest account number wins, which makes the choice the same at each call.
std::int64_t TdmAssistPrelevement::GetCompteIdFonction(const QString& fonction, const QString& etablissement) {
    return journalise(dm_, "Erreur lors de la récupération d'un compte d'une fonction : ", "GetCompteIdFonction", [&] {
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT G.COMPTE_CG_ID FROM COMPTES_CG G JOIN FONCTION_COMPTE F ON "
                                                "F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = :f WHERE "
                                                "G.ETABLISSEMENT_ID = :e ORDER BY G.NUMERO LIMIT 1"),
                                 {{QStringLiteral("f"), fonction}, {QStringLiteral("e"), etablissement}});
    });
}

void TdmAssistPrelevement::InsertPaiement(const TLigneDebiteur& ligne, const TEtabAPrelever& etab) {
    // Kept in a variable because the manual payment inserted further down must point at this row.
    // The parent therefore goes in first, and a failure later on leaves it to the caller's
    // rollback.
    const std::int64_t paiement = dm_.GetNewId();
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ETAB_ID, ORIGINE_ID) VALUES (:p, :e, :n, 'M')"),
                {{QStringLiteral("p"), I(paiement)}, {QStringLiteral("e"), etab.code}, {QStringLiteral("n"), etab.etabId}});
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : insertion dans la table PAIEMENTS impossible.") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistPrelevement.InsertPaiement"));
        throw;
    }
    // Looked up or created between the two inserts, because the manual payment needs its id.
    const std::int64_t beneficiaire = GetBeneficiaireDebiteur(ligne, etab.code);
    if (beneficiaire <= 0) return;
    try {
        // The amount is the line's refund, aRembourser, not the amount collected. The payment
        // account settles it, and the refund account is passed as the linked account.
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, REFERENCE, "
                               "BENEFICIAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, NB_PIECES, "
                               "DIFFERER) VALUES (:id, :p, :m, 'Remboursement de prélèvement', :b, 'B', :cp, :cl, 1, 'N')"),
                {{QStringLiteral("id"), I(dm_.GetNewId())}, {QStringLiteral("p"), I(paiement)},
                 {QStringLiteral("m"), ligne.aRembourser}, {QStringLiteral("b"), I(beneficiaire)},
                 {QStringLiteral("cp"), I(etab.comptePaiement)}, {QStringLiteral("cl"), I(etab.compteRemboursement)}});
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : insertion dans la table PAIEMENTS_MANUELS impossible.") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistPrelevement.InsertPaiement"));
        throw;
    }
}

// Finds the payee to refund, or creates it. A payee fits only if the name, with or without a "/n"
// suffix, and both the BIC and the IBAN match. If the name is in use with other bank details, a
// new payee is created under the next suffix, so an existing payee's account is never changed
// here.
std::int64_t TdmAssistPrelevement::GetBeneficiaireDebiteur(const TLigneDebiteur& ligne, const QString& etablissement) {
    try {
        const QString titulaire = ligne.titulaire.trimmed();
        const QString court = titulaire.left(28);
        // The suffix "/n" is read after the holder's first 28 characters, the LIKE's wildcards escaped.
        const QString motif = db::LikePattern(court + QLatin1Char('/'), db::LikeMatch::StartsWith);
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT BENEFICIAIRE_PAIEMENT_ID FROM BENEFICIAIRES_PAIEMENTS WHERE "
                                                  "ETABLISSEMENT_ID = :e AND (RAISON_SOCIALE = :t OR ") +
                                       db::LikeCondition(QStringLiteral("RAISON_SOCIALE"), QStringLiteral("motif")) +
                                       QStringLiteral(") AND COALESCE(BIC, '') = :bic AND COALESCE(IBAN, '') = :iban ORDER BY "
                                                      "BENEFICIAIRE_PAIEMENT_ID LIMIT 1"),
                                   {{QStringLiteral("e"), etablissement}, {QStringLiteral("t"), titulaire},
                                    {QStringLiteral("motif"), motif}, {QStringLiteral("bic"), ligne.bic},
                                    {QStringLiteral("iban"), ligne.iban}});
        // Reusing the lowest matching id avoids a new payee at each refund of the same debtor.
        if (!q->IsEmpty()) return q->Fields(0).AsLargeInt();
        QString nom = titulaire;
        // The search above failed, so a payee bearing this very name has other bank details, and
        // the new one needs a suffix to be told apart.
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM BENEFICIAIRES_PAIEMENTS WHERE ETABLISSEMENT_ID = :e AND RAISON_SOCIALE = :t"),
                       {{QStringLiteral("e"), etablissement}, {QStringLiteral("t"), titulaire}})) {
            auto n = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT RAISON_SOCIALE FROM BENEFICIAIRES_PAIEMENTS WHERE ETABLISSEMENT_ID = "
                                                      ":e AND ") +
                                           db::LikeCondition(QStringLiteral("RAISON_SOCIALE"), QStringLiteral("motif")),
                                       {{QStringLiteral("e"), etablissement}, {QStringLiteral("motif"), motif}});
            int suffixe = 0;
            for (n->First(); !n->Eof(); n->Next()) {
                bool ok = false;
                // Skips the shortened name and the slash to read the number. With "ABC/1" and
                // "ABC/3" the highest is 3 and the new payee becomes "ABC/4"; with no suffix yet
                // it becomes "ABC/1". A suffix that is not a number counts as -1 and so cannot
                // raise the highest.
                const int v = n->Fields(0).AsString().mid(court.size() + 1).toInt(&ok);
                suffixe = std::max(suffixe, ok ? v : -1);
            }
            const QString fin = QLatin1Char('/') + QString::number(suffixe + 1);
            // The holder's name gives way to the suffix, so the whole stays within 30 characters:
            // a name of 35 characters followed by "/4" keeps its first 28.
            nom = titulaire.left(30 - fin.size()) + fin;
        }
        payments::TdmBeneficiaire benef(dm_, ctx_);
        const std::int64_t id = dm_.GetNewId();
        // The number follows the last one given in the establishment, so two creations must not
        // run side by side; this is one more reason for the caller's transaction.
        const QString numero = TBeneficiaire::NumeroSuivant(benef.RetourneLastNo(etablissement, true));
        // The name may carry the suffix while the address and bank details are the line's own. The
        // last argument is true when the debtor has a mandate.
        benef.InsertBenef(id, 3, QStringLiteral("C"), etablissement, numero, nom, ligne.adresse1, ligne.adresse2,
                          ligne.codePostal, ligne.ville, ligne.rib, ligne.domiciliation, ligne.iban, ligne.bic,
                          ligne.mandatId > 0);
        return id;
    } catch (const std::exception& e) {
        // Covers the search as well as the creation. The entry is only informative, unlike the
        // warnings of journalise, but the exception still goes up and stops the refund.
        dm_.Log('I', L("LEDRIN : Obtention du bénéficiaire du débiteur impossible.") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistPrelevement.GetBeneficiaireDebiteur"));
        throw;
    }
}

}  // namespace qor::ledrin::direct_debits::run
